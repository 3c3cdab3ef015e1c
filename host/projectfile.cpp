#include "projectfile.h"

#include "regularfile.h"
#include "replacedfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace KtHost {

namespace {

// A file reached through the process's own descriptor of it (/proc/self/fd/N): any bytes of a
// name reach it, where Qt would turn bytes that are not UTF-8 into U+FFFD, another name; and the
// file is the one the descriptor holds, whatever is at its name now.
std::string descriptorName(int handle)
{
    return "/proc/self/fd/" + std::to_string(handle);
}

// A descriptor closed when this goes.
class THandle {
public:
    explicit THandle(int handle) : m_handle(handle) {}
    ~THandle()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    int get() const { return m_handle; }
    int release() { return std::exchange(m_handle, -1); }

private:
    int m_handle;
};

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The file's folder is resolved once, when the session starts: a change of the process's
// current folder later (by anything in it) cannot move the project elsewhere.
std::string absolutePath(const std::string& path)
{
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    return path.empty() || failed ? path : absolute.string();
}

void setProblem(CProjectFile::Problem* problem, CProjectFile::Problem value)
{
    if (problem)
        *problem = value;
}

// The identity of the file open as `handle` (`name` empty) or of `name` in the folder open as
// `handle`, a link not followed; none where there is nothing (errno then says why).
std::optional<FileIdentity> identityAt(int handle, const std::string& name)
{
    struct statx status {};
    if (::statx(handle, name.c_str(), name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_BTIME, &status)
        != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = (uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    identity.kind = status.stx_mode & S_IFMT;
    if (status.stx_mask & STATX_BTIME) {
        identity.bornSeconds = status.stx_btime.tv_sec;
        identity.bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

// The names in the folder open as `folder`; none where it cannot be listed.
std::vector<std::string> namesIn(int folder)
{
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(entries);
    return names;
}

} // namespace

namespace {

bool isControl(char byte)
{
    return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f;
}

} // namespace

std::string printedName(const std::string& name)
{
    if (std::none_of(name.begin(), name.end(), isControl))
        return name;
    std::string quoted = "\"";
    for (const char byte : name) {
        switch (byte) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (isControl(byte)) {
                char code[5];
                std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(byte));
                quoted += code;
            } else {
                quoted += byte;
            }
        }
    }
    return quoted + '"';
}

std::string resolvedProjectPath(const std::string& path)
{
    namespace fs = std::filesystem;
    // As many links as the system itself follows in one path.
    constexpr int kMostLinks = 40;
    fs::path current = path;
    for (int followed = 0;; ++followed) {
        std::error_code failed;
        fs::path folder = fs::weakly_canonical(current.parent_path(), failed);
        if (failed || folder.empty())
            folder = current.parent_path();
        const fs::path named = folder / current.filename();
        if (followed == kMostLinks || !fs::is_symlink(fs::symlink_status(named, failed)))
            return named.string();
        const fs::path target = fs::read_symlink(named, failed);
        if (failed)
            return named.string();
        current = target.is_absolute() ? target : folder / target;
    }
}

namespace {

int openFolder(const std::string& path)
{
    int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this user may pass but not list is still held, without its sync.
    if (folder < 0 && errno == EACCES)
        folder = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder;
}

} // namespace

CProjectPlace::CProjectPlace(const std::string& path)
{
    const std::filesystem::path resolved = resolvedProjectPath(path);
    m_folderPath = resolved.parent_path().string();
    m_name = resolved.filename().string();
    // A name that ends in "/" names a folder, which no save could replace: nothing is made or
    // held for it.
    if (m_name.empty()) {
        m_error = EISDIR;
        return;
    }
    m_folder = openFolder(m_folderPath);
    m_error = m_folder < 0 ? errno : 0;
}

CProjectPlace::CProjectPlace(const CProjectPlace& other)
    : m_folderPath(other.m_folderPath), m_name(other.m_name),
      m_folder(other.m_folder < 0 ? -1 : ::fcntl(other.m_folder, F_DUPFD_CLOEXEC, 0)),
      m_error(other.m_folder < 0 ? other.m_error : m_folder < 0 ? errno : 0)
{
}

CProjectPlace::~CProjectPlace()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

bool CProjectPlace::folderRemoved() const
{
    struct stat status {};
    return m_folder >= 0 && ::fstat(m_folder, &status) == 0 && status.st_nlink == 0;
}

std::optional<std::string> CProjectPlace::currentFolderPath() const
{
    if (m_folder < 0)
        return std::nullopt;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(descriptorName(m_folder).c_str(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target || target[0] != '/')
        return std::nullopt;
    // The path the system gives is the folder's only while it leads there.
    const std::string path(target, size_t(length));
    struct stat held {}, named {};
    if (::fstat(m_folder, &held) != 0 || ::stat(path.c_str(), &named) != 0
        || held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return std::nullopt;
    return path;
}

CProjectFile::CProjectFile(std::string path) : m_path(absolutePath(path)), m_place(m_path)
{
    if (m_place.folder() >= 0)
        hold(::openat(m_place.folder(), m_place.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

CProjectFile::~CProjectFile()
{
    hold(-1);
}

void CProjectFile::hold(int handle)
{
    if (m_held >= 0)
        ::close(m_held);
    m_held = handle;
    const std::optional<FileIdentity> identity =
        handle < 0 ? std::nullopt : identityAt(handle, {});
    if (handle >= 0 && !identity) {
        ::close(handle);
        m_held = -1;
    }
    m_identity = identity.value_or(FileIdentity{});
}

bool CProjectFile::exists() const
{
    // A link is there too, also one that leads nowhere or to itself: the read says why it cannot
    // be used, where a missing file would be made anew in the link's place.
    struct stat status {};
    return m_place.folder() >= 0
        && ::fstatat(m_place.folder(), m_place.name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CProjectFile::checkWritable(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    const auto refused = [&](const std::string& cause, Problem why) {
        setError(error, "cannot save the project file " + shownPath() + ": " + cause);
        setProblem(problem, why);
        return false;
    };
    if (m_place.folder() < 0)
        return refused(std::strerror(m_place.error()),
                       m_place.error() == EROFS ? Problem::ReadOnlyFileSystem : Problem::Other);
    // Only the file the session loaded is written (see save()).
    if (const std::string elsewhere = replacedElsewhere(); !elsewhere.empty())
        return refused(elsewhere, Problem::Other);
    // The file's own word, for every user: root could write it all the same.
    const KtPlatform::TFileStatus status =
        KtPlatform::fileStatusAt(m_place.folder(), m_place.name());
    if (KtPlatform::isRegularFile(status) && KtPlatform::isReadOnlyByMode(status))
        return refused("it is read-only (mode "
                           + QString::number(status.mode, 8).rightJustified(4, u'0').toStdString()
                           + ")",
                       Problem::ReadOnly);
    // The temporary file a save would write, thrown away.
    KtPlatform::TReplacedFileInFolder file(m_place.folder(), m_place.name());
    if (!file.open()) {
        const bool denied = file.error() == EACCES || file.error() == EPERM;
        return refused(file.cause().toStdString(),
                       file.error() == EROFS             ? Problem::ReadOnlyFileSystem
                           : denied && file.targetRefused() ? Problem::ReadOnly
                           : denied                         ? Problem::ReadOnlyFolder
                                                            : Problem::Other);
    }
    file.cancel();
    return true;
}

CHostStream* CProjectFile::read(std::string* error, Problem* problem)
{
    setProblem(problem, Problem::None);
    const auto refused = [&](const std::string& cause, Problem why) -> CHostStream* {
        setError(error, "cannot read the project file " + shownPath() + ": " + cause);
        setProblem(problem, why);
        return nullptr;
    };
    if (m_place.folder() < 0)
        return refused(std::strerror(m_place.error()), Problem::Other);
    // Opened without acting on the file (no wait for a FIFO's writer, no device opened), and a
    // link not followed: the name was resolved at the start, so a link at it now (or one that
    // leads to itself) is no project's file.
    THandle look(::openat(m_place.folder(), m_place.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (look.get() < 0)
        return refused(std::strerror(errno), Problem::Other);
    struct stat status {};
    if (::fstat(look.get(), &status) == 0 && S_ISLNK(status.st_mode))
        return refused(std::strerror(ELOOP), Problem::Other);
    // A FIFO or a device in the file's place is refused before it is opened: nothing waits for
    // a writer or reads on without end.
    QByteArray bytes;
    const KtPlatform::TFileRead read = KtPlatform::readRegularFile(
        QByteArray::fromStdString(descriptorName(look.get())), qint64(kMaxBytes), bytes);
    if (read.result == KtPlatform::TFileRead::Result::TooLarge) {
        // A file that grew while it was read, or one of the system's that says a size it does
        // not hold (/proc), is past the bound by what was read, not by its size.
        setError(error, "the project file " + shownPath()
                            + (read.size > qint64(kMaxBytes)
                                   ? " has " + std::to_string(read.size) + " bytes"
                                   : " gave more than " + std::to_string(kMaxBytes)
                                       + " bytes when it was read (its size said "
                                       + std::to_string(read.size) + ")")
                            + ", more than a project chunk can have");
        return nullptr;
    }
    if (!read) {
        const bool isFile = S_ISREG(status.st_mode);
        const auto allowed = [&](int mode) {
            return ::faccessat(m_place.folder(), m_place.name().c_str(), mode, 0) == 0;
        };
        return refused(read.cause.toStdString(), !isFile || allowed(R_OK) ? Problem::Other
                                                 : allowed(W_OK)          ? Problem::Unreadable
                                                                   : Problem::UnreadableAndReadOnly);
    }
    // The file read is the one a save replaces, held from now on.
    hold(look.release());
    return new CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string CProjectFile::replacedElsewhere() const
{
    const std::optional<FileIdentity> now = identityAt(m_place.folder(), m_place.name());
    if (!now && errno != ENOENT)
        return std::strerror(errno);
    if (m_held < 0)
        return now ? "a file this session did not make was put at its name during the session"
                   : std::string();
    if (!now && m_place.folderRemoved())
        return "its folder " + printedName(m_place.folderPath()) + " was removed during the session";
    if (!now) {
        const std::optional<std::string> folder = m_place.currentFolderPath();
        return "the file this session loaded is no longer in its folder "
            + (folder ? printedName(*folder)
                      : "(" + printedName(m_place.folderPath())
                          + " at the start; its path now cannot be told)")
            + " (removed or moved away during the session)";
    }
    if (*now != m_identity)
        return "its name now leads to another file than the one this session loaded (it was"
               " replaced during the session)";
    return {};
}

bool CProjectFile::save(const std::vector<uint8_t>& bytes, std::string* error)
{
    const auto failed = [&](const std::string& reason) {
        setError(error, "cannot save the project file " + shownPath() + ": " + reason
                            + "; the file is left as it was");
        return false;
    };
    if (m_place.folder() < 0) {
        setError(error, "cannot save the project file " + shownPath() + ": "
                            + std::strerror(m_place.error()));
        return false;
    }
    if (const std::string elsewhere = replacedElsewhere(); !elsewhere.empty())
        return failed(elsewhere);
    KtPlatform::TReplacedFileInFolder file(m_place.folder(), m_place.name());
    file.setStepHook(m_stepHook);
    if (!file.open()) {
        setError(error, "cannot save the project file " + shownPath() + ": " + file.cause().toStdString());
        return false;
    }
    constexpr size_t kPiece = 64 * 1024;
    size_t written = 0;
    while (written < bytes.size()) {
        const size_t piece = std::min(kPiece, bytes.size() - written);
        if (written + piece > m_writeLimit) {
            file.cancel();
            return failed("write failed");
        }
        if (!file.write(reinterpret_cast<const char*>(bytes.data() + written), piece))
            return failed(file.cause().toStdString());
        written += piece;
    }
    // The new file, held from the rename on: the next save replaces it and no other.
    THandle made(::open(descriptorName(file.handle()).c_str(), O_PATH | O_CLOEXEC));
    // The old file's mode and owner go to the new one, which then replaces it, unless another
    // file took the name's place meanwhile.
    if (!file.commit([this] { return replacedElsewhere(); }))
        return failed(file.cause().toStdString());
    hold(made.release());
    return true;
}

namespace {

// The record that ties the recovery file of `identity` to its project where its attribute cannot
// be written: ".INODE.project", holding "BORN-SECONDS BORN-NANOSECONDS LENGTH\n" and then the
// project's path, LENGTH bytes.
std::string recordName(uint64_t inode)
{
    return '.' + std::to_string(inode) + ".project";
}

std::string recordOf(const FileIdentity& identity, const std::string& project)
{
    return std::to_string(identity.bornSeconds) + ' ' + std::to_string(identity.bornNanoseconds)
        + ' ' + std::to_string(project.size()) + '\n' + project;
}

// A record is a small file: its path is one the system takes.
constexpr size_t kLongestRecord = 64 + 2 * PATH_MAX;

// Whether `record` ties the file of `identity`: written for it, whole.
bool recordTies(const std::string& record, const FileIdentity& identity)
{
    const size_t end = record.find('\n');
    return end != std::string::npos && recordOf(identity, record.substr(end + 1)) == record;
}

// 0, or the system's error number of the step that failed.
int writeRecord(int folder, const FileIdentity& identity, const std::string& project)
{
    const std::string name = recordName(identity.inode);
    // One left by a file that had this inode before is no record of this one.
    ::unlinkat(folder, name.c_str(), 0);
    const THandle record(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (record.get() < 0)
        return errno;
    const std::string text = recordOf(identity, project);
    if (const int cause = KtPlatform::writeAll(record.get(), text.data(), text.size()))
        return cause;
    return ::fsync(record.get()) == 0 ? 0 : errno;
}

// The whole of the regular file `name` in the folder open as `folder`, at most `bound` bytes; none
// where it cannot be read or is larger.
std::optional<std::string> contentAt(int folder, const std::string& name, size_t bound)
{
    const THandle file(KtPlatform::openRegularFileAt(folder, name, O_RDONLY | O_NONBLOCK));
    if (file.get() < 0)
        return std::nullopt;
    std::string content;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || content.size() + size_t(got) > bound)
            return std::nullopt;
        if (got == 0)
            return content;
        content.append(piece, size_t(got));
    }
}

// The project the recovery file `name` in the recovery folder open as `folder` is tied to: its
// attribute, or the record of its inode and birth time; none for any other file.
std::optional<std::string> tiedProject(int folder, const std::string& name)
{
    const THandle look(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (look.get() < 0 || ::fstat(look.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const std::string file = descriptorName(look.get());
    const ssize_t size = ::getxattr(file.c_str(), CProjectFile::kRecoveryProjectAttribute, nullptr, 0);
    if (size >= 0) {
        std::string recorded(size_t(size), '\0');
        const ssize_t length = ::getxattr(file.c_str(), CProjectFile::kRecoveryProjectAttribute,
                                          recorded.data(), recorded.size());
        if (length >= 0) {
            recorded.resize(size_t(length));
            return recorded;
        }
    }
    const std::optional<FileIdentity> identity = identityAt(look.get(), {});
    const std::optional<std::string> record =
        identity ? contentAt(folder, recordName(identity->inode), kLongestRecord) : std::nullopt;
    if (!record || !recordTies(*record, *identity))
        return std::nullopt;
    return record->substr(record->find('\n') + 1);
}

// A file name split before its last dot: "my.songs" and ".kt5proj" of "my.songs.kt5proj".
std::pair<std::string, std::string> stemAndSuffix(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // A long "suffix" (a dot early in a long name) is part of the name: the time goes after it.
    constexpr size_t kLongestSuffix = 32;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot > kLongestSuffix)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// The tail of a recovery file's name after its project's stem: "-YYYYMMDD-HHMMSS[-N]SUFFIX".
std::string recoveryTail(const std::string& time, int number, const std::string& suffix)
{
    return '-' + time + (number == 1 ? std::string() : '-' + std::to_string(number)) + suffix;
}

// The hidden file `hidden` of the recovery folder open as `folder`, written whole for `project`
// at `time`, linked to the first name of its own that is free; its name, empty with errno set
// when none could be taken.
std::string linkRecovery(int folder, const std::string& hidden, const std::string& project,
                         const std::string& time, const std::function<void(const char*)>& step)
{
    const auto [stem, suffix] = stemAndSuffix(project);
    const size_t longest = KtPlatform::longestName(folder);
    // A name another session took meanwhile is passed over, never replaced.
    constexpr int kMostNames = 10000;
    for (int number = 1; number <= kMostNames; ++number) {
        const std::string name =
            KtPlatform::nameThatFits(stem, recoveryTail(time, number, suffix), longest);
        if (::linkat(folder, hidden.c_str(), folder, name.c_str(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        if (step)
            step("linked");
        ::unlinkat(folder, hidden.c_str(), 0);
        // The new name, not only the bytes, survives a power loss.
        (void)::fsync(folder);
        return name;
    }
    errno = EEXIST;
    return {};
}

std::string timeText(std::time_t when)
{
    char text[32] = {};
    std::tm local {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", ::localtime_r(&when, &local));
    return text;
}

// The tail of the hidden names a recovery is written under.
constexpr const char* kHiddenRecoveryTail = ".recovery";

// The recovery folder open (made when missing), or -1 with the cause in `error`.
int openRecoveryFolder(const std::string& path, std::string* error)
{
    std::error_code failed;
    std::filesystem::create_directories(path, failed);
    if (failed) {
        setError(error, "cannot make the recovery folder " + printedName(path) + ": " + failed.message());
        return -1;
    }
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        setError(error, "cannot open the recovery folder " + printedName(path) + ": " + std::strerror(errno));
    return folder;
}

} // namespace

std::string CProjectFile::recoveryFolder()
{
    std::string base;
    // As the XDG specification: a relative XDG_DATA_HOME is none.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        const passwd* user = home && *home ? nullptr : ::getpwuid(::getuid());
        base = std::string(home && *home ? home : user && user->pw_dir ? user->pw_dir : "")
            + "/.local/share";
    }
    return base + "/kt5_7_host/recovery";
}

std::string CProjectFile::saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const
{
    const std::string folderPath = recoveryFolder();
    const THandle folder(openRecoveryFolder(folderPath, error));
    if (folder.get() < 0)
        return {};
    // Shared with every other writer; a start tidies the folder only when no writer holds it.
    (void)::flock(folder.get(), LOCK_SH);
    const std::string project = m_place.path();
    const auto [stem, suffix] = stemAndSuffix(project);
    const std::string time = timeText(std::time(nullptr));
    const std::string firstName = KtPlatform::nameThatFits(stem, recoveryTail(time, 1, suffix),
                                                           KtPlatform::longestName(folder.get()));
    const auto step = [this](const char* name) {
        if (m_stepHook)
            m_stepHook(name);
    };
    // Written whole, tied to its project and synced under a hidden name first: no name of a
    // recovery file ever holds part of one.
    std::string hidden;
    const THandle file(KtPlatform::makeHiddenFile(folder.get(), stem, kHiddenRecoveryTail, &hidden));
    std::optional<FileIdentity> identity;
    const auto cannotWrite = [&](int cause) {
        if (file.get() >= 0)
            ::unlinkat(folder.get(), hidden.c_str(), 0);
        if (identity)
            ::unlinkat(folder.get(), recordName(identity->inode).c_str(), 0);
        setError(error, "cannot write the recovery file " + printedName(folderPath + '/' + firstName)
                            + ": " + std::strerror(cause));
        return std::string();
    };
    if (file.get() < 0)
        return cannotWrite(errno);
    step("made");
    if (const int cause = KtPlatform::writeAll(
            file.get(), reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return cannotWrite(cause);
    // Which project it belongs to, set once the file is whole: a hidden file that is tied holds
    // all of a session's work.
    if (::fsetxattr(file.get(), kRecoveryProjectAttribute, project.data(), project.size(), 0) != 0) {
        identity = identityAt(file.get(), {});
        if (!identity)
            return cannotWrite(errno);
        if (const int cause = writeRecord(folder.get(), *identity, project))
            return cannotWrite(cause);
    }
    step("written");
    if (::fsync(file.get()) != 0)
        return cannotWrite(errno);
    step("synced");
    const std::string name = linkRecovery(folder.get(), hidden, project, time, step);
    if (name.empty()) {
        if (errno != EEXIST)
            return cannotWrite(errno);
        ::unlinkat(folder.get(), hidden.c_str(), 0);
        setError(error, "cannot make a recovery file " + printedName(folderPath + '/' + firstName)
                            + ": every name is taken");
        return {};
    }
    return folderPath + '/' + name;
}

CProjectFile::Tidied CProjectFile::tidyRecoveryFolder()
{
    Tidied tidied;
    const THandle folder(::open(recoveryFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only while no host writes a recovery here: what is left then, no writer will finish.
    if (folder.get() < 0 || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
        return tidied;
    std::vector<std::string> records;
    std::vector<FileIdentity> files;
    for (const std::string& name : namesIn(folder.get())) {
        const std::optional<FileIdentity> identity = identityAt(folder.get(), name);
        if (!identity || identity->kind != S_IFREG)
            continue;
        if (name.size() > 9 && name[0] == '.' && name.compare(name.size() - 8, 8, ".project") == 0
            && name.find_first_not_of("0123456789", 1) == name.size() - 8) {
            records.push_back(name);
            continue;
        }
        files.push_back(*identity);
        if (!KtPlatform::isHiddenFileName(folder.get(), name, {}, kHiddenRecoveryTail))
            continue;
        // Tied once it was whole: it holds all of a session's work, which gets its name (one
        // killed right after its link has it already). One cut short holds part of a session's
        // work, which no one can go on with.
        const std::optional<std::string> project = tiedProject(folder.get(), name);
        struct stat status {};
        if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (project && status.st_nlink > 1) {
            ::unlinkat(folder.get(), name.c_str(), 0);
        } else if (project) {
            const std::string linked =
                linkRecovery(folder.get(), name, *project, timeText(status.st_mtim.tv_sec), {});
            if (!linked.empty())
                tidied.linked.push_back(recoveryFolder() + '/' + linked);
        } else if (::unlinkat(folder.get(), name.c_str(), 0) == 0) {
            files.pop_back();
            ++tidied.removed;
        }
    }
    // A record whose file has gone (removed, or replaced when it was taken as a project) ties
    // nothing: a file given its inode later is not that recovery.
    for (const std::string& name : records) {
        const std::optional<std::string> record = contentAt(folder.get(), name, kLongestRecord);
        const bool kept = record && std::any_of(files.begin(), files.end(), [&](const FileIdentity& file) {
            return name == recordName(file.inode) && recordTies(*record, file);
        });
        if (!kept)
            ::unlinkat(folder.get(), name.c_str(), 0);
    }
    return tidied;
}

std::vector<CProjectFile::Recovery> CProjectFile::recoveries() const
{
    const std::string project = m_place.path();
    const THandle folder(::open(recoveryFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return {};
    // What the project holds now, to tell each recovery's standing by; its bytes read only for a
    // recovery of its size.
    struct stat projectStatus {};
    const bool projectIsFile = m_place.folder() >= 0
        && ::fstatat(m_place.folder(), m_place.name().c_str(), &projectStatus, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(projectStatus.st_mode);
    std::optional<std::optional<std::string>> projectBytes;
    const auto holdsTheSame = [&](const std::string& name) {
        if (!projectBytes)
            projectBytes = contentAt(m_place.folder(), m_place.name(), kMaxBytes);
        return *projectBytes && contentAt(folder.get(), name, kMaxBytes) == **projectBytes;
    };
    const auto nanoseconds = [](const struct stat& status) {
        return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    };
    std::vector<std::pair<int64_t, Recovery>> found;
    for (const std::string& name : namesIn(folder.get())) {
        // Hidden files are the folder's own: recoveries being written, records.
        struct stat status {};
        if (name[0] == '.' || ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Tied by its project's resolved path: the same whichever name (a link's) the session
        // had. The name given counts too: it may have been made a link to another file since.
        const std::optional<std::string> tied = tiedProject(folder.get(), name);
        if (!tied || (*tied != project && *tied != m_path))
            continue;
        // Never "older": a project written since may be a new one that lacks this work.
        const Recovery::Standing standing = !projectIsFile ? Recovery::Standing::Newer
            : status.st_size == projectStatus.st_size && holdsTheSame(name)
            ? Recovery::Standing::Same
            : nanoseconds(status) > nanoseconds(projectStatus) ? Recovery::Standing::Newer
                                                               : Recovery::Standing::SavedSince;
        found.emplace_back(nanoseconds(status),
                           Recovery{recoveryFolder() + '/' + name, standing});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& one, const auto& other) { return one.first < other.first; });
    std::vector<Recovery> recoveries;
    for (auto& [time, recovery] : found)
        recoveries.push_back(std::move(recovery));
    return recoveries;
}

int CProjectFile::removeSaveLeftovers() const
{
    if (m_place.folder() < 0)
        return 0;
    int removed = 0;
    for (const std::string& name : namesIn(m_place.folder())) {
        struct stat status {};
        if (KtPlatform::isHiddenFileName(m_place.folder(), name, m_place.name(),
                                         KtPlatform::kSaveTemporaryTail)
            && ::fstatat(m_place.folder(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && ::unlinkat(m_place.folder(), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace KtHost
