/*
 * Tests the picture helpers by drawing on small pixmaps and comparing single pixels, and the
 * widget helpers by looking at the widgets they leave behind. The colour tests run over tables
 * whose rows hold an input and the expected colour. The tests of the cover and of loadPixmap()
 * instead take one object through a series of calls whose order matters.
 */
#include "pixmaps.h"

#include "imageregistry.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace NS_Utilities;

namespace {

QPixmap filled(const QColor& colour, int width = 4, int height = 4)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// A picture of one column and five rows of 4 pixels, each row its own colour.
QPixmap fiveRowStrip()
{
    // A new QPixmap starts with undefined content, so the five rows have to cover all 20 pixels of
    // its height. Row 2, for example, fills y 8 to 11 with a red of 2 * 50 = 100.
    QPixmap strip(3, 20);
    QPainter painter(&strip);
    for (int row = 0; row < 5; ++row)
        painter.fillRect(0, row * 4, 3, 4, QColor(row * 50, 10, 10));
    return strip;
}

} // namespace

class TestPixmaps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void greyVersion_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("grey");
        QTest::newRow("white stays white") << QColor(255, 255, 255) << 255;
        // Black and the dark blue below both end at 50, so 50 is the lowest grey these rows allow.
        QTest::newRow("black is raised to 50") << QColor(0, 0, 0) << 50;
        QTest::newRow("red") << QColor(255, 0, 0) << 142;
        QTest::newRow("green") << QColor(0, 255, 0) << 84;
        QTest::newRow("dark blue is raised") << QColor(0, 0, 100) << 50;
    }
    void greyVersion()
    {
        QFETCH(QColor, colour);
        QFETCH(int, grey);
        QPixmap pixmap(4, 4);
        pixmap.fill(colour);
        const QImage image = applyGreyTransformation(pixmap);
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(image.pixel(3, 3), qRgb(grey, grey, grey));
    }

    void blackFocusDrawsTwoOutlines_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("outer corner") << QPoint(0, 0) << QColor(Qt::black);
        QTest::newRow("inner corner") << QPoint(1, 1) << QColor(60, 60, 60);
        // The inner colour is expected where both outlines pass, so the inner one has to be drawn
        // after the outer one.
        QTest::newRow("inner outline over the outer one") << QPoint(8, 8) << QColor(60, 60, 60);
        // The picture is 10 pixels wide, so its last column is 9 and the outlines stop one pixel
        // short of that edge.
        QTest::newRow("last column untouched") << QPoint(9, 9) << QColor(Qt::white);
        QTest::newRow("inside untouched") << QPoint(4, 4) << QColor(Qt::white);
    }
    void blackFocusDrawsTwoOutlines()
    {
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const QImage image = applyFocusHilite(Qt::black, filled(Qt::white, 10, 10));
        QCOMPARE(QColor(image.pixel(at)), expected);
    }

    void colouredFocusTakesHueAndRaisesSaturation_data()
    {
        QTest::addColumn<QColor>("focus");
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white under red") << QColor(255, 0, 0) << QColor(255, 255, 255) << QColor(255, 0, 0);
        // Hue and saturation come from the focus colour and the value from the pixel: grey 128 has
        // value 128, which gives (128, 0, 0).
        QTest::newRow("grey under red keeps its value") << QColor(255, 0, 0) << QColor(128, 128, 128) << QColor(128, 0, 0);
        QTest::newRow("grey under pale green")
            << QColor::fromHsv(120, 100, 200) << QColor(255, 255, 255) << QColor::fromHsv(120, 100, 255);
        // The pixel's saturation of 255 is above the focus colour's 100 and is kept, while the
        // white pixel in the row before rises from 0 to 100.
        QTest::newRow("saturated pixel under pale green")
            << QColor::fromHsv(120, 100, 200) << QColor::fromHsv(0, 255, 255) << QColor::fromHsv(120, 255, 255);
    }
    void colouredFocusTakesHueAndRaisesSaturation()
    {
        QFETCH(QColor, focus);
        QFETCH(QColor, pixel);
        QFETCH(QColor, expected);
        const QImage image = applyFocusHilite(focus, filled(pixel));
        QCOMPARE(QColor(image.pixel(2, 2)), expected.toRgb());
    }

    void partialPixmapDrawsOneCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<QColor>("atOrigin");
        QTest::newRow("row 2") << 2 << QSize(1, 5) << false << QColor(100, 10, 10);
        QTest::newRow("row 2 at a target") << 2 << QSize(1, 5) << true << QColor(Qt::white);
        // Rows count from 0, so 4 is the last one in a grid of five.
        QTest::newRow("row 5 is past the grid") << 5 << QSize(1, 5) << false << QColor(Qt::white);
        QTest::newRow("negative row") << -1 << QSize(1, 5) << false << QColor(Qt::white);
        // Zero columns leave no cell width to divide the picture by, and nothing may be drawn.
        QTest::newRow("grid without columns") << 0 << QSize(0, 5) << false << QColor(Qt::white);
    }
    void partialPixmapDrawsOneCell()
    {
        QFETCH(int, row);
        QFETCH(QSize, grid);
        QFETCH(bool, withTarget);
        QFETCH(QColor, atOrigin);
        QPixmap canvas = filled(Qt::white, 10, 10);
        const QPoint target(5, 5);
        {
            // The inner block ends the painter, so that painting is finished before the canvas is
            // read.
            QPainter painter(&canvas);
            drawPartialPixmap(painter, QPoint(0, row), fiveRowStrip(), grid, withTarget ? &target : nullptr);
        }
        const QImage image = canvas.toImage();
        QCOMPARE(QColor(image.pixel(0, 0)), atOrigin);
        QCOMPARE(QColor(image.pixel(3, 3)), QColor(Qt::white)); // one cell is 3 x 4 pixels
        if (withTarget) {
            // The cell drawn at (5, 5) reaches to (5 + 3 - 1, 5 + 4 - 1) = (7, 8), so the two
            // pixels checked are its opposite corners.
            QCOMPARE(QColor(image.pixel(5, 5)), QColor(100, 10, 10));
            QCOMPARE(QColor(image.pixel(7, 8)), QColor(100, 10, 10));
        }
    }

    void disabledImageIsWashedOut()
    {
        QWidget widget;
        widget.resize(8, 8);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        widget.setPalette(palette);
        // The widget now paints its palette's Window colour, so the picture starts as pure red
        // with hue 0, saturation 255 and value 255.
        widget.setAutoFillBackground(true);
        QPixmap picture;
        createDisabledImage(&widget, &picture);
        QCOMPARE(picture.size(), QSize(8, 8));
        // saturation 255 - int(255 * 0.85) = 39, value 255 + 0.
        QCOMPARE(QColor(picture.toImage().pixel(4, 4)), QColor::fromHsv(0, 39, 255).toRgb());
        createDisabledImage(nullptr, &picture); // nothing to do
        createDisabledImage(&widget, nullptr);
    }

    void coverHidesTheChildrenUntilRemoved()
    {
        QWidget widget;
        widget.resize(40, 30);
        // The child is made before show(), since a child added to a visible parent stays hidden
        // until it is shown itself.
        QWidget* child = new QWidget(&widget);
        widget.show();
        hideShowWidgets(true, &widget, false);
        auto* cover = widget.findChild<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965"));
        QVERIFY(cover);
        QVERIFY(cover->isVisible());
        QCOMPARE(cover->geometry(), widget.rect());
        QVERIFY(!child->isVisible());
        QVERIFY(cover->autoFillBackground());

        hideShowWidgets(false, &widget, false);
        QVERIFY(!cover->isVisible());
        QVERIFY(child->isVisible());

        hideShowWidgets(true, &widget, false);
        // Covering again after uncovering has to leave one cover with this name, not one for each
        // call.
        QCOMPARE(widget.findChildren<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965")).size(), 1);
        widget.hide();
        // With the last argument true the cover is gone afterwards and not just hidden, and the
        // widget, hidden the line before, is shown again.
        hideShowWidgets(false, &widget, true);
        QVERIFY(!widget.findChild<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965")));
        QVERIFY(widget.isVisible());
    }

    void coverAndRemoveDeletesTheWidgetLater()
    {
        QPointer<QWidget> widget = new QWidget;
        hideShowWidgets(true, widget, true);
        QVERIFY(widget);
        // The widget survives the call because its deletion is posted as an event. No event loop
        // runs here, so the test delivers that kind of event itself, and the QPointer then turns
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!widget);
    }

    void countsWidgets()
    {
        QWidget lone;
        QCOMPARE(numberOfWidgets(&lone), 1);
        QWidget parent;
        QWidget* child = new QWidget(&parent);
        new QWidget(child);
        new QWidget(&parent);
        // The parent, its two children and one grandchild make 4.
        QCOMPARE(numberOfWidgets(&parent), 4);
        QCOMPARE(numberOfWidgets(nullptr), int(QApplication::allWidgets().size()));
    }

    void loadPixmapAsksTheRegistryFirst()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("images")));
        QVERIFY(filled(Qt::blue, 2, 2).save(dir.filePath(QStringLiteral("images/knob.png"))));
        const QString previous = QDir::currentPath();
        // The picture is looked for in images below the current folder, so the test moves to the
        // folder that holds it.
        QVERIFY(QDir::setCurrent(dir.path()));

        QCOMPARE(loadPixmap(QStringLiteral("knob.png")).size(), QSize(2, 2));
        CImageRegistry::defaultRegistry()->setImage(QStringLiteral("knob.png"), QImage(5, 5, QImage::Format_RGB32));
        // The sizes tell the sources apart: 2 x 2 comes from the file and 5 x 5 from the registry.
        QCOMPARE(loadPixmap(QStringLiteral("knob.png")).size(), QSize(5, 5));
        // loadPixmap() reads this same registry, so the 5 x 5 picture is replaced with a null
        // image once it has served.
        CImageRegistry::defaultRegistry()->setImage(QStringLiteral("knob.png"), QImage());
        QVERIFY(loadPixmap(QStringLiteral("missing.png")).isNull());

        // The old folder is set again before dir goes out of scope and removes the temporary one.
        QVERIFY(QDir::setCurrent(previous));
    }
};

QTEST_MAIN(TestPixmaps)
#include "tst_pixmaps.moc"
