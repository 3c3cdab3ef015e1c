// The property page in its life: activation wraps the host window with the workspace and the
// menus, Show and Move act on that window, deactivation removes everything and forgets the
// component, and host threads reach all of it through posted calls.

#include "appserver.h"
#include "foreignwindowwrapper.h"
#include "guithreadcall.h"
#include "marshallers.h"
#include "marshallevent.h"
#include "pagerig.h"
#include "userinterfaceserver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <thread>

namespace {

// A native window handle that no widget of this process has: under the offscreen platform the
// wrapper's inner window then is an ordinary top-level window.
constexpr WindowRef kHostWindow = 0x7A000002;
constexpr tagRECT kRectangle{20, 30, 20 + 996, 30 + 716};

CForeignWindowWrapper* wrapperOf(const PageRig& rig)
{
    return qobject_cast<CForeignWindowWrapper*>(rig.page->windowWrapper());
}

// The two kinds of activation: inside a native host window, and without one.
void addWindowRows()
{
    QTest::addColumn<bool>("nativeWindow");
    QTest::newRow("inside a native host window") << true;
    QTest::newRow("without a host window") << false;
}

// The titles of the menu bar's popups.
QStringList menuTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    return titles;
}

// The editor windows in the workspace.
int editorWindows(const PageRig& rig)
{
    QMdiArea* workspace = rig.component->currentWorkspace();
    return workspace ? int(workspace->subWindowList().size()) : 0;
}

} // namespace

class TestPropertyPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void activationPlacesWorkspaceAndMenuBar_data();
    void activationPlacesWorkspaceAndMenuBar();
    void activationNeedsComponentRectangleAndNoLiveWindow();
    void showCommands_data();
    void showCommands();
    void moveResizesAndKeepsThePosition_data();
    void moveResizesAndKeepsThePosition();
    void deactivationForgetsTheComponentUntilSetObjects();
    void nestedRemovalOnlyDetaches();
    void pageWithoutConsoleStaysConsistent();
    void hostThreadCallsRunLaterOnTheGuiThread();
    void finalReleaseFromAHostThreadRemovesTheActivePageLater();
    void finalReleasesFromHostThreadsWhileTheGuiThreadRuns();
    void postedShowOutlivesItsRecordInANestedEventLoop();
    void removalPostedDuringShowRunsAfterIt();
};

void TestPropertyPage::activationPlacesWorkspaceAndMenuBar_data()
{
    addWindowRows();
}

void TestPropertyPage::activationPlacesWorkspaceAndMenuBar()
{
    QFETCH(bool, nativeWindow);
    PageRig rig(true);
    QCOMPARE(rig.activate(nativeWindow ? kHostWindow : 0, kRectangle), KtResult::Ok);
    CForeignWindowWrapper* wrapper = wrapperOf(rig);
    QVERIFY(wrapper);
    QVERIFY(wrapper->isVisible());
    QCOMPARE(wrapper->hostWindow(), nativeWindow ? kHostWindow : 0);
    QCOMPARE(wrapper->size(), QSize(996, 716));
    if (nativeWindow) {
        QVERIFY(wrapper->innerWindow());
        QCOMPARE(wrapper->parentWidget(), wrapper->innerWindow());
        QCOMPARE(wrapper->innerWindow()->size(), QSize(996, 716));
    } else {
        // A window of its own where the rectangle says.
        QVERIFY(wrapper->isWindow());
        QCOMPARE(wrapper->pos(), QPoint(20, 30));
    }
    QMdiArea* workspace = rig.component->currentWorkspace();
    QVERIFY(workspace);
    QCOMPARE(wrapper->centralWidget(), workspace);
    QVERIFY(workspace->isVisible());
    CUserInterfaceServer* server = rig.page->ui();
    QCOMPARE(server->workspace(), workspace);
    QCOMPARE(server->menuData(), wrapper->menuBar());
    QCOMPARE(menuTitles(wrapper), QStringList({"&Test"}));
    QVERIFY(rig.addOn->calls.contains("uiEvent 0"));
    // The editors marked to open come with the first showing, not with the activation; the
    // workspace says when they have (the host's script agent waits for it before its input).
    QCOMPARE(editorWindows(rig), 0);
    QVERIFY(!workspace->property(kSavedLayoutAppliedProperty).toBool());
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    QCoreApplication::processEvents();
    QCOMPARE(editorWindows(rig), 1);
    QVERIFY(rig.addOn->calls.contains("create 1"));
    QVERIFY(workspace->property(kSavedLayoutAppliedProperty).toBool());
}

void TestPropertyPage::activationNeedsComponentRectangleAndNoLiveWindow()
{
    PageRig rig(true);
    QCOMPARE(rig.page->Activate(nullptr, nullptr, false), KtResult::Ok);
    QVERIFY(!rig.page->windowWrapper());

    QCOMPARE(rig.activate(0, kRectangle), KtResult::Ok);
    QPointer<QWidget> first = rig.page->windowWrapper();
    QVERIFY(first);
    // A second activation while the window lives keeps it.
    QCOMPARE(rig.activate(0, tagRECT{0, 0, 300, 200}), KtResult::Ok);
    QCOMPARE(rig.page->windowWrapper(), first.data());
    QCOMPARE(first->size(), QSize(996, 716));

    // A page that was never given a component makes no window.
    auto* lonely = static_cast<CompIPropertyPage*>(
        static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType())));
    QCOMPARE(lonely->Activate(nullptr, &kRectangle, false), KtResult::Ok);
    QVERIFY(!lonely->windowWrapper());
    QCOMPARE(lonely->Show(1), KtResult::Unexpected);
    lonely->Release();
}

void TestPropertyPage::showCommands_data()
{
    QTest::addColumn<uint>("command");
    QTest::addColumn<HRESULT>("result");
    QTest::addColumn<bool>("visible");
    // The page starts hidden for each row, except where the row shows a hidden page.
    QTest::newRow("1 shows") << 1u << KtResult::Ok << true;
    QTest::newRow("5 shows as 1 does") << 5u << KtResult::Ok << true;
    QTest::newRow("0 hides") << 0u << KtResult::Ok << false;
    QTest::newRow("2 is unknown") << 2u << KtResult::InvalidArgument << false;
}

void TestPropertyPage::showCommands()
{
    QFETCH(uint, command);
    QFETCH(HRESULT, result);
    QFETCH(bool, visible);
    PageRig rig(true);
    QCOMPARE(rig.page->Show(command), KtResult::Unexpected);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QCOMPARE(rig.page->Show(0), KtResult::Ok);
    QVERIFY(!rig.page->windowWrapper()->isVisible());
    QCOMPARE(rig.page->Show(command), result);
    QCOMPARE(rig.page->windowWrapper()->isVisible(), visible);
}

void TestPropertyPage::moveResizesAndKeepsThePosition_data()
{
    addWindowRows();
}

void TestPropertyPage::moveResizesAndKeepsThePosition()
{
    QFETCH(bool, nativeWindow);
    PageRig rig(true);
    QCOMPARE(rig.activate(nativeWindow ? kHostWindow : 0, kRectangle), KtResult::Ok);
    CForeignWindowWrapper* wrapper = wrapperOf(rig);
    const QPoint position = wrapper->pos();
    const QPoint innerPosition = nativeWindow ? wrapper->innerWindow()->pos() : QPoint();

    const tagRECT moved{100, 50, 1100, 850};
    QCOMPARE(rig.page->Move(&moved), KtResult::Ok);
    QCOMPARE(wrapper->size(), QSize(1000, 800));
    QCOMPARE(wrapper->pos(), position);
    if (nativeWindow) {
        // The window inside the host window grows with the wrapper.
        QCOMPARE(wrapper->innerWindow()->size(), QSize(1000, 800));
        QCOMPARE(wrapper->innerWindow()->pos(), innerPosition);
    }
    tagPROPPAGEINFO info{};
    QCOMPARE(rig.page->GetPageInfo(&info), KtResult::Ok);
    QCOMPARE(info.width, 1000);
    QCOMPARE(info.height, 800);
    std::free(info.title);
    std::free(info.documentString);
    std::free(info.helpFile);
}

void TestPropertyPage::deactivationForgetsTheComponentUntilSetObjects()
{
    PageRig rig(true);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    QCoreApplication::processEvents();
    QCOMPARE(editorWindows(rig), 1);
    QPointer<QWidget> wrapper = rig.page->windowWrapper();
    QPointer<QMdiArea> workspace = rig.component->currentWorkspace();
    rig.addOn->calls.clear();

    QCOMPARE(rig.page->Deactivate(), KtResult::Ok);
    QCoreApplication::processEvents();
    QVERIFY(!wrapper);
    QVERIFY(!rig.page->component());
    QCOMPARE(rig.page->ui(), nullptr);
    // The server forgot the menu bar and the workspace, which outlives the window without
    // its editor windows; the add-on heard that the user interface went.
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), nullptr);
    QCOMPARE(rig.component->userInterfaceServer()->workspace(), nullptr);
    QVERIFY(workspace);
    QCOMPARE(editorWindows(rig), 0);
    QVERIFY(rig.addOn->calls.contains("uiEvent 1"));

    // Without a new SetObjects nothing happens.
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QVERIFY(!rig.page->windowWrapper());
    QCOMPARE(rig.page->Show(1), KtResult::Unexpected);

    rig.setObjects();
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    CForeignWindowWrapper* again = wrapperOf(rig);
    QVERIFY(again);
    QCOMPARE(again->hostWindow(), kHostWindow);
    // The same workspace comes back, and the menus are built again in the new menu bar.
    QCOMPARE(rig.component->currentWorkspace(), workspace.data());
    QCOMPARE(again->centralWidget(), workspace.data());
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), again->menuBar());
    QCOMPARE(menuTitles(again), QStringList({"&Test"}));
    // Showing reopens the window the removal kept in the layout.
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    QCoreApplication::processEvents();
    QCOMPARE(editorWindows(rig), 1);
}

void TestPropertyPage::nestedRemovalOnlyDetaches()
{
    PageRig rig(true);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    CForeignWindowWrapper* wrapper = wrapperOf(rig);
    // Hiding is a step of the removal; a removal started from there finds the page busy.
    WindowRef hostWindowAfterNested = -1;
    bool wrapperAliveAfterNested = false;
    QPointer<CForeignWindowWrapper> guard = wrapper;
    QObject::connect(wrapper, &CForeignWindowWrapper::aboutToHide, wrapper, [&] {
        rig.page->do_removeUI();
        hostWindowAfterNested = guard ? guard->hostWindow() : -1;
        wrapperAliveAfterNested = guard && rig.page->component();
    });
    rig.page->do_removeUI();
    QCOMPARE(hostWindowAfterNested, WindowRef(0));
    QVERIFY(wrapperAliveAfterNested);
    // The outer removal ran to its end: detached, hidden, the wrapper still there for removeUI.
    QVERIFY(guard);
    QVERIFY(!guard->isVisible());
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), nullptr);
    rig.page->removeUI();
    QVERIFY(!guard);
}

void TestPropertyPage::pageWithoutConsoleStaysConsistent()
{
    PageRig rig(false);
    QVERIFY(!rig.component->console());
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QVERIFY(wrapperOf(rig));
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    const tagRECT moved{0, 0, 640, 480};
    QCOMPARE(rig.page->Move(&moved), KtResult::Ok);
    QCOMPARE(wrapperOf(rig)->size(), QSize(640, 480));
    QCOMPARE(rig.page->Show(0), KtResult::Ok);
    QCOMPARE(rig.page->Show(5), KtResult::Ok);
    QCOMPARE(rig.page->Deactivate(), KtResult::Ok);
    QVERIFY(!rig.page->windowWrapper());
    QVERIFY(!rig.page->component());
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), nullptr);

    // Once connected, the same page and component work as usual.
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.setObjects();
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    QVERIFY(rig.page->windowWrapper()->isVisible());
    // The moved size stays the component's; the new window takes the activation's rectangle.
    QCOMPARE(rig.component->pageWidth(), 640);
    QCOMPARE(wrapperOf(rig)->size(), QSize(996, 716));
}

void TestPropertyPage::hostThreadCallsRunLaterOnTheGuiThread()
{
    PageRig rig(true);
    HRESULT results[3] = {-1, -1, -1};
    std::thread host([&] {
        results[0] = rig.activate(kHostWindow, kRectangle);
        results[1] = rig.page->Show(1);
        const tagRECT moved{0, 0, 800, 600};
        results[2] = rig.page->Move(&moved);
    });
    host.join();
    QCOMPARE(results[0], KtResult::Ok);
    QCOMPARE(results[1], KtResult::Ok);
    QCOMPARE(results[2], KtResult::Ok);
    QVERIFY(!rig.page->windowWrapper());

    QCoreApplication::processEvents();
    QVERIFY(wrapperOf(rig));
    QVERIFY(rig.page->windowWrapper()->isVisible());
    QCOMPARE(rig.page->windowWrapper()->size(), QSize(800, 600));

    QPointer<QWidget> wrapper = rig.page->windowWrapper();
    std::thread deactivation([&] { results[0] = rig.page->Deactivate(); });
    deactivation.join();
    QCOMPARE(results[0], KtResult::Ok);
    QVERIFY(wrapper);
    QCoreApplication::processEvents();
    QVERIFY(!wrapper);
    QVERIFY(!rig.page->component());
}

void TestPropertyPage::finalReleaseFromAHostThreadRemovesTheActivePageLater()
{
    PageRig rig(true);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QPointer<QWidget> wrapper = rig.page->windowWrapper();
    const int before = NS_Shell::liveObjects();
    CompIPropertyPage* page = std::exchange(rig.page, nullptr);
    ULONG left = 1;
    std::thread host([&] { left = page->Release(); });
    host.join();
    QCOMPARE(left, ULONG(0));
    // The release returned before anything of the user interface went.
    QVERIFY(wrapper);
    QVERIFY(wrapper->isVisible());
    QCOMPARE(NS_Shell::liveObjects(), before);
    QCoreApplication::processEvents();
    QVERIFY(!wrapper);
    QCOMPARE(NS_Shell::liveObjects(), before - 1);
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), nullptr);
}

void TestPropertyPage::finalReleasesFromHostThreadsWhileTheGuiThreadRuns()
{
    // The GUI thread runs the posted removal, and with it the page's deletion, while the host
    // thread is still returning from its release: the host thread must not touch the page (or
    // the removal's record) once it has posted the removal.
    PageRig rig(true);
    const int before = NS_Shell::liveObjects();
    constexpr int kPages = 200;
    std::vector<CompIPropertyPage*> pages;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(static_cast<CompIPropertyPage*>(
            static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType()))));
        IUnknown* objects[] = {static_cast<IHXInitialise*>(rig.component)};
        pages.back()->SetObjects(1, objects);
    }
    QCOMPARE(NS_Shell::liveObjects(), before + kPages);
    std::atomic<bool> released{false};
    std::thread host([&] {
        for (CompIPropertyPage* page : pages) {
            page->Deactivate();
            page->Release();
        }
        released = true;
    });
    while (!released)
        QCoreApplication::processEvents();
    host.join();
    QCoreApplication::processEvents();
    QVERIFY(disposalFinished(before));
}

void TestPropertyPage::postedShowOutlivesItsRecordInANestedEventLoop()
{
    // The first showing opens the default editor, which lets Qt process pending events: the
    // record's deferred deletion, requested right after posting, is delivered inside the call.
    // Here the record holds the page's last reference as well. As from a host thread, the
    // deletion is requested from outside the GUI thread.
    PageRig rig(true);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    const int before = NS_Shell::liveObjects();
    CompIPropertyPage* page = std::exchange(rig.page, nullptr);
    auto* record = new IPropertyPage_Show_params(static_cast<IPropertyPage*>(page), 1);
    QCoreApplication::postEvent(CAppServer::MS(),
                                new TMarshallEvent(record, &IPropertyPage_Show_params::marshall));
    std::thread([record] { record->deleteLater(); }).join();
    page->Release();
    QCOMPARE(NS_Shell::liveObjects(), before);

    QCoreApplication::processEvents();
    QVERIFY(rig.addOn->calls.contains("create 1"));
    // The page went after its call, with its user interface.
    QVERIFY(disposalFinished(before - 1));
    QCOMPARE(rig.component->userInterfaceServer()->menuData(), nullptr);
}

void TestPropertyPage::removalPostedDuringShowRunsAfterIt()
{
    // The host shows and at once deactivates from its threads. The first showing opens the
    // default editor and lets Qt process pending events meanwhile: the removal must not run in
    // the middle of the showing.
    PageRig rig(true);
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    rig.addOn->calls.clear();
    std::thread host([&] {
        rig.page->Show(1);
        rig.page->Deactivate();
    });
    host.join();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!rig.page->windowWrapper());
    const QStringList calls = rig.addOn->calls;
    QVERIFY2(calls.indexOf("create 1") >= 0 && calls.indexOf("create 1") < calls.indexOf("uiEvent 1"),
             qPrintable(calls.join(", ")));
    // The removal closed the editor and kept it in the layout: the next showing reopens it.
    QCOMPARE(editorWindows(rig), 0);
    rig.setObjects();
    QCOMPARE(rig.activate(kHostWindow, kRectangle), KtResult::Ok);
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    QCoreApplication::processEvents();
    QCOMPARE(editorWindows(rig), 1);
}

QTEST_MAIN(TestPropertyPage)
#include "tst_propertypage.moc"
