#pragma once
// An indicator bound to one parameter: shows the frame of a vertical strip chosen by the
// value (the value as the frame number, or with booleanLogic frame 1 when the value equals
// cmpValue and frame 0 otherwise). A click does not change the parameter; it emits clicked()
// with the channel the indicator stands for. Forms may write a value with setValueFromData().

#include "bufferedlook.h"
#include "ownprocesscontrol.h"

#include <QFrame>
#include <QPixmap>

class StateDisplayWidget : public TBufferedLook<TBoundControl<QFrame>> {
    Q_OBJECT
    KT_OWN_PROCESS_CONTROL
    Q_PROPERTY(bool booleanLogic READ booleanLogic WRITE setBooleanLogic)
    Q_PROPERTY(int cmpValue READ cmpValue WRITE setCmpValue)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    using TLook = TBufferedLook<TBoundControl<QFrame>>;
    // The value before the first refresh; shows frame 0.
    static constexpr int kNoValue = int(0x80000001u);

    // The name is not given to the widget: forms reach the indicator through their member.
    StateDisplayWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~StateDisplayWidget() override;

    bool booleanLogic() const { return m_booleanLogic; }
    int cmpValue() const { return m_cmpValue; }
    QPixmap combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_nSubImages; }
    int value() const { return m_value; }
    // The frame shown for v; -1 (nothing drawn) without frames.
    int pixmapId(int v) const;

    // Registers and shows the parameter, silently.
    void connectMemAPI() override;

    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    void setValue(int v);
    // Writes v to the parameter (when it can hold it); the display follows the refresh.
    void setValueFromData(int v);
    void setBooleanLogic(bool on) { m_booleanLogic = on; }
    void setCmpValue(int value) { m_cmpValue = value; }
    void setCombinedImage(const QPixmap& strip) { m_combinedImage = strip; }
    void setnSubImages(int frames) { m_nSubImages = quint8(frames); }

Q_SIGNALS:
    void clicked(int channelNumber);

protected:
    void showValue(int value, int operation, quint32 extra) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_cmpValue = 0;
    bool m_booleanLogic = false;
    quint8 m_nSubImages = 1;
    QPixmap m_combinedImage;
    int m_value = kNoValue;
    bool m_pressed = false;
};
