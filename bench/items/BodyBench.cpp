// The body's ability pass: 2,000 players with 30 worn items of 20
// attributes each; the time per player's pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "world/creature/AnimalObject.h"

namespace quarn {
namespace {

class TBenchBodyOwner : public TAnimalObject, public IBodyOwner {
 public:
  TBodyPowers powers;
  TBody body{this};
  TBaseObject* OwnerObject() override { return this; }
  bool BodyOwnerValid() override { return true; }
  TBodyPowers& BodyPowers() override { return powers; }
  std::int64_t BodySysVal(std::int32_t) const override { return 0; }
  void SendUpdateItem(const TUserItem&) override {}
  void SendDelItems(const TUserItem&, std::int32_t, bool, std::int32_t) override {}
  void SendAbility() override {}
  void FeatureChanged(std::int32_t, std::int64_t) override {}
  void SysMsg(const std::string&, std::int32_t, std::int32_t) override {}
  void SysMsgColor(const std::string&, std::int32_t, std::int32_t) override {}
  void SysMsgHint(std::int32_t) override {}
  using TAnimalObject::RecalcAbilitys;
  void RecalcAbilitys() override {}
  void SetRecal() override {}
  void RefShowName() override {}
  std::string GetValueOfName(const std::string&) override { return {}; }
  void SetValueOfName(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string&, const std::vector<std::string>&) override {}
  bool FuncNpcCallByStop(const std::string&, const std::vector<std::string>&) override { return false; }
};

constexpr int kBodyBenchPlayers = 2000;
constexpr int kBodyBenchItems = 30;
constexpr int kBodyBenchFirstIdx = 500;

struct TBodyBenchItems {
  TItemMagange mgr;
  TBodyBenchItems() {
    auto t = std::make_unique<TItemTables>();
    for (int i = 0; i < kBodyBenchItems; ++i) {
      auto d = std::make_unique<TItem>();
      d->nIdx = kBodyBenchFirstIdx + i;
      d->Name = "装备" + std::to_string(i);
      d->StdMode = 10;
      d->Shape = static_cast<std::uint32_t>(i);
      d->Weight = 3;
      d->DuraMax = 10000;
      for (int id : {3, 4, 9, 10, 13, 14, 15, 16, 26, 27}) {
        TAddAbilInfo a;
        a.btID = id;
        a.btJob = 3;
        a.nValue = i + 1;
        d->ValueList.push_back(a);
      }
      t->m_ItemList.add(std::move(d));
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
  }
  ~TBodyBenchItems() { SetItemManager(nullptr); }
};

void BM_BodyRecalcAbilitys(benchmark::State& state) {
  TBodyBenchItems items;
  std::vector<std::unique_ptr<TBenchBodyOwner>> players;
  players.reserve(kBodyBenchPlayers);
  static const int kKeys[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22, 23, 24, 17};
  for (int p = 0; p < kBodyBenchPlayers; ++p) {
    auto o = std::make_unique<TBenchBodyOwner>();
    for (int s = 0; s < kBodyBenchItems; ++s) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kBodyBenchFirstIdx + s);
      it->SetMakeIndex(GetItemNumber());
      it->SetsMakeIndex(MakeIndexText(g_DataConfig->nServerId, it->GetMakeIndex()));
      it->SetDura(10000);
      it->DuraMax = 10000;
      for (int k : kKeys) it->SetValue(k, k == 17 ? ((5 << 16) | 2) : 1 + (k % 3));
      o->body.Getpm_AllUseItems()[s] = std::move(it);
    }
    players.push_back(std::move(o));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    TBenchBodyOwner& o = *players[next];
    next = (next + 1) % players.size();
    o.m_AddAbil = TAddAbility{};
    o.body.RecalcAbilitys();
    benchmark::DoNotOptimize(o.m_AddAbil.wAC2);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyRecalcAbilitys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
