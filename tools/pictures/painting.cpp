/*
 * Paints one picture entry into an image that holds its frames as equal cells stacked from top to
 * bottom. drawPicture walks the frames, clips the painter to each cell and hands it to the routine
 * for the entry's kind, turning the frame number into what differs between frames: a knob's
 * fraction, a button state or an item of the label's list. The routines share one palette and one
 * font helper, and build up their shapes from back to front, so the order of their drawing calls
 * matters. They leave pen, brush, font and transform changed; drawPicture saves and restores the
 * painter around each frame to undo that. Page backgrounds also take a panel drawing of sections
 * and captions computed elsewhere from the form's rows.
 */
#include "painting.h"

#include "drumkeypanel.h"
#include "normalelementpanel.h"
#include "panellayout.h"
#include "voicelfopanel.h"
#include "voiceeditrows.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace NS_Pictures {
namespace {

// The panel palette. The controls' own colours are black backgrounds, cyan texts and the focus
// colour; the pictures are drawn to sit with them.
const QColor kPanel(28, 30, 36);
const QColor kPanelLight(40, 43, 51);
const QColor kEdge(78, 84, 98);
const QColor kShadow(10, 11, 14);
const QColor kMuted(128, 134, 148);
const QColor kCyan(0, 255, 255);
const QColor kFocus(155, 255, 255);
// Serves where full cyan would be too strong: a knob's unfilled scale, tool glyph bodies, the rule
// under a page header. drawEffectBlock takes it darker still: darker(200) halves the brightness,
// giving about (0, 46, 52).
const QColor kCyanDim(0, 92, 104);
const QColor kWell(19, 20, 25);
const QColor kCaption(150, 158, 172);
// The band with the page's title, above the form's first controls.
constexpr int kHeaderHeight = 12;

// The size is in pixels, not points, so text keeps its height in the picture whatever resolution
// the paint device reports. Qt refuses sizes of zero or less, so callers that compute a size must
// keep it at 1 or more.
QFont panelFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The knob's travel: from 225 degrees (lower left) clockwise through the top to -45 degrees.
constexpr double kStartDegrees = 225.0;
// The sweep is subtracted from the start because Qt's angles grow anticlockwise. Half travel is
// 225 - 135 = 90 degrees, straight up; full travel is 225 - 270 = -45.
constexpr double kSweepDegrees = 270.0;

// The fraction runs from 0 to 1 and is not clamped here. The shorter side of the cell sets the
// size and the knob is centred, so a cell that is not square still gets a round knob.
void drawKnob(QPainter& p, const QRectF& cell, double fraction)
{
    const double side = std::min(cell.width(), cell.height());
    const QPointF centre = cell.center();
    // The inset of 1.5 keeps the outer half of the 2.6 wide shadow pen, 1.3, inside the cell; a
    // larger radius would have the scale cut off by the clip.
    const double arcRadius = side / 2.0 - 1.5;
    const QRectF arcRect(centre.x() - arcRadius, centre.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);

    // A recessed well behind the scale: the knob's outline is a clean disc, so that the mask a
    // control cuts from the panel colour is round and its grey (disabled) look is a plain disc.
    p.setPen(Qt::NoPen);
    p.setBrush(kWell);
    p.drawEllipse(centre, side / 2.0 - 0.5, side / 2.0 - 0.5);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kShadow, 2.6, Qt::SolidLine, Qt::FlatCap));
    // drawArc counts in sixteenths of a degree, with a negative span running clockwise: start
    // 3600, span -4320. The three arcs share one path and get different widths, so the 2.6 shadow
    // shows as a rim of half a pixel on both sides of the 1.6 scale.
    p.drawArc(arcRect, int(kStartDegrees * 16), int(-kSweepDegrees * 16));
    p.setPen(QPen(kCyanDim, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arcRect, int(kStartDegrees * 16), int(-kSweepDegrees * 16));
    if (fraction > 0.0) {
        p.setPen(QPen(kCyan, 2.0, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(arcRect, int(kStartDegrees * 16), int(-kSweepDegrees * fraction * 16));
    }

    // The body stays 3.5 inside the scale so that a ring of the well shows between them. The
    // radius is positive only for a side above 10: an app icon 16 pixels wide leaves the knob 12,
    // and so a body radius of 1.
    const double bodyRadius = arcRadius - 3.5;
    // The light comes from the upper left. The gradient's centre lies about 0.57 radii off the
    // middle, so the far rim is 1.57 radii away and the reach of 1.6 brings the darkest colour
    // just to the lower right edge.
    QRadialGradient body(centre - QPointF(bodyRadius * 0.35, bodyRadius * 0.45), bodyRadius * 1.6);
    body.setColorAt(0.0, QColor(104, 110, 124));
    body.setColorAt(0.55, QColor(58, 62, 72));
    body.setColorAt(1.0, QColor(24, 26, 31));
    p.setPen(QPen(kShadow, 1.0));
    p.setBrush(body);
    p.drawEllipse(centre, bodyRadius, bodyRadius);

    const double angle = qDegreesToRadians(kStartDegrees - kSweepDegrees * fraction);
    // The sine is negated because y grows downwards in the picture. Fraction 0 gives about (-0.71,
    // 0.71), the lower left, and fraction 0.5 gives (0, -1), the top, so the pointer ends where
    // the value arc ends.
    const QPointF direction(std::cos(angle), -std::sin(angle));
    p.setPen(QPen(kCyan, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + direction * (bodyRadius * 0.25), centre + direction * (bodyRadius * 0.92));
}

// The order is a contract: drawPicture casts frame % 3 to this type and drawButton uses the value
// as an index into kLooks. A new order here must be matched in the table and in whatever picks
// frames from the strips.
enum class ButtonState { Lit, Off, Tracking };

void drawButton(QPainter& p, const QRectF& cell, const QString& label, ButtonState state)
{
    // The half pixel inset puts the one pixel border on pixel centres; on whole coordinates
    // antialiasing would smear it over two rows.
    const QRectF face = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(2.5, face.height() / 4.0);
    // Lit: cyan glass; off: raised grey; tracking (held down): sunk, with the focus colour.
    struct ButtonLook {
        QColor top;
        QColor bottom;
        QColor border;
        QColor text;
    };
    // One row for each ButtonState, in the order of the enum. The tracking row runs from dark to
    // light where the off row runs from light to dark, and this reversal is what makes the held
    // button look sunk.
    static const ButtonLook kLooks[] = {
        {QColor(0, 112, 124), QColor(0, 56, 64), kCyan, kCyan},
        {QColor(66, 69, 80), QColor(40, 42, 50), kShadow, kMuted},
        {QColor(30, 32, 38), QColor(54, 58, 68), kFocus, kFocus},
    };
    const ButtonLook& look = kLooks[int(state)];
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, look.top);
    gradient.setColorAt(1.0, look.bottom);
    const QColor& border = look.border;
    const QColor& text = look.text;
    p.setPen(QPen(border, 1.0));
    p.setBrush(gradient);
    p.drawRoundedRect(face, radius, radius);
    // A faint white line just under the top border makes the off face look raised. It stops short
    // of the rounded corners by their radius at either end.
    if (state == ButtonState::Off) {
        p.setPen(QPen(QColor(255, 255, 255, 36), 1.0));
        p.drawLine(face.topLeft() + QPointF(radius, 1.0), face.topRight() + QPointF(-radius, 1.0));
    }

    const QStringList lines = label.split(QLatin1Char('\n'));
    // split returns at least one part, so the division is sound. In a cell 20 high, one line gets
    // 17, clamped to 10 and then drawn at 9; two lines get 17 / 2 = 8 each and are drawn at 8.
    const int linePixels = std::clamp(int(cell.height() - 3) / int(lines.size()), 7, 10);
    p.setFont(panelFont(linePixels - (lines.size() > 1 ? 0 : 1), true));
    p.setPen(text);
    // The on/off switch says what it is at: lit "ON", otherwise "OFF".
    QString shown = label;
    // The tracking frame counts as not lit, so a held switch reads "OFF" as well. The match is on
    // the whole label, and other labels show the same text in each state.
    if (label == QLatin1String("ON") && state != ButtonState::Lit)
        shown = QStringLiteral("OFF");
    p.drawText(cell, Qt::AlignCenter, shown);
}

// A lamp in the frame order of every two-state strip: lit, off, and the pressed look (lit,
// ringed in the focus colour).
void drawLamp(QPainter& p, const QRectF& cell, ButtonState state)
{
    const QPointF centre = cell.center();
    const double radius = std::min(cell.width(), cell.height()) / 2.0 - 0.5;
    p.setPen(Qt::NoPen);
    // This disc is the ring: the glass is painted over it with a radius one pixel smaller, leaving
    // a rim of one pixel in the focus colour or the shadow.
    p.setBrush(state == ButtonState::Tracking ? kFocus : kShadow);
    p.drawEllipse(centre, radius, radius);
    QRadialGradient glass(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    if (state == ButtonState::Off) {
        glass.setColorAt(0.0, QColor(48, 70, 76));
        glass.setColorAt(1.0, QColor(14, 24, 28));
    } else {
        glass.setColorAt(0.0, state == ButtonState::Tracking ? QColor(240, 255, 255) : kFocus);
        glass.setColorAt(0.5, kCyan);
        glass.setColorAt(1.0, QColor(0, 110, 120));
    }
    p.setBrush(glass);
    p.drawEllipse(centre, radius - 1.0, radius - 1.0);
}

// One effect block: a framed box with its letter.
void drawEffectBlock(QPainter& p, const QRectF& box, const QString& letter)
{
    // The cyan pen set for the border stays in force for the letter, since drawText takes its
    // colour from the pen.
    p.setPen(QPen(kCyan, 1.0));
    p.setBrush(kCyanDim.darker(200));
    p.drawRoundedRect(box, 2.0, 2.0);
    p.setFont(panelFont(int(std::min(box.height(), box.width()) * 0.6), true));
    p.drawText(box, Qt::AlignCenter, letter);
}

// The head points down whatever the line's direction, so `from` has to lie straight above `to`.
// The routine ends with no pen set: a caller that wants to draw more lines must do so first or set
// its pen again.
void drawArrowDown(QPainter& p, const QPointF& from, const QPointF& to)
{
    p.setPen(QPen(kCyan, 1.2));
    p.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to + QPointF(-3.0, -4.0));
    head.lineTo(to + QPointF(3.0, -4.0));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    p.drawPath(head);
}

// One connection of the definition set's list: "Parallel" puts A and B side by side into the
// output; "Ins A>B" and "Ins B>A" chain them in that order.
void drawRouting(QPainter& p, const QRectF& cell, const QString& connection)
{
    const QRectF area = cell.adjusted(2, 3, -2, -3);
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(kPanelLight);
    p.drawRoundedRect(area, 3.0, 3.0);
    const double x = area.center().x();
    const double boxSide = std::min(area.width() - 8.0, 18.0);
    const double top = area.top() + 6.0;
    const double bottom = area.bottom() - 4.0;
    // A '>' selects the chain; any other text, an empty one included, gets the parallel picture.
    // For "Ins A>B" the part before the sign is "Ins A", whose last character is A, and the first
    // character after the sign is B.
    if (connection.contains(QLatin1Char('>'))) {
        const QString first = connection.section(QLatin1Char('>'), 0, 0).right(1);
        const QString second = connection.section(QLatin1Char('>'), 1, 1).left(1);
        // Three equal gaps: above, between and below the boxes. In a cell 70 high and at least 30
        // wide, top to bottom spans 54, two boxes take 36 and each gap is 6.
        const double gap = (bottom - top - 2 * boxSide) / 3.0;
        const QRectF firstBox(x - boxSide / 2, top + gap, boxSide, boxSide);
        const QRectF secondBox(x - boxSide / 2, firstBox.bottom() + gap, boxSide, boxSide);
        drawArrowDown(p, QPointF(x, top - 2), firstBox.topLeft() + QPointF(boxSide / 2, -1));
        drawArrowDown(p, QPointF(x, firstBox.bottom()), secondBox.topLeft() + QPointF(boxSide / 2, -1));
        drawArrowDown(p, QPointF(x, secondBox.bottom()), QPointF(x, bottom + 2));
        drawEffectBlock(p, firstBox, first);
        drawEffectBlock(p, secondBox, second);
        return;
    }
    // The boxes stand two pixels apart around the centre line and shrink if the area is narrow: a
    // cell 34 wide has an area of 30, so each box is 12 and 2 pixels stay free at either side.
    const double half = std::min((area.width() - 6.0) / 2.0, boxSide);
    const double boxTop = area.center().y() - half / 2;
    const QRectF left(x - half - 1.0, boxTop, half, half);
    const QRectF right(x + 1.0, boxTop, half, half);
    // The plain lines come before the arrows because they share this pen, which drawArrowDown
    // replaces. The blocks come last so that they cover the line ends.
    p.setPen(QPen(kCyan, 1.2));
    p.drawLine(QPointF(x, top - 2), QPointF(x, boxTop - 8));
    p.drawLine(QPointF(left.center().x(), boxTop - 8), QPointF(right.center().x(), boxTop - 8));
    p.drawLine(QPointF(left.center().x(), left.bottom()), QPointF(left.center().x(), left.bottom() + 8));
    p.drawLine(QPointF(right.center().x(), right.bottom()), QPointF(right.center().x(), right.bottom() + 8));
    p.drawLine(QPointF(left.center().x(), left.bottom() + 8), QPointF(right.center().x(), left.bottom() + 8));
    drawArrowDown(p, QPointF(left.center().x(), boxTop - 8), QPointF(left.center().x(), boxTop - 1));
    drawArrowDown(p, QPointF(right.center().x(), boxTop - 8), QPointF(right.center().x(), boxTop - 1));
    drawArrowDown(p, QPointF(x, left.bottom() + 8), QPointF(x, bottom + 2));
    drawEffectBlock(p, left, QStringLiteral("A"));
    drawEffectBlock(p, right, QStringLiteral("B"));
}

// One voice category: its short name from the definition set's list, in a tile; frame 0 is
// "no category".
void drawCategory(QPainter& p, const QRectF& cell, int frame, int frames, const QString& name)
{
    const QRectF tile = cell.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(frame == 0 ? kEdge : kCyanDim, 1.0));
    p.setBrush(frame == 0 ? kPanelLight : QColor(12, 30, 36));
    p.drawRoundedRect(tile, 3.0, 3.0);
    if (frame > 0) {
        // A meter along the bottom marks the category's place in the list.
        const double width = (tile.width() - 6.0) * frame / std::max(1, frames - 1);
        // The meter grows with the frame number and fills the tile's inner width on the last
        // frame: of 17 frames, frame 8 gets half and frame 16 all of it.
        p.setPen(Qt::NoPen);
        p.setBrush(kCyanDim);
        p.drawRect(QRectF(tile.left() + 3.0, tile.bottom() - 5.0, width, 2.0));
    }
    p.setPen(frame == 0 ? kMuted : kCyan);
    p.setFont(panelFont(14, true));
    // The name is lifted by three pixels to stay clear of the meter; frame 0 is lifted too, so the
    // text does not jump between frames.
    p.drawText(tile.adjusted(0, -3, 0, -3), Qt::AlignCenter, name);
}

// The keyboard's geometry: 52 white keys of 10 pixels from note 21 to note 108; black keys
// narrow the white keys' upper parts by the widths below.
struct KeyShape {
    bool black;
    // For a black key, how far it reaches to the left of the boundary between its two white
    // neighbours; the next field is its reach to the right. Each black key in the table adds up to
    // 7 pixels.
    int left;
    int right;
};
// Indexed by note % 12, starting at C. The second entry, C sharp, lies 5 pixels over C and 2 over
// D.
constexpr KeyShape kKeyShapes[12] = {{false, 0, 4}, {true, 5, 2}, {false, 2, 3}, {true, 3, 4},
                                     {false, 4, 0}, {false, 0, 4}, {true, 5, 2}, {false, 2, 4},
                                     {true, 4, 3}, {false, 3, 3}, {true, 3, 4}, {false, 4, 0}};

// An octave is seven white keys, 70 pixels. The extra 1 above semitone 4 makes up for the missing
// black key between E and F. Note 21 gives 0 - 50 + 50 = 0 and note 108 gives 560 - 50 = 510, so
// the last key ends at 520. A black key gets the edge of the white key on its left.
int keyLeftEdge(int note)
{
    const int semitone = note % 12;
    const int whiteIndex = (semitone + (semitone > 4 ? 1 : 0)) / 2;
    return 70 * (note / 12 - 1) - 50 + 10 * whiteIndex;
}

// Key positions count from the picture's origin, not from the cell, so the drawing fits a cell
// that starts at 0, 0. The white keys need a pass of their own before the black ones, or the next
// white key would paint over part of a black key.
void drawKeyboard(QPainter& p, const QRectF& cell)
{
    p.fillRect(cell, kShadow);
    for (int note = 21; note <= 108; ++note) {
        const KeyShape& shape = kKeyShapes[note % 12];
        if (shape.black)
            continue;
        const int x = keyLeftEdge(note);
        QLinearGradient ivory(0, 2, 0, cell.bottom());
        ivory.setColorAt(0.0, QColor(206, 210, 216));
        ivory.setColorAt(0.85, QColor(240, 242, 245));
        ivory.setColorAt(1.0, QColor(176, 180, 188));
        p.fillRect(QRect(x, 2, 9, int(cell.height()) - 2), ivory);
        p.fillRect(QRect(x + 9, 2, 1, int(cell.height()) - 2), QColor(90, 94, 104));
    }
    for (int note = 21; note <= 108; ++note) {
        const KeyShape& shape = kKeyShapes[note % 12];
        if (!shape.black)
            continue;
        const int x = keyLeftEdge(note);
        // Note 25, a C sharp, has its left white neighbour at x = 20, so the key starts at 20 + 10
        // - 5 = 25 and is 7 pixels wide.
        const QRect key(x + 10 - shape.left, 2, shape.left + shape.right, 20);
        QLinearGradient ebony(key.topLeft(), key.topRight());
        ebony.setColorAt(0.0, QColor(18, 19, 22));
        ebony.setColorAt(0.5, QColor(58, 60, 68));
        ebony.setColorAt(1.0, QColor(18, 19, 22));
        p.fillRect(key, ebony);
        // QRect's bottom() is the last row inside the rectangle, so bottom() - 2 with a height of
        // 3 darkens exactly the key's last three rows, its front edge.
        p.fillRect(QRect(key.left(), key.bottom() - 2, key.width(), 3), QColor(8, 8, 10));
    }
    // A felt strip above the keys, with the cyan line of the panel.
    p.fillRect(QRect(0, 0, int(cell.width()), 2), kCyanDim);
}

// The bold panel font at the largest size up to `pixels` (and down to 6) at which the text fits
// the width.
QFont fittingFont(const QString& text, int width, int pixels)
{
    QFont font = panelFont(pixels, true);
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font = panelFont(--pixels, true);
    return font;
}

// A titled section: a lighter plate with an edge; the title interrupts the top edge.
void drawSectionFrame(QPainter& p, const PanelFrame& frame)
{
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(frame.isWell ? kShadow : kPanelLight);
    p.drawRoundedRect(QRectF(frame.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4.0, 4.0);
    if (frame.title.isEmpty())
        return;
    const QRect band = frame.titleBand();
    // The 8 taken off here is the margin added back below, 4 pixels on either side of the title.
    // The font must be set before the width is measured, since p.fontMetrics() reports the
    // painter's current font.
    p.setFont(fittingFont(frame.title, band.width() - 8, 10));
    const int width = std::min(p.fontMetrics().horizontalAdvance(frame.title) + 8, band.width());
    const QRect titleRect(band.left(), band.top(), width, band.height());
    // Painting the title's background in the panel colour wipes out the frame's edge behind the
    // text, which is why the plate is drawn first.
    p.fillRect(titleRect, kPanel);
    p.setPen(kCyan);
    p.drawText(titleRect, Qt::AlignCenter, frame.title);
}

// A control's name in small type.
void drawCaption(QPainter& p, const PanelText& caption)
{
    // fittingFont stops at 6 pixels even if the text is still too wide. TextDontClip then lets the
    // caption run past its rectangle instead of being cut.
    p.setFont(fittingFont(caption.text, caption.rect.width(), kCaptionHeight - 1));
    p.setPen(kCaption);
    p.drawText(caption.rect, Qt::AlignCenter | Qt::TextDontClip, caption.text);
}

// A page's panel: the page's title in a header band, then the sections and captions that group
// and name the form's controls.
void drawBackground(QPainter& p, const QRect& cell, const QString& title, const PanelDrawing& panel)
{
    QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
    gradient.setColorAt(0.0, QColor(36, 39, 46));
    gradient.setColorAt(1.0, QColor(20, 22, 27));
    p.fillRect(cell, gradient);
    // Fine brushed lines give the metal its grain.
    for (int y = cell.top(); y <= cell.bottom(); y += 3)
        p.fillRect(QRect(cell.left(), y, cell.width(), 1), QColor(255, 255, 255, (y / 3) % 2 ? 5 : 9));
    const QRect header(cell.left(), cell.top(), cell.width(), kHeaderHeight);
    p.fillRect(header, QColor(14, 15, 19));
    p.fillRect(QRect(cell.left(), header.bottom() + 1, cell.width(), 1), kCyanDim);
    p.setFont(panelFont(10, true));
    p.setPen(kCyan);
    p.drawText(header.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.setPen(kMuted);
    p.setFont(panelFont(9, false));
    p.drawText(header.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("KT5/KT7 VOICE EDITOR"));
    // Frames are painted in list order, so a well that lies inside a section must follow it in the
    // list. Captions come after the frames so that no plate covers them. Both use their own
    // coordinates without adding the cell's position.
    for (const PanelFrame& frame : panel.frames)
        drawSectionFrame(p, frame);
    for (const PanelText& caption : panel.captions)
        drawCaption(p, caption);
    // Raised outer edge of the page.
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
}

void drawModuleIcon(QPainter& p, const QRectF& cell, bool lit)
{
    p.fillRect(cell, kPanel);
    p.setPen(QPen(lit ? kCyan : kEdge, 1.5));
    p.setBrush(kPanelLight);
    p.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 8.0, 8.0);
    if (lit) {
        drawKnob(p, cell.adjusted(10, 6, -10, -14), 0.7);
    } else {
        // The unlit knob is dimmed as a whole, and the opacity goes back to 1 before the text,
        // which would otherwise fade with it.
        p.setOpacity(0.45);
        drawKnob(p, cell.adjusted(10, 6, -10, -14), 0.0);
        p.setOpacity(1.0);
    }
    p.setFont(panelFont(10, true));
    p.setPen(lit ? kCyan : kMuted);
    p.drawText(QRectF(cell.left(), cell.bottom() - 16, cell.width(), 12), Qt::AlignCenter,
               QStringLiteral("KT5/7"));
}


// Tool bar glyphs, drawn on a 16 x 16 grid (scaled to the picture) in the panel's cyan on a
// clear background, with a dark outline so that they read on light and dark tool bars alike.
void drawToolIcon(QPainter& p, const QRectF& cell, const QString& glyph)
{
    // From here on coordinates are grid units, pen widths included: in a 24 pixel picture the
    // scale is 1.5 and the 1.3 stroke becomes about 2 pixels. The transform is left in place for
    // the caller to restore.
    p.translate(cell.topLeft());
    p.scale(cell.width() / 16.0, cell.height() / 16.0);
    const QPen outline(kShadow, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen stroke(kCyan, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Draws the path twice, first with the wide dark pen and then with the cyan one, leaving 0.65
    // units of dark rim at each side. A default constructed colour is invalid and means no fill.
    const auto strokePath = [&](const QPainterPath& path, const QColor& fill) {
        p.setBrush(Qt::NoBrush);
        p.setPen(outline);
        p.drawPath(path);
        p.setPen(stroke);
        p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.drawPath(path);
    };
    // `from` and `to` must differ, since the direction is divided by their distance. From (8, 1.5)
    // to (8, 8.5) the head runs from (5, 5) over the tip to (11, 5).
    const auto arrow = [](QPainterPath& path, QPointF from, QPointF to) {
        path.moveTo(from);
        path.lineTo(to);
        const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF across(-along.y(), along.x());
        path.moveTo(to - along * 3.5 + across * 3.0);
        path.lineTo(to);
        path.lineTo(to - along * 3.5 - across * 3.0);
    };
    // Each branch leaves its last shape here for the strokePath at the end. A glyph of two layers
    // strokes the first itself, then resets both variables so that the second lies on top and is
    // not filled. The branches that finish with solid details return early. An unknown name leaves
    // the path empty and draws nothing.
    QPainterPath path;
    QColor fill;
    if (glyph == QLatin1String("open") || glyph == QLatin1String("import")) {
        path.moveTo(1.5, 13.5);
        path.lineTo(1.5, 3.5);
        path.lineTo(5.5, 3.5);
        path.lineTo(7.0, 5.0);
        path.lineTo(13.0, 5.0);
        path.lineTo(13.0, 7.5);
        path.moveTo(1.5, 13.5);
        path.lineTo(4.0, 7.5);
        path.lineTo(14.8, 7.5);
        path.lineTo(12.5, 13.5);
        path.closeSubpath();
        fill = kCyanDim;
        if (glyph == QLatin1String("import")) {
            strokePath(path, fill);
            path = QPainterPath();
            fill = QColor();
            arrow(path, QPointF(11.5, 0.8), QPointF(8.5, 5.5));
        }
    } else if (glyph == QLatin1String("save")) {
        path.addRoundedRect(QRectF(1.5, 1.5, 12.0, 13.0), 1.5, 1.5);
        // Under the path's default odd-even fill rule, the two rectangles inside the disk's
        // outline become openings that stay clear.
        path.addRect(QRectF(4.0, 1.5, 7.0, 4.5));
        path.addRect(QRectF(4.0, 9.0, 7.0, 5.5));
        fill = kCyanDim;
    } else if (glyph == QLatin1String("receive") || glyph == QLatin1String("transmit")) {
        // The instrument's panel with an arrow into it or out of it.
        path.addRoundedRect(QRectF(1.5, 10.0, 13.0, 4.5), 1.0, 1.0);
        fill = kCyanDim;
        strokePath(path, fill);
        path = QPainterPath();
        fill = QColor();
        if (glyph == QLatin1String("receive"))
            arrow(path, QPointF(8.0, 1.5), QPointF(8.0, 8.5));
        else
            arrow(path, QPointF(8.0, 8.5), QPointF(8.0, 1.5));
    } else if (glyph == QLatin1String("setup")) {
        // A MIDI socket: its ring and five pins.
        path.addEllipse(QPointF(8.0, 8.0), 6.3, 6.3);
        fill = kCyanDim;
        strokePath(path, fill);
        p.setPen(Qt::NoPen);
        p.setBrush(kFocus);
        for (const QPointF pin : {QPointF(4.5, 8.5), QPointF(11.5, 8.5), QPointF(5.5, 5.5),
                                  QPointF(10.5, 5.5), QPointF(8.0, 4.3)})
            p.drawEllipse(pin, 1.0, 1.0);
        p.drawRect(QRectF(7.0, 11.3, 2.0, 1.5));
        return;
    } else if (glyph == QLatin1String("mixer")) {
        for (const double x : {3.5, 8.0, 12.5}) {
            path.moveTo(x, 1.5);
            path.lineTo(x, 14.5);
        }
        strokePath(path, fill);
        p.setPen(QPen(kShadow, 0.8));
        p.setBrush(kFocus);
        p.drawRect(QRectF(2.0, 9.0, 3.0, 2.5));
        p.drawRect(QRectF(6.5, 4.0, 3.0, 2.5));
        p.drawRect(QRectF(11.0, 7.0, 3.0, 2.5));
        return;
    } else if (glyph == QLatin1String("edit")) {
        // A knob with its pointer.
        path.addEllipse(QPointF(8.0, 8.5), 5.8, 5.8);
        fill = kCyanDim;
        strokePath(path, fill);
        path = QPainterPath();
        fill = QColor();
        path.moveTo(8.0, 8.5);
        path.lineTo(11.5, 4.5);
    } else if (glyph == QLatin1String("store")) {
        // An arrow into a memory slot.
        path.addRoundedRect(QRectF(2.5, 9.5, 11.0, 5.0), 1.0, 1.0);
        path.moveTo(5.0, 12.0);
        path.lineTo(11.0, 12.0);
        fill = kCyanDim;
        strokePath(path, fill);
        path = QPainterPath();
        fill = QColor();
        arrow(path, QPointF(8.0, 0.8), QPointF(8.0, 7.5));
    } else if (glyph == QLatin1String("compare")) {
        p.setFont(panelFont(9, true));
        // The letters enter the path as outlines, so they get the same dark rim and scaling as the
        // other glyphs. The point is the left end of the baseline, not a top corner.
        path.addText(QPointF(0.3, 8.5), p.font(), QStringLiteral("A"));
        path.addText(QPointF(8.2, 15.0), p.font(), QStringLiteral("B"));
        path.moveTo(13.5, 1.5);
        path.lineTo(2.5, 14.5);
        fill = kCyan;
    } else if (glyph == QLatin1String("monitor")) {
        // A loudspeaker with its sound.
        path.moveTo(1.5, 6.0);
        path.lineTo(4.5, 6.0);
        path.lineTo(8.5, 2.5);
        path.lineTo(8.5, 13.5);
        path.lineTo(4.5, 10.0);
        path.lineTo(1.5, 10.0);
        path.closeSubpath();
        fill = kCyanDim;
        strokePath(path, fill);
        path = QPainterPath();
        fill = QColor();
        // arcMoveTo starts a new subpath at the arc's first point; without it arcTo would join the
        // arc to the previous position with a straight line.
        path.arcMoveTo(QRectF(6.5, 4.5, 7.0, 7.0), 45);
        path.arcTo(QRectF(6.5, 4.5, 7.0, 7.0), 45, -90);
        path.arcMoveTo(QRectF(5.0, 2.0, 11.0, 12.0), 50);
        path.arcTo(QRectF(5.0, 2.0, 11.0, 12.0), 50, -100);
    } else if (glyph == QLatin1String("library")) {
        // Three voice banks on a shelf.
        path.addRect(QRectF(1.5, 2.5, 3.5, 11.0));
        path.addRect(QRectF(6.0, 2.5, 3.5, 11.0));
        QTransform lean;
        // The rotation is applied to the points before the translation, so the book turns about
        // its top left corner at (12.8, 2.5). Its foot swings left to about x = 10.5, still clear
        // of the second book's edge at 9.5.
        lean.translate(12.8, 2.5);
        lean.rotate(12);
        path.addPolygon(lean.map(QPolygonF(QRectF(0, 0, 3.0, 11.0))));
        path.closeSubpath();
        fill = kCyanDim;
        strokePath(path, fill);
        path = QPainterPath();
        fill = QColor();
        path.moveTo(0.8, 14.8);
        path.lineTo(15.2, 14.8);
    }
    strokePath(path, fill);
}

// A rounded badge with one or two lines of text, as technology logos are.
void drawLogo(QPainter& p, const QRectF& cell, const QString& label)
{
    const QRectF badge = cell.adjusted(1.0, 1.0, -1.0, -1.0);
    QLinearGradient face(badge.topLeft(), badge.bottomLeft());
    face.setColorAt(0.0, QColor(0, 96, 110));
    face.setColorAt(1.0, QColor(6, 30, 38));
    p.setPen(QPen(kCyan, 1.2));
    p.setBrush(face);
    p.drawRoundedRect(badge, badge.height() / 3.0, badge.height() / 3.0);
    const QStringList lines = label.split(QLatin1Char('\n'));
    // Three pixels stay free above and below the text. A cell 32 high has a badge of 30, so two
    // lines get 12 each and are set at 10 and 8 pixels; a line height under 5 would leave the
    // second line without a valid size.
    const double lineHeight = (badge.height() - 6.0) / lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        p.setFont(panelFont(int(lineHeight) - (i == 0 ? 2 : 4), i == 0));
        p.setPen(i == 0 ? kFocus : kCyan);
        p.drawText(QRectF(badge.left(), badge.top() + 3.0 + i * lineHeight, badge.width(), lineHeight),
                   Qt::AlignCenter, lines[i]);
    }
}

// The program icon: the panel with a knob and its value arc, in any size.
void drawAppIcon(QPainter& p, const QRectF& cell)
{
    QLinearGradient panel(cell.topLeft(), cell.bottomLeft());
    panel.setColorAt(0.0, QColor(44, 48, 58));
    panel.setColorAt(1.0, QColor(16, 18, 22));
    p.setPen(QPen(kCyan, cell.width() >= 32 ? 1.5 : 1.0));
    p.setBrush(panel);
    const double corner = cell.width() / 6.0;
    p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    // Inset and corner scale with the width so that the icon keeps its proportions: at 48 pixels
    // the corner is 8, the inset 6 and the knob's cell 36.
    const double inset = cell.width() / 8.0;
    drawKnob(p, cell.adjusted(inset, inset, -inset, -inset), 0.7);
}
// The detail dialogs' fader track: panel grey 192 (the windows' background) crossed over its
// full width by a sunken groove four pixels high (rows 7 to 10), darker at its left end and
// light at its right end.
void drawFaderTrack(QPainter& p, const QRect& cell)
{
    const int grey[] = {128, 0, 160, 221};
    p.fillRect(cell, QColor(192, 192, 192));
    for (int row = 0; row < 4; ++row)
        p.fillRect(QRect(cell.left(), cell.top() + 7 + row, cell.width(), 1),
                   QColor(grey[row], grey[row], grey[row]));
    // The end columns overwrite the groove rows just painted, so they have to come after the loop.
    p.fillRect(QRect(cell.left(), cell.top() + 7, 1, 4), QColor(96, 96, 96));
    p.fillRect(QRect(cell.right(), cell.top() + 7, 1, 4), QColor(221, 221, 221));
}

// The thumb: a raised vertical knob, light top and left edges, a grey body, dark bottom and right
// edges.
void drawFaderThumb(QPainter& p, const QRect& cell)
{
    // Takes positions relative to the cell and one grey level used for all three channels.
    const auto line = [&](int x, int y, int w, int h, int grey) {
        p.fillRect(QRect(cell.left() + x, cell.top() + y, w, h), QColor(grey, grey, grey));
    };
    const int w = cell.width();
    const int h = cell.height();
    // Later strips overwrite earlier ones where they meet, and this decides the corners: the black
    // right edge takes the top right corner from the light top row, and the bottom row, drawn
    // last, takes both lower corners.
    line(0, 0, w, h, 192);
    line(0, 0, 1, h, 241);
    line(1, 1, 1, h - 2, 221);
    line(0, 0, w, 1, 241);
    line(1, 1, w - 2, 1, 221);
    line(w - 2, 1, 1, h - 2, 150);
    line(w - 1, 0, 1, h, 0);
    line(1, h - 2, w - 2, 1, 134);
    line(0, h - 1, w, 1, 119);
}
} // namespace

// entry.frames must be at least 1, as the height is divided by it. A height that is not a multiple
// leaves rows at the bottom with the plain fill: 100 pixels in 3 frames give cells of 33 and one
// spare row.
QImage drawPicture(const PictureEntry& entry)
{
    QImage image(entry.width, entry.height,
                 entry.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled first. Whatever the shapes leave open,
    // such as the corners around a knob, stays clear or takes the panel colour.
    image.fill(entry.alpha ? QColor(Qt::transparent) : kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int frameHeight = entry.height / entry.frames;
    const QString label = QString::fromUtf8(entry.label);
    for (int frame = 0; frame < entry.frames; ++frame) {
        const QRect cell(0, frame * frameHeight, entry.width, frameHeight);
        p.save();
        // Without the clip, antialiased edges and overlong text could spill into the neighbouring
        // frame.
        p.setClipRect(cell);
        switch (entry.kind) {
        case Kind::Knob:
            // The first frame is 0.0 and the last exactly 1.0; of 128 frames, frame 127 gives 127
            // / 127. A single frame shows 0.0, which also avoids dividing by zero.
            drawKnob(p, cell, entry.frames > 1 ? double(frame) / (entry.frames - 1) : 0.0);
            break;
        case Kind::Button:
            drawButton(p, cell, label, static_cast<ButtonState>(frame % 3));
            break;
        case Kind::Lamp:
            drawLamp(p, cell, static_cast<ButtonState>(frame % 3));
            break;
        case Kind::Routing:
            // The label holds one entry per frame, separated by semicolons. A frame past the end
            // of the list gets an empty text.
            drawRouting(p, cell, label.section(QLatin1Char(';'), frame, frame));
            break;
        case Kind::Category:
            drawCategory(p, cell, frame, entry.frames, label.section(QLatin1Char(';'), frame, frame));
            break;
        case Kind::Keyboard:
            drawKeyboard(p, cell);
            break;
        case Kind::Background: {
            // The layout found by name counts only for consumers other than the three tested
            // below, which bring their own panel. With no layout either, the empty drawing leaves
            // just the header, the title and the metal.
            const PanelLayout* layout = panelLayoutOf(entry.name);
            const PanelDrawing panel = entry.consumer == Consumer::DrumKeyAddOn ? drumKeyPanelDrawing()
                : entry.consumer == Consumer::NormalElementAddOn           ? normalElementPanel()
                : entry.consumer == Consumer::VoiceLFOAddOn ? voiceLFOPanelDrawing(entry.name)
                : layout ? panelDrawing(*layout, NS_VoiceEditForm::rows())
                         : PanelDrawing();
            drawBackground(p, cell, label, panel);
            break;
        }
        case Kind::ModuleIcon:
            drawModuleIcon(p, cell, label == QLatin1String("on"));
            break;
        case Kind::ToolIcon:
            drawToolIcon(p, cell, label);
            break;
        case Kind::Logo:
            drawLogo(p, cell, label);
            break;
        case Kind::AppIcon:
            drawAppIcon(p, cell);
            break;
        case Kind::FaderTrack:
            drawFaderTrack(p, cell);
            break;
        case Kind::FaderThumb:
            drawFaderThumb(p, cell);
            break;
        }
        p.restore();
    }
    // The painter would otherwise still be active on the image while the return value is made from
    // it.
    p.end();
    // Painting uses premultiplied alpha, the format QPainter blends in most directly; callers
    // receive plain ARGB32 instead.
    return entry.alpha ? image.convertToFormat(QImage::Format_ARGB32) : image;
}

} // namespace NS_Pictures
