// The voice library add-on object against the real console: its editor table, its library's
// factory, editors created by id (the windows this build lacks open nothing and say so), the
// menu commands, the "&Edit" items it keeps, the copy target and Copy (selected voices only, of
// the view's own bank), the monitor voice, and its services called from another thread.

#include "VoiceLibrary_addon.h"
#include "appserver.h"
#include "fakedialogs.h"
#include "imemapi.h"
#include "ivoicelibrarywindow.h"
#include "voicelibraryfixture.h"

#include <QClipboard>
#include <QLibrary>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

// The cast goes from unsigned to long, so the value is 2147483656 where long has 64 bits and
// negative where it has 32. The error the add-on writes has to be widened the same way to compare
// equal.
constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);
using TOpened = QPair<QUuid, int>;

// Information records go back through releaseAddOnInformation rather than delete. Holding them in
// a unique_ptr matters because a failing QCOMPARE or QVERIFY returns from the test function at
// once, and the record is still released then.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

// The library window as the add-on's commands see it; it records what they ask of it.
class TLibraryWindow : public QWidget, public IVoiceLibraryWindow {
public:
    void OnPaste() override { calls.append(QStringLiteral("paste")); }
    void OnInitVoice() override { calls.append(QStringLiteral("init")); }
    // The Edit command takes its bank and voice from this item, so a test must set firstSelected
    // before it runs that command. The rig does not own the item.
    ZVoiceItem* getFirstSelVoiceItem() const override { return firstSelected; }
    void OnOpenVoiceEditor(int bank, int voice) override
    {
        calls.append(QStringLiteral("edit %1 %2").arg(bank).arg(voice));
    }
    // Null until a test supplies a toolbar, which lets the monitor command be tried both with and
    // without a button to update.
    QWidget* GetAppToolBar() override { return toolBar; }
    void connectFromMenu() override { calls.append(QStringLiteral("menus")); }

    QStringList calls;
    ZVoiceItem* firstSelected = nullptr;
    QWidget* toolBar = nullptr;
};

// The add-on initialised with the real console, a workspace and client services with menus.
struct AddOnRig : LibraryRig {
    QMdiArea workspace;
    TMenuServices services;
    // Held by reference count: the destructor gives it up with Release(), so nothing here may
    // delete it.
    VoiceLibraryAddOn* addOn = new VoiceLibraryAddOn;
    TLibraryWindow window;

    AddOnRig()
    {
        // The base class is constructed first, so console, port and prefs already exist here. The
        // workspace and the services are handed to the console before the add-on is initialised
        // with it.
        console->MAPI_setWorkspace(&workspace);
        console->MAPI_associate(&port, &prefs, 0, &services);
        addOn->GP_initialize(console, &services);
    }
    // The destructor's body runs before the members are destroyed, so the add-on lets go while the
    // window, the services and the workspace still exist.
    ~AddOnRig() { addOn->Release(); }

    // Enters the recording window in the services' list of open editors under the add-on's guid
    // and its library editor id. The commands then reach it as the library window; until this is
    // called they behave as if that window were closed.
    void openLibraryWindow()
    {
        services.openEditors.insert(
            {VoiceLibraryAddOn::guid, VoiceLibraryModule::kLibraryWindowEditor}, &window);
    }
    QWidget* create(int id, long* err = nullptr) { return addOn->GP_create(id, err); }
    // The item is used without a null check, so the pair of ids has to be one that TMenuServices
    // knows.
    bool enabled(int menuId, int item) const { return services.item(menuId, item)->isEnabled(); }
};

// Reads the names from first up to, but not including, first + count: namesOf(rig, 1, 100, 4)
// gives voices 100 to 103 of bank 1.
QStringList namesOf(const LibraryRig& rig, int bank, int first, int count)
{
    QStringList names;
    for (int voice = first; voice < first + count; ++voice)
        names.append(rig.nameOf(bank, voice));
    return names;
}

// Counts from 0, so numbered("V", 10) gives V0 to V9 and a voice's name tells its index in the
// bank.
QStringList numbered(const QString& prefix, int count)
{
    QStringList names;
    for (int n = 0; n < count; ++n)
        names.append(prefix + QString::number(n));
    return names;
}

} // namespace

// Apart from factoryOfTheLibrary, the test functions build their own AddOnRig, so modes, open
// editors and the copy target do not carry over from one to the next. The system clipboard is
// shared by them all.
class TestVoiceLibraryAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the server instance is there
    // before any rig is built.
    void initTestCase() { CAppServer::Instance(); }

    // The editor table
    void editorTable_data();
    void editorTable();
    void informationOfUnknownIds_data();
    void informationOfUnknownIds();
    void factoryOfTheLibrary();
    void extensionOfOtherWidgets();

    // Editors by id
    void nothingWithoutWorkspace();
    void idsOutsideTheTableOpenNothing_data();
    void idsOutsideTheTableOpenNothing();
    void commandsOnTheLibraryWindow_data();
    void commandsOnTheLibraryWindow();
    void monitorCommandFollowsTheToolBar();
    void commandsOpeningOtherEditors_data();
    void commandsOpeningOtherEditors();
    void compareCommandToggles();

    // Menus
    void userInterfaceCreated();
    void savedEditorsReopened();

    // Copy target and Copy
    void copyTargetFollowsTheViews();
    void copyTakesOnlyTheSelectedVoices_data();
    void copyTakesOnlyTheSelectedVoices();
    void copyWithNothingSelectedLeavesTheClipboard();
    void copyOfABankAfterSkippedPluginBanks();

    // Monitor voice
    void monitorVoiceSentOncePerChange();
    void monitorVoicesFromAnotherThread();
};

// ---------------------------------------------------------------------------------------------
// The editor table

void TestVoiceLibraryAddOn::editorTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuPath"); // null: none
    QTest::addColumn<QString>("accelerator"); // null: none
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<int>("itemId");

    // A default-constructed QString is null, which the accelerator check in editorTable() tells
    // apart from an empty one.
    const QString none;
    QTest::newRow("1") << 1 << "Library" << "&Windows[/]Library" << "Ctrl+1" << 4 << 3 << 0x41 << 80 << 1111;
    QTest::newRow("2") << 2 << "Import" << "&Edit[/]Import..." << "Ctrl+I" << 2 << 6 << 0x00 << 1010 << 1106;
    QTest::newRow("3") << 3 << "Monitor Dialog" << none << none << 2100 << 0 << 0x08 << -1 << -1;
    QTest::newRow("4") << 4 << "Copy" << "&Edit[/]&Copy" << "Ctrl+C" << 2 << 0 << 0x01 << 1010 << 1101;
    QTest::newRow("5") << 5 << "Paste" << "&Edit[/]&Paste" << "Ctrl+V" << 2 << 1 << 0x01 << 1010 << 1102;
    QTest::newRow("6") << 6 << "Init Voice" << "&Edit[/]&Initialize" << "Del" << 2 << 2 << 0x01 << 1010 << 1103;
    QTest::newRow("7") << 7 << "Monitor" << "&Setup[/]&Monitor" << none << 3 << 3 << 0x00 << 1020 << 1110;
    QTest::newRow("8") << 8 << "Edit" << "&Edit[/]Edit..." << "Ctrl+E" << 2 << 4 << 0x01 << 1010 << 1104;
    QTest::newRow("9") << 9 << "Common" << "&Windows[/]Common" << "Ctrl+2" << 4 << 4 << 0x01 << 80 << 1112;
    QTest::newRow("10") << 10 << "Store" << "&Edit[/]Store" << "" << 2 << 5 << 0x11 << 1010 << 1105;
    QTest::newRow("11") << 11 << "Compare" << "&Edit[/]Compare" << "Ctrl+Z" << 2 << 7 << 0x01 << 1010 << 1107;
}

void TestVoiceLibraryAddOn::editorTable()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, menuPath);
    QFETCH(QString, accelerator);
    QFETCH(int, menuOrder);
    QFETCH(int, itemOrder);
    QFETCH(int, flags);
    QFETCH(int, menuId);
    QFETCH(int, itemId);
    AddOnRig rig;
    QCOMPARE(rig.addOn->GP_editorCount(nullptr), 11);
    // Starts at a value that success does not give, so the check for 0 below proves that the call
    // wrote to it.
    long err = -1;
    const TInformation info(rig.addOn->GP_inforamtion(id, &err));
    QVERIFY(info);
    QCOMPARE(err, 0L);
    QCOMPARE(info->module, QUuid(QStringLiteral("{c982c1c9-df7d-456e-9147-e7b66a941757}")));
    QCOMPARE(info->creator, nullptr);
    QCOMPARE(info->subId, 0);
    QCOMPARE(info->windowIndex, 0);
    QVERIFY(info->name);
    QCOMPARE(*info->name, name);
    QCOMPARE(info->menuPath ? *info->menuPath : QString(), menuPath);
    QCOMPARE(info->accelerator ? info->accelerator->toString() : QString(), accelerator);
    // QString's comparison takes null and empty as equal, so the line above cannot tell a missing
    // accelerator from an empty key sequence. This one compares the presence of the object itself.
    QCOMPARE(info->accelerator == nullptr, accelerator.isNull());
    QCOMPARE(int(info->menuOrder), menuOrder);
    QCOMPARE(int(info->itemOrder), itemOrder);
    QCOMPARE(int(info->flags), flags);
    QCOMPARE(int(info->flags2), 0x01); // keep alive, also the run-once editor
    QCOMPARE(info->menuId, menuId);
    QCOMPARE(info->itemId, itemId);
    // The raw information is a second record with its own release. Passing null for the error also
    // shows that the caller may leave it out.
    const TInformation raw(rig.addOn->GP_rawInformation(id, nullptr));
    QVERIFY(raw);
    QCOMPARE(*raw->name, name);
}

void TestVoiceLibraryAddOn::informationOfUnknownIds_data()
{
    QTest::addColumn<int>("id");
    // Valid ids run from 1 to 11, so 0 and 12 are the nearest values outside the table, and -1
    // covers negative ids.
    QTest::newRow("0") << 0;
    QTest::newRow("12") << 12;
    QTest::newRow("-1") << -1;
}

void TestVoiceLibraryAddOn::informationOfUnknownIds()
{
    QFETCH(int, id);
    AddOnRig rig;
    long err = 0;
    QCOMPARE(rig.addOn->GP_inforamtion(id, &err), nullptr);
    QCOMPARE(err, kNoSuchEditor);
    QCOMPARE(rig.addOn->GP_inforamtion(id, nullptr), nullptr);
    // Releasing null is answered with a failure code and must not crash. The bits are those of
    // kNoSuchEditor, here typed as an HRESULT.
    QCOMPARE(rig.addOn->GP_releaseInformation(nullptr), HRESULT(0x80000008u));
}

void TestVoiceLibraryAddOn::factoryOfTheLibrary()
{
    QLibrary library(QStringLiteral(KT_VOICELIBRARY_ADDON_FILE));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto factory = reinterpret_cast<TAddOnFactory>(library.resolve(kAddOnFactorySymbol));
    QVERIFY(factory);
    IGenericEditorPluginInterface* addOn = factory();
    QVERIFY(addOn);
    void* asked = nullptr;
    // A successful QueryInterface adds a reference. The factory's object goes from one to two, the
    // first Release() returns 1 and leaves it usable, and the last one returns 0 and ends it.
    QCOMPARE(addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &asked), HRESULT(0));
    QCOMPARE(asked, static_cast<void*>(addOn));
    QCOMPARE(addOn->Release(), ULONG(1));
    QCOMPARE(addOn->GP_editorCount(nullptr), 11);
    // This record is released at the end of the function, after the add-on's last Release(), so it
    // must not depend on the add-on still existing.
    const TInformation info(
        addOn->GP_inforamtion(VoiceLibraryModule::kLibraryWindowEditor, nullptr));
    QCOMPARE(*info->name, QStringLiteral("Library"));
    // GP_initialize was never called on this object, so the event has to succeed without a console
    // or services.
    QCOMPARE(addOn->GP_uiEvent(1), HRESULT(0));
    QCOMPARE(addOn->Release(), ULONG(0));
}

void TestVoiceLibraryAddOn::extensionOfOtherWidgets()
{
    AddOnRig rig;
    QWidget other;
    long err = -1;
    // A widget that is not the add-on's has no extension, but asking for one is no error: the
    // result is null and the error is set to 0. A null widget is answered the same way.
    QCOMPARE(rig.addOn->GP_extension(&other, &err), nullptr);
    QCOMPARE(err, 0L);
    err = -1;
    QCOMPARE(rig.addOn->GP_extension(nullptr, &err), nullptr);
    QCOMPARE(err, 0L);
}

// ---------------------------------------------------------------------------------------------
// Editors by id

void TestVoiceLibraryAddOn::nothingWithoutWorkspace()
{
    AddOnRig rig;
    // Taken away after the add-on was initialised, so GP_create has to look at the console's
    // present workspace and not at what it found at the start.
    rig.console->MAPI_setWorkspace(nullptr);
    // With the library window open, the empty call list below can be put down to the missing
    // workspace and not to a missing window.
    rig.openLibraryWindow();
    for (int id = 0; id <= 12; ++id) {
        long err = -1;
        QCOMPARE(rig.create(id, &err), nullptr);
        // Still -1: without a workspace the call returns before it touches the error, whereas with
        // one it sets 0 even for an id outside the table.
        QCOMPARE(err, -1L);
    }
    QVERIFY(rig.services.opened.isEmpty());
    QVERIFY(rig.window.calls.isEmpty());
    QVERIFY(!rig.data->compareMode());
}

void TestVoiceLibraryAddOn::idsOutsideTheTableOpenNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("12") << 12;
}

void TestVoiceLibraryAddOn::idsOutsideTheTableOpenNothing()
{
    QFETCH(int, id);
    AddOnRig rig;
    long err = -1;
    QCOMPARE(rig.create(id, &err), nullptr);
    // GP_create reports no error for an unknown id, unlike GP_inforamtion, which sets
    // kNoSuchEditor for the same ids.
    QCOMPARE(err, 0L);
    QVERIFY(rig.services.opened.isEmpty());
}

void TestVoiceLibraryAddOn::commandsOnTheLibraryWindow_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("paste") << VoiceLibraryModule::kPasteEditor << QStringList{"paste"};
    QTest::newRow("initialize") << VoiceLibraryModule::kInitializeEditor << QStringList{"init"};
    QTest::newRow("edit") << VoiceLibraryModule::kEditSelectedVoiceEditor
                          << QStringList{"edit 1 4"};
}

void TestVoiceLibraryAddOn::commandsOnTheLibraryWindow()
{
    QFETCH(int, id);
    QFETCH(QStringList, calls);
    AddOnRig rig;
    // The last two arguments are the bank and voice that the Edit command passes on, giving the
    // expected "edit 1 4". The item has no parent view and lives on the stack, so it must outlast
    // the commands that read it.
    ZListViewItem selected(nullptr, QStringLiteral("Brass"), QStringLiteral("  5"), 1, 4);
    rig.window.firstSelected = &selected;

    // Without the library window open, nothing happens.
    QCOMPARE(rig.create(id), nullptr);
    QVERIFY(rig.window.calls.isEmpty());

    rig.openLibraryWindow();
    long err = -1;
    QCOMPARE(rig.create(id, &err), nullptr);
    QCOMPARE(err, 0L);
    // Comparing the whole list shows that the command made its one call and no other, and that the
    // attempt before the window opened left nothing behind.
    QCOMPARE(rig.window.calls, calls);
    QVERIFY(rig.services.opened.isEmpty());
}

void TestVoiceLibraryAddOn::monitorCommandFollowsTheToolBar()
{
    AddOnRig rig;
    QCOMPARE(rig.create(VoiceLibraryModule::kMonitorEditor), nullptr); // no library window: nothing
    QVERIFY(!rig.data->monitorMode());

    rig.openLibraryWindow();
    QCOMPARE(rig.create(VoiceLibraryModule::kMonitorEditor), nullptr); // no toolbar: only the mode
    QVERIFY(rig.data->monitorMode());

    QToolBar toolBar;
    // The button sits inside a group, not directly in the toolbar, so the command has to search
    // below the first level for its object name. The group is declared after the toolbar and so is
    // destroyed first, which keeps the parent from deleting a stack object.
    QWidget group(&toolBar);
    auto* button = new QToolButton(&group);
    button->setObjectName(QStringLiteral("MonitorButton"));
    button->setCheckable(true);
    // Monitor mode is already on from the step before, so the button starts checked to agree with
    // it. The next command switches both off and the one after switches both on.
    button->setChecked(true);
    rig.window.toolBar = &toolBar;
    rig.create(VoiceLibraryModule::kMonitorEditor);
    QVERIFY(!rig.data->monitorMode());
    QVERIFY(!button->isChecked());
    rig.create(VoiceLibraryModule::kMonitorEditor);
    QVERIFY(rig.data->monitorMode());
    QVERIFY(button->isChecked());
}

void TestVoiceLibraryAddOn::commandsOpeningOtherEditors_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QUuid>("module");
    QTest::addColumn<int>("editor");
    QTest::newRow("common: the voice edit window")
        << VoiceLibraryModule::kCommonEditor << VoiceEditModule::guid
        << VoiceEditModule::kVoiceEditEditor;
    QTest::newRow("store: the store dialog")
        << VoiceLibraryModule::kStoreEditor << DialogsModule::guid
        << DialogsModule::kStoreDialogEditor;
}

void TestVoiceLibraryAddOn::commandsOpeningOtherEditors()
{
    QFETCH(int, id);
    QFETCH(QUuid, module);
    QFETCH(int, editor);
    AddOnRig rig; // no library window needed
    long err = -1;
    QCOMPARE(rig.create(id, &err), nullptr);
    QCOMPARE(err, 0L);
    // The full list is compared, so the command must ask for exactly one editor, belonging to the
    // other module. The next check makes sure it is asked for as shown.
    QCOMPARE(rig.services.openedIds(), (QList<TOpened>{{module, editor}}));
    QVERIFY(rig.services.opened.first().show);
}

// Compare compares with the stored voice: without one the command says why in a notice and
// leaves compare mode off; once the voice is stored it switches compare mode on and off.
void TestVoiceLibraryAddOn::compareCommandToggles()
{
    FakeDialogs boxes;
    AddOnRig rig;
    QVERIFY(!rig.data->compareMode());
    rig.create(VoiceLibraryModule::kCompareEditor);
    QVERIFY(!rig.data->compareMode());
    QCOMPARE(boxes.notices.size(), 1);
    // Gives the edit buffer a stored voice to be compared with, which is what the first attempt
    // lacked.
    QVERIFY(rig.data->storeEditBuffer(0, 3));
    rig.create(VoiceLibraryModule::kCompareEditor);
    QVERIFY(rig.data->compareMode());
    rig.create(VoiceLibraryModule::kCompareEditor);
    QVERIFY(!rig.data->compareMode());
    // Still the one notice from the first attempt: switching with a stored voice says nothing.
    QCOMPARE(boxes.notices.size(), 1);
    QVERIFY(boxes.messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Menus

void TestVoiceLibraryAddOn::userInterfaceCreated()
{
    AddOnRig rig;
    rig.data->setCompareMode(true);
    // Enabled beforehand, so finding Store disabled after the event proves that the event did it,
    // because compare mode is on.
    rig.services.item(1010, 1105)->setEnabled(true);
    QCOMPARE(rig.addOn->GP_uiEvent(0), HRESULT(0));
    // In the order of the editor table these are Copy, Paste, Initialize, Edit and Store. Import
    // and Compare, 1106 and 1107, stay enabled.
    for (int item : {1101, 1102, 1103, 1104, 1105})
        QVERIFY2(!rig.enabled(1010, item), qPrintable(QString::number(item)));
    QVERIFY(rig.enabled(1010, 1106));
    QVERIFY(rig.enabled(1010, 1107));

    rig.data->setCompareMode(false);
    rig.addOn->GP_uiEvent(0);
    QVERIFY(rig.enabled(1010, 1105));
    // Leaving compare mode brings back Store alone of the two; Copy stays disabled because no view
    // is the copy target.
    QVERIFY(!rig.enabled(1010, 1101));
}

void TestVoiceLibraryAddOn::savedEditorsReopened()
{
    AddOnRig rig;
    QCOMPARE(rig.addOn->GP_uiEvent(2), HRESULT(0)); // no window: nothing
    rig.openLibraryWindow();
    QCOMPARE(rig.addOn->GP_uiEvent(1), HRESULT(0));
    // Event 1 leaves the window alone. It is event 2 that makes it connect to the menus, so the
    // order of these two checks matters.
    QVERIFY(rig.window.calls.isEmpty());
    QCOMPARE(rig.addOn->GP_uiEvent(2), HRESULT(0));
    QCOMPARE(rig.window.calls, QStringList{"menus"});
}

// ---------------------------------------------------------------------------------------------
// Copy target and Copy

void TestVoiceLibraryAddOn::copyTargetFollowsTheViews()
{
    AddOnRig rig;
    // This event disables Copy first, so the enabled state seen below comes from SetCopyTarget.
    rig.addOn->GP_uiEvent(0);
    auto* view = new ZListView(&rig.owner, 0);
    rig.addOn->SetCopyTarget(view);
    // The target is kept as the IVoiceList part of the view, whose address may differ from the
    // view's own, hence the cast before comparing.
    QCOMPARE(rig.addOn->GetCopyTarget(), static_cast<IVoiceList*>(view));
    QVERIFY(rig.enabled(1010, 1101));
    rig.addOn->SetCopyTarget(nullptr);
    QCOMPARE(rig.addOn->GetCopyTarget(), nullptr);
    QVERIFY(!rig.enabled(1010, 1101));

    // A view that goes without clearing the target leaves none behind.
    rig.addOn->SetCopyTarget(view);
    delete view;
    QCOMPARE(rig.addOn->GetCopyTarget(), nullptr);
    // With the target gone, Copy has to return without using the deleted view.
    rig.addOn->OnCopy();
}

void TestVoiceLibraryAddOn::copyTakesOnlyTheSelectedVoices_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("pasted");
    QTest::newRow("one") << QList<int>{6} << QStringList{"V6", "Mark1", "Mark2", "Mark3"};
    QTest::newRow("consecutive") << QList<int>{3, 4} << QStringList{"V3", "V4", "Mark2", "Mark3"};
    QTest::newRow("gap") << QList<int>{2, 7} << QStringList{"V2", "V7", "Mark2", "Mark3"};
    // The selection is given out of order and forms three runs: 0, 5 to 6, and 9. The voices are
    // pasted in bank order and packed together, so they fill slots 100 to 103 as V0, V5, V6, V9.
    QTest::newRow("three runs") << QList<int>{9, 0, 5, 6} << QStringList{"V0", "V5", "V6", "V9"};
}

// Voices of bank 0 are selected and copied, then pasted into bank 1 from voice 100 on.
void TestVoiceLibraryAddOn::copyTakesOnlyTheSelectedVoices()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, pasted);
    AddOnRig rig;
    rig.nameVoices(0, numbered(QStringLiteral("V"), 10));
    // Marks the four target slots. A slot beyond the number of copied voices must keep its mark:
    // with 2 and 7 selected, slots 100 and 101 become V2 and V7 while Mark2 and Mark3 remain. Had
    // the voices between them been copied too, the marks would be overwritten.
    for (int n = 0; n < 4; ++n)
        rig.data->setVoiceName(1, short(100 + n), QStringLiteral("Mark%1").arg(n));
    ZListView view(&rig.owner, 0);
    view.fillBank(*rig.data);
    view.selectVoices(selected);
    rig.addOn->SetCopyTarget(&view);

    QCOMPARE(rig.create(VoiceLibraryModule::kCopyEditor), nullptr);
    QVERIFY(rig.data->pasteFromClipboard(1, 100));
    QCOMPARE(namesOf(rig, 1, 100, 4), pasted);
    // Copying must leave the source bank as it was.
    QCOMPARE(namesOf(rig, 0, 0, 10), numbered(QStringLiteral("V"), 10));
}

void TestVoiceLibraryAddOn::copyWithNothingSelectedLeavesTheClipboard()
{
    AddOnRig rig;
    // Known text to start from: if Copy put even an empty block on the clipboard, this text would
    // be gone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ZListView view(&rig.owner, 0);
    view.fillBank(*rig.data);
    rig.addOn->SetCopyTarget(&view);
    rig.addOn->OnCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// The library window leaves out the "Plug-in" banks (and "Current ..."): the tab after them
// shows a bank whose number is not its tab position. Copy takes the voices of the view's own
// bank.
void TestVoiceLibraryAddOn::copyOfABankAfterSkippedPluginBanks()
{
    AddOnRig rig;
    QCOMPARE(rig.data->bankName(3), QStringLiteral("Plug-in User 1"));
    QCOMPARE(rig.data->bankName(4), QStringLiteral("Plug-in User 2"));
    QCOMPARE(rig.data->bankName(5), QStringLiteral("Plug-in User 3"));
    const short shown = 6; // the fourth tab, after banks 0 to 2
    QCOMPARE(rig.data->bankName(shown), QStringLiteral("Normal Preset 1"));
    rig.nameVoices(shown, {"Concert", "Rhodes", "Clav"});
    // Bank 3 has the number of the shown tab's position. Names of its own make a mix-up visible:
    // copying by tab position would paste "Board 1" and "Board 2" instead of "Concert" and
    // "Rhodes".
    rig.nameVoices(3, {"Board 1", "Board 2"});

    ZListView view(&rig.owner, shown);
    view.fillBank(*rig.data);
    view.selectVoices({0, 1});
    rig.addOn->SetCopyTarget(&view);
    rig.addOn->OnCopy();
    // The block is read under the first format on offer, so the test need not know its name. With
    // no formats, value(0) gives an empty name and the size check below fails.
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(
        QGuiApplication::clipboard()->mimeData()->formats().value(0));
    QVERIFY(block.size() > 4);
    // The length is given explicitly because the literal contains a zero byte, at which a plain C
    // string would end.
    QCOMPARE(QByteArray(block.left(4)), QByteArray("\x75\x06\x00\x01", 4));
    QVERIFY(rig.data->pasteFromClipboard(0, 20));
    QCOMPARE(namesOf(rig, 0, 20, 2), (QStringList{"Concert", "Rhodes"}));
}

// ---------------------------------------------------------------------------------------------
// Monitor voice

void TestVoiceLibraryAddOn::monitorVoiceSentOncePerChange()
{
    AddOnRig rig;
    const TOpened transmission{VoiceLibraryAddOn::guid,
                               VoiceLibraryModule::kMonitorTransmissionEditor};
    rig.addOn->SetMonitorVoice(0, 5, nullptr, false);
    // The same bank and voice again, unforced, opens nothing, so there is still one request. With
    // the last argument true, as in the next call, the repeat is sent and the count becomes two.
    rig.addOn->SetMonitorVoice(0, 5, nullptr, false);
    QCOMPARE(rig.services.openedIds(), QList<TOpened>{transmission});
    rig.addOn->SetMonitorVoice(0, 5, nullptr, true);
    QCOMPARE(rig.services.openedIds().size(), 2);
    // These two calls together add one request, from two to three, and leave bank -1 and voice 0
    // as the state read back below.
    rig.addOn->SetMonitorVoice(-2, -1, nullptr, true);
    rig.addOn->SetMonitorVoice(-1, 0, nullptr, false);
    QCOMPARE(rig.services.openedIds().size(), 3);

    // Bank, voice and file start with values that differ from the expected ones, so the checks
    // show that GetMonitorVoice writes all three.
    int bank = 9;
    int voice = 9;
    void* file = &rig;
    rig.addOn->GetMonitorVoice(bank, voice, file);
    QCOMPARE(bank, -1);
    QCOMPARE(voice, 0);
    QCOMPARE(file, nullptr);
}

// Audition requests from another thread reach the console and the shell on the GUI thread, in
// order and every one of them.
void TestVoiceLibraryAddOn::monitorVoicesFromAnotherThread()
{
    AddOnRig rig;
    constexpr int kRequests = 64;
    // Written by the requesting thread and read by this one, so it has to be atomic. The thread
    // captures it and the rig by reference, and both must live until join().
    std::atomic<bool> done{false};
    std::thread requester([&] {
        for (int voice = 0; voice < kRequests; ++voice)
            rig.addOn->SetMonitorVoice(1, voice, nullptr, false);
        done = true;
    });
    // Events have to be processed while the thread runs, because its requests are served on this
    // thread. Reading the monitor voice in the same loop makes reads overlap with the other
    // thread's writes; the values are not checked, since any request may be the latest.
    while (!done) {
        QCoreApplication::processEvents();
        int bank = 0;
        int voice = 0;
        void* file = nullptr;
        rig.addOn->GetMonitorVoice(bank, voice, file);
    }
    requester.join();
    // The thread can post its last requests and set done after the final processEvents().
    // Delivering what is still queued, once join() has returned, makes the count below complete.
    QCoreApplication::sendPostedEvents();

    // Each request names another voice, so none is dropped as a repeat and all 64 must arrive. The
    // voice read last is 63, the last one requested.
    QCOMPARE(rig.services.opened.size(), kRequests);
    int bank = 0;
    int voice = 0;
    void* file = nullptr;
    rig.addOn->GetMonitorVoice(bank, voice, file);
    QCOMPARE(bank, 1);
    QCOMPARE(voice, kRequests - 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVoiceLibraryAddOn)
#include "tst_voicelibraryaddon.moc"
