#pragma once
// The log entry points. They never touch a file: each stamps its text and
// hands it to the registered sink (the log writer, TLogger, once start-up
// has created it). With no sink the line is dropped. Any thread may call.
//
// Never pass a configured or player-supplied text as a format: use the
// plain-text forms for those.
#include <atomic>
#include <cstdarg>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum class TLogChannel { Error = 0, Debug, Data, Save, Script, NpcGive, Count };

struct ILogSink {
  virtual ~ILogSink() = default;
  // Appends one finished line (time stamp included where the channel has one).
  virtual void Append(TLogChannel channel, std::string line) = 0;
};

// Registers the sink every entry point writes to (nullptr: lines are dropped).
// Returns once no other thread is still writing to the sink it replaced.
void SetLogSink(ILogSink* sink);
ILogSink* GetLogSink();

// "[yyyy-mm-dd hh:nn:ss:zzz] " + text, in local time.
std::string StampLogLine(std::string_view text);
// " Except：<message>; JclStack：<stack>" for a caught exception.
std::string ExceptionSuffix(const std::exception& e);

// Where a line is written from: while a party's message or frame is
// handled (LogThrottle.h), the lines of one place are throttled as one kind.
struct TLogSite {
  const char* file = "";
  unsigned line = 0;
  static constexpr TLogSite Here(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE()) { return {f, l}; }
};

void OutErrorLog(std::string_view text, TLogSite site = TLogSite::Here());
void OutErrorLog(std::string_view text, const std::exception& e, TLogSite site = TLogSite::Here());
void OutDebugLog(std::string_view text, TLogSite site = TLogSite::Here());
void OutScriptLog(std::string_view text, TLogSite site = TLogSite::Here());
void OutDataLog(std::string_view text);
void OutNpcGiveLog(std::string_view text);  // no time stamp

// printf-style forms for formats written in code. A format that fails still
// yields a line, "Format_Err: " + the format.
void OutErrorLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutDebugLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutScriptLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutDataLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The main window's log. Nothing while the server exits; while the
// settings say not to show exception messages, a message of more than two
// characters whose first character is 'A' or second is 'E' is dropped. When
// the server-run flag is set it goes to the script channel only; otherwise
// it is stamped "[yyyy-mm-dd hh:nn:ss] " into the main-window list (the web
// console's log view) and also written to the script channel, since this
// process has no window.
void MainOutMessage(std::string_view msg, TLogSite site = TLogSite::Here());

// The flags MainOutMessage reads; they live in the layers above and are
// handed down here. A null pointer counts as false; a null
// ShowExceptionMsg means the settings are not loaded (nothing is dropped).
struct TMainLogHooks {
  const std::atomic<bool>* pExitServer = nullptr;   // g_boExitServer
  const std::atomic<bool>* pServerRun = nullptr;    // g_boServerRun
  bool (*ShowExceptionMsg)() = nullptr;             // settings' boShowExceptionMsg
};
void SetMainLogHooks(const TMainLogHooks& hooks);

// Takes every line waiting in the main-window list (MainLogMsgList), oldest
// first. The list keeps at most kMainLogMsgMax lines, dropping the oldest.
constexpr std::size_t kMainLogMsgMax = 5000;
std::vector<std::string> DrainMainLogMsgList();

// printf into a std::string (empty on a format failure).
std::string StrFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string StrFormatV(const char* fmt, va_list ap);

}  // namespace quarn
