#pragma once
// What the start-up, the main loop, the stop and the main window's commands
// need of the other subsystems, as narrow interfaces. The program wires the
// real objects in; whatever is not wired gets the placeholder of
// Placeholders.cpp, which logs that the subsystem is not present and answers
// so that the start goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TRunDue;
class TThreadPool;
class TUserEngine;
class TUserEngineServices;
struct TSaveRcd;
struct TSavePetRcd;

// The data loads of the start, in table order (see DataLoads.cpp).
enum class TLoadId : int {
  LoadDenyChrNameList, LoadClientConfig, LoadGameData, LoadSuit, LoadSuitEX, LoadItemsDB,
  LoadPickUpList, LoadSkillPowerItem, LoadBoxInfo, LoadMinMap, LoadMapMuisc, LoadMapInfo,
  LoadUpSkilllv, LoadSkillDecACDun, LoadGoodAttListSet, LoadLuckConfig, LoadMonsterDB,
  LoadPlayMon, LoadMonItemsDB, LoadCustomMonAttack, LoadMonDropItemsEx, LoadBuff, LoadAttScore,
  LoadMonDropLimitList, LoadAntiRobotQuestion, LoadMagicDB, LoadMonGen, LoadPetLevelInfo,
  LoadMerchant, LoadGuardList, LoadLuaFuncList, LoadLuaCondList, LoadNpcs, LoadMapQuest,
  LoadLevelInfo, LoadGuildInfo, LoadReChargeConfig, LoadExAbilInfo, CastleInitialize,
  LoadUnbindList, LoadDisableTakeOffList, LoadMapEvent, LoadNewTaskConfig, LoadShop,
  LoadMonSayMsg, LoadWeaponLv, LoadCustomMacRate, LoadEquipStepDropRate, LoadSlaveLvUpAtts,
  LoadDropSet, LoadUpgPoint, LoadMsgHint, LoadReclaim, LoadAdminList, ReLoadUserCMD,
  LoadDummyName, LoadUnMasterList, LoadUnForceMasterList, LoadStartPoint, LoadKuaFuVal,
  LoadCustomMagicDB, LoadMailInfo, LoadBadWord, Count
};
const char* LoadName(TLoadId id);

// The data and script loader (FrmDB) and the loads other owners run at start.
class IDataLoader {
 public:
  virtual ~IDataLoader() = default;
  // Runs one load; negative is a failure. Loads that answer true/false
  // answer 1/0.
  virtual int RunLoad(TLoadId id) = 0;
  // The figure the start's success line shows for a load (monster
  // definitions, magics, maps...); the load's own result when it has none.
  virtual int LoadedCount(TLoadId id, int code) = 0;
  // Reloads one table group by number at run time.
  virtual int ReloadExcle(int n) = 0;
  // Fills `list` from the Lua function (cond false) or condition list file.
  virtual int LoadLuaList(bool cond, std::vector<std::string>& list) = 0;
  // Swaps the user engine's Lua list for `list` (the old one goes to the
  // delayed-free list).
  virtual void SwapLuaList(bool cond, std::vector<std::string> list) = 0;
};

// The SQL workers: the main one and the trading one (home server only).
class IGameDb {
 public:
  virtual ~IGameDb() = default;
  // Creates and starts the worker and waits for its start flag; then opens
  // its database connection. False: the start ends.
  virtual bool StartMain() = 0;
  virtual bool StartTrade() = 0;
  virtual void PostRefreshKfTime() = 0;
  virtual void LoadBlackList() = 0;
  virtual void LoadSysvar() = 0;
  virtual void LoadPaimaiItem() = 0;
  virtual int GetVarListCount() = 0;
  virtual bool VarSaveState() = 0;
  // One online-count sample (the user engine's five-minute sample).
  virtual void AddLineNum(std::int64_t unixTime, std::int32_t count) { (void)unixTime, (void)count; }
  // The cross server's settings reader, on the main-loop thread: made and
  // connected when the loop begins, one check each tick, freed at its end.
  virtual void KuaDbBegin() {}
  virtual void KuaDbCheck() {}
  virtual void KuaDbEnd() {}
  // Lets the worker finish what is queued (bounded, logged), then ends and
  // frees it.
  virtual void FreeTrade() = 0;
  virtual void FreeMain() = 0;
};

// The engine's own links: gate table and listener, database-server link,
// session-server link, user engine, area and delayed-message workers.
class TMailSender;
struct TSessInfo;

class IEngineLinks {
 public:
  virtual ~IEngineLinks() = default;
  virtual void CreateGateTable() = 0;
  // Listens for gates; false (logged by the caller) when it cannot.
  virtual bool OpenGateListener(const std::string& addr, std::uint16_t port, std::string& why) = 0;
  virtual void GateRun() = 0;
  virtual void CloseGateListener() = 0;
  virtual void FreeGateTable() = 0;

  virtual void CreateFrontEngine() = 0;
  virtual void StartFrontEngine() = 0;
  virtual void StopFrontEngine() = 0;  // ends and joins its thread
  virtual void FreeFrontEngine() = 0;
  virtual int GetSaveRcdCnt() = 0;
  // The close began: the link stops waiting for acknowledgements that a
  // database server that has sent none on its connection will not send.
  virtual void SavesDrainForStop() {}
  // Queues a character save to the database-server link (owned there);
  // logged and dropped when the link does not exist.
  virtual void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) = 0;
  // Pet saves and loads of the companions (dropped, logged, without a link).
  virtual void AddToSavePetRcdList(std::unique_ptr<TSavePetRcd> rcd);
  virtual void AddToLoadPetRcdList(const std::string& sOwnerUserID, std::int32_t nType, const std::string& sPetGUID);
  // Whether the database-server and session-server links are up, and
  // where they point (for the operator's log).
  virtual bool DbConnected() = 0;
  virtual bool SessionConnected() = 0;
  // Posts a message without record to the database-server link (any
  // thread); nothing when the link does not exist.
  virtual void PostToDbServer(std::uint32_t ident) { (void)ident; }
  // Sends a request with a text body (the game's code page on the link)
  // to the database server when it is connected (any thread); nothing is
  // answered (DB_CHANGEACCOUNT).
  virtual void SendDbServerText(std::int32_t ident, const std::string& text) {
    (void)ident;
    (void)text;
  }
  // An outside write of a character's stored record (the console's
  // offline grant) may go ahead: nothing of the character is on its way
  // through the database-server link and no login or player of it is in
  // the user engine; its logins are held back until the release. False:
  // not now (or no link). Any thread.
  virtual bool HoldCharacterRecord(const std::string& sUserID) {
    (void)sUserID;
    return false;
  }
  virtual void ReleaseCharacterRecord(const std::string& sUserID) { (void)sUserID; }
  // Sees every character save as it is queued (any thread), before the
  // link takes it; empty: none. The game database's own character copy.
  virtual void SetSaveCopy(std::function<void(const TSaveRcd&)> copy) { (void)copy; }
  virtual std::string LinkAddrs() = 0;
  // Gateways connected to the gate listener (any thread).
  virtual int GateCount() { return 0; }

  virtual void SessionInitialize() = 0;
  virtual void SessionRun() = 0;
  virtual void SessionClose() = 0;
  // The admitted sessions of the session-server link, copied under the
  // list's lock (main loop); empty without the link.
  virtual std::vector<TSessInfo> SessionListCopy();

  virtual void CreateUserEngine() = 0;
  virtual void ProcessHumans() = 0;
  virtual void ProcessDummy() = 0;
  // The cross-server link ended (TM_KUAFUDISCONNECT) / closed (TM_KUAFUCLOSE).
  virtual void KuafuEnd(std::int32_t n) = 0;
  virtual void KuafuClose() = 0;
  virtual void KickOffAll() = 0;
  // The forced stop, after the world threads ended: players still online
  // queue their records to the database-server link.
  virtual void SaveOnlinePlayers() {}
  virtual int GetUserCount() = 0;
  virtual int HighHumCount() = 0;
  virtual void FreeUserEngine() = 0;

  virtual void StartMsgThreads() = 0;  // 16 area-refresh and 5 delayed-message workers
  virtual void FreeMsgThreads() = 0;

  // The main-loop worker, to be woken when work for its tick arrives from
  // another thread (a loaded login, session text); nullptr once it is gone.
  virtual void SetMainLoop(TThreadPool* mainLoop) { (void)mainLoop; }
  // When SessionRun and ProcessHumans next have work. The default asks for
  // every tick.
  virtual void MainLoopDue(TRunDue& due);
  // Whether ProcessDummy has work (it then runs at its own pace).
  virtual bool DummyWork() { return true; }
  // The user engine while it exists (the data loader fills its lists);
  // nullptr before CreateUserEngine and after FreeUserEngine.
  virtual TUserEngine* Users() { return nullptr; }
  // The user engine's services (definition registries, drops ...) once
  // CreateUserEngine has made them; nullptr before and after.
  virtual TUserEngineServices* Services() { return nullptr; }
  // The user engine's system mail sender (nullptr before CreateUserEngine
  // and after FreeUserEngine).
  virtual TMailSender* MailSender() { return nullptr; }
};

// One world thread as the main loop and the stop see it.
class IWorldThreadView {
 public:
  virtual ~IWorldThreadView() = default;
  virtual std::int32_t Tid() const = 0;
  // Tick of the thread's last run (its heartbeat).
  virtual std::uint64_t RunThreadTick() const = 0;
  virtual void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) = 0;
  // Ends the thread after its queued messages and joins it.
  virtual void StopAndJoin() = 0;
  // The names of the maps it runs (for the operator's status).
  virtual std::vector<std::string> MapNames() { return {}; }
};

// How long the stop waits for a world thread that does not return (stuck
// in one call: the Lua budgets end script code within a second of a stop,
// but not a C call that never returns). Past it the close stops waiting for
// that thread's players, and the stop lets the thread go unjoined.
inline constexpr std::uint64_t kWorldStopGraceMs = 10'000;

// Maps, start points, world threads and the manager NPC's start label.
class IWorldParts {
 public:
  virtual ~IWorldParts() = default;
  // The identity registries with the world's identity fields, and the
  // liveness tests of object references that rest on them.
  virtual void CreateIdentRegistries() = 0;
  virtual void FreeIdentRegistries() = 0;
  virtual void CreateMaps() = 0;          // g_MapManager and g_StartPointMgr
  virtual int MapCount() = 0;
  virtual void InitializeMaps() = 0;      // g_MapManager.Initialize
  virtual void BuildSafeZone() = 0;
  virtual void FreeMaps() = 0;
  // Creates the first world thread (number 9999) and lists it.
  virtual void CreateFirstWorldThread() = 0;
  virtual std::vector<IWorldThreadView*> WorldThreads() = 0;
  // When exactly two world threads are listed: stops and unlists the first.
  virtual void DropDefaultWorldThread() = 0;
  virtual void RunStartupLabel() = 0;     // "@Startup" on the manager NPC
  // recordcsstr of the world thread with that number (the stuck one).
  virtual std::string RecordLabelTrail(std::int32_t nTid) = 0;
  // Stops and joins every world thread; one that does not end within
  // kWorldStopGraceMs is let go (logged, g_boWorkerAbandoned).
  virtual void StopWorldThreads() = 0;
  // World threads that have not run for more than graceMs (stuck).
  virtual int StalledWorldThreads(std::uint64_t graceMs) { (void)graceMs; return 0; }
  virtual void FreeWorldThreads() = 0;
};

// Everything else the start and stop create, run and free (items, magic,
// scripts, guilds, castle, auction, web services, inter-server links...).
class IOtherServices {
 public:
  virtual ~IOtherServices() = default;
  // Creates / frees a global object of another subsystem by its name.
  virtual void Create(std::string_view object) = 0;
  virtual void Free(std::string_view object) = 0;
  virtual void InitTxtLuaFunc() = 0;
  virtual void InitVariablesList() = 0;
  virtual void CreateNonePlayObject() = 0;
  virtual void StartWorkers() = 0;        // key/value stores, web workers, recharge
  virtual void StopWorkers() = 0;         // ends and joins them (web queues bounded)
  virtual void PaimaiRun() = 0;
  virtual void KuaFuAbilRun() = 0;
  // When PaimaiRun or KuaFuAbilRun next have work. Every implementation
  // answers (a wrapper forwards): asking for every tick keeps the idle main
  // loop busy.
  virtual void MainLoopDue(TRunDue& due) = 0;
  virtual void ReloadCastle() = 0;        // new castle, old one to the delayed free
  virtual bool ConsoleStart(int port) = 0;  // the back-office console
  virtual void ConsoleServerBegin() = 0;
  virtual void ConsoleStop() = 0;
  virtual void RequestGiftList() = 0;
  virtual void GetGateInfo() = 0;
  virtual void FetchTitles() = 0;
  virtual void SaveDummyUidNum() = 0;
  virtual bool InitMemShared() = 0;
  virtual void UnInitMemShared() = 0;
  // The cross-server link's supervision (the main window's timer, home
  // server, not while stopping); nothing without a link.
  virtual void KuafuSupervise() {}
};

// Declared so that the links, whose hooks may reach the world, go before it.
class TMainWindowLoop;
struct TServiceParts {
  std::unique_ptr<IDataLoader> Loader;
  std::unique_ptr<IGameDb> Db;
  std::unique_ptr<IWorldParts> World;
  std::unique_ptr<IEngineLinks> Links;
  std::unique_ptr<IOtherServices> Other;
  // The main window's loop (set by TFrmMain): services that serve requests
  // on the main window's thread post to it.
  TMainWindowLoop* MainWindow = nullptr;
};

// Fills the SQL workers and the other services with their placeholders when
// they are not wired. The world parts, the data loader and the links have
// none: the program wires them (src/app).
void FillMissingParts(TServiceParts& parts);

}  // namespace quarn
