// The escort cart: losing and finding the master across maps, halting at the
// lost range, driving a path (its end label, an unreachable goal), the alive
// time, the hit notices and the class registry.
#include <map>

#include "monsters/CarMonster.h"
#include "monsters/MonsterTestKit.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn::test {
namespace {

// Players by account id, as the user engine would find them.
class CarDeathWorld : public ICreatureDeathWorld {
 public:
  std::map<std::string, TBaseObject*> players;
  TBaseObject* PlayerByAccount(const std::string& s) override {
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
};

class CarMonsterTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    SetCreatureDeathWorld(&deaths);
    m = AddOpenMap("C", 60, 60);
    other = AddOpenMap("O", 20, 20);
  }
  void TearDown() override {
    SetCreatureDeathWorld(nullptr);
    MonWorld::TearDown();
  }
  // A cart of the master's at (x, y); the master beside it.
  TCarMonster* Cart(Cast& c, PlayerDouble*& master, int x, int y, int type = 1) {
    master = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, x + 1, y);
    master->m_sUserID = "acc" + std::to_string(x) + "_" + std::to_string(y);
    deaths.players[master->m_sUserID] = master;
    TCarMonster* cart = c.Put<TCarMonster>(TCarMonster::kDartCarKind, 128, x, y);
    cart->m_MasterUserID = master->m_sUserID;
    cart->m_btCarType = static_cast<std::uint8_t>(type);
    cart->m_nWalkSpeed = 100;
    cart->m_nWalkStep = 1000;
    cart->Abil().m_WAbil.HP = 100;
    return cart;
  }
  void Step(TCarMonster* cart, int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(150);
      cart->Run();
    }
  }
  static int Count(const PlayerDouble* p, const std::string& label) {
    return static_cast<int>(std::count(p->labels.begin(), p->labels.end(), label));
  }
  CarDeathWorld deaths;
  TEnvirnoment* m = nullptr;
  TEnvirnoment* other = nullptr;
};

TEST_F(CarMonsterTest, TypeOneLosesTheMasterOnAnotherMapAndFindsItBack) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 10, 10);
    EXPECT_EQ(cart->m_nViewRange, 9);
    EXPECT_EQ(cart->m_naimX, -1);
    Step(cart);
    EXPECT_EQ(cart->m_Master, p) << "found by account id";
    EXPECT_EQ(p->ObjCar(), nullptr) << "the double keeps no cart";
    EXPECT_EQ(Count(p, "@CarFindMaster"), 1);
    // The master goes to another map: "@LeaveDart" once; the cart stays.
    TEnvirnoment* home = p->m_PEnvir;
    p->m_PEnvir = other;
    Step(cart, 3);
    EXPECT_EQ(Count(p, "@LeaveDart"), 1);
    EXPECT_EQ(cart->m_Master, nullptr);
    EXPECT_FALSE(cart->m_boGhost);
    // Back on the cart's map: found again.
    p->m_PEnvir = home;
    Step(cart);
    EXPECT_EQ(cart->m_Master, p);
    EXPECT_EQ(Count(p, "@CarFindMaster"), 2);
    // A cart that does not outlive its master vanishes instead.
    cart->m_boCarLiveAtMasterOffLine = false;
    p->m_PEnvir = other;
    Step(cart);
    EXPECT_TRUE(cart->m_boGhost);
    p->m_PEnvir = home;
  });
}

TEST_F(CarMonsterTest, TypeTwoHaltsAtElevenCellsAndMovesOnWithinTen) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 10, 10, 2);
    Step(cart);
    const int x0 = cart->m_nCurrX, y0 = cart->m_nCurrY;
    c.Move(p, x0 + 11, y0);  // 11 cells: out of range 11
    Step(cart, 3);
    EXPECT_TRUE(cart->m_boStop);
    EXPECT_EQ(Count(p, "@CarStop"), 1);
    EXPECT_EQ(cart->m_nCurrX, x0) << "halted";
    c.Move(p, x0 + 10, y0);  // 10 cells
    Step(cart);
    EXPECT_FALSE(cart->m_boStop);
    EXPECT_EQ(Count(p, "@CarFindMaster"), 2);
    Step(cart, 3);
    EXPECT_GT(cart->m_nCurrX, x0) << "follows behind the master";
    EXPECT_EQ(Count(p, "@CarStop"), 1);
  });
}

TEST_F(CarMonsterTest, PathRunEndsWithItsLabelAndAnUnreachableGoalHalts) {
  std::vector<std::string> rows = OpenMapRows(30, 30);
  for (int y = 0; y < 30; ++y) rows[y][25] = '#';  // a wall at x 25
  TEnvirnoment* walled = AddMap("W", rows);
  OnWorld([&] {
    Cast c(walled);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 5, 5);
    cart->SetPathGoal(9, 5, true);
    Step(cart, 12);
    EXPECT_EQ(cart->m_nCurrX, 9);
    EXPECT_EQ(Count(p, "@CarPathEnd"), 1);
    EXPECT_FALSE(cart->m_boRunPathing);
    EXPECT_EQ(cart->m_naimX, -1);
    // The same drive without the path-run flag owes no label.
    cart->SetPathGoal(7, 5, false);
    Step(cart, 12);
    EXPECT_EQ(cart->m_nCurrX, 7);
    EXPECT_EQ(Count(p, "@CarPathEnd"), 1);
    // Beyond the wall: halted, asking again each step, no "@CarStop".
    cart->SetPathGoal(27, 5, true);
    Step(cart, 5);
    EXPECT_TRUE(cart->m_boStop);
    EXPECT_EQ(cart->m_nCurrX, 7);
    EXPECT_EQ(Count(p, "@CarStop"), 0);
  });
}

TEST_F(CarMonsterTest, UnreachableGoalOfATypeTwoCartCallsAndSendsTheTooFarLine) {
  std::vector<std::string> rows = OpenMapRows(30, 30);
  for (int y = 0; y < 30; ++y) rows[y][25] = '#';
  TEnvirnoment* walled = AddMap("W2", rows);
  OnWorld([&] {
    Cast c(walled);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 5, 5, 2);
    cart->SetPathGoal(27, 5, false);
    for (int i = 0; i < 60; ++i) {  // 9 s
      clock.Advance(150);
      cart->Run();
    }
    EXPECT_GE(Count(p, "@CarFindMaster"), 50) << "in range again on each halted step";
    EXPECT_EQ(p->msgs.size(), 2u) << "the too-far line every 8 s";
    ASSERT_FALSE(p->msgs.empty());
    EXPECT_EQ(p->msgs[0].rfind("你离镖车距离太远.当前它的坐标是[", 0), 0u);
  });
}

TEST_F(CarMonsterTest, AliveTimeAndHits) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 10, 10);
    Step(cart);
    // Hit: "@DartCarAttacked" every 3 s.
    cart->m_boFightFlag = true;
    for (int i = 0; i < 40; ++i) Step(cart);  // 6 s
    EXPECT_EQ(Count(p, "@DartCarAttacked"), 2);
    // The alive time passes far from the master: lost.
    c.Move(p, 50, 50);
    cart->SetAliveTime(static_cast<std::int32_t>(GetUnixTime()));
    clock.Advance(1000);
    Step(cart);
    EXPECT_EQ(Count(p, "@LoserCar"), 1);
    EXPECT_TRUE(cart->m_boGhost);
  });
}

// The tick reports its six debug stages to its world thread, and a timed
// full-body colour ends as on other creatures (an automatic one stays).
TEST_F(CarMonsterTest, TickStagesAndTheFullBodyColourEnd) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* p = nullptr;
    TCarMonster* cart = Cart(c, p, 10, 10);
    auto* thread = dynamic_cast<TEnvirThread*>(m->m_ehr);
    ASSERT_NE(thread, nullptr);
    cart->m_FullBodyColorEnable = true;
    cart->m_FullBodyColor = 100;
    cart->m_FullBodyColorTick = GetTickCount64() + 1000;
    Step(cart);
    for (int n = 0; n < 6; ++n)
      EXPECT_EQ(thread->DebugStageName(40 + n), std::to_string(40 + n) + ".TCarMonster.Run" + std::to_string(n) +
                                                    " Operate");
    EXPECT_TRUE(cart->m_FullBodyColorEnable) << "not yet over";
    Step(cart, 8);
    EXPECT_FALSE(cart->m_FullBodyColorEnable);
    EXPECT_EQ(cart->m_FullBodyColor, 255);
    EXPECT_EQ(cart->m_FullBodyColorTick, 0u);
    cart->m_FullBodyColorEnable = true;
    cart->m_FullBodyColorAutoEnable = true;
    cart->m_FullBodyColor = 100;
    cart->m_FullBodyColorTick = GetTickCount64();
    Step(cart, 3);
    EXPECT_TRUE(cart->m_FullBodyColorEnable);
    EXPECT_EQ(cart->m_FullBodyColor, 100);
  });
}

}  // namespace
}  // namespace quarn::test
