// The character save: MakeSaveRcd of 5,000 players with full bags and
// bodies (target: under 50 us each).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kPlayers = 5000;
constexpr int kBagItems = 46;
constexpr int kBodyItems = 30;

std::unique_ptr<TUserItem> BenchItem(int i, std::uint64_t mk) {
  auto it = std::make_unique<TUserItem>();
  it->_wIndex = 100 + i;
  it->_MakeIndex = mk;
  it->_Dura = 3000;
  it->DuraMax = 5000;
  it->_nOverLap = 1;
  it->FsBindName = "bound";
  return it;
}

struct TBenchPlayers {
  std::vector<std::unique_ptr<TPlayObject>> players;
  TBenchPlayers() {
    // The items are made before the registries exist: linking 380,000 item
    // identities is not what is measured here.
    std::vector<std::vector<std::unique_ptr<TUserItem>>> bags(kPlayers), bodies(kPlayers);
    std::uint64_t mk = 1;
    for (int p = 0; p < kPlayers; ++p) {
      for (int i = 0; i < kBagItems; ++i) bags[p].push_back(BenchItem(i, mk++));
      for (int i = 0; i < kBodyItems; ++i) bodies[p].push_back(BenchItem(i, mk++));
    }
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    for (int p = 0; p < kPlayers; ++p) {
      auto o = std::make_unique<TPlayObject>();
      o->m_sCharName = "Player" + std::to_string(p);
      o->m_sUserID = "UID" + std::to_string(p);
      o->m_sMapName = "3";
      o->m_BagItems = std::move(bags[p]);
      o->m_UseItems = std::move(bodies[p]);
      for (int i = 0; i < 20; ++i) o->m_MagicList.push_back({static_cast<std::uint16_t>(i), 3, 0, 100, 0});
      players.push_back(std::move(o));
    }
  }
  ~TBenchPlayers() {
    players.clear();
    FreeObjIdents();
  }
};

void BM_MakeSaveRcd(benchmark::State& state) {
  static TBenchPlayers bench;
  std::size_t i = 0;
  THumDataInfo rcd;
  for (auto _ : state) {
    bool ok = bench.players[i]->MakeSaveRcd(rcd);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(rcd.Data.AppendString.data());
    if (++i == bench.players.size()) i = 0;
  }
  state.counters["extension_bytes"] = static_cast<double>(rcd.Data.AppendString.size());
}
BENCHMARK(BM_MakeSaveRcd)->Iterations(kPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
