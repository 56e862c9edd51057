// The creature's tick: the message pump with its time limit, then the fixed
// stages with their progress markers. Five blocks are fenced: an exception
// there is logged and skips only the rest of its own block.
#include <cstdlib>
#include <exception>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {


bool CretTickPassed(Tick now, std::int64_t last, std::int64_t interval) {
  // A stored tick later than now is not yet due.
  if (last > 0 && static_cast<Tick>(last) > now) return false;
  return static_cast<std::int64_t>(now) - last > interval;
}

namespace {

// The high-resolution counter of the pump, in 10 MHz units.
std::int64_t PerfCounter() { return GetTickNs() / 100; }

template <class F>
void Fenced(const char* text, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    OutErrorLog(text, e);
  } catch (...) {
    OutErrorLog(text);
  }
}


}  // namespace

void TBaseObject::SetRunMark(std::int32_t nMark) {
  if (IEnvirThread* t = WorldThread()) t->SetGrobalFlag(nMark);
}

namespace {
// The progress markers of one tick go to the thread the tick runs on.
struct TRunMarks {
  IEnvirThread* t;
  void operator()(std::int32_t n) const {
    if (t) t->SetGrobalFlag(n);
  }
};
}  // namespace

void TBaseObject::Run() {
  // Only the world thread of the creature's map runs it; from any other
  // thread the tick does nothing at all.
  // (Asked of its owner: another thread never reads the creature's map.)
  IEnvirThread* world = HomeThread();
  TThreadPool* home = world ? world->WorkerPool() : nullptr;
  if (home == nullptr || TThreadPool::CurrentPool() != home) return;
  TRunTickState st;
  st.now = GetTickCount64();
  const TRunMarks mark{world};
  mark(RUN_MARK_START);
  if (!RunMessagePump(st)) return;
  mark(300001);
  if (RunMirrorEnd()) return;
  mark(300002);
  RunTasksBuffsHome(st);
  mark(300003);
  RunChecks500(st);
  mark(300004);
  RunChecks1000(st);
  mark(300005);
  RunSuperMan(st);
  mark(300006);
  RunNameColorEnd(st);
  Fenced("[Exception] TBaseObject::Run 1", [&] {
    mark(300007);
    RunRecoveryGate(st);
    mark(300008);
    RunIcons(st);
    mark(300009);
    RunDeathRecovery(st);
  });
  Fenced("[Exception] TBaseObject::Run 2", [&] {
    mark(300010);
    RunGradualHealing(st);
    mark(300011);
    RunHealthLoss(st);
  });
  Fenced("[Exception] TBaseObject::Run 1", [&] {
    mark(300012);
    RunStatusTimers(st);
    mark(300013);
    RunAbilityBonuses(st);
    mark(300014);
    RunTimedValues(st);
  });
  mark(300015);
  RunMasterChecks(st);
  mark(300016);
  RunMasterGone(st);
  mark(300017);
  RunSlaveList(st);
  mark(300018);
  RunCrazyMode(st);
  mark(300019);
  RunShowHP(st);
  mark(300020);
  RunTargetFocus(st);
  mark(300021);
  RunSlaveRoyalty(st);
  mark(300022);
  RunSharedCell(st);
  Fenced("[Exception] TBaseObject::Run 2", [&] { RunPoison(st); });
  mark(300024);
  RunBodyColorEnd(st);
  mark(300025);
  ClearLastHiter();
  mark(300026);
  RunHpMpNotify(st);
  mark(300027);
  ProcSkillAddHP(st.now);
  mark(RUN_MARK_END);
}

bool TBaseObject::RunMessagePump(TRunTickState& st) {
  // The tick runs on the owner's thread (Run checked it): an empty queue
  // needs no lock and no look-up.
  if (uMsg->Count() == 0) return true;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t limit = (cfg ? cfg->dwHumanGetMsgTime : 30) * 10000;
  IEnvirThread* thread = WorldThread();
  CretHandOverReset();
  TProcessMessage msg;
  for (;;) {
    try {
      bool boThread = false;
      if (!uMsg->GetMessage(msg, 1, boThread)) return !boThread;
      const std::int64_t t0 = PerfCounter();
      Operate(msg);
      if (CretHandedOver(this)) return false;  // it belongs to another world thread now
      ++st.nMsgCount;
      const std::int64_t dt = PerfCounter() - t0;
      if (dt > limit) {
        OutDataLogF(">>>>>>>>>TBaseObject.Run%s, %lld,%lld,%lld [%d-%lld]", m_sCharName.c_str(),
                    static_cast<long long>(dt), static_cast<long long>(limit / 10000),
                    static_cast<long long>(st.nMsgCount), msg.wIdent, static_cast<long long>(msg.wParam));
        return true;
      }
      if (thread && msg.wIdent >= 0 && msg.wIdent < 60000)
        thread->AddMsgTime(msg.wIdent, static_cast<std::uint32_t>(dt));
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TBaseObject::Run 0", e);
      return true;
    } catch (...) {
      OutErrorLog("[Exception] TBaseObject::Run 0");
      return true;
    }
  }
}

bool TBaseObject::RunMirrorEnd() {
  if (m_PEnvir == nullptr || !m_PEnvir->m_boMirror || !m_PEnvir->m_boEnd || IsPlayerCharacter()) return false;
  TBaseObject* master = ValidCret(m_Master) ? m_Master.Get() : nullptr;
  if (master && master->IsPlayerCharacter() && master->m_PEnvir && !m_boStickMode)
    SpaceMove(master->m_sMapName, master->m_nCurrX, master->m_nCurrY, 1100, false, 0);
  else
    MakeGhost();
  return true;
}

void TBaseObject::RunTasksBuffsHome(TRunTickState& st) {
  if (!m_TimesTask->Idle()) m_TimesTask->Run();
  if (m_Buff) m_Buff->Run();
  if (m_boGoMonHome) RunGoHome(st);
}

void TBaseObject::RunGoHome(TRunTickState& st) {
  if (!CretTickPassed(st.now, static_cast<std::int64_t>(m_dwCheckHomeTick), 1000)) return;
  m_dwCheckHomeTick = st.now;
  if (m_nGoMonHomeX <= 0 || m_nGoMonHomeY <= 0) return;
  if (std::abs(m_nCurrX - m_nGoMonHomeX) < m_btHomeRate && std::abs(m_nCurrY - m_nGoMonHomeY) < m_btHomeRate) return;
  if (Getm_TargetCret()) DelTargetCreat(nullptr);
  if (CheckMon()) {
    SetGoingHome();
    SetTargetXY(m_nGoMonHomeX, m_nGoMonHomeY);
    return;
  }
  if (m_PEnvir) m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
  m_nCurrX = m_nGoMonHomeX;
  m_nCurrY = m_nGoMonHomeY;
  OnPosChange(1, -1);
  if (m_PEnvir) m_PEnvir->AddToMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this, 0);
  uMsg->SendRefMsg(RM_SeizeDragonMove, 0, 0, m_nCurrX, m_nCurrY, "", m_btDirection);
  uMsg->SendRefMsg(RM_DISAPPEAR, 0, 0, 0, 0, "");
}

}  // namespace quarn
