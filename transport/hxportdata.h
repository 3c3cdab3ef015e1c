#pragma once
// Port table handed between libraries: filled by TMIDITransport::MIDIPorts, owned by the caller.
// The caller frees every name with free(), then the array with free(), and nulls `entries`.

#include "utilities.h"

#include <cstdint>

struct PortTableEntry {
    int32_t index;     // the port's number in its direction
    Z_GUID id;
    char16_t* name;    // zero-terminated UTF-16 from CreateOLEString
};

struct tagHXPORTDATA {
    uint32_t count = 0;
    PortTableEntry* entries = nullptr;   // malloc'ed array of `count` entries; null when empty
};
