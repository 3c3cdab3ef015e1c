// The pull-down menu label: menu texts with doubled ampersands, check marks, sorted menu ids;
// bound to the console, a refresh or a new item list writes nothing and a choice writes once
// (the bytes at the port), entries without a value are disabled and write nothing, and the
// parameter's minimum is taken whenever the label shows a value. The menu opens without
// blocking; image mode steps through its frames and falls back to text with a broken strip.

#include "appserver.h"
#include "consolerig.h"
#include "listcontrolcases.h"
#include "menuobject.h"
#include "pulldownmenu.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace ListControlCases;

// A label in a shown window, built anew in each test. The window is declared first because the
// label's initialiser needs it as parent, and it deletes the label when it is destroyed. The 80x20
// size is what the text-mode tests rely on.
struct Label {
    QWidget window;
    CPullDownMenu* label = new CPullDownMenu(&window, "label");

    Label()
    {
        label->setGeometry(0, 0, 80, 20);
        window.resize(200, 100);
        window.show();
    }
    // Connects the label to a parameter and makes it refresh once through process(). The port is
    // cleared last, so whatever a test finds there afterwards was sent after binding.
    void bind(ConsoleRig& rig, const QString& address)
    {
        label->setNamedAddress(address);
        rig.api()->MAPI_assignServerChannel(label, kServerChannel);
        label->process(nullptr, 0, 0);
        rig.port.messages.clear();
    }
    // Gives the raw action texts in menu order, with ampersands still doubled, unlike shownText().
    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction* action : label->menu()->actions())
            texts << action->text();
        return texts;
    }
    QList<int> checkedIds() const
    {
        QList<int> ids;
        for (const int id : label->menu()->ids())
            if (label->menu()->isItemChecked(id))
                ids << id;
        return ids;
    }
    // Chooses an entry as the menu does when it is activated.
    void choose(int id) { label->menu()->actionForId(id)->trigger(); }
};

} // namespace

// Most tests pair a Label with a ConsoleRig: the label is bound to a parameter, driven through its
// menu or its slots, and judged by its selection and by the exact messages left at the port. Tests
// of plain menu behaviour use the Label alone. In the expected messages the byte before f7 carries
// the value written.
class TestPullDownMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void menuTextsDoubleAmpersands_data();
    void menuTextsDoubleAmpersands();
    void checkMarks_data();
    void checkMarks();
    void refreshAndNewListWriteNothingAndChoiceWritesOnce();
    void sortedIdsWriteTheirGivenPositions();
    void entriesWithoutValueAreDisabled_data();
    void entriesWithoutValueAreDisabled();
    void minimumIsTakenAlsoWhenTheListCameFirst();
    void valueOutsideTheListKeepsTheSelection();
    void emptyListsClearTheMenu_data();
    void emptyListsClearTheMenu();
    void menuOpensWithoutBlocking();
    void imageModeStepsThroughFrames();
    void brokenStripShowsText_data();
    void brokenStripShowsText();
};

void TestPullDownMenu::menuTextsDoubleAmpersands_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("menuTexts");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ampersand") << "R&D;X" << QStringList{"R&&D", "X"} << "R&D";
    // Each ampersand is doubled by itself, so two become four in the menu while the label still
    // shows two.
    QTest::newRow("two") << "&&;Rock & Roll" << QStringList{"&&&&", "Rock && Roll"} << "&&";
    // The separator at the end adds no third entry.
    QTest::newRow("none") << "Off;On;" << QStringList{"Off", "On"} << "Off";
}

void TestPullDownMenu::menuTextsDoubleAmpersands()
{
    QFETCH(QString, items);
    QFETCH(QStringList, menuTexts);
    QFETCH(QString, shown);
    Label l;
    l.label->setMenuItemList(items);
    QCOMPARE(l.menuTexts(), menuTexts);
    // Nothing has been chosen yet, so the label shows its first entry.
    QCOMPARE(l.label->shownText(), shown);
    // The expected text is split and joined again because the label need not return the string
    // exactly as it was given, for instance with a separator at its end.
    QCOMPARE(l.label->menuItemList(), TValueList::split(items).join(';'));
    QCOMPARE(l.label->menu()->objectName(), QStringLiteral("popup"));
    QVERIFY(!l.label->grab().isNull());
}

void TestPullDownMenu::checkMarks_data()
{
    QTest::addColumn<bool>("wantCheck");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("checked");
    QTest::newRow("checked") << true << 2 << QList<int>{2};
    QTest::newRow("first") << true << 0 << QList<int>{0};
    QTest::newRow("unchecked") << false << 2 << QList<int>{};
}

void TestPullDownMenu::checkMarks()
{
    QFETCH(bool, wantCheck);
    QFETCH(int, chosen);
    QFETCH(QList<int>, checked);
    Label l;
    l.label->setMenuItemList(QStringLiteral("Up;Down;UpDown;Random;"));
    l.label->setWantCheck(wantCheck);
    // Entry 1 is chosen first so that the mark has to move: after 1 and then 2, only id 2 may be
    // checked. A mark left behind on 1 would show up in checkedIds().
    l.choose(1);
    l.choose(chosen);
    QCOMPARE(l.checkedIds(), checked);
    QCOMPARE(l.label->selectedItem(), chosen);
    // Switching the flag must update the menu that already exists, without a new choice: the mark
    // disappears in the checked rows and appears on the chosen entry in the unchecked one.
    l.label->setWantCheck(!wantCheck);
    QCOMPARE(l.checkedIds(), wantCheck ? QList<int>{} : QList<int>{chosen});
}

void TestPullDownMenu::refreshAndNewListWriteNothingAndChoiceWritesOnce()
{
    ConsoleRig rig;
    // The parameter holds 3 before the label exists, so a label that wrote its own starting entry
    // would be noticed.
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 3, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear();
    Label l;
    QSignalSpy changed(l.label, &CPullDownMenu::valueChanged);
    l.bind(rig, kKeyMode);
    l.label->setMenuItemList(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    // The list arrives after binding, and the label must look the value up again: 3 is "Random".
    QCOMPARE(l.label->selectedItem(), 3);
    QCOMPARE(l.label->shownText(), QStringLiteral("Random"));
    QCOMPARE(l.checkedIds(), QList<int>{3});
    QVERIFY(rig.port.messages.isEmpty());

    // Another writer: shown, not written back.
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 1, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    QCOMPARE(l.label->selectedItem(), 1);
    // Exactly one message is expected, the other writer's own. A label that echoed the value would
    // add a second.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d01f7")});
    rig.port.messages.clear();

    // A second list with the same text changes nothing; a new one re-reads the value silently.
    const int announced = int(changed.size());
    l.label->setMenuItemList(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    QCOMPARE(changed.size(), announced);
    l.label->setMenuItemList(QStringLiteral("up;down;updown;random;chord"));
    // The parameter still holds 1, so the new list shows its second entry.
    QCOMPARE(l.label->shownText(), QStringLiteral("down"));
    QVERIFY(rig.port.messages.isEmpty());

    l.choose(4);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d04f7")});
    // The signal carries the entry chosen, here 4, the same number as the value byte because this
    // parameter starts at 0.
    QCOMPARE(changed.last().at(0).toInt(), 4);
    QCOMPARE(l.checkedIds(), QList<int>{4});
    // The current entry again: nothing.
    l.choose(4);
    QCOMPARE(rig.port.messages.size(), 1);
}

void TestPullDownMenu::sortedIdsWriteTheirGivenPositions()
{
    ConsoleRig rig;
    Label l;
    // Sorting changes the menu order but not what an entry stands for. "10;2;33" has positions 0,
    // 1, 2; sorted as numbers it reads 2, 10, 33, so ids 0, 1, 2 stand for positions 1, 0, 2. With
    // a minimum of 0x34 they write 0x35, 0x34 and 0x36.
    l.label->setSorted(true);
    l.bind(rig, kEqLowGain);
    l.label->setMenuItemList(QStringLiteral("10;2;33"));
    // The order is numeric; compared as text, "10" would come before "2".
    QCOMPARE(l.menuTexts(), (QStringList{"2", "10", "33"}));
    // The entry "2" has id 0 and stands for entry 1: minimum + 1.
    l.choose(0);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040704135f7")});
    QCOMPARE(l.label->shownText(), QStringLiteral("2"));
    l.choose(1);
    QCOMPARE(rig.port.messages.last(), QByteArray::fromHex("f043107f0040704134f7"));
    l.choose(2);
    QCOMPARE(rig.port.messages.last(), QByteArray::fromHex("f043107f0040704136f7"));
    QCOMPARE(rig.port.messages.size(), 3);
}

void TestPullDownMenu::entriesWithoutValueAreDisabled_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("items");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QList<int>>("disabled");
    // Of the three items only "5" counts as a plain number; "x" and "07", with its leading zero,
    // do not, which leaves two ids disabled.
    QTest::newRow("sorted, not plain numbers") << kEqLowGain << "x;5;07" << true
                                               << QList<int>{0, 2};
    QTest::newRow("sorted, only non-numbers") << kEqLowGain << "a;b" << true << QList<int>{0, 1};
    // The key mode parameter has five values, 0 to 4, so of seven items the last two, ids 5 and 6,
    // have nothing to write.
    QTest::newRow("more items than values") << kKeyMode << "A;B;C;D;E;F;G" << false
                                            << QList<int>{5, 6};
}

void TestPullDownMenu::entriesWithoutValueAreDisabled()
{
    QFETCH(QString, address);
    QFETCH(QString, items);
    QFETCH(bool, sorted);
    QFETCH(QList<int>, disabled);
    ConsoleRig rig;
    Label l;
    l.label->setSorted(sorted);
    l.bind(rig, address);
    l.label->setMenuItemList(items);
    // Read after the list is set, as the reference that the attempts below must not change.
    const int selected = l.label->selectedItem();
    for (const int id : disabled) {
        QVERIFY(!l.label->menu()->actionForId(id)->isEnabled());
        // Three ways to a disabled entry are tried. Qt itself ignores trigger() on a disabled
        // action, but indexChanged() and setCurrentImage() go straight to the label, which has to
        // refuse the id on its own.
        l.choose(id);
        l.label->indexChanged(id);
        l.label->setCurrentImage(id);
        QCOMPARE(l.label->selectedItem(), selected);
    }
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPullDownMenu::minimumIsTakenAlsoWhenTheListCameFirst()
{
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(kElement, kEqLowGainParam, kChannel, 0x35, ~0u,
                                IMemAPI::ePostNothing);
    Label l;
    // With the list set before the address, the label cannot yet know the parameter's minimum. If
    // it took the minimum only while setting a list, the value 0x35 would not map to entry 1,
    // "-5dB", after binding.
    l.label->setMenuItemList(QStringLiteral("-6dB;-5dB;-4dB"));
    l.bind(rig, kEqLowGain);
    QCOMPARE(l.label->shownText(), QStringLiteral("-5dB"));
    l.choose(2);
    // Writing uses the same minimum: entry 2 becomes 0x34 + 2 = 0x36.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040704136f7")});
}

void TestPullDownMenu::valueOutsideTheListKeepsTheSelection()
{
    ConsoleRig rig;
    Label l;
    l.bind(rig, kKeyMode);
    l.label->setMenuItemList(QStringLiteral("Off;On;"));
    // Moves the selection away from the first entry, so that keeping it can be told apart from
    // falling back to 0.
    l.choose(1);
    rig.port.messages.clear();
    rig.api()->MAPI_setIndParam(kElement, kKeyModeParam, kChannel, 4, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear(); // the other writer's message
    // The refresh finds the value 4, for which a list of two has no entry. The label keeps "On"
    // and must not write 1 back over the other writer's value.
    l.label->process(nullptr, 0, 0);
    QCOMPARE(l.label->selectedItem(), 1);
    QCOMPARE(l.label->shownText(), QStringLiteral("On"));
    // One index past the end and one before the start: both are ignored.
    l.label->indexChanged(7);
    l.label->indexChanged(-1);
    QCOMPARE(l.label->selectedItem(), 1);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPullDownMenu::emptyListsClearTheMenu_data() { addEmptyListRows(); }

void TestPullDownMenu::emptyListsClearTheMenu()
{
    QFETCH(QString, list);
    QFETCH(bool, sorted);
    ConsoleRig rig;
    Label l;
    l.label->setSorted(sorted);
    l.bind(rig, kKeyMode);
    // A filled list comes first, so that the empty one has entries to remove.
    l.label->setMenuItemList(QStringLiteral("A;B;C"));
    l.label->setMenuItemList(list);
    QCOMPARE(l.label->items(), 0);
    QVERIFY(l.label->menu()->actions().isEmpty());
    // With no items even index 0 is out of range, and stepping up or down has nowhere to go. None
    // of these calls, nor the refresh, may write or bring back a text.
    l.label->indexChanged(0);
    l.label->incMenu();
    l.label->decMenu();
    l.label->process(nullptr, 0, 0);
    QVERIFY(l.label->shownText().isEmpty());
    QVERIFY(rig.port.messages.isEmpty());
}

void TestPullDownMenu::menuOpensWithoutBlocking()
{
    Label l;
    l.label->setMenuItemList(QStringLiteral("Off;On;"));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), l.label->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so a menu that blocked while open would
    // hold the test at the left press below.
    QCoreApplication::sendEvent(l.label, &right);
    QVERIFY(!l.label->menu()->isVisible());
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), l.label->mapToGlobal(QPointF(5, 5)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(l.label, &left);
    QVERIFY(l.label->menu()->isVisible());
    QCOMPARE(l.label->menu()->owner(), l.label);
    // The menu's top left corner sits at the label's bottom left corner, 20 pixels below its top.
    QCOMPARE(l.label->menu()->pos(), l.label->mapToGlobal(QPoint(0, l.label->height())));
    // The release of the opening press, outside the menu, neither chooses nor closes.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-20, -20), QPointF(0, 0),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(l.label->menu(), &release);
    QVERIFY(l.label->menu()->isVisible());
    l.label->menu()->hide();

    // Keys open it only with the focus frame on.
    l.window.activateWindow();
    // Without an active window the label would not really get the focus, and the check that Space
    // opens nothing would prove little.
    QVERIFY(QTest::qWaitForWindowActive(&l.window));
    l.label->setFocus();
    QTest::keyClick(l.label, Qt::Key_Space);
    QVERIFY(!l.label->menu()->isVisible());
    l.label->setEnableFocusRect(true);
    l.label->setFocus();
    QTest::keyClick(l.label, Qt::Key_Return);
    QVERIFY(l.label->menu()->isVisible());
    // Keyboard choice in the open menu.
    QTest::keyClick(l.label->menu(), Qt::Key_Down);
    QTest::keyClick(l.label->menu(), Qt::Key_Return);
    QVERIFY(!l.label->menu()->isVisible());
    // Which entry Down reaches is left open; the menu has to close and a valid entry has to be
    // selected.
    QVERIFY(l.label->selectedItem() >= 0);
}

void TestPullDownMenu::imageModeStepsThroughFrames()
{
    ConsoleRig rig;
    Label l;
    // The frame count is set before the strip, which is then divided by it: 36 pixels of height
    // over 3 frames gives 12. The label takes the frame size, 24x12, in place of 80x20.
    l.label->setnSubImages(3);
    l.label->setCombinedImage(strip(24, 36, 3));
    l.bind(rig, kKeyMode);
    QVERIFY(l.label->imageMode());
    QCOMPARE(l.label->size(), QSize(24, 12));
    QCOMPARE(l.label->currentId(), 0);
    // Frames are numbered 0 to 2, so 3 is one past the end and neither changes the picture nor
    // writes.
    l.label->setCurrentImage(3); // no such frame
    QCOMPARE(l.label->currentId(), 0);
    QVERIFY(rig.port.messages.isEmpty());
    QList<int> ids;
    for (int i = 0; i < 4; ++i) {
        // Each step goes to the next frame and writes its number. From 0 the steps give 1, 2, 0,
        // 1: it wraps after the third frame, although the parameter itself has more values.
        l.label->toggleImage();
        ids << l.label->currentId();
    }
    QCOMPARE(ids, (QList<int>{1, 2, 0, 1}));
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{QByteArray::fromHex("f043107f0040701d01f7"),
                                QByteArray::fromHex("f043107f0040701d02f7"),
                                QByteArray::fromHex("f043107f0040701d00f7"),
                                QByteArray::fromHex("f043107f0040701d01f7")}));
    QVERIFY(!l.label->grab().isNull());
}

void TestPullDownMenu::brokenStripShowsText_data()
{
    QTest::addColumn<QPixmap>("image");
    QTest::addColumn<int>("frames");
    QTest::newRow("missing image") << QPixmap() << 3;
    // Two pixels of height shared by three frames leave 0 whole pixels for each, so no frame can
    // be drawn.
    QTest::newRow("frames of no height") << strip(24, 2, 2) << 3;
}

void TestPullDownMenu::brokenStripShowsText()
{
    QFETCH(QPixmap, image);
    QFETCH(int, frames);
    ConsoleRig rig;
    Label l;
    l.label->setnSubImages(frames);
    l.label->setCombinedImage(image);
    l.bind(rig, kKeyMode);
    l.label->setMenuItemList(QStringLiteral("Up;Down;UpDown;Random;Chord;"));
    QVERIFY(!l.label->imageMode());
    // The broken strip must not resize the label, which keeps the geometry from Label's
    // constructor.
    QCOMPARE(l.label->size(), QSize(80, 20));
    // The text fallback is a working control, not just a display: the choice is shown and written
    // once, with the value 2.
    l.choose(2);
    QCOMPARE(l.label->shownText(), QStringLiteral("UpDown"));
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040701d02f7")});
    QVERIFY(!l.label->grab().isNull());
}

QTEST_MAIN(TestPullDownMenu)
#include "tst_pulldownmenu.moc"
