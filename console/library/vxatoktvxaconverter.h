#pragma once
// Converter of the earlier model line's library image (VXA, 522,624 bytes, the same layout as
// this editor's image) into this editor's image. The last stage of every import: a file of
// another earlier format is first turned into a VXA image by its own converter.

#include "quarnfileconverter.h"

class CVXAToKTVXAConverter : public CQuarnFileConverter
{
public:
    static CVXAToKTVXAConverter* create();
    // "R2506 VCE EDITORVer 01.00" block at the start of every VXA image.
    static const HeaderBlock& referenceBlock();
    // Whether the bytes are a whole VXA image (its size and reference block).
    static bool IsSourceFile(const unsigned char* source, int sourceLength);

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                  int targetLength) override;
    int GetBankSize(int category) override;

    // The stages, on the working copy. The lengths are not used: the image size is fixed.
    void ReadData(const unsigned char* source, int length);
    void ConvData();
    void WriteData(unsigned char* target, int length) const;

private:
    CVXAToKTVXAConverter() = default;

    HeaderBlock m_header{};
    VoiceRecords<kNormalVoices.count, kNormalVoices.usedSize> m_normal;
    VoiceRecords<kDrumVoices.count, kDrumVoices.usedSize> m_drum;
    VoiceRecords<kBoardVoices.count, kBoardVoices.usedSize> m_board;
    // The VXA image another format's converter makes; kept with the converter, so that an import
    // does not allocate an image for every file it offers.
    std::array<unsigned char, kImageSize> m_intermediate{};
};
