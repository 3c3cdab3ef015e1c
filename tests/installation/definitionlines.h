#pragma once
// Reading the definition set's lines as the tests check them: a key's whole value, its number,
// its comma-separated tokens, and the entries of a list section. A missing key reads as empty
// (number -1).

#include "inifilejob.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace DefinitionLines {

inline QByteArray item(CIniFileJob& job, const QByteArray& key)
{
    char value[CIniFileJob::kValueSize] = {};
    return job.GetItem(key.constData(), value) ? QByteArray(value) : QByteArray();
}

inline int number(CIniFileJob& job, const QByteArray& key)
{
    int v = -1;
    return job.GetItem(key.constData(), v) ? v : -1;
}

inline QList<QByteArray> tokens(CIniFileJob& job, const QByteArray& key)
{
    QList<QByteArray> out;
    for (const QByteArray& t : item(job, key).split(','))
        if (!t.isEmpty())
            out << t.trimmed();
    return out;
}

// The values of keys "0" .. size - 1 of `section`; empty when the section is missing.
inline QStringList listNames(CIniFileJob& job, const char* section)
{
    QStringList names;
    if (!job.GetSection(section))
        return names;
    const int n = number(job, "size");
    for (int i = 0; i < n; ++i)
        names << QString::fromLatin1(item(job, QByteArray::number(i)));
    return names;
}

} // namespace DefinitionLines
