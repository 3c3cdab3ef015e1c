/*
 * Provides the two views that show a bank's voices, a tree with columns and an icon list, along
 * with their items and the logic they share. Each view is both a Qt widget and an IVoiceList; the
 * shared code walks, selects, fills and renames rows through the few row methods that each view
 * implements. An in-place edit runs from the delegate through OnItemRenamed to RenameItem, which
 * writes to the console, reads the name back into the item and tells the owner. Mouse and key
 * releases are turned into signals after Qt has handled the event, and drags and drops are handed
 * to NS_VoiceDrop. A view without an owner performs no drops.
 */
#include "LibraryDragObjects.h"

#include "dialogs.h"
#include "guithreadqueue.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "voicedrop.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kScrollZone = 15;     // pixels: the zone is the 14 rows inside this distance
constexpr int kScrollStep = 40;     // pixels per timer step
constexpr int kScrollInterval = 100; // ms
constexpr int kIconGridWidth = 100;

// The current row and the selected rows of a list, in order: what a key may change. A key's
// release is a selection change only when they differ from its press's: the release of a
// shortcut taken elsewhere (Ctrl+Tab to another window) auditions nothing again.
QList<int> rowsChosen(const QAbstractItemView& view)
{
    // The current row comes first, -1 if there is none, and the selected rows follow. A tree row
    // yields one index for each column, hence the removal of duplicates: current row 2 with rows 2
    // and 4 selected gives {2, 2, 4}.
    QList<int> rows{view.currentIndex().row()};
    if (const QItemSelectionModel* selection = view.selectionModel()) {
        QList<int> selected;
        for (const QModelIndex& index : selection->selectedIndexes())
            selected << index.row();
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
        rows << selected;
    }
    return rows;
}
constexpr int kColumnWidth = 150;

// In-place renaming: the editor's text is written to the item as usual, then the view hears the
// edited text. Columns other than 0 cannot be edited.
class TRenameDelegate : public QStyledItemDelegate {
public:
    using Renamed = std::function<void(const QModelIndex&, const QString&)>;
    TRenameDelegate(QObject* parent, Renamed renamed)
        : QStyledItemDelegate(parent), m_renamed(std::move(renamed))
    {
    }

    // A null editor keeps the view from opening an edit in the other columns, even though the
    // editable flag belongs to the whole item.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index)
                                   : nullptr;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // The base call comes first because the callback may put the console's stored name into
        // the item; in the other order the typed text would overwrite it.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            m_renamed(index, line->text());
    }

private:
    Renamed m_renamed;
};

// True for an empty text too. Only the space character counts, so a tab makes a name non-blank.
bool isBlank(const QString& name)
{
    for (const QChar c : name)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// Control characters pass, as the test is on the code alone: 0x7F is accepted and 0x80 is not.
bool isAscii(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

void setEditable(Qt::ItemFlags& flags, bool enabled)
{
    flags.setFlag(Qt::ItemIsEditable, enabled);
}

// A press or release with Control held is taken here and goes no further: it neither selects
// nor starts a drag.
bool swallowedControlClick(QMouseEvent* e)
{
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    // Accepting keeps Qt from offering the event to the parent widget; the true result tells the
    // handler to skip its base class.
    e->accept();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items

ZVoiceItem::ZVoiceItem(IVoiceList* owner, int bank, int voice)
    : m_bank(static_cast<short>(bank)), m_voice(static_cast<short>(voice)), m_owner(owner)
{
}

// Handing the view to the base constructor adds the item as a top-level row and makes the view its
// owner in memory. The same view is kept as the item's IVoiceList.
ZListViewItem::ZListViewItem(ZListView* view, const QString& text0, const QString& text1,
                             const QString& text2, int bank, int voice)
    : QTreeWidgetItem(view, QStringList{text0, text1, text2}),
      ZVoiceItem(view ? static_cast<IVoiceList*>(view) : nullptr, bank, voice)
{
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

ZListViewItem::ZListViewItem(ZListView* view, const QString& text0, const QString& text1,
                             int bank, int voice)
    : QTreeWidgetItem(view, QStringList{text0, text1}),
      ZVoiceItem(view ? static_cast<IVoiceList*>(view) : nullptr, bank, voice)
{
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

// Lets the shared code write to an item through ZVoiceItem without knowing which Qt item class is
// behind it.
void ZListViewItem::SetText(int column, const QString& text) { setText(column, text); }

// Starts from the current flags so that the others, such as the drag flag set in the constructor,
// survive.
void ZListViewItem::setRenameEnabled(bool enabled)
{
    Qt::ItemFlags itemFlags = flags();
    setEditable(itemFlags, enabled);
    setFlags(itemFlags);
}

ZIconViewItem::ZIconViewItem(ZIconView* view, const QString& text, int bank, int voice)
    : QListWidgetItem(text, view),
      ZVoiceItem(view ? static_cast<IVoiceList*>(view) : nullptr, bank, voice)
{
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

// An icon has a single text, the name; text meant for other columns is dropped.
void ZIconViewItem::SetText(int column, const QString& text)
{
    if (column == 0)
        setText(text);
}

void ZIconViewItem::setRenameEnabled(bool enabled)
{
    Qt::ItemFlags itemFlags = flags();
    setEditable(itemFlags, enabled);
    setFlags(itemFlags);
}

// ---------------------------------------------------------------------------------------------
// The interface's selection, iteration and renaming

IVoiceList::IVoiceList(IVoiceListOwner* owner, int bank)
    : m_owner(owner), m_bank(static_cast<short>(bank))
{
}

// Gives a range only when the selection is one unbroken run of voices. Voices 3, 4, 5 give 3 and
// 5; voices 3 and 5 alone form two runs and leave kNoFirst and kNoLast, as does an empty
// selection.
void IVoiceList::getSelectedRange(int& first, int& last)
{
    first = kNoFirst;
    last = kNoLast;
    const QList<VoiceRun> runs = selectedRuns();
    if (runs.size() == 1) {
        first = runs.first().first;
        last = runs.first().second;
    }
}

// The position and the filter live in the list itself, so one walk at a time: a nested begin on
// the same list would take over the outer walk.
ZVoiceItem* IVoiceList::begin(Items which)
{
    m_iterationItems = which;
    return advanceFrom(0);
}

ZVoiceItem* IVoiceList::next()
{
    // Once a walk has ended the row is -1, so further calls keep returning null until the next
    // begin.
    return m_iterationRow < 0 ? nullptr : advanceFrom(m_iterationRow + 1);
}

// Returns the first row from the given one on that passes the filter and remembers it for next.
// Rows are counted afresh on each call, so removing or re-sorting rows during a walk can skip or
// repeat items.
ZVoiceItem* IVoiceList::advanceFrom(int row)
{
    for (; row < itemCount(); ++row) {
        if (m_iterationItems == Items::All || isRowSelected(row)) {
            m_iterationRow = row;
            return itemAt(row);
        }
    }
    m_iterationRow = -1;
    return nullptr;
}

// Returns voice numbers, not rows. They are sorted because row order need not be voice order, and
// selectedRuns depends on ascending input.
QList<int> IVoiceList::selectedVoices() const
{
    QList<int> voices;
    for (int row = 0; row < itemCount(); ++row)
        if (isRowSelected(row))
            voices.append(itemAt(row)->voice());
    std::sort(voices.begin(), voices.end());
    return voices;
}

QList<IVoiceList::VoiceRun> IVoiceList::selectedRuns() const
{
    QList<VoiceRun> runs;
    for (const int voice : selectedVoices()) {
        // A voice that directly follows the last run extends it, and any other starts a new one:
        // 1, 2, 3, 7 become (1, 3) and (7, 7).
        if (!runs.isEmpty() && runs.last().second + 1 == voice)
            runs.last().second = voice;
        else
            runs.append({voice, voice});
    }
    return runs;
}

// Replaces the selection. Voices that have no row are passed over, and the first one found also
// becomes the current item.
void IVoiceList::selectVoices(const QList<int>& voices)
{
    clearSelection();
    bool first = true;
    for (const int voice : voices) {
        for (int row = 0; row < itemCount(); ++row) {
            if (itemAt(row)->voice() != voice)
                continue;
            selectRow(row, first);
            first = false;
            break;
        }
        // A view with single selection stops at the first voice found; a further one would take
        // its place.
        if (!first && !multipleSelection())
            return;
    }
}

// Called from each view's setUp, so the queue is there before a rename can arrive from another
// thread.
void IVoiceList::makeGuiThreadQueue(QWidget* view) { m_guiThread = new TGuiThreadQueue(view); }

// Appends to whatever the view already holds. Editability is a property of the bank, so it is
// asked once and applied to each item.
void IVoiceList::fillBank(IQuarnVoiceData& data)
{
    const bool editable = data.isBankEditable(m_bank);
    for (int voice = 0;; ++voice) {
        QString category;
        const QString name = data.voiceNameCategory(m_bank, short(voice), category);
        // The console gives no count here: the first empty name marks the end of the bank.
        if (name.isEmpty())
            break;
        addVoiceItem(name, category, voice, editable);
    }
}

// Tells whether the number of rows still fits the bank: with 3 rows, voices 0 to 2 must have names
// and voice 3 must not. The names themselves are not compared, so a renamed voice still gives
// true.
bool IVoiceList::listsToTheFirstUnnamedVoice(IQuarnVoiceData& data) const
{
    const int items = itemCount();
    QString category;
    for (int voice = 0; voice < items; ++voice) {
        if (data.voiceNameCategory(m_bank, short(voice), category).isEmpty())
            return false;
    }
    return data.voiceNameCategory(m_bank, short(items), category).isEmpty();
}

// Writes an edited name to the console and shows what was stored. Called on another thread, it
// queues itself with copies of its arguments and returns before the rename is done, so the caller
// cannot count on the result.
void IVoiceList::RenameItem(int bank, int voice, const QString& edited)
{
    QWidget* widget = listWidget();
    if (QThread::currentThread() != widget->thread()) {
        // Widgets and the console's names are the GUI thread's: the rename runs there.
        m_guiThread->run([this, bank, voice, edited] { RenameItem(bank, voice, edited); });
        return;
    }

    // A name of nothing but spaces is replaced before any check, because an empty name would read
    // as the end of the bank in fillBank.
    QString name = isBlank(edited) ? QObject::tr("Untitled") : edited;
    if (!m_owner)
        return;
    if (IQuarnVoiceData* data = voiceDataOf(m_owner->memapi())) {
        // Has to come before the ASCII test, which would refuse the yen sign: 0xA5 is above 0x7F.
        name.replace(QChar(0x00A5), QLatin1Char('\\'));
        QString category;
        if (!data->isBankEditable(short(bank))) {
            // In a read-only bank the edit is dropped; nothing is written, and the item gets the
            // console's name back below.
            name = data->voiceNameCategory(short(bank), short(voice), category);
        } else if (!isAscii(name)) {
            // The message box's loop may see the list go (the library built anew).
            const QPointer<QWidget> list(widget);
            NS_Utilities::CDialogs::current().message(
                QMessageBox::Warning, m_owner->ownerWindow(),
                QCoreApplication::translate("@default", "KT5/KT7 Editor"),
                QCoreApplication::translate("@default", "Use the ASCII characters only"),
                QMessageBox::Ok, QMessageBox::Ok);
            if (!list)
                return;
            // After the warning the typed text is given up for the present name, so the write
            // below leaves the voice with the name it had.
            name = data->voiceNameCategory(short(bank), short(voice), category);
        }
        if (data->isBankEditable(short(bank)))
            data->setVoiceName(short(bank), short(voice), name);
        // The item shows what the console stored.
        const QString stored = data->voiceNameCategory(short(bank), short(voice), category);
        // The item is looked up by bank and voice because the caller hands over no item, and a
        // queued rename may run after the rows have changed.
        for (int row = 0; row < itemCount(); ++row) {
            ZVoiceItem* item = itemAt(row);
            if (item->bank() == bank && item->voice() == voice)
                item->SetText(0, stored);
        }
    }
    // The owner is told in each case that gets this far, including a read-only bank or a refused
    // text.
    m_owner->OnLibraryChanged(bank, voice);
}

// ---------------------------------------------------------------------------------------------
// The list view

ZListView::ZListView(IVoiceListOwner* owner, int bank, QWidget* parent)
    : QTreeWidget(parent), IVoiceList(owner, bank)
{
    // The shared settings come first, then what only a library bank has: three columns, sorting,
    // drops and renaming.
    setUp();
    // A library bank's columns: name, number (the sort order) and category; the headers do not
    // re-sort.
    setColumnCount(3);
    setHeaderLabels({tr("Voice Name"), tr("No."), tr("Category")});
    header()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column)
        setColumnWidth(column, kColumnWidth);
    setSortingEnabled(true);
    // Sorting is by number and not by name, so a rename does not move its row.
    sortByColumn(1, Qt::AscendingOrder);
    header()->setSectionsClickable(false); // after the sorting, which makes them clickable
    setAcceptDrops(true);
    // setItemDelegate does not take ownership, so the view is given as the delegate's parent. The
    // callback turns the model index back into the item that was edited.
    setItemDelegate(new TRenameDelegate(this, [this](const QModelIndex& index, const QString& text) {
        OnItemRenamed(itemFromIndex(index), index.column(), text);
    }));
    // Editing starts with a click on an already selected item or with the platform's edit key, not
    // with a double click.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

// The form for a list without a library owner. The creator sets up columns and sorting, and sets
// the bank later, as it starts at 0.
ZListView::ZListView(QWidget* parent) : QTreeWidget(parent), IVoiceList(nullptr, 0)
{
    setUp();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ZListView::setUp()
{
    makeGuiThreadQueue(this);
    // Several rows can be selected here, unlike in the icon view.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    // Scroll bar values are pixels in this mode, which the pixel step of scrollTimerDone relies
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling during a drag is this view's own (doDragAutoScroll).
    setAutoScroll(false);
    setDragEnabled(true);
    // Passed on as voiceClicked once the release has been handled.
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { m_clicked = item; });
}

// Column 1 holds the number right-aligned in three characters, so that its text order is the
// voice order.
void ZListView::addVoiceItem(const QString& name, const QString& category, int voice,
                             bool renamable)
{
    // Voice 0 shows "  1" and voice 99 shows "100"; without the padding "100" would sort ahead of
    // "2".
    auto* item = new ZListViewItem(this, name, QString::asprintf("%3d", voice + 1), category,
                                   bank(), voice);
    item->setRenameEnabled(renamable);
}

// The cast goes across from the Qt item to its ZVoiceItem side and gives null for a row outside
// the list. This name hides Qt's itemAt for points, so dropEvent names the base class.
ZVoiceItem* ZListView::itemAt(int row) const
{
    return dynamic_cast<ZVoiceItem*>(topLevelItem(row));
}

bool ZListView::isRowSelected(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

void ZListView::selectRow(int row, bool current)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    // NoUpdate moves the current item without touching the selection; the row is then added by
    // setSelected, so rows selected earlier in the same pass stay selected.
    if (current)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
}

// The column is ignored, since the delegate opens an editor in column 0 only.
void ZListView::OnItemRenamed(QTreeWidgetItem* item, int, const QString& text)
{
    if (auto* voiceItem = dynamic_cast<ZVoiceItem*>(item))
        RenameItem(voiceItem->bank(), voiceItem->voice(), text);
}

void ZListView::keyPressEvent(QKeyEvent* e)
{
    // Taken before the base class handles the key, as that is what moves the current row and the
    // selection.
    m_rowsAtKeyPress = rowsChosen(*this);
    QTreeWidget::keyPressEvent(e);
}

void ZListView::keyReleaseEvent(QKeyEvent* e)
{
    QWidget::keyReleaseEvent(e);
    // Taking the stored rows out leaves nothing behind, so each press is compared once. A release
    // whose press went to another widget finds no rows and emits nothing.
    const std::optional<QList<int>> pressed = std::exchange(m_rowsAtKeyPress, std::nullopt);
    if (pressed && *pressed != rowsChosen(*this))
        emit signalPossibleSelectionChange();
}

// As a press with Control does not reach the tree, it cannot toggle single rows; Shift still
// extends the selection.
void ZListView::mousePressEvent(QMouseEvent* e)
{
    if (!swallowedControlClick(e))
        QTreeWidget::mousePressEvent(e);
}

void ZListView::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt emits itemClicked from inside the base handler, where the connected lambda stores the
    // item. Clearing it first keeps an earlier click from being reported again when this release
    // is not a click.
    m_clicked = nullptr;
    if (!swallowedControlClick(e))
        QTreeWidget::mouseReleaseEvent(e);
    // What the click begins runs a loop in which the view may go (the library built anew).
    const QPointer<ZListView> self(this);
    if (QTreeWidgetItem* clicked = std::exchange(m_clicked, nullptr))
        emit voiceClicked(clicked);
    // Sent after each release the view outlives, whether or not the selection changed, so
    // receivers have to compare for themselves.
    if (self)
        emit signalPossibleSelectionChange();
}

// Decides from the pointer's position, in this view's coordinates, whether the scroll timer runs
// and which way. The flags are worked out anew on each call and read later by scrollTimerDone.
void ZListView::doDragAutoScroll(const QPoint& point)
{
    m_scrollUp = false;
    m_scrollDown = false;
    // A null point, which is (0, 0), is how the other drag handlers ask for scrolling to stop.
    if (!point.isNull()) {
        const QRect area = viewport()->geometry();
        const int x = point.x();
        const int y = point.y();
        if (area.left() < x && x < area.right()) {
            if (area.top() - kScrollZone < y && y < area.top())
                m_scrollUp = true;
            else if (area.bottom() - kScrollZone < y && y < area.bottom())
                m_scrollDown = true;
        }
    }
    if (m_scrollUp || m_scrollDown) {
        // The timer is made on first need and then kept as a child of the view.
        if (!m_scrollTimer) {
            m_scrollTimer = new QTimer(this);
            connect(m_scrollTimer, &QTimer::timeout, this, &ZListView::scrollTimerDone);
        }
        // A running timer is left alone: restarting it on each drag move would put off its next
        // tick, and a steadily moving pointer would hold up the scrolling.
        if (!m_scrollTimer->isActive())
            m_scrollTimer->start(kScrollInterval);
    } else if (m_scrollTimer && m_scrollTimer->isActive()) {
        m_scrollTimer->stop();
    }
}

// Replaces Qt's own item drag; the actions Qt offers are not used.
void ZListView::startDrag(Qt::DropActions) { NS_VoiceDrop::startDrag(*this, this); }

// Drag events arrive with positions in the viewport's coordinates; the auto-scroll takes the
// view's.
void ZListView::dragEnterEvent(QDragEnterEvent* e)
{
    doDragAutoScroll(QPoint());
    // Decided once per drag, as the data does not change while it is over the view; the moves
    // reuse the answer.
    m_dragAccepted = NS_VoiceDrop::accepts(*this, e->mimeData(), NS_VoiceDrop::ViewKind::List);
    e->setAccepted(m_dragAccepted);
}

void ZListView::dragMoveEvent(QDragMoveEvent* e)
{
    doDragAutoScroll(viewport()->mapToParent(e->position().toPoint()));
    e->setAccepted(m_dragAccepted);
}

// Without this the timer would go on scrolling after the pointer has left.
void ZListView::dragLeaveEvent(QDragLeaveEvent* e)
{
    doDragAutoScroll(QPoint());
    m_dragAccepted = false;
    e->accept();
}

void ZListView::dropEvent(QDropEvent* e)
{
    m_dragAccepted = false;
    if (!owner())
        return;
    doDragAutoScroll(QPoint());
    // The event's position already is in viewport coordinates, which Qt's itemAt expects. Below
    // the last row there is no item, and the drop is passed on with a null target.
    auto* target = dynamic_cast<ZVoiceItem*>(QTreeWidget::itemAt(e->position().toPoint()));
    NS_VoiceDrop::drop(*this, target, e->mimeData(), e->dropAction(),
                       NS_VoiceDrop::ViewKind::List);
    e->accept();
}

// Moves 40 pixels per tick. The scroll bar limits the value to its range, so ticks at either end
// change nothing.
void ZListView::scrollTimerDone()
{
    QScrollBar* bar = verticalScrollBar();
    if (m_scrollUp)
        bar->setValue(bar->value() - kScrollStep);
    if (m_scrollDown)
        bar->setValue(bar->value() + kScrollStep);
}

// ---------------------------------------------------------------------------------------------
// The icon view

ZIconView::ZIconView(IVoiceListOwner* owner, int bank, QWidget* parent)
    : QListWidget(parent), IVoiceList(owner, bank)
{
    // Both constructors share the whole setup; without an owner, dropEvent returns before doing
    // anything.
    setUp();
}

ZIconView::ZIconView(QWidget* parent) : QListWidget(parent), IVoiceList(nullptr, 0)
{
    setUp();
}

void ZIconView::setUp()
{
    makeGuiThreadQueue(this);
    // One voice at a time: for this view selectVoices is expected to stop after the first match.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setAutoScroll(true);
    setViewMode(QListView::IconMode);
    // Icons fill a column downwards and wrap into the next; Adjust lays them out again on a
    // resize, and Static keeps the user from moving them about.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // The cell height follows the font, with 8 pixels to spare, as measured when the view is set
    // up.
    setGridSize(QSize(kIconGridWidth, fontMetrics().height() + 8));
    // Voice drags; after the view mode and the movement, which switch both off (the drops on the
    // viewport) for a static view.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setItemDelegate(new TRenameDelegate(this, [this](const QModelIndex& index, const QString& text) {
        OnItemRenamed(itemFromIndex(index), text);
    }));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_clicked = item; });
}

// The category has no place in an icon and is ignored. Nothing sorts this view, so the icons stand
// in the order they are added, which fillBank keeps ascending.
void ZIconView::addVoiceItem(const QString& name, const QString&, int voice, bool renamable)
{
    auto* item = new ZIconViewItem(this, name, bank(), voice);
    item->setRenameEnabled(renamable);
    // Items of a bank that cannot be edited lose the drop flag along with the rename flag.
    item->setFlags(item->flags().setFlag(Qt::ItemIsDropEnabled, renamable));
}

ZVoiceItem* ZIconView::itemAt(int row) const { return dynamic_cast<ZVoiceItem*>(item(row)); }

bool ZIconView::isRowSelected(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry && entry->isSelected();
}

// Makes the entry current without a selection change, then selects it, in the same two steps as
// the list view.
void ZIconView::selectRow(int row, bool current)
{
    QListWidgetItem* entry = item(row);
    if (!entry)
        return;
    if (current)
        setCurrentItem(entry, QItemSelectionModel::NoUpdate);
    entry->setSelected(true);
}

// An icon has one column, so the item alone tells which voice was edited.
void ZIconView::OnItemRenamed(QListWidgetItem* item, const QString& text)
{
    if (auto* voiceItem = dynamic_cast<ZVoiceItem*>(item))
        RenameItem(voiceItem->bank(), voiceItem->voice(), text);
}

void ZIconView::keyPressEvent(QKeyEvent* e)
{
    // The rows before the key takes effect, to be compared on its release.
    m_rowsAtKeyPress = rowsChosen(*this);
    QListWidget::keyPressEvent(e);
}

void ZIconView::keyReleaseEvent(QKeyEvent* e)
{
    QWidget::keyReleaseEvent(e);
    // Emptied as it is read, so a release without a press in this view is not taken for a change.
    const std::optional<QList<int>> pressed = std::exchange(m_rowsAtKeyPress, std::nullopt);
    if (pressed && *pressed != rowsChosen(*this))
        emit signalPossibleSelectionChange();
}

void ZIconView::mousePressEvent(QMouseEvent* e)
{
    if (!swallowedControlClick(e))
        QListWidget::mousePressEvent(e);
}

void ZIconView::mouseReleaseEvent(QMouseEvent* e)
{
    // The item is set again only if the base handler reports a click during this release; the
    // signal goes out after that handler has returned.
    m_clicked = nullptr;
    if (!swallowedControlClick(e))
        QListWidget::mouseReleaseEvent(e);
    // What the click begins runs a loop in which the view may go (the library built anew).
    const QPointer<ZIconView> self(this);
    if (QListWidgetItem* clicked = std::exchange(m_clicked, nullptr))
        emit voiceClicked(clicked);
    if (self)
        emit signalPossibleSelectionChange();
}

void ZIconView::startDrag(Qt::DropActions) { NS_VoiceDrop::startDrag(*this, this); }

// Takes a point in viewport coordinates and gives null between the icons. It has its own name
// because itemAt here means a row.
ZVoiceItem* ZIconView::voiceItemAt(const QPoint& point) const
{
    return dynamic_cast<ZVoiceItem*>(QListWidget::itemAt(point));
}

void ZIconView::dragEnterEvent(QDragEnterEvent* e)
{
    // The pointer's place is not tested yet: refusing the enter event would stop the move events
    // that test it.
    e->setAccepted(NS_VoiceDrop::accepts(*this, e->mimeData(), NS_VoiceDrop::ViewKind::Icon));
}

// Only a point on an item takes the drop.
void ZIconView::dragMoveEvent(QDragMoveEvent* e)
{
    // Both tests run on each move, so the cursor shows a refusal in the gaps between icons and an
    // acceptance again on the next one.
    e->setAccepted(voiceItemAt(e->position().toPoint())
                   && NS_VoiceDrop::accepts(*this, e->mimeData(), NS_VoiceDrop::ViewKind::Icon));
}

void ZIconView::dropEvent(QDropEvent* e)
{
    // Without an owner there is no library to change, so the drop is left unhandled.
    if (!owner())
        return;
    NS_VoiceDrop::drop(*this, voiceItemAt(e->position().toPoint()), e->mimeData(),
                       e->dropAction(), NS_VoiceDrop::ViewKind::Icon);
    e->accept();
}
