// Byte buffers and hexadecimal byte strings of the model.

#include "mem.h"

#include <QTest>

// Checks the CMem helpers that allocate byte and character buffers, fill them from text and turn
// bytes back into hexadecimal text. CMem is used through temporaries: a buffer allocated by one
// object is released through another, so it has to outlive the object that made it. Results come
// back through a pointer argument, with a bool telling success, and a refused call must leave that
// pointer as it was.
class TestMem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setsBytesFromHex_data();
    void setsBytesFromHex();
    void writesBytesAsHex_data();
    void writesBytesAsHex();
    void refusesNegativeSizesLeavingOutput();
    void newSetCharCutsAndTerminates();
};

void TestMem::setsBytesFromHex_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("digits in either case") << QByteArray("0a1B2C") << QByteArray("\x0A\x1B\x2C", 3);
    QTest::newRow("pair not starting with a digit gives 0") << QByteArray("G1FF") << QByteArray("\x00\xFF", 2);
    // "A" is read as 0A and "g" ends the number, so the pair does not become 0 as a pair with a
    // bad first character does.
    QTest::newRow("pair stops at a non-digit") << QByteArray("Ag") << QByteArray("\x0A", 1);
    // The string runs out: nothing past its end is read, the missing bytes are 0.
    QTest::newRow("short string") << QByteArray("7F4") << QByteArray("\x7F\x04\x00", 3);
}

void TestMem::setsBytesFromHex()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, expected);

    unsigned char* bytes = nullptr;
    // The size of the expected bytes, not the length of the text, decides how many bytes are asked
    // for: "7F4" is converted with size 3.
    QVERIFY(CMem().NewSetByte(hex.constData(), &bytes, static_cast<int>(expected.size())));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), expected.size()), expected);
    CMem().DeleteByte(bytes);
}

void TestMem::writesBytesAsHex_data()
{
    QTest::addColumn<bool>("spaced");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << false << "0A1B2CFF";
    // A space follows every byte, the last one too, so four bytes give twelve characters.
    QTest::newRow("spaced") << true << "0A 1B 2C FF ";
}

void TestMem::writesBytesAsHex()
{
    QFETCH(bool, spaced);
    QFETCH(QString, expected);

    const unsigned char bytes[] = {0x0A, 0x1B, 0x2C, 0xFF};
    QCOMPARE(CMem().GetByteToStr(bytes, 4, spaced), expected);
}

void TestMem::refusesNegativeSizesLeavingOutput()
{
    // Both pointers start at a local variable instead of null, so a refused call that cleared or
    // replaced its output would show in the comparisons below.
    unsigned char marker = 0;
    unsigned char* bytes = &marker;
    char* chars = reinterpret_cast<char*>(&marker);
    QVERIFY(!CMem().NewByte(&bytes, -1));
    QVERIFY(!CMem().NewSetByte("00", &bytes, -2));
    QVERIFY(!CMem().NewChar(&chars, -1));
    QVERIFY(!CMem().NewSetChar("x", &chars, 0));
    QCOMPARE(bytes, &marker);
    QCOMPARE(chars, reinterpret_cast<char*>(&marker));
    CMem().DeleteByte(nullptr);
}

void TestMem::newSetCharCutsAndTerminates()
{
    char* text = nullptr;
    // The size counts the terminating zero: 6 leaves room for the five characters of "Voice".
    QVERIFY(CMem().NewSetChar("Voice Name", &text, 6));
    QCOMPARE(text, "Voice");
    CMem().DeleteChar(text);
}

QTEST_GUILESS_MAIN(TestMem)
#include "tst_mem.moc"
