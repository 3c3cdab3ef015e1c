#pragma once
// Opens the selectors of the dialogs add-on that the detail forms ask for: the arpeggio type and
// sub-function selectors, the element and drum key wave lists and the drum key's voice list.
// Without client services nothing opens; the shell's answer is not looked at.

#include <QObject>

class IClientServices;

class DetailDialogsSlotHelper : public QObject {
    Q_OBJECT
public:
    explicit DetailDialogsSlotHelper(IClientServices* clientServices);

public Q_SLOTS:
    void slotArpTypeSelect();
    // Elements 0 to 4 (0 reaches the board voice's phrase list, which no form asks for).
    void slotWaveTypeSelect(int nElement);
    void slotDrumWaveTypeSelect();
    void slotDrumVoiceSelect();
    // Sub-functions 1 to 5 only; other values open nothing.
    void slotArpSFAssignTypeSelect(int nSFAssign);

private:
    void openSelector(int editorId) const;

    IClientServices* m_clientServices; // not owned, not counted; may be null
};
