// The voice edit window's pages as the window builds them today (its controls over the pages'
// background pictures, the dormant controls hidden), bound to a console, saved for people to
// look at.

#include "appserver.h"
#include "consolerig.h"
#include "popup.h"
#include "popupitem.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"

#include <QDir>
#include <QStackedWidget>
#include <QTest>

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
    // The grids of the effect-type and micro-tuning selectors, in the selectors' look.
    stack->setCurrentIndex(0);
    window.show();
    const struct {
        const char* selector;
        const char* file;
    } grids[] = {{"CPullDownMenuInsEffTypeANormal", "/voiceedit-effect-types.png"},
                 {"CPullDownMenuTuningScaleNormal", "/voiceedit-micro-tunings.png"}};
    for (const auto& grid : grids) {
        auto* selector = window.member<CPopup>(QString::fromLatin1(grid.selector));
        QVERIFY(selector);
        selector->dynamicPopup();
        QVERIFY(selector->PopupItem());
        QVERIFY(selector->PopupItem()->grab().save(QStringLiteral(KT_SCREENSHOT_DIR) +
                                                   QLatin1String(grid.file)));
        selector->cancel();
    }
    QVERIFY(rig.port.messages.isEmpty());
}

QTEST_MAIN(TestVoiceEditScreenshot)
#include "tst_voiceeditscreenshot.moc"
