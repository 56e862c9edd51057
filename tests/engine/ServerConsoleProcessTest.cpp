// The built server program's back-office console over its real listener:
// the secret it never listens without, a request nested deep enough to end
// the process once, and the start's line for a console that is off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ConsoleClient.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// A copy of sample/ with free ports; the database and session servers are
// absent (their ports lead nowhere). consolePort 0: the back-office
// console is off.
struct ConsoleServerDir {
  test::TempDir dir;
  int gatePort = test::FreeTcpPort();
  int webPort = test::FreeTcpPort();
  int consolePort;
  ConsoleServerDir(int backOfficePort, const std::string& secret) : consolePort(backOfficePort) {
    std::filesystem::copy(test::SourceDir() / "sample", dir.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    json console = {{"ConsolePort", consolePort}};
    if (!secret.empty()) console["ConsoleSecret"] = secret;
    json setup = {{"Iocp-Service", {{"IOCPIpaddr", "127.0.0.1"}, {"IOCPPort", gatePort}}},
                  {"Server", {{"ServerName", "测试服"}, {"ServerId", 1}, {"KuafuServer", 0}}},
                  {"DGate-Service", {{"DataIpaddr", "127.0.0.1"}, {"DataPort", test::FreeTcpPort()}}},
                  {"Ssid-Service", {{"SSIDIpaddr", "127.0.0.1"}, {"SSIDPort", test::FreeTcpPort()}}},
                  {"Console-Service", console},
                  {"Web-Console", {{"WebConsolePort", webPort}}}};
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((dir / "Setup.json").c_str(), 0600);
  }
  std::map<std::string, std::string> Auth() const {
    std::string token = dir.Read("ConsoleToken.txt");
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    return {{"Authorization", "Bearer " + token}};
  }
  // The lines of every log file of one channel ("error", "data" ...).
  std::vector<std::string> LogLines(const std::string& channel) const {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(dir / "Log")) return lines;
    for (auto& f : std::filesystem::directory_iterator(dir / "Log")) {
      if (f.path().filename().string().rfind(channel + "_", 0) != 0) continue;
      std::istringstream in(dir.Read("Log/" + f.path().filename().string()));
      for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    }
    return lines;
  }
  // Waits for the stage "serving" (the start has run its last step).
  bool WaitServing() const {
    for (int i = 0; i < 600; ++i) {
      auto r = test::HttpRequest(webPort, "GET", "/api/status", Auth());
      if (r.status == 200) {
        json sj = json::parse(r.body, nullptr, false);
        if (!sj.is_discarded() && sj.value("stage", "") == "serving") return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // The ordered stop from the web console; the exit code.
  int Stop(test::ServerProcess& server) const {
    auto h = Auth();
    h["Content-Type"] = "application/json";
    EXPECT_EQ(test::HttpRequest(webPort, "POST", "/api/command", h, R"({"command":"stop","confirm":true})").status, 202);
    int exitCode = -1;
    EXPECT_TRUE(server.WaitExit(exitCode, 60s));
    return exitCode;
  }
  std::string Ask(const std::string& request) const {
    return test::ConsoleAsk(static_cast<std::uint16_t>(consolePort), {request}).bytes;
  }
};

bool IsDecimal(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// 60 KB of nesting from any local process once ended the server (the log
// copy walked it level by level before the secret was looked at). Now it
// is refused by its length and peer, at most one line a minute, and the
// server serves on.
TEST(ServerConsoleProcess, DeepNestedRequestIsRefusedAndTheServerServesOn) {
  const std::string secret = "proc-secret-4242";
  ConsoleServerDir sd(test::FreeTcpPort(), secret);
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  ASSERT_TRUE(test::WaitForListen(sd.consolePort, 90s)) << "the back-office console never listened";
  ASSERT_TRUE(sd.WaitServing());
  const auto began = std::chrono::steady_clock::now();
  const std::string deep = "{\"a\":" + std::string(29999, '[') + std::string(29999, ']') + "}";
  ASSERT_LT(deep.size(), 64u * 1024);
  constexpr int kTries = 20;
  for (int i = 0; i < kTries; ++i) {
    const test::ConsoleReply r = test::ConsoleAsk(static_cast<std::uint16_t>(sd.consolePort), {deep});
    ASSERT_TRUE(r.closed) << i;
    ASSERT_EQ(r.bytes, "") << i;
  }
  EXPECT_EQ(sd.Ask(test::ConsoleWithSecret(deep, secret)), "");
  // Still serving: the online count for the back office.
  EXPECT_TRUE(IsDecimal(sd.Ask(test::ConsoleWithSecret(R"({"msgid":2008})", secret))));
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - began);
  EXPECT_EQ(sd.Stop(server), 0);

  std::size_t refused = 0;
  for (const std::string& l : sd.LogLines("error")) {
    refused += l.find("back-office console: refused, ") != std::string::npos &&
               l.find(" bytes from 127.0.0.1:") != std::string::npos;
  }
  EXPECT_GE(refused, 1u);
  EXPECT_LE(refused, 1u + static_cast<std::size_t>(minutes.count()));  // one line a minute at most
  for (const char* channel : {"error", "debug", "data"})
    for (const std::string& l : sd.LogLines(channel)) EXPECT_EQ(l.find(std::string(1000, '[')), std::string::npos) << channel;
}

// With a console port and no "ConsoleSecret" the server keeps a secret of
// its own in a file only its user can read, the same at the next start;
// a request without it is closed unanswered, one with it is served.
TEST(ServerConsoleProcess, WithoutASecretTheServerKeepsOneInAPrivateFile) {
  ConsoleServerDir sd(test::FreeTcpPort(), "");
  std::string secret;
  for (int start = 0; start < 2; ++start) {
    test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
    ASSERT_TRUE(test::WaitForListen(sd.consolePort, 90s)) << "the back-office console never listened";
    struct stat st {};
    ASSERT_EQ(::stat((sd.dir / "ConsoleSecret.txt").c_str(), &st), 0) << "no secret file";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string kept = sd.dir.Read("ConsoleSecret.txt");
    while (!kept.empty() && kept.back() == '\n') kept.pop_back();
    ASSERT_EQ(kept.size(), 64u);
    if (start == 0)
      secret = kept;
    else
      EXPECT_EQ(kept, secret) << "a new secret at the next start";
    // Without the secret: closed unanswered. With it the recharge settings
    // reload answers "1" (served from the start on).
    EXPECT_EQ(sd.Ask(R"({"msgid":2006})"), "");
    EXPECT_EQ(sd.Ask(R"({"msgid":2006,"secret":""})"), "");
    EXPECT_EQ(sd.Ask(test::ConsoleWithSecret(R"({"msgid":2006})", secret)), "1");
    ASSERT_TRUE(sd.WaitServing());
    EXPECT_EQ(sd.Stop(server), 0);
  }
  for (const char* channel : {"error", "debug", "data"})
    for (const std::string& l : sd.LogLines(channel)) EXPECT_EQ(l.find(secret), std::string::npos) << l;
}

// A console nobody asked for (ConsolePort 0) is no failure: the start
// says so in one line of the main window's log.
TEST(ServerConsoleProcess, AConsoleThatIsOffSaysSoInOneLine) {
  ConsoleServerDir sd(0, "");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 90s)) << "gate port never listened";
  ASSERT_TRUE(sd.WaitServing());
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) {  // the status timer moves the start's lines into the view
    auto log = test::HttpRequest(sd.webPort, "GET", "/api/log", sd.Auth());
    ASSERT_EQ(log.status, 200);
    lines = json::parse(log.body)["lines"].get<std::vector<std::string>>();
    bool loaded = false;
    for (const std::string& l : lines) loaded = loaded || l.find("游戏基础数据加载完成") != std::string::npos;
    if (loaded) break;
    std::this_thread::sleep_for(100ms);
  }
  std::size_t off = 0, failed = 0;
  for (const std::string& l : lines) {
    off += l.find("后台服务未开启") != std::string::npos;
    failed += l.find("后台服务启动失败") != std::string::npos;
  }
  EXPECT_EQ(off, 1u);
  EXPECT_EQ(failed, 0u);
  EXPECT_FALSE(std::filesystem::exists(sd.dir / "ConsoleSecret.txt"));
  EXPECT_EQ(sd.Stop(server), 0);
}

}  // namespace
}  // namespace quarn
