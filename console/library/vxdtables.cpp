/*
 * Holds the conversion tables for older voice data and the rules for moving effect parameters to
 * their new places. The tables are computed at compile time, from short lists, straight lines and
 * growth curves, and are read by index. For effects, a caller finds the row of a type with
 * effectRow and takes that row from effectKind; it then has the 16 target defaults and the place
 * of each source parameter. Nothing here changes at run time.
 */
#include "vxdtables.h"

#include <algorithm>
#include <initializer_list>

namespace VxdTables {

namespace {

// Integer straight line from (x0, y0) to (x1, y1), for the authored stretches of a table.
constexpr int line(int x, int x0, int y0, int x1, int y1)
{
    // Division drops the fraction toward zero, so a rising line rounds down and a falling one
    // rounds up; both end points are exact. For example, line(17, 16, 16, 127, 349) is 16 + 333 /
    // 111 = 19. x0 and x1 must differ.
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// Strictly ascending curve: first fixed, then growing by a constant ratio up to last.
template <std::size_t N>
constexpr std::array<int32_t, N> ascending(int32_t flat, int flatCount, int32_t last, double ratio)
{
    std::array<int32_t, N> table{};
    double value = flat + 1;
    for (std::size_t k = 0; k < N; ++k) {
        if (int(k) < flatCount) {
            table[k] = flat;
        } else if (int(k) == flatCount) {
            table[k] = flat + 1;
        } else {
            value *= ratio;
            // Growth is tracked in value as a double, so truncation does not add up. The maximum
            // keeps the entries strictly rising where the ratio alone would repeat a number. With
            // flat 65 and ratio 1.082974, entry 8 is 66 and entry 9 is 71, from 71.47.
            table[k] = std::max<int32_t>(table[k - 1] + 1, int32_t(value));
        }
    }
    // The last entry is set directly, so it does not depend on how the ratio was rounded.
    table[N - 1] = last;
    return table;
}

// Both ends are included, so {5, 20, 5} gives the four values 5, 10, 15 and 20.
struct Segment
{
    int from, to, step;
};

// Values from, from + step, ... to of each segment in turn.
template <std::size_t N>
constexpr std::array<uint16_t, N> segments(std::initializer_list<Segment> list)
{
    std::array<uint16_t, N> table{};
    std::size_t k = 0;
    for (const Segment& s : list)
        for (int v = s.from; v <= s.to; v += s.step)
            table[k++] = uint16_t(v);
    // In a constexpr table, reaching this throw stops the build, and so does writing past N. A
    // changed segment must therefore still give exactly N values.
    if (k != N)
        throw "segments do not fill the table";
    return table;
}

struct Run
{
    uint16_t value;
    int count;
};

// Builds the rule for one effect layout. The runs spell out the 16 target defaults, and map gives,
// for each source parameter, the target slot it goes to. Slots marked F, DA or DB in the defaults
// are the ones the map fills.
constexpr EffectRow row(std::initializer_list<Run> runs, std::initializer_list<uint8_t> map)
{
    EffectRow r{};
    std::size_t k = 0;
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i)
            r.defaults[k++] = run.value;
    if (k != kTargetParams || map.size() > kTargetParams)
        throw "defaults row must hold 16 values";
    // A map may be shorter than 16 entries; the source parameters it does not list are dropped.
    r.map.fill(kDropped);
    std::copy(map.begin(), map.end(), r.map.begin());
    return r;
}

constexpr uint16_t F = kFilled;
constexpr uint16_t DA = kDelayA;
constexpr uint16_t DB = kDelayB;
constexpr uint8_t X = kDropped;

// Rows 1 to 3 differ only in the default of slot 13, which is 7, 8 and 4.
constexpr EffectRow kReverbRows[] = {
    row({{F, 5}, {0, 5}, {F, 5}, {0, 1}}, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}),
    row({{F, 9}, {0, 1}, {F, 1}, {4, 1}, {64, 1}, {7, 1}, {64, 1}, {0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}),
    row({{F, 9}, {0, 1}, {F, 1}, {4, 1}, {64, 1}, {8, 1}, {64, 1}, {0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}),
    row({{F, 9}, {0, 1}, {F, 1}, {4, 1}, {64, 1}, {4, 1}, {64, 1}, {0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}),
};

// In row 0, source parameter 4 goes to slot 5, and slot 4 takes the default 0. Source parameters 8
// and 9 have no place, while slots 10 to 12 get 46, 64 and 10. When a row is edited, the marked
// slots and the slots named in its map must stay the same set.
constexpr EffectRow kChorusRows[] = {
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {46, 1}, {64, 1}, {10, 1}, {0, 3}}, {0, 1, 2, 3, 5, 6, 7, 8, X, X}),
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {46, 1}, {64, 1}, {10, 1}, {0, 1}, {1, 1}, {0, 1}},
        {0, 1, 2, 3, 5, 6, 7, 8, X, X}),
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {40, 1}, {64, 1}, {10, 1}, {F, 1}, {0, 2}},
        {0, 1, 2, 3, 13, 5, 6, 7, 8, X}),
    row({{F, 3}, {0, 2}, {F, 4}, {0, 1}, {40, 1}, {64, 1}, {10, 1}, {0, 3}}, {0, 1, 2, 5, 6, 7, 8, X, X, X}),
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {F, 2}, {0, 4}}, {0, 1, 2, 3, 10, 11, 5, 6, 7, 8}),
    row({{F, 3}, {0, 7}, {28, 1}, {64, 1}, {46, 1}, {64, 1}, {0, 2}}, {0, 1, 2, X, X, X, X, X, X, X}),
    row({{DA, 4}, {F, 2}, {0, 6}, {F, 4}}, {0, 1, 2, 3, 4, 5, 12, 13, 14, 15}),
    row({{DB, 1}, {F, 8}, {0, 1}, {F, 1}, {0, 5}}, {0, 1, 2, 3, 4, 10, 5, 6, 7, 8}),
    row({{DA, 1}, {F, 8}, {0, 1}, {F, 1}, {0, 5}}, {0, 1, 2, 3, 4, 10, 5, 6, 7, 8}),
    row({{F, 5}, {0, 7}, {F, 4}}, {0, 1, 2, 3, 4, 12, 13, 14, 15, X}),
    row({{F, 6}, {0, 6}, {F, 4}}, {0, 1, 2, 4, 3, 5, 12, 13, 14, 15}),
    row({{F, 9}, {0, 1}, {40, 1}, {64, 1}, {10, 1}, {F, 1}, {0, 2}}, {0, 1, 2, 3, 4, 13, 5, 6, 7, 8}),
    row({{F, 9}, {0, 1}, {F, 1}, {0, 1}, {64, 1}, {0, 3}}, {0, 1, 2, 3, 10, 4, 5, 6, 7, 8}),
    row({{DA, 2}, {F, 3}, {0, 7}, {F, 4}}, {0, 1, 2, 3, 4, 12, 13, 14, 15, X}),
    row({{DA, 1}, {F, 1}, {DA, 1}, {F, 2}, {1700, 1}, {1780, 1}, {0, 5}, {F, 4}},
        {0, 1, 2, 3, 4, 12, 13, 14, 15, X}),
};

// Order can change as well as position: in row 13, source parameter 0 goes to slot 5 and source
// parameter 1 to slot 0.
constexpr EffectRow kInsertionARows[] = {
    row({{F, 4}, {0, 1}, {F, 5}, {46, 1}, {64, 1}, {10, 1}, {0, 1}, {F, 1}, {0, 1}},
        {0, 1, 2, 3, 5, 6, 7, 8, 14, 9}),
    row({{F, 4}, {0, 1}, {F, 5}, {40, 1}, {64, 1}, {10, 1}, {F, 1}, {0, 2}}, {0, 1, 2, 3, 5, 6, 7, 8, 13, 9}),
    row({{F, 3}, {0, 2}, {F, 4}, {0, 1}, {40, 1}, {64, 1}, {10, 1}, {F, 2}, {0, 1}},
        {0, 1, 2, 13, 5, 6, 7, 8, 14, X}),
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {40, 1}, {64, 1}, {10, 1}, {0, 3}}, {0, 1, 2, 3, 5, 6, 7, 8, X, X}),
    row({{F, 5}, {0, 1}, {F, 5}, {0, 5}}, {0, 1, 2, 6, 7, 8, 3, 10, 4, 9}),
    row({{F, 4}, {0, 5}, {F, 2}, {0, 5}}, {0, 1, 2, 10, 3, 9, X, X, X, X}),
    row({{F, 3}, {0, 13}}, {0, 1, 2, X, X, X, X, X, X, X}),
    row({{F, 5}, {0, 11}}, {0, 1, 2, 3, 4, X, X, X, X, X}),
    row({{F, 4}, {0, 12}}, {0, 1, 2, 3, X, X, X, X, X, X}),
    row({{F, 4}, {0, 1}, {F, 5}, {0, 6}}, {0, 1, 2, 3, 5, 6, 7, 8, 9, X}),
    row({{F, 3}, {0, 2}, {F, 5}, {0, 6}}, {0, 1, 2, 5, 6, 7, 8, 9, X, X}),
    row({{F, 4}, {0, 1}, {F, 6}, {0, 5}}, {0, 1, 2, 3, 10, 5, 6, 7, 8, 9}),
    row({{F, 4}, {0, 12}}, {0, 1, 2, 3, X, X, X, X, X, X}),
    row({{F, 7}, {0, 7}, {F, 1}, {0, 1}}, {5, 0, 1, 2, 3, 6, 4, 14, X, X}),
    row({{F, 4}, {0, 5}, {F, 1}, {0, 6}}, {0, 1, 2, 3, 9, X, X, X, X, X}),
};

// These maps list 16 source parameters where the other kinds list 10. An X inside a row drops a
// parameter without shifting those after it, since the position in the list is the source number.
constexpr EffectRow kInsertionBRows[] = {
    row({{F, 5}, {0, 4}, {F, 1}, {0, 2}, {F, 4}}, {0, X, 1, 2, 3, 4, X, X, X, 9, X, X, 12, 13, 14, 15}),
    row({{F, 5}, {0, 4}, {F, 1}, {0, 2}, {F, 4}}, {0, X, 1, 2, 3, 4, X, X, X, 9, X, X, 12, 13, 14, 15}),
    row({{F, 6}, {0, 3}, {F, 1}, {0, 2}, {F, 4}}, {0, 1, X, 2, 4, 3, X, 5, X, 9, X, X, 12, 13, 14, 15}),
    row({{F, 3}, {0, 2}, {F, 8}, {0, 3}}, {0, 1, X, 2, X, 5, 6, 7, 8, 9, 10, 11, 12, X, X, X}),
    row({{F, 16}}, {0, 1, 2, 3, 13, 5, 6, 7, 8, 9, 10, 11, 12, 4, 14, 15}),
    row({{F, 9}, {0, 1}, {F, 3}, {0, 1}, {1, 1}, {0, 1}}, {0, 4, 1, 2, 3, 5, 6, 7, 8, X, 10, 11, 12, X, X, X}),
    row({{F, 4}, {0, 1}, {F, 4}, {0, 1}, {F, 2}, {0, 4}}, {0, 1, 2, 3, 11, 5, 6, 7, 8, X, 10, X, X, X, X, X}),
    row({{F, 9}, {0, 1}, {F, 2}, {0, 4}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 10, X, X, X, X, X}),
    row({{F, 11}, {0, 5}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, X, X, X, X, X}),
    row({{F, 13}, {0, 3}}, {4, 0, 1, 2, 5, 6, 3, 7, 8, 10, 11, 12, 9, X, X, X}),
    row({{F, 16}}, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 8, 9}),
    row({{F, 16}}, {0, 1, 2, 3, 5, 4, 9, 6, 7, 10, 11, 8, 12, 13, 14, 15}),
    row({{F, 14}, {0, 2}}, {0, 1, 4, 2, 5, 6, 3, 7, 8, 10, 11, 12, 13, 9, X, X}),
    row({{F, 8}, {0, 1}, {F, 1}, {0, 6}}, {0, 1, 2, 3, 4, 5, 7, 6, 9, X, X, X, X, X, X, X}),
    row({{F, 6}, {0, 3}, {F, 1}, {0, 6}}, {0, 1, 2, 3, 4, 5, 9, X, X, X, X, X, X, X, X, X}),
};

// Each entry pairs an effect type with a row index of kReverbRows, so several types can share a
// row: 320 and 321 both use row 1. Inserting a row in the middle means renumbering the entries
// here.
constexpr TypeRow kReverbTypes[] = {
    {256, 0}, {257, 0}, {272, 0}, {273, 0}, {274, 0}, {288, 0}, {289, 0}, {304, 0},
    {320, 1}, {321, 1}, {322, 2}, {323, 3},
};

constexpr TypeRow kChorusTypes[] = {
    {1280, 0}, {1281, 0}, {1282, 0}, {1289, 0}, {1296, 0}, {1297, 0}, {1298, 0},
    {1288, 1}, {1304, 1}, {1536, 2}, {1537, 2}, {1544, 2}, {1312, 3}, {1792, 4}, {1328, 5},
    {528, 6}, {536, 6}, {576, 7}, {584, 8}, {592, 9}, {600, 9}, {608, 10}, {1616, 11},
    {1872, 12}, {560, 13}, {544, 14},
};

constexpr TypeRow kInsertionATypes[] = {
    {1280, 0}, {1281, 0}, {1282, 0}, {1288, 0}, {1289, 0}, {1296, 0}, {1297, 0}, {1298, 0},
    {1304, 0}, {1536, 1}, {1537, 1}, {1544, 1}, {2048, 2}, {2064, 3}, {2304, 4}, {2336, 4},
    {2352, 5}, {3856, 6}, {3864, 6}, {2560, 7}, {2568, 7}, {2592, 8}, {3072, 9}, {3088, 10},
    {1792, 11}, {3841, 12}, {3840, 13}, {2353, 14},
};

constexpr TypeRow kInsertionBTypes[] = {
    {592, 0}, {600, 1}, {608, 2}, {1312, 3}, {1552, 4}, {2065, 5}, {2144, 6}, {3408, 7},
    {3584, 8}, {3360, 9}, {3376, 10}, {3600, 11}, {3616, 12}, {3632, 13}, {3344, 14},
};

static_assert(std::size(kReverbTypes) == 12 && std::size(kChorusTypes) == 26
              && std::size(kInsertionATypes) == 28 && std::size(kInsertionBTypes) == 15);

// The order must follow the values of Effect, because effectKind uses the enumerator as the index.
// The last number is the count of source parameters that the kind's maps cover.
constexpr EffectKind kKinds[kEffectCount] = {
    {kReverbTypes, kReverbRows, 10},
    {kChorusTypes, kChorusRows, 10},
    {kInsertionATypes, kInsertionARows, 10},
    {kInsertionBTypes, kInsertionBRows, 16},
};

// The list is not in ascending order (258 follows 323), so it has to be searched from end to end,
// not by halves.
constexpr uint16_t kValidTypes[] = {
    0, 256, 257, 272, 273, 274, 288, 289, 304, 320, 321, 322, 323, 258, 275, 305, 264, 265,
    280, 281, 312, 512, 528, 536, 544, 560, 576, 584, 592, 600, 608, 768, 769, 784, 800, 1024,
    1025, 1026, 1280, 1281, 1282, 1288, 1289, 1296, 1297, 1298, 1304, 1312, 1328, 1536, 1537,
    1544, 1552, 1568, 1569, 1570, 1616, 1632, 1792, 1800, 1824, 1825, 1826, 1872, 1888, 2048,
    2064, 2065, 2128, 2129, 2130, 2131, 2144, 2145, 2146, 2147, 2160, 2161, 2162, 2304, 2305,
    2320, 2336, 2352, 2353, 2368, 2369, 2560, 2568, 2592, 2624, 2625, 2640, 2641, 2816, 2817,
    3072, 3073, 3074, 3104, 3088, 3089, 3090, 3096, 3120, 3136, 3137, 3328, 3344, 3360, 3376,
    3408, 3584, 3600, 3616, 3632, 3648, 3664, 3840, 3841, 3856, 3864, 3872, 3888, 3904, 3920,
    3952, 3953, 3960,
};
static_assert(std::size(kValidTypes) == 129);

} // namespace

// Indexes 0 to 127 and 128 to 255 are two separate halves. In the first, 0 to 15 stay the same and
// the rest climb by 3, so 17 gives 19 and 127 gives 349.
constexpr std::array<uint16_t, 256> arpeggio = [] {
    std::array<uint16_t, 256> t{};
    for (int n = 0; n < 128; ++n)
        t[n] = uint16_t(n < 16 ? n : line(n, 16, 16, 127, 349));
    for (int n = 0; n < 128; ++n) {
        // The second half has exceptions that no line covers: index 141 (n = 13) gives 442,
        // between 548 and 549, and index 255 gives 1768. From n = 14 to 126 the step is 10.
        int v;
        if (n < 10)
            v = 418 + n;
        else if (n < 13)
            v = 546 + n - 10;
        else if (n == 13)
            v = 442;
        else if (n < 127)
            v = line(n, 14, 549, 126, 1669);
        else
            v = 1768;
        t[128 + n] = uint16_t(v);
    }
    return t;
}();

// Several source waves may share a target: indexes 2, 3 and 4 all give 10. An entry of 0 means
// that the target has no such wave, which CVXCToVXAConverter uses to silence a drum key.
constexpr std::array<uint16_t, kWaveCount> wave = [] {
    std::array<uint16_t, kWaveCount> t{};
    constexpr uint16_t first[] = {0, 5, 10, 10, 10, 15, 20, 20, 25, 30, 30, 4};
    std::copy(std::begin(first), std::end(first), t.begin());
    for (int i = 12; i < kWaveCount - 2; ++i)
        t[i] = uint16_t(line(i, 12, 35, kWaveCount - 3, 1858));
    return t; // the last two rows stay 0
}();

// Runs parallel to wave, with the same index. The first twelve and the last two entries stay 0;
// index 12 gives 444 % 70 - 29 = -5.
constexpr std::array<int8_t, kWaveCount> level = [] {
    std::array<int8_t, kWaveCount> t{};
    for (int i = 12; i < kWaveCount - 2; ++i)
        t[i] = int8_t((i * 37) % 70 - 29); // spreads over -29 to 40
    return t;
}();

// Only index 0 gives 0. The line climbs by 121 over 99 steps, so it skips some values: 25 gives 8
// and 26 gives 10.
constexpr std::array<uint8_t, 128> curveA = [] {
    std::array<uint8_t, 128> t{};
    for (int k = 1; k < 128; ++k)
        t[k] = uint8_t(k <= 9 ? 2 : k <= 20 ? 3 : k <= 120 ? line(k, 21, 4, 120, 125) : 127);
    return t;
}();

// The line climbs by only 97 over 102 steps, so neighbours can be equal: 25 and 26 both give 3,
// and 27 gives 4.
constexpr std::array<uint8_t, 128> curveB = [] {
    std::array<uint8_t, 128> t{};
    for (int k = 1; k < 128; ++k)
        t[k] = uint8_t(k <= 16 ? 1 : k <= 24 ? 2 : line(k, 25, 3, 127, 100));
    return t;
}();

// A falling curve. The line is anchored at index 5, the last listed value, so it carries on from
// 150 without a jump: 6 gives 149 and 7 gives 148. Indexes 122 to 125 give 1.
constexpr std::array<uint8_t, 128> curveC = [] {
    std::array<uint8_t, 128> t{};
    constexpr uint8_t first[] = {255, 224, 192, 174, 160, 150};
    std::copy(std::begin(first), std::end(first), t.begin());
    for (int k = 6; k < 126; ++k)
        t[k] = uint8_t(k <= 122 ? line(k, 5, 150, 122, 1) : 1);
    return t; // the last two rows stay 0
}();

// The first eight entries are 65 here, and the first ten are 129 in curveE; both curves start to
// rise at the entry after those.
constexpr std::array<int32_t, 128> curveD = ascending<128>(65, 8, 869121, 1.082974);
constexpr std::array<int32_t, 128> curveE = ascending<128>(129, 10, 873372, 1.078230);

// Most values map to themselves. The exceptions are 9, 18 and 20, which become 21, and 22 and 23,
// which become 0.
constexpr std::array<uint8_t, 24> elementByte89 = {0,  1,  2,  3,  4,  5,  6,  7,  8,  21, 10, 11,
                                               12, 13, 14, 15, 16, 17, 21, 19, 21, 21, 0,  0};

// The first three entries are listed, and the line starts from the third, so index 3 gives 8580 +
// 11813 / 253 = 8626 and index 255 gives 20393.
constexpr std::array<int32_t, 256> timeTable = [] {
    std::array<int32_t, 256> t{8453, 8518, 8580};
    for (int k = 3; k < 256; ++k)
        t[k] = line(k, 2, 8580, 255, 20393);
    return t;
}();

// The order is not regular, so the pair has to be looked up, not computed: index 13 gives {2, 9},
// while {2, 0} comes at index 16.
constexpr std::array<std::array<uint8_t, 2>, 32> pairs = {{
    {0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9},
    {1, 10}, {1, 11}, {2, 9}, {2, 10}, {2, 11}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5},
    {2, 6}, {2, 7}, {2, 8}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
}};

constexpr std::array<uint8_t, 16> controllerSource = {0, 1, 2, 3, 12, 5, 4, 7, 8, 9, 0, 0, 0, 0, 0, 0};

// Indexes 14 to 32 move up by 6 and 33 to 61 by 7, which leaves 39 free between them; index 62
// takes it. Index 63 gives 0.
constexpr std::array<uint8_t, 64> destination = [] {
    std::array<uint8_t, 64> t{};
    for (int d = 0; d < 64; ++d)
        t[d] = uint8_t(d <= 13 ? d : d <= 32 ? d + 6 : d <= 61 ? d + 7 : d == 62 ? 39 : 0);
    return t;
}();

// The segments give 2 + 4 + 18 + 10 + 52 + 40 + 2 = 128 values. The step widens as the values
// grow, and the last entry is 7400.
constexpr std::array<uint16_t, 128> delayA = segments<128>(
    {{1, 2, 1}, {5, 20, 5}, {30, 200, 10}, {220, 400, 20}, {450, 3000, 50}, {3100, 7000, 100},
     {7200, 7400, 200}});

// The same index gives a different value here than in delayA once the segments part, and the last
// entry is 14800, so a row's DA or DB mark decides which table applies.
constexpr std::array<uint16_t, 128> delayB = segments<128>(
    {{1, 2, 1}, {5, 20, 5}, {30, 100, 10}, {120, 300, 20}, {350, 600, 50}, {700, 6000, 100},
     {6200, 14800, 200}});

// The enumerator is used as the index without a range check, so it must be one of the kEffectCount
// kinds.
const EffectKind& effectKind(Effect effect)
{
    return kKinds[int(effect)];
}

// Type 0 counts as valid. A valid type need not have a row: 1024 is in this list but in none of
// the four type tables.
bool isValidEffectType(int type)
{
    return std::find(std::begin(kValidTypes), std::end(kValidTypes), type) != std::end(kValidTypes);
}

// The answer depends on the kind of effect: type 1792 is row 4 for the chorus but row 11 for
// insertion A. Row 0 is a real row, so a type without an entry gives an empty optional, which the
// caller must test before using the index.
std::optional<int> effectRow(Effect effect, int type)
{
    for (const TypeRow& entry : effectKind(effect).types)
        if (entry.type == type)
            return entry.row;
    return std::nullopt;
}

} // namespace VxdTables
