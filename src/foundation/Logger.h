#pragma once
// TLogger: the log writer. The entry points of Log.h hand it finished lines
// (it is their ILogSink while it runs); one thread swaps each channel's
// pending lines out every 5 seconds and appends them to the channel's dated
// file, and watches registered threads for stalls (ThreadMonitor.h).
//
// Files: <dir>/<base>_<YYYYMMDD>_<NNN>.txt, NNN 001..100; the error, debug,
// data, save and script channels share the log directory, npcgive has its
// own. UTF-8 text, CRLF line ends, an empty line after every batch. A file
// moves on to the next free number once more than the roll size (50 MiB)
// was written to it; the date is the one on which the file was chosen.
// Everything still pending is written when the writer stops.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Locks.h"
#include "foundation/Log.h"

namespace quarn {

class TLogger final : public ILogSink {
 public:
  static constexpr std::size_t kMaxPending = 2000;           // lines per channel between flushes
  static constexpr std::uint64_t kRollSize = 52'428'800;     // 50 MiB
  static constexpr int kFlushSeconds = 5;
  // Pause between passes (flush check and stall watch). The watch looks for
  // stalls of 2,000 ms, so a quarter of a second is ample.
  static constexpr int kPassMs = 250;

  TLogger();
  ~TLogger() override;
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  // Creates the directories when missing and chooses each channel's current
  // file (appending to today's file while it is within the roll size).
  void Initialize(const std::string& LogDir, const std::string& NpcGiveDir = "./lognpcgive/");
  // Registers as the log sink and starts the writer thread (initialising
  // with ./Log/ when Initialize was not called).
  void Start();
  // Stops the thread, unregisters, and writes everything still pending.
  void Stop();

  // ILogSink: queues one finished line of a channel.
  void Append(TLogChannel channel, std::string line) override;
  void WriteError(std::string text) { Append(TLogChannel::Error, std::move(text)); }
  void WriteDebug(std::string text) { Append(TLogChannel::Debug, std::move(text)); }
  void WriteData(std::string text) { Append(TLogChannel::Data, std::move(text)); }
  void WriteSave(std::string text) { Append(TLogChannel::Save, std::move(text)); }
  void WriteScript(std::string text) { Append(TLogChannel::Script, std::move(text)); }
  void WriteNpcgive(std::string text) { Append(TLogChannel::NpcGive, std::move(text)); }

  // One pass of the writer: flushes when the period is over, then runs the
  // thread-time monitor. The thread calls it; tests call it directly.
  void Pass();
  // Writes every channel's pending lines now.
  void FlushAll();

  // First file name of today, numbers 1..100, that is missing or within the
  // roll size (nDir 1: the npcgive directory).
  std::string GetLogFileName(const std::string& base, int nDir) const;
  static std::int64_t GetFSize(const std::string& FileName);

  // For tests and operators: the roll size (default 50 MiB).
  void SetRollSize(std::uint64_t bytes) { m_rollSize = bytes; }
  // The start-up-finished flag the monitor waits for (owned above).
  void SetStartReadyFlag(const std::atomic<bool>* flag) { m_startReady.store(flag); }
  std::string CurrentFile(TLogChannel ch) const;
  std::size_t PendingCount(TLogChannel ch) const;

 private:
  struct TChannel {
    TChannel(const char* b, int d, const char* lockName) : base(b), nDir(d), lock(lockName) {}
    const char* base;
    int nDir;
    mutable TMyLock lock;
    std::vector<std::string> pending;  // guarded by lock
    std::uint64_t overflow = 0;        // guarded by lock: lines past kMaxPending since the last write
    std::vector<std::string> writing;  // the writer's own
    std::uint64_t size = 0;
    std::string file;
    bool failing = false;       // the last write failed (reported once)
    std::uint64_t dropped = 0;  // held lines dropped while failing
  };
  TChannel& Ch(TLogChannel c) { return m_ch[static_cast<int>(c)]; }
  const TChannel& Ch(TLogChannel c) const { return m_ch[static_cast<int>(c)]; }
  std::uint64_t SaveLog(TChannel& ch);
  void FlushChannels();
  void ThreadLoop();

  // In the order of TLogChannel.
  TChannel m_ch[static_cast<int>(TLogChannel::Count)]{
      {"error", 0, "log_errlock"},   {"debug", 0, "log_debuglock"},   {"data", 0, "log_datalock"},
      {"save", 0, "log_savelock"},   {"script", 0, "log_scriptlock"}, {"npcgive", 1, "log_npcgivelock"}};
  std::string m_logdir;
  std::string m_npcdir;
  std::uint64_t m_rollSize = kRollSize;
  TTimeSec m_SaveTick;
  std::int64_t m_writeThreadTick = 0;
  std::atomic<const std::atomic<bool>*> m_startReady{nullptr};

  std::mutex m_flushMu;  // one flush at a time (thread, Stop, tests)
  std::mutex m_runMu;
  std::condition_variable m_runCv;
  bool m_bStoping = false;
  std::thread m_thread;
};

// A line as the log files hold it: control characters other than tab are
// written as escapes (CR as "\r", LF as "\n", others as "\xNN"), so text
// from a client or a peer can never start a line of its own.
std::string EscapeLogText(std::string line);

}  // namespace quarn
