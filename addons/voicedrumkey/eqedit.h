#pragma once
// The equaliser of a normal-voice element or of a drum key as a response curve with draggable
// handles: for the two-band type the frequency and gain of each shelf, for the parametric type
// the frequency and gain of the band and its width (resonance). Other types draw a fixed line.

#include "graphedit.h"

class CEQEdit : public CGraphEdit {
    Q_OBJECT
    Q_PROPERTY(EQType eqType READ eqType WRITE setEQType)
public:
    enum EQVoiceEditType { NormalElement = 0, DrumKey = 1 };
    enum EQType : int { TwoBand = 0, Parametric = 1, FixedLine40 = 2, FixedLine30 = 3, FixedLine10 = 4,
                  NoType = 5 };
    Q_ENUM(EQType)

    CEQEdit(EQVoiceEditType type, QWidget* parent = nullptr, const char* name = nullptr);
    CEQEdit(QWidget* parent = nullptr, const char* name = nullptr);

    EQType eqType() const { return EQType(m_eqType); }
    // Take effect at the next setEQType that builds points.
    void setNamedAddressesLoHi(const QString& f1, const QString& g1, const QString& f2,
                               const QString& g2);
    void setNamedAddressesParametric(const QString& f, const QString& g, const QString& q);

    void UpdatePoints(PointList& points) override;
    void DrawLines(QPainter& painter, PointList& points) override;
    // A shelf transition over w pixels from y to about y - amp, steepest in the middle.
    void DrawSineCurve(QPainter& painter, int x0, int y, int w, int amp);
    // A bell over w pixels, hatched between the base line and the arc, one stroke per pixel.
    void DrawResonanceCurve(QPainter& painter, int x0, int base, int w, int h);

public Q_SLOTS:
    void setEQType(CEQEdit::EQType type);

private:
    // The level mapping: minimum on the bottom line, maximum on the top line.
    int levelY(const GraphPoint& point) const;

    int m_eqType = NoType;
    QString m_loHiNames[4];
    QString m_parametricNames[3];
};
