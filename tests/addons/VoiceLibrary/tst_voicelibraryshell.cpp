// The library window opened through the plug-in shell: the add-on in the shell's add-on list,
// its "Library" item of the "&Windows" menu opens the window in the workspace with the console's
// banks, and the window hooks the "&Edit" popup once the saved editors are reopened.

#include "VoiceLibrary_addon.h"
#include "appserver.h"
#include "uirig.h"
#include "voicelibraryextensions.h"

#include <QtTest>

class TestVoiceLibraryShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void libraryFromTheWindowsMenu();
};

void TestVoiceLibraryShell::libraryFromTheWindowsMenu()
{
    UiRig rig;
    // In the add-on list before the connection, which initialises the add-ons with the console.
    auto* addOn = new VoiceLibraryAddOn;
    rig.shell.component->modules().append(
        new TAddOnDescriptor(QDir(QStringLiteral("/addons/VoiceLibrary")), nullptr, addOn));
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();

    QMenu* windows = rig.popup(QStringLiteral("&Windows"));
    QVERIFY(windows);
    QAction* library = nullptr;
    for (QAction* action : windows->actions())
        if (action->text() == QLatin1String("Library"))
            library = action;
    QVERIFY(library);
    library->trigger();
    UiRig::flush();

    VoiceLibraryIEditorExtensions* window = nullptr;
    for (QWidget* open : rig.windows())
        if (auto* found = qobject_cast<VoiceLibraryIEditorExtensions*>(open))
            window = found;
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->tabWidget()->count() > 3);
    QCOMPARE(window->tabWidget()->tabText(0), QStringLiteral("Normal User 1"));
    QWidget* opened = nullptr;
    QCOMPARE(rig.server()->CS_isEditorOpened(VoiceLibraryAddOn::guid, 1, &opened), HRESULT(0));
    QCOMPARE(opened, window);

    // Choosing it again raises the same window.
    library->trigger();
    UiRig::flush();
    int count = 0;
    for (QWidget* open : rig.windows())
        count += qobject_cast<VoiceLibraryIEditorExtensions*>(open) ? 1 : 0;
    QCOMPARE(count, 1);
    rig.remove();
}

QTEST_MAIN(TestVoiceLibraryShell)
#include "tst_voicelibraryshell.moc"
