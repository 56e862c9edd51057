// The pet object with real players, monster definitions and the pet level
// table: the recalculation stages, experience and level gains, revival,
// the summon's rest time, equipment, the cross server and the save record.
#include <gtest/gtest.h>

#include "PetKit.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"

namespace quarn::test {
namespace {

// Drives single pets, created by NewPet for the fixture's owner, through their life: a case sets
// fields or the config, calls one or two pet methods and compares the result. Numbers are read
// back from Abil(), while side effects are read from the fixture's recorders: saves, log, the
// client lines behind GotLine and the script labels behind Ran. Creating a pet can leave records
// of its own, so cases that inspect such a recorder clear it just before the call under test. Time
// moves by clock.Advance, not by waiting.
class PetObjectTest : public PetTest {};

TEST_F(PetObjectTest, RecalculationTakesDefinitionLevelRowsAndBonus) {
  TPetObject* pet = NewPet(kPupIdx, 0);
  ASSERT_NE(pet, nullptr);
  const MyAbil& a = pet->Abil();
  EXPECT_EQ(a.m_Abil.Level, 1);  // level 0 becomes 1
  EXPECT_EQ(a.m_Abil.MaxExp, 100);
  // "5#L*10": MC1 gains 10 at level 1; items 0 and "x" are ignored.
  EXPECT_EQ(a.m_WAbil.MC1, 10);
  EXPECT_EQ(a.m_WAbil.MC2, 10);  // raised to its minimum
  EXPECT_EQ(a.m_WAbil.AC2, 2);
  EXPECT_EQ(a.m_WAbil.MaxHP, 100);
  EXPECT_EQ(a.GetHP(), 100);  // a new pet starts with full HP
  EXPECT_EQ(a.m_Abil.MP, 0);
  EXPECT_EQ(pet->m_sCharName, "Pup");
  EXPECT_EQ(pet->m_nWalkSpeed, 600);
  pet->m_BonusAbil.HP = 7;
  pet->m_nReLevel = 2;  // "1#R*5": MaxHP + 10
  pet->RecalcAbilitys(true);
  // 100 from the definition, 7 from the bonus and 2 * 5 from the row for m_nReLevel make 117. The
  // reference a still shows the new values after the recalculation.
  EXPECT_EQ(a.m_WAbil.MaxHP, 117);
}

TEST_F(PetObjectTest, ScriptAttributesAddToTheWorkingValues) {
  TPetObject* pet = NewPet();
  // Taken by reference: a copy would fill a list the pet does not own, and the recalculation would
  // miss the entries.
  TAddAttsList& l = pet->m_ScriptAttList.Add("buff", 0);
  l.Set("9", "5");     // AC1 + 5
  l.Set("0", "100");   // ignored
  l.Set("10", "abc");  // 0: ignored
  pet->RecalcAbilitys(true);
  // A base of 2 plus the 5 from the script; the two ignored entries leave no trace.
  EXPECT_EQ(pet->Abil().m_WAbil.AC1, 7);
}

TEST_F(PetObjectTest, ExperienceCases) {
  struct Case {
    const char* name;
    int level;
    std::int64_t exp, gain;
    int maxLevel;
    int wantLevel;
    // 0 marks a level that takes no further gain, either for want of a next row or because the cap
    // is reached.
    std::int64_t wantExp, wantMaxExp;
    int labels;  // runs of "@PetLevelUp"
  };
  const Case cases[] = {
      // 1 -> 4: 100 + 200 + 300 spent, 50 left of the 400 level 4 needs
      {"several levels at once", 1, 0, 650, 255, 4, 50, 400, 1},
      {"below the next level", 2, 10, 100, 255, 2, 110, 200, 0},
      // level 9 needs 900; level 10 has a row but none for 11: the rest stays,
      // the recalculation stops further gains
      {"row without a next row", 9, 0, 950, 255, 10, 50, 0, 1},
      // the cap: 2 -> 3 spends 200, 300 more reach level 3's 300 again
      {"cap with leftover", 2, 0, 500, 3, 3, 0, 0, 1},
      {"cap with less left", 2, 0, 250, 3, 3, 50, 0, 1},
  };
  for (const Case& c : cases) {
    // Set before the pet is created, so that its first recalculation and the later gain work with
    // the same cap.
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.nMaxLevel = c.maxLevel; });
    TPetObject* pet = NewPet(kPupIdx, c.level);
    ASSERT_NE(pet, nullptr) << c.name;
    pet->Abil().m_Abil.Exp = c.exp;
    host.gotos.clear();
    pet->GetExp(c.gain);
    EXPECT_EQ(pet->Abil().m_Abil.Level, c.wantLevel) << c.name;
    EXPECT_EQ(pet->Abil().m_Abil.Exp, c.wantExp) << c.name;
    EXPECT_EQ(pet->Abil().m_Abil.MaxExp, c.wantMaxExp) << c.name;
    // One gain runs the label once however many levels it brings: the first case climbs three
    // levels and still wants 1.
    EXPECT_EQ(Ran("@PetLevelUp"), c.labels) << c.name;
    // Removes the pet before the next round, so the cases do not pile up pets on one owner.
    Pets().DeletePet(Pets().IndexOf(pet), false);
  }
}

TEST_F(PetObjectTest, MaxExpZeroIgnoresEveryGainAlsoTheFixedOne) {
  // Level 10 is the cap here, which leaves MaxExp at 0. The fixed gain of 70 is switched on so
  // that neither it nor the 100000 passed in may show up in Exp.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMaxLevel = 10;
    c.boChangeExp = true;
    c.nKillAnimalExp = 70;
  });
  TPetObject* pet = NewPet(kPupIdx, 10);
  EXPECT_EQ(pet->Abil().m_Abil.MaxExp, 0);
  pet->GetExp(100000);
  EXPECT_EQ(pet->Abil().m_Abil.Level, 10);
  EXPECT_EQ(pet->Abil().m_Abil.Exp, 0);
}

TEST_F(PetObjectTest, LevelGainRunsTheLabelWithThePetAsCurrentAndSaves) {
  // Takes index 0, so the pet under test gets index 1 and the label can be told apart from the
  // owner's current pet, 0.
  NewPet();
  TPetObject* pet = NewPet(kPupIdx, 1);
  owner->m_nCurPetIdx = 0;
  // No index has this value; it stays if the label does not run.
  std::int32_t seen = -9;
  host.onGoto = [&](TPlayObject* p, const std::string& label) {
    if (label == "@PetLevelUp") seen = p->m_nCurPetIdx;
  };
  saves.clear();
  // Exactly the 100 that level 1 needs: reaching the limit is enough for level 2.
  pet->GetExp(100);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(owner->m_nCurPetIdx, 0);  // restored
  ASSERT_FALSE(saves.empty());
  // The last record already holds level 2, so the save must come after the level is raised.
  EXPECT_EQ(saves.back()->PetRcd.Data.nLevel, 2);
  EXPECT_EQ(pet->Abil().GetHP(), pet->Abil().m_WAbil.MaxHP);
}

TEST_F(PetObjectTest, ReAliveHitPoints) {
  struct Case {
    std::int64_t hp, maxHp, want;
  };
  // 0 and negative values ask for the default of 15, which a MaxHP of 10 cuts to 10. A positive
  // value is taken as given up to MaxHP: 500 becomes 100, 40 stays.
  const Case cases[] = {{0, 100, 15}, {-5, 100, 15}, {0, 10, 10}, {500, 100, 100}, {40, 100, 40}};
  for (const Case& c : cases) {
    TPetObject* pet = NewPet();
    pet->Abil().m_WAbil.MaxHP = c.maxHp;
    // The dead state is set by hand instead of through Die, without its messages and label.
    // ReAlive refuses a pet that is not dead, as the next test shows.
    pet->m_nState = TPetObject::kDead;
    pet->m_boDeath = true;
    pet->ReAlive(owner, c.hp);
    EXPECT_EQ(pet->Abil().GetHP(), c.want) << c.hp << " of " << c.maxHp;
    EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
    EXPECT_FALSE(pet->m_boGhost);
    Pets().DeletePet(Pets().IndexOf(pet), false);
  }
}

TEST_F(PetObjectTest, ReAliveOfALivingPetIsRefusedAndLogged) {
  TPetObject* pet = NewPet();
  // 33 is neither the default 15 nor the full 100, so a refill of either kind would be noticed.
  pet->Abil().SetHp(33);
  pet->ReAlive(owner, 0);
  EXPECT_EQ(pet->Abil().GetHP(), 33);
  EXPECT_TRUE(log.Contains(">>TPetObject.ReAlive " + pet->m_sUserID + " State Error"));
}

TEST_F(PetObjectTest, RecallWithinTheRestTimeGivesTheSecondsRoundedUp) {
  TPetObject* pet = NewPet();
  pet->Recall();
  ASSERT_EQ(pet->m_nState, TPetObject::kSummoned);
  EXPECT_EQ(pet->m_PEnvir, owner->m_PEnvir);
  EXPECT_LE(std::abs(pet->m_nCurrX - owner->m_nCurrX), 2);
  pet->UnRecall();
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
  EXPECT_TRUE(pet->m_boGhost);
  // 8999 of the 10000 ms pass, leaving 1001 ms. Rounded up that is the 2 seconds in the message;
  // rounding down would say 1.
  clock.Advance(10000 - 1001);
  gate.Clear();
  pet->Recall();
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]还在沉睡中，请2秒后召唤！"));
  // Completes exactly 10000 ms: the pet may be summoned on the boundary itself, not a millisecond
  // later.
  clock.Advance(1001);
  pet->Recall();
  EXPECT_EQ(pet->m_nState, TPetObject::kSummoned);
}

TEST_F(PetObjectTest, EquipmentByNameAndIndex) {
  TPetObject* pet = NewPet();
  // Names are split at '#'. The unknown one is skipped without failing the call, and the same item
  // may be worn twice.
  EXPECT_TRUE(pet->TakeOnItems("Collar#Nothing#Collar"));
  EXPECT_EQ(pet->GetEquipList(), "6010,6010");
  // Putting items on leaves both flags raised, asking for a recalculation with full HP.
  EXPECT_TRUE(pet->m_boRecal);
  EXPECT_TRUE(pet->m_boFullHP);
  EXPECT_EQ(pet->GetEquipNameList(), "Collar#Collar");
  pet->TaskOffItem("Collar");  // only the first of the two
  EXPECT_EQ(pet->GetEquipList(), "6010");
  pet->TaskOffItem("Nothing");
  EXPECT_EQ(pet->GetEquipList(), "6010");
  pet->TaskOffAll();
  EXPECT_EQ(pet->GetEquipList(), "");
  EXPECT_FALSE(pet->AddAbilByItem(99999, false));
  EXPECT_TRUE(pet->AddAbilByItem(kCollarIdx, true));
}

TEST_F(PetObjectTest, CrossServerNeitherRecalculatesNorSaves) {
  TPetObject* pet = NewPet();
  // Switched after NewPet, so the pet still has its normal values, MaxHP 100, to compare with.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  pet->m_BonusAbil.HP = 50;
  pet->m_boRecal = true;
  saves.clear();
  pet->RecalcAbilitys(true);
  // The request is cleared although nothing was computed; the bonus of 50 would otherwise have
  // given 150.
  EXPECT_FALSE(pet->m_boRecal);
  EXPECT_EQ(pet->Abil().m_WAbil.MaxHP, 100);
  pet->SaveToDB();
  EXPECT_TRUE(saves.empty());
}

TEST_F(PetObjectTest, DeathTellsTheOwnerWithdrawsAndSaves) {
  TPetObject* pet = NewPet();
  pet->Recall();
  saves.clear();
  gate.Clear();
  // Noted before the death, because the check must look at the cell the pet stood on.
  const int x = pet->m_nCurrX, y = pet->m_nCurrY;
  auto onCell = [&] {
    TMapCellinfo* c = map->GetMapCellInfo(x, y);
    if (!c || !c->ObjList) return false;
    for (TOSObject* e : *c->ObjList)
      if (e && e->btType == OS_MOVINGOBJECT && e->Creature() == pet) return true;
    return false;
  };
  // Proves the search finds the living pet; without it the later false could come from a wrong
  // cell.
  ASSERT_TRUE(onCell());
  pet->Die();
  EXPECT_EQ(pet->m_nState, TPetObject::kDead);
  EXPECT_TRUE(pet->m_boGhost);
  EXPECT_FALSE(onCell()) << "the dead pet left its cell";
  EXPECT_TRUE(GotLine("你的宠物Pup[0]已经死亡！"));
  EXPECT_EQ(Ran("@PetDie"), 1);
  ASSERT_FALSE(saves.empty());
  // The state has to change before the save, or the last record would still show a summoned pet.
  EXPECT_EQ(saves.back()->PetRcd.Data.nState, TPetObject::kDead);
}

TEST_F(PetObjectTest, SaveRecordFields) {
  TPetObject* pet = NewPet(kPupIdx, 3);
  pet->m_nReLevel = 2;
  pet->Abil().m_Abil.Exp = 77;
  // Written straight into the list, so no recalculation is requested and the HP saved below stays
  // at 100.
  pet->m_EquipList = {6010, 6001};
  saves.clear();
  pet->SaveToDB();
  // One call gives one record, which makes saves[0] the one to inspect.
  ASSERT_EQ(saves.size(), 1u);
  const TSavePetRcd& s = *saves[0];
  EXPECT_EQ(s.nFlag, 4);
  EXPECT_EQ(s.sPetGUID, pet->m_sPetGUID);
  EXPECT_EQ(s.sMasterUserID, owner->m_sUserID);
  const TPetData& d = s.PetRcd.Data;
  EXPECT_EQ(d.sOwnerUserID.Get(), owner->m_sUserID);
  EXPECT_EQ(d.sPetName.Get(), "Pup");
  EXPECT_EQ(d.nMonID, kPupIdx);
  EXPECT_EQ(d.nLevel, 3);
  EXPECT_EQ(d.nRelevel, 2);
  EXPECT_EQ(d.nExp, 77);
  EXPECT_EQ(d.nHP, 100);  // the base HP
  EXPECT_EQ(pet->m_nFlag, TPetObject::kFlagSaved);
  TPetDBExtObj ext;
  // The equipment travels inside AppendString; decoding it again checks that both entries and
  // their order survive.
  ASSERT_TRUE(ext.ReadString(d.AppendString, true).Ok());
  ASSERT_EQ(ext.EquipList.Count(), 2);
  EXPECT_EQ(ext.EquipList.At<TIntValObj>(1)->Value, 6001);
  EXPECT_EQ(ext.VarStr, "");  // no variables
}

}  // namespace
}  // namespace quarn::test
