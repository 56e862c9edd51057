#pragma once
// Thread names as top -H, perf and a debugger show them.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// Longest name the system keeps (bytes, without the terminating zero).
inline constexpr std::size_t kThreadNameMax = 15;

// Names the calling thread; a longer name is cut to kThreadNameMax bytes.
void SetCurrentThreadName(std::string_view name);
// The calling thread's name.
std::string CurrentThreadName();

// Every place that starts a thread notes it here, before the thread runs.
// The count only grows; the test harness reads it to find the tests that
// start threads.
void NoteThreadStart() noexcept;
std::uint64_t ThreadStartCount() noexcept;

}  // namespace quarn
