#pragma once
// Open Transport's atomic add: adds delta to *value atomically and returns the value AFTER the add.

#include <cstdint>

using SInt32 = int32_t;

SInt32 OTAtomicAdd32(SInt32 delta, SInt32* value);
