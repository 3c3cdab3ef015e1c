// Library header items of stored voices: the texts and bytes the voice library lists show.

#include "prmctrl.h"

#include "blkrecords.h"
#include "copyblkinfo.h"
#include "dispstyle.h"
#include "editorblk.h"
#include "modulepath.h"

#include <algorithm>
#include <cstring>

namespace {

// Widest item, in bytes: what fits a caller's buffer of CPrmCtrl::kLibItemDataSize.
constexpr int kMaxItemBytes = CPrmCtrl::kLibItemDataSize - 1;

bool FitsBuffer(int length)
{
    return length >= 0 && length <= kMaxItemBytes;
}

// An item's address is read with its MIDI type's address length: a shorter one is refused.
bool HoldsAddress(CPrmCtrl& controller, const LIBHDRDATA& item)
{
    return item.adrs && item.adrsLen >= controller.MidiFormat()->GetAdrLen(item.midiType);
}

// Reads the stored bytes of `item` in voice (category, number) and converts them to the data
// form into `value` (kLibItemDataSize bytes); `size` := the parameter's size. The bytes are
// taken no further than the end of the stored voice.
bool ReadItemValue(CPrmCtrl& controller, const LIBHDRDATA& item, int category, int number,
                          unsigned char* value, int& size)
{
    PRMINFO info;
    uint8_t* position = nullptr;
    uint8_t stored = 0;
    short instanceSize = 0;
    int voiceSize = 0;
    const uint8_t* voice = controller.VceMem()->GetVoiceMem(static_cast<short>(category),
                                                          static_cast<short>(number), &voiceSize);
    if (!HoldsAddress(controller, item) || !voice
        || !controller.VceMem()->GetData(static_cast<short>(category), static_cast<short>(number),
                                         item.adrs, position, stored, instanceSize, false,
                                         item.adrsLen)
        || !controller.EditorBlk()->GetPrmInfo(item.midiType, item.adrs, info)
        || !FitsBuffer(info.size))
        return false;
    unsigned char midi[CPrmCtrl::kLibItemDataSize] = {};
    const auto left = static_cast<int>(voice + voiceSize - position);
    std::memcpy(midi, position, static_cast<size_t>(std::clamp<int>(info.size, 0, left)));
    if (!controller.MidiToData(item.midiType, item.adrs, midi, value))
        return false;
    size = info.size;
    return true;
}

} // namespace

QString CPrmCtrl::GetLibItemName(int tpl, int category, int item, int number)
{
    QString text;
    if (item < 0 || item >= m_Hdr.GetHdrNum(tpl))
        return text;
    const LIBHDRDATA data = m_Hdr.GetHdrData(tpl, item);
    if (data.nameFlag) {
        uint8_t* position = nullptr;
        uint8_t size = 0;
        short instanceSize = 0;
        int voiceSize = 0;
        const uint8_t* voice = m_VceMem.GetVoiceMem(static_cast<short>(category),
                                                    static_cast<short>(number), &voiceSize);
        if (!HoldsAddress(*this, data) || !voice
            || !m_VceMem.GetData(static_cast<short>(category), static_cast<short>(number),
                                 data.adrs, position, size, instanceSize, false, data.adrsLen))
            return text;
        // The name's characters are consecutive bytes of the stored voice.
        const auto left = static_cast<int>(voice + voiceSize - position);
        const int length = std::clamp<int>(data.dataLen, 0, left);
        const auto* chars = reinterpret_cast<const char*>(position);
        text = QString::fromLatin1(chars, std::find(chars, chars + length, '\0') - chars);
        if (m_pEditorBlk->GetVoiceNameTerminator() == ' ')
            StringTrimRight(text);
        return text;
    }
    if (data.adrsLen != 0) {
        unsigned char value[kLibItemDataSize] = {};
        int size = 0;
        if (!ReadItemValue(*this, data, category, number, value, size))
            return text;
        char shown[kValTextSize] = {};
        if (GetValToStr(0, data.adrs, value, shown))
            return QString::fromLatin1(shown);
        int shownValue = GetData(value, size);
        if (m_VceMem.IsMemoryAddress(tpl, &data))
            shownValue -= m_pCopyBlkInfo->GetMemoryOffsetSize(tpl);
        return QString::number(shownValue);
    }
    if (!FitsBuffer(data.dataLen))
        return text;
    unsigned char bytes[kLibItemDataSize] = {};
    ConvIntToData(number, data.dataLen, bytes);
    m_pDispStyle->GetDispStyle(data.dispStyle, bytes, static_cast<uint8_t>(data.dataLen), text,
                               m_pEditorBlk.get());
    return text;
}

bool CPrmCtrl::GetLibItemData(int tpl, int category, int item, int number, unsigned char* out)
{
    if (!out || item < 0 || item >= m_Hdr.GetHdrNum(tpl))
        return false;
    const LIBHDRDATA data = m_Hdr.GetHdrData(tpl, item);
    if (data.nameFlag)
        return false;
    if (data.adrsLen != 0) {
        unsigned char value[kLibItemDataSize] = {};
        int size = 0;
        if (!ReadItemValue(*this, data, category, number, value, size))
            return false;
        std::memcpy(out, value, static_cast<size_t>(size));
        return true;
    }
    if (!FitsBuffer(data.dataLen))
        return false;
    ConvIntToData(number, data.dataLen, out);
    return true;
}
