/*
 * Turns a VXD voice library into a VXA image in memory, record by record, for normal, drum and
 * board voices. ReadData copies the used part of the file records into m_source, and convertVoices
 * rebuilds the VXA records from it with byte maps, ConvertEffect and convertControllers. The two
 * option stages then translate those records in place through the tables, so they must follow
 * ConvData and PluginConvData and run once per conversion. WriteData puts the result into the
 * caller's image. The layouts in kLayouts steer these stages.
 */
#include "vxdtovxaconverter.h"

#include <algorithm>
#include <cstring>
#include <span>

using VxdTables::Effect;

namespace {

using ByteCopy = CQuarnFileConverter::ByteCopy;
constexpr int kFill = -1;
constexpr int kControllerSize = 5; // source, copied, destination, copied, copied

// Common block 1 of every voice: 66 source bytes into 82. Bytes 19 to 21 are the arpeggio
// bank, type high and number, converted later.
constexpr int kCommon1Source = 66;
// An entry reads target, source, count and fill byte: {21, 20, 10} copies source bytes 20 to 29 to
// 21 to 30, and {42, kFill, 10, 127} writes 127 into bytes 42 to 51. The entries cover bytes 0 to
// 81 without a gap. The arpeggio number moves from byte 20 to 21, which leaves byte 20 for the
// high part of the type.
constexpr ByteCopy kCommon1Map[] = {
    {0, 0, 20},          {20, kFill, 1, 0}, {21, 20, 10},         {31, kFill, 1, 0},
    {32, kFill, 1, 2},   {33, kFill, 1, 0}, {34, 30, 4},          {38, kFill, 1, 1},
    {39, kFill, 1, 0},   {40, 34, 2},       {42, kFill, 10, 127}, {52, 36, 30},
};
static_assert(CQuarnFileConverter::mapFits(kCommon1Map, kCommon1Source, CQuarnFileConverter::kCommon1Size));

// The rest of each record outside the effect blocks, which ConvertEffect writes. Controller
// assignments are copied here and converted afterwards.
constexpr ByteCopy kNormalCommonMap[] = {
    {82, 66, 4},  {86, 70, 1},   {87, 71, 10},  {97, kFill, 2, 0}, {99, 81, 4},
    {137, 107, 2}, {173, 131, 3}, {244, 190, 30}, {274, 220, 37},   {311, kFill, 1, 0},
};
// The gaps at 94, 130, 167 and 201 are the effect blocks of 34 bytes (2 for the type, 16 x 2 for
// parameters): 94 + 34 = 128, where the next entry starts. A change here has to agree with
// effectTarget.
constexpr ByteCopy kDrumCommonMap[] = {
    {82, 66, 12}, {128, 100, 2}, {164, 124, 3}, {235, 183, 30},
};
constexpr ByteCopy kBoardCommonMap[] = {
    {82, 66, 13}, {129, 101, 2}, {165, 125, 3}, {236, 184, 10}, {246, 194, 103},
};

// Element block of a normal voice: 152 source bytes into 159. Byte 2 (the element index) and
// byte 94 are set after the map.
constexpr int kElementSource = 152;
constexpr int kElementSourceAt = 257;
// Source byte 147 goes to both 149 and 154, which ConvertElementCurves later looks up in the same
// table. Source byte 92 is left out because convertVoices derives byte 94 from it.
constexpr ByteCopy kElementMap[] = {
    {0, 0, 2},          {2, kFill, 1, 0},    {3, 3, 15},        {18, kFill, 1, 0},
    {19, 19, 9},        {28, kFill, 1, 11},  {29, 28, 9},       {38, kFill, 1, 127},
    {39, 38, 49},       {88, kFill, 1, 64},  {89, 87, 5},       {94, kFill, 1, 0},
    {95, 93, 54},       {149, 147, 1},       {150, 148, 4},     {154, 147, 1},
    {155, kFill, 1, 0}, {156, kFill, 3, 127},
};
static_assert(CQuarnFileConverter::mapFits(kElementMap, kElementSource, CQuarnFileConverter::kElementSize));

// Key blocks of a drum voice: 50 bytes each, copied.
constexpr int kKeySourceAt = 213;

// Where each kind of voice lies in the VXD file and where its effect blocks and controller
// assignments stand in the source and in the VXA record. The common map copies everything of
// the record outside common block 1 and the effect blocks, controller assignments included.
struct VoiceLayout
{
    CQuarnFileConverter::SourceRegion file;
    // Also the distance between records in m_source, where file.recordSize does not apply.
    int readSize; // bytes of a file record that are read
    CQuarnFileConverter::ImageRegion image;
    // Offsets of the type bytes from the start of the record. The order has to match the
    // enumerators of Effect, because convertVoices casts the array index to one.
    int effectSource[VxdTables::kEffectCount]; // reverb, chorus, insertion A, insertion B
    int effectTarget[VxdTables::kEffectCount];
    int controllerTarget, controllerCount;
    std::span<const ByteCopy> commonMap;
};

// Ordered as VoiceKind, which indexes it. The board records, for example, run from 226,144 for 192
// x 304 bytes to 284,512, within the 284,544 bytes of the file.
constexpr VoiceLayout kLayouts[CVXDToVXAConverter::kVoiceKinds] = {
    {{26400, 128, 880}, 865, CQuarnFileConverter::kNormalVoices, {85, 109, 134, 156},
     {103, 139, 176, 210}, 244, 6, kNormalCommonMap},
    {{139584, 16, 5024}, 3863, CQuarnFileConverter::kDrumVoices, {78, 102, 127, 149},
     {94, 130, 167, 201}, 235, 6, kDrumCommonMap},
    {{226144, 192, 304}, 297, CQuarnFileConverter::kBoardVoices, {79, 103, 128, 150},
     {95, 131, 168, 202}, 236, 2, kBoardCommonMap},
};

// Keeps ReadData inside a whole file, and the common map inside the bytes read and the record. The
// effect and controller offsets are not part of the check and must be kept in step with the map by
// hand.
constexpr bool layoutFits(const VoiceLayout& l, int count)
{
    return l.file.count == count && l.readSize <= l.file.recordSize
           && l.file.end() <= CVXDToVXAConverter::kFileSize && l.file.count <= l.image.count
           && l.readSize >= kCommon1Source
           && CQuarnFileConverter::mapFits(l.commonMap, l.readSize, l.image.usedSize);
}
static_assert(layoutFits(kLayouts[CVXDToVXAConverter::Normal], CVXDToVXAConverter::kNormalCount)
              && layoutFits(kLayouts[CVXDToVXAConverter::Drum], CVXDToVXAConverter::kDrumCount)
              && layoutFits(kLayouts[CVXDToVXAConverter::Board], CVXDToVXAConverter::kBoardCount));
// 865 and 3863 repeat readSize of the normal and drum layouts. They leave room for 4 elements (257
// + 4 x 152 = 865) and 73 keys (213 + 73 x 50 = 3863).
static_assert(kElementSourceAt + CQuarnFileConverter::kElements * kElementSource <= 865);
static_assert(kKeySourceAt + CQuarnFileConverter::kKeys * CQuarnFileConverter::kKeySize <= 3863);

// 14-bit values of an effect block, high seven bits first.
int param(const unsigned char* block, int index)
{
    // The type bytes come first, so parameter 3 stands in bytes 8 and 9; 1 and 72 there give 200.
    return 128 * block[2 + 2 * index] + block[3 + 2 * index];
}

// Keeps the low 14 bits of value, so both bytes stay below 128.
void setParam(unsigned char* block, int index, int value)
{
    block[2 + 2 * index] = uint8_t((value >> 7) & 0x7F);
    block[3 + 2 * index] = uint8_t(value & 0x7F);
}

// Unlike a parameter, the type uses full bytes: 10 and 8 give 2568.
int typeOf(const unsigned char* block)
{
    return 256 * block[0] + block[1];
}

void setType(unsigned char* block, int type)
{
    block[0] = uint8_t(type >> 8);
    block[1] = uint8_t(type & 0xFF);
}

// Re-lays of the chorus parameters when its type is renumbered: in this order, parameter
// target takes parameter source, or value when source is kSet.
constexpr int8_t kSet = -1;
struct ParamMove
{
    int8_t target;
    int8_t source;
    int16_t value;
};
struct ChorusRelay
{
    int from, to;
    ParamMove moves[14];
};
// The moves run one after another on the same array, so a parameter has to be read before it is
// overwritten: 15 takes 8 before 8 is set to 0, and in the first list 4 takes 2 before 2 takes 0.
// A list shorter than 14 would be padded with zero entries, which copy parameter 0 onto itself.
constexpr ChorusRelay kChorusRelays[] = {
    {576, 528, {{15, 8, 0}, {14, 7, 0}, {13, 6, 0}, {12, 5, 0}, {11, kSet, 0}, {10, kSet, 0},
                {8, kSet, 0}, {7, kSet, 0}, {6, kSet, 0}, {5, 3, 0}, {4, 2, 0}, {3, 0, 0},
                {2, 0, 0}, {1, 0, 0}}},
    {584, 544, {{15, 8, 0}, {14, 7, 0}, {13, 6, 0}, {12, 5, 0}, {11, kSet, 0}, {10, kSet, 0},
                {8, kSet, 0}, {7, kSet, 0}, {6, kSet, 129}, {5, kSet, 129}, {4, 3, 0},
                {3, 2, 0}, {1, 2, 0}, {2, 0, 0}}},
};

// Type renumberings before the conversion (pre) and after it (post), by kind of effect.
struct TypeChange
{
    Effect effect;
    int from, to;
};
// Insertion A of type 2560 is converted with the row for 2568 and gets 2560 back through
// kPostChanges. Chorus 528 has no way back from 536; the 528 that RenumberEffects writes comes
// from 576.
constexpr TypeChange kPreChanges[] = {
    {Effect::Chorus, 528, 536}, {Effect::InsertionA, 2560, 2568}, {Effect::InsertionA, 3856, 3864},
};
constexpr TypeChange kPostChanges[] = {
    {Effect::InsertionA, 2568, 2560}, {Effect::InsertionA, 3864, 3856},
    {Effect::InsertionB, 2568, 2560}, {Effect::InsertionB, 3864, 3856},
};

// An insertion B of this type has the low byte of its first parameter renumbered (0, 1, 2).
constexpr int kInsertionBRenumbered = 3664;
constexpr std::array<uint8_t, 3> kInsertionBFirstLow = {11, 8, 5};

// The entry of an ascending curve nearest to value from above: the first entry greater than
// value, or the one before it when value is at least as close to that one. None when no entry
// is greater.
std::optional<int> nearestEntry(std::span<const int32_t> curve, int64_t value)
{
    // With entries 10, 20 and 30, a value of 15 is equally far from 10 and 20 and picks the lower
    // index 0, 16 picks 1, and 30 finds no greater entry. The callers then keep the index they
    // had.
    for (std::size_t k = 0; k < curve.size(); ++k) {
        if (curve[k] > value) {
            if (k == 0)
                return 0;
            return value - curve[k - 1] <= curve[k] - value ? int(k - 1) : int(k);
        }
    }
    return std::nullopt;
}

// Controller assignments after the voice's effects: destination renumbered, and pointed at the
// parameter its insertion effect's row moved it to. Board voices also renumber sources 4 and 6.
void convertControllers(unsigned char* record, const VoiceLayout& layout, bool board)
{
    // The types are read before RenumberEffects changes them, so that a block converted as 2568 is
    // looked up as 2568 here too.
    const int typeA = typeOf(record + layout.effectTarget[int(Effect::InsertionA)]);
    const int typeB = typeOf(record + layout.effectTarget[int(Effect::InsertionB)]);
    for (int c = 0; c < layout.controllerCount; ++c) {
        unsigned char* assignment = record + layout.controllerTarget + kControllerSize * c;
        // One test settles both cases, so a 6 that becomes 4 is not turned into 12 as well.
        if (board && (assignment[0] == 4 || assignment[0] == 6))
            assignment[0] = assignment[0] == 4 ? 12 : 4;
        // The ranges below test the number the table gives, not the source byte: 4 to 19 stand for
        // parameters 0 to 15 of insertion A, 20 to 35 for those of insertion B.
        int destination =
            CQuarnFileConverter::lookup(VxdTables::destination, assignment[2], int(assignment[2]));
        if (destination >= 4 && destination <= 19) {
            const auto& kind = VxdTables::effectKind(Effect::InsertionA);
            // Row 0 stands in for a type without a row, as in ConvertEffect.
            const int row = VxdTables::effectRow(Effect::InsertionA, typeA).value_or(0);
            const int index = destination - 4;
            if (index < kind.sourceParams) { // the source block has 10 parameters
                // If the row moves parameter 3 to 5, destination 7 becomes 9. A parameter that is
                // not carried over gives destination 0.
                const int m = kind.rows[std::size_t(row)].map[std::size_t(index)];
                destination = m == VxdTables::kDropped ? 0 : m + 4;
            }
        } else if (destination >= 20 && destination <= 35) {
            const auto& kind = VxdTables::effectKind(Effect::InsertionB);
            // Without a row ConvertEffect leaves the parameters of insertion B in their places, so
            // the destination stays as well.
            if (const auto row = VxdTables::effectRow(Effect::InsertionB, typeB)) {
                const int m = kind.rows[std::size_t(*row)].map[std::size_t(destination - 20)];
                destination = m == VxdTables::kDropped ? 0 : m + 20;
            }
        }
        assignment[2] = uint8_t(destination);
    }
}

} // namespace

CVXDToVXAConverter::CVXDToVXAConverter()
{
    for (int kind = 0; kind < kVoiceKinds; ++kind) {
        const VoiceLayout& l = kLayouts[kind];
        // ReadData copies into these buffers without growing them, so they need their full size
        // here: 128 x 865 = 110,720 bytes for the normal voices.
        m_source[kind].assign(std::size_t(l.file.count) * std::size_t(l.readSize), 0);
    }
}

CVXDToVXAConverter* CVXDToVXAConverter::create()
{
    // Built on the first call and kept until the program ends. Callers share the object and must
    // not delete it.
    static CVXDToVXAConverter theConvertor;
    return &theConvertor;
}

const CQuarnFileConverter::HeaderBlock& CVXDToVXAConverter::referenceBlock()
{
    static const HeaderBlock block = editorHeaderBlock("R2418");
    return block;
}

bool CVXDToVXAConverter::IsSourceFile(const unsigned char* source, int sourceLength)
{
    return isSourceOf(source, sourceLength, {kFileSize}, referenceBlock());
}

std::span<const CQuarnFileConverter::ByteCopy> CVXDToVXAConverter::commonBlock1Map()
{
    return kCommon1Map;
}

bool CVXDToVXAConverter::DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                                  int targetLength)
{
    // Both buffers are checked before the working copy is touched. ReadData and WriteData return
    // silently on a short buffer, so without this check a conversion could go on with the records
    // of the previous one and still return true.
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

int CVXDToVXAConverter::GetBankSize(int category)
{
    // 128 and 16 are the normal and drum voices, and the three 64s add up to the 192 board voices.
    // A category outside 0 to 5 gives 0.
    static constexpr std::array<int, 6> kBankSizes{128, 0, 16, 64, 64, 64};
    return lookup(kBankSizes, category, 0);
}

unsigned char* CVXDToVXAConverter::sourceRecord(VoiceKind kind, int voice)
{
    return m_source[kind].data() + std::size_t(voice) * std::size_t(kLayouts[kind].readSize);
}

unsigned char* CVXDToVXAConverter::targetRecord(VoiceKind kind, int voice)
{
    switch (kind) {
    case Normal:
        return m_normal.record(voice);
    case Drum:
        return m_drum.record(voice);
    default:
        return m_board.record(voice);
    }
}

void CVXDToVXAConverter::ReadData(const unsigned char* source, int length)
{
    if (!source || length < kFileSize)
        return;
    for (int kind = 0; kind < kVoiceKinds; ++kind) {
        const VoiceLayout& l = kLayouts[kind];
        // Records lie recordSize apart in the file but are packed by readSize in m_source: of the
        // 880 bytes of a normal voice the last 15 are not kept.
        for (int v = 0; v < l.file.count; ++v)
            std::memcpy(sourceRecord(VoiceKind(kind), v),
                        source + l.file.offset + std::size_t(v) * std::size_t(l.file.recordSize),
                        std::size_t(l.readSize));
    }
}

// Reads m_source without changing it and rebuilds the target records from scratch, so it can be
// repeated for the same file. The option stages cannot, since they would translate their own
// output.
void CVXDToVXAConverter::convertVoices(VoiceKind kind)
{
    const VoiceLayout& l = kLayouts[kind];
    for (int v = 0; v < l.file.count; ++v) {
        const unsigned char* source = sourceRecord(kind, v);
        unsigned char* target = targetRecord(kind, v);
        // The record may still hold the previous conversion. Clearing it gives 0 to bytes that no
        // later step writes.
        std::memset(target, 0, std::size_t(l.image.usedSize));
        applyMap(kCommon1Map, source, target);
        applyMap(l.commonMap, source, target);
        for (int e = 0; e < VxdTables::kEffectCount; ++e)
            ConvertEffect(Effect(e), source + l.effectSource[e], target + l.effectTarget[e]);
        // Needs the types written by the effect loop and the assignments copied by the common map,
        // so it follows both.
        convertControllers(target, l, kind == Board);

        if (kind == Normal) {
            for (int i = 0; i < kElements; ++i) {
                const unsigned char* from = source + kElementSourceAt + kElementSource * i;
                unsigned char* element = elementBlock(target, i);
                applyMap(kElementMap, from, element);
                element[2] = uint8_t(i);
                // Source byte 92 is doubled and moved up by 8: 60 becomes 128.
                element[94] = uint8_t(2 * from[92] + 8);
            }
        } else if (kind == Drum) {
            for (int k = 0; k < kKeys; ++k) {
                const unsigned char* from = source + kKeySourceAt + kKeySize * k;
                unsigned char* key = keyBlock(target, k);
                std::memcpy(key, from, kKeySize);
                // The same scaling as for element byte 94, replacing the byte that memcpy has just
                // copied.
                key[38] = uint8_t(2 * from[38] + 8);
                // Byte 9 moves down by one, except 0 (which clears byte 8) and 8.
                if (key[9] == 0)
                    key[8] = 0;
                else if (key[9] != 8)
                    --key[9];
                fillEmptyKeyPair(key);
            }
        }
    }
}

void CVXDToVXAConverter::ConvData()
{
    convertVoices(Normal);
    convertVoices(Drum);
}

void CVXDToVXAConverter::PluginConvData()
{
    convertVoices(Board);
}

void CVXDToVXAConverter::Option2Data()
{
    // One routine serves the three kinds because the arpeggio bytes lie in common block 1, which
    // has the same layout in each.
    for (int kind = 0; kind < kVoiceKinds; ++kind)
        for (int v = 0; v < kLayouts[kind].file.count; ++v)
            ConvertArpeggio(targetRecord(VoiceKind(kind), v));
}

void CVXDToVXAConverter::Option3Data()
{
    for (int kind = 0; kind < kVoiceKinds; ++kind) {
        for (int v = 0; v < kLayouts[kind].file.count; ++v) {
            unsigned char* record = targetRecord(VoiceKind(kind), v);
            RenumberEffects(record, VoiceKind(kind));
            if (kind == Normal) {
                for (int i = 0; i < kElements; ++i) {
                    unsigned char* element = elementBlock(record, i);
                    // With a value other than 0 in byte 1, wave number and level stay as copied.
                    if (element[1] == 0)
                        ConvertWaveAndLevel(element, 3, 59);
                    ConvertElementByte33(element);
                    // Has to run before ConvertElementCurves, which replaces the byte 149 that
                    // this step tests for 0.
                    ConvertElementTime(element);
                    ConvertElementCurves(element);
                }
            } else if (kind == Drum) {
                for (int k = 0; k < kKeys; ++k) {
                    unsigned char* key = keyBlock(record, k);
                    if (key[1] == 0)
                        ConvertWaveAndLevel(key, 6, 31);
                }
            }
        }
    }
}

void CVXDToVXAConverter::WriteData(unsigned char* target, int length)
{
    if (!target || length < kImageSize)
        return;
    for (int v = 0; v < kNormalCount; ++v)
        m_normal.takeName(v);
    for (int v = 0; v < kDrumCount; ++v)
        m_drum.takeName(v);
    for (int v = 0; v < kBoardCount; ++v)
        m_board.takeName(v);
    m_normal.write(target, kNormalVoices, kNormalCount);
    m_drum.write(target, kDrumVoices, kDrumCount);
    m_board.write(target, kBoardVoices, kBoardCount);
}

void CVXDToVXAConverter::ConvertEffect(Effect effect, const unsigned char* source,
                                       unsigned char* target)
{
    const VxdTables::EffectKind& kind = VxdTables::effectKind(effect);
    int type = typeOf(source);
    // No change leads to the start of another for the same effect, so at most one applies.
    for (const TypeChange& change : kPreChanges)
        if (change.effect == effect && change.from == type)
            type = change.to;

    // A type the target does not know is cleared and its parameters count as 0.
    int values[VxdTables::kTargetParams] = {};
    const bool valid = VxdTables::isValidEffectType(type);
    if (valid) {
        for (int j = 0; j < kind.sourceParams; ++j)
            values[j] = param(source, j);
        // Low byte 1, for example, becomes 8. The high byte is kept, and a low byte above 2 passes
        // unchanged.
        if (effect == Effect::InsertionB && type == kInsertionBRenumbered)
            values[0] = 128 * source[2] + lookup(kInsertionBFirstLow, source[3], source[3]);
    }
    setType(target, valid ? type : 0);

    // Looked up by the renumbered source type, even when the target's type was cleared above.
    // Without a row, insertion B keeps its parameters in place and the other effects use row 0.
    const auto row = VxdTables::effectRow(effect, type);
    int params[VxdTables::kTargetParams];
    if (!row && effect == Effect::InsertionB) {
        std::copy(std::begin(values), std::end(values), params);
    } else {
        const VxdTables::EffectRow& r = kind.rows[std::size_t(row.value_or(0))];
        // The defaults go in first, so positions that no source parameter reaches keep them. The
        // map must reach a position that holds a marker, or setParam would store the marker's low
        // 14 bits as a value.
        std::copy(r.defaults.begin(), r.defaults.end(), params);
        // A map entry 4 for j = 2 puts source parameter 2 at position 4. kDropped is 255 and fails
        // the test against 16.
        for (int j = 0; j < kind.sourceParams; ++j)
            if (r.map[std::size_t(j)] < VxdTables::kTargetParams)
                params[r.map[std::size_t(j)]] = values[j];
        if (effect == Effect::Chorus) {
            // The markers are read from the row because params already holds the source value in
            // their place. That value is the index into the delay table, and one above 127 is
            // kept.
            for (int k = 0; k < VxdTables::kTargetParams; ++k) {
                if (r.defaults[std::size_t(k)] == VxdTables::kDelayA)
                    params[k] = lookup(VxdTables::delayA, params[k], params[k]);
                else if (r.defaults[std::size_t(k)] == VxdTables::kDelayB)
                    params[k] = lookup(VxdTables::delayB, params[k], params[k]);
            }
        }
    }
    for (int k = 0; k < VxdTables::kTargetParams; ++k)
        setParam(target, k, params[k]);
}

void CVXDToVXAConverter::ConvertArpeggio(unsigned char* common)
{
    const int bank = common[19];
    const int number = common[21];
    if (bank == 2) {
        // Types from 8,192 up: 8,192 + number.
        common[19] = 0;
        // The high part is 64 or 65 because 64 x 128 = 8,192: number 130 gives 65 and 2, which is
        // 8,322.
        common[20] = number >= 128 ? 65 : 64;
        if (number >= 128)
            common[21] = uint8_t(number - 128);
        return;
    }
    // A number from 128 up would run from bank 0 into the entries of bank 1, or from bank 1 past
    // the end of the table.
    if (bank > 1 || number >= 128)
        return;
    const int value = VxdTables::arpeggio[std::size_t(128 * bank + number)];
    // The type fits in bytes 20 and 21, so the bank is cleared. A second call would take the new
    // low byte for an arpeggio number, so a record may pass through here once.
    common[19] = 0;
    common[20] = uint8_t((value >> 7) & 0x7F);
    common[21] = uint8_t(value & 0x7F);
}

void CVXDToVXAConverter::ConvertWaveAndLevel(unsigned char* block, int waveAt, int levelAt)
{
    // High 10 and low 31 give 1,311, the last entry. From 1,312 up both the number and the level
    // are left alone.
    const int index = 128 * block[waveAt] + block[waveAt + 1];
    if (index >= VxdTables::kWaveCount)
        return;
    const int wave = VxdTables::wave[std::size_t(index)];
    // The sum is formed as int, so a negative offset does not wrap before the clamp: level 100
    // with offset 20 ends at 112, level 20 with offset -10 at 16.
    block[levelAt] = uint8_t(std::clamp(block[levelAt] + VxdTables::level[std::size_t(index)], 16, 112));
    block[waveAt] = uint8_t((wave >> 7) & 0x7F);
    block[waveAt + 1] = uint8_t(wave & 0x7F);
}

void CVXDToVXAConverter::ConvertElementByte33(unsigned char* element)
{
    const int f = element[33];
    const int g = lookup(VxdTables::curveC, element[37], uint8_t(0));
    // The factor is also 0 when byte 37 lies outside curveC, so that case ends here too.
    if (f == 0 || g == 0 || f >= int(VxdTables::curveD.size()))
        return;
    const int64_t h = int64_t(VxdTables::curveD[std::size_t(f)]) * g / 128;
    // The index found on curve D is the starting point for curve E. Where a search finds no
    // greater entry, the index from before it is kept.
    const int f1 = nearestEntry(VxdTables::curveD, h).value_or(f);
    const int64_t h2 = int64_t(g) * VxdTables::curveE[std::size_t(f1)] / 255;
    element[33] = uint8_t(nearestEntry(VxdTables::curveE, h2).value_or(f1));
}

void CVXDToVXAConverter::ConvertElementTime(unsigned char* element)
{
    // A 10 in byte 153 adds 750 / 4 = 187 when byte 149 is 0, and 375 otherwise.
    const int s = 75 * element[153] / (element[149] == 0 ? 4 : 2);
    // The two bytes hold an 8-bit index: 1 and 5 give 133. The remainder keeps larger values
    // inside the table.
    const int index = (128 * element[90] + element[91]) % 256;
    const int32_t wanted = VxdTables::timeTable[std::size_t(index)] + s;
    int next = 255;
    // The added time is not negative, so the entry at index is not greater than wanted and k - 1
    // cannot fall below index. The result is the entry just before the first greater one, or 255
    // when none is greater.
    for (int k = index; k < int(VxdTables::timeTable.size()); ++k) {
        if (VxdTables::timeTable[std::size_t(k)] > wanted) {
            next = k - 1;
            break;
        }
    }
    element[90] = uint8_t((next >> 7) & 1);
    element[91] = uint8_t(next & 0x7F);
}

void CVXDToVXAConverter::ConvertElementCurves(unsigned char* element)
{
    element[89] = lookup(VxdTables::elementByte89, element[89], element[89]);
    element[17] = lookup(VxdTables::curveA, element[17], element[17]);
    element[149] = lookup(VxdTables::curveB, element[149], element[149]);
    element[154] = lookup(VxdTables::curveB, element[154], element[154]);
}

void CVXDToVXAConverter::RenumberEffects(unsigned char* record, VoiceKind kind)
{
    const VoiceLayout& l = kLayouts[kind];
    unsigned char* chorus = record + l.effectTarget[int(Effect::Chorus)];
    for (const ChorusRelay& relay : kChorusRelays) {
        if (typeOf(chorus) != relay.from)
            continue;
        int p[VxdTables::kTargetParams];
        for (int k = 0; k < VxdTables::kTargetParams; ++k)
            p[k] = param(chorus, k);
        for (const ParamMove& move : relay.moves)
            p[move.target] = move.source == kSet ? move.value : p[move.source];
        for (int k = 0; k < VxdTables::kTargetParams; ++k)
            setParam(chorus, k, p[k]);
        setType(chorus, relay.to);
        break;
    }

    for (const TypeChange& change : kPostChanges) {
        // Insertion B of a board voice keeps 2568 or 3864, while insertion A is changed in all
        // three kinds.
        if (change.effect == Effect::InsertionB && kind == Board)
            continue;
        unsigned char* block = record + l.effectTarget[int(change.effect)];
        if (typeOf(block) == change.from)
            setType(block, change.to);
    }

    // Byte 86 is both the index and the first result. An index of 32 or more leaves it alone, and
    // byte 97 keeps the 0 from the common map.
    if (kind == Normal && record[86] < VxdTables::pairs.size()) {
        const auto& pair = VxdTables::pairs[record[86]];
        record[86] = pair[0];
        record[97] = pair[1];
    }
    // Board voices already had their sources renumbered in convertControllers.
    if (kind != Board) {
        for (int c = 0; c < l.controllerCount; ++c) {
            unsigned char& source = record[l.controllerTarget + kControllerSize * c];
            source = lookup(VxdTables::controllerSource, source, source);
        }
    }
}
