// Axe throwers: bursts, the pause, the reach of the throw and the chase,
// walls, and backing away.
#include "monsters/AxeMons.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

// Checks how axe throwers spend a burst, pause, chase and step back, using three classes handled
// through TDualAxeMonster. Thrower gives them a fixed power, and Burst counts landed throws by the
// HP the target loses. m_nAttackCount carries the burst from one AttackTarget call to the next,
// and a draw out of 5 decides when a pausing thrower resumes, so the tests script that draw.
class AxeTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  // The fixed power of 5 makes each landed throw visible as lost HP, which Burst relies on, and
  // five of them leave a player of 100 HP alive.
  template <class T>
  T* Thrower(Cast& c, int race, int x = 10, int y = 10) {
    auto* a = c.Fam<T>(race, x, y);
    a->Abil().m_WAbil.DC1 = a->Abil().m_WAbil.DC2 = 5;
    return a;
  }
  // Due hits until the burst is over; the throws that landed.
  int Burst(TDualAxeMonster* a, TBaseObject* t) {
    int throws = 0;
    // Ten rounds leave room above the longest burst of five, so a thrower that never pauses shows
    // up as a wrong count and not as an endless loop.
    for (int i = 0; i < 10; ++i) {
      const std::int64_t hp = t->Abil().GetHP();
      clock.Advance(200);
      a->AttackTarget();
      if (t->Abil().GetHP() == hp) break;
      ++throws;
    }
    return throws;
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(AxeTest, BurstsOfOneTwoAndFiveThrowsThenTheOneInFiveResume) {
  struct Row {
    const char* what;
    int race, throws;
  };
  for (const Row& r : {Row{"dual axe", 87, 1}, Row{"thorn", 93, 2}, Row{"archer", 104, 5}}) {
    OnWorld([&] {
      Cast c(m);
      // The branches return pointers to different classes; the cast gives the conditional
      // expression the common base type.
      TDualAxeMonster* a = r.race == 87   ? Thrower<TDualAxeMonster>(c, 87)
                           : r.race == 93 ? static_cast<TDualAxeMonster*>(Thrower<TThornDarkMonster>(c, 93))
                                          : Thrower<TArcherMonster>(c, 104);
      TBaseObject* p = c.Player(16, 10);
      a->setm_TargetCret(p);
      // Draws out of 5 answer 1, and only 0 resumes the burst, so the second Burst call must count
      // nothing.
      ScriptedDraws d(5, 1);  // no resume
      EXPECT_EQ(Burst(a, p), r.throws) << r.what;
      EXPECT_EQ(Burst(a, p), 0) << r.what << ": pausing";
    });
  }
  OnWorld([&] {
    Cast c(m);
    auto* a = Thrower<TArcherMonster>(c, 104);
    TBaseObject* p = c.Player(16, 10);
    a->setm_TargetCret(p);
    // Five throws are the archer's whole burst, so it starts out pausing without having to throw
    // them.
    a->m_nAttackCount = 5;
    ScriptedDraws d(5, 0);
    clock.Advance(200);
    EXPECT_TRUE(a->AttackTarget()) << "a pausing thrower stands and waits";
    EXPECT_EQ(a->m_nAttackCount, 0) << "the burst starts again";
  });
}

TEST_F(AxeTest, ThrowReachChaseAndWalls) {
  std::vector<std::string> rows = OpenMapRows(40, 40);
  rows[20][13] = '#';  // between (10,20) and (16,20)
  TEnvirnoment* walled = AddMap("W", rows);
  OnWorld([&] {
    Cast c(m);
    auto* a = Thrower<TDualAxeMonster>(c, 87);
    TBaseObject* p = c.Player(19, 10);
    a->setm_TargetCret(p);
    clock.Advance(200);
    EXPECT_FALSE(a->AttackTarget()) << "9 cells: approached";
    EXPECT_EQ(a->m_nTargetX, 19);
    // Clears the 19 left by the approach, so that -1 afterwards proves the 12 cell case wrote no
    // new goal.
    a->m_nTargetX = -1;
    c.Move(p, 22, 10);
    clock.Advance(200);
    EXPECT_FALSE(a->AttackTarget());
    EXPECT_EQ(a->m_nTargetX, -1) << "12 cells: not chased from here";
  });
  OnWorld([&] {
    Cast c(walled);
    auto* a = Thrower<TArcherMonster>(c, 104, 10, 20);
    TBaseObject* p = c.Player(16, 20);
    a->setm_TargetCret(p);
    clock.Advance(200);
    EXPECT_TRUE(a->AttackTarget());
    EXPECT_EQ(p->Abil().GetHP(), 100) << "the wall stops the throw";
    EXPECT_EQ(a->m_nAttackCount, 1) << "the burst still counts it";
    EXPECT_EQ(a->m_dwHitTick, static_cast<std::int64_t>(GetTickCount64())) << "the hit time is spent";
  });
}

TEST_F(AxeTest, BackingAwayFromCloseTargets) {
  struct Row {
    const char* what;
    int dist, draw;
    bool back;
  };
  // The draw matters only at 1 cell. At 3 and 4 cells the thrower backs away although the draw is
  // 1, and at 5 it stays although the draw is 0.
  const Row rows[] = {
      {"1 cell, draw 0", 1, 0, true},
      {"1 cell, draw 1", 1, 1, false},
      {"3 cells", 3, 1, true},
      {"4 cells", 4, 1, true},
      {"5 cells", 5, 0, false},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* a = Thrower<TDualAxeMonster>(c, 87);
      a->m_btDirection = 2;  // behind it lies (9,10)
      TBaseObject* p = c.Player(10 + r.dist, 10);
      a->setm_TargetCret(p);
      // Pushes the next enemy search far ahead, so that Run works with the target set here.
      a->m_dwSearchEnemyTick = static_cast<std::int64_t>(GetTickCount64()) + 100000;
      a->m_nAttackCount = 5;  // pausing: the walk is its only move
      ScriptedDraws d(5, r.draw);
      clock.Advance(200);
      a->Run();
      EXPECT_EQ(a->m_nTargetX == 9 && a->m_nTargetY == 10, r.back) << r.what;
    });
  }
}

}  // namespace
}  // namespace quarn::test
