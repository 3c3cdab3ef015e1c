#pragma once
// What the file system says of a file: enough to tell one state of it from another (another
// program that writes a file anew gives it another inode, and any change of its content, mode or
// owner a new change time, whatever it does to the modification time), and its mode and owner,
// which a file that replaces it keeps.

#include <QString>
#include <QtGlobal>

#include <string>

namespace KtPlatform {

struct TFileStatus {
    bool exists = false;
    bool isFolder = false;
    qint64 size = -1;
    quint64 inode = 0;
    qint64 modifiedMsecs = 0; // since the epoch
    qint64 changedNsecs = 0;  // the last change of content, mode, owner or links, since the epoch
    uint mode = 0;            // the permission bits (07777)
    uint kind = 0;            // the kind of file: stat's S_IFMT bits (S_IFREG, S_IFIFO, ...)
    uint owner = 0;
    uint group = 0;
    int error = 0; // why there is none, as the system's error number (ENOENT, ELOOP, ...)
};

// The status of the file a path names (a symbolic link is followed); exists is false when
// there is none.
TFileStatus fileStatus(const QString& path);

// The status of `name` in the folder open as `folder`, a symbolic link not followed (its kind
// is then S_IFLNK).
TFileStatus fileStatusAt(int folder, const std::string& name);

// Opens `name` in the folder open as `folder` with `flags` (O_RDONLY, O_RDWR, ...) only where it
// is a regular file, a link not followed. What is there is told apart without opening it: it is
// looked at through a handle that opens nothing (O_PATH), and only that very file is then opened,
// so that a device or a FIFO put at the name meanwhile is never opened. -1 otherwise, errno then
// says why; for a file of another kind errno is 0 and `kind` (when given) gets its kind (stat's
// S_IFMT bits: S_IFLNK for a link).
int openRegularFileAt(int folder, const std::string& name, int flags, uint* kind = nullptr);

// Whether the file system that holds `path` (or would hold it: its folder) is mounted read-only.
bool isOnReadOnlyFileSystem(const QString& path);

// Whether the mode lets nobody write the file. Root may write it all the same: this is the
// file's own word, not what this process could do.
bool isReadOnlyByMode(const TFileStatus& status);

// Gives the open file `handle` the owner and group of `status` where this process may (root
// may give any; a user only a group of its own, and no other owner), then its mode. False when
// the mode cannot be given; `cause` then says why as the system does.
bool giveModeAndOwner(int handle, const TFileStatus& status, QString* cause);

// Whether the status is that of a regular file: no folder, device node, FIFO or socket.
bool isRegularFile(const TFileStatus& status);

// What a file of `kind` (stat's S_IFMT bits) is in place of a regular file, as the cause of its
// refusal: "Is a named pipe (FIFO), not a regular file", "Is a device, not a regular file", ...
QString notRegularCause(uint kind);

// The system's text for an error number, e.g. "No space left on device".
QString systemErrorText(int error);

} // namespace KtPlatform
