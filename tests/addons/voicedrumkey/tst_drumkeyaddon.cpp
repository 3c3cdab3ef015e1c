// The drum key add-on object: its one editor's description, the window it creates, the
// pictures it lends the default image registry while it lives, and its library's factory.

#include "drumkeyaddon.h"
#include "drumkeyextensions.h"
#include "fakeclientservices.h"
#include "imageregistry.h"

#include <QLibrary>
#include <QTest>

#include <memory>

namespace {

// Cast from unsigned because the code has its top bit set, the failure bit of an HRESULT; the
// tests below expect it for null arguments.
constexpr HRESULT kNoSuchEditor = static_cast<HRESULT>(0x80000008u);

// The add-on as the factory makes it, released at the end.
struct AddOnRef {
    // Construction leaves one reference and the destructor gives it back, so the object also goes
    // when a failed check returns early. A copy of this struct would release the same reference
    // twice, so keep it a local that is not copied.
    DrumKeyAddOn* addOn = new DrumKeyAddOn;
    ~AddOnRef() { addOn->Release(); }
    DrumKeyAddOn* operator->() const { return addOn; }
};

// Lets a unique_ptr free the description through the add-on's own release function rather than
// delete; unique_ptr does not call it for a null pointer.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

} // namespace

// Qt Test runs each slot ending in _data first, to fill the table for the slot of the same name.
// Each test makes and releases its own add-on, so none depends on what another left behind.
class TestDrumKeyAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorCountAndEvents();
    void informationOfUnknownIds_data();
    void informationOfUnknownIds();
    void informationOfTheWindow();
    void createdWindow_data();
    void createdWindow();
    void extensionOfOtherWidgets();
    void picturesWhileInitialised();
    void pictures_data();
    void pictures();
    void factoryOfTheLibrary();
};

void TestDrumKeyAddOn::editorCountAndEvents()
{
    AddOnRef addOn;
    // Starts at a value that is not success, so the check for 0 proves that the call wrote it.
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 1);
    QCOMPARE(err, 0L);
    for (unsigned int code : {0u, 1u, 2u})
        QCOMPARE(addOn->GP_uiEvent(code), HRESULT(0));
    // Terminating must succeed even though this add-on was never initialised.
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    QCOMPARE(addOn->GP_releaseInformation(nullptr), kNoSuchEditor);
}

void TestDrumKeyAddOn::informationOfUnknownIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("2") << 2;
    QTest::newRow("-1") << -1;
}

void TestDrumKeyAddOn::informationOfUnknownIds()
{
    QFETCH(int, id);
    AddOnRef addOn;
    // Starts as success here, so the failure code must come from the call.
    long err = 0;
    QCOMPARE(addOn->GP_inforamtion(id, &err), nullptr);
    // Compared as a long: where long has 64 bits this literal is positive, 2147483656, and a
    // sign-extended 32-bit code, -2147483640, would not match.
    QCOMPARE(err, 0x80000008L);
}

void TestDrumKeyAddOn::informationOfTheWindow()
{
    AddOnRef addOn;
    long err = -1;
    const TInformation info(addOn->GP_inforamtion(DrumKeyModule::kDrumKeyEditor, &err));
    QVERIFY(info);
    QCOMPARE(err, 0L);
    QCOMPARE(info->module, QUuid(DrumKeyModule::guid));
    // The name is held by pointer, so it is checked before the next line dereferences it.
    QVERIFY(info->name);
    QCOMPARE(*info->name, QStringLiteral("Drum Key Editor"));
    // No menu item.
    QCOMPARE(info->menuPath, nullptr);
    QCOMPARE(info->accelerator, nullptr);
    QCOMPARE(info->flags, uint8_t(0x01));  // single instance
    QCOMPARE(info->flags2, uint8_t(0x01)); // kept alive
    QCOMPARE(info->menuOrder, uint16_t(2100));
    QCOMPARE(info->itemOrder, uint16_t(2100));
    QCOMPARE(info->windowIndex, 0);
}

void TestDrumKeyAddOn::createdWindow_data()
{
    QTest::addColumn<int>("windowIndex");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
}

void TestDrumKeyAddOn::createdWindow()
{
    QFETCH(int, windowIndex);
    AddOnRef addOn;
    FakeClientServices services;
    QCOMPARE(addOn->GP_initialize(nullptr, &services), HRESULT(0));
    long err = -1;
    // The window has no parent, so the test owns it. Declared after the services and the add-on,
    // it is destroyed before both. It must not be closed here, since WA_DeleteOnClose would delete
    // it a second time.
    std::unique_ptr<QWidget> window(addOn->GP_create(windowIndex, &err));
    QCOMPARE(err, 0L);
    auto* drumKey = qobject_cast<DrumKeyIEditorExtensions*>(window.get());
    QVERIFY(drumKey);
    QCOMPARE(drumKey->objectName(), QStringLiteral("DrumKey"));
    QVERIFY(drumKey->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(drumKey->parentWidget(), nullptr);
    // A new window has no console yet; it gets one later through EX_postInitialize.
    QCOMPARE(drumKey->memapi(), nullptr);
    err = -1;
    IEditorExtensions* extensions = addOn->GP_extension(drumKey, &err);
    // The extension interface is the window object itself, not a separate helper.
    QCOMPARE(extensions, static_cast<IEditorExtensions*>(drumKey));
    QCOMPARE(err, 0L);
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(extensions->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
    QCOMPARE(extensions->EX_module(nullptr), kNoSuchEditor);
    QVariant state;
    QCOMPARE(extensions->ppd_save(&state), HRESULT(0));
    QCOMPARE(extensions->ppd_load(&state), HRESULT(0));
    // The window opens other editors through the services the add-on was given; startWidget
    // opens one hidden.
    emit drumKey->detailClick();
    QWidget* out = nullptr;
    QCOMPARE(
        drumKey->startWidget(DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor, &out),
        HRESULT(0));
    QCOMPARE(
        services.openedIds(),
        (QList<QPair<QUuid, int>>{{DetailDialogsModule::guid, DetailDialogsModule::kDrumVoice.own},
                                  {DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor}}));
    QVERIFY(services.opened.at(0).show);
    QVERIFY(!services.opened.at(1).show);
}

void TestDrumKeyAddOn::extensionOfOtherWidgets()
{
    AddOnRef addOn;
    QWidget other;
    long err = -1;
    QCOMPARE(addOn->GP_extension(&other, &err), nullptr);
    // A widget of another kind gives no extension, yet that counts as success, unlike an unknown
    // editor id.
    QCOMPARE(err, 0L);
    QCOMPARE(addOn->GP_extension(nullptr, &err), nullptr);
}

void TestDrumKeyAddOn::picturesWhileInitialised()
{
    const QString background = QStringLiteral("quarn_QRN_DrumKey.png");
    // Holds only if no earlier test left its add-on's pictures in the default registry.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    {
        AddOnRef addOn;
        addOn->GP_initialize(nullptr, nullptr);
        // The second call checks that repeated initialisation leaves nothing registered once the
        // single release at the end of the block has run.
        addOn->GP_initialize(nullptr, nullptr);
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(638, 372));
    }
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
}

void TestDrumKeyAddOn::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: no picture
    QTest::newRow("background") << "quarn_QRN_DrumKey.png" << QSize(638, 372);
    QTest::newRow("keyboard") << "quarn_keybd_drumkey.png" << QSize(522, 38);
    QTest::newRow("knob strip") << "quarn_knob1states.png" << QSize(26, 754);
    QTest::newRow("detail") << "quarn_QRN_DETAIL.png" << QSize(40, 33);
    QTest::newRow("key switch") << "quarn_QRN_OFF.png" << QSize(22, 33);
    QTest::newRow("insertion A") << "quarn_QRN_EF1.png" << QSize(35, 39);
    QTest::newRow("insertion B") << "quarn_QRN_EF2.png" << QSize(35, 39);
    QTest::newRow("thru") << "quarn_QRN_THRU.png" << QSize(35, 39);
    QTest::newRow("output") << "quarn_drumkey_inseff.png" << QSize(26, 78);
    QTest::newRow("rack A") << "quarn_rack_QRN_EF1.png" << QSize(35, 39);
    QTest::newRow("rack B") << "quarn_rack_QRN_EF2.png" << QSize(35, 39);
    // Differs from the background's name in letter case alone, so finding nothing shows that the
    // lookup is case-sensitive.
    QTest::newRow("other case") << "quarn_qrn_drumkey.png" << QSize();
    QTest::newRow("voice edit's keyboard") << "quarn_keybd.png" << QSize();
}

// The add-on's eleven pictures answer their exact names only.
void TestDrumKeyAddOn::pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    AddOnRef addOn;
    addOn->GP_initialize(nullptr, nullptr);
    // A null pixmap reports a size of 0 by 0, while a default QSize is -1 by -1, so the rows
    // without a picture are mapped to 0 by 0 before comparing.
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(name).size(),
             size.isValid() ? size : QSize(0, 0));
}

void TestDrumKeyAddOn::factoryOfTheLibrary()
{
    QLibrary library(QStringLiteral(KT_DRUMKEY_ADDON_FILE));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    // The symbol is looked up by name and cast, so the compiler cannot check that TAddOnFactory
    // matches the function the library exports.
    const auto factory = reinterpret_cast<TAddOnFactory>(library.resolve(kAddOnFactorySymbol));
    QVERIFY(factory);
    IGenericEditorPluginInterface* addOn = factory();
    QVERIFY(addOn);
    void* asked = nullptr;
    // A successful query adds a reference: the factory's one becomes two, the first Release
    // returns 1 and the last returns 0.
    QCOMPARE(addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &asked), HRESULT(0));
    QCOMPARE(asked, static_cast<void*>(addOn));
    QCOMPARE(addOn->Release(), ULONG(1));
    // Runs between the two releases to show that the object still works on its remaining
    // reference, and that the error pointer may be null.
    QCOMPARE(addOn->GP_editorCount(nullptr), 1);
    QCOMPARE(addOn->Release(), ULONG(0));
}

// Supplies the application object that the widgets and pixmaps above need. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDrumKeyAddOn)
#include "tst_drumkeyaddon.moc"
