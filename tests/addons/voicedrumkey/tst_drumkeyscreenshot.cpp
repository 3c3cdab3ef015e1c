// The drum key editor window bound to a console with a drum voice, on a key that plays a wave,
// one that plays a voice and one that goes through an insertion effect, saved for people to
// look at.

#include "appserver.h"
#include "drumkeyrig.h"
#include "keyboard.h"

#include <QDir>
#include <QTest>

class TestDrumKeyScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void form();
};

void TestDrumKeyScreenshot::form()
{
    DrumKeyRig bound;
    // Key 12 (C 1) plays a voice.
    bound.api()->MAPI_setIndParam(0x47, 1, 12, 1, ~0u, IMemAPI::ePostNothing);
    // Key 2 (D 0) bypasses the insertion effects, key 4 (E 0) goes through insertion effect A.
    bound.api()->MAPI_setIndParam(0x47, 17, 2, 0, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(0x47, 17, 4, 1, ~0u, IMemAPI::ePostNothing);
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const struct {
        int note;
        const char* file;
    } shots[] = {{26, "/drumkey-form.png"},
                 {36, "/drumkey-form-voice.png"},
                 {28, "/drumkey-form-insertion.png"}};
    auto* keyboard = bound.window.findChild<CKeyboard*>();
    QVERIFY(keyboard);
    for (const auto& shot : shots) {
        // Chosen with the mouse, as a person does: the keyboard shows the key held.
        QRect key, upper;
        bool black = false;
        QVERIFY(CKeyboard::GetKeyRectangles(shot.note, key, upper, black));
        QTest::mouseClick(keyboard, Qt::LeftButton, Qt::NoModifier, key.center());
        QCOMPARE(bound.data().getCurrDrumKeyChannel(), shot.note - 24);
        const QImage image = bound.window.grab().toImage();
        QCOMPARE(image.size(), QSize(638, 372));
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + QLatin1String(shot.file)));
    }
}

QTEST_MAIN(TestDrumKeyScreenshot)
#include "tst_drumkeyscreenshot.moc"
