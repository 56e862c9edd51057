#pragma once
// Service parts that record every call in one shared trail, for the tests
// of the start-up, the main loop and the stop.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/startup/ServiceParts.h"
#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "support/TempDir.h"

namespace quarn::test {

struct CallTrail {
  std::mutex mu;
  std::vector<std::string> calls;
  void Add(std::string s) {
    std::lock_guard<std::mutex> lk(mu);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> lk(mu);
    return calls;
  }
  // Index of the first call equal to `s`, or -1.
  int IndexOf(const std::string& s) {
    auto c = Get();
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c[i] == s) return static_cast<int>(i);
    return -1;
  }
};

class WorldThreadDouble final : public IWorldThreadView {
 public:
  WorldThreadDouble(std::int32_t tid, CallTrail& t) : m_tid(tid), m_trail(t) {}
  std::int32_t Tid() const override { return m_tid; }
  std::uint64_t RunThreadTick() const override { return runTick; }
  void PostMsg(std::uint32_t n, std::uint64_t l, void*) override {
    m_trail.Add("World.Post " + std::to_string(m_tid) + " " + std::to_string(n) + " " + std::to_string(l));
  }
  void StopAndJoin() override { m_trail.Add("World.Stop " + std::to_string(m_tid)); }
  std::uint64_t runTick = GetTickCount64();

 private:
  std::int32_t m_tid;
  CallTrail& m_trail;
};

class LoaderDouble final : public IDataLoader {
 public:
  explicit LoaderDouble(CallTrail& t) : m_trail(t) {}
  std::map<TLoadId, int> codes;  // results other than 0
  int RunLoad(TLoadId id) override {
    m_trail.Add(std::string("Load ") + LoadName(id));
    auto it = codes.find(id);
    return it == codes.end() ? 1 : it->second;
  }
  int LoadedCount(TLoadId, int code) override { return code; }
  int ReloadExcle(int n) override {
    m_trail.Add("Reload " + std::to_string(n));
    auto it = reloadCodes.find(n);
    return it == reloadCodes.end() ? 0 : it->second;
  }
  std::map<int, int> reloadCodes;  // ReloadExcle results other than 0
  int LoadLuaList(bool cond, std::vector<std::string>& list) override {
    m_trail.Add(cond ? "LoadLuaCondList" : "LoadLuaFuncList");
    list.push_back("f");
    return luaCode;
  }
  void SwapLuaList(bool cond, std::vector<std::string>) override { m_trail.Add(cond ? "SwapCond" : "SwapFunc"); }
  int luaCode = 1;

 private:
  CallTrail& m_trail;
};

class DbDouble final : public IGameDb {
 public:
  explicit DbDouble(CallTrail& t) : m_trail(t) {}
  bool StartMain() override { return Rec("Db.StartMain", mainOk); }
  bool StartTrade() override { return Rec("Db.StartTrade", true); }
  void PostRefreshKfTime() override { m_trail.Add("Db.PostRefreshKfTime"); }
  void LoadBlackList() override { m_trail.Add("Db.LoadBlackList"); }
  void LoadSysvar() override {}
  void LoadPaimaiItem() override {}
  int GetVarListCount() override { return 0; }
  bool VarSaveState() override { return false; }
  void FreeTrade() override { m_trail.Add("Db.FreeTrade"); }
  void FreeMain() override { m_trail.Add("Db.FreeMain"); }
  bool mainOk = true;

 private:
  bool Rec(const char* s, bool r) {
    m_trail.Add(s);
    return r;
  }
  CallTrail& m_trail;
};

class LinksDouble final : public IEngineLinks {
 public:
  explicit LinksDouble(CallTrail& t) : m_trail(t) {}
  // The user engine the main loop reaches (none unless a test sets one).
  TUserEngine* userEngine = nullptr;
  TUserEngine* Users() override { return userEngine; }
  void CreateGateTable() override { m_trail.Add("Links.CreateGateTable"); }
  bool OpenGateListener(const std::string&, std::uint16_t, std::string&) override {
    m_trail.Add("Links.OpenGateListener");
    return true;
  }
  void GateRun() override {}
  void CloseGateListener() override { m_trail.Add("Links.CloseGateListener"); }
  void FreeGateTable() override { m_trail.Add("Links.FreeGateTable"); }
  void CreateFrontEngine() override { m_trail.Add("Links.CreateFrontEngine"); }
  void StartFrontEngine() override { m_trail.Add("Links.StartFrontEngine"); }
  void StopFrontEngine() override { m_trail.Add("Links.StopFrontEngine"); }
  void FreeFrontEngine() override { m_trail.Add("Links.FreeFrontEngine"); }
  int GetSaveRcdCnt() override { return saves; }
  bool DbConnected() override { return dbUp; }
  bool SessionConnected() override { return true; }
  std::string LinkAddrs() override { return {}; }
  void SessionInitialize() override { m_trail.Add("Links.SessionInitialize"); }
  void SessionRun() override {}
  void SessionClose() override { m_trail.Add("Links.SessionClose"); }
  void CreateUserEngine() override { m_trail.Add("Links.CreateUserEngine"); }
  void ProcessHumans() override {}
  void ProcessDummy() override {}
  void KuafuEnd(std::int32_t n) override { m_trail.Add("Links.KuafuEnd " + std::to_string(n)); }
  void KuafuClose() override { m_trail.Add("Links.KuafuClose"); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd>) override { m_trail.Add("Links.AddToSaveRcdList"); }
  void KickOffAll() override { m_trail.Add("Links.KickOffAll"); }
  void SaveOnlinePlayers() override { m_trail.Add("Links.SaveOnlinePlayers"); }
  int GetUserCount() override { return users; }
  int HighHumCount() override { return highHum; }
  void FreeUserEngine() override { m_trail.Add("Links.FreeUserEngine"); }
  void StartMsgThreads() override { m_trail.Add("Links.StartMsgThreads"); }
  void FreeMsgThreads() override { m_trail.Add("Links.FreeMsgThreads"); }
  int users = 0;
  int highHum = 0;
  int saves = 0;
  bool dbUp = true;

 private:
  CallTrail& m_trail;
};

class WorldDouble final : public IWorldParts {
 public:
  explicit WorldDouble(CallTrail& t) : m_trail(t) {}
  void CreateIdentRegistries() override {
    m_trail.Add("World.CreateIdentRegistries");
    CreateObjIdents();
  }
  void FreeIdentRegistries() override {
    m_trail.Add("World.FreeIdentRegistries");
    FreeObjIdents();
  }
  void CreateMaps() override { m_trail.Add("World.CreateMaps"); }
  int MapCount() override { return 3; }
  void InitializeMaps() override { m_trail.Add("World.InitializeMaps"); }
  void BuildSafeZone() override { m_trail.Add("World.BuildSafeZone"); }
  void FreeMaps() override { m_trail.Add("World.FreeMaps"); }
  void CreateFirstWorldThread() override {
    threads.push_back(std::make_unique<WorldThreadDouble>(9999, m_trail));
  }
  std::vector<IWorldThreadView*> WorldThreads() override {
    std::vector<IWorldThreadView*> v;
    for (auto& t : threads) v.push_back(t.get());
    return v;
  }
  void DropDefaultWorldThread() override { m_trail.Add("World.DropDefaultWorldThread"); }
  void RunStartupLabel() override { m_trail.Add("World.@Startup"); }
  std::string RecordLabelTrail(std::int32_t) override { return "@Main|@Startup"; }
  void StopWorldThreads() override { m_trail.Add("World.StopWorldThreads"); }
  void FreeWorldThreads() override { m_trail.Add("World.FreeWorldThreads"); }
  std::vector<std::unique_ptr<WorldThreadDouble>> threads;

 private:
  CallTrail& m_trail;
};

class OtherDouble final : public IOtherServices {
 public:
  explicit OtherDouble(CallTrail& t) : m_trail(t) {}
  void Create(std::string_view o) override { m_trail.Add("Create " + std::string(o)); }
  void Free(std::string_view o) override {
    m_trail.Add("Free " + std::string(o));
    if (onFree) onFree(o);
  }
  void InitTxtLuaFunc() override {}
  void InitVariablesList() override {}
  void CreateNonePlayObject() override {}
  void StartWorkers() override { m_trail.Add("Other.StartWorkers"); }
  void StopWorkers() override { m_trail.Add("Other.StopWorkers"); }
  void PaimaiRun() override {}
  void KuaFuAbilRun() override {}
  void MainLoopDue(TRunDue& due) override { due.Now(); }
  void ReloadCastle() override { m_trail.Add("Other.ReloadCastle"); }
  bool ConsoleStart(int) override { return true; }
  void ConsoleServerBegin() override {}
  void ConsoleStop() override {}
  void RequestGiftList() override {}
  void GetGateInfo() override {}
  void FetchTitles() override {}
  void SaveDummyUidNum() override {}
  bool InitMemShared() override { return true; }
  void UnInitMemShared() override {}
  std::function<void(std::string_view)> onFree;  // runs inside the stop's frees

 private:
  CallTrail& m_trail;
};

// A full set of doubles; `parts` hands them to the code under test while
// the raw pointers stay for the test's own use.
struct PartsDouble {
  CallTrail trail;
  TServiceParts parts;
  LoaderDouble* loader;
  DbDouble* db;
  LinksDouble* links;
  WorldDouble* world;
  OtherDouble* other;
  PartsDouble() {
    auto l = std::make_unique<LoaderDouble>(trail);
    auto d = std::make_unique<DbDouble>(trail);
    auto k = std::make_unique<LinksDouble>(trail);
    auto w = std::make_unique<WorldDouble>(trail);
    auto o = std::make_unique<OtherDouble>(trail);
    loader = l.get();
    db = d.get();
    links = k.get();
    world = w.get();
    other = o.get();
    parts.Loader = std::move(l);
    parts.Db = std::move(d);
    parts.Links = std::move(k);
    parts.World = std::move(w);
    parts.Other = std::move(o);
  }
};

// A program directory for a main window under test: the flags of a fresh
// process and a Setup.json of a home server.
inline void PrepareMainWindowDir(TempDir& dir) {
  g_boExitServer = false;
  boStartReady = false;
  dir.Write("Setup.json", "\xEF\xBB\xBF{\"Server\":{\"ServerName\":\"T\",\"KuafuServer\":0}}");
  SetProgramDir(dir.path());
}

}  // namespace quarn::test
