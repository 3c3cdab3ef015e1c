/*
 * Builds and runs the pop-up grid of names that a CPopup opens. The labels are divided into
 * groups, the groups into rows, and the resulting map of indices drives both the cell layout and
 * the arrow keys. Mouse and keys share one highlighted cell, and a choice from either goes through
 * customPressed and customClose to the owner's setSelectionConfirm, after which the grid closes.
 * The owner's limits must be up to date before construction, because that is when cells are
 * enabled or disabled.
 */
#include "popupitem.h"

#include "controlutilities.h"
#include "popup.h"
#include "popupsupport.h"
#include "utilities.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Division rounded up, for a not negative and b positive: ceilDiv(7, 3) is 3.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The run of labels from first on that start with the first label's first matchCount
// characters (at least one).
int countLabels(const QStringList& labels, int first, int matchCount)
{
    // The prefix comes from the first label alone. For "Saw 1", "Saw 2", "Sine" a matchCount of 2
    // gives a run of 2, and a matchCount of 1 a run of 3. An empty first label gives an empty
    // prefix, which matches everything after it.
    const QString prefix = labels[first].left(std::max(1, matchCount));
    int count = 1;
    while (first + count < labels.size() && labels[first + count].startsWith(prefix))
        ++count;
    return count;
}

// The grid wears the look of the control that opens it: the control's background behind the
// cells, its text colour on them; the hovered cell inverts, the chosen one is a darker shade of
// the text colour with the focus colour (or the text colour) on it.
QPalette lookOf(const CPopup& owner)
{
    const QColor background = owner.palette().color(owner.backgroundRole());
    const QColor text = owner.buttonTextColor();
    const QColor focus = owner.focusColor().isValid() ? owner.focusColor() : text;
    QPalette look = owner.palette();
    // The Disabled group keeps the owner's colours; the cells read only the Active one when they
    // paint.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Window, background);
        look.setColor(group, QPalette::Button, background);
        look.setColor(group, QPalette::Base, background);
        look.setColor(group, QPalette::WindowText, text);
        look.setColor(group, QPalette::ButtonText, text);
        look.setColor(group, QPalette::Text, text);
        // Highlight, HighlightedText and BrightText are the roles from which CPopupLabel derives
        // its hover and selected looks, so changing them here changes the cells.
        look.setColor(group, QPalette::Highlight, text);
        look.setColor(group, QPalette::HighlightedText, background);
        look.setColor(group, QPalette::BrightText, focus);
        look.setColor(group, QPalette::Light, text.darker(150));
        look.setColor(group, QPalette::Midlight, text.darker(200));
        look.setColor(group, QPalette::Mid, text.darker(300));
        look.setColor(group, QPalette::Dark, text.darker(400));
        look.setColor(group, QPalette::Shadow, background);
    }
    return look;
}

} // namespace

// ---- CPopupLabel ----------------------------------------------------------------------------

CPopupLabel::CPopupLabel(CPopupItem* grid, int index, const QString& text)
    : QPushButton(grid), m_grid(grid), m_index(index), m_text(text)
{
    setAccessibleName(text);
    // This is the palette inherited from the grid, captured once. The grid must therefore have its
    // own palette set before it creates cells; a later change would not reach the three stored
    // looks.
    m_normal = palette();
    m_hover = m_normal;
    m_hover.setColor(QPalette::Active, QPalette::Button,
                     m_normal.color(QPalette::Active, QPalette::Highlight));
    m_hover.setColor(QPalette::Active, QPalette::ButtonText,
                     m_normal.color(QPalette::Active, QPalette::HighlightedText));
    m_selected = m_normal;
    m_selected.setColor(QPalette::Active, QPalette::Button,
                        m_normal.color(QPalette::Active, QPalette::Highlight).darker(200));
    m_selected.setColor(QPalette::Active, QPalette::ButtonText,
                        m_normal.color(QPalette::Active, QPalette::BrightText));
    connect(this, &QAbstractButton::clicked, this, &CPopupLabel::customPressed);
}

void CPopupLabel::apply(const QPalette& palette, Look look)
{
    setPalette(palette);
    m_look = look;
    update();
}

void CPopupLabel::setNormalPalette()
{
    // Drops the look saved by a hover, so that a later popPalette cannot bring back an outdated
    // one.
    m_saved.reset();
    apply(m_normal, Look::Normal);
}

void CPopupLabel::setSelectedPalette()
{
    // A cell chosen while hovered keeps the selected look, because the popPalette that follows
    // finds nothing saved.
    m_saved.reset();
    apply(m_selected, Look::Selected);
}

void CPopupLabel::setHoverPalette()
{
    // Only one look is kept, so a hover must be popped before the next one; otherwise the hover
    // look itself would be saved as the one to restore. highlight keeps that order.
    m_saved.emplace(palette(), m_look);
    apply(m_hover, Look::Hover);
}

void CPopupLabel::pushPalette(const QPalette& palette)
{
    m_saved.emplace(this->palette(), m_look);
    apply(palette, Look::Hover);
}

void CPopupLabel::popPalette()
{
    if (!m_saved)
        return;
    // Copied out first, since the reset destroys the stored pair.
    const auto saved = *m_saved;
    m_saved.reset();
    apply(saved.first, saved.second);
}

void CPopupLabel::customPressed()
{
    // The keyboard calls this directly rather than through a click, and the pointer can highlight
    // a disabled cell, so the enabled state has to be tested here.
    if (isEnabled())
        m_grid->customClose(this, true);
}

void CPopupLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Colours are read from the Active group by name, so a cell looks the same whether or not its
    // window is active.
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                               : QColor(128, 128, 128));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void CPopupLabel::enterEvent(QEnterEvent* e)
{
    m_grid->setHighlightedItem(this);
    QPushButton::enterEvent(e);
}

// ---- CPopupItem: the grid -------------------------------------------------------------------

QList<int> CPopupItem::groupSizes(const QStringList& labels, bool grouping,
                                  const QList<quint16>& overrides, int matchCount)
{
    const int count = int(labels.size());
    if (count == 0)
        return {};
    if (!grouping)
        return {count};
    QList<int> groups;
    int size = 0;
    for (int placed = 0, k = 0; placed < count; ++k) {
        // Past the end of the overrides the last size stays in force: {2, 4} on 9 labels gives
        // groups of 2, 4 and 3, the last one cut to what is left. An override of 0 returns to
        // grouping by prefix.
        if (k < overrides.size())
            size = overrides[k];
        // Both sources give at least 1 and labels remain, so placed grows on each pass and the
        // loop ends.
        const int group =
            std::min(size > 0 ? size : countLabels(labels, placed, matchCount), count - placed);
        groups.append(group);
        placed += group;
    }
    return groups;
}

CPopupItem::TGridMap CPopupItem::gridMap(const QList<int>& groups, int columns)
{
    columns = std::max(1, columns);
    TGridMap map;
    int index = 0;
    for (const int group : groups) {
        // A group starts on a new row and takes as few rows as the columns allow, filled as evenly
        // as possible: 7 labels in 3 columns make rows of 3, 2 and 2 rather than 3, 3 and 1.
        const int rows = ceilDiv(group, columns);
        int remaining = group;
        for (int j = 0; j < rows; ++j) {
            const int inRow = ceilDiv(remaining, rows - j);
            // Rows are padded to the full column count with -1, so the map is rectangular and step
            // can index it by any row and column.
            std::vector<int> row(size_t(columns), -1);
            // Indices in a row are consecutive and start in column 0; findGridPos relies on this.
            for (int c = 0; c < inRow; ++c)
                row[size_t(c)] = index++;
            remaining -= inRow;
            map.push_back(std::move(row));
        }
    }
    return map;
}

CPopupItem::CPopupItem(CPopup* owner, const QStringList& labels, QWidget* parent)
    : QLabel(parent, Qt::Popup | Qt::FramelessWindowHint), m_labels(labels), m_owner(owner)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    m_selected = owner->currentSelection();
    m_grid = gridMap(groupSizes(labels, owner->grouping(), owner->getGroupOverride(),
                                owner->groupMatchCnt()),
                     owner->columnsCount());

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(owner->cellMargin(), owner->cellMargin(), owner->cellMargin(),
                                 owner->cellMargin());
    m_layout->setSpacing(owner->cellSpacing());
    // Must come before the cells are created, as they copy the inherited palette in their
    // constructor.
    setPalette(lookOf(*owner));
    setAutoFillBackground(true);
    // Every name fits its cell: the grid's font shrinks (a few pixels at most) until the widest
    // name fits the cells' width, and the cells widen for what still does not.
    QSize cellSize = owner->labelSize().expandedTo(QSize(0, 0));
    QString widest;
    const QFontMetrics ownerMetrics(owner->font());
    for (const QString& label : labels) {
        if (ownerMetrics.horizontalAdvance(label) > ownerMetrics.horizontalAdvance(widest))
            widest = label;
    }
    // The widest name alone decides the font, so all cells share one size of text.
    const QFont cellFont = NS_Utilities::fittedFont(owner->font(), widest, cellSize.width());
    cellSize.setWidth(std::max(cellSize.width(), QFontMetrics(cellFont).horizontalAdvance(widest)));
    for (size_t r = 0; r < m_grid.size(); ++r) {
        for (size_t c = 0; c < m_grid[r].size(); ++c) {
            const int index = m_grid[r][c];
            if (index < 0)
                continue;
            auto* cell = new CPopupLabel(this, index, labels[index]);
            cell->setFixedSize(cellSize);
            cell->setFont(cellFont);
            // Entries outside the parameter's limits stay visible but cannot be chosen.
            cell->setEnabled(owner->isChoosable(index));
            if (index == m_selected)
                cell->setSelectedPalette();
            m_layout->addWidget(cell, int(r), int(c));
            // The map holds the label indices in ascending order without gaps, so the position in
            // m_cells equals the label index, which cell depends on.
            m_cells.push_back(cell);
        }
    }
}

CPopupLabel* CPopupItem::cell(int index) const
{
    // Answers null for -1 and for an index past the end, so callers can pass an empty grid slot or
    // an unset highlight.
    return index >= 0 && size_t(index) < m_cells.size() ? m_cells[size_t(index)] : nullptr;
}

void CPopupItem::popup()
{
    // The grid opens with its top-left corner at the owner's bottom-left corner, and is shifted
    // afterwards if it does not fit.
    if (m_owner)
        move(m_owner->mapToGlobal(QPoint(0, m_owner->height())));
    for (CPopupLabel* c : m_cells) {
        if (c->index() == m_selected)
            c->setSelectedPalette();
        else
            c->setNormalPalette();
    }
    adjustPositionToRect();
}

QPoint CPopupItem::offsetIntoRect(const QRect& r, const QRect& a)
{
    // The test is strict, so a rectangle touching an edge goes on, but the steps below then give
    // it a shift of 0.
    if (a.contains(r, true))
        return {};
    // With r from 900 to 1099 and a from 0 to 1023, dx is -76 and the left edge lands on 824. With
    // r from 100 to 1299 dx is first -276, which puts the left edge at -176, so the correction
    // below changes it to -100 and the left edge to 0.
    int dx = r.right() > a.right() ? a.right() - r.right()
           : r.left() < a.left()   ? a.left() - r.left()
                                   : 0;
    int dy = r.bottom() > a.bottom() ? a.bottom() - r.bottom()
           : r.top() < a.top()       ? a.top() - r.top()
                                     : 0;
    // Larger than the area: the top-left corner stays on it.
    if (r.left() + dx < a.left())
        dx = a.left() - r.left();
    else if (r.left() + dx > a.right())
        dx = a.right() - r.right();
    if (r.top() + dy < a.top())
        dy = a.top() - r.top();
    else if (r.top() + dy > a.bottom())
        dy = a.bottom() - r.bottom();
    return {dx, dy};
}

void CPopupItem::adjustPositionToRect()
{
    // The size has to be final before geometry is compared with the screen, and show comes last so
    // that the grid appears in its corrected place.
    resize(m_layout->totalMinimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint offset = offsetIntoRect(geometry(), screen->availableGeometry());
        if (!offset.isNull())
            move(pos() + offset);
    }
    show();
}

// ---- keys and choice ------------------------------------------------------------------------

bool CPopupItem::choosable(int index) const
{
    // Padding slots hold -1, for which cell gives null, so they count as not choosable.
    const CPopupLabel* c = cell(index);
    return c && c->isEnabled();
}

int CPopupItem::stepAlong(int index, int direction) const
{
    const int count = int(m_cells.size());
    // As many tries as cells means one full round: if the starting cell is the only choosable one,
    // the search returns to it, and with none at all it answers -1. A start of -1 goes to the
    // first cell on the way right and to the last on the way left.
    for (int tries = 0; tries < count; ++tries) {
        if (direction < 0)
            index = index <= 0 ? count - 1 : index - 1;
        else
            index = index < 0 || index + 1 >= count ? 0 : index + 1;
        if (choosable(index))
            return index;
    }
    return -1;
}

int CPopupItem::nextLeft(int index) const { return stepAlong(index, -1); }
int CPopupItem::nextRight(int index) const { return stepAlong(index, 1); }

bool CPopupItem::findGridPos(int index, int& row, int& column) const
{
    for (size_t r = 0; r < m_grid.size(); ++r) {
        const auto& cells = m_grid[r];
        const auto found = std::find(cells.begin(), cells.end(), index);
        // The test for a negative index keeps -1 from matching a padding slot.
        if (index >= 0 && found != cells.end()) {
            row = int(r);
            column = index - cells.front();
            return true;
        }
    }
    return false;
}

// One row down (rowStep 1) or up (-1) in the column, from the last row on to the first of the
// next column (from the first row to the last of the previous one), skipping empty cells and
// cells that cannot be chosen; -1 after as many tries as there are rows.
int CPopupItem::step(int index, int rowStep) const
{
    int row = 0, column = 0;
    // Without a highlighted or selected cell there is no starting position, so Up and Down do
    // nothing, unlike Left and Right. It also ensures that the grid has a first row to read below.
    if (!findGridPos(index, row, column))
        return -1;
    const int rows = int(m_grid.size());
    const int columns = int(m_grid.front().size());
    // For rows {0, 1, 2} and {3, 4, -1}, Down from 2 meets the padding in the second row, wraps to
    // the first row of column 0 and answers 0, if that cell is choosable.
    for (int tries = 0; tries < rows; ++tries) {
        row += rowStep;
        if (row >= rows) {
            row = 0;
            column = column + 1 >= columns ? 0 : column + 1;
        } else if (row < 0) {
            row = rows - 1;
            column = column <= 0 ? columns - 1 : column - 1;
        }
        const int found = m_grid[size_t(row)][size_t(column)];
        if (choosable(found))
            return found;
    }
    return -1;
}

int CPopupItem::nextDown(int index) const { return step(index, 1); }
int CPopupItem::nextUp(int index) const { return step(index, -1); }

void CPopupItem::highlight(int index)
{
    // The previous cell is restored before the new one is coloured. When both are the same cell,
    // this order saves its real look again instead of the hover look.
    if (CPopupLabel* previous = cell(m_highlighted))
        previous->popPalette();
    if (CPopupLabel* next = cell(index))
        next->setHoverPalette();
    m_highlighted = index;
}

void CPopupItem::setHighlightedItem(CPopupLabel* c)
{
    // Entering the cell that is already highlighted, for example by key, changes nothing.
    if (c && c->index() != m_highlighted)
        highlight(c->index());
}

void CPopupItem::keyPressEvent(QKeyEvent* e)
{
    // The first arrow key starts from the chosen cell, later ones from the highlighted cell.
    const int start = m_highlighted >= 0 ? m_highlighted : m_selected;
    int next = -1;
    switch (e->key()) {
    case Qt::Key_Left:
        next = nextLeft(start);
        break;
    case Qt::Key_Right:
        next = nextRight(start);
        break;
    case Qt::Key_Down:
        next = nextDown(start);
        break;
    case Qt::Key_Up:
        next = nextUp(start);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a highlighted cell can be confirmed; with just the current selection marked the key
        // is swallowed and the grid stays open.
        if (CPopupLabel* c = cell(m_highlighted))
            c->customPressed();
        return;
    case Qt::Key_Escape:
        // Closes the window without deleting it; the owner deletes the object before it opens the
        // next grid, or in its destructor.
        close();
        return;
    default:
        QLabel::keyPressEvent(e);
        return;
    }
    if (next >= 0 && size_t(next) < m_cells.size())
        highlight(next);
}

void CPopupItem::customClose(CPopupLabel* c, bool choose)
{
    // setSelectionConfirm may run a dialog and sends signals, during which the grid can be
    // destroyed, so its members are touched afterwards only if it still exists.
    QPointer<CPopupItem> self(this);
    if (choose && c) {
        c->setSelectedPalette();
        m_selected = c->index();
        if (m_owner)
            m_owner->setSelectionConfirm(m_selected);
    }
    if (self)
        cancelClose();
}

void CPopupItem::cancelClose()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    close();
    // Deferred, because this can run inside the click or key handler of one of the grid's own
    // cells. The owner's QPointer turns null once the deletion happens.
    deleteLater();
}

void CPopupItem::updateSelected(int index)
{
    // The old cell is reset first, so an unchanged index still ends up with the selected look.
    if (CPopupLabel* old = cell(m_selected))
        old->setNormalPalette();
    if (CPopupLabel* c = cell(index))
        c->setSelectedPalette();
    m_selected = index;
}

// Every close (a choice, Escape, a click outside) ends the press of the pop-up button.
void CPopupItem::closeEvent(QCloseEvent* e)
{
    e->accept();
    NS_PopupSupport::endOwnerPress(m_owner);
}
