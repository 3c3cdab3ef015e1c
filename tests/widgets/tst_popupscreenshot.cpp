// The grid pop-up and the pull-down menu label as a person sees them, with the grid and the
// menu open, rendered into <build>/screenshots/popup.png and pulldownmenu.png.

#include "controltestsupport.h"
#include "menuobject.h"
#include "popup.h"
#include "popupitem.h"
#include "pulldownmenu.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

namespace {

// Set for the whole application in initTestCase, so widgets built later start from these colours
// unless they set their own, as the focused pop-up does with setFocusColor.
QPalette panelPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0, 255, 255));
    palette.setColor(QPalette::Button, QColor(40, 44, 52));
    palette.setColor(QPalette::ButtonText, QColor(0, 255, 255));
    palette.setColor(QPalette::Highlight, QColor(0, 140, 160));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    return palette;
}

// The controls' window above, the open pop-up window below.
QPixmap composed(QWidget& window, QWidget& popup)
{
    // A grab renders one widget and its children, so the open pop-up, a window of its own, needs a
    // second grab.
    const QPixmap top = window.grab();
    const QPixmap bottom = popup.grab();
    // The 10 extra pixels of width are the lower picture's indent; the 10 of height are a gap of 5
    // above it and 5 below. A 300x80 window with a 200x60 pop-up gives a 300x150 sheet, with the
    // pop-up at (10, 85).
    QPixmap sheet(std::max(top.width(), bottom.width() + 10), top.height() + bottom.height() + 10);
    // A new pixmap starts with undefined contents, so the areas that neither picture covers must
    // be filled first.
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    painter.drawPixmap(0, 0, top);
    painter.drawPixmap(10, top.height() + 5, bottom);
    return sheet;
}

using NS_ControlTests::saveScreenshot;

} // namespace

// Each test builds its own window, opens one control's list, joins both pictures with composed()
// and saves them. Pixels are not compared: a test fails when the list does not open or the file
// cannot be saved, and the look is left to the eye.
class TestPopupScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        QApplication::setPalette(panelPalette());
    }
    void popupWithOpenGrid();
    void pullDownMenuOpen();
};

void TestPopupScreenshot::popupWithOpenGrid()
{
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(300, 80);
    auto* popup = new CPopup(&window);
    popup->setGeometry(20, 20, 90, 18);
    popup->setLabels(QStringLiteral("Sine;Saw;Square;Tri;Pulse;Noise;SmpA;SmpB;SmpC;SmpD;"
                                    "Organ;Bell;Pad;"));
    // Thirteen names do not divide evenly by six columns, so the grid is drawn with a row that is
    // not full.
    popup->setColumnsCount(6);
    popup->setGrouping(false);
    popup->setLabelSize(QSize(46, 16));
    popup->setSelection(2);
    auto* focused = new CPopup(&window);
    focused->setGeometry(130, 20, 90, 18);
    focused->setLabels(QStringLiteral("Off;On;"));
    focused->setFocusColor(QColor(155, 255, 255));
    focused->setEnableFocusRect(true);
    focused->setSelection(1);
    auto* disabled = new CPopup(&window);
    disabled->setGeometry(20, 50, 90, 18);
    disabled->setLabels(QStringLiteral("Off;On;"));
    disabled->setSelection(1);
    disabled->setEnabled(false);
    auto* sorted = new CPopup(&window);
    sorted->setGeometry(130, 50, 90, 18);
    // Sorting is switched on before the labels arrive, so the list is taken in with the flag
    // already set.
    sorted->setSorted(true);
    sorted->setLabels(QStringLiteral("10;2;33;07"));
    sorted->setSelection(2);
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so setFocus() has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focused->setFocus();

    popup->dynamicPopup();
    CPopupItem* open = popup->PopupItem();
    // composed() takes a reference, so the pointer is checked before it is dereferenced below.
    QVERIFY(open && open->isVisible());
    QTest::keyClick(open, Qt::Key_Down);
    QVERIFY(saveScreenshot(composed(window, *open), "popup"));

    sorted->dynamicPopup();
    QVERIFY(saveScreenshot(composed(window, *sorted->PopupItem()), "popup_sorted"));
}

void TestPopupScreenshot::pullDownMenuOpen()
{
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(220, 50);
    auto* label = new CPullDownMenu(&window);
    label->setGeometry(20, 15, 90, 18);
    label->setMenuItemList(QStringLiteral("Up;Down;R&D;Random;Chord;"));
    // Index 2 is "R&D", the entry whose ampersand must survive drawing as text instead of turning
    // into a shortcut mark.
    label->indexChanged(2);
    auto* disabled = new CPullDownMenu(&window);
    disabled->setGeometry(120, 15, 90, 18);
    disabled->setMenuItemList(QStringLiteral("Off;On;"));
    disabled->indexChanged(1);
    disabled->setEnabled(false);
    window.show();
    // The call returns with the menu still open, which is what lets the next lines check and grab
    // it.
    label->popup();
    QVERIFY(label->menu()->isVisible());
    QVERIFY(saveScreenshot(composed(window, *label->menu()), "pulldownmenu"));
    label->menu()->hide();
}

QTEST_MAIN(TestPopupScreenshot)
#include "tst_popupscreenshot.moc"
