/*
 * Runs the main loop on one pool thread: OnBegin prepares it, RunTick does the periodic stages in
 * a fixed order, and OnMsg handles the numbered messages posted to it. RunDueIn tells the pool how
 * long it may rest, working from the same ticks that RunTick compares and updates. Records travel
 * from PostRecord through the queue to RunMainLoopJob, which hands them to the job installed in a
 * slot. Each slot has its own lock, and a separate lock shuts out new records before the pool
 * stops.
 */
#include "engine/startup/MainRunThread.h"

#include <exception>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/startup/DenySayList.h"
#include "engine/session/SessionList.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/MemStringList.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

// Not an owner: TFrmMain holds the object, sets this pointer before StartRun and clears it before
// the object goes.
TMainRunThread* MainRunThread = nullptr;

namespace {
// A job slot its owner fills at start-up; read under its lock.
struct TMainLoopJobSlot {
  std::mutex mu;
  TMainLoopJob job;
  const char* subsystem;
  const char* what;
};
TMainLoopJobSlot g_MainLoopAuctionJob{{}, {}, "auction house", "g_PaimaiList"};
TMainLoopJobSlot g_MainLoopGiftJob{{}, {}, "gift service", "TM_POSTGIFTTYPE"};
TMainLoopJobSlot g_MainLoopWendrixJob{{}, {}, "companion platform", "titles"};
TMainLoopJobSlot g_MainLoopNoticeJob{{}, {}, "timed notices", "TM_OTHERMSG"};

// Runs a slot's job on the record; while none is installed the record is
// freed and the missing owner said once.
void RunMainLoopJob(TMainLoopJobSlot& slot, std::uint32_t wParam, std::uint64_t lParam, void* pParam) {
  // Ownership is taken back before anything else, so the record is freed on each path, also when
  // no job is installed or the job throws. The cast is valid because PostRecord queued the pointer
  // as a TMainLoopRecord*.
  std::unique_ptr<TMainLoopRecord> rec(static_cast<TMainLoopRecord*>(pParam));
  TMainLoopJob job;
  {
    // The job is copied under the lock and run outside it, so a long job does not block
    // SetMainLoopJob and may even replace itself. A call already under way finishes with the old
    // copy.
    std::lock_guard<std::mutex> g(slot.mu);
    job = slot.job;
  }
  if (!job) {
    NotPresent(slot.subsystem, slot.what);
    return;
  }
  job(wParam, lParam, std::move(rec));
}

// Setting an empty job uninstalls the owner; later records are then freed by RunMainLoopJob.
void SetMainLoopJob(TMainLoopJobSlot& slot, TMainLoopJob job) {
  std::lock_guard<std::mutex> g(slot.mu);
  slot.job = std::move(job);
}
}  // namespace

void SetMainLoopAuctionJob(TMainLoopJob job) { SetMainLoopJob(g_MainLoopAuctionJob, std::move(job)); }
void SetMainLoopGiftJob(TMainLoopJob job) { SetMainLoopJob(g_MainLoopGiftJob, std::move(job)); }
void SetMainLoopWendrixJob(TMainLoopJob job) { SetMainLoopJob(g_MainLoopWendrixJob, std::move(job)); }
void SetMainLoopNoticeJob(TMainLoopJob job) { SetMainLoopJob(g_MainLoopNoticeJob, std::move(job)); }

TMainRunThread::TMainRunThread(TServiceParts& parts) : TMainRunThread(parts, THooks{}) {}

TMainRunThread::TMainRunThread(TServiceParts& parts, THooks hooks)
    : TThreadPool(1, 1), m_parts(parts), m_hooks(std::move(hooks)) {
  SetThreadName("mainloop");
  // Hooks left empty get the process-wide functions, so a caller may inject just the ones it wants
  // to control and HealthCheck can call all three without testing them.
  if (!m_hooks.SendHeartbeat) m_hooks.SendHeartbeat = [] { SendGameCenterMsg(SG_QuarnHEART, ""); };
  if (!m_hooks.UsedMemory) m_hooks.UsedMemory = [] { return GetUsedMemory(); };
  if (!m_hooks.ServerType) m_hooks.ServerType = [] { return g_ServerType.load(); };
  if (m_parts.Links) m_parts.Links->SetMainLoop(this);
}

TMainRunThread::~TMainRunThread() {
  // The stop must come first, while the overrides and members that the thread uses still exist.
  // The links lose their pointer to this object only afterwards.
  Stop();
  if (m_parts.Links) m_parts.Links->SetMainLoop(nullptr);
}

void TMainRunThread::Stop() {
  {
    // The lock is let go before the pool stops: a job still being handled may call PostRecord or
    // TakesRecords, which take the same lock.
    std::lock_guard<std::mutex> g(m_recordMu);
    m_boTakesRecords = false;
  }
  TThreadPool::Stop();
}

bool TMainRunThread::PostRecord(std::uint32_t wParam, std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec) {
  std::lock_guard<std::mutex> g(m_recordMu);
  if (!m_boTakesRecords) return false;  // rec is freed on return
  // From here the queue holds a bare pointer. wParam must therefore be a number that OnMsg passes
  // to RunMainLoopJob, since the other cases do not take the pointer back.
  PostMsg(wParam, lParam, rec.release());
  return true;
}

bool TMainRunThread::TakesRecords() const {
  std::lock_guard<std::mutex> g(m_recordMu);
  return m_boTakesRecords;
}

// Links that do not override this ask for a run at once, so their work is not left waiting for
// another stage's timer.
void IEngineLinks::MainLoopDue(TRunDue& due) { due.Now(); }

std::vector<TSessInfo> IEngineLinks::SessionListCopy() { return {}; }

void IEngineLinks::AddToSavePetRcdList(std::unique_ptr<TSavePetRcd> rcd) {
  if (rcd) OutErrorLog("pet save of " + rcd->sPetGUID + " dropped: no database-server link");
}

void IEngineLinks::AddToLoadPetRcdList(const std::string&, std::int32_t, const std::string&) {}

std::int64_t TMainRunThread::RunDueIn() {
  const std::uint64_t now = GetTickCount64();
  TRunDue due(now);
  // The conditions here follow those of RunTick, so that a stage that would do nothing does not
  // wake the thread. A stage given a new timer needs its entry here too, or it runs only when
  // something else is due.
  if (!IsKuaFu() && m_parts.Links->DummyWork()) due.Every(m_nDummyTick, kDummyPeriodMs);
  due.Every(m_HearTick, kHealthPeriodMs);
  if (g_DenySayMsgList) due.Every(m_dwRunTimeTick, kDenySayPeriodMs);
  Tick save = 0;
  if (MemStringBufs().NextSave(save)) due.At(save);
  m_parts.Links->MainLoopDue(due);
  m_parts.Other->MainLoopDue(due);
  return due.In();
}

void TMainRunThread::OnBegin() {
  std::uint64_t now = GetTickCount64();
  // Starting from now puts the first health check a full period away. m_dwRunTimeTick stays 0, so
  // the first sweep does not wait for a period to pass from here.
  m_HearTick = m_nStartTick = m_nDummyTick = now;
  SetThreadRunTime(static_cast<std::int64_t>(now));
  if (IsKuaFu() && m_parts.Db) m_parts.Db->KuaDbBegin();
  // Set last, because StartTimerTimer polls Finit and goes on to the data loads only when
  // KuaDbBegin is done.
  m_Finit = true;
}

void TMainRunThread::OnEnd() {
  if (IsKuaFu() && m_parts.Db) m_parts.Db->KuaDbEnd();
}

template <class F>
void TMainRunThread::Stage(int n, const char* text, F&& f) {
  // A stage is stored as a negative number and a message by its own number in OnMsg, so whoever
  // watches the flag can tell them apart: stage 3 shows as -3. The catch below keeps one failing
  // stage from costing the later ones their turn.
  m_nGrobalFlag.store(-n, std::memory_order_relaxed);
  try {
    f();
  } catch (const std::exception& e) {
    OutErrorLog(text, e);
  }
}

void TMainRunThread::RunTick() {
  std::uint64_t now = GetTickCount64();
  SetThreadRunTime(static_cast<std::int64_t>(now));
  if (!IsKuaFu())
    Stage(2, "TMainRunThread Run Error -> ", [&] { m_parts.Links->SessionRun(); });
  else
    Stage(2, "FKuaDB.CheckKuaFuState Error -> ", [&] { m_parts.Db->KuaDbCheck(); });
  Stage(3, "ProcessHumans Run Error -> ", [&] { m_parts.Links->ProcessHumans(); });
  Stage(4, "ProcessGameRun Run Error -> ", [&] { ProcessGameRun(now); });
  if (!IsKuaFu()) {
    Stage(5, "PaimaiList Run Error -> ", [&] { m_parts.Other->PaimaiRun(); });
    if (now - m_nDummyTick > kDummyPeriodMs) {
      // Stamped before the work, so that a ProcessDummy that throws is not tried again before the
      // next period. With a last tick of 1000 the next run comes at 1201 at the earliest.
      m_nDummyTick = now;
      Stage(5, "UserEngine.ProcessDummy Error -> ", [&] { m_parts.Links->ProcessDummy(); });
    }
  }
  // The first test guards the unsigned subtraction: a clock behind m_HearTick would wrap to a huge
  // difference and pass as due.
  if (now > m_HearTick && now - m_HearTick > kHealthPeriodMs) {
    m_HearTick = now;
    m_nGrobalFlag.store(-6, std::memory_order_relaxed);
    HealthCheck(now);
  }
  Stage(7, "UserEngine.TMemStringList Run Error -> ", [] {
    TMemStringList::Run(false);
    // Cached INI copies of the scripts, once per flush interval.
    if (IniFileItem) IniFileItem->Flush();
  });
  if (IsKuaFu()) Stage(8, "g_KuaFuAbil.Run Error -> ", [&] { m_parts.Other->KuaFuAbilRun(); });
}

THealthResult TMainRunThread::HealthCheck(std::uint64_t now) {
  THealthInput in;
  in.nowTick = now;
  for (IWorldThreadView* w : m_parts.World->WorldThreads()) in.worlds.emplace_back(w->Tid(), w->RunThreadTick());
  in.boStartReady = boStartReady.load();
  in.serverType = m_hooks.ServerType();
  in.highHumCount = m_parts.Links->HighHumCount();
  // Memory is read only when it can matter.
  in.usedMemoryBytes = in.highHumCount < kHeartbeatHumLimit ? m_hooks.UsedMemory() : 0;
  THealthResult r = CheckHealth(in);
  std::string trail;
  // The label trail is fetched only for a stall that withheld the heartbeat, the one case in which
  // HealthAlarmLines uses it.
  if (r.boStalled && !r.boHeartbeat) trail = m_parts.World->RecordLabelTrail(r.stalledTid);
  for (auto& line : HealthAlarmLines(r, trail)) OutErrorLog(line);
  if (r.boHeartbeat) {
    m_hooks.SendHeartbeat();
    ++m_beats;
  }
  // Gate flush and delayed frees keep the pace of the health check, and start only once the engine
  // is ready. They share one try, so a GateRun that throws puts the frees off until the next
  // check.
  if (in.boStartReady) {
    try {
      m_parts.Links->GateRun();
      FreeDelayObject(false);
    } catch (const std::exception& e) {
      OutErrorLog("lua.g_RuntSocket", e);
    }
  }
  return r;
}

void TMainRunThread::ProcessGameRun(std::uint64_t now) {
  if (!g_DenySayMsgList) return;
  // The period is measured in ticks, while the entries expire by Unix time.
  if (now - m_dwRunTimeTick <= kDenySayPeriodMs) return;
  m_dwRunTimeTick = now;
  g_DenySayMsgList->SweepExpired(GetUnixTime());
}

void TMainRunThread::OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) {
  m_nGrobalFlag.store(static_cast<int>(wParam), std::memory_order_relaxed);
  try {
    switch (wParam) {
      case TM_RELOADCASTLE:
        m_parts.Other->ReloadCastle();
        MainOutMessage("信息：重新加载科瓦斯配置信息完成...");
        break;
      case TM_RELOADCOMMAND:
        // The command table from Command.ini (the console's reload).
        g_DataConfig.LoadCommand();
        break;
      case TM_LOADDATAOK:
        MainOutMessage("加载违禁字符数量：" + std::to_string(lParam));
        break;
      case TM_RECHARGECONFIG:
        // The reloaded recharge settings to every online player.
        if (TUserEngine* u = m_parts.Links ? m_parts.Links->Users() : nullptr) u->SendBroadCastReChargeConfig();
        break;
      case TM_OTHERMSG:
        RunMainLoopJob(g_MainLoopNoticeJob, wParam, lParam, pParam);
        break;
      case TM_DISABLEPLAYER:
        // Its owner is not built yet; nobody posts it so far.
        break;
      case TM_POSTGIFTTYPE:
        RunMainLoopJob(g_MainLoopGiftJob, wParam, lParam, pParam);
        break;
      case TM_GAMEWENDRIXTILE:
      case TM_GAMEWENDRIXTILECLOSE:
        RunMainLoopJob(g_MainLoopWendrixJob, wParam, lParam, pParam);
        break;
      case TM_KUAFUDISCONNECT:
        m_parts.Links->KuafuEnd(static_cast<std::int32_t>(lParam));
        break;
      case TM_KUAFUCLOSE:
        m_parts.Links->KuafuClose();
        break;
      case TM_QUERY_SELFPAIMAI:
      case TM_GETPAIMAIITEM:
      case TM_BACKPAIMAIITEM:
      case TM_READDPAIMAI:
      case TM_ADDPAIMAIITEM:
      case TM_JOINPAIMAI:
        RunMainLoopJob(g_MainLoopAuctionJob, wParam, lParam, pParam);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    OutErrorLog(">>>>>>TMainRunThread.OnMsg Err", e);
  }
}

}  // namespace quarn
