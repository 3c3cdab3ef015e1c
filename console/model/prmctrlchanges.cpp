// The controller's changed-address set, the part status operations and the trigger check.

#include "prmctrl.h"

#include "copyprminfo.h"
#include "editorblk.h"
#include "imemapi.h"
#include "memapitask.h"
#include "midictrl.h"

#include <QMutexLocker>

namespace {

// Keys: element << 20 | param << 8 | channel & 0xFF.
constexpr int kKeyFieldLimit = 4096;

// Packs the address into 32 bits: element takes bits 20 to 31, param bits 8 to 19 and channel the
// low byte. Element 2, param 3, channel 5 becomes 0x200305. Element and param must lie below
// kKeyFieldLimit, or they would run into or out of their fields; EditorAddressChanged checks this
// before it calls here.
unsigned int KeyOf(const CPrmCtrl::EditorAddressChange& change)
{
    return static_cast<unsigned int>(change.element) << 20
        | static_cast<unsigned int>(change.param) << 8
        | (static_cast<unsigned int>(change.channel) & 0xFF);
}

// Insertion-effect part switches (one bit per part, data form) and the part switches of part n
// (0x37, n, 0x1F + bit / 8; bit mod 8 of that byte).
const unsigned char kInsertSwitches[CPrmCtrl::kPrmAddressLength] = {0x36, 0x00, 0x60};
constexpr unsigned char kPartSwitchAddressElement = 0x37;
constexpr unsigned char kPartSwitchParam = 0x1F;
constexpr int kMaxInsertParts = 3;
// Status values are handled as big-endian numbers of at most this many bytes.
constexpr int kMaxStatusBytes = 4;

// The data-form value of a status parameter, read through the controller (with its trigger
// check); false when it cannot be read or converted.
bool ReadStatus(CPrmCtrl& controller, unsigned char* address, uint32_t& value, int& size)
{
    unsigned char* data = nullptr;
    unsigned char bytes = 0;
    // The size limit protects the fixed conversion buffer below and keeps the value within 32
    // bits. An empty value is refused too, so callers get a size from 1 to kMaxStatusBytes, which
    // WriteStatus can take back unchanged.
    if (!controller.GetData(0, address, data, bytes) || bytes == 0 || bytes > kMaxStatusBytes)
        return false;
    unsigned char converted[kMaxStatusBytes] = {};
    if (!controller.MidiToData(0, address, data, converted))
        return false;
    size = bytes;
    value = static_cast<uint32_t>(controller.ConvDataToInt(size, converted));
    return true;
}

// The address of the byte that holds part switch `bit` of `part`; false outside the bytes.
bool PartSwitchAddress(int part, int bit, unsigned char* address)
{
    // The part and the byte number each have to fit one address byte. Eight switches share a byte,
    // so bit 10 lies in the second one: param 0x1F + 10 / 8 = 0x20, bit 10 % 8 = 2.
    if (part < 0 || part > 0xFF || bit < 0 || kPartSwitchParam + bit / 8 > 0xFF)
        return false;
    address[0] = kPartSwitchAddressElement;
    address[1] = static_cast<unsigned char>(part);
    address[2] = static_cast<unsigned char>(kPartSwitchParam + bit / 8);
    return true;
}

// Writes a data-form status value with its message and re-evaluates the parameter's links when
// the write drives any; false when the conversion or the link re-evaluation fails.
bool WriteStatus(CPrmCtrl& controller, unsigned char* address, uint32_t value, int size)
{
    unsigned char data[kMaxStatusBytes] = {};
    unsigned char midi[kMaxStatusBytes] = {};
    // Reverses ReadStatus: the number becomes data-form bytes, then message-form bytes. `size`
    // must be the one ReadStatus returned, as it sets the width of the number and must not exceed
    // the two buffers.
    controller.ConvIntToData(static_cast<int>(value), size, data);
    if (!controller.DataToMidi(0, address, data, midi))
        return false;
    bool linked = false;
    controller.SetData(0, address, midi, linked, 1, 1, false, 255);
    // Without links the write is finished at this point. Otherwise ResetLink needs the parameter's
    // link number, which is looked up only in this case.
    if (!linked)
        return true;
    PRMINFO info;
    return controller.GetPrmInfo(0, address, info)
        && controller.ResetLink(0, address, midi, static_cast<unsigned char>(size), info.link);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Changed addresses

void CPrmCtrl::EditorAddressChanged(const EditorAddressChange& change)
{
    // Out-of-range elements and params are dropped silently, since their keys would collide with
    // those of other addresses. The channel is not checked: its low byte alone is kept, so -1 is
    // reported later as 255.
    if (change.element < 0 || change.element >= kKeyFieldLimit || change.param < 0
        || change.param >= kKeyFieldLimit)
        return;
    const unsigned int key = KeyOf(change);
    bool queued = false;
    {
        QMutexLocker locker(&m_ChangedAddressLock);
        auto entry = m_mapChangedAddress.find(key);
        if (entry == m_mapChangedAddress.end())
            entry = m_mapChangedAddress.insert(key, false);
        // The map value says whether the address is waiting to be fetched, and m_nPendingChanges
        // counts the entries where it is true. Flag and counter must change together under the
        // lock. A second change to a waiting address therefore neither counts nor alerts again,
        // and a fetched address reuses its old entry.
        if (!entry.value()) {
            entry.value() = true;
            ++m_nPendingChanges;
            queued = true;
        }
    }
    // Alerted after the set's lock is released: fetching the task object takes the memory-API
    // lock, which is never taken inside this one.
    if (queued && m_pMemAPI) {
        if (MemAPITask* task = m_pMemAPI->MAPI_memApiTaskObject(nullptr))
            task->alert();
    }
}

// Hands out one waiting address per call and clears its flag, returning false when none waits. The
// scan resumes where the last call stopped instead of at the lowest key, so an address that keeps
// changing cannot hold back those with higher keys. The entry stays in the map, which leaves
// m_itScan on a valid element.
bool CPrmCtrl::GetEditorAddressChange(int& element, int& channel, int& param)
{
    QMutexLocker locker(&m_ChangedAddressLock);
    if (m_itScan == m_mapChangedAddress.end())
        m_itScan = m_mapChangedAddress.begin();
    bool found = false;
    while (m_nPendingChanges != 0 && !found) {
        // Wraps round at the end of the map. If the iterator is still at the end afterwards, the
        // map is empty and the loop must stop, because dereferencing it would be invalid.
        if (m_itScan == m_mapChangedAddress.end())
            m_itScan = m_mapChangedAddress.begin();
        if (m_itScan == m_mapChangedAddress.end())
            break;
        if (m_itScan.value()) {
            m_itScan.value() = false;
            --m_nPendingChanges;
            const unsigned int key = m_itScan.key();
            // Undoes the packing of KeyOf: 0x200305 gives element 2, channel 5 and param 3.
            element = static_cast<int>(key >> 20);
            channel = static_cast<int>(key & 0xFF);
            param = static_cast<int>((key >> 8) & 0xFFF);
            found = true;
        }
        ++m_itScan;
    }
    return found;
}

bool CPrmCtrl::HasEditorAddressChanges()
{
    QMutexLocker locker(&m_ChangedAddressLock);
    return m_nPendingChanges != 0;
}

// ---------------------------------------------------------------------------------------------
// Part status

bool CPrmCtrl::IsMuteStatus(int part) const
{
    return m_pEditorBlk->IsMuteStatus(part);
}

bool CPrmCtrl::IsSoloStatus(int part) const
{
    return m_pEditorBlk->IsSoloStatus(part);
}

void CPrmCtrl::SetMuteStatus(int part, bool on, bool send)
{
    // Queued whether or not the block store accepts the new state. The volume is sent only outside
    // solo mode, where the mute flags decide what is heard; a flag set during solo mode is just
    // stored, and SetSoloStatus sends it when the last solo is released.
    EditorAddressChanged({kStatusElement, part, kMuteParam});
    if (m_pEditorBlk->SetMuteStatus(part, on) && !m_pEditorBlk->IsSoloMode() && send)
        m_pEditorBlk->SendVolumeParam(part, on);
}

// Sends only the volumes that the change affects. The mode is read before the write as well as
// after it, because the pair tells the first solo from a further one and the last release from an
// earlier one.
void CPrmCtrl::SetSoloStatus(int part, bool on, bool send)
{
    const bool wasSoloMode = m_pEditorBlk->IsSoloMode();
    if (m_pEditorBlk->SetSoloStatus(part, on) && send) {
        const int parts = m_pEditorBlk->GetVolumeNum();
        if (on && !wasSoloMode) {
            // Entering solo mode concerns all parts: with part 2 of four soloed, parts 0, 1 and 3
            // are sent as muted and part 2 as audible, even if its own mute flag is set.
            for (int i = 0; i < parts; ++i)
                m_pEditorBlk->SendVolumeParam(i, !m_pEditorBlk->IsSoloStatus(i));
        } else if (on) {
            // Solo mode was already on, so the other parts have been dealt with and this one just
            // becomes audible.
            m_pEditorBlk->SendVolumeParam(part, false);
        } else if (m_pEditorBlk->IsSoloMode()) {
            // Other solos remain, so the released part falls silent with the rest of the unsoloed
            // parts.
            m_pEditorBlk->SendVolumeParam(part, true);
        } else {
            // Solo mode has ended: every part goes back to its own mute flag, including flags
            // changed while solo mode was on.
            for (int i = 0; i < parts; ++i)
                m_pEditorBlk->SendVolumeParam(i, m_pEditorBlk->IsMuteStatus(i));
        }
    }
    EditorAddressChanged({kStatusElement, part, kSoloParam});
}

int CPrmCtrl::ResetSoloMuteMode()
{
    // Has to be read before the two resets, which clear the very flags it looks at. The resets
    // send nothing themselves, so one pass of SendVolumeParam afterwards brings all parts up to
    // date, and it is left out when neither mode was on.
    const bool wasOn = m_pEditorBlk->IsSoloMode() || m_pEditorBlk->IsMuteMode();
    ResetSoloStatus(false);
    const int parts = ResetMuteStatus(false);
    if (wasOn)
        SendVolumeParam();
    return parts;
}

// Writes the flag of every part in the block store without sending volumes or queueing changed
// addresses; a caller that needs either must do it itself. Returns the number of parts.
int CPrmCtrl::ResetSoloStatus(bool on)
{
    const int parts = m_pEditorBlk->GetVolumeNum();
    for (int i = 0; i < parts; ++i)
        m_pEditorBlk->SetSoloStatus(i, on);
    return parts;
}

int CPrmCtrl::ResetMuteStatus(bool on)
{
    const int parts = m_pEditorBlk->GetVolumeNum();
    for (int i = 0; i < parts; ++i)
        m_pEditorBlk->SetMuteStatus(i, on);
    return parts;
}

int CPrmCtrl::SendVolumeParam()
{
    const int parts = m_pEditorBlk->GetVolumeNum();
    const bool soloMode = m_pEditorBlk->IsSoloMode();
    for (int i = 0; i < parts; ++i) {
        // Solo wins over mute. In solo mode a soloed part is audible even when its mute flag is
        // set, and every other part is muted; outside solo mode the part's mute flag decides
        // alone.
        const bool muted =
            !m_pEditorBlk->IsSoloStatus(i) && (m_pEditorBlk->IsMuteStatus(i) || soloMode);
        m_pEditorBlk->SendVolumeParam(i, muted);
    }
    return parts;
}

bool CPrmCtrl::IsInsertStatus(int part)
{
    unsigned char address[kPrmAddressLength];
    std::copy(kInsertSwitches, kInsertSwitches + kPrmAddressLength, address);
    uint32_t bits = 0;
    int size = 0;
    // The range check keeps the later shift of a 32-bit value defined. The switches are one number
    // with part 0 in the lowest bit, so 0x05 means that parts 0 and 2 are on.
    if (part < 0 || part >= 32 || !ReadStatus(*this, address, bits, size))
        return false;
    return (bits >> part & 1u) != 0;
}

void CPrmCtrl::SetInsertStatus(int part, bool on)
{
    unsigned char address[kPrmAddressLength];
    std::copy(kInsertSwitches, kInsertSwitches + kPrmAddressLength, address);
    uint32_t bits = 0;
    int size = 0;
    if (part < 0 || part >= 32 || !ReadStatus(*this, address, bits, size))
        return;
    // Switching off is always possible, switching on only while fewer than kMaxInsertParts bits
    // are set. For part 4, 0x03 becomes 0x13, but 0x07 stays as it is. The value is written and
    // the change queued even when the mask did not change.
    if (!on)
        bits &= ~(1u << part);
    else if (__builtin_popcount(bits) < kMaxInsertParts)
        bits |= 1u << part;
    if (WriteStatus(*this, address, bits, size))
        EditorAddressChanged({kStatusElement, part, kInsertParam});
}

int CPrmCtrl::ClearIrrelevantStatus()
{
    return -1;
}

bool CPrmCtrl::IsPartSwitchStatus(int part, int bit)
{
    unsigned char address[kPrmAddressLength];
    uint32_t value = 0;
    int size = 0;
    // The order of the conditions matters: PartSwitchAddress fills the address that ReadStatus
    // then uses, and the value is tested only after a successful read.
    return PartSwitchAddress(part, bit, address) && ReadStatus(*this, address, value, size)
        && (value >> (bit % 8) & 1u) != 0;
}

void CPrmCtrl::SetPartSwitchStatus(int part, int bit, bool on)
{
    unsigned char address[kPrmAddressLength];
    uint32_t value = 0;
    int size = 0;
    if (!PartSwitchAddress(part, bit, address) || !ReadStatus(*this, address, value, size))
        return;
    // The whole byte is read, changed and written back so that its other seven switches survive.
    // Switching on bit 9 uses mask 0x02 and turns 0x05 into 0x07. The queued change carries the
    // full bit number, so switches sharing a byte are reported separately.
    const uint32_t mask = 1u << (bit % 8);
    value = on ? value | mask : value & ~mask;
    if (WriteStatus(*this, address, value, size))
        EditorAddressChanged({kPartSwitchElement, part, bit});
}

// ---------------------------------------------------------------------------------------------
// Trigger check

namespace {

// The bank selection of trigger part `part`: the low byte of the big-endian value of `size`
// bytes of its bank MSB and LSB parameters, with pointers to them in the block store. False
// when either is missing or shorter than `size`.
struct BankSelection {
    unsigned char* msbData = nullptr;
    unsigned char* lsbData = nullptr;
    unsigned char msbSize = 0;
    unsigned char lsbSize = 0;
    unsigned char msb = 0;
    unsigned char lsb = 0;
};

bool ReadBankSelection(CEditorBlk& blocks, const CCopyPrmInfo& rules, short type, int part,
                       int size, BankSelection& bank)
{
    const unsigned char* msbAddress = rules.GetBankMSB(part);
    const unsigned char* lsbAddress = rules.GetBankLSB(part);
    // A `size` of zero or less is refused here because the last byte is taken at size - 1.
    // CheckTriggerAddres relies on this check as well when it indexes its own data.
    if (!msbAddress || !lsbAddress || size <= 0
        || !blocks.GetData(type, msbAddress, bank.msbData, bank.msbSize)
        || !blocks.GetData(type, lsbAddress, bank.lsbData, bank.lsbSize)
        || bank.msbSize < size || bank.lsbSize < size)
        return false;
    bank.msb = bank.msbData[size - 1];
    bank.lsb = bank.lsbData[size - 1];
    return true;
}

} // namespace

// Runs the copy rules after a trigger parameter was written. The address gives the part, the
// part's stored bank gives the category and the rule, and the last data byte gives the program.
// The rule then yields source and target addresses in two parallel lists, copied pair by pair.
// Returns false when the address is no trigger or the bank has no category or rule.
bool CPrmCtrl::CheckTriggerAddres(short type, unsigned char* address, int length, int size,
                                  unsigned char* data, bool remote)
{
    const int part = m_pCopyPrmInfo->CheckTriggerAddres(type, address, length);
    BankSelection bank;
    if (part < 0 || !data
        || !ReadBankSelection(*m_pEditorBlk, *m_pCopyPrmInfo, type, part, size, bank))
        return false;
    const int program = data[size - 1];
    const int category = m_pCopyPrmInfo->GetCategoryNo(bank.msb, bank.lsb);
    const int rule = m_pCopyPrmInfo->GetCopyParamInfoIndex(bank.msb, bank.lsb);
    if (category == -1 || rule == -1)
        return false;
    QList<PRM_ADDRESS> sources;
    QList<PRM_ADDRESS> targets;
    if (m_pCopyPrmInfo->GetPrmCopyAddress(rule, part, length, &sources, &targets)) {
        for (qsizetype i = 0; i < sources.size(); ++i)
            ParamCopy(category, program, &sources[i], &targets[i], remote);
    }
    // Cleared only after the loop, since ParamCopy looks at this flag to decide whether to send a
    // target's value.
    m_bTriggerCheck = false;
    return true;
}

bool CPrmCtrl::ParamCopy(int, int, PRM_ADDRESS*, PRM_ADDRESS* target, bool)
{
    // Copies need a second controller, which nothing attaches.
    if (!m_pSecondPrmCtrl || !target || target->adrs.size() < kPrmAddressLength)
        return true;
    const unsigned char* t = target->bytes();
    EditorAddressChanged({t[0], t[1], t[2]});
    unsigned char* data = nullptr;
    unsigned char size = 0;
    const short type = static_cast<short>(target->midiType);
    // While the trigger check runs, the target's current value is sent; reading the stored
    // voice of the second controller waits for its voice memory.
    if (m_bTriggerCheck && m_pEditorBlk->GetData(type, target->bytes(), data, size))
        CMidiCtrl(this, 0).ParamChange(type, target->bytes(), data, size, -1);
    return true;
}

// Goes through the trigger parameter of each part and lets CheckTriggerAddres2 replace banks that
// have no category. True when at least one part was changed. An unreadable trigger value ends the
// pass with false, though parts before it may already have been changed.
bool CPrmCtrl::CopyParamSet()
{
    const short type = static_cast<short>(m_pCopyPrmInfo->GetTriggerType());
    const int length = m_MidiFormat.GetAdrLen(type);
    bool any = false;
    for (int part = 0; part < m_pCopyPrmInfo->GetPartNum(); ++part) {
        // A private, writable copy of the address, because the calls below take a non-const
        // pointer.
        QByteArray address(reinterpret_cast<const char*>(m_pCopyPrmInfo->GetTriggerAddress(part)),
                           length);
        unsigned char* address8 = reinterpret_cast<unsigned char*>(address.data());
        unsigned char* data = nullptr;
        unsigned char size = 0;
        if (!m_pEditorBlk->GetData(type, address8, data, size))
            return false;
        if (CheckTriggerAddres2(type, address8, length, size, data, false))
            any = true;
    }
    return any;
}

// Acts in the case that CheckTriggerAddres turns down: a bank without a category. It selects the
// first listed bank and program 0, sends them and then runs the copy rules for the new selection.
bool CPrmCtrl::CheckTriggerAddres2(short type, unsigned char* address, int length, int size,
                                   unsigned char* data, bool)
{
    const int part = m_pCopyPrmInfo->CheckTriggerAddres(type, address, length);
    BankSelection bank;
    if (part < 0 || !data
        || !ReadBankSelection(*m_pEditorBlk, *m_pCopyPrmInfo, type, part, size, bank)
        || m_pCopyPrmInfo->GetCategoryNo(bank.msb, bank.lsb) != -1)
        return false;
    // Without a listed bank there is nothing to select.
    if (m_pCopyPrmInfo->GetBankNum() == 0)
        return false;
    const BANK_INFO first = m_pCopyPrmInfo->GetBankInfo(0);
    // These pointers lead into the block store, so the assignments change the stored values
    // themselves. They must come before the sends, which pass on the same bytes, and before
    // CheckTriggerAddres, which reads the bank from the store again.
    bank.msbData[0] = first.msb;
    bank.lsbData[0] = first.lsb;
    data[0] = 0;
    CMidiCtrl port(this, 0);
    // Both bank parameters go out before the trigger value, so the receiver knows the new bank
    // when the program arrives.
    port.ParamChange(type, m_pCopyPrmInfo->GetBankMSB(part), bank.msbData, bank.msbSize, -1);
    port.ParamChange(type, m_pCopyPrmInfo->GetBankLSB(part), bank.lsbData, bank.lsbSize, -1);
    port.ParamChange(type, address, data, static_cast<short>(size), -1);
    CheckTriggerAddres(type, address, length, size, data, false);
    return true;
}
