// Durability: wear thresholds, breaking, repairs, amulets, rings, stones.
#include <cmath>

#include "BodyTestKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using BodyWear = BodyTest;

// std::nearbyint follows the current rounding mode, by default half to even: 5500 gives 6, but
// 4500 gives 4. The expected client figures depend on this rounding, which integer division would
// not reproduce.
int Thousands(int d) { return static_cast<int>(std::nearbyint(d / 1000.0)); }

TEST_F(BodyWear, NothingWearsWithoutARateOrAgainstStrength) {
  // With a rate of 0, neither the twenty rounds on the dress nor a single weapon blow of 5000 may
  // take a point.
  Config([](TGameConfig& c) { c.nDescChiJiuAdd = 0; });
  TUserItem* dress = owner->Wear(U_DRESS, kDress);
  owner->Wear(U_WEAPON, kSword);
  for (int i = 0; i < 20; ++i) owner->body.DoDamageItems();
  owner->body.DoDamageWeapon(5000, false);
  EXPECT_EQ(dress->GetDura(), 10000);
  EXPECT_EQ(owner->body.UseItem(U_WEAPON)->GetDura(), 10000);
  // Strength 20 absorbs every blow of 5..14.
  Config([](TGameConfig& c) { c.nDescChiJiuAdd = 100; });
  dress->SetValue(kValStrength, 20);
  for (int i = 0; i < 50; ++i) owner->body.DoDamageItems();
  EXPECT_EQ(dress->GetDura(), 10000);
  // So does the never-wears bit.
  dress->SetValue(kValStrength, 0);
  // Strength goes back to 0 before the bit is set, so the bit alone has to hold the durability.
  dress->SetAddValue(kAddFlags, kFlagNeverWears);
  for (int i = 0; i < 50; ++i) owner->body.DoDamageItems();
  EXPECT_EQ(dress->GetDura(), 10000);
  EXPECT_TRUE(owner->client.empty());
}

TEST_F(BodyWear, TheDressTellsTheClientOnlyWhenTheThousandsChange) {
  Config([](TGameConfig& c) { c.nDescChiJiuAdd = 100; });
  TUserItem* dress = owner->Wear(U_DRESS, kDress);
  dress->SetDura(5505);
  int changes = 0;
  // From 5505 down to 2000 the rounded thousands go 6, 5, 4, 3, 2. One call takes at most 28
  // points, so no change of figure can be jumped over.
  while (dress->GetDura() > 2000) {
    owner->Clear();
    const int before = dress->GetDura();
    owner->body.DoDamageItems();
    const int after = dress->GetDura();
    // A blow takes 5 to 14 points, hence at least 5 from one wear and at most 2 * 14 = 28 from
    // two.
    ASSERT_GE(before - after, 5);
    ASSERT_LE(before - after, 28);  // the dress may wear twice in one call
    const bool changed = Thousands(before) != Thousands(after);
    changes += changed ? 1 : 0;
    std::vector<std::string> told;
    for (const auto& c : owner->calls)
      if (c.rfind("@durachange0", 0) == 0) told.push_back(c);
    if (changed) {
      ASSERT_FALSE(told.empty());
      // The last announcement has to carry the figure after the whole call, because a second wear
      // in the same call may follow the first.
      EXPECT_EQ(told.back(), "@durachange0|" + std::to_string(Thousands(after)));
      EXPECT_EQ(owner->client.back(), "upd:" + dress->GetsMakeIndex());
    } else {
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(owner->client.empty());
    }
  }
  EXPECT_GE(changes, 3);
  EXPECT_EQ(owner->setRecals, 0);
}

TEST_F(BodyWear, ABrokenDressIsRemovedOrKeptAtZero) {
  for (bool dispose : {true, false}) {
    SCOPED_TRACE(dispose);
    Config([dispose](TGameConfig& c) {
      c.nDescChiJiuAdd = 100;
      c.bDisposeItemFrmChiJiu = dispose;
    });
    // A new owner and an emptied log for each setting keep the first pass out of the exact
    // comparisons of the second.
    owner = std::make_unique<BodyOwnerDouble>();
    log.recs.clear();
    TUserItem* dress = owner->Wear(U_DRESS, kDress);
    // The make index is copied before the blow, since the dress may be gone afterwards and its
    // pointer must not be read then.
    const std::string mi = dress->GetsMakeIndex();
    // 3 is below the smallest blow of 5, so the first wear is certain to break the dress whatever
    // is rolled.
    dress->SetDura(3);
    owner->body.DoDamageItems();
    EXPECT_EQ(owner->calls.front(), "@ItemDamage0");
    EXPECT_EQ(owner->setRecals, 1);
    if (dispose) {
      EXPECT_EQ(owner->body.UseItem(U_DRESS), nullptr);
      EXPECT_EQ(owner->client, std::vector<std::string>{"del:" + mi});  // never sent after it is gone
      EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3133:耐久为0消失"});
      EXPECT_EQ(owner->looks, (std::vector<std::string>{"0=0", "50=0"}));
    } else {
      ASSERT_NE(owner->body.UseItem(U_DRESS), nullptr);
      EXPECT_EQ(owner->body.UseItem(U_DRESS)->GetDura(), 0);
      EXPECT_TRUE(log.recs.empty());
    }
  }
}

TEST_F(BodyWear, JewelleryWearsOneBlowInEightExceptMarriageRingsAndAmulets) {
  Config([](TGameConfig& c) {
    c.nDescChiJiuAdd = 100;
    c.boQuavItemBoxDecDura = false;
  });
  TUserItem* ring = owner->Wear(U_RINGL, kTeleRing);
  TUserItem* married = owner->Wear(U_RINGR, kTeleRing);
  TUserItem* amulet = owner->Wear(U_BUJUK, kBodyAmulet);
  TUserItem* blessed = owner->Wear(U_GODBLESS1, kTeleRing);
  owner->marriageRing.insert(U_RINGR);
  for (int i = 0; i < 200; ++i) owner->body.DoDamageItems();
  EXPECT_LT(ring->GetDura(), 10000);
  // The bound is 10000 - 1400 = 8600. At one blow in eight about 25 land and take some 240 points,
  // while 200 blows averaging 9.5 would take about 1900 and fail here.
  EXPECT_GT(ring->GetDura(), 10000 - 200 * 14 / 2);  // far fewer than every blow
  EXPECT_EQ(married->GetDura(), 10000);
  EXPECT_EQ(amulet->GetDura(), 100);
  EXPECT_EQ(blessed->GetDura(), 10000);
  // The blessing slot has its own switch: the same ring that lost nothing in 200 rounds has to
  // wear once the switch is on.
  Config([](TGameConfig& c) { c.boQuavItemBoxDecDura = true; });
  for (int i = 0; i < 200; ++i) owner->body.DoDamageItems();
  EXPECT_LT(blessed->GetDura(), 10000);
}

TEST_F(BodyWear, TheWeaponWearsByItsOwnThresholdAndBreaks) {
  Config([](TGameConfig& c) {
    c.nDescChiJiuAdd = 100;
    c.bDisposeItemFrmChiJiu = true;
  });
  TUserItem* w = owner->Wear(U_WEAPON, kSword);
  w->SetDura(1050);  // 3.5 hundreds of three: rounds to 4
  owner->body.DoDamageWeapon(100, false);
  // At rate 100 the count passed in is taken in full, 1050 - 100 = 950. The shown figure falls
  // from 4 to 3 (950 / 300 = 3.17), which accounts for the one client message.
  EXPECT_EQ(w->GetDura(), 950);
  EXPECT_EQ(owner->client.size(), 1u);
  owner->body.DoDamageWeapon(10, false);
  // 940 / 300 = 3.13 still rounds to 3, so the durability drops without a second message.
  EXPECT_EQ(w->GetDura(), 940);
  EXPECT_EQ(owner->client.size(), 1u);
  // The pick wears only when mining.
  TUserItem* pick = owner->Wear(U_WEAPON, kPick);
  owner->body.DoDamageWeapon(100, false);
  EXPECT_EQ(pick->GetDura(), 10000);
  owner->body.DoDamageWeapon(100, true);
  EXPECT_EQ(pick->GetDura(), 9900);
  // Dura 150 hit for 200: removed with the whole removal.
  w = owner->Wear(U_WEAPON, kSword);
  const std::string mi = w->GetsMakeIndex();
  w->SetDura(150);
  owner->Clear();
  owner->body.DoDamageWeapon(200, false);
  EXPECT_EQ(owner->body.UseItem(U_WEAPON), nullptr);
  EXPECT_EQ(owner->client, std::vector<std::string>{"del:" + mi});
  EXPECT_EQ(owner->looks, (std::vector<std::string>{"1=0", "51=0"}));
  EXPECT_EQ(owner->recalcs, 1);
  EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3133:耐久为0消失"});
  // Kept at 0 without disposal.
  Config([](TGameConfig& c) { c.bDisposeItemFrmChiJiu = false; });
  w = owner->Wear(U_WEAPON, kSword);
  w->SetDura(150);
  owner->body.DoDamageWeapon(200, false);
  // 150 - 200 stops at 0 instead of going negative, and the same object stays in the slot.
  EXPECT_EQ(w->GetDura(), 0);
  EXPECT_EQ(owner->body.UseItem(U_WEAPON), w);
}

TEST_F(BodyWear, Repairs) {
  TBody& b = owner->body;
  TUserItem* dress = owner->Wear(U_DRESS, kDress);
  TUserItem* amulet = owner->Wear(U_BUJUK, kBodyAmulet);
  TUserItem* fixedNot = owner->Wear(U_HELMET, kNoRepair);
  TUserItem* bound = owner->Wear(U_BELT, kBelt);
  dress->SetDura(0);
  amulet->SetDura(1);
  fixedNot->SetDura(1);
  bound->SetDura(1);
  bound->SetAddValue(kAddFlags, kFlagNoRepair);
  EXPECT_FALSE(b.Repair(fixedNot));
  EXPECT_FALSE(b.Repair(bound));
  // True means that at least one item was repaired. Only the dress qualifies: the other three stay
  // at 1, and the second call below returns false although they are still worn down.
  EXPECT_TRUE(b.RepairAll());
  EXPECT_EQ(dress->GetDura(), 10000);
  EXPECT_EQ(amulet->GetDura(), 1);
  EXPECT_EQ(fixedNot->GetDura(), 1);
  EXPECT_EQ(bound->GetDura(), 1);
  EXPECT_EQ(owner->recalcs, 1);  // the dress was broken
  EXPECT_FALSE(b.RepairAll());

  // The new maximum comes out in whole thousands. 4600 rounds up to 5000, 12000 with 10000 missing
  // loses 1000, and 3000 with 2000 missing loses nothing. 6000 at 5600 is refused, both figures
  // rounding to 6 thousand.
  struct Case {
    int max, dura;
    bool done;
    int newMax;
  } cases[] = {{4600, 4000, true, 5000}, {12000, 2000, true, 11000}, {6000, 5600, false, 6000}, {3000, 1000, true, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    TUserItem* w = owner->Wear(U_WEAPON, kSword);
    w->DuraMax = c.max;
    w->SetDura(c.dura);
    EXPECT_EQ(b.RepairWeaponDecDura(), c.done);
    EXPECT_EQ(w->DuraMax, c.newMax);
    // A successful repair fills the weapon to its new maximum; a refused one must leave the
    // durability as it was.
    EXPECT_EQ(w->GetDura(), c.done ? c.newMax : c.dura);
  }
  owner->Clear();
  // The weapon of the last case is still worn with a maximum of 3000, which is why the full repair
  // below ends at 3000.
  owner->body.UseItem(U_WEAPON)->SetDura(3);
  EXPECT_TRUE(b.SuperRepairWeapon());
  EXPECT_EQ(owner->body.UseItem(U_WEAPON)->GetDura(), 3000);
  EXPECT_EQ(owner->msgs, std::vector<std::string>{"1:您的武器品质提高了。"});
}

TEST_F(BodyWear, AmuletsAndRingsAreUsedUp) {
  TUserItem* amulet = owner->Wear(U_BUJUK, kBodyAmulet);
  owner->body.UseAmulet(40, U_BUJUK);
  EXPECT_EQ(amulet->GetDura(), 60);
  owner->body.UseAmulet(60, U_BUJUK);  // a count equal to Dura uses it up
  EXPECT_EQ(owner->body.UseItem(U_BUJUK), nullptr);
  for (bool del : {true, false}) {
    SCOPED_TRACE(del);
    Config([del](TGameConfig& c) { c.bDelReliveRingNoDura = del; });
    owner->Clear();
    owner->recalcs = 0;
    TUserItem* ring = owner->Wear(U_RINGL, kTeleRing);
    // 20000 is more than the ring holds, so it runs out in one use. The stats are recalculated
    // once under both settings, whether the ring is deleted or stays at 0.
    owner->body.UseRing(20000, U_RINGL);
    EXPECT_EQ(owner->recalcs, 1);
    EXPECT_EQ(owner->body.UseItem(U_RINGL) == nullptr, del);
    if (del) {
      EXPECT_EQ(owner->looks, std::vector<std::string>{"8=0"});
    } else {
      EXPECT_EQ(ring->GetDura(), 0);
    }
  }
}

TEST_F(BodyWear, TheHpStoneRefillsBelowItsMarkAndNotBeforeItsDelay) {
  Config([](TGameConfig& c) {
    // With a maximum HP of 100 the mark lies at 50. Each refill adds a flat 30 HP and costs the
    // stone 2000 durability, so 5000 lasts for two full refills and a remainder of 1000.
    c.nQxHPLowValue = 50;
    c.nQxHPAddDelay = 1000;
    c.bQxHpAddInt = true;
    c.bQxHpAddRade = false;
    c.nQxHpAddValue = 30;
    c.nQxChiJiuDesc = 2000;
  });
  MyAbil& ab = owner->Abil();
  ab.SetMaxHp(100);
  ab.SetHp(60);
  TUserItem* stone = owner->Wear(U_CHARM, kHpStone);  // Dura 5000
  // The clock moves well past the delay first, leaving the HP mark as the only reason for the
  // refusal.
  clock.Advance(5000);
  bool changed = false;
  owner->body.DoPlayerHMPFrmStone(changed);
  EXPECT_FALSE(changed);  // 60 is not below half
  ab.SetHp(40);
  clock.Advance(5000);
  owner->body.DoPlayerHMPFrmStone(changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(ab.GetHP(), 70);
  EXPECT_EQ(stone->GetDura(), 3000);
  ab.SetHp(10);
  changed = false;
  clock.Advance(500);
  owner->body.DoPlayerHMPFrmStone(changed);
  EXPECT_FALSE(changed);  // within the delay
  // 500 + 500 reaches the delay of 1000 exactly and that is enough. It also shows that the refused
  // attempt in between did not restart the wait.
  clock.Advance(500);
  owner->body.DoPlayerHMPFrmStone(changed);
  EXPECT_EQ(ab.GetHP(), 40);
  clock.Advance(1000);
  ab.SetHp(90 - 80);
  owner->body.DoPlayerHMPFrmStone(changed);  // the last 1000 points: the stone is gone
  EXPECT_EQ(owner->body.UseItem(U_CHARM), nullptr);
  EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3100:血石持久消失"});
  EXPECT_EQ(owner->abilitySends, 1);
  // The HP never passes its maximum.
  owner->Wear(U_CHARM, kHpStone);
  ab.SetHp(45);
  Config([](TGameConfig& c) { c.nQxHpAddValue = 500; });
  clock.Advance(1000);
  // 45 + 500 would be 545; the result is held at the maximum of 100.
  owner->body.DoPlayerHMPFrmStone(changed);
  EXPECT_EQ(ab.GetHP(), 100);
}

}  // namespace
}  // namespace quarn::test
