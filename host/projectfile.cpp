#include "projectfile.h"

#include "regularfile.h"
#include "replacedfile.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace KtHost {

namespace {

// Qt reads the file through the process's own descriptor of it (/proc/self/fd/N): any bytes of
// a name reach it, where Qt would turn bytes that are not UTF-8 into U+FFFD, another name.
QString descriptorName(int handle)
{
    return QStringLiteral("/proc/self/fd/") + QString::number(handle);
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

} // namespace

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

std::string CProjectPlace::currentFolderPath() const
{
    if (m_folder < 0)
        return m_folderPath;
    char target[PATH_MAX + 1];
    const ssize_t length = ::readlink(
        ("/proc/self/fd/" + std::to_string(m_folder)).c_str(), target, sizeof target - 1);
    if (length <= 0 || target[0] != '/')
        return m_folderPath;
    return std::string(target, size_t(length));
}

CProjectFile::CProjectFile(std::string path)
    : m_path(absolutePath(path)), m_place(m_path),
      m_identity(m_place.folder() < 0 ? std::nullopt : identityAt(m_place.folder(), m_place.name()))
{
}

std::optional<CProjectFile::Identity> CProjectFile::identityAt(int handle, const std::string& name)
{
    struct statx status {};
    if (::statx(handle, name.c_str(), name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_BTIME, &status)
        != 0)
        return std::nullopt;
    Identity identity;
    identity.device = (uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    identity.kind = status.stx_mode & S_IFMT;
    if (status.stx_mask & STATX_BTIME) {
        identity.bornSeconds = status.stx_btime.tv_sec;
        identity.bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return identity;
}

bool CProjectFile::exists() const
{
    // A link that leads to itself is there too: the read says why it cannot be used, where a
    // missing file would be made anew in the link's place.
    struct stat status {};
    return m_place.folder() >= 0
        && (::fstatat(m_place.folder(), m_place.name().c_str(), &status, 0) == 0
            || errno == ELOOP);
}

bool CProjectFile::checkWritable(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    const auto refused = [&](const std::string& cause, Problem why) {
        setError(error, "cannot save the project file " + m_path + ": " + cause);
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
        setError(error, "cannot read the project file " + m_path + ": " + cause);
        setProblem(problem, why);
        return nullptr;
    };
    if (m_place.folder() < 0)
        return refused(std::strerror(m_place.error()), Problem::Other);
    // Opened without acting on the file (no wait for a FIFO's writer, no device opened).
    const THandle look(::openat(m_place.folder(), m_place.name().c_str(), O_PATH | O_CLOEXEC));
    if (look.get() < 0)
        return refused(std::strerror(errno), Problem::Other);
    // A FIFO or a device in the file's place is refused before it is opened: nothing waits for
    // a writer or reads on without end.
    QByteArray bytes;
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(descriptorName(look.get()), qint64(kMaxBytes), bytes);
    if (read.result == KtPlatform::TFileRead::Result::TooLarge) {
        // A file that grew while it was read, or one of the system's that says a size it does
        // not hold (/proc), is past the bound by what was read, not by its size.
        setError(error, "the project file " + m_path
                            + (read.size > qint64(kMaxBytes)
                                   ? " has " + std::to_string(read.size) + " bytes"
                                   : " gave more than " + std::to_string(kMaxBytes)
                                       + " bytes when it was read (its size said "
                                       + std::to_string(read.size) + ")")
                            + ", more than a project chunk can have");
        return nullptr;
    }
    if (!read) {
        struct stat status {};
        const bool isFile = ::fstat(look.get(), &status) == 0 && S_ISREG(status.st_mode);
        const auto allowed = [&](int mode) {
            return ::faccessat(m_place.folder(), m_place.name().c_str(), mode, 0) == 0;
        };
        return refused(read.cause.toStdString(), !isFile || allowed(R_OK) ? Problem::Other
                                                 : allowed(W_OK)          ? Problem::Unreadable
                                                                   : Problem::UnreadableAndReadOnly);
    }
    // The file read is the one a save replaces.
    if (const std::optional<Identity> read = identityAt(look.get(), {}))
        m_identity = read;
    return new CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string CProjectFile::replacedElsewhere() const
{
    const std::optional<Identity> now = identityAt(m_place.folder(), m_place.name());
    if (!now && errno != ENOENT)
        return std::strerror(errno);
    if (!m_identity)
        return now ? "a file this session did not make was put at its name during the session"
                   : std::string();
    if (!now && m_place.folderRemoved())
        return "its folder " + m_place.folderPath() + " was removed during the session";
    if (!now)
        return "the file this session loaded is no longer in its folder "
            + m_place.currentFolderPath() + " (removed or moved away during the session)";
    if (*now != *m_identity)
        return "its name now leads to another file than the one this session loaded (it was"
               " replaced during the session)";
    return {};
}

bool CProjectFile::save(const std::vector<uint8_t>& bytes, std::string* error)
{
    const auto failed = [&](const std::string& reason) {
        setError(error, "cannot save the project file " + m_path + ": " + reason
                            + "; the file is left as it was");
        return false;
    };
    if (m_place.folder() < 0) {
        setError(error, "cannot save the project file " + m_path + ": " + std::strerror(m_place.error()));
        return false;
    }
    if (const std::string elsewhere = replacedElsewhere(); !elsewhere.empty())
        return failed(elsewhere);
    KtPlatform::TReplacedFileInFolder file(m_place.folder(), m_place.name());
    file.setStepHook(m_stepHook);
    if (!file.open()) {
        setError(error, "cannot save the project file " + m_path + ": " + file.cause().toStdString());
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
    // The old file's mode and owner go to the new one, which then replaces it, unless another
    // file took the name's place meanwhile.
    if (!file.commit([this] { return replacedElsewhere(); }))
        return failed(file.cause().toStdString());
    m_identity = identityAt(m_place.folder(), m_place.name());
    return true;
}

namespace {

// <XDG data home>/kt5_7_host/recovery.
std::string recoveryFolder()
{
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/kt5_7_host/recovery"))
        .toStdString();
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

// Whether `name` is "STEM-YYYYMMDD-HHMMSS[-N]SUFFIX".
bool isRecoveryName(const std::string& name, const std::string& stem, const std::string& suffix)
{
    if (name.size() < stem.size() + 16 + suffix.size() || name.compare(0, stem.size(), stem) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle =
        name.substr(stem.size(), name.size() - stem.size() - suffix.size());
    const auto digits = [&](size_t from, size_t count) {
        return middle.size() >= from + count
            && middle.find_first_not_of("0123456789", from) >= from + count;
    };
    if (middle[0] != '-' || !digits(1, 8) || middle[9] != '-' || !digits(10, 6))
        return false;
    return middle.size() == 16
        || (middle.size() > 17 && middle[16] == '-' && digits(17, middle.size() - 17));
}

} // namespace

std::string CProjectFile::saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const
{
    const std::string folderPath = recoveryFolder();
    std::error_code failed;
    std::filesystem::create_directories(folderPath, failed);
    if (failed) {
        setError(error, "cannot make the recovery folder " + folderPath + ": " + failed.message());
        return {};
    }
    const THandle folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        setError(error, "cannot open the recovery folder " + folderPath + ": " + std::strerror(errno));
        return {};
    }
    const auto [stem, suffix] = stemAndSuffix(m_path);
    char time[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    std::strftime(time, sizeof time, "%Y%m%d-%H%M%S", ::localtime_r(&now, &local));
    const size_t longest = KtPlatform::longestName(folder.get());
    const auto nameOf = [&, stem = stem, suffix = suffix](int number) {
        return KtPlatform::nameThatFits(
            stem, '-' + std::string(time) + (number == 1 ? std::string() : '-' + std::to_string(number))
                      + suffix,
            longest);
    };
    const auto step = [this](const char* name) {
        if (m_stepHook)
            m_stepHook(name);
    };
    // Written whole and synced under a hidden name first: no name of a recovery file ever holds
    // part of one.
    std::string hidden;
    const THandle file(KtPlatform::makeHiddenFile(folder.get(), stem, ".recovery", &hidden));
    const auto cannotWrite = [&](int cause) {
        if (file.get() >= 0)
            ::unlinkat(folder.get(), hidden.c_str(), 0);
        setError(error, "cannot write the recovery file " + folderPath + '/' + nameOf(1) + ": "
                            + std::strerror(cause));
        return std::string();
    };
    if (file.get() < 0)
        return cannotWrite(errno);
    step("made");
    if (const int cause = KtPlatform::writeAll(
            file.get(), reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return cannotWrite(cause);
    step("written");
    // Which project it belongs to. A file system that keeps no such record still keeps the work;
    // the file is then found by its name.
    const std::string project = m_place.path();
    (void)::fsetxattr(file.get(), kRecoveryProjectAttribute, project.data(), project.size(), 0);
    if (::fsync(file.get()) != 0)
        return cannotWrite(errno);
    step("synced");
    // Its name taken exclusively: a name another session took meanwhile is passed over, never
    // replaced.
    constexpr int kMostNames = 10000;
    for (int number = 1; number <= kMostNames; ++number) {
        const std::string name = nameOf(number);
        if (::linkat(folder.get(), hidden.c_str(), folder.get(), name.c_str(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            return cannotWrite(errno);
        }
        step("linked");
        ::unlinkat(folder.get(), hidden.c_str(), 0);
        // The new name, not only the bytes, survives a power loss.
        (void)::fsync(folder.get());
        return folderPath + '/' + name;
    }
    ::unlinkat(folder.get(), hidden.c_str(), 0);
    setError(error, "cannot make a recovery file " + folderPath + '/' + nameOf(1)
                        + ": every name is taken");
    return {};
}

std::vector<CProjectFile::Recovery> CProjectFile::recoveries() const
{
    const auto [stem, suffix] = stemAndSuffix(m_path);
    const std::string project = m_place.path();
    struct stat projectStatus {};
    const bool exists = m_place.folder() >= 0
        && ::fstatat(m_place.folder(), m_place.name().c_str(), &projectStatus, 0) == 0;
    const auto nanoseconds = [](const struct stat& status) {
        return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    };
    std::vector<std::pair<qint64, Recovery>> found;
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(recoveryFolder(), failed);
         !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        const std::string path = entry->path().string();
        struct stat status {};
        // A hidden ".recovery" is one still being written, or one a killed session left unnamed.
        const bool unnamed = !name.empty() && name[0] == '.' && name.size() > 9
            && name.compare(name.size() - 9, 9, ".recovery") == 0;
        if (name.empty() || unnamed || ::lstat(path.c_str(), &status) != 0
            || !S_ISREG(status.st_mode))
            continue;
        char recorded[PATH_MAX + 1];
        const ssize_t length =
            ::getxattr(path.c_str(), kRecoveryProjectAttribute, recorded, sizeof recorded);
        // Recorded by its resolved path: the same whichever name (a link's) the session had.
        // The name given counts too: it may have been made a link to another file since.
        const std::string recordedPath(recorded, size_t(std::max<ssize_t>(length, 0)));
        const bool ours = length >= 0 ? recordedPath == project || recordedPath == m_path
                                      : isRecoveryName(name, stem, suffix);
        if (ours)
            found.emplace_back(nanoseconds(status),
                               Recovery{path, !exists || nanoseconds(status) > nanoseconds(projectStatus)});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& one, const auto& other) { return one.first < other.first; });
    std::vector<Recovery> recoveries;
    for (auto& [time, recovery] : found)
        recoveries.push_back(std::move(recovery));
    return recoveries;
}

} // namespace KtHost
