// The slider base on a slider of fixed geometry (a 10-pixel handle, one value per pixel):
// the value from the pointer at the ends and the middle, page steps on clicks beside the
// handle, the keys, and the wheel's rest shared by all sliders, to which the small deltas of
// high-resolution wheels add up.

#include "controltestsupport.h"
#include "slider.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A slider whose handle is 10 pixels long and as thick as the widget, independent of the style.
class TTestSlider : public CSlider {
public:
    using CSlider::CSlider;
    // Turns on the mirroring below. It is off by default, so only a test that sets it sees
    // mirrored values.
    bool flipped = false;

    // Mirrors within the range: in 0..100 a value of 30 becomes 70. Applied twice it gives the
    // first value back, so the same function serves both directions.
    int applyFlipedTransformation(int value, int minimum, int maximum) const override
    {
        return flipped ? minimum + maximum - value : value;
    }
    int tableId() const override { return 0; }
    int getSlideLength() const override { return 10; }
    int getSlideThickness() const override { return 20; }
    // The pixels the handle can travel: 110 - 10 = 100, which matches the range 0..100 and makes
    // one pixel one value.
    int available() const override
    {
        return (orientation() == Qt::Horizontal ? width() : height()) - getSlideLength();
    }
    // The handle starts at handlePosition and fills the widget across, so at position 50 it covers
    // the pixels 50 to 59 along the track.
    QRect sliderRect() const override
    {
        return orientation() == Qt::Horizontal ? QRect(handlePosition(), 0, 10, height())
                                               : QRect(0, handlePosition(), width(), 10);
    }
};

using NS_ControlTests::TEditorWindow;

// A shown slider, range 0 to 100 over a free track of 100 pixels.
struct SliderRig {
    // Declared before `slider`, whose initialiser passes its address as the parent. The window
    // also deletes the slider.
    TEditorWindow window;
    TTestSlider* slider;

    // The third argument of the slider is the page step, 10, which is why a page moves the value
    // from 50 to 40 or 60 in the tests below.
    explicit SliderRig(Qt::Orientation orientation = Qt::Horizontal, int value = 50,
                       Qt::LayoutDirection direction = Qt::LeftToRight)
        : slider(new TTestSlider(0, 100, 10, value, orientation, &window, "slider"))
    {
        // Set on the window and not on the slider, which inherits the direction from its parent.
        window.setLayoutDirection(direction);
        slider->setGeometry(0, 0, orientation == Qt::Horizontal ? 110 : 20,
                            orientation == Qt::Horizontal ? 20 : 110);
        window.resize(200, 200);
        window.show();
    }

    // A point of the slider at `along` pixels along its track, in its middle across.
    QPoint at(int along) const
    {
        return slider->orientation() == Qt::Horizontal ? QPoint(along, 10) : QPoint(10, along);
    }
    // Sends the event straight to the slider, so a point may lie far outside it, as in a drag
    // beyond the end. `button` is the one that caused the event and `buttons` are those held after
    // it: both for a press, none held after a release.
    void mouse(QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), slider->mapToGlobal(QPointF(local)), button,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }
    void press(const QPoint& p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, button, button);
    }
    // A move has no causing button and reports the left one as held, also in the test that drags
    // with the middle button.
    void move(const QPoint& p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint& p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    // `delta` is in eighths of a degree, so 120 is one notch of a common wheel. It goes into the
    // vertical angle delta and the pixel delta stays null. The default point (5, 5) lies inside
    // the slider in both orientations.
    void wheel(int delta, const QPoint& local = QPoint(5, 5))
    {
        QWheelEvent event(QPointF(local), slider->mapToGlobal(QPointF(local)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(slider, &event);
    }
};

} // namespace

class TestSlider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangePosition_data();
    void rangePosition();
    void rangeValue_data();
    void rangeValue();
    void rangeKeepsTheValueInside();
    void valueFromThePointer_data();
    void valueFromThePointer();
    void withoutTrackingTheValueFollowsAtRelease();
    void middleButtonTakesTheHandleToThePointer();
    void clicksBesideTheHandlePage_data();
    void clicksBesideTheHandlePage();
    void pagingRepeatsWhileHeld();
    void keys_data();
    void keys();
    void wheel_data();
    void wheel();
    void wheelOnAnotherSliderDropsTheRest();
    void wheelFollowsTheMirroredValue();
    void wheelHandsTheFocusToTheEditorWindow();
};

void TestSlider::rangePosition_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("position");
    QTest::newRow("minimum") << 0 << 127 << 0 << 100 << 0;
    QTest::newRow("maximum") << 0 << 127 << 127 << 100 << 100;
    // 64 * 100 / 127 = 50.4, rounded to 50.
    QTest::newRow("middle, rounded") << 0 << 127 << 64 << 100 << 50;
    QTest::newRow("wider track than range") << 0 << 10 << 3 << 100 << 30;
    // The offset from the minimum counts, not the value: 0 - (-64) = 64, on a track with one pixel
    // per value.
    QTest::newRow("negative range") << -64 << 63 << 0 << 127 << 64;
    QTest::newRow("below the range") << 0 << 127 << -5 << 100 << 0;
    QTest::newRow("above the range") << 0 << 127 << 200 << 100 << 100;
    // With no free track, and with an empty range in the next row, the position is 0. The empty
    // range would otherwise mean a division by zero.
    QTest::newRow("no track") << 0 << 127 << 64 << 0 << 0;
    QTest::newRow("empty range") << 5 << 5 << 5 << 100 << 0;
    // The range spans 4294967295, which does not fit an int, so the difference between maximum and
    // minimum has to be taken in a wider type.
    QTest::newRow("whole int range, middle") << INT_MIN << INT_MAX << 0 << 1000 << 500;
}

void TestSlider::rangePosition()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, span);
    QFETCH(int, position);
    QCOMPARE(CSlider::rangePosition(minimum, maximum, value, span), position);
}

void TestSlider::rangeValue_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("value");
    QTest::newRow("top") << 0 << 127 << 0 << 100 << 0;
    QTest::newRow("bottom") << 0 << 127 << 100 << 100 << 127;
    // 50 * 127 / 100 = 63.5 rounds up to 64, and 64 maps back to position 50 in the rows of
    // rangePosition.
    QTest::newRow("middle, rounded") << 0 << 127 << 50 << 100 << 64;
    QTest::newRow("before the track") << 0 << 127 << -30 << 100 << 0;
    QTest::newRow("past the track") << 0 << 127 << 130 << 100 << 127;
    QTest::newRow("negative range") << -64 << 63 << 64 << 127 << 0;
    // Without a track there is nothing to divide by, and the result is the minimum, here 10.
    QTest::newRow("no track") << 10 << 127 << 50 << 0 << 10;
    // 1000 times the range needs more than 32 bits, and the end of the track still has to give
    // exactly INT_MAX.
    QTest::newRow("whole int range, end") << INT_MIN << INT_MAX << 1000 << 1000 << INT_MAX;
}

void TestSlider::rangeValue()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, span);
    QFETCH(int, value);
    QCOMPARE(CSlider::rangeValue(minimum, maximum, position, span), value);
}

void TestSlider::rangeKeepsTheValueInside()
{
    SliderRig rig;
    QSignalSpy values(rig.slider, &CSlider::valueChanged);
    rig.slider->setValue(500);
    QCOMPARE(rig.slider->value(), 100);
    rig.slider->setValue(INT_MIN);
    QCOMPARE(rig.slider->value(), 0);
    // The maximum is raised to the minimum, which leaves 20..20 and moves the value from 0 to 20.
    rig.slider->setRange(20, 10); // a minimum above the maximum
    QCOMPARE(rig.slider->minValue(), 20);
    QCOMPARE(rig.slider->maxValue(), 20);
    QCOMPARE(rig.slider->value(), 20);
    // One signal for each real change: to 100, to 0 and to 20.
    QCOMPARE(values.size(), 3);
    // The range now holds one value, so neither a huge value nor a line or page step may move it
    // or push it past the end.
    rig.slider->setValue(INT_MAX);
    rig.slider->addLine();
    rig.slider->addStep();
    QCOMPARE(rig.slider->value(), 20);
}

void TestSlider::valueFromThePointer_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("value");
    const int h = Qt::Horizontal, v = Qt::Vertical, ltr = Qt::LeftToRight, rtl = Qt::RightToLeft;
    // The handle starts at 50 (pixels 50 to 59); pressed at 55, the handle follows at -5.
    QTest::newRow("horizontal, middle") << h << ltr << 30 << 25;
    QTest::newRow("horizontal, left end") << h << ltr << 5 << 0;
    QTest::newRow("horizontal, right end") << h << ltr << 105 << 100;
    QTest::newRow("horizontal, far beyond the end") << h << ltr << 400 << 100;
    QTest::newRow("horizontal, far before the start") << h << ltr << -400 << 0;
    QTest::newRow("vertical, top end") << v << ltr << 5 << 0;
    QTest::newRow("vertical, bottom end") << v << ltr << 105 << 100;
    QTest::newRow("vertical, middle") << v << ltr << 80 << 75;
    // Mirrored: the handle goes to position 0 at the left end, which stands for the maximum.
    QTest::newRow("right to left, left end") << h << rtl << 5 << 100;
    QTest::newRow("right to left, right end") << h << rtl << 105 << 0;
    QTest::newRow("right to left, vertical is not mirrored") << v << rtl << 5 << 0;
}

void TestSlider::valueFromThePointer()
{
    QFETCH(int, orientation);
    QFETCH(int, direction);
    QFETCH(int, pointer);
    QFETCH(int, value);
    SliderRig rig(Qt::Orientation(orientation), 50, Qt::LayoutDirection(direction));
    // 50 is the middle of 0..100 and mirrors onto itself, so the press at 55 hits the handle in
    // each row, right to left included.
    QCOMPARE(rig.slider->handlePosition(), 50);
    QSignalSpy pressed(rig.slider, &CSlider::sliderPressed);
    QSignalSpy released(rig.slider, &CSlider::sliderReleased);
    rig.press(rig.at(55));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(rig.slider->state(), CSlider::Dragging);
    rig.move(rig.at(pointer));
    // The value follows during the drag because tracking was not turned off. The release then has
    // to leave it as it is.
    QCOMPARE(rig.slider->value(), value);
    rig.release(rig.at(pointer));
    QCOMPARE(rig.slider->value(), value);
    QCOMPARE(released.size(), 1);
    QCOMPARE(rig.slider->state(), CSlider::Idle);
}

void TestSlider::withoutTrackingTheValueFollowsAtRelease()
{
    SliderRig rig;
    rig.slider->setTracking(false);
    QSignalSpy moved(rig.slider, &CSlider::sliderMoved);
    QSignalSpy values(rig.slider, &CSlider::valueChanged);
    rig.press(rig.at(55));
    values.clear(); // the press announces the current value
    rig.move(rig.at(35));
    rig.move(rig.at(25));
    // The drag changes only sliderValue, 25 - 5 = 20, and reports it through sliderMoved. value()
    // keeps the old 50 until the release takes the new one over with one valueChanged.
    QCOMPARE(rig.slider->value(), 50);
    QCOMPARE(rig.slider->sliderValue(), 20);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(1).at(0).toInt(), 20);
    QCOMPARE(values.size(), 0);
    rig.release(rig.at(25));
    QCOMPARE(rig.slider->value(), 20);
    QCOMPARE(values.size(), 1);
}

void TestSlider::middleButtonTakesTheHandleToThePointer()
{
    SliderRig rig;
    // 85 is outside the handle, where the left button would page. The middle button moves the
    // handle at once and goes on dragging it, so the move to 95 gives 95 - 5 = 90.
    rig.press(rig.at(85), Qt::MiddleButton);
    QCOMPARE(rig.slider->value(), 80); // the handle's middle under the pointer
    rig.move(rig.at(95));
    QCOMPARE(rig.slider->value(), 90);
    rig.release(rig.at(95), Qt::MiddleButton);
    QCOMPARE(rig.slider->value(), 90);
}

void TestSlider::clicksBesideTheHandlePage_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("displayBegins");
    const int h = Qt::Horizontal, v = Qt::Vertical, ltr = Qt::LeftToRight, rtl = Qt::RightToLeft;
    const int left = Qt::LeftButton, right = Qt::RightButton;
    QTest::newRow("before the handle: page down") << h << ltr << left << 20 << 40 << 1;
    QTest::newRow("after the handle: page up") << h << ltr << left << 90 << 60 << 1;
    QTest::newRow("above the handle: page down") << v << ltr << left << 20 << 40 << 1;
    QTest::newRow("below the handle: page up") << v << ltr << left << 90 << 60 << 1;
    // With the direction mirrored the larger values lie to the left, so the same click that pages
    // down from left to right pages up here.
    QTest::newRow("right to left, left of the handle") << h << rtl << left << 20 << 60 << 1;
    QTest::newRow("right to left, right of the handle") << h << rtl << left << 90 << 40 << 1;
    // A press on the handle starts a drag and does not page, but it begins the alternative display
    // all the same.
    QTest::newRow("on the handle") << h << ltr << left << 55 << 50 << 1;
    QTest::newRow("right button") << h << ltr << right << 20 << 50 << 0;
}

void TestSlider::clicksBesideTheHandlePage()
{
    QFETCH(int, orientation);
    QFETCH(int, direction);
    QFETCH(int, button);
    QFETCH(int, pointer);
    QFETCH(int, value);
    QFETCH(int, displayBegins);
    SliderRig rig(Qt::Orientation(orientation), 50, Qt::LayoutDirection(direction));
    QSignalSpy begins(rig.slider, &CSlider::alternativeDisplayBegin);
    QSignalSpy ends(rig.slider, &CSlider::alternativeDisplayEnd);
    rig.press(rig.at(pointer), Qt::MouseButton(button));
    // Checked before the release: the page step is made by the press. The event loop does not run
    // in between, so no repeat can add a second step.
    QCOMPARE(rig.slider->value(), value);
    QCOMPARE(begins.size(), displayBegins);
    rig.release(rig.at(pointer), Qt::MouseButton(button));
    QCOMPARE(rig.slider->value(), value);
    // The end is signalled once in each row, even for the right button, which signalled no begin.
    // A receiver has to cope with an end that has no begin.
    QCOMPARE(ends.size(), 1);
    QCOMPARE(rig.slider->state(), CSlider::Idle);
}

void TestSlider::pagingRepeatsWhileHeld()
{
    SliderRig rig;
    rig.press(rig.at(20));
    QCOMPARE(rig.slider->value(), 40);
    QCOMPARE(rig.slider->state(), CSlider::TimingDown);
    // The press alone reaches 40, so getting to 20 takes two more steps from the repeat while the
    // button is held. QTRY_VERIFY runs the event loop between its looks at the value, which is
    // what lets the repeat fire.
    QTRY_VERIFY(rig.slider->value() <= 20);
    rig.release(rig.at(20));
    QCOMPARE(rig.slider->state(), CSlider::Idle);
}

void TestSlider::keys_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("horDir");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    const int h = Qt::Horizontal, v = Qt::Vertical;
    QTest::newRow("vertical, up") << v << false << int(Qt::Key_Up) << 51;
    QTest::newRow("vertical, down") << v << false << int(Qt::Key_Down) << 49;
    QTest::newRow("vertical, left is not its key") << v << false << int(Qt::Key_Left) << 50;
    QTest::newRow("vertical, right is not its key") << v << false << int(Qt::Key_Right) << 50;
    QTest::newRow("horizontal, right") << h << false << int(Qt::Key_Right) << 51;
    QTest::newRow("horizontal, left") << h << false << int(Qt::Key_Left) << 49;
    QTest::newRow("horizontal, up is not its key") << h << false << int(Qt::Key_Up) << 50;
    QTest::newRow("page up") << v << false << int(Qt::Key_PageUp) << 60;
    QTest::newRow("page down") << h << false << int(Qt::Key_PageDown) << 40;
    // Home goes to the maximum and End to the minimum unless horDir is set, which swaps them. In
    // these rows the orientation matters only to the arrow keys.
    QTest::newRow("home: the maximum") << v << false << int(Qt::Key_Home) << 100;
    QTest::newRow("end: the minimum") << v << false << int(Qt::Key_End) << 0;
    QTest::newRow("home with horDir: the minimum") << v << true << int(Qt::Key_Home) << 0;
    QTest::newRow("end with horDir: the maximum") << h << true << int(Qt::Key_End) << 100;
    QTest::newRow("other keys") << v << false << int(Qt::Key_A) << 50;
}

void TestSlider::keys()
{
    QFETCH(int, orientation);
    QFETCH(bool, horDir);
    QFETCH(int, key);
    QFETCH(int, value);
    // Braces are needed: with parentheses this line would declare a function called rig that takes
    // an orientation, and no slider would exist.
    SliderRig rig{Qt::Orientation(orientation)};
    rig.slider->setHorDir(horDir);
    QTest::keyClick(rig.slider, Qt::Key(key));
    QCOMPARE(rig.slider->value(), value);
}

void TestSlider::wheel_data()
{
    QTest::addColumn<int>("lineStep");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<bool>("horDir");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("value");
    using Deltas = QList<int>;
    // The change is delta / 120 times the larger of line and page step, subtracted unless horDir
    // is set: 120 gives 50 - 10 = 40.
    QTest::newRow("a notch up lowers by the page step") << 1 << 10 << false << Deltas{120} << 40;
    QTest::newRow("a notch down raises") << 1 << 10 << false << Deltas{-120} << 60;
    QTest::newRow("horDir: a notch up raises") << 1 << 10 << true << Deltas{120} << 60;
    QTest::newRow("the larger step counts") << 5 << 2 << false << Deltas{120} << 45;
    // Half a step is not enough to move the value. It is kept as a rest for the next delta.
    QTest::newRow("half a notch, step 1") << 1 << 1 << false << Deltas{60} << 50;
    QTest::newRow("three deltas of 40 make a step") << 1 << 1 << false << Deltas{40, 40, 40} << 49;
    // 15 * 8 = 120 makes one step. The parentheses matter: Deltas(15, 8) is fifteen times 8, while
    // braces would give the two deltas 15 and 8.
    QTest::newRow("high resolution: fifteen deltas of 8")
        << 1 << 1 << false << Deltas(15, 8) << 49;
    // 400 / 120 is three whole steps and a rest of 40, so 50 falls to 47. Dropping the rest after
    // each event would lose all four deltas, since 100 alone is less than a step.
    QTest::newRow("high resolution: the rest carries over")
        << 1 << 1 << false << Deltas{100, 100, 100, 100} << 47;
    QTest::newRow("deltas that cancel") << 1 << 1 << false << Deltas{80, -80, 80, -80} << 50;
    // The rest is counted in values and not in notches: half a notch at step 10 is already 5 whole
    // values.
    QTest::newRow("half a notch, page step 10") << 1 << 10 << false << Deltas{60} << 45;
    // Eight notches down would add 80 and reach 130; the range stops the value at 100.
    QTest::newRow("past the end") << 1 << 10 << false << Deltas{-120 * 8} << 100;
}

void TestSlider::wheel()
{
    QFETCH(int, lineStep);
    QFETCH(int, pageStep);
    QFETCH(bool, horDir);
    QFETCH(QList<int>, deltas);
    QFETCH(int, value);
    SliderRig rig(Qt::Vertical);
    rig.slider->setLineStep(lineStep);
    rig.slider->setPageStep(pageStep);
    rig.slider->setHorDir(horDir);
    for (int delta : deltas)
        rig.wheel(delta);
    QCOMPARE(rig.slider->value(), value);
}

void TestSlider::wheelOnAnotherSliderDropsTheRest()
{
    SliderRig first(Qt::Vertical);
    SliderRig second(Qt::Vertical);
    for (SliderRig* rig : {&first, &second}) {
        // With steps of 1 half a notch stays below a whole step and only leaves a rest. With the
        // page step of 10 it would move the value by 5.
        rig->slider->setLineStep(1);
        rig->slider->setPageStep(1);
    }
    first.wheel(60);
    // This drops the half step waiting on the first slider and leaves a rest of its own, so the
    // next 60 on the first one starts from nothing again.
    second.wheel(-60);
    first.wheel(60); // the first half notch was dropped
    QCOMPARE(first.slider->value(), 50);
    QCOMPARE(second.slider->value(), 50);
    // Now two deltas in a row came to the same slider: 60 + 60 = 120 is one step down, to 49.
    first.wheel(60);
    QCOMPARE(first.slider->value(), 49);
    // Outside the slider the wheel is not the slider's.
    first.wheel(120, QPoint(30, 50));
    // The slider is 20 pixels wide, so x = 30 lies beside it. Had the notch counted, the value
    // would be 48.
    QCOMPARE(first.slider->value(), 49);
}

void TestSlider::wheelFollowsTheMirroredValue()
{
    SliderRig rig(Qt::Vertical, 30);
    rig.slider->flipped = true;
    rig.wheel(120); // up: the mirrored value (70) falls by 10
    // The wheel works on the mirrored value and converts back: 70 - 10 = 60, which is 40
    // unmirrored.
    QCOMPARE(rig.slider->value(), 40);
    rig.wheel(-120 * 5);
    // Five notches down raise the mirrored 60 to 110, limited to 100, which is 0 unmirrored.
    QCOMPARE(rig.slider->value(), 0);
}

void TestSlider::wheelHandsTheFocusToTheEditorWindow()
{
    SliderRig rig;
    // Gives the window a policy that accepts the focus, so that it can take it over from the
    // slider.
    rig.window.setFocusPolicy(Qt::StrongFocus);
    rig.slider->setFocus();
    QCOMPARE(rig.window.focusWidget(), rig.slider);
    rig.wheel(120);
    QCOMPARE(rig.slider->value(), 40);
    QCOMPARE(rig.window.focusWidget(), &rig.window);
}

QTEST_MAIN(TestSlider)
#include "tst_slider.moc"
