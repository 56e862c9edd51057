#include "foundation/ThreadName.h"

#include <pthread.h>

#include <atomic>

namespace quarn {

namespace {
std::atomic<std::uint64_t> g_threadStarts{0};
}  // namespace

void NoteThreadStart() noexcept { g_threadStarts.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t ThreadStartCount() noexcept { return g_threadStarts.load(std::memory_order_relaxed); }

void SetCurrentThreadName(std::string_view name) {
  std::string s(name.substr(0, kThreadNameMax));
  ::pthread_setname_np(::pthread_self(), s.c_str());
}

std::string CurrentThreadName() {
  char buf[kThreadNameMax + 1] = {};
  if (::pthread_getname_np(::pthread_self(), buf, sizeof buf) != 0) return {};
  return buf;
}

}  // namespace quarn
