#pragma once
// The banks of the library file formats: how many voices each format holds in each of seven
// bank columns, and the console category of each column. Row 3 is this editor's own layout;
// column 2 has no category here.

#include <array>

namespace BankLayout {

inline constexpr int kColumns = 7;
inline constexpr int kFormats = 6;    // format codes 0 .. 5
inline constexpr int kOwnFormat = 3;  // "vxa", "vxm", "vxn"
inline constexpr int kLastOpenable = 4;

inline constexpr std::array<std::array<int, kColumns>, kFormats> kVoices = {{
    {128, 0, 0, 16, 64, 64, 64},     // 0: "vxd"
    {128, 0, 0, 16, 64, 64, 64},     // 1: "vxe"
    {128, 128, 0, 32, 64, 64, 0},    // 2: "vxc", "vxk", "vxq"
    {128, 128, 0, 32, 64, 64, 64},   // 3: "vxa", "vxm", "vxn"
    {128, 128, 128, 32, 64, 64, 0},  // 4: "vxb", "vxp"
    {128, 128, 0, 32, 64, 64, 64},   // 5: "vxt", "vxr"
}};

// Console category of each column; -1: none.
inline constexpr std::array<int, kColumns> kCategory = {0, 1, -1, 2, 3, 4, 5};

// Voices of `column` in format `code`; 0 for codes outside the table.
constexpr int voices(int code, int column)
{
    return code >= 0 && code < kFormats && column >= 0 && column < kColumns ? kVoices[code][column]
                                                                            : 0;
}

} // namespace BankLayout
