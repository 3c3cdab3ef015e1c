// The rotary knob: the frame of a value, quantised steps, keys, wheel, vertical and circular
// drags on an unbound knob; bound to the console, its first refresh writes nothing and a user
// change is written once, also while its signals are blocked. Also the parts no window uses
// yet: the alternative address mode, the translation table, the display-text request, number
// entry, the level-knob frame and the rendered background; and refreshes from another thread
// while knobs are made and destroyed, or still queued when the console goes.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "dial.h"
#include "fakememapi.h"
#include "memapilocker.h"

#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <thread>

namespace {

// An unbound knob of 40 x 40 pixels in a shown window.
struct Knob {
    // Declared before the dial because it is the dial's parent. The window deletes the dial in its
    // destructor, so the plain pointer needs no delete.
    QWidget window;
    CDial* dial = new CDial(&window, "knob");

    Knob(int minimum, int maximum, int value)
    {
        // The geometry is fixed here because at() and several tests take (20, 20) as the centre.
        // The range goes in before the value, so that the value is not limited by the range of a
        // fresh dial.
        dial->setGeometry(0, 0, 40, 40);
        dial->setRange(minimum, maximum);
        dial->setValue(value);
        window.resize(100, 100);
        window.show();
    }

    // Global position of the point at the angle (degrees clockwise from twelve o'clock) and
    // distance 1000 from the knob's centre: far, so that whole pixels give the angle closely.
    QPointF at(double degrees) const
    {
        // Screen y grows downwards, hence the minus before the cosine: 0 degrees gives (0, -1000)
        // from the centre, 90 gives (1000, 0) and -135 gives about (-707, 707), the lower left.
        const double a = degrees * std::acos(-1.0) / 180.0;
        const QPoint centre = dial->mapToGlobal(QPoint(20, 20));
        return {centre.x() + 1000 * std::sin(a), centre.y() - 1000 * std::cos(a)};
    }

    // Builds the event by hand and delivers it straight to the dial, before the call returns. No
    // window system or mouse grab takes part, so positions far outside the widget still reach it
    // and a test can check the value on the next line.
    void send(QEvent::Type type, const QPointF& global, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = dial->mapFromGlobal(global);
        QMouseEvent event(type, local, global, button, buttons, modifiers);
        QCoreApplication::sendEvent(dial, &event);
    }
    void press(const QPointF& g, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton, m);
    }
    // Qt's convention for a move: no button caused the event, but the left one is still held. The
    // release below is the reverse, with the left button as the cause and none held any more.
    void move(const QPointF& g) { send(QEvent::MouseMove, g, Qt::NoButton, Qt::LeftButton); }
    void release(const QPointF& g) { send(QEvent::MouseButtonRelease, g, Qt::LeftButton, {}); }
};

using namespace NS_ControlTests;

// A knob bound to the velocity shift (0x40), with the port's record cleared.
struct BoundKnob {
    // Only a reference, so the rig must outlive this struct. The tests declare the rig first,
    // which makes the dial go before the console it is bound to.
    ConsoleRig& rig;
    CDial dial;

    explicit BoundKnob(ConsoleRig& r, int alternativeParam = -1) : rig(r)
    {
        // Set before the binding, so the dial already knows its alternative param when the first
        // refresh comes. The default of -1 stands for having none.
        dial.setAlternativeParam(alternativeParam);
        dial.setNamedAddress(kVeloShift);
        rig.api()->MAPI_assignServerChannel(&dial, kServerChannel);
        // Drops whatever was sent up to here, including messages from a test's own preparation, so
        // that later checks see only what the knob causes.
        rig.port.messages.clear();
    }
};

// The fake memory, recording what the knob asks for its value text and its number entry.
class CRecordingMemAPI : public CFakeMemAPI {
public:
    struct TDisplayRequest {
        int table = 0;
        int value = 0;
        int flag = 0;
    };
    // Mutable because the override that fills it is const.
    mutable QList<TDisplayRequest> displayRequests;
    int undoSaves = 0;

    long MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap,
                                       int value, int flag, short element,
                                       short param) const override
    {
        // Records the request and then lets the base class answer, so the knob still gets a text
        // to announce.
        displayRequests.append({table, value, flag});
        return CFakeMemAPI::MAPI_getDisplayStringForValue(channel, table, text, pixmap, value,
                                                          flag, element, param);
    }
    // Number entry: ten units per unit typed.
    long MAPI_getIndFloatParam(int, float number, int) override { return long(number * 10); }
    long MAPI_save4undo(TMemProxy*) override
    {
        ++undoSaves;
        return 0;
    }
};

// A knob bound to element 1, param 2, channel 0 of the fake memory with the given range.
struct FakeBoundKnob {
    // Declared before the dial, so it is destroyed after it and the dial can still unbind from a
    // living memory.
    CRecordingMemAPI memory;
    CDial dial;

    FakeBoundKnob(int minimum, int maximum, int value)
    {
        // Address and param must both be defined before the dial is assigned to the channel, since
        // the binding looks them up and takes range and value from them.
        memory.defineAddress(QStringLiteral("knob"), {CFakeMemAPI::entry(1, 0, 2)});
        CFakeMemAPI::TParam info;
        info.min = minimum;
        info.max = maximum;
        info.value = value;
        memory.defineParam(1, 2, 0, info);
        dial.setNamedAddress(QStringLiteral("knob"));
        memory.MAPI_assignServerChannel(&dial, 0);
        // Binding may already have asked for a text. Cleared so that a test counts only the
        // requests it provokes itself.
        memory.displayRequests.clear();
    }
};

// A strip of solid frames in the given colours, 20 x 20 pixels each.
QPixmap colourStrip(const QList<QColor>& colours)
{
    // The frames lie one below the other, frame i from y = 20 * i. A fresh QPixmap has undefined
    // content, but the loop paints every frame and so covers the whole strip.
    QPixmap strip(20, 20 * int(colours.size()));
    QPainter painter(&strip);
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(0, 20 * i, 20, 20, colours[i]);
    return strip;
}

} // namespace

// QtTest runs the private slots in the order of declaration. A slot named like a test with _data
// added supplies its rows, and the test body runs once for each row. A new test must be declared
// here to be run.
class TestDial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the application server exists before any test creates a
    // console or a knob.
    void initTestCase() { CAppServer::Instance(); }
    // The mode is static and shared by all knobs. It is reset after each test and each row, also
    // after a failed one, so that a vertical drag does not change how the circular drag tests
    // behave.
    void cleanup() { CDial::setVerticalMode(false); }

    void frameIndex_data();
    void frameIndex();
    void addQuantizedStep_data();
    void addQuantizedStep();
    void keys_data();
    void keys();
    void wheel_data();
    void wheel();
    void verticalDrag_data();
    void verticalDrag();
    void pressWithShiftOrClickChangesNothing();
    void circularDragFollowsTheSweptAngle();
    void circularDragStopsAtTheEnds();
    void firstRefreshSetsRangeWithoutWriting();
    void userChangeIsWrittenOnceAndAnnounced();
    void blockedSignalsStillWriteAndAnnounceLater();
    void calcAngle_data();
    void calcAngle();
    void calcIntersection_data();
    void calcIntersection();
    void translateValue_data();
    void translateValue();
    void getAttKnobIndex_data();
    void getAttKnobIndex();
    void quantisedKeys_data();
    void quantisedKeys();
    void displayTextRequest_data();
    void displayTextRequest();
    void altAddressModeRebindsToTheAlternativeParam();
    void altAddressModeWithoutAlternativeParamOnlyChangesTheText();
    void translationTableOnReadAndWrite();
    void numberEntry_data();
    void numberEntry();
    void erasePixmapShowsTheCurrentFrame();
    void emissionsRequestedElsewhereArriveOnce();
    void destroyingWhileAnotherThreadWrites();
    void refreshesQueuedWhenTheConsoleGoes();
};

void TestDial::frameIndex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("disabledFrame");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("frame");
    QTest::newRow("minimum") << 0 << 0 << 127 << 31 << -1 << false << 0;
    QTest::newRow("maximum") << 127 << 0 << 127 << 31 << -1 << false << 30;
    // 64 / 127 * 30 is 15.1, which gives frame 15 of 0 to 30.
    QTest::newRow("middle") << 64 << 0 << 127 << 31 << -1 << false << 15;
    QTest::newRow("inverted minimum") << 0 << 0 << 127 << 31 << -1 << true << 30;
    QTest::newRow("inverted maximum") << 127 << 0 << 127 << 31 << -1 << true << 0;
    // One frame of the strip is reserved for the disabled look and left out of the scale. With
    // frame 0 reserved the values spread over 1 to 30; with frame 30 reserved, two rows below,
    // they end at 29.
    QTest::newRow("disabled first: minimum") << 0 << 0 << 127 << 31 << 0 << false << 1;
    QTest::newRow("disabled first: maximum") << 127 << 0 << 127 << 31 << 0 << false << 30;
    QTest::newRow("disabled last: maximum") << 127 << 0 << 127 << 31 << 30 << false << 29;
    QTest::newRow("negative range") << -64 << -64 << 63 << 11 << -1 << false << 0;
    // The distance from the minimum counts, not the value itself: 64 / 127 * 10 is 5.04, so frame
    // 5.
    QTest::newRow("negative range, zero") << 0 << -64 << 63 << 11 << -1 << false << 5;
    // The span is zero here, so a plain division by it would fail. The first frame is expected.
    QTest::newRow("equal minimum and maximum") << 5 << 5 << 5 << 31 << -1 << false << 0;
    QTest::newRow("sentinel range") << CDial::kSentinelMinimum << CDial::kSentinelMinimum
                                    << CDial::kSentinelMaximum << 31 << -1 << false << 0;
    // The end of the widest range must still give the last frame. An unbound dial reports such a
    // range, and its span of 2684354624 does not fit into a 32-bit int.
    QTest::newRow("sentinel range, maximum") << CDial::kSentinelMaximum << CDial::kSentinelMinimum
                                             << CDial::kSentinelMaximum << 31 << -1 << false << 30;
}

void TestDial::frameIndex()
{
    QFETCH(int, value);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, frames);
    QFETCH(int, disabledFrame);
    QFETCH(bool, inverted);
    QFETCH(int, frame);
    QCOMPARE(CDial::frameIndex(value, minimum, maximum, frames, disabledFrame, inverted), frame);
}

void TestDial::addQuantizedStep_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("quantum");
    QTest::addColumn<int>("result");
    // One step is a tenth of the quantum, here 4800. The value is first rounded to a multiple of
    // it and then moved: 1000 / 4800 rounds to 0, plus one step gives 4800.
    QTest::newRow("up from below one tenth") << 1000 << 1 << 48000.0 << 4800;
    QTest::newRow("up from a multiple") << 4800 << 1 << 48000.0 << 9600;
    QTest::newRow("down") << 9600 << -1 << 48000.0 << 4800;
    // Zero steps show the rounding alone: 7000 / 4800 is 1.46, which rounds to 1 and gives 4800.
    QTest::newRow("rounds to the nearest") << 7000 << 0 << 48000.0 << 4800;
    QTest::newRow("page") << 0 << 10 << 48000.0 << 48000;
    // With so small a quantum the value comes back unchanged, neither rounded nor moved.
    QTest::newRow("quantum below 0.1") << 1234 << 1 << 0.05 << 1234;
}

void TestDial::addQuantizedStep()
{
    QFETCH(int, value);
    QFETCH(int, steps);
    QFETCH(double, quantum);
    QFETCH(int, result);
    QCOMPARE(CDial::addQuantizedStep(value, steps, quantum), result);
}

void TestDial::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("left") << int(Qt::Key_Left) << 63;
    QTest::newRow("down") << int(Qt::Key_Down) << 63;
    QTest::newRow("right") << int(Qt::Key_Right) << 65;
    QTest::newRow("up") << int(Qt::Key_Up) << 65;
    // A page is ten single steps: 64 + 10 = 74, and 64 - 10 = 54 for page down.
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 74;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 54;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 127;
}

void TestDial::keys()
{
    QFETCH(int, key);
    QFETCH(int, value);
    // A new knob for each row, so each key starts from 64 whatever the row before did.
    Knob knob(0, 127, 64);
    QTest::keyClick(knob.dial, Qt::Key(key));
    QCOMPARE(knob.dial->value(), value);
}

void TestDial::wheel_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("value");
    // Qt reports 120 for one notch of a common wheel. Half of that must not move the knob yet.
    QTest::newRow("half a notch") << QPoint(20, 20) << 60 << 64;
    QTest::newRow("one notch") << QPoint(20, 20) << 120 << 65;
    QTest::newRow("two notches") << QPoint(20, 20) << 240 << 66;
    QTest::newRow("one notch back") << QPoint(20, 20) << -120 << 63;
    // The event is sent to the dial itself but lies at x = 60, beyond its width of 40, and must be
    // ignored.
    QTest::newRow("outside the knob") << QPoint(60, 20) << 120 << 64;
}

void TestDial::wheel()
{
    QFETCH(QPoint, position);
    QFETCH(int, delta);
    QFETCH(int, value);
    Knob knob(0, 127, 64);
    QWheelEvent event(position, knob.dial->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(knob.dial, &event);
    QCOMPARE(knob.dial->value(), value);
}

void TestDial::verticalDrag_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QPoint>("movement");
    QTest::addColumn<int>("change");
    // The change per pixel grows with the range: 7 units at 1023, 1 unit at 127. Up and right both
    // raise the value, and up is a negative y.
    QTest::newRow("1 pixel up, range 1023") << 1023 << QPoint(0, -1) << 7;
    QTest::newRow("1 pixel right, range 1023") << 1023 << QPoint(1, 0) << 7;
    QTest::newRow("3 pixels up, range 127") << 127 << QPoint(0, -3) << 3;
    QTest::newRow("2 pixels down, range 127") << 127 << QPoint(0, 2) << -2;
}

void TestDial::verticalDrag()
{
    QFETCH(int, maximum);
    QFETCH(QPoint, movement);
    QFETCH(int, change);
    // The mode must be on before the press. It is static, and cleanup() turns it off again even
    // when a comparison below ends the test early.
    CDial::setVerticalMode(true);
    Knob knob(0, maximum, 50);
    const QPointF start = knob.dial->mapToGlobal(QPointF(20, 20));
    knob.press(start);
    // This move stays on the press point, so the whole change comes from the next one. The release
    // is at the same place as the last move and must add nothing.
    knob.move(start);
    knob.move(start + movement);
    knob.release(start + movement);
    QCOMPARE(knob.dial->value(), 50 + change);
}

void TestDial::pressWithShiftOrClickChangesNothing()
{
    Knob knob(0, 127, 64);
    QSignalSpy pressed(knob.dial, &CDial::dialPressed);
    QSignalSpy released(knob.dial, &CDial::dialReleased);
    // A press with Shift starts no drag: no dialPressed is emitted, and the following move,
    // although it reports the left button as held, leaves the value alone.
    knob.press(knob.at(90), Qt::ShiftModifier);
    knob.move(knob.at(120));
    QCOMPARE(pressed.size(), 0);
    QCOMPARE(knob.dial->value(), 64);

    // At 64 of 127 the needle points almost straight up, while the click is at three o'clock. The
    // value must stay, so a plain press does not make the knob jump to the pointer.
    knob.press(knob.at(90));
    knob.release(knob.at(90));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(released.size(), 1);
    QCOMPARE(knob.dial->value(), 64);
}

void TestDial::circularDragFollowsTheSweptAngle()
{
    // Range 0 to 270: one unit per degree, the minimum at -135 degrees.
    Knob knob(0, 270, 0);
    QSignalSpy moved(knob.dial, &CDial::dialMoved);
    knob.press(knob.at(-135));
    knob.move(knob.at(-120));
    QCOMPARE(knob.dial->value(), 15);
    // Value and needle agree: -135 + 15 = -120. Rounded because the angle is a floating-point
    // result.
    QCOMPARE(qRound(knob.dial->GetAngle()), -120);
    knob.move(knob.at(-90));
    QCOMPARE(knob.dial->value(), 45);
    // Pressed away from the needle, the knob turns by the sweep, not to the pointer.
    knob.move(knob.at(-60));
    QCOMPARE(knob.dial->value(), 75);
    // Turning back 10 degrees takes 10 units off again, so the sweep is signed.
    knob.move(knob.at(-70));
    QCOMPARE(knob.dial->value(), 65);
    // A jump of more than 135 degrees is ignored but becomes the new reference.
    knob.move(knob.at(80));
    QCOMPARE(knob.dial->value(), 65);
    // From the reference at 80 the pointer sweeps 10 degrees, hence 65 + 10. Were the jump's
    // position not kept, the sweep would be measured from -70 and be too large again.
    knob.move(knob.at(90));
    QCOMPARE(knob.dial->value(), 75);
    knob.release(knob.at(90));
    // One signal for each of the six moves above, including the ignored jump.
    QCOMPARE(moved.size(), 6);
}

void TestDial::circularDragStopsAtTheEnds()
{
    Knob knob(0, 270, 260);
    // The sweep from 125 to 175 is 50 degrees, but only 10 units are left above 260. Steps of 5
    // degrees stay clear of the limit for jumps, and ending at 175 keeps the pointer on the same
    // side of six o'clock.
    knob.press(knob.at(125));
    for (int degrees = 130; degrees <= 175; degrees += 5)
        knob.move(knob.at(degrees));
    QCOMPARE(knob.dial->value(), 270);
    knob.release(knob.at(175));

    // The mirror case: 10 units are left below, the pointer sweeps 50 degrees anticlockwise, and
    // the value must stop at 0.
    Knob low(0, 270, 10);
    low.press(low.at(-125));
    for (int degrees = -130; degrees >= -175; degrees -= 5)
        low.move(low.at(degrees));
    QCOMPARE(low.dial->value(), 0);
}

void TestDial::firstRefreshSetsRangeWithoutWriting()
{
    ConsoleRig rig;
    CDial dial;
    // The range of a fresh dial, before any binding. It is so wide that practically every value
    // fits until the first refresh brings the real limits.
    QCOMPARE(dial.minimum(), -559038801);
    QCOMPARE(dial.maximum(), 2125315823);
    dial.setNamedAddress(kVeloShift);
    rig.api()->MAPI_assignServerChannel(&dial, 40);
    QCOMPARE(dial.minimum(), 0);
    QCOMPARE(dial.maximum(), 0x7F);
    QCOMPARE(dial.value(), 0x40);
    // Taking over range and value changes the dial just as a user would. None of it may be sent
    // back to the console as a write.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestDial::userChangeIsWrittenOnceAndAnnounced()
{
    ConsoleRig rig;
    CDial dial;
    dial.setNamedAddress(kVeloShift);
    rig.api()->MAPI_assignServerChannel(&dial, 40);
    // The spies come after the binding, so what the first refresh announces is not counted.
    QSignalSpy values(&dial, &CDial::memoryAPIValueChange);
    QSignalSpy texts(&dial, &CDial::textualValueChange);
    QSignalSpy atMinimum(&dial, &CDial::altAddressMode);
    QTest::keyClick(&dial, Qt::Key_Up);
    QCOMPARE(dial.value(), 0x41);
    // The byte before the closing f7 is the new value 0x41. Comparing the whole list also proves
    // that there was exactly one message.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040070341f7")});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x41);
    QCOMPARE(texts.size(), 1);
    QVERIFY(!texts.at(0).at(0).toString().isEmpty());
    // The signal's argument tells whether the value is at the minimum. 0x41 is above 0, hence
    // false.
    QCOMPARE(atMinimum.size(), 1);
    QCOMPARE(atMinimum.at(0).at(0).toBool(), false);
}

void TestDial::blockedSignalsStillWriteAndAnnounceLater()
{
    ConsoleRig rig;
    CDial dial;
    dial.setNamedAddress(kVeloShift);
    rig.api()->MAPI_assignServerChannel(&dial, 40);
    QSignalSpy values(&dial, &CDial::memoryAPIValueChange);
    dial.blockSignals(true);
    QTest::keyClick(&dial, Qt::Key_Down);
    // 0x40 less one is 0x3f. The write must not hang on a signal of the dial itself, since none
    // gets out while they are blocked.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f004007033ff7")});
    // Events are handled while the signals are still blocked. The announcement must survive this
    // and stay pending, not get lost.
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 0);
    dial.blockSignals(false);
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x3F);
    QCOMPARE(rig.port.messages.size(), 1); // the write is not repeated
}

void TestDial::calcAngle_data()
{
    QTest::addColumn<QPointF>("offset"); // from the centre
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("degrees");
    QTest::newRow("twelve o'clock") << QPointF(0, -10) << true << 0.0;
    QTest::newRow("three o'clock") << QPointF(10, 0) << true << 90.0;
    QTest::newRow("nine o'clock") << QPointF(-10, 0) << true << -90.0;
    QTest::newRow("lower left") << QPointF(-10, 10) << true << -135.0;
    // Straight down is the seam of the scale, where 180 and -180 meet. The positive one is
    // expected.
    QTest::newRow("six o'clock") << QPointF(0, 10) << true << 180.0;
    // At the centre there is no direction, so the call returns false. The expected 0 degrees match
    // the initial value of the angle in the test.
    QTest::newRow("the centre") << QPointF(0, 0) << false << 0.0;
}

void TestDial::calcAngle()
{
    QFETCH(QPointF, offset);
    QFETCH(bool, found);
    QFETCH(double, degrees);
    Knob knob(0, 127, 64);
    const QPointF centre = knob.dial->mapToGlobal(QPointF(20, 20));
    knob.press(centre); // the press takes the centre
    double angle = 0;
    // CalcAngle takes global coordinates and measures from the centre that the press above stored,
    // so calling it without a press would measure from somewhere else. Its result goes through
    // Degree() before it is compared with degrees.
    QCOMPARE(knob.dial->CalcAngle(centre.x() + offset.x(), centre.y() + offset.y(), angle), found);
    QCOMPARE(CDial::Degree(angle), degrees);
    knob.release(centre);
}

void TestDial::calcIntersection_data()
{
    QTest::addColumn<QPointF>("a1");
    QTest::addColumn<QPointF>("a2");
    QTest::addColumn<QPointF>("b1");
    QTest::addColumn<QPointF>("b2");
    QTest::addColumn<bool>("meet");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("crossing") << QPointF(0, 0) << QPointF(10, 10) << QPointF(0, 10)
                              << QPointF(10, 0) << true << QPointF(5, 5);
    // The ends belong to the segments, so a mere touch counts as meeting.
    QTest::newRow("touching at an end") << QPointF(0, 0) << QPointF(4, 0) << QPointF(4, -3)
                                        << QPointF(4, 3) << true << QPointF(4, 0);
    // The infinite lines would cross at (4, 0), but the first segment ends at x = 3. Only the
    // segments themselves count.
    QTest::newRow("apart") << QPointF(0, 0) << QPointF(3, 0) << QPointF(4, -3) << QPointF(4, 3)
                           << false << QPointF();
    QTest::newRow("parallel") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 1)
                              << QPointF(10, 1) << false << QPointF();
}

void TestDial::calcIntersection()
{
    QFETCH(QPointF, a1);
    QFETCH(QPointF, a2);
    QFETCH(QPointF, b1);
    QFETCH(QPointF, b2);
    QFETCH(bool, meet);
    QFETCH(QPointF, point);
    QPointF found;
    QCOMPARE(CDial::CalcIntersection(a1, a2, b1, b2, &found), meet);
    // Without a meeting the point has no meaning and is not compared.
    if (meet)
        QCOMPARE(found, point);
}

void TestDial::translateValue_data()
{
    QTest::addColumn<QList<int>>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("result");
    const QList<int> table{10, 11, 12, 13};
    QTest::newRow("no table") << QList<int>() << 7 << 45 << 7;
    QTest::newRow("first entry") << table << 0 << 0 << 10;
    // The index is value plus offset: -43 + 45 = 2, and entry 2 holds 12.
    QTest::newRow("with offset") << table << -43 << 45 << 12;
    QTest::newRow("last entry") << table << 3 << 0 << 13;
    QTest::newRow("past the end") << table << 4 << 0 << 4;
    // -46 + 45 = -1 lies before the table. Outside it, at either end, the value comes back
    // untranslated and without the offset.
    QTest::newRow("before the start") << table << -46 << 45 << -46;
    // The sum exceeds the int range. It must be seen as outside the table and not wrap to some
    // other index.
    QTest::newRow("offset overflowing int") << table << 2147483647 << 45 << 2147483647;
}

void TestDial::translateValue()
{
    QFETCH(QList<int>, table);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(int, result);
    // An empty list in the rows stands for the null pointer, the case of a knob without a table.
    QCOMPARE(CDial::translateValue(value, table.isEmpty() ? nullptr : &table, offset), result);
}

void TestDial::getAttKnobIndex_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("frame");
    QTest::newRow("minimum") << -960 << 60 << -960 << 0;
    // The scale has three sections: frames 0 to 15 from the minimum to -300, 15 to 24 from there
    // to 0, and 24 to 30 above. Here 330 / 660 * 15 is 7.5, shown as 8.
    QTest::newRow("half way to -300") << -960 << 60 << -630 << 8;
    QTest::newRow("just below -300") << -960 << 60 << -301 << 15;
    QTest::newRow("-300") << -960 << 60 << -300 << 15;
    // The middle of the second section: 15 + 150 / 300 * 9 is 19.5, shown as 20.
    QTest::newRow("-150") << -960 << 60 << -150 << 20;
    QTest::newRow("-1") << -960 << 60 << -1 << 24;
    QTest::newRow("0") << -960 << 60 << 0 << 24;
    QTest::newRow("30 of 60") << -960 << 60 << 30 << 27;
    // The last frame is kept for the maximum itself; one unit below it the knob still shows frame
    // 29.
    QTest::newRow("59 of 60") << -960 << 60 << 59 << 29;
    QTest::newRow("maximum") << -960 << 60 << 60 << 30;
    // Ranges that would divide by zero.
    QTest::newRow("minimum -300, below it") << -300 << 60 << -400 << 0;
    QTest::newRow("maximum 5") << -960 << 5 << 3 << 27;
}

void TestDial::getAttKnobIndex()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, frame);
    // The knob supplies only the range. Its own value of 0 does not matter, as the value to look
    // up is passed in.
    Knob knob(minimum, maximum, 0);
    QCOMPARE(knob.dial->getAttKnobIndex(value), frame);
}

void TestDial::quantisedKeys_data()
{
    QTest::addColumn<bool>("withConsole");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    // The console's quantum is 48000: steps of 4800.
    QTest::newRow("up") << true << 0 << int(Qt::Key_Up) << 4800;
    QTest::newRow("up, rounded first") << true << 7000 << int(Qt::Key_Right) << 9600;
    QTest::newRow("down") << true << 9600 << int(Qt::Key_Down) << 4800;
    QTest::newRow("page up") << true << 0 << int(Qt::Key_PageUp) << 48000;
    QTest::newRow("page down") << true << 48000 << int(Qt::Key_PageDown) << 0;
    // 96000 + 48000 would be 144000, so the knob stops at its maximum.
    QTest::newRow("page up, limited") << true << 96000 << int(Qt::Key_PageUp) << 100000;
    // The quantum comes from the console. Without one the key leaves the knob where it is and does
    // not fall back to single steps.
    QTest::newRow("no console") << false << 0 << int(Qt::Key_Up) << 0;
}

void TestDial::quantisedKeys()
{
    QFETCH(bool, withConsole);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, value);
    ConsoleRig rig;
    Knob knob(0, 100000, start);
    // This table id switches the keys to quantised steps. A knob left at its default, as in
    // keys(), moves by 1.
    knob.dial->setTableId(-7);
    if (withConsole)
        knob.dial->setMemAPI(rig.api()); // unbound: the keys only move the knob
    QTest::keyClick(knob.dial, Qt::Key(key));
    QCOMPARE(knob.dial->value(), value);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestDial::displayTextRequest_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("askedValue");
    QTest::addColumn<int>("flag");
    QTest::newRow("table 0") << 0 << 0 << 127 << 10 << 10 << 0;
    // Table 0 is asked with the distance from the minimum: 0 - (-64) = 64. The rows for tables -3
    // and -7 pass the value as it is, negative ones too.
    QTest::newRow("table 0, minimum -64") << 0 << -64 << 63 << 0 << 64 << 0;
    QTest::newRow("table 0, minimum -64, at it") << 0 << -64 << 63 << -64 << 0 << 0;
    // The flag is 1 in the rows where table -3 meets a maximum of 5. The next row differs only in
    // the maximum and gets 0.
    QTest::newRow("table -3, maximum 5") << -3 << 0 << 5 << 3 << 3 << 1;
    QTest::newRow("table -3, maximum 6") << -3 << 0 << 6 << 3 << 3 << 0;
    QTest::newRow("table -3, minimum -2") << -3 << -2 << 5 << -1 << -1 << 1;
    QTest::newRow("table -7, minimum -64") << -7 << -64 << 63 << 0 << 0 << 0;
}

void TestDial::displayTextRequest()
{
    QFETCH(int, table);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, askedValue);
    QFETCH(int, flag);
    FakeBoundKnob knob(minimum, maximum, value);
    knob.dial.setTableId(table);
    QSignalSpy texts(&knob.dial, &CDial::textualValueChange);
    // Asks for the text and announces it without changing the value.
    knob.dial.handle_changeAltNamedValue(0);
    QCOMPARE(knob.memory.displayRequests.size(), 1);
    QCOMPARE(knob.memory.displayRequests[0].table, table);
    QCOMPARE(knob.memory.displayRequests[0].value, askedValue);
    QCOMPARE(knob.memory.displayRequests[0].flag, flag);
    QCOMPARE(texts.size(), 1);
    // The fake memory answers with the asked value as a number, so the announced text shows that
    // the answer was passed on.
    QCOMPARE(texts[0][0].toString(), QString::number(askedValue));
}

void TestDial::altAddressModeRebindsToTheAlternativeParam()
{
    ConsoleRig rig;
    // Written before the knob exists, so that its message is gone when BoundKnob clears the
    // record. 0x45 differs from the velocity shift's 0x40, which makes visible which param the
    // knob shows.
    rig.api()->MAPI_setIndParam(kElement, kNoteShiftParam, kChannel, 0x45, ~0u,
                                IMemAPI::ePostNothing);
    BoundKnob knob(rig, kNoteShiftParam);
    QCOMPARE(knob.dial.value(), 0x40);
    QSignalSpy texts(&knob.dial, &CDial::textualValueChange);
    QSignalSpy atMinimum(&knob.dial, &CDial::altAddressMode);

    knob.dial.changeAltAddressMode(true);
    QVERIFY(knob.dial.isAltAddressMode());
    // The primary param is kept while the knob is bound to the other one. It is what the way back
    // relies on.
    QCOMPARE(knob.dial.primaryParam(), int(kParam));
    QCOMPARE(knob.dial.value(), 0x45); // the note shift, shown without writing
    QVERIFY(rig.port.messages.isEmpty());
    // In this mode the text only tells whether the value is above the minimum: ON for 0x45, OFF
    // once Home has brought it to 0.
    QCOMPARE(texts.last()[0].toString(), QStringLiteral("ON"));
    QCOMPARE(atMinimum.last()[0].toBool(), false);
    QTest::keyClick(&knob.dial, Qt::Key_Up);
    QCOMPARE(rig.port.messages, QList<QByteArray>{auditionMessage(kNoteShiftParam, 0x46)});
    QTest::keyClick(&knob.dial, Qt::Key_Home);
    QCOMPARE(texts.last()[0].toString(), QStringLiteral("OFF"));
    QCOMPARE(atMinimum.last()[0].toBool(), true);

    // Back: bound to the velocity shift again, which the note shift's writes left alone.
    rig.port.messages.clear();
    knob.dial.changeAltAddressMode(false);
    QCOMPARE(knob.dial.value(), 0x40);
    QTest::keyClick(&knob.dial, Qt::Key_Up);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x41)});
    // Neither ON nor OFF any more, so the normal value text is back.
    QVERIFY(!texts.last()[0].toString().startsWith(QLatin1String("O")));
    // Only the bound param alerts the knob.
    rig.api()->MAPI_setIndParam(kElement, kNoteShiftParam, kChannel, 0x50, ~0u,
                                IMemAPI::ePostNothing);
    QCOMPARE(knob.dial.value(), 0x41);
}

void TestDial::altAddressModeWithoutAlternativeParamOnlyChangesTheText()
{
    ConsoleRig rig;
    // No alternative param is given, so the mode has nothing to bind to.
    BoundKnob knob(rig);
    QSignalSpy values(&knob.dial, &CDial::memoryAPIValueChange);
    QSignalSpy texts(&knob.dial, &CDial::textualValueChange);
    knob.dial.changeAltAddressMode(true);
    QCOMPARE(values.size(), 0); // not bound again: nothing announced yet
    // The next refresh shows the same value and announces it again, now with its mode text.
    knob.dial.process(nullptr, 0, 0);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0][0].toInt(), 0x40);
    QCOMPARE(texts.last()[0].toString(), QStringLiteral("ON"));
    knob.dial.process(nullptr, 0, 0);
    QCOMPARE(values.size(), 1); // once only
    QTest::keyClick(&knob.dial, Qt::Key_Up);
    // The key still writes the velocity shift, so the binding has stayed what it was.
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x41)});
}

void TestDial::translationTableOnReadAndWrite()
{
    ConsoleRig rig;
    BoundKnob knob(rig);
    // Entry i holds i / 2: read shows the entry at stored - minimum, write stores the entry at
    // shown + 45.
    QList<int> table;
    // 173 entries, so that the highest shown value still finds one on writing: 127 + 45 = 172.
    for (int i = 0; i < 128 + 45; ++i)
        table.append(i / 2);
    knob.dial.setTranslationTable(table);
    knob.dial.process(nullptr, 0, 0);
    // Stored 0x40 is 64, the minimum is 0, and entry 64 holds 32, which is 0x20.
    QCOMPARE(knob.dial.value(), 0x20);
    QVERIFY(rig.port.messages.isEmpty());
    QSignalSpy values(&knob.dial, &CDial::memoryAPIValueChange);
    QTest::keyClick(&knob.dial, Qt::Key_Up); // shown 0x21: stores entry 0x21 + 45 = 39
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(39)});
    // Announced last, after the console's own alert of the write: what the console stored.
    QCOMPARE(values.last()[0].toInt(), 39);

    // A stored value outside the table is shown as it is.
    knob.dial.setTranslationTable({1, 2, 3});
    rig.port.messages.clear();
    knob.dial.process(nullptr, 0, 0);
    QCOMPARE(knob.dial.value(), 39);
    QVERIFY(rig.port.messages.isEmpty());

    // The alternative address mode drops the table.
    knob.dial.changeAltAddressMode(true);
    // The refresh after the change of mode is part of the case: the table is checked only once it
    // has run.
    knob.dial.process(nullptr, 0, 0);
    QVERIFY(knob.dial.translationTable().isEmpty());
}

void TestDial::numberEntry_data()
{
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("undoSaves");
    QTest::newRow("undo on") << true << 1;
    QTest::newRow("undo off") << false << 0;
}

void TestDial::numberEntry()
{
    QFETCH(bool, undo);
    QFETCH(int, undoSaves);
    FakeBoundKnob knob(0, 127, 64);
    knob.dial.setUndoEnable(undo);
    knob.dial.acceptNum(3.5);
    // 3.5 typed becomes 35 through the fake's MAPI_getIndFloatParam, so the conversion is left to
    // the memory and not done by the knob.
    QCOMPARE(knob.dial.value(), 35);
    QCOMPARE(knob.memory.undoSaves, undoSaves);
    const QList<CFakeMemAPI::TWrite> writes = knob.memory.writes();
    // A failed QCOMPARE leaves the function, so writes[0] below is read only if it exists.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].param, short(2));
    QCOMPARE(writes[0].value, 35);

    // Without a memory there is nobody to convert the number, so the entry must leave the value as
    // it was.
    CDial unbound;
    unbound.setRange(0, 127);
    unbound.setValue(64);
    unbound.acceptNum(3.5);
    QCOMPARE(unbound.value(), 64);
}

void TestDial::erasePixmapShowsTheCurrentFrame()
{
    // Three values for three frames: value 1 is the middle one and selects the green frame.
    Knob knob(0, 2, 1);
    knob.dial->setCombinedImage(colourStrip({Qt::red, Qt::green, Qt::blue}));
    knob.dial->setnSubImages(3);
    knob.dial->setCurrentImage(0);
    knob.dial->resize(20, 20);
    knob.dial->updateErasePixmap();
    const QBrush background = knob.dial->palette().brush(knob.dial->backgroundRole());
    // The background must be cut to one frame. The whole strip would be 20 x 60.
    QCOMPARE(background.texture().size(), QSize(20, 20));
    QCOMPARE(background.texture().toImage().pixelColor(10, 10), QColor(Qt::green));
    QVERIFY(knob.dial->autoFillBackground());

    const QPixmap given = colourStrip({Qt::yellow});
    // A pixmap passed in takes the place of the knob's own frame.
    knob.dial->updateErasePixmap(&given);
    QCOMPARE(knob.dial->palette().brush(knob.dial->backgroundRole()).texture().toImage().pixelColor(5, 5),
             QColor(Qt::yellow));
}

void TestDial::emissionsRequestedElsewhereArriveOnce()
{
    ConsoleRig rig;
    BoundKnob knob(rig);
    QSignalSpy values(&knob.dial, &CDial::memoryAPIValueChange);
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            knob.dial.process(nullptr, 0, 1);
    });
    // Joined before anything is checked, so all three requests are made while this thread has not
    // handled one yet. They must merge into a single announcement.
    other.join();
    QCOMPARE(values.size(), 0); // posted to this thread
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0][0].toInt(), 0x40);
    QCoreApplication::processEvents();
    knob.dial.process(nullptr, 0, 0); // nothing pending any more
    QCOMPARE(values.size(), 1);
    QVERIFY(rig.port.messages.isEmpty());
}

// The writer alerts the knobs' observer in its own thread while this thread makes, binds,
// refreshes and destroys knobs with tips on the same address. Run under ThreadSanitizer too.
void TestDial::destroyingWhileAnotherThreadWrites()
{
    ConsoleRig rig;
    QWidget window;
    // Starts after the rig and is stopped before the port's record is read, since its writes add
    // to that record.
    TVeloShiftWriter writer(rig.api());
    int connected = 0;
    for (int round = 0; round < 200; ++round) {
        // Has a parent but is deleted by hand in each round. Its destructor then also removes it
        // from the window.
        auto* dial = new CDial(&window);
        dial->setNumberToolTip(true);
        dial->setNamedAddress(kVeloShift);
        rig.api()->MAPI_assignServerChannel(dial, kServerChannel);
        connected += dial->isConnected() ? 1 : 0;
        // Pumping in every other round only gives both cases: knobs whose refreshes have been
        // handled, and knobs that go with refreshes still posted.
        if (round % 2 == 0)
            QCoreApplication::processEvents();
        dial->process(nullptr, 0, 1);
        delete dial;
    }
    const int written = writer.stopAfter(100);
    QCoreApplication::processEvents(); // refreshes posted for knobs already gone
    // Makes sure that the rounds really worked with bound knobs; unbound ones would pass the test
    // without testing anything.
    QCOMPARE(connected, 200);
    // Each write changes the value and sends one message; no knob wrote anything back.
    QCOMPARE(rig.port.messages.size(), qsizetype(written));
}

// 64 knobs on one address are refreshed on this thread while the writer alerts them from its
// own. Then a write leaves a refresh of every knob queued, and with nobody pumping the queue the
// console goes directly (not through the shell, whose teardown pumps the queue in between): the
// window of half of the knobs closes first, the other half are only unbound and stay. The
// refreshes are cancelled as the console goes and run nothing afterwards: a kept knob shows the
// value it had and waits for no refresh. Run under AddressSanitizer and ThreadSanitizer too.
void TestDial::refreshesQueuedWhenTheConsoleGoes()
{
    constexpr int kKnobs = 64;
    ConsoleRig rig;
    // On the heap so that this window can be closed in the middle of the test, while the other
    // lives to its end.
    auto closed = std::make_unique<QWidget>();
    QWidget kept;
    // A knob that outlives the console is cut loose from it before it goes, as it would unbind
    // from it (in the editor the windows close first).
    const auto cutLoose = qScopeGuard([&] {
        // Runs on every way out, also after a failed comparison, and before the window is
        // destroyed, because it is declared later. It acts only if the console has already gone;
        // otherwise the knobs unbind from the living console as usual.
        if (!rig.console)
            for (CDial* dial : kept.findChildren<CDial*>())
                dial->setMemAPI(nullptr);
    });
    QList<CDial*> knobs;
    for (int i = 0; i < kKnobs; ++i) {
        // Odd knobs go to the kept window, even ones to the closed one, so 32 each, with
        // neighbours in the order of binding on different sides.
        auto* dial = new CDial(i % 2 ? &kept : closed.get());
        dial->setNamedAddress(kVeloShift);
        rig.api()->MAPI_assignServerChannel(dial, kServerChannel);
        QVERIFY(dial->isConnected());
        knobs.append(dial);
    }
    {
        TVeloShiftWriter writer(rig.api());
        for (int round = 0; round < 200; ++round)
            QCoreApplication::processEvents();
        writer.stopAfter(100);
    }
    // Handles what the writer's last alerts have queued, so that every knob starts the second part
    // up to date and with nothing pending.
    QCoreApplication::processEvents();
    const int stored = rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr);
    for (CDial* dial : std::as_const(knobs)) {
        QCOMPARE(dial->value(), stored);
        QCOMPARE(dial->pendingRefreshes(), 0);
    }

    // Must differ from the stored value, or the write would change nothing and there might be no
    // refresh to queue.
    const int written = stored == 0x2F ? 0x30 : 0x2F;
    // A write from this thread could refresh the knobs directly. From another one the refreshes
    // are queued here, and the join makes sure they all are before they are counted.
    std::thread([&] {
        rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, written, ~0u,
                                    IMemAPI::ePostNothing);
    }).join();
    for (CDial* dial : std::as_const(knobs))
        QCOMPARE(dial->pendingRefreshes(), 1);
    // Destroys 32 knobs with a refresh still queued for each. From here on half the pointers in
    // knobs dangle, so only keptKnobs may be used.
    closed.reset();
    const QList<CDial*> keptKnobs = kept.findChildren<CDial*>();
    QCOMPARE(keptKnobs.size(), kKnobs / 2);
    for (CDial* dial : keptKnobs) {
        // Held for one knob at a time, so that no alert runs while the knob is taken out of its
        // binding.
        TMemAPILocker lock(rig.api());
        dial->disconnectMemAPI();
    }
    rig.api()->MAPI_closingDown(true);
    rig.console->Release();
    // Tells the scope guard above that the console has gone and the kept knobs have to be cut
    // loose.
    rig.console = nullptr;
    // Checked before the events are pumped: the refreshes must be cancelled by the console's
    // going, not used up by the queue.
    for (CDial* dial : keptKnobs)
        QCOMPARE(dial->pendingRefreshes(), 0);
    QCoreApplication::processEvents();
    for (CDial* dial : keptKnobs) {
        // Still the old value, although the console had stored the new one. A refresh that ran
        // late would show up here.
        QCOMPARE(dial->value(), stored);
        QCOMPARE(dial->pendingRefreshes(), 0);
    }
}

// Creates the application object that widgets need and runs the slots of TestDial. The include
// after it is required because a class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestDial)
#include "tst_dial.moc"
