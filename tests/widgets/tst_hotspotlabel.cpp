// The hot-spot label: clicks, double clicks and keys inside and outside its hot spot, filtered
// by its hot buttons; and the editor opener under it, which opens an editor of another add-on
// through the client services that the proxy's console gives.

#include "appserver.h"
#include "consolerig.h"
#include "editoropener.h"
#include "fakeclientservices.h"
#include "guidconversion.h"
#include "hotspotlabel.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shift as it appears in the state sent with a double click, which is not Qt's own
// Qt::ShiftModifier (0x02000000). The opener's required state uses the same form.
constexpr int kShift = 0x100;

// Counts the keys that reach it, as the label's parent.
class TKeyRecorder : public QWidget {
public:
    // Qt hands a key event that a widget ignores on to its parent, so a key listed here is one
    // that the label did not keep.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.append(e->key()); }
};

// Client services whose CS_openEditor gives a window, or fails when told to.
class TOpeningServices : public FakeClientServices {
public:
    // Handed out but not owned; the test that sets it decides how long the window lives.
    QWidget* window = nullptr;
    HRESULT answer = 0;

    HRESULT CS_openEditor(const QUuid& module, int id, QWidget** out, const QRect* rect,
                          bool show) override
    {
        // The inherited call records the request in opened, which the tests read; its result is
        // dropped in favour of answer.
        FakeClientServices::CS_openEditor(module, id, out, rect, show);
        // The window is handed out even when answer is a failure, so the "services fail" row shows
        // that the opener goes by the result and not by the pointer alone.
        if (out)
            *out = window;
        return answer;
    }
};

// Sends the double-click event by itself, without the presses and releases that surround a real
// one, so the signals counted come from this event alone. sendEvent() delivers it before
// returning, which is why the event may live on the stack.
void doubleClick(QWidget* widget, Qt::MouseButton button, const QPoint& point,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, point, widget->mapToGlobal(point), button,
                      button, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// The module of the editor the opener opens, in the host's GUID form.
const QUuid kModule(QStringLiteral("{12345678-9ABC-4DEF-8123-456789ABCDEF}"));

} // namespace

// The labels are mostly 100 by 40 with a hot spot of 82 by 34 in the corner, so a point can hit
// the label and still miss the spot. The opener tests replace the client services and read from
// them what was asked for.
class TestHotspotLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void pressEmitsClickedInsideTheHotSpot_data();
    void pressEmitsClickedInsideTheHotSpot();
    void doubleClickEmitsOnlyForTheLeftButtonInside_data();
    void doubleClickEmitsOnlyForTheLeftButtonInside();
    void keysClickOnlyAFocusedLabelWithAFocusColour_data();
    void keysClickOnlyAFocusedLabelWithAFocusColour();
    void neverOffersNumberEntryAndCarriesNoName();
    void propertiesSetByName();
    void openerOpensTheEditorWithTheChannel_data();
    void openerOpensTheEditorWithTheChannel();
    void openerWithoutProxyOrServicesOpensNothing();
    void openerShowsAHiddenWorkspaceFrame();
};

// Buttons are given as Qt's flag values: 1 is left, 2 is right and 4 is middle, so 3 means left
// and right. The spot covers x 0 to 81 and y 0 to 33, but its outermost points do not count, which
// leaves 1 to 80 and 1 to 32.
void TestHotspotLabel::pressEmitsClickedInsideTheHotSpot_data()
{
    QTest::addColumn<QRect>("spot");
    QTest::addColumn<int>("hotButtons");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("clicks");
    const QRect form(0, 0, 82, 34); // what the forms set
    // The invalid rectangle tells the test not to set a spot at all; such a label has no place to
    // click.
    QTest::newRow("spot never set") << QRect() << 1 << int(Qt::LeftButton) << QPoint(10, 10) << 0;
    QTest::newRow("left inside") << form << 1 << int(Qt::LeftButton) << QPoint(10, 10) << 1;
    QTest::newRow("left border") << form << 1 << int(Qt::LeftButton) << QPoint(0, 10) << 0;
    QTest::newRow("right border") << form << 1 << int(Qt::LeftButton) << QPoint(81, 10) << 0;
    QTest::newRow("bottom border") << form << 1 << int(Qt::LeftButton) << QPoint(10, 33) << 0;
    // The counterpart of the two border rows above: one step inward from 81 and from 33, the click
    // counts.
    QTest::newRow("last inner point") << form << 1 << int(Qt::LeftButton) << QPoint(80, 32) << 1;
    QTest::newRow("outside") << form << 1 << int(Qt::LeftButton) << QPoint(90, 10) << 0;
    QTest::newRow("right, default buttons") << form << 1 << int(Qt::RightButton) << QPoint(10, 10)
                                            << 0;
    QTest::newRow("right, buttons 3") << form << 3 << int(Qt::RightButton) << QPoint(10, 10) << 1;
    QTest::newRow("left, buttons 3") << form << 3 << int(Qt::LeftButton) << QPoint(10, 10) << 1;
    QTest::newRow("middle, buttons 3") << form << 3 << int(Qt::MiddleButton) << QPoint(10, 10)
                                       << 0;
}

void TestHotspotLabel::pressEmitsClickedInsideTheHotSpot()
{
    QFETCH(QRect, spot);
    QFETCH(int, hotButtons);
    QFETCH(int, button);
    QFETCH(QPoint, point);
    QFETCH(int, clicks);
    TKeyRecorder parent;
    auto* label = new CHotspotLabel(&parent);
    label->setGeometry(0, 0, 100, 40);
    // An invalid rectangle is not passed on, so the first row tests the label's initial spot.
    if (spot.isValid())
        label->setHotSpot(spot);
    label->setHotButtons(Qt::MouseButtons::fromInt(hotButtons));
    parent.show();
    QSignalSpy clicked(label, &CHotspotLabel::hotspotClicked);
    QTest::mousePress(label, Qt::MouseButton(button), Qt::NoModifier, point);
    // The release is part of the check: a label that also reacted to it would count two clicks
    // where one is expected.
    QTest::mouseRelease(label, Qt::MouseButton(button), Qt::NoModifier, point);
    QCOMPARE(clicked.count(), clicks);
}

void TestHotspotLabel::doubleClickEmitsOnlyForTheLeftButtonInside_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<int>("state");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(10, 10) << 0 << 1 << 0;
    QTest::newRow("left with shift") << int(Qt::LeftButton) << QPoint(10, 10)
                                     << int(Qt::ShiftModifier) << 1 << kShift;
    // Control adds 0x200 and Alt 0x400, together 0x600.
    QTest::newRow("left with control and alt")
        << int(Qt::LeftButton) << QPoint(10, 10) << int(Qt::ControlModifier | Qt::AltModifier)
        << 1 << 0x600;
    QTest::newRow("left on the border") << int(Qt::LeftButton) << QPoint(0, 10) << 0 << 0 << 0;
    // The right button is among the hot buttons here and the point is inside, yet a double click
    // takes the left button alone.
    QTest::newRow("right inside, buttons 3") << int(Qt::RightButton) << QPoint(10, 10) << 0 << 0
                                             << 0;
}

void TestHotspotLabel::doubleClickEmitsOnlyForTheLeftButtonInside()
{
    QFETCH(int, button);
    QFETCH(QPoint, point);
    QFETCH(int, modifiers);
    QFETCH(int, emissions);
    QFETCH(int, state);
    CHotspotLabel label;
    label.setGeometry(0, 0, 100, 40);
    label.setHotSpot(QRect(0, 0, 82, 34));
    label.setHotButtons(Qt::LeftButton | Qt::RightButton);
    // The signal has two overloads, one bare and one carrying the state. Both must fire equally
    // often.
    QSignalSpy plain(&label, qOverload<>(&CHotspotLabel::hotspotDoubleClicked));
    QSignalSpy withState(&label, qOverload<Qt::MouseButtons>(&CHotspotLabel::hotspotDoubleClicked));
    doubleClick(&label, Qt::MouseButton(button), point, Qt::KeyboardModifiers::fromInt(modifiers));
    QCOMPARE(plain.count(), emissions);
    QCOMPARE(withState.count(), emissions);
    // Without an emission there is no first entry to read. The state travels as Qt::MouseButtons
    // but holds the modifiers: a plain left double click gives 0, not 1.
    if (emissions)
        QCOMPARE(withState.at(0).at(0).value<Qt::MouseButtons>().toInt(), state);
}

void TestHotspotLabel::keysClickOnlyAFocusedLabelWithAFocusColour_data()
{
    QTest::addColumn<bool>("focusColour");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("toParent");
    QTest::newRow("space") << true << true << int(Qt::Key_Space) << 1 << false;
    QTest::newRow("return") << true << true << int(Qt::Key_Return) << 1 << false;
    // Qt::Key_Enter is the keypad's key and differs from Qt::Key_Return, so it passes to the
    // parent like a letter.
    QTest::newRow("enter is not a click") << true << true << int(Qt::Key_Enter) << 0 << true;
    QTest::newRow("letter A to the parent") << true << true << int(Qt::Key_A) << 0 << true;
    // From here on the label lacks the focus colour or the focus. It then swallows the key: there
    // is no click, and the parent does not see it either.
    QTest::newRow("no focus colour") << false << true << int(Qt::Key_Space) << 0 << false;
    QTest::newRow("no focus colour, letter") << false << true << int(Qt::Key_A) << 0 << false;
    QTest::newRow("not focused") << true << false << int(Qt::Key_Space) << 0 << false;
    QTest::newRow("not focused, letter") << true << false << int(Qt::Key_A) << 0 << false;
}

void TestHotspotLabel::keysClickOnlyAFocusedLabelWithAFocusColour()
{
    QFETCH(bool, focusColour);
    QFETCH(bool, focused);
    QFETCH(int, key);
    QFETCH(int, clicks);
    QFETCH(bool, toParent);
    TKeyRecorder parent;
    // Lets the parent take the focus in the rows where the label must not have it.
    parent.setFocusPolicy(Qt::StrongFocus);
    auto* label = new CHotspotLabel(&parent);
    label->setGeometry(0, 0, 100, 40);
    label->setHotSpot(QRect(0, 0, 82, 34));
    if (focusColour)
        label->setFocusColor(QColor(155, 255, 255));
    parent.show();
    parent.activateWindow();
    // hasFocus() is true just in an active window, so the focus cannot be checked before this.
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    if (focused)
        label->setFocus(Qt::OtherFocusReason);
    else
        parent.setFocus(Qt::OtherFocusReason);
    QCOMPARE(label->hasFocus(), focused);
    QSignalSpy clicked(label, &CHotspotLabel::hotspotClicked);
    // Sent to the label itself, focused or not, as a key that arrives there.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "a" : QString());
    // Goes through QApplication so that an ignored key climbs to the parent; calling the label's
    // event handler directly would skip that step.
    QApplication::sendEvent(label, &press);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(parent.keys.contains(key), toParent);
}

// The name given to the constructor must not become the object name. Everything that could invite
// number entry is set up, namely an editable label, a numeric text and a left double click inside
// the spot, and still no editor may appear.
void TestHotspotLabel::neverOffersNumberEntryAndCarriesNoName()
{
    CHotspotLabel label(nullptr, "arpeggioType");
    QVERIFY(label.objectName().isEmpty());
    label.setGeometry(0, 0, 100, 40);
    label.setHotSpot(QRect(0, 0, 82, 34));
    label.setEditable(true);
    label.setText(QStringLiteral("12"));
    QSignalSpy valueChanged(&label, &CLabelDisplay::valueChanged);
    doubleClick(&label, Qt::LeftButton, QPoint(10, 10));
    QVERIFY(!label.numberEditor());
    QCOMPARE(valueChanged.count(), 0);
}

void TestHotspotLabel::propertiesSetByName()
{
    CHotspotLabel label;
    // A rectangle from (0, 0) to (-1, -1) has width and height 0; it equals QRect() and contains
    // no point.
    QCOMPARE(label.hotSpot(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    QCOMPARE(label.hotButtons(), Qt::MouseButtons(Qt::LeftButton));
    // setProperty() returns true just for a declared property that accepts the value, so this also
    // shows that a form can set it by name.
    QVERIFY(label.setProperty("hotSpot", QRect(0, 0, 82, 34)));
    QVERIFY(label.setProperty("hotButtons",
                              QVariant::fromValue(Qt::MouseButtons(Qt::LeftButton | Qt::RightButton))));
    QCOMPARE(label.hotSpot(), QRect(0, 0, 82, 34));
    QCOMPARE(label.hotButtons().toInt(), 3);
}

// The required state is either kAnyState or an exact match: Shift alone satisfies kShift, while
// Control or no modifier does not. The two last rows pass that test but fail later, once by the
// result and once for want of a window.
void TestHotspotLabel::openerOpensTheEditorWithTheChannel_data()
{
    QTest::addColumn<int>("required");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("giveWindow");
    QTest::addColumn<bool>("opens");
    QTest::newRow("any state") << EditorOpener::kAnyState << 0 << 0 << true << true;
    QTest::newRow("any state, shift") << EditorOpener::kAnyState << int(Qt::ShiftModifier) << 0
                                      << true << true;
    QTest::newRow("shift required, none") << kShift << 0 << 0 << true << false;
    QTest::newRow("shift required, shift") << kShift << int(Qt::ShiftModifier) << 0 << true
                                           << true;
    QTest::newRow("shift required, control") << kShift << int(Qt::ControlModifier) << 0 << true
                                             << false;
    // The top bit makes the HRESULT negative, which is what marks it as a failure.
    QTest::newRow("services fail") << EditorOpener::kAnyState << 0 << int(0x80000008) << true
                                   << false;
    QTest::newRow("no window") << EditorOpener::kAnyState << 0 << 0 << false << false;
}

void TestHotspotLabel::openerOpensTheEditorWithTheChannel()
{
    QFETCH(int, required);
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    QFETCH(bool, giveWindow);
    QFETCH(bool, opens);
    ConsoleRig rig;
    TOpeningServices services;
    QWidget editor;
    services.window = giveWindow ? &editor : nullptr;
    services.answer = HRESULT(answer);
    // The opener is not given the services; it reaches them through the console of the proxy.
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    TProbeControl proxy;
    proxy.setMemAPI(rig.api());
    // The last argument, 5, is the channel that the opener adds to its own offset.
    proxy.setMemAPIaddress(1, 2, 5);

    CHotspotLabel label;
    label.setGeometry(0, 0, 100, 40);
    label.setHotSpot(QRect(0, 0, 82, 34));
    // The label owns the opener as its parent. The proxy is declared before the label and is
    // therefore destroyed after both.
    auto* opener = new EditorOpener(&label, &proxy, QUuid2Guid(kModule), 3,
                                    Qt::MouseButtons::fromInt(required), 16);
    QCOMPARE(opener->parent(), &label);
    doubleClick(&label, Qt::LeftButton, QPoint(10, 10), Qt::KeyboardModifiers::fromInt(modifiers));

    // True for any state, or for Shift with no other modifier beside it. It says whether the
    // services are asked, not whether an editor opens: the failing rows are asked too.
    const bool asked = required == EditorOpener::kAnyState
        || (modifiers & Qt::ShiftModifier && !(modifiers & ~Qt::ShiftModifier));
    QCOMPARE(services.opened.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(services.opened.at(0).module, kModule);
        QCOMPARE(services.opened.at(0).id, 3);
        // The editor is requested unshown, so where it ends up visible the opener has shown it.
        QCOMPARE(services.opened.at(0).show, false);
    }
    QCOMPARE(editor.isVisible(), opens);
    // The channel is a dynamic property; invalid means that it was not set, so a failed opening
    // must leave the editor untouched.
    QCOMPARE(editor.property("channel").isValid(), opens);
    if (opens)
        QCOMPARE(editor.property("channel").toInt(), 5 + 16);
}

// Two ways to have no services: no proxy at all, and a proxy whose console was given none. Each
// opener is tried by a double click and by a direct call, and the checks at the end cover all of
// these attempts.
void TestHotspotLabel::openerWithoutProxyOrServicesOpensNothing()
{
    CHotspotLabel label;
    label.setGeometry(0, 0, 100, 40);
    label.setHotSpot(QRect(0, 0, 82, 34));
    // Services that would open a window, but that the console was never given.
    TOpeningServices services;
    QWidget editor;
    services.window = &editor;
    ConsoleRig rig;
    // Confirms the starting point: the rig by itself provides no client services, so the second
    // opener meets a null answer.
    QVERIFY(!rig.api()->MAPI_cs());
    TProbeControl proxy;
    proxy.setMemAPI(rig.api());
    proxy.setMemAPIaddress(1, 2, 5);

    // Without a proxy the opener is not connected; called directly it does nothing.
    auto* unbound = new EditorOpener(&label, nullptr, QUuid2Guid(kModule), 1,
                                     Qt::MouseButtons::fromInt(EditorOpener::kAnyState), 0);
    doubleClick(&label, Qt::LeftButton, QPoint(10, 10));
    unbound->openAnEditor();
    // With a proxy whose console has no client services.
    auto* opener = new EditorOpener(&label, &proxy, QUuid2Guid(kModule), 1,
                                    Qt::MouseButtons::fromInt(EditorOpener::kAnyState), 0);
    doubleClick(&label, Qt::LeftButton, QPoint(10, 10));
    opener->openAnEditor();

    QVERIFY(services.opened.isEmpty());
    QVERIFY(!editor.isVisible());
    QVERIFY(!editor.property("channel").isValid());
}

// The editor sits in a subwindow of a workspace, and that frame is hidden. Showing the editor
// alone would not help, since a widget is visible just when its ancestors are.
void TestHotspotLabel::openerShowsAHiddenWorkspaceFrame()
{
    ConsoleRig rig;
    TOpeningServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QMdiArea workspace;
    auto* editor = new QWidget;
    // The workspace wraps the editor in a frame and owns both, so the editor is made with new and
    // not deleted here.
    QMdiSubWindow* frame = workspace.addSubWindow(editor);
    workspace.show();
    frame->hide();
    services.window = editor;
    TProbeControl proxy;
    proxy.setMemAPI(rig.api());
    proxy.setMemAPIaddress(1, 2, 0);

    CHotspotLabel label;
    // On the stack although it has a parent: it is declared after the label, so it is destroyed
    // first and takes itself off the label's children. In the other order the label would delete
    // it as well.
    EditorOpener opener(&label, &proxy, QUuid2Guid(kModule), 2,
                        Qt::MouseButtons::fromInt(EditorOpener::kAnyState), 1);
    opener.openAnEditor(Qt::MouseButtons());
    QVERIFY(frame->isVisible());
    QVERIFY(editor->isVisible());
    // Channel 0 of the proxy plus offset 1.
    QCOMPARE(editor->property("channel").toInt(), 1);
}

QTEST_MAIN(TestHotspotLabel)
#include "tst_hotspotlabel.moc"
