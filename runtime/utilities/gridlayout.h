#pragma once
// Builds a frame holding a grid of widgets that a subclass creates cell by cell.

#include <QObject>
#include <QPoint>

class QFrame;
class QWidget;

namespace NS_Utilities {

class CGridLayout : public QObject {
    Q_OBJECT
public:
    explicit CGridLayout(QObject* parent = nullptr);

    // Lays count widgets from first on, perRow to a row (rowWise) or column, with the gaps in
    // pixels; the frame is placed at position. The settings are kept for the short form.
    QFrame* createGroup(QWidget* parent, const QPoint& position, int kind, int count, int perRow,
                        int hGap, int vGap, bool rowWise, const QPoint& first);
    // The kept settings; a null parent means this object's parent when that is a widget.
    QFrame* createGroup(QWidget* parent = nullptr);

Q_SIGNALS:
    void widgetCreated(QWidget* widget);

protected:
    // The widget of cell index (from 1) at position inside frame; null skips the cell.
    virtual QWidget* createCell(QFrame* frame, const QPoint& position, int index, int kind) = 0;

private:
    QPoint m_position;
    int m_kind = 0;
    int m_count = 0;
    int m_perRow = 1;
    int m_hGap = 0;
    int m_vGap = 0;
    bool m_rowWise = true;
    QPoint m_first;
};

} // namespace NS_Utilities
