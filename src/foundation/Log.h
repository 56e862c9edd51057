#pragma once
// The log entry points. They never touch a file: each stamps its text and
// hands it to the registered sink (the log writer, TLogger, once start-up
// has created it). With no sink the line is dropped. Any thread may call.
//
// Never pass a configured or player-supplied text as a format: use the
// plain-text forms for those.
#include <exception>
#include <string>
#include <string_view>

namespace quarn {

enum class TLogChannel { Error = 0, Debug, Data, Save, Script, NpcGive, Count };

struct ILogSink {
  virtual ~ILogSink() = default;
  // Appends one finished line (time stamp included where the channel has one).
  virtual void Append(TLogChannel channel, std::string line) = 0;
};

// Registers the sink every entry point writes to (nullptr: lines are dropped).
void SetLogSink(ILogSink* sink);
ILogSink* GetLogSink();

// "[yyyy-mm-dd hh:nn:ss:zzz] " + text, in local time.
std::string StampLogLine(std::string_view text);
// " Except：<message>; JclStack：<stack>" for a caught exception.
std::string ExceptionSuffix(const std::exception& e);

void OutErrorLog(std::string_view text);
void OutErrorLog(std::string_view text, const std::exception& e);
void OutDebugLog(std::string_view text);
void OutScriptLog(std::string_view text);
void OutDataLog(std::string_view text);
void OutNpcGiveLog(std::string_view text);  // no time stamp

// printf-style forms for formats written in code. A format that fails still
// yields a line, "Format_Err: " + the format.
void OutErrorLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutDebugLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutScriptLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OutDataLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The main window's log: during start-up into the main-window list (the web
// console's log view), afterwards into the script channel.
void MainOutMessage(std::string_view msg);

// printf into a std::string (empty on a format failure).
std::string StrFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quarn
