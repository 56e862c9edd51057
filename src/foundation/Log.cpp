/*
 * Carries log text from the entry points to the registered sink. A line is first checked for a
 * sink and for content, then offered to the throttle where its channel takes part, and finally
 * stamped and appended by Emit under a shared lock. SetLogSink takes that lock exclusively to wait
 * for writers to leave. MainOutMessage adds its own filter and a bounded list in front of the
 * script channel, and DrainMainLogMsgList empties that list.
 */
#include "foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "foundation/Backtrace.h"
#include "foundation/Clock.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"

namespace quarn {
namespace {

std::atomic<ILogSink*> g_sink{nullptr};
// Held shared while a line is handed to the sink: replacing the sink waits
// until no thread is still inside the old one, so its owner may free it.
std::shared_mutex g_sinkUse;
thread_local int t_sinkDepth = 0;  // a sink that logs does not lock again

std::atomic<const std::atomic<bool>*> g_pExitServer{nullptr};
std::atomic<const std::atomic<bool>*> g_pServerRun{nullptr};
std::atomic<bool (*)()> g_ShowExceptionMsg{nullptr};

std::mutex LogMsgCriticalSection;
std::deque<std::string> MainLogMsgList;  // guarded by LogMsgCriticalSection

bool FlagSet(const std::atomic<const std::atomic<bool>*>& p) {
  const std::atomic<bool>* f = p.load(std::memory_order_acquire);
  return f && f->load(std::memory_order_relaxed);
}

// The first two UTF-8 characters of s and whether there are more than two.
void FirstChars(std::string_view s, std::string_view& c1, std::string_view& c2, bool& longer) {
  std::size_t pos = 0, n = 0;
  c1 = c2 = {};
  while (pos < s.size()) {
    std::size_t len = Utf8CharLen(static_cast<unsigned char>(s[pos]));
    // A character cut off at the end of the text is shortened to the bytes that are there.
    if (pos + len > s.size()) len = s.size() - pos;
    if (n == 0) c1 = s.substr(pos, len);
    if (n == 1) c2 = s.substr(pos, len);
    pos += len;
    // Stops at the third character, which is enough to know the text is longer: "AE" gives false,
    // "AEx" gives true.
    if (++n > 2) break;
  }
  longer = n > 2;
}

bool Blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// A line written while a party's message is handled: its throttle by the
// place in the code and the party. False when it is only counted.
bool Throttled(TLogChannel ch, std::string_view kind, std::string_view text) {
  // Asking also counts the line against its source, so a line must pass through here once.
  std::string_view source;
  if (!CurrentLogSource(ch, source)) return false;
  return !AdmitThrottledLine(ch, kind, source, text);
}

// The kind of the lines written at a place: its file's name and line.
std::string SiteKind(const TLogSite& site) {
  std::string_view f(site.file ? site.file : "");
  const std::size_t slash = f.find_last_of('/');
  if (slash != std::string_view::npos) f.remove_prefix(slash + 1);
  return std::string(f) + ":" + std::to_string(site.line);
}

// Delivers one line without consulting the throttle, so callers have to do that first. The early
// sink test avoids stamping a line nobody takes.
void Emit(TLogChannel ch, std::string_view text, bool stamp) {
  if (!g_sink.load(std::memory_order_acquire) || Blank(text)) return;
  std::string line = stamp ? StampLogLine(text) : std::string(text);
  std::shared_lock<std::shared_mutex> use(g_sinkUse, std::defer_lock);
  // Locking a shared_mutex again on the same thread is undefined and could hang behind a waiting
  // SetLogSink, so a line logged from inside Append relies on the share already held.
  if (t_sinkDepth == 0) use.lock();
  // Loaded again under the lock, since the sink may have been replaced or removed after the first
  // test.
  ILogSink* sink = g_sink.load(std::memory_order_acquire);
  if (!sink) return;
  // Counts through a destructor so that the depth is restored even if Append throws.
  struct TDepth {
    TDepth() { ++t_sinkDepth; }
    ~TDepth() { --t_sinkDepth; }
  } depth;
  sink->Append(ch, std::move(line));
}

std::string VFormat(const char* fmt, va_list ap, bool* ok) {
  va_list ap2;
  // The first vsnprintf uses up `ap`; the second pass for long output needs a list of its own.
  va_copy(ap2, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  std::string out;
  if (n < 0) {
    *ok = false;
  } else if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
    *ok = true;
  } else {
    // The extra byte is for the terminator vsnprintf writes. An output of 511 bytes still fits the
    // small buffer; one of 600 is printed into 601 bytes and then cut back to 600.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
    *ok = true;
  }
  va_end(ap2);
  return out;
}

void EmitF(TLogChannel ch, const char* fmt, va_list ap) {
  // Returning here saves the formatting when there is no sink; a blank format is dropped as blank
  // text is.
  if (!fmt || Blank(fmt) || !g_sink.load(std::memory_order_acquire)) return;
  bool ok = false;
  std::string s = VFormat(fmt, ap, &ok);
  if (!ok) s = std::string("Format_Err: ") + fmt;
  // The format is the kind of its lines.
  if (Throttled(ch, fmt, s)) return;
  Emit(ch, s, true);
}

void EmitAt(TLogChannel ch, std::string_view text, const TLogSite& site) {
  if (!g_sink.load(std::memory_order_acquire) || Blank(text)) return;
  if (Throttled(ch, SiteKind(site), text)) return;
  Emit(ch, text, true);
}

}  // namespace

void SetLogSink(ILogSink* sink) {
  // The pointer is changed before the drain: threads that enter afterwards load the new sink, and
  // those already inside hold a share that the exclusive lock waits for. In the opposite order a
  // thread could still pick up the old sink after the wait.
  g_sink.store(sink, std::memory_order_release);
  // Wait out the lines already inside the sink being replaced (not from a
  // sink's own Append, which holds its share).
  if (t_sinkDepth == 0) std::unique_lock<std::shared_mutex> drain(g_sinkUse);
}
ILogSink* GetLogSink() { return g_sink.load(std::memory_order_acquire); }

std::string StampLogLine(std::string_view text) {
  // "[YYYY-MM-DD HH:MM:SS" is made once a second per thread (and again
  // when TZ names another zone); the milliseconds are written digit by
  // digit.
  struct TSecondStamp {
    std::int64_t second = -1;
    std::string zone;
    bool zoneSet = false;
    char head[40];
    std::size_t len = 0;
  };
  thread_local TSecondStamp t_stamp;
  const std::int64_t ms = GetUnixTimeMs();
  const std::int64_t second = ms / 1000;
  const char* zone = std::getenv("TZ");
  // An unset TZ and an empty one are told apart by zoneSet, as both leave `zone` empty.
  const bool sameZone = zone == nullptr ? !t_stamp.zoneSet : t_stamp.zoneSet && t_stamp.zone == zone;
  if (second != t_stamp.second || !sameZone) {
    t_stamp.zoneSet = zone != nullptr;
    t_stamp.zone = zone != nullptr ? zone : "";
    const std::tm tm = LocalTime(second);
    const int n = std::snprintf(t_stamp.head, sizeof t_stamp.head, "[%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    t_stamp.len = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof t_stamp.head - 1) : 0;
    // Each thread has its own cached head, so no lock is needed. Later lines in this second reuse
    // it and just add the milliseconds.
    t_stamp.second = second;
  }
  const int milli = static_cast<int>(ms % 1000);
  // Fixed width with leading zeros: 7 ms becomes ":007] " and 123 ms becomes ":123] ".
  const char tail[6] = {':', static_cast<char>('0' + milli / 100), static_cast<char>('0' + milli / 10 % 10),
                        static_cast<char>('0' + milli % 10), ']', ' '};
  std::string line;
  line.reserve(t_stamp.len + sizeof tail + text.size());
  line.append(t_stamp.head, t_stamp.len);
  line.append(tail, sizeof tail);
  line.append(text);
  return line;
}

std::string ExceptionSuffix(const std::exception& e) {
  std::string s = " Except：";
  s += e.what();
  s += "; JclStack：";
  s += CurrentStackText(2);
  return s;
}

void OutErrorLog(std::string_view text, TLogSite site) { EmitAt(TLogChannel::Error, text, site); }
void OutErrorLog(std::string_view text, const std::exception& e, TLogSite site) {
  // Blank text has to be turned away here, because with the suffix added EmitAt would no longer
  // see it as blank. It also saves collecting the stack when there is no sink.
  if (Blank(text) || !GetLogSink()) return;
  std::string s(text);
  s += ExceptionSuffix(e);
  EmitAt(TLogChannel::Error, s, site);
}
void OutDebugLog(std::string_view text, TLogSite site) { EmitAt(TLogChannel::Debug, text, site); }
void OutScriptLog(std::string_view text, TLogSite site) { EmitAt(TLogChannel::Script, text, site); }
// Goes straight to Emit. The printf form for this channel passes through Throttled, but
// CurrentLogSource refuses the channel, so neither form is held back.
void OutDataLog(std::string_view text) { Emit(TLogChannel::Data, text, true); }
void OutNpcGiveLog(std::string_view text) { Emit(TLogChannel::NpcGive, text, false); }

// va_start has to be used in the variadic function itself, so each entry point is a thin stub that
// hands its va_list to EmitF.
#define QUARN_LOGF(name, ch)            \
  void name(const char* fmt, ...) {     \
    va_list ap;                         \
    va_start(ap, fmt);                  \
    EmitF(ch, fmt, ap);                 \
    va_end(ap);                         \
  }
QUARN_LOGF(OutErrorLogF, TLogChannel::Error)
QUARN_LOGF(OutDebugLogF, TLogChannel::Debug)
QUARN_LOGF(OutScriptLogF, TLogChannel::Script)
QUARN_LOGF(OutDataLogF, TLogChannel::Data)
#undef QUARN_LOGF

std::string StrFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool ok = false;
  std::string s = VFormat(fmt, ap, &ok);
  va_end(ap);
  return ok ? s : std::string();
}

std::string StrFormatV(const char* fmt, va_list ap) {
  bool ok = false;
  std::string s = VFormat(fmt, ap, &ok);
  return ok ? s : std::string();
}

// The three hooks are stored one after another, so a message logged meanwhile may see a mix of old
// and new. The flags pointed to must outlive their use here.
void SetMainLogHooks(const TMainLogHooks& hooks) {
  g_pExitServer.store(hooks.pExitServer, std::memory_order_release);
  g_pServerRun.store(hooks.pServerRun, std::memory_order_release);
  g_ShowExceptionMsg.store(hooks.ShowExceptionMsg, std::memory_order_release);
}

void MainOutMessage(std::string_view msg, TLogSite site) {
  if (FlagSet(g_pExitServer)) return;
  // One throttle for both of its places (the window's list and the script log).
  if (Throttled(TLogChannel::Script, SiteKind(site), msg)) return;
  // The line has been counted above; without this scope OutScriptLog would count it a second time
  // under another kind.
  TLogSourceScope counted(kLogUnthrottled);
  if (auto show = g_ShowExceptionMsg.load(std::memory_order_acquire); show && !show()) {
    std::string_view c1, c2;
    bool longer = false;
    FirstChars(msg, c1, c2, longer);
    // "A: x" and "[Error]" are dropped, while the two-character "AE" passes.
    if (longer && (c2 == "E" || c1 == "A")) return;
  }
  if (FlagSet(g_pServerRun)) {
    OutScriptLog(msg);
    return;
  }
  std::tm tm = LocalTime(GetUnixTime());
  std::string line = StrFormat("[%04d-%02d-%02d %02d:%02d:%02d] ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                               tm.tm_hour, tm.tm_min, tm.tm_sec);
  line.append(msg);
  {
    // The lock ends with this block, so the sink is not run while the list is held. The script
    // channel gets `msg` rather than `line` because it adds a stamp of its own.
    std::lock_guard<std::mutex> g(LogMsgCriticalSection);
    MainLogMsgList.push_back(std::move(line));
    while (MainLogMsgList.size() > kMainLogMsgMax) MainLogMsgList.pop_front();
  }
  OutScriptLog(msg);
}

std::vector<std::string> DrainMainLogMsgList() {
  // Held over both the move and the clear, so a line added by another thread cannot fall between
  // them and be lost.
  std::lock_guard<std::mutex> g(LogMsgCriticalSection);
  std::vector<std::string> out(std::make_move_iterator(MainLogMsgList.begin()),
                               std::make_move_iterator(MainLogMsgList.end()));
  MainLogMsgList.clear();
  return out;
}

}  // namespace quarn
