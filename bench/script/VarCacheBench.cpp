// A key/value cache behind a server text variable: ADDVARCACHE of 10,000
// keys into one cache, then DELVARCACHE of each, through the action
// dispatcher (target: the whole round under 1 s on one core).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/VarActions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"

namespace {

using namespace quarn;

constexpr std::int32_t kBenchAddVarCache = 974, kBenchDelVarCache = 977;
constexpr int kBenchKeys = 10000;

TQuestActionInfo BenchLine(std::int32_t code, const std::string& p1, const std::string& p2, const std::string& p3) {
  TQuestActionInfo a;
  a.nCMDCode = code;
  a.sParam1 = p1;
  a.sParam2 = p2;
  a.sParam3 = p3;
  return a;
}

void BM_VarCacheAddThenDelete(benchmark::State& state) {
  InstallNpcCommands();
  RegisterVarActions();
  TScriptKeyValueStore store;
  SetGlobalScriptKeyValue(&store);
  TNormNpc npc;
  const std::string label = "@bench";
  std::vector<TQuestActionInfo> adds, dels;
  for (int i = 0; i < kBenchKeys; ++i) {
    const std::string key = "key" + std::to_string(i);
    adds.push_back(BenchLine(kBenchAddVarCache, "A0", key, std::to_string(i * 7)));
    dels.push_back(BenchLine(kBenchDelVarCache, "A0", key, ""));
  }
  for (auto _ : state) {
    TNpcRun run{npc, nullptr, label, {}};
    ScriptNpcCommands().RunActions(run, adds);
    if (GetGlobalAValByNo(700).size() < static_cast<std::size_t>(kBenchKeys) * 6) state.SkipWithError("cache not filled");
    TNpcRun delRun{npc, nullptr, label, {}};
    ScriptNpcCommands().RunActions(delRun, dels);
    int left = -1;
    store.Read("A0", [&left](const TScriptKvList& l) { left = l.Count(); });
    if (left != 0) state.SkipWithError("cache not emptied");
    if (!GetGlobalAValByNo(700).empty()) state.SkipWithError("the variable kept its text after the last key went");
  }
  SetGlobalScriptKeyValue(nullptr);
  state.SetItemsProcessed(state.iterations() * kBenchKeys * 2);
}
BENCHMARK(BM_VarCacheAddThenDelete)->Unit(benchmark::kMillisecond);

}  // namespace
