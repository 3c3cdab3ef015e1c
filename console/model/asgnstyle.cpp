#include "asgnstyle.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kFirstUserStyle = 100;
// A conversion works on copies of both buffers, so that source and destination may be one.
constexpr int kMaxLength = UINT8_MAX + 1;

using Bytes = uint8_t[kMaxLength];

// d(i) = m(2i) << 4 | (m(2i+1) & 0x0F) for `pairs` bytes.
void packNibbles(const uint8_t* m, uint8_t* d, int pairs)
{
    for (int i = 0; i < pairs; ++i)
        d[i] = static_cast<uint8_t>(m[2 * i] << 4 | (m[2 * i + 1] & 0x0F));
}

void unpackNibbles(const uint8_t* d, uint8_t* m, int pairs)
{
    for (int i = 0; i < pairs; ++i) {
        m[2 * i] = static_cast<uint8_t>(d[i] >> 4);
        m[2 * i + 1] = d[i] & 0x0F;
    }
}

// `n` 7-bit bytes (most significant first) to the n-byte number they hold, and back.
void packSevenBits(const uint8_t* m, uint8_t* d, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 7 | (m[i] & 0x7F);
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        d[i] = static_cast<uint8_t>(v);
}

void unpackSevenBits(const uint8_t* d, uint8_t* m, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | d[i];
    for (int i = n - 1; i >= 0; --i, v >>= 7)
        m[i] = v & 0x7F;
}

// Copies what the built-in rules read and write: bytes past `length` read as 0, and only
// `length` bytes go back to the destination.
template <typename Convert>
bool convertSys(const uint8_t* source, uint8_t* destination, uint8_t length, Convert convert)
{
    Bytes in = {};
    Bytes out = {};
    std::memcpy(in, source, length);
    std::memcpy(out, destination, length);
    convert(in, out);
    std::memcpy(destination, out, length);
    return true;
}

// Entry k of `list` right-aligned in `length` bytes: leading bytes 0 when the entry is shorter,
// only its last `length` bytes when it is longer.
void placeEntry(const AS_DATA& list, int k, uint8_t* out, uint8_t length)
{
    const int size = list.size;
    const uint8_t* entry = list.data + static_cast<size_t>(k) * size;
    if (length >= size) {
        std::memset(out, 0, length - size);
        std::memcpy(out + (length - size), entry, size);
    } else {
        std::memcpy(out, entry + (size - length), length);
    }
}

bool fitsInt16(int value)
{
    return value >= std::numeric_limits<int16_t>::min()
        && value <= std::numeric_limits<int16_t>::max();
}

} // namespace

CAsgnStyle::~CAsgnStyle()
{
    DeleteList();
}

void CAsgnStyle::DeleteList()
{
    FreeLists(m_data);
    m_info.clear();
}

void CAsgnStyle::FreeLists(QList<AS_DATA>& lists)
{
    for (AS_DATA& list : lists)
        CMem().DeleteByte(list.data);
    lists.clear();
}

const AS_INFO* CAsgnStyle::GetAsgnInfo(int user) const
{
    return user >= 0 && user < m_info.size() ? &m_info.at(user) : nullptr;
}

const AS_DATA* CAsgnStyle::GetAsgnData(int list) const
{
    return list >= 0 && list < m_data.size() ? &m_data.at(list) : nullptr;
}

const AS_DATA* CAsgnStyle::UserList(int user) const
{
    const AS_INFO* info = GetAsgnInfo(user);
    return info ? GetAsgnData(info->index) : nullptr;
}

// ---- Conversions ----

bool CAsgnStyle::MidiToData(int16_t style, const uint8_t* midi, uint8_t* data,
                            uint8_t length) const
{
    return style < kFirstUserStyle
        ? MIDIToDataSys(style, midi, data, length)
        : MIDIToDataUser(static_cast<int16_t>(style - kFirstUserStyle), midi, data, length);
}

bool CAsgnStyle::DataToMidi(int16_t style, const uint8_t* data, uint8_t* midi,
                            uint8_t length) const
{
    return style < kFirstUserStyle
        ? DataToMIDISys(style, data, midi, length)
        : DataToMIDIUser(static_cast<int16_t>(style - kFirstUserStyle), data, midi, length);
}

bool CAsgnStyle::MidiToDataMin(int16_t style, const uint8_t* midiMinimum, uint8_t* data,
                               uint8_t length) const
{
    return UserLimit(style, false, midiMinimum, data, length);
}

bool CAsgnStyle::MidiToDataMax(int16_t style, const uint8_t* midiMaximum, uint8_t* data,
                               uint8_t length) const
{
    return UserLimit(style, true, midiMaximum, data, length);
}

// A user style's limit comes from its record (sign-extended to 32 bits, big-endian); a built-in
// style converts the parameter's own limit.
bool CAsgnStyle::UserLimit(int16_t style, bool maximum, const uint8_t* midi, uint8_t* data,
                           uint8_t length) const
{
    if (style < kFirstUserStyle)
        return MIDIToDataSys(style, midi, data, length);
    const AS_INFO* info = GetAsgnInfo(style - kFirstUserStyle);
    if (!info)
        return false;
    const int32_t limit = maximum ? info->max : info->min;
    IntToByte(static_cast<uint32_t>(limit), data, length);
    return true;
}

bool CAsgnStyle::MIDIToDataSys(int16_t style, const uint8_t* source, uint8_t* destination,
                               uint8_t length) const
{
    return convertSys(source, destination, length, [style, length](const uint8_t* m,
                                                                   uint8_t* d) {
        switch (style) {
        case 1: // four nibbles -> two bytes
            packNibbles(m, d, 2);
            break;
        case 2: // two nibbles -> one byte
            packNibbles(m, d, 1);
            break;
        case 3: { // 10 of 14 bits, kept as two 7-bit bytes
            const int v = (m[0] << 7 | m[1]) & 0x3FF;
            d[0] = static_cast<uint8_t>(v >> 7);
            d[1] = v & 0x7F;
            break;
        }
        case 4: { // two 7-bit bytes -> 16-bit number
            const int v = m[0] << 7 | m[1];
            d[0] = (v >> 8) & 0x3F;
            d[1] = v & 0xFF;
            break;
        }
        case 5:
            for (int i = 0; i < length; ++i)
                d[i] = m[i] & 0x7F;
            break;
        case 6: // length nibbles -> length / 2 bytes; the rest stays
            packNibbles(m, d, length / 2);
            break;
        case 7:
            packSevenBits(m, d, 3);
            break;
        case 8:
            packSevenBits(m, d, 4);
            break;
        default:
            std::memcpy(d, m, length);
            break;
        }
    });
}

bool CAsgnStyle::DataToMIDISys(int16_t style, const uint8_t* source, uint8_t* destination,
                               uint8_t length) const
{
    return convertSys(source, destination, length, [style, length](const uint8_t* d,
                                                                   uint8_t* m) {
        switch (style) {
        case 1:
            unpackNibbles(d, m, 2);
            break;
        case 2:
            unpackNibbles(d, m, 1);
            break;
        case 3: {
            const int v = (d[0] << 7 | d[1]) & 0x3FF;
            m[0] = static_cast<uint8_t>(v >> 7);
            m[1] = v & 0x7F;
            break;
        }
        case 4:
            unpackSevenBits(d, m, 2);
            break;
        case 5:
            for (int i = 0; i < length; ++i)
                m[i] = d[i] & 0x7F;
            break;
        case 7:
            unpackSevenBits(d, m, 3);
            break;
        case 8:
            unpackSevenBits(d, m, 4);
            break;
        default: // 6 and every style without a rule copy the bytes
            std::memcpy(m, d, length);
            break;
        }
    });
}

// Entries are compared in the form DataToMIDIUser gives them for this length, so the search
// never leaves the list when the parameter is larger than an entry, and a value converts back to
// the MIDI bytes it came from.
bool CAsgnStyle::MIDIToDataUser(int16_t user, const uint8_t* source, uint8_t* destination,
                                uint8_t length) const
{
    const AS_DATA* list = UserList(user);
    if (!list)
        return false;
    Bytes entry = {};
    for (int k = 0; k < list->count; ++k) {
        placeEntry(*list, k, entry, length);
        if (std::memcmp(entry, source, length) == 0) {
            IntToByte(static_cast<uint32_t>(k), destination, length);
            return true;
        }
    }
    return false;
}

bool CAsgnStyle::DataToMIDIUser(int16_t user, const uint8_t* source, uint8_t* destination,
                                uint8_t length) const
{
    const AS_DATA* list = UserList(user);
    if (!list)
        return false;
    const uint32_t v = ByteToUInt(source, length);
    if (list->count <= 0 || v >= static_cast<uint32_t>(list->count))
        return false;
    placeEntry(*list, static_cast<int>(v), destination, length);
    return true;
}

uint32_t CAsgnStyle::ByteToUInt(const uint8_t* bytes, uint8_t length)
{
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        if (value > (std::numeric_limits<uint32_t>::max() >> 8))
            return std::numeric_limits<uint32_t>::max();
        value = value << 8 | bytes[i];
    }
    return value;
}

void CAsgnStyle::IntToByte(uint32_t value, uint8_t* bytes, uint8_t length)
{
    for (int i = length - 1; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

// ---- Reading ----

bool CAsgnStyle::MakeList(QString path, CPlugInBoardBlk* boards)
{
    return MakeAsgnList(path) && MakeAsgnDataList(path, boards);
}

bool CAsgnStyle::MakeAsgnList(QString path)
{
    m_info.clear();
    m_path = path;
    CIniFileJob job(path);
    return job.Opened() && ReadStyles(job, m_info);
}

bool CAsgnStyle::MakeAsgnDataList(QString path, CPlugInBoardBlk* boards)
{
    FreeLists(m_data);
    m_path = path;
    CIniFileJob job(path);
    return job.Opened()
        && ReadLists(job, "AssignStyleDataList", m_data, CDispStyle::LoadedBoards(boards));
}

bool CAsgnStyle::ReadStyles(CIniFileJob& job, QList<AS_INFO>& styles)
{
    int count = 0;
    if (!job.GetSection("AssignStyleList") || !DefList::ReadSize(job, count))
        return CIniFileJob::FileJobErr();
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return CIniFileJob::FileJobErr();
        const int min = job.Get1stNumToken(line, DefList::kDelimiters);
        const int max = job.Get2ndNumToken();
        const int index = job.Get2ndNumToken();
        if (!fitsInt16(min) || !fitsInt16(max) || !fitsInt16(index))
            return CIniFileJob::FileJobErr();
        styles.append({static_cast<int16_t>(min), static_cast<int16_t>(max),
                       static_cast<int16_t>(index)});
    }
    return true;
}

bool CAsgnStyle::ReadLists(CIniFileJob& job, const char* parent, QList<AS_DATA>& lists,
                           const QList<STYLEBOARD>& boards)
{
    return DefList::ReadNamedSubSections(job, "AssignStyleDataList", parent,
                                         [&](const QByteArray& name) {
                                             lists.append(AS_DATA{});
                                             return ReadList(job, name, lists.last(), boards);
                                         });
}

// Entries are the first token of each line, two hexadecimal digits a byte. The list
// "PlugInBoardType" takes only entry 0 from the file; entry b is board b's MSB, LSB and
// product number.
bool CAsgnStyle::ReadList(CIniFileJob& job, const QByteArray& name, AS_DATA& list,
                          const QList<STYLEBOARD>& boards)
{
    int size = 0;
    int count = 0;
    if (!job.GetItem("prmSize", size) || !DefList::ReadSize(job, count) || size < 0
        || size > UINT8_MAX)
        return false;
    // A board list holds the file's entry 0 and one entry per board, whatever its size says.
    const bool boardList = name == "PlugInBoardType";
    if (boardList && (count > 0 || !boards.isEmpty()))
        count = 1 + static_cast<int>(boards.size());
    if (!fitsInt16(count) || !CMem().NewByte(&list.data, count * size))
        return false;
    list.count = static_cast<int16_t>(count);
    list.size = static_cast<uint8_t>(size);
    std::memset(list.data, 0, static_cast<size_t>(count) * size);

    char line[CIniFileJob::kValueSize];
    char token[CIniFileJob::kTextSize];
    for (int j = 0; j < count; ++j) {
        uint8_t* entry = list.data + static_cast<size_t>(j) * size;
        if (boardList && j > 0) {
            const STYLEBOARD& board = boards.at(j - 1);
            const QByteArray hex = QByteArray::number(board.msb << 16 | board.lsb << 8
                                                          | board.productNo, 16)
                                       .rightJustified(6, '0');
            CMem().SetByte(hex.constData(), entry, size);
            continue;
        }
        if (!DefList::ReadLine(job, j, line))
            return false;
        job.Get1stStrToken(line, DefList::kDelimiters, token);
        CMem().SetByte(token, entry, size);
    }
    return true;
}
