#pragma once
// Constant tables of the first editor's file conversion. The rack-module editor's converter
// uses the same tables. Indices taken from file bytes are looked up through
// CQuarnFileConverter::lookup, which keeps the byte when the index lies outside the table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace VxdTables {

// Arpeggio type (14 bits) by 128 x bank + number, banks 0 and 1.
extern const std::array<uint16_t, 256> arpeggio;
// Element and drum-key wave number (14 bits) and level offset by 128 x wave high + wave low.
inline constexpr int kWaveCount = 1312;
extern const std::array<uint16_t, kWaveCount> wave;
extern const std::array<int8_t, kWaveCount> level;
// Element byte 17.
extern const std::array<uint8_t, 128> curveA;
// Element bytes 149 and 154.
extern const std::array<uint8_t, 128> curveB;
// Factor taken from element byte 37, 255 = unity.
extern const std::array<uint8_t, 128> curveC;
// Ascending curves that element byte 33 is re-chosen on.
extern const std::array<int32_t, 128> curveD;
extern const std::array<int32_t, 128> curveE;
// Element byte 89.
extern const std::array<uint8_t, 24> elementByte89;
// Ascending times that element bytes 90 and 91 index (0 to 255).
extern const std::array<int32_t, 256> timeTable;
// Common bytes 86 and 97 of a normal voice, chosen by the first editor's byte.
extern const std::array<std::array<uint8_t, 2>, 32> pairs;
// Controller source byte.
extern const std::array<uint8_t, 16> controllerSource;
// Controller destination byte.
extern const std::array<uint8_t, 64> destination;
// Delay times looked up for chorus parameters marked kDelayA / kDelayB.
extern const std::array<uint16_t, 128> delayA;
extern const std::array<uint16_t, 128> delayB;

// Effect blocks: two type bytes, then 14-bit parameters of two bytes each.
enum class Effect { Reverb, Chorus, InsertionA, InsertionB };
inline constexpr int kEffectCount = 4;
inline constexpr int kTargetParams = 16;

// Defaults-row markers.
inline constexpr uint16_t kFilled = 65535; // a source parameter fills the position
inline constexpr uint16_t kDelayA = 65280; // filled, then looked up in delayA
inline constexpr uint16_t kDelayB = 65281; // filled, then looked up in delayB
inline constexpr uint8_t kDropped = 255;    // parameter map: source parameter not carried over

struct EffectRow
{
    std::array<uint16_t, kTargetParams> defaults;
    std::array<uint8_t, kTargetParams> map; // source parameter j fills target map[j]
};

struct TypeRow
{
    uint16_t type;
    uint8_t row;
};

struct EffectKind
{
    std::span<const TypeRow> types;
    std::span<const EffectRow> rows;
    int sourceParams; // parameters of the first editor's block
};

const EffectKind& effectKind(Effect effect);
// The type codes the target instrument knows.
bool isValidEffectType(int type);
// Row of a type code in the kind's list, or nothing.
std::optional<int> effectRow(Effect effect, int type);

} // namespace VxdTables
