// Guards: whom they strike (PK levels, races, pets), their reach, carts,
// and the blow from behind the target with the guard back at its post.
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "monsters/CastleMons.h"
#include "monsters/GuardMons.h"
#include "monsters/MonsterTestKit.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

class GuardTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  template <class G = TSuperGuard>
  G* Guard(Cast& c, int race = 11) {
    auto* g = c.Fam<G>(race, 20, 20, CRET_GUARD);
    g->Abil().m_WAbil.DC1 = g->Abil().m_WAbil.DC2 = 10;
    // A guard looks for targets only while a player is in its view: an
    // onlooker of no PK level stands by, out of its reach.
    Cast::See(g, c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 5, 5));
    return g;
  }
  // One due step of the guard; its target after it.
  TBaseObject* Step(TSuperGuard* g) {
    clock.Advance(200);
    g->Run();
    return g->Getm_TargetCret();
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(GuardTest, PlayersByPkLevelAndMonstersByRace) {
  struct Row {
    const char* what;
    int type, race, pkPoints, dist;
    bool struck;
  };
  const Row rows[] = {
      {"player PK 1", CRET_PLAYER, 0, 100, 3, false},
      {"player PK 2", CRET_PLAYER, 0, 200, 3, true},
      {"player PK 2 at 8 cells", CRET_PLAYER, 0, 200, 8, true},
      {"player PK 2 at 9 cells", CRET_PLAYER, 0, 200, 9, false},
      {"animal 50", CRET_MON, 50, 0, 2, false},
      {"animal 51", CRET_MON, 51, 0, 2, false},
      {"animal 52", CRET_MON, 52, 0, 2, false},
      {"animal 53", CRET_MON, 53, 0, 2, false},
      {"monster 80", CRET_MON, 80, 0, 2, true},
      {"monster 80 at 8 cells", CRET_MON, 80, 0, 8, true},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* g = Guard(c);
      TBaseObject* x = c.Put(r.type, r.race, 20 + r.dist, 20);
      x->Abil().m_nPkPoint = r.pkPoints;
      Cast::See(g, x);
      EXPECT_EQ(Step(g) == x, r.struck) << r.what;
      if (r.struck) EXPECT_EQ(x->m_LastHiter, g) << r.what;
    });
  }
}

// With no player in its view a guard looks for no target and wakes nothing
// round it: it rests like the monsters there. A player coming into its view
// sets it to work and its grids awake.
TEST_F(GuardTest, WithNoPlayerInViewTheGuardRests) {
  OnWorld([&] {
    Cast c(m);
    auto* g = c.Fam<TSuperGuard>(11, 20, 20, CRET_GUARD);
    TMonster* mon = c.Mon(23, 20);
    Cast::See(g, mon);
    EXPECT_EQ(Step(g), nullptr) << "nobody to guard";
    g->SearchViewRangeNew(0);
    EXPECT_FALSE(m->GridActive(20, 20)) << "its grids stay asleep";
    EXPECT_FALSE(MonManageOf(m)->InRunList(mon)) << "the monster beside it is not woken";
    KitPlayer* p = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 12, 20);
    Cast::See(g, p);
    EXPECT_EQ(Step(g), mon);
    clock.Advance(3000);
    g->SearchViewRangeNew(0);
    EXPECT_TRUE(m->GridActive(20, 20));
    EXPECT_TRUE(MonManageOf(m)->InRunList(mon));
    MonManageOf(m)->delMon(mon);
  });
}

// A posted monster (the guard list's, a script's: the placeholder entry)
// that sleeps wants no ticks of its map: the world thread may rest. Woken,
// it does; a spawn entry's monster does until the surplus release.
TEST_F(GuardTest, APostedMonsterAsleepLetsItsMapRest) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TBaseObject* posted = mm.RegenMonsterByName(20, 20, "Mon", false, 0, nullptr);
    ASSERT_NE(posted, nullptr);
    ASSERT_FALSE(mm.InRunList(posted));
    EXPECT_EQ(sub.EnvirObjectCount(m), 1) << "still on the map";
    EXPECT_EQ(sub.EnvirAwakeCount(m), 0) << "asleep: the map may rest";
    mm.AddRunMon(posted);
    EXPECT_EQ(sub.EnvirAwakeCount(m), 1);
    mm.delMon(posted);
    EXPECT_EQ(sub.EnvirAwakeCount(m), 0);
    TMonGenInfo* entry = AddEntry(mm, "Mon", 80, 1, 30, 30, 0);
    TBaseObject* spawned = mm.RegenMonsterByName(30, 30, "Mon", false, 0, nullptr);
    ASSERT_NE(spawned, nullptr);
    mm.delMonGen(spawned);
    entry->CertList.push_back(spawned);
    spawned->m_MonGen = entry;
    EXPECT_EQ(sub.EnvirAwakeCount(m), 1) << "a spawn entry's monster keeps it awake";
  });
}

TEST_F(GuardTest, PetsByTheSettingAndTheGuardKind) {
  struct Row {
    const char* what;
    bool superGuard, canAttackSlave, petTargetsGuard;
    bool struck;
  };
  const Row rows[] = {
      {"super guard, setting off", true, false, false, false},
      {"pet guard, setting off, pet on it", false, false, true, false},
      {"super guard, setting on", true, true, false, true},
      {"pet guard, setting on", false, true, false, false},
      {"pet guard, setting on, pet on it", false, true, true, true},
  };
  for (const Row& r : rows) {
    g_DataConfig.Modify([&](TGameConfig& c) { c.boGuardCanAttackSlave = r.canAttackSlave; });
    OnWorld([&] {
      Cast c(m);
      TSuperGuard* g = r.superGuard ? Guard(c) : Guard<TPetSuperGuard>(c, 12);
      KitPlayer* owner = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 30, 30);
      TMonster* pet = c.Mon(22, 20);
      pet->m_Master = owner;
      if (r.petTargetsGuard) pet->setm_TargetCret(g);
      Cast::See(g, pet);
      EXPECT_EQ(Step(g) == pet, r.struck) << r.what;
      if (!r.canAttackSlave) EXPECT_FALSE(g->m_VisibleActors.ContainsKey(pet->m_sUserID)) << "left out of its view";
    });
  }
}

// A creature in stone mode cannot be attacked: a castle wall outside a war,
// an open castle gate, a monster of stone. The guard passes it over for a
// real target in reach (met later in its scan) and never strikes it.
TEST_F(GuardTest, CreaturesInStoneModeArePassedOver) {
  struct Row {
    const char* what;
    int race;
  };
  const Row rows[] = {
      {"castle wall outside a war", 111},
      {"open castle gate", 110},
      {"monster of stone", 80},
  };
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* g = Guard(c);
      TBaseObject* red = c.Put(CRET_PLAYER, RC_PLAYOBJECT, 25, 20);
      red->Abil().m_nPkPoint = 200;
      TBaseObject* stone = nullptr;
      if (r.race == 111) {
        stone = c.Put<TWallStructure>(CRET_MON, r.race, 22, 21);
        stone->m_boStoneMode = true;
      } else if (r.race == 110) {
        auto* gate = c.Put<TCastleDoor>(CRET_MON, r.race, 22, 21);
        gate->Open();
        stone = gate;
      } else {
        stone = c.Mon(22, 21);
        stone->m_boStoneMode = true;
      }
      stone->Abil().m_WAbil.MaxHP = stone->Abil().m_WAbil.HP = 600;
      Cast::See(g, red);
      Cast::See(g, stone);  // the later entry: met first
      EXPECT_EQ(Step(g), red) << r.what;
      EXPECT_EQ(Step(g), red) << r.what;
      EXPECT_EQ(stone->Abil().m_WAbil.HP, 600) << r.what;
      EXPECT_EQ(stone->m_LastHiter, nullptr) << r.what;
    });
  }
}

// A target that turns to stone (a castle wall when a war ends) is let go;
// without another target the guard strikes nothing.
TEST_F(GuardTest, ATargetThatTurnsToStoneIsLetGo) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Guard(c);
    auto* wall = c.Put<TWallStructure>(CRET_MON, 111, 22, 20);
    wall->Abil().m_WAbil.MaxHP = wall->Abil().m_WAbil.HP = 600;
    Cast::See(g, wall);
    ASSERT_EQ(Step(g), wall) << "no stone mode while a war is on";
    const auto hp = wall->Abil().m_WAbil.HP;
    EXPECT_LT(hp, 600);
    wall->m_boStoneMode = true;
    EXPECT_EQ(Step(g), nullptr);
    EXPECT_EQ(Step(g), nullptr);
    EXPECT_EQ(wall->Abil().m_WAbil.HP, hp);
  });
}

TEST_F(GuardTest, ATargetOutOfReachIsDroppedAndACartIsNeverStruck) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Guard(c);
    TMonster* mon = c.Mon(25, 20);
    Cast::See(g, mon);
    ASSERT_EQ(Step(g), mon);
    c.Move(mon, 29, 20);
    EXPECT_EQ(Step(g), nullptr) << "9 cells";
    TMonster* cart = c.Mon(22, 20);
    cart->m_btCarType = 1;
    g->setm_TargetCret(cart);
    clock.Advance(200);
    EXPECT_FALSE(g->AttackTarget());
    EXPECT_EQ(g->Getm_TargetCret(), nullptr);
    EXPECT_EQ(cart->m_LastHiter, nullptr);
  });
}

TEST_F(GuardTest, TheBlowComesFromBehindTheTargetAndTheGuardStaysAtItsPost) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Guard(c);
    g->m_btDirection = 4;
    TMonster* mon = c.Mon(25, 20);
    mon->m_btDirection = 6;  // facing the guard: behind it lies (26,20)
    mon->m_ExpHitter = g;
    g->setm_TargetCret(mon);
    // Hidden, its area messages stay in its own queue for the test to read.
    g->m_RealboFixedHideMode = true;
    DrainQueue(g);
    clock.Advance(200);
    EXPECT_TRUE(g->AttackTarget());
    EXPECT_EQ(g->m_nCurrX, 20);
    EXPECT_EQ(g->m_nCurrY, 20);
    EXPECT_EQ(g->m_btDirection, 4) << "turned back";
    EXPECT_EQ(m->GetMovingObject(20, 20, true), g) << "the map never saw it leave";
    EXPECT_EQ(m->GetMovingObject(26, 20, true), nullptr);
    EXPECT_EQ(mon->m_LastHiter, g);
    EXPECT_EQ(mon->m_ExpHitter, nullptr);
    const auto hits = OfIdent(DrainQueue(g), RM_HIT);
    ASSERT_FALSE(hits.empty());
    TMsgHitRcd rcd;
    GetMsgHitRcd(rcd, g->m_sUserID, 6, 26, 20, 0, "");
    const std::string bytes = rcd.ToBytes();
    EXPECT_EQ(hits.front().s, EncodeBuffer(bytes.data(), bytes.size())) << "shown from (26,20), facing it";
    EXPECT_TRUE(g->AttackTarget()) << "hit not due: still busy";
  });
}

}  // namespace
}  // namespace quarn::test
