// The image switcher and the voice name editor as a person sees them, in a few states, rendered
// into <build>/screenshots/switcher.png: the three frames of a routing-like strip, the tab area
// of a tabbed switcher, and the name editor empty, named, focused and disabled.

#include "controltestsupport.h"
#include "nameeditor.h"
#include "pixmapswitcher.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

namespace {

// Three frames of 96 x 40: two boxes joined in the order that each frame names.
QPixmap routingStrip()
{
    const QStringList routes = {QStringLiteral("A > B"), QStringLiteral("B > A"),
                                QStringLiteral("A | B")};
    // The height follows the number of routes, 3 x 40 = 120, so the loop below leaves no gap. A
    // further route also needs the frame count of 3 changed in the test.
    QPixmap strip(96, 40 * int(routes.size()));
    strip.fill(QColor(20, 22, 28));
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 9, QFont::Bold));
    for (int i = 0; i < routes.size(); ++i) {
        const QRect frame(0, 40 * i, 96, 40);
        painter.setPen(QPen(QColor(90, 96, 110), 1));
        // With a one pixel pen drawRect reaches one pixel past the width and height, so the
        // rectangle is made smaller by one to keep its right and bottom lines inside the frame.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(QColor(0, 255, 255), 2));
        painter.drawRoundedRect(frame.adjusted(8, 8, -8, -8), 4, 4);
        painter.drawText(frame, Qt::AlignCenter, routes.at(i));
    }
    return strip;
}

// The parent owns the label and deletes it. Call this before the parent is shown, since a child
// made later stays hidden until it is shown itself.
QLabel* caption(QWidget* parent, const QString& text, const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200)"));
    label->move(at);
    return label;
}

} // namespace

class TestSwitcherScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void switcherAndNameEditor();
};

void TestSwitcherScreenshot::initTestCase()
{
    // A fixed style and font keep the picture from following the desktop's own settings.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
}

void TestSwitcherScreenshot::switcherAndNameEditor()
{
    QWidget panel;
    panel.setFixedSize(420, 190);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(36, 38, 46));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);

    const QPixmap strip = routingStrip();
    // The step of 104 is the frame width of 96 plus a gap of 8, which puts the switchers at x =
    // 10, 114 and 218 and leaves 322 for the tabbed one.
    for (int i = 0; i < 3; ++i) {
        auto* switcher = new CPixmapSwitcher(&panel, "routing");
        switcher->setCombinedImage(strip);
        switcher->setnSubImages(3);
        switcher->move(10 + 104 * i, 24);
        switcher->setCurrentImage(i);
        caption(&panel, QStringLiteral("frame %1").arg(i), QPoint(10 + 104 * i, 6));
    }
    // Tabbed: a press in the right third of the tab area picks the last frame.
    auto* tabbed = new CPixmapSwitcher(&panel, "tabbed");
    tabbed->setCombinedImage(strip);
    tabbed->setnSubImages(3);
    tabbed->setTabbed(true);
    tabbed->setTabArea(QRect(0, 0, 96, 40));
    tabbed->move(322, 24);
    caption(&panel, QStringLiteral("tab click"), QPoint(322, 6));

    const QStringList states = {QStringLiteral("empty"), QStringLiteral("named"),
                                QStringLiteral("focused"), QStringLiteral("disabled")};
    QList<CNameEditor*> editors;
    for (int i = 0; i < states.size(); ++i) {
        auto* editor = new CNameEditor(&panel, "voiceName");
        editor->setGeometry(10 + 102 * i, 100, 96, 22);
        caption(&panel, states.at(i), QPoint(10 + 102 * i, 82));
        editors.append(editor);
    }
    editors.at(1)->setText(QStringLiteral("Grand Pno"));
    editors.at(2)->setText(QStringLiteral("Str#1 \"A\""));
    editors.at(3)->setText(QStringLiteral("Brass"));
    editors.at(3)->setEnabled(false);
    caption(&panel, QStringLiteral("typed: A{|}~#\\b"), QPoint(10, 136));
    auto* typed = new CNameEditor(&panel, "typed");
    typed->setGeometry(10, 154, 198, 22);

    panel.show();
    panel.activateWindow();
    // Keyboard focus counts only in an active window, so the focus checks below would fail without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    // The thirds of the 96 pixel tab area are 32 wide, and x = 80 lies in the one from 64 to 95,
    // which is frame 2.
    QTest::mouseClick(tabbed, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    QCOMPARE(tabbed->getCurrentImageID(), 2);
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("A{|}~#\\b"));
    // Of the eight typed characters the editor drops the braces, the bar and the tilde, and keeps
    // the other four in order.
    QCOMPARE(typed->text(), QStringLiteral("A#\\b"));
    // Typing needed the focus in the other editor, so it comes back here just before the picture,
    // where this one is captioned as focused.
    editors.at(2)->setFocus();
    QVERIFY(editors.at(2)->hasFocus());
    QCoreApplication::processEvents();

    QVERIFY(NS_ControlTests::saveScreenshot(panel.grab(), "switcher"));
}

QTEST_MAIN(TestSwitcherScreenshot)
#include "tst_switcherscreenshot.moc"
