#pragma once
// One of the voice edit add-on's pictures as the build draws them, by its file name, for the
// screenshot tests that show controls with their real pictures.

#include "embedimage.h"
#include "voiceditimages.h"

#include <QPixmap>

namespace NS_ControlTests {

// Null when the set has no picture of that name.
inline QPixmap embeddedPicture(const char* name)
{
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceditImages(); record->data;
         ++record) {
        if (qstrcmp(record->name, name) == 0)
            return QPixmap::fromImage(NS_Pictures::decodeEmbedImage(*record));
    }
    return {};
}

} // namespace NS_ControlTests
