/*
 * Builds, reads, writes and converts the byte image of a library, whose size, header texts, name
 * directory and voice areas are laid down by the main definition file. The layout is read at
 * construction and must be there before an image is made, since the offsets come from it. Saving
 * runs NewTempBuff, BuildImage, a write, DelTempBuff; loading fills the image, tests its length
 * and header text, and then copies the voices block by block into the voice memory, or has a
 * converter fill the image first. If the definition names the QZBK format, m_pQZBK takes over the
 * work. If the controller has a second one, a saved file holds that partner's image, this image
 * and a mute/solo trailer, in that order.
 */
#include "libraryfile.h"

#include "deflist.h"
#include "dialogs.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "libfileio.h"
#include "libfileqzbk.h"
#include "prmctrl.h"
#include "quarnfileconverter.h"
#include "regularfile.h"
#include "vcemem.h"
#include "vxatoktvxaconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"
#include "vxntoktvxaconverter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cstring>

// Marks the start of the mute/solo trailer. A trailer is accepted only if it begins with exactly
// these characters, so with a changed key the state in files already saved would no longer be
// restored.
const char CLibraryFile::kMuteSoloKey[] = "pibqbnzy:D3Q6IGL7-3150-68x5-O353-068R5T2PY5NV|";
// sizeof counts the terminating zero, hence the + 1; the trailer itself carries the key without
// it.
static_assert(sizeof(CLibraryFile::kMuteSoloKey) == CLibraryFile::kMuteSoloKeyLength + 1);

using LibFileIO::WaitCursor;

namespace {

// Lists of the layout hold at most this many lines: area counts are 16-bit.
constexpr int kMaxLayoutLines = 0x7FFF;

// Sizes a list to `count` default entries; false for a count out of range.
template <typename List>
bool sizeList(List& list, int count)
{
    // Zero passes and gives an empty list. The upper bound keeps the indexes within a short, to
    // which the copy loops cast them.
    if (count < 0 || count > kMaxLayoutLines)
        return false;
    // Cleared first, so that resize makes fresh default entries instead of keeping values from an
    // earlier read.
    list.clear();
    list.resize(count);
    return true;
}

// Keys "0" .. count - 1: the first token of each into `texts`.
bool readTextLines(CIniFileJob& job, QList<QString>& texts)
{
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < texts.size(); ++i) {
        // One line that cannot be read fails the whole list; the texts before it stay filled.
        if (!DefList::ReadLine(job, i, line))
            return false;
        job.Get1stStrToken(line, DefList::kDelimiters, texts[i]);
    }
    return true;
}

// The optional numbered list `sizeKey` of the selected section; absent: none.
bool readOptionalTexts(CIniFileJob& job, const char* sizeKey, int32_t& count,
                       QList<QString>& texts)
{
    int n = 0;
    count = 0;
    texts.clear();
    // An absent size key counts as success, so ReadLayout goes on with an empty list; only a bad
    // count or an unreadable line is a failure.
    if (!job.GetItem(sizeKey, n))
        return true;
    if (!sizeList(texts, n))
        return false;
    count = n;
    return readTextLines(job, texts);
}

// Selects the section and leaves it selected. ReadLayout depends on that: it reads ex_header_size
// straight after the file header, from the same section.
bool readHeader(CIniFileJob& job, const char* section, HEADER_INFO& header)
{
    char value[CIniFileJob::kValueSize];
    int offset = 0;
    int size = 0;
    if (!job.GetSection(section) || !job.GetItem("mem_offset", offset))
        return false;
    header.mem_offset = offset;
    if (!job.GetItem("mem_size", size))
        return false;
    header.mem_size = size;
    if (!job.GetItem("header", value))
        return false;
    job.Get1stStrToken(value, DefList::kDelimiters, header.header);
    return true;
}

// The numbers of a token line, in order; tokens past the end of the line give what the
// reader gives for them.
void readNumbers(CIniFileJob& job, const char* line, int* out, int count)
{
    // The reader keeps its place in the line between calls, so the first number must be taken
    // before the following ones, and no other line may be read in between.
    out[0] = job.Get1stNumToken(line, DefList::kDelimiters);
    for (int i = 1; i < count; ++i)
        out[i] = job.Get2ndNumToken();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and layout

CLibraryFile::CLibraryFile(CPrmCtrl* controller, QString path)
    : m_strPath(path), m_pPrmCtrl(controller)
{
    // Without a controller MakeData returns at once and the layout keeps its defaults: an image of
    // 0 bytes, no directory entries and no voice areas.
    if (controller) {
        m_pMidiFormat = controller->MidiFormat();
        m_pBlkAdrs = controller->BlkAdrs();
    }
    // Must come after the path and the controller are set: the definition file comes from the
    // controller, and a CLibFileQZBK made on the way is given both.
    MakeData();
    m_bConverted = false;
    m_pConverter = nullptr;
    CQuarnFileConverter::initialise();
}

CLibraryFile::~CLibraryFile()
{
    DeleteData();
    m_pQZBK.reset();
}

bool CLibraryFile::MakeData()
{
    if (!m_pPrmCtrl)
        return false;
    m_strDefPath = m_pPrmCtrl->MainDefinitionFile();
    CIniFileJob job(m_strDefPath);
    if (!job.Opened())
        return false;
    return ReadLayout(job);
}

// Reads the sections in a fixed order and stops at the first required key that is missing, so the
// records behind that point keep their defaults.
bool CLibraryFile::ReadLayout(CIniFileJob& job)
{
    char value[CIniFileJob::kValueSize];
    int number = 0;

    if (!job.GetSection("libraryfile_Com"))
        return false;
    if (!job.GetItem("file_extension", value))
        return false;
    m_Common.file_extension = QString::fromLatin1(value);
    if (!job.GetItem("file_filter_w", value))
        return false;
    m_Common.file_filter_w = QString::fromLatin1(value);
    if (!job.GetItem("file_filter_r", value))
        return false;
    m_Common.file_filter_r = QString::fromLatin1(value);
    if (!job.GetItem("fileSize", number))
        return false;
    // A negative size gives an empty image.
    m_Common.fileSize = std::max(number, 0);
    if (!readOptionalTexts(job, "ex_extensions_size", m_ExCommon.count, m_ExCommon.extensions))
        return false;
    // The format key is optional and compared with its case. For QZBK the reading ends here with
    // success: headers, directory and areas stay empty, and the presence of m_pQZBK is what the
    // other methods test to hand their work over.
    if (job.GetItem("fileFormat", value) && std::strcmp(value, "QZBK") == 0) {
        m_pQZBK = std::make_unique<CLibFileQZBK>(m_pPrmCtrl, m_strPath);
        return true;
    }

    if (!readHeader(job, "libraryfile_Header", m_FileHeader)
        || !readOptionalTexts(job, "ex_header_size", m_ExHeader.count, m_ExHeader.headers)
        || !readHeader(job, "libraryfile_VoiceHeader", m_VoiceHeader))
        return false;

    char line[CIniFileJob::kValueSize];
    if (!job.GetSection("libraryfile_Directory") || !job.GetItem("mem_offset", number))
        return false;
    m_Directory.mem_offset = number;
    if (!job.GetItem("mem_size", number))
        return false;
    m_Directory.mem_size = number;
    if (!job.GetItem("directorySize", number))
        return false;
    m_Directory.directorySize = number;
    // A size outside 0 to 32767 fails the layout here, before a line of the list is read.
    if (!job.GetItem("size", number) || !sizeList(m_Directory.entries, number))
        return false;
    for (int i = 0; i < m_Directory.entries.size(); ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        int n[3];
        // A line with the numbers 2, 128 and 1280 gives category 2 with 128 names, the first of
        // them 1280 bytes behind the directory's mem_offset.
        readNumbers(job, line, n, 3);
        _DIRCTORY_INFO& entry = m_Directory.entries[i];
        entry.category = static_cast<int16_t>(n[0]);
        entry.count = static_cast<int16_t>(n[1]);
        entry.offset = n[2];
    }

    if (!job.GetSection("library_Voice_Data") || !job.GetItem("mem_offset", number))
        return false;
    m_VoiceData.mem_offset = number;
    if (!job.GetItem("mem_size", number))
        return false;
    m_VoiceData.mem_size = number;
    // The count is narrowed to 16 bits before the range test, so 40000 becomes -25536 and is
    // refused.
    if (!job.GetItem("size", number) || !sizeList(m_VoiceData.areas, static_cast<int16_t>(number)))
        return false;
    for (int i = 0; i < m_VoiceData.areas.size(); ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        int n[5];
        // The order of the five numbers is fixed by the assignments below; the position of a line
        // in the list is the number of its area, and so of its voice category.
        readNumbers(job, line, n, 5);
        VOICEDATA_DATA& area = m_VoiceData.areas[i];
        area.first = static_cast<int16_t>(n[0]);
        area.count = static_cast<int16_t>(n[1]);
        area.offset = n[2];
        area.stride = n[3];
        area.blockList = n[4];
    }
    return true;
}

// Only the pointer changes hands: the layout and the block addresses stay those taken from the
// constructor's controller. The caller gets the previous controller back and can attach it again
// later.
CPrmCtrl* CLibraryFile::AttachPrmCtrl(CPrmCtrl* controller)
{
    CPrmCtrl* previous = m_pPrmCtrl;
    m_pPrmCtrl = controller;
    return previous;
}

// Judges by the name alone; several extensions share one code, and an unknown one gives -1. The
// codes 0, 2, 3 and 4 are also what GetContentFormatCode returns, while 1 and 5 come only from
// names.
int CLibraryFile::GetFormatCode(const QString& fileName)
{
    struct Format {
        const char* extension;
        int code;
    };
    static constexpr Format kFormats[] = {
        {"vxd", 0}, {"vxe", 1}, {"vxc", 2}, {"vxk", 2}, {"vxq", 2}, {"vxa", 3}, {"vxm", 3},
        {"vxn", 3}, {"vxb", 4}, {"vxp", 4}, {"vxt", 5}, {"vxr", 5},
    };
    // The last three characters, whether or not a dot stands before them: "Pads.VXK" gives "vxk"
    // and so code 2. A shorter name is compared whole.
    const QString extension = fileName.right(3).toLower();
    for (const Format& format : kFormats) {
        if (extension == QLatin1String(format.extension))
            return format.code;
    }
    return -1;
}

// Judges by the bytes, not the name: the converters are asked in turn and the first that knows the
// data decides, so the order of the tests matters if two of them would accept the same file.
int CLibraryFile::GetContentFormatCode(const unsigned char* data, qint64 length)
{
    // Tested before the length is narrowed to the int that the converters take.
    if (length < 0 || length > kMaxForeignFileSize)
        return -1;
    const int size = static_cast<int>(length);
    if (CVXDToVXAConverter::IsSourceFile(data, size))
        return 0;
    if (CVXCToVXAConverter::IsSourceFile(data, size))
        return 2;
    if (CVXBToVXAConverter::IsSourceFile(data, size))
        return 4;
    if (CVXAToKTVXAConverter::IsSourceFile(data, size)
        || CVXNToKTVXAConverter::IsSourceFile(data, size))
        return 3;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The image

uint32_t CLibraryFile::GetFileSize() const
{
    if (m_pQZBK)
        return m_pQZBK->GetFileSize();
    return static_cast<uint32_t>(m_Common.fileSize);
}

// Gives a zeroed image of fileSize bytes and frees any earlier one, so pointers into the old image
// end here. The zeros matter: BuildImage skips names, blocks and headers it cannot place and
// relies on those bytes being zero already.
bool CLibraryFile::NewTempBuff()
{
    if (m_pQZBK)
        return m_pQZBK->NewTempBuff();
    DelTempBuff();
    // At least one byte is allocated, so an empty image still has an address; a null pointer
    // stands for "no image" throughout the class. A failed allocation gives null instead of an
    // exception.
    m_pImage.reset(new (std::nothrow) unsigned char[std::max(m_Common.fileSize, 1)]());
    return m_pImage != nullptr;
}

void CLibraryFile::DelTempBuff()
{
    if (m_pQZBK)
        m_pQZBK->DelTempBuff();
    m_pImage.reset();
}

void CLibraryFile::CloseLibraryFile()
{
    DelTempBuff();
}

// Empties the lists together with their counts and drops the image. The plain offsets and sizes of
// the layout keep their values, so later accesses are stopped by the missing image or the empty
// lists.
void CLibraryFile::DeleteData()
{
    m_Directory.entries.clear();
    m_VoiceData.areas.clear();
    m_ExHeader.headers.clear();
    m_ExHeader.count = 0;
    m_ExCommon.extensions.clear();
    m_ExCommon.count = 0;
    m_pImage.reset();
}

bool CLibraryFile::IsVoiceData() const
{
    return m_pQZBK ? m_pQZBK->IsVoiceData() : m_pImage != nullptr;
}

// The bounds test for places in the image: null unless all `size` bytes lie inside it. With a
// fileSize of 100, offset 90 takes 10 bytes but not 11, and offset 100 with size 0 passes and
// points just behind the end, where nothing may be read.
unsigned char* CLibraryFile::ImageAt(qint64 offset, qint64 size) const
{
    // The size is compared with what is left behind the offset rather than added to it, so large
    // values cannot overflow the sum. The offset must have passed its own test first.
    if (!m_pImage || offset < 0 || size < 0 || offset > m_Common.fileSize
        || size > m_Common.fileSize - offset)
        return nullptr;
    return m_pImage.get() + offset;
}

// A text that does not fit into the image is left out as a whole, not cut.
void CLibraryFile::WriteText(const HEADER_INFO& header)
{
    const QByteArray text = header.header.toLatin1();
    if (unsigned char* at = ImageAt(header.mem_offset, text.size()))
        std::memcpy(at, text.constData(), static_cast<size_t>(text.size()));
}

void CLibraryFile::SetFileHeader()
{
    WriteText(m_FileHeader);
}

void CLibraryFile::SetVoiceHeader()
{
    WriteText(m_VoiceHeader);
}

void CLibraryFile::SetVoiceDirectory()
{
    if (!m_pPrmCtrl || !m_pImage)
        return;
    CVceMem* memory = m_pPrmCtrl->VceMem();
    const int size = m_Directory.directorySize;
    for (const _DIRCTORY_INFO& entry : std::as_const(m_Directory.entries)) {
        // An entry whose category the voice memory does not have is passed over, and its names
        // stay as they were in the image.
        if (entry.category < 0 || entry.category >= memory->GetCategoryCount() || size <= 0)
            continue;
        const VCEMEM_INFO info = memory->GetCategory(entry.category);
        for (int v = 0; v < info.voiceCount; ++v) {
            // Computed in 64 bits. With mem_offset 64, an entry offset of 320 and 16 bytes a name,
            // name 5 stands at 64 + 320 + 5 * 16 = 464.
            unsigned char* target = ImageAt(qint64(m_Directory.mem_offset) + entry.offset
                                                + qint64(v) * size,
                                            size);
            int voiceSize = 0;
            const uint8_t* voice = memory->GetVoiceMem(entry.category, static_cast<short>(v),
                                                       &voiceSize);
            uint8_t* name = nullptr;
            uint8_t length = 0;
            short instance = 0;
            // GetData comes last because it sets `name`, which is used below only when it
            // succeeded. A voice that fails a test is skipped without moving the names after it,
            // since each place is worked out from v.
            if (!target || !voice
                || !memory->GetData(entry.category, static_cast<short>(v), info.nameAdrs, name,
                                    length, instance, false, 0))
                continue;
            // The name and the bytes that follow it in the voice, as far as the voice goes.
            const qint64 left = voice + voiceSize - name;
            // With 16 bytes a name and only 12 bytes from the name to the end of the voice, 12 are
            // copied and the last 4 are set to zero.
            const auto n = static_cast<size_t>(std::clamp<qint64>(left, 0, size));
            std::memcpy(target, name, n);
            std::memset(target + n, 0, static_cast<size_t>(size) - n);
        }
    }
}

// Writes a single name from outside. `entry` is the index of the directory entry, not its
// category, and `source` must hold directorySize bytes, for that many are copied whatever the
// length of the name.
void CLibraryFile::SetVoiceDirectory(short entry, short slot, const unsigned char* source)
{
    if (entry < 0 || entry >= m_Directory.entries.size() || slot < 0 || !source)
        return;
    const qint64 size = m_Directory.directorySize;
    const qint64 at = qint64(m_Directory.mem_offset) + m_Directory.entries.at(entry).offset
        + slot * size;
    if (unsigned char* target = ImageAt(at, size))
        std::memcpy(target, source, static_cast<size_t>(size));
}

// Fills area k from category k, slot by slot. The result is true in every case; a voice that the
// memory does not have leaves its slot untouched.
bool CLibraryFile::SetVoiceData()
{
    for (int k = 0; k < m_VoiceData.areas.size(); ++k) {
        for (int s = 0; s < m_VoiceData.areas.at(k).count; ++s) {
            CopyLibraryToVoiceData(static_cast<short>(k), static_cast<short>(s),
                                   static_cast<short>(k), static_cast<short>(s));
        }
    }
    return true;
}

// Fills the image from the voice memory. It needs the image made by NewTempBuff: without one each
// step returns having written nothing.
void CLibraryFile::BuildImage()
{
    SetFileHeader();
    SetVoiceHeader();
    SetVoiceDirectory();
    SetVoiceData();
}

// ---------------------------------------------------------------------------------------------
// Block walks

qint64 CLibraryFile::SlotOffset(short area, short slot) const
{
    // Only the area is tested here, so that at() below is valid; a negative slot is left for the
    // callers to refuse.
    if (area < 0 || area >= m_VoiceData.areas.size())
        return -1;
    const VOICEDATA_DATA& data = m_VoiceData.areas.at(area);
    // With mem_offset 1000, an area offset of 200 and a stride of 50, slot 3 starts at 1000 + 200
    // + 3 * 50 = 1350.
    return qint64(m_VoiceData.mem_offset) + data.offset + qint64(slot) * data.stride;
}

// Visits the blocks of one slot in the order of the area's block list and hands `step` the block's
// address, its type, its place in the image and its size. Both copy directions use it, so they
// agree on where a block stands. False can also come after some steps have run, so a caller that
// needs the whole voice must test the result; an empty list gives true.
bool CLibraryFile::WalkSlot(
    short area, short slot,
    const std::function<bool(uint8_t*, short, unsigned char*, int)>& step) const
{
    qint64 position = SlotOffset(area, slot);
    if (position < 0 || slot < 0 || !m_pPrmCtrl || !m_pBlkAdrs || !m_pImage)
        return false;
    CEditorBlk* blocks = m_pPrmCtrl->EditorBlk();
    if (!blocks)
        return false;
    const int list = m_VoiceData.areas.at(area).blockList;
    const int n = m_pBlkAdrs->GetBlkAdrsSize(list);
    for (int i = 0; i < n; ++i) {
        const LIBVCEDATA_ADRS address = m_pBlkAdrs->GetVceDataFileBlk(list, i);
        const auto type = static_cast<short>(address.midiType);
        BLK block;
        BLKPRM parameter;
        // A block without an address or a description ends the walk: its size is unknown, and with
        // it the place of the blocks behind it.
        if (!address.adrs || !blocks->GetBlkPrm(type, address.adrs, block, parameter))
            return false;
        // The parameter's offset is a gap in front of the block, counted from the end of the
        // previous one. From a slot at 1000, a block of 40 bytes with gap 0 and one of 10 bytes
        // with gap 4 stand at 1000 and 1044, and the next is counted from 1054.
        position += parameter.offset;
        unsigned char* at = ImageAt(position, block.dataSize);
        if (!at || !step(address.adrs, type, at, block.dataSize))
            return false;
        position += block.dataSize;
    }
    return true;
}

// Copies from the voice memory into the image. The slot is found through `area`, the voice through
// `category` and `voice`; CopyVoiceDataToLibrary is the opposite direction.
void CLibraryFile::CopyLibraryToVoiceData(short category, short voice, short area, short slot)
{
    if (!m_pPrmCtrl || category < 0 || category >= m_VoiceData.areas.size())
        return;
    CVceMem* memory = m_pPrmCtrl->VceMem();
    int voiceSize = 0;
    const uint8_t* image = memory->GetVoiceMem(category, voice, &voiceSize);
    if (!image)
        return;
    WalkSlot(area, slot, [&](uint8_t* address, short, unsigned char* target, int size) {
        uint8_t* source = nullptr;
        short instance = 0;
        uint8_t length = 0;
        // A block the voice lacks leaves its bytes zero; one reaching past the voice is cut.
        if (memory->GetAdrsPos(category, voice, address, source, instance, length)) {
            // For a voice of 100 bytes, a block of 16 that begins at byte 90 gives 10 bytes; a
            // source at or past the end gives none.
            const auto n = static_cast<size_t>(
                std::clamp<qint64>(image + voiceSize - source, 0, size));
            std::memcpy(target, source, n);
        }
        // Goes on even if the voice lacks this block, so that the following blocks are still
        // written at their places.
        return true;
    });
}

// Copies one slot of the image into the voice memory, one block at a time, and can then look after
// a name that is already in use.
void CLibraryFile::CopyVoiceDataToLibrary(short area, short slot, short category, short voice,
                                          bool checkName)
{
    if (m_pQZBK) {
        m_pQZBK->CopyVoiceDataToLibrary(area, slot, category, voice);
        if (checkName)
            CheckVoiceName(category, voice);
        return;
    }
    if (!m_pPrmCtrl)
        return;
    CVceMem* memory = m_pPrmCtrl->VceMem();
    // Blocks handed over before a failure stay in the voice memory; there is no way back, only the
    // name check is left out.
    const bool complete =
        WalkSlot(area, slot, [&](uint8_t* address, short, unsigned char* source, int size) {
            memory->SetBulk(category, voice, address, source, size);
            return true;
        });
    if (complete && checkName)
        CheckVoiceName(category, voice);
}

void CLibraryFile::CopyBankToLibrary(short area)
{
    if (area < 0 || area >= m_VoiceData.areas.size())
        return;
    // Names are not checked here: a whole bank is taken over as it stands, duplicate names
    // included.
    for (int s = 0; s < m_VoiceData.areas.at(area).count; ++s)
        CopyVoiceDataToLibrary(area, static_cast<short>(s), area, static_cast<short>(s), false);
}

void CLibraryFile::CopyAllBankToLibrary()
{
    WaitCursor cursor;
    for (int k = 0; k < m_VoiceData.areas.size(); ++k)
        CopyBankToLibrary(static_cast<short>(k));
}

// Gives the voice another name if FindVoiceName reports its present one. The voice memory is
// written only when ChangeVoiceName succeeds; otherwise the name stays.
void CLibraryFile::CheckVoiceName(short category, short voice)
{
    if (!m_pPrmCtrl)
        return;
    CVceMem* memory = m_pPrmCtrl->VceMem();
    if (category < 0 || category >= memory->GetCategoryCount())
        return;
    QString name = memory->GetVoiceName(category, voice);
    if (!memory->FindVoiceName(category, name, voice))
        return;
    const VCEMEM_CATEGORYINFO info = memory->GetVoiceMemCategoryInfo(category);
    if (memory->ChangeVoiceName(category, name, info.nameLength))
        memory->SetVoiceName(category, voice, name);
}

// Packs the blocks of a slot one after the other, without the gaps that lie between them in the
// image: blocks of 40 and 10 bytes with a gap of 4 fill 50 bytes, not 54. `destination` must have
// room for the sum of the block sizes.
void CLibraryFile::CopyVoiceDataToBuff(short area, short slot, unsigned char* destination)
{
    if (m_pQZBK) {
        m_pQZBK->CopyVoiceDataToBuff(area, slot, destination);
        return;
    }
    if (!destination)
        return;
    WalkSlot(area, slot, [&](uint8_t*, short, unsigned char* source, int size) {
        std::memcpy(destination, source, static_cast<size_t>(size));
        destination += size;
        return true;
    });
}

// Gives the place of a slot and the block list that describes it. The pointer leads into the image
// and ends with it, at the next NewTempBuff or DelTempBuff.
unsigned char* CLibraryFile::GetVoiceAddress(short area, short slot, int& blockList)
{
    if (m_pQZBK)
        return m_pQZBK->GetVoiceAddress(area, slot, blockList);
    const qint64 at = SlotOffset(area, slot);
    // A negative offset also stands for an area that does not exist, so this test must come before
    // at() below.
    if (at < 0)
        return nullptr;
    const VOICEDATA_DATA& data = m_VoiceData.areas.at(area);
    blockList = data.blockList;
    // The slot must lie inside the image, as far as its stride reaches.
    return slot >= 0 ? ImageAt(at, std::max(data.stride, 0)) : nullptr;
}

LIBVCEDATA_ADRS CLibraryFile::GetVceDataFileBlk(int blockList, int index) const
{
    if (m_pQZBK)
        return m_pQZBK->GetVceDataFileBlk(blockList, index);
    // Without block addresses the result has a null address, which callers have to test for, as
    // WalkSlot does.
    return m_pBlkAdrs ? m_pBlkAdrs->GetVceDataFileBlk(blockList, index)
                      : LIBVCEDATA_ADRS{nullptr, -1};
}

// ---------------------------------------------------------------------------------------------
// Header tests

bool CLibraryFile::HeaderAt(const unsigned char* data, const QString& text) const
{
    // Compares a text at the place of the file header. The bounds are tested against fileSize, so
    // `data` must point to at least that many bytes. With a fileSize of 100 and mem_offset 96, a
    // text of 4 characters can match and one of 5 is refused.
    const QByteArray bytes = text.toLatin1();
    // An empty text would let any file pass.
    if (bytes.isEmpty() || m_FileHeader.mem_offset < 0
        || bytes.size() > qint64(m_Common.fileSize) - m_FileHeader.mem_offset)
        return false;
    return std::memcmp(data + m_FileHeader.mem_offset, bytes.constData(),
                       static_cast<size_t>(bytes.size()))
        == 0;
}

// The main header or one of the extra texts is enough; they are all looked for at the same offset.
bool CLibraryFile::CheckFileHeader(const unsigned char* data, bool) const
{
    if (!data)
        return false;
    if (HeaderAt(data, m_FileHeader.header))
        return true;
    return std::any_of(m_ExHeader.headers.cbegin(), m_ExHeader.headers.cend(),
                       [&](const QString& text) { return HeaderAt(data, text); });
}

bool CLibraryFile::CheckFileHeader(bool report) const
{
    // Without an image the pointer is null and the answer is false.
    return CheckFileHeader(m_pImage.get(), report);
}

// ---------------------------------------------------------------------------------------------
// Directory

bool CLibraryFile::GetDirBankData(short category, _DIRCTORY_INFO& entry,
                                  unsigned char*& names) const
{
    if (category < 0 || category >= m_Directory.entries.size())
        return false;
    // Entries are searched by their category, not indexed by it, so the lines of the definition
    // may stand in another order. The first match counts.
    for (const _DIRCTORY_INFO& e : m_Directory.entries) {
        // Set for each entry passed, so after a false result it may hold one of another category
        // and must not be used.
        entry = e;
        if (e.category == category) {
            // Names are read where SetVoiceDirectory writes them: at the entry's offset.
            names = ImageAt(qint64(m_Directory.mem_offset) + e.offset, 0);
            // Only the start of the names was tested, with a size of 0; who reads a name must test
            // its bytes as well, as GetDirectryName does.
            return names != nullptr;
        }
    }
    return false;
}

// The number of names, not of bytes. It comes from the layout, but is given only while an image is
// loaded; otherwise it is 0.
int CLibraryFile::GetDirectorySize(short category) const
{
    if (m_pQZBK)
        return m_pQZBK->GetDirectorySize(category);
    _DIRCTORY_INFO entry;
    unsigned char* names = nullptr;
    if (!m_pImage || !GetDirBankData(category, entry, names))
        return 0;
    return entry.count;
}

QString CLibraryFile::GetDirectryName(short category, short voice) const
{
    if (m_pQZBK)
        return m_pQZBK->GetDirectryName(category, voice);
    _DIRCTORY_INFO entry;
    unsigned char* names = nullptr;
    // The order of the tests matters: `entry` is filled by GetDirBankData, so its count may be
    // looked at only afterwards.
    if (!m_pImage || !m_pPrmCtrl || !GetDirBankData(category, entry, names) || voice < 0
        || voice >= entry.count)
        return QString();
    const CVceMem* memory = m_pPrmCtrl->VceMem();
    if (category >= memory->GetCategoryCount())
        return QString();
    const int length = memory->GetVoiceMemCategoryInfo(category).nameLength;
    // One byte of the buffer is kept for the terminating zero that strlen needs below.
    if (length > kNameBufferSize - 1)
        return QString();
    // A name never reaches into the next one.
    const int n = std::min(length, std::max(m_Directory.directorySize, 0));
    // The pointer is turned back into an offset so that ImageAt can test this very name. With 16
    // bytes a name, voice 3 lies 48 bytes behind the first.
    const qint64 at = (names - m_pImage.get()) + qint64(voice) * m_Directory.directorySize;
    const unsigned char* source = ImageAt(at, n);
    if (!source)
        return QString();
    char buffer[kNameBufferSize] = {};
    std::memcpy(buffer, source, static_cast<size_t>(n));
    // The name ends at its first zero byte, or after n characters if it has none, since the buffer
    // was zeroed beforehand.
    QString name = QString::fromLatin1(buffer, static_cast<qsizetype>(std::strlen(buffer)));
    // Spaces at the end are padding; a name made of spaces alone comes back empty.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

int CLibraryFile::GetConvertDirectorySize(short category) const
{
    if (m_pQZBK)
        return m_pQZBK->GetConvertDirectorySize(category);
    // After a conversion the converter knows how many voices the source file held, which can
    // differ from the count in the layout.
    if (m_bConverted && m_pConverter)
        return m_pConverter->GetBankSize(category);
    return GetDirectorySize(category);
}

bool CLibraryFile::IsConvertModule() const
{
    return m_pQZBK ? m_pQZBK->IsConvertModule() : m_bConverted;
}

CQuarnFileConverter* CLibraryFile::GetConvertModule() const
{
    return m_pQZBK ? m_pQZBK->GetConvertModule() : m_pConverter;
}

int CLibraryFile::GetConvertedFormatCode() const
{
    if (m_pQZBK)
        return m_pQZBK->GetConvertedFormatCode();
    return m_bConverted ? m_nConvertedFormat : -1;
}

bool CLibraryFile::IsLibraryLoad() const
{
    return m_pQZBK ? m_pQZBK->IsLibraryLoad() : m_bTrailerMissing;
}

QString CLibraryFile::GetFileName() const
{
    return m_pQZBK ? m_pQZBK->GetFileName() : m_strFileName;
}

QString CLibraryFile::GetLibFilePathName() const
{
    return m_pQZBK ? m_pQZBK->GetLibFilePathName() : m_strPath;
}

QString CLibraryFile::GetFileTitle() const
{
    return m_pQZBK ? m_pQZBK->GetFileTitle() : m_strFileTitle;
}

void CLibraryFile::SetLibFilePathName(QString path)
{
    if (m_pQZBK)
        m_pQZBK->SetLibFilePathName(path);
    else
        m_strPath = path;
}

// ---------------------------------------------------------------------------------------------
// Files

CPrmCtrl* CLibraryFile::Partner() const
{
    // Whether there is a second controller decides the file form: null means a single image
    // without a trailer.
    return m_pPrmCtrl ? m_pPrmCtrl->SecondPrmCtrl() : nullptr;
}

bool CLibraryFile::LibrarySaveAs()
{
    if (m_pQZBK)
        return m_pQZBK->LibrarySaveAs();
    if (!NewTempBuff())
        return false;
    // An empty image, as left by a layout that could not be read, must not be saved: it would
    // replace the file at the path with one that holds no voices.
    if (m_Common.fileSize == 0) {
        DelTempBuff();
        return false;
    }
    BuildImage();
    const bool written = WriteFile(m_pImage.get(), m_strPath,
                                   static_cast<unsigned long>(m_Common.fileSize));
    DelTempBuff();
    return written;
}

// Saves under the given path and leaves the object's own path as it is.
bool CLibraryFile::LibrarySave(QString path)
{
    if (m_pQZBK)
        return m_pQZBK->LibrarySave(path);
    if (!NewTempBuff())
        return false;
    bool written = false;
    {
        WaitCursor cursor;
        BuildImage();
        written = WriteFile(m_pImage.get(), path, static_cast<unsigned long>(m_Common.fileSize));
        DelTempBuff();
    }
    return written;
}

// Puts this image alone into the caller's memory, without the partner's image or the trailer. The
// buffer must hold offset + fileSize bytes.
bool CLibraryFile::LibrarySave(unsigned char* buffer, unsigned long offset)
{
    if (m_pQZBK)
        return m_pQZBK->LibrarySave(buffer, offset);
    if (!buffer || !NewTempBuff())
        return false;
    BuildImage();
    std::memcpy(buffer + offset, m_pImage.get(), static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return true;
}

bool CLibraryFile::WriteFile(const unsigned char* data, QString path, unsigned long length)
{
    if (!data)
        return false;
    // The old file is replaced only when every byte has been written.
    return LibFileIO::SaveFile(
        path,
        [&](QFileDevice& file) {
            // The multi-part form: the partner's image in front, the mute/solo trailer behind.
            CPrmCtrl* partner = Partner();
            // A temporary object writes the partner's image through the overload for an open file,
            // which adds no further partner or trailer. If it fails, nothing more is written and
            // the save as a whole fails.
            bool written = !partner || CLibraryFile(partner, path).WriteFile(&file);
            written = written
                && LibFileIO::WriteAll(file, reinterpret_cast<const char*>(data),
                                       static_cast<qint64>(length));
            // The trailer has to be the last thing in the file, because ReadFile looks for it by
            // counting back from the end.
            if (written && partner) {
                const std::string trailer = GetMuteSoloStatus();
                written =
                    LibFileIO::WriteAll(file, trailer.data(), static_cast<qint64>(trailer.size()));
            }
            return written;
        },
        &m_strSaveError);
}

QString CLibraryFile::SaveErrorText() const
{
    return m_pQZBK ? m_pQZBK->SaveErrorText() : m_strSaveError;
}

QString CLibraryFile::ReadErrorText() const
{
    return m_pQZBK ? m_pQZBK->ReadErrorText() : m_strReadError;
}

// Writes just this object's image at the file's present position, so that it can serve as one part
// of a larger file.
bool CLibraryFile::WriteFile(QFileDevice* file)
{
    if (m_pQZBK)
        return file && m_pQZBK->WriteQZBKFile(file);
    if (!file || !NewTempBuff())
        return false;
    BuildImage();
    const bool written =
        LibFileIO::WriteAll(*file, reinterpret_cast<const char*>(m_pImage.get()),
                            m_Common.fileSize);
    DelTempBuff();
    return written;
}

// Fills the buffer from the file at m_strPath. True says only that the file could be opened and,
// with a partner, that the partner's part was good; how much arrived is in m_nLastRead, which
// callers must compare with the size they need. With a partner this call already changes the voice
// memory and the mute/solo state.
bool CLibraryFile::ReadFile(unsigned char* buffer, unsigned long length)
{
    m_bMuteSoloRestored = false;
    if (m_pQZBK)
        return m_pQZBK->ReadFile(buffer, length);
    m_nLastRead = 0;
    m_strReadError.clear();
    if (!buffer)
        return false;
    // Whatever the file does not supply is zero.
    const auto wanted = static_cast<qint64>(length);
    // Zeroes from the last byte read to the end of the buffer. Before anything has been read
    // m_nLastRead is 0, so the whole buffer is cleared.
    const auto zeroTail = [&]() {
        std::memset(buffer + m_nLastRead, 0, static_cast<size_t>(wanted - m_nLastRead));
    };
    QFile file;
    const KtPlatform::TFileRead opened =
        KtPlatform::openRegularFile(file, m_strPath, kMaxForeignFileSize);
    if (!opened) {
        m_strReadError = opened.cause;
        zeroTail();
        return false;
    }
    CPrmCtrl* partner = Partner();
    if (!partner) {
        // read gives -1 on an error; the count is held at 0, for it serves as an offset in
        // zeroTail.
        m_nLastRead = std::max<qint64>(file.read(reinterpret_cast<char*>(buffer), wanted), 0);
        zeroTail();
        return true;
    }
    const qint64 size = file.size();
    CLibraryFile front(partner, m_strPath);
    // Reading the front part copies the partner's voices into its voice memory and leaves the file
    // positioned at the start of this image. The size is tested first, so a file too short for
    // that part changes nothing.
    if (size < front.GetFileSize() || !front.ReadFile(&file)) {
        zeroTail();
        return false;
    }
    // This image is read only if all of it is there: behind a front part of 1000 bytes, an image
    // of 500 needs a file of at least 1500. Otherwise m_nLastRead stays 0 and the buffer is
    // zeroed.
    if (size >= wanted + file.pos())
        m_nLastRead = std::max<qint64>(file.read(reinterpret_cast<char*>(buffer), wanted), 0);
    zeroTail();
    // Cleared before the trailer is looked for, so that a file without one does not keep the mutes
    // and solos of what was loaded before.
    ClearMuteSoloStatus();
    const qint64 back = file.pos();
    if (size > kMuteSoloSize && file.seek(size - kMuteSoloSize)) {
        char trailer[kMuteSoloSize] = {};
        file.read(trailer, kMuteSoloSize);
        const std::string status = ExtractMuteSoloStatus(trailer, kMuteSoloSize);
        if (!status.empty()) {
            SetMuteSoloStatus(status);
        } else {
            file.seek(back);
            m_bTrailerMissing = true;
        }
    }
    return true;
}

bool CLibraryFile::ReadFile(QFile* file)
{
    if (m_pQZBK)
        return file && m_pQZBK->ReadQZBKFile(file);
    // Reads from the file's present position and moves it on by fileSize bytes, which ReadFile for
    // a path relies on to find its own image.
    if (!file || !NewTempBuff())
        return false;
    // Only a complete image of this model is copied into the voice memory.
    const bool read = file->read(reinterpret_cast<char*>(m_pImage.get()), m_Common.fileSize)
            == m_Common.fileSize
        && CheckFileHeader(false);
    if (read)
        CopyAllBankToLibrary();
    DelTempBuff();
    return read;
}

// Reads the file again from the start and in full: a foreign file need not have the length of the
// image, so the bytes ReadFile took are not enough for a converter.
bool CLibraryFile::ConvertData()
{
    QByteArray bytes;
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(m_strPath, kMaxForeignFileSize, bytes);
    if (!read) {
        m_strReadError = read.cause;
        return false;
    }
    return ConvertData(reinterpret_cast<unsigned char*>(bytes.data()),
                       static_cast<unsigned long>(bytes.size()));
}

// Tries two targets: first the image itself, then, with a partner, a buffer that takes both images
// in one piece. On success this object's image holds the converted voices and the caller still has
// to copy them to the voice memory; the partner's are copied here. The image must exist already.
bool CLibraryFile::ConvertData(unsigned char* data, unsigned long length)
{
    CQuarnFileConverter* converter = nullptr;
    if (data && m_pImage && length <= static_cast<unsigned long>(kMaxForeignFileSize)
        && CQuarnFileConverter::ConvertFile(data, static_cast<int>(length), m_pImage.get(),
                                            m_Common.fileSize, converter)
        && converter) {
        m_bConverted = true;
        m_pConverter = converter;
        m_nConvertedFormat = GetContentFormatCode(data, static_cast<qint64>(length));
        return true;
    }
    CPrmCtrl* partner = Partner();
    if (data && m_pImage && partner && length <= static_cast<unsigned long>(kMaxForeignFileSize)) {
        CLibraryFile front(partner, m_strPath);
        // The buffer is laid out like the file, the partner's image first, so this object's image
        // begins at frontSize: with sizes of 1000 and 500 it takes the bytes from 1000 to 1499.
        const qint64 frontSize = front.GetFileSize();
        const qint64 total = frontSize + m_Common.fileSize + 4;
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[total]());
        if (buffer && front.NewTempBuff()
            && CQuarnFileConverter::ConvertFile(data, static_cast<int>(length), buffer.get(),
                                                static_cast<int>(total), converter)
            && converter) {
            std::memcpy(m_pImage.get(), buffer.get() + frontSize,
                        static_cast<size_t>(m_Common.fileSize));
            ClearMuteSoloStatus();
            // The source must be longer than a trailer, or the address counted back from its end
            // would lie before its start.
            if (length > static_cast<unsigned long>(kMuteSoloSize)) {
                const std::string status = ExtractMuteSoloStatus(
                    reinterpret_cast<const char*>(data) + length - kMuteSoloSize, kMuteSoloSize);
                if (!status.empty())
                    SetMuteSoloStatus(status);
            }
            // The partner's half has to be in its image before CopyAllBankToLibrary below reads it
            // from there.
            if (unsigned char* image = front.ImageAt(0, frontSize))
                std::memcpy(image, buffer.get(), static_cast<size_t>(frontSize));
            m_bConverted = true;
            m_pConverter = converter;
            m_nConvertedFormat = GetContentFormatCode(data, static_cast<qint64>(length));
            front.CopyAllBankToLibrary();
            front.DelTempBuff();
            return true;
        }
    }
    // After a failure the object counts as not converted, so directory sizes come from the layout
    // and not from a converter used earlier.
    m_bConverted = false;
    m_pConverter = nullptr;
    return false;
}

// Opens a file for looking into it: the image stays loaded on success, so names and single voices
// can be taken from it, and this object's voices are not copied to the voice memory.
bool CLibraryFile::OpenLibraryFile2()
{
    m_bConverted = false;
    m_pConverter = nullptr;
    if (m_pQZBK)
        return m_pQZBK->OpenLibraryFile2();
    const int size = m_Common.fileSize;
    // The file goes into a separate buffer first, so an image already loaded survives a file that
    // cannot be read or is cut short. It needs no zeroing, since ReadFile fills or clears all of
    // it.
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[std::max(size, 1)]);
    if (!scratch || !ReadFile(scratch.get(), static_cast<unsigned long>(size)))
        return false;
    // Tested on the buffer itself, which has not become the image yet.
    const bool ours = CheckFileHeader(scratch.get(), false);
    // A library file of this editor that ends early is damaged: not opened.
    if (ours && m_nLastRead < size)
        return false;
    // The file's bytes become the image as they are; another editor's file is converted over
    // them.
    m_pImage = std::move(scratch);
    if (ours)
        return true;
    WaitCursor cursor;
    // Headers and names of this model are laid over the foreign bytes before the converter writes
    // its voices.
    SetFileHeader();
    SetVoiceHeader();
    SetVoiceDirectory();
    if (ConvertData())
        return true;
    std::memset(m_pImage.get(), 0, static_cast<size_t>(size));
    DelTempBuff();
    return false;
}

bool CLibraryFile::OpenLibraryFile()
{
    // Reset here too, because NewTempBuff can fail before ReadFile runs, and CopyOrConvert would
    // then go by the count of an earlier file.
    m_nLastRead = 0;
    return NewTempBuff()
        && ReadFile(m_pImage.get(), static_cast<unsigned long>(m_Common.fileSize));
}

// Second half of loading, after OpenLibraryFile. A complete image with a known header is copied as
// it is; anything else goes to the converters. The image is released on each way out.
bool CLibraryFile::CopyOrConvert()
{
    // The count is needed besides the header: a file cut off behind its header would pass the
    // header test, and the zeros that fill the rest would be copied as voices.
    if (m_pImage && m_nLastRead >= m_Common.fileSize && CheckFileHeader(false)) {
        CopyAllBankToLibrary();
        DelTempBuff();
        return true;
    }
    if (!NewTempBuff())
        return false;
    WaitCursor cursor;
    // The new image starts out with the present voices, so what the converter does not overwrite
    // goes back to the voice memory unchanged.
    BuildImage();
    const bool converted = ConvertData();
    if (converted)
        CopyAllBankToLibrary();
    else
        std::memset(m_pImage.get(), 0, static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return converted;
}

bool CLibraryFile::LibraryLoad()
{
    m_bConverted = false;
    m_pConverter = nullptr;
    if (m_pQZBK)
        return m_pQZBK->LibraryLoad();
    // The result is not needed: if the file could not be read as an image, m_nLastRead falls short
    // and CopyOrConvert tries the converters.
    OpenLibraryFile();
    return CopyOrConvert();
}

bool CLibraryFile::OpenLibraryFile(QString path)
{
    SetLibFilePathName(path);
    // "C:\Sounds\Pads.vxk" gives the name "Pads.vxk".
    if (path.contains(QLatin1Char('\\')))
        m_strFileName = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    m_bConverted = false;
    m_pConverter = nullptr;
    if (m_pQZBK)
        return m_pQZBK->OpenLibraryFile(path);
    // With a partner, a file without the trailer is refused here before this object's voices are
    // touched; LibraryLoad does not ask for it.
    if (!OpenLibraryFile() || (Partner() && m_bTrailerMissing)) {
        DelTempBuff();
        return false;
    }
    return CopyOrConvert();
}

// Takes only files of this model: the extension is tested before anything is read, and a short or
// foreign file is refused rather than converted.
bool CLibraryFile::OpenPluginLibFile(QString path)
{
    if (m_pQZBK)
        return m_pQZBK->OpenPluginLibFile(path);
    // Without a dot lastIndexOf gives -1, so the whole path is compared and will not match an
    // ordinary extension.
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const auto accepted = [&](const QString& name) {
        // An empty name must not count, or a path that ends in a dot would be accepted.
        return !name.isEmpty() && extension == name.toLower();
    };
    if (!(m_pPrmCtrl && accepted(m_pPrmCtrl->GetLibFileExtensionName()))
        && std::none_of(m_ExCommon.extensions.cbegin(), m_ExCommon.extensions.cend(), accepted))
        return false;
    m_strPath = path;
    m_strFileName = path;
    m_strFileTitle = path;
    if (!OpenLibraryFile()) {
        DelTempBuff();
        return false;
    }
    const bool passed = m_nLastRead >= m_Common.fileSize && CheckFileHeader(true);
    if (passed)
        CopyAllBankToLibrary();
    DelTempBuff();
    return passed;
}

void CLibraryFile::FileError(QString, int) {}

// ---------------------------------------------------------------------------------------------
// Stream form

bool CLibraryFile::LibrarySave(QDataStream* stream)
{
    if (m_pQZBK)
        return m_pQZBK->LibrarySave(stream);
    if (!stream || !NewTempBuff())
        return false;
    BuildImage();
    // writeBytes puts the length in front as 32 bits; LibraryLoad reads it back and compares it
    // with fileSize. Unlike a file, the stream does not get the partner's image.
    stream->writeBytes(reinterpret_cast<const char*>(m_pImage.get()),
                       static_cast<uint>(m_Common.fileSize));
    if (Partner()) {
        const std::string trailer = GetMuteSoloStatus();
        stream->writeBytes(trailer.data(), static_cast<uint>(trailer.size()));
    }
    DelTempBuff();
    return stream->status() == QDataStream::Ok;
}

bool CLibraryFile::LibraryLoad(QDataStream* stream, unsigned char* destination)
{
    if (m_pQZBK)
        return m_pQZBK->LibraryLoad(stream, destination);
    if (!stream)
        return false;
    quint32 length = 0;
    *stream >> length;
    // Only a whole image is read: any other length is refused before an image byte is read
    // (a shorter one would leave the rest of the image zero and lose its voices), and the
    // stream is marked damaged, for what follows the image cannot be found. A stream that ends
    // before its length is refused too. The image is made only for a length that fits.
    if (stream->status() == QDataStream::Ok && length != static_cast<quint32>(m_Common.fileSize))
        stream->setStatus(QDataStream::ReadCorruptData);
    if (stream->status() != QDataStream::Ok || !NewTempBuff()
        || stream->readRawData(reinterpret_cast<char*>(m_pImage.get()), static_cast<int>(length))
            != static_cast<int>(length)) {
        DelTempBuff();
        return false;
    }
    ClearMuteSoloStatus();
    // The trailer is optional on reading: a stream that ends after the image is accepted and
    // leaves all mutes and solos off.
    if (Partner() && stream->device() && !stream->device()->atEnd()) {
        quint32 size = 0;
        *stream >> size;
        if (size == static_cast<quint32>(kMuteSoloSize)) {
            // Zeroed, so that a trailer cut short fails the test for the key or reads as "off" for
            // the parts that are missing.
            char trailer[kMuteSoloSize] = {};
            stream->readRawData(trailer, kMuteSoloSize);
            m_bMuteSoloRestored = false;
            const std::string status = ExtractMuteSoloStatus(trailer, kMuteSoloSize);
            if (!status.empty())
                SetMuteSoloStatus(status);
        }
    }
    const bool passed = CheckFileHeader(false);
    // The caller gets the image even if its header was refused, so the result has to be looked at
    // before the bytes are used. The voices are not copied to the voice memory here; LibraryLoad
    // for a memory block does that.
    if (destination)
        std::memcpy(destination, m_pImage.get(), static_cast<size_t>(m_Common.fileSize));
    DelTempBuff();
    return passed;
}

// `source` must hold fileSize bytes. It is copied first, because the header test and the block
// walks work on the object's own image.
bool CLibraryFile::LibraryLoad(unsigned char* source)
{
    if (m_pQZBK)
        return m_pQZBK->LibraryLoad(source);
    if (!source || !NewTempBuff())
        return false;
    std::memcpy(m_pImage.get(), source, static_cast<size_t>(m_Common.fileSize));
    const bool passed = CheckFileHeader(false);
    if (passed)
        CopyAllBankToLibrary();
    DelTempBuff();
    return passed;
}

// Counterpart of LibrarySave with a buffer: the same offset finds the image again.
bool CLibraryFile::LibraryLoad(unsigned char* source, unsigned long offset)
{
    if (m_pQZBK)
        return m_pQZBK->LibraryLoad(source, offset);
    return source && LibraryLoad(source + offset);
}

// ---------------------------------------------------------------------------------------------
// Mute/solo trailer

void CLibraryFile::ClearMuteSoloStatus()
{
    if (!m_pPrmCtrl)
        return;
    for (int part = 0; part < kMuteSoloParts; ++part) {
        m_pPrmCtrl->SetMuteStatus(part, false, false);
        m_pPrmCtrl->SetSoloStatus(part, false, false);
    }
}

// The key, then two characters for each part, mute before solo. With part 0 muted and part 1 solo
// the text behind the key begins "M..S". Its length has to equal kMuteSoloSize, since the readers
// take exactly that many bytes.
std::string CLibraryFile::GetMuteSoloStatus() const
{
    std::string trailer(kMuteSoloKey, kMuteSoloKeyLength);
    for (int part = 0; part < kMuteSoloParts; ++part) {
        trailer += m_pPrmCtrl && m_pPrmCtrl->IsMuteStatus(part) ? 'M' : '.';
        trailer += m_pPrmCtrl && m_pPrmCtrl->IsSoloStatus(part) ? 'S' : '.';
    }
    return trailer;
}

std::string CLibraryFile::ExtractMuteSoloStatus(const char* data, unsigned long length)
{
    // The length is tested before the key is compared, so no byte behind the data is read. An
    // empty string means there is no trailer.
    if (!data || length < static_cast<unsigned long>(kMuteSoloSize)
        || std::memcmp(data, kMuteSoloKey, kMuteSoloKeyLength) != 0)
        return std::string();
    return std::string(data, kMuteSoloSize);
}

void CLibraryFile::SetMuteSoloStatus(const std::string& trailer)
{
    if (!m_pPrmCtrl || trailer.size() < static_cast<size_t>(kMuteSoloSize)
        || trailer.compare(0, kMuteSoloKeyLength, kMuteSoloKey) != 0)
        return;
    for (int part = 0; part < kMuteSoloParts; ++part) {
        // Part 2 has its mute at key length + 4 and its solo at key length + 5. Any character
        // other than the expected letter switches the state off, so each part is set either way.
        m_pPrmCtrl->SetMuteStatus(part, trailer[kMuteSoloKeyLength + 2 * part] == 'M', false);
        m_pPrmCtrl->SetSoloStatus(part, trailer[kMuteSoloKeyLength + 2 * part + 1] == 'S', false);
    }
    m_bMuteSoloRestored = true;
}

// ---------------------------------------------------------------------------------------------
// The console's file actions

void CLibraryFile::TellFileError(QWidget* parent, const char* text, const QString& path,
                                 const QString& cause)
{
    // `text` is the English source text and the key for its translation, so it must match the
    // translation files to the letter.
    QString message = QCoreApplication::translate("@default", text);
    // A known cause goes on a second line behind the path; without one the message is the
    // translated text alone.
    if (!cause.isEmpty())
        message += QLatin1Char('\n')
            + (path.isEmpty() ? cause : path + QLatin1String(": ") + cause);
    NS_Utilities::CDialogs::current().message(
        QMessageBox::Information, parent, QCoreApplication::translate("@default", "KT5/KT7 Editor"),
        message, QMessageBox::Ok, QMessageBox::Ok);
}

void CLibraryFile::TellOpenError(QWidget* parent, const QString& path, const QString& readCause)
{
    QString cause = readCause;
    // No cause means that the file could be read but its content was refused, so the reason is
    // worked out here from its size.
    if (cause.isEmpty()) {
        cause = QFileInfo(path).size() == 0
            ? QCoreApplication::translate("@default",
                                          "The file is empty. Choose a file that holds voices.")
            : QCoreApplication::translate("@default",
                                          "The file holds no voices this editor reads: it is "
                                          "damaged, cut short or of another kind. Choose another "
                                          "file.");
    }
    TellFileError(parent, "Error opening file", path, cause);
}

bool CLibraryFile::SaveLibraryFileAs(CPrmCtrl* controller, const QString& path, QWidget* parent)
{
    CLibraryFile file(controller, path);
    if (!file.LibrarySaveAs()) {
        TellFileError(parent, "Error saving file", path, file.SaveErrorText());
        return false;
    }
    // Set only after the save, because saving puts a new file in the place of the old one.
    LibFileIO::SetFinderTypeAndCreator(path, kFileType, kFileCreator);
    return true;
}

// The caller owns the returned object and must delete it. On null the user has already been told
// why.
CLibraryFile* CLibraryFile::OpenImportFile(CPrmCtrl* controller, const QString& path,
                                           QWidget* parent)
{
    auto file = std::make_unique<CLibraryFile>(controller, path);
    if (!file->OpenLibraryFile2()) {
        TellOpenError(parent, path, file->ReadErrorText());
        return nullptr;
    }
    return file.release();
}
