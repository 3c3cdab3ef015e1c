// The two-state image button: on, off and inverted logic against boolClipValue as a truth
// table; bound to the console a refresh never writes and a user toggle writes once (the bytes
// at the port), also under the exclusive no-off-state rule; the frames cut from the strip, the
// tracking look and the push trigger; keys; and bad input (no strip, a strip too small for its
// frames, a category out of range, a value the parameter cannot hold) leaving a safe state.

#include "appserver.h"
#include "consolerig.h"
#include "onoffbutton.h"
#include "simplenotifier.h"
#include "stripimages.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Parameters of the common block in server channel 40 (element 0x40, channel 0).
const QString kMicroTuningScale = QStringLiteral("00kNormalCommon/kNrmComMicroTuningScale"); // 0..12
// Tests address this switch as parameter 8, written as a literal, and BoundButton does not preset
// it. A test using it therefore starts from whatever value the new rig holds, which the cases here
// take to be 0.
const QString kPortamentoSwitch = QStringLiteral("00kNormalCommon/kNrmComQEDPortamentoSw"); // 0..1
const QString kPitchBendUpper = QStringLiteral("00kNormalCommon/kNrmComQEDPitchBendUpper"); // 16..88
constexpr int kServerChannel = 40;
constexpr short kElement = 0x40, kChannel = 0;
// Numbers of the same parameters as in the addresses above. They must stay in step with the
// strings, because a test binds the button by string but presets and reads back the value by
// number.
constexpr short kMicroTuningParam = 4, kPitchBendParam = 5;

// The four colours differ clearly from one another, so a single sampled pixel tells which frame of
// the strip was drawn. Their order in a strip is on, off, tracking, disabled.
const QColor kOn(0, 200, 0);
const QColor kOff(200, 0, 0);
const QColor kTracking(0, 0, 200);
const QColor kDisabled(200, 200, 0);
const QSize kFrame(24, 16);

// Builds a strip of the first given number of colours, one per frame. strip(2) holds just the on
// and off frames and is 24 by 32 pixels; strip(4) adds the tracking and disabled frames.
QPixmap strip(int rows)
{
    return colouredStrip(kFrame, QList<QColor>{kOn, kOff, kTracking, kDisabled}.mid(0, rows));
}

// A button on a parameter, shown in a window, bound and refreshed; the port cleared.
struct BoundButton {
    // Held by reference, so the rig has to be declared before the BoundButton in a test and
    // outlive it.
    ConsoleRig& rig;
    QWidget window;
    // The window is the parent and owns the button, so nothing here deletes it. The window is
    // declared first because its address is needed when this initialiser runs.
    COnOffButton* button = new COnOffButton(&window, "button");

    // The order matters: the parameter gets its value first, then the button its properties and
    // address, and only then is it bound and refreshed. The stored argument has an effect for the
    // micro tuning and pitch bend parameters but not for the portamento switch.
    BoundButton(ConsoleRig& r, const QString& address, int stored, int boolClipValue,
                bool inverted = false, bool hasOffState = false)
        : rig(r)
    {
        // For the portamento switch this picks the micro tuning number, which does no harm because
        // the next condition skips the write for that address.
        short param = address == kPitchBendUpper ? kPitchBendParam : kMicroTuningParam;
        if (address != kPortamentoSwitch)
            rig.api()->MAPI_setIndParam(kElement, param, kChannel, stored, ~0u,
                                        IMemAPI::ePostNothing);
        // Three rows give the button separate on, off and tracking frames, so a test can tell the
        // tracking look from both states.
        button->setCombinedImage(strip(3));
        button->setnSubImages(3);
        button->setBoolClipValue(boolClipValue);
        button->setInvertedLogic(inverted);
        button->setHasOffState(hasOffState);
        // A delay of 0 ends at the next turn of the event loop, so a test finishes a click with
        // one processEvents call instead of waiting.
        button->setClickDelay(0);
        button->setNamedAddress(address);
        window.resize(100, 60);
        window.show();
        rig.api()->MAPI_assignServerChannel(button, kServerChannel);
        // Refreshes the button by hand from the bound parameter, so the checked state is right
        // before the first check.
        button->process(nullptr, 0, 0);
        // Presetting the parameter sends a message even with ePostNothing. Clearing last means a
        // test sees only the traffic that it causes itself.
        rig.port.messages.clear();
    }

    // Reads the value back from the console rather than from the button, so a test can tell a
    // change of look from a real write. A button bound to another parameter needs its number
    // passed in.
    int stored(short param = kMicroTuningParam) const
    {
        return rig.api()->MAPI_getIndParam(kElement, param, kChannel, false, nullptr);
    }
};

// Turns the hex text of a table row into the expected list for the port. Empty text gives an empty
// list, meaning nothing was sent; without that case it would become a list with one empty message
// and never match a quiet port.
QList<QByteArray> messages(const QString& hex)
{
    if (hex.isEmpty())
        return {};
    return {QByteArray::fromHex(hex.toLatin1())};
}

} // namespace

class TestOnOffButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Creates the application server once before the first test, so that it exists when the rigs
    // and buttons are made.
    void initTestCase() { CAppServer::Instance(); }

    void stateFollowsTheParameter_data();
    void stateFollowsTheParameter();
    void userToggleWritesOnce_data();
    void userToggleWritesOnce();
    void refreshFromAnotherWriterNeverWritesBack();
    void refreshesFromAnotherThreadArriveOnce();
    void destroyingWhileAnotherThreadWrites();
    void nonBoolValue_data();
    void nonBoolValue();
    void selectionObjectInsteadOfAParameter();
    void formsSetPropertiesByName();
    void framesCutFromTheStrip_data();
    void framesCutFromTheStrip();
    void lookByStateAndEnabled_data();
    void lookByStateAndEnabled();
    void trackingLookStaysUntilTheClickDelayEnds();
    void pushTriggerTogglesAtThePress();
    void disabledUIIgnoresTheMouse();
    void arrowKeysToggleOnlyWithAFocusColour_data();
    void arrowKeysToggleOnlyWithAFocusColour();
    void categorySelectsTheColumn();
    void badImagesLeaveTheFrames_data();
    void badImagesLeaveTheFrames();
    void valueOutsideTheLimitsIsNeverWritten_data();
    void valueOutsideTheLimitsIsNeverWritten();
};

// ---- logic ------------------------------------------------------------------------------------

void TestOnOffButton::stateFollowsTheParameter_data()
{
    QTest::addColumn<int>("boolClipValue");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("on");
    // With clip 0 the on value is 1; with a clip of 1 or more it is the clip minus one, so clip 3
    // is on at 2. Any other value in the table is off, even one above the clip. Inverted logic
    // flips the result: clip 3 with value 5 is off normally and on when inverted.
    QTest::newRow("clip 0, value 0") << 0 << false << 0 << false;
    QTest::newRow("clip 0, value 1") << 0 << false << 1 << true;
    QTest::newRow("clip 0, value 2") << 0 << false << 2 << false;
    QTest::newRow("clip 0 inverted, value 0") << 0 << true << 0 << true;
    QTest::newRow("clip 0 inverted, value 1") << 0 << true << 1 << false;
    QTest::newRow("clip 1, value 0") << 1 << false << 0 << true;
    QTest::newRow("clip 1, value 1") << 1 << false << 1 << false;
    QTest::newRow("clip 3, value 2") << 3 << false << 2 << true;
    QTest::newRow("clip 3, value 3") << 3 << false << 3 << false;
    QTest::newRow("clip 3, value 0") << 3 << false << 0 << false;
    QTest::newRow("clip 3 inverted, value 2") << 3 << true << 2 << false;
    QTest::newRow("clip 3 inverted, value 5") << 3 << true << 5 << true;
}

void TestOnOffButton::stateFollowsTheParameter()
{
    QFETCH(int, boolClipValue);
    QFETCH(bool, inverted);
    QFETCH(int, stored);
    QFETCH(bool, on);
    ConsoleRig rig;
    rig.port.messages.clear();
    BoundButton b(rig, kMicroTuningScale, stored, boolClipValue, inverted);
    QVERIFY(b.button->isConnected());
    QCOMPARE(b.button->isChecked(), on);
    QCOMPARE(shownColour(b.button), on ? kOn : kOff);
    // Binding and refreshing must leave the parameter alone, even where it holds a value that the
    // button itself would never write, such as 5 with clip 3.
    QCOMPARE(b.stored(), stored);
}

// Each message is f0 43 10 7f 00, the address 40 00 04, one value byte and the closing f7, so rows
// differ only in the byte before f7. An empty text means the click is refused.
void TestOnOffButton::userToggleWritesOnce_data()
{
    QTest::addColumn<int>("boolClipValue");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("hasOffState");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("storedAfter");
    // Micro tuning scale: address 40 00 04.
    QTest::newRow("clip 0: on writes 1")
        << 0 << false << false << 0 << "f043107f0040000401f7" << true << 1;
    QTest::newRow("clip 0: off writes 0")
        << 0 << false << false << 1 << "f043107f0040000400f7" << false << 0;
    QTest::newRow("clip 0 inverted: on writes 0")
        << 0 << true << false << 1 << "f043107f0040000400f7" << true << 0;
    QTest::newRow("clip 0 inverted: off writes 1")
        << 0 << true << false << 0 << "f043107f0040000401f7" << false << 1;
    // The on value is 3 - 1 = 2. This is how several buttons can share one parameter, each with
    // its own clip and so its own value.
    QTest::newRow("clip 3: on writes 2")
        << 3 << false << false << 0 << "f043107f0040000402f7" << true << 2;
    QTest::newRow("clip 3 on: a click changes nothing") << 3 << false << false << 2 << "" << true << 2;
    // The same start as the row above, but the off state lifts the exclusive rule: the click now
    // switches off and writes 0.
    QTest::newRow("clip 3 with an off state: off writes 0")
        << 3 << false << true << 2 << "f043107f0040000400f7" << false << 0;
    // The stored 5 is not the on value 1 - 1 = 0, so the button starts off and the click writes 0
    // to switch it on.
    QTest::newRow("clip 1: on writes 0")
        << 1 << false << false << 5 << "f043107f0040000400f7" << true << 0;
    QTest::newRow("clip 1 on: a click changes nothing") << 1 << false << false << 0 << "" << true << 0;
}

void TestOnOffButton::userToggleWritesOnce()
{
    QFETCH(int, boolClipValue);
    QFETCH(bool, inverted);
    QFETCH(bool, hasOffState);
    QFETCH(int, stored);
    QFETCH(QString, written);
    QFETCH(bool, on);
    QFETCH(int, storedAfter);
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, stored, boolClipValue, inverted, hasOffState);
    QTest::mouseClick(b.button, Qt::LeftButton);
    // Checked straight after the click, before events run: the write happens within the mouse
    // release and not when the click delay ends.
    QCOMPARE(rig.port.messages, messages(written));
    QCOMPARE(b.button->isChecked(), on);
    QCOMPARE(b.stored(), storedAfter);
    QCoreApplication::processEvents(); // the click delay ends
    QCOMPARE(shownColour(b.button), on ? kOn : kOff);
    // Compared a second time because the end of the click delay redraws the button and must not
    // send the value again.
    QCOMPARE(rig.port.messages, messages(written));
}

void TestOnOffButton::refreshFromAnotherWriterNeverWritesBack()
{
    ConsoleRig rig;
    BoundButton b(rig, kPortamentoSwitch, 0, 0);
    QVERIFY(!b.button->isChecked());
    // Portamento switch: address 40 00 08.
    rig.api()->MAPI_setIndParam(kElement, 8, kChannel, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    // No processEvents call is needed here: a write from the button's own thread refreshes it
    // before the call returns.
    QVERIFY(b.button->isChecked());
    rig.api()->MAPI_setIndParam(kElement, 8, kChannel, 0, ~0u, IMemAPI::ePostMarkSendDirty);
    QVERIFY(!b.button->isChecked());
    // The list holds exactly the two messages of the other writer, in order, so the button has
    // added none while following the changes.
    QCOMPARE(rig.port.messages, (QList<QByteArray>{QByteArray::fromHex("f043107f0040000801f7"),
                                                   QByteArray::fromHex("f043107f0040000800f7")}));
    QCOMPARE(b.button->silentCount(), quint8(0));
}

// Covers the posted path: a write in another thread may not touch the widget there, so the refresh
// waits for the button's own event loop.
void TestOnOffButton::refreshesFromAnotherThreadArriveOnce()
{
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, 0, 0);
    std::thread writer([&] {
        // The last value differs from the button's starting state, so the button ends up on only
        // if the late refresh picks up the newest value.
        for (int value : {1, 0, 1})
            rig.api()->MAPI_setIndParam(kElement, kMicroTuningParam, kChannel, value, ~0u,
                                        IMemAPI::ePostNothing);
    });
    // Joining before the checks makes the result certain: all three writes are done, and this
    // thread has not run its event loop yet.
    writer.join();
    QVERIFY(!b.button->isChecked()); // not yet: posted to this thread
    // Three writes leave one refresh pending, not three. A fast writer therefore cannot fill the
    // event queue of the interface thread.
    QCOMPARE(b.button->pendingRefreshes(), 1);
    QCoreApplication::processEvents();
    QVERIFY(b.button->isChecked());
    QCOMPARE(b.button->pendingRefreshes(), 0);
    QCOMPARE(rig.port.messages, (QList<QByteArray>{QByteArray::fromHex("f043107f0040000401f7"),
                                                   QByteArray::fromHex("f043107f0040000400f7"),
                                                   QByteArray::fromHex("f043107f0040000401f7")}));
}

// The writer alerts the buttons in its own thread while this thread makes, binds, refreshes
// and destroys them. Run under ThreadSanitizer as well.
void TestOnOffButton::destroyingWhileAnotherThreadWrites()
{
    ConsoleRig rig;
    // Both variables are shared between the two threads and so are atomic: one ends the writer
    // loop, the other counts the finished writes.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Gives 1, 0, 1, 0 and so on, so each write differs from the one before. The message
            // count at the end relies on this.
            rig.api()->MAPI_setIndParam(kElement, kMicroTuningParam, kChannel, (i + 1) & 1, ~0u,
                                        IMemAPI::ePostNothing);
            ++written;
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto* button = new COnOffButton(nullptr, "stress");
        button->setNamedAddress(kMicroTuningScale);
        rig.api()->MAPI_assignServerChannel(button, kServerChannel);
        // Every third round lets posted refreshes reach a living button. In the other rounds the
        // button is deleted with refreshes possibly still queued, which is the harder case.
        if (round % 3 == 0)
            QCoreApplication::processEvents();
        delete button;
    }
    // The 200 rounds may finish before the writer has got going, so wait until it has made at
    // least 100 writes and the final count means something.
    while (written.load() < 100)
        std::this_thread::yield();
    stop = true;
    // The port's list and the counter are compared only after the writer has ended, since it would
    // otherwise still be adding to both.
    writer.join();
    QCoreApplication::processEvents(); // refreshes posted for buttons already gone
    // Each write changed the value and sent one message; no button wrote anything back.
    QCOMPARE(rig.port.messages.size(), qsizetype(written.load()));
}

void TestOnOffButton::nonBoolValue_data()
{
    QTest::addColumn<int>("boolClipValue");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("written");
    // The value 5 is not the on value 1, so it counts as off. What goes out is the off value 0,
    // not the 5 that was passed in.
    QTest::newRow("clip 0: another value switches off and writes 0")
        << 0 << 1 << 5 << false << "f043107f0040000400f7";
    QTest::newRow("clip 0: the on value switches on and writes it")
        << 0 << 0 << 1 << true << "f043107f0040000401f7";
    // The button goes off without a message because an exclusive button has no off value to write.
    // The parameter is left to whichever other button takes over.
    QTest::newRow("clip 3: another value switches off, writing nothing") << 3 << 2 << 7 << false << "";
    QTest::newRow("same state: nothing") << 0 << 1 << 1 << true << "";
}

void TestOnOffButton::nonBoolValue()
{
    QFETCH(int, boolClipValue);
    QFETCH(int, stored);
    QFETCH(int, value);
    QFETCH(bool, on);
    QFETCH(QString, written);
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, stored, boolClipValue);
    b.button->setNonBoolValue(value);
    QCOMPARE(b.button->isChecked(), on);
    QCOMPARE(rig.port.messages, messages(written));
}

void TestOnOffButton::selectionObjectInsteadOfAParameter()
{
    ConsoleRig rig;
    QWidget window;
    // The notifier holds the binding to the parameter, and the button below gets no address of its
    // own. The leading 1 in the text is the code that Qt's SLOT macro puts before a slot's
    // signature.
    CSimpleNotifier* notifier = CSimpleNotifier::Create(*rig.api(), &window, kMicroTuningScale,
                                                        kServerChannel, "1update()");
    auto* button = new COnOffButton(&window, "selection");
    // Clip 4 makes the on value 3, which is the value byte expected in the message after the
    // click.
    button->setBoolClipValue(4);
    button->setSelectionObject(notifier);
    window.show();
    button->process(nullptr, 0, 0);
    QVERIFY(!button->isChecked());
    rig.port.messages.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QCOMPARE(rig.port.messages, messages("f043107f0040000403f7"));
    // On: a further click is refused, as for a parameter.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QCOMPARE(rig.port.messages.size(), 1);
}

// ---- look -------------------------------------------------------------------------------------

void TestOnOffButton::formsSetPropertiesByName()
{
    COnOffButton button(nullptr, "named");
    // The property names must match exactly, capitals included, because setProperty returns false
    // for a name that is not declared. Only the low byte counts: 0x103 gives 3 and 0x202 gives 2.
    QVERIFY(button.setProperty("nSubImages", 0x103));
    QVERIFY(button.setProperty("nImageCategories", 0x202));
    QVERIFY(button.setProperty("imagesSwapped", true));
    QVERIFY(button.setProperty("offStateTrigger", int(COnOffButton::buttonPush)));
    QVERIFY(button.setProperty("namedAddress", kPortamentoSwitch));
    QCOMPARE(button.nSubImages(), 3); // the low 8 bits
    QCOMPARE(button.nImageCategories(), 2);
    QVERIFY(button.imagesSwapped());
    QCOMPARE(button.offStateTrigger(), COnOffButton::buttonPush);
    QCOMPARE(button.namedAddress(), kPortamentoSwitch);
    QCOMPARE(button.property("undoEnable").toBool(), true);
    QCOMPARE(button.property("numDefaultKind").toInt(), 0);
    // Connections made from text look slots up by this exact signature, so changing a parameter
    // type would break them at run time and not at compile time.
    QVERIFY(button.metaObject()->indexOfSlot("process(const quint8*,int,quint32)") >= 0);
    QVERIFY(button.metaObject()->indexOfSlot("setNonBoolValue(int)") >= 0);
}

void TestOnOffButton::framesCutFromTheStrip_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("hasDisableImage");
    QTest::addColumn<QList<QColor>>("frames"); // frame 0, frame 1, tracking, disabled
    // Shows what stands in for missing rows. With one row, every frame is the first. With two,
    // tracking takes frame 0, or frame 1 when swapped. Swapping leaves the order of frames 0 and 1
    // as it is.
    QTest::newRow("1 row") << 1 << false << false << QList<QColor>{kOn, kOn, kOn, kOn};
    QTest::newRow("2 rows") << 2 << false << false << QList<QColor>{kOn, kOff, kOn, kOn};
    QTest::newRow("2 rows swapped") << 2 << true << false << QList<QColor>{kOn, kOff, kOff, kOn};
    QTest::newRow("3 rows") << 3 << false << false << QList<QColor>{kOn, kOff, kTracking, kOn};
    // With the flag set, the last row serves as the disabled frame. With three rows that is also
    // the tracking row, so both show the same picture.
    QTest::newRow("3 rows, last is disabled")
        << 3 << false << true << QList<QColor>{kOn, kOff, kTracking, kTracking};
    QTest::newRow("4 rows") << 4 << false << false << QList<QColor>{kOn, kOff, kTracking, kDisabled};
}

void TestOnOffButton::framesCutFromTheStrip()
{
    QFETCH(int, rows);
    QFETCH(bool, swapped);
    QFETCH(bool, hasDisableImage);
    QFETCH(QList<QColor>, frames);
    COnOffButton button(nullptr, "frames");
    button.setCombinedImage(strip(rows));
    button.setnSubImages(rows);
    button.setimagesSwapped(swapped);
    button.setHasDisableImage(hasDisableImage);
    // Polishing makes the button cut its frames and take their size without being shown on screen.
    button.ensurePolished();
    QCOMPARE(button.size(), kFrame);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(centreColour(button.frame(i)), frames.at(i));
    QVERIFY(button.combinedImage().isNull()); // one category: the strip is let go
}

void TestOnOffButton::lookByStateAndEnabled_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("hasDisableImage");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("shown");
    // Swapping changes which frame a state shows: on normally uses frame 0, and frame 1 when
    // swapped.
    QTest::newRow("on") << 3 << false << false << true << true << kOn;
    QTest::newRow("off") << 3 << false << false << false << true << kOff;
    QTest::newRow("swapped, on") << 3 << true << false << true << true << kOff;
    QTest::newRow("swapped, off") << 3 << true << false << false << true << kOn;
    // Grey levels: (56 R + 33 G + 11 B) / 100.
    QTest::newRow("2 rows disabled, on: grey on frame")
        << 2 << false << false << true << false << QColor(66, 66, 66);
    // The off colour has red 200 only, so its grey is 56 * 200 / 100 = 112. The on colour has
    // green 200 only, which gives 33 * 200 / 100 = 66.
    QTest::newRow("2 rows disabled, off: grey off frame")
        << 2 << false << false << false << false << QColor(112, 112, 112);
    // A fourth row alone is not enough: unless the flag is set, the disabled look is the grey
    // version of the current state's frame.
    QTest::newRow("4 rows disabled without the flag: grey state frame")
        << 4 << false << false << false << false << QColor(112, 112, 112);
    QTest::newRow("4 rows disabled with the flag: last row")
        << 4 << false << true << false << false << kDisabled;
}

void TestOnOffButton::lookByStateAndEnabled()
{
    QFETCH(int, rows);
    QFETCH(bool, swapped);
    QFETCH(bool, hasDisableImage);
    QFETCH(bool, on);
    QFETCH(bool, enabled);
    QFETCH(QColor, shown);
    QWidget window;
    auto* button = new COnOffButton(&window, "look");
    button->setCombinedImage(strip(rows));
    button->setnSubImages(rows);
    button->setimagesSwapped(swapped);
    button->setHasDisableImage(hasDisableImage);
    window.show();
    // This button is not bound to a parameter, so the state is set directly and only the choice of
    // frame is tested.
    button->setChecked(on);
    button->setEnabled(enabled);
    QCOMPARE(shownColour(button), shown);
}

void TestOnOffButton::trackingLookStaysUntilTheClickDelayEnds()
{
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, 0, 0);
    // Uses the real delay instead of the 0 set by BoundButton, so it is still running during the
    // checks that follow the release.
    b.button->setClickDelay(COnOffButton::kClickDelayMs);
    QTest::mousePress(b.button, Qt::LeftButton);
    QVERIFY(b.button->isClicked());
    QCOMPARE(shownColour(b.button), kTracking);
    QVERIFY(rig.port.messages.isEmpty()); // released, not pressed, toggles
    QTest::mouseRelease(b.button, Qt::LeftButton);
    QCOMPARE(rig.port.messages, messages("f043107f0040000401f7"));
    QVERIFY(b.button->clickDelayRunning());
    QCOMPARE(shownColour(b.button), kTracking);
    // A press while the delay runs is ignored.
    QTest::mouseClick(b.button, Qt::LeftButton);
    QCOMPARE(rig.port.messages.size(), 1);

    // Turning the tracking look off while the delay runs shows the state frame at once, which
    // proves that the toggle has already happened underneath.
    b.button->setUseTrackingImage(false);
    QCOMPARE(shownColour(b.button), kOn);
    b.button->setUseTrackingImage(true);
    // The delay made short here ends at the next turn of the event loop.
    b.button->setClickDelay(0);
    // This click is ignored too, as the earlier delay has not ended. Otherwise the button would
    // have switched off, and the final check would find the off colour.
    QTest::mouseClick(b.button, Qt::LeftButton);
    QCOMPARE(shownColour(b.button), kTracking);
    QCoreApplication::processEvents();
    QVERIFY(!b.button->isClicked());
    QCOMPARE(shownColour(b.button), kOn);
}

void TestOnOffButton::pushTriggerTogglesAtThePress()
{
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, 0, 0);
    // Applies to switching on only. The trigger for switching off is a separate property and keeps
    // its setting, as the second half of the test shows.
    b.button->setOnStateTrigger(COnOffButton::buttonPush);
    QCOMPARE(b.button->property("onStateTrigger").toInt(), int(COnOffButton::buttonPush));
    QTest::mousePress(b.button, Qt::LeftButton);
    QVERIFY(b.button->isChecked());
    QVERIFY(!b.button->isClicked());
    QCOMPARE(rig.port.messages, messages("f043107f0040000401f7"));
    QCOMPARE(shownColour(b.button), kOn); // no tracking look
    // The release that belongs to the same click must not toggle again, which would switch the
    // button straight back off.
    QTest::mouseRelease(b.button, Qt::LeftButton);
    QVERIFY(b.button->isChecked());
    QCOMPARE(rig.port.messages.size(), 1);
    // Switching off keeps the release trigger.
    QTest::mousePress(b.button, Qt::LeftButton);
    QVERIFY(b.button->isChecked());
    QTest::mouseRelease(b.button, Qt::LeftButton);
    QVERIFY(!b.button->isChecked());
    QCOMPARE(rig.port.messages.size(), 2);
}

void TestOnOffButton::disabledUIIgnoresTheMouse()
{
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, 0, 0);
    // Blocks the mouse while the widget stays enabled in Qt's sense. The test then lifts it and
    // disables the widget itself, so each way of blocking is tried on its own.
    b.button->setDisabledUI(true);
    QTest::mouseClick(b.button, Qt::LeftButton);
    QVERIFY(!b.button->isChecked());
    QTest::mouseClick(b.button, Qt::RightButton);
    b.button->setDisabledUI(false);
    b.button->setEnabled(false);
    QTest::mouseClick(b.button, Qt::LeftButton);
    QVERIFY(!b.button->isChecked());
    // One check covers all three clicks, since the port has not been cleared in between.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestOnOffButton::arrowKeysToggleOnlyWithAFocusColour_data()
{
    QTest::addColumn<bool>("focusColour");
    QTest::addColumn<int>("boolClipValue");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("written");
    // All four arrows do the same thing: they toggle the state, with no direction meaning on or
    // off. Right therefore switches a button off when it starts on.
    QTest::newRow("up, focus colour") << true << 0 << 0 << int(Qt::Key_Up) << true
                                      << "f043107f0040000401f7";
    QTest::newRow("down, focus colour") << true << 0 << 0 << int(Qt::Key_Down) << true
                                        << "f043107f0040000401f7";
    QTest::newRow("left, focus colour") << true << 0 << 0 << int(Qt::Key_Left) << true
                                        << "f043107f0040000401f7";
    QTest::newRow("right, focus colour, switching off") << true << 0 << 1 << int(Qt::Key_Right)
                                                        << false << "f043107f0040000400f7";
    QTest::newRow("other key, focus colour") << true << 0 << 0 << int(Qt::Key_A) << false << "";
    QTest::newRow("up, no focus colour") << false << 0 << 0 << int(Qt::Key_Up) << false << "";
    // Space works without a focus colour, because it goes through the button's ordinary click and
    // not through the arrow key handling.
    QTest::newRow("space clicks") << false << 0 << 0 << int(Qt::Key_Space) << true
                                  << "f043107f0040000401f7";
    // An exclusive button that is on is not switched off by a key either.
    QTest::newRow("up, exclusive and on") << true << 3 << 2 << int(Qt::Key_Up) << true << "";
    QTest::newRow("space, exclusive and on") << false << 3 << 2 << int(Qt::Key_Space) << true << "";
    QTest::newRow("up, exclusive and off") << true << 3 << 0 << int(Qt::Key_Up) << true
                                           << "f043107f0040000402f7";
}

void TestOnOffButton::arrowKeysToggleOnlyWithAFocusColour()
{
    QFETCH(bool, focusColour);
    QFETCH(int, boolClipValue);
    QFETCH(int, stored);
    QFETCH(int, key);
    QFETCH(bool, on);
    QFETCH(QString, written);
    ConsoleRig rig;
    BoundButton b(rig, kMicroTuningScale, stored, boolClipValue);
    if (focusColour) {
        b.button->setFocusColor(QColor(155, 255, 255));
        // Setting a focus colour also makes the button reachable by Tab and by click, so that it
        // can receive the arrow keys at all.
        QCOMPARE(b.button->focusPolicy(), Qt::StrongFocus);
    }
    QTest::keyClick(b.button, Qt::Key(key));
    QCOMPARE(b.button->isChecked(), on);
    QCOMPARE(rig.port.messages, messages(written));
}

void TestOnOffButton::categorySelectsTheColumn()
{
    QWidget window;
    auto* button = new COnOffButton(&window, "columns");
    // Three columns side by side, each with an on and an off frame. The blue part of the colour
    // tells the columns apart: column 0 has none and column 2 has 80.
    button->setCombinedImage(colouredStrip(kFrame, {kOn, kOff}, 3));
    button->setnSubImages(2);
    button->setnImageCategories(3);
    window.show();
    // The button takes the size of one frame, not of the whole strip, so the width is divided by
    // the number of categories.
    QCOMPARE(button->size(), kFrame);
    QCOMPARE(centreColour(button->frame(0)), kOn);
    // Cuts both frames again from the chosen column. Columns count from 0, so with three
    // categories the valid range is 0 to 2.
    button->setCurrentImage(2);
    QCOMPARE(button->currentImage(), 2);
    QCOMPARE(centreColour(button->frame(0)), QColor(0, 200, 80));
    QCOMPARE(centreColour(button->frame(1)), QColor(200, 0, 80));
    // Outside the categories: ignored.
    button->setCurrentImage(3);
    button->setCurrentImage(-1);
    QCOMPARE(button->currentImage(), 2);
    QCOMPARE(centreColour(button->frame(0)), QColor(0, 200, 80));
}

// ---- bad input --------------------------------------------------------------------------------

void TestOnOffButton::badImagesLeaveTheFrames_data()
{
    QTest::addColumn<QPixmap>("badStrip");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("no strip") << QPixmap() << 2 << 1;
    QTest::newRow("no frames") << strip(2) << 0 << 1;
    // A strip of two frames is 32 pixels high, so 200 rows would leave less than one pixel for
    // each. The next row does the same across: 24 pixels for 100 columns.
    QTest::newRow("more frames than pixel rows") << strip(2) << 200 << 1;
    QTest::newRow("more columns than pixel columns") << strip(2) << 2 << 100;
    QTest::newRow("no columns") << strip(2) << 2 << 0;
}

void TestOnOffButton::badImagesLeaveTheFrames()
{
    QFETCH(QPixmap, badStrip);
    QFETCH(int, rows);
    QFETCH(int, columns);
    ConsoleRig rig;
    // Starts with good frames and the button on, so that there is something to keep when the bad
    // settings arrive.
    BoundButton b(rig, kMicroTuningScale, 1, 0);
    QCOMPARE(shownColour(b.button), kOn);
    b.button->setCombinedImage(badStrip);
    b.button->setnSubImages(rows);
    b.button->setnImageCategories(columns);
    // Asks for new frames from the bad strip. The checks below expect the old ones still in place,
    // with the size unchanged.
    b.button->reloadImage();
    QCOMPARE(b.button->size(), kFrame);
    QCOMPARE(centreColour(b.button->frame(0)), kOn);
    QCOMPARE(centreColour(b.button->frame(1)), kOff);
    // The button must still work as well as look right: the click writes 0 and the kept off frame
    // appears.
    QTest::mouseClick(b.button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(shownColour(b.button), kOff);
    QCOMPARE(rig.port.messages, messages("f043107f0040000400f7"));

    // A button that never had a usable strip shows nothing and still works.
    QWidget window;
    auto* bare = new COnOffButton(&window, "bare");
    bare->setCombinedImage(badStrip);
    bare->setnSubImages(rows);
    bare->setnImageCategories(columns);
    window.show();
    // Without any frame to fall back on, the frame is a null pixmap. Painting has to cope with
    // that, which the grab in the next line tries out.
    QVERIFY(bare->frame(0).isNull());
    QVERIFY(!bare->grab().isNull());
    QTest::mouseClick(bare, Qt::LeftButton);
    QVERIFY(bare->isChecked());
}

void TestOnOffButton::valueOutsideTheLimitsIsNeverWritten_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("boolClipValue");
    // Portamento switch 0..1: on value 199.
    QTest::newRow("on value above the maximum") << kPortamentoSwitch << 0 << 200;
    // Pitch bend upper 16..88, shown on at 1 with inverted logic off: clip 0 writes 1 and 0.
    QTest::newRow("on value below the minimum") << kPitchBendUpper << 0x42 << 0;
    // The stored 0x11 is 17, and clip 0x12 gives the on value 18 - 1 = 17, so the button starts
    // on. Switching off would write 0, which is below the minimum of 16.
    QTest::newRow("off value below the minimum") << kPitchBendUpper << 0x11 << 0x12;
}

void TestOnOffButton::valueOutsideTheLimitsIsNeverWritten()
{
    QFETCH(QString, address);
    QFETCH(int, stored);
    QFETCH(int, boolClipValue);
    ConsoleRig rig;
    // The off state is enabled so that the button which starts on really tries to write. As an
    // exclusive button it would refuse the click earlier, and the limit would not be tested.
    BoundButton b(rig, address, stored, boolClipValue, false, true);
    // Remembered and not fixed in the table, because the rows start in different states: the first
    // two off, the last one on.
    const bool wasOn = b.button->isChecked();
    QTest::mouseClick(b.button, Qt::LeftButton);
    QVERIFY(rig.port.messages.isEmpty());
    // The button shows again what the parameter holds.
    QCOMPARE(b.button->isChecked(), wasOn);
    // The number 8 is the portamento switch. The parameter has to be named here because stored()
    // reads micro tuning by default.
    QCOMPARE(b.stored(address == kPitchBendUpper ? kPitchBendParam : 8), stored);
}

// Provides main with an application object, which the widgets need. The moc output is included
// after it because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestOnOffButton)
#include "tst_onoffbutton.moc"
