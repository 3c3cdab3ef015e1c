// The control-surface manager's special parameters: parameters the ordinary value and text
// cannot present, chosen by the high 16 bits of a line's special code. A handler answers true
// when it dealt with the read or change, false when the ordinary path is to run.
//
// The kinds (`SpecialKind` below):
//   parameter select: values in named categories of a "parts.ini" table (argument: the table)
//   rack insertion: the insertion switch of a part (argument: the part)
//   rack voice number and rack bank: bank MSB, bank LSB and program number of a part, stepped
//       through the console's voice-bank list
//   rack sustain: hidden where the part's sustain parameter has no display style
//   earlier-model insertion: the insertion switch of a part on the earlier model line
//       (argument: the part)

#include "remotectrlmng.h"

#include "blkrecords.h"
#include "prmctrl.h"
#include "voicebanks.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

enum SpecialKind : uint32_t {
    kParamSelect = 17,
    kRackInsertion = 32,
    kRackVoiceNumber = 33,
    kRackBank = 34,
    kRackSustain = 35,
    kZtInsertion = 37,
};

// The rack's part parameters, one byte each, from the record's address on.
constexpr int kBankMsbOffset = 0;
constexpr int kBankLsbOffset = 1;
constexpr int kProgramOffset = 2;
// The rack keeps the parts of its insertion effects in this many parameters.
constexpr int kRackInsertionSlots = 4;
// Every part's sustain parameter: element 0x37 (the part's number in the address's middle
// byte), parameter 0x27, MIDI type 0.
constexpr unsigned char kSustainElement = 0x37;
constexpr unsigned char kSustainParam = 0x27;

uint32_t kindOf(const _RCPARAM_INFO* info)
{
    return info->specialCode >> 16;
}

unsigned short argumentOf(const _RCPARAM_INFO* info)
{
    return static_cast<unsigned short>(info->specialCode & 0xFFFF);
}

QString categoryText(CPrmCtrl* ctrl, const PARAM_SELECT_CATEGORY_DATA& category,
                     unsigned long longText, int value)
{
    return QString::fromLatin1(longText ? category.longName : category.shortName)
        + ctrl->GetStrTblKeyData(static_cast<unsigned int>(category.strTableKey),
                                 static_cast<unsigned int>(value));
}

} // namespace

bool CRemoteCtrlMng::CheckGetParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                                   unsigned char* data, PRMINFO* prm)
{
    CPrmCtrl* ctrl = m_pPrmCtrl;
    if (!ctrl)
        return false;
    switch (kindOf(info)) {
    case kParamSelect:
        return GetSelectParam(ctrl, info, longText, text, argumentOf(info), data, prm);
    case kRackInsertion:
        return GetQuarnRackInsertion(ctrl, info, text, argumentOf(info), data, prm);
    case kRackVoiceNumber:
        return GetQuarnRackVoiceNum(ctrl, info, text, data, prm);
    case kRackBank:
        return GetQuarnRackBank(ctrl, info, text, longText, data, prm);
    case kRackSustain:
        return CheckQuarnRackSustain(ctrl, info, argumentOf(info), data, prm);
    case kZtInsertion:
        return GetQuarnZtInsertion(ctrl, info, text, argumentOf(info), data, prm);
    default:
        return false;
    }
}

bool CRemoteCtrlMng::CheckChangeParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                                      unsigned char* data, PRMINFO* prm, unsigned long mode)
{
    CPrmCtrl* ctrl = m_pPrmCtrl;
    if (!ctrl)
        return false;
    switch (kindOf(info)) {
    case kParamSelect:
        return CheckSelectParam(ctrl, info, longText, text, argumentOf(info), data, prm, mode);
    case kRackInsertion:
        return CheckQuarnRackInsertion(ctrl, info, text, argumentOf(info), data, prm, mode);
    case kRackVoiceNumber:
        return CheckQuarnRackVoiceNum(ctrl, info, text, data, prm, mode);
    case kRackBank:
        return CheckQuarnRackBank(ctrl, info, text, longText, data, prm, mode);
    case kRackSustain:
        return CheckQuarnRackSustain(ctrl, info, argumentOf(info), data, prm);
    case kZtInsertion:
        return CheckQuarnZtInsertion(ctrl, info, text, argumentOf(info), data, prm, mode);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Parameter select

bool CRemoteCtrlMng::GetSelectParam(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned long longText,
                                    QString& text, unsigned short table, unsigned char* data,
                                    PRMINFO* prm)
{
    if (table >= kParamSelectTables || m_avParamSelect.at(table).isEmpty())
        return false;
    ctrl->MidiToData(info->midiType, info->address, data, data);
    const int value = GetCnvData(prm->size, data);
    for (const PARAM_SELECT_CATEGORY_DATA& category : m_avParamSelect.at(table)) {
        if (category.minValue <= value && value <= category.maxValue) {
            info->value = value;
            info->valid = 1;
            text = categoryText(ctrl, category, longText, value);
            return true;
        }
    }
    return false;
}

// A step moves within the value's category; leaving it lands on the near end of the neighbour
// (never further), and stays at the ends of the table. Mode 1 is left to the ordinary path.
bool CRemoteCtrlMng::CheckSelectParam(CPrmCtrl* ctrl, _RCPARAM_INFO* info,
                                      unsigned long longText, QString& text,
                                      unsigned short table, unsigned char* data, PRMINFO* prm,
                                      unsigned long mode)
{
    if (table >= kParamSelectTables || m_avParamSelect.at(table).isEmpty())
        return false;
    const QList<PARAM_SELECT_CATEGORY_DATA>& categories = m_avParamSelect.at(table);
    qsizetype at = 0;
    int value = 0;
    if (mode == 2) {
        value = categories.first().minValue;
    } else if (mode == 0) {
        const int64_t step = info->value;
        if (!ctrl->GetData(info->midiType, info->address, data, 0))
            return false;
        ctrl->MidiToData(info->midiType, info->address, data, data);
        const int current = GetCnvData(prm->size, data);
        at = -1;
        for (qsizetype i = 0; i < categories.size() && at == -1; ++i) {
            if (categories.at(i).minValue <= current && current <= categories.at(i).maxValue)
                at = i;
        }
        if (at == -1)
            return false;
        const int64_t target = current + step;
        if (target < categories.at(at).minValue) {
            if (at == 0)
                value = categories.at(at).minValue;
            else
                value = categories.at(--at).maxValue;
        } else if (target > categories.at(at).maxValue) {
            if (at == categories.size() - 1)
                value = categories.at(at).maxValue;
            else
                value = categories.at(++at).minValue;
        } else {
            value = static_cast<int>(target);
        }
    } else {
        return false;
    }
    info->value = value;
    info->valid = 1;
    text = categoryText(ctrl, categories.at(at), longText, value);
    ConvDwordToData(prm->size, static_cast<uint32_t>(value), data);
    return SetMultiParamData(ctrl, info, data, prm);
}

bool CRemoteCtrlMng::SetMultiParamData(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned char* data,
                                       PRMINFO*)
{
    ValueBytes midi{};
    ctrl->DataToMidi(info->midiType, info->address, data, midi.data());
    unsigned char* stored = nullptr;
    unsigned char size = 0;
    if (!ctrl->GetData(info->midiType, info->address, stored, size))
        return false;
    bool linked = false;
    ctrl->SetData(info->midiType, info->address, midi.data(), linked, 1, 1, true, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Insertion switches

// Mode 0: a step of 0 or up switches on, a step down off; mode 1 toggles; mode 2 switches off.
// The controller switches on no more than three parts, so the read-back may show 0.
bool CRemoteCtrlMng::SetInsertionSwitch(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                        unsigned short part, unsigned long mode)
{
    switch (mode) {
    case 0:
        ctrl->SetInsertStatus(part, info->value >= 0);
        break;
    case 1:
        ctrl->SetInsertStatus(part, !ctrl->IsInsertStatus(part));
        break;
    case 2:
        ctrl->SetInsertStatus(part, false);
        break;
    default:
        break;
    }
    return GetQuarnZtInsertion(ctrl, info, text, part, nullptr, nullptr);
}

bool CRemoteCtrlMng::GetQuarnZtInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                         unsigned short part, unsigned char*, PRMINFO*)
{
    info->value = ctrl->IsInsertStatus(part) ? 1 : 0;
    info->valid = 1;
    text = QString::number(info->value);
    return true;
}

bool CRemoteCtrlMng::CheckQuarnZtInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                           unsigned short part, unsigned char*, PRMINFO*,
                                           unsigned long mode)
{
    return SetInsertionSwitch(ctrl, info, text, part, mode);
}

// The rack names its insertion parts in four parameters from the record's address on: the part
// is switched on when one of them holds its number (the stored bytes, not converted).
bool CRemoteCtrlMng::GetQuarnRackInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                           unsigned short part, unsigned char* data,
                                           PRMINFO* prm)
{
    bool found = GetCnvData(prm->size, data) == part;
    ValueBytes slot{};
    for (int k = 1; k < kRackInsertionSlots && !found; ++k) {
        if (!ctrl->GetData(info->midiType, info->address, slot.data(), k))
            return true;
        found = GetCnvData(prm->size, slot.data()) == part;
    }
    info->value = found ? 1 : 0;
    info->valid = 1;
    text = QString::number(info->value);
    return true;
}

bool CRemoteCtrlMng::CheckQuarnRackInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                             unsigned short part, unsigned char*, PRMINFO*,
                                             unsigned long mode)
{
    return SetInsertionSwitch(ctrl, info, text, part, mode);
}

// ---------------------------------------------------------------------------------------------
// Rack bank and voice number

// The byte `offset` parameters after the record's (its number's low 8 bits).
bool CRemoteCtrlMng::ReadRackByte(CPrmCtrl* ctrl, _RCPARAM_INFO* info, PRMINFO* prm, int offset,
                                  int& out)
{
    ValueBytes bytes{};
    if (!ctrl->GetData(info->midiType, info->address, bytes.data(), offset))
        return false;
    out = GetCnvData(prm->size, bytes.data()) & 0xFF;
    return true;
}

// Writes bank MSB, bank LSB and program number (the last runs the voice-copy check) and queues
// the three addresses for the console's observers.
bool CRemoteCtrlMng::WriteRackVoice(_RCPARAM_INFO* info, PRMINFO* prm, int msb, int lsb,
                                    int program)
{
    const int values[] = {msb, lsb, program};
    ValueBytes bytes{};
    for (int offset = kBankMsbOffset; offset <= kProgramOffset; ++offset) {
        ConvDwordToData(prm->size, static_cast<uint32_t>(values[offset]), bytes.data());
        SetParamData(info, offset, bytes.data(), prm, offset == kProgramOffset);
    }
    for (int offset = kBankMsbOffset; offset <= kProgramOffset; ++offset)
        m_pPrmCtrl->EditorAddressChanged(
            {info->address[0], info->address[1], info->address[2] + offset});
    return true;
}

bool CRemoteCtrlMng::GetQuarnRackBank(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                      unsigned long, unsigned char* data, PRMINFO* prm)
{
    if (!m_pVoiceBanks || AddressLength(info->midiType) < CPrmCtrl::kPrmAddressLength)
        return false;
    const int msb = GetCnvData(prm->size, data) & 0xFF;
    int lsb = 0;
    if (!ReadRackByte(ctrl, info, prm, kBankLsbOffset, lsb))
        return true;
    int index = 0;
    m_pVoiceBanks->GetBankNameID(msb, lsb, text, index);
    info->valid = 1;
    info->value = index;
    return true;
}

bool CRemoteCtrlMng::GetQuarnRackVoiceNum(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                          unsigned char* data, PRMINFO* prm)
{
    if (!m_pVoiceBanks || AddressLength(info->midiType) < CPrmCtrl::kPrmAddressLength)
        return false;
    const int msb = GetCnvData(prm->size, data) & 0xFF;
    int lsb = 0;
    int program = 0;
    if (!ReadRackByte(ctrl, info, prm, kBankLsbOffset, lsb)
        || !ReadRackByte(ctrl, info, prm, kProgramOffset, program))
        return true;
    if (m_pVoiceBanks->GetVoiceNameShort(msb, lsb, program, text)) {
        info->value = program;
        info->valid = 1;
        return true;
    }
    text.clear();
    info->value = 0;
    info->valid = 0;
    return false;
}

// A step moves to the next or previous bank of the list (not past its ends); any bank change
// selects the bank's first voice. Mode 2 selects the first bank.
bool CRemoteCtrlMng::CheckQuarnRackBank(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                        unsigned long, unsigned char*, PRMINFO* prm,
                                        unsigned long mode)
{
    if (!m_pVoiceBanks || AddressLength(info->midiType) < CPrmCtrl::kPrmAddressLength)
        return false;
    int msb = 0;
    int lsb = 0;
    if (!ReadRackByte(ctrl, info, prm, kBankMsbOffset, msb)
        || !ReadRackByte(ctrl, info, prm, kBankLsbOffset, lsb))
        return true;
    int index = 0;
    if (!m_pVoiceBanks->GetBankNameID(msb, lsb, text, index))
        return true;
    int target = index;
    if (mode == 0) {
        const int64_t step = static_cast<int64_t>(index) + info->value;
        const int last = m_pVoiceBanks->GetBankCount() - 1;
        target = static_cast<int>(std::clamp<int64_t>(step, 0, last));
        if (target == index) {
            info->value = index;
            info->valid = 1;
            return true;
        }
    } else if (mode == 2) {
        target = 0;
    }
    int type = 0;
    QString name;
    if (!m_pVoiceBanks->GetBankByID(target, type, msb, lsb, text, name, nullptr))
        return true;
    info->valid = 1;
    WriteRackVoice(info, prm, msb, lsb, 0);
    info->value = target;
    return true;
}

// A step moves within the bank, to the previous bank's last voice or to the next bank's first
// voice, never further, and stays at the ends of the list. Mode 2 selects the bank's first voice.
bool CRemoteCtrlMng::CheckQuarnRackVoiceNum(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                            unsigned char*, PRMINFO* prm, unsigned long mode)
{
    if (!m_pVoiceBanks || AddressLength(info->midiType) < CPrmCtrl::kPrmAddressLength)
        return false;
    int msb = 0;
    int lsb = 0;
    int program = 0;
    if (!ReadRackByte(ctrl, info, prm, kBankMsbOffset, msb)
        || !ReadRackByte(ctrl, info, prm, kBankLsbOffset, lsb)
        || !ReadRackByte(ctrl, info, prm, kProgramOffset, program))
        return true;
    if (!m_pVoiceBanks->GetVoiceNameShort(msb, lsb, program, text))
        return true;
    int newProgram = program;
    if (mode == 0) {
        const int64_t next = static_cast<int64_t>(program) + info->value;
        QString bankName;
        int position = 0;
        int type = 0;
        QString name;
        if (next < 0) {
            if (m_pVoiceBanks->GetBankNameID(msb, lsb, bankName, position) && position > 0
                && m_pVoiceBanks->GetBankByID(position - 1, type, msb, lsb, bankName, name,
                                              nullptr)) {
                newProgram = m_pVoiceBanks->GetNumVoices(msb, lsb) - 1;
                m_pVoiceBanks->GetVoiceNameShort(msb, lsb, newProgram, text);
            }
        } else if (next <= INT32_MAX
                   && m_pVoiceBanks->GetVoiceNameShort(msb, lsb, static_cast<int>(next), text)) {
            newProgram = static_cast<int>(next);
        } else {
            int nextMsb = 0;
            int nextLsb = 0;
            if (m_pVoiceBanks->GetBankNameID(msb, lsb, bankName, position)
                && m_pVoiceBanks->GetBankByID(position + 1, type, nextMsb, nextLsb, bankName,
                                              name, nullptr)) {
                msb = nextMsb;
                lsb = nextLsb;
                newProgram = 0;
            }
            m_pVoiceBanks->GetVoiceNameShort(msb, lsb, newProgram, text);
        }
    } else if (mode == 2) {
        newProgram = 0;
        m_pVoiceBanks->GetVoiceNameShort(msb, lsb, 0, text);
    }
    info->value = newProgram;
    info->valid = 1;
    WriteRackVoice(info, prm, msb, lsb, newProgram);
    return true;
}

// Writes `data` (MIDI form) to the parameter `n` lines after the record's in its block (the
// block's base form of the address); with `trigger` a stored program number runs the
// controller's voice-copy check.
bool CRemoteCtrlMng::SetParamData(_RCPARAM_INFO* info, int n, unsigned char* data, PRMINFO* prm,
                                  bool trigger)
{
    if (!m_pPrmCtrl)
        return false;
    unsigned char* found = nullptr;
    if (!m_pPrmCtrl->GetAddress(info->midiType, info->address, n, found))
        return false;
    const std::unique_ptr<unsigned char[]> target(found);
    bool linked = false;
    const bool stored =
        m_pPrmCtrl->SetData(info->midiType, target.get(), data, linked, 1, 1, true, 0);
    if (stored && trigger) {
        const MIDI_FRMT format = m_pPrmCtrl->GetMidiFrmtInfo(info->midiType);
        if (format.format)
            m_pPrmCtrl->CheckTriggerAddres(info->midiType, target.get(), format.adrsLen,
                                           prm->size, data, true);
    }
    return stored;
}

// ---------------------------------------------------------------------------------------------
// Rack sustain

bool CRemoteCtrlMng::CheckQuarnRackSustain(CPrmCtrl*, _RCPARAM_INFO* info, unsigned short,
                                           unsigned char*, PRMINFO*)
{
    if (!m_pPrmCtrl || AddressLength(info->midiType) < 2)
        return false;
    unsigned char sustain[CPrmCtrl::kPrmAddressLength] = {kSustainElement, info->address[1],
                                                          kSustainParam};
    PRMINFO prm;
    if (m_pPrmCtrl->GetPrmInfo(0, sustain, prm) && prm.dispStyle == -1) {
        info->valid = 0;
        return true;
    }
    return false;
}
