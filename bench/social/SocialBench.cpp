// The group manager's pass over 2,000 groups of 10 online members (the
// bonus already granted, as on every pass but the first), and one
// confirmed 12-item exchange between two players.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "foundation/Clock.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayFields.h"
#include "player/PlayObject.h"
#include "social/Deal.h"
#include "social/Group.h"
#include "social/GroupMgr.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

constexpr int kBenchGroups = 2000;
constexpr int kBenchGroupSize = 10;
constexpr std::int32_t kBenchSword = 3001;

struct TSocialBenchWorld {
  TSocialBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    SetPlayerDirectory(&dir);
    G_GroupMgr = &mgr;
    map.sMapName = "0";
    TSocialWorld w;
    w.PlayerById = [this](const std::string& id) -> TPlayObject* {
      auto it = byId.find(id);
      return it == byId.end() ? nullptr : it->second;
    };
    SetSocialWorld(std::move(w));
  }
  ~TSocialBenchWorld() {
    SetSocialWorld(TSocialWorld{});
    G_GroupMgr = nullptr;
    players.clear();
    SetPlayerDirectory(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TPlayObject* Add(const std::string& id, int job, int x, int y) {
    players.push_back(std::make_unique<TPlayObject>());
    TPlayObject* p = players.back().get();
    p->m_sUserID = id;
    p->m_sCharName = id;
    p->m_btJob = static_cast<std::uint8_t>(job);
    p->m_PEnvir = &map;
    p->m_nCurrX = x;
    p->m_nCurrY = y;
    p->Abil().m_Abil.Level = 10;
    p->m_SysVal[kSysValBagSize] = 46;
    p->LinkDirectory();
    byId[id] = p;
    return p;
  }
  TSPDMgr dir;
  TGroupMgr mgr;  // declared after the directory: freed before it
  TEnvirnoment map;
  std::vector<std::unique_ptr<TPlayObject>> players;
  std::unordered_map<std::string, TPlayObject*> byId;
};

void BM_GroupMgrPass(benchmark::State& state) {
  auto w = std::make_unique<TSocialBenchWorld>();
  for (int g = 0; g < kBenchGroups; ++g) {
    TPlayObject* owner = nullptr;
    TGroup* grp = nullptr;
    for (int m = 0; m < kBenchGroupSize; ++m) {
      TPlayObject* p = w->Add("u" + std::to_string(g) + "_" + std::to_string(m), m % 3, 10 + m, 10 + g % 30);
      if (m == 0) {
        owner = p;
        grp = TGroup::CreateGroup(*owner);
        grp->SetGroupOwner(owner->m_sUserID);
      }
      grp->JoinGroup(p->m_sUserID);
    }
  }
  Tick now = GetTickCount64();
  w->mgr.ExecuteNow(now);  // the first pass grants the bonus
  for (auto _ : state) {
    now += kGroupCheckMs + 1;
    w->mgr.ExecuteNow(now);
  }
  state.counters["groups"] = static_cast<double>(w->mgr.Count());
}
BENCHMARK(BM_GroupMgrPass)->Unit(benchmark::kMillisecond);

void BM_DealExchange12(benchmark::State& state) {
  TItemMagange items;
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kBenchSword;
    d->Name = "Sword";
    d->StdMode = 5;
    t->m_ItemList.add(std::move(d));
    items.Publish(std::move(t));
  }
  SetItemManager(&items);
  {
    auto w = std::make_unique<TSocialBenchWorld>();
    TPlayObject* a = w->Add("ua", 0, 10, 10);
    TPlayObject* b = w->Add("ub", 1, 11, 10);
    for (int i = 0; i < 12; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kBenchSword);
      it->ResetMakeIndex(5000000 + i, 1);
      it->DuraMax = 1000;
      it->SetDura(1000);
      a->Bagt().AddItemEx(it);
    }
    TPlayObject* giver = a;
    TPlayObject* taker = b;
    for (auto _ : state) {
      state.PauseTiming();
      OpenDealDlg(*giver, *taker);
      OpenDealDlg(*taker, *giver);
      std::vector<std::string> keys;
      {
        std::lock_guard<std::recursive_mutex> g(giver->Bagt().ListLock());
        for (const auto& it : giver->Bagt().BagItemList()) keys.push_back(it->GetsMakeIndex());
      }
      for (const std::string& k : keys) ClientAddDealItem(*giver, k);
      giver->m_boDealLock = taker->m_boDealLock = true;
      taker->m_boDealOK = true;
      giver->m_DealLastTick = taker->m_DealLastTick = 0;
      state.ResumeTiming();
      ClientDealEnd(*giver);
      state.PauseTiming();
      std::swap(giver, taker);
      state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(giver->Bagt().GetCount());
  }
  SetItemManager(nullptr);
}
BENCHMARK(BM_DealExchange12)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
