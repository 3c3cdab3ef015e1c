/*
 * Checks that a Z_GUID record and a QUuid convert into each other without loss, and that
 * CoCreateGuid fills a record or refuses a null pointer. Records are compared through
 * recordBytes(), as raw memory, so a field stored in the wrong byte order fails even if the text
 * looks right.
 */
#include "cocreateguid.h"
#include "guidconversion.h"

#include <QTest>

#include <cstring>

// Lets Z_GUID be the type of a test data column; it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Z_GUID)

namespace {
QByteArray recordBytes(const Z_GUID& guid)
{
    return QByteArray(reinterpret_cast<const char*>(&guid), sizeof(guid));
}
} // namespace

class TestGuidConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsBetweenRecordAndUuid_data();
    void convertsBetweenRecordAndUuid();
    void roundTripKeepsAllSixteenBytes();
    void createGuidRejectsNullPointer();
    void createGuidFillsRecordWithNewGuids();
};

void TestGuidConversion::convertsBetweenRecordAndUuid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Z_GUID>("guid");
    // The integer fields look byte-swapped against the text because a little-endian machine stores
    // 0xE55608B4 as B4 08 56 E5, which is how the text begins.
    QTest::newRow("voice edit module") << "{b40856e5-71f8-40a5-8b70-9191dd69d0dc}"
                                       << Z_GUID(0xE55608B4, 0xF871, 0xA540, 0x8B, 0x70, 0x91, 0x91,
                                                 0xDD, 0x69, 0xD0, 0xDC);
    QTest::newRow("main component") << "{27bcaafd-5fdd-4e72-b9bb-ac16ca8fba51}"
                                    << Z_GUID(0xFDAABC27, 0xDD5F, 0x724E, 0xB9, 0xBB, 0xAC, 0x16,
                                              0xCA, 0x8F, 0xBA, 0x51);
    // Passes only if a default-constructed Z_GUID is all zeros.
    QTest::newRow("null") << "{00000000-0000-0000-0000-000000000000}" << Z_GUID();
}

void TestGuidConversion::convertsBetweenRecordAndUuid()
{
    QFETCH(QString, text);
    QFETCH(Z_GUID, guid);
    QCOMPARE(Guid2QUuid(guid).toString(), text);
    QCOMPARE(recordBytes(QUuid2Guid(QUuid(text))), recordBytes(guid));
    // The record's bytes are the GUID in text order.
    QCOMPARE(recordBytes(guid), QUuid(text).toRfc4122());
}

void TestGuidConversion::roundTripKeepsAllSixteenBytes()
{
    Z_GUID guid;
    // Gives sixteen different bytes, 03, 14, 25 up to F1 and then 02 (0x102 cut to eight bits), so
    // a swapped or lost byte shows.
    for (int i = 0; i < 16; ++i)
        reinterpret_cast<uint8_t*>(&guid)[i] = uint8_t(0x11 * i + 3);
    QCOMPARE(recordBytes(QUuid2Guid(Guid2QUuid(guid))), recordBytes(guid));
}

void TestGuidConversion::createGuidRejectsNullPointer()
{
    QCOMPARE(CoCreateGuid(nullptr), int32_t(0x80000001));
}

void TestGuidConversion::createGuidFillsRecordWithNewGuids()
{
    Z_GUID first;
    Z_GUID second;
    QCOMPARE(CoCreateGuid(&first), 0);
    QCOMPARE(CoCreateGuid(&second), 0);
    QVERIFY(!Guid2QUuid(first).isNull());
    // Two calls in a row must differ, which a constant result would not.
    QVERIFY(recordBytes(first) != recordBytes(second));
}

QTEST_GUILESS_MAIN(TestGuidConversion)
#include "tst_guidconversion.moc"
