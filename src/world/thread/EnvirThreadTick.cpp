// TEnvirThread's tick: its stages in order, each fenced so that a failure is
// logged under the stage's text and the next stage still runs.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "engine/gate/GateWakeBatch.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/Fence.h"
#include "world/thread/MapRunObserver.h"
#include "world/thread/NpcTimers.h"
#include "world/thread/PlayManager.h"
#include "world/thread/TickStages.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"

namespace quarn {

namespace {

// The tick's own profiling sample.
constexpr int kTickProfileId = 24;
constexpr std::int64_t kTickStackLimit = 10000;

// Managers that every world thread steps share one lock each, so that with
// several world threads none of them is entered twice at once.
std::mutex g_MarrayLock, g_GroupLock, g_NoticeLock, g_PileLock, g_AssistLock;

// Null until SetEnvirMapManager is called, so users of EnvirMapManager test it before looking up a
// map. The pointer is borrowed; nothing here deletes it.
TMapManager* g_EnvirMapManager = nullptr;

}  // namespace

namespace detail {
// One pointer per thread, so a watch set on one thread is not seen by another. With constinit it
// is null from the start and needs no initialisation at run time.
constinit thread_local ITickStageWatch* t_TickStageWatch = nullptr;
}

TMapManager* EnvirMapManager() { return g_EnvirMapManager; }
void SetEnvirMapManager(TMapManager* mgr) { g_EnvirMapManager = mgr; }

// One table for the whole process, built on the first call. StageScriptTimers and RunDueIn walk it
// on thread 0.
TNpcTimerTable& NpcTimers() {
  static TNpcTimerTable table;
  return table;
}

// Runs one tick. The stages share the clock value read at the start, so their due checks agree
// however long the earlier stages took.
void TEnvirThread::OnRun() {
  // Frames for the gates go out with one wake per gate slot, at the end.
  TGateWakeBatch gateWakes;
  // A frame for the profiler, measured as a whole under its own sample;
  // the moniter starts a new period.
  const std::uint32_t profTid = CurrentProfileTid();
  TProfilingMgr::Acc(profTid);
  AutoPerform perf(kTickProfileId, profTid, kTickStackLimit, false);
  MonNewPeriod();
  // Marks how far the tick has come: 1 after robots and guilds, 2 before the castle and maps, 3
  // after the maps, 4 before the pile stones and 5 at the end. A new stage should keep these marks
  // in order.
  m_nGrobalFlag = 0;
  // Until the thread is ready a tick only stamps its time and leaves. The stamp is still needed,
  // because RunDueIn counts the rest from it.
  if (!boStartReady.load(std::memory_order_relaxed)) {
    const std::uint64_t now = GetTickCount64();
    g_dwRunThreadTick = now;
    SetThreadRunTime(static_cast<std::int64_t>(now));
    return;
  }
  TickStage(TTickStage::Other);
  // Loaded once, so the start time and TickDone belong to the same watch even if the member
  // changes during the tick. Without a watch the nanosecond clock is not read.
  ITickWatch* const watch = m_TickWatch.load(std::memory_order_acquire);
  const std::int64_t watchStart = watch ? GetTickNs() : 0;
  const std::uint64_t dwCheckTime = GetTickCount64();
  for (auto& n : m_DbgMsg) n = TDbgNode{};
  g_nHumCountMin = g_nHumCountMax = 0;
  g_TotalPlayerRun = g_TotalMonRun = g_TotalMonGen = g_TotalMonDelRun = g_TotalMonGenFree = 0;
  g_PlayerTotalSearchRun = 0;
  g_nMonCount = g_nMonRunCount = g_nPlayerCount = 0;

  // Robots, guilds and script timers belong to the whole server, so thread 0 alone steps them;
  // otherwise each world thread would run them again.
  if (m_Tid == 0) {
    StageRobotsAndGuilds(dwCheckTime);
    m_nGrobalFlag = 1;
    StageScriptTimers(dwCheckTime);
  }
  m_nGrobalFlag = 2;
  StageCastle();
  StageMaps(dwCheckTime);
  m_nGrobalFlag = 3;
  StageRefMsgs();
  StageSharedManagers(dwCheckTime);

  const std::uint64_t now = GetTickCount64();
  g_nHumCountMin = static_cast<std::int32_t>(now - dwCheckTime);
  g_nHumCountMax = std::max(g_nHumCountMax, g_nHumCountMin);
  // The run line needs the monsters of all maps. In the ticks between two lines one map is counted
  // per tick, which spreads that work out.
  if (g_dwLogTick < now)
    ShowRunMessage();
  else
    CountOneMapsMonsters();
  // A tick of more than 500 ms dumps its collected timings, at most three times until
  // ShowRunMessage sets the count back to 0.
  if (g_nHumCountMin > 500 && m_DbgMsgCount < 3) SlowTickDump();
  const std::uint64_t end = GetTickCount64();
  g_dwRunThreadTick = end;
  SetThreadRunTime(static_cast<std::int64_t>(end));
  m_nGrobalFlag = 5;
  TickStage(TTickStage::Between);
  if (watch) watch->TickDone(GetTickNs() - watchStart);
}

// Tells how long the thread may rest before its next tick, with 0 for at once. It has to know of
// every kind of timed work the stages do: a stage whose due time is missing here waits for the
// ordinary rest to end.
std::int64_t TEnvirThread::RunDueIn() {
  const std::uint64_t now = GetTickCount64();
  TRunDue due(now);
  due.At(static_cast<std::uint64_t>(ThreadRunTime()) + kRestTickMs);
  if (!boStartReady.load(std::memory_order_relaxed)) return due.In();
  if (g_boExitServer.load(std::memory_order_relaxed)) return 0;  // the maps send their players off
  {
    std::lock_guard<std::mutex> g(m_RefLock);
    if (!m_NoSenderRefmsglist.empty()) return 0;
  }
  IWorldSubsystems& sub = WorldSubsystems();
  {
    std::lock_guard<TMyLock> g(m_Lock);
    for (int i = m_EnvirList.Count() - 1; i >= 0; --i) {
      const TEnvirEntry& e = *m_EnvirList.GetV(i);
      // A mirror map keeps the thread going even when empty, because its lifetime is checked in
      // RunOneMap. Other maps do so while they hold players, heroes or awake objects; one such map
      // is enough.
      if (e.envir->m_boMirror || e.playManage->PlayerCount() > 0 || e.playManage->HeroCount() > 0 ||
          sub.EnvirAwakeCount(e.envir) > 0)
        return 0;
    }
  }
  // These are stepped by thread 0 only, so the other threads need not wake for them.
  if (m_Tid == 0) {
    due.Every(m_nGuildTick, 1000);
    NpcTimers().Walk([&](const TNpcTimer& t) { due.Every(t.nStartTime, t.nRunTick); });
  }
  // OnRun compares with g_dwLogTick < now, so the first moment that qualifies is one past it.
  due.At(g_dwLogTick + 1);
  sub.TickDue(*this, due);
  return due.In();
}

void TEnvirThread::StageRobotsAndGuilds(std::uint64_t now) {
  IWorldSubsystems& sub = WorldSubsystems();
  // Each in its own guard, so that failing robots do not hold up the guilds.
  Fence("TEnvirThread.OnRun RobotManage.run Error ->", [&] {
    // Robots stay still until more than 10000 ms have passed since m_nStartTick, then run in each
    // tick.
    if (now - m_nStartTick > 10000) sub.RobotRun();
  });
  Fence("TEnvirThread.OnRun RobotManage.run Error ->", [&] {
    if (now - m_nGuildTick > 1000) {
      // Stamped before the run, so guilds that fail are tried again after a second and not in the
      // next tick.
      m_nGuildTick = now;
      sub.GuildManagerRun();
    }
  });
}

void TEnvirThread::StageScriptTimers(std::uint64_t now) {
  IWorldPlayer* none = WorldSubsystems().NonePlayObject();
  Fence("TEnvirThread.OnRun OnTimerEx Error ->", [&] {
    NpcTimers().Walk([&](TNpcTimer& t) {
      // A start after this tick's clock (set by a script meanwhile) is not yet due.
      if (TickSince(now, t.nStartTime) > t.nRunTick) {
        // Restarts from now, not from the missed due time, so a late timer fires once and does not
        // catch up. With start 20000 and period 5000 it is not due at 25000, fires at 25001 and
        // counts on from there. It restarts even when ManageNPC is not valid.
        t.nStartTime = now;
        if (ValidNpc(ManageNPC)) ManageNPC->GotoLable(none, "@OnTimerEx" + std::to_string(t.btID));
      }
    });
  });
}

void TEnvirThread::StageCastle() {
  IWorldSubsystems& sub = WorldSubsystems();
  Fence("TEnvirThread.OnRun g_castle.run Error ->", [&] {
    TEnvirnoment* castleMap = sub.CastleEnvir();
    // Of all the world threads, only the one that runs the castle's map steps the castle.
    if (castleMap && castleMap->m_ehr == static_cast<IEnvirThread*>(this)) sub.CastleRun();
  });
}

void TEnvirThread::StageMaps(std::uint64_t now) {
  std::vector<TEnvirnoment*> expired;
  std::lock_guard<TMyLock> g(m_Lock);
  // Walks backwards because RunOneMap may remove the entry it is given; the count is read again in
  // case more have gone. The lock is held for the whole stage, so the list changes only through
  // this thread's own calls.
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i) {
    if (i >= m_EnvirList.Count()) continue;  // entries removed during the walk
    RunOneMap(*m_EnvirList.GetV(i), now, expired);
  }
  // Maps that ended are retired after the walk, so that doing so cannot disturb it. They were
  // collected from the back, and the reverse order takes them in list order.
  for (auto it = expired.rbegin(); it != expired.rend(); ++it) {
    TEnvirnoment* e = *it;
    Fence("TEnvirThread.OnRun FreeMirrorMap Error ->", [&] { FreeMirrorMap(e); });
  }
}

// Two fences in turn: the first runs the map, the second looks after a mirror's life. If the map's
// run fails, its lifetime is still checked, so a broken mirror can still end.
void TEnvirThread::RunOneMap(TEnvirEntry& entry, std::uint64_t now, std::vector<TEnvirnoment*>& expired) {
  TEnvirnoment* envir = entry.envir;
  // A copy, because the error text and the log lines need the name whatever becomes of the map.
  const std::string name = envir->sMapName;
  Fence(StrFormat("TEnvirThread.OnRun Envir.run[%s] Error ->", name.c_str()).c_str(), [&] {
    if (g_boExitServer.load(std::memory_order_relaxed)) {
      // The stop: the players leave and are saved (a cross server keeps
      // none of its own); nothing else of the map runs any more.
      if (g_DataConfig->nKuafuServer == 0) {
        entry.playManage->CallServerExit();
        entry.playManage->SaveMemoryData();
      }
      return;
    }
    envir->Run(*entry.playManage);
    if (TMapRunObserver seen = MapRunObserver()) seen(envir, *entry.playManage);
    // Newcomers left for the next pass (this one's time for entries is
    // spent) enter without the rest between ticks.
    if (entry.playManage->EntriesHeld() > 0) RunAgainAtOnce();
  });
  Fence("TEnvirThread.OnRun 1 Error ->", [&] {
    if (envir->m_ehr && !envir->m_ehr->IsCurrentThread()) {
      auto* other = dynamic_cast<TEnvirThread*>(envir->m_ehr);
      OutErrorLogF(">>>>>EnvirThread Err:运行线程不一致, cur:%d-%u old:%d-%u", m_Tid, ThreadId(),
                   envir->m_ehr->Tid(), other ? other->ThreadId() : 0u);
    }
    if (!envir->m_boMirror) return;
    const bool wasEnded = envir->m_boEnd;
    const auto step = envir->CheckMirrorLife(now);
    // Taken up only in the tick in which the map turns to ended; wasEnded, read before the check,
    // keeps later ticks from collecting it again.
    if (step == TEnvirnoment::TMirrorStep::Ended && !wasEnded) {
      expired.push_back(envir);
      return;
    }
    if (step != TEnvirnoment::TMirrorStep::Free) return;
    // Freed only once everything on it has left: players, heroes and the
    // objects of the other subsystems still point at the map.
    const std::int32_t left = entry.playManage->PlayerCount() + entry.playManage->HeroCount() +
                              WorldSubsystems().EnvirObjectCount(envir);
    if (left > 0) {
      // Logged once per entry, since this check is repeated in each tick until the map is empty.
      if (!entry.boWaitLogged) {
        entry.boWaitLogged = true;
        OutDebugLogF("副本回收等待：%s 还有 %d 个对象", name.c_str(), left);
      }
      return;
    }
    if (!entry.boRetired) {  // its retirement failed before: retry it first
      FreeMirrorMap(envir);
      if (!entry.boRetired) return;
    }
    OutDebugLogF("副本回收：%s(%s), main:%s", name.c_str(), envir->sMapDesc.c_str(), envir->sSourMapName.c_str());
    // The entry must not be used after this. What follows needs only the map itself, through the
    // local pointer.
    FreeEntry(EnvirUpperKey(envir->sMapName));
    // Other threads may still hold the map (queued messages, records):
    // it is released later, like every object that left the world.
    AddDelayFreeObject(envir, [](void* p) { delete static_cast<TEnvirnoment*>(p); }, 30);
  });
}

void TEnvirThread::StageRefMsgs() {
  IWorldSubsystems& sub = WorldSubsystems();
  // Takes one message at a time and sends it outside the lock, so that OnMsg can add more
  // meanwhile. On a failure the message in hand is lost and the loop ends; the rest stay listed,
  // and RunDueIn then brings the next tick at once.
  for (;;) {
    std::unique_ptr<TMapRefMsg> m;
    {
      std::lock_guard<std::mutex> g(m_RefLock);
      if (m_NoSenderRefmsglist.empty()) break;
      m = std::move(m_NoSenderRefmsglist.front());
      m_NoSenderRefmsglist.pop_front();
    }
    if (!Fence("TMsgThread.OnRun Error", [&] { sub.SendRefMsgToGates(*m); })) break;
  }
}

void TEnvirThread::StageSharedManagers(std::uint64_t dwCheckTime) {
  IWorldSubsystems& sub = WorldSubsystems();
  Fence("AssistThread.OnRun Error -> ", [&] {
    std::lock_guard<std::mutex> g(g_AssistLock);
    sub.AssistRun();
  });
  // One lock covers both managers, but each has its own fence, so a failure in the first still
  // lets the second run. Without a manager the lock is not taken.
  if (sub.HasMarrayMgr()) {
    std::lock_guard<std::mutex> g(g_MarrayLock);
    Fence("G_MarrayMgr.Execute Error -> ", [&] { sub.MarrayExecute(dwCheckTime); });
    Fence("G_DivorceMgr.Execute Error -> ", [&] { sub.DivorceExecute(dwCheckTime); });
  }
  Fence("G_GroupMgr.Execute Error -> ", [&] {
    std::lock_guard<std::mutex> g(g_GroupLock);
    sub.GroupExecute();
  });
  Fence("UserEngine.m_noticeList Run Error -> ", [&] {
    std::lock_guard<std::mutex> g(g_NoticeLock);
    sub.NoticeListRun();
  });
  m_nGrobalFlag = 4;
  Fence("TEnvirThread.OnRun G_PileStoneMgr.run Error ->", [&] {
    std::lock_guard<std::mutex> g(g_PileLock);
    sub.PileStoneRun();
  });
}

void TEnvirThread::SlowTickDump() {
  // Prints only the slots filled during this tick; OnRun empties them all at its start.
  for (auto& n : m_DbgMsg)
    if (n.nTick > 0) OutDataLogF(" Name=%s, sumtick=%lld,", n.sName.c_str(), static_cast<long long>(n.nTick));
  PrintMonLog();
  ++m_DbgMsgCount;
}

// Counts the next map in turn and then stops until MonsterTotalForRunLine starts the round again:
// with three maps, the fourth call does nothing. The index moves on before the count, so a map
// that fails is not tried again in this round.
void TEnvirThread::CountOneMapsMonsters() {
  std::lock_guard<TMyLock> g(m_Lock);
  if (m_MonCountNext < 0 || m_MonCountNext >= m_EnvirList.Count()) return;
  TEnvirEntry& e = *m_EnvirList.GetV(m_MonCountNext++);
  Fence("TEnvirThread.CountOneMapsMonsters Error ->",
        [&] { e.nMonCount = WorldSubsystems().EnvirMonsterCount(e.envir); });
}

std::int64_t TEnvirThread::MonsterTotalForRunLine() {
  std::lock_guard<TMyLock> g(m_Lock);
  std::int64_t total = 0;
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i) {
    TEnvirEntry& e = *m_EnvirList.GetV(i);
    // A negative count means not yet counted. If five maps had only three ticks, the last two are
    // counted here.
    if (e.nMonCount < 0) e.nMonCount = WorldSubsystems().EnvirMonsterCount(e.envir);
    total += e.nMonCount;
    e.nMonCount = -1;  // counted anew for the next line
  }
  m_MonCountNext = 0;
  return total;
}

void TEnvirThread::ShowRunMessage() {
  const std::uint64_t now = GetTickCount64();
  const bool ok = Fence("TEnvirThread.ShowRunMessage Error ->", [&] {
    m_DbgMsgCount = 0;
    // Set before the work that may fail, so a failure is repeated after ten seconds and not in the
    // next tick.
    g_dwLogTick = now + 10000;
    const std::int64_t monTotal = MonsterTotalForRunLine();
    OutDataLogF("EnvirThread:%d-%u 人物[%d]:%d/%d/%u/%u 循环:%d/%d  消息:%u/%d 怪物[%lld]:%d/%d/%u/%u/%u/%u", m_Tid,
                ThreadId(), g_nPlayerCount, g_nHumCountMin, g_nHumCountMax, g_TotalPlayerRun, g_PlayerTotalSearchRun,
                dwUsrRotCountMin, dwUsrRotCountMax, g_maxMsgTime, g_maxMsgIndex, static_cast<long long>(monTotal),
                g_nMonCount, g_nMonRunCount, g_TotalMonRun, g_TotalMonDelRun, g_TotalMonGen, g_TotalMonGenFree);
    std::string s;
    for (int i = 0; i < kRunTimeFlags; ++i)
      if (g_BaseRunTime[std::size_t(i)] > 1000000)
        s += std::to_string(i) + "-" + std::to_string(g_BaseRunTime[std::size_t(i)]) + " ";
    if (!s.empty()) OutDataLog(">>>>>>RunTime id:" + std::to_string(m_Tid) + "  " + s);
    s.clear();
    for (int i = 0; i < kHumTimers; ++i)
      if (m_HumTime[std::size_t(i)] > 1000000)
        s += StrFormat("onTimer%d-%lld", i, static_cast<long long>(m_HumTime[std::size_t(i)])) + " ";
    if (!s.empty()) OutDataLog(">>>>>onTimer>>>" + s);
    s.clear();
    for (int i = 0; i < kMsgIdents; ++i)
      if (g_MsgTime[std::size_t(i)] > 1000000) s += StrFormat("MsgTime%d-%u", i, g_MsgTime[std::size_t(i)]) + " ";
    m_nGrobalFlag = 5000014;
    if (!s.empty()) OutDataLog(">>>>>>MsgTime id:" + std::to_string(m_Tid) + "  " + s);
  });
  // After a failure the collected times are kept, so they can still appear in the next line.
  if (!ok) return;
  // Lets an old peak fade with each line instead of clearing it: 3500 goes to 500, 3000 to 2000,
  // 1000 to 900 and 100 to 90. Values of 10 or less stay as they are.
  if (g_maxMsgTime >= 3001)
    g_maxMsgTime -= 3000;
  else if (g_maxMsgTime >= 1001)
    g_maxMsgTime -= 1000;
  else if (g_maxMsgTime > 100)
    g_maxMsgTime -= 100;
  else if (g_maxMsgTime > 10)
    g_maxMsgTime -= 10;
  g_BaseRunTime.fill(0);
  m_HumTime.fill(0);
  std::fill(g_MsgTime.begin(), g_MsgTime.end(), 0u);
}

}  // namespace quarn

namespace quarn {

namespace {
// Null means nobody observes. The pointer is atomic, so it can be set while world threads read it,
// and RunOneMap loads it once for both the test and the call.
std::atomic<TMapRunObserver> g_mapRunObserver{nullptr};
}  // namespace

// Release here pairs with the acquire in MapRunObserver, so whatever was set up before the store
// is visible to a thread that sees the new function.
void SetMapRunObserver(TMapRunObserver fn) { g_mapRunObserver.store(fn, std::memory_order_release); }
TMapRunObserver MapRunObserver() { return g_mapRunObserver.load(std::memory_order_acquire); }

}  // namespace quarn
