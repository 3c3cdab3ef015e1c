#pragma once
// The arpeggio and phrase selector: picks the value of one list-valued parameter (an arpeggio
// type or sub-function of the edit voice, or the audition phrase) from its list of texts, in
// banks "Preset", "User" and, where the parameter reaches it, "No Type". Every highlighted
// entry is written at once so that the instrument follows while the user browses; OK keeps it,
// Cancel writes back the value found at opening.

#include "listselectform.h"

#include <optional>

class ListSelectParameter;

class ArpSelectDialog : public ListSelectForm {
    Q_OBJECT
public:
    explicit ArpSelectDialog(QWidget* parent = nullptr, const char* name = nullptr,
                             bool modal = false, Qt::WindowFlags flags = {});

    // The value of the third bank, "No Type", offered when the parameter's maximum is this.
    static constexpr int kNoType = 16383;
    // The banks of the fixed ranges (arpeggio types).
    static constexpr int kFirstPreset = 0;
    static constexpr int kLastPreset = 1786;
    static constexpr int kFirstUser = 8192;
    static constexpr int kLastUser = 8447;

    // The edited parameter's named address; empty here, the wrapper names it.
    virtual QString memAddr() { return {}; }
    // True: both banks span the parameter's own range instead of the fixed ones.
    virtual bool queryRange() { return false; }
    virtual int minParamUser();
    virtual int maxParamUser();
    virtual int minParamPreset();
    virtual int maxParamPreset();
    // The caption the dialog runs with; empty here, the wrapper gives it.
    virtual QString caption() { return {}; }

    ZListBox* const ArpListBox;

public Q_SLOTS:
    void accept() override;
    void reject() override;
    // Reads the parameter, lists its bank with its entry highlighted, runs modally and then
    // schedules the dialog's deletion (when it still exists).
    virtual void execute();
    // Shows bank 0 (Preset), 1 (User) or 2 (No Type) and writes its first entry.
    virtual void selectBank(int bankNo);
    // Shows the bank of a parameter value with that value highlighted and written. A value
    // that is not listed is highlighted nowhere and nothing is written.
    virtual void updateList(int arpType);
    virtual void selectVoice(int voiceNo);
    virtual void setArpValue(int value);
    virtual void getArpValue(int& value, int& minVal, int& maxVal);
    // Writes the highlighted entry's value; nothing when no entry is highlighted.
    virtual void updateFromList();

protected Q_SLOTS:
    void languageChange() override;

private:
    enum Bank { Preset = 0, User = 1, NoType = 2 };

    std::optional<ListSelectParameter> parameter();
    // A bank's end: the fixed one, or the parameter's own limit when ranges come from it.
    int rangeLimit(int fixedLimit, bool maximum);
    bool offersNoType() const;
    // Lists the bank of `value` and highlights that value's entry; with `firstIfAbsent` the
    // bank's first entry stands in for a value that is not listed.
    void showValue(int value, bool firstIfAbsent);

    // Read when the dialog runs; none without the parameter.
    std::optional<int> m_valueAtOpening;
};
