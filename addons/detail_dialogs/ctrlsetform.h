#pragma once
// The two controller-set detail dialogs, which no window of the editor asks for but the add-on
// makes on request: CtrlSet (editors 10, 18, 26: controller sets 1 and 2 and fourteen element
// controls) and CtrlSetComLFO (editors 11, 19, 27: controller sets 1 to 6, the common LFO and the
// element LFO's phase offsets and depths). Their pages are grids of value fields and pop-ups
// beside push buttons that are bound to nothing and do nothing; they have no labels.
//
// The forms declare none of the signals the frame listens to, so the frame only rewrites and
// binds their addresses: no names, no pairing, no compare greying. A control whose rewritten name
// the console does not know stays unbound and hidden. Once bound, the form gives every bound
// pop-up its value list from the console (the pop-ups would otherwise show no value).

#include "detailform.h"

class CCtrlSetForm : public CDetailForm {
    Q_OBJECT
public Q_SLOTS:
    // With a console: fills the value lists of the bound pop-ups.
    void connectMemAPI() override;

Q_SIGNALS:
    // Declared by these forms; nothing emits or connects them.
    void updateParameterNames(QWidget* page);
    void initComboBoxes(QWidget* page);

protected:
    using CDetailForm::CDetailForm;
};

class CtrlSet : public CCtrlSetForm {
    Q_OBJECT
public:
    explicit CtrlSet(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});
};

class CtrlSetComLFO : public CCtrlSetForm {
    Q_OBJECT
public:
    explicit CtrlSetComLFO(QWidget* parent = nullptr, const char* name = nullptr,
                           bool modal = false, Qt::WindowFlags flags = {});
};
