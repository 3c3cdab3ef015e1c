#pragma once
// The voice select dialog of a drum key: lists the instrument's voices bank by bank or grouped by
// voice category and writes the highlighted voice at once into the drum key's voice number, so
// that the instrument plays it while the user browses. OK keeps the choice; Cancel writes back
// the voice found at opening and has the console restore the whole edit-buffer voice.

#include "dialogform.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class ZListBox;

class VoiceList : public CDialogForm {
    Q_OBJECT
public:
    explicit VoiceList(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});

    // The search modes, in the order of the search-mode combo box.
    enum SearchMode { BankMode = 0, CategoryMode = 1 };

    QComboBox* SearchModeComboBox;
    QComboBox* BankComboBox;
    ZListBox* VoiceListBox;
    QCheckBox* AuditionCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The search-mode combo box's current index.
    virtual int searchMode();

public Q_SLOTS:
    void accept() override;
    void reject() override;
    // Reads the drum key's voice, fills the lists and runs the dialog modally; deletes the
    // dialog afterwards (when it still exists).
    virtual void execute();
    virtual void setChannel(int channel);
    virtual void selectBank(int bankNo);
    // Any change of the highlighted entry writes the highlighted voice.
    virtual void selectVoice(int voiceNo);
    virtual void setupAudition();
    virtual void setMemAPI(int voice, int lsb, int msb, bool bForceUpdate = false);
    virtual void getMemAPI(int& voice, int& lsb, int& msb);
    virtual void selectSearchMode(int mode);

Q_SIGNALS:
    void getVoiceParameterData();
    void resetVoiceParameterData();
    void deleteVoiceParameterData();

protected:
    virtual void makeDataMap();
    virtual int getVoiceID(int voice, int lsb, int msb);
    virtual void BANK_init();
    virtual void BANK_updateList(int voice, int lsb, int msb);
    virtual void CATE_init();
    virtual void CATE_updateList(int voice, int lsb, int msb);
    virtual void CATE_updateList(int voiceId, int categoryRow);
    virtual bool CATE_getCurrentVoice(int& voice, int& bankIndex);

    QVBoxLayout* VoiceListLayout;
    QVBoxLayout* layout13;
    QHBoxLayout* unnamedLayout;
    QHBoxLayout* layout15;

protected Q_SLOTS:
    virtual void languageChange();

private:
    struct DisplayBank {
        int lsb = 0;
        int msb = 0;
        int tableId = 0;
        QString name;
        QString shortName;
    };
    struct VoiceEntry {
        int program = 0;
        int bankIndex = 0;
        QString category;
        QString listText;
    };

    // Resolves the highlighted voice into (program, bank index); false when nothing is
    // highlighted or the bank is unknown.
    bool currentVoice(int& program, int& bankIndex);
    // The display text of a voice of a bank (display table 7); empty when there is none.
    QString voiceText(int program, int lsb, int msb) const;
    // Connects (or disconnects) the three edit-buffer slots of the console.
    void connectConsole(bool connect);
    // Refills the voice list without a write for each intermediate highlight, makes row current
    // and writes the voice it stands for once.
    void refillList(const QStringList& texts, int row);
    bool isKnownBank(int bankIndex) const { return bankIndex >= 0 && bankIndex < m_banks.size(); }

    int m_channel = 0;
    int m_initialVoice = -1;
    int m_initialLsb = -1;
    int m_initialMsb = -1;
    int m_searchMode = CategoryMode;
    QList<DisplayBank> m_banks;          // index = bank index
    QList<VoiceEntry> m_voices;          // index = voice id
    QList<int> m_categorySelection;      // voice ids shown in category mode, in list order
};
