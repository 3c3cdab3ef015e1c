#pragma once
// Fixtures of the control-surface manager's tests: our template (data/surface.tpr) and
// "parts.ini" (data/parts.ini), CR LF each; variants with texts replaced; folders of templates
// in a temporary folder of their own (the parse cache keeps the first parse of every path).

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace RemoteFixture {

inline QByteArray read(const char* name)
{
    QFile file(QStringLiteral(KT_REMOTE_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

inline QByteArray surface()
{
    return read("surface.tpr");
}

// Line ends of a text written with "\n" made CR LF.
inline QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// `bytes` with each text of `from` (which must occur) replaced by the text of `to`; the texts
// are written with "\n" line ends, as the table rows are.
inline QByteArray edited(QByteArray bytes, const QByteArrayList& from, const QByteArrayList& to)
{
    for (qsizetype i = 0; i < from.size(); ++i) {
        const QByteArray what = crlf(from.at(i));
        if (!bytes.contains(what))
            qFatal("fixture lacks %s", from.at(i).constData());
        bytes.replace(what, crlf(to.at(i)));
    }
    return bytes;
}

// A folder of its own for templates.
class Folder {
public:
    QString path() const { return m_dir.path(); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString target = m_dir.filePath(name);
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return target;
    }
    // The template and "parts.ini" of our fixtures.
    void writeSurface(const QByteArray& tpl = surface()) const
    {
        write(QStringLiteral("surface.tpr"), tpl);
        write(QStringLiteral("parts.ini"), read("parts.ini"));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace RemoteFixture
