// The surface's display as the control-surface manager addresses it: columns of cells, cell and
// line messages byte for byte, the line images, and value texts that cover the cells after
// their own (over-field counts) or are moved left at the line's end. The cells are our
// template's: 8 cells, upper-line addresses 00, 07, ... 31, lower-line 40, 47, ... 71.

#include "remotectrlmng.h"

#include <QTest>

#include <memory>

namespace {

// The header of every display message.
const QByteArray kHeader = QByteArray::fromHex("f043103e0e60");

QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}

} // namespace

// Tests in this class read and set the manager's line images and cell list directly, so those
// members must stay reachable from here. No port or controller is attached: messages are judged by
// the bytes left in the caller's buffer.
class TestRemoteDisplay : public QObject {
    Q_OBJECT

private slots:
    void init();
    void columns_data();
    void columns();
    void cellMessages_data();
    void cellMessages();
    void lineMessages();
    void valueTexts_data();
    void valueTexts();
    void overFieldCounts();

private:
    // Copies the line image by its full size, not as a terminated string, so a column wrongly
    // written as zero would show up in the comparison.
    QByteArray image(bool upper) const
    {
        const auto& line = upper ? m->m_szLcdUpper : m->m_szLcdLower;
        return QByteArray(line.data(), int(line.size()));
    }
    std::unique_ptr<CRemoteCtrlMng> m;
};

// Qt Test runs this before each test function and each data row, so line images and over-field
// counts never carry over from one row to the next.
void TestRemoteDisplay::init()
{
    m = std::make_unique<CRemoteCtrlMng>();
    // The lower line repeats the upper addresses plus 40 hex: cell 7 gets 31 and 71.
    for (int cell = 0; cell < 8; ++cell)
        m->m_vLcdAddrList.append({uint8_t(7 * cell), uint8_t(0x40 + 7 * cell), 0, 0});
    // Dots rather than spaces, so that columns the manager blanked can be told from columns it
    // never touched.
    m->m_szLcdUpper.fill('.');
    m->m_szLcdLower.fill('.');
}

void TestRemoteDisplay::columns_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("column");
    QTest::newRow("cell 3") << 3 << true << 0 << 21;
    // The result counts columns within the line, so the lower line's 40 hex is not part of it: 3 *
    // 7 = 21 for both lines.
    QTest::newRow("cell 3, lower line") << 3 << false << 0 << 21;
    // 49 + 6 = 55 ends exactly at the line's end, the longest text that stays in place at the last
    // cell.
    QTest::newRow("cell 7, 6 characters") << 7 << true << 6 << 49;
    // 49 + 10 would end 4 columns past the 55, so the start goes from 49 to 45.
    QTest::newRow("cell 7, 10 characters moved left") << 7 << true << 10 << 45;
    // 55 - 60 would be negative; the column stops at 0.
    QTest::newRow("cell 7, 60 characters") << 7 << true << 60 << 0;
    // A cell outside the list, on either side, gives column 0, which is also cell 0's valid
    // answer. The result alone therefore does not tell a caller that the cell was bad.
    QTest::newRow("cell 8 of 8") << 8 << true << 0 << 0;
    QTest::newRow("cell -1") << -1 << true << 5 << 0;
}

void TestRemoteDisplay::columns()
{
    QFETCH(int, cell);
    QFETCH(bool, upper);
    QFETCH(int, length);
    QFETCH(int, column);
    QCOMPARE(m->GetLcdAddrOffset(cell, upper, length), column);
}

// The cell message of given characters, and where they land in the line image.
void TestRemoteDisplay::cellMessages_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QByteArray>("chars");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("column");
    // Cell 0 has no column before it, so its message starts at address 00 without the leading
    // space that the other cells' messages carry.
    QTest::newRow("cell 0") << 0 << true << QByteArray("ABC")
                            << QByteArray::fromHex("f043103e0e6000414243f7") << 0;
    // Cell 2 starts at 0E; the message starts one earlier, at 0D, with a space that separates it
    // from the cell before.
    QTest::newRow("cell 2") << 2 << true << QByteArray("ABC")
                            << QByteArray::fromHex("f043103e0e600d20414243f7") << 14;
    QTest::newRow("cell 2, lower line") << 2 << false << QByteArray("ABC")
                                        << QByteArray::fromHex("f043103e0e604d20414243f7") << 14;
    QTest::newRow("past the line's end")
        << 7 << true << QByteArray("ABCDEFGHIJ")
        << kHeader + QByteArray::fromHex("3020") + "ABCDEF" + QByteArray::fromHex("f7") << 49;
    // A row with an empty message expects -1 from the call and an untouched image, so its column
    // is never used.
    QTest::newRow("cell 8 of 8") << 8 << true << QByteArray("ABC") << QByteArray() << -1;
    QTest::newRow("no characters") << 0 << true << QByteArray() << QByteArray() << -1;
}

void TestRemoteDisplay::cellMessages()
{
    QFETCH(int, cell);
    QFETCH(bool, upper);
    QFETCH(QByteArray, chars);
    QFETCH(QByteArray, message);
    QFETCH(int, column);
    unsigned char buffer[CRemoteCtrlMng::kMaxLcdMsgSize];
    const int length = m->MakeLcdMsg(buffer, cell, upper,
                                     reinterpret_cast<const unsigned char*>(chars.constData()),
                                     int(chars.size()));
    QCOMPARE(length, message.isEmpty() ? -1 : int(message.size()));
    QByteArray expected = QByteArray(55, '.');
    if (length != -1) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), length), message);
        // The expected image puts the characters at the cell's own column only: the separating
        // space goes out in the message but leaves a dot in the image. Characters past the end
        // lengthen the array here (49 + 10 = 59) and are cut off by the truncation to 55.
        expected.replace(column, chars.size(), chars);
        expected.truncate(55);
    }
    QCOMPARE(image(upper), expected);
    QCOMPARE(image(!upper), QByteArray(55, '.'));
}

// A line message carries the whole image: 63 bytes; cleared first or written over.
void TestRemoteDisplay::lineMessages()
{
    unsigned char buffer[CRemoteCtrlMng::kMaxLcdMsgSize];
    const auto* abc = reinterpret_cast<const unsigned char*>("ABC");
    // 63 bytes are 6 of header, 1 address, 55 characters and the closing F7. The fourth argument,
    // true here, clears the line first.
    QCOMPARE(m->MakeLcdMsg(buffer, 2, false, true, abc, 3), 63);
    QByteArray line = spaces(14) + "ABC" + spaces(38);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), 63),
             kHeader + QByteArray::fromHex("40") + line + QByteArray::fromHex("f7"));
    QCOMPARE(m->MakeLcdMsg(buffer, 0, false, false, abc, 2), 63);
    // Without clearing, the "ABC" at column 14 from the call before must still be in the message
    // beside the new "AB".
    line.replace(0, 2, "AB");
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), 63),
             kHeader + QByteArray::fromHex("40") + line + QByteArray::fromHex("f7"));
    QCOMPARE(image(false), line);
    QCOMPARE(image(true), QByteArray(55, '.'));
    // Missing arguments or a cell outside the list build nothing.
    QCOMPARE(m->MakeLcdMsg(buffer, 8, true, true, abc, 3), -1);
    QCOMPARE(m->MakeLcdMsg(buffer, 0, true, true, abc, 0), -1);
    QCOMPARE(m->MakeLcdMsg(nullptr, 0, true, true, abc, 3), -1);
    // The refused calls asked for clearing too, yet the dots remain: arguments are checked before
    // the image is changed.
    QCOMPARE(image(true), QByteArray(55, '.'));
    // With an empty list even cell 0 is outside it.
    m->m_vLcdAddrList.clear();
    QCOMPARE(m->MakeLcdMsg(buffer, 0, true, true, abc, 3), -1);
}

// Value texts in an item: one after the other at the same cell; a page draw (ClearLcdOverField)
// ends a spread. Each row: cell, item width, text, whether the page was drawn before, message.
void TestRemoteDisplay::valueTexts_data()
{
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("drawnBefore");
    QTest::addColumn<QList<QByteArray>>("messages");

    // Cell 2 of the lower line (address 4E) and the space before it.
    const QByteArray at2 = kHeader + QByteArray::fromHex("4d20");
    const QByteArray eox = QByteArray::fromHex("f7");
    // An item of n cells shows 7 * n - 1 characters, leaving the last column as a gap: one cell
    // gives 6, so "64" is padded with 4 spaces.
    QTest::newRow("fits its item")
        << QList<int> {2} << QList<int> {1} << QStringList {"64"} << QList<bool> {false}
        << QList<QByteArray> {at2 + "64" + spaces(4) + eox};
    // Ten characters need two cells, 13 characters. The short text after it is still padded to 13
    // to wipe the rest of the long one; only after the page draw is the width back to 6.
    QTest::newRow("too long, then short, then a page draw")
        << QList<int> {2, 2, 2} << QList<int> {1, 1, 1}
        << QStringList {"ABCDEFGHIJ", "abc", "xyz"} << QList<bool> {false, false, true}
        << QList<QByteArray> {at2 + "ABCDEFGHIJ" + spaces(3) + eox,
                              at2 + "abc" + spaces(10) + eox, at2 + "xyz" + spaces(3) + eox};
    QTest::newRow("wide item holds a long text")
        << QList<int> {2} << QList<int> {2} << QStringList {"ABCDEFGHIJ"} << QList<bool> {false}
        << QList<QByteArray> {at2 + "ABCDEFGHIJ" + spaces(3) + eox};
    // Two cells' width, 13, does not fit at column 49, so the field starts at 55 - 13 = 42,
    // address 6A, with its space at 69. The padding moves to the front, keeping the text against
    // the line's end.
    QTest::newRow("moved left at the last cell")
        << QList<int> {7} << QList<int> {1} << QStringList {"ABCDEFGHIJ"} << QList<bool> {false}
        << QList<QByteArray> {kHeader + QByteArray::fromHex("6920") + spaces(3) + "ABCDEFGHIJ"
                              + eox};
    // Sixteen characters need three cells, 20 characters, but only two remain from cell 6. The
    // field starts at 55 - 20 = 35, address 63, with its space at 62.
    QTest::newRow("spread past the last cell moves left")
        << QList<int> {6} << QList<int> {1} << QStringList {"ABCDEFGHIJKLMNOP"}
        << QList<bool> {false}
        << QList<QByteArray> {kHeader + QByteArray::fromHex("6220") + spaces(4)
                              + "ABCDEFGHIJKLMNOP" + eox};
    QTest::newRow("more than 48 characters moved") << QList<int> {7} << QList<int> {1}
        << QStringList {QString(50, QLatin1Char('x'))} << QList<bool> {false}
        << QList<QByteArray> {QByteArray()};
    // Neither sends nor leaves a count behind: the next value fits its item again.
    QTest::newRow("item of no cells")
        << QList<int> {2, 2} << QList<int> {0, 1} << QStringList {"1", "2"}
        << QList<bool> {false, false}
        << QList<QByteArray> {QByteArray(), at2 + "2" + spaces(5) + eox};
}

void TestRemoteDisplay::valueTexts()
{
    QFETCH(QList<int>, cells);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, drawnBefore);
    QFETCH(QList<QByteArray>, messages);
    // One manager serves all texts of a row, so the order matters: each text meets the over-field
    // count left by those before it.
    for (int i = 0; i < texts.size(); ++i) {
        if (drawnBefore.at(i))
            m->ClearLcdOverField();
        unsigned char buffer[CRemoteCtrlMng::kMaxLcdMsgSize];
        const int length = m->MakeLcdMsg(buffer, cells.at(i), false, texts.at(i), widths.at(i));
        QCOMPARE(length == -1 ? QByteArray()
                              : QByteArray(reinterpret_cast<const char*>(buffer), length),
                 messages.at(i));
    }
}

void TestRemoteDisplay::overFieldCounts()
{
    unsigned char buffer[CRemoteCtrlMng::kMaxLcdMsgSize];
    QCOMPARE(m->GetLcdOverField(2, false), 0);
    m->MakeLcdMsg(buffer, 2, false, QStringLiteral("ABCDEFGHIJ"), 1);
    // The count is the number of cells the text took, its own included, and is held per line: the
    // upper line's stays 0.
    QCOMPARE(m->GetLcdOverField(2, false), 2);
    QCOMPARE(m->GetLcdOverField(2, true), 0);
    // Counts only grow; cells outside the list have none.
    m->SetLcdOverField(2, false, 1);
    QCOMPARE(m->GetLcdOverField(2, false), 2);
    m->SetLcdOverField(8, false, 3);
    QCOMPARE(m->GetLcdOverField(8, false), 0);
    QCOMPARE(m->GetLcdOverField(-1, false), 0);
    m->ClearLcdOverField();
    QCOMPARE(m->GetLcdOverField(2, false), 0);
}

QTEST_MAIN(TestRemoteDisplay)
#include "tst_remotedisplay.moc"
