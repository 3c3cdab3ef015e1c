#pragma once
// The image fader of the editor windows: a slider bound to one parameter, drawn from a
// background picture and a thumb picture, with optionally mirrored values (the maximum at the
// top of a vertical fader, at the left of a horizontal one), a value text through the
// parameter's display style and a value tip under itself.

#include "boundcontrol.h"
#include "bufferedlook.h"
#include "slider.h"
#include "valuetip.h"

#include <QColor>
#include <QPixmap>

class CFader : public TBufferedLook<TBoundControl<CSlider>> {
    Q_OBJECT
    KT_BOUND_CONTROL
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap thumbImage READ thumbImage WRITE setThumbImage)
    Q_PROPERTY(bool flipValues READ flipValues WRITE setFlipValues)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)

public:
    // The number of thumb frames a fader can hold.
    static constexpr int kMaxThumbFrames = 31;

    // The name is not given to the widget: faders carry no object name.
    explicit CFader(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFader() override;

    int nSubImages() const { return m_frames; }
    QPixmap thumbImage() const { return m_thumb; }
    bool flipValues() const { return m_flipValues; }
    int tableId() const override { return m_tableId; }
    QColor focusColor() const { return m_focusColor; }
    bool numberToolTip() const { return m_numberToolTip; }
    QPixmap pixmap() const { return m_background; }
    bool usesDisabledImage() const { return m_useDisabledImage; }
    CFaderTip* tip() const { return m_tip; }

    // Without flipValues the value itself; with it the value mirrored over the range, so that
    // the minimum and the maximum change places.
    int applyFlipedTransformation(int value, int minimum, int maximum) const override;
    // With a thumb picture the rectangle of one thumb frame at the handle position; otherwise
    // the style's handle.
    QRect sliderRect() const override;
    int getSlideLength() const override;
    int getSlideThickness() const override;
    // The widget's extent along the track less the handle's, never below 0.
    int available() const override;
    // The thumb frame drawn now: the last when disabled or asked to, else the first.
    int thumbFrame() const;
    // The value as text: the parameter's display text when bound, else decimal.
    QString valueText() const;

    QSize sizeHint() const override;
    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    void setThumbImage(const QPixmap& image);
    void setFlipValues(bool flip);
    void setTableId(int id) { m_tableId = id; }
    void setFocusColor(const QColor& colour) { m_focusColor = colour; }
    void setNumberToolTip(bool on);
    // Frame counts outside 1 to 31 are refused.
    void setnSubImages(int frames);
    void useDisabledImage(bool use);
    void emit_textualValueChange();
    void acceptNum(double number);
    void setPixmap(const QPixmap& background);

Q_SIGNALS:
    void textualValueChange(const QString& text);

protected:
    void valueChange() override;
    int positionFromValue(int value) const override;
    int valueFromPosition(int position) const override;
    void handleMoved() override;

    void showValue(int value, int operation, quint32 extra) override;
    int highestOperation() const override { return 4; }
    bool hasValueRange() const override { return true; }
    void applyRange(int minimum, int maximum) override { setRange(minimum, maximum); }

    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // The size of one thumb frame; empty without a usable thumb picture.
    QSize thumbFrameSize() const;
    // Bound to a parameter of a console, which may map values to positions non-linearly.
    bool hasConsole() const { return m_memAPI && isConnected() && memAPIReady(); }
    int holdInRange(int value) const;

    QPixmap m_thumb;
    QPixmap m_background;
    QColor m_focusColor;
    CFaderTip* m_tip = nullptr;
    int m_frames = 1;
    int m_tableId = 5;
    bool m_flipValues = false;
    bool m_useDisabledImage = false;
    bool m_numberToolTip = false;
};
