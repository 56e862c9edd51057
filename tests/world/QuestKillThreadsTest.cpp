// A kill on a map with quests, by a player whose group has a member on a
// map of another world thread: the map's quests are copied on the map's
// thread and the member's quest flags read on his own (each read records
// its thread), where his quest NPC runs. Run under ThreadSanitizer too:
// the member's thread changes his flags while the kills happen.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeathTestKit.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/maps/EnvirServices.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

// The quest NPC clicks, with the thread each ran on (from several threads).
class QuestKillWorld final : public FakeDeathWorld {
 public:
  void QuestClick(TCellCreature*, TBaseObject* p) override {
    std::lock_guard<std::mutex> g(mu);
    clicks.emplace_back(p->m_sCharName, TThreadPool::CurrentPool());
  }
  std::mutex mu;
  std::vector<std::pair<std::string, TThreadPool*>> clicks;
};

// A player side in a group of the killer "K" and "Eve", with one quest
// flag that its own thread changes.
class QuestKillSide final : public DeathPlayer {
 public:
  std::string GroupOwnerName() override { return "K"; }
  std::vector<std::string> GroupMemberNames() override { return {"K", "Eve"}; }
  // Where each read of the flags ran.
  std::int32_t GetQuestFalgStatus(std::int32_t nFlag) override {
    {
      std::lock_guard<std::mutex> g(mu);
      readsOn.push_back(TThreadPool::CurrentPool());
    }
    return nFlag == 7 ? flag : 0;
  }
  std::vector<TThreadPool*> Reads() {
    std::lock_guard<std::mutex> g(mu);
    return readsOn;
  }
  std::int32_t flag = 0;
  std::mutex mu;
  std::vector<TThreadPool*> readsOn;
};

TEST(QuestKillThreads, AGroupMemberOfAnotherThreadAnswersTheQuestOnHisOwn) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  boStartReady = true;
  {
    ConfigGuard cfg;
    QuestKillWorld dw;
    TCellCreature questNpc;
    EnvirServices().CreateQuestNpc = [&](TEnvirnoment*, const std::string&) -> TCellCreature* { return &questNpc; };
    auto mapA = MakeOpenMap(20, 20, "QA");
    auto mapB = MakeOpenMap(20, 20, "QB");
    TEnvirThread one(1), two(2);
    one.AddMap(mapA.get());
    two.AddMap(mapB.get());
    mapA->m_ehr = &one;
    mapB->m_ehr = &two;
    // A grouped quest of the hen kill for flag 7 set to 1.
    ASSERT_TRUE(mapA->CreateQuest(7, 1, "Hen", "", "Q", true));
    one.StartRun();
    two.StartRun();
    QuestKillSide killerSide, eveSide;
    DeathCreature killer(CRET_PLAYER, &killerSide), eve(CRET_PLAYER, &eveSide);
    killer.m_sCharName = "K";
    eve.m_sCharName = "Eve";
    dw.players = {{"K", &killer}, {"Eve", &eve}};
    auto place = [](TBaseObject& c, TEnvirnoment* e, int x, int y) {
      c.m_PEnvir = e;
      c.m_sMapName = e->sMapName;
      c.m_nCurrX = x;
      c.m_nCurrY = y;
      c.Abil().SetMaxHp(100);
      c.Abil().SetHp(100);
    };
    constexpr int kHens = 20;
    std::vector<std::unique_ptr<DeathCreature>> hens;
    std::promise<void> placed;
    one.Async([&] {
      place(killer, mapA.get(), 2, 2);
      for (int i = 0; i < kHens; ++i) {
        hens.push_back(std::make_unique<DeathCreature>());
        DeathCreature& h = *hens.back();
        h.m_sCharName = "Hen";
        place(h, mapA.get(), 3 + i % 10, 3 + i / 10);
        h.SetLastHiter(&killer);
      }
      placed.set_value();
    });
    placed.get_future().wait();
    std::promise<void> evePlaced;
    two.Async([&] {
      place(eve, mapB.get(), 5, 5);
      eveSide.flag = 1;
      evePlaced.set_value();
    });
    evePlaced.get_future().wait();
    // Eve's thread keeps setting her flag while A's hens die.
    std::atomic<bool> stop{false};
    std::promise<void> looping, stopped;
    two.Async([&] {
      looping.set_value();
      while (!stop.load()) eveSide.flag = 1;
      stopped.set_value();
    });
    looping.get_future().wait();
    std::promise<void> died;
    one.Async([&] {
      for (auto& h : hens) h->Die();
      died.set_value();
    });
    died.get_future().wait();
    stop = true;
    stopped.get_future().wait();
    std::promise<void> b1, a1;
    two.Async([&] { b1.set_value(); });  // Eve's quest clicks ran
    b1.get_future().wait();
    one.Async([&] { a1.set_value(); });
    a1.get_future().wait();
    {
      std::lock_guard<std::mutex> g(dw.mu);
      ASSERT_EQ(dw.clicks.size(), static_cast<std::size_t>(kHens)) << "Eve once per hen, the killer without the flag never";
      for (const auto& [name, pool] : dw.clicks) {
        EXPECT_EQ(name, "Eve");
        EXPECT_EQ(pool, static_cast<TThreadPool*>(&two)) << "on her own thread";
      }
    }
    // Each player's flags were read on his own thread only.
    const std::vector<TThreadPool*> eveReads = eveSide.Reads(), killerReads = killerSide.Reads();
    EXPECT_EQ(eveReads.size(), static_cast<std::size_t>(kHens));
    for (TThreadPool* t : eveReads) EXPECT_EQ(t, static_cast<TThreadPool*>(&two)) << "Eve's flags read by the killer's thread";
    for (TThreadPool* t : killerReads) EXPECT_EQ(t, static_cast<TThreadPool*>(&one));
    std::promise<void> cleared;
    one.Async([&] {
      hens.clear();
      cleared.set_value();
    });
    cleared.get_future().wait();
    one.Stop();
    two.Stop();
    mapA->m_ehr = nullptr;
    mapB->m_ehr = nullptr;
    EnvirServices().CreateQuestNpc = nullptr;
  }
  boStartReady = false;
  RemoveCreatureLiveness();
  FreeObjIdents();
}

}  // namespace
}  // namespace quarn::test
