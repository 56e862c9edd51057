#include "foundation/LogThrottle.h"

#include <cstdarg>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/Log.h"

namespace quarn {

namespace {

// What one kind and peer (or one kind, all peers) wrote in its window.
struct TWindow {
  Tick start = 0;
  std::size_t written = 0;
  std::uint64_t skipped = 0;  // left out since the last line written
};

struct TThrottle {
  std::mutex mu;
  std::map<std::pair<std::string, std::string>, TWindow> peers;
  std::map<std::string, TWindow, std::less<>> kinds;
};

TThrottle& Throttle() {
  static TThrottle t;
  return t;
}

// A peer's line of the shared count, once too many peers are remembered.
constexpr std::string_view kManyPeers = "(many peers)";

bool Passed(const TWindow& w, Tick now) { return now - w.start >= kLogThrottleWindowMs; }

std::string LeftOut(std::uint64_t n) {
  return StrFormat(" (%llu more like it since the last line)", static_cast<unsigned long long>(n));
}

// Forgets the peers whose window has passed and nothing left to report.
void Sweep(TThrottle& t, Tick now) {
  for (auto it = t.peers.begin(); it != t.peers.end();)
    it = (Passed(it->second, now) && it->second.skipped == 0) ? t.peers.erase(it) : std::next(it);
}

}  // namespace

void OutErrorLogFrom(std::string_view kind, std::string_view peer, std::string_view text) {
  const Tick now = GetTickCount64();
  std::uint64_t peerSkipped = 0;
  {
    TThrottle& t = Throttle();
    std::lock_guard<std::mutex> g(t.mu);
    auto key = std::make_pair(std::string(kind), std::string(peer));
    auto it = t.peers.find(key);
    if (it == t.peers.end()) {
      if (t.peers.size() >= kLogThrottleMaxPeers) Sweep(t, now);
      if (t.peers.size() >= kLogThrottleMaxPeers) key.second = std::string(kManyPeers);
      it = t.peers.try_emplace(std::move(key), TWindow{now, 0, 0}).first;
    }
    TWindow& w = it->second;
    if (Passed(w, now)) {
      w.start = now;
      w.written = 0;
    }
    auto kt = t.kinds.find(kind);
    if (kt == t.kinds.end()) kt = t.kinds.try_emplace(std::string(kind), TWindow{now, 0, 0}).first;
    TWindow& k = kt->second;
    if (Passed(k, now)) {
      k.start = now;
      k.written = 0;
    }
    if (w.written >= kLogThrottleBurst || k.written >= kLogThrottleKindBurst) {
      ++w.skipped;
      return;
    }
    ++w.written;
    ++k.written;
    peerSkipped = std::exchange(w.skipped, 0);
  }
  if (peerSkipped == 0)
    OutErrorLog(text);
  else
    OutErrorLog(std::string(text) + LeftOut(peerSkipped));
}

void OutErrorLogFromF(std::string_view kind, std::string_view peer, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = StrFormatV(fmt, ap);
  va_end(ap);
  if (text.empty()) text = std::string("Format_Err: ") + fmt;
  OutErrorLogFrom(kind, peer, text);
}

void ReportThrottledLogLines(Tick now) {
  std::vector<std::string> lines;
  {
    TThrottle& t = Throttle();
    std::lock_guard<std::mutex> g(t.mu);
    for (auto& [key, w] : t.peers) {
      if (w.skipped == 0 || !Passed(w, now)) continue;
      lines.push_back(StrFormat("%llu more error lines \"%s\" caused by %s were not written (at most %zu a minute)",
                                static_cast<unsigned long long>(w.skipped), key.first.c_str(), key.second.c_str(),
                                kLogThrottleBurst));
      w.skipped = 0;
    }
    Sweep(t, now);
    for (auto it = t.kinds.begin(); it != t.kinds.end();)
      it = Passed(it->second, now) ? t.kinds.erase(it) : std::next(it);
  }
  for (const auto& l : lines) OutErrorLog(l);
}

void ResetLogThrottle() {
  TThrottle& t = Throttle();
  std::lock_guard<std::mutex> g(t.mu);
  t.peers.clear();
  t.kinds.clear();
}

}  // namespace quarn
