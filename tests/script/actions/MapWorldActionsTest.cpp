// Map, monster and NPC actions of the scripts on real maps, monsters and
// merchants of a second world thread, run for a real player of the first:
// weather indexes and clearing, the merchant actions and their refusals,
// the guild facts of the published map summary, and MOBPLACE's creations
// around the PARAM point of the mission map.
#include "../../player/PlayerTestKit.h"
#include "MapThreadKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/thread/PlayManager.h"
#include "foundation/words/WordDict.h"
#include "script/actions/MapSummary.h"
#include "world/maps/EnvirServices.h"

namespace quarn::test {
namespace map_world_actions {

class MapWorldActions : public map_thread_kit::MapThreads {
 protected:
  void SetValueOfNameOnA(const std::string& name, const std::string& value) {
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      SetValueOfName(name, value, ref.get()->VarActor(), false);
    });
  }
  // A script variable of a player as the scripts read it (on A).
  std::string Var(const std::string& name, TPlayObject* who = nullptr) {
    std::string v;
    OnWorld([&] {
      TScriptPlayerRef ref(who ? who : player.get());
      v = GetValueOfName(name, ref.get()->VarActor());
    });
    return v;
  }
  // One line for another player of A.
  void ActFor(TPlayObject* who, std::int32_t code, const std::vector<std::string>& params) {
    TQuestActionInfo line;
    line.nCMDCode = code;
    for (std::size_t i = 0; i < params.size(); ++i) {
      line.Param(static_cast<int>(i) + 1) = params[i];
      line.NParam(static_cast<int>(i) + 1) = std::atoll(params[i].c_str());
    }
    OnWorld([&] {
      TScriptPlayerRef ref(who);
      const std::string label = "@main";
      std::vector<TQuestActionInfo> lines{line};
      TNpcRun r{*npc, ref.get(), label, {}};
      ScriptNpcCommands().RunActions(r, lines);
    });
  }
};

// SETWEATHEREFFECT and DELWEATHEREFFECT on B: indexes 1 to 4, 5 ignored, 0
// a script error; deleting 0 clears every weather. Each step's weather
// flags as B keeps them.
TEST_F(MapWorldActions, WeatherIndexesAndClearing) {
  struct Step {
    const char* name;
    std::int32_t code;
    std::vector<std::string> params;
    const char* weather;
    bool error;
  };
  const Step steps[] = {
      {"set 1", 870, {"B", "1", "60"}, "1,0,0,0", false},
      {"set 4", 870, {"B", "4", "30"}, "1,0,0,1", false},
      {"set 5 is no weather", 870, {"B", "5", "30"}, "1,0,0,1", false},
      {"set 0 is an error", 870, {"B", "0", "30"}, "1,0,0,1", true},
      {"set without a time", 870, {"B", "2", "0"}, "1,0,0,1", true},
      {"delete 1", 871, {"B", "1"}, "0,0,0,1", false},
      {"delete 0 clears all", 871, {"B", "0"}, "0,0,0,0", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    log.Clear();
    ActOnA(s.code, s.params);
    OnB([] {});
    std::string weather;
    OnB([&] { weather = b->WeatherText(); });
    EXPECT_EQ(weather, s.weather);
    EXPECT_EQ(log.Contains("WEATHEREFFECT", TLogChannel::Script), s.error);
  }
  OnB([&] { EXPECT_EQ(b->m_WeatherTick[0], 0u); });
}

// The merchant actions: MOVENPC with X 0 and CHANGENPCNAME with a
// prohibited word change nothing; GETNPCEFFECT reads the merchant's own
// effect until SETNPCEFFECT gives this player another; a negative index is
// a script error.
TEST_F(MapWorldActions, MerchantActionsAndTheirRefusals) {
  TMerchant* m = MerchantOnB("Grocer", 921, "12");
  ASSERT_NE(m, nullptr);
  auto words = std::make_shared<TWordList>();
  words->AddWord("curse");
  SetWordList(words);
  ActOnA(171, {"B", "921", "B", "0", "5"});
  ActOnA(885, {"B", "921", "curse"});
  OnB([&] {
    EXPECT_EQ(m->m_nCurrX, 20);
    EXPECT_EQ(m->m_nCurrY, 20);
    EXPECT_EQ(m->m_sShowName, "");
  });
  ActOnA(885, {"B", "921", "Trader"});
  OnB([&] { EXPECT_EQ(m->m_sShowName, "Trader"); });
  SetWordList(std::make_shared<TWordList>());

  ActOnA(935, {"921", "S1"});
  EXPECT_EQ(VarText("S1"), "12");
  ActOnA(531, {"921", "7", "0", "0"});
  ActOnA(935, {"921", "S1"});
  EXPECT_EQ(VarText("S1"), "7");
  EXPECT_EQ(player->m_NpcEffects.at(921), 7);
  log.Clear();
  ActOnA(935, {"-1", "S1"});
  EXPECT_TRUE(log.Contains("GETNPCEFFECT", TLogChannel::Script));
  ActOnA(935, {"999", "S1"});  // no such merchant: the variable stays
  EXPECT_EQ(VarText("S1"), "7");
}

// GETMAPGUILDNUMBER and GETMAPGUILDNAME read the summary B published: the
// guilds of its players, one per name whatever its case. An unknown map
// leaves the variable; an empty one is a script error.
TEST_F(MapWorldActions, MapGuildFactsComeFromThePublishedSummary) {
  auto& services = EnvirServices();
  const auto saved = services.PlayerGuildNames;
  TEnvirnoment* onB = b;
  services.PlayerGuildNames = [onB](TEnvirnoment* e) {
    return e == onB ? std::vector<std::string>{"Lions", "lions", "Tigers"} : std::vector<std::string>{};
  };
  OnB([&] { PublishMapSummary(b); });
  struct Case {
    std::int32_t code;
    std::vector<std::string> params;
    const char* var;
    const char* value;
  } cases[] = {
      {872, {"B", "S3"}, "S3", "2"},
      {882, {"B", "S4"}, "S4", "Lions#Tigers"},
      {872, {"Nowhere", "S3"}, "S3", "2"},
      {872, {"A", "S3"}, "S3", "0"},  // read fresh on its own thread
      {882, {"A", "S4"}, "S4", ""},
  };
  for (const Case& c : cases) {
    ActOnA(c.code, c.params);
    EXPECT_EQ(VarText(c.var), c.value) << c.code << " " << c.params[0];
  }
  log.Clear();
  ActOnA(882, {"", "S4"});
  EXPECT_TRUE(log.Contains("GETMAPGUILDNAME", TLogChannel::Script));
  services.PlayerGuildNames = saved;
}

// MOBPLACE makes the PARAM3 count of the monster within PARAM4 of the
// PARAM1/PARAM2 point of the mission map, on that map's thread, as mission
// monsters; an unknown mission map makes nothing.
TEST_F(MapWorldActions, MobPlaceMakesMissionMonstersAroundTheParamPoint) {
  const TMissionTarget saved = GetMission();
  TMissionTarget mission;
  mission.boMission = true;
  mission.sMissionMap = "B";
  mission.nMissionX = 30;
  mission.nMissionY = 31;
  SetMission(mission);
  const std::vector<std::pair<std::int32_t, std::vector<std::string>>> lines = {
      {110, {"12"}}, {111, {"14"}}, {112, {"3"}}, {113, {"2"}}, {263, {"Deer"}}};
  Hold();
  ActLinesOnA(lines);
  EXPECT_EQ(MonManageOf(b)->GetMapMonster("Deer", false), 0) << "made by the caller's thread";
  Release();
  OnB([&] {
    std::vector<TBaseObject*> made;
    MonManageOf(b)->GetMapMonster(12, 14, 2, "Deer", made);
    ASSERT_EQ(made.size(), 3u);
    for (TBaseObject* o : made) {
      EXPECT_TRUE(o->m_boMission);
      EXPECT_EQ(o->m_nMissionX, 30);
    }
  });
  mission.sMissionMap = "Nowhere";
  SetMission(mission);
  ActLinesOnA(lines);
  OnB([&] { EXPECT_EQ(MonManageOf(b)->GetMapMonster("Deer", false), 3); });
  SetMission(saved);
}

// SETNPCEFFECT is the player's own: the client is told each time (also
// when the value is the same, one entry kept); another player still sees
// the merchant's effect.
TEST_F(MapWorldActions, NpcEffectsArePerPlayerAndEachSetTellsTheClient) {
  CaptureGate gateOut;
  ASSERT_NE(MerchantOnB("Grocer", 941, "3"), nullptr);
  std::unique_ptr<TPlayObject> other;
  OnWorld([&] {
    player->SetConnection(7, 0, 3);
    other = PlayerOn(a, "Other", 6, 6);
  });
  ActOnA(531, {"941", "8", "30", "31"});
  ActOnA(531, {"941", "8", "30", "31"});
  std::vector<TSentMsg> told;
  for (const TSentMsg& m : gateOut.Sent())
    if (m.head.Ident == SM_SETNPCEFFECT) told.push_back(m);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].head.Recog, 941);
  EXPECT_EQ(told[1].head.Param, 8);
  EXPECT_EQ(told[1].head.Tag, 30);
  EXPECT_EQ(told[1].head.Series, 31);
  std::string merchantId;
  OnB([&] { merchantId = dynamic_cast<TMerchant*>(NpcManageOf(b)->FindMerchant(941))->m_sUserID; });
  EXPECT_EQ(told[1].body, merchantId);
  EXPECT_EQ(player->m_NpcEffects.size(), 1u);
  ActOnA(935, {"941", "S1"});
  ActFor(other.get(), 935, {"941", "S1"});
  EXPECT_EQ(Var("S1"), "8");
  EXPECT_EQ(Var("S1", other.get()), "3");
  // A negative effect is a script error and tells nobody.
  log.Clear();
  ActOnA(531, {"941", "-2", "0", "0"});
  EXPECT_TRUE(log.Contains("SETNPCEFFECT", TLogChannel::Script));
  EXPECT_EQ(player->m_NpcEffects.at(941), 8);
  OnWorld([&] { other.reset(); });
}

// GETPLAYCOUNTINMAP for B from A: mode 0 counts every player of B's player
// manager, mode 1 only the live ones (from B's summary), other modes 0.
TEST_F(MapWorldActions, PlayCountOfAnotherThreadsMapByMode) {
  std::vector<std::unique_ptr<TPlayObject>> onB;
  OnB([&] {
    for (int i = 0; i < 3; ++i) {
      onB.push_back(PlayerOn(b, "P" + std::to_string(i), 10 + i, 10));
      PlayManageOf(b)->AddPlayer(onB.back().get());
    }
    onB[2]->m_boDeath = true;
    PublishMapSummary(b);
  });
  struct Case {
    const char* mode;
    const char* count;
  } cases[] = {{"0", "3"}, {"1", "2"}, {"5", "0"}};
  for (const Case& c : cases) {
    ActOnA(778, {"B", c.mode, "P7"});
    EXPECT_EQ(Var("P7"), c.count) << c.mode;
  }
  OnB([&] {
    for (auto& p : onB) PlayManageOf(b)->DelPlayer(p.get());
    onB.clear();
  });
}

// MAPBOSSINFO from A reads B's published boss lines: the map name in any
// case, "*" or a monster's exact name; an unknown map writes nothing.
TEST_F(MapWorldActions, MapBossInfoOfAnotherThreadsMap) {
  OnB([&] {
    TMonManage& mm = *MonManageOf(b);
    TMonGenInfo* boss = AddEntry(mm, "Boss", 80, 1, 10, 10, 3);
    boss->bShowRefreshTime = 1;
    boss->dwZenTime = 60000;
    ASSERT_EQ(mm.RegenMonsters(boss, 1), 1);
    boss->CertList[0]->Abil().m_WAbil.MaxHP = 1000;
    boss->CertList[0]->Abil().m_WAbil.HP = 250;
    AddEntry(mm, "Hen", 51, 0, 5, 5, 1)->bShowRefreshTime = 1;  // no boss
    PublishMapSummary(b);
  });
  struct Case {
    std::vector<std::string> params;
    const char* text;
  } cases[] = {
      {{"b", "*", "1", "S5"}, "Boss#25##0"},
      {{"B", "Boss", "0", "S5"}, "Boss#25##0"},
      {{"B", "Hen", "1", "S5"}, ""},
      {{"B", "boss", "1", "S5"}, ""},  // the name is compared exactly
  };
  for (const Case& c : cases) {
    SetValueOfNameOnA("S5", "x");
    ActOnA(876, c.params);
    EXPECT_EQ(VarText("S5"), c.text) << c.params[0] << " " << c.params[1];
  }
  SetValueOfNameOnA("S5", "x");
  ActOnA(876, {"Nowhere", "*", "1", "S5"});
  EXPECT_EQ(VarText("S5"), "x");
}

}  // namespace map_world_actions
}  // namespace quarn::test
