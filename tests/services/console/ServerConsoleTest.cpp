// The back-office console over real loopback sockets: the listener with a
// test client, requests served on a real main-window loop, a world double
// behind the handlers. The transport table, each own answer as GBK bytes,
// the access rules and the masking of secrets in the logs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/startup/MainWindowLoop.h"
#include "foundation/TextCoding.h"
#include "services/console/ServerConsole.h"
#include "support/CaptureLog.h"
#include "support/ConsoleClient.h"
#include "support/FakeClock.h"
#include "support/LoopbackSockets.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::ConsoleAsk;
using test::ConsoleClient;
using test::ConsoleReply;
using test::ConsoleWithSecret;

constexpr const char* kSecret = "test-console-secret";

class ConsoleWorldDouble final : public IConsoleWorld {
 public:
  bool FindPlayer(const std::string& sUserID, TConsolePlayer& out) override {
    if (sUserID != "r1") return false;
    out = Player();
    return true;
  }
  bool FindPlayerByToken(const std::string& sToken, TConsolePlayer& out) override {
    if (sToken != "TOKEN-42") return false;
    out = Player();
    return true;
  }
  std::int32_t LineCount() override { return 37; }
  void KickPlayer(const std::string& sUserID) override { Note("kick " + sUserID); }
  bool BindWeChat(const std::string& sUserID, const std::string& code, const std::string& openid,
                  const std::string& nick, const std::string& type) override {
    if (sUserID != "r1") return false;
    Note("wechat " + code + " " + openid + " " + nick + " " + type);
    return true;
  }
  void AddAtt(const std::string& sUserID, std::vector<std::pair<std::int64_t, std::int64_t>> att) override {
    std::string s = "att " + sUserID;
    for (auto& [id, v] : att) s += " " + std::to_string(id) + "=" + std::to_string(v);
    Note(s);
  }
  void PayNotice(std::int32_t ident, const std::string& sRoleId) override {
    Note("pay " + std::to_string(ident) + " " + sRoleId);
  }
  void ReChargeConfig() override { Note("recharge config"); }
  void PostDbThread(std::int32_t ident) override { Note("db " + std::to_string(ident)); }
  std::string ServerName() override { return "测试区"; }
  std::string ProgramDir() override { return dir; }
  bool HandleCommandLater(const std::string& text, TConsoleReply reply) override {
    if (later) return later(text, std::move(reply));
    if (!commands) return false;
    Note("command " + text);
    if (onCommand) onCommand();
    reply(R"({"state":1,"data":"done"})");
    return true;
  }
  std::optional<bool> ReloadGiftList() override {
    if (!gifts) return std::nullopt;
    return giftStarted;
  }

  std::vector<std::string> Notes() {
    std::lock_guard<std::mutex> g(mu);
    return notes;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mu);
    notes.clear();
  }

  std::string dir;
  std::function<void()> onCommand;  // runs inside the request
  // A command set that answers later (set: used in place of the answer at once).
  std::function<bool(const std::string&, TConsoleReply)> later;
  bool commands = true;
  bool gifts = false;
  bool giftStarted = true;

 private:
  static TConsolePlayer Player() { return {"r1", "战士", "acc1", "TOKEN-42"}; }
  void Note(std::string s) {
    std::lock_guard<std::mutex> g(mu);
    notes.push_back(std::move(s));
  }
  std::mutex mu;
  std::vector<std::string> notes;
};

class ServerConsoleTest : public ::testing::Test {
 protected:
  ServerConsoleTest() {
    world.dir = dir.path().string();
    main = std::thread([this] { loop.Run(); });
    console = std::make_unique<TServerConsole>(world, [this](std::function<void()> fn) { loop.Post(std::move(fn)); });
  }
  ~ServerConsoleTest() override {
    console.reset();
    loop.Quit();
    main.join();
  }
  std::uint16_t Listen() {
    if (console->Secret.empty()) console->Secret = kSecret;
    EXPECT_TRUE(console->StartAt(0));
    return console->BoundPort();
  }
  // A request as the back-office agent sends it: with the secret.
  ConsoleReply Ask(const std::string& gbk) { return ConsoleAsk(console->BoundPort(), {ConsoleWithSecret(gbk, kSecret)}); }

  test::TempDir dir;
  ConsoleWorldDouble world;
  TMainWindowLoop loop;
  std::thread main;
  std::unique_ptr<TServerConsole> console;
};

TEST_F(ServerConsoleTest, NoListenerForAPortOfZeroOrLess) {
  console->Secret = kSecret;
  for (int port : {0, -1}) {
    console->Port = port;
    EXPECT_FALSE(console->Start()) << port;
    EXPECT_FALSE(console->Active());
  }
}

// Without a secret the listener never opens: a local process would
// otherwise act as the operator. The error line says how to set one.
TEST_F(ServerConsoleTest, NoListenerWithoutASecret) {
  test::CaptureLog log;
  EXPECT_FALSE(console->StartAt(0));
  EXPECT_FALSE(console->Active());
  EXPECT_EQ(console->LastError(), "no console secret");
  EXPECT_TRUE(log.Contains("\"ConsoleSecret\""));
  // Served by hand, a request is refused as well.
  bool deferred = false;
  EXPECT_EQ(console->Serve(R"({"msgid":2008,"secret":""})", "peer", nullptr, deferred), std::nullopt);
}

// How a request travels: its segments, the answer, the close.
TEST_F(ServerConsoleTest, TransportTable) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  const std::string big = "{\"msgid\":2008,\"x\":\"" + std::string(kConsoleMaxRequest, 'a') + "\"}";
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    int pauseMs;
    bool halfClose;
    std::string answer;  // expected bytes; empty: closed unanswered
  } cases[] = {
      {"one segment", {R"({"msgid":2008})"}, 0, false, "37"},
      {"three segments with pauses", {R"({"msg)", R"(id":20)", R"(08})"}, 150, false, "37"},
      {"half-close ends the request", {R"({"msgid" : 2008 })"}, 0, true, "37"},
      {"over 64 KiB", {big}, 0, false, ""},
      {"bad JSON", {R"({"msgid":2008,})"}, 0, true, ""},
      {"not JSON at all", {"GET / HTTP/1.1\r\nHost: x\r\n\r\n"}, 0, false, ""},
      {"no msgid", {R"({"roleid":"r1"})"}, 0, false, ""},
      {"msgid 0", {R"({"msgid":0})"}, 0, false, ""},
      {"msgid 2002 has no handler", {R"({"msgid":2002})"}, 0, false, ""},
      {"msgid 2135 is past the family", {R"({"msgid":2135})"}, 0, false, ""},
      {"msgid not a whole number", {R"({"msgid":"2008x"})"}, 0, false, ""},
      {"an array", {R"([{"msgid":2008}])"}, 0, true, ""},
      {"nothing, then a close", {""}, 0, true, ""},
  };
  for (Case& c : cases) {
    c.segments[0] = ConsoleWithSecret(c.segments[0], kSecret);
    const ConsoleReply r = ConsoleAsk(port, c.segments, std::chrono::milliseconds(c.pauseMs), c.halfClose);
    EXPECT_TRUE(r.closed) << c.name;
    EXPECT_EQ(r.bytes, c.answer) << c.name;
  }
}

TEST_F(ServerConsoleTest, RequestStalledPastThreeSecondsIsClosedUnanswered) {
  test::CaptureLog log;
  const std::uint16_t port = Listen();
  console->ServerBegin();
  const ConsoleReply r = ConsoleAsk(port, {R"({"msgid":20)"});  // waits for the server's close
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(r.bytes, "");
  EXPECT_TRUE(log.Contains("后台错误，数据为空或超时未收到数据!", TLogChannel::Data));
}

// The online count is closed unanswered until ServerBegin, however it is
// spaced; every other request is served meanwhile.
TEST_F(ServerConsoleTest, LineCountWaitsForServerBegin) {
  Listen();
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "");
  EXPECT_EQ(Ask(R"({ "msgid" : 2008 })").bytes, "");
  EXPECT_EQ(Ask(R"({"msgid":2006})").bytes, "1");
  console->ServerBegin();
  EXPECT_EQ(Ask(R"({ "msgid" : 2008 })").bytes, "37");
  console->StopEX();
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "");
}

TEST_F(ServerConsoleTest, SecretMissingOrWrongIsClosedUnanswered) {
  test::CaptureLog log;
  console->Secret = "s3cr3t";
  const std::uint16_t port = Listen();
  console->ServerBegin();
  for (const char* req : {R"({"msgid":2008})", R"({"msgid":2008,"secret":"s3cr3x"})", R"({"msgid":2008,"secret":"s3cr3"})",
                          R"({"msgid":2008,"secret":["s3cr3t"]})", R"({"msgid":2008,"Secret":"s3cr3t"})"})
    EXPECT_EQ(ConsoleAsk(port, {req}).bytes, "") << req;
  EXPECT_EQ(ConsoleAsk(port, {R"({"msgid":2008,"secret":"s3cr3t"})"}).bytes, "37");
  // One log line a minute for the refused ones: their length and peer,
  // never their text.
  std::size_t refused = 0;
  for (const auto& l : log.Lines()) {
    refused += l.text.find("refused, 14 bytes from 127.0.0.1:") != std::string::npos;
    if (l.text.find("refused") != std::string::npos) EXPECT_EQ(l.text.find("msgid"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("s3cr3"), std::string::npos) << l.text;
  }
  EXPECT_EQ(refused, 1u);
}

// Idle connections need no secret: at the cap they go first, the one that
// has waited longest once it has waited its grace, and every one of them
// soon after its accept; a connection that has begun its request keeps its
// place however many idle ones come after it, and is served.
TEST_F(ServerConsoleTest, AtTheCapIdleConnectionsGoFirstAndABegunRequestKeepsItsPlace) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  std::vector<int> idle;
  for (std::size_t i = 0; i < kConsoleMaxConnections; ++i) {
    const int fd = test::OpenLoopbackConnection(port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  ConsoleClient begun(port);
  ASSERT_TRUE(begun.Connected());
  const std::string request = ConsoleWithSecret(R"({"msgid":2008})", kSecret);
  begun.Send(request.substr(0, 10));
  for (std::size_t i = 0; i < kConsoleMaxConnections; ++i) {
    const int fd = test::OpenLoopbackConnection(port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  // Every idle one of the first batch, and some of the second, have gone
  // for the newcomers before the rest of the request is sent.
  EXPECT_TRUE(test::ClosedByPeerWithin(idle[kConsoleMaxConnections - 1], 30'000));
  EXPECT_TRUE(test::ClosedByPeerWithin(idle[kConsoleMaxConnections + 3], 30'000));
  begun.Send(request.substr(10));
  EXPECT_EQ(begun.ReadAll().bytes, "37");
  for (std::size_t i = 0; i < idle.size(); ++i)
    EXPECT_TRUE(test::ClosedByPeerWithin(idle[i], 30'000)) << "connection " << i;
  for (int fd : idle) ::close(fd);
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "37");
}

// A local process keeps opening idle connections, two thousand a second;
// the agent's requests, whose client waits a few milliseconds after its
// connect before it sends, are all answered.
TEST_F(ServerConsoleTest, UnderAnIdleFloodRequestsSentAFewMillisecondsLateAreAnswered) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    std::deque<int> open;
    while (flooding.load()) {
      const int fd = test::OpenLoopbackConnection(port);
      if (fd >= 0) open.push_back(fd);
      if (open.size() > 3 * kConsoleMaxConnections || (fd < 0 && !open.empty())) {
        ::close(open.front());
        open.pop_front();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (int fd : open) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flood holds the cap
  const std::string request = ConsoleWithSecret(R"({"msgid":2008})", kSecret);
  std::vector<std::future<std::string>> answers;
  for (int waitMs : {5, 5, 5, 5, 5, 50, 50, 50, 50, 50})
    answers.push_back(std::async(std::launch::async, [&, waitMs] {
      ConsoleClient c(port);
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
      c.Send(request);
      return c.ReadAll().bytes;
    }));
  int answered = 0;
  for (auto& a : answers) answered += a.get() == "37";
  flooding = false;
  flood.join();
  EXPECT_EQ(answered, 10);
}

// How long the platform's requests below wait for their answers: far beyond
// what the console takes, far below what a stalled listener would.
constexpr std::chrono::seconds kPlatformAnswerWait{10};

// The descriptors a test opens at most: the soft limit raised towards the
// hard one when it is lower.
std::size_t RaiseDescriptorLimit(std::size_t wanted) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
  if (lim.rlim_cur < wanted) {
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, wanted);
    ::setrlimit(RLIMIT_NOFILE, &lim);
    ::getrlimit(RLIMIT_NOFILE, &lim);
  }
  return lim.rlim_cur;
}

// The platform's requests, sent at once from 127.0.0.1: how many were answered.
int PlatformAnswers(std::uint16_t port, int count) {
  const std::string request = ConsoleWithSecret(R"({"msgid":2008})", kSecret);
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < count; ++i)
    answers.push_back(std::async(std::launch::async, [&] {
      ConsoleClient c(port, kPlatformAnswerWait);
      c.Send(request);
      return c.ReadAll().bytes;
    }));
  int answered = 0;
  for (auto& a : answers) answered += a.get() == "37";
  return answered;
}

// A local process opens idle connections far faster than a listener that
// waits out a grace at the cap takes them (the kernel's queue holds them
// all), and keeps them open: the listener takes them as they come, the idle
// ones that waited longest going for the newcomers, and the platform's
// requests behind them are all answered.
TEST_F(ServerConsoleTest, UnderAFloodOfIdleConnectionsKeptOpenThePlatformIsAnswered) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  constexpr std::size_t kFlood = 2500;
  ASSERT_GE(RaiseDescriptorLimit(kFlood + 512), kFlood + 512);
  std::vector<int> flood;
  for (std::size_t i = 0; i < kFlood; ++i) {
    const int fd = test::OpenLoopbackConnection(port);
    ASSERT_GE(fd, 0) << i;
    flood.push_back(fd);
  }
  EXPECT_EQ(PlatformAnswers(port, 8), 8);
  for (int fd : flood) ::close(fd);
}

// Connections from another local address that each send part of a request
// and stall, more than the console keeps open: for each newcomer the one
// that stalled longest of the address holding the most places goes, so the
// listener never stops and the platform's new requests are answered; a
// request begun before them from another address keeps its place and is
// served too.
TEST_F(ServerConsoleTest, StalledRequestsGoOldestFirstFromTheSourceHoldingTheMost) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  constexpr std::size_t kFlood = kConsoleMaxOpenConnections + 64;
  ASSERT_GE(RaiseDescriptorLimit(kFlood + 512), kFlood + 512);
  const std::string request = ConsoleWithSecret(R"({"msgid":2008})", kSecret);
  ConsoleClient begun(port, kPlatformAnswerWait);
  ASSERT_TRUE(begun.Connected());
  begun.Send(request.substr(0, 10));
  std::vector<std::unique_ptr<ConsoleClient>> flood;
  for (std::size_t i = 0; i < kFlood; ++i) {
    flood.push_back(std::make_unique<ConsoleClient>(port, kPlatformAnswerWait, "127.0.0.2"));
    ASSERT_TRUE(flood.back()->Connected()) << i;
    flood.back()->Send(R"({"msgid":)");
  }
  begun.Send(request.substr(10));
  EXPECT_EQ(begun.ReadAll().bytes, "37");
  EXPECT_EQ(PlatformAnswers(port, 4), 4);
  // The oldest stalled ones made room.
  EXPECT_EQ(flood.front()->ReadAll().bytes, "");
}

// With no descriptor left, accept fails again at once for as long as it
// lasts: the listener pauses between tries and logs it once, instead of
// spinning a core and writing thousands of lines; it serves again once
// descriptors are free.
TEST_F(ServerConsoleTest, FailedAcceptsPauseAndAreLoggedOnce) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  // A request and a refused connection first, so that the console's
  // thread has run its paths once: the sanitizers' runtime checks a type
  // the first time it meets it, and needs a descriptor to do so.
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "37");
  EXPECT_EQ(ConsoleAsk(port, {"x"}).bytes, "");
  test::CaptureLog log;
  test::DescriptorLimit limit(12);
  ASSERT_TRUE(limit.Lowered());
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    const int fd = test::OpenLoopbackConnection(port);
    if (fd < 0) break;
    idle.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::size_t failed = 0;
  for (const auto& l : log.Lines()) failed += l.text.find("accept failed") != std::string::npos;
  for (int fd : idle) ::close(fd);
  limit.Restore();
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "37");
}

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A request nested deeper than the bound is refused before anything walks
// it, and the console serves on. 30,000 levels in 60 KB once ended the
// process, secret or not.
TEST_F(ServerConsoleTest, DeepNestingIsRefusedAndTheConsoleServesOn) {
  test::CaptureLog log;
  const std::uint16_t port = Listen();
  console->ServerBegin();
  const std::string deep = "{\"a\":" + Nested(29999) + "}";
  struct Case {
    const char* name;
    std::string request;
    std::string answer;
  } cases[] = {
      {"30,000 levels", deep, ""},
      {"30,000 levels with the secret", ConsoleWithSecret(deep, kSecret), ""},
      {"at the bound", ConsoleWithSecret("{\"msgid\":2008,\"a\":" + Nested(kConsoleMaxDepth - 1) + "}", kSecret), "37"},
      {"one past the bound", ConsoleWithSecret("{\"msgid\":2008,\"a\":" + Nested(kConsoleMaxDepth) + "}", kSecret), ""},
      {"brackets in a text do not count",
       ConsoleWithSecret("{\"msgid\":2008,\"a\":\"" + std::string(100, '[') + "\\\"[{\"}", kSecret), "37"},
  };
  for (const Case& c : cases) {
    const ConsoleReply r = ConsoleAsk(port, {c.request});
    EXPECT_TRUE(r.closed) << c.name;
    EXPECT_EQ(r.bytes, c.answer) << c.name;
  }
  EXPECT_EQ(Ask(R"({"msgid":2008})").bytes, "37");
  // Refused as soon as the nesting passed the bound: the line gives the
  // bytes read by then and the peer.
  std::size_t refusals = 0;
  for (const auto& l : log.Lines())
    refusals += l.text.find("back-office console: refused, ") != std::string::npos &&
                l.text.find(" bytes from 127.0.0.1:") != std::string::npos &&
                l.text.find(": nested too deep") != std::string::npos;
  EXPECT_GE(refusals, 1u);
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find(std::string(1000, '[')), std::string::npos) << l.text.substr(0, 200);
}

// The main window's half refuses the same, whatever reaches it, and logs
// a refusal by length and peer only, once a minute with the count of the
// ones left out.
TEST(ServerConsoleRefusals, LoggedByLengthAndPeerOnceAMinute) {
  test::FakeClock clock;
  test::CaptureLog log;
  ConsoleWorldDouble world;
  auto console = std::make_unique<TServerConsole>(world, [](std::function<void()> fn) { fn(); });
  console->Secret = kSecret;
  const std::string deep = ConsoleWithSecret("{\"msgid\":2008,\"a\":" + Nested(29999) + "}", kSecret);
  bool deferred = false;
  auto serve = [&](const std::string& text) { return console->Serve(text, "127.0.0.1:4000", nullptr, deferred); };
  EXPECT_EQ(serve(deep), std::nullopt);
  for (const char* other : {"not json", R"({"msgid":2008})", R"({"msgid":2008,"secret":"wrong"})", "[1]"})
    EXPECT_EQ(serve(other), std::nullopt) << other;
  auto refusals = [&] {
    std::vector<std::string> out;
    for (const auto& l : log.Lines())
      if (l.text.find("refused") != std::string::npos) out.push_back(l.text);
    return out;
  };
  ASSERT_EQ(refusals().size(), 1u);
  EXPECT_NE(refusals()[0].find("back-office console: refused, " + std::to_string(deep.size()) +
                               " bytes from 127.0.0.1:4000: nested too deep"),
            std::string::npos)
      << refusals()[0];
  clock.Advance(kConsoleRefusedLogGapMs);
  const std::string noSecret = R"({"msgid":2008,"sToken":"TOKEN-42"})";
  EXPECT_EQ(serve(noSecret), std::nullopt);
  ASSERT_EQ(refusals().size(), 2u);
  EXPECT_NE(refusals()[1].find("refused, " + std::to_string(noSecret.size()) +
                               " bytes from 127.0.0.1:4000: secret missing or wrong (4 more since the last line)"),
            std::string::npos)
      << refusals()[1];
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("TOKEN-42"), std::string::npos) << l.text;
  // Nothing else walks such a text either.
  EXPECT_EQ(console->ProcessCommand(deep), "");
  EXPECT_EQ(MaskConsoleText(deep), "(" + std::to_string(deep.size()) + " bytes)");
  console->ServerBegin();
  EXPECT_EQ(serve(ConsoleWithSecret(R"({"msgid":2008})", kSecret)), std::optional<std::string>("37"));
}

TEST(ConsoleJsonDepthTest, Table) {
  struct Case {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"x", 0},
      {"{}", 1},
      {R"({"a":[1,{"b":[]}],"c":{}})", 4},
      {R"({"a":"[[[{{{"})", 1},
      {R"({"a":"\"[[","b":[]})", 2},
      {R"({"a":"\\","b":[[]]})", 3},
      {"]]]{", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleJsonDepth(c.text, 100), c.depth) << c.text;
  // The scan stops once past the limit.
  EXPECT_EQ(ConsoleJsonDepth(std::string(100000, '['), kConsoleMaxDepth), kConsoleMaxDepth + 1);
}

// The secret the server keeps for itself: made once, private to its user,
// kept across starts; a file that others could read or that holds no
// secret is replaced, a symbolic link is never followed.
TEST(ConsoleSecretFileTest, MadePrivateKeptAndReplacedWhenUnsafe) {
  namespace fs = std::filesystem;
  test::CaptureLog log;
  test::TempDir d;
  const std::string path = (d.path() / kConsoleSecretFile).string();
  auto isSecret = [](const std::string& s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  auto privateFile = [&] {
    return fs::is_regular_file(fs::symlink_status(path)) && fs::status(path).permissions() == fs::perms(0600);
  };
  const std::string first = ConsoleSecretFromFile(path);
  EXPECT_TRUE(isSecret(first)) << first;
  EXPECT_TRUE(privateFile());
  EXPECT_EQ(d.Read(kConsoleSecretFile), first + "\n");
  EXPECT_EQ(ConsoleSecretFromFile(path), first);  // the next start keeps it

  fs::permissions(path, fs::perms(0644));
  const std::string second = ConsoleSecretFromFile(path);
  EXPECT_TRUE(isSecret(second));
  EXPECT_NE(second, first);
  EXPECT_TRUE(privateFile());

  d.Write(kConsoleSecretFile, "short\n");
  fs::permissions(path, fs::perms(0600));
  const std::string third = ConsoleSecretFromFile(path);
  EXPECT_TRUE(isSecret(third));
  EXPECT_NE(third, second);

  d.Write("elsewhere.txt", first + "\n");
  fs::permissions(d.path() / "elsewhere.txt", fs::perms(0600));
  fs::remove(path);
  fs::create_symlink(d.path() / "elsewhere.txt", path);
  const std::string fourth = ConsoleSecretFromFile(path);
  EXPECT_NE(fourth, first);
  EXPECT_TRUE(privateFile());
  EXPECT_EQ(d.Read("elsewhere.txt"), first + "\n");

  // No place for the file: no secret, and the error line says how to set one.
  d.Write("afile", "x");
  EXPECT_EQ(ConsoleSecretFromFile((d.path() / "afile" / kConsoleSecretFile).string()), "");
  EXPECT_TRUE(log.Contains("Set \"ConsoleSecret\""));
  for (const auto& l : log.Lines())
    for (const std::string& s : {first, second, third, fourth}) EXPECT_EQ(l.text.find(s), std::string::npos) << l.text;
}

TEST_F(ServerConsoleTest, StopMidRequestClosesTheConnection) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  ConsoleClient c(port);
  ASSERT_TRUE(c.Connected());
  c.Send(R"({"msgid":20)");  // half a request
  console->Stop();
  const ConsoleReply r = c.ReadAll();
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(r.bytes, "");
  EXPECT_FALSE(console->Active());
}

// A request whose command stops the console (a server stop run from the
// back office) ends with the connection closed; nothing waits on itself.
TEST_F(ServerConsoleTest, RequestThatStopsTheConsoleCompletes) {
  const std::uint16_t port = Listen();
  console->ServerBegin();
  world.onCommand = [this] { console->Stop(); };
  const ConsoleReply r = ConsoleAsk(port, {ConsoleWithSecret(R"({"msgid":2003,"on":0,"command":"stop"})", kSecret)});
  EXPECT_TRUE(r.closed);
  EXPECT_FALSE(console->Active());
  EXPECT_EQ(world.Notes().size(), 1u);
}

// Each own request's answer as the GBK bytes on the wire.
TEST_F(ServerConsoleTest, OwnAnswersAreGbkBytes) {
  Listen();
  console->ServerBegin();
  // "不在线" in GBK, byte for byte.
  EXPECT_EQ(Ask(Utf8ToGbk(R"({"msgid":2028,"rolename":"nobody"})")).bytes,
            "{\"state\":0,\"msg\":\"\xB2\xBB\xD4\xDA\xCF\xDF\"}");
  struct Case {
    std::string request;  // UTF-8; sent as GBK
    std::string answer;   // UTF-8; expected as GBK
    std::vector<std::string> notes;
  } cases[] = {
      {R"({"msgid":2001,"roleid":"r1"})", "1", {"pay 1050 r1"}},
      {R"({"msgid":2001,"roleid":"r2"})", "1", {}},
      {R"({"msgid":2001})", "", {}},
      {R"({"msgid":2020,"roleid":"r1"})", "1", {"pay 1090 r1"}},
      {R"({"msgid":2020,"roleid":""})", "", {}},
      {R"({"msgid":2006})", "1", {"recharge config"}},
      {R"({"msgid":2008})", "37", {}},
      {R"({"msgid":2009,"userid":"r1","code":"c","openid":"o","nickname":"昵称","type":"t"})",
       R"({"state":1,"msg":"ok"})",
       {"wechat c o 昵称 t"}},
      {R"({"msgid":2009,"userid":"r1","code":"c","openid":"o"})", R"({"state":0,"msg":"ok"})", {}},
      {R"({"msgid":2009,"userid":"r2","code":"c","openid":"o","nickname":"n"})", R"({"state":0,"msg":"ok"})", {}},
      {R"({"msgid":2015,"sUserID":"r1","note":"x"})", R"({"state":1,"msg":"执行成功！"})", {"kick r1"}},
      {R"({"msgid":2015})", R"({"state":0,"msg":"参数异常或为空！"})", {}},
      {R"({"msgid":2017})", "", {}},
      {R"({"msgid":2024,"sUserID":"r1"})", "", {}},
      {R"({"msgid":2024})", R"({"state":0,"msg":"参数异常或为空！"})", {}},
      {R"({"msgid":2026})", "ok", {"db 4418"}},
      {R"({"msgid":2027,"userid":"r1","att":[{"id":3,"value":9000000000}]})", "", {"att r1 3=9000000000"}},
      {R"({"msgid":2027,"userid":"r1","att":[]})", "", {"att r1"}},
      // A fraction is refused, never cut: nothing of the request is applied.
      {R"({"msgid":2027,"userid":"r1","att":[{"id":3,"value":7},{"id":4,"value":2.5}]})",
       R"({"state":0,"msg":"\"value\" is not a whole number from -9223372036854775808 to 9223372036854775807"})",
       {}},
      {R"({"msgid":2134,"idx":1.5})",
       R"({"state":0,"msg":"\"idx\" is not a whole number from -9223372036854775808 to 9223372036854775807"})", {}},
      {R"({"msgid":2028,"rolename":"TOKEN-42"})",
       R"({"state":1,"sToken":"TOKEN-42","userid":"r1","gameId":"测试区","gameUid":"acc1","msg":"成功"})",
       {}},
      {R"({"msgid":2028,"rolename":""})", R"({"state":0,"msg":"rolename 无值!"})", {}},
      {R"({"msgid":2033})", "ok", {"db 4417"}},
      {R"({"msgid":2034,"Userid":"r1","VarName":"v","QuerID":"q","QuestType":1})", "ok", {}},
      {R"({"msgid":2134,"idx":0})", "NO", {}},
      {R"({"msgid":2005,"text":"hello"})", "", {}},
      {R"({"msgid":2012,"roleid":"r1"})", "", {}},
  };
  for (const Case& c : cases) {
    world.Clear();
    const ConsoleReply r = Ask(Utf8ToGbk(c.request));
    EXPECT_TRUE(r.closed) << c.request;
    EXPECT_EQ(r.bytes, Utf8ToGbk(c.answer)) << c.request;
    EXPECT_EQ(world.Notes(), c.notes) << c.request;
  }
}

// The command hand-off: "on" 0 goes straight on; otherwise a role is
// needed, online unless the command works for offline players.
TEST_F(ServerConsoleTest, CommandHandOff) {
  const std::string kOnRefused =
      R"({"state":0,"msg":"\"on\" is not a whole number from -9223372036854775808 to 9223372036854775807"})";
  struct Case {
    std::string request, answer;
    bool handed;
  } cases[] = {
      {R"({"msgid":2003,"on":0,"command":"gm_x"})", R"({"state":1,"data":"done"})", true},
      {R"({"msgid":2003,"on":1,"command":"gm_x"})", R"({"state":0,"msg":"rolename 无值!"})", false},
      {R"({"msgid":2003,"on":1,"rolename":"r2","command":"playerlv"})", R"({"state":1,"data":"done"})", true},
      {R"({"msgid":2003,"on":1,"rolename":"r2","command":"additem"})", R"({"state":0,"msg":"不在线"})", false},
      {R"({"msgid":2003,"on":1,"rolename":"r1","command":"additem"})", R"({"state":1,"data":"done"})", true},
      // Not a whole number in the 64-bit range (past it, a fraction, a
      // text that is no number): refused, nothing handed on.
      {R"({"msgid":2003,"on":1e300,"command":"gm_x"})", kOnRefused, false},
      {R"({"msgid":2003,"on":-1e300,"rolename":"r2","command":"additem"})", kOnRefused, false},
      {R"({"msgid":2003,"on":0.5,"command":"gm_x"})", kOnRefused, false},
      {R"({"msgid":2003,"on":"1x","rolename":"r1","command":"additem"})", kOnRefused, false},
  };
  for (const Case& c : cases) {
    world.Clear();
    EXPECT_EQ(console->ProcessCommand(c.request), c.answer) << c.request;
    EXPECT_EQ(world.Notes().size(), c.handed ? 1u : 0u) << c.request;
  }
  // Without the command set the request gets the empty answer.
  world.commands = false;
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2003,"on":0})"), "");
}

TEST_F(ServerConsoleTest, GiftListReloadOnceAtATime) {
  world.gifts = true;
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2017})"), "ok");
  world.giftStarted = false;
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2017})"), "");
}

TEST_F(ServerConsoleTest, StackRequestWritesTheFileBetweenRules) {
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2134,"idx":0})"), "NO");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2134,"idx":1234})"), "ok");
  // Asked again, the one file is replaced: requests never fill the disk.
  EXPECT_EQ(console->ProcessCommand(R"({"msgid":2134,"idx":99})"), "ok");
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_EQ(name.rfind("Stack", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  const std::string text = dir.Read(name);
  const std::string rule(58, '=');
  EXPECT_EQ(text.rfind(rule + "\r\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - rule.size() - 2), rule + "\r\n");
  EXPECT_NE(text.find("asked thread id 99"), std::string::npos);
}

// No log line holds a token, a secret or a password.
TEST_F(ServerConsoleTest, SecretsNeverReachTheLog) {
  test::CaptureLog log;
  Listen();
  console->ServerBegin();
  Ask(R"({"msgid":2028,"rolename":"TOKEN-42"})");
  Ask(R"({"msgid":2009,"userid":"r1","code":"c","openid":"o","nickname":"n","sToken":"TOKEN-42","password":"pw-99"})");
  console->ProcessCommand(R"({"msgid":2001,"roleid":"r1","sToken":"TOKEN-42"})");
  ASSERT_FALSE(log.Lines().empty());
  for (const auto& l : log.Lines()) {
    EXPECT_EQ(l.text.find("TOKEN-42"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("pw-99"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find(kSecret), std::string::npos) << l.text;
  }
}

TEST(ConsoleMaskTest, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"sToken":"abc","roleid":"r1"})", R"({"sToken":"***","roleid":"r1"})"},
      {R"({"a":{"QuarnDBPsw":"x","Gift_Key":"y"}})", R"({"a":{"QuarnDBPsw":"***","Gift_Key":"***"}})"},
      {R"({"msgid":2028,"rolename":"t"})", R"({"msgid":2028,"rolename":"***"})"},
      {R"({"msgid":2003,"rolename":"r1"})", R"({"msgid":2003,"rolename":"r1"})"},
      {"1", "1"},
      {R"(not json "sToken":"abc")", "(23 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskConsoleText(c.in), c.out) << c.in;
}

// A command answered later: the connection stays open until the answer,
// which may come from any thread; an empty answer closes it unanswered.
TEST_F(ServerConsoleTest, CommandAnsweredLaterKeepsTheConnectionOpen) {
  const std::uint16_t port = Listen();
  for (const std::string& answer : {std::string(R"({"state":1,"data":"晚些"})"), std::string()}) {
    std::promise<TConsoleReply> handed;
    world.later = [&](const std::string&, TConsoleReply reply) {
      handed.set_value(std::move(reply));
      return true;
    };
    ConsoleClient client(port);
    ASSERT_TRUE(client.Connected());
    client.Send(ConsoleWithSecret(R"({"msgid":2003,"on":0,"command":"money_query"})", kSecret));
    TConsoleReply reply = handed.get_future().get();
    std::thread other([&] { reply(answer); });
    const ConsoleReply got = client.ReadAll();
    other.join();
    EXPECT_TRUE(got.closed);
    EXPECT_EQ(got.bytes, Utf8ToGbk(answer));
  }
  world.later = nullptr;
}

}  // namespace
}  // namespace quarn
