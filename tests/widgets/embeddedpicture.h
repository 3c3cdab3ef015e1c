#pragma once
// One of the voice edit add-on's pictures as the build draws them, by its file name, for the
// screenshot tests that show controls with their real pictures.

#include "voiceditimages.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>

namespace NS_ControlTests {

// Null when the set has no picture of that name.
inline QPixmap embeddedPicture(const char* name)
{
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceditImages(); record->data;
         ++record) {
        if (qstrcmp(record->name, name) != 0)
            continue;
        const QByteArray words = qUncompress(record->data, qsizetype(record->compressed));
        return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(words.constData()),
                                         record->width, record->height, QImage::Format_RGB32)
                                      .copy());
    }
    return {};
}

} // namespace NS_ControlTests
