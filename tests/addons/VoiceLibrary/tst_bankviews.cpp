// The bank views against the real console: the names of a bank, the selection they report and
// iterate (gaps included), the view switch, in-place renaming with its refusals, the Control
// click, the auto-scroll during a drag, and renames arriving from another thread.

#include "appserver.h"
#include "fakedialogs.h"
#include "voicelibraryfixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Chooses the view class for a data row, so that one test body covers both the list and the icon
// view.
enum class Kind { List, Icon };

// Callers get just the interface and fetch the Qt widget behind it through listWidget() when they
// need one.
std::unique_ptr<IVoiceList> makeView(Kind kind, IVoiceListOwner* owner, int bank)
{
    if (kind == Kind::List)
        return std::make_unique<ZListView>(owner, bank);
    return std::make_unique<ZIconView>(owner, bank);
}

// Collects voice numbers in the order the view walks them. next() takes no argument, so the
// position and the filter given to begin() are kept between calls; finish one walk before starting
// another on the same view.
QList<int> iterated(IVoiceList& view, IVoiceList::Items which)
{
    QList<int> voices;
    for (ZVoiceItem* item = view.begin(which); item; item = view.next())
        voices.append(item->voice());
    return voices;
}

using Runs = QList<IVoiceList::VoiceRun>;

} // namespace

// Needed for addColumn<Kind> and QFETCH, which carry the value in a QVariant-like store. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestBankViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test, so the CAppServer instance is in place before
    // a rig is built.
    void initTestCase() { CAppServer::Instance(); }

    // What the views show
    void listViewShowsTheBank();
    void iconViewShowsTheBank();
    // Qt Test pairs a slot with its data by name: the _data slot fills the table, then the test of
    // the same name runs once per row. Rename both together.
    void itemsOfABankThatIsNotEditable_data();
    void itemsOfABankThatIsNotEditable();
    void iconItemHasOnlyItsName();

    // Selection
    void selection_data();
    void selection();
    void iconViewSelectsOneVoice();
    void switchingViewsKeepsTheSelection();
    void controlPressKeepsTheSelection_data();
    void controlPressKeepsTheSelection();

    // Renaming
    void renameInPlace_data();
    void renameInPlace();
    void onlyNamesOfEditableBanksOpenAnEditor_data();
    void onlyNamesOfEditableBanksOpenAnEditor();
    void renameInABankThatIsNotEditable();
    void renameWithoutOwnerOrConsole();
    void renamesFromAnotherThread();

    // Auto-scroll during a drag
    void autoScroll_data();
    void autoScroll();
};

// ---------------------------------------------------------------------------------------------
// What the views show

void TestBankViews::listViewShowsTheBank()
{
    LibraryRig rig;
    // The order matters: the whole bank is named first, then the first three names are replaced.
    // The other way round, nameBank would overwrite "Brass", "Strings" and "Pad".
    rig.nameBank(1, 128);
    rig.nameVoices(1, {"Brass", "Strings", "Pad"});
    ZListView view(&rig.owner, 1);
    view.fillBank(*rig.data);

    QCOMPARE(view.topLevelItemCount(), 128);
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("Voice Name"));
    QCOMPARE(view.headerItem()->text(1), QStringLiteral("No."));
    QCOMPARE(view.headerItem()->text(2), QStringLiteral("Category"));
    QCOMPARE(view.columnWidth(2), 150);
    QVERIFY(!view.header()->sectionsClickable());
    // Numbers are shown from 1 and padded to three characters: voice 0 reads "  1", voice 127
    // reads "128".
    const QStringList first = {view.topLevelItem(0)->text(0), view.topLevelItem(0)->text(1)};
    QCOMPARE(first, (QStringList{"Brass", "  1"}));
    QCOMPARE(view.topLevelItem(2)->text(0), QStringLiteral("Pad"));
    QCOMPARE(view.topLevelItem(127)->text(1), QStringLiteral("128"));
    // The expected category is read from the voice data through the reference argument, so the
    // test holds no category text of its own.
    QString category;
    rig.data->voiceNameCategory(1, 1, category);
    QCOMPARE(view.topLevelItem(1)->text(2), category);
    // The cast crosses from the Qt item to its voice side, and gives null if the row is a plain
    // QTreeWidgetItem.
    auto* item = dynamic_cast<ZVoiceItem*>(view.topLevelItem(2));
    QVERIFY(item);
    QCOMPARE(item->bank(), short(1));
    QCOMPARE(item->voice(), short(2));
    QCOMPARE(item->GetOwner(), static_cast<IVoiceList*>(&view));
    QVERIFY(view.topLevelItem(2)->flags() & Qt::ItemIsEditable);
    QVERIFY(view.topLevelItem(2)->flags() & Qt::ItemIsDragEnabled);
}

void TestBankViews::iconViewShowsTheBank()
{
    LibraryRig rig;
    rig.nameVoices(2, {"Kit A", "Kit B"});
    ZIconView view(&rig.owner, 2);
    view.fillBank(*rig.data);
    QCOMPARE(view.count(), 2); // up to the first voice without a name
    // Emptied first, so that the 32 items counted below can come only from the second fill.
    view.clear();
    // Naming all 32 voices also overwrites the two kit names, which is why they are set again
    // afterwards.
    rig.nameBank(2, 32);
    rig.nameVoices(2, {"Kit A", "Kit B"});
    view.fillBank(*rig.data);

    QCOMPARE(view.count(), 32); // the drum bank
    QCOMPARE(view.item(0)->text(), QStringLiteral("Kit A"));
    QCOMPARE(view.item(1)->text(), QStringLiteral("Kit B"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.flow(), QListView::TopToBottom);
    QCOMPARE(view.gridSize().width(), 100);
    QVERIFY(view.item(1)->flags() & Qt::ItemIsEditable);
    QVERIFY(view.item(1)->flags() & Qt::ItemIsDropEnabled);
}

void TestBankViews::itemsOfABankThatIsNotEditable_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("list") << Kind::List;
    QTest::newRow("icon") << Kind::Icon;
}

void TestBankViews::itemsOfABankThatIsNotEditable()
{
    QFETCH(Kind, kind);
    LibraryRig rig;
    const int presets = 6;
    // Checks the premise: were bank 6 editable in the definition set, the test would stop here and
    // not at the flags.
    QVERIFY(!rig.data->isBankEditable(presets));
    rig.nameBank(presets, 3);
    auto view = makeView(kind, &rig.owner, presets);
    view->fillBank(*rig.data);
    ZVoiceItem* item = view->begin();
    QVERIFY(item);
    // Tree and list items have no common Qt base class that offers flags(), so the cast has to
    // follow the kind of view.
    const Qt::ItemFlags flags = kind == Kind::List
        ? dynamic_cast<QTreeWidgetItem*>(item)->flags()
        : dynamic_cast<QListWidgetItem*>(item)->flags();
    QVERIFY(!(flags & Qt::ItemIsEditable));
}

void TestBankViews::iconItemHasOnlyItsName()
{
    ZIconView view;
    auto* item = new ZIconViewItem(&view, QStringLiteral("Lead"), 0, 4);
    // An icon item has a single text. Column 1 is ignored, and only column 0 changes the name, as
    // the next two steps show.
    item->SetText(1, QStringLiteral("Other"));
    QCOMPARE(item->text(), QStringLiteral("Lead"));
    item->SetText(0, QStringLiteral("Bass"));
    QCOMPARE(item->text(), QStringLiteral("Bass"));
    QCOMPARE(item->GetOwner(), static_cast<IVoiceList*>(&view));
    const ZIconViewItem orphan(nullptr, QStringLiteral("Solo"), 0, 0);
    QCOMPARE(orphan.GetOwner(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Selection

void TestBankViews::selection_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<Runs>("runs");

    // Without a range, first is INT_MAX and last is -1, so a loop from first to last makes no
    // step.
    QTest::newRow("nothing") << QList<int>{} << INT_MAX << -1 << Runs{};
    QTest::newRow("one") << QList<int>{6} << 6 << 6 << Runs{{6, 6}};
    QTest::newRow("consecutive") << QList<int>{3, 4, 5} << 3 << 5 << Runs{{3, 5}};
    // Voices 3 to 6 are not selected: no range, and nothing walks them.
    QTest::newRow("gap") << QList<int>{2, 7} << INT_MAX << -1 << Runs{{2, 2}, {7, 7}};
    // Chosen out of order on purpose: sorted, the voices are 0, 1, 4, 9, 10, which split into the
    // runs 0-1, 4-4 and 9-10.
    QTest::newRow("runs") << QList<int>{9, 0, 1, 10, 4} << INT_MAX << -1
                          << Runs{{0, 1}, {4, 4}, {9, 10}};
}

void TestBankViews::selection()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(Runs, runs);
    LibraryRig rig;
    rig.nameBank(0, 128);
    ZListView view(&rig.owner, 0);
    view.fillBank(*rig.data);
    view.selectVoices(selected);

    // No row expects 0 for either end, so a call that leaves these variables untouched fails in
    // every row.
    int reportedFirst = 0;
    int reportedLast = 0;
    view.getSelectedRange(reportedFirst, reportedLast);
    QCOMPARE(reportedFirst, first);
    QCOMPARE(reportedLast, last);
    // The view is expected to report voices in ascending order, whatever the order in which they
    // were selected.
    QList<int> ascending = selected;
    std::sort(ascending.begin(), ascending.end());
    QCOMPARE(view.selectedVoices(), ascending);
    QCOMPARE(view.selectedRuns(), runs);
    QCOMPARE(iterated(view, IVoiceList::Items::Selected), ascending);
    // Walks everything straight after a walk of the selection: the earlier filter must not carry
    // over into a new begin().
    QCOMPARE(iterated(view, IVoiceList::Items::All).size(), 128);

    view.clearSelection();
    QCOMPARE(iterated(view, IVoiceList::Items::Selected), QList<int>{});
}

void TestBankViews::iconViewSelectsOneVoice()
{
    LibraryRig rig;
    rig.nameBank(1, 20);
    ZIconView view(&rig.owner, 1);
    view.fillBank(*rig.data);
    // With single selection the first voice of the argument wins, not the lowest: {7, 2} selects
    // 7, and the range becomes 7 to 7.
    view.selectVoices({7, 2});
    QCOMPARE(view.selectedVoices(), QList<int>{7});
    int first = 0;
    int last = 0;
    view.getSelectedRange(first, last);
    QCOMPARE(first, 7);
    QCOMPARE(last, 7);
    QCOMPARE(dynamic_cast<ZVoiceItem*>(view.currentItem())->voice(), short(7));
}

// The window rebuilds its tabs in the other kind of view and hands the selection over.
void TestBankViews::switchingViewsKeepsTheSelection()
{
    LibraryRig rig;
    rig.nameBank(0, 20);
    ZListView list(&rig.owner, 0);
    list.fillBank(*rig.data);
    list.selectVoices({5});
    ZIconView icons(&rig.owner, 0);
    icons.fillBank(*rig.data);
    icons.selectVoices(list.selectedVoices());
    QCOMPARE(icons.selectedVoices(), QList<int>{5});

    // The way back uses a different voice and a new list view, so the 5 from the first half cannot
    // pass for a result.
    icons.selectVoices({11});
    ZListView listAgain(&rig.owner, 0);
    listAgain.fillBank(*rig.data);
    listAgain.selectVoices(icons.selectedVoices());
    QCOMPARE(listAgain.selectedVoices(), QList<int>{11});
    QCOMPARE(dynamic_cast<ZVoiceItem*>(listAgain.currentItem())->voice(), short(11));
}

void TestBankViews::controlPressKeepsTheSelection_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("list") << Kind::List;
    QTest::newRow("icon") << Kind::Icon;
}

void TestBankViews::controlPressKeepsTheSelection()
{
    QFETCH(Kind, kind);
    LibraryRig rig;
    rig.nameBank(0, 20);
    auto view = makeView(kind, &rig.owner, 0);
    view->fillBank(*rig.data);
    auto* widget = qobject_cast<QAbstractItemView*>(view->listWidget());
    widget->resize(160, 100);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    view->selectVoices({1});
    // The rectangle is in viewport coordinates, hence the mouse events below go to viewport().
    // Voice 3 must be visible in the small window for the press to hit it.
    const QPoint onVoice3 = widget->visualRect(widget->model()->index(3, 0)).center();
    // The string form is needed because the widget is held as a QAbstractItemView, which does not
    // declare this signal.
    QSignalSpy changes(widget, SIGNAL(signalPossibleSelectionChange()));

    // Press and release are sent apart so that the state between them can be checked: a Control
    // press neither changes the selection nor signals.
    QTest::mousePress(widget->viewport(), Qt::LeftButton, Qt::ControlModifier, onVoice3);
    QCOMPARE(view->selectedVoices(), QList<int>{1});
    QCOMPARE(changes.size(), 0);
    // The signal comes on release even though voice 1 is still the selection; it announces a
    // possible change, not an actual one.
    QTest::mouseRelease(widget->viewport(), Qt::LeftButton, Qt::ControlModifier, onVoice3);
    QCOMPARE(view->selectedVoices(), QList<int>{1});
    QCOMPARE(changes.size(), 1);

    // A plain click selects voice 3 and adds exactly one signal, taking the count from 1 to 2.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, onVoice3);
    QCOMPARE(view->selectedVoices(), QList<int>{3});
    QCOMPARE(changes.size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Renaming

void TestBankViews::renameInPlace_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");

    QTest::newRow("list: a name") << Kind::List << "Brass" << "Brass" << false;
    QTest::newRow("list: spaces inside") << Kind::List << "Two  Words" << "Two  Words" << false;
    // Empty and blank input is replaced by "Untitled" without a warning, whereas spaces between
    // words are kept as typed.
    QTest::newRow("list: empty") << Kind::List << "" << "Untitled" << false;
    QTest::newRow("list: spaces only") << Kind::List << "   " << "Untitled" << false;
    // The yen sign is accepted and stored as a backslash, code 0x5C, the place the yen sign takes
    // in the Japanese JIS X 0201 set.
    QTest::newRow("list: yen sign") << Kind::List << QStringLiteral("A\u00a5B") << "A\\B" << false;
    // A character that ASCII cannot hold refuses the whole name: the old one stays and the user is
    // warned.
    QTest::newRow("list: e acute") << Kind::List << QStringLiteral("Caf\u00e9") << "Old" << true;
    QTest::newRow("list: kana") << Kind::List << QStringLiteral("\u30a2") << "Old" << true;
    QTest::newRow("icon: a name") << Kind::Icon << "Brass" << "Brass" << false;
    QTest::newRow("icon: empty") << Kind::Icon << "" << "Untitled" << false;
    QTest::newRow("icon: e acute") << Kind::Icon << QStringLiteral("Caf\u00e9") << "Old" << true;
}

// The user edits the name of voice 4 in place and presses Return.
void TestBankViews::renameInPlace()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    FakeDialogs dialogs;
    LibraryRig rig;
    // Voices 0 to 3 need names too, because filling ends at the first voice without one and voice
    // 4 would get no item.
    rig.nameVoices(1, {"A", "B", "C", "D", "Old"});
    auto view = makeView(kind, &rig.owner, 1);
    view->fillBank(*rig.data);
    auto* widget = qobject_cast<QAbstractItemView*>(view->listWidget());
    widget->resize(160, 100);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));

    const QModelIndex name = widget->model()->index(4, 0);
    widget->setCurrentIndex(name);
    widget->edit(name);
    auto* editor = widget->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event queue

    // Data and view are both checked: after a refusal the item must show the old name again, not
    // the typed text.
    QCOMPARE(rig.nameOf(1, 4), stored);
    QCOMPARE(widget->model()->index(4, 0).data().toString(), stored);
    // The owner is told of voice 4 exactly once in every row, including those where the name was
    // refused.
    QCOMPARE(rig.owner.changes, (QList<QPair<int, int>>{{1, 4}}));
    QCOMPARE(dialogs.messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(dialogs.messages.first().caption, QStringLiteral("KT5/KT7 Editor"));
        QCOMPARE(dialogs.messages.first().text, QStringLiteral("Use the ASCII characters only"));
        QCOMPARE(dialogs.messages.first().icon, QMessageBox::Warning);
        QCOMPARE(dialogs.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(dialogs.messages.first().parent, &rig.owner);
    }
    QCOMPARE(rig.nameOf(1, 3), QStringLiteral("D"));
}

void TestBankViews::onlyNamesOfEditableBanksOpenAnEditor_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    QTest::newRow("user bank, name") << 0 << 0 << true;
    QTest::newRow("user bank, number") << 0 << 1 << false;
    QTest::newRow("user bank, category") << 0 << 2 << false;
    QTest::newRow("preset bank, name") << 6 << 0 << false;
}

void TestBankViews::onlyNamesOfEditableBanksOpenAnEditor()
{
    QFETCH(int, bank);
    QFETCH(int, column);
    QFETCH(bool, opens);
    LibraryRig rig;
    rig.nameBank(bank, 5);
    ZListView view(&rig.owner, bank);
    view.fillBank(*rig.data);
    view.resize(160, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // ignoreMessage also fails the test if the message never comes, so it is set just for the
    // refused name in bank 6.
    if (!opens && column == 0) // Qt's word for an item that cannot be edited
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    view.edit(view.model()->index(2, column));
    QCOMPARE(view.findChild<QLineEdit*>() != nullptr, opens);
}

void TestBankViews::renameInABankThatIsNotEditable()
{
    FakeDialogs dialogs;
    LibraryRig rig;
    const int presets = 6;
    rig.nameBank(presets, 3, QStringLiteral("Preset"));
    const QString before = rig.nameOf(presets, 0);
    ZListView view(&rig.owner, presets);
    view.fillBank(*rig.data);
    // Called directly, since the item flags would keep an editor from opening. The refusal is
    // silent: no message box appears.
    view.RenameItem(presets, 0, QStringLiteral("Mine"));
    QCOMPARE(rig.nameOf(presets, 0), before);
    QCOMPARE(view.topLevelItem(0)->text(0), before);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestBankViews::renameWithoutOwnerOrConsole()
{
    LibraryRig rig;
    rig.nameVoices(0, {"Keep"});
    ZListView orphan; // the import dialog's kind: no owner
    orphan.RenameItem(0, 0, QStringLiteral("Lost"));
    QCOMPARE(rig.nameOf(0, 0), QStringLiteral("Keep"));

    TOwnerWindow unconnected(nullptr);
    ZListView view(&unconnected, 0);
    view.RenameItem(0, 0, QStringLiteral("Lost"));
    QCOMPARE(rig.nameOf(0, 0), QStringLiteral("Keep"));
    // With an owner but no console nothing is stored, yet the owner still hears of the change.
    QCOMPARE(unconnected.changes, (QList<QPair<int, int>>{{0, 0}}));
}

// Another thread renames every voice of the drum bank while the GUI thread keeps walking the
// view: each rename runs on the GUI thread, none is lost.
void TestBankViews::renamesFromAnotherThread()
{
    LibraryRig rig;
    rig.nameBank(2, 32);
    ZListView view(&rig.owner, 2);
    view.fillBank(*rig.data);
    const int voices = view.topLevelItemCount();
    // Atomic because the renaming thread sets it while the GUI thread polls it without a lock.
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        for (int voice = 0; voice < voices; ++voice)
            view.RenameItem(2, voice, QStringLiteral("T%1").arg(voice));
        done = true;
    });
    while (!done) {
        // Renames handed to the GUI thread are carried out while events are processed, so they
        // fall between two walks and not inside one.
        QCoreApplication::processEvents();
        QCOMPARE(iterated(view, IVoiceList::Items::All).size(), voices);
    }
    renamer.join();
    // The flag says that the last call has returned, not that its event was handled; this delivers
    // whatever is still queued.
    QCoreApplication::sendPostedEvents();

    QCOMPARE(rig.owner.changes.size(), voices);
    for (int voice = 0; voice < voices; ++voice) {
        QCOMPARE(rig.nameOf(2, voice), QStringLiteral("T%1").arg(voice));
        QCOMPARE(view.topLevelItem(voice)->text(0), QStringLiteral("T%1").arg(voice));
    }
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll

void TestBankViews::autoScroll_data()
{
    QTest::addColumn<int>("dx"); // from the viewport's left edge
    QTest::addColumn<int>("dy"); // from its top edge (negative: above), or from the bottom edge
    QTest::addColumn<bool>("fromBottom");
    QTest::addColumn<int>("scrolled");

    // Above the viewport the scrolling zone lies outside the edge: 1 and 10 pixels scroll, 15 is
    // too far. At the bottom it lies inside: 5 pixels before the edge scroll, the edge itself does
    // not.
    QTest::newRow("10 above the top") << 50 << -10 << false << -40;
    QTest::newRow("1 above the top") << 50 << -1 << false << -40;
    QTest::newRow("on the top edge") << 50 << 0 << false << 0;
    QTest::newRow("15 above the top") << 50 << -15 << false << 0;
    QTest::newRow("5 inside the bottom") << 50 << -5 << true << 40;
    QTest::newRow("on the bottom edge") << 50 << 0 << true << 0;
    // The height alone would scroll, as in the first row; the position left of the viewport
    // prevents it.
    QTest::newRow("left of the viewport") << -2 << -10 << false << 0;
}

void TestBankViews::autoScroll()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, fromBottom);
    QFETCH(int, scrolled);
    LibraryRig rig;
    rig.nameBank(0, 128);
    ZListView view(&rig.owner, 0);
    view.fillBank(*rig.data);
    view.resize(160, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();
    // Leaves room both ways: one step ends at 160 or 240. Both exceed the 128 rows, so the bar has
    // to count pixels, not rows.
    bar->setValue(200);

    // geometry() is in the view's coordinates, so top() includes the header's height. QRect's
    // bottom() is the last pixel row inside, top() + height() - 1.
    const QRect area = view.viewport()->geometry();
    const QPoint point(area.left() + dx, (fromBottom ? area.bottom() : area.top()) + dy);
    view.doDragAutoScroll(point);
    // May be null when no scrolling was started, hence the guards on it below.
    auto* timer = view.findChild<QTimer*>();
    QCOMPARE(timer && timer->isActive(), scrolled != 0);
    QCOMPARE(view.scrollsUp(), scrolled < 0);
    QCOMPARE(view.scrollsDown(), scrolled > 0);
    if (timer)
        QCOMPARE(timer->interval(), 100);
    // Called by hand, and no events are processed in between, so exactly one step of 40 is
    // measured without waiting for the 100 ms interval.
    view.scrollTimerDone(); // one step of the timer
    QCOMPARE(bar->value(), 200 + scrolled);

    // Leaving (or dropping) stops the scrolling.
    view.doDragAutoScroll(QPoint());
    // The null point given above means that the drag is over; a further step by hand must then
    // leave the bar where it was.
    QVERIFY(!timer || !timer->isActive());
    view.scrollTimerDone();
    QCOMPARE(bar->value(), 200 + scrolled);
}

// Supplies main() with a QApplication, which widgets require. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBankViews)
#include "tst_bankviews.moc"
