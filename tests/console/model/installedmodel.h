#pragma once
// The controller fixture (data/controller) installed in a temporary plug-in bundle, which is
// registered as the plug-in's bundle while the object lives. The main definition file gets each
// text of `from` replaced by the text of `to` at the same index. Each installation has paths of
// its own, so the process-wide parse cache never serves an earlier variant.

#include "corefoundation.h"
#include "deffixture.h"
#include "utilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

class Installation {
public:
    explicit Installation(const QByteArrayList& from = {}, const QByteArrayList& to = {},
                          bool withMainFile = true)
    {
        const QString bundle = m_dir.filePath(QStringLiteral("KT5_7_PTE.bundle"));
        module = bundle + QStringLiteral("/Contents");
        QDir().mkpath(module + QStringLiteral("/Resources"));
        const QString source = DefFixture::path("controller");
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = module + file.mid(source.size());
            QDir().mkpath(QFileInfo(target).path());
            if (file.endsWith(QStringLiteral("VEKT5_7.tpm"))) {
                if (withMainFile)
                    writeVariant(target, from, to);
            } else {
                QFile::copy(file, target);
            }
        }
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle);
    }
    ~Installation() { KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString module;

private:
    static void writeVariant(const QString& target, const QByteArrayList& from,
                             const QByteArrayList& to)
    {
        QByteArray bytes = DefFixture::read("controller/KPEDITOR/KT5_7/VEKT5_7.tpm");
        for (qsizetype i = 0; i < from.size(); ++i) {
            if (!bytes.contains(from.at(i)))
                qFatal("controller fixture lacks %s", from.at(i).constData());
            bytes.replace(from.at(i), to.at(i));
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write controller fixture");
    }

    QTemporaryDir m_dir;
};
