#pragma once
// The double-buffered look of the fader, the value label, the text slider, the two-state button,
// the grid pop-up and the state display. Such a control draws its complete look into a pixmap
// of its own size (repaintScreenPrimitive) whenever something it shows changes, and its paint
// event only copies that pixmap, so repaints never flicker and cost one blit.
//
// A control derives from TBufferedLook<Base> (Base a Qt widget class, or a TBoundControl of
// one), implements repaintScreenPrimitive() and calls updateErasePixmap() after a change of
// what it shows (value, text, image). Focus, enable, font and palette changes and resizes
// render again by themselves. Rendering is deferred to the next paint or pixmap request, so a
// burst of changes renders once and a hidden control renders nothing.

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

template <class Base>
class TBufferedLook : public Base {
public:
    using Base::Base;

    // Draws the complete look at the widget's own coordinates.
    virtual void repaintScreenPrimitive(QPainter& painter) = 0;

    // Installs the given pixmap when it is not null, or renders a new one, and repaints.
    void updateErasePixmap(const QPixmap* given = nullptr)
    {
        if (given && !given->isNull()) {
            m_erasePixmap = *given;
            m_stale = false;
        } else {
            m_stale = true;
        }
        this->update();
    }

    // Renders now and paints the widget; the rectangle is not used.
    void repaintScreen(const QRect* = nullptr)
    {
        m_stale = true;
        this->repaint();
    }

    // The pixmap the paint event copies, rendered first when something changed.
    const QPixmap& erasePixmap()
    {
        if (m_stale || m_erasePixmap.deviceIndependentSize() != QSizeF(this->size()))
            render();
        return m_erasePixmap;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap& look = erasePixmap();
        QPainter painter(this);
        painter.drawPixmap(0, 0, look);
    }

    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        updateErasePixmap();
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        updateErasePixmap();
    }

    void changeEvent(QEvent* e) override
    {
        Base::changeEvent(e);
        switch (e->type()) {
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            updateErasePixmap();
            break;
        default:
            // Window activation changes nothing the control shows.
            break;
        }
    }

private:
    void render()
    {
        const qreal ratio = this->devicePixelRatioF();
        QPixmap pixmap(this->size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(this->palette().color(this->backgroundRole()));
        if (!pixmap.isNull()) {
            QPainter painter(&pixmap);
            painter.setFont(this->font());
            painter.setPen(this->palette().color(this->foregroundRole()));
            repaintScreenPrimitive(painter);
        }
        m_erasePixmap = pixmap;
        m_stale = false;
    }

    QPixmap m_erasePixmap;
    bool m_stale = true;
};
