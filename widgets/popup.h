#pragma once
// The pop-up selector of the editor windows, for parameters with a list of named values: a
// button showing the name of the current value (or a frame of its strip image) that opens a
// grid of all names on a press. The chosen name's value is written to the bound parameter.
//
// It is a two-state image button (a choice ends the press and flips the on/off state, which
// picks the frame in image mode, with the button's tracking, disabled and focus looks), but
// toggling never writes: only a choice does.

#include "confirmuseraction.h"
#include "onoffbutton.h"
#include "valuelist.h"

#include <QColor>
#include <QPointer>
#include <QSize>

class CPopupItem;

class CPopup : public COnOffButton {
    Q_OBJECT
    Q_PROPERTY(QString labels READ labels WRITE setLabels)
    Q_PROPERTY(int columnsCount READ columnsCount WRITE setColumnsCount)
    Q_PROPERTY(QSize labelSize READ labelSize WRITE setLabelSize)
    Q_PROPERTY(int cellMargin READ cellMargin WRITE setCellMargin)
    Q_PROPERTY(int cellSpacing READ cellSpacing WRITE setCellSpacing)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QColor buttonTextColor READ buttonTextColor WRITE setButtonTextColor)
    Q_PROPERTY(bool grouping READ grouping WRITE setGrouping)
    Q_PROPERTY(bool labelSizeToContents READ labelSizeToContents WRITE setLabelSizeToContents)
    Q_PROPERTY(QString groupOverride READ groupOverride WRITE setGroupOverride)
    Q_PROPERTY(int groupMatchCnt READ groupMatchCnt WRITE setgroupMatchCnt)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
    // The button's image properties, through the setters that cut the frames again.
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)

public:
    // The margin added to the measured text size of a cell.
    static const QSize smallBorder;

    CPopup(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPopup() override;

    QString labels() const { return m_list.texts().join(QLatin1Char(';')); }
    const TValueList& valueList() const { return m_list; }
    int columnsCount() const { return m_columnsCount; }
    QSize labelSize() const { return m_labelSize; }
    int cellMargin() const { return m_cellMargin; }
    int cellSpacing() const { return m_cellSpacing; }
    int tableId() const { return m_tableId; }
    QColor buttonTextColor() const { return m_buttonTextColor; }
    bool grouping() const { return m_grouping; }
    bool labelSizeToContents() const { return m_labelSizeToContents; }
    // Reads back empty: the text is parsed into sizes and not kept.
    QString groupOverride() const { return {}; }
    const QList<quint16>& getGroupOverride() const { return m_groupOverride; }
    int groupMatchCnt() const { return m_groupMatchCnt; }
    int alignment() const { return m_alignment; }
    bool enableFocusRect() const { return m_enableFocusRect; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    bool sorted() const { return m_sorted; }
    unsigned int refCon() const { return m_refCon; }

    void setSorted(bool sorted) { m_sorted = sorted; }
    void setRefCon(unsigned int constant) { m_refCon = constant; }
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction* action) { m_confirm = action; }

    int currentSelection() const { return m_selection; }
    // The text the button shows in text mode.
    QString buttonText() const { return m_buttonText; }
    // The entry an index stands for; an index outside the labels counts as 0.
    int calculateValueFromIndex(int index) const;
    // Whether the user may choose the index: it stands for an entry whose value lies inside the
    // parameter's limits.
    bool isChoosable(int index) const { return m_list.choosable(index); }
    // Image mode: the button's frames, cut from a strip with at least one usable frame.
    bool imageMode() const;

    void removeMenuEntry(int index);
    void removeMenuRange(int first, int last);
    bool cancel();
    CPopupItem* PopupItem() const;
    void mappingsDelete();

    void repaintScreenPrimitive(QPainter& painter) override;

public Q_SLOTS:
    void setAlignment(int alignment) { m_alignment = alignment; }
    void setLabels(const QString& text);
    void setColumnsCount(int columns) { m_columnsCount = columns; }
    void setLabelSize(const QSize& size) { m_labelSize = size; }
    void setCellMargin(int margin) { m_cellMargin = margin; }
    void setCellSpacing(int spacing) { m_cellSpacing = spacing; }
    void setSelection(int index);
    void setSelectionConfirm(int index);
    void setSelectText(int value) { setSelectText(value, true); }
    void setSelectText(int value, bool useMapping);
    void updateErasePixmapBridge() { updateErasePixmap(); }
    void setTableId(int id) { m_tableId = id; }
    void setButtonTextColor(const QColor& colour);
    void setGrouping(bool grouping) { m_grouping = grouping; }
    void setLabelSizeToContents(bool toContents);
    void setGroupOverride(const QString& text);
    void setgroupMatchCnt(int count) { m_groupMatchCnt = count; }
    void dynamicPopup();
    void forceDynamicListRecreation(int);
    void setEnableFocusRect(bool enable);
    void setGreyOnDisable(bool grey) { m_greyOnDisable = grey; }
    // As the button's setters, but a shown popup cuts its frames again at once.
    void setCombinedImage(const QPixmap& strip);
    void setnSubImages(int frames);
    void setnImageCategories(int columns);

Q_SIGNALS:
    void selectionChanged(int index);
    void selectionChanged(int index, CPopup* popup);
    void updateTableId(int id);
    void closePopup();
    void dynamicListCreated(CPopup* popup);

protected:
    void showValue(int value, int operation, quint32 extra) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void createDynamicStringList();
    void updateLabelSize();
    void reloadImageWhenPolished();

    TValueList m_list;
    QString m_buttonText;
    QPointer<CPopupItem> m_grid;
    QColor m_buttonTextColor{165, 207, 211};
    int m_columnsCount = 12;
    QSize m_labelSize{37, 16};
    int m_cellMargin = 3;
    int m_cellSpacing = 1;
    int m_tableId = 0;
    int m_selection = -1;
    unsigned int m_refCon = 0;
    bool m_enableFocusRect = false;
    NS_Utilities::IConfirmUserAction* m_confirm = nullptr;
    int m_alignment = Qt::AlignCenter;
    bool m_grouping = true;
    bool m_labelSizeToContents = false;
    int m_groupMatchCnt = 1;
    QList<quint16> m_groupOverride;
    bool m_greyOnDisable = false;
    bool m_sorted = false;
};
