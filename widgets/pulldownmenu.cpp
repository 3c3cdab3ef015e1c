/*
 * Keeps the value list, the menu built from it and the label's current id in step. A chosen entry
 * reaches changedTheMenu through the menu's activated signal; it moves the check mark and calls
 * setCurrentImage, which stores the id, writes the value, repaints and emits valueChanged. A
 * parameter value coming in through showValue is first turned into an id and then takes the same
 * path. With a usable strip image the label draws a frame, otherwise a text.
 */
#include "pulldownmenu.h"

#include "controlutilities.h"
#include "dialogs.h"
#include "menuobject.h"
#include "popupsupport.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CPullDownMenu::CPullDownMenu(QWidget* parent, const char*) : TBound(parent)
{
    m_menu = new CMenuObject(this);
    m_menu->setObjectName(QStringLiteral("popup"));
    m_menu->hide();
    connect(m_menu, &CMenuObject::activated, this, &CPullDownMenu::changedTheMenu);
    TMemProxy::setNumDefaultKind(0);
    TMemProxy::setUndoEnable(false);
}

CPullDownMenu::~CPullDownMenu()
{
    // Unbinding comes first, while the menu that updateCheck walks through still exists.
    unbindFromConsole();
    NS_Utilities::safe_delete1(m_menu);
}

QString CPullDownMenu::padWithZeros(const QString& text)
{
    // " 42 " becomes "0000000042"; a text already longer than 10 characters is not cut.
    return text.trimmed().rightJustified(10, QLatin1Char('0'));
}

// ---- value list -----------------------------------------------------------------------------

void CPullDownMenu::setMenuItemList(const QString& text)
{
    if (!m_list.set(text, m_sorted))
        return;
    // Entries in display order; one that stands for no value shows but cannot be chosen.
    m_menu->clear();
    m_list.takeLimits(*this);
    for (int id = 0; id < m_list.count(); ++id) {
        // A negative entry index means that no name belongs to this position; the list's own text
        // for it is shown instead.
        const int entry = m_list.entryAt(id);
        const QString shown = entry >= 0 ? m_list.entries().at(entry) : m_list.text(id);
        m_menu->insertItem(TValueList::menuText(shown), id)->setEnabled(m_list.choosable(id));
    }
    if (m_list.isEmpty())
        return;
    // Showing the parameter's value is no user change: nothing is written.
    TMemSilentHelper silent(m_silentCount, 0);
    // Without a bound parameter there is no value to look up, so the first entry is shown.
    if (!isConnected() || !m_memAPI) {
        changedTheMenu(0);
        return;
    }
    // A stored value without an entry gives a negative position, and the label keeps the id it
    // had.
    const int position = m_list.positionOfValue(storedValue());
    if (position >= 0)
        changedTheMenu(position);
}

std::optional<int> CPullDownMenu::valueOfId(int id) const
{
    // Names decide whenever there are any, in image mode too.
    if (!imageMode() || !m_list.isEmpty())
        return m_list.valueAt(id);
    // A strip without names: each frame stands for its own value.
    if (id < 0 || id >= std::max(1, m_frames) || qint64(m_list.minimum()) + id > m_list.maximum())
        return std::nullopt;
    // With a minimum of 10 and 4 frames, ids 0 to 3 stand for 10 to 13; if the maximum is 12, id 3
    // stands for nothing. The test above adds in 64 bits so that a large minimum cannot overflow.
    return m_list.minimum() + id;
}

// ---- selection ------------------------------------------------------------------------------

void CPullDownMenu::changedTheMenu(int id)
{
    m_list.takeLimits(*this);
    // Tested before the check mark moves, so an id without a value leaves both mark and label
    // alone.
    if (!valueOfId(id))
        return;
    updateCheck(id);
    setCurrentImage(id);
}

void CPullDownMenu::setCurrentImage(int id)
{
    // Repeated here because indexChanged, toggleImage, incMenu and decMenu do not pass through
    // changedTheMenu first.
    m_list.takeLimits(*this);
    const std::optional<int> value = valueOfId(id);
    if (!value)
        return;
    // Text mode compares both ids: m_currentId starts at 0 but m_selectedItem at -1, so the first
    // choice of entry 0 still counts as a change.
    if (imageMode()) {
        if (id >= m_frames || id == m_currentId)
            return;
    } else if (id == m_currentId && m_selectedItem == id) {
        return;
    }
    // Stored before the write: if the write brings the same id back through showValue, the test
    // above ends it there.
    m_currentId = id;
    if (!imageMode())
        m_selectedItem = id;
    writeUserValue(*value);
    updateDimensions();
    update();
    Q_EMIT valueChanged(id);
}

void CPullDownMenu::indexChanged(int id)
{
    if (id < 0 || id >= items())
        return;
    setCurrentImage(id);
    updateCheck(id);
}

void CPullDownMenu::toggleImage()
{
    // Wraps by the number of frames: with 3 frames the ids run 0, 1, 2, 0.
    setCurrentImage(m_currentId + 1 >= m_frames ? 0 : m_currentId + 1);
}

void CPullDownMenu::incMenu()
{
    // Stops at the last frame instead of wrapping: with 4 frames, 2 becomes 3 and 3 stays 3.
    const int id = m_currentId + 1 < m_frames ? m_currentId + 1 : m_frames - 1;
    setCurrentImage(id);
    if (id >= 0 && id < m_frames)
        updateCheck(id);
}

void CPullDownMenu::decMenu()
{
    const int id = std::max(m_currentId - 1, 0);
    setCurrentImage(id);
    if (id < items())
        updateCheck(id);
}

void CPullDownMenu::showValue(int value, int, quint32)
{
    m_list.takeLimits(*this);
    // The reverse of valueOfId for a strip without names: with a minimum of 10, value 12 is id 2.
    // Value 8 would be id -2, which changedTheMenu refuses.
    const int id = imageMode() && m_list.isEmpty() ? value - m_list.minimum()
                                                   : m_list.positionOfValue(value);
    changedTheMenu(id);
}

void CPullDownMenu::updateCheck(int id)
{
    // Clearing every mark first leaves at most one entry marked, and none when m_wantCheck is off.
    for (const int each : m_menu->ids())
        m_menu->setItemChecked(each, false);
    if (m_wantCheck)
        m_menu->setItemChecked(id, true);
}

void CPullDownMenu::setWantCheck(bool want)
{
    m_wantCheck = want;
    updateCheck(m_currentId);
}

// ---- menu, mouse and keys -------------------------------------------------------------------

void CPullDownMenu::popup()
{
    // Over a page drawn into a host's window the menu stands on its own (see tieToHostWindow).
    NS_Utilities::tieToHostWindow(m_menu);
    m_menu->popup(this);
}

void CPullDownMenu::setEnableFocusRect(bool enable)
{
    setFocusPolicy(Qt::StrongFocus);
    // The focus comes back to the label whenever the menu hides, also when enable is false. The
    // unique connection keeps repeated calls from adding a second one.
    connect(m_menu, &QMenu::aboutToHide, this, qOverload<>(&QWidget::setFocus),
            Qt::UniqueConnection);
    m_enableFocusRect = enable;
    update();
}

void CPullDownMenu::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        popup();
}

void CPullDownMenu::keyPressEvent(QKeyEvent* e)
{
    if (hasFocus() && m_enableFocusRect &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return))
        popup();
    // Keys that open nothing are accepted too, so they do not travel on to the parent widget.
    e->accept();
}

// ---- look -----------------------------------------------------------------------------------

bool CPullDownMenu::imageMode() const
{
    return !NS_Utilities::stripFrameRect(m_image.size(), std::max(1, m_frames), 1, 0, 0).isNull();
}

void CPullDownMenu::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    updateDimensions();
    NS_Utilities::geometry_change(this);
}

void CPullDownMenu::setnSubImages(int frames)
{
    if (frames == m_frames)
        return;
    m_frames = frames;
    updateDimensions();
    update();
}

void CPullDownMenu::updateDimensions()
{
    // A strip 30 wide and 80 high with 4 frames fixes the label at 30 by 20. In text mode the size
    // stays as it is.
    if (imageMode())
        setFixedSize(m_image.width(), m_frames > 1 ? m_image.height() / m_frames : m_image.height());
}

QString CPullDownMenu::shownText() const
{
    return imageMode() ? QString() : m_list.text(m_selectedItem);
}

void CPullDownMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (imageMode()) {
        const QPixmap frame =
            NS_Utilities::stripFrame(m_image, std::max(1, m_frames), 1, 0, m_currentId);
        if (!frame.isNull())
            painter.drawPixmap(0, 0, frame);
    } else if (m_selectedItem >= 0 && m_selectedItem < items()) {
        if (!isEnabled())
            painter.setPen(QColor(128, 128, 128));
        painter.drawText(rect(), Qt::AlignCenter, m_list.text(m_selectedItem));
    }
    if (hasFocus() && m_enableFocusRect)
        NS_PopupSupport::drawFocusFrame(painter, this);
}
