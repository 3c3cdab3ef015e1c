#pragma once
// Converter of the family's first editor's library files (VXD, 284,544 bytes) into the earlier
// model line's library image (VXA, 522,624 bytes). A process-wide singleton with its working copy
// inside; one conversion at a time, no lock.

#include "quarnfileconverter.h"
#include "vxdtables.h"

#include <span>
#include <vector>

class CVXDToVXAConverter : public CQuarnFileConverter
{
public:
    static constexpr int kFileSize = 284544;
    // Voices of each kind in a VXD file.
    static constexpr int kNormalCount = 128;
    static constexpr int kDrumCount = 16;
    static constexpr int kBoardCount = 192;

    static CVXDToVXAConverter* create();
    // "R2418 VCE EDITORVer 01.00" block at the start of every VXD file.
    static const HeaderBlock& referenceBlock();
    // Whether the bytes are a whole file of this format (its size and reference block).
    static bool IsSourceFile(const unsigned char* source, int sourceLength);

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                  int targetLength) override;
    int GetBankSize(int category) override;

    // The stages, in the order DataConv runs them. ReadData needs the whole file and WriteData
    // the whole image; shorter buffers are left alone.
    void ReadData(const unsigned char* source, int length);
    void ConvData();       // normal and drum voices
    void PluginConvData(); // expansion-board voices
    void Option2Data();    // arpeggio types
    void Option3Data();    // values that depend on tables
    void WriteData(unsigned char* target, int length);

    // Voice records in the VXA layout, as the steps below address them.
    enum VoiceKind { Normal, Drum, Board, kVoiceKinds };

    // The steps below work on one record (or block) of the VXA layout; the rack-module editor's
    // converter runs the same steps on its voices. A byte that indexes a table and lies outside
    // it leaves the bytes it would change as they are.

    // Common block 1 of every kind of voice: the first editor's 66 bytes into the VXA's 82.
    static std::span<const ByteCopy> commonBlock1Map();
    // Arpeggio bank and number (common block 1, bytes 19 to 21) to the 14-bit type.
    static void ConvertArpeggio(unsigned char* commonBlock1);
    // Wave number at waveAt, waveAt + 1 and level at levelAt, through the wave and level tables.
    static void ConvertWaveAndLevel(unsigned char* block, int waveAt, int levelAt);
    // Element byte 33 re-chosen on curves D and E with the factor of byte 37.
    static void ConvertElementByte33(unsigned char* element);
    // Element bytes 90 and 91 (a time-table index) moved on by the time of byte 153.
    static void ConvertElementTime(unsigned char* element);
    // Element bytes 89, 17, 149 and 154 through their tables.
    static void ConvertElementCurves(unsigned char* element);
    // Chorus types 576 and 584 re-laid, insertion types 2568 and 3864 renumbered, the pair
    // bytes of a normal voice and the controller sources of normal and drum voices.
    static void RenumberEffects(unsigned char* record, VoiceKind kind);

    // Effect block of the first editor (type and 10 or 16 parameters at source) into the VXA
    // block at target (type and 16 parameters).
    static void ConvertEffect(VxdTables::Effect effect, const unsigned char* source,
                              unsigned char* target);

private:
    CVXDToVXAConverter();

    void convertVoices(VoiceKind kind);
    unsigned char* sourceRecord(VoiceKind kind, int voice);
    unsigned char* targetRecord(VoiceKind kind, int voice);

    // Working copy: each kind's file records as read (sized once), and the converted records
    // in the VXA layout with their names.
    std::vector<unsigned char> m_source[kVoiceKinds];
    VoiceRecords<kNormalCount, kNormalVoices.usedSize> m_normal;
    VoiceRecords<kDrumCount, kDrumVoices.usedSize> m_drum;
    VoiceRecords<kBoardCount, kBoardVoices.usedSize> m_board;
};
