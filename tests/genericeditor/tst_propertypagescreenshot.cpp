// The activated property page as a person sees it, with its menu bar and the workspace, rendered
// into <build>/screenshots/propertypage.png.

#include "appserver.h"
#include "pagerig.h"

#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

// Activates a property page in a 996 by 716 rectangle, shows it and grabs its main window into a
// PNG. The steps depend on their order, and each is checked before the next uses its result, so a
// failed activation or cast ends the test before a picture is written.
class TestPropertyPageScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void activatedPage();
};

void TestPropertyPageScreenshot::activatedPage()
{
    PageRig rig(true);
    const tagRECT rectangle{0, 0, 996, 716};
    QCOMPARE(rig.activate(0, rectangle), KtResult::Ok);
    QCOMPARE(rig.page->Show(1), KtResult::Ok);
    auto* wrapper = qobject_cast<QMainWindow*>(rig.page->windowWrapper());
    QVERIFY(wrapper);
    // Lets pending show and layout events run before the grab.
    QCoreApplication::processEvents();
    const QPixmap picture = wrapper->grab();
    QCOMPARE(picture.size(), QSize(996, 716));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QString file = QStringLiteral(KT_SCREENSHOT_DIR "/propertypage.png");
    QVERIFY2(picture.save(file), qPrintable(file));
}

QTEST_MAIN(TestPropertyPageScreenshot)
#include "tst_propertypagescreenshot.moc"
