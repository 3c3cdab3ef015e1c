/*
 * Draws an equaliser's response curve and places the handles that change it. The parameter names
 * are stored first, setEQType then builds two points from them for the two-band and parametric
 * types and none for the others, UpdatePoints computes the handle positions, and DrawLines builds
 * the curve from those positions. The current type steers all of these steps, and it starts as
 * NoType, so no handles exist until setEQType is called with another type.
 */
#include "eqedit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

// The first frequency and gain serve both types: as the low shelf in the two-band type and as the
// band itself in the parametric one.
struct EQNames {
    const char* freq1;
    const char* gain1;
    const char* freq2;
    const char* gain2;
    const char* resonance;
};

const EQNames kNormalElementNames{
    "FEkNormalElementEQ/kNrmElmEQ1Freq", "FEkNormalElementEQ/kNrmElmEQ1Gain",
    "FEkNormalElementEQ/kNrmElmEQ2Freq", "FEkNormalElementEQ/kNrmElmEQ2Gain",
    "FEkNormalElementEQ/kNrmElmEQResonance"};
const EQNames kDrumKeyNames{"FEkDrumKeyEQ/kDrmKeyEQ1Freq", "FEkDrumKeyEQ/kDrmKeyEQ1Gain",
                            "FEkDrumKeyEQ/kDrmKeyEQ2Freq", "FEkDrumKeyEQ/kDrmKeyEQ2Gain",
                            "FEkDrumKeyEQ/kDrmKeyEQResonance"};

} // namespace

CEQEdit::CEQEdit(EQVoiceEditType type, QWidget* parent, const char* name) : CEQEdit(parent, name)
{
    const EQNames* names = type == NormalElement ? &kNormalElementNames
                           : type == DrumKey     ? &kDrumKeyNames
                                                 : nullptr;
    // Another type leaves all names empty, to be set through the two setters.
    if (!names)
        return;
    setNamedAddressesLoHi(QString::fromLatin1(names->freq1), QString::fromLatin1(names->gain1),
                          QString::fromLatin1(names->freq2), QString::fromLatin1(names->gain2));
    setNamedAddressesParametric(QString::fromLatin1(names->freq1),
                                QString::fromLatin1(names->gain1),
                                QString::fromLatin1(names->resonance));
}

CEQEdit::CEQEdit(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    m_centreLine = true;
}

void CEQEdit::setNamedAddressesLoHi(const QString& f1, const QString& g1, const QString& f2,
                                    const QString& g2)
{
    // Even slots hold frequencies and odd slots gains; setEQType pairs 0 with 1 and 2 with 3 as
    // the x and y of a point.
    m_loHiNames[0] = f1;
    m_loHiNames[1] = g1;
    m_loHiNames[2] = f2;
    m_loHiNames[3] = g2;
}

void CEQEdit::setNamedAddressesParametric(const QString& f, const QString& g, const QString& q)
{
    m_parametricNames[0] = f;
    m_parametricNames[1] = g;
    m_parametricNames[2] = q;
}

void CEQEdit::setEQType(EQType type)
{
    // A repeated type keeps the existing points, even when the names have changed since.
    if (type == m_eqType)
        return;
    m_eqType = type;
    // The fixed-line types stop here with an empty list, as they have nothing to drag.
    ClearPoints();
    if (type == TwoBand) {
        AddPoint(GraphPoint(m_loHiNames[0], m_loHiNames[1], 0, 0));
        AddPoint(GraphPoint(m_loHiNames[2], m_loHiNames[3], 0, 0));
    } else if (type == Parametric) {
        AddPoint(GraphPoint(m_parametricNames[0], m_parametricNames[1], 0, 0));
        // The resonance is an x axis without a y, so this handle only sets the width.
        AddPoint(GraphPoint(m_parametricNames[2], QString(), 0, 0));
    }
    connectMemAPI();
    update();
}

int CEQEdit::levelY(const GraphPoint& point) const
{
    const int bottom = height() - 5;
    // At height 85 the bottom is 80 and the span -76, so a quarter of the range gives 80 - 19 =
    // 61.
    return bottom + graphScale(qint64(point.yValue) - point.yMin, 4 - bottom,
                               qint64(point.yMax) - point.yMin);
}

namespace {

// (value - minimum) x span / (maximum - minimum); 0 for a single-value range.
int scaledInRange(const CGraphEdit::GraphPoint& point, int span)
{
    return CGraphEdit::graphScale(qint64(point.xValue) - point.xMin, span,
                                  qint64(point.xMax) - point.xMin);
}

} // namespace

void CEQEdit::UpdatePoints(PointList& points)
{
    if (points.size() < 2)
        return;
    const int W = width();
    GraphPoint& p0 = points[0];
    GraphPoint& p1 = points[1];
    if (m_eqType == TwoBand) {
        // Both handles end at width - 5 but start 36 pixels apart, at 39 and 75, which leaves room
        // for the 20-pixel transitions on either side.
        p0.screenX = 39 + scaledInRange(p0, W - 44);
        p0.screenY = levelY(p0);
        p1.screenX = 75 + scaledInRange(p1, W - 80);
        p1.screenY = levelY(p1);
    } else if (m_eqType == Parametric) {
        // q runs from 0 to 15 and puts the width handle 5 to 20 pixels right of the band's. Adding
        // q to the band's start as well keeps the bell's left foot at 24 or more: (q + 29) - (q +
        // 5).
        const int q = scaledInRange(p1, 15);
        p0.screenX = (q + 29) + scaledInRange(p0, W - 69);
        p0.screenY = levelY(p0);
        p1.screenX = p0.screenX + q + 5;
        p1.screenY = height() / 2;
    }
}

void CEQEdit::DrawLines(QPainter& painter, PointList& points)
{
    const int H = height(), M = H / 2, R = width() - 5;
    switch (m_eqType) {
    case TwoBand: {
        if (points.size() < 2)
            return;
        const GraphPoint& p0 = points[0];
        const GraphPoint& p1 = points[1];
        painter.drawLine(4, p0.screenY, p0.screenX, p0.screenY);
        // The amplitude is the handle's distance from the middle line, with its sign, so the curve
        // ends near the middle for a boost and for a cut.
        DrawSineCurve(painter, p0.screenX, p0.screenY, 20, p0.screenY - M);
        // Near the right edge the transition already passes the frame, and this line would run
        // backwards.
        if (p0.screenX + 20 < R)
            painter.drawLine(R, M, p0.screenX + 20, M);
        painter.drawLine(4, M, p1.screenX - 20, M);
        // The mirror of the low shelf: the transition starts 20 pixels before the handle and ends
        // at its level.
        DrawSineCurve(painter, p1.screenX - 20, M, 20, M - p1.screenY);
        painter.drawLine(R, p1.screenY, p1.screenX, p1.screenY);
        break;
    }
    case Parametric: {
        if (points.size() < 2)
            return;
        const GraphPoint& p0 = points[0];
        // The width handle marks the right foot, so twice its distance is the whole bell: 15
        // pixels give w = 30.
        const int w = 2 * (points[1].screenX - p0.screenX);
        const int half = w >> 1;
        painter.drawLine(4, M, p0.screenX - half, M);
        DrawResonanceCurve(painter, p0.screenX - half, M, w, M - p0.screenY);
        painter.drawLine(R, M, p0.screenX + half, M);
        break;
    }
    case FixedLine40:
    case FixedLine30:
    case FixedLine10: {
        const double share = m_eqType == FixedLine40 ? 0.4 : m_eqType == FixedLine30 ? 0.3 : 0.1;
        // The fraction is cut off: at height 85, 0.3 gives 25 and 0.1 gives 8.
        const int y = int(H * share);
        painter.drawLine(4, y, R, y);
        break;
    }
    case NoType:
        painter.drawLine(4, M, R, M);
        break;
    default:
        break;
    }
}

void CEQEdit::DrawSineCurve(QPainter& painter, int x0, int y, int w, int amp)
{
    const int half = amp / 2;
    const int centre = y - half;
    const int right = width() - 5;
    int previous = y;
    for (int i = 1; i <= w; ++i) {
        // The sine runs from -1 to 1. With y = 60 and amp = 40 the curve starts at 60, crosses 40
        // halfway and ends at 20; an odd amp ends one pixel short because half is a whole number.
        const int next = graphTrunc(centre - half * std::sin(kPi * (double(i) / w - 0.5)));
        if (x0 + i < right)
            painter.drawLine(x0 + i - 1, previous, x0 + i, next);
        previous = next;
    }
}

void CEQEdit::DrawResonanceCurve(QPainter& painter, int x0, int base, int w, int h)
{
    // Strokes outside the widget cannot be seen; a far-off bell costs no time.
    for (int i = std::max(1, -x0); i <= w && x0 + i - 1 <= width(); ++i) {
        // i starts at 1 or more and never exceeds w, so a zero or negative width draws nothing and
        // never divides by zero. A negative h turns the bell downwards.
        const int y = graphTrunc(base - h * std::sin(kPi * i / w));
        painter.drawLine(x0 + i - 1, base, x0 + i, y);
    }
}
