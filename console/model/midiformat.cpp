/*
 * Reads the table of MIDI types and the list of message templates, and answers lookups in both by
 * index. A type holds four indexes into the template list, one per message kind. A build empties
 * both lists, reads the type lines and then one sub-section per format, and stops at the first
 * failure. The format list owns the template bytes; records given out by value share them, so
 * their pointers end with the next DeleteList or MakeList.
 */
#include "midiformat.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"

#include <cstring>
#include <limits>

namespace {

// A position or length read from the file must fit its 16-bit field and not lie before `low`.
bool fits16(int value, int low)
{
    return value >= low && value <= std::numeric_limits<int16_t>::max();
}

bool readNum(CIniFileJob& job, const char* key, int& out)
{
    return job.GetItem(key, out);
}

} // namespace

CMidiFormat::~CMidiFormat()
{
    DeleteList();
}

// The records have no destructor of their own, so the templates must be freed before the list is
// cleared. The types stay; MakeList clears those itself.
void CMidiFormat::DeleteList()
{
    CMem mem;
    for (MIDI_FRMT& format : m_formats)
        mem.DeleteByte(format.format);
    m_formats.clear();
}

bool CMidiFormat::MakeList(QString path)
{
    DeleteList();
    m_types.clear();
    m_path = path;
    CIniFileJob job(path);
    if (!job.Opened())
        return CIniFileJob::FileJobErr();
    // Formats are read only if the types succeeded. After a failure the lists keep what was read
    // up to then.
    return ReadTypes(job) && ReadFormats(job);
}

bool CMidiFormat::ReadTypes(CIniFileJob& job)
{
    int count = 0;
    if (!job.GetSection("midi_format") || !DefList::ReadSize(job, count))
        return CIniFileJob::FileJobErr();
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return CIniFileJob::FileJobErr();
        MIDI_TYPE type;
        // The first call starts the line and the later ones go on from there, so these four
        // statements must stay in column order. The cast to int8_t limits an index to 127 and
        // keeps -1 as it is.
        type.prmChng = static_cast<int8_t>(job.Get1stNumToken(line, DefList::kDelimiters));
        type.prmReq = static_cast<int8_t>(job.Get2ndNumToken());
        type.bulkReq = static_cast<int8_t>(job.Get2ndNumToken());
        type.bulkDump = static_cast<int8_t>(job.Get2ndNumToken());
        m_types.append(type);
    }
    return true;
}

bool CMidiFormat::ReadFormats(CIniFileJob& job)
{
    return DefList::ReadSubSections(job, "midi_format_list", [&]() {
        MIDI_FRMT format;
        if (!ReadFormat(job, format))
            return false;
        // The copy takes the template pointer along; from here on the list is the owner that frees
        // it.
        m_formats.append(format);
        return true;
    });
}

// Reads one format sub-section; the template is allocated only once every other required key
// has been read and checked, so a failing format leaves nothing behind.
bool CMidiFormat::ReadFormat(CIniFileJob& job, MIDI_FRMT& format)
{
    int kind = 0, devicePos = 0, countPos = 0, adrsPos = 0, header = 0, adrsLen = 0, modify = 0;
    char templateLine[CIniFileJob::kValueSize];
    char checksumLine[CIniFileJob::kValueSize];
    if (!readNum(job, "midi_type", kind) || !job.GetItem("midi_format", templateLine)
        || !readNum(job, "device_num_pos", devicePos) || !readNum(job, "byte_count_pos", countPos)
        || !readNum(job, "adrs_pos", adrsPos) || !job.GetItem("checksum", checksumLine)
        || !readNum(job, "header", header) || !readNum(job, "adrsLen", adrsLen)
        || !readNum(job, "modify_flag", modify))
        return false;

    int optional[4] = {0, 0, 0, 0};
    const char* optionalKeys[4] = {"data_pos", "data_len_status", "data_status", "data_offset"};
    // The result is ignored on purpose: a format without these keys is still complete.
    for (int i = 0; i < 4; ++i)
        readNum(job, optionalKeys[i], optional[i]);

    // Both numbers are taken before the template line is split further down, because the second
    // call names no line and continues the one begun last.
    const int checksumStart = job.Get1stNumToken(checksumLine, DefList::kDelimiters);
    const int checksumSecond = job.Get2ndNumToken();

    // Every template starts with its status byte; the device byte and the address always lie
    // in the message; -1 marks a message without count or checksum.
    if (!fits16(devicePos, 0) || !fits16(adrsPos, 0) || !fits16(countPos, -1)
        || !fits16(checksumStart, -1) || adrsLen < 0 || adrsLen > CIniFileJob::kMaxHexBytes
        || !fits16(optional[0], 0))
        return false;

    char hex[CIniFileJob::kValueSize];
    // The line holds the template length first, then the template as hexadecimal digits.
    const int templateLen = job.Get1stNumToken(templateLine, DefList::kDelimiters);
    job.Get2ndStrToken(hex);
    // The last step that can fail, and the only one that allocates.
    if (templateLen < 1 || !DefList::NewHexBytes(hex, templateLen, &format.format))
        return false;

    format.midi_type = static_cast<uint8_t>(kind);
    format.formatLen = static_cast<int16_t>(templateLen);
    format.device_num_pos = static_cast<int16_t>(devicePos);
    format.byte_count_pos = static_cast<int16_t>(countPos);
    format.adrs_pos = static_cast<int16_t>(adrsPos);
    format.checksumStart = static_cast<int16_t>(checksumStart);
    format.checksumSecond = static_cast<uint8_t>(checksumSecond);
    format.header = header != 0;
    format.adrsLen = static_cast<int16_t>(adrsLen);
    format.modify_flag = modify != 0;
    format.data_pos = static_cast<int16_t>(optional[0]);
    format.data_len_status = static_cast<int16_t>(optional[1]);
    format.data_status = static_cast<int16_t>(optional[2]);
    format.data_offset = static_cast<int16_t>(optional[3]);
    return true;
}

int CMidiFormat::GetMidiTypeSize() const
{
    return static_cast<int>(m_types.size());
}

int CMidiFormat::GetMidiTypeInfo(int index) const
{
    if (index < 0 || index >= m_types.size())
        return -1;
    const MIDI_TYPE& t = m_types.at(index);
    // The step through uint8_t keeps a negative index inside its own byte; widened directly, -1
    // would set all the bits above it too. Indexes 1, -1, 2 and 3 pack to 0x0302FF01.
    const auto byte = [](int8_t v) { return static_cast<uint32_t>(static_cast<uint8_t>(v)); };
    return static_cast<int>(byte(t.prmChng) | byte(t.prmReq) << 8 | byte(t.bulkReq) << 16
                            | byte(t.bulkDump) << 24);
}

MIDI_FRMT CMidiFormat::GetMidiFrmtInfo(int index) const
{
    // Callers recognise the empty record by its null template, as CMidiCtrl does before it forms a
    // message.
    if (index < 0 || index >= m_formats.size())
        return MIDI_FRMT{};
    return m_formats.at(index);
}

// Two lookups, each with its own range check: the type gives a format index, and that index may
// itself be -1 or beyond the list. The pointer goes into the list and lasts only until the list
// changes.
const MIDI_FRMT* CMidiFormat::ParamChangeFormat(int type) const
{
    if (type < 0 || type >= m_types.size())
        return nullptr;
    const int format = m_types.at(type).prmChng;
    if (format < 0 || format >= m_formats.size())
        return nullptr;
    return &m_formats.at(format);
}

int CMidiFormat::GetAdrLen(int index) const
{
    const MIDI_FRMT* format = ParamChangeFormat(index);
    return format ? format->adrsLen : 0;
}

QString CMidiFormat::GetMidiTypeName(int index) const
{
    const MIDI_FRMT* format = ParamChangeFormat(index);
    // Template bytes F0 43 10 give "F0 43 10 ", with the blank at the end.
    return format ? CMem().GetByteToStr(format->format, format->formatLen, true) : QString();
}
