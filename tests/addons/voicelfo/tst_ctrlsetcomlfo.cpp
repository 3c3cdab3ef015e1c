// The Common LFO window against the console: the form (classes, places, addresses, the focus
// chain), the bound controls, the two element switch matrices and their bit fields, the
// caption, compare mode, the tempo-sync rewrite of a new edit buffer, the speed fields that
// tempo sync shows, the value lists, the user LFO button, and the window without a console.

#include "comlforig.h"
#include "commonlfo.h"
#include "ctrlset_comlforows.h"
#include "ctrlsetrows.h"
#include "dial.h"
#include "fakememapi.h"
#include "moduleguids.h"
#include "onoffbutton.h"
#include "popup.h"
#include "radiobutton.h"
#include "simplenotifier.h"
#include "textslider.h"

#include <QSignalSpy>
#include <QTest>

namespace Form = NS_CtrlSetComLFOForm;

namespace {

// Messages are compared as raw bytes, so expectations are written as hex text. In
// "f043107f0040050d007ff7" the bytes 40 05 0d are the parameter's address, 00 7f its value and f7
// ends the message.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Element parameters (block 41, channel = element - 1) and the common LFO's (40 06).
constexpr short kElement = 0x41;
// These are the last address byte of an element's two switch fields: element 3's controller-set
// field goes out as 41 02 18, and element 2's LFO field as 41 01 1a.
constexpr short kControllerSetField = 0x18, kLFOField = 0x1A;
constexpr short kCommon = 0x40;
// The channel is the middle address byte of a common parameter: 40 05 xx belongs to the controller
// sets, 40 06 xx to the common LFO.
constexpr short kControllerChannel = 0x05, kLFOChannel = 0x06;
constexpr short kTempoSync = 4;

void setTempoSync(IMemAPI* api, int value)
{
    // The call takes block, parameter, channel, while the address in a message reads block,
    // channel, parameter. Swapping the two shorts still compiles and addresses something else.
    api->MAPI_setIndParam(kCommon, kTempoSync, kLFOChannel, value, ~0u, IMemAPI::ePostMarkSendDirty);
}
int tempoSync(IMemAPI* api)
{
    // This reads the value the console holds, not what a control shows, so it tells whether a
    // write really arrived.
    return api->MAPI_getIndParam(kCommon, kTempoSync, kLFOChannel, false, nullptr);
}

// Elements count from 1 here, as in the controls' names, and channels from 0: element 3 is written
// on channel 2. The write goes straight to the console, so to the window it is a change from
// outside.
void setField(IMemAPI* api, short field, int element, int value)
{
    api->MAPI_setIndParam(kElement, field, short(element - 1), value, ~0u,
                          IMemAPI::ePostMarkSendDirty);
}

// The counterpart of setField, with the same shift from element to channel. It returns the whole
// field, including bits that have no switch.
int field(IMemAPI* api, short param, int element)
{
    return api->MAPI_getIndParam(kElement, param, short(element - 1), false, nullptr);
}

// On states of a matrix, element by element, bit by bit.
QList<bool> switchStates(const CSwitchMatrix& matrix)
{
    // The order has to match statesOf: the element is the outer loop and the bit the inner one, so
    // the two lists can be compared directly.
    QList<bool> states;
    for (int element = 0; element < CSwitchMatrix::kElements; ++element)
        for (int bit = 0; bit < matrix.bits(); ++bit)
            states << matrix.switchAt(element, bit)->isChecked();
    return states;
}

// The states the four fields give.
QList<bool> statesOf(const QList<int>& fields, int bits)
{
    // Bit 0 comes first. With three bits, {0x05, 0, 0, 0x02} gives on, off, on for element 1, six
    // times off for elements 2 and 3, then off, on, off for element 4.
    QList<bool> states;
    for (int value : fields)
        for (int bit = 0; bit < bits; ++bit)
            states << bool((value >> bit) & 1);
    return states;
}

// An empty result has several causes: the widget is no TMemProxy, it is one without an address, or
// the pointer is null.
QString addressOf(QWidget* widget)
{
    auto* proxy = dynamic_cast<TMemProxy*>(widget);
    return proxy ? proxy->namedAddress() : QString();
}

// A click as the user makes it; a switch's tracking look has ended when it returns.
void click(QWidget* widget)
{
    // The wait below runs the event loop until the delay is over. If it times out, the macro
    // leaves only this helper; the calling test goes on with the failure already recorded.
    QTest::mouseClick(widget, Qt::LeftButton);
    if (auto* button = qobject_cast<COnOffButton*>(widget))
        QTRY_VERIFY(!button->clickDelayRunning());
}

// Emits a signal of the console's document object, as the console does.
template <class... Args>
void emitDocument(IMemAPI* api, const char* signal, Args... args)
{
    // The signal is looked up by its name at run time, so a misspelt name or an argument of the
    // wrong type shows up here as a failure and not when compiling. Argument types must match
    // exactly, which is why callers wrap them in Q_ARG.
    QVERIFY(QMetaObject::invokeMethod(api->MAPI_qself(), signal, Qt::DirectConnection, args...));
}

} // namespace

// Tests that need a window build their own, mostly through ComLFORig, which comes with a console,
// a recording MIDI port and recorded service calls. They therefore don't depend on the order they
// run in. A slot ending in _data supplies the rows for the slot of the same name.
class TestCtrlSetComLFO : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // The form.
    void buildsEveryControlOfItsFamilies();
    void fixedSizeAndName();
    void controlsSitAtTheirRowsPlaces_data();
    void controlsSitAtTheirRowsPlaces();
    void focusChainRunsRowByRow_data();
    void focusChainRunsRowByRow();
    void boundAddressesResolve();

    // Bound controls.
    void knobAndFieldOfARowEditOneParameter();
    void sourceValues_data();
    void sourceValues();
    void sourceButtonWritesItsRowOnly();
    void elementControlsAddressElementsAbsolutely();
    void valueListsCarryTheDisplayTexts();

    // Switch matrices.
    void mergedField_data();
    void mergedField();
    void switchWritesItsElementOnly();
    void bitsAboveTheSwitchesAreKept_data();
    void bitsAboveTheSwitchesAreKept();
    void consoleChangeRefreshesEverySwitchAndWritesNothing();

    // Caption, compare mode, edit buffer loads.
    void caption_data();
    void caption();
    void captionWithoutVoiceDataStays();
    void compareModeLocksSwitchesAndSelectors();
    void windowOpenedInCompareModeStartsLocked();
    void editBufferLoadRewritesTempoSync_data();
    void editBufferLoadRewritesTempoSync();
    void speedFieldsFollowTempoSync();
    void userLFOButtonAsksForTheUserLFOEditor();
    void withoutAConsoleNothingBinds();
    void destroyedWindowStopsWatchingTempoSync();
};

// ---- the form --------------------------------------------------------------------------------

void TestCtrlSetComLFO::buildsEveryControlOfItsFamilies()
{
    CtrlSet_ComLFO window;
    // The two lists are joined into the failure text, so a failing run names the rows concerned.
    QVERIFY2(window.formWidgets().unregistered.isEmpty(), qPrintable(window.formWidgets().unregistered.join(", ")));
    QVERIFY2(window.formWidgets().faults.isEmpty(), qPrintable(window.formWidgets().faults.join(", ")));
    QCOMPARE(Form::rows().size(), size_t(153));
    // The five families counted below come to 9 + 24 + 17 + 37 + 60 = 147. With 153 rows and six
    // class names, the sixth family has the remaining 6 rows.
    QMap<QString, int> families;
    for (const NS_Forms::TFormRow& row : Form::rows()) {
        QVERIFY2(window.member(row.name), qPrintable(row.name));
        ++families[row.className];
    }
    QCOMPARE(families.value("CDial"), 9);
    QCOMPARE(families.value("CTextSlider"), 24);
    QCOMPARE(families.value("CPopup"), 17);
    // Six controller sets and three LFO destinations for four elements make 24 + 12 = 36 switches;
    // the user LFO button is the 37th.
    QCOMPARE(families.value("COnOffButton"), 37);
    // Six source rows of ten buttons each.
    QCOMPARE(families.value("CRadioButton"), 60);
    QCOMPARE(families.size(), 6);
    // The first controls made, and the last: the sixth source group's buttons.
    QCOMPARE(Form::rows()[0].name, QStringLiteral("cDial1_2_2_2_2"));
    QCOMPARE(Form::rows()[1].name, QStringLiteral("CCtrlDepth_3"));
    QCOMPARE(Form::rows()[152].name, QStringLiteral("CSetAS2_6"));
    // The families' settings.
    auto* knob = window.member<CDial>("cDial1");
    QCOMPARE(knob->nSubImages(), 29);
    QCOMPARE(knob->focusColor(), QColor(155, 255, 255));
    QVERIFY(knob->transparent());
    auto* field = window.member<CTextSlider>("CCtrlDepth");
    QVERIFY(field->useTableId() && field->clickStepping() && field->greyOnDisable());
    QCOMPARE(field->palette().color(field->foregroundRole()), QColor(0, 255, 255));
    QCOMPARE(window.member<CPopup>("cPullDownMenu1_4")->columnsCount(), 7);
    QCOMPARE(window.member<CPopup>("cPullDownMenu1_7_2")->columnsCount(), 1);
    QCOMPARE(window.member<CPopup>("cPullDownMenu1_7_2")->buttonTextColor(), QColor(0, 255, 255));
    auto* elementSwitch = window.member<COnOffButton>("CSetEl3_5");
    QCOMPARE(elementSwitch->focusColor(), QColor(212, 255, 254));
    QCOMPARE(elementSwitch->nSubImages(), 3);
    auto* userLFO = window.member<COnOffButton>(Form::kUserLFOButton);
    QVERIFY(userLFO->invertedLogic());
    // An invalid colour means that no focus colour was set for this button, unlike the element
    // switches checked above.
    QVERIFY(!userLFO->focusColor().isValid());
    // A source button's on value is the parameter value it stands for, not its position in the
    // row.
    QCOMPARE(window.member<CRadioButton>("CSetRB_4")->onValue(), 6);
}

void TestCtrlSetComLFO::fixedSizeAndName()
{
    CtrlSet_ComLFO window;
    QCOMPARE(window.objectName(), QStringLiteral("CtrlSet_ComLFO"));
    QCOMPARE(window.size(), QSize(585, 419));
    QCOMPARE(window.minimumSize(), QSize(585, 419));
    QCOMPARE(window.maximumSize(), QSize(585, 419));
    // QWidget clamps a resize to the minimum and maximum sizes. As both are 585 x 419, the request
    // changes nothing.
    window.resize(700, 500);
    QCOMPARE(window.size(), QSize(585, 419));
    // The constructor's second argument replaces the default object name checked above.
    CtrlSet_ComLFO named(nullptr, "lfo");
    QCOMPARE(named.objectName(), QStringLiteral("lfo"));
}

void TestCtrlSetComLFO::controlsSitAtTheirRowsPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The rows' formulas and the pixels the panel moves.
    QTest::newRow("set 1 knob") << "cDial1" << QRect(309, 34, 26, 26);
    // One pixel left of the knobs of sets 1 and 4, so a formula for the column alone would not
    // give this place.
    QTest::newRow("set 3 knob") << "cDial1_2_2" << QRect(308, 93, 26, 26);
    QTest::newRow("set 4 knob") << "cDial1_2_2_2" << QRect(309, 125, 26, 26);
    QTest::newRow("set 1 pop-up") << "cPullDownMenu1" << QRect(344, 42, 69, 13);
    QTest::newRow("set 5 pop-up") << "cPullDownMenu1_5" << QRect(341, 162, 69, 13);
    QTest::newRow("set 6 depth") << "CCtrlDepth_6" << QRect(279, 192, 25, 13);
    QTest::newRow("set 4 group") << "buttonGroupCSet4" << QRect(30, 132, 239, 13);
    // Geometry is relative to the parent, here the source group and not the window, hence the y of
    // 0. The button ends at 216 + 23 = 239, which is the width of the group in the row above.
    QTest::newRow("set 6 last source") << "CSetAS2_6" << QRect(216, 0, 23, 13);
    QTest::newRow("set 1 element 1") << "CSetEl1" << QRect(424, 41, 35, 13);
    QTest::newRow("set 6 element 4") << "CSetEl4_6" << QRect(538, 191, 35, 13);
    QTest::newRow("LFO 2 depth") << "CCtrlDepth_7_2" << QRect(279, 333, 25, 13);
    QTest::newRow("LFO 2 knob") << "cDial1_4" << QRect(309, 326, 26, 26);
    QTest::newRow("LFO 3 knob") << "cDial1_5" << QRect(308, 367, 26, 26);
    QTest::newRow("LFO 3 pop-up") << "cPullDownMenu1_7_3" << QRect(341, 375, 74, 13);
    QTest::newRow("LFO 3 element 2") << "CLFOEl2_3" << QRect(462, 374, 35, 13);
    QTest::newRow("element depth 1 1") << "CCtrlDepth_LFODepth1_1" << QRect(430, 306, 25, 14);
    QTest::newRow("element depth 3 4") << "CCtrlDepth_LFODepth3_4" << QRect(545, 391, 25, 14);
    QTest::newRow("phase offset 3") << "cPullDownMenu_LFOPhaseOffset_3" << QRect(505, 260, 24, 13);
    QTest::newRow("tempo speed") << "CCtrlDepth_7_4_2" << QRect(50, 370, 45, 12);
    QTest::newRow("user LFO") << "cOnOffButton1" << QRect(101, 257, 57, 16);
}

void TestCtrlSetComLFO::controlsSitAtTheirRowsPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    CtrlSet_ComLFO window;
    QCOMPARE(window.member(name)->geometry(), geometry);
    // The graph is reached through its own accessor, and its place is checked again with each data
    // row.
    QCOMPARE(window.graph()->geometry(), Form::kGraphGeometry);
    QCOMPARE(window.graph()->parentWidget(), &window);
}

void TestCtrlSetComLFO::focusChainRunsRowByRow_data()
{
    // A run lists names that must follow each other directly. The runs are chosen around the
    // joins, for example from the last switch of set 1 to the first source button of set 2.
    QTest::addColumn<QStringList>("run");
    QTest::newRow("end of set 1") << QStringList{"CSetAS2_1", "CCtrlDepth", "cDial1",
                                                 "cPullDownMenu1", "CSetEl1", "CSetEl2", "CSetEl3",
                                                 "CSetEl4", "CSetFS_2"};
    QTest::newRow("sets into the LFO")
        << QStringList{"CSetEl4_6", "cPullDownMenu1_7_4", "CCtrlDepth_7_4",
                       "cPullDownMenu1_7_4_2_2", "cPullDownMenu1_7_4_2_3",
                       "cPullDownMenu1_7_4_2_4", "CCtrlDepth_7_4_2",
                       "CCtrlDepth_LFORandomSpeedDepth", "cOnOffButton1",
                       "cPullDownMenu_LFOPhaseOffset_1"};
    QTest::newRow("LFO rows")
        << QStringList{"cPullDownMenu_LFOPhaseOffset_4", "CCtrlDepth_7", "cDial1_3",
                       "cPullDownMenu1_7", "CLFOEl1", "CLFOEl2", "CLFOEl3", "CLFOEl4",
                       "CCtrlDepth_LFODepth1_1", "CCtrlDepth_LFODepth1_2", "CCtrlDepth_LFODepth1_3",
                       "CCtrlDepth_LFODepth1_4", "CCtrlDepth_7_2"};
}

void TestCtrlSetComLFO::focusChainRunsRowByRow()
{
    QFETCH(QStringList, run);
    CtrlSet_ComLFO window;
    // The chain is six shorter than the 153 rows: the source group boxes are left out, while the
    // buttons inside them are in.
    QCOMPARE(Form::focusChain().size(), 147);
    QVERIFY(!Form::focusChain().contains("buttonGroupCSet1"));
    // A run of nine names gives eight comparisons. nextInFocusChain also returns widgets that take
    // no focus, so a stray widget between two controls would break the run.
    for (qsizetype i = 0; i + 1 < run.size(); ++i)
        QCOMPARE(window.member(run[i])->nextInFocusChain(), window.member(run[i + 1]));
}

void TestCtrlSetComLFO::boundAddressesResolve()
{
    ComLFORig bound;
    // A set, because several controls may edit one parameter; its size is the number of distinct
    // addresses.
    QSet<QString> parameters;
    int boundControls = 0;
    for (const NS_Forms::TFormRow& row : Form::rows()) {
        auto* proxy = dynamic_cast<TMemProxy*>(bound.window.member(row.name));
        // Rows without an address, such as the switches, are passed over here; the loops at the
        // end of the test check those by name.
        if (!proxy || proxy->namedAddress().isEmpty())
            continue;
        ++boundControls;
        QVERIFY2(proxy->memAPIReady(), qPrintable(row.name));
        parameters.insert(proxy->namedAddress());
    }
    // The 9 knobs, 24 fields, 17 pop-ups and 60 source buttons add up to 110.
    QCOMPARE(boundControls, 110);
    // Controls sharing an address explain the smaller number: 6 sources for 60 buttons, 9 depths
    // for a knob and a field each, 15 further fields and 17 pop-ups make 47.
    QCOMPARE(parameters.size(), 47);
    // Everything of the window that names a parameter is bound to the console: the graph, its
    // points and the window's notifiers too.
    for (QObject* child : bound.window.findChildren<QObject*>()) {
        // The cast goes across from QObject to TMemProxy and gives null for children that are no
        // proxies. Checking the API pointer as well catches a child bound to some other console.
        auto* proxy = dynamic_cast<TMemProxy*>(child);
        if (proxy && !proxy->namedAddress().isEmpty())
            QVERIFY2(proxy->memAPIReady() && proxy->memAPI() == bound.api(),
                     qPrintable(QString::fromLatin1(child->metaObject()->className()) + ' ' +
                                proxy->namedAddress()));
    }
    // The switches and the user LFO button carry no address: the window drives them.
    for (int element = 1; element <= 4; ++element) {
        for (int set = 1; set <= 6; ++set)
            QVERIFY(addressOf(bound.window.member(Form::controllerSetSwitchName(element, set))).isEmpty());
        // lfoSwitchName takes the element first. elementDepthFieldName, used further down, takes
        // the destination first; both take plain integers, so a swap would compile.
        for (int destination = 1; destination <= 3; ++destination)
            QVERIFY(addressOf(bound.window.member(Form::lfoSwitchName(element, destination))).isEmpty());
    }
    QVERIFY(addressOf(bound.member(Form::kUserLFOButton)).isEmpty());
}

// ---- bound controls --------------------------------------------------------------------------

void TestCtrlSetComLFO::knobAndFieldOfARowEditOneParameter()
{
    ComLFORig bound;
    auto* knob = bound.member<CDial>("cDial1_2_2");
    auto* field = bound.member<CTextSlider>("CCtrlDepth_3");
    // Opening the window may have sent messages. Clearing the list here lets the next comparison
    // cover the whole list and so prove that one key press sends exactly one message.
    bound.rig.port.messages.clear();
    QTest::keyClick(knob, Qt::Key_End);
    // Controller set 3's depth (40 05 0D, two bytes): the knob's maximum reaches the field.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f0040050d007ff7")});
    // The field was not touched. It follows because the console reports the new value to both
    // controls of the address.
    QCOMPARE(field->value(), 127);
    // Now the other way round: the field goes to its minimum and the knob has to follow to 0.
    QTest::keyClick(field, Qt::Key_Home);
    QCOMPARE(knob->value(), 0);
    QCOMPARE(bound.rig.port.messages.last(), hex("f043107f0040050d0000f7"));
}

void TestCtrlSetComLFO::sourceValues_data()
{
    QTest::addColumn<int>("value");
    // The name of the one button expected on. The values 2, 10 and 11 belong to no button and must
    // clear the row, not leave the former button on.
    QTest::addColumn<QString>("on"); // empty: every button of the row off
    QTest::newRow("5 FS") << 5 << "CSetFS_2";
    QTest::newRow("4 FC1") << 4 << "CSetFC1_2";
    QTest::newRow("12 FC2") << 12 << "CSetFC2_2";
    QTest::newRow("0 PB") << 0 << "CSetPB_2";
    QTest::newRow("9 AS2") << 9 << "CSetAS2_2";
    QTest::newRow("2 no button") << 2 << "";
    QTest::newRow("10 no button") << 10 << "";
    QTest::newRow("11 no button") << 11 << "";
}

void TestCtrlSetComLFO::sourceValues()
{
    QFETCH(int, value);
    QFETCH(QString, on);
    ComLFORig bound;
    // Controller set 2's source (40 05 05), changed by the console.
    bound.api()->MAPI_setIndParam(kCommon, 0x05, kControllerChannel, 1, ~0u, IMemAPI::ePostNothing);
    // The source was put to 1 just above, a value that no data row uses, so this write is a real
    // change in each row.
    bound.api()->MAPI_setIndParam(kCommon, 0x05, kControllerChannel, value, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    // The whole row is collected, so a second button left on fails as much as a missing one.
    QStringList checked;
    for (const QString& name : NS_CtrlSetForm::sourceButtonNames(2)) {
        if (bound.window.member<QAbstractButton>(name)->isChecked())
            checked << name;
    }
    // An empty name has to become an empty list. A list holding one empty string would not equal
    // it.
    QCOMPARE(checked, on.isEmpty() ? QStringList() : QStringList{on});
}

void TestCtrlSetComLFO::sourceButtonWritesItsRowOnly()
{
    ComLFORig bound;
    bound.rig.port.messages.clear();
    click(bound.member("CSetFC2_3"));
    // Set 3's source lies at 5 * (3 - 1) = 10, which is 0a in the message, and FC2 stands for 12,
    // or 0c. The source takes one data byte, where the depth takes two.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f0040050a0cf7")});
    // Sources are five parameters apart, at 0, 5, 10 and so on up to 25. The other five sets must
    // still hold 1, their starting value.
    for (short set = 1; set <= 6; ++set)
        QCOMPARE(bound.api()->MAPI_getIndParam(kCommon, short(5 * (set - 1)), kControllerChannel,
                                               false, nullptr),
                 set == 3 ? 12 : 1);
}

void TestCtrlSetComLFO::elementControlsAddressElementsAbsolutely()
{
    ComLFORig bound;
    for (int element = 1; element <= 4; ++element) {
        auto* offset = dynamic_cast<TMemProxy*>(bound.window.member(Form::phaseOffsetName(element)));
        // The channel is fixed by the element in the control's name: element 1 on channel 0,
        // element 4 on channel 3.
        QCOMPARE(offset->channel, short(element - 1));
        for (int destination = 1; destination <= 3; ++destination) {
            auto* depth = dynamic_cast<TMemProxy*>(
                bound.window.member(Form::elementDepthFieldName(destination, element)));
            QCOMPARE(depth->channel, short(element - 1));
        }
    }
    // Element 3's second LFO depth (44 02 52) and nothing of another element.
    bound.rig.port.messages.clear();
    QTest::keyClick(bound.member("CCtrlDepth_LFODepth2_3"), Qt::Key_End);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f004402527ff7")});
    // Channel 2 is element 3. The other three channels must keep their 0, which a control bound to
    // the wrong element would break.
    for (short channel = 0; channel < 4; ++channel)
        QCOMPARE(bound.api()->MAPI_getIndParam(0x44, 0x52, channel, false, nullptr),
                 channel == 2 ? 127 : 0);
}

void TestCtrlSetComLFO::valueListsCarryTheDisplayTexts()
{
    ComLFORig bound;
    // Tempo sync's two values; the wave's thirteen.
    QCOMPARE(bound.member<CPopup>("cPullDownMenu1_7_4_2_4")->labels(), QStringLiteral("Off;On"));
    // Labels are held in one string separated by semicolons, so a label containing one would count
    // twice here.
    QCOMPARE(bound.member<CPopup>("cPullDownMenu1_7_4")->labels().split(';').size(), 13);
}

// ---- switch matrices -------------------------------------------------------------------------

void TestCtrlSetComLFO::mergedField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("merged");
    // Columns are the old field, the switches' states as bits, how many bits have switches, and
    // the result. The low bits come from the switches and the others from the old field; with six
    // bits the mask is 0x3F.
    QTest::newRow("bit 4 on") << 0x01 << 0x11 << 6 << 0x11;
    // 0xC1 keeps 0xC0 above the six bits and takes 0x03 from the switches, giving 0xC3. The old
    // bit 0 is on in the result only because its switch is on.
    QTest::newRow("high bits of a controller-set field kept") << 0xC1 << 0x03 << 6 << 0xC3;
    QTest::newRow("every switch off") << 0xFF << 0x00 << 6 << 0xC0;
    // With three bits the mask is 0x07, so 0x09 loses bit 0 and keeps bit 3.
    QTest::newRow("bit 3 of an LFO field kept") << 0x09 << 0x00 << 3 << 0x08;
    QTest::newRow("switches beyond the bits ignored") << 0x00 << 0xFF << 3 << 0x07;
}

void TestCtrlSetComLFO::mergedField()
{
    QFETCH(int, field);
    QFETCH(int, on);
    QFETCH(int, bits);
    QFETCH(int, merged);
    // The function is static and depends on its arguments alone, so no window or console is built
    // here.
    QCOMPARE(CSwitchMatrix::mergedField(field, unsigned(on), bits), merged);
}

void TestCtrlSetComLFO::switchWritesItsElementOnly()
{
    ComLFORig bound([](ComLFORig& rig) {
        setField(rig.api(), kControllerSetField, 3, 0x01);
        setField(rig.api(), kControllerSetField, 1, 0x02);
    });
    // Bit n of an element's field belongs to set n + 1: 0x01 in element 3 lights its switch of set
    // 1, and 0x02 in element 1 lights its switch of set 2.
    QVERIFY(bound.member<QAbstractButton>("CSetEl3")->isChecked());
    QVERIFY(bound.member<QAbstractButton>("CSetEl1_2")->isChecked());
    bound.rig.port.messages.clear();
    // Set 5 is bit 4, or 0x10. Together with the 0x01 already in the field this makes 0x11, sent
    // to element 3 as 41 02 18 11.
    click(bound.member("CSetEl3_5"));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f0041021811f7")});
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the lists would otherwise split the macro's arguments.
    QCOMPARE((QList<int>{field(bound.api(), kControllerSetField, 1),
                         field(bound.api(), kControllerSetField, 2),
                         field(bound.api(), kControllerSetField, 3),
                         field(bound.api(), kControllerSetField, 4)}),
             (QList<int>{0x02, 0x00, 0x11, 0x00}));
    // The window must take switch changes again once a click has been handled, or the second click
    // below would not reach the console.
    QVERIFY(bound.window.acceptsSwitchChanges());
    // And off again.
    click(bound.member("CSetEl3_5"));
    QCOMPARE(bound.rig.port.messages.last(), hex("f043107f0041021801f7"));
}

void TestCtrlSetComLFO::bitsAboveTheSwitchesAreKept_data()
{
    QTest::addColumn<int>("param");
    // In the first row 0x41 has bit 6 set, above the six switches. Turning on set 2 adds 0x02 and
    // gives 0x43, with bit 6 still there.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<QByteArray>("message");
    // Element 2's fields: a bit above the six controller-set bits, and above the three LFO bits.
    QTest::newRow("controller sets") << int(kControllerSetField) << 0x41 << "CSetEl2_2"
                                     << hex("f043107f0041011843f7");
    // CLFOEl2 is bit 0, which is on in 0x09. The click therefore turns it off, and 0x08 remains,
    // the bit without a switch.
    QTest::newRow("LFO") << int(kLFOField) << 0x09 << "CLFOEl2" << hex("f043107f0041011a08f7");
}

void TestCtrlSetComLFO::bitsAboveTheSwitchesAreKept()
{
    QFETCH(int, param);
    QFETCH(int, start);
    QFETCH(QString, toggled);
    QFETCH(QByteArray, message);
    // The field is filled while the rig is being built, so the click starts from a switch state
    // that already follows the console.
    ComLFORig bound([&](ComLFORig& rig) { setField(rig.api(), short(param), 2, start); });
    bound.rig.port.messages.clear();
    click(bound.window.member(toggled));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{message});
}

void TestCtrlSetComLFO::consoleChangeRefreshesEverySwitchAndWritesNothing()
{
    ComLFORig bound;
    setField(bound.api(), kLFOField, 1, 0x05);
    setField(bound.api(), kLFOField, 4, 0x02);
    QCOMPARE(switchStates(bound.window.lfoSwitches()), statesOf({0x05, 0, 0, 0x02}, 3));
    // Element 4's first switch shown on behind the window's back.
    auto* stale = bound.member<QAbstractButton>("CLFOEl4");
    // With signals blocked, the window does not hear of the change and writes nothing. The switch
    // now shows on while element 4's field, 0x02, has bit 0 off.
    stale->blockSignals(true);
    stale->setChecked(true);
    stale->blockSignals(false);
    bound.rig.port.messages.clear();
    // Element 2's field changed by the console: all twelve switches follow the four fields.
    setField(bound.api(), kLFOField, 2, 0x03);
    // Element 4 is back to off, on, off although only element 2's field changed, which shows that
    // the refresh covers the whole matrix.
    QCOMPARE(switchStates(bound.window.lfoSwitches()), statesOf({0x05, 0x03, 0, 0x02}, 3));
    // The one message is the console's own change to element 2. Had the refresh treated a moving
    // switch as a click, further messages would follow.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f0041011a03f7")});
    QCOMPARE(field(bound.api(), kLFOField, 4), 0x02);
    QVERIFY(bound.window.acceptsSwitchChanges());
}

// ---- caption, compare mode, edit buffer --------------------------------------------------------

void TestCtrlSetComLFO::caption_data()
{
    QTest::addColumn<QString>("event");
    // The console's dirty state when the caption is read, which decides whether the star is shown.
    // With an empty event it is set while the rig is built, otherwise just before the signal.
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("caption");
    QTest::newRow("bound, clean") << "" << false << "Normal - Test Voice - CtrlSet/ComLFO";
    QTest::newRow("bound, dirty") << "" << true << "Normal - Test Voice - CtrlSet/ComLFO*";
    QTest::newRow("onDirty(true)") << "onDirty" << true << "Normal - Lead Synth - CtrlSet/ComLFO*";
    QTest::newRow("onDirty(false)") << "onDirty" << false << "Normal - Lead Synth - CtrlSet/ComLFO";
    QTest::newRow("voiceStored") << "voiceStored" << false << "Normal - Lead Synth - CtrlSet/ComLFO";
    QTest::newRow("name changed") << "name" << true << "Normal - Lead Synth - CtrlSet/ComLFO*";
    // The title shows the name without the blanks that pad it to its ten characters.
    QTest::newRow("padded name") << "padded" << false << "Normal - FM Keys 2 - CtrlSet/ComLFO";
}

void TestCtrlSetComLFO::caption()
{
    QFETCH(QString, event);
    QFETCH(bool, dirty);
    QFETCH(QString, caption);
    ComLFORig bound([&](ComLFORig& rig) {
        rig.data().ObserveEditVoiceName();
        rig.data().setEditVoiceName(QStringLiteral("Test Voice"), 0);
        // When a signal is to be tested, the window starts clean and under the other voice name,
        // so a right caption can only come from handling that signal.
        rig.data().setEditBufferDirty(event.isEmpty() && dirty);
    });
    if (!event.isEmpty()) {
        // The console's state changes first; the window reads it when the signal comes.
        bound.data().setEditVoiceName(
            event == "padded" ? QStringLiteral("FM Keys 2 ") : QStringLiteral("Lead Synth"), 0);
        // The signals below carry misleading arguments on purpose: onDirty gets the opposite state
        // and editVoiceNameChanged an empty name. The expected caption appears only if the window
        // asks the console and ignores the arguments.
        bound.data().setEditBufferDirty(dirty);
        if (event == "onDirty")
            emitDocument(bound.api(), "onDirty", Q_ARG(bool, !dirty));
        else if (event == "voiceStored")
            emitDocument(bound.api(), "voiceStored", Q_ARG(int, 0), Q_ARG(int, 5));
        else
            emitDocument(bound.api(), "editVoiceNameChanged", Q_ARG(QString, QString()),
                         Q_ARG(int, 2));
    }
    QCOMPARE(bound.window.windowTitle(), caption);
}

void TestCtrlSetComLFO::captionWithoutVoiceDataStays()
{
    // Declared before the window, so it is destroyed after it and the window's bindings don't
    // outlive the memory they point to.
    CFakeMemAPI memory;
    ComLFORig::TWindow window(nullptr, nullptr, nullptr, {}, nullptr);
    const QString designed = window.windowTitle();
    QCOMPARE(designed,
             QStringLiteral("Voice Editor for Quarn ZT 6/7/8 - Normal -Init Voice - CtrlSet/Common LFO"));
    window.EX_postInitialize(&memory);
    // Called directly, as there is no document signal in play. Without voice data there is no name
    // to show, so the title from the form must stay.
    window.OnDirty(true);
    QCOMPARE(window.windowTitle(), designed);
    // Nothing of the console's voice data is needed for the rest either.
    window.OnEditBufferLoaded(-1, -1);
    // With voice data a load writes tempo sync twice; here it has to write nothing.
    QVERIFY(memory.writes().isEmpty());
}

void TestCtrlSetComLFO::compareModeLocksSwitchesAndSelectors()
{
    ComLFORig bound;
    const auto enabledOf = [&](const char* className) {
        QList<bool> states;
        // The match includes derived classes, and that is how the 17 pop-ups are counted along
        // with the 36 switches. The user LFO button is left out because it stays enabled.
        for (QWidget* child : bound.window.findChildren<QWidget*>())
            if (child->inherits(className) && child != bound.member(Form::kUserLFOButton))
                states << child->isEnabled();
        return states;
    };
    bound.data().setCompareMode(true);
    // Round brackets make a list of 53 times false. With braces the list would hold just two
    // elements.
    QCOMPARE(enabledOf("COnOffButton"), QList<bool>(36 + 17, false));
    QVERIFY(bound.member(Form::kUserLFOButton)->isEnabled());
    QVERIFY(bound.window.graph()->isEnabled());
    // Leaving compare mode has to give back the same 53 controls, so the lock is not a one-way
    // step.
    bound.data().setCompareMode(false);
    QCOMPARE(enabledOf("COnOffButton"), QList<bool>(36 + 17, true));
}

void TestCtrlSetComLFO::windowOpenedInCompareModeStartsLocked()
{
    // Compare mode is on before the test gets the window and no change follows, so the window must
    // read the state itself when it opens.
    ComLFORig bound([](ComLFORig& rig) { rig.data().setCompareMode(true); });
    QVERIFY(!bound.member("CLFOEl4_3")->isEnabled());
    QVERIFY(!bound.member("cPullDownMenu_LFOPhaseOffset_2")->isEnabled());
    QVERIFY(bound.member(Form::kUserLFOButton)->isEnabled());
}

void TestCtrlSetComLFO::editBufferLoadRewritesTempoSync_data()
{
    QTest::addColumn<int>("syncValue");
    QTest::addColumn<bool>("editBufferDirty");
    // The opposite value comes first and the real one second: off gives 1, 0 and on gives 0, 1.
    // Observers thus see a change although the value ends where it began.
    QTest::addColumn<QList<int>>("written");
    QTest::newRow("off, clean") << 0 << false << QList<int>{1, 0};
    QTest::newRow("on, clean") << 1 << false << QList<int>{0, 1};
    QTest::newRow("on, dirty") << 1 << true << QList<int>{0, 1};
}

void TestCtrlSetComLFO::editBufferLoadRewritesTempoSync()
{
    QFETCH(int, syncValue);
    QFETCH(bool, editBufferDirty);
    QFETCH(QList<int>, written);
    ComLFORig bound;
    setTempoSync(bound.api(), syncValue);
    // Every value tempo sync takes, as an observer of its own sees it.
    CSimpleNotifier watcher(nullptr, nullptr);
    QList<int> seen;
    QObject::connect(&watcher, &CSimpleNotifier::valueChanged, [&](int value) { seen << value; });
    // The address comes before assignServer, which binds the watcher by it.
    watcher.setNamedAddress(QStringLiteral("FEkNormalCommonLFO/kNrmComLFOTempoSync"));
    bound.api()->MAPI_assignServer(&watcher, 0);
    // Binding may already have reported the current value. Dropping it leaves only what the load
    // causes.
    seen.clear();
    // Set after the tempo sync write above, so that this write cannot alter the dirty state the
    // load starts from.
    bound.data().setEditBufferDirty(editBufferDirty);
    bound.rig.port.messages.clear();

    emitDocument(bound.api(), "editBufferLoaded", Q_ARG(short, -2), Q_ARG(short, -2));
    QCOMPARE(seen, written);
    QCOMPARE(tempoSync(bound.api()), syncValue);
    // Neither of the two writes may go out as MIDI, although both reached the observer.
    QVERIFY(bound.rig.port.messages.isEmpty());
    // The dirty state survives in both directions: the rewrite neither marks a clean buffer nor
    // clears a dirty one.
    QCOMPARE(bound.data().isEditBufferDirty(), editBufferDirty);
    // MIDI flows again afterwards.
    QTest::keyClick(bound.member("cDial1"), Qt::Key_Home);
    // If the rewrite left MIDI switched off, this key press would send nothing.
    QCOMPARE(bound.rig.port.messages.size(), 1);
}

void TestCtrlSetComLFO::speedFieldsFollowTempoSync()
{
    ComLFORig bound;
    // The two fields take turns, and exactly one is shown. The checks use isHidden, since
    // isVisible is also false for a child whose window has not been shown.
    auto* speed = bound.member("CCtrlDepth_7_4");
    auto* tempoSpeed = bound.member("CCtrlDepth_7_4_2");
    // Opening the window applied tempo sync (off): the free-running speed is shown.
    QVERIFY(!speed->isHidden());
    QVERIFY(tempoSpeed->isHidden());
    // The change comes from the console and not from the pop-up, so the fields must follow the
    // parameter itself.
    setTempoSync(bound.api(), 1);
    QVERIFY(speed->isHidden());
    QVERIFY(!tempoSpeed->isHidden());
    setTempoSync(bound.api(), 0);
    QVERIFY(!speed->isHidden());
    QVERIFY(tempoSpeed->isHidden());
}

void TestCtrlSetComLFO::userLFOButtonAsksForTheUserLFOEditor()
{
    ComLFORig bound;
    bound.rig.port.messages.clear();
    click(bound.member(Form::kUserLFOButton));
    // The services record each request, so this shows that one click asks once, and the checks
    // below what it asks for.
    QCOMPARE(bound.services.opened.size(), 1);
    QCOMPARE(bound.services.opened[0].module, LFOModule::guid);
    QCOMPARE(bound.services.opened[0].id, LFOModule::kUserLFOEditor);
    QVERIFY(bound.services.opened[0].show);
    // Opening the editor is no parameter change, in keeping with the button carrying no address.
    QVERIFY(bound.rig.port.messages.isEmpty());
}

void TestCtrlSetComLFO::withoutAConsoleNothingBinds()
{
    CtrlSet_ComLFO window;
    // Called with no console set, it must return without creating the notifiers, as the next
    // checks show.
    window.connectMemAPI();
    QVERIFY(!window.tempoSyncNotifier());
    QVERIFY(!window.controllerSetSwitches().notifier(0));
    QVERIFY(!window.acceptsSwitchChanges());
    // A switch toggled before binding writes nothing and keeps its state.
    window.member<QAbstractButton>("CSetEl2")->setChecked(true);
    // The handlers are called directly, since an unbound window has no notifier to trigger them.
    // The update after it must leave the switch on and not take the missing field for 0.
    window.buttonPressedCtrlSet(0);
    window.updateCtrlSetButtons(0);
    QVERIFY(window.member<QAbstractButton>("CSetEl2")->isChecked());
    // Both are disabled by hand so that the next call has something to change: entering compare
    // mode has to enable the graph and the user LFO button itself.
    window.graph()->setEnabled(false);
    window.member(Form::kUserLFOButton)->setEnabled(false);
    window.OnEnterCompareMode(true);
    QVERIFY(window.graph()->isEnabled());
    QVERIFY(window.member(Form::kUserLFOButton)->isEnabled());
    // Nothing is compared after these last two calls; they only have to return without a console.
    window.OnEditBufferLoaded(-1, -1);
    window.initComboBoxesFromMemAPI();
}

void TestCtrlSetComLFO::destroyedWindowStopsWatchingTempoSync()
{
    // The rig is declared first and outlives the window, which is made on the heap so that it can
    // be deleted in the middle of the test.
    ConsoleRig rig;
    auto* window = new ComLFORig::TWindow(nullptr, nullptr, nullptr, {}, nullptr);
    window->EX_postInitialize(rig.api());
    // A QPointer turns null when its object is destroyed, which lets the test see that the
    // notifier goes with the window.
    QPointer<CSimpleNotifier> notifier = window->tempoSyncNotifier();
    QVERIFY(notifier);
    QSignalSpy reports(notifier.data(), &CSimpleNotifier::valueChanged);
    setTempoSync(rig.api(), 1);
    // One report proves that the notifier was really watching; without it the silence after the
    // deletion would show nothing.
    QCOMPARE(reports.size(), 1);
    delete window;
    QVERIFY(!notifier);
    // The write reaches no observer of the window (a stale one would crash here).
    setTempoSync(rig.api(), 0);
    // The write still has to reach the console once the window is gone.
    QCOMPARE(tempoSync(rig.api()), 0);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here as
// well, or its meta-object code would be missing when linking.
QTEST_MAIN(TestCtrlSetComLFO)
#include "tst_ctrlsetcomlfo.moc"
