// Converter registry and the header test shared by every converter.

#include "converterfixture.h"
#include "quarnfileconverter.h"
#include "vxatoktvxaconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"
#include "vxntoktvxaconverter.h"

#include <QTest>

using namespace ConverterFixture;

namespace {

// A converter that accepts files of one size and writes one byte, counting its calls.
class FakeConverter : public CQuarnFileConverter
{
public:
    // The size is the whole matching rule of this fake, so two objects built with the same size
    // compete for the same file and show which one the search reaches first.
    explicit FakeConverter(int size) : m_size(size) {}
    bool DataConv(unsigned char*, int sourceLength, unsigned char* target, int targetLength) override
    {
        // Counted before the size check, so refused calls count as well. That lets a test tell
        // "never asked" (0) from "asked and refused" (1).
        ++calls;
        if (sourceLength != m_size || targetLength != kImageSize)
            return false;
        // The cast keeps the low eight bits: 1000 is stored as 232 and 2000 as 208. The write
        // comes after the checks, so a refusal leaves the target alone.
        target[0] = uint8_t(m_size);
        return true;
    }
    int GetBankSize(int) override { return 0; }
    int calls = 0;

private:
    int m_size;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and the registry lives as long as
// the process, so the order matters. The fakes must be registered before the first slot that calls
// initialise(), because a later slot expects the real converters at the end of the registry. The
// fakes then stay registered, but refuse the files of the later slots, none of which is 1000 or
// 2000 bytes long.
class TestQuarnFileConverter : public QObject
{
    Q_OBJECT
private slots:
    void referenceBlocksHoldTheirLayout();
    void headerTest_data();
    void headerTest();
    void firstConverterThatSucceedsIsReported();
    void initialiseRegistersEachConverterOnceInOrder();
    void chainedConversionReportsTheImageConverter_data();
    void chainedConversionReportsTheImageConverter();
    void chainedConversionKeepsNothingOfTheOneBefore_data();
    void chainedConversionKeepsNothingOfTheOneBefore();
    void multiPartFileReportsItsOwnConverter();
    void unrecognisedFileFailsWithTargetUnchanged_data();
    void unrecognisedFileFailsWithTargetUnchanged();
};

// Pins the two 128-byte blocks byte by byte, since the other tests build their files from these
// same functions and would not notice a block that changed for both sides.
void TestQuarnFileConverter::referenceBlocksHoldTheirLayout()
{
    const auto editor = CQuarnFileConverter::editorHeaderBlock("R2506");
    // The length is given because the editor text is padded with spaces to 32 bytes and followed
    // by 0xFF, with no zero to end it.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(editor.data()), 32),
             QByteArray("R2506 VCE EDITORVer 01.00       "));
    for (int i = 32; i < 48; ++i)
        QCOMPARE(editor[i], 0xFF);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(editor.data()) + 48, 4), QByteArray("QZBK"));
    for (int i = 52; i < 128; ++i)
        QCOMPARE(editor[i], 0xFF);

    const auto module = CQuarnFileConverter::moduleHeaderBlock("R2473");
    // No length here: the constructor reads up to the first zero byte, so this also proves that a
    // zero directly follows the 15 characters. The second copy at byte 64 is checked in the same
    // way.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(module.data())), QByteArray("R2473 VCE V1.00"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(module.data()) + 64),
             QByteArray("R2473 VCE V1.00"));
    // The text fills bytes 0 to 14 and again 64 to 78, so the two loops cover the zero gaps 15 to
    // 63 and 79 to 127.
    for (int i = 15; i < 64; ++i)
        QCOMPARE(module[i], 0);
    for (int i = 79; i < 128; ++i)
        QCOMPARE(module[i], 0);
}

void TestQuarnFileConverter::headerTest_data()
{
    QTest::addColumn<bool>("editorBlock");
    // Offset in the file of the one byte that is altered before the comparison.
    QTest::addColumn<int>("changedByte");  // -1: none
    // The length told to headerMatches, which may be less than the 4096 bytes that the buffer
    // really holds.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("matches");
    QTest::newRow("editor block, all equal") << true << -1 << 4096 << true;
    QTest::newRow("editor block, first byte changed") << true << 0 << 4096 << false;
    QTest::newRow("editor block, last of 128 changed") << true << 127 << 4096 << false;
    // The block covers bytes 0 to 127, so byte 128 is the first one of the file's contents.
    QTest::newRow("editor block, byte 128 not compared") << true << 128 << 4096 << true;
    QTest::newRow("editor block, source shorter than 128") << true << -1 << 127 << false;
    QTest::newRow("module block, text changed") << false << 14 << 4096 << false;
    QTest::newRow("module block, its zero byte changed") << false << 15 << 4096 << false;
    QTest::newRow("module block, bytes after the zero not compared") << false << 64 << 4096 << true;
    // 16 bytes are just enough: 15 of text plus the zero. An editor block needs all 128, so the
    // same shortness fails there.
    QTest::newRow("module block, short source holding text and zero") << false << -1 << 16 << true;
    QTest::newRow("module block, source ends inside the text") << false << -1 << 10 << false;
}

void TestQuarnFileConverter::headerTest()
{
    QFETCH(bool, editorBlock);
    QFETCH(int, changedByte);
    QFETCH(int, length);
    QFETCH(bool, matches);
    const auto block = editorBlock ? CQuarnFileConverter::editorHeaderBlock("R2506")
                                   : CQuarnFileConverter::moduleHeaderBlock("R2473");
    QByteArray data = file(4096, block);
    // Flipping the lowest bit changes the byte whatever it held, for example the zero at 15
    // becomes 1 and the '0' at 14 becomes '1'.
    if (changedByte >= 0)
        data[changedByte] = char(data[changedByte] ^ 0x01);
    QCOMPARE(CQuarnFileConverter::headerMatches(bytes(data), length, block), matches);
}

void TestQuarnFileConverter::firstConverterThatSucceedsIsReported()
{
    // Registered for the rest of the process, like every converter.
    static FakeConverter small(1000), other(2000), sameSize(1000);
    // One buffer serves all three calls. The fakes look at the length passed, not at the contents,
    // so 1000 and 1500 simply describe a shorter part of it.
    QByteArray source(2000, '\0');
    QByteArray target = image(0x00);
    CQuarnFileConverter* converter = &small;

    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(source), 1000, bytes(target),
                                             CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, &small);
    // The search stops at the first success: small comes earlier in the registry and takes the
    // 1000 bytes, so its twin is not asked.
    QCOMPARE(sameSize.calls, 0);

    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(source), 2000, bytes(target),
                                             CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, &other);

    // No fake has size 1500, so the search runs through to the end, and the reported converter
    // must be reset to null instead of keeping &other from the call before.
    QVERIFY(!CQuarnFileConverter::ConvertFile(bytes(source), 1500, bytes(target),
                                              CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, nullptr);
    // This one call is from the failed search. The 1000-byte file stopped at small and the
    // 2000-byte file at other, both registered ahead of sameSize.
    QCOMPARE(sameSize.calls, 1);
}

void TestQuarnFileConverter::initialiseRegistersEachConverterOnceInOrder()
{
    CQuarnFileConverter::initialise();
    const auto first = CQuarnFileConverter::registry();
    // A second call must add nothing, or each converter would be asked twice for a file that
    // nobody accepts.
    CQuarnFileConverter::initialise();
    QCOMPARE(CQuarnFileConverter::registry(), first);
    // Comparing pointers works because create() hands back the same object that initialise()
    // registered, not a new one.
    const std::vector<CQuarnFileConverter*> expected{
        CVXAToKTVXAConverter::create(), CVXNToKTVXAConverter::create(),
        CVXDToVXAConverter::create(), CVXCToVXAConverter::create(),
        CVXBToVXAConverter::create()};
    // Must come before the next check: with fewer than five entries, first.end() - expected.size()
    // would point before the beginning.
    QVERIFY(first.size() >= expected.size());
    // Compares the tail of the registry, because the fakes of the previous test stand in front
    // when the whole class runs.
    QVERIFY(std::equal(expected.begin(), expected.end(), first.end() - expected.size()));
}

void TestQuarnFileConverter::chainedConversionReportsTheImageConverter_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("firstVoice");   // file offset of the first normal voice
    // Index into the regions array of the test function: 0 normal, 1 drum, 2 board.
    QTest::addColumn<int>("emptyRegion");  // a voice that the file does not have: region, voice
    QTest::addColumn<int>("emptyVoice");
    // Voice 128 is the first of the second normal bank, which this format does not fill.
    QTest::newRow("first editor")
        << file(CVXDToVXAConverter::kFileSize, CQuarnFileConverter::editorHeaderBlock("R2418"))
        << 26400 << 0 << 128;
    QTest::newRow("rack-module editor")
        << file(CVXCToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2473"))
        << 5632 << 2 << 128;
    // Voice 191 is the last of the third board bank (128 to 191). The format has two board banks,
    // voices 0 to 127.
    QTest::newRow("later rack-module editor")
        << file(CVXBToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2551"))
        << 8192 << 2 << 191;
    // Only the model text and the zero after it identify a rack-module file.
    QByteArray otherBytes =
        file(CVXCToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2473"));
    // Bytes 16 to 127 are overwritten with as many others, so the file keeps its size and the zero
    // at byte 15 stays.
    otherBytes.replace(16, 112, QByteArray(112, '\x5C'));
    QTest::newRow("rack-module editor, other bytes after the header text")
        << otherBytes << 5632 << 2 << 128;
}

// These formats take two steps: their own converter makes an image of the earlier line, and the
// image converter turns that into the final one. The test checks which of the two is reported and
// which target bytes are zeroed, filled or left alone.
void TestQuarnFileConverter::chainedConversionReportsTheImageConverter()
{
    QFETCH(QByteArray, source);
    QFETCH(int, firstVoice);
    QFETCH(int, emptyRegion);
    QFETCH(int, emptyVoice);
    CQuarnFileConverter::initialise();
    pokeText(source, firstVoice, "FIRSTVOICE");
    // A fill that is not zero separates a byte written as zero from one that was not written at
    // all.
    QByteArray target = image(0xA5);
    CQuarnFileConverter* converter = nullptr;
    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(source), int(source.size()), bytes(target),
                                             int(target.size()), converter));
    QCOMPARE(converter, CVXAToKTVXAConverter::create());
    QList<int> banks;
    for (int category = 0; category < 6; ++category)
        banks << converter->GetBankSize(category);
    // The sizes describe the image that was produced, not the source file: two normal banks, the
    // drum voices and three board banks.
    QCOMPARE(banks, (QList<int>{128, 128, 32, 64, 64, 64}));

    // The intermediate image starts zeroed: what the first stage leaves out comes out zero.
    QCOMPARE(target.left(CQuarnFileConverter::kHeaderLength),
             QByteArray(CQuarnFileConverter::kHeaderLength, '\0'));
    const CQuarnFileConverter::ImageRegion regions[] = {CQuarnFileConverter::kNormalVoices,
        CQuarnFileConverter::kDrumVoices, CQuarnFileConverter::kBoardVoices};
    const auto& empty = regions[emptyRegion];
    // The caller's 0xA5 must be gone here: the second step copies the voice that the first step
    // left empty.
    QCOMPARE(target.mid(empty.records + emptyVoice * empty.recordSize, empty.usedSize),
             QByteArray(empty.usedSize, '\0'));
    QCOMPARE(target.mid(empty.directory + emptyVoice * CQuarnFileConverter::kDirectoryEntrySize,
                        CQuarnFileConverter::kNameEntryLength),
             QByteArray(CQuarnFileConverter::kNameEntryLength, '\0'));
    // Bytes that no stage writes stay as the caller left them.
    QCOMPARE(at(target, CQuarnFileConverter::kHeaderLength), 0xA5);
    // The ten characters poked into the voice record appear in the directory, so the name has
    // passed through both steps.
    QCOMPARE(target.mid(CQuarnFileConverter::kNormalVoices.directory, 10), QByteArray("FIRSTVOICE"));
}

void TestQuarnFileConverter::chainedConversionKeepsNothingOfTheOneBefore_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("source");
    const QByteArray formats[] = {
        file(CVXDToVXAConverter::kFileSize, CQuarnFileConverter::editorHeaderBlock("R2418")),
        file(CVXCToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2473")),
        file(CVXBToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2551")),
    };
    const char* names[] = {"first editor", "rack-module editor", "later rack-module editor"};
    // b picks the file converted first and s the one after it. Leaving out equal pairs gives 3 x 2
    // = 6 rows.
    for (int b = 0; b < 3; ++b) {
        // Every byte after the header set, so that whatever its first stage writes is not zero.
        QByteArray before = formats[b];
        before.replace(CQuarnFileConverter::kHeaderLength,
                       before.size() - CQuarnFileConverter::kHeaderLength,
                       QByteArray(before.size() - CQuarnFileConverter::kHeaderLength, '\x5A'));
        for (int s = 0; s < 3; ++s) {
            if (s != b)
                QTest::addRow("%s after %s", names[s], names[b]) << before << formats[s];
        }
    }
}

void TestQuarnFileConverter::chainedConversionKeepsNothingOfTheOneBefore()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, source);
    CQuarnFileConverter::initialise();
    // Failure is returned as an empty array, because QVERIFY leaves the function with a plain
    // return and so does not fit a lambda that returns a value.
    const auto convert = [](QByteArray input) {
        QByteArray target = image(0xA5);
        CQuarnFileConverter* converter = nullptr;
        if (!CQuarnFileConverter::ConvertFile(bytes(input), int(input.size()), bytes(target),
                                              int(target.size()), converter))
            return QByteArray();
        return target;
    };
    const QByteArray alone = convert(source);
    QVERIFY(!alone.isEmpty());
    // The conversion in between must succeed, otherwise it might have left nothing behind and the
    // last comparison would prove little.
    QVERIFY(!convert(before).isEmpty());
    QCOMPARE(convert(source), alone);
}

void TestQuarnFileConverter::multiPartFileReportsItsOwnConverter()
{
    CQuarnFileConverter::initialise();
    // The header is the same as that of a plain image, so the size is what tells the two apart.
    QByteArray vxn = file(524676, CQuarnFileConverter::editorHeaderBlock("R2506"));
    QByteArray target = image();
    CQuarnFileConverter* converter = nullptr;
    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(vxn), int(vxn.size()), bytes(target),
                                             int(target.size()), converter));
    QCOMPARE(converter, CVXNToKTVXAConverter::create());
}

void TestQuarnFileConverter::unrecognisedFileFailsWithTargetUnchanged_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("targetLength");
    const auto vxa = CQuarnFileConverter::editorHeaderBlock("R2506");
    const auto vxd = CQuarnFileConverter::editorHeaderBlock("R2418");
    const auto vxc = CQuarnFileConverter::moduleHeaderBlock("R2473");
    // This local hides the fixture's image() function inside this method, so image is a number in
    // the rows below.
    const int image = CQuarnFileConverter::kImageSize;
    QTest::newRow("first editor's file one byte too long") << file(284545, vxd) << image;
    QTest::newRow("image size, first editor's header") << file(image, vxd) << image;
    QByteArray changed = file(image, vxa);
    // Byte 100 lies in the 0xFF filler of the editor block, so this row shows that the filler
    // counts as well as the text.
    changed[100] = char(0xFE);
    QTest::newRow("image with one header byte changed") << changed << image;
    // The size belongs to one rack-module format and the header to the other. Both must fit the
    // same converter.
    QTest::newRow("rack-module size, later model's header")
        << file(409088, CQuarnFileConverter::moduleHeaderBlock("R2551")) << image;
    QTest::newRow("later rack-module size, other header") << file(551424, vxc) << image;
    QTest::newRow("multi-part size, rack-module header") << file(524750, vxc) << image;
    // The target length must be exact: one byte more is refused just like one byte less.
    QTest::newRow("image into a short buffer") << file(image, vxa) << image - 1;
    QTest::newRow("image into a long buffer") << file(image, vxa) << image + 1;
    QTest::newRow("empty file") << QByteArray() << image;
}

void TestQuarnFileConverter::unrecognisedFileFailsWithTargetUnchanged()
{
    QFETCH(QByteArray, source);
    QFETCH(int, targetLength);
    CQuarnFileConverter::initialise();
    QByteArray target = image(0xA5, targetLength);
    // Starts as a valid pointer, so that the null checked below must come from ConvertFile.
    CQuarnFileConverter* converter = CVXAToKTVXAConverter::create();
    QVERIFY(!CQuarnFileConverter::ConvertFile(bytes(source), int(source.size()), bytes(target),
                                              targetLength, converter));
    QCOMPARE(converter, nullptr);
    QCOMPARE(target, image(0xA5, targetLength));
}

// Runs on QCoreApplication, so no display is needed. The .moc include that follows supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestQuarnFileConverter)
#include "tst_quarnfileconverter.moc"
