// The built server program started and stopped as an operator would:
// launcher messages, gate port, web console, ordered stop, exit code.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/LauncherIdents.h"
#include "support/KuafuServerDouble.h"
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
  // kuafu: the role (0 home server, 1 cross server). The program
  // directory starts as a copy of sample/: the start loads its item and
  // level sheets and ends without them.
  explicit ServerDir(int kuafu = 0) {
    std::filesystem::copy(test::SourceDir() / "sample", dir.path(),
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Database and session servers are absent: their ports lead nowhere.
    json setup = {{"Iocp-Service", {{"IOCPIpaddr", "127.0.0.1"}, {"IOCPPort", gatePort}}},
                  {"Server", {{"ServerName", "测试服"}, {"ServerId", 1}, {"KuafuServer", kuafu}}},
                  {"DGate-Service", {{"DataIpaddr", "127.0.0.1"}, {"DataPort", test::FreeTcpPort()}}},
                  {"Ssid-Service", {{"SSIDIpaddr", "127.0.0.1"}, {"SSIDPort", test::FreeTcpPort()}}},
                  {"Console-Service", {{"ConsolePort", 0}}},
                  {"Web-Console", {{"WebConsolePort", consolePort}}}};
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((dir / "Setup.json").c_str(), 0600);
  }
  std::string Read(const std::string& name) const { return dir.Read(name); }
  // Every log file's text (error, debug, data ... channels).
  std::string Logs() const {
    std::string all;
    for (auto& f : std::filesystem::directory_iterator(dir / "Log"))
      all += dir.Read("Log/" + f.path().filename().string());
    return all;
  }
  std::map<std::string, std::string> Auth() const {
    std::string token = Read("ConsoleToken.txt");
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    return {{"Authorization", "Bearer " + token}};
  }
};

// Waits until the console reports the stage "serving"; the status then.
json WaitServing(const ServerDir& sd) {
  json sj;
  for (int i = 0; i < 300; ++i) {
    auto r = test::HttpRequest(sd.consolePort, "GET", "/api/status", sd.Auth());
    if (r.status == 200) {
      sj = json::parse(r.body, nullptr, false);
      if (!sj.is_discarded() && sj.value("stage", "") == "serving") return sj;
    }
    std::this_thread::sleep_for(100ms);
  }
  return sj;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(ServerProcess, StartsReportsServesAndStopsInOrderFromTheConsole) {
  ServerDir sd;
  // A token file left readable to all by an earlier run or an operator.
  sd.dir.Write("ConsoleToken.txt", "old\n");
  ASSERT_EQ(::chmod((sd.dir / "ConsoleToken.txt").c_str(), 0644), 0);
  test::LauncherSocket launcher(sd.dir / "launcher.sock");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {launcher.Path().string()});

  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s)) << "gate port never listened";

  // The start stages in order, and the heartbeat. The main loop beats as
  // soon as it runs, so on a slow machine a beat may come between stages.
  std::vector<std::uint16_t> codes;
  std::vector<std::string> texts;
  bool heartbeat = false;
  std::uint16_t code = 0;
  std::string text;
  while ((codes.size() < 3 || !heartbeat) && launcher.Receive(code, text, 30s)) {
    if (code == SG_QuarnHEART) {
      heartbeat = true;
    } else {
      codes.push_back(code);
      texts.push_back(text);
    }
  }
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0], SG_FORMHANDLE);
  // The first stage names the server's own socket, where the launcher's
  // commands arrive (the window handle's place).
  EXPECT_EQ(texts[0], launcher.Path().string() + "." + std::to_string(server.Pid()));
  EXPECT_EQ(codes[1], SG_STARTNOW);
  EXPECT_EQ(codes[2], SG_STARTOK);
  EXPECT_TRUE(heartbeat);

  // The token file is private to the server's user, whatever it was before.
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

  // The gate listens a moment before the start's last steps mark the stage
  // as serving.
  json sj;
  const auto servingBy = std::chrono::steady_clock::now() + 30s;
  do {
    auto status = test::HttpRequest(sd.consolePort, "GET", "/api/status", auth);
    ASSERT_EQ(status.status, 200);
    sj = json::parse(status.body);
    if (sj["stage"] == "serving") break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < servingBy);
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
  std::vector<std::string> order = {"] begin", "] g_AllCsvHash", "] GiftHttpThread", "] FrmDB", "] g_RuntSocket",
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

// A Lua script that never ends its load holds the start on the main
// thread; a stop signal still ends the process, without waiting for the
// run's time budget.
TEST(ServerProcess, SigtermStopsAStartStuckInAnEndlessLuaLoad) {
  ServerDir sd;
  sd.dir.Write("Envir/Market_Def/LuaFunc-0.lua", "io.open('Market_Def/stuck.flag', 'w'):close()\nwhile true do end\n");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!std::filesystem::exists(sd.dir / "Envir/Market_Def/stuck.flag") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(std::filesystem::exists(sd.dir / "Envir/Market_Def/stuck.flag")) << "the script never ran";
  server.Signal(SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
  const std::string logs = sd.Logs();
  EXPECT_NE(logs.find("[Lua] a run was ended because the server is stopping: script "), std::string::npos) << logs;
  EXPECT_NE(logs.find("Market_Def/LuaFunc-0.lua, NPC LuaFunc"), std::string::npos);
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

// The running server uses the real world layer and the user engine's
// services: no stand-in speaks for them, the console lists the world
// threads with their maps, and a stop signal ends the threads in order.
TEST(ServerProcess, RunsTheRealWorldThreadsOnACopyOfTheSample) {
  ServerDir sd(0);
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s));
  json sj = WaitServing(sd);
  ASSERT_EQ(sj.value("stage", ""), "serving") << sj.dump();
  ASSERT_TRUE(sj.contains("worldThreads")) << sj.dump();
  ASSERT_EQ(sj["worldThreads"].size(), 1u) << sj.dump();
  const json& w = sj["worldThreads"][0];
  // The sample's map list made world thread 0, which took the place of the
  // service's own thread (9999).
  EXPECT_EQ(w["tid"], 0);
  ASSERT_TRUE(w["maps"].is_array());
  EXPECT_EQ(w["maps"].size(), 1u) << w.dump();
  EXPECT_LT(w["lagMs"].get<std::uint64_t>(), 10'000u);

  server.Signal(SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);

  std::string logs = sd.Logs();
  for (const char* absent : {"not present, skipped: maps", "not present, skipped: world thread",
                             "not present, skipped: user engine", "not present, skipped: script vocabulary"})
    EXPECT_EQ(logs.find(absent), std::string::npos) << absent;
  // The script vocabulary tables are built by the service start.
  EXPECT_NE(logs.find("[Script] variable names: 606, trigger labels: 717"), std::string::npos);
  // The end of the map quest load made the system script NPCs of the world
  // thread and the robot NPC, compiling the sample's scripts; the Lua name
  // lists were read by the start's loads.
  EXPECT_NE(logs.find("[Script] system NPCs: 1 world thread(s), robot NPC present"), std::string::npos);
  for (const char* absent : {"脚本文件未找到", "脚本错误", "加载脚本文件:", "LoadLuaFuncList", "LoadLuaCondList"})
    EXPECT_EQ(logs.find(absent), std::string::npos) << absent;
  EXPECT_NE(logs.find("成功加载LuaFunc函数列表信息.."), std::string::npos);
  // The dummy step ran the real service with the companion factory installed:
  // nothing says that companions are missing.
  EXPECT_EQ(logs.find("not present, skipped: companions"), std::string::npos);
  EXPECT_NE(logs.find("world thread 9999 dropped"), std::string::npos);
  EXPECT_NE(logs.find("world thread 0 stopped"), std::string::npos);

  // The world threads end after the main loop and before what they use
  // (every stop step is also a line of the debug log, in order).
  std::string stopLog = sd.Logs();
  std::size_t main = stopLog.find("[Stop] MainRunThread");
  std::size_t worlds = stopLog.find("[Stop] g_EnvirThreadList stopped");
  std::size_t maps = stopLog.find("[Stop] g_MapManager");
  std::size_t idents = stopLog.find("[Stop] G_CretIdent");
  ASSERT_NE(worlds, std::string::npos) << stopLog;
  ASSERT_NE(main, std::string::npos);
  ASSERT_NE(idents, std::string::npos);
  EXPECT_LT(main, worlds);
  // The area and delayed-message workers, which post into the world
  // threads, end before them.
  std::size_t msgWorkers = stopLog.find("[Stop] g_MsgThread");
  ASSERT_NE(msgWorkers, std::string::npos) << stopLog;
  EXPECT_LT(msgWorkers, worlds);
  EXPECT_LT(worlds, maps);
  EXPECT_LT(maps, idents);
}

// A cross server answers a home server's link from the running user
// engine's services: the heartbeat, and a server-wide value read from the
// store the start loaded from GlobalVal.ini.
TEST(ServerProcess, ACrossServerAnswersValuesFromTheRunningServices) {
  ServerDir sd(1);
  sd.dir.Write("GlobalVal.ini", "[Setup]\r\nGlobalVal5=4294967297\r\n");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {});
  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s));
  ASSERT_EQ(WaitServing(sd).value("stage", ""), "serving");

  test::KuafuHomeLink link(sd.gatePort);
  ASSERT_TRUE(link.Connected());
  link.SendSys(GM_KUAFU_BHEART, 0, 0, 0, 0, "");
  auto beat = link.NextSys(30'000);
  ASSERT_TRUE(beat.has_value());
  TDefaultMessage bh;
  std::memcpy(&bh, beat->data(), sizeof bh);
  EXPECT_EQ(bh.Ident, GM_KUAFU_KHEART);

  TKfSynVar req;
  req.nServerId = 3;
  req.nType = 1;
  req.sKfVar.Set("G5");
  req.nIdx = 7;
  std::string raw = req.ToBytes();
  link.SendSys(GM_KUAFU_GETKFVAL, 0, 0, 0, 0, EncodeBuffer(raw.data(), raw.size()));
  auto reply = link.NextSys(30'000);
  ASSERT_TRUE(reply.has_value());
  TDefaultMessage head;
  std::memcpy(&head, reply->data(), sizeof head);
  EXPECT_EQ(head.Ident, GM_KUAFU_SYNKFVAL);
  std::string coded = reply->substr(sizeof head);
  if (auto z = coded.find('\0'); z != std::string::npos) coded.resize(z);
  char back[sizeof(TKfSynInfo) + 1] = {};
  DecodeBuffer(coded, back, sizeof back);
  TKfSynInfo info;
  ASSERT_TRUE(info.FromBytes(std::string_view(back, sizeof(TKfSynInfo))));
  EXPECT_EQ(info.sValue.Get(), "4294967297");
  EXPECT_EQ(info.nIdx, 7);

  server.Signal(SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
}

// A sanitizer report in the error output of a program a test ran fails that
// test and is shown, whether the program ended by itself or was killed at
// the end, and whether its error output went to a named file or not;
// ordinary error output fails nothing.
struct ServerErrCase {
  const char* name;
  const char* text;
  const char* shown;  // a line of the report that the failure shows; null: no failure
};
const ServerErrCase kServerErrCases[] = {
    {"thread",
     "starting\n==================\nWARNING: ThreadSanitizer: data race (pid=9)\n  Write of size 8 at 0x1\n"
     "SUMMARY: ThreadSanitizer: data race a.cpp:1 in F\n==================\nafter the report\n",
     "  Write of size 8 at 0x1"},
    {"address",
     "==9==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\nREAD of size 4\n"
     "SUMMARY: AddressSanitizer: heap-use-after-free a.cpp:2 in G\n==9==ABORTING\n",
     "READ of size 4"},
    {"leak",
     "==9==ERROR: LeakSanitizer: detected memory leaks\nDirect leak of 8 byte(s) in 1 object(s)\n"
     "SUMMARY: AddressSanitizer: 8 byte(s) leaked in 1 allocation(s).\n",
     "Direct leak of 8 byte(s)"},
    {"undefined",
     "a.cpp:3:5: runtime error: signed integer overflow\n    #0 0x1 in H a.cpp:3\n"
     "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior a.cpp:3:5\nafter the report\n",
     "a.cpp:3:5: runtime error: signed integer overflow"},
    {"plain", "an ordinary warning\nERROR: the database server is not reachable\n", nullptr},
};

// A test process killed from outside (a ctest time-out) never runs the
// destructors: its programs must not run on after it. Here the starting
// thread ends instead, which the kernel treats the same way.
TEST(ServerProcess, AProgramEndsWithTheThreadThatStartedIt) {
  test::TempDir dir;
  std::unique_ptr<test::ServerProcess> proc;
  std::thread starter([&] {
    proc = std::make_unique<test::ServerProcess>("/bin/sleep", dir.path(), std::vector<std::string>{"600"});
    // The child asks for the signal before it runs the program: the thread
    // ends only once the program runs, or the child could ask after the
    // thread was gone and never be told.
    const std::string exe = "/proc/" + std::to_string(proc->Pid()) + "/exe";
    for (int i = 0; i < 6000; ++i) {
      std::error_code ec;
      if (std::filesystem::read_symlink(exe, ec).filename() == "sleep") break;
      std::this_thread::sleep_for(10ms);
    }
  });
  starter.join();
  int status = 0;
  ASSERT_TRUE(proc->WaitExit(status, 60s)) << "the program outlived the thread that started it";
  EXPECT_EQ(status, 128 + SIGKILL);
}

TEST(ServerProcess, ASanitizerReportInTheProgramsErrorOutputFailsTheTest) {
  test::TempDir dir;
  for (const auto& c : kServerErrCases) {
    for (const bool named : {false, true}) {
      for (const bool killed : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (named ? " named file" : " kept") + (killed ? " killed" : " exited"));
        const auto errFile = named ? dir / "err.txt" : std::filesystem::path{};
        ::testing::TestPartResultArray results;
        {
          ::testing::ScopedFakeTestPartResultReporter catcher(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
          // The shell writes the text, then ends or waits to be killed.
          test::ServerProcess p("/bin/sh", dir.path(),
                                {"-c", "printf '%s' \"$1\" >&2; [ \"$2\" = stay ] && exec sleep 600; exit 0", "sh",
                                 c.text, killed ? "stay" : "end"},
                                {}, errFile);
          if (killed) {
            const auto until = std::chrono::steady_clock::now() + 30s;
            while (p.ErrorOutput() != c.text && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(10ms);
            ASSERT_EQ(p.ErrorOutput(), c.text);
          } else {
            int status = -1;
            ASSERT_TRUE(p.WaitExit(status, 30s));
            ASSERT_EQ(status, 0);
          }
        }
        if (c.shown == nullptr) {
          EXPECT_EQ(results.size(), 0);
          continue;
        }
        ASSERT_EQ(results.size(), 1);
        const std::string msg = results.GetTestPartResult(0).message();
        EXPECT_TRUE(results.GetTestPartResult(0).nonfatally_failed());
        EXPECT_NE(msg.find(c.shown), std::string::npos) << msg;
        EXPECT_EQ(msg.find("after the report"), std::string::npos) << msg;
      }
    }
  }
}

// Every report is shown, each from its first line to its end, and nothing
// of the ordinary output between them.
TEST(ServerProcess, EverySanitizerReportIsCutFromTheErrorOutput) {
  const std::string out =
      "line one\n==================\nWARNING: ThreadSanitizer: data race (pid=9)\n  first stack\n"
      "SUMMARY: ThreadSanitizer: data race a.cpp:1 in F\n==================\nbetween\n"
      "b.cpp:7:1: runtime error: load of misaligned address\nSUMMARY: UndefinedBehaviorSanitizer: b.cpp:7:1\n"
      "last line\n";
  EXPECT_EQ(test::SanitizerReports(out),
            "WARNING: ThreadSanitizer: data race (pid=9)\n  first stack\n"
            "SUMMARY: ThreadSanitizer: data race a.cpp:1 in F\n"
            "b.cpp:7:1: runtime error: load of misaligned address\nSUMMARY: UndefinedBehaviorSanitizer: b.cpp:7:1\n");
  EXPECT_EQ(test::SanitizerReports("ERROR: nothing of the kind\n"), "");
  EXPECT_EQ(test::SanitizerReports(""), "");
}

}  // namespace
}  // namespace quarn
