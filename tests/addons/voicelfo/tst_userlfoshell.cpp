// The User LFO window as the product opens it: the LFO add-on found by the shell's loader, the
// request of an LFO window's openUserLFOEditor() (what the Common LFO window's USER LFO button
// calls) opens editor 4 bound to the shell's console; a second request and a request after the
// window was closed show the same window.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "commonlfoieditorextensions.h"
#include "imemapi.h"
#include "memproxy.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"
#include "userlfo.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

QList<QWidget*> userLFOWindows(const UiRig& rig)
{
    QList<QWidget*> found;
    for (QWidget* window : rig.windows())
        if (window->inherits("userLFO"))
            found << window;
    return found;
}

// Every control of the window that names a parameter is bound to the console.
bool boundTo(QWidget* window, IMemAPI* console)
{
    int controls = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy*>(widget);
        if (!proxy || proxy->namedAddress().isEmpty())
            continue;
        ++controls;
        if (!proxy->memAPIReady() || proxy->memAPI() != console)
            return false;
    }
    return controls == 34;
}

} // namespace

class TestUserLFOShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void userLFORequestOpensEditorFour();

private:
    TemporaryUserSettings m_settings;
};

void TestUserLFOShell::userLFORequestOpensEditorFour()
{
    UiRig rig;
    TAddOnDescriptor* descriptor =
        NS_Shell::loadAddOn(QString::fromLocal8Bit(KT_VOICELFO_ADDON_FILE));
    QVERIFY(descriptor);
    rig.shell.component->modules().append(descriptor);
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    IMemAPI* console = rig.shell.component->console();

    // An LFO window asking through the shell's client services, as the USER LFO button does.
    CommonLFOIEditorExtensions<userLFO> requester(nullptr, nullptr, nullptr, {}, rig.server());
    requester.openUserLFOEditor();
    const QList<QWidget*> opened = userLFOWindows(rig);
    QCOMPARE(opened.size(), 1);
    QPointer<QWidget> window = opened.first();
    QCOMPARE(window->objectName(), QStringLiteral("userLFO"));
    QVERIFY(window->isVisible());
    QVERIFY(boundTo(window, console));

    requester.openUserLFOEditor();
    QCOMPARE(userLFOWindows(rig), QList<QWidget*>{window.data()});

    // The frame's close button hides the window; the next request shows the same bound window.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QVERIFY(frame);
    frame->close();
    UiRig::flush();
    QVERIFY(window);
    QVERIFY(window->isHidden());
    requester.openUserLFOEditor();
    QCOMPARE(userLFOWindows(rig), QList<QWidget*>{window.data()});
    QVERIFY(window->isVisible());
    QVERIFY(boundTo(window, console));
    QCOMPARE(rig.open(LFOModule::guid, LFOModule::kUserLFOEditor), window.data());
    rig.remove();
}

QTEST_MAIN(TestUserLFOShell)
#include "tst_userlfoshell.moc"
