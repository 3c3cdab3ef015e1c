#pragma once
// The response of an element's filter (or of a drum key's pair of filters) as a schematic curve
// with draggable handles: cutoff, resonance, gain and, for the dual types, the distance between
// the two filters. One static table describes the 20 filter types: which parameters the points
// are bound to, two drawing constants and whether the centre line is drawn. The families of
// types share a layout routine and a curve routine.

#include "graphedit.h"

class CFilterEdit : public CGraphEdit {
    Q_OBJECT
    Q_PROPERTY(FilterType filterType READ filterType WRITE setFilterType)
public:
    enum FilterType {
        Lpf24D = 0, Lpf24A, Lpf18, Lpf18S, Lpf12, Lpf6, Hpf24D, Hpf12A, Bpf12D, Bpfw, Bpf6,
        Bef12, Bef6, DualLPF, DualHPF, DualBPF, DualBEF, Lpf12_Bpf6, Thru, DrumKey
    };
    Q_ENUM(FilterType)

    // Nominal ranges (not consulted: points take their ranges from the console) and indices
    // into m_paramNames of one point's axes.
    struct FilterPointInfo {
        int xMin, xMax, xNameIndex;
        int yMin, yMax, yNameIndex;
    };
    struct FilterTypeInfo {
        char name[12];
        int type;
        int peakWidth;
        int slopeWidth;
        quint8 flag;
        quint8 centreLine;
        int pointCount;
        FilterPointInfo pointInfo[4];
    };
    static const FilterTypeInfo s_MasterFilterList[20];
    // The row of a type, found by its type field; null for a type not in the table.
    static const FilterTypeInfo* findFilterType(int type);

    CFilterEdit(QWidget* parent = nullptr, const char* name = nullptr);

    FilterType filterType() const { return FilterType(m_filterType); }
    int peakWidth() const { return m_peakWidth; }
    int slopeWidth() const { return m_slopeWidth; }

    void UpdatePoints(PointList& points) override;
    void DrawLines(QPainter& painter, PointList& points) override;
    // The arc of a resonance: a hump above base for a positive height, a notch below it for a
    // negative one; parts on or below the bottom line and at the left frame are skipped.
    void DrawResonanceCurve(QPainter& painter, int x0, int base, int width, int height);
    // The same arc with y held at top instead of skipped; no curve uses it.
    void DrawWideBandResonnceCurve(QPainter& painter, int top, int x0, int base, int width,
                                   int height);
    // Horizontal run of a slope: slopeWidth / gain maximum x gain, in single precision, added
    // to start and truncated. A gain range whose maximum is 0 gives no run.
    static int slopeEnd(int start, int slopeWidth, const GraphPoint& gainPoint, int direction);

public Q_SLOTS:
    void setFilterType(CFilterEdit::FilterType type);

private:
    void UpdateLowPass(PointList& p);
    void UpdateHighPass(PointList& p);
    void UpdateBandPass(PointList& p);
    void UpdateBandExclude(PointList& p);
    void UpdateDualLPF(PointList& p);
    void UpdateDualHPF(PointList& p);
    void UpdateDualBPF(PointList& p);
    void UpdateDualBEF(PointList& p);
    void UpdateLpf12_Bpf6(PointList& p);
    void UpdateThru(PointList& p);
    void UpdateDrumKey(PointList& p);
    void DrawLowPass(QPainter& painter, PointList& p);
    void DrawHighPass(QPainter& painter, PointList& p);
    void DrawBandPass(QPainter& painter, PointList& p);
    void DrawBandExclude(QPainter& painter, PointList& p);
    void DrawDualLPF(QPainter& painter, PointList& p);
    void DrawDualHPF(QPainter& painter, PointList& p);
    void DrawDualBPF(QPainter& painter, PointList& p);
    void DrawDualBEF(QPainter& painter, PointList& p);
    void DrawLpf12_Bpf6(QPainter& painter, PointList& p);
    void DrawThru(QPainter& painter, PointList& p);
    void DrawDrumKey(QPainter& painter, PointList& p);
    // The gain level: value 0 on the bottom line, 255 at mid height.
    int gainLevel(int value) const;
    // The number of points the current type's routines use.
    size_t pointsNeeded() const;

    int m_filterType = 0;
    int m_peakWidth = 0;
    int m_slopeWidth = 0;
    QString m_paramNames[6];
};
