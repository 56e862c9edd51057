// Hidden and breeding monsters: when the stick monster and the centipede
// king come out and go down (per-axis distances and times), whom the stick
// monster may attack, the nests' fifteen children and blocked cell, the big
// heart's hit step and the explosion spider's fuse.
#include "monsters/BurrowMons.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

// Checks monsters that hide, breed or blow up, mainly by moving the clock past a step and calling
// Run. Burrow gives each one 100 ms walk and hit intervals, so an advance of 101 makes a step due.
// Whether a monster is up or down is read from m_RealboFixedHideMode, and the same flag is set by
// hand on some so that their area messages stay in their own queue for Count. Distances are
// checked on each axis separately.
class BurrowFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    // The children are made by the names in the settings, so these definitions and the two names
    // below have to match.
    Publish({MonDef("Bat", 80), MonDef("Blaster", 117)});
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sBee = "Bat";
      c.sSpider = "Blaster";
    });
    m = AddOpenMap("M", 60, 60);
  }
  template <class T>
  T* Burrow(Cast& c, int race, int x = 20, int y = 20) {
    auto* s = c.Put<T>(CRET_MON, race, x, y);
    s->m_nWalkSpeed = 100;
    s->m_nNextHitTime = 100;
    // Equal bounds fix the power at 10.
    s->Abil().m_WAbil.DC1 = s->Abil().m_WAbil.DC2 = 10;
    return s;
  }
  // Counting empties the whole queue, so each call sees only what came since the last one, and
  // messages of other kinds are lost.
  static int Count(TBaseObject* o, std::int32_t ident) { return static_cast<int>(OfIdent(DrainQueue(o), ident).size()); }
  TEnvirnoment* m = nullptr;
};

TEST_F(BurrowFamiliesTest, AStickMonsterSinksAloneAndRisesForATargetCloserThanFourOnBothAxes) {
  struct Row {
    int dx, dy;
    bool out;
  };
  // One axis at 4 is enough to keep it down, even with the other at 0 or 3; the sign of the
  // distance does not matter.
  const Row rows[] = {{3, 3, true}, {4, 0, false}, {0, 4, false}, {-3, -2, true}, {3, 4, false}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* s = Burrow<TStickMonster>(c, 85);
      EXPECT_FALSE(s->m_RealboFixedHideMode) << "made standing";
      clock.Advance(101);
      s->Run();
      EXPECT_TRUE(s->m_RealboFixedHideMode) << "nobody near: it sinks on its first step";
      // Placed only after the monster has sunk, since a player this close would have kept it
      // standing.
      TBaseObject* p = c.Player(20 + r.dx, 20 + r.dy);
      Cast::See(s, p);
      clock.Advance(101);
      s->Run();
      EXPECT_EQ(!s->m_RealboFixedHideMode, r.out) << r.dx << "," << r.dy;
    });
  }
}

TEST_F(BurrowFamiliesTest, AStickMonsterOutStaysForATargetWithinItsAttackRangeOnEachAxis) {
  struct Row {
    int dx, dy;
    bool staysOut;
  };
  // Staying out reaches one cell further than rising: a target 4 cells away does not bring it up,
  // but does keep it up.
  const Row rows[] = {{4, 0, true}, {4, 4, true}, {5, 0, false}, {0, -5, false}, {1, 0, true}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* s = Burrow<TStickMonster>(c, 85);
      TBaseObject* p = c.Player(20 + r.dx, 20 + r.dy);
      Cast::See(s, p);
      s->setm_TargetCret(p);
      s->m_dwHitTick = static_cast<Tick>(clock.MonotonicMs());  // no search this step
      clock.Advance(101);
      s->Run();
      EXPECT_EQ(!s->m_RealboFixedHideMode, r.staysOut) << r.dx << "," << r.dy;
    });
  }
}

TEST_F(BurrowFamiliesTest, WhomAStickMonsterMayAttack) {
  OnWorld([&] {
    // Taken off first, because a safe zone would refuse players and hide the rules checked before
    // it.
    m->Flag.boSAFE = false;
    Cast c(m);
    auto* s = Burrow<TStickMonster>(c, 85);
    TBaseObject* p = c.Player(22, 20);
    EXPECT_TRUE(s->IsAttackTarget(p)) << "a wild one: any player";
    TMonster* wild = c.Mon(23, 20);
    EXPECT_FALSE(s->IsAttackTarget(wild)) << "two wild monsters";
    // Crazy and nasty modes widen the choice by race.
    struct Row {
      int race;
      bool crazy, nasty;
    };
    for (const Row& r : {Row{20, true, true}, Row{12, false, false}, Row{5, false, true}}) {
      // A creature that is neither player nor monster type, so without a mode it is refused and
      // the race alone decides what each mode allows.
      TBaseObject* o = c.Put(CRET_GUARD, r.race, 25, 25);
      EXPECT_FALSE(s->IsAttackTarget(o)) << r.race;
      s->m_boCrazyMode = true;
      EXPECT_EQ(s->IsAttackTarget(o), r.crazy) << "crazy, race " << r.race;
      s->m_boCrazyMode = false;
      s->m_boNastyMode = true;
      EXPECT_EQ(s->IsAttackTarget(o), r.nasty) << "nasty, race " << r.race;
      s->m_boNastyMode = false;
    }
    // Held in holy seize itself: only a target within one cell.
    s->m_boHolySeize = true;
    // p stands at (22,20), two cells away, while close at (21,21) is one cell away on the
    // diagonal.
    EXPECT_FALSE(s->IsAttackTarget(p));
    TBaseObject* close = c.Player(21, 21);
    EXPECT_TRUE(s->IsAttackTarget(close));
    s->m_boHolySeize = false;
    p->m_boAdminMode = true;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "admin mode";
    p->m_boAdminMode = false;

    // With a master: the master's attacker, never one in holy seize, never
    // a player in a safe zone.
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 18, 20);
    BindPet(s, master, 2);
    // The rate must be above 0 here, or the pet would refuse the player for that reason, as the
    // last check shows.
    s->m_SlaveAttackHumPowerRate = 100;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "not the master's foe";
    // Stays set to the end, so each refusal below comes from the one value changed just before it.
    master->m_LastHiter = p;
    EXPECT_TRUE(s->IsAttackTarget(p)) << "the master's last hitter";
    p->m_boHolySeize = true;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "in holy seize";
    p->m_boHolySeize = false;
    m->Flag.boSAFE = true;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "a player in a safe zone";
    m->Flag.boSAFE = false;
    master->m_btSlaveRelax = 4;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "the master rests its pets";
    master->m_btSlaveRelax = 2;
    s->m_SlaveAttackHumPowerRate = 0;
    EXPECT_FALSE(s->IsAttackTarget(p)) << "a player's pet with no power against players";
  });
}

TEST_F(BurrowFamiliesTest, TheCentipedeKingRestsTenSecondsBetweenRisingAndSinking) {
  OnWorld([&] {
    Cast c(m);
    auto* k = Burrow<TCentipedeKingMonster>(c, 107);
    EXPECT_EQ(k->nAttackRange, 6);
    EXPECT_FALSE(k->m_boAnimal);
    k->Abil().m_WAbil.MaxHP = 200;
    // Starts wounded, so that full HP after rising can only come from the rise itself.
    k->Abil().m_WAbil.HP = 50;
    k->setm_boFixedHideMode(true);
    TBaseObject* p = c.Player(23, 23);
    Cast::See(k, p);
    clock.Advance(5000);
    k->Run();
    EXPECT_TRUE(k->m_RealboFixedHideMode) << "not 10 s since it was made";
    // The wait is now 10001 ms in all; the player was in range the whole time, so only the time
    // had been missing.
    clock.Advance(5001);
    k->Run();
    EXPECT_FALSE(k->m_RealboFixedHideMode) << "3 cells on both axes, 10 s passed";
    EXPECT_EQ(k->Abil().GetHP(), 200) << "comes out with full HP";
    // Out: it strikes everything in sight, once per hit step.
    clock.Advance(101);
    EXPECT_TRUE(k->AttackTarget());
    // A strike stamps this tick with the present time. The call 10 ms later must leave it behind
    // the clock, which shows that it returned true without striking.
    EXPECT_EQ(k->m_dwTargetFocusTick, static_cast<std::int64_t>(clock.MonotonicMs())) << "struck the one in sight";
    clock.Advance(10);
    EXPECT_TRUE(k->AttackTarget()) << "in sight: true though the hit is not due";
    EXPECT_LT(k->m_dwTargetFocusTick, static_cast<std::int64_t>(clock.MonotonicMs()));
    // Nothing in sight and 10 s out: it sinks, and stays down 10 s.
    c.Move(p, 40, 40);
    clock.Advance(5000);
    k->Run();
    EXPECT_FALSE(k->m_RealboFixedHideMode) << "5 s out";
    // Since it rose, 101 + 10 + 5000 + 4900 = 10011 ms have passed, just over the ten seconds.
    clock.Advance(4900);
    k->Run();
    EXPECT_TRUE(k->m_RealboFixedHideMode) << "over 10 s out";
    // Back within range at once, so for the next 9 s only the rest keeps it down.
    c.Move(p, 22, 21);
    clock.Advance(9000);
    k->Run();
    EXPECT_TRUE(k->m_RealboFixedHideMode) << "9 s after it sank";
    clock.Advance(1001);
    k->Run();
    EXPECT_FALSE(k->m_RealboFixedHideMode);
  });
}

TEST_F(BurrowFamiliesTest, NestsBreedUpToFifteenAndTheSpiderNestNeedsTheCellBelow) {
  std::vector<std::string> rows = OpenMapRows(60, 60);
  rows[21][40] = '#';  // below the walled nest at (40, 20)
  TEnvirnoment* w = AddMap("W", rows);
  OnWorld([&] {
    Cast c(w);
    auto* q = Burrow<TBeeQueen>(c, 103, 10, 10);
    q->m_RealboFixedHideMode = true;  // its area messages wait in its queue
    TBaseObject* p = c.Player(12, 10);
    Cast::See(q, p);
    // Any monsters will do as children, as the nest only counts its list; they stand far off in
    // row 30.
    for (int i = 0; i < 14; ++i) q->BBList.push_back(c.Mon(1 + i, 30));
    // This call only shows the breeding swing and adds no child yet: the list still holds 14
    // afterwards.
    q->MakeChildBee();
    EXPECT_EQ(Count(q, RM_HIT), 1) << "14 children: it breeds";
    q->BBList.push_back(c.Mon(20, 30));
    q->MakeChildBee();
    EXPECT_EQ(Count(q, RM_HIT), 0) << "15 children: no more";
    // A dead child stays in the list until Run drops it, so 15 become 14 and a place is free.
    q->BBList.front()->m_boDeath = true;
    clock.Advance(101);
    q->Run();
    EXPECT_EQ(q->BBList.size(), 14u) << "the dead child is forgotten";
    EXPECT_EQ(q->Getm_TargetCret(), p) << "the hit step searched";
    q->MakeChildBee();
    EXPECT_EQ(Count(q, RM_HIT), 1) << "it breeds again";

    TProcessMessage zen;
    // The child is made when this message reaches Operate, so handing it over directly tests the
    // birth without waiting for the queue.
    zen.wIdent = RM_ZEN_BEE;
    q->setm_TargetCret(p);
    q->Operate(zen);
    ASSERT_EQ(q->BBList.size(), 15u);
    TBaseObject* bat = q->BBList.back();
    EXPECT_EQ(bat->m_sCharName, "Bat");
    EXPECT_EQ(bat->Getm_TargetCret(), p) << "the child takes the queen's target";

    auto* open = Burrow<TSpiderHouseMonster>(c, 116, 30, 20);
    auto* walled = Burrow<TSpiderHouseMonster>(c, 116, 40, 20);
    open->Operate(zen);
    walled->Operate(zen);
    ASSERT_EQ(open->BBList.size(), 1u);
    EXPECT_EQ(open->BBList[0]->m_nCurrY, 21) << "the cell below";
    EXPECT_TRUE(walled->BBList.empty()) << "a wall below: no child";
  });
}

TEST_F(BurrowFamiliesTest, TheBigHeartSpendsItsHitStepWithNobodyInRange) {
  OnWorld([&] {
    Cast c(m);
    auto* h = Burrow<TBigHeartMonster>(c, 115);
    h->m_RealboFixedHideMode = true;  // its area messages wait in its queue
    clock.Advance(101);
    EXPECT_TRUE(h->AttackTarget()) << "nobody proper in range";
    EXPECT_EQ(h->m_dwHitTick, static_cast<Tick>(clock.MonotonicMs()));
    EXPECT_EQ(Count(h, RM_HIT), 0);
    // The clock has not moved, so false here means that the call before used up the step although
    // it struck nobody.
    EXPECT_FALSE(h->AttackTarget()) << "the step is spent";
    // Exactly 16 cells off on both axes, the last distance in range; the next player is at 17 on
    // one axis.
    TBaseObject* p = c.Player(36, 4);
    TBaseObject* q = c.Player(37, 20);
    Cast::See(h, p);
    Cast::See(h, q);
    clock.Advance(101);
    EXPECT_TRUE(h->AttackTarget());
    EXPECT_EQ(Count(h, RM_HIT), 1) << "16 cells on both axes, 17 out";
  });
}

TEST_F(BurrowFamiliesTest, TheExplosionSpiderBlastsAfterSixtySecondsAndHurtsOnlyTheCellsAround) {
  OnWorld([&] {
    Cast c(m);
    auto* s = Burrow<TExplosionSpider>(c, 117);
    clock.Advance(59000);
    s->Run();
    EXPECT_GT(s->Abil().GetHP(), 0);
    // Brings the total to 60001 ms, just past the fuse.
    clock.Advance(1001);
    s->Run();
    EXPECT_LE(s->Abil().GetHP(), 0) << "60 s without a target: the blast";

    auto* b = Burrow<TExplosionSpider>(c, 117, 40, 40);
    b->Abil().m_WAbil.DC1 = b->Abil().m_WAbil.DC2 = 40;
    TBaseObject* near = c.Player(41, 41);
    TBaseObject* far = c.Player(42, 40);
    // Both players are made visible, so distance alone spares the far one.
    Cast::See(b, near);
    Cast::See(b, far);
    // Sets off the blast directly, without waiting for the fuse; it costs the spider its own life
    // too.
    b->sub_4A65C4();
    EXPECT_LE(b->Abil().GetHP(), 0);
    EXPECT_LT(near->Abil().GetHP(), 100);
    EXPECT_EQ(far->Abil().GetHP(), 100) << "two cells away";
  });
}

}  // namespace
}  // namespace quarn::test
