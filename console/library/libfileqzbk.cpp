/*
 * Builds, checks and takes apart an in-memory image of a library container whose size, head and
 * chunk table come from a template file in the installation folder. Construction reads the layout
 * and the template's head. A save allocates an image, fills it from the template, writes the
 * controller's names and voices over it, outputs it and frees it. A load into voice memory goes
 * the other way, after the head and voice positions pass or a converter has filled the image. The
 * OpenLibraryFile calls instead leave the image standing for the directory and voice accessors
 * until CloseLibraryFile().
 */
#include "libfileqzbk.h"

#include "blkrecords.h"
#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "libfileio.h"
#include "libraryfile.h"
#include "prmctrl.h"
#include "quarnfileconverter.h"
#include "regularfile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Lists of the layout hold at most this many lines; pair and record numbers are 16-bit.
constexpr int kMaxLayoutLines = 0x7FFF;
constexpr int kMax16 = 0xFFFF;
// Largest template or duplicate template taken, in bytes.
constexpr qint64 kMaxTemplateSize = 64 * 1024 * 1024;
// Characters of a chunk id.
constexpr int kChunkIdSize = 4;
// A chunk table entry: the id, then the chunk's u32 offset.
constexpr int kChunkEntrySize = 8;

// The high byte comes first: 00 00 01 20 gives 0x120, or 288. Widening to uint32_t before the
// shift keeps a first byte of 0x80 or more out of an int's sign bit.
uint32_t readU32(const unsigned char* data)
{
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
}

// A file name of the installation folder: no folder part, no way out of the folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// Reads a whole file of at most kMaxTemplateSize bytes; false when it cannot be read.
bool readWholeFile(const QString& path, QByteArray& bytes)
{
    // The conversion to bool drops the cause of a failure, which the duplicate's copy has no use
    // for.
    return bool(KtPlatform::readRegularFile(path, kMaxTemplateSize, bytes));
}

// A name field: zero-cleared, then the name's 8-bit characters, then spaces up to `length`
// characters; nothing is written past the 16 bytes of the field.
void writeNameField(unsigned char* field, const QString& name, int length)
{
    // The order of the three steps makes the padding: "Piano" with length 10 becomes five letters,
    // five spaces and six zeros. A name longer than `length` is not cut there, only at the end of
    // the field.
    const QByteArray chars = name.toLatin1().left(CLibFileQZBK::kNameFieldSize);
    std::memset(field, 0, CLibFileQZBK::kNameFieldSize);
    const int filled = std::clamp(length, 0, CLibFileQZBK::kNameFieldSize);
    std::memset(field, ' ', static_cast<size_t>(filled));
    std::memcpy(field, chars.constData(), static_cast<size_t>(chars.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and layout

CLibFileQZBK::CLibFileQZBK(CPrmCtrl* controller, QString path)
    : m_strPath(path), m_pPrmCtrl(controller)
{
    if (controller) {
        m_pMidiFormat = controller->MidiFormat();
        m_pBlkAdrs = controller->BlkAdrs();
    }
    // The result is not kept. After a failure there is no template head, so CheckFileHeader()
    // turns down whatever is loaded later.
    MakeData();
    m_bConverted = false;
    m_pConverter = nullptr;
    m_bPartMissing = false;
}

CLibFileQZBK::~CLibFileQZBK()
{
    DeleteData();
}

bool CLibFileQZBK::MakeData()
{
    if (!m_pPrmCtrl)
        return false;
    m_strDefPath = m_pPrmCtrl->MainDefinitionFile();
    CIniFileJob job(m_strDefPath);
    // The order matters: ReadTemplateHead() needs the file name and the two sizes that
    // ReadLayout() takes from the definition file.
    return job.Opened() && ReadLayout(job) && ReadTemplateHead();
}

// Stops at the first missing or out-of-range entry. What was read up to then stays in the members,
// so a false result means a partly filled layout.
bool CLibFileQZBK::ReadLayout(CIniFileJob& job)
{
    char value[CIniFileJob::kValueSize];
    char line[CIniFileJob::kValueSize];
    int number = 0;

    if (!LibFileIO::ReadCommonTexts(job, m_Common))
        return false;

    if (!job.GetSection("QZBK_Format") || !job.GetItem("DataFile", value))
        return false;
    m_Format.DataFile = QString::fromLatin1(value);
    if (!job.GetItem("DuplicateFile", value))
        return false;
    m_Format.DuplicateFile = QString::fromLatin1(value);
    if (!job.GetItem("FileHeaderSize", number))
        return false;
    m_Format.FileHeaderSize = number;
    if (!job.GetItem("ChunkInformationSize", number))
        return false;
    m_Format.ChunkInformationSize = number;

    if (!job.GetSection("QZBK_CHUNK_INFO") || !job.GetItem("root", value))
        return false;
    // The later token calls take no text of their own and go on with the line given to the first,
    // so the three must stay together and in this order.
    job.Get1stStrToken(value, DefList::kDelimiters, m_ChunkInfo.root.first);
    job.Get2ndStrToken(m_ChunkInfo.root.second);
    m_ChunkInfo.rootDataByte = job.Get2ndNumToken();
    // The count is checked before the loop, so a damaged definition file cannot ask for an endless
    // list. The lines are numbered from 0.
    if (!job.GetItem("size", number) || number < 0 || number > kMaxLayoutLines)
        return false;
    for (int i = 0; i < number; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        // The first id names the chunk holding the voice names, the second the chunk whose records
        // lead to the voice data; see SetEntryChunkData() and VoiceData().
        QZBK_CHUNK pair;
        job.Get1stStrToken(line, DefList::kDelimiters, pair.first);
        job.Get2ndStrToken(pair.second);
        m_ChunkInfo.pairs.append(pair);
    }

    if (!job.GetSection("QZBK_DATA_INFO") || !job.GetItem("size", number) || number < 0
        || number > kMaxLayoutLines)
        return false;
    for (int j = 0; j < number; ++j) {
        if (!DefList::ReadLine(job, j, line))
            return false;
        // The position of a line is its category number. The first number selects both the chunk
        // pair and the block list, the second the record of the category's first voice. With first
        // = 32, voice 5 is record 37.
        const int pair = job.Get1stNumToken(line, DefList::kDelimiters);
        const int first = job.Get2ndNumToken();
        // Both are 16-bit numbers.
        if (pair < 0 || pair > kMax16 || first < 0 || first > kMax16)
            return false;
        m_DataInfo.append({static_cast<uint32_t>(pair), static_cast<uint32_t>(first)});
    }
    return true;
}

QString CLibFileQZBK::InstallationFile(const QString& name) const
{
    // The name comes from the definition file, so it is held to the installation folder. An empty
    // answer stands for a name that was refused.
    if (!m_pPrmCtrl || !isPlainFileName(name))
        return QString();
    return QDir(m_pPrmCtrl->DefinitionFolder()).filePath(name);
}

bool CLibFileQZBK::ReadTemplateHead()
{
    QFile file;
    if (!KtPlatform::openRegularFile(file, InstallationFile(m_Format.DataFile), kMaxTemplateSize))
        return false;
    // This becomes the size of each image and the length a file must reach to count as whole. The
    // limit of 64 MiB keeps it well inside 32 bits.
    m_Common.fileSize = static_cast<int32_t>(file.size());
    // An empty head, or one not shorter than the template, is not taken: no file then passes
    // the head test.
    const qint64 head = qint64(m_Format.FileHeaderSize) + m_Format.ChunkInformationSize;
    // The answer is still true here, because saving needs the template's size but not its head.
    if (m_Format.FileHeaderSize < 0 || m_Format.ChunkInformationSize < 0 || head <= 0
        || head >= file.size())
        return true;
    m_pTemplateHead = std::make_unique<unsigned char[]>(static_cast<size_t>(head));
    // A head read only in part is dropped, so that CheckFileHeader() refuses files instead of
    // comparing them with leftover zeros.
    if (file.read(reinterpret_cast<char*>(m_pTemplateHead.get()), head) != head)
        m_pTemplateHead.reset();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The image

bool CLibFileQZBK::NewTempBuff()
{
    // The old image goes first, so two are not held at the same time. Pointers from
    // GetVoiceAddress() end with it.
    DelTempBuff();
    // The trailing parentheses zero the bytes, which matters when the template cannot be read. A
    // size of 0 still gives a non-null pointer, so callers that must not write an empty file test
    // the size themselves.
    m_pImage.reset(new (std::nothrow) unsigned char[static_cast<size_t>(m_Common.fileSize)]());
    return m_pImage != nullptr;
}

void CLibFileQZBK::DelTempBuff()
{
    m_pImage.reset();
}

void CLibFileQZBK::CloseLibraryFile()
{
    DelTempBuff();
}

// With the pairs gone, Pair() answers null, and the lookups that depend on it find nothing.
void CLibFileQZBK::DeleteData()
{
    DelTempBuff();
    m_pTemplateHead.reset();
    m_ChunkInfo.pairs.clear();
}

// The one bounds test for places in the image: null unless `size` bytes from `offset` lie inside
// it. Subtracting on the right avoids an overflowing sum. With a file size of 1000 and a size of
// 8, offset 992 is the last one taken.
unsigned char* CLibFileQZBK::ImageAt(qint64 offset, qint64 size) const
{
    if (!m_pImage || offset < 0 || size < 0 || offset > m_Common.fileSize - size)
        return nullptr;
    return m_pImage.get() + offset;
}

void CLibFileQZBK::SetDataFile()
{
    QFile file;
    if (!m_pImage
        || !KtPlatform::openRegularFile(file, InstallationFile(m_Format.DataFile),
                                        kMaxTemplateSize))
        return;
    // The template is opened anew for each image, and its length may have changed since
    // construction, so the read is capped at the image's size. If it cannot be opened, the image
    // keeps what it held.
    file.read(reinterpret_cast<char*>(m_pImage.get()), m_Common.fileSize);
}

// Looks the id up in the image's own chunk table and returns the position just after the chunk's
// head, or -1. That position may be the very end of the file, so callers still pass each record
// through ImageAt().
int CLibFileQZBK::GetChunkAddress(const QString& id) const
{
    const QByteArray wanted = id.toLatin1();
    const qint64 end = qint64(m_Format.FileHeaderSize) + m_Format.ChunkInformationSize;
    // The table begins one byte after the file header. With a header of 64 bytes and a chunk
    // information size of 17, the entries stand at 65 and 73, and the loop ends at 81.
    for (qint64 q = qint64(m_Format.FileHeaderSize) + 1; q < end; q += kChunkEntrySize) {
        const unsigned char* entry = ImageAt(q, kChunkEntrySize);
        if (!entry)
            return -1;
        const auto* chars = reinterpret_cast<const char*>(entry);
        // An id shorter than four characters is closed by a zero byte, so the comparison stops
        // there. A wanted id longer than four characters matches no entry.
        if (QByteArray(chars, std::find(chars, chars + kChunkIdSize, '\0') - chars) != wanted)
            continue;
        // The first entry with this id decides; a later one with the same id is not looked at.
        const uint32_t offset = readU32(entry + kChunkIdSize);
        // An absent chunk, or one whose head does not lie inside the file.
        if (offset == kAbsentChunk || !ImageAt(offset, kChunkHeadSize))
            return -1;
        // The cast loses nothing, since ImageAt() has just shown the offset to lie within a 32-bit
        // file size.
        return static_cast<int>(offset) + kChunkHeadSize;
    }
    return -1;
}

const QZBK_CHUNK* CLibFileQZBK::Pair(const QZBK_DATA& data) const
{
    // ReadLayout() accepts pair numbers up to 0xFFFF without comparing them with the number of
    // pairs, so the comparison is made here.
    if (data.pair >= static_cast<uint32_t>(m_ChunkInfo.pairs.size()))
        return nullptr;
    return &m_ChunkInfo.pairs.at(data.pair);
}

// Writes one record for each voice of all the categories in a single run, unlike the entry chunks,
// where a category starts at its own record number.
void CLibFileQZBK::SetRootChunk()
{
    const int address = GetChunkAddress(m_ChunkInfo.root.second);
    if (address < 0 || !m_pPrmCtrl)
        return;
    // Record 0 is left as the template has it. The position runs on across categories: if category
    // 0 has 128 voices, category 1 starts at record 129.
    qint64 position = qint64(address) + kRecordSize;
    const int dataByte = m_ChunkInfo.rootDataByte;
    unsigned char item[CPrmCtrl::kLibItemDataSize];
    for (int k = 0; k < m_DataInfo.size(); ++k) {
        // Layout lines and controller categories are matched by number, so the shorter of the two
        // lists ends the work.
        if (k >= m_pPrmCtrl->GetLibCateNum())
            break;
        const VCEMEM_CATEGORYINFO info = m_pPrmCtrl->GetLibCateInfo(k);
        for (int v = 0; v < info.voiceCount; ++v, position += kRecordSize) {
            unsigned char* record = ImageAt(position, kRecordSize);
            // Later records lie further on still, so the first one outside the image ends the
            // whole chunk.
            if (!record)
                return;
            // The data byte stands in the record's first half, before the name.
            if (dataByte > 0 && dataByte < kNameFieldSize
                && m_pPrmCtrl->GetLibItemData(info.tmpl, k, kDataItem, v, item))
                record[dataByte] = item[0];
            // The name goes into the field behind the first half. In an entry chunk it stands at
            // the start of the record instead.
            writeNameField(record + kNameFieldSize,
                           m_pPrmCtrl->GetLibItemName(info.tmpl, k, kNameItem, v),
                           info.nameLength);
        }
    }
}

void CLibFileQZBK::SetEntryChunk()
{
    if (!m_pPrmCtrl)
        return;
    for (int k = 0; k < m_DataInfo.size() && k < m_pPrmCtrl->GetLibCateNum(); ++k)
        SetEntryChunkData(m_DataInfo.at(k), m_pPrmCtrl->GetLibCateInfo(k), k);
}

// Puts the category's names into the pair's first chunk. Only the name field is rewritten; the
// rest of each record keeps the template's bytes. GetDirectryName() reads the names back from the
// same places.
void CLibFileQZBK::SetEntryChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info,
                                     int category)
{
    const QZBK_CHUNK* pair = Pair(data);
    const int address = pair ? GetChunkAddress(pair->first) : -1;
    if (address < 0)
        return;
    for (int v = 0; v < info.voiceCount; ++v) {
        unsigned char* record =
            ImageAt(address + qint64(kRecordSize) * (data.first + v), kRecordSize);
        if (!record)
            return;
        writeNameField(record, m_pPrmCtrl->GetLibItemName(info.tmpl, category, kNameItem, v),
                       info.nameLength);
    }
}

void CLibFileQZBK::SetDataChunk()
{
    if (!m_pPrmCtrl)
        return;
    for (int k = 0; k < m_DataInfo.size() && k < m_pPrmCtrl->GetLibCateNum(); ++k)
        SetDataChunkData(m_DataInfo.at(k), m_pPrmCtrl->GetLibCateInfo(k), k);
}

// Finds a voice in two steps: the slot's record in the pair's second chunk, then the data its
// offset field points to. Null means that one of the two, or the last of the `size` bytes, lies
// outside the image.
unsigned char* CLibFileQZBK::VoiceData(const QZBK_DATA& data, int slot, qint64 size) const
{
    const QZBK_CHUNK* pair = Pair(data);
    const int address = pair ? GetChunkAddress(pair->second) : -1;
    // A negative slot could otherwise land on a record ahead of the category's first one.
    if (address < 0 || slot < 0)
        return nullptr;
    const unsigned char* record =
        ImageAt(address + qint64(kRecordSize) * (data.first + slot), kRecordSize);
    if (!record)
        return nullptr;
    // The offset is from the chunk's start; the voice's data must lie inside the file.
    return ImageAt(qint64(address) - kChunkHeadSize + readU32(record + kDataOffsetByte), size);
}

// Collects the address and size of each block in a block list. At the first one without a
// definition it returns the blocks found so far with `complete` false, and the caller decides what
// a partial list is worth.
QList<CLibFileQZBK::Block> CLibFileQZBK::Blocks(int list, bool& complete) const
{
    QList<Block> blocks;
    complete = false;
    CEditorBlk* editor = m_pPrmCtrl ? m_pPrmCtrl->EditorBlk() : nullptr;
    if (!editor || !m_pBlkAdrs)
        return blocks;
    const int count = m_pBlkAdrs->GetBlkAdrsSize(list);
    for (int i = 0; i < count; ++i) {
        const LIBVCEDATA_ADRS address = m_pBlkAdrs->GetVceDataFileBlk(list, i);
        BLK block;
        BLKPRM parameter;
        if (!address.adrs
            || !editor->GetBlkPrm(static_cast<short>(address.midiType), address.adrs, block,
                                  parameter))
            return blocks;
        // A negative size counts as 0, so the sum in VoiceDataSize() and the walk in CopyVoice()
        // cannot run backwards.
        blocks.append({address, std::max(block.dataSize, 0)});
    }
    complete = true;
    return blocks;
}

qint64 CLibFileQZBK::VoiceDataSize(const QList<Block>& blocks)
{
    qint64 size = 0;
    for (const Block& block : blocks)
        size += block.size;
    return size;
}

// Moves one voice between its slot in the image and its place in voice memory. The image holds the
// blocks packed in list order, while voice memory is addressed block by block, so both directions
// share this walk.
bool CLibFileQZBK::CopyVoice(const QZBK_DATA& data, const QList<Block>& blocks, int category,
                             int voice, int slot, bool toImage) const
{
    // The room for the sum of the blocks is tested once here, which is why the loop can advance
    // `position` without further tests.
    unsigned char* position = VoiceData(data, slot, VoiceDataSize(blocks));
    CVceMem* voices = m_pPrmCtrl ? m_pPrmCtrl->VceMem() : nullptr;
    int voiceSize = 0;
    const uint8_t* start = voices ? voices->GetVoiceMem(static_cast<short>(category),
                                                        static_cast<short>(voice), &voiceSize)
                                  : nullptr;
    if (!position || !start)
        return false;
    for (const Block& block : blocks) {
        uint8_t* stored = nullptr;
        short instanceSize = 0;
        uint8_t paramSize = 0;
        // An address unknown to the target voice ends the copy, but blocks before it have already
        // been moved.
        if (!voices->GetAdrsPos(static_cast<short>(category), static_cast<short>(voice),
                                block.address.adrs, stored, instanceSize, paramSize))
            return false;
        // A block's bytes in both directions, never past the stored voice.
        const auto n = static_cast<size_t>(block.size);
        // A block may be larger than what is left of the stored voice: of 40 bytes with 24 left,
        // 24 are copied.
        const size_t copied = std::min(n, static_cast<size_t>(start + voiceSize - stored));
        if (toImage)
            std::memcpy(position, stored, copied);
        else
            std::memcpy(stored, position, copied);
        // The step is the block's full size and not the copied count, so the next block keeps its
        // place in the image.
        position += n;
    }
    return true;
}

void CLibFileQZBK::SetDataChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info,
                                    int category)
{
    bool complete = false;
    const QList<Block> blocks = Blocks(static_cast<int>(data.pair), complete);
    for (int v = 0; v < info.voiceCount; ++v) {
        // A bank-block address without block definition ends the category's data.
        if (!CopyVoice(data, blocks, category, v, v, true) || !complete)
            return;
    }
}

// The counterpart of SetDataChunkData() for loading. It ignores both results: a voice that cannot
// be copied does not hold up the next, and a partial list still brings in its leading blocks.
void CLibFileQZBK::CopyChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info,
                                 int category)
{
    bool complete = false;
    const QList<Block> blocks = Blocks(static_cast<int>(data.pair), complete);
    for (int v = 0; v < info.voiceCount; ++v)
        CopyVoice(data, blocks, category, v, v, false);
}

void CLibFileQZBK::BuildImage()
{
    // The template has to come first: it overwrites the whole image, and the three steps after it
    // find their chunks through the table it brings.
    SetDataFile();
    SetRootChunk();
    SetEntryChunk();
    SetDataChunk();
}

// Tests all voice positions before a load copies anything, so that a file with one voice outside
// its bounds is refused as a whole and does not leave voice memory half replaced.
bool CLibFileQZBK::VoicesInside() const
{
    if (!m_pPrmCtrl)
        return false;
    for (int k = 0; k < m_DataInfo.size() && k < m_pPrmCtrl->GetLibCateNum(); ++k) {
        const QZBK_DATA& data = m_DataInfo.at(k);
        const QZBK_CHUNK* pair = Pair(data);
        if (!pair || GetChunkAddress(pair->second) < 0)
            continue; // an absent data chunk carries no voices
        bool complete = false;
        // Even for a partial list this is the size CopyVoice() will ask for, so the test and the
        // later copy agree.
        const qint64 size = VoiceDataSize(Blocks(static_cast<int>(data.pair), complete));
        const VCEMEM_CATEGORYINFO info = m_pPrmCtrl->GetLibCateInfo(k);
        for (int v = 0; v < info.voiceCount; ++v) {
            if (!VoiceData(data, v, size))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Between the image and the voice memory

void CLibFileQZBK::CopyAllBankToLibrary()
{
    if (!m_pImage || !m_pPrmCtrl)
        return;
    LibFileIO::WaitCursor cursor;
    for (int k = 0; k < m_DataInfo.size() && k < m_pPrmCtrl->GetLibCateNum(); ++k)
        CopyChunkData(m_DataInfo.at(k), m_pPrmCtrl->GetLibCateInfo(k), k);
}

// The first two numbers choose the voice in the image, the last two its destination in voice
// memory. The block list is that of the source category, so a target lacking one of its addresses
// receives just the blocks before it.
void CLibFileQZBK::CopyVoiceDataToLibrary(short category, short slot, short targetCategory,
                                          short targetVoice)
{
    if (!m_pImage || category < 0 || category >= m_DataInfo.size())
        return;
    const QZBK_DATA& data = m_DataInfo.at(category);
    bool complete = false;
    CopyVoice(data, Blocks(static_cast<int>(data.pair), complete), targetCategory, targetVoice,
              slot, false);
}

void CLibFileQZBK::CopyLibraryToVoiceData(short, short, short, short) {}

// The number of bytes is the size of the same voice in voice memory, not the sum of its blocks,
// and `destination` must have room for it. It stays untouched when the voice does not lie inside
// the image.
void CLibFileQZBK::CopyVoiceDataToBuff(short category, short slot, unsigned char* destination)
{
    if (!destination || !m_pPrmCtrl || category < 0 || category >= m_DataInfo.size())
        return;
    int size = 0;
    m_pPrmCtrl->GetVoiceMem(category, slot, &size);
    if (const unsigned char* data = VoiceData(m_DataInfo.at(category), slot, size))
        std::memcpy(destination, data, static_cast<size_t>(size));
}

// The answer points into the image and is good only until the image is freed or made anew.
// `blockList` is set on success alone and is the list to pass to GetVceDataFileBlk().
unsigned char* CLibFileQZBK::GetVoiceAddress(short category, short slot, int& blockList)
{
    if (category < 0 || category >= m_DataInfo.size())
        return nullptr;
    const QZBK_DATA& data = m_DataInfo.at(category);
    // The whole voice lies inside the image: callers walk its blocks from the answer.
    bool complete = false;
    unsigned char* address =
        VoiceData(data, slot, VoiceDataSize(Blocks(static_cast<int>(data.pair), complete)));
    if (address)
        blockList = static_cast<int>(data.pair);
    return address;
}

LIBVCEDATA_ADRS CLibFileQZBK::GetVceDataFileBlk(int blockList, int index) const
{
    // A null address is also what makes Blocks() stop, so it can serve as the end mark here.
    if (!m_pBlkAdrs)
        return LIBVCEDATA_ADRS{nullptr, -1};
    return m_pBlkAdrs->GetVceDataFileBlk(blockList, index);
}

// ---------------------------------------------------------------------------------------------
// Directory of an opened image

int CLibFileQZBK::GetDirectorySize(short category) const
{
    // The count comes from the controller's category, not from the file; the image only has to be
    // there.
    if (!m_pImage || !m_pPrmCtrl || category < 0 || category >= m_pPrmCtrl->GetLibCateNum())
        return 0;
    return m_pPrmCtrl->GetLibCateInfo(category).voiceCount;
}

QString CLibFileQZBK::GetDirectryName(short category, short voice) const
{
    if (!m_pImage || !m_pPrmCtrl || category < 0 || category >= m_DataInfo.size()
        || category >= m_pPrmCtrl->GetLibCateNum() || voice < 0)
        return QString();
    const QZBK_DATA& data = m_DataInfo.at(category);
    const QZBK_CHUNK* pair = Pair(data);
    const int address = pair ? GetChunkAddress(pair->first) : -1;
    const unsigned char* record =
        address < 0 ? nullptr
                    : ImageAt(address + qint64(kRecordSize) * (data.first + voice), kRecordSize);
    if (!record)
        return QString();
    const int length =
        std::min<int>(m_pPrmCtrl->GetLibCateInfo(category).nameLength, kNameFieldSize);
    const auto* chars = reinterpret_cast<const char*>(record);
    // Takes the name up to its first zero or the field's end and then strips the padding, so
    // "Piano" followed by five spaces reads "Piano" again. Spaces that ended the name itself are
    // lost as well.
    QString name = QString::fromLatin1(chars, std::find(chars, chars + length, '\0') - chars);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

int CLibFileQZBK::GetConvertDirectorySize(short category) const
{
    // After a conversion the converter knows how many voices the foreign file brought, which can
    // differ from the category's full size.
    if (m_bConverted && m_pConverter)
        return m_pConverter->GetBankSize(category);
    return GetDirectorySize(category);
}

// ---------------------------------------------------------------------------------------------
// Head test

bool CLibFileQZBK::CheckFileHeader(const unsigned char* data, bool) const
{
    if (!data || !m_pTemplateHead)
        return false;
    // `data` must hold the whole head. A buffer of the template's size does, as a head is kept
    // only when it is shorter than the template. The head includes the chunk table, so a file that
    // passes has its chunks where the template has them.
    const qint64 head = qint64(m_Format.FileHeaderSize) + m_Format.ChunkInformationSize;
    return std::memcmp(data, m_pTemplateHead.get(), static_cast<size_t>(head)) == 0;
}

bool CLibFileQZBK::CheckFileHeader(bool report) const
{
    return CheckFileHeader(m_pImage.get(), report);
}

bool CLibFileQZBK::ImageLoadable() const
{
    // The head is compared first because VoicesInside() finds the chunks through the table inside
    // it.
    return CheckFileHeader(false) && VoicesInside();
}

int CLibFileQZBK::CnvByteData(const unsigned char* data) const
{
    // Values above 0x7FFFFFFF turn negative: four bytes of FF give -1.
    return data ? static_cast<int>(readU32(data)) : 0;
}

void CLibFileQZBK::FileError(QString, int) {}

// ---------------------------------------------------------------------------------------------
// Files

bool CLibFileQZBK::LibrarySaveAs()
{
    if (!NewTempBuff())
        return false;
    bool written = false;
    // A size of 0 means that there is no template to build from, and an empty file must not
    // replace an existing one.
    if (m_Common.fileSize != 0) {
        LibFileIO::WaitCursor cursor;
        BuildImage();
        written =
            WriteFile(m_pImage.get(), m_strPath, static_cast<unsigned long>(m_Common.fileSize));
    }
    DelTempBuff();
    if (written)
        SaveDuplicateFile();
    return written;
}

bool CLibFileQZBK::LibrarySave(QString path)
{
    if (!NewTempBuff())
        return false;
    LibFileIO::WaitCursor cursor;
    BuildImage();
    const bool written = m_Common.fileSize != 0
        && WriteFile(m_pImage.get(), path, static_cast<unsigned long>(m_Common.fileSize));
    DelTempBuff();
    // SaveDuplicateFile() derives its target from m_strPath, so the new path has to be in place
    // before the call.
    m_strPath = path;
    SaveDuplicateFile();
    return written;
}

bool CLibFileQZBK::LibrarySave(unsigned char* buffer, unsigned long offset)
{
    if (!buffer || !NewTempBuff())
        return false;
    BuildImage();
    // The caller provides at least offset + fileSize bytes; no length is passed that could be
    // checked.
    std::memcpy(buffer + offset, m_pImage.get(), static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return true;
}

bool CLibFileQZBK::WriteFile(unsigned char* data, QString path, unsigned long length)
{
    // Keeps the cause for the library file itself, whereas the duplicate is written through the
    // other overload with no cause.
    return WriteFile(data, path, length, &m_strSaveError);
}

bool CLibFileQZBK::WriteFile(unsigned char* data, const QString& path, unsigned long length,
                             QString* cause)
{
    if (!data)
        return false;
    // The old file is replaced only when every byte has been written.
    const bool written = LibFileIO::SaveFile(
        path,
        [&](QFileDevice& file) {
            return LibFileIO::WriteAll(file, reinterpret_cast<const char*>(data),
                                       static_cast<qint64>(length));
        },
        cause);
    // Set after the replacement, because until then the path still names the old file.
    if (written)
        LibFileIO::SetFinderTypeAndCreator(path, kFileType, kFileCreator);
    return written;
}

bool CLibFileQZBK::WriteQZBKFile(QFileDevice* file)
{
    if (!file || !NewTempBuff())
        return false;
    BuildImage();
    // Writes from the device's current position and leaves opening and closing to the caller.
    // Neither the Finder type nor the duplicate is dealt with on this way.
    const bool written = LibFileIO::WriteAll(
        *file, reinterpret_cast<const char*>(m_pImage.get()), m_Common.fileSize);
    DelTempBuff();
    return written;
}

bool CLibFileQZBK::ReadQZBKFile(QFileDevice* file)
{
    if (!file || !NewTempBuff())
        return false;
    // Only a whole container that matches the template reaches the voice memory.
    const bool read =
        file->read(reinterpret_cast<char*>(m_pImage.get()), m_Common.fileSize) == m_Common.fileSize
        && ImageLoadable();
    if (read)
        CopyAllBankToLibrary();
    DelTempBuff();
    return read;
}

// Fills a buffer of `length` bytes from m_strPath. True means that the file could be opened, not
// that it was long enough: 600 bytes read into a buffer of 1000 leave m_nLastRead at 600 and 400
// zeros. Callers that need a whole file compare m_nLastRead.
bool CLibFileQZBK::ReadFile(unsigned char* buffer, unsigned long length)
{
    m_nLastRead = 0;
    m_strReadError.clear();
    if (!buffer)
        return false;
    QFile file;
    const KtPlatform::TFileRead opened =
        KtPlatform::openRegularFile(file, m_strPath, CLibraryFile::kMaxForeignFileSize);
    if (!opened) {
        m_strReadError = opened.cause;
        return false;
    }
    // A shorter file leaves the rest of the buffer zero.
    const qint64 read = file.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(length));
    // A failed read reports -1, which becomes 0 here so that the memset below clears the whole
    // buffer.
    m_nLastRead = std::max<qint64>(read, 0);
    std::memset(buffer + m_nLastRead, 0, static_cast<size_t>(length - m_nLastRead));
    return true;
}

bool CLibFileQZBK::ReadWholeImage()
{
    return NewTempBuff() && ReadFile(m_pImage.get(), static_cast<unsigned long>(m_Common.fileSize))
        && m_nLastRead == m_Common.fileSize;
}

bool CLibFileQZBK::ConvertData()
{
    QByteArray bytes;
    // The file is read again in full, since a foreign one may be longer than the template and
    // ReadFile() would have cut it to the image's size.
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(m_strPath, CLibraryFile::kMaxForeignFileSize, bytes);
    if (!read) {
        m_strReadError = read.cause;
        return false;
    }
    return ConvertData(reinterpret_cast<unsigned char*>(bytes.data()),
                       static_cast<unsigned long>(bytes.size()));
}

bool CLibFileQZBK::ConvertData(unsigned char* data, unsigned long length)
{
    CQuarnFileConverter* converter = nullptr;
    // The image must exist already, as the converter writes into it. The length is tested before
    // its cast, because the converter takes an int.
    if (m_pImage && data && length <= static_cast<unsigned long>(std::numeric_limits<int>::max())
        && CQuarnFileConverter::ConvertFile(data, static_cast<int>(length), m_pImage.get(),
                                            m_Common.fileSize, converter)
        && converter) {
        // The flag and the pointer change together, and GetConvertDirectorySize() asks for both.
        m_bConverted = true;
        m_pConverter = converter;
        m_nConvertedFormat =
            CLibraryFile::GetContentFormatCode(data, static_cast<qint64>(length));
        return true;
    }
    m_bConverted = false;
    m_pConverter = nullptr;
    return false;
}

// Needs an allocated image and a scratch buffer of the same size. On failure the image is gone, so
// the caller must not touch it again.
bool CLibFileQZBK::ConvertIntoImage(const unsigned char* scratch)
{
    LibFileIO::WaitCursor cursor;
    std::memcpy(m_pImage.get(), scratch, static_cast<size_t>(m_Common.fileSize));
    // Lays the template and the current voices under the conversion, so whatever the converter
    // does not write still holds sound contents. The scratch bytes remain only where the template
    // could not be read.
    BuildImage();
    if (ConvertData())
        return true;
    std::memset(m_pImage.get(), 0, static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return false;
}

bool CLibFileQZBK::OpenLibraryFile2()
{
    m_bConverted = false;
    m_pConverter = nullptr;
    std::unique_ptr<unsigned char[]> scratch(
        new (std::nothrow) unsigned char[static_cast<size_t>(m_Common.fileSize)]());
    // The file goes into the scratch buffer before the image is renewed, so an unreadable file
    // leaves an open image in place. No head test follows: this way converts in each case.
    if (!scratch || !ReadFile(scratch.get(), static_cast<unsigned long>(m_Common.fileSize))
        || !NewTempBuff())
        return false;
    return ConvertIntoImage(scratch.get());
}

bool CLibFileQZBK::OpenLibraryFile()
{
    // Tests neither head nor length: a short file also succeeds, with zeros behind it. After a
    // failed read the image remains allocated.
    return NewTempBuff() && ReadFile(m_pImage.get(), static_cast<unsigned long>(m_Common.fileSize));
}

bool CLibFileQZBK::OpenLibraryFile(QString path)
{
    m_strPath = path;
    m_bConverted = false;
    m_pConverter = nullptr;
    std::unique_ptr<unsigned char[]> scratch(
        new (std::nothrow) unsigned char[static_cast<size_t>(m_Common.fileSize)]());
    if (!scratch || !ReadFile(scratch.get(), static_cast<unsigned long>(m_Common.fileSize)))
        return false;
    // Kept apart from the head test because a cut-off file, filled up with zeros, could still
    // match the head.
    const bool whole = m_nLastRead == m_Common.fileSize;
    if (!NewTempBuff())
        return false;
    // Voice positions are not tested on this way; VoiceData() does so when a voice is asked for.
    if (whole && CheckFileHeader(scratch.get(), false)) {
        std::memcpy(m_pImage.get(), scratch.get(), static_cast<size_t>(m_Common.fileSize));
        return true;
    }
    return ConvertIntoImage(scratch.get());
}

bool CLibFileQZBK::LibraryLoad()
{
    m_bConverted = false;
    m_pConverter = nullptr;
    if (!OpenLibraryFile()) {
        DelTempBuff();
        return false;
    }
    bool loaded = false;
    if (m_nLastRead == m_Common.fileSize && ImageLoadable()) {
        CopyAllBankToLibrary();
        loaded = true;
    } else {
        // A separate copy is needed, because ConvertIntoImage() copies its argument into the image
        // and then builds over it.
        const QByteArray file(reinterpret_cast<const char*>(m_pImage.get()), m_Common.fileSize);
        loaded = ConvertIntoImage(reinterpret_cast<const unsigned char*>(file.constData()));
        if (loaded)
            CopyAllBankToLibrary();
    }
    DelTempBuff();
    return loaded;
}

bool CLibFileQZBK::OpenPluginLibFile(QString path)
{
    if (!m_pPrmCtrl)
        return false;
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // Without a dot, lastIndexOf() gives -1 and mid(0) is the whole path, so a file named just
    // like the extension would pass if the dot were not tested separately. Case does not count.
    if (path.lastIndexOf(QLatin1Char('.')) < 0
        || extension != m_pPrmCtrl->GetLibFileExtensionName().toLower())
        return false;
    m_strFileTitle = path;
    m_strPath = path;
    m_strFileName = path;
    // A short file or a foreign head is refused here without trying a conversion. The names set
    // above stay changed even then.
    if (!ReadWholeImage()) {
        DelTempBuff();
        return false;
    }
    const bool passed = ImageLoadable();
    if (passed)
        CopyAllBankToLibrary();
    DelTempBuff();
    return passed;
}

// Puts a copy of the duplicate template beside the saved library. Its bytes come from the
// installation folder unchanged and hold nothing of the voices.
void CLibFileQZBK::SaveDuplicateFile()
{
    if (m_Format.DuplicateFile.isEmpty())
        return;
    QByteArray bytes;
    if (!readWholeFile(InstallationFile(m_Format.DuplicateFile), bytes))
        return;
    const QFileInfo saved(m_strPath);
    // Takes the name up to its first dot and the last three characters of the template's name:
    // /a/My.Set.ext with the template extra.dup gives /a/My.dup. The null cause below leaves
    // m_strSaveError as the main save set it.
    const QString target = saved.absolutePath() + QLatin1Char('/')
        + saved.fileName().section(QLatin1Char('.'), 0, 0) + QLatin1Char('.')
        + m_Format.DuplicateFile.right(3);
    // A duplicate that cannot be written is no failure of the save.
    WriteFile(reinterpret_cast<unsigned char*>(bytes.data()), target,
              static_cast<unsigned long>(bytes.size()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Stream and memory

bool CLibFileQZBK::LibrarySave(QDataStream* stream)
{
    if (!stream || !NewTempBuff())
        return false;
    BuildImage();
    // writeBytes() puts a 32-bit length before the data, which the loading side reads and checks
    // itself.
    stream->writeBytes(reinterpret_cast<const char*>(m_pImage.get()),
                       static_cast<uint>(m_Common.fileSize));
    DelTempBuff();
    return stream->status() == QDataStream::Ok;
}

bool CLibFileQZBK::LibraryLoad(QDataStream* stream, unsigned char* destination)
{
    if (!stream)
        return false;
    quint32 length = 0;
    *stream >> length;
    // Any length but the template's size is refused before an image byte is read, and marks
    // the stream damaged: what follows the image cannot be found. So is a stream that ends
    // early. The image is made only for a length that fits.
    if (stream->status() == QDataStream::Ok && length != static_cast<quint32>(m_Common.fileSize))
        stream->setStatus(QDataStream::ReadCorruptData);
    if (stream->status() != QDataStream::Ok || !NewTempBuff()
        || stream->readRawData(reinterpret_cast<char*>(m_pImage.get()), m_Common.fileSize)
            != m_Common.fileSize) {
        DelTempBuff();
        return false;
    }
    // The image is checked but not copied to voice memory. `destination` receives it even if the
    // check fails, so the caller has to go by the result. LibraryLoad(source) can take such a
    // buffer further.
    const bool passed = ImageLoadable();
    if (destination)
        std::memcpy(destination, m_pImage.get(), static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return passed;
}

bool CLibFileQZBK::LibraryLoad(unsigned char* source)
{
    return LibraryLoad(source, 0);
}

bool CLibFileQZBK::LibraryLoad(unsigned char* source, unsigned long offset)
{
    if (!source || !NewTempBuff())
        return false;
    // The counterpart of saving to a buffer at an offset: the caller answers for fileSize readable
    // bytes from there.
    std::memcpy(m_pImage.get(), source + offset, static_cast<size_t>(m_Common.fileSize));
    const bool passed = ImageLoadable();
    if (passed)
        CopyAllBankToLibrary();
    DelTempBuff();
    return passed;
}
