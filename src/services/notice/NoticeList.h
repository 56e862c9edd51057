#pragma once
// The back office's timed system notices (the user engine's notice list).
// A notice is shown to every player at its begin time and again each time
// more than its interval has passed, until its period is over.
//
// The console's notice request (OnSystemNotice, main window's thread) is
// handed to the main-loop thread, which adds or deletes notices; the world
// threads' run sends the due ones. The list has its own lock; the sends go
// out after it was released.
//
// Times are seconds of the local wall clock counted as if it were UTC
// (TTimeSec's scale); the back office's begin times are Unix seconds and
// are brought onto that scale with the process's time zone.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Locks.h"

namespace quarn {

struct TChatMsg;

// The shortest repeat interval, in seconds (smaller ones are read as it).
inline constexpr std::int32_t kNoticeMinInterval = 10;
// The list is walked at most once in this many milliseconds.
inline constexpr Tick kNoticeRunMs = 100;
// The notice kinds: a notice-prefixed system line, a positioned coloured
// line, a shout-coloured line; any other kind shows nothing.
enum : std::int32_t { kNoticeBroadcast = 1, kNoticeSystem = 2, kNoticeShout = 3 };

struct TNoticeInfo {
  bool bStart = false;           // the first send has happened
  std::int32_t beginTime = 0;    // local-as-UTC seconds
  std::int32_t lineTime = 0;     // the period in seconds
  TTimeSec Update;               // the last send (at first: the creation)
  std::int32_t intervalTime = 0; // seconds between repeats
  std::string sMsgText;
  std::int32_t nColor = 0;
  std::int32_t nType = 0;
  std::int32_t nY = 0;
};

// Where the notices go: the user engine's broadcasts.
struct TNoticeSends {
  // Every ready player that hears global messages: a system line with the
  // notice prefix.
  std::function<void(const std::string& text)> broadcast;
  // Every player: SM_SYSMESSAGE from the chat record.
  std::function<void(const TChatMsg& msg)> system;
};

// A begin time of the back office (Unix seconds) on the notices' scale.
std::int64_t NoticeScaleOf(std::int64_t unixSec);

class TNoticeList {
 public:
  explicit TNoticeList(TNoticeSends sends);

  // Main-loop thread: a notice from the request text; false when it is
  // not taken (no JSON object, empty text, period already over).
  bool Add(const std::string& text);
  // Main-loop thread: removes every notice of that begin time; the count.
  std::int32_t Del(std::int32_t beginTime);
  // World threads: sends what is due (at most once per kNoticeRunMs).
  void Run();
  // When Run next has work (0: never, the list is empty).
  Tick NextRunTick() const;

  std::vector<TNoticeInfo> Notices() const;

 private:
  void SendMsg(const TNoticeInfo& notice) const;

  TNoticeSends m_sends;
  mutable std::mutex m_lock;
  std::vector<TNoticeInfo> m_lstData;
  Tick m_runTime = 0;  // the tick of the last run
  bool m_ran = false;
};

// The console's notice request: "type" -1 deletes the notices of
// "begin_time", any other type adds one; `post` hands the work to the
// main-loop thread (kind 1 add with the whole text, 2 delete with the
// begin time on the notices' scale). The answer is {"state":1}, or empty
// for a text that is no JSON object.
using TNoticePost = std::function<bool(std::int32_t kind, const std::string& text, std::int32_t beginTime)>;
std::string OnSystemNotice(const std::string& sMessage, const TNoticePost& post);

}  // namespace quarn
