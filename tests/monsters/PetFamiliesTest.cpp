// Summoned pets: the skeleton's rising and SC bonus, the dormant elf rising
// for its master's fights and burying itself, and the warrior elf turning
// back into a dormant one.
#include "monsters/MonsterTestKit.h"
#include "monsters/PetMons.h"

namespace quarn::test {
namespace {

class PetFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(PetFamiliesTest, TheSkeletonRisesAndTakesAShareOfItsMastersSc) {
  struct Row {
    const char* what;
    int race, bone, superBone;
    bool master;
    int addLo, addHi;
  };
  const Row rows[] = {
      {"race 100, rate 0", 100, 0, 100, true, 0, 0},
      {"race 100, rate 100", 100, 100, 0, true, 10, 20},
      {"race 100, rate 50", 100, 50, 0, true, 5, 10},
      {"race 210 takes the other rate", 210, 0, 100, true, 10, 20},
      {"master gone", 100, 100, 100, false, 0, 0},
  };
  for (const Row& r : rows) {
    g_DataConfig.Modify([&](TGameConfig& c) {
      c.nBoneFammDcEx = r.bone;
      c.nSuperBoneFammDcEx = r.superBone;
    });
    OnWorld([&] {
      Cast c(m);
      auto* s = c.Fam<TWhiteSkeleton>(r.race, 20, 20);
      s->m_wRaceServer = static_cast<std::uint16_t>(r.race);
      KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 22, 22);
      master->Abil().m_WAbil.SC1 = 10;
      master->Abil().m_WAbil.SC2 = 20;
      s->RecalcAbilitys(true);
      const std::int64_t lo = s->Abil().m_WAbil.DC1, hi = s->Abil().m_WAbil.DC2;
      if (r.master) BindPet(s, master);
      s->RecalcAbilitys(true);
      EXPECT_EQ(s->Abil().m_WAbil.DC1 - lo, r.addLo) << r.what;
      EXPECT_EQ(s->Abil().m_WAbil.DC2 - hi, r.addHi) << r.what;
    });
  }
  OnWorld([&] {
    Cast c(m);
    auto* s = c.Fam<TWhiteSkeleton>(100, 20, 20);
    EXPECT_TRUE(s->m_boHideMode && s->m_boHideModeEX && s->m_boObMode) << "out of sight until it rises";
    clock.Advance(200);
    s->Run();
    EXPECT_FALSE(s->m_boHideMode || s->m_boHideModeEX || s->m_boObMode);
    EXPECT_EQ(s->m_btDirection, 5);
  });
}

TEST_F(PetFamiliesTest, TheDormantElfRisesForItsAttackedMasterAndBuriesItselfAfterThirtySeconds) {
  OnWorld([&] {
    Cast c(m);
    auto* elf = c.Fam<TElfMonster>(113, 20, 20);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 22, 22);
    BindPet(elf, master);
    elf->m_wAppr = TElfMonster::kBuriedLook;
    EXPECT_TRUE(elf->m_boNoAttackMode);
    clock.Advance(1200);
    elf->Run();
    EXPECT_EQ(elf->m_wAppr, TElfMonster::kBuriedLook) << "no fight yet";
    TMonster* attacker = c.Mon(30, 30);
    master->m_LastHiter = attacker;  // somebody attacks the master, not the elf
    clock.Advance(1200);
    elf->Run();
    EXPECT_EQ(elf->m_wAppr, TElfMonster::kRisenLook);
    EXPECT_EQ(elf->m_nIdx, 752);
    master->m_LastHiter = nullptr;
    clock.Advance(30000);
    elf->Run();
    EXPECT_EQ(elf->m_wAppr, TElfMonster::kRisenLook) << "not earlier than 30 s";
    clock.Advance(1);
    elf->Run();
    EXPECT_EQ(elf->m_wAppr, TElfMonster::kBuriedLook);
  });
}

class WarriorElfTest : public PetFamiliesTest {
 protected:
  void SetUp() override {
    PetFamiliesTest::SetUp();
    Publish({MonDef("Elf", 113, 200), MonDef("Elf1", 114, 400), MonDef("Warrior", 114, 400)});
  }
};

TEST_F(WarriorElfTest, AfterAMinuteWithoutAFightTheWarriorTurnsBackIntoADormantElf) {
  OnWorld([&] {
    Cast c(m);
    TMonManage& mm = *MonManageOf(m);
    auto* w = dynamic_cast<TElfWarriorMonster*>(mm.AddBaseObject(20, 20, 114, "Elf1"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->m_boUsePoison);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 23, 23);
    BindPet(w, master);
    w->Abil().m_WAbil.HP = w->Abil().GetMaxHP() / 2;
    w->m_btDirection = 3;
    w->Run();  // rises; the minute counts from here
    clock.Advance(59000);
    master->setm_TargetCret(c.Mon(30, 30));  // a fight of the master at 59 s
    w->Run();
    master->setm_TargetCret(nullptr);
    clock.Advance(59000);
    w->Run();
    EXPECT_FALSE(w->m_boGhost) << "59 s after the last fight";
    clock.Advance(1001);
    w->m_btDirection = 3;
    const double ratio = static_cast<double>(w->Abil().GetHP()) / static_cast<double>(w->Abil().GetMaxHP());
    w->Run();
    EXPECT_TRUE(w->m_boGhost);
    EXPECT_EQ(w->m_Master, nullptr);
    ASSERT_EQ(master->m_SlaveList.size(), 1u);
    auto* elf = dynamic_cast<TElfMonster*>(master->m_SlaveList.front());
    ASSERT_NE(elf, nullptr);
    EXPECT_EQ(elf->m_sCharName, "Elf");
    EXPECT_EQ(elf->m_Master, master);
    EXPECT_NEAR(static_cast<double>(elf->Abil().GetHP()) / 200.0, ratio, 0.02) << "the warrior's HP ratio";
    EXPECT_EQ(elf->m_btDirection, 3);
    EXPECT_FALSE(elf->boIsFirst) << "it appeared at once";
    FreeMonsterLater(elf);
    FreeMonsterLater(w);
  });
}

TEST_F(WarriorElfTest, AWarriorWithoutTheTrailingOneVanishesAlone) {
  OnWorld([&] {
    Cast c(m);
    TMonManage& mm = *MonManageOf(m);
    auto* w = dynamic_cast<TElfWarriorMonster*>(mm.AddBaseObject(20, 20, 114, "Warrior"));
    ASSERT_NE(w, nullptr);
    KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 23, 23);
    BindPet(w, master);
    // The master's last hitter is gone: a stale record is no fight.
    TBaseObject* gone = mm.AddBaseObject(30, 30, 114, "Warrior");
    ASSERT_NE(gone, nullptr);
    master->m_LastHiter = gone;
    FreeMonsterLater(gone);
    w->Run();
    EXPECT_FALSE(w->m_boGhost) << "the idle minute counts from its rising";
    clock.Advance(30000);
    w->Run();
    EXPECT_FALSE(w->m_boGhost);
    clock.Advance(30001);
    w->Run();
    EXPECT_TRUE(w->m_boGhost);
    EXPECT_TRUE(master->m_SlaveList.empty());
    FreeMonsterLater(w);
  });
}

}  // namespace
}  // namespace quarn::test
