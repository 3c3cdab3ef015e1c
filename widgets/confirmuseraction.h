#pragma once
// The hook a control asks before it writes a user's choice. No class of the editor implements
// it; a control without one writes at once.

class QWidget;

namespace NS_Utilities {

class IConfirmUserAction {
public:
    virtual ~IConfirmUserAction() = default;
    // 0 accepts the change from oldValue to newValue; anything else refuses it. May run a
    // dialog, during which the asking control may be destroyed.
    virtual long confirmUserAction(QWidget* control, int oldValue, int newValue) = 0;
};

} // namespace NS_Utilities
