// The user-interface server against in-process test add-ons: menus from the editor descriptions,
// every opening rule, the Windows menu, the client services and the component without console.

#include "appserver.h"
#include "carbonservices.h"
#include "../runtime/utilities/fakedialogs.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "uirig.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Checks a user-interface server through its calls, with in-process add-ons that hand it editor
// descriptions and log what it asks of them in calls. Most tests keep one order: build a UiRig,
// connect its shell, register add-ons, activate, then open or look up editors by module and
// number. The numbers count from 1 along the list given to addAddOn. Results are read from the
// returned codes, the real widgets and the add-on logs. Each rig is local to its test, so what
// could leak between tests is global state such as the key-modifier source.
const QUuid kModuleA(QStringLiteral("{aaaaaaaa-0000-4000-8000-000000000001}"));
const QUuid kModuleB(QStringLiteral("{bbbbbbbb-0000-4000-8000-000000000002}"));

using Editor = TTestAddOn::Editor;

// The path holds the popup title and the item text, split by "[/]"; an empty path describes an
// editor without a menu item, which the opening tests use. The first flag byte keeps the default
// of Editor, with which an editor behaves as single-instance. Descriptions that leave both orders
// at 2100 tie.
Editor editor(const QString& path, uint16_t menuOrder = 2100, uint16_t itemOrder = 2100)
{
    Editor e;
    e.menuPath = path;
    e.menuOrder = menuOrder;
    e.itemOrder = itemOrder;
    return e;
}

// Replaces both flag bytes instead of adding to them, so withFlags(e, 0) clears the
// single-instance default and a caller who still wants it has to pass kSingle again. The
// description is taken by value; the caller's own stays as it was.
Editor withFlags(Editor e, uint8_t flags, uint8_t flags2 = 0)
{
    e.flags = flags;
    e.flags2 = flags2;
    return e;
}

// Needed in each withFlags call that is to stay single-instance, since the whole first byte is
// overwritten there.
constexpr uint8_t kSingle = TGP_Information::infoSingleInstance;

// Gives null both for a null window and for one whose parent is not a workspace frame, as after
// docking it elsewhere or when it stands on its own.
QMdiSubWindow* frameOf(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// The workspace frame's rectangle around an editor window.
QRect frameRect(QWidget* window)
{
    // The geometry is relative to the frame's parent, so it can be compared directly with the
    // rectangle of the workspace's viewport. Without a frame the result is a null rectangle, which
    // QRect::contains() refuses; the containment checks therefore fail for a window that has no
    // frame.
    QMdiSubWindow* frame = frameOf(window);
    return frame ? frame->geometry() : QRect();
}

QString describe(const QRect& rect)
{
    // Text for failure messages: a rectangle at 33,44 that is 200 wide and 120 high gives "33,44
    // 200x120".
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(
        rect.height());
}

} // namespace

// Qt Test runs the private slots one by one in the order of their declaration. initTestCase(),
// cleanup() and the slot ending in _data are called around the tests and are not tests themselves,
// so their names must stay.
class TestUserInterfaceServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the application server has been asked for before any rig
    // is built.
    void initTestCase() { CAppServer::Instance(); }
    // Qt Test calls this after each test, also after one that returned early from a failed check.
    // The Control key simulated in the raw-opening test therefore cannot reach the tests behind
    // it.
    void cleanup() { KtPlatform::setKeyModifiersSource({}); }

    // Menus ------------------------------------------------------------------------------

    void menuBarFollowsMenuOrderWhateverTheAddOnOrder()
    {
        // The popups arrive with the orders 100, 1 and 2, spread over two add-ons and with the
        // highest first. Sorting within one add-on would give First, Last, Middle; the expected
        // First, Middle, Last needs one sort over all add-ons.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QStringLiteral("Last[/]Z"), 100),
                                editor(QStringLiteral("First[/]A"), 1)});
        rig.addAddOn(kModuleB, {editor(QStringLiteral("Middle[/]M"), 2)});
        rig.activate();
        QStringList titles;
        for (QAction* action : rig.menuBar()->actions())
            titles << action->text();
        // The Windows popup that no description named is not in the menu bar.
        QCOMPARE(titles, QStringList({"First", "Middle", "Last"}));
    }

    void itemsSortByItemOrderThenPathWithSeparatorsAfterItems()
    {
        // The item orders are Top 1, the two equal ones 2 and Sep 3. The tie at 2 is settled by
        // the path, so "a equal" comes before "b equal" although it is described later. Top asks
        // for a separator too but gets none as the first item. The path without "[/]" and the
        // empty description add nothing to this popup.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor separated = editor(QStringLiteral("&Edit[/]Sep"), 5, 3);
        // Added with |= so that the default flags stay set.
        separated.flags |= TGP_Information::infoSeparatorBefore;
        Editor firstWithSeparator = editor(QStringLiteral("&Edit[/]Top"), 5, 1);
        firstWithSeparator.flags |= TGP_Information::infoSeparatorBefore;
        rig.addAddOn(kModuleA, {editor(QStringLiteral("&Edit[/]b equal"), 5, 2), separated,
                                editor(QStringLiteral("&Edit[/]a equal"), 5, 2), firstWithSeparator,
                                editor(QStringLiteral("NoPopup")), Editor()});
        rig.activate();
        QCOMPARE(itemTexts(rig.popup(QStringLiteral("&Edit"))),
                 QStringList({"Top", "a equal", "b equal", "-", "Sep"}));
        // Every description handed out came back.
        QCOMPARE(rig.addOns[0]->outstandingDescriptions, 0);
        // The module is learnt from the descriptions, also from those without a menu item.
        QCOMPARE(rig.shell.component->modules().at(0)->module, kModuleA);
    }

    void addOnsShareAPopupInsertedWithTheFirstMenuId()
    {
        // The add-on registered first holds the item with the higher order: Keyboard has order 2
        // and id 778, Library order 1 and id 777. The popup's id follows the sorted items, not the
        // registration, so 777 is expected. The add-on items come below Close, Close All and a
        // separator.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor first = editor(QStringLiteral("&Windows[/]Library"), 9, 1);
        first.menuId = 777;
        Editor second = editor(QStringLiteral("&Windows[/]Keyboard"), 9, 2);
        second.menuId = 778;
        rig.addAddOn(kModuleA, {second});
        rig.addAddOn(kModuleB, {first});
        rig.activate();
        QMenu* windows = rig.popup(QStringLiteral("&Windows"));
        QVERIFY(windows);
        QCOMPARE(itemTexts(windows), QStringList({"Close", "Close All", "-", "Library", "Keyboard"}));
        // The action in the bar keeps 777 as its data even though the lookup below finds the same
        // popup under 80, so the two ids must not be taken for one another.
        QAction* inBar = rig.menuBar()->actions().at(0);
        QCOMPARE(inBar->data().toInt(), 777);
        // The Windows menu set up last gave the popup id 80.
        QMenu* found = nullptr;
        QCOMPARE(rig.server()->CS_menuObjectFromID(80, &found), KtResult::Ok);
        QCOMPARE(found, windows);
    }

    void menuLookupsByNameAndId()
    {
        // The menu id belongs to the popup, while the item id and the accelerator end up on the
        // item's action as its data and its shortcut.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor e = editor(QStringLiteral("&Edit[/]Voice..."), 2, 4);
        e.menuId = 1010;
        e.itemId = 1104;
        e.accel = QStringLiteral("Ctrl+E");
        rig.addAddOn(kModuleA, {e});
        rig.activate();
        QMenu* edit = nullptr;
        QCOMPARE(rig.server()->CS_menuObjectFromID(1010, &edit), KtResult::Ok);
        QCOMPARE(edit, rig.popup(QStringLiteral("&Edit")));
        QCOMPARE(edit->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        QCOMPARE(edit->actions().at(0)->data().toInt(), 1104);

        // Starts as a valid pointer so that the check after the failed lookup proves the output
        // was set to null and not just left alone.
        QMenu* missing = edit;
        QCOMPARE(rig.server()->CS_menuObjectFromID(4242, &missing), KtResult::Failure);
        QVERIFY(!missing);
        // A null output is answered with a failure instead of being written through.
        QCOMPARE(rig.server()->CS_menuObjectFromID(4242, nullptr), KtResult::Failure);

        // An unknown title gives a new popup in no menu; the lookup sets the entry's id to -1.
        QMenu* fresh = nullptr;
        QCOMPARE(rig.server()->CS_menuObject(QStringLiteral("Nowhere"), &fresh), KtResult::Ok);
        QVERIFY(fresh);
        QCOMPARE(rig.menuBar()->actions().size(), 1);
        // The order of the lookups matters: id 1010 worked above, but once the popup has been
        // asked for by title it can no longer be found by that id. A lookup by id has to come
        // before one by title.
        QCOMPARE(rig.server()->CS_menuObject(QStringLiteral("&Edit"), &edit), KtResult::Ok);
        QCOMPARE(rig.server()->CS_menuObjectFromID(1010, &missing), KtResult::Failure);
    }

    void menusAreRebuiltAtEveryActivation()
    {
        // Follows one popup id through activation, removal and a second activation. The id must be
        // unknown in between and must then lead to the popup of the new menu bar, not to the one
        // that went with the old page.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor e = editor(QStringLiteral("&Edit[/]Voice..."));
        e.menuId = 1010;
        TTestAddOn* addOn = rig.addAddOn(kModuleA, {e});
        rig.activate();
        QMenu* before = nullptr;
        QCOMPARE(rig.server()->CS_menuObjectFromID(1010, &before), KtResult::Ok);
        rig.remove();
        QCOMPARE(rig.server()->CS_menuObjectFromID(1010, &before), KtResult::Failure);
        // The old page is deleted and the pointer cleared, so the rig holds no dangling page when
        // it is activated again.
        delete rig.page;
        rig.page = nullptr;
        rig.activate();
        QMenu* after = nullptr;
        QCOMPARE(rig.server()->CS_menuObjectFromID(1010, &after), KtResult::Ok);
        QCOMPARE(after, rig.popup(QStringLiteral("&Edit")));
        // Event 0 reaches the add-on at activation and event 1 at removal, so activate, remove,
        // activate leaves 0, 1, 0 in the log.
        QCOMPARE(addOn->calls.filter(QStringLiteral("uiEvent")),
                 QStringList({"uiEvent 0", "uiEvent 1", "uiEvent 0"}));
    }

    void menuItemOpensItsEditorRawWithControlHeld()
    {
        // Triggers the same menu item twice, without and with Control. The add-on gives a
        // different raw description because rawDiffers is set: sub id 1004 instead of 4. The
        // logged sub id thus shows which description the opening really used.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor e = editor(QStringLiteral("&Edit[/]Voice..."));
        e.subId = 4;
        e.rawDiffers = true;
        TTestAddOn* addOn = rig.addAddOn(kModuleA, {e});
        rig.activate();
        QAction* item = rig.popup(QStringLiteral("&Edit"))->actions().at(0);

        // Activation has already fetched descriptions, so the log is emptied to leave just the
        // calls made by the trigger.
        addOn->calls.clear();
        item->trigger();
        QVERIFY(addOn->calls.contains(QStringLiteral("info 1")));
        QVERIFY(addOn->calls.contains(QStringLiteral("subId 4")));
        QCOMPARE(rig.windows().size(), 1);

        // Stands in for the keyboard state. The editor's window is already open at this point, and
        // its sub id is sent all the same.
        KtPlatform::setKeyModifiersSource([] { return UInt32(controlKey); });
        addOn->calls.clear();
        item->trigger();
        QVERIFY(addOn->calls.contains(QStringLiteral("raw 1")));
        QVERIFY(!addOn->calls.contains(QStringLiteral("info 1")));
        QVERIFY(addOn->calls.contains(QStringLiteral("subId 1004")));
    }

    // Windows menu -----------------------------------------------------------------------

    void windowsMenuEnablesCloseWhileAWindowShows()
    {
        // Editor 1 is kept alive when closed and editor 2 is not. This separates a window that
        // merely exists from one that shows, and the two Close items must follow the latter.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor keep = withFlags(editor(QString()), kSingle, TGP_Information::infoKeepAlive);
        rig.addAddOn(kModuleA, {keep, editor(QString())});
        rig.activate();
        QMenu* windows = nullptr;
        QCOMPARE(rig.server()->CS_menuObjectFromID(80, &windows), KtResult::Ok);
        const auto enabled = [&] {
            // Calls the slot by name instead of popping up the menu, since the enabled state is
            // brought up to date there. Actions 0 and 1 are Close and Close All.
            QMetaObject::invokeMethod(rig.server(), "windowsMenuAboutToShow");
            return QPair<bool, bool>(windows->actions().at(0)->isEnabled(),
                                     windows->actions().at(1)->isEnabled());
        };
        QWidget* kept = nullptr;
        QWidget* plain = nullptr;
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &kept, nullptr, true), KtResult::Ok);
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 2, &plain, nullptr, true), KtResult::Ok);
        // The kept window is now hidden while the plain one still shows, so both items stay
        // enabled.
        rig.server()->CS_closeEditor(kept);
        rig.flush();
        QCOMPARE(enabled(), qMakePair(true, true));
        // From here just the hidden window is left. It still exists, yet both items must be
        // disabled.
        rig.server()->CS_closeEditor(plain);
        rig.flush();
        QVERIFY(kept && kept->isHidden());
        QCOMPARE(enabled(), qMakePair(false, false));
    }

    // Opening ----------------------------------------------------------------------------

    void singleInstanceRaisesTheOpenWindow()
    {
        // Opens editor 1 twice. The window is created once, but sub id 7 is logged twice: the
        // second call returns the open window and also tells it the sub id again, so one window
        // can be led to another element.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor e = editor(QString());
        e.subId = 7;
        TTestAddOn* addOn = rig.addAddOn(kModuleA, {e});
        rig.activate();
        QWidget* first = nullptr;
        QWidget* second = nullptr;
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &first, nullptr, true), KtResult::Ok);
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &second, nullptr, true), KtResult::Ok);
        QCOMPARE(first, second);
        QCOMPARE(addOn->calls.filter(QStringLiteral("create")).size(), 1);
        QCOMPARE(addOn->calls.filter(QStringLiteral("subId 7")).size(), 2);
        QCOMPARE(rig.workspace()->activeSubWindow()->widget(), first);
        // Registered under "1;{module}" in the window's frame of the workspace.
        QCOMPARE(rig.server()->openEditor(QStringLiteral("1;") + kModuleA.toString()), first);
        QVERIFY(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    }

    void multiInstanceMakesWindowsButRegistersTheFirst()
    {
        // Passing 0 clears the single-instance default, so each call makes its own window. The
        // second window does not take over the registration: a lookup by module and number keeps
        // answering with the first.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {withFlags(editor(QString()), 0)});
        rig.activate();
        QWidget* first = nullptr;
        QWidget* second = nullptr;
        first = rig.open(kModuleA, 1);
        second = rig.open(kModuleA, 1);
        QVERIFY(first && second && first != second);
        QWidget* found = nullptr;
        QCOMPARE(rig.server()->CS_isEditorOpened(kModuleA, 1, &found), KtResult::Ok);
        QCOMPARE(found, first);
    }

    void isEditorOpenedAnswers()
    {
        // Tells a wrong question from a negative answer. Number 0 names no editor and fails;
        // number 1 exists but is not open, which is Ok with a null window. A caller must test the
        // pointer and not just the code.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString())});
        rig.activate();
        // A marker that is not dereferenced; it shows that the output is set to null on failure as
        // well. It is set again below for the Ok case.
        QWidget* window = reinterpret_cast<QWidget*>(0x1);
        QCOMPARE(rig.server()->CS_isEditorOpened(kModuleA, 0, &window), KtResult::Failure);
        QVERIFY(!window);
        window = reinterpret_cast<QWidget*>(0x1);
        QCOMPARE(rig.server()->CS_isEditorOpened(kModuleA, 1, &window), KtResult::Ok);
        QVERIFY(!window);
        QCOMPARE(rig.server()->CS_isEditorOpened(kModuleA, 1, nullptr), KtResult::Failure);
    }

    void keepAliveWindowComesBackWhereItWasClosed()
    {
        // Closing hides a keep-alive window and stores where it was, under the key made of number
        // and module. Opening it again must return the same widget at the stored place.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA,
                     {withFlags(editor(QString()), kSingle, TGP_Information::infoKeepAlive)});
        rig.activate();
        QWidget* window = rig.open(kModuleA, 1);
        // Becomes null if the widget is deleted, which a plain pointer could not show.
        QPointer<QWidget> guard(window);
        QWidget* frame = window->parentWidget();
        frame->move(120, 80);
        window->resize(300, 200);
        rig.server()->CS_closeEditor(window);
        rig.flush();
        QVERIFY(guard && window->isHidden());
        const QString key = QStringLiteral("1;") + kModuleA.toString();
        // The stored rectangle mixes two widgets: the position is that of the frame in the
        // workspace (120, 80), the size that of the editor window inside it (300 x 200).
        QCOMPARE(rig.server()->closedGeometry(key), QRect(120, 80, 300, 200));
        // The hidden window is moved and shrunk on purpose. Showing it again without applying the
        // stored rectangle would leave it at 0,0 with 50 x 50.
        frame->move(0, 0);
        window->resize(50, 50);
        QWidget* again = rig.open(kModuleA, 1);
        QCOMPARE(again, window);
        QVERIFY(!window->isHidden());
        QCOMPARE(window->parentWidget()->pos(), QPoint(120, 80));
        QCOMPARE(window->size(), QSize(300, 200));
    }

    void destructiveCloseForgetsTheWindow()
    {
        // Without the keep-alive flag, closing deletes the window. Its frame and its registration
        // must go too, or a later lookup would hand out a dangling pointer. The checks stand
        // behind flush(), after which the deletion has to be complete.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString())});
        rig.activate();
        QWidget* window = rig.open(kModuleA, 1);
        QPointer<QWidget> guard(window);
        rig.server()->CS_closeEditor(window);
        rig.flush();
        QVERIFY(!guard);
        QVERIFY(rig.workspace()->subWindowList().isEmpty());
        QWidget* found = nullptr;
        QCOMPARE(rig.server()->CS_isEditorOpened(kModuleA, 1, &found), KtResult::Ok);
        QVERIFY(!found);
        // Every lock the deletion took was given back: another thread can take the lock.
        std::atomic<bool> locked{false};
        // The attempt has to come from a second thread, because a lock that is still held by this
        // thread may not stop this thread itself. A lock left behind would show as a hang in
        // join() rather than as a failed check.
        std::thread other([&] {
            rig.shell.component->console()->MAPI_lock(true);
            locked = true;
            rig.shell.component->console()->MAPI_lock(false);
        });
        other.join();
        QVERIFY(locked);
    }

    void pageDeletedWithWindowsOpenForgetsThem()
    {
        // The page takes the workspace and the editor windows in it along: each window reports
        // its end while the workspace is half destroyed (a sanitized build catches a use of it).
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString()), editor(QString())});
        rig.activate();
        // Guarded pointers, because the windows are destroyed along with the page and not through
        // CS_closeEditor(). No flush() is needed: they must be gone as soon as the delete returns.
        QPointer<QWidget> first = rig.open(kModuleA, 1);
        QPointer<QWidget> second = rig.open(kModuleA, 2);
        QVERIFY(first && second);
        delete rig.page;
        rig.page = nullptr;
        QVERIFY(!first && !second);
        QVERIFY(!rig.workspace());
        // The return code is left unchecked here; what counts is that neither number still leads
        // to a window.
        for (int id : {1, 2}) {
            QWidget* found = nullptr;
            rig.server()->CS_isEditorOpened(kModuleA, id, &found);
            QVERIFY(!found);
        }
    }

    void fixedSizeWindowHasNoMaximizeButton()
    {
        // Compares a fixed-size editor with an ordinary one in the same workspace. The flags are
        // read from the frame, since that is where the title bar and its buttons are.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor fixed = editor(QString());
        fixed.fixedSize = true;
        rig.addAddOn(kModuleA, {fixed, editor(QString())});
        rig.activate();
        QWidget* a = nullptr;
        QWidget* b = nullptr;
        a = rig.open(kModuleA, 1);
        b = rig.open(kModuleA, 2);
        QVERIFY(!(a->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint));
        // An ordinary frame may carry the maximize hint itself or have no customized flags at all;
        // in the second case Qt chooses the default buttons, so either one passes.
        QVERIFY(b->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint
                || !(b->parentWidget()->windowFlags() & Qt::CustomizeWindowHint));
    }

    // Where new windows open: inside the workspace, beside the open windows while there is room,
    // never over the buttons of the window that opened them, and a saved rectangle where it says.
    void newWindowsOpenWhereTheyCoverLeast()
    {
        // Three windows of 260 x 180 leave room for each other in the workspace, so none may
        // overlap another and the first must sit in the corner. The fourth comes with a saved
        // rectangle, which overrules the search for a free place.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor small = editor(QString());
        small.size = QSize(260, 180);
        rig.addAddOn(kModuleA, {small, small, small, small});
        rig.activate();
        QList<QWidget*> windows;
        for (int id = 1; id <= 3; ++id)
            windows << rig.open(kModuleA, id);
        // The viewport is measured and not the workspace widget, because frames are placed in the
        // viewport's coordinates.
        const QRect area = rig.workspace()->viewport()->rect();
        for (QWidget* window : windows) {
            QVERIFY2(area.contains(frameRect(window)), qPrintable(describe(frameRect(window))));
            for (QWidget* other : windows)
                QVERIFY(other == window || !frameRect(window).intersects(frameRect(other)));
        }
        QCOMPARE(frameRect(windows.at(0)).topLeft(), QPoint(0, 0));

        // Lies across the first window, which starts at 0,0 and is at least 260 x 180, so a search
        // for free room would not choose it. As with stored geometry, the top left is that of the
        // frame and the size that of the editor inside.
        const QRect saved(33, 44, 200, 120);
        QWidget* placed = rig.open(kModuleA, 4, &saved);
        QCOMPARE(frameRect(placed).topLeft(), saved.topLeft());
        QCOMPARE(placed->size(), saved.size());
    }

    void newWindowLeavesTheOpenersButtonsFree()
    {
        // The opener fills so much of the workspace that the smaller windows may have to cover it.
        // They may then lie over its empty parts but not over a button, nor over each other, and
        // they must stay inside the workspace.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor large = editor(QString());
        large.size = QSize(820, 520);
        Editor element = editor(QString());
        element.size = QSize(420, 300);
        rig.addAddOn(kModuleA, {large, element, element});
        rig.activate();
        QWidget* opener = rig.open(kModuleA, 1);
        // A row of buttons across the opener, as the voice edit window's element buttons are.
        QList<QPushButton*> buttons;
        for (int i = 0; i < 4; ++i) {
            // The buttons start at x = 40, 240, 440 and 640 and leave gaps of 140 pixels. Within
            // the opener there are 230 pixels above the row and 270 below it, so a window of 420 x
            // 300 fits in none of these parts alone.
            auto* button = new QPushButton(QStringLiteral("EL%1").arg(i + 1), opener);
            button->setGeometry(40 + 200 * i, 230, 60, 20);
            // A child added to a parent that already shows stays hidden until it is shown itself.
            button->show();
            buttons << button;
        }
        QWidget* first = rig.open(kModuleA, 2);
        // The first element window would otherwise be the active one. Activating the opener again
        // makes the second window open from it as well, so its buttons have to be respected once
        // more.
        rig.workspace()->setActiveSubWindow(frameOf(opener));
        QWidget* second = rig.open(kModuleA, 3);
        const QRect area = rig.workspace()->viewport()->rect();
        for (QWidget* window : {first, second}) {
            QVERIFY2(area.contains(frameRect(window)), qPrintable(describe(frameRect(window))));
            for (QPushButton* button : buttons) {
                // The button's position is relative to the opener; it is mapped to the viewport so
                // that it can be compared with the frame rectangles.
                const QRect place(button->mapTo(rig.workspace()->viewport(), QPoint()),
                                  button->size());
                QVERIFY2(!frameRect(window).intersects(place),
                         qPrintable(describe(frameRect(window)) + " covers " + describe(place)));
            }
        }
        QVERIFY(!frameRect(first).intersects(frameRect(second)));
    }

    // A window larger than the workspace that can shrink is fitted into it (no scroll bars); one
    // of fixed size opens at the corner.
    void largeWindowIsFittedIntoTheWorkspace()
    {
        // Both editors ask for 1400 x 1000, more than the workspace offers, and differ in
        // fixedSize alone. The resizable one has to shrink until its whole frame fits, while the
        // fixed one keeps its size and is placed at 0,0.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor huge = editor(QString());
        huge.size = QSize(1400, 1000);
        Editor fixed = huge;
        fixed.fixedSize = true;
        rig.addAddOn(kModuleA, {huge, fixed});
        rig.activate();
        QWidget* resizable = rig.open(kModuleA, 1);
        // Lets pending layout and resize events run, so that the frame and the scroll bars have
        // settled before they are checked.
        QCoreApplication::processEvents();
        QVERIFY2(rig.workspace()->viewport()->rect().contains(frameRect(resizable)),
                 qPrintable(describe(frameRect(resizable))));
        QVERIFY(!rig.workspace()->horizontalScrollBar()->isVisible());
        QVERIFY(!rig.workspace()->verticalScrollBar()->isVisible());
        // Opened after the scroll-bar checks, since at its full size it reaches beyond the
        // viewport.
        QWidget* stiff = rig.open(kModuleA, 2);
        QCOMPARE(stiff->size(), QSize(1400, 1000));
        QCOMPARE(frameRect(stiff).topLeft(), QPoint(0, 0));
    }

    void exclusiveClosesTheOtherEditorsOfItsAddOnOnly()
    {
        // Editor 3 of the first add-on is exclusive. Opening it must close editors 1 and 2 of the
        // same module, while the window of the other module stays open.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString()), editor(QString()),
                                withFlags(editor(QString()), kSingle, TGP_Information::infoExclusive)});
        rig.addAddOn(kModuleB, {editor(QString())});
        rig.activate();
        QWidget* a1 = nullptr;
        QWidget* a2 = nullptr;
        QWidget* b1 = nullptr;
        QWidget* exclusive = nullptr;
        a1 = rig.open(kModuleA, 1);
        a2 = rig.open(kModuleA, 2);
        b1 = rig.open(kModuleB, 1);
        // The guards are set up before the exclusive editor opens; afterwards the plain pointers
        // to the closed windows could not be examined.
        QPointer<QWidget> g1(a1), g2(a2), gb(b1);
        exclusive = rig.open(kModuleA, 3);
        rig.flush();
        QVERIFY(exclusive);
        QVERIFY(!g1 && !g2);
        QVERIFY(gb);
    }

    void runOnceEditorIsExecutedAndDeleted()
    {
        // Covers three ways a run-once editor can end: executed and deleted by the server, handed
        // back to the caller without being executed, and destroyed while it is still executing.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor runOnce = withFlags(editor(QString()), kSingle | TGP_Information::infoExecute);
        Editor handedBack = withFlags(editor(QString()), kSingle | TGP_Information::infoExecute
                                                             | TGP_Information::infoReturnWidget);
        TTestAddOn* addOn = rig.addAddOn(kModuleA, {runOnce, handedBack});
        rig.activate();
        QWidget* window = nullptr;
        // The answer is a failure with a null window although the editor did run, because no
        // window is left to return. A caller cannot take this code as proof that nothing happened.
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &window, nullptr, true),
                 KtResult::Failure);
        QVERIFY(!window);
        QVERIFY(addOn->calls.contains(QStringLiteral("execute 1")));
        rig.flush();
        QVERIFY(rig.workspace()->subWindowList().isEmpty());
        QCOMPARE(rig.server()->openEditor(QStringLiteral("1;") + kModuleA.toString()), nullptr);

        // With the return flag and an output the window is handed back, shown on its own.
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 2, &window, nullptr, true), KtResult::Ok);
        QVERIFY(window);
        QVERIFY(!addOn->calls.contains(QStringLiteral("execute 2")));
        // The window handed back is a top-level one outside the workspace. It belongs to the
        // caller from here on, which is why the test deletes it.
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QVERIFY(rig.workspace()->subWindowList().isEmpty());
        delete window;

        // The page may go while a run-once window's modal loop runs (the session ends), and the
        // window with it: the shell leaves the window it no longer has alone.
        addOn->whileExecuting = [](QWidget* executing) { delete executing; };
        // The variable still holds the address of the window deleted above.
        window = nullptr;
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &window, nullptr, true),
                 KtResult::Failure);
        QVERIFY(!window);
        // One execution from the first part of the test and one from this call; the handed-back
        // editor adds none.
        QCOMPARE(addOn->calls.count(QStringLiteral("execute 1")), 2);
        rig.flush();
        QVERIFY(rig.workspace()->subWindowList().isEmpty());
    }

    void newWindowsGetTheEditorFontEnlargedAndToolStyle()
    {
        // Two font rules meet here. The window itself gets the editor font at 10 points, and a
        // label with a font of its own, which would not inherit that, is enlarged separately and
        // ends at 11.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor e = withFlags(editor(QString()), kSingle | TGP_Information::infoToolWindow);
        e.ownFont = true;
        rig.addAddOn(kModuleA, {e});
        rig.activate();
        QWidget* window = rig.open(kModuleA, 1);
        QCOMPARE(window->font().pointSize(), 10);
        QCOMPARE(window->font().family(), QStringLiteral("Liberation Sans"));
        auto* label = window->findChild<QLabel*>(QStringLiteral("ownFontLabel"));
        QVERIFY(label);
        QCOMPARE(label->font().pointSize(), 11);
        // The tool-window flag shows on the frame, not on the editor widget inside it.
        QVERIFY(window->parentWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // A font given in points grows by its point size, one given in pixels (a label's fitted
    // font) by its pixel size, silently.
    void enlargeOwnFontsTouchesOnlyOwnFonts_data()
    {
        // The rows fit growth by a quarter, rounded to the nearest whole number: 9 gives 11.25 and
        // so 11, 10 gives 12.5 and so 13, 11 gives 13.75 and so 14. The same numbers hold for
        // points and pixels.
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        QTest::newRow("8 -> 10 points") << false << 8 << 10;
        QTest::newRow("9 -> 11 points") << false << 9 << 11;
        QTest::newRow("10 -> 13 points") << false << 10 << 13;
        QTest::newRow("12 -> 15 points") << false << 12 << 15;
        QTest::newRow("8 -> 10 pixels") << true << 8 << 10;
        QTest::newRow("11 -> 14 pixels") << true << 11 << 14;
    }
    void enlargeOwnFontsTouchesOnlyOwnFonts()
    {
        QFETCH(bool, pixels);
        QFETCH(int, size);
        QFETCH(int, expected);
        // A font set in pixels reports a point size of -1, and Qt prints a warning when a size of
        // zero or less is set. Any such warning fails the test, so the wrong unit cannot go
        // unnoticed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QWidget parent;
        auto* own = new QLabel(&parent);
        auto* inherited = new QLabel(&parent);
        QFont font = own->font();
        if (pixels)
            font.setPixelSize(size);
        else
            font.setPointSize(size);
        // Setting a font makes it the label's own; the second label gets none and goes on
        // inheriting. Enlarging that one as well would let it grow once through its parent and
        // once more by itself.
        own->setFont(font);
        const QFont inheritedBefore = inherited->font();
        enlargeOwnFonts(&parent);
        QCOMPARE(pixels ? own->font().pixelSize() : own->font().pointSize(), expected);
        QCOMPARE(inherited->font(), inheritedBefore);
        // A null parent must be accepted and do nothing.
        enlargeOwnFonts(nullptr);
    }

    void nullModuleOpensEveryDefaultEditor()
    {
        // With a null module the call opens the editors flagged as open by default, across all
        // add-ons. The number 2 does not select anything: editor 1 of the first add-on opens and
        // its editor 2 does not.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        const uint8_t byDefault = kSingle | TGP_Information::infoOpenByDefault;
        TTestAddOn* a = rig.addAddOn(kModuleA, {withFlags(editor(QString()), byDefault),
                                                editor(QString())});
        TTestAddOn* b = rig.addAddOn(kModuleB, {editor(QString()),
                                                withFlags(editor(QString()), byDefault)});
        rig.activate();
        QWidget* window = nullptr;
        rig.server()->CS_openEditor(QUuid(), 2, &window, nullptr, true);
        QCOMPARE(a->calls.filter(QStringLiteral("create")), QStringList({"create 1"}));
        QCOMPARE(b->calls.filter(QStringLiteral("create")), QStringList({"create 2"}));
        // Descriptions are borrowed from the add-ons and have to be given back, also those that
        // were read just to look at the flags.
        QCOMPARE(a->outstandingDescriptions + b->outstandingDescriptions, 0);
    }

    void moduleLookupsNeedTheFirstMenuBuilding()
    {
        // The server learns which add-on serves a module from the descriptions it reads while
        // building the menus. The same calls therefore fail before activate() and succeed after
        // it.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString())});
        QWidget* window = nullptr;
        IUnknown* unknown = reinterpret_cast<IUnknown*>(0x1);
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &window, nullptr, true),
                 KtResult::Failure);
        QCOMPARE(rig.server()->CS_iUnk(kModuleA, &unknown), KtResult::Failure);
        QVERIFY(!unknown);
        rig.activate();
        QCOMPARE(rig.server()->CS_iUnk(kModuleA, &unknown), KtResult::Ok);
        // The cast picks the IUnknown part of the add-on, whose address may differ from that of
        // the object, so that like is compared with like. The path lookup below goes by this
        // pointer too.
        QCOMPARE(unknown, static_cast<IUnknown*>(rig.addOns[0]));
        QString path;
        QCOMPARE(rig.server()->CS_modulePath(unknown, path), KtResult::Ok);
        QCOMPARE(path, QStringLiteral("/addons/test"));
        QCOMPARE(rig.server()->CS_modulePath(nullptr, path), KtResult::Failure);
    }

    void twoAddOnsClaimingOneModuleOpenFromTheFirst()
    {
        // Both add-ons report the same module. The one registered first wins and creates the
        // window; the second is left out with a warning instead of replacing it.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* first = rig.addAddOn(kModuleA, {editor(QString())}, QStringLiteral("/a"));
        TTestAddOn* second = rig.addAddOn(kModuleA, {editor(QString())}, QStringLiteral("/b"));
        // Has to be announced before activate(), where the message is printed. Qt Test also fails
        // the test if the announced warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("claims the module"));
        rig.activate();
        QWidget* window = nullptr;
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &window, nullptr, true), KtResult::Ok);
        QCOMPARE(first->calls.filter(QStringLiteral("create")).size(), 1);
        QCOMPARE(second->calls.filter(QStringLiteral("create")).size(), 0);
    }

    void malformedDescriptionsAreSkippedAndTheRestWorks()
    {
        // Two add-ons report impossible editor counts, -3 and 1 << 20 = 1048576, and must be
        // passed over as a whole, so no popup "&Bad" appears. The third mixes odd descriptions
        // with a usable one and must go on working.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* negative = rig.addAddOn(kModuleA, {editor(QStringLiteral("&Bad[/]One"))});
        negative->reportedEditorCount = -3;
        TTestAddOn* huge = rig.addAddOn(kModuleB, {editor(QStringLiteral("&Bad[/]Two"))});
        huge->reportedEditorCount = 1 << 20;
        Editor unterminated = editor(QStringLiteral("&Good[/]Item"));
        // This description still has to give its menu item and open as editor 1, whatever these
        // ten characters do to the field.
        unterminated.windowControl = QStringLiteral("ABCDEFGHIJ");
        // Separators with nothing between them name neither a popup nor an item, so no entry is
        // expected from this one.
        Editor emptyPath = editor(QStringLiteral("[/][/]"));
        const QUuid moduleC(QStringLiteral("{cccccccc-0000-4000-8000-000000000003}"));
        rig.addAddOn(moduleC, {unterminated, emptyPath, Editor()});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("reports -3 editors"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("reports 1048576 editors"));
        rig.activate();
        QCOMPARE(itemTexts(rig.popup(QStringLiteral("&Good"))), QStringList({"Item"}));
        QVERIFY(!rig.popup(QStringLiteral("&Bad")));
        QVERIFY(rig.open(moduleC, 1));
        QCOMPARE(rig.addOns[2]->outstandingDescriptions, 0);
    }

    void reparentFlipsTheWindowIndexSign()
    {
        // The sign of the index tells whether a window is docked: 1 in normal use, -1 while it
        // sits in a foreign parent, and 1 again once it is released.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {editor(QString())});
        rig.activate();
        QWidget* window = rig.open(kModuleA, 1);
        // While docked, the window is a child of this local widget, which would delete it at the
        // end of the scope. Reparenting to null takes it out again and leaves it without a parent,
        // so the test has to delete it.
        QWidget dock;
        QCOMPARE(rig.server()->CS_reparent(window, &dock, QPoint(5, 6), true), KtResult::Ok);
        QCOMPARE(window->parentWidget(), &dock);
        QCOMPARE(window->pos(), QPoint(5, 6));
        QCOMPARE(rig.server()->windowIndexOf(window), -1);
        QCOMPARE(rig.server()->CS_reparent(window, nullptr, QPoint(0, 0), false), KtResult::Ok);
        QCOMPARE(rig.server()->windowIndexOf(window), 1);
        QCOMPARE(rig.server()->CS_reparent(nullptr, &dock, QPoint(), false), KtResult::Failure);
        delete window;
    }

    void clientServicesAnswerWithoutOutput()
    {
        // A null output must end in a failure code, not a crash. The second half compares the same
        // services before and after activation.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        CUserInterfaceServer* server = rig.server();
        QCOMPARE(server->CS_mainWidget(nullptr), KtResult::Failure);
        QCOMPARE(server->CS_activeWindow(nullptr), KtResult::Failure);
        QCOMPARE(server->CS_iUnk(kModuleA, nullptr), KtResult::Failure);
        QCOMPARE(server->CS_openEditor(kModuleA, 1, nullptr, nullptr, true), KtResult::Failure);
        QWidget* widget = reinterpret_cast<QWidget*>(0x1);
        // Before activation there is no workspace yet, and the call says so with Ok and a null
        // widget, whereas closing the parent fails outright. The two services report the same
        // state differently.
        QCOMPARE(server->CS_mainWidget(&widget), KtResult::Ok);
        QVERIFY(!widget);
        QCOMPARE(server->CS_closeParent(), KtResult::Failure);
        // The cast goes by way of IHXInitialise to settle which IUnknown base is meant; the
        // identity check depends on taking the same one as the server.
        QCOMPARE(server->CS_compInitialize(), static_cast<IUnknown*>(static_cast<IHXInitialise*>(rig.shell.component)));
        rig.activate();
        QCOMPARE(server->CS_mainWidget(&widget), KtResult::Ok);
        QCOMPARE(widget, rig.workspace());
        // Closing the parent closes the page's window.
        QCOMPARE(server->CS_closeParent(), KtResult::Ok);
        QVERIFY(!rig.page->isVisible());
    }

    void helpOpensTheManualOfThePluginBundle()
    {
        // The shell is neither connected nor activated here, so showing help must need neither a
        // console nor a page.
        UiRig rig;
        FakeDialogs dialogs;
        // An empty file is enough, because it is not read. The server is asked for "Manual" and
        // has to add the extension and the folder of the bundle's module itself.
        QFile manual(rig.shell.bundle.module + QStringLiteral("/Manual.pdf"));
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.close();
        QString opened;
        // Records the path instead of starting a viewer; returning true reports that the document
        // was opened.
        KtPlatform::setDocumentOpener([&](const QString& path) {
            opened = path;
            return true;
        });
        QCOMPARE(rig.server()->CS_showHelp(QStringLiteral("Manual")), KtResult::Ok);
        KtPlatform::setDocumentOpener({});
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
        // Canonical paths are compared, so that symbolic links or relative parts in the bundle's
        // path make no difference.
        QCOMPARE(QFileInfo(opened).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());

        // A missing document gives the warning and still answers 0.
        QCOMPARE(rig.server()->CS_showHelp(QStringLiteral("Missing")), KtResult::Ok);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.at(0).caption, QStringLiteral("KT5/KT7 (Voice)"));
    }

    // Without a console ------------------------------------------------------------------

    void pageWithoutConsoleDoesNothingAndDoesNotCrash()
    {
        // Counts the menus among the application's top-level widgets. A QMenu is a window of its
        // own, so those made without a workspace are found here too.
        const auto menuWindows = [] {
            int count = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                count += qobject_cast<QMenu*>(window) ? 1 : 0;
            return count;
        };
        // Taken before the rig exists, so that menus from elsewhere do not count; the test ends by
        // returning to this number.
        const int menusBefore = menuWindows();
        UiRig rig; // never connected: no console
        TTestAddOn* addOn = rig.addAddOn(kModuleA, {editor(QStringLiteral("&Edit[/]Voice..."))});
        rig.activate();
        QVERIFY(menuWindows() > menusBefore); // made without a workspace to own them
        QVERIFY(!rig.workspace());
        QWidget* window = nullptr;
        // The module is known by now, but without a console the call has to fail before the add-on
        // is asked to create anything.
        QCOMPARE(rig.server()->CS_openEditor(kModuleA, 1, &window, nullptr, true),
                 KtResult::Failure);
        QVERIFY(addOn->calls.filter(QStringLiteral("create")).isEmpty());
        // None of these has a workspace to work on. They return nothing to check; getting past
        // them is the test.
        rig.server()->doCloseAllWindows();
        rig.server()->doCascadeWindows();
        rig.server()->doTileWindows();
        rig.server()->doCloseWindow();
        QCOMPARE(rig.server()->CS_closeEditor(nullptr), KtResult::Ok);
        rig.server()->CS_reopenDefaultEditors(false);
        rig.remove();
        // UI events reach the add-ons without a console to pass them to.
        QVERIFY(addOn->calls.contains(QStringLiteral("uiEvent 1")));
        // The menus went with the page's removal.
        QCOMPARE(menuWindows(), menusBefore);
    }
};

// Provides main() with an application object, which the widgets need. The class is declared in a
// source file, so the generated moc code has to be included below it for the slots to be found.
QTEST_MAIN(TestUserInterfaceServer)
#include "tst_userinterfaceserver.moc"
