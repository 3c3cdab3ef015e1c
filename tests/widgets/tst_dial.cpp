// The rotary knob: the frame of a value, quantised steps, keys, wheel, vertical and circular
// drags on an unbound knob; bound to the console, its first refresh writes nothing and a user
// change is written once, also while its signals are blocked.

#include "appserver.h"
#include "consolerig.h"
#include "dial.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// An unbound knob of 40 x 40 pixels in a shown window.
struct Knob {
    QWidget window;
    CDial* dial = new CDial(&window, "knob");

    Knob(int minimum, int maximum, int value)
    {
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
        const double a = degrees * std::acos(-1.0) / 180.0;
        const QPoint centre = dial->mapToGlobal(QPoint(20, 20));
        return {centre.x() + 1000 * std::sin(a), centre.y() - 1000 * std::cos(a)};
    }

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
    void move(const QPointF& g) { send(QEvent::MouseMove, g, Qt::NoButton, Qt::LeftButton); }
    void release(const QPointF& g) { send(QEvent::MouseButtonRelease, g, Qt::LeftButton, {}); }
};

const QString kVeloShift = QStringLiteral("00kNormalAudition/kNrmAudVeloShift");

} // namespace

class TestDial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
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
    QTest::newRow("middle") << 64 << 0 << 127 << 31 << -1 << false << 15;
    QTest::newRow("inverted minimum") << 0 << 0 << 127 << 31 << -1 << true << 30;
    QTest::newRow("inverted maximum") << 127 << 0 << 127 << 31 << -1 << true << 0;
    QTest::newRow("disabled first: minimum") << 0 << 0 << 127 << 31 << 0 << false << 1;
    QTest::newRow("disabled first: maximum") << 127 << 0 << 127 << 31 << 0 << false << 30;
    QTest::newRow("disabled last: maximum") << 127 << 0 << 127 << 31 << 30 << false << 29;
    QTest::newRow("negative range") << -64 << -64 << 63 << 11 << -1 << false << 0;
    QTest::newRow("negative range, zero") << 0 << -64 << 63 << 11 << -1 << false << 5;
    QTest::newRow("equal minimum and maximum") << 5 << 5 << 5 << 31 << -1 << false << 0;
    QTest::newRow("sentinel range") << CDial::kSentinelMinimum << CDial::kSentinelMinimum
                                    << CDial::kSentinelMaximum << 31 << -1 << false << 0;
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
    QTest::newRow("up from below one tenth") << 1000 << 1 << 48000.0 << 4800;
    QTest::newRow("up from a multiple") << 4800 << 1 << 48000.0 << 9600;
    QTest::newRow("down") << 9600 << -1 << 48000.0 << 4800;
    QTest::newRow("rounds to the nearest") << 7000 << 0 << 48000.0 << 4800;
    QTest::newRow("page") << 0 << 10 << 48000.0 << 48000;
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
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 74;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 54;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 127;
}

void TestDial::keys()
{
    QFETCH(int, key);
    QFETCH(int, value);
    Knob knob(0, 127, 64);
    QTest::keyClick(knob.dial, Qt::Key(key));
    QCOMPARE(knob.dial->value(), value);
}

void TestDial::wheel_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("value");
    QTest::newRow("half a notch") << QPoint(20, 20) << 60 << 64;
    QTest::newRow("one notch") << QPoint(20, 20) << 120 << 65;
    QTest::newRow("two notches") << QPoint(20, 20) << 240 << 66;
    QTest::newRow("one notch back") << QPoint(20, 20) << -120 << 63;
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
    CDial::setVerticalMode(true);
    Knob knob(0, maximum, 50);
    const QPointF start = knob.dial->mapToGlobal(QPointF(20, 20));
    knob.press(start);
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
    knob.press(knob.at(90), Qt::ShiftModifier);
    knob.move(knob.at(120));
    QCOMPARE(pressed.size(), 0);
    QCOMPARE(knob.dial->value(), 64);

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
    knob.move(knob.at(-90));
    QCOMPARE(knob.dial->value(), 45);
    // Pressed away from the needle, the knob turns by the sweep, not to the pointer.
    knob.move(knob.at(-60));
    QCOMPARE(knob.dial->value(), 75);
    knob.move(knob.at(-70));
    QCOMPARE(knob.dial->value(), 65);
    // A jump of more than 135 degrees is ignored but becomes the new reference.
    knob.move(knob.at(80));
    QCOMPARE(knob.dial->value(), 65);
    knob.move(knob.at(90));
    QCOMPARE(knob.dial->value(), 75);
    knob.release(knob.at(90));
    QCOMPARE(moved.size(), 6);
}

void TestDial::circularDragStopsAtTheEnds()
{
    Knob knob(0, 270, 260);
    knob.press(knob.at(125));
    for (int degrees = 130; degrees <= 175; degrees += 5)
        knob.move(knob.at(degrees));
    QCOMPARE(knob.dial->value(), 270);
    knob.release(knob.at(175));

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
    QCOMPARE(dial.minimum(), -559038801);
    QCOMPARE(dial.maximum(), 2125315823);
    dial.setNamedAddress(kVeloShift);
    rig.api()->MAPI_assignServerChannel(&dial, 40);
    QCOMPARE(dial.minimum(), 0);
    QCOMPARE(dial.maximum(), 0x7F);
    QCOMPARE(dial.value(), 0x40);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestDial::userChangeIsWrittenOnceAndAnnounced()
{
    ConsoleRig rig;
    CDial dial;
    dial.setNamedAddress(kVeloShift);
    rig.api()->MAPI_assignServerChannel(&dial, 40);
    QSignalSpy values(&dial, &CDial::memoryAPIValueChange);
    QSignalSpy texts(&dial, &CDial::textualValueChange);
    QSignalSpy atMinimum(&dial, &CDial::altAddressMode);
    QTest::keyClick(&dial, Qt::Key_Up);
    QCOMPARE(dial.value(), 0x41);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040070341f7")});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x41);
    QCOMPARE(texts.size(), 1);
    QVERIFY(!texts.at(0).at(0).toString().isEmpty());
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
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f004007033ff7")});
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 0);
    dial.blockSignals(false);
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 0x3F);
    QCOMPARE(rig.port.messages.size(), 1); // the write is not repeated
}

QTEST_MAIN(TestDial)
#include "tst_dial.moc"
