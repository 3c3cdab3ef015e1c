#pragma once
// VXD files for the first editor's converter tests: where each kind of voice lies in the file
// and in the VXA image, written down here apart from the converter's own tables.

#include "converterfixture.h"
#include "vxdtovxaconverter.h"

#include <QByteArray>
#include <QTest>

namespace VxdFixture {

using namespace ConverterFixture;

enum Kind { Normal, Drum, Board };

struct Place
{
    int file, fileStride;       // first record and record size in the VXD file
    int image, imageStride;     // the same in the VXA image
    int directory;              // first directory entry of the image (32 bytes each)
    int effectSource[4];        // reverb, chorus, insertion A, insertion B in a file record
    int effectTarget[4];        // the same in an image record
    int controllers;            // first controller assignment in an image record
};

inline constexpr Place kPlaces[] = {
    {26400, 880, 39712, 960, 608, {85, 109, 134, 156}, {103, 139, 176, 210}, 244},
    {139584, 5024, 286528, 5072, 8832, {78, 102, 127, 149}, {94, 130, 167, 201}, 235},
    {226144, 304, 455008, 352, 9888, {79, 103, 128, 150}, {95, 131, 168, 202}, 236},
};

inline int fileRecord(Kind kind, int voice)
{
    return kPlaces[kind].file + voice * kPlaces[kind].fileStride;
}

inline int imageRecord(Kind kind, int voice)
{
    return kPlaces[kind].image + voice * kPlaces[kind].imageStride;
}

inline int directoryEntry(Kind kind, int voice)
{
    return kPlaces[kind].directory + 32 * voice;
}

// Element i of a normal voice and key k of a drum voice, file and image.
inline int fileElement(int voice, int i) { return fileRecord(Normal, voice) + 257 + 152 * i; }
inline int imageElement(int voice, int i) { return imageRecord(Normal, voice) + 312 + 159 * i; }
inline int fileKey(int voice, int k) { return fileRecord(Drum, voice) + 213 + 50 * k; }
inline int imageKey(int voice, int k) { return imageRecord(Drum, voice) + 265 + 50 * k; }

// A zeroed VXD file with its reference block.
inline QByteArray vxdFile()
{
    return file(CVXDToVXAConverter::kFileSize, CVXDToVXAConverter::referenceBlock());
}

// The file converted into a caller's image filled with the fixture's fill byte; empty when the
// converter refuses the file.
inline QByteArray convert(QByteArray vxd)
{
    QByteArray target = image();
    if (!CVXDToVXAConverter::create()->DataConv(bytes(vxd), int(vxd.size()), bytes(target),
                                                int(target.size())))
        return {};
    return target;
}

// 14-bit effect parameter k of the effect block at offset.
inline int param(const QByteArray& data, int block, int k)
{
    return 128 * at(data, block + 2 + 2 * k) + at(data, block + 3 + 2 * k);
}

inline int type(const QByteArray& data, int block)
{
    return 256 * at(data, block) + at(data, block + 1);
}

} // namespace VxdFixture
