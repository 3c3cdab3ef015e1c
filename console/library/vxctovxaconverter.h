#pragma once
// Converter of the rack-module editor's library files (VXC, 409,088 bytes) into a VXA image.
// Its effect settings already have the VXA form; its records are re-laid into the VXA layout
// and their table-dependent values converted with the first editor's converter's steps and
// tables.

#include "quarnfileconverter.h"

class CVXCToVXAConverter : public CQuarnFileConverter
{
public:
    static constexpr int kFileSize = 409088;
    // Voices of each kind in a VXC file: two normal banks, the drum voices, two board banks.
    static constexpr int kNormalCount = 256;
    static constexpr int kDrumCount = 32;
    static constexpr int kBoardCount = 128;
    // Record sizes in the file.
    static constexpr int kNormalRecord = 918;
    static constexpr int kDrumRecord = 3903;
    static constexpr int kBoardRecord = 337;

    static CVXCToVXAConverter* create();
    // The start of a file of this format, compared as a C string.
    static const HeaderBlock& referenceBlock();
    // Whether the bytes are a whole file of this format (its size and reference block).
    static bool IsSourceFile(const unsigned char* source, int sourceLength);

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                  int targetLength) override;
    int GetBankSize(int category) override;

    // The stages, in the order DataConv runs them.
    void ReadData(const unsigned char* source, int length);
    void ConvData();        // normal and drum voices re-laid
    void PluginConvData();  // board voices re-laid, their controller sources
    void Option2Data();     // arpeggio types
    void Option3Data();     // effect renumbering and values that depend on tables
    void WriteData(unsigned char* target, int length) const;

private:
    CVXCToVXAConverter() = default;

    // Working copy: the file's records as read, and the records in the VXA layout.
    VoiceRecords<kNormalCount, kNormalRecord> m_normalFile;
    VoiceRecords<kDrumCount, kDrumRecord> m_drumFile;
    VoiceRecords<kBoardCount, kBoardRecord> m_boardFile;
    VoiceRecords<kNormalCount, kNormalVoices.usedSize> m_normal;
    VoiceRecords<kDrumCount, kDrumVoices.usedSize> m_drum;
    VoiceRecords<kBoardCount, kBoardVoices.usedSize> m_board;
};
