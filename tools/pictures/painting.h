#pragma once
// Draws one picture of the table: a 32-bit image of the entry's size, its frames stacked from
// the top; opaque, or with straight (not premultiplied) alpha for an entry with the alpha flag.

#include "picturetable.h"

#include <QImage>

namespace NS_Pictures {

QImage drawPicture(const PictureEntry& entry);

} // namespace NS_Pictures
