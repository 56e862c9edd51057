#include "links/gamelog/LogManage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "engine/net/TcpClient.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "links/gamelog/LogLinkStats.h"
#include "links/gamelog/LogPacket.h"

namespace quarn {

namespace {

// The keep-alive entry: the ident 10 as "%.5d", no payload.
constexpr const char* kLogKeepAliveEntry = "00010";
constexpr Tick kLogKeepAliveMs = 5000;
constexpr Tick kLogReconnectMs = 10000;
// Backlog limit: beyond it the oldest entries are dropped.
constexpr std::size_t kLogQueueMax = 15000;
// An entry longer than this is refused.
constexpr std::size_t kLogEntryMax = std::size_t{1} << 20;
// Packets handed to the socket and not yet confirmed written, at most (a
// stalled log server holds the rest in the queue, where the backlog limit
// bounds them). At least one packet is always allowed, whatever its size.
constexpr std::size_t kLogInFlightPackets = 64;
constexpr std::size_t kLogInFlightBytes = std::size_t{256} << 10;
// At stop: the longest real wait for a socket event between two passes.
constexpr std::chrono::milliseconds kLogDrainSlice{20};
// Codes of "Socket Err:%d" (the TCP client reports no system code).
constexpr int kLogErrConnectFailed = 1;
constexpr int kLogErrConnectionLost = 2;

std::atomic<std::uint64_t> g_LogConnectTries{0};
std::atomic<std::uint64_t> g_LogSocketErrors{0};
std::atomic<std::uint64_t> g_LogPacketsConfirmed{0};
std::atomic<std::uint64_t> g_LogEntriesRequeued{0};
std::atomic<std::uint64_t> g_LogEntriesDropped{0};
std::atomic<std::uint64_t> g_LogEntriesRefused{0};
std::atomic<std::uint64_t> g_LogPacketsInFlight{0};

// What the TCP client's I/O thread reports, for the worker to take.
enum class TLogLinkEvent { Up, ConnectFailed, Lost, Written };

struct TLogLinkShared {
  std::mutex Mu;
  std::condition_variable Cv;
  struct TEvent {
    TLogLinkEvent Kind;
    std::uint64_t Serial;  // of a written packet
  };
  std::vector<TEvent> Events;

  void Push(TLogLinkEvent kind, std::uint64_t serial = 0) {
    {
      std::lock_guard<std::mutex> g(Mu);
      Events.push_back({kind, serial});
    }
    Cv.notify_all();
  }
};

}  // namespace

TLogLinkStats GetLogLinkStats() {
  TLogLinkStats s;
  s.ConnectTries = g_LogConnectTries.load();
  s.SocketErrors = g_LogSocketErrors.load();
  s.PacketsConfirmed = g_LogPacketsConfirmed.load();
  s.EntriesRequeued = g_LogEntriesRequeued.load();
  s.EntriesDropped = g_LogEntriesDropped.load();
  s.EntriesRefused = g_LogEntriesRefused.load();
  s.PacketsInFlight = g_LogPacketsInFlight.load();
  return s;
}

void NoteLogSocketError(int code) {
  if (g_LogSocketErrors.fetch_add(1) % 1000 == 0) OutErrorLogF("Socket Err:%d", code);
}

struct TLogManage::TImpl {
  std::string sHost;
  int nPort = 0;
  std::shared_ptr<TLogLinkShared> Shared = std::make_shared<TLogLinkShared>();
  TTcpClient Socket{"LogServer"};
  TLogPacker Packer;
  std::deque<std::string> LogDataList;  // waiting, oldest first

  struct TInFlight {
    std::uint64_t Serial;
    std::vector<std::string> Entries;
    std::size_t Bytes;
  };
  // Sent, oldest first, not yet confirmed. A packet counts as delivered
  // once the socket has taken all its bytes (the log server never answers);
  // a peer that closes in the orderly way still reads those. Delivery is at
  // least once: a packet whose write ended just as the connection did is
  // sent again.
  std::deque<TInFlight> InFlight;
  std::size_t InFlightBytes = 0;
  std::size_t InFlightEntries = 0;
  std::uint64_t NextSerial = 1;

  bool bConnected = false;   // as the worker last learnt it
  bool bConnecting = false;  // an attempt is under way
  bool bTried = false;       // an attempt was made before
  bool bKeepNow = false;     // a keep-alive is due at once (just connected)
  bool bBacklogNoted = false;
  Tick reConnTick = 0;
  Tick keepliveTick = 0;
  std::vector<TLogLinkShared::TEvent> Taken;  // scratch
  std::vector<std::string> Batch;             // scratch

  ~TImpl() {
    Socket.Shutdown();
    g_LogPacketsInFlight.fetch_sub(InFlight.size());
  }

  // Beyond the limit, the oldest entries go; one line per backlog.
  void TrimBacklog() {
    if (LogDataList.size() <= kLogQueueMax) return;
    if (!bBacklogNoted) {
      bBacklogNoted = true;
      OutDataLogF("TClientLogger.日志积压（%d）", static_cast<int>(LogDataList.size()));
    }
    const std::size_t n = LogDataList.size() - kLogQueueMax;
    LogDataList.erase(LogDataList.begin(), LogDataList.begin() + static_cast<std::ptrdiff_t>(n));
    g_LogEntriesDropped.fetch_add(n);
  }

  // The entries of every unconfirmed packet go back to the head of the
  // queue, in their order, to be sent again on the next connection.
  void Requeue() {
    std::size_t n = 0;
    for (auto it = InFlight.rbegin(); it != InFlight.rend(); ++it)
      for (auto e = it->Entries.rbegin(); e != it->Entries.rend(); ++e) {
        LogDataList.push_front(std::move(*e));
        ++n;
      }
    g_LogPacketsInFlight.fetch_sub(InFlight.size());
    InFlight.clear();
    InFlightBytes = 0;
    InFlightEntries = 0;
    g_LogEntriesRequeued.fetch_add(n);
    TrimBacklog();
  }

  void Confirm(std::uint64_t serial) {
    while (!InFlight.empty() && InFlight.front().Serial <= serial) {
      InFlightBytes -= InFlight.front().Bytes;
      InFlightEntries -= InFlight.front().Entries.size();
      InFlight.pop_front();
      g_LogPacketsInFlight.fetch_sub(1);
      g_LogPacketsConfirmed.fetch_add(1);
    }
  }

  void TakeEvents() {
    {
      std::lock_guard<std::mutex> g(Shared->Mu);
      Taken.swap(Shared->Events);
    }
    for (const auto& ev : Taken) {
      switch (ev.Kind) {
        case TLogLinkEvent::Up:
          bConnecting = false;
          bConnected = true;
          bKeepNow = true;
          break;
        case TLogLinkEvent::ConnectFailed:
          bConnecting = false;
          NoteLogSocketError(kLogErrConnectFailed);
          break;
        case TLogLinkEvent::Lost:
          bConnected = false;
          Requeue();
          NoteLogSocketError(kLogErrConnectionLost);
          break;
        case TLogLinkEvent::Written:
          Confirm(ev.Serial);
          break;
      }
    }
    Taken.clear();
  }

  void SendPacket() {
    Batch.clear();
    while (Batch.size() < kLogMergeCount && !LogDataList.empty()) {
      Batch.push_back(std::move(LogDataList.front()));
      LogDataList.pop_front();
    }
    std::string packet;
    Packer.Pack(std::span<const std::string>(Batch), packet);
    const std::uint64_t serial = NextSerial++;
    InFlightBytes += packet.size();
    InFlightEntries += Batch.size();
    InFlight.push_back({serial, std::move(Batch), packet.size()});
    Batch = {};
    g_LogPacketsInFlight.fetch_add(1);
    Socket.Send(std::move(packet), [sh = Shared, serial] { sh->Push(TLogLinkEvent::Written, serial); });
  }

  void Run() {
    TakeEvents();
    const Tick now = GetTickCount64();
    if (bConnected) {
      if (bKeepNow || TickSince(now, keepliveTick) >= kLogKeepAliveMs) {
        bKeepNow = false;
        keepliveTick = now;
        // Not counted against the backlog: it leaves in this same pass.
        LogDataList.emplace_back(kLogKeepAliveEntry);
      }
      while (!LogDataList.empty() &&
             (InFlight.empty() || (InFlight.size() < kLogInFlightPackets && InFlightBytes < kLogInFlightBytes)))
        SendPacket();
      if (LogDataList.empty()) bBacklogNoted = false;
      return;
    }
    if (bConnecting || g_boExitServer.load() || (bTried && TickSince(now, reConnTick) < kLogReconnectMs)) return;
    bTried = true;
    bConnecting = true;
    reConnTick = now;
    g_LogConnectTries.fetch_add(1);
    Socket.Connect(sHost, nPort);
  }
};

TLogManage::TLogManage(std::string sHost, int nPort) : m(std::make_unique<TImpl>()) {
  m->sHost = std::move(sHost);
  m->nPort = nPort;
  TTcpClient::TCallbacks cb;
  auto sh = m->Shared;
  cb.OnConnect = [sh](bool ok) { sh->Push(ok ? TLogLinkEvent::Up : TLogLinkEvent::ConnectFailed); };
  cb.OnDisconnect = [sh] { sh->Push(TLogLinkEvent::Lost); };
  // The log server sends nothing that matters; whatever comes is ignored.
  cb.OnRead = [](std::string&&) {};
  m->Socket.SetCallbacks(std::move(cb));
}

TLogManage::~TLogManage() = default;

void TLogManage::AddLog(std::string entry) {
  if (entry.size() > kLogEntryMax) {
    g_LogEntriesRefused.fetch_add(1);
    OutErrorLogF("TLogManage.AddLog: an entry of %zu bytes (ident %.5s) is over the limit of %zu bytes and is not sent",
                 entry.size(), entry.c_str(), kLogEntryMax);
    return;
  }
  m->LogDataList.push_back(std::move(entry));
  m->TrimBacklog();
}

void TLogManage::run() {
  try {
    m->Run();
  } catch (const std::exception& e) {
    OutErrorLog("TLogManage.run", e);
  }
}

std::size_t TLogManage::Queued() const { return m->LogDataList.size() + m->InFlightEntries; }

std::size_t TLogManage::DrainFor(std::int64_t ms) {
  const Tick start = GetTickCount64();
  const Tick budget = ms > 0 ? static_cast<Tick>(ms) : 0;
  for (;;) {
    run();
    const std::size_t left = Queued();
    // Done, or nothing can change: no connection and no attempt under way.
    if (left == 0 || (!m->bConnected && !m->bConnecting)) return left;
    if (TickSince(GetTickCount64(), start) >= budget) return left;
    std::unique_lock<std::mutex> g(m->Shared->Mu);
    m->Shared->Cv.wait_for(g, kLogDrainSlice, [&] { return !m->Shared->Events.empty(); });
  }
}

}  // namespace quarn
