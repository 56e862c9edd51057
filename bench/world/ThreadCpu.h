#pragma once
// CPU time of the calling thread, for benchmarks that report the world
// thread's own cost beside the wall time.
#include <time.h>

namespace quarn::bench {

inline double ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

}  // namespace quarn::bench
