#pragma once
// The text label of the editor windows that shows values and captions next to knobs and
// faders. Unbound: forms and other controls give it text. Besides its normal text it keeps an
// alternative one, shown while a slider is dragged and for a while after the release; it can
// drop a two-character unit from a text, draws an optional strip image behind the text, takes
// the focus colour while focused, shows grey or no text when disabled, and offers number entry
// by double click when editable.

#include "bufferedlook.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace NS_Utilities {
class CNumEdit;
}

class CLabelDisplay : public TBufferedLook<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setcombinedImage)
    Q_PROPERTY(bool inverseColorOnFocus READ inverseColorOnFocus WRITE setInverseColorOnFocus)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)

public:
    // The fill of a disabled label without a disabled frame.
    static constexpr QRgb kDisabledFill = qRgb(52, 54, 63);
    static constexpr QRgb kGreyText = qRgb(128, 128, 128);

    CLabelDisplay(QWidget* parent = nullptr, const char* name = nullptr);

    // How long the alternative text stays after the end of an alternative display (700 ms;
    // tests make it short).
    static int altDisplayDelay();
    static void setAltDisplayDelay(int milliseconds);

    // The colour tinted with the focus colour: its hue, the own value, and the saturations
    // combined.
    static QColor focusTint(const QColor& own, const QColor& focus);

    QColor focusColor() const { return m_focusColor; }
    int nSubImages() const { return m_frames; }
    QPixmap combinedImage() const { return m_combinedImage; }
    bool inverseColorOnFocus() const { return m_inverseColorOnFocus; }
    bool editable() const { return m_editable; }
    QString editFormat() const { return m_editFormat; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    // Alternative displays in progress, less the ends already scheduled.
    int alternativeCount() const { return m_alternativeCount; }
    NS_Utilities::CNumEdit* numberEditor() const { return m_numberEditor; }

    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    void setEditable(bool editable) { m_editable = editable; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    void setnSubImages(int frames) { m_frames = frames; }
    void altDisplayBegin();
    void altDisplayEnd();
    void handle_altDisplayEnd();
    virtual void setText(const QString& text);
    void setTextNoUnit(const QString& text);
    void setFocusColor(const QColor& colour);
    void setcombinedImage(const QPixmap& image) { m_combinedImage = image; }
    void setInverseColorOnFocus(bool inverse) { m_inverseColorOnFocus = inverse; }
    void setGreyOnDisable(bool grey) { m_greyOnDisable = grey; }
    void acceptNum(double number);

Q_SIGNALS:
    void valueChanged(double number);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString& targetText() { return m_alternativeCount > 0 ? m_alternativeText : m_normalText; }
    // The label's text or picture, as QLabel shows it, in the given colour.
    void drawLabelContents(QPainter& painter, const QColor& colour);

    int m_alternativeCount = 0;
    int m_pendingEnds = 0;
    QString m_normalText;
    QString m_alternativeText;
    bool m_textSet = false;
    QColor m_focusColor;
    QPixmap m_combinedImage;
    int m_frames = 1;
    bool m_inverseColorOnFocus = false;
    bool m_editable = false;
    NS_Utilities::CNumEdit* m_numberEditor = nullptr;
    QString m_editFormat;
    bool m_greyOnDisable = false;
};
