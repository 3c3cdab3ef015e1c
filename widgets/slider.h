#pragma once
// The slider from which the fader derives: a range (minimum, maximum, line and page step,
// value) with a handle that the user drags, pages by clicking beside it, steps with the keys
// and moves with the wheel. The handle's length and thickness, the free track and the mapping
// between values and positions are virtual, so that a subclass can answer them from its own
// pictures; the value mirroring and the table id are left to the subclass.
//
// Positions are pixels along the track from the top or the left: the minimum is at the top of
// a vertical slider. A subclass that is bound to a parameter (also a TMemProxy) does not page
// on a click beside the handle and does not snap back when the pointer leaves while dragging.

#include <QPointer>
#include <QWidget>

class QStyleOptionSlider;
class QTimer;

class CSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)
    Q_PROPERTY(bool horDir READ horDir WRITE setHorDir)

public:
    enum TickSetting { NoMarks = 0, Above = 1, Left = Above, Below = 2, Right = Below, Both = 3 };
    Q_ENUM(TickSetting)
    enum State { Idle, Dragging, TimingUp, TimingDown };

    // Line step 1; the handle shows `value` from the start.
    CSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
            QWidget* parent = nullptr, const char* name = nullptr);
    // Range 0 to 99, line step 1, page step 10, value 0.
    explicit CSlider(Qt::Orientation orientation, QWidget* parent = nullptr,
                     const char* name = nullptr);
    explicit CSlider(QWidget* parent = nullptr, const char* name = nullptr);
    ~CSlider() override;

    // The position of a value in a track of `span` pixels and the value at a position, rounded
    // to the nearest; values and positions outside the range are held at its ends.
    static int rangePosition(int minimum, int maximum, int value, int span);
    static int rangeValue(int minimum, int maximum, int position, int span);

    int minValue() const { return m_minimum; }
    int maxValue() const { return m_maximum; }
    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }
    int value() const { return m_value; }
    bool tracking() const { return m_tracking; }
    Qt::Orientation orientation() const { return m_orientation; }
    TickSetting tickmarks() const { return m_tickmarks; }
    int tickInterval() const { return m_tickInterval; }
    bool horDir() const { return m_horDir; }
    State state() const { return m_state; }
    // The handle's position in pixels along the track and the value it shows.
    int handlePosition() const { return m_handlePosition; }
    int sliderValue() const { return m_sliderValue; }

    // A minimum above the maximum makes the maximum equal to it; the value is held inside.
    void setRange(int minimum, int maximum);
    void setMinValue(int minimum);
    void setMaxValue(int maximum);
    void setLineStep(int step);
    void setPageStep(int step);
    void setHorDir(bool horDir) { m_horDir = horDir; }

    virtual void setOrientation(Qt::Orientation orientation);
    virtual void setTracking(bool tracking) { m_tracking = tracking; }
    // The handle's rectangle at its position.
    virtual QRect sliderRect() const;
    virtual void setTickmarks(TickSetting setting);
    virtual void setTickInterval(int interval);
    // Mirrors a value over the range (or a position over the track) when the subclass shows
    // its values the other way round; the wheel steps in the mirrored direction.
    virtual int applyFlipedTransformation(int value, int minimum, int maximum) const = 0;
    // The handle's extent along the track and across it, and the free track.
    virtual int getSlideLength() const;
    virtual int getSlideThickness() const;
    virtual int available() const;
    virtual int tableId() const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    virtual void setValue(int value);
    void addStep();
    void subtractStep();
    void addLine();
    void subtractLine();

Q_SIGNALS:
    void valueChanged(int value);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    // A press begins and its release ends a time in which a value label shows this slider.
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();

protected:
    // After a change of the value: moves the handle to it and announces it.
    virtual void valueChange();
    // After a change of the range or the geometry: moves the handle to the value's position.
    virtual void rangeChange();
    virtual int positionFromValue(int value) const;
    virtual int valueFromPosition(int position) const;
    // The handle has moved; the look must follow.
    virtual void handleMoved();

    // The style's option of this slider, its handle at the handle position over the free track.
    void initStyleOption(QStyleOptionSlider* option) const;
    // The pointer's coordinate along the track.
    int goodPart(const QPoint& point) const;
    bool isBound() const;

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private Q_SLOTS:
    void repeatTimeout();

private:
    void init();
    int bound(qint64 value) const;
    void moveSlider(int position);
    void reallyMoveSlider(int position);
    void resetState();
    void startRepeating(State state);

    int m_minimum = 0;
    int m_maximum = 99;
    int m_lineStep = 1;
    int m_pageStep = 10;
    int m_value = 0;
    int m_valueAtPress = 0;
    QTimer* m_repeatTimer = nullptr;
    int m_handlePosition = 0;
    int m_sliderValue = 0;
    int m_clickOffset = 0;
    State m_state = Idle;
    bool m_tracking = true;
    TickSetting m_tickmarks = NoMarks;
    int m_tickInterval = 0;
    bool m_horDir = false;
    Qt::Orientation m_orientation = Qt::Vertical;
};
