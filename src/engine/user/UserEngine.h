#pragma once
// TUserEngine: the login queue, the creation of players from loaded
// logins, the online table with its lookups and kicks, and the routing of
// client messages to players.
//
// Threads: AddUserOpenInfo from the database-server link; ProcessHumans on
// the main-loop thread; ProcessUserMessage on gate threads; lookups and
// kicks from anywhere. m_Lock (re-entrant) guards the online table; it may
// be held while a player's queue lock is taken, never the reverse.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/user/OnlineSample.h"
#include "engine/db/FrontEngine.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/records/ChatRecords.h"
#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TSessionList;

struct TAdminInfo {
  std::int32_t nLv = 0;
  std::string sChrName;  // at most 50 bytes
  std::string sIPaddr;   // at most 15 bytes
};

// Where SendClientConfig finds a table's client copy: true with `copy` set
// when the label has a version line. Set once by the program (the data
// loader's lists live in a higher layer).
using TClientConfigSource = bool (*)(std::string_view sLabel, std::string& copy);
void SetClientConfigSource(TClientConfigSource source);

struct TUserEngineSettings {
  std::int32_t nStartPermission = 0;
  std::int64_t dwHumanFreeDelayTime = 5 * 60 * 1000;  // negative: free at once
  std::int32_t nSendOnlineCountRate = 10;
  std::int32_t nSendOnlineCountOffset = 0;
  // Every player is told the shown online count at this interval while on.
  bool boSendOnlineCount = false;
  Tick dwSendOnlineTime = 300000;
  Tick dwLoadPlayInterval = 200;
  // Colours of shouted chat (channels 2 and 7) and of red broadcast lines.
  std::int32_t btCryMsgFColor = 0, btCryMsgBColor = 0;
  std::int32_t btRedMsgFColor = 0, btRedMsgBColor = 0;
  // When set, refills the fields the settings store feeds (start
  // permission, free delay, online count, colours) at each use: a console edit is in
  // force at once. Empty: the values above serve.
  std::function<void(TUserEngineSettings&)> Live;
};

// The per-user resource store (data blobs by id) that two client messages reach.
class IUserResourceStore {
 public:
  virtual ~IUserResourceStore() = default;
  virtual void ClientGetResource(IEnginePlayer* player, std::int32_t nDataId) = 0;
  virtual void ClientUpdateResource(IEnginePlayer* player, std::int32_t nDataId, bool boForce,
                                    std::string_view data) = 0;
};

class TUserEngine : public IFrontEngineUsers {
 public:
  TUserEngine(IPlayObjectFactory* factory, IUserGate* gate, TUserEngineSettings settings = {});
  ~TUserEngine() override;
  TUserEngine(const TUserEngine&) = delete;
  TUserEngine& operator=(const TUserEngine&) = delete;

  void SetResourceStore(IUserResourceStore* store) { m_ResourceStore.store(store, std::memory_order_release); }

  // --- login queue and player creation ---
  void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo> info) override;
  // One main-loop tick.
  void ProcessHumans();
  // Makes a loaded dummy log-in into a placed dummy player (the dummy
  // service's AddDummyObject); nullptr: none made. Set at start-up.
  using TDummyMaker = std::function<IEnginePlayer*(const TDummyLogon&)>;
  void SetDummyMaker(TDummyMaker maker) { m_DummyMaker = std::move(maker); }
  // The main loop, woken when a loaded login is queued (nullptr: none).
  void SetMainLoop(TThreadPool* mainLoop) { m_MainLoop.Set(mainLoop); }
  // When ProcessHumans next has work: at once while players are online,
  // otherwise at its timers and the queued logins.
  void MainLoopDue(TRunDue& due);
  void KickOnlineUser(const std::string& sUserID);
  int LoadQueueCount();
  // The administrator list (replaced whole by its loader).
  void SetAdminList(std::vector<TAdminInfo> list);
  std::vector<TAdminInfo> GetAdminList();
  // An edit (or a save) of the list in place, under its lock from the read
  // to the last change: two editors never lose each other's change.
  void EditAdminList(const std::function<void(std::vector<TAdminInfo>&)>& fn);
  // btPermission: the start permission, or the administrator entry's level
  // (name compared ignoring case), which also gives sIPaddr; true for an administrator.
  bool GetHumPermission(std::string_view sChrName, std::string& sIPaddr, std::uint8_t& btPermission);
  // The level a character logs on with from an address: its administrator
  // entry's level when the entry names no address or that one; otherwise
  // the start permission (an entry naming another address: one log line).
  std::uint8_t LogonPermission(std::string_view sChrName, std::string_view sLoginIP);
  int FreeListCount() const { return static_cast<int>(m_PlayObjectFreeList.size()); }

  // --- online table ---
  void AddPlayer(IEnginePlayer* player);
  void DelPlayer(IEnginePlayer* player);
  int GetUserCount();
  int GetRealOnlineHumCount() { return GetUserCount(); }
  int GetoffLineCount();
  // When the engine started (Unix seconds).
  std::int64_t ServerStartTime() const { return m_ServerStartTime; }
  int GetShowOnlineHumCount();
  void GetPlayerList(std::vector<IEnginePlayer*>& list);
  IEnginePlayer* GetPlayObject(const std::string& sUserID);
  IEnginePlayer* GetPlayObjectFromName(std::string_view sName);
  IEnginePlayer* GetPlayObjectFromToken(std::string_view sToken);
  int HighHumCount() const { return m_HighHumCount.load(std::memory_order_relaxed); }

  // --- kicks ---
  bool KickPlayObjectByIPaddr(std::string_view sIPaddr);
  bool KickPlayObjectByAccount(std::string_view sAccount);
  bool KickPlayObject(std::string_view sUserID);
  void KickOffAll();
  void KickOffAll(std::string_view sUserID);
  // The forced stop, once the players' threads have ended: every player
  // still listed queues its record (as a leaving player does); returns how
  // many did.
  int SaveOnlinePlayers();
  void KickUserAllOffLine(std::string_view sUserID);
  void KickPlayObjectEx(const std::string& sUserID, int AType) override;

  // --- engine-wide sends (they go to every gate, not per player) ---
  void SendWorldBaroadCast(std::int32_t nIdent, std::int64_t nParam1, std::int64_t nParam2, std::int64_t nParam3,
                           std::int64_t nParam4, std::string_view sMsg);
  void SendWorldMsg(std::string_view sCodedMsg);
  void SendSystemMsg(const TChatMsg& chat);
  void SendBroadCastMsg(std::string_view sMsg);
  void SendBroadCastMsg(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor, std::int32_t nType);
  // To every valid player on the map named sMap (exactly), as a system
  // message with the sender's name and user id (m_sUserID). The caller
  // checks that the map exists; an empty name sends nothing.
  void SendBroadCastMsg(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor, std::string_view sMap,
                        std::string_view sSendName, std::string_view sSendId);
  void SendBroadCastMsgOfFilter(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor,
                                std::int32_t nMsgType, std::string_view sSrcName, std::string_view sSrcID,
                                std::int32_t nSendMsgType);
  // A system line to every ready player that takes global lines.
  void SendBroadCastMsg(std::string_view sMsg, int MsgType);
  void SendWorldTopChat(std::string_view sMsg, int FColor, int BColor, int iTime, std::string_view sSrcName,
                        std::string_view sSrcID, int AType);
  // Every ready player, or only those on the map sMap when it is not empty.
  void SendCustomMsg(std::string_view sMsg, int FColor, int BColor, int iX, int iY, std::string_view sMap);
  void SendBroadCastReChargeConfig();
  // SM_CLIENTCONFIG with the client copy of one table (by its label, letter
  // case ignored) to every player online; nothing when the table has no
  // version line. The copies come from the source the data loader sets.
  void SendClientConfig(std::string_view sLabel);
  void SendQuestMsg(std::string_view sQuestName);
  // Players on sMap (within btRange of the sender when above 0) jump to the
  // label; with btself 1 the sender is left out.
  void GotoLabel(std::string_view sLabel, std::string_view sMap, IEnginePlayer* sender, int btself, int btRange,
                 bool boEx);
  // Asks the database server to reload its white list.
  void RefreshWhiteListIP();
  void SetFrontEngine(TFrontEngine* front) { m_Front = front; }
  // The session-server link's admissions: a player who leaves closes the
  // session it entered with. Set before the main loop runs.
  void SetSessionList(TSessionList* sessions) { m_Sessions = sessions; }

  // --- client-message routing (gate threads) ---
  // body: the bytes after the head as they arrived (bodyLen of them).
  // boFromHome: relayed by a home server on the cross server; only such a
  // message is queued as one of the trip's own (40000-40100).
  void ProcessUserMessage(IEnginePlayer* player, const TDefaultMessage* head, const char* body,
                          std::size_t bodyLen, bool boFromHome = false);
  // The gate link's form: the player as it carries it.
  void ProcessUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest,
                          bool boFromHome = false);
  static bool IsLogMsg(std::int32_t ident);
  // Turns the message trace of one player (by character name) on or off.
  bool SetMsgTrace(std::string_view sCharName, bool on);

  // A login of the character waits to become a player, or a player object
  // of it is listed (a ghost too). Any thread.
  bool HasCharacter(const std::string& sUserID);

  // --- what the database-server link asks ---
  bool OnlinePlayerAccount(const std::string& sUserID, std::string& sAccount) override;
  int AddKickFails(const std::string& sUserID, int delta) override;
  bool QueueToPlayer(const std::string& sUserID, std::int32_t wIdent, std::int64_t nParam1, std::int64_t nParam2,
                     std::string_view sMsg) override;

 private:
  void LoginPass();
  void FreeListPass();
  void GhostSweep();
  // A listed player joins / leaves the table (m_Lock held).
  void Listed(IEnginePlayer* p, int delta) {
    if (!p->ReportsRelease()) m_nSweepPolled += delta;
  }
  // The sweep has something to look at (m_Lock held).
  bool SweepDue() const;
  bool SendsOnlineCount() const;
  void CountPass();
  void BanNotice(IEnginePlayer* p);
  template <class F>
  bool KickWhere(F match, std::uint8_t softClose);

  IPlayObjectFactory* m_Factory;
  TDummyMaker m_DummyMaker;
  IUserGate* m_Gate;
  std::atomic<IUserResourceStore*> m_ResourceStore{nullptr};  // set by the main thread, read by gate threads
  TFrontEngine* m_Front = nullptr;
  TSessionList* m_Sessions = nullptr;
  TUserEngineSettings m_Set;
  // m_Set with its live fields refilled (any thread).
  TUserEngineSettings LiveSet() const;

  const std::int64_t m_ServerStartTime = GetUnixTime();
  std::recursive_mutex m_Lock;  // the online table, the counters and the kick counters
  std::unordered_map<std::string, IEnginePlayer*> m_PlayObjectList;
  std::unordered_map<std::string, int> m_PlayKickFails;
  // Written under m_Lock on the main run thread; the status view reads it.
  std::atomic<int> m_HighHumCount{0};
  int m_CurrHumCount = 0;

  std::mutex m_AdminLock;
  std::vector<TAdminInfo> m_AdminList;

  std::mutex m_LoadPlaySection;
  std::vector<std::unique_ptr<TUserOpenInfo>> m_LoadPlayList;
  TWakeTarget m_MainLoop;

  // Listed players that do not report their release (ReportsRelease): the
  // sweep looks at every player on each pass while there are any (m_Lock).
  int m_nSweepPolled = 0;
  // The release note count the last sweep started from (m_Lock).
  std::uint64_t m_SweptNotes = ~std::uint64_t{0};

  // Main-loop thread only.
  std::vector<IEnginePlayer*> m_PlayObjectFreeList;
  std::vector<std::pair<int, std::int32_t>> m_ListOfClose;
  Tick m_dwProcessLoadPlayTick = 0;
  Tick m_dwShowOnlineTick = 0;
  Tick m_dwCalcOnlineTick = 0;
  Tick m_dwStartTick = 0;
  Tick m_dwSendOnlineTick = 0;  // when the players were last told the online count
  TOnlineSampleClock m_OnlineSample;
};

}  // namespace quarn
