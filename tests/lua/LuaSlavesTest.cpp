// Slaves and sprites from Lua: summoning with level, bond and colours, a
// cart, sprites, the unpick list, slave levels, behaviour modes, looks and
// masters.
#include "foundation/Clock.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaMonsterKit.h"
#include "monsters/CarMonster.h"

namespace quarn::test {
namespace {

class LuaSlaves : public LuaMonsterTest {
 protected:
  void SetUp() override {
    LuaMonsterTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nBaoBaoMaxLevel = 7;
      c.nBBMutinyTime = 0;
    });
    Set("me", Id(player.get()));
  }
};

TEST_F(LuaSlaves, RecallMobLevelsBondsColoursAndTheClientMessage) {
  const std::int64_t now = GetUnixTime();
  struct Case {
    const char* call;
    int level;
    std::int64_t bond;
    bool cycle, fixed;
    int colour;
  } const cases[] = {
      {"recallmob(me, 'Hen', 'abc', 0, 0, 0, 4)", 0, 864000, false, false, 0},
      {"recallmob(me, 'Hen', '99', 5, 1, 3, 4)", 7, 300, true, false, 0},
      {"recallmob(me, 'Hen', '2', 1, 0, 3, 4)", 2, 60, false, true, 2},
  };
  for (const Case& c : cases) {
    Lua(std::string("got = ") + c.call);
    TBaseObject* s = nullptr;
    OnWorld([&] {
      lua_State* L = lua->FLuaState();
      lua_getglobal(L, "got");
      const std::string id = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
      for (TBaseObject* o : player->m_SlaveList)
        if (Id(o) == id) s = o;
      ASSERT_NE(s, nullptr) << c.call;
      EXPECT_EQ(s->m_btSlaveExpLevel, c.level) << c.call;
      EXPECT_NEAR(s->m_nMasterRoyaltyTime, now + c.bond, 5) << c.call;
      EXPECT_EQ(s->m_boAutoChangeColor, c.cycle) << c.call;
      EXPECT_EQ(s->m_boFixColor, c.fixed) << c.call;
      EXPECT_EQ(s->m_nFixColorIdx, c.colour) << c.call;
    });
  }
  const auto dog = Sent(SM_DOGDIE);
  ASSERT_EQ(dog.size(), 3u);
  EXPECT_EQ(dog[0].head.Recog, 1);
  EXPECT_EQ(dog[0].head.Param, 4);
  EXPECT_EQ(dog[0].head.Tag, 30);
  Lua("n = select('#', recallmob(me, 'NoSuchMonster', '1', 0, 0, 0, 0))");
  EXPECT_EQ(G("n"), "0");
}

TEST_F(LuaSlaves, RecallMobOfACartMakesItThePlayersCart) {
  Lua("got = recallmob(me, 'Cart', '1', 0, 0, 0, 0)");
  OnWorld([&] {
    ASSERT_EQ(player->m_SlaveList.size(), 1u);
    auto* cart = dynamic_cast<TCarMonster*>(player->m_SlaveList[0]);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->m_btCarType, 2);
    EXPECT_EQ(cart->m_nLostRange, 11);
    EXPECT_FALSE(cart->m_boCarLiveAtMasterOffLine);
    EXPECT_EQ(player->m_ObjCar, cart);
  });
}

TEST_F(LuaSlaves, SlaveLevelsModesLooksAndTheUnpickList) {
  Lua("s = recallmob(me, 'Hen', '3', 0, 0, 0, 0)");
  TBaseObject* s = nullptr;
  OnWorld([&] { s = player->m_SlaveList.at(0); });
  struct Case {
    const char* op;
    int amount, start, want;
  } const cases[] = {{"+", 5, 3, 7}, {"-", 3, 3, 0}, {"=", 9, 3, 7}, {"", 2, 3, 3}, {"+", 2, 3, 5}};
  for (const Case& c : cases) {
    OnWorld([&] { s->m_btSlaveExpLevel = static_cast<std::uint8_t>(c.start); });
    Set("op", c.op);
    Set("amount", std::to_string(c.amount));
    Lua("changeslavelevel(me, s, op, amount)");
    OnWorld([&] { EXPECT_EQ(s->m_btSlaveExpLevel, c.want) << c.op << c.amount; });
  }
  Lua("lv = getslavelevel(s); nolv = getslavelevel('nobody'); first = getslavebyindex(me, 0)"
      " n = select('#', getslavebyindex(me, 1))");
  EXPECT_EQ(G("lv"), "5");
  EXPECT_EQ(G("nolv"), "-1");
  EXPECT_EQ(G("first"), G("s"));
  EXPECT_EQ(G("n"), "0");

  OnWorld([&] { player->m_btSlaveRelax = 2; });
  Lua("setslavestate(me, 5)");
  OnWorld([&] {
    EXPECT_EQ(player->m_btSlaveRelax, 2);
    EXPECT_EQ(player->m_btOldSlaveRelax, 2);
  });
  Lua("setslavestate(me, 3)");
  OnWorld([&] {
    EXPECT_EQ(player->m_btSlaveRelax, 3);
    EXPECT_TRUE(player->m_boBBAttackMasterHit);
  });
  ASSERT_EQ(Sent(SM_CHANGESLAVEMODE).size(), 1u);
  EXPECT_EQ(Sent(SM_CHANGESLAVEMODE)[0].head.Recog, 3);

  OnWorld([&] { s->m_wAppr = 55; });
  Lua("setslaveappr(me, s, 66)");
  OnWorld([&] { EXPECT_EQ(s->m_wAppr, 66u); });
  OnWorld([&] { s->m_sCharName = "Nameless"; });
  Lua("setslaveappr(me, s, -1)");  // no definition of that name: the look stays
  OnWorld([&] { EXPECT_EQ(s->m_wAppr, 66u); });

  Lua("setspriteunpickitem(me, 'Gold|Sword|\"Old Hat\"')");
  OnWorld([&] {
    const std::vector<std::string> want{"Gold", "Sword", "Old Hat"};
    EXPECT_EQ(player->m_FilterUnPickList, want);
  });
  Lua("setspriteunpickitem(me, '-1')");
  OnWorld([&] { EXPECT_TRUE(player->m_FilterUnPickList.empty()); });
  const auto unpick = Sent(SM_SPRITEUNPICKITEM);
  ASSERT_EQ(unpick.size(), 2u);
  EXPECT_EQ(unpick[0].head.Recog, 3);
  EXPECT_EQ(unpick[1].head.Recog, 0);
}

TEST_F(LuaSlaves, SpritesAreMadeCheckedAndReleased) {
  Lua("createsprite(me, 'Hen', 3)");
  Lua("c1 = checkspritelevel(me, 'Hen'); c2 = checkspritelevel(me, 'Deer'); c3 = checkspritelevel(me, '')");
  EXPECT_EQ(G("c1"), "true");
  EXPECT_EQ(G("c2"), "false");
  EXPECT_EQ(G("c3"), "false");  // a hen is no pick-up monster
  TBaseObject* s = nullptr;
  OnWorld([&] {
    s = player->m_SlaveList.at(0);
    s->m_nType = CRET_PICKUPMON;
  });
  Lua("c4 = checkspritelevel(me, '')");
  EXPECT_EQ(G("c4"), "true");
  EXPECT_GE(Sent(SM_PICKUPMONMOD).size(), 1u);
  OnWorld([&] { player->m_AutoPickItemsFlag = 1; });
  Lua("releasesprite(me)");
  OnWorld([&] {
    EXPECT_TRUE(s->m_boGhost);
    EXPECT_EQ(player->m_AutoPickItemsFlag, 0);
    EXPECT_EQ(player->m_MonAutoPickMode, 1);
  });
}

TEST_F(LuaSlaves, SetMonMasterFreesAndRebinds) {
  const auto wild = Spawn(a, "Mon", 1);
  TBaseObject* m = wild.at(0);
  Set("mon", Id(m));
  Lua("setmonmaster(mon, me)");
  OnWorld([&] {
    EXPECT_EQ(m->m_Master, player.get());
    EXPECT_EQ(m->m_MasterUserID, player->m_sUserID);
    ASSERT_EQ(player->m_SlaveList.size(), 1u);
    EXPECT_EQ(player->m_sSlavebbName, "Mon");
  });
  Lua("setmonmaster(mon, '')");
  OnWorld([&] {
    EXPECT_EQ(m->m_Master, nullptr);
    EXPECT_TRUE(player->m_SlaveList.empty());
  });
  Lua("setmonmaster(mon, me)");  // out of its spawn entry: the slave list frees it
  // A monster of another thread is refused (its creature is not touched).
  const auto onB = Spawn(b, "Mon", 1);
  Set("bmon", Id(onB.at(0)));
  Lua("setmonmaster(bmon, me)");
  OnB([&] { EXPECT_EQ(onB[0]->m_Master, nullptr); });
  EXPECT_TRUE(LogHas("Thread-Protect"));
}

}  // namespace
}  // namespace quarn::test
