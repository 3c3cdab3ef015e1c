#pragma once
// Shows one frame of a vertical strip image and switches frames on request (the routing and the
// voice category pictures of the voice edit window). Not bound to a parameter: forms drive it
// through setCurrentImage. In palette mode the frame becomes the widget's background; in tab
// mode a click inside the tab area selects the frame by horizontal position.

#include <QLabel>
#include <QPixmap>
#include <QRect>

class CPixmapSwitcher : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(bool usesPalleteBitmap READ usesPalleteBitmap WRITE setUsesPalleteBitmap)
    Q_PROPERTY(bool tabbed READ tabbed WRITE setTabbed)
    Q_PROPERTY(QRect tabArea READ tabArea WRITE setTabArea)

public:
    CPixmapSwitcher(QWidget* parent = nullptr, const char* name = nullptr);

    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_frames; }
    int nImageCategories() const { return m_categories; }
    // The spelling "Pallete" is the interface's.
    bool usesPalleteBitmap() const { return m_usesPalette; }
    bool tabbed() const { return m_tabbed; }
    QRect tabArea() const { return m_tabArea; }
    int getCurrentImageID() const { return m_current; }

    // The frame under x in a tab area split into equal slots, one per frame; -1 when the point
    // is not strictly inside the area.
    static int tabFrameAt(const QRect& area, int frames, const QPoint& point);

public Q_SLOTS:
    void setCombinedImage(const QPixmap& image);
    void setnSubImages(int frames);
    void setnImageCategories(int categories);
    void setUsesPalleteBitmap(bool on);
    void setTabArea(const QRect& area) { m_tabArea = area; }
    void setTabbed(bool on) { m_tabbed = on; }
    // Shows frame i and announces it; an index outside the frames or the current one changes
    // nothing. Answers -1.
    int setCurrentImage(int i);
    void toggleImage();
    void toggleVisible();
    void updateDimensions();

Q_SIGNALS:
    void indexChanged(int frame);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // Frames and categories at least 1 and the image not empty: the geometry can be cut.
    bool hasFrameGeometry() const;
    // The current frame lies inside the strip as it is now cut.
    bool hasCurrentFrame() const;
    int frameHeight() const { return m_image.height() / m_frames; }
    void installPaletteFrame();

    QPixmap m_image;
    int m_current = 0;
    int m_frames = 1;
    int m_categories = 1;
    bool m_usesPalette = false;
    bool m_tabbed = false;
    QRect m_tabArea; // empty: (0, 0) to (-1, -1)
};
