#pragma once
// Dummy players: server-driven players without a connection. Scripts, the
// administrator's form and the automatic log-on put log-ons into a pending
// list; the main loop feeds them to the database-server link one per
// interval; a loaded dummy comes back through the login queue and is made
// and placed on its map here.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/user/Companions.h"
#include "foundation/Clock.h"
#include "foundation/records/DBRequests.h"

namespace quarn {

class IEnginePlayer;

struct TDummySettings {
  std::int32_t nDummyLoginTime = 5;  // seconds between log-ons (at least 3)
  bool boCheckDummyName = false;     // then every 200 ms
  std::int32_t nDummyLoginCount = 200;
  std::string sDummyMapName = "3";
  std::int32_t nDummyMapX = 333, nDummyMapY = 333;
  std::int32_t nDummyLoginRand = 0;
  std::uint8_t nDummyJob = 3;
};

struct TDummyLinks {
  std::function<void(std::vector<IEnginePlayer*>&)> GetPlayerList;
  std::function<IEnginePlayer*(std::string_view sName)> GetPlayObjectFromName;
  // The database-server link's load of a dummy's character (it owns the record).
  std::function<void(std::unique_ptr<TDummyLogon>)> AddToLoadDummyRcdList;
  // LoadDummyUid(name, the decimal text of GetDummyUidNum).
  std::function<std::string(const std::string& sCharName)> MakeDummyUid;
  std::function<std::vector<std::string>()> DummyNameList;  // g_sDummyNameList
  std::function<bool()> IDSocketConnected;                  // boIDSocketConnected
  std::function<IPlacementMap*(std::string_view sMapName)> FindMap;
  std::function<Tick()> Now;
};

class TDummyService {
 public:
  using TRandom = std::function<std::int32_t(std::int32_t n)>;  // 0 .. n-1
  TDummyService(ICompanionFactory* factory, TDummyLinks links, TDummySettings settings, TRandom random = {});
  ~TDummyService();

  void SetSettings(const TDummySettings& s);
  const TDummySettings& Settings() const { return m_Set; }  // main-loop thread
  // Settings from another thread (a script's DUMMYLOGON): the main loop
  // takes them over (SetSettings) on its next ProcessDummy or HasWork.
  // keepLoginRand: the service keeps its own nDummyLoginRand (the console's
  // dummy form, whose settings come from the settings store).
  void PostSettings(const TDummySettings& s, bool keepLoginRand = false);
  // The main loop, at most every 200 ms.
  void ProcessDummy();
  // Whether ProcessDummy has anything to do: a queued log-on, or dummies to
  // log on automatically (main-loop thread).
  bool HasWork();
  bool FindDummyLogon(std::string_view sCharName);
  void AddDummyLogon(const TDummyLogon& logon);
  std::size_t PendingCount();
  std::int32_t DummyLogonCount() const { return m_nDummyLogonCount; }

  std::int32_t GetDummyObjectCount();
  std::int32_t GetDummyObjectCount(const IPlacementMap* map, const std::function<IPlacementMap*(IEnginePlayer*)>& mapOf);
  void KickDummyObject();
  // A dummy made and placed from a loaded log-on, or nothing.
  std::unique_ptr<IEngineCompanion> AddDummyObject(const TDummyLogon& logon);

 private:
  std::int32_t Rnd(std::int32_t n) const;
  void TakePostedSettings();

  ICompanionFactory* m_Factory;
  TDummyLinks m_Links;
  TDummySettings m_Set;
  bool m_PostedKeepRand = false;  // under m_ListLock, with m_PostedSet
  TRandom m_Random;
  std::mutex m_ListLock;  // the pending list
  std::vector<std::pair<std::string, std::unique_ptr<TDummyLogon>>> m_DummyLogonList;
  std::unique_ptr<TDummySettings> m_PostedSet;  // under m_ListLock
  Tick m_dwDummyLogonTick = 0;
  bool m_boFirstPass = true;
  std::int32_t m_nDummyLogonCount = 1000000;
};

}  // namespace quarn
