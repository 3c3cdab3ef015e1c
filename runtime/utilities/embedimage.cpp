#include "embedimage.h"

#include <QByteArray>
#include <QList>

namespace NS_Pictures {

QImage decodeEmbedImage(const TEmbedImage& record)
{
    if (!record.data || record.width <= 0 || record.height <= 0)
        return {};
    const QByteArray pixels = qUncompress(record.data, qsizetype(record.compressed));
    // A record whose pixels do not fill its size is refused rather than read past its end.
    if (record.depth == 8) {
        const qsizetype stride = (qsizetype(record.width) + 3) / 4 * 4;
        if (!record.colorTable || record.numColors <= 0 || record.numColors > 256 ||
            pixels.size() != stride * record.height)
            return {};
        QImage image(reinterpret_cast<const uchar*>(pixels.constData()), record.width,
                     record.height, stride, QImage::Format_Indexed8);
        image.setColorTable(
            QList<QRgb>(record.colorTable, record.colorTable + record.numColors));
        // An index beyond the table would be read past its end when the image is drawn.
        for (qsizetype i = 0; i < pixels.size(); ++i) {
            if (uchar(pixels[i]) >= record.numColors)
                return {};
        }
        QImage copy = image.copy();
        return record.alpha ? copy.convertToFormat(QImage::Format_ARGB32) : copy;
    }
    if (record.depth != 32 || pixels.size() != qsizetype(record.width) * record.height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), record.width, record.height,
                  record.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .copy();
}

} // namespace NS_Pictures
