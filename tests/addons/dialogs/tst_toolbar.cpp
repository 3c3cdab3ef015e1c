// The main toolbar: its children as other add-ons address them, the editors its buttons open at
// the client services, the monitor and compare modes it switches on the real console, and the
// document name label following the console's signals.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "fileactions.h"
#include "moduleguids.h"
#include "quarnimemapiqobject.h"
#include "dialogsaddonimages.h"
#include "toolbar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using TOpened = QPair<QUuid, int>;

// The bar's entries in their order: "class name" for widgets, "|" for separators.
QStringList entriesOf(const QToolBar& bar)
{
    // Walks the bar's actions rather than its child widgets, because only the actions keep the
    // order shown and include the separators. A bar with Open, a separator and Setup gives
    // "QToolButton OpenButton", "|", "QToolButton SetupButton".
    QStringList entries;
    for (QAction* action : bar.actions()) {
        if (action->isSeparator()) {
            entries << QStringLiteral("|");
            continue;
        }
        const QWidget* widget = bar.widgetForAction(action);
        // The class name comes from the meta object, so it is the run-time class. An action
        // without a widget becomes "?", which makes a list comparison fail readably instead of
        // crashing on a null pointer.
        entries << (widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                                 + widget->objectName()
                           : QStringLiteral("?"));
    }
    return entries;
}

// The toolbar in a main window, with client services, connected to the real console the way
// the dialogs add-on creates it.
struct BarRig {
    // The order of these members matters. The constructor hands the bar the addresses of services
    // and window and takes doc from rig, so those must be built first. On destruction the window
    // goes before services and rig, so the bar docked in it ends while both still exist.
    ConsoleRig rig;
    FakeClientServices services;
    QMainWindow window;
    ToolbarIEditorExtensions* bar;
    QuarnIMemAPIQObject* doc;

    explicit BarRig(bool consoleHasServices = true)
        : bar(new ToolbarIEditorExtensions(nullptr, &services, &window)),
          doc(rig.console->qself())
    {
        // The bar gets the client services in either case. With false only the console goes
        // without them, which is how compareTheConsoleRefusesStaysOff makes a switch of compare
        // mode fail.
        if (consoleHasServices)
            rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        connect();
    }
    void connect()
    {
        // ConnectToConsole by itself already brings the toggle buttons to the console's modes, as
        // initialStatesFromTheConsole shows. EX_postInitialize follows with the same console.
        bar->ConnectToConsole(rig.api());
        bar->EX_postInitialize(rig.api());
    }

    QToolButton* button(const char* name) const
    {
        return bar->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QString label() const
    {
        auto* label = bar->findChild<QLabel*>(QStringLiteral("DocumentNameLabel"));
        return label ? label->text() : QStringLiteral("(no label)");
    }
};

} // namespace

// Each test builds its own console, services and bar, so no mode, document or recorded opening
// carries over from one to the next. Qt Test runs initTestCase first and calls buttons once for
// each row of buttons_data.
class TestToolbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        // A fixed style keeps sizes and screenshots from depending on the desktop the test runs
        // on.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    void childrenInOrder();
    void barInTheMainWindow();
    void buttons_data();
    void buttons();
    void withoutClientServicesNothingOpens();
    void multiPartBar();
    void monitorTwiceLeavesTheMode();
    void compareModeFollowsTheConsole();
    void compareTheConsoleRefusesStaysOff();
    void compareWithoutAStoredVoiceSaysWhy();
    void initialStatesFromTheConsole();
    void labelFollowsTheDocument();
    void moduleIsTheAddOn();
    void screenshot();
};

void TestToolbar::childrenInOrder()
{
    BarRig r;
    // The object names are part of the contract: findChild looks the buttons up by them, so
    // renaming one breaks its callers without a compile error.
    const QStringList expected = {
        "QToolButton OpenButton",    "QToolButton SaveButton",     "|",
        "QToolButton SetupButton",   "|",                          "QToolButton TransmitButton",
        "QToolButton ReceiveButton", "|",                          "QToolButton LibraryButton",
        "QToolButton ImportButton",  "QToolButton MonitorButton",  "QToolButton EditButton",
        "|",                         "QToolButton StoreButton",    "QToolButton CompareButton",
        "QLabel DocumentNameLabel",
    };
    QCOMPARE(entriesOf(*r.bar), expected);
    // Only Monitor and Compare are toggles; only Edit starts disabled.
    for (QAction* action : r.bar->actions()) {
        // The cast gives null for separators and for the document label, so the checks below see
        // tool buttons only.
        auto* button = qobject_cast<QToolButton*>(r.bar->widgetForAction(action));
        if (!button)
            continue;
        const QString name = button->objectName();
        QCOMPARE(button->isCheckable(),
                 name == QLatin1String("MonitorButton") || name == QLatin1String("CompareButton"));
        QCOMPARE(button->isEnabled(), name != QLatin1String("EditButton"));
        QVERIFY2(!button->text().isEmpty(), qPrintable(name));
    }
}

void TestToolbar::barInTheMainWindow()
{
    BarRig r;
    QCOMPARE(r.bar->objectName(), QStringLiteral("CQuarnToolbar"));
    QVERIFY(!r.bar->isMovable());
    QCOMPARE(r.window.toolBarArea(r.bar), Qt::TopToolBarArea);
    // The window is never shown here, so the bar must have its size before any show. A child
    // widget that nothing has sized starts at 100 by 30 in Qt and would fail both checks.
    QVERIFY(r.bar->width() >= 300);
    QVERIFY(r.bar->height() >= 34);
    // The pointer is first widened to QWidget, so the cast has to find QToolBar through the meta
    // object at run time.
    QVERIFY(qobject_cast<QToolBar*>(static_cast<QWidget*>(r.bar)));

    // Constructing a toolbar of this class only names it. No entries exist at that point;
    // multiPartBar shows CreateButtons as a step of its own.
    CVCEToolbar named(nullptr, "otherBar");
    QCOMPARE(named.objectName(), QStringLiteral("otherBar"));
    QVERIFY(named.actions().isEmpty());
}

void TestToolbar::buttons_data()
{
    // The name is a QByteArray because button() takes a const char*. Monitor and Compare have no
    // row: they are toggles that switch a console mode and have tests of their own.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QUuid>("module");
    QTest::addColumn<int>("editor");
    const QUuid dialogs = DialogsModule::guid;
    const QUuid library = VoiceLibraryModule::guid;
    QTest::newRow("open") << QByteArray("OpenButton") << "Open..." << dialogs
                          << DialogsModule::kOpenActionEditor;
    QTest::newRow("save") << QByteArray("SaveButton") << "Save..." << dialogs
                          << DialogsModule::kSaveActionEditor;
    QTest::newRow("setup") << QByteArray("SetupButton") << "Setup..." << dialogs
                           << DialogsModule::kSetupDialogEditor;
    QTest::newRow("transmit") << QByteArray("TransmitButton") << "Transmit Voice Bulk" << dialogs
                              << DialogsModule::kTransmitDialogEditor;
    QTest::newRow("receive") << QByteArray("ReceiveButton") << "Receive Voice Bulk" << dialogs
                             << DialogsModule::kReceiveDialogEditor;
    QTest::newRow("library") << QByteArray("LibraryButton") << "Show Library Window" << library
                             << VoiceLibraryModule::kLibraryWindowEditor;
    QTest::newRow("import") << QByteArray("ImportButton") << "Import" << library
                            << VoiceLibraryModule::kImportDialogEditor;
    QTest::newRow("edit") << QByteArray("EditButton") << "Edit the selected voice" << library
                          << VoiceLibraryModule::kEditSelectedVoiceEditor;
    QTest::newRow("store") << QByteArray("StoreButton") << "Store the current voice" << dialogs
                           << 37;
}

void TestToolbar::buttons()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, tooltip);
    QFETCH(QUuid, module);
    QFETCH(int, editor);
    BarRig r;
    QToolButton* button = r.button(name.constData());
    QVERIFY(button);
    QCOMPARE(button->toolTip(), tooltip);
    // The voice library window enables Edit while a voice is selected.
    button->setEnabled(true);
    // click() does nothing on a disabled button, so the edit row depends on the enabling just
    // before. For the other rows it changes nothing.
    button->click();
    // Comparing the whole list catches a second opening as well as a wrong one. It also guards the
    // index in the next line, since a failed QCOMPARE leaves the function.
    QCOMPARE(r.services.openedIds(), QList<TOpened>{TOpened(module, editor)});
    QVERIFY(r.services.opened[0].show);
    QVERIFY(r.rig.port.messages.isEmpty());
}

void TestToolbar::withoutClientServicesNothingOpens()
{
    // The bar has neither services nor a parent, but it does have a console. The clicks and the
    // direct launchMixer call must return without using the null services.
    ConsoleRig rig;
    ToolbarIEditorExtensions bar(nullptr, nullptr, nullptr);
    bar.EX_postInitialize(rig.api());
    for (QAction* action : bar.actions()) {
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        // The toggles are left out because they act on the console's modes and not on an editor.
        if (button && !button->isCheckable())
            button->click();
    }
    bar.launchMixer();
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(bar.parentWidget(), nullptr);
}

void TestToolbar::multiPartBar()
{
    FakeClientServices services;
    // The part mixer bar only emits signals; this second toolbar object receives them and opens
    // the editors. It is never connected to a console, so opening editors must work with the
    // client services alone.
    ToolbarIEditorExtensions receiver(nullptr, &services, nullptr);
    CMPEToolbar bar(nullptr);
    // The buttons have to exist before ConnectSignals can connect them to the receiver.
    bar.CreateButtons();
    bar.ConnectSignals(&receiver);
    const QStringList expected = {
        "QToolButton OpenButton",    "QToolButton SaveButton", "|",
        "QToolButton SetupButton",   "|",                      "QToolButton TransmitButton",
        "QToolButton ReceiveButton", "|",                      "QToolButton MixerButton",
        "QLabel DocumentNameLabel",
    };
    QCOMPARE(entriesOf(bar), expected);
    QToolButton* mixer = bar.findChild<QToolButton*>(QStringLiteral("MixerButton"));
    QCOMPARE(mixer->toolTip(), QStringLiteral("Show Part Mixer"));
    // Mixer is clicked before Setup, though it stands after it in the bar, and the expected list
    // follows the order of the clicks.
    mixer->click();
    bar.findChild<QToolButton*>(QStringLiteral("SetupButton"))->click();
    const QList<TOpened> expectedOpened = {
        TOpened(LayerAddOnModule::guid, LayerAddOnModule::kPartMixerEditor),
        TOpened(DialogsModule::guid, DialogsModule::kSetupDialogEditor)};
    QCOMPARE(services.openedIds(), expectedOpened);
}

void TestToolbar::monitorTwiceLeavesTheMode()
{
    BarRig r;
    IQuarnVoiceData* voiceData = r.doc;
    QToolButton* monitor = r.button("MonitorButton");
    QVERIFY(!voiceData->monitorMode());
    QVERIFY(!monitor->isChecked());
    // Qt flips a checkable button by itself on a click, so the checked state alone proves little.
    // Each click is therefore checked against the console's mode too.
    monitor->click();
    QVERIFY(voiceData->monitorMode());
    QVERIFY(monitor->isChecked());
    monitor->click();
    QVERIFY(!voiceData->monitorMode());
    QVERIFY(!monitor->isChecked());
    // Monitor opens no editor in either direction, unlike Compare, which makes the console open
    // one for each switch.
    QVERIFY(r.services.opened.isEmpty());
}

void TestToolbar::compareModeFollowsTheConsole()
{
    BarRig r;
    // Gives the edit buffer a stored voice to be compared with. With a fresh edit buffer the click
    // would end in the notice that compareWithoutAStoredVoiceSaysWhy expects.
    QVERIFY(r.doc->loadToEditBuffer(0, 5, false));
    QToolButton* compare = r.button("CompareButton");
    QToolButton* store = r.button("StoreButton");
    QSignalSpy entered(r.doc, &QuarnIMemAPIQObject::enterCompareMode);

    compare->click();
    QVERIFY(r.doc->compareMode());
    QCOMPARE(entered.count(), 1);
    QVERIFY(compare->isChecked());
    QVERIFY(!store->isEnabled());

    compare->click();
    QVERIFY(!r.doc->compareMode());
    QVERIFY(!compare->isChecked());
    QVERIFY(store->isEnabled());
    // The console sends the stored voice when compare starts and the edit buffer when it ends.
    const QList<TOpened> expected = {
        TOpened(DialogsModule::guid, DialogsModule::kSendStoredSourceEditor),
        TOpened(DialogsModule::guid, DialogsModule::kSendEditBufferEditor)};
    // Checked before setCompareMode is called directly below, so the list holds just what the two
    // clicks caused.
    QCOMPARE(r.services.openedIds(), expected);

    // Compare switched elsewhere reaches the buttons through the console's signal.
    r.doc->setCompareMode(true);
    // No events are processed between the switch and this check, so the signal has to reach the
    // buttons within the call.
    QVERIFY(compare->isChecked());
    QVERIFY(!store->isEnabled());
    r.doc->setCompareMode(false);
    QVERIFY(!compare->isChecked());
    QVERIFY(store->isEnabled());
}

void TestToolbar::compareTheConsoleRefusesStaysOff()
{
    // A console without client services cannot switch compare mode.
    BarRig r(false);
    QToolButton* compare = r.button("CompareButton");
    // The click has already checked the button when the console refuses. Finding it unchecked
    // below means the bar put it back to the console's real mode.
    compare->click();
    QVERIFY(!r.doc->compareMode());
    QVERIFY(!compare->isChecked());
    QVERIFY(r.button("StoreButton")->isEnabled());
}

// A voice that was never stored (here the fresh edit buffer; the scripted host session receives
// one from the instrument) has no version to compare with: each click says so in one line that
// waits for no answer, compare mode stays off with Store usable, and no transmission (and so no
// progress window) starts. Once the voice is stored, the notice goes and Compare compares with it.
void TestToolbar::compareWithoutAStoredVoiceSaysWhy()
{
    // Declared before the rig, so the fakes are in place while the console and bar are built and
    // are still there when they are destroyed.
    FakeDialogs boxes;
    BarRig r;
    QToolButton* compare = r.button("CompareButton");
    QToolButton* store = r.button("StoreButton");
    for (int click = 1; click <= 2; ++click) {
        compare->click();
        QVERIFY(!r.doc->compareMode());
        QVERIFY(!compare->isChecked());
        QVERIFY(store->isEnabled());
        // The count equals the click number, 1 and then 2: a repeated click gives a new notice and
        // is not swallowed.
        QCOMPARE(boxes.notices.size(), click);
    }
    QVERIFY(boxes.messages.isEmpty());
    // This is a reference into the list, and a further notice could move the elements. Its last
    // use is therefore before Compare is clicked again.
    const ShownMessage& notice = boxes.notices.first();
    QCOMPARE(notice.icon, QMessageBox::Information);
    QCOMPARE(notice.caption, QStringLiteral("KT5/KT7 Editor"));
    QCOMPARE(notice.text,
             QStringLiteral("Nothing to compare with: this voice is not stored in the library."));
    QVERIFY(r.services.opened.isEmpty());
    QCOMPARE(r.rig.port.messages, QList<QByteArray>());
    QVERIFY(boxes.withdrawn.isEmpty());

    // Stored, the voice has a version to compare with: the notice goes.
    QVERIFY(r.doc->storeEditBuffer(0, 7));
    // Two notices with the same text were given, yet storing records a single withdrawal.
    QCOMPARE(boxes.withdrawn, QStringList{notice.text});
    compare->click();
    QVERIFY(r.doc->compareMode());
    QVERIFY(compare->isChecked());
    QVERIFY(!store->isEnabled());
    // Still the 2 from the loop, so a successful compare adds no notice.
    QCOMPARE(boxes.notices.size(), 2);
    QCOMPARE(r.services.openedIds(),
             QList<TOpened>{TOpened(DialogsModule::guid, DialogsModule::kSendStoredSourceEditor)});
    compare->click();
}

void TestToolbar::initialStatesFromTheConsole()
{
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QuarnIMemAPIQObject* doc = rig.console->qself();
    // Both modes are switched on before the toolbar exists, so it cannot have heard the signals.
    // It has to read the current state when it connects.
    doc->setMonitorMode(true);
    doc->setCompareMode(true);
    QVERIFY(doc->compareMode());

    ToolbarIEditorExtensions fresh(nullptr, &services, nullptr);
    auto* monitor = fresh.findChild<QToolButton*>(QStringLiteral("MonitorButton"));
    auto* compare = fresh.findChild<QToolButton*>(QStringLiteral("CompareButton"));
    auto* store = fresh.findChild<QToolButton*>(QStringLiteral("StoreButton"));
    // Until it is connected the bar shows its defaults, which differ from the console in all three
    // buttons. The checks after ConnectToConsole therefore prove a real change.
    QVERIFY(!monitor->isChecked() && !compare->isChecked() && store->isEnabled());

    fresh.ConnectToConsole(rig.api());
    QVERIFY(monitor->isChecked());
    QVERIFY(compare->isChecked());
    QVERIFY(!store->isEnabled());
}

void TestToolbar::labelFollowsTheDocument()
{
    BarRig r;
    FakeDialogs dialogs;
    QTemporaryDir folder;
    QCOMPARE(r.label(), QStringLiteral("Untitled"));

    // An edit of the edit buffer is no change of the library.
    r.doc->dirty(true);
    QCOMPARE(r.label(), QStringLiteral("Untitled"));
    // Storing it changes the library.
    QVERIFY(r.doc->storeEditBuffer(0, 0));
    QCOMPARE(r.label(), QStringLiteral("Untitled*"));

    // Save As through the file action names the file, and the library is clean again.
    const QString file = folder.filePath(QStringLiteral("toolbar.vxa"));
    // The name is given without an extension, while the label is expected to end in "toolbar.vxa",
    // so the action adds the extension itself.
    dialogs.fileNames = {folder.filePath(QStringLiteral("toolbar"))};
    auto* action = new FileIEditorExtensions(FileIEditorExtensions::SaveAs, nullptr, nullptr);
    // The action gets its console here, so this must come before EX_execute.
    action->EX_postInitialize(r.rig.api());
    action->EX_execute();
    QCOMPARE(r.label(), file);

    r.doc->dirty(true);
    QVERIFY(r.doc->storeEditBuffer(0, 1));
    // The star is appended to the whole path once a second voice is stored, just as "Untitled"
    // became "Untitled*".
    QCOMPARE(r.label(), file + QLatin1Char('*'));

    // New: "Untitled" again (the changes dropped at the save question).
    dialogs.answers = {QMessageBox::No};
    // The library still has the change stored just before, so New comes to the save question and
    // takes the prepared answer.
    auto* renew = new FileIEditorExtensions(FileIEditorExtensions::New, nullptr, nullptr);
    renew->EX_postInitialize(r.rig.api());
    renew->EX_execute();
    QCOMPARE(r.label(), QStringLiteral("Untitled"));
    // Deferred deletes normally wait for an event loop, and this test runs none. Delivering them
    // here ends objects that asked for deleteLater while the rig and the fakes still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestToolbar::moduleIsTheAddOn()
{
    ToolbarIEditorExtensions bar(nullptr, nullptr, nullptr);
    // The pointer starts as non-null on purpose, so that the null found below must have been
    // written by EX_module. It is never used to call anything.
    IGenericEditorPluginInterface* addOn = reinterpret_cast<IGenericEditorPluginInterface*>(&bar);
    QCOMPARE(bar.EX_module(nullptr), HRESULT(0x80000008u));
    QCOMPARE(bar.EX_module(&addOn), HRESULT(0x80000008u));
    QCOMPARE(addOn, nullptr);
    QCOMPARE(bar.EX_execute(), 0);
    QCOMPARE(bar.ppd_save(nullptr), 0);
    QCOMPARE(bar.ppd_load(nullptr), 0);
    // Without a console the label stays empty.
    QCOMPARE(bar.EX_postInitialize(nullptr), 0);
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("DocumentNameLabel"))->text(), QString());
}

void TestToolbar::screenshot()
{
    // The buttons take their pictures from the add-on's registry, as in the add-on library.
    qInitImages_kt5_7_pte21_editor_dialogs_addon();
    // The guard also runs when a failed check returns early. Being declared before the rig, it is
    // destroyed after it, so the pictures stay registered as long as the bar lives.
    const auto removeImages = qScopeGuard([] { qCleanupImages_kt5_7_pte21_editor_dialogs_addon(); });
    BarRig r;
    // A fixed font keeps the text widths, and with them the layout in the pictures, the same
    // between runs as far as the font is installed.
    r.window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    r.window.setCentralWidget(new QWidget);
    r.window.resize(720, 120);
    r.window.show();
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(r.bar->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/toolbar.png")));

    // A library with changes, then compare on (Store disabled), monitor on, Edit enabled.
    r.doc->dirty(true);
    QVERIFY(r.doc->storeEditBuffer(0, 0));
    QCOMPARE(r.label(), QStringLiteral("Untitled*"));
    // This works only because the voice was stored above; otherwise Compare would stay off and the
    // picture would show Store enabled.
    r.button("CompareButton")->click();
    r.button("MonitorButton")->click();
    r.button("EditButton")->setEnabled(true);
    QCOMPARE(r.label(), QStringLiteral("Untitled*"));
    // The bar lays the longer label out.
    QCoreApplication::sendPostedEvents();
    // A changed label text only posts a layout request. The posted events are sent first, or the
    // picture could show the old widths.
    QVERIFY(r.bar->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/toolbar-compare.png")));
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
