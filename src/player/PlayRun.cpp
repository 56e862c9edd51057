// The player's run, once per pass of its map's player manager: closes,
// the object messages held during the login notice, script labels due,
// ability recalculation, timers, the steps of other parts, then the
// creature's run (its message queue and timers). Each step is guarded.
#include <algorithm>
#include <exception>

#include "foundation/Log.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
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

}  // namespace

void TPlayObject::Run() {
  if (m_boNonePlay) return;
  if (RunCloses()) return;
  const Tick now = GetTickCount64();
  if (!m_HeldMsgs.empty()) RunStep("held", m_sUserID, [&] { ReplayHeldMsgs(); });
  if (m_boGhost) return;
  RunStep("labels", m_sUserID, [&] { RunPendingLabels(now); });
  RunStep("temp abilities", m_sUserID, [&] { ExpireTempAbils(GetUnixTime()); });
  RunStep("recal", m_sUserID, [&] {
    if (!m_boRecal) return;
    m_boRecal = false;
    RecalcAbilitys(true);
    SendAbility(false);
  });
  RunStep("timers", m_sUserID, [&] { RunTimers(now); });
  RunStep("body", m_sUserID, [&] { RunBodySecond(now); });
  RunStep("human detail", m_sUserID, [&] { RunHumanDetail(now); });
  RunStep("hp mp warning", m_sUserID, [&] { RunHumHpMpCheck(now); });
  RunPlaySteps(TPlayStepKind::Run, *this);
  TAnimalObject::Run();
  // A caster who moved (a step of this run too) ends his dolls.
  if (!m_MiHunMonList.empty()) RunStep("dolls", m_sUserID, [&] { CheckMiHunMonList(); });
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
  for (std::size_t i = m_ArrTimer.size(); i-- > 0;) {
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
      PlayerScriptHost().GotoLable(npc, this, "@OnTimer" + std::to_string(id));
    }
  }
}

}  // namespace quarn
