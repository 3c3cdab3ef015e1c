/*
 * Draws the response curve of a filter type and places the handles for its gain, cutoff, resonance
 * and distance. setFilterType looks the type up in a table, copies the row's widths and builds its
 * points; UpdatePoints and DrawLines then each hand over to the method for that type's family. A
 * layout and its drawing are a pair: the drawing works out feet, peaks and offsets from the
 * positions the layout left, with the same peak and slope widths. Changing a constant in one
 * usually means changing the other. The drum key type has two points of its own and a fixed shape.
 */
#include "filteredit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Name indices into m_paramNames.
enum : int { None = 0, Resonance = 1, Cutoff = 2, Gain = 3, Distance = 4, ResonanceReversed = 5 };

// In these rows the third and sixth values are indices into m_paramNames, for x and y. None picks
// slot 0, which the constructor leaves unset, so that axis has no parameter.
constexpr CFilterEdit::FilterPointInfo kGainOnly{0, 0, None, 0, 255, Gain};
constexpr CFilterEdit::FilterPointInfo kCutoffResonance{0, 255, Cutoff, 0, 127, Resonance};
constexpr CFilterEdit::FilterPointInfo kCutoffOnly{0, 255, Cutoff, 0, 0, None};
constexpr CFilterEdit::FilterPointInfo kCutoffGain{0, 255, Cutoff, 0, 255, Gain};
// The width handle takes its x from the resonance, reversed: the more resonance, the closer the
// handle is to the centre.
constexpr CFilterEdit::FilterPointInfo kWidth127{0, 127, ResonanceReversed, 0, 0, None};
constexpr CFilterEdit::FilterPointInfo kWidth255{0, 255, ResonanceReversed, 0, 0, None};
constexpr CFilterEdit::FilterPointInfo kDistance{0, 255, Distance, 0, 0, None};
// Fills the places past a row's point count, which setFilterType does not reach.
constexpr CFilterEdit::FilterPointInfo kUnused{0, 0, None, 0, 0, None};
// The resonance as a y axis through the reversed index: only an x axis is reversed.
constexpr CFilterEdit::FilterPointInfo kCutoffResonanceY5{0, 255, Cutoff, 0, 127,
                                                          ResonanceReversed};

const double kPi = std::acos(-1.0);

// y of step i of an arc of w steps.
int arcY(int base, int h, int i, int w)
{
    // With base 80, h 40 and w 30 the arc leaves 80, peaks at 40 on step 15 and is back at 80 on
    // step 30. A negative h makes it dip below the base.
    return CGraphEdit::graphTrunc(base - h * std::sin(kPi * i / w));
}

// Steps whose segment starts left of the frame are never drawn: an arc starting far to the left
// starts at its first step that can be seen. The loops also stop past the widget's right edge.
int arcFirstStep(int x0) { return std::max(1, 4 - x0); }

} // namespace

// Rows 9 and 10 hold types 10 and 9: rows are found by their type, not by position.
const CFilterEdit::FilterTypeInfo CFilterEdit::s_MasterFilterList[20] = {
    {"Lpf24D", 0, 20, 8, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Lpf24A", 1, 30, 8, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Lpf18", 2, 30, 16, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Lpf18S", 3, 40, 16, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Lpf12", 4, 30, 24, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Lpf6", 5, 30, 32, 0, 1, 2, {kGainOnly, kCutoffOnly, kUnused, kUnused}},
    {"Hpf24D", 6, 20, 8, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Hpf12A", 7, 30, 24, 0, 1, 2, {kGainOnly, kCutoffResonance, kUnused, kUnused}},
    {"Bpf12D", 8, 20, 24, 1, 0, 2, {kCutoffGain, kWidth127, kUnused, kUnused}},
    {"Bpf6", 10, 20, 32, 0, 0, 2, {kCutoffGain, kWidth127, kUnused, kUnused}},
    {"Bpfw", 9, 20, 32, 0, 0, 2, {kCutoffGain, kWidth127, kUnused, kUnused}},
    {"Bef12", 11, 20, 24, 0, 0, 3, {kGainOnly, kCutoffOnly, kWidth127, kUnused}},
    {"Bef6", 12, 20, 32, 0, 0, 3, {kGainOnly, kCutoffOnly, kWidth255, kUnused}},
    {"DualLPF", 13, 30, 24, 0, 1, 3, {kGainOnly, kCutoffResonance, kDistance, kUnused}},
    {"DualHPF", 14, 30, 24, 0, 1, 3, {kGainOnly, kCutoffResonance, kDistance, kUnused}},
    {"DualBPF", 15, 30, 24, 1, 0, 3, {kCutoffGain, kWidth127, kDistance, kUnused}},
    {"DualBEF", 16, 20, 24, 1, 0, 4, {kGainOnly, kCutoffOnly, kWidth255, kDistance}},
    {"Lpf12_Bpf6", 17, 20, 24, 0, 1, 3, {kGainOnly, kCutoffResonanceY5, kDistance, kUnused}},
    {"Thru", 18, 20, 24, 0, 1, 1, {kGainOnly, kUnused, kUnused, kUnused}},
    // Type 19 builds its own points; the drum key curve reads the Lpf12 row's widths.
    {"DrumKey", 19, 30, 24, 0, 1, 2, {kCutoffOnly, kCutoffResonance, kUnused, kUnused}},
};

const CFilterEdit::FilterTypeInfo* CFilterEdit::findFilterType(int type)
{
    for (const FilterTypeInfo& row : s_MasterFilterList) {
        if (row.type == type)
            return &row;
    }
    // Callers must test for null: setFilterType then builds no points, and pointsNeeded answers 0.
    return nullptr;
}

CFilterEdit::CFilterEdit(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    m_paramNames[Resonance] = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterResonance");
    m_paramNames[Cutoff] = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterCutoffFreq");
    m_paramNames[Gain] = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterGain");
    m_paramNames[Distance] = QStringLiteral("FEkNormalElementFilter/kNrmElmDistance");
    // The same parameter under a second index. The index, not the name, tells setFilterType to
    // reverse the axis.
    m_paramNames[ResonanceReversed] = m_paramNames[Resonance];
}

void CFilterEdit::setFilterType(FilterType type)
{
    // Done before the lookup, so a type without a row ends with an empty list rather than the last
    // type's points.
    ClearPoints();
    m_filterType = type;
    const FilterTypeInfo* row = findFilterType(type);
    if (row) {
        m_centreLine = row->centreLine != 0;
        // The layouts and drawings read these copies, so they must change together with the type.
        m_peakWidth = row->peakWidth;
        m_slopeWidth = row->slopeWidth;
        // The drum key's parameters are not in m_paramNames, so its points are built by name here
        // and not from the row.
        if (type == DrumKey) {
            const QString hpf = QStringLiteral("FEkDrumKeyFilter/kDrmKeyHPFCutoffFreq");
            AddPoint(GraphPoint(hpf, QString(), 0, 0));
            AddPoint(GraphPoint(QStringLiteral("FEkDrumKeyFilter/kDrmKeyFilterCutoffFreq"),
                                QStringLiteral("FEkDrumKeyFilter/kDrmKeyFilterResonance"), 0, 0));
            setNamedAddress(hpf);
        } else {
            QString ownAddress;
            // The bound of 4 is the size of the row's point array.
            for (int i = 0; i < row->pointCount && i < 4; ++i) {
                const FilterPointInfo& info = row->pointInfo[i];
                GraphPoint point(m_paramNames[info.xNameIndex], m_paramNames[info.yNameIndex], 0,
                                 0);
                // Makes the x axis run against the value, to match the layouts, which use maximum
                // minus value for this handle.
                if (info.xNameIndex == ResonanceReversed)
                    point.xScale = -1;
                // The last point with an x parameter wins: the cutoff for Lpf24D, the resonance
                // for Bpf12D, the distance for DualLPF. Thru has none, and its address stays
                // empty.
                if (info.xNameIndex != None)
                    ownAddress = point.xName;
                AddPoint(point);
            }
            setNamedAddress(ownAddress);
        }
    }
    connectMemAPI();
    update();
}

size_t CFilterEdit::pointsNeeded() const
{
    const FilterTypeInfo* row = findFilterType(m_filterType);
    // A type without a row needs no points, which is why the callers also test for an empty list.
    return row ? size_t(row->pointCount) : 0;
}

int CFilterEdit::gainLevel(int value) const
{
    const int bottom = height() - 5;
    // Maps 0 to the bottom line and 255 to the middle, leaving the upper half for the resonance
    // peak. At height 105 the value 85 gives 100 - 16 = 84.
    return bottom + graphScale(height() / 2 - bottom, value, 255);
}

int CFilterEdit::slopeEnd(int start, int slopeWidth, const GraphPoint& gainPoint, int direction)
{
    // A zero maximum would make the run infinite.
    if (gainPoint.yMax == 0)
        return graphTrunc(double(start));
    // The run shrinks with the gain just as the drop to the bottom does, so the slope keeps its
    // steepness. A slope width of 24 with 85 of 255 gives 8: from 100 it ends at 108 with
    // direction 1, at 92 with -1.
    const float run = float(slopeWidth) / float(gainPoint.yMax) * float(gainPoint.yValue);
    return graphTrunc(double(float(start) + float(direction) * run));
}

// ---- layouts ------------------------------------------------------------------------------

void CFilterEdit::UpdatePoints(PointList& points)
{
    // The layouts index their points without checks, so a list shorter than the row must not get
    // past here.
    if (points.size() < pointsNeeded() || points.empty())
        return;
    // Each family needs a case here and in DrawLines; a type found in neither is left alone.
    switch (m_filterType) {
    case Lpf24D: case Lpf24A: case Lpf18: case Lpf18S: case Lpf12: case Lpf6:
        UpdateLowPass(points);
        break;
    case Hpf24D: case Hpf12A:
        UpdateHighPass(points);
        break;
    case Bpf12D: case Bpfw: case Bpf6:
        UpdateBandPass(points);
        break;
    case Bef12: case Bef6:
        UpdateBandExclude(points);
        break;
    case DualLPF:
        UpdateDualLPF(points);
        break;
    case DualHPF:
        UpdateDualHPF(points);
        break;
    case DualBPF:
        UpdateDualBPF(points);
        break;
    case DualBEF:
        UpdateDualBEF(points);
        break;
    case Lpf12_Bpf6:
        UpdateLpf12_Bpf6(points);
        break;
    case Thru:
        UpdateThru(points);
        break;
    case DrumKey:
        UpdateDrumKey(points);
        break;
    default:
        break;
    }
}

void CFilterEdit::UpdateLowPass(PointList& p)
{
    const int G = graphWidth(), M = height() / 2, P = m_peakWidth, S = m_slopeWidth;
    // The gain handle sits at the left edge, on the pass band.
    p[0].screenX = 4;
    p[0].screenY = gainLevel(p[0].yValue);
    const int g = p[0].screenY;
    // The cutoff runs from P to G - P/2 - S, which leaves room on the right for half the peak and
    // the slope. For Lpf24D with G = 200 that is 20 to 182.
    p[1].screenX = P + graphScale(p[1].xValue, G - P / 2 - S - P, 255);
    // The resonance is measured from the gain line, so the peak moves with the gain. At full gain
    // and full resonance the handle reaches y = 4.
    p[1].screenY = g + graphScale(p[1].yValue, 4 - M, 127);
}

void CFilterEdit::UpdateHighPass(PointList& p)
{
    const int G = graphWidth(), M = height() / 2, P = m_peakWidth, S = m_slopeWidth;
    // The mirror of the low pass: the pass band lies on the right, and the gain handle with it.
    p[0].screenX = width() - 5;
    p[0].screenY = gainLevel(p[0].yValue);
    const int g = p[0].screenY;
    // Here the slope and half the peak need their room on the left, so the cutoff starts at P/2 +
    // S: 18 for Hpf24D.
    p[1].screenX = (P / 2 + S) + graphScale(p[1].xValue, G - P - (P / 2 + S), 255);
    p[1].screenY = g + graphScale(p[1].yValue, 3 - M, 127);
}

void CFilterEdit::UpdateBandPass(PointList& p)
{
    const int H = height(), B = H - 5, G = graphWidth(), S = m_slopeWidth;
    p[0].screenX = AdjustX(4 + graphScale(p[0].xValue, G - 2 * S - 4, 255));
    p[0].screenY = B + graphScale(qint64(p[0].yValue) - p[0].yMin, H / 4 + 4 - B,
                                  qint64(p[0].yMax) - p[0].yMin);
    // Reversed: resonance 127 puts the handle 22 pixels from the centre, 0 puts it 22 + S away,
    // which is 46 for Bpf12D.
    p[1].screenX = p[0].screenX + 22 + graphScale(127 - qint64(p[1].xValue), S, 127);
    p[1].screenY = B;
}

void CFilterEdit::UpdateBandExclude(PointList& p)
{
    const int B = height() - 5, M = height() / 2, G = graphWidth(), P = m_peakWidth,
              S = m_slopeWidth;
    p[0].screenX = 4;
    p[0].screenY = B + graphScale(p[0].yValue, (M - 10) - B, p[0].yMax);
    const int g = p[0].screenY;
    const int L = S + 2 * P + 4;
    const int Rt = G - 2 * S;
    // In a narrow widget the two limits change places, and the smaller one must still be the
    // start. With P = 20 and S = 24, L is 68; G = 200 gives Rt = 152, but G = 100 gives 52, and
    // the handle then runs from 52 to 68.
    if (L < Rt)
        p[1].screenX = L + graphScale(p[1].xValue, Rt - L, p[1].xMax);
    else
        p[1].screenX = Rt + graphScale(p[1].xValue, L - Rt, p[1].xMax);
    p[1].screenY = B;
    const int b = p[1].screenX + 22;
    const int e = AdjustX(p[1].screenX + S + 22);
    // Reversed like the band pass width: the maximum gives b, the end nearer the notch, and 0
    // gives e.
    p[2].screenX = b + graphScale(qint64(p[2].xMax) - p[2].xValue, e - b, p[2].xMax);
    p[2].screenY = g;
}

void CFilterEdit::UpdateDualLPF(PointList& p)
{
    const int B = height() - 5, M = height() / 2, R = width() - 5, G = graphWidth(),
              P = m_peakWidth, S = m_slopeWidth;
    p[0].screenX = 4;
    p[0].screenY = B + graphScale(p[0].yValue, M - B, p[0].yMax);
    const int g = p[0].screenY;
    p[1].screenX = P + graphScale(p[1].xValue, R - S - P / 2 - P, 255);
    p[1].screenY = g + graphScale(p[1].yValue, 4 - M, 127);
    // The distance handle marks the foot of the second slope, P/2 + S right of that curve's
    // cutoff. DrawDualLPF takes the same offset off again, so the two must agree. With P = 30, S =
    // 24 and the cutoff at 100, distance 0 gives 139.
    p[2].screenX =
        std::min(P / 2 + p[1].screenX + S + graphScale(p[2].xValue, G - 2 * S - P, 255), R);
    p[2].screenY = B;
}

void CFilterEdit::UpdateDualHPF(PointList& p)
{
    const int B = height() - 5, M = height() / 2, R = width() - 5, G = graphWidth(),
              P = m_peakWidth, S = m_slopeWidth;
    p[0].screenX = R;
    p[0].screenY = B + graphScale(p[0].yValue, M - B, p[0].yMax);
    const int g = p[0].screenY;
    p[1].screenX = (P / 2 + S) + graphScale(p[1].xValue, (R - P / 2) - (P / 2 + S), p[1].xMax);
    p[1].screenY = g + graphScale(p[1].yValue, 4 - M, 127);
    // The second foot lies left of its cutoff, so the offset is subtracted: a cutoff at 100 and
    // distance 0 give 61. The upper limit leaves room for the peak and slope that follow to the
    // right.
    p[2].screenX = std::min((p[1].screenX - P / 2 - S) + graphScale(p[2].xValue, G - 2 * S - P, 255),
                            R - P - S);
    p[2].screenY = B;
}

void CFilterEdit::UpdateDualBPF(PointList& p)
{
    const int H = height(), B = H - 5, R = width() - 5, G = graphWidth(), S = m_slopeWidth;
    p[0].screenX = 4 + graphScale(p[0].xValue, G - 2 * S - 4, 255);
    p[0].screenY = B + graphScale(p[0].yValue, H / 4 + 4 - B, 255);
    p[1].screenX = p[0].screenX + 22 + graphScale(qint64(p[1].xMax) - p[1].xValue, S, p[1].xMax);
    p[1].screenY = B;
    // Measured from the width handle, so at distance 0 both handles meet and DrawDualBPF lays the
    // second bell exactly over the first.
    p[2].screenX = std::min(p[1].screenX + graphScale(p[2].xValue, R - S, 255),
                            G - 2 * S + (p[1].screenX - p[0].screenX));
    p[2].screenY = B;
}

void CFilterEdit::UpdateDualBEF(PointList& p)
{
    const int B = height() - 5, M = height() / 2, R = width() - 5, G = graphWidth(),
              S = m_slopeWidth;
    p[0].screenX = 4;
    p[0].screenY = B + graphScale(p[0].yValue, (M - 10) - B, p[0].yMax);
    const int g = p[0].screenY;
    p[1].screenX = 4 + graphScale(p[1].xValue, G - 2 * S - 4, p[1].xMax);
    p[1].screenY = B;
    p[2].screenX = p[1].screenX + 22 + graphScale(qint64(p[2].xMax) - p[2].xValue, S, p[2].xMax);
    p[2].screenY = g;
    // Same scheme as the dual band pass: distance 0 puts this handle on the width handle, and the
    // two notches coincide.
    p[3].screenX = std::min(p[2].screenX + graphScale(p[3].xValue, R - S, p[3].xMax),
                            G - 2 * S + (p[2].screenX - p[1].screenX));
    p[3].screenY = g;
}

void CFilterEdit::UpdateLpf12_Bpf6(PointList& p)
{
    const int M = height() / 2, G = graphWidth();
    p[0].screenX = 4;
    p[0].screenY = gainLevel(p[0].yValue);
    const int g = p[0].screenY;
    // Point 2 has to be placed before point 1, because the cutoff is measured from it.
    p[2].screenX = 15 + graphScale(p[2].xValue, G - 54, 255);
    p[2].screenY = g;
    // The limit keeps 39 pixels free on the right: 15 for half the peak and 24 for the slope.
    p[1].screenX = std::min(p[2].screenX + graphScale(p[1].xValue, G - 39, 255), G - 39);
    p[1].screenY = g + graphScale(p[1].yValue, 4 - M, 127);
}

void CFilterEdit::UpdateThru(PointList& p)
{
    p[0].screenX = 4;
    p[0].screenY = gainLevel(p[0].yValue);
}

void CFilterEdit::UpdateDrumKey(PointList& p)
{
    const int W = width(), M = height() / 2;
    for (size_t i = 0; i < 2; ++i)
        p[i].screenX =
            39 + graphScale(qint64(p[i].xValue) - p[i].xMin, W - 79, qint64(p[i].xMax) - p[i].xMin);
    // No gain here: the pass band is fixed on the middle line, and the high-pass handle rides on
    // it.
    p[0].screenY = M;
    p[1].screenY =
        M + graphScale(qint64(p[1].yValue) - p[1].yMin, 4 - M, qint64(p[1].yMax) - p[1].yMin);
}

// ---- curves -------------------------------------------------------------------------------

void CFilterEdit::DrawResonanceCurve(QPainter& painter, int x0, int base, int w, int h)
{
    const int bottom = height() - 5;
    const int first = arcFirstStep(x0);
    // When the first steps are skipped, the stroke has to begin at the arc's height one step
    // earlier; starting from the base would draw a false edge.
    int previous = first == 1 ? base : arcY(base, h, first - 1, w);
    for (int i = first; i <= w && x0 + i - 1 <= width(); ++i) {
        const int y = arcY(base, h, i, w);
        // Cuts the arc off at the bottom line. The band-pass bells depend on this, as their base
        // lies below the widget's edge and only the upper part may show.
        if (y < bottom && x0 + i - 1 > 4)
            painter.drawLine(x0 + i - 1, previous, x0 + i, y);
        // Updated for skipped steps too, so that the next visible stroke joins on.
        previous = y;
    }
}

void CFilterEdit::DrawWideBandResonnceCurve(QPainter& painter, int top, int x0, int base, int w,
                                            int h)
{
    const int first = arcFirstStep(x0);
    int previous = first == 1 ? base : std::max(arcY(base, h, first - 1, w), top);
    for (int i = first; i <= w && x0 + i - 1 <= width(); ++i) {
        const int y = std::max(arcY(base, h, i, w), top);
        if (x0 + i - 1 > 4)
            painter.drawLine(x0 + i - 1, previous, x0 + i, y);
        previous = y;
    }
}

void CFilterEdit::DrawLines(QPainter& painter, PointList& points)
{
    // The same guard as in UpdatePoints, since the drawings index their points without checks as
    // well.
    if (points.size() < pointsNeeded() || points.empty())
        return;
    switch (m_filterType) {
    case Lpf24D: case Lpf24A: case Lpf18: case Lpf18S: case Lpf12: case Lpf6:
        DrawLowPass(painter, points);
        break;
    case Hpf24D: case Hpf12A:
        DrawHighPass(painter, points);
        break;
    case Bpf12D: case Bpfw: case Bpf6:
        DrawBandPass(painter, points);
        break;
    case Bef12: case Bef6:
        DrawBandExclude(painter, points);
        break;
    case DualLPF:
        DrawDualLPF(painter, points);
        break;
    case DualHPF:
        DrawDualHPF(painter, points);
        break;
    case DualBPF:
        DrawDualBPF(painter, points);
        break;
    case DualBEF:
        DrawDualBEF(painter, points);
        break;
    case Lpf12_Bpf6:
        DrawLpf12_Bpf6(painter, points);
        break;
    case Thru:
        DrawThru(painter, points);
        break;
    case DrumKey:
        DrawDrumKey(painter, points);
        break;
    default:
        break;
    }
}

void CFilterEdit::DrawLowPass(QPainter& painter, PointList& p)
{
    const int B = height() - 5, P = m_peakWidth;
    const int g = p[0].screenY, cx = p[1].screenX, ry = p[1].screenY;
    painter.drawLine(4, g, cx - P / 2, g);
    // The height is the handle's rise above the gain line; without resonance it is 0 and the arc
    // becomes a flat line.
    DrawResonanceCurve(painter, cx - P / 2, g, P, g - ry);
    // The slope begins where the peak ends and reaches the bottom after a run that depends on the
    // gain.
    painter.drawLine(cx + P / 2, g, AdjustX(slopeEnd(cx + P / 2, m_slopeWidth, p[0], 1)), B);
}

void CFilterEdit::DrawHighPass(QPainter& painter, PointList& p)
{
    const int B = height() - 5, R = width() - 5, P = m_peakWidth;
    const int g = p[0].screenY, cx = p[1].screenX, ry = p[1].screenY;
    painter.drawLine(R, g, cx + P / 2, g);
    DrawResonanceCurve(painter, cx - P / 2, g, P, g - ry);
    // The slope runs to the left here, and the limit of 4 keeps its foot inside the frame.
    painter.drawLine(cx - P / 2, g, std::max(slopeEnd(cx - P / 2, m_slopeWidth, p[0], -1), 4), B);
}

void CFilterEdit::DrawBandPass(QPainter& painter, PointList& p)
{
    const int cx = p[0].screenX;
    // The bell is 4 pixels wider on each side than the handle's distance: 30 pixels give w = 68.
    const int w = 2 * (p[1].screenX - cx) + 8;
    const int h = 3 * height() / 4;
    // The base lies h below the gain handle, which puts the top of the bell right on it.
    DrawResonanceCurve(painter, cx - (w >> 1), p[0].screenY + h, w, h);
}

void CFilterEdit::DrawBandExclude(QPainter& painter, PointList& p)
{
    const int R = width() - 5, M = height() / 2;
    const int g = p[0].screenY, cx = p[1].screenX;
    const int w = 2 * (p[2].screenX - cx);
    painter.drawLine(p[0].screenX, g, cx - (w >> 1), g);
    // The negative height turns the arc into a notch that starts and ends on the gain line.
    DrawResonanceCurve(painter, cx - (w >> 1), g, w, -M - 10);
    painter.drawLine(cx + (w >> 1), g, R, g);
}

void CFilterEdit::DrawDualLPF(QPainter& painter, PointList& p)
{
    const int M = height() / 2, P = m_peakWidth, S = m_slopeWidth;
    const int g = p[0].screenY, cx = p[1].screenX, ry = p[1].screenY;
    // Undoes the offset from UpdateDualLPF, which leaves the shift between the two curves: 139 -
    // 15 - 24 - 100 = 0 at distance 0.
    const int d = p[2].screenX - P / 2 - S - cx;
    // The same curve twice, the second moved by d, so both share gain and resonance.
    for (const int c : {cx, cx + d}) {
        painter.drawLine(4, g, c - P / 2, g);
        DrawResonanceCurve(painter, c - P / 2, g, P, g - ry);
        painter.drawLine(c + P / 2, g, slopeEnd(c + P / 2, S, p[0], 1), AdjustY(g + M));
    }
}

void CFilterEdit::DrawDualHPF(QPainter& painter, PointList& p)
{
    const int M = height() / 2, R = width() - 5, P = m_peakWidth, S = m_slopeWidth;
    const int g = p[0].screenY, cx = p[1].screenX, ry = p[1].screenY;
    // The offset of UpdateDualHPF taken back: 61 - 100 + 15 + 24 = 0 at distance 0.
    const int d = p[2].screenX - cx + P / 2 + S;
    for (const int c : {cx, cx + d}) {
        painter.drawLine(R, g, c + P / 2, g);
        DrawResonanceCurve(painter, c - P / 2, g, P, g - ry);
        painter.drawLine(c - P / 2, g, AdjustX(slopeEnd(c - P / 2, S, p[0], -1)), AdjustY(g + M));
    }
}

void CFilterEdit::DrawDualBPF(QPainter& painter, PointList& p)
{
    const int w = 2 * (p[1].screenX - p[0].screenX) + 8;
    const int h = 3 * height() / 4;
    DrawResonanceCurve(painter, p[0].screenX - (w >> 1), p[0].screenY + h, w, h);
    // The distance handle stands 4 pixels inside the second bell's right foot, as the width handle
    // does in the first.
    DrawResonanceCurve(painter, p[2].screenX + 4 - w, p[0].screenY + h, w, h);
}

void CFilterEdit::DrawDualBEF(QPainter& painter, PointList& p)
{
    const int R = width() - 5, M = height() / 2;
    const int g = p[0].screenY, cx = p[1].screenX;
    const int w = 2 * (p[2].screenX - cx);
    painter.drawLine(4, g, cx - (w >> 1), g);
    DrawResonanceCurve(painter, cx - (w >> 1), g, w, -M);
    painter.drawLine(R, g, cx + (w >> 1), g);
    painter.drawLine(4, g, p[3].screenX - w, g);
    // The distance handle marks the right foot of the second notch, so the notch starts a full
    // width to its left.
    DrawResonanceCurve(painter, p[3].screenX - w, g, w, -M);
    painter.drawLine(R, g, p[3].screenX, g);
}

void CFilterEdit::DrawLpf12_Bpf6(QPainter& painter, PointList& p)
{
    const int M = height() / 2;
    const int g = p[0].screenY, cx = p[1].screenX, ry = p[1].screenY;
    painter.drawLine(4, g, cx - 15, g);
    DrawResonanceCurve(painter, cx - 15, g, 30, g - ry);
    painter.drawLine(cx + 15, g, AdjustX(cx + 39), g + M);
    const int hb = M;
    // More resonance narrows the bell. With M = 50 a peak of 0 gives w = 200 and the highest, 46,
    // gives 16. The base lies hb below the gain line, so the bell's top touches it at point 2.
    const int w = 4 * (hb - (g - ry));
    DrawResonanceCurve(painter, p[2].screenX - (w >> 1), g + hb, w, hb);
}

void CFilterEdit::DrawThru(QPainter& painter, PointList& p)
{
    const int g = p[0].screenY;
    painter.drawLine(4, g, width() - 5, g);
}

// The Lpf12 row's widths: 15 is half its peak width, 24 its slope width.
void CFilterEdit::DrawDrumKey(QPainter& painter, PointList& p)
{
    const int B = height() - 5, M = height() / 2, R = width() - 5;
    const int cx = p[1].screenX, ry = p[1].screenY;
    // The high-pass edge climbs from the bottom to its handle over 24 pixels; as the handle starts
    // at 39, the foot is never left of 15.
    painter.drawLine(p[0].screenX - 24, B, p[0].screenX, M);
    painter.drawLine(p[0].screenX, M, R, M);
    // The low-pass curve is drawn over the full width on the same middle line, independent of the
    // high-pass edge.
    painter.drawLine(4, M, cx - 15, M);
    DrawResonanceCurve(painter, cx - 15, M, 30, M - ry);
    // Without a gain parameter the slope has a fixed width, so slopeEnd is not needed.
    painter.drawLine(cx + 15, M, AdjustX(cx + 15 + 24), B);
}
