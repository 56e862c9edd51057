#include "foundation/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "foundation/Backtrace.h"
#include "foundation/Clock.h"

namespace quarn {
namespace {

std::atomic<ILogSink*> g_sink{nullptr};

bool Blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

void Emit(TLogChannel ch, std::string_view text, bool stamp) {
  ILogSink* sink = g_sink.load(std::memory_order_acquire);
  if (!sink || Blank(text)) return;
  sink->Append(ch, stamp ? StampLogLine(text) : std::string(text));
}

std::string VFormat(const char* fmt, va_list ap, bool* ok) {
  va_list ap2;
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
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
    *ok = true;
  }
  va_end(ap2);
  return out;
}

void EmitF(TLogChannel ch, const char* fmt, va_list ap) {
  if (!fmt || Blank(fmt) || !g_sink.load(std::memory_order_acquire)) return;
  bool ok = false;
  std::string s = VFormat(fmt, ap, &ok);
  if (!ok) s = std::string("Format_Err: ") + fmt;
  Emit(ch, s, true);
}

}  // namespace

void SetLogSink(ILogSink* sink) { g_sink.store(sink, std::memory_order_release); }
ILogSink* GetLogSink() { return g_sink.load(std::memory_order_acquire); }

std::string StampLogLine(std::string_view text) {
  std::int64_t ms = GetUnixTimeMs();
  std::tm tm = LocalTime(ms / 1000);
  char head[48];
  int n = std::snprintf(head, sizeof head, "[%04d-%02d-%02d %02d:%02d:%02d:%03d] ", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        static_cast<int>(ms % 1000));
  std::string line(head, static_cast<size_t>(n));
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

void OutErrorLog(std::string_view text) { Emit(TLogChannel::Error, text, true); }
void OutErrorLog(std::string_view text, const std::exception& e) {
  if (Blank(text) || !GetLogSink()) return;
  std::string s(text);
  s += ExceptionSuffix(e);
  Emit(TLogChannel::Error, s, true);
}
void OutDebugLog(std::string_view text) { Emit(TLogChannel::Debug, text, true); }
void OutScriptLog(std::string_view text) { Emit(TLogChannel::Script, text, true); }
void OutDataLog(std::string_view text) { Emit(TLogChannel::Data, text, true); }
void OutNpcGiveLog(std::string_view text) { Emit(TLogChannel::NpcGive, text, false); }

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

void MainOutMessage(std::string_view msg) {
  // Until the main-window log exists this goes to the script channel.
  OutScriptLog(msg);
}

}  // namespace quarn
