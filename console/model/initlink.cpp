/*
 * Loads the four init tables of a definition file and finds the init-data set that a written value
 * selects. MakeList frees the old tables, then fills the link, address, data and map lists in that
 * order and stops at the first that fails. GetLink follows the chain: a link names an address list
 * and a map, the map turns the value's hex text into a set number, and that number picks the set.
 * Patterns, masks and item limits are raw CMem buffers owned by this object; results share them
 * and are good only until the lists are deleted or rebuilt.
 */
#include "initlink.h"

#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "mem.h"
#include "midiformat.h"

#include <algorithm>

namespace {

// Items of one init-data set; items of size 0 take no line, so the count alone bounds them.
constexpr int kMaxItems = 1 << 16;

using Line = char[CIniFileJob::kValueSize];
using Token = char[CIniFileJob::kTextSize];

// SetByte reads up to two hex digits: "7F" gives 127, "5" gives 5 and an empty token 0.
uint8_t hexByte(const char* token)
{
    uint8_t b = 0;
    CMem().SetByte(token, &b, 1);
    return b;
}

void deleteItem(INITDATAITEM& item)
{
    CMem mem;
    mem.DeleteByte(item.min);
    mem.DeleteByte(item.max);
    mem.DeleteByte(item.def);
    // Nulled so that a second call on the same item does not free the buffers twice.
    item.min = item.max = item.def = nullptr;
}

} // namespace

CinitLink::~CinitLink()
{
    DeleteInitAdrsList();
    DeleteInitDataList();
    DeleteInitDataMapList();
}

void CinitLink::DeleteLinkList()
{
    m_links.clear();
}

// Invalidates every INITADRS that GetInitAdrs or GetLink handed out, since those hold the same
// list pointers.
void CinitLink::DeleteInitAdrsList()
{
    CMem mem;
    for (INITADRS& list : m_adrsLists) {
        for (INITADRS_DATA& entry : *list.data) {
            mem.DeleteByte(entry.pattern);
            mem.DeleteByte(entry.mask);
        }
        delete list.data;
    }
    m_adrsLists.clear();
}

void CinitLink::DeleteInitDataList()
{
    for (INITDATA& set : m_dataSets) {
        for (INITDATAITEM& item : *set.items)
            deleteItem(item);
        delete set.items;
    }
    m_dataSets.clear();
}

void CinitLink::DeleteInitDataMapList()
{
    m_maps.clear();
}

bool CinitLink::MakeList(QString path, CMidiFormat* formats)
{
    DeleteLinkList();
    DeleteInitAdrsList();
    DeleteInitDataList();
    DeleteInitDataMapList();
    m_path = path;
    // Set before the tables are read, because ReadInitAdrs asks it for address lengths. The object
    // is used here, not owned.
    m_formats = formats;
    CIniFileJob job(path);
    if (!formats || !job.Opened())
        return CIniFileJob::FileJobErr();
    return MakeLinkList(job) && MakeInitAdrsList(job) && MakeInitDataList(job)
        && MakeInitDataMapList(job);
}

bool CinitLink::MakeLinkList(CIniFileJob& job)
{
    int count = 0;
    if (!job.GetSection("InitLinkList") || !DefList::ReadSize(job, count))
        return false;
    Line line;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        INITLINK link;
        // Line i becomes link i. The two indexes are not checked here; GetInitAdrs and
        // GetInitDataLinkNum refuse those out of range.
        link.adrsList = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        link.dataMap = static_cast<int16_t>(job.Get2ndNumToken());
        m_links.append(link);
    }
    return true;
}

bool CinitLink::MakeInitAdrsList(CIniFileJob& job)
{
    return DefList::ReadSubSections(job, "Init adrs", [&]() {
        // Appended before it is filled, so that a read failing halfway leaves its entries in
        // m_adrsLists, where DeleteInitAdrsList frees them.
        m_adrsLists.append(INITADRS{new QList<INITADRS_DATA>});
        return ReadInitAdrs(job, *m_adrsLists.last().data);
    });
}

// Lines: MIDI type, pattern and mask of that type's address length.
bool CinitLink::ReadInitAdrs(CIniFileJob& job, QList<INITADRS_DATA>& list)
{
    int count = 0;
    if (!DefList::ReadSize(job, count))
        return false;
    Line line;
    Token pattern, mask;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        INITADRS_DATA entry;
        entry.midiType = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        job.Get2ndStrToken(pattern);
        job.Get2ndStrToken(mask);
        const int length = m_formats->GetAdrLen(entry.midiType);
        if (length == 0 || !DefList::NewHexBytes(pattern, length, &entry.pattern))
            return false;
        if (!DefList::NewHexBytes(mask, length, &entry.mask)) {
            // The entry is not in the list yet, so no later cleanup would reach its pattern.
            CMem().DeleteByte(entry.pattern);
            return false;
        }
        list.append(entry);
    }
    return true;
}

bool CinitLink::MakeInitDataList(CIniFileJob& job)
{
    return DefList::ReadSubSections(job, "Init data", [&]() {
        m_dataSets.append(INITDATA{false, new QList<INITDATAITEM>});
        return ReadInitData(job, m_dataSets.last());
    });
}

// "prmSize" = item count and send flag; an item takes `size` lines: the first gives size, byte 0
// of minimum, maximum and default, the styles and the name; line j gives byte j.
bool CinitLink::ReadInitData(CIniFileJob& job, INITDATA& set)
{
    Line line;
    int lines = 0;
    if (!job.GetItem("prmSize", line) || !DefList::ReadSize(job, lines))
        return false;
    const int items = job.Get1stNumToken(line, DefList::kDelimiters);
    set.send = job.Get2ndNumToken() != 0;
    if (items < 0 || items > kMaxItems)
        return false;
    Token token, minimum, maximum, def;
    CMem mem;
    for (int l = 0; set.items->size() < items && l < lines;) {
        if (!DefList::ReadLine(job, l, line))
            return false;
        INITDATAITEM item;
        const int size = job.Get1stHexToken(line, DefList::kDelimiters);
        // The size is written in hex and must fit the uint8_t field: "10" means 16 bytes.
        if (size < 0 || size > 0xFF)
            return false;
        job.Get2ndStrToken(minimum);
        job.Get2ndStrToken(maximum);
        job.Get2ndStrToken(def);
        item.size = static_cast<uint8_t>(size);
        item.asgnStyle = static_cast<int16_t>(job.Get2ndNumToken());
        item.dispStyle = static_cast<int16_t>(job.Get2ndNumToken());
        job.Get2ndStrToken(token);
        item.name = QString::fromLatin1(token);
        if (!mem.NewByte(&item.min, size) || !mem.NewByte(&item.max, size)
            || !mem.NewByte(&item.def, size)) {
            // NewByte leaves its pointer null when it fails, so this frees just the buffers
            // already made.
            deleteItem(item);
            return false;
        }
        std::fill_n(item.min, size, 0);
        std::fill_n(item.max, size, 0);
        std::fill_n(item.def, size, 0);
        for (int j = 0; j < size; ++j) {
            // Further lines are optional: a missing one leaves its byte 0.
            if (j > 0) {
                if (!DefList::ReadLine(job, l + j, line))
                    continue;
                // The first field of a further line stands where the size was and is read only to
                // get to the three values.
                job.Get1stStrToken(line, DefList::kDelimiters, token);
                job.Get2ndStrToken(minimum);
                job.Get2ndStrToken(maximum);
                job.Get2ndStrToken(def);
            }
            item.min[j] = hexByte(minimum);
            item.max[j] = hexByte(maximum);
            item.def[j] = hexByte(def);
        }
        // The copy in the set now owns the three buffers, so `item` must not be passed to
        // deleteItem after this.
        set.items->append(item);
        l += size;
    }
    return true;
}

bool CinitLink::MakeInitDataMapList(CIniFileJob& job)
{
    DeleteInitDataMapList();
    return DefList::ReadSubSections(job, "InitDataMapList", [&]() {
        m_maps.append(QMap<QString, short>());
        QMap<QString, short>& map = m_maps.last();
        int count = 0;
        if (!DefList::ReadSize(job, count))
            return false;
        Line line;
        QString text;
        for (int i = 0; i < count; ++i) {
            if (!DefList::ReadLine(job, i, line))
                return false;
            // This text is the lookup key and is compared with upper-case hex without blanks: the
            // bytes 01 2C are found under "012C".
            job.Get1stStrToken(line, DefList::kDelimiters, text);
            const short set = static_cast<short>(job.Get2ndNumToken());
            // The first line of a text wins.
            if (!map.contains(text))
                map.insert(text, set);
        }
        return true;
    });
}

bool CinitLink::GetInitAdrs(int index, INITADRS& out) const
{
    if (index < 0 || index >= m_adrsLists.size())
        return false;
    out = m_adrsLists.at(index);
    return true;
}

bool CinitLink::GetInitData(short index, INITDATA& out) const
{
    if (index < 0 || index >= m_dataSets.size())
        return false;
    out = m_dataSets.at(index);
    return true;
}

bool CinitLink::GetInitDataLinkNum(const unsigned char* data, unsigned char n, int map,
                                   short& set) const
{
    if (map < 0 || map >= m_maps.size())
        return false;
    const QString text = CMem().GetByteToStr(data, n, false);
    const auto found = m_maps.at(map).constFind(text);
    if (found == m_maps.at(map).constEnd())
        return false;
    set = found.value();
    return true;
}

// False as soon as one step of the chain finds nothing. `addresses` may be filled by then, so the
// outputs count only on success.
bool CinitLink::GetLink(const CEditorBlk* store, short type, const unsigned char* address,
                        const unsigned char* data, unsigned char size, short link,
                        INITADRS& addresses, INITDATA& set) const
{
    if (link < 0 || link >= m_links.size())
        return false;
    const INITLINK& entry = m_links.at(link);
    if (!GetInitAdrs(entry.adrsList, addresses))
        return false;
    short number = 0;
    if (!GetInitDataLinkNum(data, size, entry.dataMap, number)) {
        // Fallback key: the data byte before the parameter, then the value's first byte.
        unsigned char before[0x100];
        if (size == 0 || !store || !store->GetData(type, address, before, -1))
            return false;
        // Tried only when the map lacks the whole value. A preceding byte 05 and a first byte 10
        // are looked up as "0510", whatever follows in a longer value.
        const unsigned char key[2] = {before[0], data[0]};
        if (!GetInitDataLinkNum(key, 2, entry.dataMap, number))
            return false;
    }
    // A set number outside the list is refused here, since the map loader does not check it.
    return GetInitData(number, set);
}
