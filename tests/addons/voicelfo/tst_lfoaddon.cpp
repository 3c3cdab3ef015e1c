// The LFO add-on object: its four editor descriptions and the windows GP_create makes, its
// pictures (thirteen 32-bit opaque records served by name) and its library through the shell's
// loader.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "commonlfoieditorextensions.h"
#include "drumctrlset.h"
#include "embedimage.h"
#include "imageregistry.h"
#include "lfoaddon.h"
#include "moduleguids.h"
#include "pluginctrlset.h"
#include "temporarysettings.h"
#include "voicelfoimages.h"
#include "voicelfoimagetable.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

constexpr long kFailure = 0x80000008L;

// Owns the one reference a new add-on starts with and gives it back at the end of the scope, also
// when a failed check leaves the test early. Windows declared after it are destroyed before that
// release. It is not to be copied, since each copy would release the same reference.
struct AddOnRef {
    LFOAddOn* addOn = new LFOAddOn;
    ~AddOnRef() { addOn->Release(); }
    LFOAddOn* operator->() const { return addOn; }
};

// Lets a unique_ptr free a record through releaseAddOnInformation instead of a plain delete.
// unique_ptr skips the deleter for null, so a refused id needs no special case.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

} // namespace

class TestLFOAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_settings.redirect()); }
    // Qt Test runs init and cleanup around each test and each data row, so each starts with the
    // pictures registered. Tests that clean up on their own rely on a further clean-up being
    // harmless.
    void init() { qInitImages_kt5_7_pte21_editor_voicelfo_addon(); }
    void cleanup() { qCleanupImages_kt5_7_pte21_editor_voicelfo_addon(); }

    void countingEventsAndInterfaces();
    void moduleIdentityReadsAsTheShellKnowsIt();
    void contractOfAnId_data();
    void contractOfAnId();
    void guardFollowsTheNewestWindowAndLetsGoOfADeadOne();
    void extensionOnlyOfEditorWindows();
    void windowsOutliveTheAddOn();
    void picturesOfTheTable_data();
    void picturesOfTheTable();
    void lookupIsExactAndDecodesOnce();
    void registeredOnceAndDecodedAgainAfterCleanUp();
    void libraryFoundByTheShellsLoader();

private:
    TemporaryUserSettings m_settings;
};

void TestLFOAddOn::countingEventsAndInterfaces()
{
    // A bare pointer and not AddOnRef, because the test counts down to zero itself and the object
    // is gone after the last Release.
    auto* addOn = new LFOAddOn;
    QCOMPARE(addOn->AddRef(), ULONG(2));
    QCOMPARE(addOn->Release(), ULONG(1));
    void* out = reinterpret_cast<void*>(1);
    // Each successful query adds a reference: the count goes from 1 to 2 and then 3, and the two
    // Releases that follow bring it back to 1.
    QCOMPARE(addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &out), HRESULT(0));
    QCOMPARE(out, static_cast<void*>(static_cast<IGenericEditorPluginInterface*>(addOn)));
    QCOMPARE(addOn->QueryInterface(kIID_IUnknown, &out), HRESULT(0));
    QCOMPARE(addOn->Release(), ULONG(2));
    QCOMPARE(addOn->Release(), ULONG(1));
    // out still holds the pointer of the last query, so the null check shows that a refused query
    // clears it. It must add no reference either, or the last Release would not reach 0.
    QCOMPARE(addOn->QueryInterface(kIID_IMemAPI, &out), HRESULT(0x80000004u));
    QVERIFY(!out);

    // -1 is neither success nor kFailure, so the 0 found afterwards was written by the call.
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 4);
    QCOMPARE(err, 0L);
    QCOMPARE(addOn->GP_editorCount(nullptr), 4);
    for (unsigned code : {0u, 1u, 2u, 77u})
        QCOMPARE(addOn->GP_uiEvent(code), HRESULT(0));
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    QCOMPARE(addOn->GP_releaseInformation(nullptr), HRESULT(0x80000008u));
    QCOMPARE(addOn->GP_selectSubId(nullptr, 2), HRESULT(0x80000001u));
    QCOMPARE(addOn->Release(), ULONG(0));
}

void TestLFOAddOn::moduleIdentityReadsAsTheShellKnowsIt()
{
    // The written form fixes the identity itself; comparing with LFOModule::guid alone would miss
    // a change made to both.
    QCOMPARE(Guid2QUuid(LFOAddOn::guid),
             QUuid(QStringLiteral("{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}")));
    QCOMPARE(Guid2QUuid(LFOAddOn::guid), LFOModule::guid);
}

// Valid ids run from 1 to 4; 0 and 5 are the nearest ones outside. A null name marks an id without
// a record, and the test branches on isNull, so an empty name would not do.
void TestLFOAddOn::contractOfAnId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name"); // null: no record
    QTest::addColumn<QString>("formClass"); // empty: GP_create makes nothing in this build

    QTest::newRow("0") << 0 << QString() << QString();
    QTest::newRow("1 common LFO") << 1 << "Common LFO" << "CtrlSet_ComLFO";
    QTest::newRow("2 drum") << 2 << "Drum Control Set" << "Drum_CtrlSet";
    QTest::newRow("3 board") << 3 << "Plugin Control Set" << "Plugin_CtrlSet";
    QTest::newRow("4 user LFO") << 4 << "User LFO" << "userLFO";
    QTest::newRow("5") << 5 << QString() << QString();
}

void TestLFOAddOn::contractOfAnId()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, formClass);
    AddOnRef addOn;

    long err = -1;
    const TInformation info(addOn->GP_inforamtion(id, &err));
    if (name.isNull()) {
        QVERIFY(!info);
        QCOMPARE(err, kFailure);
        QVERIFY(!addOn->GP_inforamtion(id, nullptr));
        QVERIFY(!addOn->GP_rawInformation(id, nullptr));
    } else {
        QVERIFY(info);
        QCOMPARE(err, 0L);
        QCOMPARE(info->module, LFOModule::guid);
        QVERIFY(!info->creator);
        QCOMPARE(info->subId, 0);
        QVERIFY(info->name);
        QCOMPARE(*info->name, name);
        QVERIFY(!info->accelerator);
        // Present and empty: no menu item.
        QVERIFY(info->menuPath);
        QVERIFY(info->menuPath->isEmpty());
        QCOMPARE(int(info->menuOrder), 0);
        QCOMPARE(int(info->itemOrder), 0);
        QCOMPARE(int(info->flags), 0x01);
        QCOMPARE(int(info->flags2), 0x01);
        QCOMPARE(QByteArray(info->windowControl), QByteArray());
        QCOMPARE(info->windowIndex, 0);
        QCOMPARE(info->menuId, -1);
        QCOMPARE(info->itemId, -1);
        // Every call hands out a record of its own.
        const TInformation again(addOn->GP_rawInformation(id, nullptr));
        // The name pointers must differ too: both records are released on their own when the block
        // ends.
        QVERIFY(again && again.get() != info.get() && again->name != info->name);
        QCOMPARE(*again->name, name);
    }

    err = -1;
    if (!name.isNull() && formClass.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(
                                            QStringLiteral("LFO add-on: editor %1 .* not part of this build").arg(id)));
    // For 0 and 5 there is no window, yet err is 0: unlike the information calls above, GP_create
    // does not report an unknown id as a failure. The caller has to look at the pointer.
    std::unique_ptr<QWidget> window(addOn->GP_create(id, &err));
    QCOMPARE(err, 0L);
    if (formClass.isEmpty()) {
        QVERIFY(!window);
        QVERIFY(!addOn->windowOf(id));
        return;
    }
    QVERIFY(window);
    QVERIFY(window->inherits(formClass.toLatin1().constData()));
    // inherits would also accept a subclass with a meta object of its own; the exact name rules
    // that out.
    QCOMPARE(window->metaObject()->className(), formClass.toLatin1());
    // No name given: the form's class names it.
    QCOMPARE(window->objectName(), formClass);
    QVERIFY(!window->parentWidget());
    // With this attribute close() would delete the window. The test does not close it, so the
    // unique_ptr stays its owner.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(addOn->windowOf(id), window.get());
    IEditorExtensions* extensions = addOn->GP_extension(window.get(), &err);
    QVERIFY(extensions);
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(extensions->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
}

void TestLFOAddOn::guardFollowsTheNewestWindowAndLetsGoOfADeadOne()
{
    constexpr int kBoard = LFOModule::kBoardControlSetEditor;
    constexpr int kDrum = LFOModule::kDrumControlSetEditor;
    AddOnRef addOn;
    std::unique_ptr<QWidget> first(addOn->GP_create(kBoard, nullptr));
    std::unique_ptr<QWidget> second(addOn->GP_create(kBoard, nullptr));
    QVERIFY(first && second && first != second);
    QCOMPARE(addOn->windowOf(kBoard), second.get());
    // Another id's window leaves the guard alone; ids outside change nothing.
    std::unique_ptr<QWidget> drum(addOn->GP_create(kDrum, nullptr));
    QVERIFY(!addOn->GP_create(0, nullptr));
    QVERIFY(!addOn->GP_create(LFOModule::kEditorCount + 1, nullptr));
    QCOMPARE(addOn->windowOf(kBoard), second.get());
    QCOMPARE(addOn->windowOf(kDrum), drum.get());
    // The guard goes to null and not back to the first window, though that one is still alive: the
    // add-on remembers one window per id, the newest.
    second.reset();
    QVERIFY(!addOn->windowOf(kBoard));
    QVERIFY(!addOn->windowOf(0));
    QVERIFY(!addOn->windowOf(LFOModule::kEditorCount + 1));
}

void TestLFOAddOn::extensionOnlyOfEditorWindows()
{
    AddOnRef addOn;
    long err = -1;
    // Having no extension is an ordinary answer, not an error: null comes back with err 0, for no
    // widget as for a plain one.
    QVERIFY(!addOn->GP_extension(nullptr, &err));
    QCOMPARE(err, 0L);
    QWidget plain;
    err = -1;
    QVERIFY(!addOn->GP_extension(&plain, &err));
    QCOMPARE(err, 0L);
    // The right form class, but built without the extension part, so the lookup has to go by the
    // interface and not by the form's class.
    Drum_CtrlSet bare;
    QVERIFY(!addOn->GP_extension(&bare, nullptr));
}

void TestLFOAddOn::windowsOutliveTheAddOn()
{
    auto* addOn = new LFOAddOn;
    std::unique_ptr<QWidget> window(addOn->GP_create(LFOModule::kDrumControlSetEditor, nullptr));
    // QPointer turns null when its object is destroyed, so the check can be made without touching
    // a dead window. The window itself is deleted at the end of the test, after the add-on, and
    // must manage without it.
    QPointer<QWidget> watch(window.get());
    QCOMPARE(addOn->Release(), ULONG(0));
    QVERIFY(watch);
}

// Pictures with several frames stack them in one column: the knob's 754 rows are 29 frames of 26,
// the templates' 88 rows are 8 frames of 11.
void TestLFOAddOn::picturesOfTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    // In table order, the order of the lookup.
    QTest::newRow("knob") << "quarn_knob1states.png" << QSize(26, 754) << 29;
    QTest::newRow("source button") << "quarn_QRN_CNTRLSET.png" << QSize(23, 39) << 3;
    QTest::newRow("drum background") << "quarn_QRN_DrumController.png" << QSize(431, 223) << 1;
    QTest::newRow("element 1") << "quarn_QRN_EL1.png" << QSize(35, 39) << 3;
    QTest::newRow("element 2") << "quarn_QRN_EL2.png" << QSize(35, 39) << 3;
    QTest::newRow("element 3") << "quarn_QRN_EL3.png" << QSize(35, 39) << 3;
    QTest::newRow("element 4") << "quarn_QRN_EL4.png" << QSize(35, 39) << 3;
    QTest::newRow("common LFO background") << "quarn_QRN_NormalController.png" << QSize(585, 419) << 1;
    QTest::newRow("board background") << "quarn_QRN_PluginController.png" << QSize(565, 249) << 1;
    QTest::newRow("user LFO background") << "quarn_QRN_UserLFO.png" << QSize(376, 465) << 1;
    QTest::newRow("user LFO button") << "quarn_QRN_UserLFOBUTTON.png" << QSize(57, 48) << 3;
    QTest::newRow("templates") << "quarn_QRN_template_back.png" << QSize(71, 88) << 8;
    QTest::newRow("reset") << "quarn_QRN_reset_back.png" << QSize(40, 11) << 1;
}

void TestLFOAddOn::picturesOfTheTable()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    // The record: its place in the table, size, depth, no colour table, opaque.
    const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceLFOImages();
    // The end record has null data. data is tested before name, so the end record's name is not
    // read, and an unknown name stops there and fails the next check.
    while (record->data && name != QLatin1String(record->name))
        ++record;
    QVERIFY2(record->data, qPrintable(name));
    QCOMPARE(QSize(record->width, record->height), size);
    QCOMPARE(record->depth, 32);
    QCOMPARE(record->numColors, 0);
    QVERIFY(!record->colorTable);
    QVERIFY(!record->alpha);
    // The stream: the big-endian count of the width x height x 4 pixel bytes, then zlib.
    const QByteArray head(reinterpret_cast<const char*>(record->data), 4);
    // For the knob this is 26 * 754 * 4 = 78416. A big-endian count ahead of zlib data is the
    // layout qUncompress expects.
    QCOMPARE(qFromBigEndian<quint32>(head.constData()), quint32(size.width() * size.height() * 4));
    QCOMPARE(record->height % frames, 0);

    const QImage image = NS_Utilities::CImageRegistry::defaultRegistry()->data(name);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.depth(), 32);
    QVERIFY(!image.hasAlphaChannel());
}

void TestLFOAddOn::lookupIsExactAndDecodesOnce()
{
    NS_Utilities::CImageRegistry* registry = NS_Utilities::CImageRegistry::defaultRegistry();
    const QString knob = QStringLiteral("quarn_knob1states.png");
    const QImage first = registry->data(knob);
    const QImage second = registry->data(knob);
    QCOMPARE(first.size(), QSize(26, 754));
    // The second answer is the stored picture, not a second decoding.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    // Thirteen records and the end record.
    int records = 0;
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceLFOImages(); record->data; ++record)
        ++records;
    QCOMPARE(records, 13);
    // Wrong case, missing extension, missing prefix, a trailing blank and an empty name: a lookup
    // that folded case, trimmed or guessed would answer one of them.
    for (const QString& near : {QStringLiteral("Quarn_knob1states.png"), QStringLiteral("quarn_knob1states"),
                                QStringLiteral("knob1states.png"), QStringLiteral("quarn_knob1states.png "),
                                QString()})
        QVERIFY2(registry->data(near).isNull(), qPrintable(near));
}

void TestLFOAddOn::registeredOnceAndDecodedAgainAfterCleanUp()
{
    const QString background = QStringLiteral("quarn_QRN_UserLFO.png");
    // init() has already registered the pictures, so this is the second registration in a row. It
    // must not add another registry, or one clean-up would leave the name still answered.
    qInitImages_kt5_7_pte21_editor_voicelfo_addon();
    // A QImage holds its own share of the data, so this copy stays valid through the clean-up and
    // its key can be compared at the end.
    const QImage before = NS_Utilities::CImageRegistry::defaultRegistry()->data(background);
    QCOMPARE(before.size(), QSize(376, 465));
    qCleanupImages_kt5_7_pte21_editor_voicelfo_addon();
    // One registry was installed: one clean-up removes the pictures.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    // A clean-up with nothing registered has to be harmless and must not upset the registration
    // that follows.
    qCleanupImages_kt5_7_pte21_editor_voicelfo_addon();
    qInitImages_kt5_7_pte21_editor_voicelfo_addon();
    const QImage again = NS_Utilities::CImageRegistry::defaultRegistry()->data(background);
    QCOMPARE(again.size(), QSize(376, 465));
    QVERIFY(again.cacheKey() != before.cacheKey());
}

void TestLFOAddOn::libraryFoundByTheShellsLoader()
{
    // Takes away the pictures that init() registered in the test program itself. Found again
    // further down, the background can then come from the loaded library alone.
    qCleanupImages_kt5_7_pte21_editor_voicelfo_addon();
    const QString background = QStringLiteral("quarn_QRN_DrumController.png");
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(background).isNull());
    {
        std::unique_ptr<TAddOnDescriptor> descriptor(
            NS_Shell::loadAddOn(QStringLiteral(KT_VOICELFO_ADDON_FILE)));
        QVERIFY(descriptor);
        // Borrowed from the descriptor, so it is not released here. info is declared after the
        // descriptor and is therefore freed before it.
        IGenericEditorPluginInterface* addOn = descriptor->addOn;
        QVERIFY(addOn);
        QCOMPARE(addOn->GP_editorCount(nullptr), 4);
        const TInformation info(addOn->GP_rawInformation(2, nullptr));
        QVERIFY(info);
        QCOMPARE(info->module, LFOModule::guid);
        QCOMPARE(*info->name, QStringLiteral("Drum Control Set"));
        // The library's pictures are served from its load on.
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(431, 223));
    }
    // The bundle's libraries stay mapped once loaded, their pictures with them.
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(background).size(), QSize(431, 223));
}

QTEST_MAIN(TestLFOAddOn)
#include "tst_lfoaddon.moc"
