#include "engine/startup/Placeholders.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/startup/EngineLinks.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/Log.h"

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

// ---- the rest ----
class TPlaceholderOther final : public IOtherServices {
 public:
  void Create(std::string_view object) override { NotPresent("service object", object); }
  void Free(std::string_view) override {}
  void InitTxtLuaFunc() override { NotPresent("Lua host", "InitLuaFunc"); }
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
std::unique_ptr<IOtherServices> MakePlaceholderOther() { return std::make_unique<TPlaceholderOther>(); }

void FillMissingParts(TServiceParts& parts) {
  if (!parts.Loader) parts.Loader = MakePlaceholderLoader();
  if (!parts.Db) parts.Db = MakePlaceholderDb();
  if (!parts.Links) parts.Links = MakeEngineLinks(PlaceholderPlayerFactory());
  if (!parts.Other) parts.Other = MakePlaceholderOther();
}

}  // namespace quarn
