#include "projectlock.h"

#include "filestatus.h"
#include "replacedfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KtHost {

namespace {

// How often the lock file may change under a starting host (made, then removed by its ending
// holder) before it gives up.
constexpr int kAttempts = 8;

std::string lockCause(int error)
{
    return std::strerror(error);
}

void setLockError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Where the link `name` in the folder open as `folder` leads; empty when it cannot be read.
std::string linkTargetAt(int folder, const std::string& name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? std::string(target, size_t(length))
                                                        : std::string();
}

// What is at the lock's name where a lock of this host's would be, said with what becomes of it:
// the host makes its lock only as a regular file of its own, and follows no link to make one.
std::string notALock(mode_t kind, const std::string& linkTarget)
{
    std::string what;
    if (S_ISLNK(kind))
        what = "a symbolic link" + (linkTarget.empty() ? std::string() : " to " + linkTarget);
    else if (S_ISDIR(kind))
        what = "a folder";
    else if (S_ISFIFO(kind))
        what = "a named pipe (FIFO)";
    else if (S_ISCHR(kind) || S_ISBLK(kind))
        what = "a device";
    else if (S_ISSOCK(kind))
        what = "a socket";
    else
        what = "a file that is not a regular file";
    return what + " is at its name, no lock of this host's; it is left as it was";
}

} // namespace

CProjectLock::CProjectLock(const std::string& projectPath) : CProjectLock(CProjectPlace(projectPath))
{
}

CProjectLock::CProjectLock(const CProjectPlace& place)
    : m_place(place),
      m_name(KtPlatform::nameThatFits(
          place.name(), ".lock",
          m_place.folder() < 0 ? size_t(NAME_MAX) : KtPlatform::longestName(m_place.folder()))),
      m_path(place.folderPath() + '/' + m_name)
{
}

CProjectLock::~CProjectLock()
{
    release();
}

CProjectLock::Result CProjectLock::acquire(std::string* error, long* holder)
{
    if (holder)
        *holder = 0;
    if (held())
        return Result::Held;
    const auto failed = [&](int cause) {
        setLockError(error, "cannot make the project's lock file " + printedName(m_path) + ": "
                                + lockCause(cause));
        release();
        return Result::Failed;
    };
    if (m_place.folder() < 0)
        return failed(m_place.error());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The lock file of a host before, told apart without opening it (a device or a FIFO at
        // its name is never opened, a link never followed), or a new one.
        uint kind = 0;
        bool made = false;
        int file = KtPlatform::openRegularFileAt(m_place.folder(), m_name, O_RDWR | O_NONBLOCK, &kind);
        if (file < 0 && errno == ENOENT) {
            file = ::openat(m_place.folder(), m_name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            made = file >= 0;
        }
        if (file < 0 && kind != 0) {
            setLockError(error, "cannot make the project's lock file " + printedName(m_path) + ": "
                                    + notALock(kind, linkTargetAt(m_place.folder(), m_name)));
            release();
            return Result::Failed;
        }
        if (file < 0) {
            if (errno == EEXIST)
                continue;
            return failed(errno);
        }
        if (const std::optional<Result> result = takeOver(file, made, error, holder)) {
            if (*result != Result::Held)
                release();
            return *result;
        }
    }
    setLockError(error, "cannot make the project's lock file " + printedName(m_path)
                            + ": other hosts kept making and removing it");
    release();
    return Result::Failed;
}

std::optional<CProjectLock::Result> CProjectLock::takeOver(int file, bool made,
                                                           std::string* error, long* holder)
{
    // A lock file this attempt made goes again when it cannot be this hold's (a full disk takes
    // no process id): nothing of a refused start is left.
    const auto giveUp = [&] {
        if (made && namesThisFile(file))
            ::unlinkat(m_place.folder(), m_name.c_str(), 0);
        ::close(file);
    };
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        const int cause = errno;
        giveUp();
        setLockError(error, "cannot make the project's lock file " + printedName(m_path) + ": "
                                + lockCause(cause));
        return Result::Failed;
    }
    // A host's lock holds its holder's id, or nothing yet (its holder writes the id right after
    // it made the file): a file at the name that holds anything else is a person's.
    char text[32] = {};
    const ssize_t read = ::pread(file, text, sizeof text - 1, 0);
    const std::string content(text, size_t(std::max<ssize_t>(read, 0)));
    const bool isALock = read >= 0 && size_t(read) < sizeof text - 1
        && (content.empty()
            || (content.size() > 1 && content.back() == '\n'
                && content.find_first_not_of("0123456789") == content.size() - 1));
    if (!isALock) {
        ::close(file);
        setLockError(error, "cannot make the project's lock file " + printedName(m_path)
                                + ": a file at its name is no lock of this host's (it holds "
                                + std::to_string(status.st_size)
                                + " bytes, not a process id); it is left as it was");
        return Result::Failed;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        if (cause != EWOULDBLOCK) {
            giveUp();
            setLockError(error, "cannot lock the project's lock file " + printedName(m_path) + ": "
                                    + lockCause(cause));
            return Result::Failed;
        }
        // A host that looks right after the holder made the file finds no id yet.
        ::close(file);
        if (holder && read > 0)
            *holder = std::strtol(text, nullptr, 10);
        return Result::InUse;
    }
    // The file of a holder that removed it as it ended holds nothing any more.
    if (!namesThisFile(file)) {
        ::close(file);
        return std::nullopt;
    }
    // Emptied first: a host that looks meanwhile finds no id or the whole of this one, never a
    // mix of two that is no lock's.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, id.data(), id.size(), 0) != ssize_t(id.size())) {
        const int cause = errno;
        giveUp();
        setLockError(error, "cannot write the project's lock file " + printedName(m_path) + ": "
                                + lockCause(cause));
        return Result::Failed;
    }
    m_file = file;
    return Result::Held;
}

bool CProjectLock::namesThisFile(int file) const
{
    struct stat opened {}, named {};
    return ::fstat(file, &opened) == 0
        && ::fstatat(m_place.folder(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::string CProjectLock::release()
{
    if (m_file < 0)
        return {};
    std::string kept;
    // Removed while it is still locked: a host that opened it meanwhile finds it gone.
    if (namesThisFile(m_file) && ::unlinkat(m_place.folder(), m_name.c_str(), 0) != 0)
        kept = "the project's lock file " + printedName(m_path) + " could not be removed: "
            + lockCause(errno) + "; no host holds it now, so it may be removed";
    ::close(m_file);
    m_file = -1;
    return kept;
}

} // namespace KtHost
