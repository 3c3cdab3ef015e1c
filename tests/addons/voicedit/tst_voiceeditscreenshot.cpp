// The voice edit window's pages as the window builds them today (its controls over the pages'
// background pictures, the dormant controls hidden; the board page has no picture of its own),
// bound to a console, saved for people to look at.

#include "appserver.h"
#include "consolerig.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"

#include <QDir>
#include <QStackedWidget>
#include <QtTest>

class TestVoiceEditScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void pages();
};

void TestVoiceEditScreenshot::pages()
{
    TVoiceEditPictures pictures;
    ConsoleRig rig;
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    window.EX_postInitialize(rig.api());
    auto* stack = window.member<QStackedWidget>(QStringLiteral("widgetStack"));
    QVERIFY(stack);

    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const struct {
        int page;
        const char* file;
    } shots[] = {{0, "/voiceedit-form.png"},
                 {1, "/voiceedit-form-drum.png"},
                 {2, "/voiceedit-form-board.png"}};
    for (const auto& shot : shots) {
        stack->setCurrentIndex(shot.page);
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size(), QSize(653, 416));
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + QLatin1String(shot.file)));
    }
    QVERIFY(rig.port.messages.isEmpty());
}

QTEST_MAIN(TestVoiceEditScreenshot)
#include "tst_voiceeditscreenshot.moc"
