// The controls' shared helpers: the frame of a strip image, the look of a frame (grey when
// disabled, tinted when focused), repainting after a geometry change and finding the editor
// window of a control, labels that keep their texts fitted, readable disabled texts and
// buttons that open windows.

#include "bufferedlook.h"
#include "controlutilities.h"
#include "controltestsupport.h"
#include "valuetip.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using NS_ControlTests::colouredStrip;
using NS_ControlTests::TEditorWindow;

QColor pixelAt(const QPixmap& pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

// Draws its colour over the whole widget and counts how often it was asked to.
class TBufferedSwatch : public TBufferedLook<QWidget> {
public:
    QColor colour = Qt::red;
    int renders = 0;

    void repaintScreenPrimitive(QPainter& painter) override
    {
        ++renders;
        painter.fillRect(rect(), isEnabled() ? colour : QColor(Qt::gray));
    }
};

} // namespace

class TestControlUtilities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stripFrameRect_data();
    void stripFrameRect();
    void stripFrameCopiesTheFramesPixels();
    void controlLook_data();
    void controlLook();
    void focusColourTintsOrFramesTheFrame();
    void geometryChangeRepaintsOnlyVisibleControls();
    void rootObjectOfClassFindsTheEditorWindow();
    void valueTipSitsUnderTheControlAndFitsItsText();
    void bufferedLookRendersOncePerBurstAndOnStateChanges();
    void fittedFontShrinksOnlyWhatDoesNotFit();
    void fittedLabelFollowsItsTextAndItsFormsFont();
    void contrastRatio_data();
    void contrastRatio();
    void panelKeepsDisabledTextsReadable_data();
    void panelKeepsDisabledTextsReadable();
    void openerKeepsItsLookWhenClicked_data();
    void openerKeepsItsLookWhenClicked();
};

void TestControlUtilities::stripFrameRect_data()
{
    QTest::addColumn<QSize>("strip");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("cell");
    QTest::newRow("first frame") << QSize(40, 300) << 10 << 1 << 0 << 0 << QRect(0, 0, 40, 30);
    QTest::newRow("middle frame") << QSize(40, 300) << 10 << 1 << 0 << 3 << QRect(0, 90, 40, 30);
    QTest::newRow("last frame") << QSize(40, 300) << 10 << 1 << 0 << 9 << QRect(0, 270, 40, 30);
    QTest::newRow("second column")
        << QSize(80, 300) << 10 << 2 << 1 << 2 << QRect(40, 60, 40, 30);
    QTest::newRow("uneven height rounds down")
        << QSize(40, 305) << 10 << 1 << 0 << 9 << QRect(0, 270, 40, 30);
    QTest::newRow("frame past the end") << QSize(40, 300) << 10 << 1 << 0 << 10 << QRect();
    QTest::newRow("negative frame") << QSize(40, 300) << 10 << 1 << 0 << -1 << QRect();
    QTest::newRow("column past the end") << QSize(80, 300) << 10 << 2 << 2 << 0 << QRect();
    QTest::newRow("no column chosen") << QSize(80, 300) << 10 << 2 << -1 << 0 << QRect();
    QTest::newRow("no frames") << QSize(40, 300) << 0 << 1 << 0 << 0 << QRect();
    QTest::newRow("empty strip") << QSize(0, 0) << 10 << 1 << 0 << 0 << QRect();
    QTest::newRow("more frames than rows") << QSize(40, 5) << 10 << 1 << 0 << 0 << QRect();
}

void TestControlUtilities::stripFrameRect()
{
    QFETCH(QSize, strip);
    QFETCH(int, frames);
    QFETCH(int, columns);
    QFETCH(int, column);
    QFETCH(int, frame);
    QFETCH(QRect, cell);
    QCOMPARE(NS_Utilities::stripFrameRect(strip, frames, columns, column, frame), cell);
}

void TestControlUtilities::stripFrameCopiesTheFramesPixels()
{
    const QPixmap strip = colouredStrip(QSize(12, 8), {Qt::red, Qt::green, Qt::blue});
    const QPixmap frame = NS_Utilities::stripFrame(strip, 3, 1, 0, 2);
    QCOMPARE(frame.size(), QSize(12, 8));
    QCOMPARE(pixelAt(frame, 0, 0), QColor(Qt::blue));
    QCOMPARE(pixelAt(frame, 11, 7), QColor(Qt::blue));
    QVERIFY(NS_Utilities::stripFrame(strip, 3, 1, 0, 3).isNull());
}

void TestControlUtilities::controlLook_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("focusColor");
    QTest::addColumn<QColor>("pixel");
    // Red (255, 0, 0): grey level 56 * 255 / 100; the tint takes the focus colour's hue.
    QTest::newRow("plain") << true << false << QColor(155, 255, 255) << QColor(255, 0, 0);
    QTest::newRow("disabled") << false << false << QColor() << QColor(142, 142, 142);
    QTest::newRow("disabled wins over focus")
        << false << true << QColor(155, 255, 255) << QColor(142, 142, 142);
    QTest::newRow("focus without a colour") << true << true << QColor() << QColor(255, 0, 0);
}

void TestControlUtilities::controlLook()
{
    QFETCH(bool, enabled);
    QFETCH(bool, focused);
    QFETCH(QColor, focusColor);
    QFETCH(QColor, pixel);
    const QPixmap frame = colouredStrip(QSize(6, 6), {Qt::red});
    const QPixmap look = NS_Utilities::controlLook(frame, enabled, focused, focusColor);
    QCOMPARE(look.size(), frame.size());
    QCOMPARE(pixelAt(look, 3, 3), pixel);
}

void TestControlUtilities::focusColourTintsOrFramesTheFrame()
{
    const QPixmap frame = colouredStrip(QSize(6, 6), {Qt::red});
    const QPixmap tinted = NS_Utilities::controlLook(frame, true, true, QColor(155, 255, 255));
    QCOMPARE(pixelAt(tinted, 3, 3).hue(), QColor(155, 255, 255).hue());
    QCOMPARE(pixelAt(tinted, 3, 3).value(), 255);

    const QPixmap framed = NS_Utilities::controlLook(frame, true, true, QColor(0, 0, 0));
    QVERIFY(pixelAt(framed, 0, 0).value() < 128); // the dark outline
    QCOMPARE(pixelAt(framed, 3, 3), QColor(Qt::red)); // the inside kept
}

void TestControlUtilities::geometryChangeRepaintsOnlyVisibleControls()
{
    QWidget* none = nullptr;
    QVERIFY(!NS_Utilities::geometry_change(none));
    QWidget control;
    QVERIFY(!NS_Utilities::geometry_change(&control));
    control.show();
    QVERIFY(NS_Utilities::geometry_change(&control));
}

void TestControlUtilities::rootObjectOfClassFindsTheEditorWindow()
{
    TEditorWindow window;
    auto* group = new QWidget(&window);
    auto* control = new QWidget(group);
    QCOMPARE(rootObjectOfClass<IEditorExtensions>(control), static_cast<QWidget*>(&window));
    QCOMPARE(rootObjectOfClass<IEditorExtensions>(&window), static_cast<QWidget*>(&window));
    QWidget orphan;
    auto* orphanChild = new QWidget(&orphan);
    QCOMPARE(rootObjectOfClass<IEditorExtensions>(orphanChild), nullptr);
    QCOMPARE(rootObjectOfClass<IEditorExtensions>(nullptr), nullptr);
}

void TestControlUtilities::valueTipSitsUnderTheControlAndFitsItsText()
{
    QWidget window;
    auto* control = new QWidget(&window);
    control->setGeometry(30, 40, 50, 20);
    auto* tip = new CDialTip(control);
    QCOMPARE(tip->parentWidget(), &window);
    QCOMPARE(tip->pos(), QPoint(30, 59));
    QCOMPARE(tip->size(), QSize(0, 0));
    QVERIFY(tip->isHidden());

    tip->setTipText(QStringLiteral("+12"));
    const QFontMetrics metrics(tip->font());
    QCOMPARE(tip->size(),
             QSize(metrics.horizontalAdvance(QStringLiteral("+12")) + 2, metrics.height() + 2));
    QCOMPARE(tip->text(), QStringLiteral("+12"));

    window.show();
    control->move(10, 10);
    tip->showOver(true);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->pos(), QPoint(10, 29));
    tip->showOver(false);
    QVERIFY(tip->isHidden());
}

void TestControlUtilities::bufferedLookRendersOncePerBurstAndOnStateChanges()
{
    TBufferedSwatch swatch;
    swatch.resize(12, 8);

    // A burst of changes renders once, when the pixmap is next needed.
    for (int i = 0; i < 5; ++i)
        swatch.updateErasePixmap();
    QCOMPARE(swatch.renders, 0);
    QCOMPARE(pixelAt(swatch.erasePixmap(), 3, 3), QColor(Qt::red));
    QCOMPARE(swatch.renders, 1);
    swatch.erasePixmap();
    QCOMPARE(swatch.renders, 1);

    // Disabling renders again, with the disabled look.
    swatch.setEnabled(false);
    QCOMPARE(pixelAt(swatch.erasePixmap(), 3, 3), QColor(Qt::gray));
    QCOMPARE(swatch.renders, 2);

    // A resize renders a pixmap of the new size.
    swatch.resize(20, 10);
    QCOMPARE(swatch.erasePixmap().size(), QSize(20, 10));
    QCOMPARE(swatch.renders, 3);

    // A given pixmap is installed as it is.
    QPixmap given(20, 10);
    given.fill(Qt::blue);
    swatch.updateErasePixmap(&given);
    QCOMPARE(pixelAt(swatch.erasePixmap(), 3, 3), QColor(Qt::blue));
    QCOMPARE(swatch.renders, 3);

    // The paint event shows the pixmap.
    swatch.setEnabled(true);
    QCOMPARE(pixelAt(swatch.grab(), 3, 3), QColor(Qt::red));
}

// A value that fits keeps the control's font; a long one gets a smaller font that fits, but no
// smaller than can be read (the rest is elided when drawn).
void TestControlUtilities::fittedFontShrinksOnlyWhatDoesNotFit()
{
    QFont font;
    font.setPixelSize(12);
    QCOMPARE(NS_Utilities::fittedFont(font, QStringLiteral("Off"), 60), font);
    const QFont smaller = NS_Utilities::fittedFont(font, QStringLiteral("Full Time"), 31);
    QVERIFY(smaller.pixelSize() < 12);
    QVERIFY(smaller.pixelSize() >= 7);
    QVERIFY(QFontMetrics(smaller).horizontalAdvance(QStringLiteral("Full Time")) <= 31
            || smaller.pixelSize() == 7);
    QCOMPARE(NS_Utilities::fittedFont(font, QStringLiteral("A text far too long for the box"), 10)
                 .pixelSize(),
             7);
}

// A label with a font of its own: shrunk for a long text, back to its own font for a short one,
// and following a new font of its own (the shell enlarging it) as its largest.
void TestControlUtilities::fittedLabelFollowsItsTextAndItsFormsFont()
{
    QWidget window;
    window.resize(300, 60);
    auto* label = new QLabel(QStringLiteral("Cutoff Frequency Scaling"), &window);
    label->setGeometry(0, 0, 130, 20);
    QFont own(QStringLiteral("Liberation Sans"));
    own.setPointSize(9);
    own.setBold(true);
    label->setFont(own);
    NS_Utilities::keepTextFitted(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(label->font().pixelSize() > 0);
    QVERIFY(label->font().bold());
    QCOMPARE(NS_Utilities::formFontOf(label), own);

    label->setText(QStringLiteral("Offset1"));
    QTRY_COMPARE(label->font(), own);

    QFont larger = own;
    larger.setPointSize(11);
    label->setFont(larger);
    QCOMPARE(label->font(), larger);
    QCOMPARE(NS_Utilities::formFontOf(label), larger);
    label->setText(QStringLiteral("Cutoff Frequency Scaling"));
    QTRY_VERIFY(label->font().pixelSize() > 0);
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= 130);
    QCOMPARE(NS_Utilities::formFontOf(label), larger);
}

void TestControlUtilities::contrastRatio_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(192, 192, 192) << QColor(192, 192, 192) << 1.0;
    // The grey of value fields in compare mode on their black.
    QTest::newRow("grey 128 on black") << QColor(128, 128, 128) << QColor(Qt::black) << 5.32;
    QTest::newRow("grey 128 on grey 192") << QColor(128, 128, 128) << QColor(192, 192, 192) << 2.17;
}

void TestControlUtilities::contrastRatio()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(NS_Utilities::contrastRatio(first, second) - ratio) < 0.01,
             qPrintable(QString::number(NS_Utilities::contrastRatio(first, second))));
}

// Light and dark panels: the disabled texts stand out by 3:1 or more, yet not as far as the
// panel's farthest colour, so that they still look disabled; enabled texts are left alone.
void TestControlUtilities::panelKeepsDisabledTextsReadable_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("detail page grey") << QColor(192, 192, 192);
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("dark panel") << QColor(40, 44, 52);
    QTest::newRow("black") << QColor(Qt::black);
}

void TestControlUtilities::panelKeepsDisabledTextsReadable()
{
    QFETCH(QColor, colour);
    QWidget panel;
    auto* label = new QLabel(QStringLiteral("Type"), &panel);
    const QColor enabled = label->palette().color(QPalette::Active, QPalette::WindowText);
    NS_Utilities::setPanelColour(&panel, colour);
    QVERIFY(panel.autoFillBackground());
    QCOMPARE(panel.palette().color(panel.backgroundRole()), colour);
    label->setEnabled(false);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        const QColor text = label->palette().color(QPalette::Disabled, role);
        const double ratio = NS_Utilities::contrastRatio(text, colour);
        QVERIFY2(ratio >= 3.0 && ratio < 6.0, qPrintable(QString::number(ratio)));
    }
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), enabled);
}

// Checked (lit) or not at rest, an opener shows after its click what it showed before, and the
// click still reaches whoever opens the window.
void TestControlUtilities::openerKeepsItsLookWhenClicked_data()
{
    QTest::addColumn<bool>("lit");
    QTest::newRow("lit at rest") << true;
    QTest::newRow("dark at rest") << false;
}

void TestControlUtilities::openerKeepsItsLookWhenClicked()
{
    QFETCH(bool, lit);
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("DETAIL"), &window);
    button->setCheckable(true);
    button->setChecked(lit);
    NS_Utilities::keepOpenerLook(button);
    NS_Utilities::keepOpenerLook(button); // twice is once
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(button->isChecked(), lit);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->isChecked(), lit);
}

QTEST_MAIN(TestControlUtilities)
#include "tst_controlutilities.moc"
