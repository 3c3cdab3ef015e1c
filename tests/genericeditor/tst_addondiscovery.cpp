// Finding and loading the add-on libraries of the plug-in's bundle, the descriptors the main
// component keeps, the one-time initialisation of the add-ons and their release with the
// component. The add-ons are copies of the loadable test add-ons placed in a temporary bundle.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "corefoundation.h"
#include "shellrig.h"
#include "testaddon.h"
#include "userinterfaceserver.h"

#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

#ifndef KT_TEST_ADDON_A
#error "KT_TEST_ADDON_A .. KT_TEST_ADDON_NOFACTORY name the test add-on libraries"
#endif

namespace {

// Test add-on variant A and B modules, as the libraries describe them.
const QUuid kModuleA(QStringLiteral("{5e0f3a61-2c4b-4d8e-9f17-a3c2b1d0e4a1}"));
const QUuid kModuleB(QStringLiteral("{5e0f3a61-2c4b-4d8e-9f17-a3c2b1d0e4b2}"));

// Turns the kind letter of a layout entry into the path the build passed in for that test library.
// A character outside Latin-1 becomes 0 in toLatin1(), so it ends in qFatal() like any other
// unknown letter; that call ends the process, which is why no return follows it.
QString variantLibrary(QChar variant)
{
    switch (variant.toLatin1()) {
    case 'A':
        return QStringLiteral(KT_TEST_ADDON_A);
    case 'B':
        return QStringLiteral(KT_TEST_ADDON_B);
    case 'N':
        return QStringLiteral(KT_TEST_ADDON_NULL);
    case 'X':
        return QStringLiteral(KT_TEST_ADDON_NOFACTORY);
    }
    qFatal("no test add-on variant %c", variant.toLatin1());
}

// A temporary plug-in bundle to fill with add-on libraries, and the main component made on it.
class TAddOnBundle {
public:
    // The flag goes straight to TInstalledBundle. The tests that connect the component pass true;
    // those that only create and release one leave it false.
    explicit TAddOnBundle(bool withDefinitions = false) : m_installed(withDefinitions) {}
    // A failed check returns from the test early, so a component may still be set here. It is
    // released before the host document it may be connected to, and the bundle folder goes last
    // because the members are destroyed after this body.
    ~TAddOnBundle()
    {
        if (component)
            release();
        m_host->Release();
    }
    TAddOnBundle(const TAddOnBundle&) = delete;
    TAddOnBundle& operator=(const TAddOnBundle&) = delete;

    // cleanPath() resolves ".." in the text alone, so "../outside/addon.so" names a folder next to
    // the bundle folder even while that folder does not exist yet.
    QString path(const QString& relative) const
    {
        return QDir::cleanPath(m_installed.bundle + QLatin1Char('/') + relative);
    }
    QString relative(const QString& absolute) const
    {
        return QDir(m_installed.bundle).relativeFilePath(absolute);
    }

    // One entry of a layout, relative to the bundle folder:
    //   "A lib/x.so"        a copy of variant A (B, N: factory makes null, X: no factory)
    //   "T lib/broken.so"   a text file
    //   "L lib/y.so=lib/x.so"  a symbolic link at lib/y.so to lib/x.so
    void lay(const QString& entry)
    {
        // The letter and the blank after it take two characters, so the rest starts at index 2. A
        // failed check in here leaves only lay(): the failure is recorded, but the calling test
        // runs on.
        const QChar kind = entry.at(0);
        const QString rest = entry.mid(2);
        if (kind == QLatin1Char('L')) {
            // For "L Contents/lib/z.so=Contents/lib/a/addon.so" section 0 gives the link
            // Contents/lib/z.so, and everything from section 1 on gives its target. Both become
            // absolute paths, so the link does not depend on the folder it stands in.
            const QString link = path(rest.section(QLatin1Char('='), 0, 0));
            QDir().mkpath(QFileInfo(link).path());
            QVERIFY(QFile::link(path(rest.section(QLatin1Char('='), 1)), link));
            return;
        }
        const QString target = path(rest);
        QDir().mkpath(QFileInfo(target).path());
        if (kind == QLatin1Char('T')) {
            QFile text(target);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library\n");
            return;
        }
        // QFile::copy() does not overwrite, so laying the same path twice in one bundle fails
        // here.
        QVERIFY(QFile::copy(variantLibrary(kind), target));
    }

    // Lay the whole layout first: the libraries are looked for while the component is being made.
    // The member is simply overwritten, so call this only while it is null, or the earlier
    // component's reference is lost.
    CompIHXInitialise* create()
    {
        // The factory's result is taken as the interface first and then cast down to the class, so
        // that the compiler can account for where that base lies within the object.
        component = static_cast<CompIHXInitialise*>(
            static_cast<IHXInitialise*>(MyFactoryFunction(nullptr, pluginType())));
        return component;
    }
    HRESULT connect()
    {
        ULONG flags = 0;
        return component->HXConnect(m_host->unknown(), nullptr, kHXInitialiseDocument, 0, &flags);
    }
    // Call this on the GUI thread, since disposalFinished() processes events until the count of
    // live objects is back at the baseline. The member is cleared before the check because the
    // destructor releases whatever is still set.
    void release()
    {
        if (component->host())
            component->HXDisconnect();
        component->Release();
        component = nullptr;
        QVERIFY(disposalFinished(m_baseline));
    }

    // The loaded add-ons as "<variant> <library path relative to the bundle>".
    QStringList loaded() const
    {
        // The variant comes from the add-on itself, not from the descriptor's own module field,
        // which stays null until the menus are built. An unknown module shows up as "?" and so
        // makes the comparison fail with a readable entry.
        QStringList found;
        for (TAddOnDescriptor* descriptor : component->modules()) {
            const QUuid module = testAddOn(descriptor)->module();
            const QChar variant = module == kModuleA ? QLatin1Char('A')
                : module == kModuleB                 ? QLatin1Char('B')
                                                     : QLatin1Char('?');
            found << variant + QLatin1Char(' ') + relative(descriptor->library->fileName());
        }
        return found;
    }

    // The cast is unchecked. It holds because the only libraries laid here that yield an add-on
    // are the test variants, whose add-ons are TTestAddOn objects.
    static TTestAddOn* testAddOn(TAddOnDescriptor* descriptor)
    {
        return static_cast<TTestAddOn*>(descriptor->addOn);
    }

    CompIHXInitialise* component = nullptr;

private:
    // The order of these members matters: the baseline is read after the bundle and the host
    // document are made and before a component exists, so anything those two add to the count is
    // already in it.
    TInstalledBundle m_installed;
    KtHost::CHostDocument* m_host = new KtHost::CHostDocument;
    int m_baseline = NS_Shell::liveObjects();
};

// How often the factory of the library at `path` has run in its current loading: 0 when the
// library was unloaded since (its statics start afresh). Loads the library for the question and
// unloads it again, so it must not be asked about a library that the shell holds: a second
// QLibrary's unload unloads it for the first as well.
int factoryCallsSinceLoad(const QString& path)
{
    // A result of -1 means that the file did not load or does not export the counter. A comparison
    // with 0 therefore also proves that the library was there and could be asked.
    QLibrary library(path);
    if (!library.load())
        return -1;
    const auto made = reinterpret_cast<int (*)()>(library.resolve("kt_test_addon_made"));
    const int calls = made ? made() : -1;
    // Destroying a QLibrary does not unload it. Without this call the library would stay in the
    // process and a later question would see the old statics.
    library.unload();
    return calls;
}

} // namespace

// Each test fills a bundle of its own, makes a component on it and compares the descriptors with
// what was laid, so the tests do not depend on each other's files. Most of the evidence comes from
// the test add-ons: their log of calls, their destruction callback and the counters their
// libraries export.
class TestAddOnDiscovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the first test, so the call comes before any bundle reads its
    // baseline of live objects.
    void initTestCase() { CAppServer::Instance(); }

    void scanLoadsTheBundlesAddOns_data();
    void scanLoadsTheBundlesAddOns();
    void eachAddOnKeepsItsOwnFolder();
    void librariesThatMakeNoAddOnAreUnloaded();
    void unusableLibrariesAreReportedAndSkipped_data();
    void unusableLibrariesAreReportedAndSkipped();
    void addOnsAreInitialisedOnceWithConsoleAndClientServices();
    void initialisationBeforeTheConnectionWaitsForTheConsole();
    void loadedAddOnsBuildTheMenusAndOpenTheirEditors();
    void finalReleaseReleasesEveryAddOnAndUnloadsItsLibrary();
    void componentsSharingAddOnLibrariesKeepThemUntilTheLastGoes();
    void componentMadeOnAHostThreadLoadsTheAddOnsOnTheGuiThread();
    void twoHostThreadsMakeAndReleaseComponentsTogether();
};

// The expected lists are in discovery order, so the comparison checks order as well as content. In
// the "discovery order" row alpha, Beta.so, DELTA.so and gamma follow each other with case
// ignored, and x.so precedes Y.so inside alpha; a case-sensitive sort would put Beta.so and
// DELTA.so before alpha, and Y.so before x.so. The layout lists the files in another order on
// purpose of the comparison.
void TestAddOnDiscovery::scanLoadsTheBundlesAddOns_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no libraries") << QStringList{} << QStringList{};
    // The file lies in the bundle folder itself, outside Contents, so the search has to start at
    // the bundle folder.
    QTest::newRow("beside the module folder")
        << QStringList{QStringLiteral("A extra.so")} << QStringList{QStringLiteral("A extra.so")};
    QTest::newRow("upper-case suffix")
        << QStringList{QStringLiteral("A Contents/lib/ADDON.SO")}
        << QStringList{QStringLiteral("A Contents/lib/ADDON.SO")};
    // The file is a working copy of variant A, so only its name can keep it out.
    QTest::newRow("suffix followed by a further extension")
        << QStringList{QStringLiteral("A Contents/lib/addon.so.txt")} << QStringList{};
    // The add-on is expected once, under the path of the real file and not that of the link,
    // although both names end in .so.
    QTest::newRow("link to an add-on of the bundle")
        << QStringList{QStringLiteral("A Contents/lib/a/addon.so"),
                       QStringLiteral("L Contents/lib/z.so=Contents/lib/a/addon.so")}
        << QStringList{QStringLiteral("A Contents/lib/a/addon.so")};
    // The outside folder holds a working add-on, so following the folder link would show as an
    // extra entry instead of going unnoticed.
    QTest::newRow("folder reached only through a link")
        << QStringList{QStringLiteral("B ../outside/addon.so"),
                       QStringLiteral("L Contents/lib/linked=../outside")}
        << QStringList{};
    // Within each folder name order with case ignored; a sub-folder's add-ons where its entry
    // stands among the files.
    QTest::newRow("discovery order")
        << QStringList{QStringLiteral("A Contents/lib/gamma/z.so"),
                       QStringLiteral("B Contents/lib/Beta.so"),
                       QStringLiteral("A Contents/lib/alpha/Y.so"),
                       QStringLiteral("B Contents/lib/alpha/x.so"),
                       QStringLiteral("A Contents/lib/DELTA.so")}
        << QStringList{QStringLiteral("B Contents/lib/alpha/x.so"),
                       QStringLiteral("A Contents/lib/alpha/Y.so"),
                       QStringLiteral("B Contents/lib/Beta.so"),
                       QStringLiteral("A Contents/lib/DELTA.so"),
                       QStringLiteral("A Contents/lib/gamma/z.so")};
    // The two unusable libraries sort first and third, so the row shows that neither of them ends
    // the search for those after it.
    QTest::newRow("libraries that make no add-on among add-ons")
        << QStringList{QStringLiteral("N Contents/lib/a.so"), QStringLiteral("B Contents/lib/b.so"),
                       QStringLiteral("X Contents/lib/c.so"), QStringLiteral("A Contents/lib/d.so")}
        << QStringList{QStringLiteral("B Contents/lib/b.so"), QStringLiteral("A Contents/lib/d.so")};
}

void TestAddOnDiscovery::scanLoadsTheBundlesAddOns()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, expected);
    TAddOnBundle bundle;
    for (const QString& entry : layout)
        bundle.lay(entry);
    bundle.create();
    QCOMPARE(bundle.loaded(), expected);
    for (TAddOnDescriptor* descriptor : bundle.component->modules()) {
        // Finding an add-on only loads its library and makes the object. The module is not asked
        // for yet and the add-on's log is still empty; both change later, when the menus are built
        // and when a console exists.
        QVERIFY(descriptor->module.isNull());
        QVERIFY(descriptor->library->isLoaded());
        QCOMPARE(TAddOnBundle::testAddOn(descriptor)->calls, QStringList{});
    }
    QVERIFY(!bundle.component->addOnsInitialised());
}

void TestAddOnDiscovery::eachAddOnKeepsItsOwnFolder()
{
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("A Contents/lib/one/addon.so"));
    bundle.lay(QStringLiteral("A Contents/lib/two/addon.so"));
    bundle.create();
    const QList<TAddOnDescriptor*>& addOns = bundle.component->modules();
    QCOMPARE(addOns.size(), 2);
    // The folder is the one holding the library file, not the bundle or Contents/lib. Both files
    // have the same name, so only the folder tells the two apart.
    QCOMPARE(addOns[0]->folder.absolutePath(), bundle.path(QStringLiteral("Contents/lib/one")));
    QCOMPARE(addOns[1]->folder.absolutePath(), bundle.path(QStringLiteral("Contents/lib/two")));
    // Two copies of one library are two add-ons, each loaded from its own file.
    QVERIFY(addOns[0]->addOn != addOns[1]->addOn);
}

void TestAddOnDiscovery::librariesThatMakeNoAddOnAreUnloaded()
{
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("N Contents/lib/null.so"));
    bundle.lay(QStringLiteral("X Contents/lib/nofactory.so"));
    bundle.lay(QStringLiteral("A Contents/lib/real.so"));
    bundle.create();
    QCOMPARE(bundle.component->modules().size(), 1);
    // The factory of the null variant did run; a fresh load shows its library was unloaded.
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/null.so"))), 0);
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/nofactory.so"))), 0);
    // This library is asked through its descriptor because the shell still holds it;
    // factoryCallsSinceLoad() would unload it underneath the live add-on.
    QVERIFY(bundle.component->modules().at(0)->library->isLoaded());
}

void TestAddOnDiscovery::unusableLibrariesAreReportedAndSkipped_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    // The pattern is open at its end because the loader's own error text follows. The other two
    // rows are anchored with "$" and so fix the whole message.
    QTest::newRow("does not load")
        << QStringLiteral("T Contents/lib/broken.so") << int(QtWarningMsg)
        << QStringLiteral("^skipped .*/Contents/lib/broken\\.so - it does not load: ");
    QTest::newRow("factory makes no add-on")
        << QStringLiteral("N Contents/lib/null.so") << int(QtWarningMsg)
        << QStringLiteral("^skipped .*/Contents/lib/null\\.so - its kt5_7_pte_factory made no add-on$");
    // A library without the factory is reported at debug level only, unlike the two warnings
    // above: it may simply be no add-on.
    QTest::newRow("no factory")
        << QStringLiteral("X Contents/lib/nofactory.so") << int(QtDebugMsg)
        << QStringLiteral("^skipped .*/Contents/lib/nofactory\\.so - not an add-on: it exports no "
                          "kt5_7_pte_factory$");
}

void TestAddOnDiscovery::unusableLibrariesAreReportedAndSkipped()
{
    QFETCH(QString, entry);
    QFETCH(int, level);
    QFETCH(QString, message);
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(entry);
    bundle.lay(QStringLiteral("B Contents/lib/z.so"));
    // This must come before create(), which emits the message. Qt Test also fails the test if the
    // announced message never arrives, so the line checks the report as well as silencing it. By
    // name each unusable file sorts between a.so and z.so, so the comparison below shows that the
    // search went on after it.
    QTest::ignoreMessage(QtMsgType(level), QRegularExpression(message));
    bundle.create();
    QCOMPARE(bundle.loaded(), (QStringList{QStringLiteral("A Contents/lib/a.so"),
                                           QStringLiteral("B Contents/lib/z.so")}));
}

void TestAddOnDiscovery::addOnsAreInitialisedOnceWithConsoleAndClientServices()
{
    TAddOnBundle bundle(true);
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(QStringLiteral("B Contents/lib/b.so"));
    CompIHXInitialise* component = bundle.create();
    QCOMPARE(bundle.connect(), HRESULT(0));
    QVERIFY(component->console());
    QVERIFY(component->addOnsInitialised());
    CUserInterfaceServer* server = component->userInterfaceServer();
    QVERIFY(server);
    for (TAddOnDescriptor* descriptor : component->modules()) {
        TTestAddOn* addOn = TAddOnBundle::testAddOn(descriptor);
        QCOMPARE(addOn->calls, QStringList{QStringLiteral("initialize")});
        QCOMPARE(addOn->console, component->console());
        // The cast turns the server pointer into the interface type the add-on stored, so both
        // sides compare the same base of the object.
        QCOMPARE(addOn->services, static_cast<IClientServices*>(server));
    }

    // Neither a later call nor a second connection initialises them again.
    component->initializeAddOnModules(server);
    // The descriptors and their add-ons survive the disconnection. A second initialisation would
    // show as a second "initialize" in the same log.
    QCOMPARE(component->HXDisconnect(), HRESULT(0));
    QCOMPARE(bundle.connect(), HRESULT(0));
    for (TAddOnDescriptor* descriptor : component->modules())
        QCOMPARE(TAddOnBundle::testAddOn(descriptor)->calls, QStringList{QStringLiteral("initialize")});
}

void TestAddOnDiscovery::initialisationBeforeTheConnectionWaitsForTheConsole()
{
    TAddOnBundle bundle(true);
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    CompIHXInitialise* component = bundle.create();
    TTestAddOn* addOn = TAddOnBundle::testAddOn(component->modules().value(0));

    // Menus built before the host connects: there is no console to hand over yet.
    component->initializeAddOnModules(component->userInterfaceServer());
    // The early call must not mark the add-ons as initialised, or the connection below would pass
    // them over and they would never get a console.
    QVERIFY(!component->addOnsInitialised());
    QCOMPARE(addOn->calls, QStringList{});

    // Nothing calls initializeAddOnModules() again here: the connection itself makes up for the
    // initialisation.
    QCOMPARE(bundle.connect(), HRESULT(0));
    QVERIFY(component->addOnsInitialised());
    QCOMPARE(addOn->calls, QStringList{QStringLiteral("initialize")});
    QCOMPARE(addOn->console, component->console());
}

void TestAddOnDiscovery::loadedAddOnsBuildTheMenusAndOpenTheirEditors()
{
    TAddOnBundle bundle(true);
    bundle.lay(QStringLiteral("A Contents/lib/addons/a.so"));
    bundle.lay(QStringLiteral("B Contents/lib/other/b.so"));
    CompIHXInitialise* component = bundle.create();
    QCOMPARE(bundle.connect(), HRESULT(0));
    CUserInterfaceServer* server = component->userInterfaceServer();
    const QList<TAddOnDescriptor*> addOns = component->modules();
    QCOMPARE(addOns.size(), 2);

    QString path;
    // The path is found from the add-on pointer, so it is available before the modules are known.
    QCOMPARE(server->CS_modulePath(addOns[0]->addOn, path), HRESULT(0));
    QCOMPARE(path, bundle.path(QStringLiteral("Contents/lib/addons")));
    QCOMPARE(server->CS_modulePath(addOns[1]->addOn, path), HRESULT(0));
    QCOMPARE(path, bundle.path(QStringLiteral("Contents/lib/other")));

    // The modules are learnt from the descriptions when the menus are built, not before.
    QWidget* window = nullptr;
    QVERIFY(server->CS_openEditor(kModuleA, 1, &window, nullptr, true) != 0);
    QCOMPARE(window, nullptr);

    // What the property page's activation does.
    auto page = std::make_unique<QMainWindow>();
    // The page is declared after the bundle and is therefore destroyed first: its menu bar and
    // this area are gone before the bundle releases the component and its add-ons.
    QMdiArea* area = component->workspace(page.get());
    QVERIFY(area);
    page->setCentralWidget(area);
    // createUIElements() is given only the server, so the menu bar and the area must be assigned
    // to the server beforehand.
    server->UI_assignContext(page->menuBar(), area);
    component->createUIElements(server);

    QCOMPARE(addOns[0]->module, kModuleA);
    QCOMPARE(addOns[1]->module, kModuleB);
    QStringList menus;
    // Writes each menu as its title, a colon and its items joined by " | ", with "-" for a
    // separator. One comparison then covers titles, order and separators.
    for (QAction* title : page->menuBar()->actions()) {
        QStringList items;
        for (QAction* item : title->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus << title->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    QCOMPARE(menus, (QStringList{QStringLiteral("&Test: Open Editor A... | - | Tool Window..."),
                                 QStringLiteral("&Other: Editor B...")}));

    // The same call failed before the menus were built; what has changed is that the descriptor
    // now knows its module.
    QCOMPARE(server->CS_openEditor(kModuleA, 1, &window, nullptr, true), HRESULT(0));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Test Editor A"));
    // The variable still points to the first editor here, so the check for null says little about
    // this call; the window title is what proves that the second editor was opened.
    QCOMPARE(server->CS_openEditor(kModuleB, 1, &window, nullptr, true), HRESULT(0));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Test Editor B"));
}

void TestAddOnDiscovery::finalReleaseReleasesEveryAddOnAndUnloadsItsLibrary()
{
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(QStringLiteral("B Contents/lib/sub/b.so"));
    bundle.create();
    QCOMPARE(bundle.component->modules().size(), 2);
    int released = 0;
    for (TAddOnDescriptor* descriptor : bundle.component->modules()) {
        TTestAddOn* addOn = TAddOnBundle::testAddOn(descriptor);
        // The callback is wrapped, not replaced: the capture copies the old one before the
        // assignment, and it still runs after the counting. The counter is captured by reference
        // and is declared after the bundle, so keep checks that could leave the test early out of
        // the stretch up to release().
        addOn->destroyed = [&released, before = addOn->destroyed] {
            ++released;
            before();
        };
    }
    bundle.release();
    QCOMPARE(released, 2);
    // Unloaded: a fresh load starts the libraries' statics anew.
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/a.so"))), 0);
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/sub/b.so"))), 0);
}

void TestAddOnDiscovery::componentsSharingAddOnLibrariesKeepThemUntilTheLastGoes()
{
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(QStringLiteral("N Contents/lib/null.so"));
    bundle.create();
    TAddOnDescriptor* kept = bundle.component->modules().value(0);
    QVERIFY(kept);
    // Counted with the first component and its add-on alive. Since disposalFinished() asks for
    // equality, it fails if the second component leaves something behind and also if its release
    // takes something of the first with it.
    const int withOne = NS_Shell::liveObjects();

    // A second document's component on the same bundle comes and goes.
    auto* second = static_cast<CompIHXInitialise*>(
        static_cast<IHXInitialise*>(MyFactoryFunction(nullptr, pluginType())));
    QCOMPARE(second->modules().size(), 1);
    // The two components share the library but not the add-on: the factory makes a separate object
    // for each.
    QVERIFY(second->modules().at(0)->addOn != kept->addOn);
    second->Release();
    QVERIFY(disposalFinished(withOne));

    // The first one's add-on library is still there, and its add-on works.
    QVERIFY(kept->library->isLoaded());
    long err = -1;
    // This runs code inside the library, so it proves more than isLoaded(): the library must still
    // be in memory after the second component let go of it.
    QCOMPARE(kept->addOn->GP_editorCount(&err), 2);

    bundle.release();
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/a.so"))), 0);
}

void TestAddOnDiscovery::componentMadeOnAHostThreadLoadsTheAddOnsOnTheGuiThread()
{
    // Read before the bundle is made, because this test releases the component itself and cannot
    // use the baseline private to the bundle.
    const int before = NS_Shell::liveObjects();
    TAddOnBundle bundle(true);
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(QStringLiteral("B Contents/lib/b.so"));
    onHostThread([&] { bundle.create(); });
    // A copy of the list, since it is used across the calls on the host thread. The descriptors
    // belong to the component, so the pointers must not be used after its release below.
    const QList<TAddOnDescriptor*> addOns = bundle.component->modules();
    QCOMPARE(addOns.size(), 2);
    for (TAddOnDescriptor* descriptor : addOns) {
        // Asks the library already loaded through its descriptor which thread ran the factory. The
        // component was requested on a worker thread, yet the answer must be the test's main
        // thread.
        const auto factoryThread = reinterpret_cast<QThread* (*)()>(
            descriptor->library->resolve("kt_test_addon_factory_thread"));
        QVERIFY(factoryThread);
        QCOMPARE(factoryThread(), QThread::currentThread());
    }
    // Starts as a failure value, so a call that never ran cannot pass for a successful connection.
    HRESULT connected = -1;
    onHostThread([&] { connected = bundle.connect(); });
    QCOMPARE(connected, HRESULT(0));
    for (TAddOnDescriptor* descriptor : addOns)
        QCOMPARE(TAddOnBundle::testAddOn(descriptor)->calls, QStringList{QStringLiteral("initialize")});
    CompIHXInitialise* component = bundle.component;
    // Cleared so that the bundle's destructor does not release the component a second time. The
    // bundle's release() is not used on the host thread because it also processes events and
    // checks the outcome, which is done on the GUI thread afterwards.
    bundle.component = nullptr;
    onHostThread([&] {
        component->HXDisconnect();
        component->Release();
    });
    QVERIFY(disposalFinished(before));
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/b.so"))), 0);
}

void TestAddOnDiscovery::twoHostThreadsMakeAndReleaseComponentsTogether()
{
    TAddOnBundle bundle;
    bundle.lay(QStringLiteral("A Contents/lib/a.so"));
    bundle.lay(QStringLiteral("B Contents/lib/sub/b.so"));
    // A component that stays: its add-on libraries are shared with all the others.
    bundle.create();
    const QList<TAddOnDescriptor*> kept = bundle.component->modules();
    QCOMPARE(kept.size(), 2);
    const int before = NS_Shell::liveObjects();
    std::atomic<int> running{2};
    std::atomic<int> found[2] = {0, 0};
    // The components are never connected, so a plain Release() is enough. The counter is lowered
    // as the last step, when the thread needs nothing more from the GUI thread.
    const auto makeAndRelease = [&](int index) {
        for (int round = 0; round < 5; ++round) {
            auto* component = static_cast<CompIHXInitialise*>(
                static_cast<IHXInitialise*>(MyFactoryFunction(nullptr, pluginType())));
            found[index] += int(component->modules().size());
            component->Release();
        }
        --running;
    };
    std::thread first(makeAndRelease, 0);
    std::thread second(makeAndRelease, 1);
    // The add-ons are made on the GUI thread, so the factory calls of both workers need it to
    // process events. Joining the threads at once would leave them waiting for each other; after
    // this loop the joins can no longer block on that.
    while (running > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    first.join();
    second.join();
    QVERIFY(disposalFinished(before));
    // Five rounds with two add-ons each make 10 per thread. A component that came back with an
    // incomplete list would lower the sum.
    QCOMPARE(found[0].load(), 10);
    QCOMPARE(found[1].load(), 10);
    for (TAddOnDescriptor* descriptor : kept) {
        // Ten other components have loaded and released the same two libraries by now, and the
        // ones held by the first component must still be in memory and callable.
        QVERIFY(descriptor->library->isLoaded());
        QVERIFY(descriptor->addOn->GP_editorCount(nullptr) > 0);
    }
    bundle.release();
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/a.so"))), 0);
    QCOMPARE(factoryCallsSinceLoad(bundle.path(QStringLiteral("Contents/lib/sub/b.so"))), 0);
}

// The generated main() creates the application object and runs the tests on the main thread, which
// makes that the GUI thread the host-thread tests rely on.
QTEST_MAIN(TestAddOnDiscovery)
#include "tst_addondiscovery.moc"
