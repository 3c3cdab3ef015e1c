// The library window with named voices in both view modes, saved for people to look at.

#include "appserver.h"
#include "windowfixture.h"

#include <QDir>
#include <QFont>
#include <QTest>

class TestVoiceLibraryWindowScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    }
    void bothViews();
};

void TestVoiceLibraryWindowScreenshot::bothViews()
{
    WindowRig rig;
    rig.nameBank(1, 128, QStringLiteral("User "));
    rig.nameVoices(1, {"Grand Pno", "E.Piano 1", "Strings", "Brass Sect", "Synth Lead",
                       "Pad Warm", "Bass Fingr", "Organ Jazz", "Choir Aah", "Flute"});
    rig.data->setVoiceLibraryDirty(true);
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    rig.window->UpdateLibrary(-1, -1);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));

    const struct {
        bool list;
        const char* file;
    } shots[] = {{false, "/voicelibrary-window-details.png"},
                 {true, "/voicelibrary-window-list.png"}};
    for (const auto& shot : shots) {
        if (shot.list)
            rig.window->OnViewModeList();
        rig.showBank(1)->selectVoices({2, 3, 7});
        rig.window->currentView()->listWidget()->setFocus();
        QCoreApplication::processEvents();
        const QImage image = rig.window->grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Voice Library*"));
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + QLatin1String(shot.file)));
    }
}

QTEST_MAIN(TestVoiceLibraryWindowScreenshot)
#include "tst_voicelibrarywindowscreenshot.moc"
