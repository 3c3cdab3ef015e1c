// The normal element editor of element 3 as the add-on builds it, bound to a console, saved for
// people to look at.

#include "normalelementrig.h"

#include <QDir>
#include <QTest>

class TestNormalElementScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void element3();
};

void TestNormalElementScreenshot::element3()
{
    ElementRig bound(3);
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = bound.window.grab().toImage();
    QCOMPARE(image.size(), QSize(487, 359));
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/normal-element-3.png")));
}

QTEST_MAIN(TestNormalElementScreenshot)
#include "tst_normalelementscreenshot.moc"
