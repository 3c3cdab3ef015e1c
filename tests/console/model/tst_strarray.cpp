// The string array: replacing and appending.

#include "strarray.h"

#include <QTest>

// Checks that SetAt on CStrArray appends without leaving gaps, whether the index is 5 on an empty
// array or -1, that index 0 replaces, and that reading past the end gives a null string.
class TestStrArray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendsWithoutGapsAndReplacesInside();
};

void TestStrArray::appendsWithoutGapsAndReplacesInside()
{
    CStrArray array;
    array.SetAt(5, QStringLiteral("a"));
    array.SetAt(-1, QStringLiteral("b"));
    QCOMPARE(array.count(), 2);
    QCOMPARE(array.at(0), QStringLiteral("a"));
    array.SetAt(0, QStringLiteral("c"));
    QCOMPARE(array.at(0), QStringLiteral("c"));
    QCOMPARE(array.at(1), QStringLiteral("b"));
    QVERIFY(array.at(2).isNull());
}

QTEST_GUILESS_MAIN(TestStrArray)
#include "tst_strarray.moc"
