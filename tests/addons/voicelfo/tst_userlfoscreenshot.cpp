// The User LFO window bound to a normal voice, saved for people to look at: sixteen steps of
// "Saw Up" (ramps), four steps of "Even Step" (held steps, the other steps hidden), and the window
// in compare mode on a stored "Saw Down" (fields and selectors greyed, the graph in grey).

#include "userlforig.h"

#include "popup.h"
#include "textslider.h"

#include <QDir>
#include <QTest>

namespace {

void save(UserLFORig& u, const char* file)
{
    u.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.window));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = u.window.grab().toImage();
    QCOMPARE(image.size(), QSize(376, 465));
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + QLatin1String(file)));
}

constexpr int kSawUp = 4, kSawDown = 5, kEvenStep = 6;
constexpr int kFourSteps = 2;

} // namespace

class TestUserLFOScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void sixteenStepsSawUp();
    void fourStepsEvenStep();
    void compareMode();
};

void TestUserLFOScreenshot::sixteenStepsSawUp()
{
    UserLFORig u;
    u.window.templateComboBox->setSelection(kSawUp);
    QCOMPARE(u.wave.value(u.wave.slope), 3);
    save(u, "lfo-user-sawup16.png");
}

void TestUserLFOScreenshot::fourStepsEvenStep()
{
    UserLFORig u;
    u.wave.write(u.wave.totalStep, kFourSteps);
    u.window.templateComboBox->setSelection(kEvenStep);
    QCOMPARE(u.wave.value(u.wave.slope), 0);
    save(u, "lfo-user-evenstep4.png");
}

void TestUserLFOScreenshot::compareMode()
{
    UserLFORig u;
    // Compare mode shows the stored voice: Saw Down, edited to Saw Up since.
    u.window.templateComboBox->setSelection(kSawDown);
    QVERIFY(u.data().storeEditBuffer(0, 0));
    u.window.templateComboBox->setSelection(kSawUp);
    u.data().setCompareMode(true);
    QCOMPARE(u.wave.value(u.wave.steps[0]), 127);
    QVERIFY(!u.window.TotSteps->isEnabled());
    save(u, "lfo-user-compare.png");
}

QTEST_MAIN(TestUserLFOScreenshot)
#include "tst_userlfoscreenshot.moc"
