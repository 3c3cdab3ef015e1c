// The drum key detail dialog (editor 28): its form as data (widgets by class, the 23 name
// labels, the pairs, Output Select switched off), the key it binds and follows (beside the drum
// key editor that chooses it), the wave or voice display by wave type, the voice text, the
// sends hidden with the insertion switch, compare mode and the selectors it opens.

#include "detailwindowrig.h"
#include "drumkeydetail.h"
#include "drumkeyrig.h"
#include "fakememapi.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "moduleguids.h"
#include "textslider.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The console calls below take block, parameter and key in that order, while a message puts the
// key in the middle: parameter 0x20 of key 12 in this block travels as 47 0C 20.
constexpr short kKeyBlock = 0x47;
constexpr short kEQBlock = 0x4A;
constexpr short kWaveTypeParam = 1;
constexpr short kVoiceNumberParam = 8;
constexpr short kInsEffSwitchParam = 0x11;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The widget must be a QLabel or derive from it, as CHotspotLabel does, because the result of the
// cast is used unchecked.
QString text(QWidget* label)
{
    return qobject_cast<QLabel*>(label)->text();
}

// Asks isHidden() rather than isVisible(), because many tests never show the window and
// isVisible() is false while a parent is hidden. A missing widget counts as not shown.
bool shown(QWidget* widget)
{
    return widget && !widget->isHidden();
}

// A drum voice in the edit buffer before the window is bound.
void loadDrumVoice(IQuarnVoiceData& data)
{
    data.loadToEditBuffer(kDrumUserBank, 0, false);
}

// The detail window with its console, simulated instrument and recorded output. The false given to
// the base leaves the binding to this constructor, so a test can prepare the voice data first and
// see what the window makes of it.
struct DrumDetailRig : DetailWindowRig {
    // before runs with the console just before the window is bound.
    explicit DrumDetailRig(const std::function<void(IQuarnVoiceData&)>& before = loadDrumVoice)
        : DetailWindowRig(Detail::kDrumVoice.own, false)
    {
        if (before)
            before(data());
        // Binding comes last: the window takes its key and its names from what the voice data
        // holds at this moment.
        bind();
    }
    DrumKeyDetail* detail() const { return qobject_cast<DrumKeyDetail*>(window.get()); }
    // Bound controls and notifiers of the window on another key than the one given.
    QStringList offKey(int key) const
    {
        // An empty result means that every ready proxy sits on the key. The search goes through
        // QObject children, not just widgets, so notifiers are found too; proxies that are not
        // ready are passed over.
        QStringList off;
        for (QObject* object : window->findChildren<QObject*>()) {
            auto* proxy = dynamic_cast<TMemProxy*>(object);
            if (proxy && proxy->memAPIReady() && proxy->channel != key)
                off << proxy->namedAddress();
        }
        return off;
    }
};

// The labels that take their text from a parameter's name. textLabel2300 is left out because it
// belongs to Output Select, which has no address.
const QStringList kNameLabels{
    "textLabel2292", "textLabel2293", "textLabel2294", "textLabel2295", "textLabel2296",
    "textLabel2297", "textLabel2298", "textLabel2299", "textLabel2303", "textLabel2304",
    "textLabel2305", "textLabel2306", "textLabel2307", "textLabel2344", "textLabel2345",
    "textLabel2346", "textLabel2347", "textLabel2348", "textLabel2349", "textLabel2350",
    "textLabel2351", "textLabel2352", "textLabel2353"};

} // namespace

// The tests build their own window and console, so no key, written value or compare mode carries
// over from one to the next. Most use DrumDetailRig; the last one uses a fake console that has no
// voice data.
class TestDrumKeyDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // The form as data
    void bareFormHoldsItsWidgets();
    void nameLabelsAndPairs();

    // The key
    void opensOnKeyZeroBeforeAnyKeyIsChosen_data();
    void opensOnKeyZeroBeforeAnyKeyIsChosen();
    void followsTheKeyChosenOnTheDrumKeyEditor();
    void channelsThatAreNoKeyAreIgnored_data();
    void channelsThatAreNoKeyAreIgnored();

    // Displays
    void waveTypeChoosesTheDisplay_data();
    void waveTypeChoosesTheDisplay();
    void voiceDisplayNumbersProgramsFromOne_data();
    void voiceDisplayNumbersProgramsFromOne();
    void insertionSwitchHidesTheSendsInBothWindows_data();
    void insertionSwitchHidesTheSendsInBothWindows();
    void displaysOpenTheirSelectorsUnlessComparing();
    void withoutVoiceDataNothingIsBound();
};

// ---- the form as data

void TestDrumKeyDetail::bareFormHoldsItsWidgets()
{
    // Built without a console, so what is checked here comes from the form's data alone; that is
    // also why the address table must still be empty further down.
    DrumKeyDetail form;
    QCOMPARE(form.objectName(), QStringLiteral("DrumKeyDetail"));
    QCOMPARE(form.windowTitle(), QStringLiteral("DrumKey Detail"));
    QCOMPARE(form.minimumSize(), QSize(487, 339));
    QCOMPARE(form.maximumSize(), QSize(487, 339));
    QCOMPARE(form.widgets().faults, QStringList());
    // Counts by the exact class, so a CHotspotLabel is not counted among the QLabels although it
    // is one. There are 29 text sliders to 28 faders because cTextSlider2251 has no fader.
    QMap<QString, int> classes;
    for (QWidget* widget : form.widgets().byName)
        ++classes[QString::fromLatin1(widget->metaObject()->className())];
    const QMap<QString, int> expected{{"QTabWidget", 1}, {"QWidget", 2},      {"QFrame", 5},
                                      {"QLabel", 36},    {"CTextSlider", 29}, {"CFader", 28},
                                      {"CPopup", 2},     {"CHotspotLabel", 2}};
    QCOMPARE(classes, expected);
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("OSCILLATOR"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("PARAMETER"));
    QVERIFY(form.addressLookupTable.empty());

    // Output Select is switched off: hidden, unnamed, unbound.
    QVERIFY(form.widget("textLabel2300")->isHidden());
    QCOMPARE(text(form.widget("textLabel2300")), QString());
    for (const char* name : {"cTextSlider2276", "cFader2277"}) {
        QVERIFY(form.widget(name)->isHidden());
        QCOMPARE(dynamic_cast<TMemProxy*>(form.widget(name))->namedAddress(), QString());
    }
    QCOMPARE(form.widget("cTextSlider2282")->geometry(), QRect(329, 174, 60, 16));
    QCOMPARE(form.widget("cFader2283")->geometry(), QRect(400, 174, 55, 16));
    QCOMPARE(form.widget("cFader2263")->geometry(), QRect(90, 237, 55, 16));
    QCOMPARE(form.widget("cDrumVoiceSelect2253")->geometry(), QRect(44, 65, 108, 32));
    QCOMPARE(qobject_cast<CHotspotLabel*>(form.widget("cDrumVoiceSelect2253"))->hotButtons(),
             Qt::LeftButton | Qt::RightButton);
    // Made in the order of their numbers, which is the focus order.
    QWidget* page = form.widget("tab0");
    // findChildren returns direct children in the order they were added to the page, so comparing
    // positions compares the order of creation.
    const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(children.indexOf(form.widget("cPullDownMenu2250")) <
            children.indexOf(form.widget("cTextSlider2251")));
    QVERIFY(children.indexOf(form.widget("cTextSlider2286")) <
            children.indexOf(form.widget("textLabel2288")));
}

void TestDrumKeyDetail::nameLabelsAndPairs()
{
    DrumDetailRig bound;
    QStringList entered;
    for (const auto& [label, address] : bound.detail()->addressLookupTable) {
        entered << label;
        QVERIFY2(address.startsWith(QLatin1String("FEkDrumKey")), qPrintable(address));
    }
    // Only the expected list is sorted; the table has to yield its labels in sorted order by
    // itself for the comparison to hold.
    QStringList expected = kNameLabels;
    expected.sort();
    QCOMPARE(entered, expected);
    QCOMPARE(text(bound.member("textLabel2297")), QStringLiteral("Pan"));
    QCOMPARE(text(bound.member("textLabel2352")).isEmpty(), false);

    DetailDialogsPopulationHelper* helper = bound.helper();
    QWidget* oscillator = bound.member("tab0");
    // This field has a label but no fader, so it is checked by itself here and passed over in the
    // loop below.
    QCOMPARE(helper->labelOf(oscillator, bound.member("cTextSlider2251")),
             bound.member<QLabel>("textLabel2308"));
    int rows = 0;
    for (const char* pageName : {"tab0", "tab0_2"}) {
        QWidget* page = bound.member(pageName);
        for (auto* field : page->findChildren<CTextSlider*>(Qt::FindDirectChildrenOnly)) {
            const QString name = rowName(field);
            if (name == QLatin1String("cTextSlider2251"))
                continue;
            // "cTextSlider" has 11 letters, so the rest of the name is the number. A pair has
            // neighbouring numbers: cTextSlider2282 gives 2282 and so cFader2283.
            const int number = name.mid(11).toInt();
            QWidget* fader = bound.detail()->widget(QStringLiteral("cFader%1").arg(number + 1));
            QVERIFY2(fader, qPrintable(name + QLatin1Char('/') + QString::number(number)));
            QLabel* label = helper->labelOf(page, field);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(helper->labelOf(page, fader), label);
            // The label stands just above its field and slightly to the left: 4 or 5 pixels across
            // and 16 or 17 down from label to field.
            QVERIFY(field->x() - label->x() == 5 || field->x() - label->x() == 4);
            QVERIFY(field->y() - label->y() == 16 || field->y() - label->y() == 17);
            // Counted before the Output Select check, so that pair is part of the 28 although its
            // address is not tested. The total also catches a loop that found no fields.
            ++rows;
            if (name == QLatin1String("cTextSlider2276"))
                continue;
            // Every address resolves in the installed definition set.
            QVERIFY2(field->memAPIReady(), qPrintable(field->namedAddress()));
            // Field and fader must share one address, so that both stand for the same parameter.
            QVERIFY(dynamic_cast<TMemProxy*>(fader)->memAPIReady());
            QCOMPARE(dynamic_cast<TMemProxy*>(fader)->namedAddress(), field->namedAddress());
        }
    }
    QCOMPARE(rows, 28);
    // Output Select stays hidden through the refreshes.
    helper->slotUpdateTabs();
    QVERIFY(!shown(bound.member("textLabel2300")));
    QVERIFY(!shown(bound.member("cTextSlider2276")));
}

// ---- the key

void TestDrumKeyDetail::opensOnKeyZeroBeforeAnyKeyIsChosen_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("none chosen") << 0;
    QTest::newRow("below the keys") << -1;
    QTest::newRow("above the keys") << 73;
}

// A current key outside 0 to 72 must not reach the controls. With 73 set beforehand, the window
// binds to key 0 and the voice data reads 0 as well, so the two agree from the start.
void TestDrumKeyDetail::opensOnKeyZeroBeforeAnyKeyIsChosen()
{
    QFETCH(int, current);
    // The key is set after the voice is loaded, so it is the last thing done before the window is
    // bound.
    DrumDetailRig bound([current](IQuarnVoiceData& data) {
        loadDrumVoice(data);
        data.setCurrDrumKeyChannel(current);
    });
    QCOMPARE(bound.detail()->boundKey(), 0);
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 0);
    QCOMPARE(bound.offKey(0), QStringList());
    QVERIFY(bound.detail()->waveNumberNotifier && bound.detail()->eqTypeNotifier);
    QCOMPARE(bound.detail()->waveNumberNotifier->channel, short(0));
}

// The editor and the detail window share the console and the services but do not know each other
// here: a key played in the editor has to reach the dialog through what they share.
void TestDrumKeyDetail::followsTheKeyChosenOnTheDrumKeyEditor()
{
    // Declared first and so destroyed last, after the editor and the rig.
    TDrumKeyPictures pictures;
    DrumDetailRig bound;
    // Declared after the rig, so it is gone before the services and the console it was given.
    DrumKeyIEditorExtensions editor{nullptr, nullptr, nullptr, {}, &bound.services};
    editor.EX_postInitialize(bound.api());
    // Key 12 (note 36) has a parametric EQ; key 0 a two-band one.
    bound.api()->MAPI_setIndParam(kEQBlock, 0, 0, 0, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kEQBlock, 0, 12, 1, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    // Key 12 already has the other EQ type at this point, so the name must come from the bound key
    // and not from the latest write.
    QCOMPARE(text(bound.member("textLabel2292")), QStringLiteral("Low Freq"));

    // kbdOn takes a note, not a key: note 24 is key 0, so 36 gives 36 - 24 = 12.
    editor.kbdOn(36);
    QCOMPARE(bound.detail()->boundKey(), 12);
    QCOMPARE(bound.offKey(12), QStringList());
    // The names follow the key.
    QCOMPARE(text(bound.member("textLabel2292")), QStringLiteral("Freq"));
    QCOMPARE(text(bound.member("textLabel2296")), QStringLiteral("Q"));
    // The parametric EQ uses fewer rows than the two-band one, so a row it does not need goes
    // away, label and field together.
    QVERIFY(!shown(bound.member("textLabel2294")) && !shown(bound.member("cTextSlider2260")));

    // A step of the level field writes key 12's level (47 0C 20).
    bound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    auto* level = bound.member<CTextSlider>("cTextSlider2266");
    // End comes first so that Home is a real change whatever level the voice had. Its message is
    // then cleared, which leaves two: Home sends 00, and the click near the field's top edge steps
    // up to 01.
    QTest::keyClick(level, Qt::Key_End);
    bound.port.messages.clear();
    QTest::keyClick(level, Qt::Key_Home);
    QTest::mouseClick(level, Qt::LeftButton, {}, QPoint(level->width() / 2, 2));
    QCOMPARE(bound.port.messages,
             (QList<QByteArray>{hex("f043107f00470c2000f7"), hex("f043107f00470c2001f7")}));
    // The instrument received both messages, so it holds the value of the last one.
    QCOMPARE(bound.sim.ParameterBytes(0, hex("470c20")), hex("01"));
}

void TestDrumKeyDetail::channelsThatAreNoKeyAreIgnored_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("-1") << -1;
    QTest::newRow("73") << 73;
}

// Starts from key 5, not 0, to tell ignoring a channel from falling back to key 0. Once bound, the
// window stays where it is on -1 or 73, whereas the same values found at binding lead to key 0.
void TestDrumKeyDetail::channelsThatAreNoKeyAreIgnored()
{
    QFETCH(int, channel);
    DrumDetailRig bound;
    bound.data().setCurrDrumKeyChannel(5);
    QCOMPARE(bound.detail()->boundKey(), 5);
    bound.data().setCurrDrumKeyChannel(channel);
    QCOMPARE(bound.detail()->boundKey(), 5);
    QCOMPARE(bound.offKey(5), QStringList());
    QVERIFY(shown(bound.member("cTextSlider2266")));
}

// ---- displays

void TestDrumKeyDetail::waveTypeChoosesTheDisplay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("voice");
    QTest::newRow("wave") << 0 << false;
    QTest::newRow("voice") << 1 << true;
    QTest::newRow("other") << 2 << false;
}

void TestDrumKeyDetail::waveTypeChoosesTheDisplay()
{
    QFETCH(int, type);
    QFETCH(bool, voice);
    DrumDetailRig bound;
    // The wave type as the key's notifier reports it (2 is no value the console stores).
    TFixedNotifier waveType(kKeyBlock, kWaveTypeParam, 0);
    // Type 2 must give the wave display: the voice display is for type 1 alone, and any other
    // value counts as a wave.
    waveType.value = type;
    bound.detail()->waveTypeNotifier = &waveType;
    // The argument stays 0 for all three rows, so the slot has to read the type from the notifier
    // and not from what it is passed.
    bound.detail()->cPullDownMenu2250_slotWaveTypeChanged(0);
    QCOMPARE(shown(bound.member("cDrumVoiceSelect2253")), voice);
    QCOMPARE(shown(bound.member("textLabel2289")), voice);
    QCOMPARE(shown(bound.member("cWaveLabel2252")), !voice);
    QCOMPARE(shown(bound.member("textLabel2288")), !voice);
    // The notifier is a local of this test that dies before the window does, so the window must
    // not keep its address.
    bound.detail()->waveTypeNotifier = nullptr;

    // Through the console: a wave shows its name.
    bound.api()->MAPI_setIndParam(kKeyBlock, kWaveTypeParam, 0, 0, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kKeyBlock, 6, 0, 5, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    QCOMPARE(text(bound.member("cWaveLabel2252")), QStringLiteral("BD 006"));
}

void TestDrumKeyDetail::voiceDisplayNumbersProgramsFromOne_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("number");
    QTest::newRow("0") << 0 << "001";
    QTest::newRow("5") << 5 << "006";
    QTest::newRow("127") << 127 << "128";
}

// Programs count from 0 in the console and from 1 in the text, padded to three digits. Both
// windows have to apply this alike.
void TestDrumKeyDetail::voiceDisplayNumbersProgramsFromOne()
{
    QFETCH(int, program);
    QFETCH(QString, number);
    TDrumKeyPictures pictures;
    DrumDetailRig bound;
    DrumKeyIEditorExtensions editor{nullptr, nullptr, nullptr, {}, &bound.services};
    editor.EX_postInitialize(bound.api());
    bound.api()->MAPI_setIndParam(kKeyBlock, kWaveTypeParam, 0, 1, ~0u, IMemAPI::ePostNothing);
    // Bank 3F 10 (the first normal preset bank).
    bound.api()->MAPI_setIndParam(kKeyBlock, kVoiceNumberParam, 0, 0x3F1000 | program, ~0u,
                                  IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    const QString shownText = text(bound.member("cDrumVoiceSelect2253"));
    // Just the first line is compared with a fixed text; the whole text, with what follows the
    // line break, is compared with the editor's below.
    QCOMPARE(shownText.section(QLatin1Char('\n'), 0, 0), QStringLiteral("NP1 %1 --").arg(number));
    // The drum key editor shows the same text.
    QCOMPARE(editor.member<CHotspotLabel>(QStringLiteral("cHotspotLabelDrumKeyVoiceType"))->text(),
             shownText);
}

void TestDrumKeyDetail::insertionSwitchHidesTheSendsInBothWindows_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("thru") << 0;
    QTest::newRow("insertion A") << 1;
    QTest::newRow("insertion B") << 2;
}

// Any insertion routing, A or B, hides the sends, and thru brings them back. The row for 0 writes
// 1 and then 0; the rows for 1 and 2 write 0 first.
void TestDrumKeyDetail::insertionSwitchHidesTheSendsInBothWindows()
{
    QFETCH(int, value);
    TDrumKeyPictures pictures;
    DrumDetailRig bound;
    DrumKeyIEditorExtensions editor{nullptr, nullptr, nullptr, {}, &bound.services};
    editor.EX_postInitialize(bound.api());
    // From the other routing first, so that the change is seen.
    bound.api()->MAPI_setIndParam(kKeyBlock, kInsEffSwitchParam, 0, value == 0 ? 1 : 0, ~0u,
                                  IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kKeyBlock, kInsEffSwitchParam, 0, value, ~0u,
                                  IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    for (const char* send : {"textLabel2303", "cTextSlider2278", "cFader2279", "textLabel2304",
                             "cTextSlider2280", "cFader2281"})
        QVERIFY2(shown(bound.member(send)) == (value == 0), send);
    // The editor's own send controls must follow the same parameter, although the change was made
    // in neither window.
    for (const char* send : {"DrumKeyReverb", "DrumKeyChorus"})
        QCOMPARE(shown(editor.member(QString::fromLatin1(send))), value == 0);
    // A row that comes back must have its name again, not just be unhidden.
    if (value == 0)
        QCOMPARE(text(bound.member("textLabel2303")), QStringLiteral("Reverb Send"));
}

// Wave and voice display take turns, so the wave type is set before each is clicked. Three clicks
// lead to two selectors: the right and the left button open one, the middle button does not.
void TestDrumKeyDetail::displaysOpenTheirSelectorsUnlessComparing()
{
    DrumDetailRig bound;
    bound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    bound.api()->MAPI_setIndParam(kKeyBlock, kWaveTypeParam, 0, 0, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    QWidget* wave = bound.member("cWaveLabel2252");
    QTest::mouseClick(wave, Qt::RightButton, {}, QPoint(5, 5));
    bound.api()->MAPI_setIndParam(kKeyBlock, kWaveTypeParam, 0, 1, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    QWidget* voice = bound.member("cDrumVoiceSelect2253");
    QVERIFY(voice->isVisible());
    QTest::mouseClick(voice, Qt::LeftButton, {}, QPoint(100, 25));
    QTest::mouseClick(voice, Qt::MiddleButton, {}, QPoint(100, 25));
    QCOMPARE(
        bound.services.openedIds(),
        (QList<QPair<QUuid, int>>{{DialogsModule::guid, DialogsModule::kDrumKeyWaveEditor},
                                  {DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor}}));

    bound.data().setCompareMode(true);
    QVERIFY(!voice->isEnabled() && !wave->isEnabled());
    // Emptied so that the check below sees nothing but the click made in compare mode.
    bound.services.opened.clear();
    QTest::mouseClick(voice, Qt::LeftButton, {}, QPoint(100, 25));
    QVERIFY(bound.services.opened.isEmpty());
    bound.data().setCompareMode(false);
    QVERIFY(voice->isEnabled() && wave->isEnabled());
}

void TestDrumKeyDetail::withoutVoiceDataNothingIsBound()
{
    // A console whose document object is no voice data: the dialog binds no key and makes no
    // notifier; a key change reaching it moves it without asking for compare mode; nothing is
    // written.
    CFakeMemAPI console;
    // The window is built directly here, without the rig, so the test registers the add-on's
    // images itself. The inner block destroys the window before they are released and before the
    // writes are checked, so a write made on closing would count too.
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    {
        DetailDialogsIEditorExtensions<DrumKeyDetail> window(
            nullptr, nullptr, DetailDialogsPopulationHelper::DrumVoice, nullptr, "Drum Key");
        window.EX_postInitialize(&console);
        // -1 stands for no key bound yet.
        QCOMPARE(window.boundKey(), -1);
        QVERIFY(!window.waveNumberNotifier);
        // Despite its name the slot takes a key, not a note: 3 binds key 3 with no offset taken
        // off.
        window.slotNoteChanged(3);
        QCOMPARE(window.boundKey(), 3);
        // Both slots run with no voice data behind them and must return without showing anything,
        // so the voice text stays empty.
        window.cPullDownMenu2250_slotWaveTypeChanged(0);
        window.slotVoiceChanged(0);
        QCOMPARE(text(window.widget("cDrumVoiceSelect2253")), QString());
    }
    qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    QVERIFY(console.writes().isEmpty());
}

// QTEST_MAIN makes the application object that widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDrumKeyDetail)
#include "tst_drumkeydetail.moc"
