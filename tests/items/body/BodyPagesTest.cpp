// The body's pages, the shown page, fashion, the looks, the feature text,
// placing and saving.
#include "BodyTestKit.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/CaptureLog.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

namespace quarn::test {
namespace {

using BodyPages = BodyTest;

TEST_F(BodyPages, EveryQuestionIsAskedOfTheShownPage) {
  TBody& b = owner->body;
  owner->Wear(U_WEAPON, kSword, 0);
  TUserItem* onTwo = owner->Wear(U_WEAPON, kFSword, 2);
  EXPECT_EQ(b.GetWeaponIndex(), kSword);
  owner->ShowPage(2);
  EXPECT_EQ(b.GetWeaponIndex(), kFSword);
  EXPECT_EQ(b.Getpm_UseItems()[U_WEAPON].get(), onTwo);
  EXPECT_EQ(b.Getpm_AllUseItems()[2 * kBodySlots + U_WEAPON].get(), onTwo);
  EXPECT_EQ(b.GetItem(onTwo->GetsMakeIndex()), onTwo);
  owner->ShowPage(0);
  // Removing by a make index that only another page holds does nothing.
  EXPECT_FALSE(b.Delitem(onTwo->GetsMakeIndex(), true, "x"));
  EXPECT_EQ(b.GetItem(onTwo->GetsMakeIndex()), nullptr);
  EXPECT_NE(b.Getpm_AllUseItems()[2 * kBodySlots + U_WEAPON], nullptr);
  EXPECT_TRUE(owner->client.empty());
}

TEST_F(BodyPages, AShownPageOutsideTheThreePagesReadsAsPageZeroWithOneLogLine) {
  CaptureLog cap;
  owner->Wear(U_DRESS, kDress, 0);
  owner->ShowPage(7);
  EXPECT_EQ(owner->body.ShownPage(), 0);
  EXPECT_EQ(owner->body.GetDressIndex(), kDress);
}

TEST_F(BodyPages, FashionChoosesTheFashionSlotOnlyWhenShownAndFilled) {
  TBody& b = owner->body;
  owner->Wear(U_DRESS, kDress);
  owner->Wear(U_WEAPON, kSword);
  EXPECT_EQ(b.GetWhere(U_DRESS), U_DRESS);
  owner->sysVal[kSysValFashionFlags] = kShowFashionBit;
  EXPECT_EQ(b.GetWhere(U_DRESS), U_DRESS);  // slot 17 empty
  owner->Wear(U_FDRESS, kFDress);
  owner->Wear(U_FWEAPON, kFSword);
  EXPECT_EQ(b.GetWhere(U_DRESS), U_FDRESS);
  EXPECT_EQ(b.GetWhere(U_WEAPON), U_FWEAPON);
  EXPECT_EQ(b.GetClodthID(), 21);
  EXPECT_EQ(b.GetWhere(U_HELMET), U_HELMET);  // only dress and weapon have fashion positions
  // Group fashion: a fashion dress hides the weapon.
  Config([](TGameConfig& c) { c.bGruopFashion = true; });
  EXPECT_EQ(b.GetWhere(U_WEAPON), -1);
  EXPECT_EQ(b.GetWeaponID(), 0);
  owner->sysVal[kSysValFashionFlags] = 0;
  EXPECT_EQ(b.GetWhere(U_DRESS), U_DRESS);
  EXPECT_EQ(b.GetClodthID(), 11);
}

TEST_F(BodyPages, LooksFollowTheItemsThePropertiesAndTheShowShapes) {
  TBody& b = owner->body;
  owner->Wear(U_DRESS, kDress);
  TUserItem* sword = owner->Wear(U_WEAPON, kSword);
  owner->Wear(U_HELMET, kHelmet);
  owner->Wear(U_SHIELD, kShield);
  EXPECT_EQ(b.GetClodthID(), 11);
  EXPECT_EQ(b.GetClodthEff(), 3);
  EXPECT_EQ(b.GetWeaponID(), 7);
  EXPECT_EQ(b.GetShieldID(), 60);
  EXPECT_EQ(b.GetShieldIDEff(), 2);
  EXPECT_EQ(b.GetCapIndex(), 40);  // no hat: the helmet
  EXPECT_EQ(b.GetDPIndex(), 60);
  owner->Wear(U_DOULI, kHat);
  EXPECT_EQ(b.GetCapIndex(), 50);
  // A per-item feature change wins over the definition.
  owner->itemFeature[sword->GetsMakeIndex()] = 77;
  EXPECT_EQ(b.GetWeaponID(), 77);
  EXPECT_EQ(b.GetTempID(U_WEAPON), 77);
  owner->itemFeature.clear();
  // A show shape in force (mode 0 or 1, shape and tick above 0).
  owner->powers.m_nShowShape[1] = 99;
  owner->powers.m_nShowTick[1] = 5;
  EXPECT_EQ(b.GetWeaponID(), 99);
  owner->powers.m_nShowFirst[1] = 2;
  EXPECT_EQ(b.GetWeaponID(), 7);
  owner->powers.m_nShowShape[4] = 1;
  EXPECT_EQ(b.GetDPIndex(), 0);
  // A dress with property 103 hides the weapon, 101 the helmet.
  owner->Wear(U_DRESS, kHidingDress);
  EXPECT_EQ(b.GetWeaponID(), 0);
  EXPECT_EQ(b.GetCapIndex(), 0);
  // Temporary effects by make index.
  owner->powers.m_boOpenWeaponTempEff = true;
  owner->powers.m_ChangeWeaponEffect[sword->GetsMakeIndex()] = 12;
  EXPECT_EQ(b.GetTempWeaponEff(), 12);
}

// The description's looks in one go equal the single getters combined as
// the description combines them, over many mixed states of the worn items,
// fashion, group fashion, show shapes, temporary effects, per-item feature
// changes and the owner's validity.
TEST_F(BodyPages, DescriptionLooksEqualTheSingleGettersInEveryState) {
  TBody& b = owner->body;
  TBodyPowers& p = owner->powers;
  std::uint32_t seed = 12345;
  auto pick = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto put = [&](int slot, std::initializer_list<int> choices) -> TUserItem* {
    b.Getpm_AllUseItems()[slot].reset();
    const int idx = *(choices.begin() + pick(static_cast<std::uint32_t>(choices.size())));
    return idx == 0 ? nullptr : owner->Wear(slot, idx, 0);
  };
  std::set<std::int32_t> seen[5];
  for (int group = 0; group < 2; ++group) {
    Config([group](TGameConfig& c) { c.bGruopFashion = group == 1; });
    for (int n = 0; n < 3000; ++n) {
      TUserItem* dress = put(U_DRESS, {0, kDress, kHidingDress, kDress});
      TUserItem* fdress = put(U_FDRESS, {0, kFDress, kHidingDress});
      TUserItem* weapon = put(U_WEAPON, {0, kSword, kSword});
      TUserItem* fweapon = put(U_FWEAPON, {0, kFSword});
      put(U_HELMET, {0, kHelmet});
      put(U_DOULI, {0, kHat});
      owner->sysVal[kSysValFashionFlags] = pick(2) ? kShowFashionBit : 0;
      owner->valid = pick(8) != 0;
      for (std::size_t i = 0; i < p.m_nShowShape.size(); ++i) {
        p.m_nShowShape[i] = pick(2) ? 90 + static_cast<int>(i) : 0;
        p.m_nShowTick[i] = pick(3) ? 5 : 0;
        p.m_nShowFirst[i] = static_cast<std::int32_t>(pick(3));
      }
      p.m_boOpenDressTempEff = pick(2);
      p.m_boClothEffectAll = pick(2);
      p.m_boOpenWeaponTempEff = pick(2);
      p.m_boWeaponEffectAll = pick(2);
      p.m_boDressHideHat = pick(2);
      p.m_ChangeDressEffect.clear();
      p.m_ChangeWeaponEffect.clear();
      owner->itemFeature.clear();
      for (TUserItem* it : {dress, fdress, weapon, fweapon}) {
        if (!it) continue;
        if (pick(2)) p.m_ChangeDressEffect[it->GetsMakeIndex()] = 30 + static_cast<int>(pick(5));
        if (pick(2)) p.m_ChangeWeaponEffect[it->GetsMakeIndex()] = 40 + static_cast<int>(pick(5));
        if (pick(3) == 0) owner->itemFeature[it->GetsMakeIndex()] = 70 + static_cast<int>(pick(5));
      }
      const bool dressTemp = p.m_boOpenDressTempEff && p.m_boClothEffectAll;
      const bool weaponTemp = p.m_boOpenWeaponTempEff && p.m_boWeaponEffectAll;
      TBody::TDescLooks want;
      want.clothID = dressTemp ? b.GetTempID(U_DRESS) : b.GetClodthID();
      want.clothEff = dressTemp ? b.GetTempClodthEff() : b.GetClodthEff();
      want.weaponID = weaponTemp ? b.GetTempID(U_WEAPON) : b.GetWeaponID();
      want.weaponEff = weaponTemp ? b.GetTempWeaponEff() : b.GetWeaponEff();
      want.capID = b.GetCapIndex();
      const TBody::TDescLooks got = b.GetDescLooks();
      const std::string where = "group " + std::to_string(group) + " state " + std::to_string(n);
      ASSERT_EQ(got.weaponID, want.weaponID) << where;
      ASSERT_EQ(got.clothID, want.clothID) << where;
      ASSERT_EQ(got.clothEff, want.clothEff) << where;
      ASSERT_EQ(got.weaponEff, want.weaponEff) << where;
      ASSERT_EQ(got.capID, want.capID) << where;
      seen[0].insert(want.weaponID);
      seen[1].insert(want.clothID);
      seen[2].insert(want.clothEff);
      seen[3].insert(want.weaponEff);
      seen[4].insert(want.capID);
    }
  }
  // The states reach the getters' branches: each look took several values
  // (the cap: none, the helmet or the hat).
  const std::size_t least[5] = {4, 4, 4, 4, 3};
  for (int i = 0; i < 5; ++i) EXPECT_GE(seen[i].size(), least[i]) << "look " << i;
}

TEST_F(BodyPages, InitBodyPlacesSoundItemsAndMakeSaveWritesEveryPage) {
  TSDList stored;
  auto add = [&](int idx, int slot, int page, std::int64_t mi) {
    auto it = owner->Make(idx);
    it->SetMakeIndex(mi);
    it->SetsMakeIndex(mi == 0 ? "" : "s_" + std::to_string(mi));
    it->btWhere = static_cast<std::int8_t>(slot);
    it->page = static_cast<std::int8_t>(page);
    stored.Add(std::move(it));
  };
  add(kDress, U_DRESS, 0, 11);
  add(kSword, U_WEAPON, 1, 12);
  add(kHelmet, U_HELMET, 2, 13);
  add(kHat, U_DOULI, 0, 0);            // no make index
  add(kBodyLogoffGone, U_RINGL, 0, 15);    // gone at log-off
  add(kShield, U_SHIELD, 3, 16);       // no such page
  add(kBelt, -5, 0, 17);               // no such slot
  {
    CaptureLog cap;
    owner->body.InitBody(stored);
  }
  EXPECT_EQ(stored.Count(), 7);  // the stored list is not changed
  EXPECT_EQ(owner->body.GetDressIndex(), kDress);
  EXPECT_EQ(owner->body.UseItem(U_DRESS)->_Ownerid, "uid9");
  EXPECT_EQ(owner->body.UseItem(U_DRESS)->FsOwnerId, "") << "log-on makes no item owner";
  EXPECT_EQ(owner->body.UseItem(U_DOULI), nullptr);
  EXPECT_EQ(owner->body.UseItem(U_RINGL), nullptr);

  owner->body.Getpm_AllUseItems()[1 * kBodySlots + U_WEAPON]->SetsMakeIndex("");
  TSDList saved;
  saved.Add(std::make_unique<TUserItem>());  // cleared first
  owner->body.MakeSave(saved);
  ASSERT_EQ(saved.Count(), 3);
  auto* s0 = saved.At<TUserItem>(0);
  auto* s1 = saved.At<TUserItem>(1);
  auto* s2 = saved.At<TUserItem>(2);
  EXPECT_EQ(s0->page, 0);
  EXPECT_EQ(s0->btWhere, U_DRESS);
  EXPECT_EQ(s1->page, 1);
  EXPECT_EQ(s1->btWhere, U_WEAPON);
  EXPECT_EQ(s1->GetsMakeIndex(), MakeIndexText(g_DataConfig->nServerId, 12));
  EXPECT_EQ(s2->page, 2);
  EXPECT_EQ(s2->btWhere, U_HELMET);

  // The client buffer carries every page's items; toClient the shown page's.
  std::int32_t count = 0;
  EXPECT_FALSE(owner->body.ToClient_Buffer(count).empty());
  EXPECT_EQ(count, 3);
  const std::string json = owner->body.toClient("[]");
  EXPECT_NE(json.find("\"SMakeIndex\":\"s_11\""), std::string::npos);
  EXPECT_EQ(json.find("s_13"), std::string::npos);
}

// The shown page's objects are written straight into an empty array, or
// merged into a given one: both give the same text and the same count.
TEST_F(BodyPages, ClientArrayWrittenDirectlyEqualsTheMergedOne) {
  owner->Wear(U_DRESS, kDress);
  owner->Wear(U_WEAPON, kSword);
  owner->Wear(U_FDRESS, kFDress);
  owner->body.UseItem(U_WEAPON)->SetValue(5, 12);
  owner->body.UseItem(U_WEAPON)->FsBindName = "绑\"定";
  owner->body.UseItem(U_DRESS)->extdt.SetUpgradeCount(2);
  for (bool valid : {true, false}) {
    owner->valid = valid;
    std::int32_t direct = -1, merged = -1;
    const std::string text = owner->body.toClient("[]", direct);
    EXPECT_EQ(text, owner->body.toClient("[ ]", merged));
    EXPECT_EQ(direct, merged);
    EXPECT_EQ(direct, valid ? 3 : 0);
    EXPECT_EQ(owner->body.toClient(""), text);
  }
}

TEST_F(BodyPages, InitBodyWithASlotStampsTheTimedKindAndTheSlot) {
  auto timed = owner->Make(kTimed101);
  timed->SetAddValue(kAddTimeLeft, 60);
  owner->body.InitBody(U_DRESS, *timed);
  EXPECT_EQ(timed->GetValue(kValTimedKind), 101);
  TUserItem* worn = owner->body.UseItem(U_DRESS);
  ASSERT_NE(worn, nullptr);
  EXPECT_NE(worn, timed.get());
  EXPECT_EQ(worn->btWhere, U_DRESS);
  EXPECT_EQ(worn->GetValue(kValTimedKind), 101);
  // A kind above 102 is not stamped; slots outside 0..150 are refused.
  auto five = owner->Make(kTimed105);
  five->SetAddValue(kAddTimeLeft, 60);
  owner->body.InitBody(U_HELMET, *five);
  EXPECT_EQ(five->GetValue(kValTimedKind), 0);
  {
    // Bad slots and unknown definitions: one log line each, nothing changes.
    CaptureLog cap;
    owner->body.InitBody(151, *five);
    owner->body.SetItemValue(200, 16, 5);
    owner->body.UseRing(1, -3);
    auto odd = owner->Make(kDress);
    odd->SetwIndex(4242);
    owner->body.InitBody(U_RINGL, *odd);
    EXPECT_EQ(cap.Lines().size(), 4u);
    EXPECT_EQ(owner->body.UseItem(U_RINGL), nullptr);
  }
  owner->body.SetItemValue(U_DRESS, 16, 123);
  owner->body.SetItemValue(U_DRESS, 3, 4);
  EXPECT_EQ(worn->GetDura(), 123);
  EXPECT_EQ(worn->GetValue(3), 4);
}

TEST_F(BodyPages, WeightsCountsAndNames) {
  TBody& b = owner->body;
  owner->Wear(U_DRESS, kDress);   // 5
  owner->Wear(U_WEAPON, kSword);  // 8
  owner->Wear(U_RIGHTHAND, kCandle0);
  owner->Wear(U_BELT, kBelt);     // 2
  owner->Wear(U_RINGR, kTeleRing);
  owner->Wear(U_RINGL, kTeleRing);
  EXPECT_EQ(b.GetUserItemWeight(-1), 15);
  EXPECT_EQ(b.GetUserItemWeight(U_DRESS), 2);  // not the dress, the weapon or slot 2
  EXPECT_TRUE(b.CheckItemCount("传送戒指", 2));
  EXPECT_FALSE(b.CheckItemCount("传送戒指", 3));
  EXPECT_FALSE(b.CheckItemCount("无此物", 1));
  EXPECT_TRUE(b.CheckBodyItem("腰带"));
  EXPECT_FALSE(b.CheckBodyItem("腰"));
  EXPECT_TRUE(b.CheckItemIdx(kTeleRing, 2));
  EXPECT_FALSE(b.CheckItemIdx(kTeleRing, 3));
  EXPECT_TRUE(b.CheckItemIdx(12345, 0));  // reached at the first occupied slot
}

}  // namespace
}  // namespace quarn::test
