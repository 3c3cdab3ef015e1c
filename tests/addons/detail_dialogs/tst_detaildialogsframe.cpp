// The frame every detail window is built on: the address labels the window collects, its
// connections by name, its binding (EX_postInitialize) and close report, the address rewrite by
// voice kind, the pairing of controls with labels, the page refresh and compare mode, the slot
// helper's selectors, and the tab pages and parameter rows the builder makes.

#include "appserver.h"
#include "consolerig.h"
#include "detaildialogsextensions.h"
#include "detaildialogsimages.h"
#include "detailfixtures.h"
#include "fakeclientservices.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "popup.h"
#include "portamentodetail.h"
#include "pulldownmenu.h"
#include "simplenotifier.h"
#include "textslider.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace NS_Forms;
using EditorType = DetailDialogsPopulationHelper::EditorType;

namespace {

// The frame class is a template wrapped around a form class, and a window converts to a pointer to
// its form. The tests can therefore reach the form's own members, such as connectCalls, and the
// frame's through the same pointer.
template <class Form>
using Window = DetailDialogsIEditorExtensions<Form>;

// Builds a window from whatever rows setFixtureRows last received, so the rows must be set before
// this call; setting them afterwards is too late for the widgets and for the address collection,
// which both happen during construction. No console is passed here. A test that needs one calls
// EX_postInitialize afterwards, or sets the helper's memapi itself.
template <class Form>
std::unique_ptr<Window<Form>> makeWindow(EditorType type = DetailDialogsPopulationHelper::NormalVoice,
                                         const char* name = "Test window",
                                         IClientServices* services = nullptr)
{
    return std::make_unique<Window<Form>>(nullptr, services, type, nullptr, name, QString());
}

// A label row carries only text, never a bound address. When the text itself looks like a
// parameter address, the frame collects it while the window is being built.
TFormRow label(const char* name, const QString& text, const QRect& geometry,
               const char* parent = "tab0")
{
    return {.name = name, .className = "QLabel", .parent = parent, .geometry = geometry,
            .text = text};
}

// Leaving the address out gives a control that is bound to nothing. An empty parent name places
// the control on the form itself instead of on a tab page, which the address rewrite test uses for
// its "onForm" row.
TFormRow control(const char* name, const char* className, const QRect& geometry,
                 const QString& address = QString(), const char* parent = "tab0")
{
    return {.name = name, .className = className, .parent = parent, .geometry = geometry,
            .namedAddress = address};
}

// The page "tab0" exists without any test adding a row for it: the builder test adds only "tab1"
// and still expects two tabs, the first of them "tab0".
QWidget* pageOf(const CDetailForm& form)
{
    return form.widget(QStringLiteral("tab0"));
}

// The cast goes sideways from QWidget to TMemProxy, so it succeeds only for widgets that inherit
// both. The marker text keeps a widget without a proxy apart from a proxy whose address is empty;
// comparing with QString() would otherwise pass for both.
QString addressOf(QWidget* widget)
{
    auto* proxy = dynamic_cast<TMemProxy*>(widget);
    return proxy ? proxy->namedAddress() : QStringLiteral("<no proxy>");
}

// Ties the image clean-up to the scope of one test. A failing QCOMPARE returns from the test
// function at once, and the destructor still runs then, so the clean-up is never skipped.
struct TPictures {
    TPictures() { qInitImages_kt5_7_pte21_editor_detail_dialogs_addon(); }
    ~TPictures() { qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon(); }
};

// A label that asks for a page refresh whenever it is renamed (the frame sets the tool tip with
// the name), as a notifier fired by the refresh would.
class TRefreshAskingLabel : public QLabel {
public:
    // Takes the address of the caller's helper pointer, not the helper itself. The caller can thus
    // create and name the label while that pointer is still null, and start the label asking by
    // filling the pointer in later. The pointed-to variable must outlive the label.
    TRefreshAskingLabel(QWidget* parent, DetailDialogsPopulationHelper** helper)
        : QLabel(parent), m_helper(helper)
    {
    }
    // Counts only the renames seen while a helper is set, so tool tip changes made during set-up
    // do not disturb the expected totals.
    int renames = 0;

protected:
    bool event(QEvent* e) override
    {
        // Qt sends ToolTipChange synchronously from setToolTip, even when the text stays the same.
        // The request below therefore arrives in the middle of the running refresh, and a second
        // refresh with an unchanged name is counted again. The count goes up before the request,
        // so a nested refresh that was not dropped would show up in it.
        if (e->type() == QEvent::ToolTipChange && *m_helper) {
            ++renames;
            (*m_helper)->slotUpdateTabs();
        }
        return QLabel::event(e);
    }

private:
    DetailDialogsPopulationHelper** m_helper;
};

// Both addresses have the shape that the collection test pins down: two digits, a group starting
// with k, a slash and a parameter starting with k. The console names them "QEDPortamento Time" and
// "Portamento Mode", and the refresh test relies on those two texts.
const char* const kTime = "00kNormalCommon/kNrmComQEDPortamentoTime";
const char* const kTimeMode = "00kNormalCommon/kNrmComPortamentoMode";

} // namespace

class TestDetailDialogsFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot once before all the others, so the server singleton has been
    // requested before the first rig or window is made.
    void initTestCase() { CAppServer::Instance(); }

    void findChildrenIsDepthFirstPreOrder();
    // Qt Test matches a slot ending in _data to the test of the same name and runs that test once
    // for each row. QFETCH finds a column by its name and needs exactly the type declared in
    // addColumn, so a renamed or retyped column has to change in both functions.
    void addressLabelsCollected_data();
    void addressLabelsCollected();
    void firstAddressLabelOfANameAndInitsEntryWin();
    void connectionsByNameAsTheFormDeclares_data();
    void connectionsByNameAsTheFormDeclares();
    void bindsOnceAndNeverWithoutAConsole();
    void closeReportsTheBoardKeyOnlyForNativeParameters_data();
    void closeReportsTheBoardKeyOnlyForNativeParameters();
    void addressesRewrittenForTheVoiceKind_data();
    void addressesRewrittenForTheVoiceKind();
    void controlsPairWithTheLabelAbove_data();
    void controlsPairWithTheLabelAbove();
    void equalDistanceGoesToTheFirstLabelInMapOrder();
    void refreshRenamesRefillsAndShowsLabelsWithTheirControls();
    void refreshWaitsForInitialiseAndDropsNestedRequests();
    void compareModeGreysAndDisablesThePages();
    void registeredNotifiersWatchTheRewrittenParameter_data();
    void registeredNotifiersWatchTheRewrittenParameter();
    void slotHelperOpensTheDialogsSelectors_data();
    void slotHelperOpensTheDialogsSelectors();
    void builderMakesTabPagesAndParameterRows();
};

// ---- address labels

void TestDetailDialogsFrame::findChildrenIsDepthFirstPreOrder()
{
    // The frame relies on the order Qt 3's queryList gave: each object before its children,
    // siblings in creation order, depth first.
    QWidget root;
    // The tree is root with frame and outer, inner inside frame and nested inside outer. The frame
    // is no label itself, but it is created first, so its content has to come out first.
    auto* frame = new QWidget(&root);
    auto* inner = new QLabel(frame);
    inner->setObjectName("inner");
    auto* outer = new QLabel(&root);
    outer->setObjectName("outer");
    auto* nested = new QLabel(outer);
    nested->setObjectName("nested");
    QStringList names;
    for (QLabel* label : root.findChildren<QLabel*>())
        names << label->objectName();
    // A search level by level would give outer, inner, nested instead. The test after next depends
    // on this order, because the first label found under a name is the one that is kept.
    QCOMPARE(names, (QStringList{"inner", "outer", "nested"}));
}

void TestDetailDialogsFrame::addressLabelsCollected_data()
{
    // The rows fix the pattern: exactly two hexadecimal digits in either case at the very start,
    // then k, and later "/k". What follows is free, so a list of addresses joined by semicolons
    // still counts as one label text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("entered");
    QTest::newRow("normal common") << "00kNormalCommonExtra/kNrmComARPType" << true;
    QTest::newRow("relative channel") << "FEkDrumKey/kDrmKeyWaveNumber" << true;
    QTest::newRow("lower-case digits") << "fekDrumKey/kDrmKeyWaveNumber" << true;
    QTest::newRow("entries after ;") << "00kNormalCommon/kNrmComVolume;01kNormalCommon/kNrmComVolume"
                                     << true;
    // With a single digit, the k stands where the second digit should be, so the match fails.
    // Together with the leading blank below, this shows that the pattern is tied to the start of
    // the text and not searched for inside it.
    QTest::newRow("one digit") << "0kNormalCommon/kNrmComVolume" << false;
    QTest::newRow("no k after the digits") << "00NormalCommon/kNrmComVolume" << false;
    QTest::newRow("no /k") << "00kNormalCommon/NrmComVolume" << false;
    QTest::newRow("leading blank") << " 00kNormalCommon/kNrmComVolume" << false;
    QTest::newRow("plain words") << "Portamento Time" << false;
    QTest::newRow("StaticText") << "StaticText" << false;
}

void TestDetailDialogsFrame::addressLabelsCollected()
{
    QFETCH(QString, text);
    QFETCH(bool, entered);
    // The label sits in a frame on the page: the collection reaches every depth.
    setFixtureRows({{.name = "box", .className = "QFrame", .parent = "tab0",
                     .geometry = QRect(0, 0, 200, 100)},
                    label("probe", text, QRect(5, 5, 150, 16), "box")});
    auto window = makeWindow<TThreeSignalForm>();
    // The key is the label's object name and the value is its text, unchanged. Comparing the whole
    // map also proves that no other label of the window has been entered.
    const std::map<QString, QString> expected =
        entered ? std::map<QString, QString>{{QStringLiteral("probe"), text}}
                : std::map<QString, QString>{};
    QCOMPARE(window->addressLookupTable, expected);
}

void TestDetailDialogsFrame::firstAddressLabelOfANameAndInitsEntryWin()
{
    // The two addresses serve as markers: every entry that should survive holds the first one, and
    // every entry that should lose holds the second. A wrong winner is then visible in the
    // comparison at the end.
    const QString first = QStringLiteral("00kNormalCommon/kNrmComVolume");
    const QString second = QStringLiteral("00kNormalCommon/kNrmComReverbSend");
    // "twin" twice: once deep in a frame created first, once on the page afterwards.
    setFixtureRows({{.name = "box", .className = "QFrame", .parent = "tab0",
                     .geometry = QRect(0, 0, 200, 100)},
                    label("twin", first, QRect(5, 5, 150, 16), "box"),
                    label("twin2", second, QRect(5, 150, 150, 16)),
                    label("known", second, QRect(5, 180, 150, 16))});
    // The base constructor has already built the widgets when this body runs, while the frame's
    // own constructor body has not started yet, since C++ finishes a base class first. That is the
    // moment at which a real form enters its names.
    struct TInitForm : TThreeSignalForm {
        TInitForm(QWidget* p, const char* n, bool m, Qt::WindowFlags f) : TThreeSignalForm(p, n, m, f)
        {
            // What a form's init() enters before the frame collects.
            addressLookupTable.emplace(QStringLiteral("known"), QStringLiteral("00kNormalCommon/kNrmComVolume"));
            // The rows need different names to be looked up separately, so the second label gets
            // the duplicate name only here. The collection reads object names and therefore sees
            // two labels called "twin".
            widget(QStringLiteral("twin2"))->setObjectName(QStringLiteral("twin"));
        }
    };
    auto window = makeWindow<TInitForm>();
    // "known" keeps the entry made in the constructor although a label of that name carries the
    // second address. "twin" takes the text of the nested label, because its frame comes before
    // the page's own label in the depth-first order.
    QCOMPARE(window->addressLookupTable,
             (std::map<QString, QString>{{QStringLiteral("known"), first},
                                         {QStringLiteral("twin"), first}}));
}

// ---- connections and binding

void TestDetailDialogsFrame::connectionsByNameAsTheFormDeclares_data()
{
    QTest::addColumn<QString>("form");
    // The numbers count the frame's possible connections from 1 to 9. Each form is expected to get
    // just those whose signals it declares, so a form with none is a valid case and gives an empty
    // list.
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("portamento") << "PortamentoDetail" << QList<int>{1, 2, 4};
    QTest::newRow("all nine") << "TNineSignalForm" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("none") << "TNoSignalForm" << QList<int>{};
}

void TestDetailDialogsFrame::connectionsByNameAsTheFormDeclares()
{
    QFETCH(QString, form);
    QFETCH(QList<int>, rows);
    setFixtureRows({});
    // No warning about a signal a form does not declare.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("connect")));
    // The form type is a template argument and must be known at compile time, so the name from the
    // data row has to be turned into a branch. An unknown name would end in the last branch. Each
    // window lives only until the end of its statement, after the list has been returned.
    QList<int> made;
    if (form == QLatin1String("PortamentoDetail"))
        made = makeWindow<PortamentoDetail>()->connectedRows();
    else if (form == QLatin1String("TNineSignalForm"))
        made = makeWindow<TNineSignalForm>()->connectedRows();
    else
        made = makeWindow<TNoSignalForm>()->connectedRows();
    QCOMPARE(made, rows);
}

void TestDetailDialogsFrame::bindsOnceAndNeverWithoutAConsole()
{
    // The rig is declared before the window so that it is destroyed after it; the window keeps the
    // console pointer once it is bound. The other tests that bind a window keep the same order.
    ConsoleRig rig;
    setFixtureRows({label("timeLabel", "Time", QRect(15, 8, 80, 16)),
                    control("time", "CTextSlider", QRect(20, 24, 60, 16), kTime)});
    auto window = makeWindow<TThreeSignalForm>();
    auto* field = qobject_cast<CTextSlider*>(window->widget("time"));
    // Taken before any call, so that the first check can show that the colour is left alone
    // without a console. The grey expected further down comes from the successful binding only.
    const QColor background = window->palette().color(window->backgroundRole());

    // No console: nothing is bound and the form is not asked to set up.
    QCOMPARE(window->EX_postInitialize(nullptr), HRESULT(0));
    QVERIFY(!window->memapi());
    QCOMPARE(window->connectCalls, 0);
    QVERIFY(!field->memAPIReady());
    QCOMPARE(window->palette().color(window->backgroundRole()), background);

    // The first call with a console does everything at once: it stores the console, asks the form
    // to set up, binds the controls, brings the helper to its initialised state and sets the
    // background. The result is 0 here as well as in the calls that do nothing, so it does not
    // tell a caller whether the binding took place.
    QCOMPARE(window->EX_postInitialize(rig.api()), HRESULT(0));
    QCOMPARE(window->memapi(), rig.api());
    QCOMPARE(window->connectCalls, 1);
    QVERIFY(field->memAPIReady());
    QVERIFY(window->populationHelper()->initialised());
    QCOMPARE(window->palette().color(window->backgroundRole()), QColor(192, 192, 192));

    // The same console again, and a null one on the bound window, change nothing.
    QCOMPARE(window->EX_postInitialize(rig.api()), HRESULT(0));
    // A null console does not unbind the window. The checks after it confirm that the first
    // console is still stored, the form was set up only once and the field is still bound.
    QCOMPARE(window->EX_postInitialize(nullptr), HRESULT(0));
    QCOMPARE(window->memapi(), rig.api());
    QCOMPARE(window->connectCalls, 1);
    QVERIFY(field->memAPIReady());
}

void TestDetailDialogsFrame::closeReportsTheBoardKeyOnlyForNativeParameters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("reported");
    // Only type 4 together with a bound console reports the close. The last row has the right type
    // but no console, and its entry must stay open.
    QTest::newRow("native parameters") << 4 << true << true;
    QTest::newRow("normal") << 1 << true << false;
    QTest::newRow("board voice") << 2 << true << false;
    QTest::newRow("drum") << 3 << true << false;
    QTest::newRow("native parameters without console") << 4 << false << false;
}

void TestDetailDialogsFrame::closeReportsTheBoardKeyOnlyForNativeParameters()
{
    QFETCH(int, type);
    QFETCH(bool, console);
    QFETCH(bool, reported);
    ConsoleRig rig;
    setFixtureRows({});
    // The window name starts with the board key under which the window is registered below. If one
    // of the two is changed, the other has to follow, or the close report may no longer match the
    // entry.
    auto window = makeWindow<TThreeSignalForm>(EditorType(type), "XPB300-B3 Native Parameter");
    // The unique_ptr owns the window. With the attribute left on, close() would schedule the
    // window for deletion by Qt as well, and it would be deleted twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B3"), window.get());
    // Confirms the starting point. Without this check, a registration that had no effect would
    // look like a successful close report at the end.
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());
    if (console)
        window->EX_postInitialize(rig.api());
    window->show();
    QVERIFY(window->close());
    QVERIFY(window->isHidden());
    QCOMPARE(data->NP_anyPluginNativeParamsDialogsOpen(), !reported);
}

// ---- the address rewrite

void TestDetailDialogsFrame::addressesRewrittenForTheVoiceKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("console");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("rewritten");
    const QString insA = QStringLiteral("00kNormalCommonInsA/kNrmInsAType");
    const QString drumKey = QStringLiteral("FEkDrumKey/kDrmKeyWaveNumber");
    // Both the group prefix and the parameter prefix change, while the rest stays:
    // kNormalCommonInsA becomes kPluginCommonInsA, and kNrmInsAType becomes kPlgInsAType. The drum
    // voice gets kDrumCommon and kDrm in the same way.
    QTest::newRow("board voice") << 2 << true << insA << "00kPluginCommonInsA/kPlgInsAType";
    QTest::newRow("drum voice") << 3 << true << insA << "00kDrumCommonInsA/kDrmInsAType";
    QTest::newRow("normal voice") << 1 << true << insA << insA;
    QTest::newRow("native parameters") << 4 << true << insA << insA;
    // A drum key address contains neither of the normal voice prefixes, so it passes through
    // unchanged whichever voice kind is set.
    QTest::newRow("drum key, board") << 2 << true << drumKey << drumKey;
    QTest::newRow("drum key, drum") << 3 << true << drumKey << drumKey;
    QTest::newRow("every occurrence") << 3 << true
                                      << "00kNormalCommon/kNrmComVolume;00kNormalCommon/kNrmComPan"
                                      << "00kDrumCommon/kDrmComVolume;00kDrumCommon/kDrmComPan";
    QTest::newRow("type 0") << 0 << true << insA << insA;
    QTest::newRow("no console") << 2 << false << insA << insA;
}

void TestDetailDialogsFrame::addressesRewrittenForTheVoiceKind()
{
    QFETCH(int, type);
    QFETCH(bool, console);
    QFETCH(QString, address);
    QFETCH(QString, rewritten);
    ConsoleRig rig;
    setFixtureRows({control("onPage", "CTextSlider", QRect(5, 5, 60, 16), address),
                    control("onForm", "CFader", QRect(5, 250, 55, 16), address, ""),
                    control("empty", "CTextSlider", QRect(5, 50, 60, 16)),
                    {.name = "box", .className = "QFrame", .parent = "tab0",
                     .geometry = QRect(100, 100, 100, 100)},
                    control("nested", "CTextSlider", QRect(5, 5, 60, 16), address, "box")});
    auto window = makeWindow<TNoSignalForm>(EditorType(type));
    DetailDialogsPopulationHelper* helper = window->populationHelper();
    // The console is set directly, without EX_postInitialize, so that the rewrite is tested on its
    // own. It has to be in place before setEditorType, because that call does the rewriting and
    // leaves the addresses alone when there is no console.
    helper->memapi = console ? rig.api() : nullptr;
    helper->setEditorType(EditorType(type));
    // Without a console the helper reports type 0 even though type 2 was just passed in, so the
    // refused call leaves no voice kind behind.
    QCOMPARE(int(helper->editorType()), console ? type : 0);
    // Direct children of a page and direct children of the form are both reached. The control
    // inside the box on the page is one level too deep, which the last check of this test pins
    // down.
    QCOMPARE(addressOf(window->widget("onPage")), rewritten);
    QCOMPARE(addressOf(window->widget("onForm")), rewritten);
    QCOMPARE(addressOf(window->widget("empty")), QString());
    // Deeper than a page's children: left as drawn.
    QCOMPARE(addressOf(window->widget("nested")), address);
}

// ---- pairing

void TestDetailDialogsFrame::controlsPairWithTheLabelAbove_data()
{
    QTest::addColumn<QPoint>("offset"); // the control's top-left from the label's
    QTest::addColumn<bool>("paired");
    // The limits are inclusive: a control pairs when it lies 0 to 24 pixels below the label's top
    // and from 10 pixels left to 200 pixels right of the label's left edge. With the label at
    // (100, 100), that means x from 90 to 300 and y from 100 to 124. Each limit is tested on its
    // last valid pixel and one pixel beyond.
    QTest::newRow("24 below") << QPoint(0, 24) << true;
    QTest::newRow("25 below") << QPoint(0, 25) << false;
    QTest::newRow("level") << QPoint(0, 0) << true;
    QTest::newRow("1 above") << QPoint(0, -1) << false;
    QTest::newRow("x - 10") << QPoint(-10, 16) << true;
    QTest::newRow("x - 11") << QPoint(-11, 16) << false;
    QTest::newRow("x + 200") << QPoint(200, 16) << true;
    QTest::newRow("x + 201") << QPoint(201, 16) << false;
}

void TestDetailDialogsFrame::controlsPairWithTheLabelAbove()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, paired);
    ConsoleRig rig;
    const QPoint at(100, 100);
    // The offsets are measured between top-left corners, so the sizes given here play no part in
    // the result. Field and fader share one position because each is paired with the label
    // independently of the other.
    setFixtureRows({label("caption", "Caption", QRect(at, QSize(80, 16))),
                    control("field", "CTextSlider", QRect(at + offset, QSize(60, 16))),
                    control("fader", "CFader", QRect(at + offset, QSize(55, 16)))});
    auto window = makeWindow<TThreeSignalForm>();
    window->EX_postInitialize(rig.api());
    DetailDialogsPopulationHelper* helper = window->populationHelper();
    QWidget* page = pageOf(*window);
    // A control out of range has no label at all, so labelOf returns null for it rather than the
    // nearest label.
    QLabel* expected = paired ? qobject_cast<QLabel*>(window->widget("caption")) : nullptr;
    QCOMPARE(helper->labelOf(page, window->widget("field")), expected);
    QCOMPARE(helper->labelOf(page, window->widget("fader")), expected);
}

void TestDetailDialogsFrame::equalDistanceGoesToTheFirstLabelInMapOrder()
{
    // The field is at (100, 100) and the captions are at (90, 84) and (110, 84), so both are 10
    // across and 16 up. The menu is only 8 above the field and the hot-spot label only 4, so
    // either would win if it counted as a caption. The right caption is also just in range, since
    // the field lies exactly 10 to its left.
    ConsoleRig rig;
    // Two captions 10 pixels either side of the field's x, both 16 above: equal distance. A
    // pull-down menu and a hot-spot label right above it are never its label.
    setFixtureRows({label("left", "Left", QRect(90, 84, 30, 16)),
                    label("right", "Right", QRect(110, 84, 30, 16)),
                    control("menu", "CPullDownMenu", QRect(100, 92, 60, 8)),
                    control("hotspot", "CHotspotLabel", QRect(100, 96, 60, 4)),
                    control("field", "CTextSlider", QRect(100, 100, 60, 16))});
    auto window = makeWindow<TThreeSignalForm>();
    window->EX_postInitialize(rig.api());
    QWidget* page = pageOf(*window);
    QLabel* left = qobject_cast<QLabel*>(window->widget("left"));
    QLabel* right = qobject_cast<QLabel*>(window->widget("right"));
    // The winner depends on where the two labels happen to be allocated, so the test has to work
    // it out instead of naming it. std::less gives a total order for unrelated pointers, which the
    // plain < operator does not promise, and it is the default order of a std::map with pointer
    // keys.
    QLabel* first = std::less<QLabel*>()(left, right) ? left : right;
    QCOMPARE(window->populationHelper()->labelOf(page, window->widget("field")), first);
    // Labels pair with themselves.
    QCOMPARE(window->populationHelper()->labelOf(page, left), left);
}

// ---- refresh and compare mode

void TestDetailDialogsFrame::refreshRenamesRefillsAndShowsLabelsWithTheirControls()
{
    TPictures pictures;
    ConsoleRig rig;
    // Each control sits 16 below its label and at least 5 to the right, within the pairing range,
    // so hiding a row can be checked on the label and the control together. The last two labels
    // have no control below them.
    setFixtureRows({// An address label, a name label of init(), a caption over an unresolved row.
                    label("addressLabel", kTime, QRect(15, 8, 150, 16)),
                    control("time", "CTextSlider", QRect(20, 24, 60, 16), kTime),
                    control("timeFader", "CFader", QRect(90, 24, 55, 16), kTime),
                    label("nameLabel", "StaticText", QRect(15, 40, 150, 16)),
                    control("mode", "CPopup", QRect(20, 56, 60, 16), kTimeMode),
                    control("modeField", "CTextSlider", QRect(90, 56, 60, 16), kTimeMode),
                    label("ghostLabel", "Ghost", QRect(15, 72, 80, 16)),
                    control("ghost", "CTextSlider", QRect(20, 88, 60, 16),
                            "00kNormalCommon/kNrmComNoSuchThing"),
                    label("ghostMenuLabel", "Ghost Menu", QRect(200, 72, 80, 16)),
                    control("ghostMenu", "CPopup", QRect(205, 88, 60, 16),
                            "00kNormalCommon/kNrmComNoSuchThing"),
                    label("unknownName", "StaticText", QRect(200, 8, 80, 16)),
                    label("unparsable", "StaticText", QRect(200, 40, 80, 16))});
    struct TNamedForm : TThreeSignalForm {
        TNamedForm(QWidget* p, const char* n, bool m, Qt::WindowFlags f) : TThreeSignalForm(p, n, m, f)
        {
            // The text "StaticText" is no address, so the frame cannot collect this label by
            // itself; the form has to supply the address under the label's name. "unknownName"
            // gets no such entry on purpose.
            addressLookupTable.emplace(QStringLiteral("nameLabel"), QString::fromLatin1(kTimeMode));
            addressLookupTable.emplace(QStringLiteral("unparsable"), QStringLiteral("0"));
        }
    };
    auto window = makeWindow<TNamedForm>();
    // The console says once per parse which addresses bind nothing: the two unknown rows when
    // they bind, the address of the "unparsable" name label when the frame collects it.
    const QString unknown = QStringLiteral(
        "Named address \"00kNormalCommon/kNrmComNoSuchThing\" names an unknown group or parameter; "
        "that entry is bound to nothing");
    // One ignoreMessage call covers one message, so the two unresolved controls need two calls. An
    // announced message that does not arrive also fails the test, which makes these lines checks
    // as well.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(unknown));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(unknown));
    QTest::ignoreMessage(QtWarningMsg, "Named address \"0\" is malformed; no parameter is bound to it");
    // From here on, any warning other than the three announced above fails the test. The window is
    // built before this line, so the check covers the binding and the refreshes but not the
    // construction.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    window->EX_postInitialize(rig.api());
    window->show();

    // The console's names of the two parameters.
    QCOMPARE(qobject_cast<QLabel*>(window->widget("addressLabel"))->text(),
             QStringLiteral("QEDPortamento Time"));
    QCOMPARE(window->widget("addressLabel")->toolTip(), QStringLiteral("QEDPortamento Time"));
    QCOMPARE(qobject_cast<QLabel*>(window->widget("nameLabel"))->text(),
             QStringLiteral("Portamento Mode"));
    // Names the table does not know, and addresses that do not parse, keep their text.
    QCOMPARE(qobject_cast<QLabel*>(window->widget("unknownName"))->text(),
             QStringLiteral("StaticText"));
    for (const char* name : {"unknownName", "unparsable"}) {
        auto* kept = qobject_cast<QLabel*>(window->widget(name));
        QCOMPARE(kept->text(), QStringLiteral("StaticText"));
        QVERIFY(kept->toolTip().isEmpty());
        // The kept labels must also have no entry with the helper. An unchanged text alone could
        // not show whether the label was skipped or merely renamed to the same words.
        QVERIFY(!window->populationHelper()->entryOf(pageOf(*window), kept));
    }
    // A pop-up's list: the console's text of each value from the minimum to the maximum.
    QStringList texts;
    // The expected list is asked from the console itself instead of being written out, so the test
    // does not depend on the wording of the value texts. The parameter has two values, 0 and 1.
    for (int value = 0; value <= 1; ++value) {
        QString text;
        rig.api()->MAPI_getDisplayStringForValue(0, 0, &text, nullptr, value, 0, 0x40, 10);
        texts << text;
    }
    QCOMPARE(qobject_cast<CPopup*>(window->widget("mode"))->labels().split(QLatin1Char(';')), texts);
    // A pop-up whose parameter did not resolve asks the console for nothing and is hidden.
    QCOMPARE(qobject_cast<CPopup*>(window->widget("ghostMenu"))->labels(), QStringLiteral("0"));
    // isHidden() looks at the widget's own state, while isVisible() would also depend on its
    // parents and on the current tab. This way the check sees just what the refresh did to this
    // control.
    QVERIFY(window->widget("ghostMenu")->isHidden());
    // The unresolved row hides with its label; the bound rows show theirs.
    QVERIFY(window->widget("ghost")->isHidden());
    QVERIFY(window->widget("ghostLabel")->isHidden());
    QVERIFY(!window->widget("addressLabel")->isHidden());
    QVERIFY(!window->widget("nameLabel")->isHidden());

    // A loaded voice refreshes: a changed value reaches the field.
    rig.api()->MAPI_setIndParam(0x40, 9, 0, 77, 0, IMemAPI::ePostNothing);
    // The write above is made with ePostNothing, so the test calls the field's process itself to
    // bring in the new value. The fader has the same address and is expected to show 77 too,
    // although only the field was processed.
    qobject_cast<CTextSlider*>(window->widget("time"))->process(nullptr, 0, 0);
    QCOMPARE(qobject_cast<CTextSlider*>(window->widget("time"))->value(), 77);
    QCOMPARE(qobject_cast<CFader*>(window->widget("timeFader"))->value(), 77);
}

void TestDetailDialogsFrame::refreshWaitsForInitialiseAndDropsNestedRequests()
{
    ConsoleRig rig;
    setFixtureRows({label("caption", "Caption", QRect(15, 8, 80, 16))});
    // Stays null while the window is built and the label is set up, which keeps the label quiet.
    // It is declared before the window, so the label's pointer to it stays valid until the page
    // deletes the label.
    DetailDialogsPopulationHelper* helperOf = nullptr;
    struct TAskingForm : TNoSignalForm {
        TAskingForm(QWidget* p, const char* n, bool m, Qt::WindowFlags f) : TNoSignalForm(p, n, m, f) {}
    };
    auto window = makeWindow<TAskingForm>();
    auto* asking = new TRefreshAskingLabel(pageOf(*window), &helperOf);
    asking->setText(QStringLiteral("StaticText"));
    asking->setObjectName(QStringLiteral("asking"));
    // The label is added after the frame has collected its addresses, and its text is no address
    // anyway, so its entry has to be made by hand. The refresh finds it by object name, which is
    // why the name is set first.
    window->addressLookupTable.emplace(QStringLiteral("asking"), QString::fromLatin1(kTime));
    helperOf = window->populationHelper();
    // Bound, but the form never emits signalInitialise: requests are ignored.
    window->EX_postInitialize(rig.api());
    // The console is bound at this point, but that alone is not enough: until slotInitialise has
    // run, a request neither renames the label nor is kept for later.
    helperOf->slotUpdateTabs();
    QCOMPARE(asking->renames, 0);
    QCOMPARE(asking->text(), QStringLiteral("StaticText"));

    // Initialised: two refreshes, each renaming the label once; the label's own request during
    // each is dropped (otherwise it would recurse without end).
    helperOf->slotInitialise();
    // Initialising refreshes twice, and each refresh sets the tool tip once, which gives 2.
    // Loading an edit buffer adds one refresh and gives 3, which also shows that the dropped
    // requests do not block later refreshes.
    QCOMPARE(asking->renames, 2);
    QCOMPARE(asking->text(), QStringLiteral("QEDPortamento Time"));
    helperOf->slotOnEditBufferLoaded(0, 0);
    QCOMPARE(asking->renames, 3);
    // A second initialise does nothing.
    helperOf->slotInitialise();
    QCOMPARE(asking->renames, 3);
}

void TestDetailDialogsFrame::compareModeGreysAndDisablesThePages()
{
    ConsoleRig rig;
    // Compare mode switches through the console, which opens its transmissions through the
    // services.
    FakeClientServices services;
    // Repeats the association with the rig's own port and preferences, this time with the services
    // added. It has to come before the window is bound and before compare mode is switched.
    rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    setFixtureRows({label("caption", "Caption", QRect(15, 8, 80, 16)),
                    control("field", "CTextSlider", QRect(20, 24, 60, 16), kTime),
                    control("fader", "CFader", QRect(90, 24, 55, 16), kTime)});
    auto window = makeWindow<TThreeSignalForm>();
    window->EX_postInitialize(rig.api());
    QWidget* field = window->widget("field");
    // Reads the palette anew on every call, so the same expression can be checked before, during
    // and after compare mode.
    const auto textColour = [&] { return field->palette().color(field->foregroundRole()); };
    QCOMPARE(textColour(), QColor(0, 255, 255));
    IQuarnVoiceData* data = voiceDataOf(rig.api());

    data->setCompareMode(true);
    // The colour and the enabled state have to change together, and both have to come back when
    // compare mode ends. A widget also counts as disabled when its parent is, so the checks below
    // hold whether the pages or the single controls are switched off.
    QCOMPARE(textColour(), QColor(128, 128, 128));
    for (const char* name : {"caption", "field", "fader"})
        QVERIFY2(!window->widget(name)->isEnabled(), name);

    data->setCompareMode(false);
    QCOMPARE(textColour(), QColor(0, 255, 255));
    for (const char* name : {"caption", "field", "fader"})
        QVERIFY2(window->widget(name)->isEnabled(), name);
}

void TestDetailDialogsFrame::registeredNotifiersWatchTheRewrittenParameter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("watched");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("canFlush");
    // For a board voice the notifier has to watch the rewritten address, as the controls do.
    // Watching the address as registered would follow a parameter of the normal voice instead.
    QTest::newRow("board voice") << 2 << "00kNormalCommon/kNrmComQEDPortamentoTime"
                                 << "00kPluginCommon/kPlgComQEDPortamentoTime" << 0 << true;
    QTest::newRow("normal voice, not flushed") << 1 << QString::fromLatin1(kTime)
                                               << QString::fromLatin1(kTime) << 0 << false;
    // The current drum key (5), not the edit channel.
    QTest::newRow("drum key") << 3 << "FEkDrumKey/kDrmKeyPan" << "FEkDrumKey/kDrmKeyPan" << 5
                              << true;
}

void TestDetailDialogsFrame::registeredNotifiersWatchTheRewrittenParameter()
{
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(QString, watched);
    QFETCH(int, channel);
    QFETCH(bool, canFlush);
    ConsoleRig rig;
    // Set before the window exists, so that the drum key is already known when the notifier is
    // registered. The value 5 differs from the channel 0 of the other rows, which makes the source
    // of the channel visible.
    voiceDataOf(rig.api())->setCurrDrumKeyChannel(5);
    setFixtureRows({label("caption", "Caption", QRect(15, 8, 80, 16))});
    auto window = makeWindow<TNineSignalForm>(EditorType(type));
    window->EX_postInitialize(rig.api());
    // The signals are emitted by name through the meta-object system, as the form would send them.
    // invokeMethod returns false when no method with that name and those argument types exists, so
    // the checks also catch a changed signature.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "signalInitialise"));
    QVERIFY(QMetaObject::invokeMethod(window.get(), "signalRegisterNotifier",
                                      Q_ARG(QString, address), Q_ARG(bool, canFlush)));
    const QList<CSimpleNotifier*> notifiers =
        window->findChildren<CSimpleNotifier*>(QString(), Qt::FindDirectChildrenOnly);
    // The notifier is created as a direct child of the window, so Qt deletes it together with the
    // window. Exactly one is expected for one registration, which also makes first() valid below.
    QCOMPARE(notifiers.size(), 1);
    CSimpleNotifier* notifier = notifiers.first();
    QCOMPARE(notifier->namedAddress(), watched);
    QVERIFY(notifier->memAPIReady());
    QCOMPARE(int(notifier->channel), channel);
    // The notifier exists and is bound in every row; the flag only decides whether it is also
    // listed among those that can be flushed.
    QCOMPARE(window->populationHelper()->flushableNotifiers().size(), canFlush ? size_t(1) : size_t(0));
}

// ---- the slot helper

void TestDetailDialogsFrame::slotHelperOpensTheDialogsSelectors_data()
{
    QTest::addColumn<QString>("signal");
    // The value -100 is used by no row as a real argument. A genuine negative such as -1 or -3 is
    // still passed on, so that the range check of the slot is tested with it.
    QTest::addColumn<int>("argument"); // -100: a signal without argument
    QTest::addColumn<int>("editor");   // 0: nothing opens
    QTest::newRow("arpeggio type")
        << "signalArpTypeSelect" << -100 << DialogsModule::kArpeggioTypeEditor;
    QTest::newRow("drum wave") << "signalDrumWaveTypeSelect" << -100
                               << DialogsModule::kDrumKeyWaveEditor;
    QTest::newRow("drum voice") << "signalDrumVoiceSelect" << -100
                                << DialogsModule::kFirstVoiceSelectEditor;
    // Elements 1 and 4 are the ends of the accepted range, and -1 and 5 must open nothing. For the
    // sub-functions below, the range runs from 1 to 5, with 0 and 6 just outside it.
    QTest::newRow("wave of element 1")
        << "signalWaveTypeSelect" << 1 << DialogsModule::elementWaveEditor(1);
    QTest::newRow("wave of element 4")
        << "signalWaveTypeSelect" << 4 << DialogsModule::elementWaveEditor(4);
    QTest::newRow("wave of element -1") << "signalWaveTypeSelect" << -1 << 0;
    QTest::newRow("wave of element 5") << "signalWaveTypeSelect" << 5 << 0;
    QTest::newRow("sub-function 1")
        << "signalArpSFAssignTypeSelect" << 1 << DialogsModule::arpeggioSubFunctionEditor(1);
    QTest::newRow("sub-function 3")
        << "signalArpSFAssignTypeSelect" << 3 << DialogsModule::arpeggioSubFunctionEditor(3);
    QTest::newRow("sub-function 5")
        << "signalArpSFAssignTypeSelect" << 5 << DialogsModule::arpeggioSubFunctionEditor(5);
    QTest::newRow("sub-function 0") << "signalArpSFAssignTypeSelect" << 0 << 0;
    QTest::newRow("sub-function 6") << "signalArpSFAssignTypeSelect" << 6 << 0;
    QTest::newRow("sub-function -3") << "signalArpSFAssignTypeSelect" << -3 << 0;
}

void TestDetailDialogsFrame::slotHelperOpensTheDialogsSelectors()
{
    QFETCH(QString, signal);
    QFETCH(int, argument);
    QFETCH(int, editor);
    setFixtureRows({});
    FakeClientServices services;
    auto window = makeWindow<TNineSignalForm>(DetailDialogsPopulationHelper::NormalVoice,
                                              "Test window", &services);
    // The second window has no services and gets the same signal, which must be harmless. It can
    // add nothing to the list of opened editors.
    auto withoutServices = makeWindow<TNineSignalForm>();
    for (TNineSignalForm* form : {static_cast<TNineSignalForm*>(window.get()),
                                  static_cast<TNineSignalForm*>(withoutServices.get())}) {
        // The form's signal, as its button or label sends it.
        const QByteArray name = signal.toLatin1();
        // The argument list has to match the signal's signature, or invokeMethod does not find it
        // and returns false. That is why the signals without an argument take a branch of their
        // own.
        const bool sent = argument == -100
            ? QMetaObject::invokeMethod(form, name.constData(), Qt::DirectConnection)
            : QMetaObject::invokeMethod(form, name.constData(), Qt::DirectConnection,
                                        Q_ARG(int, argument));
        QVERIFY(sent);
    }
    // One entry is expected although the signal is sent twice, because only the first window has
    // services to open an editor with.
    const QList<QPair<QUuid, int>> expected =
        editor ? QList<QPair<QUuid, int>>{{DialogsModule::guid, editor}}
               : QList<QPair<QUuid, int>>{};
    QCOMPARE(services.openedIds(), expected);
    // Rows that open nothing leave the list empty, and calling first() on an empty QList is not
    // allowed.
    if (editor)
        QVERIFY(services.opened.first().show);
}

// ---- the builder's tab pages and parameter rows

void TestDetailDialogsFrame::builderMakesTabPagesAndParameterRows()
{
    using namespace NS_DetailForms;
    // The rows cover the three label kinds. A caption shows its own text, a name label starts as
    // "StaticText" and gets its address through the table, and an address label shows the address
    // itself. The second row names no fader, so none may be created for it.
    const TParameterRow rows[] = {
        {.label = "l0", .field = "f0", .fader = "d0", .labelPos = QPoint(15, 8),
         .address = kTime, .kind = TLabelKind::Caption, .caption = "Time"},
        {.label = "l1", .field = "f1", .labelPos = QPoint(15, 40), .address = kTimeMode,
         .kind = TLabelKind::Name},
        {.label = "l2", .field = "f2", .fader = "d2", .labelPos = QPoint(200, 8),
         .address = kTime, .kind = TLabelKind::Address},
    };
    // Only the name label needs an entry. An address label is collected from its text by the
    // frame, and a caption never changes its text.
    QCOMPARE(nameLabelEntries(rows),
             (std::map<QString, QString>{{QStringLiteral("l1"), QString::fromLatin1(kTimeMode)}}));
    setFixtureRows(QList<TFormRow>{pageRow("tab1", "SECOND")} +
                   expandParameterRows("tab0", rows, TCreationOrder::ControlsThenLabels));
    auto window = makeWindow<TNoSignalForm>();

    auto* tabs = qobject_cast<QTabWidget*>(window->widget(QString::fromLatin1(kTabWidget)));
    QVERIFY(tabs);
    QCOMPARE(tabs->geometry(), QRect(0, 0, 400, 300));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0), window->widget("tab0"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("PAGE"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("SECOND"));
    QVERIFY(window->widgets().faults.isEmpty());

    // Field 5 right of and 16 below its label, fader 75 right of the label on the field's line.
    QCOMPARE(window->widget("l0")->geometry(), QRect(15, 8, 80, 16));
    QCOMPARE(window->widget("f0")->geometry(), QRect(20, 24, 60, 16));
    QCOMPARE(window->widget("d0")->geometry(), QRect(90, 24, 55, 16));
    QVERIFY(!window->widget("d1"));
    QCOMPARE(qobject_cast<QLabel*>(window->widget("l0"))->text(), QStringLiteral("Time"));
    QCOMPARE(qobject_cast<QLabel*>(window->widget("l1"))->text(), QStringLiteral("StaticText"));
    QCOMPARE(qobject_cast<QLabel*>(window->widget("l2"))->text(), QString::fromLatin1(kTime));
    for (const char* name : {"f0", "d0", "f2", "d2"})
        QCOMPARE(addressOf(window->widget(name)), QString::fromLatin1(kTime));
    QCOMPARE(addressOf(window->widget("f1")), QString::fromLatin1(kTimeMode));

    // Controls first, then the labels, in row order.
    QStringList order;
    // children() returns the widgets in the order in which they were created, and key() turns each
    // pointer back into its row name. The order matters beyond this test, because the search for
    // labels follows it.
    for (QObject* child : window->widget("tab0")->children())
        order << window->widgets().byName.key(qobject_cast<QWidget*>(child));
    QCOMPARE(order, (QStringList{"f0", "d0", "f1", "f2", "d2", "l0", "l1", "l2"}));

    // The standard look of value fields and faders.
    auto* field = qobject_cast<CTextSlider*>(window->widget("f0"));
    // This is the same colour that the compare mode test takes as the normal state of a value
    // field, so a change of the standard look affects both tests.
    QCOMPARE(field->palette().color(field->foregroundRole()), QColor(0, 255, 255));
    QCOMPARE(field->tableId(), 0);
    QVERIFY(field->useTableId());
    QVERIFY(field->clickStepping());
    QVERIFY(field->enableFocusRect());
    auto* fader = qobject_cast<CFader*>(window->widget("d0"));
    QCOMPARE(fader->orientation(), Qt::Horizontal);
    QCOMPARE(fader->tableId(), 0);
    QCOMPARE(fader->focusColor(), QColor(155, 255, 255));
}

// The test class is declared in this source file, so the moc output has to be included below it;
// otherwise the code generated for Q_OBJECT would be missing when linking.
QTEST_MAIN(TestDetailDialogsFrame)
#include "tst_detaildialogsframe.moc"
