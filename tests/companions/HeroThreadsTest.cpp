// A hero and its master on two world threads: the master has just gone to
// a map of the other thread and walks there. The hero's run reads nothing
// of the master on its own thread; the master's thread says where it
// stands and the hero jumps there on its own thread. The master's commands
// reach a hero left behind on its own thread, and the hero's level-up runs
// the master's label on the master's.
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "HeroKit.h"
#include "companions/hero/HeroItems.h"
#include "player/use/PlayUseRows.h"
#include "script/actions/PlayerActions.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class HeroThreads : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    near.StartRun();
    far.StartRun();
    map->m_ehr = &near;
    map2->m_ehr = &far;
    // The recorded jump stays on the hero's own map (the real one is a
    // hand-over to the other thread, tested with the moves).
    hero->resolve = [](const std::string&) -> TEnvirnoment* { return nullptr; };
  }
  void TearDown() override {
    near.Stop();
    far.Stop();
    HeroTest::TearDown();
  }
  static void On(TThreadPool& t, const std::function<void()>& f) {
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  // Lets a chain of posts between the two threads run out.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      On(near, [] {});
      On(far, [] {});
    }
  }
  // The hero stays behind on the second map (the far thread's).
  void HeroToFar() {
    On(near, [&] { map->DeleteFromMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero); });
    On(far, [&] {
      hero->m_PEnvir = map2.get();
      hero->m_sMapName = "T2";
      map2->AddToMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero, 0);
    });
  }
  TEnvirThread near{1}, far{2};
};

TEST_F(HeroThreads, AHeroJoinsItsMasterOnAMapOfAnotherThreadThroughThatThread) {
  hero->m_boRunReady = true;
  master->m_btHeroRelax = kHeroModeAttack;
  master->m_boHeroSearchTag = true;
  On(near, [&] { map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, master); });
  On(far, [&] {
    master->m_PEnvir = map2.get();
    master->m_sMapName = "T2";
    master->m_btDirection = DR_DOWN;
    map2->AddToMap(20, 20, OS_MOVINGOBJECT, master, 0);
  });
  ASSERT_FALSE(master->IsOnOwnerThread());
  // The master steps to and fro on its thread while the hero runs on its own.
  std::atomic<bool> stop{false};
  std::thread walk([&] {
    for (int i = 0; !stop.load(); ++i)
      On(far, [&] {
        map2->DeleteFromMap(master->m_nCurrX, 20, OS_MOVINGOBJECT, master);
        master->m_nCurrX = 20 + i % 2;
        map2->AddToMap(master->m_nCurrX, 20, OS_MOVINGOBJECT, master, 0);
      });
  });
  for (int i = 0; i < 3; ++i)
    On(near, [&] {
      clock.Advance(400);
      hero->Run();
    });
  stop = true;
  walk.join();
  Settle();
  ASSERT_EQ(hero->jumps.size(), 1u) << "one teleport a second";
  const RecordingHero::Jump& j = hero->jumps[0];
  EXPECT_EQ(j.map, "T2");
  EXPECT_TRUE(j.x == 20 || j.x == 21) << j.x;
  EXPECT_EQ(j.y, 21) << "in front of the master";
  EXPECT_EQ(j.code, kHeroSpaceMoveCode);
  EXPECT_EQ(j.pool, &near) << "the hero moves on its own thread";
  EXPECT_FALSE(master->m_boHeroSearchTag) << "a teleport ends guarding";
  const auto relax = Got(SM_HERORELAX);
  ASSERT_EQ(relax.size(), 1u);
}

// Resting in a safe zone, the hero stays where it is, as on one thread.
TEST_F(HeroThreads, ARestingHeroInASafeZoneStaysWhenItsMasterIsOnAnotherThread) {
  hero->m_boRunReady = true;
  master->m_btHeroRelax = kHeroModeRest;
  map->Flag.boSAFE = true;
  On(near, [&] { map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, master); });
  On(far, [&] {
    master->m_PEnvir = map2.get();
    master->m_sMapName = "T2";
    map2->AddToMap(20, 20, OS_MOVINGOBJECT, master, 0);
  });
  On(near, [&] {
    clock.Advance(1001);
    hero->Run();
  });
  Settle();
  EXPECT_TRUE(hero->jumps.empty());
  map->Flag.boSAFE = false;
}

TEST_F(HeroThreads, AModeChangeReachesAHeroLeftOnAnotherThreadThere) {
  hero->m_btJob = 2;
  hero->m_btSlaveRelax = 0;
  HeroToFar();
  ASSERT_FALSE(hero->IsOnOwnerThread());
  // The hero's thread uses its slave mode meanwhile (its slaves follow it).
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread own([&] {
    while (!stop.load()) On(far, [&] { seen = hero->m_btSlaveRelax; });
  });
  On(near, [&] { ChangeHeroRelax(*master, kHeroModeRest); });
  stop = true;
  own.join();
  Settle();
  EXPECT_EQ(master->m_btHeroRelax, kHeroModeRest);
  std::uint8_t relax = 0;
  On(far, [&] { relax = hero->m_btSlaveRelax; });
  EXPECT_EQ(relax, 4) << "a resting Taoist hero's slaves rest too";
  EXPECT_EQ(Got(SM_HERORELAX).size(), 1u);
}

// A script renames the master on his thread; the hero left on another
// thread takes his new name there.
TEST_F(HeroThreads, TheMastersRenameReachesAHeroOnAnotherThreadThere) {
  HeroToFar();
  ASSERT_FALSE(hero->IsOnOwnerThread());
  std::atomic<bool> stop{false};
  std::thread own([&] {
    while (!stop.load()) On(far, [&] { (void)hero->m_sMasterName.size(); });
  });
  On(near, [&] { FinishHumRename(*master, "Renamed"); });
  stop = true;
  own.join();
  Settle();
  std::string name;
  On(far, [&] { name = hero->m_sMasterName; });
  EXPECT_EQ(name, "Renamed");
  EXPECT_EQ(master->NameCopy(), "Renamed");
}

TEST_F(HeroThreads, AHerosLevelUpOnAnotherThreadRunsTheMastersLabelOnHis) {
  HeroToFar();
  TThreadPool* labelThread = nullptr;
  host.onGoto = [&](TPlayObject* p, const std::string& label) {
    if (label == "@HeroLevelUp" && p == master) labelThread = TThreadPool::CurrentPool();
  };
  On(far, [&] { hero->HasLevelUp(9); });
  Settle();
  EXPECT_EQ(Ran("@HeroLevelUp"), 1);
  EXPECT_EQ(labelThread, &near);
}

// Items between the master and a hero left on another thread: the
// master's thread never reaches into the hero's bag or body; nothing moves.
TEST_F(HeroThreads, ItemsBetweenAMasterAndAHeroOnAnotherThreadStayWhereTheyAre) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boHumToHeroBag = true; });
  InstallHeroItemRows();
  InstallPlayerUseRows();
  hero->m_SysVal[kSysValBagSize] = 46;
  hero->Abil().m_WAbil.MaxHandWeight = hero->Abil().m_WAbil.MaxWearWeight = 100;
  master->Abil().m_WAbil.MaxHandWeight = master->Abil().m_WAbil.MaxWearWeight = 100;
  Give(master, Item(kAmuletIdx, 41, 10));
  const std::string bagMi = master->Bagt().GetItems(Item(kAmuletIdx, 41)->MakeIndexEx())->MakeIndexEx();
  master->Bodyt().Getpm_UseItems()[U_BUJUK] = Item(kAmuletIdx, 42, 10);
  const std::string wornMi = master->Bodyt().UseItem(U_BUJUK)->MakeIndexEx();
  HeroToFar();
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread own([&] {
    while (!stop.load()) On(far, [&] { seen = hero->Bagt().Count(); });
  });
  On(near, [&] {
    Send(CM_HUMBAGITEMTOHEROBAG_NEW, 0, 0, 0, "{\"SMakeIndex\":\"" + bagMi + "\"}");
    Send(CM_HUMBODYITEMSTOHEROBAG, 0, U_BUJUK, 0, "{\"SMakeIndex\":\"" + wornMi + "\"}");
  });
  stop = true;
  own.join();
  Settle();
  EXPECT_NE(master->Bagt().GetItems(bagMi), nullptr);
  ASSERT_NE(master->Bodyt().UseItem(U_BUJUK), nullptr);
  EXPECT_EQ(master->Bodyt().UseItem(U_BUJUK)->MakeIndexEx(), wornMi);
  std::int32_t heroBag = -1;
  On(far, [&] { heroBag = hero->Bagt().Count(); });
  EXPECT_EQ(heroBag, 0);
}

}  // namespace
}  // namespace quarn::test
