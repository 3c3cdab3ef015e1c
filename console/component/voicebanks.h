#pragma once
// The voice-select banks: every bank a part can select by bank select MSB and LSB, read from
// parts.ini, with its display names and the source of its voice names. A stored bank names its
// voices from a voice-memory category of the controller's library, a preset bank from a string
// table of the main definition. A bank is identified by its (MSB, LSB) pair; when the file lists
// a pair more than once, the first entry is the bank.

#include <QList>
#include <QString>

class CPrmCtrl;
struct VCEMEM_CATEGORYINFO;

class CVoiceBanks {
public:
    // The bank type whose table id is a voice-memory category; any other type names a string
    // table.
    static constexpr int kStoredBankType = 1;

    struct BankInfo {
        QString shortName;
        QString name;
        int type = 0;
        int msb = 0;
        int lsb = 0;
        int tableId = 0; // category for a stored bank, string table for a preset bank
    };

    CVoiceBanks();

    // Keeps `controller` (not owned) for voice names and reads the banks from parts.ini of the
    // definition folder. False, the list as it was, when the file, its [VoiceSelectType0]
    // section or the section's CategoryNum is missing. Entries with fewer than six fields are
    // skipped.
    bool InitSettings(CPrmCtrl* controller);

    // The number of banks in the list.
    int GetBankCount() const { return static_cast<int>(m_banks.size()); }
    // Bank n in file order. `shortName` is emptied first; past the end the other outputs stay.
    // `tableId` is written only when given.
    bool GetBankByID(int n, int& type, int& msb, int& lsb, QString& shortName, QString& name,
                     int* tableId);
    // The bank's short name and position; without such a bank, false with position = the
    // number of banks.
    bool GetBankNameID(int msb, int lsb, QString& shortName, int& position);
    bool GetBankTableID(int msb, int lsb, int& tableId);
    // The voice count of the bank's category; 0 without such a bank or category.
    int GetNumVoices(int msb, int lsb);
    // The name of voice n of the bank's category, whatever the bank's type.
    bool GetVoiceNameShort(int msb, int lsb, int n, QString& name);
    // The display name of voice n: for a stored bank its number, category and name items, for
    // a preset bank its number ("%3d ") and entry n of the bank's string table. False, empty
    // name, for a voice the bank does not hold.
    bool GetVoiceName(int msb, int lsb, int n, QString& name);
    // Entry n of a preset bank's string table, without a voice number. False, empty name, when
    // the table is unknown or has no entry n.
    bool GetPresetVoiceName(int tableId, int n, QString& name) const;

private:
    // Position of the first bank with the pair; -1 when none.
    qsizetype IndexOf(int msb, int lsb) const;
    // False without a controller or such a category of its library.
    bool LibraryCategory(int category, VCEMEM_CATEGORYINFO& info) const;
    // Template of a category that holds voice n; false when it holds no voice n.
    bool StoredVoiceTemplate(int category, int n, int& tmpl) const;

    QList<BankInfo> m_banks;
    CPrmCtrl* m_pPrmCtrl = nullptr;
};
