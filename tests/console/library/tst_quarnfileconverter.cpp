// Converter registry and the header test shared by every converter.

#include "converterfixture.h"
#include "quarnfileconverter.h"

#include <QtTest>

using namespace ConverterFixture;

namespace {

// A converter that accepts files of one size and writes one byte, counting its calls.
class FakeConverter : public CQuarnFileConverter
{
public:
    explicit FakeConverter(int size) : m_size(size) {}
    bool DataConv(unsigned char*, int sourceLength, unsigned char* target, int targetLength) override
    {
        ++calls;
        if (sourceLength != m_size || targetLength != kImageSize)
            return false;
        target[0] = uint8_t(m_size);
        return true;
    }
    int GetBankSize(int) override { return 0; }
    int calls = 0;

private:
    int m_size;
};

} // namespace

class TestQuarnFileConverter : public QObject
{
    Q_OBJECT
private slots:
    void referenceBlocksHoldTheirLayout();
    void headerTest_data();
    void headerTest();
    void firstConverterThatSucceedsIsReported();
};

void TestQuarnFileConverter::referenceBlocksHoldTheirLayout()
{
    const auto editor = CQuarnFileConverter::editorHeaderBlock("R2506");
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(editor.data()), 32),
             QByteArray("R2506 VCE EDITORVer 01.00       "));
    for (int i = 32; i < 48; ++i)
        QCOMPARE(editor[i], 0xFF);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(editor.data()) + 48, 4), QByteArray("QZBK"));
    for (int i = 52; i < 128; ++i)
        QCOMPARE(editor[i], 0xFF);

    const auto module = CQuarnFileConverter::moduleHeaderBlock("R2473");
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(module.data())), QByteArray("R2473 VCE V1.00"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(module.data()) + 64),
             QByteArray("R2473 VCE V1.00"));
    for (int i = 15; i < 64; ++i)
        QCOMPARE(module[i], 0);
    for (int i = 79; i < 128; ++i)
        QCOMPARE(module[i], 0);
}

void TestQuarnFileConverter::headerTest_data()
{
    QTest::addColumn<bool>("editorBlock");
    QTest::addColumn<int>("changedByte");  // -1: none
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("matches");
    QTest::newRow("editor block, all equal") << true << -1 << 4096 << true;
    QTest::newRow("editor block, first byte changed") << true << 0 << 4096 << false;
    QTest::newRow("editor block, last of 128 changed") << true << 127 << 4096 << false;
    QTest::newRow("editor block, byte 128 not compared") << true << 128 << 4096 << true;
    QTest::newRow("editor block, source shorter than 128") << true << -1 << 127 << false;
    QTest::newRow("module block, text changed") << false << 14 << 4096 << false;
    QTest::newRow("module block, its zero byte changed") << false << 15 << 4096 << false;
    QTest::newRow("module block, bytes after the zero not compared") << false << 64 << 4096 << true;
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
    if (changedByte >= 0)
        data[changedByte] = char(data[changedByte] ^ 0x01);
    QCOMPARE(CQuarnFileConverter::headerMatches(bytes(data), length, block), matches);
}

void TestQuarnFileConverter::firstConverterThatSucceedsIsReported()
{
    // Registered for the rest of the process, like every converter.
    static FakeConverter small(1000), other(2000), sameSize(1000);
    QByteArray source(2000, '\0');
    QByteArray target = image(0x00);
    CQuarnFileConverter* converter = &small;

    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(source), 1000, bytes(target),
                                             CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, &small);
    QCOMPARE(sameSize.calls, 0);

    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(source), 2000, bytes(target),
                                             CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, &other);

    QVERIFY(!CQuarnFileConverter::ConvertFile(bytes(source), 1500, bytes(target),
                                              CQuarnFileConverter::kImageSize, converter));
    QCOMPARE(converter, nullptr);
    QCOMPARE(sameSize.calls, 1);
}

QTEST_GUILESS_MAIN(TestQuarnFileConverter)
#include "tst_quarnfileconverter.moc"
