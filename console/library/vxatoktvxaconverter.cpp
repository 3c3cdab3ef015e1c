/*
 * Turns a library image of one of the accepted formats into this editor's image. DataConv chooses
 * the starting image: the caller's bytes when IsSourceFile accepts them, otherwise what one of
 * three other converters builds in m_intermediate. ReadData, ConvData and WriteData must then run
 * in that order, because ConvData edits the working records in place and WriteData copies out
 * whatever they hold.
 */
#include "vxatoktvxaconverter.h"

#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"

namespace {

// An image record is read and written whole: its used bytes map onto themselves.
template <int Size>
constexpr CQuarnFileConverter::ByteCopy kWholeRecord[] = {{0, 0, Size}};

} // namespace

// Callers share this one instance and its working copy, so conversions have to run one after
// another.
CVXAToKTVXAConverter* CVXAToKTVXAConverter::create()
{
    static CVXAToKTVXAConverter theConvertor;
    return &theConvertor;
}

const CQuarnFileConverter::HeaderBlock& CVXAToKTVXAConverter::referenceBlock()
{
    static const HeaderBlock block = editorHeaderBlock("R2506");
    return block;
}

bool CVXAToKTVXAConverter::IsSourceFile(const unsigned char* source, int sourceLength)
{
    return isSourceOf(source, sourceLength, {kImageSize}, referenceBlock());
}

bool CVXAToKTVXAConverter::DataConv(unsigned char* source, int sourceLength,
                                    unsigned char* target, int targetLength)
{
    if (!source || !isTarget(target, targetLength))
        return false;
    const unsigned char* image = source;
    if (!IsSourceFile(source, sourceLength)) {
        // Another earlier format: its own converter makes the VXA image first, over zeros (it
        // writes the regions it has only).
        m_intermediate.fill(0);
        unsigned char* buffer = m_intermediate.data();
        // The chain stops at the first converter that returns true, so a later one cannot write
        // over its image. If all three return false, the caller's target has not been touched.
        const bool converted =
            CVXDToVXAConverter::create()->DataConv(source, sourceLength, buffer, kImageSize)
            || CVXCToVXAConverter::create()->DataConv(source, sourceLength, buffer, kImageSize)
            || CVXBToVXAConverter::create()->DataConv(source, sourceLength, buffer, kImageSize);
        if (!converted)
            return false;
        image = buffer;
    }
    ReadData(image, kImageSize);
    ConvData();
    WriteData(target, kImageSize);
    return true;
}

int CVXAToKTVXAConverter::GetBankSize(int category)
{
    return lookup(kImageBankSizes, category, 0);
}

void CVXAToKTVXAConverter::ReadData(const unsigned char* source, int)
{
    std::copy_n(source, kHeaderLength, m_header.begin());
    m_normal.read(source, kNormalVoices.asSource(),
                  0, kWholeRecord<kNormalVoices.usedSize>);
    m_drum.read(source, kDrumVoices.asSource(), 0,
                kWholeRecord<kDrumVoices.usedSize>);
    m_board.read(source, kBoardVoices.asSource(), 0,
                 kWholeRecord<kBoardVoices.usedSize>);
}

void CVXAToKTVXAConverter::ConvData()
{
    // Elements of the source's second kind (byte 1 = 1) do not exist on the target: they
    // become normal elements.
    for (int v = 0; v < m_normal.count; ++v) {
        for (int e = 0; e < kElements; ++e) {
            unsigned char* element = elementBlock(m_normal.record(v), e);
            // Bytes 3 and 4 hold the wave number in steps of 128 and 1, as bytes 6 and 7 do in a
            // key, so 0 and 1 select wave 1.
            if (element[1] == 1) {
                element[0] = 0;
                element[1] = 0;
                element[3] = 0;
                element[4] = 1;
            }
        }
    }
    for (int d = 0; d < m_drum.count; ++d) {
        for (int k = 0; k < kKeys; ++k) {
            unsigned char* key = keyBlock(m_drum.record(d), k);
            if (key[1] == 1) {
                // Only byte 9 changes: 63 with 5 becomes 63 with 0, while 63 with 3 or with 8
                // stays as it is.
                if (key[8] == 63 && key[9] >= 4 && key[9] <= 7)
                    key[9] = 0;
            } else if (key[1] == 2) {
                // The key becomes one of kind 0 (byte 1), with wave 7 x 128 + 76 = 972 and byte 0
                // cleared.
                key[0] = 0;
                key[1] = 0;
                key[6] = 7;
                key[7] = 76;
            }
        }
    }
}

void CVXAToKTVXAConverter::WriteData(unsigned char* target, int) const
{
    std::copy(m_header.begin(), m_header.end(), target);
    m_normal.write(target, kNormalVoices, m_normal.count);
    m_drum.write(target, kDrumVoices, m_drum.count);
    m_board.write(target, kBoardVoices, m_board.count);
}
