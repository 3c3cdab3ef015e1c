#pragma once
// The host's project file: the bytes of the plug-in's project chunk exactly as its
// IPersistStream::Save wrote them, nothing before or after. Saving is atomic: the bytes go to a
// temporary file in the same folder, are flushed to the disk and then replace the target in one
// rename, so that a failure at any point leaves the old file as it was.
//
// The project's name is resolved once, when the session starts (CProjectPlace): its folder is
// held open, and the file is read, saved and locked through that folder by its name in it, as
// bytes. A link retargeted or a folder moved, swapped or replaced during the session changes
// nothing; a save writes only the file the session loaded (the same device and inode) or, for a
// new project, makes the file where none is.

#include "hoststream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KtHost {

// The file `path` names, with every symbolic link followed (also one that leads to no file yet:
// the file a save through it would make) and its folder's path made canonical, so that every name
// of one file gives one path. A link that leads to itself gives its own path.
std::string resolvedProjectPath(const std::string& path);

// Where a project's name led when the session started: the folder of the file it resolves to
// (resolvedProjectPath), held open for as long as this lives, and the file's name in it.
class CProjectPlace {
public:
    // `path` absolute.
    explicit CProjectPlace(const std::string& path);
    // The same folder, held by a descriptor of its own.
    CProjectPlace(const CProjectPlace& other);
    CProjectPlace& operator=(const CProjectPlace&) = delete;
    ~CProjectPlace();

    // The folder's descriptor; -1 when it could not be opened, error() then says why.
    int folder() const { return m_folder; }
    int error() const { return m_error; }
    // The folder's path as resolved at the start, and the file's name in it.
    const std::string& folderPath() const { return m_folderPath; }
    const std::string& name() const { return m_name; }
    std::string path() const { return m_folderPath + '/' + m_name; }
    // Where the folder is now: its path may have changed since (moved, renamed). Its path of the
    // start when it cannot be told.
    std::string currentFolderPath() const;
    // Whether the folder was removed since.
    bool folderRemoved() const;

private:
    std::string m_folderPath;
    std::string m_name;
    int m_folder = -1;
    int m_error = 0;
};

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
    // The file at the name now is the one a save may replace (see save()).
    explicit CProjectFile(std::string path);

    const std::string& path() const { return m_path; }
    const CProjectPlace& place() const { return m_place; }
    bool exists() const;

    // A new stream (one reference, the caller's) over the file's bytes, at its start. Null when
    // the file cannot be read, is no regular file (a FIFO or a device is never opened) or is
    // larger than kMaxBytes; `error` then says why and `problem`
    // (when given) names the cause: Unreadable (UnreadableAndReadOnly) for a file this user may
    // not read (nor write). The file read is the one a save may replace.
    CHostStream* read(std::string* error, Problem* problem = nullptr);

    // Whether save() could replace the file, or make it when it does not exist yet (and the file
    // at the name is still the one it may replace, as save() says): opens the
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
    // the system gives it ("No space left on device", ...). Only the file read (or, where none
    // was, none) is replaced, in the folder of the start: a file that another took the name's
    // place of (a link, another file), or one gone from the folder, is refused with its cause.
    bool save(const std::vector<uint8_t>& bytes, std::string* error);

    // Where a session's work goes when this file cannot be written at its end (its folder
    // removed or renamed, a full disk): `bytes` in a new file in the user's data folder
    // (<XDG data home>/kt5_7_host/recovery, made when missing) named after this file and the
    // time, "NAME-YYYYMMDD-HHMMSS.SUFFIX" ("-2", "-3", ... after the time when that is taken;
    // NAME shortened where the whole would not fit the folder's longest name). The file is
    // written and synced under a hidden name first and then linked to its name, which is taken
    // exclusively: it appears whole or not at all, two sessions that end at one moment on
    // projects of one name get a file each, and no file is ever replaced. It records the
    // project's resolved path (kRecoveryProjectAttribute). Its path; empty when the folder or
    // the file cannot be made or written (nothing is left behind), `error` then says why.
    std::string saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const;

    // The extended attribute of a recovery file that holds its project's resolved path.
    static constexpr const char* kRecoveryProjectAttribute = "user.kt5_7_host.project";

    struct Recovery {
        std::string path;
        bool newer;   // than the project (true when it does not exist)
    };
    // This project's recovery files, oldest first: those that record its resolved path (or the
    // path it was given, which may since have been made a link to another file), and
    // those of a file system that keeps no such record (or of a host before) named after this
    // file. A session that could not write this file left its work there.
    std::vector<Recovery> recoveries() const;

    // Test faults: a save fails once this many bytes have been written to the temporary file;
    // `hook` is called after each step of a save or a recovery ("made", "written", "synced",
    // "renamed", "linked"), as a process killed there would stop.
    void failWritesAfter(size_t bytes) { m_writeLimit = bytes; }
    void setStepHook(std::function<void(const char*)> hook) { m_stepHook = std::move(hook); }

private:
    // Why a save may not replace what the name holds now; empty when it may.
    std::string replacedElsewhere() const;

    std::string m_path;
    CProjectPlace m_place;
    // What tells one file from another, also from a file made later under a freed inode: its
    // device, inode, kind and birth time (where the file system keeps one).
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        uint32_t kind = 0;
        int64_t bornSeconds = 0;
        uint32_t bornNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    // The identity of the file open as `handle` (`name` empty) or of `name` in the folder open
    // as `handle`, a link not followed; none where there is nothing (errno then says why).
    static std::optional<Identity> identityAt(int handle, const std::string& name);

    // The file a save may replace; none for a new project.
    std::optional<Identity> m_identity;
    size_t m_writeLimit = SIZE_MAX;
    std::function<void(const char*)> m_stepHook;
};

} // namespace KtHost
