// Weapon luck and strength under the old and the new rules, the curse and
// the settling of a pending refinement.
#include "BodyTestKit.h"
#include "foundation/globals/CombatHelpers.h"

namespace quarn::test {
namespace {

class BodyLuck : public BodyTest {
 protected:
  void NewRule(std::vector<TLuckNode> nodes) {
    Config([](TGameConfig& c) { c.bNewLuckConfig = true; });
    auto cfg = std::make_shared<TLuckConfig>();
    cfg->bNewLuckConfig = true;
    cfg->g_LuckArr = std::move(nodes);
    SetLuckConfig(cfg);
  }
  void OldRule(int unluckRate, int p1, int p2, int p2Rate, int p3, int p3Rate) {
    Config([=](TGameConfig& c) {
      c.bNewLuckConfig = false;
      c.nWeaponMakeUnLuckRate = unluckRate;
      c.nWeaponMakeLuckPoint1 = p1;
      c.nWeaponMakeLuckPoint2 = p2;
      c.nWeaponMakeLuckPoint2Rate = p2Rate;
      c.nWeaponMakeLuckPoint3 = p3;
      c.nWeaponMakeLuckPoint3Rate = p3Rate;
      c.nDecRate = unluckRate;
    });
  }
  void TearDown() override {
    SetLuckConfig(nullptr);
    BodyTest::TearDown();
  }
  // Luck after `n` attempts from `start`, each from the same start.
  std::vector<int> Tries(TUserItem* w, int start, int n, bool strength = false) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      w->SetValue(strength ? kValStrength : kValLuck, start);
      EXPECT_TRUE(strength ? owner->body.WeaptonQD() : owner->body.WeaptonMakeLuck());
      out.push_back(w->GetValue(strength ? kValStrength : kValLuck));
    }
    return out;
  }
};

TEST_F(BodyLuck, NoWeaponOrNoOwnerMeansNoAttempt) {
  OldRule(10, 3, 6, 2, 9, 2);
  EXPECT_FALSE(owner->body.WeaptonMakeLuck());
  EXPECT_FALSE(owner->body.WeaptonQD());
  TUserItem* w = owner->Wear(U_WEAPON, kSword);
  owner->valid = false;
  EXPECT_FALSE(owner->body.WeaptonMakeLuck());
  EXPECT_EQ(w->GetValue(kValLuck), 0);
  EXPECT_TRUE(owner->msgs.empty());
}

TEST_F(BodyLuck, NewRuleLadder) {
  NewRule({{1, 50, 0, 0, 0}, {2, 0, 100, 0, 0}, {3, 100, 100, 0, 0}});
  TUserItem* w = owner->Wear(U_WEAPON, kSword);
  for (int start : {0, -2}) EXPECT_EQ(Tries(w, start, 20), std::vector<int>(20, start + 1));
  // The last node never rises; with a down rate of 100 it always falls.
  EXPECT_EQ(Tries(w, 3, 20), std::vector<int>(20, 2));
  // Node 2 never rises (up rate 0) and always falls.
  EXPECT_EQ(Tries(w, 2, 5), std::vector<int>(5, 1));
  // A level without a node never changes; the no-effect text comes once.
  owner->Clear();
  owner->setRecals = 0;
  w->SetValue(kValLuck, 7);
  EXPECT_TRUE(owner->body.WeaptonMakeLuck());
  EXPECT_EQ(w->GetValue(kValLuck), 7);
  EXPECT_EQ(owner->msgs, std::vector<std::string>{"1:没有任何效果。"});
  EXPECT_TRUE(owner->client.empty());
  EXPECT_EQ(owner->setRecals, 0);
  // Node 1 rises about half the time, never falls.
  int up = 0;
  for (int v : Tries(w, 1, 200)) {
    EXPECT_TRUE(v == 1 || v == 2);
    up += v == 2;
  }
  EXPECT_GT(up, 60);
  EXPECT_LT(up, 140);
  EXPECT_EQ(owner->luckReports, 20 + 20 + 20 + 5 + 1 + 200);
}

TEST_F(BodyLuck, OldRuleLadderAndCurse) {
  TUserItem* w = owner->Wear(U_WEAPON, kLuckBlade);  // spread |60 - 10| div 5 = 10
  // A curse rate of 1 never curses; below point 1 always gains.
  OldRule(1, 3, 6, 0, 9, 0);
  EXPECT_EQ(Tries(w, 2, 20), std::vector<int>(20, 3));
  EXPECT_EQ(Tries(w, -4, 5), std::vector<int>(5, -3));
  // Point 3 with a rate of 0: Random(0) is never 1, so no gain there.
  EXPECT_EQ(Tries(w, 7, 30), std::vector<int>(30, 7));
  // Point 2: a gain one time in (10 + 0) on average.
  int gains = 0;
  for (int v : Tries(w, 4, 400)) gains += v == 5;
  EXPECT_GT(gains, 15);
  EXPECT_LT(gains, 80);
  // A curse rate of 2 curses about half the attempts of a lucky weapon.
  OldRule(2, 3, 6, 0, 9, 0);
  int cursed = 0;
  for (int v : Tries(w, 8, 200)) cursed += v == 7;
  EXPECT_GT(cursed, 60);
  EXPECT_LT(cursed, 140);
  for (int v : Tries(w, 0, 50)) EXPECT_TRUE(v == 0 || v == 1);  // an unlucky roll at 0 curses nothing
}

TEST_F(BodyLuck, StrengthFollowsTheOldLadder) {
  TUserItem* w = owner->Wear(U_WEAPON, kSword);
  OldRule(1, 3, 6, 0, 9, 0);
  owner->Clear();
  EXPECT_EQ(Tries(w, 1, 3, true), std::vector<int>(3, 2));
  EXPECT_EQ(owner->msgs.front(), "1:您的武器强度增加了");
  EXPECT_EQ(owner->setRecals, 3);
  EXPECT_EQ(owner->luckReports, 0);  // no event for strength
}

TEST_F(BodyLuck, ARefinementSucceedsFailsOrBreaksTheWeapon) {
  TUserItem* w = owner->Wear(U_WEAPON, kSword);
  w->SetValue(kValRefine, (2 << 16) | 1);
  owner->body.CheckWeaponUpgrade();
  EXPECT_EQ(w->GetValue(kValRefine), 0);
  EXPECT_EQ(w->GetValue(87), 2);
  EXPECT_EQ(owner->hints, std::vector<int>{74});
  EXPECT_EQ(owner->recalcs, 1);
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@refinesucceed"});
  owner->body.CheckWeaponUpgrade();  // nothing pending
  EXPECT_EQ(owner->hints.size(), 1u);

  // Value 15 of 1 is a failure; kept when the setting says so.
  Config([](TGameConfig& c) { c.boUpgradeFailNotBreakWeapon = true; });
  owner->Clear();
  w->SetValue(kValRefine, 1);
  owner->body.CheckWeaponUpgrade();
  EXPECT_EQ(owner->hints, std::vector<int>{75});
  EXPECT_EQ(owner->body.UseItem(U_WEAPON), w);
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@refinefailed"});

  // Otherwise the weapon is destroyed with the whole removal order.
  Config([](TGameConfig& c) { c.boUpgradeFailNotBreakWeapon = false; });
  owner->Clear();
  owner->recalcs = 0;
  const std::string mi = w->GetsMakeIndex();
  w->SetValue(kValRefine, 1);
  owner->body.CheckWeaponUpgrade();
  EXPECT_EQ(owner->hints, std::vector<int>{73});
  EXPECT_EQ(owner->body.UseItem(U_WEAPON), nullptr);
  EXPECT_EQ(owner->client, std::vector<std::string>{"del:" + mi});
  EXPECT_EQ(log.Reasons(), std::vector<std::string>{"3100:精炼失败"});
  EXPECT_EQ(owner->recalcs, 1);
  EXPECT_EQ(owner->abilitySends, 2);
  EXPECT_EQ(owner->looks, std::vector<std::string>{"1=0"});
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@refinefailed"});
}

}  // namespace
}  // namespace quarn::test
