#pragma once
// The grid window of the pop-up selector (CPopupItem) and its cells (CPopupLabel). The window
// opens under its pop-up, shows every name of the value list in a grid of cells, groups the
// names into rows, follows the mouse and the arrow keys with a highlighted cell and hands the
// chosen cell to the pop-up.

#include <QLabel>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class CPopup;
class CPopupItem;
class QGridLayout;

// One cell: a flat button that fills itself with its palette's Button colour and writes its
// text at the left, vertically centred. A cell whose entry cannot be chosen is disabled.
class CPopupLabel : public QPushButton {
    Q_OBJECT
public:
    CPopupLabel(CPopupItem* grid, int index, const QString& text);

    int index() const { return m_index; }
    QString labelText() const { return m_text; }
    void setNormalPalette();
    void setSelectedPalette();
    void setHoverPalette();
    void pushPalette(const QPalette& palette);
    void popPalette();
    QSize sizeHint() const override { return maximumSize(); }
    // The palette the cell shows: normal, hover or selected.
    enum class Look { Normal, Hover, Selected };
    Look look() const { return m_look; }

public Q_SLOTS:
    void customPressed();

Q_SIGNALS:
    // Kept for forms that connect to it; never emitted.
    void customClose(CPopupLabel* cell);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;

private:
    void apply(const QPalette& palette, Look look);

    CPopupItem* m_grid;
    int m_index;
    QString m_text; // drawn as it stands: an "&" marks no key
    QPalette m_normal, m_hover, m_selected;
    // The look saved by the hover (or a pushed palette), restored by popPalette.
    std::optional<std::pair<QPalette, Look>> m_saved;
    Look m_look = Look::Normal;
};

class CPopupItem : public QLabel {
    Q_OBJECT
public:
    // Rows of label indexes, -1 for an empty cell.
    using TGridMap = std::vector<std::vector<int>>;

    // Group sizes over the labels: one group without grouping; otherwise the override sizes
    // (the last one for every later group), or runs of labels that start alike.
    static QList<int> groupSizes(const QStringList& labels, bool grouping,
                                 const QList<quint16>& overrides, int matchCount);
    // Each group on rows of its own, its labels spread evenly over them.
    static TGridMap gridMap(const QList<int>& groups, int columns);

    CPopupItem(CPopup* owner, const QStringList& labels, QWidget* parent);

    // Where a window of rectangle r must move to lie inside the available area a.
    static QPoint offsetIntoRect(const QRect& r, const QRect& a);

    int selectedItem() const { return m_selected; }
    int highlightedItem() const { return m_highlighted; }
    void setHighlightedItem(CPopupLabel* cell);
    const TGridMap& grid() const { return m_grid; }
    CPopupLabel* cell(int index) const;
    // The cells' next index in each direction; -1 when there is none.
    int nextLeft(int index) const;
    int nextRight(int index) const;
    int nextDown(int index) const;
    int nextUp(int index) const;

public Q_SLOTS:
    // Places the window under its pop-up, marks the selected cell and shows it on the screen.
    void popup();
    // Moves the window inside the screen's available area and shows it; its top-left corner
    // wins when it is larger than the area.
    void adjustPositionToRect();
    void setPopupParent(CPopup* owner) { m_owner = owner; }
    CPopup* getPopupParent() const { return m_owner; }
    void setSelectedItem(int index) { m_selected = index; }
    void customClose(CPopupLabel* cell, bool choose);
    void cancelClose();
    void updateSelected(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool choosable(int index) const;
    bool findGridPos(int index, int& row, int& column) const;
    int step(int index, int rowStep) const;
    int stepAlong(int index, int direction) const;
    void highlight(int index);

    int m_selected = -1;
    int m_highlighted = -1;
    QStringList m_labels;
    QPointer<CPopup> m_owner;
    TGridMap m_grid;
    QGridLayout* m_layout = nullptr;
    std::vector<CPopupLabel*> m_cells;
};
