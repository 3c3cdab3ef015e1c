/*
 * Builds header templates from the definition file and hands out their items by template and
 * position. MakeList empties the store, then DefList calls back for the sub-sections of the list;
 * the callback appends a template, and ReadTemplate fills it line by line through ReadItem. The
 * items are plain structs with raw pointers, so copies share buffers that only FreeItem releases.
 */
#include "hdr.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"

#include <cstring>
#include <limits>

CHdr::~CHdr()
{
    DeleteList();
}

// Resetting the item nulls its pointers, so a second call finds no stale buffers.
void CHdr::FreeItem(LIBHDRDATA& item)
{
    CMem mem;
    mem.DeleteByte(item.adrs);
    mem.DeleteByte(item.adrs2);
    mem.DeleteChar(item.name);
    item = LIBHDRDATA{};
}

void CHdr::DeleteList()
{
    // LIBHDRDATA has no destructor, so clearing the lists first would lose the buffers.
    for (LIBHDRINFO& items : m_templates) {
        for (LIBHDRDATA& item : items)
            FreeItem(item);
    }
    m_templates.clear();
}

bool CHdr::MakeList(QString path)
{
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    if (!job.Opened() || !DefList::ReadSubSections(job, "LibHdrTplList", [&]() {
            // Appended before it is read: after a failure the items read so far stay until the
            // next DeleteList.
            m_templates.append(LIBHDRINFO());
            return ReadTemplate(job, m_templates.last());
        }))
        return CIniFileJob::FileJobErr();
    return true;
}

bool CHdr::ReadTemplate(CIniFileJob& job, LIBHDRINFO& items)
{
    int count = 0;
    if (!DefList::ReadSize(job, count))
        return false;
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        LIBHDRDATA item;
        if (!DefList::ReadLine(job, i, line) || !ReadItem(job, line, item))
            return false;
        items.append(item);
    }
    return true;
}

// Tokens: name flag, address length A, MIDI type, address and second address (A bytes each in
// hexadecimal), data length, display style, name. A failing item frees what it allocated.
bool CHdr::ReadItem(CIniFileJob& job, const char* line, LIBHDRDATA& item)
{
    char hex[CIniFileJob::kValueSize];
    char hex2[CIniFileJob::kValueSize];
    char name[CIniFileJob::kValueSize];
    // Each call moves the split in `job` one token on, so the order of these reads is the line
    // format.
    const int nameFlag = job.Get1stNumToken(line, DefList::kDelimiters);
    const int adrsLen = job.Get2ndNumToken();
    const int midiType = job.Get2ndNumToken();
    job.Get2ndStrToken(hex);
    job.Get2ndStrToken(hex2);
    const int dataLen = job.Get2ndNumToken();
    const int dispStyle = job.Get2ndNumToken();
    job.Get2ndStrToken(name);

    // Checked before the casts below could cut a value, and before anything is allocated.
    constexpr int max16 = std::numeric_limits<int16_t>::max();
    constexpr int min16 = std::numeric_limits<int16_t>::min();
    if (dataLen < 0 || dataLen > max16 || midiType < min16 || midiType > max16
        || dispStyle < min16 || dispStyle > max16)
        return false;

    item.nameFlag = nameFlag != 0;
    item.adrsLen = static_cast<int16_t>(adrsLen);
    item.midiType = static_cast<int16_t>(midiType);
    item.dataLen = static_cast<int16_t>(dataLen);
    item.dispStyle = static_cast<int16_t>(dispStyle);
    if (!DefList::NewHexBytes(hex, adrsLen, &item.adrs)
        || !DefList::NewHexBytes(hex2, adrsLen, &item.adrs2)
        || !CMem().NewSetChar(name, &item.name, static_cast<int>(std::strlen(name)) + 1)) {
        FreeItem(item);
        return false;
    }
    return true;
}

int CHdr::GetHdrNum(int index) const
{
    return index >= 0 && index < m_templates.size() ? static_cast<int>(m_templates.at(index).size())
                                                     : 0;
}

LIBHDRDATA CHdr::GetHdrData(int index, int item) const
{
    // A bad index also ends here, because GetHdrNum gives 0 for it.
    if (item < 0 || item >= GetHdrNum(index))
        return LIBHDRDATA{};
    return m_templates.at(index).at(item);
}
