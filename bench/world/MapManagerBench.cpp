// Map look-ups by name from many threads at once: FindMap reads the
// published name index without taking the registry's lock.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"
#include "world/maps/MapManager.h"

using namespace quarn;

namespace {

constexpr int kMaps = 500;

struct Registry {
  TEnvirnoment source;
  TMapManager mgr;
  std::vector<std::string> names;  // asked in mixed letter case
  Registry() {
    std::vector<std::uint8_t> flags(16 * 16, 1);
    TMapFileData d;
    std::string err;
    ParseMapFile(BuildMapFile(16, 16, 0, flags), d, err);
    source.sMapName = "Source";
    source.sMapFileName = "Source";
    source.LoadCells(d);
    for (int i = 0; i < kMaps; ++i) {
      TEnvirnoment* m = mgr.AddCopyEnvir(&source, 3600, 0, 0, false, "Dungeon" + std::to_string(i));
      names.push_back(i % 2 ? m->sMapName : "dUNGEON" + std::to_string(i));
    }
    names.push_back("NoSuchMap");
  }
};

Registry& Shared() {
  static Registry r;
  return r;
}

}  // namespace

// state.threads() readers look names up in the same registry.
static void BM_FindMap(benchmark::State& state) {
  Registry& r = Shared();
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 37;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.mgr.FindMap(r.names[i % r.names.size()]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindMap)->Threads(1)->Threads(8)->UseRealTime();
