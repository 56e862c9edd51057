// Lua monster generation and spawn queries, NPCs on maps and script timers
// on two maps of two real world threads.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaMapKit.h"
#include "lua/world/MapFunctions.h"
#include "monsters/MonGenInfo.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "world/maps/MapFlag.h"
#include "world/thread/NpcTimers.h"

namespace quarn::test {
namespace {

// Drives Lua calls for monsters, NPCs and timers from A's thread, then compares the Lua results
// with the engine's own objects. A test runs a chunk, reads its globals back as text or ident
// lists, and looks into a map's managers on the thread that runs that map. Work for map B is
// either refused, as for monsters, or posted to B's thread, as for NPCs and map timers. A test
// therefore drains both threads before it looks at B. The test clock moves when a test advances
// it, so periods can be checked to the millisecond.
class LuaMapSpawn : public LuaMapTest {
 protected:
  // A registry that is not set up gives null like an ident that is not found, so the tests see one
  // kind of failure.
  TBaseObject* Cret(const std::string& id) { return G_CretIdent ? G_CretIdent->GetObj(id) : nullptr; }
  // Adds a one-monster entry at (25, 26) on the thread that runs the map: A's for a, B's for
  // anything else. The map's manager owns the entry after the move; the returned pointer is only
  // borrowed. OnThread waits, so out is filled before the return.
  TMonGenInfo* Entry(TEnvirnoment* e, const std::string& mon, int show, std::uint32_t zenMs, bool dieMode = false) {
    TMonGenInfo* out = nullptr;
    OnThread(e == a ? ta : tb, [&] {
      auto en = std::make_unique<TMonGenInfo>();
      en->sMapName = e->sMapName;
      en->sMonName = mon;
      en->nX = 25;
      en->nY = 26;
      en->nCount = 1;
      en->dwZenTime = zenMs;
      // The period starts now, and the clock stands still during the test, so the whole of zenMs
      // is left: 5000 shows as 5 seconds.
      en->dwStartTick = GetTickCount64();
      en->bShowRefreshTime = show;
      en->bDieModeRefresh = dieMode;
      out = MonManageOf(e)->addMonGen(std::move(en));
    });
    return out;
  }
};

TEST_F(LuaMapSpawn, GenMonMakesCountMonstersAndReportsBadCalls) {
  Run("five = genmon('A', 20, 20, 'Hen', 0, 5) none = genmon('A', 20, 20, 'Hen', 0, 0) "
      "far = genmon('nowhere', 1, 1, 'Hen', 0, 1) other = genmon('B', 5, 5, 'Hen', 0, 3) "
      "n = checkrangemoncount('A', '*', 20, 20, 0) nh = checkrangemoncount('A', 'Deer', 20, 20, 3) "
      "nx = checkrangemoncount('nowhere', '*', 1, 1, 1)");
  const auto five = Seq("five");
  ASSERT_EQ(five.size(), 5u);
  // The five need not all land on (20, 20), so the count expected at range 0 is taken from their
  // real positions instead of being written as 5.
  int onCell = 0;
  OnA([&] {
    for (const std::string& id : five) {
      TBaseObject* m = Cret(id);
      // A failed ASSERT returns from the lambda only; the test body goes on after OnA.
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->m_sCharName, "Hen");
      onCell += m->m_nCurrX == 20 && m->m_nCurrY == 20;
    }
  });
  EXPECT_EQ(G("none"), "<nil>");
  EXPECT_TRUE(LogHas("GenMon"));
  EXPECT_EQ(G("far"), "<nil>");
  // Seq gives an empty list both for an empty table and for a value that is no table, so it is the
  // log line that shows the refusal.
  EXPECT_TRUE(Seq("other").empty());  // B runs on another world thread
  EXPECT_TRUE(LogHas("runs on another world thread"));
  EXPECT_EQ(G("n"), std::to_string(onCell));
  EXPECT_EQ(G("nh"), "0");
  EXPECT_EQ(G("nx"), "<nil>");
}

TEST_F(LuaMapSpawn, ColoursOwnersAndShownNames) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  // After the count, genmonex takes owner, colour, shown name and the no-filter flag. For ex2 the
  // owner '0' and the name '-1' both mean none, so those texts stay empty. The negative x of bad
  // makes the call return nil.
  Run("kept = genmon('A', 20, 20, 'Hen', 1, 1) red = genmon('A', 20, 20, 'Hen', 1, 1, 200) "
      "ex = genmonex('A', 22, 22, 'Deer', 1, 1, Ann, nil, 'Big', 1) "
      "ex2 = genmonex('A', 22, 22, 'Deer', 1, 1, '0', 12, '-1', 0) bad = genmonex('A', -1, 22, 'Deer', 1, 1)");
  // Seq posts to A's thread and waits, so the ids are read here, before the lambda that itself
  // runs on that thread. If a spawn gave nothing, at(0) throws and the test fails.
  const std::string ids[] = {Seq("kept").at(0), Seq("red").at(0), Seq("ex").at(0), Seq("ex2").at(0)};
  OnA([&] {
    TBaseObject* kept = Cret(ids[0]);
    TBaseObject* red = Cret(ids[1]);
    TBaseObject* ex = Cret(ids[2]);
    TBaseObject* ex2 = Cret(ids[3]);
    ASSERT_TRUE(kept && red && ex && ex2);
    EXPECT_EQ(kept->m_nNameColor, 9);  // the definition's colour stays
    EXPECT_EQ(red->m_nNameColor, 200);
    EXPECT_EQ(ex->m_nNameColor, 0);  // a missing colour reads as 0
    EXPECT_EQ(ex->m_sDropItemOwner, ann->m_sUserID);
    EXPECT_EQ(ex->m_sShowName, "Big");
    EXPECT_TRUE(ex->m_bNoFilterShowName);
    EXPECT_EQ(ex2->m_nNameColor, 12);
    EXPECT_TRUE(ex2->m_sDropItemOwner.empty());
    EXPECT_TRUE(ex2->m_sShowName.empty());
    EXPECT_FALSE(ex2->m_bNoFilterShowName);
  });
  EXPECT_EQ(G("bad"), "<nil>");
}

TEST_F(LuaMapSpawn, ACallMakesAtMostAThousandMonsters) {
  // A range of 24 around (25, 25) covers 1 to 49 both ways, which stays inside the 50 x 50 map.
  Run("many = genmon('A', 25, 25, 'Hen', 24, 1500)");
  EXPECT_EQ(Seq("many").size(), static_cast<std::size_t>(luahost::kLuaGenMonMost));
  // The size is checked against the constant but this text spells out 1000, so a new limit has to
  // be changed here as well.
  EXPECT_TRUE(LogHas("at most 1000 are made"));
}

TEST_F(LuaMapSpawn, RefreshJsonAndBossTexts) {
  Entry(a, "Boss1", 1, 5000);
  Entry(a, "Deer7", 1, 2500, true);  // 2.5 s: halves to even
  Entry(a, "Hen", 0, 1000);          // hidden
  Entry(a, "Mon", 2, 9000);          // shown with time 0
  // The third argument of mapbossinfo decides the name's form: 1 keeps "Boss1", 0 cuts the
  // trailing digit to "Boss". Hen is no boss, so asking for it by name gives an empty list.
  Run("r = getmonrefresh('a') rb = getmonrefresh('B') rx = getmonrefresh('nowhere') "
      "b1 = mapbossinfo('A', '*', 1, 0) b0 = mapbossinfo('a', 'Boss1', 0, 0) bn = mapbossinfo('A', 'Hen', 1, 0)");
  const auto r = nlohmann::json::parse(G("r"));
  // Compared as text, since a parsed object sorts its keys and would hide a change in their order.
  // Names lose their trailing digit (Deer7 becomes Deer), and the hidden Hen is left out of the
  // count too, which gives 3 for four entries.
  EXPECT_EQ(G("r"),
            R"({"mon":[{"name":"Boss","x":25,"y":26,"time":5,"color":255},)"
            R"({"name":"Deer","x":25,"y":26,"time":2,"color":255},)"
            R"({"name":"Mon","x":25,"y":26,"time":0,"color":255}],"count":3})");
  EXPECT_EQ(r["count"], 3);
  // With nothing to show, the "mon" key is left out altogether, while an unknown map gives nil
  // instead of a text.
  EXPECT_EQ(G("rb"), R"({"count":0})");
  EXPECT_EQ(G("rx"), "<nil>");
  EXPECT_EQ(Seq("b1"), (std::vector<std::string>{"Boss1#0##5"}));
  EXPECT_EQ(Seq("b0"), (std::vector<std::string>{"Boss#0##5"}));
  EXPECT_TRUE(Seq("bn").empty());
}

TEST_F(LuaMapSpawn, MonsterByKeyAndTheGlobalRates) {
  Stand("Ann", 10, 10);
  Run("m = genmon('A', 20, 20, 'Hen', 0, 1)");
  const std::string id = Seq("m").at(0);
  std::string key;
  OnA([&] {
    key = Cret(id)->m_sUserID;
    MonManageOf(a)->AddRunMon(Cret(id));  // running, as near a player
  });
  // The key exists only once the monster is made, hence the second chunk.
  SetGlobal("key", key);
  Run("found = getmonbyuserid('A', key) miss = getmonbyuserid('A', 'zz') "
      "setglobalmongenrate(Ann, 3) setglobalmondroprate(Ann, 4) "
      "gen = getglobalmongenrate(Ann) drop = getglobalmondroprate(Ann)");
  EXPECT_EQ(G("found"), id);
  EXPECT_EQ(G("miss"), "<nil>");
  EXPECT_EQ(G("gen"), "3");
  EXPECT_EQ(G("drop"), "4");
  // The rate lands in the shared runtime configuration, not on Ann, who is merely the call's first
  // argument.
  EXPECT_EQ(g_DataConfig.Get()->Runtime().nGlobalMonGenRate.load(), 3);
}

// ---- NPCs ------------------------------------------------------------------

TEST_F(LuaMapSpawn, NpcsAreMadeOnTheirMapsThreadAndRemovedByNameAndMap) {
  // The appearance may come as a text ("12") or as a number (7). Of the three calls only the first
  // is for the caller's own map.
  Run(R"(createnpc('A', 15, 15, '{"npcname":"Trader","appr":"12","script":"x"}'))"
      R"( createnpc('B', 16, 16, '{"npcname":"Trader","appr":"12","script":"x"}'))"
      R"( createnpc('B', -1, 16, '{"npcname":"Drifter","appr":7,"script":"x"}'))");
  TMerchant* onA = nullptr;
  OnA([&] { onA = NpcManageOf(a)->FindMerchantByName("Trader"); });
  ASSERT_NE(onA, nullptr);  // made at once on the caller's thread
  EXPECT_EQ(onA->m_nCurrX, 15);
  EXPECT_EQ(onA->m_wAppr, 12);
  Drain();
  TMerchant* onB = nullptr;
  TMerchant* drifter = nullptr;
  OnB([&] {
    onB = NpcManageOf(b)->FindMerchantByName("Trader");
    drifter = NpcManageOf(b)->FindMerchantByName("Drifter");
  });
  ASSERT_NE(onB, nullptr);
  ASSERT_NE(drifter, nullptr);
  EXPECT_EQ(drifter->m_nCurrX, -10);  // x -1: the position is the maker's choice

  SetGlobal("trader", LuaIdentText(onA->FStru));
  Run("idx = getnpcindex(trader)");
  EXPECT_EQ(G("idx"), std::to_string(onA->m_nIdx));

  ASSERT_EQ(reg.MerchantCount(), 3u);  // the maker lists them with the engine
  // Twice before B's thread runs: the second message finds it removed.
  Run("delnpc('Trader', 'B') delnpc('Trader', 'B')");
  Drain();
  // ValidCret is asked first because a removed NPC may already be freed; its ghost mark is read
  // only while the pointer is still known.
  EXPECT_FALSE(ValidCret(onB) && !onB->m_boGhost);
  EXPECT_TRUE(ValidCret(onA) && !onA->m_boGhost);
  // Without a map the name alone decides. The Trader on A goes, and the Drifter on B stays because
  // its name differs.
  Run("delnpc('Trader')");
  Drain();
  EXPECT_TRUE(onA->m_boGhost || !ValidCret(onA));
  EXPECT_TRUE(ValidCret(drifter) && !drifter->m_boGhost);
  // The global still holds the ident of the removed Trader; an ident that no longer leads to an
  // NPC gives index 0.
  Run("gone = getnpcindex(trader)");
  EXPECT_EQ(G("gone"), "0");
  EXPECT_EQ(reg.MerchantCount(), 1u);
}

TEST_F(LuaMapSpawn, MoveNpcNeedsItsCellAndEffectsGoToOnePlayer) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  Run(R"(createnpc('A', 15, 15, '{"npcname":"Trader","appr":"1","script":"x"}'))");
  TMerchant* m = nullptr;
  OnA([&] { m = NpcManageOf(a)->FindMerchantByName("Trader"); });
  ASSERT_NE(m, nullptr);
  // Both moves must fail: the first names the cell (14, 15) while the Trader stands on (15, 15),
  // the second has a target x of 0.
  Run("movenpc(Ann, 'A', 14, 15, 'Trader', 'A', 20, 20) movenpc(Ann, 'A', 15, 15, 'Trader', 'A', 0, 20)");
  EXPECT_EQ(m->m_nCurrX, 15);
  // Drops what was sent so far, so that the counts below cover the next chunk alone.
  gate.Clear();
  SetGlobal("nidx", std::to_string(m->m_nIdx));
  Run("setnpceffect(Ann, tonumber(nidx), 3, -1, -1) setnpceffect(Ann, -2, 3, 1, 1) delnpceffect(Ann, tonumber(nidx)) "
      "cur = getcurrnpc(Ann) byidx = getnpcbyindex(tonumber(nidx))");
  std::vector<TSentMsg> set, del;
  for (const TSentMsg& s : gate.Sent()) {
    if (s.head.Ident == SM_SETNPCEFFECT) set.push_back(s);
    if (s.head.Ident == SM_DELNPCEFFECT) del.push_back(s);
  }
  ASSERT_EQ(set.size(), 1u);  // the negative index is an error line only
  EXPECT_EQ(set[0].head.Recog, m->m_nIdx);
  EXPECT_EQ(set[0].head.Param, 3);
  // The position was passed as -1, -1, so the message carries the NPC's own cell, (15, 15).
  EXPECT_EQ(set[0].head.Tag, 15);
  EXPECT_EQ(set[0].head.Series, 15);
  EXPECT_EQ(set[0].body, m->m_sUserID);
  ASSERT_EQ(del.size(), 1u);
  EXPECT_TRUE(LogHas("SetNPCEffect"));
  EXPECT_EQ(G("cur"), "<nil>");  // no dialog opened
  EXPECT_EQ(G("byidx"), LuaIdentText(m->FStru));
  Run("movenpc(Ann, 'A', 15, 15, 'Trader', 'A', 20, 21)");
  EXPECT_EQ(m->m_nCurrX, 20);
  EXPECT_EQ(m->m_nCurrY, 21);
  // Set directly, in place of opening a dialog with the NPC.
  OnA([&] { ann->m_CurrNPC = m; });
  Run("cur = getcurrnpc(Ann)");
  EXPECT_EQ(G("cur"), LuaIdentText(m->FStru));
}

TEST_F(LuaMapSpawn, MoveNpcOnAnotherThreadReachesAMapNamedInChinese) {
  // A map of its own name on B's thread, drawn from B's file.
  TEnvirnoment* town = mgr.AddMapInfo("比奇", "B", "Town", DEFAULT_ENVIR_THREAD, MakeDefaultMapFlag());
  ASSERT_NE(town, nullptr);
  Stand("Ann", 10, 10);
  Run(R"(createnpc('B', 15, 15, '{"npcname":"Trader","appr":"1","script":"x"}'))");
  Drain();
  TMerchant* m = nullptr;
  OnB([&] { m = NpcManageOf(b)->FindMerchantByName("Trader"); });
  ASSERT_NE(m, nullptr);
  // Run on A's thread: the move is queued to the NPC (Lua holds its texts in GBK).
  Run("movenpc(Ann, 'B', 15, 15, 'Trader', '" + Utf8ToGbk("比奇") + "', 20, 21)");
  Drain();
  TEnvirnoment* at = nullptr;
  OnB([&] {
    TProcessMessage msg;
    bool other = false;
    while (m->uMsg->GetMessage(msg, 1, other)) m->Operate(msg);
    // Read after the loop has handled the NPC's queued messages, since the move takes effect only
    // when its message is operated.
    at = m->m_PEnvir;
  });
  EXPECT_EQ(at, town);
  // Back on B before the map goes.
  OnB([&] {
    m->SpaceMoveNpc("B", 15, 15);
    TProcessMessage msg;
    bool other = false;
    while (m->uMsg->GetMessage(msg, 1, other)) m->Operate(msg);
    // The map leaves the registry first and is deleted only after the check that the NPC is back
    // on B. If that check fails, the map stays allocated and the NPC does not point at freed
    // memory.
    mgr.DelMap("比奇");
  });
  ASSERT_EQ(m->m_PEnvir, b);
  OnB([&] { delete town; });
}

// ---- timers ----------------------------------------------------------------

TEST_F(LuaMapSpawn, PlayerTimersRunTheirCountAndRestartKeepingTheirId) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  // The arguments are id, seconds and run count. Seconds become milliseconds: 1.5 gives 1500,
  // 0.0025 gives 2.5 and so 2, 0.0035 gives 3.5 and so 4.
  Run("setontimer(Ann, 5, 1.5, 3) setontimer(Ann, 6, 0.0025, 0) setontimer(Ann, 8, 0.0035, 0)");
  // The result points into the player's own list, so it is looked up anew each time: a run or a
  // Lua call can change that list.
  auto timer = [&](int id) -> const TNpcTimer* {
    for (const TNpcTimer& t : ann->m_ArrTimer)
      if (t.btID == id) return &t;
    return nullptr;
  };
  ASSERT_NE(timer(5), nullptr);
  EXPECT_EQ(timer(5)->nRunTick, 1500u);
  EXPECT_EQ(timer(6)->nRunTick, 2u);  // halves to even
  EXPECT_EQ(timer(8)->nRunTick, 4u);
  for (int run = 0; run < 3; ++run) {
    // Checked before each run, so a timer that ended after its first or second run would fail
    // here.
    ASSERT_NE(timer(5), nullptr) << run;
    clock.Advance(1500);
    OnA([&] { ann->RunTimers(GetTickCount64()); });
  }
  EXPECT_EQ(timer(5), nullptr);  // gone after its third run
  Run("setontimer(Ann, 9, 1, 0)");
  clock.Advance(700);
  // Restarting id 9 after 700 ms drops the time already passed: the start becomes now and the
  // period 2000. Stopping the unknown id 42 leaves the others alone.
  Run("setontimer(Ann, 9, 2, 0) setofftimer(Ann, 42)");
  ASSERT_NE(timer(9), nullptr);
  EXPECT_EQ(timer(9)->nStartTime, GetTickCount64());
  EXPECT_EQ(timer(9)->nRunTick, 2000u);
  for (int run = 0; run < 5; ++run) {
    clock.Advance(2000);
    OnA([&] { ann->RunTimers(GetTickCount64()); });
  }
  EXPECT_NE(timer(9), nullptr);  // no run count: it runs until stopped
  Run("setofftimer(Ann, 9)");
  EXPECT_EQ(timer(9), nullptr);
}

TEST_F(LuaMapSpawn, GlobalAndMapTimers) {
  Run("setontimerex(7, 0.5) setofftimerex(99)");
  TNpcTimer t;
  ASSERT_TRUE(NpcTimers().Find(7, t));
  EXPECT_EQ(t.nRunTick, 500u);
  EXPECT_EQ(t.nStartTime, GetTickCount64());
  Run("setofftimerex(7)");
  EXPECT_FALSE(NpcTimers().Find(7, t));

  // The arguments are map, timer id, seconds and label. B's timer is posted to B's thread and can
  // be relied on only after the Drain below.
  Run("setenvirontimer('B', 1, 10, '@tick') setenvirontimer('A', 2, 3, '@near')");
  EXPECT_EQ(a->m_TTimerArr.at(2).nRunTick, 3000u);  // the caller's own map: at once
  // The same id again: restarted with the new period and label.
  Run("setenvirontimer('A', 2, 5, '@far')");
  EXPECT_EQ(a->m_TTimerArr.at(2).nRunTick, 5000u);
  EXPECT_EQ(a->m_TTimerArr.at(2).sLable, "@far");
  EXPECT_EQ(a->m_TTimerArr.at(2).nStartTime, GetTickCount64());
  Drain();
  TNpcTimer onB;
  bool found = false;
  OnB([&] {
    if (auto it = b->m_TTimerArr.find(1); it != b->m_TTimerArr.end()) {
      found = true;
      onB = it->second;
    }
  });
  ASSERT_TRUE(found);
  EXPECT_EQ(onB.nRunTick, 10000u);
  EXPECT_EQ(onB.sLable, "@tick");
  // An unknown timer id and an unknown map are passed over; only timer 1 of B goes, again by way
  // of B's thread.
  Run("setenvirofftimer('B', 1) setenvirofftimer('B', 77) setenvirofftimer('nowhere', 1)");
  Drain();
  OnB([&] { found = b->m_TTimerArr.count(1) > 0; });
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace quarn::test
