// The on-screen keyboard: which key a point hits, what the mouse plays, selection mode and the
// highlighted keys over the background picture.

#include "imageregistry.h"
#include "keyboard.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The signals in the order they came: "on 60", "off 60", ...
class TKeyLog : public QObject {
public:
    // One list takes both signals, so a test can check that an "off" comes before the next "on";
    // two separate signal spies would not show that order.
    QStringList events;
    // The log is the context object of both connections, so they end with it. The tests declare it
    // after the keyboard, so it is destroyed first and the keyboard cannot call into a dead log.
    explicit TKeyLog(CKeyboard& keyboard)
    {
        connect(&keyboard, &CKeyboard::keyOn, this,
                [this](int note) { events << QStringLiteral("on %1").arg(note); });
        connect(&keyboard, &CKeyboard::keyOff, this,
                [this](int note) { events << QStringLiteral("off %1").arg(note); });
    }
};

// The point in the lower part of a white key, or the middle of a black key.
QPoint pointOn(int note)
{
    QRect main;
    QRect upper;
    bool black = false;
    // The result is not checked, so callers must pass a note from 21 to 108. Note 60 has the main
    // rectangle x 230 to 239, y 22 to 33, whose centre is (234, 27), below the black keys.
    CKeyboard::GetKeyRectangles(note, main, upper, black);
    return main.center();
}

} // namespace

// The static geometry functions are checked first, from fixed pixel values and then against each
// other. The mouse tests rely on that geometry through pointOn(), so a fault there shows up in
// them as well.
class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyFromPosition_data();
    void keyFromPosition();
    void keyRectangles_data();
    void keyRectangles();
    void everyKeyIsFoundAtItsOwnRectangles();
    void noteName_data();
    void noteName();
    void pressDragAndRelease();
    void pressingTheHeldKeyRestartsIt();
    void selectionModeKeepsTheChosenKey();
    void aHeldNoteEndsWhenItsReleaseCannotCome_data();
    void aHeldNoteEndsWhenItsReleaseCannotCome();
    void setKeyDownStaysInRange();
    void keysDownAreCyanOverThePicture();
};

void TestKeyboard::keyFromPosition_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("note"); // -1: no key

    // The white keys are ten pixels wide and fill x 0 to 519. In the lower part, y 22 to 33, they
    // take the whole width, so both outermost columns must still hit a key.
    QTest::newRow("lowest, lower part") << QPoint(0, 25) << 21;
    QTest::newRow("highest, lower part") << QPoint(519, 25) << 108;
    QTest::newRow("right of the keyboard") << QPoint(520, 25) << -1;
    QTest::newRow("left of the keyboard") << QPoint(-1, 25) << -1;
    QTest::newRow("lowest, upper part") << QPoint(3, 10) << 21;
    // In the upper part, y 2 to 21, the black key 22 covers x 7 to 13. It takes three columns from
    // key 21 and four from key 23, which starts at x 10 in the lower part but at x 14 here.
    QTest::newRow("black key's left edge") << QPoint(7, 10) << 22;
    QTest::newRow("black key over the next white key") << QPoint(10, 10) << 22;
    QTest::newRow("black key's right edge") << QPoint(13, 10) << 22;
    QTest::newRow("white key beside the black one") << QPoint(14, 10) << 23;
    QTest::newRow("below the black key") << QPoint(10, 25) << 23;
    // The keys start at y 2, so y 1 is still the rim of the picture and hits nothing.
    QTest::newRow("above the keys") << QPoint(10, 1) << -1;
    QTest::newRow("middle C, upper") << QPoint(232, 5) << 60;
    // x 235 is the last column of the upper part of note 60. The lookup must settle on the lower
    // note here, so the order in which the keys are tried matters.
    QTest::newRow("column shared with C#: the lower note") << QPoint(235, 5) << 60;
    QTest::newRow("middle C#") << QPoint(238, 5) << 61;
    QTest::newRow("middle C, lower") << QPoint(237, 30) << 60;
    // The lowest row of the keys is y 33, so y 35 misses although x 237 lies inside note 60.
    QTest::newRow("below the widget") << QPoint(237, 35) << -1;
}

void TestKeyboard::keyFromPosition()
{
    QFETCH(QPoint, point);
    QFETCH(int, note);
    int found = -1;
    const bool hit = CKeyboard::GetKeyFromPos(point.x(), point.y(), found);
    // For a miss only the return value is checked; what the function leaves in the note is not
    // part of the contract tested here.
    QCOMPARE(hit, note != -1);
    if (hit)
        QCOMPARE(found, note);
}

void TestKeyboard::keyRectangles_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<bool>("black");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("upper"); // null for a black key

    // A QRect built from two points includes both corners, so the lower part here is 10 pixels
    // wide and 12 high, and the next white key starts at x 10.
    QTest::newRow("A0, lowest") << 21 << false << QRect(QPoint(0, 22), QPoint(9, 33))
                                << QRect(QPoint(0, 2), QPoint(6, 21));
    QTest::newRow("A#0") << 22 << true << QRect(QPoint(7, 2), QPoint(13, 21)) << QRect();
    QTest::newRow("C4") << 60 << false << QRect(QPoint(230, 22), QPoint(239, 33))
                        << QRect(QPoint(230, 2), QPoint(235, 21));
    QTest::newRow("G#4") << 68 << true << QRect(QPoint(276, 2), QPoint(282, 21)) << QRect();
    // No black key follows the highest note, so its upper part keeps the full ten columns. Note 60
    // loses four of them to its black neighbour and ends at x 235.
    QTest::newRow("C8, highest") << 108 << false << QRect(QPoint(510, 22), QPoint(519, 33))
                                 << QRect(QPoint(510, 2), QPoint(519, 21));
}

void TestKeyboard::keyRectangles()
{
    QFETCH(int, note);
    QFETCH(bool, black);
    QFETCH(QRect, main);
    QFETCH(QRect, upper);
    QRect gotMain;
    QRect gotUpper;
    // Starting from the opposite value makes the test fail if the function leaves the flag unset.
    bool gotBlack = !black;
    QVERIFY(CKeyboard::GetKeyRectangles(note, gotMain, gotUpper, gotBlack));
    QCOMPARE(gotBlack, black);
    QCOMPARE(gotMain, main);
    QCOMPARE(gotUpper, upper);

    // The notes just outside the 88 keys must be refused.
    QVERIFY(!CKeyboard::GetKeyRectangles(20, gotMain, gotUpper, gotBlack));
    QVERIFY(!CKeyboard::GetKeyRectangles(109, gotMain, gotUpper, gotBlack));
}

void TestKeyboard::everyKeyIsFoundAtItsOwnRectangles()
{
    // This ties the two static functions together: the centre of a key's main rectangle must lead
    // back to the same note.
    for (int note = 21; note <= 108; ++note) {
        QRect main;
        QRect upper;
        bool black = false;
        QVERIFY(CKeyboard::GetKeyRectangles(note, main, upper, black));
        int found = -1;
        QVERIFY2(CKeyboard::GetKeyFromPos(main.center().x(), main.center().y(), found) &&
                     found == note,
                 qPrintable(QStringLiteral("note %1 found %2").arg(note).arg(found)));
        // The white keys sit side by side without gaps.
        if (!black && note > 21) {
            // y 30 lies below the black keys, so the pixel to the left belongs to the previous
            // white key: x 229 for note 60 gives 59. Note 21 is left out because nothing lies to
            // its left.
            QVERIFY(CKeyboard::GetKeyFromPos(main.left() - 1, 30, found));
            QVERIFY(found < note);
        }
    }
}

void TestKeyboard::noteName_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<QString>("name");
    // Notes below 24 get an empty name, although the keys 21 to 23 exist and can be played.
    QTest::newRow("below the names") << 23 << QString();
    QTest::newRow("C 0") << 24 << "C 0";
    // The octave matches note / 12 - 2: 60 gives 3 and 108 gives 7. This is one less than in the
    // row names of keyRectangles_data(), where 60 is called C4.
    QTest::newRow("middle C") << 60 << "C 3";
    QTest::newRow("C# 3") << 61 << "C# 3";
    QTest::newRow("B 3") << 71 << "B 3";
    QTest::newRow("highest") << 108 << "C 7";
}

void TestKeyboard::noteName()
{
    QFETCH(int, note);
    QFETCH(QString, name);
    QCOMPARE(CKeyboard::NoteName(note), name);
}

void TestKeyboard::pressDragAndRelease()
{
    // No picture is registered under this name here, so playing must not depend on the background.
    CKeyboard keyboard(nullptr, "no such picture");
    TKeyLog log(keyboard);

    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(60));
    QTest::mouseMove(&keyboard, pointOn(60) + QPoint(1, 0)); // the same key: nothing
    // Dragging onto another key ends the old note before it starts the new one.
    QTest::mouseMove(&keyboard, pointOn(62));
    QVERIFY(keyboard.isKeyDown(62));
    QVERIFY(!keyboard.isKeyDown(60));
    // The keys start at y 2, so y 0 is off them at any x. The button stays held, which is why the
    // next move onto a key starts a note again.
    QTest::mouseMove(&keyboard, QPoint(300, 0)); // off the keys ends the note
    QTest::mouseMove(&keyboard, pointOn(64));
    QTest::mouseRelease(&keyboard, Qt::LeftButton, {}, pointOn(64));

    QCOMPARE(log.events, QStringList({"on 60", "off 60", "on 62", "off 62", "on 64", "off 64"}));
    // -1 means that the mouse holds no key.
    QCOMPARE(keyboard.mouseNote(), -1);
    for (int note : {60, 62, 64})
        QVERIFY(!keyboard.isKeyDown(note));

    // Moving without a button plays nothing; a press beside the keys neither.
    log.events.clear();
    // The button went up above, so this move must not start a note.
    QTest::mouseMove(&keyboard, pointOn(65));
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, QPoint(300, 0));
    QCOMPARE(log.events, QStringList());
}

void TestKeyboard::pressingTheHeldKeyRestartsIt()
{
    CKeyboard keyboard(nullptr, "");
    TKeyLog log(keyboard);
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(61));
    // The second press comes without a release in between and with the other button. The sounding
    // note has to end first, or the instrument would get two note-ons for one note-off.
    QTest::mousePress(&keyboard, Qt::RightButton, {}, pointOn(61));
    QCOMPARE(log.events, QStringList({"on 61", "off 61", "on 61"}));
    QVERIFY(keyboard.isKeyDown(61));
}

void TestKeyboard::selectionModeKeepsTheChosenKey()
{
    CKeyboard keyboard(nullptr, "");
    keyboard.selectionMode = true;
    // Both limits lie inside the keyboard's own range of 21 to 108, so note 100 is a real key that
    // cannot be chosen.
    keyboard.lowKey = 24;
    keyboard.highKey = 96;
    TKeyLog log(keyboard);

    // A key outside the range neither starts nor ends a note.
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(100));
    QTest::mouseRelease(&keyboard, Qt::LeftButton, {}, pointOn(100));
    QCOMPARE(log.events, QStringList());
    QVERIFY(!keyboard.isKeyDown(100));

    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(60));
    QTest::mouseRelease(&keyboard, Qt::LeftButton, {}, pointOn(60));
    QCOMPARE(log.events, QStringList({"on 60", "off 60"}));
    // The release ends the sound but not the choice: the key stays down and remains the mouse
    // note, unlike in playing mode, where it would be -1.
    QVERIFY(keyboard.isKeyDown(60));
    QCOMPARE(keyboard.mouseNote(), 60);

    // The next key moves the choice; the note of 60 ended at its release and ends no second
    // time. Dragging off the keys cannot end the choice (-1 is outside the range), and the
    // release there still ends the sounding note.
    log.events.clear();
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(62));
    QTest::mouseMove(&keyboard, QPoint(300, 0));
    QCOMPARE(log.events, QStringList({"on 62"}));
    QVERIFY(!keyboard.isKeyDown(60));
    QVERIFY(keyboard.isKeyDown(62));
    QTest::mouseRelease(&keyboard, Qt::LeftButton, {}, QPoint(300, 0));
    QCOMPARE(log.events, QStringList({"on 62", "off 62"}));
    QVERIFY(keyboard.isKeyDown(62));
}

void TestKeyboard::aHeldNoteEndsWhenItsReleaseCannotCome_data()
{
    QTest::addColumn<bool>("selection"); // choosing a key (the drum key window) or playing
    QTest::addColumn<QString>("interruption");
    // Two modes times four interruptions give eight rows, with names such as "choosing, the focus
    // moved".
    for (const bool selection : {false, true}) {
        for (const char* interruption :
             {"a modal window opened", "another window activated", "the window hidden",
              "the focus moved"}) {
            QTest::addRow("%s, %s", selection ? "choosing" : "playing", interruption)
                << selection << interruption;
        }
    }
}

// A key held while something else takes the mouse: its release goes elsewhere or nowhere, and
// the note ends at once, as the release would end it. The release that comes later ends nothing
// more.
void TestKeyboard::aHeldNoteEndsWhenItsReleaseCannotCome()
{
    QFETCH(bool, selection);
    QFETCH(QString, interruption);
    // The window is wide enough for the 520 pixels of the keyboard, and the field at y 60 lies
    // below the keys, so it cannot cover the point pressed.
    QWidget window;
    window.resize(600, 100);
    auto* keyboard = new CKeyboard(&window, "");
    // With this policy the press gives the keyboard the focus, which the field can then take away.
    keyboard->setFocusPolicy(Qt::StrongFocus);
    keyboard->selectionMode = selection;
    keyboard->lowKey = 24;
    keyboard->highKey = 96;
    auto* field = new QLineEdit(&window);
    field->move(0, 60);
    TKeyLog log(*keyboard);
    window.show();
    window.activateWindow();
    // Activation arrives asynchronously. Without this wait the press could come before the window
    // is active, and activating another window would then take nothing from it.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mousePress(keyboard, Qt::LeftButton, {}, pointOn(60));
    QCOMPARE(log.events, QStringList({"on 60"}));
    // Both windows are built in all rows but shown only in their own, so that the other
    // interruptions are not mixed with them.
    QDialog modal(&window);
    QWidget other;
    if (interruption == QLatin1String("a modal window opened")) {
        modal.setModal(true);
        modal.show();
    } else if (interruption == QLatin1String("another window activated")) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else if (interruption == QLatin1String("the window hidden")) {
        window.hide();
    } else {
        field->setFocus();
    }
    // In three of the four cases no event loop runs before this check, so the note must end within
    // the call that interrupts it.
    QCOMPARE(log.events, QStringList({"on 60", "off 60"}));
    // As after a normal release, a chosen key stays down and a played key goes up.
    QCOMPARE(keyboard->isKeyDown(60), selection);

    QTest::mouseRelease(keyboard, Qt::LeftButton, {}, pointOn(60));
    QCOMPARE(log.events, QStringList({"on 60", "off 60"}));
    QCOMPARE(keyboard->isKeyDown(60), selection);
}

void TestKeyboard::setKeyDownStaysInRange()
{
    CKeyboard keyboard(nullptr, "");
    TKeyLog log(keyboard);
    // Notes outside 21 to 108 are ignored and do not become the mouse note.
    keyboard.setKeyDown(20);
    keyboard.setKeyDown(109);
    QVERIFY(!keyboard.isKeyDown(20));
    QCOMPARE(keyboard.mouseNote(), -1);

    keyboard.setKeyDown(48);
    QVERIFY(keyboard.isKeyDown(48));
    // A key set from code takes the place of the mouse note without a signal.
    QCOMPARE(keyboard.mouseNote(), 48);
    QCOMPARE(log.events, QStringList());

    // The next press moves the key set from outside; it never sounded, so no note ends.
    QTest::mousePress(&keyboard, Qt::LeftButton, {}, pointOn(50));
    QCOMPARE(log.events, QStringList({"on 50"}));
    QVERIFY(!keyboard.isKeyDown(48));
}

void TestKeyboard::keysDownAreCyanOverThePicture()
{
    // The picture is plain grey, so a pixel of another colour can only come from the highlighting.
    QImage picture(520, 33, QImage::Format_ARGB32);
    picture.fill(QColor(200, 200, 200));
    NS_Utilities::CImageRegistry::defaultRegistry()->setImage("test_keybd.png", picture);

    CKeyboard keyboard(nullptr, "test_keybd.png");
    keyboard.setKeyDown(60);
    // Setting a second key leaves the first one down, so a white and a black key can be checked in
    // one picture. A mouse press, in contrast, moves the key.
    keyboard.setKeyDown(61);
    // grab() renders the widget without showing it, so the test needs no visible window.
    const QImage shown = keyboard.grab().toImage();
    const QColor cyan(0, 255, 255);
    // Both parts of the white key must be filled: (232, 5) lies beside the black key and (237, 30)
    // below it.
    QCOMPARE(shown.pixelColor(232, 5), cyan);  // C, upper part
    QCOMPARE(shown.pixelColor(237, 30), cyan); // C, lower part
    QCOMPARE(shown.pixelColor(238, 5), cyan);  // C#
    QCOMPARE(shown.pixelColor(245, 30), QColor(200, 200, 200)); // D: the picture
    QCOMPARE(shown.pixelColor(232, 0), QColor(200, 200, 200));  // above the keys

    // The default registry is shared by the whole process, so the test's picture is replaced by a
    // null one at the end.
    NS_Utilities::CImageRegistry::defaultRegistry()->setImage("test_keybd.png", QImage());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
