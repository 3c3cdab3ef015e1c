/*
 * Loads the bank list from an ini file once and then answers lookups against it. Queries by MSB
 * and LSB go through IndexOf, and the table id of the bank found leads either to a library
 * category or to a string table, where voice names are read through the controller. InitSettings
 * has to run first: until then the list is empty and the controller null, so lookups report
 * failure or 0. The list and the controller pointer are the only state the methods share.
 */
#include "voicebanks.h"

#include "inifilejob.h"
#include "modulepath.h"
#include "prmctrl.h"
#include "vcemem.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr char kPartsFile[] = "parts.ini";
constexpr char kBankSection[] = "VoiceSelectType0";
constexpr char kBankCountKey[] = "CategoryNum";
constexpr char kFieldDelimiters[] = ",";
// type, name, short name, table id, MSB, LSB
constexpr int kBankFieldCount = 6;
// Bank select MSB and LSB have 7 bits each: no file can list more distinct banks.
constexpr int kMaxBankEntries = 128 * 128;

// The library-header items GetVoiceName shows for a stored voice, in order: number, category,
// name.
constexpr std::array<int, 3> kStoredVoiceItems = {1, 2, 0};
constexpr int kVoiceNameItem = 0;

// The temporary byte array lives until the end of the full expression, so the pointer stays valid
// for the whole DecimalValue call.
int decimalField(const QString& field)
{
    return CIniFileJob::DecimalValue(field.toLatin1().constData());
}

} // namespace

CVoiceBanks::CVoiceBanks() = default;

bool CVoiceBanks::InitSettings(CPrmCtrl* controller)
{
    // Set before the file is read, so after a failed load the new controller serves the old list.
    m_pPrmCtrl = controller;
    CIniFileJob job(DefinitionFolderOf(GetModulePath()) + QLatin1String(kPartsFile));
    int count = 0;
    if (!job.Opened() || !job.GetSection(kBankSection) || !job.GetItem(kBankCountKey, count))
        return false;

    // Cleared only once the count has been read, which is what keeps the old list on failure.
    m_banks.clear();
    // A count of 1000000 is cut to 16384; zero or a negative count skips the loop and leaves an
    // empty list, still a success.
    count = std::min(count, kMaxBankEntries);
    // Keys start at 1 but positions at 0, and skipped entries leave no gap: without key 2, key 3
    // lands at position 1.
    for (int i = 1; i <= count; ++i) {
        char line[CIniFileJob::kValueSize];
        if (!job.GetItem(QByteArray::number(i).constData(), line))
            continue;
        // Empty fields give no token, so the fields after one move up.
        QStringList fields;
        QString field;
        job.Get1stStrToken(line, kFieldDelimiters, field);
        while (!field.isEmpty() && fields.size() < kBankFieldCount) {
            fields.append(field);
            // Takes no line of its own, so it relies on the Get1stStrToken call above having
            // started this one.
            job.Get2ndStrToken(field);
        }
        // For example, "1,Name,,3,63,0" yields only five tokens and is dropped.
        if (fields.size() < kBankFieldCount)
            continue;
        BankInfo bank;
        bank.type = decimalField(fields.at(0));
        bank.name = fields.at(1);
        bank.shortName = fields.at(2);
        bank.tableId = decimalField(fields.at(3));
        bank.msb = decimalField(fields.at(4));
        bank.lsb = decimalField(fields.at(5));
        m_banks.append(bank);
    }
    return true;
}

bool CVoiceBanks::GetBankByID(int n, int& type, int& msb, int& lsb, QString& shortName,
                              QString& name, int* tableId)
{
    shortName.clear();
    if (n < 0 || n >= m_banks.size())
        return false;
    const BankInfo& bank = m_banks.at(n);
    type = bank.type;
    msb = bank.msb;
    lsb = bank.lsb;
    shortName = bank.shortName;
    name = bank.name;
    if (tableId)
        *tableId = bank.tableId;
    return true;
}

bool CVoiceBanks::GetBankNameID(int msb, int lsb, QString& shortName, int& position)
{
    shortName.clear();
    position = 0;
    const qsizetype i = IndexOf(msb, lsb);
    if (i < 0) {
        position = static_cast<int>(m_banks.size());
        return false;
    }
    shortName = m_banks.at(i).shortName;
    position = static_cast<int>(i);
    return true;
}

bool CVoiceBanks::GetBankTableID(int msb, int lsb, int& tableId)
{
    // On failure tableId keeps the caller's value.
    const qsizetype i = IndexOf(msb, lsb);
    if (i < 0)
        return false;
    tableId = m_banks.at(i).tableId;
    return true;
}

int CVoiceBanks::GetNumVoices(int msb, int lsb)
{
    const qsizetype i = IndexOf(msb, lsb);
    VCEMEM_CATEGORYINFO info;
    return i >= 0 && LibraryCategory(m_banks.at(i).tableId, info) ? info.voiceCount : 0;
}

bool CVoiceBanks::GetVoiceNameShort(int msb, int lsb, int n, QString& name)
{
    name.clear();
    const qsizetype i = IndexOf(msb, lsb);
    int tmpl = 0;
    if (i < 0 || !StoredVoiceTemplate(m_banks.at(i).tableId, n, tmpl))
        return false;
    // The controller needs no null check here: StoredVoiceTemplate succeeds only through
    // LibraryCategory, which refuses a null one.
    name = m_pPrmCtrl->GetLibItemName(tmpl, m_banks.at(i).tableId, kVoiceNameItem, n);
    return true;
}

bool CVoiceBanks::GetVoiceName(int msb, int lsb, int n, QString& name)
{
    name.clear();
    const qsizetype i = IndexOf(msb, lsb);
    if (i < 0)
        return false;
    const BankInfo& bank = m_banks.at(i);
    if (bank.type == kStoredBankType) {
        int tmpl = 0;
        if (!StoredVoiceTemplate(bank.tableId, n, tmpl))
            return false;
        // Each item is followed by a blank, so the finished name ends with one too.
        for (const int item : kStoredVoiceItems)
            name += m_pPrmCtrl->GetLibItemName(tmpl, bank.tableId, item, n) + QLatin1Char(' ');
        return true;
    }
    QString entry;
    if (!GetPresetVoiceName(bank.tableId, n, entry))
        return false;
    // n counts from 0 but is shown from 1, right-aligned to three places: n = 4 gives "  5 "
    // before the entry. The entry is appended after arg(), so a percent sign in it is never taken
    // as a placeholder.
    name = QStringLiteral("%1 ").arg(n + 1, 3) + entry;
    return true;
}

bool CVoiceBanks::GetPresetVoiceName(int tableId, int n, QString& name) const
{
    name.clear();
    // A string table has no voice past its last entry; an unknown table has none at all.
    if (!m_pPrmCtrl || tableId < 0 || n < 0
        || n >= m_pPrmCtrl->GetStrTblKeyNum(static_cast<unsigned int>(tableId)))
        return false;
    // Negative numbers were refused above, so the casts cannot turn -1 into a huge index.
    name = m_pPrmCtrl->GetStrTblKeyData(static_cast<unsigned int>(tableId),
                                        static_cast<unsigned int>(n));
    return true;
}

qsizetype CVoiceBanks::IndexOf(int msb, int lsb) const
{
    const auto found = std::find_if(m_banks.cbegin(), m_banks.cend(), [&](const BankInfo& bank) {
        return bank.msb == msb && bank.lsb == lsb;
    });
    return found == m_banks.cend() ? -1 : found - m_banks.cbegin();
}

bool CVoiceBanks::LibraryCategory(int category, VCEMEM_CATEGORYINFO& info) const
{
    // The null test must come first, as the category limit is asked of the controller itself.
    if (!m_pPrmCtrl || category < 0 || category >= m_pPrmCtrl->GetLibCateNum())
        return false;
    info = m_pPrmCtrl->GetLibCateInfo(category);
    return true;
}

bool CVoiceBanks::StoredVoiceTemplate(int category, int n, int& tmpl) const
{
    VCEMEM_CATEGORYINFO info;
    // voiceCount is read only after LibraryCategory has filled info; with 128 voices, n may be 0
    // to 127.
    if (!LibraryCategory(category, info) || n < 0 || n >= info.voiceCount)
        return false;
    tmpl = info.tmpl;
    return true;
}
