// The world as its clients see it: the built server program on a copy of
// the sample world, the database-server and session-server doubles as its
// peers, and N clients coming in through G gate connections (one thread
// per gate). The clients log in all at once, walk back and forth and chat
// for a while, then log out. Printed per run: logins per second, the walk
// answer, the server's CPU (from /proc/<pid>/stat: averages per phase, and
// 1-second samples during the logins and the walking) and memory (VmRSS,
// VmHWM), the time until every quitting save has reached the database
// double, and the client's own speed (a slow client would be timed as a
// slow server): the longest stretch each gate thread worked without
// catching up with what was ready (between two of its waits for the
// server) and that stretch's CPU time.
//
// A size N runs N clients through --gates gates (default 4) in the open
// middle of the sample's map. A size N/G runs N clients through G gates
// on a generated open 400 x 400 map that the run adds to its copy of the
// world (a map file and a line in the map list), the clients spread over
// it on a lattice.
//
// The walk answer is the time from the walk request to the server's answer
// for it: a refused step is answered to the walker (SM_MOVEFAIL); a step
// taken is answered to the players around the walker (SM_WALK naming it),
// the first such frame on any gate counts. A step nobody was shown within
// kAnswerWaitUs is counted as unseen, not timed. The answers are given over
// the whole play (the figure the targets judge) and again without its
// first seconds, when the answers still wait behind the descriptions the
// login sends to every player around. Also printed: the messages that
// carried the most bytes.
//
//   loadbench --server <quarnserver> --sample <sample dir> [--seconds S] [--gates G] [--trace] N|N/G [...]
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../KernelMonitor.h"
#include "../MachineSpeed.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SampleProgramDir.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// What the clients do.
constexpr std::int64_t kWalkEveryUs = 650'000;   // a little over the players' walk interval (560 ms)
constexpr std::int64_t kSayEveryUs = 8'000'000;  // each client says a line this often
constexpr std::int64_t kAnswerWaitUs = 2'000'000;
// The walk answers are given twice: over the whole play, and without its
// first seconds, while the server still shows every newcomer to the
// players around (the description of each to each).
constexpr std::int64_t kSettleUs = 5'000'000;
// The area the clients stand in: the open middle and north-east of the
// sample's map, away from the wolf, the moving gate, the hidden stick
// monster and the castle's war zone. Each client steps between its cell
// and the one east of it: the first clients take every other column (one
// walker to a pair of cells), later ones the cells between, stepping
// west, and beyond that they share cells.
constexpr int kAreaX0 = 20, kAreaPairs = 13, kAreaY0 = 1, kAreaRows = 27;
// The generated field of the N/G runs: an open map added to the run's copy
// of the world. The clients stand on a lattice of 50 columns 8 cells apart
// and 40 rows 10 cells apart (2,000 places; more clients share them). Each
// steps between its cell (x % 4 == 2) and the one east of it, inside one
// 4-cell view square, so that nobody comes into or leaves anybody's view
// while walking: a player sees the neighbours one column (two squares)
// away and those of the row above or below that lies two squares away,
// about five players.
constexpr const char* kFieldMap = "Field400";
constexpr int kFieldSide = 400;
constexpr int kFieldX0 = 2, kFieldDx = 8, kFieldCols = 50, kFieldY0 = 4, kFieldDy = 10, kFieldRows = 40;
static_assert(kFieldX0 % 4 == 2 && kFieldDx % 4 == 0, "a step east stays in the walker's view square");
static_assert(kFieldX0 + kFieldDx * (kFieldCols - 1) + 1 < kFieldSide &&
                  kFieldY0 + kFieldDy * (kFieldRows - 1) < kFieldSide,
              "the lattice lies on the field");
// Limits of the waits (a broken server ends the run instead of hanging it).
constexpr std::int64_t kLoginWaitUs = 120'000'000;
constexpr std::int64_t kSaveWaitUs = 120'000'000;
constexpr int kServerStartWaitMs = 60'000;
constexpr int kServerStopWaitMs = 60'000;
// The server's CPU is sampled this often (the login target judges each sample).
constexpr std::int64_t kCpuSampleUs = 1'000'000;
// How many of the server's busiest threads a phase names.
constexpr std::size_t kBusiestThreads = 6;
// The targets on 8 cores: 1,000 clients on the sample's map through four
// gates, and 2,000 on the field through eight (no login targets there).
constexpr double kTargetLoginS = 2.0, kTargetLoginCores = 2.0, kTargetWalkP99Ms = 10.0, kTargetSaveS = 2.0,
                 kTargetCores = 2.0;
// The client's own target: a gate thread's longest stretch of work between
// two waits for the server (from the logins to the logouts) stays under
// this. A stretch begins when the wait ends (what the server sent is
// there) and ends when the thread has read everything there was and sent
// what was due; the time in the wait itself is the server's, not the
// client's.
constexpr double kTargetClientGapMs = 5.0;
// The longest wait for the server in one pass: the walks and lines fall
// due on the client's own clock, the wait ends at the next of them.
constexpr std::int64_t kLongestWaitUs = 2'000;
// What one pass of a gate thread's loop handles at most before it sends
// again: a burst of frames from the server does not hold up the walks.
constexpr std::int64_t kReadBudgetUs = 1'000;
// The probe thread's sleep: beside the gate threads, a thread that does
// nothing else shows how long the machine itself keeps a thread that is
// due from running (a virtual machine's processor taken away by its host,
// the scheduler), which the gate threads' gaps hold too.
constexpr std::int64_t kProbeSleepUs = 1'000;

std::atomic<bool> g_LoadStop{false};
// --trace: the phases' starts go to stderr with the server's pid as they
// come (a profiler started on the line then records the logins alone).
bool g_TracePhases = false;
// The machine's speed, measured once before the first run (MachineSpeed.h).
bench::TMachineSpeed g_MachineSpeed;

void TracePhase(pid_t pid, const char* what) {
  if (!g_TracePhases) return;
  std::fprintf(stderr, "loadbench: server %d: %s\n", static_cast<int>(pid), what);
  std::fflush(stderr);
}

void LoadBenchOnSignal(int) { g_LoadStop.store(true); }

std::int64_t MonoUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The calling thread's CPU time in microseconds.
std::int64_t ThreadCpuUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// A walk awaiting its answer, packed into one word so that whichever gate
// sees the answer first takes it: target x (12 bits), y (12 bits), the
// send time in microseconds since the run's start (40 bits). 0: none.
std::uint64_t PackWalk(int x, int y, std::int64_t us) {
  return (static_cast<std::uint64_t>(x & 0xFFF) << 52) | (static_cast<std::uint64_t>(y & 0xFFF) << 40) |
         (static_cast<std::uint64_t>(us) & ((std::uint64_t{1} << 40) - 1));
}
int WalkX(std::uint64_t p) { return static_cast<int>(p >> 52); }
int WalkY(std::uint64_t p) { return static_cast<int>((p >> 40) & 0xFFF); }
std::int64_t WalkUs(std::uint64_t p) { return static_cast<std::int64_t>(p & ((std::uint64_t{1} << 40) - 1)); }

std::uint32_t PackCell(int x, int y) { return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16); }

// A thread's counts at one moment (getrusage of the calling thread) and
// the frames its gate had handled.
struct TThreadCounts {
  std::int64_t frames = 0, preempted = 0, faults = 0;
};

TThreadCounts ThreadCounts(std::int64_t frames) {
  rusage ru{};
  ::getrusage(RUSAGE_THREAD, &ru);
  return {frames, static_cast<std::int64_t>(ru.ru_nivcsw), static_cast<std::int64_t>(ru.ru_minflt + ru.ru_majflt)};
}

struct TPassParts {
  std::int64_t actUs = 0, waitUs = 0, readUs = 0, frames = 0;
};

struct LoadClient {
  int gate = 0;
  std::int32_t sock = 0;
  std::string uid, acc;
  int session = 0;
  std::atomic<std::uint64_t> pending{0};
  std::atomic<std::uint32_t> cell{0};
  // The gate thread's own.
  bool noticed = false;
  std::int64_t inUs = -1;  // when the play set-up came (since the run's start)
  std::int64_t nextWalkUs = 0, nextSayUs = 0;
  int dx = 1;
};

// One gate connection and the clients on it, served by one thread.
struct LoadGate {
  GateDouble link;
  std::vector<int> clients;                   // indexes into the run's clients
  std::unordered_map<std::int32_t, int> bySock;
  std::thread th;
  bool loginSent = false, closeSent = false;
  std::int64_t closeUs = 0;
  // Results, read after the thread ended.
  std::vector<std::pair<std::int64_t, std::int64_t>> walkUs;  // send time, answer time
  std::int64_t walks = 0, shown = 0, refused = 0, unseen = 0, says = 0, hears = 0;
  std::int64_t frames = 0, bytes = 0;
  std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> byIdent;  // client ident: frames, bytes
  bool lost = false;  // the server closed the gate
  // The gate thread's loop: when the last pass began, and the longest gap
  // between two passes during the logins and while walking (waits for the
  // server included).
  std::int64_t lastPassUs = -1, gapLoginUs = 0, gapPlayUs = 0;
  // Its stretches of work between two waits: when the current one began
  // (wall and thread CPU), the longest during the logins and while
  // walking, and the CPU time of each of those two.
  std::int64_t workStartUs = -1, workStartCpuUs = 0;
  std::int64_t workLoginUs = 0, workPlayUs = 0, workLoginCpuUs = 0, workPlayCpuUs = 0;
  // What the longest stretch (either phase) held: frames handled, times
  // the thread was taken off its processor against its will, page faults.
  TThreadCounts workStart, workMax;
  // The parts of the pass before the longest gap (us): sending what was
  // due, the wait, the reading; and its frames.
  TPassParts pass, gapParts;
  // When the next walk or line of the gate's clients falls due (set by
  // each pass).
  std::int64_t nextDueUs = 0;
};

enum : int { kPhaseIdle, kPhaseLogin, kPhasePlay, kPhaseLogout, kPhaseDone };

struct ProcSample {
  double cpuS = 0;  // user + system seconds so far
  std::int64_t wallUs = 0;
  unsigned long long faults = 0;  // minor + major page faults so far
};

// User + system seconds from a /proc stat file; its command name (a
// thread's name) into `name` and its page faults (minor + major) into
// `faults` when given.
double StatCpuSeconds(const std::string& statPath, std::string* name = nullptr,
                      unsigned long long* faults = nullptr) {
  std::ifstream f(statPath);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: fields are counted after its ')'.
  const std::size_t open = all.find('('), close = all.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return 0;
  if (name) *name = all.substr(open + 1, close - open - 1);
  std::istringstream in(all.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0, minflt = 0, majflt = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 10) minflt = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 12) majflt = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  if (faults) *faults = minflt + majflt;
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

ProcSample SampleCpu(pid_t pid) {
  ProcSample s;
  s.wallUs = MonoUs();
  s.cpuS = StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat", nullptr, &s.faults);
  return s;
}

// Each thread's CPU seconds so far, by thread id: its name, its seconds.
using ThreadCpu = std::map<std::string, std::pair<std::string, double>>;

ThreadCpu SampleThreads(pid_t pid) {
  ThreadCpu out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string name;
    const double cpu = StatCpuSeconds((e.path() / "stat").string(), &name);
    out[e.path().filename().string()] = {name, cpu};
  }
  return out;
}

// The threads that used the most CPU between two samples, as
// " name seconds," (threads of one name added up).
std::string BusiestThreads(const ThreadCpu& a, const ThreadCpu& b, std::size_t most) {
  std::map<std::string, double> byName;
  for (const auto& [tid, nc] : b) {
    const auto before = a.find(tid);
    byName[nc.first] += nc.second - (before == a.end() ? 0.0 : before->second.second);
  }
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [name, cpu] : byName)
    if (cpu > 0) order.emplace_back(cpu, name);
  std::sort(order.rbegin(), order.rend());
  std::string text;
  for (std::size_t i = 0; i < order.size() && i < most; ++i) {
    char one[64];
    std::snprintf(one, sizeof one, " %s %.2f s;", order[i].second.c_str(), order[i].first);
    text += one;
  }
  return text;
}

double Cores(const ProcSample& a, const ProcSample& b) {
  const double wall = static_cast<double>(b.wallUs - a.wallUs) / 1e6;
  return wall > 0 ? (b.cpuS - a.cpuS) / wall : 0;
}

// The server's CPU in windows of at least kCpuSampleUs, one after the
// other from Start; each window is tagged with the phase it ended in.
class CpuSampler {
 public:
  struct Window {
    double cores = 0;
    int phase = 0;
  };
  void Start(pid_t pid) {
    m_Pid = pid;
    m_Last = SampleCpu(pid);
  }
  // Closes a window when it is due (called every few milliseconds).
  void Poll(int phase) {
    if (m_Pid <= 0 || MonoUs() < m_Last.wallUs + kCpuSampleUs) return;
    const ProcSample s = SampleCpu(m_Pid);
    m_Windows.push_back({Cores(m_Last, s), phase});
    m_Last = s;
  }
  std::size_t Count() const { return m_Windows.size(); }
  // The windows of one phase, in order.
  std::vector<double> Of(int phase) const {
    std::vector<double> out;
    for (const Window& w : m_Windows)
      if (w.phase == phase) out.push_back(w.cores);
    return out;
  }

 private:
  pid_t m_Pid = 0;
  ProcSample m_Last;
  std::vector<Window> m_Windows;
};

// VmRSS and VmHWM in MiB.
void SampleMemory(pid_t pid, double& rss, double& hwm) {
  rss = hwm = 0;
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::atof(line.c_str() + 6) / 1024.0;
  }
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

std::string ClientText(std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
                       std::int32_t sock, const std::string& text) {
  TDefaultMessage h{};
  h.Ident = ident;
  h.Recog = recog;
  h.Param = param;
  h.Tag = tag;
  const std::string coded = EncodeString(text);
  h.nLength = static_cast<std::int32_t>(coded.size());
  return GateDouble::Frame(GM_DATA, sock, GateDouble::DataBody(h, coded));
}

std::string LoginText(const LoadClient& c) {
  return "#1*#" + c.acc + "/" + c.uid + "/" + c.uid + "/" + std::to_string(c.session) + "/20240101/a/b/c/0/1/0!" +
         std::string(1, '\0');
}

// The names of the messages a crowd gets most; others by number.
std::string IdentName(std::int32_t ident) {
  switch (ident) {
    case SM_TURN: return "SM_TURN";
    case SM_WALK: return "SM_WALK";
    case SM_MOVEFAIL: return "SM_MOVEFAIL";
    case SM_DISAPPEAR: return "SM_DISAPPEAR";
    case SM_HEAR: return "SM_HEAR";
    case SM_ABILITY: return "SM_ABILITY";
    case SM_HEALTHSPELLCHANGED: return "SM_HEALTHSPELLCHANGED";
    default: return std::to_string(ident);
  }
}

class LoadRun {
 public:
  // field: on the generated open map instead of the sample's.
  LoadRun(int n, int gates, bool field, int seconds, std::string server, std::filesystem::path sample)
      : m_N(n), m_Seconds(seconds), m_Field(field), m_Server(std::move(server)), m_Sample(std::move(sample)),
        m_Gates(gates) {}
  // A run cut short stops the server the clean way first (killed when it
  // does not stop in time).
  ~LoadRun() {
    int status = 0;
    if (m_Proc && !m_Stopped) {
      m_Proc->Signal(SIGTERM);
      m_Proc->WaitExit(status, std::chrono::milliseconds(kServerStopWaitMs));
    }
  }
  // False when the run could not be carried out (the reason is printed).
  bool Run();
  // After a failed run: a copy of the server's program directory (its
  // logs, settings and data as they are now) is kept beside the temporary
  // one, which goes with the run; its path is printed.
  void KeepFolder() const;

 private:
  bool StartServer();
  void AddField();
  // Where client i stands, and the way of its first step (+1 east, -1 west).
  void Place(int i, int& x, int& y, int& dx) const;
  bool LogInProbe();
  void GateLoop(LoadGate& g);
  void Act(LoadGate& g, std::int64_t now, std::string& out);
  void Handle(LoadGate& g, const TMsgHeader& h, const std::string& body, std::int64_t now, std::string& out);
  std::int64_t Now() const { return MonoUs() - m_T0; }
  bool WaitFor(std::int64_t limitUs, const std::function<bool()>& done);
  void Report(const ProcSample& loginA, const ProcSample& loginB, const ProcSample& playA, const ProcSample& playB,
              const ProcSample& quitA, const ProcSample& quitB, double idleRss, double rss, double hwm,
              std::int64_t allInUs, std::int64_t savedUs, std::int64_t closeUs, const std::string& loadStart);
  std::string Tail() const;

  const int m_N, m_Seconds;
  const bool m_Field;
  const std::string m_Server;
  const std::filesystem::path m_Sample;
  std::int64_t m_T0 = MonoUs();
  std::atomic<int> m_Phase{kPhaseIdle};
  std::atomic<int> m_In{0};
  std::int64_t m_PlayStartUs = 0;
  CpuSampler m_Cpu;  // the main thread's
  std::string m_LoginThreads, m_PlayThreads;  // the server's busiest threads in the phase
  double m_ClientCores = 0;                    // the benchmark's own CPU while walking
  // The machine's own pauses: how late a thread that only sleeps
  // kProbeSleepUs at a time woke up at most, during the logins and while
  // walking (us; written by the probe thread, read after it ended).
  std::int64_t m_ProbeLateLoginUs = 0, m_ProbeLatePlayUs = 0;
  void ProbeLoop();
  std::deque<LoadClient> m_Clients;
  std::unordered_map<std::string, int> m_ByCodedId;  // the coded identity the server shows -> client
  std::vector<std::unique_ptr<LoadGate>> m_GateList;
  int m_Gates;
  // Declared last: the server goes first, then the peers and the directory.
  std::optional<TempDir> m_Dir;
  std::optional<DBServerDouble> m_Db;
  std::optional<SessionServerDouble> m_Ids;
  int m_GatePort = 0;
  std::optional<ServerProcess> m_Proc;
  bool m_Stopped = false;
};

bool LoadRun::WaitFor(std::int64_t limitUs, const std::function<bool()>& done) {
  const std::int64_t until = MonoUs() + limitUs;
  while (!g_LoadStop.load()) {
    m_Cpu.Poll(m_Phase.load());
    if (done()) return true;
    if (MonoUs() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string LoadRun::Tail() const {
  if (!m_Dir) return {};
  std::string text = m_Dir->Read("server.err");
  if (text.size() > 4000) text.erase(0, text.size() - 4000);
  return text;
}

bool LoadRun::StartServer() {
  m_Dir.emplace();
  m_Db.emplace();
  m_Ids.emplace();
  m_GatePort = FreeTcpPort();
  MakeSampleProgramDir(*m_Dir, m_Sample, m_GatePort, m_Db->Port(), m_Ids->Port());
  if (m_Field) AddField();
  // The clients' characters, each on its own cell while there are cells.
  for (int i = 0; i < m_N; ++i) {
    LoadClient& c = m_Clients.emplace_back();
    c.uid = "u" + std::to_string(i);
    c.acc = "acc" + std::to_string(i);
    c.session = 1000 + i;
    c.gate = i % m_Gates;
    int x = 0, y = 0;
    Place(i, x, y, c.dx);
    c.cell.store(PackCell(x, y));
    THumData r = MakeHumRecord(c.uid, c.acc, "Load" + std::to_string(i));
    r.sCurMap.Set(m_Field ? kFieldMap : "0");
    r.wCurX = static_cast<std::uint16_t>(x);
    r.wCurY = static_cast<std::uint16_t>(y);
    r.sHomeMap.Set("0");
    r.wHomeX = 20;
    r.wHomeY = 20;
    r.Abil.Level = 5;
    r.Abil.HP = 60;
    r.Abil.MaxHP = 60;
    m_Db->PutRecord(r);
    m_ByCodedId.emplace(EncodeString("{\"UserID\":\"" + c.uid + "\"}"), i);
  }
  m_Proc.emplace(m_Server, m_Dir->path(), std::vector<std::string>{}, std::filesystem::path{},
                 m_Dir->path() / "server.err");
  if (!WaitForListen(m_GatePort, std::chrono::milliseconds(kServerStartWaitMs)) ||
      !WaitFor(kServerStartWaitMs * 1000LL, [&] { return m_Db->HasClient() && m_Ids->HasClient(); })) {
    std::fprintf(stderr, "the server did not start or never linked to its peers\n%s\n", Tail().c_str());
    return false;
  }
  for (int k = 0; k < m_Gates; ++k) {
    auto g = std::make_unique<LoadGate>();
    if (!g->link.Connect(static_cast<std::uint16_t>(m_GatePort))) {
      std::fprintf(stderr, "gate %d could not connect\n", k);
      return false;
    }
    m_GateList.push_back(std::move(g));
  }
  for (int i = 0; i < m_N; ++i) {
    LoadClient& c = m_Clients[static_cast<std::size_t>(i)];
    LoadGate& g = *m_GateList[static_cast<std::size_t>(c.gate)];
    c.sock = static_cast<std::int32_t>(g.clients.size()) + 1;
    g.clients.push_back(i);
    g.bySock.emplace(c.sock, i);
  }
  return true;
}

// The field: an open map file in the form the map loader reads, and its
// line in the world's map list (lines end in CR LF there).
void LoadRun::AddField() {
  m_Dir->Write(std::string("Map/") + kFieldMap + ".map",
               MapFileBytes(OpenMapRows(kFieldSide, kFieldSide), 0, "field"));
  std::string list = m_Dir->Read("Envir/Mapinfo.txt");
  if (!list.empty() && list.back() != '\n') list += "\r\n";
  m_Dir->Write("Envir/Mapinfo.txt", list + "[" + kFieldMap + " Field]\r\n");
}

void LoadRun::Place(int i, int& x, int& y, int& dx) const {
  if (m_Field) {
    // The lattice over the field, row by row.
    const int k = i % (kFieldCols * kFieldRows);
    x = kFieldX0 + kFieldDx * (k % kFieldCols);
    y = kFieldY0 + kFieldDy * (k / kFieldCols);
    dx = 1;
    return;
  }
  // The sample's area: cell i of the area (beside the others once the
  // area is full).
  const int k = i % (2 * kAreaPairs * kAreaRows), half = k / (kAreaPairs * kAreaRows);
  x = kAreaX0 + 2 * (k % kAreaPairs) + half;
  y = kAreaY0 + (k % (kAreaPairs * kAreaRows)) / kAreaPairs;
  dx = half == 0 ? 1 : -1;
}

// The session server's admissions reach the server over its own link, in
// order: once a character admitted after all the clients gets in, every
// client's admission has arrived. The probe then leaves.
bool LoadRun::LogInProbe() {
  LoadClient probe;
  probe.uid = "probe";
  probe.acc = "probeacc";
  probe.session = 999;
  THumData r = MakeHumRecord(probe.uid, probe.acc, "Probe");
  r.sCurMap.Set("0");
  r.wCurX = 30;
  r.wCurY = 30;
  m_Db->PutRecord(r);
  for (const LoadClient& c : m_Clients) m_Ids->Admit(c.acc, c.session, "127.0.0.1");
  m_Ids->Admit(probe.acc, probe.session, "127.0.0.1");
  GateDouble& link = m_GateList[0]->link;
  // A try before the admission arrived is refused and its connection
  // closed: each try comes on a new connection of the gate.
  const std::int32_t firstSock = 1'000'000;
  std::int32_t noticed = 0;
  const std::int64_t until = MonoUs() + kLoginWaitUs;
  for (std::int32_t sock = firstSock; !g_LoadStop.load() && MonoUs() < until && noticed == 0; ++sock) {
    link.SendFrame(GM_OPEN, sock, std::string("127.0.0.1") + '\0');
    link.SendFrame(GM_DATA, sock, LoginText(probe));
    const std::int64_t tryUntil = MonoUs() + 500'000;
    TMsgHeader h;
    std::string body;
    while (noticed == 0 && MonoUs() < tryUntil && !link.Ended()) {
      if (!link.ReadFrame(h, body, 50)) continue;
      TDefaultMessage m;
      std::string_view rest;
      if (h.wIdent == GM_DATA && ReadClientMessage(body.data(), body.size(), m, rest) && m.Ident == SM_SENDNOTICE)
        noticed = h.nSocket;
    }
  }
  if (noticed == 0) {
    std::fprintf(stderr, "the probe character never got in\n%s\n", Tail().c_str());
    return false;
  }
  link.SendRaw(ClientText(CM_LOGINNOTICEOK, 0, 0, 0, noticed, "{}"));
  TMsgHeader h;
  std::string body;
  for (;;) {
    if (!link.ReadFrame(h, body, static_cast<int>(kLoginWaitUs / 1000))) {
      std::fprintf(stderr, "the probe character got no play set-up\n%s\n", Tail().c_str());
      return false;
    }
    TDefaultMessage m;
    std::string_view rest;
    if (h.wIdent == GM_DATA && h.nSocket == noticed && ReadClientMessage(body.data(), body.size(), m, rest) &&
        m.Ident == SM_PLAYSETUP)
      break;
  }
  link.SendFrame(GM_CLOSE, noticed);
  return true;
}

void LoadRun::Act(LoadGate& g, std::int64_t now, std::string& out) {
  const int phase = m_Phase.load();
  if (phase == kPhaseLogin && !g.loginSent) {
    for (int i : g.clients) {
      const LoadClient& c = m_Clients[static_cast<std::size_t>(i)];
      out += GateDouble::Frame(GM_OPEN, c.sock, std::string("127.0.0.1") + '\0');
      out += GateDouble::Frame(GM_DATA, c.sock, LoginText(c));
    }
    g.loginSent = true;
  }
  g.nextDueUs = now + kLongestWaitUs;
  if (phase == kPhasePlay) {
    for (int i : g.clients) {
      LoadClient& c = m_Clients[static_cast<std::size_t>(i)];
      if (c.inUs < 0) continue;
      if (now >= c.nextWalkUs) {
        std::uint64_t p = c.pending.load();
        if (p != 0 && now - WalkUs(p) >= kAnswerWaitUs && c.pending.compare_exchange_strong(p, 0)) {
          ++g.unseen;  // taken, as far as the client can tell
          c.cell.store(PackCell(WalkX(p), WalkY(p)));
          p = 0;
        }
        if (p == 0) {
          const std::uint32_t cell = c.cell.load();
          const int x = static_cast<int>(cell & 0xFFFF) + c.dx, y = static_cast<int>(cell >> 16);
          const int dir = c.dx > 0 ? 2 : 6;  // east, west
          c.dx = -c.dx;
          c.pending.store(PackWalk(x, y, now));
          out += ClientText(CM_WALK, (y << 16) | x, 0, dir, c.sock, "");
          ++g.walks;
          c.nextWalkUs = now + kWalkEveryUs;
        }
      }
      if (now >= c.nextSayUs) {
        out += ClientText(CM_SAY, 0, 0, 0, c.sock, R"({"ChannelId":6,"Msg":"hello from )" + c.uid + R"("})");
        ++g.says;
        c.nextSayUs += kSayEveryUs;
      }
      // A walk held back by the answer to the last one falls due when the
      // answer comes (the wait ends for the server's frames) or is given up.
      std::int64_t walkDue = c.nextWalkUs;
      if (const std::uint64_t p = c.pending.load(); p != 0) walkDue = std::max(walkDue, WalkUs(p) + kAnswerWaitUs);
      g.nextDueUs = std::min({g.nextDueUs, walkDue, c.nextSayUs});
    }
  }
  if (phase == kPhaseLogout && !g.closeSent) {
    for (int i : g.clients) out += GateDouble::Frame(GM_CLOSE, m_Clients[static_cast<std::size_t>(i)].sock);
    g.closeSent = true;
    g.closeUs = now;
  }
}

void LoadRun::Handle(LoadGate& g, const TMsgHeader& h, const std::string& body, std::int64_t now,
                     std::string& out) {
  ++g.frames;
  g.bytes += static_cast<std::int64_t>(sizeof(TMsgHeader) + body.size());
  if (h.wIdent == GM_DATA) {
    const auto it = g.bySock.find(h.nSocket);
    if (it == g.bySock.end()) return;
    LoadClient& c = m_Clients[static_cast<std::size_t>(it->second)];
    TDefaultMessage m;
    std::string_view rest;
    if (!ReadClientMessage(body.data(), body.size(), m, rest)) return;
    auto& kind = g.byIdent[m.Ident];
    ++kind.first;
    kind.second += static_cast<std::int64_t>(sizeof(TMsgHeader) + body.size());
    if (m.Ident == SM_SENDNOTICE && !c.noticed) {
      c.noticed = true;
      out += ClientText(CM_LOGINNOTICEOK, 0, 0, 0, c.sock, "{}");
    } else if (m.Ident == SM_PLAYSETUP && c.inUs < 0) {
      c.inUs = now;
      m_In.fetch_add(1);
    } else if (m.Ident == SM_MOVEFAIL) {
      // Where the server has the player; stored before the walk is marked
      // answered, as the client's thread reads it once it is.
      c.cell.store(PackCell(m.Param, m.Tag));
      if (const std::uint64_t p = c.pending.exchange(0); p != 0) {
        g.walkUs.emplace_back(WalkUs(p), now - WalkUs(p));
        ++g.refused;
      }
    } else if (m.Ident == SM_HEAR) {
      ++g.hears;
    }
    return;
  }
  if (h.wIdent != GM_SENDREFMSG || body.size() < 48) return;
  // One area frame for many receivers: coded head, coded body, "/s1/s2".
  TDefaultMessage m;
  if (!DecodeMessage(std::string_view(body).substr(0, 48), m)) return;
  auto& kind = g.byIdent[m.Ident];
  ++kind.first;
  kind.second += static_cast<std::int64_t>(sizeof(TMsgHeader) + body.size());
  if (m.Ident == SM_HEAR) {
    g.hears += std::count(body.begin() + 48, body.end(), '/');  // one per receiver
    return;
  }
  if (m.Ident != SM_WALK) return;
  const std::size_t slash = body.find('/', 48);
  const auto who = m_ByCodedId.find(body.substr(48, slash == std::string::npos ? std::string::npos : slash - 48));
  if (who == m_ByCodedId.end()) return;  // a monster
  LoadClient& c = m_Clients[static_cast<std::size_t>(who->second)];
  std::uint64_t p = c.pending.load();
  if (p == 0 || WalkX(p) != m.Param || WalkY(p) != m.Tag) return;
  c.cell.store(PackCell(m.Param, m.Tag));
  if (c.pending.compare_exchange_strong(p, 0)) {
    ++g.shown;
    g.walkUs.emplace_back(WalkUs(p), now - WalkUs(p));
  }
}

void LoadRun::ProbeLoop() {
  while (!g_LoadStop.load()) {
    const int phase = m_Phase.load();
    if (phase == kPhaseDone) break;
    const std::int64_t before = Now();
    const timespec ts{0, static_cast<long>(kProbeSleepUs * 1000)};
    ::nanosleep(&ts, nullptr);
    const std::int64_t late = Now() - before - kProbeSleepUs;
    if (phase == kPhaseLogin) m_ProbeLateLoginUs = std::max(m_ProbeLateLoginUs, late);
    if (phase == kPhasePlay) m_ProbeLatePlayUs = std::max(m_ProbeLatePlayUs, late);
  }
}

void LoadRun::GateLoop(LoadGate& g) {
  std::string out;
  TMsgHeader h;
  std::string body;
  bool more = false;  // the last pass left frames unread (its budget ran out)
  while (!g_LoadStop.load()) {
    const int phase = m_Phase.load();
    if (phase == kPhaseDone) break;
    const std::int64_t passUs = Now();
    if (g.lastPassUs >= 0 && (phase == kPhaseLogin || phase == kPhasePlay)) {
      std::int64_t& longest = phase == kPhaseLogin ? g.gapLoginUs : g.gapPlayUs;
      if (passUs - g.lastPassUs > std::max(g.gapLoginUs, g.gapPlayUs)) g.gapParts = g.pass;
      longest = std::max(longest, passUs - g.lastPassUs);
    }
    g.lastPassUs = passUs;
    g.pass = TPassParts{};
    if (g.workStartUs < 0) {
      g.workStartUs = passUs;
      g.workStartCpuUs = ThreadCpuUs();
      g.workStart = ThreadCounts(g.frames);
    }
    Act(g, passUs, out);
    if (!out.empty()) {
      g.link.SendRaw(out);
      out.clear();
    }
    g.pass.actUs = Now() - passUs;
    if (!more) {
      // All that was there is read and what was due is sent: a stretch of
      // work ends. The wait lasts until the server sends or the next walk
      // or line falls due.
      const std::int64_t waitUs = Now();
      if (phase == kPhaseLogin || phase == kPhasePlay) {
        const bool login = phase == kPhaseLogin;
        const std::int64_t work = waitUs - g.workStartUs;
        std::int64_t& longest = login ? g.workLoginUs : g.workPlayUs;
        if (work > longest) {
          if (work > std::max(g.workLoginUs, g.workPlayUs)) {
            const TThreadCounts end = ThreadCounts(g.frames);
            g.workMax = {end.frames - g.workStart.frames, end.preempted - g.workStart.preempted,
                         end.faults - g.workStart.faults};
          }
          longest = work;
          (login ? g.workLoginCpuUs : g.workPlayCpuUs) = ThreadCpuUs() - g.workStartCpuUs;
        }
      }
      const std::int64_t waitFor = std::clamp<std::int64_t>(g.nextDueUs - waitUs, 0, kLongestWaitUs);
      pollfd p{g.link.Fd(), POLLIN, 0};
      const timespec ts{0, static_cast<long>(waitFor * 1000)};
      ::ppoll(&p, 1, &ts, nullptr);
      g.workStartUs = Now();
      g.workStartCpuUs = ThreadCpuUs();
      g.workStart = ThreadCounts(g.frames);
      g.pass.waitUs = g.workStartUs - waitUs;
    }
    // Each frame is timed when it is taken; a pass reads for kReadBudgetUs
    // at most, then sends what is due.
    more = false;
    const std::int64_t readFrom = Now();
    const std::int64_t until = readFrom + kReadBudgetUs;
    const std::int64_t framesBefore = g.frames;
    while (g.link.ReadFrameNow(h, body)) {
      const std::int64_t now = Now();
      Handle(g, h, body, now, out);
      if (now >= until) {
        more = true;
        break;
      }
    }
    g.pass.readUs = Now() - readFrom;
    g.pass.frames = g.frames - framesBefore;
    if (g.link.Ended() && !g.lost) {
      g.lost = true;
      std::fprintf(stderr, "the server closed a gate connection\n");
    }
    if (g.lost) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool LoadRun::Run() {
  const std::string loadStart = LoadAverage();
  if (!StartServer() || !LogInProbe()) return false;
  const pid_t pid = m_Proc->Pid();
  double idleRss = 0, idleHwm = 0;
  SampleMemory(pid, idleRss, idleHwm);
  // The run's clock starts before the gate threads read it; the logins
  // start right after.
  m_T0 = MonoUs();
  for (auto& g : m_GateList) g->th = std::thread([this, gp = g.get()] { GateLoop(*gp); });
  std::thread probe([this] { ProbeLoop(); });
  struct Joiner {
    LoadRun& r;
    std::thread& probe;
    ~Joiner() {
      r.m_Phase.store(kPhaseDone);
      for (auto& g : r.m_GateList)
        if (g->th.joinable()) g->th.join();
      if (probe.joinable()) probe.join();
    }
  } joiner{*this, probe};

  // Everyone logs in at once. The CPU windows of the logins run until the
  // one in which the last client got in has closed.
  const ThreadCpu threadsLoginA = SampleThreads(pid);
  const ProcSample loginA = SampleCpu(pid);
  m_Cpu.Start(pid);
  TracePhase(pid, "logins begin");
  m_Phase.store(kPhaseLogin);
  if (!WaitFor(kLoginWaitUs, [&] { return m_In.load() >= m_N; })) {
    std::fprintf(stderr, "only %d of %d clients got in\n%s\n", m_In.load(), m_N, Tail().c_str());
    return false;
  }
  const ProcSample loginB = SampleCpu(pid);
  TracePhase(pid, "all in");
  const std::size_t windowsAtAllIn = m_Cpu.Count();
  if (!WaitFor(3 * kCpuSampleUs, [&] { return m_Cpu.Count() > windowsAtAllIn; })) return false;
  m_LoginThreads = BusiestThreads(threadsLoginA, SampleThreads(pid), kBusiestThreads);
  // The gate threads wrote the times before counting the clients in.
  std::int64_t allInUs = 0;
  for (const LoadClient& c : m_Clients) allInUs = std::max(allInUs, c.inUs);
  // The clients' first walk and line are spread over their periods.
  std::mt19937 rnd(12345);
  const std::int64_t playStart = Now();
  m_PlayStartUs = playStart;
  for (LoadClient& c : m_Clients) {
    c.nextWalkUs = playStart + static_cast<std::int64_t>(rnd() % kWalkEveryUs);
    c.nextSayUs = playStart + static_cast<std::int64_t>(rnd() % kSayEveryUs);
  }

  // Walking and chatting.
  const ThreadCpu threadsPlayA = SampleThreads(pid);
  const ProcSample playA = SampleCpu(pid);
  const ProcSample selfA = SampleCpu(::getpid());
  TracePhase(pid, "walking begins");
  m_Phase.store(kPhasePlay);
  const std::int64_t playEnd = MonoUs() + m_Seconds * 1'000'000LL;
  WaitFor(m_Seconds * 1'000'000LL + 1'000'000, [&] { return MonoUs() >= playEnd; });
  if (g_LoadStop.load()) return false;
  const ProcSample playB = SampleCpu(pid);
  m_ClientCores = Cores(selfA, SampleCpu(::getpid()));
  m_PlayThreads = BusiestThreads(threadsPlayA, SampleThreads(pid), kBusiestThreads);
  double rss = 0, hwm = 0;
  SampleMemory(pid, rss, hwm);

  // Everyone leaves; the time until every quitting save is at the double.
  const ProcSample quitA = SampleCpu(pid);
  m_Phase.store(kPhaseLogout);
  std::vector<char> saved(static_cast<std::size_t>(m_N), 0);
  std::size_t left = saved.size();
  std::int64_t savedUs = 0;
  const bool allSaved = WaitFor(kSaveWaitUs, [&] {
    for (std::size_t i = 0; i < saved.size(); ++i)
      if (!saved[i] && m_Db->QuitSaveCount(m_Clients[i].uid) > 0) {
        saved[i] = 1;
        --left;
      }
    savedUs = Now();
    return left == 0;
  });
  const ProcSample quitB = SampleCpu(pid);
  m_Phase.store(kPhaseDone);
  std::int64_t closeUs = 0;
  for (auto& g : m_GateList) {
    if (g->th.joinable()) g->th.join();
    closeUs = std::max(closeUs, g->closeUs);
  }
  if (probe.joinable()) probe.join();
  if (!allSaved) {
    std::fprintf(stderr, "%zu of %d quitting saves never reached the database double\n%s\n", left, m_N,
                 Tail().c_str());
    return false;
  }
  Report(loginA, loginB, playA, playB, quitA, quitB, idleRss, rss, hwm, allInUs, savedUs, closeUs, loadStart);

  // The server's own clean stop.
  m_Proc->Signal(SIGTERM);
  int status = 0;
  m_Stopped = m_Proc->WaitExit(status, std::chrono::milliseconds(kServerStopWaitMs));
  if (!m_Stopped)
    std::fprintf(stderr, "the server did not stop within %d s of SIGTERM (killed)\n", kServerStopWaitMs / 1000);
  m_Stopped = true;
  return true;
}

void LoadRun::Report(const ProcSample& loginA, const ProcSample& loginB, const ProcSample& playA,
                     const ProcSample& playB, const ProcSample& quitA, const ProcSample& quitB, double idleRss,
                     double rss, double hwm, std::int64_t allInUs, std::int64_t savedUs, std::int64_t closeUs,
                     const std::string& loadStart) {
  std::vector<std::int64_t> lat, settled;
  std::int64_t walks = 0, shown = 0, refused = 0, unseen = 0, says = 0, hears = 0, frames = 0, bytes = 0;
  bool lost = false;
  std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> byIdent;
  std::string gapsLogin, gapsPlay, worksLogin, worksPlay;
  std::int64_t gapMaxUs = 0, workMaxUs = 0, workMaxCpuUs = 0;
  TThreadCounts workMaxCounts;
  TPassParts gapMaxParts;
  for (auto& g : m_GateList) {
    for (const auto& [ident, fb] : g->byIdent) {
      byIdent[ident].first += fb.first;
      byIdent[ident].second += fb.second;
    }
    for (const auto& [sent, took] : g->walkUs) {
      lat.push_back(took);
      if (sent >= m_PlayStartUs + kSettleUs) settled.push_back(took);
    }
    walks += g->walks;
    shown += g->shown;
    refused += g->refused;
    unseen += g->unseen;
    says += g->says;
    hears += g->hears;
    frames += g->frames;
    bytes += g->bytes;
    lost = lost || g->lost;
    char one[32];
    std::snprintf(one, sizeof one, " %.2f", static_cast<double>(g->gapLoginUs) / 1000.0);
    gapsLogin += one;
    std::snprintf(one, sizeof one, " %.2f", static_cast<double>(g->gapPlayUs) / 1000.0);
    gapsPlay += one;
    if (std::max(g->gapLoginUs, g->gapPlayUs) > gapMaxUs) {
      gapMaxUs = std::max(g->gapLoginUs, g->gapPlayUs);
      gapMaxParts = g->gapParts;
    }
    std::snprintf(one, sizeof one, " %.2f (%.2f)", static_cast<double>(g->workLoginUs) / 1000.0,
                  static_cast<double>(g->workLoginCpuUs) / 1000.0);
    worksLogin += one;
    std::snprintf(one, sizeof one, " %.2f (%.2f)", static_cast<double>(g->workPlayUs) / 1000.0,
                  static_cast<double>(g->workPlayCpuUs) / 1000.0);
    worksPlay += one;
    for (const auto& [work, cpu] : {std::pair{g->workLoginUs, g->workLoginCpuUs}, std::pair{g->workPlayUs, g->workPlayCpuUs}})
      if (work > workMaxUs) {
        workMaxUs = work;
        workMaxCpuUs = cpu;
        workMaxCounts = g->workMax;
      }
  }
  std::sort(lat.begin(), lat.end());
  std::sort(settled.begin(), settled.end());
  auto pctOf = [](const std::vector<std::int64_t>& v, double q) {
    if (v.empty()) return 0.0;
    const std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    return static_cast<double>(v[at]) / 1000.0;
  };
  auto pct = [&](double q) { return pctOf(lat, q); };
  auto samples = [](const std::vector<double>& v, double& peak) {
    std::string text;
    peak = 0;
    for (double c : v) {
      char one[32];
      std::snprintf(one, sizeof one, " %.2f", c);
      text += one;
      peak = std::max(peak, c);
    }
    return text;
  };
  const double inS = static_cast<double>(allInUs) / 1e6;
  const double saveS = static_cast<double>(savedUs - closeUs) / 1e6;
  const double p99 = pct(0.99), walkCores = Cores(playA, playB), gapMaxMs = static_cast<double>(gapMaxUs) / 1000.0,
               workMaxMs = static_cast<double>(workMaxUs) / 1000.0;
  double loginPeak = 0, walkPeak = 0;
  const std::string loginSamples = samples(m_Cpu.Of(kPhaseLogin), loginPeak);
  samples(m_Cpu.Of(kPhasePlay), walkPeak);
  const auto verdict = [](bool ok) { return ok ? "met" : "MISSED"; };
  std::printf("load: %d clients on %zu gates on %s, %d s walking and chatting (load average %s at the start, %s at "
              "the end)\n",
              m_N, m_GateList.size(), m_Field ? "the generated 400 x 400 map" : "the sample's map", m_Seconds,
              loadStart.c_str(), LoadAverage().c_str());
  std::printf("  logins: all %d in %.2f s, %.0f logins/s (server CPU %.2f cores on average until all were in: %.2f "
              "CPU-seconds, %llu page faults)\n",
              m_N, inS, inS > 0 ? m_N / inS : 0.0, Cores(loginA, loginB), loginB.cpuS - loginA.cpuS,
              loginB.faults - loginA.faults);
  std::printf("  server CPU during the logins in 1 s samples:%s cores (peak %.2f); busiest threads:%s\n",
              loginSamples.c_str(), loginPeak, m_LoginThreads.c_str());
  std::printf("  walk answer over the whole play (judged): p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu answers "
              "(%lld shown to others, %lld refused); %lld of %lld walks seen by nobody within %lld s\n",
              pct(0.5), p99, lat.empty() ? 0.0 : static_cast<double>(lat.back()) / 1000.0, lat.size(),
              static_cast<long long>(shown), static_cast<long long>(refused), static_cast<long long>(unseen),
              static_cast<long long>(walks), static_cast<long long>(kAnswerWaitUs / 1'000'000));
  std::printf("  walk answer from %lld s into the play: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu answers\n",
              static_cast<long long>(kSettleUs / 1'000'000), pctOf(settled, 0.5), pctOf(settled, 0.99),
              settled.empty() ? 0.0 : static_cast<double>(settled.back()) / 1000.0, settled.size());
  std::printf("  chat: %lld lines said, %lld heard; %lld frames (%.1f MB) to the gates\n", static_cast<long long>(says),
              static_cast<long long>(hears), static_cast<long long>(frames), static_cast<double>(bytes) / 1e6);
  std::printf("  server CPU while walking: %.2f cores (peak 1 s sample %.2f); busiest threads:%s\n", walkCores,
              walkPeak, m_PlayThreads.c_str());
  std::printf("  server memory: VmRSS %.0f MiB, VmHWM %.0f MiB (%.0f MiB before the logins)\n", rss, hwm, idleRss);
  std::printf("  quitting saves: all %d at the database double %.2f s after the logouts (server CPU %.2f cores)\n",
              m_N, saveS, Cores(quitA, quitB));
  std::printf("  benchmark client: longest stretch a gate thread worked without catching up (from the end of a wait "
              "for the server to the start of the next), per gate, ms (its thread CPU time): during the logins%s; "
              "while walking%s; under %.0f ms (%.2f ms, CPU %.2f ms: %lld frames, taken off its processor %lld "
              "times, %lld page faults) %s; its own CPU while walking %.2f cores\n",
              worksLogin.c_str(), worksPlay.c_str(), kTargetClientGapMs, workMaxMs,
              static_cast<double>(workMaxCpuUs) / 1000.0, static_cast<long long>(workMaxCounts.frames),
              static_cast<long long>(workMaxCounts.preempted), static_cast<long long>(workMaxCounts.faults),
              verdict(workMaxMs < kTargetClientGapMs), m_ClientCores);
  std::printf("  benchmark client: longest gap between two passes of a gate thread's loop (its waits for the server "
              "included), per gate: during the logins%s ms; while walking%s ms (%.2f ms: sending %.2f, waiting %.2f, "
              "reading %.2f ms, %lld frames)\n",
              gapsLogin.c_str(), gapsPlay.c_str(), gapMaxMs, static_cast<double>(gapMaxParts.actUs) / 1000.0,
              static_cast<double>(gapMaxParts.waitUs) / 1000.0, static_cast<double>(gapMaxParts.readUs) / 1000.0,
              static_cast<long long>(gapMaxParts.frames));
  const double monitorMs = bench::KernelMemoryMonitorSampleMs();
  const std::string monitor =
      monitorMs > 0 ? "; the kernel's memory monitor samples every " + std::to_string(static_cast<long>(monitorMs)) +
                          " ms (the server's and the gate threads' longest stretches may hold its slowdowns)"
                    : "; no kernel memory monitor runs";
  std::printf("  the machine: %s (before the first run); a thread that only sleeps %.0f ms at a time woke up to %.2f "
              "ms late during the logins, %.2f ms while walking (pauses of the machine itself, which the gate threads' "
              "figures hold too)%s\n",
              bench::MachineSpeedText(g_MachineSpeed).c_str(), static_cast<double>(kProbeSleepUs) / 1000.0,
              static_cast<double>(m_ProbeLateLoginUs) / 1000.0, static_cast<double>(m_ProbeLatePlayUs) / 1000.0,
              monitor.c_str());
  std::vector<std::pair<std::int64_t, std::int32_t>> heavy;
  for (const auto& [ident, fb] : byIdent) heavy.emplace_back(fb.second, ident);
  std::sort(heavy.rbegin(), heavy.rend());
  std::printf("  heaviest messages to the clients (frames, MB):");
  for (std::size_t i = 0; i < heavy.size() && i < 6; ++i)
    std::printf(" %s %lld, %.1f;", IdentName(heavy[i].second).c_str(),
                static_cast<long long>(byIdent[heavy[i].second].first), static_cast<double>(heavy[i].first) / 1e6);
  std::printf("\n");
  if (lost) std::printf("  the server closed a gate connection during the run\n");
  if (!m_Field && m_N == 1000 && m_GateList.size() == 4)
    std::printf("  targets for 1,000 clients on 4 gates: all in within %.0f s (%.2f s) %s; server CPU during the "
                "logins never above %.0f cores in a 1 s sample (peak %.2f) %s; walk answer p99 over the whole play "
                "under %.0f ms (%.2f ms) %s; server CPU while walking under %.0f cores (%.2f) %s; quitting saves "
                "within %.0f s (%.2f s) %s\n",
                kTargetLoginS, inS, verdict(inS <= kTargetLoginS), kTargetLoginCores, loginPeak,
                verdict(loginPeak <= kTargetLoginCores), kTargetWalkP99Ms, p99, verdict(p99 < kTargetWalkP99Ms),
                kTargetCores, walkCores, verdict(walkCores < kTargetCores), kTargetSaveS, saveS,
                verdict(saveS <= kTargetSaveS));
  if (m_Field && m_N == 2000 && m_GateList.size() == 8)
    std::printf("  targets for 2,000 clients on 8 gates: walk answer p99 over the whole play under %.0f ms (%.2f ms) "
                "%s; server CPU while walking under %.0f cores (%.2f) %s; quitting saves within %.0f s (%.2f s) %s\n",
                kTargetWalkP99Ms, p99, verdict(p99 < kTargetWalkP99Ms), kTargetCores, walkCores,
                verdict(walkCores < kTargetCores), kTargetSaveS, saveS, verdict(saveS <= kTargetSaveS));
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: loadbench --server <quarnserver> --sample <sample dir> [--seconds S] [--gates G] [--trace] "
               "SIZE...\n"
               "  SIZE N: N clients through G gates (default 4) on the sample's map\n"
               "  SIZE N/G: N clients through G gates on a generated 400 x 400 map\n");
  return 2;
}

// A whole positive decimal number, 0 when the text is none.
int PositiveNumber(std::string_view text) {
  if (text.empty() || text.size() > 6) return 0;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

struct LoadSize {
  int n = 0, gates = 0;
  bool field = false;
};

}  // namespace

void LoadRun::KeepFolder() const {
  if (!m_Dir) return;
  const std::filesystem::path kept = std::filesystem::temp_directory_path() /
                                     ("quarn-load-failed-" + std::to_string(::getpid()) + "-" + std::to_string(m_N));
  std::error_code ec;
  std::filesystem::copy(m_Dir->path(), kept,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  if (ec)
    std::fprintf(stderr, "the server's program directory could not be kept whole in %s: %s\n", kept.c_str(),
                 ec.message().c_str());
  else
    std::fprintf(stderr, "the server's program directory of the failed run is kept in %s\n", kept.c_str());
}

}  // namespace quarn::test

int main(int argc, char** argv) {
  using namespace quarn::test;
  std::string server;
  std::filesystem::path sample;
  int seconds = 30, gates = 4;
  std::vector<LoadSize> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--trace") {
      g_TracePhases = true;
    } else if ((a == "--server" || a == "--sample" || a == "--seconds" || a == "--gates") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--server") server = v;
      if (a == "--sample") sample = v;
      if (a == "--seconds") seconds = std::atoi(v.c_str());
      if (a == "--gates") gates = std::atoi(v.c_str());
    } else if (const std::size_t slash = a.find('/'); slash == std::string::npos && PositiveNumber(a) > 0) {
      sizes.push_back({PositiveNumber(a), 0, false});
    } else if (slash != std::string::npos && PositiveNumber(a.substr(0, slash)) > 0 &&
               PositiveNumber(a.substr(slash + 1)) > 0) {
      sizes.push_back({PositiveNumber(a.substr(0, slash)), PositiveNumber(a.substr(slash + 1)), true});
    } else {
      return Usage();
    }
  }
  if (server.empty() || sample.empty() || seconds <= 0 || gates <= 0 || sizes.empty()) return Usage();
  // Interrupted: the run ends through its destructors, which stop the
  // server and the doubles and remove the program directory.
  struct sigaction sa {};
  sa.sa_handler = LoadBenchOnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  g_MachineSpeed = quarn::bench::MeasureMachineSpeed();
  int rc = 0;
  for (const LoadSize& size : sizes) {
    if (g_LoadStop.load()) break;
    // The server starts in its program directory: the paths must not be relative.
    LoadRun run(size.n, size.field ? size.gates : gates, size.field, seconds,
                std::filesystem::absolute(server).string(), std::filesystem::absolute(sample));
    if (!run.Run()) {
      rc = 1;
      if (!g_LoadStop.load()) run.KeepFolder();
    }
  }
  if (g_LoadStop.load()) {
    std::fprintf(stderr, "interrupted\n");
    return 130;
  }
  return rc;
}
