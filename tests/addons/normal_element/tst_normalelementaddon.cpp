// The normal element add-on object: its four editor descriptions, the windows it creates (one
// per element, and an unbound one for an id outside the voice), the dial mode of its
// initialisation, its pictures, and its library through the shell's loader.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "dial.h"
#include "fakeclientservices.h"
#include "imageregistry.h"
#include "moduleguids.h"
#include "normalelementaddon.h"
#include "normalelementextensions.h"
#include "normalelementimages.h"
#include "settingsstore.h"
#include "temporarysettings.h"

#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// Where long has 64 bits this is the positive number 2147483656. Error values written through a
// long pointer are compared with it directly, while returned codes are compared after a cast to
// HRESULT.
constexpr long kNoSuchEditor = 0x80000008L;

// Holds the reference that comes with new and gives it back through Release in the destructor, so
// a QCOMPARE that leaves the test early still frees the add-on. Keep it uncopied: each copy would
// call Release for the same reference.
struct AddOnRef {
    NormalElementAddOn* addOn = new NormalElementAddOn;
    ~AddOnRef() { addOn->Release(); }
    NormalElementAddOn* operator->() const { return addOn; }
};

// The caller owns the information it gets from the add-on and frees it with
// releaseAddOnInformation instead of delete. unique_ptr does not call this for a null pointer.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

} // namespace

class TestNormalElementAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_settings.redirect()); }
    // Runs after every test function and every data row, also after a failure. GP_initialize
    // leaves the pictures in a registry shared by the whole process, and the loader test at the
    // end needs to start without them. Calling it when nothing is installed is allowed.
    void cleanup() { qCleanupImages_kt5_7_pte21_editor_normal_element_addon(); }

    void editorCountAndEvents();
    void informationOutsideTheVoice_data();
    void informationOutsideTheVoice();
    void informationOfEveryElement_data();
    void informationOfEveryElement();
    void createdWindow_data();
    void createdWindow();
    void extensionOfWidgets();
    void dialModeFromTheSettings_data();
    void dialModeFromTheSettings();
    void picturesOfTheTable_data();
    void picturesOfTheTable();
    void picturesInstalledOnce();
    void libraryFoundByTheShellsLoader();

private:
    TemporaryUserSettings m_settings;
};

// The calls that need no element: the error pointer may be null, and a null widget or null
// information is answered with an error code instead of being used.
void TestNormalElementAddOn::editorCountAndEvents()
{
    AddOnRef addOn;
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 4);
    QCOMPARE(err, 0L);
    QCOMPARE(addOn->GP_editorCount(nullptr), 4);
    for (unsigned int code : {0u, 1u, 2u, 99u})
        QCOMPARE(addOn->GP_uiEvent(code), HRESULT(0));
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    QCOMPARE(addOn->GP_selectSubId(nullptr, 1), HRESULT(0x80000001u));
    QCOMPARE(addOn->GP_releaseInformation(nullptr), HRESULT(kNoSuchEditor));
}

// Element ids count from 1, so 0 and 5 are the nearest ids on either side of the valid range 1 to
// 4.
void TestNormalElementAddOn::informationOutsideTheVoice_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

void TestNormalElementAddOn::informationOutsideTheVoice()
{
    QFETCH(int, id);
    AddOnRef addOn;
    long err = 0;
    QCOMPARE(addOn->GP_inforamtion(id, &err), nullptr);
    QCOMPARE(err, kNoSuchEditor);
    // Reset so that the value left by the first call cannot satisfy the check of the second one.
    err = 0;
    QCOMPARE(addOn->GP_rawInformation(id, &err), nullptr);
    QCOMPARE(err, kNoSuchEditor);
}

void TestNormalElementAddOn::informationOfEveryElement_data()
{
    QTest::addColumn<int>("id");
    for (int id = 1; id <= 4; ++id)
        QTest::addRow("element %d", id) << id;
}

void TestNormalElementAddOn::informationOfEveryElement()
{
    QFETCH(int, id);
    AddOnRef addOn;
    long err = -1;
    const TInformation info(addOn->GP_inforamtion(id, &err));
    QVERIFY(info);
    QCOMPARE(err, 0L);
    // The id is spelled out rather than taken from NormalElementModule::guid, so a change of that
    // constant shows up here.
    QCOMPARE(info->module, QUuid(QStringLiteral("{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}")));
    // The name is held by pointer, so it is checked before the next line reads through it.
    QVERIFY(info->name);
    QCOMPARE(*info->name, QStringLiteral("Normal Element Editor"));
    // No menu path: the shell builds no menu item for the element editors.
    QCOMPARE(info->menuPath, nullptr);
    QCOMPARE(info->accelerator, nullptr);
    QCOMPARE(int(info->flags), int(TGP_Information::infoSingleInstance));
    QCOMPARE(int(info->flags2), 0);
    QCOMPARE(info->windowIndex, 0);
    QCOMPARE(int(info->menuOrder), 2100);
    QCOMPARE(int(info->itemOrder), 2100);
}

// GP_create is more lenient than GP_inforamtion: for 0 or 5 it still returns a window and error 0,
// but the window has element 0 and a caption without a number.
void TestNormalElementAddOn::createdWindow_data()
{
    QTest::addColumn<int>("windowIndex");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << 1 << 1 << "Normal Element 1";
    QTest::newRow("4") << 4 << 4 << "Normal Element 4";
    QTest::newRow("0 stays unbound") << 0 << 0 << "Normal Element";
    QTest::newRow("5 stays unbound") << 5 << 0 << "Normal Element";
}

void TestNormalElementAddOn::createdWindow()
{
    QFETCH(int, windowIndex);
    QFETCH(int, element);
    QFETCH(QString, caption);
    AddOnRef addOn;
    FakeClientServices services;
    // Comes before GP_create: it installs the pictures the background is compared with and hands
    // over the services that startWidget uses further down.
    addOn->GP_initialize(nullptr, &services);
    long err = -1;
    // Declared after the add-on and the services, so it is destroyed first, while both still
    // exist.
    std::unique_ptr<QWidget> window(addOn->GP_create(windowIndex, &err));
    QCOMPARE(err, 0L);
    auto* editor = qobject_cast<NormalElementIEditorExtensions*>(window.get());
    QVERIFY(editor);
    QCOMPARE(int(editor->elementIndex()), element);
    QCOMPARE(editor->windowTitle(), caption);
    QCOMPARE(editor->objectName(), QStringLiteral("NormalElement"));
    // Because of this attribute the test must not close the window: close() would delete it and
    // the unique_ptr would then delete it a second time.
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!editor->isVisible());
    // Creation alone binds no console; that is left to EX_postInitialize, which this test does not
    // call.
    QVERIFY(!editor->memapi());
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(editor->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
    QCOMPARE(editor->EX_module(nullptr), HRESULT(kNoSuchEditor));
    QCOMPARE(editor->EX_execute(), HRESULT(0x80000001u));
    QCOMPARE(editor->ppd_save(nullptr), HRESULT(0));
    QCOMPARE(editor->ppd_load(nullptr), HRESULT(0));
    // The element's background replaces the first one.
    const QPixmap expected = NS_Utilities::CImageRegistry::pixmap(
        QStringLiteral("quarn_normelt_bg_elt%1.png").arg(element == 0 ? 1 : element));
    // QPixmap has no comparison of its own, so the pixels are compared as images. An unbound
    // window, element 0, is expected to show the picture of element 1.
    QCOMPARE(editor->background().toImage(), expected.toImage());
    // startWidget opens hidden through the add-on's services.
    QWidget* out = nullptr;
    editor->startWidget(DialogsModule::guid, DialogsModule::kTransmittingDialogEditor, &out);
    QCOMPARE(services.opened.size(), 1);
    QCOMPARE(services.opened[0].id, DialogsModule::kTransmittingDialogEditor);
    QVERIFY(!services.opened[0].show);
}

void TestNormalElementAddOn::extensionOfWidgets()
{
    AddOnRef addOn;
    std::unique_ptr<QWidget> window(
        addOn->GP_create(NormalElementModule::elementEditor(2), nullptr));
    long err = -1;
    QVERIFY(addOn->GP_extension(window.get(), &err));
    QCOMPARE(err, 0L);
    QWidget other;
    err = -1;
    // A foreign widget is no error: the result is null while err becomes 0, so a caller has to
    // look at the pointer and not at the error code.
    QCOMPARE(addOn->GP_extension(&other, &err), nullptr);
    QCOMPARE(err, 0L);
    // Without an add-on the window cannot start widgets elsewhere.
    NormalElementIEditorExtensions orphan(nullptr);
    QWidget* out = nullptr;
    QCOMPARE(orphan.startWidget(DialogsModule::guid, DialogsModule::kManualEditor, &out),
             HRESULT(kNoSuchEditor));
}

// Only a stored 1 turns the vertical mode on; 2 and a missing value count as off.
void TestNormalElementAddOn::dialModeFromTheSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("none") << QVariant() << false;
}

void TestNormalElementAddOn::dialModeFromTheSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, vertical);
    {
        // The inner block ends the life of this settings object before the add-on is created and
        // reads the value.
        QSettings settings(SettingsStore::kFormat, SettingsStore::kScope,
                           SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
        if (stored.isValid())
            settings.setValue(QStringLiteral("VerticalDials"), stored);
        else
            settings.remove(QStringLiteral("VerticalDials"));
    }
    // The mode is static and survives from row to row, so it starts as the opposite of what is
    // expected. For the stored 2 it starts as true and passes only if GP_initialize really sets it
    // to false.
    CDial::setVerticalMode(!vertical);
    AddOnRef addOn;
    QCOMPARE(addOn->GP_initialize(nullptr, nullptr), HRESULT(0));
    QCOMPARE(CDial::verticalMode(), vertical);
}

// An invalid QSize marks names that must not be found. Lookup needs the exact name, so leaving out
// ".png" finds nothing.
void TestNormalElementAddOn::picturesOfTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (int element = 1; element <= 4; ++element)
        QTest::addRow("background %d", element)
            << QStringLiteral("quarn_normelt_bg_elt%1.png").arg(element) << QSize(487, 359);
    QTest::newRow("knob") << "quarn_knob1states.png" << QSize(26, 754);
    QTest::newRow("detail") << "quarn_QRN_DETAIL.png" << QSize(40, 33);
    QTest::newRow("not exact") << "quarn_normelt_bg_elt1" << QSize();
    QTest::newRow("element 5") << "quarn_normelt_bg_elt5.png" << QSize();
}

void TestNormalElementAddOn::picturesOfTheTable()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    AddOnRef addOn;
    addOn->GP_initialize(nullptr, nullptr);
    const QPixmap pixmap = NS_Utilities::CImageRegistry::pixmap(name);
    // A default QSize is -1 by -1, but the size of a null pixmap is 0 by 0, hence the translation
    // for names without a picture.
    QCOMPARE(pixmap.size(), size.isValid() ? size : QSize(0, 0));
}

// Installing is not counted: after two installs a single cleanup removes the pictures. The second
// cleanup must do no harm, because cleanup() runs once more after this test.
void TestNormalElementAddOn::picturesInstalledOnce()
{
    const QString background = QStringLiteral("quarn_normelt_bg_elt2.png");
    qInitImages_kt5_7_pte21_editor_normal_element_addon();
    qInitImages_kt5_7_pte21_editor_normal_element_addon();
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(487, 359));
    qCleanupImages_kt5_7_pte21_editor_normal_element_addon();
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    qCleanupImages_kt5_7_pte21_editor_normal_element_addon();
}

void TestNormalElementAddOn::libraryFoundByTheShellsLoader()
{
    const QString background = QStringLiteral("quarn_normelt_bg_elt4.png");
    // Shows that this program's own copy of the pictures is not installed, so the sizes found
    // below must come from the loaded library.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    {
        // The library in the bundle's library folder, as the shell's scan loads it.
        std::unique_ptr<TAddOnDescriptor> descriptor(
            NS_Shell::loadAddOn(QStringLiteral(KT_NORMAL_ELEMENT_ADDON_FILE)));
        QVERIFY(descriptor);
        IGenericEditorPluginInterface* addOn = descriptor->addOn;
        QVERIFY(addOn);
        QCOMPARE(addOn->GP_editorCount(nullptr), 4);
        // Declared after the descriptor and so released before it at the end of the block.
        const TInformation info(
            addOn->GP_inforamtion(NormalElementModule::elementEditor(3), nullptr));
        QVERIFY(info);
        QCOMPARE(info->module, NormalElementModule::guid);
        // The library's pictures are served while it is loaded.
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(487, 359));
    }
    // The bundle's libraries stay mapped once loaded, their pictures with them.
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(487, 359));
}

QTEST_MAIN(TestNormalElementAddOn)
#include "tst_normalelementaddon.moc"
