/*
 * Runs the start-up loads and the run-time table reloads, and turns an exception from a load into
 * a log entry and the result -1. RunLoad maps an id to a member function, a free function or an
 * installed hook, and passes ids it does not list to RunSideLoad and then RunMonsterLoad.
 * ReloadExcle works on group numbers and asks the side and monster groups first. The loads these
 * two start themselves go through Guarded, which holds m_loadMu meanwhile. Castle, recharge and
 * guild loads arrive through setters, which must run before the matching id is loaded.
 * WireLoaderParts builds the loader and its container service.
 */
#include "script/loaders/FrmDB.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "config/ConfigStore.h"
#include "engine/loaders/UserLists.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProgramDir.h"
#include "items/client/ClientConfig.h"
#include "items/defs/ItemManager.h"
#include "items/hints/MsgHintMgr.h"
#include "items/pickup/PickUpList.h"
#include "player/reclaim/ReclaimMgr.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "items/skillpower/SkillPowerItem.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/XlsHash.h"

namespace quarn {

// ---- tables ----

void DelayReleaseTable(std::shared_ptr<const void> old) {
  // The reference is moved on, not dropped, so a replaced table is not destroyed inside the swap.
  // A plain pointer into the old table may be used only within this delay, unless its holder also
  // owns a shared reference.
  AddDelayFreeObject(std::move(old), kReplacedTableSeconds);
}

const TAbilLevelRow* TLevelList::FindLevel(std::int32_t nLevel) const {
  // The loop variable must stay a reference, because its address is returned. The result points
  // into m_Rows and ends with the list; with a repeated level the first row wins, and an unknown
  // level gives nullptr.
  for (const TAbilLevelRow& r : m_Rows)
    if (r.nLevel == nLevel) return &r;
  return nullptr;
}

TLoaderTables& LoaderTables() {
  // Built on the first call, so code that runs during static initialization can already use the
  // tables.
  static TLoaderTables t;
  return t;
}

namespace {
// Guards both hooks below. It is held only to copy or replace a hook, never while one runs.
std::mutex g_frmDbCastleLoadMu;
std::function<int()> g_frmDbCastleLoad;

std::function<int()> g_frmDbReChargeLoad;  // under g_frmDbCastleLoadMu too

// Returns a copy, so the caller runs the hook after the lock is released and a setter called
// meanwhile neither blocks on the load nor destroys the function being run.
std::function<int()> LoaderCastleInitialize() {
  std::lock_guard<std::mutex> g(g_frmDbCastleLoadMu);
  return g_frmDbCastleLoad;
}
std::function<int()> LoaderReChargeConfig() {
  std::lock_guard<std::mutex> g(g_frmDbCastleLoadMu);
  return g_frmDbReChargeLoad;
}
}  // namespace

void SetLoaderCastleInitialize(std::function<int()> load) {
  std::lock_guard<std::mutex> g(g_frmDbCastleLoadMu);
  g_frmDbCastleLoad = std::move(load);
}

void SetLoaderReChargeConfig(std::function<int()> load) {
  std::lock_guard<std::mutex> g(g_frmDbCastleLoadMu);
  g_frmDbReChargeLoad = std::move(load);
}

// ---- frame ----

namespace {
std::mutex g_guildLoadMu;
// Callers must hold g_guildLoadMu, since the reference gives direct access to the shared slot.
std::function<void()>& GuildInfoLoadSlot() {
  static std::function<void()> load;
  return load;
}
}  // namespace

void SetGuildInfoLoad(std::function<void()> load) {
  std::lock_guard<std::mutex> g(g_guildLoadMu);
  GuildInfoLoadSlot() = std::move(load);
}

TFrmDB::TFrmDB(TFrmDBLinks links) : m_links(std::move(links)) {}
TFrmDB::~TFrmDB() = default;

// Reads the configuration on each call, so a changed directory counts from the next load on.
std::string TFrmDB::EnvirDir() const { return ProgramPath(g_DataConfig->sEnvirDir).string(); }

// The common frame of the loads: takes the lock, runs the function and returns its code unchanged.
// Exceptions derived from std::exception become -1; anything else thrown passes through to the
// caller. The name in `what` serves only the log line.
int TFrmDB::Guarded(const char* what, const std::function<int()>& load) {
  // The mutex must be recursive: ReloadExcle already holds it when it gets here, and
  // LoadClientConfig and LoadGameData take it again inside.
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  try {
    return load();
  } catch (const std::exception& e) {
    // The table in use stays: every load builds aside and swaps in last.
    std::string line = std::string(what) + ": " + e.what();
    OutErrorLog("[FrmDB] " + line);
    MainOutMessage(line);
    return -1;
  }
}

int TFrmDB::RunLoad(TLoadId id) {
  using L = TLoadId;
  switch (id) {
    case L::LoadClientConfig: return Guarded("LoadClientConfig", [this] { return LoadClientConfig(); });
    case L::LoadGameData: return Guarded("LoadGameData", [this] { return LoadGameData(); });
    case L::LoadItemsDB: return Guarded("LoadItemsDB", [this] { return LoadItemsDB(); });
    // This is a free function and not a member, which is why the lambda captures nothing.
    case L::LoadPickUpList: return Guarded("LoadPickUpList", [] { return LoadPickUpList(); });
    case L::LoadSkillPowerItem: return Guarded("LoadSkillPowerItem", [this] { return LoadSkillPowerItem(); });
    case L::LoadMsgHint: return Guarded("LoadMsgHint", [this] { return LoadMsgHint(); });
    case L::LoadLevelInfo: return Guarded("LoadLevelInfo", [this] { return LoadLevelInfo(); });
    case L::LoadNewTaskConfig: return Guarded("LoadNewTaskConfig", [this] { return LoadNewTaskConfig(); });
    case L::LoadMailInfo: return Guarded("LoadMailInfo", [this] { return LoadMailInfo(); });
    case L::LoadKuaFuVal: return Guarded("LoadKuaFuVal", [this] { return LoadKuaFuVal(); });
    case L::LoadAntiRobotQuestion:
      return Guarded("LoadAntiRobotQuestion", [this] { return LoadAntiRobotQuestion(); });
    case L::LoadAdminList: return Guarded("LoadAdminList", [this] { return LoadAdminList(); });
    case L::ReLoadUserCMD:
      // The member returns nothing, so 1 stands for a run that did not throw, also when no
      // services exist and it did nothing.
      return Guarded("ReLoadUserCMD", [this] {
        ReLoadUserCMD();
        return 1;
      });
    case L::LoadBadWord: return Guarded("LoadBadWord", [this] { return LoadBadWordThread() ? 1 : 0; });
    case L::LoadMinMap: return Guarded("LoadMinMap", [this] { return LoadMinMap(); });
    case L::LoadMapMuisc: return Guarded("LoadMapMuisc", [this] { return LoadMapMuisc(); });
    case L::LoadMapInfo: return Guarded("LoadMapInfo", [this] { return LoadMapInfo(); });
    case L::LoadMapEvent: return Guarded("LoadMapEvent", [this] { return LoadMapEvent(); });
    case L::LoadStartPoint: return Guarded("LoadStartPoint", [this] { return LoadStartPoint(); });
    case L::LoadMerchant: return Guarded("LoadMerchant", [this] { return LoadMerchant(); });
    case L::LoadNpcs: return Guarded("LoadNpcs", [this] { return LoadNpcs(); });
    case L::LoadMapQuest: return Guarded("LoadMapQuest", [this] { return LoadMapQuest(); });
    case L::LoadGuardList: return Guarded("LoadGuardList", [this] { return LoadGuardList(); });
    // Nothing to load: an item's extended abilities are part of the item's
    // own record, which every store of items keeps and brings back; the
    // extended-ability texts go to the game database for outside tools
    // (TBL_ITEM_EX_ABIL), and the server reads none of them back.
    case L::LoadExAbilInfo: return 1;
    case L::CastleInitialize:
      // An empty hook fails this condition and falls to the notice and 0. An installed one decides
      // the result itself, with -1 if it throws.
      if (std::function<int()> load = LoaderCastleInitialize()) return Guarded("g_Castle.Initialize", load);
      NotPresent("data loader", LoadName(id));
      return 0;
    case L::LoadReChargeConfig:
      if (std::function<int()> load = LoaderReChargeConfig()) return Guarded("LoadReChargeConfig", load);
      NotPresent("data loader", LoadName(id));
      return 0;
    case L::LoadGuildInfo: {
      std::function<void()> load;
      {
        // The inner block ends the lock before the load starts. Holding it longer would make a
        // call of SetGuildInfoLoad from within the load lock the same mutex twice.
        std::lock_guard<std::mutex> g(g_guildLoadMu);
        load = GuildInfoLoadSlot();
      }
      if (!load) {
        NotPresent("data loader", LoadName(id));
        return 0;
      }
      return Guarded("LoadGuildInfo", [&load] {
        load();
        return 1;
      });
    }
    default: {
      int result = 0;
      // Each of the two answers true when the id belongs to it and then fills `result`; the order
      // matters only for an id that both would accept.
      if (RunSideLoad(id, result)) return result;
      if (RunMonsterLoad(id, result)) return result;
      // Loads of subsystems that are not built yet.
      NotPresent("data loader", LoadName(id));
      return 0;
    }
  }
}

int TFrmDB::LoadedCount(TLoadId, int code) { return code; }

// Holds the lock over the whole group, so another thread's load cannot slip in between the steps
// of one group. The return value is the load's code, but 0 is also the answer for an unknown
// number.
int TFrmDB::ReloadExcle(int nID) {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  // Does nothing while the user engine does not exist, so a group can be reloaded without it.
  auto send = [this](const char* label) {
    if (TUserEngine* u = m_links.Users ? m_links.Users() : nullptr) u->SendClientConfig(label);
  };
  if (int r = 0; ReloadSideGroup(nID, r)) return r;
  if (int r = 0; ReloadMonsterGroup(nID, r)) return r;
  switch (nID) {
    case 1: {
      // Only the item load decides the result of this group. The two loads after it have guards of
      // their own and run even if it gave -1; their failures show in the log alone.
      int n = Guarded("ReloadExcle(1)", [this] { return LoadItemsDB(); });
      Guarded("ReloadExcle(1): LoadPickUpList", [] { return LoadPickUpList(); });
      Guarded("ReloadExcle(1): LoadGoodAttListSet", [this] { return LoadGoodAttListSet(); });
      // Sent after the three loads have ended, whatever their results.
      send("cfg_stditem");
      return n;
    }
    case 4: return Guarded("ReloadExcle(4)", [this] { return LoadGameData(); });
    case 35: return Guarded("ReloadExcle(35)", [this] { return LoadAntiRobotQuestion(); });
    case 99:
      // The send stands inside the guard, so it is skipped when the merchant reload throws.
      // Success answers 0 and a throw -1.
      return Guarded("ReloadExcle(99)", [this, &send] {
        ReloadMerchantGroup();
        send("cfg_npclist");
        return 0;
      });
    default: return 0;  // not a group
  }
}

int TFrmDB::LoadLuaList(bool cond, std::vector<std::string>&) {
  NotPresent("data loader", cond ? "LoadLuaCondList" : "LoadLuaFuncList");
  return 0;
}

void TFrmDB::SwapLuaList(bool cond, std::vector<std::string>) {
  NotPresent("user engine", cond ? "m_LuaCondList" : "m_LuaFuncList");
}

// ---- hand-overs ----

int TFrmDB::LoadItemsDB() {
  // The loads below that hand over to a manager share this pattern: a manager that does not exist
  // is logged and answers -1, otherwise the manager's own code is passed on.
  TItemMagange* m = ItemManager();
  if (!m) {
    OutErrorLog("[FrmDB] LoadItemsDB: the item manager does not exist");
    return -1;
  }
  return m->LoadItemsDB();
}

int TFrmDB::LoadSkillPowerItem() {
  TSkillPowerItem* t = SkillPowerItem();
  if (!t) {
    OutErrorLog("[FrmDB] LoadSkillPowerItem: the skill power table does not exist");
    return -1;
  }
  return t->LoadFromFile();
}

int TFrmDB::LoadMsgHint() {
  TMsgHintMgr* m = MsgHint();
  if (!m) {
    OutErrorLog("[FrmDB] LoadMsgHint: the message hints do not exist");
    return -1;
  }
  return m->LoadConfig();
}

int TFrmDB::LoadUpgPoint() {
  TUpgPointMgr* m = UpgPointMgr();
  if (!m) {
    OutErrorLog("[FrmDB] LoadUpgPoint: the attribute-point table does not exist");
    return -1;
  }
  return m->LoadConfig();
}

int TFrmDB::LoadReclaim() {
  TReclaimMgr* m = ReclaimMgr();
  if (!m) {
    OutErrorLog("[FrmDB] LoadReclaim: the reclaim table does not exist");
    return -1;
  }
  return m->LoadConfig();
}

// ---- administrator and user-command lists ----

int TFrmDB::LoadAdminList() {
  // Both the link function and the engine it returns may be empty. Without an engine the answer is
  // 0 and not -1, and nothing is logged.
  TUserEngine* u = m_links.Users ? m_links.Users() : nullptr;
  if (!u) return 0;
  // The namespace prefix is needed, because the member of the same name hides the free function
  // here.
  return quarn::LoadAdminList(EnvirDir(), *u);
}

void TFrmDB::ReLoadUserCMD() {
  TUserEngineServices* s = m_links.Services ? m_links.Services() : nullptr;
  if (s) quarn::ReLoadUserCMD(EnvirDir(), s->Registries.GetUserCMDlst());
}

// ---- wiring ----

namespace {

// The loader's process-wide containers, created and freed by name at the
// service start and stop.
class TLoaderServices final : public TOtherServicesRelay {
 public:
  explicit TLoaderServices(std::unique_ptr<IOtherServices> inner) : TOtherServicesRelay(std::move(inner)) {}
  void Create(std::string_view o) override {
    if (o == "g_ALLXlsHash") {
      CreateAllXlsHash();
    } else if (o == "loader tables") {
      // The table versions and client copies start empty with the service.
      auto g = g_ClientConfigValue.Guard();
      g_ClientConfig.Clear();
      g_ClientConfigValue.Clear();
    } else {
      TOtherServicesRelay::Create(o);
    }
  }
  // The names handled in Create must be kept from the wrapped service here too. For the loader
  // tables there is nothing to free, as Create empties them at the next start.
  void Free(std::string_view o) override {
    if (o == "g_ALLXlsHash")
      FreeAllXlsHash();
    else if (o != "loader tables")
      TOtherServicesRelay::Free(o);
  }
};

}  // namespace

void WireLoaderParts(TServiceParts& parts) {
  // Made once: the script parts make it themselves when they are wired
  // first (they wrap it), so either call order gives the same loader.
  if (parts.Loader) return;
  // The new service owns the former one and passes on the names it does not know. The early return
  // above also prevents a second wrapping.
  parts.Other = std::make_unique<TLoaderServices>(parts.Other ? std::move(parts.Other) : MakePlaceholderOther());
  SetClientConfigSource(&FindClientCopy);
  // The merchants read and write their goods, prices and upgrades here.
  InstallMerchantStateFiles();
  // A plain pointer is captured below, so parts.Links must be set before this call and must
  // outlive the loader; links set later are not seen.
  IEngineLinks* links = parts.Links.get();
  TFrmDBLinks l;
  // Asked anew at each use rather than stored, since the engine and services may come and go while
  // the loader stays.
  l.Users = [links]() -> TUserEngine* { return links ? links->Users() : nullptr; };
  l.Services = [links]() -> TUserEngineServices* { return links ? links->Services() : nullptr; };
  parts.Loader = std::make_unique<TFrmDB>(std::move(l));
}

}  // namespace quarn
