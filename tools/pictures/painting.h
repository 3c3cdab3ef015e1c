#pragma once
// Draws one picture of the table: an opaque 32-bit image of the entry's size, its frames
// stacked from the top.

#include "picturetable.h"

#include <QImage>

namespace NS_Pictures {

QImage drawPicture(const PictureEntry& entry);

} // namespace NS_Pictures
