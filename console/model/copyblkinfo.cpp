/*
 * Loads numbered ini sections into a list of records and answers queries by record index, giving
 * an empty value for an index outside the list. InitSet has to come before MakeList, because
 * parsing needs the address lengths from the format object. A section is parsed into a local
 * record that joins the list only when complete, so queries never meet a half-read one. The memory
 * methods read or write parameter values through the controller, at addresses held in a record.
 * The preset voice search stands apart: it opens its own ini file on each call and uses no record.
 */
#include "copyblkinfo.h"

#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "midiformat.h"
#include "prmctrl.h"

namespace {

// Same order as the enum VoiceMsb .. Trigger: ReadRecord uses one index for both the key and the
// bankAdrsInfo slot, so a change here needs the same change there.
const char* const kBankAdrsKeys[COPY_BLK_INFO::BankAdrsInfoNum] = {"VoiceMSB", "VoiceLSB",
                                                                   "VoicePC", "Trigger"};

// A missing key fails just like a value out of range. 0 and 1024 pass, -1 and 1025 do not, which
// bounds the loops that run on these counts.
bool readCount(CIniFileJob& job, const char* key, int& count)
{
    return job.GetItem(key, count) && count >= 0 && count <= CCopyBlkInfo::kMaxCount;
}

// The non-const data() detaches a shared QByteArray, so writing through the pointer leaves other
// copies alone. The pointer is good only until the array is next changed or destroyed.
unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

} // namespace

CCopyBlkInfo::~CCopyBlkInfo()
{
    DeleteList();
}

// Both pointers are borrowed and not deleted here, so the objects must outlive their use by this
// one.
CCopyBlkInfo* CCopyBlkInfo::InitSet(CMidiFormat* formats, CPrmCtrl* controller)
{
    m_formats = formats;
    m_controller = controller;
    return this;
}

void CCopyBlkInfo::DeleteList()
{
    m_records.clear();
}

// The first section that fails ends the list, so a record's index equals its section number. With
// sections 0, 1 and 3 in the file, two records are loaded and section 3 is not reached.
bool CCopyBlkInfo::MakeList(QString path)
{
    DeleteList();
    // Must be set before the loop, since ReadCopyBlkInfo opens the file from m_path.
    m_path = path;
    for (int n = 0; ReadCopyBlkInfo(n); ++n) {
    }
    return true;
}

// Opens the file anew for each section and appends at the end of the list whatever n is, so a
// direct call out of sequence breaks the match between index and section number.
bool CCopyBlkInfo::ReadCopyBlkInfo(int n)
{
    CIniFileJob job(m_path);
    const QByteArray section = QByteArray("PrmCopyInfo") + QByteArray::number(n);
    COPY_BLK_INFO record;
    // The null test comes first because ReadRecord uses m_formats without testing it.
    if (!m_formats || !job.Opened() || !job.GetSection(section.constData())
        || !ReadRecord(job, record))
        return false;
    m_records.append(record);
    return true;
}

// Four addresses of `length` bytes (low, high, start, end) and a decimal step; `present` false
// when the key is absent, which is no failure.
bool CCopyBlkInfo::ReadRange(CIniFileJob& job, const char* key, int length,
                             COPY_BLKADRINFO& range, bool& present)
{
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    present = job.GetItem(key, line);
    if (!present)
        return true;
    QByteArray* addresses[] = {&range.low, &range.high, &range.start, &range.end};
    // The first call takes the line and yields the low address; the later calls carry on in the
    // same line, so the tokens must be fetched strictly in order.
    job.Get1stStrToken(line, DefList::kDelimiters, hex);
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            job.Get2ndStrToken(hex);
        if (!PrmAddress::FromHex(hex, length, *addresses[k]))
            return false;
    }
    range.step = job.Get2ndNumToken();
    return true;
}

// A decimal message type and an address of that type's length.
bool CCopyBlkInfo::ReadBlockAddress(const char* line, CIniFileJob& job, PRM_ADDRESS& address)
{
    char hex[CIniFileJob::kValueSize];
    // The type has to be read first, because it decides how many bytes the address after it must
    // have.
    address.midiType = job.Get1stNumToken(line, DefList::kDelimiters);
    job.Get2ndStrToken(hex);
    const int length = m_formats->GetAdrLen(address.midiType);
    return length > 0 && PrmAddress::FromHex(hex, length, address.adrs);
}

bool CCopyBlkInfo::ReadRecord(CIniFileJob& job, COPY_BLK_INFO& record)
{
    char line[CIniFileJob::kValueSize];
    // Optional: without the key the three bytes stay 0, and IsEmptyVoice then matches voice 0/0/0.
    // The numbers are decimal here, unlike the hexadecimal ones in the preset list, and the cast
    // keeps the low 8 bits, so 300 would become 44.
    if (job.GetItem("EmptyVoice", line)) {
        record.emptyVoice[0] = static_cast<uint8_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        record.emptyVoice[1] = static_cast<uint8_t>(job.Get2ndNumToken());
        record.emptyVoice[2] = static_cast<uint8_t>(job.Get2ndNumToken());
    }
    // The address ranges of a record all use the address length of message type 0; only the block
    // addresses carry a type of their own.
    const int length = m_formats->GetAdrLen(0);
    bool present = false;
    // An absent key leaves its range empty and loading goes on, while a malformed one rejects the
    // record and thereby ends MakeList.
    for (int k = 0; k < COPY_BLK_INFO::BankAdrsInfoNum; ++k) {
        if (!ReadRange(job, kBankAdrsKeys[k], length, record.bankAdrsInfo[k], present))
            return false;
    }
    int triggers = 0, blocks = 0;
    if (!readCount(job, "trigger_size", triggers) || !readCount(job, "blk_size", blocks))
        return false;
    // Every trigger reads the same block keys, so all entries share one block list.
    QList<PRM_ADDRESS> list;
    for (int j = 0; j < blocks; ++j) {
        PRM_ADDRESS address;
        if (!DefList::ReadLine(job, j, line) || !ReadBlockAddress(line, job, address))
            return false;
        list.append(address);
    }
    for (int t = 0; t < triggers; ++t) {
        COPY_BLK_ADRS entry;
        const QByteArray key = QByteArray("trigger") + QByteArray::number(t);
        if (!job.GetItem(key.constData(), entry.trigger))
            return false;
        entry.blocks = list;
        record.triggers.append(entry);
    }
    // The other memory keys are looked at only when this one exists, so an offset size without a
    // maximum size is not read and GetMemoryOffsetSize answers 0.
    if (job.GetItem("MemoryMaxSize", record.memoryMaxSize)) {
        job.GetItem("MemoryOffsetSize", record.memoryOffsetSize);
        if (!ReadRange(job, "MemoryCheckAddress", length, record.memoryCheck, present)
            || !ReadRange(job, "MemoryAddress", length, record.memoryAddress, present))
            return false;
        if (job.GetItem("MemoryBlock", line) && !ReadBlockAddress(line, job, record.memoryBlock))
            return false;
    }
    int update = 0;
    record.paramUpdate = job.GetItem("param_update", update) && update != 0;
    return true;
}

// The pointer leads into m_records, so it must not be kept across MakeList, ReadCopyBlkInfo or
// DeleteList.
const COPY_BLK_INFO* CCopyBlkInfo::Record(int record) const
{
    return record >= 0 && record < m_records.size() ? &m_records.at(record) : nullptr;
}

int CCopyBlkInfo::GetMemoryOffsetSize(int record) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info ? info->memoryOffsetSize : 0;
}

// An empty range can also mean that the key was absent from the section, so callers should test
// the addresses before using them.
COPY_BLKADRINFO CCopyBlkInfo::GetBankAdrsInfo(int record, int k) const
{
    const COPY_BLK_INFO* info = Record(record);
    if (!info || k < 0 || k >= COPY_BLK_INFO::BankAdrsInfoNum)
        return COPY_BLKADRINFO();
    return info->bankAdrsInfo[k];
}

COPY_BLK_ADRS CCopyBlkInfo::GetCopyBlkAdrs(int record, int i) const
{
    const COPY_BLK_INFO* info = Record(record);
    if (!info || i < 0 || i >= info->triggers.size())
        return COPY_BLK_ADRS();
    return info->triggers.at(i);
}

int CCopyBlkInfo::GetCopyBlkAdrsNum(int record) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info ? static_cast<int>(info->triggers.size()) : 0;
}

bool CCopyBlkInfo::IsEmptyVoice(int record, VOICE_BANK_DATA voice) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info && info->emptyVoice[0] == voice.msb && info->emptyVoice[1] == voice.lsb
        && info->emptyVoice[2] == voice.program;
}

bool CCopyBlkInfo::IsParamUpdate(int record) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info && info->paramUpdate;
}

PRM_ADDRESS CCopyBlkInfo::GetMemoryBlk(int record) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info ? info->memoryBlock : PRM_ADDRESS();
}

// The limit itself still fits: with a maximum of 100, a size of 100 is not full and 101 is.
bool CCopyBlkInfo::IsMemoryFull(int record, int size) const
{
    const COPY_BLK_INFO* info = Record(record);
    return info && info->memoryMaxSize < size;
}

int CCopyBlkInfo::GetMemorySize(int record, int skip, bool& ok) const
{
    ok = false;
    const COPY_BLK_INFO* info = Record(record);
    if (!info)
        return 0;
    if (info->memoryMaxSize == 0)
        return 0;
    // A copy, because bytesOf needs a mutable array and the record is const here.
    COPY_BLKADRINFO check = info->memoryCheck;
    const int length = m_formats->GetAdrLen(0);
    CEditorBlk* blocks = m_controller ? m_controller->EditorBlk() : nullptr;
    // ReadRange gives the four addresses one common length, so testing one of them is enough. An
    // absent "MemoryCheckAddress" is caught here as well, its arrays being empty.
    if (!blocks || length <= 0 || check.high.size() < length)
        return 0;
    const int parts = CEditorBlk::GetRepeatCount(bytesOf(check.high), static_cast<short>(length),
                                                 bytesOf(check.low), bytesOf(check.end),
                                                 bytesOf(check.start));
    PRMINFO prm;
    // The size must be known to lie within 1 .. 4 before the loop, whose buffers hold
    // kMaxValueBytes bytes.
    if (parts < 0 || parts > kMaxCount || !blocks->GetPrmInfo(0, bytesOf(check.low), prm)
        || prm.size == 0 || prm.size > kMaxValueBytes)
        return 0;
    int sum = 0;
    // The repeat count is used as the index of the last part: a result of 15 reads parts 0 .. 15,
    // sixteen in all. A skip outside that range, such as -1, leaves no part out.
    for (int i = 0; i <= parts; ++i) {
        if (i == skip)
            continue;
        unsigned char midi[kMaxValueBytes] = {};
        unsigned char data[kMaxValueBytes] = {};
        // One unreadable part voids the whole total; ok is still false at this point, so the 0
        // returned can be told from a real sum of 0.
        if (blocks->GetData(0, i, bytesOf(check.low), midi) != prm.size
            || !m_controller->MidiToData(0, bytesOf(check.low), midi, data))
            return 0;
        sum += GetCnvData(prm.size, data);
    }
    ok = true;
    return sum;
}

// Reverses the path of GetMemorySize: the number becomes big-endian data bytes, then MIDI form,
// then goes to the edit block at the low address of memoryAddress. The second parameter is
// ignored.
void CCopyBlkInfo::SetMemorySize(int record, int, int value)
{
    const COPY_BLK_INFO* info = Record(record);
    if (!info || info->memoryMaxSize == 0 || !m_controller)
        return;
    QByteArray address = info->memoryAddress.low;
    PRMINFO prm;
    if (address.isEmpty() || !m_controller->GetPrmInfo(0, bytesOf(address), prm)
        || prm.size == 0 || prm.size > kMaxValueBytes)
        return;
    unsigned char data[kMaxValueBytes] = {};
    unsigned char midi[kMaxValueBytes] = {};
    ConvIntToData(prm.size, value, data);
    if (!m_controller->DataToMidi(0, bytesOf(address), data, midi))
        return;
    bool linked = false;
    m_controller->EditorBlk()->SetData(0, bytesOf(address), midi, linked, 0, 0, false, 0);
}

// Without a controller the category count is 0, so nothing is searched and the answer is false.
bool CCopyBlkInfo::GetBankData(QString folder, BANK_DATA& data) const
{
    return GetBankData(folder, data, m_controller ? m_controller->GetLibCateNum() : 0);
}

bool CCopyBlkInfo::GetBankData(QString folder, BANK_DATA& data, int categories) const
{
    // The name is joined on directly, so folder must end with a separator.
    CIniFileJob job(folder + QStringLiteral("PresetBankInfo.ini"));
    if (!job.Opened())
        return false;
    char line[CIniFileJob::kValueSize];
    for (int c = 0; c < categories; ++c) {
        const QByteArray section = QByteArray("CategoryNo") + QByteArray::number(c);
        int voices = 0;
        // A category with no section or an unusable count is passed over, and the search goes on
        // with the next one.
        if (!job.GetSection(section.constData()) || !job.GetItem("VoiceNum", voices)
            || voices < 0 || voices > kMaxVoices)
            continue;
        for (int v = 0; v < voices; ++v) {
            const QByteArray key = QByteArray("Voice") + QByteArray::number(v);
            if (!job.GetItem(key.constData(), line))
                continue;
            const int msb = job.Get1stHexToken(line, DefList::kDelimiters);
            const int lsb = job.Get2ndHexToken();
            const int program = job.Get2ndHexToken();
            // Compared as int, so a token such as 1FF (511) cannot match a byte. The first match
            // wins, and category and voice are written only then.
            if (msb == data.msb && lsb == data.lsb && program == data.program) {
                data.category = c;
                data.voice = v;
                return true;
            }
        }
    }
    return false;
}

// Most significant byte first: the bytes 01 02 give 1 * 256 + 2 = 258, and n = 0 gives 0. Beyond
// four bytes the leading ones are shifted out.
int CCopyBlkInfo::GetCnvData(int n, const unsigned char* data) const
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | data[i];
    return static_cast<int>(value);
}

// Fills from the last byte backwards: 258 with n = 4 gives 00 00 01 02. Bits that do not fit are
// dropped, so 300 (12C hex) with n = 1 leaves 2C.
void CCopyBlkInfo::ConvIntToData(int n, int value, unsigned char* out) const
{
    auto bits = static_cast<uint32_t>(value);
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(bits);
        bits >>= 8;
    }
}
