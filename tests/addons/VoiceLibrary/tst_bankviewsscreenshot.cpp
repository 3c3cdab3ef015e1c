// The two bank views of a user bank with named voices, one of them selected, saved for people to
// look at.

#include "appserver.h"
#include "voicelibraryfixture.h"

#include <QDir>
#include <QFont>
#include <QTest>

// One test fills a list view and an icon view from the same bank 0, then shows, grabs and saves
// each in turn. Its checks cover the folder, exposure, image size and the write; how the picture
// looks is left to the eye.
class TestBankViewsScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    }
    void views();
};

void TestBankViewsScreenshot::views()
{
    // Declared before the views, which take its owner's address, so that it is destroyed after
    // them.
    LibraryRig rig;
    rig.nameBank(0, 128, QStringLiteral("User "));
    // Comes after nameBank, which names all 128 voices and would otherwise overwrite these ten.
    rig.nameVoices(0, {"Grand Pno", "E.Piano 1", "Strings", "Brass Sect", "Synth Lead",
                       "Pad Warm", "Bass Fingr", "Organ Jazz", "Choir Aah", "Flute"});
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));

    ZListView list(&rig.owner, 0);
    list.fillBank(*rig.data);
    list.selectVoices({2, 3, 7});
    ZIconView icons(&rig.owner, 0);
    icons.fillBank(*rig.data);
    icons.selectVoices({3});

    const struct {
        QAbstractItemView* view;
        const char* file;
    } shots[] = {{&list, "/voicelibrary-listview.png"}, {&icons, "/voicelibrary-iconview.png"}};
    for (const auto& shot : shots) {
        shot.view->resize(600, 340);
        shot.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(shot.view));
        shot.view->setFocus();
        const QImage image = shot.view->grab().toImage();
        // A grab is measured in device pixels, so this holds only at a scale of 1: at 2 the image
        // would be 1200 by 680.
        QCOMPARE(image.size(), QSize(600, 340));
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + QLatin1String(shot.file)));
    }
}

QTEST_MAIN(TestBankViewsScreenshot)
#include "tst_bankviewsscreenshot.moc"
