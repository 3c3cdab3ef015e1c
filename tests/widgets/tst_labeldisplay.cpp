// The value label: normal and alternative texts with the delayed return, the unit dropped from
// a text, the disabled and focused looks (also with a strip image of the wrong size), and the
// number entry with a format that printf could not take.

#include "labeldisplay.h"
#include "numedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the renderings of the look.
class CountingLabel : public CLabelDisplay {
public:
    using CLabelDisplay::CLabelDisplay;
    int renders = 0;
    void repaintScreenPrimitive(QPainter& painter) override
    {
        // Counted before the base class draws. sameTextRendersOnce compares this number before and
        // after a setText to tell a new rendering from a reused one.
        ++renders;
        CLabelDisplay::repaintScreenPrimitive(painter);
    }
};

// A label of 200 x 50 with big bold text on a black panel in a shown window.
struct Panel {
    QWidget window;
    // The window owns the label. It has to be declared before the label, since members are
    // initialised in the order of declaration and the label needs its parent.
    CLabelDisplay* label = new CLabelDisplay(&window, "value");

    Panel()
    {
        // Black and cyan are the colours the tests search for in the rendered look, so changing
        // them here means changing the expected values too.
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, QColor(0, 255, 255));
        label->setPalette(palette);
        QFont font = label->font();
        // Thick strokes hold pixels in the pure text colour. Small text could consist of smoothed
        // edges only, in mixed colours, and hasColour looks for an exact match.
        font.setPixelSize(30);
        font.setBold(true);
        label->setFont(font);
        label->setGeometry(0, 0, 200, 50);
        label->setText(QStringLiteral("MMM"));
        window.resize(220, 70);
        window.show();
    }

    // RGB32 has no transparency, so the pixel colours can be compared directly with opaque ones.
    QImage look() { return label->erasePixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

// A strip of frames of 200 x 50 pixels, frame i in colours[i].
QPixmap strip(const QList<QColor>& colours)
{
    // Two colours give an image 100 high, with the second frame in rows 50 to 99. An empty list
    // would give a null pixmap, so disabledLook calls this only when there are frames.
    QPixmap image(200, 50 * int(colours.size()));
    QPainter painter(&image);
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(0, 50 * i, 200, 50, colours.at(i));
    return image;
}

bool hasColour(const QImage& image, QRgb colour)
{
    // The mask drops the alpha byte, so only red, green and blue are compared. One exact match is
    // enough.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// The pixels that differ from the fill: none means no text was drawn.
int pixelsOtherThan(const QImage& image, QRgb fill)
{
    // Smoothed edge pixels count as well, so a result of 0 rules out even faint traces of text.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (fill & 0xFFFFFF))
                ++count;
    return count;
}

} // namespace

class TestLabelDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The delay is static and thus shared by the labels of the whole program. With 0 the return is
    // still left to the event loop, but the tests need not wait for it.
    void init() { CLabelDisplay::setAltDisplayDelay(0); }
    // Puts a delay of 700 in force once the last test has run, since the static value outlives the
    // labels.
    void cleanupTestCase() { CLabelDisplay::setAltDisplayDelay(700); }

    void constructionCentresAndTakesClickFocus();
    void sameTextRendersOnce();
    void textNoUnit_data();
    void textNoUnit();
    void alternativeTextReturnsAfterTheDelay();
    void nestedAlternativeDisplays();
    void endsWithoutBeginsChangeNothing();
    void disabledLook_data();
    void disabledLook();
    void enabledLookWithBadStrip_data();
    void enabledLookWithBadStrip();
    void focusTint_data();
    void focusTint();
    void inverseColoursOnFocus();
    void numberEntry_data();
    void numberEntry();
    void numberEntryInactiveUnlessEditable();
};

void TestLabelDisplay::constructionCentresAndTakesClickFocus()
{
    CLabelDisplay label(nullptr, "caption");
    QCOMPARE(label.objectName(), QStringLiteral("caption"));
    QCOMPARE(label.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(label.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // Setting a focus colour also widens the policy from click only to click and tab.
    label.setFocusColor(QColor(155, 255, 255));
    QCOMPARE(label.focusPolicy(), Qt::StrongFocus);
}

void TestLabelDisplay::sameTextRendersOnce()
{
    QWidget window;
    auto* label = new CountingLabel(&window, "value");
    label->resize(60, 20);
    window.show();
    label->setText(QStringLiteral("64"));
    // Asking for the look makes sure that a rendering put off until it is needed has happened
    // before the count is read.
    label->erasePixmap();
    const int renders = label->renders;
    label->setText(QStringLiteral("64"));
    label->erasePixmap();
    QCOMPARE(label->renders, renders);
    label->setText(QStringLiteral("65"));
    label->erasePixmap();
    // One more exactly: a changed text must render, and asking for the look afterwards must not
    // render a second time.
    QCOMPARE(label->renders, renders + 1);
}

void TestLabelDisplay::textNoUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The last two characters are taken as the unit, whatever they are: "12dB" leaves "12" and
    // "ms" leaves nothing. A text shorter than two characters is kept whole, so "7" stays "7".
    QTest::newRow("four characters") << "12dB" << "12";
    QTest::newRow("two characters") << "ms" << "";
    QTest::newRow("one character") << "7" << "7";
    QTest::newRow("empty") << "" << "";
}

void TestLabelDisplay::textNoUnit()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    CLabelDisplay label;
    // Gives the label a text to lose. Otherwise the rows that expect an empty text would pass even
    // if setTextNoUnit did nothing.
    label.setText(QStringLiteral("before"));
    label.setTextNoUnit(text);
    QCOMPARE(label.text(), shown);
}

void TestLabelDisplay::alternativeTextReturnsAfterTheDelay()
{
    CLabelDisplay label;
    label.setText(QStringLiteral("Cutoff"));
    label.altDisplayBegin();
    // Several texts in one display, because the saved normal text must survive each of them and
    // not be replaced by the one before.
    label.setText(QStringLiteral("1"));
    label.setText(QStringLiteral("2"));
    label.setText(QStringLiteral("3"));
    QCOMPARE(label.text(), QStringLiteral("3"));
    label.altDisplayEnd();
    // Until the delay has run out the last dragged value stays.
    QCOMPARE(label.text(), QStringLiteral("3"));
    // The end alone does not lower the count; that happens together with the delayed return.
    QCOMPARE(label.alternativeCount(), 1);
    // QTRY_COMPARE runs the event loop while it waits, which the delayed return needs. A plain
    // compare would still see "3" here.
    QTRY_COMPARE(label.text(), QStringLiteral("Cutoff"));
    QCOMPARE(label.alternativeCount(), 0);
    // Later texts are normal texts again.
    label.setText(QStringLiteral("Resonance"));
    QCOMPARE(label.text(), QStringLiteral("Resonance"));
}

void TestLabelDisplay::nestedAlternativeDisplays()
{
    CLabelDisplay label;
    label.setText(QStringLiteral("Cutoff"));
    label.altDisplayBegin();
    label.setText(QStringLiteral("10"));
    label.altDisplayBegin();
    label.setText(QStringLiteral("20"));
    label.altDisplayEnd();
    // Two begins and one end: the count goes from 2 to 1 once the delayed return has run.
    QTRY_COMPARE(label.alternativeCount(), 1);
    // One display is still open: its text stays and new texts are alternative ones.
    QCOMPARE(label.text(), QStringLiteral("20"));
    label.setText(QStringLiteral("30"));
    QCOMPARE(label.text(), QStringLiteral("30"));
    label.altDisplayEnd();
    // Only at 0 does the normal text come back, and it is "Cutoff" from before the outer display,
    // not the "10" shown when the inner one began.
    QTRY_COMPARE(label.alternativeCount(), 0);
    QCOMPARE(label.text(), QStringLiteral("Cutoff"));
}

void TestLabelDisplay::endsWithoutBeginsChangeNothing()
{
    CLabelDisplay label;
    label.setText(QStringLiteral("Cutoff"));
    label.altDisplayEnd();
    // Gives a return that the stray end might have started the chance to run before the label is
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(label.alternativeCount(), 0);
    QCOMPARE(label.text(), QStringLiteral("Cutoff"));

    // A second end while the first is pending: the count stops at 0, so the next display
    // still takes its texts apart from the normal one.
    label.altDisplayBegin();
    label.setText(QStringLiteral("5"));
    label.altDisplayEnd();
    // Two ends now stand against a single begin, so two delayed returns may be waiting when the
    // event loop runs.
    label.altDisplayEnd();
    QTRY_COMPARE(label.text(), QStringLiteral("Cutoff"));
    // The text is already back after the first return. Running the events again lets a second one
    // take effect before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(label.alternativeCount(), 0);
    // Calls the delayed step directly at a count of 0. If it went to -1, the next begin would only
    // bring it back to 0 and "6" would be stored as the normal text.
    label.handle_altDisplayEnd();
    QCOMPARE(label.alternativeCount(), 0);
    label.altDisplayBegin();
    label.setText(QStringLiteral("6"));
    label.altDisplayEnd();
    QTRY_COMPARE(label.text(), QStringLiteral("Cutoff"));
}

void TestLabelDisplay::disabledLook_data()
{
    QTest::addColumn<QList<QColor>>("frames");
    QTest::addColumn<bool>("greyOnDisable");
    QTest::addColumn<QColor>("fill");
    // The fill for a disabled label that has no frame of its own for this state. A strip with one
    // frame counts as such: the rows with a single red frame expect this colour, not red.
    const QColor disabledFill(52, 54, 63);
    QTest::newRow("no strip, grey text") << QList<QColor>{} << true << disabledFill;
    QTest::newRow("no strip, no text") << QList<QColor>{} << false << disabledFill;
    QTest::newRow("one frame, grey text") << QList<QColor>{Qt::red} << true << disabledFill;
    QTest::newRow("one frame, no text") << QList<QColor>{Qt::red} << false << disabledFill;
    QTest::newRow("two frames: the last") << QList<QColor>{Qt::red, Qt::blue} << true
                                          << QColor(Qt::blue);
    QTest::newRow("three frames: the last")
        << QList<QColor>{Qt::red, Qt::green, Qt::darkBlue} << false << QColor(Qt::darkBlue);
}

void TestLabelDisplay::disabledLook()
{
    QFETCH(QList<QColor>, frames);
    QFETCH(bool, greyOnDisable);
    QFETCH(QColor, fill);
    Panel panel;
    if (!frames.isEmpty()) {
        panel.label->setcombinedImage(strip(frames));
        panel.label->setnSubImages(int(frames.size()));
    }
    // With the flag on, a disabled label draws its text in grey 128, 128, 128; with it off, no
    // text is drawn at all.
    panel.label->setGreyOnDisable(greyOnDisable);
    panel.label->setEnabled(false);
    const QImage look = panel.look();
    QCOMPARE(look.pixelColor(0, 0), fill);
    // The opposite corner of the 200 x 50 label, so that the fill is known to reach across the
    // whole area.
    QCOMPARE(look.pixelColor(199, 49), fill);
    if (greyOnDisable)
        QVERIFY(hasColour(look, qRgb(128, 128, 128)));
    else
        QCOMPARE(pixelsOtherThan(look, fill.rgb()), 0);
}

void TestLabelDisplay::enabledLookWithBadStrip_data()
{
    QTest::addColumn<int>("stripHeight");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("disabledFill");
    const QColor disabledFill(52, 54, 63);
    // 50 rows in 2 frames give 25 rows each. Both are red, so the enabled and the disabled look
    // have the same fill.
    QTest::newRow("a good strip") << 50 << 2 << QColor(Qt::red) << QColor(Qt::red);
    // 10 rows divided by 20 frames give a frame height of 0, so there is nothing to draw from the
    // strip.
    QTest::newRow("more frames than rows") << 10 << 20 << QColor(Qt::black) << disabledFill;
    // A count of 0 cannot serve as a divisor for the frame height, so it has to be caught before
    // the strip is cut.
    QTest::newRow("no frames") << 50 << 0 << QColor(Qt::black) << disabledFill;
    QTest::newRow("negative frame count") << 50 << -3 << QColor(Qt::black) << disabledFill;
    // A height of 0 makes the test leave the pixmap null, although the frame count of 1 would be
    // usable.
    QTest::newRow("no strip") << 0 << 1 << QColor(Qt::black) << disabledFill;
}

// A strip that cannot be cut into its frames is left out: the label shows its plain fill.
void TestLabelDisplay::enabledLookWithBadStrip()
{
    QFETCH(int, stripHeight);
    QFETCH(int, frames);
    QFETCH(QColor, fill);
    QFETCH(QColor, disabledFill);
    Panel panel;
    QPixmap image;
    if (stripHeight > 0) {
        image = QPixmap(200, stripHeight);
        image.fill(Qt::red);
    }
    panel.label->setcombinedImage(image);
    panel.label->setnSubImages(frames);
    QImage look = panel.look();
    QCOMPARE(look.pixelColor(0, 0), fill);
    // The text must appear in each row, as a strip that is left out affects the background only.
    QVERIFY(hasColour(look, qRgb(0, 255, 255)));
    // The same label is disabled after its look has been rendered once, so this also checks that
    // the change of state leads to a new look.
    panel.label->setEnabled(false);
    look = panel.look();
    QCOMPARE(look.pixelColor(0, 0), disabledFill);
}

void TestLabelDisplay::focusTint_data()
{
    QTest::addColumn<QColor>("own");
    QTest::addColumn<QColor>("focus");
    QTest::addColumn<QColor>("tinted");
    // RGB 155, 255, 255 is hue 180, saturation 100, value 255.
    QTest::newRow("grey takes the focus saturation")
        << QColor::fromHsv(0, 0, 200) << QColor(155, 255, 255) << QColor::fromHsv(180, 100, 200);
    // In these rows the hue comes from the focus colour and the value from the own colour. Only
    // the saturation is mixed, and full saturation cannot rise further.
    QTest::newRow("saturated stays saturated")
        << QColor::fromHsv(0, 255, 255) << QColor(155, 255, 255) << QColor::fromHsv(180, 255, 255);
    // The expected saturation agrees with 100 + 128 * 155 / 255 = 177, rounded down: the own
    // saturation moves the result from the focus colour's 100 up towards 255.
    QTest::newRow("half saturation") << QColor::fromHsv(300, 128, 90) << QColor(155, 255, 255)
                                     << QColor::fromHsv(180, 177, 90);
    // Value 0 is black whatever the hue is, yet hue 180 and saturation 100 are still expected in
    // the result.
    QTest::newRow("black stays black") << QColor(0, 0, 0) << QColor(155, 255, 255)
                                       << QColor::fromHsv(180, 100, 0);
}

void TestLabelDisplay::focusTint()
{
    QFETCH(QColor, own);
    QFETCH(QColor, focus);
    QFETCH(QColor, tinted);
    // Both sides are brought to HSV because QColor's comparison also looks at the colour model. In
    // RGB the row for black could not show a wrong hue.
    QCOMPARE(CLabelDisplay::focusTint(own, focus).toHsv(), tinted.toHsv());
}

void TestLabelDisplay::inverseColoursOnFocus()
{
    Panel panel;
    panel.label->setFocusColor(QColor(155, 255, 255));
    panel.label->setInverseColorOnFocus(true);
    // setFocus gives the label the focus only in an active window, so the test waits for that
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&panel.window));
    panel.label->setFocus();
    QVERIFY(panel.label->hasFocus());
    QImage look = panel.look();
    // Inverse colours fill the label with the focus colour and draw the text in the panel's black.
    // The normal cyan must then be gone completely.
    QCOMPARE(look.pixelColor(0, 0), QColor(155, 255, 255));
    QVERIFY(hasColour(look, qRgb(0, 0, 0)));
    QVERIFY(!hasColour(look, qRgb(0, 255, 255)));

    // Without the inverse colours the black panel takes the focus hue at its own value.
    panel.label->setInverseColorOnFocus(false);
    // The flag changes while the label keeps its focus, so the look is asked to be made anew
    // before it is read.
    panel.label->updateErasePixmap();
    look = panel.look();
    QCOMPARE(look.pixelColor(0, 0), QColor(0, 0, 0));
    // The cyan text already has hue 180 and full saturation, so the tint leaves it as it is.
    QVERIFY(hasColour(look, qRgb(0, 255, 255)));

    panel.label->clearFocus();
    look = panel.look();
    QCOMPARE(look.pixelColor(0, 0), QColor(0, 0, 0));
}

void TestLabelDisplay::numberEntry_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // In each row the label shows "12.5dB", and the editor opens with the number without its unit.
    QTest::newRow("no format") << "" << "12.5";
    QTest::newRow("two decimals") << "%.2f" << "12.50";
    // A format is used only if it takes exactly one floating-point number. Handing a double to
    // "%s" or "%d" is undefined in printf, so such formats fall back to the plain number.
    QTest::newRow("a text conversion") << "%s" << "12.5";
    QTest::newRow("an integer conversion") << "%d" << "12.5";
    QTest::newRow("two conversions") << "%f%f" << "12.5";
    QTest::newRow("a lone percent sign") << "%.2f%" << "12.5";
}

void TestLabelDisplay::numberEntry()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    Panel panel;
    panel.label->setText(QStringLiteral("12.5dB"));
    panel.label->setEditable(true);
    panel.label->setEditFormat(format);
    QSignalSpy values(panel.label, &CLabelDisplay::valueChanged);
    QTest::mouseDClick(panel.label, Qt::LeftButton);
    NS_Utilities::CNumEdit* editor = panel.label->numberEditor();
    QVERIFY(editor);
    QCOMPARE(editor->editBox()->text(), shown);
    // A second double click while the entry is open must keep the same editor, not open another
    // one over it.
    QTest::mouseDClick(panel.label, Qt::LeftButton);
    QCOMPARE(panel.label->numberEditor(), editor);

    // Typing is skipped: the text is put into the box and acceptInput called as the end of the
    // entry. This must send valueChanged once, with the number as a double.
    editor->editBox()->setText(QStringLiteral("7.25"));
    editor->acceptInput();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toDouble(), 7.25);
}

void TestLabelDisplay::numberEntryInactiveUnlessEditable()
{
    Panel panel;
    QTest::mouseDClick(panel.label, Qt::LeftButton);
    QCOMPARE(panel.label->numberEditor(), nullptr);
}

QTEST_MAIN(TestLabelDisplay)
#include "tst_labeldisplay.moc"
