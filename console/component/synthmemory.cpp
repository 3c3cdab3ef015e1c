/*
 * Gives the rest of the program one way into the instrument's memory: parameters by three-byte
 * address, bank and voice names, voice copies, bulk transfers, and loading and saving.
 * InitDefaultSettings comes first, because it builds the CPrmCtrl that m_controller owns and that
 * m_bankController points to once the definitions have been read. Most calls check one of those
 * pointers and pass the work on, returning 0, false or null without it. Plug-in board addresses
 * are translated on the way, between list positions outside and raw numbers in memory. A document
 * stream is first parsed into a TDocumentBody and then applied, library before edit buffer.
 */
#include "synthmemory.h"

#include "appserver.h"
#include "blkrecords.h"
#include "bulk.h"
#include "dialogs.h"
#include "hostinterfaces.h"
#include "imemapi.h"
#include "libraryfile.h"
#include "marshallevent.h"
#include "memapilocker.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "remotectrlmng.h"
#include "utilities.h"
#include "vcemem.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Template number of the categories whose voices every new document initialises.
constexpr int kInitialisedBankType = 2;
// Part parameters: element 0x37, channel = part; bank select MSB, LSB, voice number.
constexpr int kPartElement = 0x37;
constexpr int kPartBankMSBParam = 0x00;
constexpr int kPartBankLSBParam = 0x01;
constexpr int kPartVoiceParam = 0x02;
constexpr int kParts = 16;
// Library-header items of a stored voice: 0 its name, 1 and 2 list texts (2 the category).
constexpr int kItemName = 0;
constexpr int kItemList = 1;
constexpr int kItemCategory = 2;
// Address of the drum key's wave type (47 cc 01), which hides the key's EQ while it is 1.
constexpr int kDrumKeyElement = 0x47;
constexpr int kDrumKeyWaveTypeParam = 0x01;
constexpr int kDrumKeyEQElement = 0x4A;
// Inclusive: EQ parameters 0 to 7 are hidden by the wave type, 8 and above are not touched by that
// rule.
constexpr int kDrumKeyEQLastHidden = 7;
// The clipboard's voice block.
constexpr char kVoiceBlockTag = 0x75;
// One byte each for the tag, the category, the first voice and the last voice; the voices' bytes
// follow without gaps.
constexpr int kVoiceBlockHead = 4;
// The document stream's marker before the edit buffer.
constexpr char kEditBufferMarker[] = "VCE_EDIT_BUF";

using Address = std::array<unsigned char, 3>;

// The casts keep the low eight bits, so an element of 0x137 would silently become 0x37 and reach a
// part parameter. Check computed values with fitsAddress or valueParam before calling this.
Address addressOf(int element, int channel, int param)
{
    return {static_cast<unsigned char>(element), static_cast<unsigned char>(channel),
            static_cast<unsigned char>(param)};
}

// Addresses that do not fit the three bytes are no parameter of the model.
bool fitsAddress(int element, int channel, int param)
{
    return element >= 0 && element <= 0xFF && channel >= 0 && channel <= 0xFF && param >= 0
        && param <= 0xFF;
}

// Names in the string form that QObject::connect takes, where the leading digit is what the SIGNAL
// macro (2) and the SLOT macro (1) put in front. They are matched at run time, letter for letter,
// so a misspelt entry still compiles and shows up only as the warning in connectBulk.
struct BulkConnection {
    const char* signal;
    const char* slot;
};

// The engine's signals and the slots of the same meaning that every receiver provides.
constexpr BulkConnection kReceiveConnections[] = {
    {"2bulkRcvProgressChanged(int)", "1onRcvProgressChanged(int)"},
    {"2bulkRcvErrorOccurred(int)", "1OnRcvErrorOccured(int)"},
    {"2bulkRecieved()", "1onRcvBulk()"},
};
constexpr BulkConnection kSendConnections[] = {
    {"2bulkSendProgressChanged(int, int)", "1onSendProgressChanged(int, int)"},
};
constexpr BulkConnection kIdentityConnections[] = {
    {"2identityReplyRecieved()", "1onRcvIdentityReply()"},
};

// QT_TRANSLATE_NOOP only marks the text for extraction. The lookup happens in showBuildFailure,
// which has to use the same "@default" context to find the translation.
const char* const kBuildFailedCaption = QT_TRANSLATE_NOOP("@default", "KT5/KT7 Voice Editor");
const char* const kBuildFailedText = QT_TRANSLATE_NOOP(
    "@default", "Failed creating memory map!\n - Check your KPEditor folder is installed correctly");

// Bytes of one voice of the first category of a voice type (template number); -1 for none.
int voiceSizeOfType(const CVceMem& memory, int type)
{
    for (int category = 0; category < memory.GetCategoryCount(); ++category) {
        // The first match decides, so this relies on categories with the same template number
        // having voices of the same size.
        if (memory.GetVoiceMemCategoryInfo(category).tmpl == type)
            return memory.GetCategory(category).voiceSize;
    }
    return -1;
}

// The unused parameter gives this function the form that TMarshallEvent takes, so
// reportBuildFailure can either call it directly or post it to another thread.
void showBuildFailure(QObject*)
{
    NS_Utilities::CDialogs::current().message(
        QMessageBox::Critical, nullptr, QCoreApplication::translate("@default", kBuildFailedCaption),
        QCoreApplication::translate("@default", kBuildFailedText), QMessageBox::Ok,
        QMessageBox::Ok);
}

// Where voice `voice` of a bank is after its voices from..from + count - 1 moved before voice
// `to` (CVceMem::MoveVoiceMem, a move that took place).
int positionAfterMove(int voice, int from, int to, int count)
{
    // Here `to` counts places before the move. Moving voices 2 to 4 (count 3) before voice 8 takes
    // three places away below the target, so the run starts at 8 - 3 = 5 and voice 3 lands at 5 +
    // 3 - 2 = 6. Moving towards the front takes nothing away below `to`, so the run starts at `to`
    // itself.
    const int at = to < from ? to : to - count; // the run's first place afterwards
    if (voice >= from && voice < from + count)
        return at + voice - from;
    // For a voice outside the run, first close the gap the run leaves, then open one where it
    // lands. With the same move, voice 6 closes up to 3, which is below 5, and stays there. Voice
    // 8 closes up to 5, is not below 5, and is pushed back to 8.
    const int withoutRun = voice < from ? voice : voice - count;
    return withoutRun < at ? withoutRun : withoutRun + count;
}

} // namespace

CSynthMemory::CSynthMemory(IMemAPI* memory, TBuildFailure buildFailure)
    : m_memAPI(memory), m_buildFailure(buildFailure)
{
    InitDefaultSettings();
    // No voice type is known yet; applyEditBufferPart sets one when a document brings a valid edit
    // buffer.
    m_editBufferVoiceType = -1;
}

CSynthMemory::~CSynthMemory() = default;

// ---------------------------------------------------------------------------------------------
// Construction and settings

void CSynthMemory::InitDefaultSettings()
{
    if (!m_controller) {
        m_controller = std::make_unique<CPrmCtrl>(m_memAPI);
        // When the first build fails, m_controller stays set but m_bankController does not.
        // Methods that test m_bankController then refuse to work, while those that test only
        // m_controller still reach the incomplete memory map. Choose the pointer to test with that
        // difference in mind.
        if (!m_controller->CreatePrmCtrl(0)) {
            if (m_buildFailure == TBuildFailure::Shown)
                reportBuildFailure();
            return;
        }
        m_bankController = m_controller.get();
    } else {
        // A new document: the definition files are read again into the same controller.
        m_controller->CreatePrmCtrl(0);
    }
    // Both paths meet here with the definitions read. The voice banks are set up from the
    // controller, so this has to come after CreatePrmCtrl, and it is repeated for a new document
    // because the definitions were read again.
    m_controller->ResetLink();
    m_voiceBanks.InitSettings(m_bankController);
    // The control-surface manager names banks and voices from the same list.
    if (CPrmCtrl::IsRemoteCtrlMode())
        m_controller->RemoteCtrlMng()->SetVoiceBanks(&m_voiceBanks);
    if (!m_bankController)
        return;
    for (int category = 0; category < m_bankController->GetLibCateNum(); ++category) {
        int bankType = 0, voices = 0;
        bool editable = false;
        if (!categoryInfo(m_bankController, category, bankType, voices, editable)
            || bankType != kInitialisedBankType)
            continue;
        for (int voice = 0; voice < voices; ++voice)
            m_bankController->InitVoice(static_cast<short>(category), static_cast<short>(voice));
    }
}

// The console may be built on a host thread; the message box belongs to the GUI thread.
void CSynthMemory::reportBuildFailure()
{
    // Logged before anything is shown, because this line is the only trace left when the call is
    // not on the GUI thread and there is no dispatcher either.
    qCritical("The instrument's definition set could not be read: the memory map is incomplete");
    if (NS_Utilities::mainThreadRunning()) {
        showBuildFailure(nullptr);
    } else if (CMarshallDispatcher* dispatcher = CAppServer::MS()) {
        // Qt's event queue takes ownership of a posted event and deletes it after delivery, so it
        // must be created with new and not be touched afterwards.
        QCoreApplication::postEvent(dispatcher,
                                    new TMarshallEvent(dispatcher, &showBuildFailure));
    }
}

void CSynthMemory::SetMIDI(TMIDIProxyInOut* proxy, int index)
{
    if (m_controller)
        m_controller->SetMIDI(proxy, index);
}

void CSynthMemory::setDeviceID(int device)
{
    if (m_controller)
        m_controller->m_nDeviceNo = static_cast<uint8_t>(device);
}

void CSynthMemory::SetMidiCh(int channel)
{
    if (m_controller)
        m_controller->m_nMidiCh = static_cast<uint8_t>(channel);
}

// ---------------------------------------------------------------------------------------------
// Parameter access

int CSynthMemory::ConvDataToInt(int count, const unsigned char* data)
{
    // Joins the bytes with the most significant first: 0x01 0x02 gives 1 * 256 + 2 = 258. The sum
    // is unsigned so that shifting into the top bit is well defined. Fewer than four bytes are not
    // sign-extended: a single 0xFF reads as 255, while four of them read as -1.
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | data[i];
    return static_cast<int>(value);
}

void CSynthMemory::ConvIntToData(int count, int value, unsigned char* data)
{
    // The reverse of ConvDataToInt, filled from the last byte backwards: 258 in two bytes becomes
    // 0x01 0x02. Bits that do not fit are dropped, so 258 in one byte leaves 2, and -1 in two
    // bytes gives 0xFF 0xFF.
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = count - 1; i >= 0; --i) {
        data[i] = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
}

// Reads the raw number in memory, without the board translation that GetIndParam adds. GetData
// supplies the bytes in MIDI form, MidiToData turns them into data bytes, and those are joined
// into an int. A failure gives 0, so the result alone cannot tell a stored 0 from an unreadable
// parameter.
int CSynthMemory::GetIndParamInternal(int element, int channel, int param)
{
    if (!m_controller || !fitsAddress(element, channel, param))
        return 0;
    Address address = addressOf(element, channel, param);
    unsigned char* midi = nullptr;
    unsigned char size = 0;
    if (!m_controller->GetData(0, address.data(), midi, size) || size == 0
        || size > kMaxValueBytes)
        return 0;
    // The size test above keeps the value within this fixed array; a longer parameter is refused,
    // not cut.
    std::array<unsigned char, kMaxValueBytes> data{};
    if (!m_controller->MidiToData(0, address.data(), midi, data.data()))
        return 0;
    return ConvDataToInt(size, data.data());
}

int CSynthMemory::selectedBoardPosition()
{
    // Positions count from 1, and callers take 0 or less as no board, subtracting 1 to get the
    // index that the board functions use. GetIndParam calls this method for the bank addresses,
    // but the selection address asked for here goes straight to the identity lookup, so the
    // recursion ends after one step.
    return GetIndParam(kBoardElement, kBoardSelectChannel, kBoardSelectParam);
}

void CSynthMemory::selectEditBufferBoard()
{
    if (!m_controller || !m_controller->PlugInBoardBlk())
        return;
    TMemAPILocker lock(m_memAPI);
    // The edit buffer holds a board identity while the controller needs an index, so this brings
    // the controller's selection back into step after the buffer has been replaced. With position
    // 0 the index passed is -1.
    m_controller->SelectPlugInBoard(selectedBoardPosition() - 1, false);
}

int CSynthMemory::GetIndParam(int element, int channel, int param)
{
    // Three board addresses hold raw numbers in memory but are list positions to callers: the
    // selected board and its bank MSB and LSB. If a board's MSB list were 10, 20, 30 and memory
    // held 20, the caller would get 1. SetIndParamAndDirty does the opposite translation, so the
    // two must be changed together.
    CPlugInBoardBlk* boards = m_controller ? m_controller->PlugInBoardBlk() : nullptr;
    if (element == kBoardElement && boards) {
        if (channel == kBoardSelectChannel && param == kBoardSelectParam)
            return boards->boardIdentifier2RTIdx(GetIndParamInternal(element, channel, param));
        if (channel == kBoardVoiceChannel && param == kBoardBankMSBParam) {
            const int position = selectedBoardPosition();
            return position > 0
                ? boards->GetMSBIndex(position - 1, GetIndParamInternal(element, channel, param))
                : 0;
        }
        if (channel == kBoardVoiceChannel && param == kBoardBankLSBParam) {
            const int position = selectedBoardPosition();
            if (position <= 0)
                return 0;
            // The LSB list belongs to one MSB, and the lookup wants that MSB's raw number. Asking
            // GetIndParam here would return its list index instead.
            const int msb = GetIndParamInternal(element, channel, kBoardBankMSBParam);
            return boards->GetLSBIndex(position - 1, msb,
                                       GetIndParamInternal(element, channel, param));
        }
    }
    return GetIndParamInternal(element, channel, param);
}

bool CSynthMemory::valueParam(int element, int channel, int param, PRMINFO& info)
{
    // A true result promises three things its callers use without testing again: m_controller
    // exists, the address fits in three bytes, and info.size lies between 1 and kMaxValueBytes,
    // the length of their fixed arrays.
    if (!m_controller || !fitsAddress(element, channel, param))
        return false;
    Address address = addressOf(element, channel, param);
    return m_controller->GetPrmInfo(0, address.data(), info) && info.size > 0
        && info.size <= kMaxValueBytes;
}

int CSynthMemory::modelLimit(int element, int channel, int param, bool maximum)
{
    PRMINFO info;
    if (!valueParam(element, channel, param, info))
        return 0;
    Address address = addressOf(element, channel, param);
    std::array<unsigned char, kMaxValueBytes> data{};
    // The limits are stored in MIDI form and may be null, so they go through a conversion of their
    // own before being joined. A parameter without a usable limit reports 0.
    unsigned char* limit = maximum ? info.max : info.min;
    const bool converted = limit
        && (maximum ? m_controller->MidiToDataMax(0, address.data(), limit, data.data())
                    : m_controller->MidiToDataMin(0, address.data(), limit, data.data()));
    return converted ? ConvDataToInt(info.size, data.data()) : 0;
}

int CSynthMemory::GetIndParamMin(int element, int channel, int param)
{
    // Board selection and board banks are handled as list positions, and these start at 0 whatever
    // lower limit the definition gives for the raw number.
    if (element == kBoardElement
        && ((channel == kBoardSelectChannel && param == kBoardSelectParam)
            || (channel == kBoardVoiceChannel && param <= kBoardVoiceParam)))
        return 0;
    return modelLimit(element, channel, param, false);
}

int CSynthMemory::GetIndParamMax(int element, int channel, int param)
{
    // The selection counts "no board" as position 0, so two boards give a maximum of 2. The bank
    // values are plain indices, so three MSBs give 3 - 1 = 2. The LSB maximum depends on the MSB
    // now stored and has to be asked for again after that changes.
    CPlugInBoardBlk* boards = m_controller ? m_controller->PlugInBoardBlk() : nullptr;
    if (element == kBoardElement && boards) {
        if (channel == kBoardSelectChannel && param == kBoardSelectParam)
            return m_controller->GetPlugInBoardNum();
        if (channel == kBoardVoiceChannel && param == kBoardBankMSBParam) {
            const int position = selectedBoardPosition();
            return position > 0 ? boards->GetMSBCount(position - 1) - 1 : 0;
        }
        if (channel == kBoardVoiceChannel && param == kBoardBankLSBParam) {
            const int position = selectedBoardPosition();
            const int msb = GetIndParamInternal(element, channel, kBoardBankMSBParam);
            return position > 0 ? boards->GetLSBCount(position - 1, msb) - 1 : 0;
        }
        if (channel == kBoardVoiceChannel && param == kBoardVoiceParam)
            return 127;
    }
    return modelLimit(element, channel, param, true);
}

bool CSynthMemory::SetIndParamAndDirtyInternal(int element, int channel, int param, long value,
                                               unsigned long flags)
{
    // Stores a raw number: the int becomes data bytes, then MIDI bytes, and SetData writes those
    // with the low eight bits of the flags. True means the value is in memory, including when it
    // was there before. Board positions must be translated first, which SetIndParamAndDirty does.
    PRMINFO info;
    if (!valueParam(element, channel, param, info))
        return false;
    Address address = addressOf(element, channel, param);
    std::array<unsigned char, kMaxValueBytes> data{};
    std::array<unsigned char, kMaxValueBytes> midi{};
    ConvIntToData(info.size, static_cast<int>(value), data.data());
    if (!m_controller->DataToMidi(0, address.data(), data.data(), midi.data()))
        return false;
    bool changed = false;
    if (!m_controller->SetData(0, address.data(), midi.data(), changed, 1, 1, false,
                               static_cast<unsigned char>(flags & 0xFF)))
        return false;
    // Linked parameters are updated only when the stored bytes really changed; writing the same
    // value again leaves the links alone. If this step fails the method returns false although the
    // value itself has already been written.
    if (changed
        && !m_controller->ResetLink(0, address.data(), midi.data(), info.size, info.link))
        return false;
    // Runs for an unchanged value too, so writing the same number again still reaches the trigger
    // check. The board LSB branch of SetIndParamAndDirty writes the voice number back unchanged.
    m_controller->CheckTriggerAddres(0, address.data(), 3, info.size, midi.data(), false);
    return true;
}

bool CSynthMemory::SetIndParamAndDirty(int element, int channel, int param, long value,
                                       unsigned long flags)
{
    // Board values cascade: a new board sets its first MSB and LSB, a new MSB sets the LSB to
    // index 0, and a new LSB writes the voice number again. The order is fixed because each list
    // is looked up with the number stored one step earlier.
    CPlugInBoardBlk* boards = m_controller ? m_controller->PlugInBoardBlk() : nullptr;
    if (element != kBoardElement || !boards)
        return SetIndParamAndDirtyInternal(element, channel, param, value, flags);

    if (channel == kBoardSelectChannel && param == kBoardSelectParam) {
        const int position = static_cast<int>(value);
        // Position 1 is board index 0. Position 0 gives -1, which skips the board lookup and
        // leaves the identity at 0, the number stored for no board.
        const int board = position - 1;
        int identity = 0;
        if (board >= 0) {
            m_controller->SelectPlugInBoard(board, false);
            if (const PLUGIN_BOARD_DATA* data = m_controller->GetPlugInBoardData(board))
                identity = data->Identity();
        }
        // A model without the selection parameter stores nothing: that is no success.
        if (!SetIndParamAndDirtyInternal(element, channel, param, identity, flags))
            return false;
        // With no board there are no lists to choose a bank from, so the bank numbers stay as they
        // are and no address is reported as changed.
        if (position == 0)
            return true;
        // A board whose list is empty gets 0 as its raw bank number. The test of the count comes
        // first, so GetMSB is not asked for entry 0 of an empty list. The LSB below follows the
        // same pattern, using the MSB just chosen.
        const int msb = position > 0 && boards->GetMSBCount(board) > 0 ? boards->GetMSB(board, 0)
                                                                        : 0;
        SetIndParamAndDirtyInternal(kBoardElement, kBoardVoiceChannel, kBoardBankMSBParam, msb,
                                    flags);
        const int lsb = position > 0 && boards->GetLSBCount(board, msb) > 0
            ? boards->GetLSB(board, msb, 0)
            : 0;
        SetIndParamAndDirtyInternal(kBoardElement, kBoardVoiceChannel, kBoardBankLSBParam, lsb,
                                    flags);
        // The same addresses now mean something else, because the bank indices refer to the new
        // board's lists and the native parameters belong to the new board. They are therefore
        // reported as changed whether or not the stored numbers differ.
        m_controller->EditorAddressChanged({kBoardElement, kBoardVoiceChannel, kBoardBankMSBParam});
        m_controller->EditorAddressChanged({kBoardElement, kBoardVoiceChannel, kBoardBankLSBParam});
        for (int native = 0; native < kBoardNativeParams; ++native)
            m_controller->EditorAddressChanged({kBoardElement, kBoardSelectChannel, native});
        return true;
    }

    if (channel == kBoardVoiceChannel && param == kBoardBankMSBParam) {
        const int position = selectedBoardPosition();
        const int index = static_cast<int>(value);
        if (position > 0 && index >= 0 && index < boards->GetMSBCount(position - 1)) {
            // The MSB has to be in memory before the next call, which reads it back to find the
            // list for LSB index 0. That call goes through the translating method on purpose: 0 is
            // an index here, not a raw number, and the LSB branch also renews the voice number.
            SetIndParamAndDirtyInternal(element, channel, param,
                                        boards->GetMSB(position - 1, index), flags);
            SetIndParamAndDirty(element, channel, kBoardBankLSBParam, 0, flags);
            return true;
        }
        // Without a board, or with an index outside the list, a raw 0 is stored instead of the
        // caller's number, which would otherwise be taken for a bank number.
        return SetIndParamAndDirtyInternal(element, channel, param, 0, flags);
    }

    if (channel == kBoardVoiceChannel && param == kBoardBankLSBParam) {
        const int position = selectedBoardPosition();
        const int msb = GetIndParamInternal(element, channel, kBoardBankMSBParam);
        const int index = static_cast<int>(value);
        if (position > 0 && index >= 0 && index < boards->GetLSBCount(position - 1, msb)) {
            SetIndParamAndDirtyInternal(element, channel, param,
                                        boards->GetLSB(position - 1, msb, index), flags);
            // The voice number is sent again after the new bank.
            return SetIndParamAndDirtyInternal(
                element, channel, kBoardVoiceParam,
                GetIndParamInternal(element, channel, kBoardVoiceParam), flags);
        }
        return SetIndParamAndDirtyInternal(element, channel, param, 0, flags);
    }

    return SetIndParamAndDirtyInternal(element, channel, param, value, flags);
}

bool CSynthMemory::SetIndParamDirty(int element, int channel, int param, unsigned long flags)
{
    // The part status addresses are no parameters of the model.
    if (element == CPrmCtrl::kStatusElement || element == CPrmCtrl::kPartSwitchElement)
        return true;
    if (!m_controller || !fitsAddress(element, channel, param))
        return false;
    Address address = addressOf(element, channel, param);
    return m_controller->SetParamDirtyFlag(0, address.data(),
                                           static_cast<unsigned char>(flags & 0xFF));
}

int CSynthMemory::GetParamDirtyFlag(unsigned int block, int pos)
{
    // -1 sets these status blocks apart from 0, which also stands for a missing controller.
    if (block == CPrmCtrl::kStatusElement || block == CPrmCtrl::kPartSwitchElement)
        return -1;
    return m_controller ? m_controller->GetParamDirtyFlag(block, pos) : 0;
}

int CSynthMemory::GetParamDirtyFlag(int pos, const unsigned char* flags)
{
    // Reads one entry of an array such as the one GetBlkAndParamDirtyFlag hands out. The length is
    // not known here, so the caller must keep pos below the count that method returned.
    return flags && pos >= 0 ? flags[pos] : 0;
}

int CSynthMemory::GetBlkAndParamDirtyFlag(unsigned int block, unsigned int& blockDirty,
                                          unsigned char*& flags)
{
    // Without a controller, blockDirty and flags keep whatever the caller had in them; look at
    // them only when the count is above 0.
    if (!m_controller)
        return 0;
    unsigned char dirty = 0;
    const int count = m_controller->GetBlkAndParamDirtyFlag(block, dirty, flags);
    blockDirty = dirty;
    return count;
}

int CSynthMemory::GetNumElements() const
{
    return m_controller ? m_controller->GetBlkCount() : 0;
}

int CSynthMemory::GetNumParams(unsigned int block) const
{
    return m_controller ? m_controller->GetBlkParamCount(block) : 0;
}

bool CSynthMemory::GetParamAddress(unsigned int block, int n, unsigned char* address)
{
    return m_controller && address && m_controller->GetParamAddress(block, n, address);
}

bool CSynthMemory::GetDisplayString(int element, int channel, int param, QString& text,
                                    int value)
{
    // The value is a candidate to be shown, not the one stored, and for the board addresses it is
    // a list index as GetIndParam returns it. A caller can therefore fill a list by asking for the
    // indices in turn without writing anything.
    CPlugInBoardBlk* boards = m_controller ? m_controller->PlugInBoardBlk() : nullptr;
    if (element == kBoardElement && boards) {
        if (channel == kBoardSelectChannel && param == kBoardSelectParam) {
            PLUGIN_BOARD_INFO info;
            if (value < 0 || value > m_controller->GetPlugInBoardNum()
                || !m_controller->GetPlugInBoardInfo(value, info))
                return false;
            text = info.name;
            return true;
        }
        if (channel == kBoardVoiceChannel && param <= kBoardVoiceParam) {
            // The texts depend on what is stored now: the MSB texts on the selected board, the LSB
            // texts also on its stored MSB, and the voice names on both stored bank numbers. A
            // list built from them goes stale when one of those changes.
            const int position = selectedBoardPosition();
            if (position <= 0)
                return false;
            const int board = position - 1;
            const int msb = GetIndParamInternal(element, channel, kBoardBankMSBParam);
            if (param == kBoardBankMSBParam) {
                if (value < 0 || value >= boards->GetMSBCount(board))
                    return false;
                text = QString::number(boards->GetMSB(board, value));
                return true;
            }
            if (param == kBoardBankLSBParam) {
                if (value < 0 || value >= boards->GetLSBCount(board, msb))
                    return false;
                text = QString::number(boards->GetLSB(board, msb, value));
                return true;
            }
            if (value < 0 || value > 127)
                return false;
            const int lsb = GetIndParamInternal(element, channel, kBoardBankLSBParam);
            // Voices are counted from 0 in memory and from 1 on screen, padded to three digits:
            // value 4 is shown as "005: " followed by the name, and 127 as "128: ".
            text = QStringLiteral("%1: ").arg(value + 1, 3, 10, QLatin1Char('0'))
                + boards->GetVoiceName(board, msb, lsb, value);
            return true;
        }
    }
    PRMINFO info;
    if (!valueParam(element, channel, param, info))
        return false;
    Address address = addressOf(element, channel, param);
    std::array<unsigned char, kMaxValueBytes> data{};
    ConvIntToData(info.size, value, data.data());
    char shown[CPrmCtrl::kValTextSize] = {};
    if (!m_controller->GetValToStr(0, address.data(), data.data(), shown))
        return false;
    text = QString::fromLatin1(shown);
    return true;
}

bool CSynthMemory::GetWidgetWindowState(int element, int channel, int param, bool& valid,
                                        bool& compare)
{
    // Set before the checks, so the caller gets the compare state even when the address is
    // refused. In that case valid is left untouched.
    compare = m_compareMode;
    if (!m_controller || !fitsAddress(element, channel, param))
        return false;
    Address address = addressOf(element, channel, param);
    PRMINFO info;
    if (!m_controller->GetPrmInfo(0, address.data(), info))
        return false;
    valid = info.dispStyle != -1;
    if (element == kDrumKeyEQElement && param <= kDrumKeyEQLastHidden
        && GetIndParam(kDrumKeyElement, channel, kDrumKeyWaveTypeParam) == 1)
        valid = false;
    // Parameter 0 of the same drum key decides here: above 1 it disables the other EQ parameters,
    // including those past 7 that the wave type leaves alone. Parameter 0 itself is exempt, so the
    // setting that disables the others is not disabled by its own value.
    if (element == kDrumKeyEQElement && param > 0 && GetIndParam(element, channel, 0) > 1)
        valid = false;
    // Replaces the result from dispStyle instead of adding to it: for the board voice number, the
    // selected board alone decides.
    if (element == kBoardElement && channel == kBoardVoiceChannel && param == kBoardVoiceParam)
        valid = selectedBoardPosition() > 0;
    return true;
}

bool CSynthMemory::GetParameterNameString(int element, int channel, int param, QString& name)
{
    if (!m_controller || !fitsAddress(element, channel, param))
        return false;
    Address address = addressOf(element, channel, param);
    PRMINFO info;
    if (!m_controller->GetPrmInfo(0, address.data(), info))
        return false;
    // The name follows the wave-type rule of GetWidgetWindowState but not its rule for parameter
    // 0, so an EQ parameter disabled by the latter keeps its name. A hidden parameter gives an
    // empty name and still returns true; false means the address is unknown.
    const bool hiddenByWaveType = element == kDrumKeyEQElement
        && param <= kDrumKeyEQLastHidden
        && GetIndParam(kDrumKeyElement, channel, kDrumKeyWaveTypeParam) == 1;
    name = hiddenByWaveType || info.dispStyle == -1 ? QString() : info.name.trimmed();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Banks and names

bool CSynthMemory::categoryInfo(CPrmCtrl* controller, int category, int& bankType,
                                int& voiceCount, bool& editable, QString* name) const
{
    // On false the output arguments are not written, which is why callers start them at 0 and
    // false. This is also the range check for category numbers that the other bank methods lean
    // on.
    if (!controller || category < 0 || category >= controller->GetLibCateNum())
        return false;
    const VCEMEM_CATEGORYINFO info = controller->GetLibCateInfo(category);
    bankType = info.tmpl;
    voiceCount = info.voiceCount;
    editable = info.edit != 0;
    // The name field is a fixed array that a long name may fill without a terminating zero, so the
    // search for its end stops at the size of the field.
    if (name)
        *name = QString::fromLatin1(info.name, qstrnlen(info.name, sizeof info.name));
    return true;
}

int CSynthMemory::GetBankType(int category) const
{
    int bankType = 0, voices = 0;
    bool editable = false;
    return categoryInfo(m_bankController, category, bankType, voices, editable) ? bankType : -1;
}

bool CSynthMemory::IsBankEditable(int category) const
{
    int bankType = 0, voices = 0;
    bool editable = false;
    return categoryInfo(m_bankController, category, bankType, voices, editable) && editable;
}

bool CSynthMemory::HasVoice(int category, int voice) const
{
    int bankType = 0, voices = 0;
    bool editable = false;
    return categoryInfo(m_bankController, category, bankType, voices, editable) && voice >= 0
        && voice < voices;
}

bool CSynthMemory::GetBankName(int category, QString& name) const
{
    int bankType = 0, voices = 0;
    bool editable = false;
    // An unknown category is reported through the empty name, not through the result, which is
    // true either way.
    if (!categoryInfo(m_bankController, category, bankType, voices, editable, &name))
        name = QString();
    return true;
}

bool CSynthMemory::GetVoiceNameInBank(int category, int voice, QString& text)
{
    int bankType = 0, voices = 0;
    bool editable = false;
    if (!categoryInfo(m_bankController, category, bankType, voices, editable) || voice < 0
        || voice >= voices)
        return false;
    text.clear();
    // The order is the first list text, the category, then the voice name. Each part is followed
    // by a space, so the joined text ends with one; trim it before comparing.
    for (const int item : {kItemList, kItemCategory, kItemName})
        text += m_bankController->GetLibItemName(bankType, category, item, voice)
            + QLatin1Char(' ');
    return true;
}

bool CSynthMemory::GetVoiceNameInBank(int category, int voice, QString& name,
                                      QString& categoryText)
{
    int bankType = 0, voices = 0;
    bool editable = false;
    if (!categoryInfo(m_bankController, category, bankType, voices, editable) || voice < 0
        || voice >= voices)
        return false;
    name = m_bankController->GetLibItemName(bankType, category, kItemName, voice);
    categoryText = m_bankController->GetLibItemName(bankType, category, kItemCategory, voice);
    return true;
}

void CSynthMemory::SetVoiceName(int category, int voice, const QString& name)
{
    if (m_bankController)
        m_bankController->SetVoiceName(static_cast<short>(category), static_cast<short>(voice),
                                       name);
}

bool CSynthMemory::GetShortBankName(int msb, int lsb, QString& name)
{
    int position = 0;
    return m_voiceBanks.GetBankNameID(msb, lsb, name, position);
}

bool CSynthMemory::GetDisplayBankInfo(int n, QString& text, int& type, int& msb, int& lsb,
                                      int& tableId)
{
    QString name;
    if (!m_voiceBanks.GetBankByID(n, type, msb, lsb, text, name, &tableId))
        return false;
    if (type == 0 && m_bankController)
        text = name;
    return true;
}

// The by-part lookups below use the bank numbers stored for the part. An address that cannot be
// read gives 0, so such a part is looked up as bank 0, 0.
void CSynthMemory::partBank(int part, int& msb, int& lsb)
{
    msb = GetIndParam(kPartElement, part, kPartBankMSBParam);
    lsb = GetIndParam(kPartElement, part, kPartBankLSBParam);
}

bool CSynthMemory::GetBankNameString(int part, QString& name)
{
    int msb = 0, lsb = 0;
    partBank(part, msb, lsb);
    return GetShortBankName(msb, lsb, name);
}

bool CSynthMemory::GetVoiceNameString(int part, int voice, QString& name)
{
    int msb = 0, lsb = 0;
    partBank(part, msb, lsb);
    return m_voiceBanks.GetVoiceName(msb, lsb, voice, name);
}

bool CSynthMemory::GetVoiceShortNameString(int part, int voice, QString& name)
{
    int msb = 0, lsb = 0;
    partBank(part, msb, lsb);
    return m_voiceBanks.GetVoiceNameShort(msb, lsb, voice, name);
}

bool CSynthMemory::GetBankTableID(int part, int& tableId)
{
    int msb = 0, lsb = 0;
    partBank(part, msb, lsb);
    return m_voiceBanks.GetBankTableID(msb, lsb, tableId);
}

bool CSynthMemory::GetVoiceNameString(int, int voice, int msb, int lsb, QString& name)
{
    return m_voiceBanks.GetVoiceName(msb, lsb, voice, name);
}

bool CSynthMemory::GetVoiceBulkReceiveName(int n, QString& name)
{
    CBulk* bulk = m_bankController ? m_bankController->Bulk() : nullptr;
    if (!bulk || n < 0 || n >= bulk->GetBulkReqCategorySize()) {
        name = QString();
        return false;
    }
    name = bulk->GetBulkReqCategoryName(n);
    return true;
}

bool CSynthMemory::GetVoiceBulkSendName(int n, QString& name)
{
    CBulk* bulk = m_bankController ? m_bankController->Bulk() : nullptr;
    if (!bulk || n < 0 || n >= bulk->GetBulkOutCategorySize()) {
        name = QString();
        return false;
    }
    name = bulk->GetBulkOutCategoryName(n);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Voices

bool CSynthMemory::InitVoice(int category, int voice)
{
    if (!m_bankController
        || !m_bankController->InitVoice(static_cast<short>(category), static_cast<short>(voice)))
        return false;
    // Initialising overwrites the stored voice, so it can no longer count as the stored version of
    // what is being edited. This runs only after success, because a refused call has replaced
    // nothing. The range is inclusive, hence the same number twice.
    forgetReplacedEditBufferSource(category, voice, voice);
    return true;
}

unsigned char* CSynthMemory::GetInitVoiceData(int category, unsigned long& size)
{
    size = 0;
    if (!m_bankController)
        return nullptr;
    int voiceSize = 0;
    // The size is taken from voice 0 of the category and stays 0 when that voice cannot be
    // reached.
    if (m_bankController->GetVoiceMem(static_cast<short>(category), 0, &voiceSize))
        size = static_cast<unsigned long>(voiceSize);
    return m_bankController->GetInitVoiceData(static_cast<short>(category));
}

bool CSynthMemory::CopyVoiceToEditBuffer(int category, int voice)
{
    if (!m_bankController
        || !m_bankController->CopyToEditBuff(static_cast<short>(category),
                                             static_cast<short>(voice), false))
        return false;
    // Recorded only after the copy has succeeded; otherwise the origin would name a voice that the
    // edit buffer does not hold.
    setEditBufferOrigin(category, voice);
    return true;
}

// The stored voice is from now on the edit buffer's stored version (what compare mode compares
// with), as when the voice had been loaded from there.
bool CSynthMemory::CopyEditBufferToVoice(int category, int voice)
{
    if (!m_bankController
        || !m_bankController->CopyFromEditBuff(static_cast<short>(category),
                                               static_cast<short>(voice)))
        return false;
    setEditBufferOrigin(category, voice);
    return true;
}

void CSynthMemory::setEditBufferOrigin(int category, int voice)
{
    // There is no null check here, because both callers have already worked through
    // m_bankController. The kind is the category's template number, which sendEditBufferBulk later
    // uses to find a category.
    CPrmCtrl::EditBufferOrigin& origin = m_bankController->m_editBufferOrigin;
    origin.kind = static_cast<short>(GetBankType(category));
    origin.category = static_cast<short>(category);
    origin.number = static_cast<short>(voice);
}

bool CSynthMemory::MoveVoicesInBank(int category, int first, int last, int dest)
{
    int bankType = 0, voices = 0;
    bool editable = false;
    if (!categoryInfo(m_bankController, category, bankType, voices, editable) || voices < last
        || voices < last + dest - first)
        return false;
    // Both ends belong to the run: voices 3 to 5 are 5 - 3 + 1 = 3 voices.
    const int count = last - first + 1;
    // A reference, so the new number goes straight into the controller's record. An origin that
    // has been forgotten has category -1 and cannot match below, because categoryInfo has already
    // refused negative categories.
    CPrmCtrl::EditBufferOrigin& origin = m_bankController->m_editBufferOrigin;
    // The edit buffer's stored voice is still the one it came from, wherever that went.
    if (m_bankController->MoveLibItem(category, first, dest, count) && origin.category == category)
        origin.number = static_cast<short>(positionAfterMove(origin.number, first, dest, count));
    return true;
}

void CSynthMemory::forgetReplacedEditBufferSource(int category, int first, int last)
{
    if (m_bankController)
        m_bankController->ForgetReplacedOrigin(category, first, last);
}

void CSynthMemory::forgetEditBufferSource()
{
    if (!m_bankController)
        return;
    // The kind stays: the edit buffer still holds a voice of that kind, as a received one does.
    CPrmCtrl::EditBufferOrigin& origin = m_bankController->m_editBufferOrigin;
    // With both at -1, editBufferSource reports that there is no source.
    origin.category = origin.number = -1;
}

bool CSynthMemory::GetDataForClipboard(int category, int first, int last, QByteArray& block)
{
    int bankType = 0, voices = 0;
    bool editable = false;
    if (last < first || first < 0 || last < 0
        || !categoryInfo(m_bankController, category, bankType, voices, editable)
        || first >= voices || last >= voices)
        return false;
    int voiceSize = 0;
    if (!m_bankController->GetVoiceMem(static_cast<short>(category), static_cast<short>(first),
                                       &voiceSize)
        || voiceSize <= 0)
        return false;
    // The head plus equally long voices: voices 3 to 5 at 100 bytes each need 4 + 3 * 100 = 304
    // bytes. SetDataFromClipboard checks exactly this sum.
    block.resize(qsizetype(last - first + 1) * voiceSize + kVoiceBlockHead);
    block[0] = kVoiceBlockTag;
    block[1] = static_cast<char>(category & 0xFF);
    block[2] = static_cast<char>(first & 0xFF);
    block[3] = static_cast<char>(last & 0xFF);
    char* out = block.data() + kVoiceBlockHead;
    for (int voice = first; voice <= last; ++voice, out += voiceSize) {
        int size = 0;
        const unsigned char* bytes = m_bankController->GetVoiceMem(
            static_cast<short>(category), static_cast<short>(voice), &size);
        // The block was laid out for the first voice's size, so a voice of another size would
        // shift those after it. On this return the block is only partly filled and must not be
        // used.
        if (!bytes || size != voiceSize)
            return false;
        std::memcpy(out, bytes, voiceSize);
    }
    return true;
}

bool CSynthMemory::SetDataFromClipboard(int category, int dest, const QByteArray& block)
{
    if (!m_bankController || block.size() <= 3 || block.at(0) != kVoiceBlockTag)
        return false;
    int voiceSize = 0;
    if (!m_bankController->GetVoiceMem(static_cast<short>(category), static_cast<short>(dest),
                                       &voiceSize)
        || voiceSize <= 0)
        return false;
    const int first = static_cast<signed char>(block.at(2));
    const int last = static_cast<signed char>(block.at(3));
    // The voice size comes from the target category, and the category byte in the head is not
    // compared, so the length is what turns away voices of a different size. A head naming voices
    // 3 to 5 with 304 bytes passes only where a voice takes 100 bytes.
    if (last < first || block.size() != qsizetype(last - first + 1) * voiceSize + kVoiceBlockHead)
        return false;
    int bankType = 0, voices = 0;
    bool editable = false;
    categoryInfo(m_bankController, category, bankType, voices, editable);
    // A scratch copy, because the block is const while CopyVoiceMem takes a writable pointer. It
    // is filled completely for each voice, so it needs no initial contents.
    QByteArray voice(voiceSize, Qt::Uninitialized);
    // Voices that would run past the end of the bank are dropped and the result is still true:
    // three voices pasted at 30 in a bank of 32 give min(3, 32 - 30) = 2 written.
    const int written = std::min(last - first + 1, voices - dest); // the voices that fit
    for (int i = 0; i < written; ++i) {
        std::memcpy(voice.data(), block.constData() + kVoiceBlockHead + qsizetype(i) * voiceSize,
                    voiceSize);
        m_bankController->CopyVoiceMem(static_cast<short>(category),
                                       reinterpret_cast<unsigned char*>(voice.data()),
                                       static_cast<short>(category),
                                       static_cast<short>(dest + i));
    }
    // Covers just the voices that were really written; a source beyond them is still intact and
    // stays known.
    forgetReplacedEditBufferSource(category, dest, dest + written - 1);
    return true;
}

void CSynthMemory::getVoiceParameterData()
{
    // m_aVoiceParam is shared by this method and the next two. This one hands it to CopyTempBuff,
    // resetVoiceParameterData hands it to CopyToTempBuff and then empties it, and
    // deleteVoiceParameterData empties it without copying anything.
    if (m_bankController)
        m_bankController->VceMem()->CopyTempBuff(0, &m_bankController->m_aVoiceParam);
}

void CSynthMemory::resetVoiceParameterData()
{
    if (!m_bankController)
        return;
    m_bankController->VceMem()->CopyToTempBuff(0, &m_bankController->m_aVoiceParam);
    m_bankController->m_aVoiceParam.clear();
    for (int part = 0; part < kParts; ++part) {
        // The bytes returned by GetData are not used; the read is made for what it sets off while
        // m_bTriggerCheck is raised. The flag is raised again for each of the 16 parts, so no part
        // depends on it having survived the previous read.
        m_bankController->m_bTriggerCheck = true;
        Address address = addressOf(kPartElement, part, kPartVoiceParam);
        unsigned char* data = nullptr;
        unsigned char size = 0;
        m_bankController->GetData(0, address.data(), data, size);
    }
}

void CSynthMemory::deleteVoiceParameterData()
{
    if (m_bankController)
        m_bankController->m_aVoiceParam.clear();
}

// ---------------------------------------------------------------------------------------------
// Bulk transfers

void CSynthMemory::connectBulk(QObject* receiver, BulkLink link)
{
    CBulk* bulk = m_bankController ? m_bankController->Bulk() : nullptr;
    if (!bulk || !receiver)
        return;
    // A generic lambda, because the three tables are arrays of different lengths and therefore
    // different types. A connection that fails is only logged, and the transfer goes ahead without
    // that report.
    const auto connectAll = [&](const auto& connections) {
        for (const BulkConnection& connection : connections) {
            // One connection of each, however often a receiver starts again (a retry, a new
            // request, another audition): a second would deliver every report twice.
            QObject::disconnect(bulk, connection.signal, receiver, connection.slot);
            // The engine reports from the MIDI input thread; receivers marshal themselves.
            if (!QObject::connect(bulk, connection.signal, receiver, connection.slot,
                                  Qt::DirectConnection))
                qWarning("bulk engine: %s cannot reach %s of %s", connection.signal + 1,
                         connection.slot + 1, receiver->metaObject()->className());
        }
    };
    switch (link) {
    case BulkLink::Receive:
        connectAll(kReceiveConnections);
        break;
    case BulkLink::Send:
        connectAll(kSendConnections);
        break;
    case BulkLink::Identity:
        connectAll(kIdentityConnections);
        break;
    }
}

int CSynthMemory::requestPresetVoiceBulk(QObject* receiver, int interval)
{
    if (!m_bankController)
        return 0;
    // Connected before the request goes out: reports arrive directly from another thread, and an
    // early one would otherwise be lost. The other transfers keep the same order. A null receiver
    // is skipped by connectBulk and the request is still made.
    connectBulk(receiver, BulkLink::Receive);
    return m_bankController->Bulk()->PresetBulkReq(0, interval);
}

int CSynthMemory::requestMultiBulk(QObject* receiver, int interval)
{
    if (!m_bankController)
        return 0;
    // The edit buffer is first written to voice 0 of category 0, the same place from which
    // loadFile and editFirstVoice fill it. Whatever was stored there is replaced, even if the
    // request then fails.
    m_bankController->CopyFromEditBuff(0, 0);
    connectBulk(receiver, BulkLink::Receive);
    m_bankController->ResetSoloMuteMode();
    return m_bankController->Bulk()->MultiReq(interval);
}

void CSynthMemory::requestEditBuffBulk(QObject* receiver, int interval)
{
    if (!m_bankController)
        return;
    connectBulk(receiver, BulkLink::Receive);
    m_bankController->Bulk()->QuarnEditBuffBulkReq(interval);
}

int CSynthMemory::requestUserVoiceBulk(int bank, QObject* receiver, int interval)
{
    if (!m_bankController)
        return 0;
    connectBulk(receiver, BulkLink::Receive);
    return m_bankController->Bulk()->BulkReq(bank, interval);
}

int CSynthMemory::sendMultiBulk(QObject* receiver)
{
    if (!m_bankController)
        return 0;
    // Stores the current edits in voice 0 of category 0 before the transfer starts, as
    // requestMultiBulk does.
    m_bankController->CopyFromEditBuff(0, 0);
    connectBulk(receiver, BulkLink::Send);
    return m_bankController->Bulk()->BulkOutMulti() ? 1 : 0;
}

void CSynthMemory::sendUserVoiceBulk(int category, QObject* receiver)
{
    if (!m_bankController)
        return;
    connectBulk(receiver, BulkLink::Send);
    m_bankController->Bulk()->BulkOutCategory(category);
}

void CSynthMemory::sendMultipleBulkHeader(QObject*)
{
    if (m_bankController)
        m_bankController->Bulk()->BulkOutMultipleBulkHeader();
}

int CSynthMemory::sendMultipleBulkFooter(QObject* receiver)
{
    if (!m_bankController)
        return 0;
    connectBulk(receiver, BulkLink::Send);
    return m_bankController->Bulk()->BulkOutMultipleBulkFooter() ? 1 : 0;
}

void CSynthMemory::sendIdentityReqBulk(QObject* receiver)
{
    if (!m_bankController)
        return;
    connectBulk(receiver, BulkLink::Identity);
    m_bankController->Bulk()->IdentityReq();
}

bool CSynthMemory::BulkDumpVoice(int category, int voice, QObject* receiver)
{
    if (!m_bankController)
        return false;
    connectBulk(receiver, BulkLink::Send);
    m_bankController->Bulk()->BulkOutLibVce(static_cast<short>(category),
                                            static_cast<short>(voice));
    return true;
}

bool CSynthMemory::BulkDumpImportLibraryVoice(CLibraryFile* file, int category, int voice,
                                              QObject* receiver)
{
    if (!m_bankController)
        return false;
    connectBulk(receiver, BulkLink::Send);
    m_bankController->Bulk()->BulkOutLibFileVce(file, static_cast<short>(category),
                                                static_cast<short>(voice));
    return true;
}

bool CSynthMemory::BulkDumpEditBuffer(QObject* receiver, int category)
{
    if (!m_bankController)
        return false;
    connectBulk(receiver, BulkLink::Send);
    m_bankController->Bulk()->BulkOutEditBufVce(static_cast<short>(GetBankType(category)), 0, 0,
                                                category);
    return true;
}

bool CSynthMemory::sendEditBufferBulk(QObject* receiver)
{
    if (!m_bankController)
        return false;
    // A kind of -1, meaning that nothing is known about the edit buffer, is treated as kind 0. The
    // loop then takes the first category of that kind: with kinds 0, 0, 2 and an edit buffer of
    // kind 2 it stops at category 2.
    const int kind = std::max<int>(0, m_bankController->m_editBufferOrigin.kind);
    const int categories = m_bankController->GetLibCateNum();
    int category = 0;
    while (category < categories && GetBankType(category) != kind)
        ++category;
    return BulkDumpEditBuffer(receiver, category);
}

bool CSynthMemory::continueBulkSend()
{
    return m_bankController && m_bankController->Bulk()->ContinueSend();
}

bool CSynthMemory::bulkSentWhole() const
{
    return m_bankController && m_bankController->Bulk()->SentWhole();
}

void CSynthMemory::stopBulkRequest()
{
    if (m_bankController)
        m_bankController->Bulk()->StopRequests();
}

CSynthMemory::BulkJob CSynthMemory::bulkJob() const
{
    if (!m_bankController)
        return BulkJob::None;
    switch (m_bankController->Bulk()->GetState()) {
    case CBulk::kSendWithPartStatus:
    case CBulk::kSending:
        return BulkJob::Send;
    case CBulk::kIdle:
        return BulkJob::None;
    // States not listed above count as requests, so a new sending state in CBulk needs its own
    // case here or it will be reported as a request.
    default:
        return BulkJob::Request;
    }
}

bool CSynthMemory::receivingPresetVoices() const
{
    return m_bankController && m_bankController->Bulk()->GetState() == CBulk::kPresetRequest;
}

// ---------------------------------------------------------------------------------------------
// MIDI input

void CSynthMemory::parseBulkResponse(const void* data, int length, bool noLeadingF0)
{
    if (!m_controller || !m_bankController || !data || length <= 0)
        return;
    if (!noLeadingF0) {
        m_bankController->Bulk()->MidiRecieve(static_cast<const unsigned char*>(data), length);
        return;
    }
    // The caller's message lacks its leading 0xF0, the MIDI start byte of a system-exclusive
    // message, so it is put back in a copy one byte longer: 10 bytes in, 11 passed on. The
    // caller's data stays unchanged.
    QByteArray message(length + 1, Qt::Uninitialized);
    message[0] = static_cast<char>(0xF0);
    std::memcpy(message.data() + 1, data, length);
    m_bankController->Bulk()->MidiRecieve(reinterpret_cast<const unsigned char*>(message.constData()),
                                          length + 1);
}

// A channel message of the surface's port. Control surfaces are served only in remote-control
// mode, which nothing switches on in this system. `changed` receives the address bytes of the
// parameter the message changed, or null.
int CSynthMemory::parseRemoteControl(const void* data, int length, bool, unsigned char** changed)
{
    if (!m_controller || !CPrmCtrl::IsRemoteCtrlMode())
        return 0;
    // Short messages are padded with zeros and longer ones cut to three bytes, so a two-byte
    // message is passed on with 0 as its third byte.
    unsigned char message[3] = {0, 0, 0};
    if (data && length > 0)
        std::memcpy(message, data, std::min(length, 3));
    m_controller->RemoteCtrlMng()->SetReceiveMsg(message[0], message[1], message[2], true,
                                                 changed);
    return 0;
}

// Remote-control mode only, which nothing switches on in this system.
void CSynthMemory::connectRemoteNotifier(QObject* receiver, const char* slot)
{
    if (!m_controller || !receiver || !slot || !CPrmCtrl::IsRemoteCtrlMode())
        return;
    // The slot must be given in the string form that the SLOT macro produces, with arguments
    // compatible with three ints.
    QObject::connect(m_controller->RemoteCtrlMng(), SIGNAL(openGuiWindow(int, int, int)), receiver,
                     slot);
}

// ---------------------------------------------------------------------------------------------
// Files and streams

namespace {

// After a load, in remote-control mode only: the control surface is repainted whole. Under the
// memory-API lock, which the MIDI input thread holds whenever it calls the manager.
void refreshRemoteSurface(CPrmCtrl* controller, IMemAPI* memory)
{
    if (!controller || !CPrmCtrl::IsRemoteCtrlMode())
        return;
    TMemAPILocker lock(memory);
    controller->RemoteCtrlMng()->Refresh(CRemoteCtrlMng::kRefreshAll);
}

} // namespace

bool CSynthMemory::saveFile(const QString& name, QString* cause)
{
    if (!m_controller)
        return false;
    CLibraryFile file(m_controller.get(), name);
    const bool saved = file.LibrarySaveAs();
    if (cause)
        *cause = saved ? QString() : file.SaveErrorText();
    return saved;
}

CLibraryFile* CSynthMemory::GetVoiceImportLibrary(QString name, QString* cause)
{
    // Returns without touching cause, so a null result with an unchanged cause means that there
    // was no controller rather than an unreadable file.
    if (!m_bankController)
        return nullptr;
    // Owned here until it has been opened, so a failed read frees it. On success release hands it
    // over, and the caller must delete it.
    auto file = std::make_unique<CLibraryFile>(m_bankController, name);
    if (file->OpenLibraryFile2())
        return file.release();
    if (cause)
        *cause = file->ReadErrorText();
    return nullptr;
}

bool CSynthMemory::loadFile(const QString& name)
{
    if (!m_controller)
        return false;
    CLibraryFile file(m_controller.get(), name);
    // The steps below are skipped when the load returns false, and the result is then whatever
    // IsLibraryLoad reports.
    if (!file.LibraryLoad())
        return file.IsLibraryLoad();
    // The load changed the stored voices, not the edit buffer, so the buffer is filled again from
    // voice 0 of category 0. The links are reset after that, so that they start from the new
    // contents.
    m_controller->CopyToEditBuff(0, 0, false);
    m_controller->ResetLink();
    // Files of this system never carry their own mute and solo state.
    m_controller->ResetSoloMuteMode();
    m_controller->ClearIrrelevantStatus();
    refreshRemoteSurface(m_controller.get(), m_memAPI);
    return true;
}

// The MIDI input thread writes into the same memory, so the body is built and read under the
// memory-API lock.
bool CSynthMemory::saveViaStream(QDataStream& stream, QByteArray* boards)
{
    if (!m_controller)
        return false;
    // editedVoice and the calls below it take the same lock again on this thread, so the lock has
    // to allow nesting.
    TMemAPILocker lock(m_memAPI);
    // Fetched before anything is written, so a failure here leaves the stream as it was.
    QByteArray editBuffer, editBoards;
    if (!editedVoice(editBuffer, editBoards))
        return false;
    CLibraryFile library(m_controller.get(), QStringLiteral("saveViaStream"));
    const bool saved = library.LibrarySave(&stream);
    // QDataStream writes a C string as its length followed by its bytes, and counts the
    // terminating zero: 13 for these 12 characters. That is why parseViaStream compares with
    // sizeof and not with the text length. This part is written even if the library part reported
    // a failure.
    stream << kEditBufferMarker;
    short kind = 0, category = 0, number = 0;
    m_controller->GetEditBufferInfo(kind, category, number);
    // The kind, then the voice with its length in front, in the order parseViaStream reads them. A
    // change here makes existing documents unreadable unless the reader still accepts the old
    // form.
    stream << qint32(kind);
    stream.writeBytes(editBuffer.constData(), static_cast<uint>(editBuffer.size()));
    // The board blocks are not part of this stream; they go back to the caller, who has to keep
    // them separately.
    if (boards)
        *boards = editBoards;
    return saved;
}

bool CSynthMemory::editedVoice(QByteArray& voice, QByteArray& boards)
{
    voice.clear();
    boards.clear();
    if (!m_controller)
        return false;
    TMemAPILocker lock(m_memAPI);
    // In compare mode the edited voice is taken from the cache, because the edit buffer is then
    // not the place that holds the edits.
    if (m_compareMode)
        return m_controller->VceMem()->cachedEditBuffer(voice, boards);
    // An edit buffer of no known kind (nothing received or opened since the document began) is
    // the voice the window shows, of the first bank's kind, which the edit-buffer part's type
    // names then: it is kept as any other, so that a first session's edits outlive it.
    m_controller->VceMem()->cacheEditBuffer(&voice, false);
    boards = editBufferBoards();
    return true;
}

bool CSynthMemory::loadViaStream(QDataStream& stream)
{
    if (!m_controller)
        return false;
    // Held across both steps, so that nothing arriving over MIDI gets in between reading the
    // document and applying it.
    TMemAPILocker lock(m_memAPI);
    TDocumentBody body;
    parseViaStream(stream, body);
    return applyViaStream(body);
}

void CSynthMemory::parseViaStream(QDataStream& stream, TDocumentBody& body)
{
    // Starts from an empty body, so nothing from an earlier use survives an early return. Parsing
    // only fills the body, and applyViaStream does the loading; imageLoads relies on this to test
    // an image without loading it.
    body = TDocumentBody();
    if (!m_controller)
        return;
    TMemAPILocker lock(m_memAPI);
    CLibraryFile library(m_controller.get(), QStringLiteral("loadViaStream"));
    // Written whole by a stream load that reads an image, and kept only after one.
    QByteArray image(library.GetFileSize(), Qt::Uninitialized);
    if (library.LibraryLoad(&stream, reinterpret_cast<unsigned char*>(image.data()))) {
        body.libraryRead = true;
        body.image = image;
    }
    // A library part of the wrong length leaves the stream damaged: nothing after it is read.
    QIODevice* device = stream.device();
    if (stream.status() != QDataStream::Ok || !device || stream.atEnd())
        return;

    // Kept so that the device can be moved back if the next bytes turn out not to be the marker.
    const qint64 markerAt = device->pos();
    char* marker = nullptr;
    uint markerLength = 0;
    stream.readBytes(marker, markerLength);
    // readBytes allocates the buffer with new[] and leaves it to the caller to free. Holding it
    // here covers the early returns as well, and a null pointer does no harm.
    const std::unique_ptr<char[]> owned(marker);
    if (!marker || markerLength != sizeof kEditBufferMarker
        || std::memcmp(marker, kEditBufferMarker, sizeof kEditBufferMarker) != 0) {
        // No edit-buffer part: what was read in its place is left for the caller to read again,
        // where the device can go back.
        if (!device->isSequential() && device->seek(markerAt))
            stream.resetStatus();
        return;
    }
    // Set to damaged first and to valid only on the last line, so the early returns in between
    // leave the right verdict without setting it themselves.
    body.editBufferPart = TDocumentBody::EditBufferPart::Damaged;
    stream >> body.editBufferType;
    char* bytes = nullptr;
    uint length = 0;
    stream.readBytes(bytes, length);
    const std::unique_ptr<char[]> ownedBytes(bytes);
    if (stream.status() != QDataStream::Ok)
        return;
    body.editBuffer = QByteArray(bytes, static_cast<qsizetype>(length));
    // The type is one of the model's and the block one voice of it, or empty when nothing was
    // known of the edit buffer; anything else is damaged.
    const int voiceSize = voiceSizeOfType(*m_controller->VceMem(), body.editBufferType);
    // If the type's voices take 100 bytes, a block of 100 or of 0 bytes is accepted and one of 99
    // is damaged. A type that no category has gives -1 and is refused even with an empty block.
    if (voiceSize < 0 || (!body.editBuffer.isEmpty() && body.editBuffer.size() != voiceSize))
        return;
    body.editBufferPart = TDocumentBody::EditBufferPart::Valid;
}

bool CSynthMemory::applyViaStream(const TDocumentBody& body)
{
    if (!m_controller)
        return false;
    TMemAPILocker lock(m_memAPI);
    // The library goes first, so the document's edited voice is put in place over the newly loaded
    // banks. The edit buffer is applied even when the library part failed, and the result speaks
    // for the library part alone.
    const bool loaded = applyLibraryPart(body);
    applyEditBufferPart(body);
    return loaded;
}

bool CSynthMemory::applyLibraryPart(const TDocumentBody& body)
{
    if (!m_controller || !body.libraryRead)
        return false;
    TMemAPILocker lock(m_memAPI);
    CLibraryFile library(m_controller.get(), QStringLiteral("loadViaStream"));
    // A copy, because LibraryLoad takes a writable pointer while the body is const.
    QByteArray image = body.image;
    return library.LibraryLoad(reinterpret_cast<unsigned char*>(image.data()));
}

void CSynthMemory::applyEditBufferPart(const TDocumentBody& body)
{
    if (!m_controller || body.editBufferPart != TDocumentBody::EditBufferPart::Valid)
        return;
    TMemAPILocker lock(m_memAPI);
    // The edit buffer now holds the project's voice, no stored one: its category follows the
    // voice type.
    QByteArray editBuffer = body.editBuffer;
    m_controller->m_editBufferOrigin = {static_cast<short>(body.editBufferType), -1, -1};
    // The boards take the blocks that name them (or, from a project that names none, the joined
    // blocks of their size); what none can take is kept for the next save.
    CPlugInBoardBlk* boards = m_controller->PlugInBoardBlk();
    QByteArray boardBlocks;
    QList<BOARD_BLOCK_RECORD> unplaced;
    if (!editBuffer.isEmpty() && boards) {
        if (body.boardBlocksNamed) {
            // Blocks that carry a name are matched to boards by PlacedBlocks, which also gets the
            // blocks the boards hold now and lists in unplaced what it could not use. Joined
            // blocks without names can only be taken whole, and only if their length equals the
            // total of the present boards.
            boardBlocks = boards->PlacedBlocks(body.namedBoardBlocks, editBufferBoards(), unplaced);
        } else if (body.editBufferBoards.size() == boards->GetTotalBlkSize()) {
            boardBlocks = body.editBufferBoards;
        } else if (!body.editBufferBoards.isEmpty()) {
            unplaced.append({QString(), BOARD_BLOCK_RECORD::kNoBoard, QString(),
                             body.editBufferBoards});
        }
    }
    // restoreEditBuffer gets one array, the voice followed by the board blocks, and this flag says
    // whether the second part is there. With a voice of 100 bytes and boards of 40 the array has
    // 140.
    const bool withBoards = !boardBlocks.isEmpty();
    if (withBoards)
        editBuffer += boardBlocks;
    m_controller->VceMem()->restoreEditBuffer(&editBuffer, withBoards);
    if (boards)
        boards->SetUnplacedBlocks(unplaced);
    // Has to follow the restore, because the selected board is read from the edit buffer that was
    // just replaced.
    selectEditBufferBoard();
    // Where the project says the voice came from: Store and Compare point there again.
    if (body.editBufferSourceCategory >= 0) {
        // Overrides the -1 set above, while the kind stays the document's voice type. The numbers
        // are taken as given; isEditBufferSourceOf is the method that tests whether they name a
        // voice of that type.
        m_controller->m_editBufferOrigin.category = body.editBufferSourceCategory;
        m_controller->m_editBufferOrigin.number = body.editBufferSourceVoice;
    }
    m_editBufferVoiceType = body.editBufferType;
    m_controller->ResetLink();
}

void CSynthMemory::editBufferSource(qint16& category, qint16& voice) const
{
    category = voice = -1;
    if (!m_controller)
        return;
    const CPrmCtrl::EditBufferOrigin& origin = m_controller->m_editBufferOrigin;
    // Both numbers are needed to name a voice, so an origin with just one of them is reported as
    // -1, -1.
    if (origin.category >= 0 && origin.number >= 0) {
        category = origin.category;
        voice = origin.number;
    }
}

// A voice of the edit buffer's kind in a bank of the library; none at all is a source too.
bool CSynthMemory::isEditBufferSourceOf(const TDocumentBody& body) const
{
    if (body.editBufferSourceCategory == -1 && body.editBufferSourceVoice == -1)
        return true;
    // The kind must match as well as the place: a bank of another kind can hold voices of another
    // size, so it could not be where this edit buffer came from.
    return body.editBufferPart == TDocumentBody::EditBufferPart::Valid
        && !body.editBuffer.isEmpty()
        && HasVoice(body.editBufferSourceCategory, body.editBufferSourceVoice)
        && GetBankType(body.editBufferSourceCategory) == body.editBufferType;
}

QByteArray CSynthMemory::editBufferBoards()
{
    QByteArray boards;
    if (!m_controller || !m_controller->PlugInBoardBlk())
        return boards;
    TMemAPILocker lock(m_memAPI);
    m_controller->PlugInBoardBlk()->cacheEditBuffer(&boards);
    return boards;
}

QList<BOARD_BLOCK_RECORD> CSynthMemory::namedBoardBlocks(const QByteArray& joined)
{
    if (!m_controller || !m_controller->PlugInBoardBlk())
        return {};
    TMemAPILocker lock(m_memAPI);
    return m_controller->PlugInBoardBlk()->NamedBlocks(joined);
}

int CSynthMemory::editBufferBoardsSize() const
{
    return m_controller && m_controller->PlugInBoardBlk()
        ? m_controller->PlugInBoardBlk()->GetTotalBlkSize()
        : 0;
}

uint32_t CSynthMemory::libraryImageSize() const
{
    // The size depends on the controller's definitions, so a temporary library object is made on
    // each call just to ask for it. Without a controller it is 0, which loadIStream takes as
    // nothing to read.
    return m_controller ? CLibraryFile(m_controller.get(), QStringLiteral("size")).GetFileSize() : 0;
}

bool CSynthMemory::imageLoads(const QByteArray& image)
{
    // The image in its stream form (length, then bytes) goes through the library part's test.
    QByteArray form;
    {
        // The inner scope ends the writing stream before the same bytes are read. Nothing follows
        // the image, so parseViaStream stops after the library part and libraryRead is the whole
        // answer.
        QDataStream out(&form, QIODevice::WriteOnly);
        out.writeBytes(image.constData(), static_cast<uint>(image.size()));
    }
    QDataStream in(form);
    TDocumentBody body;
    parseViaStream(in, body);
    return body.libraryRead;
}

bool CSynthMemory::loadImage(const QByteArray* image)
{
    if (!m_controller)
        return false;
    TMemAPILocker lock(m_memAPI);
    // A missing or refused image still leads to editFirstVoice, so the edit buffer then shows the
    // first voice of the banks already in memory. The result tells whether the image was loaded.
    const bool loaded = image && applyImage(*image);
    editFirstVoice();
    return loaded;
}

bool CSynthMemory::applyImage(const QByteArray& image)
{
    // LibraryLoad gets a bare pointer without a length and would read past the end of a shorter
    // array, so the size must match exactly.
    if (!m_controller || image.size() != static_cast<qsizetype>(libraryImageSize()))
        return false;
    TMemAPILocker lock(m_memAPI);
    CLibraryFile library(m_controller.get(), QStringLiteral("loadIStream"));
    QByteArray bytes = image;
    return library.LibraryLoad(reinterpret_cast<unsigned char*>(bytes.data()));
}

void CSynthMemory::editFirstVoice()
{
    if (!m_controller)
        return;
    TMemAPILocker lock(m_memAPI);
    // The buffer is filled first and the links, the solo and mute state and the control surface
    // follow, because they depend on what it now holds.
    m_controller->CopyToEditBuff(0, 0, false);
    m_controller->ResetLink();
    m_controller->ResetSoloMuteMode();
    refreshRemoteSurface(m_controller.get(), m_memAPI);
}

bool CSynthMemory::loadIStream(IStream* stream)
{
    if (!m_controller)
        return false;
    const ULONG size = libraryImageSize();
    QByteArray image(qsizetype(size), '\0');
    ULONG done = 0;
    // Read before the lock is taken: the host's stream may be slow. A stream that ends early
    // gives no image: a partly zeroed one would lose the voices it lacks.
    const bool read = stream && size > 0 && stream->Read(image.data(), size, &done) == 0
        && done == size;
    // A failed read passes null rather than returning, so the edit buffer is still set to the
    // first voice and the result is false.
    return loadImage(read ? &image : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Built, called nowhere in the system

bool CSynthMemory::GetElementDirty(unsigned int block, unsigned int mask)
{
    return m_controller && (static_cast<unsigned int>(m_controller->GetBlkDirtyFlag(block)) & mask);
}

int CSynthMemory::GetBlkNumber(int element, int channel, int param)
{
    if (!m_controller || !fitsAddress(element, channel, param))
        return -1;
    Address address = addressOf(element, channel, param);
    return m_controller->GetBlkNumber(address.data());
}

short CSynthMemory::GetPrmChngSize(int element, int channel, int param)
{
    if (!m_controller || !fitsAddress(element, channel, param))
        return 0;
    Address address = addressOf(element, channel, param);
    return m_controller->GetPrmChngSize(0, address.data());
}

void CSynthMemory::FormPrmChngBuffer(int element, int channel, int param, unsigned char* out)
{
    if (!m_controller || !out || !fitsAddress(element, channel, param))
        return;
    Address address = addressOf(element, channel, param);
    // The buffer behind out must hold at least this many bytes, so callers ask GetPrmChngSize for
    // the same address first. If the size is not positive or the value cannot be read, out is left
    // untouched.
    const short size = m_controller->GetPrmChngSize(0, address.data());
    unsigned char* data = nullptr;
    unsigned char bytes = 0;
    if (size <= 0 || !m_controller->GetData(0, address.data(), data, bytes))
        return;
    m_controller->FormPrmChngBuffer(0, address.data(), out, size, data);
}
