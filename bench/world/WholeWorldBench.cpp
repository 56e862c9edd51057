// The whole world as the running server holds it: the start-up's world
// parts (map manager, first world thread), maps from a generated map list
// (25 maps of 500 x 500), a generated monster table spawned by the spawn
// list, real players made by the player factory and logged in through the
// user engine's login pass (the main loop a worker woken as the real one),
// the area-refresh workers and an in-process gate output that counts what
// leaves (frames and bytes, not parsed).
//
// Shapes:
//   Spread: 5,000 players in 100 groups over the 25 maps, each walking at
//     its walk interval; 250,000 monsters, 50,000 of them spawned around
//     the groups, the rest far from every player. The players' periodic
//     saves run as the server runs them: at the shortest save interval the
//     settings allow, each player at its own phase (about 83 saves a
//     second), the records sent over the real database-server link (its
//     own thread) to the database server double (its own thread), which
//     stores and acknowledges them; the area-refresh workers run on their
//     own threads too. The world thread's tick thus meets the saves and the
//     area fan-out only as the server's world thread does: building a
//     record and queueing it, handing an area record to its worker.
//   Crowd: 500 players crowded into one screen of one map, walking; no
//     monsters (the area fan-out worst case).
// Counters: the world thread's tick time (p50, p99, max, ms; late_: the
// later half of the measured ticks alone; tick_cpu_: the thread's CPU time
// per tick, which a loaded machine does not stretch; the monster steps per
// tick, p50 and p99), its ticks per second, CPU per player-second (the whole
// process and the world thread, ms), frames and bytes sent to the gates per
// second, the wake-ups the area-refresh workers were given per second
// (each a system call on the thread that posted to one resting for good:
// mostly the world thread), saves queued by the world thread and stored
// by the database server per second (Spread), resident memory per monster
// and per player (KB), the load average of the machine at the end
// (load_avg_1m: a figure taken on a busy machine says so), the sampling
// interval of the kernel's memory monitor when one runs
// (kernel_monitor_sample_ms, 0 for none: each of its samples slows the
// world thread for some milliseconds on a virtual machine, KernelMonitor.h,
// and those ticks are the machine's), the machine's speed before the run
// (machine_mem_load_ns, one dependent load from memory; machine_core_ms, a
// fixed chain of integer steps: MachineSpeed.h), how the long ticks (above the p90 of
// tick CPU) come: long_after_long_share of them follow a long tick,
// long_run_gap_p50_ms lies between the starts of two runs of them. With
// QUARN_TICK_STAGES set:
// long_<stage>_ms / _n, the world thread's CPU time (which a loaded machine
// does not stretch) and entries of each stage of the tick (TickStages.h),
// mean over the ticks above the p90 of tick CPU; mid_: the same over the
// ticks from p40 to p60 (TickRecorder says how the time is split). The
// breakdown reads the thread's CPU clock a few times per map and tick:
// <prefix>mark_cost_ms is what those reads took of the tick, and the run's
// tick figures hold it too, so figures to compare with a run without the
// breakdown come from a run without QUARN_TICK_STAGES.
//
// QUARN_TICK_DUMP (an environment variable) names a file for a line per
// measured tick (TickRecorder says what is in it).
// QUARN_TICK_STAGES (an environment variable, any value) turns on the
// breakdown by stage.
// QUARN_WORLD_SCALE (an environment variable, default 1) divides the counts
// of monsters and players when a smaller machine needs it; the counters
// say which counts ran.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../KernelMonitor.h"
#include "../MachineSpeed.h"
#include "config/ConfigStore.h"
#include "config/fields/TimeFields.h"
#include "engine/GateOutput.h"
#include "engine/MsgThread.h"
#include "engine/MsgWorkers.h"
#include "engine/db/FrontEngine.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "foundation/Clock.h"
#include "foundation/Stretch.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "items/client/ClientConfig.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/XlsSheet.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/MonsterSubsystems.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "script/loaders/FrmDB.h"
#include "support/DBServerDouble.h"
#include "support/MapFiles.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/TickStages.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldParts.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {
namespace {

constexpr int kWorldMaps = 25;
constexpr int kWorldMapSide = 500;
constexpr int kWorldGroupsPerMap = 4;
constexpr int kWorldNearPerGroup = 500;   // monsters spawned around each player group
constexpr int kWorldFarRowsPerMap = 16;   // spawn rows far from every player
constexpr int kWorldFarPerRow = 500;
constexpr int kWorldSpreadPlayers = 5000;
constexpr int kWorldCrowdPlayers = 500;
constexpr int kWorldWarmUpMs = 3000;
constexpr int kWorldMeasureMs = 10000;
constexpr int kWorldFillWaitMs = 600000;
// The players' save interval in the Spread shape: the shortest the settings
// allow.
constexpr std::int32_t kWorldSaveIntervalMs = kMinSaveHumanRcdTime;
constexpr int kWorldGates = 4;
constexpr int kMassLogoutPlayers = 1000;

int WorldScale() {
  const char* s = std::getenv("QUARN_WORLD_SCALE");
  const int n = s ? std::atoi(s) : 1;
  return n > 0 ? n : 1;
}

// Resident memory of the process, bytes.
double ResidentBytes() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// CPU seconds of the process.
double ProcessCpu() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU seconds of one thread of the process (by its OS id).
double ThreadCpu(std::uint32_t tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string cur;
  for (std::size_t i = close + 2; i < text.size(); ++i) {
    if (text[i] == ' ') {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += text[i];
    }
  }
  // Fields after the name start at field 3; utime and stime are 14 and 15.
  if (fields.size() < 13) return 0;
  const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The gates as the server sees them: every frame counted, none kept.
class CountingGate final : public IGateOutput, public IUserGate {
 public:
  bool AddGateBuffer(int, std::string&& frame) override {
    frames.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(frame.size(), std::memory_order_relaxed);
    return true;
  }
  void SetGateUserList(int, std::int32_t, TPlayObject*) override {}
  void CloseUser(int, std::int32_t) override {}
  std::atomic<std::uint64_t> frames{0}, bytes{0};
};

// The world subsystems of the program, as far as the benchmark needs them:
// the monsters' and the bare players'; saves are counted and dropped.
class WorldBenchSubsystems final : public TMonsterSubsystems {
 public:
  explicit WorldBenchSubsystems(TEngineRegistries* reg) : TMonsterSubsystems([reg] { return reg; }) {}
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    saves.fetch_add(1, std::memory_order_relaxed);
    if (TFrontEngine* f = front.load(std::memory_order_acquire)) f->AddToSaveRcdList(std::move(rcd));
  }
  IWorldPlayer* NonePlayObject() override { return NoneWorldPlayer(); }
  std::atomic<int> saves{0};
  std::atomic<TFrontEngine*> front{nullptr};  // the database-server link, when there is one
};

// The main loop's part of the benchmark: the user engine's passes, woken as
// the real main loop is.
class WorldBenchMainLoop final : public TThreadPool {
 public:
  explicit WorldBenchMainLoop(TUserEngine& users) : TThreadPool(1, 1), m_users(users) {
    SetThreadName("bench-main");
    StartRun();
    m_users.SetMainLoop(this);
  }
  ~WorldBenchMainLoop() override {
    m_users.SetMainLoop(nullptr);
    Stop();
  }

 protected:
  void OnRun() override { m_users.ProcessHumans(); }
  std::int64_t RunDueIn() override {
    TRunDue due(GetTickCount64());
    m_users.MainLoopDue(due);
    return due.In();
  }

 private:
  TUserEngine& m_users;
};

// Tick durations of the world thread (written on it, read after a barrier).
// The ticks' wall time and the world thread's CPU time from one tick's end
// to the next's (the tick's own work and whatever the thread ran between
// ticks): on a loaded machine the wall time also holds the time the thread
// waited for a processor, the CPU time does not.
// It also takes the monster steps each tick ran and, installed as the
// world thread's stage watch, the thread's CPU time by stage of the tick
// (TickStages.h): each tick's stages, the time between the previous tick
// and this one first (the stage Between). A read of the thread's CPU clock
// is a system call (about 2 us on a virtual machine), and the player pass
// and the monster stage enter their inner stages thousands of times a
// tick: the clock is read where the tick goes from one group of stages to
// the next (the player pass, the monster stage's walk with its steps, each
// other stage on its own), and a group's CPU time is dealt to its stages
// in proportion to their cycle stamps (a stretch the thread waited for a
// processor in stretches one stage's stamps within the group only).
constexpr std::size_t kTickStages = static_cast<std::size_t>(TTickStage::kCount);
constexpr std::array<const char*, kTickStages> kTickStageNames = {
    "between",  "other",     "pl_look", "pl_entry", "pl_search", "pl_run", "pl_save",
    "mon_spawn", "mon_walk", "mon_step", "mon_view", "mon_sleep", "map_rest"};

struct TickStageTimes {
  std::array<std::int64_t, kTickStages> ns{};
  std::array<std::int32_t, kTickStages> marks{};  // times the stage was entered
  std::int32_t reads = 0;                          // reads of the CPU clock
};

// The group of stages a stage belongs to (TickRecorder).
int TickStageGroup(TTickStage s) {
  switch (s) {
    case TTickStage::PlayerLook:
    case TTickStage::PlayerEntry:
    case TTickStage::PlayerSearch:
    case TTickStage::PlayerRun:
    case TTickStage::PlayerSave:
      return 1;
    case TTickStage::MonWalk:
    case TTickStage::MonStep:
    case TTickStage::MonView:
    case TTickStage::MonSleep:
      return 2;
    default:
      return 3 + static_cast<int>(s);  // a group of its own
  }
}

class TickRecorder final : public ITickWatch, public ITickStageWatch {
 public:
  explicit TickRecorder(const TEnvirThread* thread) : m_thread(thread) {
    ns.reserve(1 << 20);
    cpuNs.reserve(1 << 20);
    endNs.reserve(1 << 20);
    monRuns.reserve(1 << 20);
    stages.reserve(1 << 20);
    // What a read of the thread's CPU clock costs: the long ticks' figures
    // hold that many reads' worth of it.
    const std::int64_t t0 = ThreadCpuNs();
    for (int i = 0; i < 1000; ++i) ThreadCpuNs();
    markNs = static_cast<double>(ThreadCpuNs() - t0) / 1001.0;
  }
  void StageMark(TTickStage next) override {
    const std::uint64_t stamp = CycleStamp();
    if (m_stageAt >= 0) m_groupStamps[static_cast<std::size_t>(m_stage)] += stamp - m_stamp;
    m_stamp = stamp;
    if (m_stageAt < 0 || TickStageGroup(next) != TickStageGroup(m_stage)) {
      const std::int64_t now = ThreadCpuNs();
      ++m_cur.reads;
      if (m_stageAt >= 0) {
        // The group's CPU time to its stages by their stamps.
        const std::int64_t cpu = now - m_stageAt;
        std::uint64_t total = 0;
        for (std::uint64_t c : m_groupStamps) total += c;
        if (total == 0) {
          m_cur.ns[static_cast<std::size_t>(m_stage)] += cpu;
        } else {
          for (std::size_t k = 0; k < kTickStages; ++k)
            if (m_groupStamps[k] != 0)
              m_cur.ns[k] += static_cast<std::int64_t>(static_cast<double>(cpu) *
                                                       static_cast<double>(m_groupStamps[k]) /
                                                       static_cast<double>(total));
        }
      }
      m_groupStamps.fill(0);
      m_stageAt = now;
      m_stamp = CycleStamp();
    }
    m_stage = next;
    ++m_cur.marks[static_cast<std::size_t>(next)];
  }
  void TickDone(std::int64_t d) override {
    const std::int64_t cpu = ThreadCpuNs();
    if (lastCpu >= 0 && cpuNs.size() < cpuNs.capacity()) {
      cpuNs.push_back(cpu - lastCpu);
      endNs.push_back(GetTickNs());
      if (withStages && stages.size() < stages.capacity()) stages.push_back(m_cur);
    }
    m_cur = TickStageTimes{};
    lastCpu = cpu;
    if (ns.size() < ns.capacity()) ns.push_back(d);
    if (monRuns.size() < monRuns.capacity()) monRuns.push_back(m_thread->g_nMonRunCount);
    if (m_dump && lines.size() < monRuns.capacity()) {
      const TEnvirThread& t = *m_thread;
      lines.push_back(std::to_string(d / 1000) + ' ' + std::to_string(t.g_nMonRunCount) + ' ' +
                      std::to_string(t.g_nMonCount) + ' ' + std::to_string(t.g_TotalPlayerRun) + ' ' +
                      std::to_string(t.g_PlayerTotalSearchRun) + ' ' + std::to_string(t.g_TotalMonRun) + ' ' +
                      std::to_string(t.g_TotalMonGen) + ' ' + std::to_string(t.g_TotalMonDelRun) + ' ' +
                      std::to_string(GetTickNs()));
      if (!stages.empty())
        for (std::int64_t stageNs : stages.back().ns) lines.back() += ' ' + std::to_string(stageNs / 1000);
    }
  }
  // With QUARN_TICK_DUMP set, one line per tick for the file it names:
  // wall us, monster steps, monsters in the run tables, player pass ms,
  // player view search ms, monster steps ms, spawning ms, putting to sleep
  // ms, the tick's end on the monotonic clock (ns; `perf record -k
  // CLOCK_MONOTONIC` samples can be matched to the slow ticks), then, with
  // QUARN_TICK_STAGES set, the world thread's CPU us by stage
  // (kTickStageNames' order).
  const bool m_dump = std::getenv("QUARN_TICK_DUMP") != nullptr;
  std::vector<std::string> lines;
  std::vector<std::int64_t> ns;
  std::vector<std::int64_t> cpuNs;
  std::vector<std::int64_t> endNs;  // each cpuNs tick's end (monotonic ns)
  std::vector<std::int64_t> monRuns;
  bool withStages = false;             // installed as the stage watch too
  std::vector<TickStageTimes> stages;  // slot for slot with cpuNs (withStages)
  double markNs = 0;

 private:
  static std::int64_t ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }
  const TEnvirThread* m_thread;
  std::int64_t lastCpu = -1;
  TickStageTimes m_cur;
  TTickStage m_stage = TTickStage::Between;
  std::int64_t m_stageAt = -1;  // the thread's CPU clock when the current group began
  std::uint64_t m_stamp = 0;    // the cycle stamp when the current stage began
  std::array<std::uint64_t, kTickStages> m_groupStamps{};  // the group's stamps by stage

};

// The mean CPU (ms) and entries of each stage over the ticks whose CPU
// lies within [lo, hi) of the sorted tick CPU times (quantiles), as
// counters `<prefix><stage>_ms` and `<prefix><stage>_n`; also the ticks
// taken and the CPU clock reads' own cost in them (ms).
void StageCounters(benchmark::State& state, const TickRecorder& rec, const char* prefix, double lo, double hi) {
  if (rec.stages.empty()) return;
  std::vector<std::int64_t> sorted(rec.cpuNs.begin(), rec.cpuNs.begin() + static_cast<std::ptrdiff_t>(rec.stages.size()));
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
  };
  const std::int64_t from = at(lo), to = hi >= 1 ? sorted.back() + 1 : at(hi);
  std::array<double, kTickStages> ms{}, n{};
  double ticks = 0, reads = 0;
  for (std::size_t i = 0; i < rec.stages.size(); ++i) {
    if (rec.cpuNs[i] < from || rec.cpuNs[i] >= to) continue;
    ++ticks;
    for (std::size_t k = 0; k < kTickStages; ++k) {
      ms[k] += static_cast<double>(rec.stages[i].ns[k]) / 1e6;
      n[k] += rec.stages[i].marks[k];
    }
    reads += rec.stages[i].reads;
  }
  if (ticks == 0) return;
  const std::string p = prefix;
  for (std::size_t k = 0; k < kTickStages; ++k) {
    state.counters[p + kTickStageNames[k] + "_ms"] = ms[k] / ticks;
    state.counters[p + kTickStageNames[k] + "_n"] = n[k] / ticks;
  }
  state.counters[p + "ticks"] = ticks;
  state.counters[p + "mark_cost_ms"] = reads / ticks * rec.markNs / 1e6;
}

// How the long ticks (those above the p90 of tick CPU) come: the share of
// them that follow a long tick (work that piles up behind a long tick makes
// the next one long too) and the median time from the start of one run of
// long ticks to the next (a stage that comes due every so often shows its
// period), ms.
void LongTickCounters(benchmark::State& state, const TickRecorder& rec) {
  const std::size_t n = std::min(rec.cpuNs.size(), rec.endNs.size());
  if (n < 2) return;
  std::vector<std::int64_t> sorted(rec.cpuNs.begin(), rec.cpuNs.begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(sorted.begin(), sorted.end());
  const std::int64_t from = sorted[std::min(n - 1, static_cast<std::size_t>(0.9 * static_cast<double>(n)))];
  double longs = 0, afterLong = 0;
  std::vector<std::int64_t> gaps;
  std::int64_t lastRunStart = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (rec.cpuNs[i] < from) continue;
    ++longs;
    const bool follows = i > 0 && rec.cpuNs[i - 1] >= from;
    if (follows) {
      ++afterLong;
      continue;
    }
    if (lastRunStart >= 0) gaps.push_back(rec.endNs[i] - lastRunStart);
    lastRunStart = rec.endNs[i];
  }
  if (longs == 0) return;
  state.counters["long_after_long_share"] = afterLong / longs;
  if (!gaps.empty()) {
    std::sort(gaps.begin(), gaps.end());
    state.counters["long_run_gap_p50_ms"] = static_cast<double>(gaps[gaps.size() / 2]) / 1e6;
  }
}

struct WorldBenchPlayer {
  TPlayObject* p = nullptr;
  int step = 0;       // steps taken in the current direction
  int dir = 1;        // +1 east, -1 west
  Tick nextWalk = 0;
};

struct WorldShape {
  int players = 0;
  bool crowd = false;
  bool monsters = false;
  // The sample world's one map ("0", 48 x 40) instead of the large maps.
  bool sample = false;
  // Periodic saves over the database-server link (LinkDatabase first).
  bool saves = false;
};

class WholeWorld {
 public:
  explicit WholeWorld(const WorldShape& shape) : m_shape(shape), m_scale(WorldScale()) {
    m_root = std::filesystem::temp_directory_path() /
             ("quarn_whole_world_" + std::to_string(::getpid()) + "_" + std::to_string(++s_runs));
    WriteProgramDir();
    boStartReady = false;
    SetProgramDir(m_root);
    g_DataConfig.Modify([this](TGameConfig& c) {
      m_saved = c;
      c.sEnvirDir = ".\\Envir\\";
      c.sHomeMap = m_shape.sample ? "0" : "W0";
      c.nHomeX = m_shape.sample ? 20 : 250;
      c.nHomeY = m_shape.sample ? 20 : 250;
      c.dwSaveHumanRcdTime = m_shape.saves ? kWorldSaveIntervalMs : 3600000;
      c.boIntelligenceGenMon = false;
      c.nGlobalMonGenRate = 1;
      // The spawn fill runs unhurried by the zen limits; the measured
      // phase has the defaults back.
      c.dwZenLimit = 1000000;
      c.dwRegenMonstersTime = 1;
    });
    g_ClientConfig.SetValue("cfg_npclist", "npc-v2");
    g_ClientConfigValue.SetValue("cfg_npclist", R"({"LableName":"cfg_npclist","Ver":"npc-v2","Value":[]})");
    CreateDelayFreeList();
    InstallPlayerCore();
    m_world = std::make_unique<TWorldParts>();
    auto sub = std::make_unique<WorldBenchSubsystems>(&m_reg);
    m_sub = sub.get();
    m_world->InstallSubsystems(std::move(sub));
    m_world->CreateIdentRegistries();
    m_world->CreateMaps();
    m_world->CreateFirstWorldThread();
    SetGateOutput(&m_gate);
    StartMsgWorkers();
    m_loader = std::make_unique<TFrmDB>(TFrmDBLinks{});
    m_loader->SetMagicRegistries([this] { return &m_reg; });
    m_loader->LoadMapInfo();
    m_loader->RunLoad(TLoadId::LoadMonsterDB);
    if (m_shape.monsters) m_loader->RunLoad(TLoadId::LoadMonGen);
    m_world->InitializeMaps();
    // As the start: the service's own thread goes when the map list made
    // the one that runs the maps.
    m_world->DropDefaultWorldThread();
    m_thread = EnvirThreadOf(FindMap(0));
    CreateNonePlayObjects();
    TUserEngineSettings us;
    us.dwLoadPlayInterval = 0;
    if (!m_shape.sample) us.dwHumanFreeDelayTime = -1;
    m_users = std::make_unique<TUserEngine>(&PlayerFactory(), &m_gate, us);
    m_main = std::make_unique<WorldBenchMainLoop>(*m_users);
  }

  ~WholeWorld() {
    if (m_thread) m_thread->SetTickWatch(nullptr);
    m_main.reset();
    m_world->StopWorldThreads();
    if (m_front) {
      m_sub->front = nullptr;
      m_front->StopAndDrain(0);
      m_front.reset();
    }
    m_users.reset();  // frees the players
    FreeNonePlayObjects();
    StopMsgWorkers();
    m_world->FreeMaps();
    m_world->FreeWorldThreads();
    m_world->FreeIdentRegistries();
    m_world.reset();
    SetGateOutput(nullptr);
    DestroyDelayFreeList();
    g_ClientConfig.Clear();
    g_ClientConfigValue.Clear();
    g_DataConfig.Modify([this](TGameConfig& c) { c = m_saved; });
    boStartReady = false;
    SetProgramDir({});
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  // Saves go to a database server at this port over the real link.
  bool LinkDatabase(int port) {
    TDBLinkSettings ds;
    ds.nDBPort = port;
    ds.dwConnectInterval = 20;
    m_front = std::make_unique<TFrontEngine>(m_users.get(), ds);
    m_users->SetFrontEngine(m_front.get());
    m_sub->front = m_front.get();
    return Until([&] { return m_front->Connected(); });
  }

  // Every player's connection closes at once (what the gate's close of a
  // client does to its player); the time until `saved` reports every quit
  // save stored.
  template <class Saved>
  void CloseAll(benchmark::State& state, Saved saved) {
    const int n = static_cast<int>(m_players.size());
    const int before = saved();
    const auto t0 = std::chrono::steady_clock::now();
    for (WorldBenchPlayer& w : m_players) {
      IEnginePlayer* e = PlayerFactory().FromPlayObject(w.p);
      e->m_boReconnection = false;
      e->m_boSoftClose = 31;
    }
    double first = -1, all = -1, queued = -1;
    const int queuedBefore = m_sub->saves.load();
    const auto until = t0 + std::chrono::milliseconds(kLogoutWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      const int got = saved() - before;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (queued < 0 && m_sub->saves.load() - queuedBefore >= n) queued = ms;
      if (got > 0 && first < 0) first = ms;
      if (got >= n) {
        all = ms;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Late duplicates would show here.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    state.counters["players"] = n;
    state.counters["quit_saves"] = saved() - before;
    state.counters["first_save_ms"] = first;
    state.counters["all_queued_ms"] = queued;  // the world threads queued every leaving save
    state.counters["all_saved_ms"] = all;
    if (all > 0) state.counters["ms_per_save"] = all / n;
    state.SetIterationTime(all > 0 ? all / 1000 : kLogoutWaitMs / 1000.0);
  }

  // Runs f on the world thread and waits for it.
  void OnWorld(const std::function<void()>& f) {
    std::promise<void> done;
    m_thread->Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  int HeldMonsters() {
    int n = 0;
    OnWorld([&] {
      for (int m = 0; m < (m_shape.sample ? 1 : kWorldMaps); ++m)
        if (TMonManage* mm = MonManageOf(FindMap(m))) n += mm->HeldCount();
    });
    return n;
  }

  // The world starts; the spawn list fills the maps. False when it did not
  // fill within the wait.
  bool Fill(benchmark::State& state) {
    const double before = ResidentBytes();
    boStartReady = true;
    int held = 0, last = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorldFillWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      held = HeldMonsters();
      if (held >= m_expectedMonsters) break;
      if (held == last && held > 0 && m_expectedMonsters == 0) break;
      last = held;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    g_DataConfig.Modify([this](TGameConfig& c) {
      c.dwZenLimit = m_saved.dwZenLimit;
      c.dwRegenMonstersTime = m_saved.dwRegenMonstersTime;
    });
    state.counters["monsters"] = held;
    if (held > 0) state.counters["KB_per_monster"] = (ResidentBytes() - before) / 1024.0 / held;
    return held >= m_expectedMonsters;
  }

  // Every player logs in through the login pass and confirms its notice.
  bool LogIn(benchmark::State& state) {
    const double before = ResidentBytes();
    const int n = m_shape.players / m_scale;
    for (int i = 0; i < n; ++i) {
      int map = 0, x = 0, y = 0;
      Place(i, map, x, y);
      auto info = std::make_unique<TUserOpenInfo>();
      const std::string user = "u" + std::to_string(i);
      info->sUserID = user;
      TLoadDBInfo& lu = info->LoadUser;
      lu.sAccount = "a" + std::to_string(i);
      lu.sUserID = user;
      lu.sIPaddr = "10.0.0.1";
      lu.nSocket = i + 1;
      lu.nGSocketIdx = i + 1;
      lu.nGateIdx = i % kWorldGates;
      lu.nSessionID = i + 1;
      THumData& r = info->HumanRcd.Data;
      r.sUserID.Set(user);
      r.sAccount.Set(lu.sAccount);
      r.sChrName.Set("P" + std::to_string(i));
      r.sCurMap.Set(MapName(map));
      r.wCurX = static_cast<std::uint16_t>(x);
      r.wCurY = static_cast<std::uint16_t>(y);
      r.sHomeMap.Set(MapName(map));
      r.wHomeX = static_cast<std::uint16_t>(x);
      r.wHomeY = static_cast<std::uint16_t>(y);
      r.Abil.Level = 30;
      r.Abil.HP = 5000;
      r.Abil.MaxHP = 5000;
      r.DataVer = 7;
      m_users->AddUserOpenInfo(std::move(info));
    }
    if (!Until([&] { return m_users->GetUserCount() >= n; })) return false;
    std::vector<IEnginePlayer*> list;
    m_users->GetPlayerList(list);
    const std::string notice = EncodeString(R"({"cfg_npclist":"npc-v2"})");
    for (IEnginePlayer* e : list) {
      TPlayObject* p = e->AsPlayObject();
      if (!p) continue;
      Send(p, CM_LOGINNOTICEOK, 0, 0, notice);
      m_players.push_back(WorldBenchPlayer{p});
    }
    const bool ready = Until([&] {
      int r = 0;
      OnWorld([&] {
        for (auto& w : m_players) r += w.p->IWorldPlayer::m_boReadyRun ? 1 : 0;
      });
      return r >= n;
    });
    if (ready && m_shape.saves) {
      // Each player saves at its own phase of the interval, as players who
      // came in over time do, from the next tick on.
      OnWorld([&] {
        const Tick now = GetTickCount64();
        const Tick interval = static_cast<Tick>(kWorldSaveIntervalMs);
        const Tick count = static_cast<Tick>(m_players.size());
        for (std::size_t i = 0; i < m_players.size(); ++i)
          m_players[i].p->IWorldPlayer::m_dwSaveRcdTick = now - interval * static_cast<Tick>(i) / count;
      });
    }
    state.counters["players"] = static_cast<double>(m_players.size());
    if (!m_players.empty())
      state.counters["KB_per_player"] = (ResidentBytes() - before) / 1024.0 / static_cast<double>(m_players.size());
    return ready;
  }

  // Every player walks at its walk interval for ms milliseconds. Each
  // client sends at its own phase, as real clients do: the driver wakes for
  // the next client due (at most kWalkFeedMs later) and sends only the walks
  // due by then, so the world thread gets a few walks at a time, not the
  // burst of every walk of a longer round. Where the players stand is read
  // on the world thread every kWalkRoundMs without waiting for it (a client
  // does not wait for a slow tick; the position used is the last read, well
  // after the player's last walk a walk interval ago).
  void Walk(int ms) {
    const Tick interval = g_DataConfig->dwWalkIntervalTime + kWalkMarginMs;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<std::pair<int, int>> at(m_players.size());
    OnWorld([&] { ReadPositions(at); });
    Tick start = GetTickCount64();
    for (std::size_t i = 0; i < m_players.size(); ++i)
      if (m_players[i].nextWalk == 0) m_players[i].nextWalk = start + (i * interval) / m_players.size();
    auto nextRead = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
      if (std::chrono::steady_clock::now() >= nextRead && !m_reading.exchange(true)) {
        m_thread->Async([this] {
          std::vector<std::pair<int, int>> v(m_players.size());
          ReadPositions(v);
          std::lock_guard<std::mutex> g(m_readLock);
          m_read.swap(v);
          m_reading = false;
        });
        nextRead = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWalkRoundMs);
      }
      {
        std::lock_guard<std::mutex> g(m_readLock);
        if (m_read.size() == at.size()) {
          at.swap(m_read);
          m_read.clear();  // taken
        }
      }
      const Tick now = GetTickCount64();
      Tick next = now + kWalkFeedMs;
      for (std::size_t i = 0; i < m_players.size(); ++i) {
        WorldBenchPlayer& w = m_players[i];
        if (now < w.nextWalk) {
          next = std::min(next, w.nextWalk);
          continue;
        }
        // Each client keeps its own walk timer and phase: the next walk
        // comes on its own beat, no sooner than the server's walk interval
        // after this one; a client the driver reached late skips to its
        // next beat. (Moving every late client to the same moment would
        // make the clients of one held-up round walk as one from then on:
        // the driver is one thread and a loaded machine holds it up for
        // all of them at once, which real clients are not.)
        Tick beat = w.nextWalk + interval;
        while (beat < now + interval - kWalkMarginMs) beat += interval;
        w.nextWalk = beat;
        if (++w.step > kWalkSteps) {
          w.step = 1;
          w.dir = -w.dir;
        }
        const int x = at[i].first + w.dir, y = at[i].second;
        Send(w.p, CM_WALK, (y << 16) | (x & 0xFFFF), w.dir > 0 ? kDirEast : kDirWest, {});
        ++m_walks;
      }
      // To the next client's walk (the clock counts whole milliseconds).
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max<Tick>(next - now, 1)));
    }
    OnWorld([] {});  // the last read is over
  }

  // Wake-ups the area-refresh workers were given so far (each a system
  // call on the thread that posted or woke).
  static std::uint64_t AreaWakeUps() {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < kMsgThreadCount; ++i)
      if (TMsgThread* t = MsgThreadAt(i)) n += t->WakeUps();
    return n;
  }

  // Where each player stands; on the world thread.
  void ReadPositions(std::vector<std::pair<int, int>>& at) const {
    for (std::size_t i = 0; i < m_players.size(); ++i) at[i] = {m_players[i].p->m_nCurrX, m_players[i].p->m_nCurrY};
  }

  // Warm-up, then the measured stretch. stored: the saves the database
  // server has stored so far (nullptr without the link).
  void Measure(benchmark::State& state, const std::function<int()>& stored = nullptr) {
    Walk(kWorldWarmUpMs);
    // For a profiler to attach to the measured stretch.
    std::fprintf(stderr, "whole world: measuring for %d ms\n", kWorldMeasureMs);
    TickRecorder rec(m_thread);
    const std::uint32_t tid = m_thread->ThreadId();
    const std::uint64_t frames0 = m_gate.frames.load(), bytes0 = m_gate.bytes.load();
    const std::uint64_t areaWakes0 = AreaWakeUps();
    const std::uint64_t walks0 = m_walks;
    const int queued0 = m_sub->saves.load(), stored0 = stored ? stored() : 0;
    const double cpu0 = ProcessCpu(), tcpu0 = ThreadCpu(tid);
    const auto t0 = std::chrono::steady_clock::now();
    const bool stages = std::getenv("QUARN_TICK_STAGES") != nullptr;
    rec.withStages = stages;
    if (stages) OnWorld([&] { SetTickStageWatch(&rec); });
    m_thread->SetTickWatch(&rec);
    Walk(kWorldMeasureMs);
    m_thread->SetTickWatch(nullptr);
    OnWorld([] { SetTickStageWatch(nullptr); });  // the last watched tick is over
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = ProcessCpu() - cpu0, tcpu = ThreadCpu(tid) - tcpu0;
    std::vector<std::int64_t> v = rec.ns;
    // The later half of the stretch's ticks on their own: the first seconds
    // after the warm-up may still see awakened monsters fill their view
    // lists (the world thread's heap grows then), the later half is the
    // steady world.
    std::vector<std::int64_t> late(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    std::vector<std::int64_t> tickCpu = rec.cpuNs;
    if (const char* dump = std::getenv("QUARN_TICK_DUMP")) {
      std::ofstream f(dump);
      for (const std::string& line : rec.lines) f << line << '\n';
    }
    std::sort(v.begin(), v.end());
    std::sort(late.begin(), late.end());
    std::sort(tickCpu.begin(), tickCpu.end());
    std::vector<std::int64_t> monRuns = rec.monRuns;
    std::sort(monRuns.begin(), monRuns.end());
    auto pctOf = [](const std::vector<std::int64_t>& s, double q) {
      if (s.empty()) return 0.0;
      const std::size_t i = std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())));
      return static_cast<double>(s[i]) / 1e6;
    };
    auto pct = [&](double q) { return pctOf(v, q); };
    const double playerSecs = secs * static_cast<double>(std::max<std::size_t>(m_players.size(), 1));
    state.counters["tick_p50_ms"] = pct(0.50);
    state.counters["tick_p99_ms"] = pct(0.99);
    state.counters["tick_max_ms"] = v.empty() ? 0 : static_cast<double>(v.back()) / 1e6;
    state.counters["late_tick_p50_ms"] = pctOf(late, 0.50);
    state.counters["late_tick_p99_ms"] = pctOf(late, 0.99);
    state.counters["tick_cpu_p50_ms"] = pctOf(tickCpu, 0.50);
    state.counters["tick_cpu_p99_ms"] = pctOf(tickCpu, 0.99);
    // Monster steps per tick (pctOf divides by a million: undone here).
    state.counters["mon_steps_tick_p50"] = pctOf(monRuns, 0.50) * 1e6;
    state.counters["mon_steps_tick_p99"] = pctOf(monRuns, 0.99) * 1e6;
    state.counters["ticks_per_s"] = static_cast<double>(v.size()) / secs;
    // Where the world thread's CPU goes in the long ticks (those above the
    // p90 of tick CPU) and in the middle ones (p40 to p60).
    LongTickCounters(state, rec);
    if (stages) {
      StageCounters(state, rec, "long_", 0.90, 1.0);
      StageCounters(state, rec, "mid_", 0.40, 0.60);
    }
    state.counters["cpu_ms_per_player_s"] = cpu * 1000 / playerSecs;
    state.counters["world_cpu_ms_per_player_s"] = tcpu * 1000 / playerSecs;
    state.counters["world_cpu_share"] = tcpu / secs;
    state.counters["frames_per_s"] = static_cast<double>(m_gate.frames.load() - frames0) / secs;
    state.counters["area_wakeups_per_s"] = static_cast<double>(AreaWakeUps() - areaWakes0) / secs;
    state.counters["KB_sent_per_s"] = static_cast<double>(m_gate.bytes.load() - bytes0) / 1024.0 / secs;
    state.counters["walks_per_s"] = static_cast<double>(m_walks - walks0) / secs;
    if (stored) {
      state.counters["saves_queued_per_s"] = static_cast<double>(m_sub->saves.load() - queued0) / secs;
      state.counters["saves_stored_per_s"] = static_cast<double>(stored() - stored0) / secs;
    }
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1) state.counters["load_avg_1m"] = load[0];
    state.counters["kernel_monitor_sample_ms"] = bench::KernelMemoryMonitorSampleMs();
    state.counters["scale"] = m_scale;
    state.SetIterationTime(pct(0.99) / 1000.0);
  }

 private:
  static constexpr Tick kWalkMarginMs = 40;
  static constexpr int kWalkSteps = 3;
  static constexpr int kWalkRoundMs = 20;  // positions read this often
  static constexpr Tick kWalkFeedMs = 20;  // the driver's longest sleep
  static constexpr int kDirEast = 2;
  static constexpr int kDirWest = 6;
  static constexpr int kLoginWaitMs = 120000;
  static constexpr int kLogoutWaitMs = 120000;

  std::string MapName(int m) const { return m_shape.sample ? "0" : "W" + std::to_string(m); }

  TEnvirnoment* FindMap(int m) const {
    TMapManager* maps = EnvirMapManager();
    return maps ? maps->FindMap(MapName(m)) : nullptr;
  }

  template <class F>
  static bool Until(F f) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoginWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      if (f()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return f();
  }

  void Send(TPlayObject* p, std::int32_t ident, std::int32_t recog, std::int32_t tag, const std::string& coded) {
    TDefaultMessage h{};
    h.Ident = ident;
    h.Recog = recog;
    h.Tag = tag;
    h.nLength = static_cast<std::int32_t>(coded.size());
    m_users->ProcessUserMessage(p, h, coded);
  }

  // The group centres of a map: one in each quarter.
  static void GroupCentre(int g, int& cx, int& cy) {
    cx = g % 2 == 0 ? 100 : 400;
    cy = g / 2 == 0 ? 100 : 400;
  }

  // Where player i enters.
  void Place(int i, int& map, int& x, int& y) const {
    if (m_shape.sample) {
      // Shoulder to shoulder over the upper half of the sample's map.
      map = 0;
      x = 1 + i % 46;
      y = 1 + (i / 46) % 38;
      return;
    }
    if (m_shape.crowd) {
      // One screen: 25 columns two cells apart, rows one cell apart.
      map = 0;
      x = 226 + (i % 25) * 2;
      y = 240 + i / 25;
      return;
    }
    const int groups = kWorldMaps * kWorldGroupsPerMap;
    const int perGroup = std::max(m_shape.players / m_scale / groups, 1);
    const int g = (i / perGroup) % groups;
    const int k = i % perGroup;
    map = g / kWorldGroupsPerMap;
    int cx, cy;
    GroupCentre(g % kWorldGroupsPerMap, cx, cy);
    x = cx - 10 + (k % 10) * 2;
    y = cy - 5 + (k / 10) * 2;
  }

  void WriteProgramDir() {
    const auto envir = m_root / "Envir";
    std::filesystem::create_directories(envir / "Data");
    std::filesystem::create_directories(envir / "MonItems");
    std::filesystem::create_directories(m_root / "Map");
    std::ofstream list(envir / "Mapinfo.txt", std::ios::binary);
    if (m_shape.sample) {
      std::ofstream(m_root / "Map" / "0.map", std::ios::binary) << test::MapFileBytes(test::OpenMapRows(48, 40));
      list << "[0 Sample]\r\n";
    }
    const std::string map = test::MapFileBytes(test::OpenMapRows(kWorldMapSide, kWorldMapSide));
    for (int i = 0; i < (m_shape.sample ? 0 : kWorldMaps); ++i) {
      std::ofstream(m_root / "Map" / ("W" + std::to_string(i) + ".map"), std::ios::binary) << map;
      list << "[W" << i << " World" << i << "]\r\n";
    }
    // One monster: a hen that wanders, looks two cells around and does no harm.
    TXlsSheet mons("Sheet1");
    mons.PutText(0, 0, "//IDX");
    mons.PutNumber(1, 0, 1);
    mons.PutText(1, 1, "Hen");
    mons.PutNumber(1, 2, 80);
    mons.PutNumber(1, 3, 2);
    mons.PutNumber(1, 4, 11);
    mons.PutNumber(1, 5, 2);
    mons.PutNumber(1, 8, 20);
    mons.PutNumber(1, 12, 1500);
    mons.PutNumber(1, 15, 1500);
    mons.PutText(1, 17, "255");
    mons.PutNumber(1, 20, 2);
    mons.PutNumber(1, 34, 8);
    // Spawn rows: map, x, y, monster, range, count, respawn seconds.
    TXlsSheet gens("Sheet1");
    gens.PutText(0, 0, "//map");
    int row = 0;
    auto put = [&](int m, int x, int y, int range, int count) {
      ++row;
      gens.PutText(row, 0, "W" + std::to_string(m));
      gens.PutNumber(row, 1, x);
      gens.PutNumber(row, 2, y);
      gens.PutText(row, 3, "Hen");
      gens.PutNumber(row, 4, range);
      gens.PutNumber(row, 5, count);
      gens.PutNumber(row, 6, 60);
      m_expectedMonsters += count;
    };
    for (int m = 0; m < kWorldMaps; ++m) {
      for (int g = 0; g < kWorldGroupsPerMap; ++g) {
        int cx, cy;
        GroupCentre(g, cx, cy);
        put(m, cx, cy, 20, kWorldNearPerGroup / m_scale);
      }
      // A column down the middle of the map, 150 cells from every group.
      for (int r = 0; r < kWorldFarRowsPerMap; ++r) put(m, 250, 20 + r * 30, 12, kWorldFarPerRow / m_scale);
    }
    if (!m_shape.monsters) m_expectedMonsters = 0;
    std::string err;
    WriteXlsFile((envir / "Data" / "cfg_monster.xls").string(), {&mons}, err);
    WriteXlsFile((envir / "Data" / "cfg_mongen.xls").string(), {&gens}, err);
  }

  static inline int s_runs = 0;
  WorldShape m_shape;
  int m_scale;
  std::filesystem::path m_root;
  TGameConfig m_saved{};
  int m_expectedMonsters = 0;
  CountingGate m_gate;
  TEngineRegistries m_reg;
  WorldBenchSubsystems* m_sub = nullptr;
  std::unique_ptr<TWorldParts> m_world;
  TEnvirThread* m_thread = nullptr;
  std::unique_ptr<TFrmDB> m_loader;
  std::unique_ptr<TUserEngine> m_users;
  std::unique_ptr<TFrontEngine> m_front;
  std::unique_ptr<WorldBenchMainLoop> m_main;
  std::vector<WorldBenchPlayer> m_players;
  std::uint64_t m_walks = 0;
  // The walk driver's position reads (filled on the world thread).
  std::atomic<bool> m_reading{false};
  std::mutex m_readLock;
  std::vector<std::pair<int, int>> m_read;
};

void RunWholeWorld(benchmark::State& state, const WorldShape& shape) {
  for (auto _ : state) {
    // The machine's speed, before the world takes its memory and threads.
    const bench::TMachineSpeed speed = bench::MeasureMachineSpeed();
    // The saves' database server outlives the world (its link drains first).
    std::unique_ptr<test::DBServerDouble> db;
    if (shape.saves) {
      db = std::make_unique<test::DBServerDouble>();
      db->SetAckSaves(true);
    }
    WholeWorld w(shape);
    if (db && !w.LinkDatabase(db->Port())) {
      state.SkipWithError("the database-server link did not connect");
      break;
    }
    if (!w.Fill(state)) {
      state.SkipWithError("the spawn list did not fill the maps");
      break;
    }
    if (!w.LogIn(state)) {
      state.SkipWithError("not every player logged in");
      break;
    }
    if (db)
      w.Measure(state, [&] { return db->SaveCount(); });
    else
      w.Measure(state);
    state.counters["machine_mem_load_ns"] = speed.memLoadNs;
    state.counters["machine_core_ms"] = speed.coreMs;
  }
}

void BM_WholeWorldSpread(benchmark::State& state) {
  RunWholeWorld(state, WorldShape{kWorldSpreadPlayers, false, true, false, true});
}
BENCHMARK(BM_WholeWorldSpread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeWorldCrowd(benchmark::State& state) { RunWholeWorld(state, WorldShape{kWorldCrowdPlayers, true, false}); }
BENCHMARK(BM_WholeWorldCrowd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 players of the sample world's map close their connections at once;
// their quit saves go over the real database-server link to the database
// server double (loopback). The time until every one is stored. Arg: 1 the
// double acknowledges each save, 0 it sends no reply (as the protocol
// defines none).
void BM_MassLogout(benchmark::State& state) {
  for (auto _ : state) {
    test::DBServerDouble db;
    db.SetAckSaves(state.range(0) == 1);
    WholeWorld w(WorldShape{kMassLogoutPlayers, false, false, true});
    if (!w.LinkDatabase(db.Port()) || !w.Fill(state) || !w.LogIn(state)) {
      state.SkipWithError("the world did not start");
      break;
    }
    w.CloseAll(state, [&] { return db.SaveCount(); });
  }
}
BENCHMARK(BM_MassLogout)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
