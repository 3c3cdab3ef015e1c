// The drum controller-set window: its form (size, controls, strips, palettes, pictures, named
// addresses, focus chain) and its work against the console: source buttons that show and write
// their set's source value, depth knob and field on one parameter, the destination lists, and
// compare mode.

#include "ctrlsetrig.h"
#include "ctrlsetrows.h"
#include "dial.h"
#include "fakememapi.h"
#include "drumctrlsetrows.h"
#include "popup.h"
#include "radiobutton.h"
#include "textslider.h"

#include <QButtonGroup>
#include <QFrame>
#include <QSet>
#include <QTest>

namespace {

using DrumRig = CtrlSetRig<Drum_CtrlSet>;

// The drum voice's controller sets: element 0x46, channel 5, five bytes a set (source, two of
// destination, two of depth).
constexpr short kElement = 0x46;
constexpr short kChannel = 0x05;
// Sets count from 1 and parameters from 0: set 1 gives 0, set 3 gives 10 (0x0A), set 6 gives 25. A
// set's destination starts one further on and its depth three, so set 2's depth is 5 + 3 = 8.
constexpr short sourceParam(int set) { return short(5 * (set - 1)); }

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QStringList kinds()
{
    QStringList names;
    for (const NS_CtrlSetForm::TSourceButton& button : NS_CtrlSetForm::kSourceButtons)
        names << QLatin1String(button.kind);
    return names;
}

// The kinds of a set's buttons that are on.
QStringList onButtons(const DrumRig& bound, int set)
{
    // Gathers a list instead of stopping at the first hit, so a test can tell no button on from
    // one on, and from two on at once. FC2 of set 3 is looked up as CSetFC2_3.
    QStringList on;
    for (const QString& kind : kinds())
        if (bound.member<CRadioButton>(QStringLiteral("CSet%1_%2").arg(kind).arg(set))->isChecked())
            on << kind;
    return on;
}

} // namespace

// The tests build their own windows, so none has to put values back. Three setups are used: the
// bare form with its pictures for layout, DrumRig for a window bound to a voice, and CFakeMemAPI
// where the console's answers are to be odd or absent.
class TestDrumCtrlSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void formKeepsItsShape();
    void setsHoldTheirControlsAndAddresses_data();
    void setsHoldTheirControlsAndAddresses();
    void focusChainRunsSetBySet();
    void everyControlBindsToTheDrumVoice();
    void sourceValueSelectsItsButton_data();
    void sourceValueSelectsItsButton();
    void clickedSourceButtonWritesItsSetOnly();
    void depthKnobAndFieldMoveTogether();
    void destinationListsHoldTheConsolesTexts();
    void destinationListsOfOddRanges();
    void compareModeLocksTheDestinationsAndTheConsoleTheRest();
    void openedInCompareModeStartsLocked();
    void withoutVoiceDataCompareWaitsForTheSignal();
};

void TestDrumCtrlSet::formKeepsItsShape()
{
    // Declared ahead of the form, so it is constructed first and destroyed last: the pictures last
    // as long as the form that shows them.
    TLFOPictures pictures;
    Drum_CtrlSet form;
    QCOMPARE(form.objectName(), QStringLiteral("Drum_CtrlSet"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Control Set"));
    QCOMPARE(form.minimumSize(), QSize(431, 223));
    QCOMPARE(form.maximumSize(), QSize(431, 223));
    QCOMPARE(form.size(), QSize(431, 223));
    QCOMPARE(form.formWidgets().faults, QStringList());
    QCOMPARE(form.formWidgets().unregistered, QStringList());
    QCOMPARE(form.formWidgets().missingImages, QStringList());
    // The background is the window's picture.
    QCOMPARE(form.palette().brush(form.backgroundRole()).texture().size(), QSize(431, 223));
    QCOMPARE(form.findChildren<CPopup*>().size(), 6);
    QCOMPARE(form.findChildren<CDial*>().size(), 6);
    QCOMPARE(form.findChildren<CTextSlider*>().size(), 6);
    QCOMPARE(form.findChildren<CRadioButton*>().size(), 60);
    QCOMPARE(form.findChildren<QButtonGroup*>().size(), 6);
    // No console: neither filling nor compare mode changes anything.
    form.connectMemAPI();
    form.OnEnterCompareMode(true);
    for (CPopup* popup : form.findChildren<CPopup*>()) {
        QVERIFY(popup->isEnabled());
        QVERIFY(popup->labels().isEmpty());
    }
    // A name given is kept.
    Drum_CtrlSet named(nullptr, "drums");
    QCOMPARE(named.objectName(), QStringLiteral("drums"));
}

// Sets 1, 3, 4 and 6 stand for all six. The strips start at 42 + 30 * (set - 1), so set 6 is at
// 192. The knobs keep no such step: they sit 8, 9, 7 and 8 pixels above their strips, and set 3's
// is one pixel further left, so their rectangles cannot be computed from the set.
void TestDrumCtrlSet::setsHoldTheirControlsAndAddresses_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QRect>("strip");
    QTest::addColumn<QColor>("stripColour");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QRect>("fieldRect");
    QTest::addColumn<QString>("dial");
    QTest::addColumn<QRect>("dialRect");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QRect>("popupRect");
    const QColor blue(158, 164, 191);
    // Field and pop-up take the set number as a suffix, which set 1 lacks. The knobs gain one more
    // "_2" with each set instead: set 3 is cDial1_2_2, and set 6 ends in five of them.
    QTest::newRow("1") << 1 << QRect(30, 42, 239, 13) << blue << "CCtrlDepth" << QRect(279, 42, 25, 12)
                       << "cDial1" << QRect(309, 34, 26, 26) << "cPullDownMenu1" << QRect(343, 42, 69, 12);
    QTest::newRow("3") << 3 << QRect(30, 102, 239, 13) << blue << "CCtrlDepth_3" << QRect(279, 102, 25, 12)
                       << "cDial1_2_2" << QRect(308, 93, 26, 26) << "cPullDownMenu1_3"
                       << QRect(343, 102, 69, 12);
    QTest::newRow("4") << 4 << QRect(30, 132, 239, 13) << blue << "CCtrlDepth_4" << QRect(279, 132, 25, 12)
                       << "cDial1_2_2_2" << QRect(309, 125, 26, 26) << "cPullDownMenu1_4"
                       << QRect(343, 132, 69, 12);
    QTest::newRow("6") << 6 << QRect(30, 192, 239, 13) << blue << "CCtrlDepth_6" << QRect(279, 192, 25, 12)
                       << "cDial1_2_2_2_2_2" << QRect(309, 184, 26, 26) << "cPullDownMenu1_6"
                       << QRect(343, 192, 69, 12);
}

void TestDrumCtrlSet::setsHoldTheirControlsAndAddresses()
{
    QFETCH(int, set);
    QFETCH(QRect, strip);
    QFETCH(QColor, stripColour);
    QFETCH(QString, field);
    QFETCH(QRect, fieldRect);
    QFETCH(QString, dial);
    QFETCH(QRect, dialRect);
    QFETCH(QString, popup);
    QFETCH(QRect, popupRect);
    TLFOPictures pictures;
    Drum_CtrlSet form;
    const QString prefix = QStringLiteral("FEkDrumCommonController/");
    // Casts across from the widget to its TMemProxy base, which needs dynamic_cast because the
    // concrete control class varies. The name must be that of a bound control, as the result is
    // used without a check.
    const auto addressOf = [&](const QString& name) {
        return dynamic_cast<TMemProxy*>(form.member(name))->namedAddress();
    };

    auto* frame = form.member<QFrame>(QStringLiteral("buttonGroupCSet%1").arg(set));
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), strip);
    QCOMPARE(frame->lineWidth(), 0);
    // A palette keeps its colours per group; a strip coloured for the active group alone would
    // change when the window loses focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(frame->palette().color(group, QPalette::Window), stripColour);
        QCOMPARE(frame->palette().color(group, QPalette::WindowText), QColor(Qt::white));
    }
    // Being exclusive is what turns the old source off when another button of the set is clicked.
    // One group to a strip keeps the sets independent of each other.
    auto* group = frame->findChild<QButtonGroup*>();
    QVERIFY(group && group->exclusive());
    QCOMPARE(group->buttons().size(), 10);
    // The source value that switches each button on, in the order of kinds(), so both lists must
    // change together. 2, 10 and 11 are absent; for those sourceValueSelectsItsButton expects no
    // button on.
    const QList<int> onValues = {5, 4, 12, 7, 3, 0, 1, 6, 8, 9};
    int x = 0;
    for (const QString& kind : kinds()) {
        auto* button = form.member<CRadioButton>(QStringLiteral("CSet%1_%2").arg(kind).arg(set));
        QVERIFY2(button, qPrintable(kind));
        QCOMPARE(button->parentWidget(), frame);
        QVERIFY(group->buttons().contains(button));
        QCOMPARE(button->geometry(), QRect(x, 0, 23, 13));
        // Buttons are 23 wide on a step of 24, so x / 24 is the button's index: x = 72 gives 3 and
        // with it the value 7. The last one starts at 216 and ends at 239, the strip's width.
        QCOMPARE(button->onValue(), onValues.at(x / 24));
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(button->combinedImage().size(), QSize(23, 39));
        QCOMPARE(button->nSubImages(), 3);
        // The palette carries the button's strip on black; its focus rectangle is black.
        QCOMPARE(button->palette().brush(QPalette::Disabled, QPalette::Window).texture().size(),
                 QSize(23, 39));
        QCOMPARE(button->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor(128, 128, 128));
        // The row name is read from the button's own property and looked up again, so a property
        // naming no row would not pass. All ten buttons of a set share the one source address.
        QCOMPARE(addressOf(button->property(NS_Forms::kFormRowProperty).toString()),
                 prefix + QStringLiteral("kDrmComCtrlSrc%1").arg(set));
        x += 24;
    }
    QCOMPARE(form.member(field)->geometry(), fieldRect);
    QCOMPARE(form.member(dial)->geometry(), dialRect);
    QCOMPARE(form.member(popup)->geometry(), popupRect);
    QCOMPARE(addressOf(field), prefix + QStringLiteral("kDrmComCtrlDepth%1").arg(set));
    QCOMPARE(addressOf(dial), prefix + QStringLiteral("kDrmComCtrlDepth%1").arg(set));
    QCOMPARE(addressOf(popup), prefix + QStringLiteral("kDrmComCtrlDest%1").arg(set));
    auto* knob = form.member<CDial>(dial);
    // 29 positions of 26 rows each make the 754 rows of the picture.
    QCOMPARE(knob->nSubImages(), 29);
    QCOMPARE(knob->combinedImage().size(), QSize(26, 754));
    QCOMPARE(knob->focusColor(), QColor(212, 255, 254));
    QVERIFY(knob->transparent());
    QVERIFY(!knob->numberToolTip());
    auto* destination = form.member<CPopup>(popup);
    QCOMPARE(destination->columnsCount(), 6);
    QCOMPARE(destination->buttonTextColor(), QColor(0, 255, 255));
    QCOMPARE(form.member<CTextSlider>(field)->palette().color(QPalette::WindowText),
             QColor(0, 255, 255));
}

// Thirteen stops a set (ten buttons, field, knob, pop-up) times six sets make 78. Indices 10 to 13
// straddle the border between sets 1 and 2, so the slice checks the end of one set and the step to
// the next.
void TestDrumCtrlSet::focusChainRunsSetBySet()
{
    TLFOPictures pictures;
    Drum_CtrlSet form;
    const QStringList chain = NS_DrumCtrlSetForm::focusChain();
    QCOMPARE(chain.size(), 78);
    QCOMPARE(chain.first(), QStringLiteral("CSetFS_1"));
    QCOMPARE(chain.mid(10, 4), (QStringList{"CCtrlDepth", "cDial1", "cPullDownMenu1", "CSetFS_2"}));
    QCOMPARE(chain.last(), QStringLiteral("cPullDownMenu1_6"));
    QCOMPARE(focusOrder(form, chain), chain);
}

void TestDrumCtrlSet::everyControlBindsToTheDrumVoice()
{
    DrumRig bound;
    const DrumRig::TBinding binding = bound.binding();
    QCOMPARE(binding.unbound, QStringList());
    QCOMPARE(binding.controls, 78);
    // Three addresses to a set (source, depth, destination) for six sets. The 78 controls fall on
    // these 18 because ten buttons share a source, and knob and field share a depth.
    QCOMPARE(binding.addresses.size(), 18);
    for (QWidget* widget : bound.window->findChildren<QWidget*>()) {
        if (auto* proxy = dynamic_cast<TMemProxy*>(widget)) {
            QCOMPARE(proxy->element, kElement);
            QCOMPARE(proxy->channel, kChannel);
        }
    }
    // Binding wrote nothing.
    QVERIFY(bound.rig.port.messages.isEmpty());
}

void TestDrumCtrlSet::sourceValueSelectsItsButton_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("button"); // empty: none is on
    QTest::newRow("PB 0") << 0 << "PB";
    QTest::newRow("MW 1") << 1 << "MW";
    QTest::newRow("AT 3") << 3 << "AT";
    QTest::newRow("FC1 4") << 4 << "FC1";
    QTest::newRow("FS 5") << 5 << "FS";
    QTest::newRow("AS2 9") << 9 << "AS2";
    QTest::newRow("FC2 12") << 12 << "FC2";
    QTest::newRow("no button for 2") << 2 << QString();
    QTest::newRow("no button for 10") << 10 << QString();
    QTest::newRow("no button for 11") << 11 << QString();
}

void TestDrumCtrlSet::sourceValueSelectsItsButton()
{
    QFETCH(int, value);
    QFETCH(QString, button);
    DrumRig bound;
    // Another button on first, as a user left it.
    bound.rig.api()->MAPI_setIndParam(kElement, sourceParam(1), kChannel, 7, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(onButtons(bound, 1), QStringList{"BC"});
    const QStringList set2 = onButtons(bound, 2);
    bound.rig.port.messages.clear();

    // BC (7) is no row of the table, so in each row the window has to leave the prepared state.
    // For 2, 10 and 11 that means switching BC off with no other button taking its place, which
    // clicks in an exclusive group cannot do.
    bound.rig.api()->MAPI_setIndParam(kElement, sourceParam(1), kChannel, value, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(onButtons(bound, 1), button.isEmpty() ? QStringList() : QStringList{button});
    QCOMPARE(onButtons(bound, 2), set2);
    // The window wrote nothing back: one message, the console's own change.
    QCOMPARE(bound.rig.port.messages.size(), 1);
    QCOMPARE(bound.valueOf(QStringLiteral("CCtrlDepth")), bound.valueOf(QStringLiteral("cDial1")));
    // Only the button that is on takes the keyboard.
    for (const QString& kind : kinds()) {
        auto* radio = bound.member<CRadioButton>(QStringLiteral("CSet%1_1").arg(kind));
        // In the rows without a button the expected name is empty and equals no kind, so all ten
        // must refuse focus. A freshly built form differs: there the buttons accept it.
        QCOMPARE(radio->focusPolicy(), kind == button ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void TestDrumCtrlSet::clickedSourceButtonWritesItsSetOnly()
{
    DrumRig bound;
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    // All six sets start on MW, so a write that lands in the wrong set changes a 1 and is caught
    // below.
    for (int set = 1; set <= 6; ++set)
        bound.rig.api()->MAPI_setIndParam(kElement, sourceParam(set), kChannel, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    bound.rig.port.messages.clear();

    // With no position given, the click goes to the button's centre. It switches MW off as well as
    // FC2 on, and the single message expected shows that the button going off writes nothing.
    QTest::mouseClick(bound.member(QStringLiteral("CSetFC2_3")), Qt::LeftButton);
    // Set 3's source (46 05 0A) takes 12.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f0046050a0cf7")});
    QCOMPARE(onButtons(bound, 3), QStringList{"FC2"});
    for (int set : {1, 2, 4, 5, 6}) {
        QCOMPARE(bound.rig.api()->MAPI_getIndParam(kElement, sourceParam(set), kChannel, false, nullptr), 1);
        QCOMPARE(onButtons(bound, set), QStringList{"MW"});
    }
}

void TestDrumCtrlSet::depthKnobAndFieldMoveTogether()
{
    DrumRig bound;
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    // Set 2's pair: two different widgets on the one parameter 5 * 1 + 3 = 8. The knob leads
    // first, then the field, so both directions are covered.
    auto* dial = bound.member<CDial>(QStringLiteral("cDial1_2"));
    auto* field = bound.member<CTextSlider>(QStringLiteral("CCtrlDepth_2"));
    dial->setFocus();
    // End jumps to the maximum. Equality alone would also hold if neither control had moved, so
    // the value is compared with the maximum as well.
    QTest::keyClick(dial, Qt::Key_End);
    QCOMPARE(field->value(), dial->value());
    QCOMPARE(field->value(), dial->maximum());
    // Set 2's depth (46 05 08, two bytes) at its top.
    QCOMPARE(bound.rig.port.messages.last(), hex("f043107f00460508007ff7"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home);
    QCOMPARE(dial->value(), field->value());
    QCOMPARE(dial->value(), dial->minimum());
    // The other sets' depths did not move.
    QCOMPARE(bound.member<CTextSlider>(QStringLiteral("CCtrlDepth"))->value(),
             bound.valueOf(QStringLiteral("cDial1")));
}

void TestDrumCtrlSet::destinationListsHoldTheConsolesTexts()
{
    DrumRig bound;
    for (int set = 1; set <= 6; ++set) {
        auto* popup = bound.member<CPopup>(NS_DrumCtrlSetForm::destinationName(set));
        // Splitting an empty text still gives one entry, an empty one, so the check for more than
        // one entry is what catches an unfilled list.
        const QStringList labels = popup->labels().split(QLatin1Char(';'));
        QVERIFY2(labels.size() > 1, qPrintable(popup->labels()));
        // The definition set's destination names, from the parameter's minimum on; no empty
        // entry after the last.
        QCOMPARE(labels.first(), QStringLiteral("Off"));
        QVERIFY(!labels.last().isEmpty());
        QCOMPARE(labels.size(), 69);
    }
}

// A list from a console that gives plain numbers: a range of three, a range whose minimum is
// above its maximum (no entry), and an address the console does not know (the one value 0).
void TestDrumCtrlSet::destinationListsOfOddRanges()
{
    CFakeMemAPI console;
    const QString prefix = QStringLiteral("FEkDrumCommonController/kDrmComCtrlDest");
    // Parameter 1 is set 1's destination and 6 is set 2's, on the five-byte step of the sets. Sets
    // 3 to 6 get no address at all.
    console.defineAddress(prefix + QLatin1Char('1'), {CFakeMemAPI::entry(kElement, kChannel, 1)});
    console.defineParam(kElement, 1, kChannel, {.value = 1, .min = 0, .max = 2});
    console.defineAddress(prefix + QLatin1Char('2'), {CFakeMemAPI::entry(kElement, kChannel, 6)});
    console.defineParam(kElement, 6, kChannel, {.value = 0, .min = 5, .max = 2});
    TLFOPictures pictures;
    CommonLFOIEditorExtensions<Drum_CtrlSet> window(nullptr, nullptr, nullptr, {}, nullptr);
    // The fake's document lacks the signal the window connects to, so Qt prints two warnings. They
    // must be announced before the call that causes them, and Qt Test fails the test if an
    // announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such signal")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("receiver name")));
    window.EX_postInitialize(&console);
    auto* three = window.member<CPopup>(QStringLiteral("cPullDownMenu1"));
    // Three entries and none after the last; the current value's entry shown.
    QCOMPARE(three->labels(), QStringLiteral("0;1;2"));
    QCOMPARE(three->buttonText(), QStringLiteral("1"));
    QCOMPARE(window.member<CPopup>(QStringLiteral("cPullDownMenu1_2"))->labels(), QString());
    QCOMPARE(window.member<CPopup>(QStringLiteral("cPullDownMenu1_3"))->labels(), QStringLiteral("0"));
    // Filling the lists wrote nothing.
    QVERIFY(console.writes().isEmpty());
}

void TestDrumCtrlSet::compareModeLocksTheDestinationsAndTheConsoleTheRest()
{
    DrumRig bound;
    QStringList destinations;
    for (int set = 1; set <= 6; ++set)
        destinations << NS_DrumCtrlSetForm::destinationName(set);
    destinations.sort();
    // The form's own rule: exactly the six destination pop-ups.
    bound.window->OnEnterCompareMode(true);
    // The slot is called directly and the console stays out of compare mode, so what is disabled
    // here is the form's work alone.
    QCOMPARE(disabledRows(*bound.window), destinations);
    bound.window->OnEnterCompareMode(false);
    QCOMPARE(disabledRows(*bound.window), QStringList());
    // In the console's compare mode the edit buffer holds the stored voice: the console's edit
    // state locks the other controls as well; all come back with the edit buffer.
    bound.data().setCompareMode(true);
    QCOMPARE(disabledRows(*bound.window).size(), 78);
    bound.data().setCompareMode(false);
    QCOMPARE(disabledRows(*bound.window), QStringList());
}

void TestDrumCtrlSet::openedInCompareModeStartsLocked()
{
    // The callback switches compare mode on while the rig is being set up; the test sends no
    // change afterwards. The lock has to come from the state found on opening, not from a later
    // signal.
    DrumRig bound([](DrumRig& rig) { rig.data().setCompareMode(true); });
    for (CPopup* popup : bound.window->findChildren<CPopup*>())
        QVERIFY(!popup->isEnabled());
    bound.data().setCompareMode(false);
    QCOMPARE(disabledRows(*bound.window), QStringList());
}

void TestDrumCtrlSet::withoutVoiceDataCompareWaitsForTheSignal()
{
    // A console whose document object answers no voice data: the window binds, takes no compare
    // state, and follows the first signal.
    CFakeMemAPI console;
    TLFOPictures pictures;
    CommonLFOIEditorExtensions<Drum_CtrlSet> window(nullptr, nullptr, nullptr, {}, nullptr);
    // Its document has no compare signal either: the connection is refused, nothing breaks.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such signal")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("receiver name")));
    // The refused connection must not turn into a failure code. With no compare state to read, the
    // pop-ups stay enabled.
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    for (CPopup* popup : window.findChildren<CPopup*>())
        QVERIFY(popup->isEnabled());
    window.OnEnterCompareMode(true);
    for (CPopup* popup : window.findChildren<CPopup*>())
        QVERIFY(!popup->isEnabled());
}

QTEST_MAIN(TestDrumCtrlSet)
#include "tst_drumctrlset.moc"
