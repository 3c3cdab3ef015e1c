#include "popup.h"

#include "controlutilities.h"
#include "popupitem.h"
#include "popupsupport.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

const QSize CPopup::smallBorder(6, 4);

namespace {

// A colour in the focus look: the focus colour's hue, its own value, and its saturation
// raised towards full by the focus colour's.
QColor focusBlend(const QColor& colour, const QColor& focus)
{
    const int fs = focus.hsvSaturation();
    const int saturation = fs + (255 - fs) * colour.hsvSaturation() / 255;
    return QColor::fromHsv(focus.hsvHue(), saturation, colour.value());
}

} // namespace

// No name reaches the button: a popup's frames get no cache key and are never shared.
CPopup::CPopup(QWidget* parent, const char*) : COnOffButton(parent, nullptr)
{
    // The on/off state only picks the frame in image mode; a choice is what writes.
    disconnectAutomaticObserver();
    connect(this, &QAbstractButton::pressed, this, &CPopup::dynamicPopup);
    connect(this, &QAbstractButton::toggled, this, [this] { updateErasePixmap(); });
    setFocusPolicy(Qt::NoFocus);
    TMemProxy::setNumDefaultKind(0);
}

CPopup::~CPopup()
{
    unbindFromConsole();
    delete m_grid;
}

// ---- value list ---------------------------------------------------------------------------

void CPopup::setLabels(const QString& text)
{
    if (!m_list.set(text, m_sorted))
        return;
    updateLabelSize();
    if (!imageMode() && (isEnabled() || m_greyOnDisable) && m_selection >= 0 &&
        m_selection < m_list.count()) {
        m_buttonText = m_list.text(m_selection);
        updateErasePixmap();
    }
}

int CPopup::calculateValueFromIndex(int index) const
{
    if (index < 0 || index >= m_list.count())
        index = 0;
    return m_list.entryAt(index);
}

void CPopup::mappingsDelete()
{
    // Without a mapping every index stands for its own entry.
    m_list.set(m_list.texts().join(QLatin1Char(';')), false);
}

void CPopup::setGroupOverride(const QString& text)
{
    m_groupOverride.clear();
    for (const QString& entry : TValueList::split(text))
        m_groupOverride.append(quint16(entry.toInt(nullptr, 10)));
}

void CPopup::setLabelSizeToContents(bool toContents)
{
    m_labelSizeToContents = toContents;
    updateLabelSize();
}

void CPopup::updateLabelSize()
{
    if (!m_labelSizeToContents)
        return;
    const QFontMetrics metrics(font());
    QRect united;
    for (const QString& label : m_list.texts())
        united |= metrics.boundingRect(label);
    if (united.width() > 0 && united.height() > 0)
        m_labelSize = united.size() + smallBorder;
}

void CPopup::removeMenuEntry(int index)
{
    createDynamicStringList();
    m_list.removeAt(index);
}

void CPopup::removeMenuRange(int first, int last)
{
    for (int index = last; index >= first; --index)
        removeMenuEntry(index);
    process(nullptr, 0, 1);
}

// Table ids above 0 would fetch their names from the console; it has no such lists, so the
// labels stay as the form set them.
void CPopup::createDynamicStringList()
{
    Q_EMIT updateTableId(m_tableId);
    if (m_tableId <= 0)
        return;
    mappingsDelete();
    if (m_memAPI) {
        QStringList names;
        if (m_memAPI->MAPI_stringList(m_tableId, &names) == 0)
            setLabels(names.join(QLatin1Char(';')));
        m_tableId = ~m_tableId;
    }
    Q_EMIT dynamicListCreated(this);
}

void CPopup::forceDynamicListRecreation(int)
{
    if (m_grid)
        m_grid->cancelClose();
    if (m_tableId < 0)
        m_tableId = ~m_tableId;
    createDynamicStringList();
    const int current = m_selection;
    m_selection = -1;
    setSelection(current);
    updateErasePixmap();
}

// ---- selection ------------------------------------------------------------------------------

void CPopup::setSelection(int index)
{
    createDynamicStringList();
    if (index == m_selection || !(isEnabled() || m_greyOnDisable))
        return;
    // The limits as the console has them now, so that no value outside them is written.
    m_list.takeLimits(*this);
    const std::optional<int> value = m_list.valueAt(index);
    if (!value)
        return;
    m_selection = index;
    if (!imageMode())
        m_buttonText = m_list.text(index);
    writeUserValue(*value);
    updateErasePixmap();
    Q_EMIT selectionChanged(index);
    Q_EMIT selectionChanged(index, this);
}

void CPopup::setSelectionConfirm(int index)
{
    if (index == m_selection)
        return;
    const int oldEntry = m_list.entryAt(m_selection);
    const int newEntry = m_list.entryAt(index);
    if (!m_confirm || oldEntry < 0) {
        setSelection(index);
        return;
    }
    if (newEntry < 0)
        return;
    // The hook may run a dialog, during which the popup may go.
    QPointer<CPopup> self(this);
    if (m_confirm->confirmUserAction(this, oldEntry, newEntry) == 0 && self)
        setSelection(index);
}

void CPopup::setSelectText(int value, bool useMapping)
{
    if (!(isEnabled() || m_greyOnDisable))
        return;
    m_selection = useMapping ? m_list.positionOfEntry(value) : value;
    createDynamicStringList();
    if (!imageMode()) {
        m_buttonText = m_list.text(m_selection >= 0 && m_selection < m_list.count() ? m_selection : 0);
        updateErasePixmap();
    }
}

void CPopup::showValue(int value, int, quint32)
{
    m_list.takeLimits(*this);
    const int index = m_list.positionOfValue(value);
    setSelection(index);
    if (m_grid && index >= 0 && index == m_selection)
        m_grid->updateSelected(index);
}

// ---- the grid -------------------------------------------------------------------------------

void CPopup::dynamicPopup()
{
    delete m_grid;
    createDynamicStringList();
    m_list.takeLimits(*this);
    // The grid is a window of its own, not the selector's child: Qt cannot tie a window to the
    // selector's window when that is drawn into another program's window (a host's), and says
    // so. The selector deletes the grid, or the grid itself when it closes.
    m_grid = new CPopupItem(this, m_list.texts(), nullptr);
    m_grid->setSelectedItem(m_selection);
    m_grid->popup();
}

bool CPopup::cancel()
{
    if (!m_grid)
        return false;
    m_grid->cancelClose();
    return true;
}

void CPopup::mouseReleaseEvent(QMouseEvent* e)
{
    if (isEnabled())
        Q_EMIT closePopup();
    COnOffButton::mouseReleaseEvent(e);
}

// ---- look -----------------------------------------------------------------------------------

void CPopup::setEnableFocusRect(bool enable)
{
    setFocusPolicy(Qt::StrongFocus);
    m_enableFocusRect = enable;
}

void CPopup::setButtonTextColor(const QColor& colour)
{
    if (colour == m_buttonTextColor)
        return;
    m_buttonTextColor = colour;
    updateErasePixmap();
}

bool CPopup::imageMode() const
{
    return nSubImages() >= 1 && !frame(0).isNull();
}

void CPopup::reloadImageWhenPolished()
{
    // Before the polish the button cuts the frames itself.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    reloadImage();
    updateErasePixmap();
}

void CPopup::setCombinedImage(const QPixmap& strip)
{
    COnOffButton::setCombinedImage(strip);
    reloadImageWhenPolished();
}

void CPopup::setnSubImages(int frames)
{
    COnOffButton::setnSubImages(frames);
    reloadImageWhenPolished();
}

void CPopup::setnImageCategories(int columns)
{
    COnOffButton::setnImageCategories(columns);
    reloadImageWhenPolished();
}

void CPopup::changeEvent(QEvent* e)
{
    COnOffButton::changeEvent(e);
    if (e->type() != QEvent::EnabledChange || imageMode())
        return;
    if (!isEnabled() && !m_greyOnDisable)
        m_buttonText = QStringLiteral("---");
    else if (!m_list.isEmpty())
        m_buttonText = m_list.text(m_selection >= 0 && m_selection < m_list.count() ? m_selection : 0);
    updateErasePixmap();
}

void CPopup::repaintScreenPrimitive(QPainter& painter)
{
    if (imageMode()) {
        COnOffButton::repaintScreenPrimitive(painter);
        return;
    }
    QColor background = palette().color(backgroundRole());
    QColor text = m_buttonTextColor;
    if (!isEnabled() && m_greyOnDisable) {
        text = QColor(128, 128, 128);
    } else if (focusColor().isValid() && hasFocus()) {
        background = focusBlend(background, focusColor());
        text = focusBlend(text, focusColor());
    }
    painter.fillRect(rect(), background);
    if (!isEnabled() && !m_greyOnDisable)
        return;
    painter.setPen(QPen(text, 0));
    NS_Utilities::drawFittedText(painter, rect(), m_alignment, m_buttonText);
    if (hasFocus() && m_enableFocusRect)
        NS_PopupSupport::drawFocusFrame(painter, this);
}

CPopupItem* CPopup::PopupItem() const
{
    return m_grid;
}
