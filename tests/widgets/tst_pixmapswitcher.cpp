// The image switcher: the frame it shows by index, its size from the strip, the tab area that
// picks a frame by position, indexChanged once per real change, and a safe state for a missing
// or ill-sized strip and for indices outside the frames.

#include "pixmapswitcher.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Neighbouring frames differ in colour, so reading one frame too high or too low is noticed. The
// list repeats after four frames, and no test here compares colours on a strip with more than
// four.
const QList<QColor> kColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A strip of `frames` frames, frame i filled with kColours[i % 4], `columns` columns side by
// side (column c of frame i a little darker for each column).
QPixmap colouredStrip(int frames, int frameWidth, int frameHeight, int columns = 1)
{
    // Frames are stacked downwards: frame i covers the rows from i * frameHeight to (i + 1) *
    // frameHeight - 1. With frames of 20 x 10, frame 2 is blue in rows 20 to 29. The fills cover
    // the whole pixmap, whose content is undefined until then.
    QPixmap strip(frameWidth * columns, frameHeight * frames);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i) {
        // Column 0 gets darker(100), which leaves the colour unchanged, so it can be compared with
        // kColours directly. Column 1 gets the factor 150 and therefore differs from column 0.
        for (int c = 0; c < columns; ++c)
            painter.fillRect(c * frameWidth, i * frameHeight, frameWidth, frameHeight,
                             kColours.at(i % 4).darker(100 + 50 * c));
    }
    return strip;
}

QColor shownColour(CPixmapSwitcher& switcher, int x = 1, int y = 1)
{
    // grab() renders the widget into a pixmap even if it was never shown, so most tests can check
    // the drawn frame without opening a window.
    return switcher.grab().toImage().pixelColor(x, y);
}

void pressAt(QWidget* widget, const QPoint& point)
{
    // The release follows at once so that no button stays down for the next press. Qt Test takes
    // the point (0, 0) as "not given" and presses the centre instead, so a data row must not use
    // that point.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first,
// to fill its table of rows. Each row builds its own switcher, so no state passes from one row to
// the next.
class TestPixmapSwitcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheFrameOfTheIndex_data();
    void showsTheFrameOfTheIndex();
    void sizeFollowsTheStripNotTheImageAlone_data();
    void sizeFollowsTheStripNotTheImageAlone();
    void toggleCyclesThroughTheFrames();
    void indicesOutsideTheFramesOrCurrentChangeNothing_data();
    void indicesOutsideTheFramesOrCurrentChangeNothing();
    void tabAreaSelectsTheFrameByPosition_data();
    void tabAreaSelectsTheFrameByPosition();
    void pressesOutsideTabModeSelectNothing();
    void paletteModeMakesTheFrameTheBackground();
    void missingOrIllSizedStripIsSafe_data();
    void missingOrIllSizedStripIsSafe();
    void frameCountShrinkingBelowTheCurrentFrame();
    void propertiesSetByName();
    void toggleVisibleShowsAHiddenSwitcher();
};

void TestPixmapSwitcher::showsTheFrameOfTheIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("first") << 0 << QColor(Qt::red);
    QTest::newRow("second") << 1 << QColor(Qt::green);
    QTest::newRow("last") << 2 << QColor(Qt::blue);
}

void TestPixmapSwitcher::showsTheFrameOfTheIndex()
{
    // For "second", the index 1 must show strip rows 10 to 19: widget pixel (0, 0) comes from row
    // 10 and pixel (19, 9) from row 19. An offset wrong by a single row brings a neighbour's
    // colour into one of the two corners.
    QFETCH(int, index);
    QFETCH(QColor, colour);
    CPixmapSwitcher switcher(nullptr, "routing");
    switcher.setCombinedImage(colouredStrip(3, 20, 10));
    switcher.setnSubImages(3);
    switcher.setCurrentImage(index);
    QCOMPARE(switcher.getCurrentImageID(), index);
    QCOMPARE(switcher.size(), QSize(20, 10));
    // Top-left and bottom-right pixels of the frame: no row of a neighbour shows.
    QCOMPARE(shownColour(switcher, 0, 0), colour);
    QCOMPARE(shownColour(switcher, 19, 9), colour);
}

void TestPixmapSwitcher::sizeFollowsTheStripNotTheImageAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QSize>("size");
    // An invalid QSize stands for "the size from before", which the test reads at run time.
    QTest::newRow("image alone") << QStringLiteral("image") << QSize(); // unchanged
    QTest::newRow("frame count") << QStringLiteral("frames") << QSize(32, 32);
    QTest::newRow("polish") << QStringLiteral("polish") << QSize(32, 32);
    // The strip is 32 pixels wide, so two categories leave 32 / 2 = 16 for each; the height stays
    // 544 / 17 = 32.
    QTest::newRow("two categories") << QStringLiteral("categories") << QSize(16, 32);
}

void TestPixmapSwitcher::sizeFollowsTheStripNotTheImageAlone()
{
    QFETCH(QString, how);
    QFETCH(QSize, size);
    CPixmapSwitcher switcher;
    switcher.resize(50, 60);
    // The starting size differs from the results of the rows, so a switcher that never resized
    // could not pass the rows that expect a new size.
    const QSize before = switcher.size();
    if (how == QLatin1String("polish")) {
        // The frame count set by name before the image, as forms do; polish fixes the size.
        switcher.setProperty("nSubImages", 17);
        switcher.setCombinedImage(colouredStrip(17, 32, 32));
        // Even with the frame count already known, setting the image must not resize the widget;
        // that waits for ensurePolished().
        QCOMPARE(switcher.size(), before);
        switcher.ensurePolished();
    } else {
        switcher.setCombinedImage(colouredStrip(17, 32, 32));
        if (how == QLatin1String("frames"))
            switcher.setnSubImages(17);
        else if (how == QLatin1String("categories")) {
            switcher.setnSubImages(17);
            switcher.setnImageCategories(2);
        }
    }
    QCOMPARE(switcher.size(), size.isValid() ? size : before);
}

void TestPixmapSwitcher::toggleCyclesThroughTheFrames()
{
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(colouredStrip(3, 20, 10));
    switcher.setnSubImages(3);
    // The spy is attached after the strip and the frame count are set, so it counts the toggles
    // alone.
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    switcher.toggleImage();
    switcher.toggleImage();
    QCOMPARE(shownColour(switcher), QColor(Qt::blue));
    // The third toggle leaves the last frame, 2, and must wrap to 0 rather than go on to 3.
    switcher.toggleImage();
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
    QCOMPARE(changed.at(2).at(0).toInt(), 0);
    QCOMPARE(shownColour(switcher), QColor(Qt::red));
}

void TestPixmapSwitcher::indicesOutsideTheFramesOrCurrentChangeNothing_data()
{
    QTest::addColumn<int>("index");
    // Choosing the frame already shown counts as no change: it returns -1 and stays silent, just
    // like an index outside the frames.
    QTest::newRow("the current frame") << 1;
    QTest::newRow("one past the last") << 3;
    QTest::newRow("far beyond") << 1000;
    QTest::newRow("minus one") << -1;
    // The smallest int, -2147483648. Multiplying it by a frame height would overflow, so the range
    // check has to come before any offset is worked out.
    QTest::newRow("most negative") << int(0x80000000);
}

void TestPixmapSwitcher::indicesOutsideTheFramesOrCurrentChangeNothing()
{
    QFETCH(int, index);
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(colouredStrip(3, 20, 10));
    switcher.setnSubImages(3);
    // Frame 1 is neither the initial frame nor the last, so a fall back to 0 or a clamp to 2 would
    // be visible in the checks below.
    switcher.setCurrentImage(1);
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    QCOMPARE(switcher.setCurrentImage(index), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(switcher.getCurrentImageID(), 1);
    QCOMPARE(shownColour(switcher), QColor(Qt::green));
}

void TestPixmapSwitcher::tabAreaSelectsTheFrameByPosition_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("frame"); // -1: nothing selected
    // Area x 10..109, y 0..19, 4 frames: slots of 25 pixels.
    QTest::newRow("x 60") << QPoint(60, 5) << 2;
    // The slot is (x - 10) / 25 in integer division: x 11 gives 0, x 60 gives 2 and x 108 gives 98
    // / 25 = 3.
    QTest::newRow("first slot") << QPoint(11, 5) << 0;
    QTest::newRow("last slot") << QPoint(108, 5) << 3;
    // The first pixel of slot 1: (35 - 10) / 25 is exactly 1, so a slot owns its left edge.
    QTest::newRow("slot edge x 35") << QPoint(35, 5) << 1;
    QTest::newRow("left border") << QPoint(10, 5) << -1;
    // The area's last column, since 10 + 100 - 1 = 109. The outermost pixels of the area do not
    // select, although they belong to the rectangle.
    QTest::newRow("right border") << QPoint(109, 5) << -1;
    QTest::newRow("top border") << QPoint(60, 0) << -1;
    QTest::newRow("outside") << QPoint(5, 5) << -1;
}

void TestPixmapSwitcher::tabAreaSelectsTheFrameByPosition()
{
    QFETCH(QPoint, press);
    QFETCH(int, frame);
    CPixmapSwitcher switcher;
    // The widget becomes 120 x 20, wider than the tab area, so that the presses at x 5 and at the
    // borders still land on the widget.
    switcher.setCombinedImage(colouredStrip(4, 120, 20));
    switcher.setnSubImages(4);
    switcher.setTabbed(true);
    switcher.setTabArea(QRect(10, 0, 100, 20));
    switcher.show();
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    pressAt(&switcher, press);
    if (frame < 0) {
        QCOMPARE(changed.count(), 0);
        QCOMPARE(switcher.getCurrentImageID(), 0);
    } else {
        QCOMPARE(switcher.getCurrentImageID(), frame);
        QCOMPARE(changed.count(), frame == 0 ? 0 : 1); // frame 0 is already shown
    }
}

void TestPixmapSwitcher::pressesOutsideTabModeSelectNothing()
{
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(colouredStrip(4, 120, 20));
    switcher.setnSubImages(4);
    // The area alone must not be enough: the press at (60, 5) is the one that selects frame 2 once
    // tab mode is on.
    switcher.setTabArea(QRect(10, 0, 100, 20));
    switcher.show();
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    pressAt(&switcher, QPoint(60, 5));
    QCOMPARE(changed.count(), 0);
    // Tab mode with the area never set: nothing is inside it.
    switcher.setTabbed(true);
    switcher.setTabArea(QRect());
    pressAt(&switcher, QPoint(60, 5));
    QCOMPARE(changed.count(), 0);
}

void TestPixmapSwitcher::paletteModeMakesTheFrameTheBackground()
{
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(colouredStrip(3, 20, 10));
    switcher.setnSubImages(3);
    // Palette mode is switched on while frame 0 is current, so the later change to frame 2 has to
    // renew the background brush as well.
    switcher.setUsesPalleteBitmap(true);
    switcher.setCurrentImage(2);
    const QBrush background = switcher.palette().brush(switcher.backgroundRole());
    // The texture must be a single frame of 20 x 10 and not the whole strip of 20 x 30.
    QCOMPARE(background.texture().size(), QSize(20, 10));
    QCOMPARE(background.texture().toImage().pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(shownColour(switcher), QColor(Qt::blue));
}

void TestPixmapSwitcher::missingOrIllSizedStripIsSafe_data()
{
    QTest::addColumn<QPixmap>("image");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("categories");
    QTest::addColumn<QSize>("size"); // invalid: the size stays
    QTest::newRow("no image") << QPixmap() << 3 << 1 << QSize();
    QTest::newRow("no frames") << colouredStrip(3, 20, 10) << 0 << 1 << QSize();
    QTest::newRow("negative frames") << colouredStrip(3, 20, 10) << -2 << 1 << QSize();
    QTest::newRow("no categories") << colouredStrip(3, 20, 10) << 3 << 0 << QSize();
    // Two pixel rows over three frames give an integer height of 2 / 3 = 0, so there is no frame
    // to show.
    QTest::newRow("fewer rows than frames") << colouredStrip(1, 20, 2) << 3 << 1 << QSize();
    // Likewise across: 2 pixels over 4 categories give a width of 0.
    QTest::newRow("more columns than pixels") << colouredStrip(3, 2, 10) << 3 << 4 << QSize();
    // A height that does not divide: whole frames of the integer height, the rest unused.
    QTest::newRow("height not a multiple") << colouredStrip(1, 20, 31) << 3 << 1 << QSize(20, 10);
}

void TestPixmapSwitcher::missingOrIllSizedStripIsSafe()
{
    QFETCH(QPixmap, image);
    QFETCH(int, frames);
    QFETCH(int, categories);
    QFETCH(QSize, size);
    CPixmapSwitcher switcher;
    switcher.resize(40, 40);
    switcher.setCombinedImage(image);
    switcher.setnImageCategories(categories);
    switcher.setnSubImages(frames);
    switcher.ensurePolished();
    QCOMPARE(switcher.size(), size.isValid() ? size : QSize(40, 40));
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    switcher.toggleImage();
    // The frame count used as an index is one past the last frame, or 0 or -2 in the rows without
    // usable frames.
    switcher.setCurrentImage(frames);
    switcher.setTabbed(true);
    switcher.setTabArea(QRect(0, 0, 40, 40));
    switcher.show();
    pressAt(&switcher, QPoint(20, 20));
    switcher.setUsesPalleteBitmap(true);
    switcher.setCurrentImage(1);
    QVERIFY(!switcher.grab().isNull());
    QVERIFY(switcher.getCurrentImageID() >= 0);
    // With 0 or -2 frames the bound becomes 1, so the index has to be 0.
    QVERIFY(switcher.getCurrentImageID() < std::max(frames, 1));
    // With no frames or a negative count, no index can meet both conditions, so in those rows a
    // single emission already fails the test.
    for (const QList<QVariant>& emission : changed)
        QVERIFY(emission.at(0).toInt() >= 0 && emission.at(0).toInt() < frames);
}

void TestPixmapSwitcher::frameCountShrinkingBelowTheCurrentFrame()
{
    CPixmapSwitcher switcher;
    switcher.setCombinedImage(colouredStrip(4, 20, 10));
    switcher.setnSubImages(4);
    switcher.setCurrentImage(3);
    // The strip is 40 rows high, so two frames make it 20 rows each. The current index 3 now lies
    // beyond the last frame, 1.
    switcher.setnSubImages(2);
    QCOMPARE(switcher.size(), QSize(20, 20));
    // With the index out of range nothing of the strip may be drawn, so the pixel matches none of
    // its colours.
    for (const QColor& colour : kColours)
        QVERIFY(shownColour(switcher, 5, 5) != colour);
    QSignalSpy changed(&switcher, &CPixmapSwitcher::indexChanged);
    // From the stale index 3 the toggle must land on 0, not on 4, and announce it.
    switcher.toggleImage();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    QCOMPARE(shownColour(switcher, 5, 5), QColor(Qt::red)); // frame 0: the strip's top 20 rows
}

void TestPixmapSwitcher::propertiesSetByName()
{
    CPixmapSwitcher switcher;
    // setProperty() returns true only for a property declared with Q_PROPERTY; a misspelt name
    // would create a dynamic property and return false. The strip is 20 x 20: 2 columns of 10 and
    // 4 rows of 5.
    QVERIFY(switcher.setProperty("combinedImage", colouredStrip(4, 10, 5, 2)));
    QVERIFY(switcher.setProperty("nSubImages", 4));
    QVERIFY(switcher.setProperty("nImageCategories", 2));
    QVERIFY(switcher.setProperty("tabbed", true));
    QVERIFY(switcher.setProperty("tabArea", QRect(1, 2, 3, 4)));
    QVERIFY(switcher.setProperty("usesPalleteBitmap", false));
    QCOMPARE(switcher.size(), QSize(10, 5));
    QCOMPARE(switcher.nSubImages(), 4);
    QCOMPARE(switcher.nImageCategories(), 2);
    QVERIFY(switcher.tabbed());
    QCOMPARE(switcher.tabArea(), QRect(1, 2, 3, 4));
    QVERIFY(!switcher.usesPalleteBitmap());
}

void TestPixmapSwitcher::toggleVisibleShowsAHiddenSwitcher()
{
    QWidget window;
    // The window is the parent and deletes the switcher when it goes out of scope.
    auto* switcher = new CPixmapSwitcher(&window);
    window.show();
    switcher->hide();
    switcher->toggleVisible();
    QVERIFY(switcher->isVisible());
    switcher->toggleVisible();
    // isHidden() asks for the widget's own hidden state, which would not be set merely because a
    // parent is invisible.
    QVERIFY(switcher->isHidden());
}

// Expands to main(), which creates the application object and runs the slots. The .moc include
// below it is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPixmapSwitcher)
#include "tst_pixmapswitcher.moc"
