// The grid pop-up selector: the grouping of the grid and its key navigation; bound to the
// console, a refresh shows the value without writing and a choice writes once (the bytes at
// the port), sorted names stand for their given positions, and names without a value (not
// plain numbers in sorted mode, beyond the parameter's range) can never be chosen. Bad input
// (empty lists, values outside the list, a grid larger than the screen, broken images) leaves
// a safe state.

#include "appserver.h"
#include "consolerig.h"
#include "listcontrolcases.h"
#include "popup.h"
#include "popupitem.h"

#include <QCursor>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace ListControlCases;

// The names L0, L1 and so on share their first letter, so they suit the rows where only the number
// of columns shapes the grid.
QStringList numbered(int count)
{
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << QStringLiteral("L%1").arg(i);
    return labels;
}

// A popup of 60 x 20 pixels in a shown window; bound when given an address.
struct Popup {
    // Declared before the popup because members are initialised in this order and the popup needs
    // its parent. The window also deletes the popup, hence the plain pointer.
    QWidget window;
    CPopup* popup = new CPopup(&window, "popup");

    // Sorting is set before the names, so setLabels() already works in the wanted mode. The window
    // goes to (100, 100) so that a grid of ordinary size has room below the button.
    explicit Popup(const QString& labels, bool sorted = false)
    {
        popup->setGeometry(0, 0, 60, 20);
        popup->setSorted(sorted);
        popup->setLabels(labels);
        window.setGeometry(100, 100, 200, 100);
        window.show();
    }
    // The address and the channel come first, then process() does the first refresh, which loads
    // the parameter's current value into the popup. Messages up to then are dropped, so a test
    // sees only what happens after binding.
    void bind(ConsoleRig& rig, const QString& address)
    {
        popup->setNamedAddress(address);
        rig.api()->MAPI_assignServerChannel(popup, kServerChannel);
        popup->process(nullptr, 0, 0);
        rig.port.messages.clear();
    }
    // The returned grid belongs to the popup's side and may be deleted once a choice closes it, so
    // tests fetch it anew after each opening.
    CPopupItem* open()
    {
        popup->dynamicPopup();
        return popup->PopupItem();
    }
    // Clicks the cell of the index in a freshly opened grid.
    void choose(int index)
    {
        // A failing QVERIFY in a helper returns from the helper only; the test is marked as failed
        // but its remaining lines still run.
        CPopupItem* grid = open();
        QVERIFY(grid);
        QVERIFY(grid->cell(index));
        grid->cell(index)->click();
        // The grid closed by a choice is removed by a deferred delete, which a test without a
        // running event loop has to deliver itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Empty cells are negative in the map, so the row {0, 1, 2, -1, -1} has the length 3.
QList<int> rowLengths(const CPopupItem::TGridMap& map)
{
    QList<int> lengths;
    for (const auto& row : map)
        lengths << int(std::count_if(row.begin(), row.end(), [](int i) { return i >= 0; }));
    return lengths;
}

} // namespace

// The grouping and offset tests call static functions of CPopupItem directly; the others open a
// real grid, and those with a ConsoleRig also compare the bytes written to its port.
class TestPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        // Away from the grids, so that no cell is entered by the pointer.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    }

    void grouping_data();
    void grouping();
    void gridWindowFollowsTheGrouping();
    void keyNavigation_data();
    void keyNavigation();
    void keysChooseAndEscapeCancels();
    void offsetIntoScreen_data();
    void offsetIntoScreen();
    void gridLargerThanTheScreenKeepsItsCornerOnIt();
    void refreshShowsWithoutWritingAndChoiceWritesOnce();
    void sortedNamesWriteTheirGivenPositions_data();
    void sortedNamesWriteTheirGivenPositions();
    void namesWithoutValueCannotBeChosen_data();
    void namesWithoutValueCannotBeChosen();
    void valueOutsideTheListKeepsTheSelection();
    void emptyListsOpenAnEmptyGrid_data();
    void emptyListsOpenAnEmptyGrid();
    void disabledPopupShowsDashesAndIgnoresRefreshes();
    void labelSizeFollowsTheLongestName();
    void gridWearsTheLookOfItsControl();
    void namesFitTheirCells_data();
    void namesFitTheirCells();
    void images_data();
    void images();
    void imageLookFollowsPressAndChoice_data();
    void imageLookFollowsPressAndChoice();
    void disabledImageLook_data();
    void disabledImageLook();
};

void TestPopup::grouping_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<QString>("override");
    QTest::addColumn<int>("matchCount");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("7 over 2 rows") << numbered(7) << false << "" << 1 << 4 << QList<int>{4, 3};
    QTest::newRow("10 over 3 rows") << numbered(10) << false << "" << 1 << 4
                                    << QList<int>{4, 3, 3};
    // Names that need more than one row are spread evenly instead of filling the first row: 13
    // over two rows give 7 and 6, not 12 and 1.
    QTest::newRow("13 in 12 columns") << numbered(13) << false << "" << 1 << 12
                                      << QList<int>{7, 6};
    QTest::newRow("12 in 12 columns") << numbered(12) << false << "" << 1 << 12
                                      << QList<int>{12};
    const QStringList ab{"A1", "A2", "A3", "B1", "B2"};
    QTest::newRow("by first letter") << ab << true << "" << 1 << 12 << QList<int>{3, 2};
    // The one override value goes on applying to the names that remain: 2, 2 and then the last 1.
    // Grouping the rest by letter would give 2, 1, 2.
    QTest::newRow("override 2") << ab << true << "2" << 1 << 12 << QList<int>{2, 2, 1};
    // A 0 leaves that group to the letters, so the three A names stay together; the 2 then takes
    // B1 and B2.
    QTest::newRow("override 0;2") << ab << true << "0;2" << 1 << 12 << QList<int>{3, 2};
    // A size above what is left is cut down: after 4 of the 5 names, the 9 can take just 1.
    QTest::newRow("override larger than the rest") << ab << true << "4;9" << 1 << 12
                                                   << QList<int>{4, 1};
    // With grouping off the override has no effect either, and the five names form one row.
    QTest::newRow("grouping off") << ab << false << "2" << 1 << 12 << QList<int>{5};
    // Comparing two characters separates Ab from Ac. "B" is shorter than the compared length and
    // still forms a group of its own.
    QTest::newRow("two characters") << QStringList{"Ab1", "Ab2", "Ac1", "B"} << true << "" << 2
                                    << 12 << QList<int>{2, 1, 1};
    QTest::newRow("match count 0 counts as 1") << ab << true << "" << 0 << 12
                                               << QList<int>{3, 2};
    // The three A names do not fit into 2 columns and take rows of 2 and 1. B1 then starts a new
    // row although the second one has room.
    QTest::newRow("a group over two rows") << QStringList{"A1", "A2", "A3", "B1"} << true << ""
                                           << 1 << 2 << QList<int>{2, 1, 1};
    QTest::newRow("no columns counts as one") << numbered(3) << false << "" << 1 << 0
                                              << QList<int>{1, 1, 1};
    QTest::newRow("no labels") << QStringList{} << true << "" << 1 << 12 << QList<int>{};
}

void TestPopup::grouping()
{
    QFETCH(QStringList, labels);
    QFETCH(bool, grouping);
    QFETCH(QString, override);
    QFETCH(int, matchCount);
    QFETCH(int, columns);
    QFETCH(QList<int>, rows);
    CPopup popup;
    // The popup is here only to parse the override: the setter takes the text and
    // getGroupOverride() hands the parsed sizes to groupSizes().
    popup.setGroupOverride(override);
    const auto map = CPopupItem::gridMap(
        CPopupItem::groupSizes(labels, grouping, popup.getGroupOverride(), matchCount), columns);
    QCOMPARE(rowLengths(map), rows);
    // Every label once, in order, rows filled from the left.
    int next = 0;
    for (const auto& row : map) {
        // Rows are padded to the full number of columns, at least one, so that key navigation can
        // address a column in each row.
        QCOMPARE(int(row.size()), std::max(1, columns));
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c] < 0)
                continue;
            // The running counter proves order and completeness together: a name that is skipped,
            // repeated or moved breaks the sequence.
            QCOMPARE(row[c], next++);
            // A used cell must have a used cell on its left, so empty cells stand only at the end
            // of a row.
            QVERIFY(c == 0 || row[c - 1] >= 0);
        }
    }
    QCOMPARE(next, labels.size());
    QCOMPARE(popup.groupOverride(), QString()); // parsed, not kept
}

void TestPopup::gridWindowFollowsTheGrouping()
{
    Popup p(QStringLiteral("A1;A2;A3;B1;B2;"));
    // The grid takes its layout from the popup's settings, so these are made before it is opened.
    p.popup->setgroupMatchCnt(1);
    p.popup->setColumnsCount(12);
    p.popup->setCellMargin(3);
    p.popup->setCellSpacing(1);
    p.popup->setLabelSize(QSize(37, 16));
    CPopupItem* grid = p.open();
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(rowLengths(grid->grid()), (QList<int>{3, 2}));
    // Child 0 is the layout, then the cells in index order.
    QCOMPARE(grid->children().size(), 6);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(grid->children().at(k + 1), grid->cell(k));
    QCOMPARE(grid->cell(4)->labelText(), QStringLiteral("B2"));
    QCOMPARE(grid->cell(0)->size(), QSize(37, 16));
    // B1 starts the second row, under A1, one spacing below.
    QCOMPARE(grid->cell(3)->x(), grid->cell(0)->x());
    // One cell height plus the spacing: 16 + 1 = 17 pixels down. In the next check it is 37 + 1 =
    // 38 pixels to the right.
    QCOMPARE(grid->cell(3)->y(), grid->cell(0)->y() + 16 + 1);
    QCOMPARE(grid->cell(1)->x(), grid->cell(0)->x() + 37 + 1);
    // Under the popup's bottom-left corner.
    QCOMPARE(grid->pos(), p.popup->mapToGlobal(QPoint(0, p.popup->height())));
}

void TestPopup::keyNavigation_data()
{
    QTest::addColumn<QString>("labels");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("highlighted");
    // 13 in 12 columns: row 0 holds 0..6, row 1 holds 7..12.
    const QString thirteen = numbered(13).join(';');
    QTest::newRow("right from the last wraps to the first")
        << thirteen << false << 12 << QList<int>{Qt::Key_Right} << 0;
    QTest::newRow("left from the first wraps to the last")
        << thirteen << false << 0 << QList<int>{Qt::Key_Left} << 12;
    QTest::newRow("down in the column") << thirteen << false << 2 << QList<int>{Qt::Key_Down}
                                        << 9;
    // Label 7 is the first cell of the last row, so Down leaves column 0 and goes to the top of
    // column 1, which is label 1.
    QTest::newRow("down from the last row: top of the next column")
        << thirteen << false << 7 << QList<int>{Qt::Key_Down} << 1;
    // Label 12 stands in column 5 of the last row; the top of column 6 is label 6.
    QTest::newRow("down from the last label") << thirteen << false << 12
                                              << QList<int>{Qt::Key_Down} << 6;
    // Label 6 has an empty cell below it, and the columns 7 to 11 after it are empty too. The
    // search ends without a highlight instead of returning to label 0.
    QTest::newRow("down over empty cells finds nothing")
        << thirteen << false << 6 << QList<int>{Qt::Key_Down} << -1;
    // The reverse of Down: above label 1 there is nothing, so Up goes to the bottom of column 0,
    // label 7.
    QTest::newRow("up from the top row: bottom of the previous column")
        << thirteen << false << 1 << QList<int>{Qt::Key_Up} << 7;
    QTest::newRow("up in the column") << thirteen << false << 8 << QList<int>{Qt::Key_Up} << 1;
    QTest::newRow("up from the first over empty cells finds nothing")
        << thirteen << false << 0 << QList<int>{Qt::Key_Up} << -1;
    // Each key starts from the highlighted cell once there is one, not from the selection: 0 to 1,
    // to 2, then down to 9.
    QTest::newRow("keys follow the highlight")
        << thirteen << false << 0 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << 9;
    QTest::newRow("nothing selected: right starts at the first")
        << thirteen << false << -1 << QList<int>{Qt::Key_Right} << 0;
    QTest::newRow("nothing selected: down finds nothing")
        << thirteen << false << -1 << QList<int>{Qt::Key_Down} << -1;
    QTest::newRow("one row: down goes to the next column")
        << "A;B;C" << false << 0 << QList<int>{Qt::Key_Down} << 1;
    // Sorted "1;x;3": positions 0 ("0", from x) cannot be chosen.
    QTest::newRow("right skips a name without value")
        << "1;x;3" << true << 2 << QList<int>{Qt::Key_Right} << 1;
    // Left from cell 1 would reach cell 0, which has no value, so it goes on and wraps to the last
    // cell, 2.
    QTest::newRow("left skips a name without value")
        << "1;x;3" << true << 1 << QList<int>{Qt::Key_Left} << 2;
    QTest::newRow("other keys change nothing")
        << thirteen << false << 3 << QList<int>{Qt::Key_A, Qt::Key_Home} << -1;
}

void TestPopup::keyNavigation()
{
    QFETCH(QString, labels);
    QFETCH(bool, sorted);
    QFETCH(int, selected);
    QFETCH(QList<int>, keys);
    QFETCH(int, highlighted);
    Popup p(labels, sorted);
    // For the rows with -1 this call changes nothing: a popup that has not been bound starts
    // without a selection, as the next line confirms.
    p.popup->setSelection(selected);
    QCOMPARE(p.popup->currentSelection(), selected);
    CPopupItem* grid = p.open();
    QVERIFY(grid);
    QCOMPARE(grid->selectedItem(), selected);
    for (const int key : keys)
        QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(grid->highlightedItem(), highlighted);
    // cell() returns null past the last index, which ends the loop.
    for (int k = 0; grid->cell(k); ++k) {
        // The highlight wins over the selection when both fall on one cell. After Right from a
        // selected cell 0, cell 1 has the Hover look and cell 0 keeps Selected.
        const auto expected = k == highlighted ? CPopupLabel::Look::Hover
                            : k == selected    ? CPopupLabel::Look::Selected
                                               : CPopupLabel::Look::Normal;
        QCOMPARE(grid->cell(k)->look(), expected);
    }
}

void TestPopup::keysChooseAndEscapeCancels()
{
    ConsoleRig rig;
    Popup p(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    p.bind(rig, kKeyMode);
    QSignalSpy closed(p.popup, &CPopup::closePopup);
    // selectionChanged has two overloads, one with the index alone and one that adds the popup, so
    // the wanted one has to be named.
    QSignalSpy changed(p.popup, qOverload<int>(&CPopup::selectionChanged));

    // Escape: no choice, no write; the grid closes and stays until the next press.
    CPopupItem* grid = p.open();
    // The highlight is moved off the selection first, so that Escape has something it could
    // wrongly choose.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!grid->isVisible());
    // Unlike after a choice, the hidden grid object remains the popup's current one.
    QCOMPARE(p.popup->PopupItem(), grid);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(changed.size(), 0);
    QVERIFY(rig.port.messages.isEmpty());

    // Opened by a press of the button; from "Up", Right, Right, Return chooses "UpDown".
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), p.popup->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Only the press is sent, never a release, so the button can leave its down state only through
    // the closing of the grid, which the last check relies on.
    QCoreApplication::sendEvent(p.popup, &press);
    // The pointer is fetched again because the press may have replaced the grid that Escape had
    // closed.
    grid = p.popup->PopupItem();
    QVERIFY(grid && grid->isVisible());
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!p.popup->PopupItem());
    QCOMPARE(p.popup->currentSelection(), 2);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("UpDown"));
    // The last byte but one carries the value, here 02 for the third name. The comparison of the
    // whole list also rules out a second message.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d02f7")});
    QCOMPARE(changed.size(), 1);
    // One signal from Escape and one from the choice.
    QCOMPARE(closed.size(), 2);
    QVERIFY(!p.popup->isDown()); // the close ended the press
}

void TestPopup::offsetIntoScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("offset");
    // The available area is (0, 0) 800 x 600.
    QTest::newRow("inside") << QRect(100, 100, 200, 50) << QPoint(0, 0);
    // The right edge lies at 700 + 200 = 900, which is 100 past the area, so the window moves 100
    // to the left.
    QTest::newRow("out on the right") << QRect(700, 100, 200, 50) << QPoint(-100, 0);
    QTest::newRow("out at the bottom") << QRect(100, 580, 200, 50) << QPoint(0, -30);
    QTest::newRow("out on the left and top") << QRect(-20, -5, 200, 50) << QPoint(20, 5);
    // Both axes are handled independently: 750 + 100 - 800 = 50 and 590 + 40 - 600 = 30.
    QTest::newRow("out at the bottom-right") << QRect(750, 590, 100, 40) << QPoint(-50, -30);
    // Aligning the right edge would push the left one out, so for a window that is too wide the
    // left edge wins: it moves from 300 to 0.
    QTest::newRow("wider than the area") << QRect(300, 100, 1000, 50) << QPoint(-300, 0);
    QTest::newRow("larger than the area") << QRect(300, 200, 1200, 900) << QPoint(-300, -200);
    // Too wide and already out on the left: it moves right by 50 to start at 0, while y stays
    // because 10 + 50 fits.
    QTest::newRow("larger, out on the left") << QRect(-50, 10, 1200, 50) << QPoint(50, 0);
}

void TestPopup::offsetIntoScreen()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, offset);
    QCOMPARE(CPopupItem::offsetIntoRect(window, QRect(0, 0, 800, 600)), offset);
}

void TestPopup::gridLargerThanTheScreenKeepsItsCornerOnIt()
{
    Popup p(numbered(24).join(';'));
    p.popup->setLabelSize(QSize(300, 400));
    CPopupItem* grid = p.open();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // These two checks secure the precondition: if the grid fitted the screen, the corner check
    // after them would prove nothing.
    QVERIFY(grid->width() > available.width());
    QVERIFY(grid->height() > available.height());
    QCOMPARE(grid->pos(), available.topLeft());

    // A small grid that would stick out at the bottom-right moves inside.
    Popup corner(QStringLiteral("A;B"));
    // The window now starts 30 pixels from the right and bottom edges, so a grid placed below the
    // button would leave the screen.
    corner.window.move(available.right() - 30, available.bottom() - 30);
    CPopupItem* small = corner.open();
    QVERIFY(available.contains(small->geometry()));
}

void TestPopup::refreshShowsWithoutWritingAndChoiceWritesOnce()
{
    ConsoleRig rig;
    // The value is in place before the popup exists, so the popup can learn of it only through the
    // refresh in bind().
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 3, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear();
    Popup p(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    // Attached before binding in order to catch the announcement made by the first refresh.
    QSignalSpy changed(p.popup, qOverload<int, CPopup*>(&CPopup::selectionChanged));
    p.bind(rig, kKeyMode);
    QCOMPARE(p.popup->currentSelection(), 3);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("Random"));
    QCOMPARE(changed.size(), 1); // announced, also when silent
    QCOMPARE(changed.at(0).at(1).value<CPopup*>(), p.popup);

    // Another writer: alerted and shown, never written back.
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 1, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    // No process() call is needed here: a write with ePostMarkSendDirty alerts the popup by
    // itself.
    QCOMPARE(p.popup->currentSelection(), 1);
    // The single message is the other writer's. If the popup wrote the shown value back, a second
    // one would follow.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d01f7")});
    rig.port.messages.clear();

    // The grid open during a refresh marks the new selection.
    CPopupItem* grid = p.open();
    // With ePostNothing the popup is not alerted, so the test triggers the refresh itself two
    // lines below.
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 4, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear(); // the other writer's message
    p.popup->process(nullptr, 0, 0);
    QCOMPARE(grid->selectedItem(), 4);
    QCOMPARE(grid->cell(4)->look(), CPopupLabel::Look::Selected);
    // The cell selected before has to lose its mark, otherwise two cells would look chosen.
    QCOMPARE(grid->cell(1)->look(), CPopupLabel::Look::Normal);
    QVERIFY(rig.port.messages.isEmpty());

    // A click on a cell: one write.
    grid->cell(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d00f7")});
    // The value in memory must agree with the message sent, so both are compared.
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kKeyModeParam, kChannel, false, nullptr), 0);
    // Choosing the current name again writes nothing.
    rig.port.messages.clear();
    p.choose(0);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPopup::sortedNamesWriteTheirGivenPositions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("message");
    // Cells 2, 10, 33 on a parameter of minimum 0x34: "10" is entry 0, "2" entry 1.
    QTest::newRow("10") << 1 << QByteArray::fromHex("f043107f00407041" "34" "f7");
    // "2" is the first cell after sorting but was given second, so its position is 1 and its value
    // 0x34 + 1 = 0x35. Writing the cell index instead would send 0x34.
    QTest::newRow("2") << 0 << QByteArray::fromHex("f043107f00407041" "35" "f7");
    QTest::newRow("33") << 2 << QByteArray::fromHex("f043107f00407041" "36" "f7");
}

void TestPopup::sortedNamesWriteTheirGivenPositions()
{
    QFETCH(int, index);
    QFETCH(QByteArray, message);
    ConsoleRig rig;
    // 0x4C lies 24 above the minimum 0x34, far beyond three names. Nothing is selected at first,
    // so each row's choice is a real change and must be written.
    rig.api()->MAPI_setIndParam(kElement, kEqLowGainParam, kChannel, 0x4C, ~0u,
                                IMemAPI::ePostNothing);
    Popup p(QStringLiteral("10;2;33"), true);
    p.bind(rig, kEqLowGain);
    QCOMPARE(p.popup->labels(), QStringLiteral("2;10;33"));
    QCOMPARE(p.popup->currentSelection(), -1); // 0x4C stands for no name
    p.choose(index);
    QCOMPARE(rig.port.messages, QList<QByteArray>{message});
    // The selection counts cells in sorted order, while the message carries the given position.
    QCOMPARE(p.popup->currentSelection(), index);

    // A refresh with the value of entry 1 selects "2".
    rig.api()->MAPI_setIndParam(kElement, kEqLowGainParam, kChannel, 0x35, ~0u,
                                IMemAPI::ePostNothing);
    p.popup->process(nullptr, 0, 0);
    // Back from value to cell: 0x35 - 0x34 = 1 is the given position of "2", which sorting has put
    // into cell 0.
    QCOMPARE(p.popup->currentSelection(), 0);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("2"));
}

void TestPopup::namesWithoutValueCannotBeChosen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QList<int>>("unchoosable");
    // Sorted "x;5;07": cells 0 (x), 5, 7 (07); x and 07 are no plain numbers.
    QTest::newRow("sorted, not plain numbers") << kEqLowGain << "x;5;07" << true
                                               << QList<int>{0, 2};
    // Without a single plain number no cell can be chosen, and the second loop of the test skips
    // each index.
    QTest::newRow("sorted, only non-numbers") << kEqLowGain << "a;b;c" << true
                                              << QList<int>{0, 1, 2};
    // Values 0 to 4: the sixth and seventh names have none.
    QTest::newRow("more names than values") << kKeyMode << "A;B;C;D;E;F;G" << false
                                            << QList<int>{5, 6};
}

void TestPopup::namesWithoutValueCannotBeChosen()
{
    QFETCH(QString, address);
    QFETCH(QString, labels);
    QFETCH(bool, sorted);
    QFETCH(QList<int>, unchoosable);
    ConsoleRig rig;
    Popup p(labels, sorted);
    p.bind(rig, address);
    const int before = p.popup->currentSelection();
    QSignalSpy changed(p.popup, qOverload<int>(&CPopup::selectionChanged));
    for (const int index : unchoosable) {
        QVERIFY(!p.popup->isChoosable(index));
        CPopupItem* grid = p.open();
        QVERIFY(!grid->cell(index)->isEnabled());
        grid->cell(index)->click();
        // customPressed() is called directly as well, so the refusal must not depend on the click
        // being ignored.
        grid->cell(index)->customPressed();
        QVERIFY(grid->isVisible()); // no choice, still open
        // Selecting from code goes around the grid altogether and must be refused too, leaving the
        // selection as it was after binding.
        p.popup->setSelection(index);
        p.popup->setSelectionConfirm(index);
        QCOMPARE(p.popup->currentSelection(), before);
    }
    QCOMPARE(changed.size(), 0);
    QVERIFY(rig.port.messages.isEmpty());
    // The others still can.
    for (int index = 0; index < p.popup->valueList().count(); ++index) {
        if (unchoosable.contains(index))
            continue;
        QVERIFY(p.popup->isChoosable(index));
        rig.port.messages.clear();
        // Read anew before each choice, because choosing the name already selected writes nothing.
        // With the key mode at 0 after binding, index 0 gives no message and index 1 gives one.
        const int current = p.popup->currentSelection();
        p.choose(index);
        QCOMPARE(rig.port.messages.size(), index == current ? 0 : 1);
        QCOMPARE(p.popup->currentSelection(), index);
    }
}

void TestPopup::valueOutsideTheListKeepsTheSelection()
{
    ConsoleRig rig;
    // Two names on a parameter that runs from 0 to 4, so the values 2 to 4 have no name to show.
    Popup p(QStringLiteral("Off;On;"));
    p.bind(rig, kKeyMode);
    QCOMPARE(p.popup->currentSelection(), 0);
    p.choose(1);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d01f7")});
    rig.port.messages.clear();
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 4, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear(); // the other writer's message
    p.popup->process(nullptr, 0, 0);
    // The popup neither clears its selection nor moves to the nearest name: it keeps "On" and
    // leaves the 4 in the parameter alone.
    QCOMPARE(p.popup->currentSelection(), 1);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("On"));
    QVERIFY(rig.port.messages.isEmpty());
    // Indexes outside the labels are never selected.
    for (const int index : {-1, 2, 99}) {
        p.popup->setSelection(index);
        QCOMPARE(p.popup->currentSelection(), 1);
    }
    QCOMPARE(p.popup->calculateValueFromIndex(99), 0);
    QVERIFY(rig.port.messages.isEmpty());
}

// The rows come from ListControlCases and must supply the columns "list" and "sorted" that the
// test fetches.
void TestPopup::emptyListsOpenAnEmptyGrid_data() { addEmptyListRows(); }

void TestPopup::emptyListsOpenAnEmptyGrid()
{
    QFETCH(QString, list);
    QFETCH(bool, sorted);
    ConsoleRig rig;
    Popup p(list, sorted);
    p.bind(rig, kKeyMode);
    QCOMPARE(p.popup->valueList().count(), 0);
    QCOMPARE(p.popup->currentSelection(), -1);
    CPopupItem* grid = p.open();
    QVERIFY(grid->grid().empty());
    QVERIFY(!grid->cell(0));
    // Return is included because it would choose the highlighted cell, and here there is none. The
    // arrow keys have to end their search in a grid without rows.
    for (const auto key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return})
        QTest::keyClick(grid, key);
    QCOMPARE(grid->highlightedItem(), -1);
    p.popup->setSelection(0);
    // Index 0 is out of range too when the list is empty; the call must not write a value.
    p.popup->setSelectText(0);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPopup::disabledPopupShowsDashesAndIgnoresRefreshes()
{
    ConsoleRig rig;
    Popup p(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    p.bind(rig, kKeyMode);
    p.popup->setEnabled(false);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("---"));
    // A disabled popup ignores both the setter and the shown text. Its selection stays 0, so
    // enabling it brings "Up" back and not "UpDown".
    p.popup->setSelection(2);
    p.popup->setSelectText(2);
    QCOMPARE(p.popup->currentSelection(), 0);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("---"));
    p.popup->setEnabled(true);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("Up"));

    // With greyOnDisable the name stays and shown selections follow, without a write.
    p.popup->setGreyOnDisable(true);
    p.popup->setEnabled(false);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("Up"));
    // The same call that was ignored above now takes effect, because greyOnDisable keeps the name
    // in view and the name must stay current.
    p.popup->setSelectText(2);
    QCOMPARE(p.popup->currentSelection(), 2);
    QCOMPARE(p.popup->buttonText(), QStringLiteral("UpDown"));
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPopup::labelSizeFollowsTheLongestName()
{
    Popup p(QStringLiteral("i;Sawtooth Wave"));
    const QFontMetrics metrics(p.popup->font());
    // Uniting the rectangles gives the greatest width and the greatest height among the names,
    // even if these came from different names.
    const QRect united = metrics.boundingRect(QStringLiteral("i")) |
                         metrics.boundingRect(QStringLiteral("Sawtooth Wave"));
    QCOMPARE(p.popup->labelSize(), QSize(37, 16));
    p.popup->setLabelSizeToContents(true);
    // The united text size plus a border of 6 across and 4 down.
    QCOMPARE(p.popup->labelSize(), united.size() + QSize(6, 4));
    // A separate check that the measured width covers the whole name and does not stop at the
    // space.
    QVERIFY(p.popup->labelSize().width() > metrics.horizontalAdvance(QStringLiteral("Sawtooth")));
}

// The grid is a window of its own: it takes the control's background and text colour rather than
// the desktop's, hovered and chosen cells in shades of the same.
void TestPopup::gridWearsTheLookOfItsControl()
{
    Popup p(QStringLiteral("Hall 1;Room 1;Stage 1;"));
    // Black behind and before, as the forms set their selectors.
    QPalette black = p.popup->palette();
    // The palette's own foreground is black as well, so cells that took their text colour from it
    // would show black on black; the colour has to come from setButtonTextColor().
    black.setColor(p.popup->backgroundRole(), Qt::black);
    black.setColor(p.popup->foregroundRole(), Qt::black);
    p.popup->setPalette(black);
    p.popup->setButtonTextColor(QColor(0, 255, 255));
    p.popup->setFocusColor(QColor(155, 255, 255));
    p.popup->setSelection(1);
    CPopupItem* grid = p.open();
    QVERIFY(grid);
    // Compared as RGB values: a shade is an HSV colour of the same value.
    const auto colours = [](const QWidget* widget) {
        // Both colours are rebuilt from their RGB value, since QColor's comparison also looks at
        // the colour model and would tell an HSV shade from an equal RGB colour.
        return qMakePair(QColor(widget->palette().color(QPalette::Active, QPalette::Button).rgb()),
                         QColor(widget->palette().color(QPalette::Active, QPalette::ButtonText).rgb()));
    };
    QCOMPARE(grid->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(colours(grid->cell(0)), qMakePair(QColor(Qt::black), QColor(0, 255, 255)));
    // The selected cell has the text colour at half its brightness, 255 / 2 = 127, as its
    // background, and the focus colour as its text.
    QCOMPARE(colours(grid->cell(1)), qMakePair(QColor(0, 127, 127), QColor(155, 255, 255)));
    // The highlighted cell swaps the normal look: the text colour becomes the background and black
    // becomes the text.
    grid->setHighlightedItem(grid->cell(2));
    QCOMPARE(colours(grid->cell(2)), qMakePair(QColor(0, 255, 255), QColor(Qt::black)));
}

void TestPopup::namesFitTheirCells_data()
{
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QSize>("labelSize");
    QTest::addColumn<bool>("fontKept");
    QTest::newRow("short names keep the control's font") << "Thru;Ins A;Ins B" << QSize(77, 18) << true;
    // Effect names that look alike when cut: the grid's font shrinks.
    QTest::newRow("effect names") << "No Effect;Tempo Cross;Tempo Cross 2;Dyna Flanger 1;Harmonic Enh"
                                  << QSize(60, 18) << false;
    // Too long for any font a person reads: the cells widen.
    QTest::newRow("names wider than any font fits")
        << "A very long name of a tuning scale;B" << QSize(37, 16) << false;
}

void TestPopup::namesFitTheirCells()
{
    QFETCH(QString, labels);
    QFETCH(QSize, labelSize);
    QFETCH(bool, fontKept);
    Popup p(labels);
    p.popup->setColumnsCount(7);
    p.popup->setLabelSize(labelSize);
    CPopupItem* grid = p.open();
    QVERIFY(grid);
    // The lists of this test have no trailing semicolon and are not sorted, so name i belongs to
    // cell i and no empty name follows.
    const QStringList names = labels.split(QLatin1Char(';'));
    for (int i = 0; i < names.size(); ++i) {
        const CPopupLabel* cell = grid->cell(i);
        QVERIFY(cell);
        QCOMPARE(cell->height(), labelSize.height());
        // Cells may grow wider than the label size but never narrower, and their height stays
        // fixed.
        QVERIFY(cell->width() >= labelSize.width());
        // Measured with the cell's own font, since that is the one which may have been shrunk. The
        // name is printed when it does not fit.
        QVERIFY2(cell->fontMetrics().horizontalAdvance(names[i]) <= cell->width(), qPrintable(names[i]));
        QCOMPARE(cell->font() == p.popup->font(), fontKept);
    }
}

void TestPopup::images_data()
{
    QTest::addColumn<QPixmap>("image");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<QSize>("size");
    // The popup takes the size of one frame: 40 rows over 2 frames give 20 x 20, replacing the 60
    // x 20 set by the fixture.
    QTest::newRow("two frames") << strip(20, 40, 2) << 2 << true << QSize(20, 20);
    QTest::newRow("three frames") << strip(30, 30, 3) << 3 << true << QSize(30, 10);
    QTest::newRow("missing image") << QPixmap() << 2 << false << QSize(60, 20);
    // 3 rows over 4 frames give a height of 0, so the popup stays a text button and keeps its 60 x
    // 20.
    QTest::newRow("frames of no height") << strip(20, 3, 3) << 4 << false << QSize(60, 20);
    QTest::newRow("no frames") << strip(20, 40, 2) << 0 << false << QSize(60, 20);
}

void TestPopup::images()
{
    QFETCH(QPixmap, image);
    QFETCH(int, frames);
    QFETCH(bool, imageMode);
    QFETCH(QSize, size);
    ConsoleRig rig;
    Popup p(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    p.popup->setnSubImages(frames);
    p.popup->setCombinedImage(image);
    p.bind(rig, kKeyMode);
    QCOMPARE(p.popup->imageMode(), imageMode);
    QCOMPARE(p.popup->size(), size);
    QVERIFY(!p.popup->grab().isNull());
    // Both looks of the toggle state draw; the choice still writes once.
    p.choose(2);
    QVERIFY(!p.popup->grab().isNull());
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d02f7")});
}

// A strip of four 20 x 10 frames: red (on), yellow (off), green (tracking), cyan (disabled).
namespace {

// Opaque colours in the 0xAARRGGBB order of QRgb; the alpha of ff matters because the grabbed
// pixels are compared as whole values.
constexpr QRgb kRed = 0xffff0000, kYellow = 0xffffff00, kGreen = 0xff00ff00, kCyan = 0xff00ffff;

QRgb shownColour(CPopup* popup)
{
    // The middle of a 20 x 10 frame, away from its edges.
    return popup->grab().toImage().pixel(10, 5);
}

QRgb grey(int level)
{
    return qRgb(level, level, level);
}

} // namespace

void TestPopup::imageLookFollowsPressAndChoice_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QRgb>("before");
    QTest::addColumn<QRgb>("whileOpen");
    QTest::addColumn<QRgb>("after");
    QTest::newRow("plain") << false << true << kYellow << kGreen << kRed;
    // Swapping exchanges the on and off frames only; the tracking frame stays green.
    QTest::newRow("swapped rows") << true << true << kRed << kGreen << kYellow;
    // Without the tracking look the popup goes on showing the off frame while the grid is open.
    QTest::newRow("no tracking look") << false << false << kYellow << kYellow << kRed;
}

// The button's frames in image mode: off before, the tracking frame while the grid is open
// (the press lasts until the grid closes), on after a choice, which writes once.
void TestPopup::imageLookFollowsPressAndChoice()
{
    QFETCH(bool, swapped);
    QFETCH(bool, tracking);
    QFETCH(QRgb, before);
    QFETCH(QRgb, whileOpen);
    QFETCH(QRgb, after);
    ConsoleRig rig;
    Popup p(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    p.popup->setimagesSwapped(swapped);
    p.popup->setUseTrackingImage(tracking);
    // With no delay the wait further down ends quickly, but the timer still needs the event loop
    // to run.
    p.popup->setClickDelay(0);
    p.popup->setnSubImages(4);
    p.popup->setCombinedImage(strip(20, 40, 4));
    p.bind(rig, kKeyMode);
    QVERIFY(p.popup->imageMode());
    QCOMPARE(p.popup->size(), QSize(20, 10));
    QCOMPARE(shownColour(p.popup), before);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), p.popup->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No release follows, so the button is still pressed when the tracking frame is checked.
    QCoreApplication::sendEvent(p.popup, &press);
    CPopupItem* grid = p.popup->PopupItem();
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(shownColour(p.popup), whileOpen);
    QVERIFY(rig.port.messages.isEmpty()); // the press writes nothing

    grid->cell(3)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // QTRY_VERIFY processes events while it waits, which lets the click delay run out before the
    // final look is compared.
    QTRY_VERIFY(!p.popup->clickDelayRunning());
    QVERIFY(p.popup->isChecked());
    QCOMPARE(shownColour(p.popup), after);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d03f7")});

    // A refresh shows the new value's name without touching the on/off look or writing.
    rig.port.messages.clear();
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 1, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear();
    p.popup->process(nullptr, 0, 0);
    QCOMPARE(p.popup->currentSelection(), 1);
    // The on look tells that a choice was made and does not depend on the value, so a refresh to 1
    // leaves it unchanged.
    QCOMPARE(shownColour(p.popup), after);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPopup::disabledImageLook_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("hasDisableImage");
    QTest::addColumn<QRgb>("disabled");
    // Without a disabled frame of its own the off frame turns grey.
    QTest::newRow("disabled frame") << 4 << true << kCyan;
    // The strip has no cyan frame here. Yellow (255, 255, 0) with the usual luminance weights
    // gives (0.299 + 0.587) * 255 = 225.9, which agrees with 226.
    QTest::newRow("greyed off frame") << 3 << false << grey(226);
}

void TestPopup::disabledImageLook()
{
    QFETCH(int, frames);
    QFETCH(bool, hasDisableImage);
    QFETCH(QRgb, disabled);
    Popup p(QStringLiteral("Up;Down"));
    p.popup->setHasDisableImage(hasDisableImage);
    p.popup->setnSubImages(frames);
    // The height grows with the number of frames, so each frame stays 20 x 10 and the probed pixel
    // (10, 5) remains its middle.
    p.popup->setCombinedImage(strip(20, 10 * frames, frames));
    QCOMPARE(shownColour(p.popup), kYellow);
    p.popup->setEnabled(false);
    QCOMPARE(shownColour(p.popup), disabled);
    p.popup->setEnabled(true);
    // Enabling must bring the plain off frame back, so the grey look may not overwrite the stored
    // image.
    QCOMPARE(shownColour(p.popup), kYellow);
}

QTEST_MAIN(TestPopup)
#include "tst_popup.moc"
