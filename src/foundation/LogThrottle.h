#pragma once
// Error lines that outside parties cause (a client's malformed login, a
// peer's refused connection): a client that repeats its fault must not
// fill the error log and push out the lines that matter. Each kind of line
// and each peer (an address, an account) get at most kLogThrottleBurst
// lines in kLogThrottleWindowMs, and every peer together at most
// kLogThrottleKindBurst lines of one kind; the lines past that are counted,
// and the next line let through for that kind and peer says how many were
// left out ("N more like it since the last line"). Counts that no later
// line reports are written once their window has passed
// (ReportThrottledLogLines, from the log writer's passes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Clock.h"

namespace quarn {

inline constexpr std::size_t kLogThrottleBurst = 5;
inline constexpr std::size_t kLogThrottleKindBurst = 50;
inline constexpr Tick kLogThrottleWindowMs = 60'000;
// Peers remembered at most; past it the peers of a kind share one count.
inline constexpr std::size_t kLogThrottleMaxPeers = 4096;

// Writes `text` to the error channel unless the kind's or the peer's lines
// of this window are used up (then it only counts it). `kind` names the
// kind of line (a fixed text of the caller).
void OutErrorLogFrom(std::string_view kind, std::string_view peer, std::string_view text);
void OutErrorLogFromF(std::string_view kind, std::string_view peer, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Writes a line for every kind and peer whose left-out lines no later
// line has reported and whose window has passed, and forgets the peers
// whose window has passed. `now` is GetTickCount64()'s clock.
void ReportThrottledLogLines(Tick now);
// Forgets every count (tests).
void ResetLogThrottle();

}  // namespace quarn
