#pragma once
// The Common LFO window of a normal voice: the six controller sets (source, depth, destination
// and the elements each set acts on) and the common LFO (wave, speed, phase, reset, tempo sync,
// destinations with their element depths and switches, and the envelope graph). Every bound
// control names its parameter by address; the 36 element switches are bits of one field per
// element, which the window reads and writes through notifiers of its own. The form has no
// console of its own (memapi() is null); the editor window gives it one.

#include "ctrlsetform.h"
#include "switchmatrix.h"

class CCommonLFO;
class CSimpleNotifier;
class IMemAPI;

class CtrlSet_ComLFO : public CCtrlSetForm {
    Q_OBJECT
public:
    // Without a name the form is called "CtrlSet_ComLFO".
    explicit CtrlSet_ComLFO(QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = {});
    ~CtrlSet_ComLFO() override;

    // The editor window opens the user LFO editor; the form alone does nothing.
    virtual void openUserLFOEditor() {}

    CCommonLFO* graph() const { return m_CommonLFOGraph; }
    CSimpleNotifier* tempoSyncNotifier() const { return m_TempoSyncNotifier; }
    // The controller-set switches (6 bits) and the LFO switches (3 bits) of elements 1-4.
    const CSwitchMatrix& controllerSetSwitches() const { return m_ctrlSetSwitches; }
    const CSwitchMatrix& lfoSwitches() const { return m_lfoSwitches; }
    bool acceptsSwitchChanges() const { return m_bAcceptSwitchChanges; }

public Q_SLOTS:
    void connectMemAPI() override;
    virtual void OnDirty(bool);
    virtual void OnVoiceStored(int, int);
    void OnEnterCompareMode(bool bEntering) override;
    virtual void updateCtrlSetButtons(int);
    virtual void buttonPressedCtrlSet(int);
    virtual void buttonPressedLFO(int);
    virtual void updateCommonLFOButtons(int);
    virtual void cOnOffButtonUserLFO_clicked();
    virtual void OnEditVoiceNameChanged(const QString& name, int iVoiceType);
    virtual void OnEditBufferLoaded(short, short);
    virtual void slotEmpty(int);

protected:
    virtual void UpdateCaption();
    virtual void init();

private:
    // Makes the four notifiers of one matrix's field; the old ones of a previous console go.
    void bindSwitchField(CSwitchMatrix& matrix, const char* address, const char* slot);

    CSwitchMatrix m_ctrlSetSwitches;
    CSwitchMatrix m_lfoSwitches;
    CSimpleNotifier* m_TempoSyncNotifier = nullptr;
    CCommonLFO* m_CommonLFOGraph = nullptr;
    bool m_bAcceptSwitchChanges = false;
};
