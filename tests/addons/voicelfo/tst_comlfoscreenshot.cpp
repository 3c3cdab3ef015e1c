// The common LFO window bound to a normal voice with some controller sets, element switches and
// LFO settings made, saved for people to look at; the same window in compare mode, and with an
// LFO destination's list open.

#include "comlforig.h"

#include "popup.h"
#include "popupitem.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

constexpr short kCommon = 0x40, kControllerChannel = 0x05, kLFOChannel = 0x06;
constexpr short kElement = 0x41, kControllerSetField = 0x18, kLFOField = 0x1A;

void set(IMemAPI* api, short element, short param, short channel, int value)
{
    api->MAPI_setIndParam(element, param, channel, value, 0, IMemAPI::ePostNothing);
}

// As a person would have set the voice up.
void setUpVoice(IMemAPI* api)
{
    const int sources[] = {1, 4, 3, 12, 8, 0};
    const int depths[] = {96, 40, 64, 100, 20, 80};
    for (short s = 0; s < 6; ++s) {
        set(api, kCommon, short(5 * s), kControllerChannel, sources[s]);
        set(api, kCommon, short(5 * s + 1), kControllerChannel, 1 + 3 * s);
        set(api, kCommon, short(5 * s + 3), kControllerChannel, depths[s]);
    }
    const int controllerFields[] = {0x03, 0x05, 0x21, 0x3F};
    const int lfoFields[] = {0x01, 0x03, 0x04, 0x07};
    for (short element = 0; element < 4; ++element) {
        set(api, kElement, kControllerSetField, element, controllerFields[element]);
        set(api, kElement, kLFOField, element, lfoFields[element]);
        // Phase offset (0, 90, 180, 270 degrees) and the element depths of the three LFO
        // destinations.
        set(api, 0x44, 0x50, element, element);
        for (short row = 0; row < 3; ++row)
            set(api, 0x44, short(0x51 + row), element, 30 + 20 * row + 10 * element);
    }
    // Phase, wave, speed, delay, fade-in, hold, fade-out, the three destinations and their
    // depths.
    const QList<QPair<short, int>> lfo = {{0, 2},   {1, 3},   {2, 70},  {5, 20},  {6, 40},  {7, 30},
                                          {8, 50},  {10, 2},  {11, 90}, {13, 5},  {14, 60},
                                          {16, 9},  {17, 30}, {37, 64}};
    for (const auto& [param, value] : lfo)
        set(api, kCommon, param, kLFOChannel, value);
}

void save(QWidget& window, const char* file)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), QSize(585, 419));
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + QLatin1String(file)));
}

// The window with a selector's list open over it, as a person sees the two together.
void saveWithListOpen(QWidget& window, CPopup& selector, const char* file)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selector.dynamicPopup();
    CPopupItem* list = selector.PopupItem();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QRect listArea(window.mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->size());
    const QRect all = window.rect() | listArea;
    QImage image(all.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(-all.topLeft(), window.grab());
    painter.drawPixmap(listArea.topLeft() - all.topLeft(), list->grab());
    painter.end();
    selector.cancel();
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + QLatin1String(file)));
}

} // namespace

class TestComLFOScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void normalVoiceAndCompareMode();
    void destinationListOpen();
};

void TestComLFOScreenshot::normalVoiceAndCompareMode()
{
    ComLFORig bound([](ComLFORig& rig) {
        rig.data().ObserveEditVoiceName();
        rig.data().setEditVoiceName(QStringLiteral("Warm Pad 2"), 0);
        setUpVoice(rig.api());
    });
    save(bound.window, "lfo-common.png");
    bound.data().setCompareMode(true);
    save(bound.window, "lfo-common-compare.png");
    bound.data().setCompareMode(false);
}

void TestComLFOScreenshot::destinationListOpen()
{
    ComLFORig bound([](ComLFORig& rig) { setUpVoice(rig.api()); });
    auto* destination = bound.member<CPopup>("cPullDownMenu1_7");
    QVERIFY(destination);
    QCOMPARE(destination->buttonText(), QStringLiteral("Pan"));
    saveWithListOpen(bound.window, *destination, "lfo-common-destinations.png");
}

QTEST_MAIN(TestComLFOScreenshot)
#include "tst_comlfoscreenshot.moc"
