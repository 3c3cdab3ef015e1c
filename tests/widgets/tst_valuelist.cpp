// The value list shared by the grid pop-up and the pull-down menu: splitting, the sorted
// positions and the entries they stand for, entries that cannot be chosen, the parameter's
// limits, and the menu text of an entry.

#include "valuelist.h"

#include <QTest>

// Each slot with a _data partner runs once per row the partner adds, fetching its columns by name,
// so a QFETCH name and type must match the addColumn that declared them. Qt Test calls the slots
// in the order declared here. No state is shared: every run fills its own TValueList, and the last
// test alone calls set several times on one list to see what counts as a change.
class TestValueList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void positions_data();
    void positions();
    void valuesStayInsideTheLimits_data();
    void valuesStayInsideTheLimits();
    void menuTextDoublesAmpersands_data();
    void menuTextDoublesAmpersands();
    void sameTextChangesNothingAndNewOrderRemaps();
};

// The rows fix that empty entries vanish wherever they stand, so "A;;B;C" gives three entries and
// ";;;" gives none, while spaces belong to the entry and are not trimmed.
void TestValueList::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("trailing separator") << "A;B;C;" << QStringList{"A", "B", "C"};
    QTest::newRow("empty entry inside") << "A;;B;C" << QStringList{"A", "B", "C"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("separator alone") << ";" << QStringList{};
    QTest::newRow("separators alone") << ";;;" << QStringList{};
    QTest::newRow("spaces kept") << " A ;B" << QStringList{" A ", "B"};
}

void TestValueList::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    TValueList list;
    list.set(text, false);
    QCOMPARE(list.entries(), entries);
    QCOMPARE(list.texts(), entries);
    QCOMPARE(list.count(), entries.size());
    // Sorted mode may reorder positions but must not drop any: "A;B;C" still counts 3 although
    // none of its entries is a number.
    list.set(text, true);
    QCOMPARE(list.count(), entries.size());
}

// For each position: what it shows and the entry it stands for (-1: none, not choosable).
void TestValueList::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("entries");
    QTest::newRow("given order") << "Off;On;" << false << QStringList{"Off", "On"}
                                 << QList<int>{0, 1};
    QTest::newRow("sorted numbers") << "10;2;33" << true << QStringList{"2", "10", "33"}
                                    << QList<int>{1, 0, 2};
    // A sorted position shows the number, not the entry's spelling: "02" appears as "2" and, since
    // the two texts differ, stands for no entry. "+3" below fails the same way.
    QTest::newRow("leading zero") << "02;1" << true << QStringList{"1", "2"}
                                  << QList<int>{1, -1};
    QTest::newRow("not a number") << "x;5" << true << QStringList{"0", "5"}
                                  << QList<int>{-1, 1};
    // Both positions show "0", but only the real "0" leads to an entry; the one made from "x" must
    // not borrow entry 0.
    QTest::newRow("not a number beside 0") << "0;x" << true << QStringList{"0", "0"}
                                           << QList<int>{0, -1};
    QTest::newRow("plus sign") << "+3;-1" << true << QStringList{"-1", "3"}
                               << QList<int>{1, -1};
    QTest::newRow("negative numbers") << "-1;-5" << true << QStringList{"-5", "-1"}
                                      << QList<int>{1, 0};
    // The two fives must lead to entries 0 and 2, in that order; a lookup by text alone would give
    // entry 0 twice.
    QTest::newRow("equal numbers keep their order") << "5;3;5" << true
                                                    << QStringList{"3", "5", "5"}
                                                    << QList<int>{1, 0, 2};
    QTest::newRow("only non-numbers") << "a;b" << true << QStringList{"0", "0"}
                                      << QList<int>{-1, -1};
}

void TestValueList::positions()
{
    QFETCH(QString, text);
    QFETCH(bool, sorted);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, entries);
    TValueList list;
    list.set(text, sorted);
    QCOMPARE(list.texts(), texts);
    for (int position = 0; position < entries.size(); ++position) {
        QCOMPARE(list.entryAt(position), entries[position]);
        QCOMPARE(list.choosable(position), entries[position] >= 0);
        // The way back is checked only for choosable positions, as -1 names no entry. No limits
        // are set here, so the value expected is the entry's own index.
        if (entries[position] >= 0) {
            QCOMPARE(list.positionOfEntry(entries[position]), position);
            QCOMPARE(list.valueAt(position), std::optional<int>(entries[position]));
        }
    }
    // One step outside either end must answer "none" rather than read beyond the list.
    QCOMPARE(list.entryAt(-1), -1);
    QCOMPARE(list.entryAt(int(entries.size())), -1);
    QVERIFY(!list.valueAt(int(entries.size())));
}

void TestValueList::valuesStayInsideTheLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // Value per position, -1 for a position that writes nothing.
    QTest::addColumn<QList<int>>("values");
    // A value is the minimum plus the entry's index: 52 + 0, 52 + 1, 52 + 2.
    QTest::newRow("minimum 52") << "A;B;C" << false << 52 << 76 << QList<int>{52, 53, 54};
    // Limits 0 to 1 hold two values, so the third name has none.
    QTest::newRow("more names than values") << "A;B;C" << false << 0 << 1
                                            << QList<int>{0, 1, -1};
    // The value follows the entry, not the sorted position: position 0 shows 2, which is entry 1,
    // hence 52 + 1 = 53.
    QTest::newRow("sorted, minimum 52") << "10;2;33" << true << 52 << 76
                                        << QList<int>{53, 52, 54};
    QTest::newRow("sorted, not numbers") << "x;5;07" << true << 52 << 76
                                         << QList<int>{-1, 53, -1};
    QTest::newRow("negative minimum") << "L;C;R" << false << -64 << 63
                                      << QList<int>{-64, -63, -62};
    // An empty range leaves every position without a value.
    QTest::newRow("maximum below minimum") << "A;B" << false << 5 << 4 << QList<int>{-1, -1};
}

void TestValueList::valuesStayInsideTheLimits()
{
    QFETCH(QString, text);
    QFETCH(bool, sorted);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QList<int>, values);
    TValueList list;
    list.set(text, sorted);
    list.setLimits(minimum, maximum);
    for (int position = 0; position < values.size(); ++position) {
        const std::optional<int> value = list.valueAt(position);
        // A missing value is folded into -1, so no row may expect -1 as a real value; the negative
        // row stays clear of it with -64 to -62.
        QCOMPARE(value.value_or(-1), values[position]);
        if (value)
            QCOMPARE(list.positionOfValue(*value), position);
    }
    QCOMPARE(list.positionOfValue(minimum - 1), -1);
    // In the first row this asks for 52 + 3 = 55, which is inside the limits but past the last
    // entry, so it still has no position.
    QCOMPARE(list.positionOfValue(minimum + int(values.size())), -1);
    // With the extremes, a plain int subtraction of the minimum can overflow: INT_MIN - 52 here,
    // or INT_MAX - (-64) below.
    QCOMPARE(list.positionOfValue(INT_MIN), -1);
    QCOMPARE(list.positionOfValue(INT_MAX), -1);
}

// Qt menus take a single ampersand as the mark of a shortcut letter and show a doubled one as
// itself. Each is doubled on its own, so "&&" becomes four and is not taken as already escaped.
void TestValueList::menuTextDoublesAmpersands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("menuText");
    QTest::newRow("one") << "R&D" << "R&&D";
    QTest::newRow("two together") << "&&" << "&&&&";
    QTest::newRow("at the end") << "Rock&" << "Rock&&";
    QTest::newRow("none") << "Off" << "Off";
}

void TestValueList::menuTextDoublesAmpersands()
{
    QFETCH(QString, entry);
    QFETCH(QString, menuText);
    QCOMPARE(TValueList::menuText(entry), menuText);
}

void TestValueList::sameTextChangesNothingAndNewOrderRemaps()
{
    TValueList list;
    QVERIFY(list.set("10;2;33", true));
    // set answers whether anything changed; the trailing separator adds no entry, so this is the
    // same list.
    QVERIFY(!list.set("10;2;33;", true));
    // The same numbers in another order stand for other entries.
    QVERIFY(list.set("2;10;33", true));
    QCOMPARE(list.texts(), (QStringList{"2", "10", "33"}));
    // Position 0 shows "2" as before, but that is now entry 0 where it was entry 1, so comparing
    // the shown texts alone would miss the change.
    QCOMPARE(list.entryAt(0), 0);
    QCOMPARE(list.entryAt(1), 1);
    // The same text in the other mode is a change.
    QVERIFY(list.set("2;10;33", false));
    QVERIFY(!list.sorted());
}

// Only a core application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestValueList)
#include "tst_valuelist.moc"
