#pragma once
// The drum key detail dialog of a drum voice (editor 28): the parameters of the drum key the
// drum key editor chose, on two pages (OSCILLATOR, PARAMETER). It follows every key chosen
// later, shows the key's wave or, for a key that plays a voice, the voice by bank, number,
// category and name, and opens the wave list or the voice list when that text is clicked.
// Keys are the channels 0 to 72 (notes 24 to 96).

#include "detailform.h"

class CHotspotLabel;
class CSimpleNotifier;
class QMouseEvent;

class DrumKeyDetail : public CDetailForm {
    Q_OBJECT
public:
    explicit DrumKeyDetail(QWidget* parent = nullptr, const char* name = nullptr,
                           bool modal = false, Qt::WindowFlags flags = {});

    static constexpr int kKeys = 73;
    // The key's wave type that plays a voice rather than a wave.
    static constexpr int kVoiceWaveType = 1;

    // The drum key the dialog is bound to; -1 before it has a console.
    int boundKey() const { return m_boundKey; }

    // The console's text of the notifier's value on the label; nothing without a console or
    // a notifier.
    virtual void waveChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label);

    CSimpleNotifier* waveNumberNotifier = nullptr;
    CSimpleNotifier* waveTypeNotifier = nullptr;
    CSimpleNotifier* voiceNumberNotifier = nullptr;
    CSimpleNotifier* eqTypeNotifier = nullptr;

public Q_SLOTS:
    // Binds the current drum key, asks the frame to watch and set up the pages, makes the
    // notifiers and follows the console's key and compare mode.
    void connectMemAPI() override;
    // Moves every control and notifier to the key (channels outside the keys are ignored).
    void slotNoteChanged(int channel);
    void slotWaveSelectClicked();
    void slotVoiceSelectClicked();
    void slotWaveChanged(int valueIgnored);
    void slotVoiceChanged(int);
    void slotWaveTypeChanged(int value);
    // Shows the wave or the voice display by the key's wave type; the argument is not used.
    void cPullDownMenu2250_slotWaveTypeChanged(int);
    void OnEnterCompareMode(bool bEntering);
    void slotEQTypeChanged(int);

Q_SIGNALS:
    void signalRegisterNotifier(QString address, bool canFlush);
    void signalInitialise();
    void signalUpdateTabs();
    void signalDrumWaveTypeSelect();
    void signalDrumVoiceSelect();

protected:
    // Makes both mouse buttons click the two displays and switches the Output Select row off.
    virtual void init();
    // A press on the dialog's own surface does nothing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    CHotspotLabel* hotspot(const char* row) const;

    int m_boundKey = -1;
};
