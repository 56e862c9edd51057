// Summoned pets: the skeleton's rising and SC bonus, the dormant elf rising
// for its master's fights and burying itself, and the warrior elf turning
// back into a dormant one.
#include "monsters/MonsterTestKit.h"
#include "monsters/PetMons.h"
#include "world/creature/CreatureWorld.h"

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

// The summoning skill's settings (skill 30, setting 3) as the slave bonus reads them.
class SlaveBonusSettings final : public ICreatureWorld {
 public:
  SlaveBonusSettings() { SetCreatureWorld(this); }
  ~SlaveBonusSettings() override { SetCreatureWorld(nullptr); }
  std::int32_t SkillCfgValue(std::int32_t nSkill, std::int32_t nSetting, std::int32_t nLevel) override {
    if (nSkill != 30 || nSetting != 3 || nLevel < 0 || nLevel > 4) return 0;
    static constexpr std::int32_t kValues[] = {10, 100, 50, 20, 30};  // per 10 SC: HP, DC, AC, MAC
    return kValues[nLevel];
  }
};

// A summoned slave's recalculation adds its skill's share of the master's
// SC: maximum HP, DC, AC and MAC by thousandths; a monster of no summoning
// skill, or one without its master, gets none.
TEST_F(PetFamiliesTest, ASummonedSlaveTakesItsSkillsBonus) {
  SlaveBonusSettings settings;
  struct Row {
    const char* what;
    std::int32_t skill;
    bool master;
    std::int64_t hp, dcLo, dcHi, acLo, acHi, macLo, macHi;
  };
  // SC2 40 is four steps of 10: HP 400, DC 200, AC 80, MAC 120 thousandths.
  const Row rows[] = {
      {"skeleton summon", 17, true, 400, 2, 4, 4, 8, 12, 24},
      {"holy beast summon", 30, true, 400, 2, 4, 4, 8, 12, 24},
      {"no summoning skill", 12, true, 0, 0, 0, 0, 0, 0, 0},
      {"master gone", 17, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    OnWorld([&] {
      Cast c(m);
      TMonster* s = c.Mon(20, 20);
      TAbility& base = s->Abil().m_Abil;
      base.MaxHP = 1000;
      base.DC1 = 10;
      base.DC2 = 20;
      base.AC1 = 50;
      base.AC2 = 100;
      base.MAC1 = 100;
      base.MAC2 = 200;
      s->m_MonSkillID = r.skill;
      s->RecalcAbilitys(true);
      const TAbility before = s->Abil().m_WAbil;
      KitPlayer* master = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 22, 22);
      master->Abil().m_WAbil.SC2 = 40;
      if (r.master) BindPet(s, master);
      s->RecalcAbilitys(true);
      const TAbility& w = s->Abil().m_WAbil;
      EXPECT_EQ(w.MaxHP - before.MaxHP, r.hp);
      EXPECT_EQ(w.DC1 - before.DC1, r.dcLo);
      EXPECT_EQ(w.DC2 - before.DC2, r.dcHi);
      EXPECT_EQ(w.AC1 - before.AC1, r.acLo);
      EXPECT_EQ(w.AC2 - before.AC2, r.acHi);
      EXPECT_EQ(w.MAC1 - before.MAC1, r.macLo);
      EXPECT_EQ(w.MAC2 - before.MAC2, r.macHi);
    });
  }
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
