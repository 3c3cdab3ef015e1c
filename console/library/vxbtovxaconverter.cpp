/*
 * Rebuilds a VXA image from a library file whose voice records carry extra bytes. ReadData lifts
 * the voices into working records already in the image layout, ConvData overwrites the settings
 * that take fixed values there, and WriteData places the records in the target. DataConv runs them
 * in this order after checking both buffers; the fixed values would be lost if ReadData ran after
 * ConvData.
 */
#include "vxbtovxaconverter.h"

namespace {

using Map = CQuarnFileConverter::ByteCopy;
using Region = CQuarnFileConverter::SourceRegion;

// File regions: normal banks 1 and 2 (bank 3 follows at 251,904 and is not read), the drum
// voices, board banks 1 and 2.
constexpr Region kNormal{8192, 256, 952};
constexpr Region kDrum{373760, 32, 4138};
// 128 records of 353 bytes from 506,176 end at 551,360, which is 64 bytes before the end of the
// file.
constexpr Region kBoard{506176, 128, 353};

// File record -> image record: the four bytes after the common blocks are dropped.
constexpr Map kNormalMap[] = {{0, 0, 312}, {312, 316, 636}};
constexpr Map kDrumMap[] = {{0, 0, 265}, {265, 269, 3650}};
// An entry gives record offset, file offset and length: file bytes 246 to 249 are skipped, and
// file byte 250 lands at record byte 246.
constexpr Map kBoardMap[] = {{0, 0, 246}, {246, 250, 103}};

// ReadData has no range checks of its own; it relies on these constants and on the exact file size
// tested by IsSourceFile.
static_assert(kBoard.end() <= CVXBToVXAConverter::kFileSize && kNormal.end() <= kDrum.offset
              && kDrum.end() <= kBoard.offset);
static_assert(CQuarnFileConverter::mapFits(kNormalMap, kNormal.recordSize,
                                           CQuarnFileConverter::kNormalVoices.usedSize));
static_assert(CQuarnFileConverter::mapFits(kDrumMap, kDrum.recordSize,
                                           CQuarnFileConverter::kDrumVoices.usedSize));
static_assert(CQuarnFileConverter::mapFits(kBoardMap, kBoard.recordSize,
                                           CQuarnFileConverter::kBoardVoices.usedSize));

// Byte 52 of common block 1 holds a setting the image records keep as 2.
constexpr int kCommon1Fixed = 52;

} // namespace

CVXBToVXAConverter* CVXBToVXAConverter::create()
{
    static CVXBToVXAConverter theConvertor;
    return &theConvertor;
}

const CQuarnFileConverter::HeaderBlock& CVXBToVXAConverter::referenceBlock()
{
    static const HeaderBlock block = moduleHeaderBlock("R2551");
    return block;
}

bool CVXBToVXAConverter::IsSourceFile(const unsigned char* source, int sourceLength)
{
    return isSourceOf(source, sourceLength, {kFileSize}, referenceBlock());
}

bool CVXBToVXAConverter::DataConv(unsigned char* source, int sourceLength,
                                  unsigned char* target, int targetLength)
{
    if (!isTarget(target, targetLength) || !IsSourceFile(source, sourceLength))
        return false;
    ReadData(source, sourceLength);
    ConvData();
    WriteData(target, targetLength);
    return true;
}

// The third normal bank is listed although ReadData skips it, so the drum voices are category 3
// here, not 2 as in CVXCToVXAConverter.
int CVXBToVXAConverter::GetBankSize(int category)
{
    // The file's own banks: three normal banks, the drum voices, two board banks.
    static constexpr std::array<int, 6> banks{128, 128, 128, 32, 64, 64};
    return lookup(banks, category, 0);
}

void CVXBToVXAConverter::ReadData(const unsigned char* source, int)
{
    m_normal.read(source, kNormal, 0, kNormalMap);
    m_drum.read(source, kDrum, 0, kDrumMap);
    m_board.read(source, kBoard, 0, kBoardMap);
}

void CVXBToVXAConverter::ConvData()
{
    for (int v = 0; v < m_normal.count; ++v) {
        unsigned char* voice = m_normal.record(v);
        voice[kCommon1Fixed] = 2;
        for (int i = 0; i < kElements; ++i) {
            unsigned char* element = elementBlock(voice, i);
            // With byte 1 at 0, no element from this format meets the byte 1 test in
            // CVXAToKTVXAConverter::ConvData. Byte 2 takes the element's own index, counted from
            // 0.
            element[1] = 0;
            element[2] = uint8_t(i);
            element[5] = 1;
            element[6] = 1;
            element[7] = 0;
            element[19] = 127;
            element[20] = 127;
            element[23] = 0;
        }
    }
    for (int d = 0; d < m_drum.count; ++d) {
        unsigned char* voice = m_drum.record(d);
        voice[kCommon1Fixed] = 2;
        for (int k = 0; k < kKeys; ++k)
            fillEmptyKeyPair(keyBlock(voice, k));
    }
    for (int p = 0; p < m_board.count; ++p)
        m_board.record(p)[kCommon1Fixed] = 2;
}

// The header is not written, so those target bytes keep what the caller put there.
void CVXBToVXAConverter::WriteData(unsigned char* target, int) const
{
    m_normal.write(target, kNormalVoices, m_normal.count);
    m_drum.write(target, kDrumVoices, m_drum.count);
    m_board.write(target, kBoardVoices, m_board.count);
}
