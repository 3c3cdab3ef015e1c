#include "namedaddress.h"

#include "lookuputility.h"
#include "resultcodes.h"

#include <QByteArray>
#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using TCompleteAddress = IMemAPI::TCompleteAddress;
using TSingleAddress = IMemAPI::TSingleAddress;
using NS_LookupUtility::element_s;

namespace {

// The unread part of a text; nothing at or past `end` is read.
struct Cursor {
    const char* pos;
    const char* end;
    bool atEnd() const { return pos == end; }
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Two hexadecimal digits as a signed byte. False, with the cursor where it was, when the text
// ends before the second digit or either character is not a hexadecimal digit.
bool readByteField(Cursor& cursor, int8_t& value)
{
    if (cursor.end - cursor.pos < 2 || !isHexDigit(cursor.pos[0]) || !isHexDigit(cursor.pos[1]))
        return false;
    value = readHexSignedByte(cursor.pos);
    return true;
}

// One "group/param" step of a named address or a symbolic query.
struct NameTokens {
    QByteArray group;
    QByteArray param;       // empty: the group's first record
    char relativeMark = 0;  // '@' or '#' when one followed the "/", else 0
};

QByteArray takeName(Cursor& cursor)
{
    const char* start = cursor.pos;
    while (!cursor.atEnd() && *cursor.pos != '/' && *cursor.pos != ';')
        ++cursor.pos;
    return QByteArray(start, cursor.pos - start);
}

// The group runs to the first "/", ";" or the end; a ";" there is passed and no parameter
// follows. After "/" an "@" or "#" is passed, and the parameter runs to the next "/", ";" or
// the end; a ";" ending it is passed.
NameTokens takeNames(Cursor& cursor)
{
    NameTokens names;
    names.group = takeName(cursor);
    if (cursor.atEnd())
        return names;
    if (*cursor.pos++ == ';')
        return names;
    if (!cursor.atEnd() && (*cursor.pos == '@' || *cursor.pos == '#'))
        names.relativeMark = *cursor.pos++;
    names.param = takeName(cursor);
    if (!cursor.atEnd() && *cursor.pos == ';')
        ++cursor.pos;
    return names;
}

// A name holding a zero byte would match the table by its part before the zero; it names
// nothing.
bool lookupNames(const NameTokens& names, element_s& record)
{
    if (names.group.contains('\0') || names.param.contains('\0'))
        return false;
    return NS_LookupUtility::lookup(record, names.group.constData(),
                                    names.param.isEmpty() ? nullptr : names.param.constData());
}

// An entry whose names the table lacks: never bound, but it keeps its range.
TSingleAddress unresolvedEntry(int rangeStart, int rangeLength)
{
    TSingleAddress entry{};
    entry.element = -1;
    entry.channel = -1;
    entry.param = -1;
    entry.rangeStart = static_cast<int16_t>(rangeStart);
    entry.rangeLength = static_cast<int16_t>(rangeLength);
    return entry;
}

bool isUnresolved(const TSingleAddress& entry)
{
    return entry.element == -1;
}

// Resolves `names` into `entry`. A block above 255 carries the element in its high byte and
// the channel in its low byte, replacing the channel of the text. False for unknown names,
// leaving the entry unresolved.
bool resolveEntry(const NameTokens& names, int channel, bool honourRelativeMark,
                  TSingleAddress& entry)
{
    element_s record{};
    if (!lookupNames(names, record))
        return false;
    int param = record.param;
    if (honourRelativeMark && names.relativeMark == '@')
        param = -1 - param;
    else if (honourRelativeMark && names.relativeMark == '#')
        param = -1001 - param;
    entry.param = static_cast<int16_t>(param);
    if (record.block > 255) {
        entry.element = static_cast<int16_t>(record.block >> 8);
        entry.channel = static_cast<int16_t>(record.block & 0xFF);
    } else {
        entry.element = record.block;
        entry.channel = static_cast<int16_t>(channel);
    }
    return true;
}

enum class ParseOutcome { Resolved, UnknownName, Malformed };

// Entry 0 covers the first element's channels; every further entry covers the number of
// channels its count digits give, following the one before. An entry without a group name,
// a short or non-hexadecimal digit field, a negative count and a seventeenth entry make the
// whole address malformed.
ParseOutcome parseEntries(Cursor cursor, std::vector<TSingleAddress>& entries)
{
    bool unknownName = false;
    int8_t channel = 0;
    if (!readByteField(cursor, channel))
        return ParseOutcome::Malformed;
    NameTokens names = takeNames(cursor);
    if (names.group.isEmpty())
        return ParseOutcome::Malformed;
    entries.push_back(unresolvedEntry(0, kChannelsPerElement));
    if (!resolveEntry(names, channel, true, entries.back()))
        unknownName = true;

    int rangeStart = kChannelsPerElement;
    while (!cursor.atEnd()) {
        if (entries.size() == kMaxAddressEntries)
            return ParseOutcome::Malformed;
        int8_t rangeLength = 0;
        if (!readByteField(cursor, rangeLength) || rangeLength < 0
            || !readByteField(cursor, channel))
            return ParseOutcome::Malformed;
        names = takeNames(cursor);
        if (names.group.isEmpty())
            return ParseOutcome::Malformed;
        entries.push_back(unresolvedEntry(rangeStart, rangeLength));
        if (!resolveEntry(names, channel, false, entries.back()))
            unknownName = true;
        rangeStart += rangeLength;
    }
    return unknownName ? ParseOutcome::UnknownName : ParseOutcome::Resolved;
}

// A resolved channel or param has to fit its 16-bit field; a server channel so large that it
// does not binds nothing.
bool fitsAddressField(long long value)
{
    return value >= std::numeric_limits<int16_t>::min()
           && value <= std::numeric_limits<int16_t>::max();
}

} // namespace

int ParseNamedAddress(const QString& text, TCompleteAddress& out)
{
    out.count = 0;
    out.entries = nullptr;
    if (text.isEmpty())
        return 0;

    const QByteArray latin1 = text.toLatin1();
    std::vector<TSingleAddress> entries;
    const ParseOutcome outcome =
        parseEntries(Cursor{latin1.constData(), latin1.constData() + latin1.size()}, entries);
    if (outcome == ParseOutcome::Malformed) {
        qWarning() << "Named address" << text << "is malformed; no parameter is bound to it";
        return 0;
    }
    if (outcome == ParseOutcome::UnknownName)
        qWarning() << "Named address" << text
                   << "names an unknown group or parameter; that entry is bound to nothing";

    out.count = static_cast<int32_t>(entries.size());
    out.entries = new TSingleAddress[entries.size()];
    std::copy(entries.begin(), entries.end(), out.entries);
    return out.count;
}

bool SelectAddressEntry(const TCompleteAddress& parsed, int serverChannel, TSingleAddress& bound)
{
    if (serverChannel < 0 || parsed.count <= 0 || !parsed.entries)
        return false;

    const TSingleAddress* taken = nullptr;
    const TSingleAddress& first = parsed.entries[0];
    if (!isUnresolved(first) && first.channel > -2 && first.param >= 0) {
        taken = &first;
    } else {
        for (int i = 0; i < parsed.count && !taken; ++i) {
            const TSingleAddress& entry = parsed.entries[i];
            if (isUnresolved(entry))
                continue;
            const bool inRange = serverChannel >= entry.rangeStart
                                 && serverChannel < entry.rangeStart + entry.rangeLength;
            if (inRange || entry.param < -1000)
                taken = &entry;
        }
    }
    if (!taken)
        return false;

    long long channel = taken->channel;
    if (channel == -2)
        channel = static_cast<long long>(serverChannel) - taken->rangeStart;
    else if (channel == -3)
        channel = static_cast<long long>(serverChannel) - taken->rangeStart + 1;
    long long param = taken->param;
    if (param < 0) {
        param = -1 - param;
        if (param > 999)
            param -= 1000;
        param += serverChannel;
    }
    if (!fitsAddressField(channel) || !fitsAddressField(param))
        return false;

    bound = *taken;
    bound.channel = static_cast<int16_t>(channel);
    bound.param = static_cast<int16_t>(param);
    return true;
}

long TranslateSymbolicNames(IMemAPI::TSymbolQuery* queries)
{
    // Each call resolves the first query at the most and answers Failure when it looked one
    // up; a query already resolved (element other than -1) or the terminator answers Ok.
    if (!queries)
        return KtResult::Ok;
    IMemAPI::TSymbolQuery& query = queries[0];
    if (!query.name || query.element != -1)
        return KtResult::Ok;

    Cursor cursor{query.name, query.name + std::strlen(query.name)};
    element_s record{};
    if (lookupNames(takeNames(cursor), record)) {
        query.element = record.block;
        query.param = record.param;
    } else {
        // -2 rather than -1, so that a caller repeating the call until it answers Ok stops.
        query.element = -2;
        query.param = -1;
        qWarning() << "Symbolic name" << QString::fromLatin1(query.name)
                   << "names an unknown group or parameter";
    }
    return KtResult::Failure;
}
