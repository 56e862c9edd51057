// The built server program started and stopped as an operator would:
// launcher messages, gate port, web console, ordered stop, exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "foundation/wire/idents/LauncherIdents.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

struct ServerDir {
  test::TempDir dir;
  int gatePort = test::FreeTcpPort();
  int consolePort = test::FreeTcpPort();
  ServerDir() {
    // Database and session servers are absent: their ports lead nowhere.
    json setup = {{"Iocp-Service", {{"IOCPIpaddr", "127.0.0.1"}, {"IOCPPort", gatePort}}},
                  {"Server", {{"ServerName", "测试服"}, {"ServerId", 1}, {"KuafuServer", 0}}},
                  {"DGate-Service", {{"DataIpaddr", "127.0.0.1"}, {"DataPort", test::FreeTcpPort()}}},
                  {"Ssid-Service", {{"SSIDIpaddr", "127.0.0.1"}, {"SSIDPort", test::FreeTcpPort()}}},
                  {"Console-Service", {{"ConsolePort", 0}}},
                  {"Web-Console", {{"WebConsolePort", consolePort}}}};
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((dir / "Setup.json").c_str(), 0600);
  }
  std::string Read(const std::string& name) const { return dir.Read(name); }
};

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(ServerProcess, StartsReportsServesAndStopsInOrderFromTheConsole) {
  ServerDir sd;
  test::LauncherSocket launcher(sd.dir / "launcher.sock");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {launcher.Path().string()});

  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s)) << "gate port never listened";

  // The start stages in order, then the heartbeat.
  std::vector<std::uint16_t> codes;
  std::uint16_t code = 0;
  std::string text;
  while (codes.size() < 4 && launcher.Receive(code, text, 10s)) codes.push_back(code);
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[0], SG_FORMHANDLE);
  EXPECT_EQ(codes[1], SG_STARTNOW);
  EXPECT_EQ(codes[2], SG_STARTOK);
  EXPECT_EQ(codes[3], SG_QuarnHEART);

  // The token file is private to the server's user.
  struct stat st{};
  ASSERT_EQ(::stat((sd.dir / "ConsoleToken.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string token = Trim(sd.Read("ConsoleToken.txt"));
  ASSERT_EQ(token.size(), 64u);
  std::map<std::string, std::string> auth{{"Authorization", "Bearer " + token}};

  // Refusals: no token, a wrong token, a foreign host, a foreign origin.
  EXPECT_EQ(test::HttpRequest(sd.consolePort, "GET", "/api/status").status, 401);
  EXPECT_EQ(test::HttpRequest(sd.consolePort, "GET", "/api/status", {{"Authorization", "Bearer x"}}).status, 401);
  auto foreignHost = auth;
  foreignHost["Host"] = "evil.example:" + std::to_string(sd.consolePort);
  EXPECT_EQ(test::HttpRequest(sd.consolePort, "GET", "/api/status", foreignHost).status, 403);
  auto foreignOrigin = auth;
  foreignOrigin["Origin"] = "http://evil.example";
  EXPECT_EQ(test::HttpRequest(sd.consolePort, "GET", "/api/status", foreignOrigin).status, 403);

  auto status = test::HttpRequest(sd.consolePort, "GET", "/api/status", auth);
  ASSERT_EQ(status.status, 200);
  json sj = json::parse(status.body);
  EXPECT_EQ(sj["stage"], "serving");
  EXPECT_TRUE(sj["startReady"].get<bool>());

  // The log view holds the start's lines (the status timer moves them in).
  bool sawLoaded = false;
  for (int i = 0; i < 50 && !sawLoaded; ++i) {
    auto log = test::HttpRequest(sd.consolePort, "GET", "/api/log", auth);
    ASSERT_EQ(log.status, 200);
    sawLoaded = log.body.find("游戏基础数据加载完成") != std::string::npos;
    if (!sawLoaded) std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(sawLoaded);

  auto post = [&](const std::string& body) {
    auto h = auth;
    h["Content-Type"] = "application/json";
    return test::HttpRequest(sd.consolePort, "POST", "/api/command", h, body);
  };
  // A second start and an unconfirmed stop are refused.
  EXPECT_EQ(post(R"({"command":"start"})").status, 409);
  EXPECT_EQ(post(R"({"command":"stop"})").status, 409);
  EXPECT_EQ(post(R"({"command":"no-such"})").status, 400);
  EXPECT_EQ(post("not json").status, 400);
  EXPECT_EQ(post(R"({"command":"stop","confirm":true})").status, 202);

  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);

  // The stop ran in its order: producers stopped before what they use.
  std::string stopLog = sd.Read("out.txt");
  std::vector<std::string> order = {"] begin", "] FSocket", "] MainRunThread", "] FDbThread", "] g_RuntSocket",
                                    "] FrontEngine", "] g_MapManager", "] g_DataConfig", "] UserEngine",
                                    "] g_DelayFreeObject", "] G_GuildIdent", "] g_Logger"};
  std::size_t at = 0;
  for (auto& step : order) {
    std::size_t p = stopLog.find(step, at);
    ASSERT_NE(p, std::string::npos) << step << " missing or out of order in\n" << stopLog;
    at = p;
  }
  // The absent database and session servers were reported, not fatal.
  std::string errors;
  for (auto& f : std::filesystem::directory_iterator(sd.dir / "Log"))
    if (f.path().filename().string().rfind("error_", 0) == 0) errors += sd.Read("Log/" + f.path().filename().string());
  EXPECT_NE(errors.find("not connected to the database and session servers"), std::string::npos) << errors;
  // The counters were saved on the way out.
  EXPECT_FALSE(sd.Read("GlobalVal.ini").empty());
  EXPECT_FALSE(sd.Read("NumberMark.ini").empty());
}

TEST(ServerProcess, SigtermRunsTheOrderedStopAndALauncherlessStartWorks) {
  ServerDir sd;
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s));
  server.Signal(SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(sd.Read("out.txt").find("] g_Logger"), std::string::npos);
}

TEST(ServerProcess, TheLaunchersQuitStopsInOrderAndSavesTheCounters) {
  ServerDir sd;
  test::LauncherSocket launcher(sd.dir / "launcher.sock");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {launcher.Path().string()});
  std::uint16_t code = 0;
  std::string text;
  do {
    ASSERT_TRUE(launcher.Receive(code, text, 60s));
  } while (code != SG_STARTOK);
  // Written at start; removed so that only the stop's save can bring it back.
  std::filesystem::remove(sd.dir / "GlobalVal.ini");
  std::filesystem::path own = launcher.Path().string() + "." + std::to_string(server.Pid());
  ASSERT_TRUE(launcher.SendCommand(own, GS_QUIT, ""));
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(sd.Read("out.txt").find("] g_Logger"), std::string::npos);
  EXPECT_FALSE(sd.Read("GlobalVal.ini").empty());
  EXPECT_FALSE(sd.Read("NumberMark.ini").empty());
}

}  // namespace
}  // namespace quarn
