#pragma once
// The smallest bound control: a slider whose range and value follow its parameter and whose
// user changes are written back, as the knob, the fader and the text slider do it.

#include "boundcontrol.h"

#include <QSlider>

class TBoundTestSlider : public TBoundControl<QSlider> {
    Q_OBJECT
    KT_BOUND_CONTROL
public:
    int writes = 0;

    explicit TBoundTestSlider(QWidget* parent = nullptr) : TBound(Qt::Horizontal, parent)
    {
        connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
            if (writeUserValue(value))
                ++writes;
        });
    }
    ~TBoundTestSlider() override { unbindFromConsole(); }

protected:
    void showValue(int value, int, quint32) override { setValue(value); }
    int highestOperation() const override { return 4; }
    bool hasValueRange() const override { return true; }
    void applyRange(int minimum, int maximum) override { setRange(minimum, maximum); }
};
