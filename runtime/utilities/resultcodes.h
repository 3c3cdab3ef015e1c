#pragma once
// 32-bit result codes used across every component interface of the system.

#include <cstdint>

namespace KtResult {
constexpr int32_t Ok = 0;
constexpr int32_t NotImplemented = static_cast<int32_t>(0x80000001u);
constexpr int32_t OutOfMemory = static_cast<int32_t>(0x80000002u);
constexpr int32_t InvalidArgument = static_cast<int32_t>(0x80000003u);
constexpr int32_t NoInterface = static_cast<int32_t>(0x80000004u);
constexpr int32_t Cancelled = static_cast<int32_t>(0x80000007u);
constexpr int32_t Failure = static_cast<int32_t>(0x80000008u);
// The GUI thread did not take a call that a host thread waited for within its bound.
constexpr int32_t TimedOut = static_cast<int32_t>(0x8000000Au);
constexpr int32_t Unexpected = static_cast<int32_t>(0x8000FFFFu);
} // namespace KtResult
