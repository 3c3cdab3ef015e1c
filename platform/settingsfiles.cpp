#include "settingsfiles.h"

#include "filestatus.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace KtPlatform {

namespace {

// No settings file of this system comes near it.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

const QString kQtOwnOrganisation = QStringLiteral("QtProject");

struct TSettingsFolder {
    QString path;      // with its trailing "/"
    QString extension; // ".conf" for the native format
};

// The folder QSettings keeps the settings of `format` and `scope` in now (QSettings::setPath may
// have moved it), told by the name it gives settings that do not exist: it says no folder itself.
TSettingsFolder settingsFolder(QSettings::Format format, QSettings::Scope scope)
{
    static const QString organisation = QStringLiteral("kt5_7-settings-folder");
    static const QString application = QStringLiteral("none");
    const QString name = QSettings(format, scope, organisation, application).fileName();
    const QString inside = QLatin1Char('/') + organisation + QLatin1Char('/') + application;
    const qsizetype at = name.lastIndexOf(inside);
    if (at < 0)
        return {};
    return {name.left(at + 1), name.mid(at + inside.size())};
}

// The session's own folder for settings whose files are refused; "/dev/null/" (where nothing can
// be made, so that nothing is read or written) when no temporary folder can be made.
QString sessionFolder()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kt5_7-settings-XXXXXX"));
    return folder.isValid() ? folder.path() + QLatin1Char('/') : QStringLiteral("/dev/null/");
}

// The refused files among `files`; each is said once in the process's life.
QStringList refusedFiles(const QStringList& files)
{
    static QMutex mutex;
    static QSet<QString> said;
    QStringList refused;
    for (const QString& file : files) {
        const QString cause = settingsFileRefusal(file);
        if (cause.isEmpty())
            continue;
        refused << file;
        const QMutexLocker lock(&mutex);
        if (!said.contains(file)) {
            said.insert(file);
            std::fprintf(stderr,
                         "settings: %s is left alone and not read: %s. Settings changed in this "
                         "session are not kept; put a regular file there, or remove it, to keep "
                         "them.\n",
                         QFile::encodeName(file).constData(), cause.toLocal8Bit().constData());
        }
    }
    return refused;
}

QString fileIn(const TSettingsFolder& folder, const QString& organisation,
               const QString& application)
{
    return folder.path + organisation
        + (application.isEmpty() ? QString() : QLatin1Char('/') + application) + folder.extension;
}

} // namespace

QStringList settingsFiles(QSettings::Format format, QSettings::Scope scope,
                          const QString& organisation, const QString& application)
{
    QList<TSettingsFolder> folders;
    if (scope == QSettings::UserScope)
        folders << settingsFolder(format, QSettings::UserScope);
    const TSettingsFolder system = settingsFolder(format, QSettings::SystemScope);
    folders << system;
    // Qt may also read the configuration folders after the user's own ($XDG_CONFIG_DIRS).
    const QStringList configFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (qsizetype i = 1; i < configFolders.size(); ++i) {
        const QString path = configFolders.at(i) + QLatin1Char('/');
        if (path != system.path)
            folders << TSettingsFolder{path, system.extension};
    }
    QStringList files;
    for (const TSettingsFolder& folder : folders) {
        if (folder.path.isEmpty())
            continue;
        if (!application.isEmpty())
            files << fileIn(folder, organisation, application);
        files << fileIn(folder, organisation, QString());
    }
    return files;
}

QString settingsFileRefusal(const QString& path)
{
    QFile file;
    const TFileRead read = openRegularFile(file, path, kMaxSettingsBytes);
    if (!read && read.result != TFileRead::Result::CannotOpen)
        return read.cause;
    const QString lock = path + QStringLiteral(".lock");
    const TFileStatus lockStatus = fileStatus(lock);
    if (!lockStatus.exists || isRegularFile(lockStatus))
        return QString();
    QString kind = notRegularCause(lockStatus.kind);
    kind[0] = kind.at(0).toLower();
    return QStringLiteral("its lock file %1 %2").arg(lock, kind);
}

std::unique_ptr<QSettings> openSettings(QSettings::Format format, QSettings::Scope scope,
                                        const QString& organisation, const QString& application)
{
    if (refusedFiles(settingsFiles(format, scope, organisation, application)).isEmpty())
        return std::make_unique<QSettings>(format, scope, organisation, application);
    const TSettingsFolder own{sessionFolder(), settingsFolder(format, scope).extension};
    return std::make_unique<QSettings>(fileIn(own, organisation, application), format);
}

namespace {

// A folder as QSettings::setPath takes it, which adds the "/".
QString withoutSlash(QString folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

TQtOwnSettings::TQtOwnSettings()
{
    const QString user = settingsFolder(QSettings::NativeFormat, QSettings::UserScope).path;
    const QStringList refused = refusedFiles(
        settingsFiles(QSettings::NativeFormat, QSettings::UserScope, kQtOwnOrganisation, QString()));
    // Only the folder that holds a refused file is pointed elsewhere: a folder that QSettings was
    // given keeps no further system folders ($XDG_CONFIG_DIRS) after it.
    for (const QString& file : refused) {
        if (file.startsWith(user))
            m_userFolder = user;
        else
            m_systemFolder = settingsFolder(QSettings::NativeFormat, QSettings::SystemScope).path;
    }
    if (!m_userFolder.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, withoutSlash(sessionFolder()));
    if (!m_systemFolder.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           withoutSlash(sessionFolder()));
    m_replaced = !refused.isEmpty();
}

TQtOwnSettings::~TQtOwnSettings()
{
    if (!m_userFolder.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, withoutSlash(m_userFolder));
    if (!m_systemFolder.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           withoutSlash(m_systemFolder));
}

} // namespace KtPlatform
