#pragma once
// The bank views of the voice library: a detailed list (ZListView, one row of three columns per
// voice) and an icon view of names (ZIconView), both seen by the library window, the import
// dialog, the Copy command and the drag code through IVoiceList. Every item carries its bank and
// voice number (ZVoiceItem). The views rename voices in the console when the user edits an
// item's text, and the list view scrolls by itself while a drag hovers near its edges.
//
// Selection: the views report the voices that are selected and nothing between them. A selection
// with gaps (voices 2 and 7) is no range: getSelectedRange answers "none" for it, and whoever
// acts on the selection walks selectedVoices(), selectedRuns() or the selected-items iteration,
// so that unselected voices between selected ones are never initialised, copied or dragged.
//
// Banks: a view's bank is always the console's own bank number, never the position of its tab or
// of an entry in a bank list where some banks are left out.
//
// GUI thread only.

#include <QList>
#include <QListWidget>
#include <QPair>
#include <QPointer>
#include <QTreeWidget>

#include <climits>
#include <optional>

class IMemAPI;
class IQuarnVoiceData;
class IVoiceList;
class QTimer;
class TGuiThreadQueue;

// What a bank view needs of the window that owns it: the console, the report that a voice (or,
// for voice -1, a whole bank) changed, and a parent for message boxes. The library window
// implements it.
class IVoiceListOwner {
public:
    virtual IMemAPI* memapi() const = 0;
    // Refreshes the voice's texts (voice -1: the whole bank) after the console changed it and
    // marked the library.
    virtual void OnLibraryChanged(int bank, int voice) = 0;
    virtual QWidget* ownerWindow() = 0;

protected:
    ~IVoiceListOwner() = default;
};


// The item base of both views.
class ZVoiceItem {
public:
    ZVoiceItem(IVoiceList* owner, int bank, int voice);
    virtual ~ZVoiceItem() = default;
    virtual void SetText(int column, const QString& text) = 0;
    virtual IVoiceList* GetOwner() const { return m_owner; }

    short bank() const { return m_bank; }
    short voice() const { return m_voice; }

private:
    short m_bank;
    short m_voice; // within the bank, from 0
    IVoiceList* m_owner;
};

// The bank view interface. The views own their items; an item's position in the view (its row)
// is the order of iteration and of the reported selection.
class IVoiceList {
public:
    // The range answered when nothing (or a selection with gaps) is selected.
    static constexpr int kNoFirst = INT_MAX;
    static constexpr int kNoLast = -1;
    enum class Items { All, Selected };
    using VoiceRun = QPair<int, int>; // first and last voice of consecutive selected voices

    IVoiceList(IVoiceListOwner* owner, int bank);
    virtual ~IVoiceList() = default;

    virtual void clearSelection() = 0;
    // The selected voices when they are consecutive: first is the lowest, last the highest.
    // Nothing selected, or a selection with gaps: (kNoFirst, kNoLast).
    virtual void getSelectedRange(int& first, int& last);
    // Iterates over the items in view order, all of them or the selected ones only; null at the
    // end. One iteration per view at a time.
    virtual ZVoiceItem* begin(Items which = Items::All);
    virtual ZVoiceItem* next();

    // The selected voice numbers, ascending, and the same grouped into runs of consecutive
    // voices.
    QList<int> selectedVoices() const;
    QList<VoiceRun> selectedRuns() const;
    // Selects the items of these voices (and no others); the first becomes current. A view
    // that selects one item at a time takes the first.
    void selectVoices(const QList<int>& voices);

    // The widget of the view; the add-on guards its copy target with it.
    virtual QWidget* listWidget() = 0;

    IVoiceListOwner* owner() const { return m_owner; }
    short bank() const { return m_bank; }
    void setBank(int bank) { m_bank = static_cast<short>(bank); }
    void* importFile() const { return m_importFile; }
    void setImportFile(void* file) { m_importFile = file; }

    // Adds one item per voice of the view's bank, voices 0, 1, ... up to the first without a
    // name; their names are renamable when the bank is editable.
    void fillBank(IQuarnVoiceData& data);
    // Whether the view has as many items as fillBank would add now: false once a name given
    // to the first voice without one, or taken from a listed voice, moves the list's end.
    bool listsToTheFirstUnnamedVoice(IQuarnVoiceData& data) const;

    // Stores a new name of the voice in the console: empty or all-space names become
    // "Untitled", a yen sign becomes a backslash, a name with characters beyond ASCII is refused
    // with a warning, and a bank that is not editable keeps its names. The item shows the
    // stored name afterwards, and the owner is told. From another thread the rename is carried
    // to the view's thread.
    void RenameItem(int bank, int voice, const QString& name);

protected:
    // Made by each view's constructor, on the GUI thread: renames from other threads pass here.
    void makeGuiThreadQueue(QWidget* view);

    // The rows of the view, in view order.
    virtual int itemCount() const = 0;
    virtual ZVoiceItem* itemAt(int row) const = 0;
    virtual bool isRowSelected(int row) const = 0;
    virtual void selectRow(int row, bool current) = 0;
    virtual bool multipleSelection() const = 0;
    virtual void addVoiceItem(const QString& name, const QString& category, int voice,
                              bool renamable) = 0;

private:
    ZVoiceItem* advanceFrom(int row);


    void* m_importFile = nullptr; // the import dialog's file; null for a library view
    TGuiThreadQueue* m_guiThread = nullptr; // a child of the view's widget
    IVoiceListOwner* m_owner;
    short m_bank;
    int m_iterationRow = -1;
    Items m_iterationItems = Items::All;
};

class ZListView;
class ZIconView;

// A row of the list view: voice name, number, category.
class ZListViewItem : public QTreeWidgetItem, public ZVoiceItem {
public:
    ZListViewItem(ZListView* view, const QString& text0, const QString& text1,
                  const QString& text2, int bank, int voice);
    ZListViewItem(ZListView* view, const QString& text0, const QString& text1, int bank,
                  int voice);
    void SetText(int column, const QString& text) override;
    // In-place renaming of column 0 (the only column that can be renamed).
    void setRenameEnabled(bool enabled);
};

// An item of the icon view: the voice name.
class ZIconViewItem : public QListWidgetItem, public ZVoiceItem {
public:
    ZIconViewItem(ZIconView* view, const QString& text, int bank, int voice);
    // Only column 0, the name, exists here.
    void SetText(int column, const QString& text) override;
    void setRenameEnabled(bool enabled);
};

// The detailed list of a bank.
class ZListView : public QTreeWidget, public IVoiceList {
    Q_OBJECT
public:
    // A library view: renames voices and takes drops.
    ZListView(IVoiceListOwner* owner, int bank, QWidget* parent = nullptr);
    // A view without owner (the import dialog's list): bank 0, no renaming, no drops.
    explicit ZListView(QWidget* parent = nullptr);

    void clearSelection() override { QTreeWidget::clearSelection(); }
    QWidget* listWidget() override { return this; }

    // The auto-scroll during a drag: (0, 0) stands for no drag position.
    void doDragAutoScroll(const QPoint& point);
    bool scrollsUp() const { return m_scrollUp; }
    bool scrollsDown() const { return m_scrollDown; }

Q_SIGNALS:
    void signalPossibleSelectionChange();
    // A click on an item, passed on once the view has handled the click's release: what the
    // click begins (an audition, whose send runs a loop in which the view may go) runs outside
    // the view's own handling.
    void voiceClicked(QTreeWidgetItem* item);

public Q_SLOTS:
    void OnItemRenamed(QTreeWidgetItem* item, int column, const QString& text);
    void scrollTimerDone();

protected:
    int itemCount() const override { return topLevelItemCount(); }
    ZVoiceItem* itemAt(int row) const override;
    bool isRowSelected(int row) const override;
    void selectRow(int row, bool current) override;
    bool multipleSelection() const override { return true; }
    void addVoiceItem(const QString& name, const QString& category, int voice,
                      bool renamable) override;

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Voice drags (voicedrop.h): the view decides on entering; a drop tests again.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setUp();

    bool m_dragAccepted = false; // by the last drag that entered
    // The current and selected rows when a key was pressed in the list (none after its release).
    std::optional<QList<int>> m_rowsAtKeyPress;
    QTreeWidgetItem* m_clicked = nullptr; // by the release being handled
    bool m_scrollUp = false;
    bool m_scrollDown = false;
    QTimer* m_scrollTimer = nullptr; // child of the view, made on first need
};

// The icon view of a bank: the voice names, one selected at a time.
class ZIconView : public QListWidget, public IVoiceList {
    Q_OBJECT
public:
    ZIconView(IVoiceListOwner* owner, int bank, QWidget* parent = nullptr);
    explicit ZIconView(QWidget* parent = nullptr);

    void clearSelection() override { QListWidget::clearSelection(); }
    QWidget* listWidget() override { return this; }

Q_SIGNALS:
    void signalPossibleSelectionChange();
    // A click on an item, passed on once the view has handled the click's release: what the
    // click begins (an audition, whose send runs a loop in which the view may go) runs outside
    // the view's own handling.
    void voiceClicked(QListWidgetItem* item);

public Q_SLOTS:
    void OnItemRenamed(QListWidgetItem* item, const QString& text);

protected:
    int itemCount() const override { return count(); }
    ZVoiceItem* itemAt(int row) const override;
    bool isRowSelected(int row) const override;
    void selectRow(int row, bool current) override;
    bool multipleSelection() const override { return false; }
    void addVoiceItem(const QString& name, const QString& category, int voice,
                      bool renamable) override;

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Voice drags (voicedrop.h): taken through the item under the pointer.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setUp();
    ZVoiceItem* voiceItemAt(const QPoint& point) const;

    std::optional<QList<int>> m_rowsAtKeyPress; // as the detailed list's
    QListWidgetItem* m_clicked = nullptr;        // as the detailed list's
};
