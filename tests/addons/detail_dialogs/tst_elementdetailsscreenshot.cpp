// The element detail dialog (pages OSC, FILTER EG, FILTER SCALE and AMP SCALE, and OSC in compare
// mode) and the drum key detail dialog (both pages, a key that plays a wave and one that plays a
// voice) as the add-on builds them, bound to a console with a voice set up as a person would,
// saved for people to look at. In compare mode the disabled labels stay readable on their page.

#include "detailwindowrig.h"
#include "drumkeydetail.h"
#include "controlutilities.h"
#include "eldetail.h"

#include <QLabel>

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <map>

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

// The contrast of a label's text as drawn in the window's picture: its most frequent colour is
// the background, the colour farthest from it the letters' core.
double drawnContrast(const QImage& window, const QLabel* label)
{
    const QRect area(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[window.pixel(x, y)];
    const QColor background(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    double best = 1.0;
    for (const auto& [rgb, count] : counts)
        best = std::max(best, NS_Utilities::contrastRatio(QColor(rgb), background));
    return best;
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
    void elementDetailInCompareMode();
    void drumKeyDetail();
};

void TestElementDetailsScreenshot::elementDetail()
{
    DetailWindowRig bound(Detail::elementDetailEditor(2));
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
    QVERIFY(save(bound, 3, QStringLiteral("detail-element-filter-scale"), size));
    QVERIFY(save(bound, 5, QStringLiteral("detail-element-amp-scale"), size));
}

// Compare mode disables every widget of the pages; the parameter names, the captions ("Type",
// "Wave") and the section titles are still read at a glance: 3:1 or more against the page.
void TestElementDetailsScreenshot::elementDetailInCompareMode()
{
    DetailWindowRig bound(Detail::elementDetailEditor(2));
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    bound.data().setCompareMode(true);
    QVERIFY(save(bound, 0, QStringLiteral("detail-element-osc-compare"), QSize(500, 350)));
    const QImage picture = bound.window->grab().toImage();
    for (const char* name : {"textLabel503", "textLabel495", "textLabel502", "textLabel504",
                             "textLabel496", "textLabel510", "textLabel513"}) {
        const auto* label = bound.member<QLabel>(QString::fromLatin1(name));
        QVERIFY2(label && label->isVisible() && !label->isEnabled(), name);
        const double contrast = drawnContrast(picture, label);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1 \"%2\": %3:1")
                                                 .arg(QLatin1String(name), label->text())
                                                 .arg(contrast, 0, 'f', 2)));
    }
    bound.data().setCompareMode(false);
}

void TestElementDetailsScreenshot::drumKeyDetail()
{
    DetailWindowRig bound(Detail::kDrumVoice.own, false);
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
