/*
 * Ties the model's parts together behind one object: it builds them in a fixed order from the
 * definition file and folder, then answers reads, writes, conversions and lookups by handing each
 * to the part that owns the data. A build starts at CreatePrmCtrl, which resets the state, works
 * out the paths and runs MakeList; the parts hold pointers to one another, so a part is given its
 * partners before its own list is read. Parameter traffic goes to the block store, with the
 * special-parameter check after each write. The texts and MIDI values of a parameter come from the
 * display and assign styles, which are found through the style numbers the block store holds for
 * its address. Expansion boards have their own blocks, filled with defaults at build time and
 * updated from the model when board checking ends.
 */
#include "prmctrl.h"

#include "asgnstyle.h"
#include "bulk.h"
#include "copyblkinfo.h"
#include "copyprminfo.h"
#include "dispstyle.h"
#include "editorblk.h"
#include "modulepath.h"
#include "pluginboardblk.h"
#include "prmfuncinfo.h"

#include <atomic>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Big-endian value of `count` bytes; bytes beyond four shift the earlier ones out.
int BigEndianValue(const unsigned char* data, int count)
{
    // An unsigned accumulator keeps the shifts defined even when the top bit fills. Bytes 01 2C
    // give 0x012C, or 300; a count of zero or less gives 0.
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | data[i];
    return static_cast<int>(value);
}

// Fills from the last byte backwards, so short values get leading zeros and a value too big for
// `count` loses its high bytes. For 300, a count of 3 writes 00 01 2C and a count of 1 writes only
// 2C.
void ToBigEndian(uint32_t value, int count, unsigned char* data)
{
    for (int i = count - 1; i >= 0; --i) {
        data[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

// Name of board-list entry 0, which stands for no board.
constexpr char kNoBoardName[] = "----------";

// Built-in meta events by CPrmCtrl::MetaEvent, each with delta time 0: 4/4 with 24 clocks a
// metronome click and 8 thirty-seconds a quarter; 500000 microseconds a quarter (120 bpm);
// end of track.
const char* const kMetaEvents[] = {
    "\x00\xFF\x58\x04\x04\x02\x18\x08",
    "\x00\xFF\x51\x03\x07\xA1\x20",
    "\x00\xFF\x2F\x00",
};
// The lengths are spelled out because the events contain zero bytes, starting with their delta
// time, so a string length would stop at 0. Entries must stay in step with kMetaEvents:
// SetMetaEvent uses one index for both.
constexpr int kMetaEventSizes[] = {8, 7, 4};

} // namespace

// Creates the parts empty; nothing is read from disk until CreatePrmCtrl. The members set in the
// body after Init are the ones Init leaves alone, so a later rebuild does not reset them.
CPrmCtrl::CPrmCtrl(IMemAPI* api)
    : m_pEditorBlk(std::make_unique<CEditorBlk>())
    , m_pBulk(std::make_unique<CBulk>())
    , m_pCopyBlkInfo(std::make_unique<CCopyBlkInfo>())
    , m_pCopyPrmInfo(std::make_unique<CCopyPrmInfo>())
    , m_pSpecialPrmInfo(std::make_unique<CSpecialPrmInfo>())
    , m_pPlugInBoardBlk(std::make_unique<CPlugInBoardBlk>())
    , m_pMemAPI(api)
    , m_pDispStyle(std::make_unique<CDispStyle>())
    , m_pAsgnStyle(std::make_unique<CAsgnStyle>())
{
    m_itScan = m_mapChangedAddress.begin();
    Init();
    m_pSecondPrmCtrl = nullptr;
    m_bPlugInBoard = true;
    m_pMIDI[0] = m_pMIDI[1] = nullptr;
    m_bSuppressMIDI = false;
}

// Defaulted here rather than in the class because std::unique_ptr needs the complete type of each
// part to delete it, and the headers included above supply those types.
CPrmCtrl::~CPrmCtrl() = default;

// ---------------------------------------------------------------------------------------------
// Building the model

void CPrmCtrl::Init()
{
    // Runs in the constructor and again at the start of each CreatePrmCtrl. The MIDI ports, their
    // suppression, the m_bPlugInBoard switch and the origin of the edit buffer are not touched, so
    // they carry over into a rebuild.
    m_bRemotePluginMode = false;
    m_bRemoteModeOn = false;
    m_bPresetVoiceStored = false;
    m_bTriggerCheck = false;
    m_bPlugInBoardCheck = false;
    m_bSaveBoardDataToSecond = false;
    m_nMode = 0;
    m_nDeviceNo = 0;
    m_nMidiCh = 0;
    m_nAssignVal1 = 0;
    m_nAssignVal2 = 0;
    m_nAssignVal0 = 0;
    m_strDefFile.clear();
}

// Init has to come first: it clears m_nMode and m_strDefFile, which are set right after it. When
// this returns false, the lists built before the failing one stay filled, so the result must be
// checked before the model is used.
bool CPrmCtrl::CreatePrmCtrl(int mode)
{
    Init();
    m_nMode = mode;
    m_strModulePath = GetModulePath();
    m_strDefName = QLatin1String(kDefinitionName);
    m_strDefFolder = DefinitionFolderOf(m_strModulePath);
    m_strDefFile = m_strDefFolder + m_strDefName + QLatin1String(kDefinitionExtension);
    return MakeList();
}

// The fixed build order; the build stops at the first list that fails.
bool CPrmCtrl::MakeList()
{
    // The header list and the MIDI format depend on no other part. The format must be ready before
    // the rest, since the block store, addresses, voice memory, bulk and copy lists are each
    // handed a pointer to it.
    if (!m_Hdr.MakeList(m_strDefFile))
        return false;
    if (!m_MidiFormat.MakeList(m_strDefFile))
        return false;
    // InitSet comes before MakeList here and for the parts below, so that a part already knows its
    // partners while it reads its list. The block store is built early because voice memory, bulk
    // and the boards receive it.
    m_pEditorBlk->InitSet(this, &m_MidiFormat);
    if (!m_pEditorBlk->MakeList(m_strDefFile))
        return false;
    m_BlkAdrs.InitSet(&m_MidiFormat);
    if (!m_BlkAdrs.MakeList(m_strDefFile))
        return false;
    m_VceMem.InitSet(m_pEditorBlk.get(), &m_MidiFormat, this);
    if (!m_VceMem.MakeList(m_strDefFile))
        return false;
    m_pBulk->InitSet(this, m_pEditorBlk.get(), &m_VceMem, &m_MidiFormat);
    if (!m_pBulk->MakeList(m_strDefFile))
        return false;
    // The display and assign styles are built inside this branch because both take the board list
    // as an argument. With the switch off, neither the boards nor those two style lists are read.
    if (m_bPlugInBoard) {
        // Boards are read from the definition folder, not from the main file.
        if (!m_pPlugInBoardBlk->MakeList(m_strDefFolder, m_pEditorBlk.get()))
            return false;
        // The block store learns of the boards only once their list has been read in full, so it
        // is not given a half-built one.
        m_pEditorBlk->SetPlugInBoardBlk(m_pPlugInBoardBlk.get());
        // The boards' data start at their defaults; a window that opens later keeps them.
        InitPlugInBoardData();
        if (!m_pDispStyle->MakeList(m_strDefFile, m_pPlugInBoardBlk.get()))
            return false;
        if (!m_pAsgnStyle->MakeList(m_strDefFile, m_pPlugInBoardBlk.get()))
            return false;
    }
    if (!m_pCopyBlkInfo->InitSet(&m_MidiFormat, this)->MakeList(m_strDefFile))
        return false;
    if (!m_pCopyPrmInfo->InitSet(&m_MidiFormat, this)->MakeList(m_strDefFile))
        return false;
    if (!m_pSpecialPrmInfo->InitSet(&m_MidiFormat, this)->MakeList(m_strDefFile))
        return false;
    // A missing cache does not fail the build.
    m_bPresetVoiceStored = LoadPresetVoice();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Voice memory and the preset-voice cache

namespace {
// File name of the preset cache inside the definition folder. Loading and storing build the same
// path from it, so a cache stored by one session is found by the next build.
constexpr char kPresetCacheName[] = "KT5_7PRESETS";
}

VCEMEM_CATEGORYINFO CPrmCtrl::GetLibCateInfo(int category) const
{
    return m_VceMem.GetVoiceMemCategoryInfo(category);
}

// A category outside 0 to count - 1 gives a default-constructed record instead of an error.
VCEMEM_INFO CPrmCtrl::GetLibCateInfoAll(short category) const
{
    return category >= 0 && category < m_VceMem.GetCategoryCount() ? m_VceMem.GetCategory(category)
                                                                  : VCEMEM_INFO();
}

bool CPrmCtrl::MoveLibItem(int category, int from, int to, int count)
{
    return m_VceMem.MoveVoiceMem(category, from, to, count);
}

// Called with an inclusive range of voice places. The m_placesWritten callback hears of the range
// in any case; the remembered origin is dropped only when it lies inside. With origin category 2,
// number 10, a range of 8 to 12 in category 2 drops it, while 0 to 9, or the same numbers in
// category 1, leave it.
void CPrmCtrl::ForgetReplacedOrigin(int category, int first, int last)
{
    if (m_placesWritten)
        m_placesWritten(category, first, last);
    if (m_editBufferOrigin.category != category || m_editBufferOrigin.number < first
        || m_editBufferOrigin.number > last)
        return;
    // Only category and number are cleared. The kind stays, so GetEditBufferInfo can still name a
    // category for the edited voice. Clearing comes before the callback, so a listener that asks
    // for the origin already sees it gone.
    m_editBufferOrigin.category = m_editBufferOrigin.number = -1;
    if (m_originReplaced)
        m_originReplaced();
}

// Returns 0 when the origin is a known place, 1 when only the kind is known, and -1 when neither
// is. The three outputs are filled in every case, so callers need the result to tell a real place
// from a substitute.
int CPrmCtrl::GetEditBufferInfo(short& kind, short& category, short& number) const
{
    kind = m_editBufferOrigin.kind;
    category = m_editBufferOrigin.category;
    number = m_editBufferOrigin.number;
    if (category != -1)
        return 0;
    // Neither a place nor a kind is known: the outputs become zeros, which are valid-looking
    // values, and only the -1 marks them as meaningless.
    if (kind == -1) {
        category = number = 0;
        kind = 0;
        return -1;
    }
    // With the kind alone, the first category whose `tmpl` equals it is taken, with number 0. If
    // none matches, the category stays at the count, one past the last: with 5 categories the
    // caller gets 5, which GetLibCateInfoAll answers with an empty record.
    const int count = m_VceMem.GetCategoryCount();
    category = static_cast<short>(count);
    for (int c = 0; c < count; ++c) {
        if (m_VceMem.GetVoiceMemCategoryInfo(c).tmpl == kind) {
            category = static_cast<short>(c);
            break;
        }
    }
    number = 0;
    return 1;
}

bool CPrmCtrl::LoadPresetVoice()
{
    // The folder is worked out afresh from the module path instead of read from m_strDefFolder, so
    // this also works before CreatePrmCtrl has set that member.
    return LoadPresetVoice(DefinitionFolderOf(GetModulePath()) + QLatin1String(kPresetCacheName));
}

bool CPrmCtrl::LoadPresetVoice(QString path)
{
    return m_VceMem.LoadPresetVoiceData(path);
}

void CPrmCtrl::StorePresetVoice()
{
    StorePresetVoice(DefinitionFolderOf(GetModulePath()) + QLatin1String(kPresetCacheName));
}

void CPrmCtrl::StorePresetVoice(QString path)
{
    m_VceMem.StorePresetVoiceData(path);
    m_bPresetVoiceStored = true;
}

// ---------------------------------------------------------------------------------------------
// MIDI ports

void CPrmCtrl::SetMIDI(TMIDIProxyInOut* proxy, int index)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    // Any index other than 0 or 1 is ignored.
    if (static_cast<unsigned int>(index) < 2)
        m_pMIDI[index] = proxy;
}

// Returns null while MIDI is suppressed, for a bad index and for a port that was never set, so
// callers must test the result. Suppression hides the stored ports without clearing them; lifting
// it brings the same ports back.
TMIDIProxyInOut* CPrmCtrl::MIDI(int index) const
{
    if (m_bSuppressMIDI || static_cast<unsigned int>(index) >= 2)
        return nullptr;
    return m_pMIDI[index];
}

void CPrmCtrl::SuppressMIDI(bool on)
{
    m_bSuppressMIDI = on;
}

// ---------------------------------------------------------------------------------------------
// Expansion boards

int CPrmCtrl::GetPlugInBoardNum() const
{
    return m_pPlugInBoardBlk->GetPlugInBoardNum();
}

PLUGIN_BOARD_DATA* CPrmCtrl::GetPlugInBoardData(int board) const
{
    // Takes a 0-based list position, and -1 is a normal value here because it is what the
    // selection holds when no board is chosen.
    if (board < 0)
        return nullptr;
    return m_pPlugInBoardBlk->GetPlugInBoardData(board);
}

bool CPrmCtrl::GetPlugInBoardInfo(int entry, PLUGIN_BOARD_INFO& info) const
{
    // Entries are shifted by one against list positions: entry 0 is the "no board" line, and entry
    // 3 is the board at position 2. For entry 0 only the name is written; the other fields keep
    // what the caller had in them.
    if (entry == 0) {
        info.name = QLatin1String(kNoBoardName);
        return true;
    }
    if (entry < 0)
        return false;
    return m_pPlugInBoardBlk->GetPlugInBoardInfo(entry - 1, &info);
}

// Leaving the board-check state stores what was edited on the model into the board's own
// blocks, then the board is selected.
void CPrmCtrl::SelectPlugInBoard(int board, bool check)
{
    // The old state must be read before it is overwritten, since the copy below runs only on the
    // change from checking to not checking. The edits go into the board passed in `board`, not the
    // one selected until now; with a negative `board` nothing is copied.
    const bool wasChecking = m_bPlugInBoardCheck;
    m_bPlugInBoardCheck = check;
    QList<BLK>* boardBlocks =
        board >= 0 ? m_pPlugInBoardBlk->GetPlugInBoardBlk(board) : nullptr;
    if (!check && wasChecking && boardBlocks) {
        for (BLK& boardBlock : *boardBlocks) {
            BLK model;
            if (!m_pEditorBlk->GetBlk(boardBlock, model))
                continue;
            // Paired blocks have the same data size.
            const int size = std::min(model.dataSize, boardBlock.dataSize);
            // Also stops a negative size, which memcpy would take as an enormous unsigned length.
            if (size <= 0)
                continue;
            if (model.editData && boardBlock.editData)
                std::memcpy(boardBlock.editData, model.editData, size);
            // The second buffers are copied only on request; Init switches this off, so by default
            // only the edit data reach the board.
            if (m_bSaveBoardDataToSecond && model.secondData && boardBlock.secondData)
                std::memcpy(boardBlock.secondData, model.secondData, size);
        }
    }
    m_pPlugInBoardBlk->SetSelectedPlugInBoardNo(board);
}

// Puts the boards' edit data and second buffers back to the defaults and returns the number of
// boards, counting those that have no blocks. MakeList calls it once the boards are read; calling
// it later discards the edits held in the board blocks.
int CPrmCtrl::InitPlugInBoardData()
{
    // The blocks no board here could take go with the data they stood beside.
    m_pPlugInBoardBlk->SetUnplacedBlocks({});
    const int boards = m_pPlugInBoardBlk->GetPlugInBoardNum();
    for (int b = 0; b < boards; ++b) {
        QList<BLK>* blocks = m_pPlugInBoardBlk->GetPlugInBoardBlk(b);
        if (!blocks)
            continue;
        for (BLK& block : *blocks) {
            // A block without default data keeps its present contents, as there is nothing to
            // reset it to.
            if (block.dataSize <= 0 || !block.defData)
                continue;
            if (block.editData)
                std::memcpy(block.editData, block.defData, block.dataSize);
            if (block.secondData)
                std::memcpy(block.secondData, block.defData, block.dataSize);
        }
    }
    return boards;
}

int CPrmCtrl::GetSelectedPlugInBoardNo() const
{
    return m_pPlugInBoardBlk->GetSelectedPlugInBoardNo();
}

QString CPrmCtrl::GetLibFileExtensionName() const
{
    return QString();
}

namespace {
// One flag for the whole process, shared by all controllers and not reset by Init. Relaxed
// ordering is enough because no other data is published through it; the atomic only makes reads
// and writes from different threads well defined.
std::atomic<bool> remoteCtrlModeForTesting{false};
}

bool CPrmCtrl::IsRemoteCtrlMode()
{
    return remoteCtrlModeForTesting.load(std::memory_order_relaxed);
}

void CPrmCtrl::SetRemoteCtrlModeForTesting(bool on)
{
    remoteCtrlModeForTesting.store(on, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Parameter writes and reads

bool CPrmCtrl::SetData(short type, unsigned char* address, unsigned char* data, bool& linked,
                       int link, int midi, bool remote, unsigned char linkValue)
{
    // The store goes first, so the special functions run after the write has been attempted. Their
    // outcome does not reach the caller: the return value is the store's alone.
    const bool stored =
        m_pEditorBlk->SetData(type, address, data, linked, link, midi, remote, linkValue);
    // The special parameter functions run for every write, whatever the store gave.
    if (m_MidiFormat.GetAdrLen(type) >= kPrmAddressLength)
        m_pSpecialPrmInfo->CheckSpParam(type, address, kPrmAddressLength);
    return stored;
}

bool CPrmCtrl::SetBlkData(short type, unsigned char* address, unsigned char* data)
{
    return m_pEditorBlk->SetBlkData(type, address, data);
}

bool CPrmCtrl::SetParamDirtyFlag(short type, unsigned char* address, unsigned char)
{
    return m_pEditorBlk->SetParamDirtyFlag(type, address);
}

bool CPrmCtrl::GetData(short type, unsigned char* address, unsigned char* out)
{
    return m_pEditorBlk->GetData(type, address, out) != 0;
}

bool CPrmCtrl::GetData(short type, unsigned char* address, unsigned char* out, int offset)
{
    return m_pEditorBlk->GetData(type, address, out, offset);
}

// Of the GetData overloads, this is the one that also runs the trigger check, when m_bTriggerCheck
// is on and the type's address is long enough to give kPrmAddressLength bytes. Replacing it with
// another overload would drop that check. A failed read returns before the check.
bool CPrmCtrl::GetData(short type, unsigned char* address, unsigned char*& data,
                       unsigned char& size)
{
    if (!m_pEditorBlk->GetData(type, address, data, size))
        return false;
    if (m_bTriggerCheck && m_MidiFormat.GetAdrLen(type) >= kPrmAddressLength)
        CheckTriggerAddres(type, address, kPrmAddressLength, size, data, false);
    return true;
}

bool CPrmCtrl::GetDef(short type, unsigned char* address, unsigned char*& data,
                      unsigned char& size)
{
    return m_pEditorBlk->GetDef(type, address, data, size);
}

bool CPrmCtrl::GetPrmInfo(short type, unsigned char* address, PRMINFO& info)
{
    return m_pEditorBlk->GetPrmInfo(type, address, info);
}

// ---------------------------------------------------------------------------------------------
// Dirty flags. The block reader gives no flag storage, so these answer 0 for every block.

int CPrmCtrl::GetBlkAndParamDirtyFlag(unsigned int n, unsigned char& blockDirty,
                                      unsigned char*& byteDirty)
{
    // The return value is the block's parameter count, not a flag. For an unknown block it is 0
    // and both outputs stay untouched; for a known one `byteDirty` can still be null and must be
    // tested before use.
    if (n >= static_cast<unsigned int>(GetBlkCount()))
        return 0;
    const BLK* block = m_pEditorBlk->GetBlkAt(static_cast<int>(n));
    blockDirty = block->blkDirty ? *block->blkDirty : 0;
    byteDirty = block->byteDirty;
    return block->paramCount;
}

int CPrmCtrl::GetBlkParamCount(unsigned int n)
{
    if (n >= static_cast<unsigned int>(GetBlkCount()))
        return 0;
    return m_pEditorBlk->GetBlkAt(static_cast<int>(n))->paramCount;
}

int CPrmCtrl::GetBlkDirtyFlag(unsigned int n)
{
    if (n >= static_cast<unsigned int>(GetBlkCount()))
        return 0;
    const BLK* block = m_pEditorBlk->GetBlkAt(static_cast<int>(n));
    return block->blkDirty ? *block->blkDirty : 0;
}

int CPrmCtrl::GetParamDirtyFlag(unsigned int n, int pos)
{
    if (n >= static_cast<unsigned int>(GetBlkCount()))
        return 0;
    const BLK* block = m_pEditorBlk->GetBlkAt(static_cast<int>(n));
    // `pos` is a byte offset into the block's data, not a parameter number, so the valid range is
    // 0 to dataSize - 1.
    if (pos < 0 || pos >= block->dataSize || !block->byteDirty)
        return 0;
    return block->byteDirty[pos];
}

// ---------------------------------------------------------------------------------------------
// Value conversion and texts

namespace {

using AssignConversion = bool (CAsgnStyle::*)(int16_t, const uint8_t*, uint8_t*, uint8_t) const;

// Converts one value of the parameter at `address` with its own assign style and size.
bool convertByAssignStyle(CEditorBlk& blocks, const CAsgnStyle& styles, AssignConversion convert,
                          short type, unsigned char* address, unsigned char* in,
                          unsigned char* out)
{
    // The address decides the conversion: the block store gives the parameter's size and assign
    // style, then `convert` selects which CAsgnStyle method applies them. An address without a
    // parameter fails before `out` is touched.
    uint8_t size = 0;
    int16_t style = 0;
    if (!blocks.GetPrmAssign(type, address, size, style))
        return false;
    return (styles.*convert)(style, in, out, size);
}

} // namespace

// This wrapper and those down to DataToMidi differ only in the CAsgnStyle method they pass on, so
// a change to the lookup belongs in convertByAssignStyle.
bool CPrmCtrl::MidiToData(short type, unsigned char* address, unsigned char* in,
                          unsigned char* out)
{
    return convertByAssignStyle(*m_pEditorBlk, *m_pAsgnStyle, &CAsgnStyle::MidiToData, type,
                                address, in, out);
}

bool CPrmCtrl::MidiToDataMin(short type, unsigned char* address, unsigned char* in,
                             unsigned char* out)
{
    return convertByAssignStyle(*m_pEditorBlk, *m_pAsgnStyle, &CAsgnStyle::MidiToDataMin, type,
                                address, in, out);
}

bool CPrmCtrl::MidiToDataMax(short type, unsigned char* address, unsigned char* in,
                             unsigned char* out)
{
    return convertByAssignStyle(*m_pEditorBlk, *m_pAsgnStyle, &CAsgnStyle::MidiToDataMax, type,
                                address, in, out);
}

bool CPrmCtrl::DataToMidi(short type, unsigned char* address, unsigned char* in,
                          unsigned char* out)
{
    return convertByAssignStyle(*m_pEditorBlk, *m_pAsgnStyle, &CAsgnStyle::DataToMidi, type,
                                address, in, out);
}

// Goes from address to display-style number to text. The caller's `text` must have room for
// kValTextSize bytes, and it is written only on success.
bool CPrmCtrl::GetValToStr(unsigned int type, unsigned char* address, unsigned char* data,
                           char* text)
{
    const short midiType = static_cast<short>(type);
    BLK block;
    BLKPRM parameter;
    PRMINFO info;
    // Both lookups have to succeed, although only `info` is used afterwards, for the style number
    // and the size.
    if (!m_pEditorBlk->GetBlkPrm(midiType, address, block, parameter)
        || !m_pEditorBlk->GetPrmInfo(midiType, address, info))
        return false;
    QString shown;
    if (!m_pDispStyle->GetDispStyle(info.dispStyle, data, info.size, shown, m_pEditorBlk.get()))
        return false;
    // Latin-1 takes one byte a character, so the cut cannot split one, and the reduced length
    // leaves room for the closing zero.
    const QByteArray bytes = shown.toLatin1().left(kValTextSize - 1);
    std::memcpy(text, bytes.constData(), bytes.size());
    text[bytes.size()] = '\0';
    return true;
}

int CPrmCtrl::GetStrTblNum() const
{
    return m_pDispStyle->GetTableNum();
}

QString CPrmCtrl::GetStrTblKeyData(unsigned int table, unsigned int value) const
{
    // Tables are reached through the display-style numbers from 100 up, so table 3 is asked for as
    // style 103. The range is checked first; an unknown table gives an empty string.
    const DSOBJ* entry = table < static_cast<unsigned int>(GetStrTblNum())
                             ? m_pDispStyle->GetTable(static_cast<int>(table))
                             : nullptr;
    if (!entry)
        return QString();
    // The table's byte width: its key size, else the width of its keys.
    int width = entry->szPrm;
    // Keys hold two characters a byte, so a first key of four characters means a width of 2. The
    // first key stands for them all.
    if (width == 0 && entry->map && !entry->map->isEmpty())
        width = static_cast<int>(entry->map->firstKey().size() / 2);
    // Keeps the width within the buffer below and at least 1, which also covers an empty table
    // without a key size. A value of 5 at width 2 is then looked up as bytes 00 05.
    width = std::clamp(width, 1, kMaxKeyBytes);
    unsigned char bytes[kMaxKeyBytes];
    ToBigEndian(value, width, bytes);
    QString text;
    // A value missing from the table leaves the style's partial text, which is returned as is.
    m_pDispStyle->GetDispStyle(static_cast<int16_t>(table + 100), bytes,
                               static_cast<uint8_t>(width), text, m_pEditorBlk.get());
    return text;
}

int CPrmCtrl::GetAssignTblNum() const
{
    return m_pAsgnStyle->GetAsgnDataNum();
}

MIDI_FRMT CPrmCtrl::GetMidiFrmtInfo(int index) const
{
    return m_MidiFormat.GetMidiFrmtInfo(index);
}

int CPrmCtrl::GetAdrCateInfo(int index) const
{
    return m_MidiFormat.GetMidiTypeInfo(index);
}

int CPrmCtrl::GetCnvData(int count, unsigned char* data) const
{
    return BigEndianValue(data, count);
}

// ---------------------------------------------------------------------------------------------
// Forwarders to the block store

int CPrmCtrl::GetBlkCount() const
{
    return m_pEditorBlk->GetBlkCount();
}

bool CPrmCtrl::ResetLink(short type, unsigned char* address, unsigned char* data,
                         unsigned char size, short link)
{
    return m_pEditorBlk->ResetLink(type, address, data, size, link);
}

void CPrmCtrl::ResetLink()
{
    m_pEditorBlk->ResetLink();
}

bool CPrmCtrl::GetAddress(short type, unsigned char* address, int n, unsigned char*& out)
{
    return m_pEditorBlk->GetAddress(type, address, n, out);
}

bool CPrmCtrl::GetParamAddress(unsigned int block, int n, unsigned char* out)
{
    return m_pEditorBlk->GetParamAddress(block, n, out);
}

int CPrmCtrl::GetBlkNumber(unsigned char* address)
{
    return m_pEditorBlk->GetBlkNumber(0, address);
}

short CPrmCtrl::GetPrmChngSize(short type, unsigned char* address)
{
    return m_pEditorBlk->GetPrmChngSize(type, address);
}

// The argument order differs from the block store's: here `out` comes before `data`, there `data`
// comes first and `out` last. Both are plain byte pointers, so the compiler would not notice them
// being swapped.
void CPrmCtrl::FormPrmChngBuffer(short type, unsigned char* address, unsigned char* out,
                                 short size, unsigned char* data) const
{
    m_pEditorBlk->FormPrmChngBuffer(type, address, data, size, out);
}

// ---------------------------------------------------------------------------------------------
// Built, called nowhere in the system

int CPrmCtrl::GetLibHdrNum(int index) const
{
    return m_Hdr.GetHdrNum(index);
}

LIBHDRDATA CPrmCtrl::GetLibHdrData(int index, int item) const
{
    return m_Hdr.GetHdrData(index, item);
}

bool CPrmCtrl::IsParam(short type, unsigned char* address)
{
    return m_pEditorBlk->IsParam(type, address);
}

int CPrmCtrl::GetDataRef(short type, unsigned char* address, unsigned char* out)
{
    return m_pEditorBlk->GetDataRef(type, address, out);
}

bool CPrmCtrl::GetBlkPrm(short type, unsigned char* address, BLK& block, BLKPRM& parameter)
{
    return m_pEditorBlk->GetBlkPrm(type, address, block, parameter);
}

bool CPrmCtrl::GetBlk(short type, unsigned char* address, BLK& block)
{
    return m_pEditorBlk->GetBlk(type, address, block);
}

int CPrmCtrl::GetAdrCateNum() const
{
    return m_MidiFormat.GetMidiTypeSize();
}

int CPrmCtrl::GetMidiTypeSize() const
{
    return m_MidiFormat.GetMidiTypeSize();
}

QString CPrmCtrl::GetAdrCateName(int index) const
{
    return m_MidiFormat.GetMidiTypeName(index);
}

QString CPrmCtrl::GetMidiTypeName(int index) const
{
    return m_MidiFormat.GetMidiTypeName(index);
}

int CPrmCtrl::GetMidiTypeInfo(int index) const
{
    return m_MidiFormat.GetMidiTypeInfo(index);
}

BLKCOMINFO CPrmCtrl::GetComInfo() const
{
    return m_pEditorBlk->GetComInfo();
}

// `name` is left as it was when the address has no parameter.
bool CPrmCtrl::GetPrmName(short type, unsigned char* address, QString& name)
{
    PRMINFO info;
    if (!m_pEditorBlk->GetPrmInfo(type, address, info))
        return false;
    name = info.name;
    return true;
}

// Same result as ConvDataToInt and GetCnvData, with the arguments the other way round.
int CPrmCtrl::GetData(unsigned char* data, int count) const
{
    return BigEndianValue(data, count);
}

int CPrmCtrl::ConvDataToInt(int count, unsigned char* data) const
{
    return BigEndianValue(data, count);
}

// Negative values are written in two's complement and do not survive a shorter round trip: -1 with
// a count of 2 writes FF FF, which ConvDataToInt reads back as 65535.
void CPrmCtrl::ConvIntToData(int value, int count, unsigned char* data) const
{
    ToBigEndian(static_cast<uint32_t>(value), count, data);
}

// 0 means either an unknown table or one without a map; the two cannot be told apart here.
int CPrmCtrl::GetStrTblKeyNum(unsigned int table) const
{
    const DSOBJ* entry = table < static_cast<unsigned int>(GetStrTblNum())
                             ? m_pDispStyle->GetTable(static_cast<int>(table))
                             : nullptr;
    return entry && entry->map ? static_cast<int>(entry->map->size()) : 0;
}

QString CPrmCtrl::GetStrTblData(unsigned int table) const
{
    const DSOBJ* entry = table < static_cast<unsigned int>(GetStrTblNum())
                             ? m_pDispStyle->GetTable(static_cast<int>(table))
                             : nullptr;
    return entry && entry->name ? QString::fromLatin1(entry->name) : QString();
}

bool CPrmCtrl::IsDisableCmd(unsigned int key) const
{
    return m_pEditorBlk->IsDisableCmd(key);
}

int CPrmCtrl::GetBulkReqTimeOut() const
{
    return m_pBulk->GetBulkReqTimeOut();
}

BULKOUTITEM CPrmCtrl::GetBulkOutEditBuffItemInfo(short item) const
{
    return m_pBulk->GetBulkOutEditBuffItemInfo(item);
}

void CPrmCtrl::BulkOutStop()
{
    m_bBulkOutStop = true;
}

int CPrmCtrl::ChangeParam(_RCPARAM_INFO*)
{
    return 0;
}

int CPrmCtrl::GetAssignKeyNum(int table) const
{
    const AS_DATA* list = m_pAsgnStyle->GetAsgnData(table);
    return list ? list->count : 0;
}

// Entries lie end to end, `size` bytes each, so entry 2 of a table with size 3 starts at byte 6.
// Each byte becomes a decimal number padded with spaces to three characters, without separators:
// bytes 1 and 64 give "  1 64".
QString CPrmCtrl::GetAssignTblData(int table, int entry) const
{
    const AS_DATA* list = m_pAsgnStyle->GetAsgnData(table);
    if (!list || !list->data || entry < 0 || entry >= list->count)
        return QString();
    QString text;
    const uint8_t* bytes = list->data + entry * list->size;
    for (int i = 0; i < list->size; ++i)
        text += QStringLiteral("%1").arg(bytes[i], 3);
    return text;
}

// `address` holds one address byte in each int and needs as many elements as the address length of
// the type that GetVolumeAddress reports. A null pointer or a missing volume address gives -1.
int CPrmCtrl::GetVolumeAddressIndex(unsigned int* address) const
{
    int type = 0;
    if (!address || !m_pEditorBlk->GetVolumeAddress(0, type))
        return -1;
    const int length = m_MidiFormat.GetAdrLen(type);
    QByteArray bytes(length, '\0');
    // Packs the ints into real bytes for the comparison; only the low eight bits of each are kept.
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(address[i]);
    return m_pEditorBlk->CheckVolumeAddress(
        type, reinterpret_cast<const unsigned char*>(bytes.constData()), length);
}

void CPrmCtrl::SendVolumeParam(int part, bool zero)
{
    m_pEditorBlk->SendVolumeParam(part, zero);
}

void CPrmCtrl::SendPartAssign()
{
    // The part assignment is sent only when the common block information has partMode set;
    // otherwise the call does nothing.
    if (m_pEditorBlk->GetComInfo().partMode)
        m_pEditorBlk->SendPartAssignPrmChng();
}

// Writes a MIDI variable-length quantity: seven bits a byte, with the top bit set on all but the
// last. 200 splits into 0x48 and 1 and is written as 81 48. `out` needs room for kMaxVarLenBytes;
// `length` may be null, and neither is written when the value is too large.
bool CPrmCtrl::GetVarLenQnt(unsigned long value, unsigned char* out,
                            unsigned long* length) const
{
    if (value > kMaxVarLen)
        return false;
    // The loop below has no bound of its own, so kMaxVarLen must stay small enough for its
    // seven-bit groups to fit this array. Testing at the end lets 0 still produce one byte.
    unsigned char bytes[kMaxVarLenBytes];
    int count = 0;
    do {
        bytes[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // Collected least significant first; written most significant first.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(bytes[count - 1 - i] | (i < count - 1 ? 0x80 : 0));
    if (length)
        *length = static_cast<unsigned long>(count);
    return true;
}

QString CPrmCtrl::GetVarLenQnt(unsigned long value) const
{
    unsigned char bytes[kMaxVarLenBytes];
    unsigned long length = 0;
    if (!GetVarLenQnt(value, bytes, &length))
        return QString();
    // The length is passed explicitly because the value 0 encodes as a single zero byte, which
    // would otherwise end the string. An empty result therefore means only that the value was too
    // large.
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes),
                               static_cast<qsizetype>(length));
}

bool CPrmCtrl::SetMetaEvent(int kind, QList<QByteArray>* events) const
{
    // `kind` is used directly as the index into the event tables, so their order has to follow the
    // kMeta constants. The event is added behind those already in the list.
    if (!events || kind < kMetaTimeSignature || kind > kMetaEndOfTrack)
        return false;
    events->append(QByteArray(kMetaEvents[kind], kMetaEventSizes[kind]));
    return true;
}

void CPrmCtrl::WriteParamList(QString, CStrArray&) {}

void CPrmCtrl::ReadParamList(QString, CStrArray&) {}

QString CPrmCtrl::GetEdtBufVceName(int tpl)
{
    if (m_Hdr.GetHdrNum(tpl) <= 0)
        return QString();
    const LIBHDRDATA item = m_Hdr.GetHdrData(tpl, 0);
    unsigned char* data = nullptr;
    unsigned char size = 0;
    // Reading data[0] below needs all of these tests: the header item must have an address, the
    // read must succeed, and at least one byte must be there.
    if (!item.adrs || !m_pEditorBlk->GetData(item.midiType, item.adrs, data, size) || size == 0)
        return QString();
    // QString::left returns the whole string for a negative length, so a negative dataLen is
    // raised to 0 to give an empty text instead.
    return QString::number(data[0]).left(std::max<int>(item.dataLen, 0));
}
