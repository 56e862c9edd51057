#pragma once
// TFrmDB: the data loader. It answers the start-up's loads (in the order
// RunDataLoads gives), the run-time reload of table groups (ReloadExcle)
// and the list saves. Every load and reload runs under one lock, and each
// sheet load reads with a reader of its own, so two loads never meet on a
// reader. Tables are built aside and put in place whole; a failed load
// keeps the table in use. Loads of subsystems that are not built answer 0
// and say so once.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/drops/MonDropTables.h"

#include "engine/startup/ServiceParts.h"

namespace quarn {

class TEngineRegistries;
class TUserEngine;
class TUserEngineServices;
class TWordList;
class TMapManager;
class TBaseObject;
class TMonsterTable;
class TMonDrops;
class IPetLevelManager;
struct TCustomMonAttack;

// Where a put-off spawn rule's respawn interval starts counting: now plus the
// delay less one interval, so the first spawn comes once the delay has
// passed; never below 1 (0 means "not started").
std::int64_t SpawnStartTick(std::int64_t nowTick, std::int64_t delayMinutes, std::uint32_t dwZenTime);

// The guild manager's start-up load (LoadGuildInfo), installed by the
// program; it throws on a missing sheet or a stored guild it cannot read.
// Unset: the step logs once that guilds are missing.
void SetGuildInfoLoad(std::function<void()> load);

struct TFrmDBLinks {
  // The user engine and its services (nullptr while they do not exist).
  std::function<TUserEngine*()> Users;
  std::function<TUserEngineServices*()> Services;
};

class TFrmDB final : public IDataLoader {
 public:
  explicit TFrmDB(TFrmDBLinks links);
  ~TFrmDB() override;

  // ---- IDataLoader ----
  // A load that throws (a bad row, a repeated key, a sheet that must
  // exist) is logged with file and row and answers -1.
  int RunLoad(TLoadId id) override;
  int LoadedCount(TLoadId id, int code) override;
  int ReloadExcle(int nID) override;
  int LoadLuaList(bool cond, std::vector<std::string>& list) override;
  void SwapLuaList(bool cond, std::vector<std::string> list) override;

  // ---- loads (each may throw; RunLoad and ReloadExcle catch) ----
  int LoadClientConfig();
  int LoadGameData();
  int LoadItemsDB();
  int LoadSkillPowerItem();
  int LoadMsgHint();
  int LoadLevelInfo();
  int LoadNewTaskConfig();
  int LoadMailInfo();
  int LoadKuaFuVal();
  int LoadAntiRobotQuestion();
  bool LoadBadWordThread();
  int LoadAdminList();
  void ReLoadUserCMD();

  // ---- maps and their side tables (MapListLoaders.cpp) ----
  int LoadMinMap();
  int LoadMapMuisc();
  int LoadMapInfo();
  int LoadMapEvent();
  int LoadStartPoint();
  // ---- merchants (MerchantLoaders.cpp) ----
  int LoadMerchant();
  void ReLoadMerchants();
  // Fills the NPC's icon slots 0..9 from one icon file (nothing when the
  // file is missing or its name is refused).
  void LoadIcons(const std::string& sFileName, TBaseObject& npc);
  // ---- script NPCs, map quests, guards (NpcListLoaders.cpp) ----
  int LoadNpcs();
  int LoadMapQuest();
  int LoadGuardList();

  // ---- magic, custom magic, buffs, skill and item side tables, suits ----
  int LoadMagicDB();
  int LoadCustomMagicDB();
  void LoadBuff();
  int LoadUpSkilllv();
  bool LoadSkillDecACDun();
  int LoadCustomMacRate();
  int LoadAttScore();
  bool LoadLuckConfig();
  // The attribute-point table (G_UpgPointMgr): its LoadConfig result.
  int LoadUpgPoint();
  // The reclaim table (G_ReclaimMgr): its LoadConfig result.
  int LoadReclaim();
  int LoadBoxInfo();
  int LoadGoodAttListSet();
  int LoadUnbindList();
  int LoadWeaponLv();
  int LoadShop();
  int LoadSuit();
  int LoadSuitEX();
  // ---- monsters, drops, spawns and their side tables ----
  // Each fills the container it is given (a new one the caller publishes).
  int LoadMonsterDB(TMonsterTable& list);
  // Rebuilds the list from "MonItems/<name>.txt" (nothing when missing).
  int LoadMonitems(const std::string& sName, TMonItemList& list);
  int LoadMonDropItemsEx(const TMonsterTable& list);
  int LoadCustomMonAttack(std::unordered_map<std::int32_t, std::shared_ptr<const TCustomMonAttack>>& list);
  int LoadMonItemsDB(TMonItemExTable& list);
  int LoadEquipStepDropRate();
  int LoadDropSet();
  int LoadMonGen();
  int LoadPlayMon();
  int LoadSlaveLvUpAtts();
  int LoadPetLevelInfo(IPetLevelManager* manager);
  int LoadMonSayMsg();
  // Their start-up loads and reload groups (2, 3, 29).
  bool RunMonsterLoad(TLoadId id, int& result);
  bool ReloadMonsterGroup(int nID, int& result);
  // Where the drop detail table goes (tests); by default the services' drops.
  void SetDropTarget(std::function<TMonDrops*()> drops) { m_drops = std::move(drops); }

  // The loads and reload groups above: true when `id` / `nID` is one of
  // them, with its result in `result`.
  bool RunSideLoad(TLoadId id, int& result);
  // Where the magic records live (tests); by default the services' registries.
  void SetMagicRegistries(std::function<TEngineRegistries*()> registries) { m_registries = std::move(registries); }
  bool ReloadSideGroup(int nID, int& result);

 private:
  void IncludeMapLists(std::vector<std::string>& lines);
  void LoadMapRouteSheet(TMapManager* maps);
  // Reload group 99: every map saves its merchants' goods, the sheet is
  // merged into the live merchants, and every world thread reloads its
  // NPCs' scripts.
  void ReloadMerchantGroup();
  TEngineRegistries* MagicRegistries() const;
  int Guarded(const char* what, const std::function<int()>& load);
  int LoadBadWordInto(TWordList& list, const char* file);
  std::string EnvirDir() const;

  TFrmDBLinks m_links;
  std::function<TEngineRegistries*()> m_registries;
  std::function<TMonDrops*()> m_drops;
  TMonDrops* DropTarget() const;
  std::recursive_mutex m_loadMu;  // one load or reload at a time
};

// Wires the data loader into the start-up (parts.Loader, which must still
// be empty) with the program's user engine, sets the client-copy source of
// TUserEngine::SendClientConfig, and wraps parts.Other so that the service
// start and stop create and free the loader's containers by name.
void WireLoaderParts(TServiceParts& parts);
// The start-up's castle load (g_Castle.Initialize), installed by the castle;
// the result is the load's code. Unset: the load says once that it is missing.
void SetLoaderCastleInitialize(std::function<int()> load);
// The start-up's recharge settings load (the recharge worker's
// LoadReChargeConfig without broadcast), installed by the recharge
// services; unset: the load says once that it is missing.
void SetLoaderReChargeConfig(std::function<int()> load);

}  // namespace quarn
