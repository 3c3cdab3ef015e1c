// The library window opened through the plug-in shell: the add-on in the shell's add-on list,
// its "Library" item of the "&Windows" menu opens the window in the workspace with the console's
// banks, and the window hooks the "&Edit" popup once the saved editors are reopened. The import
// dialog's Close takes its frame out of the workspace with it.

#include "ImportDialog.h"
#include "VoiceLibrary_addon.h"
#include "appserver.h"
#include "uirig.h"
#include "voicelibraryextensions.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class TestVoiceLibraryShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void libraryFromTheWindowsMenu();
    void importCloseTakesItsFrameAlong_data();
    void importCloseTakesItsFrameAlong();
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
    QCOMPARE(rig.server()->CS_isEditorOpened(VoiceLibraryAddOn::guid,
                                             VoiceLibraryModule::kLibraryWindowEditor, &opened),
             HRESULT(0));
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

// Closed by its Close button or by the frame's close box, the import dialog leaves no empty
// frame showing in the workspace, and the library window stays.
void TestVoiceLibraryShell::importCloseTakesItsFrameAlong_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Close button") << true;
    QTest::newRow("frame's close box") << false;
}

void TestVoiceLibraryShell::importCloseTakesItsFrameAlong()
{
    QFETCH(bool, byButton);
    UiRig rig;
    rig.shell.component->modules().append(new TAddOnDescriptor(
        QDir(QStringLiteral("/addons/VoiceLibrary")), nullptr, new VoiceLibraryAddOn));
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    QWidget* library = rig.open(VoiceLibraryAddOn::guid, VoiceLibraryModule::kLibraryWindowEditor);
    QVERIFY(library);
    auto* dialog = qobject_cast<ImportDialog*>(
        rig.open(VoiceLibraryAddOn::guid, VoiceLibraryModule::kImportDialogEditor));
    QVERIFY(dialog);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
    QVERIFY(frame);
    QVERIFY(frame->isVisible());

    if (byButton)
        QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
    else
        frame->close();
    UiRig::flush();
    // The shell keeps the library's windows alive: the frame is hidden with its dialog, or gone.
    QVERIFY(frame.isNull() || !frame->isVisible());
    QVERIFY(frame.isNull() || !dialog->isVisible());
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* open : rig.workspace()->subWindowList())
        if (open->isVisible())
            shown.append(open);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->widget(), library);
    rig.remove();
}

QTEST_MAIN(TestVoiceLibraryShell)
#include "tst_voicelibraryshell.moc"
