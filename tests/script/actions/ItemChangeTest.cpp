// Changing and reading item values: the packed kind-and-amount pairs and
// byte amounts, copying in add mode, the item selector's bounds, the
// reading tables and their stores.
#include "ItemActionTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "items/body/BodyOwner.h"
#include "world/creature/CharDescRcd.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using ItemChange = ItemActionTest;

// Packs two halves into one value: the amount in the upper 16 bits, the kind in the lower 16.
// Pair(2, 10) is 10 * 65536 + 2 = 655362. The kind is not masked, so it must lie in 0 to 65535 or
// it would spill into the amount.
std::int32_t Pair(std::int32_t kind, std::int32_t amount) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(amount) << 16) | static_cast<std::uint32_t>(kind));
}
// Packs four byte amounts, b0 lowest. The mask cuts a negative argument to its two's complement
// byte, so -100 is stored as 156 and cannot set bits of its neighbours.
std::int32_t Bytes(int b0, int b1, int b2, int b3) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(b0) & 0xFF) | ((static_cast<std::uint32_t>(b1) & 0xFF) << 8) |
                                   ((static_cast<std::uint32_t>(b2) & 0xFF) << 16) |
                                   ((static_cast<std::uint32_t>(b3) & 0xFF) << 24));
}

// The number is what the script line names, the key is the item value it lands in. Numbers 15 and
// 20 share value 17 and differ in the kind they write, 2 and 7, which is the number less 13.
// Number 22 is byte 1 of value 38, number 25 byte 0 of value 39; 5 and 6 are whole values.
TEST_F(ItemChange, AddValueRules) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 8000001);
  struct Case {
    const char* what;
    int number;
    const char* op;
    int amount;
    int key;
    std::int32_t before, after;
  } cases[] = {
      {"pair: amount added, kind from the number", 15, "+", 7, 17, Pair(2, 3), Pair(2, 10)},
      {"pair: any kind becomes the number's", 15, "+", 7, 17, Pair(5, 3), Pair(2, 10)},
      {"pair set", 20, "=", 9, 17, Pair(1, 3), Pair(7, 9)},
      {"byte saturates high", 22, "+", 100, 38, Bytes(0, 50, 0, 0), Bytes(0, 127, 0, 0)},
      {"byte saturates low, others kept", 25, "-", 100, 39, Bytes(-100, 7, 8, 9), Bytes(-128, 7, 8, 9)},
      {"plain", 5, "-", 3, 5, 10, 7},
      {"other operator sets", 6, "*", 4, 6, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes its own start value, since several share key 17 and would otherwise build
    // on the one before. In the byte cases 50 + 100 = 150 stops at 127 and -100 - 100 = -200 stops
    // at -128, with no carry into the next byte.
    w->SetValue(c.key, c.before);
    Run(&ActionOfChangeItemAddValue, p, Line({"1", std::to_string(c.number), c.op, std::to_string(c.amount)}));
    EXPECT_EQ(w->GetValue(c.key), c.after);
  }
  EXPECT_TRUE(p->m_boRecal);
  // An ability group writes values 3 and 4 together.
  TUserItem* g = Wear(p, 3, kActGroup, 8000002);
  Run(&ActionOfChangeItemAddValue, p, Line({"3", "4", "=", "12"}));
  EXPECT_EQ(g->GetValue(3), 12);
  EXPECT_EQ(g->GetValue(4), 12);
  // The kind slot of the Ex form picks value 34 or 35.
  Run(&ActionOfChangeItemAddValueEx, p, Line({"3", "16", "+", "6", "2"}));
  EXPECT_EQ(g->GetValue(35), Pair(3, 6));
  Run(&ActionOfChangeItemAddValueEx, p, Line({"3", "16", "+", "6", "3"}));
  // Had the line with kind slot 3 reached value 35 as well, the amount would now read 12.
  EXPECT_EQ(g->GetValue(35), Pair(3, 6)) << "kind slot 3 changes nothing";
}

// Slots 149 and 150 both hold an item, so the nullptr for 150 shows the selector's own bound and
// not an empty slot. The -1 row changes nothing because no item is linked until after the loop.
TEST_F(ItemChange, SelectorBounds) {
  TPlayObject* p = Player();
  TUserItem* at149 = Wear(p, 149, kActSword, 8100001);
  TUserItem* at150 = Wear(p, 150, kActSword, 8100002);
  Give(p, Item(kActSingle, 8100003));
  TUserItem* linked = p->Bagt().BagItemList()[0].get();
  struct Case {
    const char* slot;
    TUserItem* item;
  } cases[] = {{"149", at149}, {"150", nullptr}, {"-2", nullptr}, {"-1", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Run(&ActionOfChangeItemAddValue, p, Line({c.slot, "5", "=", "77"}));
    for (TUserItem* it : {at149, at150, linked}) EXPECT_EQ(it->GetValue(5), it == c.item ? 77 : 0);
    // Puts slot 149 back to 0, or the 77 from the first row would fail the rows after it.
    at149->SetValue(5, 0);
  }
  // With a linked item, -1 changes it and tells the client through the box slot.
  p->setm_LinkPickItem(linked);
  p->m_btCurrBoxItemIndex = 4;
  gate.Clear();
  Run(&ActionOfChangeItemAddValue, p, Line({"-1", "5", "=", "77"}));
  EXPECT_EQ(linked->GetValue(5), 77);
  ASSERT_EQ(Sent(SM_ADDBOXITEM), 1);
  EXPECT_EQ(LastSent(SM_ADDBOXITEM)->head.Recog, 4);
}

// The source lies in the bag and the target is worn, so the make index after the underscore has to
// find items in both places. The add mode runs first because the plain copy overwrites the
// target's start values.
TEST_F(ItemChange, CopyAddValues) {
  TPlayObject* p = Player();
  Give(p, Item(kActSingle, 8200001));
  TUserItem* src = p->Bagt().BagItemList()[0].get();
  TUserItem* dst = Wear(p, 0, kActSword, 8200002);
  src->SetValue(38, Bytes(200, 0, 0, 0));
  dst->SetValue(38, Bytes(100, 0, 0, 0));
  src->SetValue(17, Pair(4, 5));
  dst->SetValue(17, Pair(2, 6));
  src->SetValue(2, 9);
  dst->SetValue(2, 1);
  src->SetValue(14, 50);
  Run(&ActionOfCopyItemAddValue, p, Line({"0_8200001", "0_8200002", "1"}));
  // The byte 200 reads as -56 when signed, and -56 + 100 = 44; the unsigned sum 300 leaves the
  // same low byte.
  EXPECT_EQ(dst->GetValue(38), Bytes(44, 0, 0, 0));
  // The amounts add up, 6 + 5 = 11, while the target keeps its kind 2 although the source has kind
  // 4.
  EXPECT_EQ(dst->GetValue(17), Pair(2, 11));
  EXPECT_EQ(dst->GetValue(2), 10);
  EXPECT_EQ(dst->GetValue(14), 0) << "number 14 is left alone";
  // Without the third parameter values are replaced: value 2 becomes 9 and not 19, and value 14
  // now comes across.
  Run(&ActionOfCopyItemAddValue, p, Line({"0_8200001", "0_8200002"}));
  EXPECT_EQ(dst->GetValue(14), 50);
  EXPECT_EQ(dst->GetValue(2), 9);
  CaptureLog log;
  Run(&ActionOfCopyItemAddValue, p, Line({"", "0_8200002"}));
  Run(&ActionOfCopyItemAddValue, p, Line({"0_1", "0_8200002"}));
  EXPECT_TRUE(log.Contains("MakeIndex错误", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("获取物品错误", TLogChannel::Script));
}

TEST_F(ItemChange, DuraStarsAndLevel) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 8300001);
  Run(&ActionOfChangeItemDura, p, Line({"1", "+", "5000"}));
  EXPECT_EQ(w->GetDura(), 1000) << "kept at the maximum";
  Run(&ActionOfChangeItemDura, p, Line({"1", "=", "700", "1"}));
  EXPECT_EQ(w->DuraMax, 700);
  struct Star {
    const char* op;
    int count, before, after;
  } stars[] = {{"+", 200, 100, 255}, {"-", 5, 3, 0}, {"=", 300, 1, 255}, {"*", 5, 9, 9}};
  // Stars stay within 0 to 255: 100 + 200 stops at 255 and 3 - 5 at 0. An unknown operator leaves
  // the count alone, unlike in the add value action, where it sets.
  for (const Star& s : stars) {
    w->SetAddValue(3, s.before);
    Run(&ActionOfChangeItemUpgradeCount, p, Line({"1", s.op, std::to_string(s.count)}));
    EXPECT_EQ(w->GetAddValue(3), s.after) << s.op << s.count;
  }
  // The definition's level is 5. A 9 is refused outright and not cut down to 5, so value 36 keeps
  // its 0; 5 itself is still accepted.
  Run(&ActionOfChangeEquipLv, p, Line({"1", "9"}));
  EXPECT_EQ(w->GetValue(36), 0) << "above the definition's level";
  Run(&ActionOfChangeEquipLv, p, Line({"1", "5"}));
  EXPECT_EQ(w->GetValue(36), 5);
  Run(&ActionOfChangeItemNameColor, p, Line({"1", "251"}));
  EXPECT_EQ(w->GetAddValue(2), 251);
}

TEST_F(ItemChange, IndexChangeOfABagItemSendsNoLooks) {
  TPlayObject* p = Player();
  Give(p, Item(kActSingle, 8400001));
  gate.Clear();
  Run(&ActionOfCHANGEITEMINDEX, p, Line({"0_8400001", std::to_string(kActSword)}));
  // Fetched from the bag after the run, so the checks hold whether the action altered the item in
  // place or put another in its position.
  const TUserItem* it = p->Bagt().BagItemList()[0].get();
  EXPECT_EQ(it->GetwIndex(), kActSword);
  EXPECT_EQ(it->DuraMax, 20000);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_EQ(Sent(SM_FEATURECHANGED), 0);
}

TEST_F(ItemChange, LooksOverridesAndTemporaryEffects) {
  TPlayObject* p = Player();
  TUserItem* dress = Wear(p, 0, kActSword, 8450001);
  const TItem* def = StdItemOf(kActSword);
  ASSERT_NE(def, nullptr);
  // The shape goes from the definition's, not from the last override.
  Run(&ActionOfChangeItemFearture, p, Line({"0", "+", "3"}));
  Run(&ActionOfChangeItemFearture, p, Line({"0", "+", "4"}));
  std::int32_t shape = -1;
  ASSERT_TRUE(p->GetPlayerItemFearture(dress->GetsMakeIndex(), shape));
  EXPECT_EQ(shape, static_cast<std::int32_t>(def->Shape) + 4);
  // A second override for the same item replaces the first, so repeated changes do not lengthen
  // the list.
  EXPECT_EQ(p->m_ChgFeartureList.size(), 1u);
  Run(&ActionOfChangeItemFearture, p, Line({"0", "+", "0"}));
  ASSERT_TRUE(p->GetPlayerItemFearture(dress->GetsMakeIndex(), shape));
  EXPECT_EQ(shape, static_cast<std::int32_t>(def->Shape));
  // The dress effect for everything worn switches the description's look.
  Run(&ActionOfChangeDressEffect, p, Line({"0", "77", "1"}));
  EXPECT_TRUE(p->BodyPowers().m_boOpenDressTempEff);
  EXPECT_TRUE(p->BodyPowers().m_boClothEffectAll);
  EXPECT_EQ(p->BodyPowers().m_ChangeDressEffect[dress->GetsMakeIndex()], 77);
  TCharDescPlayerInfo on;
  ASSERT_TRUE(p->GetCharDescInfo(on));
  // With the effect on, the description has to show the body's temporary look, so it is compared
  // with the body's own answers and not with fixed ids.
  EXPECT_EQ(on.looks.clothEff, p->Bodyt().GetTempClodthEff());
  EXPECT_EQ(on.looks.clothID, p->Bodyt().GetTempID(0));
  Run(&ActionOfChangeDressEffect, p, Line({"0", "-1"}));
  EXPECT_FALSE(p->BodyPowers().m_boClothEffectAll);
  EXPECT_TRUE(p->BodyPowers().m_ChangeDressEffect.empty());
  CaptureLog log;
  Run(&ActionOfChangeDressEffect, p, Line({""}));
  EXPECT_TRUE(log.Contains("脚本命令:CHANGEDRESSEFFECT", TLogChannel::Script));
}

using ItemRead = ItemActionTest;

// Reading a pair number sums the values whose kind matches. Number 16 means kind 3, so values 17
// and 35 give 4 + 6 = 10, and the 50 in value 34 is left out for its kind 2.
TEST_F(ItemRead, ValuesIntoTypedVariables) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 8500001);
  w->SetValue(17, Pair(3, 4));
  w->SetValue(35, Pair(3, 6));
  w->SetValue(34, Pair(2, 50));
  w->SetValue(39, Bytes(0, -7, 0, 0));
  w->SetValue(51, 123);
  Run(&ActionOfGetItemAddValue, p, Line({"1", "16", "P1"}));
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), 10);
  // Number 26 is byte 1 of value 39, read as signed. An S variable receives it as text and is
  // looked up under 600 plus its number.
  Run(&ActionOfGetItemAddValue, p, Line({"1", "26", "S1"}));
  EXPECT_EQ(p->Vart().GetStringVal(601, "S1"), "-7");
  p->Vart().SetVar(0, 5, "P0");
  Run(&ActionOfGetItemAddValue, p, Line({"1", "16", "P0"}));
  EXPECT_EQ(p->Vart().GetVar(0, "P0"), 5) << "P0 is never written";
  Run(&ActionOfGetNewItemAddValue, p, Line({"1", "9", "P2"}));
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 123);
}

// P4 and P5 start at -1 so that an untouched variable can be told from one written with 0.
// Position 2 reads value 52 into P3, the unmapped 15 ends the walk, and P5 is not reached although
// position 3 has a value to give.
TEST_F(ItemRead, EquipAddStopsAtAnUnmappedPosition) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 2, kActSword, 8600001);
  w->SetValue(52, 11);
  w->SetValue(53, 12);
  p->Vart().SetVar(4, -1, "P4");
  p->Vart().SetVar(5, -1, "P5");
  Run(&ActionOfGetEquipAdd, p, Line({"1", "2", "2#15#3", "P3#P4#P5"}));
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 11);
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), -1);
  EXPECT_EQ(p->Vart().GetVar(5, "P5"), -1);
  CaptureLog log;
  // Three positions against two variables: the counts must match, and a mismatch is logged and
  // leaves P4 alone.
  Run(&ActionOfGetEquipAdd, p, Line({"1", "2", "2#3#4", "P3#P4"}));
  EXPECT_TRUE(log.Contains("NormNpc.ActionOfGetEquipAdd Params Error!"));
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), -1);
}

// A reading of -1 means that no item was found, by make index or in the slot, which keeps it apart
// from a real count or level of 0.
TEST_F(ItemRead, StarsLevelsAndOre) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 4, kActSword, 8700001);
  w->SetAddValue(3, 6);
  w->SetValue(36, 3);
  auto ore = Item(kActOre, 8700002);
  ore->SetDura(5400);
  Give(p, std::move(ore));
  Run(&ActionOfGetItemStars, p, Line({"0_8700001", "P1"}));
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), 6);
  Run(&ActionOfGetItemStars, p, Line({"0_1", "P1"}));
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), -1);
  Run(&ActionOfGetEquipLv, p, Line({"4", "P2"}));
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 3);
  Run(&ActionOfGetEquipLv, p, Line({"5", "P2"}));
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), -1);
  Run(&ActionOfGetMine, p, Line({"0_8700002", "P3"}));
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 5);
  Run(&ActionOfGetBagitemCount, p, Line({"Ore", "P6"}));
  EXPECT_EQ(p->Vart().GetVar(6, "P6"), 1);
  Run(&ActionOfGetUserItemName, p, Line({"4", "120"}));
  EXPECT_EQ(p->Vart().GetStringVal(620, "S20"), "") << "S120 is no S variable";
  Run(&ActionOfGetUserItemName, p, Line({"4", "20"}));
  EXPECT_EQ(p->Vart().GetStringVal(620, "S20"), "ActSword");
}

TEST_F(ItemRead, CreateInfoOfAGivenItem) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
  TPlayObject* p = Player();
  Run(&GiveOwnRun, p, Line({"Single", "1"}));
  ASSERT_EQ(p->Bagt().Count(), 1);
  TUserItem* made = p->Bagt().BagItemList()[0].get();
  // Worn at slot 4 (the reading accepts slots 0 to 41, 55, 60 and 61).
  auto& ref = p->Bodyt().Getpm_UseItems()[4];
  ref = std::make_unique<TUserItem>();
  // A copy is worn because the bag still owns the original; the copy brings the origin details
  // along for the reading.
  ref->CloneFrom(made);
  Run(&ActionOfGetitemCreateInfo, p, Line({"4", "S1", "S2", "S3"}));
  EXPECT_EQ(p->Vart().GetStringVal(602, "S2"), "Npc制造");
  EXPECT_EQ(p->Vart().GetStringVal(603, "S3"), "NPC制造");
  Run(&ActionOfGetitemCreateInfo, p, Line({"42", "S4", "S5"}));
  EXPECT_EQ(p->Vart().GetStringVal(605, "S5"), "");
}

}  // namespace
}  // namespace quarn::test
