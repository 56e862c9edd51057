#include "foundation/ThreadMonitor.h"

#include <map>
#include <mutex>
#include <vector>

#include "foundation/Log.h"

namespace quarn {
namespace {

constexpr std::int64_t kStallMs = 2000;
constexpr std::int64_t kLagShownMs = 20;
constexpr std::int64_t kDumpGapSec = 2;
constexpr const char* kRule = "-----------------------------------";
constexpr const char* kNoStack = "(stack not available: only a thread's own stack can be read)";

std::mutex g_mu;
std::map<int, TThreadWatch> g_watches;  // by handle, i.e. in order of registration
int g_next = 1;

std::int64_t Lag(const TThreadWatch& w, std::uint64_t nowMs) {
  std::int64_t t = w.pTick ? w.pTick->load(std::memory_order_relaxed) : 0;
  std::int64_t now = static_cast<std::int64_t>(nowMs);
  return now > t ? now - t : 0;
}
int Stage(const TThreadWatch& w) { return w.pStage ? w.pStage->load(std::memory_order_relaxed) : 0; }

}  // namespace

int RegisterThreadWatch(const TThreadWatch& w) {
  std::lock_guard<std::mutex> g(g_mu);
  int h = g_next++;
  g_watches[h] = w;
  return h;
}

void UnregisterThreadWatch(int handle) {
  std::lock_guard<std::mutex> g(g_mu);
  g_watches.erase(handle);
}

std::vector<TThreadWatchInfo> ThreadWatchList() {
  std::vector<TThreadWatchInfo> out;
  std::lock_guard<std::mutex> g(g_mu);
  int envir = 0;
  for (auto& [h, w] : g_watches) {
    TThreadWatchInfo i;
    if (w.kind == TWatchKind::MainRun)
      i.sName = "main-run";
    else if (w.kind == TWatchKind::Envir)
      i.sName = "envir-" + std::to_string(envir++);
    else
      i.sName = w.sName;
    i.nTid = w.nTid;
    i.nTick = w.pTick ? w.pTick->load(std::memory_order_relaxed) : 0;
    i.nStage = Stage(w);
    out.push_back(std::move(i));
  }
  return out;
}

bool CheckThreadStalls(std::uint64_t nowMs, std::int64_t nowSec, bool startReady,
                       std::int64_t& lastDumpSec) {
  std::vector<std::string> out;
  {
    std::lock_guard<std::mutex> g(g_mu);
    const TThreadWatch* main = nullptr;
    for (auto& [h, w] : g_watches)
      if (w.kind == TWatchKind::MainRun) {
        main = &w;
        break;
      }
    if (!main) return false;
    std::int64_t mainLag = Lag(*main, nowMs);
    bool slow = mainLag > kStallMs;
    for (auto& [h, w] : g_watches)
      if (&w != main && Lag(w, nowMs) > kStallMs) slow = true;
    if (!slow || !startReady || nowSec - lastDumpSec <= kDumpGapSec) return false;
    lastDumpSec = nowSec;

    if (mainLag > kLagShownMs) {
      out.push_back("---------------------线程耗时监控");
      out.push_back(std::string("Frame") + kRule + "\r\n" + kNoStack);
      out.push_back(StrFormat("MainRunThread(%lld,%d)%s\r\n%s", static_cast<long long>(mainLag),
                              Stage(*main), kRule, kNoStack));
    }
    int envirIndex = 0;
    for (auto& [h, w] : g_watches) {
      if (w.kind != TWatchKind::Envir) continue;
      std::int64_t lag = Lag(w, nowMs);
      if (lag > kLagShownMs)
        out.push_back(StrFormat("EnvirThread %d/%d(%lld) m_nGrobalFlag = %d%s\r\n%s", envirIndex, w.nNumber,
                                static_cast<long long>(lag), Stage(w), kRule, kNoStack));
      ++envirIndex;
    }
    for (auto& [h, w] : g_watches) {
      if (w.kind != TWatchKind::Worker) continue;
      std::int64_t lag = Lag(w, nowMs);
      if (lag <= kLagShownMs) continue;
      if (w.pStage)
        out.push_back(StrFormat("%s(%lld,%d)%s\r\n%s", w.sName.c_str(), static_cast<long long>(lag), Stage(w),
                                kRule, kNoStack));
      else
        out.push_back(
            StrFormat("%s(%lld)%s\r\n%s", w.sName.c_str(), static_cast<long long>(lag), kRule, kNoStack));
    }
  }
  for (auto& s : out) OutErrorLog(s);
  return true;
}

}  // namespace quarn
