// The User LFO window against the console: its fixed size, the step rows' places and addresses,
// the focus chain, the steps the count shows (the console's link), compare mode, the template
// selector and Reset, the slope selector's texts, a step's knob and field together, and a window
// opened in compare mode.

#include "appserver.h"
#include "dial.h"
#include "onoffbutton.h"
#include "popup.h"
#include "textslider.h"
#include "userlfograph.h"
#include "userlforig.h"
#include "userlforows.h"

#include <QTest>

namespace {

// Builds the message the console is expected to send for one step's level. The byte after the
// fixed prefix is 0x14 plus the 1-based step, so step 1 gives 0x15 and step 16 gives 0x24; 0x14
// itself is the slope's, as the Reset test's last message shows. The value must stay within 0 to
// 127, since data bytes between F0 and F7 keep the top bit clear.
QByteArray stepMessage(int step, int value)
{
    return QByteArray::fromHex("f043107f004006") + char(0x14 + step) + char(value) + char(0xF7);
}

// Counts the fills of a graph: each one disables it for its duration.
class TFillCounter : public QObject {
public:
    int fills = 0;
    // The graph is only watched, not owned. Fills made before the counter is constructed are not
    // counted, so where a test creates it matters.
    explicit TFillCounter(QWidget* graph) { graph->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends EnabledChange after the state has changed, and for both directions. Counting
        // only when the widget is now disabled makes one disable and enable pair count as one
        // fill.
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            ++fills;
        // Returning false lets the graph still receive the event, so counting does not alter its
        // behaviour.
        return false;
    }
};

} // namespace

// Apart from the unbound form's test, each test builds its own UserLFORig, so edits to the voice
// do not carry over from one test or data row to the next. Tests change values either through the
// window's controls or through u.wave, which writes to the console directly, and then look at the
// other side.
class TestUserLFOWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void unboundFormAsBuilt();
    void fixedSizeAndBoundControls();
    void stepRows_data();
    void stepRows();
    void focusChain();
    void countShowsItsSteps_data();
    void countShowsItsSteps();
    void compareModeLocksFieldsAndSelectors();
    void windowOpenedInCompareMode();
    void templatePickedAgainFillsNothing();
    void resetFillsOnceOrTwice_data();
    void resetFillsOnceOrTwice();
    void selectorsCarryTheirTexts();
    void knobAndFieldShowOneStep();
};

// Before binding: the knobs at 75 of 0 to 127, the template selector with its labels and no
// selection, the slope selector without labels, no points; compare mode without a console
// switches nothing but keeps the graph enabled.
void TestUserLFOWindow::unboundFormAsBuilt()
{
    userLFO form;
    for (CDial* knob : form.m_Step) {
        QCOMPARE(knob->value(), 75);
        QCOMPARE(knob->minimum(), 0);
        QCOMPARE(knob->maximum(), 127);
    }
    QCOMPARE(form.templateComboBox->currentSelection(), -1);
    QCOMPARE(form.templateComboBox->labels(),
             QStringLiteral("Random;All 0;All 64;All 127;Saw Up;Saw Down;Even Step;Odd Step"));
    QVERIFY(form.SlopeComboBox->labels().isEmpty());
    QVERIFY(form.m_UserLFOGraph->points().empty());
    form.connectMemAPI();
    // Disabled by hand first, so that the isEnabled() check below proves that onEnterCompareMode()
    // enabled the graph; it would otherwise pass without the call doing anything.
    form.m_UserLFOGraph->setEnabled(false);
    form.onEnterCompareMode(true);
    QVERIFY(form.TotSteps->isEnabled());
    QVERIFY(form.m_UserLFOGraph->isEnabled());
}

void TestUserLFOWindow::fixedSizeAndBoundControls()
{
    UserLFORig u;
    QVERIFY(u.window.formWidgets().faults.isEmpty());
    QVERIFY(u.window.formWidgets().unregistered.isEmpty());
    QCOMPARE(u.window.minimumSize(), QSize(376, 465));
    QCOMPARE(u.window.maximumSize(), QSize(376, 465));
    QCOMPARE(u.window.size(), QSize(376, 465));
    QCOMPARE(u.window.objectName(), QStringLiteral("userLFO"));
    QCOMPARE(u.window.windowTitle(), QStringLiteral("Quarn ... User LFO"));
    QCOMPARE(u.window.m_UserLFOGraph->geometry(), QRect(119, 32, 241, 256));
    // Sixteen knobs and sixteen fields make 32 of the expected 34, which leaves two bound controls
    // outside the step rows. A control added with a parameter address changes this total.
    int bound = 0;
    for (QWidget* widget : u.window.findChildren<QWidget*>()) {
        // The proxy is a separate base beside QWidget, so the cast has to be dynamic; it yields
        // null for plain widgets, which are skipped.
        auto* proxy = dynamic_cast<TMemProxy*>(widget);
        if (proxy && !proxy->namedAddress().isEmpty()) {
            QVERIFY2(proxy->memAPIReady(), qPrintable(proxy->namedAddress()));
            ++bound;
        }
    }
    QCOMPARE(bound, 34);
    QVERIFY(u.window.templateComboBox->namedAddress().isEmpty());
    QVERIFY(u.window.ResetButton->namedAddress().isEmpty());
}

// Samples both ends of each row and the places that leave the 44 pixel pitch. Knobs start at 20,
// so step 8 lies at 20 + 7 * 44 = 328, but step 2 is at 63 and not 64, while step 10 below it is
// at 64.
void TestUserLFOWindow::stepRows_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QRect>("knob");
    QTest::addColumn<QRect>("field");
    QTest::newRow("1") << 1 << QRect(20, 338, 26, 26) << QRect(22, 368, 25, 12);
    QTest::newRow("2 a pixel left") << 2 << QRect(63, 338, 26, 26) << QRect(65, 368, 25, 12);
    QTest::newRow("3") << 3 << QRect(108, 338, 26, 26) << QRect(109, 368, 25, 12);
    QTest::newRow("8") << 8 << QRect(328, 338, 26, 26) << QRect(329, 368, 25, 12);
    QTest::newRow("9") << 9 << QRect(20, 402, 26, 26) << QRect(22, 431, 25, 12);
    QTest::newRow("10") << 10 << QRect(64, 402, 26, 26) << QRect(65, 431, 25, 12);
    QTest::newRow("16") << 16 << QRect(328, 402, 26, 26) << QRect(329, 431, 25, 12);
}

void TestUserLFOWindow::stepRows()
{
    QFETCH(int, step);
    QFETCH(QRect, knob);
    QFETCH(QRect, field);
    UserLFORig u;
    // Steps count from 1 in names and addresses, the arrays from 0: step 8 is m_Step[7].
    CDial* dial = u.window.m_Step[size_t(step - 1)];
    CTextSlider* value = u.window.stepVal[size_t(step - 1)];
    QCOMPARE(dial->objectName(), QStringLiteral("m_Step%1").arg(step));
    QCOMPARE(dial->geometry(), knob);
    QCOMPARE(value->geometry(), field);
    // Knob and field carry the same address, which is what makes them two views of one console
    // value.
    const QString address = QStringLiteral("FEkNormalCommonLFO/kNrmComUserWaveStepValue%1").arg(step);
    QCOMPARE(dial->namedAddress(), address);
    QCOMPARE(value->namedAddress(), address);
    // Among the sampled steps only the last of each row has the flag set.
    QCOMPARE(dial->disableAutoHide(), step == 8 || step == 16);
}

void TestUserLFOWindow::focusChain()
{
    UserLFORig u;
    QList<QWidget*> expected{u.window.TotSteps, u.window.SlopeComboBox, u.window.templateComboBox};
    for (int i = 0; i < 16; ++i)
        expected << u.window.m_Step[size_t(i)] << u.window.stepVal[size_t(i)];
    QWidget* widget = expected.first();
    // nextInFocusChain() steps through widgets whether or not they accept focus, so each expected
    // widget must directly follow the one before: 35 widgets, 34 comparisons. What follows the
    // last field is not checked.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        widget = widget->nextInFocusChain();
        QCOMPARE(widget, expected[i]);
    }
}

void TestUserLFOWindow::countShowsItsSteps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("steps");
    // The step count parameter holds an index into these counts, not the count itself: index 3
    // means six steps.
    const int counts[] = {2, 3, 4, 6, 8, 12, 16};
    for (int index = 0; index < 7; ++index)
        QTest::addRow("index %d", index) << index << counts[index];
}

void TestUserLFOWindow::countShowsItsSteps()
{
    QFETCH(int, index);
    QFETCH(int, steps);
    UserLFORig u;
    // Disabled beforehand so that the check after the writes shows that the count change enabled
    // the graph again.
    u.window.m_UserLFOGraph->setEnabled(false);
    // Moves to another count first, so the write under test is a real change whatever the voice
    // started with. Index 2 goes from sixteen steps down to four and must hide rows; index 6 goes
    // from two up to sixteen and must bring them back.
    u.wave.write(u.wave.totalStep, index == 6 ? 0 : 6);
    u.wave.write(u.wave.totalStep, index);
    for (int step = 1; step <= 16; ++step) {
        const bool shown = step <= steps;
        // isHidden() tells a control's own state, so the check does not depend on the window being
        // on screen, as isVisible() would.
        QCOMPARE(u.window.m_Step[size_t(step - 1)]->isHidden(), !shown);
        QCOMPARE(u.window.stepVal[size_t(step - 1)]->isHidden(), !shown);
    }
    QCOMPARE(int(u.window.m_UserLFOGraph->points().size()), steps);
    QVERIFY(u.window.m_UserLFOGraph->isEnabled());
    QVERIFY(!u.window.TotSteps->isHidden());
    QVERIFY(!u.window.SlopeComboBox->isHidden());
}

void TestUserLFOWindow::compareModeLocksFieldsAndSelectors()
{
    UserLFORig u;
    u.data().setCompareMode(true);
    QVERIFY(!u.window.TotSteps->isEnabled());
    QVERIFY(!u.window.SlopeComboBox->isEnabled());
    QVERIFY(!u.window.templateComboBox->isEnabled());
    QVERIFY(!u.window.ResetButton->isEnabled());
    for (CTextSlider* field : u.window.stepVal)
        QVERIFY(!field->isEnabled());
    // The knobs follow the console's answers only (every parameter not enabled while comparing);
    // the graph stays enabled, refusing drags.
    for (CDial* knob : u.window.m_Step)
        QVERIFY(!knob->isEnabled());
    CUserLFO* graph = u.window.m_UserLFOGraph;
    QVERIFY(graph->isEnabled());
    QVERIFY(!graph->isEditable());
    const int before = u.wave.value(u.wave.steps[0]);
    // Renders the graph before the first point's screen position is read, so the press below aims
    // at a point of a drawn graph.
    graph->grab();
    const CGraphEdit::GraphPoint& first = graph->points()[0];
    const QPoint at(first.screenX, first.screenY);
    QTest::mousePress(graph, Qt::LeftButton, {}, at);
    // No point was taken up by the press, although it landed exactly on one.
    QCOMPARE(graph->dragIndex(), -1);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, at);
    QCOMPARE(u.wave.value(u.wave.steps[0]), before);

    // Leaving compare mode must undo every lock, the knobs' included.
    u.data().setCompareMode(false);
    QVERIFY(u.window.TotSteps->isEnabled());
    QVERIFY(u.window.SlopeComboBox->isEnabled());
    QVERIFY(u.window.templateComboBox->isEnabled());
    QVERIFY(u.window.ResetButton->isEnabled());
    for (CTextSlider* field : u.window.stepVal)
        QVERIFY(field->isEnabled());
    for (CDial* knob : u.window.m_Step)
        QVERIFY(knob->isEnabled());
    QVERIFY(graph->isEditable());
}

// The first show states come while compare mode is on: every bound control is disabled, the
// knobs too, as the console reports every parameter as not enabled.
void TestUserLFOWindow::windowOpenedInCompareMode()
{
    // The callback runs inside the rig's constructor, before the window binds, so it gets the rig
    // as an argument instead of using u.
    UserLFORig u([](UserLFORig& rig) { rig.data().setCompareMode(true); });
    for (int i = 0; i < 16; ++i) {
        QVERIFY(!u.window.m_Step[size_t(i)]->isEnabled());
        QVERIFY(!u.window.stepVal[size_t(i)]->isEnabled());
    }
    QVERIFY(!u.window.TotSteps->isEnabled());
    QVERIFY(!u.window.templateComboBox->isEnabled());
    QVERIFY(u.window.m_UserLFOGraph->isEnabled());
}

void TestUserLFOWindow::templatePickedAgainFillsNothing()
{
    UserLFORig u;
    TFillCounter counter(u.window.m_UserLFOGraph);
    u.window.templateComboBox->setSelection(4);
    QCOMPARE(counter.fills, 1);
    QCOMPARE(u.wave.value(u.wave.steps[15]), 127);
    QCOMPARE(u.wave.value(u.wave.slope), 3);
    // A hand edit as a marker: picking the same template again must leave this 1 alone, whereas a
    // repeated fill would put 127 back.
    u.wave.write(u.wave.steps[15], 1);
    u.window.templateComboBox->setSelection(4);
    QCOMPARE(counter.fills, 1);
    QCOMPARE(u.wave.value(u.wave.steps[15]), 1);
    u.window.templateComboBox->setSelection(6);
    QCOMPARE(counter.fills, 2);
    QCOMPARE(u.wave.levels(), QList<int>({127, 0, 127, 0, 127, 0, 127, 0, 127, 0, 127, 0, 127, 0, 127, 0}));
    // The face keeps its picture: no label text.
    QCOMPARE(u.window.templateComboBox->labels(),
             QStringLiteral("Random;All 0;All 64;All 127;Saw Up;Saw Down;Even Step;Odd Step"));
}

// Reset ends with entry 2, All 64, selected. Where another entry or none (-1) was shown, the
// selection changes as well and a second fill is expected; where entry 2 is already shown, one is.
void TestUserLFOWindow::resetFillsOnceOrTwice_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("fills");
    QTest::newRow("nothing picked yet") << -1 << 2;
    QTest::newRow("Saw Down shown") << 5 << 2;
    QTest::newRow("All 64 shown") << 2 << 1;
}

void TestUserLFOWindow::resetFillsOnceOrTwice()
{
    QFETCH(int, shown);
    QFETCH(int, fills);
    UserLFORig u;
    if (shown >= 0)
        u.window.templateComboBox->setSelection(shown);
    // Moves the slope off 0 so that Reset has a slope change to send in every row, even after All
    // 64.
    u.wave.write(u.wave.slope, 2);
    // Counter and message list start here, after the setup, so that they hold only what the click
    // causes.
    TFillCounter counter(u.window.m_UserLFOGraph);
    u.rig.port.messages.clear();
    QTest::mouseClick(u.window.ResetButton, Qt::LeftButton);
    QCOMPARE(counter.fills, fills);
    QCOMPARE(u.window.templateComboBox->currentSelection(), 2);
    QCOMPARE(u.wave.levels(), QList<int>(16, 64));
    QCOMPARE(u.wave.value(u.wave.slope), 0);
    // Sixteen levels where they were not at 64 yet, and the slope; the second fill finds every
    // value in place and sends nothing more.
    QCOMPARE(u.rig.port.messages.size(), shown == 2 ? 1 : 17);
    // With All 64 shown the levels are already in place and the slope message is the only one, so
    // there is no step message to look for.
    if (shown != 2)
        QCOMPARE(u.rig.port.messages.first(), stepMessage(1, 64));
    // The slope, set to 0, is sent after the levels.
    QCOMPARE(u.rig.port.messages.last(), QByteArray::fromHex("f043107f0040061400f7"));
}

void TestUserLFOWindow::selectorsCarryTheirTexts()
{
    UserLFORig u;
    QCOMPARE(u.window.SlopeComboBox->labels(), QStringLiteral("Off;Wave 1;Wave 2;Wave 3"));
    QCOMPARE(u.window.templateComboBox->labels(),
             QStringLiteral("Random;All 0;All 64;All 127;Saw Up;Saw Down;Even Step;Odd Step"));
    // The write goes to the console, not the selector; value and entry number agree, so 2 shows
    // "Wave 2".
    u.wave.write(u.wave.slope, 2);
    QCOMPARE(u.window.SlopeComboBox->currentSelection(), 2);
}

void TestUserLFOWindow::knobAndFieldShowOneStep()
{
    UserLFORig u;
    // Index 4 is step 5, hence stepMessage(5, 1) below.
    CDial* knob = u.window.m_Step[4];
    knob->setFocus();
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(u.wave.value(u.wave.steps[4]), 1);
    QCOMPARE(u.window.stepVal[4]->value(), 1);
    // Exactly one message: the field takes over the new value without sending it a second time.
    QCOMPARE(u.rig.port.messages, QList<QByteArray>{stepMessage(5, 1)});
    // The other direction: a value written in the console reaches knob, field and graph point
    // alike.
    u.wave.write(u.wave.steps[4], 90);
    QCOMPARE(knob->value(), 90);
    QCOMPARE(u.window.stepVal[4]->value(), 90);
    QCOMPARE(u.window.m_UserLFOGraph->points()[4].yValue, 90);
}

QTEST_MAIN(TestUserLFOWindow)
#include "tst_userlfowindow.moc"
