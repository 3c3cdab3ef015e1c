#pragma once
// A temporary plug-in bundle holding a copy of the installed definition set (installation/),
// registered as the plug-in's bundle while the object lives, so that the code under test finds
// its installation through the module folder as it does in the product. Files of the copy can be
// replaced, extended or removed before the code reads them. Each object has paths of its own, so
// the process-wide parse cache never serves another variant.

#include "corefoundation.h"
#include "utilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef KT_INSTALLATION_ROOT
#error "KT_INSTALLATION_ROOT names the source tree's installation folder"
#endif

class TInstalledBundle {
public:
    // withDefinitions false: an empty module folder (no definition set at all).
    explicit TInstalledBundle(bool withDefinitions = true)
    {
        bundle = m_dir.filePath(QStringLiteral("KT5_7_PTE.bundle"));
        module = bundle + QStringLiteral("/Contents");
        folder = module + QStringLiteral("/KPEDITOR/KT5_7");
        QDir().mkpath(module + QStringLiteral("/Resources"));
        if (withDefinitions) {
            const QString source = QStringLiteral(KT_INSTALLATION_ROOT);
            QDirIterator it(source + QStringLiteral("/KPEDITOR"), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString target = module + file.mid(source.size());
                QDir().mkpath(QFileInfo(target).path());
                if (!QFile::copy(file, target))
                    qFatal("cannot copy %s", qPrintable(file));
            }
        } else {
            QDir().mkpath(folder);
        }
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle);
    }
    ~TInstalledBundle() { KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier); }
    TInstalledBundle(const TInstalledBundle&) = delete;
    TInstalledBundle& operator=(const TInstalledBundle&) = delete;

    // Path of a file of the definition folder, e.g. "parts.ini".
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QByteArray read(const QString& name) const
    {
        QFile in(path(name));
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        return in.readAll();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    void append(const QString& name, const QByteArray& bytes) const
    {
        write(name, read(name) + bytes);
    }
    // Every occurrence of `from` replaced; the text must occur.
    void replace(const QString& name, const QByteArray& from, const QByteArray& to) const
    {
        QByteArray bytes = read(name);
        if (!bytes.contains(from))
            qFatal("%s lacks %s", qPrintable(name), from.constData());
        write(name, bytes.replace(from, to));
    }
    void remove(const QString& name) const { QFile::remove(path(name)); }
    // Board XPB300-B1's native block as an earlier definition set had it: its parameters in 33
    // bytes, where the main file's native block (the instrument's) has 64.
    void shrinkB1NativeBlock() const
    {
        const QString file = QStringLiteral("PlugIn/XPB300-B1.tpm");
        replace(file, "\r\nMemSize=64\r\n", "\r\nMemSize=33\r\n");
        replace(file, "info0=4C2000,4C203F,000000,000000,64", "info0=4C2000,4C2020,000000,000000,33");
        replace(file, "BlkPrmSize=63\r\nsize=64\r\n", "BlkPrmSize=32\r\nsize=33\r\n");
    }
    // A file outside the bundle, in the same temporary folder.
    QString scratchPath(const QString& name) const { return m_dir.filePath(name); }

    QString bundle; // the .bundle folder
    QString module; // its Contents folder: the module folder
    QString folder; // module + "/KPEDITOR/KT5_7": the definition folder

private:
    QTemporaryDir m_dir;
};
