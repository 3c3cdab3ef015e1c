// Library file on the installed definition set and on variants of its layout: image build and
// copy back, save and open, stream form, header tests, directory lookups, failed saves and
// files that must change nothing.
#include "carbonservices.h"
#include "corefoundation.h"
#include "fakedialogs.h"
#include "libfileio.h"
#include "installedbundle.h"
#include "libraryfile.h"
#include "openrefusals.h"
#include "prmctrl.h"
#include "utilities.h"
#include "vcemem.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The installed layout.
constexpr int kImageSize = 522624;
constexpr int kAreas = 6;
// The directory's entry offsets count from this byte, not from the start of the image. Name v of
// an entry therefore lies at 608 + entry offset + v * 32.
constexpr int kDirectoryOffset = 608;
constexpr int kNameSize = 32;
const QByteArray kFileHeader = "KT5_7 Voice Library";
const QByteArray kVoiceHeader = "KT5_7 Voices";
constexpr int kVoiceHeaderOffset = 128;
// Voice bytes begin after the directory. The last name field of the installed layout ends at 608 +
// 13376 + 64 * 32 = 16032, well below this offset.
constexpr int kVoiceDataOffset = 39712;

// The installed definition set in a temporary plug-in bundle, the main definition file with each
// text of `from` replaced by the text of `to`, and a controller built on it.
struct Rig {
    // The bundle is declared before the controller, so its files exist while the controller is
    // built and are still there when the controller is destroyed.
    TInstalledBundle bundle;
    CPrmCtrl ctrl {nullptr};
    // Holds the result of CreatePrmCtrl, because the constructor cannot end the calling test. A
    // test that builds a rig checks this before it uses the controller.
    bool built = false;

    // The two lists are read in step, so `to` needs at least as many entries as `from`. With empty
    // lists the definition stays as installed.
    explicit Rig(const QByteArrayList& from = {}, const QByteArrayList& to = {})
    {
        for (qsizetype i = 0; i < from.size(); ++i)
            bundle.replace(QStringLiteral("VEKT5_7.tpm"), from.at(i), to.at(i));
        // The texts have to be replaced before this call, since the controller is built from the
        // definition files as they are at that moment.
        built = ctrl.CreatePrmCtrl(0);
    }

    QString path(const QString& name) const { return bundle.scratchPath(name); }
    CVceMem& memory() { return *ctrl.VceMem(); }

    // Returns a copy of the bytes, so a result taken earlier can be compared after the voice
    // memory has changed. A voice without memory gives an empty array.
    QByteArray voice(int category, int voice)
    {
        int size = 0;
        const uint8_t* bytes = memory().GetVoiceMem(static_cast<short>(category),
                                                    static_cast<short>(voice), &size);
        return bytes ? QByteArray(reinterpret_cast<const char*>(bytes), size) : QByteArray();
    }
    int voiceCount(int category) { return memory().GetCategory(category).voiceCount; }
    // Every stored voice of the library's categories.
    QList<QByteArray> voices()
    {
        QList<QByteArray> all;
        for (int c = 0; c < kAreas; ++c) {
            for (int v = 0; v < voiceCount(c); ++v)
                all.append(voice(c, v));
        }
        return all;
    }
    // Gives every voice 7-bit bytes and a name of its own.
    void scramble(quint32 seed)
    {
        QRandomGenerator random(seed);
        for (int c = 0; c < kAreas; ++c) {
            for (int v = 0; v < voiceCount(c); ++v) {
                int size = 0;
                uint8_t* bytes = memory().GetVoiceMem(static_cast<short>(c),
                                                      static_cast<short>(v), &size);
                // bounded(0x80) gives 0 to 127, which keeps the top bit of each byte clear.
                for (int i = 0; i < size; ++i)
                    bytes[i] = static_cast<uint8_t>(random.bounded(0x80));
                // The name is set after the fill, which would otherwise overwrite a name kept
                // inside the voice's bytes.
                memory().SetVoiceName(static_cast<short>(c), static_cast<short>(v),
                                      name(seed, c, v));
            }
        }
    }
    // Names must fit the ten characters that a directory name gives back. With a two-digit seed
    // the longest is of the form S11C0V127, nine characters, so none is cut and two voices cannot
    // end up with the same name.
    static QString name(quint32 seed, int category, int voice)
    {
        return QStringLiteral("S%1C%2V%3").arg(seed).arg(category).arg(voice);
    }
    // Puts voices into a known other state between a save and a load. Without it a load that
    // copied nothing would still find the expected voices in memory.
    void initVoices()
    {
        for (int c = 0; c < kAreas; ++c) {
            for (int v = 0; v < voiceCount(c); ++v)
                memory().InitVoiceMem(static_cast<short>(c), static_cast<short>(v));
        }
    }
    // The library in the document stream's form (empty when the save fails).
    QByteArray streamForm()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The readers in these tests set the same version, because both ends of a QDataStream have
        // to agree on the format.
        out.setVersion(QDataStream::Qt_3_3);
        if (!CLibraryFile(&ctrl, QStringLiteral("stream")).LibrarySave(&out))
            return {};
        return bytes;
    }
    // The image the library file builds from the voice memory.
    QByteArray image()
    {
        // The buffer takes its length from GetFileSize, so the image also has the right size when
        // the layout is a container. A failed save gives an empty array, which the size checks of
        // the callers catch.
        CLibraryFile file(&ctrl, QString());
        QByteArray bytes(static_cast<qsizetype>(file.GetFileSize()), '\0');
        if (!file.LibrarySave(reinterpret_cast<unsigned char*>(bytes.data()), 0))
            return {};
        return bytes;
    }

private:
};

// A missing file and an empty one both give an empty array, so a test that has to tell them apart
// must check for the file itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file took all the bytes. The file is closed on return, so the code under test
// finds it complete.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The messages shown, as caption and text.
QStringList shown(const FakeDialogs& dialogs)
{
    // Only information boxes with a single OK button are listed. A message of another kind is left
    // out, and the comparison with the expected list then fails for want of an entry.
    QStringList texts;
    for (const ShownMessage& message : dialogs.messages) {
        if (message.icon == QMessageBox::Information && message.buttons == QMessageBox::Ok)
            texts.append(message.caption + QLatin1Char('|') + message.text);
    }
    return texts;
}

// Every write of the library file goes through `write` while the object lives.
class WriteFault {
public:
    explicit WriteFault(LibFileIO::WriteFunction write)
    {
        // The function is kept by LibFileIO and not by this object, so it applies to every
        // CLibraryFile saved in the meantime.
        LibFileIO::SetWriteFunction(std::move(write));
    }
    // Sets no function at all instead of bringing back an earlier one, so two of these objects
    // must not be nested. Clearing it here also covers a test that returns early from a failed
    // check.
    ~WriteFault() { LibFileIO::SetWriteFunction(nullptr); }
};

} // namespace

// Both rigs are built once and shared, so voice memory and part states carry over from one test to
// the next. Each test that depends on voice contents scrambles them first, and those that set mute
// or solo turn them off again at the end.
class TestLibraryFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and before their data functions, which is why
    // badFileChangesNothing_data can already build an image from m_rig. If it fails, the other
    // tests are not run.
    void initTestCase();

    // --- names and layout ---
    void formatCodeComesFromTheLastThreeLetters_data();
    void formatCodeComesFromTheLastThreeLetters();
    void installedLayoutGivesTheFullImage();
    void missingDirectoryLineLeavesImageWithHeadersAndDirectoryOnly();
    void containerIsChosenOnlyByExactFormatNameAndServesTheImage();

    // --- image and block walks ---
    void imageCarriesHeadersNamesAndVoicesWhereTheLayoutSays();
    void slotBlocksComeBackAsTheStoredVoice();
    void voiceAddressIsRefusedOutsideTheImage();
    void copiedVoiceGetsAUniqueNameWhenAsked_data();
    void copiedVoiceGetsAUniqueNameWhenAsked();

    // --- save and open ---
    void saveThenOpenGivesBackImageVoicesAndNames();
    void savedFileReplacesALongerOldFileWhole();
    void failedSaveLeavesOldFileByteForByte_data();
    void failedSaveLeavesOldFileByteForByte();
    void saveWithEmptyLayoutWritesNoFile();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void shortFileIsReadZeroFilled();
    void pluginLibraryOpensOnlyAcceptedExtensions();

    // --- stream form ---
    void streamRoundTripCarriesTheImage();
    void badStreamChangesNothing_data();
    void badStreamChangesNothing();

    // --- header tests and directory ---
    void headerTest_data();
    void headerTest();
    void directoryNames_data();
    void directoryNames();

    // --- mute/solo trailer ---
    void muteSoloTrailerIsAcceptedOnlyWhole_data();
    void muteSoloTrailerIsAcceptedOnlyWhole();
    void muteSoloTrailerCarriesPartStates();

private:
    std::unique_ptr<Rig> m_rig;       // the installed set
    std::unique_ptr<Rig> m_variant;   // extra headers, an extra extension, a sparse directory
};

void TestLibraryFile::initTestCase()
{
    // Has to come before the first controller is made, so that paths asked of QStandardPaths lead
    // to the test locations and not to the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    m_rig = std::make_unique<Rig>();
    QVERIFY(m_rig->built);
    // The directory holds a category without names, category 3 at an offset of its own (not
    // after the names before it) and category 6 in a list of only five entries. Sixteen parts
    // can be muted and soloed; names are unique in each category.
    QByteArray parts =
        "[solo_mute_info]\r\nsolo_mode=1\r\nmute_mode=1\r\nmidi_format=0\r\nsize=16\r\n";
    // The last digit of the value is the part number in hexadecimal: part 9 gives 9=407009 and
    // part 15 gives 15=40700f.
    for (int part = 0; part < 16; ++part)
        parts += QByteArray::number(part) + "=40700" + QByteArray::number(part, 16) + "\r\n";
    // Each text in the first list is replaced by the one at the same place in the second. A
    // directory line reads category, number of names, offset: 3=3,32,9000 gives category 3 room
    // for 32 names from byte 9000 of the directory, although the names before it end at 8192.
    m_variant = std::make_unique<Rig>(
        QByteArrayList {"[common_info]\r\n", "name_duplicate=1\r\n",
                        "header=KT5_7 Voice Library\r\n",
                        "size=6\r\n0=0,128,0\r\n1=1,128,4096\r\n2=2,32,8224\r\n3=3,64,9280\r\n"
                        "4=4,64,11328\r\n5=5,64,13376\r\n",
                        "ex_extensions_size=1\r\n0=vxa\r\n"},
        QByteArrayList {parts + "[common_info]\r\n", "name_duplicate=0\r\n",
                        "header=KT5_7 Voice Library\r\nex_header_size=2\r\n0=KT5 Library,x\r\n"
                        "1=KT7 Lib\r\n",
                        "size=5\r\n0=0,128,0\r\n1=1,128,4096\r\n2=2,0,8192\r\n3=3,32,9000\r\n"
                        "4=6,1,20000\r\n",
                        "ex_extensions_size=1\r\n0=kt7x\r\n"});
    QVERIFY(m_variant->built);
}

// ---------------------------------------------------------------------------------------------
// Names and layout

void TestLibraryFile::formatCodeComesFromTheLastThreeLetters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("upper-case vxa") << "Bank.VXA" << 3;
    QTest::newRow("vxb") << "/a/b.vxb" << 4;
    QTest::newRow("vxd") << "old.vxd" << 0;
    QTest::newRow("vxq") << "rack.vxq" << 2;
    QTest::newRow("vxr") << "x.vxr" << 5;
    // Two endings share code 3, so a code cannot be turned back into one particular ending.
    QTest::newRow("vxm") << "multi.vXm" << 3;
    // Without a dot the three letters still count, so the code comes from the end of the name and
    // not from a file extension. A name of fewer than three letters gives -1.
    QTest::newRow("no dot") << "vxe" << 1;
    QTest::newRow("other") << "notes.txt" << -1;
    QTest::newRow("short") << "xa" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestLibraryFile::formatCodeComesFromTheLastThreeLetters()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(CLibraryFile::GetFormatCode(name), code);
}

void TestLibraryFile::installedLayoutGivesTheFullImage()
{
    CLibraryFile file(&m_rig->ctrl, QString());
    QVERIFY(file.MakeData());
    QCOMPARE(file.GetFileSize(), uint32_t(kImageSize));
    QVERIFY(!file.IsQZBKFormat());
    QVERIFY(!file.IsVoiceData());
    // IsVoiceData tells whether the file object holds an image. It turns true with NewTempBuff and
    // false again with DelTempBuff, while the size is known from the layout without an image.
    QVERIFY(file.NewTempBuff());
    QVERIFY(file.IsVoiceData());
    file.DelTempBuff();
    QVERIFY(!file.IsVoiceData());
}

void TestLibraryFile::missingDirectoryLineLeavesImageWithHeadersAndDirectoryOnly()
{
    // The line of entry 4 is taken out while the list still announces six entries. MakeData then
    // reports failure, yet the image keeps its full size and its headers and names are still
    // written.
    Rig rig({"4=4,64,11328\r\n"}, {""});
    QVERIFY(rig.built);
    CLibraryFile file(&rig.ctrl, QString());
    QVERIFY(!file.MakeData());
    rig.scramble(7);
    const QByteArray image = rig.image();
    QCOMPARE(image.size(), kImageSize);
    QCOMPARE(image.left(kFileHeader.size()), kFileHeader);
    const QByteArray name = Rig::name(7, 0, 0).toLatin1();
    QCOMPARE(image.mid(kDirectoryOffset, name.size()), name);
    // Without areas nothing is written after the directory.
    QCOMPARE(image.mid(kVoiceDataOffset).count('\0'), kImageSize - kVoiceDataOffset);
    int list = -1;
    // An image is made first, so the refusal that follows comes from the missing areas and not
    // from a missing buffer.
    QVERIFY(file.NewTempBuff());
    QVERIFY(!file.GetVoiceAddress(0, 0, list));
}

void TestLibraryFile::containerIsChosenOnlyByExactFormatNameAndServesTheImage()
{
    {
        // The inner block destroys this rig before the next one is built. Lower-case qzbk is not
        // recognised, so the layout stays a flat image.
        Rig lower({"fileSize=522624\r\n"}, {"fileSize=522624\r\nfileFormat=qzbk\r\n"});
        QVERIFY(lower.built);
        QVERIFY(!CLibraryFile(&lower.ctrl, QString()).IsQZBKFormat());
    }
    Rig exact({"fileSize=522624\r\n"}, {"fileSize=522624\r\nfileFormat=QZBK\r\n"});
    QVERIFY(exact.built);
    CLibraryFile file(&exact.ctrl, QString());
    QVERIFY(file.IsQZBKFormat());
    // Sizes, the stream form and the copy back all answer from the container: its template's
    // size, not the flat image's.
    const qint64 size = QFileInfo(QStringLiteral(KT_INSTALLATION_ROOT "/KPEDITOR/KT5_7/"
                                                 "KT5_7Library.qzt"))
                            .size();
    QCOMPARE(qint64(file.GetFileSize()), size);
    exact.scramble(3);
    const QList<QByteArray> voices = exact.voices();
    const QByteArray bytes = exact.streamForm();
    QVERIFY(!bytes.isEmpty());
    // The four extra bytes are the length written ahead of the image.
    QCOMPARE(bytes.size(), 4 + size);
    exact.initVoices();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_3_3);
    QByteArray image(size, '\0');
    auto* destination = reinterpret_cast<unsigned char*>(image.data());
    // Loading from a stream takes two calls. This one reads the image into the buffer, and the
    // next copies the voices from the buffer into voice memory, so the voices are compared only
    // after both.
    QVERIFY(CLibraryFile(&exact.ctrl, QStringLiteral("stream")).LibraryLoad(&in, destination));
    QVERIFY(CLibraryFile(&exact.ctrl, QStringLiteral("stream")).LibraryLoad(destination));
    QCOMPARE(exact.voices(), voices);
}

// ---------------------------------------------------------------------------------------------
// Image and block walks

void TestLibraryFile::imageCarriesHeadersNamesAndVoicesWhereTheLayoutSays()
{
    m_rig->scramble(11);
    const QByteArray image = m_rig->image();
    QCOMPARE(image.size(), kImageSize);
    QCOMPARE(image.left(kFileHeader.size()), kFileHeader);
    QCOMPARE(image.mid(kVoiceHeaderOffset, kVoiceHeader.size()), kVoiceHeader);
    // The byte right after the header text, number 19, is zero, so the text ends there.
    QCOMPARE(image.at(kFileHeader.size()), '\0');
    // Names at each entry's offset; the drum and board entries start 32 bytes after the names
    // before them.
    const int entryOffsets[kAreas] = {0, 4096, 8224, 9280, 11328, 13376};
    for (int c = 0; c < kAreas; ++c) {
        const int last = m_rig->voiceCount(c) - 1;
        // The first slot checks an entry's offset and the last one also checks the step between
        // names. Slot 63 of category 5 is expected at 608 + 13376 + 63 * 32 = 16000.
        for (int v : {0, last}) {
            const QByteArray name = Rig::name(11, c, v).toLatin1();
            QCOMPARE(image.mid(kDirectoryOffset + entryOffsets[c] + v * kNameSize, name.size()),
                     name);
        }
    }
}

void TestLibraryFile::slotBlocksComeBackAsTheStoredVoice()
{
    m_rig->scramble(12);
    CLibraryFile file(&m_rig->ctrl, QString());
    QVERIFY(file.NewTempBuff());
    // Fills the image from voice memory. The blocks compared below are read from this image, so
    // the comparison covers the way in and the way out.
    QVERIFY(file.SetVoiceData());
    for (int k = 0; k < kAreas; ++k) {
        for (int s : {0, m_rig->voiceCount(k) - 1}) {
            const QByteArray expected = m_rig->voice(k, s);
            // The buffer starts with a fixed value, so a byte that the copy leaves out shows up as
            // a difference unless the voice happens to hold 0x7F there.
            QByteArray blocks(expected.size(), '\x7F');
            file.CopyVoiceDataToBuff(static_cast<short>(k), static_cast<short>(s),
                                     reinterpret_cast<unsigned char*>(blocks.data()));
            QCOMPARE(blocks, expected);
        }
    }
    // The lists the bulk sender walks: normal, drum and board voices.
    int list = -1;
    // The list number comes back through the last argument and names the block list to walk for
    // that area. Areas 0 and 1 use list 0, area 2 list 1 and area 5 list 2.
    QVERIFY(file.GetVoiceAddress(2, 3, list));
    QCOMPARE(list, 1);
    const LIBVCEDATA_ADRS first = file.GetVceDataFileBlk(list, 0);
    const LIBVCEDATA_ADRS model = m_rig->ctrl.BlkAdrs()->GetVceDataFileBlk(1, 0);
    QCOMPARE(first.adrs, model.adrs);
    // An index past the end of the list gives an entry with midiType -1, and a walk over the
    // blocks can stop on that.
    QCOMPARE(file.GetVceDataFileBlk(list, 100000).midiType, -1);
}

void TestLibraryFile::voiceAddressIsRefusedOutsideTheImage()
{
    CLibraryFile file(&m_rig->ctrl, QString());
    int list = -1;
    QVERIFY(!file.GetVoiceAddress(0, 0, list)); // no image yet
    QVERIFY(file.NewTempBuff());
    unsigned char* start = file.GetVoiceAddress(0, 0, list);
    QVERIFY(start);
    // Area 0 holds 128 voices of 960 bytes, 122880 in all, so area 1 begins right after it and its
    // voice 2 lies 1920 bytes further on.
    QCOMPARE(file.GetVoiceAddress(1, 2, list) - start, 122880 + 2 * 960);
    QCOMPARE(list, 0);
    // Voices of area 5 are 352 bytes apart and 63 is the last slot. Slot 64 would begin at 460352
    // + 64 * 352 = 482880 from the first voice.
    QCOMPARE(file.GetVoiceAddress(5, 63, list) - start, 460352 + 63 * 352);
    QCOMPARE(list, 2);
    QVERIFY(!file.GetVoiceAddress(5, 64, list));  // ends past the image
    QVERIFY(!file.GetVoiceAddress(0, -1, list));
    QVERIFY(!file.GetVoiceAddress(kAreas, 0, list));
}

void TestLibraryFile::copiedVoiceGetsAUniqueNameWhenAsked_data()
{
    QTest::addColumn<bool>("checkName");
    QTest::newRow("checked") << true;
    QTest::newRow("as it is") << false;
}

void TestLibraryFile::copiedVoiceGetsAUniqueNameWhenAsked()
{
    QFETCH(bool, checkName);
    Rig& rig = *m_variant;
    rig.scramble(61);
    CLibraryFile file(&rig.ctrl, QString());
    QVERIFY(file.NewTempBuff());
    // The image takes over the scrambled voices here, so the copy below reads slot 5 from the
    // image and not from voice memory.
    file.SetVoiceData();
    // Slot 5 of area 0 over stored voice 6: two voices of one name unless the name is checked.
    file.CopyVoiceDataToLibrary(0, 5, 0, 6, checkName);
    const QString name = rig.memory().GetVoiceName(0, 6);
    const QString original = Rig::name(61, 0, 5);
    // A checked name keeps the original text and adds to it. S61C0V5 has seven characters, which
    // leaves three of the ten for the addition.
    QVERIFY(name.startsWith(original));
    QCOMPARE(name == original, !checkName);
    // The last argument leaves voice 6 out of the search. Otherwise the voice would find its own
    // name and the checked case could not come out false.
    QCOMPARE(rig.memory().FindVoiceName(0, name, 6), !checkName);
    QByteArray copied = rig.voice(0, 6);
    QByteArray source = rig.voice(0, 5);
    QCOMPARE(copied.size(), source.size());
    // With the check on, the name inside the voice differs from that of the source, so only the
    // sizes can be compared.
    if (!checkName)
        QCOMPARE(copied, source);
}

// ---------------------------------------------------------------------------------------------
// Save and open

void TestLibraryFile::saveThenOpenGivesBackImageVoicesAndNames()
{
    Rig& rig = *m_rig;
    rig.scramble(21);
    const QList<QByteArray> voices = rig.voices();
    const QString path = rig.path(QStringLiteral("round.vxa"));
    FakeDialogs dialogs;
    QVERIFY(CLibraryFile::SaveLibraryFileAs(&rig.ctrl, path, nullptr));
    QVERIFY(dialogs.messages.isEmpty());
    const QByteArray saved = readAll(path);
    QCOMPARE(saved.size(), kImageSize);
    QCOMPARE(saved, rig.image());
    FSSpec spec;
    FInfo info;
    QCOMPARE(qt_mac_create_fsspec(path, &spec), noErr);
    // Type and creator codes are compared only where the file information can be read. Elsewhere
    // this part of the test is skipped without a failure.
    if (FSpGetFInfo(&spec, &info) == noErr) {
        QCOMPARE(info.fdType, CLibraryFile::kFileType);
        QCOMPARE(info.fdCreator, CLibraryFile::kFileCreator);
    }

    rig.initVoices();
    // Makes sure that the memory really differs now, or the restoring below would prove nothing.
    QVERIFY(rig.voices() != voices);
    // The caller owns the opened file object. It serves names and voices one at a time, and the
    // test copies them into memory itself.
    std::unique_ptr<CLibraryFile> handle(CLibraryFile::OpenImportFile(&rig.ctrl, path, nullptr));
    QVERIFY(handle);
    QVERIFY(!handle->IsConvertModule());
    for (int c = 0; c < kAreas; ++c) {
        QCOMPARE(handle->GetDirectorySize(static_cast<short>(c)), rig.voiceCount(c));
        for (int v = 0; v < rig.voiceCount(c); ++v)
            QCOMPARE(handle->GetDirectryName(static_cast<short>(c), static_cast<short>(v)),
                     Rig::name(21, c, v));
    }
    for (int c = 0; c < kAreas; ++c) {
        for (int v = 0; v < rig.voiceCount(c); ++v)
            handle->CopyVoiceDataToLibrary(static_cast<short>(c), static_cast<short>(v),
                                           static_cast<short>(c), static_cast<short>(v), false);
    }
    QCOMPARE(rig.voices(), voices);
    QCOMPARE(rig.image(), saved);

    // The copying opens restore the whole library at once.
    rig.initVoices();
    QVERIFY(CLibraryFile(&rig.ctrl, path).LibraryLoad());
    QCOMPARE(rig.voices(), voices);
    rig.initVoices();
    // This object starts without a path and takes over the one it opens.
    CLibraryFile byPath(&rig.ctrl, QString());
    QVERIFY(byPath.OpenLibraryFile(path));
    QCOMPARE(byPath.GetLibFilePathName(), path);
    QCOMPARE(rig.voices(), voices);
}

void TestLibraryFile::savedFileReplacesALongerOldFileWhole()
{
    const QString path = m_rig->path(QStringLiteral("long.vxa"));
    // The old file is 1000 bytes longer than the new one. A save that wrote over it without
    // cutting it would leave those bytes at the end.
    QVERIFY(writeBytes(path, QByteArray(kImageSize + 1000, 'x')));
    m_rig->scramble(22);
    QVERIFY(CLibraryFile(&m_rig->ctrl, path).LibrarySaveAs());
    QCOMPARE(readAll(path), m_rig->image());
}

void TestLibraryFile::failedSaveLeavesOldFileByteForByte_data()
{
    QTest::addColumn<int>("shortBy");
    QTest::addColumn<bool>("fails");
    // The number is how many bytes fewer than asked are written. For an image written in one call,
    // 1 drops the last byte and kImageSize writes none at all, while the third row returns -1 like
    // a device error.
    QTest::newRow("short write") << 1 << false;
    QTest::newRow("nothing written") << kImageSize << false;
    QTest::newRow("write error") << 0 << true;
}

void TestLibraryFile::failedSaveLeavesOldFileByteForByte()
{
    QFETCH(int, shortBy);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.vxa"));
    // Its length differs from that of an image, so an old file that had been replaced or cut would
    // be noticed by size as well as by content.
    const QByteArray old = QByteArray(kImageSize + 17, 'o');
    QVERIFY(writeBytes(path, old));
    m_rig->scramble(23);
    FakeDialogs dialogs;
    {
        WriteFault fault([&](QIODevice& device, const char* data, qint64 length) -> qint64 {
            return fails ? -1 : device.write(data, length - shortBy);
        });
        QVERIFY(!CLibraryFile::SaveLibraryFileAs(&m_rig->ctrl, path, nullptr));
    }
    QCOMPARE(shown(dialogs), QStringList {QStringLiteral("KT5/KT7 Editor|Error saving file")});
    QCOMPARE(readAll(path), old);
    // Also shows that the failed save leaves no partly written or temporary file beside the old
    // one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("old.vxa")});
}

void TestLibraryFile::saveWithEmptyLayoutWritesNoFile()
{
    // With a file size of zero the save has to fail before a file is created, so no empty library
    // appears under the name.
    Rig rig({"fileSize=522624\r\n"}, {"fileSize=0\r\n"});
    QVERIFY(rig.built);
    const QString path = rig.path(QStringLiteral("empty.vxa"));
    QVERIFY(!CLibraryFile(&rig.ctrl, path).LibrarySaveAs());
    QVERIFY(!QFile::exists(path));
    // A folder that does not exist cannot take a file either.
    FakeDialogs dialogs;
    QVERIFY(!CLibraryFile::SaveLibraryFileAs(&m_rig->ctrl,
                                             rig.path(QStringLiteral("none/lib.vxa")), nullptr));
    QCOMPARE(shown(dialogs).size(), 1);
}

void TestLibraryFile::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    // The files are made from seed 31 while the test fills the memory from seed 32. A load that
    // wrongly succeeded would therefore change the voices.
    m_rig->scramble(31);
    const QByteArray good = m_rig->image();
    QByteArray foreign(kImageSize, '\0');
    QRandomGenerator random(5);
    for (char& byte : foreign)
        byte = static_cast<char>(random.bounded(256));
    QByteArray damagedHeader = good;
    // Turns KT5_7 into KT5X7 and leaves everything else as it was, so only the header test can
    // refuse this file.
    damagedHeader[3] = 'X';
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("not a library\n") << true;
    QTest::newRow("truncated library") << good.left(kImageSize / 2) << true;
    QTest::newRow("one byte short") << good.left(kImageSize - 1) << true;
    QTest::newRow("foreign of the right size") << foreign << true;
    QTest::newRow("damaged header") << damagedHeader << true;
}

void TestLibraryFile::badFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.vxa"));
    if (exists)
        QVERIFY(writeBytes(path, bytes));
    m_rig->scramble(32);
    const QList<QByteArray> voices = m_rig->voices();

    FakeDialogs dialogs;
    QVERIFY(!CLibraryFile::OpenImportFile(&m_rig->ctrl, path, nullptr));
    // A file that cannot be read says why, after its path; so does one read but no library.
    const QString cause = !exists        ? QStringLiteral("No such file or directory")
        : bytes.isEmpty()                ? OpenRefusal::kEmpty
                                         : OpenRefusal::kNoVoices;
    // The messages are compared before the two loads that follow, so anything those might show is
    // not counted here.
    QCOMPARE(shown(dialogs), QStringList {QStringLiteral("KT5/KT7 Editor|Error opening file\n")
                                          + path + QStringLiteral(": ") + cause});
    QVERIFY(!CLibraryFile(&m_rig->ctrl, path).LibraryLoad());
    QVERIFY(!CLibraryFile(&m_rig->ctrl, QString()).OpenLibraryFile(path));
    QCOMPARE(m_rig->voices(), voices);
}

void TestLibraryFile::shortFileIsReadZeroFilled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.vxa"));
    QVERIFY(writeBytes(path, "abc"));
    CLibraryFile file(&m_rig->ctrl, path);
    QByteArray buffer(16, '\xAA');
    // ReadFile accepts a file shorter than the length asked for and sets the rest to zero, so none
    // of the 0xAA bytes may remain. Opening a library is stricter and refuses an image one byte
    // short.
    QVERIFY(file.ReadFile(reinterpret_cast<unsigned char*>(buffer.data()), 16));
    QCOMPARE(buffer, QByteArray("abc") + QByteArray(13, '\0'));
}

void TestLibraryFile::pluginLibraryOpensOnlyAcceptedExtensions()
{
    Rig& rig = *m_variant;
    rig.scramble(41);
    const QList<QByteArray> voices = rig.voices();
    // The definition lists kt7x in lower case, so accepting this name shows that case is ignored.
    const QString accepted = rig.path(QStringLiteral("lib.KT7X"));
    const QString other = rig.path(QStringLiteral("lib.vxa"));
    QVERIFY(CLibraryFile(&rig.ctrl, accepted).LibrarySaveAs());
    // Both files hold the same bytes, so the refusal of the second can only come from its
    // extension.
    QVERIFY(QFile::copy(accepted, other));
    rig.initVoices();
    const QList<QByteArray> initial = rig.voices();
    QVERIFY(!CLibraryFile(&rig.ctrl, QString()).OpenPluginLibFile(other));
    QCOMPARE(rig.voices(), initial);
    CLibraryFile file(&rig.ctrl, QString());
    QVERIFY(file.OpenPluginLibFile(accepted));
    // The title is the whole path here, not just the file name.
    QCOMPARE(file.GetFileTitle(), accepted);
    QCOMPARE(rig.voices(), voices);

    // The installed set takes the editor's own files.
    Rig& installed = *m_rig;
    installed.scramble(43);
    const QList<QByteArray> saved = installed.voices();
    const QString own = installed.path(QStringLiteral("own.vxa"));
    QVERIFY(CLibraryFile(&installed.ctrl, own).LibrarySaveAs());
    installed.initVoices();
    QVERIFY(CLibraryFile(&installed.ctrl, QString()).OpenPluginLibFile(own));
    QCOMPARE(installed.voices(), saved);
}

// ---------------------------------------------------------------------------------------------
// Stream form

void TestLibraryFile::streamRoundTripCarriesTheImage()
{
    Rig& rig = *m_rig;
    rig.scramble(51);
    const QList<QByteArray> voices = rig.voices();
    const QByteArray image = rig.image();
    const QByteArray bytes = rig.streamForm();
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.size(), 4 + kImageSize);
    // The length in front of the image is a 32-bit number with its high byte first.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(kImageSize));
    QCOMPARE(bytes.mid(4), image);

    rig.initVoices();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_3_3);
    QByteArray buffer(kImageSize, '\0');
    auto* destination = reinterpret_cast<unsigned char*>(buffer.data());
    QVERIFY(CLibraryFile(&rig.ctrl, QStringLiteral("stream")).LibraryLoad(&in, destination));
    QCOMPARE(buffer, image);
    QVERIFY(CLibraryFile(&rig.ctrl, QStringLiteral("stream")).LibraryLoad(destination));
    QCOMPARE(rig.voices(), voices);
}

void TestLibraryFile::badStreamChangesNothing_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<qint64>("readTo");    // stream position afterwards
    QTest::addColumn<bool>("cleared");     // mute and solo turned off
    QTest::addColumn<int>("status");       // the stream's status afterwards
    // The length is given apart from the bytes, so a row can announce more or fewer bytes than
    // really follow.
    const auto form = [](quint32 length, const QByteArray& bytes) {
        QByteArray out(4, '\0');
        qToBigEndian(length, out.data());
        return out + bytes;
    };
    QByteArray foreign(kImageSize, 'f');
    // An image that passes the header test, one byte short of the whole.
    const QByteArray headed = kFileHeader + QByteArray(kImageSize - 1 - kFileHeader.size(), '\0');
    QTest::newRow("length beyond the image")
        << form(kImageSize + 1, QByteArray(kImageSize + 1, 'a')) << qint64(4) << false
        << int(QDataStream::ReadCorruptData);
    // The length is right but only 100 bytes follow, so reading stops at 4 + 100 = 104 with the
    // status ReadPastEnd. Where the length itself is wrong, nothing after its four bytes is read.
    QTest::newRow("ends before its length")
        << form(kImageSize, QByteArray(100, 'a')) << qint64(104) << false
        << int(QDataStream::ReadPastEnd);
    // The stream is read to its end, 4 + 522624 = 522628, and keeps the status Ok. Only the return
    // value tells that the load failed.
    QTest::newRow("header mismatch") << form(kImageSize, foreign) << qint64(4 + kImageSize)
                                     << true << int(QDataStream::Ok);
    QTest::newRow("short image without header")
        << form(10, QByteArray(10, 'a')) << qint64(4) << false << int(QDataStream::ReadCorruptData);
    QTest::newRow("image one byte short, header present")
        << form(kImageSize - 1, headed) << qint64(4) << false << int(QDataStream::ReadCorruptData);
}

void TestLibraryFile::badStreamChangesNothing()
{
    QFETCH(QByteArray, stream);
    QFETCH(qint64, readTo);
    QFETCH(bool, cleared);
    QFETCH(int, status);
    m_variant->scramble(52);
    const QList<QByteArray> voices = m_variant->voices();
    // Part 0 is muted beforehand, so that it can be seen afterwards whether the load turned the
    // states off.
    m_variant->ctrl.SetMuteStatus(0, true, false);

    QBuffer device(&stream);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_3_3);
    QByteArray buffer(kImageSize, '\x55');
    QVERIFY(!CLibraryFile(&m_variant->ctrl, QStringLiteral("stream"))
                 .LibraryLoad(&in, reinterpret_cast<unsigned char*>(buffer.data())));
    QCOMPARE(device.pos(), readTo);
    QCOMPARE(int(in.status()), status);
    // The mute and solo states are turned off by every stream that was read, before its header
    // is tested.
    QCOMPARE(m_variant->ctrl.IsMuteStatus(0), !cleared);
    // Turns the mute off for the tests that follow, since some rows leave it on.
    m_variant->ctrl.SetMuteStatus(0, false, false);
    QCOMPARE(m_variant->voices(), voices);

    // The buffered form copies nothing from an image whose header does not match.
    QByteArray image = stream.mid(4).leftJustified(kImageSize, '\0', true);
    if (!image.startsWith(kFileHeader)) {
        QVERIFY(!CLibraryFile(&m_variant->ctrl, QString())
                     .LibraryLoad(reinterpret_cast<unsigned char*>(image.data())));
        QCOMPARE(m_variant->voices(), voices);
    }
}

// ---------------------------------------------------------------------------------------------
// Header tests and directory

void TestLibraryFile::headerTest_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("passes");
    QTest::newRow("file header") << QByteArray("KT5_7 Voice Library") << true;
    // The header only has to be the start of the data, and what follows it does not matter.
    QTest::newRow("file header, more after it") << QByteArray("KT5_7 Voice Library 2") << true;
    // The definition line reads KT5 Library,x and the data lacks the last two characters. The part
    // from the comma on is therefore not compared.
    QTest::newRow("first extra header") << QByteArray("KT5 Library") << true;
    QTest::newRow("second extra header") << QByteArray("KT7 Lib........") << true;
    // The data is filled up with zeros, so the missing last letter is compared with a zero byte
    // and the test fails.
    QTest::newRow("file header cut short") << QByteArray("KT5_7 Voice Librar") << false;
    QTest::newRow("one place later") << QByteArray(" KT5_7 Voice Library") << false;
    QTest::newRow("other case") << QByteArray("kt5_7 voice library") << false;
    QTest::newRow("zeros") << QByteArray() << false;
}

void TestLibraryFile::headerTest()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, passes);
    QByteArray data = start.leftJustified(kImageSize, '\0');
    CLibraryFile file(&m_variant->ctrl, QString());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    QCOMPARE(file.CheckFileHeader(bytes, false), passes);
    QVERIFY(!file.CheckFileHeader(nullptr, false));
    // The same test on the file's own image.
    QVERIFY(file.NewTempBuff());
    // A new image does not pass until SetFileHeader has written the header into it.
    QVERIFY(!file.CheckFileHeader(false));
    file.SetFileHeader();
    QVERIFY(file.CheckFileHeader(false));
}

void TestLibraryFile::directoryNames_data()
{
    // An entry is a line of the directory list, while a category is what that line describes.
    // Names are written by entry and read back by category, and the two differ in the row with
    // entry 4, which describes category 6.
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("padded with spaces")
        << 0 << 0 << 5 << QByteArray("ABCDEFG   ") << "ABCDEFG" << 128;
    // The length 9 is given because the array would otherwise end at the zero byte. Slot 127 is
    // the last of the 128 in this entry.
    QTest::newRow("zero ends the name")
        << 1 << 1 << 127 << QByteArray("AB\0CDEFGH", 9) << "AB" << 128;
    // Sixteen characters go in and the first ten come back, although the field in the directory is
    // 32 bytes wide.
    QTest::newRow("only the name length")
        << 0 << 0 << 0 << QByteArray("0123456789ABCDEF") << "0123456789" << 128;
    // The field lies at 608 + 9000 + 31 * 32 = 10600 in the image, and 31 is the last slot of this
    // entry.
    QTest::newRow("entry at an offset of its own")
        << 3 << 3 << 31 << QByteArray("Board 31") << "Board 31" << 32;
    QTest::newRow("past the entry's count") << 3 << 3 << 32 << QByteArray("Board 32") << "" << 32;
    QTest::newRow("category without names") << 2 << 2 << 0 << QByteArray("Drum") << "" << 0;
    // The list has five entries and category 6 is not below that number, so its size reads as zero
    // although entry 4 gives it one name.
    QTest::newRow("category not below the entry count")
        << 4 << 6 << 0 << QByteArray("Preset") << "" << 0;
    // Entry 5 does not exist in a list of five, so nothing is written and slot 7 of category 0
    // stays empty while the count remains 128.
    QTest::newRow("entry outside the list") << 5 << 0 << 7 << QByteArray("None") << "" << 128;
}

void TestLibraryFile::directoryNames()
{
    QFETCH(int, entry);
    QFETCH(int, category);
    QFETCH(int, slot);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, count);
    CLibraryFile file(&m_variant->ctrl, QString());
    QVERIFY(file.GetDirectryName(static_cast<short>(category), 0).isEmpty()); // no image
    QCOMPARE(file.GetDirectorySize(static_cast<short>(category)), 0);
    QVERIFY(file.NewTempBuff());
    // SetVoiceDirectory gets a bare pointer without a length, so the source is filled up to a
    // whole name field.
    QByteArray source = bytes.leftJustified(kNameSize, '\0');
    file.SetVoiceDirectory(static_cast<short>(entry), static_cast<short>(slot),
                           reinterpret_cast<const unsigned char*>(source.constData()));
    QCOMPARE(file.GetDirectorySize(static_cast<short>(category)), count);
    QCOMPARE(file.GetDirectryName(static_cast<short>(category), static_cast<short>(slot)), name);
}

// ---------------------------------------------------------------------------------------------
// Mute/solo trailer

void TestLibraryFile::muteSoloTrailerIsAcceptedOnlyWhole_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("trailer");
    // The key has 46 characters and 16 parts take two each, so a whole trailer is 78 bytes long.
    // The row cut to 77 bytes is therefore just too short.
    const QByteArray whole = QByteArray(CLibraryFile::kMuteSoloKey) + QByteArray(32, '.');
    QByteArray wrongKey = whole;
    wrongKey[20] = 'x';
    QTest::newRow("whole") << whole << whole;
    // Bytes after the trailer are left out of the result and do not make it invalid.
    QTest::newRow("longer") << whole + "tail" << whole;
    QTest::newRow("one byte short") << whole.left(77) << QByteArray();
    QTest::newRow("key differs") << wrongKey << QByteArray();
}

void TestLibraryFile::muteSoloTrailerIsAcceptedOnlyWhole()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, trailer);
    const std::string result = CLibraryFile::ExtractMuteSoloStatus(
        data.constData(), static_cast<unsigned long>(data.size()));
    QCOMPARE(QByteArray::fromStdString(result), trailer);
}

void TestLibraryFile::muteSoloTrailerCarriesPartStates()
{
    CPrmCtrl& ctrl = m_variant->ctrl;
    CLibraryFile file(&ctrl, QString());
    // The controller is shared with other tests, so the states are turned off before two of them
    // are set.
    file.ClearMuteSoloStatus();
    ctrl.SetSoloStatus(0, true, false);
    ctrl.SetMuteStatus(3, true, false);
    const std::string trailer = file.GetMuteSoloStatus();
    QCOMPARE(int(trailer.size()), CLibraryFile::kMuteSoloSize);
    QCOMPARE(trailer.substr(0, 46), std::string(CLibraryFile::kMuteSoloKey));
    // Each part has two characters after the key, first for mute and then for solo. Solo of part 0
    // is at 46 + 1 = 47 and mute of part 3 at 46 + 3 * 2 = 52.
    QCOMPARE(trailer[47], 'S');
    QCOMPARE(trailer[52], 'M');
    // Two of the 32 state characters are letters, so the other 30 must be dots. The count starts
    // after the key, so dots in the key would not matter.
    QCOMPARE(std::count(trailer.begin() + 46, trailer.end(), '.'), 30);

    // Both states are turned off and checked, so that what is found below can only come from the
    // trailer.
    file.ClearMuteSoloStatus();
    QVERIFY(!ctrl.IsSoloStatus(0));
    QVERIFY(!ctrl.IsMuteStatus(3));
    file.SetMuteSoloStatus(trailer);
    QVERIFY(ctrl.IsSoloStatus(0));
    QVERIFY(ctrl.IsMuteStatus(3));
    // Part 0 was soloed and not muted, so this shows that the two characters of a part are not
    // mixed up.
    QVERIFY(!ctrl.IsMuteStatus(0));
    file.ClearMuteSoloStatus();
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QTEST_MAIN(TestLibraryFile)
#include "tst_libraryfile.moc"
