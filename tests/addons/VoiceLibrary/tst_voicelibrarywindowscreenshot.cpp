// The library window with named voices in both view modes, and the notice of a paste that did
// not fit, saved for people to look at.

#include "appserver.h"
#include "windowfixture.h"

#include <QDir>
#include <QFont>
#include <QMessageBox>
#include <QTest>

// Renders the real library window into three PNG files under KT_SCREENSHOT_DIR. The checks cover
// only what surrounds the pictures: the window is exposed, the title or notice text matches, and
// the file is written. No pixels are compared, so a layout mistake passes and has to be seen by
// eye. Each test builds its own rig, so neither relies on the other.
class TestVoiceLibraryWindowScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    }
    void bothViews();
    void pasteThatDidNotFitNotice();
};

void TestVoiceLibraryWindowScreenshot::bothViews()
{
    WindowRig rig;
    rig.nameBank(1, 128, QStringLiteral("User "));
    // Replaces the names of voices 0 to 9 just given, so it must follow nameBank; voice 10 still
    // reads "User 10".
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
        // The switch is only ever made towards the list, so the details shot has to come first.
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

// Three voices pasted on voice 127 of a 128-voice bank: Qt's own notice, over the window.
void TestVoiceLibraryWindowScreenshot::pasteThatDidNotFitNotice()
{
    WindowRig rig;
    NS_Utilities::CDialogs::replace(nullptr); // the notice as people see it
    rig.nameBank(0, 128, QStringLiteral("User "));
    rig.window->UpdateLibrary(-1, -1);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QVERIFY(rig.data->copyToClipboard(0, 0, 2, nullptr));
    // Voices count from 0 here: slots 126 and 127 take two of the three copied voices (0 to 2),
    // which leaves the one the notice reports.
    rig.showBank(0)->selectVoices({126});
    rig.window->OnPaste();
    // OnPaste has returned with the box still open as a descendant of the window, which is what
    // lets it be found and grabbed.
    QMessageBox* notice = rig.window->findChild<QMessageBox*>();
    QVERIFY(notice);
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    QCOMPARE(notice->text(),
             QStringLiteral("1 voice did not fit before the end of the bank and was left out."));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(notice->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/voicelibrary-paste-notice.png")));
    notice->close();
}

QTEST_MAIN(TestVoiceLibraryWindowScreenshot)
#include "tst_voicelibrarywindowscreenshot.moc"
