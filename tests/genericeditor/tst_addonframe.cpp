// The add-on frame from an add-on's side: the add-on object's reference counting, interface
// query and aggregation, the defaults of the add-on interface, editor descriptions and their
// release, and the widget helper.

#include "addonobject.h"
#include "fakememapi.h"
#include "moduleguids.h"
#include "quarnutils.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {

// Matches neither of the identifiers the add-on answers, so it drives the refusal row of the query
// test.
constexpr CFUUIDBytes kOtherIid = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                   0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
// Stored by GP_inforamtion() for an unknown id; the test of the raw variant expects the same code
// to come through there.
constexpr long kNoSuchEditor = 0x80000003L;

// An add-on with one editor (id 1), described from the "&Edit" menu.
class TFrameAddOn final : public TAddOnObject<TFrameAddOn> {
public:
    // `gone` may be null and must otherwise outlive the object, because the destructor writes
    // through it. A null `outer` gives a standalone object that keeps its own count.
    explicit TFrameAddOn(bool* gone, IUnknown* outer = nullptr)
        : TAddOnObject("TFrameAddOn", outer), m_gone(gone)
    {
    }

    HRESULT GP_initialize(IMemAPI*, IClientServices*) override { return 0; }
    HRESULT GP_terminate() override { return 0; }
    // `err` is optional here, as in GP_inforamtion(), so it is tested before the write.
    int GP_editorCount(long* err) override
    {
        if (err)
            *err = 0;
        return 1;
    }
    // Makes a new record at each successful call. The caller owns it and gives it back through
    // GP_releaseInformation(). For id 1 the menu entry supplies the orders 2 and 4 and the ids
    // 1010 and 1104; another id gives null and the error code.
    TGP_Information* GP_inforamtion(int id, long* err) override
    {
        if (id != 1) {
            if (err)
                *err = kNoSuchEditor;
            return nullptr;
        }
        if (err)
            *err = 0;
        auto* info = new TGP_Information;
        const Menu edit(QStringLiteral("&Edit"), 2, 1010);
        info->setMenuEntry(MenuEntry(edit, 4, 1104, QStringLiteral("Edit"), QStringLiteral("Edit..."),
                                     QStringLiteral("Ctrl+E")));
        info->module = VoiceEditModule::guid;
        info->subId = 7;
        return info;
    }
    QWidget* GP_create(int, long*) override { return nullptr; }
    IEditorExtensions* GP_extension(QWidget*, long*) override { return nullptr; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside: it goes through
    // its last Release(). The flag lets a test see that without touching freed memory.
    ~TFrameAddOn() override
    {
        if (m_gone)
            *m_gone = true;
    }

    bool* m_gone;
};

// An object that aggregates an add-on object and hands out its interface.
class TAggregate final : public TComponentObject<IUnknown> {
public:
    // Has no outer object itself. The static query() is passed in as the answer to interface
    // queries, so that identity is decided in one place for both objects.
    explicit TAggregate(bool* innerGone)
        : TComponentObject(nullptr, guidOfBytes(kIID_IUnknown), false, &query)
    {
        // The inner object begins with a count of 1 of its own. That one reference belongs to the
        // aggregate, whose destructor gives it up.
        inner = new TFrameAddOn(innerGone, this);
    }

    // Owned through the inner object's own count; public so that a test can call through the inner
    // interface.
    TFrameAddOn* inner;

private:
    // The outer object's count is 0 here: the release reaches the inner object's own count.
    ~TAggregate() override { inner->Release(); }

    // Answers IUnknown with the aggregate itself, so both objects show one identity, and leaves
    // the other interfaces to the inner object. That goes through ProxyQueryInterface(), because
    // the inner QueryInterface() forwards to the outer object and would come straight back here.
    static HRESULT query(IUnknown* self, CFUUIDBytes iid, void** out)
    {
        auto* aggregate = static_cast<TAggregate*>(self);
        if (SameIID(iid, kIID_IUnknown)) {
            // The caller receives a counted pointer, so the reference is taken before the pointer
            // is handed out.
            aggregate->AddRef();
            *out = static_cast<IUnknown*>(aggregate);
            return 0;
        }
        return ProxyQueryInterface(aggregate->inner, iid, out);
    }
};

// Flattens a record into strings, so that two records at different addresses can be compared by
// content. A null record gives the single entry "null" and an unset pointer member gives "-",
// which keeps an absent value apart from an empty one.
QStringList description(const TGP_Information* info)
{
    if (!info)
        return {QStringLiteral("null")};
    return {info->module.toString(),
            QString::number(info->subId),
            info->name ? *info->name : QStringLiteral("-"),
            info->accelerator ? info->accelerator->toString() : QStringLiteral("-"),
            info->menuPath ? *info->menuPath : QStringLiteral("-"),
            QStringLiteral("%1 %2").arg(info->menuOrder).arg(info->itemOrder),
            QStringLiteral("%1 %2").arg(info->menuId).arg(info->itemId)};
}

} // namespace

class TestAddOnFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshObjectIsGoneAtItsFirstRelease();
    void addRefCountsFromOne();
    void queryAnswersIUnknownAndTheAddOnInterface_data();
    void queryAnswersIUnknownAndTheAddOnInterface();
    void aggregatedObjectCountsOnItsOuterObject();
    void referencesFromTwoThreadsAtOnce();
    void defaultInterfaceOperations();
    void rawInformationIsThePlainOne_data();
    void rawInformationIsThePlainOne();
    void defaultDescription();
    void descriptionFilledFromAMenuEntry();
    void releaseInformation();
    void enableWidgets_data();
    void enableWidgets();
};

void TestAddOnFrame::freshObjectIsGoneAtItsFirstRelease()
{
    bool gone = false;
    auto* addOn = new TFrameAddOn(&gone);
    // Creation already counts as one reference, so a single Release() without an AddRef() before
    // it must end the object.
    QCOMPARE(addOn->referenceCount(), 1);
    QCOMPARE(addOn->Release(), ULONG(0));
    QVERIFY(gone);
}

void TestAddOnFrame::addRefCountsFromOne()
{
    bool gone = false;
    auto* addOn = new TFrameAddOn(&gone);
    QCOMPARE(addOn->AddRef(), ULONG(2));
    QCOMPARE(addOn->Release(), ULONG(1));
    QVERIFY(!gone);
    QCOMPARE(addOn->Release(), ULONG(0));
    QVERIFY(gone);
}

void TestAddOnFrame::queryAnswersIUnknownAndTheAddOnInterface_data()
{
    QTest::addColumn<QByteArray>("iid");
    QTest::addColumn<bool>("answered");
    // The identifier travels through the test table as raw bytes, since QByteArray is a type QTest
    // columns know already; the test copies it back with memcpy.
    const auto bytes = [](const CFUUIDBytes& id) {
        return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
    };
    QTest::newRow("IUnknown") << bytes(kIID_IUnknown) << true;
    QTest::newRow("add-on interface") << bytes(kIID_IGenericEditorPluginInterface) << true;
    QTest::newRow("other") << bytes(kOtherIid) << false;
}

void TestAddOnFrame::queryAnswersIUnknownAndTheAddOnInterface()
{
    QFETCH(QByteArray, iid);
    QFETCH(bool, answered);
    CFUUIDBytes id;
    std::memcpy(&id, iid.constData(), sizeof id);
    bool gone = false;
    auto* addOn = new TFrameAddOn(&gone);
    // Starts as a non-null value, so the null check in the refusal branch proves that the query
    // cleared it.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT result = addOn->QueryInterface(id, &out);
    if (answered) {
        QCOMPARE(result, HRESULT(0));
        // Compared after a cast to the interface, because the address of a base can differ from
        // that of the whole object. Both answered rows must give this same address.
        QCOMPARE(out, static_cast<void*>(static_cast<IGenericEditorPluginInterface*>(addOn)));
        // A successful query adds a reference, 1 to 2, which the next line gives back; a refused
        // one leaves the count at 1.
        QCOMPARE(addOn->referenceCount(), 2);
        addOn->Release();
    } else {
        QCOMPARE(result, HRESULT(0x80000004u));
        QCOMPARE(out, nullptr);
        QCOMPARE(addOn->referenceCount(), 1);
    }
    // A null result pointer is refused even for a known identifier. No reference may be taken on
    // that path, or the last Release() would not return 0.
    QCOMPARE(addOn->QueryInterface(id, nullptr), HRESULT(0x80000004u));
    QCOMPARE(addOn->Release(), ULONG(0));
    QVERIFY(gone);
}

void TestAddOnFrame::aggregatedObjectCountsOnItsOuterObject()
{
    bool innerGone = false;
    auto* aggregate = new TAggregate(&innerGone);
    TFrameAddOn* inner = aggregate->inner;

    // The call is made on the inner object but moves the outer count from 1 to 2. The inner count
    // stays at 1, which is the aggregate's own hold on it.
    QCOMPARE(inner->AddRef(), ULONG(2));
    QCOMPARE(aggregate->referenceCount(), 2);
    QCOMPARE(inner->referenceCount(), 1);

    // The query goes to the outer object, which answers IUnknown itself.
    void* out = nullptr;
    QCOMPARE(inner->QueryInterface(kIID_IUnknown, &out), HRESULT(0));
    QCOMPARE(out, static_cast<void*>(static_cast<IUnknown*>(aggregate)));
    // The query's reference also lands on the outer object: 2 becomes 3.
    QCOMPARE(aggregate->referenceCount(), 3);

    // These balance the AddRef() and the query. Made on the inner pointer, they take the outer
    // count from 3 to 1, and the inner object must survive both.
    QCOMPARE(inner->Release(), ULONG(2));
    QCOMPARE(inner->Release(), ULONG(1));
    QCOMPARE(inner->referenceCount(), 1);
    QVERIFY(!innerGone);

    // The outer object's destructor releases the inner object, whose own count then goes.
    QCOMPARE(aggregate->Release(), ULONG(0));
    QVERIFY(innerGone);
}

// Each round adds two references and drops two, so after 2 times 20000 rounds the count must be
// back at 1. A lost update would leave another number or destroy the object early.
void TestAddOnFrame::referencesFromTwoThreadsAtOnce()
{
    bool gone = false;
    auto* addOn = new TFrameAddOn(&gone);
    std::atomic<bool> go{false};
    const auto churn = [&] {
        // Both threads spin here until `go` is set, so that the first one does not run through its
        // rounds before the second has started.
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) {
            addOn->AddRef();
            void* out = nullptr;
            addOn->QueryInterface(kIID_IGenericEditorPluginInterface, &out);
            // The query's result is a void pointer to the add-on interface; using it as an
            // IUnknown relies on that base sitting at the same address.
            static_cast<IUnknown*>(out)->Release();
            addOn->Release();
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    go = true;
    first.join();
    second.join();
    // Read after both joins, so the plain bool needs no synchronisation of its own.
    QVERIFY(!gone);
    QCOMPARE(addOn->referenceCount(), 1);
    QCOMPARE(addOn->Release(), ULONG(0));
    QVERIFY(gone);
}

void TestAddOnFrame::defaultInterfaceOperations()
{
    auto* addOn = new TFrameAddOn(nullptr);
    // The test add-on overrides neither operation, so these are the answers of the base class.
    QCOMPARE(addOn->GP_uiEvent(0), HRESULT(0x80000001u));
    QCOMPARE(addOn->GP_selectSubId(nullptr, 3), HRESULT(0x80000001u));
    addOn->Release();
}

void TestAddOnFrame::rawInformationIsThePlainOne_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<long>("error");
    QTest::addColumn<QStringList>("expected");
    // The expected strings follow the order in which description() lists the members; "2 4" are
    // the menu and item orders, "1010 1104" the two ids.
    QTest::newRow("described editor")
        << 1 << 0L
        << QStringList{QStringLiteral("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}"), QStringLiteral("7"),
                       QStringLiteral("Edit"), QStringLiteral("Ctrl+E"),
                       QStringLiteral("&Edit[/]Edit..."), QStringLiteral("2 4"),
                       QStringLiteral("1010 1104")};
    QTest::newRow("unknown editor") << 2 << kNoSuchEditor << QStringList{QStringLiteral("null")};
}

void TestAddOnFrame::rawInformationIsThePlainOne()
{
    QFETCH(int, id);
    QFETCH(long, error);
    QFETCH(QStringList, expected);
    auto* addOn = new TFrameAddOn(nullptr);
    // Both start at -1, a value neither row expects, so a call that left the error unwritten would
    // show.
    long plainError = -1;
    long rawError = -1;
    TGP_Information* plain = addOn->GP_inforamtion(id, &plainError);
    // Not overridden by the add-on: the base class must arrive at the same content and error by
    // itself.
    TGP_Information* raw = addOn->GP_rawInformation(id, &rawError);
    QCOMPARE(description(plain), expected);
    QCOMPARE(description(raw), expected);
    QCOMPARE(plainError, error);
    QCOMPARE(rawError, error);
    // The two results are released separately, so they have to be separate records. The unknown
    // editor gives null, which GP_releaseInformation() would refuse.
    if (plain)
        addOn->GP_releaseInformation(plain);
    if (raw)
        addOn->GP_releaseInformation(raw);
    addOn->Release();
}

void TestAddOnFrame::defaultDescription()
{
    const TGP_Information info;
    QVERIFY(info.module.isNull());
    QCOMPARE(info.creator, nullptr);
    QCOMPARE(info.subId, 0);
    QCOMPARE(info.name, nullptr);
    QCOMPARE(info.accelerator, nullptr);
    QCOMPARE(info.menuPath, nullptr);
    // Both orders start at 2100, far behind the 2 and 4 of the test's menu entry, while the ids
    // below start at -1 rather than 0.
    QCOMPARE(info.menuOrder, uint16_t(2100));
    QCOMPARE(info.itemOrder, uint16_t(2100));
    QCOMPARE(info.flags, uint8_t(1));
    QCOMPARE(info.flags2, uint8_t(0));
    QCOMPARE(QByteArray(info.windowControl), QByteArray());
    QCOMPARE(info.windowControlArg, 0);
    QCOMPARE(info.windowIndex, 0);
    QCOMPARE(info.menuId, -1);
    QCOMPARE(info.itemId, -1);
}

void TestAddOnFrame::descriptionFilledFromAMenuEntry()
{
    const Menu edit(QStringLiteral("&Edit"), 2, 1010);
    const MenuEntry entry(edit, 4, 1104, QStringLiteral("Edit"), QStringLiteral("Edit..."),
                          QStringLiteral("Ctrl+E"));
    TGP_Information info;
    // Filled beforehand to show that setMenuEntry() replaces a name that is already there.
    info.name = new QString(QStringLiteral("replaced"));
    info.setMenuEntry(entry);
    // The path joins the menu's text and the item's text with "[/]", keeping the ampersand and the
    // dots.
    QCOMPARE(*info.menuPath, QStringLiteral("&Edit[/]Edit..."));
    QCOMPARE(*info.name, QStringLiteral("Edit"));
    QCOMPARE(*info.accelerator, QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(info.menuOrder, uint16_t(2));
    QCOMPARE(info.itemOrder, uint16_t(4));
    QCOMPARE(info.menuId, 1010);
    QCOMPARE(info.itemId, 1104);
    // The rest keeps its defaults.
    QCOMPARE(info.flags, uint8_t(1));
    QCOMPARE(info.subId, 0);
}

void TestAddOnFrame::releaseInformation()
{
    auto* addOn = new TFrameAddOn(nullptr);
    QCOMPARE(addOn->GP_releaseInformation(nullptr), HRESULT(0x80000008u));
    // Passes no error pointer, which the add-on has to accept.
    TGP_Information* info = addOn->GP_inforamtion(1, nullptr);
    // Makes sure that the three owned objects exist, so the release below has something to free.
    QVERIFY(info && info->name && info->accelerator && info->menuPath);
    QCOMPARE(addOn->GP_releaseInformation(info), HRESULT(0));
    // A record without owned objects goes as well.
    QCOMPARE(addOn->GP_releaseInformation(new TGP_Information), HRESULT(0));
    addOn->Release();
}

void TestAddOnFrame::enableWidgets_data()
{
    QTest::addColumn<bool>("withConsole");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("enable");
    // Enabled state of: root, button, nested check box, nested button, label.
    QTest::addColumn<QList<bool>>("expected");
    QTest::newRow("buttons at every depth")
        << true << QStringLiteral("QAbstractButton") << false
        << QList<bool>{true, false, false, false, true};
    // Classes match by inheritance: a check box is a QAbstractButton but not a QPushButton, so it
    // stays enabled here and is disabled in the row above.
    QTest::newRow("exact class") << true << QStringLiteral("QPushButton") << false
                                 << QList<bool>{true, false, true, false, true};
    QTest::newRow("enabling again") << true << QStringLiteral("QAbstractButton") << true
                                    << QList<bool>{true, true, true, true, true};
    // Non-widget objects of the class are passed over.
    QTest::newRow("every object") << true << QStringLiteral("QObject") << false
                                  << QList<bool>{true, false, false, false, false};
    QTest::newRow("no console") << false << QStringLiteral("QAbstractButton") << false
                                << QList<bool>{true, true, true, true, true};
    // A class name that nothing in the tree has must leave the widgets as they are.
    QTest::newRow("no such class") << true << QStringLiteral("CHotspotLabel") << false
                                   << QList<bool>{true, true, true, true, true};
}

void TestAddOnFrame::enableWidgets()
{
    QFETCH(bool, withConsole);
    QFETCH(QString, className);
    QFETCH(bool, enable);
    QFETCH(QList<bool>, expected);
    CFakeMemAPI console;
    QWidget root;
    auto* button = new QPushButton(&root);
    auto* group = new QWidget(&root);
    auto* check = new QCheckBox(group);
    // Sits two levels below the group, inside a widget of its own, so the search has to go deeper
    // than direct children.
    auto* nested = new QPushButton(new QWidget(group));
    auto* label = new QLabel(&root);
    // A child that is no widget. The QObject row matches it too, and it must not be treated as
    // one.
    new QObject(&root);
    // The enabling row needs widgets that are off to begin with; otherwise it would pass without
    // any work done.
    if (enable) {
        for (QWidget* widget : QList<QWidget*>{button, check, nested})
            widget->setEnabled(false);
    }
    QuarnUtils::EnableWidgets(&root, withConsole ? &console : nullptr, className, enable);
    // Each widget's own setting, whatever its parents'.
    const auto own = [](const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); };
    const QList<bool> state{own(&root), own(button), own(check), own(nested), own(label)};
    QCOMPARE(state, expected);
}

QTEST_MAIN(TestAddOnFrame)
#include "tst_addonframe.moc"
