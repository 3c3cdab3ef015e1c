/*
 * Checks where CGridLayout places its cells and how large it makes the frame around them. A
 * subclass supplies cells of a fixed size and records the positions it is asked for, so the
 * expected geometry can be worked out by hand from cell size, gaps and first position. A second
 * test repeats a group through the call without arguments, which relies on the settings of the
 * call before it.
 */
#include "gridlayout.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTest>

using NS_Utilities::CGridLayout;

namespace {

// Cells of 10 x 5 pixels; the cells listed in `empty` are skipped.
class Grid : public CGridLayout {
public:
    using CGridLayout::CGridLayout;
    QList<QPoint> positions;
    QList<int> empty;

protected:
    QWidget* createCell(QFrame* frame, const QPoint& position, int index, int kind) override
    {
        // Recorded before the test for empty, so positions of skipped cells are in the list too.
        positions << position;
        if (empty.contains(index))
            return nullptr;
        auto* cell = new QWidget(frame);
        cell->setGeometry(QRect(position, QSize(10, 5)));
        cell->setProperty("kind", kind);
        return cell;
    }
};

} // namespace

using Points = QList<QPoint>;

class TestGridLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void laysCellsAndSizesTheFrame_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<bool>("rowWise");
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QList<int>>("empty");
        QTest::addColumn<Points>("positions");
        // The frame starts at 0, so it includes the offset of the first cell but adds no margin at
        // the end: in the first row 14 + 10 = 24 wide and 18 + 5 = 23 high.
        QTest::addColumn<QSize>("frame");
        // Gaps: 1 across, 2 down.
        QTest::newRow("rows") << 5 << 2 << true << QPoint(3, 4) << QList<int>{}
                              << Points{{3, 4}, {14, 4}, {3, 11}, {14, 11}, {3, 18}} << QSize(24, 23);
        // Filled downwards, so the 2 is the length of a column here.
        QTest::newRow("columns") << 4 << 2 << false << QPoint(0, 0) << QList<int>{}
                                 << Points{{0, 0}, {0, 7}, {11, 0}, {11, 7}} << QSize(21, 12);
        // An unfilled row counts one place more: 22 + 10 = 32.
        QTest::newRow("no row completed") << 2 << 3 << true << QPoint(0, 0) << QList<int>{}
                                          << Points{{0, 0}, {11, 0}} << QSize(32, 5);
        // A skipped cell takes no room: (11, 0) is asked for twice, and the width is 10 + 1 + 10 =
        // 21.
        QTest::newRow("empty cell keeps its place free") << 3 << 3 << true << QPoint(0, 0) << QList<int>{2}
                                                         << Points{{0, 0}, {11, 0}, {11, 0}} << QSize(21, 5);
        // Such a row is not completed, so the width is again one place past the last cell: 33 + 10
        // = 43.
        QTest::newRow("row length 0 is one row") << 3 << 0 << true << QPoint(0, 0) << QList<int>{}
                                                 << Points{{0, 0}, {11, 0}, {22, 0}} << QSize(43, 5);
    }
    void laysCellsAndSizesTheFrame()
    {
        QFETCH(int, count);
        QFETCH(int, perRow);
        QFETCH(bool, rowWise);
        QFETCH(QPoint, first);
        QFETCH(QList<int>, empty);
        QFETCH(Points, positions);
        QFETCH(QSize, frame);
        QWidget parent;
        Grid grid;
        grid.empty = empty;
        QSignalSpy created(&grid, &CGridLayout::widgetCreated);
        QFrame* group = grid.createGroup(&parent, QPoint(20, 30), 7, count, perRow, 1, 2, rowWise, first);
        QCOMPARE(group->parentWidget(), &parent);
        QCOMPARE(grid.positions, positions);
        // The signal comes for skipped cells as well.
        QCOMPARE(created.size(), count);
        QCOMPARE(group->geometry(), QRect(QPoint(20, 30), frame));
        QCOMPARE(group->frameShape(), QFrame::NoFrame);
    }

    void shortFormRepeatsTheSettingsOnItsOwnParent()
    {
        QWidget parent;
        Grid grid(&parent);
        // With no parent given, the one from the constructor is used.
        grid.createGroup(nullptr, QPoint(1, 1), 3, 2, 1, 0, 0, true, QPoint(0, 0));
        QFrame* again = grid.createGroup();
        QCOMPARE(again->parentWidget(), &parent);
        QCOMPARE(again->geometry(), QRect(1, 1, 10, 10));
        const auto cells = again->findChildren<QWidget*>();
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.first()->property("kind").toInt(), 3);
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
