// The map, gate and client-binding actions of the scripts on a real player
// run through the dispatcher: mode words, gates and their bounds, the
// walkable-point search, mirror time, navigation, bound events, NPC inputs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/MapActions.h"
#include "script/actions/MapSummary.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapFlag.h"

namespace quarn::test {
namespace {

// Action codes as DispatchLine takes them. The code-to-word table of the last test pairs each of
// these numbers with its script keyword, which is also the text the tests look for in the script
// log.
constexpr std::int32_t kSetMapMode = 285, kAddMapGate = 420, kAddMapGateEx = 793, kMirrorMapTime = 397,
                       kNavigationEx = 896, kBindEvent = 449, kClearNpcInputX = 783, kMapKillMonExpRate = 20,
                       kGetPlayCountInMap = 778;

// Fixture for actions run through the dispatcher. AddMap writes a map file below dir and has the
// manager load it, Run executes script lines for a player, and the results are read from the map's
// cells, the player's fields, the sent messages or the script channel of log.
class MapActionsTest : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterMapActions();
    // The manager has to know the temporary directory before the first AddMap, because the map
    // files are written there under Map/.
    maps.SetProgramDir(dir.path());
  }
  // A registered map of the manager (run by no world thread: the actions
  // reach it at once).
  TEnvirnoment* AddMap(const std::string& name, const std::vector<std::string>& rows) {
    // The file must exist before AddMapInfo is asked for the map of that name.
    WriteTestMap(dir, "Map/" + name + ".map", rows);
    TEnvirnoment* e = maps.AddMapInfo(name, "", name + " desc", 0, MakeDefaultMapFlag());
    // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, so it does not compile in
    // a function that returns a pointer. After a failure the caller therefore still gets null.
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // Counts gate objects, not cells: two gates on one cell count as 2. Cells without an object list
  // and null entries in a list add nothing, and each matching object adds the 1 of its true
  // comparison.
  static int GatesOn(TEnvirnoment* e) {
    int n = 0;
    for (int x = 0; x < e->Width(); ++x)
      for (int y = 0; y < e->Height(); ++y)
        if (TMapCellinfo* c = e->GetMapCellInfo(x, y); c && c->ObjList)
          for (TOSObject* o : *c->ObjList) n += o && o->btType == OS_GATEOBJECT;
    return n;
  }
  TempDir dir;
  CaptureLog log;
};

// Runs ApplyMapMode on a bare TMapFlag, with no map or player. For FIGHT3 it is the presence of
// text that counts: "0" switches the mode on and only an empty value switches it off. The word
// itself matches in either case.
TEST(MapModeWords, EachWordSetsAndClearsItsFields) {
  struct Case {
    const char* name;
    std::string mode, on, v2;
    std::function<bool(const TMapFlag&)> holds;
  };
  // With the word, its brackets and these 500 letters the mode text is 518 characters long; just
  // the first 200 letters of the list may be stored.
  const std::string longList(500, 'A');
  // A value that cannot be used has a different effect for each word: DECHP without its second
  // value stays off, while EXPRATE with "abc" is switched on and holds -1. RUNHUMAN is on for both
  // 1 and 2, and the number only decides boWalkHum.
  const std::vector<Case> cases = {
      {"FIGHT3 with \"0\" sets", "fight3", "0", "", [](const TMapFlag& f) { return f.boFight3Zone; }},
      {"FIGHT3 empty clears", "FIGHT3", "", "", [](const TMapFlag& f) { return !f.boFight3Zone; }},
      {"magic list from the word", "NOTALLOWUSEMAGIC(FireBall|Heal)", "x", "",
       [](const TMapFlag& f) { return f.sNOTALLOWUSEMAGIC == "FireBall|Heal"; }},
      {"magic list emptied", "NOTALLOWUSEMAGIC(FireBall)", "", "",
       [](const TMapFlag& f) { return f.sNOTALLOWUSEMAGIC.empty(); }},
      {"items prefix of 15", "noallowuseitems(Potion)", "1", "",
       [](const TMapFlag& f) { return f.sNOALLOWUSEITEMS == "Potion"; }},
      {"unbalanced bracket stores nothing", "NOTALLOWUSEITEMS(Potion", "1", "",
       [](const TMapFlag& f) { return f.sNOALLOWUSEITEMS.empty(); }},
      {"a 500-character list is cut to 200", "NOTALLOWUSEMAGIC(" + longList + ")", "1", "",
       [](const TMapFlag& f) { return f.sNOTALLOWUSEMAGIC.size() == 200u; }},
      {"RUNHUMAN 1 walks", "RUNHUMAN", "1", "", [](const TMapFlag& f) { return f.boRUNHUMAN && f.boWalkHum; }},
      {"RUNHUMAN 2 runs", "RUNHUMAN", "2", "", [](const TMapFlag& f) { return f.boRUNHUMAN && !f.boWalkHum; }},
      {"DECHP needs both values", "DECHP", "5", "", [](const TMapFlag& f) { return !f.boDECHP; }},
      {"DECHP with both", "DECHP", "5", "7",
       [](const TMapFlag& f) { return f.boDECHP && f.nDECHPTIME == 5 && f.nDECHPPOINT == 7; }},
      {"EXPRATE without a number", "EXPRATE", "abc", "", [](const TMapFlag& f) { return f.boEXPRATE && f.nEXPRATE == -1; }},
      {"NORECONNECT keeps the map", "NORECONNECT", "3", "",
       [](const TMapFlag& f) { return f.boNORECONNECT && f.sNoReConnectMap == "3"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapFlag f;
    // Both fields start filled so that a clearing case has something to clear: "FIGHT3 empty" must
    // turn true into false, and "magic list emptied" must remove "old".
    f.boFight3Zone = true;
    f.sNOTALLOWUSEMAGIC = "old";
    // The result tells whether the word is known, not whether something was set: DECHP with one
    // value returns true and leaves the mode off.
    EXPECT_TRUE(ApplyMapMode(f, c.mode, c.on, c.v2));
    EXPECT_TRUE(c.holds(f));
  }
  // The accepted no-op words and an unknown word.
  TMapFlag f;
  EXPECT_TRUE(ApplyMapMode(f, "INCGAMEGOLD", "1", ""));
  EXPECT_FALSE(ApplyMapMode(f, std::string(500, 'Z'), "1", ""));
}

// Lua's mode words are fewer, and its RUNHUMAN / RUNMON read their number
// with the plain conversion (a leading blank is accepted, which Str_ToInt
// refuses).
TEST(MapModeCallers, LuaKnowsFewerWordsAndReadsRunNumbersPlainly) {
  // The same call is made twice per word. With TMapModeCaller::Lua it must return false and leave
  // the flags untouched; with the default caller it must be accepted, which shows that the word is
  // valid and only closed to Lua.
  for (const char* word : {"KILLER", "mission", "NOTALLOWUSEMAGIC(Heal)", "NOALLOWUSEITEMS(Potion)"}) {
    SCOPED_TRACE(word);
    TMapFlag lua;
    EXPECT_FALSE(ApplyMapMode(lua, word, "1", "", TMapModeCaller::Lua));
    EXPECT_FALSE(lua.boKiller || lua.boMISSION);
    EXPECT_TRUE(lua.sNOTALLOWUSEMAGIC.empty() && lua.sNOALLOWUSEITEMS.empty());
    TMapFlag script;
    EXPECT_TRUE(ApplyMapMode(script, word, "1", ""));
  }
  struct Case {
    const char* on;
    // Only a value read as 1 gives walking. " 1" is the case where the callers part: Lua reads 1
    // and walks, the script's conversion refuses the blank and does not. "1x" and "2" walk for
    // neither.
    bool luaWalks, scriptWalks;
  } cases[] = {{"1", true, true}, {" 1", true, false}, {"1x", false, false}, {"2", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    TMapFlag lua, script;
    EXPECT_TRUE(ApplyMapMode(lua, "RUNHUMAN", c.on, "", TMapModeCaller::Lua));
    EXPECT_TRUE(ApplyMapMode(lua, "RUNMON", c.on, "", TMapModeCaller::Lua));
    EXPECT_TRUE(ApplyMapMode(script, "runhuman", c.on, ""));
    EXPECT_TRUE(ApplyMapMode(script, "runmon", c.on, ""));
    // The number never decides whether the mode is on: all four values switch RUNHUMAN and RUNMON
    // on for both callers, even those that are not read as 1.
    EXPECT_TRUE(lua.boRUNHUMAN && lua.boRUNMON && script.boRUNHUMAN && script.boRUNMON);
    EXPECT_EQ(lua.boWalkHum, c.luaWalks);
    EXPECT_EQ(lua.boWalkMON, c.luaWalks);
    EXPECT_EQ(script.boWalkHum, c.scriptWalks);
    EXPECT_EQ(script.boWalkMON, c.scriptWalks);
  }
}

// The rest is start + zen - now in milliseconds, shown in seconds. 1000 + 60000 - 31600 leaves
// 29400, shown as 29; 2500 left shows 2 and 3500 shows 4. At 99000 the moment is 38000 past, and
// the unsigned values must not wrap into a huge number.
TEST(BossRespawn, SecondsRoundAndAPassedMomentShowsZero) {
  struct Case {
    std::uint64_t start;
    std::uint32_t zen;
    std::uint64_t now;
    std::int64_t secs;
  } cases[] = {{1000, 60000, 1000, 60}, {1000, 60000, 31600, 29}, {1000, 60000, 61000, 0}, {1000, 60000, 99000, 0},
               {0, 0, 5, 0}, {1000, 60000, 58500, 2}, {1000, 60000, 57500, 4}};  // halves to the even neighbour
  for (const Case& c : cases) EXPECT_EQ(BossRespawnSeconds(c.start, c.zen, c.now), c.secs) << c.now;
}

TEST_F(MapActionsTest, SetMapModeChangesTheNamedMapAndReportsBadLines) {
  TPlayObject* p = Player();
  TEnvirnoment* e = AddMap("M1", OpenMapRows(10, 10));
  // The map was added as "M1" and is found as "m1". An empty value then clears the mode again.
  Run(p, {DispatchLine(kSetMapMode, {"m1", "SAFE", "1"})});
  EXPECT_TRUE(e->Flag.boSAFE);
  Run(p, {DispatchLine(kSetMapMode, {"M1", "SAFE", ""})});
  EXPECT_FALSE(e->Flag.boSAFE);
  for (const auto& params : {std::vector<std::string>{"nowhere", "SAFE", "1"}, {"M1", "", "1"}}) {
    // Cleared for each line, so the error of the first bad line cannot stand in for the second: an
    // unknown map and an empty mode word must each report their own.
    log.Clear();
    Run(p, {DispatchLine(kSetMapMode, params)});
    EXPECT_TRUE(log.Contains("SETMAPMODE", TLogChannel::Script)) << params[0];
  }
}

// A range r reaches r - 1 cells to each side. Range 2 at (5, 5) covers 4 to 6 on both axes, 9
// gates; range 3 at (0, 0) would cover -2 to 2, of which 0 to 2 lie on the map, again 9. Range 0
// places none.
TEST_F(MapActionsTest, GateRangeCoversASquareOfTheMapsCells) {
  TPlayObject* p = Player();
  TEnvirnoment* dst = AddMap("GDST", OpenMapRows(10, 10));
  struct Case {
    const char* range;
    int x, y, gates;
  } cases[] = {{"0", 5, 5, 0}, {"1", 5, 5, 1}, {"2", 5, 5, 9}, {"3", 0, 0, 9}};
  int n = 0;
  for (const Case& c : cases) {
    // Every case has its own source map and gate id. A gate id is kept once per map, and GatesOn
    // counts the whole map, so a shared one would mix the cases.
    const std::string map = "GSRC" + std::to_string(n++);
    TEnvirnoment* src = AddMap(map, OpenMapRows(10, 10));
    Run(p, {DispatchLine(kAddMapGate, {"g" + map, map, std::to_string(c.x), std::to_string(c.y), c.range, "GDST", "2",
                                       "3", "60"})});
    EXPECT_EQ(GatesOn(src), c.gates) << c.range;
    TMapTemRoteRec rec;
    // The route is recorded even for range 0, where no gate was placed, so gates on the map and
    // records in the list have to be checked separately.
    EXPECT_TRUE(g_TemMapRoteLst().GetTemRoteItem("g" + map, map, rec));
  }
  EXPECT_EQ(GatesOn(dst), 0);
  // A range above the limit is a script error and places nothing.
  TEnvirnoment* wide = AddMap("GWIDE", OpenMapRows(10, 10));
  log.Clear();
  Run(p, {DispatchLine(kAddMapGate, {"gw", "GWIDE", "5", "5", "101", "GDST", "2", "3", "60"})});
  EXPECT_EQ(GatesOn(wide), 0);
  EXPECT_TRUE(log.Contains("ADDMAPGATE", TLogChannel::Script));
  // The same id on the same map again places nothing more.
  Run(p, {DispatchLine(kAddMapGate, {"gGSRC2", "GSRC2", "5", "5", "2", "GDST", "2", "3", "60"})});
  // GSRC2 is the map of the third case, with range 2. Had the second line been accepted, its gates
  // would have been added to the 9 that are there.
  EXPECT_EQ(GatesOn(maps.FindMap("GSRC2")), 9);
  // The list is process-wide: a repeated run starts without these.
  for (int i = 0; i < n; ++i) g_TemMapRoteLst().DelTemRoteItem("gGSRC" + std::to_string(i), "GSRC" + std::to_string(i));
  g_TemMapRoteLst().DelTemRoteItem("gw", "GWIDE");
}

// A point is written as map#x#y#scatter, and the source has one more field after it. With scatters
// of 0 and -5 the first gate must stand exactly on (3, 4).
TEST_F(MapActionsTest, ScatteredGatesStayOnTheMap) {
  TPlayObject* p = Player();
  TEnvirnoment* src = AddMap("XSRC", OpenMapRows(8, 8));
  AddMap("XDST", OpenMapRows(8, 8));
  // A scatter of 0 or less is none; a point far off is kept on the map.
  Run(p, {DispatchLine(kAddMapGateEx, {"x1", "XSRC#3#4#0#1", "XDST#1#1#-5", "10"})});
  EXPECT_EQ(GatesOn(src), 1);
  ASSERT_NE(src->GetMapCellInfo(3, 4)->ObjList, nullptr);
  Run(p, {DispatchLine(kAddMapGateEx, {"x2", "XSRC#1000000#-1000000#50#1", "XDST#1#1#0", "10"})});
  // The count includes gate x1 from above, so 2 means that the far point was moved to a cell of
  // the map instead of being dropped.
  EXPECT_EQ(GatesOn(src), 2);
  for (const char* id : {"x1", "x2"}) g_TemMapRoteLst().DelTemRoteItem(id, "XSRC");  // the list is process-wide
}

// Each point moves by its draw in [0, scatter), added on a coin of 0 and
// taken away on 1, x before y, the source before the destination.
TEST_F(MapActionsTest, ScatteredGatePointsFollowTheirDrawsAndCoins) {
  TPlayObject* p = Player();
  TEnvirnoment* src = AddMap("YSRC", OpenMapRows(12, 12));
  AddMap("YDST", OpenMapRows(12, 12));
  int coins = 0;
  // The bound n tells the draws apart: 3 is the source's scatter, 4 the destination's and 2 the
  // coin. The scatters in the line below must therefore differ from each other and from 2.
  SetGameRandomDraws([&coins](std::int32_t n) -> std::int32_t {
    if (n == 3) return 2;
    if (n == 4) return 3;
    if (n == 2) return coins++ % 2;  // adds, then takes away, and again
    return -1;
  });
  Run(p, {DispatchLine(kAddMapGateEx, {"y1", "YSRC#3#4#3#1", "YDST#5#5#4", "10"})});
  // The hook holds a reference to the local coins. It is removed before the first ASSERT, which
  // may leave the test early and would otherwise keep the hook alive with a dead reference.
  SetGameRandomDraws(nullptr);
  EXPECT_EQ(coins, 4);
  TMapTemRoteRec rec;
  ASSERT_TRUE(g_TemMapRoteLst().GetTemRoteItem("y1", "YSRC", rec));
  // Source: x = 3 + 2 = 5 and y = 4 - 2 = 2. Destination: x = 5 + 3 = 8 and y = 5 - 3 = 2. The
  // four coins are one for each coordinate of the two points.
  EXPECT_EQ(rec.SrcMapPosx, 5);
  EXPECT_EQ(rec.SrcMapPosY, 2);
  EXPECT_EQ(rec.DestMapPosX, 8);
  EXPECT_EQ(rec.DestMapPosY, 2);
  EXPECT_EQ(rec.DelTime, 10);
  EXPECT_EQ(GatesOn(src), 1);
  EXPECT_NE(src->GetMapCellInfo(5, 2)->ObjList, nullptr);
  g_TemMapRoteLst().DelTemRoteItem("y1", "YSRC");
}

// Bad lines end quietly or as the action's script error, and change
// nothing: 64 KB map names, coordinates -1 and 10^6, fields of 10,000 "#".
TEST_F(MapActionsTest, BadLinesEndQuietlyOrAsScriptErrors) {
  TPlayObject* p = Player();
  TEnvirnoment* bad = AddMap("BAD", OpenMapRows(6, 6));
  const std::string huge(65536, 'M');
  const std::string hashes(10000, '#');
  struct Case {
    const char* name;
    std::int32_t code;
    std::vector<std::string> params;
    const char* error;  // the script error's keyword, or none
    const char* var;    // a variable the line writes, and its value
    const char* value;
  };
  // Unknown maps are not treated alike. GETMAPNAME and GETMAPGUILDNAME leave the variable as it
  // was, FINDMAPMONSTER and ADDMIRRORMAP write "0", and MIRRORMAPTIME writes "-1"; scripts can
  // tell these answers apart.
  const std::vector<Case> cases = {
      {"SETMAPMODE", kSetMapMode, {huge, "SAFE", "1"}, "SETMAPMODE", nullptr, nullptr},
      {"SETMAPMODE word", kSetMapMode, {"BAD", huge, "1"}, nullptr, nullptr, nullptr},
      {"SETWEATHEREFFECT", 870, {huge, "1", "10"}, nullptr, nullptr, nullptr},
      {"GETMAPNAME", 891, {huge, "S1"}, nullptr, "S1", "kept"},
      {"GETMAPGUILDNAME", 882, {huge, "S1"}, nullptr, "S1", "kept"},
      {"FINDMAPMONSTER", 511, {huge, "*", "S1", "0"}, nullptr, "S1", "0"},
      {"MIRRORMAPTIME", kMirrorMapTime, {huge, ""}, nullptr, "D99", "-1"},
      {"ADDMIRRORMAP", 316, {huge, "M9", "x", "60", ""}, nullptr, "D99", "0"},
      {"MOVEMAPPLAY", 3, {huge, "BAD", "1", "1"}, nullptr, nullptr, nullptr},
      {"KILLMAPMON", 899, {huge, "1", "1", "5", "*", "0", "0"}, nullptr, nullptr, nullptr},
      {"MONGENEX at -1", 13, {"BAD", "-1", "2", "Hen", "1", "1"}, "MONGENEX", nullptr, nullptr},
      {"MOBFIREBURN at -1", 298, {"BAD", "2", "-1", "1", "1", "1"}, "MOBFIREBURN", nullptr, nullptr},
      {"MOBFIREBURN on no map", 298, {huge, "2", "2", "1", "1", "1"}, "MOBFIREBURN", nullptr, nullptr},
      {"ADDMAPGATE to no map", kAddMapGate, {"g", "BAD", "1", "1", "1", huge, "-1", "1000000", "1"}, nullptr, nullptr,
       nullptr},
      {"ADDMAPGATEEX of bare fields", kAddMapGateEx, {"gx", hashes, hashes, "1"}, nullptr, nullptr, nullptr},
      {"MOVENPC to 10^6", 171, {"BAD", "5", "BAD", "1000000", "1000000"}, nullptr, nullptr, nullptr},
  };
  TScriptPlayerRef ref(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The preset text makes both outcomes visible: "kept" afterwards proves that the line wrote
    // nothing, any other value that it did.
    if (c.var) SetValueOfName(c.var, "kept", ref.get()->VarActor(), false);
    log.Clear();
    Run(p, {DispatchLine(c.code, c.params)});
    // A case without a keyword must leave the script channel completely empty, not merely free of
    // its own keyword.
    if (c.error)
      EXPECT_TRUE(log.Contains(c.error, TLogChannel::Script));
    else
      EXPECT_EQ(log.Count(TLogChannel::Script), 0u);
    if (c.var) EXPECT_EQ(GetValueOfName(c.var, ref.get()->VarActor()), c.value);
  }
  EXPECT_EQ(maps.FindMap("M9"), nullptr);
  EXPECT_FALSE(bad->Flag.boSAFE);
  // The gate to no map: its source point is on BAD; it leads nowhere.
  TMapTemRoteRec rec;
  ASSERT_TRUE(g_TemMapRoteLst().GetTemRoteItem("g", "BAD", rec));
  EXPECT_EQ(rec.DestMapPosX, 0);
  EXPECT_EQ(GatesOn(bad), 0) << "AddMapRoute places no gate to an unknown map";
  g_TemMapRoteLst().DelTemRoteItem("g", "BAD");
}

// GateWalkablePoint changes x and y in place. On a map of walls no cell can be found, so the
// result is the map's m_ACanMovePoint, here (7, 9), whatever the starting point was.
TEST(GateWalkablePoint, ABlockedMapGivesItsStoredPointAndAnOpenCellStays) {
  TMapFileData d;
  std::string err;
  std::vector<std::string> walls(20, std::string(20, '#'));
  ASSERT_TRUE(ParseMapFile(MapFileBytes(walls), d, err)) << err;
  TEnvirnoment blocked;
  blocked.LoadCells(d);
  blocked.m_ACanMovePoint = {7, 9};
  std::int32_t x = 3, y = 4;
  GateWalkablePoint(blocked, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  ASSERT_TRUE(ParseMapFile(MapFileBytes(OpenMapRows(20, 20)), d, err)) << err;
  TEnvirnoment open;
  open.LoadCells(d);
  x = 3;
  y = 4;
  GateWalkablePoint(open, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  // Off the map to the left: steps right until it is on a walkable cell.
  x = -1;
  GateWalkablePoint(open, x, y);
  EXPECT_EQ(x, 2);
}

TEST_F(MapActionsTest, MirrorTimeOfANormalMapIsMinusOne) {
  TPlayObject* p = Player();
  AddMap("NORMAL", OpenMapRows(5, 5));
  // An empty second parameter asks for the clock instead of setting it, and the answer goes to
  // D99. A map that is no mirror gives the same "-1" as an unknown one.
  Run(p, {DispatchLine(kMirrorMapTime, {"NORMAL", ""})});
  TScriptPlayerRef ref(p);
  EXPECT_EQ(GetValueOfName("D99", ref.get()->VarActor()), "-1");
}

TEST_F(MapActionsTest, PlayCountGoesToThePlayersOwnIntegerVariablesOnly) {
  TPlayObject* p = Player();
  AddMap("COUNTED", OpenMapRows(5, 5));
  TScriptPlayerRef ref(p);
  // 9 is neither a count nor a default here, so a stored 0 and an untouched variable can be told
  // apart. It is set again before the second line for the same reason.
  SetValueOfName("P7", "9", ref.get()->VarActor());
  // Mode 5 stores 0; an unknown map stores nothing.
  Run(p, {DispatchLine(kGetPlayCountInMap, {"COUNTED", "5", "P7"})});
  EXPECT_EQ(GetValueOfName("P7", ref.get()->VarActor()), "0");
  SetValueOfName("P7", "9", ref.get()->VarActor());
  Run(p, {DispatchLine(kGetPlayCountInMap, {"nowhere", "0", "P7"})});
  EXPECT_EQ(GetValueOfName("P7", ref.get()->VarActor()), "9");
}

TEST_F(MapActionsTest, NavigationExFillsBlankNumbersButSendsTheThirdAsItIs) {
  TPlayObject* p = Player();
  gate.Clear();
  // Blank second, fourth, fifth, sixth and eighth parameters are sent as 0, also when they hold a
  // space, while the blank third leaves an empty field: "3,0,,0,0,0,7,0".
  Run(p, {DispatchLine(kNavigationEx, {"3", " ", "", "", "", "", "7", ""})});
  const auto sent = Of(SM_NAVIGATIONEX);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "3,0,,0,0,0,7,0");
  log.Clear();
  Run(p, {DispatchLine(kNavigationEx, {"3", "1", "2", "3", "4", "5", "", "8"})});
  // The seventh parameter is blank this time, which is a script error. The gate was not cleared,
  // so the count of 1 is still the first message and nothing new was sent.
  EXPECT_EQ(Of(SM_NAVIGATIONEX).size(), 1u);
  EXPECT_TRUE(log.Contains("NAVIGATIONEX", TLogChannel::Script));
}

TEST_F(MapActionsTest, BoundEventsAndNpcInputsOfThePlayer) {
  TPlayObject* p = Player();
  gate.Clear();
  // Mode 0 for an event that is not bound still tells the client.
  Run(p, {DispatchLine(kBindEvent, {"12", "0", ""})});
  Run(p, {DispatchLine(kBindEvent, {"13", "1", "@onclick"})});
  const auto sent = Of(SM_FRONTBINDEVENT);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Recog, 12);
  EXPECT_EQ(sent[0].head.Param, 0);
  // Looked up with count because operator[] would insert an empty entry for "12", and the check
  // further down expects the map to be empty once "13" is unbound.
  EXPECT_EQ(p->m_FrontBindEvent.count("12"), 0u);
  EXPECT_EQ(p->m_FrontBindEvent["13"], "@onclick");
  Run(p, {DispatchLine(kBindEvent, {"13", "0", ""})});
  EXPECT_TRUE(p->m_FrontBindEvent.empty());

  // Every slot gets its own text, so a slot cleared by mistake shows up. Indexes 10 and -1 must
  // clear none; index 3 counts from zero and must leave slot 4 alone.
  for (std::size_t i = 0; i < p->m_NpcInput.size(); ++i) p->m_NpcInput[i] = "in" + std::to_string(i);
  Run(p, {DispatchLine(kClearNpcInputX, {"10"}), DispatchLine(kClearNpcInputX, {"-1"})});
  for (const std::string& s : p->m_NpcInput) EXPECT_FALSE(s.empty());
  Run(p, {DispatchLine(kClearNpcInputX, {"3"})});
  EXPECT_TRUE(p->m_NpcInput[3].empty());
  EXPECT_EQ(p->m_NpcInput[4], "in4");

  // The map name is kept on the player as plain text next to the rate; this test adds no map
  // called "3".
  Run(p, {DispatchLine(kMapKillMonExpRate, {"3", "150"})});
  EXPECT_EQ(p->m_nKillMonExpRate2Map, "3");
  EXPECT_EQ(p->m_nKillMonExpRate2, 150);
}

// The parameters are the range and the highest level that is affected. Each monster that must not
// turn differs from the others in one point: high by its level 50, dead by its death, kept by its
// master.
TEST_F(MapActionsTest, TauntTurnsFreeLiveMonstersOfTheRangeAndLevel) {
  constexpr std::int32_t kDoTaunt = 744;
  TPlayObject* p = Player();
  TEnvirnoment* e = AddMap("TAUNT", OpenMapRows(12, 12));
  p->m_PEnvir = e;
  p->m_nCurrX = 0;
  p->m_nCurrY = 0;
  std::vector<std::unique_ptr<TBaseObject>> mons;
  // Puts a live monster on a cell of e. The map's cell holds only the raw pointer, while mons owns
  // the object; the returned pointer stays valid when mons grows, because the objects themselves
  // do not move.
  auto put = [&](int x, int y, int level) {
    auto m = std::make_unique<TBaseObject>();
    m->m_nType = CRET_MON;
    m->m_wRaceServer = 80;
    m->m_PEnvir = e;
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    m->Abil().m_WAbil.Level = static_cast<std::uint16_t>(level);
    e->AddToMap(x, y, OS_MOVINGOBJECT, m.get());
    mons.push_back(std::move(m));
    return mons.back().get();
  };
  TBaseObject* own = put(0, 0, 5);
  TBaseObject* near = put(1, 1, 5);
  TBaseObject* high = put(1, 0, 50);
  TBaseObject* dead = put(0, 1, 5);
  dead->m_boDeath = true;
  TBaseObject* kept = put(1, 1, 5);
  kept->m_Master = high;  // a live master's slave is left alone
  // A focus tick other than 0 is taken as the mark that a taunt reached the monster.
  auto targeted = [](TBaseObject* m) { return m->m_dwTargetFocusTick != 0; };
  // Range 0 at the map's corner: only the player's own cell.
  Run(p, {DispatchLine(kDoTaunt, {"0", "10"})});
  EXPECT_TRUE(targeted(own));
  EXPECT_FALSE(targeted(near));
  // Extreme ranges from the corner must neither fail nor widen who is affected. near and kept
  // stand on the same cell (1, 1) with the same level, so only the live master explains why one
  // turns and the other does not.
  Run(p, {DispatchLine(kDoTaunt, {"-1", "10"}), DispatchLine(kDoTaunt, {"1000000", "10"})});
  EXPECT_TRUE(targeted(near));
  EXPECT_FALSE(targeted(high));
  EXPECT_FALSE(targeted(dead));
  EXPECT_FALSE(targeted(kept));
  // The monsters die with this function but the map belongs to the fixture, so they are taken off
  // its cells first; otherwise the cells would keep pointers to freed objects.
  for (auto& m : mons) e->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
  // The player goes back to the fixture's own map before teardown.
  p->m_PEnvir = &map;
}

TEST_F(MapActionsTest, EveryCodeOfTheFamilyHasItsHandler) {
  TPlayObject* p = Player();
  struct Code {
    std::int32_t code;
    const char* word;
  };
  const Code codes[] = {
      {3, "MOVEMAPPLAY"},         {13, "MONGENEX"},          {20, "MAPKILLMONEXPRATE"}, {68, "RECALLMOB"},
      {171, "MOVENPC"},           {263, "MOBPLACE"},         {285, "SETMAPMODE"},       {298, "MOBFIREBURN"},
      {316, "ADDMIRRORMAP"},      {397, "MIRRORMAPTIME"},    {420, "ADDMAPGATE"},       {449, "BINDEVENT"},
      {499, "NAVIGATION"},        {511, "FINDMAPMONSTER"},   {531, "SETNPCEFFECT"},     {566, "RANGEHARM"},
      {567, "MONITEMS"},          {744, "DOTAUNT"},          {778, "GETPLAYCOUNTINMAP"}, {783, "CLEARNPCINPUTX"},
      {793, "ADDMAPGATEEX"},      {870, "SETWEATHEREFFECT"}, {871, "DELWEATHEREFFECT"}, {872, "GETMAPGUILDNUMBER"},
      {876, "MAPBOSSINFO"},       {877, "GETGLOBALMONGENRATE"}, {879, "GETGLOBALMONDROPRATE"},
      {882, "GETMAPGUILDNAME"},   {885, "CHANGENPCNAME"},    {886, "SETMAPMONATT"},     {891, "GETMAPNAME"},
      {896, "NAVIGATIONEX"},      {897, "MONITEMSEX"},       {899, "KILLMAPMON"},       {904, "ADDMONDROP"},
      {935, "GETNPCEFFECT"},      {971, "MOVEMONTOPOS"},
  };
  // A code without a handler is recognised by a log line with "<word> not present". Other script
  // errors are allowed, since many actions rightly refuse an empty line.
  auto missing = [this](const char* word) {
    for (const auto& line : log.Lines())
      if (line.text.find(std::string(word) + " not present") != std::string::npos) return true;
    return false;
  };
  for (const Code& c : codes) {
    // Without this, a message from an earlier code would still be searched.
    log.Clear();
    // Empty lines: each ends quietly or with its own script error.
    Run(p, {DispatchLine(c.code, {})});
    EXPECT_FALSE(missing(c.word)) << c.word;
  }
  // The two rate setters, with the value they had.
  for (const Code& c : {Code{878, "SETGLOBALMONGENRATE"}, Code{880, "SETGLOBALMONDROPRATE"}}) {
    log.Clear();
    Run(p, {DispatchLine(c.code, {"1"})});
    EXPECT_FALSE(missing(c.word)) << c.word;
  }
}

}  // namespace
}  // namespace quarn::test
