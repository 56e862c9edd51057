#include "engine/console/WebConsole.h"

#include <httplib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <deque>
#include <map>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string_view>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/console/ConsoleAuth.h"
#include "engine/console/ConsolePage.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/startup/FrmMain.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadName.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"

namespace quarn {

using json = nlohmann::json;

TWebConsoleSettings ReadWebConsoleSettings(const std::string& setupJsonPath) {
  TWebConsoleSettings s;
  std::ifstream in(setupJsonPath, std::ios::binary);
  if (!in) return s;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return s;  // the settings store logs a malformed file
  auto it = j.find("Web-Console");
  if (it == j.end() || !it->is_object()) return s;
  auto port = it->find("WebConsolePort");
  if (port != it->end() && port->is_number_integer()) {
    int p = port->get<int>();
    if (p >= 0 && p <= 65535)
      s.nPort = p;
    else
      OutErrorLog("Setup.json: Web-Console.WebConsolePort out of range, console off");
  }
  auto tf = it->find("TokenFile");
  if (tf != it->end() && tf->is_string() && !tf->get<std::string>().empty()) s.sTokenFile = tf->get<std::string>();
  return s;
}

namespace {

// A form request not taken up by the main thread within this time is
// withdrawn (503, nothing done); one it has begun is always answered.
constexpr std::chrono::seconds kRouteStartWait{30};
// The answer to a request the stopping server will never run.
constexpr const char* kConsoleStopping = "服务器正在停止: 没有执行";
constexpr int kRoutePending = 0, kRouteRunning = 1, kRouteWithdrawn = 2;
// The answer of a request whose handler failed (its text goes to the log).
constexpr const char* kConsoleInternalError = "internal error";

// The content policy of every answer: scripts and styles of the page's own,
// no frame of another page around it.
constexpr const char* kConsoleCsp = "default-src 'self' 'unsafe-inline'; frame-ancestors 'none'";

// How long a kept-open connection may rest between requests while it
// holds its worker.
constexpr std::chrono::seconds kKeepAliveRest{5};

// How long a connection may take to hand over a whole request (its line,
// headers and body) and, on a kept-open connection, to take the answer and
// hand over the next one. The read time-out alone bounds only the pause
// between two bytes: a client that trickles a header line every few
// seconds would hold a request worker for ever, and a handful of them all
// of the workers. A handler's own time (a form waiting for the main
// thread) does not count. The first request's deadline runs from the
// accept, the time it waits for a worker included: idle connections that
// queue up behind busy workers are closed at their deadline, not each
// one's deadline after the one before it.
constexpr std::chrono::seconds kRequestDeadline{10};
// Cut connections are logged at most this often (with their count).
constexpr std::chrono::seconds kCutLogEvery{60};
// Connections that have not handed over a whole request (its head, and the
// body its Content-Length or its chunks name) wait outside the request
// workers: a worker takes a connection only once its request is there, so
// neither an idle connection nor a head whose body never comes holds one.
// One whose peer ended it, or that the deadline cut, before its request was
// whole leaves at once. Past kMaxQueuedConnections waiting, a new
// connection takes the place of the idle one (nothing sent) that has waited
// longest, once that one has waited kIdleGrace (a client that sends a few
// milliseconds after its connect keeps its place). At
// TWebConsole::kMaxWaitingConnections it takes the place of the idle one
// that has waited longest, or with none idle of the one whose request has
// stalled longest, at once: the listener never stops for connections that
// have sent no whole request.
constexpr std::size_t kMaxQueuedConnections = 64;
constexpr std::size_t kMaxWaitingConnections = TWebConsole::kMaxWaitingConnections;
constexpr std::chrono::milliseconds kIdleGrace{500};
// Connections whose request has come whole and that wait for a worker, at
// most: past it the listener waits until a worker takes one (new ones wait
// in the kernel's queue). Each waiting connection holds two descriptors: a
// flood of them must not take the process's descriptors.
constexpr std::size_t kMaxReadyConnections = 256;
// The body a request may carry (the library refuses a longer one).
constexpr std::size_t kMaxRequestBody = 64 * 1024;
// A connection that has sent nothing within this time of its accept is
// closed (one that has begun has the request deadline).
constexpr std::chrono::milliseconds kIdleLimit{2000};
// A connection that has sent part of its request head is looked at again
// this often.
constexpr std::chrono::milliseconds kPartialRecheck{100};
// While requests wait for a worker and every worker is busy, a kept-open
// connection that has rested this long between two requests is closed,
// and its worker takes the next request.
constexpr std::chrono::milliseconds kRestGrace{250};
// The bytes of a request head looked at before a worker takes it; a head
// that fills them goes to a worker as it is (the library refuses it).
constexpr std::size_t kHeadPeek = 8192;
// The bytes of a chunked request looked at: its head, its body and the
// chunks' framing; one that fills them goes to a worker as it is.
constexpr std::size_t kChunkedPeek = kHeadPeek + 2 * kMaxRequestBody;
// Connections the kernel holds for the listener before it accepts them.
constexpr int kListenBacklog = 128;

// The deadlines of the console's connections: a thread of its own shuts
// down the socket of a connection past its deadline, so that the worker's
// read ends and the worker is free. Each connection is watched through a
// duplicate of its descriptor, open until the worker is done with it: the
// number cannot be reused by another socket meanwhile.
class TConsoleDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  TConsoleDeadlines() = default;
  TConsoleDeadlines(const TConsoleDeadlines&) = delete;
  TConsoleDeadlines& operator=(const TConsoleDeadlines&) = delete;
  ~TConsoleDeadlines() { Stop(); }

  void Start(std::chrono::milliseconds limit) {
    m_limit = limit;
    NoteThreadStart();
    m_thread = std::thread([this] {
      SetCurrentThreadName("console-watch");
      Watch();
    });
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_down = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
    for (auto& [id, c] : m_conns) ::close(c.fd);
    m_conns.clear();
    m_inodes.clear();
  }
  // A connection just accepted (`fd` a duplicate the watch owns from
  // now): its first request's deadline runs from now, while it waits for a
  // worker too. 0 for none (fd -1).
  std::uint64_t Adopt(int fd, ino_t ino) {
    if (fd < 0) return 0;
    std::lock_guard<std::mutex> g(m_mu);
    const std::uint64_t id = ++m_next;
    m_conns[id] = {fd, ino, Clock::now() + m_limit, false, false, false, {}};
    m_inodes.insert(ino);
    m_cv.notify_all();
    return id;
  }
  // Closes a connection that waits for its request at once: one that made
  // room for a newer one, or one that sent nothing in time (`idle`); its
  // task then finds it closed.
  void Cut(std::uint64_t id, bool idle) {
    std::lock_guard<std::mutex> g(m_mu);
    if (auto it = m_conns.find(id); it != m_conns.end() && !it->second.cut) {
      ::shutdown(it->second.fd, SHUT_RDWR);
      it->second.cut = true;
      ++(idle ? m_idleCuts : m_queueCuts);
    }
    m_cv.notify_all();
  }
  // Shuts a connection that ended before its request was whole, so that
  // its task ends at once.
  void Shut(std::uint64_t id) {
    std::lock_guard<std::mutex> g(m_mu);
    if (auto it = m_conns.find(id); it != m_conns.end() && !it->second.cut) {
      ::shutdown(it->second.fd, SHUT_RDWR);
      it->second.cut = true;
    }
  }
  // The watch's duplicate of the connection's socket (-1: none).
  int Fd(std::uint64_t id) const {
    std::lock_guard<std::mutex> g(m_mu);
    auto it = m_conns.find(id);
    return it == m_conns.end() ? -1 : it->second.fd;
  }
  bool Known(ino_t ino) const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_inodes.count(ino) != 0;
  }
  // A handler is done with a request: the deadline runs from now (the
  // answer and the next request of a kept-open connection).
  void Rearm(std::uint64_t id) {
    std::lock_guard<std::mutex> g(m_mu);
    if (auto it = m_conns.find(id); it != m_conns.end()) {
      it->second.held = false;
      it->second.rested = true;
      it->second.restSince = Clock::now();
      it->second.until = it->second.restSince + m_limit;
    }
    m_cv.notify_all();
  }
  // Closes the kept-open connection that has rested longest between two
  // requests (nothing of a next one there yet), once it has rested
  // `minRest`: its worker is free for a request that waits. False when none.
  bool CutResting(std::chrono::milliseconds minRest) {
    std::lock_guard<std::mutex> g(m_mu);
    const Clock::time_point now = Clock::now();
    TConn* best = nullptr;
    for (auto& [id, c] : m_conns) {
      if (c.held || c.cut || !c.rested || now - c.restSince < minRest) continue;
      if (best && best->restSince <= c.restSince) continue;
      char b;
      const ssize_t n = ::recv(c.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) best = &c;
    }
    if (!best) return false;
    ::shutdown(best->fd, SHUT_RDWR);
    best->cut = true;
    ++m_restCuts;
    m_cv.notify_all();
    return true;
  }
  // A request was read whole and its handler runs: no deadline meanwhile.
  void Hold(std::uint64_t id) {
    std::lock_guard<std::mutex> g(m_mu);
    if (auto it = m_conns.find(id); it != m_conns.end()) it->second.held = true;
  }
  void Drop(std::uint64_t id) {
    std::lock_guard<std::mutex> g(m_mu);
    if (auto it = m_conns.find(id); it != m_conns.end()) {
      ::close(it->second.fd);
      m_inodes.erase(it->second.ino);
      m_conns.erase(it);
    }
  }

 private:
  struct TConn {
    int fd = -1;
    ino_t ino = 0;
    Clock::time_point until;
    bool held = true;
    bool cut = false;
    bool rested = false;  // a handler has answered on it: it rests between requests
    Clock::time_point restSince;
  };
  void Watch() {
    std::unique_lock<std::mutex> lk(m_mu);
    while (!m_down) {
      const Clock::time_point now = Clock::now();
      Clock::time_point next = Clock::time_point::max();
      for (auto& [id, c] : m_conns) {
        if (c.held || c.cut) continue;
        if (c.until <= now) {
          ::shutdown(c.fd, SHUT_RDWR);
          c.cut = true;
          ++m_cuts;
        } else {
          next = std::min(next, c.until);
        }
      }
      if ((m_cuts > 0 || m_queueCuts > 0 || m_idleCuts > 0 || m_restCuts > 0) &&
          (m_lastLog == Clock::time_point{} || now - m_lastLog >= kCutLogEvery)) {
        if (m_cuts > 0)
          OutErrorLog(StrFormat("web console: closed %llu connection(s) that did not hand over a request within %lld ms",
                                static_cast<unsigned long long>(m_cuts), static_cast<long long>(m_limit.count())));
        if (m_idleCuts > 0)
          OutErrorLog(StrFormat("web console: closed %llu connection(s) that sent nothing within %lld ms",
                                static_cast<unsigned long long>(m_idleCuts), static_cast<long long>(kIdleLimit.count())));
        if (m_queueCuts > 0)
          OutErrorLog(StrFormat("web console: closed %llu connection(s) without a whole request for newer ones: "
                                "more than %zu were waiting for their requests",
                                static_cast<unsigned long long>(m_queueCuts), kMaxQueuedConnections));
        if (m_restCuts > 0)
          OutErrorLog(StrFormat("web console: closed %llu kept-open connection(s) resting while requests waited for "
                                "a worker",
                                static_cast<unsigned long long>(m_restCuts)));
        m_cuts = 0;
        m_queueCuts = 0;
        m_idleCuts = 0;
        m_restCuts = 0;
        m_lastLog = now;
      }
      if (next == Clock::time_point::max())
        m_cv.wait(lk);
      else
        m_cv.wait_until(lk, next);
    }
  }

  std::chrono::milliseconds m_limit{kRequestDeadline};
  mutable std::mutex m_mu;
  std::condition_variable m_cv;
  std::map<std::uint64_t, TConn> m_conns;
  std::unordered_set<ino_t> m_inodes;  // of the sockets in m_conns
  std::uint64_t m_next = 0;
  std::uint64_t m_cuts = 0;
  std::uint64_t m_queueCuts = 0;
  std::uint64_t m_idleCuts = 0;
  std::uint64_t m_restCuts = 0;
  Clock::time_point m_lastLog{};
  bool m_down = false;
  std::thread m_thread;
};

// The caller of a request, as the log's throttle counts it: its address
// and port. Every caller of the console is local, on 127.0.0.1, and none
// shows a name of its own (the token is the operator's, shared by every
// page): each connection is a caller, so that one local process's refused
// requests cannot hide another's.
std::string ConsoleCaller(const httplib::Request& req) {
  return req.remote_addr + ":" + std::to_string(req.remote_port);
}

// The connection a request worker serves (0: none).
thread_local std::uint64_t t_consoleConn = 0;

// The socket of the connection the listener has just accepted: httplib
// hands its task queue the work without the socket, so it is found among
// the process's descriptors: the socket connected on the console's port
// (the console listens on IPv4 loopback only) that is not watched yet.
// Descriptors are looked at in rising order and accept gives the lowest one
// free, so the search mostly ends early; each costs a few calls, never a
// read of the system's socket tables. Another thread's descriptor is only
// named (its link below /proc and its addresses); nothing but the new
// connection's own descriptor is touched (by a dup), on the thread that
// accepted it. A duplicate and its inode, or -1.
std::pair<int, ino_t> NewConsoleSocket(int port, const TConsoleDeadlines& watch) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    char link[64];
    const ssize_t n = ::readlink(it->path().c_str(), link, sizeof link - 1);
    const std::string_view target(link, n > 0 ? static_cast<std::size_t>(n) : 0);
    unsigned long long ino = 0;
    if (target.rfind("socket:[", 0) != 0 ||
        std::from_chars(target.data() + 8, target.data() + target.size(), ino).ec != std::errc() ||
        watch.Known(static_cast<ino_t>(ino)))
      continue;
    sockaddr_in local{}, peer{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port)
      continue;
    len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;  // the listener itself
    const int copy = ::dup(fd);
    struct stat cst {};
    if (copy >= 0 && ::fstat(copy, &cst) == 0 && cst.st_ino == static_cast<ino_t>(ino)) return {copy, cst.st_ino};
    if (copy >= 0) ::close(copy);
  }
  return {-1, 0};
}

// What a connection waiting for its request has sent so far.
enum class THeadState { Nothing, Part, Whole, Ended };

// Whether the header line `line` is `name: ...` (any case); its value.
bool HeaderIs(std::string_view line, std::string_view name, std::string_view& value) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      ::strncasecmp(line.data(), name.data(), name.size()) != 0)
    return false;
  value = line.substr(name.size() + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return true;
}

// Whether the chunks from `at` end the body: Whole, Part while more must
// come, Whole too for framing the library will refuse.
THeadState ChunksEnd(std::string_view got, std::size_t at) {
  for (;;) {
    const std::size_t eol = got.find("\r\n", at);
    if (eol == std::string_view::npos) return THeadState::Part;
    std::string_view size = got.substr(at, eol - at);
    if (const std::size_t ext = size.find(';'); ext != std::string_view::npos) size = size.substr(0, ext);
    while (!size.empty() && (size.back() == ' ' || size.back() == '\t')) size.remove_suffix(1);
    std::size_t n = 0;
    if (size.empty() || std::from_chars(size.data(), size.data() + size.size(), n, 16).ptr != size.data() + size.size() ||
        n > kMaxRequestBody)
      return THeadState::Whole;  // the library refuses it
    if (n == 0) {
      // The last chunk: its trailers (if any) end with an empty line.
      if (got.compare(eol + 2, 2, "\r\n") == 0) return THeadState::Whole;
      return got.find("\r\n\r\n", eol) != std::string_view::npos ? THeadState::Whole : THeadState::Part;
    }
    at = eol + 2 + n + 2;
    if (at > got.size()) return THeadState::Part;
  }
}

// Looks at what came on the connection without taking it: a request is
// whole once its head and the body the head names are there. `bytes` gets
// what has come so far (for a stalled request: whether more came).
THeadState PeekRequest(int fd, std::vector<char>& buf, std::size_t& bytes) {
  buf.resize(kHeadPeek);
  ssize_t n = ::recv(fd, buf.data(), kHeadPeek, MSG_PEEK | MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? THeadState::Nothing : THeadState::Ended;
  if (n == 0) return THeadState::Ended;
  int queued = 0;
  bytes = ::ioctl(fd, FIONREAD, &queued) == 0 && queued > n ? static_cast<std::size_t>(queued)
                                                              : static_cast<std::size_t>(n);
  std::string_view got(buf.data(), static_cast<std::size_t>(n));
  const std::size_t headEnd = got.find("\r\n\r\n");
  if (headEnd == std::string_view::npos)
    return got.size() >= kHeadPeek ? THeadState::Whole : THeadState::Part;  // the library refuses a longer head
  bool chunked = false;
  std::string_view length;
  bool hasLength = false;
  for (std::size_t at = got.find("\r\n"); at < headEnd;) {
    const std::size_t next = got.find("\r\n", at + 2);
    const std::string_view line = got.substr(at + 2, next - at - 2);
    std::string_view value;
    if (HeaderIs(line, "Transfer-Encoding", value)) chunked = true;
    if (HeaderIs(line, "Content-Length", value)) {
      length = value;
      hasLength = true;
    }
    at = next;
  }
  const std::size_t bodyAt = headEnd + 4;
  if (chunked) {
    // The body is looked at whole: its chunks say where it ends.
    if (bytes >= kChunkedPeek) return THeadState::Whole;
    buf.resize(kChunkedPeek);
    n = ::recv(fd, buf.data(), kChunkedPeek, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return n == 0 ? THeadState::Ended : THeadState::Part;
    bytes = std::max(bytes, static_cast<std::size_t>(n));
    return ChunksEnd(std::string_view(buf.data(), static_cast<std::size_t>(n)), bodyAt);
  }
  if (!hasLength) return THeadState::Whole;
  std::size_t body = 0;
  if (length.empty() || std::from_chars(length.data(), length.data() + length.size(), body).ptr !=
                            length.data() + length.size() ||
      body > kMaxRequestBody)
    return THeadState::Whole;  // the library refuses it
  return bytes >= bodyAt + body ? THeadState::Whole : THeadState::Part;
}

// The console's request workers: httplib's pool, with named threads. A
// connection waits outside the workers until its request head is there
// (watched by a thread of its own); a worker then serves it under its
// deadline. The waiting ones are bounded, idle ones go first and early.
class TConsoleWorkers final : public httplib::TaskQueue {
 public:
  // `self` (guarded by `selfMu`) names these workers for the console's
  // stop while they exist; the library frees them when it stops listening.
  TConsoleWorkers(std::size_t n, int port, TConsoleDeadlines& watch, std::chrono::milliseconds idleLimit,
                  std::mutex& selfMu, TConsoleWorkers*& self)
      : m_port(port), m_watch(watch), m_idleLimit(idleLimit), m_selfMu(selfMu), m_self(self) {
    {
      std::lock_guard<std::mutex> g(m_selfMu);
      m_self = this;
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
    for (std::size_t i = 0; i < n; ++i) {
      NoteThreadStart();
      m_threads.emplace_back([this, i] {
        SetCurrentThreadName("console-" + std::to_string(i));
        Work();
      });
    }
    NoteThreadStart();
    m_gate = std::thread([this] {
      SetCurrentThreadName("console-gate");
      Gate();
    });
  }
  ~TConsoleWorkers() override {
    {
      std::lock_guard<std::mutex> g(m_selfMu);
      if (m_self == this) m_self = nullptr;
    }
    for (int fd : m_wake)
      if (fd >= 0) ::close(fd);
  }

  // The console stops: a listener that waits for room no longer does.
  void Stopping() {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_stopping = true;
    }
    m_room.notify_all();
  }

  // On the listener thread, right after the connection was accepted.
  void enqueue(std::function<void()> fn) override {
    const auto [fd, ino] = NewConsoleSocket(m_port, m_watch);
    const std::uint64_t id = m_watch.Adopt(fd, ino);
    if (id == 0) OutErrorLog("web console: a new connection cannot be watched; it is served without a deadline");
    std::vector<TJob> gone;
    {
      std::unique_lock<std::mutex> lk(m_mu);
      // Whole requests wait for the workers: until a worker takes one.
      m_room.wait(lk, [this] { return m_stopping || m_down || m_ready.size() < kMaxReadyConnections; });
      if (!m_stopping && !m_down && m_waiting.size() >= kMaxQueuedConnections) {
        const auto place = PlaceFor(Clock::now());
        if (place != m_waiting.end()) {
          gone.push_back(std::move(*place));
          m_waiting.erase(place);
        }
      }
      const Clock::time_point now = Clock::now();
      TJob job{std::move(fn), id, m_watch.Fd(id), now, now};
      if (job.fd < 0 || m_stopping || m_down)
        m_ready.push_back(std::move(job));  // served as it comes (or closed at the stop)
      else
        m_waiting.push_back(std::move(job));
    }
    for (TJob& j : gone) Close(j, false);
    m_cv.notify_one();
    Wake();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_down = true;
    }
    m_room.notify_all();
    Wake();
    if (m_gate.joinable()) m_gate.join();
    // Connections that never sent their request are closed.
    std::vector<TJob> left;
    {
      std::lock_guard<std::mutex> g(m_mu);
      for (TJob& j : m_waiting) left.push_back(std::move(j));
      m_waiting.clear();
    }
    for (TJob& j : left) Close(j, false);
    m_cv.notify_all();
    for (auto& t : m_threads) t.join();
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct TJob {
    std::function<void()> fn;
    std::uint64_t conn = 0;
    int fd = -1;  // the watch's duplicate, open until the job is dropped
    Clock::time_point since;
    Clock::time_point active;  // the accept, or the last time more of the request came
    THeadState state = THeadState::Nothing;
    Clock::time_point recheck{};
    std::size_t bytes = 0;  // of its request so far
    bool ended = false;     // its peer ended it, or its deadline cut it
  };

  // The waiting connection whose place a newcomer takes (end: none), under
  // m_mu: the idle one that has waited longest once it has waited its
  // grace; at the bound of all the waiting ones, that one at once or, with
  // none idle, the one whose request has stalled longest.
  std::deque<TJob>::iterator PlaceFor(Clock::time_point now) {
    auto idle = m_waiting.end(), stalled = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
      if (it->state == THeadState::Nothing) {
        if (idle == m_waiting.end() || it->since < idle->since) idle = it;
      } else if (stalled == m_waiting.end() || it->active < stalled->active) {
        stalled = it;
      }
    }
    if (idle != m_waiting.end() && now - idle->since >= kIdleGrace) return idle;
    if (m_waiting.size() < kMaxWaitingConnections) return m_waiting.end();
    return idle != m_waiting.end() ? idle : stalled;
  }

  // The bytes that have come on a connection and not been read.
  static std::size_t QueuedBytes(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  void Wake() {
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
  }

  // Closes a connection that waits for its request: the library's task
  // finds its socket shut and closes it at once.
  void Close(TJob& j, bool idle) {
    m_watch.Cut(j.conn, idle);
    j.fn();
    m_watch.Drop(j.conn);
  }

  // Watches the waiting connections: one whose request has come whole goes
  // to the workers; one that sent nothing within the idle limit is closed
  // here, and so is one whose peer ended it (or whose deadline cut it)
  // before its request was whole.
  void Gate() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> polled;
    for (;;) {
      std::vector<TJob> closing, ended;
      int timeout = -1;
      {
        std::lock_guard<std::mutex> g(m_mu);
        if (m_down) return;
        const auto now = Clock::now();
        bool moved = false;
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
          const bool due = it->state == THeadState::Nothing || now >= it->recheck || it->ended;
          THeadState st = it->state;
          if (due && st == THeadState::Part && !it->ended && QueuedBytes(it->fd) == it->bytes) {
            it->recheck = now + kPartialRecheck;  // nothing more came
          } else if (due) {
            std::size_t bytes = it->bytes;
            st = PeekRequest(it->fd, m_peek, bytes);
            if (st == THeadState::Part) {
              if (bytes != it->bytes) {
                it->bytes = bytes;
                it->active = now;
              }
              it->recheck = now + kPartialRecheck;
              if (it->ended) st = THeadState::Ended;  // it can never be whole
            }
          }
          if (st == THeadState::Whole) {
            m_ready.push_back(std::move(*it));
            it = m_waiting.erase(it);
            moved = true;
            continue;
          }
          if (st == THeadState::Ended) {
            ended.push_back(std::move(*it));
            it = m_waiting.erase(it);
            moved = true;
            continue;
          }
          if (st == THeadState::Nothing && now - it->since >= m_idleLimit) {
            closing.push_back(std::move(*it));
            it = m_waiting.erase(it);
            moved = true;
            continue;
          }
          it->state = st;
          ++it;
        }
        if (moved) {
          m_room.notify_all();
          m_cv.notify_all();
        }
        // Requests wait and every worker is busy: a resting connection
        // gives its worker up.
        if (!m_ready.empty() && m_busy >= m_threads.size()) m_watch.CutResting(kRestGrace);
        fds.clear();
        polled.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        polled.push_back(0);
        Clock::time_point next = Clock::time_point::max();
        for (const TJob& j : m_waiting) {
          // A request begun is looked at again now and then; its end (or
          // its deadline's cut) wakes the gate at once.
          const bool idle = j.state == THeadState::Nothing;
          fds.push_back({j.fd, static_cast<short>(idle ? POLLIN | POLLRDHUP : POLLRDHUP), 0});
          polled.push_back(j.conn);
          next = std::min(next, idle ? j.since + m_idleLimit : j.recheck);
        }
        if (!m_ready.empty() && m_busy >= m_threads.size()) next = std::min(next, now + kRestGrace);
        if (next != Clock::time_point::max())
          timeout = static_cast<int>(
              std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1));
      }
      for (TJob& j : closing) Close(j, true);
      for (TJob& j : ended) {
        m_watch.Shut(j.conn);
        j.fn();  // the library's task finds the end and closes the socket
        m_watch.Drop(j.conn);
      }
      if (!closing.empty() || !ended.empty()) continue;
      if (::poll(fds.data(), fds.size(), timeout) > 0) {
        std::lock_guard<std::mutex> g(m_mu);
        for (std::size_t i = 1; i < fds.size(); ++i) {
          if ((fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) continue;
          for (TJob& j : m_waiting)
            if (j.conn == polled[i]) j.ended = true;
        }
      }
      char drain[64];
      while (m_wake[0] >= 0 && ::read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
  }

  void Work() {
    for (;;) {
      TJob job;
      {
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait(lk, [this] { return m_down || !m_ready.empty(); });
        if (m_ready.empty()) return;  // shut down and drained
        job = std::move(m_ready.front());
        m_ready.pop_front();
        ++m_busy;
      }
      m_room.notify_all();  // a listener that waits for the ready ones to shrink
      // The first request's deadline has run since the accept.
      t_consoleConn = job.conn;
      job.fn();
      t_consoleConn = 0;
      m_watch.Drop(job.conn);
      {
        std::lock_guard<std::mutex> g(m_mu);
        --m_busy;
      }
      Wake();
    }
  }

  const int m_port;
  TConsoleDeadlines& m_watch;
  const std::chrono::milliseconds m_idleLimit;
  std::mutex& m_selfMu;
  TConsoleWorkers*& m_self;
  int m_wake[2] = {-1, -1};
  std::mutex m_mu;
  std::condition_variable m_cv;    // workers: a request is ready
  std::condition_variable m_room;  // the listener: a waiting place came free
  std::deque<TJob> m_waiting;      // their request has not come whole yet
  std::vector<char> m_peek;        // the gate's look at a request
  std::deque<TJob> m_ready;        // for the workers, in order
  std::size_t m_busy = 0;          // workers serving a connection
  bool m_down = false;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  std::thread m_gate;
};

}  // namespace

struct TWebConsole::TImpl {
  TFrmMain& frm;
  TMainWindowLoop& loop;
  httplib::Server server;
  TConsoleDeadlines deadlines;
  std::mutex workersMu;
  TConsoleWorkers* workers = nullptr;  // the library owns them while it listens (under workersMu)
  std::thread thread;
  std::string token;
  std::string tokenPath;  // absolute, for the refusal page and the stop
  int port = 0;
  std::chrono::milliseconds routeStartWait = kRouteStartWait;
  std::chrono::milliseconds requestDeadline = kRequestDeadline;
  std::chrono::seconds keepAliveRest = kKeepAliveRest;

  TImpl(TFrmMain& f, TMainWindowLoop& l) : frm(f), loop(l) {}

  static void Refuse(httplib::Response& res, int status, const char* why, json extra = json::object()) {
    res.status = status;
    extra["ok"] = false;
    extra["error"] = why;
    res.set_content(extra.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
  }

  // Host, Origin and token; false (answered) when refused. `page`: a page a
  // browser opens (static text, no data): it needs no token, its script
  // takes the token from its address or its tab and sends it with every
  // request. The token comes in a header only, never in a cookie: a
  // browser sends a 127.0.0.1 cookie to every port of the host, to any
  // other local server whose page it loads, too.
  bool Admit(const httplib::Request& req, httplib::Response& res, bool page) {
    if (!ConsoleHostAllowed(req.get_header_value("Host"), port) ||
        !ConsoleOriginAllowed(req.get_header_value("Origin"), port)) {
      // Any local process can send these: a few lines a minute a caller.
      OutErrorLogFrom("web console: forbidden host", ConsoleCaller(req),
                      "web console: refused a request from " + ConsoleCaller(req) + " for host '" +
                          req.get_header_value("Host").substr(0, 64) + "'");
      Refuse(res, 403, "forbidden host or origin");
      return false;
    }
    if (page && req.method == "GET") return true;
    std::string given;
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) == 0) given = auth.substr(7);
    if (given.empty()) given = req.get_header_value("X-Console-Token");
    if (!ConsoleTokenMatches(given, token)) {
      if (req.method == "POST")
        OutErrorLogFrom("web console: no valid token", ConsoleCaller(req),
                        "web console: refused a command without a valid token from " + ConsoleCaller(req));
      // The page tells the operator where the new token is.
      Refuse(res, 401, "token required", {{"tokenFile", tokenPath}});
      return false;
    }
    return true;
  }

  // A route's handler: the request was read whole, so the connection's
  // deadline waits while it runs and starts again for the answer.
  httplib::Server::Handler Handle(std::function<void(const httplib::Request&, httplib::Response&)> fn) {
    return [this, fn = std::move(fn)](const httplib::Request& req, httplib::Response& res) {
      const std::uint64_t conn = t_consoleConn;
      deadlines.Hold(conn);
      struct TRearm {
        TConsoleDeadlines& d;
        std::uint64_t conn;
        ~TRearm() { d.Rearm(conn); }
      } rearm{deadlines, conn};
      fn(req, res);
    };
  }

  void Routes() {
    server.Get("/", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, true)) return;
      res.set_content(ConsolePageHtml(), "text/html; charset=utf-8");
    }));
    server.Get("/api/status", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json j{{"caption", frm.Caption()},
             {"stage", StageName(frm.Stage())},
             {"startReady", boStartReady.load()},
             {"exitServer", g_boExitServer.load()},
             {"memoryMB", (GetUsedMemory() + 524'288) / 1'048'576},
             {"pid", static_cast<long>(::getpid())}};
      json worlds = json::array();
      for (const auto& w : frm.WorldStatus())
        worlds.push_back({{"tid", w.nTid}, {"lagMs", w.nLagMs}, {"maps", w.maps}});
      j["worldThreads"] = std::move(worlds);
      // The links and players, as the status timer last saw them.
      const TFrmMain::TLinkStatus ls = frm.LinkStatus();
      if (ls.bKnown)
        j["links"] = {{"gateListening", ls.bGateListening}, {"gateAddr", ls.sGateAddr},
                      {"gates", ls.nGates},  {"databaseServer", ls.bDbUp},
                      {"sessionServer", ls.bSessionUp}, {"peerAddrs", ls.sPeerAddrs},
                      {"peerText", ls.sPeerText},  // what the page shows
                      {"online", ls.nOnline}, {"highOnline", ls.nHighOnline}};
      res.set_content(j.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
    }));
    server.Get("/api/log", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      std::uint64_t since = 0;
      if (req.has_param("since")) since = std::strtoull(req.get_param_value("since").c_str(), nullptr, 10);
      std::uint64_t next = 0, clears = 0;
      auto lines = frm.LogView(since, next, &clears);
      res.set_content(json{{"next", next}, {"cleared", clears}, {"lines", lines}}.dump(-1, ' ', false, json::error_handler_t::replace),
                      "application/json");
    }));
    server.Get("/api/pages", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json arr = json::array();
      for (const TConsoleRoute& route : ConsoleRoutes())
        if (route.page && route.method == "GET") arr.push_back(route.path);
      res.set_content(arr.dump(), "application/json");
    }));
    server.Get("/api/menu", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json arr = json::array();
      for (auto& c : MenuCommands()) arr.push_back({{"id", c.id}, {"caption", c.caption}, {"confirm", c.confirm}, {"menu", c.menu}});
      for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
        arr.push_back({{"id", e.id}, {"caption", e.caption}, {"menu", e.menu}, {"page", e.page}});
      res.set_content(arr.dump(), "application/json");
    }));
    // Forms of the layers above: run on the main thread, like commands.
    for (const TConsoleRoute& route : ConsoleRoutes()) {
      auto handler = [this, route](const httplib::Request& req, httplib::Response& res) {
        if (!Admit(req, res, route.page)) return;
        std::string who = ConsoleWho(req.remote_addr, req.remote_port, req.get_header_value("X-Console-User"));
        auto done = std::make_shared<std::promise<TConsoleReply>>();
        auto fut = done->get_future();
        // A form's answer (its lease, its state) is the reply itself: a
        // request either runs and its answer is sent, or is withdrawn
        // before it starts and the asker is told that nothing was done.
        auto turn = std::make_shared<std::atomic<int>>(kRoutePending);
        std::string body = req.body;
        // The task alone holds the promise: a task the stopping loop drops
        // breaks it, and this thread learns so at once.
        const bool queued = loop.Post([route, body, who, done = std::move(done), turn] {
          int expected = kRoutePending;
          if (!turn->compare_exchange_strong(expected, kRouteRunning)) return;  // withdrawn
          TConsoleReply r;
          try {
            r = route.handler(body, who);
          } catch (const std::exception& e) {
            // The text goes to the error log only, never into the answer.
            OutErrorLog("[Console] " + who + " " + route.method + " " + route.path + " failed: " + e.what());
            r = {500, json{{"ok", false}, {"error", kConsoleInternalError}}.dump()};
          }
          if (route.method == "POST")
            OutDebugLog("[Console] " + who + " " + route.path + ": " + std::to_string(r.status) + " " +
                        r.body.substr(0, 200));
          done->set_value(std::move(r));
        });
        TConsoleReply r;
        int expected = kRoutePending;
        if (!queued) {
          r = {503, json{{"ok", false}, {"error", kConsoleStopping}}.dump()};
        } else if (fut.wait_for(routeStartWait) != std::future_status::ready &&
                   turn->compare_exchange_strong(expected, kRouteWithdrawn)) {
          OutErrorLog("[Console] " + who + " " + route.method + " " + route.path +
                      ": withdrawn, the main thread did not take it up in time");
          r = {503, json{{"ok", false}, {"error", "the main thread is busy: nothing was done, ask again"}}.dump()};
        } else {
          try {
            r = fut.get();  // answered, or running on the main thread: its answer comes
          } catch (const std::future_error&) {  // dropped by the stopping loop, never run
            r = {503, json{{"ok", false}, {"error", kConsoleStopping}}.dump()};
          }
        }
        res.status = r.status;
        res.set_content(r.body, r.contentType);
      };
      if (route.method == "POST")
        server.Post(route.path, Handle(handler));
      else
        server.Get(route.path, Handle(handler));
    }
    server.Post("/api/command", Handle([this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json body = json::parse(req.body, nullptr, false);
      auto flagSound = [&body](const char* key) { return !body.contains(key) || body[key].is_boolean(); };
      if (body.is_discarded() || !body.is_object() || !body.contains("command") || !body["command"].is_string() ||
          !flagSound("confirm") || !flagSound("force")) {
        Refuse(res, 400, "body must be {\"command\": text, \"confirm\": bool, \"force\": bool}");
        return;
      }
      std::string cmd = body["command"].get<std::string>().substr(0, 64);
      bool confirm = body.value("confirm", false);
      // "force" on stop: the operator ends the close's wait for the saves.
      bool force = body.value("force", false);
      std::string who = ConsoleWho(req.remote_addr, req.remote_port, req.get_header_value("X-Console-User"));
      auto done = std::make_shared<std::promise<TCommandResult>>();
      auto fut = done->get_future();
      // The command runs on the main thread; this thread only waits.
      const bool queued = loop.Post([this, cmd, confirm, force, who, done = std::move(done)] {
        TCommandResult r;
        try {
          r = frm.RunCommand(cmd, confirm, who, force);
        } catch (const std::exception& e) {
          OutErrorLog("[Console] " + who + " command '" + cmd + "' failed: " + e.what());
          r = {false, 500, kConsoleInternalError};
        }
        OutDebugLog("[Console] " + who + " asked '" + cmd + "'" + (confirm ? " (confirmed)" : "") +
                    (force ? " (forced)" : "") + ": " + std::to_string(r.status) + " " + r.message);
        done->set_value(r);
      });
      TCommandResult r;
      if (!queued) {
        r = {false, 503, kConsoleStopping};
      } else if (fut.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        try {
          r = fut.get();
        } catch (const std::future_error&) {  // dropped by the stopping loop, never run
          r = {false, 503, kConsoleStopping};
        }
      } else {
        r = {true, 202, "queued: the main thread is busy"};
      }
      res.status = r.status;
      res.set_content(json{{"ok", r.ok}, {"message", r.message}}.dump(-1, ' ', false, json::error_handler_t::replace),
                      "application/json");
    }));
  }
};

TWebConsole::TWebConsole(TFrmMain& frm, TMainWindowLoop& loop) : m_impl(std::make_unique<TImpl>(frm, loop)) {}

TWebConsole::~TWebConsole() { Stop(); }

bool TWebConsole::Start(int port, const std::string& tokenPath, std::string* why) {
  TImpl& s = *m_impl;
  auto fail = [why](std::string reason) {
    OutErrorLog("web console: " + reason);
    if (why) *why = std::move(reason);
    return false;
  };
  if (port <= 0 || port > 65535) return fail(StrFormat("port %d outside 1-65535", port));
  s.port = port;
  s.Routes();
  s.server.set_payload_max_length(kMaxRequestBody);
  s.server.set_read_timeout(5, 0);
  s.server.set_write_timeout(5, 0);
  s.server.set_keep_alive_timeout(static_cast<time_t>(s.keepAliveRest.count()));
  // Answers go out as they are, whatever encodings the browser accepts: on
  // loopback a compressed answer only costs time, and the library's brotli
  // (the browsers' first choice) takes seconds for a large form's answer
  // (5 s for the skill form's 750 KB). The library compresses when the
  // request accepts an encoding; the request is the server's own object,
  // handed to this hook as const.
  s.server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Every answer: no page of another site may frame the console's (a click
  // in a frame would be the operator's), nor learn its address.
  s.server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Security-Policy", kConsoleCsp);
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
  });
  // A handler that throws answers a plain 500: the exception's text goes to
  // the error log, never into the answer's headers or body.
  s.server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown exception";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    OutErrorLogFrom("web console: request failed", ConsoleCaller(req),
                    "web console: " + req.method + " " + req.path.substr(0, 64) + " from " + ConsoleCaller(req) +
                        " failed: " + what);
    TImpl::Refuse(res, 500, kConsoleInternalError);
  });
  // Listen first: the token is written only for a console that listens.
  // The library listens with a backlog of 5: connections beyond it while
  // the listener is busy lose their first SYN and retry a second later, so
  // a handful of idle local connections would delay the operator's own.
  // Listening again on the bound socket sets a backlog of our own.
  int listenFd = -1;
  s.server.set_socket_options([&listenFd](socket_t sock) {
    httplib::default_socket_options(sock);
    listenFd = sock;
  });
  if (!s.server.bind_to_port("127.0.0.1", port)) {
    const int err = errno;
    return fail(StrFormat("cannot listen on 127.0.0.1:%d (%s)", port, err ? std::strerror(err) : "bind failed"));
  }
  if (listenFd >= 0 && ::listen(listenFd, kListenBacklog) != 0)
    OutErrorLogF("web console: the listen backlog stays the library's (%s)", std::strerror(errno));
  s.token = NewConsoleToken();
  if (s.token.empty()) {
    s.server.stop();
    return fail("the system gives no random bytes for the console's token");
  }
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(tokenPath, ec);
  s.tokenPath = ec ? tokenPath : abs.lexically_normal().string();
  if (!WriteConsoleTokenFile(tokenPath, s.token)) {
    s.server.stop();
    s.token.clear();
    return fail("the token file " + s.tokenPath + " cannot be written");
  }
  s.deadlines.Start(s.requestDeadline);
  s.server.new_task_queue = [&s] {
    return new TConsoleWorkers(TWebConsole::kRequestWorkers, s.port, s.deadlines,
                               std::min<std::chrono::milliseconds>(kIdleLimit, s.requestDeadline), s.workersMu,
                               s.workers);
  };
  NoteThreadStart();
  s.thread = std::thread([&s] {
    SetCurrentThreadName("console");
    s.server.listen_after_bind();
  });
  MainOutMessage(StrFormat("web console on http://127.0.0.1:%d/ (token in %s)", port, tokenPath.c_str()));
  return true;
}

void TWebConsole::Stop() {
  if (!m_impl) return;
  TImpl& s = *m_impl;
  if (s.thread.joinable()) {
    {
      std::lock_guard<std::mutex> g(s.workersMu);
      if (s.workers) s.workers->Stopping();
    }
    s.server.stop();
    s.thread.join();
    s.deadlines.Stop();
  }
  // The token dies with the console: its file goes (unless another start
  // has written a token of its own there since).
  if (!s.token.empty()) {
    std::ifstream in(s.tokenPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ec;
    if (text == s.token + "\n") std::filesystem::remove(s.tokenPath, ec);
    s.token.clear();
  }
}

std::string TWebConsole::TokenPath() const { return m_impl->tokenPath; }

void TWebConsole::SetRouteStartWait(std::chrono::milliseconds wait) { m_impl->routeStartWait = wait; }

void TWebConsole::SetRequestDeadline(std::chrono::milliseconds limit) { m_impl->requestDeadline = limit; }

void TWebConsole::SetKeepAliveRest(std::chrono::seconds rest) { m_impl->keepAliveRest = rest; }

}  // namespace quarn
