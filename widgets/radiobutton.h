#pragma once
// A radio button drawn with images that stands for one value (onValue) of a parameter: on
// while the parameter holds that value; choosing it writes the value. Several on one parameter
// (siblings, or in an exclusive QButtonGroup) select among the values. The look comes from
// separate off, on and tracking images, or from a strip of at least three frames (on, off,
// pressed) stacked top to bottom.

#include "ownprocesscontrol.h"

#include <QPixmap>
#include <QRadioButton>

class QTimer;

class CRadioButton : public TBoundControl<QRadioButton> {
    Q_OBJECT
    KT_OWN_PROCESS_CONTROL
    Q_PROPERTY(QPixmap offState READ offState WRITE setOffState)
    Q_PROPERTY(QPixmap trackingState READ trackingState WRITE setTrackingState)
    Q_PROPERTY(QPixmap onState READ onState WRITE setOnState)
    Q_PROPERTY(int onValue READ onValue WRITE setOnValue)
    Q_PROPERTY(int clickDelay READ clickDelay WRITE setClickDelay)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    // The button's states as the state-change handling receives them.
    static constexpr int kStateOff = 0;
    static constexpr int kStateOn = 2;

    // The name is not given to the widget: forms reach the button through their member.
    CRadioButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~CRadioButton() override;

    QPixmap offState() const { return m_offState; }
    QPixmap trackingState() const { return m_trackingState; }
    QPixmap onState() const { return m_onState; }
    int onValue() const { return m_onValue; }
    int clickDelay() const { return m_clickDelay; }
    QPixmap combinedImage() const { return m_combinedImage; }
    int nSubImages() const { return m_nSubImages; }

    // The mouse went down on the button and the click delay has not ended yet.
    bool isPressed() const { return m_pressed; }
    bool clickDelayRunning() const;
    // The strip frame shown (0 on, 1 off, 2 pressed), or -1 when the separate images are used.
    int stripFrameIndex() const;

public Q_SLOTS:
    void setOffState(const QPixmap& image);
    void setTrackingState(const QPixmap& image) { m_trackingState = image; }
    void setOnState(const QPixmap& image) { m_onState = image; }
    void setOnValue(int value) { m_onValue = value; }
    void setClickDelay(int ms) { m_clickDelay = ms; }
    void setCombinedImage(const QPixmap& strip) { m_combinedImage = strip; }
    void setnSubImages(int frames) { m_nSubImages = frames; }
    virtual void handleStateChanged(int state);

protected Q_SLOTS:
    void clickDelayDone();

protected:
    void showValue(int value, int operation, quint32 extra) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Whether choosing this button may write its value: unbound, or the parameter can hold it.
    bool acceptsChoice() const;
    // Another button of the same exclusive set is on: it took over from this one.
    bool anotherChoiceChecked() const;
    // Switches the button off also inside an exclusive set (a value no button stands for).
    void switchOff();

    QPixmap m_offState;
    QPixmap m_trackingState;
    QPixmap m_onState;
    QPixmap m_combinedImage;
    int m_nSubImages = 0;
    int m_onValue = 0;
    bool m_pressed = false;
    QTimer* m_clickTimer = nullptr; // made at the first release that needs it
    int m_clickDelay = 100;
};
