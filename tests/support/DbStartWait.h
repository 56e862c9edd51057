#pragma once
#include <cstdint>

namespace quarn::test {

// How long a test waits for a database worker to finish its start. The
// start makes the game file and syncs it to disk several times; on a
// machine busy with builds one sync took over a second and a whole start
// over 20 s. The bound only turns a worker that never starts into a
// failure instead of a hang.
inline constexpr std::uint64_t kDbStartWaitMs = 120000;

}  // namespace quarn::test
