#pragma once
// The file service's one-shot exchanges: an upload, a download or the gate
// query, each on a thread of its own. The threads are tracked: Stop aborts
// the transfers under way, joins them, and nothing is handed on after it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "world/thread/WorldMsgRecords.h"

namespace quarn {

// The service's ports (the tests give their own).
inline constexpr int kTongFilePort = 8510;
inline constexpr int kTongGatePort = 8511;
// The largest file that goes up or comes down.
inline constexpr std::size_t kTongFileMax = 1048576;
// Connect and read time-outs of an exchange.
inline constexpr int kTongHttpTimeoutMs = 5000;

// Result codes (TFileState.nCode) of transfers.
inline constexpr std::int32_t kTongUpOk = 0;
inline constexpr std::int32_t kTongUpRefused = 1;
inline constexpr std::int32_t kTongUpFailed = 2;
inline constexpr std::int32_t kTongDownSaved = 3;
inline constexpr std::int32_t kTongDownEmpty = 4;
inline constexpr std::int32_t kTongDownFailed = 5;

enum class TTongJobKind : std::uint8_t { Upload = 0, Download = 1, Gate = 2 };

struct TTongJobSpec {
  TTongJobKind FType = TTongJobKind::Upload;
  std::string sHost;           // the service's host
  int nPort = 0;
  std::int32_t FnGameID = 0;
  std::int32_t FnServerID = 0;
  std::string FsFileName;      // the name on the service
  std::string sLocalPath;      // absolute
  std::string FsSFileName;     // the local name the result carries
  std::int32_t FIndex = 0;
};

// The address of an exchange: http://host:port/TelorLoad/<game>/<server>/<file>
// (the file name encoded as one path segment) or /TelorGate/<game>/<server>.
std::string TongJobUrl(const TTongJobSpec& spec);

// The gate answer read: false when it is no JSON object or its "IP" is
// empty (the query is then asked again, as after a refusal). The host is
// the text before the first ":", the port the number after it (0 when none).
bool ParseTongGateReply(const std::string& sReply, TFileState& out);
// A host the link may connect to: no "/", "@" or blank, not empty, and a
// port 1..65535.
bool TongGateAddressSound(const std::string& sHost, std::int32_t nPort);

class TTongFileJobs {
 public:
  // Results: (TM_TONG_LOADFILES or TM_TONG_GETGATEINFO, upload flag, record).
  using TPost = std::function<void(std::uint32_t nIdent, std::uint64_t lParam2, TFileState* rec)>;
  explicit TTongFileJobs(TPost post);
  ~TTongFileJobs();
  TTongFileJobs(const TTongFileJobs&) = delete;
  TTongFileJobs& operator=(const TTongFileJobs&) = delete;

  // Starts one exchange; false once stopped.
  bool Start(TTongJobSpec spec);
  // Aborts and joins every exchange; later starts are refused.
  void Stop();
  std::size_t Running() const;

  // One exchange on the calling thread (what each thread runs); the result
  // goes to the post unless cancelled.
  void Execute(const TTongJobSpec& spec);

 private:
  void HandOn(std::uint32_t nIdent, std::uint64_t lParam2, std::unique_ptr<TFileState> rec);
  void Reap();

  TPost m_post;
  std::atomic<bool> m_cancel{false};
  mutable std::mutex m_mu;
  std::list<std::thread> m_threads;
  std::list<std::thread::id> m_done;
  std::size_t m_running = 0;
  bool m_stopped = false;
  std::mutex m_handMu;
};

}  // namespace quarn
