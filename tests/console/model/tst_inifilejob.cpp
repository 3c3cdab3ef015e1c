// The definition-file reader: line classification, section selection, the parse cache and
// token splitting.

#include "deffixture.h"
#include "inifilejob.h"
#include "inifilejobcache.h"

#include <QStandardPaths>
#include <QTest>

#include <cstring>

// Most tests open a fixture file, select a section and then read keys from it, as GetItem searches
// the section chosen by the last GetSection. The token functions work on text passed to them and
// need no section.
class TestIniFileJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Line syntax
    void readsValuesByLineRules_data();
    void readsValuesByLineRules();
    void readsDecimalValues_data();
    void readsDecimalValues();
    void selectsSections_data();
    void selectsSections();
    void missingSectionMakesLaterLookupsFail();
    void missingKeyLeavesOutputUntouched();
    void lfOnlyFileKeepsLfInTextValues();
    void crOnlyFileIsReadInPiecesOf511Bytes();
    void longLineContinuesAsNextLine();
    void emptyFileOpensWithoutSections();
    void parsesByteBufferWithoutCache();
    void readsTheSameValuesInAnyKeyOrder_data();
    void readsTheSameValuesInAnyKeyOrder();

    // Cache
    void missingFileIsNotRetried();
    void fileIsParsedOncePerPath();

    // Tokens
    void splitsTokens_data();
    void splitsTokens();
    void firstTokenCallRestartsSplit();
    void readersKeepTheirOwnSplit();
    void cutsOverlongTokenText();
    void readsFixedWidthFields_data();
    void readsFixedWidthFields();

private:
    // Holds the files that the cache tests create and rewrite while running.
    QTemporaryDir m_dir;
};

void TestIniFileJob::readsValuesByLineRules_data()
{
    // The column n is the occurrence passed to GetItem, counted from 0 among equal keys of the
    // section.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    QTest::newRow("header with comment names section; value ends at ;") << "size" << 0 << true << "5";
    QTest::newRow("value ends at TAB") << "tabbed" << 0 << true << "7";
    QTest::newRow("value ends at CR") << "crend" << 0 << true << "abc";
    // Blanks around = are not trimmed: the line "blank =1" has the key "blank ", and a lookup
    // without the blank fails.
    QTest::newRow("blank before = belongs to key") << "blank " << 0 << true << "1";
    QTest::newRow("key without that blank is missing") << "blank" << 0 << false << "";
    QTest::newRow("blank after = belongs to value") << "spaced" << 0 << true << " 12";
    QTest::newRow("nothing after = is an empty value") << "empty" << 0 << true << "";
    QTest::newRow("keys are case-sensitive: Case") << "Case" << 0 << true << "upper";
    QTest::newRow("keys are case-sensitive: case") << "case" << 0 << true << "lower";
    QTest::newRow("keys are case-sensitive: CASE") << "CASE" << 0 << false << "";
    QTest::newRow("first occurrence") << "dup" << 0 << true << "first";
    QTest::newRow("second occurrence") << "dup" << 1 << true << "second";
    // An occurrence past the end gives the last one, so a successful read does not prove that this
    // many lines exist.
    QTest::newRow("beyond the last occurrence falls back") << "dup" << 5 << true << "second";
    QTest::newRow("occurrence -1 reads the first") << "dup" << -1 << true << "first";
    QTest::newRow("key ends at the first =") << "eq" << 0 << true << "a=b";
    // In this case the value is not cut at CR, so both line end characters stay in it.
    QTest::newRow("TAB before = lets the value run to the line end")
        << "tab\tkey" << 0 << true << "v\r\n";
    QTest::newRow("Latin-1 value") << "latin" << 0 << true << QString::fromLatin1("Caf\xe9");
    // Any text in brackets makes the line a section header, so the key "link" does not exist. The
    // section it opens is looked up as "Inner" in selectsSections_data.
    QTest::newRow("value with brackets opens a section instead") << "link" << 0 << false << "";
}

void TestIniFileJob::readsValuesByLineRules()
{
    QFETCH(QString, key);
    QFETCH(int, n);
    QFETCH(bool, found);
    QFETCH(QString, value);

    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QVERIFY(job.Opened());
    QVERIFY(job.GetSection("Head"));
    char out[CIniFileJob::kValueSize];
    // The marker text shows whether GetItem wrote anything; a failed lookup has to leave it in
    // place.
    std::strcpy(out, "untouched");
    QCOMPARE(job.GetItem(key.toLatin1().constData(), out, n), found);
    QCOMPARE(QString::fromLatin1(out), found ? value : QStringLiteral("untouched"));
}

void TestIniFileJob::readsDecimalValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("number before a comment") << "size" << 5;
    QTest::newRow("leading blank") << "spaced" << 12;
    QTest::newRow("negative") << "neg" << -3;
    QTest::newRow("text reads as 0") << "word" << 0;
    QTest::newRow("empty reads as 0") << "empty" << 0;
}

void TestIniFileJob::readsDecimalValues()
{
    QFETCH(QString, key);
    QFETCH(int, expected);

    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QVERIFY(job.GetSection("Head"));
    int out = 4711;
    // The lookup succeeds for text and for an empty value as well, and the number is then 0. The
    // return value tells whether the key exists, not whether it holds a number.
    QVERIFY(job.GetItem(key.toLatin1().constData(), out));
    QCOMPARE(out, expected);
}

void TestIniFileJob::selectsSections_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("firstValue"); // key "0", or "size" when there is no "0"

    QTest::newRow("first of two without a parent") << "Head" << "" << true << "5";
    // The parent sets where the search begins: the Head after Other holds 6, while a search from
    // the top finds the one with 5.
    QTest::newRow("second after a section between") << "Head" << "Other" << true << "6";
    // The parent itself counts as a match, so this does not move on to a later section of the same
    // name.
    QTest::newRow("same name as parent gives the parent") << "Other" << "Other" << true << "9";
    QTest::newRow("sub-section after its list") << "Sub" << "List" << true << "first sub";
    QTest::newRow("sub-section after a later section") << "Sub" << "Other2" << true << "second sub";
    QTest::newRow("none after the parent") << "Other" << "Other2" << false << "";
    QTest::newRow("missing parent") << "Sub" << "Missing" << false << "";
    QTest::newRow("header in a comment line") << "NotASection" << "" << false << "";
    QTest::newRow("commented header") << "Commented" << "" << false << "";
    QTest::newRow("value with brackets is a header") << "Inner" << "" << true << "";
    QTest::newRow("section names are case-sensitive") << "head" << "" << false << "";
}

void TestIniFileJob::selectsSections()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(bool, found);
    QFETCH(QString, firstValue);

    CIniFileJob job(DefFixture::path("syntax.tpm"));
    // A named copy keeps the parent text alive for the pointer passed below. An empty parent
    // column becomes nullptr, which means a search from the top.
    const QByteArray parentText = parent.toLatin1();
    QCOMPARE(job.GetSection(name.toLatin1().constData(),
                            parent.isEmpty() ? nullptr : parentText.constData()),
             found);
    char out[CIniFileJob::kValueSize] = {};
    if (found && !firstValue.isEmpty()) {
        QVERIFY(job.GetItem("0", out) || job.GetItem("size", out));
        QCOMPARE(QString::fromLatin1(out), firstValue);
    }
}

// A failed GetSection also drops the earlier selection. If Head stayed selected, the lookup would
// succeed and return 5.
void TestIniFileJob::missingSectionMakesLaterLookupsFail()
{
    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QVERIFY(job.GetSection("Head"));
    QVERIFY(!job.GetSection("Nowhere"));
    int out = 42;
    QVERIFY(!job.GetItem("size", out));
    QCOMPARE(out, 42);
}

void TestIniFileJob::missingKeyLeavesOutputUntouched()
{
    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QVERIFY(job.GetSection("Head"));
    int number = 42;
    char text[CIniFileJob::kValueSize] = "kept";
    QVERIFY(!job.GetItem("absent", number));
    QVERIFY(!job.GetItem("absent", text));
    QCOMPARE(number, 42);
    QCOMPARE(text, "kept");
}

// CR ends a text value but LF does not, so a file without CR gives "Sub\n", and that name matches
// no section. Numbers are unaffected because conversion stops at the LF.
void TestIniFileJob::lfOnlyFileKeepsLfInTextValues()
{
    CIniFileJob job(DefFixture::path("lfonly.tpm"));
    QVERIFY(job.GetSection("List"));
    int size = 0;
    QVERIFY(job.GetItem("size", size));
    QCOMPARE(size, 5);
    char name[CIniFileJob::kValueSize];
    QVERIFY(job.GetItem("0", name));
    QCOMPARE(name, "Sub\n");
    QVERIFY(!job.GetSection(name));
}

// CR alone does not end a line. The text behind the header stays in the same piece as the header,
// so the section exists but its key is not seen.
void TestIniFileJob::crOnlyFileIsReadInPiecesOf511Bytes()
{
    CIniFileJob job(DefFixture::path("cronly.tpm"));
    QVERIFY(job.GetSection("S"));
    int size = 0;
    QVERIFY(!job.GetItem("size", size));
}

// A line is read in pieces of at most 511 bytes. The first piece is "k=" plus 509 characters; the
// rest is treated as a line of its own, and since it begins with "j=" it becomes a separate key.
void TestIniFileJob::longLineContinuesAsNextLine()
{
    CIniFileJob job(DefFixture::path("longline.tpm"));
    QVERIFY(job.GetSection("L"));
    char out[CIniFileJob::kValueSize];
    QVERIFY(job.GetItem("k", out));
    QCOMPARE(std::strlen(out), size_t(509));
    QVERIFY(job.GetItem("j", out));
    QCOMPARE(QByteArray(out), "tail" + QByteArray(81, 'y'));
    QVERIFY(job.GetItem("after", out));
    QCOMPARE(out, "1");
}

void TestIniFileJob::emptyFileOpensWithoutSections()
{
    CIniFileJob job(DefFixture::path("empty.tpm"));
    QVERIFY(job.Opened());
    QVERIFY(!job.GetSection("L"));
}

void TestIniFileJob::parsesByteBufferWithoutCache()
{
    // The reader is given a pointer to this object, which therefore has to be declared first and
    // outlive it.
    const CIniFileJobCache parsed(QByteArray("[A]\r\nx=1\r\n[A]\r\nx=2\r\n"));
    CIniFileJob job(&parsed);
    QVERIFY(job.Opened());
    QVERIFY(job.GetSection("A"));
    int x = 0;
    QVERIFY(job.GetItem("x", x));
    // Of two sections with the same name, a search without a parent selects the first.
    QCOMPARE(x, 1);
}

// A reader takes the key after the one it read last straight from the parsed file; that must
// never hand out the value of a neighbour whose key only begins the same or lies in another
// section, nor hide a second occurrence.
void TestIniFileJob::readsTheSameValuesInAnyKeyOrder_data()
{
    QTest::addColumn<QStringList>("reads"); // "section/key/occurrence=value", "-" for none
    const QStringList inFileOrder{"A/0/0=a", "A/10/0=b", "A/1/0=c", "A/1/1=d", "A/2/0=-",
                                  "B/0/0=e", "B/1/0=f"};
    QStringList reversed = inFileOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("file order") << inFileOrder;
    QTest::newRow("reverse order") << reversed;
    // Key 10 stands before key 1 in the data, so a comparison of just the first character would
    // return b for key 1.
    QTest::newRow("prefix after its longer neighbour") << QStringList{"A/10/0=b", "A/1/0=c",
                                                                      "A/0/0=a", "A/1/0=c"};
    QTest::newRow("same key in the next section") << QStringList{"A/1/0=c", "B/1/0=f",
                                                                 "A/0/0=a", "B/0/0=e"};
}

void TestIniFileJob::readsTheSameValuesInAnyKeyOrder()
{
    QFETCH(QStringList, reads);
    const CIniFileJobCache parsed(
        QByteArray("[A]\r\n0=a\r\n10=b\r\n1=c\r\n1=d\r\n[B]\r\n0=e\r\n1=f\r\n"));
    CIniFileJob job(&parsed);
    for (const QString& read : std::as_const(reads)) {
        const QStringList parts = read.split(QLatin1Char('='));
        const QStringList where = parts.first().split(QLatin1Char('/'));
        // The marker for "none" is filled in beforehand, so a failed lookup leaves exactly the
        // text the row expects.
        char value[CIniFileJob::kValueSize] = "-";
        // The section is selected again before every read, even if it has not changed, and this
        // must not alter the results.
        QVERIFY(job.GetSection(where.at(0).toLatin1().constData()));
        const bool found = job.GetItem(where.at(1).toLatin1().constData(), value, where.at(2).toInt());
        QVERIFY2(found == (parts.last() != QLatin1String("-")), qPrintable(read));
        QCOMPARE(QString::fromLatin1(value), parts.last());
    }
}

// The failed attempt is remembered for the path. A reader made after the file has appeared still
// reports it as not opened.
void TestIniFileJob::missingFileIsNotRetried()
{
    const QString path = m_dir.filePath(QStringLiteral("late.tpm"));
    QVERIFY(!CIniFileJob(path).Opened());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[A]\r\nx=1\r\n");
    file.close();
    CIniFileJob later(path);
    QVERIFY(!later.Opened());
    QVERIFY(!later.GetSection("A"));
}

// The parsed content outlives the reader that caused the parse, and a later change on disk goes
// unnoticed: x stays 1. A test that needs different content must therefore use a new path.
void TestIniFileJob::fileIsParsedOncePerPath()
{
    const QString path = DefFixture::write(m_dir, "[A]\r\nx=1\r\n");
    {
        CIniFileJob first(path);
        QVERIFY(first.GetSection("A"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[A]\r\nx=2\r\n");
    file.close();
    CIniFileJob second(path);
    QVERIFY(second.GetSection("A"));
    int x = 0;
    QVERIFY(second.GetItem("x", x));
    QCOMPARE(x, 1);
}

void TestIniFileJob::splitsTokens_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QList<int>>("expected"); // four reads: the first token and three next ones

    // Neighbouring delimiters count as one, so an empty field shifts the later ones forward: the
    // second read gives 3, not 0. Reads past the last token give 0.
    QTest::newRow("empty field gives no token") << QByteArray("1,,3") << false << QList<int>{1, 3, 0, 0};
    QTest::newRow("leading delimiters skipped") << QByteArray("\t,5\t6") << false << QList<int>{5, 6, 0, 0};
    // Conversion skips leading blanks and stops at the first character that does not fit, so "
    // 42abc" is 42 and "x5" is 0.
    QTest::newRow("like %d") << QByteArray(" 42abc,-7,+8,x5") << false << QList<int>{42, -7, 8, 0};
    QTest::newRow("like %x") << QByteArray("0x1F,ff,g,7F00") << true << QList<int>{31, 255, 0, 0x7F00};
    QTest::newRow("nothing to split") << QByteArray(",,\t") << false << QList<int>{0, 0, 0, 0};
}

void TestIniFileJob::splitsTokens()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, hex);
    QFETCH(QList<int>, expected);

    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QList<int> got;
    got << (hex ? job.Get1stHexToken(text.constData(), "\t,")
                : job.Get1stNumToken(text.constData(), "\t,"));
    got << (hex ? job.Get2ndHexToken() : job.Get2ndNumToken());
    // Get2ndNumToken2 takes the next token from the same split as Get2ndNumToken, so the two can
    // be mixed.
    got << (hex ? job.Get2ndHexToken() : job.Get2ndNumToken2());
    got << (hex ? job.Get2ndHexToken() : job.Get2ndNumToken());
    QCOMPARE(got, expected);
}

// A first-token call starts again at the beginning of its text, which is why 7 is read twice. Text
// and number calls share one position: Name and 9 follow in order.
void TestIniFileJob::firstTokenCallRestartsSplit()
{
    CIniFileJob job(DefFixture::path("syntax.tpm"));
    QString first;
    job.Get1stStrToken("7,Name,9", "\t,", first);
    QCOMPARE(first, QStringLiteral("7"));
    QCOMPARE(job.Get1stNumToken("7,Name,9", "\t,"), 7);
    char next[CIniFileJob::kValueSize];
    job.Get2ndStrToken(next);
    QCOMPARE(next, "Name");
    QCOMPARE(job.Get2ndNumToken(), 9);
    job.Get2ndStrToken(next);
    // With no tokens left, the char overload gives an empty text, while the QString below stays
    // null.
    QCOMPARE(next, "");
    QString none;
    job.Get1stStrToken(",,", "\t,", none);
    QVERIFY(none.isNull());
}

// The split position belongs to the reader object. With one shared position, as in strtok, the
// inner split would end the outer one, and nested parsing would break.
void TestIniFileJob::readersKeepTheirOwnSplit()
{
    CIniFileJob outer(DefFixture::path("syntax.tpm"));
    CIniFileJob inner(DefFixture::path("syntax.tpm"));
    QCOMPARE(outer.Get1stNumToken("1,2,3", "\t,"), 1);
    QCOMPARE(inner.Get1stNumToken("10,20", "\t,"), 10);
    QCOMPARE(outer.Get2ndNumToken(), 2);
    QCOMPARE(inner.Get2ndNumToken(), 20);
    QCOMPARE(outer.Get2ndNumToken(), 3);
}

// A token of 400 characters is cut to kTextSize - 1, which leaves room for the terminating zero;
// the rest is dropped without an error.
void TestIniFileJob::cutsOverlongTokenText()
{
    const QByteArray text(400, 'a');
    CIniFileJob job(DefFixture::path("syntax.tpm"));
    char out[CIniFileJob::kValueSize];
    job.Get1stStrToken(text.constData(), "\t,", out);
    QCOMPARE(std::strlen(out), size_t(CIniFileJob::kTextSize - 1));
}

void TestIniFileJob::readsFixedWidthFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("width"); // 0: fields separated by "."
    QTest::addColumn<int>("expected");

    // Field 1 of width 2 covers the characters at 2 and 3, which are "1B".
    QTest::newRow("fixed width") << QByteArray("0A1B2C") << 1 << 2 << 0x1B;
    // Field 3 would begin at character 6, where the text ends. The result is field 0, so a caller
    // cannot recognise a missing field by its value.
    QTest::newRow("fixed width, too short gives field 0") << QByteArray("0A1B2C") << 3 << 2 << 0x0A;
    QTest::newRow("dotted") << QByteArray("01.02.FF") << 2 << 0 << 0xFF;
    QTest::newRow("dotted, too short gives field 0") << QByteArray("01.02") << 4 << 0 << 0x01;
    // Without a dot the requested field number is ignored and the whole text is converted.
    QTest::newRow("no dot reads the whole text") << QByteArray("7F00") << 1 << 0 << 0x7F00;
}

void TestIniFileJob::readsFixedWidthFields()
{
    QFETCH(QByteArray, text);
    QFETCH(int, field);
    QFETCH(int, width);
    QFETCH(int, expected);

    CIniFileJob job(DefFixture::path("syntax.tpm"));
    // A width of 0 in the table selects the call without a width argument, which splits at dots.
    QCOMPARE(width ? job.GetNumToken(text.constData(), field, width)
                   : job.GetNumToken(text.constData(), field),
             expected);
}

QTEST_GUILESS_MAIN(TestIniFileJob)
#include "tst_inifilejob.moc"
