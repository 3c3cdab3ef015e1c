/*
 * Rebuilds a VXA image from a library file with shorter records and other numbering. The file's
 * records are first kept whole, then laid out anew by byte maps into a second set of records, and
 * only that second set has its table-dependent values converted in place. Layout steps therefore
 * come before value steps, and each value step may run only once per import, since it would take
 * its own results for file values. The value steps are mostly static functions of
 * CVXDToVXAConverter, called here with this format's offsets.
 */
#include "vxctovxaconverter.h"

#include "vxdtables.h"
#include "vxdtovxaconverter.h"

namespace {

using C = CQuarnFileConverter;
using Map = C::ByteCopy;
using Kind = CVXDToVXAConverter::VoiceKind;
// A map entry with this as its file offset copies nothing; it sets its bytes to the entry's fourth
// number.
constexpr int kFill = -1;

// File regions, banks back to back. The 416 bytes after the board voices are not read.
constexpr C::SourceRegion kNormal{5632, CVXCToVXAConverter::kNormalCount,
                                  CVXCToVXAConverter::kNormalRecord};
// The normal voices end exactly here: 5,632 + 256 x 918 = 240,640. The drum voices then end at
// 240,640 + 32 x 3,903 = 365,536, where the board voices begin.
constexpr C::SourceRegion kDrum{240640, CVXCToVXAConverter::kDrumCount,
                                CVXCToVXAConverter::kDrumRecord};
constexpr C::SourceRegion kBoard{365536, CVXCToVXAConverter::kBoardCount,
                                 CVXCToVXAConverter::kBoardRecord};
static_assert(kNormal.end() <= kDrum.offset && kDrum.end() <= kBoard.offset
              && kBoard.end() <= CVXCToVXAConverter::kFileSize);

// The whole file record into the working copy.
template <int Size>
constexpr Map kWhole[] = {{0, 0, Size}};

// File record -> VXA record after common block 1 (which the first editor's map lays out).
// Normal voices: bytes 97 and 98 are new (97 takes the pair value later); the four unread bytes
// at 294 fall out before the elements.
constexpr Map kNormalCommonMap[] = {{82, 66, 15}, {97, kFill, 2, 0}, {99, 81, 213}};
// Drum voices: common block 2 with its six controller assignments (from 235), then the keys.
constexpr Map kDrumMap[] = {{82, 66, 183}, {265, 253, C::kKeys * C::kKeySize}};
// Board voices: the board common block with its two controller assignments (from 236), then
// the board element block.
constexpr Map kBoardMap[] = {{82, 66, 164}, {246, 234, C::kBoardElementSize}};
// Element i: file bytes 298 + 155 x i, 155 bytes, into the 159-byte VXA element.
constexpr int kFileElementAt = 298;
// Four elements fill the record to its end: 298 + 4 x 155 = 918.
constexpr int kFileElementSize = 155;
// The four bytes that the file's element does not have are set here: byte 155 to 0, bytes 156 to
// 158 to 127.
constexpr Map kElementMap[] = {{0, 0, kFileElementSize}, {155, kFill, 1, 0}, {156, kFill, 3, 127}};

static_assert(C::mapFits(kNormalCommonMap, CVXCToVXAConverter::kNormalRecord, C::kNormalVoices.usedSize));
static_assert(C::mapFits(kDrumMap, CVXCToVXAConverter::kDrumRecord, C::kDrumVoices.usedSize));
static_assert(C::mapFits(kBoardMap, CVXCToVXAConverter::kBoardRecord, C::kBoardVoices.usedSize));
static_assert(C::mapFits(kElementMap, kFileElementSize, C::kElementSize));
static_assert(kFileElementAt + C::kElements * kFileElementSize <= CVXCToVXAConverter::kNormalRecord);

// Controller assignments of a board voice: two of 5 bytes, the source in byte 0.
constexpr int kBoardControllers = 236;
// The two assignments take record bytes 236 to 245 and end where kBoardMap puts the board element
// block, at 246.
constexpr int kControllerSize = 5;

// Lays out each voice in two passes: the shared map for common block 1, then the kind's own map
// from byte 82 on. The records outlive an import, so a byte that no map writes would keep its
// value from the previous one. Both sides use the same index, so the counts have to match.
template <typename Records, typename FileRecords>
void relay(Records& to, const FileRecords& from, std::span<const Map> map)
{
    for (int v = 0; v < to.count; ++v) {
        C::applyMap(CVXDToVXAConverter::commonBlock1Map(), from.record(v), to.record(v));
        C::applyMap(map, from.record(v), to.record(v));
    }
    to.names = from.names;
}

} // namespace

CVXCToVXAConverter* CVXCToVXAConverter::create()
{
    static CVXCToVXAConverter theConvertor;
    return &theConvertor;
}

const CQuarnFileConverter::HeaderBlock& CVXCToVXAConverter::referenceBlock()
{
    static const HeaderBlock block = moduleHeaderBlock("R2473");
    return block;
}

bool CVXCToVXAConverter::IsSourceFile(const unsigned char* source, int sourceLength)
{
    return isSourceOf(source, sourceLength, {kFileSize}, referenceBlock());
}

// Returns false before anything is read or written when a buffer does not fit, which lets the
// caller offer the same bytes to another converter. PluginConvData has to come before Option2Data
// and Option3Data, which work on the board records it fills.
bool CVXCToVXAConverter::DataConv(unsigned char* source, int sourceLength,
                                  unsigned char* target, int targetLength)
{
    if (!isTarget(target, targetLength) || !IsSourceFile(source, sourceLength))
        return false;
    ReadData(source, sourceLength);
    ConvData();
    PluginConvData();
    Option2Data();
    Option3Data();
    WriteData(target, targetLength);
    return true;
}

int CVXCToVXAConverter::GetBankSize(int category)
{
    static constexpr std::array<int, 6> banks{128, 128, 32, 64, 64, 0};
    return lookup(banks, category, 0);
}

void CVXCToVXAConverter::ReadData(const unsigned char* source, int)
{
    m_normalFile.read(source, kNormal, 0, kWhole<kNormalRecord>);
    m_drumFile.read(source, kDrum, 0, kWhole<kDrumRecord>);
    m_boardFile.read(source, kBoard, 0, kWhole<kBoardRecord>);
}

void CVXCToVXAConverter::ConvData()
{
    relay(m_normal, m_normalFile, kNormalCommonMap);
    // The elements need this loop because each grows from 155 to 159 bytes: element 1 is read at
    // file byte 453, after element 0 at 298.
    for (int v = 0; v < m_normal.count; ++v)
        for (int i = 0; i < kElements; ++i)
            applyMap(kElementMap, m_normalFile.record(v) + kFileElementAt + kFileElementSize * i,
                     elementBlock(m_normal.record(v), i));
    relay(m_drum, m_drumFile, kDrumMap);
}

void CVXCToVXAConverter::PluginConvData()
{
    relay(m_board, m_boardFile, kBoardMap);
    for (int p = 0; p < m_board.count; ++p) {
        for (int c = 0; c < 2; ++c) {
            unsigned char& source = m_board.record(p)[kBoardControllers + kControllerSize * c];
            // The value is replaced in place: 4 becomes 12 and 6 becomes 4, so a second pass would
            // turn an original 6 into 12. The value itself is passed as the fallback for sources
            // outside the table.
            source = lookup(VxdTables::controllerSource, source, source);
        }
    }
}

// One function serves the three kinds of voice, as it needs only the start of the record.
void CVXCToVXAConverter::Option2Data()
{
    for (int v = 0; v < m_normal.count; ++v)
        CVXDToVXAConverter::ConvertArpeggio(m_normal.record(v));
    for (int d = 0; d < m_drum.count; ++d)
        CVXDToVXAConverter::ConvertArpeggio(m_drum.record(d));
    for (int p = 0; p < m_board.count; ++p)
        CVXDToVXAConverter::ConvertArpeggio(m_board.record(p));
}

void CVXCToVXAConverter::Option3Data()
{
    for (int v = 0; v < m_normal.count; ++v) {
        unsigned char* record = m_normal.record(v);
        CVXDToVXAConverter::RenumberEffects(record, Kind::Normal);
        for (int i = 0; i < kElements; ++i) {
            unsigned char* element = elementBlock(record, i);
            // Only elements of kind 0 have their wave renumbered; the steps below apply to the
            // other kinds too. The arguments 3 and 59 are this block's wave and level offsets,
            // which for a key are 6 and 31.
            if (element[1] == 0)
                CVXDToVXAConverter::ConvertWaveAndLevel(element, 3, 59);
            if (element[38] == 0)
                element[38] = 127;
            CVXDToVXAConverter::ConvertElementByte33(element);
            CVXDToVXAConverter::ConvertElementTime(element);
            CVXDToVXAConverter::ConvertElementCurves(element);
        }
    }
    for (int d = 0; d < m_drum.count; ++d) {
        unsigned char* record = m_drum.record(d);
        CVXDToVXAConverter::RenumberEffects(record, Kind::Drum);
        for (int k = 0; k < kKeys; ++k) {
            unsigned char* key = keyBlock(record, k);
            if (key[1] == 0) {
                // A wave the target lacks (table entry 0) silences the key: wave 1, off.
                const int index = 128 * key[6] + key[7];
                // Taken before ConvertWaveAndLevel changes the wave bytes, as the test needs the
                // file's number. The fallback of 1 keeps an index outside the table from counting
                // as a missing wave.
                const bool silenced = lookup(VxdTables::wave, index, 1) == 0;
                CVXDToVXAConverter::ConvertWaveAndLevel(key, 6, 31);
                if (silenced) {
                    key[0] = 0;
                    key[6] = 0;
                    key[7] = 1;
                }
            }
            // Runs for every key, including those just silenced and those of other kinds.
            fillEmptyKeyPair(key);
        }
    }
    for (int p = 0; p < m_board.count; ++p)
        CVXDToVXAConverter::RenumberEffects(m_board.record(p), Kind::Board);
}

// Writes the records in the VXA layout with the names that relay carried over; the header bytes of
// the target are left alone.
void CVXCToVXAConverter::WriteData(unsigned char* target, int) const
{
    m_normal.write(target, kNormalVoices, m_normal.count);
    m_drum.write(target, kDrumVoices, m_drum.count);
    m_board.write(target, kBoardVoices, m_board.count);
}
