#pragma once
// TMonManage: one map's monster manager. It keeps the map's spawn entries
// and the monsters they made, refills the entries under a time budget
// (continuing where the previous cycle stopped), steps the awake monsters
// each map cycle (free a ghost, run, refresh the view, or put to sleep),
// and sheds the ordinary monsters of a map that stood empty for a while.
//
// Threads: everything runs on the map's world thread, except AddRunMon,
// which other threads may call (logged, then done under m_Lock). Two
// re-entrant locks: the spawn list's (entries and their CertLists) and
// m_Lock (both run tables); on the map's thread they nest in both orders.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FastDict.h"
#include "foundation/Locks.h"
#include "monsters/MonGenInfo.h"

namespace quarn {

class TBaseObject;
class TEnvirnoment;
struct TCretRunRec;
class TEngineRegistries;
struct TMonInfo;

// Where the managers find the monster definitions and the engine's merchant
// list (the user engine's registries). Set before the world threads start
// (the start-up hands a source that asks the user engine; tests hand their
// own table); nullptr while there is none.
void SetMonsterRegistriesSource(std::function<TEngineRegistries*()> source);
void SetMonsterRegistries(TEngineRegistries* registries);
TEngineRegistries* MonsterRegistries();

// Removes a creature the monster subsystem owns from the world and frees it
// later: off its cell, out of the identity registry at once (references
// read as none), the memory through the delayed-free list.
void FreeMonsterLater(TBaseObject* obj);

// Copies of a definition's parts onto a creature (a spawned monster, a pet):
// the defence and damage rates of the ability block, and the icons slot for
// slot.
void CopyMonRates(const TMonInfo& d, TBaseObject& o);
void CopyMonIcons(const TMonInfo& d, TBaseObject& o);

class TMonManage {
 public:
  explicit TMonManage(TEnvirnoment* envir);
  ~TMonManage();
  TMonManage(const TMonManage&) = delete;
  TMonManage& operator=(const TMonManage&) = delete;

  // ---- spawn entries ----
  // Appends an entry (owned from now on); its map becomes this manager's.
  TMonGenInfo* addMonGen(std::unique_ptr<TMonGenInfo> entry);
  std::int32_t MonGenCount();
  TMonGenInfo* MonGenAt(std::int32_t i);  // 0 is the placeholder entry
  TMyLock& MonGenLock() { return m_MonGenLock; }
  // Copies the entries of a source map's manager (mirror maps).
  void Assinge(TMonManage& source);

  // ---- the run tables ----
  void AddRunMon(TBaseObject* obj);
  void delMon(TBaseObject* obj);
  void delMonGen(TBaseObject* obj);
  std::int32_t RunCount();      // both run tables
  bool InRunList(TBaseObject* obj);

  // ---- spawning ----
  std::int32_t GetGenMonCount(TMonGenInfo* entry);
  bool CanGenMon(const TMonGenInfo* entry);
  std::int32_t RegenMonsters(TMonGenInfo* entry, std::int32_t count);
  bool MonsterIsBoss(const std::string& sName);

  // One cycle: spawning, monsters, gate monsters.
  void Run();

  // ---- creation (MonCreate.cpp) ----
  TBaseObject* AddBaseObject(std::int32_t nX, std::int32_t nY, std::int32_t nRace, const std::string& sName);
  // Copies the definition named sName into obj; nothing without one.
  void MonInitialize(TBaseObject* obj, const std::string& sName);
  // owner: nullptr for no owner reference (the placeholder entry holds the
  // monster), else the variable holding the creating object; one that holds
  // no live object makes a free monster that no entry holds.
  TBaseObject* RegenMonsterByName(std::int32_t nX, std::int32_t nY, const std::string& sName, bool boMission,
                                  std::int8_t btDirection, TBaseObject* const* owner);
  void clearMon(const std::string& sName, std::int32_t nCount, bool boNoItem);
  // The surplus release of an empty map: every monster of the entries after
  // the placeholder that is no boss and has no live master becomes a ghost
  // and leaves through the run list.
  void FreeSurplusMonsters();

  // ---- queries (MonQueries.cpp) ----
  TBaseObject* FindMonster(const std::string& sID);
  std::int32_t GetMapMonster();
  std::int32_t GetMapMonster(const std::string& sName, bool boFilter);
  std::int32_t GetMapMonster(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sName,
                             std::vector<TBaseObject*>& list);
  std::int32_t GetMapRangeMonster(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sName);
  std::int32_t GetMapMonster(std::vector<TBaseObject*>* list);
  // Objects still held by the entries (live or not yet freed).
  std::int32_t HeldCount();
  // Objects that want the map's ticks: those in the run tables and those
  // of the spawn entries (the release of an empty map's surplus waits for
  // them); the placeholder entry's sleepers (a posted guard, castle units,
  // scripted spawns) want none until a player's view wakes them.
  std::int32_t AwakeCount();

  // ---- figures of the last Run (ms) ----
  std::uint32_t g_MonRun = 0, g_MonDel = 0, g_MonGenFree = 0, g_MonGen = 0;
  std::int32_t m_nLastRunCount = 0;  // monsters run in the last call
  std::int32_t m_nCurrMonGen = 0;
  std::uint64_t dwRegenMonstersTick = 0;
  std::uint64_t dwWriteLogTick = 0;
  std::uint64_t dwFreeMostMonTick = 0;
  // Steps of the current Run that came late for their monster (just
  // woken, or held up by a slow cycle).
  std::int32_t m_nLateSteps = 0;
  // Steps put off past the late burst of the current Run (a monster whose
  // step was put off carries m_boStepPutOff: each is put off once, its
  // next step runs).
  std::int32_t m_nPutOffSteps = 0;
  TEnvirnoment* m_pEnvir;

 private:
  void SpawnStage();
  // Clear mode for one entry; true when the entry is done for this stage.
  void ClearEntry(TMonGenInfo& entry, std::uint64_t now);
  void RemoveDeadEffect(TMonGenInfo& entry);
  // stepCycles: the cycle stamps the steps took are added to it.
  // recs: the run records beside the list's entries (m_MonRunRecs).
  void MonsterStage(TFastDict<std::string, TBaseObject*>& list, const std::vector<const TCretRunRec*>& recs, bool gate,
                    std::uint64_t T, std::int32_t& runs, std::uint64_t& stepCycles);
  void FreeGhost(TBaseObject* obj);
  void PutToSleep(TBaseObject* obj);
  void SetMarker(std::int32_t n);
  // The run tick a step at T leaves behind (MonManageRun.cpp).
  std::uint64_t RunTickAfterStep(const TBaseObject* obj, std::uint64_t T);
  // True when a late step at T is put off to a later cycle (MonManageRun.cpp).
  bool PutOffLateStep(TBaseObject* obj, std::uint64_t T);
  void RunLabelAfterBatch(TMonGenInfo& entry);
  bool PlaceTries(TBaseObject* obj);

  TMyLock m_MonGenLock{"MonGenList"};
  std::vector<std::unique_ptr<TMonGenInfo>> m_MonGenList;
  // Free monsters (made under an owner reference that held nothing) with
  // their ids, under m_MonGenLock: freed with the map unless gone before.
  std::vector<std::pair<TBaseObject*, std::string>> m_FreeMonList;
  TMyLock m_Lock{"MonManager"};
  TFastDict<std::string, TBaseObject*> m_MonRunList;
  TFastDict<std::string, TBaseObject*> m_GateMonRunList;
  // Beside each run list, slot for slot, its creatures' run records
  // (CretRunRec.h): the monster stage reads these to pass over the idle
  // ones. Every addition and removal of the lists goes through AddRunMon,
  // delMon and the destructor, which keep these in step (a removal moves
  // the last record into the hole, as the list moves its last pair).
  std::vector<const TCretRunRec*> m_MonRunRecs;
  std::vector<const TCretRunRec*> m_GateMonRunRecs;
};

}  // namespace quarn
