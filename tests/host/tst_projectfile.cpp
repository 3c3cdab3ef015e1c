// The host's project file: read whole into a stream, saved atomically (a failed save leaves the
// old file and no temporary behind, and says why as the system does) keeping the file's
// permission bits and owner, where the path named it when the session started, checked to be
// writable without a trace, and the stream's record of a reader that ran past the end.

#include "fifowriter.h"
#include "filesizelimit.h"
#include "memorylimit.h"
#include "projectfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using KtHost::CHostStream;
using KtHost::CProjectFile;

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

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readGivesTheFileBytesAtTheStart();
    void readRefusesWhatItCannotUse_data();
    void readRefusesWhatItCannotUse();
    void saveReplacesTheFileWhole_data();
    void saveReplacesTheFileWhole();
    void saveKeepsTheFileModeAndOwner_data();
    void saveKeepsTheFileModeAndOwner();
    void relativePathNamesTheFileOfTheStart();
    void failedWriteLeavesTheOldFileAndNoTemporary_data();
    void failedWriteLeavesTheOldFileAndNoTemporary();
    void saveIntoAPlaceThatCannotHoldTheFileFails_data();
    void saveIntoAPlaceThatCannotHoldTheFileFails();
    void writableCheckLeavesTheFolderAsItWas_data();
    void writableCheckLeavesTheFolderAsItWas();
    void streamTellsAReaderThatRanPastTheEnd_data();
    void streamTellsAReaderThatRanPastTheEnd();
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
    }
    // A read of the FIFO finds a chunk's start, a read of the device no end but the bound.
    std::optional<TFifoWithWriter> fifo;
    if (kind == QLatin1String("fifo"))
        QVERIFY(fifo.emplace(path, QByteArray("HXZT2000\0\0\0\0", 12)).made());
    TMemoryLimit bound(rlim_t(CProjectFile::kMaxBytes) * 4);
    QVERIFY(bound.set());
    const CProjectFile project(path.toStdString());
    QCOMPARE(project.exists(), kind != QLatin1String("missing"));
    std::string error;
    QCOMPARE(project.read(&error), nullptr);
    QVERIFY2(error.find(path.toStdString()) != std::string::npos, error.c_str());
    QVERIFY2(error.find(reason.replace(QStringLiteral("{path}"), path).toStdString())
                 != std::string::npos,
             error.c_str());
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

QTEST_APPLESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
