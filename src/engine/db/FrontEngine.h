#pragma once
// TFrontEngine: the link to the database server. One worker thread keeps
// the TCP connection (reconnecting every 2 s while it is down), sends load
// and save requests in TDBMsgHeader frames and turns a loaded character
// into a waiting login (TUserOpenInfo) for the user engine.
//
// Saves are never dropped: a save stays queued while the database server is
// away and is sent when it is back. A sent save is held until it counts as
// done: a database server that acknowledges saves (DBR_SAVEHUMANRCD2)
// confirms each one; one that has sent no acknowledgement on a connection
// within kSaveAckWaitMs of the first save written there is taken as one that
// never does (logged once), and from then on a save is done once its frame
// is written to the connection. A connection lost before that puts the held
// saves back in front of the queue. Done is not stored: only an
// acknowledgement stores a save, so what waits for a save being stored
// (TSaveRcd::OnStored: a recovered record's file) runs on an
// acknowledgement only; a save done on its write runs none of it. Moves of
// money and items wait for no save (the game database's move ledger,
// player/PlayMoves.h). Once the stop began, a connection that has
// acknowledged nothing within kStopAckWaitMs is decided at once. The saves go out as fast as the
// connection takes them: at most kMaxSavesInFlight saves are waiting to be
// written at a time, and once the database server has acknowledged a save
// on the connection, at most that many are waiting for acknowledgements.
// StopAndDrain waits (bounded, logged) for the queue to drain;
// UnsavedRecords gives what is left for the recovery file.
//
// Pet saves have no reply. A sent pet save is held until the connection has
// proved that it took it: the database server answered a character save
// sent after it (frames are read in order), or the connection stayed up
// kPetSaveProofMs after the frame was written. A database server that takes
// a connection and closes it at once (going away, or refusing) would
// otherwise swallow a save written in that moment; a connection lost before
// the proof puts the held pet saves back in front of the queue. Likewise a
// pet load is held until its answer is complete and sent again after a
// connection was lost.
//
// Pending loads: one per character and admitted account at a time, so a
// login naming another account's character never stands in the way of
// the owner's own. Held back while the character's player is still online
// for the same account (kicked on each tick) or a save of it has not gone
// out yet (queued, or waiting for a retry). A save already sent needs no
// wait: the load follows it on the same connection, and the database
// server reads its frames in order. A connection lost in between puts its
// saves back in front of the queue before anything is sent on the next
// one, so the load waits for them again; a loaded record that arrives
// while a save of its character waits for a retry (the database server
// refused it) may be older than that save and is asked for again once the
// save is out. A load held behind a save while the link is up is not timed
// out: its time-out starts once it is sent;
// a login for a character that is online for another account is refused
// (logged), nobody is kicked for it. Dropped after 5 s. A loaded record
// must belong to the admitted account; a record without an account is
// refused, as is every pending load of the character by another account.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/db/UnsavedFile.h"
#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/idents/ThreadIdents.h"  // TM_RefreshWhiteListIP, TM_REFRESHBLACKINFO

namespace quarn {

class TTcpClient;

// What the link needs of the user engine; all called on the link's thread.
class IFrontEngineUsers {
 public:
  virtual ~IFrontEngineUsers() = default;
  virtual void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo> info) = 0;
  // A valid player with this user id is online: true, and its account in
  // sAccount.
  virtual bool OnlinePlayerAccount(const std::string& sUserID, std::string& sAccount) = 0;
  virtual void KickPlayObjectEx(const std::string& sUserID, int AType) = 0;
  // The per-character kick counter m_PlayKickFails: adds delta, gives the new value.
  virtual int AddKickFails(const std::string& sUserID, int delta) = 0;
  // Queues an object message to the online player sUserID (its world thread
  // takes it); false when it is not online.
  virtual bool QueueToPlayer(const std::string& /*sUserID*/, std::int32_t /*wIdent*/, std::int64_t /*nParam1*/,
                             std::int64_t /*nParam2*/, std::string_view /*sMsg*/) {
    return false;
  }
};

// What the link needs of the companions (the pets of online players); all
// called on the link's thread.
class IFrontEnginePets {
 public:
  virtual ~IFrontEnginePets() = default;
  // The pet manager of the online player sOwnerUserID takes a loaded pet;
  // boFirst marks the first pet of the owner's set. False when the owner is
  // not online (the record is then dropped).
  virtual bool InitPlayerPet(const std::string& sOwnerUserID, const TPetDataInfo& PetRcd, bool boFirst) = 0;
  // Marks the owner's pets as loaded (m_boLoadPetFinish); nothing when the
  // owner is not online.
  virtual void SetLoadPetFinish(const std::string& sOwnerUserID) = 0;
};

struct TDBLinkSettings {
  std::string sDBAddr = "127.0.0.1";
  int nDBPort = 6000;
  int nKuafuServer = 0;            // 1: cross server, no connection
  Tick dwConnectInterval = 2000;
  Tick dwLoadTimeout = 5000;
  int nMaxReLoadCount = 100;
  std::size_t nMaxBody = 8 * 1024 * 1024;   // largest reply body accepted
  Tick dwSaveRetryDelay = 1000;    // a save the database server refused is sent again after this
  std::uint32_t nSleepTime = 1;
  // Dummy players take their names without asking the database server.
  bool boCheckDummyName = false;
  // The day-light value of an hour of the day (0..23), -1 when unknown;
  // the link keeps g_nGameTime at the value of the current local hour.
  std::function<int(int hour)> DayLightOf;
};

// What the link hands records to besides the user engine. Given at
// construction, so that both are in place before the link's thread starts.
struct TFrontEngineSinks {
  // The companions that take loaded pets.
  IFrontEnginePets* Pets = nullptr;
  // Sees each character record a login loads, and each recovered record
  // sent, in the form of a save (the standalone world's own character rows).
  std::function<void(const TSaveRcd&)> LoadCopy;
};

// Thread messages of the link.
inline constexpr std::uint32_t TM_AddToLoadRcd = 1;
inline constexpr std::uint32_t TM_ReceivedData = 2;
inline constexpr std::uint32_t TM_NotifyWhiteIPList = 3;
inline constexpr std::uint32_t TM_LoadPetRcd = 4;
inline constexpr std::uint32_t TM_DBConnected = 5;     // our own: the link is up
inline constexpr std::uint32_t TM_DBDisconnected = 6;  // our own: the link went down
inline constexpr std::uint32_t TM_SaveWritten = 7;     // our own: a save's frame is on the connection
inline constexpr std::uint32_t TM_RecoveredRecords = 8;  // our own: the recovery files' records

class TFrontEngine : public TThreadPool {
 public:
  // How long a connection may go without any save acknowledgement after its
  // first save before the database server is taken as one that sends none.
  static constexpr Tick kSaveAckWaitMs = 30'000;
  // Once the stop began, that wait is this long: a server that
  // acknowledges answers its first save well within it.
  static constexpr Tick kStopAckWaitMs = 2'000;
  // Saves sent and not yet written to the connection, at most; once the
  // database server acknowledges on the connection, saves not yet
  // acknowledged, at most.
  static constexpr std::size_t kMaxSavesInFlight = 256;
  // How long a connection must stay up after a pet save's frame was written
  // before the save counts as taken (no reply to it exists).
  static constexpr Tick kPetSaveProofMs = 3000;

  TFrontEngine(IFrontEngineUsers* users, TDBLinkSettings settings = {}, TFrontEngineSinks sinks = {});
  ~TFrontEngine() override;

  // Any thread; the work happens on the link's thread.
  void AddToLoadRcdList(std::string_view sAccount, std::string_view sUserID, std::string_view sIPaddr, bool boFlag,
                        std::int32_t nSessionID, std::int32_t nPayMent, std::int32_t nPayMode,
                        std::int32_t nSoftVersionDate, std::int32_t nSocket, std::int32_t nGSocketIdx,
                        std::int32_t nGateIdx, bool boAutoLogin, bool boBind, bool boAge18,
                        std::uint8_t btClientTypeH5, bool boOpenCharge);
  // A dummy player's login: loaded without a record once its name is free.
  void AddToLoadDummyRcdList(const TDummyLogon& DummyLogon);
  // The pets of an owner: one request per owner at a time.
  void AddToLoadPetRcdList(std::string_view sOwnerUserID, std::int32_t nType, std::string_view sPetGUID);
  // Takes the record; it is sent once the link is up.
  void AddToSavePetRcdList(std::unique_ptr<TSavePetRcd> SaveRcd);
  int GetSavePetRcdCnt() const { return m_SavePetCount.load(); }
  // Takes the record; it is sent when the link is up and kept until acknowledged.
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> SaveRcd);
  // A save of the character has not gone out yet (queued or waiting for
  // a retry); a sent one, held for its acknowledgement, does not count.
  bool InSaveRcdList(const std::string& sUserID);
  // Saves not yet done (queued, sent and held, or waiting for a retry).
  int GetSaveRcdCnt() const { return m_SaveCount.load(); }
  std::uint64_t SavesAcked() const { return m_SavesAcked.load(); }
  // Saves done because their frame was written (a database server that
  // sends no acknowledgements).
  std::uint64_t SavesWritten() const { return m_SavesWritten.load(); }
  // The database server on the current connection sends no save
  // acknowledgements (decided kSaveAckWaitMs after the first save).
  bool NoSaveAcks() const { return m_NoAcks.load(); }
  int PendingLoads();
  // An outside write of the character's stored record (the console's
  // offline grant) may go ahead only while nothing of the character is on
  // its way through the link: no load of it pending, or answered and not
  // yet with the user engine; no save of it queued, sent and not done, or
  // waiting for a retry. True: held; its loads wait (not timed out while
  // the link is up) until ReleaseRecord. Any thread.
  bool HoldRecord(const std::string& sUserID);
  void ReleaseRecord(const std::string& sUserID);
  void SendDBSockMsg(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                     std::int64_t nSeries, std::string_view sMsg);
  void SendDBBuffer(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                    std::int64_t nSeries, std::string_view buf);
  bool Connected() const { return FConnected.load(); }

  // Waits until every save is done, the link is down or waitMs passed
  // (logged), then stops the worker and the connection. True when the
  // queue drained.
  bool StopAndDrain(Tick waitMs);
  // The stop began: a connection that has acknowledged no save within
  // kStopAckWaitMs of its first is taken as one that sends none, so its
  // written saves are done without the rest of kSaveAckWaitMs. Any thread.
  void DrainForStop();
  // Once stopped: every character record not yet saved, oldest first.
  std::vector<THumData> UnsavedRecords();
  // Once stopped: every pet record not yet sent, oldest first.
  std::vector<TPetData> UnsavedPetRecords();

  // The records of the recovery files earlier stops left (before StartRun).
  // Once the link is up each is sent again as a save, unless the database
  // server holds the same save of it or a newer one: its record is loaded
  // first and its data version (DataVer, counted up by every save) compared.
  // A login of such a character waits until its record is stored (else it
  // would load the older one and its saves would hide the newer). A file is
  // removed once every record of it is stored or found not newer; while any
  // is left it stays, and the next start sends what is left. A record whose
  // load the database server does not answer within a bound holds its
  // character's logins no longer: the first record of the character the
  // database server sends (a login's) is weighed as the answer of its own
  // load would be, and a newer recovered record is stored before the login
  // loads it again. One not weighed in this run stays in its file for the
  // next start.
  void SetRecoveredRecords(std::vector<TRecoveryFile> files);
  // Recovered records still on their way in this run; one whose load went
  // unanswered is not counted (it waits for a record of its character).
  int RecoveredLeft() const { return m_RecoveredLeft.load(); }

 protected:
  void OnRun() override;
  // Rests while connected and quiet; otherwise until the next reconnect,
  // save retry or load time-out.
  std::int64_t RunDueIn() override;
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;

 private:
  void Connect();
  void ExecBuffers(std::string&& bytes);
  void ProcReceiveBuffer(const TDBMsgHeader& head, std::string_view body);
  void DoLoadHumData(std::string_view body);
  void DoSaveAck(const TDBMsgHeader& head, std::string_view body);
  void ProcessDBServer();
  void ProcessSaves();
  void ProcessLoads();
  void LoadHumRcdFromDB(const TLoadDBInfo& load);
  // Dummy players, pets and the game time (FrontEngineCompanions.cpp).
  bool QueryChrName(const TLoadDBInfo& LoadUser, const std::string& sCharName);
  void CreateDummyPlayer(std::unique_ptr<TLoadDBInfo> LoadUser);
  // Takes the pending load of the character for the account; with no
  // account, the character's first pending load of a dummy player.
  bool TakePendingLoad(const std::string& sUserID, const std::string* sAccount, std::unique_ptr<TLoadDBInfo>& out);
  // Drops the pending load of the character for the account (link thread).
  void DropPendingLoad(const std::string& sUserID, const std::string& sAccount);
  void DoQueryChrName(const TDBMsgHeader& head, std::string_view body);
  void AddPendingPetLoad(std::unique_ptr<TLoadPet> load);
  void DoLoadPetData(const TDBMsgHeader& head, std::string_view body);
  void ProcessPets();
  void LoadPetRcd(const TLoadPet& load);
  // Heroes (FrontEngineCompanions.cpp): a request queued with the saves, and
  // the replies, handed to the master's world thread.
  void SendHeroRequest(const TSaveRcd& r);
  void DoHeroResult(const TDBMsgHeader& head, std::string_view body, std::int32_t nState);
  void DoLoadHeroData(const TDBMsgHeader& head, std::string_view body);
  void GetGameTime();
  using TRecoverKey = std::pair<bool, std::string>;  // hero, user id
  // The recovery files' records (FrontEngineRecovery.cpp), on the link's
  // thread: loads asked for while the link is up, the answers compared,
  // the saves queued and their files removed once done.
  void ProcessRecovered();
  // A loaded record (a character's, or a hero's) that answers a recovery
  // load: compared and its save queued, or found not newer. False when no
  // recovery load waits for it.
  bool RecoveredLoadAnswer(const THumData& loaded, bool boHero);
  // A loaded character record that answers no recovery load (a login's):
  // weighs the recovered record of the character that holds no login (not
  // asked for yet, or its load unanswered), as RecoveredLoadAnswer does.
  void RecoveredLoginAnswer(const THumData& loaded);
  // Weighs the recovered record against what the database server holds.
  void SettleRecovered(const TRecoverKey& key, const THumData& loaded);
  // The database server holds no hero of the master (a recovery load of it
  // waits): its record stays in its file.
  bool RecoveredNoHero(const std::string& sMaster);
  // A recovered record's loads sent on a lost connection are asked again.
  void RecoveredLinkLost();
  // A login of the character waits for its recovered record.
  bool RecoveryHolds(const std::string& sUserID) const;
  // Due-time of the recovery work (RunDueIn).
  void RecoveredDue(TRunDue& due) const;
  // How a recovered record's way in this run ends: stored or not newer;
  // or not to be sent at all (its file is kept aside rather than removed).
  enum class TRecoveredEnd { Done, Refused };
  void RecoveredDone(const TRecoverKey& key, const std::string& how, TRecoveredEnd end = TRecoveredEnd::Done);
  // After a recovered record changed its way: counts what is left, ends
  // the files every record of which is done, and wakes the logins.
  void RecoveredChanged();
  // The link is up and the engine has handled its connecting: whatever the
  // last loss put back in the queues is queued again, so sends keep their
  // order across a reconnect.
  bool LinkReady() const { return FConnected.load() && m_ConnGen.load() == m_HandledGen; }
  // InSaveRcdList with m_DBCriticalSection held.
  bool SaveNotSentLocked(const std::string& sUserID) const;
  void RequeueInFlight();
  // Pet saves and loads sent on a lost connection go back to their queues.
  void RequeuePetsInFlight();
  // Pet saves whose connection proved itself are done (m_DBCriticalSection held).
  void ReleaseProvedPetSaves(Tick now, std::uint64_t nAckedSeq);
  // The pet load of the owner is answered in full.
  void PetLoadAnswered(const std::string& sOwnerUserID);
  // Another save may go out now (m_DBCriticalSection held).
  bool SaveWindowOpen() const;
  // Sends what the window lets go, when anything waits (link thread).
  void SendMoreSaves();
  void SaveWritten(std::uint64_t nSeq);
  void CheckSaveAcks(Tick now);
  void ResetSaveAcks();
  std::string AddrText() const;

  IFrontEngineUsers* m_Users;
  TDBLinkSettings m_Set;
  std::unique_ptr<TTcpClient> m_DBSocket;
  std::atomic<bool> FConnected{false};
  std::atomic<std::uint64_t> m_ConnGen{0};  // connections made (I/O thread)
  std::uint64_t m_HandledGen = 0;           // the last whose connecting was handled (link thread)
  Tick DBSocketConnectTick = 0;
  bool m_FirstAttempt = true;
  TFrameSplitter m_Data;
  std::uint64_t m_SkippedAtGood = 0;  // skipped bytes counted at the last sound frame
  static constexpr std::uint64_t kMaxGarbageRun = 64 * 1024;

  std::mutex m_DBCriticalSection;  // the save lists and the pending loads
  // By character user id and admitted account.
  using TLoadKey = std::pair<std::string, std::string>;
  std::map<TLoadKey, std::unique_ptr<TLoadDBInfo>> m_LoadHumTempList;
  std::multiset<std::string> m_LoadsHandedOn;  // answered, not yet with the user engine
  std::multiset<std::string> m_RecordHolds;    // HoldRecord
  // Characters whose record from a recovery file is still to be sent (not
  // yet queued as a save): an outside write of their stored rows would be
  // overwritten by it (HoldRecord refuses).
  std::set<std::string> m_RecoveryPending;
  // A sent save, held until it is done.
  struct TSaveInFlight {
    std::unique_ptr<TSaveRcd> Rcd;
    std::uint64_t nSeq = 0;
    bool boWritten = false;  // its whole frame is on the connection
  };
  std::deque<std::unique_ptr<TSaveRcd>> m_SaveRcdList;  // queued by producers
  std::deque<TSaveInFlight> m_SaveInFlight;            // sent, not yet done
  // Before a save leaves m_SaveInFlight (under m_DBCriticalSection).
  void UnpairInFlight(std::deque<TSaveInFlight>::iterator it);
  // A newer save of the character stands for a refused one: it runs what
  // waited for the refused one to be stored.
  static void HandOnStored(TSaveRcd& from, TSaveRcd& to);
  std::size_t m_nUnwritten = 0;  // of them, frames not yet written to the connection
  std::deque<std::pair<Tick, std::unique_ptr<TSaveRcd>>> m_SaveRetry;  // refused, sent again when due
  std::atomic<int> m_SaveCount{0};
  std::atomic<std::uint64_t> m_SavesAcked{0};
  std::atomic<std::uint64_t> m_SavesWritten{0};
  // How the database server on this connection confirms saves (link thread).
  std::uint64_t m_SaveSeq = 0;
  bool m_AcksSeen = false;           // an acknowledgement came on this connection
  std::atomic<bool> m_NoAcks{false};  // decided: it sends none
  // The stop drains the queue: a connection that has acknowledged nothing
  // is decided at once (waiting longer brings nothing but the wait).
  std::atomic<bool> m_StopDraining{false};
  Tick m_FirstSaveWrittenTick = 0;   // first save written on this connection; 0 none yet
  std::uint64_t m_DoneOnWrite = 0;   // saves done unacknowledged on this connection

  IFrontEnginePets* const m_Pets;
  const std::function<void(const TSaveRcd&)> m_LoadCopy;
  // Hero saves sent and not yet acknowledged; queued again at a disconnect
  // (m_DBCriticalSection).
  std::deque<std::unique_ptr<TSaveRcd>> m_HeroSaveHeld;
  std::unordered_map<std::string, std::unique_ptr<TLoadPet>> m_LoadPetList;  // by owner
  std::deque<std::unique_ptr<TSavePetRcd>> m_SavePetRcdList;
  std::deque<std::unique_ptr<TSavePetRcd>> m_SavePetRcdTempList;
  // A sent pet save, held until its connection has proved itself.
  struct TPetSaveInFlight {
    std::unique_ptr<TSavePetRcd> Rcd;
    std::uint64_t nSeq = 0;    // in the order of the character saves' numbers
    Tick dwWrittenTick = 0;    // its whole frame is on the connection; 0 not yet
  };
  std::deque<TPetSaveInFlight> m_SavePetInFlight;
  // Pet loads sent and not yet answered in full, by owner (link thread).
  std::unordered_map<std::string, std::unique_ptr<TLoadPet>> m_LoadPetSent;
  std::atomic<int> m_SavePetCount{0};
  std::int64_t m_GameTimeSecond = -1;  // the second GetGameTime last looked at

  // Records of the recovery files (link thread once it runs).
  struct TRecovered {
    THumData Rec;
    int nState = 0;           // kRecoverAsk, kRecoverAsked, kRecoverSaving, kRecoverDropped
    Tick dwAskedTick = 0;
  };
  std::map<TRecoverKey, TRecovered> m_Recovered;
  struct TRecoveryFileLeft {
    std::string sPath;
    std::set<TRecoverKey> Left;
    bool boDamaged = false;
    bool boRefused = false;  // a record of it is not to be sent
    bool boLeftInFile = false;  // logged: only unanswered records are left in it
  };
  std::vector<TRecoveryFileLeft> m_RecoveryFiles;
  std::atomic<int> m_RecoveredLeft{0};
  void TakeRecoveredRecords(std::vector<TRecoveryFile>& files);
  // Removes a file every record of which is done (one with damaged lines
  // is kept under another name, one with a record for the next start
  // stays).
  static void FinishRecoveryFile(const TRecoveryFileLeft& f);
};

}  // namespace quarn
