#pragma once
// The graph of one envelope generator: the pitch, amplitude or filter envelope of a normal-voice
// element, or the amplitude envelope of a drum key. A polyline from point to point with a fixed
// sustain plateau after the Decay 2 point; points move horizontally to change a segment time
// and vertically to change a level.

#include "graphedit.h"

class CEnvelopeEdit : public CGraphEdit {
    Q_OBJECT
public:
    enum EnvType {
        PitchEnvelope = 0,
        AmplitudeEnvelope = 1,
        AmplitudeEnvelopeWithSustain = 2,
        FilterEnvelope = 3,
        DrumKeyAmplitudeEnvelope = 4
    };

    // Builds no points: they appear at the first server channel applied.
    CEnvelopeEdit(EnvType type, QWidget* parent = nullptr, const char* name = nullptr);
    CEnvelopeEdit(QWidget* parent = nullptr, const char* name = nullptr);

    int envType() const { return m_envType; }
    void applyConnection(int serverChannel) override;

    // Width of the plateau after the Decay 2 point.
    static constexpr int kPlateau = 20;

public Q_SLOTS:
    void setEnvType(const CEnvelopeEdit::EnvType type);
    void UpdatePoints(CGraphEdit::PointList& points) override;
    void DrawLines(QPainter& painter, CGraphEdit::PointList& points) override;

private:
    int segmentWidth() const;

    int m_envType;
};
