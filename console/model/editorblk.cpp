/*
 * Keeps blocks of parameter bytes and answers reads and writes by MIDI address. MakeList reads one
 * definition file section by section, and BuildIndex then sorts address ranges and parameter
 * addresses for binary search. Parameter lookups go through Resolve, which uses FindBlock and
 * FindParam to turn an address into block, parameter and instance. SetData stores first, then
 * sends, then follows the parameter's link, whose items ApplyLinkItem writes into dependent
 * parameters. Blocks and parameters are copied as records of raw pointers, so a copy shares the
 * store's buffers. InitSet must supply the address formats before MakeList.
 */
#include "editorblk.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"
#include "midictrl.h"
#include "midiformat.h"
#include "pluginboardblk.h"
#include "strarray.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Limits on counts read from the file; larger ones make the definition malformed.
constexpr int kMaxBlockSize = 1 << 20;     // data bytes of one block
// Also keeps the limit buffers of readParam within an int: 255 bytes times 65536 instances is
// 16711680.
constexpr int kMaxInstances = 1 << 16;     // instances of one parameter
// A list with required keys stops at its first missing key. Where keys may be absent nothing else
// would stop a huge count, so it is capped here.
constexpr int kMaxListCount = 1 << 16;     // entries of a list whose keys are optional

using Line = char[CIniFileJob::kValueSize];
using Token = char[CIniFileJob::kTextSize];

// The first token of key `key` as a decimal number.
bool readFirstNum(CIniFileJob& job, const char* key, int& out)
{
    Line line;
    if (!job.GetItem(key, line))
        return false;
    out = job.Get1stNumToken(line, DefList::kDelimiters);
    return true;
}

// Byte 0 of a hexadecimal token (its first two digits).
uint8_t firstHexByte(const char* token)
{
    uint8_t b = 0;
    CMem().SetByte(token, &b, 1);
    return b;
}

void deleteBytes(uint8_t*& p)
{
    // The pointer is taken by reference and cleared, so the owning record cannot keep the address
    // of a freed buffer.
    CMem().DeleteByte(p);
    p = nullptr;
}

// Reads one address range: four addresses of `length` bytes and a decimal step.
bool readRange(CIniFileJob& job, const char* line, int length, BLKADRINFO& range)
{
    Token token;
    // This is the order of the tokens in the line, with the step after them. If a token fails, the
    // addresses already allocated stay in `range`, which belongs to the block's list and is freed
    // with it by DeleteBlk.
    uint8_t** fields[4] = {&range.low, &range.high, &range.start, &range.end};
    for (int i = 0; i < 4; ++i) {
        if (i == 0)
            job.Get1stStrToken(line, DefList::kDelimiters, token);
        else
            job.Get2ndStrToken(token);
        if (!DefList::NewHexBytes(token, length, fields[i]))
            return false;
    }
    range.step = static_cast<uint8_t>(job.Get2ndNumToken());
    return true;
}

void deleteRange(BLKADRINFO& range)
{
    deleteBytes(range.low);
    deleteBytes(range.high);
    deleteBytes(range.start);
    deleteBytes(range.end);
}

void deleteParam(BLKPRM& param)
{
    deleteBytes(param.adrs);
    deleteBytes(param.min);
    deleteBytes(param.max);
    delete param.names;
    delete param.asgnStyles;
    delete param.dispStyles;
    param.names = nullptr;
    param.asgnStyles = nullptr;
    param.dispStyles = nullptr;
}

// `range` holds `address` in each of its `length` bytes.
bool rangeHolds(const BLKADRINFO& range, const unsigned char* address, int length)
{
    // Compares byte by byte and not as one number. With low 10 00 and high 12 7F, the address 11
    // 05 is inside, but 11 80 is outside because its second byte exceeds 7F.
    for (int k = 0; k < length; ++k) {
        if (address[k] < range.low[k] || address[k] > range.high[k])
            return false;
    }
    return true;
}

// The base address of `address` in `range`: its repeating bytes set to the range's low address.
void setBase(const BLKADRINFO& range, const unsigned char* address, int length,
             unsigned char* base)
{
    if (length <= 0)
        return;
    // A byte repeats when its start and end differ. If only the second byte runs from 00 to 0F and
    // its low is 00, the address 08 05 07 has the base 08 00 07, which is the form parameter
    // addresses are compared with.
    std::memcpy(base, address, static_cast<size_t>(length));
    for (int k = 0; k < length; ++k) {
        if (range.start[k] != range.end[k])
            base[k] = range.low[k];
    }
}

// The first range of `block` that holds `address`; -1 when none.
int firstRange(const BLK& block, const unsigned char* address, int length)
{
    if (!block.adrsInfo)
        return -1;
    for (int r = 0; r < block.adrsInfo->size(); ++r) {
        const BLKADRINFO& range = block.adrsInfo->at(r);
        // A range whose key was missing in the file has no low address and is passed over.
        if (range.low && rangeHolds(range, address, length))
            return r;
    }
    return -1;
}

// Index key of an address: its first two bytes (one for one-byte addresses).
constexpr int kKeyBytes = 2;
// A range covering more keys than this is not filed under each of them.
constexpr long long kMaxKeysPerRange = 256;

// Eight bytes fill the 64-bit key. In a longer address the leading bytes would be shifted out and
// different addresses could share a key, so IndexParams leaves such blocks to the scan.
constexpr int kMaxPackedBytes = 8;

// The first byte ends up highest: 08 01 05 packs to 080105. For addresses of one length up to
// eight bytes, equal keys mean equal addresses.
uint64_t packAddress(const unsigned char* address, int length)
{
    uint64_t key = 0;
    for (int k = 0; k < length; ++k)
        key = (key << 8) | address[k];
    return key;
}

// Must build keys in the same way as BuildIndex does, first byte highest, or MatchBlock would
// search for keys that were not filed.
uint32_t addressKey(const unsigned char* address, int length)
{
    uint32_t key = 0;
    for (int k = 0; k < std::min(length, kKeyBytes); ++k)
        key = (key << 8) | address[k];
    return key;
}

// Instances of a range; 0 when a byte's end lies below its start or the count is too large.
int instanceCount(const BLKADRINFO& range, int length)
{
    if (!range.start || !range.end)
        return 0;
    // The product of the spans of the bytes: start 08 00 00 and end 08 0F 00 give 1 * 16 * 1 = 16.
    // Testing inside the loop keeps the product small enough never to overflow, however long the
    // address is.
    long long count = 1;
    for (int k = 0; k < length; ++k) {
        count *= range.end[k] - range.start[k] + 1;
        if (count <= 0 || count > kMaxInstances)
            return 0;
    }
    return static_cast<int>(count);
}

// Reads the parameter whose first line is `first`; it takes `size` lines from there.
bool readParam(CIniFileJob& job, int first, int length, const BLK& block, BLKPRM& param,
               QString& name)
{
    Line line;
    Token token;
    if (!DefList::ReadLine(job, first, line))
        return false;
    // The tokens are taken strictly in line order, since each Get2nd call continues behind the
    // token before it. Moving one of these reads would shift the fields that follow.
    job.Get1stStrToken(line, DefList::kDelimiters, token);
    if (!DefList::NewHexBytes(token, length, &param.adrs))
        return false;
    const int rangeIndex = job.Get2ndNumToken();
    const int offset = job.Get2ndNumToken();
    const int size = job.Get2ndNumToken();
    Token minimum, maximum, def;
    job.Get2ndStrToken(minimum);
    job.Get2ndStrToken(maximum);
    job.Get2ndStrToken(def);
    const short asgn = static_cast<short>(job.Get2ndNumToken());
    const short disp = static_cast<short>(job.Get2ndNumToken());
    param.link = static_cast<int16_t>(job.Get2ndNumToken());
    job.Get2ndStrToken(token);
    name = QString::fromLatin1(token);

    // The parameter must name a range that was read, and every instance must lie in the data.
    if (rangeIndex < 0 || rangeIndex >= block.adrsInfo->size() || size < 1 || size > 0xFF
        || offset < 0 || offset > 0x7FFF)
        return false;
    const BLKADRINFO& range = block.adrsInfo->at(rangeIndex);
    // With offset 10, step 20, size 2 and 16 instances, the last byte used is 10 + 20 * 15 + 2 - 1
    // = 311, so the block needs at least 312 bytes. The writes at the end of this function depend
    // on this test.
    const int instances = instanceCount(range, length);
    if (instances == 0
        || offset + static_cast<long long>(range.step) * (instances - 1) + size > block.dataSize)
        return false;
    param.adrsInfo = static_cast<uint8_t>(rangeIndex);
    param.offset = static_cast<int16_t>(offset);
    param.size = static_cast<uint8_t>(size);

    CMem mem;
    // Each instance has limits of its own, because a link may later change them for one instance
    // alone.
    const int limitBytes = size * instances;
    if (!mem.NewByte(&param.min, limitBytes) || !mem.NewByte(&param.max, limitBytes))
        return false;
    std::fill_n(param.min, limitBytes, 0);
    std::fill_n(param.max, limitBytes, 0);
    // From here on the record owns these lists. A later failure returns without freeing them, and
    // readBlock then calls deleteParam.
    param.names = new CStrArray;
    param.asgnStyles = new QList<short>(instances, asgn);
    param.dispStyles = new QList<short>(instances, disp);
    for (int r = 0; r < instances; ++r)
        param.names->SetAt(r, name);

    // Byte j of every instance comes from line first + j: minimum, maximum, default.
    for (int j = 0; j < size; ++j) {
        // The tokens of the first line were already taken above, so only the following lines are
        // read here.
        if (j > 0) {
            if (!DefList::ReadLine(job, first + j, line))
                return false;
            job.Get1stStrToken(line, DefList::kDelimiters, token);
            // The address was just read; this passes over the range index, the offset and the size
            // to reach the minimum.
            for (int skip = 0; skip < 3; ++skip)
                job.Get2ndStrToken(token);
            job.Get2ndStrToken(minimum);
            job.Get2ndStrToken(maximum);
            job.Get2ndStrToken(def);
        }
        const uint8_t lo = firstHexByte(minimum), hi = firstHexByte(maximum),
                      d = firstHexByte(def);
        for (int r = 0; r < instances; ++r) {
            // Limits are packed instance after instance: with size 2, byte 1 of instance 2 is at 2
            // * 2 + 1 = 5. The data images use the step from the range instead, so the two
            // positions differ in general.
            param.min[r * size + j] = lo;
            param.max[r * size + j] = hi;
            const int at = offset + range.step * r + j;
            // `block` is const, but the buffers its pointers lead to are not. They must be
            // allocated before this function is called, which readBlock does.
            block.defData[at] = d;
            block.editData[at] = d;
            block.secondData[at] = d;
        }
    }
    return true;
}

// Reads the block section that is selected.
bool readBlock(CIniFileJob& job, const CMidiFormat* formats, BLK& block, CStrArray* names)
{
    int dataSize = 0, midi = 0, rangeCount = 0, paramCount = 0, lineCount = 0;
    Line line;
    if (!job.GetItem("MemSize", dataSize) || dataSize < 0 || dataSize > kMaxBlockSize
        || !readFirstNum(job, "midi", midi))
        return false;
    block.midiType = static_cast<int16_t>(midi & 0xFF);
    // The address length of the type governs how many bytes are taken from the tokens below, so a
    // type without a length cannot be read.
    const int length = formats->GetAdrLen(block.midiType);
    if (length == 0)
        return false;
    // Preset because readFirstNum leaves its output alone when the key is missing: without
    // "midiformat" the block is sent in the type it is addressed by.
    int send = block.midiType;
    readFirstNum(job, "midiformat", send);
    block.sendMidiType = static_cast<int16_t>(send);
    if (!readFirstNum(job, "adrsInfoSize", rangeCount))
        return false;
    block.adrsInfoSize = static_cast<uint8_t>(rangeCount);
    block.adrsInfo = new QList<BLKADRINFO>(block.adrsInfoSize);
    // A missing range key leaves the range unset: no address matches it.
    for (int k = 0; k < block.adrsInfoSize; ++k) {
        if (job.GetItem(QByteArray("info").append(QByteArray::number(k)).constData(), line)
            && !readRange(job, line, length, (*block.adrsInfo)[k]))
            return false;
    }
    if (!job.GetItem("Name", line) || !readFirstNum(job, "BlkPrmSize", paramCount)
        || !readFirstNum(job, "size", lineCount) || lineCount < 0 || lineCount > 0x7FFF)
        return false;
    CMem mem;
    if (!mem.NewSetChar(line, &block.name, static_cast<int>(std::strlen(line)) + 1))
        return false;
    block.dataSize = dataSize;
    block.lineCount = static_cast<int16_t>(lineCount);
    block.params = new QList<BLKPRM>;
    // The three images start out equal, since readParam writes the default bytes into each of
    // them. Bytes that no parameter covers stay 0.
    uint8_t** images[3] = {&block.defData, &block.editData, &block.secondData};
    for (uint8_t** image : images) {
        if (!mem.NewByte(image, dataSize))
            return false;
        std::fill_n(*image, dataSize, 0);
    }

    paramCount &= 0xFF;
    for (int l = 0; block.params->size() < paramCount && l < lineCount;) {
        BLKPRM param;
        QString name;
        if (!readParam(job, l, length, block, param, name)) {
            // The record is not in the block's list yet, so DeleteBlk would not reach its buffers.
            deleteParam(param);
            return false;
        }
        // The copy in the list takes over the buffers; the local record must not free them.
        block.params->append(param);
        if (names)
            names->SetAt(names->count(), name);
        l += param.size;
    }
    return true;
}

} // namespace

CEditorBlk::~CEditorBlk()
{
    DeleteList();
}

void CEditorBlk::InitSet(CPrmCtrl* controller, CMidiFormat* formats)
{
    m_controller = controller;
    m_formats = formats;
    // The index stores address lengths taken from the formats, so a new formats object makes it
    // out of date.
    if (m_indexed)
        BuildIndex();
}

void CEditorBlk::DeleteBlk(BLK& block)
{
    // Also runs on a block whose reading stopped half-way, hence the tests for lists that were not
    // created.
    if (block.params) {
        for (BLKPRM& param : *block.params)
            deleteParam(param);
        delete block.params;
        block.params = nullptr;
    }
    if (block.adrsInfo) {
        for (BLKADRINFO& range : *block.adrsInfo)
            deleteRange(range);
        delete block.adrsInfo;
        block.adrsInfo = nullptr;
    }
    CMem().DeleteChar(block.name);
    block.name = nullptr;
    deleteBytes(block.defData);
    deleteBytes(block.editData);
    deleteBytes(block.secondData);
    deleteBytes(block.byteDirty);
    deleteBytes(block.blkDirty);
}

void CEditorBlk::DeleteList()
{
    for (BLK& block : m_blocks)
        DeleteBlk(block);
    m_blocks.clear();
    m_index.clear();
    m_paramIndex.clear();
    m_indexed = false;
    // Makes the address remembered by each thread invalid, since it refers to blocks that are now
    // gone.
    IndexChanged();
    if (m_nameLists) {
        qDeleteAll(*m_nameLists);
        delete m_nameLists;
        m_nameLists = nullptr;
    }
    qDeleteAll(m_assignRules);
    m_assignRules.clear();
    if (m_partAssign) {
        for (PARTASSIGN_DATA& line : *m_partAssign) {
            deleteBytes(line.adrs);
            deleteBytes(line.data);
        }
        delete m_partAssign;
        m_partAssign = nullptr;
    }
    if (m_soloMute.volumeAdrs) {
        for (uint8_t*& address : *m_soloMute.volumeAdrs)
            deleteBytes(address);
        delete m_soloMute.volumeAdrs;
        m_soloMute.volumeAdrs = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CEditorBlk::ReadBlockList(CIniFileJob& job, const CMidiFormat* formats, QList<BLK>& blocks,
                               QList<CStrArray*>* nameLists, bool cutParams)
{
    // A block keeps only the parameters read, so a board block (cutParams) and a main block
    // whose lines end early look the same.
    Q_UNUSED(cutParams);
    int count = 0;
    // The names are collected before the first block is selected, because GetSection moves the
    // selection away from the list.
    QList<QByteArray> names;
    if (!formats || !job.GetSection("block_list") || !DefList::ReadSize(job, count)
        || !DefList::ReadNames(job, count, names))
        return false;
    for (const QByteArray& name : names) {
        if (!job.GetSection(name.constData()))
            return false;
        BLK block;
        // Frees the names when readBlock fails; ownership passes to `nameLists` only once the
        // block has been appended.
        std::unique_ptr<CStrArray> paramNames(nameLists ? new CStrArray : nullptr);
        if (!readBlock(job, formats, block, paramNames.get())) {
            DeleteBlk(block);
            return false;
        }
        // The list's copy owns the buffers from here on. If a later block fails, the blocks read
        // so far stay in `blocks` for the caller to free.
        blocks.append(block);
        if (nameLists)
            nameLists->append(paramNames.release());
    }
    return true;
}

bool CEditorBlk::MakeList(QString path)
{
    // Must come before the records below are reset: overwriting m_soloMute first would lose the
    // pointer to its address list, which DeleteList frees.
    DeleteList();
    m_path = path;
    m_comInfo = BLKCOMINFO();
    m_voiceMode = VOICEMODE_INFO();
    m_voiceName = VOICE_NAME_INFO();
    m_soloMute = SOLO_MUTE_INFO();
    m_disableCmds.clear();
    CIniFileJob job(path);
    // The order counts: ReadCommonInfo sets partMode, which decides whether the part section is
    // read at all. The first failure skips the remaining readers.
    if (!m_formats || !job.Opened() || !ReadCommonInfo(job) || !ReadVoiceNameInfo(job)
        || (m_comInfo.partMode && !ReadPartMode(job)) || !ReadDisableCmd(job)
        || !ReadAssignRules(job))
        return CIniFileJob::FileJobErr();
    if (m_comInfo.editMode)
        m_nameLists = new QList<CStrArray*>;
    const bool blocksRead = ReadBlockList(job, m_formats, m_blocks, m_nameLists, false);
    // Done before the result is tested, so that after a failure the blocks that were kept are
    // indexed like those of a complete read.
    BuildIndex();
    if (!blocksRead || !ReadSaveInfo(job) || !ReadSoloMuteInfo(job))
        return CIniFileJob::FileJobErr();
    return m_initLink.MakeList(path, m_formats);
}

bool CEditorBlk::ReadCommonInfo(CIniFileJob& job)
{
    int value = 0;
    Line line;
    // Apart from the voice mode section, edit_mode is the one key that must be present here.
    if (!job.GetSection("common_info") || !job.GetItem("edit_mode", value))
        return false;
    m_comInfo.editMode = value != 0;
    if (job.GetItem("init_file", line))
        m_comInfo.initFile = QString::fromLatin1(line);
    // Cleared before each optional key, so that a missing key means off and does not inherit the
    // number read before it.
    value = 0;
    job.GetItem("part_mode", value);
    m_comInfo.partMode = value != 0;
    if (job.GetItem("lib_mode", line)) {
        m_comInfo.libMode = job.Get1stNumToken(line, DefList::kDelimiters) != 0;
        m_comInfo.libModeNumber = job.Get2ndNumToken();
    }
    if (job.GetItem("initial_edit", line)) {
        m_comInfo.initialEditCategory = job.Get1stNumToken(line, DefList::kDelimiters);
        m_comInfo.initialEditVoice = job.Get2ndNumToken();
    }
    value = 0;
    job.GetItem("store_mode", value);
    m_comInfo.storeMode = value != 0;
    value = 0;
    job.GetItem("voice_mode", value);
    m_comInfo.voiceMode = value != 0;
    if (!m_comInfo.voiceMode)
        return true;

    // This selects another section, so the keys of "common_info" have to be read before this
    // point.
    int dataPos = 0, on = 0, off = 0;
    if (!job.GetSection("voice_mode") || !job.GetItem("midi_format", line)
        || !job.GetItem("data_pos", dataPos) || !job.GetItem("mode_on", on)
        || !job.GetItem("mode_off", off))
        return false;
    Token hex;
    // The line gives the byte count first and the bytes after it: "3,010203" yields the message 01
    // 02 03.
    const int length = job.Get1stNumToken(line, DefList::kDelimiters);
    job.Get2ndStrToken(hex);
    uint8_t* bytes = nullptr;
    if (!DefList::NewHexBytes(hex, length, &bytes))
        return false;
    // The byte array makes its own copy, so the buffer can be freed right away.
    m_voiceMode.message = QByteArray(reinterpret_cast<const char*>(bytes), length);
    deleteBytes(bytes);
    // Stored without a range check; GetVoiceModeData compares it with the message length before
    // using it.
    m_voiceMode.dataPos = dataPos;
    m_voiceMode.modeOn = static_cast<uint8_t>(on);
    m_voiceMode.modeOff = static_cast<uint8_t>(off);
    return true;
}

bool CEditorBlk::ReadVoiceNameInfo(CIniFileJob& job)
{
    if (!job.GetSection("voice_name_info"))
        return true;
    int value = 0;
    if (job.GetItem("terminator", value))
        m_voiceName.terminator = static_cast<uint8_t>(value);
    // Lists are sized first; a missing key leaves its slot 0.
    const auto readCodes = [&](const char* countKey, const char* prefix, QByteArray& codes) {
        // A missing count key leaves the list empty and is no error, while a count out of range
        // fails the whole definition.
        int count = 0;
        if (!job.GetItem(countKey, count))
            return true;
        if (count < 0 || count > kMaxListCount)
            return false;
        codes = QByteArray(count, '\0');
        for (int i = 0; i < count; ++i) {
            int code = 0;
            if (job.GetItem(QByteArray(prefix).append(QByteArray::number(i)).constData(), code))
                codes[i] = static_cast<char>(code);
        }
        return true;
    };
    // The empty prefix gives the keys "0", "1" and so on, the other one "head0", "head1", so both
    // lists fit in one section.
    return readCodes("invalid_num", "", m_voiceName.invalidChars)
        && readCodes("invalid_head_num", "head", m_voiceName.invalidHeadChars);
}

bool CEditorBlk::ReadPartMode(CIniFileJob& job)
{
    int partMax = 0, boardMax = 0, automatic = 0, count = 0;
    if (!job.GetSection("part_mode") || !job.GetItem("part_max", partMax)
        || !job.GetItem("board_max", boardMax))
        return false;
    // Optional: the result is not tested, and a missing key leaves automatic assignment off.
    job.GetItem("automatic_midi_ch", automatic);
    if (!job.GetItem("data_pos", m_partDataPos) || !job.GetItem("data_status", m_partDataStatus)
        || !job.GetItem("waitTime", m_waitTime) || !DefList::ReadSize(job, count))
        return false;
    m_partMax = static_cast<uint8_t>(partMax);
    m_boardMax = static_cast<uint8_t>(boardMax);
    m_automaticMidiCh = automatic != 0;
    m_partAssign = new QList<PARTASSIGN_DATA>;
    Line line;
    Token hex, data, rule;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        PARTASSIGN_DATA entry;
        entry.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        // Tokens come as address, data length, data bytes and rule. The data can be converted only
        // after its length is known, and the address only after the type has given its length.
        job.Get2ndStrToken(hex);
        const int dataLen = job.Get2ndNumToken();
        job.Get2ndStrToken(data);
        job.Get2ndStrToken(rule);
        const int length = m_formats->GetAdrLen(entry.midiType);
        if (length == 0 || dataLen < 0 || dataLen > 0xFF
            || !DefList::NewHexBytes(hex, length, &entry.adrs))
            return false;
        if (!DefList::NewHexBytes(data, dataLen, &entry.data)) {
            // The entry is not in the list yet, so its address has to be freed by hand.
            deleteBytes(entry.adrs);
            return false;
        }
        entry.dataLen = static_cast<uint8_t>(dataLen);
        // An empty rule token becomes -1, which SendPartAssignPrmChng hands on as the last
        // argument of ParamChange.
        entry.rule = rule[0] ? static_cast<int16_t>(CIniFileJob::DecimalValue(rule)) : -1;
        m_partAssign->append(entry);
    }
    return true;
}

bool CEditorBlk::ReadDisableCmd(CIniFileJob& job)
{
    if (!job.GetSection("disable_cmd"))
        return true;
    int count = 0;
    if (!DefList::ReadSize(job, count))
        return false;
    for (int i = 0; i < count; ++i) {
        // Unlike in the lists with optional keys, a gap in the numbering is an error here.
        int command = 0;
        if (!job.GetItem(QByteArray::number(i).constData(), command))
            return false;
        m_disableCmds.append(static_cast<unsigned int>(command));
    }
    return true;
}

bool CEditorBlk::ReadAssignRules(CIniFileJob& job)
{
    if (!job.GetSection("AssignRule"))
        return true;
    int count = 0;
    QList<QByteArray> names;
    if (!DefList::ReadSize(job, count) || !DefList::ReadNames(job, count, names))
        return false;
    // Rules are created for the whole list first and filled afterwards, so a rule's index follows
    // the list even if its section is missing. After a failure they remain owned by m_assignRules.
    for (const QByteArray& name : names) {
        auto* rule = new ASSIGN_RULE_DATA;
        rule->name = QString::fromLatin1(name);
        m_assignRules.append(rule);
    }
    // A rule without a section keeps no items; a missing item key repeats the previous item.
    for (ASSIGN_RULE_DATA* rule : m_assignRules) {
        if (!job.GetSection(rule->name.toLatin1().constData()))
            continue;
        int items = 0;
        if (!DefList::ReadSize(job, items) || items > kMaxListCount)
            return false;
        ASSIGN_RULE_INFO item;
        Line line;
        for (int i = 0; i < items; ++i) {
            if (DefList::ReadLine(job, i, line)) {
                item.offset = job.Get1stNumToken(line, DefList::kDelimiters);
                item.kind = job.Get2ndNumToken();
            }
            rule->items.append(item);
        }
    }
    return true;
}

bool CEditorBlk::ReadSaveInfo(CIniFileJob& job)
{
    if (!job.GetSection("save_info"))
        return true;
    int custom = 0;
    // The mode number goes straight into m_comInfo, so this has to run after MakeList has reset
    // that record.
    if (!job.GetItem("custom_mode", custom) || !job.GetItem("save_mode", m_comInfo.saveMode))
        return false;
    m_comInfo.customMode = custom != 0;
    return true;
}

bool CEditorBlk::ReadSoloMuteInfo(CIniFileJob& job)
{
    if (!job.GetSection("solo_mute_info"))
        return true;
    int solo = 0, mute = 0, type = 0, count = 0;
    if (!job.GetItem("solo_mode", solo) || !job.GetItem("mute_mode", mute)
        || !job.GetItem("midi_format", type) || !DefList::ReadSize(job, count)
        || count > kMaxListCount)
        return false;
    // The volume addresses below carry no length of their own; it comes from this one type, and
    // CheckVolumeAddress relies on that.
    const int length = m_formats->GetAdrLen(type);
    if (length == 0)
        return false;
    m_soloMute.soloMode = solo != 0;
    m_soloMute.muteMode = mute != 0;
    m_soloMute.volumeMidiType = static_cast<int16_t>(type);
    if (count == 0)
        return true;
    // The flags are sized by the count in the file, while the address list can turn out shorter
    // when keys are missing.
    m_soloMute.soloFlags = QByteArray(count, '\0');
    m_soloMute.muteFlags = QByteArray(count, '\0');
    m_soloMute.volumeAdrs = new QList<uint8_t*>;
    // A missing key appends nothing: later addresses move up one part.
    Line line;
    for (int j = 0; j < count; ++j) {
        uint8_t* address = nullptr;
        if (!DefList::ReadLine(job, j, line))
            continue;
        if (!DefList::NewHexBytes(line, length, &address))
            return false;
        m_soloMute.volumeAdrs->append(address);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lookups

int CEditorBlk::AdrLen(int type) const
{
    // Returns 0 both without formats and for a type they do not know, so callers test for 0 before
    // they copy address bytes.
    return m_formats ? m_formats->GetAdrLen(type) : 0;
}

BLK* CEditorBlk::GetBlkAt(int n)
{
    // The pointer leads into the list itself and is no longer valid once the blocks are read again
    // or deleted.
    return n >= 0 && n < m_blocks.size() ? &m_blocks[n] : nullptr;
}

bool CEditorBlk::GetBassAdrs(const unsigned char* address, const BLK& block,
                             unsigned char* base) const
{
    const int length = AdrLen(block.midiType);
    if (length == 0 || !block.adrsInfo)
        return false;
    // Copied before the search, so `base` holds the plain address even when the result is false.
    std::memcpy(base, address, length);
    const int range = firstRange(block, address, length);
    if (range >= 0)
        setBase(block.adrsInfo->at(range), address, length, base);
    return range >= 0;
}

void CEditorBlk::IndexChanged()
{
    // One counter serves all stores. A new store built at the memory address of a deleted one
    // therefore gets a different number, and a remembered address of the old store cannot match
    // it. Atomic, because stores may be built on different threads.
    static std::atomic<uint64_t> generations{0};
    m_indexGeneration = ++generations;
}

void CEditorBlk::BuildIndex()
{
    IndexChanged();
    m_index.clear();
    // One entry per block, in block order, so that a block number can be used directly as the
    // index.
    m_paramIndex.assign(m_blocks.size(), BlockParams());
    m_indexed = true;
    for (int b = 0; b < m_blocks.size(); ++b) {
        IndexParams(b);
        const BLK& block = m_blocks.at(b);
        // Blocks of one type share an entry, which is created when the type first turns up.
        auto t = std::find_if(m_index.begin(), m_index.end(),
                              [&](const TypeIndex& i) { return i.type == block.midiType; });
        if (t == m_index.end()) {
            m_index.push_back({block.midiType, AdrLen(block.midiType), {}, {}});
            t = m_index.end() - 1;
        }
        if (t->length == 0 || !block.adrsInfo)
            continue;
        const int keyBytes = std::min(t->length, kKeyBytes);
        for (int r = 0; r < block.adrsInfo->size(); ++r) {
            const BLKADRINFO& range = block.adrsInfo->at(r);
            if (!range.low)
                continue;
            // Counts the leading byte pairs the range covers: low 08 00 and high 08 0F give 1 * 16
            // = 16 keys. A byte whose high lies below its low makes the product 0.
            long long keys = 1;
            for (int k = 0; k < keyBytes; ++k)
                keys *= std::max(0, range.high[k] - range.low[k] + 1);
            // Low 00 00 with high 01 7F gives 2 * 128 = 256 keys and is still filed; high 02 7F
            // gives 384 and goes to the wide list, which MatchBlock walks in order.
            if (keys > kMaxKeysPerRange) {
                t->wide.push_back({0, b, r});
                continue;
            }
            // keys == 0: the range holds no address.
            for (long long n = 0; n < keys; ++n) {
                uint32_t key = 0;
                long long rest = n;
                // Splits n into one digit per byte, the last byte running fastest. With low 10 00,
                // high 11 02 and n = 4, the last byte takes 4 % 3 = 1 and leaves 1, the first
                // takes 10 + 1 = 11, and the key is 1101 (hexadecimal).
                for (int k = keyBytes - 1; k >= 0; --k) {
                    const int span = range.high[k] - range.low[k] + 1;
                    key |= static_cast<uint32_t>(range.low[k] + rest % span)
                           << (8 * (keyBytes - 1 - k));
                    rest /= span;
                }
                t->refs.push_back({key, b, r});
            }
        }
    }
    for (TypeIndex& t : m_index) {
        // References were added in list order, and a stable sort keeps that order among equal
        // keys. MatchBlock needs this to find the earliest block and range first.
        std::stable_sort(t.refs.begin(), t.refs.end(),
                         [](const RangeRef& a, const RangeRef& b) { return a.key < b.key; });
    }
}

void CEditorBlk::IndexParams(int block)
{
    // The positions stored here are what threads remember, so replacing them has to invalidate
    // those.
    IndexChanged();
    BlockParams& index = m_paramIndex[block];
    const BLK& b = m_blocks.at(block);
    index.length = AdrLen(b.midiType);
    index.refs.clear();
    if (!b.params || index.length > kMaxPackedBytes) {
        // Length 0 marks the block as not indexed: FindParam then compares the addresses one by
        // one.
        index.length = 0;
        return;
    }
    for (int p = 0; p < b.params->size(); ++p)
        index.refs.push_back({packAddress(b.params->at(p).adrs, index.length), p});
    // Of two parameters with the same address the earlier one stays in front, so the binary search
    // finds the one a scan would find.
    std::stable_sort(index.refs.begin(), index.refs.end(),
                     [](const ParamRef& x, const ParamRef& y) { return x.key < y.key; });
}

int CEditorBlk::FindParam(const BLK& block, int index, const unsigned char* base,
                          int length) const
{
    // A board block standing in has a list of its own: scanned.
    if (index < static_cast<int>(m_paramIndex.size()) && length > 0
        && m_paramIndex[index].length == length && block.params == m_blocks.at(index).params) {
        const std::vector<ParamRef>& refs = m_paramIndex[index].refs;
        const uint64_t key = packAddress(base, length);
        const auto before = [](const ParamRef& ref, uint64_t k) { return ref.key < k; };
        // Gives the first entry not below the key, so equality must still be tested; a key that is
        // absent lands on its larger neighbour or on the end.
        const auto it = std::lower_bound(refs.begin(), refs.end(), key, before);
        return it != refs.end() && it->key == key ? it->position : -1;
    }
    for (int p = 0; p < block.params->size(); ++p) {
        if (std::memcmp(block.params->at(p).adrs, base, length) == 0)
            return p;
    }
    return -1;
}

const CEditorBlk::TypeIndex* CEditorBlk::IndexOf(short type) const
{
    for (const TypeIndex& t : m_index) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

int CEditorBlk::MatchBlock(short type, int length, const unsigned char* address,
                           int& range) const
{
    const TypeIndex* t = m_indexed ? IndexOf(type) : nullptr;
    // The index covers the types of all blocks, so a type it lacks belongs to no block. If the
    // address length has changed since the index was built, its keys do not fit and the list is
    // scanned.
    if (m_indexed && (!t || t->length == length)) {
        if (!t)
            return -1;
        const auto holds = [&](const RangeRef& ref) {
            // The key covers at most two bytes, so the full address still has to be tested against
            // the range.
            return rangeHolds(m_blocks.at(ref.block).adrsInfo->at(ref.range), address, length);
        };
        const uint32_t key = addressKey(address, length);
        auto it = std::lower_bound(t->refs.begin(), t->refs.end(), key,
                                   [](const RangeRef& ref, uint32_t k) { return ref.key < k; });
        int block = -1;
        for (; it != t->refs.end() && it->key == key; ++it) {
            if (holds(*it)) {
                block = it->block;
                range = it->range;
                break;
            }
        }
        // A wide range earlier in list order wins.
        for (const RangeRef& ref : t->wide) {
            // Both searches must agree with a plain scan in list order. If the keyed search found
            // block 3, a wide range of block 1 that holds the address replaces it, while one of
            // block 5 ends the loop.
            if (block >= 0 && (ref.block > block || (ref.block == block && ref.range > range)))
                break;
            if (holds(ref)) {
                block = ref.block;
                range = ref.range;
                break;
            }
        }
        // `range` has a meaning only when the result is not -1.
        return block;
    }
    // Not indexed with this address length: scan the list.
    for (int b = 0; b < m_blocks.size(); ++b) {
        if (m_blocks.at(b).midiType != type)
            continue;
        range = firstRange(m_blocks.at(b), address, length);
        if (range >= 0)
            return b;
    }
    return -1;
}

bool CEditorBlk::FindBlock(short type, const unsigned char* address, unsigned char* base,
                           BLK& block, int& index, bool substitute) const
{
    // Set before the checks, so that a failed search reports index 0 and not an old number.
    index = 0;
    const int length = AdrLen(type);
    if (!address || length == 0)
        return false;
    std::memcpy(base, address, length);
    int range = 0;
    const int found = MatchBlock(type, length, address, range);
    if (found < 0)
        return false;
    block = m_blocks.at(found);
    // Has to happen before a board block is substituted, because `range` is a position in the main
    // block's own range list.
    setBase(block.adrsInfo->at(range), address, length, base);
    index = found;
    if (substitute && m_boards)
        m_boards->CheckPlugInBoardBlk(block);
    return true;
}

bool CEditorBlk::GetBlk(short type, const unsigned char* address, BLK& block) const
{
    unsigned char base[CIniFileJob::kMaxHexBytes];
    int index = 0;
    // Gives the main block itself; the overloads that return an index or a base address let a
    // board block stand in.
    return FindBlock(type, address, base, block, index, false);
}

bool CEditorBlk::GetBlk(short type, const unsigned char* address, BLK& block, int& index) const
{
    unsigned char base[CIniFileJob::kMaxHexBytes];
    return FindBlock(type, address, base, block, index, true);
}

bool CEditorBlk::GetBlk(short type, const unsigned char* address, unsigned char* base,
                        BLK& block) const
{
    int index = 0;
    return FindBlock(type, address, base, block, index, true);
}

bool CEditorBlk::GetBlk(const BLK& key, BLK& block) const
{
    // Finds a block by its contents instead of an address: size, type, line count and name must
    // agree. Blocks without a name match nothing, and of several equal blocks the first is
    // returned.
    for (const BLK& candidate : m_blocks) {
        if (candidate.dataSize == key.dataSize && candidate.midiType == key.midiType
            && candidate.lineCount == key.lineCount && candidate.name && key.name
            && std::strcmp(candidate.name, key.name) == 0) {
            block = candidate;
            return true;
        }
    }
    return false;
}

int CEditorBlk::GetBlkNumber(short type, const unsigned char* address) const
{
    unsigned char base[CIniFileJob::kMaxHexBytes];
    BLK block;
    int index = 0;
    FindBlock(type, address, base, block, index, false);
    // The result of the search is dropped, so 0 stands for block 0 as well as for an address that
    // belongs to no block.
    return index;
}

namespace {
// The last address each thread resolved, with the main block, range and parameter position
// found for it. One edit resolves its address several times (read, convert, store, send, read
// again); the repeats take the block and parameter from here. Valid for one store and one state
// of its index; the board block standing in is looked up every time.
struct ResolvedAddress {
    uint64_t generation = 0;
    const CEditorBlk* store = nullptr;
    short type = 0;
    int length = 0;
    unsigned char address[CIniFileJob::kMaxHexBytes] = {};
    int block = -1;
    int position = -1;
};
thread_local ResolvedAddress t_lastResolved;
} // namespace

bool CEditorBlk::Resolve(short type, const unsigned char* address, Hit& hit) const
{
    unsigned char base[CIniFileJob::kMaxHexBytes];
    int index = 0;
    const int length = AdrLen(type);
    if (!address || length == 0)
        return false;
    ResolvedAddress& last = t_lastResolved;
    // Stays -1 unless the remembered address supplies a position, which makes the full search
    // below run.
    int p = -1;
    if (m_indexed && last.store == this && last.generation == m_indexGeneration
        && last.type == type && last.length == length
        && std::memcmp(last.address, address, length) == 0) {
        index = last.block;
        hit.block = m_blocks.at(index);
        if (m_boards)
            m_boards->CheckPlugInBoardBlk(hit.block);
        // A board block standing in has parameters of its own: looked up below.
        if (hit.block.params == m_blocks.at(index).params)
            p = last.position;
    }
    if (p < 0) {
        // The length is tested again because a board block may have replaced the main block, and
        // the address comparison needs parameters with addresses of this same length.
        if (!FindBlock(type, address, base, hit.block, index, true) || !hit.block.params
            || !hit.block.adrsInfo || AdrLen(hit.block.midiType) != length)
            return false;
        p = FindParam(hit.block, index, base, length);
        if (p < 0)
            return false;
        // Only results from main blocks are remembered. The position is an index into the block's
        // own parameter list and would be wrong for another list.
        if (m_indexed && hit.block.params == m_blocks.at(index).params
            && length <= int(sizeof last.address)) {
            last.store = this;
            last.generation = m_indexGeneration;
            last.type = type;
            last.length = length;
            std::memcpy(last.address, address, length);
            last.block = index;
            last.position = p;
        }
    }
    // An address inside low..high but past the last instance has no parameter.
    hit.param = hit.block.params->at(p);
    // The instance is counted in the range the parameter names, which need not be the range that
    // matched the address.
    const BLKADRINFO& range = hit.block.adrsInfo->at(hit.param.adrsInfo);
    hit.position = p;
    hit.instances = instanceCount(range, length);
    hit.instance = GetRepeatCount(address, static_cast<short>(length), range);
    return hit.instance >= 0 && hit.instance < hit.instances;
}

bool CEditorBlk::GetBlkPrm(short type, const unsigned char* address, BLK& block,
                           BLKPRM& parameter) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    // The outputs are written only on success, so on false the caller keeps its old values.
    block = hit.block;
    parameter = hit.param;
    return true;
}

bool CEditorBlk::GetBlkPrm(short type, const unsigned char* address, BLKPRM& parameter) const
{
    BLK block;
    return GetBlkPrm(type, address, block, parameter);
}

bool CEditorBlk::GetBlkPrmAndOffset(short type, const unsigned char* address, BLK& block,
                                    BLKPRM& parameter, int& position) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    block = hit.block;
    parameter = hit.param;
    position = hit.position;
    return true;
}

bool CEditorBlk::IsParam(short type, const unsigned char* address) const
{
    Hit hit;
    return Resolve(type, address, hit);
}

int CEditorBlk::GetParamSize(short type, const unsigned char* address) const
{
    Hit hit;
    return Resolve(type, address, hit) ? hit.param.size : 0;
}

bool CEditorBlk::GetAddress(short type, const unsigned char* address, int n,
                            unsigned char*& out) const
{
    Hit hit;
    if (!Resolve(type, address, hit) || n < 0 || n >= hit.block.params->size())
        return false;
    const int length = AdrLen(type);
    // The address is copied into a new buffer that passes to the caller.
    if (!CMem().NewByte(&out, length))
        return false;
    std::memcpy(out, hit.block.params->at(n).adrs, length);
    return true;
}

bool CEditorBlk::GetParamAddress(unsigned int block, int n, unsigned char* out) const
{
    if (block >= static_cast<unsigned int>(m_blocks.size()))
        return false;
    const BLK& b = m_blocks.at(static_cast<int>(block));
    const int count = b.params ? static_cast<int>(b.params->size()) : 0;
    if (n < 0 || n >= b.dataSize || count == 0 || AdrLen(b.midiType) < 3)
        return false;
    // Treats n as running through the parameters again and again. With 10 parameters, n = 23 means
    // parameter 3 in repetition 2.
    const int d = n / count;
    std::memcpy(out, b.params->at(n % count).adrs, 3);
    if (d > 0 && !b.adrsInfo->isEmpty() && b.adrsInfo->at(0).end) {
        const BLKADRINFO& range = b.adrsInfo->at(0);
        for (int i = 0; i < 3; ++i) {
            // The first of the three bytes whose end is not 0 carries the repetition: with start
            // 00 and repetition 2 it becomes 02. The other bytes keep the parameter's address, and
            // `out` needs room for three bytes.
            if (range.end[i] != 0) {
                out[i] = static_cast<unsigned char>(range.start[i] + d);
                break;
            }
        }
    }
    return true;
}

int CEditorBlk::GetRepeatCount(const unsigned char* address, short n, const BLKADRINFO& info)
{
    return GetRepeatCount(address, n, info.low, info.end, info.start);
}

// Each byte but the last is weighted by the radix of the byte after it alone.
int CEditorBlk::GetRepeatCount(const unsigned char* address, short n, const unsigned char* low,
                               const unsigned char* end, const unsigned char* start)
{
    // With low and start 08 00 00 and end 08 0F 00, the address 08 05 00 gives 0 * 16 + 5 * 1 = 5,
    // that is instance 5.
    int index = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const int radix = static_cast<uint8_t>(end[k + 1] - start[k + 1] + 1);
        index += (address[k] - low[k]) * radix;
    }
    return index;
}

int CEditorBlk::GetRepeatCount(const unsigned char* start, const unsigned char* end, short n)
{
    int count = 1;
    // The same product as in instanceCount but without its limit or null tests, so the caller must
    // pass valid addresses whose product fits an int.
    for (int k = 0; k < n; ++k)
        count *= end[k] - start[k] + 1;
    return count;
}

void CEditorBlk::SetGmemRepeat(const char* hex, unsigned char* out, int n, int step, int count)
{
    CMem().SetByte(hex, out, n);
    // Copies the first n bytes to each further step. With n = 2, step 4 and count 3 it writes at
    // 0, 4 and 8, so `out` needs 10 bytes. memmove allows a step smaller than n.
    for (int k = 1; k < count; ++k)
        std::memmove(out + step * k, out, n);
}

ASSIGN_RULE_DATA* CEditorBlk::GetAssignRuleData(int index) const
{
    return index >= 0 && index < m_assignRules.size() ? m_assignRules.at(index) : nullptr;
}

bool CEditorBlk::IsInvalidChar(const char* c, bool head) const
{
    return c && (head ? m_voiceName.invalidHeadChars : m_voiceName.invalidChars).contains(*c);
}

// ---------------------------------------------------------------------------------------------
// Values

int CEditorBlk::GetData(short type, const unsigned char* address, unsigned char* out) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return 0;
    // A parameter has at most 255 bytes; `out` must hold the size that GetParamSize reports.
    std::memcpy(out, hit.In(hit.block.editData), hit.param.size);
    return hit.param.size;
}

bool CEditorBlk::GetData(short type, const unsigned char* address, unsigned char*& data,
                         unsigned char& size) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    // Hands out the live edit data and not a copy: what is written through the pointer changes the
    // store without sending or links.
    data = hit.In(hit.block.editData);
    size = hit.param.size;
    return true;
}

bool CEditorBlk::GetData(short type, const unsigned char* address, unsigned char* out,
                         int shift) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    // Works with a position inside the block, so that a negative shift or one past the end can be
    // refused before a pointer is formed.
    const long long at = hit.In(hit.block.editData) - hit.block.editData + shift;
    if (at < 0 || at + hit.param.size > hit.block.dataSize)
        return false;
    std::memcpy(out, hit.block.editData + at, hit.param.size);
    return true;
}

int CEditorBlk::GetData(short type, int instance, const unsigned char* address,
                        unsigned char* out) const
{
    unsigned char* data = nullptr;
    unsigned char size = 0;
    if (!GetData(type, address, instance, data, size))
        return 0;
    std::memcpy(out, data, size);
    return size;
}

bool CEditorBlk::GetData(short type, const unsigned char* address, int instance,
                         unsigned char*& data, unsigned char& size) const
{
    Hit hit;
    // The address only has to name some instance of the parameter; the requested one replaces it
    // and is checked against the same count.
    if (!Resolve(type, address, hit) || instance < 0 || instance >= hit.instances)
        return false;
    hit.instance = instance;
    data = hit.In(hit.block.editData);
    size = hit.param.size;
    return true;
}

bool CEditorBlk::GetDef(short type, const unsigned char* address, unsigned char*& data,
                        unsigned char& size) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    data = hit.In(hit.block.defData);
    size = hit.param.size;
    return true;
}

int CEditorBlk::GetDataRef(short type, const unsigned char* address, unsigned char* out) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return 0;
    std::memcpy(out, hit.In(hit.block.secondData), hit.param.size);
    return hit.param.size;
}

// The instance is the address's second byte.
bool CEditorBlk::GetRange(short type, const unsigned char* address, unsigned char*& minimum,
                          unsigned char*& maximum, unsigned char& size) const
{
    Hit hit;
    if (!Resolve(type, address, hit) || AdrLen(type) < 2 || address[1] >= hit.instances)
        return false;
    // With size 2 and a second byte of 3, the limits start at byte 6. The pointers lead into the
    // parameter's own buffers, which a link may overwrite later.
    minimum = hit.param.min + address[1] * hit.param.size;
    maximum = hit.param.max + address[1] * hit.param.size;
    size = hit.param.size;
    return true;
}

bool CEditorBlk::GetPrmInfo(short type, const unsigned char* address, PRMINFO& info) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    const int r = hit.instance;
    info.size = hit.param.size;
    info.link = hit.param.link;
    info.asgnStyle = hit.param.asgnStyles->at(r);
    info.dispStyle = hit.param.dispStyles->at(r);
    if (r < hit.param.names->count()) {
        info.name = hit.param.names->at(r);
        info.min = hit.param.min + r * hit.param.size;
        info.max = hit.param.max + r * hit.param.size;
    } else {
        // Only the name is cleared here; the caller's limit pointers are not touched, so they
        // should be preset.
        info.name.clear();
    }
    return true;
}

bool CEditorBlk::GetPrmAssign(short type, const unsigned char* address, uint8_t& size,
                              int16_t& asgnStyle) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    size = hit.param.size;
    asgnStyle = hit.param.asgnStyles->at(hit.instance);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writes

bool CEditorBlk::SetData(short type, const unsigned char* address, const unsigned char* data,
                         bool& drivesLinks, LINKFLAG linkFlag, MIDIFLAG midiFlag, bool remote,
                         unsigned char value)
{
    Q_UNUSED(remote);
    // Cleared first, so that it also holds on the early return.
    drivesLinks = false;
    const int length = AdrLen(type);
    Hit hit;
    if (length == 0 || !Resolve(type, address, hit))
        return false;
    // Stored as given: limits are not applied here.
    std::memcpy(hit.In(hit.block.editData), data, hit.param.size);
    // Solo and mute hold back the message alone. The new volume is already stored, and
    // SendVolumeParam can send it later.
    if (midiFlag && CheckSoloMuteStatus(type, address, length))
        CMidiCtrl(m_controller, 0).ParamChange(hit.block.sendMidiType, address, data,
                                               hit.param.size, -1);
    // Comes after the store and the send, so dependent parameters are changed and sent after the
    // one that drives them. A link that resolves to nothing still sets drivesLinks.
    if (linkFlag
        && Setlink(hit.block.midiType, address, data, hit.param.size, hit.param.link, value))
        drivesLinks = true;
    return true;
}

bool CEditorBlk::SetBlkData(short type, const unsigned char* address, const unsigned char* data)
{
    unsigned char base[CIniFileJob::kMaxHexBytes];
    BLK block;
    int index = 0;
    if (!data || !FindBlock(type, address, base, block, index, true))
        return false;
    // Replaces the data of the whole block, so `data` must hold dataSize bytes. Nothing is sent
    // and no link is followed.
    std::memcpy(block.editData, data, block.dataSize);
    return true;
}

bool CEditorBlk::SetBlkPrm(short type, const unsigned char* address, const BLKPRM& parameter)
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return false;
    (*hit.block.params)[hit.position] = parameter;
    // The record may bring another address.
    for (int b = 0; m_indexed && b < m_blocks.size(); ++b) {
        if (m_blocks.at(b).params == hit.block.params)
            IndexParams(b);
    }
    return true;
}

// No dirty state is kept per parameter.
bool CEditorBlk::SetParamDirtyFlag(short type, const unsigned char* address, unsigned char flag)
{
    Q_UNUSED(flag);
    return IsParam(type, address);
}

// ---------------------------------------------------------------------------------------------
// Messages

void CEditorBlk::FormPrmChngBuffer(short type, const unsigned char* address,
                                   const unsigned char* data, short len, unsigned char* out) const
{
    CMidiCtrl(m_controller, 0).FormPrmChngBuffer(type, address, data, out, len);
}

short CEditorBlk::GetPrmChngSize(short type, const unsigned char* address) const
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return 0;
    // The room a message takes depends on the parameter's size, so an address without a parameter
    // gives 0.
    return CMidiCtrl(m_controller, 0).GetPrmChngSize(type, hit.param.size);
}

void CEditorBlk::SendPartAssignPrmChng()
{
    if (!m_comInfo.partMode || !m_partAssign)
        return;
    CMidiCtrl midi(m_controller, 0);
    for (const PARTASSIGN_DATA& line : *m_partAssign)
        midi.ParamChange(line.midiType, line.adrs, line.data, line.dataLen, line.rule);
}

char* CEditorBlk::GetVoiceModeData(bool on, int& count)
{
    if (!m_comInfo.voiceMode)
        return nullptr;
    count = static_cast<int>(m_voiceMode.message.size());
    // `count` is already set at this point, so a caller has to test the returned pointer and not
    // the count.
    if (m_voiceMode.dataPos < 0 || m_voiceMode.dataPos >= count)
        return nullptr;
    m_voiceMode.message[m_voiceMode.dataPos] =
        static_cast<char>(on ? m_voiceMode.modeOn : m_voiceMode.modeOff);
    // Points into the stored message, whose on/off byte the next call overwrites.
    return m_voiceMode.message.data();
}

// ---------------------------------------------------------------------------------------------
// Solo, mute and part volumes

int CEditorBlk::GetVolumeNum() const
{
    return m_soloMute.volumeAdrs ? static_cast<int>(m_soloMute.volumeAdrs->size()) : 0;
}

char* CEditorBlk::GetVolumeAddress(int i, int& type) const
{
    if (i < 0 || i >= GetVolumeNum())
        return nullptr;
    type = m_soloMute.volumeMidiType;
    return reinterpret_cast<char*>(m_soloMute.volumeAdrs->at(i));
}

int CEditorBlk::CheckVolumeAddress(int type, const unsigned char* address, int len) const
{
    Q_UNUSED(type);
    // Keeps the comparison inside the stored addresses, which have exactly that many bytes. A
    // shorter len compares leading bytes only, and the first match wins.
    if (len < 0 || len > AdrLen(m_soloMute.volumeMidiType))
        return -1;
    for (int i = 0; i < GetVolumeNum(); ++i) {
        if (std::memcmp(m_soloMute.volumeAdrs->at(i), address, len) == 0)
            return i;
    }
    return -1;
}

bool CEditorBlk::IsSoloStatus(int i) const
{
    return m_soloMute.soloMode && i >= 0 && i < m_soloMute.soloFlags.size()
        && m_soloMute.soloFlags.at(i) != 0;
}

bool CEditorBlk::IsMuteStatus(int i) const
{
    return m_soloMute.muteMode && i >= 0 && i < m_soloMute.muteFlags.size()
        && m_soloMute.muteFlags.at(i) != 0;
}

bool CEditorBlk::IsSoloMode() const
{
    // Looks for the value 1, which is what SetSoloStatus stores for on; the mute flags work in the
    // same way.
    return m_soloMute.soloMode && m_soloMute.soloFlags.contains('\1');
}

bool CEditorBlk::IsMuteMode() const
{
    return m_soloMute.muteMode && m_soloMute.muteFlags.contains('\1');
}

bool CEditorBlk::SetSoloStatus(int i, bool on)
{
    // Flags can be set only while the file enables the mode, so outside it they stay 0.
    if (!m_soloMute.soloMode || i < 0 || i >= m_soloMute.soloFlags.size())
        return false;
    m_soloMute.soloFlags[i] = on ? 1 : 0;
    return true;
}

bool CEditorBlk::SetMuteStatus(int i, bool on)
{
    if (!m_soloMute.muteMode || i < 0 || i >= m_soloMute.muteFlags.size())
        return false;
    m_soloMute.muteFlags[i] = on ? 1 : 0;
    return true;
}

// While any part is soloed only soloed parts' volumes pass; a muted part's volume is held back.
bool CEditorBlk::CheckSoloMuteStatus(int type, const unsigned char* address, int len) const
{
    const int part = CheckVolumeAddress(type, address, len);
    // An address that is not a part volume is let through untouched by solo and mute.
    if (part < 0)
        return true;
    // With part 0 soloed, part 0 passes even if it is muted, and part 1 is held back. With no part
    // soloed, only the muted parts are held back.
    return IsSoloStatus(part) || !(IsSoloMode() || IsMuteStatus(part));
}

void CEditorBlk::SendVolumeParam(int i, bool zero)
{
    if (i < 0 || i >= GetVolumeNum())
        return;
    const short type = m_soloMute.volumeMidiType;
    const unsigned char* address = m_soloMute.volumeAdrs->at(i);
    Hit hit;
    if (!Resolve(type, address, hit))
        return;
    // Room for the largest parameter, since its size is a single byte. The zeros are what is sent
    // when `zero` is set.
    unsigned char bytes[0x100] = {};
    if (!zero)
        std::memcpy(bytes, hit.In(hit.block.editData), hit.param.size);
    // Sends without asking CheckSoloMuteStatus, so a muted part can be silenced here. The stored
    // volume is not changed, and a later call without `zero` sends it again.
    CMidiCtrl(m_controller, 0).ParamChange(type, address, bytes, hit.param.size, -1);
}

// ---------------------------------------------------------------------------------------------
// Initialisation links

namespace {

// (address & mask) | pattern over the dependent type's `length` bytes; bytes past the written
// address's own `written` bytes count as 0.
void dependentAddress(const unsigned char* address, int written, const INITADRS_DATA& entry,
                      int length, unsigned char* out)
{
    // With mask 00 FF 00 and pattern 08 00 10, the address 08 05 07 becomes 08 05 10: the middle
    // byte carries the instance over, the others are fixed by the pattern.
    for (int k = 0; k < length; ++k)
        out[k] = static_cast<unsigned char>(((k < written ? address[k] : 0) & entry.mask[k])
                                            | entry.pattern[k]);
}

} // namespace

// Resolves the link for the written value and calls apply(type, dependent address, item, send)
// for each address while the set has an item for it. False for no link; true otherwise, also
// when the link resolves to nothing.
template <typename Apply>
bool CEditorBlk::ForEachLinkItem(short type, const unsigned char* address,
                                 const unsigned char* data, unsigned char size, short link,
                                 Apply apply)
{
    if (link == -1)
        return false;
    INITADRS addresses;
    INITDATA set;
    if (!m_initLink.GetLink(this, type, address, data, size, link, addresses, set))
        return true;
    const int written = AdrLen(type);
    unsigned char target[CIniFileJob::kMaxHexBytes];
    // Addresses and items are paired by position, and the shorter of the two lists ends the loop.
    // Each target is formed from the written address and not from the target before it.
    for (int i = 0; i < addresses.data->size() && i < set.items->size(); ++i) {
        const INITADRS_DATA& entry = addresses.data->at(i);
        dependentAddress(address, written, entry, AdrLen(entry.midiType), target);
        apply(entry.midiType, target, set.items->at(i), set.send);
    }
    return true;
}

bool CEditorBlk::Setlink(short type, const unsigned char* address, const unsigned char* data,
                         unsigned char size, short link, unsigned char value)
{
    Q_UNUSED(value);
    // Links do not chain: the items are applied directly, and the links of the dependent
    // parameters are not followed.
    return ForEachLinkItem(type, address, data, size, link,
                           [&](short dependentType, const unsigned char* dependent,
                               const INITDATAITEM& item, bool send) {
                               SetInitData(dependentType, dependent, item, send);
                               SetParamDirtyFlag(dependentType, dependent);
                           });
}

bool CEditorBlk::ResetLink(short type, const unsigned char* address, const unsigned char* data,
                           unsigned char size, short link)
{
    // Renews only limits, styles and names. Values are left alone and nothing is sent, so this
    // suits data that has just been loaded.
    return ForEachLinkItem(type, address, data, size, link,
                           [&](short dependentType, const unsigned char* dependent,
                               const INITDATAITEM& item, bool) {
                               ApplyLinkItem(dependentType, dependent, item, false, false);
                           });
}

bool CEditorBlk::SetInitData(short type, const unsigned char* address, const INITDATAITEM& item,
                             bool send)
{
    // ApplyLinkItem returns nothing, so the address is tested here first to be able to report a
    // missing parameter.
    if (!IsParam(type, address))
        return false;
    ApplyLinkItem(type, address, item, true, send);
    return true;
}

// Limits, styles and name of the instance from `item`; with `values` also its value.
// An item larger than the parameter gives only the parameter's size.
void CEditorBlk::ApplyLinkItem(short type, const unsigned char* address,
                               const INITDATAITEM& item, bool values, bool send)
{
    Hit hit;
    if (!Resolve(type, address, hit))
        return;
    // The record is a copy, but its pointers lead to the store's own buffers, so these writes take
    // effect at once.
    BLKPRM& param = hit.param;
    const int r = hit.instance;
    // The smaller of the two sizes keeps the copies inside both the item's bytes and the
    // instance's share of the limit buffers.
    const int n = std::min<int>(item.size, param.size);
    std::memcpy(param.min + r * param.size, item.min, n);
    std::memcpy(param.max + r * param.size, item.max, n);
    (*param.asgnStyles)[r] = item.asgnStyle;
    (*param.dispStyles)[r] = item.dispStyle;
    param.names->SetAt(r, item.name);
    (*hit.block.params)[hit.position] = param;
    if (!values || n == 0)
        return;

    uint8_t* current = hit.In(hit.block.editData);
    // FF as the first default byte means that the item brings no value: the current one stays and
    // is at most fitted to the new limits.
    if (item.def[0] == 0xFF) {
        if (item.size == 1) {
            // With limits 10 and 63, a current value of 100 becomes 63. The larger of lo and hi is
            // used as the upper bound because clamp is undefined when its bounds are reversed.
            const uint8_t lo = param.min[r], hi = param.max[r];
            *current = std::clamp(*current, lo, std::max(lo, hi));
        }
        if (send && AdrLen(type) >= 3 && address[0] == 0x47 && address[2] == 0x06)
            CMidiCtrl(m_controller, 0).ParamChange(hit.block.sendMidiType, address, current, n, -1);
        return;
    }
    std::memcpy(current, item.def, n);
    // The default changes together with the value, so GetDef returns the linked default from now
    // on.
    std::memcpy(hit.In(hit.block.defData), item.def, n);
    if (send)
        CMidiCtrl(m_controller, 0).ParamChange(hit.block.sendMidiType, address, item.def, n, -1);
}

void CEditorBlk::ResetLink()
{
    unsigned char address[CIniFileJob::kMaxHexBytes];
    // Goes through the linked parameters of the main blocks and applies each link for the value
    // now stored, which brings limits, styles and names in line with the data.
    for (const BLK& block : m_blocks) {
        const int length = AdrLen(block.midiType);
        for (const BLKPRM& param : *block.params) {
            if (param.link == -1)
                continue;
            // A working copy, so that stepping through the instances does not alter the
            // parameter's own address.
            std::memcpy(address, param.adrs, length);
            const BLKADRINFO& range = block.adrsInfo->at(param.adrsInfo);
            const auto resetHere = [&]() {
                unsigned char* data = nullptr;
                unsigned char size = 0;
                // An address that resolves to no parameter is skipped, which can happen while
                // bytes are stepped one at a time.
                if (GetData(block.midiType, address, data, size))
                    ResetLink(block.midiType, address, data, size, param.link);
            };
            bool repeats = false;
            // One repeating byte at a time, from the last; earlier bytes keep their last value.
            for (int k = length - 1; k >= 0; --k) {
                if (range.start[k] == range.end[k])
                    continue;
                repeats = true;
                // The counter is an int because a byte could not pass an end of FF and the loop
                // would not finish. A byte running from 00 to 0F gives 16 calls.
                for (int v = range.start[k]; v <= range.end[k]; ++v) {
                    address[k] = static_cast<unsigned char>(v);
                    resetHere();
                }
            }
            // A parameter with a single instance has no byte to step through and is handled once,
            // at its own address.
            if (!repeats)
                resetHere();
        }
    }
}
