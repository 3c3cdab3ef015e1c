#pragma once
// The host's project file: the bytes of the plug-in's project chunk exactly as its
// IPersistStream::Save wrote them, nothing before or after. Saving is atomic: the bytes go to a
// temporary file in the same folder, are flushed to the disk and then replace the target in one
// rename, so that a failure at any point leaves the old file as it was.
//
// The project's name is resolved once, when the session starts (CProjectPlace): its folder is
// held open, and the file is read, saved and locked through that folder by its name in it, as
// bytes. A link retargeted or a folder moved, swapped or replaced during the session changes
// nothing; a save writes only the file the session loaded, which it holds open so that no later
// file gets its inode (the same device and inode), or, for a new project, makes the file where
// none is.

#include "hoststream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KtHost {

// `name` (a path, a file's name) as one piece of a line of the host's output: as it stands, or,
// where it holds a control character (a newline would split the line), in double quotes as the
// script language writes a quoted word, with \" for a quote and \\ for a backslash, and \n, \t,
// \r or \xHH for a control character.
std::string printedName(const std::string& name);

// The file `path` names, with every symbolic link followed (also one that leads to no file yet:
// the file a save through it would make) and its folder's path made canonical, so that every name
// of one file gives one path. A link that leads to itself gives its own path.
std::string resolvedProjectPath(const std::string& path);

// Where a project's name led when the session started: the folder of the file it resolves to
// (resolvedProjectPath), held open for as long as this lives, and the file's name in it. A name
// that leads to no file's name (one that ends in "/", or "/") holds no folder: error() is then
// EISDIR.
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
    // Where the folder is now: its path may have changed since (moved, renamed). None when it
    // cannot be told: the system gives no path (moved deeper than PATH_MAX), or the path it gives
    // leads elsewhere now (another folder mounted over it).
    std::optional<std::string> currentFolderPath() const;
    // Whether the folder was removed since.
    bool folderRemoved() const;

private:
    std::string m_folderPath;
    std::string m_name;
    int m_folder = -1;
    int m_error = 0;
};

// What tells one file from another: its device, inode, kind and birth time (where the file
// system keeps one).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t kind = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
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
    ~CProjectFile();
    CProjectFile(const CProjectFile&) = delete;
    CProjectFile& operator=(const CProjectFile&) = delete;

    const std::string& path() const { return m_path; }
    // The path as the host's output names it (printedName).
    std::string shownPath() const { return printedName(m_path); }
    const CProjectPlace& place() const { return m_place; }
    // Whether anything is at the file's name (a link is not followed: a link there is something).
    bool exists() const;

    // A new stream (one reference, the caller's) over the file's bytes, at its start. Null when
    // the file cannot be read, is no regular file (a FIFO or a device is never opened) or is
    // larger than kMaxBytes, or a link (one put at the name after the start: the name was
    // resolved then); `error` then says why and `problem` (when given) names the cause:
    // Unreadable (UnreadableAndReadOnly) for a file this user may not read (nor write). The file
    // read is the one a save may replace.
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
    // (recoveryFolder(), made when missing) named after the file the project's name resolves to
    // and the time, "NAME-YYYYMMDD-HHMMSS.SUFFIX" ("-2", "-3", ... after the time when that is
    // taken; NAME shortened where the whole would not fit the folder's longest name). The file is
    // written under a hidden name first, tied to its project (below), synced, and then linked to
    // its name, which is taken exclusively: it appears whole or not at all, two sessions that end
    // at one moment on projects of one name get a file each, and no file is ever replaced. Its
    // path; empty when the folder or the file cannot be made or written (nothing is left behind),
    // `error` then says why.
    //
    // A recovery file is tied to the project it was written for by the project's resolved path:
    // in its extended attribute kRecoveryProjectAttribute or, where the file system keeps none
    // (ramfs) or none that long (a path of about 4,000 bytes on ext4), in a record beside it in
    // the recovery folder, ".INODE.project", that names the file by its inode and birth time.
    // Both hold only for the file written: a recovery file taken as a project and saved is a new
    // file, tied to nothing.
    std::string saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const;

    // The extended attribute of a recovery file that holds its project's resolved path.
    static constexpr const char* kRecoveryProjectAttribute = "user.kt5_7_host.project";

    // <XDG data home>/kt5_7_host/recovery, as the bytes the environment gives.
    static std::string recoveryFolder();

    struct Recovery {
        std::string path;
        // How it stands to what the project holds now.
        enum class Standing {
            Newer,      // the project was last written before it, or holds no file to compare
            Same,       // the project holds the same bytes
            SavedSince  // the project was written since with other bytes
        } standing;
    };
    // This project's recovery files, oldest first: those tied to its resolved path (or to the
    // path it was given, which may since have been made a link to another file). A session that
    // could not write this file left its work there.
    std::vector<Recovery> recoveries() const;

    // What a start leaves of the files earlier hosts made and could not finish (killed), once no
    // host writes into the recovery folder: a hidden recovery file written whole (it is tied) is
    // linked to its name, one cut short removed, and records whose file has gone removed. How
    // many of each; nothing when a host is writing there now.
    struct Tidied {
        std::vector<std::string> linked;
        int removed = 0;
    };
    static Tidied tidyRecoveryFolder();

    // Removes the hidden temporaries that saves of this project killed before their end left
    // beside it; the caller holds the project's lock, so that no save of it runs. How many.
    int removeSaveLeftovers() const;

    // Test faults: a save fails once this many bytes have been written to the temporary file;
    // `hook` is called after each step of a save or a recovery ("made", "written", "synced",
    // "renamed", "linked"), as a process killed there would stop. A recovery is tied to its
    // project by "written".
    void failWritesAfter(size_t bytes) { m_writeLimit = bytes; }
    void setStepHook(std::function<void(const char*)> hook) { m_stepHook = std::move(hook); }

private:
    // Why a save may not replace what the name holds now; empty when it may.
    std::string replacedElsewhere() const;
    // Holds the file open as `handle` (O_PATH) as the one a save may replace, letting go of the
    // one held before.
    void hold(int handle);

    std::string m_path;
    CProjectPlace m_place;
    // The file a save may replace, held open for as long as this lives so that its inode is not
    // given to a file made later at its name, whatever the file system keeps; -1 for a new
    // project. Its identity: device, inode, kind and birth time (where the file system keeps one).
    int m_held = -1;
    FileIdentity m_identity;
    size_t m_writeLimit = SIZE_MAX;
    std::function<void(const char*)> m_stepHook;
};

} // namespace KtHost
