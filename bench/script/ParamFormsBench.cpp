// The parametric text variables on a page: 10 "$SORTRANK(" and 10
// "$GETTYPEBROW" tags over a 50,000-row CSV table (target: under 100 µs
// after the first page, which builds the row index), and one
// "$GETDSSTATE(" tag, the last prefix of the order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "foundation/files/ScriptFiles.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/VariablesList.h"
#include "script/npc/ScriptFileService.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"
#include "script/textvars/TextVars.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// Builds a temporary world around a generated CSV table and two rank lists, then times
// GetLineVariableText over pages of parametric tags. The world's constructor installs the
// process-wide parts the text code reads and its destructor takes them down again. Each benchmark
// therefore declares the world before its NPC and player, so that they are destroyed while those
// parts still stand.
constexpr int kBenchCsvRows = 50'000;

class ParamFormsWorld {
 public:
  ParamFormsWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InitVariablesList();
    InstallParamForms();
    m_dir = std::filesystem::temp_directory_path() / ("quarn_param_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    std::ofstream csv(m_dir / "bigtable.csv", std::ios::binary);
    // Row i holds ROWi, itemi and i % 97; row 49,000 reads "ROW49000,item49000,15". The first
    // column is unique, so a key matches one row.
    for (int i = 0; i < kBenchCsvRows; ++i) csv << "ROW" << i << ",item" << i << "," << i % 97 << "\r\n";
    // Closed before the load, so the buffered end of the table is in the file when the store reads
    // it.
    csv.close();
    auto store = std::make_shared<TScriptFileStore>(m_dir.string());
    store->LoadCsvFileToHash("bigtable.csv");
    SetScriptFileStore(store);
    std::string json = "[";
    // Entry i has level 100 - i, so the list is written in falling order: P0 has 100 and P99 has
    // 1.
    for (int i = 0; i < 100; ++i)
      json += std::string(i ? "," : "") + "{\"Name\":\"P" + std::to_string(i) + "\",\"Level\":" + std::to_string(100 - i) +
              ",\"ReLevel\":1,\"GuildName\":\"G\"}";
    json += "]";
    PublishSortRanks(MakeSortRankSnapshot({{1, json}, {2, json}}));
  }
  ~ParamFormsWorld() {
    PublishSortRanks(nullptr);
    SetScriptFileStore(nullptr);
    SetParamVarText(nullptr);
    // The error_code overload reports a failed removal instead of throwing out of the destructor,
    // which would end the process.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    FreeVariablesList();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }

 private:
  std::filesystem::path m_dir;
};

void BM_RankAndRowSearchPage(benchmark::State& state) {
  ParamFormsWorld world;
  TNormNpc npc;
  npc.m_sCharName = "Grocer";
  TPlayObject player(true);
  player.m_sCharName = "Bench";
  std::string page;
  // Rank tags alternate between lists 0 and 1. Row keys run from ROW49000 to ROW49900 in steps of
  // 100, near the table's end, where a scan from the top would be slowest.
  for (int i = 0; i < 10; ++i) {
    page += "<$SORTRANK(" + std::to_string(i % 2) + "," + std::to_string(i) + ")> ";
    page += "<$GETTYPEBROW(BIGTABLE,0,ROW" + std::to_string(49'000 + i * 100) + ")> ";
  }
  benchmark::DoNotOptimize(GetLineVariableText(&npc, player, page));  // the first page builds the index
  for (auto _ : state) {
    std::string out = GetLineVariableText(&npc, player, page);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_RankAndRowSearchPage)->Unit(benchmark::kMicrosecond);

void BM_LastPrefixTag(benchmark::State& state) {
  ParamFormsWorld world;
  TNormNpc npc;
  TPlayObject player(true);
  const std::string page = "<$GETDSSTATE(NOTASK)>";
  for (auto _ : state) {
    std::string out = GetLineVariableText(&npc, player, page);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LastPrefixTag)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace quarn
