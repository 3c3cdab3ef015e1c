// A contact sheet of every picture the build draws, saved for people to look at.

#include "dialogsimages.h"
#include "embedimage.h"
#include "voiceditimages.h"
#include "voicelfoimagetable.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

// The name serves as the label on the sheet and as the message when the image turns out null.
struct SheetItem {
    QString name;
    QImage image;
};

QList<SheetItem> allPictures()
{
    QList<SheetItem> items;
    for (const auto* table : {NS_Pictures::voiceditImages(), NS_Pictures::dialogsImages(),
                              NS_Pictures::voiceLFOImages()}) {
        // Each table ends at a record with null data, so no count is needed.
        for (const NS_Pictures::TEmbedImage* record = table; record->data; ++record)
            items.append({QString::fromUtf8(record->name), NS_Pictures::decodeEmbedImage(*record)});
    }
    // These icons are loaded from PNG files; one that fails to load stays in the list as a null
    // image, so the test can name it.
    for (const char* name : {"image_on.png", "image_off.png"})
        items.append({QString::fromLatin1(name), QImage(QStringLiteral(KT_MODULE_DIR "/") + QLatin1String(name))});
    return items;
}

// Flow layout: items left to right at the scale, a new row when the next one does not fit.
QImage contactSheet(const QList<SheetItem>& items, int scale)
{
    constexpr int sheetWidth = 1400;
    constexpr int gap = 14;
    constexpr int labelHeight = 14;
    QList<QRect> places;
    int x = gap;
    int y = gap + labelHeight;
    int rowHeight = 0;
    for (const SheetItem& item : items) {
        const QSize size = item.image.size() * scale;
        // Narrow pictures still take a 160 pixel slot to leave room for their labels. Such slots
        // start 174 pixels apart, so seven fit in a row: the eighth would end at 1232 + 160 =
        // 1392, past the limit of 1386.
        const int width = std::max(size.width(), 160);
        if (x + width > sheetWidth - gap) {
            x = gap;
            y += rowHeight + gap + labelHeight;
            rowHeight = 0;
        }
        places.append(QRect(QPoint(x, y), size));
        x += width + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The height is known only once every item is placed, hence the separate layout and painting
    // passes.
    QImage sheet(sheetWidth, y + rowHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(12, 12, 14));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(150, 156, 168));
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The target rectangle has the scaled size, so this call does the enlarging.
        painter.drawImage(places[i], items[i].image);
        painter.drawText(places[i].left(), places[i].top() - 4, items[i].name);
    }
    return sheet;
}

} // namespace

class TestPictureSheet : public QObject {
    Q_OBJECT

private slots:
    void saveContactSheets()
    {
        const QList<SheetItem> items = allPictures();
        // Checked before drawing, because a null image would leave just a label over an empty
        // slot.
        for (const SheetItem& item : items)
            QVERIFY2(!item.image.isNull(), qPrintable(item.name));
        // The small controls again, enlarged, with the top of each tall strip.
        QList<SheetItem> small;
        // A 26 x 754 strip is cut to 26 x 180, which becomes 104 x 720 at scale 4.
        for (const SheetItem& item : items)
            if (item.image.width() <= 80)
                small.append({item.name, item.image.copy(0, 0, item.image.width(), std::min(item.image.height(), 180))});

        // QImage::save does not create missing folders.
        QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
        QVERIFY(contactSheet(items, 1).save(QStringLiteral(KT_SCREENSHOT_DIR "/pictures.png")));
        QVERIFY(contactSheet(small, 4).save(QStringLiteral(KT_SCREENSHOT_DIR "/pictures-enlarged.png")));
    }
};

// Drawing text needs a GUI application object, which this macro creates.
QTEST_MAIN(TestPictureSheet)
#include "tst_picturesheet.moc"
