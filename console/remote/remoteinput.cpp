// The control-surface manager's surface input: keys, encoders and faders of the surface, and
// motor faders that follow parameters changed elsewhere. Every message is handled in one call
// on the MIDI input thread under the console's memory-API lock.

#include "remotectrlmng.h"

#include "prmctrl.h"

#include <QDebug>

#include <algorithm>

namespace {

// Key numbers (indexes into the key list) with a role of their own.
constexpr int kSelectKeyMaster = 8;
constexpr int kStatusKeyFirst = 9; // status key of strip 0
constexpr int kStatusKeyMaster = 17;
constexpr int kKnobKeyFirst = 18;
constexpr int kKnobKeyLast = 25;
constexpr int kDispModeKey = 38;
constexpr int kSoloModeKey = 45;
constexpr int kBankDownKey = 47;
constexpr int kBankUpKey = 48;
constexpr int kPageLeftKey = 50;
constexpr int kPageRightKey = 51;
// Keys that hand the surface to another editor (in plug-in operation only).
constexpr int kOtherModeKeys[] = {39, 40, 42, 43};

// Compared with the whole status byte, so only control changes on MIDI channel 0 reach the
// encoders.
constexpr unsigned char kControl = 0xB0;
// Compared after masking with 0xF0, because the low four bits carry the fader's channel: 0xE3 is
// the fader of strip 3.
constexpr unsigned char kPitchBend = 0xE0;
constexpr unsigned char kPressed = 127;
constexpr unsigned char kLedOff = 0;

// The pitch-bend channel right after those of the eight strips. SendFaderPos takes it as its strip
// number to drive the master's motor.
constexpr int kMasterChannel = 8;
// Positions are kept in ten bits. Both the 14-bit MIDI value and the 0..127 parameter value are
// converted to and from this range.
constexpr int kMaxFaderPos = 1023;
constexpr int kFaderParamMax = 127;
// Fader parameters are read and written as plain values, past the special handlers.
constexpr uint32_t kFaderSpecialCode = 0x10;

constexpr unsigned char kEncoderFirst = 0x10;
constexpr unsigned char kEncoderLast = 0x17;
constexpr int kEncoderUp = 0x0;
constexpr int kEncoderDown = 0x4;
// The step counts an encoder reports: 1, 4, 8, 12 and 15, as bits.
constexpr unsigned kEncoderSteps = 0x9112;
constexpr int kShiftStepFactor = 10;

// Takes a long long so that callers can pass a scaled product before it is narrowed to int.
int clampedPos(long long pos)
{
    return static_cast<int>(std::clamp<long long>(pos, 0, kMaxFaderPos));
}

// A parameter value (0..127) as a fader position.
int posOfValue(int32_t value)
{
    // The product is formed in 64 bits, so a large value is clamped and does not overflow. The
    // division rounds down: 64 gives 65472 / 127 = 515, and 127 gives 1023. ChangeFaderParam
    // rounds to nearest on the way back, so 515 becomes 64 again.
    return clampedPos(static_cast<long long>(value) * kMaxFaderPos / kFaderParamMax);
}

// The number of bytes before the end mark among the first `size`; -1 when there is none.
int routeLength(const unsigned char* route, int size)
{
    for (int i = 0; i < size; ++i) {
        if (route[i] == kRouteEnd)
            return i;
    }
    return -1;
}

// A route byte names an entry of its level as a signed index.
int topIndex(unsigned char routeByte)
{
    // A byte of 0x80 or more becomes negative here and then fails the range check that callers
    // make before indexing the tree.
    return static_cast<signed char>(routeByte);
}

// Only the first three bytes count, so whatever follows in `b` is ignored. `a` must have three
// readable bytes, as its length is not known here; a `b` shorter than three, the empty one
// included, matches nothing.
bool sameAddress(const unsigned char* a, const QByteArray& b)
{
    if (b.size() < 3)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(b.constData());
    return bytes[0] == a[0] && bytes[1] == a[1] && bytes[2] == a[2];
}

// A form line's parameter; the address stays the line's, so a change can name it.
_RCPARAM_INFO lineParam(int16_t midiType, QByteArray& address, uint32_t specialCode)
{
    _RCPARAM_INFO info;
    info.midiType = midiType;
    // The pointer leads into the line's own array, so it holds only while that array is neither
    // changed nor destroyed. An empty address is passed on as null.
    info.address = address.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(address.data());
    info.specialCode = specialCode;
    info.value = 0;
    return info;
}

} // namespace

// --------------------------------------------------------------------------------------------
// Dispatch

void CRemoteCtrlMng::SetReceiveMsg(unsigned char status, unsigned char data1, unsigned char data2,
                                   bool keysToo, unsigned char** changed)
{
    // Cleared before anything is handled, so that the caller is not handed the address left by an
    // earlier message.
    m_pChangedAddress = nullptr;
    // Runs before the dispatch because it can change m_nEnable. The key press that switches this
    // editor on is then handled as a key as well, while the press that hands the surface away is
    // not.
    GMEModeManagement(status, data1, data2);
    const bool fader = (status & 0xF0) == kPitchBend;
    if (keysToo) {
        if (m_nEnable == 1) {
            if (status == kNoteOn)
                KeyCmdCtrl(data1, data2);
            else if (fader)
                FaderCmdCtrl(status & 0x0F, data1, data2);
            else if (status == kControl)
                EncoderCmdCtrl(data1, data2);
        }
    } else if (fader) {
        // Without `keysToo` faders are still recorded, even while the surface is not enabled; keys
        // and encoders are dropped.
        FaderCmdCtrl(status & 0x0F, data1, data2);
    }
    // The handlers above mostly note what moved. This call carries it out within the same message.
    UpdateRemoteParam();
    if (changed)
        *changed = m_pChangedAddress;
}

// The bounds test lets the fixed key numbers be used with a key list that is shorter than they
// expect; such a key matches no note.
bool CRemoteCtrlMng::KeyIs(int key, unsigned char note) const
{
    return key >= 0 && key < m_vKeyList.size() && m_vKeyList.at(key).keyId == note;
}

bool CRemoteCtrlMng::KeyHeld(int key) const
{
    return key >= 0 && key < m_vKeyList.size() && m_vKeyList.at(key).keyStatus == kPressed;
}

// A key beyond the list counts as unlit.
int CRemoteCtrlMng::LedOf(int key) const
{
    return key >= 0 && key < m_vKeyList.size() ? m_vKeyList.at(key).ledStatus : kLedOff;
}

// The editor's mode key switches the surface to this editor; the other mode keys hand it away
// only in plug-in operation.
void CRemoteCtrlMng::GMEModeManagement(unsigned char status, unsigned char data1,
                                       unsigned char data2)
{
    // Only a full press switches modes; releases and other velocities are left to the normal key
    // handling.
    if (status != kNoteOn || data2 != kPressed)
        return;
    if (KeyIs(kRemoteModeKey, data1)) {
        // The reset belongs to the change from off to on. Pressing the mode key again while
        // enabled only sends its LED again and keeps the current state.
        if (m_nEnable == 0) {
            m_nEnable = 1;
            ResetAllStatus();
        }
        SendLedMsg(kRemoteModeKey, kLedOn);
        return;
    }
    const bool otherMode = std::any_of(std::begin(kOtherModeKeys), std::end(kOtherModeKeys),
                                       [&](int key) { return KeyIs(key, data1); });
    if (otherMode && m_pPrmCtrl && m_pPrmCtrl->m_bRemotePluginMode && m_nEnable == 1) {
        SendLedMsg(kRemoteModeKey, kLedOff);
        m_nEnable = 0;
    }
}

// --------------------------------------------------------------------------------------------
// Keys

void CRemoteCtrlMng::KeyCmdCtrl(unsigned char note, unsigned char velocity)
{
    // The key's state is stored before its action runs, since the actions ask KeyHeld about shift
    // and other keys.
    const int key = SetKeyStatus(note, velocity);
    if (key == -1)
        return;
    if (velocity == kPressed)
        KeyOnCtrl(key);
    else if (key == kShiftKey)
        m_bShiftStatusLatch = 0;
}

void CRemoteCtrlMng::KeyOnCtrl(int key)
{
    if (key >= 0 && key < kStrips) {
        SelLedOff();
        SendLedMsg(key, kLedOn);
        // The part number follows from strip and bank group: key 3 in group 1 selects part 8 + 3 =
        // 11.
        m_nSelPart = key + 8 * m_nCurBankGroup;
        ChangeLcdPage();
    } else if (key == kSelectKeyMaster) {
        SelLedOff();
        SendLedMsg(kSelectKeyMaster, kLedOn);
        // The master's part number is the one after the last strip's, for example 16 with two bank
        // groups. ChangeFaderParam and RenewalFader use the same number for it.
        m_nSelPart = 8 * m_nBankGroupNum;
        ChangeLcdPage();
    } else if (key >= kStatusKeyFirst && key < kStatusKeyMaster) {
        StatusKeyOnCtrl(key - kStatusKeyFirst);
    } else if (key == kStatusKeyMaster) {
        StatusMasterKeyOnCtrl();
    } else if (key >= kKnobKeyFirst && key <= kKnobKeyLast) {
        // A knob press is only counted here. UpdateRemoteParam acts on it after the encoders and
        // faders. The count stops at 255 because wrapping to 0 would lose the press.
        uint8_t& pending = m_abKnobKeyOn[key - kKnobKeyFirst];
        if (pending < 255)
            ++pending;
    } else if (key == kSelectedChKey) {
        SendLedMsg(kSelectedChKey, LedOf(kSelectedChKey) == 0 ? kLedOn : kLedOff);
        ChangeLcdPage();
    } else if (key == kDispModeKey) {
        DispModeKeyOnCtrl();
        RedrawLcdPage();
    } else if (key == kSoloModeKey) {
        SoloKeyOnCtrl();
    } else if (key == kBankDownKey) {
        if (m_nCurBankGroup > 0)
            ChangeBankGroup(m_nCurBankGroup - 1);
    } else if (key == kBankUpKey) {
        if (m_nCurBankGroup < m_nBankGroupNum - 1)
            ChangeBankGroup(m_nCurBankGroup + 1);
    } else if (key == kPageLeftKey) {
        ChangeLcdPage(-1);
    } else if (key == kPageRightKey) {
        ChangeLcdPage(1);
    }
    // Runs for keys with a role above and for keys without one, and after the role is done, so a
    // jump starts from the bank, page and LEDs that the role has left.
    KeyOnAndDisplay(key);
}

// The selected part stays; the faders follow in the updates of this and the next message.
void CRemoteCtrlMng::ChangeBankGroup(int group)
{
    // Set first, because the renewals below work on the strips of the current group.
    m_nCurBankGroup = group;
    RenewalStatusLed();
    RenewalSelLed();
    RedrawLcdPage();
    // Requests the fader push from UpdateRemoteParam, which clears the flag only once a push has
    // found the same group as the push before it.
    m_bFaderRenewal = 1;
}

// Without shift the strip's part toggles. With shift held, the first press of a hold takes the
// part's state as it is, every later press toggles it; either way every part then takes it.
void CRemoteCtrlMng::StatusKeyOnCtrl(int strip)
{
    const int part = strip + 8 * m_nCurBankGroup;
    if (strip < 0 || strip >= kStrips || part < 0 || part >= m_vPartInfo.size())
        return;
    // `state` refers into the part's entry, so assigning to it stores the new LED state in the
    // list. The solo mode decides which of the two states the key works on.
    PART_INFO& info = m_vPartInfo[part];
    uint8_t& state = m_bSoloMode ? info.soloLed : info.muteLed;
    const auto toggled = [](uint8_t v) { return v == kLedOn ? kLedOff : kLedOn; };

    if (!KeyHeld(kShiftKey)) {
        // The LED and the mute call have opposite senses: SetMuteStatus gets true when the LED is
        // off, whereas SetSoloStatus gets true when it is lit.
        state = toggled(state);
        SendLedMsg(kStatusKeyFirst + strip, state);
        if (m_pPrmCtrl) {
            if (m_bSoloMode)
                m_pPrmCtrl->SetSoloStatus(part, state == kLedOn, true);
            else
                m_pPrmCtrl->SetMuteStatus(part, state == kLedOff, true);
        }
        return;
    }

    // Example in mute mode with the pressed part unlit: the first press under shift gives every
    // part the unlit state, the second gives every part the lit one. The latch belongs to the hold
    // and not to a strip, so the second press may be on another strip.
    if (m_bShiftStatusLatch == 0)
        m_bShiftStatusLatch = 1;
    else
        state = toggled(state);
    // Copied before the loop, because `state` refers to one of the entries that the loop
    // overwrites.
    const uint8_t value = state;
    for (int i = 0; i < m_vPartInfo.size(); ++i) {
        if (m_bSoloMode) {
            m_vPartInfo[i].soloLed = value;
            if (m_pPrmCtrl)
                m_pPrmCtrl->SetSoloStatus(i, value == kLedOn, true);
        } else {
            m_vPartInfo[i].muteLed = value;
            if (m_pPrmCtrl)
                m_pPrmCtrl->SetMuteStatus(i, value != kLedOn, true);
        }
    }
    // All parts now share one value, so the eight visible status LEDs can take it directly,
    // whichever bank group is shown.
    for (int led = kStatusKeyFirst; led < kStatusKeyMaster; ++led)
        SendLedMsg(led, value);
    (m_bSoloMode ? m_nMasterSoloLed : m_nMasterMuteLed) = kLedOn;
    SendLedMsg(kStatusKeyMaster, kLedOn);
}

// The press sets the lit state and does not toggle it. Solo and mute mode each keep their own
// master state; with shift held the key does nothing.
void CRemoteCtrlMng::StatusMasterKeyOnCtrl()
{
    if (KeyHeld(kShiftKey))
        return;
    (m_bSoloMode ? m_nMasterSoloLed : m_nMasterMuteLed) = kLedOn;
    SendLedMsg(kStatusKeyMaster, kLedOn);
}

// Changes nothing: it reports true while the key's LED is unlit.
bool CRemoteCtrlMng::SelectedChKeyOnCtrl() const
{
    return LedOf(kSelectedChKey) == 0;
}

void CRemoteCtrlMng::SoloKeyOnCtrl()
{
    // The mode must flip before the LEDs are renewed, since the status keys then stand for the
    // parts' other state.
    m_bSoloMode = m_bSoloMode ? 0 : 1;
    SendLedMsg(kSoloModeKey, m_bSoloMode ? kLedOn : kLedOff);
    RenewalStatusLed();
}

// The key's jumps through the window tree, each from the route the one before left. A jump
// whose route leads to no top window with a window format is skipped; a route shorter than
// the current one is taken up to and with its end mark.
void CRemoteCtrlMng::KeyOnAndDisplay(int key)
{
    if (key < 0 || key >= m_vKeyList.size())
        return;
    // Read once, so the LED change made by one jump does not alter which later entries of the list
    // match this key press.
    const int selChState = LedOf(kSelectedChKey) == kLedOn ? 1 : 0;
    for (int j = 0; j < m_vKeyOnJumpList.size(); ++j) {
        const KEY_ON_JUMP_INFO& jump = m_vKeyOnJumpList.at(j);
        // In both conditions -1 means "don't care". Otherwise the selected-channel state must
        // agree and the named second key must be held down.
        if (jump.keyNo != key || (jump.selChState != -1 && jump.selChState != selChState)
            || (jump.heldKeyNo != -1 && !KeyHeld(jump.heldKeyNo)))
            continue;
        // Measured anew for each entry, as the jump before may have shortened the route. A route
        // that is empty or has no end mark stops the whole search.
        const int length = routeLength(m_szTreeRoute.data(), kRouteSize);
        if (length <= 0)
            return;

        // The target as a whole route: its bytes up to its end mark, the rest end marks.
        std::array<unsigned char, kRouteSize> target{};
        target.fill(kRouteEnd);
        const auto* bytes = reinterpret_cast<const unsigned char*>(jump.route.constData());
        // One byte is kept back, so the last element stays an end mark however long the entry's
        // route is.
        const int targetSize = std::min<int>(kRouteSize - 1, static_cast<int>(jump.route.size()));
        for (int i = 0; i < targetSize && bytes[i] != kRouteEnd; ++i)
            target[i] = bytes[i];
        // Both the tree index and the format index are checked before anything is sent or stored,
        // so a skipped jump leaves display and route untouched.
        const int targetTop = topIndex(target[0]);
        if (targetTop < 0 || targetTop >= m_vWindowTree.size())
            continue;
        const int targetFormat = m_vWindowTree.at(targetTop).formatNo;
        if (targetFormat < 0 || targetFormat >= m_vWindFormList.size())
            continue;

        const int top = topIndex(m_szTreeRoute[0]);
        const bool topKnown = top >= 0 && top < m_vWindowTree.size();
        const int previousId = topKnown ? m_vWindowTree.at(top).guiWindowId : 0;
        if (topKnown) {
            const int format = m_vWindowTree.at(top).formatNo;
            // The window being left stores its full route in its format entry. This has to happen
            // before the route is overwritten below.
            if (format >= 0 && format < m_vWindFormList.size())
                m_vWindFormList[format].route = QByteArray(
                    reinterpret_cast<const char*>(m_szTreeRoute.data()), kRouteSize);
        }

        // Both window numbers are taken while the old route is still in place; the messages for
        // leaving the old window go out before those for entering the new one.
        const int oldWindow = GetWindowNumber(m_szTreeRoute.data());
        const int newWindow = GetWindowNumber(target.data());
        SendMsgAfterChange(oldWindow);
        SendMsgBeforeChange(newWindow);
        MakeLcdString(newWindow);

        // At most the current route's length; a shorter target ends at its own end mark.
        for (int i = 0; i < length; ++i) {
            // With a current route of two bytes, a target of one byte yields that byte and its end
            // mark. A target of three bytes yields its first two, and the end mark already
            // standing in the third place closes the route.
            m_szTreeRoute[i] = target[i];
            if (target[i] == kRouteEnd)
                break;
        }

        const TOP_WINDOW_TREE& newTop = m_vWindowTree.at(targetTop);
        const int newId = newTop.guiWindowId;
        // Signed, as the page selection passes it: a route of depth 1 gives -1.
        const int second = static_cast<int8_t>(m_szTreeRoute[1]);
        // With shift held, or when the top window stays the same, -1 is passed in place of a
        // previous window's id.
        if (KeyHeld(kShiftKey) || newId == previousId) {
            emit openGuiWindow(newId, second, -1);
            qDebug("SetCurrentDisp: %d %d\n", newId, second);
        } else {
            emit openGuiWindow(newId, second, previousId);
            qDebug("SetCurrentDisp: %d %d (%d)\n", newId, second, previousId);
        }
        m_bDispFader = 0;
        SendLedMsg(kSelectedChKey, newTop.selChState != 0 ? kLedOn : kLedOff);
    }
}

// --------------------------------------------------------------------------------------------
// Knob keys and encoders

// The form of the window the current route leads to, with the page redrawn first while a
// fader value shows; none when there is no such window or it has no form.
CRemoteCtrlMng::CurrentForm CRemoteCtrlMng::FormOfCurrentWindow()
{
    // The window number comes from the route and may lead nowhere, so it is checked before use.
    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window < 0 || window >= m_vWindowList.size())
        return {};
    // Callers go on to write single values; the page has to be back first, or those would land
    // among the fader values.
    if (m_bDispFader == 1)
        RedrawLcdPage();
    WINDOW_INFO& info = m_vWindowList[window];
    // Both pointers start out null, and at most one is set. They lead into m_vWindowList, so they
    // must not be kept past a change of that list.
    CurrentForm form;
    if (info.formType == 0 && info.partMixer)
        form.partMixer = &*info.partMixer;
    else if (info.formType == 1 && info.multiEdit)
        form.multiEdit = &*info.multiEdit;
    return form;
}

void CRemoteCtrlMng::KnobKeyOnCtrl(int key)
{
    // -1 means that no knob number was found for the key, and the press is then dropped.
    const int knob = SearchKnobCombNumber(key, true);
    if (knob == -1)
        return;
    const CurrentForm form = FormOfCurrentWindow();
    const bool shift = KeyHeld(kShiftKey);
    if (form.partMixer) {
        if (shift)
            DispEncoderInitValue(knob, form.partMixer);
        else
            ToggleCtrl(knob, form.partMixer);
    } else if (form.multiEdit) {
        if (shift)
            DispEncoderInitValue(knob, form.multiEdit);
        else
            ToggleCtrl(knob, form.multiEdit);
    }
}

bool CRemoteCtrlMng::ToggleCtrl(int knob, FORM_MULTI_EDIT* form)
{
    if (!form)
        return false;
    // Only the first toggle line of the knob is reversed. The result tells whether there was one.
    for (PARAM_STR_INFO& line : form->params) {
        if (line.knobNo != knob || !line.toggle)
            continue;
        _RCPARAM_INFO info = lineParam(line.midiType, line.address, line.specialCode);
        ReverseValueAndSendMsg(&info, line.lcdPos, line.cellWidth, line.dispStyleNo,
                               line.bitMaskNo);
        return true;
    }
    return false;
}

bool CRemoteCtrlMng::ToggleCtrl(int knob, FORM_PART_MIXER* form)
{
    if (!form)
        return false;
    // The display mode selects which of the form's two sets of lines is searched, so the same knob
    // can toggle a different parameter in each mode.
    LCD_STR_INFO& lines = m_nDispMode == 0 ? form->dispModeValue : form->dispModeName;
    for (VARIA_STR_INFO& line : lines.variables) {
        // A line with bank group -1 applies in all groups; any other only while its group is the
        // current one.
        if ((line.bankGroup != -1 && line.bankGroup != m_nCurBankGroup) || line.knobNo != knob
            || !line.toggle)
            continue;
        _RCPARAM_INFO info = lineParam(line.midiType, line.address, line.specialCode);
        ReverseValueAndSendMsg(&info, line.lcdPos, line.cellWidth, line.dispStyleNo,
                               line.bitMaskNo);
        return true;
    }
    return false;
}

// The high four bits give the direction and the low four the step count: 0x44 is four steps down.
// A count outside the known set, such as 0x02, drops the message.
void CRemoteCtrlMng::EncoderCmdCtrl(unsigned char controller, unsigned char value)
{
    if (controller < kEncoderFirst || controller > kEncoderLast)
        return;
    const int direction = value >> 4;
    const int steps = value & 0x0F;
    if (direction != kEncoderUp && direction != kEncoderDown)
        return;
    if (((kEncoderSteps >> steps) & 1U) == 0)
        return;
    // Controllers 0x10..0x17 become encoder ids 0..7.
    AddEncValue(controller & 0x0F, direction == kEncoderUp, steps);
}

// Turns add up with their sign, so opposite ones cancel. An id that is not in the list is ignored.
void CRemoteCtrlMng::AddEncValue(int number, bool up, int steps)
{
    for (ENCODER_INFO& encoder : m_vEncoderList) {
        if (encoder.encoderId == number) {
            encoder.turnValue += up ? steps : -steps;
            return;
        }
    }
}

void CRemoteCtrlMng::ClearEncValue()
{
    for (ENCODER_INFO& encoder : m_vEncoderList)
        encoder.turnValue = 0;
}

void CRemoteCtrlMng::EncoderKnobCtrl(int encoderId, bool up, unsigned char steps)
{
    const CurrentForm form = FormOfCurrentWindow();
    if (!form.partMixer && !form.multiEdit)
        return;
    // Shift makes the step ten times larger: 12 steps down become -120.
    int change = steps * (KeyHeld(kShiftKey) ? kShiftStepFactor : 1);
    if (!up)
        change = -change;
    // A temporary entry carries the signed change to the display code, leaving the accumulated
    // turn in the encoder list alone.
    ENCODER_INFO encoder;
    encoder.encoderId = static_cast<uint8_t>(encoderId);
    encoder.turnValue = change;
    if (form.partMixer)
        DispEncoderValue(&encoder, form.partMixer);
    else
        DispEncoderValue(&encoder, form.multiEdit);
}

// --------------------------------------------------------------------------------------------
// Faders

void CRemoteCtrlMng::FaderCmdCtrl(int channel, unsigned char lsb, unsigned char msb)
{
    // The top three bits of the low byte and the seven of the high byte form the ten-bit position.
    // 0x70 and 127 give 7 + 1016 = 1023; 0x40 and 64 give 4 + 512 = 516. The clamp catches data
    // bytes above 127.
    const int pos = clampedPos((lsb >> 4) + msb * 8);
    if (channel == kMasterChannel) {
        m_nMasterFader = pos;
        m_bMasterFaderMoved = 1;
        return;
    }
    // Channels above the master's reach parts of the following bank groups.
    const int part = channel + 8 * m_nCurBankGroup;
    if (channel < 0 || part < 0 || part >= m_vPartInfo.size())
        return;
    m_vPartInfo[part].faderPos = static_cast<uint32_t>(pos);
    // The position is only marked as moved; UpdateRemoteParam writes the parameter and resets the
    // mark.
    m_vPartInfo[part].faderMoved = 1;
}

// The parameter behind a part's fader: entry p's first address for the parts 0..7, entry
// p - 8's second address for the parts 8..15; none for a part or entry beyond its list.
QByteArray* CRemoteCtrlMng::FaderAddrOfPart(int part)
{
    if (part < 0 || part >= m_vPartInfo.size())
        return nullptr;
    // Part 10, for example, uses entry 2 and its second address.
    const int entry = part % kStrips;
    if (part >= 2 * kStrips || entry >= m_vFaderAddrList.size())
        return nullptr;
    QByteArray& address = part < kStrips ? m_vFaderAddrList[entry].address1
                                         : m_vFaderAddrList[entry].address2;
    // An empty address counts as none, so callers can use the bytes of a non-null result directly.
    return address.isEmpty() ? nullptr : &address;
}

void CRemoteCtrlMng::ChangeFaderParam(unsigned char part, int position)
{
    _RCPARAM_INFO info;
    // The master's number is tested first, because it is not an index into the part list and has
    // its own address and MIDI format.
    if (part == 8 * m_nBankGroupNum) {
        if (m_pFaderMasterAddr.isEmpty())
            return;
        info.midiType = m_nFaderMasterMidiFormat;
        info.address = reinterpret_cast<unsigned char*>(m_pFaderMasterAddr.data());
    } else {
        QByteArray* address = FaderAddrOfPart(part);
        if (!address)
            return;
        info.midiType = m_nFaderMidiFormat;
        info.address = reinterpret_cast<unsigned char*>(address->data());
    }
    info.specialCode = kFaderSpecialCode;
    // Adding half the divisor rounds to the nearest value: position 515 gives (65405 + 511) / 1023
    // = 64. Rounding down would give 63 and shift a value that posOfValue had produced.
    info.value = (clampedPos(position) * kFaderParamMax + kMaxFaderPos / 2) / kMaxFaderPos;
    QString text;
    ChangeDocumentParam(&info, text, 0, 1);
}

void CRemoteCtrlMng::UpdateRemoteParam()
{
    // While the surface is off nothing is carried out here, and marks already set are left as they
    // are.
    if (m_nEnable != 1)
        return;
    for (int e = 0; e < m_vEncoderList.size(); ++e) {
        const ENCODER_INFO encoder = m_vEncoderList.at(e);
        // The turn is passed as a magnitude and a direction. One encoder message adds at most 15
        // steps and the sums are cleared below, so the magnitude fits into a byte.
        if (encoder.turnValue > 0)
            EncoderKnobCtrl(encoder.encoderId, true, static_cast<unsigned char>(encoder.turnValue));
        else if (encoder.turnValue < 0)
            EncoderKnobCtrl(encoder.encoderId, false,
                            static_cast<unsigned char>(-encoder.turnValue));
    }
    ClearEncValue();

    for (int part = 0; part < m_vPartInfo.size(); ++part) {
        if (!m_vPartInfo.at(part).faderMoved)
            continue;
        ChangeFaderParam(static_cast<unsigned char>(part),
                         static_cast<int>(m_vPartInfo.at(part).faderPos));
        // A part that is not on a visible strip still has its parameter written, but nothing is
        // displayed for it.
        if (StripOfPart(part) != -1) {
            if (m_bDispFader == 0)
                DisplayFaderValue();
            else
                DisplayFaderValue(part);
        }
    }
    if (m_bMasterFaderMoved) {
        ChangeFaderParam(static_cast<unsigned char>(8 * m_nBankGroupNum), m_nMasterFader);
        m_bMasterFaderMoved = 0;
    }
    // The moved marks stay until the renewal has passed, so that it does not push a fader the
    // user holds back to where it is.
    if (m_bFaderRenewal == 1) {
        // After a change from group 0 to 1 the first pass pushes the faders and finds the
        // remembered group 0, so the request stays. The pass for the next message pushes again,
        // finds group 1 and clears it.
        RenewalAllFader();
        if (m_nFaderBankGroup == m_nCurBankGroup)
            m_bFaderRenewal = 0;
        m_nFaderBankGroup = m_nCurBankGroup;
    }
    for (PART_INFO& part : m_vPartInfo)
        part.faderMoved = 0;
    for (int k = 0; k < static_cast<int>(m_abKnobKeyOn.size()); ++k) {
        // Any non-zero count leads to one action and is then reset, so several pending presses of
        // a knob key do not toggle repeatedly.
        if (m_abKnobKeyOn[k] != 0) {
            KnobKeyOnCtrl(kKnobKeyFirst + k);
            m_abKnobKeyOn[k] = 0;
        }
    }
}

// Reads every fader's parameter into its position. The walk ends, the master's included, at
// the first part without a fader parameter; a parameter that cannot be read gives position 0.
void CRemoteCtrlMng::ResetFaderValue()
{
    QString text;
    for (int part = 0; part < m_vPartInfo.size(); ++part) {
        QByteArray* address = FaderAddrOfPart(part);
        if (!address)
            return;
        _RCPARAM_INFO info;
        info.midiType = m_nFaderMidiFormat;
        info.address = reinterpret_cast<unsigned char*>(address->data());
        info.specialCode = kFaderSpecialCode;
        GetParam(&info, text, 0, 1);
        m_vPartInfo[part].faderPos = static_cast<uint32_t>(posOfValue(info.value));
        // The position came from the parameter, so it must not be taken for a user's movement and
        // written back.
        m_vPartInfo[part].faderMoved = 0;
    }
    _RCPARAM_INFO info;
    info.midiType = m_nFaderMasterMidiFormat;
    info.address = m_pFaderMasterAddr.isEmpty()
        ? nullptr
        : reinterpret_cast<unsigned char*>(m_pFaderMasterAddr.data());
    info.specialCode = kFaderSpecialCode;
    if (info.address)
        GetParam(&info, text, 0, 1);
    m_nMasterFader = posOfValue(info.value);
    m_bMasterFaderMoved = 0;
}

// A position as the 14-bit value of a motor fader's message.
void CRemoteCtrlMng::SendFaderPos(int strip, int position)
{
    // Scales 0..1023 to 0..16383 with rounding. Position 512 gives 8200, sent as low byte 8 and
    // high byte 64, which FaderCmdCtrl would read back as 512.
    const int q = (clampedPos(position) * 16383 + kMaxFaderPos / 2) / kMaxFaderPos;
    SendChMessage(static_cast<unsigned char>(kPitchBend | strip),
                  static_cast<unsigned char>(q & 0x7F), static_cast<unsigned char>(q >> 7));
}

// Sends one fader's stored position. False means that the part is neither on a visible strip nor
// the master, and that nothing was sent.
bool CRemoteCtrlMng::RenewalFader(int part)
{
    if (part >= 0 && part < m_vPartInfo.size()) {
        if (const int strip = StripOfPart(part); strip != -1) {
            SendFaderPos(strip, static_cast<int>(m_vPartInfo.at(part).faderPos));
            return true;
        }
    }
    if (part == 8 * m_nBankGroupNum) {
        SendFaderPos(kMasterChannel, m_nMasterFader);
        return true;
    }
    return false;
}

// A fader that the user has just moved is not pushed back.
void CRemoteCtrlMng::RenewalAllFader()
{
    for (int strip = 0; strip < kStrips; ++strip) {
        const int part = strip + 8 * m_nCurBankGroup;
        if (part >= 0 && part < m_vPartInfo.size() && !m_vPartInfo.at(part).faderMoved)
            SendFaderPos(strip, static_cast<int>(m_vPartInfo.at(part).faderPos));
    }
    SendFaderPos(kMasterChannel, m_nMasterFader);
}

// --------------------------------------------------------------------------------------------
// Parameters changed elsewhere

bool CRemoteCtrlMng::ChangeParam(_RCPARAM_INFO* info)
{
    // A surface that is not enabled needs no display or motor update, so the change counts as
    // handled.
    if (m_nEnable != 1)
        return true;
    // The order matters: a fader parameter ends the search, then the shown form is tried. The
    // general redraw below is only for changes that neither of them claims.
    if (FaderRemoteCtrl(info))
        return true;
    if (EncoderRemoteCtrl(info))
        return true;
    // Fader values on the display require the whole page to be drawn again; otherwise refreshing
    // the values is enough.
    if (m_bDispFader == 1)
        RedrawLcdPage();
    else
        RefreshLcdValue();
    m_bDispFader = 0;
    return true;
}

bool CRemoteCtrlMng::FaderRemoteCtrl(_RCPARAM_INFO* info)
{
    if (!info || !info->address)
        return false;
    const unsigned char* a = info->address;
    const int position = posOfValue(info->value);
    int target = -1;
    // Strip entries beyond the eighth are not searched, since FaderAddrOfPart maps parts onto
    // eight entries only.
    const int entries = std::min<int>(kStrips, static_cast<int>(m_vFaderAddrList.size()));
    for (int i = 0; i < entries && target == -1; ++i) {
        for (const int part : {i, i + kStrips}) {
            const QByteArray* address = FaderAddrOfPart(part);
            if (address && sameAddress(a, *address)) {
                target = part;
                break;
            }
        }
    }
    // The index is within the list, because FaderAddrOfPart returns an address only for an
    // existing part. The moved mark is not set, so the change is not sent back to the parameter.
    if (target != -1)
        m_vPartInfo[target].faderPos = static_cast<uint32_t>(position);
    // Tested even after a strip has matched. If both share the address, both positions are stored
    // and the master becomes the one that is renewed.
    const bool master = sameAddress(a, m_pFaderMasterAddr);
    if (master) {
        target = 8 * m_nBankGroupNum;
        m_nMasterFader = position;
    }
    if (target == -1)
        return false;
    // The position is stored in any case, but motor and display are driven only while the surface
    // is enabled.
    if (m_nEnable == 1) {
        RenewalFader(target);
        if (!master) {
            if (m_bDispFader == 0)
                DisplayFaderValue();
            else
                DisplayFaderValue(target);
        }
    }
    return true;
}

bool CRemoteCtrlMng::EncoderRemoteCtrl(_RCPARAM_INFO* info)
{
    if (!info || !info->address)
        return false;
    const unsigned char* a = info->address;
    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window < 0 || window >= m_vWindowList.size())
        return false;
    if (m_bDispFader == 1)
        RedrawLcdPage();
    WINDOW_INFO& shown = m_vWindowList[window];

    if (shown.formType == 0) {
        const int first = 8 * m_nCurBankGroup;
        // The second address byte is compared as a part number: in group 1 only 8..15 are visible.
        // A change to another part needs no drawing and is reported as handled.
        if (a[1] < first || a[1] >= first + kStrips)
            return true;
        if (!shown.partMixer)
            return false;
        LCD_STR_INFO& lines = m_nDispMode == 0 ? shown.partMixer->dispModeValue
                                               : shown.partMixer->dispModeName;
        // Only the first two address bytes are compared, so a change resends all of the part's
        // matching lines whatever the third byte is. The loop runs to the end because several
        // lines can match.
        for (VARIA_STR_INFO& line : lines.variables) {
            const auto* l = reinterpret_cast<const unsigned char*>(line.address.constData());
            if ((line.bankGroup != -1 && line.bankGroup != m_nCurBankGroup)
                || line.address.size() < 2 || l[0] != a[0] || l[1] != a[1])
                continue;
            _RCPARAM_INFO param = lineParam(line.midiType, line.address, line.specialCode);
            SendValueMsg(&param, line.lcdPos, line.cellWidth, line.dispStyleNo, line.bitMaskNo);
        }
        return true;
    }

    if (shown.formType == 1) {
        if (!shown.multiEdit)
            return false;
        constexpr unsigned char kVoiceElement = 0x37; // its parameters 0..2 share one line
        for (PARAM_STR_INFO& line : shown.multiEdit->params) {
            const bool same = sameAddress(a, line.address);
            const auto* l = reinterpret_cast<const unsigned char*>(line.address.constData());
            // A change of 37 n 02, for instance, also matches the line whose address starts with
            // 37 n 00, which shows the combined value.
            const bool voiceLine = !same && line.address.size() >= 3 && a[0] == kVoiceElement
                && a[2] <= 2 && l[0] == a[0] && l[1] == a[1] && l[2] == 0;
            if (!same && !voiceLine)
                continue;
            // For a line with a bit mask all values are refreshed at once, so the remaining lines
            // need no messages of their own and the loop ends.
            if (line.bitMaskNo >= 0) {
                RefreshLcdValue();
                break;
            }
            _RCPARAM_INFO param = lineParam(line.midiType, line.address, line.specialCode);
            SendValueMsg(&param, line.lcdPos, line.cellWidth, line.dispStyleNo, line.bitMaskNo);
        }
        return true;
    }
    return false;
}
