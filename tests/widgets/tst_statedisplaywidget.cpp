// The state display: the frame of a value (the value itself, or the comparison with cmpValue),
// shown from the bound parameter without writing it; a click emits the channel it stands for;
// copy, paste and default change nothing; a form's value is written only when the parameter
// can hold it; a strip too small for its frames shows nothing and sizes nothing.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "statedisplaywidget.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

using NS_ControlTests::colouredStrip;
using NS_ControlTests::kServerChannel;
using NS_ControlTests::kVeloShift;
using NS_ControlTests::shownColour;

// Parameters of the common block in server channel 40 (element 0x40, channel 0).
const QString kMicroTuningScale = QStringLiteral("00kNormalCommon/kNrmComMicroTuningScale"); // 0..12
const QString kPitchBendUpper = QStringLiteral("00kNormalCommon/kNrmComQEDPitchBendUpper"); // 16..88
// kMicroTuningParam belongs to kMicroTuningScale alone; the pitch bend parameter has another
// number.
constexpr short kElement = 0x40, kChannel = 0, kMicroTuningParam = 4;

// The index in this list is the frame number, so a test compares the painted colour with
// kFrameColours.at(frame).
const QList<QColor> kFrameColours{QColor(40, 0, 0), QColor(0, 80, 0), QColor(0, 0, 120),
                                  QColor(160, 160, 0)};
const QSize kFrame(20, 12);

struct BoundDisplay {
    ConsoleRig& rig;
    QWidget window;
    // A child of `window`, which therefore has to be declared first and deletes the display.
    StateDisplayWidget* display = new StateDisplayWidget(&window, "display");

    // Everything that decides the frame is set before the display is bound, so the first value
    // read already meets the final strip and comparison.
    BoundDisplay(ConsoleRig& r, const QString& address, bool booleanLogic = false, int cmpValue = 0)
        : rig(r)
    {
        display->setCombinedImage(colouredStrip(kFrame, kFrameColours));
        display->setnSubImages(4);
        display->setBooleanLogic(booleanLogic);
        display->setCmpValue(cmpValue);
        display->setNamedAddress(address);
        window.resize(60, 40);
        window.show();
        // Binds the display and reads the first value, so no separate refresh is needed here. The
        // messages are cleared only after this.
        rig.api()->MAPI_assignServerChannel(display, kServerChannel);
        rig.port.messages.clear();
    }
    // Writes the micro tuning parameter whatever address the display has, so it is of use only
    // with a display bound to kMicroTuningScale.
    void store(int value)
    {
        rig.api()->MAPI_setIndParam(kElement, kMicroTuningParam, kChannel, value, ~0u,
                                    IMemAPI::ePostNothing);
    }
};

} // namespace

class TestStateDisplayWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void pixmapId_data();
    void pixmapId();
    void showsTheFrameOfTheParameter_data();
    void showsTheFrameOfTheParameter();
    void refreshesFromAnotherThreadArriveOnce();
    void clickEmitsTheChannel_data();
    void clickEmitsTheChannel();
    void onlyARefreshIsHandled();
    void valueFromAFormIsWrittenWithinTheLimits_data();
    void valueFromAFormIsWrittenWithinTheLimits();
    void sizeFromTheStrip_data();
    void sizeFromTheStrip();
};

void TestStateDisplayWidget::pixmapId_data()
{
    QTest::addColumn<bool>("booleanLogic");
    QTest::addColumn<int>("cmpValue");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("frame");
    // In boolean mode an equal value selects frame 1 and any other value frame 0. With a single
    // frame even the equal value has to stay at 0.
    QTest::newRow("boolean, equal") << true << 3 << 2 << 3 << 1;
    QTest::newRow("boolean, other") << true << 3 << 2 << 2 << 0;
    QTest::newRow("boolean, one frame") << true << 3 << 1 << 3 << 0;
    QTest::newRow("value 2 of 4") << false << 0 << 4 << 2 << 2;
    // The frame is held within 0..frames - 1, so 7 of 4 frames gives 3 and -2 gives 0.
    QTest::newRow("value beyond the last") << false << 0 << 4 << 7 << 3;
    QTest::newRow("negative") << false << 0 << 4 << -2 << 0;
    QTest::newRow("no value yet") << false << 0 << 4 << StateDisplayWidget::kNoValue << 0;
    // -1 means that there is no frame to draw, and a caller must not use it as an index.
    QTest::newRow("no frames") << false << 0 << 0 << 1 << -1;
    // 0x104 keeps only its low byte, 4, so the last frame is 3 as in the row with 4 frames.
    QTest::newRow("frame count keeps 8 bits") << false << 0 << 0x104 << 7 << 3;
}

void TestStateDisplayWidget::pixmapId()
{
    QFETCH(bool, booleanLogic);
    QFETCH(int, cmpValue);
    QFETCH(int, frames);
    QFETCH(int, value);
    QFETCH(int, frame);
    // Neither bound nor given a strip: pixmapId works from the three settings and its argument
    // alone.
    StateDisplayWidget display;
    display.setBooleanLogic(booleanLogic);
    display.setCmpValue(cmpValue);
    display.setnSubImages(frames);
    QCOMPARE(display.pixmapId(value), frame);
}

void TestStateDisplayWidget::showsTheFrameOfTheParameter_data()
{
    QTest::addColumn<bool>("booleanLogic");
    QTest::addColumn<int>("cmpValue");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("frame");
    QTest::newRow("value 0") << false << 0 << 0 << 0;
    QTest::newRow("value 2") << false << 0 << 2 << 2;
    // 12 is the parameter's maximum, well beyond the four frames, so the display stops at frame 3
    // while value() still reports 12.
    QTest::newRow("value 12: last frame") << false << 0 << 12 << 3;
    QTest::newRow("boolean, equal") << true << 5 << 5 << 1;
    QTest::newRow("boolean, not equal") << true << 5 << 3 << 0;
}

void TestStateDisplayWidget::showsTheFrameOfTheParameter()
{
    QFETCH(bool, booleanLogic);
    QFETCH(int, cmpValue);
    QFETCH(int, stored);
    QFETCH(int, frame);
    ConsoleRig rig;
    BoundDisplay d(rig, kMicroTuningScale, booleanLogic, cmpValue);
    QVERIFY(d.display->isConnected());
    QCOMPARE(d.display->value(), 0); // read at binding
    d.store(stored);
    QCOMPARE(d.display->value(), stored);
    QCOMPARE(shownColour(d.display), kFrameColours.at(frame));
    // The store alone (when it changed the value): the display wrote nothing back.
    QCOMPARE(rig.port.messages.size(), stored == 0 ? 0 : 1);
}

// Run under ThreadSanitizer as well.
void TestStateDisplayWidget::refreshesFromAnotherThreadArriveOnce()
{
    ConsoleRig rig;
    BoundDisplay d(rig, kMicroTuningScale);
    std::thread writer([&] {
        for (int value : {1, 2, 3})
            d.store(value);
    });
    // After the join all three stores are done and the thread no longer uses `d`, so the checks
    // below do not race with it.
    writer.join();
    QCOMPARE(d.display->value(), 0); // not yet: posted to this thread
    // The three stores share one posted refresh. It reads the parameter when it runs, so the
    // display goes from 0 straight to 3 and does not show 1 or 2.
    QCOMPARE(d.display->pendingRefreshes(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(d.display->value(), 3);
    QCOMPARE(d.display->pendingRefreshes(), 0);
    QCOMPARE(rig.port.messages.size(), 3); // the writer's alone
}

void TestStateDisplayWidget::clickEmitsTheChannel_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("channel");
    // The two addresses stand for different channels, so a display that emitted a fixed number
    // would fail one of the rows.
    QTest::newRow("common block") << kMicroTuningScale << 0;
    QTest::newRow("audition block") << kVeloShift << 7;
}

void TestStateDisplayWidget::clickEmitsTheChannel()
{
    QFETCH(QString, address);
    QFETCH(int, channel);
    ConsoleRig rig;
    BoundDisplay d(rig, address);
    QSignalSpy clicked(d.display, &StateDisplayWidget::clicked);
    QTest::mouseRelease(d.display, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0); // no press before
    QTest::mouseClick(d.display, Qt::RightButton);
    QCOMPARE(clicked.size(), 0);
    QTest::mouseClick(d.display, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), channel);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestStateDisplayWidget::onlyARefreshIsHandled()
{
    ConsoleRig rig;
    BoundDisplay d(rig, kMicroTuningScale);
    // 2 differs from the default 0 and from the pasted 5, so a reset or a paste that took effect
    // would show in the value.
    d.store(2);
    rig.port.messages.clear();
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    d.display->copyParameters(out, 0);
    QVERIFY(record.isEmpty());
    d.display->reset2defaults(0);
    // A well-formed record for this very parameter, with the value 5 that it could hold. The paste
    // is ignored because of the display, not because of bad data.
    QByteArray pasted = QByteArray::fromHex("0000004000040000" "0005");
    QDataStream in(pasted);
    d.display->pasteParameters(in, 0);
    QCOMPARE(d.display->value(), 2);
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kMicroTuningParam, kChannel, false, nullptr), 2);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestStateDisplayWidget::valueFromAFormIsWrittenWithinTheLimits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<QByteArray>>("written");
    // Pitch bend upper: 16..88, address 40 00 05.
    QTest::newRow("within") << 0x20 << QList<QByteArray>{QByteArray::fromHex("f043107f0040000520f7")};
    QTest::newRow("the minimum") << 0x10 << QList<QByteArray>{QByteArray::fromHex("f043107f0040000510f7")};
    QTest::newRow("the maximum") << 0x58 << QList<QByteArray>{QByteArray::fromHex("f043107f0040000558f7")};
    QTest::newRow("below") << 0x0F << QList<QByteArray>{};
    QTest::newRow("above") << 0x59 << QList<QByteArray>{};
    QTest::newRow("negative") << -1 << QList<QByteArray>{};
}

void TestStateDisplayWidget::valueFromAFormIsWrittenWithinTheLimits()
{
    QFETCH(int, value);
    QFETCH(QList<QByteArray>, written);
    ConsoleRig rig;
    BoundDisplay d(rig, kPitchBendUpper);
    const int before = d.display->value();
    d.display->setValueFromData(value);
    QCOMPARE(rig.port.messages, written);
    // The display takes the new value from the refresh that follows the write, so a refused value
    // leaves it at what it showed before.
    QCOMPARE(d.display->value(), written.isEmpty() ? before : value); // through the refresh
}

void TestStateDisplayWidget::sizeFromTheStrip_data()
{
    QTest::addColumn<QPixmap>("strip");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("4 frames") << colouredStrip(kFrame, kFrameColours) << 4 << kFrame << true;
    QTest::newRow("no strip") << QPixmap() << 4 << QSize(70, 30) << false;
    // The strip is 4 pixel rows high, and 4 / 40 leaves 0 rows per frame: nothing can be drawn and
    // the size stays 70 x 30.
    QTest::newRow("more frames than pixel rows")
        << colouredStrip(QSize(20, 1), kFrameColours) << 40 << QSize(70, 30) << false;
}

void TestStateDisplayWidget::sizeFromTheStrip()
{
    QFETCH(QPixmap, strip);
    QFETCH(int, frames);
    QFETCH(QSize, size);
    QFETCH(bool, drawn);
    QWidget window;
    auto* display = new StateDisplayWidget(&window);
    // Differs from the frame size of 20 x 12, so a size taken from the strip can be told from one
    // left alone.
    display->resize(70, 30);
    display->setCombinedImage(strip);
    display->setnSubImages(frames);
    window.show();
    display->setValue(0);
    QCOMPARE(display->size(), size);
    // Compares two truths: the colour of frame 0 has to show when the row expects a drawing and
    // must not show when it does not.
    QCOMPARE(shownColour(display) == kFrameColours.at(0), drawn);
}

QTEST_MAIN(TestStateDisplayWidget)
#include "tst_statedisplaywidget.moc"
