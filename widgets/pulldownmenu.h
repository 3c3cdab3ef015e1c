#pragma once
// The pull-down menu label of the editor windows: a label bound to one parameter that shows the
// name of the current value (or one frame of a strip image per value) and opens a menu of all
// names when clicked; choosing an entry writes its value.
//
// Menu ids are the display positions of the value list: the entry's own position, or in sorted
// mode the position of its number among the sorted numbers.

#include "boundcontrol.h"
#include "valuelist.h"

#include <QLabel>
#include <QPixmap>

class CMenuObject;

class CPullDownMenu : public TBoundControl<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(QString menuItemList READ menuItemList WRITE setMenuItemList)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool sorted READ sorted WRITE setSorted)
    Q_PROPERTY(bool wantCheck READ wantCheck WRITE setWantCheck)
    KT_BOUND_CONTROL

public:
    CPullDownMenu(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPullDownMenu() override;

    QPixmap combinedImage() const { return m_image; }
    QString menuItemList() const { return m_list.entries().join(QLatin1Char(';')); }
    const TValueList& valueList() const { return m_list; }
    int nSubImages() const { return m_frames; }
    bool enableFocusRect() const { return m_enableFocusRect; }
    bool sorted() const { return m_sorted; }
    bool wantCheck() const { return m_wantCheck; }
    int items() const { return m_list.count(); }
    int selectedItem() const { return m_selectedItem; }
    int currentId() const { return m_currentId; }
    CMenuObject* menu() const { return m_menu; }
    // Image mode: a strip with at least one usable frame.
    bool imageMode() const;
    // The text the label shows; empty when nothing is selected.
    QString shownText() const;
    void popup();
    void adjustParams() { setCurrentImage(0); }
    // The text without white space at its ends, with "0" in front up to 10 characters.
    static QString padWithZeros(const QString& text);

public Q_SLOTS:
    void setCombinedImage(const QPixmap& image);
    void setMenuItemList(const QString& text);
    void setnSubImages(int frames);
    void setEnableFocusRect(bool enable);
    void setCurrentImage(int id);
    void toggleImage();
    void indexChanged(int id);
    void setSorted(bool sorted) { m_sorted = sorted; }
    void setWantCheck(bool want);
    void incMenu();
    void decMenu();

Q_SIGNALS:
    void valueChanged(int id);

protected Q_SLOTS:
    void changedTheMenu(int id);

protected:
    void showValue(int value, int operation, quint32 extra) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void updateCheck(int id);
    void updateDimensions();
    // The value an id writes: in image mode without a list the id itself counts; nothing for an
    // id that stands for no entry or whose value lies outside the parameter's limits.
    std::optional<int> valueOfId(int id) const;

    QPixmap m_image;
    TValueList m_list;
    int m_currentId = 0;
    int m_selectedItem = -1;
    CMenuObject* m_menu = nullptr;
    int m_frames = 1;
    bool m_enableFocusRect = false;
    bool m_sorted = false;
    bool m_wantCheck = true;
};
