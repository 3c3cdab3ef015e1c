#pragma once
// Every file the system reads goes through here: it must be a regular file (a symbolic link
// followed), and it is read with a bound fit for its kind. A FIFO would block an ordinary open
// until some program writes to it, and a device such as /dev/zero never ends while saying its
// size is 0; both are refused at once, before any byte is read, with a cause a person can act on.
// A file of the system may be regular by its type and still wait for its content (/proc/kmsg):
// it is read without waiting, and refused where a read would wait.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace KtPlatform {

struct TFileRead {
    enum class Result { Read, CannotOpen, NotRegular, TooLarge, CannotRead };
    Result result = Result::CannotOpen;
    // The file's size at the open, or -1 where nothing was opened.
    qint64 size = -1;
    // Why the file was refused: the system's text for a failed open or read ("Permission
    // denied", "Too many levels of symbolic links"), what the path names in place of a file
    // ("Is a named pipe (FIFO), not a regular file"), or "File too large" past the bound.
    QString cause;

    explicit operator bool() const { return result == Result::Read; }
};

// Opens `path` in `file` for reading when it names a regular file of at most `maxBytes` bytes.
// The path is looked at before it is opened and the open handle again after (without waiting,
// so that a FIFO put there meanwhile cannot block): the file checked is the file read. The file
// stays open without waiting: a read that would wait fails in place of waiting.
TFileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes);

// The same for a path given as the system's bytes (a name from the command line), which need not
// be UTF-8: the file opened is the one those bytes name, never the one Qt's text of them would
// (U+FFFD in place of each byte that is not UTF-8). `file` is named by Qt's text of the path.
TFileRead openRegularFile(QFile& file, const QByteArray& systemPath, qint64 maxBytes);

// The whole of the regular file `path` in `bytes`, at most `maxBytes` of them: a file that grows
// past them while it is read is refused too. `bytes` is left empty on a refusal.
TFileRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
TFileRead readRegularFile(const QByteArray& systemPath, qint64 maxBytes, QByteArray& bytes);

} // namespace KtPlatform
