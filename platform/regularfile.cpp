#include "regularfile.h"

#include "filestatus.h"

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KtPlatform {

namespace {

using Result = TFileRead::Result;

TFileRead refused(Result result, QString cause, qint64 size = -1)
{
    TFileRead read;
    read.result = result;
    read.size = size;
    read.cause = std::move(cause);
    return read;
}

// What the path names in place of a regular file, as the cause of the refusal.
QString notRegularCause(mode_t mode)
{
    if (S_ISDIR(mode))
        return systemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a regular file");
    return QStringLiteral("Not a regular file");
}

// Refuses what `st` describes unless it is a regular file within the bound.
bool acceptable(const struct stat& st, qint64 maxBytes, TFileRead& read)
{
    if (!S_ISREG(st.st_mode)) {
        read = refused(Result::NotRegular, notRegularCause(st.st_mode));
        return false;
    }
    if (qint64(st.st_size) > maxBytes) {
        read = refused(Result::TooLarge, systemErrorText(EFBIG), qint64(st.st_size));
        return false;
    }
    return true;
}

} // namespace

TFileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes)
{
    if (file.isOpen())
        file.close();
    const QByteArray name = QFile::encodeName(path);
    TFileRead read;
    struct stat st {};
    // Looked at first, so that a device is never opened (an open may already act on one).
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0)
        return refused(Result::CannotOpen, systemErrorText(path.isEmpty() ? ENOENT : errno));
    if (!acceptable(st, maxBytes, read))
        return read;
    // Without waiting: what the path names may have been replaced by a FIFO since.
    const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return refused(Result::CannotOpen, systemErrorText(errno));
    if (::fstat(handle, &st) != 0) {
        const int error = errno;
        ::close(handle);
        return refused(Result::CannotOpen, systemErrorText(error));
    }
    if (!acceptable(st, maxBytes, read)) {
        ::close(handle);
        return read;
    }
    // A regular file's reads do not wait anyway; the flag is cleared for the reader's sake.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags != -1)
        (void)::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return refused(Result::CannotOpen, file.errorString());
    }
    read.result = Result::Read;
    read.size = qint64(st.st_size);
    return read;
}

TFileRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    TFileRead read = openRegularFile(file, path, maxBytes);
    if (!read)
        return read;
    // Up to the end as it is now, one byte past the bound at the most: a file that grew past
    // it is refused as one that was that large from the start.
    QByteArray all;
    all.reserve(read.size);
    constexpr qint64 kPiece = 64 * 1024;
    for (;;) {
        const qint64 left = maxBytes - all.size();
        const qint64 wanted = left >= kPiece ? kPiece : left + 1;
        const qsizetype before = all.size();
        all.resize(before + wanted);
        const qint64 got = file.read(all.data() + before, wanted);
        if (got < 0)
            return refused(Result::CannotRead, file.errorString(), read.size);
        all.resize(before + got);
        if (all.size() > maxBytes)
            return refused(Result::TooLarge, systemErrorText(EFBIG), read.size);
        if (got == 0)
            break;
    }
    bytes = std::move(all);
    read.size = bytes.size();
    return read;
}

} // namespace KtPlatform
