#pragma once
// The Mac OS scalar types and the "no error" code shared by the platform stand-ins.

#include <cstdint>

using Boolean = unsigned char;
using UInt8 = uint8_t;
using UInt16 = uint16_t;
using UInt32 = uint32_t;
using SInt16 = int16_t;
using SInt32 = int32_t;
using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;   // four characters, the first in the high byte

constexpr OSErr noErr = 0;
