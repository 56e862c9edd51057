// The eidolon: its ranges, bolts, master bonus, rest mode, following its
// master between maps and the records its viewers get.
#include <cstring>

#include "foundation/records/CharMagicSpell.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "monsters/EidolonMon.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

// Monsters, queues and settings that belong to the running world are touched inside OnWorld, while
// maps are added from the test body. A test that needs more than the default map M fills travel
// itself; otherwise it stays null.
class EidolonTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 60, 60);
  }
  void TearDown() override {
    // The extra maps are freed through OnWorld, and before the base TearDown, because the call
    // still needs the world that MonWorld set up.
    OnWorld([&] {
      if (travel) travel->Free();
    });
    MonWorld::TearDown();
  }
  TEidolonMonster* Eidolon(Cast& c, int x, int y) {
    auto* e = c.Fam<TEidolonMonster>(99, x, y);
    // Lower and upper DC are equal, so the tests below can compare the damage of separate bolts
    // exactly.
    e->Abil().m_WAbil.DC1 = e->Abil().m_WAbil.DC2 = 30;
    return e;
  }
  TEnvirnoment* m = nullptr;
  std::unique_ptr<TravelMaps> travel;
};

TEST_F(EidolonTest, ItApproachesAtEightCellsStrikesAtSevenAndDropsAtThirteen) {
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    TBaseObject* p = c.Player(28, 20);
    e->setm_TargetCret(p);
    clock.Advance(200);
    // 28 - 20 = 8 cells, one too far to strike: AttackTarget returns false but still sets the goal
    // to walk to.
    EXPECT_TRUE(e->IsNeedGotoXY());
    EXPECT_FALSE(e->AttackTarget());
    EXPECT_EQ(e->m_nTargetX, 28) << "its cell becomes the goal";
    c.Move(p, 27, 20);
    clock.Advance(200);
    EXPECT_FALSE(e->IsNeedGotoXY());
    EXPECT_TRUE(e->AttackTarget());
    // At 27 - 20 = 7 cells the strike goes out, and the goal is back at -1, so no walk is left
    // over from the earlier approach.
    EXPECT_EQ(e->m_nTargetX, -1);
    EXPECT_EQ(OfIdent(DrainQueue(e), RM_SPELL).size(), 1u);

    c.Move(p, 33, 20);
    clock.Advance(200);
    e->Run();  // the first step: it rises
    EXPECT_FALSE(e->m_RealboFixedHideMode);
    EXPECT_EQ(e->Getm_TargetCret(), nullptr) << "13 cells: given up";
  });
}

TEST_F(EidolonTest, OneBoltInTenIsAPowerBoltOfTheSameDamage) {
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    TBaseObject* p = c.Player(22, 20);
    TEidolonMonster::TBolt normal, power;
    {
      // A draw of 1 out of 10 gives the normal bolt, a draw of 0 the power bolt. Each script has
      // its own block, so the first is gone before the second begins.
      ScriptedDraws d(10, 1);
      normal = e->ChooseBolt(p);
    }
    {
      ScriptedDraws d(10, 0);
      power = e->ChooseBolt(p);
    }
    EXPECT_EQ(normal.effect, 100);
    EXPECT_EQ(normal.magicId, 109956);
    EXPECT_EQ(power.effect, 101);
    EXPECT_EQ(power.magicId, 12172);
    EXPECT_GT(normal.damage, 0);
    EXPECT_EQ(power.damage, normal.damage) << "multiplier 100";
    // A rate of 0 makes every bolt a power bolt; the multiplier scales it.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nAngelDamageRate = 0;
      c.nAngelPowermultiple = 150;
    });
    // No draws are scripted here: with a rate of 0 the outcome must not depend on them. The
    // expected damage is 150 percent with a half rounded up, so 31 would give (93 + 1) / 2 = 47.
    for (int i = 0; i < 5; ++i) {
      const auto b = e->ChooseBolt(p);
      EXPECT_EQ(b.effect, 101);
      EXPECT_EQ(b.damage, (normal.damage * 3 + 1) / 2);
    }
  });
}

TEST_F(EidolonTest, BoltsLandAfterTheirFlight) {
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    TBaseObject* straight = c.Player(23, 20);
    TBaseObject* diagonal = c.Player(22, 22);
    // The delay does not follow the longer axis alone, since the diagonal target is nearer by that
    // measure yet is hit later. Both values fit 600 + 20 * (dx + dy): 3 + 0 gives 660 and 2 + 2
    // gives 680.
    EXPECT_EQ(TEidolonMonster::BoltDelay(*e, *straight), 660u);
    EXPECT_EQ(TEidolonMonster::BoltDelay(*e, *diagonal), 680u);
  });
}

TEST_F(EidolonTest, ItsDcGrowsWithItsMastersSc) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nAngelDcEx = 50; });
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 21, 21);
    master->Abil().m_WAbil.SC1 = 20;
    master->Abil().m_WAbil.SC2 = 41;
    // The first recalculation, without a master, fixes the baseline, so that lo and hi differ from
    // the later values by the master's share only.
    e->RecalcAbilitys(true);
    const std::int64_t lo = e->Abil().m_WAbil.DC1, hi = e->Abil().m_WAbil.DC2;
    e->m_Master = master;
    e->RecalcAbilitys(true);
    // At 50 percent, SC1 of 20 adds 10, and SC2 of 41 adds 20, the half being dropped.
    EXPECT_EQ(e->Abil().m_WAbil.DC1, lo + 10);
    EXPECT_EQ(e->Abil().m_WAbil.DC2, hi + 20);
  });
}

TEST_F(EidolonTest, ByDefaultItTakesItsMastersTarget) {
  EXPECT_TRUE(TGameConfig{}.boAngleTogetherAttack) << "the settings store's default";
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 21, 21);
    BindPet(e, master, 2);
    TMonster* foe = c.Mon(24, 20);
    master->setm_TargetCret(foe);
    clock.Advance(200);
    e->Run();
    // Only the master was given the foe, so the eidolon can have it from nowhere else.
    EXPECT_EQ(e->Getm_TargetCret(), foe);
  });
}

TEST_F(EidolonTest, InRestModeItNeitherAttacksNorFollows) {
  travel = std::make_unique<TravelMaps>(t);
  TEnvirnoment* r = travel->Add("R", OpenMapRows(60, 60));
  OnWorld([&] {
    Cast c(r);
    auto* e = Eidolon(c, 20, 20);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 45, 20);
    BindPet(e, master, 4);
    // Several runs are made because the first step may only make it rise, which would hide a
    // wrongly made jump.
    for (int i = 0; i < 3; ++i) {
      clock.Advance(200);
      e->Run();
    }
    EXPECT_TRUE(e->m_boNoAttackMode);
    EXPECT_EQ(e->m_nCurrX, 20) << "no jump to a master 25 cells away";
    // Bound with 4 it rested; the value 2 ends that on the next Run, and the 45 - 20 = 25 cells
    // then trigger the jump.
    master->m_btSlaveRelax = 2;
    clock.Advance(200);
    e->Run();
    EXPECT_FALSE(e->m_boNoAttackMode);
    EXPECT_LE(std::abs(e->m_nCurrX - 45), 1) << "more than 20 cells behind: it jumps to its master";
  });
}

TEST_F(EidolonTest, AMasterOnAnotherMapIsFollowedAtOnce) {
  travel = std::make_unique<TravelMaps>(t);
  TEnvirnoment* a = travel->Add("A", OpenMapRows(30, 30));
  TEnvirnoment* b = travel->Add("B", OpenMapRows(30, 30));
  OnWorld([&] {
    Cast ca(a), cb(b);
    auto* e = Eidolon(ca, 10, 10);
    KitPlayer* master = cb.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 5, 5);
    BindPet(e, master, 1);
    clock.Advance(200);
    e->Run();
    EXPECT_EQ(e->m_PEnvir, b);
    EXPECT_LE(std::abs(e->m_nCurrX - 5), 1);
    // The eidolon was made through ca on map A but now stands on B. It is taken off B at its
    // current cell, and its map pointer cleared, before the two Casts go out of scope.
    if (e->m_PEnvir) e->m_PEnvir->DeleteFromMap(e->m_nCurrX, e->m_nCurrY, OS_MOVINGOBJECT, e);
    e->m_PEnvir = nullptr;
  });
}

TEST_F(EidolonTest, TheSpellRecordAndTheFireMessageItsViewersGet) {
  OnWorld([&] {
    Cast c(m);
    auto* e = Eidolon(c, 20, 20);
    e->m_sUserID = "eid";
    TBaseObject* p = c.Player(23, 19);
    p->m_sUserID = "pl";
    ScriptedDraws d(10, 0);
    e->MagicAttack(p);
    // The queue is drained once and both messages are picked from that one list.
    const auto shown = DrainQueue(e);
    const auto spell = OfIdent(shown, RM_SPELL);
    ASSERT_EQ(spell.size(), 1u);
    EXPECT_EQ(spell[0].w, 101);
    // The target cell is packed with y in the upper 16 bits and x in the lower.
    EXPECT_EQ(spell[0].p1, 19 * 65536 + 23);
    EXPECT_EQ(spell[0].p3, 101);
    unsigned char got[kCharMagicSpellSize + 8] = {};
    ASSERT_GE(DecodeBuffer(spell[0].s, got, sizeof got), kCharMagicSpellSize);
    // Bytes not set below must be zero in the record too, as memcmp covers its whole size. The
    // name is preceded by its length, and the magic id is stored low byte first: 12172 is 47 * 256
    // + 140.
    unsigned char want[kCharMagicSpellSize] = {};
    want[0] = 3;
    std::memcpy(want + 1, "eid", 3);
    want[51] = e->m_btDirection;
    want[52] = 12172 & 0xFF;
    want[53] = 12172 >> 8;
    want[57] = 23;
    want[61] = 19;
    EXPECT_EQ(std::memcmp(got, want, sizeof want), 0);
    // The shared packer gives the spell manager's record the same layout.
    TCharMagicSpell rec;
    rec.sUserID = "eid";
    rec.btDir = e->m_btDirection;
    rec.wMagicId = 12172;
    rec.nTargetX = 23;
    rec.nTargetY = 19;
    EXPECT_EQ(EncodeCharMagicSpell(rec), spell[0].s);

    const auto fire = OfIdent(shown, RM_MAGICFIRE);
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].w, 0);
    // The effect, 101, sits above the low byte: 101 * 256 + 1 = 25857.
    EXPECT_EQ(fire[0].p1, 101 * 256 + 1);
    EXPECT_EQ(fire[0].p2, 19 * 65536 + 23);
    TMsgMagicFireObj f;
    f.ReadString(fire[0].s, true);
    EXPECT_EQ(f.sUserID, "eid");
    EXPECT_EQ(f.wMagicId, 12172);
    EXPECT_EQ(f.sTargetID, "{\"Targets\":[{\"TargetId\":\"pl\"}]}");
    EXPECT_EQ(f.nTargetX, 23);
    EXPECT_EQ(f.nTargetY, 19);
    EXPECT_TRUE(f.boHaveDir);
    EXPECT_FALSE(f.boOnlyMagicID);
  });
}

}  // namespace
}  // namespace quarn::test
