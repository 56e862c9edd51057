// Mass logout of the running server: the built server program starts on a
// copy of sample/ with the database-server and session-server doubles;
// 1,000 clients log in through the gate double onto the sample's map, then
// all their connections close at once. Measured: the time from the closes
// until the database server double has stored every quit save, and when
// the first one came. Nothing is lost (quit_saves counts them) and none is
// sent twice (saves_stored counts every save the double stored). Arg: 1 the
// database server double acknowledges each save, 0 it sends no reply (the
// protocol defines none).
//
// The server program is looked for beside this benchmark's build
// (../src/app/quarnserver); the benchmark is skipped without it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "foundation/records/HumData.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

constexpr int kLogoutClients = 1000;
constexpr int kLogoutWaitMs = 120000;

std::filesystem::path SelfDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The checkout: the benchmark lives in <checkout>/<build>/bench.
std::filesystem::path CheckoutDir() {
  for (std::filesystem::path p = SelfDir(); !p.empty() && p != p.root_path(); p = p.parent_path())
    if (std::filesystem::exists(p / "sample" / "Setup.json")) return p;
  return {};
}

struct LogoutWorld {
  std::filesystem::path dir;
  int gatePort = test::FreeTcpPort();
  test::DBServerDouble db;
  test::SessionServerDouble ids;
  LogoutWorld() {
    dir = std::filesystem::temp_directory_path() / ("quarn_mass_logout_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(CheckoutDir() / "sample", dir, std::filesystem::copy_options::recursive);
    std::ifstream in(dir / "Setup.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Iocp-Service"]["IOCPIpaddr"] = "127.0.0.1";
    setup["Iocp-Service"]["IOCPPort"] = gatePort;
    setup["DGate-Service"]["DataIpaddr"] = "127.0.0.1";
    setup["DGate-Service"]["DataPort"] = db.Port();
    setup["Ssid-Service"]["SSIDIpaddr"] = "127.0.0.1";
    setup["Ssid-Service"]["SSIDPort"] = ids.Port();
    setup["Console-Service"]["ConsolePort"] = 0;
    setup["Web-Console"]["WebConsolePort"] = 0;
    std::ofstream(dir / "Setup.json", std::ios::binary) << "\xEF\xBB\xBF" << setup.dump(2);
    ::chmod((dir / "Setup.json").c_str(), 0600);
  }
  ~LogoutWorld() {
    if (std::getenv("QUARN_KEEP_LOGOUT_DIR")) return;  // for a look at the server's logs
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

template <class F>
bool LogoutUntil(F f, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return f();
}

// Reads the server's frames for up to ms: the sockets that got `ident`.
void Collect(test::GateDouble& gate, std::int32_t ident, std::set<std::int32_t>& got, std::size_t want, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < want && std::chrono::steady_clock::now() < until) {
    TMsgHeader h;
    std::string body;
    if (!gate.ReadFrame(h, body, 200)) continue;
    if (h.wIdent != GM_DATA) continue;
    TDefaultMessage m{};
    std::string_view rest;
    if (ReadClientMessage(body.data(), body.size(), m, rest) && m.Ident == ident) got.insert(h.nSocket);
  }
}

void BM_ServerMassLogout(benchmark::State& state) {
  const std::filesystem::path binary = SelfDir().parent_path() / "src" / "app" / "quarnserver";
  if (!std::filesystem::exists(binary) || CheckoutDir().empty()) {
    state.SkipWithError("the server program is not built beside the benchmark");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) {
    LogoutWorld world;
    world.db.SetAckSaves(state.range(0) == 1);
    for (int i = 0; i < kLogoutClients; ++i) {
      const std::string n = std::to_string(i);
      THumData r = test::MakeHumRecord("u" + n, "acc" + n, "Hero" + n);
      r.sCurMap.Set("0");
      r.wCurX = static_cast<std::uint16_t>(2 + i % 44);
      r.wCurY = static_cast<std::uint16_t>(2 + (i / 44) % 36);
      r.sHomeMap.Set("0");
      r.wHomeX = 20;
      r.wHomeY = 20;
      r.Abil.Level = 5;
      r.Abil.HP = 60;
      r.Abil.MaxHP = 60;
      world.db.PutRecord(r);
    }
    test::ServerProcess server(binary.string(), world.dir, {});
    test::GateDouble gate;
    if (!test::WaitForListen(world.gatePort, 120s) ||
        !LogoutUntil([&] { return world.db.HasClient() && world.ids.HasClient(); }, 60000) ||
        !gate.Connect(static_cast<std::uint16_t>(world.gatePort))) {
      state.SkipWithError("the server did not start");
      break;
    }
    // The admissions reach the server over its session link.
    for (int i = 0; i < kLogoutClients; ++i) world.ids.Admit("acc" + std::to_string(i), 1000 + i, "127.0.0.1");
    std::this_thread::sleep_for(2s);
    std::set<std::int32_t> noticed, entered;
    for (int i = 0; i < kLogoutClients; ++i) {
      const std::string n = std::to_string(i);
      gate.SendFrame(GM_OPEN, i + 1, std::string("127.0.0.1") + '\0');
      gate.SendFrame(GM_DATA, i + 1,
                     "#1*#acc" + n + "/u" + n + "/u" + n + "/" + std::to_string(1000 + i) + "/20240101/a/b/c/0/1/0!" +
                         std::string(1, '\0'));
    }
    Collect(gate, SM_SENDNOTICE, noticed, kLogoutClients, 120000);
    for (std::int32_t s : noticed) {
      TDefaultMessage h{};
      h.Ident = CM_LOGINNOTICEOK;
      const std::string coded = EncodeString("{}");
      h.nLength = static_cast<std::int32_t>(coded.size());
      gate.SendFrame(GM_DATA, s, test::GateDouble::DataBody(h, coded));
    }
    Collect(gate, SM_PLAYSETUP, entered, noticed.size(), 120000);
    // Let the world settle before the closes: every entry's view work is
    // done once the gate hears nothing for a second (bounded).
    const auto settleUntil = std::chrono::steady_clock::now() + 60s;
    for (TMsgHeader h; std::chrono::steady_clock::now() < settleUntil;) {
      std::string body;
      if (!gate.ReadFrame(h, body, 1000)) break;
    }
    const int before = world.db.SaveCount();
    std::fprintf(stderr, "mass logout: closing %zu clients of server %d\n", entered.size(), static_cast<int>(server.Pid()));
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int32_t s : entered) gate.SendFrame(GM_CLOSE, s);
    double first = -1, all = -1;
    const auto until = t0 + std::chrono::milliseconds(kLogoutWaitMs);
    const int want = static_cast<int>(entered.size());
    while (std::chrono::steady_clock::now() < until) {
      TMsgHeader h;
      std::string body;
      while (gate.ReadFrame(h, body, 0)) {
      }
      const int got = world.db.SaveCount() - before;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (got > 0 && first < 0) first = ms;
      if (got >= want) {
        all = ms;
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(1s);  // a save sent twice would show here
    int quits = 0;
    for (int i = 0; i < kLogoutClients; ++i) quits += world.db.QuitSaveCount("u" + std::to_string(i)) > 0 ? 1 : 0;
    state.counters["clients_entered"] = want;
    state.counters["saves_stored"] = world.db.SaveCount() - before;
    state.counters["quit_saves"] = quits;
    state.counters["first_save_ms"] = first;
    state.counters["all_saved_ms"] = all;
    if (all > 0 && want > 0) state.counters["ms_per_save"] = all / want;
    state.SetIterationTime(all > 0 ? all / 1000 : kLogoutWaitMs / 1000.0);
    gate.Close();
    server.Signal(SIGTERM);
    int status = 0;
    server.WaitExit(status, 60s);
  }
}
BENCHMARK(BM_ServerMassLogout)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
