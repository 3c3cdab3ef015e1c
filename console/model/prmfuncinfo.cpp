/*
 * Loads special parameter functions from an ini file and applies them when a parameter changes.
 * MakeList reads the section names, and each valid section becomes one function with two parallel
 * address lists, expanded from a first address and a step per part. CheckSpParam looks up a
 * written address in these lists and passes its list and part to the check for the function's
 * type. That check edits the stored bytes through the controller and queues the changed addresses.
 * InitSet must supply the controller first, as without it no stored byte can be read and the
 * checks do nothing.
 */
#include "prmfuncinfo.h"

#include "deflist.h"
#include "inifilejob.h"
#include "prmctrl.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kArpSwitchBit = 0x02;

// A hexadecimal token as bytes, as many as half its digits.
bool stepFromHex(const char* hex, QByteArray& out)
{
    return PrmAddress::FromHex(hex, static_cast<int>(std::strlen(hex) / 2), out);
}

void queue(CPrmCtrl* controller, const PRM_ADDRESS& address)
{
    // Addresses shorter than three bytes are filled up with zeros, so the bytes 0x10 0x05 are
    // queued as 0x10, 5, 0.
    const auto byte = [&](int i) {
        return i < address.adrs.size() ? static_cast<unsigned char>(address.adrs.at(i)) : 0;
    };
    controller->EditorAddressChanged({byte(0), byte(1), byte(2)});
}

} // namespace

CSpecialPrmInfo::~CSpecialPrmInfo()
{
    DeleteList();
}

CSpecialPrmInfo* CSpecialPrmInfo::InitSet(CMidiFormat* formats, CPrmCtrl* controller)
{
    m_formats = formats;
    m_controller = controller;
    return this;
}

void CSpecialPrmInfo::DeleteList()
{
    m_functions.clear();
}

// Replaces the old list, which is already gone when the file turns out to be unreadable. A missing
// section, a missing size or a count out of range counts as an empty list and still returns true.
bool CSpecialPrmInfo::MakeList(QString path)
{
    DeleteList();
    m_path = path;
    QList<QByteArray> names;
    {
        CIniFileJob job(path);
        if (!job.Opened())
            return false;
        int count = 0;
        if (!job.GetSection("param_special_func") || !job.GetItem("size", count))
            return true;
        if (count < 0 || count > kMaxCount)
            return true;
        char name[CIniFileJob::kValueSize];
        // A missing entry is skipped.
        for (int i = 0; i < count; ++i) {
            if (DefList::ReadLine(job, i, name))
                names.append(QByteArray(name));
        }
    }
    // The names are collected first because ReadParamList opens the same file with a job of its
    // own; the first job is closed by then.
    for (const QByteArray& name : names)
        ReadParamList(path, QString::fromLatin1(name));
    return true;
}

void CSpecialPrmInfo::ReadParamList(QString path, QString section)
{
    CIniFileJob job(path);
    SPECIAL_PRM_DATA function;
    // The function is built in a local and appended only when complete, so a section that fails
    // halfway leaves nothing in the list.
    if (job.Opened() && ReadFunction(job, section.toLatin1(), function))
        m_functions.append(function);
}

// "func_type", "repeat_cnt", "repeat_address" (first step, second step), "param_size" and the
// lines: first type, first address, second type, second address. The second step's length is
// the length of every address and step of the function.
bool CSpecialPrmInfo::ReadFunction(CIniFileJob& job, const QByteArray& section,
                                   SPECIAL_PRM_DATA& function)
{
    int type = 0, repeats = 0, lines = 0;
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    if (!job.GetSection(section.constData()) || !job.GetItem("func_type", type)
        || !job.GetItem("repeat_cnt", repeats) || repeats < 0 || repeats > kMaxParts
        || !job.GetItem("repeat_address", line))
        return false;
    QByteArray firstStep, secondStep;
    // The second token is fetched without naming the line again, so the two calls must stay in
    // this order with no other tokenising between them. The lines below are read in the same way.
    job.Get1stStrToken(line, DefList::kDelimiters, hex);
    if (!stepFromHex(hex, firstStep))
        return false;
    job.Get2ndStrToken(hex);
    if (!stepFromHex(hex, secondStep) || firstStep.size() != secondStep.size())
        return false;
    const int length = static_cast<int>(secondStep.size());
    if (!job.GetItem("param_size", lines) || lines < 1 || lines > kMaxCount)
        return false;
    function.type = type;
    // Each line starts the lists afresh: the last line, with its repeats, is kept.
    for (int l = 0; l < lines; ++l) {
        if (!DefList::ReadLine(job, l, line))
            return false;
        PRM_ADDRESS first, second;
        first.midiType = job.Get1stNumToken(line, DefList::kDelimiters);
        job.Get2ndStrToken(hex);
        if (!PrmAddress::FromHex(hex, length, first.adrs))
            return false;
        second.midiType = job.Get2ndNumToken();
        job.Get2ndStrToken(hex);
        if (!PrmAddress::FromHex(hex, length, second.adrs))
            return false;
        function.first = {first};
        function.second = {second};
        // The repeat count includes the entry just stored: 0 and 1 both leave a single part, 16
        // adds fifteen more.
        if (repeats != 0)
            SetRepeatAddress(repeats, length,
                             reinterpret_cast<const unsigned char*>(firstStep.constData()),
                             reinterpret_cast<const unsigned char*>(secondStep.constData()),
                             function);
    }
    return true;
}

void CSpecialPrmInfo::SetRepeatAddress(int count, int length, const unsigned char* firstStep,
                                       const unsigned char* secondStep,
                                       SPECIAL_PRM_DATA& function) const
{
    if (function.first.isEmpty() || function.second.isEmpty())
        return;
    PRM_ADDRESS first = function.first.at(0);
    PRM_ADDRESS second = function.second.at(0);
    // Each address must hold at least `length` bytes, because Add works on that many bytes in
    // place.
    if (first.adrs.size() < length || second.adrs.size() < length)
        return;
    // The steps accumulate in the two local copies. From 10 00 00 with step 00 01 00 and a count
    // of 3, the list gets 10 01 00 and 10 02 00 behind its first entry. Both lists grow together,
    // which keeps the same index on the same part.
    for (int k = 1; k < count; ++k) {
        PrmAddress::Add(length, first.bytes(), firstStep);
        PrmAddress::Add(length, second.bytes(), secondStep);
        function.first.append(first);
        function.second.append(second);
    }
}

void CSpecialPrmInfo::AddAddress(int length, unsigned char* address,
                                 const unsigned char* step) const
{
    PrmAddress::Add(length, address, step);
}

bool CSpecialPrmInfo::CheckSpParam(int type, const unsigned char* address, int length)
{
    if (!address)
        return false;
    // Searched read-only: a write to the list would copy it whenever it is shared.
    for (qsizetype index = 0; index < m_functions.size(); ++index) {
        const SPECIAL_PRM_DATA& function = m_functions.at(index);
        const QList<PRM_ADDRESS>* lists[] = {&function.first, &function.second};
        for (int list = 0; list < 2; ++list) {
            for (int part = 0; part < lists[list]->size(); ++part) {
                const PRM_ADDRESS& entry = lists[list]->at(part);
                // The position in the list is the part number, and `list` tells whether a switch
                // (0) or a compared value (1) was written. The search ends at the first match,
                // whatever the type of its function.
                if (entry.midiType == type && PrmAddress::Equal(entry.adrs, address, length))
                    return CheckSpParam(m_functions[index], list, part, length);
            }
        }
    }
    return false;
}

bool CSpecialPrmInfo::CheckSpParam(SPECIAL_PRM_DATA& function, int list, int part, int length)
{
    if (function.type == kArpSwitchCheck)
        return CheckArpSw(function, list, part, length);
    return false;
}

// On success `byte` points at the stored byte itself, not at a copy, so CheckArpSw can clear a
// switch by writing through it.
bool CSpecialPrmInfo::FirstByte(PRM_ADDRESS& address, unsigned char*& byte)
{
    unsigned char size = 0;
    byte = nullptr;
    return m_controller
        && m_controller->GetData(static_cast<short>(address.midiType), address.bytes(), byte, size)
        && byte && size > 0;
}

// Looks for other switched-on parts whose value differs from that of the edited part. With values
// 3, 3 and 5 and all switches on, writing the switch of part 0 clears the switch of part 2. If the
// value of part 0 is changed to 4 instead, part 0 loses its own switch. Returns false when the
// edited part is off, no other part is on or a value cannot be read.
bool CSpecialPrmInfo::CheckArpSw(SPECIAL_PRM_DATA& function, int list, int part, int)
{
    QList<PRM_ADDRESS>& switches = function.first;
    QList<PRM_ADDRESS>& values = function.second;
    const int parts = static_cast<int>(std::min(switches.size(), values.size()));
    unsigned char* own = nullptr;
    if (part < 0 || part >= parts || !FirstByte(switches[part], own) || !(*own & kArpSwitchBit))
        return false;
    QList<int> others;
    QList<unsigned char*> otherSwitches;
    for (int i = 0; i < parts; ++i) {
        unsigned char* other = nullptr;
        if (i != part && FirstByte(switches[i], other) && (*other & kArpSwitchBit)) {
            // Filled in step, so entry k of both lists belongs to the same part.
            others.append(i);
            otherSwitches.append(other);
        }
    }
    unsigned char* reference = nullptr;
    if (others.isEmpty() || !FirstByte(values[part], reference))
        return false;
    const unsigned char referenceValue = *reference;
    for (int k = 0; k < others.size(); ++k) {
        unsigned char* value = nullptr;
        if (!FirstByte(values[others.at(k)], value))
            return false;
        if (*value == referenceValue)
            continue;
        // Only the stored byte changes: nothing is sent and no dirty flag is set.
        if (list == 1) {
            *own &= static_cast<unsigned char>(~kArpSwitchBit);
            // One mismatch is enough here: once the edited part is off, the remaining parts no
            // longer conflict with it. When a switch was edited, the loop has to go on, since
            // several other parts may differ.
            queue(m_controller, switches[part]);
            return true;
        }
        *otherSwitches[k] &= static_cast<unsigned char>(~kArpSwitchBit);
        queue(m_controller, switches[others.at(k)]);
    }
    return true;
}
