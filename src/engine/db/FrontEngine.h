#pragma once
// TFrontEngine: the link to the database server. One worker thread keeps
// the TCP connection (reconnecting every 2 s while it is down), sends load
// and save requests in TDBMsgHeader frames and turns a loaded character
// into a waiting login (TUserOpenInfo) for the user engine.
//
// Saves are never dropped: a save stays queued while the database server is
// away and is sent when it is back; a sent save stays held until the
// database server acknowledges it (DBR_SAVEHUMANRCD2), and a connection
// lost before the acknowledgement puts it back in front of the queue.
// StopAndDrain waits (bounded, logged) for the queue to drain.
//
// Pending loads: one per character at a time; held back while the old
// player is still online (kicked on each tick) or a save of it is queued;
// dropped after 5 s. A loaded record must name the pending character and
// belong to the admitted account; a record without an account is refused.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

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
  // A valid player with this user id is online.
  virtual bool IsPlayerOnline(const std::string& sUserID) = 0;
  virtual void KickPlayObjectEx(const std::string& sUserID, int AType) = 0;
  // The per-character kick counter m_PlayKickFails: adds delta, gives the new value.
  virtual int AddKickFails(const std::string& sUserID, int delta) = 0;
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
};

// Thread messages of the link.
inline constexpr std::uint32_t TM_AddToLoadRcd = 1;
inline constexpr std::uint32_t TM_ReceivedData = 2;
inline constexpr std::uint32_t TM_NotifyWhiteIPList = 3;
inline constexpr std::uint32_t TM_DBConnected = 5;     // our own: the link is up
inline constexpr std::uint32_t TM_DBDisconnected = 6;  // our own: the link went down

class TFrontEngine : public TThreadPool {
 public:
  TFrontEngine(IFrontEngineUsers* users, TDBLinkSettings settings = {});
  ~TFrontEngine() override;

  // Any thread; the work happens on the link's thread.
  void AddToLoadRcdList(std::string_view sAccount, std::string_view sUserID, std::string_view sIPaddr, bool boFlag,
                        std::int32_t nSessionID, std::int32_t nPayMent, std::int32_t nPayMode,
                        std::int32_t nSoftVersionDate, std::int32_t nSocket, std::int32_t nGSocketIdx,
                        std::int32_t nGateIdx, bool boAutoLogin, bool boBind, bool boAge18,
                        std::uint8_t btClientTypeH5, bool boOpenCharge);
  // Takes the record; it is sent when the link is up and kept until acknowledged.
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> SaveRcd);
  bool InSaveRcdList(const std::string& sUserID);
  // Saves not yet acknowledged (queued and sent).
  int GetSaveRcdCnt() const { return m_SaveCount.load(); }
  std::uint64_t SavesAcked() const { return m_SavesAcked.load(); }
  int PendingLoads();
  void SendDBSockMsg(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                     std::int64_t nSeries, std::string_view sMsg);
  void SendDBBuffer(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                    std::int64_t nSeries, std::string_view buf);
  bool Connected() const { return FConnected.load(); }

  // Waits until every save is acknowledged or waitMs passed (logged), then
  // stops the worker and the connection. True when the queue drained.
  bool StopAndDrain(Tick waitMs);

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
  void RequeueInFlight();
  std::string AddrText() const;

  IFrontEngineUsers* m_Users;
  TDBLinkSettings m_Set;
  std::unique_ptr<TTcpClient> m_DBSocket;
  std::atomic<bool> FConnected{false};
  Tick DBSocketConnectTick = 0;
  bool m_FirstAttempt = true;
  TFrameSplitter m_Data;
  std::uint64_t m_SkippedAtGood = 0;  // skipped bytes counted at the last sound frame
  static constexpr std::uint64_t kMaxGarbageRun = 64 * 1024;

  std::mutex m_DBCriticalSection;  // the save lists and the pending loads
  std::unordered_map<std::string, std::unique_ptr<TLoadDBInfo>> m_LoadHumTempList;
  std::deque<std::unique_ptr<TSaveRcd>> m_SaveRcdList;      // queued by producers
  std::deque<std::unique_ptr<TSaveRcd>> m_SaveRcdTempList;  // taken by the link
  std::deque<std::unique_ptr<TSaveRcd>> m_SaveInFlight;     // sent, waiting for the acknowledgement
  std::deque<std::pair<Tick, std::unique_ptr<TSaveRcd>>> m_SaveRetry;  // refused, sent again when due
  std::atomic<int> m_SaveCount{0};
  std::atomic<std::uint64_t> m_SavesAcked{0};
};

}  // namespace quarn
