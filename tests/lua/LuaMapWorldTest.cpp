// Lua map functions on two maps of two real world threads: moves, the mass
// move to another thread's map, cell tests, mirror maps and their clocks,
// the objects of an area, navigation, server facts, map modes and effects.
#include <algorithm>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaMapKit.h"
#include "world/maps/Event.h"
#include "world/maps/MapFlag.h"
#include "script/actions/MapSummary.h"

namespace quarn::test {
namespace {

// Calls the Lua map functions from A's thread and checks what they leave behind: positions, flags,
// events, log lines, queued messages and what was sent to the client. A move may be only a message
// in the player's queue until it is operated, so some tests look at the queue while others work it
// off by hand. Changes to a map of B's thread are posted there, and the tests drain both threads
// before reading them. Tests that add a map or change process-wide values undo that themselves
// where the fixture's TearDown does not.
class LuaMapWorld : public LuaMapTest {
 protected:
  // The ident and text of each message queued to the player (taken on A).
  std::vector<std::pair<std::int32_t, std::string>> Queued(TPlayObject* p) {
    std::vector<std::pair<std::int32_t, std::string>> out;
    // Reading takes the messages off the queue without operating them: a queued move is seen but
    // never carried out, and a call whose result is dropped simply empties the queue.
    OnA([&] {
      TProcessMessage m;
      bool other = false;
      while (p->uMsg->GetMessage(m, 1, other)) out.emplace_back(m.wIdent, m.sMsg);
    });
    return out;
  }
  static bool HasIdent(const std::vector<std::pair<std::int32_t, std::string>>& q, std::int32_t id) {
    return std::any_of(q.begin(), q.end(), [id](const auto& m) { return m.first == id; });
  }
};

TEST_F(LuaMapWorld, MapWaitsAfterARevivalAndStaysOnADurancePoint) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  g_DataConfig.Modify([](TGameConfig& c) { c.nRevivalMoveTime = 5000; });
  // Ann counts as revived right now, so for the next 5000 ms the map call is refused with a log
  // line.
  ann->m_dwRevivalTick = GetTickCount64();
  Queued(ann);
  Run("map(Ann, 'B')");
  EXPECT_FALSE(HasIdent(Queued(ann), RM_CDM_MAPMOVE));
  EXPECT_TRUE(LogHas("QuestActionProcess.nMAP"));

  // Exactly the waiting time passes, so only the durance point can hold Ann now. It lies on her
  // own cell with a range of 3 and lasts another hour.
  clock.Advance(5000);
  OnA([&] { a->AddDurancePoint(10, 10, 3, GetUnixTime() + 3600); });
  Run("map(Ann, 'B')");
  EXPECT_FALSE(HasIdent(Queued(ann), RM_CDM_MAPMOVE));

  // Bob stands 30 cells away from the durance point, which shows that the same call does queue a
  // move when nothing holds the player.
  Stand("Bob", 40, 40);
  Run("map(Bob, 'B')");
  // Stand appends to placed, so its last player is Bob.
  const auto q = Queued(placed.back());
  ASSERT_TRUE(HasIdent(q, RM_CDM_MAPMOVE));
  EXPECT_TRUE(LogHas(">>22>>Bob B 0 0"));
}

TEST_F(LuaMapWorld, MapToAMapNamedInChineseArrivesThere) {
  // A map of its own name on A's thread, drawn from A's file.
  TEnvirnoment* town = mgr.AddMapInfo("比奇", "A", "Town", 7, MakeDefaultMapFlag());
  ASSERT_NE(town, nullptr);
  // Without a waiting time after a revival, the move can be queued straight away.
  g_DataConfig.Modify([](TGameConfig& c) { c.nRevivalMoveTime = 0; });
  TPlayObject* ann = Stand("Ann", 10, 10);
  Queued(ann);
  Run("map(Ann, '" + Utf8ToGbk("比奇") + "')");  // Lua holds its texts in GBK
  std::vector<std::string> moves;
  OnA([&] {
    TProcessMessage m;
    bool other = false;
    // Reads until the queue is empty, so messages that the move itself queues are seen in the same
    // loop. Only the two idents below are operated; the rest are dropped.
    while (ann->uMsg->GetMessage(m, 1, other)) {
      if (m.wIdent == RM_CDM_MAPMOVE) moves.push_back(m.sMsg);
      if (m.wIdent == RM_CDM_MAPMOVE || m.wIdent == RM_THR_REFMSG) ann->Operate(m);
    }
  });
  Drain();
  // Exactly one move, with the map's name still in GBK as Lua passed it; the lookup must turn it
  // back to find the map registered in UTF-8.
  EXPECT_EQ(moves, std::vector<std::string>{Utf8ToGbk("比奇")});
  TEnvirnoment* at = nullptr;
  OnA([&] { at = ann->m_PEnvir; });
  EXPECT_EQ(at, town);
  // Off the map before it goes.
  OnA([&] {
    if (ann->m_PEnvir) {
      ann->m_PEnvir->DeleteFromMap(ann->m_nCurrX, ann->m_nCurrY, OS_MOVINGOBJECT, ann);
      if (TPlayManager* pm = ta.PlayManageOf(ann->m_PEnvir)) pm->DelPlayer(ann);
      // TearDown takes each placed player with a map off that map. Without this null it would
      // follow Ann's pointer into the deleted town.
      ann->m_PEnvir = nullptr;
    }
    mgr.DelMap("比奇");
    delete town;
  });
}

TEST_F(LuaMapWorld, MapMoveLandsOnTheCellOrHintsWhenStrictAndBlocked) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  Run("mapmove(Ann, 'A', 20, 21, 0)");
  EXPECT_EQ(ann->m_nCurrX, 20);
  EXPECT_EQ(ann->m_nCurrY, 21);
  // Strict: the wall at (30, 30) refuses, and so does an unknown map.
  Run("mapmove(Ann, 'A', 30, 30, 0, 1) mapmove(Ann, 'nowhere', 5, 5, 0, 1)");
  EXPECT_EQ(ann->m_nCurrX, 20);
  EXPECT_EQ(ann->m_nCurrY, 21);
  // A cross server does not test the cell.
  g_boKuafuServer.store(true);
  Run("mapmove(Ann, 'A', 30, 30, 0, 1)");
  // Set back before the check, because the flag is process-wide and would carry over into later
  // tests.
  g_boKuafuServer.store(false);
  // Only that Ann left (20, 21) is checked, not the cell she reached.
  EXPECT_NE(std::make_pair(ann->m_nCurrX.Get(), ann->m_nCurrY.Get()), std::make_pair(20, 21));
}

TEST_F(LuaMapWorld, MoveMapPlayHandsTheMoveToTheSourceMapsThreadWithoutRange) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  TPlayObject* bob = Stand("Bob", 12, 10);
  // Neither call may move anyone: the first names an unknown source map, the second has no player.
  // Had one of them worked, it would have hidden the result of the real call below.
  Run("r1 = movemapplay(Ann, 'nowhere', 'B', 5, 6, 9) r2 = movemapplay('', 'A', 'A', 5, 6, 9)");
  EXPECT_EQ(G("r2"), "0");  // no live player in argument 1
  // Ann is only the caller; the call moves the players of the source map, so Bob goes along
  // although he is not named.
  Run("movemapplay(Ann, 'A', 'A', 5, 6, 9)");
  Drain();
  for (TPlayObject* p : {ann, bob}) {
    EXPECT_EQ(p->m_PEnvir, a);
    EXPECT_EQ(p->m_nCurrX, 5) << p->m_sCharName;  // the range is not applied
    EXPECT_EQ(p->m_nCurrY, 6) << p->m_sCharName;
  }
}

TEST_F(LuaMapWorld, CellsAndTitles) {
  Stand("Ann", 10, 10);
  // Only (11, 11) is free: Ann stands on (10, 10), (30, 30) is the wall, the fourth map is
  // unknown, and x 50 lies past the last column, 49. The small 'a' shows that the map's name is
  // found in any case.
  Run("e1 = isemptyinmap('A', 10, 10) e2 = isemptyinmap('a', 11, 11) e3 = isemptyinmap('A', 30, 30) "
      "e4 = isemptyinmap('nowhere', 1, 1) e5 = isemptyinmap('A', 50, 1) "
      "n1 = getmapname('A') n2 = getmapname('nowhere')");
  // G shows a boolean as "<other>", so this tells only that none of the five is nil; the values
  // are read from the Lua stack below.
  EXPECT_EQ(G("e1") + G("e2") + G("e3") + G("e4") + G("e5"), "<other><other><other><other><other>");
  OnA([&] {
    for (const char* n : {"e1", "e2", "e3", "e4", "e5"}) {
      lua_getglobal(L(), n);
      EXPECT_TRUE(lua_isboolean(L(), -1)) << n;
      EXPECT_EQ(static_cast<bool>(lua_toboolean(L(), -1)), std::string(n) == "e2") << n;
      lua_pop(L(), 1);
    }
  });
  EXPECT_EQ(G("n1"), "Alpha");
  EXPECT_EQ(G("n2"), "<nil>");
}

TEST_F(LuaMapWorld, MirrorMapsLiveTheirTimeAndFreeTheirIdAtTheirEnd) {
  // The arguments are source map, new id, title, seconds and return map. An empty id asks for a
  // generated one, and 0 seconds makes no mirror and returns nil. With a second argument,
  // mirrormaptime sets the time left, here from 600 down to 60.
  Run("m1 = addmirrormap('A', 'M1', 'Mirror', 600, 'nowhere') m2 = addmirrormap('A', 'M1', 'Again', 600, 'A') "
      "m3 = addmirrormap('A', '', 'Numbered', 600, 'A') m4 = addmirrormap('A', 'M9', 'NoTime', 0, 'A') "
      "c1 = checkmirrormap('M1') c2 = checkmirrormap('A') "
      "t1 = mirrormaptime('M1') t2 = mirrormaptime('A') t3 = mirrormaptime('M1', 60)");
  EXPECT_EQ(G("m1") + G("m2") + G("m3") + G("m4"), "<other><other><other><nil>");
  OnA([&] {
    auto truth = [&](const char* n) {
      lua_getglobal(L(), n);
      const bool v = lua_toboolean(L(), -1);
      lua_pop(L(), 1);
      return v;
    };
    EXPECT_TRUE(truth("m1"));
    EXPECT_FALSE(truth("m2"));  // the new id is taken
    EXPECT_TRUE(truth("m3"));
    EXPECT_TRUE(truth("c1"));
    EXPECT_FALSE(truth("c2"));
  });
  EXPECT_EQ(G("t1"), "600");
  // -1 is the answer for a map that is no mirror.
  EXPECT_EQ(G("t2"), "-1");
  EXPECT_EQ(G("t3"), "60");
  TEnvirnoment* m1 = mgr.FindMap("M1");
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(m1->m_BackHomeMap, g_DataConfig.Get()->sHomeMap);  // unknown return map: the home map
  bool numbered = false;
  // A generated id starts with "COPY"; the title is compared too, so that another map with such an
  // id does not pass.
  for (TEnvirnoment* e : mgr.Maps()) numbered = numbered || (e->sMapName.rfind("COPY", 0) == 0 && e->sMapDesc == "Numbered");
  EXPECT_TRUE(numbered);

  // The restart took hold on the mirror's thread: 70 s later it is over,
  // until that thread ends it.
  Drain();
  OnB([&] { PublishMapSummary(m1); });
  clock.Advance(70000);
  Run("t4 = mirrormaptime('M1')");
  // 60 seconds less the 70 that passed give -10: the time runs on below zero as long as the mirror
  // still exists.
  EXPECT_EQ(G("t4"), "-10");

  // The check and the time are asked in the same chunk, before any Drain: for the caller the
  // mirror is gone at once, even if its own thread has yet to end it.
  Run("delmirrormap('M1') c3 = checkmirrormap('M1') t5 = mirrormaptime('M1')");
  Drain();  // the mirror's thread has renamed it out of the way
  Run("m5 = addmirrormap('A', 'M1', 'Fresh', 30, 'A') t6 = mirrormaptime('M1')");
  EXPECT_EQ(G("c3"), "<other>");
  EXPECT_EQ(G("t5"), "-1");
  EXPECT_EQ(G("t6"), "30");
  EXPECT_NE(mgr.FindMap("M1"), m1);  // the id went to the new mirror at once
  // TearDown deletes the ended mirror once B's thread has stopped and can no longer touch it.
  retired.push_back(m1);
}

TEST_F(LuaMapWorld, ObjectsOfAnAreaByMaskRangeAndBorder) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  TPlayObject* bob = Stand("Bob", 12, 10);
  TPlayObject* cid = Stand("Cid", 0, 5);
  // The last two arguments are range and mask: 1 takes players, 2 monsters, 16 events, and the
  // bits add up. So 3 finds Ann, Bob and the two hens, four in all, and 0 finds nothing.
  Run("mons = genmon('A', 11, 11, 'Hen', 0, 2) mapeffect(3, 'A', 11, 12, '77', 0, 1) "
      "none = getobjectinmap('A', 11, 10, 2, 0) hum = getobjectinmap('A', 11, 10, 2, 1) "
      "mon = getobjectinmap('A', 11, 11, 2, 2) both = getobjectinmap('A', 11, 10, 2, 3) "
      "ev = getobjectinmap('A', 11, 12, 0, 16) one = getobjectinmap('A', 10, 10, 0, 1) "
      "edge = getobjectinmap('A', 1, 5, 1, 1) inner = getobjectinmap('A', 2, 5, 1, 1) "
      "gone = getobjectinmap('nowhere', 1, 1, 1, 1)");
  EXPECT_TRUE(Seq("none").empty());
  const auto hum = Seq("hum");
  EXPECT_EQ(hum, (std::vector<std::string>{LuaIdentText(ann->FStru), LuaIdentText(bob->FStru)}));
  EXPECT_EQ(Seq("mon"), Seq("mons"));
  EXPECT_EQ(Seq("both").size(), 4u);
  EXPECT_EQ(Seq("ev").size(), 1u);
  EXPECT_EQ(Seq("one"), (std::vector<std::string>{LuaIdentText(ann->FStru)}));
  // Centre 1 with range 1 covers x 0 to 2 and finds Cid at 0; centre 2 covers 1 to 3 and misses
  // him.
  EXPECT_EQ(Seq("edge"), (std::vector<std::string>{LuaIdentText(cid->FStru)}));  // x - range below 1 reaches x = 0
  EXPECT_TRUE(Seq("inner").empty());
  EXPECT_EQ(G("gone"), "<nil>");
}

TEST_F(LuaMapWorld, NavigationBodiesAndServerFacts) {
  Stand("Ann", 10, 10);
  gate.Clear();
  // The three server times of the text variables, 64-bit as stored.
  TConfigRuntime& rt = g_DataConfig->Runtime();
  // Larger than 32 bits can hold, so a value cut short on its way to Lua would show.
  rt.nCreateServerTime.store(5000000000LL);
  rt.nTestServerTime.store(1700000000LL);
  rt.nStartServerTime.store(-7);
  Run("navigation(Ann, 4, 'b1', 'go') navigationex(Ann, 'p', 'n', 'r', 'x5', '6', 'm', '', ' ') "
      "navigationex(Ann, '', 'n', 'r', 1, 2, 'm', 'l', 'e') "
      "g7 = grobalinfo(7) g99 = grobalinfo(99) g3 = grobalinfo(3) "
      "g12 = grobalinfo(12) g13 = grobalinfo(13) g14 = grobalinfo(14)");
  // Put back before the checks, so that a failing one cannot leave the values behind.
  rt.nCreateServerTime.store(0);
  rt.nTestServerTime.store(0);
  rt.nStartServerTime.store(0);
  EXPECT_EQ(G("g12"), "5000000000");
  EXPECT_EQ(G("g13"), "1700000000");
  EXPECT_EQ(G("g14"), "-7");
  std::vector<std::string> nav, navEx;
  for (const TSentMsg& m : gate.Sent()) {
    if (m.head.Ident == SM_NAVIGATION) nav.push_back(m.body);
    if (m.head.Ident == SM_NAVIGATIONEX) navEx.push_back(m.body);
  }
  EXPECT_EQ(nav, (std::vector<std::string>{"4,b1,go"}));
  // Number fields that cannot be read become 0: 'x5', the empty text and the blank, while '6'
  // stays 6.
  EXPECT_EQ(navEx, (std::vector<std::string>{"p,n,r,0,6,m,0,0"}));  // an empty parent form id sends nothing
  EXPECT_TRUE(LogHas("NavigationEx"));
  EXPECT_EQ(G("g7"), "224");
  EXPECT_EQ(G("g99"), "0");
  EXPECT_EQ(G("g3"), "0");
}

// ---- map modes and effects ------------------------------------------------

TEST_F(LuaMapWorld, ModeWordsSetAndClearTheirFlags) {
  struct TCase {
    const char* word;
    // A pointer to member lets one loop test each word against its own flag.
    bool TMapFlag::*flag;
  };
  const TCase cases[] = {
      {"safe", &TMapFlag::boSAFE},           {"dark", &TMapFlag::boDarkness},   {"fight", &TMapFlag::boFightZone},
      {"fight2", &TMapFlag::boFight2Zone},   {"fight3", &TMapFlag::boFight3Zone}, {"fight4", &TMapFlag::boFight4Zone},
      {"fight5", &TMapFlag::boFIGHT5Zone},   {"quiz", &TMapFlag::boQUIZ},       {"noreconnect", &TMapFlag::boNORECONNECT},
      {"exprate", &TMapFlag::boEXPRATE},     {"pkwinlevel", &TMapFlag::boPKWINLEVEL}, {"pkwinexp", &TMapFlag::boPKWINEXP},
      {"pklostlevel", &TMapFlag::boPKLOSTLEVEL}, {"pklostexp", &TMapFlag::boPKLOSTEXP}, {"runhuman", &TMapFlag::boRUNHUMAN},
      {"norunhuman", &TMapFlag::boNORUNHUMAN}, {"runmon", &TMapFlag::boRUNMON},  {"walkmon", &TMapFlag::boWalkMON},
      {"norunmon", &TMapFlag::boNORUNMON},   {"needhole", &TMapFlag::boNEEDHOLE}, {"norecall", &TMapFlag::boNORECALL},
      {"nodeal", &TMapFlag::boNoDeal},       {"noguildrecall", &TMapFlag::boNOGUILDRECALL},
      {"nodearrecall", &TMapFlag::boNODEARRECALL}, {"nomasterrecall", &TMapFlag::boNOMASTERRECALL},
      {"norandommove", &TMapFlag::boNORANDOMMOVE}, {"nodrug", &TMapFlag::boNODRUG}, {"mine", &TMapFlag::boMINE},
      {"nopositionmove", &TMapFlag::boNOPOSITIONMOVE}, {"carstopenter", &TMapFlag::boCarStopEnter},
  };
  for (const TCase& c : cases) {
    // Setting comes first and is checked, since clearing a flag that was never set would prove
    // nothing.
    Run(std::string("setmapmode('A', '") + c.word + "', '1')");
    EXPECT_TRUE(a->Flag.*(c.flag)) << c.word;
    Run(std::string("setmapmode('A', '") + c.word + "', '')");
    EXPECT_FALSE(a->Flag.*(c.flag)) << c.word;
  }
  // Words in capitals work as well. EXPRATE with an unreadable number still sets its flag, with -1
  // as the rate. INCHP needs both time and points; RUNHUMAN turns walking through on for '1' but
  // not for '2'.
  Run("setmapmode('A', 'EXPRATE', 'many') setmapmode('A', 'DECHP', '5') setmapmode('A', 'INCHP', '5', '7') "
      "setmapmode('A', 'RUNHUMAN', '2') setmapmode('A', 'NORECONNECT', 'C') setmapmode('A', 'killer', '1')");
  EXPECT_TRUE(a->Flag.boEXPRATE);
  EXPECT_EQ(a->Flag.nEXPRATE, -1);
  EXPECT_FALSE(a->Flag.boDECHP);  // one parameter clears
  EXPECT_TRUE(a->Flag.boINCHP);
  EXPECT_EQ(a->Flag.nINCHPTIME, 5);
  EXPECT_EQ(a->Flag.nINCHPPOINT, 7);
  EXPECT_TRUE(a->Flag.boRUNHUMAN);
  EXPECT_FALSE(a->Flag.boWalkHum);
  EXPECT_EQ(a->Flag.sNoReConnectMap, "C");
  EXPECT_FALSE(a->Flag.boKiller);  // a word of the text scripts only
  Run("setmapmode('A', 'RUNHUMAN', '1') setmapmode('A', 'NORECONNECT', '')");
  EXPECT_TRUE(a->Flag.boWalkHum);
  EXPECT_EQ(a->Flag.sNoReConnectMap, "C");  // clearing keeps the map text
}

TEST_F(LuaMapWorld, ModesAndEffectsOfAnotherThreadsMapAreSetOnItsThread) {
  Run("setmapmode('B', 'safe', '1') mapeffect(4, 'B', 7, 7, '12', 0, 2)");
  Drain();
  bool safe = false;
  TEvent* ev = nullptr;
  OnB([&] {
    safe = b->Flag.boSAFE;
    // Looked up on B's thread by the id given as the first argument of mapeffect.
    ev = b->EventManage->GetEffectEvent(4, false);
  });
  EXPECT_TRUE(safe);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_btShowType, 2);
  EXPECT_EQ(ev->m_dwContinueTime, 2147483647u);  // 0 seconds: until removed
}

TEST_F(LuaMapWorld, DelMapEffectClosesOneEventPerMapOnEveryThread) {
  // Two effects share id 9 on A and a third has it on B, so one call shows both the limit per map
  // and the reach over both threads.
  Run("mapeffect(9, 'A', 5, 5, '1', 0, 0) mapeffect(9, 'A', 6, 6, '1', 0, 0) mapeffect(9, 'B', 5, 5, '1', 30, 0)");
  Drain();
  Run("delmapeffect(9)");
  Drain();
  // Range 2 around (5, 5) covers both (5, 5) and (6, 6), so one event must be left whichever of
  // the two was closed.
  Run("left = getobjectinmap('A', 5, 5, 2, 16)");
  EXPECT_EQ(Seq("left").size(), 1u);
  int onB = -1;
  OnB([&] {
    TEffectEvent* fx = b->EventManage->GetEffectEvent(9, false);
    // A closed event may still be listed or already be gone; both count as removed.
    onB = fx && !fx->m_boClosed ? 1 : 0;
  });
  EXPECT_EQ(onB, 0);
}

TEST_F(LuaMapWorld, APeopleEffectIsKeptOncePerIdAndCleared) {
  TPlayObject* ann = Stand("Ann", 10, 10);
  Run("playeffect(Ann, 'e1', 1, 2, 3, 0, 1) playeffect(Ann, 'e1', 4, 5, 6, 1, 0)");
  ASSERT_EQ(ann->m_PeopleEffect.size(), 1u);
  // The second call with id 'e1' replaced the first: one entry is left, with the offset 4 instead
  // of 1.
  EXPECT_EQ(ann->m_PeopleEffect.front().ioffsetX, 4);
  Run("clearplayeffect(Ann, 'e1')");
  EXPECT_TRUE(ann->m_PeopleEffect.empty());
}

}  // namespace
}  // namespace quarn::test
