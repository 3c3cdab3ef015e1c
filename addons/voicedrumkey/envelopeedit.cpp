/*
 * Builds the points of an envelope graph from tables of parameter names, places them from left to
 * right and joins them with lines. setEnvType picks the table and rebuilds the list, UpdatePoints
 * turns parameter values into screen positions, and DrawLines reads only those positions, so a
 * layout has to come before a drawing. Both passes test the stored type and the point's index,
 * which ties them to the row order of the tables.
 */
#include "envelopeedit.h"

#include <QPainter>
#include <QPolygon>

#include <array>

namespace {

struct EnvelopeAxes {
    const char* x;
    const char* y;
};

// The x (time) and y (level) parameter of each point; null: the axis has no parameter.
const std::array<EnvelopeAxes, 5> kPitchPoints{{
    {"FEkNormalElementPitch/kNrmElmPEGHoldTime", "FEkNormalElementPitch/kNrmElmPEGHoldLevel"},
    {"FEkNormalElementPitch/kNrmElmPEGAttackTime", "FEkNormalElementPitch/kNrmElmPEGAttackLevel"},
    {"FEkNormalElementPitch/kNrmElmPEGDecay1Time", "FEkNormalElementPitch/kNrmElmPEGDecay1Level"},
    {"FEkNormalElementPitch/kNrmElmPEGDecay2Time", "FEkNormalElementPitch/kNrmElmPEGDecay2Level"},
    {"FEkNormalElementPitch/kNrmElmPEGReleaseTime", "FEkNormalElementPitch/kNrmElmPEGReleaseLevel"},
}};

// Same order as the pitch table: index 1 must stay the attack and index 3 the Decay 2 point,
// because setEnvType, the layout and the drawing go by index.
const std::array<EnvelopeAxes, 5> kFilterPoints{{
    {"FEkNormalElementFilter/kNrmElmFEGHoldTime", "FEkNormalElementFilter/kNrmElmFEGHoldLevel"},
    {"FEkNormalElementFilter/kNrmElmFEGAttackTime", "FEkNormalElementFilter/kNrmElmFEGAttackLevel"},
    {"FEkNormalElementFilter/kNrmElmFEGDecay1Time", "FEkNormalElementFilter/kNrmElmFEGDecay1Level"},
    {"FEkNormalElementFilter/kNrmElmFEGDecay2Time", "FEkNormalElementFilter/kNrmElmFEGDecay2Level"},
    {"FEkNormalElementFilter/kNrmElmFEGReleaseTime",
     "FEkNormalElementFilter/kNrmElmFEGReleaseLevel"},
}};

// The sustain time must stay the last row: the plain amplitude type takes the first five rows and
// so leaves it out.
const std::array<EnvelopeAxes, 6> kAmplitudePoints{{
    {nullptr, "FEkNormalElementAmplitude/kNrmElmAEGInitLevel"},
    {"FEkNormalElementAmplitude/kNrmElmAEGAttackTime",
     "FEkNormalElementAmplitude/kNrmElmAEGAttackLevel"},
    {"FEkNormalElementAmplitude/kNrmElmAEGDecay1Time",
     "FEkNormalElementAmplitude/kNrmElmAEGDecay1Level"},
    {"FEkNormalElementAmplitude/kNrmElmAEGDecay2Time",
     "FEkNormalElementAmplitude/kNrmElmAEGDecay2Level"},
    {"FEkNormalElementAmplitude/kNrmElmAEGReleaseTime", nullptr},
    {"FEkNormalElementAmplitude/kNrmElmAEGSustainTime", nullptr},
}};

// With three points the index 3 test is never met, so this envelope has no plateau.
const std::array<EnvelopeAxes, 3> kDrumKeyPoints{{
    {"FEkDrumKeyAmplitude/kDrmKeyAEGAttackTime", nullptr},
    {"FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Time", "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Level"},
    {"FEkDrumKeyAmplitude/kDrmKeyAEGDecay2Time", nullptr},
}};

QString axisName(const char* name) { return name ? QString::fromLatin1(name) : QString(); }

} // namespace

CEnvelopeEdit::CEnvelopeEdit(EnvType type, QWidget* parent, const char* name)
    : CGraphEdit(parent, name), m_envType(type)
{
    m_centreLine = true;
}

// Starts as a filter envelope; a later setEnvType can change that.
CEnvelopeEdit::CEnvelopeEdit(QWidget* parent, const char* name)
    : CGraphEdit(parent, name), m_envType(FilterEnvelope)
{
}

void CEnvelopeEdit::applyConnection(int serverChannel)
{
    CGraphEdit::applyConnection(serverChannel);
    // Builds the points only while there are none, so a later channel change keeps the list that
    // setEnvType made.
    if (m_points.empty())
        setEnvType(EnvType(m_envType));
}

void CEnvelopeEdit::setEnvType(const EnvType type)
{
    m_envType = type;
    // Without this a second call would leave the old points in front, and the index tests would
    // hit the wrong ones.
    ClearPoints();
    const auto add = [this](const EnvelopeAxes* axes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            AddPoint(GraphPoint(axisName(axes[i].x), axisName(axes[i].y), 0, 0));
    };
    switch (m_envType) {
    case PitchEnvelope:
        add(kPitchPoints.data(), kPitchPoints.size());
        break;
    case FilterEnvelope:
        add(kFilterPoints.data(), kFilterPoints.size());
        break;
    case AmplitudeEnvelope:
        add(kAmplitudePoints.data(), 5);
        break;
    case AmplitudeEnvelopeWithSustain:
        add(kAmplitudePoints.data(), kAmplitudePoints.size());
        break;
    case DrumKeyAmplitudeEnvelope:
        add(kDrumKeyPoints.data(), kDrumKeyPoints.size());
        break;
    default:
        break;
    }
    // The attack time decides whether the graph is enabled and shown.
    if (m_points.size() > 1)
        setNamedAddress(m_points[1].xName);
    connectMemAPI();
    update();
}

// The widest run of one segment, reached at the parameter's maximum. Pitch and filter end at most
// at 4 + 5 x 22 + 20 = 134, amplitude at 4 + 4 x 27 + 20 = 132, the drum key at 4 + 3 x 40 = 124.
int CEnvelopeEdit::segmentWidth() const
{
    switch (m_envType) {
    case DrumKeyAmplitudeEnvelope:
        return 40;
    case PitchEnvelope:
    case FilterEnvelope:
        return 22;
    default:
        return 27;
    }
}

void CEnvelopeEdit::UpdatePoints(PointList& points)
{
    const int bottom = height() - 5;
    const int segment = segmentWidth();
    int left = 4;
    for (size_t i = 0; i < points.size(); ++i) {
        GraphPoint& point = points[i];
        // Each time is measured from the point before, so changing one time shifts the points
        // after it. The 64-bit operands keep the subtraction from overflowing.
        point.screenX = left + graphScale(qint64(point.xValue) - point.xMin, segment,
                                          qint64(point.xMax) - point.xMin);
        // The span is negative because y grows downwards: the minimum lies on the bottom line, the
        // maximum at 4. At height 105 a value halfway gives 100 - 48 = 52.
        point.screenY = bottom + graphScale(qint64(point.yValue) - point.yMin, 4 - bottom,
                                            qint64(point.yMax) - point.yMin);
        left = point.screenX + (i == 3 ? kPlateau : 0);
        if (m_envType == DrumKeyAmplitudeEnvelope) {
            // The attack and Decay 2 points have no level parameter, so their heights are fixed:
            // the peak at the top, the end at the bottom.
            if (i == 0)
                point.screenY = 4;
            else if (i == 2)
                point.screenY = bottom;
        } else if (m_envType == AmplitudeEnvelope || m_envType == AmplitudeEnvelopeWithSustain) {
            if (i == 0)
                point.screenX = 4;
            // Release and sustain both start at the plateau's end. Resetting left keeps the
            // sustain point from being measured from the release point.
            if (m_envType == AmplitudeEnvelopeWithSustain && i == 4) {
                point.screenY = bottom;
                left = points[3].screenX + kPlateau;
            }
        }
    }
}

void CEnvelopeEdit::DrawLines(QPainter& painter, PointList& points)
{
    if (points.empty())
        return;
    const int bottom = height() - 5;
    const bool amplitude =
        m_envType == AmplitudeEnvelope || m_envType == AmplitudeEnvelopeWithSustain;
    QPoint current;
    size_t first = 0;
    // The amplitude curve starts on its first point, so that point gets no line of its own.
    if (amplitude) {
        current = QPoint(points[0].screenX, points[0].screenY);
        first = 1;
    } else if (m_envType == DrumKeyAmplitudeEnvelope) {
        current = QPoint(4, bottom);
    } else {
        // Starting at the first point's own level makes the hold segment horizontal.
        current = QPoint(4, points[0].screenY);
    }

    // Fills the triangle between the plateau's end, the release point and the sustain point. It is
    // painted first so that the lines lie on top; the size test covers index 5.
    if (m_envType == AmplitudeEnvelopeWithSustain && points.size() >= 6) {
        const QColor fill = isEditable() ? palette().color(QPalette::WindowText).darker(200)
                                         : QColor(128, 128, 128);
        const QPen pen = painter.pen();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(QPolygon({QPoint(points[3].screenX + kPlateau, points[3].screenY),
                                      QPoint(points[4].screenX, points[4].screenY),
                                      QPoint(points[5].screenX, points[5].screenY)}));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
    }

    QPoint plateauEnd = current;
    for (size_t i = first; i < points.size(); ++i) {
        const QPoint next(points[i].screenX, points[i].screenY);
        painter.drawLine(current, next);
        current = next;
        if (i == 3) {
            plateauEnd = current + QPoint(kPlateau, 0);
            painter.drawLine(current, plateauEnd);
            current = plateauEnd;
        }
        // Goes back to the plateau's end, so that the sustain line branches off there instead of
        // continuing the release.
        if (m_envType == AmplitudeEnvelopeWithSustain && i == 4)
            current = plateauEnd;
    }
}
