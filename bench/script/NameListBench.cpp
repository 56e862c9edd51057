// CHECKNAMELIST through the evaluator on a list of 50,000 names: the file
// unchanged between checks (served from memory), and changed before every
// check (read again).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "foundation/files/ScriptFiles.h"
#include "player/PlayObject.h"
#include "script/conditions/Conditions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptFileService.h"
#include <unistd.h>

namespace quarn {
namespace {

constexpr std::int32_t kCheckNameList = 67;
constexpr int kNames = 50000;

// A folder of its own under the system's temporary folder.
struct NameListBenchDir {
  std::filesystem::path path;
  NameListBenchDir() {
    // mkdtemp replaces the six X in place with a unique ending and creates the folder, so it needs
    // a writable string and not a constant.
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarn-namelist-XXXXXX").string();
    if (char* p = mkdtemp(tmpl.data())) path = p;
  }
  ~NameListBenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& rel) const { return path / rel; }
};

struct NameListBenchWorld {
  // Declared first and so destroyed last: the folder outlives the other members, and the
  // destructor body has cleared the file store by then.
  NameListBenchDir dir;
  std::unique_ptr<TNormNpc> npc = test::MakeNpc();
  std::unique_ptr<TPlayObject> po = std::make_unique<TPlayObject>(false);
  TQuestConditionInfo line;
  std::filesystem::path file;
  NameListBenchWorld() {
    InstallNpcCommands();
    SetScriptFileStore(std::make_shared<TScriptFileStore>(dir.path.string()));
    npc->m_sPath = "Market_Def\\";
    std::filesystem::create_directories(dir / "Market_Def");
    file = dir / "Market_Def/names.txt";
    std::ofstream out(file, std::ios::binary);
    // The blanks around each name and the capital P are there on purpose: the lower-case name
    // looked up below is found only if the check trims the lines and ignores case.
    for (int i = 0; i < kNames; ++i) out << "  Player" << i << " \r\n";
    po->m_sCharName = "player49999";  // the last line: a whole scan
    line.nCMDCode = kCheckNameList;
    line.sParam1 = "names.txt";
  }
  ~NameListBenchWorld() { SetScriptFileStore(nullptr); }
  // Builds a new run for each call, so nothing is carried over between checks except what the file
  // store keeps.
  bool Check() {
    TScriptPlayerRef ref(po.get());
    std::string label = "@main";
    TNpcRun run{*npc, ref.get(), label, {}};
    return ScriptNpcCommands().CheckConditions(run, {line}, false);
  }
};

void BM_NameListUnchanged(benchmark::State& state) {
  NameListBenchWorld w;
  // Also reads the list for the first time, so the loop below measures checks on a file that is
  // already in memory.
  if (!w.Check()) state.SkipWithError("the name was not found");
  for (auto _ : state) benchmark::DoNotOptimize(w.Check());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameListUnchanged);

void BM_NameListChangedEveryCheck(benchmark::State& state) {
  NameListBenchWorld w;
  auto t = std::filesystem::last_write_time(w.file);
  for (auto _ : state) {
    // Steps a stored time on by a second instead of asking the clock, so two quick checks cannot
    // get the same stamp. The contents stay the same; only the time makes the file look changed.
    t += std::chrono::seconds(1);
    std::filesystem::last_write_time(w.file, t);
    benchmark::DoNotOptimize(w.Check());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameListChangedEveryCheck);

}  // namespace
}  // namespace quarn
