#pragma once
// The hand-kept list from which both parameter-name tables are built.

#include <cstdint>
#include <initializer_list>
#include <span>

// The link-flush table leaves out the few names that only the name table holds.
enum ParamNameScope : uint8_t { InBothTables, NameTableOnly };

struct ParamNameSource {
    const char* name;
    int16_t param;
    ParamNameScope scope = InBothTables;
};

struct ParamGroupSource {
    const char* name;
    int16_t block;
    std::initializer_list<ParamNameSource> names; // ascending parameter order; a second name
                                                  // of a parameter follows its first
};

// Every group in table order (parameternames.cpp).
std::span<const ParamGroupSource> parameterNameSource();
