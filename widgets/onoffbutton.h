#pragma once
// The switch of the editor windows: a toggle push button bound to one parameter, drawn with
// frames cut from a strip image (row 0 on, row 1 off, row 2 tracking while pressed, the last
// row disabled; columns are image categories). It is on while the parameter holds its on value
// and writes the on value or 0 when the user toggles it. With a non-zero boolClipValue and no
// off state, several buttons on one parameter act as exclusive choices, each writing its own
// value. It can also follow and write a CSimpleNotifier (the selection object) instead.

#include "bufferedlook.h"
#include "cacheserver.h"
#include "ownprocesscontrol.h"
#include "simplenotifier.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class COnOffButton : public TBufferedLook<TBoundControl<QPushButton>> {
    Q_OBJECT
    KT_OWN_PROCESS_CONTROL
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(bool disabledUI READ disabledUI WRITE setDisabledUI)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool useTrackingImage READ useTrackingImage WRITE setUseTrackingImage)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setimagesSwapped)

public:
    // When a press toggles: at the release (after the tracking look) or at once.
    enum TOnOffStateTrigger { buttonRelease = 0, buttonPush = 1 };
    Q_ENUM(TOnOffStateTrigger)

    // The button's states as the state-change handling receives them.
    static constexpr int kStateOff = 0;
    static constexpr int kStateOn = 2;
    // How long the tracking look stays after a release, unless set otherwise.
    static constexpr int kClickDelayMs = 100;

    class COnOffButton_PD;
    using TLook = TBufferedLook<TBoundControl<QPushButton>>;

    COnOffButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~COnOffButton() override;

    bool invertedLogic() const;
    int boolClipValue() const;
    bool hasOffState() const;
    bool hasDisableImage() const;
    bool useTrackingImage() const;
    bool imagesSwapped() const;
    QPixmap combinedImage() const;
    int nSubImages() const;
    int nImageCategories() const;
    QColor focusColor() const;
    QPixmap pixmap() const;
    void setPixmap(const QPixmap& background);
    // boolClipValue - 1, or 1 when boolClipValue is 0.
    int onValue() const;

    bool disableAutoHide() const override;
    void connectMemAPI() override;
    virtual TOnOffStateTrigger onStateTrigger() const;
    virtual TOnOffStateTrigger offStateTrigger() const;

    // The frame to show now: tracking while clicked, disabled, else by the state.
    virtual QPixmap staticPixmap() const;
    // A subclass that answers true alternates the on and off looks with the console's blink
    // phase; no control of the editor does.
    virtual bool blinkingMode() const { return false; }

    // Sets the clicked flag; answers it as it was.
    bool setClicked(bool clicked);
    bool isClicked() const { return m_clicked; }
    // Removes the write-back on state changes (for subclasses that write otherwise).
    void disconnectAutomaticObserver();
    CSimpleNotifier* selectionObject() const { return m_selection; }
    // The tracking look's delay after a release; tests make it short.
    void setClickDelay(int ms) { m_clickDelay.setInterval(ms); }
    bool clickDelayRunning() const { return m_clickDelay.isActive(); }
    int currentImage() const { return m_currentCategory; }
    // The frames and settings record, shared when a cache server handed it out.
    const TCachedData* privateData() const;
    bool sharesPrivateData() const { return m_sharedData; }
    // The cut frames: 0 and 1 (the on and off rows), tracking and disabled.
    QPixmap frame(int index) const;

    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    virtual void handleStateChanged(int state);
    void setInvertedLogic(bool inverted);
    void setBoolClipValue(int value);
    void setHasOffState(bool hasOffState);
    void setDisabledUI(bool disabled) override;
    void updateErasePixmapSlot() { updateErasePixmap(); }
    void setDisableAutoHide(bool disable);
    void setOnStateTrigger(const COnOffButton::TOnOffStateTrigger trigger);
    void setOffStateTrigger(const COnOffButton::TOnOffStateTrigger trigger);
    void setCombinedImage(const QPixmap& strip);
    void setnSubImages(int frames);
    void setnImageCategories(int columns);
    void setFocusColor(const QColor& colour);
    void setHasDisableImage(bool has);
    void setUseTrackingImage(bool use);
    void setimagesSwapped(bool swapped);
    void reloadImage();
    void setNonBoolValue(int value);
    void setSelectionObject(CSimpleNotifier* notifier);
    void setCurrentImage(int category);

Q_SIGNALS:
    // Declared for the forms; the button itself never emits it.
    void valueChanged(int value);

protected Q_SLOTS:
    void clickDelayDone();

protected:
    void showValue(int value, int operation, quint32 extra) override;
    bool event(QEvent* e) override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Shares the data through a cache server among the parents, when there is one.
    bool useCachedData();
    // The on or off frame by the button state, ignoring tracking and disabled looks.
    QPixmap stateFrame() const;
    // The parameter's (or selection object's) value; false when there is none to read.
    bool currentValue(int* value) const;
    // An exclusive button that is on: a click or key would only switch it off unwritten.
    bool refusesToggle() const;
    TOnOffStateTrigger triggerOfCurrentState() const;

    COnOffButton_PD* m_pd = nullptr;
    bool m_sharedData = false; // m_pd belongs to a cache server
    bool m_clicked = false;    // mouse down, or the click delay running
    qint16 m_currentCategory = 0;
    QPointer<CSimpleNotifier> m_selection;
    QPixmap m_background;
    QTimer m_clickDelay;
    QMetaObject::Connection m_writeBack;
};
