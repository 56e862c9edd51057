#include "engine/startup/Placeholders.h"


#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "engine/startup/EngineLinks.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"

namespace quarn {

void NotPresent(std::string_view subsystem, std::string_view what) {
  static std::mutex mu;
  static std::set<std::string> seen;
  std::string key = std::string(subsystem) + ": " + std::string(what);
  {
    std::lock_guard<std::mutex> lk(mu);
    if (!seen.insert(key).second) return;
  }
  OutDebugLog("[Startup] subsystem not present, skipped: " + key);
}

namespace {

// ---- data and script loader ----
class TPlaceholderLoader final : public IDataLoader {
 public:
  int RunLoad(TLoadId id) override {
    NotPresent("data loader", LoadName(id));
    return 0;
  }
  int LoadedCount(TLoadId, int code) override { return code; }
  int ReloadExcle(int n) override {
    NotPresent("data loader", "ReloadExcle(" + std::to_string(n) + ")");
    return 0;
  }
  int LoadLuaList(bool cond, std::vector<std::string>&) override {
    NotPresent("data loader", cond ? "LoadLuaCondList" : "LoadLuaFuncList");
    return 0;
  }
  void SwapLuaList(bool cond, std::vector<std::string>) override {
    NotPresent("user engine", cond ? "m_LuaCondList" : "m_LuaFuncList");
  }
};

// ---- SQL workers ----
class TPlaceholderDb final : public IGameDb {
 public:
  bool StartMain() override { return Say("TDbThread"); }
  bool StartTrade() override { return Say("TWendrixSellDbThread"); }
  void PostRefreshKfTime() override { Say("TM_REFRESHKFTIME"); }
  void LoadBlackList() override { Say("LoadBlackList"); }
  void LoadSysvar() override { Say("LoadSysvar"); }
  void LoadPaimaiItem() override { Say("LoadPaimaiItem"); }
  void LoadMailInfo() override { Say("LoadMailInfo"); }
  int GetVarListCount() override { return 0; }
  bool VarSaveState() override { return false; }
  void FreeTrade() override {}
  void FreeMain() override {}

 private:
  static bool Say(const char* what) {
    NotPresent("game database workers", what);
    return true;
  }
};

// ---- world threads: a stand-in that ticks and keeps its heartbeat ----
class TStandInWorldThread final : public TThreadPool, public IWorldThreadView {
 public:
  explicit TStandInWorldThread(std::int32_t tid) : TThreadPool(1, 1), m_Tid(tid) {
    SetThreadName("world-" + std::to_string(tid));
  }
  ~TStandInWorldThread() override { Stop(); }
  std::int32_t Tid() const override { return m_Tid; }
  std::uint64_t RunThreadTick() const override { return m_tick.load(std::memory_order_relaxed); }
  void PostMsg(std::uint32_t n, std::uint64_t l, void* p) override { TThreadPool::PostMsg(n, l, p); }
  void StopAndJoin() override { Stop(); }

 protected:
  void OnBegin() override { m_tick = GetTickCount64(); }
  void OnRun() override {
    m_tick.store(GetTickCount64(), std::memory_order_relaxed);
    SetThreadRunTime(static_cast<std::int64_t>(m_tick.load()));
  }
  void OnMsg(std::uint32_t n, std::uint64_t, void*) override {
    NotPresent("world thread", "message " + std::to_string(n));
  }
  // Only the heartbeat to keep: a beat every half second is plenty for the
  // main loop's health check and the watchdog.
  std::int64_t RunDueIn() override {
    TRunDue due(GetTickCount64());
    due.At(m_tick.load(std::memory_order_relaxed) + 500);
    return due.In();
  }

 private:
  std::int32_t m_Tid;
  std::atomic<std::uint64_t> m_tick{0};
};

class TPlaceholderWorld final : public IWorldParts {
 public:
  void CreateMaps() override { NotPresent("maps", "g_MapManager"); }
  int MapCount() override { return 0; }
  void InitializeMaps() override {}
  void BuildSafeZone() override {}
  void FreeMaps() override {}
  void CreateFirstWorldThread() override {
    auto t = std::make_unique<TStandInWorldThread>(9999);
    t->StartRun();
    m_threads.push_back(std::move(t));
  }
  std::vector<IWorldThreadView*> WorldThreads() override {
    std::vector<IWorldThreadView*> v;
    for (auto& t : m_threads) v.push_back(t.get());
    return v;
  }
  void DropDefaultWorldThread() override {
    if (m_threads.size() != 2) return;
    m_threads.front()->StopAndJoin();
    m_threads.erase(m_threads.begin());
  }
  void RunStartupLabel() override { NotPresent("script interpreter", "@Startup"); }
  std::string RecordLabelTrail() override { return {}; }
  void StopWorldThreads() override {
    for (auto& t : m_threads) t->StopAndJoin();
  }
  void FreeWorldThreads() override { m_threads.clear(); }

 private:
  std::vector<std::unique_ptr<TStandInWorldThread>> m_threads;
};

// ---- the rest ----
class TPlaceholderOther final : public IOtherServices {
 public:
  void Create(std::string_view object) override { NotPresent("service object", object); }
  void Free(std::string_view) override {}
  void InitTxtLuaFunc() override { NotPresent("script vocabulary", "InitTxtFunc/InitLuaFunc"); }
  void InitVariablesList() override { NotPresent("script vocabulary", "InitVariablesList"); }
  void CreateNonePlayObject() override { NotPresent("player core", "g_NonePlayObject"); }
  void StartWorkers() override { NotPresent("web and store workers", "G_O2O, web workers, recharge"); }
  void StopWorkers() override {}
  void PaimaiRun() override {}
  void KuaFuAbilRun() override {}
  void MainLoopDue(TRunDue&) override {}  // nothing runs
  void ReloadCastle() override { NotPresent("castle", "TM_RELOADCASTLE"); }
  bool ConsoleStart(int) override {
    NotPresent("back-office console", "g_QuarnConsole");
    return true;
  }
  void ConsoleServerBegin() override {}
  void ConsoleStop() override {}
  void RequestGiftList() override { NotPresent("gift service", "RequestGiftList"); }
  void GetGateInfo() override { NotPresent("zone interconnect", "GetGateInfo"); }
  void FetchTitles() override { NotPresent("companion platform", "titles"); }
  void SaveDummyUidNum() override {}
  bool InitMemShared() override { return true; }
  void UnInitMemShared() override {}
};

class TPlaceholderPlayers final : public IPlayObjectFactory {
 public:
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override {
    NotPresent("player core", "players cannot be made; the login is dropped");
    return nullptr;
  }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

}  // namespace

IPlayObjectFactory* PlaceholderPlayerFactory() {
  static TPlaceholderPlayers players;
  return &players;
}

std::unique_ptr<IDataLoader> MakePlaceholderLoader() { return std::make_unique<TPlaceholderLoader>(); }
std::unique_ptr<IGameDb> MakePlaceholderDb() { return std::make_unique<TPlaceholderDb>(); }
std::unique_ptr<IWorldParts> MakePlaceholderWorld() { return std::make_unique<TPlaceholderWorld>(); }
std::unique_ptr<IOtherServices> MakePlaceholderOther() { return std::make_unique<TPlaceholderOther>(); }

void FillMissingParts(TServiceParts& parts) {
  if (!parts.Loader) parts.Loader = MakePlaceholderLoader();
  if (!parts.Db) parts.Db = MakePlaceholderDb();
  if (!parts.Links) parts.Links = MakeEngineLinks(PlaceholderPlayerFactory());
  if (!parts.World) parts.World = MakePlaceholderWorld();
  if (!parts.Other) parts.Other = MakePlaceholderOther();
}

}  // namespace quarn
