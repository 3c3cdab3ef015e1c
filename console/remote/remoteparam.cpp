// The control-surface manager's parameter access: a parameter's value and text as the surface
// shows them, changes by step, by value and to the default, and the value-and-send operations
// that show a value in its display field for the display time.
//
// A value is the parameter's data-form bytes read big-endian as a signed 32-bit number, so only
// parameters of up to 4 bytes have one: wider parameters read as not valid and are never changed.

#include "remotectrlmng.h"

#include "blkrecords.h"
#include "prmctrl.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kShortTextLength = 6;
constexpr int kNoDispStyle = -1;

bool hasDispStyle(const PRMINFO& prm)
{
    return prm.dispStyle != kNoDispStyle;
}

} // namespace

int CRemoteCtrlMng::GetCnvData(int count, unsigned char* bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return static_cast<int>(value);
}

void CRemoteCtrlMng::ConvDwordToData(int count, unsigned long value, unsigned char* bytes)
{
    for (int i = 0; i < count; ++i)
        bytes[count - 1 - i] = static_cast<unsigned char>(i < 8 ? value >> (8 * i) : 0);
}

bool CRemoteCtrlMng::LookUpParam(const _RCPARAM_INFO* info, PRMINFO& prm) const
{
    return m_pPrmCtrl && info && info->address
        && m_pPrmCtrl->GetPrmInfo(info->midiType, info->address, prm);
}

bool CRemoteCtrlMng::GetParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                              unsigned long source)
{
    PRMINFO prm;
    if (!LookUpParam(info, prm))
        return false;
    ValueBytes buffer{};
    if (source == kSourceDefault) {
        unsigned char* def = nullptr;
        unsigned char size = 0;
        if (!m_pPrmCtrl->GetDef(info->midiType, info->address, def, size))
            return false;
        if (size > kMaxValueBytes) {
            info->value = 0;
            info->valid = 0;
            return true;
        }
        std::copy(def, def + size, buffer.begin());
        m_pPrmCtrl->MidiToData(info->midiType, info->address, buffer.data(), buffer.data());
        info->value = GetCnvData(size, buffer.data());
        info->valid = 1;
    } else if (prm.size > kMaxValueBytes) {
        // Outside the 32-bit value: shown as not valid.
        info->value = 0;
        info->valid = 0;
        text.clear();
    } else {
        if (!m_pPrmCtrl->GetData(info->midiType, info->address, buffer.data()))
            return false;
        if (!CheckGetParam(info, text, longText, buffer.data(), &prm)) {
            // A handler that declined may have converted the bytes or read others into them:
            // the ordinary read starts again from the stored bytes.
            if (!m_pPrmCtrl->GetData(info->midiType, info->address, buffer.data()))
                return false;
            // The links the current value drives decide the texts of what depends on it.
            m_pPrmCtrl->ResetLink(info->midiType, info->address, buffer.data(), prm.size,
                                  prm.link);
            m_pPrmCtrl->MidiToData(info->midiType, info->address, buffer.data(), buffer.data());
            info->value = GetCnvData(prm.size, buffer.data());
            char shown[CPrmCtrl::kValTextSize];
            text = m_pPrmCtrl->GetValToStr(static_cast<unsigned int>(info->midiType),
                                           info->address, buffer.data(), shown)
                ? QString::fromLatin1(shown)
                : QString::number(info->value);
            info->valid = hasDispStyle(prm) ? 1 : 0;
        }
    }
    if (longText == 0)
        text.truncate(kShortTextLength);
    return true;
}

bool CRemoteCtrlMng::GetParamName(_RCPARAM_INFO* info, QString& text, unsigned long)
{
    PRMINFO prm;
    if (!LookUpParam(info, prm))
        return false;
    text = prm.name;
    info->valid = hasDispStyle(prm) && prm.size <= kMaxValueBytes ? 1 : 0;
    return true;
}

bool CRemoteCtrlMng::GetParamRange(_RCPARAM_INFO* info, long& min, long& max)
{
    PRMINFO prm;
    if (!LookUpParam(info, prm) || !prm.min || !prm.max)
        return false;
    if (prm.size > kMaxValueBytes) {
        info->valid = 0;
        return false;
    }
    ValueBytes buffer{};
    m_pPrmCtrl->MidiToDataMin(info->midiType, info->address, prm.min, buffer.data());
    min = GetCnvData(prm.size, buffer.data());
    buffer.fill(0);
    m_pPrmCtrl->MidiToDataMax(info->midiType, info->address, prm.max, buffer.data());
    max = GetCnvData(prm.size, buffer.data());
    info->valid = hasDispStyle(prm) ? 1 : 0;
    return true;
}

// Mode 0 steps by `value` within the parameter's range, mode 1 sets `value` as it is (no range
// check), mode 2 sets the default. The special handlers are asked first.
bool CRemoteCtrlMng::ChangeDocumentParam(_RCPARAM_INFO* info, QString& text,
                                         unsigned long longText, unsigned long mode)
{
    PRMINFO prm;
    if (!LookUpParam(info, prm))
        return false;
    if (prm.size > kMaxValueBytes) {
        info->valid = 0;
        return false;
    }
    ValueBytes data{};
    if (CheckChangeParam(info, text, longText, data.data(), &prm, mode)) {
        m_pChangedAddress = info->address;
        emit openGuiWindow(-1, -1, -1);
        return true;
    }
    int32_t value = 0;
    switch (mode) {
    case 0: {
        const int64_t step = info->value;
        if (!GetParam(info, text, 0, kSourceCurrent))
            return false;
        int64_t target = step + info->value;
        long min = 0;
        long max = 0;
        if (GetParamRange(info, min, max)) {
            if (target < min)
                target = min;
            if (target > max)
                target = max;
        }
        value = static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
        break;
    }
    case 1:
        value = info->value;
        break;
    case 2: {
        unsigned char* def = nullptr;
        unsigned char size = 0;
        if (!m_pPrmCtrl->GetDef(info->midiType, info->address, def, size))
            return false;
        ValueBytes converted{};
        std::copy(def, def + std::min<int>(size, kMaxValueBytes), converted.begin());
        m_pPrmCtrl->MidiToData(info->midiType, info->address, converted.data(), converted.data());
        value = GetCnvData(std::min<int>(size, kMaxValueBytes), converted.data());
        break;
    }
    default:
        return false;
    }

    info->value = value;
    ConvDwordToData(prm.size, static_cast<uint32_t>(value), data.data());
    ValueBytes midi{};
    m_pPrmCtrl->DataToMidi(info->midiType, info->address, data.data(), midi.data());
    unsigned char* stored = nullptr;
    unsigned char storedSize = 0;
    if (!m_pPrmCtrl->GetData(info->midiType, info->address, stored, storedSize))
        return false;
    bool linked = false;
    if (m_pPrmCtrl->SetData(info->midiType, info->address, midi.data(), linked, 1, 1, true, 0))
        m_pChangedAddress = info->address;
    emit openGuiWindow(-1, -1, -1);
    return GetParam(info, text, longText, kSourceCurrent);
}

const BIT_MASK* CRemoteCtrlMng::BitMaskAt(int mask) const
{
    return mask >= 0 && mask < m_vBitMaskList.size() ? &m_vBitMaskList.at(mask) : nullptr;
}

const DISP_STYLE_INFO* CRemoteCtrlMng::DispStyleAt(int style) const
{
    if (style < 0 || style >= m_vDispStyleList.size() || !m_vDispStyleList.at(style))
        return nullptr;
    return &*m_vDispStyleList.at(style);
}

void CRemoteCtrlMng::ApplyDisplayRule(_RCPARAM_INFO* info, QString& text, int style,
                                      const BIT_MASK* mask) const
{
    // Through a mask the field shows whether the mask's bits are set: 0 or 1.
    if (mask) {
        info->value = (static_cast<uint32_t>(info->value) & mask->mask) != 0 ? 1 : 0;
        text = QString::number(info->value);
    }
    if (const DISP_STYLE_INFO* entry = DispStyleAt(style)) {
        // Every entry is tried; the last one whose key is the value wins.
        for (const DISP_STYLE& s : entry->styles) {
            if (std::atoi(s.key.constData()) == info->value)
                text = QString::fromLatin1(s.text);
        }
    }
}

// The invalid characters of the template, cut or padded to `width`, or `width` copies of the
// single invalid character.
QByteArray CRemoteCtrlMng::InvalidText(int width) const
{
    if (m_nInvalidCharType != 0)
        return QByteArray(m_szInvalidChars).leftJustified(width, ' ', true);
    return QByteArray(width, m_cInvalidChar);
}

bool CRemoteCtrlMng::SendValueDisplay(_RCPARAM_INFO* info, QString text, int cell, int width,
                                      int style, const BIT_MASK* mask)
{
    unsigned char message[kMaxLcdMsgSize];
    int length = -1;
    if (info->valid == 1) {
        ApplyDisplayRule(info, text, style, mask);
        length = MakeLcdMsg(message, cell, false, text, width);
    } else {
        const int shown = std::min(width * 7 - 1, static_cast<int>(kLcdLineLength));
        if (shown > 0) {
            const QByteArray invalid = InvalidText(shown);
            length = MakeLcdMsg(message, cell, false,
                                reinterpret_cast<const unsigned char*>(invalid.constData()), shown);
        }
    }
    if (length == -1)
        return false;
    SendLongMessage(reinterpret_cast<const char*>(message), length);
    // The value stands for the display time; then the timer redraws the page.
    StartRefreshTimer(kRefreshPage, -1);
    m_bDispFader = 0;
    return true;
}

bool CRemoteCtrlMng::ChangeValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style,
                                           int mask)
{
    if (!info)
        return false;
    QString text;
    const BIT_MASK* bits = BitMaskAt(mask);
    unsigned long mode = 0;
    if (bits) {
        // A mask turns the step into setting (step 0 or up) or clearing (down) its bits.
        const int32_t step = info->value;
        GetParam(info, text, 0, kSourceCurrent);
        const auto value = static_cast<uint32_t>(info->value);
        if (step >= 0 && (value & bits->mask) == 0)
            info->value = static_cast<int32_t>(value | bits->mask);
        else if (step < 0 && (value & bits->mask) != 0)
            info->value = static_cast<int32_t>(value & ~bits->mask);
        mode = 1;
    }
    if (!ChangeDocumentParam(info, text, 1, mode))
        return false;
    return SendValueDisplay(info, text, cell, width, style, bits);
}

bool CRemoteCtrlMng::SendValueMsg(_RCPARAM_INFO* info, int cell, int width, int style, int mask)
{
    QString text;
    if (!info || !GetParam(info, text, 1, kSourceCurrent))
        return false;
    return SendValueDisplay(info, text, cell, width, style, BitMaskAt(mask));
}

// Resets the parameter, or with a mask only the mask's bits, to the default.
bool CRemoteCtrlMng::GetInitValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style,
                                            int mask)
{
    if (!info)
        return false;
    QString text;
    const BIT_MASK* bits = BitMaskAt(mask);
    unsigned long mode = 2;
    if (mask != -1) {
        if (!GetParam(info, text, 0, kSourceDefault))
            return false;
        const auto def = static_cast<uint32_t>(info->value);
        if (!GetParam(info, text, 0, kSourceCurrent))
            return false;
        if (bits) {
            const auto value = static_cast<uint32_t>(info->value);
            info->value = static_cast<int32_t>((def & bits->mask) != 0 ? value | bits->mask
                                                                       : value & ~bits->mask);
        }
        mode = 1;
    }
    ChangeDocumentParam(info, text, 1, mode);
    return SendValueDisplay(info, text, cell, width, style, bits);
}

// Toggles the parameter between 0 and 1, or with a mask the mask's bits.
bool CRemoteCtrlMng::ReverseValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style,
                                            int mask)
{
    QString text;
    if (!info || !GetParam(info, text, 0, kSourceCurrent))
        return false;
    const BIT_MASK* bits = BitMaskAt(mask);
    if (mask == -1) {
        info->value = info->value == 0 ? 1 : 0;
    } else if (bits) {
        const auto value = static_cast<uint32_t>(info->value);
        info->value = static_cast<int32_t>((value & bits->mask) != 0 ? value & ~bits->mask
                                                                      : value | bits->mask);
    }
    if (!ChangeDocumentParam(info, text, 0, 1))
        return false;
    return SendValueDisplay(info, text, cell, width, style, bits);
}
