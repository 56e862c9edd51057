// Fleeing, hidden and statue monsters: the deer's flight, the buried
// zombie, statues waking, the statue king's calls and the lightning zombie.
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/StatueMons.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// Tests here drive single monsters by hand instead of through the manager's cycle. Each one places
// monsters and players on the 40 by 40 map with a Cast, puts the player into the monster's view
// with Cast::See, advances the injected clock so that the next action falls due, and calls Run
// directly. A monster whose Run is not called therefore changes only through what another one does
// to it. The king tests derive from this fixture and share its map.
class StatueFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(StatueFamiliesTest, TheDeerRunsWhenSomeoneComesIntoViewAndCalmsWhenAlone) {
  OnWorld([&] {
    Cast c(m);
    auto* deer = c.Fam<TChickenDeer>(52, 10, 10);
    TBaseObject* p = c.Player(12, 10);
    Cast::See(deer, p);
    clock.Advance(200);
    deer->Run();
    EXPECT_TRUE(deer->m_boRunAwayMode);
    EXPECT_EQ(deer->Getm_TargetCret(), p);
    // The flight goal is counted from the player, not from the deer: 12 + 5 = 17 on x, while y
    // stays 10 because both stand in the same row.
    EXPECT_EQ(deer->m_nTargetX, 17) << "five cells from the player, in the direction from the deer to it";
    EXPECT_EQ(deer->m_nTargetY, 10);
    EXPECT_EQ(p->Abil().GetHP(), 100) << "no attack while running";
    c.Move(p, 30, 30);  // out of its view range
    clock.Advance(200);
    deer->Run();
    EXPECT_FALSE(deer->m_boRunAwayMode);
    EXPECT_EQ(deer->Getm_TargetCret(), nullptr);
  });
}

TEST_F(StatueFamiliesTest, ABuriedZombieComesOutAtThreeCellsAndPauses) {
  struct Row {
    const char* what;
    int dist;
    bool hidden, coolEye;
    bool out;
  };
  const Row rows[] = {
      {"4 cells", 4, false, false, false},
      {"3 cells", 3, false, false, true},
      {"hidden player, no cool eye", 2, true, false, false},
      {"hidden player, cool eye", 2, true, true, true},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* z = c.Fam<TDigOutZombi>(95, 20, 20);
      EXPECT_TRUE(z->m_RealboFixedHideMode);
      z->m_boCoolEye = r.coolEye;
      TBaseObject* p = c.Player(20 + r.dist, 20);
      p->m_boHideMode = r.hidden;
      Cast::See(z, p);
      clock.Advance(200);
      z->Run();
      EXPECT_EQ(!z->m_RealboFixedHideMode, r.out) << r.what;
      // This leaves only the lambda, so the loop still goes on to the next row. Rows in which the
      // zombie stays buried have no heap to look for.
      if (!r.out) return;
      TEvent* heap = dynamic_cast<TEvent*>(m->GetEvent(20, 20));
      ASSERT_NE(heap, nullptr) << r.what;
      EXPECT_EQ(heap->m_nEventType, ET_DIGOUTZOMBI);
      const int x = z->m_nCurrX;
      clock.Advance(900);
      z->Run();
      EXPECT_EQ(z->m_nCurrX, x) << "about a second without moving";
    });
  }
}

TEST_F(StatueFamiliesTest, AWokenStatueWakesPlainStatuesWithinSevenCellsButNoKing) {
  OnWorld([&] {
    Cast c(m);
    auto* a = c.Fam<TScultureMonster>(101, 10, 10);
    auto* b = c.Fam<TScultureMonster>(101, 17, 10);  // 7 cells
    auto* far = c.Fam<TScultureMonster>(101, 18, 10);  // 8 cells
    auto* king = c.Fam<TScultureKingMonster>(102, 12, 12);
    EXPECT_EQ(a->m_nCharStatusEx, 1);
    TBaseObject* p = c.Player(13, 10);  // 3 cells: too far to wake
    for (TMonster* s : {static_cast<TMonster*>(a), static_cast<TMonster*>(king)}) Cast::See(s, p);
    clock.Advance(200);
    // Only the first statue runs here. The player at (13,10) is already 2 cells from the king at
    // (12,12), counted by the larger axis difference, so running the king at this point would
    // bring its own waking into play too early.
    a->Run();
    EXPECT_TRUE(a->m_boStoneMode);
    c.Move(p, 8, 10);  // 2 cells from a, 4 from the king
    clock.Advance(200);
    // The neighbours are never run themselves, so what happens to them comes from this call. The
    // king stands 2 cells away, well inside the reach of seven, which makes its staying stone a
    // real exception and not a matter of distance.
    a->Run();
    king->Run();
    EXPECT_FALSE(a->m_boStoneMode);
    EXPECT_EQ(a->m_nCharStatusEx, 0);
    EXPECT_FALSE(b->m_boStoneMode) << "within 7 cells";
    EXPECT_TRUE(far->m_boStoneMode) << "8 cells";
    EXPECT_TRUE(king->m_boStoneMode) << "a king wakes only by itself";
    c.Move(p, 12, 10);  // 2 cells from the king
    clock.Advance(200);
    king->Run();
    EXPECT_FALSE(king->m_boStoneMode);
    TEvent* durance = dynamic_cast<TEvent*>(m->GetEvent(12, 12));
    ASSERT_NE(durance, nullptr);
    EXPECT_EQ(durance->m_nEventType, ET_DURANCE);
  });
}

class StatueKingTest : public StatueFamiliesTest {
 protected:
  void SetUp() override {
    StatueFamiliesTest::SetUp();
    Publish({MonDef("Zuma1", 80), MonDef("Zuma2", 80), MonDef("Zuma3", 80)});
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sZuma[0] = "Zuma1";
      c.sZuma[1] = "Zuma2";
      c.sZuma[2] = "Zuma3";
      c.sZuma[3] = "NoSuchGuard";
    });
  }
  // One search of an awake king with HP at pct percent.
  void Search(TScultureKingMonster* k, int pct) {
    // HP is written as a plain number, so pct is a percentage only while MaxHP is 100. Callers set
    // MaxHP before they search.
    k->Abil().m_WAbil.HP = pct;
    clock.Advance(8001);
    k->Run();
  }
  // Counts list entries without looking at their state: a dead guard still counts until the king's
  // Run drops it.
  static int Live(const TScultureKingMonster* k) { return static_cast<int>(k->m_SlaveObjectList.size()); }
};

TEST_F(StatueKingTest, TheKingCallsGuardsAsItIsHurtAndAfterAFullHeal) {
  OnWorld([&] {
    // Eleven tries a wave, the names in turn (every fourth the unknown one):
    // the counts below do not hang on the generator's state.
    ScriptedDraws draws([turn = 0](std::int32_t n) mutable { return n == 6 ? 5 : n == 4 ? turn++ % 4 : -1; });
    Cast c(m);
    auto* k = c.Fam<TScultureKingMonster>(102, 20, 20);
    k->m_boStoneMode = false;
    k->Abil().m_WAbil.MaxHP = 100;
    Search(k, 100);
    EXPECT_EQ(Live(k), 0);
    EXPECT_EQ(k->m_nDangerLevel, 5);
    Search(k, 90);
    EXPECT_EQ(k->m_nDangerLevel, 4);
    // Eleven turns through four names hit the unknown one two or three times, which leaves eight
    // or nine names that can be made. The bounds are wider than that.
    const int first = Live(k);
    EXPECT_GE(first, 4) << "6 to 11 draws, some of them the unknown name";
    EXPECT_LE(first, 11);
    // 90 percent is 4.5 fifths: below 5, so the level fell to 4, but not below 4, so a second
    // search changes nothing. 70 percent is 3.5 fifths and brings the next wave.
    Search(k, 90);
    EXPECT_EQ(Live(k), first) << "the same fifth calls once";
    Search(k, 70);
    EXPECT_EQ(k->m_nDangerLevel, 3);
    EXPECT_GT(Live(k), first);
    int missing = 0;
    for (auto& l : log.Lines()) missing += l.text.find("NoSuchGuard") != std::string::npos;
    EXPECT_LE(missing, 1) << "an unknown guard name is reported once";
    for (TBaseObject* g : k->m_SlaveObjectList) EXPECT_FALSE(ValidCret(g->m_Master)) << "guards have no master";
    // Dead guards leave the list at its next step.
    TBaseObject* dead = k->m_SlaveObjectList.front();
    dead->m_boDeath = true;
    const int before = Live(k);
    // Health is still at 70 percent and the level already 3, so no new wave can hide the removal
    // of the dead guard.
    clock.Advance(200);
    k->Run();
    EXPECT_EQ(Live(k), before - 1);
    // A full heal lifts the level from 3 straight to 5, not one step at a time.
    Search(k, 100);
    EXPECT_EQ(k->m_nDangerLevel, 5) << "healed to full";
    Search(k, 90);
    EXPECT_EQ(k->m_nDangerLevel, 4) << "it may call again";
  });
}

TEST_F(StatueKingTest, AKingWithoutMaximumHpCountsAsUnhurt) {
  OnWorld([&] {
    Cast c(m);
    auto* k = c.Fam<TScultureKingMonster>(102, 20, 20);
    k->m_boStoneMode = false;
    k->Abil().m_WAbil.MaxHP = 0;
    // Zero of zero has no percentage. The king must neither divide by it nor take HP 0 for a heavy
    // wound, which would call guards.
    Search(k, 0);
    EXPECT_EQ(k->m_nDangerLevel, 5);
    EXPECT_EQ(Live(k), 0);
  });
}

TEST_F(StatueKingTest, ThirtyLivingGuardsAreEnough) {
  OnWorld([&] {
    Cast c(m);
    auto* k = c.Fam<TScultureKingMonster>(102, 20, 20);
    k->m_boStoneMode = false;
    k->Abil().m_WAbil.MaxHP = 100;
    std::vector<TMonster*> guards;
    // The guards go straight into the king's list, bypassing its calls. They are alive, so the Run
    // in the search keeps them all.
    for (int i = 0; i < 30; ++i) k->m_SlaveObjectList.push_back(c.Mon(1 + i, 1));
    Search(k, 50);
    EXPECT_EQ(Live(k), 30);
    // One search lowers the level by a single step, even at 50 percent.
    EXPECT_EQ(k->m_nDangerLevel, 4) << "the level falls, nobody comes";
  });
}

TEST_F(StatueFamiliesTest, TheLightningZombieBacksOffOneTimeInThreeAndStrikesFromAfar) {
  for (int draw : {0, 1}) {
    OnWorld([&] {
      Cast c(m);
      auto* z = c.Fam<TLightingZombi>(94, 20, 20);
      z->m_btDirection = 2;  // facing east: behind it lies (19,20)
      z->Abil().m_WAbil.DC1 = z->Abil().m_WAbil.DC2 = 10;
      TBaseObject* p = c.Player(21, 20);
      z->setm_TargetCret(p);
      // With the search tick 100 seconds ahead of the clock, no enemy search falls due and the
      // target set by hand stands.
      z->m_dwSearchEnemyTick = static_cast<std::int64_t>(GetTickCount64()) + 100000;
      // Fixes the one-in-three draw: 0 makes the zombie back off, 1 makes it stay and hit.
      ScriptedDraws d(3, draw);
      clock.Advance(200);
      const std::int64_t hit = z->m_dwHitTick;
      z->Run();
      if (draw == 0) {
        EXPECT_EQ(z->m_nTargetX, 19) << "its goal is the cell behind it";
      } else {
        EXPECT_EQ(z->m_nCurrX, 20) << "fights in melee";
        EXPECT_GT(z->m_dwHitTick, hit);
      }
    });
  }
  OnWorld([&] {
    Cast c(m);
    auto* z = c.Fam<TLightingZombi>(94, 20, 20);
    z->Abil().m_WAbil.DC1 = z->Abil().m_WAbil.DC2 = 10;
    TBaseObject* p = c.Player(25, 20);
    z->setm_TargetCret(p);
    z->m_dwSearchEnemyTick = static_cast<std::int64_t>(GetTickCount64()) + 100000;
    for (int i = 0; i < 3; ++i) {
      clock.Advance(200);
      const std::int64_t hit = z->m_dwHitTick;
      z->Run();
      EXPECT_GT(z->m_dwHitTick, hit) << "a due hit at 5 cells is a bolt " << i;
      // Run may have moved the zombie or given it a goal. Putting it back and clearing the goal
      // keeps the distance at 5 cells for the next round.
      c.Move(z, 20, 20);
      z->m_nTargetX = -1;
    }
  });
}

}  // namespace
}  // namespace quarn::test
