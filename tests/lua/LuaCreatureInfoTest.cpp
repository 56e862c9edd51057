// getbaseinfo and setbaseinfo on a real player, a hero and a monster: the
// reader's codes as one table over the three, the name selectors, the
// ability sub-codes, the home point, the recall countdown and the checked
// empty fields; the writer's widths, side effects and recalculation flag.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "lua/LuaHostKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

// A player that counts the re-announcements of its name colour.
class NameColourPlayer final : public TPlayObject {
 public:
  void RefNameColor() override { ++refreshes; }
  int refreshes = 0;
};

class LuaCreatureInfoTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    p = MakePlayer("Ann");
    hero = MakePlayer("Hal");
    hero->m_nType = CRET_HERO;
    mon = std::make_unique<TestCreature>(CRET_MON);
    mon->m_sCharName = "Wolf";
    SetGlobal("p", LuaIdentText(p->FStru));
    SetGlobal("h", LuaIdentText(hero->FStru));
    SetGlobal("m", LuaIdentText(mon->FStru));
    // The same player fields on the player and on the hero.
    for (TPlayObject* o : {p, hero}) {
      o->m_btReLevel = 3;
      o->m_nKillMonExpRate = 150;
      o->m_dwKillMonExpRateTime = 0x100000005ull;
      o->m_nKillMonDropRate = 7;
      o->m_boNewHuman = true;
      o->TCellCreature::m_boStallFlag = true;
      o->m_boDealing = true;
      o->m_LoginState = 4;
      o->m_SysVal[48] = 60;
      o->m_SysVal[0] = 1u << 6;
      o->m_nNameColor = 255;
      o->m_btHairColor = 0xFFFFFFFFu;
    }
    p->uAbil->m_WAbil.HP = std::int64_t{1} << 40;
    mon->m_nChangeColorvalue = 9;
  }
  void TearDown() override {
    mon.reset();
    LuaStateTest::TearDown();
  }
  // What a call gives: "none", "nil", a number, true/false, 'text' or {a,b}.
  std::string Eval(const std::string& call) {
    Run("local t = table.pack(" + call + ") n_ = t.n v_ = t[1]");
    lua_getglobal(L(), "n_");
    const lua_Integer n = lua_tointeger(L(), -1);
    lua_pop(L(), 1);
    if (n == 0) return "none";
    lua_getglobal(L(), "v_");
    std::string out;
    switch (lua_type(L(), -1)) {
      case LUA_TNIL: out = "nil"; break;
      case LUA_TBOOLEAN: out = lua_toboolean(L(), -1) ? "true" : "false"; break;
      case LUA_TNUMBER: out = std::to_string(lua_tointeger(L(), -1)); break;
      case LUA_TSTRING: out = "'" + std::string(lua_tostring(L(), -1)) + "'"; break;
      case LUA_TTABLE: {
        lua_rawgeti(L(), -1, 1);
        lua_rawgeti(L(), -2, 2);
        out = "{" + std::to_string(lua_tointeger(L(), -2)) + "," + std::to_string(lua_tointeger(L(), -1)) + "}";
        lua_pop(L(), 2);
        break;
      }
      default: out = "?";
    }
    lua_pop(L(), 1);
    return out;
  }

  TPlayObject* p = nullptr;
  TPlayObject* hero = nullptr;
  std::unique_ptr<TestCreature> mon;
};

TEST_F(LuaCreatureInfoTest, ReaderCodesOverPlayerHeroAndMonster) {
  struct Row {
    const char* args;  // after the identity
    const char* player;
    const char* hero;
    const char* monster;
  };
  const Row rows[] = {
      {"-1", "true", "false", "false"},
      // Player-only codes: 0 or false for a hero (player-class, no player) and a monster.
      {"39", "3", "0", "0"},
      {"40", "150", "0", "0"},
      {"41", "5", "0", "0"},
      {"43", "7", "0", "0"},
      {"47", "true", "false", "false"},
      {"49", "true", "false", "false"},
      {"50", "true", "false", "false"},
      {"53", "4", "0", "0"},
      {"63", "60", "0", "0"},
      {"35", "0", "0", "0"},
      {"37", "false", "false", "false"},
      // Player-class codes: the hero has them, the monster gives 0.
      {"58", "1", "1", "0"},
      // Every creature.
      {"9", "1099511627776", "0", "0"},
      {"44", "60", "60", "60"},
      {"56", "255", "255", "9"},
      {"60", "-1", "-1", "0"},
      {"36", "''", "''", "''"},
      {"59", "'0'", "'0'", "'0'"},
      {"99", "0", "0", "0"},
      {"-7", "0", "0", "0"},
      {"62", "none", "none", "none"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(Eval(std::string("getbaseinfo(p, ") + r.args + ")"), r.player);
    EXPECT_EQ(Eval(std::string("getbaseinfo(h, ") + r.args + ")"), r.hero);
    EXPECT_EQ(Eval(std::string("getbaseinfo(m, ") + r.args + ")"), r.monster);
  }
  // An identity of nothing gives no result at all.
  EXPECT_EQ(Eval("getbaseinfo('77-77', 9)"), "none");
}

TEST_F(LuaCreatureInfoTest, NameSelectorsOfCreaturesOtherThanPlayers) {
  struct Row {
    const char* show;
    const char* charName;
    const char* call;
    const char* want;
  };
  const Row rows[] = {
      {"  ", "Wolf", "getbaseinfo(m, 1, 0)", "0"},
      {"ab12c3", "Wolf", "getbaseinfo(m, 1, 0)", "'abc'"},
      {"", "W9olf", "getbaseinfo(m, 1, 0)", "'Wolf'"},
      {"ab12c3", "", "getbaseinfo(m, 1, 1)", "nil"},
      {"", "Wolf", "getbaseinfo(m, 1, 2)", "nil"},
      {"ab12c3", "Wolf", "getbaseinfo(m, 1, 2)", "'ab12c3'"},
      {"ab12c3", "Wolf", "getbaseinfo(m, 1, 7)", "'Wolf'"},
      // A player's name whatever the selector.
      {"x", "Wolf", "getbaseinfo(p, 1, 2)", "'Ann'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.call) + " show=" + r.show);
    mon->m_sShowName = r.show;
    mon->m_sCharName = r.charName;
    EXPECT_EQ(Eval(r.call), r.want);
  }
}

TEST_F(LuaCreatureInfoTest, AbilitySubCodesHomePointAndRecallCountdown) {
  MyAbil& a = *p->uAbil;
  a.m_nMCDefAddRate = 11;
  a.m_nLuck = 5;
  a.m_CustAbil[0] = 200;
  a.m_CustAbil[99] = std::int64_t{1} << 35;
  a.m_MacDefAbil[6] = 17;
  const std::pair<const char*, const char*> subs[] = {
      {"37", "11"}, {"38", "0"}, {"39", "5"}, {"200", "200"}, {"299", "34359738368"},
      {"117", "17"}, {"300", "0"}, {"-1", "0"},
  };
  for (const auto& [sub, want] : subs) EXPECT_EQ(Eval(std::string("getbaseinfo(p, 51, ") + sub + ")"), want) << sub;

  // The home point: a table even with extra arguments.
  p->m_nHomeX = 33;
  p->m_nHomeY = 44;
  EXPECT_EQ(Eval("getbaseinfo(p, 66, 1, 'x', 3)"), "{33,44}");

  // The recall countdown rounds halves to the even neighbour; a due or no recall gives 0.
  const Tick now = GetTickCount64();
  const std::pair<Tick, const char*> recalls[] = {
      {now + 2500, "2"}, {now + 3500, "4"}, {now + 2600, "3"}, {now, "0"}, {0, "0"}};
  for (const auto& [tick, want] : recalls) {
    p->m_dwTimeRecallTick = tick;
    EXPECT_EQ(Eval("getbaseinfo(p, 42)"), want) << tick;
  }
  if (now > 1) {
    p->m_dwTimeRecallTick = now - 1;
    EXPECT_EQ(Eval("getbaseinfo(p, 42)"), "0");
  }
}

TEST_F(LuaCreatureInfoTest, EmptyFieldsAreCheckedNotFollowed) {
  // No delayed-message label runs: the error line and no result.
  kit.log.Clear();
  EXPECT_EQ(Eval("getbaseinfo(p, 57)"), "none");
  EXPECT_TRUE(LogHas("lua.GetBaseInfo;"));
  // A monster is no player-class object: 0.
  EXPECT_EQ(Eval("getbaseinfo(m, 57)"), "0");
  // Deserting without a master: the error line, nothing changed.
  kit.log.Clear();
  EXPECT_EQ(Eval("setbaseinfo(m, 51)"), "none");
  EXPECT_TRUE(LogHas("lua.SetBaseInfo;"));
}

TEST_F(LuaCreatureInfoTest, WriterWidthsSideEffectsAndTheRecalculationFlag) {
  // Low bits kept; the flag only for players and only for codes of the table.
  Run("setbaseinfo(m, 7, 258) setbaseinfo(m, 9, 1 << 40) setbaseinfo(m, 6, 65537)");
  EXPECT_EQ(mon->m_btJob, 2);
  EXPECT_EQ(mon->uAbil->m_WAbil.HP, std::int64_t{1} << 40);
  EXPECT_EQ(mon->uAbil->GetLevel(), 1);
  Run("setbaseinfo(p, 99, 5)");
  EXPECT_FALSE(p->m_boRecal);
  Run("setbaseinfo(h, 40, 5) setbaseinfo(m, 40, 5)");
  EXPECT_EQ(hero->m_nKillMonExpRate, 150);
  EXPECT_FALSE(hero->m_boRecal);
  Run("setbaseinfo(p, 41, 1 << 40)");
  EXPECT_EQ(p->m_dwKillMonExpRateTime, std::uint64_t{1} << 40);
  EXPECT_TRUE(p->m_boRecal);

  // The fashion bit: the play settings go out on every write.
  p->m_SysVal[0] = 0;
  gate.Clear();
  Run("setbaseinfo(p, 57, 1)");
  EXPECT_EQ(p->m_SysVal[0], 1u << 6);
  Run("setbaseinfo(p, 57, 1)");
  EXPECT_EQ(p->m_SysVal[0], 1u << 6);
  int setups = 0;
  for (const TSentMsg& m : gate.Sent()) setups += m.head.Ident == SM_PLAYSETUP ? 1 : 0;
  EXPECT_EQ(setups, 2);
  Run("setbaseinfo(p, 57, 0)");
  EXPECT_EQ(p->m_SysVal[0], 0u);
}

TEST_F(LuaCreatureInfoTest, PkPointsReannounceTheColourOnlyWhenTheLevelChanges) {
  auto owned = std::make_unique<NameColourPlayer>();
  NameColourPlayer& q = *owned;
  q.m_sCharName = "Pk";
  SetGlobal("q", LuaIdentText(q.FStru));
  const struct {
    std::int32_t from, to;
    int refreshes;
  } rows[] = {{150, 250, 1}, {120, 180, 0}, {250, 99, 1}};
  for (const auto& r : rows) {
    q.uAbil->m_nPkPoint = r.from;
    q.refreshes = 0;
    q.m_boRecal = false;
    Run("setbaseinfo(q, 46, " + std::to_string(r.to) + ")");
    EXPECT_EQ(q.uAbil->m_nPkPoint, r.to);
    EXPECT_EQ(q.refreshes, r.refreshes) << r.from << "->" << r.to;
    EXPECT_TRUE(q.m_boRecal);
  }
  // The name colour of any creature re-announces itself.
  q.refreshes = 0;
  Run("setbaseinfo(q, 56, 4)");
  EXPECT_EQ(q.m_nNameColor, 4);
  EXPECT_EQ(q.refreshes, 1);
  owned.reset();
}

}  // namespace
}  // namespace quarn::test
