// The two-state button, the image radio button and the state display in their states, drawn
// with the editor's own pictures on a dark panel, rendered into
// <build>/screenshots/imagebuttons.png for people to look at.

#include "controltestsupport.h"
#include "embeddedpicture.h"
#include "onoffbutton.h"
#include "radiobutton.h"
#include "statedisplaywidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>

namespace {

using NS_ControlTests::embeddedPicture;

// Distance in pixels between the centres of neighbouring controls. With centreOf the five columns
// lie at 150, 234, 318, 402 and 486, inside the panel's width of 560.
constexpr int kColumn = 84;

// A text in the panel's cyan; centred on x when asked.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, bool centred = false)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 255, 255)"));
    // The label must take its text's size before the move, because centring uses its width: a
    // label 40 wide centred on 150 starts at 130.
    label->adjustSize();
    label->move(centred ? x - label->width() / 2 : x, y);
    return label;
}

// The centre of column i of the controls.
int centreOf(int i) { return 150 + i * kColumn; }

} // namespace

class TestImageButtonsScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsInTheirStates();
};

// Builds three rows of five controls first, then shows the panel and puts the buttons into their
// states, and last grabs the panel as one picture.
void TestImageButtonsScreenshot::controlsInTheirStates()
{
    const QPixmap switchStrip = embeddedPicture("quarn_QRN_OFF.png");
    const QPixmap radioStrip = embeddedPicture("quarn_QRN_EF1.png");
    const QPixmap lampStrip = embeddedPicture("quarn_QRN_Ins1LED.png");
    // QVERIFY leaves the test here when a picture did not load, so the widths used below for
    // centring are real ones.
    QVERIFY(!switchStrip.isNull() && !radioStrip.isNull() && !lampStrip.isNull());

    // Set before the first caption is made, since adjustSize measures each caption in the font it
    // has at that moment.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette dark = panel.palette();
    dark.setColor(QPalette::Window, QColor(20, 22, 26));
    panel.setPalette(dark);
    panel.resize(560, 250);

    const QStringList buttonStates{QStringLiteral("off"), QStringLiteral("on"),
                                   QStringLiteral("pressed"), QStringLiteral("on, disabled"),
                                   QStringLiteral("off, focused")};
    caption(&panel, QStringLiteral("COnOffButton"), 10, 10);
    QList<COnOffButton*> buttons;
    for (int i = 0; i < buttonStates.size(); ++i) {
        auto* button = new COnOffButton(&panel, "switch");
        button->setCombinedImage(switchStrip);
        button->setnSubImages(3);
        // Half the strip's width centres the button, which holds because the frames lie one below
        // the other and a frame is as wide as the strip.
        button->move(centreOf(i) - switchStrip.width() / 2, 30);
        caption(&panel, buttonStates.at(i), centreOf(i), 55, true);
        buttons.append(button);
    }

    caption(&panel, QStringLiteral("CRadioButton"), 10, 95);
    const QStringList radioStates{QStringLiteral("off"), QStringLiteral("on"),
                                  QStringLiteral("off"), QStringLiteral("pressed"),
                                  QStringLiteral("disabled")};
    auto* group = new QButtonGroup(&panel);
    QList<CRadioButton*> radios;
    for (int i = 0; i < radioStates.size(); ++i) {
        auto* radio = new CRadioButton(&panel);
        radio->setCombinedImage(radioStrip);
        radio->setnSubImages(3);
        // The picture for the off state is a piece of the same strip, 35 x 13 pixels, starting 13
        // rows from the top.
        radio->setOffState(radioStrip.copy(0, 13, 35, 13));
        radio->setOnValue(i);
        radio->move(centreOf(i) - radioStrip.width() / 2, 115);
        caption(&panel, radioStates.at(i), centreOf(i), 140, true);
        // Only the first three share the exclusive group. The ones shown pressed and disabled stay
        // out, so the checked button in column 1 has no tie to them through the group.
        if (i < 3)
            group->addButton(radio);
        radios.append(radio);
    }

    caption(&panel, QStringLiteral("StateDisplayWidget"), 10, 175);
    const QStringList displayStates{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("9"), QStringLiteral("5, compared with 5")};
    const QList<int> displayValues{0, 1, 2, 9, 5};
    for (int i = 0; i < displayValues.size(); ++i) {
        auto* display = new StateDisplayWidget(&panel);
        display->setCombinedImage(lampStrip);
        display->setnSubImages(3);
        // Only the last display compares; its value 5 equals the comparison value. The other four
        // get the same comparison value with the comparison switched off.
        display->setBooleanLogic(i == 4);
        display->setCmpValue(5);
        display->move(centreOf(i) - lampStrip.width() / 2, 195);
        caption(&panel, displayStates.at(i), centreOf(i), 215, true);
        display->setValue(displayValues.at(i));
    }

    // The window is shown and activated before the states are set, because a widget gets the
    // keyboard focus only in an active window.
    panel.show();
    panel.activateWindow();
    QCoreApplication::processEvents();
    buttons.at(1)->setChecked(true);
    buttons.at(2)->setClicked(true);
    buttons.at(2)->updateErasePixmapSlot();
    buttons.at(3)->setChecked(true);
    buttons.at(3)->setEnabled(false);
    buttons.at(4)->setFocusColor(QColor(155, 255, 255));
    buttons.at(4)->setFocus();
    radios.at(1)->setChecked(true);
    // A press without a release keeps the button held down while the panel is grabbed.
    QTest::mousePress(radios.at(3), Qt::LeftButton);
    radios.at(4)->setEnabled(false);
    QCoreApplication::processEvents();

    // Without the focus the fifth button would look like the first one under the caption "off,
    // focused", so the test fails before a picture is saved.
    QVERIFY(buttons.at(4)->hasFocus());
    // Twice the size, so that the small pictures can be looked at.
    QVERIFY(NS_ControlTests::saveScreenshot(panel.grab(), "imagebuttons", 2));
}

QTEST_MAIN(TestImageButtonsScreenshot)
#include "tst_imagebuttonsscreenshot.moc"
