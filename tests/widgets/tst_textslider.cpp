// The text slider: drag scaling and click stepping, keys and wheel, the value text of the
// format and unit labels (also formats printf could not take); bound to the console, a
// refresh writes nothing and a user change is written once, the bytes seen at the port.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "numedit.h"
#include "testaddon.h"
#include "textslider.h"
#include "textsliderforms.h"

#include <QLineEdit>

#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cmath>

namespace {

using NS_ControlTests::kVeloShift;
// The value is the next to last byte, here 0x41. The other messages expected in this file differ
// from this one in that byte alone.
const QByteArray kVeloShift41 = QByteArray::fromHex("f043107f0040070341f7");

// An unbound text slider of the forms' size (33 x 14) in a shown window that records the keys
// passed on to it.
struct Field : QWidget {
    // The field is the slider's parent, so it deletes the slider and also receives the key events
    // that the slider ignores.
    CTextSlider* slider = new CTextSlider(this, "field", 0);
    QList<int> passedKeys;

    // The range must be set before the value, because setValue limits to the range in force. With
    // the default range of 0 to 99, a start value of 100 for a range of 0 to 127 would end up as
    // 99.
    Field(int minimum, int maximum, int value)
    {
        slider->setGeometry(0, 0, 33, 14);
        slider->setRange(minimum, maximum);
        slider->setValue(value);
        resize(100, 40);
        show();
    }

    // The base class is not called, so a recorded key has no further effect in the window.
    void keyPressEvent(QKeyEvent* e) override { passedKeys.append(e->key()); }

    // Builds the event and delivers it straight to the slider before returning. No widget is
    // looked up under the pointer, so positions off the slider, such as y = -3 or y = 200, reach
    // it too, as they would during a real drag that leaves the widget.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), slider->mapToGlobal(QPointF(at)), button, buttons,
                          modifiers);
        QCoreApplication::sendEvent(slider, &event);
    }
    void press(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, m);
    }
    // A move has no button that caused it, so the held left button appears only in the button
    // state.
    void move(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    // The state after a release no longer contains the released button, hence the empty set.
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}); }
    // The modifiers go with the press only; the move and the release carry none. The shift rows of
    // the drag test therefore hold only if the slider remembers from the press that the drag is a
    // fine one.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        move(to);
        release(to);
    }
};

// A text slider bound to the velocity shift (0 to 127, 0x40 in the installed set) with the
// forms' settings; the port has seen nothing after the binding.
struct BoundField {
    // Members are built in this order and destroyed in reverse, so the console is there before the
    // slider is bound and outlives the window, which deletes the slider as its child.
    ConsoleRig rig;
    QWidget window;
    CTextSlider* slider = new CTextSlider(&window, "field", 0);

    // The slider gets its settings and its address first; the window is given to the server last,
    // when the slider in it is complete.
    BoundField()
    {
        slider->setGeometry(0, 0, 33, 14);
        setUpAsTheFormsDo(slider);
        slider->setNamedAddress(kVeloShift);
        window.resize(100, 40);
        window.show();
        rig.api()->MAPI_assignServer(&window, 40);
    }

    // Asks the console itself for the text, using the element, parameter and channel that the
    // slider was bound to. Tests can then compare the slider's text with the console's answer and
    // need no fixed wording.
    QString consoleText(int value) const
    {
        QString text;
        rig.api()->MAPI_getDisplayStringForValue(short(slider->channel + slider->rangeStart), 0,
                                                 &text, nullptr, value, 0, slider->element,
                                                 slider->param);
        return text;
    }
};

// A lookup function in the form that setLookupFunc takes. It replaces the text with the value in
// base 16, so 255 becomes "#ff" and then "#FF".
bool upperCaseDigits(QString& text, int value)
{
    text = QStringLiteral("#%1").arg(value, 0, 16).toUpper();
    return true;
}

} // namespace

// Qt Test runs the slots in the order of declaration and calls a test once for each row of the
// slot with the same name and the ending _data. Every test builds its own slider, so none relies
// on the value another one left. The first group works on sliders without a console, the second
// mostly on BoundField.
class TestTextSlider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots, so the server instance has been requested
    // before the first slider is made.
    void initTestCase() { CAppServer::Instance(); }

    void defaults();
    void dragValue_data();
    void dragValue();
    void drag_data();
    void drag();
    void clickStepping_data();
    void clickStepping();
    void trackingOffChangesOnlyAtTheRelease();
    void dragSignals();
    void cursorsShowTheDirection();
    void keys_data();
    void keys();
    void wheel_data();
    void wheel();
    void wheelHandsFocusToTheEditorWindow();
    void valuesOutsideTheLimits();
    void formatValueText_data();
    void formatValueText();

    void refreshWritesNothing();
    void userChangeIsWrittenOnce_data();
    void userChangeIsWrittenOnce();
    void operationsOneAndTwo();
    void valueTextOfTheConsole();
    void valueTextOfTheLabels_data();
    void valueTextOfTheLabels();
    void lookupFunctionComesFirst();
    void badInputWritesNothing();
    void numberEntry();
};

void TestTextSlider::defaults()
{
    CTextSlider slider(nullptr, "field", 0);
    // The name given to the constructor does not become the object name, so a lookup by object
    // name would not find the slider under "field".
    QCOMPARE(slider.objectName(), QString());
    QCOMPARE(slider.minValue(), 0);
    QCOMPARE(slider.maxValue(), 99);
    QCOMPARE(slider.lineStep(), 1);
    QCOMPARE(slider.pageStep(), 10);
    QCOMPARE(slider.formatLabel(), QStringLiteral("%0.1f"));
    QCOMPARE(slider.rangeDiv(), 10);
    QCOMPARE(slider.tableId(), 5);
    QVERIFY(slider.tracking());
    QCOMPARE(slider.focusPolicy(), Qt::WheelFocus);
    QCOMPARE(slider.sizeHint(), QSize(33, 14));
    QCOMPARE(slider.minimumSizeHint(), QSize(33, 14));
    // Access by property name goes through the meta-object, as form files do it, so these names
    // have to stay as they are.
    QCOMPARE(slider.property("lineStep").toInt(), 1);
    QVERIFY(slider.setProperty("maxValue", 63));
    QCOMPARE(slider.maxValue(), 63);
}

void TestTextSlider::dragValue_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("pixelsUp");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("fine");
    QTest::addColumn<int>("value");
    // The pixels are halved, cutting toward zero, and the steps are multiplied by 1, 10 or 100
    // depending on the range. For 10 pixels up from 10 that is 10 + 5 = 15 with range 99, 10 + 5 x
    // 10 = 60 with range 127 and 10 + 5 x 100 = 510 with range 1023.
    QTest::newRow("range 99: one per 2 pixels") << 10 << 10 << 0 << 99 << false << 15;
    QTest::newRow("range 99: odd pixels toward zero") << 10 << 11 << 0 << 99 << false << 15;
    QTest::newRow("range 99: down") << 10 << -11 << 0 << 99 << false << 5;
    // This row and the next mark the border between the factors: 126 still moves by single steps,
    // 127 already by tens. The rows for 999 and 1023 lie on either side of the change to hundreds.
    QTest::newRow("range 126: no scaling") << 10 << 10 << 0 << 126 << false << 15;
    QTest::newRow("range 127: ten") << 10 << 10 << 0 << 127 << false << 60;
    QTest::newRow("range 127: limited") << 100 << 10 << 0 << 127 << false << 127;
    QTest::newRow("range 999: ten") << 10 << 10 << 0 << 999 << false << 60;
    QTest::newRow("range 1023: a hundred") << 10 << 10 << 0 << 1023 << false << 510;
    QTest::newRow("range 1023: limited") << 600 << 10 << 0 << 1023 << false << 1023;
    QTest::newRow("range 1023: limited below") << 400 << -10 << 0 << 1023 << false << 0;
    // The fine mode drops the factor, so both wide ranges move by 5 just as range 99 does.
    QTest::newRow("shift: range 127") << 10 << 10 << 0 << 127 << true << 15;
    QTest::newRow("shift: range 1023") << 10 << 10 << 0 << 1023 << true << 15;
    // The factor depends on the distance between the limits, not on the maximum. From -64 to 63 it
    // is 127, so 4 pixels give 2 x 10 and -10 becomes 10.
    QTest::newRow("negative range") << -10 << 4 << -64 << 63 << false << 10;
    // Neither the distance between these limits nor the sum fits in an int, so the calculation has
    // to use a wider type before it limits the result.
    QTest::newRow("whole int range") << INT_MAX - 5 << 20 << INT_MIN << INT_MAX << false
                                     << INT_MAX;
}

void TestTextSlider::dragValue()
{
    QFETCH(int, base);
    QFETCH(int, pixelsUp);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, fine);
    QFETCH(int, value);
    // The third argument is the number of pixels for one step, the same 2 that the drags with real
    // events show.
    QCOMPARE(CTextSlider::dragValue(base, pixelsUp, 2, minimum, maximum, fine), value);
}

void TestTextSlider::drag_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("fromY");
    QTest::addColumn<int>("toY");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("value");
    // Screen rows grow downward, so going from 7 to -3 is 10 pixels up, which makes 5 steps before
    // the factor for the range is applied.
    QTest::newRow("10 up, range 99") << 99 << 50 << 7 << -3 << false << 55;
    QTest::newRow("10 up, range 127") << 127 << 50 << 7 << -3 << false << 100;
    QTest::newRow("10 up, range 127, limited") << 127 << 100 << 7 << -3 << false << 127;
    QTest::newRow("10 up, range 1023") << 1023 << 50 << 7 << -3 << false << 550;
    QTest::newRow("10 up, range 1023, limited") << 1023 << 900 << 7 << -3 << false << 1023;
    QTest::newRow("10 up, range 127, shift") << 127 << 50 << 7 << -3 << true << 55;
    QTest::newRow("10 up, range 1023, shift") << 1023 << 50 << 7 << -3 << true << 55;
    // Starts in the lower half, where a click would step down. The result of 55 shows that a drag
    // counts only the distance.
    QTest::newRow("from the lower half") << 99 << 50 << 12 << 2 << false << 55;
    // Six pixels down are 3 steps of ten, so 50 becomes 20.
    QTest::newRow("6 down, range 127") << 127 << 50 << 7 << 13 << false << 20;
    QTest::newRow("far down, limited") << 127 << 50 << 7 << 200 << false << 0;
}

void TestTextSlider::drag()
{
    QFETCH(int, maximum);
    QFETCH(int, base);
    QFETCH(int, fromY);
    QFETCH(int, toY);
    QFETCH(bool, shift);
    QFETCH(int, value);
    Field field(0, maximum, base);
    // Click stepping is on so that a step added by the release would show up as a value that is
    // off by one.
    field.slider->setClickStepping(true);
    // The columns differ as well, 10 and 12, so a sideways movement that counted would change the
    // result.
    field.drag(QPoint(10, fromY), QPoint(12, toY), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(field.slider->value(), value);
}

void TestTextSlider::clickStepping_data()
{
    QTest::addColumn<bool>("stepping");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("lineStep");
    QTest::addColumn<int>("value");
    QTest::newRow("top row") << true << 0 << 1 << 51;
    QTest::newRow("upper half") << true << 3 << 1 << 51;
    // The slider is 14 pixels high with rows 0 to 13. Row 7 belongs to the upper half and row 8 is
    // the first of the lower, so the upper half has 8 rows and the lower 6.
    QTest::newRow("middle row counts as upper") << true << 7 << 1 << 51;
    QTest::newRow("lower half") << true << 8 << 1 << 49;
    QTest::newRow("bottom row") << true << 13 << 1 << 49;
    QTest::newRow("line step 5, upper") << true << 2 << 5 << 55;
    QTest::newRow("line step 5, lower") << true << 12 << 5 << 45;
    QTest::newRow("no stepping, upper") << false << 2 << 1 << 50;
    QTest::newRow("no stepping, lower") << false << 12 << 1 << 50;
}

void TestTextSlider::clickStepping()
{
    QFETCH(bool, stepping);
    QFETCH(int, y);
    QFETCH(int, lineStep);
    QFETCH(int, value);
    Field field(0, 127, 50);
    field.slider->setClickStepping(stepping);
    field.slider->setLineStep(lineStep);
    field.press(QPoint(10, y));
    // The release is 10 pixels to the right but in the same row, and this still counts as a click.
    field.release(QPoint(20, y));
    QCOMPARE(field.slider->value(), value);

    // A press and release on different rows is a drag, not a click: no step.
    Field dragged(0, 99, 50);
    dragged.slider->setClickStepping(stepping);
    dragged.press(QPoint(10, y));
    dragged.release(QPoint(10, y + 1));
    // One pixel is less than the two a step needs, so the drag itself adds nothing and a change
    // could only come from a click step.
    QCOMPARE(dragged.slider->value(), 50);
}

void TestTextSlider::trackingOffChangesOnlyAtTheRelease()
{
    Field field(0, 99, 50);
    // Without tracking the slider holds the new value back during the drag: neither the value nor
    // dialMoved shows it. The release then applies all 10 pixels at once, 50 + 5 = 55.
    field.slider->setTracking(false);
    QSignalSpy moved(field.slider, &CTextSlider::dialMoved);
    field.press(QPoint(10, 7));
    field.move(QPoint(10, -3));
    QCOMPARE(field.slider->value(), 50);
    QCOMPARE(moved.size(), 0);
    field.release(QPoint(10, -3));
    QCOMPARE(field.slider->value(), 55);
}

void TestTextSlider::dragSignals()
{
    Field field(0, 99, 50);
    QSignalSpy pressed(field.slider, &CTextSlider::dialPressed);
    QSignalSpy moved(field.slider, &CTextSlider::dialMoved);
    QSignalSpy released(field.slider, &CTextSlider::dialReleased);
    QSignalSpy values(field.slider, &CTextSlider::valueChanged);
    field.press(QPoint(10, 7));
    QCOMPARE(values.size(), 0); // the press keeps the value
    // A second press while one is in progress starts nothing new.
    field.press(QPoint(10, 2));
    field.move(QPoint(10, 3));
    field.move(QPoint(10, 1));
    field.release(QPoint(10, 1));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(moved.size(), 2);
    // Measured from the first press at row 7, row 3 is 4 pixels up and row 1 is 6, which gives 52
    // and 53. Had the press at row 2 started a new drag, both moves would have left the value at
    // 50.
    QCOMPARE(moved.at(0).at(0).toInt(), 52);
    QCOMPARE(moved.at(1).at(0).toInt(), 53);
    QCOMPARE(released.size(), 1);
    // One change for each move; the release in the row of the last move adds none.
    QCOMPARE(values.size(), 2);
    // A move without the left button changes nothing.
    field.send(QEvent::MouseMove, QPoint(10, -20), Qt::NoButton, Qt::RightButton);
    QCOMPARE(field.slider->value(), 53);
}

// Hovering shows the arrow of the half the pointer is over; dragging, the arrow of the last
// movement.
void TestTextSlider::cursorsShowTheDirection()
{
    Field field(0, 127, 50);
    CTextSlider* slider = field.slider;
    // Without mouse tracking Qt reports moves only while a button is held. Hovering needs it, so
    // it comes on together with click stepping.
    QVERIFY(!slider->hasMouseTracking());
    slider->setClickStepping(true);
    QVERIFY(slider->hasMouseTracking());
    // Cursors cannot be compared directly, so the test compares their images. The two hover
    // positions, rows 7 and 8, give the reference images for the drag below.
    const auto arrow = [slider] { return slider->cursor().pixmap().toImage(); };
    field.send(QEvent::MouseMove, QPoint(10, 7), Qt::NoButton, {});
    const QImage up = arrow();
    QVERIFY(!up.isNull());
    QCOMPARE(slider->cursor().hotSpot(), QPoint(8, 8));
    field.send(QEvent::MouseMove, QPoint(10, 8), Qt::NoButton, {});
    const QImage down = arrow();
    QVERIFY(up != down);
    // The up arrow lies in the upper half of its image, the down arrow in the lower half.
    QCOMPARE(up.copy(0, 9, 16, 7), down.copy(0, 0, 16, 7));
    QVERIFY(up.copy(0, 0, 16, 8) != down.copy(0, 8, 16, 8));

    field.press(QPoint(10, 8));
    field.move(QPoint(10, 5));
    QCOMPARE(arrow(), up);
    field.move(QPoint(10, 6));
    // Row 6 is in the upper half, where hovering would show the up arrow. The down arrow appears
    // because the pointer moved from row 5 to row 6.
    QCOMPARE(arrow(), down);
    field.move(QPoint(10, 6));
    // A move within the same row counts as upward, so repeating the position turns the arrow round
    // again.
    QCOMPARE(arrow(), up);
    field.release(QPoint(10, 6));
}

void TestTextSlider::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("passedOn");
    // From 10 in the range -64 to 63, Home and End go to the limits, the arrow keys move by the
    // line step of 1 and the page keys by the page step of 10.
    QTest::newRow("home") << int(Qt::Key_Home) << -64 << false;
    QTest::newRow("end") << int(Qt::Key_End) << 63 << false;
    QTest::newRow("up") << int(Qt::Key_Up) << 11 << false;
    QTest::newRow("down") << int(Qt::Key_Down) << 9 << false;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 20 << false;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << false;
    // Left and right are not used by the slider. They leave the value alone and reach the parent,
    // so the window can use them.
    QTest::newRow("left") << int(Qt::Key_Left) << 10 << true;
    QTest::newRow("right") << int(Qt::Key_Right) << 10 << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << 10 << true;
}

void TestTextSlider::keys()
{
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(bool, passedOn);
    Field field(-64, 63, 10);
    QTest::keyClick(field.slider, Qt::Key(key));
    QCOMPARE(field.slider->value(), value);
    // Checks both directions: an unused key arrives at the parent exactly once, a used one not at
    // all.
    QCOMPARE(field.passedKeys, passedOn ? QList<int>{key} : QList<int>{});
}

void TestTextSlider::wheel_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("value");
    // Qt reports 120 for one notch of a common wheel. Half of that does not make a step, and the
    // value stays at 64.
    QTest::newRow("half a notch") << QPoint(10, 7) << 60 << 64;
    QTest::newRow("one notch") << QPoint(10, 7) << 120 << 65;
    QTest::newRow("two notches") << QPoint(10, 7) << 240 << 66;
    QTest::newRow("one notch back") << QPoint(10, 7) << -120 << 63;
    // The slider does not check the position of the wheel event, so it steps even for a point
    // outside its 33 x 14 pixels.
    QTest::newRow("outside the field") << QPoint(60, 30) << 120 << 65;
}

void TestTextSlider::wheel()
{
    QFETCH(QPoint, position);
    QFETCH(int, delta);
    QFETCH(int, value);
    Field field(0, 127, 64);
    // Only the angle delta is filled in; the pixel delta is empty, as with a plain mouse wheel.
    // The range is 127, yet a notch moves by one line step, since the factor of ten belongs to
    // drags.
    QWheelEvent event(position, field.slider->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(field.slider, &event);
    QCOMPARE(field.slider->value(), value);
}

void TestTextSlider::wheelHandsFocusToTheEditorWindow()
{
    TTestEditorWindow editor(nullptr, 1, QStringLiteral("Voice"));
    editor.setFocusPolicy(Qt::StrongFocus);
    auto* slider = new CTextSlider(&editor, "field", 0);
    slider->setGeometry(0, 40, 33, 14);
    editor.show();
    // hasFocus is true only in the active window, so both focus checks depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    slider->setFocus();
    QVERIFY(slider->hasFocus());
    QWheelEvent event(QPointF(10, 7), slider->mapToGlobal(QPointF(10, 7)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &event);
    // The slider starts at 0 and still takes the step before or while it gives up the focus, so
    // the notch is not lost.
    QCOMPARE(slider->value(), 1);
    QVERIFY(editor.hasFocus());
}

void TestTextSlider::valuesOutsideTheLimits()
{
    Field field(0, 127, 64);
    // setValue does not refuse a value outside the range but moves it to the nearest limit.
    field.slider->setValue(1000);
    QCOMPARE(field.slider->value(), 127);
    field.slider->setValue(INT_MIN);
    QCOMPARE(field.slider->value(), 0);
    // A maximum below the minimum is taken as the minimum, and the value follows the range.
    field.slider->setRange(10, 5);
    QCOMPARE(field.slider->minValue(), 10);
    QCOMPARE(field.slider->maxValue(), 10);
    QCOMPARE(field.slider->value(), 10);
    // Steps at the ends of the int range stay in it.
    field.slider->setRange(INT_MIN, INT_MAX);
    field.slider->setValue(INT_MAX);
    // With a page step of INT_MAX, both the sum at the upper end and the difference at the lower
    // end would overflow an int, which is undefined behaviour in C++. The steps must be limited
    // without forming such a result.
    field.slider->setPageStep(INT_MAX);
    field.slider->addPage();
    QCOMPARE(field.slider->value(), INT_MAX);
    field.slider->setValue(INT_MIN);
    field.slider->subtractPage();
    QCOMPARE(field.slider->value(), INT_MIN);
}

void TestTextSlider::formatValueText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("valueLabel");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("text");
    // The value is divided first, 25 / 10 = 2.5, then put into the format, and the unit is added
    // as it stands.
    QTest::newRow("one decimal") << "%0.1f" << "" << 25 << 10 << "2.5";
    QTest::newRow("with a unit") << "%0.1f" << "dB" << -60 << 10 << "-6.0dB";
    QTest::newRow("whole numbers") << "%.0f" << " ms" << 640 << 1 << "640 ms";
    // 5 / 4 is 1.25; with its sign that is five characters, and the width of 6 puts a blank in
    // front.
    QTest::newRow("sign and width") << "%+6.2f" << "" << 5 << 4 << " +1.25";
    QTest::newRow("exponent") << "%.1e" << "" << 48000 << 1 << "4.8e+04";
    QTest::newRow("a percent sign") << "%.0f%%" << "" << 50 << 1 << "50%";
    QTest::newRow("a percent unit") << "%.0f" << "%" << 50 << 1 << "50%";
    // The unit is never read as a format, so its conversion comes out as plain text.
    QTest::newRow("a unit with a conversion") << "%.0f" << "%s" << 50 << 1 << "50%s";
    // A format without a conversion is valid and hides the number altogether.
    QTest::newRow("no conversion") << "off" << "" << 50 << 1 << "off";
    // From here on the format asks for something other than one plain floating point value. Given
    // to printf, it could read or write through an argument that is not there, so the number is
    // shown with one decimal instead. The unit is kept, as in "2.5Hz".
    QTest::newRow("a text conversion") << "%s" << "" << 25 << 10 << "2.5";
    QTest::newRow("an integer conversion") << "%d" << "Hz" << 25 << 10 << "2.5Hz";
    QTest::newRow("two conversions") << "%f%f" << "" << 25 << 10 << "2.5";
    QTest::newRow("a lone percent sign") << "50%" << "" << 25 << 10 << "2.5";
    QTest::newRow("a width argument") << "%*f" << "" << 25 << 10 << "2.5";
    QTest::newRow("long double") << "%Lf" << "" << 25 << 10 << "2.5";
    // The conversion itself would be valid, but it would pad the text to almost a million
    // characters.
    QTest::newRow("a huge width") << "%999999f" << "" << 25 << 10 << "2.5";
    QTest::newRow("a store conversion") << "%n" << "" << 25 << 10 << "2.5";
    QTest::newRow("divisor 0 taken as 1") << "%.0f" << "" << 25 << 0 << "25";
}

void TestTextSlider::formatValueText()
{
    QFETCH(QString, format);
    QFETCH(QString, valueLabel);
    QFETCH(int, value);
    QFETCH(int, divisor);
    QFETCH(QString, text);
    QCOMPARE(CTextSlider::formatValueText(format, valueLabel, value, divisor), text);
}

// ---- bound to the console -------------------------------------------------------------------

void TestTextSlider::refreshWritesNothing()
{
    BoundField field;
    QCOMPARE(field.slider->minValue(), 0);
    QCOMPARE(field.slider->maxValue(), 0x7F);
    QCOMPARE(field.slider->value(), 0x40);
    QVERIFY(!field.slider->valueText().isEmpty());
    QSignalSpy values(field.slider, &CTextSlider::valueChanged);
    // An operation of 0 is the refresh. The value read back is the one already shown, so
    // valueChanged stays silent as well.
    field.slider->process(nullptr, 0, 0);
    field.slider->forceUpdate();
    QCOMPARE(values.size(), 0);
    QVERIFY(field.rig.port.messages.isEmpty());

    // A value the console changed arrives silently.
    field.rig.api()->MAPI_setIndParam(field.slider->element, field.slider->param,
                                      field.slider->channel, 0x10, 0,
                                      IMemAPI::ePostNothing);
    // Clears whatever the console sent for its own change. The port check below then sees only
    // what the refresh does.
    field.rig.port.messages.clear();
    field.slider->process(nullptr, 0, 0);
    // Setting the parameter told nobody, so the slider learns of 0x10 only through the refresh. It
    // reports the change once and does not write it back.
    QCOMPARE(field.slider->value(), 0x10);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x10);
    QVERIFY(field.rig.port.messages.isEmpty());
}

void TestTextSlider::userChangeIsWrittenOnce_data()
{
    QTest::addColumn<QString>("gesture");
    // Each row names a way to move the value by exactly one, from 0x40 to 0x41, so that a single
    // message can serve as the expected result for all.
    QTest::newRow("key up") << "key";
    QTest::newRow("click on the upper half") << "click";
    QTest::newRow("wheel") << "wheel";
    QTest::newRow("drag by 2 pixels") << "drag";
}

void TestTextSlider::userChangeIsWrittenOnce()
{
    QFETCH(QString, gesture);
    BoundField field;
    CTextSlider* slider = field.slider;
    QSignalSpy values(slider, &CTextSlider::valueChanged);
    // Every mouse event carries Shift. The drag needs it, because without it one step would be ten
    // on this range; the click steps by one line step all the same.
    const auto mouse = [slider](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(10, y), slider->mapToGlobal(QPointF(10, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::ShiftModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    if (gesture == QLatin1String("key")) {
        QTest::keyClick(slider, Qt::Key_Up);
    } else if (gesture == QLatin1String("click")) {
        mouse(QEvent::MouseButtonPress, 3, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 3, {});
    } else if (gesture == QLatin1String("wheel")) {
        QWheelEvent event(QPointF(10, 7), slider->mapToGlobal(QPointF(10, 7)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &event);
    } else {
        // Shift held: one step per 2 pixels on this range of 127.
        mouse(QEvent::MouseButtonPress, 7, Qt::LeftButton);
        // One pixel is not yet a step, and the second pixel completes it. The release repeats the
        // last row, so four events lead to one change.
        mouse(QEvent::MouseMove, 6, Qt::LeftButton);
        mouse(QEvent::MouseMove, 5, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 5, {});
    }
    QCOMPARE(slider->value(), 0x41);
    // The whole list is compared, so a second message fails the test just as a missing one does.
    QCOMPARE(field.rig.port.messages, QList<QByteArray>{kVeloShift41});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x41);
    QCOMPARE(slider->valueText(), field.consoleText(0x41));
}

void TestTextSlider::operationsOneAndTwo()
{
    BoundField field;
    // Moves the value to 0x41, so that it differs from both the starting value and the default,
    // and a wrong reset would be noticed.
    QTest::keyClick(field.slider, Qt::Key_Up);
    field.rig.port.messages.clear();

    // Paste: the console answers that no element matches, so the value stays.
    QByteArray buffer;
    {
        // The writing stream lives in its own block and is gone before the buffer is read.
        QDataStream out(&buffer, QIODevice::WriteOnly);
        TParamInfoWriter(*field.slider, 0x20, &out, -1);
    }
    QDataStream in(buffer);
    // For paste and copy, operations 2 and 3, the byte pointer carries the address of a
    // QDataStream. The cast hides this from the compiler, so the caller has to pass a stream
    // opened in the right direction.
    field.slider->process(reinterpret_cast<const quint8*>(&in), 2, 0);
    QCOMPARE(field.slider->value(), 0x41);
    QVERIFY(field.rig.port.messages.isEmpty());

    // Copy writes a record and changes nothing.
    QByteArray copied;
    QDataStream copy(&copied, QIODevice::WriteOnly);
    field.slider->process(reinterpret_cast<const quint8*>(&copy), 3, 0);
    QVERIFY(!copied.isEmpty());
    QVERIFY(field.rig.port.messages.isEmpty());

    // The default (0 in the definition set) is written like a user change.
    QSignalSpy values(field.slider, &CTextSlider::valueChanged);
    // Operation 1 sets the default. Unlike a refresh it writes to the port, and since 0x41 becomes
    // 0 it also emits valueChanged once.
    field.slider->process(nullptr, 1, 0);
    QCOMPARE(field.slider->value(), 0);
    QCOMPARE(field.rig.port.messages,
             QList<QByteArray>{QByteArray::fromHex("f043107f0040070300f7")});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0);
}

void TestTextSlider::valueTextOfTheConsole()
{
    BoundField field;
    const QString console = field.consoleText(0x40);
    QVERIFY(!console.isEmpty());
    QCOMPARE(field.slider->valueText(), console);
    field.slider->setMatchLabel(QStringLiteral("centre"));
    // The match label takes the place of the console's text only while the value equals the match
    // value.
    field.slider->setMatchValue(0x40);
    field.slider->forceUpdate();
    QCOMPARE(field.slider->valueText(), QStringLiteral("centre"));
    QTest::keyClick(field.slider, Qt::Key_Up);
    // One step further the value no longer matches, and the console's text is back.
    QCOMPARE(field.slider->valueText(), field.consoleText(0x41));
}

void TestTextSlider::valueTextOfTheLabels_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("valueLabel");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("matchLabel");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("divisor 10") << "%0.1f" << "" << 10 << "" << 25 << "2.5";
    QTest::newRow("value label") << "%0.1f" << " dB" << 10 << "" << 25 << "2.5 dB";
    // The test sets no match value, so these two rows depend on 0 being the one in force: 0 shows
    // the label, while 1 is formatted as 1 / 10.
    QTest::newRow("match label") << "%0.1f" << "" << 10 << "off" << 0 << "off";
    QTest::newRow("match label, other value") << "%0.1f" << "" << 10 << "off" << 1 << "0.1";
    // On a bound slider a divisor of 0 stands for the sample rate, so the text is 96 / 48000 =
    // 0.00200. This differs from formatValueText, which takes 0 as 1.
    QTest::newRow("divisor 0: the console's 48 kHz") << "%0.5f" << "" << 0 << "" << 96
                                                     << "0.00200";
    QTest::newRow("malformed format") << "%s%s" << "" << 10 << "" << 25 << "2.5";
}

void TestTextSlider::valueTextOfTheLabels()
{
    QFETCH(QString, format);
    QFETCH(QString, valueLabel);
    QFETCH(int, divisor);
    QFETCH(QString, matchLabel);
    QFETCH(int, value);
    QFETCH(QString, text);
    BoundField field;
    // With the table in use the console would supply the text, and the labels under test would not
    // be used.
    field.slider->setUseTableId(false);
    field.slider->setFormatLabel(format);
    field.slider->setValueLabel(valueLabel);
    field.slider->setRangeDiv(divisor);
    field.slider->setMatchLabel(matchLabel);
    QString shown;
    // Asks for the text of a value without setting it, so the slider's own value plays no part.
    field.slider->stringForValue(value, shown);
    QCOMPARE(shown, text);
}

void TestTextSlider::lookupFunctionComesFirst()
{
    CTextSlider unbound(nullptr, "field", 0);
    QString text = QStringLiteral("kept");
    // Unbound and without a function the text is left as it is.
    unbound.stringForValue(12, text);
    QCOMPARE(text, QStringLiteral("kept"));
    // Called directly without a function, valueLookup reports false and still overwrites the text
    // with one blank. A caller that wants to keep its text must not hand it over before checking.
    QVERIFY(!unbound.valueLookup(text, 12));
    QCOMPARE(text, QStringLiteral(" "));
    unbound.setLookupFunc(&upperCaseDigits);
    // 255 is above the slider's maximum of 99 but reaches the function unchanged: asking for a
    // text does not limit the value.
    unbound.stringForValue(255, text);
    QCOMPARE(text, QStringLiteral("#FF"));
}

// Malformed labels, values outside the limits and numbers beyond the int range leave the
// slider in its range, and only real changes are written.
void TestTextSlider::badInputWritesNothing()
{
    BoundField field;
    CTextSlider* slider = field.slider;
    slider->setUseTableId(false);
    slider->setFormatLabel(QStringLiteral("%s %n %d"));
    slider->setValueLabel(QStringLiteral("%"));
    slider->forceUpdate();
    // The format falls back to one decimal and the lone percent sign of the unit is simply added,
    // which gives "64.0%".
    QCOMPARE(slider->valueText(), QStringLiteral("64.0%"));
    // 1064 is limited to 127 before it is written, so the message carries 7f.
    slider->setValue(0x40 + 1000);
    QCOMPARE(slider->value(), 0x7F);
    QCOMPARE(field.rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f004007037ff7")});
    field.rig.port.messages.clear();
    slider->setValue(INT_MAX);
    // Converting a double that does not fit into an int is undefined in C++, so the number has to
    // be limited while it is still a double. Both calls end at 127, the current value, and
    // therefore write nothing.
    slider->acceptNum(1e300);
    QCOMPARE(slider->value(), 0x7F);
    QVERIFY(field.rig.port.messages.isEmpty());
    // The same at the other end, but here the value really changes, from 127 to 0, and is written
    // once.
    slider->acceptNum(-1e300);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(field.rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040070300f7")});
    field.rig.port.messages.clear();
    // Comparisons with a NaN are false, so limiting by comparison alone would let it through to
    // the conversion. It must leave the value in range and the port silent.
    slider->acceptNum(std::nan(""));
    QCOMPARE(slider->value(), 0);
    QVERIFY(field.rig.port.messages.isEmpty());
}

void TestTextSlider::numberEntry()
{
    BoundField field;
    CTextSlider* slider = field.slider;
    slider->setUseTableId(false);
    slider->setRangeDiv(10);
    slider->setEditFormat(QStringLiteral("%s"));
    // A double click opens the number editor only when the slider is editable; here it is not yet,
    // so none exists afterwards.
    QTest::mouseDClick(slider, Qt::LeftButton);
    QCOMPARE(slider->numberEditor(), nullptr);
    slider->setEditable(true);
    slider->forceUpdate();
    QTest::mouseDClick(slider, Qt::LeftButton);
    QVERIFY(slider->numberEditor());
    // The format printf could not take gives way to one decimal.
    QCOMPARE(slider->numberEditor()->editBox()->text(), QStringLiteral("6.4"));
    // Only the message of the number entered below should be counted.
    field.rig.port.messages.clear();
    slider->acceptNum(4.19);
    // The entered number is multiplied by the divisor and cut, not rounded: 4.19 x 10 = 41.9
    // becomes 41, which is the 29 in the message.
    QCOMPARE(slider->value(), 41);
    QCOMPARE(field.rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040070329f7")});
}

// Supplies main with the QApplication that widgets need. The include after it brings in the
// meta-object code, which a Q_OBJECT class defined in a source file needs there.
QTEST_MAIN(TestTextSlider)
#include "tst_textslider.moc"
