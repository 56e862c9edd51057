// One cycle of the monster manager: the spawning stage under its time
// budget, the monster stage (free ghosts, run, refresh views, put to sleep)
// and the gate-monster stage, with the stage markers 200000 to 200006.
#include <algorithm>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/Stretch.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreaturePrefetch.h"
#include "world/maps/CretRunRec.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/MapRunHelpers.h"
#include "world/thread/TickStages.h"

namespace quarn {

namespace {

// Longest walk of one entry's clearing (ms).
constexpr Tick kClearWalkMs = 500;
// Ghosts are freed once they have been ghosts for longer than this (ms).
constexpr Tick kGhostFreeMs = 60000;
// A stale run-table entry is reported at most this often (ms).
constexpr Tick kStaleLogMs = 10000;
// The running total of one spawning stage from which multi-monster entries
// are put off.
constexpr std::int32_t kBusyTotal = 1000;
// Profiling spots of the whole call, each spawn entry and each monster, and
// their stack limit (1,000 ms in the profiler's nanoseconds).
constexpr int kMonRunSpot = 44;
constexpr int kMonGenSpot = 144;
constexpr int kMonStepSpot = 145;
constexpr std::int64_t kMonSpotLimit = 1000LL * 1000 * 1000;
// How far ahead of the monster stage's walk the cache is asked for a
// creature's leading lines and liveness slot, and (once those are near)
// for its ability block and, when it is due, the lines of its step. A
// visit that only finds the monster not due takes tens of nanoseconds, a
// step a microsecond or more: the first distance covers the former, the
// second the latter.
constexpr int kHeadAhead = 8;
constexpr int kStepAhead = 4;
// How far ahead a run record is asked for: a visit that its record shows
// idle takes a few nanoseconds.
constexpr int kRecAhead = 16;
// Phases of the monster steps. A step no later than kPhaseKeepMs after
// the moment its monster fell due keeps that moment as its run tick, so
// that monsters stepping in different cycles stay apart. A later step (a
// monster just woken, or one held up by a slow cycle) takes the stage's
// tick; past the first kLateBurst of them in one Run, its next step is
// put off by a share of the run interval, dealt round kPhaseSlots even
// shares, so that monsters woken together, or bunched up behind a slow
// cycle, do not go on stepping in one cycle.
constexpr Tick kPhaseKeepMs = 40;
constexpr std::int32_t kLateBurst = 64;
constexpr std::int32_t kPhaseSlots = 16;
// Past kLateBurst late steps in one Run, a late step itself is put off by
// such a share of the run interval (at least 1 ms): a cycle after a slow
// one does not take every step that fell due meanwhile. A monster whose
// step was put off takes its next step when it falls due, late or not.

std::uint32_t Ms(Tick from) { return static_cast<std::uint32_t>(TickSince(GetTickCount64(), from)); }

}  // namespace

void TMonManage::SetMarker(std::int32_t n) {
  if (m_pEnvir && m_pEnvir->m_ehr) m_pEnvir->m_ehr->SetGrobalFlag(n);
}

void TMonManage::Run() {
  AutoPerform perf(kMonRunSpot, CurrentProfileTid(), kMonSpotLimit, false);
  g_MonRun = g_MonDel = g_MonGenFree = g_MonGen = 0;
  m_nLateSteps = 0;
  m_nPutOffSteps = 0;
  TickStage(TTickStage::MonSpawn);
  const Tick begin = GetTickCount64();
  SetMarker(200000);
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick regen = cfg ? cfg->dwRegenMonstersTime : 200;
  if (TickSince(begin, dwRegenMonstersTick) > regen || dwRegenMonstersTick == 0) SpawnStage();
  SetMarker(200001);
  perf.SpotAndLog(0, "MonManage.Run1", kMonSpotLimit);
  g_MonGen = Ms(begin);

  TickStage(TTickStage::MonWalk);
  const Tick T = GetTickCount64();
  std::int32_t runs = 0;
  std::int32_t monCount = 0;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    monCount = m_MonRunList.Count() + m_GateMonRunList.Count();
    // The steps' share of the stage's time: the stage is measured by the
    // clock, the steps within it by cycle stamps.
    const std::uint64_t c0 = CycleStamp();
    std::uint64_t stepCycles = 0;
    MonsterStage(m_MonRunList, m_MonRunRecs, false, T, runs, stepCycles);
    SetMarker(200002);
    perf.SpotAndLog(1, "MonManage.Run 搜视野，跑圈 删除", kMonSpotLimit);
    MonsterStage(m_GateMonRunList, m_GateMonRunRecs, true, T, runs, stepCycles);
    perf.SpotAndLog(2, "GateMonRun", kMonSpotLimit);
    const std::uint64_t stageCycles = CycleStamp() - c0;
    g_MonRun += static_cast<std::uint32_t>(SplitStretchMs(stepCycles, stageCycles, Ms(T)));
  }
  SetMarker(200005);
  m_nLastRunCount = runs;
  if (auto* t = dynamic_cast<TEnvirThread*>(m_pEnvir ? m_pEnvir->m_ehr : nullptr)) {
    t->g_TotalMonRun += g_MonRun;
    t->g_TotalMonGen += g_MonGen;
    t->g_TotalMonDelRun += g_MonDel;
    t->g_TotalMonGenFree += g_MonGenFree;
    t->g_nMonCount += monCount;
    t->g_nMonRunCount += runs;
  }
  SetMarker(200006);
}

void TMonManage::SpawnStage() {
  const Tick S = GetTickCount64();
  dwRegenMonstersTick = S;
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick zenLimit = cfg ? cfg->dwZenLimit : 5;
  const std::uint32_t regen = cfg ? cfg->dwRegenMonstersTime : 200;
  const std::int32_t rate = cfg ? cfg->Runtime().nGlobalMonGenRate.load(std::memory_order_relaxed) : 1;
  const std::int32_t clearMin = cfg ? cfg->nClearMonTime : 5;
  // An ended mirror sheds its monsters at once, so that the map can go.
  const bool mirrorEnded = m_pEnvir && m_pEnvir->m_boMirror && m_pEnvir->m_boEnd;
  const bool clear = mirrorEnded || ((cfg ? cfg->boIntelligenceGenMon : true) && m_pEnvir &&
                                     m_pEnvir->GetHumCount() == 0 && !m_pEnvir->Flag.boNoClearMon);
  if (!clear)
    dwFreeMostMonTick = 0;
  else if (dwFreeMostMonTick == 0)
    dwFreeMostMonTick = S;

  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t step = 0;
  std::int32_t total = 0;
  std::string busyMap;
  try {
    for (;;) {
      step = 1;
      const Tick now = GetTickCount64();
      if (now < S || TickSince(now, S) > zenLimit) break;
      step = 2;
      if (m_nCurrMonGen >= static_cast<std::int32_t>(m_MonGenList.size()) || m_nCurrMonGen < 0) {
        m_nCurrMonGen = 0;
        break;
      }
      TMonGenInfo& e = *m_MonGenList[static_cast<std::size_t>(m_nCurrMonGen)];
      ++m_nCurrMonGen;
      step = 3;
      if (e.sMonName.empty()) continue;
      step = 4;
      const bool boss = MonsterIsBoss(e.sMonName);
      const std::int32_t target = e.nCount * (boss ? 1 : rate);
      step = 5;
      if (clear && !boss) {
        if (dwFreeMostMonTick != 0 &&
            (clearMin < 0 || mirrorEnded || TickSince(now, dwFreeMostMonTick) > static_cast<Tick>(clearMin) * 60000))
          ClearEntry(e, now);
        continue;
      }
      step = 6;
      if (e.dwStartTick != 0 &&
          (e.dwStartTick > now || TickSince(now, e.dwStartTick) <= static_cast<Tick>(e.dwZenTime) + e.dwDelayTime))
        continue;
      step = 7;
      if (e.nCount <= 0) continue;
      step = 8;
      if (!busyMap.empty() && e.nCount > 1) {
        e.dwDelayTime = std::min<std::uint32_t>(kMaxSpawnDelay, e.dwDelayTime + (e.sMapName == busyMap ? regen : 2 * regen));
        continue;
      }
      step = 9;
      AutoPerform entryPerf(kMonGenSpot, CurrentProfileTid(), kMonSpotLimit, false);
      const std::int32_t live = GetGenMonCount(&e);
      entryPerf.SpotAndLog(0, "for J:= MonGen.CertList.Count", kMonSpotLimit);
      std::int32_t created = 0;
      if (live < target) {
        const std::int32_t request = std::max(target, 1) - std::max(live, 0);
        created = RegenMonsters(&e, request);
        entryPerf.SpotAndLog(1, "RegenMonsters realCount", kMonSpotLimit, created, request);
        total += created;
        e.dwDelayTime = 0;
      } else if (e.dwStartTick != 0 && !e.bDieModeRefresh) {
        e.dwStartTick = now;
      }
      step = 10;
      if (total >= kBusyTotal && busyMap.empty()) busyMap = e.sMapName;
      step = 11;
      if (live < target) {
        if (e.dwStartTick == 0) {
          if (created + live >= target) e.dwStartTick = GetTickCount64();
        } else if (created > 0) {
          e.dwStartTick = GetTickCount64();
        }
      }
      entryPerf.SpotAndLog(2, "boRegened", kMonSpotLimit, created);
      step = 12;
      if (e.nEffectId > 0 && live + created >= target) RemoveDeadEffect(e);
    }
  } catch (const std::exception& ex) {
    OutErrorLog(StrFormat("MonGen Error -> %d", step), ex);
  }
}

void TMonManage::RemoveDeadEffect(TMonGenInfo& e) {
  TNpcManage* npcs = NpcManageOf(m_pEnvir);
  TMerchant* m = npcs ? AsMerchant(npcs->FindMerchant(e.nEffectId)) : nullptr;
  if (!m) return;
  TEngineRegistries* r = MonsterRegistries();
  if (!r || r->FindMerchant(m->m_sUserID) != m) return;
  r->DelMerchant(m);
  TThreadPool* pool = m_pEnvir->m_ehr ? m_pEnvir->m_ehr->WorkerPool() : nullptr;
  if (pool) {
    pool->PostMsg(TM_DELNPC, 0, static_cast<IWorldNpc*>(m));
    return;
  }
  // A map without a worker (start-up, tests): what the message does, here.
  m->MakeGhost();
  npcs->DelNpc(m);
  m->m_PEnvir = nullptr;
  AddDelayFreeObject(static_cast<IWorldNpc*>(m), [](void* p) { delete static_cast<IWorldNpc*>(p); }, 30);
}

void TMonManage::ClearEntry(TMonGenInfo& e, Tick now) {
  (void)now;
  const Tick walk = GetTickCount64();
  std::lock_guard<TMyLock> g(m_MonGenLock);
  for (std::size_t i = e.CertList.size(); i-- > 0;) {
    if (TickSince(GetTickCount64(), walk) > kClearWalkMs) break;
    if (i >= e.CertList.size()) continue;
    TBaseObject* o = e.CertList[i];
    if (!ValidCret(o) || o->m_boGhost || o->m_boIsBoss != 0 || ValidCret(o->m_Master)) continue;
    if (o->m_PEnvir && o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o) == 1) {
      delMon(o);
      e.CertList.erase(e.CertList.begin() + static_cast<std::ptrdiff_t>(i));
      o->m_MonGen = nullptr;
      o->MakeGhost();
      FreeMonsterLater(o);
    } else {
      OutErrorLogF(">>AutoClearMon Move Fail,%s-%s-%d,%d", m_pEnvir ? m_pEnvir->sMapName.c_str() : "",
                   o->m_sCharName.c_str(), o->m_nCurrX.Get(), o->m_nCurrY.Get());
    }
  }
  e.dwStartTick = 0;
}

void TMonManage::FreeSurplusMonsters() {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::vector<std::vector<TBaseObject*>*> generators;
  generators.reserve(m_MonGenList.size());
  for (auto& e : m_MonGenList) generators.push_back(e ? &e->CertList : nullptr);
  // The ghosts leave through the run list, which takes them off their entry;
  // the entries keep their spawn times, so nothing returns before its time.
  ReleaseSurplusMonsters(generators, [this](TBaseObject* o) { AddRunMon(o); });
}

void TMonManage::FreeGhost(TBaseObject* o) {
  const Tick t0 = GetTickCount64();
  try {
    delMon(o);
    delMonGen(o);
    FreeMonsterLater(o);
  } catch (const std::exception& e) {
    OutErrorLog("FreeMon Error -> ", e);
  }
  g_MonGenFree += Ms(t0);
}

void TMonManage::PutToSleep(TBaseObject* o) {
  const Tick t0 = GetTickCount64();
  try {
    o->SearchViewRangeNew(ViewOpt(SVO_Select_Dispear_All) | ViewOpt(SVO_NoMsg));
    for (int i = o->m_VisibleActors.Count() - 1; i >= 0; --i) {
      if (i >= o->m_VisibleActors.Count()) continue;
      if (o->m_VisibleActors.GetK(i) == o->m_sUserID) continue;
      TBaseObject* other = o->m_VisibleActors.GetV(i);
      if (!ValidCret(other)) continue;
      OutErrorLogF(">>移除失败 %s[%d,%d] Map:%s   Del:%s[%d,%d] Map:%s", o->m_sCharName.c_str(), o->m_nCurrX.Get(),
                   o->m_nCurrY.Get(), o->m_sMapName.c_str(), other->m_sCharName.c_str(), other->m_nCurrX.Get(),
                   other->m_nCurrY.Get(), other->m_sMapName.c_str());
    }
    o->m_VisibleActors.Clear();
  } catch (const std::exception& e) {
    o->m_VisibleActors.Clear();
    OutErrorLogF(">>Clear Monster ViewActors Err -> %s,%s,%d,%d", o->m_sCharName.c_str(), o->m_sMapName.c_str(),
                 o->m_nCurrX.Get(), o->m_nCurrY.Get());
  }
  delMon(o);
  g_MonDel += Ms(t0);
}

namespace {

// Due for a step at T (what the stage tests before running one).
bool MonsterDue(const TBaseObject* o, Tick T) {
  return o->m_nRunTime < 0 || TickSince(T, o->m_dwRunTick) > static_cast<Tick>(o->m_nRunTime);
}

// Run-record flags that make the walk look at a creature: a ghost may be
// due to be freed; a master or a guard's kind means a search to make
// (outside the gate list).
constexpr std::uint8_t kLookFlags = TCretRunRec::kGhost | TCretRunRec::kHasMaster | TCretRunRec::kGuard;
constexpr std::uint8_t kGateLookFlags = TCretRunRec::kGhost;

// The run record of slot i of a run list (nullptr for none).
const TCretRunRec* RecAt(const std::vector<const TCretRunRec*>& recs, int i) {
  return static_cast<std::size_t>(i) < recs.size() ? recs[static_cast<std::size_t>(i)] : nullptr;
}

// True when o's run record shows it idle at T: alive, no flag of look, not
// due (MonsterDue's test on the record's copies). The full test below
// passes over every such creature without doing anything; one with a
// master is always looked at (it searches while its master lives).
bool IdleByRecord(const TCretRunRec* rec, const TBaseObject* o, Tick T, std::uint8_t look) {
  if (rec == nullptr || (rec->btFlags & look) != 0 || !rec->Mirrors(o)) return false;
  return rec->nRunTime >= 0 && TickSince(T, rec->dwRunTick) <= static_cast<Tick>(rec->nRunTime);
}

// The cache hints of the monster stage's walk (it goes from the last entry
// to the first): the record kRecAhead further on; the entry kHeadAhead
// further on, unless its record shows it idle, its leading lines; the one
// kStepAhead further on, alive by then and not idle, its ability block and
// queue and, when due, the lines of its step.
void PrefetchAhead(const TFastDict<std::string, TBaseObject*>& list, const std::vector<const TCretRunRec*>& recs, int i,
                   Tick T, std::uint8_t look) {
  if (i - kRecAhead >= 0) {
    if (const TCretRunRec* r = RecAt(recs, i - kRecAhead)) __builtin_prefetch(r);
  }
  if (i - kHeadAhead >= 0) {
    const TBaseObject* o = list.GetV(i - kHeadAhead);
    if (!IdleByRecord(RecAt(recs, i - kHeadAhead), o, T, look)) PrefetchCretHead(o);
  }
  if (i - kStepAhead < 0) return;
  const TBaseObject* o = list.GetV(i - kStepAhead);
  if (IdleByRecord(RecAt(recs, i - kStepAhead), o, T, look) || !ValidCret(o)) return;
  if (o->m_boGhost || !MonsterDue(o, T)) return;
  PrefetchCretParts(o);
  PrefetchCretStep(o);
}

}  // namespace

Tick TMonManage::RunTickAfterStep(const TBaseObject* o, Tick T) {
  if (o->m_nRunTime < 0) return T;
  const Tick interval = static_cast<Tick>(o->m_nRunTime);
  const Tick dueAt = o->m_dwRunTick + interval + 1;
  if (dueAt <= T && T - dueAt <= kPhaseKeepMs) return dueAt;
  const std::int32_t k = m_nLateSteps++;
  if (k < kLateBurst) return T;
  return T + static_cast<Tick>((k - kLateBurst) % kPhaseSlots) * interval / kPhaseSlots;
}

bool TMonManage::PutOffLateStep(TBaseObject* o, Tick T) {
  const bool putOffBefore = o->m_boStepPutOff;
  o->m_boStepPutOff = false;
  if (o->m_nRunTime < 0 || putOffBefore || m_nLateSteps < kLateBurst) return false;
  const Tick interval = static_cast<Tick>(o->m_nRunTime);
  const Tick dueAt = o->m_dwRunTick + interval + 1;
  if (dueAt <= T && T - dueAt <= kPhaseKeepMs) return false;  // on time
  const Tick share = 1 + static_cast<Tick>(m_nPutOffSteps++ % kPhaseSlots) * interval / kPhaseSlots;
  // Due again at T + share (MonsterDue).
  o->m_dwRunTick = T + share - interval - 1;
  o->m_boStepPutOff = true;
  return true;
}

void TMonManage::MonsterStage(TFastDict<std::string, TBaseObject*>& list, const std::vector<const TCretRunRec*>& recs,
                              bool gate, Tick T, std::int32_t& runs, std::uint64_t& stepCycles) {
  const std::uint8_t look = gate ? kGateLookFlags : kLookFlags;
  for (int k = list.Count() - 1; k >= 0 && k >= list.Count() - kRecAhead; --k)
    if (const TCretRunRec* r = RecAt(recs, k)) __builtin_prefetch(r);
  for (int k = list.Count() - 1; k >= 0 && k >= list.Count() - kHeadAhead; --k)
    if (!IdleByRecord(RecAt(recs, k), list.GetV(k), T, look)) PrefetchCretHead(list.GetV(k));
  for (int i = list.Count() - 1; i >= 0; --i) {
    // Removals move the last entry into the hole: never past the end.
    if (i >= list.Count()) i = list.Count() - 1;
    if (i < 0) break;
    PrefetchAhead(list, recs, i, T, look);
    TBaseObject* o = list.GetV(i);
    // Idle by its record: what the tests below would find (alive, no
    // ghost, not due, no search to make), read without touching o.
    if (IdleByRecord(RecAt(recs, i), o, T, look)) continue;
    if (!ValidCret(o)) {
      if (TickSince(T, dwWriteLogTick) > kStaleLogMs) {
        dwWriteLogTick = T;
        TThreadPool* cur = TThreadPool::CurrentPool();
        OutDebugLogF(gate ? ">>>>>[%u]TMonManage.Run GateMonster not Valid" : ">>>>>[%u]TMonManage.Run Monster not Valid",
                     cur ? cur->ThreadId() : 0u);
      }
      continue;
    }
    if (o->m_boGhost) {
      if (TickSince(T, o->m_dwGhostTick) > kGhostFreeMs) {
        TickStage(TTickStage::MonSleep);
        FreeGhost(o);
        TickStage(TTickStage::MonWalk);
      }
      continue;
    }
    const bool due = MonsterDue(o, T);
    if (gate) {
      if (!due) continue;
      o->m_dwRunTick = RunTickAfterStep(o, T);
      ++runs;
      TickStage(TTickStage::MonStep);
      const std::uint64_t c0 = CycleStamp();
      o->Run();
      SetMarker(200003);
      TickStage(TTickStage::MonView);
      if (!CretHandedOver(o)) o->SearchViewRangeNew(0);
      SetMarker(200004);
      stepCycles += CycleStamp() - c0;
      TickStage(TTickStage::MonWalk);
      continue;
    }
    // Whether it may run is asked when it is due or has a search to make:
    // a monster that is neither is passed over without a look at its
    // abilities, queue or map square.
    const bool searches = ValidCret(o->m_Master) || o->CheckGuild();
    if (!due && !searches) continue;
    AutoPerform monPerf(kMonStepSpot, CurrentProfileTid(), kMonSpotLimit, false);
    const bool canRun = o->GetCanRun();
    if (canRun && searches && TickSince(T, o->m_dwSearchTick) > static_cast<Tick>(o->m_dwSearchTime)) {
      o->m_dwSearchTick = T;
      TickStage(TTickStage::MonView);
      try {
        o->SearchViewRange();
      } catch (const std::exception& e) {
        OutErrorLog("Monster.SearchViewRange Error -> ", e);
      }
      TickStage(TTickStage::MonWalk);
      monPerf.SpotAndLog(0, "Monster.SearchView", kMonSpotLimit);
    }
    if (!due) continue;
    if (canRun && PutOffLateStep(o, T)) continue;
    o->m_dwRunTick = RunTickAfterStep(o, T);
    if (canRun) {
      ++runs;
      TickStage(TTickStage::MonStep);
      const std::uint64_t c0 = CycleStamp();
      try {
        o->Run();
        monPerf.SpotAndLog(1, "Monster.Run", kMonSpotLimit);
        TickStage(TTickStage::MonView);
        // A creature handed to another world thread is no longer ours.
        if (!CretHandedOver(o) && ValidCret(o)) o->SearchViewRangeNew(0);
        monPerf.SpotAndLog(2, "Monster.SearchViewRangeNew", kMonSpotLimit);
      } catch (const std::exception& e) {
        OutErrorLog(StrFormat("Monster.Run Error -> %s, %s,%d,%d", o->m_sCharName.c_str(), o->m_sMapName.c_str(),
                              o->m_nCurrX.Get(), o->m_nCurrY.Get()),
                    e);
      }
      stepCycles += CycleStamp() - c0;
      TickStage(TTickStage::MonWalk);
    } else {
      TickStage(TTickStage::MonSleep);
      PutToSleep(o);
      monPerf.SpotAndLog(3, "force break delMon", kMonSpotLimit);
      TickStage(TTickStage::MonWalk);
    }
  }
}

}  // namespace quarn
