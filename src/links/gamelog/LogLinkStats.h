#pragma once
// Counters of the log server link, process-wide (the process has one log
// link). Read by the tests and the benchmarks; the link updates them.
#include <cstdint>

namespace quarn {

struct TLogLinkStats {
  std::uint64_t ConnectTries = 0;      // connect attempts started
  std::uint64_t SocketErrors = 0;      // failed connects and lost connections
  std::uint64_t PacketsConfirmed = 0;  // packets the socket took whole
  std::uint64_t EntriesRequeued = 0;   // entries of unconfirmed packets put back
  std::uint64_t EntriesDropped = 0;    // oldest entries dropped beyond the backlog limit
  std::uint64_t EntriesRefused = 0;    // entries over the size limit
  std::uint64_t PacketsInFlight = 0;   // handed to the socket, not yet confirmed (now)
};

TLogLinkStats GetLogLinkStats();

// A socket error of the log link: counted; the 1st, 1001st, 2001st, ... is
// written to the error log as "Socket Err:<code>".
void NoteLogSocketError(int code);

}  // namespace quarn
