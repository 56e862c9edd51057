#pragma once
// Log lines that outside parties cause (a client's malformed chat, a
// refused login, a peer's bad frame, a local caller's refused request): a
// party that repeats its fault must not fill the log and push out the
// lines that matter, nor hide another party's lines.
//
// Lines are counted by kind (a fixed text of the caller, or the place in
// the code that writes them) and source (an address, an account, a
// character). In each window of kLogThrottleWindowMs:
//  - a source writes at most kLogThrottleBurst lines of a kind;
//  - its first line of the window is its own: one source cannot spend
//    another's; a kind writes the first lines of at most
//    kLogThrottleKindSources sources;
//  - the further lines of a kind (a source's second to fifth) share
//    kLogThrottleKindBurst;
//  - every kind of a channel together writes at most
//    kLogThrottleTotalBurst lines in kLogThrottleTotalWindowMs, half of
//    what the log writer takes of a channel (the server's own lines keep
//    their room).
// A kind remembers kLogThrottleMaxPeers sources a window; the lines of
// further ones are counted without their name. What was left out is
// written once the window has passed, one line a kind with the sum, the
// number of sources and the sources that lost the most.
//
// Two ways in: OutErrorLogFrom names kind and source; and while a
// TLogSourceScope is open on a thread, every error, debug and script line
// that thread writes is throttled by the place that writes it and the
// scope's source (the server's handling of one client's message, of one
// peer's frame). Work that a thread hands to a worker inside the scope of
// one client's message (kLogHandedOn) carries that party (TLogParty): the
// worker's lines for it are throttled as the client's too (a request of a
// player that a database worker refuses). A peer's or a gate's frame
// answers many parties: the work it hands on is theirs, not the peer's,
// and carries no party.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

inline constexpr std::size_t kLogThrottleBurst = 5;
inline constexpr std::size_t kLogThrottleKindBurst = 50;
inline constexpr std::size_t kLogThrottleKindSources = 500;
inline constexpr Tick kLogThrottleWindowMs = 60'000;
inline constexpr std::size_t kLogThrottleMaxPeers = 4096;
inline constexpr std::size_t kLogThrottleTotalBurst = 1000;
inline constexpr Tick kLogThrottleTotalWindowMs = 5'000;

// Writes `text` to the error channel unless the throttle holds it back
// (then it only counts it). `kind` names the kind of line.
void OutErrorLogFrom(std::string_view kind, std::string_view peer, std::string_view text);
void OutErrorLogFromF(std::string_view kind, std::string_view peer, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Marks what the scope below does: lines are not throttled in it.
struct TLogUnthrottled {};
inline constexpr TLogUnthrottled kLogUnthrottled{};
// ...or only its error lines are (a peer's frames: the traces of the
// logins and saves they answer stay whole).
struct TLogErrorsOnly {};
inline constexpr TLogErrorsOnly kLogErrorsOnly{};
// ...or it handles one client's message: work it hands to a worker carries
// the client as its party.
struct TLogHandedOn {};
inline constexpr TLogHandedOn kLogHandedOn{};

// The party of work handed to a worker: the source its lines are
// throttled by there.
struct TLogParty {
  std::string source;
};

// While alive, the error, debug and script lines this thread writes are
// throttled by where they are written and `source` (which must outlive
// the scope). Scopes nest; an unthrottled one lifts an outer one (a game
// master's command inside a player's message).
class TLogSourceScope {
 public:
  explicit TLogSourceScope(std::string_view source);
  TLogSourceScope(std::string_view source, TLogErrorsOnly);
  TLogSourceScope(std::string_view source, TLogHandedOn);
  explicit TLogSourceScope(TLogUnthrottled);
  // The party's own scope (a worker's, for work a party handed it; the work
  // it hands on is the party's too); none when `party` is null.
  explicit TLogSourceScope(const TLogParty* party);
  ~TLogSourceScope();
  TLogSourceScope(const TLogSourceScope&) = delete;
  TLogSourceScope& operator=(const TLogSourceScope&) = delete;

 private:
  const TLogSourceScope* m_prev;
  std::string_view m_source;
  bool m_throttled;
  bool m_errorsOnly = false;
  bool m_handsOn = false;  // work handed on from within carries the party
  bool m_open = true;      // false: the scope of no party, nothing changed
  // Made once for all the work handed on from within the scope.
  mutable std::shared_ptr<const TLogParty> m_party;
  friend bool CurrentLogSource(TLogChannel channel, std::string_view& source);
  friend std::shared_ptr<const TLogParty> CurrentLogParty();
};
// The party of this thread's innermost scope, for work it hands to a
// worker: null unless that scope hands its party on (no scope, a peer's, an
// unthrottled one).
std::shared_ptr<const TLogParty> CurrentLogParty();
// The source of this thread's innermost scope for a line of `channel`;
// false when such lines are not throttled.
bool CurrentLogSource(TLogChannel channel, std::string_view& source);

// One line of `kind` from `peer` on `channel`: true when it is to be
// written, false when it was only counted.
bool AdmitThrottledLine(TLogChannel channel, std::string_view kind, std::string_view peer, std::string_view text);

// Writes a line for every kind whose window has passed with lines left
// out, and forgets those kinds. `now` is GetTickCount64()'s clock.
void ReportThrottledLogLines(Tick now);
// Forgets every count (tests).
void ResetLogThrottle();

}  // namespace quarn
