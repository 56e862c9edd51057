// The world tests on a map run by a world thread: monsters spawned by the
// map's manager, map flags, cells, names and the online state of others.
// The lines are evaluated on the map's world thread, as NPC pages are.
#include "foundation/files/ScriptFiles.h"
#include "monsters/MonsterTestKit.h"
#include "player/PlayObject.h"
#include "script/conditions/Conditions.h"
#include "script/conditions/CondTestKit.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {
namespace {

// Evaluates map, monster and online conditions on a map that a world thread runs. SetUp installs
// the script commands, spawns five monsters through the map's manager and sets the player's
// position; Check then sends each line to the world thread and brings the answer back. Changes to
// map state go through OnWorld too, so they do not race with that thread. TearDown releases things
// in the reverse direction, hooks first and the world last.
constexpr std::int32_t kInSafeZone = 24, kCheckMapName = 32, kIsOnMap = 168, kCheckHum = 58, kMonMap = 44,
                       kRangeMonCount = 45, kRangeMonCountEx = 31, kRangeHumCount = 380, kInMapRange = 154,
                       kMapMonCount = 160, kMapMode = 325, kMapGroup = 329, kGridAttr = 339, kMirror = 398,
                       kUserOnline = 217, kServerName = 162;

// Adds a spawned map, a player, a second player and an NPC to the monster world.
class WorldConds : public MonWorld {
 protected:
  void SetUp() override {
    // The base world has to run before maps can be added or work handed to its thread.
    MonWorld::SetUp();
    InstallNpcCommands();
    RegisterScriptConditions();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.dwZenLimit = 5;
      c.dwRegenMonstersTime = 200;
      c.boIntelligenceGenMon = false;
    });
    travel = std::make_unique<TravelMaps>(t);
    m = travel->Add("WM", OpenMapRows(40, 40));
    po->m_sCharName = "Hero";
    OnWorld([&] {
      TMonManage& mm = *MonManageOf(m);
      // Three hens and two deer around 20,20 give the totals the counting cases expect: 5 for all,
      // 3 for "Hen". Their spread of 1 keeps them inside the square of range 2.
      AddEntry(mm, "Hen", 51, 3, 20, 20, 1);
      AddEntry(mm, "Deer", 52, 2, 20, 20, 1);
      // One step of 1000 goes well past the 200 set as the regeneration time, so a single Run is
      // enough to spawn.
      clock.Advance(1000);
      mm.Run();
      // The player gets its map and position as plain fields; nothing here enters it in a map
      // cell.
      po->m_PEnvir = m;
      po->m_sMapName = m->sMapName;
      po->m_nCurrX = 5;
      po->m_nCurrY = 6;
    });
    TCondWorld w;
    // The lookup finds "Other" whether or not that player counts as online, which leaves the
    // decision to the condition itself.
    w.PlayerByName = [this](const std::string& n) -> IWorldPlayer* { return n == "Other" ? other.get() : nullptr; };
    SetCondWorld(w);
  }
  void TearDown() override {
    // The lookup captures the fixture, so it goes first. The players are then destroyed on the
    // world thread before the maps they point to are freed, and the base world stops last.
    SetCondWorld({});
    SetNpcCommands(nullptr);
    OnWorld([&] {
      po.reset();
      other.reset();
      travel->Free();
    });
    MonWorld::TearDown();
  }
  // The list holds only this line, so the result is its answer alone. The work is done on the
  // world thread and the result comes back through a captured local, which relies on OnWorld
  // waiting for the call to finish.
  bool Check(const TQuestConditionInfo& c) {
    bool r = false;
    OnWorld([&] {
      TScriptPlayerRef ref(po.get());
      TNpcRun run{*npc, ref.get(), label, {}};
      r = ScriptNpcCommands().CheckConditions(run, {c}, false);
    });
    return r;
  }
  bool Check(std::int32_t code, std::vector<std::string> params, bool boNot = false) {
    return Check(CondLine(code, std::move(params), boNot));
  }

  std::unique_ptr<TravelMaps> travel;
  TEnvirnoment* m = nullptr;
  std::string label = "@main";
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  std::unique_ptr<TPlayObject> po = std::make_unique<TPlayObject>(false);
  std::unique_ptr<TPlayObject> other = std::make_unique<TPlayObject>(false);
};

TEST_F(WorldConds, PlacesCountsAndRanges) {
  // Map and monster names match in any case, and "*" stands for every monster. A range of 0
  // accepts just the one cell: 5,6 holds and 5,7 does not. Column 0 is refused for the cell test.
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"map name in any case", CondLine(kCheckMapName, {"wm"}), true},
      {"on the map", CondLine(kIsOnMap, {"WM"}), true},
      {"unknown map: CHECKHUM fails", CondLine(kCheckHum, {"Nowhere", "0"}), false},
      {"five monsters on the map", CondLine(kMonMap, {"WM", "5"}), true},
      {"not six", CondLine(kMonMap, {"WM", "6"}), false},
      {"monsters in the square", CondLine(kRangeMonCount, {"WM", "20", "20", "2", "=", "5"}), true},
      {"named ones", CondLine(kRangeMonCountEx, {"WM", "Hen", "20", "20", "2", "=", "3"}), true},
      {"'*' counts every monster", CondLine(kRangeMonCountEx, {"WM", "*", "20", "20", "2", "=", "5"}), true},
      {"empty square of players", CondLine(kRangeHumCount, {"WM", "30", "30", "1", "=", "0"}), true},
      {"map count, '<'", CondLine(kMapMonCount, {"WM", "<", "6"}), true},
      {"range 0: the exact cell", CondLine(kInMapRange, {"wm", "5", "6", "0"}), true},
      {"range 0: a cell beside", CondLine(kInMapRange, {"wm", "5", "7", "0"}), false},
      {"no mirror", CondLine(kMirror, {"WM"}), false},
      {"x of 0", CondLine(kGridAttr, {"WM", "0", "5", "1"}), false},
      {"a walkable cell", CondLine(kGridAttr, {"WM", "5", "5", "1"}), true},
      {"unknown kind", CondLine(kGridAttr, {"WM", "5", "5", "9"}), false},
      {"server name", CondLine(kServerName, {g_DataConfig->sServerName}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  log.Clear();
  EXPECT_FALSE(Check(kInMapRange, {"WM", "5", "6", "-1"}));
  EXPECT_TRUE(log.Contains("CHECKINMAPRANGE", TLogChannel::Script));
  log.Clear();
  // An unknown map is reported here, where the same name in the player count above simply gives
  // false.
  EXPECT_FALSE(Check(kMonMap, {"Nowhere", "1"}));
  EXPECT_TRUE(log.Contains("CHECKMONMAP", TLogChannel::Script));
  // Without a map the place tests fail and their NOT holds.
  OnWorld([&] { po->m_PEnvir = nullptr; });
  EXPECT_FALSE(Check(kCheckMapName, {"WM"}));
  EXPECT_TRUE(Check(kCheckMapName, {"WM"}, true));
  EXPECT_FALSE(Check(kInSafeZone, {}));
}

TEST_F(WorldConds, MapModesStoreTheirDetails) {
  OnWorld([&] {
    m->Flag.boDECHP = true;
    m->Flag.nDECHPTIME = 5;
    m->Flag.nDECHPPOINT = 10;
    m->Flag.boSAFE = false;
    m->Flag.sMapGroup = "G1";
  });
  // Both variables start with leftovers, so the checks below show that a failed mode overwrites
  // its target: text becomes empty and a number becomes 0.
  po->Vart().SetStringVal(601, "old", "S1");
  po->Vart().SetVar(1, 9, "P1");
  EXPECT_TRUE(Check(kMapMode, {"WM", "dechp", "S1"}));
  // The time and the points are stored as one text, here 5 and 10 as "5/10".
  EXPECT_EQ(po->Vart().GetStringVal(601, "S1"), "5/10");
  EXPECT_FALSE(Check(kMapMode, {"WM", "SAFE", "S1"}));
  EXPECT_EQ(po->Vart().GetStringVal(601, "S1"), "");
  EXPECT_FALSE(Check(kMapMode, {"WM", "NOSUCHMODE", "P1"}));
  EXPECT_EQ(po->Vart().GetVar(1, "P1"), 0);
  EXPECT_TRUE(Check(kMapGroup, {"WM", "G1"}));
  // REVIVAL: the flag, "x:n" as its detail; the relocation and the label
  // are the target player's.
  OnWorld([&] {
    m->Flag.boREVIVAL = true;
    m->Flag.nREVIVALXVALUE = 3;
    m->Flag.nREVIVALNVALUE = 4;
  });
  EXPECT_TRUE(Check(kMapMode, {"WM", "Revival", "S1"}));
  EXPECT_EQ(po->Vart().GetStringVal(601, "S1"), "3:4");
  log.Clear();
  EXPECT_FALSE(Check(kMapMode, {"WM", "", "P1"}));
  EXPECT_TRUE(log.Contains("CHECKMAPMODE", TLogChannel::Script));
}

TEST_F(WorldConds, OthersOnline) {
  other->m_sCharName = "Other";
  EXPECT_FALSE(Check(kUserOnline, {"Nobody"}));
  // Being found by name is not enough: the login notice must be confirmed as well. The flag is set
  // through the interface that the lookup returns.
  other->IWorldPlayer::m_boLoginNoticeOK = true;
  EXPECT_TRUE(Check(kUserOnline, {"Other"}));
  // The name may come from a text variable.
  po->Vart().SetStringVal(602, "Other", "S2");
  EXPECT_TRUE(Check(kUserOnline, {"S2"}));
  // Offline play hides the player even though the login flag is still set.
  other->IWorldPlayer::m_boOffLinePlay = true;
  EXPECT_FALSE(Check(kUserOnline, {"Other"}));
}

}  // namespace
}  // namespace quarn::test
