// The voice library window on the real console: its tabs, the view switch, in-place renaming,
// the "&Edit", "&File", "&Setup" and "&Windows" popups it keeps, opening a voice (with the store
// question), Initialize and Copy of a selection with gaps, the context menu, and refreshes from
// other threads (merged, never lost).

#include "appserver.h"
#include "moduleguids.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <thread>

namespace {

using TOpened = QPair<QUuid, int>;
// The monitor transmission's editor, as the shell is asked for it.
const TOpened kTransmission{VoiceLibraryModule::guid,
                            VoiceLibraryModule::kMonitorTransmissionEditor};
using Changes = QList<QPair<int, int>>;

// Gives the item view behind a voice list, so a test can reach its model and start an in-place
// edit. The cast yields null when listWidget() is not an item view.
QAbstractItemView* widgetOf(IVoiceList* view)
{
    return qobject_cast<QAbstractItemView*>(view->listWidget());
}

// Runs the window's context menu on an item and chooses the entry with this text (empty: closes
// the menu without a choice) once it shows.
void chooseFromContextMenu(VoiceLibrary& window, ZVoiceItem* item, const QString& entry)
{
    // The timer is set before the menu is launched because its lambda has to run while the menu is
    // up; by the time launchContextMenuImpl returns, the menu is closed again. The entry text is
    // captured by value, and the window serves as context object, so the call is dropped if the
    // window goes first.
    QTimer::singleShot(0, &window, [&window, entry] {
        auto* menu = window.findChild<QMenu*>();
        // Without a menu among the window's children nothing is triggered, and the checks after
        // the call then see an unchanged window.
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (!entry.isEmpty() && action->text() == entry)
                action->trigger();
        // Closing comes after the loop and also when no entry matched, so that a wrong or empty
        // text does not leave the test waiting in an open menu.
        menu->close();
    });
    // The position is a null QPoint: the choice is made through the actions and not through the
    // mouse, so it does not matter where the menu appears.
    window.launchContextMenuImpl(item, QPoint());
}

// Writes a menu as one text per entry, so a whole menu compares against a string list. A separator
// becomes "-", a disabled "&Copy" becomes "&Copy off", and a checked "Details" becomes "Details
// marked"; " off" comes before " marked" when both apply. The ampersand of the shortcut stays in
// the text.
QStringList entryStates(QMenu* menu)
{
    QStringList states;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            states.append(QStringLiteral("-"));
        else
            states.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" off"))
                          + (action->isChecked() ? QStringLiteral(" marked") : QString()));
    }
    return states;
}

} // namespace

// Each test builds its own WindowRig, so window and console data start anew per test and per data
// row. A slot ending in _data fills the table from which the slot of the same name is run row by
// row. The system clipboard lives outside the rig and carries over between tests, so a test that
// depends on its content sets it first.
class TestVoiceLibraryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test, so the application server's instance has been
    // asked for before a rig is built.
    void initTestCase() { CAppServer::Instance(); }

    // Tabs and views
    void placeholdersUntilTheConsoleIsKnown();
    void tabsOfTheUserBanks();
    void detailsOfABank();
    void switchingTheViewKeepsTabAndSelection_data();
    void switchingTheViewKeepsTabAndSelection();
    void renameInPlace_data();
    void renameInPlace();
    void storedVoiceRefreshesItsTexts();
    void voiceStoredWhereTheListEndsIsShown_data();
    void voiceStoredWhereTheListEndsIsShown();

    // Menus
    void editMenuStates_data();
    void editMenuStates();
    void fileAndSetupMenus();
    void windowsMenuListsOtherWindows();
    void destructionLeavesTheCommandsDisabled();

    // Opening and auditioning
    void openVoiceFlow_data();
    void openVoiceFlow();
    void doubleClickOpensTheVoiceLater();
    void otherWindowActivatedSendsTheEditBufferAgain();

    // Voice commands on selections with gaps
    void initializeTouchesOnlyTheSelectedVoices_data();
    void initializeTouchesOnlyTheSelectedVoices();
    void initializeAsksAndNoKeepsTheVoices();
    void initializeInABankThatIsNotEditable();
    void initializedVoiceKeepsTheBankListed();
    void copyTakesOnlyTheSelectedVoices();
    void pasteThatDoesNotFit();
    void pasteAtTheBankEnd_data();
    void pasteAtTheBankEnd();

    // Context menu
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuInitializeActsOnTheClickedVoice_data();
    void contextMenuInitializeActsOnTheClickedVoice();
    void contextMenuSwitchesTheView();

    // Refreshes from other threads
    void refreshesFromAnotherThreadAreMerged();
    void burstOfUiRefreshesGivesOne();
    void changesFromAWorkerDuringChanges();
};

// ---------------------------------------------------------------------------------------------
// Tabs and views

void TestVoiceLibraryWindow::placeholdersUntilTheConsoleIsKnown()
{
    // The false argument gives a rig whose window still shows two placeholder tabs instead of bank
    // names. Title, object name and initial size are already in place at that stage.
    WindowRig rig(false);
    QCOMPARE(rig.tabTexts(), (QStringList{"Tab 1", "Tab 2"}));
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Voice Library"));
    QCOMPARE(rig.window->objectName(), QStringLiteral("VoiceLibrary"));
    QCOMPARE(rig.window->size(), QSize(616, 399));
}

// Banks named "Current ..." and "Plug-in ..." get no tab; every view shows its own bank.
void TestVoiceLibraryWindow::tabsOfTheUserBanks()
{
    // The callback rewrites two bank names in the installed bundle: bank 7 gets a name that starts
    // with "Current", bank 8 one that merely contains the word. Bank 7 then loses its tab and bank
    // 8 keeps it as "Not Current", so the beginning of the name decides.
    WindowRig rig(true, [](const TInstalledBundle& set) {
        set.replace(QStringLiteral("VEKT5_7.tpm"), "name=Normal Preset 2\r\n",
                    "name=Current Voices\r\n");
        set.replace(QStringLiteral("VEKT5_7.tpm"), "name=Normal Preset 3\r\n",
                    "name=Not Current\r\n");
    });
    QCOMPARE(rig.data->bankName(7), QStringLiteral("Current Voices"));
    QCOMPARE(rig.tabTexts(),
             (QStringList{"Normal User 1", "Normal User 2", "Drum User", "Normal Preset 1",
                          "Not Current", "Normal Preset 4", "Normal GM", "Drum Preset",
                          "Drum GM"}));
    // Tab index and bank number part ways once banks are left out: index 2 is still bank 2, but
    // index 3 is bank 6 and index 4 is bank 8. Code that goes from a tab to a bank therefore asks
    // the view for bank() and does not use the index.
    const QList<int> banks = {0, 1, 2, 6, 8, 9, 10, 11, 12};
    for (int index = 0; index < rig.tabs()->count(); ++index) {
        auto* view = dynamic_cast<IVoiceList*>(rig.tabs()->widget(index));
        // ZListView is the widget of the details view, so this also shows that a new window starts
        // in that view.
        QVERIFY(qobject_cast<ZListView*>(rig.tabs()->widget(index)));
        QCOMPARE(int(view->bank()), banks.at(index));
    }
}

void TestVoiceLibraryWindow::detailsOfABank()
{
    WindowRig rig;
    rig.nameVoices(1, {"Grand", "Rhodes", "Clav"});
    // The names were written straight to the console data, so the window has to be told to read
    // them. With -1 for bank and voice the request is not limited to one bank. On the GUI thread
    // it is carried out before it returns, hence no event handling before the checks.
    rig.window->UpdateLibrary(-1, -1);
    auto* tree = qobject_cast<QTreeWidget*>(rig.window->viewOfBank(1)->listWidget());
    QVERIFY(tree);
    // Three named voices give three rows, as the list ends at the first voice without a name.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Voice Name"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("No."));
    QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Category"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Grand"));
    // The number column counts from 1 while the data counts from 0, and it is padded with blanks
    // to three characters: voice 0 shows as "  1", voice 2 as "  3".
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("  1"));
    QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("  3"));
}

void TestVoiceLibraryWindow::switchingTheViewKeepsTabAndSelection_data()
{
    QTest::addColumn<bool>("toList");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("details to list") << true << QList<int>{5} << QList<int>{5};
    // The icon view selects one voice at a time: the lowest stays selected.
    QTest::newRow("details with gaps to list") << true << QList<int>{2, 7} << QList<int>{2};
    QTest::newRow("list to details") << false << QList<int>{6} << QList<int>{6};
}

void TestVoiceLibraryWindow::switchingTheViewKeepsTabAndSelection()
{
    QFETCH(bool, toList);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, kept);
    WindowRig rig;
    rig.nameBank(2, 10);
    // The window starts in the details view, so the row that switches back to details has to put
    // it in list mode first.
    if (!toList)
        rig.window->OnViewModeList();
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(2)->selectVoices(selected);
    // Bank 2 sits at tab index 2, since banks 0 to 2 have the first three tabs. A switch that
    // rebuilt the tabs and fell back to the first one would be noticed here.
    const int tab = rig.tabs()->currentIndex();
    QCOMPARE(tab, 2);

    if (toList)
        rig.window->OnViewModeList();
    else
        rig.window->OnViewModeDetails();

    QCOMPARE(rig.window->detailsView(), !toList);
    QCOMPARE(rig.tabs()->currentIndex(), tab);
    // The view is fetched again because the switch replaces a ZListView by a ZIconView or the
    // other way round; a view or item pointer taken before it must not be used afterwards.
    IVoiceList* view = rig.window->currentView();
    QVERIFY(view);
    QCOMPARE(int(view->bank()), 2);
    // Compares two truths: the widget is an icon view exactly when the switch went to the list.
    QCOMPARE(toList, qobject_cast<ZIconView*>(view->listWidget()) != nullptr);
    // With voices 2 and 7 selected in the details view, the icon view keeps 2; a single selected
    // voice survives in both directions.
    QCOMPARE(view->selectedVoices(), kept);
    QCOMPARE(rig.shownNames(2), rig.storedNames(2, 10));
    // Copy still takes what is selected.
    QCOMPARE(rig.addOn->GetCopyTarget(), view);
}

void TestVoiceLibraryWindow::renameInPlace_data()
{
    QTest::addColumn<bool>("iconView");
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<bool>("modified"); // the library's mark afterwards
    QTest::newRow("list view") << false << 1 << "Warm Pad" << "Warm Pad" << 0 << true;
    QTest::newRow("icon view") << true << 1 << "Warm Pad" << "Warm Pad" << 0 << true;
    // An empty name is stored as "Untitled". A voice without a name would end the bank's list at
    // that place, and the voices behind it would vanish from the view.
    QTest::newRow("empty") << false << 1 << "" << "Untitled" << 0 << true;
    // A name committed as it was changes nothing: the library stays unmarked.
    QTest::newRow("beyond ascii: the name kept, unmarked")
        << false << 1 << QString::fromUtf8("Pi\xc3\xa1no") << "Old" << 1 << false;
    QTest::newRow("the same name: unmarked") << false << 1 << "Old" << "Old" << 0 << false;
    // Spaces at the end do not count in the comparison: "Old   " is taken as "Old", so nothing is
    // stored and the library's mark stays off.
    QTest::newRow("the same name, spaces after it: unmarked")
        << true << 1 << "Old   " << "Old" << 0 << false;
}

// Renames voice 4 the way a user does: open the in-place editor, type, press Return. The result is
// then checked in the console data, the shown names, the number of warnings, the library's mark
// and the window title.
void TestVoiceLibraryWindow::renameInPlace()
{
    QFETCH(bool, iconView);
    QFETCH(int, bank);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, warnings);
    QFETCH(bool, modified);
    WindowRig rig;
    rig.nameVoices(bank, {"A", "B", "C", "D", "Old"});
    if (iconView)
        rig.window->OnViewModeList();
    rig.window->UpdateLibrary(-1, -1);
    rig.window->show();
    // The editor receives real key events, so the window has to be on screen before the edit
    // starts.
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QAbstractItemView* widget = widgetOf(rig.showBank(bank));

    // Row 4, column 0 is the name of the fifth voice, "Old"; the four before it are there to show
    // that a rename leaves its neighbours alone.
    const QModelIndex name = widget->model()->index(4, 0);
    widget->setCurrentIndex(name);
    widget->edit(name);
    // The item view creates its line edit on demand somewhere below itself. The search goes
    // through all levels of children, so it is found although it is not a direct child.
    auto* editor = widget->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event queue
    QCoreApplication::processEvents(); // and the refresh runs from there

    QCOMPARE(rig.nameOf(bank, 4), stored);
    QCOMPARE(rig.shownNames(bank), (QStringList{"A", "B", "C", "D", stored}));
    QCOMPARE(rig.dialogs.messages.size(), warnings);
    QCOMPARE(rig.data->isVoiceLibraryDirty(), modified);
    // The star in the title goes with the library's mark: a rename that changed nothing leaves
    // both off.
    QCOMPARE(rig.window->windowTitle(),
             modified ? QStringLiteral("Voice Library*") : QStringLiteral("Voice Library"));
}

// Two names change in the data, but a store is reported for voice 4 alone. The view must follow
// for that voice and leave the others as shown, which tells a refresh of one entry from a
// rereading of the whole bank.
void TestVoiceLibraryWindow::storedVoiceRefreshesItsTexts()
{
    WindowRig rig;
    rig.nameVoices(1, {"A", "B", "C", "D", "E", "F"});
    rig.window->UpdateLibrary(-1, -1);
    rig.data->setVoiceName(1, 4, QStringLiteral("Stored"));
    rig.data->setVoiceName(1, 2, QStringLiteral("Elsewhere"));
    // Invoked by name on the console's QObject. Both live on this thread, so the call is direct
    // and the new text can be checked without handling events first.
    QMetaObject::invokeMethod(rig.console->MAPI_qself(), "voiceStored", Q_ARG(int, 1),
                              Q_ARG(int, 4));
    // Voice 2 still shows "C" although the data already says "Elsewhere", because nobody reported
    // that change.
    QCOMPARE(rig.shownNames(1), (QStringList{"A", "B", "C", "D", "Stored", "F"}));
    QVERIFY(rig.data->isVoiceLibraryDirty());
    // The title, unlike the entry's text, is brought up to date from the event queue, so the star
    // is checked after one turn.
    QCoreApplication::processEvents();
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Voice Library*"));
}

// A voice stored where a bank's list ends (its first voice without a name) shows in the view
// at once, in either view, which stays as it was; the list still ends at the next voice
// without a name.
void TestVoiceLibraryWindow::voiceStoredWhereTheListEndsIsShown_data()
{
    QTest::addColumn<bool>("details");
    QTest::newRow("details") << true;
    QTest::newRow("list") << false;
}

void TestVoiceLibraryWindow::voiceStoredWhereTheListEndsIsShown()
{
    QFETCH(bool, details);
    WindowRig rig;
    rig.nameVoices(1, {"A", "B", "C"});
    if (!details)
        rig.window->OnViewModeList();
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(1);
    QCOMPARE(rig.shownNames(1), (QStringList{"A", "B", "C"}));
    // Voice 0 goes through the edit buffer under a new name and is stored to voice 3, the first
    // one without a name after A, B and C. This exercises the store path, where the list has to
    // grow by an entry and not just change a text.
    QVERIFY(rig.data->loadToEditBuffer(1, 0, false));
    rig.data->ObserveEditVoiceName();
    rig.data->setEditVoiceName(QStringLiteral("Stored"), 0);

    QVERIFY(rig.data->storeEditBuffer(1, 3));

    // The comparison is repeated while events are handled, as the new entry may arrive from the
    // event queue.
    QTRY_COMPARE(rig.shownNames(1), (QStringList{"A", "B", "C", "Stored"}));
    QCOMPARE(rig.window->detailsView(), details);
    // The tab in front must still be this bank's view, so adding the entry must not move the user
    // to another tab.
    QCOMPARE(rig.tabs()->currentWidget(), rig.window->viewOfBank(1)->listWidget());
    QVERIFY(rig.data->isVoiceLibraryDirty());
}

// ---------------------------------------------------------------------------------------------
// Menus

void TestVoiceLibraryWindow::editMenuStates_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("compare");
    // Copy, Paste, Initialize, Edit..., Store, Import..., Compare; Compare checked
    QTest::addColumn<QList<bool>>("states");
    // Each list holds seven enabled states followed by the check mark of Compare. Paste is on in
    // just one row, the one that has a selection, copied voices and an editable bank together.
    QTest::newRow("nothing selected") << 0 << QList<int>{} << false << false
        << QList<bool>{false, false, false, false, true, true, true, false};
    QTest::newRow("selected, empty clipboard") << 0 << QList<int>{3} << false << false
        << QList<bool>{true, false, true, true, true, true, true, false};
    QTest::newRow("selected with gaps, voices copied") << 0 << QList<int>{2, 7} << true << false
        << QList<bool>{true, true, true, true, true, true, true, false};
    // In a bank that is not editable Paste and Initialize are off even with voices on the
    // clipboard, while Copy and Edit... stay on, since they do not write to the bank.
    QTest::newRow("bank not editable") << 6 << QList<int>{3} << true << false
        << QList<bool>{true, false, false, true, true, true, true, false};
    // Compared with the first row, compare mode changes two things: Store goes off and Compare
    // gets its mark.
    QTest::newRow("compare mode") << 0 << QList<int>{} << false << true
        << QList<bool>{false, false, false, false, false, true, true, true};
}

void TestVoiceLibraryWindow::editMenuStates()
{
    QFETCH(int, bank);
    QFETCH(QList<int>, selected);
    QFETCH(bool, clipboard);
    QFETCH(bool, compare);
    QFETCH(QList<bool>, states);
    WindowRig rig;
    rig.nameBank(0, 10);
    rig.nameBank(6, 10);
    // The clipboard outlives a test, so it is emptied first; otherwise voices copied by an earlier
    // row would turn Paste on.
    QGuiApplication::clipboard()->clear();
    // The arguments after the bank are the first and the last voice, both included: 0 and 1 put
    // two voices on the clipboard.
    if (clipboard)
        QVERIFY(rig.data->copyToClipboard(0, 0, 1, nullptr));
    rig.data->setCompareMode(compare);
    rig.window->UpdateLibrary(-1, -1);
    IVoiceList* view = rig.showBank(bank);
    view->selectVoices(selected);
    rig.window->voiceSelected(); // as the view reports a selection change
    emit rig.services.popups.value(1010)->aboutToShow();
    rig.window->OnPopupEditMenu();

    // The items stand in the order of the table's columns, Copy (1101) to Compare (1107), so
    // position n in the result belongs to column n. The check mark of 1107 is added as the eighth
    // value.
    const QList<int> items = {1101, 1102, 1103, 1104, 1105, 1106, 1107};
    QList<bool> seen;
    for (const int item : items)
        seen.append(rig.enabled(1010, item));
    seen.append(rig.checked(1010, 1107));
    QCOMPARE(seen, states);
}

void TestVoiceLibraryWindow::fileAndSetupMenus()
{
    WindowRig rig;
    // Ties the popups to the window, so that emitting aboutToShow is enough to have their items
    // set; no handler is called directly in this test.
    rig.window->connectFromMenu();
    rig.data->setVoiceLibraryDirty(true);
    rig.data->setMonitorMode(true);

    // Hidden window: nothing to save from here.
    emit rig.services.popups.value(1040)->aboutToShow();
    QCOMPARE(rig.enabled(1040, 1115), false);
    QCOMPARE(rig.enabled(1040, 1116), false);
    rig.window->show();
    emit rig.services.popups.value(1040)->aboutToShow();
    // Once the window is shown both items are on. After the library's mark is cleared, 1115 goes
    // off and 1116 stays on: the first depends on unsaved changes, the second on the window being
    // visible.
    QCOMPARE(rig.enabled(1040, 1115), true);
    QCOMPARE(rig.enabled(1040, 1116), true);
    rig.data->setVoiceLibraryDirty(false);
    emit rig.services.popups.value(1040)->aboutToShow();
    QCOMPARE(rig.enabled(1040, 1115), false);
    QCOMPARE(rig.enabled(1040, 1116), true);

    // Monitor mode is read afresh whenever the popup is about to show: the mark of 1110 follows a
    // change made in the data without any other notice to the window.
    emit rig.services.popups.value(1020)->aboutToShow();
    QCOMPARE(rig.checked(1020, 1110), true);
    rig.data->setMonitorMode(false);
    emit rig.services.popups.value(1020)->aboutToShow();
    QCOMPARE(rig.checked(1020, 1110), false);
}

void TestVoiceLibraryWindow::windowsMenuListsOtherWindows()
{
    WindowRig rig;
    rig.workspace.show();
    QMenu* windows = rig.services.popups.value(80).get();
    // The shell's items before the add-ons': Close, Close All, a separator.
    windows->insertAction(windows->actions().value(0), new QAction(QStringLiteral("Close"), windows));
    windows->insertAction(windows->actions().value(1), new QAction(QStringLiteral("Close All"), windows));
    windows->insertSeparator(windows->actions().value(2));
    rig.window->connectFromMenu();

    auto addWindow = [&](const QString& caption) {
        auto* widget = new QWidget;
        widget->setWindowTitle(caption);
        QMdiSubWindow* frame = rig.workspace.addSubWindow(widget);
        frame->show();
        return frame;
    };
    // Five windows are added, but two are to be listed: the library itself, "Common" and the
    // hidden one must be left out.
    addWindow(QStringLiteral("Voice Library"));
    addWindow(QStringLiteral("Common"));
    QMdiSubWindow* element = addWindow(QStringLiteral("Element 1"));
    addWindow(QStringLiteral("Hidden"))->hide();
    QMdiSubWindow* arp = addWindow(QStringLiteral("Arpeggio"));
    // The active window is the one whose entry gets the check mark, shown as "Arpeggio*" below.
    rig.workspace.setActiveSubWindow(arp);

    for (int round = 0; round < 2; ++round) { // the list is made anew each time
        emit windows->aboutToShow();
        QStringList texts;
        for (QAction* action : windows->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + (action->isChecked() ? "*" : ""));
        // A second round with the same result shows that the entries of the first were removed;
        // otherwise "Element 1" and "Arpeggio" would appear twice.
        QCOMPARE(texts, (QStringList{"Close", "Close All", "-", "1111", "1112", "-", "Element 1",
                                     "Arpeggio*"}));
    }
    element->showMinimized();
    // Position 6 is "Element 1", after Close, Close All, a separator, 1111, 1112 and a second
    // separator. Choosing it must bring a minimized window back.
    windows->actions().at(6)->trigger();
    // The workspace lists its windows in the order of creation by default, so "Element 1" stays
    // third, at index 2, after it has been activated.
    QCOMPARE(rig.workspace.subWindowList().indexOf(element), 2);
    QVERIFY(!element->isMinimized());
}

void TestVoiceLibraryWindow::destructionLeavesTheCommandsDisabled()
{
    WindowRig rig;
    QWidget voiceEdit;
    // The voice editor is registered as open. Store (1105) and Compare (1107) are still on after
    // the library window has gone, while the commands that need a voice list go off.
    rig.services.openEditors.insert({VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor},
                                    &voiceEdit);
    // The four commands are turned on by hand first, so finding them off later is the work of the
    // destruction and not of their initial state.
    for (const int item : {1101, 1102, 1103, 1104})
        NS_MenuItems::setItemEnabled(rig.services.popups.value(1010).get(), item, true);
    rig.window->show();
    rig.window.reset();
    QCOMPARE(rig.enabled(1010, 1101), false);
    QCOMPARE(rig.enabled(1010, 1102), false);
    QCOMPARE(rig.enabled(1010, 1103), false);
    QCOMPARE(rig.enabled(1010, 1104), false);
    QCOMPARE(rig.enabled(1010, 1105), true);
    QCOMPARE(rig.enabled(1010, 1107), true);
    QCOMPARE(rig.enabled(1020, 1110), false);
    // The add-on holds a pointer to the view that Copy works on. It has to be null once the window
    // and its views are destroyed, or the next Copy would use a view that no longer exists.
    QCOMPARE(rig.addOn->GetCopyTarget(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Opening and auditioning

void TestVoiceLibraryWindow::openVoiceFlow_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("storeClears");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("storeOpened");
    // Nothing is asked when the edit buffer has no changes, so the answer in this row is not used.
    QTest::newRow("clean edit buffer") << false << int(QMessageBox::Ok) << false << true << false;
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << false << false;
    QTest::newRow("no: changes dropped") << true << int(QMessageBox::No) << false << true << false;
    // Yes opens the store dialog, but the edit buffer is still marked as changed afterwards, so
    // the new voice is not loaded and the changes are kept. In the next row the dialog clears the
    // mark and loading goes on.
    QTest::newRow("yes, not stored") << true << int(QMessageBox::Yes) << false << false << true;
    QTest::newRow("yes, stored") << true << int(QMessageBox::Yes) << true << true << true;
}

void TestVoiceLibraryWindow::openVoiceFlow()
{
    QFETCH(bool, dirty);
    QFETCH(int, answer);
    QFETCH(bool, storeClears);
    QFETCH(bool, loaded);
    QFETCH(bool, storeOpened);
    WindowRig rig;
    rig.nameBank(1, 8);
    rig.data->setEditBufferDirty(dirty);
    rig.dialogs.answers = {QMessageBox::StandardButton(answer)};
    // Plays the user in the store dialog: when the shell is asked to open it, the edit buffer's
    // mark is cleared as a completed store would do. With storeClears false the dialog counts as
    // left without storing.
    rig.services.onOpen = [&](const QUuid& module, int id) {
        if (module == DialogsModule::guid && id == DialogsModule::kStoreDialogEditor && storeClears)
            rig.data->setEditBufferDirty(false);
    };
    // Remembers which voice the edit buffer came from, so that the rows that load nothing can be
    // checked against it.
    short bankBefore = 0, voiceBefore = 0;
    bool notStoredBefore = false;
    rig.data->getEditBufferVoice(bankBefore, voiceBefore, notStoredBefore);

    rig.window->OnOpenVoiceEditor(1, 5);

    QCOMPARE(rig.dialogs.messages.size(), dirty ? 1 : 0);
    if (dirty) {
        const ShownMessage& asked = rig.dialogs.messages.first();
        QCOMPARE(asked.caption, QStringLiteral("Store Voice"));
        QCOMPARE(asked.text, QStringLiteral("Store the modified voice?"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(asked.parent, rig.window.get());
    }
    // The starting values differ from the expected results, so the numbers compared below must
    // come from the call.
    short bank = -1, voice = -1;
    bool notStored = true;
    rig.data->getEditBufferVoice(bank, voice, notStored);
    if (loaded) {
        QCOMPARE(bank, short(1));
        QCOMPARE(voice, short(5));
    } else {
        QCOMPARE(bank, bankBefore);
        QCOMPARE(voice, voiceBefore);
    }
    QCOMPARE(rig.services.openedIds().contains(
                 TOpened{DialogsModule::guid, DialogsModule::kStoreDialogEditor}),
             storeOpened);
    // The voice editor opens exactly when the voice was loaded; after a cancel, or a store that
    // did not take place, the user stays in the library.
    QCOMPARE(rig.services.openedIds().contains(
                 TOpened{VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor}),
             loaded);
}

void TestVoiceLibraryWindow::doubleClickOpensTheVoiceLater()
{
    WindowRig rig;
    rig.nameBank(1, 8);
    rig.window->UpdateLibrary(-1, -1);
    auto* tree = qobject_cast<QTreeWidget*>(rig.showBank(1)->listWidget());
    QSignalSpy opened(rig.window.get(), &VoiceLibrary::OpenVoiceEditor);
    emit tree->itemDoubleClicked(tree->topLevelItem(3), 0);
    // The double click must not open the voice within its own signal; the request comes later from
    // a timer, after the view has finished handling the click.
    QCOMPARE(opened.size(), 0);
    QVERIFY(opened.wait(4000));
    // The signal carries bank and voice, both counted from 0: the item at position 3 of bank 1
    // gives 1 and 3.
    QCOMPARE(opened.first(), (QVariantList{1, 3}));

    // A window gone before the wrapper fires opens nothing; the wrapper goes too.
    emit tree->itemDoubleClicked(tree->topLevelItem(2), 0);
    rig.window.reset();
    // A later timer, started after the wrapper's, fires after it.
    QSignalSpy later(&rig.workspace, &QObject::objectNameChanged);
    // The workspace is the timer's context and the spy's sender because the window no longer
    // exists. The changed object name is just a visible sign that the time has passed.
    QTimer::singleShot(200, &rig.workspace, [&] { rig.workspace.setObjectName("later"); });
    QVERIFY(later.wait(4000));
    // The count is still the one from the first double click, so the second one was dropped
    // together with its window.
    QCOMPARE(opened.size(), 1);
}

void TestVoiceLibraryWindow::otherWindowActivatedSendsTheEditBufferAgain()
{
    WindowRig rig;
    rig.nameBank(1, 8);
    rig.data->setMonitorMode(true);
    rig.window->UpdateLibrary(-1, -1);
    auto* tree = qobject_cast<ZListView*>(rig.showBank(1)->listWidget());
    emit tree->voiceClicked(tree->topLevelItem(4));
    emit tree->voiceClicked(tree->topLevelItem(4)); // the same voice again: sent once
    // One transmission for two clicks: the window remembers which voice it sent last and skips a
    // repeat.
    QCOMPARE(rig.services.openedIds(), (QList<TOpened>{kTransmission}));

    QWidget other;
    // Neither the library window itself nor a change to no window counts as leaving the library,
    // so nothing is sent for them.
    rig.window->OnWindowChanged(rig.window.get());
    rig.window->OnWindowChanged(nullptr);
    QCOMPARE(rig.services.openedIds().size(), 1);
    rig.window->OnWindowChanged(&other);
    rig.window->OnWindowChanged(&other); // the edit buffer is the monitor voice already
    // Going to another window sends once more, now with the edit buffer in place of the clicked
    // voice; activating that window again adds nothing.
    QCOMPARE(rig.services.openedIds(), (QList<TOpened>{kTransmission, kTransmission}));
    int bank = 0, voice = 0;
    void* file = nullptr;
    rig.addOn->GetMonitorVoice(bank, voice, file);
    // A bank of -1 stands for the edit buffer as monitor voice. The variable starts at 0, so the
    // value was written by the call.
    QCOMPARE(bank, -1);

    // Outside monitor mode a selection sends nothing.
    rig.data->setMonitorMode(false);
    emit tree->voiceClicked(tree->topLevelItem(6));
    QCOMPARE(rig.services.openedIds().size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Voice commands on selections with gaps

void TestVoiceLibraryWindow::initializeTouchesOnlyTheSelectedVoices_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("initialised");
    QTest::newRow("gaps") << QList<int>{2, 7} << QList<int>{2, 7};
    QTest::newRow("run and single") << QList<int>{1, 2, 3, 6} << QList<int>{1, 2, 3, 6};
    QTest::newRow("one voice") << QList<int>{4} << QList<int>{4};
}

// Selects voices with gaps between them, confirms the question and compares the whole range of
// ten. A command that worked from the first to the last selected voice would also wipe voices 3 to
// 6 in the row with 2 and 7.
void TestVoiceLibraryWindow::initializeTouchesOnlyTheSelectedVoices()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, initialised);
    WindowRig rig;
    rig.nameBank(1, 10);
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(1)->selectVoices(selected);
    rig.dialogs.answers = {QMessageBox::Yes};

    rig.window->OnInitVoice();

    QCOMPARE(rig.dialogs.messages.size(), 1);
    QCOMPARE(rig.dialogs.messages.first().buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so pressing Return without reading does not cost the user any
    // voices.
    QCOMPARE(rig.dialogs.messages.first().defaultButton, QMessageBox::No);
    QStringList expected;
    // For the selection 2 and 7 this gives V0, V1, Init Voice, V3 to V6, Init Voice, V8, V9. The
    // same list is then held against the stored and the shown names.
    for (int voice = 0; voice < 10; ++voice)
        expected.append(initialised.contains(voice) ? QStringLiteral("Init Voice")
                                                    : QStringLiteral("V%1").arg(voice));
    QCOMPARE(rig.storedNames(1, 10), expected);
    QCOMPARE(rig.shownNames(1), expected);
    QVERIFY(rig.data->isVoiceLibraryDirty());
}

void TestVoiceLibraryWindow::initializeAsksAndNoKeepsTheVoices()
{
    WindowRig rig;
    rig.nameBank(1, 10);
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(1)->selectVoices({2, 7});
    rig.dialogs.answers = {QMessageBox::No};
    rig.window->OnInitVoice();
    QCOMPARE(rig.dialogs.messages.size(), 1);
    // The text names the number of selected voices, 2, and not the span of six from 2 to 7.
    QCOMPARE(rig.dialogs.messages.first().text,
             QStringLiteral("Initialize the 2 selected voices? Their sounds and names are lost."));
    QCOMPARE(rig.storedNames(1, 10), (QStringList{"V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7",
                                                  "V8", "V9"}));
    QVERIFY(!rig.data->isVoiceLibraryDirty());

    // Nothing selected: nothing asked.
    rig.showBank(1)->clearSelection();
    rig.window->OnInitVoice();
    QCOMPARE(rig.dialogs.messages.size(), 1);
}

void TestVoiceLibraryWindow::initializeInABankThatIsNotEditable()
{
    WindowRig rig;
    rig.nameBank(6, 5);
    QVERIFY(!rig.data->isBankEditable(6));
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(6)->selectVoices({1});
    // The answer would be Yes, so if the question were asked after all, the voice would really be
    // lost and the name check below would fail as well.
    rig.dialogs.answers = {QMessageBox::Yes};
    rig.window->OnInitVoice();
    QVERIFY(rig.dialogs.messages.isEmpty());
    QCOMPARE(rig.nameOf(6, 1), QStringLiteral("V1"));
}

// An initialised voice takes the template voice's name: the bank stays listed to its end.
void TestVoiceLibraryWindow::initializedVoiceKeepsTheBankListed()
{
    WindowRig rig;
    rig.nameBank(1, 128);
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(1)->selectVoices({4});   // shown as voice 5
    rig.dialogs.answers = {QMessageBox::Yes};
    rig.window->OnInitVoice();
    const QStringList shown = rig.shownNames(1);
    // If the initialised voice had no name, the list would end there and show four entries instead
    // of 128.
    QCOMPARE(shown.size(), 128);
    QCOMPARE(shown.at(4), QStringLiteral("Init Voice"));
    QCOMPARE(shown.at(5), QStringLiteral("V5"));
    QCOMPARE(shown.last(), QStringLiteral("V127"));
}

void TestVoiceLibraryWindow::copyTakesOnlyTheSelectedVoices()
{
    WindowRig rig;
    rig.nameBank(0, 10);
    rig.window->UpdateLibrary(-1, -1);
    IVoiceList* view = rig.showBank(0);
    view->selectVoices({2, 7});
    rig.window->voiceSelected(); // the view reports the selection: it is the copy target
    QCOMPARE(rig.addOn->GetCopyTarget(), view);

    rig.window->OnCopy();

    // Pasting at voice 20 puts the copied voices side by side: V2 at 20 and V7 at 21. Voice 22
    // stays without a name; a copy of the whole span from 2 to 7 would have filled 20 to 25.
    QVERIFY(rig.data->pasteFromClipboard(0, 20));
    QCOMPARE(rig.nameOf(0, 20), QStringLiteral("V2"));
    QCOMPARE(rig.nameOf(0, 21), QStringLiteral("V7"));
    QCOMPARE(rig.nameOf(0, 22), QString());
    QCOMPARE(rig.storedNames(0, 10), (QStringList{"V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7",
                                                  "V8", "V9"}));
}

void TestVoiceLibraryWindow::pasteThatDoesNotFit()
{
    WindowRig rig;
    rig.nameBank(1, 4);
    rig.window->UpdateLibrary(-1, -1);
    // Plain text replaces whatever voices an earlier test left on the clipboard, so Paste has
    // nothing it can use and must say so without touching the bank.
    QGuiApplication::clipboard()->setText(QStringLiteral("no voices"));
    rig.showBank(1)->selectVoices({1});
    rig.window->OnPaste();
    QCOMPARE(rig.dialogs.messages.size(), 1);
    QCOMPARE(rig.dialogs.messages.first().text,
             QStringLiteral("The clipboard holds no voices that fit this bank."));
    QCOMPARE(rig.storedNames(1, 4), (QStringList{"V0", "V1", "V2", "V3"}));
    QVERIFY(!rig.data->isVoiceLibraryDirty());

    // Voices that fit go in from the voice on, and the bank's texts follow.
    QVERIFY(rig.data->copyToClipboard(1, 0, 1, nullptr));
    rig.showBank(1)->selectVoices({2});
    rig.window->OnPaste();
    // Still the one message from the first attempt: a paste that fits reports nothing.
    QCOMPARE(rig.dialogs.messages.size(), 1);
    // Voices 0 and 1 land on 2 and 3, overwriting V2 and V3; the view shows it without a further
    // refresh by the test.
    QCOMPARE(rig.shownNames(1), (QStringList{"V0", "V1", "V0", "V1"}));
    QVERIFY(rig.data->isVoiceLibraryDirty());
}

void TestVoiceLibraryWindow::pasteAtTheBankEnd_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<QStringList>("lastVoices"); // voices 125 to 127 afterwards
    QTest::addColumn<QString>("notice");         // empty: none
    // Three voices from 125 on fill 125, 126 and 127, the last places of a bank of 128, so this is
    // the highest start at which all fit.
    QTest::newRow("all fit") << 125 << QStringList{"V0", "V1", "V2"} << QString();
    QTest::newRow("one left out")
        << 126 << QStringList{"V125", "V0", "V1"}
        << "1 voice did not fit before the end of the bank and was left out.";
    // From 127 on there is room for V0 alone; V1 and V2 are left out. The count decides between
    // "voice was" and "voices were" in the notice.
    QTest::newRow("two left out")
        << 127 << QStringList{"V125", "V126", "V0"}
        << "2 voices did not fit before the end of the bank and were left out.";
}

// Three voices pasted near the end of a 128-voice bank: those that fit are pasted, and a notice
// that waits for no answer says how many did not.
void TestVoiceLibraryWindow::pasteAtTheBankEnd()
{
    QFETCH(int, dest);
    QFETCH(QStringList, lastVoices);
    QFETCH(QString, notice);
    WindowRig rig;
    rig.nameBank(1, 128);
    rig.window->UpdateLibrary(-1, -1);
    QVERIFY(rig.data->copyToClipboard(1, 0, 2, nullptr));
    rig.showBank(1)->selectVoices({dest});
    rig.window->OnPaste();
    QCOMPARE(rig.shownNames(1).mid(125), lastVoices);
    QCOMPARE(rig.storedNames(1, 128).mid(125), lastVoices);
    // Messages wait for an answer, notices do not, and the rig keeps them in separate lists. A
    // partial paste must leave the first one empty.
    QVERIFY(rig.dialogs.messages.isEmpty());
    if (notice.isEmpty()) {
        QVERIFY(rig.dialogs.notices.isEmpty());
        return;
    }
    QCOMPARE(rig.dialogs.notices.size(), 1);
    QCOMPARE(rig.dialogs.notices.first().icon, QMessageBox::Information);
    QCOMPARE(rig.dialogs.notices.first().parent, static_cast<QWidget*>(rig.window.get()));
    QCOMPARE(rig.dialogs.notices.first().caption, QStringLiteral("KT5/KT7 Editor"));
    QCOMPARE(rig.dialogs.notices.first().text, notice);
}

// ---------------------------------------------------------------------------------------------
// Context menu

void TestVoiceLibraryWindow::contextMenuEntries_data()
{
    QTest::addColumn<bool>("onVoice");
    QTest::addColumn<int>("bank");
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<QStringList>("entries");
    // The clipboard holds a voice in all three rows, so "&Paste off" comes from the missing voice
    // here and from the bank that is not editable in the last row.
    QTest::newRow("beside the voices") << false << 1 << false
        << QStringList{"Details marked", "List", "-", "&Copy off", "&Paste off",
                       "&Initialize off", "-", "Edit... off"};
    QTest::newRow("voice of a user bank") << true << 1 << false
        << QStringList{"Details marked", "List", "-", "&Copy", "&Paste", "&Initialize", "-",
                       "Edit..."};
    QTest::newRow("bank not editable, list mode") << true << 6 << true
        << QStringList{"Details", "List marked", "-", "&Copy", "&Paste off", "&Initialize off",
                       "-", "Edit..."};
}

void TestVoiceLibraryWindow::contextMenuEntries()
{
    QFETCH(bool, onVoice);
    QFETCH(int, bank);
    QFETCH(bool, listMode);
    QFETCH(QStringList, entries);
    WindowRig rig;
    rig.nameBank(1, 4);
    rig.nameBank(6, 4);
    QVERIFY(rig.data->copyToClipboard(1, 0, 0, nullptr));
    if (listMode)
        rig.window->OnViewModeList();
    rig.window->UpdateLibrary(-1, -1);
    IVoiceList* view = rig.showBank(bank);
    ZVoiceItem* item = onVoice ? view->begin() : nullptr;
    // The caller owns the menu. It is declared after the rig and so destroyed before the window,
    // which keeps it from being deleted a second time should the window be its parent.
    std::unique_ptr<QMenu> menu(rig.window->createContextMenu(item));
    QCOMPARE(entryStates(menu.get()), entries);
}

void TestVoiceLibraryWindow::contextMenuInitializeActsOnTheClickedVoice_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("initialised");
    // A click outside the selection makes the command act on the clicked voice alone; a click
    // inside it keeps the whole selection as target.
    QTest::newRow("clicked outside the selection") << QList<int>{2, 7} << 4 << QList<int>{4};
    QTest::newRow("clicked inside the selection") << QList<int>{2, 7} << 7 << QList<int>{2, 7};
    QTest::newRow("nothing selected") << QList<int>{} << 5 << QList<int>{5};
}

void TestVoiceLibraryWindow::contextMenuInitializeActsOnTheClickedVoice()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, clicked);
    QFETCH(QList<int>, initialised);
    WindowRig rig;
    rig.nameBank(1, 10);
    rig.window->UpdateLibrary(-1, -1);
    IVoiceList* view = rig.showBank(1);
    view->selectVoices(selected);
    // Items are reached by walking the view with begin() and next(), which ends with null; the
    // loop stops at the item whose voice number is the clicked one.
    ZVoiceItem* item = view->begin();
    while (item && item->voice() != clicked)
        item = view->next();
    QVERIFY(item);
    rig.dialogs.answers = {QMessageBox::Yes};

    chooseFromContextMenu(*rig.window, item, QStringLiteral("&Initialize"));

    QStringList expected;
    for (int voice = 0; voice < 10; ++voice)
        expected.append(initialised.contains(voice) ? QStringLiteral("Init Voice")
                                                    : QStringLiteral("V%1").arg(voice));
    QCOMPARE(rig.storedNames(1, 10), expected);
    // The null pointer test is turned into 1 or 0 to fit the comparison. In the row that starts
    // without a selection, the clicked voice must be selected by now.
    QCOMPARE(rig.window->getFirstSelVoiceItem() ? 1 : 0, 1); // the selection stays
    // The menu must not remain as a child of the window; a leftover would be found first by the
    // next search for a menu.
    QVERIFY(!rig.window->findChild<QMenu*>());
}

void TestVoiceLibraryWindow::contextMenuSwitchesTheView()
{
    WindowRig rig;
    rig.nameBank(2, 6);
    rig.window->UpdateLibrary(-1, -1);
    IVoiceList* view = rig.showBank(2);
    ZVoiceItem* item = view->begin();
    QSignalSpy opened(rig.window.get(), &VoiceLibrary::OpenVoiceEditor);

    chooseFromContextMenu(*rig.window, item, QStringLiteral("List"));
    QVERIFY(!rig.window->detailsView());
    QCOMPARE(rig.tabs()->currentIndex(), 2);
    QVERIFY(qobject_cast<ZIconView*>(rig.tabs()->currentWidget()));
    QCOMPARE(rig.shownNames(2), rig.storedNames(2, 6));
    // Nothing was selected before the click, so the selected voice 0 comes from the clicked item
    // and has been carried over into the new view.
    QCOMPARE(rig.window->getFirstSelVoiceItem()->voice(), short(0)); // the clicked voice

    // "Edit..." on a voice outside the selection opens that voice.
    IVoiceList* icons = rig.window->currentView();
    icons->selectVoices({1});
    ZVoiceItem* fourth = icons->begin();
    // begin() is voice 0 and four steps lead to voice 4, while voice 1 is selected. The signal
    // must report 2 and 4, not 2 and 1.
    for (int n = 0; n < 4; ++n)
        fourth = icons->next();
    chooseFromContextMenu(*rig.window, fourth, QStringLiteral("Edit..."));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), (QVariantList{2, 4}));
}

// ---------------------------------------------------------------------------------------------
// Refreshes from other threads

// Renames made on another thread, reported for two banks before the GUI thread comes round:
// both banks show the new names afterwards (one refresh, none dropped).
void TestVoiceLibraryWindow::refreshesFromAnotherThreadAreMerged()
{
    WindowRig rig;
    rig.nameBank(0, 4);
    rig.nameBank(1, 4);
    rig.nameBank(2, 4);
    rig.window->UpdateLibrary(-1, -1);
    rig.showBank(1)->selectVoices({1, 3});
    std::thread worker([&] {
        // The worker changes the data first and reports afterwards, so a refresh that runs at any
        // time after the report finds the new name.
        rig.data->setVoiceName(0, 2, QStringLiteral("Zero"));
        rig.window->OnLibraryChanged(0, 2);
        rig.data->setVoiceName(0, 3, QStringLiteral("Three"));
        rig.window->OnLibraryChanged(0, 3);
        rig.data->setVoiceName(1, 1, QStringLiteral("One"));
        rig.window->UpdateLibrary(1, 1);
    });
    // Waiting here blocks the GUI thread, so all three reports are in before the first event is
    // handled and have to be merged.
    worker.join();
    // The old names are still shown: a report from another thread must not touch the widgets there
    // and then but is left for the GUI thread.
    QCOMPARE(rig.shownNames(0), (QStringList{"V0", "V1", "V2", "V3"}));
    QCoreApplication::processEvents();
    QCOMPARE(rig.shownNames(0), (QStringList{"V0", "V1", "Zero", "Three"}));
    QCOMPARE(rig.shownNames(1), (QStringList{"V0", "One", "V2", "V3"}));
    QVERIFY(rig.data->isVoiceLibraryDirty());
    // Refreshing bank 1 changed the text of voice 1, which is selected, and the selection of 1 and
    // 3 has to survive that.
    QCOMPARE(rig.showBank(1)->selectedVoices(), (QList<int>{1, 3}));

    // Afterwards a single request is carried out as it is.
    std::thread second([&] {
        rig.data->setVoiceName(2, 0, QStringLiteral("Two"));
        rig.window->UpdateLibrary(2, 0);
    });
    second.join();
    QCoreApplication::processEvents();
    QCOMPARE(rig.shownNames(2), (QStringList{"Two", "V1", "V2", "V3"}));
}

void TestVoiceLibraryWindow::burstOfUiRefreshesGivesOne()
{
    WindowRig rig;
    QToolBar toolBar;
    auto* label = new QLabel(&toolBar);
    label->setObjectName(QStringLiteral("DocumentNameLabel"));
    rig.services.openEditors.insert({DialogsModule::guid, DialogsModule::kToolbarEditor}, &toolBar);
    // Handles what building the rig has queued, so a refresh left over from there is not counted
    // by the spy created next.
    QCoreApplication::processEvents();
    // The spy uses the signal's text form, as the console is reached here through its plain
    // QObject.
    QSignalSpy fileName(rig.console->MAPI_qself(), SIGNAL(currentFileNameChanged(QString)));
    for (int n = 0; n < 100; ++n)
        rig.window->UpdateUI(false);
    // A hundred requests do nothing at once; one turn of the event loop then carries out a single
    // refresh for all of them.
    QCOMPARE(fileName.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(fileName.size(), 1);
    QVERIFY(label->isHidden()); // the window is hidden
}

// A worker renames the voices of one bank and reports each rename, while the GUI thread renames
// another bank's voices, reports them and handles events: at the end both views show the
// console's names (no report lost, however they were merged).
void TestVoiceLibraryWindow::changesFromAWorkerDuringChanges()
{
    WindowRig rig;
    constexpr int kVoices = 16;
    rig.nameBank(0, kVoices);
    rig.nameBank(1, kVoices);
    rig.window->UpdateLibrary(-1, -1);
    // Atomic because the worker sets it while the GUI thread reads it in its loop.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 300; ++round) {
            const int voice = round % kVoices;
            rig.data->setVoiceName(1, short(voice), QStringLiteral("W%1").arg(round));
            rig.window->OnLibraryChanged(1, voice);
            rig.window->UpdateUI(false);
        }
        // Set after the last report, so the GUI thread keeps handling events as long as the worker
        // may still add to them.
        done = true;
    });
    int round = 0;
    // Each turn changes bank 0, reports it and handles events, so refreshes run while the worker
    // is adding its own reports for bank 1. How often it turns depends on the threads' timing, so
    // its final names are compared with the stored ones and not with fixed texts.
    while (!done) {
        const int voice = round % kVoices;
        rig.data->setVoiceName(0, short(voice), QStringLiteral("G%1").arg(round));
        rig.window->OnLibraryChanged(0, voice);
        QCoreApplication::processEvents();
        ++round;
    }
    worker.join();
    // Reports made after the loop's last turn are still waiting; with the worker joined, no more
    // can come, and this turn has to bring in the rest.
    QCoreApplication::processEvents();
    QCOMPARE(rig.shownNames(0), rig.storedNames(0, kVoices));
    QCOMPARE(rig.shownNames(1), rig.storedNames(1, kVoices));
    // Voice 0 is written in rounds that are multiples of 16. The last one below 300 is 18 * 16 =
    // 288, so "W288" must show; this ties the result to a known name besides comparing view and
    // data.
    QCOMPARE(rig.shownNames(1).first(), QStringLiteral("W288"));
}

// Supplies main() with an application object and runs the slots of the class. The moc output is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestVoiceLibraryWindow)
#include "tst_voicelibrarywindow.moc"
