#pragma once
// Converter of the later rack-module editor's library files (VXB, 551,424 bytes) into a VXA
// image. Its voice records are the VXA records with four more bytes in the middle; its third
// normal bank has no place in the image and is not read.

#include "quarnfileconverter.h"

class CVXBToVXAConverter : public CQuarnFileConverter
{
public:
    static constexpr int kFileSize = 551424;

    static CVXBToVXAConverter* create();
    // The start of a file of this format, compared as a C string.
    static const HeaderBlock& referenceBlock();
    // Whether the bytes are a whole file of this format (its size and reference block).
    static bool IsSourceFile(const unsigned char* source, int sourceLength);

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                  int targetLength) override;
    int GetBankSize(int category) override;

    void ReadData(const unsigned char* source, int length);
    void ConvData();
    void WriteData(unsigned char* target, int length) const;

private:
    CVXBToVXAConverter() = default;

    VoiceRecords<kNormalVoices.count, kNormalVoices.usedSize> m_normal;
    VoiceRecords<kDrumVoices.count, kDrumVoices.usedSize> m_drum;
    VoiceRecords<128, kBoardVoices.usedSize> m_board;  // board banks 1 and 2
};
