// The guild storage handlers: a member stores one item in a storage that
// holds 500 and takes it back, 1,000 pairs (aim: under 100 ms); the guild's
// saves of those moves are coalesced into one, posted by the manager's tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "database/worker/DbGuilds.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kBenchStoredIdx = 3401, kBenchMovedIdx = 3402;
constexpr int kBenchStored = 500;
constexpr int kBenchPairs = 1000;
// Real (not temporary) item numbers: the bag keeps them.
constexpr std::int64_t kBenchMovedMake = 3'000'000;

class CountingGuildStore final : public IGuildStore {
 public:
  void PostSave(std::unique_ptr<TGuildInfo>) override { ++saves; }
  void PostMember(TGuildMemOp, std::unique_ptr<TGuildNewMem>) override {}
  void PostDelete(const std::string&) override {}
  void PostRename(const std::string&, const std::string&) override {}
  std::optional<std::string> RevoltGuild(const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  bool ChangeGuildLeader(const std::string&, const std::string&) override { return false; }
  int saves = 0;
};

struct StorageGuildWorld {
  TItemMagange items;
  CountingGuildStore store;
  TGuildManager mgr;
  TGUild* guild = nullptr;
  std::unique_ptr<TPlayObject> p;

  StorageGuildWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    auto t = std::make_unique<TItemTables>();
    for (int idx : {kBenchStoredIdx, kBenchMovedIdx}) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = "Item" + std::to_string(idx);
      d->nGuildContri = 2;
      d->Weight = 1;
      t->m_ItemList.add(std::move(d));
    }
    items.Publish(std::move(t));
    SetItemManager(&items);
    SetGuildStore(&store);
    SetGuildManager(&mgr);
    auto g = std::make_unique<TGUild>("Bench");
    g->InitRank();
    g->m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
    g->SetStorageMaxCount(kBenchStored + 10);
    TGuildMemRow r;
    r.sUserID = "U_bench";
    r.sName = "bench";
    r.btRank = 1;
    r.btJoin = 1;
    g->LoadMemberRow(r);
    for (int i = 0; i < kBenchStored; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kBenchStoredIdx);
      it->ResetMakeIndex(kBenchMovedMake + 1 + i, 0);
      g->StorageItems().push_back(std::move(it));
    }
    guild = g.get();
    mgr.Adopt(std::move(g));
    p = std::make_unique<TPlayObject>();
    p->m_sCharName = "bench";
    p->m_sUserID = "U_bench";
    p->m_MyGuild = guild;
    p->Abil().m_WAbil.MaxWeight = 60000;  // room enough (the field holds 16 bits)
    p->m_SysVal[kSysValBagSize] = 46;
    auto moved = std::make_unique<TUserItem>();
    moved->SetwIndex(kBenchMovedIdx);
    moved->ResetMakeIndex(kBenchMovedMake, 0);
    p->Bagt().AddItemEx(moved);
  }
  ~StorageGuildWorld() {
    p->m_MyGuild = nullptr;
    p.reset();
    SetGuildManager(nullptr);
    SetGuildStore(nullptr);
    SetItemManager(nullptr);
    FreeObjIdents();
  }
};

void BM_GuildStoreAndTakeBack_1000Pairs_500Stored(benchmark::State& state) {
  StorageGuildWorld w;
  const std::string key = "0_" + std::to_string(kBenchMovedMake);
  std::int64_t saves = 0;

  for (auto _ : state) {
    w.store.saves = 0;
    for (int i = 0; i < kBenchPairs; ++i) {
      ClientGuildStorageItem(*w.p, key, 1);
      ClientGuildTakeBackStorageItem(*w.p, key, 0);
    }
    w.mgr.Run();  // the tick posts the one coalesced save
    saves = w.store.saves;
  }
  state.counters["saves"] = static_cast<double>(saves);
  state.counters["contri"] = static_cast<double>(GuildContri(*w.p));
  state.counters["stored"] = static_cast<double>(w.guild->StorageItems().size());
}
BENCHMARK(BM_GuildStoreAndTakeBack_1000Pairs_500Stored)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
