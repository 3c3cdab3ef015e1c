// The effect, board element and controller-set detail windows as the add-on builds them, bound
// to a console holding a voice the simulated instrument sent, saved for people to look at.

#include "detailwindowrig.h"
#include "popup.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr int kNormalUser = 0;
constexpr int kBoardUser = 3;

} // namespace

class TestDetailWindowsScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void window_data();
    void window();
};

void TestDetailWindowsScreenshot::window_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("bank");      // the instrument's bank whose voice 2 is loaded
    QTest::addColumn<QString>("type");  // the type selector's row name; empty: none
    QTest::addColumn<int>("typeValue"); // chosen on it
    QTest::addColumn<int>("tab");
    QTest::addColumn<QSize>("size");
    const QSize effect(367, 349);
    // A hall leaves four rows in the middle of the left column and two at the end unused.
    QTest::newRow("detail-insertion-a") << Detail::kNormalVoice.insertionEffect1 << kNormalUser
                                        << "cPullDownMenu2495" << 1 << 0 << effect;
    QTest::newRow("detail-insertion-b") << Detail::kNormalVoice.insertionEffect2 << kNormalUser
                                        << "cPullDownMenu2561" << 38 << 0 << effect;
    QTest::newRow("detail-reverb")
        << Detail::kNormalVoice.reverb << kNormalUser << "cPullDownMenu2627" << 17 << 0 << effect;
    QTest::newRow("detail-reverb-return")
        << Detail::kNormalVoice.reverb << kNormalUser << QString() << 0 << 1 << effect;
    QTest::newRow("detail-chorus")
        << Detail::kNormalVoice.chorus << kNormalUser << "cPullDownMenu2699" << 49 << 0 << effect;
    QTest::newRow("detail-chorus-return")
        << Detail::kNormalVoice.chorus << kNormalUser << QString() << 0 << 1 << effect;
    QTest::newRow("detail-board-element")
        << Detail::kBoardVoice.own << kBoardUser << QString() << 0 << 0 << QSize(487, 339);
    QTest::newRow("detail-ctrlset-board") << Detail::kBoardVoice.controllerSet << kBoardUser
                                          << QString() << 0 << 0 << QSize(565, 300);
    QTest::newRow("detail-ctrlset-comlfo") << Detail::kNormalVoice.controllerSetLFO << kNormalUser
                                           << QString() << 0 << 0 << QSize(585, 450);
}

void TestDetailWindowsScreenshot::window()
{
    QFETCH(int, id);
    QFETCH(int, bank);
    QFETCH(QString, type);
    QFETCH(int, typeValue);
    QFETCH(int, tab);
    QFETCH(QSize, size);
    DetailWindowRig rig(id);
    rig.document().requestUserVoiceBulk(bank);
    rig.deliverReplies();
    QVERIFY(rig.data().loadToEditBuffer(short(bank), 2, false));
    if (!type.isEmpty())
        rig.member<CPopup>(type)->setSelection(typeValue);
    rig.form->findChild<QTabWidget*>(QStringLiteral("tabWidget2"))->setCurrentIndex(tab);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = rig.window->grab().toImage();
    QCOMPARE(image.size(), size);
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(QTest::currentDataTag()))));
}

QTEST_MAIN(TestDetailWindowsScreenshot)
#include "tst_detailwindowsscreenshot.moc"
