#pragma once
// The list convention of the definition files: a section holds "size" = N and the keys "0" up
// to N - 1, each a token line or the name of a sub-section. Every count is checked here before
// a builder uses it.

#include <QByteArray>
#include <QList>

#include "inifilejob.h"

namespace DefList {

// Token lines are split on TAB and ",".
inline constexpr char kDelimiters[] = "\t,";

// "size" of the selected section; false when it is missing or negative.
bool ReadSize(CIniFileJob& job, int& count);
// Keys "0" .. count - 1 of the selected section as sub-section names; false at the first missing
// key or at a name longer than CIniFileJob::kMaxNameLength.
bool ReadNames(CIniFileJob& job, int count, QList<QByteArray>& names);
// Selects the section `list`, reads its sub-section names, then selects each sub-section (the
// first of that name after the section `parent`, or in the whole file when `parent` is null)
// and calls read(name); false at the first failure.
template <typename Read>
bool ReadNamedSubSections(CIniFileJob& job, const char* list, const char* parent, Read read)
{
    int count = 0;
    QList<QByteArray> names;
    if (!job.GetSection(list) || !ReadSize(job, count) || !ReadNames(job, count, names))
        return false;
    for (const QByteArray& name : names) {
        if (!job.GetSection(name.constData(), parent) || !read(name))
            return false;
    }
    return true;
}
// The same with every sub-section the first of its name in the file, and read() without a name.
template <typename Read>
bool ReadSubSections(CIniFileJob& job, const char* list, Read read)
{
    return ReadNamedSubSections(job, list, nullptr, [&](const QByteArray&) { return read(); });
}
// The value of key `index` (decimal) into `line`, which holds CIniFileJob::kValueSize characters.
bool ReadLine(CIniFileJob& job, int index, char* line);
// `count` bytes from the hexadecimal token `hex` into a new buffer; false when the count is out
// of range or the token has fewer than two digits per byte.
bool NewHexBytes(const char* hex, int count, unsigned char** out);

} // namespace DefList
