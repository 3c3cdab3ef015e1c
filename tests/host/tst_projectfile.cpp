// The host's project file: read whole into a stream, saved atomically (a failed save leaves the
// old file and no temporary behind, and says why as the system does) keeping the file's
// permission bits and owner, where the path named it when the session started, checked to be
// writable without a trace (a file read-only by its mode is not, for root either), the stream's
// record of a reader that ran past the end, the host's hold on its project (its lock file) and
// the recovery file of a project that cannot be written, and what a save syncs to the disk.

#include "fifowriter.h"
#include "filesizelimit.h"
#include "memorylimit.h"
#include "projectfile.h"
#include "projectlock.h"
#include "regularfile.h"
#include "waitingfile.h"
#include "withoutfilepowers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <climits>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using KtHost::CHostStream;
using KtHost::CProjectFile;
using KtHost::CProjectLock;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

QByteArray toQByteArray(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// What was synced to the disk while `SyncRecord::current` is set: each call of fsync or fdatasync
// (this executable's own, found before the C library's by every library it loads), with the
// path the descriptor names and what the project's path held at that moment.
struct SyncRecord {
    struct Sync {
        QString path;
        bool folder;
        QByteArray projectBytes;
    };
    QString project;
    std::vector<Sync> syncs;
    static SyncRecord* current;
};
SyncRecord* SyncRecord::current = nullptr;

void recordSync(int handle)
{
    SyncRecord* record = SyncRecord::current;
    if (!record)
        return;
    const QString path =
        QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(handle));
    record->syncs.push_back({path, QFileInfo(path).isDir(), fileBytes(record->project)});
}

} // namespace

extern "C" int fsync(int handle)
{
    recordSync(handle);
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(handle);
}

extern "C" int fdatasync(int handle)
{
    recordSync(handle);
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(handle);
}

namespace {

// A file system without birth times that gives a file made at a name the inode a removed file
// had, once nothing holds that inode any more (ext2, ext3, ext4 with 128-byte inodes): while
// `IdentityStub::current` is set, statx (this executable's own, as fsync above) reports no birth
// time, and reports the file of inode `made` as of inode `freed` while no descriptor of this
// process holds `freed`.
struct IdentityStub {
    uint64_t freed = 0;
    uint64_t made = 0;
    static std::atomic<IdentityStub*> current;
};
std::atomic<IdentityStub*> IdentityStub::current{nullptr};

bool heldOpen(uint64_t inode)
{
    bool held = false;
    if (DIR* handles = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(handles)) {
            struct stat status {};
            held = held
                || (entry->d_name[0] != '.' && ::fstat(std::atoi(entry->d_name), &status) == 0
                    && status.st_ino == inode);
        }
        ::closedir(handles);
    }
    return held;
}

// While set, an extended attribute cannot be written, as on a file system that keeps none.
std::atomic<bool> s_attributesRefused{false};

} // namespace

extern "C" int statx(int folder, const char* name, int flags, unsigned int mask,
                     struct statx* status)
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int, unsigned int, struct statx*)>(
        dlsym(RTLD_NEXT, "statx"));
    const int result = real(folder, name, flags, mask, status);
    if (const IdentityStub* stub = IdentityStub::current.load(); stub && result == 0) {
        status->stx_mask &= ~unsigned(STATX_BTIME);
        status->stx_btime = {};
        if (stub->made != 0 && status->stx_ino == stub->made && !heldOpen(stub->freed))
            status->stx_ino = stub->freed;
    }
    return result;
}

extern "C" int fsetxattr(int handle, const char* name, const void* value, size_t size, int flags)
{
    if (s_attributesRefused.load()) {
        errno = ENOTSUP;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int, const char*, const void*, size_t, int)>(
        dlsym(RTLD_NEXT, "fsetxattr"));
    return real(handle, name, value, size, flags);
}

class TestProjectFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readGivesTheFileBytesAtTheStart();
    void readRefusesWhatItCannotUse_data();
    void readRefusesWhatItCannotUse();
    void aFileThatGivesMoreThanItsSizeIsToldByItsSize();
    void saveReplacesTheFileWhole_data();
    void saveReplacesTheFileWhole();
    void saveSyncsTheFileThenTheFolderThatHoldsIt_data();
    void saveSyncsTheFileThenTheFolderThatHoldsIt();
    void saveKeepsTheFileModeAndOwner_data();
    void saveKeepsTheFileModeAndOwner();
    void relativePathNamesTheFileOfTheStart();
    void saveWritesOnlyTheFileTheSessionLoaded_data();
    void saveWritesOnlyTheFileTheSessionLoaded();
    void namesAtTheLimitAreSavedLockedAndRecovered_data();
    void namesAtTheLimitAreSavedLockedAndRecovered();
    void aKilledSaveLeavesWholeFilesAndBlocksNoLaterOne_data();
    void aKilledSaveLeavesWholeFilesAndBlocksNoLaterOne();
    void failedWriteLeavesTheOldFileAndNoTemporary_data();
    void failedWriteLeavesTheOldFileAndNoTemporary();
    void saveIntoAPlaceThatCannotHoldTheFileFails_data();
    void saveIntoAPlaceThatCannotHoldTheFileFails();
    void writableCheckLeavesTheFolderAsItWas_data();
    void writableCheckLeavesTheFolderAsItWas();
    void streamTellsAReaderThatRanPastTheEnd_data();
    void streamTellsAReaderThatRanPastTheEnd();
    void writableCheckRefusesAFileReadOnlyByItsMode_data();
    void writableCheckRefusesAFileReadOnlyByItsMode();
    void lockHoldsTheProjectAgainstASecondHost_data();
    void lockHoldsTheProjectAgainstASecondHost();
    void lockFileGoesWhenItsFolderWasRenamed();
    void recoveryFileIsNamedAfterTheProjectAndTheTime_data();
    void recoveryFileIsNamedAfterTheProjectAndTheTime();
    void recoveriesAreThoseOfTheProjectAtEveryStart_data();
    void recoveriesAreThoseOfTheProjectAtEveryStart();
    void aRecoveryIsNamedOnlyForItsOwnProject_data();
    void aRecoveryIsNamedOnlyForItsOwnProject();
    void aLockThatCannotBeRemovedIsSaid();
    void theFolderIsNamedWhereItIsNow_data();
    void theFolderIsNamedWhereItIsNow();
};

void TestProjectFile::readGivesTheFileBytesAtTheStart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    writeFile(path, QByteArray("HXZT2000\x00\x00\x00\x02\xAB\xCD", 14));
    CProjectFile project(path.toStdString());
    QVERIFY(project.exists());
    std::string error;
    CHostStream* stream = project.read(&error);
    QVERIFY2(stream, error.c_str());
    QCOMPARE(stream->bytes(), (std::vector<uint8_t>{'H', 'X', 'Z', 'T', '2', '0', '0', '0', 0x00,
                                                    0x00, 0x00, 0x02, 0xAB, 0xCD}));
    QCOMPARE(stream->position(), size_t(0));
    QCOMPARE(stream->references(), 1);
    stream->Release();
}

void TestProjectFile::readRefusesWhatItCannotUse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing" << "cannot read";
    QTest::newRow("a folder") << "folder" << "cannot read";
    QTest::newRow("larger than any chunk") << "huge" << "more than a project chunk can have";
    // Refused at once: a writer that would come to a FIFO is not waited for, and a device that
    // never ends (its size says 0) is not read.
    QTest::newRow("a FIFO") << "fifo"
                            << "cannot read the project file {path}: Is a named pipe (FIFO), not "
                               "a regular file";
    QTest::newRow("an endless device")
        << "device" << "cannot read the project file {path}: Is a device, not a regular file";
    QTest::newRow("a link that leads to itself")
        << "loop" << "cannot read the project file {path}: Too many levels of symbolic links";
    // The name was resolved at the start: a link put there since leads to no file of the
    // session's, whatever it leads to (here another project, or nothing).
    QTest::newRow("a link to another project put at its name after the start")
        << "link after the start"
        << "cannot read the project file {path}: Too many levels of symbolic links";
    QTest::newRow("a link that leads nowhere put at its name after the start")
        << "dangling link after the start"
        << "cannot read the project file {path}: Too many levels of symbolic links";
    // Regular by its type and of size 0, but its read waits for the kernel's next line: read
    // without waiting, and refused once a read would wait.
    QTest::newRow("a link to a file whose read would wait")
        << "waits"
        << "cannot read the project file {path}: Its read would wait for content, as a device's "
           "does";
}

void TestProjectFile::readRefusesWhatItCannotUse()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("huge")) {
        // A sparse file: its size is all that counts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(CProjectFile::kMaxBytes) + 1));
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("loop")) {
        QVERIFY(QFile::link(path, path));
    } else if (kind == QLatin1String("waits")) {
        if (fileWhoseReadWaits().isEmpty())
            QSKIP("no /proc/kmsg that this user may read");
        QVERIFY(QFile::link(fileWhoseReadWaits(), path));
    }
    // A read of the FIFO finds a chunk's start, a read of the device no end but the bound.
    std::optional<TFifoWithWriter> fifo;
    if (kind == QLatin1String("fifo"))
        QVERIFY(fifo.emplace(path, QByteArray("HXZT2000\0\0\0\0", 12)).made());
    TMemoryLimit bound(rlim_t(CProjectFile::kMaxBytes) * 4);
    QVERIFY(bound.set());
    CProjectFile project(path.toStdString());
    if (kind.endsWith(QLatin1String("after the start"))) {
        const QString other = dir.filePath(QStringLiteral("other.kt5proj"));
        if (!kind.startsWith(QLatin1String("dangling")))
            writeFile(other, QByteArray("HXZT2000\0\0\0\0", 12));
        QVERIFY(QFile::link(other, path));
    }
    QCOMPARE(project.exists(), kind != QLatin1String("missing"));
    std::string error;
    QCOMPARE(project.read(&error), nullptr);
    QVERIFY2(error.find(path.toStdString()) != std::string::npos, error.c_str());
    QVERIFY2(error.find(reason.replace(QStringLiteral("{path}"), path).toStdString())
                 != std::string::npos,
             error.c_str());
}

// A file of the system says a size it does not hold (/proc: 0) and gives more than the bound:
// the refusal tells the size the file said, not the bound plus the byte that crossed it.
void TestProjectFile::aFileThatGivesMoreThanItsSizeIsToldByItsSize()
{
    const QString path = QStringLiteral("/proc/self/maps");
    if (QFileInfo(path).size() != 0)
        QSKIP("no /proc that says a size of 0");
    QByteArray bytes;
    const KtPlatform::TFileRead read = KtPlatform::readRegularFile(path, 16, bytes);
    QCOMPARE(int(read.result), int(KtPlatform::TFileRead::Result::TooLarge));
    QCOMPARE(read.size, qint64(0));
    QVERIFY(bytes.isEmpty());
}

void TestProjectFile::saveReplacesTheFileWhole_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("new file") << QByteArray() << QByteArray("HXZT2000\0\0\0\0", 12);
    QTest::newRow("longer old file") << QByteArray(500, 'x') << QByteArray("\x01\x02\x03", 3);
    QTest::newRow("empty chunk over a file") << QByteArray("old") << QByteArray();
    QTest::newRow("several write pieces")
        << QByteArray("old") << toQByteArray(pattern(200 * 1024 + 5));
}

void TestProjectFile::saveReplacesTheFileWhole()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    if (!before.isEmpty())
        writeFile(path, before);
    CProjectFile project(path.toStdString());
    std::string error;
    QVERIFY2(project.save(std::vector<uint8_t>(saved.begin(), saved.end()), &error), error.c_str());
    QCOMPARE(fileBytes(path), saved);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("p.kt5proj")});
}

void TestProjectFile::saveSyncsTheFileThenTheFolderThatHoldsIt_data()
{
    QTest::addColumn<bool>("throughALink"); // the project's path a link to a file in another folder
    QTest::newRow("the file") << false;
    QTest::newRow("a link to a file in another folder") << true;
}

// A new file's bytes and the rename that put it in the old one's place both reach the disk:
// without the folder's sync a power loss may bring back the old file.
void TestProjectFile::saveSyncsTheFileThenTheFolderThatHoldsIt()
{
    QFETCH(bool, throughALink);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("files")));
    const QString file = dir.filePath(QStringLiteral("files/p.kt5proj"));
    writeFile(file, "old");
    QString path = file;
    if (throughALink) {
        path = dir.filePath(QStringLiteral("link.kt5proj"));
        QVERIFY(QFile::link(file, path));
    }
    const QByteArray saved("new bytes");
    CProjectFile project(path.toStdString());
    SyncRecord record{file, {}};
    SyncRecord::current = &record;
    std::string error;
    const bool ok = project.save(std::vector<uint8_t>(saved.begin(), saved.end()), &error);
    SyncRecord::current = nullptr;
    QVERIFY2(ok, error.c_str());

    QString seen;
    for (const SyncRecord::Sync& sync : record.syncs)
        seen += sync.path + (sync.folder ? QStringLiteral(" (folder, ") : QStringLiteral(" ("))
                + QString::fromLatin1(sync.projectBytes) + QStringLiteral(")\n");
    const QString folder = QFileInfo(file).absolutePath();
    const auto folderSync = std::find_if(record.syncs.begin(), record.syncs.end(),
                                         [](const SyncRecord::Sync& sync) { return sync.folder; });
    QVERIFY2(folderSync != record.syncs.end(),
             qPrintable(QStringLiteral("no folder synced:\n") + seen));
    QVERIFY2(folderSync->path == folder, qPrintable(seen));
    // The folder after the rename, the new file's bytes before it.
    QVERIFY2(folderSync->projectBytes == saved, qPrintable(seen));
    QVERIFY2(std::any_of(record.syncs.begin(), folderSync,
                         [&](const SyncRecord::Sync& sync) {
                             return !sync.folder && sync.projectBytes == "old"
                                    && QFileInfo(sync.path).absolutePath() == folder;
                         }),
             qPrintable(QStringLiteral("the new file not synced before its rename:\n") + seen));
    QCOMPARE(fileBytes(path), saved);
}

void TestProjectFile::saveKeepsTheFileModeAndOwner_data()
{
    QTest::addColumn<int>("mode");   // QFile::Permissions of owner, group and others
    QTest::addColumn<bool>("otherOwner"); // the file of another user (only root can make one)
    QTest::newRow("owner reads and writes") << int(QFile::ReadOwner | QFile::WriteOwner) << false;
    QTest::newRow("group and others read")
        << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) << false;
    QTest::newRow("group writes, others nothing")
        << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup)
        << false;
    QTest::newRow("executable") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       | QFile::ReadGroup | QFile::ExeGroup)
                                << false;
    // Only root may replace it; a user is refused.
    QTest::newRow("read-only to all")
        << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) << false;
    QTest::newRow("another user's file")
        << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << true;
}

void TestProjectFile::saveKeepsTheFileModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    constexpr uint kNobody = 65534;
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QFile::Permissions permissions(mode);
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    writeFile(path, "old");
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
    QVERIFY(QFile::setPermissions(path, permissions));
    const bool mayWrite = QFileInfo(path).isWritable();
    const uint owner = QFileInfo(path).ownerId();
    const uint group = QFileInfo(path).groupId();
    QCOMPARE(owner, otherOwner ? kNobody : uint(::geteuid()));
    std::string error;
    QCOMPARE(CProjectFile(path.toStdString()).save({1, 2, 3}, &error), mayWrite);
    QCOMPARE(fileBytes(path), mayWrite ? QByteArray("\x01\x02\x03") : QByteArray("old"));
    const QFileInfo after(path);
    QCOMPARE(after.permissions() & modeBits, permissions);
    QCOMPARE(after.ownerId(), owner);
    QCOMPARE(after.groupId(), group);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("p.kt5proj")});
}

// A session started with a relative project path saves where that path named the file at its
// start, also when the process's current folder has changed meanwhile.
void TestProjectFile::relativePathNamesTheFileOfTheStart()
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString start = folder + QStringLiteral("/start");
    const QString elsewhere = folder + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(start) && QDir().mkpath(elsewhere));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start));
    CProjectFile project("p.kt5proj");
    QVERIFY(QDir::setCurrent(elsewhere));
    std::string error;
    const bool saved = project.save({1, 2, 3}, &error);
    QVERIFY(QDir::setCurrent(before));
    QVERIFY2(saved, error.c_str());
    QCOMPARE(QString::fromStdString(project.path()), start + QStringLiteral("/p.kt5proj"));
    QCOMPARE(fileBytes(start + QStringLiteral("/p.kt5proj")), QByteArray("\x01\x02\x03"));
    QVERIFY(QDir(elsewhere).isEmpty());
}

// The session's file changed under its name while it ran: the save goes into the file it
// loaded, through the folder of its start, wherever its name's link or that folder's path leads
// now; where that file is no longer there, the save is refused with why, and the file the name
// now leads to (another project, a copy, a person's file) is never written.
void TestProjectFile::saveWritesOnlyTheFileTheSessionLoaded_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");   // empty: saved into the file loaded
    const QString replaced = QStringLiteral(
        "its name now leads to another file than the one this session loaded");
    const QString notMade =
        QStringLiteral("a file this session did not make was put at its name during the session");
    QTest::newRow("the name's link retargeted to another project") << "retargeted" << "";
    QTest::newRow("the folder moved aside and a copy put in its place") << "swapped" << "";
    QTest::newRow("the name replaced by a link to another file") << "linked" << replaced;
    QTest::newRow("the name replaced by another file") << "replaced" << replaced;
    QTest::newRow("the file removed")
        << "removed" << "the file this session loaded is no longer in its folder";
    // The session holds the file it loaded open: its inode is given to no other file.
    QTest::newRow("another file made at its name under the removed file's inode, no birth times")
        << "reused" << replaced;
    QTest::newRow("a new project's name taken by another file") << "new replaced" << notMade;
    QTest::newRow("a new project's name made a link to another file") << "new linked" << notMade;
}

void TestProjectFile::saveWritesOnlyTheFileTheSessionLoaded()
{
    QFETCH(QString, change);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString home = QFileInfo(dir.path()).canonicalFilePath();
    const QString songs = home + QStringLiteral("/songs");
    const QString moved = home + QStringLiteral("/moved");
    const QString file = songs + QStringLiteral("/p.kt5proj");
    const QString link = home + QStringLiteral("/link.kt5proj");
    const QString other = home + QStringLiteral("/other.kt5proj");
    QVERIFY(QDir().mkpath(songs));
    writeFile(other, "another project");
    QVERIFY(QFile::link(file, link));
    const bool isNew = change.startsWith(QLatin1String("new"));
    if (!isNew)
        writeFile(file, "loaded");
    IdentityStub withoutBirthTimes;
    if (change == QLatin1String("reused"))
        IdentityStub::current = &withoutBirthTimes;
    const auto restore = qScopeGuard([] { IdentityStub::current = nullptr; });
    const auto inodeOf = [](const QString& name) {
        struct stat status {};
        return ::lstat(QFile::encodeName(name).constData(), &status) == 0 ? uint64_t(status.st_ino) : 0;
    };
    CProjectFile project((change == QLatin1String("retargeted") ? link : file).toStdString());
    std::string said;
    if (!isNew) {
        CHostStream* stream = project.read(&said);
        QVERIFY2(stream, said.c_str());
        stream->Release();
    }
    if (change == QLatin1String("retargeted")) {
        QVERIFY(QFile::remove(link) && QFile::link(other, link));
    } else if (change == QLatin1String("swapped")) {
        QVERIFY(QDir().rename(songs, moved));
        QVERIFY(QDir().mkpath(songs));
        writeFile(file, "a copy");
    } else if (change.endsWith(QLatin1String("linked"))) {
        QVERIFY((isNew || QFile::remove(file)) && QFile::link(other, file));
    } else if (change.endsWith(QLatin1String("replaced"))) {
        writeFile(file + QStringLiteral(".new"), "a person's file");
        QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                         QFile::encodeName(file).constData())
                == 0);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(file));
    } else if (change == QLatin1String("reused")) {
        withoutBirthTimes.freed = inodeOf(file);
        QVERIFY(QFile::remove(file));
        writeFile(file, "a person's file");
        withoutBirthTimes.made = inodeOf(file);
    }
    const QStringList songsBefore =
        QDir(songs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QByteArray changedBytes = fileBytes(file);
    // The check before a save says so first.
    std::string checked;
    QCOMPARE(project.checkWritable(&checked), error.isEmpty());
    QVERIFY2(checked.find(error.toStdString()) != std::string::npos, checked.c_str());
    const bool saved = project.save({'n', 'e', 'w'}, &said);
    QCOMPARE(fileBytes(other), QByteArray("another project"));
    if (error.isEmpty()) {
        QVERIFY2(saved, said.c_str());
        const QString loaded = change == QLatin1String("swapped") ? moved : songs;
        QCOMPARE(fileBytes(loaded + QStringLiteral("/p.kt5proj")), QByteArray("new"));
        QCOMPARE(QDir(loaded).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("p.kt5proj")});
        if (change == QLatin1String("swapped"))
            QCOMPARE(fileBytes(file), QByteArray("a copy"));
        return;
    }
    QVERIFY(!saved);
    QVERIFY2(QString::fromStdString(said).startsWith(
                 QStringLiteral("cannot save the project file %1: %2").arg(file, error)),
             said.c_str());
    QVERIFY2(said.find("; the file is left as it was") != std::string::npos, said.c_str());
    QCOMPARE(fileBytes(file), changedBytes);
    QCOMPARE(QDir(songs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot),
             songsBefore);
    if (change.endsWith(QLatin1String("linked")))
        QCOMPARE(QFileInfo(file).symLinkTarget(), other);
}

// Names at the file system's limit (255 bytes, a stem of two-byte characters cut so that none is
// split) and a path near PATH_MAX: the first session makes the project, holds it and saves it;
// the next reads it, saves it again and leaves its work in a recovery file that the next start
// names. Every file made for it (the lock, the temporary, the recovery) fits where the name
// fits. A name past the limit is refused before anything is made, with the system's cause.
void TestProjectFile::namesAtTheLimitAreSavedLockedAndRecovered_data()
{
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<int>("pathBytes");   // 0: a short folder
    QTest::addColumn<QString>("error");
    QTest::newRow("249 bytes") << 249 << 0 << "";
    QTest::newRow("250 bytes") << 250 << 0 << "";
    QTest::newRow("255 bytes, the longest") << 255 << 0 << "";
    QTest::newRow("a path near PATH_MAX") << 40 << PATH_MAX - 6 << "";
    QTest::newRow("256 bytes") << 256 << 0 << "File name too long";
}

void TestProjectFile::namesAtTheLimitAreSavedLockedAndRecovered()
{
    QFETCH(int, nameBytes);
    QFETCH(int, pathBytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const std::string home = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()).toStdString();
    std::string folder = home + "/songs";
    while (pathBytes > 0 && folder.size() + 1 + size_t(nameBytes) < size_t(pathBytes))
        folder += '/' + std::string(std::min<size_t>(200, pathBytes - folder.size() - 2 - nameBytes), 'd');
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folder))));
    const std::string suffix = ".kt5proj";
    std::string stem;
    while (stem.size() + suffix.size() + 2 <= size_t(nameBytes))
        stem += "\xc3\xa9";
    stem.append(size_t(nameBytes) - suffix.size() - stem.size(), 'x');
    const std::string name = stem + suffix;
    QCOMPARE(name.size(), size_t(nameBytes));
    const std::string path = folder + '/' + name;
    if (pathBytes > 0)
        QVERIFY(path.size() >= size_t(pathBytes) - 1 && path.size() < size_t(PATH_MAX));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + "/data"));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    const auto entries = [](const std::string& where) {
        QStringList names;
        for (const auto& entry : std::filesystem::directory_iterator(where))
            names << QString::fromStdString(entry.path().filename().string());
        return names;
    };

    std::string said;
    CProjectFile first(path);
    if (!error.isEmpty()) {
        QVERIFY(!first.checkWritable(&said));
        QCOMPARE(QString::fromStdString(said),
                 QStringLiteral("cannot save the project file %1: %2")
                     .arg(QString::fromStdString(path), error));
        QCOMPARE(entries(folder), QStringList());
        return;
    }
    QVERIFY2(first.checkWritable(&said), said.c_str());
    CProjectLock lock(first.place());
    QVERIFY2(lock.acquire(&said) == CProjectLock::Result::Held, said.c_str());
    QVERIFY(std::filesystem::path(lock.path()).filename().string().size() <= 255);
    QVERIFY2(first.save({1, 2, 3}, &said), said.c_str());
    CProjectFile next(path);
    CHostStream* stream = next.read(&said);
    QVERIFY2(stream, said.c_str());
    QCOMPARE(stream->bytes(), std::vector<uint8_t>({1, 2, 3}));
    stream->Release();
    QVERIFY2(next.save({4, 5}, &said), said.c_str());
    const std::string recovery = next.saveRecovery({6}, &said);
    QVERIFY2(!recovery.empty(), said.c_str());
    const std::string recoveryName = std::filesystem::path(recovery).filename().string();
    QVERIFY(recoveryName.size() <= 255);
    // The stem is cut between characters, and the time and the suffix are kept.
    QVERIFY2(QRegularExpression(QStringLiteral("^(\u00e9)+x*(~[0-9a-f]{16})?-[0-9]{8}-[0-9]{6}\\.kt5proj$"))
                 .match(QString::fromUtf8(recoveryName.c_str()))
                 .hasMatch(),
             recoveryName.c_str());
    QCOMPARE(fileBytes(QFile::decodeName(QByteArray::fromStdString(recovery))), QByteArray("\x06"));
    const std::vector<CProjectFile::Recovery> named = CProjectFile(path).recoveries();
    QCOMPARE(named.size(), size_t(1));
    QCOMPARE(named.front().path, recovery);
    lock.release();
    QCOMPARE(entries(folder), QStringList{QString::fromStdString(name)});
    QCOMPARE(fileBytes(QFile::decodeName(QByteArray::fromStdString(path))), QByteArray("\x04\x05"));
}

// A save killed at each of its steps (a fault hook stops the process there as a kill would, or
// the file size limit kills it inside a write): the project, named with bytes that are not
// UTF-8, is whole, old or new, by one rename, and the next save (of a process with another id)
// goes through; a recovery file appears whole or not at all, and the next start names only a
// whole one. Hidden files a killed save of a host before left, under this process's id as an
// earlier host named them, stand in no save's way.
void TestProjectFile::aKilledSaveLeavesWholeFilesAndBlocksNoLaterOne_data()
{
    QTest::addColumn<QString>("writer");   // "project" or "recovery"
    QTest::addColumn<QString>("kill");     // the step after which it dies; "size": in a write
    for (const char* step : {"made", "written", "synced", "renamed"})
        QTest::addRow("the project, killed %s", step) << "project" << step;
    for (const char* step : {"made", "written", "synced", "linked", "size"})
        QTest::addRow("a recovery, killed %s", step) << "recovery" << step;
    QTest::newRow("leftovers of a killed save under this process's id")
        << "project" << "leftovers";
}

void TestProjectFile::aKilledSaveLeavesWholeFilesAndBlocksNoLaterOne()
{
    QFETCH(QString, writer);
    QFETCH(QString, kill);
    QTemporaryDir dir;
    // Removed here: QTemporaryDir could not, as Qt does not keep the names.
    const auto remove =
        qScopeGuard([&] { std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString()); });
    const std::string home = QFile::encodeName(dir.path()).toStdString() + "/songs";
    QVERIFY(std::filesystem::create_directory(home));
    const std::string path = home + "/p\xff\xfe.kt5proj";
    const std::string recoveries = home + "/../data/kt5_7_host/recovery";
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + "/../data"));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    const std::vector<uint8_t> saved = pattern(200 * 1024);
    QVERIFY(CProjectFile(path).save(old, nullptr));
    const auto bytesOf = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    // What a folder holds (hidden names too, or not).
    const auto entries = [](const std::string& where, bool hidden) {
        std::vector<std::string> names;
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(where, none))
            if (hidden || entry.path().filename().string()[0] != '.')
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto named = [&](const std::string& where) { return entries(where, false); };
    if (kill == QLatin1String("leftovers")) {
        // An earlier host's save of this project killed between its steps, with this id.
        for (int number = 1; number <= 64; ++number) {
            const std::string leftover =
                home + "/.kt5_7_host-" + std::to_string(::getpid()) + '-' + std::to_string(number) + ".save";
            QVERIFY(::link(path.c_str(), leftover.c_str()) == 0);
        }
    } else {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            CProjectFile project(path);
            const std::string step = kill.toStdString();
            if (step == "size") {
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit limit{100 * 1024, 100 * 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            project.setStepHook([&step](const char* done) {
                if (step == done)
                    ::raise(SIGKILL);
            });
            const bool done = writer == QLatin1String("project")
                ? project.save(saved, nullptr)
                : !project.saveRecovery(saved, nullptr).empty();
            ::_exit(done ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), kill == QLatin1String("size") ? SIGXFSZ : SIGKILL);
    }
    if (writer == QLatin1String("recovery")) {
        // No name of a recovery file holds part of one.
        QCOMPARE(named(recoveries).size(), size_t(kill == QLatin1String("linked") ? 1 : 0));
        // The next start names a recovery written whole, also one its session left hidden, and
        // removes one cut short: nothing is left hidden.
        CProjectFile::tidyRecoveryFolder();
        const bool whole = kill != QLatin1String("made") && kill != QLatin1String("size");
        const std::vector<std::string> made = named(recoveries);
        QCOMPARE(made.size(), size_t(whole ? 1 : 0));
        for (const std::string& recovery : made)
            QCOMPARE(bytesOf(recovery), saved);
        QCOMPARE(entries(recoveries, true), made);
        std::vector<std::string> listed;
        for (const CProjectFile::Recovery& recovery : CProjectFile(path).recoveries())
            listed.push_back(recovery.path);
        QCOMPARE(listed, made);
        std::string said;
        QVERIFY2(!CProjectFile(path).saveRecovery(old, &said).empty(), said.c_str());
        QCOMPARE(bytesOf(path), old);
        return;
    }
    // The next start, holding the project, removes the hidden file a killed save left.
    if (kill != QLatin1String("leftovers")) {
        QCOMPARE(CProjectFile(path).removeSaveLeftovers(),
                 kill == QLatin1String("renamed") ? 0 : 1);
        QCOMPARE(entries(home, true), std::vector<std::string>{path});
    }
    QCOMPARE(bytesOf(path), kill == QLatin1String("renamed") ? saved : old);
    QCOMPARE(named(home), std::vector<std::string>{path});
    std::string said;
    CProjectFile next(path);
    QVERIFY2(next.checkWritable(&said), said.c_str());
    CHostStream* stream = next.read(&said);
    QVERIFY2(stream, said.c_str());
    stream->Release();
    QVERIFY2(next.save({'n', 'e', 'x', 't'}, &said), said.c_str());
    QCOMPARE(bytesOf(path), std::vector<uint8_t>({'n', 'e', 'x', 't'}));
}

// A write fails after so many bytes: by a fault of the test's, or because the disk took only
// that many (the file size limit), which the system gives its own cause.
void TestProjectFile::failedWriteLeavesTheOldFileAndNoTemporary_data()
{
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("cause");
    QTest::newRow("first byte") << 0 << false << "write failed";
    QTest::newRow("inside the first piece") << 1000 << false << "write failed";
    QTest::newRow("inside the last piece") << 200 * 1024 << false << "write failed";
    QTest::newRow("room for part of the first piece") << 1000 << true << "File too large";
    QTest::newRow("room for part of the last piece") << 200 * 1024 << true << "File too large";
}

void TestProjectFile::failedWriteLeavesTheOldFileAndNoTemporary()
{
    QFETCH(int, failAfter);
    QFETCH(bool, diskFull);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    const QByteArray old("HXZT2000\x00\x00\x00\x01\x7F", 13);
    writeFile(path, old);
    CProjectFile project(path.toStdString());
    std::string error;
    if (diskFull) {
        TFileSizeLimit full{rlim_t(failAfter)};
        QVERIFY(full.set());
        QVERIFY(!project.save(pattern(200 * 1024 + 5), &error));
    } else {
        project.failWritesAfter(size_t(failAfter));
        QVERIFY(!project.save(pattern(200 * 1024 + 5), &error));
    }
    QCOMPARE(QString::fromStdString(error),
             QStringLiteral("cannot save the project file %1: %2; the file is left as it was")
                 .arg(path, cause));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("p.kt5proj")});
}

void TestProjectFile::saveIntoAPlaceThatCannotHoldTheFileFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing folder";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("parent is a file") << "file parent";
    // The rename would put a regular file in the link's place.
    QTest::newRow("a link that leads to itself") << "loop";
}

void TestProjectFile::saveIntoAPlaceThatCannotHoldTheFileFails()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    if (kind == QLatin1String("missing folder")) {
        path = dir.filePath(QStringLiteral("absent/p.kt5proj"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("loop")) {
        QVERIFY(QFile::link(path, path));
    } else {
        writeFile(dir.filePath(QStringLiteral("plain")), "x");
        path = dir.filePath(QStringLiteral("plain/p.kt5proj"));
    }
    // The check the host makes before a session says so first, in the same words.
    std::string checked;
    QVERIFY(!CProjectFile(path.toStdString()).checkWritable(&checked));
    std::string error;
    QVERIFY(!CProjectFile(path.toStdString()).save({1, 2, 3}, &error));
    QVERIFY2(error.find(path.toStdString()) != std::string::npos, error.c_str());
    QCOMPARE(checked, error);
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    if (kind == QLatin1String("loop")) {
        QVERIFY2(error.find("Too many levels of symbolic links") != std::string::npos,
                 error.c_str());
        QCOMPARE(QFileInfo(path).symLinkTarget(), path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("p.kt5proj")});
    }
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("plain"))),
             kind == QLatin1String("file parent") ? QByteArray("x") : QByteArray("<missing>"));
}

void TestProjectFile::writableCheckLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestProjectFile::writableCheckLeavesTheFolderAsItWas()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    if (exists)
        writeFile(path, "old bytes");
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    std::string error;
    QVERIFY2(CProjectFile(path.toStdString()).checkWritable(&error), error.c_str());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(fileBytes(path), exists ? QByteArray("old bytes") : QByteArray("<missing>"));
}

void TestProjectFile::streamTellsAReaderThatRanPastTheEnd_data()
{
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("pastEnd");
    QTest::newRow("read exactly to the end") << QList<int>{4, 6} << 10 << false;
    QTest::newRow("stopped early") << QList<int>{4} << 4 << false;
    QTest::newRow("asked for more than was left") << QList<int>{4, 8} << 10 << true;
    QTest::newRow("read at the end") << QList<int>{10, 1} << 10 << true;
}

void TestProjectFile::streamTellsAReaderThatRanPastTheEnd()
{
    QFETCH(QList<int>, reads);
    QFETCH(int, position);
    QFETCH(bool, pastEnd);
    auto* stream = new CHostStream(pattern(10));
    uint8_t buffer[16];
    for (int count : reads) {
        ULONG done = 0;
        QCOMPARE(stream->Read(buffer, ULONG(count), &done), HRESULT(0));
    }
    QCOMPARE(stream->position(), size_t(position));
    QCOMPARE(stream->readPastEnd(), pastEnd);
    stream->Release();
}

// A file whose mode lets nobody write it is refused for every user: root, which could write it,
// too. The mode's word is the file's owner's.
void TestProjectFile::writableCheckRefusesAFileReadOnlyByItsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writable");
    QTest::newRow("read-only to all") << 0444 << false;
    QTest::newRow("owner reads only") << 0400 << false;
    QTest::newRow("read-only and executable") << 0555 << false;
    QTest::newRow("group may write") << 0464 << true;
    QTest::newRow("owner may write") << 0644 << true;
}

void TestProjectFile::writableCheckRefusesAFileReadOnlyByItsMode()
{
    QFETCH(int, mode);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kt5proj"));
    writeFile(path, "old bytes");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    const bool mayWrite = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    std::string error;
    CProjectFile::Problem problem = CProjectFile::Problem::Other;
    const bool checked = CProjectFile(path.toStdString()).checkWritable(&error, &problem);
    QCOMPARE(checked, writable && mayWrite);
    if (!writable) {
        QCOMPARE(QString::fromStdString(error),
                 QStringLiteral("cannot save the project file %1: it is read-only (mode 0%2)")
                     .arg(path)
                     .arg(mode, 3, 8));
        QCOMPARE(problem, CProjectFile::Problem::ReadOnly);
    }
    QCOMPARE(fileBytes(path), QByteArray("old bytes"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("p.kt5proj")});
}

namespace {

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    if (!ended.waitForStarted(20000))
        return 0;
    const qint64 id = ended.processId();
    ended.waitForFinished(20000);
    return id;
}

} // namespace

// A host holds its project with a lock file beside it that names its process; a second hold is
// refused and told that process, also when it names the project by a symbolic link; a lock file
// whose holder has ended is taken over. What cannot be a lock file (a folder, a link in its
// place, a FIFO, a missing folder) fails, following and waiting on nothing. The project's bytes
// are never touched, and the lock file goes when the hold does.
void TestProjectFile::lockHoldsTheProjectAgainstASecondHost_data()
{
    QTest::addColumn<QString>("before");   // what the folder holds before the hold is taken
    QTest::addColumn<int>("result");       // CProjectLock::Result
    QTest::addColumn<QString>("error");    // a part of the error of a failure
    const int held = int(CProjectLock::Result::Held);
    const int failed = int(CProjectLock::Result::Failed);
    QTest::newRow("no lock file") << "" << held << "";
    QTest::newRow("held by a running host") << "held" << int(CProjectLock::Result::InUse) << "";
    QTest::newRow("held by a running host, named through a link")
        << "held through a link" << int(CProjectLock::Result::InUse) << "";
    // The first host has not saved its new project yet: the link leads to no file.
    QTest::newRow("a new project held by a running host, named through a link")
        << "held new through a link" << int(CProjectLock::Result::InUse) << "";
    QTest::newRow("held by a running host, named through a link to its folder")
        << "held through a linked folder" << int(CProjectLock::Result::InUse) << "";
    QTest::newRow("held by a running host, named through ..")
        << "held through dot dot" << int(CProjectLock::Result::InUse) << "";
    QTest::newRow("left by a host that ended") << "ended" << held << "";
    QTest::newRow("left empty") << "empty" << held << "";
    // Each said for what it is, not in the words of the open the host does not do.
    QTest::newRow("a folder in its place")
        << "folder" << failed << ": a folder is at its name, no lock of this host's; it is left as it was";
    QTest::newRow("a FIFO in its place")
        << "fifo" << failed
        << ": a named pipe (FIFO) is at its name, no lock of this host's; it is left as it was";
    // Told apart without an open, which a socket answers "No such device or address".
    QTest::newRow("a socket in its place")
        << "socket" << failed
        << ": a socket is at its name, no lock of this host's; it is left as it was";
    QTest::newRow("a link in its place")
        << "link" << failed
        << ": a symbolic link to {folder}/target is at its name, no lock of this host's; it is left"
           " as it was";
    QTest::newRow("a link that leads nowhere in its place")
        << "dangling link" << failed
        << ": a symbolic link to {folder}/absent is at its name, no lock of this host's; it is left"
           " as it was";
    // A person's project named as this one's lock: refused, never emptied or removed.
    QTest::newRow("a person's file in its place")
        << "person's" << failed
        << ": a file at its name is no lock of this host's (it holds 13 bytes, not a process id)";
    QTest::newRow("the project's folder missing") << "missing" << failed << ": No such file or directory";
    // The lock file made takes no process id: it goes again, nothing of the start is left.
    QTest::newRow("a full disk") << "full" << failed << "lock file {folder}/p.kt5proj.lock: File too large";
    // A name that ends in "/" names a folder, which has no lock beside it: nothing in it, a
    // person's empty ".lock" among it, is taken or made.
    QTest::newRow("the project named by its folder's name and a slash")
        << "folder's name" << failed << ": Is a directory";
}

void TestProjectFile::lockHoldsTheProjectAgainstASecondHost()
{
    QFETCH(QString, before);
    QFETCH(int, result);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    writeFile(folder + QStringLiteral("/p.kt5proj"), "project bytes");
    QString path = folder
        + (before.contains(QLatin1String("new")) ? QStringLiteral("/new.kt5proj")
                                                 : QStringLiteral("/p.kt5proj"));
    const QString lockPath = path + QStringLiteral(".lock");
    const QString elsewhere = folder + QStringLiteral("/elsewhere");
    std::unique_ptr<CProjectLock> first;
    if (before.startsWith(QLatin1String("held"))) {
        first = std::make_unique<CProjectLock>(path.toStdString());
        QCOMPARE(first->acquire(nullptr), CProjectLock::Result::Held);
        if (before.endsWith(QLatin1String("through a link"))) {
            // A relative link, as ln -s makes it: it leads on from its own folder.
            QVERIFY(QDir().mkpath(elsewhere));
            const QString link = elsewhere + QStringLiteral("/linked.kt5proj");
            QVERIFY(::symlink(QFile::encodeName(QStringLiteral("../") + QFileInfo(path).fileName())
                                  .constData(),
                              QFile::encodeName(link).constData())
                    == 0);
            path = link;
        } else if (before.endsWith(QLatin1String("linked folder"))) {
            QVERIFY(QFile::link(folder, elsewhere));
            path = elsewhere + QStringLiteral("/p.kt5proj");
        } else if (before.endsWith(QLatin1String("dot dot"))) {
            QVERIFY(QDir().mkpath(elsewhere));
            path = elsewhere + QStringLiteral("/../p.kt5proj");
        }
    } else if (before == QLatin1String("ended")) {
        const qint64 ended = endedProcessId();
        QVERIFY(ended > 0);
        writeFile(lockPath, QByteArray::number(ended) + '\n');
    } else if (before == QLatin1String("empty")) {
        writeFile(lockPath, QByteArray());
    } else if (before == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
    } else if (before == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(lockPath).constData(), 0644) == 0);
    } else if (before == QLatin1String("socket")) {
        // Bound through the folder's descriptor: a socket's path is short, the folder's may not be.
        const int held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/p.kt5proj.lock", held);
        QVERIFY(held >= 0 && listening >= 0);
        QVERIFY(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        ::close(listening);
        ::close(held);
    } else if (before == QLatin1String("folder's name")) {
        writeFile(folder + QStringLiteral("/.lock"), QByteArray());
        path = folder + QStringLiteral("/");
    } else if (before == QLatin1String("person's")) {
        writeFile(lockPath, "project bytes");
    } else if (before == QLatin1String("link")) {
        writeFile(folder + QStringLiteral("/target"), "target bytes");
        QVERIFY(QFile::link(folder + QStringLiteral("/target"), lockPath));
    } else if (before == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(folder + QStringLiteral("/absent"), lockPath));
    } else if (before == QLatin1String("missing")) {
        path = folder + QStringLiteral("/absent/p.kt5proj");
    }
    // (A FIFO is not opened: that would wait for a writer.)
    const QByteArray lockBefore = QFileInfo(lockPath).isFile() ? fileBytes(lockPath) : QByteArray();

    std::string said;
    long holder = -1;
    CProjectLock lock(path.toStdString());
    {
        std::optional<TFileSizeLimit> full;
        if (before == QLatin1String("full"))
            QVERIFY(full.emplace(0).set());
        QCOMPARE(int(lock.acquire(&said, &holder)), result);
    }
    QCOMPARE(lock.held(), result == int(CProjectLock::Result::Held));
    const QByteArray ownId = QByteArray::number(qint64(::getpid())) + '\n';
    switch (CProjectLock::Result(result)) {
    case CProjectLock::Result::Held:
        QCOMPARE(QString::fromStdString(lock.path()), lockPath);
        QCOMPARE(fileBytes(lockPath), ownId);
        QCOMPARE(holder, 0L);
        break;
    case CProjectLock::Result::InUse:
        // The first hold is this process's, through another open file: its id is named.
        QCOMPARE(holder, long(::getpid()));
        QCOMPARE(fileBytes(lockPath), lockBefore);
        break;
    case CProjectLock::Result::Failed:
        QVERIFY2(said.find(QString(error).replace(QStringLiteral("{folder}"), folder).toStdString())
                     != std::string::npos,
                 said.c_str());
        QVERIFY2(said.find(lock.path()) != std::string::npos, said.c_str());
        break;
    }
    QCOMPARE(fileBytes(folder + QStringLiteral("/p.kt5proj")), QByteArray("project bytes"));
    lock.release();
    QVERIFY(!lock.held());
    if (first) {
        QCOMPARE(fileBytes(lockPath), lockBefore);
        first->release();
    }
    if (before == QLatin1String("folder"))
        QVERIFY(QFileInfo(lockPath).isDir());
    else if (before == QLatin1String("fifo"))
        QVERIFY(QFileInfo(lockPath).exists() && !QFileInfo(lockPath).isFile());
    else if (before == QLatin1String("link"))
        QCOMPARE(fileBytes(folder + QStringLiteral("/target")), QByteArray("target bytes"));
    else if (before == QLatin1String("dangling link"))
        QCOMPARE(QFileInfo(lockPath).symLinkTarget(), folder + QStringLiteral("/absent"));
    else if (before == QLatin1String("person's"))
        QCOMPARE(fileBytes(lockPath), QByteArray("project bytes"));
    else if (before == QLatin1String("socket"))
        QVERIFY(QFileInfo(lockPath).exists() && !QFileInfo(lockPath).isFile());
    else if (before == QLatin1String("folder's name"))
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".lock"), QStringLiteral("p.kt5proj")}));
    else
        QVERIFY2(!QFileInfo::exists(lockPath), qPrintable(lockPath));
}

// The project's folder renamed while the host holds it: the lock file goes with the folder and
// is removed there at the end; a new hold in the folder of the new name is refused meanwhile.
void TestProjectFile::lockFileGoesWhenItsFolderWasRenamed()
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/songs")));
    writeFile(folder + QStringLiteral("/songs/p.kt5proj"), "project bytes");
    CProjectLock lock((folder + QStringLiteral("/songs/p.kt5proj")).toStdString());
    QCOMPARE(lock.acquire(nullptr), CProjectLock::Result::Held);
    QVERIFY(QDir(folder).rename(QStringLiteral("songs"), QStringLiteral("renamed")));
    CProjectLock second((folder + QStringLiteral("/renamed/p.kt5proj")).toStdString());
    QCOMPARE(second.acquire(nullptr), CProjectLock::Result::InUse);
    lock.release();
    QCOMPARE(QDir(folder + QStringLiteral("/renamed")).entryList(QDir::AllEntries | QDir::Hidden
                                                                  | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("p.kt5proj")});
    QCOMPARE(second.acquire(nullptr), CProjectLock::Result::Held);
}

// A lock file that cannot be removed at the end (its folder made read-only or immutable during the
// session) is said, with why and that no host holds it; the next host takes it over.
void TestProjectFile::aLockThatCannotBeRemovedIsSaid()
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString lockPath = folder + QStringLiteral("/p.kt5proj.lock");
    CProjectLock lock((folder + QStringLiteral("/p.kt5proj")).toStdString());
    QCOMPARE(lock.acquire(nullptr), CProjectLock::Result::Held);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    std::string kept;
    {
        const TWithoutFilePowers asAUser;
        kept = lock.release();
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!lock.held());
    QCOMPARE(QString::fromStdString(kept),
             QStringLiteral("the project's lock file %1 could not be removed: Permission denied; no"
                            " host holds it now, so it may be removed")
                 .arg(lockPath));
    QVERIFY(QFileInfo::exists(lockPath));
    CProjectLock next(lock.path().substr(0, lock.path().size() - 5));
    QCOMPARE(next.acquire(nullptr), CProjectLock::Result::Held);
    QCOMPARE(next.release(), std::string());
    QVERIFY(!QFileInfo::exists(lockPath));
}

// Where the project's folder is at the end, said only where it can be told: moved, at its new
// path; moved deeper than the system gives a path for, none (the path of the start leads to
// nothing then).
void TestProjectFile::theFolderIsNamedWhereItIsNow_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("where it was") << "";
    QTest::newRow("moved") << "moved";
    QTest::newRow("moved deeper than PATH_MAX") << "deep";
}

void TestProjectFile::theFolderIsNamedWhereItIsNow()
{
    QFETCH(QString, move);
    QTemporaryDir dir;
    const std::string home = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()).toStdString();
    const std::string songs = home + "/songs";
    QVERIFY(std::filesystem::create_directory(songs));
    const KtHost::CProjectPlace place(songs + "/p.kt5proj");
    QCOMPARE(place.currentFolderPath(), std::optional<std::string>(songs));
    std::optional<std::string> now = songs;
    if (move == QLatin1String("moved")) {
        std::filesystem::rename(songs, home + "/moved");
        now = home + "/moved";
    }
    // Folders made one in the other through their descriptors: no path names the deepest.
    std::vector<int> chain{::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    const std::string deep(200, 'd');
    const auto removeChain = qScopeGuard([&] {
        if (chain.size() > 1)
            (void)::renameat(chain.back(), "songs", chain.front(), "songs");
        for (size_t level = chain.size() - 1; level > 0; --level) {
            ::close(chain[level]);
            ::unlinkat(chain[level - 1], deep.c_str(), AT_REMOVEDIR);
        }
        ::close(chain.front());
    });
    if (move == QLatin1String("deep")) {
        while ((chain.size() - 1) * (deep.size() + 1) <= size_t(PATH_MAX)) {
            QVERIFY(::mkdirat(chain.back(), deep.c_str(), 0755) == 0);
            chain.push_back(::openat(chain.back(), deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            QVERIFY(chain.back() >= 0);
        }
        QVERIFY(::renameat(chain.front(), "songs", chain.back(), "songs") == 0);
        now = std::nullopt;
    }
    QCOMPARE(place.currentFolderPath(), now);
}

// The recovery file of a project that cannot be written: in the user's data folder, made when
// missing, named after the project and the time, made exclusively: sessions that end at one
// moment on projects of one name (here threads, which race as processes do) each get a file of
// their own, and none replaces another's, while other hosts start and tidy the folder. A recovery that fails says the system's cause and
// leaves nothing behind.
void TestProjectFile::recoveryFileIsNamedAfterTheProjectAndTheTime_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("pattern");   // the name, "TIME" for the time
    QTest::addColumn<int>("sessions");      // saving at one moment
    QTest::addColumn<QString>("dataHome");  // "file": a file in place of the data folder,
                                            // "full": a disk that takes 10 bytes
    QTest::addColumn<QString>("error");     // what a failure says, {folder} the recovery folder
    QTest::newRow("a project") << "user.kt5proj" << "user-TIME.kt5proj" << 1 << "" << "";
    QTest::newRow("dots in the name") << "my.songs.kt5proj" << "my.songs-TIME.kt5proj" << 1 << ""
                                      << "";
    QTest::newRow("no suffix") << "session" << "session-TIME" << 1 << "" << "";
    QTest::newRow("two sessions at one moment") << "user.kt5proj" << "user-TIME.kt5proj" << 2
                                                << "" << "";
    QTest::newRow("the folder cannot be made")
        << "user.kt5proj" << "" << 1 << "file"
        << "cannot make the recovery folder {folder}: Not a directory";
    QTest::newRow("a full disk") << "user.kt5proj" << "" << 1 << "full"
                                 << "cannot write the recovery file {folder}/user-";
}

void TestProjectFile::recoveryFileIsNamedAfterTheProjectAndTheTime()
{
    QFETCH(QString, project);
    QFETCH(QString, pattern);
    QFETCH(int, sessions);
    QFETCH(QString, dataHome);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString folder = dir.filePath(QStringLiteral("data/kt5_7_host/recovery/"));
    const CProjectFile file(dir.filePath(QStringLiteral("gone/") + project).toStdString());
    if (!dataHome.isEmpty()) {
        if (dataHome == QLatin1String("file"))
            writeFile(dir.filePath(QStringLiteral("data")), "a file");
        std::string said;
        std::string path;
        {
            std::optional<TFileSizeLimit> full;
            if (dataHome == QLatin1String("full"))
                QVERIFY(full.emplace(10).set());
            path = file.saveRecovery(std::vector<uint8_t>(100, 'x'), &said);
        }
        qputenv("XDG_DATA_HOME", dataHomeBefore);
        QVERIFY2(path.empty(), path.c_str());
        const QString expected = QString(error).replace(QStringLiteral("{folder}"), folder.chopped(1));
        QVERIFY2(QString::fromStdString(said).startsWith(expected), said.c_str());
        if (dataHome == QLatin1String("full")) {
            QVERIFY2(said.find(": File too large") != std::string::npos, said.c_str());
            QVERIFY2(said.find("left as it was") == std::string::npos, said.c_str());
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
        return;
    }
    // A second save in one second takes the next number; sessions at one moment save often, so
    // that they meet on one name.
    const int saves = sessions > 1 ? 50 : 2;
    std::vector<std::vector<std::string>> saved{size_t(sessions)};
    std::vector<std::string> errors{size_t(sessions)};
    {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int session = 0; session < sessions; ++session)
            threads.emplace_back([&, session] {
                ++ready;
                while (ready.load() < sessions)
                    std::this_thread::yield();
                for (int save = 0; save < saves; ++save) {
                    const QByteArray bytes = QByteArray::number(session * 100 + save);
                    saved[size_t(session)].push_back(file.saveRecovery(
                        std::vector<uint8_t>(bytes.begin(), bytes.end()), &errors[size_t(session)]));
                }
            });
        // Meanwhile other hosts start, again and again: a start's tidying takes nothing of a
        // recovery being written (no hidden file removed or named twice).
        std::atomic<bool> writing{true};
        std::thread starting;
        if (sessions > 1)
            starting = std::thread([&writing] {
                while (writing.load())
                    CProjectFile::tidyRecoveryFolder();
            });
        for (std::thread& thread : threads)
            thread.join();
        writing = false;
        if (starting.joinable())
            starting.join();
    }
    qputenv("XDG_DATA_HOME", dataHomeBefore);
    const QString name = QRegularExpression::escape(pattern).replace(
        QStringLiteral("TIME"), QStringLiteral("[0-9]{8}-[0-9]{6}(-[0-9]+)?"));
    const QRegularExpression named(QStringLiteral("^") + QRegularExpression::escape(folder) + name
                                   + QStringLiteral("$"));
    QStringList paths;
    for (int session = 0; session < sessions; ++session) {
        QVERIFY2(errors[size_t(session)].empty(), errors[size_t(session)].c_str());
        for (int save = 0; save < saves; ++save) {
            const QString path = QString::fromStdString(saved[size_t(session)][size_t(save)]);
            QVERIFY2(named.match(path).hasMatch(), qPrintable(path));
            QCOMPARE(fileBytes(path), QByteArray::number(session * 100 + save));
            paths << path;
        }
    }
    // A file for each save, nothing else.
    paths.sort();
    QStringList inFolder;
    for (const QString& entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        inFolder << folder + entry;
    QCOMPARE(inFolder, paths);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
}

// The recovery files a start names, at every start while they exist, oldest first: those tied
// to this project's path by their attribute, whatever their name (one made through a link's
// name). One tied to another folder's project of the same name, one tied to nothing (a recovery
// taken as a project and saved since) and one still being written under its hidden name are
// never named. Each is told as it stands to what the project holds: newer than it (also where
// there is no project), the same bytes, or the project saved since with other bytes; never
// "older", as a new project made at the name since holds none of the work.
void TestProjectFile::recoveriesAreThoseOfTheProjectAtEveryStart_data()
{
    QTest::addColumn<int>("projectTime");        // seconds after the first recovery; -1: none
    QTest::addColumn<QByteArray>("projectBytes");
    QTest::addColumn<QStringList>("named");      // "NAME STANDING"
    const auto named = [](const char* first, const char* second, const char* third,
                          const char* link) {
        return QStringList{QStringLiteral("user-20260101-120000.kt5proj ") + first,
                           QStringLiteral("user-20260101-120000-2.kt5proj ") + second,
                           QStringLiteral("user-20260101-120002.kt5proj ") + third,
                           QStringLiteral("link-20260101-120004.kt5proj ") + link};
    };
    QTest::newRow("no project") << -1 << QByteArray() << named("newer", "newer", "newer", "newer");
    QTest::newRow("a project of the first one's time")
        << 0 << QByteArray("old") << named("saved since", "newer", "newer", "newer");
    QTest::newRow("a project that holds the second one's bytes")
        << 9 << QByteArray("work 1") << named("saved since", "same", "saved since", "saved since");
    QTest::newRow("a new empty project made at the name after them all")
        << 9 << QByteArray() << named("saved since", "saved since", "saved since", "saved since");
}

void TestProjectFile::recoveriesAreThoseOfTheProjectAtEveryStart()
{
    QFETCH(int, projectTime);
    QFETCH(QByteArray, projectBytes);
    QFETCH(QStringList, named);
    QTemporaryDir dir;
    const QString home = QFileInfo(dir.path()).canonicalFilePath();
    const QString folder = home + QStringLiteral("/data/kt5_7_host/recovery/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/songs")));
    const QString project = home + QStringLiteral("/songs/user.kt5proj");
    constexpr time_t kFirst = 1767268800;
    const auto place = [](const QString& path, time_t seconds, const QByteArray& bytes,
                          const QString& recorded) {
        writeFile(path, bytes);
        if (!recorded.isEmpty()) {
            const QByteArray value = QFile::encodeName(recorded);
            if (::setxattr(QFile::encodeName(path).constData(),
                           CProjectFile::kRecoveryProjectAttribute, value.constData(),
                           size_t(value.size()), 0)
                != 0)
                QSKIP("the file system keeps no extended attributes of a user's");
        }
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    };
    const QString another = home + QStringLiteral("/other/user.kt5proj");
    const std::tuple<const char*, int, QString> files[] = {
        {"user-20260101-120002.kt5proj", 2, project},
        {"user-20260101-120000-2.kt5proj", 1, project},
        {"user-20260101-120000.kt5proj", 0, project},
        {"user-20260101-120003.kt5proj", 3, another},
        {"user-20260101-120005.kt5proj", 5, {}},
        {"link-20260101-120004.kt5proj", 4, project},
        {".user-0badf00d.recovery", 5, project}};
    for (const auto& [name, seconds, recorded] : files)
        place(folder + QLatin1String(name), kFirst + seconds, "work " + QByteArray::number(seconds),
              recorded);
    if (projectTime >= 0)
        place(project, kFirst + projectTime, projectBytes, {});
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    const std::vector<CProjectFile::Recovery> found =
        CProjectFile(project.toStdString()).recoveries();
    qputenv("XDG_DATA_HOME", dataHome);
    QStringList names;
    using Standing = CProjectFile::Recovery::Standing;
    for (const CProjectFile::Recovery& recovery : found)
        names << QString::fromStdString(recovery.path).remove(folder)
                + (recovery.standing == Standing::Newer  ? QStringLiteral(" newer")
                   : recovery.standing == Standing::Same ? QStringLiteral(" same")
                                                         : QStringLiteral(" saved since"));
    QCOMPARE(names, named);
}

// A recovery file is named at a start only for the project it was written for: by its attribute,
// or, where the attribute cannot be written (a file system that keeps none, here a fault of the
// test's), by the record kept beside it, whatever its name was shortened to and whichever name of
// the project the session had. Another folder's project of the same name never names it, nor
// does any project once it was taken as a project (--project) and saved: that file is tied to
// nothing. A data folder named with bytes that are not UTF-8 is that very folder.
void TestProjectFile::aRecoveryIsNamedOnlyForItsOwnProject_data()
{
    QTest::addColumn<QString>("given");     // the session's name of the project, in songs/
    QTest::addColumn<bool>("attributes");   // whether the attribute can be written
    QTest::addColumn<bool>("taken");        // the recovery taken as a project and saved
    QTest::addColumn<QByteArray>("data");   // the data folder's name in the home
    QTest::addColumn<QStringList>("named"); // the starts that name it: "given", "real", "other"
    const QString longName = QString(242, QLatin1Char('p')) + QStringLiteral(".kt5proj");
    const QStringList own{QStringLiteral("given"), QStringLiteral("real")};
    QTest::newRow("a project") << "p.kt5proj" << true << false << QByteArray("data") << own;
    QTest::newRow("a project, no attributes")
        << "p.kt5proj" << false << false << QByteArray("data") << own;
    QTest::newRow("a name of 250 bytes, no attributes")
        << longName << false << false << QByteArray("data") << own;
    QTest::newRow("a link's name, no attributes")
        << "link.kt5proj" << false << false << QByteArray("data") << own;
    QTest::newRow("taken as a project and saved")
        << "p.kt5proj" << true << true << QByteArray("data") << QStringList();
    QTest::newRow("taken as a project and saved, no attributes")
        << "p.kt5proj" << false << true << QByteArray("data") << QStringList();
    QTest::newRow("a data folder named with bytes that are not UTF-8")
        << "p.kt5proj" << true << false << QByteArray("data\xff") << own;
}

void TestProjectFile::aRecoveryIsNamedOnlyForItsOwnProject()
{
    QFETCH(QString, given);
    QFETCH(bool, attributes);
    QFETCH(bool, taken);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, named);
    QTemporaryDir dir;
    const std::string home = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()).toStdString();
    // Removed here: QTemporaryDir could not remove a name that is not UTF-8.
    const auto remove = qScopeGuard([&] { std::filesystem::remove_all(home + '/' + data.toStdString()); });
    const std::string real = home + "/songs/"
        + (given == QLatin1String("link.kt5proj") ? std::string("p.kt5proj") : given.toStdString());
    const std::map<QString, std::string> starts{
        {QStringLiteral("given"), home + "/songs/" + given.toStdString()},
        {QStringLiteral("real"), real},
        {QStringLiteral("other"), home + "/other/" + std::filesystem::path(real).filename().string()}};
    QVERIFY(std::filesystem::create_directories(home + "/songs"));
    QVERIFY(std::filesystem::create_directories(home + "/other"));
    if (given == QLatin1String("link.kt5proj"))
        std::filesystem::create_symlink("p.kt5proj", starts.at(QStringLiteral("given")));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + '/') + data);
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        s_attributesRefused = false;
    });
    s_attributesRefused = !attributes;
    std::string said;
    const std::string recovery =
        CProjectFile(starts.at(QStringLiteral("given"))).saveRecovery({'w', 'o', 'r', 'k'}, &said);
    QVERIFY2(!recovery.empty(), said.c_str());
    QVERIFY2(recovery.rfind(home + '/' + data.toStdString() + "/kt5_7_host/recovery/", 0) == 0,
             recovery.c_str());
    if (taken) {
        // A session on it, as --project gives it.
        CProjectFile project(recovery);
        CHostStream* stream = project.read(&said);
        QVERIFY2(stream, said.c_str());
        stream->Release();
        QVERIFY2(project.save({'m', 'o', 'r', 'e'}, &said), said.c_str());
    }
    // The next start tidies the folder first, as every start does.
    CProjectFile::tidyRecoveryFolder();
    QStringList naming;
    for (const auto& [start, path] : starts) {
        const std::vector<CProjectFile::Recovery> found = CProjectFile(path).recoveries();
        QVERIFY(found.size() <= 1);
        if (!found.empty()) {
            QCOMPARE(found.front().path, recovery);
            naming << start;
        }
    }
    naming.sort();
    named.sort();
    QCOMPARE(naming, named);
}

QTEST_APPLESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
