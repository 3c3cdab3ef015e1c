// A row of knobs with the voice edit add-on's knob strip on a dark panel, as a person sees them:
// several values, one focused, one disabled, one with its value tip shown; rendered into
// <build>/screenshots/knobs.png.

#include "appserver.h"
#include "controltestsupport.h"
#include "dial.h"
#include "embeddedpicture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using NS_ControlTests::embeddedPicture;

class TestDialScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void rowOfKnobs();
};

void TestDialScreenshot::rowOfKnobs()
{
    const QPixmap strip = embeddedPicture("quarn_knob1states.png");
    QVERIFY(!strip.isNull());
    constexpr int frames = 29;

    QWidget panel;
    panel.setFixedSize(292, 70);
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, QColor(28, 30, 36));
    colours.setColor(QPalette::WindowText, QColor(0, 255, 255));
    panel.setPalette(colours);
    panel.setAutoFillBackground(true);

    struct Setting {
        int value;
        const char* caption;
    };
    const Setting settings[] = {{0, "0"},   {32, "32"},   {64, "64"},
                                {96, "96"}, {127, "127"}, {100, "100"}};
    QList<CDial*> knobs;
    int x = 16;
    for (const Setting& setting : settings) {
        auto* dial = new CDial(&panel, setting.caption);
        dial->setCombinedImage(strip);
        dial->setProperty("nSubImages", frames);
        dial->setTransparent(true);
        dial->setFocusColor(QColor(155, 255, 255));
        dial->setRange(0, 127);
        dial->setValue(setting.value);
        dial->move(x, 18);
        auto* caption = new QLabel(QString::fromLatin1(setting.caption), &panel);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(9);
        caption->setFont(font);
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(x - 8, 4, 42, 12);
        knobs.append(dial);
        x += 46;
    }
    knobs[3]->setEnabled(false);
    knobs[5]->setNumberToolTip(true);

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.activateWindow();
    QApplication::setActiveWindow(&panel);
    knobs[2]->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(knobs[0]->size(), QSize(26, 26));
    QVERIFY(knobs[2]->hasFocus());

    // Unbound, the knob has no value text of its own: the tip gets one as a bound knob would.
    CDialTip* tip = knobs[5]->tip();
    QVERIFY(tip);
    tip->setTipText(QStringLiteral("+36"));
    tip->showOver(true);
    QCoreApplication::processEvents();

    // Enlarged three times, so that the frames can be judged.
    QVERIFY(NS_ControlTests::saveScreenshot(panel.grab(), "knobs", 3));
}

QTEST_MAIN(TestDialScreenshot)
#include "tst_dialscreenshot.moc"
