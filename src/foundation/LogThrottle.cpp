/*
 * Limits how many lines a source may write, counting by kind of line, by source and by channel.
 * Scopes on a thread's stack name the current source; the log entry points ask CurrentLogSource
 * for it and then AdmitThrottledLine for a verdict. The counts sit in one table behind a mutex.
 * What a kind left out is summed up in one report line, made when its window has passed and
 * written after the mutex is released.
 */
#include "foundation/LogThrottle.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarn {

namespace {

// The innermost scope on this thread. Scopes link back through m_prev, so they must end in reverse
// order on the thread that opened them.
thread_local const TLogSourceScope* t_scope = nullptr;

// What one source wrote of a kind in the kind's window.
struct TSource {
  std::size_t written = 0;
  std::uint64_t skipped = 0;
};

// One kind of line in its window.
struct TKind {
  TLogChannel channel = TLogChannel::Error;
  Tick start = 0;
  std::string sample;          // the text of its first line, shortened
  std::size_t firstLines = 0;  // sources that wrote their first line
  std::size_t repeats = 0;     // lines past a source's first
  std::uint64_t skipped = 0;   // lines left out
  std::uint64_t unnamed = 0;   // of them, from sources past kLogThrottleMaxPeers
  std::unordered_map<std::string, TSource> sources;
};

// Every kind of a channel together, in its short window.
struct TTotal {
  Tick start = 0;
  std::size_t written = 0;
  bool started = false;
};

struct TThrottle {
  std::mutex mu;
  // std::less<> lets a kind be looked up by string_view without building a string first.
  std::map<std::string, TKind, std::less<>> kinds;
  TTotal totals[static_cast<int>(TLogChannel::Count)];
};

TThrottle& Throttle() {
  static TThrottle t;
  return t;
}

constexpr std::size_t kSampleBytes = 100;
constexpr std::size_t kReportSources = 3;

bool Passed(Tick start, Tick now, Tick window) { return now - start >= window; }

// At most kSampleBytes of the text, not cutting a UTF-8 character.
std::string Sample(std::string_view text) {
  if (text.size() <= kSampleBytes) return std::string(text);
  // text[n] is the first byte left out. If it continues a character, the cut moves back to that
  // character's lead byte: a three-byte character at bytes 99 to 101 gives a cut at 99.
  std::size_t n = kSampleBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "…";
}

struct TReport {
  TLogChannel channel;
  std::string line;
};

// The line that says what a kind left out in its window (none when nothing).
bool ReportOf(const TKind& k, Tick now, TReport& out) {
  if (k.skipped == 0) return false;
  // Points at the keys inside k.sources, so the report must be finished before the kind is reset
  // or erased.
  std::vector<std::pair<std::uint64_t, const std::string*>> most;
  std::size_t losers = 0;
  for (const auto& [peer, s] : k.sources) {
    if (s.skipped == 0) continue;
    ++losers;
    most.emplace_back(s.skipped, &peer);
  }
  const std::size_t shown = std::min(most.size(), kReportSources);
  // Puts the largest losers first and orders equal counts by name, so the choice does not depend
  // on the hash map's order.
  std::partial_sort(most.begin(), most.begin() + static_cast<std::ptrdiff_t>(shown), most.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && *a.second < *b.second); });
  std::string from = StrFormat("from %zu sources", losers);
  if (shown > 0) {
    from += "; most from ";
    for (std::size_t i = 0; i < shown; ++i)
      from += (i ? ", " : "") + *most[i].second + StrFormat(" (%llu)", static_cast<unsigned long long>(most[i].first));
  }
  if (k.unnamed > 0)
    from += StrFormat("; %llu from sources past the %zu remembered", static_cast<unsigned long long>(k.unnamed),
                      kLogThrottleMaxPeers);
  out.channel = k.channel;
  out.line = StrFormat("%llu more lines like \"%s\" were not written in the last %llu s (%s; a source writes at most "
                       "%zu such lines a minute)",
                       static_cast<unsigned long long>(k.skipped), k.sample.c_str(),
                       static_cast<unsigned long long>((now - k.start) / 1000), from.c_str(), kLogThrottleBurst);
  return true;
}

void Write(const std::vector<TReport>& reports) {
  // The throttle's own lines are never held back.
  TLogSourceScope own(kLogUnthrottled);
  for (const TReport& r : reports) {
    switch (r.channel) {
      case TLogChannel::Debug: OutDebugLog(r.line); break;
      case TLogChannel::Script: OutScriptLog(r.line); break;
      // Channels without a case of their own report to the error log.
      default: OutErrorLog(r.line); break;
    }
  }
}

}  // namespace

TLogSourceScope::TLogSourceScope(std::string_view source) : m_prev(t_scope), m_source(source), m_throttled(true) {
  t_scope = this;
}
TLogSourceScope::TLogSourceScope(std::string_view source, TLogErrorsOnly)
    : m_prev(t_scope), m_source(source), m_throttled(true), m_errorsOnly(true) {
  t_scope = this;
}
TLogSourceScope::TLogSourceScope(std::string_view source, TLogHandedOn)
    : m_prev(t_scope), m_source(source), m_throttled(true), m_handsOn(true) {
  t_scope = this;
}
TLogSourceScope::TLogSourceScope(TLogUnthrottled) : m_prev(t_scope), m_throttled(false) { t_scope = this; }
TLogSourceScope::TLogSourceScope(const TLogParty* party)
    : m_prev(t_scope),
      m_source(party ? std::string_view(party->source) : std::string_view()),
      m_throttled(party != nullptr),
      m_handsOn(party != nullptr),
      m_open(party != nullptr) {
  // A null party leaves t_scope alone, so the surrounding scope stays in force; the destructor
  // tests m_open to match.
  if (m_open) t_scope = this;
}
TLogSourceScope::~TLogSourceScope() {
  if (m_open) t_scope = m_prev;
}

std::shared_ptr<const TLogParty> CurrentLogParty() {
  if (!t_scope || !t_scope->m_throttled || !t_scope->m_handsOn) return nullptr;
  // Built at the first request and kept in the scope, so later calls share one object and a scope
  // that hands nothing on costs no allocation.
  if (!t_scope->m_party) t_scope->m_party = std::make_shared<const TLogParty>(TLogParty{std::string(t_scope->m_source)});
  return t_scope->m_party;
}

bool CurrentLogSource(TLogChannel channel, std::string_view& source) {
  // The innermost scope alone decides: an unthrottled one inside a party's scope lifts the
  // throttle until it ends.
  if (!t_scope || !t_scope->m_throttled) return false;
  if (channel != TLogChannel::Error && channel != TLogChannel::Debug && channel != TLogChannel::Script) return false;
  if (t_scope->m_errorsOnly && channel != TLogChannel::Error) return false;
  source = t_scope->m_source;
  return true;
}

// Judges one line and records the verdict. Windows are opened by the first line that needs them,
// and an expired kind is reported and restarted before the new line is counted.
bool AdmitThrottledLine(TLogChannel channel, std::string_view kind, std::string_view peer, std::string_view text) {
  const Tick now = GetTickCount64();
  std::vector<TReport> reports;
  bool admit = false;
  {
    TThrottle& t = Throttle();
    std::lock_guard<std::mutex> g(t.mu);
    const int ci = static_cast<int>(channel);
    // A channel value outside the enum's range is counted in the first slot rather than indexing
    // past the array.
    TTotal& total = t.totals[ci >= 0 && ci < static_cast<int>(TLogChannel::Count) ? ci : 0];
    if (!total.started || Passed(total.start, now, kLogThrottleTotalWindowMs)) {
      total.started = true;
      total.start = now;
      total.written = 0;
    }
    auto kt = t.kinds.find(kind);
    if (kt == t.kinds.end()) {
      kt = t.kinds.try_emplace(std::string(kind)).first;
      kt->second.channel = channel;
      kt->second.start = now;
      kt->second.sample = Sample(text);
    }
    TKind& k = kt->second;
    if (Passed(k.start, now, kLogThrottleWindowMs)) {
      TReport r;
      if (ReportOf(k, now, r)) reports.push_back(std::move(r));
      // Starting afresh also forgets the sources, so each of them has a first line again in the
      // new window.
      k = TKind{};
      k.channel = channel;
      k.start = now;
      k.sample = Sample(text);
    }
    auto st = k.sources.find(std::string(peer));
    if (st == k.sources.end()) {
      // Bounds the memory a kind can take. A new source beyond the limit is refused outright and
      // counted without its name; sources already remembered carry on.
      if (k.sources.size() >= kLogThrottleMaxPeers) {
        ++k.skipped;
        ++k.unnamed;
      } else {
        st = k.sources.try_emplace(std::string(peer)).first;
      }
    }
    if (st != k.sources.end()) {
      TSource& s = st->second;
      const bool first = s.written == 0;
      // Three limits must all allow the line: the source's own, the kind's and the channel's.
      // First lines and repeats draw on separate allowances of the kind, so a source that repeats
      // itself cannot use up the room for others' first lines. A source refused its first line
      // keeps `written` at 0, and its next line is judged as a first one again.
      admit = s.written < kLogThrottleBurst &&
              (first ? k.firstLines < kLogThrottleKindSources : k.repeats < kLogThrottleKindBurst) &&
              total.written < kLogThrottleTotalBurst;
      if (admit) {
        ++s.written;
        ++(first ? k.firstLines : k.repeats);
        ++total.written;
      } else {
        ++s.skipped;
        ++k.skipped;
      }
    }
  }
  // Written after the lock is gone, so other threads' verdicts do not wait for the sink.
  if (!reports.empty()) Write(reports);
  return admit;
}

void OutErrorLogFrom(std::string_view kind, std::string_view peer, std::string_view text) {
  if (!AdmitThrottledLine(TLogChannel::Error, kind, peer, text)) return;
  // The line is already admitted; inside a party's scope OutErrorLog would otherwise count it
  // again under this place in the code.
  TLogSourceScope own(kLogUnthrottled);
  OutErrorLog(text);
}

void OutErrorLogFromF(std::string_view kind, std::string_view peer, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = StrFormatV(fmt, ap);
  va_end(ap);
  // StrFormatV returns empty text on failure, and an empty line would be dropped as blank.
  if (text.empty()) text = std::string("Format_Err: ") + fmt;
  OutErrorLogFrom(kind, peer, text);
}

// Reports and removes the kinds whose window has passed. A kind that has gone quiet gets its
// report through this call alone, since AdmitThrottledLine looks just at the kind it is given; the
// removal also keeps the table from growing. `now` must come from the same tick as GetTickCount64.
void ReportThrottledLogLines(Tick now) {
  std::vector<TReport> reports;
  {
    TThrottle& t = Throttle();
    std::lock_guard<std::mutex> g(t.mu);
    for (auto it = t.kinds.begin(); it != t.kinds.end();) {
      if (!Passed(it->second.start, now, kLogThrottleWindowMs)) {
        ++it;
        continue;
      }
      TReport r;
      if (ReportOf(it->second, now, r)) reports.push_back(std::move(r));
      it = t.kinds.erase(it);
    }
  }
  Write(reports);
}

// Drops the counts without reporting them; open scopes are not affected.
void ResetLogThrottle() {
  TThrottle& t = Throttle();
  std::lock_guard<std::mutex> g(t.mu);
  t.kinds.clear();
  for (TTotal& total : t.totals) total = TTotal{};
}

}  // namespace quarn
