/*
 * Reads the part addresses, banks and copy rules from an ini file and answers lookups on them.
 * Loading runs in a fixed order: the part data fixes the message type and so the address length,
 * the banks yield the rule names, and each name leads to its own section. For a copy, the part
 * index comes from matching a trigger address and the rule index from the bank bytes;
 * GetPrmCopyAddress turns the two into concrete addresses. The PrmAddress helpers do the parsing,
 * stepping and comparing of addresses.
 */
#include "copyprminfo.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"
#include "midiformat.h"

#include <cstring>

namespace PrmAddress {

// Carries at 256, not at 128: 00 7F + 00 01 gives 00 80, and 00 FF + 00 01 gives 01 00. Both
// arrays must hold at least length bytes.
void Add(int length, unsigned char* address, const unsigned char* step)
{
    unsigned int carry = 0;
    for (int i = length - 1; i >= 0; --i) {
        const unsigned int sum = address[i] + step[i] + carry;
        address[i] = static_cast<unsigned char>(sum);
        carry = sum >> 8;
    }
}

bool FromHex(const char* hex, int length, QByteArray& out)
{
    unsigned char* bytes = nullptr;
    if (length <= 0 || !DefList::NewHexBytes(hex, length, &bytes))
        return false;
    // This constructor copies the bytes, so the buffer can be released straight after. On failure
    // the function returns earlier and out keeps its old value.
    out = QByteArray(reinterpret_cast<const char*>(bytes), length);
    CMem().DeleteByte(bytes);
    return true;
}

// The size test guards memcmp against reading past stored. A stored address longer than length is
// compared by its leading bytes only.
bool Equal(const QByteArray& stored, const unsigned char* address, int length)
{
    return address && length > 0 && length <= stored.size()
        && std::memcmp(stored.constData(), address, static_cast<size_t>(length)) == 0;
}

} // namespace PrmAddress

namespace {

// A count of the selected section within [0, max].
bool readCount(CIniFileJob& job, const char* key, int max, int& count)
{
    return job.GetItem(key, count) && count >= 0 && count <= max;
}

} // namespace

CCopyPrmInfo::~CCopyPrmInfo()
{
    DeleteList();
}

// Needed before loading: without formats, ReadParamList leaves the lists empty, although MakeList
// still returns true for a readable file.
CCopyPrmInfo* CCopyPrmInfo::InitSet(CMidiFormat* formats, CPrmCtrl* controller)
{
    m_formats = formats;
    m_controller = controller;
    return this;
}

// The message type stays along with the banks, so a caller that wants a full reset clears m_banks
// itself, as MakeList and ReadParamList do.
void CCopyPrmInfo::DeleteList()
{
    m_info.bankMsb.clear();
    m_info.bankLsb.clear();
    m_info.trigger.clear();
    m_rules.clear();
}

bool CCopyPrmInfo::MakeList(QString path)
{
    // A rebuild starts from empty lists.
    DeleteList();
    m_banks.clear();
    m_path = path;
    {
        // The inner block closes this job before ReadParamList opens the same file with its own.
        CIniFileJob job(path);
        if (!job.Opened())
            return false;
        if (!job.GetSection("PrmCopyInfo"))
            return true;
    }
    ReadParamList(path, QStringLiteral("PrmCopyInfo"));
    return true;
}

// Clears the lists itself, so it can be called without MakeList. A failure at any stage drops the
// part addresses and rules together; banks read up to then remain, so GetCategoryNo can still
// answer while GetCopyParamInfoIndex gives -1.
void CCopyPrmInfo::ReadParamList(QString path, QString section)
{
    DeleteList();
    m_banks.clear();
    CIniFileJob job(path);
    if (!m_formats || !job.Opened() || !job.GetSection(section.toLatin1().constData())
        || !ReadParts(job)) {
        // ReadParts may have filled one or two of the three address lists before it failed.
        DeleteList();
        return;
    }
    QList<QString> names;
    if (!ReadBanks(job, names)) {
        DeleteList();
        return;
    }
    // Runs after the banks are complete because ReadRule selects another section in the same job,
    // and ReadBanks relies on the section chosen above.
    for (const QString& name : names) {
        if (!ReadRule(job, name)) {
            DeleteList();
            return;
        }
    }
}

// "repeat_cnt", "repeat_address" (type, part step) and the part-0 addresses of "BankMSB",
// "BankLSB" and "Trigger" (an unused token, then the address). All are required.
bool CCopyPrmInfo::ReadParts(CIniFileJob& job)
{
    int parts = 0;
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    if (!readCount(job, "repeat_cnt", kMaxParts, parts) || !job.GetItem("repeat_address", line))
        return false;
    m_info.midiType = job.Get1stNumToken(line, DefList::kDelimiters);
    // The length follows from the type just read and applies to the step and to the part addresses
    // alike.
    const int length = m_formats->GetAdrLen(m_info.midiType);
    job.Get2ndStrToken(hex);
    QByteArray step;
    if (!PrmAddress::FromHex(hex, length, step))
        return false;
    const char* keys[] = {"BankMSB", "BankLSB", "Trigger"};
    QList<QByteArray>* lists[] = {&m_info.bankMsb, &m_info.bankLsb, &m_info.trigger};
    // keys and lists are paired by position, so they must be kept in the same order.
    for (int k = 0; k < 3; ++k) {
        if (!job.GetItem(keys[k], line))
            return false;
        job.Get1stStrToken(line, DefList::kDelimiters, hex);
        // Overwrites the unused first token with the address.
        job.Get2ndStrToken(hex);
        QByteArray first;
        // Checked here although SetAddress parses the text again: SetAddress returns nothing and
        // would leave the list empty on a bad token.
        if (!PrmAddress::FromHex(hex, length, first))
            return false;
        SetAddress(length, hex, parts, lists[k],
                   reinterpret_cast<const unsigned char*>(step.constData()));
    }
    return true;
}

// "bank_size" lines: MSB (hex), LSB (hex), category, rule name. `names` gets each rule name
// once, in order of first appearance.
bool CCopyPrmInfo::ReadBanks(CIniFileJob& job, QList<QString>& names)
{
    int count = 0;
    if (!readCount(job, "bank_size", kMaxCount, count))
        return false;
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        BANK_INFO bank;
        // The line is consumed token by token, so the reads must keep the file's order. The casts
        // keep the low 8 bits of each number.
        bank.msb = static_cast<uint8_t>(job.Get1stHexToken(line, DefList::kDelimiters));
        bank.lsb = static_cast<uint8_t>(job.Get2ndHexToken());
        bank.category = job.Get2ndNumToken();
        job.Get2ndStrToken(bank.name);
        m_banks.append(bank);
        // Banks may share a rule; listing its name once keeps its section from being loaded twice.
        // Banks naming A, B, A give the names A, B.
        if (!names.contains(bank.name))
            names.append(bank.name);
    }
    return true;
}

// Section "Info" + name: "repeat_address" (source step, destination step), "copy_param_size"
// and its lines (source type, source address, destination type, destination address).
bool CCopyPrmInfo::ReadRule(CIniFileJob& job, const QString& name)
{
    // The part type's length is used for both steps and both addresses of a pair, whatever type
    // the line itself names. GetPrmCopyAddress depends on this to add a step to an address byte by
    // byte.
    const int length = m_formats->GetAdrLen(m_info.midiType);
    const QByteArray section = QByteArray("Info") + name.toLatin1();
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    COPY_PRM_DATA rule;
    rule.name = name;
    int count = 0;
    if (!job.GetSection(section.constData()) || !job.GetItem("repeat_address", line))
        return false;
    job.Get1stStrToken(line, DefList::kDelimiters, hex);
    if (!PrmAddress::FromHex(hex, length, rule.srcStep))
        return false;
    job.Get2ndStrToken(hex);
    if (!PrmAddress::FromHex(hex, length, rule.dstStep)
        || !readCount(job, "copy_param_size", kMaxCount, count))
        return false;
    // A count of 0 is valid and gives a rule without pairs.
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        PRM_ADDRESS source;
        PRM_ADDRESS destination;
        source.midiType = job.Get1stNumToken(line, DefList::kDelimiters);
        job.Get2ndStrToken(hex);
        if (!PrmAddress::FromHex(hex, length, source.adrs))
            return false;
        destination.midiType = job.Get2ndNumToken();
        job.Get2ndStrToken(hex);
        if (!PrmAddress::FromHex(hex, length, destination.adrs))
            return false;
        // Appended together, so entry j of one list always belongs to entry j of the other.
        rule.sources.append(source);
        rule.destinations.append(destination);
    }
    m_rules.append(rule);
    return true;
}

// Appends count addresses, beginning with the unstepped one: 08 00 with step 01 00 and count 3
// gives 08 00, 09 00, 0A 00. A null list or bad text adds nothing.
void CCopyPrmInfo::SetAddress(int length, const char* text, int count, QList<QByteArray>* out,
                              const unsigned char* step) const
{
    QByteArray address;
    if (!out || !PrmAddress::FromHex(text, length, address))
        return;
    for (int k = 0; k < count; ++k) {
        out->append(address);
        // data() detaches address from the copy just appended, so stepping it does not alter the
        // stored entry.
        AddAddress(length, reinterpret_cast<unsigned char*>(address.data()), step);
    }
}

void CCopyPrmInfo::AddAddress(int length, unsigned char* address, const unsigned char* step) const
{
    PrmAddress::Add(length, address, step);
}

// The first match wins. The length should be the full address length, since a shorter one compares
// leading bytes only and may hit an earlier part.
int CCopyPrmInfo::CheckTriggerAddres(short type, const unsigned char* address, int length) const
{
    if (type != m_info.midiType || !address)
        return -1;
    for (int part = 0; part < m_info.trigger.size(); ++part) {
        if (PrmAddress::Equal(m_info.trigger.at(part), address, length))
            return part;
    }
    return -1;
}

// The pointer leads into the list and goes stale when the lists are rebuilt or deleted. It carries
// no length; that is the address length of GetTriggerType().
const unsigned char* CCopyPrmInfo::GetBankMSB(int part) const
{
    if (part < 0 || part >= m_info.bankMsb.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(m_info.bankMsb.at(part).constData());
}

const unsigned char* CCopyPrmInfo::GetBankLSB(int part) const
{
    if (part < 0 || part >= m_info.bankLsb.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(m_info.bankLsb.at(part).constData());
}

const unsigned char* CCopyPrmInfo::GetTriggerAddress(int part) const
{
    if (part < 0 || part >= m_info.trigger.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(m_info.trigger.at(part).constData());
}

// If a bank is listed twice, the first line decides.
int CCopyPrmInfo::GetCategoryNo(unsigned char msb, unsigned char lsb) const
{
    for (const BANK_INFO& bank : m_banks) {
        if (bank.msb == msb && bank.lsb == lsb)
            return bank.category;
    }
    return -1;
}

// Goes from bank to rule name to position in m_rules, which follows the first appearance of the
// names: with banks A, B, A the third one gives rule 0. The index holds until the next load.
int CCopyPrmInfo::GetCopyParamInfoIndex(unsigned char msb, unsigned char lsb) const
{
    for (const BANK_INFO& bank : m_banks) {
        if (bank.msb != msb || bank.lsb != lsb)
            continue;
        for (int rule = 0; rule < m_rules.size(); ++rule) {
            if (m_rules.at(rule).name == bank.name)
                return rule;
        }
    }
    return -1;
}

// The part is checked against kMaxParts, not against the number of parts loaded. When a check
// fails, both output lists are left as they were.
bool CCopyPrmInfo::GetPrmCopyAddress(int rule, int part, int length, QList<PRM_ADDRESS>* sources,
                                     QList<PRM_ADDRESS>* destinations) const
{
    if (rule < 0 || rule >= m_rules.size() || part < 0 || part >= kMaxParts || !sources
        || !destinations)
        return false;
    const COPY_PRM_DATA& data = m_rules.at(rule);
    // Every address and step of a rule has the part addresses' length.
    if (length <= 0 || length > data.srcStep.size() || length > data.dstStep.size())
        return false;
    // Adds the step once per part and keeps the type: 01 00 with step 00 10 gives 01 20 for part
    // 2, and part 0 gets the address unchanged. It works on a copy, so the stored rule stays the
    // same.
    const auto stepped = [&](const PRM_ADDRESS& from, const QByteArray& step) {
        PRM_ADDRESS to;
        to.midiType = from.midiType;
        to.adrs = from.adrs.left(length);
        for (int k = 0; k < part; ++k)
            PrmAddress::Add(length, to.bytes(),
                            reinterpret_cast<const unsigned char*>(step.constData()));
        return to;
    };
    // Earlier contents of the output lists are kept, so a caller reusing them must clear them
    // first.
    for (int j = 0; j < data.sources.size(); ++j) {
        sources->append(stepped(data.sources.at(j), data.srcStep));
        destinations->append(stepped(data.destinations.at(j), data.dstStep));
    }
    return true;
}

BANK_INFO CCopyPrmInfo::GetBankInfo(int i) const
{
    if (i < 0 || i >= m_banks.size())
        return BANK_INFO();
    return m_banks.at(i);
}
