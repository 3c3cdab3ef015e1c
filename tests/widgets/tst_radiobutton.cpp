// The image radio button: three buttons on one parameter, as siblings or in an exclusive button
// group: a refresh turns on the button of the value (and none for a value no button stands
// for) without writing; a click writes the clicked button's value once and a click on the one
// that is on writes nothing; the pressed look lasts the click delay; strip and separate-image
// looks; copy and default; a value the parameter cannot hold is never chosen.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "radiobutton.h"

#include <QButtonGroup>
#include <QTest>

namespace {

using NS_ControlTests::colouredStrip;
using NS_ControlTests::kServerChannel;
using NS_ControlTests::shownColour;

// Micro tuning scale, 0..12, address 40 00 04 in server channel 40.
const QString kMicroTuningScale = QStringLiteral("00kNormalCommon/kNrmComMicroTuningScale");
// The address bytes 40 00 04 in the order element, channel, parameter. The MAPI calls take them as
// element, parameter, channel, and since the three are plain shorts the compiler does not notice a
// swap.
constexpr short kElement = 0x40, kChannel = 0, kParam = 4;

// Each look has a flat colour of its own, so the one colour that shownColour returns tells which
// image was painted. The strip colours further down differ from these three for the same reason.
const QColor kOn(0, 200, 0);
const QColor kOff(200, 0, 0);
const QColor kPressed(0, 0, 200);
const QSize kSize(30, 20);

QPixmap filled(const QColor& colour)
{
    QPixmap picture(kSize);
    picture.fill(colour);
    return picture;
}

// The message expected at the port for a write of `value`: eight fixed bytes, the value, then the
// end byte F7. For 2 this gives f0 43 10 7f 00 40 00 04 02 f7. The value takes a single data byte,
// so it has to stay within 0..127.
QByteArray microTuningMessage(int value)
{
    QByteArray message = QByteArray::fromHex("f043107f00400004");
    return message.append(char(value)).append(char(0xF7));
}

// Three buttons for the values 0, 1 and 2 side by side, bound and refreshed.
struct RadioRow {
    // Only a reference: the rig has to outlive the row, so each test declares the rig first. The
    // buttons and the group are children of `window` and go with it.
    ConsoleRig& rig;
    QWidget window;
    // Stays null in the sibling case, where the buttons have just their parent window in common.
    QButtonGroup* group = nullptr;
    QList<CRadioButton*> buttons;

    // The stored value is written before any button exists, so the buttons meet it at their first
    // refresh and not through a change notification.
    RadioRow(ConsoleRig& r, int stored, bool grouped, const QList<int>& values = {0, 1, 2})
        : rig(r)
    {
        rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, stored, ~0u,
                                    IMemAPI::ePostNothing);
        if (grouped)
            group = new QButtonGroup(&window);
        for (int value : values) {
            auto* button = new CRadioButton(&window, "radio");
            button->setOffState(filled(kOff));
            button->setOnState(filled(kOn));
            button->setTrackingState(filled(kPressed));
            button->setOnValue(value);
            // Even with a delay of 0 the pressed look ends only when the event loop runs, so a
            // test that checks the look after a click has to call processEvents first.
            button->setClickDelay(0);
            // The size of the list is the number of buttons placed so far, which gives x = 0, 40
            // and 80. With images 30 pixels wide there is a gap between neighbours.
            button->move(int(buttons.size()) * 40, 0);
            button->setNamedAddress(kMicroTuningScale);
            if (group)
                group->addButton(button);
            buttons.append(button);
        }
        window.resize(140, 40);
        window.show();
        // A second pass, because a refresh may turn off other buttons: all of them have to exist
        // and be in the group before the first one is bound.
        for (CRadioButton* button : buttons) {
            rig.api()->MAPI_assignServerChannel(button, kServerChannel);
            button->process(nullptr, 0, 0);
        }
        // Drops what the setup sent, such as the message of the initial store, so that the tests
        // can compare the whole list with their own writes.
        rig.port.messages.clear();
    }

    QList<bool> states() const
    {
        QList<bool> on;
        for (CRadioButton* button : buttons)
            on.append(button->isChecked());
        return on;
    }
    // Reads the parameter through the API and not from a button, so a test can tell a button that
    // only looks chosen from a value that was really written.
    int stored() const
    {
        return rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr);
    }
};

} // namespace

class TestRadioButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once ahead of the test functions, so the server instance is requested
    // before the first rig is built.
    void initTestCase() { CAppServer::Instance(); }

    void refreshTurnsOnTheButtonOfTheValue_data();
    void refreshTurnsOnTheButtonOfTheValue();
    void clickWritesTheValueOnce_data();
    void clickWritesTheValueOnce();
    void pressedLookLastsTheClickDelay();
    void pressedLookEndsAtTheReleaseWithoutATrackingImage();
    void stripOrSeparateImages_data();
    void stripOrSeparateImages();
    void copyWritesTheRecordAndRefreshes();
    void defaultChoosesTheButtonOfTheDefault();
    void valueOutsideTheLimitsIsNeverChosen();
    void windowActivationChoosesNothing();
};

void TestRadioButton::refreshTurnsOnTheButtonOfTheValue_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<bool>>("states");
    for (bool grouped : {false, true}) {
        const char* kind = grouped ? "group" : "siblings";
        QTest::addRow("%s, 0", kind) << grouped << 0 << QList<bool>{true, false, false};
        QTest::addRow("%s, 2", kind) << grouped << 2 << QList<bool>{false, false, true};
        // 7 lies within 0..12, so the parameter accepts it, but the buttons stand for 0, 1 and 2
        // only.
        QTest::addRow("%s, no button's value", kind) << grouped << 7 << QList<bool>{false, false, false};
    }
}

void TestRadioButton::refreshTurnsOnTheButtonOfTheValue()
{
    QFETCH(bool, grouped);
    QFETCH(int, value);
    QFETCH(QList<bool>, states);
    ConsoleRig rig;
    // Starts from 1, which is in none of the rows, so that each row is a real change and sends
    // exactly one message.
    RadioRow row(rig, 1, grouped);
    QCOMPARE(row.states(), (QList<bool>{false, true, false}));
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, value, ~0u, IMemAPI::ePostNothing);
    // Compared without running the event loop: the refresh has to reach the buttons within the
    // MAPI_setIndParam call, on the same thread.
    QCOMPARE(row.states(), states);
    QCOMPARE(row.stored(), value);
    // The write alone: no button wrote back.
    QCOMPARE(rig.port.messages, QList<QByteArray>{microTuningMessage(value)});
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(shownColour(row.buttons.at(i)), states.at(i) ? kOn : kOff);
        // Only the button that is on takes the focus.
        QCOMPARE(row.buttons.at(i)->focusPolicy(), states.at(i) ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void TestRadioButton::clickWritesTheValueOnce_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<QByteArray>>("written");
    QTest::addColumn<QList<bool>>("states");
    for (bool grouped : {false, true}) {
        const char* kind = grouped ? "group" : "siblings";
        // The expected bytes are spelled out here, so these rows do not depend on
        // microTuningMessage being right. Only the ninth byte, the value, differs between third
        // and first.
        QTest::addRow("%s, third", kind) << grouped << 2
                                         << QList<QByteArray>{QByteArray::fromHex("f043107f0040000402f7")}
                                         << QList<bool>{false, false, true};
        QTest::addRow("%s, first", kind) << grouped << 0
                                         << QList<QByteArray>{QByteArray::fromHex("f043107f0040000400f7")}
                                         << QList<bool>{true, false, false};
        QTest::addRow("%s, the one that is on", kind)
            << grouped << 1 << QList<QByteArray>{} << QList<bool>{false, true, false};
    }
}

void TestRadioButton::clickWritesTheValueOnce()
{
    QFETCH(bool, grouped);
    QFETCH(int, clicked);
    QFETCH(QList<QByteArray>, written);
    QFETCH(QList<bool>, states);
    ConsoleRig rig;
    RadioRow row(rig, 1, grouped);
    QTest::mouseClick(row.buttons.at(clicked), Qt::LeftButton);
    // Lets the click delay run out, so that a second write made at its end would show up in the
    // messages too.
    QCoreApplication::processEvents();
    QCOMPARE(rig.port.messages, written);
    QCOMPARE(row.states(), states);
    // Button i stands for value i, so the index of the button that is on is also the value
    // expected in the store: {false, false, true} gives 2.
    QCOMPARE(row.stored(), states.indexOf(true));
}

void TestRadioButton::pressedLookLastsTheClickDelay()
{
    ConsoleRig rig;
    RadioRow row(rig, 1, true);
    CRadioButton* third = row.buttons.at(2);
    // Long enough for the checks between the release and the end of the delay. The other two
    // buttons keep their delay of 0.
    third->setClickDelay(100);
    QTest::mousePress(third, Qt::LeftButton);
    QVERIFY(third->isPressed());
    QCOMPARE(shownColour(third), kPressed);
    QTest::mouseRelease(third, Qt::LeftButton);
    QCOMPARE(rig.port.messages, QList<QByteArray>{microTuningMessage(2)});
    // The message is already out while the button still counts as pressed: the delay holds back
    // the look, not the write.
    QVERIFY(third->isPressed());
    QVERIFY(third->clickDelayRunning());
    QCOMPARE(shownColour(third), kPressed);
    // A click on another button is not held up by this one's delay.
    QTest::mouseClick(row.buttons.at(0), Qt::LeftButton);
    QCOMPARE(rig.port.messages.size(), 2);
    QCOMPARE(row.states(), (QList<bool>{true, false, false}));

    // The delay made short here ends at the next turn of the event loop.
    CRadioButton* second = row.buttons.at(1);
    QTest::mouseClick(second, Qt::LeftButton);
    QVERIFY(second->isPressed());
    // A press while the delay runs is ignored.
    QTest::mousePress(second, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!second->isPressed());
    QCOMPARE(shownColour(second), kOn);
    // The release that belongs to the ignored press must not count as a click either, so the list
    // below ends with the single write of 1.
    QTest::mouseRelease(second, Qt::LeftButton);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{microTuningMessage(2), microTuningMessage(0), microTuningMessage(1)}));
}

void TestRadioButton::pressedLookEndsAtTheReleaseWithoutATrackingImage()
{
    ConsoleRig rig;
    RadioRow row(rig, 1, true);
    CRadioButton* third = row.buttons.at(2);
    // A null pixmap takes the pressed image away. The delay is still 0, as it was for the second
    // button above, which stayed pressed until the event loop ran. So the immediate end at the
    // release comes from the missing image and not from the delay.
    third->setTrackingState(QPixmap());
    QTest::mousePress(third, Qt::LeftButton);
    QVERIFY(third->isPressed());
    QCOMPARE(shownColour(third), kOff); // no pressed look to show
    QTest::mouseRelease(third, Qt::LeftButton);
    QVERIFY(!third->isPressed());
    QVERIFY(!third->clickDelayRunning());
    QCOMPARE(shownColour(third), kOn);
}

void TestRadioButton::stripOrSeparateImages_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("stripHeight");
    QTest::addColumn<bool>("usesStrip");
    // A strip needs at least three frames (on, off, pressed) and at least one pixel row in each:
    // 60 / 3 and 80 / 4 give 20 rows, 40 / 2 has too few frames, and 2 / 3 leaves 0 rows.
    QTest::newRow("3 frames") << 3 << 60 << true;
    QTest::newRow("4 frames") << 4 << 80 << true;
    QTest::newRow("2 frames: separate images") << 2 << 40 << false;
    QTest::newRow("3 frames in 2 pixel rows: separate images") << 3 << 2 << false;
}

void TestRadioButton::stripOrSeparateImages()
{
    QFETCH(int, frames);
    QFETCH(int, stripHeight);
    QFETCH(bool, usesStrip);
    const QColor stripOn(0, 150, 150), stripOff(100, 100, 0), stripPressed(100, 0, 100);
    const QList<QColor> rows{stripOn, stripOff, stripPressed, Qt::white};
    // The strip is built with 20 rows per frame and then scaled to the height of the row. This
    // changes nothing for 3 frames at 60 but squeezes them into 2 rows in the last case.
    const QPixmap strip =
        colouredStrip(QSize(30, 20), rows.mid(0, frames)).scaled(30, stripHeight);
    ConsoleRig rig;
    RadioRow row(rig, 1, true);
    for (CRadioButton* button : row.buttons) {
        button->setCombinedImage(strip);
        button->setnSubImages(frames);
    }
    CRadioButton* second = row.buttons.at(1);
    CRadioButton* third = row.buttons.at(2);
    // Frame 0 is on, 1 is off and 2 is pressed, and -1 means that no strip is in use. The separate
    // images set by RadioRow stay in place and are what the button falls back to.
    QCOMPARE(second->stripFrameIndex(), usesStrip ? 0 : -1);
    QCOMPARE(shownColour(second), usesStrip ? stripOn : kOn);
    QCOMPARE(shownColour(third), usesStrip ? stripOff : kOff);
    QTest::mousePress(third, Qt::LeftButton);
    QCOMPARE(third->stripFrameIndex(), usesStrip ? 2 : -1);
    QCOMPARE(shownColour(third), usesStrip ? stripPressed : kPressed);
    QTest::mouseRelease(third, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(shownColour(third), usesStrip ? stripOn : kOn);
    // Disabled: the strip greys, (56 R + 33 G + 11 B) / 100; the separate images do not.
    third->setEnabled(false);
    // stripOn is (0, 150, 150), so the grey is (33 * 150 + 11 * 150) / 100 = 66.
    QCOMPARE(shownColour(third), usesStrip ? QColor(66, 66, 66) : kOn);
}

void TestRadioButton::copyWritesTheRecordAndRefreshes()
{
    ConsoleRig rig;
    RadioRow row(rig, 1, true);
    // A change the buttons are not told of.
    rig.api()->MAPI_suspendNotifications(true);
    // The store goes from 1 to 2 and still sends its message, but the buttons go on showing 1.
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 2, ~0u, IMemAPI::ePostNothing);
    rig.api()->MAPI_suspendNotifications(false);
    QCOMPARE(row.states(), (QList<bool>{false, true, false}));
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    row.buttons.at(2)->copyParameters(out, 0);
    // QDataStream writes big-endian 16-bit words: 0x40 and 4 are the element and the parameter,
    // and the last word is the value 2.
    QCOMPARE(record, QByteArray::fromHex("0000004000040000" "0002"));
    QCOMPARE(row.states(), (QList<bool>{false, false, true}));
    QCOMPARE(rig.port.messages, QList<QByteArray>{microTuningMessage(2)}); // the change alone
}

void TestRadioButton::defaultChoosesTheButtonOfTheDefault()
{
    ConsoleRig rig;
    RadioRow row(rig, 2, true);
    const int defaultValue =
        rig.api()->MAPI_getIndParamDefault(kElement, kParam, kChannel, false, nullptr);
    QCOMPARE(defaultValue, 0);
    // Each button is reset in turn, yet the change from 2 to 0 may be sent only once. The resets
    // that find the default already in place add no message.
    for (CRadioButton* button : row.buttons)
        button->reset2defaults(0);
    QCOMPARE(row.states(), (QList<bool>{true, false, false}));
    QCOMPARE(row.stored(), 0);
    QCOMPARE(rig.port.messages, QList<QByteArray>{microTuningMessage(0)});
}

void TestRadioButton::valueOutsideTheLimitsIsNeverChosen()
{
    ConsoleRig rig;
    // 13 is one above the parameter's maximum of 12, so the third button stands for a value that
    // cannot be stored.
    RadioRow row(rig, 1, true, {0, 1, 13});
    QTest::mouseClick(row.buttons.at(2), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(row.states(), (QList<bool>{false, true, false}));
    QCOMPARE(row.stored(), 1);
}

void TestRadioButton::windowActivationChoosesNothing()
{
    ConsoleRig rig;
    RadioRow row(rig, 1, true);
    CRadioButton* third = row.buttons.at(2);
    // Qt sends this reason when a window becomes active again and hands the focus back. If it
    // counted as a choice, switching between windows would change the parameter.
    QFocusEvent activation(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(third, &activation);
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    // The second button is already on, so reaching it by Tab has nothing to write.
    QCoreApplication::sendEvent(row.buttons.at(1), &tab);
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(row.states(), (QList<bool>{false, true, false}));
    // Focus by the keyboard chooses an off button.
    QCoreApplication::sendEvent(third, &tab);
    QCOMPARE(rig.port.messages, QList<QByteArray>{microTuningMessage(2)});
    QCOMPARE(row.states(), (QList<bool>{false, false, true}));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it,
// or the test does not link.
QTEST_MAIN(TestRadioButton)
#include "tst_radiobutton.moc"
