// The dialogs add-on object: the 50 editor descriptions, what GP_create makes of each id (and
// which editors this build leaves out, saying so in the shell's log), the UI events, the dial mode
// and port refresh of its initialisation, its pictures, and its library as the shell loads it.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "carbonservices.h"
#include "corefoundation.h"
#include "aboutdialog.h"
#include "dial.h"
#include "dialogsaddon.h"
#include "dialogsaddonimages.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "fakememapi.h"
#include "imageregistry.h"
#include "settingsstore.h"
#include "temporarysettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// The module id expected in the editor records and in requests to open an editor. It is spelled
// out here, so a change of the add-on's own id fails the comparisons.
const QUuid kDialogsModule(QStringLiteral("{1aca2154-5efa-4154-8cf4-10a8b1b8720f}"));

// The add-on as the factory makes it, released at the end.
struct AddOnRef {
    // A new add-on starts with one reference, which this object owns. Don't copy an AddOnRef: both
    // copies would release the same add-on.
    DialogsAddOn* addOn = new DialogsAddOn;
    // Locals are destroyed in reverse order. Where a test declares the AddOnRef before its
    // services and console, this release comes after both of those are gone.
    ~AddOnRef() { addOn->Release(); }
    DialogsAddOn* operator->() const { return addOn; }
};

// Deleter for the records the add-on hands out: they go back through releaseAddOnInformation()
// instead of plain delete. unique_ptr skips it for a null record.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

// What the shell asks of the add-on at initialisation, in order.
struct RecordingServices : FakeClientServices {
    // Owned by the test and appended to without a null check, so it has to be set before the
    // add-on is initialised with these services.
    QStringList* calls = nullptr;
    HRESULT CS_updatePortInformation() override
    {
        calls->append(QStringLiteral("updatePortInformation"));
        return 0;
    }
};

// A console with a workspace inside a main window, recording the port selection.
class WorkspaceMemAPI : public CFakeMemAPI {
public:
    // May stay null in tests that don't look at the calls. Given the same list as
    // RecordingServices, it puts both objects' calls into one sequence whose order can be
    // compared.
    QStringList* calls = nullptr;
    QMainWindow host;
    QMdiArea* area = new QMdiArea;

    // The main window takes ownership of its central widget, so area is deleted with host and
    // needs no delete of its own.
    WorkspaceMemAPI() { host.setCentralWidget(area); }
    QMdiArea* MAPI_workspace(long* error) const override
    {
        if (error)
            *error = 0;
        return area;
    }
    long MAPI_setPortsFromPreferences() override
    {
        // Unlike RecordingServices, this class also serves tests that set no list, hence the
        // check.
        if (calls)
            calls->append(QStringLiteral("setPortsFromPreferences"));
        return 0;
    }
};

// Counts the events it sees of the object it watches.
class EventCounter : public QWidget {
public:
    // A widget rather than a bare QObject, so that it can be entered in the services' openEditors
    // as the tool bar.
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A window gets many events of its own accord. Counting QEvent::User alone leaves the ones
        // the test sends itself.
        if (event->type() == QEvent::User)
            ++seen;
        // False passes the event on, so watching does not change how the window handles it.
        return false;
    }
};

const char* const kPictureNames[] = {
    "quarn_knob1states.png", "quarn_OFF_QRN.png", "quarn_Slt.png", "quarn_Slt2.png",
    "quarn_ToolbarOpen.png", "quarn_ToolbarReceiveMulti.png", "quarn_ToolbarSave.png",
    "quarn_ToolbarSetup.png", "quarn_ToolbarTransmitMulti.png", "quarn_ToolbarMixerIcon.png",
    "quarn_ToolbarEdit.png", "quarn_ToolbarStore.png", "quarn_ToolbarCompare.png",
    "quarn_ToolbarMonitor.png", "quarn_ToolbarLibrary.png", "quarn_ToolbarImport.png",
    "quarn_GSRecall.png", "quarn_KT5_7_PTE_apri__win16-256_icon.png",
    "quarn_KT5_7_PTE_apri__win32-256_icon.png"};

} // namespace

class TestDialogsAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the first test, so that the settings written by dialModeFromTheSettings() go to
    // the redirected place. If the redirection fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_settings.redirect()); }
    // Runs after every test and every data row. The dial mode and the installed pictures belong to
    // the process, not to an add-on object, and would otherwise leak into the next row: pictures()
    // begins by requiring that its picture is absent.
    void cleanup()
    {
        CDial::setVerticalMode(false);
        qCleanupImages_kt5_7_pte21_editor_dialogs_addon();
    }

    void editorCount();
    void descriptions_data();
    void descriptions();
    void createById_data();
    void createById();
    void toolbarExistsOnce();
    void manualOpensTheBundlesDocument();
    void aboutBoxWrapper();
    void closeAsksForTheHostWindow();
    void extensionOfWidgets();
    void uiEventOpensTheToolbarAndOffersPresetReceive();
    void presetReceiveOfferDiesWithTheAddOn();
    void presetReceiveOfferDroppedWithTheHiddenPage();
    void uiEventRemovalStopsTheToolbarFilter();
    void dialModeFromTheSettings_data();
    void dialModeFromTheSettings();
    void portsRefreshedAtInitialisation();
    void pictures_data();
    void pictures();
    void picturesInstalledOnce();
    // Keep this one last. Qt Test runs the slots in the order of declaration, and this test ends
    // with the library's pictures still registered, while pictures() needs them absent at its
    // start.
    void libraryFoundByTheShellsLoader();

private:
    TemporaryUserSettings m_settings;
};

void TestDialogsAddOn::editorCount()
{
    AddOnRef addOn;
    // Starts at -1, so that a 0 afterwards proves the call wrote it. The other tests use the same
    // start value.
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 50);
    QCOMPARE(err, 0L);
    // The error pointer is optional: with null the count is still returned.
    QCOMPARE(addOn->GP_editorCount(nullptr), 50);
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    // A null record is answered with a failure code, not ignored as a success.
    QCOMPARE(addOn->GP_releaseInformation(nullptr), HRESULT(0x80000008u));
}

void TestDialogsAddOn::descriptions_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");     // null: none
    QTest::addColumn<QString>("menuPath"); // null: none
    QTest::addColumn<QString>("accel");    // null: none
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("itemId");
    QTest::addColumn<int>("flags");

    // A default QString is null. descriptions() reads a null column as "the record has no such
    // pointer", and a non-null one as "the pointer is there and its value is equal".
    const QString none;
    const QString empty(QLatin1String(""));
    // Tags each row with its editor id, so a failure names the editor; each id should therefore
    // appear once.
    const auto row = [](int id, const QString& name, const QString& path, const QString& accel,
                        int menuOrder, int menuId, int itemOrder, int itemId, int flags) {
        QTest::addRow("%d", id) << id << name << path << accel << menuOrder << menuId << itemOrder
                                << itemId << flags;
    };
    // For records without menu path and accelerator: both order values are 2100 and both ids -1.
    // Only the name and, for the tool bar, the flags vary.
    const auto plain = [&](int id, const QString& name, int flags = 0x09) {
        row(id, name, none, none, 2100, -1, 2100, -1, flags);
    };
    row(1, "Manual", "&Help[/]&Manual...", "F1", 100, 1050, 0, 1150, 0x09);
    row(2, "About", "&Help[/]&About...", empty, 100, 1050, 1, 1151, 0x0B);
    // The item order does not follow the editor ids. In menu 1020 the ids 5, 6 and 3 have the item
    // orders 0, 1 and 2, with the item ids 1107, 1108 and 1109.
    row(3, "ReceiveVoice", "&Setup[/]Receive Voice Bulk", "Ctrl+R", 3, 1020, 2, 1109, 0x09);
    plain(4, none);
    row(5, "Setup", "&Setup[/]Set&up...", empty, 3, 1020, 0, 1107, 0x09);
    row(6, "TransmitVoice", "&Setup[/]Transmit Voice Bulk...", "Ctrl+T", 3, 1020, 1, 1108, 0x09);
    plain(7, none);
    plain(8, "Voice List");
    plain(9, "Receive Preset Voices");
    plain(10, "Arp Select");
    plain(11, "Toolbar", 0x01);
    // The File entries 12, 13, 15 and 33 share menu 1040 and take the item orders 0 to 3. Id 14
    // lies between them but has no menu entry.
    row(12, "New", "&File[/]&New", "Ctrl+N", 1, 1040, 0, 1113, 0x19);
    row(13, "Open", "&File[/]&Open Library...", "Ctrl+O", 1, 1040, 1, 1114, 0x19);
    plain(14, none);
    row(15, "Save", "&File[/]&Save Library", "Ctrl+S", 1, 1040, 2, 1115, 0x19);
    // Not a plain() row although it has no menu path: its item order is 100 instead of 2100, and
    // its flags differ.
    row(16, "Close", none, none, 2100, -1, 100, -1, 0x1B);
    // Sixteen ids share one name. Their records do carry an accelerator object, which plain()
    // would expect to be missing, so the full row is spelled out.
    for (int id = 17; id <= 32; ++id)
        row(id, "Part Voice", none, empty, 2100, -1, 2100, -1, 0x09);
    row(33, "SaveAs", "&File[/]Save Library &As...", empty, 1, 1040, 3, 1116, 0x19);
    for (int id = 34; id <= 37; ++id)
        plain(id, none);
    plain(38, "Wave Select");
    for (int id = 39; id <= 41; ++id)
        plain(id, "Phrase Select");
    for (int id = 42; id <= 45; ++id)
        plain(id, "Wave Select");
    // Ids beyond the table get a record without name as well, and no error.
    for (int id : {46, 47, 48, 49, 50, 0, 51, -1})
        plain(id, none);
}

void TestDialogsAddOn::descriptions()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, menuPath);
    QFETCH(QString, accel);
    QFETCH(int, menuOrder);
    QFETCH(int, menuId);
    QFETCH(int, itemOrder);
    QFETCH(int, itemId);
    QFETCH(int, flags);

    AddOnRef addOn;
    long err = -1;
    // The add-on hands over the record; the TInformation returns it even when a comparison below
    // ends the test early.
    const TInformation info(addOn->GP_inforamtion(id, &err));
    QVERIFY(info);
    QCOMPARE(err, 0L);
    QCOMPARE(info->module, kDialogsModule);
    QCOMPARE(info->creator, nullptr);
    QCOMPARE(info->subId, 0);
    QCOMPARE(info->windowIndex, 0);
    QCOMPARE(info->flags2, uint8_t(0));
    // For the three optional fields, presence is compared first and the value only if the pointer
    // is set. A missing or an unexpected field thus fails as a comparison instead of dereferencing
    // null.
    QCOMPARE(bool(info->name), !name.isNull());
    if (info->name)
        QCOMPARE(*info->name, name);
    QCOMPARE(bool(info->menuPath), !menuPath.isNull());
    if (info->menuPath)
        QCOMPARE(*info->menuPath, menuPath);
    QCOMPARE(bool(info->accelerator), !accel.isNull());
    // The table holds text such as "Ctrl+R"; it is turned into a key sequence here, so key
    // sequences are compared and not spellings.
    if (info->accelerator)
        QCOMPARE(*info->accelerator, QKeySequence(accel));
    QCOMPARE(int(info->menuOrder), menuOrder);
    QCOMPARE(info->menuId, menuId);
    QCOMPARE(int(info->itemOrder), itemOrder);
    QCOMPARE(info->itemId, itemId);
    QCOMPARE(int(info->flags), flags);
    // The raw description is the same record.
    const TInformation raw(addOn->GP_rawInformation(id, nullptr));
    QCOMPARE(int(raw->flags), flags);
}

void TestDialogsAddOn::createById_data()
{
    QTest::addColumn<int>("id");
    // Actions and ids without an editor answer null quietly.
    for (int id : {0, 35, 51, -1, 16})
        QTest::addRow("%d quiet", id) << id;
    // The file actions run later and have no window.
    for (int id : {12, 13, 14, 15, 33})
        QTest::addRow("%d file action", id) << id;
}

void TestDialogsAddOn::createById()
{
    QFETCH(int, id);
    AddOnRef addOn;
    FakeClientServices services;
    // Services but no console: the ids have to be answered without a document or a workspace to
    // work on.
    addOn->GP_initialize(nullptr, &services);
    long err = -1;
    // Null together with error 0 means "no window to show". A caller has to look at the error
    // value, not at the pointer, to tell this from a failure.
    QCOMPARE(addOn->GP_create(id, &err), nullptr);
    QCOMPARE(err, 0L);
}

// The bar sits on the main window around the workspace; a second one is refused while the
// first lives, and a new one can be made after it has gone.
void TestDialogsAddOn::toolbarExistsOnce()
{
    AddOnRef addOn;
    FakeClientServices services;
    WorkspaceMemAPI console;
    addOn->GP_initialize(&console, &services);
    long err = -1;
    // The main window is the bar's parent and would delete it too; the QPointer turns null
    // whichever way the bar goes.
    QPointer<QWidget> bar = addOn->GP_create(DialogsModule::kToolbarEditor, &err);
    QCOMPARE(err, 0L);
    QVERIFY(qobject_cast<QToolBar*>(bar.data()));
    QCOMPARE(bar->parentWidget(), &console.host);
    QCOMPARE(addOn->toolbar(), bar.data());
    // Refused by a null result while the first bar is alive.
    QCOMPARE(addOn->GP_create(DialogsModule::kToolbarEditor, nullptr), nullptr);
    // Deleted directly, without telling the add-on, which must notice by itself that its bar has
    // gone before it can make another.
    delete bar.data();
    // Declared after the console, so it is destroyed first. Deleting a child takes it out of its
    // parent's list, and the main window does not delete it a second time.
    std::unique_ptr<QWidget> again(addOn->GP_create(DialogsModule::kToolbarEditor, nullptr));
    QVERIFY(qobject_cast<QToolBar*>(again.get()));
}

// "Manual..." opens the manual of the plug-in's bundle with the system's document opener and
// no window of its own.
void TestDialogsAddOn::manualOpensTheBundlesDocument()
{
    QTemporaryDir dir;
    const QString bundle = dir.path() + QStringLiteral("/KT5_7_PTE.bundle");
    // Creates Contents on the way. The manual is put beside Resources, not inside it.
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")));
    QFile manual(bundle + QStringLiteral("/Contents/Manual.pdf"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    const QString id = NS_Utilities::kPluginBundleIdentifier;
    // The registration is process-wide, so it is undone at the end, before the temporary folder
    // disappears.
    KtPlatform::registerBundleFolder(id, bundle);
    QStringList opened;
    // Replaces the system's opener, so no viewer starts and the path can be checked. The lambda
    // refers to a local list, which is why the opener is reset at the end of the test.
    KtPlatform::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    AddOnRef addOn;
    FakeClientServices services;
    addOn->GP_initialize(nullptr, &services);
    long err = -1;
    QCOMPARE(addOn->GP_create(DialogsModule::kManualEditor, &err), nullptr);
    QCOMPARE(err, 0L);
    QCOMPARE(opened, QStringList{QFileInfo(manual.fileName()).absoluteFilePath()});
    KtPlatform::setDocumentOpener({});
    KtPlatform::unregisterBundle(id);
}

void TestDialogsAddOn::aboutBoxWrapper()
{
    AddOnRef addOn;
    FakeClientServices services;
    WorkspaceMemAPI console;
    addOn->GP_initialize(&console, &services);
    long err = -1;
    // Owned here although the main window is its parent. As a later local than the console it goes
    // first, so it is deleted once.
    std::unique_ptr<QWidget> made(addOn->GP_create(DialogsModule::kAboutEditor, &err));
    QCOMPARE(err, 0L);
    auto* about = dynamic_cast<DialogsIEditorExtensions<AboutDialog>*>(made.get());
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("About box"));
    // Parented to the main window around the workspace, modal, with the run-once flags.
    QCOMPARE(about->parentWidget(), &console.host);
    QVERIFY(about->isModal());
    QCOMPARE(about->windowFlags(), kRunOnceDialogFlags);
    // The dialog is a QWidget and an IEditorExtensions at once, and the two base parts may lie at
    // different addresses. The comparison below therefore uses the converted pointer, not the
    // widget's address.
    IEditorExtensions* extensions = addOn->GP_extension(about, &err);
    QCOMPARE(extensions, static_cast<IEditorExtensions*>(about));
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(extensions->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
}

void TestDialogsAddOn::closeAsksForTheHostWindow()
{
    struct ClosingServices : FakeClientServices {
        int closes = 0;
        HRESULT CS_closeParent() override
        {
            ++closes;
            return 0;
        }
    } services;
    AddOnRef addOn;
    // Before GP_initialize() there are no services to ask; the call has to get by without them.
    // The count of 1 at the end shows that only the second call reached the host.
    QCOMPARE(addOn->GP_create(DialogsModule::kCloseEditor, nullptr), nullptr);
    addOn->GP_initialize(nullptr, &services);
    QCOMPARE(addOn->GP_create(DialogsModule::kCloseEditor, nullptr), nullptr);
    QCOMPARE(services.closes, 1);
}

void TestDialogsAddOn::extensionOfWidgets()
{
    AddOnRef addOn;
    // An ordinary widget without the extension interface: the answer is null, but not an error.
    QWidget other;
    long err = -1;
    QCOMPARE(addOn->GP_extension(&other, &err), nullptr);
    QCOMPARE(err, 0L);
    // Reset, because the first call left 0 there and the check below would pass even if nothing
    // were written.
    err = -1;
    QCOMPARE(addOn->GP_extension(nullptr, &err), nullptr);
    QCOMPARE(err, 0L);
}

void TestDialogsAddOn::uiEventOpensTheToolbarAndOffersPresetReceive()
{
    AddOnRef addOn;
    FakeClientServices services;
    addOn->GP_initialize(nullptr, &services);
    // Event 0 asks for the tool bar, editor 11, within the call itself; no event processing is
    // needed before the check.
    QCOMPARE(addOn->GP_uiEvent(0), HRESULT(0));
    QCOMPARE(services.openedIds(), (QList<QPair<QUuid, int>>{{kDialogsModule, 11}}));
    QVERIFY(services.opened.first().show);

    QCOMPARE(addOn->GP_uiEvent(3), HRESULT(0));
    QCOMPARE(addOn->GP_uiEvent(1), HRESULT(0)); // without a console: nothing
    QCOMPARE(services.opened.size(), 1);

    // The preset receive dialog is offered after the shell's call has returned, not at once.
    QCOMPARE(addOn->GP_uiEvent(2), HRESULT(0));
    // One pass through the event loop must not yet bring the offer. QTRY_COMPARE then keeps
    // handling events until the second request arrives.
    QCoreApplication::processEvents();
    QCOMPARE(services.opened.size(), 1);
    QTRY_COMPARE(services.opened.size(), 2);
    QCOMPARE(services.openedIds().last(), (QPair<QUuid, int>{kDialogsModule, 9}));
    QVERIFY(services.opened.last().show);
}

// An offer still pending when the shell releases the add-on must not reach the deleted add-on.
void TestDialogsAddOn::presetReceiveOfferDiesWithTheAddOn()
{
    // Outlives the add-on, so that a late offer would be recorded here and fail the test.
    FakeClientServices services;
    auto* addOn = new DialogsAddOn;
    addOn->GP_initialize(nullptr, &services);
    addOn->GP_uiEvent(2);
    // Released by hand, as this moment is what is tested. The result 0 shows that it was the last
    // reference and that the pending offer holds none.
    QCOMPARE(addOn->Release(), ULONG(0));
    // Has to stay longer than the offer's delay; otherwise the empty list below would prove
    // nothing.
    QTest::qWait(400);
    QVERIFY(services.opened.isEmpty());
}

// The host hides the page (Deactivate, Show(0)) before the offer's moment: the offer is dropped,
// where a modal dialog would hold a host that has no page to show it over. Beside it a shown page
// makes its offer; its moment is the same and comes after the hidden page's.
void TestDialogsAddOn::presetReceiveOfferDroppedWithTheHiddenPage()
{
    WorkspaceMemAPI hiddenConsole;
    WorkspaceMemAPI shownConsole;
    FakeClientServices hiddenServices;
    FakeClientServices shownServices;
    // Declared after the consoles and services, so that both add-ons are released before the
    // objects they were initialised with.
    AddOnRef hidden;
    AddOnRef shown;
    hidden->GP_initialize(&hiddenConsole, &hiddenServices);
    shown->GP_initialize(&shownConsole, &shownServices);
    hiddenConsole.host.show();
    shownConsole.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hiddenConsole.host));
    QVERIFY(QTest::qWaitForWindowExposed(&shownConsole.host));

    hidden->GP_uiEvent(2);
    shown->GP_uiEvent(2);
    // Hidden after the event was accepted: the page must be looked at when the offer is due, not
    // when it is requested.
    hiddenConsole.host.hide();
    QTRY_COMPARE(shownServices.openedIds(), (QList<QPair<QUuid, int>>{{kDialogsModule, 9}}));
    QVERIFY(hiddenServices.opened.isEmpty());
}

void TestDialogsAddOn::uiEventRemovalStopsTheToolbarFilter()
{
    AddOnRef addOn;
    FakeClientServices services;
    WorkspaceMemAPI console;
    EventCounter toolbar;
    console.host.installEventFilter(&toolbar);
    // Enters the counter as the open editor 11, the tool bar's id, and has it watch the same
    // window a tool bar would.
    services.openEditors.insert({kDialogsModule, 11}, &toolbar);
    addOn->GP_initialize(&console, &services);

    QEvent before(QEvent::User);
    // sendEvent() delivers before it returns, so the count can be read at once.
    QCoreApplication::sendEvent(&console.host, &before);
    QCOMPARE(toolbar.seen, 1);
    QCOMPARE(addOn->GP_uiEvent(1), HRESULT(0));
    QEvent after(QEvent::User);
    QCoreApplication::sendEvent(&console.host, &after);
    // Still 1: the second event no longer passed through the filter, which event 1 had taken off
    // the window.
    QCOMPARE(toolbar.seen, 1);
    // The tool bar itself is left to its host window.
    QVERIFY(services.closed.isEmpty());
}

void TestDialogsAddOn::dialModeFromTheSettings_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no entry
    QTest::addColumn<bool>("vertical");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    // Only the value 1 switches to vertical; other non-zero numbers do not.
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("none") << QVariant() << false;
}

void TestDialogsAddOn::dialModeFromTheSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, vertical);
    {
        // The inner block ends before the add-on is initialised, since QSettings writes its
        // pending changes at the latest in its destructor.
        QSettings settings(SettingsStore::kFormat, SettingsStore::kScope,
                           SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
        // Entries survive from row to row. The row "none" must remove the 2 left by the row before
        // it, or it would test that value again.
        if (stored.isValid())
            settings.setValue(QStringLiteral("VerticalDials"), stored);
        else
            settings.remove(QStringLiteral("VerticalDials"));
    }
    // Starts from the opposite mode, so a match cannot be a leftover. The row "2" begins vertical
    // and must end not vertical.
    CDial::setVerticalMode(!vertical);
    AddOnRef addOn;
    addOn->GP_initialize(nullptr, nullptr);
    QCOMPARE(CDial::verticalMode(), vertical);
}

void TestDialogsAddOn::portsRefreshedAtInitialisation()
{
    QStringList calls;
    RecordingServices services;
    services.calls = &calls;
    WorkspaceMemAPI console;
    console.calls = &calls;
    {
        // A console without services, then services without a console: the refresh needs both in
        // the same call.
        AddOnRef addOn;
        addOn->GP_initialize(&console, nullptr);
        addOn->GP_initialize(nullptr, &services);
        QVERIFY(calls.isEmpty());
    }
    AddOnRef addOn;
    QCOMPARE(addOn->GP_initialize(&console, &services), HRESULT(0));
    // The order matters here: the services update the port information first, then the console
    // sets its ports from the preferences.
    QCOMPARE(calls, (QStringList{QStringLiteral("updatePortInformation"),
                                 QStringLiteral("setPortsFromPreferences")}));
}

void TestDialogsAddOn::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    const auto row = [](const char* name, int width, int height, bool alpha) {
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(width, height) << alpha;
    };
    row("quarn_knob1states.png", 26, 754, false);
    row("quarn_OFF_QRN.png", 31, 50, false);
    row("quarn_Slt.png", 64, 39, true);
    row("quarn_Slt2.png", 64, 39, true);
    for (const char* name : {"quarn_ToolbarOpen.png", "quarn_ToolbarReceiveMulti.png",
                             "quarn_ToolbarSetup.png", "quarn_ToolbarTransmitMulti.png",
                             "quarn_ToolbarEdit.png", "quarn_ToolbarStore.png",
                             "quarn_ToolbarCompare.png", "quarn_ToolbarMonitor.png",
                             "quarn_ToolbarLibrary.png", "quarn_ToolbarImport.png"})
        row(name, 16, 16, true);
    row("quarn_ToolbarSave.png", 15, 16, true);
    row("quarn_ToolbarMixerIcon.png", 16, 16, false);
    row("quarn_GSRecall.png", 64, 37, true);
    row("quarn_KT5_7_PTE_apri__win16-256_icon.png", 16, 16, false);
    row("quarn_KT5_7_PTE_apri__win32-256_icon.png", 32, 32, false);
}

void TestDialogsAddOn::pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    // Absent before the add-on is initialised, so the picture found below was installed by
    // GP_initialize().
    QVERIFY(NS_Utilities::CImageRegistry::defaultRegistry()->data(name).isNull());
    AddOnRef addOn;
    addOn->GP_initialize(nullptr, nullptr);
    const QImage image = NS_Utilities::CImageRegistry::defaultRegistry()->data(name);
    // Removed before the checks: the QImage fetched above must stay usable without its registry
    // entry.
    qCleanupImages_kt5_7_pte21_editor_dialogs_addon();
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
    if (alpha) {
        // Transparent around the glyph, drawn inside.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        bool drawn = false;
        // Both loops stop at the first fully opaque pixel.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) == 255;
        QVERIFY(drawn);
    }
}

void TestDialogsAddOn::picturesInstalledOnce()
{
    const QString logo = QStringLiteral("quarn_Slt.png");
    qInitImages_kt5_7_pte21_editor_dialogs_addon();
    qInitImages_kt5_7_pte21_editor_dialogs_addon();
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(logo).size(), QSize(64, 39));
    qCleanupImages_kt5_7_pte21_editor_dialogs_addon();
    // One registry was installed: one cleanup removes the pictures, a second does nothing.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(logo).isNull());
    // Harmless when nothing is installed, which lets cleanup() call it after every test, including
    // those that have already removed the pictures.
    qCleanupImages_kt5_7_pte21_editor_dialogs_addon();
    // Unknown names give a null pixmap, so callers can test isNull().
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(QString()).isNull());
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(QStringLiteral("quarn_nothing.png")).isNull());
}

void TestDialogsAddOn::libraryFoundByTheShellsLoader()
{
    const QString logo = QStringLiteral("quarn_GSRecall.png");
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(logo).isNull());
    {
        // The inner block ends the descriptor's life before the last check, which looks at the
        // pictures once it has gone.
        std::unique_ptr<TAddOnDescriptor> descriptor(
            NS_Shell::loadAddOn(QStringLiteral(KT_DIALOGS_ADDON_FILE)));
        QVERIFY(descriptor);
        IGenericEditorPluginInterface* addOn = descriptor->addOn;
        QVERIFY(addOn);
        void* asked = nullptr;
        // A successful QueryInterface adds a reference. Release() gives it back and reports 1: the
        // reference that was there before remains.
        QCOMPARE(addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &asked), HRESULT(0));
        QCOMPARE(asked, static_cast<void*>(addOn));
        QCOMPARE(addOn->Release(), ULONG(1));
        QCOMPARE(addOn->GP_editorCount(nullptr), 50);
        // Declared after the descriptor, so the record is released while the descriptor still
        // exists.
        const TInformation info(addOn->GP_inforamtion(DialogsModule::kAboutEditor, nullptr));
        QCOMPARE(info->module, kDialogsModule);
        // The library's pictures are served while it is loaded.
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(logo).size(), QSize(64, 37));
    }
    // The bundle's libraries stay mapped once loaded, their pictures with them.
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(logo).size(), QSize(64, 37));
}

// Makes a QApplication, which the widgets in these tests need. The moc file is included below
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestDialogsAddOn)
#include "tst_dialogsaddon.moc"
