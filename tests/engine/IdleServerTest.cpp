// The built server program at rest on a copy of sample/: no gates, no
// players, no database or session server. It must cost next to no CPU, and
// every thread carries a name of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/wire/idents/LauncherIdents.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#if defined(__SANITIZE_THREAD__)
#define QUARN_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARN_UNDER_TSAN 1
#endif
#endif

namespace quarn {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
namespace fs = std::filesystem;

// Most of one core the idle server may use.
constexpr double kMaxIdleCpuShare = 0.05;
constexpr auto kMeasureSpan = 10s;
// Spans measured at most, one after the other, until one is under the
// bound: on a machine busy with other work the tail of the start-up can
// spill into the first span and a burst of load make one span's wake-ups
// dearer. A server that does not rest is over the bound in every span.
constexpr int kMaxSpans = 3;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// utime + stime of a process or thread (its stat file), in seconds.
double CpuSecondsOf(const fs::path& statFile) {
  const std::string stat = ReadFile(statFile);
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(stat.substr(close + 2));
  std::vector<std::string> f;
  for (std::string t; in >> t;) f.push_back(t);
  if (f.size() < 13) return -1;
  // f[0] is field 3 (state); utime and stime are fields 14 and 15.
  const double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double CpuSeconds(pid_t pid) { return CpuSecondsOf("/proc/" + std::to_string(pid) + "/stat"); }

// Thread id -> CPU seconds so far.
std::map<int, double> ThreadCpu(pid_t pid) {
  std::map<int, double> cpu;
  for (auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    const double s = CpuSecondsOf(e.path() / "stat");
    if (s >= 0) cpu[std::stoi(e.path().filename().string())] = s;
  }
  return cpu;
}

// One line of the per-thread listing: id, name, CPU milliseconds.
std::string ThreadUseLine(int tid, const std::string& name, double seconds) {
  return std::to_string(tid) + " " + name + " " + std::to_string(static_cast<long long>(seconds * 1000)) + " ms\n";
}

// Thread id -> name.
std::map<int, std::string> ThreadNames(pid_t pid) {
  std::map<int, std::string> names;
  for (auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::string n = ReadFile(e.path() / "comm");
    while (!n.empty() && n.back() == '\n') n.pop_back();
    names[std::stoi(e.path().filename().string())] = n;
  }
  return names;
}

struct SampleDir {
  test::TempDir dir;
  int gatePort = test::FreeTcpPort();
  SampleDir() {
    fs::copy(test::SourceDir() / "sample", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Ports of its own: the sample's fixed ones may be taken on this machine;
    // the database and session ports lead nowhere.
    std::string text = dir.Read("Setup.json");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    json setup = json::parse(text);
    setup["Iocp-Service"]["IOCPPort"] = gatePort;
    setup["DGate-Service"]["DataPort"] = test::FreeTcpPort();
    setup["Ssid-Service"]["SSIDPort"] = test::FreeTcpPort();
    setup["Web-Console"]["WebConsolePort"] = test::FreeTcpPort();
    dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((dir / "Setup.json").c_str(), 0600);
  }
};

TEST(IdleServer, RestsAtNearZeroCpuAndNamesEveryThread) {
  SampleDir sd;
  test::LauncherSocket launcher(sd.dir / "launcher.sock");
  test::ServerProcess server(test::ServerBinary().string(), sd.dir.path(), {launcher.Path().string()});
  ASSERT_TRUE(test::WaitForListen(sd.gatePort, 60s)) << "gate port never listened";
  // Serving once the main loop's heartbeat comes.
  std::uint16_t code = 0;
  std::string text;
  do {
    ASSERT_TRUE(launcher.Receive(code, text, 30s)) << "no heartbeat";
  } while (code != SG_QuarnHEART);

  double share = 1;
  std::string perThread;  // the last span's CPU by thread, for a failure
  for (int span = 0; span < kMaxSpans && share >= kMaxIdleCpuShare; ++span) {
    const std::map<int, double> threadsBefore = ThreadCpu(server.Pid());
    const double before = CpuSeconds(server.Pid());
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasureSpan);  // the measured span itself
    const double after = CpuSeconds(server.Pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::map<int, double> threadsAfter = ThreadCpu(server.Pid());
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    share = (after - before) / wall;
    std::printf("idle CPU: %.3f s over %.1f s = %.2f %% of one core\n", after - before, wall, share * 100);
    const std::map<int, std::string> spanNames = ThreadNames(server.Pid());
    perThread.clear();
    for (auto& [tid, s] : threadsAfter) {
      auto b = threadsBefore.find(tid);
      auto n = spanNames.find(tid);
      const double used = s - (b == threadsBefore.end() ? 0 : b->second);
      if (used > 0)
        perThread += ThreadUseLine(tid, n == spanNames.end() ? std::string() : n->second, used);
    }
  }
  EXPECT_LT(share, kMaxIdleCpuShare) << "CPU in the last span by thread:\n" << perThread;

  const std::map<int, std::string> names = ThreadNames(server.Pid());
  std::string listing;
  for (auto& [tid, n] : names) listing += std::to_string(tid) + " " + n + "\n";
  std::printf("%zu threads:\n%s", names.size(), listing.c_str());

  // The main thread carries the program's name; every other thread one of
  // its own.
  const std::string program = names.at(server.Pid());
  std::map<std::string, int> seen;
  int unnamed = 0;
  for (auto& [tid, n] : names) {
    if (tid == server.Pid()) continue;
    if (n.empty() || n == program)
      ++unnamed;
    else
      ++seen[n];
  }
#ifdef QUARN_UNDER_TSAN
  // The thread sanitizer's own background thread carries no name.
  EXPECT_LE(unnamed, 1) << listing;
#else
  EXPECT_EQ(unnamed, 0) << listing;
#endif
  for (auto& [n, count] : seen) EXPECT_EQ(count, 1) << "thread name " << n << " used " << count << " times";

  server.Signal(SIGTERM);
  int exitCode = -1;
  ASSERT_TRUE(server.WaitExit(exitCode, 60s));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace quarn
