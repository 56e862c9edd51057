/*
 * Times numbered code spots per thread slot in a fixed table of records and logs the costly ones.
 * An AutoPerform picks its record in the constructor, adds its elapsed time in the destructor, and
 * SpotAndLog times stretches in between; OutContext prints what has gathered. Each slot's mutex
 * guards its records, g_mapMu guards the thread map, and the frame counters and the on/off value
 * are atomics. Acc has to run once per frame, because a changed frame number is what restarts the
 * per-frame counters. AddTime, PrintMonLog and MonNewPeriod work on a separate table of sums under
 * g_monMu.
 */
#include "foundation/Profiler.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/Backtrace.h"
#include "foundation/Clock.h"
#include "foundation/FastDict.h"
#include "foundation/Log.h"

namespace quarn {
namespace {

// One more than kSpots because spot 200 is valid too; ids wrap modulo this 201.
constexpr int kRecords = TProfilingMgr::kSpots + 1;

struct TSlot {
  std::mutex mu;  // guards the records of this slot
  TProfiling rec[kRecords];
};

// Doubles as the on/off switch: zero means profiling is off.
std::atomic<std::int64_t> g_nFrequency{0};
std::mutex g_mapMu;
// Holds each thread's order of first use, not its slot; SlotOf takes the modulo.
TFastDict<std::uint32_t, int>* g_ThreadMapping = nullptr;  // guarded by g_mapMu
std::atomic<std::int64_t> g_nFrameCount[TProfilingMgr::kThreadSlots];
TSlot g_ContextA[TProfilingMgr::kThreadSlots];
// Counts new maxima over all slots; the number goes into m_sLogInfo.
std::atomic<std::int64_t> g_nProfCC{0};

// A total counts only while version equals g_recver. Fresh entries have version 0 and g_recver
// starts at 1, so a new entry is out of date until AddTime first touches it.
struct TMonEntry {
  std::int32_t version = 0;
  std::int64_t total = 0;
};
std::mutex g_monMu;
bool g_rec = true;
std::int32_t g_recver = 1;
std::vector<TMonEntry> cvTime;

}  // namespace

void TProfilingMgr::InitProfile() {
  {
    std::lock_guard<std::mutex> g(g_mapMu);
    if (!g_ThreadMapping) g_ThreadMapping = new TFastDict<std::uint32_t, int>();
  }
  g_nFrequency.store(1'000'000'000);
  OutDataLogF("Prof: F_%lld T_%d P_%d", static_cast<long long>(g_nFrequency.load()), kThreadSlots, kSpots);
}

// A measurement already under way has its slot and still finishes into its record.
void TProfilingMgr::Stop() { g_nFrequency.store(0); }

bool TProfilingMgr::Enabled() { return g_nFrequency.load(std::memory_order_relaxed) != 0; }

int TProfilingMgr::SlotOf(std::uint32_t tid) {
  std::lock_guard<std::mutex> g(g_mapMu);
  // The map may be missing here, since SlotOf can be called before InitProfile or after
  // ResetForTest.
  if (!g_ThreadMapping) g_ThreadMapping = new TFastDict<std::uint32_t, int>();
  int order;
  if (!g_ThreadMapping->TryGetValue(tid, order)) {
    // The count before the insertion is the new thread's order: 0, 1, 2 and so on. The fourth
    // thread has order 3 and shares slot 0 with the first, so a slot's records can mix several
    // threads.
    order = g_ThreadMapping->Count();
    g_ThreadMapping->Add(tid, order);
  }
  return order % kThreadSlots;
}

void TProfilingMgr::Acc(std::uint32_t tid) {
  if (!Enabled()) return;
  g_nFrameCount[SlotOf(tid)].fetch_add(1, std::memory_order_relaxed);
}

std::int64_t TProfilingMgr::FrameCount(int slot) {
  return slot >= 0 && slot < kThreadSlots ? g_nFrameCount[slot].load() : 0;
}

TProfiling TProfilingMgr::Snapshot(int slot, int spot) {
  // The slot is not checked: it must be 0 to 2, and spot must not be negative.
  TSlot& s = g_ContextA[slot];
  std::lock_guard<std::mutex> g(s.mu);
  return s.rec[spot % kRecords];
}

void TProfilingMgr::OutContext() {
  for (int slot = 0; slot < kThreadSlots; ++slot) {
    if (g_nFrameCount[slot].load() == 0) continue;
    // Lines are collected under the slot's lock and logged after it is released, so measuring
    // threads do not wait for the log.
    std::vector<std::string> lines;
    {
      TSlot& s = g_ContextA[slot];
      std::lock_guard<std::mutex> g(s.mu);
      for (int spot = 0; spot < kRecords; ++spot) {
        TProfiling& r = s.rec[spot];
        // Zero means the spot was never measured, or last measured before the slot's first Acc.
        if (r.m_nFrameCount == 0) continue;
        lines.push_back(StrFormat("Prof: 线程[%d_%d] ID=%d 帧=%lld 总次数=%lld 总计数=%lld 帧次数=%d 帧计数=%lld",
                                  r.m_nTid, slot, spot, static_cast<long long>(r.m_nFrameCount),
                                  static_cast<long long>(r.m_nTotalInvocation),
                                  static_cast<long long>(r.m_nTotalCounter), r.m_nInvocation,
                                  static_cast<long long>(r.m_nSaveCounter)));
        // Clearing bit 1 prints each stored maximum once; bit 0, the wish for stacks, stays set.
        if (r.m_bLogReady & 2) {
          r.m_bLogReady = static_cast<std::int16_t>(r.m_bLogReady & ~2);
          lines.push_back(r.m_sLogInfo);
        }
      }
    }
    for (auto& l : lines) OutDataLog(l);
  }
}

void TProfilingMgr::ResetForTest() {
  g_nFrequency.store(0);
  {
    std::lock_guard<std::mutex> g(g_mapMu);
    delete g_ThreadMapping;
    g_ThreadMapping = nullptr;
  }
  for (int slot = 0; slot < kThreadSlots; ++slot) {
    g_nFrameCount[slot].store(0);
    std::lock_guard<std::mutex> g(g_ContextA[slot].mu);
    for (auto& r : g_ContextA[slot].rec) r = TProfiling{};
  }
  g_nProfCC.store(0);
  std::lock_guard<std::mutex> g(g_monMu);
  g_rec = true;
  g_recver = 1;
  cvTime.clear();
}

AutoPerform::AutoPerform(int id, std::uint32_t tid, std::int64_t nLimit, bool bLogStack) {
  // Leaving m_slot at -1 turns SpotAndLog and the destructor into no-ops, even if profiling is
  // switched on meanwhile.
  if (!TProfilingMgr::Enabled()) return;
  nCurCounter = GetTickNs();
  m_slot = TProfilingMgr::SlotOf(tid);
  // The second modulo brings negative ids into range: -1 gives -1 + 201 = 200, while 201 gives 0.
  m_spot = ((id % kRecords) + kRecords) % kRecords;
  nStackLimit = nLimit;
  TSlot& s = g_ContextA[m_slot];
  std::lock_guard<std::mutex> g(s.mu);
  TProfiling& r = s.rec[m_spot];
  r.m_nID = m_spot;
  r.m_nTid = static_cast<std::int32_t>(tid);
  if (bLogStack) r.m_bLogReady = static_cast<std::int16_t>(r.m_bLogReady | 1);
  std::int64_t frame = g_nFrameCount[m_slot].load(std::memory_order_relaxed);
  // The first measurement of a spot in a new frame restarts its per-frame count and time; the
  // totals run on.
  bool changed = r.m_nFrameCount != frame;
  r.m_nFrameCount = frame;
  r.m_nDiff = 0;
  // The destructor takes its start from here, because SpotAndLog moves nCurCounter forward.
  r.m_nStackCounter = nCurCounter;
  if (changed) {
    r.m_nInvocation = 0;
    r.m_nFrameCounter = 0;
  }
  ++r.m_nTotalInvocation;
  ++r.m_nInvocation;
}

// Works while profiling is off too. m_slot stays -1, so SpotAndLog does nothing, and a negative id
// makes the destructor silent as well.
AutoPerform::AutoPerform(int id, std::string_view fun, std::int64_t limit)
    : nCurCounter(GetTickNs()), m_noCtxId(id), m_fun(fun), m_limit(limit) {}

AutoPerform::~AutoPerform() {
  if (m_noCtxId >= 0) {
    std::int64_t elapsed = GetTickNs() - nCurCounter;
    if (elapsed >= m_limit)
      OutDataLogF("Spot: ID=%d %s Diff[%lld/%lld]", m_noCtxId, m_fun.c_str(), static_cast<long long>(elapsed),
                  static_cast<long long>(m_limit));
    return;
  }
  if (m_slot < 0) return;
  TSlot& s = g_ContextA[m_slot];
  std::lock_guard<std::mutex> g(s.mu);
  TProfiling& r = s.rec[m_spot];
  std::int64_t elapsed = GetTickNs() - r.m_nStackCounter;
  // From here on the field holds the duration instead of the start time.
  r.m_nStackCounter = elapsed;
  r.m_nFrameCounter += elapsed;
  r.m_nSaveCounter = r.m_nFrameCounter;
  // The maximum moves only in this branch, so each new one is at least double the last: after 3
  // ms, a run of 5 ms changes nothing and one of 6 ms is stored. With the maximum still 0, passing
  // nStackLimit is enough.
  if (r.m_nFrameCount > 5000 && elapsed > nStackLimit && elapsed >= 2 * r.m_nMaxCounter) {
    long long cc = g_nProfCC.fetch_add(1) + 1;
    if (r.m_bLogReady & 1) {
      std::string st = CurrentStackText(2);
      // An empty stack text leaves the previously captured one in place.
      if (!st.empty()) r.m_pStackInfo = std::move(st);
    }
    r.m_nMaxCounter = elapsed;
    r.m_sLogInfo = StrFormat("最大栈次=%lld 帧=%lld 总次数=%lld 帧次数=%d 帧计数=%lld 最大计数=%lld %s", cc,
                             static_cast<long long>(r.m_nFrameCount), static_cast<long long>(r.m_nTotalInvocation),
                             r.m_nInvocation, static_cast<long long>(r.m_nSaveCounter),
                             static_cast<long long>(r.m_nMaxCounter), r.m_pStackInfo.c_str());
    // Tells OutContext that m_sLogInfo waits. A further maximum before then overwrites the text.
    r.m_bLogReady = static_cast<std::int16_t>(r.m_bLogReady | 2);
  }
  r.m_nTotalCounter += elapsed;
}

void AutoPerform::SpotAndLog(int id, std::string_view fun, std::int64_t limit, int n1, int n2, int n3,
                             std::string_view s1, std::string_view s2) {
  if (m_slot < 0 || id < 0 || id > 0x7FF0) return;
  std::string line;
  {
    TSlot& s = g_ContextA[m_slot];
    std::lock_guard<std::mutex> g(s.mu);
    TProfiling& r = s.rec[m_spot];
    std::int64_t now = GetTickNs();
    r.m_nDiff = now - nCurCounter;
    // Moved on even when the stretch is below the limit, so the next call times only its own
    // stretch.
    nCurCounter = now;
    if (r.m_nDiff < limit) return;
    if (id >= r.m_nMaxDiffN) {
      // Grows to the next multiple of 16 above id: id 20 gives 16 + 16 = 32 entries. Existing
      // maxima are kept.
      r.m_nMaxDiffN = static_cast<std::int16_t>((id / 16) * 16 + 16);
      r.m_nMaxDiffs.resize(static_cast<std::size_t>(r.m_nMaxDiffN), 0);
    }
    // Once more than 50000 frames have passed since the last clearing, the maxima are forgotten,
    // so slow stretches below an old maximum get logged again.
    if (r.m_bSpotClear + 50000 < r.m_nFrameCount) {
      r.m_bSpotClear = static_cast<std::int32_t>(r.m_nFrameCount);
      std::fill(r.m_nMaxDiffs.begin(), r.m_nMaxDiffs.end(), 0);
      OutDataLog("Spot: Clear");
    }
    std::int32_t& mx = r.m_nMaxDiffs[static_cast<std::size_t>(id)];
    if (r.m_nDiff > mx) {
      // The maxima are 32-bit nanoseconds, capped at about 2.1 seconds. A longer stretch always
      // exceeds the cap and is therefore logged each time.
      mx = static_cast<std::int32_t>(std::min<std::int64_t>(r.m_nDiff, INT32_MAX));
      line = StrFormat(
          "Spot: 线程[%d_%d] ID=%d_%d %.*s 帧=%lld 总次数=%lld 帧次数=%d Diff[%lld/%lld] %d %d %d %.*s %.*s",
          r.m_nTid, m_slot, r.m_nID, id, static_cast<int>(fun.size()), fun.data(),
          static_cast<long long>(r.m_nFrameCount), static_cast<long long>(r.m_nTotalInvocation), r.m_nInvocation,
          static_cast<long long>(r.m_nDiff), static_cast<long long>(limit), n1, n2, n3, static_cast<int>(s1.size()),
          s1.data(), static_cast<int>(s2.size()), s2.data());
    }
  }
  if (!line.empty()) OutDataLog(line);
}

void AddTime(int avFlag, std::int64_t avTime) {
  if (avFlag < 0) return;
  std::lock_guard<std::mutex> g(g_monMu);
  if (!g_rec) return;
  // Grows by at least 1000 entries: on an empty table flag 5 gives 1000 entries and flag 1500
  // gives 1501.
  if (static_cast<std::size_t>(avFlag) >= cvTime.size())
    cvTime.resize(std::max(cvTime.size() + 1000, static_cast<std::size_t>(avFlag) + 1));
  TMonEntry& e = cvTime[static_cast<std::size_t>(avFlag)];
  e.total += avTime;
  if (e.version != g_recver) {
    e.total = 0;
    e.version = g_recver;
  }
}

void PrintMonLog() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> g(g_monMu);
    // Entries from earlier periods are skipped, as are sums below 10000. The rest print in units
    // of 10000, so 25000 shows as 2.
    for (std::size_t f = 0; f < cvTime.size(); ++f)
      if (cvTime[f].version == g_recver && cvTime[f].total / 10000 > 0)
        lines.push_back(StrFormat(" moniter %d , %lld ", static_cast<int>(f),
                                  static_cast<long long>(cvTime[f].total / 10000)));
  }
  for (auto& l : lines) OutDataLog(l);
}

void MonNewPeriod() {
  std::lock_guard<std::mutex> g(g_monMu);
  // Outdates every entry at once without touching the table.
  ++g_recver;
}

std::uint32_t CurrentProfileTid() {
  // The system call runs once per thread; later calls return the stored id.
  thread_local const std::uint32_t tid = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  return tid;
}

}  // namespace quarn
