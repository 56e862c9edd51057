#pragma once
// Blocks that a pool keeps for reuse instead of giving them back to the C
// library stay visible to the AddressSanitizer: a kept block's bytes are
// poisoned while it waits and unpoisoned when it is handed out again, so a
// read or write through a pointer to a freed record is still reported (as
// use-after-poison). Without the AddressSanitizer these do nothing.
//
// QUARN_TSAN_BUILD is defined in the ThreadSanitizer build.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUARN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define QUARN_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARN_TSAN_BUILD 1
#endif
#endif

#ifdef QUARN_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace quarn {

inline void PoisonKeptBytes([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#ifdef QUARN_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void UnpoisonKeptBytes([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#ifdef QUARN_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace quarn
