// The element detail dialog (pages OSC, FILTER EG and AMP SCALE) and the drum key detail dialog
// (both pages, a key that plays a wave and one that plays a voice) as the add-on builds them,
// bound to a console with a voice set up as a person would, saved for people to look at.

#include "detailwindowrig.h"
#include "drumkeydetail.h"
#include "eldetail.h"

#include <QDir>
#include <QTabWidget>
#include <QtTest>

namespace {

bool save(DetailWindowRig& bound, int page, const QString& file, const QSize& size)
{
    bound.window->findChild<QTabWidget*>(QStringLiteral("tabWidget2"))
        ->setCurrentIndex(page);
    QCoreApplication::processEvents();
    const QImage image = bound.window->grab().toImage();
    return image.size() == size &&
           image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + file + QStringLiteral(".png"));
}

} // namespace

class TestElementDetailsScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    }
    void elementDetail();
    void drumKeyDetail();
};

void TestElementDetailsScreenshot::elementDetail()
{
    DetailWindowRig bound(2);
    IMemAPI* console = bound.api();
    // Element 2: a named wave, a dual low pass with its distance, a parametric EQ, a shaped
    // amplitude scaling.
    console->MAPI_setIndParam(0x41, 3, 1, 250, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x43, 0, 1, 13, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x43, 0x0A, 1, 40, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x44, 0, 1, 1, ~0u, IMemAPI::ePostNothing);
    bound.helper()->slotOnEditBufferLoaded(0, 0);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    const QSize size(500, 350);
    QVERIFY(save(bound, 0, QStringLiteral("detail-element-osc"), size));
    QVERIFY(save(bound, 2, QStringLiteral("detail-element-filter-eg"), size));
    QVERIFY(save(bound, 5, QStringLiteral("detail-element-amp-scale"), size));
}

void TestElementDetailsScreenshot::drumKeyDetail()
{
    DetailWindowRig bound(28, false);
    bound.data().loadToEditBuffer(2, 0, false);
    bound.bind();
    IMemAPI* console = bound.api();
    // Key 0 plays a wave; key 12 a preset voice.
    console->MAPI_setIndParam(0x47, 1, 0, 0, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x47, 6, 0, 5, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x47, 1, 12, 1, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x47, 8, 12, 0x3F1004, ~0u, IMemAPI::ePostNothing);
    console->MAPI_setIndParam(0x47, 0x11, 12, 0, ~0u, IMemAPI::ePostNothing);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    const QSize size(487, 339);
    QVERIFY(save(bound, 0, QStringLiteral("detail-drumkey-wave"), size));
    QVERIFY(save(bound, 1, QStringLiteral("detail-drumkey-parameter"), size));
    bound.data().setCurrDrumKeyChannel(12);
    QVERIFY(save(bound, 0, QStringLiteral("detail-drumkey-voice"), size));
}

QTEST_MAIN(TestElementDetailsScreenshot)
#include "tst_elementdetailsscreenshot.moc"
