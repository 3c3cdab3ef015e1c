#include "regularfile.h"

#include "filestatus.h"

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <poll.h>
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

// Refuses what `st` describes unless it is a regular file within the bound.
bool acceptable(const struct stat& st, qint64 maxBytes, TFileRead& read)
{
    if (!S_ISREG(st.st_mode)) {
        read = refused(Result::NotRegular, notRegularCause(uint(st.st_mode)));
        return false;
    }
    if (qint64(st.st_size) > maxBytes) {
        read = refused(Result::TooLarge, systemErrorText(EFBIG), qint64(st.st_size));
        return false;
    }
    return true;
}

// Whether a read of `handle` would return at once. Every ordinary file is: only a file whose
// content comes from elsewhere (a kernel's log, a trace) may have none yet.
bool readableNow(int handle)
{
    pollfd wanted{handle, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&wanted, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (wanted.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

QString waitingCause()
{
    return QStringLiteral("Its read would wait for content, as a device's does");
}

// Up to `wanted` bytes of `handle`, opened without waiting; -1 with the cause on a failure, and on
// a read that would have waited.
qint64 readWithoutWaiting(int handle, char* data, qint64 wanted, QString& cause)
{
    ssize_t got;
    do
        got = ::read(handle, data, size_t(wanted));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        cause = errno == EAGAIN || errno == EWOULDBLOCK ? waitingCause() : systemErrorText(errno);
    return qint64(got);
}

} // namespace

TFileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes)
{
    return openRegularFile(file, QFile::encodeName(path), maxBytes);
}

TFileRead openRegularFile(QFile& file, const QByteArray& name, qint64 maxBytes)
{
    if (file.isOpen())
        file.close();
    TFileRead read;
    struct stat st {};
    // Looked at first, so that a device is never opened (an open may already act on one).
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return refused(Result::CannotOpen, systemErrorText(name.isEmpty() ? ENOENT : errno));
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
    // A file of the system may be "regular" and still wait for its content (/proc/kmsg): one
    // with nothing to read now is refused, and the handle stays without waiting, so that a later
    // read that would wait fails in place of waiting.
    if (!readableNow(handle)) {
        ::close(handle);
        return refused(Result::CannotRead, waitingCause(), qint64(st.st_size));
    }
    file.setFileName(QFile::decodeName(name));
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
    return readRegularFile(QFile::encodeName(path), maxBytes, bytes);
}

TFileRead readRegularFile(const QByteArray& systemPath, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    TFileRead read = openRegularFile(file, systemPath, maxBytes);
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
        QString cause;
        const qint64 got = readWithoutWaiting(file.handle(), all.data() + before, wanted, cause);
        if (got < 0)
            return refused(Result::CannotRead, cause, read.size);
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
