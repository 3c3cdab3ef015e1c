#pragma once
// The rotary knob of the editor windows: a QDial bound to one parameter. It shows the frame of
// its strip image that belongs to the value, turns by dragging (around its centre, or up and
// down in the process-wide vertical mode), by the wheel and by the keys, writes each user
// change to the console and announces the value as a number and a text.
//
// Also present, though no window uses them: an alternative address mode (the knob binds to an
// alternative param of its element while the mode is on, and announces "ON"/"OFF"), a value
// translation table, number entry (acceptNum), the frame of a level knob (getAttKnobIndex)
// and a rendered background (updateErasePixmap).

#include "boundcontrol.h"

#include <QColor>
#include <QDial>
#include <QList>
#include <QPixmap>

#include "valuetip.h"
class QPainter;

class CDial : public TBoundControl<QDial> {
    Q_OBJECT
    KT_BOUND_CONTROL
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setdisabledImageIndex)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted)

public:
    // The range until the first refresh sets the parameter's.
    static constexpr int kSentinelMinimum = int(0xDEADBEAF);
    static constexpr int kSentinelMaximum = 0x7EADBEEF;

    CDial(QWidget* parent = nullptr, const char* name = nullptr);
    ~CDial() override;

    static bool verticalMode();
    static void setVerticalMode(bool vertical);

    // The frame of a value: value frames after a disabled frame 0, in reverse when inverted;
    // -1 (nothing drawn) when there are no value frames to show.
    static int frameIndex(int value, int minimum, int maximum, int frames, int disabledFrame,
                          bool inverted);
    int currentIndex() const;
    // v rounded to a multiple of quantum / 10 and moved by steps such multiples; v unchanged
    // for a quantum below 0.1.
    static int addQuantizedStep(int v, int steps, double quantum);
    // The table entry at value + offset; the value itself without a table or when value +
    // offset falls outside it.
    static int translateValue(int value, const QList<int>* table, int offset);
    // The frame of a level knob (31 frames, -300 and 0 at frames 15 and 24) for v in this
    // knob's range.
    int getAttKnobIndex(int v) const;
    // Current angle of a circular drag in degrees, -135 to 135.
    double GetAngle() const;

    // Geometry of circular tracking; angles run clockwise from twelve o'clock, in radians.
    static double Degree(double radians);
    static double Radian(double degrees);
    // pi/2 minus the angle: between this clockwise-from-twelve angle and the mathematical one.
    static double CnvAngle(double angle);
    // The angle of a global point around the centre of the last press; false at the centre.
    bool CalcAngle(double x, double y, double& angle) const;
    // The unsigned angle between two vectors, 0 to pi; 0 when either is null.
    static double CalcVectorAngle(double x1, double y1, double x2, double y2);
    // Whether the segments a1-a2 and b1-b2 meet (touching counts), and where.
    static bool CalcIntersection(const QPointF& a1, const QPointF& a2, const QPointF& b1,
                                 const QPointF& b2, QPointF* point);

    QPixmap combinedImage() const { return m_image; }
    int tableId() const { return m_tableId; }
    int nSubImages() const { return m_frames; }
    int nImageCategories() const { return m_columns; }
    bool disableAutoHide() const override { return m_disableAutoHide; }
    QColor focusColor() const { return m_focusColor; }
    bool numberToolTip() const { return m_tip != nullptr; }
    int disabledImageIndex() const { return m_disabledFrame; }
    bool transparent() const { return m_transparent; }
    bool inverted() const { return m_inverted; }
    CDialTip* tip() const { return m_tip; }
    bool isAltAddressMode() const { return m_altMode; }
    bool fxValueTransform() const { return m_valueTransform; }
    // The param of the alternative address mode (-1: none) and the param as resolved.
    int alternativeParam() const { return m_alternativeParam; }
    void setAlternativeParam(int alternative) { m_alternativeParam = alternative; }
    int primaryParam() const { return m_primaryParam; }
    // Turns stored values into shown ones (read: entry at value - minimum) and shown values
    // into stored ones (write: entry at value + 45). Empty: no translation.
    const QList<int>& translationTable() const { return m_translationTable; }
    void setTranslationTable(const QList<int>& table) { m_translationTable = table; }

    void connectMemAPI() override;
    QSize sizeHint() const override;
    void repaintScreenPrimitive(QPainter& painter);
    // Installs the given picture as the knob's background, or renders the knob into one.
    void updateErasePixmap(const QPixmap* given = nullptr);

public Q_SLOTS:
    void setInverted(bool inverted) { m_inverted = inverted; }
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();
    void setCombinedImage(const QPixmap& image);
    void setTableId(int id) { m_tableId = id; }
    void setnSubImages(int frames);
    void setnImageCategories(int columns);
    void setFocusColor(const QColor& colour) { m_focusColor = colour; }
    void setNumberToolTip(bool on);
    void setDisableAutoHide(bool disable) { m_disableAutoHide = disable; }
    void setdisabledImageIndex(int frame) { m_disabledFrame = frame; }
    void setTransparent(bool transparent);
    void setCurrentImage(int column);
    void handle_changeAltNamedValue(int);
    void changeAltAddressMode(bool on);
    void acceptNum(double number);
    void setfxValueTransform(bool on) { m_valueTransform = on; }

Q_SIGNALS:
    void altAddressMode(bool atMinimum);
    void memoryAPIValueChange(int value);
    void textualValueChange(const QString& text);
    void pixmapValueChange(const QPixmap& picture);
    void dialPressed();
    void dialMoved(int value);
    void dialReleased();

protected:
    void showValue(int value, int operation, quint32 extra) override;
    int highestOperation() const override { return 4; }
    bool hasValueRange() const override { return true; }
    void applyRange(int minimum, int maximum) override { setRange(minimum, maximum); }
    void refreshRequestedElsewhere(int operation, quint32 extra) override;

    void sliderChange(SliderChange change) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    // Writes the value the user set and answers the value the console stored.
    virtual int changeMemApiValue();

private:
    friend void marshalledEmitValueChanges(QObject* dial);
    // Announces the value; user: write it first (when not silent) and announce what the
    // console stored.
    void emitValueChanges(bool user);
    // Announces a value change on the GUI thread; off it, nothing.
    void triggerEmitValueChanged(bool user);
    // The translation table for writing, null when there is none.
    const QList<int>* writeTable() const;
    static constexpr int kWriteTableOffset = 45;
    void updateMask();
    void stepBy(int steps);
    // Circular tracking: prepare at the press, one step per pointer position (global).
    void mousePressMoveStart();
    double mousePressMoveTrace(const QPointF& pointer);
    void startDrag(const QMouseEvent* e);
    void track(const QMouseEvent* e);

    QPixmap m_image;
    QColor m_focusColor;
    CDialTip* m_tip = nullptr;
    int m_tableId = 0;
    int m_frames = 1;
    int m_columns = 1;
    int m_currentColumn = -1;
    int m_disabledFrame = -1;
    int m_primaryParam = -1;
    int m_alternativeParam = -1;
    QList<int> m_translationTable;
    int32_t m_pendingEmissions = 0; // raised off the GUI thread, atomically
    bool m_disableAutoHide = false;
    bool m_transparent = false;
    bool m_inverted = false;
    bool m_pressPending = false;
    bool m_dragging = false;
    bool m_altMode = false;
    bool m_altModeChanged = false;
    bool m_valueTransform = false;
    // Circular tracking measures from the needle instead of the previous pointer; every press
    // starts relative.
    bool m_absoluteTracking = false;
    // Drag geometry: vertical mode in widget coordinates, circular mode in global ones.
    QPointF m_previous;
    QPointF m_centre;
    QPointF m_needle;
    double m_angle = 0;
    double m_startAngle = 0;
    double m_endAngle = 0;
};
