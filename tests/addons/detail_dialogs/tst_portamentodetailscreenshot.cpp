// The portamento dialog as the add-on builds it, bound to a console, saved for people to look at.

#include "portamentorig.h"

#include <QDir>
#include <QTest>

class TestPortamentoDetailScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void portamento();
};

void TestPortamentoDetailScreenshot::portamento()
{
    PortamentoRig bound;
    // A voice with portamento set up, as a person would see it.
    IMemAPI* console = bound.rig.api();
    console->MAPI_setIndParam(0x40, 8, 0, 1, 0, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x40, 9, 0, 64, 0, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x40, 16, 0, 100, 0, IMemAPI::ePostNothing);
    bound.helper()->slotOnEditBufferLoaded(0, 0);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = bound.window->grab().toImage();
    QCOMPARE(image.size(), QSize(327, 244));
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/detail-portamento.png")));
}

QTEST_MAIN(TestPortamentoDetailScreenshot)
#include "tst_portamentodetailscreenshot.moc"
