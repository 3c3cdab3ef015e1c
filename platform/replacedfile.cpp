#include "replacedfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace KtPlatform {

bool writeWhole(QIODevice& device, const char* data, qint64 length)
{
    while (length > 0) {
        const qint64 done = device.write(data, length);
        if (done <= 0)
            return false;
        data += done;
        length -= done;
    }
    return true;
}

namespace {

// The file `path` names, a symbolic link at it followed as far as it leads (also to a file that
// does not exist yet, which is made there), as the bytes of its folder and of its name in it.
std::pair<QByteArray, std::string> folderAndName(const QString& path)
{
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    QByteArray bytes = QFile::encodeName(target.isSymLink() ? path : target.filePath());
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), bytes.toStdString()};
    return {slash == 0 ? QByteArrayLiteral("/") : bytes.left(slash),
            bytes.mid(slash + 1).toStdString()};
}

// Whether `path` (a link followed) is on a file system the system makes up (/proc, /sys, ...):
// its files are regular by their type, but no file can be made beside them.
bool onSystemFileSystem(const QString& path)
{
    struct statfs system {};
    if (::statfs(QFile::encodeName(path).constData(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TReplacedFile::refusal(const QString& path)
{
    const TFileStatus old = fileStatus(path);
    // A symbolic link that leads to itself names no file to replace: the rename would put a
    // regular file in the link's place.
    if (old.error == ELOOP)
        return systemErrorText(ELOOP);
    if (!old.exists || old.isFolder)
        return QString();
    // Only a regular file is written over: the rename would put a regular file in the place of
    // a device node or a FIFO (as root, of /dev/null itself). A folder fails at the open.
    if (!isRegularFile(old))
        return notRegularCause(old.kind);
    if (onSystemFileSystem(path))
        return QStringLiteral("Is a file the system makes (as in /proc or /sys), not one to save "
                              "into");
    // The system's own cause for a file that cannot be written: "Read-only file system",
    // "Permission denied", "Operation not permitted" (an immutable file). Asked for the
    // process's effective identity and powers, the ones the write would use.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return systemErrorText(errno);
    return QString();
}

TReplacedFile::TReplacedFile(const QString& path) : m_path(path)
{
}

TReplacedFile::~TReplacedFile()
{
    close();
}

void TReplacedFile::failed()
{
    if (m_file.error() != QFileDevice::NoError)
        m_cause = m_file.errorString();
}

void TReplacedFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_replaced.reset();
    if (m_folder >= 0)
        ::close(std::exchange(m_folder, -1));
}

bool TReplacedFile::open()
{
    close();
    m_cause = refusal(m_path);
    if (!m_cause.isEmpty())
        return false;
    // Made and renamed in the folder held open, under names that fit: the old file's path may be
    // as long as the system takes, and its name too.
    const auto [folder, name] = folderAndName(m_path);
    m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_cause = systemErrorText(errno);
        return false;
    }
    m_replaced = std::make_unique<TReplacedFileInFolder>(m_folder, name);
    if (!m_replaced->open()) {
        m_cause = m_replaced->cause();
        close();
        return false;
    }
    if (!m_file.open(m_replaced->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        failed();
        close();
        return false;
    }
    return true;
}

bool TReplacedFile::write(const char* data, qint64 length)
{
    if (m_replaced && m_replaced->write(data, size_t(length)))
        return true;
    if (m_replaced)
        m_cause = m_replaced->cause();
    close();
    return false;
}

void TReplacedFile::cancel()
{
    failed();
    close();
}

bool TReplacedFile::commit()
{
    if (!m_replaced)
        return false;
    m_file.close();
    const bool committed = m_replaced->commit();
    if (!committed)
        m_cause = m_replaced->cause();
    close();
    return committed;
}

size_t longestName(int folder)
{
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : 255;
}

std::string nameThatFits(const std::string& stem, const std::string& tail, size_t longest)
{
    if (stem.size() + tail.size() <= longest)
        return stem + tail;
    // FNV-1a: the same digest in every build, so that hosts meet on one lock name.
    std::uint64_t digest = 14695981039346656037ull;
    for (const unsigned char byte : stem)
        digest = (digest ^ byte) * 1099511628211ull;
    char mark[18];
    std::snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(digest));
    const size_t room = longest > tail.size() + 17 ? longest - tail.size() - 17 : 0;
    size_t cut = std::min(room, stem.size());
    // A UTF-8 character is kept whole: its continuation bytes are 10xxxxxx.
    while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
        --cut;
    return stem.substr(0, cut) + mark + tail;
}

int writeAll(int file, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t done = ::write(file, data, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : EIO;
        data += done;
        length -= size_t(done);
    }
    return 0;
}

int makeHiddenFile(int folder, const std::string& stem, const std::string& tail, std::string* name)
{
    std::random_device random;
    constexpr int kMostNames = 100;
    for (int attempt = 0; attempt < kMostNames; ++attempt) {
        char part[12];
        std::snprintf(part, sizeof part, "-%08x", unsigned(random()));
        *name = nameThatFits('.' + stem, part + tail, longestName(folder));
        const int file = ::openat(folder, name->c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    errno = EEXIST;
    return -1;
}

bool isHiddenFileName(int folder, const std::string& entry, const std::string& stem,
                      const std::string& tail)
{
    // "-" and eight hex digits of makeHiddenFile's random part, then the tail.
    const size_t partSize = 9 + tail.size();
    if (entry.size() <= partSize || entry[0] != '.'
        || entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string part = entry.substr(entry.size() - partSize);
    if (part[0] != '-' || part.find_first_not_of("0123456789abcdef", 1) != 9)
        return false;
    return stem.empty() || nameThatFits('.' + stem, part, longestName(folder)) == entry;
}

TReplacedFileInFolder::TReplacedFileInFolder(int folder, std::string name)
    : m_folder(folder), m_name(std::move(name))
{
}

TReplacedFileInFolder::~TReplacedFileInFolder()
{
    cancel();
}

bool TReplacedFileInFolder::fail(int error)
{
    m_error = error;
    m_cause = systemErrorText(error);
    return false;
}

void TReplacedFileInFolder::step(const char* name) const
{
    if (m_stepHook)
        m_stepHook(name);
}

bool TReplacedFileInFolder::open()
{
    cancel();
    m_cause.clear();
    m_error = 0;
    m_targetRefused = true;
    m_old = fileStatusAt(m_folder, m_name);
    if (!m_old.exists && m_old.error != ENOENT)
        return fail(m_old.error);
    if (m_old.exists) {
        // A link is not followed: the rename would put a regular file in its place. The system's
        // own word for it, as an open that does not follow links gives it.
        if (S_ISLNK(m_old.kind)) {
            struct stat followed {};
            return fail(::fstatat(m_folder, m_name.c_str(), &followed, 0) != 0 ? errno : ELOOP);
        }
        if (!isRegularFile(m_old)) {
            m_cause = notRegularCause(m_old.kind);
            m_error = S_ISDIR(m_old.kind) ? EISDIR : 0;
            return false;
        }
        // "Read-only file system", "Permission denied", "Operation not permitted" (immutable).
        // Asked for the effective identity and powers, the ones the write uses.
        if (::faccessat(m_folder, m_name.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(errno);
    }
    m_targetRefused = false;
    // A name of its own: a name a killed save left is passed over.
    std::string name;
    m_file = makeHiddenFile(m_folder, m_name, kSaveTemporaryTail, &name);
    if (m_file < 0)
        return fail(errno);
    m_temporary = name;
    step("made");
    return true;
}

bool TReplacedFileInFolder::write(const char* data, size_t length)
{
    if (const int error = writeAll(m_file, data, length)) {
        fail(error);
        cancel();
        return false;
    }
    return true;
}

bool TReplacedFileInFolder::commit(const std::function<std::string()>& refusal)
{
    step("written");
    QString cause;
    if (m_old.exists && !giveModeAndOwner(m_file, m_old, &cause)) {
        m_error = errno;
        m_cause = cause;
        cancel();
        return false;
    }
    if (::fsync(m_file) != 0 || ::close(std::exchange(m_file, -1)) != 0) {
        fail(errno);
        cancel();
        return false;
    }
    step("synced");
    if (refusal) {
        const std::string refused = refusal();
        if (!refused.empty()) {
            m_error = 0;
            m_cause = QString::fromStdString(refused);
            cancel();
            return false;
        }
    }
    if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0) {
        fail(errno);
        cancel();
        return false;
    }
    m_temporary.clear();
    step("renamed");
    // The new name, not only the bytes, survives a power loss; a folder the system will not sync
    // changes nothing once the rename is done.
    (void)::fsync(m_folder);
    return true;
}

void TReplacedFileInFolder::cancel()
{
    if (m_file >= 0)
        ::close(std::exchange(m_file, -1));
    if (!m_temporary.empty())
        ::unlinkat(m_folder, std::exchange(m_temporary, {}).c_str(), 0);
}

} // namespace KtPlatform
