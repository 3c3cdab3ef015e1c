#pragma once
// Definition fixtures of the model tests: the files under data/ (CR LF, Latin-1), and variants
// of them with lines replaced, written to a temporary folder. The parse cache is keyed by path
// and lives for the whole process, so every variant gets a path of its own.

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace DefFixture {

inline QString path(const char* name)
{
    return QStringLiteral(KT_MODEL_FIXTURES "/") + QLatin1String(name);
}

inline QByteArray read(const char* name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Writes `bytes` to a new file of `dir` and answers its path.
inline QString write(const QTemporaryDir& dir, const QByteArray& bytes)
{
    static int serial = 0;
    const QString target = dir.filePath(QStringLiteral("def%1.tpm").arg(++serial));
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return target;
}

// The fixture `name` with each text of `from` (which must occur) replaced by the text of `to`
// at the same index.
inline QString variant(const QTemporaryDir& dir, const char* name, const QByteArrayList& from,
                       const QByteArrayList& to)
{
    QByteArray bytes = read(name);
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (!bytes.contains(from.at(i)))
            qFatal("fixture %s lacks %s", name, from.at(i).constData());
        bytes.replace(from.at(i), to.at(i));
    }
    return write(dir, bytes);
}

} // namespace DefFixture
