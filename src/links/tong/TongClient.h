#pragma once
// The zone-interconnect client (g_TongClient): one TCP link to the key
// store, whose address the gate service tells, and the one-shot file and
// gate exchanges with the file service over HTTP.
//
// Requests are framed and sent at once on the caller's thread (a world
// thread running a script action); without a live link they are dropped.
// The store's answers are split and read on the client's own worker and
// go on as numbered messages to the first world thread or to a player's
// map thread. The worker's tick sends the keep-alive, reconnects a lost
// link every 5 s and repeats a refused gate query after 10 s, all only
// while the zone interconnect is allowed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/net/TcpClient.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/FrameSplitter.h"
#include "links/tong/TongFileJobs.h"
#include "links/tong/TongRecords.h"

namespace quarn {

// The client's own queue.
inline constexpr std::uint32_t TM_TONG_CLIENTMSG = 1001;   // received bytes (std::string*)
inline constexpr std::uint32_t TM_TONG_LOADFILES = 1002;   // a transfer's result (TFileState*)
inline constexpr std::uint32_t TM_TONG_GETGATEINFO = 1003; // the gate information (TFileState*)
inline constexpr std::uint32_t TM_TONG_LINKUP = 1004;      // a new connection: the buffer starts afresh

// Ticks of the client's checks (milliseconds).
inline constexpr std::uint64_t kTongCheckMs = 5000;
inline constexpr std::uint64_t kTongGateRetryMs = 10000;

// What the client reaches around it; every function may be empty.
struct TTongClientEnv {
  // Posts to the first world thread, which owns pParam; false: not posted.
  std::function<bool(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam)> PostToFirstWorld;
  // The live online player of that user id gets 4021 (TTongVarMsg, taken
  // when true) / 4023 on its own map thread; false: no such player.
  std::function<bool(const std::string& sUserID, TTongVarMsg* msg)> ReadToUser;
  std::function<bool(const std::string& sUserID, std::int32_t nIndex)> WriteToUser;
  // Account scope: every online player of the account.
  std::function<void(const TTongVarMsg& msg)> ReadToAccount;
  std::function<void(const std::string& sAccount, std::int32_t nIndex)> WriteToAccount;
  // boAllowTongqu, the server id and the platform id, read when used.
  std::function<bool()> Allowed;
  std::function<std::int32_t()> ServerId;
  std::function<std::int32_t()> GameId;
  // The file and gate service's host and ports.
  std::function<std::string()> ServiceHost;
  int nFilePort = kTongFilePort;
  int nGatePort = kTongGatePort;
};

// Counters for tests and the console.
struct TTongClientStats {
  std::uint64_t FramesIn = 0;
  std::uint64_t AnswersDropped = 0;  // unreadable read answers and acknowledgements
  std::uint64_t LinkBreaks = 0;      // links closed for a frame beyond the bound
  std::uint64_t Connects = 0;        // connects started
  std::uint64_t GateAnswers = 0;     // gate answers handled
};

class TTongClient final : public TThreadPool {
 public:
  explicit TTongClient(TTongClientEnv env);
  ~TTongClient() override;

  // Cancels and joins the file exchanges, closes the link and stops the
  // worker; nothing is posted afterwards. Idempotent.
  void Shutdown();

  // The link (any thread).
  void Open(const std::string& sAddr, int nPort);
  void Connect();
  void Close();
  bool Connected() const { return m_connected.load(); }
  // Waits until the link is up (or down), at most limitMs; the state then.
  bool AwaitLink(bool up, int limitMs);
  bool Opened() const { return m_open.load(); }

  // Requests (any thread); dropped without a live link.
  void SendReadKey(const std::string& sKey, std::int32_t nIndex);
  void SendReadKeyToUser(const std::string& sKey, std::int32_t nIndex, const std::string& sUserID);
  void SendReadKeyToAccount(const std::string& sKey, std::int32_t nIndex, const std::string& sAccount);
  void SendWriteKey(const std::string& sKey, const std::string& sValue, std::int32_t nIndex, std::int32_t nType);
  void SendWriteKeyToUser(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                          const std::string& sUserID, std::int32_t nType);
  void SendWriteKeyToAccount(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                             const std::string& sAccount, std::int32_t nType);
  void SendQueryKeyCount();
  void SendClearKey(const std::string& sValue, std::int32_t nType);
  void SendGetKeyList();

  // The file service (one exchange each, on a thread of its own). Local
  // paths are absolute; sShownName is the name the result label gets.
  void UpLoadFile(std::int32_t nIdx, const std::string& sLocalPath, const std::string& sSvrFile,
                  const std::string& sShownName);
  void DownLoadFile(std::int32_t nIdx, const std::string& sLocalPath, const std::string& sSvrFile,
                    const std::string& sShownName);
  void GetGateInfo();
  std::size_t JobsRunning() const { return m_jobs.Running(); }

  TTongClientStats Stats() const;

 protected:
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;

 private:
  void Run();
  // Sends a text frame / a byte frame; nothing without a live link.
  void SendMessage(std::int32_t wIdent, std::int64_t nParam3, std::int64_t nParam4, const std::string& sGbk);
  void SendBytes(std::int32_t wIdent, std::int64_t nParam3, std::int64_t nParam4, const std::string& body);
  void SendRead(const std::string& sKey, std::int32_t nIndex, std::int32_t nScope, const std::string& sId);
  void SendWrite(const TTongWrite& w);
  bool Live() const;
  void ExecBuffers(const std::string& block);
  void ProcReceiveBuffer(const TQMsgHeader& h, const std::uint8_t* body, std::size_t len, std::int32_t nSigned);
  void ReadKey(const std::uint8_t* body, std::size_t len, std::int32_t nSigned);
  void WriteKey(const TQMsgHeader& h, const std::uint8_t* body, std::size_t len);
  void GateInfo(const TFileState& st);
  bool PostWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam);
  std::int32_t ServerId() const;
  std::int32_t GameId() const;
  TTongJobSpec JobBase(TTongJobKind kind) const;

  TTongClientEnv m_env;
  TTcpClient m_socket{"TongClient"};
  TFrameSplitter m_splitter;
  TTongFileJobs m_jobs;
  void SetConnected(bool up);

  std::atomic<bool> m_connected{false};
  std::mutex m_linkMu;
  std::condition_variable m_linkCv;
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_closing{false};
  std::mutex m_addrMu;
  std::string m_sAddr;
  int m_nPort = 0;
  // Worker only.
  std::uint64_t m_checkTime;
  bool m_refHttp = false;
  std::uint64_t m_refHttpTime;
  std::atomic<std::uint64_t> m_framesIn{0}, m_dropped{0}, m_breaks{0}, m_connects{0}, m_gateAnswers{0};
  std::mutex m_stopMu;
  bool m_stopped = false;
};

}  // namespace quarn
