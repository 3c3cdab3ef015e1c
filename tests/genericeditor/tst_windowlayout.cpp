// The saved window layout: what is written, how it is read and how the windows come back.

#include "appserver.h"
#include "editorworkspace.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "uirig.h"
#include "windowplacement.h"

#include <QBuffer>
#include <QDataStream>
#include <QScrollBar>
#include <QTest>

#include <thread>

namespace {

const QUuid kModuleA(QStringLiteral("{aaaaaaaa-0000-4000-8000-000000000001}"));
const QUuid kModuleB(QStringLiteral("{bbbbbbbb-0000-4000-8000-000000000002}"));

using Editor = TTestAddOn::Editor;

Editor plainEditor(uint8_t flags = TGP_Information::infoSingleInstance, uint8_t flags2 = 0)
{
    Editor e;
    e.flags = flags;
    e.flags2 = flags2;
    return e;
}

struct Group {
    QString key;
    QRect rect;
    QVariant state;
    uint windowState;
};

// The groups of a written layout; fails the test when the terminator is missing.
QList<Group> readGroups(const QByteArray& bytes)
{
    QDataStream in(bytes);
    QList<Group> groups;
    for (;;) {
        QVariant values[4];
        for (QVariant& value : values)
            in >> value;
        if (values[0].isNull()) {
            if (!values[1].isNull() || !values[2].isNull() || !values[3].isNull()
                || in.status() != QDataStream::Ok)
                qWarning("layout ends without its terminating group");
            break;
        }
        groups.append({values[0].toString(), values[1].toRect(), values[2], values[3].toUInt()});
    }
    return groups;
}

QByteArray writeLayout(CUserInterfaceServer* server)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    server->CS_saveViaStream(out);
    return bytes;
}

QByteArray layoutOf(const QList<Group>& groups)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const Group& group : groups)
        out << QVariant(group.key) << QVariant(group.rect) << group.state
            << QVariant(group.windowState);
    for (int i = 0; i < 4; ++i)
        out << QVariant();
    return bytes;
}

void readLayout(CUserInterfaceServer* server, const QByteArray& bytes)
{
    QDataStream in(bytes);
    server->CS_loadViaStream(in);
}

QString keyOf(int index, const QUuid& module)
{
    return QStringLiteral("%1;%2").arg(index).arg(module.toString());
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void writesVisibleWindowsInStackingOrder()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        Editor keep = plainEditor(TGP_Information::infoSingleInstance, TGP_Information::infoKeepAlive);
        rig.addAddOn(kModuleA, {plainEditor(), keep, plainEditor()});
        rig.activate();
        auto* first = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 1));
        QWidget* hidden = rig.open(kModuleA, 2);
        auto* third = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 3));
        first->privateState = QStringLiteral("first state");
        first->parentWidget()->move(30, 40);
        rig.server()->CS_closeEditor(hidden);
        rig.flush();
        QVERIFY(hidden->isHidden());
        // The first window raised to the top: it is written last.
        rig.workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));

        const QList<Group> groups = readGroups(writeLayout(rig.server()));
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].key, keyOf(3, kModuleA));
        QCOMPARE(groups[0].state, QVariant());
        QCOMPARE(groups[1].key, keyOf(1, kModuleA));
        QCOMPARE(groups[1].rect, QRect(QPoint(30, 40), first->size()));
        QCOMPARE(groups[1].state, QVariant(QStringLiteral("first state")));
        QCOMPARE(groups[1].windowState & 0x08u, 0x08u); // active
        Q_UNUSED(third);
    }

    void leavesOutRunOnceWindowsAndWindowsWithoutIndex()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* addOn = rig.addAddOn(
            kModuleA, {plainEditor(TGP_Information::infoExecute | TGP_Information::infoReturnWidget)});
        rig.activate();
        // A run-once window handed back and then put into the workspace by its caller.
        QWidget* handed = rig.open(kModuleA, 1);
        QVERIFY(handed);
        rig.workspace()->addSubWindow(handed)->show();
        // A window the shell did not make: it has no window index.
        auto* stranger = new TTestEditorWindow(addOn, 0, QStringLiteral("stranger"));
        rig.workspace()->addSubWindow(stranger)->show();
        QVERIFY(readGroups(writeLayout(rig.server())).isEmpty());
        QCOMPARE(addOn->outstandingDescriptions, 0);
    }

    void noWorkspaceWritesOnlyTheTerminator()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        QCOMPARE(writeLayout(rig.server()), CUserInterfaceServer::emptyLayout(QDataStream()));
        rig.server()->UI_saveUIState();
        QVERIFY(!rig.server()->hasLayoutBuffer());
    }

    void pageGoneSavesTheWindowsItLeft()
    {
        // The host saves its project after the page has gone: the project gets the windows the
        // removal kept in memory, places and private state as they were.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        rig.addAddOn(kModuleB, {plainEditor()});
        rig.activate();
        auto* a2 = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 2));
        rig.open(kModuleB, 1);
        a2->privateState = QStringLiteral("element two");
        a2->parentWidget()->move(70, 35);
        const QSize a2Size = a2->size();
        const QList<Group> open = readGroups(writeLayout(rig.server()));
        QCOMPARE(open.size(), 2);

        // The windows go with the page.
        rig.remove();
        QVERIFY(rig.windows().isEmpty());
        const QByteArray saved = writeLayout(rig.server());
        QCOMPARE(saved, layoutOf(open));
        const QList<Group> groups = readGroups(saved);
        QCOMPARE(groups[0].key, keyOf(2, kModuleA));
        QCOMPARE(groups[0].rect, QRect(QPoint(70, 35), a2Size));
        QCOMPARE(groups[0].state, QVariant(QStringLiteral("element two")));
        QCOMPARE(groups[1].key, keyOf(1, kModuleB));

        // A project read later in the same session does not replace the windows the user left:
        // the next showing would bring back the removal's windows too.
        readLayout(rig.server(), layoutOf({{keyOf(1, kModuleA), QRect(5, 5, 90, 90), {}, 0}}));
        QCOMPARE(writeLayout(rig.server()), saved);
    }

    void layoutOfAPageNeverShownIsSavedAgain()
    {
        // A session that loads a project and saves it without showing the page keeps its windows.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        const QByteArray project = layoutOf({{keyOf(2, kModuleA), QRect(12, 34, 200, 150), 7, 0},
                                             {keyOf(1, kModuleA), QRect(0, 0, 300, 1), {}, 8}});
        readLayout(rig.server(), project);
        QCOMPARE(writeLayout(rig.server()), project);
    }

    void hiddenAndShownPageBringsTheWindowsBackTopMostLast()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        TTestAddOn* b = rig.addAddOn(kModuleB, {plainEditor()});
        rig.activate();
        auto* a1 = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 1));
        rig.open(kModuleB, 1);
        rig.open(kModuleA, 2);
        a1->privateState = 17;
        a1->parentWidget()->move(50, 60);
        a1->parentWidget()->resize(a1->parentWidget()->size() + QSize(20, 10));
        const QSize a1Size = a1->size();
        rig.workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a1->parentWidget()));

        rig.remove();
        QVERIFY(rig.server()->hasLayoutBuffer());
        QVERIFY(rig.windows().isEmpty());
        a->calls.clear();
        b->calls.clear();

        delete rig.page;
        rig.page = nullptr;
        rig.activate();
        rig.server()->UI_loadUIState();
        QVERIFY(!rig.server()->hasLayoutBuffer());
        const QList<QWidget*> windows = rig.windows();
        QCOMPARE(windows.size(), 3);
        auto* top = static_cast<TTestEditorWindow*>(windows.last());
        QCOMPARE(top->addOn, a);
        QCOMPARE(top->windowIndex, 1);
        QCOMPARE(top->privateState, QVariant(17));
        QCOMPARE(top->parentWidget()->pos(), QPoint(50, 60));
        QCOMPARE(top->size(), a1Size);
        // Reopened with the raw descriptions, then UI event 2.
        QVERIFY(a->calls.contains(QStringLiteral("raw 1")));
        QVERIFY(a->calls.contains(QStringLiteral("ppd_load 17")));
        QVERIFY(a->calls.contains(QStringLiteral("uiEvent 2")));
        QVERIFY(rig.server()->savedLayout().isEmpty());
    }

    void firstShowingWithoutLayoutOpensTheDefaultEditors()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        const uint8_t byDefault = TGP_Information::infoSingleInstance | TGP_Information::infoOpenByDefault;
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor(), plainEditor(byDefault)});
        rig.activate();
        // A project whose layout holds no window.
        readLayout(rig.server(), layoutOf({}));
        QVERIFY(rig.server()->savedLayout().isEmpty());
        rig.server()->UI_loadUIState();
        QCOMPARE(a->calls.filter(QStringLiteral("create")), QStringList({"create 2"}));
        QVERIFY(!rig.shell.component->firstShowing());

        // After the first showing a plain showing opens nothing more ...
        rig.server()->UI_loadUIState();
        QCOMPARE(a->calls.filter(QStringLiteral("create")).size(), 1);
        // ... but asking for the defaults raises the open single-instance editor.
        a->calls.clear();
        rig.server()->CS_reopenDefaultEditors(false);
        QVERIFY(a->calls.filter(QStringLiteral("create")).isEmpty());
        QVERIFY(a->calls.contains(QStringLiteral("subId 2")));
        QCOMPARE(rig.windows().size(), 1);
    }

    void savedRectanglesAreAdjusted()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {plainEditor(), plainEditor(), plainEditor()});
        rig.activate();
        QMdiArea* area = rig.workspace();
        // The decoration a frame puts around its window in this style.
        QWidget* probe = rig.open(kModuleA, 3);
        const QSize decoration = probe->parentWidget()->size() - probe->size();
        probe->parentWidget()->close();
        rig.flush();
        const QSize filling = area->viewport()->size() - decoration;

        readLayout(rig.server(),
                   layoutOf({{keyOf(1, kModuleA), QRect(10, 20, 200, 1), {}, 0},
                             {keyOf(3, kModuleA), QRect(5000, -300, 150, 120), {}, 0},
                             {keyOf(2, kModuleA), QRect(QPoint(0, 0), filling), {}, 0}}));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("saved window rectangle"));
        rig.server()->CS_reopenDefaultEditors(false);
        const QList<QWidget*> windows = rig.windows();
        QCOMPARE(windows.size(), 3);
        QWidget* flat = rig.server()->openEditor(keyOf(1, kModuleA));
        QWidget* full = rig.server()->openEditor(keyOf(2, kModuleA));
        QWidget* away = rig.server()->openEditor(keyOf(3, kModuleA));
        QCOMPARE(flat->height(), 100);
        QVERIFY(full->parentWidget()->isMaximized());
        // Off the workspace: brought back inside it.
        const QRect frame = away->parentWidget()->geometry();
        QVERIFY(area->viewport()->rect().contains(frame));
        QCOMPARE(away->size(), QSize(150, 120));
    }

    // The one rule for a frame's place in a 400 x 300 area: a frame that keeps 5 pixels of its
    // top row inside stays, also partly outside; any other comes wholly inside.
    void frameRule_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("kept");
        const QSize area(400, 300);
        QTest::newRow("inside") << QRect(10, 20, 100, 80) << area << QPoint(10, 20);
        QTest::newRow("partly below") << QRect(30, 295, 100, 80) << area << QPoint(30, 295);
        QTest::newRow("one row too low") << QRect(30, 296, 100, 80) << area << QPoint(30, 220);
        QTest::newRow("partly right") << QRect(395, 10, 100, 80) << area << QPoint(395, 10);
        QTest::newRow("one column too far right")
            << QRect(396, 10, 100, 80) << area << QPoint(300, 10);
        QTest::newRow("partly left") << QRect(-95, 10, 100, 80) << area << QPoint(-95, 10);
        QTest::newRow("one column too far left")
            << QRect(-96, 10, 100, 80) << area << QPoint(0, 10);
        QTest::newRow("bottom-right corner") << QRect(395, 295, 100, 80) << area << QPoint(395, 295);
        QTest::newRow("top above the area") << QRect(50, -1, 100, 80) << area << QPoint(50, 0);
        QTest::newRow("far away") << QRect(5000, -300, 150, 120) << area << QPoint(250, 0);
        QTest::newRow("larger than the area") << QRect(-600, 900, 500, 400) << area << QPoint(0, 0);
        QTest::newRow("area below the margin") << QRect(50, 50, 10, 10) << QSize(4, 300)
                                               << QPoint(50, 50);
    }

    void frameRule()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, area);
        QFETCH(QPoint, kept);
        QCOMPARE(NS_WindowPlacement::keptInArea(frame, area), kept);
        // What the rule gives it keeps.
        QCOMPARE(NS_WindowPlacement::keptInArea(QRect(kept, frame.size()), area), kept);
    }

    // Windows at the workspace's edges: where they are placed is where they come back, and a
    // start and save without any move writes the layout byte for byte as it was.
    void windowsAtTheEdgesComeBackExactly()
    {
        const auto editors = [] { return QList<Editor>{plainEditor(), plainEditor(), plainEditor(),
                                                       plainEditor(), plainEditor()}; };
        QByteArray first;
        QList<QPoint> placed;
        {
            UiRig rig;
            QVERIFY(rig.shell.connect() == KtResult::Ok);
            rig.addAddOn(kModuleA, editors());
            rig.activate();
            rig.flush();
            // The workspace's inside: the frames partly outside it bring up its scroll bars, which
            // take room from the view but not from the area the rule keeps frames in.
            const QSize area = CEditorWorkspace::placementArea(rig.workspace());
            QCOMPARE(area, rig.workspace()->viewport()->size());
            const int m = NS_WindowPlacement::kReachableMargin;
            QList<QWidget*> frames;
            for (int id = 1; id <= 5; ++id)
                frames << rig.open(kModuleA, id)->parentWidget();
            const QList<QPoint> asked{{area.width() - m, 40},
                                      {m - frames[1]->width(), 60},
                                      {30, area.height() - m},
                                      {area.width() - m, area.height() - m},
                                      {area.width() + 50, area.height() + 50}};
            for (int i = 0; i < frames.size(); ++i)
                frames[i]->move(asked[i]);
            rig.flush();
            for (QWidget* frame : frames)
                placed << frame->pos();
            // Placed as asked where the rule allows it; the last frame, out of reach, inside.
            QCOMPARE(placed.mid(0, 4), asked.mid(0, 4));
            QCOMPARE(placed[4], QPoint(area.width() - frames[4]->width(),
                                       area.height() - frames[4]->height()));
            first = writeLayout(rig.server());
            const QList<Group> groups = readGroups(first);
            QCOMPARE(groups.size(), 5);
            for (int i = 0; i < groups.size(); ++i)
                QCOMPARE(groups[i].rect.topLeft(), placed[i]);
        }
        // The next start: the project's layout read, the windows reopened, saved again.
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, editors());
        rig.activate();
        rig.flush();
        readLayout(rig.server(), first);
        rig.server()->CS_reopenDefaultEditors(false);
        rig.flush();
        const QList<QWidget*> windows = rig.windows();
        QCOMPARE(windows.size(), 5);
        for (int i = 0; i < windows.size(); ++i)
            QCOMPARE(windows[i]->parentWidget()->pos(), placed[i]);
        QCOMPARE(writeLayout(rig.server()), first);

        // Scrolling the view moves every frame with it and places none: scrolled there and back,
        // each is where it was.
        QScrollBar* bar = rig.workspace()->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(windows[0]->parentWidget()->pos(), placed[0] - QPoint(0, bar->maximum()));
        bar->setValue(bar->minimum());
        for (int i = 0; i < windows.size(); ++i)
            QCOMPARE(windows[i]->parentWidget()->pos(), placed[i]);
        QCOMPARE(writeLayout(rig.server()), first);
    }

    void layoutNamingMissingEditorsOpensTheRest()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.addAddOn(kModuleA, {plainEditor()});
        rig.activate();
        readLayout(rig.server(), layoutOf({{keyOf(9, kModuleA), QRect(0, 0, 100, 100), {}, 0},
                                           {keyOf(1, kModuleB), QRect(0, 0, 100, 100), {}, 0},
                                           {QStringLiteral("garbage"), QRect(), {}, 0},
                                           {keyOf(1, kModuleA), QRect(10, 10, 100, 100), {}, 0}}));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("names no editor"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("names no editor"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("names no editor"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no add-on has the module"));
        QVERIFY(rig.server()->UI_reopenSavedEditorWindows());
        QCOMPARE(rig.windows().size(), 1);
        QVERIFY(rig.server()->openEditor(keyOf(1, kModuleA)));
    }

    // While its windows reopen, the layout is written as it was read (not the half-reopened
    // workspace), and a layout read meanwhile is dropped.
    void layoutIsWrittenAsReadAndNotReadWhileReopening()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        rig.activate();
        rig.open(kModuleA, 2);
        QByteArray writtenInside;
        QList<QVariant> layoutInside;
        a->onPrivateStateLoaded = [&] {
            writtenInside = writeLayout(rig.server());
            readLayout(rig.server(), layoutOf({{keyOf(2, kModuleA), QRect(0, 0, 99, 99), {}, 0}}));
            layoutInside = rig.server()->savedLayout();
        };
        const QByteArray read = layoutOf({{keyOf(1, kModuleA), QRect(0, 0, 100, 100), 5, 0}});
        readLayout(rig.server(), read);
        QVERIFY(rig.server()->UI_reopenSavedEditorWindows());
        QCOMPARE(writtenInside, read);
        QVERIFY(layoutInside.isEmpty());
        QVERIFY(!rig.server()->reopening());
    }

    // A start cut short at any moment before the page's showing has reopened the project's
    // windows (the host ends there when its X server goes): every capture, the project's save
    // and the page's removal alike, holds the project's layout byte for byte, and the next
    // showing reopens its windows.
    void captureDuringAStartHoldsTheProjectsLayout_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("read, the page not yet activated") << "read";
        QTest::newRow("the page activated, not yet shown") << "activated";
        QTest::newRow("reopening, the first window open") << "reopening 1";
        QTest::newRow("reopening, both windows open") << "reopening 2";
        QTest::newRow("shown") << "shown";
        QTest::newRow("the page removed before its showing") << "removed";
        QTest::newRow("activated again after a removal before its showing") << "activated again";
    }

    void captureDuringAStartHoldsTheProjectsLayout()
    {
        QFETCH(QString, moment);
        const auto editors = [] { return QList<Editor>{plainEditor(), plainEditor(), plainEditor()}; };
        // The project: two windows of the last session, placed and with private states.
        QByteArray project;
        {
            UiRig rig;
            QVERIFY(rig.shell.connect() == KtResult::Ok);
            rig.addAddOn(kModuleA, editors());
            rig.activate();
            auto* second = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 2));
            auto* third = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 3));
            second->privateState = QStringLiteral("second");
            third->privateState = 3;
            second->parentWidget()->move(40, 30);
            third->parentWidget()->move(200, 120);
            rig.flush();
            project = writeLayout(rig.server());
            QCOMPARE(readGroups(project).size(), 2);
        }
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, editors());
        readLayout(rig.server(), project);
        QByteArray captured;
        if (moment.startsWith(QLatin1String("reopening"))) {
            const int at = moment.section(QLatin1Char(' '), 1).toInt();
            int loaded = 0;
            a->onPrivateStateLoaded = [&] {
                if (++loaded == at)
                    captured = writeLayout(rig.server());
            };
            rig.activate();
            rig.server()->UI_loadUIState();
            a->onPrivateStateLoaded = {};
        } else {
            if (moment != QLatin1String("read"))
                rig.activate();
            if (moment == QLatin1String("shown"))
                rig.server()->UI_loadUIState();
            if (moment == QLatin1String("removed") || moment == QLatin1String("activated again")) {
                rig.remove();
                delete rig.page;
                rig.page = nullptr;
            }
            if (moment == QLatin1String("activated again"))
                rig.activate();
            rig.flush();
            captured = writeLayout(rig.server());
        }
        QCOMPARE(captured, project);
        // The next showing opens the project's windows.
        if (!rig.workspace())
            rig.activate();
        rig.server()->UI_loadUIState();
        rig.flush();
        QCOMPARE(rig.windows().size(), 2);
        QCOMPARE(writeLayout(rig.server()), project);
    }

    void triggersFromHostThreadsPostOneReopen()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor()});
        rig.activate();
        readLayout(rig.server(), layoutOf({{keyOf(1, kModuleA), QRect(0, 0, 100, 100), {}, 0}}));
        a->calls.clear();
        std::thread host([&] {
            QVERIFY(rig.server()->UI_triggerSavedUILoading(false));
            QVERIFY(rig.server()->UI_triggerSavedUILoading(true));
        });
        host.join();
        rig.flush();
        QCOMPARE(a->calls.filter(QStringLiteral("uiEvent 2")).size(), 1);
        QCOMPARE(rig.windows().size(), 1);
        // The gate is open again for the next request.
        rig.server()->CS_reopenDefaultEditors(false);
        QCOMPARE(a->calls.filter(QStringLiteral("uiEvent 2")).size(), 2);
    }

    // A host thread holds the console and asks for reopens while the GUI thread opens, closes
    // (deferred deletion under the lock) and reopens windows.
    void windowsComeAndGoWhileAHostThreadUsesTheConsole()
    {
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        rig.activate();
        IMemAPI* console = rig.shell.component->console();
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::thread host([&] {
            while (!stop) {
                console->MAPI_lock(true);
                std::this_thread::yield();
                console->MAPI_lock(false);
                rig.server()->UI_triggerSavedUILoading(false);
                ++rounds;
            }
        });
        for (int i = 0; i < 40; ++i) {
            QWidget* window = rig.open(kModuleA, 1 + i % 2);
            QVERIFY(window);
            if (i % 3 == 0)
                readLayout(rig.server(), layoutOf({{keyOf(2, kModuleA), QRect(0, 0, 90, 90), {}, 0}}));
            rig.server()->CS_closeEditor(window);
            rig.flush();
        }
        while (rounds < 50)
            QCoreApplication::processEvents();
        stop = true;
        host.join();
        rig.flush();
        QVERIFY(!rig.server()->reopening());
        QCOMPARE(a->outstandingDescriptions, 0);
        // Every lock taken was given back.
        std::atomic<bool> taken{false};
        std::thread other([&] {
            console->MAPI_lock(true);
            taken = true;
            console->MAPI_lock(false);
        });
        other.join();
        QVERIFY(taken);
    }

    void projectLayoutReopensInAnotherComponent()
    {
        QByteArray saved;
        {
            UiRig rig;
            QVERIFY(rig.shell.connect() == KtResult::Ok);
            rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
            rig.activate();
            auto* w = static_cast<TTestEditorWindow*>(rig.open(kModuleA, 2));
            w->privateState = QStringLiteral("kept");
            saved = writeLayout(rig.server());
        }
        UiRig rig;
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        TTestAddOn* a = rig.addAddOn(kModuleA, {plainEditor(), plainEditor()});
        readLayout(rig.server(), saved);
        QCOMPARE(rig.server()->savedLayout().size(), 4);
        rig.activate();
        rig.server()->UI_loadUIState();
        QCOMPARE(a->calls.filter(QStringLiteral("create")), QStringList({"create 2"}));
        QVERIFY(a->calls.contains(QStringLiteral("ppd_load kept")));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
