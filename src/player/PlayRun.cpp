// The player's run, once per pass of its map's player manager: closes,
// the object messages held during the login notice, script labels due,
// ability recalculation, timers, the steps of other parts, then the
// creature's run (its message queue and timers). Each step is guarded.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/records/SmallRoutines.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

template <class F>
void RunStep(const char* sStep, const std::string& who, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TPlayObject::Run %s %s ", sStep, who.c_str()), e);
  } catch (...) {
    OutErrorLog(StrFormat("[Exception] TPlayObject::Run %s %s", sStep, who.c_str()));
  }
}

// The run's steps by number: while step n runs, the world thread's progress
// marker reads kRunMarkBase + n (the stuck-thread report names it), and its
// counter time goes to stage kRunStageBase + n of the thread's run
// statistics.
constexpr std::int32_t kRunMarkBase = 100001;
constexpr std::int32_t kRunStageBase = 100;
enum TRunStepNo : std::int32_t {
  kStepCloses,
  kStepHeld,
  kStepLabels,
  kStepTempAbils,
  kStepRecal,
  kStepTimers,
  kStepBody,
  kStepHumanDetail,
  kStepHpMpWarning,
  kStepOtherParts,
  kStepCreature,
};
// The moniter's flag of the players' runs.
constexpr int kMoniterPlayerRun = 0;

// Times the steps of one run on its world thread; the run's whole time in
// milliseconds goes to the moniter when the run ends, by whatever way.
class TRunTiming {
 public:
  explicit TRunTiming(IEnvirThread* thread) : m_thread(thread), m_stageTick(GeMilSec()), m_start(GetTickCount64()) {}
  ~TRunTiming() { AddTime(kMoniterPlayerRun, static_cast<std::int64_t>(TickSince(GetTickCount64(), m_start))); }
  TRunTiming(const TRunTiming&) = delete;
  TRunTiming& operator=(const TRunTiming&) = delete;
  void Begin(TRunStepNo n) {
    if (m_thread) m_thread->SetGrobalFlag(kRunMarkBase + n);
  }
  void End(TRunStepNo n) {
    if (m_thread) m_thread->SetFlagRunTime(kRunStageBase + n, m_stageTick);
  }
  template <class F>
  void Step(TRunStepNo n, const char* sStep, const std::string& who, F&& f) {
    Begin(n);
    RunStep(sStep, who, std::forward<F>(f));
    End(n);
  }

 private:
  IEnvirThread* m_thread;
  std::int64_t m_stageTick;
  Tick m_start;
};

}  // namespace

void TPlayObject::Run() {
  if (m_boNonePlay) return;
  TRunTiming timing(WorldThread());
  // A step that moves the player to a map of another world thread hands
  // him over: that thread runs him from then on, and this run ends.
  IEnvirThread* const owner = OwnerThread();
  auto handedOver = [this, owner] { return OwnerThread() != owner; };
  timing.Begin(kStepCloses);
  const bool closed = RunCloses();
  timing.End(kStepCloses);
  if (closed || handedOver()) return;
  const Tick now = GetTickCount64();
  if (!m_HeldMsgs.empty()) timing.Step(kStepHeld, "held", m_sUserID, [&] { ReplayHeldMsgs(); });
  if (m_boGhost || handedOver()) return;
  timing.Step(kStepLabels, "labels", m_sUserID, [&] { RunPendingLabels(now); });
  if (handedOver()) return;
  timing.Step(kStepTempAbils, "temp abilities", m_sUserID, [&] { ExpireTempAbils(GetUnixTime()); });
  timing.Step(kStepRecal, "recal", m_sUserID, [&] {
    if (!m_boRecal) return;
    m_boRecal = false;
    RecalcAbilitys(true);
    SendAbility(false);
  });
  timing.Step(kStepTimers, "timers", m_sUserID, [&] { RunTimers(now); });
  if (handedOver()) return;
  timing.Step(kStepBody, "body", m_sUserID, [&] { RunBodySecond(now); });
  if (handedOver()) return;
  timing.Step(kStepHumanDetail, "human detail", m_sUserID, [&] { RunHumanDetail(now); });
  if (handedOver()) return;
  timing.Step(kStepHpMpWarning, "hp mp warning", m_sUserID, [&] { RunHumHpMpCheck(now); });
  timing.Begin(kStepOtherParts);
  RunPlaySteps(TPlayStepKind::Run, *this);
  timing.End(kStepOtherParts);
  if (handedOver()) return;
  timing.Begin(kStepCreature);
  TAnimalObject::Run();
  // A caster who moved (a step of this run too) ends his dolls.
  if (!m_MiHunMonList.empty() && !handedOver()) RunStep("dolls", m_sUserID, [&] { CheckMiHunMonList(); });
  timing.End(kStepCreature);
}

// The object messages that came while the client read the notice, in the
// order they came, before anything queued since.
void TPlayObject::ReplayHeldMsgs() {
  std::vector<TProcessMessage> held;
  held.swap(m_HeldMsgs);
  for (TProcessMessage& m : held) {
    if (m_boGhost) break;
    Operate(m);
  }
}

void TPlayObject::RunPendingLabels(Tick now) {
  std::string sQuest, sMyLabel;
  std::vector<std::string> lst;
  bool boQuest = false, boMyGoto = false;
  {
    std::lock_guard<std::mutex> g(m_DelayLock);
    if (m_boQuest) {
      m_boQuest = false;
      boQuest = true;
      sQuest.swap(m_sQuestName);
    }
    if (m_boMyGoto) {
      m_boMyGoto = false;
      boMyGoto = true;
      sMyLabel.swap(m_sMyLabel);
    }
    lst.swap(m_lstMyLabel);
  }
  if (!OffLine()) {
    if (boQuest) {
      if (IWorldNpc* npc = ManageNpc())
        PlayerScriptHost().GotoLable(npc, this, sQuest);
      else
        FuncNpcCallEx(sQuest, {});
    }
    if (boMyGoto) FuncNpcCallEx(sMyLabel, {});
    for (const std::string& l : lst) {
      if (m_boGhost) break;
      FuncNpcCallEx(l, {});
    }
  }
  RunDelayGoto(now);
}

void TPlayObject::SetOnTimer(std::int32_t nID, std::uint32_t nRunTick, std::int32_t nRunTime) {
  for (TNpcTimer& t : m_ArrTimer)
    if (t.btID == nID) {
      t.nStartTime = GetTickCount64();
      t.nRunTick = nRunTick;
      t.nRunTime = nRunTime;
      return;
    }
  TNpcTimer t;
  t.btID = nID;
  t.nStartTime = GetTickCount64();
  t.nRunTick = nRunTick;
  t.nRunTime = nRunTime;
  m_ArrTimer.push_back(std::move(t));
}

void TPlayObject::SetOffTimer(std::int32_t nID) {
  for (std::size_t i = 0; i < m_ArrTimer.size(); ++i)
    if (m_ArrTimer[i].btID == nID) {
      m_ArrTimer[i] = std::move(m_ArrTimer.back());
      m_ArrTimer.pop_back();
      return;
    }
}

// Last to first; a timer fires once per run at most, its start advancing
// by one period so the cadence does not drift.
void TPlayObject::RunTimers(Tick now) {
  // A label that hands the player to another world thread ends the walk:
  // that thread runs the timers still due (and times them).
  IEnvirThread* const owner = OwnerThread();
  for (std::size_t i = m_ArrTimer.size(); i-- > 0;) {
    if (OwnerThread() != owner) return;
    if (i >= m_ArrTimer.size()) continue;
    TNpcTimer& t = m_ArrTimer[i];
    if (TickSince(now, t.nStartTime) < t.nRunTick) continue;
    // The period advances first: a timer that does not run on the cross
    // server neither fires nor counts there, and does not burst on return.
    t.nStartTime += t.nRunTick;
    if (m_boKuafu && !t.boKFRun) continue;
    const std::int32_t id = t.btID;
    if (t.nRunTime > 0 && --t.nRunTime == 0) {
      m_ArrTimer[i] = std::move(m_ArrTimer.back());
      m_ArrTimer.pop_back();
    }
    if (IWorldNpc* npc = ManageNpc()) {
      m_nScriptGotoCount = 0;
      // The thread is marked with the timer while its label runs, and the
      // label's time goes to the timer's total.
      IEnvirThread* const thread = WorldThread();
      std::int64_t tick = GeMilSec();
      if (thread) thread->SetFlagHumTime(id, tick);
      PlayerScriptHost().GotoLable(npc, this, "@OnTimer" + std::to_string(id));
      if (thread) thread->SetFlagHumTime(id, tick);
    }
  }
}

}  // namespace quarn
