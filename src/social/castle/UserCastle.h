#pragma once
// TUserCastle: the world's one castle (g_Castle). Its maps and defence
// units (gates, walls, archers, guards: the castle monsters of the monster
// subsystem), its two files in the configuration folder (the settings file
// "KorvathW.txt" and the attacker file "AttackKorvathWall.txt"), the siege
// war ticked once a second on the castle map's world thread, the sides and
// the war zone, the treasury and the repairs.
//
// Units: CastleFiles.cpp (creation, files, Initialize), CastleWar.cpp (the
// war tick, start and stop, owner changes, registrations), CastleQueries.cpp
// (sides, places, treasury, repairs, hiring, the palace hook).
//
// Threads: everything runs on the world thread of the castle map, except
// the deleted-guild note (any world thread) and the reload (main loop).
// m_Lock (re-entrant) guards the registrations, the war's guild list and
// the war tick.
//
// Dates are Unix seconds; days and hours are local. Files hold dates as
// "yyyy-mm-dd hh:nn:ss" (the attacker file the date only) and read them
// back with "-" or "/" as the separator.
//
// Kept as the game has them: a war's start uses up every registration,
// later days' included (they all join that war); the palace capture
// counter and its guild carry over from one war to the next.
//
// Persistence: the owner part is written to the folder the load reads; the
// treasury and the day's income are written after each deposit or
// withdrawal, within a minute of a tax share, and at the stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "world/thread/WorldSubsystems.h"

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class ICreatureGuild;
class TPlayObject;
struct TDoorStatus;

// One defence unit: where it stands, the monster it is made of, the HP it
// gets, whether a gate starts open, and the monster while it lives.
struct TObjUnit {
  std::int32_t nX = 0, nY = 0;
  std::string sName;
  bool nStatus = false;
  std::int32_t nHP = 0;
  TBaseObject* BaseObject = nullptr;
};

struct TAttackerInfo {
  std::int64_t AttackDate = 0;  // Unix seconds of the war day
  std::string sGuildName;
  ICreatureGuild* Guild = nullptr;
};

// What the castle reaches outside itself. Each member left empty takes the
// running server's service (InstallCastleHostDefaults); tests set doubles.
struct TCastleHost {
  // The guild named so (letter case ignored); nullptr: none.
  std::function<ICreatureGuild*(const std::string& sName)> FindGuild;
  // Every guild of the guild list, in list order.
  std::function<std::vector<ICreatureGuild*>()> AllGuilds;
  std::function<TEnvirnoment*(const std::string& sMap)> FindMap;
  // A castle monster made on the map at (x, y); nullptr: none.
  std::function<TBaseObject*(TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& sName)> Regen;
  // A line to every player of the server.
  std::function<void(const std::string& text)> Broadcast;
  // A label of the global function NPC run by the placeholder player on
  // the map; the result is true when the script asked to stop.
  std::function<bool(TEnvirnoment* envir, const std::string& sLabel, const std::vector<std::string>& args,
                     bool boByStop)>
      CallLabel;
  // The war start tells the palace map's player manager (home point).
  std::function<void(TEnvirnoment* palace, std::int32_t nX, std::int32_t nY)> PalaceWarStarted;
};

// Bounds of the tables the castle official and the hiring index into.
inline constexpr std::int32_t kCastleArcherCount = 12;
inline constexpr std::int32_t kCastleGuardCount = 4;
// A gate or wall is repaired only this long after its last hit (ms).
inline constexpr std::int64_t kCastleRepairAfterStruckMs = 60000;
// The treasury is written at most this often when only tax changed it (ms).
inline constexpr std::int64_t kCastleTaxSaveIntervalMs = 60000;

class TUserCastle final : public IPalaceCastle {
 public:
  // Defaults from the game configuration; sRootDir: the castle folder
  // (empty: the configured one under the program folder).
  explicit TUserCastle(TCastleHost host = {}, std::string sRootDir = {});
  ~TUserCastle() override;
  TUserCastle(const TUserCastle&) = delete;
  TUserCastle& operator=(const TUserCastle&) = delete;

  // ---- files and set-up (CastleFiles.cpp) ----
  void Initialize();
  void LoadConfig();
  void LoadAttackKorvathWall();
  void SaveConfigFile();
  void SaveMasterFile();
  void SaveAttackKorvathWall();
  void Save();
  std::string ConfigFolder() const;  // the folder with both files
  // The guild manager deleted a guild: it no longer owns the castle and
  // leaves the registrations and the running war.
  void GuildDeleted(const std::string& sGuildName);

  // ---- the war (CastleWar.cpp) ----
  void Run();
  void StartWallconquestWar(std::int32_t trigger);
  void StopWallconquestWar(std::int32_t trigger);
  void GetCastle(ICreatureGuild* guild, std::int32_t trigger);
  void CanCelCastle(std::int32_t trigger);
  bool SetOwnerGuild(const std::string& sGuildName, std::int32_t trigger);
  void NpcReSetCastle();
  bool NpcAddAttacker(const std::string& sGuildName, std::int32_t nDay, bool boNow);
  void NpcAddAttackerAll();
  std::string GetWarDate();
  std::string GetAttackWarList();
  // An administrator's or a script's order to open the siege.
  void GMOrderWar() { m_boGMOrder = true; }
  // ---- a game master's orders (CastleGmOrders.cpp); the castle's thread ----
  // Without a running siege: the siege is asked for on the next tick (true).
  // With one: it ends now (false).
  bool GmToggleWar();
  // The treasury changed by '+', '-' or '=' and an amount: the sum
  // saturates at the 32-bit maximum and never goes below 0; written at
  // once. The new treasury.
  std::int32_t GmChangeGold(char op, std::int64_t nAmount);

  // ---- sides, places, treasury, defences (CastleQueries.cpp) ----
  bool IsAttackGuild(const ICreatureGuild* guild) const;
  bool IsDefenseGuild(const ICreatureGuild* guild) const;
  bool IsAttackAllyGuild(const ICreatureGuild* guild) const;
  bool IsDefenseAllyGuild(const ICreatureGuild* guild) const;
  bool IsMasterGuild(const ICreatureGuild* guild) const;
  bool IsMember(const TBaseObject* actor) const;
  TCastleWarSide WarSide(const ICreatureGuild* guild) const;
  bool InCastleWarArea(const TBaseObject* actor) const;
  bool InCastleWarArea(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const;
  // The zone test without the war condition.
  bool InWarZone(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const;
  bool InCastleWarPalace(const TBaseObject* actor) const;
  bool InCastleWarSecret(const TBaseObject* actor) const;
  bool IsCastlePalaceEnvir(const TEnvirnoment* envir) const { return envir && envir == m_MapPalace; }
  bool CheckInPalace(std::int32_t x, std::int32_t y, const TBaseObject* actor) const;
  std::int32_t GetHomeX() const;
  std::int32_t GetHomeY() const;
  std::int32_t ReceiptGolds(TPlayObject* player, std::int64_t nGold);
  std::int32_t WithDrawalGolds(TPlayObject* player, std::int64_t nGold);
  void IncRateGold(std::int64_t nInGold);
  std::int32_t RepairDoor(std::int32_t nDoorIndex);
  std::int32_t RepairWall(std::int32_t nWallIndex);
  void MainDoorControl(bool boClose, std::int32_t nIndex);
  // Hiring an archer (or a guard) for the player; the refusal or success
  // message goes to the player.
  void Hire(bool boArcher, std::int32_t nIndex, TPlayObject* player);
  // A treasury change waits to be written (tax): written once the
  // interval has passed, on the next tick.
  void SaveTreasuryIfDue();
  // Writes the treasury, the day's income and its day into the settings
  // file, leaving its other keys as they are.
  void SaveTreasury();
  // The defence units are made on the castle map's own thread: on the
  // first tick after Initialize (or by a direct call there).
  void BuildUnits();
  bool UnitsPending() const { return m_boUnitsPending; }
  // A reloaded castle keeps the live units of the castle it replaces
  // instead of making a second set.
  void AdoptUnits(const TUserCastle& old);
  // Units that exist, are no ghosts and stand on the map.
  std::int32_t UnitCountOn(const TEnvirnoment* envir) const;

  // ---- IPalaceCastle ----
  bool UnderWar() const override { return m_boUnderWar; }
  bool NewMasterPending() const override { return m_NewMasterGuild != nullptr; }
  std::uint64_t StartCastleWarTick() const override { return m_dwStartCastleWarTick; }
  bool IsCasual() const override { return m_IsCasual; }
  void SetCasual(bool v) override { m_IsCasual = v; }
  void SetEndTick(std::uint64_t tick) override { m_EndTick = static_cast<std::int64_t>(tick); }
  bool IsAttackGuild(const void* guild) const override {
    return IsAttackGuild(static_cast<const ICreatureGuild*>(guild));
  }
  std::string GuildID(const void* guild) const override;
  void SetNewMasterGuild(const void* guild) override;

  // ---- fields ----
  TEnvirnoment* m_MapCastle = nullptr;
  TEnvirnoment* m_MapPalace = nullptr;
  TEnvirnoment* m_MapSecret = nullptr;
  TDoorStatus* m_DoorStatus = nullptr;
  std::string m_sMapName;
  std::string m_sName;
  std::string m_sOwnGuild;
  ICreatureGuild* m_MasterGuild = nullptr;
  ICreatureGuild* m_NewMasterGuild = nullptr;
  std::string m_sHomeMap;
  std::int32_t m_nHomeX = 0, m_nHomeY = 0;
  std::int64_t m_ChangeDate = 0;
  std::int64_t m_WarDate = 0;
  bool m_boPreStartWar = false;
  bool m_boStartWar = false;
  // Read by every world thread's war-area checks while the castle's own
  // thread starts and ends the war.
  std::atomic<bool> m_boUnderWar{false};
  // The places the war-area checks read (maps, home, ranges, the war
  // maps) are set: world threads make creatures while the start-up's load
  // initializes the castle, and ask nothing of it before this.
  std::atomic<bool> m_boPlacesReady{false};
  bool m_boForceWar = false;
  // Set by a script or a game master on any world thread, taken by the
  // castle's own tick.
  std::atomic<bool> m_boGMOrder{false};
  bool m_boShowOverMsg = false;
  std::uint64_t m_dwStartCastleWarTick = 0;
  std::vector<std::unique_ptr<TAttackerInfo>> m_AttackWarList;
  std::vector<ICreatureGuild*> m_AttackGuildList;
  TObjUnit m_MainDoor, m_LMainDoor, m_RMainDoor;
  TObjUnit m_LeftWall, m_CenterWall, m_RightWall;
  TObjUnit m_Guard[kCastleGuardCount];
  TObjUnit m_Archer[kCastleArcherCount];
  std::int64_t m_IncomeToday = 0;
  std::int32_t m_nTotalGold = 0;
  std::int32_t m_nTodayIncome = 0;
  std::int32_t m_nWarRangeX = 0, m_nWarRangeY = 0;
  bool m_IsCasual = false;
  bool m_boMasterGuildChange = false;
  std::string m_sPalaceMap, m_sSecretMap;
  std::int32_t m_nPalaceDoorX = 0, m_nPalaceDoorY = 0;
  std::string m_sConfigDir = "0";
  std::vector<std::pair<std::string, TEnvirnoment*>> m_EnvirList;
  std::int64_t m_EndTick = 0;
  std::int32_t m_FreeFightFlag = 0;
  mutable std::recursive_mutex m_Lock;
  std::uint64_t m_nRunTick = 0;

 private:
  TObjUnit* Gate(std::int32_t nIndex);  // 0 main, 1 left, 2 right
  TObjUnit* Wall(std::int32_t nIndex);  // 1 left, 2 centre, 3 right
  std::int32_t RepairUnit(TObjUnit& unit, bool boGate);
  void Broadcast(const std::string& text);
  bool CallLabel(TEnvirnoment* envir, const std::string& sLabel, const std::vector<std::string>& args = {},
                 bool boByStop = false);
  ICreatureGuild* FindGuild(const std::string& sName) const;
  void AddRegistration(ICreatureGuild* guild, std::int32_t nDay, bool boNow);
  bool TodayOrForced(const TAttackerInfo& a, std::int64_t now) const;
  void MarkTreasuryChanged();
  void RefreshAllyNames(ICreatureGuild* oldOwner, ICreatureGuild* newOwner);

  TCastleHost m_host;
  std::string m_sRootDir;
  bool m_boUnitsPending = false;
  // Units of a replaced castle, by unit slot (gates, walls, archers, guards).
  std::vector<TBaseObject*> m_adopted;
  bool m_boTreasuryDirty = false;
  std::uint64_t m_nTreasurySaveTick = 0;
};

// Date text of a Unix time: "yyyy-mm-dd hh:nn:ss" (boDateOnly: the date).
std::string CastleDateText(std::int64_t unixSec, bool boDateOnly = false);
// Reads a date written with "-" or "/"; text that does not read gives now.
std::int64_t CastleReadDate(const std::string& sText);
// tax share of an amount: rounded to the nearest, halves to even.
std::int64_t CastleTaxOf(std::int64_t nInGold, std::int32_t nRatePercent);

}  // namespace quarn
