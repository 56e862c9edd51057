// The built server program as a new user meets it: what the terminal says,
// a start that cannot listen fails, the sample world starts without an
// error line, and the console keeps its session over a page reload.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// A copy of sample/ with free ports, the settings private as the run
// command leaves them; the peers' ports lead nowhere.
struct FirstRunDir {
  test::TempDir dir;
  int gatePort = test::FreeTcpPort();
  int consolePort = test::FreeTcpPort();
  int dbPort = test::FreeTcpPort();
  int sessionPort = test::FreeTcpPort();
  FirstRunDir() {
    std::filesystem::copy(test::SourceDir() / "sample", dir.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    json setup = {{"Iocp-Service", {{"IOCPIpaddr", "127.0.0.1"}, {"IOCPPort", gatePort}}},
                  {"Server", {{"ServerName", "测试服"}, {"ServerId", 1}, {"KuafuServer", 0}}},
                  {"DGate-Service", {{"DataIpaddr", "127.0.0.1"}, {"DataPort", dbPort}}},
                  {"Ssid-Service", {{"SSIDIpaddr", "127.0.0.1"}, {"SSIDPort", sessionPort}}},
                  {"Console-Service", {{"ConsolePort", 0}}},
                  {"Web-Console", {{"WebConsolePort", consolePort}}}};
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((dir / "Setup.json").c_str(), 0600);
    ::chmod((dir / "!Setup.txt").c_str(), 0600);
  }
  std::filesystem::path Out() const { return dir / "stdout.txt"; }
  std::filesystem::path Err() const { return dir / "stderr.txt"; }
  std::string Read(const std::string& name) const { return dir.Read(name); }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // The lines of every log file of one channel ("error", "script" ...).
  std::vector<std::string> LogLines(const std::string& channel) const {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(dir / "Log")) return lines;
    for (auto& f : std::filesystem::directory_iterator(dir / "Log")) {
      if (f.path().filename().string().rfind(channel + "_", 0) != 0) continue;
      std::istringstream in(Read("Log/" + f.path().filename().string()));
      for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) lines.push_back(l);
      }
    }
    return lines;
  }
};

// Waits until the program's standard output holds `text` or it exits.
bool WaitForOutput(test::ServerProcess& server, const FirstRunDir& d, const std::string& text, int& exitCode,
                   bool& exited) {
  const auto until = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < until) {
    if (d.Read("stdout.txt").find(text) != std::string::npos) return true;
    if (server.WaitExit(exitCode, 50ms)) {
      exited = true;
      return d.Read("stdout.txt").find(text) != std::string::npos;
    }
  }
  return false;
}

// Holds a loopback port as a listening socket of this test.
struct TakenPort {
  int fd = -1;
  explicit TakenPort(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 4) == 0;
  }
  ~TakenPort() { ::close(fd); }
  bool ok = false;
};

// A start that cannot serve fails: the gate's or the console's port is
// taken, a table the world needs does not load, or the game database does
// not open. The reason reaches stderr, the exit code is 1, "started" is
// never said, no token is left behind, and (the sanitizers watching) the
// objects the start made are freed in a sound order.
TEST(ServerFirstRun, AStartThatCannotServeFails) {
  enum class Spoil { GatePort, ConsolePort, ItemTable, GameDb };
  struct Case {
    const char* name;
    Spoil spoil;
    std::vector<std::string> reasons;  // on stderr
  };
  const Case cases[] = {
      {"gate port taken", Spoil::GatePort,
       {"quarnserver: start failed: the gate listener cannot listen on 127.0.0.1:",
        // The listener's own line names the system's reason; the errors of
        // the start reach the terminal as they happen.
        "gate listener: cannot listen on 127.0.0.1:", "Address already in use"}},
      {"console port taken", Spoil::ConsolePort,
       {"quarnserver: start failed: web console: cannot listen on 127.0.0.1:", "\"WebConsolePort\": 0"}},
      {"item table missing", Spoil::ItemTable,
       {"quarnserver: start failed: the start ended early: a table the world needs did not load"}},
      // A folder where the database file belongs: the SQL worker never
      // connects, and the start ends before the service objects exist.
      {"game database does not open", Spoil::GameDb,
       {"quarnserver: start failed: the start ended early: 连接Quarn数据库出错"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirstRunDir d;
    std::unique_ptr<TakenPort> taken;
    if (c.spoil == Spoil::GatePort) taken = std::make_unique<TakenPort>(d.gatePort);
    if (c.spoil == Spoil::ConsolePort) taken = std::make_unique<TakenPort>(d.consolePort);
    if (taken) ASSERT_TRUE(taken->ok);
    if (c.spoil == Spoil::ItemTable) ASSERT_TRUE(std::filesystem::remove(d.dir / "Envir/Data/cfg_item.xls"));
    if (c.spoil == Spoil::GameDb) ASSERT_TRUE(std::filesystem::create_directory(d.dir / "QuarnDB.sqlite"));
    test::ServerProcess server(test::ServerBinary().string(), d.dir.path(), {}, d.Out(), d.Err());
    int exitCode = -1;
    ASSERT_TRUE(server.WaitExit(exitCode, 120s)) << "the server ran on after its start failed";
    EXPECT_EQ(exitCode, 1);
    const std::string err = d.Read("stderr.txt");
    for (const std::string& reason : c.reasons) EXPECT_NE(err.find(reason), std::string::npos) << reason << "\n" << err;
    // Once the service objects exist, the ordered stop ran.
    if (c.spoil != Spoil::ConsolePort && c.spoil != Spoil::GameDb) EXPECT_NE(d.Read("out.txt").find("] g_Logger"), std::string::npos);
    EXPECT_EQ(d.Read("stdout.txt").find("quarnserver started"), std::string::npos) << d.Read("stdout.txt");
    EXPECT_FALSE(d.Has("ConsoleToken.txt"));
  }
}

// The sample world starts clean: nothing in the error log but the absent
// peers, no failed load in the main window's log; the terminal names the
// peers play needs; the database file is private; the token goes with the
// console at the stop.
TEST(ServerFirstRun, TheSampleWorldStartsWithoutAnErrorLine) {
  FirstRunDir d;
  test::ServerProcess server(test::ServerBinary().string(), d.dir.path(), {}, d.Out(), d.Err());
  int exitCode = -1;
  bool exited = false;
  ASSERT_TRUE(WaitForOutput(server, d, "quarnserver started", exitCode, exited)) << d.Read("stderr.txt");
  ASSERT_FALSE(exited);
  ASSERT_TRUE(WaitForOutput(server, d, "does not ship", exitCode, exited));
  const std::string out = d.Read("stdout.txt");
  EXPECT_NE(out.find("gate listener on 127.0.0.1:" + std::to_string(d.gatePort)), std::string::npos) << out;
  EXPECT_NE(out.find("database server 127.0.0.1:" + std::to_string(d.dbPort)), std::string::npos) << out;
  EXPECT_NE(out.find("session server 127.0.0.1:" + std::to_string(d.sessionPort)), std::string::npos) << out;
  EXPECT_NE(out.find("http://127.0.0.1:" + std::to_string(d.consolePort) + "/"), std::string::npos) << out;
  EXPECT_TRUE(d.Has("ConsoleToken.txt"));

  struct stat st{};
  ASSERT_EQ(::stat((d.dir / "QuarnDB.sqlite").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  server.Signal(SIGTERM);
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(d.Has("ConsoleToken.txt")) << "the token outlived its console";

  // The error log holds the absent peers and the stop, nothing else.
  const char* expected[] = {"not connected to the database and session servers", "quarnserver: signal ",
                            "close of the server confirmed by signal", "close: waiting", "quarnserver stopped"};
  for (const std::string& line : d.LogLines("error")) {
    bool known = false;
    for (const char* e : expected) known = known || line.find(e) != std::string::npos;
    EXPECT_TRUE(known) << "error line at the sample's start: " << line;
  }
  // The main window's log (the script channel) and the debug log hold no
  // failed load.
  for (const char* channel : {"script", "debug"})
    for (const std::string& line : d.LogLines(channel))
      for (const char* mark : {"失败", "出错", "错误", "异常", "not found", "cannot"})
        EXPECT_EQ(line.find(mark), std::string::npos) << channel << " line at the sample's start: " << line;
  // The start's errors reached the terminal; a clean start has none.
  EXPECT_EQ(d.Read("stderr.txt"), "");
}

std::string FirstRunHeader(const test::HttpReply& r, const std::string& name) {
  std::istringstream in(r.headers);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > name.size() && strncasecmp(l.c_str(), name.c_str(), name.size()) == 0 && l[name.size()] == ':')
      return l.substr(name.size() + 2);
  }
  return {};
}

// The pages are static: served without the token, they take it from their
// address once and keep it in their tab, and send it as a header with every
// request; no answer sets a cookie and a cookie carries no session. The
// API's refusal says where the token file is.
TEST(ServerFirstRun, TheConsoleTakesItsTokenFromAHeaderOnly) {
  FirstRunDir d;
  test::ServerProcess server(test::ServerBinary().string(), d.dir.path(), {}, d.Out(), d.Err());
  int exitCode = -1;
  bool exited = false;
  ASSERT_TRUE(WaitForOutput(server, d, "quarnserver started", exitCode, exited)) << d.Read("stderr.txt");
  std::string token = d.Read("ConsoleToken.txt");
  while (!token.empty() && token.back() == '\n') token.pop_back();
  ASSERT_EQ(token.size(), 64u);
  const int port = d.consolePort;
  const std::string cookieName = "quarn_console_" + std::to_string(port);

  // The page: served as it is, with or without a token in the query; it
  // holds no token and sets no cookie.
  for (const std::string path : {std::string("/"), "/?token=" + token, "/?token=" + std::string(64, '0')}) {
    auto page = test::HttpRequest(port, "GET", path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(FirstRunHeader(page, "Set-Cookie"), "") << path;
    EXPECT_EQ(page.body.find(token), std::string::npos) << path;
    EXPECT_NE(FirstRunHeader(page, "Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find("sessionStorage"), std::string::npos);
  }
  auto refused = test::HttpRequest(port, "GET", "/api/status");
  EXPECT_EQ(refused.status, 401);
  EXPECT_NE(refused.body.find((d.dir.path() / "ConsoleToken.txt").lexically_normal().string()), std::string::npos)
      << refused.body;

  // The token as a header: the status view's links and players (the status
  // timer fills them every two seconds once the service runs).
  const std::map<std::string, std::string> bearer{{"Authorization", "Bearer " + token}};
  json sj = json::parse(test::HttpRequest(port, "GET", "/api/status", bearer).body, nullptr, false);
  ASSERT_FALSE(sj.is_discarded());
  for (int i = 0; i < 100 && !sj.contains("links"); ++i) {
    std::this_thread::sleep_for(100ms);
    sj = json::parse(test::HttpRequest(port, "GET", "/api/status", bearer).body, nullptr, false);
  }
  ASSERT_TRUE(sj.contains("links")) << sj.dump();
  EXPECT_EQ(sj["links"]["gateAddr"], "127.0.0.1:" + std::to_string(d.gatePort));
  EXPECT_FALSE(sj["links"]["databaseServer"].get<bool>());
  EXPECT_FALSE(sj["links"]["sessionServer"].get<bool>());
  EXPECT_EQ(sj["links"]["online"], 0);
  auto pages = test::HttpRequest(port, "GET", "/api/pages", bearer);
  EXPECT_NE(pages.body.find("\"/gamecmd\""), std::string::npos) << pages.body;

  // The token in a cookie, or in the query of an endpoint, is no session:
  // a read, and a command with the console's own Origin, are refused.
  const std::map<std::string, std::string> cookie{{"Cookie", "other=1; " + cookieName + "=" + token}};
  EXPECT_EQ(test::HttpRequest(port, "GET", "/api/status", cookie).status, 401);
  EXPECT_EQ(test::HttpRequest(port, "GET", "/api/status?token=" + token).status, 401);
  auto post = [&](std::map<std::string, std::string> h) {
    h["Content-Type"] = "application/json";
    h["Origin"] = "http://127.0.0.1:" + std::to_string(port);
    return test::HttpRequest(port, "POST", "/api/command", h, R"({"command":"reload-notice"})");
  };
  EXPECT_EQ(post(cookie).status, 401);
  auto done = post(bearer);
  EXPECT_EQ(done.status, 200) << done.body;
  // The reload answers with its outcome: the sample has both notice files.
  EXPECT_NE(done.body.find("\"ok\":true"), std::string::npos) << done.body;
  // A foreign Origin is refused whatever it carries.
  auto foreign = bearer;
  foreign["Origin"] = "http://127.0.0.1:" + std::to_string(port + 1);
  foreign["Content-Type"] = "application/json";
  EXPECT_EQ(test::HttpRequest(port, "POST", "/api/command", foreign, R"({"command":"reload-notice"})").status, 403);

  server.Signal(SIGTERM);
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace quarn
