// The voice edit window's pages as the form builder makes them today (the knobs, over the
// pages' background pictures), bound to a console, saved for people to look at.

#include "appserver.h"
#include "consolerig.h"
#include "voiceeditpictures.h"
#include "voiceeditrows.h"

#include <QDir>
#include <QStackedWidget>
#include <QtTest>

using namespace NS_Forms;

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
    QWidget window;
    window.setFixedSize(NS_VoiceEditForm::kWindowSize);
    const TFormWidgets widgets =
        CFormBuilder(formClasses(), NS_VoiceEditForm::classDefaults(), NS_VoiceEditForm::kContext)
            .build(&window, NS_VoiceEditForm::rows());
    rig.api()->MAPI_assignServer(&window, 0);
    auto* stack = qobject_cast<QStackedWidget*>(widgets.widget("widgetStack"));
    QVERIFY(stack);

    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const struct {
        int page;
        const char* file;
    } shots[] = {{0, "/voiceedit-form.png"}, {1, "/voiceedit-form-drum.png"}};
    for (const auto& shot : shots) {
        stack->setCurrentIndex(shot.page);
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size(), NS_VoiceEditForm::kWindowSize);
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + QLatin1String(shot.file)));
    }
    QVERIFY(rig.port.messages.isEmpty());
}

QTEST_MAIN(TestVoiceEditScreenshot)
#include "tst_voiceeditscreenshot.moc"
