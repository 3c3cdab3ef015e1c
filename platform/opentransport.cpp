/*
 * Adds to a plain integer atomically; fetch_add yields the old value, so delta is added once more
 * for the result.
 */
#include "opentransport.h"

#include <atomic>

SInt32 OTAtomicAdd32(SInt32 delta, SInt32* value)
{
    return std::atomic_ref<SInt32>(*value).fetch_add(delta, std::memory_order_acq_rel) + delta;
}
