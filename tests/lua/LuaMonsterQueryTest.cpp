// Monster definitions by index, timed ability changes, slave renaming and
// the kind tests; automatic play, pick-up, timed experience and horses.
#include <cstdint>
#include <limits>

#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaMonsterKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using LuaMonsterQuery = LuaMonsterTest;

// Both definitions stay in the table, and the look-up answers from the one added last. The second
// argument of getmonbaseinfo picks the field: 1 the name, 2 nColor, 3 dwExp.
TEST_F(LuaMonsterQuery, GetMonBaseInfoReadsTheLaterOfTwoDefinitionsOfOneIndex) {
  auto first = MonDef("Hen", 51);
  auto second = MonDef("Rooster", 51, 100, 1);
  second->nColor = 249;
  // This does not fit in 32 bits, so a cut on the way into Lua would show in a3.
  second->dwExp = 5000000000LL;
  auto table = std::make_shared<TMonsterTable>();
  // Both share index 4 before they are added, so the order of the two Add calls alone decides
  // which one is found.
  first->Idx = second->Idx = 4;
  table->Add(first);
  table->Add(second);
  reg.SetMonsterList(table);
  // select('#') counts results and so tells no result from one nil. The indexes 0 and 9, which
  // have no definition, give no result; the unknown field 9 of a known index gives one nil.
  Lua("a1 = getmonbaseinfo(4, 1); a2 = getmonbaseinfo(4, 2); a3 = getmonbaseinfo(4, 3); a4 = getmonbaseinfo(4, 4)"
      " z = select('#', getmonbaseinfo(0, 1)); u = select('#', getmonbaseinfo(9, 1))"
      " n = select('#', getmonbaseinfo(4, 9)); nv = getmonbaseinfo(4, 9, 'left')");
  EXPECT_EQ(G("a1"), "Rooster");
  EXPECT_EQ(G("a2"), "249");
  EXPECT_EQ(G("a3"), "5000000000");
  EXPECT_EQ(G("a4"), "1");
  EXPECT_EQ(G("z"), "0");
  EXPECT_EQ(G("u"), "0");
  EXPECT_EQ(G("n"), "1");
  EXPECT_EQ(G("nv"), "<nil>");  // never the left-over argument
}

TEST_F(LuaMonsterQuery, ChangeMobAbilityRoundsValuesAndCutsIntervalsToTheFloor) {
  const auto mons = Spawn(a, "Mon", 1);
  TBaseObject* m = mons.at(0);
  // This is the base the hit interval is worked out from: a value of 30 gives 700, and 95 would
  // give 50 but stops at 100.
  OnWorld([&] { m->m_nNextHitTimeOld = 1000; });
  Set("me", Id(player.get()));
  Set("mon", Id(m));
  // Read before the call, so a second that passes during it can only push the time-out further
  // past now + 60.
  const std::int64_t now = GetUnixTime();
  Lua("changemobability(me, mon, 13, '=', '30', '60')");
  OnWorld([&] {
    // Script positions are not array slots: position 13 lands in slot 21, position 1 in slot 0.
    EXPECT_EQ(m->m_wStatusArrValue2[21], 30);
    EXPECT_EQ(m->m_nNextHitTime, 700);
    EXPECT_GE(m->m_dwStatusArrTimeOutTick2[21], now + 60);
  });
  Lua("changemobability(me, mon, 13, '=', '95', '60')");
  OnWorld([&] { EXPECT_EQ(m->m_nNextHitTime, 100); });
  struct Case {
    const char* op;
    const char* value;
    std::int64_t start, want;
  } const cases[] = {{"-", "50", 20, 0}, {"=", "2.5", 9, 2}, {"=", "3.5", 9, 4}, {"+", "5", 9, 14},
                     {"", "5", 9, 9},    {"=", "-1", 9, 9}};
  // The slot gets its start value again for each case, as the case before it left its own result
  // there. 20 - 50 stops at 0. Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and a
  // negative value leaves the 9 as it was.
  for (const Case& c : cases) {
    OnWorld([&] { m->m_wStatusArrValue2[0] = c.start; });
    Set("op", c.op);
    // The value goes in as text, so the conversion and rounding under test happen inside the host
    // function.
    Set("v", c.value);
    Lua("changemobability(me, mon, 1, op, v, 10)");
    OnWorld([&] { EXPECT_EQ(m->m_wStatusArrValue2[0], c.want) << c.op << c.value; });
  }
  Lua("changemobability(me, mon, 15, '=', 5, 10)");  // no such position
  // Slot 14 is where position 15 would land if it were simply counted from one, as position 1 is.
  OnWorld([&] { EXPECT_EQ(m->m_wStatusArrValue2[14], 0); });
  // Huge values and durations stop at the ends of their ranges.
  Lua("changemobability(me, mon, 13, '+', '1e30', '1e30')");
  // The value was 95, so adding 1e30 must stop at the 64-bit maximum and not wrap. The interval
  // stays at its floor of 100, and the time-out has a lower end, the 32-bit maximum.
  OnWorld([&] {
    EXPECT_EQ(m->m_wStatusArrValue2[21], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(m->m_nNextHitTime, 100);
    EXPECT_EQ(static_cast<std::int64_t>(m->m_dwStatusArrTimeOutTick2[21]), std::numeric_limits<std::int32_t>::max());
  });
}

TEST_F(LuaMonsterQuery, KindTestsAndRenamingAPlayersMonster) {
  const auto mons = Spawn(a, "Mon", 2);
  TBaseObject* slave = mons[0];
  TBaseObject* wild = mons[1];
  OnWorld([&] {
    // The link is made by hand at both ends. The master is what sets the two monsters apart for
    // ismob: true for the slave, false for the wild one.
    slave->m_Master = player.get();
    player->m_SlaveList.push_back(slave);
  });
  Set("me", Id(player.get()));
  Set("slave", Id(slave));
  Set("wild", Id(wild));
  Lua("r1 = ismon(slave); r2 = ismon(me); r3 = ismon('nobody'); r4 = ismob(slave); r5 = ismob(wild)"
      " r6 = isplayer(me); r7 = isplayer(wild); r8 = select('#', isplayer('nobody'))"
      " r9 = isnotnull(''); r10 = isnotnull(wild); r11 = isnotnull('nobody')");
  // want[i] belongs to the global r(i+1). r8 is a count, not a truth value: isplayer gives no
  // result for an unknown identity, where ismon answers false.
  const char* want[] = {"true", "false", "false", "true", "false", "true", "false", "0", "false", "true", "false"};
  for (int i = 0; i < 11; ++i) {
    const std::string name = "r" + std::to_string(i + 1);
    EXPECT_EQ(G(name.c_str()), want[i]) << name;
  }
  // The three outcomes differ: no result without a player master, false for a refused name, true
  // for a rename. The last argument 1 also sets m_BoHideMaster.
  Lua("n1 = select('#', changemonname(wild, 'Bob', 1)); n2 = changemonname(slave, 'Bad Name!', 1)"
      " n3 = changemonname(slave, 'Rex', 1)");
  EXPECT_EQ(G("n1"), "0");  // no player master: no result
  EXPECT_EQ(G("n2"), "false");
  EXPECT_EQ(G("n3"), "true");
  OnWorld([&] {
    EXPECT_EQ(slave->m_sShowName, "Rex");
    EXPECT_TRUE(slave->m_BoHideMaster);
    // Both ends of the link are cut before the fixture takes the world down, so neither side is
    // left with a pointer to the other.
    slave->m_Master = nullptr;
    player->m_SlaveList.clear();
  });
}

TEST_F(LuaMonsterQuery, PickUpSettingsAndTheirMessage) {
  Set("me", Id(player.get()));
  // Arguments outside the limits are adjusted, not refused: the area 10 is stored as 4 and the
  // delay 100 as 500.
  Lua("pickupitems(me, 1, 10, 100, 1)");
  OnWorld([&] {
    EXPECT_EQ(player->m_AutoPickItemsFlag, 1);
    EXPECT_EQ(player->m_AutoPickMapArea, 4);
    EXPECT_EQ(player->m_AutoPickRunDelay, 500);
    EXPECT_EQ(player->m_MonAutoPickMode, 1);
  });
  Lua("stoppickupitems(me)");
  OnWorld([&] {
    // Stopping clears the flag but keeps the area, so the 4 set above is still there.
    EXPECT_EQ(player->m_AutoPickItemsFlag, 0);
    EXPECT_EQ(player->m_AutoPickMode, 1);
    EXPECT_EQ(player->m_AutoPickMapArea, 4);
  });
  // Starting and stopping send the same message. Recog carries the flag, Param the delay and Tag
  // the area, with the adjusted numbers and not those of the script.
  const auto sent = Sent(SM_PICKUPMONMOD);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Recog, 1);
  EXPECT_EQ(sent[0].head.Param, 500);
  EXPECT_EQ(sent[0].head.Tag, 4);
  EXPECT_EQ(sent[1].head.Recog, 0);
  Lua("startautoplaygame(me); stopautoattack(me)");
  const auto go = Sent(SM_AUTOGOTO);
  ASSERT_EQ(go.size(), 1u);
  // The body is compared as exact text, so the order of its keys counts too.
  EXPECT_EQ(go[0].body, R"({"mapID":"A","x":5,"y":5,"targetType":50})");
  EXPECT_EQ(Sent(SM_STOPAUTOATTACT).size(), 1u);
}

TEST_F(LuaMonsterQuery, SetAutoGetExpChecksOnlyNamedMaps) {
  Set("me", Id(player.get()));
  Lua("setautogetexp(me, 0, 5, 1, '*', 0, 0, 60)");  // "*": taken unchecked
  OnWorld([&] {
    EXPECT_EQ(player->m_nAutoGetExpTime, 0);
    EXPECT_EQ(player->m_nAutoGetExpPoint, 5);
    EXPECT_TRUE(player->m_boAutoGetExpInSafeZone);
    // The "*" itself is not stored; the map name stays empty.
    EXPECT_EQ(player->m_sAutoGetExpMap, "");
    EXPECT_EQ(player->m_nAutoGetExpLevel, 60);
  });
  Lua("setautogetexp(me, 0, 7, 0, '', 1, 10, 60)");      // interval 0: refused
  Lua("setautogetexp(me, 3, 7, 0, 'Nowhere', 1, 10, 60)");  // unknown map: refused
  // Both refused calls carried 7 points, so the 5 from the first call shows that neither of them
  // wrote its settings.
  OnWorld([&] { EXPECT_EQ(player->m_nAutoGetExpPoint, 5); });
  EXPECT_TRUE(LogHas("SetAutoGetExp"));
  Lua("setautogetexp(me, 3, 7, 2, 'B', 1, 10, 60)");
  OnWorld([&] {
    // The script gives seconds and the player keeps milliseconds: 3 becomes 3000 and the delay 10
    // becomes 10000. The safe zone argument 2 reads as false, though it is not zero.
    EXPECT_EQ(player->m_nAutoGetExpTime, 3000);
    EXPECT_EQ(player->m_nAutoGetExpTimeDelay, 10000);
    EXPECT_EQ(player->m_sAutoGetExpMap, "B");
    EXPECT_FALSE(player->m_boAutoGetExpInSafeZone);
  });
}

TEST_F(LuaMonsterQuery, HorseLooksAndRidingWhereItIsForbidden) {
  Set("me", Id(player.get()));
  // A look from before the call, so that the 0 below shows sethorseappr clearing the look being
  // ridden.
  OnWorld([&] { player->m_dwHorseAppr = 7; });
  Lua("sethorseappr(me, 77, 1)");  // no definition of index 77: the look stays 77
  OnWorld([&] {
    EXPECT_EQ(player->m_SysVal[90], 77u);
    EXPECT_EQ(player->m_SysVal[95], 0u);
    EXPECT_EQ(player->m_dwHorseAppr, 0u);
  });
  auto horse = MonDef("Horse", 80);
  horse->wAppr = 321;
  Publish({MonDef("Hen", 51), horse});
  const TMonInfo* def = horse.get();
  // The index is read back after Publish, so the test does not depend on which number the horse
  // has in the list.
  Set("idx", std::to_string(def->Idx));
  Lua("sethorseappr(me, idx, 1)");
  OnWorld([&] {
    // With a definition found, slot 95 keeps its index and slot 90 its wAppr 321; without one,
    // slot 90 took the number given and slot 95 stayed 0.
    EXPECT_EQ(player->m_SysVal[95], static_cast<std::uint32_t>(def->Idx));
    EXPECT_EQ(player->m_SysVal[90], 321u);
  });
  Lua("sethorseappr(me, 0, 0)");
  OnWorld([&] {
    EXPECT_EQ(player->m_SysVal[90], 0u);
    EXPECT_EQ(player->m_SysVal[95], 0u);
    EXPECT_TRUE(player->m_boRecal);
    // A look of 12 is ready to ride, so the refusal below can come only from the map's flag.
    player->m_SysVal[90] = 12;
    a->Flag.boHORSE = false;
  });
  Lua("ridehorse(me)");
  OnWorld([&] { EXPECT_EQ(player->m_dwHorseAppr, 0u); });
  bool told = false;
  // The other messages sent so far are not fixed here, so one match anywhere is enough.
  for (const TSentMsg& m : gateOut.Sent()) told = told || m.body.find("此地图不能骑马。") != std::string::npos;
  EXPECT_TRUE(told);
  OnWorld([&] { a->Flag.boHORSE = true; });
  Lua("ridehorse(me)");
  // Riding copies the look from slot 90 into m_dwHorseAppr; dismounting sets that back to 0.
  OnWorld([&] { EXPECT_EQ(player->m_dwHorseAppr, 12u); });
  Lua("dismounthorse(me)");
  OnWorld([&] { EXPECT_EQ(player->m_dwHorseAppr, 0u); });
}

}  // namespace
}  // namespace quarn::test
