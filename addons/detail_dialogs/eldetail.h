#pragma once
// The element detail dialog of a normal voice (editors 1 to 4): every parameter of one element
// on seven pages (OSC, PITCH, FILTER EG, FILTER SCALE, AMP EG, AMP SCALE, LFO). Element n works
// on channel n - 1; the wave is shown by name and a click on it opens the element's wave list.
// The frame names, fills and shows the rows; the form says which parameters change the others'
// meaning (EQ type, filter type, key-on delay sync, wave).

#include "detailform.h"

class CHotspotLabel;
class CSimpleNotifier;

class ELDetail : public CDetailForm {
    Q_OBJECT
public:
    explicit ELDetail(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});

    int element() const { return m_element; }
    CSimpleNotifier* waveNotifier() const { return m_waveNotifier; }

    // The wave label's text for a wave number: the console's text of preset waves 0 to 1859,
    // "User n" for user waves 8192 to 8447, empty otherwise.
    static bool isPresetWave(int value);
    static QString userWaveText(int value);

    // Sets the label's text from the notifier's value by the wave rule; nothing without a
    // console or a notifier.
    virtual void waveChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label);

public Q_SLOTS:
    // Binds the element's channel, shows its wave and caption, and asks the frame to watch the
    // parameters that rename or hide rows, then to set the pages up.
    void connectMemAPI() override;
    // Stores the element; with a console moves every control and notifier to its channel (the
    // caption and the names stay on the element they showed).
    void setElement(const int n);
    void waveChangedNormal(int valueIgnored);
    void slotWaveTypeClicked();

Q_SIGNALS:
    void signalRegisterNotifier(QString address, bool canFlush);
    void signalInitialise();
    void signalUpdateTabs();
    void signalWaveTypeSelect(int element);
    void signalSetEditChannel(int channel);

protected:
    // Enters the name labels in the address lookup table, makes both mouse buttons click the
    // wave, and switches the two rows off that no console names.
    virtual void init();

private:
    int m_element = 0; // none until the add-on sets it
    CSimpleNotifier* m_waveNotifier = nullptr;
};
