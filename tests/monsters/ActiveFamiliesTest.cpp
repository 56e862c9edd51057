// The active families: the search, the spit over two cells, the gas
// paralysis, the power roll, the cow king's stages, phases and jump, and
// the rising zombie.
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/ActiveMons.h"
#include "monsters/MonsterTestKit.h"
#include "support/QueuedMsgs.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

// Checks monsters that hunt on their own, by calling their attack methods directly or by moving
// the clock and calling Run. The code runs inside OnWorld, where a Cast places monsters and
// players on a map; Arm then fixes the power range, so that lost HP shows how a blow was rolled.
// Random outcomes are pinned with ScriptedDraws or checked as ranges. Timed behaviour depends on
// how far the clock has moved since the last due step, so the order of the advances is part of
// each test.
class ActiveFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  void TearDown() override {
    // The travel maps exist only in the test that builds them. They are freed inside the world and
    // before the base TearDown, while that world is still there.
    OnWorld([&] {
      if (travel) travel->Free();
    });
    MonWorld::TearDown();
  }
  // Equal bounds make the damage exact: Arm(sp, 10, 10) takes a player from 100 to 90.
  static void Arm(TMonster* mon, std::int64_t lo, std::int64_t hi) {
    mon->Abil().m_WAbil.DC1 = lo;
    mon->Abil().m_WAbil.DC2 = hi;
    mon->Abil().m_btHitPoint = 100;  // every hit check passes against agility 0
  }
  TEnvirnoment* m = nullptr;
  std::unique_ptr<TravelMaps> travel;
};

TEST_F(ActiveFamiliesTest, TheSpitStrikesTheTwoCellsOfItsDirectionWithOneRoll) {
  // Cells one and two steps away for each direction.
  constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  // Directions run clockwise from 0, which is up, and y grows downwards: direction 3 is (1, 1),
  // down and to the right.
  constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int dir = 0; dir < 8; ++dir) {
    int cells = 0;
    // The table is indexed by row, then column, with the spider at (2,2). Direction 3 must mark
    // [3][3] and [4][4]; as the sum is 2, entries of 0 and 1 leave no room for a third cell.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) cells += g_SpitMap[dir][r][c];
    EXPECT_EQ(cells, 2) << dir;
    EXPECT_EQ(g_SpitMap[dir][2 + kDy[dir]][2 + kDx[dir]], 1) << dir;
    EXPECT_EQ(g_SpitMap[dir][2 + 2 * kDy[dir]][2 + 2 * kDx[dir]], 1) << dir;
  }
  OnWorld([&] {
    for (int dir = 0; dir < 8; ++dir) {
      Cast c(m);
      auto* sp = c.Fam<TSpitSpider>(82, 20, 20);
      // The range must be wide: with a fixed power, two separate rolls would give equal losses too
      // and the test could not tell them from one.
      Arm(sp, 10, 60);
      TBaseObject* near = c.Player(20 + kDx[dir], 20 + kDy[dir]);
      TBaseObject* far = c.Player(20 + 2 * kDx[dir], 20 + 2 * kDy[dir]);
      // Turned by 90 degrees and one cell away: for direction 0 this is (21,20), near enough to be
      // hit if the pattern were too broad.
      TBaseObject* beside = c.Player(20 + kDx[(dir + 2) % 8], 20 + kDy[(dir + 2) % 8]);
      sp->SpitAttack(static_cast<std::uint8_t>(dir));
      EXPECT_EQ(sp->m_btDirection, dir);
      const std::int64_t lost = 100 - near->Abil().GetHP();
      EXPECT_GE(lost, 10) << dir;
      EXPECT_EQ(100 - far->Abil().GetHP(), lost) << "one power roll for both cells, dir " << dir;
      EXPECT_EQ(beside->Abil().GetHP(), 100) << dir;
      EXPECT_EQ(near->m_LastHiter, sp);
    }
  });
}

TEST_F(ActiveFamiliesTest, TheSpiderAttacksInSpitRangeAndChasesOtherwise) {
  OnWorld([&] {
    Cast c(m);
    auto* sp = c.Fam<TSpitSpider>(82, 20, 20);
    Arm(sp, 10, 10);
    TBaseObject* p = c.Player(20, 17);
    sp->setm_TargetCret(p);
    // Makes the hit due, so that only the distance can hold the attack back.
    clock.Advance(200);
    EXPECT_FALSE(sp->AttackTarget()) << "three cells: out of spit range";
    EXPECT_EQ(sp->m_nTargetX, 20);
    EXPECT_EQ(sp->m_nTargetY, 17);
    // The clock stands still here: the refused attack did not spend the due hit, so the next call
    // strikes at once.
    c.Move(p, 20, 18);
    EXPECT_TRUE(sp->AttackTarget());
    EXPECT_EQ(p->Abil().GetHP(), 90);
    EXPECT_TRUE(sp->AttackTarget()) << "in range, hit not due: still busy";
    EXPECT_EQ(p->Abil().GetHP(), 90);
  });
}

TEST_F(ActiveFamiliesTest, APowerRollWithTheHighValueBelowTheLowOneIsTheLowOne) {
  OnWorld([&] {
    Cast c(m);
    auto* sp = c.Fam<TSpitSpider>(82, 20, 20);
    Arm(sp, 20, 5);
    TBaseObject* p = c.Player(20, 19);
    // SpitAttack is called directly and so needs no waiting between blows. Repeating it shows that
    // the reversed range 20 to 5 gives 20 each time: 100 - 4 × 20 = 20.
    for (int i = 0; i < 4; ++i) sp->SpitAttack(0);
    EXPECT_EQ(p->Abil().GetHP(), 20) << "four times 20";
  });
}

TEST_F(ActiveFamiliesTest, GasParalysesByResistanceAndNeverTheImmune) {
  struct Row {
    const char* what;
    int antiPoison;
    bool immune;
    int draw;          // the paralysis draw
    int expectRange;   // the n it is drawn from
    bool paralysed;
  };
  // Paralysis needs a draw of 0, and resistance widens the range it is drawn from: 20 without any,
  // 30 at 100. The immune row draws the winning 0 and must still stay free.
  const Row rows[] = {
      {"no resistance, draw 0", 0, false, 0, 20, true},
      {"no resistance, draw 1", 0, false, 1, 20, false},
      {"resistance 100, draw 0", 100, false, 0, 30, true},
      {"immune, draw 0", 0, true, 0, 20, false},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* gas = c.Fam<TGasAttackMonster>(90, 20, 20);
      Arm(gas, 10, 10);
      TBaseObject* p = c.Player(20, 19);
      p->Abil().m_btAntiPoison = r.antiPoison;
      p->m_boUnParalysis = r.immune;
      std::vector<int> asked;
      // The paralysis draw is picked out by its range, and other draws get 0. Recording each range
      // proves that the expected one was asked for, which a default answer alone would hide.
      ScriptedDraws d([&](std::int32_t n) {
        asked.push_back(n);
        return n == r.expectRange ? r.draw : 0;
      });
      EXPECT_EQ(gas->sub_4A9C78(0), p) << r.what;
      EXPECT_EQ(p->Abil().GetHP(), 90) << r.what;
      // The immune row is left out because the code may skip the draw altogether for such a
      // target.
      if (!r.immune) EXPECT_NE(std::find(asked.begin(), asked.end(), r.expectRange), asked.end()) << r.what;
      EXPECT_EQ(p->m_wStatusTimeArr[POISON_STONE] > 0, r.paralysed) << r.what;
    });
  }
}

TEST_F(ActiveFamiliesTest, TheMagicCowStrikesOnlyWithoutNegativeMagicResistance) {
  OnWorld([&] {
    Cast c(m);
    auto* cow = c.Fam<TMagCowMonster>(91, 20, 20);
    Arm(cow, 10, 10);
    cow->Abil().m_btHitPoint = 0;  // no hit check: accuracy does not matter
    TBaseObject* p = c.Player(20, 19);
    // Accuracy 0 against agility 100 would miss if a hit check were made, so the lost HP shows
    // that there is none.
    p->Abil().m_btSpeedPoint = 100;
    cow->sub_4A9F6C(0);
    EXPECT_EQ(p->Abil().GetHP(), 90);
    cow->m_RealboFixedHideMode = true;  // its area messages wait in its queue
    // Throws away what the first swing left in the queue, so that the count below belongs to the
    // second swing.
    DrainQueue(cow);
    cow->Abil().m_nAntiMagic = -10;
    cow->sub_4A9F6C(0);
    EXPECT_EQ(p->Abil().GetHP(), 90) << "negative magic resistance: no blow";
    EXPECT_EQ(OfIdent(DrainQueue(cow), RM_HIT).size(), 1u) << "the swing is shown all the same";
  });
}

TEST_F(ActiveFamiliesTest, CowKingStagesAndPhasesAtItsThirtySecondChecks) {
  Publish({MonDef("CowKing", 92, 700)});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    auto* king = dynamic_cast<TCowKingMonster*>(mm.AddBaseObject(20, 20, 92, "CowKing"));
    ASSERT_NE(king, nullptr);
    EXPECT_TRUE(king->bo2BF);
    // Read before any phase has changed them, as the last phase must bring back exactly these
    // values.
    const std::int32_t ownHit = king->m_nNextHitTime, ownWalk = king->m_nWalkSpeed;
    EXPECT_EQ(king->dw56C, ownHit) << "kept at initialisation";
    EXPECT_EQ(king->dw570, ownWalk);
    struct Stage {
      std::int64_t maxHp, hp;
      int stage;
    };
    // The expected stages agree with 7 less the HP in whole sevenths of the maximum: a seventh of
    // 700 is 100, so 350 gives 7 - 3 = 4 and 1 gives 7 - 0 = 7. A maximum of 6 has a whole seventh
    // of 0 and must give stage 0, as must a maximum of 0.
    for (const Stage& s : {Stage{700, 700, 0}, Stage{700, 350, 4}, Stage{700, 1, 7}, Stage{6, 1, 0}, Stage{0, 0, 0}}) {
      king->Abil().m_WAbil.MaxHP = s.maxHp;
      king->Abil().m_WAbil.HP = s.hp;
      EXPECT_EQ(king->HurtStage(), s.stage) << s.hp << "/" << s.maxHp;
    }
    king->Abil().m_WAbil.MaxHP = 700;
    king->Abil().m_WAbil.HP = 350;
    clock.Advance(30001);
    king->Run();
    EXPECT_EQ(king->n560, 4);
    EXPECT_TRUE(king->bo55C);
    EXPECT_EQ(king->m_nNextHitTime, 10000) << "the slow phase";
    clock.Advance(10000);
    king->Run();
    EXPECT_EQ(king->m_nNextHitTime, 10000) << "phases change only at the checks";
    // Together with the 10000 before, this makes 30001 ms since the last check, so the slow phase
    // ends here and not at the Run in between.
    clock.Advance(20001);
    king->Run();
    EXPECT_FALSE(king->bo55C);
    EXPECT_TRUE(king->bo55D);
    EXPECT_EQ(king->m_nNextHitTime, 500) << "the frenzy";
    EXPECT_EQ(king->m_nWalkSpeed, 400);
    clock.Advance(30001);
    king->Run();
    EXPECT_FALSE(king->bo55D);
    EXPECT_EQ(king->m_nNextHitTime, ownHit) << "back to its own pace";
    EXPECT_EQ(king->m_nWalkSpeed, ownWalk);
    // HP is still 350, so the stage is 4 as at the first check, and a new slow phase would need a
    // change.
    clock.Advance(30001);
    king->Run();
    EXPECT_FALSE(king->bo55C) << "the same stage starts nothing new";
    // The king came from the monster manager and not from a Cast, so the test has to release it
    // itself.
    FreeMonsterLater(king);
  });
}

TEST_F(ActiveFamiliesTest, ACorneredCowKingJumpsBehindItsTarget) {
  // The king at (5,5) walled in on five sides; its target east of it.
  std::vector<std::string> rows = OpenMapRows(20, 20);
  // Rows are indexed by y first. The walls close the west, north and three corner cells, leaving
  // the target's cell and the two below it around the king.
  for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {6, 4}, {4, 5}, {4, 6}}) rows[y][x] = '#';
  travel = std::make_unique<TravelMaps>(t);
  TEnvirnoment* pen = travel->Add("Pen", rows);
  OnWorld([&] {
    Cast c(pen);
    auto* king = c.Fam<TCowKingMonster>(92, 5, 5);
    TBaseObject* p = c.Player(6, 5);
    // Direction 6 is west, so the cell behind the player is one step east of (6,5).
    p->m_btDirection = 6;  // facing the king: behind it lies (7,5)
    king->setm_TargetCret(p);
    clock.Advance(30001);
    king->Run();
    EXPECT_EQ(king->m_nCurrX, 7);
    EXPECT_EQ(king->m_nCurrY, 5);
  });
}

TEST_F(ActiveFamiliesTest, AZombieRisesWithHalvedValuesAndDropsOnlyAtItsFirstDeath) {
  OnWorld([&] {
    Cast c(m);
    auto* z = c.Fam<TZilKinZombi>(96, 20, 20);
    TBaseObject* p = c.Player(22, 20);
    // Two revivals mean three deaths in the loop, the last of which is final.
    z->nZilKillCount = 2;
    z->Abil().m_WAbil.MaxHP = z->Abil().m_WAbil.HP = 400;
    // Halved at each rise in whole numbers: 90, 45, 22.
    z->m_dwFightExp = 90;
    std::vector<std::int64_t> maxHps;
    for (int death = 0; death < 3; ++death) {
      z->Abil().SetHp(0);
      z->Die();
      ASSERT_TRUE(z->m_boDeath);
      if (death == 2) break;
      EXPECT_GE(z->dw560, 4000u);
      EXPECT_LE(z->dw560, 23000u);
      // Passes exactly the delay chosen at this death, so the first Run fails to raise it only
      // because nobody is in view.
      clock.Advance(z->dw560);
      z->Run();
      EXPECT_TRUE(z->m_boDeath) << "nobody in view: it stays down";
      Cast::See(z, p);
      z->Run();
      ASSERT_FALSE(z->m_boDeath) << "risen " << death;
      EXPECT_TRUE(z->m_boNoItem) << "only the first death drops";
      maxHps.push_back(z->Abil().GetMaxHP());
      EXPECT_EQ(z->Abil().GetHP(), z->Abil().GetMaxHP());
      EXPECT_GT(z->m_dwWalkTick, static_cast<std::int64_t>(GetTickCount64())) << "it stands still a moment";
      // Clears the view again, so that the next round can also check that it stays down with
      // nobody near.
      z->m_VisibleActors.Remove(p->m_sUserID);
    }
    EXPECT_EQ(maxHps, (std::vector<std::int64_t>{200, 100}));
    EXPECT_EQ(z->m_dwFightExp, 22);
    // Longer than the greatest delay of 23000 and with a player in view, so the used up revivals
    // alone keep it down.
    clock.Advance(30000);
    Cast::See(z, p);
    z->Run();
    EXPECT_TRUE(z->m_boDeath) << "no revivals left";
  });
}

TEST_F(ActiveFamiliesTest, AnActiveMonsterFindsItsTargetOnItsOwn) {
  OnWorld([&] {
    Cast c(m);
    auto* at = c.Fam<TATMonster>(81, 20, 20);
    TBaseObject* p = c.Player(23, 20);
    Cast::See(at, p);
    // No target is set by hand: after this second the monster's own search has to pick the player
    // from its view.
    clock.Advance(1001);
    at->Run();
    EXPECT_EQ(at->Getm_TargetCret(), p);
    EXPECT_EQ(at->m_nCurrX, 21) << "and walks up to it";
  });
}

}  // namespace
}  // namespace quarn::test
