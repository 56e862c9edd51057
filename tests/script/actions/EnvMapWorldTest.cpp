// The map actions of the scripts on a map run by a real world thread:
// clearing a map's monsters spares slaves, the random kill takes the first
// monsters in spawn order, and the fire zone rings the NPC.
#include "monsters/MonsterTestKit.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/conditions/CondTestKit.h"
#include "script/npc/NpcCommands.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// Runs script action lines through the NPC command table against monsters and events on a live
// world thread. SetUp spawns three hens and two deer on one 40 by 40 map and stands the NPC at
// (10, 10). Act builds a line and runs it on the world thread or on the test's own, then waits for
// that thread, so a test can check results straight after. Monster fields are read inside OnWorld,
// because the world thread owns them.
class EnvMapWorld : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    InstallNpcCommands();
    RegisterEnvActions();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.dwZenLimit = 5;
      c.dwRegenMonstersTime = 200;
      c.boIntelligenceGenMon = false;
    });
    travel = std::make_unique<TravelMaps>(t);
    m = travel->Add("WM", OpenMapRows(40, 40));
    OnWorld([&] {
      TMonManage& mm = *MonManageOf(m);
      hens = AddEntry(mm, "Hen", 51, 3, 20, 20, 1);
      deer = AddEntry(mm, "Deer", 52, 2, 20, 20, 1);
      // The step of 1000 exceeds the regen time of 200 set above, so this single Run spawns both
      // entries.
      clock.Advance(1000);
      mm.Run();
      npc->m_PEnvir = m;
      npc->m_nCurrX = 10;
      npc->m_nCurrY = 10;
    });
  }
  void TearDown() override {
    SetNpcCommands(nullptr);
    OnWorld([&] {
      // The NPC outlives the map, so its pointer is dropped before the map is freed.
      npc->m_PEnvir = nullptr;
      travel->Free();
    });
    MonWorld::TearDown();
  }
  // Runs one line for nobody, on the world thread or on the test's own.
  void Act(std::int32_t code, std::vector<std::string> params, bool onWorld = true) {
    TQuestActionInfo a;
    a.nCMDCode = code;
    for (std::size_t i = 0; i < params.size(); ++i) {
      a.Param(static_cast<int>(i) + 1) = params[i];
      // Text that is no number becomes 0 here, so "x" and "0" differ only in Param.
      a.NParam(static_cast<int>(i) + 1) = std::atoll(params[i].c_str());
    }
    auto run = [&] {
      std::vector<TQuestActionInfo> lines{a};
      TNpcRun r{*npc, nullptr, label, {}};
      ScriptNpcCommands().RunActions(r, lines);
    };
    if (onWorld)
      OnWorld(run);
    else
      run();
    OnWorld([] {});  // what the line posted has been handled
  }
  std::unique_ptr<TravelMaps> travel;
  TEnvirnoment* m = nullptr;
  TMonGenInfo* hens = nullptr;
  TMonGenInfo* deer = nullptr;
  std::string label = "@main";
  std::unique_ptr<TNormNpc> npc = MakeNpc();
};

TEST_F(EnvMapWorld, ClearingAMapSparesSlavesAndDropsNothing) {
  TBaseObject* slave = nullptr;
  OnWorld([&] {
    ASSERT_EQ(LiveIn(*hens), 3);
    slave = hens->CertList[1];
    // Any master makes the hen a slave; a deer serves, as it must survive the first line.
    slave->m_Master = deer->CertList[0];
  });
  Act(284, {"WM", "Hen"});
  OnWorld([&] {
    EXPECT_EQ(LiveIn(*hens), 1);
    EXPECT_FALSE(slave->m_boDeath);
    EXPECT_TRUE(hens->CertList[0]->m_boNoItem);
    EXPECT_EQ(LiveIn(*deer), 2);
    // Without a master the hen loses its protection, so the "*" line can bring the total to 0.
    slave->m_Master = nullptr;
  });
  Act(284, {"WM", "*"});
  OnWorld([&] { EXPECT_EQ(LiveIn(*hens) + LiveIn(*deer), 0); });
}

TEST_F(EnvMapWorld, RandomKillTakesTheFirstInSpawnOrder) {
  std::vector<TBaseObject*> order;
  // Spawn order is copied before the kill, so the checks do not depend on what the kill does to
  // CertList.
  OnWorld([&] { order.assign(hens->CertList.begin(), hens->CertList.end()); });
  Act(375, {"WM", "Hen", "2", "1"}, false);  // posted from another thread
  OnWorld([&] {
    EXPECT_TRUE(order[0]->m_boDeath || order[0]->Abil().GetHP() == 0);
    EXPECT_TRUE(order[1]->m_boDeath || order[1]->Abil().GetHP() == 0);
    EXPECT_TRUE(order[0]->m_boNoItem);
    EXPECT_FALSE(order[2]->m_boNoItem);
  });
  // A count of 0 sets no limit: both deer must die.
  Act(375, {"WM", "*", "0", "0"}, false);
  OnWorld([&] {
    for (TBaseObject* d : deer->CertList) EXPECT_TRUE(d->m_boDeath || d->Abil().GetHP() == 0);
  });
}

TEST_F(EnvMapWorld, AFireZoneRingsTheNpc) {
  const std::int32_t before = m->EventManage->EventCount();
  // Range 1 covers 3 by 3 cells; without the centre that leaves 8 events.
  Act(286, {"1", "1", "5", "3"});
  EXPECT_EQ(m->EventManage->EventCount(), before + 8);
  // Range 0 adds one event, making 9 in all.
  Act(286, {"0", "1", "5", "3"});
  EXPECT_EQ(m->EventManage->EventCount(), before + 9);
  CaptureLog errors;
  // The number is 0 as in the line before, yet nothing is added, so the refusal must rest on the
  // text.
  Act(286, {"x", "1", "5", "3"});
  EXPECT_EQ(m->EventManage->EventCount(), before + 9);
  EXPECT_TRUE(errors.Contains("PKZONE", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn::test
