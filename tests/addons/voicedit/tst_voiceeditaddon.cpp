// The voice edit add-on object: its one editor's description, the window it creates, the
// pictures it lends the default image registry while it lives, and its library's factory.

#include "fakeclientservices.h"
#include "imageregistry.h"
#include "voiceeditaddon.h"
#include "voiceeditextensions.h"

#include <QLibrary>
#include <QTest>

#include <memory>

namespace {

constexpr HRESULT kNoSuchEditor = static_cast<HRESULT>(0x80000008u);

// The add-on as the factory makes it, released at the end.
struct AddOnRef {
    // The new object starts with one reference, which the destructor gives back. The struct must
    // not be copied: both copies would release that same reference.
    VoiceEditAddOn* addOn = new VoiceEditAddOn;
    ~AddOnRef() { addOn->Release(); }
    VoiceEditAddOn* operator->() const { return addOn; }
};

// The descriptions returned by the add-on belong to the caller and go back through
// releaseAddOnInformation(), not through delete. unique_ptr does not call the deleter for a null
// pointer.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

} // namespace

class TestVoiceEditAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorCount();
    void uiEventsAnswerZero();
    void informationOfUnknownIds_data();
    void informationOfUnknownIds();
    void informationOfTheWindow();
    void createdWindow_data();
    void createdWindow();
    void extensionOfOtherWidgets();
    void picturesWhileInitialised();
    void picturesByExactName_data();
    void picturesByExactName();
    void factoryOfTheLibrary();
};

void TestVoiceEditAddOn::editorCount()
{
    AddOnRef addOn;
    QCOMPARE(addOn->GP_editorCount(nullptr), 1);
    // The -1 shows that success really writes 0. The call before it shows that the error pointer
    // may be null.
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 1);
    QCOMPARE(err, 0L);
}

void TestVoiceEditAddOn::uiEventsAnswerZero()
{
    AddOnRef addOn;
    for (unsigned int code : {0u, 1u, 2u})
        QCOMPARE(addOn->GP_uiEvent(code), HRESULT(0));
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    QCOMPARE(addOn->GP_selectSubId(nullptr, 1), HRESULT(0x80000001u));
}

void TestVoiceEditAddOn::informationOfUnknownIds_data()
{
    // The add-on has one editor, with id 1, so the ids on both sides of it and a negative one must
    // be refused.
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("2") << 2;
    QTest::newRow("-1") << -1;
}

void TestVoiceEditAddOn::informationOfUnknownIds()
{
    QFETCH(int, id);
    AddOnRef addOn;
    long err = 0;
    QCOMPARE(addOn->GP_inforamtion(id, &err), nullptr);
    // Where long has 64 bits this constant is the positive number 2147483656, so the code must
    // reach the caller without sign extension.
    QCOMPARE(err, 0x80000008L);
    QCOMPARE(addOn->GP_rawInformation(id, nullptr), nullptr);
    QCOMPARE(addOn->GP_releaseInformation(nullptr), kNoSuchEditor);
}

void TestVoiceEditAddOn::informationOfTheWindow()
{
    AddOnRef addOn;
    const TInformation info(addOn->GP_inforamtion(VoiceEditModule::kVoiceEditEditor, nullptr));
    QVERIFY(info);
    QCOMPARE(info->module, QUuid(QStringLiteral("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}")));
    QVERIFY(info->name);
    QCOMPARE(*info->name, QStringLiteral("Edit"));
    QCOMPARE(info->menuPath, nullptr);
    QCOMPARE(info->accelerator, nullptr);
    QCOMPARE(info->flags, uint8_t(1));
    QCOMPARE(info->flags2, uint8_t(1));
    QCOMPARE(info->menuOrder, uint16_t(2100));
    QCOMPARE(info->itemOrder, uint16_t(2100));
    QCOMPARE(info->menuId, -1);
    QCOMPARE(info->itemId, -1);
    long err = -1;
    // The raw description is asked for by the plain number 1, which must name the same editor as
    // kVoiceEditEditor.
    const TInformation raw(addOn->GP_rawInformation(1, &err));
    QVERIFY(raw);
    QCOMPARE(err, 0L);
    QCOMPARE(raw->module, info->module);
}

void TestVoiceEditAddOn::createdWindow_data()
{
    // Unlike the id of a description, the window index is not limited to 1: index 7 creates the
    // same kind of window.
    QTest::addColumn<int>("windowIndex");
    QTest::newRow("1") << 1;
    QTest::newRow("7") << 7;
}

void TestVoiceEditAddOn::createdWindow()
{
    QFETCH(int, windowIndex);
    AddOnRef addOn;
    // The services are declared before the window and so outlive it; the window still calls them
    // when the signal is emitted below.
    FakeClientServices services;
    QCOMPARE(addOn->GP_initialize(nullptr, &services), HRESULT(0));
    long err = -1;
    // The unique_ptr owns the window. As the window also has WA_DeleteOnClose, it must not be
    // closed in this test, or it would be deleted twice.
    std::unique_ptr<QWidget> window(addOn->GP_create(windowIndex, &err));
    QCOMPARE(err, 0L);
    auto* voiceEdit = qobject_cast<VoiceEditIEditorExtensions*>(window.get());
    QVERIFY(voiceEdit);
    QCOMPARE(voiceEdit->objectName(), QStringLiteral("VoiceEdit"));
    QVERIFY(voiceEdit->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(voiceEdit->parentWidget(), nullptr);
    err = -1;
    IEditorExtensions* extensions = addOn->GP_extension(voiceEdit, &err);
    // The cast goes to the interface base of the window, whose address may differ from that of the
    // widget, so both sides are compared as the same type.
    QCOMPARE(extensions, static_cast<IEditorExtensions*>(voiceEdit));
    QCOMPARE(err, 0L);
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(extensions->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
    // The window opens the other editors through the services the add-on was given.
    emit voiceEdit->detailClick(3);
    QCOMPARE(services.openedIds(),
             (QList<QPair<QUuid, int>>{
                 {NormalElementModule::guid, NormalElementModule::elementEditor(3)}}));
}

void TestVoiceEditAddOn::extensionOfOtherWidgets()
{
    AddOnRef addOn;
    QWidget other;
    long err = -1;
    // A widget of another kind, or none at all, is no error: the answer is null and err is set
    // from -1 to 0.
    QCOMPARE(addOn->GP_extension(&other, &err), nullptr);
    QCOMPARE(err, 0L);
    err = -1;
    QCOMPARE(addOn->GP_extension(nullptr, &err), nullptr);
    QCOMPARE(err, 0L);
}

void TestVoiceEditAddOn::picturesWhileInitialised()
{
    const QString background = QStringLiteral("quarn_QRN-ZT_NomalTop.png");
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    {
        AddOnRef addOn;
        // Constructing the add-on registers nothing; its pictures appear with GP_initialize().
        QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
        addOn->GP_initialize(nullptr, nullptr);
        // The second call must not make the pictures outlive the add-on: one release at the end of
        // the block takes them all back.
        addOn->GP_initialize(nullptr, nullptr);
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(653, 416));
    }
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
}

void TestVoiceEditAddOn::picturesByExactName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: no picture
    QTest::newRow("knob strip") << "quarn_knob1states.png" << QSize(26, 754);
    QTest::newRow("keyboard") << "quarn_keybd.png" << QSize(520, 33);
    QTest::newRow("drum background") << "quarn_QRN-ZT_DrumlTop.png" << QSize(653, 416);
    QTest::newRow("board background") << "quarn_QRN-ZT_PluginTop.png" << QSize(653, 416);
    // Names are matched exactly, so a capital letter or a trailing blank finds nothing.
    QTest::newRow("other case") << "quarn_Knob1states.png" << QSize();
    QTest::newRow("name with a space") << "quarn_knob1states.png " << QSize();
    QTest::newRow("empty name") << "" << QSize();
}

// The add-on's pictures answer their exact names only; a second request gives the same picture.
void TestVoiceEditAddOn::picturesByExactName()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    AddOnRef addOn;
    addOn->GP_initialize(nullptr, nullptr);
    const QPixmap first = NS_Utilities::CImageRegistry::pixmap(name);
    // A null pixmap has the size (0, 0), whereas the invalid QSize() in the table is (-1, -1), so
    // the expected value is converted.
    QCOMPARE(first.size(), size.isValid() ? size : QSize(0, 0));
    const QPixmap again = NS_Utilities::CImageRegistry::pixmap(name);
    // QPixmap has no comparison of its own, so the contents are compared as images.
    QCOMPARE(again.toImage(), first.toImage());
}

void TestVoiceEditAddOn::factoryOfTheLibrary()
{
    // The destructor of QLibrary does not unload the library, so the add-on's code stays in place
    // until its last release.
    QLibrary library(QStringLiteral(KT_VOICEEDIT_ADDON_FILE));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    // resolve() returns a null pointer when the symbol is not exported, which the next check
    // catches.
    const auto factory = reinterpret_cast<TAddOnFactory>(library.resolve(kAddOnFactorySymbol));
    QVERIFY(factory);
    IGenericEditorPluginInterface* addOn = factory();
    QVERIFY(addOn);
    void* asked = nullptr;
    // The factory hands over one reference and QueryInterface() adds a second. The first Release()
    // therefore answers 1 and leaves a working object, and the second answers 0 and ends it.
    QCOMPARE(addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &asked), HRESULT(0));
    QCOMPARE(asked, static_cast<void*>(addOn));
    QCOMPARE(addOn->Release(), ULONG(1));
    QCOMPARE(addOn->GP_editorCount(nullptr), 1);
    QCOMPARE(addOn->Release(), ULONG(0));
}

QTEST_MAIN(TestVoiceEditAddOn)
#include "tst_voiceeditaddon.moc"
