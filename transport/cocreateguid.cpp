/*
 * Fills the caller's record with a fresh CoreFoundation UUID, or returns an error code for a null
 * pointer.
 */
#include "cocreateguid.h"

#include "corefoundation.h"
#include "resultcodes.h"

#include <cstring>

int32_t CoCreateGuid(Z_GUID* guid)
{
    if (!guid)
        return KtResult::NotImplemented;
    // The platform UUID's 16 bytes are the record's bytes, unchanged.
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    // Returned by value, so the bytes outlast the release below.
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    CFRelease(uuid);
    static_assert(sizeof(bytes) == sizeof(Z_GUID));
    std::memcpy(static_cast<void*>(guid), &bytes, sizeof(Z_GUID));
    return KtResult::Ok;
}
