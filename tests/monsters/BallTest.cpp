// The soccer ball's kick, roll and bounce, and the tree.
#include "monsters/MonsterTestKit.h"
#include "monsters/SmallMons.h"

namespace quarn::test {
namespace {

// Kicks soccer balls and follows them cell by cell, then checks that a tree stays passive. Struck
// takes the direction from the hitter and adds to n550, the cells left to roll; each Run after 100
// ms uses up one of them. Kicker supplies a hitter that stands on no map, and Roll steps a ball
// until n550 is 0. The kick strength is random, so the tests read n550 after the kick and work out
// the end cell from it.
class BallTest : public MonWorld {
 protected:
  TSoccerBall* Ball(TEnvirnoment* m, int x, int y) {
    auto* b = dynamic_cast<TSoccerBall*>(MonManageOf(m)->RegenMonsterByName(x, y, "Ball", false, 0, nullptr));
    EXPECT_NE(b, nullptr);
    return b;
  }
  std::unique_ptr<TAnimalObject> Kicker(int dir) {
    auto k = std::make_unique<TAnimalObject>();
    k->m_nType = CRET_PLAYER;
    k->m_btDirection = static_cast<std::uint8_t>(dir);
    return k;
  }
  // Runs the ball until it lies still; the cells it stood on, in order.
  std::vector<std::pair<int, int>> Roll(TSoccerBall* b) {
    std::vector<std::pair<int, int>> path;
    // The bound of 40 is twice the greatest reach, so a ball that never stops ends the loop and
    // fails the caller's check.
    for (int i = 0; i < 40 && b->n550 > 0; ++i) {
      clock.Advance(100);
      b->Run();
      path.emplace_back(b->m_nCurrX, b->m_nCurrY);
    }
    return path;
  }
};

TEST_F(BallTest, AKickRollsTheBallFourToSevenCellsOnePerStep) {
  TEnvirnoment* m = AddOpenMap("Field", 60, 20);
  OnWorld([&] {
    // Eight kicks sample the random strength. Each ball has a row of its own, 5 to 12, so those
    // lying still from earlier rounds are not in its way.
    for (int round = 0; round < 8; ++round) {
      TSoccerBall* b = Ball(m, 10, 5 + round);
      auto k = Kicker(2);
      b->Struck(k.get());
      EXPECT_EQ(b->m_btDirection, 2);
      // Has to be read before Roll, which counts n550 down to 0.
      const int reach = b->n550;
      EXPECT_GE(reach, 4);
      EXPECT_LE(reach, 7);
      const auto path = Roll(b);
      ASSERT_EQ(static_cast<int>(path.size()), reach);
      for (int i = 0; i < reach; ++i) EXPECT_EQ(path[i], std::make_pair(11 + i, 5 + round));
      EXPECT_EQ(b->n550, 0);
      // One more step after the ball has stopped is what clears its goal to -1.
      clock.Advance(100);
      b->Run();
      EXPECT_EQ(b->m_nTargetX, -1) << "still: no goal";
      EXPECT_EQ(b->m_nCurrX, 10 + reach);
    }
  });
}

TEST_F(BallTest, KicksAddUpToTwentyCells) {
  TEnvirnoment* m = AddOpenMap("Field", 60, 20);
  OnWorld([&] {
    TSoccerBall* b = Ball(m, 5, 5);
    auto k = Kicker(2);
    for (int i = 0; i < 3; ++i) b->Struck(k.get());
    // Three kicks give at least 3 × 4 = 12 cells and at most 3 × 7 = 21, which the limit cuts to
    // 20.
    EXPECT_GE(b->n550, 12);
    EXPECT_LE(b->n550, TSoccerBall::kMaxReach);
    // With five kicks even the weakest add up to 5 × 4 = 20, so the limit is reached whatever the
    // rolls were.
    b->Struck(k.get());
    b->Struck(k.get());
    EXPECT_EQ(b->n550, 20);
    EXPECT_EQ(b->m_nTargetX, 25);
    b->Struck(nullptr);
    EXPECT_EQ(b->n550, 20) << "a hitter that is none kicks nothing";
  });
}

TEST_F(BallTest, BouncesTurnBackOrMirror) {
  // Straight directions turn right round, while diagonals keep their up or down part and swap left
  // and right: up-right 1 becomes up-left 7.
  EXPECT_EQ(TSoccerBall::BounceDir(0), 4);
  EXPECT_EQ(TSoccerBall::BounceDir(1), 7);
  EXPECT_EQ(TSoccerBall::BounceDir(2), 6);
  EXPECT_EQ(TSoccerBall::BounceDir(3), 5);
  EXPECT_EQ(TSoccerBall::BounceDir(5), 3);
  std::vector<std::string> rows = OpenMapRows(30, 30);
  rows[9][10] = '#';   // above (10,10)
  rows[9][21] = '#';   // up-right of (20,10)
  TEnvirnoment* m = AddMap("Walls", rows);
  OnWorld([&] {
    TSoccerBall* up = Ball(m, 10, 10);
    auto k0 = Kicker(0);
    up->Struck(k0.get());
    const int reach = up->n550;
    // A single step both turns the ball and moves it, and the wall costs no reach: it is at y = 11
    // with reach - 1 cells left, so it ends at 10 + reach.
    clock.Advance(100);
    up->Run();
    EXPECT_EQ(up->m_btDirection, 4) << "up into a wall rolls down";
    EXPECT_EQ(up->m_nTargetY, 10 + reach);
    EXPECT_EQ(up->m_nCurrY, 11);
    const auto rest = Roll(up);
    EXPECT_EQ(up->m_nCurrY, 10 + reach);
    EXPECT_EQ(up->m_nCurrX, 10);

    TSoccerBall* diag = Ball(m, 20, 10);
    auto k1 = Kicker(1);
    diag->Struck(k1.get());
    clock.Advance(100);
    diag->Run();
    EXPECT_EQ(diag->m_btDirection, 7) << "up-right into a wall goes on up-left";
    EXPECT_EQ(diag->m_nCurrX, 19);
    EXPECT_EQ(diag->m_nCurrY, 9);
  });
}

TEST_F(BallTest, TheTreeNeverTakesATarget) {
  TEnvirnoment* m = AddOpenMap("Grove", 20, 20);
  OnWorld([&] {
    TBaseObject* tree = MonManageOf(m)->RegenMonsterByName(5, 5, "Tree", false, 0, nullptr);
    ASSERT_NE(tree, nullptr);
    auto p = std::make_unique<TAnimalObject>();
    // The player is put together by hand and entered on the map right beside the tree, the easiest
    // target it could be offered.
    p->m_nType = CRET_PLAYER;
    p->m_PEnvir = m;
    p->m_nCurrX = 6;
    p->m_nCurrY = 5;
    m->AddToMap(6, 5, OS_MOVINGOBJECT, p.get());
    for (int i = 0; i < 5; ++i) {
      clock.Advance(600);
      tree->Run();
    }
    EXPECT_EQ(tree->Getm_TargetCret(), nullptr);
    EXPECT_EQ(tree->m_nCurrX, 5);
    EXPECT_TRUE(tree->m_boStickMode);
    EXPECT_EQ(tree->m_nViewRange, 0);
    // The map holds a bare pointer, so the player must leave it before the unique_ptr frees him.
    m->DeleteFromMap(6, 5, OS_MOVINGOBJECT, p.get());
  });
}

}  // namespace
}  // namespace quarn::test
