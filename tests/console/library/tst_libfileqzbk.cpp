// The chunked container form of the library file over the controller fixture with two voice
// categories and the small template of data/qzbk (layout in make_templates.py): what a save
// writes into the template, the file, buffer and stream round trips, and damaged, truncated and
// foreign input that must leave the voice memory as it was.

#include "filesizelimit.h"
#include "installedmodel.h"
#include "libfileio.h"
#include "libfileqzbk.h"
#include "prmctrl.h"

#include <QDataStream>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using Bytes = QByteArray;

Bytes readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : Bytes();
}

void writeFile(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

Bytes qzbkFixture(const char* name)
{
    const Bytes bytes = readFile(QStringLiteral(KT_QZBK_FIXTURES "/") + QLatin1String(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

// The controller fixture with the container's sections, a second category (one voice, name
// length 20, shown from a string table of 22 characters) and voices of two blocks (12 bytes).
const QByteArrayList kFrom = {
    "[HdrVoice]\r\nsize=1\r\n0=1,3,0,000000,000000,10,0,Name",
    "[LibHdrTplList]\r\nsize=1\r\n0=HdrVoice",
    "voice_name_adrs=0,000000,1,0",
    "[voice_memory_category]\r\nsize=1\r\n0=PartVoices",
    "[BankVoice]\r\nsize=1\r\n0=0,000000",
    "[DispStyleList]\r\nsize=1\r\n0=ModeNames",
    "[voice_memory_template]",
};
QByteArrayList definitionTo()
{
    return {
        "[HdrVoice]\r\nsize=3\r\n0=1,3,0,000000,000000,10,0,Name\r\n1=0,0,0,00,00,1,3,No.\r\n"
        "2=0,3,0,100000,100000,1,0,Volume",
        "[LibHdrTplList]\r\nsize=2\r\n0=HdrVoice\r\n1=HdrLong",
        "voice_name_adrs=0,000000,10,0",
        "[voice_memory_category]\r\nsize=2\r\n0=PartVoices\r\n1=MoreVoices",
        "[BankVoice]\r\nsize=2\r\n0=0,000000\r\n1=0,100000",
        "[DispStyleList]\r\nsize=2\r\n0=ModeNames\r\n1=LongNames\r\n"
        "[LongNames]\r\nszPrm=1\r\nsize=1\r\n0=00,ABCDEFGHIJKLMNOPQRSTUV",
        qzbkFixture("container.tpm") + "[voice_memory_template]",
    };
}

// Template offsets (make_templates.py).
constexpr int kSize = 592;
constexpr int kHead = 49;
constexpr int kRootTableOffset = 21; // u32 offset of the chunk table's ROOT entry
constexpr int kVentTableOffset = 29;
constexpr int kVdatTableOffset = 37;
constexpr int kRootVoice = 128;      // root records of the voices, 32 bytes each
constexpr int kEntryVoice = 288;     // entry records 1 .. 3
constexpr int kDataRecord = 448;     // data records 1 .. 3; D at byte 8
constexpr int kVoiceData = 544;      // 16 bytes a voice
constexpr int kVoiceSize = 12;

// The stored voices: (category, voice) and their 12 bytes. Category 0 shows the first 10 bytes
// as the name and byte 4 (Volume) as the root record's data byte.
struct Voice {
    short category;
    short voice;
    Bytes bytes;
};
const QList<Voice> kVoices = {
    {0, 0, Bytes("Lead1     \x40\x41", kVoiceSize)},
    {0, 1, Bytes("Pad\0\x64xyzwv\x01\x02", kVoiceSize)},
    {1, 0, Bytes("More voice!!", kVoiceSize)},
};

// The template as a save of kVoices fills it.
Bytes savedImage()
{
    Bytes image = qzbkFixture("Test.qzt");
    const auto put = [&](int at, const Bytes& bytes) { image.replace(at, bytes.size(), bytes); };
    const Bytes lead = Bytes("Lead1     ") + Bytes(6, '\0');
    const Bytes pad = Bytes("Pad       ") + Bytes(6, '\0');
    const Bytes clamped("ABCDEFGHIJKLMNOP"); // 22 characters and a name length of 20, cut to 16
    put(kRootVoice + 5, "1");                // Volume of voice 0: '1'
    put(kRootVoice + 16, lead);
    put(kRootVoice + 32 + 5, "\x64");
    put(kRootVoice + 32 + 16, pad);
    put(kRootVoice + 64 + 5, Bytes(1, '\0')); // number item: the voice number
    put(kRootVoice + 64 + 16, clamped);
    put(kEntryVoice, lead);
    put(kEntryVoice + 32, pad);
    put(kEntryVoice + 64, clamped);
    for (int r = 0; r < kVoices.size(); ++r)
        put(kVoiceData + 16 * r, kVoices.at(r).bytes);
    return image;
}

// The first offset at which two images differ, or -1: a readable result for images.
int firstDifference(const Bytes& actual, const Bytes& expected)
{
    const qsizetype n = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (actual.at(i) != expected.at(i))
            return static_cast<int>(i);
    }
    return actual.size() == expected.size() ? -1 : static_cast<int>(n);
}

void putU32(Bytes& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// An installation with the container's definition and `tmpl` as its template, the controller
// built over it and kVoices stored.
class Container {
public:
    explicit Container(const Bytes& tmpl = qzbkFixture("Test.qzt"))
        : installation(kFrom, definitionTo()), controller(nullptr)
    {
        writeFile(definitionFolder() + QStringLiteral("Test.qzt"), tmpl);
        writeFile(definitionFolder() + QStringLiteral("Test.qzi"), qzbkFixture("Test.qzi"));
        if (!controller.CreatePrmCtrl(0))
            qFatal("container fixture does not build");
        for (const Voice& v : kVoices)
            setVoice(v.category, v.voice, v.bytes);
    }
    QString definitionFolder() const { return installation.module + "/KPEDITOR/KT5_7/"; }
    QString path(const char* name) const { return files.filePath(QLatin1String(name)); }
    std::unique_ptr<CLibFileQZBK> library(const QString& path)
    {
        return std::make_unique<CLibFileQZBK>(&controller, path);
    }
    void setVoice(short category, short voice, const Bytes& bytes)
    {
        int size = 0;
        unsigned char* stored = controller.GetVoiceMem(category, voice, &size);
        if (!stored || size != kVoiceSize)
            qFatal("fixture voice missing");
        std::memcpy(stored, bytes.constData(), kVoiceSize);
    }
    Bytes voice(short category, short voice) const
    {
        int size = 0;
        const unsigned char* stored =
            const_cast<CPrmCtrl&>(controller).GetVoiceMem(category, voice, &size);
        return Bytes(reinterpret_cast<const char*>(stored), size);
    }
    Bytes voices() const
    {
        Bytes all;
        for (const Voice& v : kVoices)
            all += voice(v.category, v.voice);
        return all;
    }
    void clearVoices()
    {
        for (const Voice& v : kVoices)
            setVoice(v.category, v.voice, Bytes(kVoiceSize, '\x7F'));
    }

    Installation installation;
    CPrmCtrl controller;
    QTemporaryDir files;
};

Bytes streamed(const Bytes& image, quint32 length)
{
    Bytes bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << length;
    out.writeRawData(image.constData(), static_cast<int>(image.size()));
    return bytes;
}

} // namespace

class TestLibFileQZBK : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { LibFileIO::SetWriteFunction({}); }

    // building the image
    void savesVoicesIntoTheTemplate();
    void chunksOfTheTemplateThatCannotBeWritten_data();
    void chunksOfTheTemplateThatCannotBeWritten();
    void findsChunksInTheTableOnly();
    // round trips
    void savedFileLoadsBack();
    void streamRoundTrip();
    void bufferRoundTrip();
    void openedImageServesTheImport();
    // bad input
    void refusesDamagedImage_data();
    void refusesDamagedImage();
    void refusesStreamOfAnotherLength_data();
    void refusesStreamOfAnotherLength();
    void refusesTruncatedFile();
    void opensNoForeignFileWithoutConverter();
    // saving
    void writesDuplicateBesideTheFile();
    void failedWriteKeepsTheOldFile();
    void savesNothingWithoutTemplate();
    // the installation's own template
    void installedContainerRoundTrips();
};

void TestLibFileQZBK::savesVoicesIntoTheTemplate()
{
    Container container;
    const QString path = container.path("Voices.vxf");
    auto library = container.library(path);
    QCOMPARE(library->GetFileSize(), uint32_t(kSize));
    QVERIFY(library->LibrarySaveAs());
    QCOMPARE(firstDifference(readFile(path), savedImage()), -1);
    QVERIFY(!library->IsVoiceData());
}

void TestLibFileQZBK::chunksOfTheTemplateThatCannotBeWritten_data()
{
    QTest::addColumn<int>("tableEntry");
    QTest::addColumn<uint>("offset");
    QTest::addColumn<Bytes>("unwritten"); // regions of the template left as they are: at, size

    const Bytes root = Bytes::number(kRootVoice) + ',' + Bytes::number(96);
    const Bytes entry = Bytes::number(kEntryVoice) + ',' + Bytes::number(96);
    const Bytes data = Bytes::number(kVoiceData) + ',' + Bytes::number(48);
    QTest::newRow("root absent") << kRootTableOffset << 0xFFFFFFFFu << root;
    QTest::newRow("root head past the file") << kRootTableOffset << uint(kSize - 31) << root;
    QTest::newRow("entry chunk far outside") << kVentTableOffset << 0x7FFFFFF0u << entry;
    QTest::newRow("data chunk absent") << kVdatTableOffset << 0xFFFFFFFFu << data;
}

// A chunk the template marks absent, or places where no head fits, is not written; the other
// chunks are.
void TestLibFileQZBK::chunksOfTheTemplateThatCannotBeWritten()
{
    QFETCH(int, tableEntry);
    QFETCH(uint, offset);
    QFETCH(Bytes, unwritten);
    Bytes tmpl = qzbkFixture("Test.qzt");
    putU32(tmpl, tableEntry, offset);
    Container container(tmpl);
    auto library = container.library(container.path("Voices.vxf"));

    Bytes saved(kSize, '\0');
    QVERIFY(library->LibrarySave(reinterpret_cast<unsigned char*>(saved.data()), 0));
    const int at = unwritten.split(',').at(0).toInt();
    const int size = unwritten.split(',').at(1).toInt();
    Bytes expected = savedImage();
    expected.replace(at, size, tmpl.mid(at, size));
    expected.replace(tableEntry, 4, tmpl.mid(tableEntry, 4));
    QCOMPARE(firstDifference(saved, expected), -1);
}

void TestLibFileQZBK::findsChunksInTheTableOnly()
{
    Bytes tmpl = qzbkFixture("Test.qzt");
    // A second VDAT entry after the first does not count; the entry at the head's end is not
    // read; ids end at a zero byte.
    tmpl.replace(41, 4, "VDAT");
    Container container(tmpl);
    auto library = container.library(container.path("Voices.vxf"));
    QVERIFY(library->NewTempBuff());
    library->SetDataFile();
    QCOMPARE(library->GetChunkAddress(QStringLiteral("ROOT")), 64 + 32);
    QCOMPARE(library->GetChunkAddress(QStringLiteral("VDAT")), 384 + 32);
    QCOMPARE(library->GetChunkAddress(QStringLiteral("NONE")), -1);
    QCOMPARE(library->GetChunkAddress(QStringLiteral("LIBR")), -1);
    QCOMPARE(library->GetChunkAddress(QStringLiteral("ROO")), -1);
    library->DelTempBuff();
    QCOMPARE(library->GetChunkAddress(QStringLiteral("ROOT")), -1);
}

void TestLibFileQZBK::savedFileLoadsBack()
{
    Container container;
    const Bytes before = container.voices();
    const QString path = container.path("Voices.vxf");
    QVERIFY(container.library(path)->LibrarySaveAs());
    container.clearVoices();

    QVERIFY(container.library(path)->LibraryLoad());
    QCOMPARE(container.voices(), before);
    QCOMPARE(container.voice(0, 0), kVoices.at(0).bytes);
}

void TestLibFileQZBK::streamRoundTrip()
{
    Container container;
    const Bytes before = container.voices();
    Bytes bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(container.library(QStringLiteral("stream"))->LibrarySave(&out));
    }
    QCOMPARE(firstDifference(bytes, streamed(savedImage(), kSize)), -1);
    container.clearVoices();

    QDataStream in(bytes);
    Bytes image(kSize, '\0');
    auto library = container.library(QStringLiteral("stream"));
    QVERIFY(library->LibraryLoad(&in, reinterpret_cast<unsigned char*>(image.data())));
    QCOMPARE(firstDifference(image, savedImage()), -1);
    QCOMPARE(container.voice(0, 0), Bytes(kVoiceSize, '\x7F')); // the stream copies no voice
    QVERIFY(library->LibraryLoad(reinterpret_cast<unsigned char*>(image.data())));
    QCOMPARE(container.voices(), before);
}

void TestLibFileQZBK::bufferRoundTrip()
{
    Container container;
    const Bytes before = container.voices();
    Bytes buffer(8 + kSize, '\xAA');
    auto library = container.library(QStringLiteral("memory"));
    QVERIFY(library->LibrarySave(reinterpret_cast<unsigned char*>(buffer.data()), 8));
    QCOMPARE(firstDifference(buffer, Bytes(8, '\xAA') + savedImage()), -1);
    container.clearVoices();
    QVERIFY(library->LibraryLoad(reinterpret_cast<unsigned char*>(buffer.data()), 8));
    QCOMPARE(container.voices(), before);
}

// An image opened with the head test stays for the import: names, voice addresses and copies
// of single voices.
void TestLibFileQZBK::openedImageServesTheImport()
{
    Container container;
    const QString path = container.path("Voices.vxf");
    QVERIFY(container.library(path)->LibrarySaveAs());
    container.clearVoices();

    auto library = container.library(path);
    QVERIFY(library->OpenLibraryFile(path));
    QVERIFY(library->IsVoiceData());
    QVERIFY(!library->IsConvertModule());
    QCOMPARE(library->GetDirectorySize(0), 2);
    QCOMPARE(library->GetDirectorySize(1), 1);
    QCOMPARE(library->GetDirectorySize(2), 0);
    QCOMPARE(library->GetDirectryName(0, 0), QStringLiteral("Lead1"));
    QCOMPARE(library->GetDirectryName(0, 1), QStringLiteral("Pad"));
    QCOMPARE(library->GetDirectryName(1, 0), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(library->GetDirectryName(2, 0), QString());

    int blockList = -1;
    const unsigned char* address = library->GetVoiceAddress(0, 1, blockList);
    QVERIFY(address);
    QCOMPARE(blockList, 0);
    QCOMPARE(Bytes(reinterpret_cast<const char*>(address), kVoiceSize), kVoices.at(1).bytes);
    QVERIFY(!library->GetVoiceAddress(5, 0, blockList));

    library->CopyVoiceDataToLibrary(0, 1, 1, 0);
    QCOMPARE(container.voice(1, 0), kVoices.at(1).bytes);
    QCOMPARE(container.voice(0, 0), Bytes(kVoiceSize, '\x7F'));
    Bytes copied(kVoiceSize, '\0');
    library->CopyVoiceDataToBuff(0, 0, reinterpret_cast<unsigned char*>(copied.data()));
    QCOMPARE(copied, kVoices.at(0).bytes);
}

void TestLibFileQZBK::refusesDamagedImage_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<Bytes>("bytes");

    const auto offset = [](uint32_t value) {
        Bytes bytes(4, '\0');
        putU32(bytes, 0, value);
        return bytes;
    };
    QTest::newRow("magic") << 0 << Bytes("X");
    QTest::newRow("last byte of the head") << kHead - 1 << Bytes("\x00", 1);
    QTest::newRow("chunk table offset") << kVdatTableOffset << offset(400);
    QTest::newRow("data offset past the file") << kDataRecord + 8 << offset(kSize);
    QTest::newRow("data offset runs over the end") << kDataRecord + 32 + 8
                                                   << offset(kSize - 384 - kVoiceSize + 1);
    QTest::newRow("data offset wraps") << kDataRecord + 64 + 8 << offset(0xFFFFFFF0u);
}

// Damaged images are refused whatever path they come by, and the voices stay as they were.
void TestLibFileQZBK::refusesDamagedImage()
{
    QFETCH(int, at);
    QFETCH(Bytes, bytes);
    Container container;
    Bytes image = savedImage();
    image.replace(at, bytes.size(), bytes);
    container.clearVoices();
    const Bytes before = container.voices();
    const QString path = container.path("Damaged.vxf");
    writeFile(path, image);

    auto library = container.library(path);
    QVERIFY(!library->LibraryLoad(reinterpret_cast<unsigned char*>(image.data())));
    QDataStream in(streamed(image, kSize));
    QVERIFY(!library->LibraryLoad(&in, nullptr));
    QVERIFY(!library->LibraryLoad());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!library->ReadQZBKFile(&file));
    QCOMPARE(container.voices(), before);
}

void TestLibFileQZBK::refusesStreamOfAnotherLength_data()
{
    QTest::addColumn<quint32>("length");
    QTest::addColumn<int>("bytes");

    QTest::newRow("one byte short") << quint32(kSize - 1) << kSize;
    QTest::newRow("one byte more") << quint32(kSize + 1) << kSize + 1;
    QTest::newRow("stream ends early") << quint32(kSize) << kSize - 1;
    QTest::newRow("empty") << quint32(0) << 0;
}

void TestLibFileQZBK::refusesStreamOfAnotherLength()
{
    QFETCH(quint32, length);
    QFETCH(int, bytes);
    Container container;
    Bytes image = savedImage() + Bytes(1, '\0');
    QDataStream in(streamed(image.left(bytes), length));
    Bytes destination(kSize, '\xAA');
    QVERIFY(!container.library(QStringLiteral("stream"))
                 ->LibraryLoad(&in, reinterpret_cast<unsigned char*>(destination.data())));
    QCOMPARE(destination, Bytes(kSize, '\xAA'));
    if (length != quint32(kSize))
        QCOMPARE(in.device()->pos(), qint64(4)); // the image is left unread
}

void TestLibFileQZBK::refusesTruncatedFile()
{
    Container container;
    const QString path = container.path("Short.vxf");
    writeFile(path, savedImage().left(kSize - 1));
    container.clearVoices();
    const Bytes before = container.voices();

    QVERIFY(!container.library(path)->LibraryLoad());
    auto library = container.library(path);
    QVERIFY(!library->OpenLibraryFile(path));
    QVERIFY(!library->IsVoiceData());
    QCOMPARE(container.voices(), before);
}

// Every file opened for import goes through the converters; none takes this one, so the open
// fails and leaves neither image nor voices changed.
void TestLibFileQZBK::opensNoForeignFileWithoutConverter()
{
    Container container;
    const QString path = container.path("Voices.vxf");
    QVERIFY(container.library(path)->LibrarySaveAs());
    const Bytes before = container.voices();
    auto library = container.library(path);
    QVERIFY(!library->OpenLibraryFile2());
    QVERIFY(!library->IsVoiceData());
    QVERIFY(!library->IsConvertModule());
    QVERIFY(!container.library(container.path("Missing.vxf"))->OpenLibraryFile2());
    QCOMPARE(container.voices(), before);
}

void TestLibFileQZBK::writesDuplicateBesideTheFile()
{
    Container container;
    QVERIFY(container.library(container.path("Name.part.vxf"))->LibrarySaveAs());
    QCOMPARE(readFile(container.path("Name.qzi")), qzbkFixture("Test.qzi"));

    // A failed save writes no duplicate; the save to a named path writes it all the same.
    LibFileIO::SetWriteFunction([](QIODevice&, const char*, qint64) { return qint64(-1); });
    QVERIFY(!container.library(container.path("Other.vxf"))->LibrarySaveAs());
    QVERIFY(!QFile::exists(container.path("Other.qzi")));
    LibFileIO::SetWriteFunction([](QIODevice& device, const char* data, qint64 length) {
        return length == kSize ? qint64(-1) : device.write(data, length);
    });
    QVERIFY(!container.library(QStringLiteral("unused"))->LibrarySave(container.path("Third.vxf")));
    QVERIFY(!QFile::exists(container.path("Third.vxf")));
    QCOMPARE(readFile(container.path("Third.qzi")), qzbkFixture("Test.qzi"));
}

void TestLibFileQZBK::failedWriteKeepsTheOldFile()
{
    Container container;
    const QString path = container.path("Voices.vxf");
    const Bytes old = Bytes("an older, longer file ") + Bytes(2 * kSize, 'o');
    writeFile(path, old);
    LibFileIO::SetWriteFunction([](QIODevice& device, const char* data, qint64 length) {
        return device.write(data, length / 2); // a short write
    });
    QVERIFY(!container.library(path)->LibrarySaveAs());
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(container.files.path()).entryList(QDir::Files), QStringList{"Voices.vxf"});

    // A disk that takes only part of the container: the save says why, as the system does.
    LibFileIO::SetWriteFunction({});
    {
        auto library = container.library(path);
        TFileSizeLimit full(kSize / 2);
        QVERIFY(full.set());
        QVERIFY(!library->LibrarySaveAs());
        QCOMPARE(library->SaveErrorText(), QStringLiteral("File too large"));
    }
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(container.files.path()).entryList(QDir::Files), QStringList{"Voices.vxf"});

    // A good save replaces the whole old file: nothing of its longer tail stays.
    LibFileIO::SetWriteFunction({});
    QVERIFY(container.library(path)->LibrarySaveAs());
    QCOMPARE(firstDifference(readFile(path), savedImage()), -1);
}

void TestLibFileQZBK::savesNothingWithoutTemplate()
{
    Container container;
    QVERIFY(QFile::remove(container.definitionFolder() + QStringLiteral("Test.qzt")));
    const QString path = container.path("Voices.vxf");
    auto library = container.library(path);
    QCOMPARE(library->GetFileSize(), 0u);
    QVERIFY(!library->LibrarySaveAs());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!library->LibraryLoad(reinterpret_cast<unsigned char*>(savedImage().data())));
}

// Every stored voice of the installed definition set filled with a pattern: what a save carries
// comes back by a load, and the names stand in the entry chunks.
void TestLibFileQZBK::installedContainerRoundTrips()
{
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QStringLiteral(KT_BUNDLE_DIR));
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    const auto fill = [&](int seed) {
        for (int k = 0; k < controller.GetLibCateNum(); ++k) {
            for (int v = 0; v < controller.GetLibCateInfo(k).voiceCount; ++v) {
                int size = 0;
                unsigned char* voice = controller.GetVoiceMem(k, v, &size);
                for (int i = 0; voice && i < size; ++i)
                    voice[i] = static_cast<unsigned char>('A' + (seed + k * 7 + v * 3 + i) % 26);
            }
        }
    };
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("First.vxf"));
    const QString second = files.filePath(QStringLiteral("Second.vxf"));
    fill(0);
    CLibFileQZBK saved(&controller, first);
    QVERIFY(saved.GetFileSize() > 0);
    QVERIFY(saved.LibrarySaveAs());
    fill(11);
    QVERIFY(CLibFileQZBK(&controller, first).LibraryLoad());
    QVERIFY(CLibFileQZBK(&controller, second).LibrarySaveAs());
    QCOMPARE(firstDifference(readFile(second), readFile(first)), -1);
    QVERIFY(QFile::exists(files.filePath(QStringLiteral("First.qzi"))));

    CLibFileQZBK opened(&controller, first);
    QVERIFY(opened.OpenLibraryFile(first));
    // The installed container holds the first six categories (its [QZBK_DATA_INFO]).
    constexpr int kContainerCategories = 6;
    int names = 0;
    for (int k = 0; k < kContainerCategories; ++k) {
        for (int v = 0; v < opened.GetDirectorySize(static_cast<short>(k)); ++v, ++names) {
            const QString name = opened.GetDirectryName(k, v);
            const QString where = QStringLiteral("category %1 voice %2: %3").arg(k).arg(v);
            QVERIFY2(name == controller.GetVoiceName(k, v), qPrintable(where.arg(name)));
        }
    }
    QVERIFY(names > 0);
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
}

QTEST_GUILESS_MAIN(TestLibFileQZBK)
#include "tst_libfileqzbk.moc"
