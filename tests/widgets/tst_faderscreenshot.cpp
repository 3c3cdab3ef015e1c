// Two faders bound to the console as a person sees them, the first focused and tinted, the
// second disabled and showing its disabled thumb, each with its value tip, rendered into
// <build>/screenshots/faders.png. The pictures are drawn here; the add-ons bring their own.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "fader.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace {

constexpr QSize kTrack(32, 160);
constexpr QSize kThumb(32, 16);

// The track: a dark panel with a recessed groove and a scale of ticks on either side.
QPixmap trackPicture()
{
    QPixmap track(kTrack);
    track.fill(QColor(24, 26, 30));
    QPainter painter(&track);
    const int margin = kThumb.height() / 2;
    for (int y = margin; y <= kTrack.height() - margin; y += 12) {
        painter.setPen(QColor(90, 96, 104));
        painter.drawLine(2, y, 8, y);
        painter.drawLine(kTrack.width() - 9, y, kTrack.width() - 3, y);
    }
    painter.fillRect(QRect(14, margin - 2, 4, kTrack.height() - 2 * margin + 4), Qt::black);
    painter.setPen(QColor(70, 74, 80));
    painter.drawRect(QRect(13, margin - 3, 5, kTrack.height() - 2 * margin + 5));
    return track;
}

// The thumb: two frames, lit and disabled, a cap with a line across its middle.
QPixmap thumbPicture()
{
    QPixmap thumb(kThumb.width(), kThumb.height() * 2);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    const struct {
        QColor top, bottom, line;
    } looks[] = {{QColor(200, 204, 210), QColor(110, 114, 120), QColor(0, 255, 255)},
                 {QColor(96, 98, 102), QColor(64, 66, 70), QColor(40, 110, 110)}};
    for (int frame = 0; frame < 2; ++frame) {
        const QRect cap(1, frame * kThumb.height() + 1, kThumb.width() - 2, kThumb.height() - 2);
        QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
        shade.setColorAt(0, looks[frame].top);
        shade.setColorAt(1, looks[frame].bottom);
        painter.setPen(QColor(16, 16, 16));
        painter.setBrush(shade);
        painter.drawRoundedRect(cap, 2, 2);
        painter.setPen(QPen(looks[frame].line, 2));
        const int middle = cap.center().y() + 1;
        painter.drawLine(cap.left() + 3, middle, cap.right() - 3, middle);
    }
    return thumb;
}

} // namespace

class TestFaderScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void focusedAndDisabledFaders();
};

void TestFaderScreenshot::focusedAndDisabledFaders()
{
    ConsoleRig rig;
    QWidget panel;
    panel.setFixedSize(140, 220);
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, QColor(40, 43, 48));
    panel.setPalette(colours);
    panel.setAutoFillBackground(true);

    CFader* faders[2];
    for (int i = 0; i < 2; ++i) {
        CFader* fader = faders[i] = new CFader(&panel, "fader");
        fader->setGeometry(24 + i * 64, 16, kTrack.width(), kTrack.height());
        fader->setPixmap(trackPicture());
        fader->setThumbImage(thumbPicture());
        fader->setnSubImages(2);
        fader->setFlipValues(true);
        fader->setTableId(0);
        fader->setFocusColor(QColor(155, 255, 255));
        fader->setNamedAddress(NS_ControlTests::kVeloShift);
        fader->setNumberToolTip(true);
    }
    using namespace NS_ControlTests;
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x5A, ~0u, IMemAPI::ePostNothing);
    panel.show();
    rig.api()->MAPI_assignServer(&panel, kServerChannel);
    QCOMPARE(faders[0]->value(), 0x5A);
    faders[1]->setEnabled(false);
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    faders[0]->setFocus();
    QVERIFY(faders[0]->hasFocus());
    for (CFader* fader : faders)
        fader->tip()->showOver(true);
    QCoreApplication::processEvents();

    QVERIFY(saveScreenshot(panel.grab(), "faders"));
}

QTEST_MAIN(TestFaderScreenshot)
#include "tst_faderscreenshot.moc"
