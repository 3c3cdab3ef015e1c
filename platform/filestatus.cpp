/*
 * Turns what stat reports into one plain record, and builds on that the questions asked before a
 * file is opened or replaced. Lookups by path and by open folder both go through statusOf, so a
 * failed call yields a record that carries only its error number. The permission bits and the kind
 * of file are kept apart, and the later checks read them from the record without going back to the
 * disk.
 */
#include "filestatus.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace KtPlatform {

namespace {

TFileStatus statusOf(int failed, const struct stat& st)
{
    TFileStatus status;
    // On failure st is not read: size stays -1 and exists false.
    if (failed) {
        status.error = failed;
        return status;
    }
    status.exists = true;
    status.isFolder = S_ISDIR(st.st_mode);
    status.size = qint64(st.st_size);
    status.inode = quint64(st.st_ino);
    // Whole milliseconds, the rest cut off: 5 s and 250999999 ns give 5250.
    status.modifiedMsecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    status.changedNsecs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // One st_mode is split in two: 0100644 gives mode 0644 here and kind 0100000 below.
    status.mode = uint(st.st_mode & 07777);
    status.kind = uint(st.st_mode & S_IFMT);
    status.owner = uint(st.st_uid);
    status.group = uint(st.st_gid);
    return status;
}

} // namespace

TFileStatus fileStatus(const QString& path)
{
    struct stat st {};
    if (path.isEmpty())
        return statusOf(ENOENT, st);
    return statusOf(::stat(QFile::encodeName(path).constData(), &st) == 0 ? 0 : errno, st);
}

TFileStatus fileStatusAt(int folder, const std::string& name)
{
    struct stat st {};
    return statusOf(::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno, st);
}

int openRegularFileAt(int folder, const std::string& name, int flags, uint* kind)
{
    if (kind)
        *kind = 0;
    // An O_PATH handle pins the file for fstat but cannot read or write it, hence the second open
    // through /proc/self/fd. That entry is itself a link, so O_NOFOLLOW in flags would make the
    // second open fail.
    const int look = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0)
        return -1;
    struct stat st {};
    int file = -1;
    int error = 0;
    if (::fstat(look, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        if (kind)
            *kind = uint(st.st_mode & S_IFMT);
    } else {
        // The file the handle holds, whatever is at the name now.
        file = ::open(("/proc/self/fd/" + std::to_string(look)).c_str(),
                      flags | O_NOCTTY | O_CLOEXEC);
        error = file < 0 ? errno : 0;
    }
    ::close(look);
    // Set after close, which may change errno itself; 0 with a result of -1 means another kind of
    // file.
    errno = error;
    return file;
}

bool isOnReadOnlyFileSystem(const QString& path)
{
    struct statvfs fs {};
    const QFileInfo file(path);
    // For a file yet to be created its folder is asked; if that is missing too, statvfs fails and
    // the answer is false.
    const QString existing = file.exists() ? file.absoluteFilePath() : file.absolutePath();
    return ::statvfs(QFile::encodeName(existing).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

bool isReadOnlyByMode(const TFileStatus& status)
{
    // 0444 is read-only, 0464 is not, as one write bit is enough; a missing file is not read-only.
    return status.exists && (status.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool giveModeAndOwner(int handle, const TFileStatus& status, QString* cause)
{
    // The owner first: a change of owner clears the set-user and set-group bits, which the mode
    // then gives back. An owner this process may not give is left; a group it may, still given.
    if (::fchown(handle, uid_t(status.owner), gid_t(status.group)) != 0)
        (void)::fchown(handle, uid_t(-1), gid_t(status.group));
    // Only this call decides the result; a refused owner or group goes unreported.
    if (::fchmod(handle, mode_t(status.mode)) == 0)
        return true;
    if (cause)
        *cause = systemErrorText(errno);
    return false;
}

bool isRegularFile(const TFileStatus& status)
{
    return status.exists && S_ISREG(status.kind);
}

QString notRegularCause(uint kind)
{
    if (S_ISDIR(kind))
        return systemErrorText(EISDIR);
    if (S_ISFIFO(kind))
        return QStringLiteral("Is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(kind) || S_ISBLK(kind))
        return QStringLiteral("Is a device, not a regular file");
    if (S_ISSOCK(kind))
        return QStringLiteral("Is a socket, not a regular file");
    // Reached by a symbolic link, among others.
    return QStringLiteral("Not a regular file");
}

// Qt's own text for the number, as its file errors give it.
QString systemErrorText(int error)
{
    return qt_error_string(error);
}

} // namespace KtPlatform
