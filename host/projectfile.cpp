#include "projectfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

// QSaveFile writes a temporary file in the target's folder, syncs it to the disk on commit and
// only then renames it over the target; a cancelled or failed one is thrown away.
bool openForSaving(QSaveFile& file, const std::string& path, std::string* error)
{
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly))
        return true;
    setError(error, "cannot save the project file " + path + ": " + file.errorString().toStdString());
    return false;
}

void setProblem(CProjectFile::Problem* problem, CProjectFile::Problem value)
{
    if (problem)
        *problem = value;
}

// The permission bits of the file's mode. QFileInfo's "user" flags say what this process may
// do (root may write anything) and would widen the mode, so only these are kept.
constexpr QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
    | QFile::ExeOther;

} // namespace

CProjectFile::CProjectFile(std::string path) : m_path(std::move(path)) {}

bool CProjectFile::exists() const
{
    return QFile::exists(qPath(m_path));
}

bool CProjectFile::checkWritable(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    QSaveFile file(qPath(m_path));
    if (!openForSaving(file, m_path, error)) {
        const QFileInfo target(qPath(m_path));
        const QFileInfo folder(target.absolutePath());
        setProblem(problem, target.isFile() && !target.isWritable() ? Problem::ReadOnly
                            : folder.isDir() && !folder.isWritable() ? Problem::ReadOnlyFolder
                                                                     : Problem::Other);
        return false;
    }
    file.cancelWriting();
    return true;
}

CHostStream* CProjectFile::read(std::string* error, Problem* problem) const
{
    setProblem(problem, Problem::None);
    QFile file(qPath(m_path));
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, "cannot read the project file " + m_path + ": "
                            + file.errorString().toStdString());
        const QFileInfo target(qPath(m_path));
        setProblem(problem, !target.isFile() || target.isReadable() ? Problem::Other
                            : target.isWritable() ? Problem::Unreadable
                                                  : Problem::UnreadableAndReadOnly);
        return nullptr;
    }
    if (file.size() > qint64(kMaxBytes)) {
        setError(error, "the project file " + m_path + " has " + std::to_string(file.size())
                            + " bytes, more than a project chunk can have");
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        setError(error, "cannot read the project file " + m_path + ": "
                            + file.errorString().toStdString());
        return nullptr;
    }
    return new CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}


bool CProjectFile::save(const std::vector<uint8_t>& bytes, std::string* error) const
{
    const QFileInfo old(qPath(m_path));
    const bool keepMode = old.exists();
    const QFile::Permissions mode = old.permissions() & kModeBits;
    QSaveFile file(qPath(m_path));
    if (!openForSaving(file, m_path, error))
        return false;
    if (keepMode && !file.setPermissions(mode)) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        setError(error, "cannot save the project file " + m_path + " with its permissions: "
                            + reason + "; the file is left as it was");
        return false;
    }
    constexpr size_t kPiece = 64 * 1024;
    size_t written = 0;
    while (written < bytes.size()) {
        const size_t piece = std::min(kPiece, bytes.size() - written);
        const bool injectedFault = written + piece > m_writeLimit;
        const qint64 done = injectedFault
            ? -1
            : file.write(reinterpret_cast<const char*>(bytes.data() + written), qint64(piece));
        if (done != qint64(piece)) {
            const std::string reason =
                injectedFault ? std::string("write failed") : file.errorString().toStdString();
            file.cancelWriting();
            setError(error, "cannot save the project file " + m_path + ": " + reason
                                + "; the file is left as it was");
            return false;
        }
        written += piece;
    }
    if (!file.commit()) {
        setError(error, "cannot save the project file " + m_path + ": "
                            + file.errorString().toStdString() + "; the file is left as it was");
        return false;
    }
    return true;
}

} // namespace KtHost
