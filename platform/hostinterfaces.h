#pragma once
// Interfaces the host application offers its plug-ins, as the plug-in and our host program both
// see them. Operations keep the host's slot order.

#include "cfplugincom.h"

// A stream of the host's project. Slots 3 and 4 after IUnknown's; the stream operations that
// follow them in the host's interface (seek, size, copy, commit, ...) are not used here.
class IStream : public IUnknown {
public:
    // Reads up to `count` bytes into `buffer`; `done` (may be null) receives the number read.
    // 0 on success.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
    // Writes `count` bytes; `done` (may be null) receives the number written. 0 on success.
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;
};
