#pragma once
// A host's hold on its project while the session runs, as a DAW holds its session: a lock file
// beside the project ("<project's name>.lock", holding the holder's process id), locked with
// flock() for as long as the hold lasts. A second host finds it locked and is told whose it is;
// a lock file that a host left when it crashed is locked by nobody (the system drops a process's
// locks with it) and is taken over. The project file itself is never opened.
//
// The lock file goes beside the file the project path resolves to (resolvedProjectPath: every
// symbolic link followed, one that leads to no file yet too), so that two hosts that name one
// project by two paths meet there, also before the project's first save; it is opened in its
// folder (CProjectPlace), which the hold keeps open, so that it is removed at the end even when
// the folder was renamed meanwhile. Its name fits wherever the project's does: a name too long
// for ".lock" after it is shortened (nameThatFits). The held descriptors close on exec: no child
// of the host keeps the lock.
//
// A new lock file is made exclusively. A file at its name is taken over only when it is one a
// host made (empty, or a process id and a newline) and nobody holds it: any other file there (a
// person's project named "p.kt5proj.lock") is refused and left byte for byte, and anything but a
// regular file is told apart without being opened. Only the file this hold made or took over is
// ever removed; one it made and could not take (a full disk) goes at once.

#include "projectfile.h"

#include <optional>
#include <string>

namespace KtHost {

class CProjectLock {
public:
    enum class Result { Held, InUse, Failed };

    // `projectPath` absolute.
    explicit CProjectLock(const std::string& projectPath);
    // The lock of the project at `place`, in the folder it holds.
    explicit CProjectLock(const CProjectPlace& place);
    // Lets go of a hold (release()).
    ~CProjectLock();
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    // The lock file's path.
    const std::string& path() const { return m_path; }
    bool held() const { return m_file >= 0; }

    // Takes the hold, writing this process's id into the lock file. InUse when another hold has
    // it (`holder` then gets the holder's process id, 0 when the file names none); Failed when the
    // lock file cannot be made or opened (its folder missing, not writable, ...) or a file that
    // is no host's lock is at its name, `error` then says why. Held again when this object
    // already holds it.
    Result acquire(std::string* error, long* holder = nullptr);

    // Removes the lock file, when it is still this hold's, and lets go. Why the file that was
    // this hold's is left (its folder made read-only or immutable meanwhile); empty otherwise.
    std::string release();

private:
    // The hold on the lock file open as `file`, which it closes unless it holds it; none when
    // that file is no longer the lock file (its holder removed it meanwhile): look again.
    // `made`: this attempt made the file.
    std::optional<Result> takeOver(int file, bool made, std::string* error, long* holder);
    bool namesThisFile(int file) const;

    CProjectPlace m_place;
    std::string m_name;
    std::string m_path;
    int m_file = -1;
};

} // namespace KtHost
