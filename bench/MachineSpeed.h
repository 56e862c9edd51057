#pragma once
// How fast the machine under a benchmark is, so that figures taken on two
// machines can be read side by side. The speed targets are times, and the
// same build gives times several fold apart on two virtual machines of one
// kind (a slower core, a slower memory behind it, a host that shares them
// with others). Two short probes, each on one thread:
//   - memory: a chain of dependent loads at pseudo-random places of a
//     64 MB block on huge pages where the kernel gives them (as the
//     creature store's blocks are): what one cache miss to memory costs,
//     which the world thread's walks over players and monsters pay;
//   - core: a fixed chain of dependent integer steps (multiply, add,
//     shift, exclusive or): the core's own speed, in milliseconds.
// Each takes a fraction of a second; the benchmarks run them before their
// own work, while the machine is otherwise as it will be for the run.
#include <sys/mman.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quarn::bench {

struct TMachineSpeed {
  double memLoadNs = 0;  // one dependent load from memory, ns
  double coreMs = 0;     // kCoreSteps dependent integer steps, ms
};

inline constexpr std::size_t kMemProbeEntries = std::size_t{1} << 23;  // 64 MB of 8-byte entries
inline constexpr int kMemProbeLoads = 1'000'000;
inline constexpr std::uint64_t kCoreSteps = 100'000'000;

// Nanoseconds per dependent load over the 64 MB block; 0 when it cannot be
// mapped. Entry i holds the next place of a full-period linear congruential
// walk over the block (a ≡ 1 mod 4, c odd, n a power of two): filled in
// one sequential sweep, visited in an order no prefetcher follows, and
// each load waits for the one before.
inline double MemoryLoadNs() {
  const std::size_t bytes = kMemProbeEntries * sizeof(std::uint64_t);
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return 0;
  ::madvise(at, bytes, MADV_HUGEPAGE);
  auto* next = static_cast<std::uint64_t*>(at);
  constexpr std::uint64_t kA = 6364136223846793005ULL, kC = 1442695040888963407ULL;
  const std::uint64_t mask = kMemProbeEntries - 1;
  for (std::uint64_t i = 0; i < kMemProbeEntries; ++i) next[i] = (kA * i + kC) & mask;
  // A first stretch of the walk warms the page tables' caches as the
  // server's long-lived blocks are; the second is timed.
  std::uint64_t p = 0;
  for (int i = 0; i < kMemProbeLoads / 4; ++i) p = next[p];
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kMemProbeLoads; ++i) p = next[p];
  const auto t1 = std::chrono::steady_clock::now();
  // The walk's end is used, so the loads are not left out.
  volatile std::uint64_t sink = p;
  (void)sink;
  ::munmap(at, bytes);
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kMemProbeLoads;
}

// Milliseconds for kCoreSteps dependent integer steps.
inline double CoreStepsMs() {
  volatile std::uint64_t seed = 88172645463325252ULL;
  std::uint64_t x = seed;
  const auto t0 = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < kCoreSteps; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    x ^= x >> 29;
  }
  const auto t1 = std::chrono::steady_clock::now();
  seed = x;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

inline TMachineSpeed MeasureMachineSpeed() { return TMachineSpeed{MemoryLoadNs(), CoreStepsMs()}; }

// The probes' figures as a benchmark's line says them.
inline std::string MachineSpeedText(const TMachineSpeed& s) {
  char text[192];
  std::snprintf(text, sizeof text,
                "a dependent load from memory (64 MB at random) takes %.0f ns, %llu million dependent integer steps "
                "%.0f ms",
                s.memLoadNs, static_cast<unsigned long long>(kCoreSteps / 1'000'000), s.coreMs);
  return text;
}

}  // namespace quarn::bench
