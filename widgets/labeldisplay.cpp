/*
 * Keeps a normal and an alternative text and paints the label through a buffered look. While
 * alternative displays are open, setText() writes the alternative text, otherwise the normal one;
 * an end takes effect only after a delay, when a timer lowers the count and the text now current
 * is shown again. Painting picks colours and strip frame from the focus and enabled states. An
 * editable label opens a number editor on double click and passes the number on as a signal.
 */
#include "labeldisplay.h"

#include "controlutilities.h"
#include "numedit.h"
#include "pixmaps.h"
#include "utilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {

// Shared by all labels; a change affects only ends scheduled afterwards, because the timer takes
// the value when it starts.
int s_altDisplayDelay = 700;

} // namespace

CLabelDisplay::CLabelDisplay(QWidget* parent, const char* name) : TBufferedLook<QLabel>(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Centred horizontally, the vertical alignment kept.
    setAlignment((alignment() & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter);
    setFocusPolicy(Qt::ClickFocus);
    // Characters such as "<" in a value are shown as typed and never read as markup.
    setTextFormat(Qt::PlainText);
}

int CLabelDisplay::altDisplayDelay() { return s_altDisplayDelay; }
void CLabelDisplay::setAltDisplayDelay(int milliseconds) { s_altDisplayDelay = milliseconds; }

// The own saturation fills part of the room above the focus saturation, so the result stays
// between that and 255. With focus 100 and own 51 it is 100 + 155 * 51 / 255 = 131; a grey keeps
// the focus saturation.
QColor CLabelDisplay::focusTint(const QColor& own, const QColor& focus)
{
    const QColor focusHsv = focus.toHsv();
    const QColor ownHsv = own.toHsv();
    const int focusSaturation = focusHsv.hsvSaturation();
    const int saturation =
        focusSaturation + (255 - focusSaturation) * ownHsv.hsvSaturation() / 255;
    return QColor::fromHsv(focusHsv.hsvHue(), saturation, ownHsv.value(), own.alpha());
}

// ---- text -----------------------------------------------------------------------------------

void CLabelDisplay::setText(const QString& text)
{
    QString& target = targetText();
    // The flag lets the very first call through even when its text is empty and so equals the
    // unset target.
    if (m_textSet && target == text)
        return;
    m_textSet = true;
    target = text;
    QLabel::setText(text);
    updateErasePixmap();
}

// Cuts the last two characters whatever they are: "3.5dB" becomes "3.5", and a text of exactly two
// becomes empty.
void CLabelDisplay::setTextNoUnit(const QString& text)
{
    setText(text.size() < 2 ? text : text.left(text.size() - 2));
}

void CLabelDisplay::altDisplayBegin()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    ++m_alternativeCount;
    setText(targetText());
}

// Each end lowers the count once, after the delay. Ends beyond the begins still open are
// ignored, so the count never goes below 0 and later texts keep their target.
void CLabelDisplay::altDisplayEnd()
{
    // With one begin open, the first end passes (1 - 0) and a second one before the timer fires is
    // dropped (1 - 1).
    if (!NS_Utilities::mainThreadRunning() || m_alternativeCount - m_pendingEnds <= 0)
        return;
    ++m_pendingEnds;
    QTimer::singleShot(s_altDisplayDelay, this, &CLabelDisplay::handle_altDisplayEnd);
}

void CLabelDisplay::handle_altDisplayEnd()
{
    if (m_pendingEnds > 0)
        --m_pendingEnds;
    if (m_alternativeCount <= 0)
        return;
    --m_alternativeCount;
    // Clearing the stored text first makes setText show the text again.
    QString& target = targetText();
    // A copy is needed because target refers to the member that is cleared next.
    const QString shown = target;
    target = QString();
    setText(shown);
}

void CLabelDisplay::setFocusColor(const QColor& colour)
{
    m_focusColor = colour;
    // Adds the Tab key to the click focus set in the constructor.
    setFocusPolicy(Qt::StrongFocus);
}

// ---- look -----------------------------------------------------------------------------------

void CLabelDisplay::drawLabelContents(QPainter& painter, const QColor& colour)
{
    const int inset = margin();
    const QRect area = contentsRect().adjusted(inset, inset, -inset, -inset);
    const QPixmap picture = pixmap();
    if (!picture.isNull()) {
        style()->drawItemPixmap(&painter, area, int(alignment()), picture);
        return;
    }
    const QPen pen = painter.pen();
    painter.setPen(colour);
    painter.drawText(area, int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
    painter.setPen(pen);
}

void CLabelDisplay::repaintScreenPrimitive(QPainter& painter)
{
    const QColor background = palette().color(backgroundRole());
    // The focused look comes first and leaves the strip image out.
    const QColor foreground = palette().color(foregroundRole());
    if (m_focusColor.isValid() && hasFocus()) {
        const QColor textColour =
            m_inverseColorOnFocus ? background : focusTint(foreground, m_focusColor);
        const QColor fill =
            m_inverseColorOnFocus ? m_focusColor : focusTint(background, m_focusColor);
        const QPixmap picture = pixmap();
        if (!picture.isNull())
            painter.drawImage(0, 0, NS_Utilities::applyFocusHilite(m_focusColor, picture));
        else
            painter.fillRect(rect(), fill);
        drawLabelContents(painter, textColour);
        return;
    }

    // A strip too small for its frame count, or no strip, draws the plain fill instead.
    const int frame = isEnabled() ? 0 : m_frames - 1;
    const QRect cell = NS_Utilities::stripFrameRect(m_combinedImage.size(), m_frames, 1, 0, frame);
    if (!cell.isNull() && (m_frames >= 2 || isEnabled()))
        painter.drawPixmap(QPoint(0, 0), m_combinedImage, cell);
    else
        painter.fillRect(rect(), isEnabled() ? background : QColor(kDisabledFill));

    if (isEnabled())
        drawLabelContents(painter, foreground);
    else if (m_greyOnDisable)
        drawLabelContents(painter, QColor(kGreyText));
}

// ---- number entry ---------------------------------------------------------------------------

void CLabelDisplay::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!m_editable) {
        TBufferedLook<QLabel>::mouseDoubleClickEvent(e);
        return;
    }
    // Created once and kept as a child, so the signal is connected a single time.
    if (!m_numberEditor) {
        m_numberEditor = new NS_Utilities::CNumEdit(this, "number entry");
        connect(m_numberEditor, &NS_Utilities::CNumEdit::numberProposed, this,
                &CLabelDisplay::acceptNum);
    }
    const QString format = m_editFormat.isEmpty() ? QStringLiteral("%.1f") : m_editFormat;
    m_numberEditor->doEdit(text(), format.toUtf8().constData());
}

// Leaves the shown text alone; whoever receives valueChanged() has to set it.
void CLabelDisplay::acceptNum(double number)
{
    setFocus();
    Q_EMIT valueChanged(number);
}
