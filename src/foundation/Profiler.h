#pragma once
// Diagnostic timing, written to the data channel.
//
// The profiler times numbered code spots (0..200, ids taken mod 201) per
// thread slot (a thread's order of first use mod 3) and per world-thread
// frame, keeps totals and maxima, and captures the stack of a measurement
// that took at least twice the longest seen before (after frame 5000). It
// is off until TProfilingMgr::InitProfile; while off a measurement costs one
// test. Counters are nanoseconds of the monotonic clock (GetTickNs).
//
// The moniter sums times per numbered flag within a period (AddTime) and
// prints the sums (PrintMonLog); MonNewPeriod starts the next period.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TProfiling {
  std::int64_t m_nFrameCount = 0;
  std::int64_t m_nTotalInvocation = 0;
  std::int64_t m_nTotalCounter = 0;
  std::int64_t m_nFrameCounter = 0;
  std::int64_t m_nSaveCounter = 0;
  std::int64_t m_nStackCounter = 0;
  std::int64_t m_nMaxCounter = 0;
  std::int64_t m_nDiff = 0;
  std::int32_t m_nInvocation = 0;
  std::int32_t m_nID = 0;
  std::int32_t m_nTid = 0;
  std::int32_t m_bSpotClear = 0;
  std::string m_pStackInfo;
  std::string m_sLogInfo;
  std::vector<std::int32_t> m_nMaxDiffs;
  std::int16_t m_nMaxDiffN = 0;
  std::int16_t m_bLogReady = 0;  // bit 0: capture stacks; bit 1: m_sLogInfo waits
};

class TProfilingMgr {
 public:
  static constexpr int kThreadSlots = 3;
  static constexpr int kSpots = 200;  // spots 0..200

  // Switches profiling on (logs "Prof: F_<frequency> T_3 P_200").
  static void InitProfile();
  // Switches profiling off (the counter frequency back to 0); the records stay.
  static void Stop();
  static bool Enabled();
  // Counts one frame of thread tid (entered on first use).
  static void Acc(std::uint32_t tid);
  // Logs every measured record of every slot with frames.
  static void OutContext();
  // The slot of tid, entering it when new.
  static int SlotOf(std::uint32_t tid);
  static std::int64_t FrameCount(int slot);
  // A copy of a record, for inspection.
  static TProfiling Snapshot(int slot, int spot);
  // Switches profiling off and forgets everything (tests).
  static void ResetForTest();
};

// A scoped measurement: started by the constructor, ended by the destructor.
class AutoPerform {
 public:
  // Measures spot id on thread tid; nothing while profiling is off.
  AutoPerform(int id, std::uint32_t tid, std::int64_t nLimit, bool bLogStack);
  // A measurement without a record: logs "Spot: ID=.. fun Diff[e/limit]"
  // when it took limit or more.
  AutoPerform(int id, std::string_view fun, std::int64_t limit);
  ~AutoPerform();
  AutoPerform(const AutoPerform&) = delete;
  AutoPerform& operator=(const AutoPerform&) = delete;

  bool HasContext() const { return m_slot >= 0; }
  // Times the stretch since the previous spot as sub-spot id.
  void SpotAndLog(int id, std::string_view fun, std::int64_t limit, int n1 = 0, int n2 = 0, int n3 = 0,
                  std::string_view s1 = {}, std::string_view s2 = {});

 private:
  std::int64_t nCurCounter = 0;
  int m_slot = -1;  // -1: no record
  int m_spot = 0;
  std::int64_t nStackLimit = 0;
  // The record-less form.
  int m_noCtxId = -1;
  std::string m_fun;
  std::int64_t m_limit = 0;
};

// The calling thread's OS id, the tid that measurements take.
std::uint32_t CurrentProfileTid();

// The moniter.
void AddTime(int avFlag, std::int64_t avTime);
void PrintMonLog();
void MonNewPeriod();

}  // namespace quarn
