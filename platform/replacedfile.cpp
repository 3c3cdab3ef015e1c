#include "replacedfile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace KtPlatform {

bool writeWhole(QIODevice& device, const char* data, qint64 length)
{
    while (length > 0) {
        const qint64 done = device.write(data, length);
        if (done <= 0)
            return false;
        data += done;
        length -= done;
    }
    return true;
}

TReplacedFile::TReplacedFile(const QString& path) : m_file(path)
{
    m_file.setDirectWriteFallback(false);
}

TReplacedFile::~TReplacedFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void TReplacedFile::failed()
{
    if (m_file.error() != QFileDevice::NoError)
        m_cause = m_file.errorString();
}

namespace {

// Syncs the folder that holds `path`, so that the rename that put the file there is on the disk
// too: without it a power loss may bring back the old file. Done after the rename, which cannot
// be taken back, so a folder the system will not sync (some file systems refuse) changes nothing.
void syncFolderOf(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(target.isEmpty() ? path : target).absolutePath();
    const int handle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    (void)::fsync(handle);
    ::close(handle);
}

// Whether `path` (a link followed) is on a file system the system makes up (/proc, /sys, ...):
// its files are regular by their type, but no file can be made beside them.
bool onSystemFileSystem(const QString& path)
{
    struct statfs system {};
    if (::statfs(QFile::encodeName(path).constData(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TReplacedFile::refusal(const QString& path)
{
    const TFileStatus old = fileStatus(path);
    // A symbolic link that leads to itself names no file to replace: the rename would put a
    // regular file in the link's place.
    if (old.error == ELOOP)
        return systemErrorText(ELOOP);
    if (!old.exists || old.isFolder)
        return QString();
    // Only a regular file is written over: the rename would put a regular file in the place of
    // a device node or a FIFO (as root, of /dev/null itself). A folder fails at the open.
    if (!isRegularFile(old))
        return notRegularCause(old.kind);
    if (onSystemFileSystem(path))
        return QStringLiteral("Is a file the system makes (as in /proc or /sys), not one to save "
                              "into");
    // The system's own cause for a file that cannot be written: "Read-only file system",
    // "Permission denied", "Operation not permitted" (an immutable file). Asked for the
    // process's effective identity and powers, the ones the write would use.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return systemErrorText(errno);
    return QString();
}

bool TReplacedFile::open()
{
    const QString path = m_file.fileName();
    m_old = fileStatus(path);
    m_cause = refusal(path);
    if (!m_cause.isEmpty())
        return false;
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    failed();
    return false;
}

bool TReplacedFile::write(const char* data, qint64 length)
{
    if (writeWhole(m_file, data, length))
        return true;
    cancel();
    return false;
}

void TReplacedFile::cancel()
{
    failed();
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool TReplacedFile::commit()
{
    if (m_old.exists && !giveModeAndOwner(m_file.handle(), m_old, &m_cause)) {
        m_file.cancelWriting();
        return false;
    }
    if (m_file.commit()) {
        syncFolderOf(m_file.fileName());
        return true;
    }
    failed();
    return false;
}

} // namespace KtPlatform
