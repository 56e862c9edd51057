#include "foundation/Logger.h"

#include "foundation/LogThrottle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "foundation/Clock.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/ThreadName.h"

namespace fs = std::filesystem;

namespace quarn {
namespace {

// Lines of a batch that failed to be written are kept for the next flush,
// but not without bound while the disk keeps failing.
constexpr std::size_t kMaxWriting = TLogger::kMaxPending * 10;
constexpr mode_t kLogFileMode = 0600;

std::string JoinDir(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

// Log files hold accounts, orders and payment references: only the
// server's user reads them. A file of an earlier run that others could
// read is narrowed too. Appends; -1 (errno set) when it cannot open.
int OpenLogFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogFileMode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0777 & ~kLogFileMode) != 0) ::fchmod(fd, kLogFileMode);
  return fd;
}

// Appends the whole text; on failure the error number of the call that
// failed (a full disk, a file-size limit), and what got in of the text is
// cut off again, so that the retried batch is in the file once.
int AppendWhole(int fd, const std::string& text) {
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      if (regular && done > 0) (void)!::ftruncate(fd, st.st_size);
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::string EscapeLogText(std::string line) {
  auto needs = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; };
  std::size_t i = 0;
  while (i < line.size() && !needs(static_cast<unsigned char>(line[i]))) ++i;
  if (i == line.size()) return line;
  std::string out(line, 0, i);
  out.reserve(line.size() + 16);
  for (; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!needs(c)) {
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

TLogger::TLogger() {
  static_assert(static_cast<int>(TLogChannel::Count) == 6);
  m_SaveTick.Update();
  m_writeThreadTick = TTimeSec::Now();
}

TLogger::~TLogger() {
  Stop();
  FlushAll();  // a line that raced with the stop
}

void TLogger::Initialize(const std::string& LogDir, const std::string& NpcGiveDir) {
  m_logdir = LogDir;
  m_npcdir = NpcGiveDir;
  for (const std::string* d : {&m_logdir, &m_npcdir}) {
    std::error_code ec;
    fs::create_directories(*d, ec);
    if (ec) std::fprintf(stderr, "log directory %s cannot be created: %s\n", d->c_str(), ec.message().c_str());
  }
  for (TLogChannel c : {TLogChannel::Data, TLogChannel::Save, TLogChannel::Error, TLogChannel::Debug,
                        TLogChannel::Script, TLogChannel::NpcGive}) {
    TChannel& ch = Ch(c);
    ch.file = GetLogFileName(ch.base, ch.nDir);
    std::int64_t sz = GetFSize(ch.file);
    ch.size = sz > 0 ? static_cast<std::uint64_t>(sz) : 0;
  }
}

void TLogger::Start() {
  {
    std::lock_guard<std::mutex> g(m_runMu);
    if (m_thread.joinable()) return;
    m_bStoping = false;
  }
  if (m_logdir.empty()) Initialize("./Log/");
  SetLogSink(this);
  NoteThreadStart();
  m_thread = std::thread([this] {
    SetCurrentThreadName("logger");
    ThreadLoop();
  });
}

void TLogger::Stop() {
  {
    std::lock_guard<std::mutex> g(m_runMu);
    m_bStoping = true;
  }
  m_runCv.notify_all();
  if (m_thread.joinable()) m_thread.join();
  if (GetLogSink() == this) SetLogSink(nullptr);
  FlushAll();
}

void TLogger::ThreadLoop() {
  std::unique_lock<std::mutex> lk(m_runMu);
  while (!m_bStoping) {
    lk.unlock();
    try {
      Pass();
    } catch (const std::exception& e) {
      OutErrorLog("TLogger.Execute Stop Error", e);
    }
    lk.lock();
    m_runCv.wait_for(lk, std::chrono::milliseconds(kPassMs), [this] { return m_bStoping; });
  }
}

void TLogger::Append(TLogChannel channel, std::string line) {
  int i = static_cast<int>(channel);
  if (i < 0 || i >= static_cast<int>(TLogChannel::Count)) return;
  TChannel& ch = m_ch[i];
  // Text from clients and peers ends up in lines: one line stays one line.
  line = EscapeLogText(std::move(line));
  std::lock_guard<TMyLock> g(ch.lock);
  if (ch.pending.size() < kMaxPending)
    ch.pending.push_back(std::move(line));
  else
    ++ch.overflow;
}

void TLogger::Pass() {
  if (m_SaveTick.CurrDiff() >= kFlushSeconds) {
    ReportThrottledLogLines(GetTickCount64());
    FlushChannels();
    m_SaveTick.Update();
  }
  const std::atomic<bool>* ready = m_startReady.load();
  CheckThreadStalls(GetTickCount64(), TTimeSec::Now(), ready && ready->load(), m_writeThreadTick);
}

void TLogger::FlushAll() { FlushChannels(); }

void TLogger::FlushChannels() {
  std::lock_guard<std::mutex> g(m_flushMu);
  std::vector<std::string> reports;
  for (TLogChannel c : {TLogChannel::Data, TLogChannel::Save, TLogChannel::Script, TLogChannel::Error,
                        TLogChannel::Debug, TLogChannel::NpcGive}) {
    TChannel& ch = Ch(c);
    if (ch.file.empty()) continue;  // not initialised: lines wait
    try {
      ch.size += SaveLog(ch);
      if (ch.failing) {
        ch.failing = false;
        std::string back = "log channel " + std::string(ch.base) + " is written again";
        if (ch.dropped > 0) back += "; " + std::to_string(ch.dropped) + " older lines were dropped meanwhile";
        ch.dropped = 0;
        reports.push_back(std::move(back));
      }
      if (ch.size > m_rollSize) {
        ch.file = GetLogFileName(ch.base, ch.nDir);
        std::int64_t sz = GetFSize(ch.file);
        ch.size = sz > 0 ? static_cast<std::uint64_t>(sz) : 0;
      }
    } catch (const std::exception& e) {
      // Once per outage: a full disk would otherwise add a line to the
      // error channel every period, for as long as it lasts.
      if (!ch.failing) {
        ch.failing = true;
        reports.push_back(std::string("TLogger.Execute Stop Error ") + e.what() + "; the lines are kept (up to " +
                          std::to_string(kMaxWriting) + ") and written when the file takes them again");
      }
    }
  }
  // Reported after the loop: the error channel's own lock is free again.
  for (auto& r : reports) {
    std::fprintf(stderr, "%s\n", r.c_str());
    OutErrorLog(r);
  }
}

std::uint64_t TLogger::SaveLog(TChannel& ch) {
  {
    std::lock_guard<TMyLock> g(ch.lock);
    if (ch.overflow > 0) {
      // Said where the lines would have stood, so that a reader knows the
      // period is incomplete.
      ch.pending.push_back(StampLogLine(StrFormat(
          "%llu lines of this log were not written: more than %zu came within %d s",
          static_cast<unsigned long long>(ch.overflow), kMaxPending, kFlushSeconds)));
      ch.overflow = 0;
    }
    if (ch.pending.empty() && ch.writing.empty()) return 0;
    // Lines of a failed batch stay in front of the new ones.
    if (ch.writing.empty()) {
      ch.writing.swap(ch.pending);
    } else {
      for (auto& l : ch.pending) ch.writing.push_back(std::move(l));
      ch.pending.clear();
    }
  }
  if (ch.writing.size() > kMaxWriting) {
    ch.dropped += ch.writing.size() - kMaxWriting;
    ch.writing.erase(ch.writing.begin(), ch.writing.begin() + static_cast<std::ptrdiff_t>(ch.writing.size() - kMaxWriting));
  }
  std::string text;
  std::size_t total = 0;
  for (auto& l : ch.writing) total += l.size() + 2;
  text.reserve(total + 2);
  for (auto& l : ch.writing) {
    text += l;
    text += "\r\n";
  }
  const std::uint64_t written = text.size();
  text += "\r\n";
  const int fd = OpenLogFile(ch.file);
  if (fd < 0) throw std::runtime_error("cannot open " + ch.file + ": " + std::strerror(errno));
  int err = AppendWhole(fd, text);
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) throw std::runtime_error("cannot write " + ch.file + ": " + std::strerror(err));
  ch.writing.clear();
  return written;
}

std::string TLogger::GetLogFileName(const std::string& base, int nDir) const {
  const std::string& dir = nDir == 1 ? m_npcdir : m_logdir;
  std::tm tm = LocalTime(GetUnixTime());
  char date[40];
  std::snprintf(date, sizeof date, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::string name;
  for (int n = 1; n <= 100; ++n) {
    name = JoinDir(dir, base + "_" + date + "_" + StrFormat("%03d", n) + ".txt");
    std::int64_t sz = GetFSize(name);
    if (sz < 0 || static_cast<std::uint64_t>(sz) <= m_rollSize) return name;
  }
  return name;  // all 100 full: keep appending to the last
}

std::int64_t TLogger::GetFSize(const std::string& FileName) {
  std::error_code ec;
  auto sz = fs::file_size(FileName, ec);
  return ec ? -1 : static_cast<std::int64_t>(sz);
}

std::string TLogger::CurrentFile(TLogChannel c) const { return Ch(c).file; }

std::size_t TLogger::PendingCount(TLogChannel c) const {
  const TChannel& ch = Ch(c);
  std::lock_guard<TMyLock> g(ch.lock);
  return ch.pending.size();
}

}  // namespace quarn
