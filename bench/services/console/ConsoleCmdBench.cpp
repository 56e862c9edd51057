// The back-office command set under load: 1,000 money_query requests a
// second for an online player, each on a fresh loopback connection; the
// command set runs on a main-window loop (with its poll timer and a 10 ms
// timer of its own) and the query on the player's thread. Reported: the
// requests' latency (p50, p99; the target is under 1 ms each) and the
// longest gap of the loop's timer (the target: no tick over 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/startup/MainWindowLoop.h"
#include "services/console/ConsoleCmd.h"
#include "services/console/ServerConsole.h"
#include "support/ConsoleClient.h"

namespace quarn {
namespace {

constexpr int kCmdBenchRate = 1000;        // requests per second
constexpr int kCmdBenchTimerMs = 10;       // the loop's own timer
constexpr int kCmdBenchPollMs = 20;        // the command set's poll
constexpr double kCmdBenchTargetMs = 1.0;  // each request
constexpr double kCmdBenchTickMaxMs = 50.0;

// The player's thread: runs what is posted to it, in order.
class TCmdBenchPlayerThread {
 public:
  TCmdBenchPlayerThread() : m_thread([this] { Run(); }) {}
  ~TCmdBenchPlayerThread() {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_quit = true;
    }
    m_cv.notify_one();
    m_thread.join();
  }
  void Post(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_tasks.push_back(std::move(fn));
    }
    m_cv.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lk(m_mu);
    for (;;) {
      m_cv.wait(lk, [&] { return m_quit || !m_tasks.empty(); });
      if (m_tasks.empty()) return;
      auto fn = std::move(m_tasks.front());
      m_tasks.pop_front();
      lk.unlock();
      fn();
      lk.lock();
    }
  }
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_tasks;
  bool m_quit = false;
  std::thread m_thread;
};

// Every move commits at once.
struct TCmdBenchPlayer final : IConsoleCmdPlayer {
  void MoveMoney(const TCmdMoney&, std::function<void(TCmdMoved)> done) override { done(TCmdMoved::Done); }
  void DeleteItem(const std::string&, const std::string&, const std::string&,
                  std::function<void(TCmdMoved)> done) override {
    done(TCmdMoved::Done);
  }
  std::int64_t QueryMoney(std::int32_t) override { return 4242; }
  std::int32_t Level() override { return 1; }
  std::int64_t OnlineTime() override { return 0; }
  std::int32_t BagItemCount(std::int32_t) override { return 0; }
  std::int32_t CurrTitle() override { return -1; }
  void Kick(const std::string&) override {}
};

// One online player; nothing else answers.
class TCmdBenchHost final : public IConsoleCmdHost {
 public:
  TCmdPresence FindPlayer(const std::string& uid) override {
    return uid == "u1" ? TCmdPresence::Online : TCmdPresence::None;
  }
  bool OnPlayer(const std::string& uid, std::function<void(IConsoleCmdPlayer&)> fn) override {
    if (uid != "u1") return false;
    m_thread.Post([this, fn = std::move(fn)] { fn(m_player); });
    return true;
  }
  bool QueueMsg(const std::string&, std::int32_t, std::int64_t, const std::string&) override { return false; }
  bool SendDefMessage(const std::string&, std::int32_t) override { return false; }
  void SendWorldBroadcast(std::int32_t) override {}
  void KickUserAllOffLine(const std::string&) override {}
  void KickOffAll() override {}
  bool PostDbQuery(std::int32_t, std::int64_t, const std::string&) override { return false; }
  std::optional<bool> PollDbReply(std::int32_t, const std::string&, std::int64_t&) override { return false; }
  void ClearDbReply() override {}
  bool PostDb(std::int32_t) override { return false; }
  std::int64_t StartAssistOffline(const std::string&, std::int32_t, std::int32_t, const std::string&,
                                  const std::string&) override {
    return -1;
  }
  TCmdAssistState AssistState(std::int64_t) override { return TCmdAssistState::Failed; }
  bool CancelAssist(std::int64_t) override { return true; }
  void EndAssist(std::int64_t) override {}
  bool AddChatBlack(std::int32_t, std::int32_t, const std::string&, const std::string&) override { return false; }
  bool DelChatBlack(std::int32_t, const std::string&) override { return false; }
  bool AddBlack(const std::string&, const std::string&, const std::string&, const std::string&,
                std::int32_t) override {
    return false;
  }
  bool DelBlack(const std::string&, const std::string&, const std::string&) override { return false; }
  bool HasGuilds() override { return false; }
  std::optional<std::string> GuildNameOfId(const std::string&) override { return std::nullopt; }
  bool GuildExists(const std::string&) override { return false; }
  bool DelGuild(const std::string&) override { return false; }
  void SetGuildNotice(bool, const std::string&, const std::string&, bool, std::function<void(bool)> done) override {
    done(false);
  }
  std::optional<std::string> GuildMembers(const std::string&) override { return std::nullopt; }
  void ChangeGuildLeader(bool, const std::string&, const std::string&, std::function<void(TCmdLeader)> done) override {
    done(TCmdLeader::NoGuild);
  }
  int ReloadExcle(int) override { return 0; }
  void PostReloadNpc(std::int32_t, std::int64_t, bool) override {}
  bool RobotNpcExists() override { return false; }
  void PostMainLoop(std::int32_t) override {}
  bool ReloadSettings() override { return true; }
  void SetProfiling(bool) override {}
  void PostReloadScript(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  void StartWendrixTitle() override {}
  void SetOpenWendrixTile(bool) override {}
  void SetBindPlayHum(bool, std::int32_t) override {}
  void SetLogNpcGive(std::uint32_t, std::uint32_t) override {}
  std::string ReloadCommandKey() override { return {}; }
  std::string ProgramDir() override { return "."; }

 private:
  TCmdBenchPlayer m_player;
  TCmdBenchPlayerThread m_thread;
};

class TCmdBenchWorld final : public IConsoleWorld {
 public:
  explicit TCmdBenchWorld(TConsoleCmd& cmd) : m_cmd(cmd) {}
  bool FindPlayer(const std::string& uid, TConsolePlayer& out) override {
    if (uid != "u1") return false;
    out.sUserID = uid;
    return true;
  }
  bool FindPlayerByToken(const std::string&, TConsolePlayer&) override { return false; }
  std::int32_t LineCount() override { return 1; }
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
  bool HandleCommandLater(const std::string& text, TConsoleReply reply) override {
    m_cmd.HandleCommand(text, std::move(reply));
    return true;
  }

 private:
  TConsoleCmd& m_cmd;
};

double CmdBenchPercentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_ConsoleMoneyQueryOnline(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TMainWindowLoop loop;
  TCmdBenchHost host;
  TConsoleCmd cmd(host, [&loop](std::function<void()> fn) { loop.Post(std::move(fn)); });
  TCmdBenchWorld world(cmd);
  std::mutex mu;
  double longestGapMs = 0;
  Clock::time_point lastTick = Clock::now();
  loop.SetTimer("bench", kCmdBenchTimerMs, [&] {
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> g(mu);
    longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
  });
  loop.Enable("bench", true);
  loop.SetTimer("ConsoleCmd", kCmdBenchPollMs, [&cmd] { cmd.Tick(); });
  loop.Enable("ConsoleCmd", true);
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
  const std::string request = test::ConsoleWithSecret(
      R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})", test::kConsoleTestSecret);
  const std::string want = R"({"state":1,"data":4242})";
  std::vector<double> latMs;
  std::size_t failed = 0;
  const auto step = std::chrono::microseconds(1'000'000 / kCmdBenchRate);
  Clock::time_point next = Clock::now();
  for (auto _ : state) {
    std::this_thread::sleep_until(next);
    next += step;
    const Clock::time_point t0 = Clock::now();
    const test::ConsoleReply r = test::ConsoleAsk(port, {request});
    latMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (r.bytes != want) ++failed;
  }
  console.Stop();
  loop.Quit();
  main.join();
  const double p99 = CmdBenchPercentile(latMs, 0.99);
  state.counters["p50_ms"] = CmdBenchPercentile(latMs, 0.50);
  state.counters["p99_ms"] = p99;
  state.counters["p99_under_1ms"] = p99 < kCmdBenchTargetMs ? 1 : 0;
  state.counters["failed"] = static_cast<double>(failed);
  std::lock_guard<std::mutex> g(mu);
  state.counters["tick_gap_max_ms"] = longestGapMs;
  state.counters["tick_under_50ms"] = longestGapMs < kCmdBenchTickMaxMs ? 1 : 0;
}
BENCHMARK(BM_ConsoleMoneyQueryOnline)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
