#pragma once
// The key range and velocity range in which a normal-voice element sounds: a rectangle on a note
// (x) by velocity (y) plane with two draggable corners, the low corner (low note and velocity
// limits) and the high corner. A low limit above its high limit wraps round: the outer areas are
// filled instead of the inner rectangle. A dragged corner is labelled with its note name, octave
// and velocity.

#include "graphedit.h"

#include <QRect>

class CNoteVeloLimit : public CGraphEdit {
    Q_OBJECT
public:
    static const QString m_aNotesList[12];

    CNoteVeloLimit(QWidget* parent = nullptr, const char* name = nullptr);

    void UpdatePoints(PointList& points) override;
    void DrawLines(QPainter& painter, PointList& points) override;
    // Rectangle n (1 to 9) of the grid cut by the two corners; empty for another n.
    QRect GetSector(int n, const PointList& points) const;
    // The sectors the current limits fill, in drawing order.
    QList<int> filledSectors() const;
    void FillNoteVelocityContainingRects(QPainter& painter, PointList& points);

    qint16 lowNote() const { return m_lowNote; }
    qint16 lowVelocity() const { return m_lowVelocity; }
    qint16 lowOctave() const { return m_lowOctave; }
    qint16 highNote() const { return m_highNote; }
    qint16 highVelocity() const { return m_highVelocity; }
    qint16 highOctave() const { return m_highOctave; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint16 m_lowNote = 0;
    qint16 m_lowVelocity = 1;
    qint16 m_lowOctave = -2;
    qint16 m_highNote = 11;
    qint16 m_highVelocity = 127;
    qint16 m_highOctave = 8;
};
