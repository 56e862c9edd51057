// The monster actions' reading and changing of a map's monsters on a real
// world thread with real monsters: the boss report's shapes, the counts by
// state, KILLMAPMON and the global rates reaching the spawn stage.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../monsters/MonsterTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/MapActions.h"
#include "script/actions/MapSummary.h"

namespace quarn::test {
namespace {

TQuestActionInfo MonLine(std::vector<std::string> params) {
  TQuestActionInfo a;
  for (std::size_t i = 0; i < params.size(); ++i) {
    a.Param(static_cast<int>(i) + 1) = params[i];
    a.NParam(static_cast<int>(i) + 1) = Str_ToInt64(params[i], 0);
  }
  return a;
}

class MapMonstersTest : public MonWorld {
 protected:
  // A boss entry of the map shown with its respawn time, holding `count`
  // monsters made now.
  TMonGenInfo* BossEntry(TMonManage& mm, int count, bool dieMode = false) {
    TMonGenInfo* e = AddEntry(mm, "Boss", 80, count, 10, 10, 3);
    e->bShowRefreshTime = 1;
    e->bDieModeRefresh = dieMode;
    e->dwZenTime = 60000;
    if (count > 0) EXPECT_EQ(mm.RegenMonsters(e, count), count);
    return e;
  }
  TNormNpc npc;
};

TEST_F(MapMonstersTest, BossReportShowsEachEntryInItsShape) {
  TEnvirnoment* m = AddOpenMap("B");
  OnWorld([&] {
    Cast c(m);
    TBaseObject* hunter = c.Player(1, 1);
    hunter->m_sCharName = "Hunter";
    TMonManage& mm = *MonManageOf(m);
    const Tick now = GetTickCount64();
    // Alive at half its health, last hit by a player.
    TMonGenInfo* half = BossEntry(mm, 1);
    TBaseObject* b = half->CertList[0];
    b->Abil().m_WAbil.MaxHP = 1000;
    b->Abil().m_WAbil.HP = 500;
    b->m_ExpHitter = hunter;
    // A second one like it: the texts follow each other directly.
    TMonGenInfo* twin = BossEntry(mm, 1);
    twin->CertList[0]->Abil().m_WAbil.MaxHP = 1000;
    twin->CertList[0]->Abil().m_WAbil.HP = 500;
    TMapSummary s = BuildMapSummary(m);
    ASSERT_EQ(s.Bosses.size(), 2u);
    EXPECT_EQ(s.Bosses[0].sText[1], "Boss#50#Hunter#0");
    EXPECT_EQ(s.Bosses[1].sText[1], "Boss#50##0");
    // A half percent goes to the even neighbour.
    for (const auto& [hp, text] : {std::pair{125, "Boss#12##0"}, std::pair{135, "Boss#14##0"}}) {
      twin->CertList[0]->Abil().m_WAbil.HP = hp;
      EXPECT_EQ(BuildMapSummary(m).Bosses[1].sText[1], text) << hp;
    }

    // Dead, an empty slot, a die-mode entry whose first is dead, and one
    // whose respawn moment has passed.
    twin->CertList[0]->m_boDeath = true;
    twin->dwStartTick = now;
    TMonGenInfo* empty = BossEntry(mm, 0);
    empty->dwStartTick = now;
    TMonGenInfo* dieMode = BossEntry(mm, 2, true);
    dieMode->CertList[0]->m_boDeath = true;
    dieMode->dwStartTick = now > 90000 ? now - 90000 : 0;
    // Not shown: no respawn time, or no boss.
    BossEntry(mm, 0)->bShowRefreshTime = 0;
    AddEntry(mm, "Hen", 51, 1)->bShowRefreshTime = 1;
    s = BuildMapSummary(m);
    ASSERT_EQ(s.Bosses.size(), 4u);
    EXPECT_EQ(s.Bosses[1].sText[1], "Boss#0##60");
    EXPECT_EQ(s.Bosses[2].sText[1], "Boss#0##60");
    EXPECT_EQ(s.Bosses[3].sText[1], "Boss#0##0");
  });
}

TEST_F(MapMonstersTest, CountsByStateAndTheSummaryOtherThreadsRead) {
  TEnvirnoment* m = AddOpenMap("C");
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* hens = AddEntry(mm, "Hen", 51, 3, 10, 10, 3);
    ASSERT_EQ(mm.RegenMonsters(hens, 3), 3);
    hens->CertList[0]->m_boDeath = true;
    const TMapSummary s = BuildMapSummary(m);
    struct Case {
      const char* name;
      int mode, count;
    } cases[] = {{"Hen", 0, 3}, {"Hen", 1, 2}, {"Hen", 2, 1}, {"Hen", 3, 0}, {"*", 0, 3}, {"hen", 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(s.CountMonsters(c.name, c.mode), c.count) << c.name << " " << c.mode;
    // On its own thread the facts are fresh; what it publishes matches.
    EXPECT_EQ(MapFacts(m)->CountMonsters("Hen", 1), 2);
    PublishMapSummary(m);
  });
  // Read from another thread: the published copy.
  auto facts = MapFacts(m);
  ASSERT_NE(facts, nullptr);
  EXPECT_EQ(facts->CountMonsters("Hen", 2), 1);
}

TEST_F(MapMonstersTest, KillMapMonNeedsAPointAndGhostsWithoutDeath) {
  TravelMaps travel(t);
  TEnvirnoment* m = travel.Add("K", OpenMapRows(30, 30));
  OnWorld([&] {
    {
      TMonManage& mm = *MonManageOf(m);
      TMonGenInfo* hens = AddEntry(mm, "Hen", 51, 2, 10, 10, 1);
      ASSERT_EQ(mm.RegenMonsters(hens, 2), 2);
      TBaseObject* a = hens->CertList[0];
      TBaseObject* b = hens->CertList[1];
      // X 0: nothing happens.
      map_monsters::ActionOfKillMapMon(npc, nullptr, MonLine({"K", "0", "10", "5", "*", "0", "0"}));
      EXPECT_GT(a->Abil().m_WAbil.HP, 0);
      // Killed without drops, nobody credited.
      a->m_ExpHitter = b;
      map_monsters::ActionOfKillMapMon(npc, nullptr, MonLine({"K", "10", "10", "5", "*", "0", "0"}));
      EXPECT_EQ(a->Abil().m_WAbil.HP, 0);
      EXPECT_TRUE(a->m_boNoItem);
      EXPECT_EQ(a->m_ExpHitter, nullptr);
      EXPECT_FALSE(a->m_boGhost);
    }
    travel.Free();
  });
  // With the ghost flag they leave at once.
  TravelMaps again(t);
  TEnvirnoment* g = again.Add("G", OpenMapRows(30, 30));
  OnWorld([&] {
    {
      TMonManage& mm = *MonManageOf(g);
      TMonGenInfo* hens = AddEntry(mm, "Hen", 51, 1, 10, 10, 1);
      ASSERT_EQ(mm.RegenMonsters(hens, 1), 1);
      TBaseObject* a = hens->CertList[0];
      map_monsters::ActionOfKillMapMon(npc, nullptr, MonLine({"G", "10", "10", "5", "Hen", "1", "1"}));
      EXPECT_TRUE(a->m_boGhost);
    }
    again.Free();
  });
}

TEST_F(MapMonstersTest, MonGenExMakesTheCountWithItsLooksAndStopsAtAFailure) {
  TravelMaps travel(t);
  TEnvirnoment* m = travel.Add("MG", OpenMapRows(30, 30));
  OnWorld([&] {
    {
      TMonManage& mm = *MonManageOf(m);
      TBaseObject* plain = mm.RegenMonsterByName(25, 25, "Hen", false, 0, nullptr);
      ASSERT_NE(plain, nullptr);
      // Colour 300 keeps the default colour, name "-1" the definition's.
      map_monsters::MonGenExOnThread(npc, nullptr, MonLine({"MG", "10", "10", "Hen", "2", "3", "0", "300", "-1", "0"}));
      EXPECT_EQ(mm.GetMapMonster("Hen", false), 4);
      std::vector<TBaseObject*> made;
      mm.GetMapMonster(10, 10, 2, "Hen", made);
      ASSERT_EQ(made.size(), 3u);
      for (TBaseObject* o : made) {
        EXPECT_EQ(o->m_nNameColor, plain->m_nNameColor);
        EXPECT_EQ(o->m_sShowName, "");
        EXPECT_FALSE(o->m_bNoFilterShowName);
      }
      map_monsters::MonGenExOnThread(npc, nullptr, MonLine({"MG", "20", "20", "Deer", "0", "2", "0", "7", "Fawn", "1"}));
      mm.GetMapMonster(20, 20, 5, "Deer", made);
      ASSERT_EQ(made.size(), 2u);
      EXPECT_EQ(made[0]->m_nNameColor, 7);
      EXPECT_EQ(made[0]->m_sShowName, "Fawn");
      EXPECT_TRUE(made[0]->m_bNoFilterShowName);
      // A monster nobody defines: the first creation fails and ends the line.
      map_monsters::MonGenExOnThread(npc, nullptr, MonLine({"MG", "5", "5", "Nobody", "1", "2147483647"}));
      EXPECT_EQ(mm.GetMapMonster(), 6);
    }
    travel.Free();
  });
}

TEST_F(MapMonstersTest, ScriptRatesReachTheSpawnStageAndSurviveUnrelatedEdits) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nGlobalMonGenRate = 1;
    c.dwZenLimit = 5;
    c.dwRegenMonstersTime = 200;
    c.boIntelligenceGenMon = false;
  });
  map_monsters::ActionOfSetGlobalMonGenRate(npc, nullptr, MonLine({"2"}));
  map_monsters::ActionOfSetGlobalMonDropRate(npc, nullptr, MonLine({"0"}));
  // An edit that leaves the rates alone keeps what the script set.
  g_DataConfig.Modify([](TGameConfig& c) { c.nClearMonTime = 6; });
  EXPECT_EQ(g_DataConfig->Runtime().nGlobalMonGenRate.load(), 2);
  EXPECT_EQ(g_DataConfig->Runtime().nGlobalMonDropRate.load(), 0);
  EXPECT_EQ(g_DataConfig->nGlobalMonGenRate, 1) << "the settings copy (and file) keep their value";
  TEnvirnoment* m = AddOpenMap("R");
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* hens = AddEntry(mm, "Hen", 51, 3, 20, 20, 8);
    clock.Advance(201);
    mm.Run();
    EXPECT_EQ(LiveIn(*hens), 6);
  });
  // An edit of the rate itself passes it on.
  g_DataConfig.Modify([](TGameConfig& c) { c.nGlobalMonGenRate = 4; });
  EXPECT_EQ(g_DataConfig->Runtime().nGlobalMonGenRate.load(), 4);
  map_monsters::ActionOfSetGlobalMonGenRate(npc, nullptr, MonLine({"1"}));
  map_monsters::ActionOfSetGlobalMonDropRate(npc, nullptr, MonLine({"1"}));
}

}  // namespace
}  // namespace quarn::test
