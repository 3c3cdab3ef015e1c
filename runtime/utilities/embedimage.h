#pragma once
// Pictures compiled into a library: the record the picture program (tools/pictures) writes for
// each picture, and its decoding.

#include <QImage>

namespace NS_Pictures {

// One embedded picture. data holds the pixels as qUncompress reads them: a 32-bit big-endian
// length, then the zlib stream of the rows, top to bottom. depth 32: width 32-bit ARGB words
// per row; alpha: the words carry straight (not premultiplied) alpha, otherwise the pictures
// are opaque. depth 8: one index into colorTable (numColors 0xAARRGGBB entries) per pixel,
// each row padded to a multiple of 4 bytes. A table of records ends with one whose data is null.
struct TEmbedImage {
    int width;
    int height;
    int depth;
    const unsigned char* data;
    unsigned long compressed;
    int numColors;
    const unsigned int* colorTable;
    bool alpha;
    const char* name;
};

// The record's pixels as an image; null when they do not fill the record's size.
QImage decodeEmbedImage(const TEmbedImage& record);

} // namespace NS_Pictures
