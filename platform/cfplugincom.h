#pragma once
// The component root of the platform's plug-in model: interface identifiers as 16 raw bytes and
// the three operations every component interface starts with.

#include <cstdint>
#include <cstring>

using HRESULT = int32_t;
using ULONG = uint32_t;

// An interface identifier in the byte order of its text form.
struct CFUUIDBytes {
    uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16, "CFUUIDBytes is a 16-byte record");

using REFIID = CFUUIDBytes;

// Identifiers are equal when all 16 bytes are.
inline bool SameIID(const CFUUIDBytes& a, const CFUUIDBytes& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// 00000000-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIID_IUnknown = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// No destructor: objects go with their last Release.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
