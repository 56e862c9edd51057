/*
 * Runs the cart's tick: Run handles queued messages, then CarLogic settles expiry, death and the
 * bond with the master before Movement and the status timers act. The master is known twice, as
 * the pointer m_Master used for following and as the account m_MasterUserID, which finds him again
 * once the pointer was dropped. m_naimX and m_naimY hold a journey's goal, m_RunPath its route as
 * packed cells, and m_nTargetX and m_nTargetY the cell being walked to. A master who may live on
 * another world thread is changed through RunOnOwnerThread; he is touched directly only after a
 * same-thread test.
 */
#include "monsters/CarMonster.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/PathFind.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

// The signed result makes a tick ahead of now a negative age, which counts as not yet elapsed
// instead of wrapping to a huge one.
std::int64_t CarSince(Tick now, std::int64_t tick) { return static_cast<std::int64_t>(now) - tick; }
// The mask keeps a negative y out of the x half: (3, 5) packs to 0x00030005.
std::int32_t CarPackCell(std::int32_t x, std::int32_t y) { return (x << 16) | (y & 0xFFFF); }
std::int32_t CarCellX(std::int32_t p) { return p >> 16; }
// The 16-bit cast brings the sign back, so 0xFFFF reads as -1; both coordinates must fit a signed
// 16-bit number.
std::int32_t CarCellY(std::int32_t p) { return static_cast<std::int16_t>(p & 0xFFFF); }

bool CarLive(const TBaseObject* o) { return o && ValidCret(o); }

}  // namespace

TCarMonster::TCarMonster(std::int32_t nRace) : TMonster(nRace) {
  m_nViewRange = 9;
  m_boStop = false;
  m_btCarType = 1;
  m_nRunTime = 100;
  // An X of -1 means no goal here and no next cell in m_nTargetX.
  m_naimX = -1;
  m_nTargetX = -1;
  m_nLostRange = 11;
  m_nType = kDartCarKind;
  m_boCarLiveAtMasterOffLine = true;
}

TCarMonster::~TCarMonster() = default;

// Only stores the goal. Emptying the old route is what makes Movement ask for a new one on a later
// walk step.
void TCarMonster::SetPathGoal(std::int32_t nX, std::int32_t nY, bool boRunPathing) {
  m_naimX = nX;
  m_naimY = nY;
  m_RunPath.clear();
  m_RunPathIndex = 0;
  m_boRunPathing = boRunPathing;
}

// The player found may be on another map or thread, so callers test that or post their work before
// reading more of him.
TBaseObject* TCarMonster::MasterByAccount() const {
  if (m_MasterUserID.empty()) return nullptr;
  TBaseObject* p = CreatureDeathWorld().PlayerByAccount(m_MasterUserID);
  return CarLive(p) ? p : nullptr;
}

// The master's side runs on the master's world thread (at once when it is
// this one): the cart never changes a player of another thread.
void TCarMonster::MasterLabel(TBaseObject* master, const char* sLabel) {
  if (!CarLive(master)) return;
  // The label is copied into the closure because the call may run after sLabel has gone.
  master->RunOnOwnerThread([label = std::string(sLabel)](TBaseObject* m) {
    if (IPlayerCore* pc = m->PlayerCore()) pc->FuncNpcCall(label);
  });
}

void TCarMonster::LetGoOfMaster(TBaseObject* master) {
  if (!CarLive(master)) return;
  const TBaseObject* self = this;  // compared only
  master->RunOnOwnerThread([self](TBaseObject* m) {
    // A player who has meanwhile been given another cart keeps that one, since his mark no longer
    // equals this address.
    if (IPlayerCore* pc = m->PlayerCore(); pc && pc->ObjCar() == self) pc->SetObjCar(nullptr);
  });
}

// The lookup goes by account because CarLogic clears m_Master before it makes a masterless cart a
// ghost.
void TCarMonster::MakeGhost() {
  LetGoOfMaster(MasterByAccount());
  TMonster::MakeGhost();
}

void TCarMonster::Run() {
  // Only the world thread of the cart's map runs it.
  IEnvirThread* world = HomeThread();
  TThreadPool* home = world ? world->WorkerPool() : nullptr;
  if (home == nullptr || TThreadPool::CurrentPool() != home) return;
  TRunTickState st;
  // One reading of the clock serves the whole tick, so its timers agree with each other.
  st.now = GetTickCount64();
  // The thread's debug stages 40 to 45, each measured from the one before.
  TCarStages stages{dynamic_cast<TEnvirThread*>(world), GetTickNs()};
  try {
    // A false result ends the tick, while an exception is only logged and the cart logic still
    // runs.
    if (!RunMessagePump(st)) return;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TCarMonster::Run 0: ", e);
  }
  stages.Mark(0);
  try {
    CarLogic(st, stages);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TCarMonster::Run 1: ", e);
  }
}

void TCarMonster::TCarStages::Mark(int n) {
  static const char* const kNames[] = {"40.TCarMonster.Run0 Operate", "41.TCarMonster.Run1 Operate",
                                       "42.TCarMonster.Run2 Operate", "43.TCarMonster.Run3 Operate",
                                       "44.TCarMonster.Run4 Operate", "45.TCarMonster.Run5 Operate"};
  // The thread is null when the world is not a TEnvirThread, and the range test keeps n inside the
  // six names.
  if (thread && n >= 0 && n < 6) thread->DoDebugInfo(kCarFirstDebugStage + n, kNames[n], begin);
}

void TCarMonster::CarLogic(TRunTickState& st, TCarStages& stages) {
  const Tick now = st.now;
  // The flag is cleared before Die, so an exception thrown there does not repeat the kill on the
  // next tick.
  if (m_boKill) {
    m_boKill = false;
    Die();
  }
  // The limit itself still counts as alive: with m_nAliveTime 1000 the cart is lost at 1001. The
  // test comes before the death check, so an expired dead cart does not wait out its ghost delay.
  if (m_nAliveTime > 0 && m_nAliveTime < GetUnixTime()) {
    if (TBaseObject* master = MasterByAccount()) {
      MasterLabel(master, "@LoserCar");
      master->RunOnOwnerThread([](TBaseObject* m) {
        if (IPlayerCore* pc = m->PlayerCore()) pc->SetObjCar(nullptr);
      });
    }
    MakeGhost();
    return;
  }
  if (m_boDeath) {
    if (CarSince(now, m_dwDeathTick) > kGhostAfterDeathMs) MakeGhost();
    return;
  }
  // Death by HP frees the player's cart mark at once instead of when the body becomes a ghost.
  if (Abil().m_WAbil.HP < 1) {
    Die();
    if (TBaseObject* master = MasterByAccount())
      master->RunOnOwnerThread([](TBaseObject* m) {
        if (IPlayerCore* pc = m->PlayerCore()) pc->SetObjCar(nullptr);
      });
    return;
  }
  stages.Mark(1);
  // The master: lost, kept, or found again.
  if (CarLive(m_Master)) {
    TBaseObject* master = m_Master;
    // A master on another world thread is on another map; nothing else of
    // him is read here.
    const bool away = !SameThreadAs(master);
    // The order matters: for a master on another thread the left side settles it and his map is
    // not read.
    const bool otherMap = away || master->m_PEnvir != m_PEnvir;
    // Type 1 gives up a master who changes map. Type 2 keeps the pointer, but stands still while
    // he is on another thread because Movement is then skipped.
    if ((!away && (master->m_boDeath || master->m_boGhost)) || (m_btCarType == 1 && otherMap)) {
      if (otherMap) MasterLabel(master, "@LeaveDart");
      m_Master = nullptr;
      if (!m_boCarLiveAtMasterOffLine) {
        MakeGhost();
        return;
      }
    } else if (IPlayerCore* pc = away ? nullptr : master->PlayerCore(); pc && !CarLive(pc->ObjCar())) {
      pc->SetObjCar(this);
    }
  } else {
    // The stale pointer goes first; the account then restores the bond once the player is on this
    // thread and map with his login notice done.
    m_Master = nullptr;
    if (TBaseObject* p = MasterByAccount()) {
      IPlayerCore* pc = p->PlayerCore();
      if (pc && SameThreadAs(p) && pc->LoginNoticeDone() && p->m_PEnvir == m_PEnvir) {
        m_Master = p;
        m_rootOwner = p;
        pc->SetObjCar(this);
        MasterLabel(p, "@CarFindMaster");
        // Dropping m_Master leaves the slave list alone, so a cart that finds its master again may
        // still be in it and must not be added twice.
        if (std::find(p->m_SlaveList.begin(), p->m_SlaveList.end(), this) == p->m_SlaveList.end())
          p->m_SlaveList.push_back(this);
      }
    }
  }
  stages.Mark(2);
  if (CarLive(m_Master) && SameThreadAs(m_Master)) Movement(now);
  stages.Mark(3);
  StatusTimers(now);
  // The full-body colour ends as on every creature.
  RunBodyColorEnd(st);
  stages.Mark(4);
  // The time moves on even without a live master, so the label goes out at most once per
  // kFightNoticeMs.
  if (m_boFightFlag && CarSince(now, m_FightToMaster.nTime) > kFightNoticeMs) {
    m_FightToMaster.nTime = static_cast<std::int64_t>(now);
    if (CarLive(m_Master)) MasterLabel(m_Master, "@DartCarAttacked");
  }
  stages.Mark(5);
}

// Needs a live m_Master on this thread, which CarLogic checks; his fields are read here without
// another test.
void TCarMonster::Movement(Tick now) {
  // Walk rhythm: the cart moves on its walk steps only.
  if (m_boWalkWaitLocked && CarSince(now, m_dwWalkWaitTick) > m_dwWalkWait) m_boWalkWaitLocked = false;
  if (m_boWalkWaitLocked || CarSince(now, m_dwWalkTick) <= m_nWalkSpeed || HaveDebuff(cNOMOVE) || FActorLock) return;
  m_dwWalkTick = static_cast<std::int64_t>(now);
  // The step that trips the limit is still walked. With m_nWalkStep 3 the count runs 1, 2, 3, 4,
  // so four steps pass before the wait begins.
  if (++m_nWalkCount > m_nWalkStep) {
    m_nWalkCount = 0;
    m_boWalkWaitLocked = true;
    m_dwWalkWaitTick = static_cast<std::int64_t>(now);
  }
  TBaseObject* master = m_Master;
  // Path progress.
  if (!m_RunPath.empty()) {
    const std::int32_t last = static_cast<std::int32_t>(m_RunPath.size()) - 1;
    const std::int32_t end = m_RunPath[static_cast<std::size_t>(last)];
    // The drive ends on the route's last cell (not one short of it).
    if (m_RunPathIndex >= last && m_nCurrX == CarCellX(end) && m_nCurrY == CarCellY(end)) {
      m_RunPath.clear();
      m_RunPathIndex = 0;
      // Every finder the drive used lets its routes go.
      if (m_FindPath) m_FindPath->UnInit();
      if (auto* t = dynamic_cast<TEnvirThread*>(m_PEnvir ? m_PEnvir->m_ehr : nullptr)) t->PathFinder().UnInit();
      m_nTargetX = -1;
      m_naimX = -1;
      // The flag and the goal are reset before the label, because the script may run at once and
      // start a new journey that later resets would wipe out.
      if (m_boRunPathing) {
        m_boRunPathing = false;
        MasterLabel(master, "@CarPathEnd");
      }
      return;
    }
    if (m_nCurrX == m_nTargetX && m_nCurrY == m_nTargetY) {
      const std::int32_t p = m_RunPath[static_cast<std::size_t>(m_RunPathIndex)];
      m_nTargetX = CarCellX(p);
      m_nTargetY = CarCellY(p);
      // The index names the next cell to hand out and stops at the last. For cells A, B, C the
      // target starts at A; reaching it hands out A again, then B, then C.
      m_RunPathIndex = std::min(m_RunPathIndex + 1, last);
    }
  }
  if (master->m_boDeath || master->m_boGhost) return;
  // Range.
  const bool inRange = m_nLostRange <= 0 || (master->m_PEnvir == m_PEnvir &&
                                             std::abs(master->m_nCurrX - m_nCurrX) < m_nLostRange &&
                                             std::abs(master->m_nCurrY - m_nCurrY) < m_nLostRange);
  // The range is a square and its limit is exclusive: at 11, a difference of 10 on both axes is
  // near and 11 on one is far. Zero or less means no limit, even across maps.
  if (inRange) {
    if (m_boStop && m_btCarType == 2) MasterLabel(master, "@CarFindMaster");
    m_boStop = false;
  } else if (!m_boStop) {
    m_boStop = true;
    MasterLabel(master, "@CarStop");
  }
  // Goal.
  if (m_naimX == -1) {
    if (m_btCarType == 2 && m_naimY == 0) {
      std::int32_t x = master->m_nCurrX, y = master->m_nCurrY;
      if (!master->m_PEnvir ||
          !master->m_PEnvir->GetNextPosition(master->m_nCurrX, master->m_nCurrY,
                                             GetBackDir(master->m_btDirection), 1, x, y)) {
        // The master's own cell is the fallback when there is no cell behind him; x and y are set
        // again in case the refused call changed them.
        x = master->m_nCurrX;
        y = master->m_nCurrY;
      }
      m_nTargetX = x;
      m_nTargetY = y;
    }
  } else if (m_RunPath.empty()) {
    std::vector<TPathPoint> path;
    if (auto* t = dynamic_cast<TEnvirThread*>(m_PEnvir ? m_PEnvir->m_ehr : nullptr))
      path = t->PathFinder().FindPath(m_PEnvir, {m_nCurrX, m_nCurrY}, {m_naimX, m_naimY});
    for (const TPathPoint& p : path) m_RunPath.push_back(CarPackCell(p.X, p.Y));
    m_RunPathIndex = 0;
    // An empty path also covers a map without a path finder. The goal stays set, so a later step
    // in range searches again.
    if (path.empty()) {
      m_boStop = true;
    } else {
      m_nTargetX = path.front().X;
      m_nTargetY = path.front().Y;
    }
  }
  if (m_nTargetX != -1 && !m_boStop) {
    GotoTargetXY();
  } else if (m_boStop && m_btCarType == 2 && CarSince(now, m_LostToMaster.nTime) > kLostCheckMs) {
    m_LostToMaster.nTime = static_cast<std::int64_t>(now);
    if (CarSince(now, m_LostToSendMsg.nTime) > kLostMsgMs) {
      m_LostToSendMsg.nTime = static_cast<std::int64_t>(now);
      if (IPlayerCore* pc = master->PlayerCore())
        pc->SysMsg(StrFormat("你离镖车距离太远.当前它的坐标是[%s(%d:%d)]", m_PEnvir ? m_PEnvir->sMapDesc.c_str() : "",
                             m_nCurrX.Get(), m_nCurrY.Get()),
                   c_Green, t_Hint);
    }
  }
}

void TCarMonster::StatusTimers(Tick now) {
  for (std::int32_t i : {POISON_STONE, STATE_STONE, POISON_COOL}) {
    if (i != POISON_COOL && FActorLock) continue;
    std::int32_t& t = m_wStatusTimeArr[static_cast<std::size_t>(i)];
    // The maximum value marks a state that does not run out.
    if (t <= 0 || t >= std::numeric_limits<std::int32_t>::max()) continue;
    std::int64_t& tick = m_dwStatusArrTick[static_cast<std::size_t>(i)];
    if (CarSince(now, tick) <= 1000) continue;
    tick = static_cast<std::int64_t>(now);
    // Time is counted in milliseconds and drops once a second: 2500 goes to 1500, 500 and 0. The
    // buff is removed on reaching 0, and the test above skips the state from then on.
    t = std::max(0, t - 1000);
    if (t == 0) {
      m_boFastParalysis = false;
      if (ICreatureBuff* b = Buff()) b->DelBuff(i);
    }
  }
}

}  // namespace quarn
