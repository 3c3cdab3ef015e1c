// The fader: mirrored values and where they put the thumb, the thumb frame it shows; bound to
// the console, a refresh never writes, a user change is written once (the bytes at the port),
// the value text follows the parameter's display style, and bad input (values outside the
// limits, missing or wrong-size pictures) leaves it in a safe state that writes nothing
// outside the limits.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "fader.h"

#include <QDataStream>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using namespace NS_ControlTests;

// A thumb strip of frames 20 x 10 (or the given size) stacked top to bottom.
QPixmap thumbStrip(const QList<QColor>& colours, int width = 20, int height = 10)
{
    // The first colour becomes the top frame, frame 0, so one pixel's colour tells a test which
    // frame was drawn.
    return colouredStrip(QSize(width, height), colours);
}

// A shown vertical fader of 20 x 137 pixels with a one-frame thumb 20 x 10: a free track of
// 127 pixels, one pixel per value over the range 0 to 127.
struct FaderRig {
    // Declared before the fader because the fader's initialiser passes it as parent; as parent it
    // also deletes the fader, so nothing here does.
    QWidget window;
    CFader* fader = new CFader(&window, "fader");

    explicit FaderRig(Qt::Orientation orientation = Qt::Vertical, bool flip = false)
    {
        fader->setOrientation(orientation);
        fader->setFlipValues(flip);
        // The picture turns with the fader, so the thumb is 10 pixels long along the track in both
        // orientations: 137 - 10 leaves 127 pixels to travel.
        fader->setThumbImage(thumbStrip({Qt::red}, orientation == Qt::Vertical ? 20 : 10,
                                        orientation == Qt::Vertical ? 10 : 20));
        fader->setGeometry(0, 0, orientation == Qt::Vertical ? 20 : 137,
                           orientation == Qt::Vertical ? 137 : 20);
        fader->setRange(0, 127);
        window.resize(200, 200);
        window.show();
    }

    // The thumb's leading edge along the track, in the fader's coordinates: 0 is the top or the
    // left end, 127 the other end.
    int thumbAt() const
    {
        const QRect thumb = fader->sliderRect();
        return fader->orientation() == Qt::Vertical ? thumb.top() : thumb.left();
    }
    // Turns a distance along the track into a point; the fixed 10 is the middle of the fader's 20
    // pixel width.
    QPoint at(int along) const
    {
        return fader->orientation() == Qt::Vertical ? QPoint(10, along) : QPoint(along, 10);
    }
    // `buttons` is the state after the event, so a release passes none. A move names no button of
    // its own, as Qt expects. sendEvent delivers before it returns, so a test can check the result
    // at once.
    void mouse(QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), fader->mapToGlobal(QPointF(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &event);
    }
    // Takes the thumb at its middle and lets it go `along` pixels further.
    void drag(int along)
    {
        // Read before the press, since the thumb moves afterwards; + 5 is half the thumb's 10
        // pixels. With the thumb at 0, drag(30) presses at 5 and moves to 35, which puts the thumb
        // at 30. Targets beyond the fader are allowed and test the end stops.
        const int grip = thumbAt() + 5;
        mouse(QEvent::MouseButtonPress, at(grip), Qt::LeftButton);
        mouse(QEvent::MouseMove, at(grip + along), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(grip + along), Qt::NoButton);
    }
    // `delta` is in eighths of a degree, so 120 is one notch of a common wheel, and positive means
    // up.
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(5, 5), fader->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(fader, &event);
    }
};

// A fader bound to the velocity shift through the console, as a form binds it, port cleared.
struct BoundFader : FaderRig {
    // Held by reference, so the console rig has to outlive this object; the tests declare it first
    // for that reason.
    ConsoleRig& rig;

    explicit BoundFader(ConsoleRig& r, bool flip = false) : FaderRig(Qt::Vertical, flip), rig(r)
    {
        fader->setTableId(0);
        fader->setNamedAddress(kVeloShift);
        // The server is given to the window, not to the fader, after the fader has its table and
        // address. From here on the fader shows the console's value, 0x40 unless a test has stored
        // another one.
        rig.api()->MAPI_assignServer(&window, kServerChannel);
        // Drops whatever binding sent, so that a test's message list holds just what the test
        // itself causes.
        rig.port.messages.clear();
    }
};

// Reads the fader's own picture instead of grabbing the screen, so other windows cannot change the
// result.
QColor colourAt(CFader* fader, const QPoint& point)
{
    return fader->erasePixmap().toImage().pixelColor(point);
}

} // namespace

// QtTest runs the private slots as tests and calls a test once for each row of the slot with the
// same name plus _data. Each test builds its own rig, so no value or message carries over to the
// next.
class TestFader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the first test, so the application server is asked for before
    // a fader is built.
    void initTestCase() { CAppServer::Instance(); }

    void defaults();
    void applyFlipedTransformation_data();
    void applyFlipedTransformation();
    void thumbPosition_data();
    void thumbPosition();
    void flippedFaderTakesTheMaximumAtTheTop();
    void thumbFrame_data();
    void thumbFrame();
    void focusTintsTheShownFrameOnly();

    void refreshShowsTheParameterWithoutWriting();
    void userChangeWritesOnce_data();
    void userChangeWritesOnce();
    void operationsWriteWhatTheySet_data();
    void operationsWriteWhatTheySet();
    void pressBesideTheThumbDoesNotPage();
    void dragWritesTheNewValue();
    void valueTextFollowsTheDisplayStyle();
    void blockedSignalsWriteAtOnceAndTextFollows();
    void numberTipShowsTheValueText();
    void acceptNumSetsTheConsolesNumber();
    void anotherThreadWritesWhileTheUserTurns();

    void valuesOutsideTheLimitsAreHeldInside_data();
    void valuesOutsideTheLimitsAreHeldInside();
    void badThumbPictures_data();
    void badThumbPictures();
    void frameCountsOutsideTheStripAreRefused();
    void flippedRangeAroundZeroReachesBothEnds();
};

void TestFader::defaults()
{
    QWidget window;
    CFader fader(&window, "fader");
    // The name given to the constructor does not become the object name, so findChild by that name
    // would not find the fader.
    QVERIFY(fader.objectName().isEmpty());
    QCOMPARE(fader.minValue(), 0);
    QCOMPARE(fader.maxValue(), 1023);
    QCOMPARE(fader.pageStep(), 10);
    QCOMPARE(fader.lineStep(), 1);
    QCOMPARE(fader.orientation(), Qt::Vertical);
    QCOMPARE(fader.focusPolicy(), Qt::WheelFocus);
    QCOMPARE(fader.tableId(), 5);
    QCOMPARE(fader.nSubImages(), 1);
    QVERIFY(!fader.focusColor().isValid());
    QVERIFY(!fader.flipValues());
    QVERIFY(!fader.numberToolTip());
    QCOMPARE(fader.property("flipValues").toBool(), false);
    // Goes through Qt's property system by name, as a form does, and then reads the getter to see
    // that both reach the same count. No thumb picture is needed to set it.
    QVERIFY(fader.setProperty("nSubImages", 3));
    QCOMPARE(fader.nSubImages(), 3);
}

// The mirrored value is minimum + maximum - value: 0 + 127 - 20 = 107, or -64 + 63 - 63 = -64.
// Both ends swap even where the range is not symmetric around 0.
void TestFader::applyFlipedTransformation_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("result");
    QTest::newRow("not flipped") << false << 20 << 0 << 127 << 20;
    QTest::newRow("0 to 127, minimum") << true << 0 << 0 << 127 << 127;
    QTest::newRow("0 to 127, maximum") << true << 127 << 0 << 127 << 0;
    QTest::newRow("0 to 127, inside") << true << 20 << 0 << 127 << 107;
    QTest::newRow("a position over the track") << true << 30 << 0 << 100 << 70;
    QTest::newRow("symmetric around 0") << true << 10 << -63 << 63 << -10;
    QTest::newRow("-64 to 63, minimum") << true << -64 << -64 << 63 << 63;
    QTest::newRow("-64 to 63, maximum") << true << 63 << -64 << 63 << -64;
    QTest::newRow("1 to 16, minimum") << true << 1 << 1 << 16 << 16;
    QTest::newRow("negative range") << true << -20 << -20 << -10 << -10;
    // The order of the arithmetic matters here: minimum + maximum is -1, and -1 - INT_MIN is
    // INT_MAX, which fits. Taking maximum - value first would overflow an int.
    QTest::newRow("extreme values stay ints") << true << INT_MIN << INT_MIN << INT_MAX << INT_MAX;
}

void TestFader::applyFlipedTransformation()
{
    QFETCH(bool, flip);
    QFETCH(int, value);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, result);
    // A fader without parent, picture or size will do, since the limits are passed in and the
    // fader's own range plays no part.
    CFader fader;
    fader.setFlipValues(flip);
    QCOMPARE(fader.applyFlipedTransformation(value, minimum, maximum), result);
    // Mirroring twice gives the value back.
    QCOMPARE(fader.applyFlipedTransformation(result, minimum, maximum), value);
}

void TestFader::thumbPosition_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("position");
    // The orientation travels as an int, and the test casts it back to Qt::Orientation.
    const int v = Qt::Vertical, h = Qt::Horizontal;
    QTest::newRow("vertical, minimum at the top") << v << false << 0 << 0;
    QTest::newRow("vertical, maximum at the bottom") << v << false << 127 << 127;
    QTest::newRow("vertical, middle") << v << false << 64 << 64;
    QTest::newRow("vertical flipped, maximum at the top") << v << true << 127 << 0;
    QTest::newRow("vertical flipped, minimum at the bottom") << v << true << 0 << 127;
    // Mirrored, 100 becomes 0 + 127 - 100 = 27, and with one pixel per value that is also the
    // thumb's pixel.
    QTest::newRow("vertical flipped, 100") << v << true << 100 << 27;
    QTest::newRow("horizontal, maximum at the right") << h << false << 127 << 127;
    QTest::newRow("horizontal flipped, maximum at the left") << h << true << 127 << 0;
}

void TestFader::thumbPosition()
{
    QFETCH(int, orientation);
    QFETCH(bool, flip);
    QFETCH(int, value);
    QFETCH(int, position);
    FaderRig rig(Qt::Orientation(orientation), flip);
    rig.fader->setValue(value);
    QCOMPARE(rig.thumbAt(), position);
    QCOMPARE(rig.fader->sliderRect().size(),
             orientation == Qt::Vertical ? QSize(20, 10) : QSize(10, 20));
}

// Traces one fader from end to end. 64 puts the mirrored thumb at pixel 63; a drag of -200 stops
// at pixel 0, which is 127. 30 pixels down gives 127 - 30 = 97, and 400 more stop at pixel 127,
// which is 0.
void TestFader::flippedFaderTakesTheMaximumAtTheTop()
{
    FaderRig rig(Qt::Vertical, true);
    rig.fader->setValue(64);
    rig.drag(-200);
    QCOMPARE(rig.fader->value(), 127);
    rig.drag(30);
    QCOMPARE(rig.fader->value(), 97);
    rig.drag(400);
    QCOMPARE(rig.fader->value(), 0);
    // The wheel moves the thumb the way it turns: up raises a flipped fader.
    rig.wheel(120);
    // One notch is worth ten values: 0 becomes 10, and the thumb goes up from 127 to 117.
    QCOMPARE(rig.fader->value(), 10);
    QCOMPARE(rig.thumbAt(), 117);

    // Not mirrored, the same notch also moves the thumb up by ten pixels, but there the top is the
    // minimum, so the value falls from 64 to 54.
    FaderRig plain(Qt::Vertical, false);
    plain.fader->setValue(64);
    plain.wheel(120);
    QCOMPARE(plain.fader->value(), 54);
    QCOMPARE(plain.thumbAt(), 54);
}

// The disabled frame is the last of the strip, index frames - 1. With three frames that is 2; with
// one it is 0, so a disabled fader still shows its thumb.
void TestFader::thumbFrame_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("useDisabled");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("enabled: the first frame") << 3 << true << false << 0 << QColor(Qt::red);
    QTest::newRow("disabled: the last frame") << 3 << false << false << 2 << QColor(Qt::blue);
    QTest::newRow("asked for the disabled frame") << 3 << true << true << 2 << QColor(Qt::blue);
    QTest::newRow("one frame, disabled: the thumb") << 1 << false << false << 0
                                                    << QColor(Qt::red);
}

void TestFader::thumbFrame()
{
    QFETCH(int, frames);
    QFETCH(bool, enabled);
    QFETCH(bool, useDisabled);
    QFETCH(int, frame);
    QFETCH(QColor, colour);
    FaderRig rig;
    // Replaces the rig's one-frame picture. The frame count has to match the strip: 30 rows over 3
    // frames keep each frame 10 high, as the expected rectangle needs.
    rig.fader->setThumbImage(frames == 3 ? thumbStrip({Qt::red, Qt::green, Qt::blue})
                                         : thumbStrip({Qt::red}));
    rig.fader->setnSubImages(frames);
    rig.fader->setEnabled(enabled);
    rig.fader->useDisabledImage(useDisabled);
    rig.fader->setValue(40);
    QCOMPARE(rig.fader->thumbFrame(), frame);
    QCOMPARE(rig.fader->sliderRect(), QRect(0, 40, 20, 10));
    // With value 40 the thumb covers rows 40 to 49, so row 45 lies in its middle.
    QCOMPARE(colourAt(rig.fader, QPoint(10, 45)), colour);
}

void TestFader::focusTintsTheShownFrameOnly()
{
    FaderRig rig;
    rig.fader->setThumbImage(thumbStrip({Qt::red, Qt::green, Qt::blue}));
    rig.fader->setnSubImages(3);
    rig.fader->setFocusColor(QColor(155, 255, 255));
    rig.fader->setValue(40);
    // Taken before the focus arrives and far from the thumb at rows 40 to 49, as the reference for
    // pixels that have to stay untouched.
    const QColor background = colourAt(rig.fader, QPoint(10, 100));
    rig.window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so without this wait hasFocus()
    // could fail for reasons outside the fader.
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.fader->setFocus();
    QVERIFY(rig.fader->hasFocus());
    const QColor tinted = colourAt(rig.fader, QPoint(10, 45));
    // Only the hue is compared, 180 for the focus colour against 0 for the red frame; saturation
    // and lightness are left open.
    QCOMPARE(tinted.hue(), QColor(155, 255, 255).hue());
    // The frames below the first are not drawn.
    QCOMPARE(colourAt(rig.fader, QPoint(10, 55)), background);
    // If the whole strip were drawn from row 40, green would cover rows 50 to 59 and blue 60 to
    // 69; this point looks for the last frame, the one above for the second.
    QCOMPARE(colourAt(rig.fader, QPoint(10, 65)), background);
}

void TestFader::refreshShowsTheParameterWithoutWriting()
{
    ConsoleRig rig;
    // Stored before the fader exists, so the fader can show 0x45 only by fetching it from the
    // console when it is bound.
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x45, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear();
    BoundFader bound(rig);
    QCOMPARE(bound.fader->minValue(), 0);
    QCOMPARE(bound.fader->maxValue(), 0x7F);
    QCOMPARE(bound.fader->value(), 0x45);
    QCOMPARE(bound.thumbAt(), 0x45);
    QVERIFY(rig.port.messages.isEmpty());

    // Another writer's change is shown; only its own message reaches the port.
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x50, ~0u,
                                         IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    // No events are processed in between: a change made in the fader's own thread has to show by
    // the time the console's call returns.
    QCOMPARE(bound.fader->value(), 0x50);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x50)});
    // Operation 0 is the refresh and needs no stream. The message count has to stay at the one
    // from the change above.
    bound.fader->process(nullptr, 0, 1);
    QCOMPARE(rig.port.messages.size(), 1);
    QCOMPARE(bound.fader->silentCount(), quint8(0));
}

// Each row starts from 0x40 and uses either a key or the wheel, with 0 for the one not used. A
// page or a notch is ten values, so 0x40 becomes 0x4A or 0x36. Flipping reverses the wheel but not
// the keys: key up raises the value either way.
void TestFader::userChangeWritesOnce_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("wheel");
    QTest::addColumn<int>("value");
    QTest::newRow("key up") << false << int(Qt::Key_Up) << 0 << 0x41;
    QTest::newRow("key down") << false << int(Qt::Key_Down) << 0 << 0x3F;
    QTest::newRow("page up") << false << int(Qt::Key_PageUp) << 0 << 0x4A;
    QTest::newRow("home") << false << int(Qt::Key_Home) << 0 << 0x7F;
    QTest::newRow("end") << false << int(Qt::Key_End) << 0 << 0;
    QTest::newRow("wheel up") << false << 0 << 120 << 0x36;
    QTest::newRow("flipped, wheel up") << true << 0 << 120 << 0x4A;
    QTest::newRow("flipped, key up") << true << int(Qt::Key_Up) << 0 << 0x41;
}

void TestFader::userChangeWritesOnce()
{
    QFETCH(bool, flip);
    QFETCH(int, key);
    QFETCH(int, wheel);
    QFETCH(int, value);
    ConsoleRig rig;
    BoundFader bound(rig, flip);
    QCOMPARE(bound.fader->value(), 0x40);
    QSignalSpy values(bound.fader, &CSlider::valueChanged);
    if (key)
        QTest::keyClick(bound.fader, Qt::Key(key));
    else
        bound.wheel(wheel);
    QCOMPARE(bound.fader->value(), value);
    // One change has to show once in three places: one signal, one message with the new value, and
    // the same value stored in the console. A second write would lengthen the message list.
    QCOMPARE(values.size(), 1);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(value)});
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr), value);
}

void TestFader::operationsWriteWhatTheySet_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<QByteArray>>("messages");
    // The console's default and alternative default are 0 for every parameter; it calls no
    // two elements identical, so a paste leaves the value.
    QTest::newRow("refresh") << 0 << 0x30 << QList<QByteArray>{};
    QTest::newRow("default") << 1 << 0 << QList<QByteArray>{veloShiftMessage(0)};
    QTest::newRow("paste") << 2 << 0x30 << QList<QByteArray>{};
    QTest::newRow("copy") << 3 << 0x30 << QList<QByteArray>{};
    QTest::newRow("alternative default") << 4 << 0 << QList<QByteArray>{veloShiftMessage(0)};
}

// `operation` is the number handed to process(): 0 refresh, 1 default, 2 paste, 3 copy, 4
// alternative default. The start value 0x30 differs from the default 0 and from the pasted 0x50,
// so each outcome can be told apart.
void TestFader::operationsWriteWhatTheySet()
{
    QFETCH(int, operation);
    QFETCH(int, value);
    QFETCH(QList<QByteArray>, messages);
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x30, ~0u, IMemAPI::ePostNothing);
    BoundFader bound(rig);
    QCOMPARE(bound.fader->value(), 0x30);
    QByteArray record;
    // A paste record is channel, element, parameter and value: three 16-bit numbers and one of 32
    // bits, ten bytes in QDataStream's big-endian order. A copy has to produce the same layout, as
    // the last check shows.
    if (operation == 2) {
        QDataStream out(&record, QIODevice::WriteOnly);
        out << qint16(kChannel) << qint16(kElement) << qint16(kParam) << qint32(0x50);
    }
    // A copy writes into the record and the others read from it, so the stream opens in the
    // matching direction. process() takes the stream's address as a byte pointer; the stream must
    // therefore live until the call returns.
    QDataStream stream(&record, operation == 3 ? QIODevice::WriteOnly : QIODevice::ReadOnly);
    bound.fader->process(reinterpret_cast<const quint8*>(&stream), operation, 0);
    QCOMPARE(bound.fader->value(), value);
    QCOMPARE(rig.port.messages, messages);
    if (operation == 3)
        QCOMPARE(record, QByteArray::fromHex("0007004000030000" "0030"));
}

void TestFader::pressBesideTheThumbDoesNotPage()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    QSignalSpy begins(bound.fader, &CSlider::alternativeDisplayBegin);
    QSignalSpy ends(bound.fader, &CSlider::alternativeDisplayEnd);
    // At 0x40 the thumb covers pixels 64 to 73, so 10 lies before it and 120 behind it.
    for (int along : {10, 120}) {
        bound.mouse(QEvent::MouseButtonPress, bound.at(along), Qt::LeftButton);
        // Checked while the button is still down: a press beside the thumb must start neither a
        // drag nor paging. Even so, each press and release gives one begin and one end of the
        // alternative display.
        QCOMPARE(bound.fader->state(), CSlider::Idle);
        bound.mouse(QEvent::MouseButtonRelease, bound.at(along), Qt::NoButton);
    }
    QCOMPARE(bound.fader->value(), 0x40);
    QCOMPARE(begins.size(), 2);
    QCOMPARE(ends.size(), 2);
    // A press announces the value it finds; the console sends an unchanged value nowhere.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestFader::dragWritesTheNewValue()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    bound.drag(10);
    QCOMPARE(bound.fader->value(), 0x4A);
    // Press, move and release arrive as three events, yet only the move changes the value, from
    // 0x40 to 0x4A, so there is one message.
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x4A)});
}

void TestFader::valueTextFollowsTheDisplayStyle()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    QSignalSpy texts(bound.fader, &CFader::textualValueChange);
    QTest::keyClick(bound.fader, Qt::Key_Up);
    QCOMPARE(texts.size(), 1);
    // The bound parameter is shown relative to its centre: 0x40 reads 0, so 0x41 reads 1 and 0x3F
    // reads -1.
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("1"));
    QCOMPARE(bound.fader->valueText(), QStringLiteral("1"));

    // Unbound: the decimal value.
    FaderRig plain;
    plain.fader->setValue(65);
    QCOMPARE(plain.fader->valueText(), QStringLiteral("65"));
}

void TestFader::blockedSignalsWriteAtOnceAndTextFollows()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    QSignalSpy texts(bound.fader, &CFader::textualValueChange);
    // With signals blocked nothing connected to valueChanged hears of the key, so the write to the
    // console must not depend on that signal.
    bound.fader->blockSignals(true);
    QTest::keyClick(bound.fader, Qt::Key_Down);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x3F)});
    // Unblocked before the event loop runs again, because the text signal comes later from there
    // and would otherwise be swallowed. Hence no text at first, then one within QTRY_COMPARE's
    // wait, and no second message.
    bound.fader->blockSignals(false);
    QCOMPARE(texts.size(), 0);
    QTRY_COMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("-1"));
    QCOMPARE(rig.port.messages.size(), 1);
}

void TestFader::numberTipShowsTheValueText()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    bound.fader->setNumberToolTip(true);
    CFaderTip* tip = bound.fader->tip();
    QVERIFY(tip);
    // As a child of the window the tip can reach beyond the fader's narrow 20 pixels, where a
    // child of the fader would be clipped.
    QCOMPARE(tip->parentWidget(), &bound.window);
    QCOMPARE(tip->text(), QStringLiteral("0"));
    QTest::keyClick(bound.fader, Qt::Key_Up);
    QCOMPARE(tip->text(), QStringLiteral("1"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), bound.fader->mapToGlobal(QPointF(5, 5)));
    // Enter and leave are sent straight to the fader, so the test does not depend on where the
    // real pointer stands.
    QCoreApplication::sendEvent(bound.fader, &enter);
    QVERIFY(tip->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bound.fader, &leave);
    QVERIFY(!tip->isVisible());
    bound.fader->setNumberToolTip(false);
    // Switching the tip off leaves the fader without one, so `tip` must not be used after this.
    QVERIFY(!bound.fader->tip());
    QVERIFY(rig.port.messages.size() == 1);
}

void TestFader::acceptNumSetsTheConsolesNumber()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    bound.fader->acceptNum(12.5); // the console turns every number into 0
    QCOMPARE(bound.fader->value(), 0);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0)});

    // Unbound, there is no console to turn the number into a value, so the fader keeps its 30.
    FaderRig plain;
    plain.fader->setValue(30);
    plain.fader->acceptNum(12.5);
    QCOMPARE(plain.fader->value(), 30);
}

// A writer thread changes the fader's parameter, so that the console alerts the fader in that
// thread, while this thread turns the fader with the keys and makes and destroys further
// faders on the same address. Run under ThreadSanitizer as well.
void TestFader::anotherThreadWritesWhileTheUserTurns()
{
    ConsoleRig rig;
    BoundFader bound(rig);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Put no QVERIFY or QCOMPARE between here and join(): on failure they return from the test,
    // and destroying a thread that is still joinable ends the program.
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            // i & 31 runs from 0 to 31, so the values stay within 0x20 to 0x3F, inside the
            // parameter's limits.
            rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x20 + (i & 31), ~0u,
                                        IMemAPI::ePostNothing);
            ++written;
        }
    });
    for (int round = 0; round < 200; ++round) {
        QTest::keyClick(bound.fader, round % 2 ? Qt::Key_Up : Qt::Key_PageDown);
        // A second fader on the same address is bound and deleted within the round, so its
        // creation and destruction fall among the writer's alerts.
        auto* other = new CFader(&bound.window);
        other->setNamedAddress(kVeloShift);
        rig.api()->MAPI_assignServerChannel(other, kServerChannel);
        // Events run only in every third round. In the others refreshes can pile up, and the extra
        // fader may be deleted with one still waiting.
        if (round % 3 == 0)
            QCoreApplication::processEvents();
        delete other;
    }
    // The 200 rounds may end before the writer has done much; this makes sure that at least 100
    // writes took place.
    while (written.load() < 100)
        std::this_thread::yield();
    stop = true;
    // After the join nobody else changes the parameter, so the fader and the console can be
    // compared once the waiting refreshes have run.
    writer.join();
    QCoreApplication::processEvents(); // the refresh posted last
    QCOMPARE(bound.fader->value(),
             rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr));
    QCOMPARE(bound.fader->pendingRefreshes(), 0);
    for (const QByteArray& message : rig.port.messages) {
        QCOMPARE(message.size(), 10);
        // Byte 8 is held to the parameter's limit. The cast is needed because char may be signed:
        // 0x80 would then be negative and pass as small.
        QVERIFY(quint8(message.at(8)) <= 0x7F);
    }
}

void TestFader::valuesOutsideTheLimitsAreHeldInside_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("value");
    QTest::newRow("above the maximum") << 500 << 0x7F;
    QTest::newRow("below the minimum") << -3 << 0;
    QTest::newRow("the lowest int") << INT_MIN << 0;
}

void TestFader::valuesOutsideTheLimitsAreHeldInside()
{
    QFETCH(int, request);
    QFETCH(int, value);
    ConsoleRig rig;
    BoundFader bound(rig);
    bound.fader->setValue(request);
    QCOMPARE(bound.fader->value(), value);
    // The fader starts at 0x40, so reaching either limit is a change and gives one message,
    // carrying the limit and not the request.
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(value)});
}

// Against a fader of 20 x 137: a thumb 300 long would leave a track of 137 - 300 = -163 pixels,
// and 3 rows over 31 frames give 0 rows per frame in whole numbers.
void TestFader::badThumbPictures_data()
{
    QTest::addColumn<QPixmap>("thumb");
    QTest::addColumn<int>("frames");
    QTest::newRow("no thumb") << QPixmap() << 1;
    QTest::newRow("thumb longer than the fader") << thumbStrip({Qt::red}, 20, 300) << 1;
    QTest::newRow("thumb wider than the fader") << thumbStrip({Qt::red}, 60, 10) << 1;
    QTest::newRow("fewer rows than frames") << thumbStrip({Qt::red}, 20, 3) << 31;
    QTest::newRow("empty thumb") << QPixmap(0, 0) << 1;
}

void TestFader::badThumbPictures()
{
    QFETCH(QPixmap, thumb);
    QFETCH(int, frames);
    ConsoleRig rig;
    BoundFader bound(rig);
    bound.fader->setThumbImage(thumb);
    bound.fader->setnSubImages(frames);
    QVERIFY(bound.fader->available() >= 0);
    QVERIFY(bound.fader->getSlideLength() >= 0);
    QVERIFY(!bound.fader->erasePixmap().isNull());
    QSignalSpy moved(bound.fader, &CSlider::sliderMoved);
    // Far past both ends, a short way back, and a press and release without movement. Where the
    // thumb ends up is left open; only the limits count.
    for (int along : {-400, 400, -10, 0}) {
        bound.drag(along);
        QVERIFY(bound.fader->value() >= 0 && bound.fader->value() <= 0x7F);
    }
    // Twenty notches down, each worth ten values, exceed the whole range of 127. The fader
    // therefore ends at its maximum wherever the drags left it, which the last check relies on.
    bound.wheel(-120 * 20);
    // The values announced during a drag are checked as well, since one outside the limits could
    // pass by unseen if only the final value were read.
    for (const QList<QVariant>& signal : moved)
        QVERIFY(signal.at(0).toInt() >= 0 && signal.at(0).toInt() <= 0x7F);
    for (const QByteArray& message : rig.port.messages) {
        QCOMPARE(message.size(), 10);
        QVERIFY(quint8(message.at(8)) <= 0x7F);
    }
    QCOMPARE(bound.fader->value(), 0x7F);
}

void TestFader::frameCountsOutsideTheStripAreRefused()
{
    FaderRig rig;
    rig.fader->setThumbImage(thumbStrip({Qt::red, Qt::blue}));
    rig.fader->setnSubImages(2);
    // A refused count leaves the earlier one in force, so the 2 set above, and with it the frame
    // height of 20 / 2 = 10, has to survive all five.
    for (int frames : {0, -1, 32, 33, 255})
        rig.fader->setnSubImages(frames);
    QCOMPARE(rig.fader->nSubImages(), 2);
    QCOMPARE(rig.fader->sliderRect().size(), QSize(20, 10));
    // 31 is the highest count taken, although this strip has just 20 rows: the limit does not
    // depend on the picture.
    rig.fader->setnSubImages(31);
    QCOMPARE(rig.fader->nSubImages(), 31);
}

// -64 to 63 also spans 127 steps, so it is still one pixel per value. 0 mirrors to -64 + 63 - 0 =
// -1, which puts the thumb at pixel 63. Dragged to pixel 0 the fader gives 63, and at pixel 127 it
// gives -64.
void TestFader::flippedRangeAroundZeroReachesBothEnds()
{
    FaderRig rig(Qt::Vertical, true);
    rig.fader->setRange(-64, 63);
    rig.fader->setValue(0);
    QSignalSpy moved(rig.fader, &CSlider::sliderMoved);
    rig.drag(-300);
    QCOMPARE(rig.fader->value(), 63);
    QCOMPARE(rig.thumbAt(), 0);
    rig.drag(300);
    QCOMPARE(rig.fader->value(), -64);
    QCOMPARE(rig.thumbAt(), 127);
    for (const QList<QVariant>& signal : moved)
        QVERIFY(signal.at(0).toInt() >= -64 && signal.at(0).toInt() <= 63);
}

QTEST_MAIN(TestFader)
#include "tst_fader.moc"
