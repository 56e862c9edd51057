// Dummy players and offline play with real players: DUMMYLOGON queues at
// most as many log-ons as there are names and never one twice, TDUMMY
// removes offline characters by level and count, OFFLINEPLAY detaches the
// player and saves it (refused when forbidden), offline play ends on its
// time, and the dummy file names stay under the environment folder.
#include <algorithm>
#include <filesystem>
#include <set>

#include "../../player/PlayWorldDoubles.h"
#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayOperate.h"
#include "player/move/PlayOffline.h"
#include "script/actions/EnvKit.h"
#include "script/actions/PlayerOwners.h"
#include "script/dispatch/DispatchParts.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {

// Replaces the dummy services, the dispatch world and the map manager with lambdas and members of
// the fixture, so an action's effects end up in plain vectors. The online list serves both the
// lookup by name and the list of online players, so a player counts as online only after a test
// has pushed it there; creating it with Player() is not enough.
class PlayerDummies : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    // The map file has to exist and the program folder has to be set before D1 is registered. If
    // registration fails, the assertion ends the set-up and the test body does not run.
    WriteTestMap(dir, "Map/D1.map", OpenMapRows(10, 10));
    maps.SetProgramDir(dir.path());
    ASSERT_NE(maps.AddMapInfo("D1", "", "D1 desc", 0, MakeDefaultMapFlag()), nullptr);
    SetEnvirMapManager(&maps);
    TScriptDummies d;
    // Searches the same vector that AddDummyLogon appends to, so a name queued by one run counts
    // as pending in the next.
    d.FindDummyLogon = [this](const std::string& n) {
      return std::any_of(queued.begin(), queued.end(), [&](const TDummyLogon& l) { return l.sCharName == n; });
    };
    d.AddDummyLogon = [this](const TDummyLogon& l) { queued.push_back(l); };
    d.DummyNameList = [this] { return names; };
    d.SetLoginSettings = [this](const TDummyLoginSettings& s) { settings.push_back(s); };
    d.AutoGoToXY = [this](TPlayObject& p, std::int32_t x, std::int32_t y) {
      walks.push_back(p.m_sCharName + ":" + std::to_string(x) + "," + std::to_string(y));
    };
    d.LoadConfig = [this](TPlayObject&, const std::string& path) { loaded.push_back(path); };
    SetScriptDummies(std::move(d));
    TDispatchWorld w;
    w.PlayerByName = [this](const std::string& n) -> TPlayObject* {
      for (TPlayObject* p : online)
        if (p->m_sCharName == n) return p;
      return nullptr;
    };
    // Hands out a copy. Characters an action removes therefore stay in the fixture's list until a
    // test clears it.
    w.OnlinePlayers = [this](std::vector<TPlayObject*>& out) { out = online; };
    SetDispatchWorld(std::move(w));
    for (int i = 0; i < 20; ++i) names.push_back("Dummy" + std::to_string(i));
  }
  void TearDown() override {
    // The lambdas capture this and the map manager is a member, so the global hooks are emptied
    // before the fixture is destroyed.
    SetDispatchWorld({});
    SetScriptDummies({});
    SetEnvirMapManager(nullptr);
    PlayerActionTest::TearDown();
  }
  static TQuestActionInfo Coded(std::int32_t code, std::vector<std::string> params) {
    TQuestActionInfo a = Line(std::move(params));
    a.nCMDCode = code;
    return a;
  }
  // An online character in offline play at a level.
  TPlayObject* OffLineAt(const std::string& name, int level) {
    TPlayObject* p = Player(name, 3 + static_cast<int>(online.size() % 10), 3);
    p->Abil().SetLevel(static_cast<std::uint16_t>(level));
    // Two base classes each hold a flag of this name. Both are set so that code reading either one
    // sees the same state.
    p->IEnginePlayer::m_boOffLinePlay = true;
    p->TCellCreature::m_boOffLinePlay = true;
    online.push_back(p);
    return p;
  }

  // Declared before the map manager, so the folder is destroyed after it.
  TempDir dir;
  TMapManager maps;
  std::vector<std::string> names;
  std::vector<TDummyLogon> queued;
  std::vector<TDummyLoginSettings> settings;
  std::vector<std::string> walks, loaded;
  std::vector<TPlayObject*> online;
  CaptureLog log;
};

TEST_F(PlayerDummies, LogonQueuesAtMostTheNamesAndNeverTwice) {
  TPlayObject* p = Player();
  // After the map and position come the random value 4, job 2, count 50, time 6 and the
  // random-name switch 0. Only 20 names exist, so the count stored in the settings is 20, not 50.
  Run(&ActionOfDummyLogon, p, Line({"D1", "10", "12", "4", "2", "50", "6", "0"}));
  ASSERT_EQ(queued.size(), 20u);
  EXPECT_EQ(queued[0].sCharName, "Dummy0");
  EXPECT_EQ(queued[19].sUserID, "19");
  EXPECT_EQ(queued[7].sMapName, "D1");
  EXPECT_EQ(queued[7].nX, 10);
  EXPECT_EQ(queued[7].nY, 12);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].nDummyLoginCount, 20);
  EXPECT_EQ(settings[0].nDummyLoginRand, 4);
  EXPECT_EQ(settings[0].nDummyJob, 2);
  EXPECT_EQ(settings[0].nDummyLoginTime, 6);
  // Pending names, and names online, are skipped.
  Run(&ActionOfDummyLogon, p, Line({"D1", "10", "12", "4", "2", "50", "6", "0"}));
  EXPECT_EQ(queued.size(), 20u);
  queued.clear();
  online.push_back(Player("Dummy3", 8, 8));
  Run(&ActionOfDummyLogon, p, Line({"D1", "10", "12", "0", "0", "5", "3", "0"}));
  // A skipped name still uses up its turn: five were asked for and Dummy3 is online, so four are
  // queued although other names were free.
  EXPECT_EQ(queued.size(), 4u);
  // Random names: never one already pending, any of the list.
  queued.clear();
  online.clear();
  // The final 1 switches to random names. How many distinct ones come out is not fixed, so the
  // checks ask only for no repeats and at least one entry.
  Run(&ActionOfDummyLogon, p, Line({"D1", "1", "1", "0", "0", "20", "3", "1"}));
  std::set<std::string> seen;
  for (const TDummyLogon& l : queued) EXPECT_TRUE(seen.insert(l.sCharName).second) << l.sCharName;
  EXPECT_GE(queued.size(), 1u);
  // An unknown map is an error and queues nothing.
  queued.clear();
  Run(&ActionOfDummyLogon, p, Line({"Nowhere", "1", "1", "0", "0", "5", "3", "0"}));
  EXPECT_TRUE(queued.empty());
  EXPECT_TRUE(ReportedFor(log, "DUMMYLOGON"));
}

TEST_F(PlayerDummies, TDummyRemovesOffLineCharactersByLevelAndCount) {
  TPlayObject* caller = Player("Caller");
  std::vector<TPlayObject*> chars;
  // Off0 to Off3 get level 30 and Off4 to Off7 level 50, so a limit of 40 splits them in the
  // middle.
  for (int i = 0; i < 8; ++i) chars.push_back(OffLineAt("Off" + std::to_string(i), i < 4 ? 30 : 50));
  TPlayObject* awake = Player("Awake", 9, 9);
  online.push_back(awake);
  // Level 40: those above stay.
  Run(&ActionOfTDummy, caller, Line({"*", "40", "*"}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(chars[static_cast<std::size_t>(i)]->m_boGhost, i < 4) << i;
  // Awake is in the same online list but has no offline flag, so the removal must pass it by.
  EXPECT_FALSE(awake->m_boGhost);
  EXPECT_EQ(chars[0]->m_boKickFlag.load(), 13);
  EXPECT_FALSE(chars[0]->OffLine());
  // Count 2 examines only the first two entries of the list.
  online.clear();
  // The list is rebuilt because the count applies to entries looked at, not to removals: with Off0
  // and Off1 still in front, a count of 2 would be spent on characters already removed.
  for (int i = 4; i < 8; ++i) online.push_back(chars[static_cast<std::size_t>(i)]);
  Run(&ActionOfTDummy, caller, Line({"*", "*", "2"}));
  EXPECT_TRUE(chars[4]->m_boGhost);
  EXPECT_TRUE(chars[5]->m_boGhost);
  EXPECT_FALSE(chars[6]->m_boGhost);
  Run(&ActionOfTDummy, caller, Line({"*", "0", "*"}));  // level 0 passes nobody
  EXPECT_FALSE(chars[6]->m_boGhost);
  // With "*" for both level and count nothing is limited, so the two left at level 50 go as well.
  Run(&ActionOfTDummy, caller, Line({"*", "*", "*"}));
  EXPECT_TRUE(chars[6]->m_boGhost);
  EXPECT_TRUE(chars[7]->m_boGhost);
}

TEST_F(PlayerDummies, OffLinePlayDetachesSavesAndEndsOnTime) {
  PlaySaveRecorder saves;
  TPlayObject* p = Player("Idle");
  // While this is set the action must neither detach the player nor save it.
  p->m_SetNoOffLine = 1;
  Run(&ActionOfOffLinePlay, p, Line({"30", "7"}));
  EXPECT_FALSE(p->OffLine());
  EXPECT_TRUE(saves.Saves().empty());
  p->m_SetNoOffLine = 0;
  // Timers and the soft close value are filled in first, so that their reset below can be seen.
  p->m_ArrTimer.resize(2);
  p->m_boSoftClose = 31;
  gate.Clear();
  // Read before the action, so the end time can be bracketed: at least this plus 1800 seconds for
  // the 30 minutes, at most the clock afterwards plus 1800.
  const std::int64_t before = GetUnixTime();
  Run(&ActionOfOffLinePlay, p, Line({"30", "7"}));
  // This message must go out before the socket becomes -1, since later sends no longer reach the
  // client.
  const TSentMsg* m = LastSent(SM_RUNERROR);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, 1);
  EXPECT_TRUE(p->OffLine());
  EXPECT_GE(p->m_nOffLinePlayTime, before + 30 * 60);
  EXPECT_LE(p->m_nOffLinePlayTime, GetUnixTime() + 30 * 60);
  EXPECT_EQ(p->m_nOffLinePlayPoint, 7);
  EXPECT_EQ(p->m_nViewRange, 0);
  EXPECT_EQ(p->m_boSoftClose.load(), 0);
  EXPECT_EQ(p->Msg().m_nSocket.load(), -1);
  EXPECT_TRUE(p->m_ArrTimer.empty());
  // Exactly one save is expected, which also shows that the refused run added none.
  EXPECT_EQ(saves.Saves(), std::vector<std::string>{p->m_sUserID + ":run"});
  // Nothing reaches the client any more.
  gate.Clear();
  p->SendDefMessage(SM_RUNERROR, 2, 0, 0, 0, "");
  EXPECT_EQ(LastSent(SM_RUNERROR), nullptr);
  // The run step leaves it in play until its time has passed.
  RegisterPlayOfflineSteps();
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_FALSE(p->m_boGhost);
  // Puts the end time one second into the past instead of waiting for it.
  p->m_nOffLinePlayTime = static_cast<std::int32_t>(GetUnixTime() - 1);
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_TRUE(p->m_boGhost);
  EXPECT_FALSE(p->OffLine());
  // The view range was 0 during offline play; ending it brings back the configured value.
  EXPECT_EQ(p->m_nViewRange, g_DataConfig->HUMVIEWRANGE);
}

TEST_F(PlayerDummies, DummyStepsOnlyForDummies) {
  TPlayObject* d = Player("Bot");
  TPlayObject* human = Player("Human", 6, 6);
  d->m_boDummyObject = true;
  npc.m_sFilePath = "Npc_def\\";
  Run(&ActionOfDummyGoto, human, Line({"D1", "4", "5"}));
  Run(&ActionOfDummyGoto, d, Line({"Nowhere", "4", "5"}));
  Run(&ActionOfDummyGoto, d, Line({"D1", "0", "5"}));
  Run(&ActionOfDummyGoto, d, Line({"D1", "4", "5"}));
  // Comparing the whole vector proves that the human, the unknown map and the x of 0 each recorded
  // no walk.
  EXPECT_EQ(walks, std::vector<std::string>{"Bot:4,5"});
  Run(&ActionOfLoadDummyConfig, human, Line({"cfg/x.ini"}));
  Run(&ActionOfLoadDummyConfig, d, Line({"cfg/x.ini"}));
  ASSERT_EQ(loaded.size(), 1u);
  // Both sides are normalised, so differences in how the path is spelled do not fail the check.
  EXPECT_EQ(std::filesystem::path(loaded[0]).lexically_normal(),
            (std::filesystem::path(EnvRoot()) / "Npc_def/cfg/x.ini").lexically_normal());
  Run(&ActionOfLoadDummyConfig, d, Line({"C:\\dummy.ini"}));
  EXPECT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(ReportedFor(log, "LOADDUMMYCONFIG"));
}

TEST(DummyConfigNames, FollowTheFolderRules) {
  struct Case {
    const char* name;
    const char* npcPath;
    const char* want;
  };
  // A plain name is placed under the NPC's folder. One starting with a dot or with questdiary, in
  // either case, is not: "..\..\QuestDiary\a.ini" loses both leading steps and becomes
  // "QuestDiary\a.ini", while ".hidden.ini" keeps its dot because no separator follows it. A drive
  // letter in the name or in the NPC's path gives an empty result.
  const Case cases[] = {
      {"cfg/x.ini", "Npc_def\\", "Npc_def\\cfg\\x.ini"},
      {"..\\..\\QuestDiary\\a.ini", "Npc_def\\", "QuestDiary\\a.ini"},
      {".\\a.ini", "Npc_def\\", "a.ini"},
      {".hidden.ini", "Npc_def\\", ".hidden.ini"},
      {"questdiary\\b.ini", "Npc_def\\", "questdiary\\b.ini"},
      {"C:\\x.ini", "Npc_def\\", ""},
      {"a.ini", "D:\\scripts\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DummyConfigName(c.name, c.npcPath), c.want) << c.name;
}

}  // namespace
}  // namespace quarn::test
