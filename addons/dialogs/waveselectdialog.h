#pragma once
// The wave selector: picks the wave of a normal-voice element or of the current drum key from
// the list of wave names. Every highlighted wave is written at once so that the instrument
// follows while the user browses; OK keeps it, Cancel writes back the wave found at opening.

#include "listselectform.h"

#include <optional>

class ListSelectParameter;

class WaveSelectDialog : public ListSelectForm {
    Q_OBJECT
public:
    explicit WaveSelectDialog(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

    // The edited parameter's named address; empty here, the wrapper names it.
    virtual QString memAddr() const { return {}; }
    // Serves normal element n (1 to 4, channel n - 1); other numbers change nothing.
    virtual void setNormalElement(int n);

    // The channel every access uses: the element's, or the current drum key's once running.
    int channel() const { return m_channel; }

    ZListBox* const WaveListBox;

public Q_SLOTS:
    void accept() override;
    void reject() override;
    // Finds the channel, reads the wave, lists the waves with it highlighted, runs modally and
    // then schedules the dialog's deletion (when it still exists).
    virtual void execute();
    // Lists the waves with `waveType` highlighted and written; a wave that is not listed is
    // highlighted nowhere and nothing is written.
    virtual void updateList(int waveType);
    virtual void selectVoice(int voiceNo);
    virtual void setWaveValue(int value);
    virtual void getWaveValue(int& value, int& minVal, int& maxVal);
    // Writes the highlighted wave; nothing when no wave is highlighted.
    virtual void updateFromList();

protected Q_SLOTS:
    void languageChange() override;

protected:
    // Serves the drum key until an element is set.
    virtual void init();

private:
    std::optional<ListSelectParameter> parameter() const;

    std::optional<int> m_valueAtOpening; // none without the parameter
    int m_minimum = 0;
    int m_maximum = 0;
    int m_channel = 0;
    int m_normalElement = 0; // 1 to 4; 0 for the drum key
};
