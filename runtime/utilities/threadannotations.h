#pragma once
// Tells ThreadSanitizer about an ordering between threads that it cannot see: Qt's posted-event
// queue orders everything a thread did before posting an event before that event's delivery,
// but the queue's lock lives in the uninstrumented Qt library. Without ThreadSanitizer these
// do nothing.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KT_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KT_THREAD_SANITIZER 1
#endif

#ifdef KT_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
// The poster's side: everything before this happens before ktHandedOver(address) returns.
inline void ktHandOver(void* address) { __tsan_release(address); }
inline void ktHandedOver(void* address) { __tsan_acquire(address); }
#else
inline void ktHandOver(void*) {}
inline void ktHandedOver(void*) {}
#endif
