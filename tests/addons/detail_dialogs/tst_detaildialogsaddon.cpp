// The detail dialogs add-on object: the 35 editor descriptions and the windows GP_create makes,
// its pictures (8-bit records with a colour table) and its library through the shell's loader.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "detaildialogsimages.h"
#include "detaildialogsimagetable.h"
#include "effectform.h"
#include "drumkeydetail.h"
#include "eldetail.h"
#include "embedimage.h"
#include "imageregistry.h"
#include "moduleguids.h"
#include "pluginelementdetail.h"
#include "portamentodetail.h"
#include "temporarysettings.h"
#include "xpb300boards.h"

#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// Error that GP_inforamtion() stores for an id outside 1 to 35. GP_create() does not use it: for
// the same ids it returns null and stores 0.
constexpr long kNoSuchEditor = 0x80000003L;

// Owns the reference that comes with new and gives it back through Release(), not delete. Use it
// as a local and do not copy it, since every copy would release the same object once more.
struct AddOnRef {
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    ~AddOnRef() { addOn->Release(); }
    DetailDialogsAddOn* operator->() const { return addOn; }
};

// Lets a unique_ptr hand a record back through releaseAddOnInformation() instead of deleting it. A
// unique_ptr skips its deleter for null, so the missing record of an unknown id can be held in the
// same type.
struct ReleasedInformation {
    void operator()(TGP_Information* info) const { releaseAddOnInformation(info); }
};
using TInformation = std::unique_ptr<TGP_Information, ReleasedInformation>;

// The voice kind a window of one of the forms holds (-1: a window of none of them).
template <class... Forms> int editorTypeOfWindow(QWidget* window)
{
    // Stays -1 when no cast below succeeds, a null window included, and so differs from the 0 that
    // editorTypeOf() gives for an unknown id.
    int type = -1;
    // The argument is a null pointer that only carries the form's type and is never dereferenced.
    // The fold calls the lambda once per listed form, and a window built from one of them matches
    // its own wrapper.
    const auto tryForm = [&]<class Form>(Form*) {
        if (auto* wrapped = dynamic_cast<DetailDialogsIEditorExtensions<Form>*>(window))
            type = int(wrapped->editorType());
    };
    (tryForm(static_cast<Forms*>(nullptr)), ...);
    return type;
}

} // namespace

// Qt Test runs the slots in the order they are declared and calls cleanup() after each test
// function, and after each row of a data-driven one. Pictures that one test registers from this
// binary are therefore removed before the next starts.
class TestDetailDialogsAddOn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the first test; if the redirection fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_settings.redirect()); }
    void cleanup() { qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon(); }

    void editorCountAndEvents();
    void contractOfAnId_data();
    void contractOfAnId();
    void extensionOnlyOfItsOwnWindows();
    void recordNamesTranslatedPieceByPiece();
    void picturesAreEightBitWithAColourTable_data();
    void picturesAreEightBitWithAColourTable();
    void picturesRegisteredOnceAndDecodedAgainAfterCleanUp();
    void brokenEightBitRecordsDecodeToNothing_data();
    void brokenEightBitRecordsDecodeToNothing();
    // Keep this last: the pictures of a loaded library stay registered for the rest of the
    // process, while the picture tests above expect names to resolve to nothing after a clean-up.
    void libraryFoundByTheShellsLoader();

private:
    // A member, so that it outlives initTestCase() and lasts as long as the test object.
    TemporaryUserSettings m_settings;
};

void TestDetailDialogsAddOn::editorCountAndEvents()
{
    AddOnRef addOn;
    // Starts at a value the call must overwrite, so the 0 expected below proves that it was
    // written and not just left alone.
    long err = -1;
    QCOMPARE(addOn->GP_editorCount(&err), 35);
    QCOMPARE(err, 0L);
    QCOMPARE(addOn->GP_editorCount(nullptr), 35);
    for (unsigned code : {0u, 1u, 2u, 77u})
        QCOMPARE(addOn->GP_uiEvent(code), HRESULT(0));
    // Terminating comes before initialising here, so both calls must succeed in that order and
    // with null arguments.
    QCOMPARE(addOn->GP_terminate(), HRESULT(0));
    QCOMPARE(addOn->GP_releaseInformation(nullptr), HRESULT(0x80000008u));
    QCOMPARE(addOn->GP_initialize(nullptr, nullptr), HRESULT(0));
}

// The rows sit at the edges of the id ranges: 1 to 4 are elements, 5 to 12 normal, 13 to 20
// plugin, 21 to 28 drum and 29 to 35 the boards, with -1, 0 and 36 just outside. A change that
// shifts a range by one fails at least one row.
void TestDetailDialogsAddOn::contractOfAnId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("recordName"); // null: no record
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("editorType");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("formClass"); // empty: GP_create makes nothing in this build

    // The record name has to be a null QString, because contractOfAnId() tests isNull(). An empty
    // literal would count as an existing record with an empty name.
    QTest::newRow("-1") << -1 << QString() << 0 << 0 << QString() << QString();
    QTest::newRow("0") << 0 << QString() << 0 << 0 << QString() << QString();
    QTest::newRow("1") << 1 << "Element 1 detail" << 1 << 1 << "Element 1 detail" << "ELDetail";
    QTest::newRow("4") << 4 << "Element 4 detail" << 4 << 1 << "Element 4 detail" << "ELDetail";
    QTest::newRow("5") << 5 << "Normal Insertion Effect 1" << 1 << 1 << "Insertion Effect 1"
                       << "InsertionEFA";
    QTest::newRow("12") << 12 << "Normal Portamento" << 1 << 1 << "Portamento"
                        << "PortamentoDetail";
    // The record name carries the voice kind but the window name does not: ids 5, 13 and 21 all
    // give "Insertion Effect 1" and differ only in editor type, 1, 2 and 3.
    QTest::newRow("13") << 13 << "Plugin Insertion Effect 1" << 1 << 2 << "Insertion Effect 1"
                        << "InsertionEFA";
    // The board element and the drum key name their voice kind twice.
    QTest::newRow("20") << 20 << "Plugin Plugin Element" << 1 << 2 << "Plugin Element"
                        << "PluginElementDetail";
    QTest::newRow("21") << 21 << "Drum Insertion Effect 1" << 1 << 3 << "Insertion Effect 1"
                        << "InsertionEFA";
    QTest::newRow("28") << 28 << "Drum Drum Key" << 1 << 3 << "Drum Key" << "DrumKeyDetail";
    // The boards are the reverse case: ids 29 and 35 share one record name, and only the window
    // name tells B1 from B7.
    QTest::newRow("29") << 29 << "Plugin Native Parameter" << 1 << 4
                        << "XPB300-B1 Native Parameter" << "XPB300B1";
    QTest::newRow("35") << 35 << "Plugin Native Parameter" << 1 << 4
                        << "XPB300-B7 Native Parameter" << "XPB300B7";
    QTest::newRow("36") << 36 << QString() << 0 << 0 << QString() << QString();
}

// Checks one id through every route: the record, the static helpers, the created window and the
// extension found for that window. Unknown ids leave early, once the helpers have given 0 and an
// empty name and GP_create() has made nothing.
void TestDetailDialogsAddOn::contractOfAnId()
{
    QFETCH(int, id);
    QFETCH(QString, recordName);
    QFETCH(int, itemOrder);
    QFETCH(int, editorType);
    QFETCH(QString, windowName);
    QFETCH(QString, formClass);
    AddOnRef addOn;

    long err = -1;
    const TInformation info(addOn->GP_inforamtion(id, &err));
    if (recordName.isNull()) {
        QVERIFY(!info);
        QCOMPARE(err, kNoSuchEditor);
    } else {
        QVERIFY(info);
        QCOMPARE(err, 0L);
        QCOMPARE(info->module, DetailDialogsModule::guid);
        QVERIFY(!info->creator);
        QCOMPARE(info->subId, 0);
        QVERIFY(info->name);
        QCOMPARE(*info->name, recordName);
        QCOMPARE(int(info->itemOrder), itemOrder);
        QCOMPARE(int(info->menuOrder), 100);
        QCOMPARE(int(info->flags), 0x01);
        QCOMPARE(int(info->flags2), 0x01);
        // Present and empty: no menu item, no key.
        QVERIFY(info->menuPath);
        QVERIFY(info->menuPath->isEmpty());
        QVERIFY(info->accelerator);
        QVERIFY(info->accelerator->isEmpty());
        QCOMPARE(info->windowIndex, 0);
        QCOMPARE(info->menuId, -1);
        QCOMPARE(info->itemId, -1);
        // Every call hands out a record of its own.
        const TInformation again(addOn->GP_inforamtion(id, nullptr));
        // Both records are alive at this point, so different addresses prove separate allocations.
        // The name strings are compared as pointers too, because releasing one record must not
        // touch the text of the other.
        QVERIFY(again && again.get() != info.get() && again->name != info->name);
    }
    // Outside the branch above on purpose, so the helpers are also asked about ids that have no
    // record.
    QCOMPARE(int(DetailDialogsAddOn::editorTypeOf(id)), editorType);
    QCOMPARE(DetailDialogsAddOn::windowNameOf(id), windowName);

    err = -1;
    // Declared after addOn and so destroyed before it: the window is gone by the time the add-on's
    // reference is released.
    std::unique_ptr<QWidget> window(addOn->GP_create(id, &err));
    QCOMPARE(err, 0L);
    if (formClass.isEmpty()) {
        QVERIFY(!window);
        return;
    }
    QVERIFY(window);
    // inherits() compares class names from the meta-object, so the form is found by name although
    // the window is a wrapper derived from it.
    QVERIFY(window->inherits(formClass.toLatin1().constData()));
    QCOMPARE(window->objectName(), windowName);
    // Every form class named in the data rows must be in this list, or its window yields -1. The
    // extra parentheses keep the macro from splitting the template arguments at their commas.
    QCOMPARE((editorTypeOfWindow<PortamentoDetail, InsertionEFA, PluginElementDetail, ELDetail,
                                 DrumKeyDetail, XPB300B1, XPB300B7>(window.get())),
             editorType);
    IEditorExtensions* detail = addOn->GP_extension(window.get(), nullptr);
    QVERIFY(detail);
    IGenericEditorPluginInterface* creator = nullptr;
    QCOMPARE(detail->EX_module(&creator), HRESULT(0));
    // The cast brings both sides to the same interface type, so the comparison is of one object's
    // identity as the shell sees it.
    QCOMPARE(creator, static_cast<IGenericEditorPluginInterface*>(addOn.addOn));
    // A second request builds a second window; the shell keeps one per id.
    std::unique_ptr<QWidget> second(addOn->GP_create(id, nullptr));
    QVERIFY(second && second != window);
}

void TestDetailDialogsAddOn::extensionOnlyOfItsOwnWindows()
{
    AddOnRef addOn;
    long err = -1;
    QVERIFY(!addOn->GP_extension(nullptr, &err));
    QCOMPARE(err, 0L);
    QWidget plain;
    QVERIFY(!addOn->GP_extension(&plain, &err));
    // The same form class that GP_create() wraps, but built directly. It gets no extension, so the
    // wrapper decides and not the form.
    PortamentoDetail bare;
    QVERIFY(!addOn->GP_extension(&bare, &err));
    std::unique_ptr<QWidget> window(
        addOn->GP_create(DetailDialogsModule::kNormalVoice.own, nullptr));
    IEditorExtensions* extensions = addOn->GP_extension(window.get(), &err);
    QVERIFY(extensions);
    QCOMPARE(err, 0L);
    QCOMPARE(extensions->EX_module(nullptr), HRESULT(0x80000008u));
    // These windows keep no state of their own: saving succeeds and leaves the variant invalid,
    // and loading must accept that same invalid variant.
    QVariant state;
    QCOMPARE(extensions->ppd_save(&state), HRESULT(0));
    QVERIFY(!state.isValid());
    QCOMPARE(extensions->ppd_load(&state), HRESULT(0));
}

void TestDetailDialogsAddOn::recordNamesTranslatedPieceByPiece()
{
    // A translation that marks every text it translates in "@default".
    class TMarkingTranslator : public QTranslator {
    public:
        // A QTranslator with no file loaded reports itself empty, and installTranslator() returns
        // false for an empty one.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* text, const char*, int) const override
        {
            // A null string means "no translation", so texts from other contexts keep their source
            // form. That is why "Element 3 detail" comes back unmarked below.
            return QByteArray(context) == "@default" ? QStringLiteral("<%1>").arg(QLatin1String(text))
                                                     : QString();
        }
    } marking;
    QCoreApplication::installTranslator(&marking);
    AddOnRef addOn;
    // The brackets show where a name is joined. Id 12 is made of "Normal " and "Portamento", with
    // the space belonging to the first piece, while id 31 is a single text.
    const QList<QPair<int, QString>> names = {
        {3, "Element 3 detail"},
        {12, "<Normal ><Portamento>"},
        {20, "<Plugin ><Plugin Element>"},
        {28, "<Drum ><Drum Key>"},
        {31, "<Plugin Native Parameter>"},
    };
    for (const auto& [id, name] : names) {
        const TInformation info(addOn->GP_inforamtion(id, nullptr));
        QCOMPARE(*info->name, name);
    }
    QCoreApplication::removeTranslator(&marking);
}

void TestDetailDialogsAddOn::picturesAreEightBitWithAColourTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("thumb") << "quarn_horzfaderthumb.png" << QSize(6, 14);
    QTest::newRow("track") << "quarn_horzfader.png" << QSize(55, 16);
    // Lookup is by exact name, with case and suffix counting. The invalid QSize() marks names that
    // must not be found.
    QTest::newRow("other case") << "Quarn_horzfader.png" << QSize();
    QTest::newRow("no suffix") << "quarn_horzfader" << QSize();
}

void TestDetailDialogsAddOn::picturesAreEightBitWithAColourTable()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    const QImage image = NS_Utilities::CImageRegistry::defaultRegistry()->data(name);
    if (!size.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 256);
    QVERIFY(!image.hasAlphaChannel());
    // The look: panel grey around the fader; the track's groove is dark in its middle rows.
    if (size == QSize(55, 16)) {
        // pixel() resolves the index through the colour table, so these checks cover the decoded
        // indices and the table together.
        QCOMPARE(image.pixel(20, 2), qRgb(192, 192, 192));
        QCOMPARE(image.pixel(20, 8), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(20, 10), qRgb(221, 221, 221));
    } else {
        QCOMPARE(image.pixel(0, 5), qRgb(241, 241, 241));
        QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 0));
    }
}

void TestDetailDialogsAddOn::picturesRegisteredOnceAndDecodedAgainAfterCleanUp()
{
    const QString track = QStringLiteral("quarn_horzfader.png");
    // The table: thumb, then track, then the end record.
    const NS_Pictures::TEmbedImage* records = NS_Pictures::detailDialogsImages();
    QCOMPARE(QByteArray(records[0].name), QByteArray("quarn_horzfaderthumb.png"));
    QCOMPARE(QByteArray(records[1].name), QByteArray(track.toLatin1()));
    QVERIFY(!records[2].data);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(records[i].depth, 8);
        QCOMPARE(records[i].numColors, 256);
        QVERIFY(!records[i].alpha);
        for (int c = 0; c < 256; ++c)
            QCOMPARE(qAlpha(records[i].colorTable[c]), 255);
    }

    // Registering twice must install one registry only; otherwise the single clean-up below would
    // leave the track findable.
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(track).size(), QSize(55, 16));
    qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    // One registry was installed: one clean-up removes the pictures.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(track).isNull());
    // A clean-up with nothing registered must do no harm, and the registration after it must still
    // take effect.
    qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    QCOMPARE(NS_Utilities::CImageRegistry::defaultRegistry()->data(track).format(),
             QImage::Format_Indexed8);
}

void TestDetailDialogsAddOn::brokenEightBitRecordsDecodeToNothing_data()
{
    QTest::addColumn<QByteArray>("pixels"); // uncompressed rows
    QTest::addColumn<int>("colours");
    // A 2 x 2 picture: rows of 2 indices padded to 4 bytes.
    QTest::newRow("sound") << QByteArray("\x00\x01\x00\x00\x01\x00\x00\x00", 8) << 2;
    // Two rows of 4 bytes need 8, and these are the 4 bytes of unpadded rows.
    QTest::newRow("short rows") << QByteArray("\x00\x01\x01\x00", 4) << 2;
    // With two colours the valid indices are 0 and 1; the second pixel of the first row asks for
    // 2.
    QTest::newRow("index past the table") << QByteArray("\x00\x02\x00\x00\x01\x00\x00\x00", 8)
                                          << 2;
    // All indices are 0, but even that one needs a table entry, and the record gets a null table
    // here.
    QTest::newRow("no colours") << QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8) << 0;
}

void TestDetailDialogsAddOn::brokenEightBitRecordsDecodeToNothing()
{
    QFETCH(QByteArray, pixels);
    QFETCH(int, colours);
    const unsigned int table[] = {0xff000000u, 0xffffffffu};
    // The record only points into this array, so it has to stay alive until the decoding is done.
    const QByteArray compressed = qCompress(pixels);
    const NS_Pictures::TEmbedImage record{2,
                                          2,
                                          8,
                                          reinterpret_cast<const unsigned char*>(compressed.constData()),
                                          static_cast<unsigned long>(compressed.size()),
                                          colours,
                                          colours ? table : nullptr,
                                          false,
                                          "test.png"};
    const QImage image = NS_Pictures::decodeEmbedImage(record);
    if (QByteArray(QTest::currentDataTag()) != "sound") {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), QSize(2, 2));
    QCOMPARE(image.pixel(1, 0), qRgb(255, 255, 255));
    // Row 1 starts at byte 4, which holds index 1, so this pixel is white. A decoder that ignored
    // the padding would read byte 2, a 0, and give black.
    QCOMPARE(image.pixel(0, 1), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 0));
}

void TestDetailDialogsAddOn::libraryFoundByTheShellsLoader()
{
    const QString thumb = QStringLiteral("quarn_horzfaderthumb.png");
    // The check after loading means something only if the name is unknown beforehand.
    QVERIFY(NS_Utilities::CImageRegistry::pixmap(thumb).isNull());
    {
        // The inner block ends the descriptor's life before the last check, which must still find
        // the picture. Inside it, info is declared later and so released first.
        std::unique_ptr<TAddOnDescriptor> descriptor(
            NS_Shell::loadAddOn(QStringLiteral(KT_DETAIL_DIALOGS_ADDON_FILE)));
        QVERIFY(descriptor);
        IGenericEditorPluginInterface* addOn = descriptor->addOn;
        QVERIFY(addOn);
        QCOMPARE(addOn->GP_editorCount(nullptr), 35);
        const TInformation info(addOn->GP_rawInformation(12, nullptr));
        QVERIFY(info);
        QCOMPARE(info->module, DetailDialogsModule::guid);
        // Nothing here calls the registration function, so loading the library alone must have
        // registered its pictures.
        QCOMPARE(NS_Utilities::CImageRegistry::pixmap(thumb).size(), QSize(6, 14));
    }
    // The bundle's libraries stay mapped once loaded, their pictures with them.
    QCOMPARE(NS_Utilities::CImageRegistry::pixmap(thumb).size(), QSize(6, 14));
}

QTEST_MAIN(TestDetailDialogsAddOn)
#include "tst_detaildialogsaddon.moc"
