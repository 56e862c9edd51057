// The substitution of a page's variable tags for a real player: a 4 KB page
// with 60 fixed tags (target: under 50 µs) and the same page with 300.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/VariablesList.h"
#include "script/textvars/TextVars.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// A page of about 4 KB holding `tags` tags of fixed names between text.
std::string TaggedPage(int tags) {
  static const char* const kNames[] = {"USERNAME", "LEVEL", "HP", "MAXHP", "GOLDCOUNT", "MAP", "X", "Y",
                                       "GAMEGOLD", "KILLMONNAME", "DATETIME", "SERVERNAME"};
  std::string page;
  const std::size_t filler = tags > 0 ? 4096 / static_cast<std::size_t>(tags) : 4096;
  for (int i = 0; i < tags; ++i) {
    page += "<$";
    page += kNames[static_cast<std::size_t>(i) % std::size(kNames)];
    page += '>';
    page.append(filler > 12 ? filler - 12 : 1, 'x');
  }
  return page;
}

void BM_PageTags(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  InitVariablesList();
  {
    TNormNpc npc;
    npc.m_sCharName = "Grocer";
    TPlayObject player(true);
    player.m_sCharName = "Bench";
    const std::string page = TaggedPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
      std::string out = GetLineVariableText(&npc, player, page);
      benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["page_bytes"] = static_cast<double>(page.size());
  }
  FreeVariablesList();
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_PageTags)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
