// Equipment abilities from table fixtures: definition attributes, gems,
// item values, weights, the power tables, item sets, blessing, HP/MP items,
// the weapon's element and stars.
#include "BodyTestKit.h"
#include "foundation/records/AttScore.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/exabil/ItemExAbil.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using BodyAbil = BodyTest;

TEST_F(BodyAbil, ItemsGemsAndValuesAddUpWhileABrokenItemAddsNothing) {
  TUserItem* dress = owner->Wear(U_DRESS, kDress);  // AC2 +5, weight 5
  dress->extdt.SetSocket(0, kGem);                   // AC2 +2
  dress->extdt.SetSocket(1, 1);                      // 1 and below are no gems
  dress->SetValue(0, 3);                             // AC2 +3 of its own
  dress->SetValue(38, 0x000000FB);                   // element 1 defence -5
  TUserItem* sword = owner->Wear(U_WEAPON, kSword);  // DC2 +7, weight 8, Source 5
  sword->SetValue(kValElement, (20 << 16) | 3);      // element 3, 20
  owner->Wear(U_BELT, kBelt);                        // weight 2, AniCount 10
  TUserItem* broken = owner->Wear(U_HELMET, kDress);
  broken->SetDura(0);
  owner->body.RecalcAbilitys();
  const TAddAbility& a = owner->m_AddAbil;
  EXPECT_EQ(a.wAC2, 10);
  EXPECT_EQ(a.wDC2, 7);
  EXPECT_EQ(a.btWeaponStrong, 5);
  EXPECT_EQ(a.m_MacAckAbil[2], 20);
  EXPECT_EQ(a.m_MacDefAbil[0], -5);
  EXPECT_EQ(a.WearWeight, 10);  // the belt raises the carrying limits
  EXPECT_EQ(a.HandWeight, 10);
  EXPECT_EQ(owner->Abil().m_WAbil.WearWeight, 7);  // dress and belt, not the broken helmet
  EXPECT_EQ(owner->Abil().m_WAbil.HandWeight, 8);
  EXPECT_EQ(owner->powers.m_btDressEffType, 3);  // the dress's AniCount
}

TEST_F(BodyAbil, ItemValuesCountTheirAlternativeKeysAndARepeatedKeyOnce) {
  TUserItem* dress = owner->Wear(U_DRESS, kDress);  // AC2 +5 from the definition
  dress->SetValue(0, 1);
  dress->SetValue(50, 2);    // alternative keys of AC2
  dress->SetValue(85, 4);
  dress->SetValue(6 + 49, 3);  // of the hit points
  dress->SetValue(102, 7);     // of HP
  owner->body.RecalcAbilitys();
  EXPECT_EQ(owner->m_AddAbil.wAC2, 12);
  EXPECT_EQ(owner->m_AddAbil.wHitPoint, 3);
  EXPECT_EQ(owner->m_AddAbil.wHP, 7);
  // A malformed form holding key 0 twice: the value in use (the latest) counts once.
  auto twice = std::make_unique<TExIntValObj>();
  twice->ID = 0;
  twice->Value = 20;
  dress->FExIntValueList.Add(std::move(twice));
  owner->m_AddAbil = TAddAbility{};
  owner->body.RecalcAbilitys();
  EXPECT_EQ(owner->m_AddAbil.wAC2, 5 + 20 + 2 + 4);
}

TEST_F(BodyAbil, PowersAndSetsReflectExactlyTheShownItems) {
  Config([](TGameConfig& c) { c.nItemExpRate = 100; });
  owner->Wear(U_RINGR, kTeleRing);
  TUserItem* expRing = owner->Wear(U_RINGL, kExpRing);
  expRing->SetDura(5000);
  owner->Wear(U_NECKLACE, kRecall1);
  owner->Wear(U_ARMRINGR, kRecall2);
  owner->Wear(U_ARMRINGL, kRecall3);
  TUserItem* last = owner->Wear(U_HELMET, kRecall4);
  owner->Wear(U_DOULI, kHat);
  owner->Wear(U_CHARM, kRegen);
  owner->body.RecalcAbilitys();
  EXPECT_TRUE(owner->powers.m_boTeleport);
  EXPECT_TRUE(owner->powers.m_boExpItem);
  EXPECT_DOUBLE_EQ(owner->Abil().m_rExpItem, 50.0);
  EXPECT_TRUE(owner->powers.m_boRecallSuite);
  EXPECT_TRUE(owner->powers.m_boHatShowName);
  EXPECT_TRUE(owner->powers.m_boHpMp);
  EXPECT_EQ(owner->Abil().m_nIncHp, 30);
  EXPECT_EQ(owner->Abil().m_nIncMp, 40);
  EXPECT_EQ(owner->powers.m_nHpMpTime, 500);
  // A second pass gives the same totals (exp items are not summed twice).
  owner->body.RecalcAbilitys();
  EXPECT_DOUBLE_EQ(owner->Abil().m_rExpItem, 50.0);
  // One piece less: the set is gone on the next pass; so is the teleport.
  last->SetDura(0);
  owner->body.Getpm_UseItems()[U_RINGR].reset();
  owner->body.RecalcAbilitys();
  EXPECT_FALSE(owner->powers.m_boRecallSuite);
  EXPECT_FALSE(owner->powers.m_boTeleport);
}

TEST_F(BodyAbil, WeaponSourceGivesStrengthAndHoliness) {
  struct Case {
    int idx;
    std::int64_t strong;
    std::uint8_t undead;
  } cases[] = {{kUndead60, -60, static_cast<std::uint8_t>(-10)}, {kUndead20, -20, 20}, {kSword, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    owner->m_AddAbil = TAddAbility{};
    owner->Wear(U_WEAPON, c.idx);
    owner->body.RecalcAbilitys();
    EXPECT_EQ(owner->m_AddAbil.btWeaponStrong, c.strong);
    EXPECT_EQ(owner->m_AddAbil.btUndead, c.undead);
  }
}

TEST_F(BodyAbil, BlessingScalesTheSlotAndReadingItLeavesAnEmptyGroup) {
  auto table = std::make_shared<TAttScoreTable>();
  (*table)[10].nFragType = 1;  // AC2 scales one to one
  PublishAttScore(table);
  TUserItem* dress = owner->Wear(U_DRESS, kDress);  // AC2 +5
  TUserItem* plain = owner->Wear(U_HELMET, kHelmet);
  TItemExAbil& x = g_ItemExAbil();
  ASSERT_NE(x.GetItemFragment(*dress, true), nullptr);
  struct Case {
    int bless;
    std::int64_t ac2;
  } cases[] = {{0, 10}, {100, 5}, {40, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bless);
    x.ChangeFragmentValue(*dress, '=', 0, c.bless);
    owner->m_AddAbil = TAddAbility{};
    owner->body.RecalcAbilitys();
    EXPECT_EQ(owner->m_AddAbil.wAC2, c.ac2);
  }
  // The helmet had no extended attributes; the pass left group 11 on it.
  EXPECT_EQ(x.ExAbilToStr(*plain), "{\"abil\":[{\"i\":11,\"t\":\"\",\"c\":253,\"v\":[]}],\"name\":\"\"}");
  PublishAttScore(std::make_shared<TAttScoreTable>());
}

TEST_F(BodyAbil, WeaponElementComesFromTheWeaponOrTheStrongestTotal) {
  Config([](TGameConfig& c) { c.boUseWeaponMac = false; });
  MyAbil& ab = owner->Abil();
  ab.m_MacAckAbil[1] = 30;  // element 2
  ab.m_MacAckAbil[4] = 30;  // element 5 ties: the earlier stays
  std::int32_t e = -1;
  std::int64_t v = -1;
  owner->body.GetWeaponMag(e, v);
  EXPECT_EQ(e, 2);
  EXPECT_EQ(v, 30);
  TUserItem* sword = owner->Wear(U_WEAPON, kSword);
  sword->SetValue(kValElement, (9 << 16) | 5);
  owner->body.GetWeaponMag(e, v);  // boUseWeaponMac off: the weapon is not asked
  EXPECT_EQ(e, 2);
  Config([](TGameConfig& c) { c.boUseWeaponMac = true; });
  owner->body.GetWeaponMag(e, v);
  EXPECT_EQ(e, 5);
  EXPECT_EQ(v, 30);  // the total of that element
  sword->SetValue(kValElement, (9 << 16) | 9);
  owner->body.GetWeaponMag(e, v);
  EXPECT_EQ(e, 9);  // no such element: the weapon's own amount
  EXPECT_EQ(v, 9);
  ab.m_MacAckAbil[1] = ab.m_MacAckAbil[4] = 0;
  sword->SetValue(kValElement, 0);
  owner->body.GetWeaponMag(e, v);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(v, 0);
}

TEST_F(BodyAbil, StarsCountShownItemsWithinTheirDurability) {
  TUserItem* a = owner->Wear(U_DRESS, kDress);
  TUserItem* b = owner->Wear(U_WEAPON, kSword);
  a->SetAddValue(kAddStars, 3);
  b->SetAddValue(kAddStars, 4);
  EXPECT_EQ(owner->body.getAllStartCount(), 7);
  b->SetDura(b->DuraMax + 1);
  EXPECT_EQ(owner->body.getAllStartCount(), 3);
  EXPECT_EQ(owner->body.GetStarCountFrmPos(U_WEAPON), 4);
  b->SetsMakeIndex("");
  EXPECT_EQ(owner->body.GetStarCountFrmPos(U_WEAPON), 0);
  EXPECT_EQ(owner->body.GetStarCountFrmPos(151), 0);
}

}  // namespace
}  // namespace quarn::test
