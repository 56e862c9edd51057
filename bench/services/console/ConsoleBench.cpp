// The back-office console under a steady load: 1,000 requests a second,
// each on a fresh loopback connection, served on a main-window loop that
// also runs a 10 ms timer. Reported: the requests' latency (p50, p99; the
// target is a p99 under 5 ms) and how late the loop's timer ran (its tick
// jitter) while the console was busy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/startup/MainWindowLoop.h"
#include "services/console/ServerConsole.h"
#include "support/ConsoleClient.h"

namespace quarn {
namespace {

constexpr int kConsoleBenchRate = 1000;     // requests per second
constexpr int kConsoleBenchTimerMs = 10;    // the loop's timer
constexpr double kConsoleBenchP99TargetMs = 5.0;

class TConsoleBenchWorld final : public IConsoleWorld {
 public:
  bool FindPlayer(const std::string&, TConsolePlayer&) override { return false; }
  bool FindPlayerByToken(const std::string&, TConsolePlayer&) override { return false; }
  std::int32_t LineCount() override { return 1000; }
  void KickPlayer(const std::string&) override {}
  bool BindWeChat(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
    return false;
  }
  void AddAtt(const std::string&, std::vector<std::pair<std::int64_t, std::int64_t>>) override {}
  void PayNotice(std::int32_t, const std::string&) override {}
  void ReChargeConfig() override {}
  void PostDbThread(std::int32_t) override {}
  std::string ServerName() override { return "bench"; }
  std::string ProgramDir() override { return "."; }
};

double ConsoleBenchPercentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
  return v[i];
}

void BM_ConsoleFreshConnections(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TConsoleBenchWorld world;
  TMainWindowLoop loop;
  std::mutex mu;
  std::vector<double> lateMs;
  Clock::time_point lastTick = Clock::now();
  loop.SetTimer("bench", kConsoleBenchTimerMs, [&] {
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - lastTick).count();
    lastTick = now;
    std::lock_guard<std::mutex> g(mu);
    lateMs.push_back(std::max(0.0, gap - kConsoleBenchTimerMs));
  });
  loop.Enable("bench", true);
  std::thread main([&] { loop.Run(); });
  TServerConsole console(world, [&loop](std::function<void()> fn) { loop.Post(std::move(fn)); });
  console.Secret = test::kConsoleTestSecret;
  if (!console.StartAt(0)) {
    state.SkipWithError("the console cannot listen");
    loop.Quit();
    main.join();
    return;
  }
  console.ServerBegin();
  const auto port = console.BoundPort();
  const std::string request = test::ConsoleWithSecret(R"({"msgid":2008})", test::kConsoleTestSecret);
  std::vector<double> latMs;
  std::size_t failed = 0;
  const auto step = std::chrono::microseconds(1'000'000 / kConsoleBenchRate);
  Clock::time_point next = Clock::now();
  for (auto _ : state) {
    std::this_thread::sleep_until(next);  // the steady rate of the load
    next += step;
    const Clock::time_point t0 = Clock::now();
    const test::ConsoleReply r = test::ConsoleAsk(port, {request});
    latMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (r.bytes != "1000") ++failed;
  }
  console.Stop();
  loop.Quit();
  main.join();
  const double p99 = ConsoleBenchPercentile(latMs, 0.99);
  state.counters["p50_ms"] = ConsoleBenchPercentile(latMs, 0.50);
  state.counters["p99_ms"] = p99;
  state.counters["p99_under_5ms"] = p99 < kConsoleBenchP99TargetMs ? 1 : 0;
  state.counters["failed"] = static_cast<double>(failed);
  std::lock_guard<std::mutex> g(mu);
  state.counters["tick_late_p99_ms"] = ConsoleBenchPercentile(lateMs, 0.99);
  state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end());
}
BENCHMARK(BM_ConsoleFreshConnections)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
