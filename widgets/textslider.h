#pragma once
// The value field of the editor windows: a small widget bound to one parameter that shows the
// value as text and changes it by dragging up and down, by clicking on its upper or lower half,
// with the wheel and with the keys. It keeps its own range (minimum, maximum, line and page
// step, value), writes each user change to the console and announces the value the console
// stored.

#include "boundcontrol.h"
#include "bufferedlook.h"

#include <QString>
#include <QWidget>

namespace NS_Utilities {
class CNumEdit;
}

// Drag state.
struct CTextSliderPrivate {
    bool clickStepping = false;
    bool tracking = true;
    bool pressed = false;
    int baseValue = 0;   // value at the press
    int pressOffset = 0; // half the height minus the press y
    int pressX = 0;
    int pixelsPerStep = 2;
    bool shiftAtPress = false;
};

struct CTextSlider_PD {
    QString valueLabel;
    QString formatLabel = QStringLiteral("%0.1f");
    QString matchLabel;
    int rangeDiv = 10;
    int tableId = 5;
    int matchValue = 0;
    bool useTableId = false;
    bool editable = false;
    QString editFormat;
    bool enableFocusRect = false;
    bool greyOnDisable = false;
    NS_Utilities::CNumEdit* numberEditor = nullptr;
    int lastDragY = 0;
};

class CTextSlider : public TBufferedLook<TBoundControl<QWidget>> {
    Q_OBJECT
    KT_BOUND_CONTROL
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QString valueLabel READ valueLabel WRITE setValueLabel)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)
    Q_PROPERTY(QString formatLabel READ formatLabel WRITE setFormatLabel)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool clickStepping READ clickStepping WRITE setClickStepping)
    Q_PROPERTY(int matchValue READ matchValue WRITE setMatchValue)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)

public:
    using LookupFunction = bool (*)(QString&, int);

    CTextSlider(QWidget* parent = nullptr, const char* name = nullptr, uint flags = 0);
    CTextSlider(int minValue, int maxValue, int pageStep, int value, QWidget* parent = nullptr,
                const char* name = nullptr);
    ~CTextSlider() override;

    // The value text of the format and value label for value / divisor. A format (with its
    // label) that printf could not take safely is replaced by "%0.1f", the label then shown
    // as it stands.
    static QString formatValueText(const QString& format, const QString& valueLabel, int value,
                                   int divisor);
    // The value a drag has reached: one step per pixelsPerStep pixels up from the press,
    // times 10 on ranges wider than 126 and 100 on ranges wider than 999 unless Shift was held
    // at the press, limited to the range.
    static int dragValue(int baseValue, int pixelsUp, int pixelsPerStep, int minimum,
                         int maximum, bool fine);

    int minValue() const { return m_minimum; }
    int maxValue() const { return m_maximum; }
    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }
    int value() const { return m_value; }
    void setMinValue(int minimum) { setRange(minimum, m_maximum); }
    void setMaxValue(int maximum) { setRange(m_minimum, maximum); }
    void setLineStep(int step) { m_lineStep = step; }
    void setPageStep(int step) { m_pageStep = step; }
    // A maximum below the minimum is taken as the minimum; the value is kept in the range.
    void setRange(int minimum, int maximum);

    bool tracking() const { return d->tracking; }
    QString valueLabel() const { return pd->valueLabel; }
    int rangeDiv() const { return pd->rangeDiv; }
    QString formatLabel() const { return pd->formatLabel; }
    int tableId() const { return pd->tableId; }
    bool useTableId() const { return pd->useTableId; }
    bool editable() const { return pd->editable; }
    QString editFormat() const { return pd->editFormat; }
    bool clickStepping() const { return d->clickStepping; }
    void setClickStepping(bool stepping);
    int matchValue() const { return pd->matchValue; }
    QString matchLabel() const { return pd->matchLabel; }
    bool enableFocusRect() const { return pd->enableFocusRect; }
    bool greyOnDisable() const { return pd->greyOnDisable; }
    QString valueText() const { return m_valueText; }
    NS_Utilities::CNumEdit* numberEditor() const { return pd->numberEditor; }

    void setLookupFunc(LookupFunction function) { m_lookup = function; }
    bool valueLookup(QString& text, int value);
    void stringForValue(int value, QString& text);
    void forceUpdate();
    // The drag state of a press: the value, the offset from the middle and the x at the press.
    void setValueBase(int baseValue, int pressOffset, int pressX);
    int valueFromPoint(const QPoint& point) const;

    QSize minimumSizeHint() const override { return {33, 14}; }
    QSize sizeHint() const override { return {33, 14}; }
    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    void setTableId(int id) { pd->tableId = id; }
    void setUseTableId(bool use) { pd->useTableId = use; }
    void setEditable(bool editable) { pd->editable = editable; }
    void setEditFormat(const QString& format) { pd->editFormat = format; }
    void setMatchValue(int value) { pd->matchValue = value; }
    void setGreyOnDisable(bool grey) { pd->greyOnDisable = grey; }
    virtual void setValue(int value);
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();
    void setValueText(QString text) { m_valueText = text; }
    virtual void setTracking(bool tracking) { d->tracking = tracking; }
    void setValueLabel(const QString& label);
    void setFormatLabel(const QString& format);
    void setMatchLabel(const QString& label);
    void setRangeDiv(int divisor) { pd->rangeDiv = divisor; }
    void acceptNum(double number);
    void setEnableFocusRect(bool enable) { pd->enableFocusRect = enable; }

Q_SIGNALS:
    void valueChanged(int value);
    void dialPressed();
    void dialMoved(int value);
    void dialReleased();

protected:
    virtual void valueChange();
    virtual void rangeChange();

    void showValue(int value, int operation, quint32 extra) override;
    bool hasValueRange() const override { return true; }
    void applyRange(int minimum, int maximum) override { setRange(minimum, maximum); }

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void initWidget();
    void stepBy(qint64 steps);
    // The divisor of the value text and the number entry: the range divisor, or below 1 the
    // console's frequency (at least 1).
    int textDivisor() const;

    CTextSliderPrivate* d = nullptr;
    QString m_valueText;
    LookupFunction m_lookup = nullptr;
    CTextSlider_PD* pd = nullptr;
    int m_minimum = 0;
    int m_maximum = 99;
    int m_lineStep = 1;
    int m_pageStep = 10;
    int m_value = 0;
};
