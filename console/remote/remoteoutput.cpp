// The control-surface manager's output: the two send primitives, the message texts of the
// template, and the LED model with its renewals.

#include "remotectrlmng.h"

#include "midictrl.h"
#include "prmctrl.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>

namespace {

// LEDs of the key list (indexes into it).
constexpr int kSelectLedMaster = 8;
constexpr int kStatusLedFirst = 9;   // status LED of strip 0
constexpr int kStatusLedMaster = 17;
constexpr int kModeLedFirst = 39;    // the surface's mode keys: left alone by restores
constexpr int kModeLedLast = 43;
constexpr int kSoloModeLed = 45;

// Longest message text of a template line.
constexpr int kMaxMessageText = 511;

bool isModeLed(int led)
{
    return led >= kModeLedFirst && led <= kModeLedLast;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// `count` bytes from pairs of hexadecimal digits; false when the text holds fewer pairs or a
// character that is no digit.
bool readHexPairs(const QByteArray& text, int count, QByteArray& out)
{
    if (count < 0 || text.size() < 2 * static_cast<qsizetype>(count))
        return false;
    out.resize(count);
    for (int i = 0; i < count; ++i) {
        const int high = hexDigit(text.at(2 * i));
        const int low = hexDigit(text.at(2 * i + 1));
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<char>(high << 4 | low);
    }
    return true;
}

} // namespace

// Both primitives leave through the console's one check for data bytes above 0x7F: a message
// that carries one is not sent and is logged, as every other message of the editor.
void CRemoteCtrlMng::SendToSurface(const unsigned char* bytes, int count)
{
    if (!m_pPrmCtrl || !m_pPrmCtrl->MIDI(1))
        return;
    CMidiCtrl(m_pPrmCtrl, 1).SendExclMsg(bytes, count);
}

void CRemoteCtrlMng::SendChMessage(unsigned char status, unsigned char data1, unsigned char data2)
{
    const unsigned char message[3] = {status, data1, data2};
    SendToSurface(message, 3);
}

void CRemoteCtrlMng::SendLongMessage(const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return;
    SendToSurface(reinterpret_cast<const unsigned char*>(bytes), count);
}

// "count,HEXPAIRS": the count in decimal, then the message bytes as pairs of hexadecimal digits.
// A count above 3 is a byte string of that many bytes, exactly 3 a channel message; anything
// else, a text longer than a template line holds, or one with fewer pairs than its count (or a
// pair that is not hexadecimal) sends nothing.
void CRemoteCtrlMng::SendMsg(QString text)
{
    const QByteArray line = text.toLatin1();
    if (line.isEmpty() || line.size() > kMaxMessageText)
        return;
    // The fields split at "," or line feed; consecutive separators count as one.
    QList<QByteArray> fields;
    for (const QByteArray& field : line.split(',')) {
        for (const QByteArray& part : field.split('\n')) {
            if (!part.isEmpty())
                fields.append(part);
        }
    }
    if (fields.size() < 2)
        return;
    const int count = std::atoi(fields.at(0).constData());
    if (count < 3)
        return;
    QByteArray bytes;
    if (!readHexPairs(fields.at(1), count, bytes))
        return;
    if (count > 3) {
        SendLongMessage(bytes.constData(), count);
        return;
    }
    const auto status = static_cast<unsigned char>(bytes.at(0));
    const auto data1 = static_cast<unsigned char>(bytes.at(1));
    const auto data2 = static_cast<unsigned char>(bytes.at(2));
    SendChMessage(status, data1, data2);
    // A note-on of channel 1 lights a key's LED: keep its value for the restores.
    if (status == kNoteOn)
        SetLedStatus(data1, data2);
}

void CRemoteCtrlMng::SendInitMsg()
{
    for (int i = 0; i < m_aInitMsg.count(); ++i)
        SendMsg(m_aInitMsg.at(i));
}

// The first key, among the surface's 61, that carries the note; -1 when none does.
int CRemoteCtrlMng::KeyOfNote(unsigned char note) const
{
    const int keys = std::min<int>(kKeyCount, static_cast<int>(m_vKeyList.size()));
    for (int i = 0; i < keys; ++i) {
        if (m_vKeyList.at(i).keyId == note)
            return i;
    }
    return -1;
}

int CRemoteCtrlMng::SetLedStatus(unsigned char note, unsigned char value)
{
    const int key = KeyOfNote(note);
    if (key != -1)
        m_vKeyList[key].ledStatus = value;
    return key;
}

int CRemoteCtrlMng::SetKeyStatus(unsigned char note, unsigned char velocity)
{
    const int key = KeyOfNote(note);
    if (key != -1)
        m_vKeyList[key].keyStatus = velocity;
    return key;
}

// The LED of key `led`: note-on on channel 1 with the key's note number; the value is kept
// whether or not a port is there.
void CRemoteCtrlMng::SendLedMsg(int led, unsigned char value)
{
    if (led < 0 || led >= m_vKeyList.size())
        return;
    SendChMessage(kNoteOn, m_vKeyList.at(led).keyId, value);
    m_vKeyList[led].ledStatus = value;
}

void CRemoteCtrlMng::AllLedRestore()
{
    for (int led = 0; led < m_vKeyList.size(); ++led) {
        if (!isModeLed(led))
            SendLedMsg(led, m_vKeyList.at(led).ledStatus);
    }
}

void CRemoteCtrlMng::AllLedOff()
{
    for (int led = 0; led < m_vKeyList.size(); ++led) {
        if (!isModeLed(led))
            SendLedMsg(led, 0);
    }
}

void CRemoteCtrlMng::SelLedOff()
{
    for (int led = 0; led <= kSelectLedMaster; ++led)
        SendLedMsg(led, 0);
}

// The strip that shows part `part` in the shown bank group; -1 when the part is not shown.
int CRemoteCtrlMng::StripOfPart(int part) const
{
    const int first = 8 * m_nCurBankGroup;
    return part >= first && part < first + kStrips ? part - first : -1;
}

void CRemoteCtrlMng::SetMuteStatus(int part, bool mute)
{
    if (part < 0 || part >= m_vPartInfo.size())
        return;
    const unsigned char value = mute ? 0 : kLedOn;
    m_vPartInfo[part].muteLed = value;
    if (const int strip = StripOfPart(part); m_bSoloMode == 0 && strip != -1)
        SendLedMsg(kStatusLedFirst + strip, value);
}

void CRemoteCtrlMng::SetSoloStatus(int part, bool solo)
{
    if (part < 0 || part >= m_vPartInfo.size())
        return;
    const unsigned char value = solo ? kLedOn : 0;
    m_vPartInfo[part].soloLed = value;
    if (const int strip = StripOfPart(part); m_bSoloMode == 1 && strip != -1)
        SendLedMsg(kStatusLedFirst + strip, value);
}

void CRemoteCtrlMng::RenewalStatusLed()
{
    const int first = 8 * m_nCurBankGroup;
    if (first < 0 || first + kStrips > m_vPartInfo.size())
        return;
    for (int strip = 0; strip < kStrips; ++strip) {
        const PART_INFO& part = m_vPartInfo.at(first + strip);
        SendLedMsg(kStatusLedFirst + strip, m_bSoloMode ? part.soloLed : part.muteLed);
    }
    SendLedMsg(kStatusLedMaster, m_bSoloMode ? m_nMasterSoloLed : m_nMasterMuteLed);
}

void CRemoteCtrlMng::RenewalSelLed()
{
    if (m_nSelPart == 8 * m_nBankGroupNum) {
        SendLedMsg(kSelectLedMaster, kLedOn);
    } else if (const int strip = StripOfPart(m_nSelPart); strip != -1) {
        SendLedMsg(strip, kLedOn);
    } else {
        SelLedOff();
    }
}

// Back to bank group 0 and mute mode, every part's LED values from the controller, part 0
// selected. The master's status LED is left to RenewalStatusLed.
void CRemoteCtrlMng::ResetPartLedStatus()
{
    m_nCurBankGroup = 0;
    m_bSoloMode = 0;
    SendLedMsg(kSoloModeLed, 0);
    for (int p = 0; p < m_vPartInfo.size(); ++p) {
        PART_INFO& part = m_vPartInfo[p];
        part.soloLed = m_pPrmCtrl && m_pPrmCtrl->IsSoloStatus(p) ? kLedOn : 0;
        part.muteLed = m_pPrmCtrl && m_pPrmCtrl->IsMuteStatus(p) ? 0 : kLedOn;
        if (p < kStrips)
            SendLedMsg(kStatusLedFirst + p, part.muteLed);
    }
    m_nSelPart = 0;
    SelLedOff();
    SendLedMsg(0, kLedOn);
}
