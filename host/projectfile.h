#pragma once
// The host's project file: the bytes of the plug-in's project chunk exactly as its
// IPersistStream::Save wrote them, nothing before or after. Saving is atomic: the bytes go to a
// temporary file in the same folder, are flushed to the disk and then replace the target in one
// rename, so that a failure at any point leaves the old file as it was.

#include "hoststream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KtHost {

// The file `path` names, with every symbolic link followed (also one that leads to no file yet:
// the file a save through it would make) and its folder's path made canonical, so that every name
// of one file gives one path. A link that leads to itself gives its own path.
std::string resolvedProjectPath(const std::string& path);

class CProjectFile {
public:
    // A file larger than this is refused: no chunk comes near it (the plug-in's own limit is
    // 16 MiB), and the whole file is read into memory.
    static constexpr size_t kMaxBytes = 64u * 1024u * 1024u;

    // Why the file cannot be used, for the advice: the file's own modes, its folder's, a file
    // system mounted read-only, or anything else (a folder, a FIFO or a device in its place, a
    // missing folder, a failing disk, ...).
    enum class Problem {
        None,
        Unreadable,
        UnreadableAndReadOnly,
        ReadOnly,
        ReadOnlyFolder,
        ReadOnlyFileSystem,
        Other
    };

    // A relative path is made absolute against the current folder of this moment: the file
    // stays the same whatever changes that folder later.
    explicit CProjectFile(std::string path);

    const std::string& path() const { return m_path; }
    bool exists() const;

    // A new stream (one reference, the caller's) over the file's bytes, at its start. Null when
    // the file cannot be read, is no regular file (a FIFO or a device is never opened) or is
    // larger than kMaxBytes; `error` then says why and `problem`
    // (when given) names the cause: Unreadable (UnreadableAndReadOnly) for a file this user may
    // not read (nor write).
    CHostStream* read(std::string* error, Problem* problem = nullptr) const;

    // Whether save() could replace the file, or make it when it does not exist yet: opens the
    // temporary file save() would write beside it and throws it away, leaving the folder as it
    // was. False when the path names a folder, the file is read-only (by its mode, which holds
    // for root too, or to this user), or its folder is missing, no folder or cannot be written;
    // `error` then says why and `problem` (when given) names the cause: ReadOnlyFileSystem for a
    // file system mounted read-only, ReadOnly for a file that is read-only, ReadOnlyFolder for a
    // folder this user may not write in.
    bool checkWritable(std::string* error, Problem* problem = nullptr) const;

    // Replaces the file by `bytes` atomically; the new file keeps the old one's mode and, where
    // this process may give them, its owner and group (a new file gets the default ones). False,
    // the old file untouched, when any step fails; `error` then says which, with the cause as
    // the system gives it ("No space left on device", ...).
    bool save(const std::vector<uint8_t>& bytes, std::string* error) const;

    // Where a session's work goes when this file cannot be written at its end (its folder
    // removed or renamed, a full disk): `bytes` in a new file in the user's data folder
    // (<XDG data home>/kt5_7_host/recovery, made when missing) named after this file and the
    // time, "NAME-YYYYMMDD-HHMMSS.SUFFIX" ("-2", "-3", ... after the time when that is taken).
    // The file is made exclusively: two sessions that end at one moment on projects of one name
    // get a file each, and no file is ever replaced. Its path; empty when the folder or the file
    // cannot be made or written (nothing is left behind), `error` then says why.
    std::string saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const;

    // The recovery files of a project of this file's name that are newer than the file (all of
    // them when it does not exist), oldest first: a session that could not write this file
    // left its work there.
    std::vector<std::string> newerRecoveries() const;

    // Test fault: a save fails once this many bytes have been written to the temporary file.
    void failWritesAfter(size_t bytes) { m_writeLimit = bytes; }

private:
    std::string m_path;
    size_t m_writeLimit = SIZE_MAX;
};

} // namespace KtHost
