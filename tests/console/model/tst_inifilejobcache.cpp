// The parsed file: every stored key of a large file, numbers read as QString::toInt reads them,
// and lookups by text that no Latin-1 file can hold.

#include "inifilejobcache.h"

#include <QTest>

class TestIniFileJobCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsEveryKeyOfALargeFile();
    void readsNumbersAsToIntDoes_data();
    void readsNumbersAsToIntDoes();
    void textBeyondLatin1MatchesNothing();
};

// Enough keys that the index grows several times while the file is parsed; every section name
// appears twice (the second after the section "Second") and every key twice within its section.
void TestIniFileJobCache::findsEveryKeyOfALargeFile()
{
    constexpr int kSections = 40;
    constexpr int kKeys = 60;
    QByteArray text;
    for (int round = 0; round < 2; ++round) {
        text += round == 0 ? "[First]\r\n" : "[Second]\r\n";
        for (int s = 0; s < kSections; ++s) {
            text += "[S" + QByteArray::number(s) + "]\r\n";
            for (int k = 0; k < kKeys; ++k) {
                for (int occurrence = 0; occurrence < 2; ++occurrence)
                    text += QByteArray::number(k) + '=' + QByteArray::number(round) + ','
                        + QByteArray::number(s) + ',' + QByteArray::number(k) + ','
                        + QByteArray::number(occurrence) + "\r\n";
            }
        }
    }
    const CIniFileJobCache parsed(text);

    for (int round = 0; round < 2; ++round) {
        for (int s = 0; s < kSections; ++s) {
            const QString name = QStringLiteral("S%1").arg(s);
            QString section;
            const QString parent = round == 0 ? QString() : QStringLiteral("Second");
            QVERIFY(parsed.HasSection(name, parent, section));
            QCOMPARE(section, round == 0 ? QStringLiteral("[S%1]").arg(s)
                                         : QStringLiteral("[1][S%1]").arg(s));
            for (int k = 0; k < kKeys; ++k) {
                for (int occurrence = 0; occurrence < 3; ++occurrence) {
                    QString value;
                    QVERIFY(parsed.GetItem(section, QString::number(k), value, occurrence));
                    QCOMPARE(value, QStringLiteral("%1,%2,%3,%4")
                                        .arg(round).arg(s).arg(k).arg(std::min(occurrence, 1)));
                }
            }
            QString untouched = QStringLiteral("untouched");
            QVERIFY(!parsed.GetItem(section, QString::number(kKeys), untouched, 0));
            QCOMPARE(untouched, QStringLiteral("untouched"));
        }
    }
    QString section;
    QVERIFY(!parsed.HasSection(QStringLiteral("S%1").arg(kSections), QString(), section));
}

void TestIniFileJobCache::readsNumbersAsToIntDoes_data()
{
    QTest::addColumn<QByteArray>("value");

    for (const char* value : {"12", "+5", "-7", "007", "-0", " 12", "12 ", "12\n", "1x", "", "-",
                              "999999999", "2147483647", "2147483648", "-2147483648",
                              "12345678901", "\xa0" "12", "0x10", "1 2"})
        QTest::newRow(value) << QByteArray(value);
}

void TestIniFileJobCache::readsNumbersAsToIntDoes()
{
    QFETCH(QByteArray, value);

    // The value runs to the end of the buffer: no TAB, ";" or CR ends it.
    const CIniFileJobCache parsed("[N]\r\nv=" + value);
    int number = 4711;
    QVERIFY(parsed.GetItemNum(QStringLiteral("[N]"), QStringLiteral("v"), number, 0));
    QCOMPARE(number, QString::fromLatin1(value).toInt(nullptr, 10));
}

// A character beyond Latin-1 would turn into "?" as bytes; it must not find the "?" of a file.
void TestIniFileJobCache::textBeyondLatin1MatchesNothing()
{
    const CIniFileJobCache parsed(QByteArray("[?]\r\n?=1\r\n"));
    const QString beyond(QChar(0x0100));
    QString out;
    QVERIFY(parsed.HasSection(QStringLiteral("?"), QString(), out));
    QVERIFY(!parsed.HasSection(beyond, QString(), out));
    QVERIFY(!parsed.HasSection(QStringLiteral("?"), beyond, out));
    int number = 0;
    QVERIFY(parsed.GetItemNum(QStringLiteral("[?]"), QStringLiteral("?"), number, 0));
    QCOMPARE(number, 1);
    QVERIFY(!parsed.GetItemNum(QStringLiteral("[?]"), beyond, number, 0));
    QVERIFY(!parsed.GetItem(QLatin1Char('[') + beyond + QLatin1Char(']'), QStringLiteral("?"), out, 0));
}

QTEST_GUILESS_MAIN(TestIniFileJobCache)
#include "tst_inifilejobcache.moc"
