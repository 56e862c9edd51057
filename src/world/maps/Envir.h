#pragma once
// One map instance: its header, cell grid, view grids with their activity
// records, the pending ground announcements and the map's flags. Every
// operation runs on the map's world thread (or before the map is handed to
// one), except ValidEnvir, which other threads use to detect a freed map.
#include <atomic>
#include <cstdint>
#include <array>
#include <filesystem>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Locks.h"  // TTimeDef
#include "foundation/records/SharedRecords.h"  // TNpcTimer
#include "foundation/wire/ObjIdent.h"
#include "world/maps/CellBlockBits.h"
#include "world/maps/CellObject.h"
#include "world/maps/MapFile.h"
#include "world/maps/MapFlag.h"

namespace quarn {

class IEnvirThread;
class TEvent;
class TEventManager;
class TPlayManager;
class IWorldPlayer;

// The managers a higher layer keeps per map (the monster manager and the
// NPC registry); made on first use by their owner, freed with the map.
class IEnvirManagers {
 public:
  virtual ~IEnvirManagers() = default;
};

// One entry of the ground-item expiry queue, ordered by due time.
struct TMapItemRec {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  Tick expiretick = 0;
  TMapItemRec* pre = nullptr;
  TMapItemRec* next = nullptr;
};

// A holy-curtain trap: the creatures it holds and its eight curtain events
// (owned by the map's event manager; each is resolved through the event
// registry before use, as the manager may have freed it meanwhile).
struct TMagicEvent {
  std::vector<TCellCreature*> BaseObjectList;
  Tick dwStartTick = 0;
  std::uint32_t dwTime = 0;
  std::array<TEvent*, 8> Events{};
  std::array<TObjNodeInfor, 8> EventIdents{};
  void SetEvent(std::size_t i, TEvent* e);
};

// A cell's flag byte is written by its map only (SetCellFlag and the map's
// loading), which keeps the map's block bits in step with it.
struct TMapCellinfo {
  std::vector<TOSObject*>* ObjList = nullptr;  // absent while the cell is empty

  std::uint8_t Flag() const { return chFlag; }
  bool FlagCanMove() const { return (chFlag & (CELL_NOWALK | CELL_NOVALID)) == 0; }
  bool GetbNoItem() const { return (chFlag & CELL_NOITEM) != 0; }

 private:
  friend class TEnvirnoment;
  std::uint8_t chFlag = 0;
};

// The entries of all cells of one 4x4 block, dense; each entry knows its slot.
struct TGridRec {
  std::vector<TOSObject*>* ObjLink = nullptr;
  // Set by a wake-up walk over the grid that left every creature entry in
  // a state another walk would not change (running on this map, or not a
  // kind that runs); cleared when an entry comes in or a creature of the
  // grid stops running. WakeEpoch: the map's wake epoch at that walk.
  bool WakeQuiet = false;
  std::uint32_t WakeEpoch = 0;
};

struct TFieldRec {
  Tick ActiveSecTick = 0;
};

// A map quest: a monster kill (and item) that opens a hidden NPC's script.
struct TMapQuestInfo {
  std::int32_t nFlag = 0;
  std::int32_t nValue = 0;
  std::string sMonName;   // GBK bytes cut to 14, UTF-8 here; empty: any ("*")
  std::string sItemName;  // likewise
  bool boGrouped = false;
  TCellCreature* NPC = nullptr;
};

// A timed confinement square.
struct TDurancePoint {
  std::int32_t CenterX = 0, CenterY = 0;
  std::int32_t nRange = 0;
  std::int64_t nTickCount = 0;  // end, Unix seconds
};

struct TEnvirMoveInfo {
  std::int32_t nX = 0, nY = 0, nRange = 0;
};

struct TDoorStatus {
  bool bo01 = false;
  std::int32_t n04 = 0;
  bool boOpened = false;
  Tick dwOpenTick = 0;
  std::int32_t nRefCount = 0;
};

struct TDoorInfo {
  std::int32_t nX = 0, nY = 0;
  TDoorStatus* Status = nullptr;
  std::int32_t n08 = 0;
};

// Hide texts of one grid waiting for the next send.
struct TFieldItemDispearRec {
  std::string ItemStr;
  std::string EventStr;
  std::uint32_t Grid = 0;
};

// Grid side in cells, and how many grids around a grid are in view. Every
// map's start sets the view range from the settings while world threads that
// already run read it, so it is atomic.
inline constexpr std::int32_t CCMapGridRange = 4;
extern std::atomic<std::int32_t> cvMapRange;

// Freed map instances (identity -> map name and the freeing thread's stack),
// consulted by code that meets a map failing ValidEnvir.
std::string EnvirFreeLogLookup(const void* envir);

class TEnvirnoment {
 public:
  static constexpr std::int64_t kValidHead = 0x1234567876543210LL;
  static constexpr std::int64_t kValidTail = static_cast<std::int64_t>(0x8888888888888888ULL);

  TEnvirnoment();
  ~TEnvirnoment();
  TEnvirnoment(const TEnvirnoment&) = delete;
  TEnvirnoment& operator=(const TEnvirnoment&) = delete;

  bool ValidEnvir() const;

  // ---- loading ------------------------------------------------------------
  // Reads a map file; false (logged) when it is missing, unreadable or bad.
  bool LoadMapData(const std::filesystem::path& sMapFile);
  // Installs decoded cells (the reader's result).
  void LoadCells(const TMapFileData& data);
  // Rebuilds cells, grids and activity from Header, and parses the no-move points.
  void Initialize(std::int32_t nWidth, std::int32_t nHeight);
  void InitGrid(std::uint16_t avX, std::uint16_t avY);
  void InitField(std::uint16_t avX, std::uint16_t avY);
  // Start-up initialisation after every map is loaded: the view-grid
  // parameters, then the map's merchants and script NPCs are placed (on the
  // map's world thread: posted there from any other thread).
  void Initialize();
  static void DoSetViewRangeParam();

  // ---- mirrors --------------------------------------------------------------
  // Makes this map a copy of Envir's terrain, gates and (btCopyNpc 0) NPCs.
  void Assign(TEnvirnoment* Envir, std::uint8_t btCopyNpc, const std::string& sCopyId);
  void InitMapCellEx(TEnvirnoment* Envir, std::uint8_t btCopyNpc, const std::string& sCopyId);
  enum class TMirrorStep { Running, Ended, Free };
  // The world thread's check of a mirror's lifetime: Ended the first time the
  // lifetime has passed (sets m_boEnd and m_EndTick), Free 15 s after that.
  TMirrorStep CheckMirrorLife(Tick now);

  // ---- cells ----------------------------------------------------------------
  std::int32_t Width() const { return Header.wWidth; }
  std::int32_t Height() const { return Header.wHeight; }
  bool InMap(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight;
  }
  TMapCellinfo* GetMapCellInfo(std::int32_t nX, std::int32_t nY) {
    return InMap(nX, nY) ? &MapCellArray[size_t(nX) * m_nHeight + nY] : nullptr;
  }
  bool IsValidCell(std::int32_t nX, std::int32_t nY);
  void SetMapXYFlag(std::int32_t nX, std::int32_t nY, bool boFlag);
  // Sets a cell's whole flag byte (a cell off the map is left alone).
  void SetCellFlag(std::int32_t nX, std::int32_t nY, std::uint8_t flag);
  // One bit per cell, set where the flag byte is not 0 (see TCellBlockBits);
  // follows every change of a flag byte.
  const TCellBlockBits& BlockBits() const { return m_BlockBits; }
  void SetMapXYNoItem(std::int32_t nX, std::int32_t nY, bool bFlag);
  bool CheckMapXYNoItem(std::int32_t nX, std::int32_t nY);
  bool IsCheapStuff() const { return m_nQuestCount > 0; }

  // ---- occupancy --------------------------------------------------------------
  TCellObject* AddToMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType, TCellObject* obj,
                        std::int32_t nCellItemCount = 0);
  std::int32_t DeleteFromMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType, TCellObject* obj);
  void DeleteFromMap(std::int32_t nX, std::int32_t nY, std::uint8_t btType);
  std::int32_t MoveToMovingObject(std::int32_t nCX, std::int32_t nCY, TCellCreature* Cert, std::int32_t nX,
                                  std::int32_t nY, bool boFlag, bool bIsRun = false);

  // ---- walk tests --------------------------------------------------------------
  bool CanWalk(std::int32_t nX, std::int32_t nY, bool boFlag, TCellCreature* avCert = nullptr);
  bool CanWalkEx(std::int32_t nX, std::int32_t nY, bool boFlag, std::uint8_t btSelfThrough);
  bool CanWalkWithFlag(std::int32_t nX, std::int32_t nY, bool boFlag, std::int32_t nThroughFlag);
  bool CanWalkOfItem(std::int32_t nX, std::int32_t nY, bool boFlag, bool boItem);
  bool CanSafeWalk(std::int32_t nX, std::int32_t nY);
  bool CanFly(std::int32_t nSX, std::int32_t nSY, std::int32_t nDX, std::int32_t nDY);
  bool CanMove(std::int32_t nSX, std::int32_t nSY, std::int32_t nDX, std::int32_t nDY, bool bUnThroughBarrier,
               bool bUnThroughNPC, bool bUnThroughGuard, bool bUnThroughPlay);

  // ---- cell queries --------------------------------------------------------------
  std::int32_t GetXYObjCount(std::int32_t nX, std::int32_t nY, std::uint8_t btType);
  TCellCreature* GetXYOfLastObj(std::int32_t nX, std::int32_t nY, std::uint8_t btType);
  TCellCreature* GetMovingObject(std::int32_t nX, std::int32_t nY, bool boFlag);
  TCellCreature* GetMovingObjectA(std::int32_t nX, std::int32_t nY, bool boFlag);
  std::int32_t GeTBaseObjects(std::int32_t nX, std::int32_t nY, bool boFlag, std::vector<TCellCreature*>& list);
  std::int32_t GetRangeBaseObject(std::int32_t nX, std::int32_t nY, std::int32_t nRage, bool boFlag,
                                  std::vector<TCellCreature*>& list);
  TCellItem* GetItem(std::int32_t nX, std::int32_t nY);
  TCellItem* GetItem(std::int32_t nX, std::int32_t nY, std::int64_t nIdx);
  TCellItem* GetItemEx(std::int32_t nX, std::int32_t nY, std::int32_t& nCount);
  TCellEvent* GetEvent(std::int32_t nX, std::int32_t nY);
  TCellEvent* GetEvent(std::int32_t nX, std::int32_t nY, std::int32_t nType);
  // The custom-skill ground event of that magic on the cell (renewed by a
  // second cast instead of stacking); nullptr when none.
  TEvent* GetCustomMagicEvent(std::int32_t nX, std::int32_t nY, std::int32_t nCustomMagicId);
  TDoorInfo* GetDoor(std::int32_t nX, std::int32_t nY);
  bool GetNextPosition(std::int32_t sX, std::int32_t sY, std::int32_t nDir, std::int32_t nFlag,
                       std::int32_t& snx, std::int32_t& sny);
  void GetRandCanMovePoint(std::int32_t& nX, std::int32_t& nY);
  bool ArroundDoorOpened(std::int32_t nX, std::int32_t nY);
  // Closes every door that has stood open for more than 5000 ms.
  void UpdateCloseDoor();

  // ---- view grids --------------------------------------------------------------
  static std::uint32_t currGrid(std::int32_t avX, std::int32_t avY) {
    return (std::uint32_t(avX) / 4) * 65536u + (std::uint32_t(avY) / 4);
  }
  static std::uint32_t currField(std::int32_t avX, std::int32_t avY) { return currGrid(avX, avY); }
  std::int32_t GridCols() const { return m_nWidth / 4 + 1; }
  std::int32_t GridRows() const { return m_nHeight / 4 + 1; }
  TGridRec* GridAt(std::int32_t gx, std::int32_t gy);
  bool GridActive(std::int32_t avX, std::int32_t avY);
  void UpdateGridObj(std::uint16_t avX, std::uint16_t avY, TOSObject* avObject, bool avSendItemSHow);
  void RemoveGridObj(std::uint16_t avX, std::uint16_t avY, TOSObject* avObject, bool avShowItemHide);
  void AddMapItemForSend(std::int32_t avX, std::int32_t avY);
  void AddMapEventForSend(std::int32_t avX, std::int32_t avY) { AddMapItemForSend(avX, avY); }
  void RemoveMapItemForSend(std::int32_t avX, std::int32_t avY, const std::string& avRes);
  void RemoveMapEventForSend(std::int32_t avX, std::int32_t avY, const std::string& avRes);
  void SendMapItemGrid();
  void SendMapItemDispearGrid();
  void SendMapRefMsg(std::int32_t wIdent, std::int32_t wParam, std::uint64_t nParam1, std::uint64_t nParam2,
                     std::uint64_t nParam3, const std::string& sMsg, std::int32_t nParam4,
                     const std::vector<TCellCreature*>& RefList);
  void ActiveXY(std::int64_t& avATick, std::int32_t avX, std::int32_t avY, bool avStay);
  // A creature on cell (avX, avY) stopped running: the next ActiveXY around
  // it walks its grid again. Any thread (another thread's call makes every
  // grid of the map walked again).
  void GridWakeNeeded(std::int32_t avX, std::int32_t avY);
  void NoticeGridApppear(std::int32_t avX, std::int32_t avY, TCellCreature* avOther, std::string& avRes,
                         std::string& avEventRes, TSetViewOpts avOpt);
  void NoticeGridDispear(std::int32_t avX, std::int32_t avY, TCellCreature* avOther, std::string& avres,
                         std::string& avEventRes, TSetViewOpts avOpt);
  // Players in the view window of grid (gx, gy), for the batched sends.
  void CollectGridViewers(std::int32_t gx, std::int32_t gy, std::vector<TCellCreature*>& out);
  std::size_t PendingShowGrids() const { return FNewMapItemGridList.size(); }
  std::size_t PendingHideGrids() const { return FRemoveItemShowHash.size(); }

  // True when called on the map's world thread (or before it has one).
  bool OnOwnerThread() const;
  // Runs f on the map's world thread: at once when this is that thread (or
  // the map has none), else posted there and run while the map is valid.
  void RunOnOwnerThread(std::function<void(TEnvirnoment*)> f);

  // ---- membership, quests, confinement and queries (MapQuests.cpp) ----------
  // With btOtherThr the add is posted to the map's world thread.
  void AddPlayer(TCellCreature* player, bool btOtherThr);
  void AddMon(TCellCreature* mon, bool btOtherThr);
  void DelPlayer(TCellCreature* player);
  void DelMon(TCellCreature* mon);
  void addMerchant(TCellCreature* npc);
  void DelMerchant(TCellCreature* npc);
  // Players on the map; a lock-free count kept by the player manager.
  std::int32_t GetHumCount() const { return m_nHumCount.load(std::memory_order_relaxed); }
  bool CreateQuest(std::int32_t nFlag, std::int32_t nValue, const std::string& sMonName, const std::string& sItem,
                   const std::string& sQuest, bool boGrouped);
  TCellCreature* GetQuestNPC(TCellCreature* BaseObject, const std::string& sCharName, const std::string& sItem,
                             bool boFlag);
  // GetQuestNPC in its two halves, for a player of another world thread:
  // the map's quests of that monster or item, copied on the map's thread,
  // and the quest NPC of the first of them whose flag the player has (read
  // on the player's thread).
  std::vector<TMapQuestInfo> QuestsFor(const std::string& sCharName, const std::string& sItem) const;
  static TCellCreature* QuestNPCOf(const std::vector<TMapQuestInfo>& quests, TCellCreature* BaseObject, bool boFlag);
  void AddDurancePoint(std::int32_t nx, std::int32_t ny, std::int32_t nRange, std::int64_t nTickCount);
  std::int32_t CheckCanAddDurancePoint(std::int32_t nx, std::int32_t ny, std::int32_t nRange);
  bool CheckInDurancePoint(std::int32_t nx, std::int32_t ny);
  std::size_t DurancePointCount();
  std::string GetMapTopGuildName();
  void CryCry(std::uint16_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nWide, std::uint8_t btFColor,
              std::uint8_t btBColor, const std::string& sMsg, const std::string& sMt, TCellCreature* sender);
  // A random walkable cell within nRange of (nx, ny) (EnvirRandom.cpp).
  void GetRandXY(std::int32_t nx, std::int32_t ny, std::int32_t nRange, std::int32_t& nx1, std::int32_t& ny1);
  // The placement search of a jump's arrival: from (x, y) in place.
  bool GetPlaceXY(std::int32_t& x, std::int32_t& y, std::int32_t nInt);
  // ---- the map run (world thread) ------------------------------------------
  // One tick after the server-exit check: mirror generators, the players
  // (playManage), monsters, events, traps, NPCs, ground items, the castle
  // hook, doors, effects, surplus monsters, day/night, timers, weather.
  void Run(TPlayManager& playManage);
  void ProcessEffects();
  bool EffectTarget(std::int32_t x, std::int32_t y);
  void ProcessEvents();
  void AddDeleteItem(std::uint16_t avX, std::uint16_t avY);
  void DoDeleteItem();
  std::int32_t DeleteQueueCount() const;
  void ClearItem(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sItemName);
  void SetMapEffect(bool bEnable);
  void AddWeatherEffect(std::int32_t nIdx, std::uint32_t nTime);
  void DelWeatherEffect(std::int32_t nIdx);
  void ClearWeatherEffect();
  // The weather to one player, or (nullptr) to every player of the map.
  void NotifyPlayerWeather(IWorldPlayer* avPlayer);
  std::string WeatherText() const;
  // Script map timers (keyed by id).
  void SetMapTimer(const TNpcTimer& t) { m_TTimerArr[t.btID] = t; }
  bool DelMapTimer(std::int32_t id);

  // ---- fields ----------------------------------------------------------------
  std::int64_t ValidHead = kValidHead;
  TMapHeader Header;
  IEnvirThread* m_ehr = nullptr;
  std::string sMapName;
  std::string sMapFileName;
  std::string sSourMapName;
  std::string sMapDesc;
  std::vector<TMapCellinfo> MapCellArray;
  std::vector<TGridRec> MapGridArray;
  std::vector<TFieldRec> MapFieldArray;
  std::int32_t nMinMap = 0;
  std::int32_t nServerIndex = 0;
  bool m_boMirror = false;
  bool m_boMainMap = false;
  bool m_boEnd = false;
  bool bo2C = false;
  TMapPoint m_ACanMovePoint;
  std::vector<TDoorInfo*> m_DoorList;
  std::int32_t m_nQuestCount = 0;  // map quests registered on the map
  TMapFlag Flag;
  TCellCreature* QuestNPC = nullptr;
  std::int64_t m_nEndTime = 0;
  std::uint8_t m_btCopyType = 0;
  TTimeDef m_StartTick, m_EndTick;
  std::string m_BackHomeMap;
  TEnvirnoment* m_SourceEnvir = nullptr;
  std::vector<TEnvirMoveInfo> m_NoMovePointList;
  std::vector<std::uint32_t> m_arrCanMovePoint;
  std::atomic<std::int32_t> m_nHumCount{0};
  std::vector<TMapQuestInfo> m_QuestList;
  std::mutex m_DuranceLock;
  std::vector<TDurancePoint> m_DurancePointList;

  // ---- run state ----
  std::unique_ptr<TEventManager> EventManage;
  Tick m_CastleTick = 0;
  Tick dwProcessMapDoorTick = 0;
  bool m_boMapEffect = false;
  Tick m_EffectsTick = 0;
  std::int64_t dwFreeMostMonTick = 0;  // 0 idle, tick the map became empty, -1 released
  std::uint8_t m_nGameTime = 0;
  bool m_boDayLight = false;
  std::map<std::int32_t, TNpcTimer> m_TTimerArr;
  Tick dwWeatherTick = 0;
  std::array<std::uint32_t, 4> m_WeatherTick{};
  TMapItemRec* MapItemArrayFirst = nullptr;
  TMapItemRec* MapItemArrayLast = nullptr;
  std::vector<std::unique_ptr<TMagicEvent>> m_MagicEventList;
  // The monster manager and NPC registry (see IEnvirManagers); created once
  // under m_ManagersOnce, freed first when the map is freed.
  std::unique_ptr<IEnvirManagers> m_Managers;
  std::once_flag m_ManagersOnce;
  std::int64_t ValidTail = kValidTail;

 private:
  // CanWalkEx and CanWalkWithFlag: one walk over the cell with the shared
  // through-rules (flagMode picks how `self` is read).
  bool CanWalkThrough(std::int32_t nX, std::int32_t nY, bool boFlag, std::int32_t self, bool flagMode);

  void FreeCells();
  void FreeGrids();
  // Rebuilds m_BlockBits from the cells (logged when the map is too large).
  void RebuildBlockBits();

  TCellBlockBits m_BlockBits;
  // Moves on with every GridWakeNeeded from a thread other than the map's:
  // a grid's WakeQuiet holds only while its WakeEpoch equals it.
  std::atomic<std::uint32_t> m_WakeEpoch{0};
  void FreeRunState();
  // Removes (last to first) the ground items of a cell that `take` accepts.
  template <class Take>
  void RemoveCellItems(std::int32_t x, std::int32_t y, Take take);
  // Map-run stages that are not fenced (an exception leaves the run).
  void RunCastleHook(TPlayManager& pm, Tick now);
  void RunSurplusMonsters(TPlayManager& pm, Tick now);
  void RunDayNight(TPlayManager& pm);
  void RunMapTimers(Tick now);
  void RunWeather(Tick now);
  bool ThreadCheck(const char* what);
  const std::string& Encode(const std::string& s, std::string& tmp) const;

  std::int32_t m_nWidth = 0;   // sizes of the built arrays
  std::int32_t m_nHeight = 0;
  std::vector<std::uint32_t> FNewMapItemGridList;
  std::unordered_set<std::uint32_t> m_NewGridSet;
  std::vector<TFieldItemDispearRec> FRemoveItemShowHash;
  std::unordered_map<std::uint32_t, std::size_t> m_RemoveIndex;
};

}  // namespace quarn
