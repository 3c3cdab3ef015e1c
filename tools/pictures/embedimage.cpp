#include "embedimage.h"

#include <QByteArray>

namespace NS_Pictures {

QImage decodeEmbedImage(const TEmbedImage& record)
{
    if (!record.data)
        return {};
    const QByteArray words = qUncompress(record.data, qsizetype(record.compressed));
    // A record whose pixels do not fill its size is refused rather than read past its end.
    if (words.size() != qsizetype(record.width) * record.height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(words.constData()), record.width, record.height,
                  record.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .copy();
}

} // namespace NS_Pictures
