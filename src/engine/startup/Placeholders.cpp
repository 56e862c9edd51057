#include "engine/startup/Placeholders.h"

#include <mutex>
#include <set>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/files/DummyUser.h"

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

// ---- SQL workers ----
class TPlaceholderDb final : public IGameDb {
 public:
  // The SQL workers themselves (the game database's and the trading
  // worker) are made by the program (src/app).
  bool StartMain() override { return true; }
  bool StartTrade() override { return true; }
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

// The subsystem that owns a service object no wired service made, and what
// of it is missing; an empty subsystem: nothing is needed (a list no
// operation uses, a lock the variables take).
struct TObjectOwner {
  std::string_view object, subsystem, what;
};
constexpr TObjectOwner kObjectOwners[] = {
    {"g_GuildManager", "", ""},  // the program's guild services make it (src/app)
    {"g_Castle", "", ""},  // the program's castle services make it (src/app)
    {"g_PaimaiList", "", ""},  // the program's auction services make it (src/app)
    {"g_MailConfig", "", ""},  // the configured mails live in the mail sender
    {"g_WendrixServerMsg", "", ""},    // the program's web services make it (src/app)
    {"g_AccountCheckThread", "", ""},  // the program's web services make it (src/app)
    {"g_QuarnConsole", "", ""},  // the program's console services make it (src/app)
    {"g_Quarnlog", "game-log client", "g_Quarnlog"},
    {"g_Kuafu", "", ""},  // the program's cross-server services make it (src/app)
    {"g_TongClient", "", ""},  // the program's zone-interconnect services make it (src/app)
    {"GiftHttpThread", "", ""},  // the program's gift services make it (src/app)
    {"managers", "", ""},  // groups, marriage, divorce, reclaim: their parts make them
    // The scripts' key/value caches (src/script) and g_payList (the
    // program's console services, src/app) are made by their owners.
    {"script tables", "", ""},
    {"g_KeyFuns", "", ""},
    {"G_SPDMgr", "", ""},  // the program's game stores make it (src/app)
    {"g_ItemExAbil", "", ""},  // stateless (items/exabil): nothing to make
    {"g_SysVarLock", "", ""},
    {"g_PetLevel", "companions", "g_PetLevel (the pet level table)"},
};

// ---- the rest ----
class TPlaceholderOther final : public IOtherServices {
 public:
  void Create(std::string_view object) override {
    for (const TObjectOwner& o : kObjectOwners) {
      if (o.object != object) continue;
      if (!o.subsystem.empty()) NotPresent(o.subsystem, o.what);
      return;
    }
    NotPresent("service object", object);
  }
  void Free(std::string_view) override {}
  void InitTxtLuaFunc() override {}  // the script and Lua areas' relays make the tables
  void InitVariablesList() override { NotPresent("script vocabulary", "InitVariablesList"); }
  void CreateNonePlayObject() override { NotPresent("player core", "g_NonePlayObject"); }
  // The web workers and the recharge worker are the program's (src/app):
  // its relays start them and hand the call on to here.
  void StartWorkers() override {}
  void StopWorkers() override {}
  void PaimaiRun() override {}
  void KuaFuAbilRun() override {}
  void MainLoopDue(TRunDue&) override {}  // nothing runs
  void ReloadCastle() override {}  // the program's castle services reload it (src/app)
  bool ConsoleStart(int) override {
    NotPresent("back-office console", "g_QuarnConsole");
    return true;
  }
  void ConsoleServerBegin() override {}
  void ConsoleStop() override {}
  void RequestGiftList() override {}  // the program's gift services ask (src/app)
  void GetGateInfo() override {}  // the program's zone-interconnect services ask (src/app)
  void FetchTitles() override {}  // the program's web services fetch them (src/app)
  // The dummy-player number goes to DummyUser.ini (the close and its end).
  void SaveDummyUidNum() override {
    TDummyUserIni* ini = g_DataConfig.DummyIni();
    const TGameConfig* c = g_DataConfig.Get();
    if (ini && c) ini->SaveDummyUidNum(c->Runtime().nDummyNumber.load());
  }
  bool InitMemShared() override { return true; }
  void UnInitMemShared() override {}
};

}  // namespace

std::unique_ptr<IGameDb> MakePlaceholderDb() { return std::make_unique<TPlaceholderDb>(); }
std::unique_ptr<IOtherServices> MakePlaceholderOther() { return std::make_unique<TPlaceholderOther>(); }

void FillMissingParts(TServiceParts& parts) {
  // The data loader and the links always come from the program.
  if (!parts.Db) parts.Db = MakePlaceholderDb();
  if (!parts.Other) parts.Other = MakePlaceholderOther();
}

}  // namespace quarn
