#pragma once
// A file written anew beside the one it replaces and put in its place in one rename, once every
// byte is written and synced to the disk: a failure at any point leaves the old file as it was
// (QSaveFile). Beyond QSaveFile:
// - the new file keeps the old one's mode (QSaveFile widens a read-only mode when the process may
//   write anything, as root may) and, where this process may give them, its owner and group
//   (root would otherwise make the file its own);
// - a write is whole or fails with the system's cause: one cut short (a full disk takes part of
//   a write) goes on until the system says why, where QSaveFile would say "Unknown error";
// - a file this process may not write, a symbolic link that leads to itself, or a device node, a
//   FIFO or a socket (which the rename would each replace by a regular file), is refused at the
//   open with its cause;
// - once renamed, the folder is synced too, so that the new file, not the old one, survives a
//   power loss;
// - every failure leaves its cause, as the system gives it, in cause().

#include "filestatus.h"

#include <QSaveFile>
#include <QString>

namespace KtPlatform {

// Writes all of `data`, going on after a write cut short, so that a failure leaves the system's
// cause in the device's errorString(). False when a write fails or makes no progress.
bool writeWhole(QIODevice& device, const char* data, qint64 length);

class TReplacedFile {
public:
    explicit TReplacedFile(const QString& path);
    // A file not committed is thrown away; the old one stays.
    ~TReplacedFile();
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    // Why the file `path` cannot be replaced, told without making anything: a link that leads to
    // itself, a device node, a FIFO or a socket (a link to one too), a file of the system's own
    // file systems (/proc, /sys), a file this process may not write. Empty where open() may try.
    static QString refusal(const QString& path);
    // Opens the new file beside the old one (unbuffered: each write reaches the system, which
    // answers it). False when it cannot be made: a folder in the file's place, a file or folder
    // this user may not write, one on a read-only file system, a link that leads to itself, a
    // device node or a FIFO (a link to one too), ...
    bool open();
    // The new file, for writers that take a device; their failures are said by cancel().
    QFileDevice& device() { return m_file; }
    bool write(const char* data, qint64 length);
    // The old file's mode and owner given to the new one, then synced and renamed over it, and
    // the folder synced.
    bool commit();
    // Throws the new file away after a failure of a writer of device(); the old file stays.
    void cancel();
    // Why the last step failed, as the system says it; empty when nothing failed, or when a
    // writer stopped for a reason of its own.
    const QString& cause() const { return m_cause; }

private:
    void failed();

    QSaveFile m_file;
    TFileStatus m_old;
    QString m_cause;
};

} // namespace KtPlatform
