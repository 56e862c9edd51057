// Spider, gas, poison, magic-strike, fire and pulling monsters: who the
// spit and the double blow reach, when the scorpion's lightning strikes and
// heals, the gecko's fires, the poisoner's area strike, the moth that
// uncovers, the Khazard's pull, the green poison, the fireball and its
// delayed hit, and the bonfire's cross.
#include <chrono>
#include <limits>
#include <map>
#include <thread>

#include "engine/MsgWorkers.h"
#include "monsters/FireMons.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/SpiderGasMons.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// A buff table that remembers the poisons put on its carrier.
class PoisonBuffs : public ICreatureBuff {
 public:
  // The counter is the test's own int: SetBuff takes the table over as a unique_ptr, so the test
  // reads the number of adds from outside. The int must stay alive for as long as AddBuff can be
  // called.
  explicit PoisonBuffs(int* adds) : m_adds(adds) {}
  void Run() override {}
  void DelBuff(std::int32_t id) override { m_secs.erase(id); }
  bool DelBuffEx(std::int32_t id, bool) override { return m_secs.erase(id) > 0; }
  bool FindBuff(std::int32_t id) const override { return m_secs.count(id) > 0; }
  // A second add of the same id overwrites the time and leaves one entry in the map, so only the
  // counter shows that a monster poisoned twice.
  bool AddBuff(std::int32_t id, std::int64_t n) override {
    m_secs[id] = n;
    ++*m_adds;
    return true;
  }
  std::int64_t BuffRunTime(std::int32_t id) const override {
    auto it = m_secs.find(id);
    return it == m_secs.end() ? 0 : it->second;
  }

 private:
  std::map<std::int32_t, std::int64_t> m_secs;
  int* m_adds;
};

class StrikeFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 60, 60);
  }
  void TearDown() override {
    OnWorld([&] {
      if (travel) travel->Free();
    });
    MonWorld::TearDown();
  }
  // DC1 equals DC2 and MC1 equals MC2, so the two ends of each range leave no spread. The hit
  // point of 200 is far above the speed points the tests set, so a blow lands unless a test lowers
  // it, as the double-blow test does with 5.
  template <class T>
  T* Striker(Cast& c, int race, int x = 20, int y = 20) {
    auto* s = c.Fam<T>(race, x, y);
    s->Abil().m_WAbil.DC1 = s->Abil().m_WAbil.DC2 = 20;
    s->Abil().m_WAbil.MC1 = s->Abil().m_WAbil.MC2 = 20;
    s->Abil().m_btHitPoint = 200;
    return s;
  }
  // Counts on a player entering with 100 HP; exactly 100 means untouched. A test that wounds the
  // same player twice has to set the HP back to 100 in between, or the first wound would pass for
  // the second.
  static bool Hurt(TBaseObject* o) { return o->Abil().GetHP() < 100; }
  TEnvirnoment* m = nullptr;
  std::unique_ptr<TravelMaps> travel;
};

TEST_F(StrikeFamiliesTest, TheNewSpidersSpitLikeTheSpitterButAreNoAnimals) {
  OnWorld([&] {
    Cast c(m);
    auto* hi = Striker<THighRiskSpider>(c, 118);
    auto* big = Striker<TBigPoisionSpider>(c, 119, 40, 20);
    EXPECT_FALSE(hi->m_boAnimal);
    EXPECT_FALSE(hi->m_boUsePoison);
    EXPECT_FALSE(big->m_boAnimal);
    EXPECT_TRUE(big->m_boUsePoison);
    for (TSpitSpider* s : {static_cast<TSpitSpider*>(hi), static_cast<TSpitSpider*>(big)}) {
      const int x = s->m_nCurrX, y = s->m_nCurrY;
      TBaseObject* e1 = c.Player(x + 1, y);
      TBaseObject* e2 = c.Player(x + 2, y);
      TBaseObject* e3 = c.Player(x + 3, y);
      TBaseObject* n1 = c.Player(x, y - 1);
      s->SpitAttack(2);  // east
      EXPECT_TRUE(Hurt(e1) && Hurt(e2)) << s->m_wRaceServer;
      EXPECT_FALSE(Hurt(e3) || Hurt(n1)) << s->m_wRaceServer;
    }
  });
}

TEST_F(StrikeFamiliesTest, TheDoubleBlowReachesTheTwoCellsAheadEachWithItsOwnRoll) {
  OnWorld([&] {
    Cast c(m);
    auto* d = Striker<TDoubleCriticalMonster>(c, 130);
    EXPECT_FALSE(d->m_boAnimal);
    d->Abil().m_btHitPoint = 5;
    TBaseObject* e1 = c.Player(21, 20);
    TBaseObject* e2 = c.Player(22, 20);
    TBaseObject* e3 = c.Player(23, 20);
    TBaseObject* s1 = c.Player(20, 21);
    TBaseObject* ne = c.Player(21, 19);
    // The speed point is the range of the roll. Giving the two targets 10 and 11 lets the script
    // tell the rolls apart: range 10 draws 0, and 0 < 5 hits; range 11 draws 10, and 10 >= 5
    // misses.
    e1->Abil().m_btSpeedPoint = 10;
    e2->Abil().m_btSpeedPoint = 11;
    {
      // The first cell's roll falls below the hit point, the second's not.
      ScriptedDraws draws([](std::int32_t n) { return n == 10 ? 0 : n == 11 ? 10 : -1; });
      d->DoubleAttack(2);
    }
    EXPECT_TRUE(Hurt(e1));
    EXPECT_FALSE(Hurt(e2)) << "its own roll missed";
    e2->Abil().m_btSpeedPoint = 10;
    ScriptedDraws draws(10, 0);
    d->DoubleAttack(2);
    EXPECT_TRUE(Hurt(e2));
    EXPECT_FALSE(Hurt(e3) || Hurt(s1) || Hurt(ne)) << "nobody off the two cells east";
    // The attack reaches two cells along a line, not a knight's move.
    d->setm_TargetCret(e2);
    clock.Advance(200);
    EXPECT_TRUE(d->AttackTarget());
    d->setm_TargetCret(ne);
    clock.Advance(200);
    EXPECT_TRUE(d->AttackTarget());
    // (22,21) is two cells across and one down, on none of the eight directions. The attack is
    // refused and the target's cell becomes the place to walk to, hence m_nTargetX 22.
    TBaseObject* knight = c.Player(22, 21);
    d->setm_TargetCret(knight);
    clock.Advance(200);
    EXPECT_FALSE(d->AttackTarget());
    EXPECT_EQ(d->m_nTargetX, 22);
  });
}

TEST_F(StrikeFamiliesTest, TheScorpionsLightningComesAtTwoCellsOrWhenWoundedAndHealsByItsManaByte) {
  // The scorpion stands at x = 20 with a maximum of 100 HP, so hp is also its percentage and tx -
  // 20 the distance. lightning is judged by the heal, which is why the row with 256 mana, whose
  // low byte is 0, expects false there although its target is struck.
  struct Row {
    const char* what;
    int hp, tx, mp;
    bool lightning, struck;
  };
  const Row rows[] = {
      {"half HP, adjacent: melee only", 50, 21, 1, false, true},
      {"49 %, adjacent: lightning", 49, 21, 1, true, true},
      {"60 %, two cells: lightning", 60, 22, 1, true, true},
      {"49 %, mana low byte 0: strikes, heals nothing", 49, 21, 256, false, true},
      {"49 %, three cells: nothing", 49, 23, 1, false, false},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* s = Striker<TElectronicScolpionMon>(c, 200);
      s->Abil().m_WAbil.MaxHP = 100;
      s->Abil().m_WAbil.HP = r.hp;
      s->Abil().m_WAbil.MP = r.mp;
      TBaseObject* p = c.Player(r.tx, 20);
      Cast::See(s, p);
      s->setm_TargetCret(p);
      clock.Advance(200);
      s->Run();
      // Loss and gain are compared, not fixed numbers: with a loss of 20, a scorpion that began at
      // 49 must end at 69 or more. loss > 0 is asked as well, since after a miss 0 >= 0 would pass
      // for lightning.
      const std::int64_t loss = 100 - p->Abil().GetHP(), gain = s->Abil().GetHP() - r.hp;
      EXPECT_EQ(loss > 0, r.struck) << r.what;
      // The lightning heals by the damage / the mana's low byte (1 here);
      // a melee blow heals nothing.
      EXPECT_EQ(loss > 0 && gain >= loss, r.lightning) << r.what << ": loss " << loss << ", gain " << gain;
    });
  }
  // LightingAttack is called directly here, without Run's choice of attack. Starting at the full
  // 100 HP shows that the heal is not cut at MaxHP; the division is whole, so a damage of 21 with
  // a mana of 2 gives 10.
  OnWorld([&] {
    Cast c(m);
    auto* s = Striker<TElectronicScolpionMon>(c, 200);
    s->Abil().m_WAbil.MaxHP = 100;
    s->Abil().m_WAbil.HP = 100;
    s->Abil().m_WAbil.MP = 2;
    TBaseObject* p = c.Player(22, 20);
    s->setm_TargetCret(p);
    s->LightingAttack(2);
    EXPECT_EQ(s->Abil().GetHP() - 100, (100 - p->Abil().GetHP()) / 2) << "above its maximum HP, by damage / 2";
    // One point below the largest 64-bit value, where a heal of 2 or more would overflow if simply
    // added. The target gets its 100 HP back for the second strike.
    s->Abil().m_WAbil.HP = std::numeric_limits<std::int64_t>::max() - 1;
    p->Abil().m_WAbil.HP = 100;
    s->LightingAttack(2);
    EXPECT_EQ(s->Abil().GetHP(), std::numeric_limits<std::int64_t>::max()) << "saturates";
  });
}

TEST_F(StrikeFamiliesTest, TheGeckoLightsOnlyFreeCellsOnItsFireBurst) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Striker<TFireGeckoMonster>(c, 139);
    TBaseObject* p = c.Player(21, 20);
    g->setm_TargetCret(p);
    // The burst covers the gecko's own cell (20,20) and its four straight neighbours. One of them,
    // (20,19), is on fire beforehand, so the burst may add four events; with this one that makes
    // the 5 counted below.
    auto* burning = new TEvent(m, 20, 19, 5, 60000, true, 0, 0, 0, -1);
    m->EventManage->AddEvent(burning);
    {
      ScriptedDraws draws(10, 0);  // the burst
      clock.Advance(200);
      EXPECT_TRUE(g->AttackTarget());
    }
    EXPECT_EQ(m->GetEvent(20, 19), burning) << "the burning cell keeps its event";
    for (auto [x, y] : {std::pair{20, 20}, {19, 20}, {21, 20}, {20, 21}})
      EXPECT_NE(m->GetEvent(x, y), nullptr) << x << "," << y;
    EXPECT_EQ(m->EventManage->EventCount(), 5);
    EXPECT_FALSE(Hurt(p)) << "the burst itself strikes nobody";
    clock.Advance(50);
    EXPECT_TRUE(g->AttackTarget()) << "adjacent: true while the hit time runs";
    p->Abil().m_WAbil.HP = 100;
    int adds = 0;
    p->SetBuff(std::make_unique<PoisonBuffs>(&adds));
    ScriptedDraws draws([](std::int32_t n) { return n == 10 ? 3 : n == 5 ? 0 : -1; });
    clock.Advance(200);
    EXPECT_TRUE(g->AttackTarget());
    EXPECT_EQ(adds, 1) << "melee, and the one in five poisons";
  });
}

TEST_F(StrikeFamiliesTest, ThePoisonerKeepsItsDistanceAndStrikesAroundAPoisonedTarget) {
  OnWorld([&] {
    Cast c(m);
    auto* pm = Striker<TPoisonMonster>(c, 124);
    pm->m_RealboFixedHideMode = true;  // its area messages wait in its queue
    TBaseObject* p = c.Player(24, 20);
    TBaseObject* near1 = c.Player(25, 21);
    TBaseObject* near2 = c.Player(26, 20);
    TBaseObject* far = c.Player(27, 20);
    pm->setm_TargetCret(p);
    int adds = 0;
    p->SetBuff(std::make_unique<PoisonBuffs>(&adds));
    clock.Advance(200);
    EXPECT_TRUE(pm->AttackTarget());
    EXPECT_EQ(adds, 1) << "not poisoned yet: green poison";
    EXPECT_EQ(OfIdent(DrainQueue(pm), RM_HIT).size(), 1u);
    for (TBaseObject* o : {p, near1, near2, far}) DrainQueue(o);
    // PoisonBuffs only notes a poison in its own map. The status time is set by hand so that the
    // monster finds its target poisoned and goes over to the area strike.
    p->m_wStatusTimeArr[POISON_DECHEALTH] = 5000;
    clock.Advance(200);
    EXPECT_TRUE(pm->AttackTarget());
    for (TBaseObject* o : {p, near1, near2})
      EXPECT_EQ(OfIdent(DrainQueue(o), RM_MAGSTRUCK).size(), 1u) << o->m_nCurrX << "," << o->m_nCurrY;
    EXPECT_TRUE(OfIdent(DrainQueue(far), RM_MAGSTRUCK).empty()) << "three cells from the target";
    const auto hits = OfIdent(DrainQueue(pm), RM_HIT);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FALSE(hits[0].s.empty()) << "the hit record travels with it";
    // Too close: it backs off; in between: it stays.
    c.Move(p, 22, 20);
    clock.Advance(200);
    EXPECT_FALSE(pm->AttackTarget());
    EXPECT_EQ(pm->m_nTargetX, 19) << "the cell behind it, facing east";
    c.Move(p, 28, 20);
    clock.Advance(200);
    EXPECT_FALSE(pm->AttackTarget());
    EXPECT_EQ(pm->m_nTargetX, 28) << "eight cells: it walks up";
  });
}

TEST_F(StrikeFamiliesTest, AGasMothUncoversAHiddenPlayerOnDrawZero) {
  for (int draw : {0, 1, 2}) {
    OnWorld([&] {
      Cast c(m);
      auto* g = Striker<TGasMothMonster>(c, 105);
      EXPECT_EQ(g->m_nViewRange, 7);
      TBaseObject* p = c.Player(21, 20);
      p->m_boHideMode = true;
      p->m_wStatusTimeArr[STATE_TRANSPARENT] = 60000;
      ScriptedDraws draws(3, draw);
      EXPECT_EQ(g->sub_4A9C78(2), p);
      EXPECT_EQ(p->m_wStatusTimeArr[STATE_TRANSPARENT], draw == 0 ? 1 : 60000) << draw;
    });
  }
  OnWorld([&] {
    Cast c(m);
    auto* g = Striker<TGasMothMonster>(c, 105);
    TBaseObject* hidden = c.Player(23, 20);
    TBaseObject* seen = c.Player(26, 20);
    hidden->m_boHideMode = true;
    Cast::See(g, seen);
    Cast::See(g, hidden);
    clock.Advance(8001);
    g->Run();
    EXPECT_EQ(g->Getm_TargetCret(), hidden) << "the nearest, hidden or not";
  });
}

TEST_F(StrikeFamiliesTest, TheIceGuardStrikesByMagicOneTimeInEight) {
  for (int draw : {0, 1}) {
    OnWorld([&] {
      Cast c(m);
      auto* g = Striker<TIceGuard>(c, 123);
      g->m_RealboFixedHideMode = true;  // its area messages wait in its queue
      EXPECT_EQ(g->m_nMagicRate, 8);
      TBaseObject* p = c.Player(21, 20);
      g->setm_TargetCret(p);
      // The draw runs over m_nMagicRate = 8: 0 is the magic strike, and 1 stands here for the
      // seven other results, which strike by an ordinary blow. Both hurt the player, so the hit
      // record has to tell them apart.
      ScriptedDraws draws(8, draw);
      clock.Advance(200);
      EXPECT_TRUE(g->AttackTarget());
      EXPECT_TRUE(Hurt(p)) << draw;
      const auto hits = OfIdent(DrainQueue(g), RM_HIT);
      ASSERT_EQ(hits.size(), 1u);
      const bool named = hits[0].s == EncodedHitRcd(*g, p->m_sUserID);
      EXPECT_EQ(named, draw == 0) << "only the magic strike names its target in the hit record";
    });
  }
}

TEST_F(StrikeFamiliesTest, TheKhazardPullsOnHalfTheTicksAtFullHpAndOnEveryTickAtHalf) {
  travel = std::make_unique<TravelMaps>(t);
  TEnvirnoment* r = travel->Add("R", OpenMapRows(60, 60));
  // hp is the target's HP out of 100, coin the scripted draw in range 2. A coin of 0 pulls at full
  // HP; with a coin of 1 the pull depends on the HP alone, and 50 pulls while 51 does not, so half
  // itself is included.
  struct Row {
    int hp, coin;
    bool pulled;
  };
  const Row rows[] = {{100, 0, true}, {100, 1, false}, {50, 1, true}, {51, 1, false}};
  for (const Row& row : rows) {
    OnWorld([&] {
      Cast c(r);
      auto* k = c.Fam<TKhazard>(206, 20, 20);
      k->m_btDirection = 3;  // down-right, towards the target
      TBaseObject* p = c.Player(22, 22);
      p->Abil().m_WAbil.HP = row.hp;
      k->setm_TargetCret(p);
      // The coin, and a poison roll that misses.
      ScriptedDraws draws([&](std::int32_t n) { return n == 2 ? row.coin : n >= 70 ? 69 : -1; });
      clock.Advance(10);
      k->Run();
      const bool pulled = p->m_nCurrX == 21 && p->m_nCurrY == 21;
      EXPECT_EQ(pulled, row.pulled) << row.hp << " HP, coin " << row.coin;
    });
  }
}

TEST_F(StrikeFamiliesTest, TheGreenMonsterNeverStacksItsPoison) {
  OnWorld([&] {
    Cast c(m);
    auto* g = c.Fam<TGreenMonster>(208, 20, 20);
    TBaseObject* p = c.Player(21, 21);
    int adds = 0;
    p->SetBuff(std::make_unique<PoisonBuffs>(&adds));
    g->setm_TargetCret(p);
    ScriptedDraws draws([](std::int32_t n) { return n >= 70 ? 0 : -1; });
    for (int i = 0; i < 5; ++i) {
      clock.Advance(10);
      g->Run();
    }
    EXPECT_EQ(adds, 1) << "one green poison while it runs";
    // Beside it in a straight line, no longer diagonal. The poison is taken off before the next
    // run, else the count would stay at 1 for the other reason and prove nothing about the place.
    c.Move(p, 21, 20);
    p->Buff()->DelBuff(POISON_DECHEALTH);
    clock.Advance(10);
    g->Run();
    EXPECT_EQ(adds, 1) << "only diagonally next to it";
  });
}

TEST_F(StrikeFamiliesTest, ABonfireStandingStillKeepsNineFires) {
  OnWorld([&] {
    Cast c(m);
    auto* f = c.Fam<TFireMonster>(214, 20, 20);
    f->m_nWalkSpeed = 1000000;  // it stands still
    // Four runs over the same cells: the centre and two cells along each of four arms make 1 + 4 *
    // 2 = 9, and a cell already burning gets no second fire.
    for (int i = 0; i < 4; ++i) {
      clock.Advance(100);
      f->Run();
    }
    EXPECT_EQ(m->EventManage->EventCount(), 9);
    for (auto [dx, dy] : {std::pair{0, 0}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}, {1, 0}})
      EXPECT_NE(m->GetEvent(20 + dx, 20 + dy), nullptr) << dx << "," << dy;
    EXPECT_EQ(m->GetEvent(21, 21), nullptr) << "no diagonal";
  });
}

// The fireball's delayed hit comes back through the delayed-message workers.
class FireballTest : public StrikeFamiliesTest {
 protected:
  void SetUp() override {
    StrikeFamiliesTest::SetUp();
    StartMsgWorkers();
  }
  void TearDown() override {
    StopMsgWorkers();
    StrikeFamiliesTest::TearDown();
  }
  // The fireball's own queue handled until its delayed hit came back.
  bool DelayedHitLanded(TFireBallMonster* f, TBaseObject* target) {
    // The clock is already past the delay, but the workers run in real time, so this polls: up to
    // 2500 rounds with 2 ms between them, at least five seconds in all. It ends on the first round
    // in which the delayed hit was handled.
    for (int i = 0; i < 2500; ++i) {
      bool landed = false, back = false;
      OnWorld([&] {
        TProcessMessage msg;
        bool other = false;
        // Takes messages off the fireball's queue until it is empty; others are dropped. Operate
        // carries out the hit at once, so the target's queue read after it shows whether it
        // landed.
        while (f->Msg().GetMessage(msg, 1, other)) {
          if (msg.wIdent != RM_DELAYMAGIC) continue;
          back = true;
          f->Operate(msg);
        }
        landed = !OfIdent(DrainQueue(target), RM_MAGSTRUCK).empty();
      });
      if (back) return landed;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Without the failure, a hit that never came back would look like one that missed, and the row
    // expecting a miss would pass.
    ADD_FAILURE() << "the delayed hit never came back";
    return false;
  }
};

TEST_F(FireballTest, TheFireballHurtsTheOneInFrontAndItsDelayedHitMissesATargetThatMovedAway) {
  struct Row {
    bool noCheck;
    int moveTo;
    bool lands;
  };
  // The hit was aimed at x = 26. A target still there is struck; one moved three cells to 29
  // escapes, unless boMagNoCheckxy turns the check of the place off.
  const Row rows[] = {{false, 26, true}, {false, 29, false}, {true, 29, true}};
  for (const Row& row : rows) {
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.boMagNoCheckxy = row.noCheck; });
    // The cast has to live through several OnWorld calls and the wait between them, so it is kept
    // out here but made and released on the world thread.
    std::unique_ptr<Cast> c;
    TFireBallMonster* f = nullptr;
    TBaseObject *front = nullptr, *target = nullptr;
    OnWorld([&] {
      c = std::make_unique<Cast>(m);
      f = c->Fam<TFireBallMonster>(215, 20, 20);
      f->Abil().m_WAbil.MC1 = f->Abil().m_WAbil.MC2 = 30;
      f->m_btDirection = 2;
      front = c->Player(21, 20);
      target = c->Player(26, 20);
      f->setm_TargetCret(target);
      f->m_nTargetX = 26;
      f->m_nTargetY = 20;
      f->m_dwSpellTick = 0;
      clock.Advance(200);
      f->Run();
      EXPECT_TRUE(Hurt(front)) << "the one in front";
      EXPECT_FALSE(Hurt(target));
      c->Move(target, row.moveTo, 20);
    });
    clock.Advance(601);
    EXPECT_EQ(DelayedHitLanded(f, target), row.lands) << row.noCheck << " " << row.moveTo;
    OnWorld([&] { c.reset(); });
  }
}

}  // namespace
}  // namespace quarn::test
