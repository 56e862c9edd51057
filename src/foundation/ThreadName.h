#pragma once
// Thread names as top -H, perf and a debugger show them.
#include <string>
#include <string_view>

namespace quarn {

// Longest name the system keeps (bytes, without the terminating zero).
inline constexpr std::size_t kThreadNameMax = 15;

// Names the calling thread; a longer name is cut to kThreadNameMax bytes.
void SetCurrentThreadName(std::string_view name);
// The calling thread's name.
std::string CurrentThreadName();

}  // namespace quarn
