#pragma once
// Heroes: the record requests the engine queues on the database-server
// link (create, check name, save, delete), the creation and placement of a
// recalled hero next to its master, and the table of live heroes keyed by
// their master's user id.
//
// Threads: world threads (recall, queries, player manager) and the main
// loop (hero sweep); the table is guarded by its own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/user/Companions.h"

namespace quarn {

struct TSaveRcd;

struct THeroSettings {
  std::string sServerName;
  std::string sCandle, sBasicDrug, sWoodenSword, sClothsMan, sClothsWoman;
  std::int32_t nHeroNextHitTime_Warr = 830, nHeroNextHitTime_Wizard = 1150, nHeroNextHitTime_Taos = 1150;
  std::int32_t nHeroWalkSpeed_Warr = 565, nHeroWalkSpeed_Wizard = 565, nHeroWalkSpeed_Taos = 565;
  // When set, refills the hit and walk intervals from the live settings at
  // each hero made (a console edit is in force at once). Empty: the values
  // above serve.
  std::function<void(THeroSettings&)> Live;
};

// Request kinds (nHeroFlag).
inline constexpr std::int32_t kHeroRcdNew = 1;
inline constexpr std::int32_t kHeroRcdDelete = 2;
inline constexpr std::int32_t kHeroRcdCheckName = 3;
inline constexpr std::int32_t kHeroRcdSave = 4;
inline constexpr std::int32_t kHeroRcdLoad = 5;  // asks for the master's stored hero

// What the database-server link hands to a master's world thread (object
// messages, never accepted from a client): a loaded hero record (the record
// bytes as upper-case hexadecimal text, StrEncodestring: a queued text is
// handed on converted from UTF-8 to GBK, which would alter binary bytes),
// and a result (nParam1 the kind 1 create, 2 delete, 3 name check; nParam2
// its value).
inline constexpr std::int32_t RM_HERORCDLOADED = 13850;
inline constexpr std::int32_t RM_HERODBRESULT = 13851;

// Tries to place a new hero around its master's front cell.
inline constexpr int kHeroPlaceTries = 71;

class THeroService {
 public:
  using TRandom = std::function<std::int32_t(std::int32_t n)>;  // 0 .. n-1
  THeroService(ICompanionFactory* factory, std::function<void(std::unique_ptr<TSaveRcd>)> addToSaveRcdList,
               THeroSettings settings, TRandom random = {});

  // --- record requests ---
  void CheckHeroName(std::string_view sHeroName, IHeroMaster* master);
  void NewHeroRcd(std::string_view sHeroName, std::int32_t nJob, std::int32_t nSex, IHeroMaster* master);
  void SaveHeroRcd(IEngineCompanion* hero);
  void DelHeroRcd(IHeroMaster* master);
  // Asks for the master's stored hero (the answer comes as RM_HERORCDLOADED).
  void LoadHeroRcd(IHeroMaster* master);

  // --- hero objects ---
  // A placed hero (owned by the caller until it hands it to a map), or nothing.
  std::unique_ptr<IEngineCompanion> CreateHero(IHeroMaster* master);
  // Creates, places and registers the master's hero and hands it to its map.
  // Nothing when a hero of that master is registered already (logged).
  IEngineCompanion* RegenHero(IHeroMaster* master);

  // False (and "Key重复" logged) when the user id has a hero already.
  bool AddHeroObject(IEngineCompanion* hero);
  void DelHeroObject(std::string_view sUserID);
  IEngineCompanion* GetHeroObject(std::string_view sUserID);
  IEngineCompanion* GetHeroObjectFromName(std::string_view sHeroName);
  void GetHeroList(std::vector<IEngineCompanion*>& list);
  std::size_t HeroCount();

 private:
  std::int32_t Rnd(std::int32_t n) const;
  std::unique_ptr<IEngineCompanion> CreateHeroStaged(IHeroMaster* master, int& nCode);

  ICompanionFactory* m_Factory;
  std::function<void(std::unique_ptr<TSaveRcd>)> m_AddToSaveRcdList;
  THeroSettings m_Set;
  TRandom m_Random;
  std::recursive_mutex m_Lock;
  std::vector<std::pair<std::string, IEngineCompanion*>> m_HeroProcList;  // insertion order
};

}  // namespace quarn
