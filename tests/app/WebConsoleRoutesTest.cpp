// The console's form requests and a busy main thread: a request the main
// thread has not taken up within the start wait is withdrawn (503, its
// handler never runs, not even once the thread is free); one the thread
// has begun is answered however long it runs. Clients that trickle their
// requests are cut at the request deadline; connections a browser keeps
// open leave a worker for its next request; idle connections waiting for
// a worker are closed at their deadline from the accept and are bounded,
// idle ones first and early, and an idle flood cuts no operator request;
// a command's flags are booleans.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/ConsoleRoutes.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/LogThrottle.h"
#include "support/CaptureLog.h"
#include "support/LoopbackHttp.h"
#include "support/LoopbackSockets.h"
#include "support/ServerProcess.h"
#include "support/PlaceholderParts.h"
#include "support/TempDir.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

constexpr std::chrono::milliseconds kTestStartWait{200};
constexpr std::chrono::milliseconds kTestRequestDeadline{300};

// A console on its own loop, for the tests below.
struct TConsoleRig {
  test::TempDir dir;
  TServiceParts parts;
  TMainWindowLoop loop;
  std::unique_ptr<TFrmMain> frm;
  std::unique_ptr<TWebConsole> console;
  std::thread runner;
  int port = 0;
  std::string token;

  explicit TConsoleRig(std::chrono::milliseconds deadline, std::chrono::seconds keepAliveRest = {}) {
    parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
    test::FillTestParts(parts);
    frm = std::make_unique<TFrmMain>(parts, loop);
    console = std::make_unique<TWebConsole>(*frm, loop);
    console->SetRequestDeadline(deadline);
    if (keepAliveRest.count() > 0) console->SetKeepAliveRest(keepAliveRest);
    port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    EXPECT_TRUE(console->Start(port, tokenFile));
    runner = std::thread([this] { loop.Run(); });
    std::ifstream(tokenFile) >> token;
  }
  ~TConsoleRig() {
    console->Stop();
    loop.Quit(0);
    runner.join();
    console.reset();
    frm.reset();
  }
};

int ConnectLoopback(int port) { return test::OpenLoopbackConnection(static_cast<std::uint16_t>(port)); }

// Local connections that each send a header line now and then, never
// ending their requests, twice the console's request workers: without a
// deadline for the whole request they hold every worker for as long as they
// trickle, and the operator's request is never answered. Each is cut at the
// deadline and the operator is served.
TEST(WebConsoleRoutes, ConnectionsThatTrickleTheirRequestsCannotHoldEveryWorker) {
  TConsoleRig rig(kTestRequestDeadline);
  // One request first: the HTTP library sets up its request parsing once,
  // in code the thread checker cannot see into; its workers then meet it
  // through the console's own locks.
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  std::vector<int> slow;
  for (std::size_t i = 0; i < 2 * TWebConsole::kRequestWorkers; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0);
    const std::string start = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) + "\r\n";
    ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  std::atomic<bool> answered{false};
  std::thread trickler([&] {
    // Well inside the read time-out between two bytes.
    while (!answered.load()) {
      for (int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  auto [st, body] = test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token);
  answered = true;
  trickler.join();
  EXPECT_EQ(st, 200) << body;
  // Every trickling connection was closed by the console.
  for (int fd : slow) {
    char buf[512];
    ssize_t n = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
    }
    EXPECT_TRUE(n == 0 || errno == ECONNRESET || errno == EPIPE) << "errno " << errno;
    ::close(fd);
  }
}

// One request on an open connection and its answer read whole: the head
// (status line and headers) and the body; an empty head when the answer
// does not come (the socket's 60 s guard) or the connection closes.
std::pair<std::string, std::string> Ask(int fd, int port, const std::string& token, const std::string& path,
                                        const std::string& acceptEncoding = "") {
  std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nAuthorization: Bearer " + token + "\r\n";
  if (!acceptEncoding.empty()) req += "Accept-Encoding: " + acceptEncoding + "\r\n";
  req += "\r\n";
  if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) return {};
  std::string got;
  std::size_t head = std::string::npos;
  char buf[4096];
  while ((head = got.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return {};
    got.append(buf, static_cast<std::size_t>(n));
  }
  const std::size_t at = got.find("Content-Length: ");
  if (at == std::string::npos || at > head) return {};
  const std::size_t length = std::stoul(got.substr(at + 16));
  while (got.size() < head + 4 + length) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return {};
    got.append(buf, static_cast<std::size_t>(n));
  }
  return {got.substr(0, head + 2), got.substr(head + 4, length)};
}

bool KeptOpenStatus(int fd, int port, const std::string& token) {
  return Ask(fd, port, token, "/api/status").first.compare(0, 12, "HTTP/1.1 200") == 0;
}

// A browser keeps up to six connections to the console open between its
// pages' polls, each holding a request worker while it rests. Another
// request of the same browser is answered at once, not when a resting
// connection's keep-alive ends: the rests here outlast the test, so a
// request that had to wait for one would never be answered. The resting
// connections are still open and answer again afterwards.
TEST(WebConsoleRoutes, ConnectionsABrowserKeepsOpenLeaveAWorkerForItsNextRequest) {
  constexpr int kBrowserConnections = 6;
  TConsoleRig rig(std::chrono::minutes(5), std::chrono::seconds(300));
  std::vector<int> resting;
  for (int i = 0; i < kBrowserConnections; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0);
    resting.push_back(fd);
    ASSERT_TRUE(KeptOpenStatus(fd, rig.port, rig.token)) << "connection " << i;
  }
  auto [st, body] = test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token);
  EXPECT_EQ(st, 200) << body;
  for (std::size_t i = 0; i < resting.size(); ++i) {
    EXPECT_TRUE(KeptOpenStatus(resting[i], rig.port, rig.token)) << "resting connection " << i;
    ::close(resting[i]);
  }
}

// Idle local connections, far more than the request workers: each one's
// deadline runs from its accept, the wait for a worker included, so the
// ones queued behind busy workers are closed together at their deadline
// and the operator's request after them is answered about one deadline
// later. Counted from the moment a worker took each up, they would hold
// the workers one deadline after another (five rounds here).
TEST(WebConsoleRoutes, IdleConnectionsWaitingForAWorkerAreClosedAtTheDeadlineFromTheirAccept) {
  constexpr std::chrono::milliseconds kDeadline{1500};
  TConsoleRig rig(kDeadline);
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  std::vector<int> idle;
  const auto opening = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < 4 * TWebConsole::kRequestWorkers + 10; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  const auto asked = std::chrono::steady_clock::now();
  // The listener's backlog takes them all at once: with a backlog of five
  // the connections past it lose their first SYN and wait a second each.
  EXPECT_LT(asked - opening, kDeadline);
  auto [st, body] = test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token);
  const auto waited = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(st, 200) << body;
  EXPECT_LT(waited, 3 * kDeadline) << "the operator waited "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
  for (int fd : idle) {
    EXPECT_TRUE(test::ClosedByPeerWithin(fd, 5000));
    ::close(fd);
  }
}

// Connections wait outside the workers until their request head has come,
// and those waiting are bounded: past the bound the idle one (nothing sent)
// that has waited longest goes, once it has waited a moment; one that has
// begun its request keeps its place and holds no worker meanwhile; every
// idle one is closed soon after its accept, long before the request
// deadline.
TEST(WebConsoleRoutes, WaitingConnectionsAreBoundedAndIdleOnesGoFirstAndEarly) {
  constexpr std::size_t kBound = 64;  // the console's own bound
  constexpr std::size_t kBegun = TWebConsole::kRequestWorkers;
  constexpr std::size_t kOver = 16;
  TConsoleRig rig(std::chrono::seconds(60));
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  const std::string head = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) + "\r\n";
  std::vector<int> begun, idle;
  for (std::size_t i = 0; i < kBegun; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    begun.push_back(fd);
  }
  for (std::size_t i = 0; i < kBound - kBegun + kOver; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  // The oldest idle ones made room.
  for (std::size_t i = 0; i < kOver; ++i) EXPECT_TRUE(test::ClosedByPeerWithin(idle[i], 30'000)) << "idle " << i;
  // The begun requests hold no worker: the operator is answered.
  EXPECT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  // Every idle one goes within seconds, not at the minute's deadline.
  for (std::size_t i = 0; i < idle.size(); ++i) EXPECT_TRUE(test::ClosedByPeerWithin(idle[i], 10'000)) << "idle " << i;
  // The begun ones are still there and are served once their heads are whole.
  for (std::size_t i = 0; i < begun.size(); ++i) {
    EXPECT_FALSE(test::ClosedByPeerWithin(begun[i], 0)) << "begun " << i;
    const std::string rest = "Authorization: Bearer " + rig.token + "\r\n\r\n";
    ::send(begun[i], rest.data(), rest.size(), MSG_NOSIGNAL);
    char buf[64] = {};
    EXPECT_GT(::recv(begun[i], buf, sizeof buf - 1, 0), 12) << "begun " << i;
    EXPECT_EQ(std::string(buf).compare(0, 12, "HTTP/1.1 200"), 0) << "begun " << i << ": " << buf;
  }
  for (int fd : begun) ::close(fd);
  for (int fd : idle) ::close(fd);
}

// The process's open descriptors (the test's own included).
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// A local process opens idle connections, a hundred a second and then a
// thousand, and keeps each open until the console closes it (at most a
// few hundred at a time here); the operator's requests meanwhile are all
// answered, and the console's descriptors stay bounded.
TEST(WebConsoleRoutes, UnderAnIdleFloodEveryOperatorRequestIsAnswered) {
  TConsoleRig rig(std::chrono::seconds(10));  // the console's own deadline
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  const std::size_t before = OpenDescriptors();
  constexpr std::size_t kFloodHeld = 200;
  for (int perSecond : {100, 1000}) {
    std::atomic<bool> flooding{true};
    std::atomic<std::size_t> most{0};
    std::thread flood([&] {
      std::deque<int> open;
      while (flooding.load()) {
        const int fd = ConnectLoopback(rig.port);
        if (fd >= 0) open.push_back(fd);
        while (!open.empty() && (open.size() > kFloodHeld || test::ClosedByPeerWithin(open.front(), 0))) {
          ::close(open.front());
          open.pop_front();
        }
        most = std::max(most.load(), OpenDescriptors());
        std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / perSecond));
      }
      for (int fd : open) ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood is on
    std::vector<std::future<int>> asked;
    for (int i = 0; i < 11; ++i) {
      asked.push_back(std::async(std::launch::async, [&] {
        return test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first;
      }));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int answered = 0;
    for (auto& a : asked) answered += a.get() == 200;
    flooding = false;
    flood.join();
    EXPECT_EQ(answered, 11) << perSecond << " idle connections a second";
    // The flood's own ends, the console's waiting connections with their
    // watched copies, the workers' and a margin.
    EXPECT_LT(most.load(),
              before + kFloodHeld + 2 * (TWebConsole::kMaxWaitingConnections + TWebConsole::kRequestWorkers) + 32)
        << perSecond << " idle connections a second";
  }
}

// A local process opens connections that each send a whole request head
// whose body never comes: no worker takes one (it would wait for the body
// until the library's read time-out), they wait with the connections whose
// requests have not come whole and are bounded with them, so that such a
// flood cannot take the process's descriptors (each connection holds two);
// past the bound the oldest go for the newcomers. Once they are gone the
// operator is answered.
TEST(WebConsoleRoutes, RequestsWhoseBodiesNeverComeCannotTakeTheDescriptors) {
  TConsoleRig rig(std::chrono::seconds(10));  // the console's own deadline
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  const std::size_t before = OpenDescriptors();
  const std::string head = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) +
                           "\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n";
  // More than the console takes, fewer than it and the kernel's queue
  // hold together (so that no connect here waits).
  constexpr std::size_t kFlood = 450;
  std::vector<int> flood;
  for (std::size_t i = 0; i < kFlood; ++i) {
    const int fd = ConnectLoopback(rig.port);
    ASSERT_GE(fd, 0) << i;
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    flood.push_back(fd);
  }
  // Time for the listener to take what it takes.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::size_t console = OpenDescriptors() - before - flood.size();
  EXPECT_LT(console, 2 * (TWebConsole::kMaxWaitingConnections + TWebConsole::kRequestWorkers) + 32);
  for (int fd : flood) ::close(fd);
  EXPECT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
}

// How long a test below waits for the operator's answer under a flood: far
// beyond what the console takes, far below what a locked-out one would.
constexpr long kFloodAnswerSeconds = 10;

// Waits (at most 10 s) until the process holds no more than `most`
// descriptors; the count it saw last.
std::size_t DescriptorsDownTo(std::size_t most) {
  std::size_t n = OpenDescriptors();
  for (int i = 0; i < 100 && n > most; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    n = OpenDescriptors();
  }
  return n;
}

// A local process opens connections that each send part of a request and
// close, then connections that send part of one and stall, more than the
// console lets wait at once: none of them keeps a place (one that closed
// goes at once, one that stalls at its deadline or for a newcomer), the
// listener goes on accepting, the operator is answered right after them and
// the console holds their descriptors no longer.
TEST(WebConsoleRoutes, PartlySentRequestsThatCloseOrStallCannotLockTheOperatorOut) {
  TConsoleRig rig(std::chrono::seconds(2));
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  const std::size_t before = OpenDescriptors();
  const std::string line = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) + "\r\n";
  constexpr std::size_t kBurst = 2 * 64 + 8;
  const struct {
    const char* sent;
    std::size_t bytes;
  } parts[] = {{"one byte", 1}, {"part of the request line", 11}, {"the request line and a header", line.size()}};
  for (const auto& part : parts) {
    for (std::size_t i = 0; i < kBurst; ++i) {
      const int fd = ConnectLoopback(rig.port);
      ASSERT_GE(fd, 0) << part.sent << " " << i;
      ::send(fd, line.data(), part.bytes, MSG_NOSIGNAL);
      ::close(fd);
    }
    EXPECT_EQ(test::LoopbackHttpWithin(rig.port, "/api/status", rig.token, kFloodAnswerSeconds).first, 200)
        << "after " << kBurst << " connections that sent " << part.sent << " and closed";
  }
  std::vector<int> stalled;
  for (const auto& part : parts)
    for (std::size_t i = 0; i < kBurst / 3 + 1; ++i) {
      const int fd = ConnectLoopback(rig.port);
      ASSERT_GE(fd, 0) << part.sent << " " << i;
      ::send(fd, line.data(), part.bytes, MSG_NOSIGNAL);
      stalled.push_back(fd);
    }
  EXPECT_EQ(test::LoopbackHttpWithin(rig.port, "/api/status", rig.token, kFloodAnswerSeconds).first, 200)
      << "with " << stalled.size() << " connections that sent part of a request and stalled";
  for (std::size_t i = 0; i < stalled.size(); ++i)
    EXPECT_TRUE(test::ClosedByPeerWithin(stalled[i], 10'000)) << "stalled " << i;
  for (int fd : stalled) ::close(fd);
  // The console's watched copies and sockets are gone with them.
  EXPECT_LE(DescriptorsDownTo(before + 4), before + 4);
  EXPECT_EQ(test::LoopbackHttpWithin(rig.port, "/api/status", rig.token, kFloodAnswerSeconds).first, 200);
}

// A local process streams request heads whose bodies never come, a hundred
// a second, and keeps each open: the heads wait outside the request workers
// until their bodies are there, so the operator's requests meanwhile are
// each answered (a worker that took a head would wait for its body until
// the read time-out, and the operator's request behind a few dozen of them
// until its deadline); at the bound the oldest head goes for the newcomer.
TEST(WebConsoleRoutes, RequestHeadsWhoseBodiesNeverComeCutNoOperatorRequest) {
  TConsoleRig rig(std::chrono::seconds(10));  // the console's own deadline
  ASSERT_EQ(test::LoopbackHttp(rig.port, "GET", "/api/status", rig.token).first, 200);
  const std::string head = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) +
                           "\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n";
  constexpr std::size_t kHeads = 400;
  std::vector<int> heads;
  std::thread streamer([&] {
    for (std::size_t i = 0; i < kHeads; ++i) {
      const int fd = ConnectLoopback(rig.port);
      if (fd >= 0) {
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        heads.push_back(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::vector<int> answers;
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    answers.push_back(test::LoopbackHttpWithin(rig.port, "/api/status", rig.token, kFloodAnswerSeconds).first);
  }
  streamer.join();
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], 200) << "request " << i;
  // The first heads made room for the later ones, closed unanswered: no
  // worker read them.
  EXPECT_TRUE(test::ClosedByPeerWithin(heads.front(), 10'000));
  for (int fd : heads) ::close(fd);
}

// The status of a command sent on a kept-open connection without the token
// (-1 when no answer came).
int RefusedCommandOn(int fd, int port) {
  const std::string body = R"({"command":"stop"})";
  const std::string req = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nAuthorization: Bearer wrong\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
  if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) return -1;
  std::string got;
  char buf[4096];
  auto whole = [&got] {
    const std::size_t head = got.find("\r\n\r\n");
    const std::size_t length = got.find("Content-Length: ");
    return head != std::string::npos && length != std::string::npos && length < head &&
           got.size() >= head + 4 + std::strtoul(got.c_str() + length + 16, nullptr, 10);
  };
  while (!whole()) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return -1;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return std::atoi(got.c_str() + 9);
}

// Any local process can send commands without the token: each is refused
// and logged through the throttle. Every local caller comes from 127.0.0.1
// and none shows a name of its own (the token it lacks is the operator's,
// shared by every page): a caller is its connection (the library serves a
// handful of requests on a kept-open one), so that one local process's
// refusals cannot hide another's, as they did when every caller was
// "127.0.0.1".
TEST(WebConsoleRoutes, RefusedCommandsOfOneLocalCallerCannotHideAnothers) {
  TConsoleRig rig(std::chrono::seconds(10));
  test::CaptureLog log;
  const int repeater = ConnectLoopback(rig.port);
  ASSERT_GE(repeater, 0);
  for (std::size_t i = 0; i < kLogThrottleBurst; ++i) ASSERT_EQ(RefusedCommandOn(repeater, rig.port), 401) << i;
  ::close(repeater);
  auto lines = [&] {
    std::size_t n = 0;
    for (const auto& l : log.Lines()) n += l.text.find("refused a command without a valid token") != std::string::npos;
    return n;
  };
  EXPECT_EQ(lines(), kLogThrottleBurst);
  EXPECT_EQ(test::LoopbackHttp(rig.port, "POST", "/api/command", "wrong", R"({"command":"stop"})").first, 401);
  EXPECT_EQ(lines(), kLogThrottleBurst + 1) << "another caller's refusal";
}

// Answers go out uncompressed whatever the browser accepts (browsers ask
// for brotli first, which takes the library seconds for a large form).
TEST(WebConsoleRoutes, AnswersGoOutUncompressedWhateverTheBrowserAccepts) {
  TConsoleRig rig(kTestRequestDeadline);
  for (const char* accepts : {"gzip, deflate, br", "br", "gzip", "*"}) {
    for (const char* path : {"/api/status", "/api/menu", "/"}) {
      const int fd = ConnectLoopback(rig.port);
      ASSERT_GE(fd, 0);
      const auto [head, body] = Ask(fd, rig.port, rig.token, path, accepts);
      ::close(fd);
      ASSERT_EQ(head.compare(0, 12, "HTTP/1.1 200"), 0) << path << " accepting " << accepts << ":\n" << head;
      EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << path << " accepting " << accepts << ":\n" << head;
      ASSERT_FALSE(body.empty()) << path;
      EXPECT_TRUE(body[0] == '{' || body[0] == '[' || body[0] == '<') << path << " accepting " << accepts;
    }
  }
}

// A command's "confirm" and "force" are booleans: anything else is a bad
// request (400), answered without an exception's text.
TEST(WebConsoleRoutes, CommandFlagsThatAreNoBooleansAreBadRequests) {
  TConsoleRig rig(std::chrono::seconds(10));
  for (const char* body : {R"({"command":"stop","confirm":"yes"})", R"({"command":"stop","confirm":1})",
                           R"({"command":"stop","confirm":null})", R"({"command":"stop","force":"yes"})",
                           R"({"command":"stop","confirm":[true]})"}) {
    auto [st, text] = test::LoopbackHttp(rig.port, "POST", "/api/command", rig.token, body);
    EXPECT_EQ(st, 400) << body << " " << text;
    EXPECT_EQ(text.find("type_error"), std::string::npos) << text;
  }
  // The raw answer carries no exception text in a header either.
  const int fd = ConnectLoopback(rig.port);
  ASSERT_GE(fd, 0);
  const std::string b = R"({"command":"stop","confirm":"yes"})";
  const std::string req = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) +
                          "\r\nConnection: close\r\nAuthorization: Bearer " + rig.token +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(b.size()) +
                          "\r\n\r\n" + b;
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string resp;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) resp.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_EQ(resp.rfind("HTTP/1.1 400", 0), 0u) << resp;
  EXPECT_EQ(resp.find("EXCEPTION_WHAT"), std::string::npos) << resp;
  EXPECT_EQ(resp.find("type_error"), std::string::npos) << resp;
}

// "clear log" empties the log view of every page that shows it: the log's
// answer counts the clears, and a page that sees another count than at its
// last read drops its lines (also a second page that did not clear it). A
// page that reads from where it stood gets only the lines after the clear.
TEST(WebConsoleRoutes, ClearLogEmptiesTheLogViewOfEveryPage) {
  TConsoleRig rig(std::chrono::seconds(10));
  using nlohmann::json;
  auto read = [&](std::uint64_t since) {
    auto [st, text] = test::LoopbackHttp(rig.port, "GET", "/api/log?since=" + std::to_string(since), rig.token);
    EXPECT_EQ(st, 200) << text;
    json j = json::parse(text, nullptr, false);
    EXPECT_TRUE(j.is_object() && j.contains("cleared") && j["cleared"].is_number_unsigned()) << text;
    return j;
  };
  rig.frm->AppendView("line one");
  rig.frm->AppendView("line two");
  const json first = read(0);  // the page that clears it
  const json second = read(0);  // another tab
  ASSERT_EQ(first["lines"], json({"line one", "line two"}));
  ASSERT_EQ(second["cleared"], first["cleared"]);
  // Asked without "confirm", nothing is cleared.
  auto [unconfirmed, why] = test::LoopbackHttp(rig.port, "POST", "/api/command", rig.token, R"({"command":"clearlog"})");
  EXPECT_EQ(unconfirmed, 409) << why;
  EXPECT_EQ(read(0)["cleared"], first["cleared"]);
  auto [st, text] =
      test::LoopbackHttp(rig.port, "POST", "/api/command", rig.token, R"({"command":"clearlog","confirm":true})");
  ASSERT_EQ(st, 200) << text;
  rig.frm->AppendView("after the clear");
  const json after = read(second["next"].get<std::uint64_t>());
  EXPECT_NE(after["cleared"], second["cleared"]);
  EXPECT_EQ(after["lines"], json({"after the clear"}));
  // A fresh page shows only what came after the clear.
  const json fresh = read(0);
  EXPECT_EQ(fresh["lines"], json({"after the clear"}));
  EXPECT_EQ(fresh["cleared"], after["cleared"]);
}

// A route whose handler throws answers a plain 500: the exception's text
// goes to the error log, never into the answer.
TEST(WebConsoleRoutes, AFailingRouteAnswersAPlainErrorAndLogsWhatFailed) {
  RegisterConsoleRoute({"POST", "/api/test/throws", [](const std::string&, const std::string&) -> TConsoleReply {
                          throw std::runtime_error("secret detail /srv/quarn/QuarnDB.sqlite");
                        }});
  test::CaptureLog log;
  TConsoleRig rig(kTestRequestDeadline);
  auto [st, body] = test::LoopbackHttp(rig.port, "POST", "/api/test/throws", rig.token, "{}");
  EXPECT_EQ(st, 500);
  EXPECT_EQ(body.find("secret"), std::string::npos) << body;
  EXPECT_EQ(nlohmann::json::parse(body, nullptr, false).value("error", ""), "internal error") << body;
  EXPECT_TRUE(log.Contains("/api/test/throws failed: secret detail", TLogChannel::Error));
}

TEST(WebConsoleRoutes, ARequestTheBusyMainThreadNeverTookUpIsWithdrawnAndOneItBeganIsAnswered) {
  // The route stays registered after the test: it owns what it counts.
  auto runsOwned = std::make_shared<std::atomic<int>>(0);
  auto slowOwned = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int>& runs = *runsOwned;
  std::atomic<bool>& slow = *slowOwned;
  RegisterConsoleRoute({"POST", "/api/test/withdraw", [runsOwned, slowOwned](const std::string&, const std::string&) {
                          ++*runsOwned;
                          if (slowOwned->load()) {
                            // Runs well past the start wait once begun.
                            const auto until = std::chrono::steady_clock::now() + 3 * kTestStartWait;
                            while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
                          }
                          return TConsoleReply{200, R"({"ok":true})"};
                        }});
  test::TempDir dir;
  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    console.SetRouteStartWait(kTestStartWait);
    const int port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    std::thread runner([&] { loop.Run(); });
    std::string token;
    std::ifstream(tokenFile) >> token;

    // The main thread held by other work: the request is withdrawn.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    loop.Post([released, &held] {
      held.set_value();
      released.wait();
    });
    held.get_future().wait();
    auto [st, body] = test::LoopbackHttp(port, "POST", "/api/test/withdraw", token, "{}");
    EXPECT_EQ(st, 503) << body;
    release.set_value();
    // Once the thread is free, the withdrawn request stays undone.
    std::promise<void> drained;
    loop.Post([&drained] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(runs.load(), 0);

    // Begun, it is answered even when it runs past the start wait.
    slow = true;
    auto [st2, body2] = test::LoopbackHttp(port, "POST", "/api/test/withdraw", token, "{}");
    EXPECT_EQ(st2, 200) << body2;
    EXPECT_EQ(runs.load(), 1);

    console.Stop();
    loop.Quit(0);
    runner.join();
  }
}

// Once the main loop has quit (the server stops), a form request or a
// command is never run: it is answered at once that the server stops,
// never after the start wait, which is long here (a browser left open
// keeps polling). Tasks still queued when the loop leaves are dropped, so
// that a request waiting on one is answered so too.
TEST(WebConsoleRoutes, RequestsAfterTheMainLoopQuitAreAnsweredAtOnceThatTheServerStops) {
  auto runsOwned = std::make_shared<std::atomic<int>>(0);
  RegisterConsoleRoute({"POST", "/api/test/stopping", [runsOwned](const std::string&, const std::string&) {
                          ++*runsOwned;
                          return TConsoleReply{200, R"({"ok":true})"};
                        }});
  test::TempDir dir;
  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    console.SetRouteStartWait(std::chrono::hours(1));
    const int port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    std::string token;
    std::ifstream(tokenFile) >> token;
    // A task queued before the quit is dropped when the loop leaves.
    bool dropped = false;
    {
      auto mark = std::shared_ptr<bool>(&dropped, [](bool* d) { *d = true; });
      EXPECT_TRUE(loop.Post([mark] {}));
    }
    loop.Quit(0);
    EXPECT_FALSE(loop.Post([] {}));
    loop.Run();
    EXPECT_TRUE(dropped);
    const auto [st, body] = test::LoopbackHttp(port, "POST", "/api/test/stopping", token, "{}");
    EXPECT_EQ(st, 503) << body;
    EXPECT_EQ(nlohmann::json::parse(body)["error"], "服务器正在停止: 没有执行");
    const auto [cst, cbody] = test::LoopbackHttp(port, "POST", "/api/command", token, R"({"command":"clearlog"})");
    EXPECT_EQ(cst, 503) << cbody;
    EXPECT_EQ(nlohmann::json::parse(cbody)["message"], "服务器正在停止: 没有执行");
    EXPECT_EQ(runsOwned->load(), 0);
    console.Stop();
  }
}

// Every answer forbids framing by another page and sending the console's
// address on: a page, an endpoint, a refusal for the token, for the host, a
// path nobody serves. No answer sets a cookie, and the token in a cookie is
// refused.
TEST(WebConsoleRoutes, EveryAnswerForbidsFramesAndReferrersAndNoneSetsACookie) {
  TConsoleRig rig(std::chrono::seconds(10));
  const std::map<std::string, std::string> bearer{{"Authorization", "Bearer " + rig.token}};
  auto header = [](const test::HttpReply& r, const std::string& name) {
    std::vector<std::string> found;
    std::istringstream in(r.headers);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.size() > name.size() && strncasecmp(l.c_str(), name.c_str(), name.size()) == 0 && l[name.size()] == ':')
        found.push_back(l.substr(name.size() + 2));
    }
    return found;
  };
  const struct {
    const char* path;
    std::map<std::string, std::string> headers;
    int status;
  } asks[] = {
      {"/", {}, 200},
      {"/?token=x", {}, 200},
      {"/api/status", bearer, 200},
      {"/api/status", {}, 401},
      {"/api/status", {{"Host", "evil.example:80"}}, 403},
      {"/nothing-here", bearer, 404},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.path);
    const test::HttpReply r = test::HttpRequest(rig.port, "GET", a.path, a.headers);
    EXPECT_EQ(r.status, a.status) << r.body;
    EXPECT_EQ(header(r, "Content-Security-Policy"),
              std::vector<std::string>{"default-src 'self' 'unsafe-inline'; frame-ancestors 'none'"});
    EXPECT_EQ(header(r, "X-Frame-Options"), std::vector<std::string>{"DENY"});
    EXPECT_EQ(header(r, "Referrer-Policy"), std::vector<std::string>{"no-referrer"});
    EXPECT_TRUE(header(r, "Set-Cookie").empty());
  }
  // The menu's commands name the main window's menu they sit in: the two
  // "参数设置" (the settings reload and the game form) stand apart.
  const nlohmann::json menu = nlohmann::json::parse(test::HttpRequest(rig.port, "GET", "/api/menu", bearer).body);
  std::map<std::string, std::string> menuOf;
  for (const auto& e : menu) menuOf[e["id"].get<std::string>()] = e.value("menu", "");
  EXPECT_EQ(menuOf["start"], "控制");
  EXPECT_EQ(menuOf["exit"], "控制");
  EXPECT_EQ(menuOf["reload-conf"], "控制 › 重新加载");
  EXPECT_EQ(menuOf["reload-luacond"], "控制 › 重新加载");
  const std::string cookie = "quarn_console_" + std::to_string(rig.port) + "=" + rig.token;
  EXPECT_EQ(test::HttpRequest(rig.port, "GET", "/api/status", {{"Cookie", cookie}}).status, 401);
  EXPECT_EQ(test::HttpRequest(rig.port, "POST", "/api/command",
                              {{"Cookie", cookie},
                               {"Origin", "http://127.0.0.1:" + std::to_string(rig.port)},
                               {"Content-Type", "application/json"}},
                              R"({"command":"clearlog"})")
                .status,
            401);
}

}  // namespace
}  // namespace quarn
