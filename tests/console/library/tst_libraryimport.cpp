// Import of every file form through the library file, the way the console's document object
// drives it: the import handle of OpenImportFile on the installed definition set, its directory,
// and single voices copied out of its image into the voice memory. Files of earlier models are
// built here from their record layouts; bad input of every form must leave the memory as it was.

#include "converterfixture.h"
#include "corefoundation.h"
#include "fakedialogs.h"
#include "libraryfile.h"
#include "openrefusals.h"
#include "prmctrl.h"
#include "utilities.h"
#include "vcemem.h"
#include "vxatoktvxaconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"
#include "vxntoktvxaconverter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

using namespace ConverterFixture;
using C = CQuarnFileConverter;

namespace {

const QString kOpenError = QStringLiteral("KT5/KT7 Editor|Error opening file");
// Voices per library category of the installed layout.
constexpr std::array<int, 6> kLayoutBanks {128, 128, 32, 64, 64, 64};

// Where the records of one kind of voice lie in a source file.
struct Records {
    int offset;
    int size;
};

enum Kind { Normal, Drum, Board };

// A voice of a file and where the import puts it: image area and slot, and the stored voice it
// is copied to (not always the same place, as the import dialog allows).
struct Place {
    Kind kind;
    int fileVoice;
    int area, slot;
    int category, voice;
};

struct Mapped {
    int fileByte, voiceByte;
};

// One form of file: its builder's parts and what the import handle answers for it.
struct Form {
    const char* name;
    int formatCode; // the format of the file by its content: which banks it has
    C::HeaderBlock (*header)();
    int size;                       // of the file before any trailer
    std::array<Records, 3> records; // normal, drum, board
    std::array<Place, 3> places;    // a normal, a drum and a board voice; their names are probed
    // For each place, a byte of its file record and where the converter puts it in the voice.
    std::array<Mapped, 3> mapped;
};

C::HeaderBlock vxaHeader() { return CVXAToKTVXAConverter::referenceBlock(); }
C::HeaderBlock vxdHeader() { return CVXDToVXAConverter::referenceBlock(); }
C::HeaderBlock vxcHeader() { return CVXCToVXAConverter::referenceBlock(); }
C::HeaderBlock vxbHeader() { return CVXBToVXAConverter::referenceBlock(); }

// The earlier model line's image has this editor's layout: voice n of a kind is record n.
constexpr std::array<Records, 3> kImageRecords {
    Records {C::kNormalVoices.records, C::kNormalVoices.recordSize},
    Records {C::kDrumVoices.records, C::kDrumVoices.recordSize},
    Records {C::kBoardVoices.records, C::kBoardVoices.recordSize}};

// VXA and VXN carry the same image; its second normal bank's voice 2 goes into stored voice 7
// of the first bank.
constexpr std::array<Place, 3> kImagePlaces {Place {Normal, 130, 1, 2, 0, 7},
                                             Place {Drum, 31, 2, 31, 2, 31},
                                             Place {Board, 191, 5, 63, 5, 63}};

const Form kForms[] = {
    {"VXA", 3, vxaHeader, C::kImageSize, kImageRecords, kImagePlaces,
     {{{82, 82}, {82, 82}, {82, 82}}}},
    {"VXD", 0, vxdHeader, CVXDToVXAConverter::kFileSize,
     {{{26400, 880}, {139584, 5024}, {226144, 304}}},
     {{{Normal, 127, 0, 127, 1, 0}, {Drum, 15, 2, 15, 2, 15}, {Board, 191, 5, 63, 5, 63}}},
     {{{23, 24}, {23, 24}, {23, 24}}}},
    {"VXC", 2, vxcHeader, CVXCToVXAConverter::kFileSize,
     {{{5632, CVXCToVXAConverter::kNormalRecord}, {240640, CVXCToVXAConverter::kDrumRecord},
       {365536, CVXCToVXAConverter::kBoardRecord}}},
     {{{Normal, 255, 1, 127, 1, 127}, {Drum, 31, 2, 31, 2, 31}, {Board, 127, 4, 63, 4, 63}}},
     {{{66, 82}, {218, 234}, {66, 82}}}},
    {"VXB", 4, vxbHeader, CVXBToVXAConverter::kFileSize,
     {{{8192, 952}, {373760, 4138}, {506176, 353}}},
     {{{Normal, 255, 1, 127, 0, 3}, {Drum, 31, 2, 31, 2, 31}, {Board, 127, 4, 63, 4, 63}}},
     {{{311, 311}, {264, 264}, {245, 245}}}},
};

constexpr int kVxnTrailers[] = {2048, 2052, 2126};

QString probeName(int index)
{
    return QStringLiteral("IMPORT %1").arg(index, 3, 10, QLatin1Char('0'));
}
constexpr uint8_t kProbeValue = 0x35;

// The file of a form with a name and the probe byte in each probed record.
QByteArray build(const Form& form, int trailer = 0)
{
    QByteArray data = file(form.size, form.header());
    for (int i = 0; i < 3; ++i) {
        const Place& p = form.places[i];
        const int record = form.records[p.kind].offset + p.fileVoice * form.records[p.kind].size;
        pokeText(data, record, qPrintable(probeName(i)));
        data[record + form.mapped[i].fileByte] = char(kProbeValue + i);
    }
    return data + QByteArray(trailer, '\x3C');
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The message boxes shown while `dialogs` lived, as "caption|text".
QStringList shown(const FakeDialogs& dialogs)
{
    QStringList texts;
    for (const ShownMessage& m : dialogs.messages)
        texts << m.caption + QLatin1Char('|') + m.text;
    return texts;
}

// A copy of the build's bundle, registered as the plug-in's bundle while the object lives, whose
// main definition file has `from` replaced by `to`.
class Bundle {
public:
    Bundle(const QByteArray& from, const QByteArray& to)
    {
        const QString source = QStringLiteral(KT_BUNDLE_DIR);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = m_dir.path() + file.mid(source.size());
            if (file.contains(QStringLiteral("/lib/")))
                continue; // the plug-in's own libraries: no definition file
            QDir().mkpath(QFileInfo(target).path());
            if (!file.endsWith(QStringLiteral("VEKT5_7.tpm"))) {
                QFile::copy(file, target);
            } else {
                QFile in(file);
                QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
                if (!bytes.contains(from))
                    qFatal("the main definition file lacks %s", from.constData());
                QFile out(target);
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes.replace(from, to)) < 0)
                    qFatal("cannot write the definition variant");
            }
        }
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, m_dir.path());
    }
    ~Bundle()
    {
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                         QStringLiteral(KT_BUNDLE_DIR));
    }

private:
    QTemporaryDir m_dir;
};

// The stored voices of a controller.
struct Voices {
    CPrmCtrl& ctrl;

    CVceMem& memory() { return *ctrl.VceMem(); }
    QByteArray voice(int category, int voice)
    {
        int size = 0;
        const uint8_t* bytes =
            memory().GetVoiceMem(static_cast<short>(category), static_cast<short>(voice), &size);
        return bytes ? QByteArray(reinterpret_cast<const char*>(bytes), size) : QByteArray();
    }
    QString name(int category, int voice)
    {
        return memory().GetVoiceName(static_cast<short>(category), static_cast<short>(voice));
    }
    // Every stored voice of every category, then its name.
    QList<QByteArray> snapshot()
    {
        QList<QByteArray> all;
        for (int c = 0; c < memory().GetCategoryCount(); ++c) {
            for (int v = 0; v < memory().GetCategory(c).voiceCount; ++v)
                all << voice(c, v) << name(c, v).toLatin1();
        }
        return all;
    }
    int snapshotIndex(int category, int voice)
    {
        int index = 0;
        for (int c = 0; c < category; ++c)
            index += memory().GetCategory(c).voiceCount;
        return 2 * (index + voice);
    }
    static QString scrambledName(quint32 seed, int category, int voice)
    {
        return QStringLiteral("S%1 %2.%3").arg(seed).arg(category).arg(voice);
    }
    // Gives every voice of the library's categories 7-bit bytes and a name of its own.
    void scramble(quint32 seed)
    {
        QRandomGenerator random(seed);
        for (int c = 0; c < int(kLayoutBanks.size()); ++c) {
            for (int v = 0; v < kLayoutBanks[c]; ++v) {
                int size = 0;
                uint8_t* bytes =
                    memory().GetVoiceMem(static_cast<short>(c), static_cast<short>(v), &size);
                for (int i = 0; i < size; ++i)
                    bytes[i] = static_cast<uint8_t>(random.bounded(0x80));
                memory().SetVoiceName(static_cast<short>(c), static_cast<short>(v),
                                      scrambledName(seed, c, v));
            }
        }
    }
    void initLibraryVoices()
    {
        for (int c = 0; c < int(kLayoutBanks.size()); ++c) {
            for (int v = 0; v < kLayoutBanks[c]; ++v)
                memory().InitVoiceMem(static_cast<short>(c), static_cast<short>(v));
        }
    }
};

} // namespace

class TestLibraryImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void earlierModelsFileImportsItsVoices_data();
    void earlierModelsFileImportsItsVoices();
    void nothingOfOneImportReachesTheNext();
    void savedLibraryImportsBackTheSameVoices_data();
    void savedLibraryImportsBackTheSameVoices();
    void badInputOfEveryFormChangesNothing_data();
    void badInputOfEveryFormChangesNothing();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CPrmCtrl> m_ctrl;
    std::unique_ptr<Voices> m_voices;
};

void TestLibraryImport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QStringLiteral(KT_BUNDLE_DIR));
    m_ctrl = std::make_unique<CPrmCtrl>(nullptr);
    QVERIFY(m_ctrl->CreatePrmCtrl(0));
    m_voices = std::make_unique<Voices>(Voices {*m_ctrl});
    QVERIFY(m_dir.isValid());
}

void TestLibraryImport::cleanupTestCase()
{
    m_voices.reset();
    m_ctrl.reset();
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
}

// ---------------------------------------------------------------------------------------------

void TestLibraryImport::earlierModelsFileImportsItsVoices_data()
{
    QTest::addColumn<int>("form");     // index into kForms
    QTest::addColumn<int>("trailer");  // bytes after a VXA image: the multi-part editor's file
    for (int i = 0; i < int(std::size(kForms)); ++i)
        QTest::newRow(kForms[i].name) << i << 0;
    for (int trailer : kVxnTrailers)
        QTest::addRow("VXN, %d-byte trailer", trailer) << 0 << trailer;
}

void TestLibraryImport::earlierModelsFileImportsItsVoices()
{
    QFETCH(int, form);
    QFETCH(int, trailer);
    const Form& f = kForms[form];
    const QString path = m_dir.filePath(QStringLiteral("import.vxa"));
    QVERIFY(writeBytes(path, build(f, trailer)));
    m_voices->scramble(3);
    const QList<QByteArray> before = m_voices->snapshot();

    FakeDialogs dialogs;
    std::unique_ptr<CLibraryFile> handle(CLibraryFile::OpenImportFile(m_ctrl.get(), path, nullptr));
    QVERIFY(handle);
    QCOMPARE(shown(dialogs), QStringList());
    QCOMPARE(m_voices->snapshot(), before); // opening only fills the image
    QVERIFY(handle->IsConvertModule());
    // A file of the first stage ends in the earlier model line's image: the converter kept is
    // the one of that image, and the bank sizes are the image's.
    C* expected = trailer ? static_cast<C*>(CVXNToKTVXAConverter::create())
                          : static_cast<C*>(CVXAToKTVXAConverter::create());
    QCOMPARE(handle->GetConvertModule(), expected);
    // Whatever the file's name says ("import.vxa" here), its content tells its format.
    QCOMPARE(handle->GetConvertedFormatCode(), f.formatCode);
    for (int c = 0; c < int(kLayoutBanks.size()); ++c) {
        QCOMPARE(handle->GetDirectorySize(static_cast<short>(c)), kLayoutBanks[c]);
        QCOMPARE(handle->GetConvertDirectorySize(static_cast<short>(c)), kLayoutBanks[c]);
    }
    QCOMPARE(handle->GetConvertDirectorySize(6), 0);

    QList<QByteArray> after = before;
    for (int i = 0; i < 3; ++i) {
        const Place& p = f.places[i];
        QCOMPARE(handle->GetDirectryName(static_cast<short>(p.area), static_cast<short>(p.slot)),
                 probeName(i));
        handle->CopyVoiceDataToLibrary(static_cast<short>(p.area), static_cast<short>(p.slot),
                                       static_cast<short>(p.category),
                                       static_cast<short>(p.voice), false);
        QCOMPARE(m_voices->name(p.category, p.voice), probeName(i));
        QCOMPARE(uint8_t(m_voices->voice(p.category, p.voice).at(f.mapped[i].voiceByte)),
                 uint8_t(kProbeValue + i));
        const int at = m_voices->snapshotIndex(p.category, p.voice);
        after[at] = m_voices->voice(p.category, p.voice);
        after[at + 1] = probeName(i).toLatin1();
    }
    // Nothing but the three stored voices that were copied to changed.
    QCOMPARE(m_voices->snapshot(), after);
}

// The converters keep working copies between imports: a file that fills fewer banks than the one
// before must not bring back the earlier file's voices, in the new image or the earlier one.
void TestLibraryImport::nothingOfOneImportReachesTheNext()
{
    const Form& vxc = kForms[2];
    QByteArray full = build(vxc);
    const Records& normal = vxc.records[Normal];
    for (int v = 0; v < 256; ++v) {
        pokeText(full, normal.offset + v * normal.size, "FULL BANKS");
        full[normal.offset + v * normal.size + vxc.mapped[Normal].fileByte] = char(kProbeValue);
    }
    const QString first = m_dir.filePath(QStringLiteral("first.vxc"));
    const QString second = m_dir.filePath(QStringLiteral("second.vxd"));
    QVERIFY(writeBytes(first, full));
    QVERIFY(writeBytes(second, build(kForms[1])));
    std::unique_ptr<CLibraryFile> earlier(
        CLibraryFile::OpenImportFile(m_ctrl.get(), first, nullptr));
    QVERIFY(earlier);
    QCOMPARE(earlier->GetDirectryName(1, 72), QStringLiteral("FULL BANKS"));
    std::unique_ptr<CLibraryFile> handle(
        CLibraryFile::OpenImportFile(m_ctrl.get(), second, nullptr));
    QVERIFY(handle);
    // Each handle keeps an image of its own.
    QCOMPARE(earlier->GetDirectryName(1, 72), QStringLiteral("FULL BANKS"));
    // The first editor's file has one normal bank: the second bank of its image is empty.
    QCOMPARE(handle->GetDirectryName(1, 72), QString());
    QCOMPARE(handle->GetDirectryName(0, 72), QString());
    QCOMPARE(handle->GetDirectryName(0, 127), probeName(0));
    handle->CopyVoiceDataToLibrary(1, 72, 0, 9, false);
    const QByteArray copied = m_voices->voice(0, 9);
    QVERIFY(!copied.isEmpty());
    QCOMPARE(copied.count('\0'), copied.size());
}

void TestLibraryImport::savedLibraryImportsBackTheSameVoices_data()
{
    QTest::addColumn<bool>("container");
    QTest::addColumn<QByteArray>("tail"); // bytes found after the saved file
    QTest::newRow("flat image") << false << QByteArray();
    // A file is read up to its image's end: what follows is not looked at.
    QTest::newRow("flat image, one byte longer") << false << QByteArray("x");
    QTest::newRow("chunked container") << true << QByteArray();
}

void TestLibraryImport::savedLibraryImportsBackTheSameVoices()
{
    QFETCH(bool, container);
    QFETCH(QByteArray, tail);
    std::unique_ptr<Bundle> variant;
    std::unique_ptr<CPrmCtrl> own;
    CPrmCtrl* ctrl = m_ctrl.get();
    if (container) {
        variant = std::make_unique<Bundle>("fileSize=522624\r\n",
                                           "fileSize=522624\r\nfileFormat=QZBK\r\n");
        own = std::make_unique<CPrmCtrl>(nullptr);
        QVERIFY(own->CreatePrmCtrl(0));
        ctrl = own.get();
    }
    Voices voices {*ctrl};
    voices.scramble(17);
    const QList<QByteArray> saved = voices.snapshot();
    const QString path = m_dir.filePath(QStringLiteral("saved.vxa"));
    FakeDialogs dialogs;
    QVERIFY(CLibraryFile::SaveLibraryFileAs(ctrl, path, nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append) && file.write(tail) == tail.size());
    file.close();
    voices.initLibraryVoices();
    QVERIFY(voices.snapshot() != saved);

    std::unique_ptr<CLibraryFile> handle;
    if (container) {
        // The container's import open always converts; its own file is opened with the head
        // test, which copies no bank.
        handle = std::make_unique<CLibraryFile>(ctrl, path);
        QVERIFY(handle->IsQZBKFormat());
        QVERIFY(handle->OpenLibraryFile(path));
        QVERIFY(voices.snapshot() != saved);
    } else {
        handle.reset(CLibraryFile::OpenImportFile(ctrl, path, nullptr));
        QVERIFY(handle);
    }
    QVERIFY(!handle->IsConvertModule());
    QVERIFY(!handle->GetConvertModule());
    QCOMPARE(handle->GetConvertedFormatCode(), -1);
    for (int c = 0; c < int(kLayoutBanks.size()); ++c) {
        QCOMPARE(handle->GetConvertDirectorySize(static_cast<short>(c)), kLayoutBanks[c]);
        for (int v = 0; v < kLayoutBanks[c]; ++v) {
            QCOMPARE(handle->GetDirectryName(static_cast<short>(c), static_cast<short>(v)),
                     Voices::scrambledName(17, c, v));
            handle->CopyVoiceDataToLibrary(static_cast<short>(c), static_cast<short>(v),
                                           static_cast<short>(c), static_cast<short>(v), false);
        }
    }
    QCOMPARE(voices.snapshot(), saved);
    QCOMPARE(shown(dialogs), QStringList());
}

void TestLibraryImport::badInputOfEveryFormChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind"); // 0 a file of these bytes, 1 no file, 2 a folder
    const auto row = [](const QString& name, const QByteArray& bytes, int kind = 0) {
        QTest::newRow(qPrintable(name)) << bytes << kind;
    };
    m_voices->scramble(5);
    QByteArray own(C::kImageSize, '\0');
    QVERIFY(CLibraryFile(m_ctrl.get(), QString()).LibrarySave(bytes(own), 0));

    struct Whole {
        QString name;
        QByteArray bytes;
        int headerByte; // a byte the header test looks at
    };
    std::vector<Whole> wholes {{QStringLiteral("this editor's file"), own, 3}};
    for (const Form& form : kForms)
        wholes.push_back({QString::fromLatin1(form.name), build(form), 4});
    for (int trailer : kVxnTrailers)
        wholes.push_back({QStringLiteral("VXN %1").arg(trailer), build(kForms[0], trailer), 4});
    for (const Whole& w : wholes) {
        row(w.name + QStringLiteral(", one byte short"), w.bytes.left(w.bytes.size() - 1));
        QByteArray header = w.bytes;
        header[w.headerByte] = 'x';
        row(w.name + QStringLiteral(", wrong header"), header);
        // This editor's own file is read up to its image's end; a longer one is no fault.
        if (w.bytes != own)
            row(w.name + QStringLiteral(", one byte too long"), w.bytes + '\0');
    }
    QByteArray zeros(C::kImageSize, '\0');
    row(QStringLiteral("not a library file"), QByteArray("not a library\r\n").repeated(1000));
    row(QStringLiteral("zeros of the image's size"), zeros);
    row(QStringLiteral("empty"), QByteArray());
    row(QStringLiteral("missing"), QByteArray(), 1);
    row(QStringLiteral("unreadable"), QByteArray(), 2);
}

void TestLibraryImport::badInputOfEveryFormChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.vxa"));
    if (kind == 0)
        QVERIFY(writeBytes(path, bytes));
    else if (kind == 2)
        QVERIFY(QDir().mkpath(path));
    m_voices->scramble(9);
    const QList<QByteArray> before = m_voices->snapshot();

    FakeDialogs dialogs;
    std::unique_ptr<CLibraryFile> handle(CLibraryFile::OpenImportFile(m_ctrl.get(), path, nullptr));
    QVERIFY(!handle);
    // A file that cannot be read says why, after its path; so does one read but no library.
    const QString cause = kind == 1 ? QStringLiteral("No such file or directory")
        : kind == 2                 ? QStringLiteral("Is a directory")
        : bytes.isEmpty()           ? OpenRefusal::kEmpty
                                    : OpenRefusal::kNoVoices;
    QCOMPARE(shown(dialogs), QStringList {kOpenError + QLatin1Char('\n') + path + ": " + cause});
    // The copying open of the same file fails as well, with nothing copied.
    QVERIFY(!CLibraryFile(m_ctrl.get(), path).LibraryLoad());
    QCOMPARE(m_voices->snapshot(), before);
}

QTEST_MAIN(TestLibraryImport)
#include "tst_libraryimport.moc"
