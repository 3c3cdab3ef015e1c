#pragma once
// The arpeggio detail dialog (editors 8, 16 and 24: normal, board and drum voice; the frame
// rewrites the addresses for the voice kind). Page "ARPEGGIO" holds sixteen parameter rows and
// the type display, page "SF ASSIGN" the types of the five sub-functions. The six displays are
// hot-spot labels written by notifiers of all three voice kinds, of which only the kind of the
// voice in the edit buffer writes; a click on a display asks the frame for its selector.

#include "populateddetailform.h"

class CHotspotLabel;
class CSimpleNotifier;

class Arpeggio : public CPopulatedDetailForm {
    Q_OBJECT
public:
    explicit Arpeggio(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});

    // The notifier groups, in their creation order.
    enum Group { NormalGroup, DrumGroup, PluginGroup, GroupCount };
    static constexpr int kSubFunctions = 5;

public Q_SLOTS:
    // With a console: the type display made two lines high, the eighteen notifiers created and
    // bound, the dialog's own arpeggio type registered with the frame, the pages set up.
    void connectMemAPI() override;

    void slotArpTypeClicked();
    void arpChangedNormal(int);
    void arpChangedDrum(int);
    void arpChangedPlugin(int);
    void slotSFAssign1Clicked();
    void slotSFAssign2Clicked();
    void slotSFAssign3Clicked();
    void slotSFAssign4Clicked();
    void slotSFAssign5Clicked();
    void sf1AssignChangedNormal(int);
    void sf2AssignChangedNormal(int);
    void sf3AssignChangedNormal(int);
    void sf4AssignChangedNormal(int);
    void sf5AssignChangedNormal(int);
    void sf1AssignChangedDrum(int);
    void sf2AssignChangedDrum(int);
    void sf3AssignChangedDrum(int);
    void sf4AssignChangedDrum(int);
    void sf5AssignChangedDrum(int);
    void sf1AssignChangedPlugin(int);
    void sf2AssignChangedPlugin(int);
    void sf3AssignChangedPlugin(int);
    void sf4AssignChangedPlugin(int);
    void sf5AssignChangedPlugin(int);

Q_SIGNALS:
    // Beside the frame's three of every populated form.
    void signalArpTypeSelect();
    void signalArpSFAssignTypeSelect(int subFunction);

protected:
    // Last step of construction: no notifiers yet, left and right buttons click the displays,
    // the bank pop-up and its label hidden and the pop-up never bound.
    virtual void init();
    // Shows in `label` the arpeggio type that valueNotifier's parameter holds, named by the
    // display texts of typeNotifier's parameter; only a notifier of the edit voice's kind writes.
    virtual void arpChangedImpl(CSimpleNotifier* valueNotifier, CSimpleNotifier* typeNotifier,
                                CHotspotLabel* label);

private:
    CHotspotLabel* typeDisplay() const;
    // Sub-function 1 to 5.
    CHotspotLabel* subFunctionDisplay(int subFunction) const;
    void typeChanged(Group group);
    void subFunctionChanged(Group group, int subFunction);

    CSimpleNotifier* m_typeNotifiers[GroupCount] = {};
    CSimpleNotifier* m_subFunctionNotifiers[GroupCount][kSubFunctions] = {};
};
