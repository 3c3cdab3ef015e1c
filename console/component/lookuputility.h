#pragma once
// Reference-counted access to the name table's map, for resolving group and parameter names.
// AddRef/Release take a process-wide mutex; lookup reads the map without one (the map never
// changes after library load).

#include "parameternametable.h"

#include <QString>
#include <cstdint>

namespace NS_LookupUtility {

struct element_s {
    int16_t block;
    uint8_t param;
    uint8_t size;
};

// Count + 1; the first reference makes the name table's map current. Answers the new count.
int AddRef();
// Count - 1; the last reference clears the current map and answers 0. Without a reference
// there is nothing to release and 0 is answered.
int Release();

// The group's record named param, or the group's first record when param is null.
// False for an unknown group or name, and while no map is current.
bool lookup(element_s& out, const char* group, const char* param);
// The first group in name order whose first record has in's block and size, and the name
// at position in.param of that group. False when no group matches or the group is shorter.
bool reverselookup(element_s& in, QString& group, QString& param);

// Makes the name table's map current if none is, and answers it.
const ParamNameMap* initializeLookup();
void terminateLookup();

} // namespace NS_LookupUtility

// Two characters read as one hexadecimal byte, returned as a signed byte; the cursor moves on
// by two. Letters count in either case, anything up to "@" counts as a digit by its code
// distance from "0", and no character is rejected. The cursor never passes the string's
// terminating zero; a missing character counts as digit 0.
int8_t readHexSignedByte(const char*& cursor);
