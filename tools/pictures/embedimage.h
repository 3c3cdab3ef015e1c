#pragma once
// Decoding of the embedded image records the picture program writes.

#include "embedimagerecord.h"

#include <QImage>

namespace NS_Pictures {

// The record's pixels as an image; null when they do not fill the record's size.
QImage decodeEmbedImage(const TEmbedImage& record);

} // namespace NS_Pictures
