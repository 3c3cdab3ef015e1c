/*
 * Loads categories of stored voices from an ini description and copies voice bytes between their
 * images and the block store's edit data. MakeList builds the lists that the other methods read,
 * so InitSet must run before it with blocks and formats. A voice image is one flat buffer holding
 * its category's blocks end to end; Locate turns a MIDI address into a place in it for the get,
 * set and name methods, while whole voices go through layoutSpans and CopyLayout. The lists own
 * raw memory that DeleteList releases. Preset voices can also be written to a cache file and read
 * back.
 */
#include "vcemem.h"

#include "blkadrs.h"
#include "deflist.h"
#include "editorblk.h"
#include "hdr.h"
#include "inifilejob.h"
#include "mem.h"
#include "midiformat.h"
#include "modulepath.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "regularfile.h"
#include "replacedfile.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Where one block of a voice layout lies: in a voice image and in the block store's data.
struct LayoutSpan {
    // Taken from the category's layout entry, so it stays the same when a smaller board block
    // shortens the span.
    int32_t offset = 0;  // in the voice image
    size_t size = 0;
    // Not null in a span made by layoutSpans, which leaves out blocks without edit data. It points
    // at the entry's address inside the block, which need not be the block's start.
    uint8_t* edit = nullptr;
    uint8_t* def = nullptr;    // null when the block has none
    uint8_t* second = nullptr; // null when the block has none
};

// The blocks of `info`'s layout that the block store holds, with edit data. A board block may be
// smaller than the main block the layout reserves: its span is cut to what it holds.
QList<LayoutSpan> layoutSpans(const CEditorBlk* blocks, const VCEMEM_INFO& info)
{
    // The spans hold raw pointers into whichever blocks the store finds now, so they are built
    // just before a copy and not kept between calls.
    QList<LayoutSpan> spans;
    if (!blocks || !info.blocks)
        return spans;
    for (const VCEMEM_ADRS& entry : *info.blocks) {
        BLK block;
        BLKPRM param;
        if (!blocks->GetBlkPrm(entry.midiType, entry.adrs, block, param) || !block.editData)
            continue;
        // An entry of 64 bytes whose block now holds 40, at parameter offset 0, gives a span of
        // 40; the other 24 bytes of the voice image are left alone by the copy. An entry that
        // reserved no bytes gives 0 and is skipped.
        const int n = std::min(entry.size, block.dataSize - param.offset);
        if (n <= 0)
            continue;
        // The same parameter offset is applied to all three buffers, so one span size serves them
        // all; a missing buffer stays null instead of becoming a small bogus pointer.
        const auto at = [&param](uint8_t* data) { return data ? data + param.offset : nullptr; };
        spans.append({entry.offset, static_cast<size_t>(n), at(block.editData), at(block.defData),
                      at(block.secondData)});
    }
    return spans;
}

constexpr char kCategoryList[] = "voice_memory_category";
constexpr char kDuplicateList[] = "duplicate_blk";
constexpr char kTemplateList[] = "voice_memory_template";

// Counts of [duplicate_blk] and [voice_memory_template] are one byte wide.
constexpr int kByteCountMask = 0xFF;

bool readInt(CIniFileJob& job, const char* key, int& out)
{
    return job.GetItem(key, out);
}

// An optional key: `out` keeps its default when the key is missing.
void readOptional(CIniFileJob& job, const char* key, int& out)
{
    int value = 0;
    if (job.GetItem(key, value))
        out = value;
}

} // namespace

// The lists hold raw pointers, so their memory is released only by walking them.
CVceMem::~CVceMem()
{
    DeleteList();
}

// The three objects are kept as plain pointers and are not deleted here, so they must outlive
// their use by this class. MakeList stops without blocks or formats; without a controller, the
// edit buffer's category is taken as -1 and memory sizes as 0.
void CVceMem::InitSet(CEditorBlk* blocks, CMidiFormat* formats, CPrmCtrl* controller)
{
    m_blocks = blocks;
    m_formats = formats;
    m_controller = controller;
    m_tempVoice = QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Building

void CVceMem::FreeCategory(VCEMEM_INFO& info)
{
    CMem mem;
    mem.DeleteChar(info.name);
    mem.DeleteByte(info.cateAdrs);
    mem.DeleteByte(info.nameAdrs);
    if (info.blocks) {
        for (VCEMEM_ADRS& entry : *info.blocks)
            mem.DeleteByte(entry.adrs);
        delete info.blocks;
    }
    if (info.voices) {
        for (uint8_t* voice : *info.voices)
            mem.DeleteByte(voice);
        delete info.voices;
    }
    // Clears the pointers just released, so that nothing stale is left in the entry.
    info = VCEMEM_INFO();
}

// Releases what MakeList built and drops the temporary voice. Pointers handed out earlier by
// GetVoiceMem, GetInitVoiceData, GetVoiceCateAdrs or GetWriteParamInfo are dead afterwards.
void CVceMem::DeleteList()
{
    CMem mem;
    for (VCEMEM_INFO& info : m_categories)
        FreeCategory(info);
    m_categories.clear();
    qDeleteAll(m_initVoices);
    m_initVoices.clear();
    for (VCEMEM_DUPLICATE_ADRS& duplicate : m_duplicates) {
        mem.DeleteByte(duplicate.first);
        mem.DeleteByte(duplicate.second);
    }
    m_duplicates.clear();
    for (PARAM_INFO* info : std::as_const(m_templates)) {
        // A template whose section was not found is stored as null to hold its place in the list.
        if (!info)
            continue;
        for (PARAM_BLKADRINFO& line : info->lines) {
            for (uint8_t* address : {line.adrs1, line.adrs2, line.adrs3, line.adrs4})
                mem.DeleteByte(address);
        }
        delete info;
    }
    m_templates.clear();
    m_templateNames.clear();
    for (VCEMEM_MEM_INFO& limit : m_memLimits)
        mem.DeleteByte(limit.adrs);
    m_memLimits.clear();
    m_tempVoice = QByteArray();
}

// Reads the whole description in a fixed order: categories, then duplicates and templates, which
// need the address length that the categories leave in adrLen. After a failure the lists may be
// partly filled; the next MakeList or the destructor releases them.
bool CVceMem::MakeList(QString path)
{
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    if (!m_blocks || !m_formats || !job.Opened())
        return CIniFileJob::FileJobErr();
    // The category MIDI type's address length of the last category read; [duplicate_blk] and
    // the templates are read with it.
    int adrLen = 0;
    if (!DefList::ReadSubSections(job, kCategoryList, [&]() {
            return ReadCategory(job, adrLen);
        }))
        return CIniFileJob::FileJobErr();
    // Must come before SetInitVoiceData, which takes its snapshots from voice 0 of each category:
    // without this step the snapshots would hold the zeros that ReadCategory put there.
    InitBlk();
    // The duplicates section may be missing altogether, but once present it has to be readable.
    // The templates section below is required.
    if (job.GetSection(kDuplicateList) && !ReadDuplicates(job, adrLen))
        return CIniFileJob::FileJobErr();
    if (!ReadTemplates(job, adrLen))
        return CIniFileJob::FileJobErr();
    SetInitVoiceData(false);
    return true;
}

// "key=type,hex address,third,fourth". The address has the length of its own MIDI type, which
// must be usable.
bool CVceMem::ReadAddress(CIniFileJob& job, const char* key, int& type, uint8_t** address,
                          int& third, int& fourth, int& length)
{
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    if (!job.GetItem(key, line))
        return false;
    // The job keeps its place in the line between token calls, so the tokens have to be fetched in
    // the order in which they are written.
    type = job.Get1stNumToken(line, DefList::kDelimiters);
    job.Get2ndStrToken(hex);
    third = job.Get2ndNumToken();
    fourth = job.Get2ndNumToken();
    length = m_formats->GetAdrLen(type);
    // The length is tested first, so no address is allocated for a MIDI type without a usable
    // length. On success the caller owns the bytes at *address.
    return length > 0 && DefList::NewHexBytes(hex, length, address);
}

// Appends one category and fills it from the current section. Only adrLen goes back to the caller:
// it is the length of voice_cate_adrs, and the block lines, the memory limit, the duplicates and
// the templates are all read with it.
bool CVceMem::ReadCategory(CIniFileJob& job, int& adrLen)
{
    // Appended before anything is read, so that DeleteList finds and releases whatever was
    // allocated if a later key fails.
    m_categories.append(VCEMEM_INFO());
    VCEMEM_INFO& info = m_categories.last();
    char text[CIniFileJob::kValueSize];
    int current = 0, edit = 0, count = 0, tmpl = 0;
    int nameType = 0, nameLength = 0, nameToken4 = 0, nameAdrLen = 0;
    int cateType = 0, cateToken3 = 0, cateToken4 = 0;
    if (!readInt(job, "current", current) || !job.GetItem("name", text)
        || !CMem().NewSetChar(text, &info.name, 64)
        || !ReadAddress(job, "voice_name_adrs", nameType, &info.nameAdrs, nameLength, nameToken4,
                        nameAdrLen)
        || !ReadAddress(job, "voice_cate_adrs", cateType, &info.cateAdrs, cateToken3, cateToken4,
                        adrLen)
        || !readInt(job, "voice_num", count) || !readInt(job, "template", tmpl)
        || !readInt(job, "edit", edit))
        return false;
    // Names are found through the category's blocks, whose addresses have the category's
    // length: a name address of another length could not be compared.
    if (nameAdrLen != adrLen)
        return false;
    info.current = current != 0;
    info.edit = edit != 0;
    info.nameMidiType = static_cast<uint8_t>(nameType);
    info.nameLength = static_cast<uint8_t>(nameLength);
    info.nameToken4 = static_cast<int16_t>(nameToken4);
    info.cateMidiType = static_cast<uint8_t>(cateType);
    info.cateToken3 = static_cast<uint8_t>(cateToken3);
    info.cateToken4 = static_cast<int16_t>(cateToken4);
    // Kept in one byte, so a category has at most 255 voices, and the cache record can hold the
    // count in a single byte too.
    info.voiceCount = static_cast<uint8_t>(count);
    info.tmpl = static_cast<uint8_t>(tmpl);
    // Values used when a key is missing: names may repeat, the initial voice is refreshed from
    // voice 0, the category is not a preset one, it has no bulk-out list (-1), and names are not
    // cut (-1).
    int duplicate = 1, defNo = 0, preset = 0, bulkOut = -1, defLen = -1;
    readOptional(job, "name_duplicate", duplicate);
    readOptional(job, "voice_def_no", defNo);
    readOptional(job, "preset_voice", preset);
    readOptional(job, "bulk_out_list", bulkOut);
    readOptional(job, "voice_name_def_len", defLen);
    info.name_duplicate = duplicate != 0;
    info.voice_def_no = static_cast<int16_t>(defNo);
    info.preset_voice = preset != 0;
    info.bulk_out_list = static_cast<int16_t>(bulkOut);
    info.voice_name_def_len = static_cast<int16_t>(defLen);

    if (!ReadBlockLines(job, info, adrLen))
        return false;
    // The list gets one entry per voice even for a current category, whose entries stay null.
    // Voice then returns null for these, and the methods that need a stored image refuse them.
    info.voices = new QList<uint8_t*>();
    for (int v = 0; v < info.voiceCount; ++v) {
        uint8_t* voice = nullptr;
        if (!info.current) {
            if (!CMem().NewByte(&voice, info.voiceSize))
                return false;
            // Bytes that no edit data covers keep this zero, since InitBlk copies only the spans
            // it finds.
            std::memset(voice, 0, static_cast<size_t>(info.voiceSize));
        }
        info.voices->append(voice);
    }
    return ReadMemoryLimit(job, adrLen);
}

// Lines "type,hex address". A line in no block reserves no bytes.
bool CVceMem::ReadBlockLines(CIniFileJob& job, VCEMEM_INFO& info, int adrLen)
{
    int count = 0;
    if (!DefList::ReadSize(job, count))
        return false;
    info.blocks = new QList<VCEMEM_ADRS>();
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    // Wider than the stored offset, so the sum can pass INT32_MAX and be caught instead of
    // wrapping round.
    int64_t offset = 0;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        VCEMEM_ADRS entry;
        entry.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        job.Get2ndStrToken(hex);
        // The block store reads an address with its type's length.
        if (m_formats->GetAdrLen(entry.midiType) != adrLen
            || !DefList::NewHexBytes(hex, adrLen, &entry.adrs))
            return false;
        // Running sum of the sizes so far. Lines whose blocks hold 100, 0 and 50 bytes get offsets
        // 0, 100 and 100, and the voice size becomes 150. The check at the end of the previous
        // pass ensures that the value fits.
        entry.offset = static_cast<int32_t>(offset);
        BLK block;
        int index = -1;
        if (m_blocks->GetBlk(entry.midiType, entry.adrs, block, index)) {
            // The lookup substitutes a selected board's block; the layout reserves the main one.
            const BLK* main = m_blocks->GetBlkAt(index);
            // Kept so that Locate can tell by index whether an address falls in this entry's
            // block, even when it is not the block's first address.
            entry.blockIndex = index;
            entry.size = main ? main->dataSize : 0;
        }
        info.blocks->append(entry);
        offset += entry.size;
        if (offset > INT32_MAX)
            return false;
    }
    info.voiceSize = static_cast<int32_t>(offset);
    return true;
}

// Reads the optional memory limit of the category just read. Both keys are needed: with
// MemoryMaxSize alone the entry stays at its defaults, and IsMemoryCheck reports no limit.
bool CVceMem::ReadMemoryLimit(CIniFileJob& job, int adrLen)
{
    VCEMEM_MEM_INFO limit;
    int maxSize = 0;
    if (job.GetItem("MemoryMaxSize", maxSize)) {
        char line[CIniFileJob::kValueSize];
        char hex[CIniFileJob::kValueSize];
        if (job.GetItem("MemoryAddress", line)) {
            limit.maxSize = maxSize;
            limit.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
            job.Get2ndStrToken(hex);
            if (m_formats->GetAdrLen(limit.midiType) != adrLen
                || !DefList::NewHexBytes(hex, adrLen, &limit.adrs))
                return false;
        }
    }
    // Appended even when there is no limit, because m_memLimits is indexed by category number.
    m_memLimits.append(limit);
    return true;
}

// Lines "type,first,second".
bool CVceMem::ReadDuplicates(CIniFileJob& job, int adrLen)
{
    int count = 0;
    if (!job.GetItem("size", count))
        return false;
    count &= kByteCountMask;
    char line[CIniFileJob::kValueSize];
    char first[CIniFileJob::kValueSize];
    char second[CIniFileJob::kValueSize];
    int32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        VCEMEM_DUPLICATE_ADRS duplicate;
        duplicate.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        job.Get2ndStrToken(first);
        job.Get2ndStrToken(second);
        if (adrLen == 0 || m_formats->GetAdrLen(duplicate.midiType) != adrLen
            || !DefList::NewHexBytes(first, adrLen, &duplicate.first)
            || !DefList::NewHexBytes(second, adrLen, &duplicate.second)) {
            // The entry is not in the list yet, so DeleteList would not find a first address that
            // was allocated before the second one failed.
            CMem().DeleteByte(duplicate.first);
            return false;
        }
        // Total size of the blocks found for the earlier lines: with blocks of 40 and 24 bytes the
        // offsets are 0 and 40, and a third line gets 64. A first address in no block adds
        // nothing.
        duplicate.offset = sum;
        BLK block;
        if (m_blocks->GetBlk(duplicate.midiType, duplicate.first, block))
            sum += block.dataSize;
        m_duplicates.append(duplicate);
    }
    return true;
}

// Template lines "type,hex,hex,hex,hex,step".
bool CVceMem::ReadTemplates(CIniFileJob& job, int adrLen)
{
    int count = 0;
    QList<QByteArray> names;
    if (!job.GetSection(kTemplateList) || !job.GetItem("size", count)
        || !DefList::ReadNames(job, count & kByteCountMask, names))
        return false;
    // The names go in before any template is read; the loop below then appends exactly one entry
    // per name, so a name and its template share an index.
    for (const QByteArray& name : names)
        m_templateNames.append(QString::fromLatin1(name));
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    for (const QByteArray& name : names) {
        if (!job.GetSection(name.constData(), kTemplateList)) {
            // Keeps the numbering intact: GetWriteParamInfo returns null for this number, and the
            // templates after it stay in line with their names.
            m_templates.append(nullptr);
            continue;
        }
        auto* info = new PARAM_INFO();
        // Handed to the list before it is filled, so a return in the loop below loses nothing. The
        // same holds for each line, which is appended before its addresses are allocated.
        m_templates.append(info);
        int lines = 0;
        if (!DefList::ReadSize(job, lines))
            return false;
        for (int i = 0; i < lines; ++i) {
            if (!DefList::ReadLine(job, i, line))
                return false;
            info->lines.append(PARAM_BLKADRINFO());
            PARAM_BLKADRINFO& item = info->lines.last();
            item.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
            for (uint8_t** address : {&item.adrs1, &item.adrs2, &item.adrs3, &item.adrs4}) {
                job.Get2ndStrToken(hex);
                if (!DefList::NewHexBytes(hex, adrLen, address))
                    return false;
            }
            item.step = job.Get2ndNumToken();
        }
    }
    return true;
}

// Fills each stored voice with the block store's present edit data. Current categories are passed
// over because they have no images.
bool CVceMem::InitBlk()
{
    // Every voice takes the same edit data, so each category's layout is looked up once.
    for (int c = 0; c < m_categories.size(); ++c) {
        const VCEMEM_INFO& info = m_categories.at(c);
        if (info.current)
            continue;
        const QList<LayoutSpan> spans = layoutSpans(m_blocks, info);
        for (int v = 0; v < info.voiceCount; ++v) {
            uint8_t* image = Voice(c, v);
            for (const LayoutSpan& span : spans) {
                if (image)
                    std::memcpy(image + span.offset, span.edit, span.size);
            }
        }
    }
    return true;
}

// With refresh false, rebuilds the snapshots from voice 0, one for each category marked edit. With
// refresh true, keeps the snapshots and overwrites their bytes from the voice numbered
// voice_def_no, so later changes to that voice reach InitVoiceMem only after such a call.
void CVceMem::SetInitVoiceData(bool refresh)
{
    if (!refresh) {
        qDeleteAll(m_initVoices);
        m_initVoices.clear();
        for (int c = 0; c < m_categories.size(); ++c) {
            const VCEMEM_INFO& info = m_categories.at(c);
            if (!info.edit)
                continue;
            auto* init = new VCEMEM_INIT_INFO();
            init->category = c;
            // Null for a current category or one without voices; its snapshot is then all zeros,
            // but still of the full voice size that InitVoiceMem copies.
            const uint8_t* first = Voice(c, 0);
            init->voice = first ? QByteArray(reinterpret_cast<const char*>(first), info.voiceSize)
                                : QByteArray(info.voiceSize, '\0');
            m_initVoices.append(init);
        }
        return;
    }
    for (VCEMEM_INIT_INFO* init : std::as_const(m_initVoices)) {
        const VCEMEM_INFO& info = m_categories.at(init->category);
        const uint8_t* source = Voice(init->category, info.voice_def_no);
        // A voice_def_no of -1 leaves the snapshot as it was, and so does a number without a
        // stored image.
        if (info.voice_def_no != -1 && source)
            std::memcpy(init->voice.data(), source,
                        std::min<size_t>(init->voice.size(), info.voiceSize));
    }
}

// ---------------------------------------------------------------------------------------------
// Category queries

uint8_t* CVceMem::Voice(int category, int voice) const
{
    if (!HasCategory(category))
        return nullptr;
    const QList<uint8_t*>* voices = m_categories.at(category).voices;
    return voices && voice >= 0 && voice < voices->size() ? voices->at(voice) : nullptr;
}

VCEMEM_CATEGORYINFO CVceMem::GetVoiceMemCategoryInfo(int category) const
{
    VCEMEM_CATEGORYINFO out;
    if (!HasCategory(category))
        return out;
    const VCEMEM_INFO& info = m_categories.at(category);
    if (info.name)
        CMem().SetChar(info.name, out.name, sizeof(out.name));
    out.tmpl = info.tmpl;
    out.voiceCount = info.voiceCount;
    out.edit = info.edit;
    out.nameLength = info.nameLength;
    return out;
}

QString CVceMem::GetVoiceMemTemplateName(int n) const
{
    return n >= 0 && n < m_templateNames.size() ? m_templateNames.at(n) : QString();
}

PARAM_INFO* CVceMem::GetWriteParamInfo(int n) const
{
    return n >= 0 && n < m_templates.size() ? m_templates.at(n) : nullptr;
}

// Returns the stored image itself, not a copy, so writes through it change the voice. The size is
// set for any known category, even when the image is null, and is left untouched for an unknown
// one.
uint8_t* CVceMem::GetVoiceMem(short category, short voice, int* size) const
{
    if (!HasCategory(category))
        return nullptr;
    if (size)
        *size = m_categories.at(category).voiceSize;
    return Voice(category, voice);
}

// Searches by category number, because only categories marked edit have a snapshot and list
// positions therefore differ from category numbers. For example, if only categories 0 and 2 are
// marked, the snapshot of 2 is at position 1.
uint8_t* CVceMem::GetInitVoiceData(short category) const
{
    for (VCEMEM_INIT_INFO* init : m_initVoices) {
        if (init->category == category)
            return reinterpret_cast<uint8_t*>(init->voice.data());
    }
    return nullptr;
}

uint8_t* CVceMem::GetVoiceCateAdrs(short category) const
{
    return HasCategory(category) ? m_categories.at(category).cateAdrs : nullptr;
}

bool CVceMem::IsPresetVoiceCategory(short category) const
{
    return HasCategory(category) && m_categories.at(category).preset_voice;
}

int CVceMem::GetBulkOutListNo(short category) const
{
    return HasCategory(category) ? m_categories.at(category).bulk_out_list : -1;
}

// ---------------------------------------------------------------------------------------------
// Positions inside stored voices

// repeat < 0: the repeat index comes from the address.
bool CVceMem::Locate(short category, short voice, const uint8_t* address, int repeat,
                     Spot& spot) const
{
    // Finds the layout entry whose block holds the address, then works out the place inside that
    // entry. The spot is filled only on success.
    uint8_t* image = Voice(category, voice);
    if (!image || !address || !m_blocks)
        return false;
    // The main block that holds the address, looked up again only when the MIDI type changes.
    int lookedUpType = -1;
    int holder = -1;
    for (const VCEMEM_ADRS& entry : *m_categories.at(category).blocks) {
        const int length = m_formats->GetAdrLen(entry.midiType);
        if (length == 0 || entry.blockIndex < 0)
            continue;
        BLK block;
        if (entry.midiType != lookedUpType) {
            lookedUpType = entry.midiType;
            int index = -1;
            holder = m_blocks->GetBlk(entry.midiType, address, block, index) ? index : -1;
        }
        // The index names the main block even while a board's block is substituted, so it can be
        // compared with the one kept by ReadBlockLines.
        if (holder != entry.blockIndex)
            continue;
        BLKPRM param;
        if (!m_blocks->GetBlkPrm(entry.midiType, address, block, param))
            return false;
        const int r = repeat >= 0 ? repeat
                                  : CEditorBlk::GetRepeatCount(
                                        address, static_cast<short>(length),
                                        block.adrsInfo->at(param.adrsInfo));
        // With lines of 16 bytes, repeat 2 and parameter offset 5, the place is 2 * 16 + 5 = 37
        // bytes into the entry. The product is taken in 64 bits so that a large repeat cannot
        // overflow before the range check.
        const int64_t at = int64_t(r) * block.lineCount + param.offset;
        // Nothing outside the bytes the layout reserves for the block is reached.
        if (r < 0 || at < 0 || at + param.size > entry.size)
            return false;
        spot.position = image + entry.offset + at;
        spot.instanceSize = block.lineCount;
        spot.size = param.size;
        // Bytes left in this entry from the spot on. SetBulk needs it because it writes a whole
        // line, while the check above covers only the parameter's own size.
        spot.room = static_cast<int>(entry.size - at);
        return true;
    }
    return false;
}

bool CVceMem::GetAdrsPos(short category, short voice, uint8_t* address, uint8_t*& position,
                         short& instanceSize, uint8_t& size) const
{
    return GetAdrsPos(category, voice, address, -1, position, instanceSize, size);
}

bool CVceMem::GetAdrsPos(short category, short voice, uint8_t* address, int repeat,
                         uint8_t*& position, short& instanceSize, uint8_t& size) const
{
    Spot spot;
    if (!Locate(category, voice, address, repeat, spot))
        return false;
    position = spot.position;
    instanceSize = spot.instanceSize;
    size = spot.size;
    return true;
}

bool CVceMem::GetData(short category, short voice, uint8_t* address, uint8_t*& position,
                      uint8_t& size, short& instanceSize, bool useDuplicates, int length) const
{
    // The address itself is tried first; the duplicate table is asked only when the voice has no
    // place for it. The first table row that matches decides, and its second address is then
    // looked up in the same voice.
    if (GetAdrsPos(category, voice, address, position, instanceSize, size))
        return true;
    if (!useDuplicates || !address || !HasCategory(category))
        return false;
    // Limits the comparison to the category's address length, so a longer length from the caller
    // cannot read past the stored duplicate address.
    const int compared =
        std::clamp(length, 0, m_formats->GetAdrLen(m_categories.at(category).cateMidiType));
    for (const VCEMEM_DUPLICATE_ADRS& duplicate : m_duplicates) {
        if (std::memcmp(duplicate.first, address, static_cast<size_t>(compared)) == 0)
            return GetAdrsPos(category, voice, duplicate.second, position, instanceSize, size);
    }
    return false;
}

bool CVceMem::GetData(short category, short voice, uint8_t* address, int repeat,
                      uint8_t*& position, uint8_t& size, short& instanceSize) const
{
    // A negative repeat is refused here, because Locate would take it as a request to derive the
    // repeat from the address.
    return repeat >= 0
        && GetAdrsPos(category, voice, address, repeat, position, instanceSize, size);
}

// Writes one whole line of the block, starting at the address, and reports whether any byte
// differed. The data must hold at least a line; extra bytes are ignored. On failure changed is not
// set.
bool CVceMem::SetBulk(short category, short voice, uint8_t* address, const uint8_t* data,
                      int length, bool& changed)
{
    Spot spot;
    // A line has to fit between the spot and the end of the entry. In an entry of 16 bytes with
    // lines of 16, offset 0 leaves room for 16 and is accepted, while offset 5 leaves 11 and is
    // refused.
    if (!data || !Locate(category, voice, address, -1, spot) || spot.instanceSize <= 0
        || spot.instanceSize > spot.room || length < spot.instanceSize)
        return false;
    const auto n = static_cast<size_t>(spot.instanceSize);
    // Has to be compared before the copy, which makes both sides equal.
    changed = std::memcmp(spot.position, data, n) != 0;
    std::memcpy(spot.position, data, n);
    return true;
}

bool CVceMem::SetBulk(short category, short voice, uint8_t* address, const uint8_t* data,
                      int length)
{
    bool changed = false;
    return SetBulk(category, voice, address, data, length, changed);
}

// Writes a single parameter, where SetBulk writes a line. The data must hold as many bytes as the
// parameter's size, which the caller learns only from the result, as no length is passed in.
bool CVceMem::SetData(short category, short voice, uint8_t* address, const uint8_t* data,
                      uint8_t& size, short& instanceSize)
{
    Spot spot;
    if (!data || !Locate(category, voice, address, -1, spot))
        return false;
    std::memcpy(spot.position, data, spot.size);
    size = spot.size;
    instanceSize = spot.instanceSize;
    return true;
}

// Rewrites the address in place with its partner from the duplicate table: a second address
// becomes the first one when toFirst is set, and the other way round when not. An address without
// a match stays as it is.
void CVceMem::CheckDuplicateAdrs(int midiType, uint8_t* address, int length, bool toFirst) const
{
    if (!address || !m_formats)
        return;
    const auto n = static_cast<size_t>(std::clamp(length, 0, m_formats->GetAdrLen(midiType)));
    for (const VCEMEM_DUPLICATE_ADRS& duplicate : m_duplicates) {
        if (duplicate.midiType != midiType)
            continue;
        const uint8_t* match = toFirst ? duplicate.second : duplicate.first;
        if (std::memcmp(match, address, n) == 0) {
            std::memcpy(address, toFirst ? duplicate.first : duplicate.second, n);
            // Stops at the first match; going on could translate the new address again through a
            // later row.
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Edit buffer

void CVceMem::CopyLayout(const VCEMEM_INFO& info, uint8_t* image, bool toEdit, bool asReference)
{
    for (const LayoutSpan& span : layoutSpans(m_blocks, info)) {
        uint8_t* voicePart = image + span.offset;
        if (!toEdit) {
            std::memcpy(voicePart, span.edit, span.size);
            continue;
        }
        std::memcpy(span.edit, voicePart, span.size);
        if (asReference) {
            for (uint8_t* other : {span.def, span.second}) {
                if (other)
                    std::memcpy(other, voicePart, span.size);
            }
        }
    }
}

bool CVceMem::CopyToEditBuff(short category, short voice, bool asReference)
{
    uint8_t* image = Voice(category, voice);
    if (!image)
        return false;
    CopyLayout(m_categories.at(category), image, true, asReference);
    // The layout copy may have changed the second block of a duplicate pair, so the first block is
    // brought into line with it.
    CheckDuplicateBlk(true);
    return true;
}

bool CVceMem::CopyFromEditBuff(short category, short voice)
{
    uint8_t* image = Voice(category, voice);
    if (!image)
        return false;
    CopyLayout(m_categories.at(category), image, false, false);
    return true;
}

// Makes the two blocks of each duplicate pair agree by copying the edit data one way: second to
// first when fromSecond is set, else first to second. Only the second-to-first direction also
// copies the second buffers.
void CVceMem::CheckDuplicateBlk(bool fromSecond)
{
    if (!m_blocks)
        return;
    const uint8_t* lastFrom = nullptr;
    const uint8_t* lastTo = nullptr;
    for (const VCEMEM_DUPLICATE_ADRS& duplicate : m_duplicates) {
        BLK first, second;
        BLKPRM firstParam, secondParam;
        if (!m_blocks->GetBlkPrm(duplicate.midiType, duplicate.first, first, firstParam)
            || !m_blocks->GetBlkPrm(duplicate.midiType, duplicate.second, second, secondParam)
            || !first.editData || !second.editData)
            continue;
        // Cut to what both blocks have left after their offsets. A first block with 64 bytes left
        // and a second with 48 give 48, so neither buffer is overrun.
        const int n = std::min({first.dataSize, first.dataSize - firstParam.offset,
                                second.dataSize - secondParam.offset});
        uint8_t* firstEdit = first.editData + firstParam.offset;
        uint8_t* secondEdit = second.editData + secondParam.offset;
        uint8_t* from = fromSecond ? secondEdit : firstEdit;
        uint8_t* to = fromSecond ? firstEdit : secondEdit;
        // Neighbouring rows may resolve to the same two places; repeating the copy just made would
        // change nothing.
        if (n <= 0 || (from == lastFrom && to == lastTo))
            continue;
        lastFrom = from;
        lastTo = to;
        // The two places may lie in the same block and overlap, which memcpy does not allow.
        std::memmove(to, from, static_cast<size_t>(n));
        if (fromSecond && first.secondData && second.secondData)
            std::memmove(first.secondData + firstParam.offset,
                         second.secondData + secondParam.offset, static_cast<size_t>(n));
    }
}

// Gives the category the controller reports for the edit buffer, or -1 without a controller.
// Callers check it with HasCategory before use.
int CVceMem::EditBufferCategory() const
{
    if (!m_controller)
        return -1;
    short kind = 0, category = 0, number = 0;
    m_controller->GetEditBufferInfo(kind, category, number);
    return category;
}

// Saves the edit buffer as the voice image followed directly by the bytes of the boards, if
// wanted. A null array selects m_editCache, the only copy that cachedEditBuffer reads.
void CVceMem::cacheEditBuffer(QByteArray* array, bool withBoards)
{
    const int category = EditBufferCategory();
    if (!HasCategory(category))
        return;
    QByteArray& out = array ? *array : m_editCache;
    const VCEMEM_INFO& info = m_categories.at(category);
    out.resize(info.voiceSize);
    CopyLayout(info, reinterpret_cast<uint8_t*>(out.data()), false, false);
    CPlugInBoardBlk* boards = m_blocks ? m_blocks->GetPlugInBoardBlk() : nullptr;
    QByteArray boardBytes;
    // If the boards give no bytes, the result holds just the voice part. It is then shorter than
    // CachedFormSize expects whenever the boards' total is not 0, and restoreEditBuffer refuses
    // it.
    if (withBoards && boards && boards->cacheEditBuffer(&boardBytes))
        out.append(boardBytes);
}

// The length a saved edit buffer must have now: a voice of 300 bytes and boards of 120 make 420.
// The category must be valid, as it is not tested here.
qsizetype CVceMem::CachedFormSize(int category, bool withBoards) const
{
    CPlugInBoardBlk* boards = m_blocks ? m_blocks->GetPlugInBoardBlk() : nullptr;
    const int boardTotal = withBoards && boards ? boards->GetTotalBlkSize() : 0;
    return qsizetype(m_categories.at(category).voiceSize) + boardTotal;
}

void CVceMem::restoreEditBuffer(QByteArray* array, bool withBoards)
{
    const int category = EditBufferCategory();
    if (!HasCategory(category))
        return;
    const QByteArray& in = array ? *array : m_editCache;
    const VCEMEM_INFO& info = m_categories.at(category);
    CPlugInBoardBlk* boards = m_blocks ? m_blocks->GetPlugInBoardBlk() : nullptr;
    const int boardTotal = withBoards && boards ? boards->GetTotalBlkSize() : 0;
    // Tested before anything is touched, so a copy saved for another category size or another set
    // of boards leaves the edit buffer and the board selection unchanged.
    if (in.size() != CachedFormSize(category, withBoards))
        return;
    // Done ahead of the layout copy, because layoutSpans asks the block store at that moment and a
    // selected board changes which block it finds.
    if (withBoards && m_controller)
        m_controller->SelectPlugInBoard(-1, false);
    // The voice part is copied out first: the layout copy writes through a non-const image.
    QByteArray voice = in.left(info.voiceSize);
    CopyLayout(info, reinterpret_cast<uint8_t*>(voice.data()), true, false);
    // A total above 0 also means that boards is not null, so it can be used without another test.
    if (boardTotal > 0) {
        const QByteArray boardBytes = in.mid(info.voiceSize);
        boards->restoreEditBuffer(&boardBytes);
    }
}

// Splits the saved edit buffer into its voice and board parts. Only a copy with the boards' bytes
// has the expected length, unless their total is 0; otherwise both outputs are left alone.
bool CVceMem::cachedEditBuffer(QByteArray& voice, QByteArray& boards) const
{
    const int category = EditBufferCategory();
    if (!HasCategory(category) || m_editCache.size() != CachedFormSize(category, true))
        return false;
    const int voiceSize = m_categories.at(category).voiceSize;
    voice = m_editCache.left(voiceSize);
    boards = m_editCache.mid(voiceSize);
    return true;
}

// Despite the name, the bytes go into the blocks' edit data, not into m_tempVoice. The array must
// be exactly one voice long, and a current category is refused because it has no image.
// CopyTempBuff reads the edit data back the other way and accepts current categories too.
bool CVceMem::CopyToTempBuff(short category, const QByteArray* array)
{
    if (!Voice(category, 0) || !array || array->size() != m_categories.at(category).voiceSize)
        return false;
    QByteArray voice = *array;
    CopyLayout(m_categories.at(category), reinterpret_cast<uint8_t*>(voice.data()), true, false);
    return true;
}

bool CVceMem::CopyTempBuff(short category, QByteArray* array)
{
    if (!HasCategory(category) || !array)
        return false;
    const VCEMEM_INFO& info = m_categories.at(category);
    array->resize(info.voiceSize);
    CopyLayout(info, reinterpret_cast<uint8_t*>(array->data()), false, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Stored voices

void CVceMem::FixName(short category, short voice, bool cut)
{
    const VCEMEM_INFO& info = m_categories.at(category);
    QString name = GetVoiceName(category, voice);
    if (cut && info.voice_name_def_len != -1 && name.size() > info.voice_name_def_len) {
        name.truncate(std::max<int>(0, info.voice_name_def_len));
        SetVoiceName(category, voice, name);
    }
    // Asked after the cut, because shortening can make two different names equal. The voice itself
    // is left out, or it would match its own name.
    if (FindVoiceName(category, name, voice)) {
        ChangeVoiceName(category, name, info.nameLength);
        SetVoiceName(category, voice, name);
    }
}

// Resets a voice to its category's snapshot. Nothing happens when the category is not marked edit,
// since it then has no snapshot.
void CVceMem::InitVoiceMem(short category, short voice)
{
    uint8_t* image = Voice(category, voice);
    const uint8_t* init = GetInitVoiceData(category);
    if (!image || !init)
        return;
    std::memcpy(image, init, static_cast<size_t>(m_categories.at(category).voiceSize));
    FixName(category, voice, true);
}

// The data must hold a full voice of the target category, whose size decides how many bytes are
// read. The name is made unique but not cut.
bool CVceMem::CopyVoiceMem(short sourceCategory, const uint8_t* data, short category, short voice)
{
    uint8_t* image = Voice(category, voice);
    if (!HasCategory(sourceCategory) || !image || !data)
        return false;
    std::memcpy(image, data, static_cast<size_t>(m_categories.at(category).voiceSize));
    FixName(category, voice, false);
    return true;
}

bool CVceMem::CopyVoiceMem(short sourceCategory, short sourceVoice, short category, short voice)
{
    const uint8_t* source = Voice(sourceCategory, sourceVoice);
    uint8_t* image = Voice(category, voice);
    // A smaller source is accepted; the end of the target image then keeps its old bytes. A larger
    // one would run past the image.
    if (!source || !image
        || m_categories.at(sourceCategory).voiceSize > m_categories.at(category).voiceSize)
        return false;
    // Source and target can be the same voice, so the ranges may overlap. Unlike the copy from raw
    // data, this one leaves a repeated name as it is.
    std::memmove(image, source, static_cast<size_t>(m_categories.at(sourceCategory).voiceSize));
    return true;
}

// Moves a run of voices by moving their pointers, so the image bytes stay where they are. The
// target is the position before which the run goes, counted before the move; a target equal to the
// voice count means the end.
bool CVceMem::MoveVoiceMem(int category, int from, int to, int count)
{
    if (!HasCategory(category) || !m_categories.at(category).voices)
        return false;
    QList<uint8_t*>& voices = *m_categories[category].voices;
    const int n = static_cast<int>(voices.size());
    // Comparing with n - count rather than adding from and count avoids an overflow, and also
    // refuses a run longer than the list. A target inside the run has no meaning and is refused.
    if (count <= 0 || from < 0 || from > n - count || to < 0 || to > n
        || (from <= to && to < from + count))
        return false;
    const QList<uint8_t*> run = voices.mid(from, count);
    voices.remove(from, count);
    // Removing the run shifts later positions down. For A B C D E with from 1, count 2 and to 4,
    // removal leaves A D E, the run goes in at 4 - 2 = 2, and the result is A D B C E.
    const int at = to < from ? to : to - count;
    for (int i = 0; i < count; ++i)
        voices.insert(at + i, run.at(i));
    return true;
}

bool CVceMem::SwapVoiceMem(short category, short a, short b)
{
    if (!Voice(category, a) || !Voice(category, b))
        return false;
    // Only the pointers change places: a pointer obtained earlier from GetVoiceMem still sees the
    // same bytes, which now belong to the other number.
    m_categories[category].voices->swapItemsAt(a, b);
    return true;
}

// Keeps a copy of one voice for a later CopyTempData. The old copy is dropped first, so an unknown
// voice leaves nothing to paste.
void CVceMem::MakeTempData(int category, int voice)
{
    DeleteTempData();
    const uint8_t* image = Voice(category, voice);
    if (image)
        m_tempVoice = QByteArray(reinterpret_cast<const char*>(image),
                                 m_categories.at(category).voiceSize);
}

void CVceMem::CopyTempData(int category, int voice)
{
    uint8_t* image = Voice(category, voice);
    // The copy may come from a category with another voice size, so only the shorter of the two
    // lengths is written.
    if (image && !m_tempVoice.isNull())
        std::memcpy(image, m_tempVoice.constData(),
                    std::min<size_t>(m_tempVoice.size(), m_categories.at(category).voiceSize));
    // The copy serves once: it is dropped even when the target did not exist.
    DeleteTempData();
}

void CVceMem::DeleteTempData()
{
    m_tempVoice = QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Voice names

QString CVceMem::GetVoiceName(short category, short voice) const
{
    Spot spot;
    if (!Locate(category, voice, HasCategory(category) ? m_categories.at(category).nameAdrs
                                                       : nullptr,
                -1, spot))
        return QString();
    // The name's characters are consecutive bytes inside the voice image.
    const uint8_t* image = Voice(category, voice);
    // Locate checks only the single parameter at the name's address, so the name's length is also
    // limited to what remains of the image.
    const int left = static_cast<int>(image + m_categories.at(category).voiceSize - spot.position);
    const int length = std::min<int>(m_categories.at(category).nameLength, left);
    const auto* chars = reinterpret_cast<const char*>(spot.position);
    // The name ends at the first zero byte, or at the full length if there is none.
    const int end = static_cast<int>(std::find(chars, chars + length, '\0') - chars);
    QString name = QString::fromLatin1(chars, end);
    // With a space as terminator, padding cannot be told from trailing spaces of the name, so all
    // of them are removed.
    if (m_blocks->GetVoiceNameTerminator() == ' ')
        StringTrimRight(name);
    return name;
}

void CVceMem::SetVoiceName(short category, short voice, QString name)
{
    Spot spot;
    if (!Locate(category, voice, HasCategory(category) ? m_categories.at(category).nameAdrs
                                                       : nullptr,
                -1, spot))
        return;
    const VCEMEM_INFO& info = m_categories.at(category);
    const uint8_t* image = Voice(category, voice);
    const int left = static_cast<int>(image + info.voiceSize - spot.position);
    const int length = std::min<int>(info.nameLength, left);
    const uint8_t terminator = m_blocks->GetVoiceNameTerminator();
    name.truncate(info.nameLength);
    if (terminator == ' ')
        StringTrimRight(name);
    const QByteArray chars = name.toLatin1();
    // The field is filled with spaces first, so no character of a longer old name survives. With a
    // length of 8 and a zero terminator, "Bass" is stored as its 4 letters, a zero and 3 spaces.
    std::memset(spot.position, ' ', static_cast<size_t>(length));
    const int n = std::min<int>(static_cast<int>(chars.size()), length);
    std::memcpy(spot.position, chars.constData(), static_cast<size_t>(n));
    // A name that fills the field has no terminator; GetVoiceName then stops at the length.
    if (n < length)
        spot.position[n] = terminator;
}

// Looks for another voice of the category with the same name, ignoring case. Where the category
// lets names repeat, the answer is false without a search. An except of -1 leaves no voice out.
bool CVceMem::FindVoiceName(short category, QString name, int except) const
{
    if (!HasCategory(category) || m_categories.at(category).name_duplicate)
        return false;
    const QString wanted = name.toUpper();
    const VCEMEM_INFO& info = m_categories.at(category);
    for (int v = 0; v < info.voiceCount; ++v) {
        if (v != except && Voice(category, v)
            && GetVoiceName(category, static_cast<short>(v)).left(info.nameLength).toUpper()
                   == wanted)
            return true;
    }
    return false;
}

// Looks for a free name by adding a counter of three characters, padded with spaces on the left.
// The name changes only when a free one is found.
bool CVceMem::ChangeVoiceName(short category, QString& name, int maxLength) const
{
    QString base = name;
    // Shortens the base only when the counter would not fit: "Piano" with a limit of 10 stays
    // whole and becomes "Piano  1", while a limit of 6 leaves "Pia  1".
    if (maxLength < base.size() + 3)
        base.truncate(std::max(0, maxLength - 3));
    for (int i = 1; i <= kMaxNameCounter; ++i) {
        const QString candidate = base + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char(' '));
        if (!FindVoiceName(category, candidate, -1)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Memory limits

bool CVceMem::IsMemoryCheck(short category) const
{
    // The list can be shorter than the category list after a failed load, because ReadCategory
    // appends the category first and its limit last.
    return HasCategory(category) && category < m_memLimits.size()
        && m_memLimits.at(category).maxSize != 0 && m_memLimits.at(category).adrs;
}

bool CVceMem::IsMemoryAddress(int category, const LIBHDRDATA* item) const
{
    if (!item || !item->adrs || !IsMemoryCheck(static_cast<short>(category)))
        return false;
    const VCEMEM_MEM_INFO& limit = m_memLimits.at(category);
    const int length = m_formats->GetAdrLen(limit.midiType);
    // The lengths have to agree before the bytes are compared, or the comparison could read past
    // the shorter address.
    return item->adrsLen == length
        && std::memcmp(item->adrs, limit.adrs, static_cast<size_t>(length)) == 0;
}

// Reads one voice's memory use: the bytes stored at the address are converted by the controller
// and returned as a number. A voice where the address is not found, or whose bytes cannot be
// converted, counts as 0.
int CVceMem::GetMemorySize(short category, short voice, const LIBVCEDATA_ADRS& address) const
{
    Spot spot;
    if (!m_controller || !Locate(category, voice, address.adrs, -1, spot))
        return 0;
    uint8_t value[256] = {};
    if (!m_controller->MidiToData(static_cast<short>(address.midiType), address.adrs,
                                  spot.position, value))
        return 0;
    return m_controller->GetData(value, spot.size);
}

int CVceMem::GetMemoryCateMaxSize(short category) const
{
    return IsMemoryCheck(category) ? m_memLimits.at(category).maxSize : 0;
}

// Adds up the whole category, while IsMemoryFull stops as soon as the limit is passed.
int CVceMem::GetMemoryCateSize(short category) const
{
    if (!IsMemoryCheck(category))
        return 0;
    const VCEMEM_MEM_INFO& limit = m_memLimits.at(category);
    const LIBVCEDATA_ADRS address{limit.adrs, limit.midiType};
    int sum = 0;
    for (int v = 0; v < m_categories.at(category).voiceCount; ++v)
        sum += GetMemorySize(category, static_cast<short>(v), address);
    return sum;
}

bool CVceMem::IsMemoryFull(short category) const
{
    if (!IsMemoryCheck(category))
        return false;
    const VCEMEM_MEM_INFO& limit = m_memLimits.at(category);
    const LIBVCEDATA_ADRS address{limit.adrs, limit.midiType};
    int sum = 0;
    for (int v = 0; v < m_categories.at(category).voiceCount; ++v) {
        sum += GetMemorySize(category, static_cast<short>(v), address);
        // Reaching the limit exactly does not count as full: with a limit of 100, voices of 60 and
        // 40 still pass, and one more unit makes the answer true.
        if (sum > limit.maxSize)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Preset-voice cache

// Record: i32 category index, i32 voice size, one count byte, then per voice a u32 length and
// the voice image; big-endian, no header. The file is replaced whole or not at all: a cache cut
// short would lose the presets it held. A failure has nobody to ask (the end of a receive), so
// its cause goes to the log.
void CVceMem::StorePresetVoiceData(QString path) const
{
    QByteArray records;
    QDataStream out(&records, QIODevice::WriteOnly);
    // LoadPresetVoiceData must set the same version, since the version decides how the stream
    // encodes its values.
    out.setVersion(QDataStream::Qt_3_3);
    const QByteArray blank;
    for (int c = 0; c < m_categories.size(); ++c) {
        const VCEMEM_INFO& info = m_categories.at(c);
        if (!info.preset_voice)
            continue;
        // The count is written as a signed byte, so 200 goes out as -56; the loader casts it back
        // to unsigned and gets 200 again.
        out << qint32(c) << qint32(info.voiceSize) << qint8(info.voiceCount);
        for (int v = 0; v < info.voiceCount; ++v) {
            const uint8_t* image = Voice(c, v);
            // The raw form only refers to the image without copying it, which works because the
            // image stays in place until the bytes are written. A voice without an image is
            // written as zeros, so that the record keeps its length.
            const QByteArray bytes =
                image ? QByteArray::fromRawData(reinterpret_cast<const char*>(image),
                                                info.voiceSize)
                      : QByteArray(info.voiceSize, '\0');
            out.writeBytes(bytes.constData(), static_cast<uint>(bytes.size()));
        }
    }
    KtPlatform::TReplacedFile file(path);
    if (!file.open() || !file.write(records.constData(), records.size()) || !file.commit())
        qWarning("the preset voices could not be kept in %s: %s", qPrintable(path),
                 qPrintable(file.cause()));
}

bool CVceMem::LoadPresetVoiceData(QString path)
{
    // The size limit is passed to the opening call, so a file that it refuses is never parsed.
    QFile file;
    return KtPlatform::openRegularFile(file, path, kMaxPresetCacheSize)
        && LoadPresetVoiceData(file);
}

bool CVceMem::LoadPresetVoiceData(QIODevice& device)
{
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_3_3);
    QByteArray voice;
    for (int c = 0; c < m_categories.size(); ++c) {
        const VCEMEM_INFO& info = m_categories.at(c);
        if (!info.preset_voice)
            continue;
        qint32 index = 0, size = 0;
        qint8 count = 0;
        in >> index >> size >> count;
        // The record must match the present layout in category number, voice size and voice count.
        // A cache made with another description is therefore refused at the first record that
        // differs.
        if (in.status() != QDataStream::Ok || index != c || size != info.voiceSize
            || static_cast<uint8_t>(count) != info.voiceCount)
            return false;
        // One buffer of the expected size serves all voices of the category; no allocation depends
        // on a length read from the device.
        voice.resize(info.voiceSize);
        for (int v = 0; v < info.voiceCount; ++v) {
            // A damaged length is refused before anything is copied.
            quint32 length = 0;
            in >> length;
            if (in.status() != QDataStream::Ok || length != quint32(info.voiceSize)
                || in.readRawData(voice.data(), info.voiceSize) != info.voiceSize)
                return false;
            // Each voice is stored as soon as it has been read in full, so the voices before a
            // failure keep their loaded bytes. For a voice without an image the bytes are read and
            // dropped, which keeps the stream in step.
            if (uint8_t* image = Voice(c, v))
                std::memcpy(image, voice.constData(), static_cast<size_t>(info.voiceSize));
        }
    }
    return true;
}
