#pragma once
// The kernel's own memory-access monitor (DAMON), as a benchmark's figures
// need to be read beside it. While one runs it samples the machine's pages
// at every sampling interval and clears the accessed bits of the pages it
// samples; on a virtual machine whose host shadows the guest's page tables
// the next touch of each such page traps to the host, and a thread that
// touches much memory runs several times slower for some milliseconds
// after each sample. A tick or gap that lands there is the machine's.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace quarn::bench {

// The shortest sampling interval (ms) of the kernel's memory monitors that
// are running; 0 when none runs (or the kernel has none).
inline double KernelMemoryMonitorSampleMs() {
  namespace fs = std::filesystem;
  const fs::path root = "/sys/kernel/mm/damon/admin/kdamonds";
  std::error_code ec;
  double best = 0;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string state;
    std::ifstream(it->path() / "state") >> state;
    if (state != "on") continue;
    std::error_code ec2;
    for (fs::directory_iterator c(it->path() / "contexts", ec2), cend; !ec2 && c != cend; c.increment(ec2)) {
      std::ifstream f(c->path() / "monitoring_attrs" / "intervals" / "sample_us");
      long long us = 0;
      if (!(f >> us) || us <= 0) continue;
      const double ms = static_cast<double>(us) / 1000.0;
      best = best == 0 ? ms : std::min(best, ms);
    }
  }
  return best;
}

}  // namespace quarn::bench
