#include "projectfile.h"

#include "regularfile.h"
#include "replacedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KtHost {

namespace {

// Qt names a file by the UTF-8 text of its path: a path whose bytes are not UTF-8 would come back
// with U+FFFD in their place, the name of another file. Such a file is reached through names Qt
// does keep: the process's own descriptors (/proc/self/fd/N) and, for a save, a second link to
// the file beside it.
bool qtKeepsTheName(const std::string& path)
{
    return QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(path))).toStdString()
        == path;
}

QString descriptorName(int handle)
{
    return QStringLiteral("/proc/self/fd/") + QString::number(handle);
}

// A name Qt keeps for a file, and the descriptor it goes through, held while this lives. Empty
// when the file cannot be reached; cause() then says why.
class TQtName {
public:
    TQtName() = default;
    ~TQtName()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    TQtName(const TQtName&) = delete;
    TQtName& operator=(const TQtName&) = delete;

    const QString& name() const { return m_name; }
    int error() const { return m_error; }
    std::string cause() const { return std::strerror(m_error); }

protected:
    // The path itself, when Qt keeps its name.
    bool keptAsItIs(const std::string& path)
    {
        if (!qtKeepsTheName(path))
            return false;
        m_name = QFile::decodeName(QByteArray::fromStdString(path));
        return true;
    }

    QString m_name;
    int m_handle = -1;
    int m_error = 0;
};

// The name Qt looks at and reads the file `path` by: the path, or the file's descriptor, opened
// without acting on the file (O_PATH: no wait for a FIFO's writer, no device opened).
class TLookName : public TQtName {
public:
    explicit TLookName(const std::string& path)
    {
        if (keptAsItIs(path))
            return;
        m_handle = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (m_handle >= 0)
            m_name = descriptorName(m_handle);
        else
            m_error = errno;
    }
};

// The name Qt saves the file `path` by: the path, or a second link to the file (the file a link
// leads to) in its folder (the descriptor), which Qt replaces as it would the file itself (its
// mode and owner are the file's own) and commit() then renames over the file's own name. A link
// not committed is removed.
class TSaveName : public TQtName {
public:
    explicit TSaveName(const std::string& path)
    {
        if (keptAsItIs(path))
            return;
        const std::filesystem::path target = resolvedProjectPath(path);
        m_leaf = target.filename().string();
        m_handle = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_handle < 0) {
            m_error = errno;
            return;
        }
        static std::atomic<unsigned> s_links{0};
        const std::string link = ".kt5_7_host-" + std::to_string(::getpid()) + '-'
            + std::to_string(++s_links) + ".save";
        if (::linkat(m_handle, m_leaf.c_str(), m_handle, link.c_str(), 0) != 0 && errno != ENOENT) {
            m_error = errno;
            return;
        }
        m_link = link;
        m_name = descriptorName(m_handle) + u'/' + QString::fromStdString(link);
    }
    ~TSaveName()
    {
        if (!m_link.empty())
            ::unlinkat(m_handle, m_link.c_str(), 0);
    }

    // Puts the file saved through name() in the file's own name, and that on the disk.
    bool commit(std::string* cause)
    {
        if (m_link.empty())
            return true;
        if (::renameat(m_handle, m_link.c_str(), m_handle, m_leaf.c_str()) != 0) {
            *cause = std::strerror(errno);
            return false;
        }
        m_link.clear();
        (void)::fsync(m_handle);
        return true;
    }

private:
    std::string m_leaf;
    std::string m_link;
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

// The file written anew beside the old one, which it replaces in one rename once every byte is
// on the disk (TReplacedFile); a cancelled or failed one is thrown away.
bool openForSaving(KtPlatform::TReplacedFile& file, const std::string& path, std::string* error)
{
    if (file.open())
        return true;
    setError(error, "cannot save the project file " + path + ": " + file.cause().toStdString());
    return false;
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

CProjectFile::CProjectFile(std::string path) : m_path(absolutePath(path)) {}

bool CProjectFile::exists() const
{
    // A link that leads to itself is there too: the read says why it cannot be used, where a
    // missing file would be made anew in the link's place.
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(m_path, failed);
    return std::filesystem::exists(status) || failed == std::errc::too_many_symbolic_link_levels;
}

bool CProjectFile::checkWritable(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    // The file's own word, for every user: root could write it all the same.
    const TLookName look(m_path);
    const KtPlatform::TFileStatus status = KtPlatform::fileStatus(look.name());
    if (!status.isFolder && KtPlatform::isReadOnlyByMode(status)) {
        setError(error, "cannot save the project file " + m_path + ": it is read-only (mode "
                            + QString::number(status.mode, 8).rightJustified(4, u'0').toStdString()
                            + ")");
        setProblem(problem, Problem::ReadOnly);
        return false;
    }
    const TSaveName saving(m_path);
    if (saving.name().isEmpty()) {
        setError(error, "cannot save the project file " + m_path + ": " + saving.cause());
        setProblem(problem, saving.error() == EROFS ? Problem::ReadOnlyFileSystem : Problem::Other);
        return false;
    }
    KtPlatform::TReplacedFile file(saving.name());
    if (!openForSaving(file, m_path, error)) {
        const QFileInfo target(look.name());
        const QFileInfo folder(QFileInfo(saving.name()).absolutePath());
        setProblem(problem, KtPlatform::isOnReadOnlyFileSystem(saving.name())
                                ? Problem::ReadOnlyFileSystem
                            : target.isFile() && !target.isWritable() ? Problem::ReadOnly
                            : folder.isDir() && !folder.isWritable() ? Problem::ReadOnlyFolder
                                                                     : Problem::Other);
        return false;
    }
    file.cancel();
    return true;
}

CHostStream* CProjectFile::read(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    const TLookName look(m_path);
    if (look.name().isEmpty()) {
        setError(error, "cannot read the project file " + m_path + ": " + look.cause());
        setProblem(problem, Problem::Other);
        return nullptr;
    }
    // A FIFO or a device in the file's place is refused before it is opened: nothing waits for
    // a writer or reads on without end.
    QByteArray bytes;
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(look.name(), qint64(kMaxBytes), bytes);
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
        setError(error, "cannot read the project file " + m_path + ": " + read.cause.toStdString());
        const QFileInfo target(look.name());
        setProblem(problem, !target.isFile() || target.isReadable() ? Problem::Other
                            : target.isWritable() ? Problem::Unreadable
                                                  : Problem::UnreadableAndReadOnly);
        return nullptr;
    }
    return new CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool CProjectFile::save(const std::vector<uint8_t>& bytes, std::string* error) const
{
    const auto failed = [&](const std::string& reason) {
        setError(error, "cannot save the project file " + m_path + ": " + reason
                            + "; the file is left as it was");
        return false;
    };
    TSaveName saving(m_path);
    if (saving.name().isEmpty())
        return failed(saving.cause());
    KtPlatform::TReplacedFile file(saving.name());
    if (!openForSaving(file, m_path, error))
        return false;
    constexpr size_t kPiece = 64 * 1024;
    size_t written = 0;
    while (written < bytes.size()) {
        const size_t piece = std::min(kPiece, bytes.size() - written);
        if (written + piece > m_writeLimit) {
            file.cancel();
            return failed("write failed");
        }
        if (!file.write(reinterpret_cast<const char*>(bytes.data() + written), qint64(piece)))
            return failed(file.cause().toStdString());
        written += piece;
    }
    // The old file's mode and owner go to the new one, which then replaces it.
    if (!file.commit())
        return failed(file.cause().toStdString());
    std::string cause;
    if (!saving.commit(&cause))
        return failed(cause);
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
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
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

// Writes all of `bytes` to `file` and syncs it; the system's cause when that fails.
std::string writeAndSync(int file, const std::vector<uint8_t>& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(file, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return std::strerror(done < 0 ? errno : EIO);
        written += size_t(done);
    }
    return ::fsync(file) == 0 ? std::string() : std::strerror(errno);
}

} // namespace

std::string CProjectFile::saveRecovery(const std::vector<uint8_t>& bytes, std::string* error) const
{
    const std::string folder = recoveryFolder();
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        setError(error, "cannot make the recovery folder " + folder + ": " + failed.message());
        return {};
    }
    const auto [stem, suffix] = stemAndSuffix(m_path);
    char time[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    std::strftime(time, sizeof time, "%Y%m%d-%H%M%S", ::localtime_r(&now, &local));
    const std::string start = folder + '/' + stem + '-' + time;
    // Made exclusively: a name another session took meanwhile is passed over, never replaced.
    constexpr int kMostNames = 10000;
    for (int again = 1; again <= kMostNames; ++again) {
        const std::string path =
            start + (again == 1 ? std::string() : '-' + std::to_string(again)) + suffix;
        const int file =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0 && errno == EEXIST)
            continue;
        if (file < 0) {
            setError(error, "cannot make the recovery file " + path + ": " + std::strerror(errno));
            return {};
        }
        std::string cause = writeAndSync(file, bytes);
        if (::close(file) != 0 && cause.empty())
            cause = std::strerror(errno);
        if (!cause.empty()) {
            ::unlink(path.c_str());
            setError(error, "cannot write the recovery file " + path + ": " + cause);
            return {};
        }
        // The new name, not only the bytes, survives a power loss.
        const int folderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderHandle >= 0) {
            (void)::fsync(folderHandle);
            ::close(folderHandle);
        }
        return path;
    }
    setError(error, "cannot make a recovery file " + start + suffix + ": every name is taken");
    return {};
}

std::vector<std::string> CProjectFile::newerRecoveries() const
{
    const auto [stem, suffix] = stemAndSuffix(m_path);
    struct stat project {};
    const bool exists = ::stat(m_path.c_str(), &project) == 0;
    const auto nanoseconds = [](const struct stat& status) {
        return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    };
    std::vector<std::pair<qint64, std::string>> found;
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(recoveryFolder(), failed);
         !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
        const std::string path = entry->path().string();
        struct stat status {};
        if (isRecoveryName(entry->path().filename().string(), stem, suffix)
            && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && (!exists || nanoseconds(status) > nanoseconds(project)))
            found.emplace_back(nanoseconds(status), path);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [time, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

} // namespace KtHost
