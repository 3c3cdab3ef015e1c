// The LFO add-on as the product uses it: its library and the voice edit add-on's, found by the
// shell's loader in the bundle; the voice edit window's normal, drum and board CTRL SET buttons
// open editors 1 to 3 bound to the shell's console; a close by the window's frame hides a window
// and the next request shows the same bound window.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "imemapi.h"
#include "memproxy.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

QWidget* windowOf(const UiRig& rig, const char* formClass)
{
    for (QWidget* window : rig.windows())
        if (window->inherits(formClass))
            return window;
    return nullptr;
}

int windowsOf(const UiRig& rig, const char* formClass)
{
    int count = 0;
    for (QWidget* window : rig.windows())
        count += window->inherits(formClass) ? 1 : 0;
    return count;
}

// The console of a window's controls: every one that names a parameter bound to it (the common
// LFO window's element switches name none).
bool boundTo(QWidget* window, IMemAPI* console)
{
    int controls = 0;
    for (QObject* child : window->findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy*>(child);
        if (!proxy || proxy->namedAddress().isEmpty())
            continue;
        ++controls;
        if (!proxy->memAPIReady() || proxy->memAPI() != console)
            return false;
    }
    return controls > 0;
}

} // namespace

class TestLFOShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void ctrlSetButtonsOpenTheirWindows_data();
    void ctrlSetButtonsOpenTheirWindows();

private:
    TemporaryUserSettings m_settings;
};

void TestLFOShell::ctrlSetButtonsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("formClass");
    QTest::newRow("normal") << "normalDetailCtrlSetClick" << LFOModule::kCommonLFOEditor
                            << "CtrlSet_ComLFO";
    QTest::newRow("drum") << "clickDrumCtrlSet" << LFOModule::kDrumControlSetEditor
                          << "Drum_CtrlSet";
    QTest::newRow("board") << "clickPluginCtrlSet" << LFOModule::kBoardControlSetEditor
                           << "Plugin_CtrlSet";
}

void TestLFOShell::ctrlSetButtonsOpenTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(int, id);
    QFETCH(QString, formClass);
    const QByteArray form = formClass.toLatin1();
    UiRig rig;
    // In the list before the connection, which initialises the add-ons with the console.
    for (const char* file : {KT_VOICEEDIT_ADDON_FILE, KT_VOICELFO_ADDON_FILE}) {
        TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(QString::fromLocal8Bit(file));
        QVERIFY2(descriptor, file);
        rig.shell.component->modules().append(descriptor);
    }
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    // The add-on makes no menu item.
    for (QAction* menu : rig.menuBar()->actions())
        for (const QString& item : itemTexts(menu->menu()))
            QVERIFY2(!item.contains(QLatin1String("Control Set")) && !item.contains(QLatin1String("LFO")),
                     qPrintable(item));
    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);

    QVERIFY(QMetaObject::invokeMethod(voiceEdit, button.toLatin1().constData()));
    QPointer<QWidget> window = windowOf(rig, form.constData());
    QVERIFY(window);
    QCOMPARE(window->objectName(), formClass);
    QVERIFY(window->isVisible());
    IMemAPI* console = rig.shell.component->console();
    QVERIFY(boundTo(window, console));

    // The frame's close button hides the window; the button shows the same bound window again.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QVERIFY(frame);
    frame->close();
    UiRig::flush();
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QVERIFY(QMetaObject::invokeMethod(voiceEdit, button.toLatin1().constData()));
    QCOMPARE(windowOf(rig, form.constData()), window.data());
    QCOMPARE(windowsOf(rig, form.constData()), 1);
    QVERIFY(window->isVisible());
    QVERIFY(boundTo(window, console));
    QCOMPARE(rig.open(LFOModule::guid, id), window.data());

    // The common LFO window's USER LFO button opens the user LFO window; a second press shows
    // the same one.
    if (id == LFOModule::kCommonLFOEditor) {
        auto* userButton = window->findChild<QAbstractButton*>(QStringLiteral("cOnOffButton1"));
        QVERIFY(userButton);
        userButton->click();
        QPointer<QWidget> user = windowOf(rig, "userLFO");
        QVERIFY(user);
        QVERIFY(user->isVisible());
        QVERIFY(boundTo(user, console));
        userButton->click();
        QCOMPARE(windowOf(rig, "userLFO"), user.data());
        QCOMPARE(windowsOf(rig, "userLFO"), 1);
    }

    rig.remove();
}

QTEST_MAIN(TestLFOShell)
#include "tst_lfoshell.moc"
