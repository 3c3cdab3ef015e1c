#include "projectfile.h"

#include "regularfile.h"
#include "replacedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

namespace KtHost {

namespace {

QString qPath(const std::string& path)
{
    return QString::fromStdString(path);
}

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
    const KtPlatform::TFileStatus status = KtPlatform::fileStatus(qPath(m_path));
    if (!status.isFolder && KtPlatform::isReadOnlyByMode(status)) {
        setError(error, "cannot save the project file " + m_path + ": it is read-only (mode "
                            + QString::number(status.mode, 8).rightJustified(4, u'0').toStdString()
                            + ")");
        setProblem(problem, Problem::ReadOnly);
        return false;
    }
    KtPlatform::TReplacedFile file(qPath(m_path));
    if (!openForSaving(file, m_path, error)) {
        const QFileInfo target(qPath(m_path));
        const QFileInfo folder(target.absolutePath());
        setProblem(problem, KtPlatform::isOnReadOnlyFileSystem(qPath(m_path))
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
    // A FIFO or a device in the file's place is refused before it is opened: nothing waits for
    // a writer or reads on without end.
    QByteArray bytes;
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(qPath(m_path), qint64(kMaxBytes), bytes);
    if (read.result == KtPlatform::TFileRead::Result::TooLarge) {
        setError(error, "the project file " + m_path + " has " + std::to_string(read.size)
                            + " bytes, more than a project chunk can have");
        return nullptr;
    }
    if (!read) {
        setError(error, "cannot read the project file " + m_path + ": " + read.cause.toStdString());
        const QFileInfo target(qPath(m_path));
        setProblem(problem, !target.isFile() || target.isReadable() ? Problem::Other
                            : target.isWritable() ? Problem::Unreadable
                                                  : Problem::UnreadableAndReadOnly);
        return nullptr;
    }
    return new CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool CProjectFile::save(const std::vector<uint8_t>& bytes, std::string* error) const
{
    KtPlatform::TReplacedFile file(qPath(m_path));
    if (!openForSaving(file, m_path, error))
        return false;
    const auto failed = [&](const std::string& reason) {
        setError(error, "cannot save the project file " + m_path + ": " + reason
                            + "; the file is left as it was");
        return false;
    };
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
    return true;
}

std::string CProjectFile::recoveryPath(std::string* error) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kt5_7_host/recovery");
    if (!QDir().mkpath(folder)) {
        setError(error, "cannot make the recovery folder " + folder.toStdString());
        return {};
    }
    const QFileInfo project(qPath(m_path));
    const QString suffix = project.suffix().isEmpty() ? QString() : u'.' + project.suffix();
    const QString stem = project.completeBaseName() + u'-'
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + u'/' + stem + suffix;
    for (int again = 2; QFileInfo::exists(path); ++again)
        path = folder + u'/' + stem + u'-' + QString::number(again) + suffix;
    return path.toStdString();
}

} // namespace KtHost
