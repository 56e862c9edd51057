#pragma once
// The thread-time monitor: workers register their watchdog tick and stage
// number; the log writer checks them every pass and, when one has not
// ticked for more than 2,000 ms, writes the slow ones (lag over 20 ms) to
// the error channel, at most once every 3 seconds.
//
// Only the calling thread's own stack can be read on this platform, so the
// dump names the thread, its lag and stage, and says that its stack is not
// available.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

enum class TWatchKind {
  MainRun,  // the main-loop worker; the monitor is active only while it is registered
  Envir,    // a world thread: numbered by order of registration among world threads
  Worker,   // any other worker (the SQL workers ...)
};

struct TThreadWatch {
  TWatchKind kind = TWatchKind::Worker;
  std::string sName;                                // shown for Worker entries
  const std::atomic<std::int64_t>* pTick = nullptr; // ms tick of the last run
  const std::atomic<int>* pStage = nullptr;         // stage number; may be null
  std::uint32_t nTid = 0;                           // OS thread id
  std::int32_t nNumber = 0;                         // a world thread's number, shown in the dump
};

// Registers a watched thread; returns a handle for UnregisterThreadWatch.
// The tick and stage fields must outlive the registration.
int RegisterThreadWatch(const TThreadWatch& w);
void UnregisterThreadWatch(int handle);

// The registered threads as they stand: name ("main-run", "envir-<n>" or
// the worker's name), OS thread id, last tick and stage; in order of
// registration.
struct TThreadWatchInfo {
  std::string sName;
  std::uint32_t nTid = 0;
  std::int64_t nTick = 0;
  int nStage = 0;
};
std::vector<TThreadWatchInfo> ThreadWatchList();

// One monitor pass at tick nowMs / local second nowSec. Dumps when a thread
// is stalled, startReady is set and more than 2 s passed since lastDumpSec
// (updated on a dump). Returns true when it dumped.
bool CheckThreadStalls(std::uint64_t nowMs, std::int64_t nowSec, bool startReady,
                       std::int64_t& lastDumpSec);

}  // namespace quarn
