// Equipment level, experience and attributes (EQUIPADD's key maps, stop
// rule, ability-group pairs and element levels; experience against the
// next level's row; added levels; top-grade attributes; attribute lists),
// blessing and ownership, and CHECKITEMOWNER through compiled lines.
#include "EquipActionTestKit.h"
#include "config/ConfigStore.h"
#include "items/exabil/ItemExAbil.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using EquipLevel = EquipTest;

std::int32_t Element(int level, int element) {
  // The level goes into the upper 16 bits and the element into the lower 16: level 40 with element
  // 2 is 40 * 65536 + 2 = 2621442. The shift is done unsigned because a level such as 65530
  // reaches the sign bit.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(level) << 16) | static_cast<std::uint32_t>(element));
}

TEST_F(EquipLevel, EquipAddKeysStopRuleAndPairs) {
  TUserItem* weapon = Wear(p, 1, kEqWeapon, 7000001);
  TUserItem* ring = Wear(p, 7, kEqRing, 7000002);
  TUserItem* group = Wear(p, 8, kEqGroup, 7000003);
  // Type 1 stops at position 15: key 52 changed, key 53 not.
  Do(&ActionOfEquipAdd, {"1", "1", "2#15#3", "+", "5#5#5"});
  EXPECT_EQ(weapon->GetValue(52), 5);
  EXPECT_EQ(weapon->GetValue(53), 0);
  // Type 0: the position is the key; "-" floors below 1 at 0, 1 stays 1.
  weapon->SetValue(4, 11);
  weapon->SetValue(5, 3);
  Do(&ActionOfEquipAdd, {"0", "1", "4", "+", "10"});
  EXPECT_EQ(weapon->GetValue(4), 21);
  // 21 - 20 leaves 1, which is kept, while 3 - 10 would be -7 and becomes 0.
  Do(&ActionOfEquipAdd, {"0", "1", "4#5", "-", "20#10"});
  EXPECT_EQ(weapon->GetValue(4), 1);
  EXPECT_EQ(weapon->GetValue(5), 0);
  // Key maps of types 1 to 3 (every other type: the position itself).
  struct Key {
    const char* type;
    const char* pos;
    int key;  // -1: stops
  } keys[] = {{"1", "0", 50},  {"1", "13", 63}, {"1", "17", 64}, {"1", "18", 65}, {"1", "14", -1},
              {"2", "4", 74},  {"2", "5", -1},  {"2", "17", 76}, {"2", "18", 77}, {"3", "0", 85},
              {"3", "18", 103}, {"0", "19", -1}, {"9", "18", 18}, {"1", "-1", -1}};
  for (const Key& k : keys) {
    // A new ring for each case starts with empty values, so the one key found afterwards was
    // written by this line. If none is found, changed stays at -1, the mark for a position that
    // stops.
    TUserItem* it = Wear(p, 3, kEqRing, 7000100);
    Do(&ActionOfEquipAdd, {k.type, "3", k.pos, "=", "9"});
    int changed = -1;
    for (int key = 0; key < 210; ++key)
      if (it->GetValue(key) != 0) changed = key;
    EXPECT_EQ(changed, k.key) << "type " << k.type << " position " << k.pos;
  }
  // Element keys: the worn weapon writes key 17, a ring the mapped key.
  weapon->SetValue(17, Element(10, 1));
  // The value is written as element=level. The levels are added, 10 + 30 = 40, but the element is
  // replaced, so the old element 1 is lost.
  Do(&ActionOfEquipAdd, {"2", "1", "13", "+", "2=30"});
  EXPECT_EQ(weapon->GetValue(17), Element(40, 2));
  Do(&ActionOfEquipAdd, {"2", "7", "13", "+", "2=30"});
  EXPECT_EQ(ring->GetValue(75), Element(30, 2));
  // The level is floored, 30 - 50 gives 0, and the element still changes to 4. The operator works
  // on the level alone.
  Do(&ActionOfEquipAdd, {"2", "7", "13", "-", "4=50"});
  EXPECT_EQ(ring->GetValue(75), Element(0, 4));
  ring->SetValue(75, Element(65530, 1));
  // 65530 + 10 is 65540, and 16 bits keep 4 of it. The overflow must not spill over into the
  // element in the lower half.
  Do(&ActionOfEquipAdd, {"2", "7", "13", "+", "1=10"});
  EXPECT_EQ(ring->GetValue(75), Element(4, 1)) << "16-bit level wraps";
  // The linked item: a weapon definition maps the element to key 17.
  TUserItem* linked = Linked(kEqWeapon, 7000004);
  // By the map of type 3, position 13 would be key 98 (85 + 13). For a weapon the element goes to
  // key 17 instead, and this holds for an item that is linked and not worn.
  Do(&ActionOfEquipAdd, {"3", "-1", "13", "=", "5=6"});
  EXPECT_EQ(linked->GetValue(17), Element(6, 5));
  // Ability groups write both of a pair.
  Do(&ActionOfEquipAdd, {"1", "8", "3", "=", "40"});
  EXPECT_EQ(group->GetValue(53), 40);
  EXPECT_EQ(group->GetValue(54), 40);
  // A ring without an ability group gets the same line, and the partner key 54 stays 0. The pair
  // depends on the item's definition and not on the type or position.
  Do(&ActionOfEquipAdd, {"1", "7", "3", "=", "40"});
  EXPECT_EQ(ring->GetValue(54), 0);
}

TEST_F(EquipLevel, EquipAddBadLists) {
  TUserItem* weapon = Wear(p, 1, kEqWeapon, 7100001);
  CaptureLog log;
  struct Bad {
    const char* positions;
    const char* ops;
    const char* values;
  } bad[] = {{"1#2#3", "+", "1#2"}, {"1#2", "+#-#=", "1#2"}, {"1#2", "", "1#2"}, {"1#2", "+#+", "\"1#2\""}};
  for (const Bad& b : bad) Do(&ActionOfEquipAdd, {"0", "1", b.positions, b.ops, b.values});
  EXPECT_EQ(log.Count(), 4u);
  EXPECT_TRUE(log.Contains("NormNpc.ActionOfEquipAdd Params Error!"));
  for (int key = 0; key < 20; ++key) EXPECT_EQ(weapon->GetValue(key), 0);
  // Quotes group an entry; blanks also separate.
  Do(&ActionOfEquipAdd, {"0", "1", "\"2\"#3 4", "+", "1#2#3"});
  EXPECT_EQ(weapon->GetValue(2), 1);
  EXPECT_EQ(weapon->GetValue(3), 2);
  EXPECT_EQ(weapon->GetValue(4), 3);
  // 10,000 entries on the linked item: each one changed, nothing beyond the keys.
  TUserItem* linked = Linked(kEqRing, 7100002);
  std::string positions, values;
  // The positions run through 0 to 18. 10,000 is 526 * 19 + 6, so positions 0 to 5 come up 527
  // times, and position 0 is key 85 for type 3. One item message goes out for each entry.
  for (int i = 0; i < 10000; ++i) {
    positions += (i ? "#" : "") + std::to_string(i % 19);
    values += (i ? "#" : "") + std::string("1");
  }
  gate.Clear();
  Do(&ActionOfEquipAdd, {"3", "-1", positions, "+", values});
  EXPECT_EQ(linked->GetValue(85), 527);
  EXPECT_EQ(Sent(SM_ADDBOXITEM), 10000);
  // A where beyond the slots changes nothing.
  Do(&ActionOfEquipAdd, {"0", "1099511627777", "2", "+", "5"});
  EXPECT_EQ(weapon->GetValue(2), 1);
}

TEST_F(EquipLevel, ExperienceLevelsAndAddedLevels) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 7200001);
  TWeaponLv row;
  row.nExp = 500;
  weaponRows.rows["3-2"] = row;  // the next level of level 2, by the definition's step
  // Key 36 holds the level and key 37 the experience. The row is looked up under the next level
  // and the definition's step, here "3-2".
  it->SetValue(36, 2);
  struct Exp {
    const char* op;
    const char* amount;
    std::int32_t before, after;
  } exps[] = {{"=", "-5", 100, 0},  {"=", "900", 100, 500}, {"+", "450", 100, 500}, {"+", "-200", 100, 0},
              {"-", "30", 100, 70}, {"-", "300", 100, 0},   {"-", "-900", 100, 1000}, {"?", "5", 100, 100}};
  for (const Exp& e : exps) {
    it->SetValue(37, e.before);
    p->m_boRecal = false;
    gate.Clear();
    Do(&ActionOfSETEQUIPEXP, {"1", e.op, e.amount});
    EXPECT_EQ(it->GetValue(37), e.after) << e.op << e.amount;
    EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
    EXPECT_TRUE(p->m_boRecal);
  }
  Do(&ActionOfGETEQUIPEXP, {"1", "S1"});
  EXPECT_EQ(Var("S1"), "100");
  // No row for the next level: nothing changes, nothing is sent.
  it->SetValue(36, 7);
  gate.Clear();
  Do(&ActionOfSETEQUIPEXP, {"1", "=", "5"});
  EXPECT_EQ(it->GetValue(37), 100);
  EXPECT_EQ(gate.Sent().size(), 0u);
  // Levels.
  it->SetValue(36, 2);
  Do(&ActionOfSETEQUIPLV, {"1", "-", "3"});
  EXPECT_EQ(it->GetValue(36), 0);
  Do(&ActionOfSETEQUIPLV, {"1", "+", "4"});
  EXPECT_EQ(it->GetValue(36), 4);
  Do(&ActionOfSetWeaponLv, {"77", "+", "1"});
  EXPECT_EQ(it->GetValue(36), 5) << "any number but -1 names the worn weapon";
  // The fail count is the lower 16 bits of key 139. The upper half holds 3 here to show that it
  // does not leak into the result of 9.
  it->SetValue(139, static_cast<std::int32_t>(0x00030009u));
  Do(&ActionOfGETEQUIPFAILCOUNT, {"1", "S2"});
  EXPECT_EQ(Var("S2"), "9");
  // Added levels: types 1 to 3 only, "=" when no operator, floor 0.
  struct AddLv {
    const char* type;
    const char* op;
    const char* amount;
    int key;
    std::int32_t after;
  } adds[] = {{"0", "+", "5", 200, 0}, {"-2", "+", "5", 198, 0}, {"2", "+", "5", 202, 5}, {"2", "-", "9", 202, 0},
              {"3", "", "8", 203, 8},  {"4", "=", "5", 204, 0}};
  for (const AddLv& a : adds) {
    gate.Clear();
    Do(&ActionOfSetEquipAddLv, {a.type, "1", a.op, a.amount});
    EXPECT_EQ(it->GetValue(a.key), a.after) << "type " << a.type;
  }
  Do(&ActionOfGetEquipAddLv, {"3", "1", "P8"});
  EXPECT_EQ(p->Vart().GetVar(8, "P8"), 8);
}

TEST_F(EquipLevel, TopGradeAttributesAndAttributeLists) {
  TUserItem* it = Wear(p, 150, kEqWeapon, 7300001);
  // Each key gets its own number plus one, so a kept value can be told from a removed one and from
  // a value moved to another key.
  for (int key : {0, 5, 15, 19, 33, 36, 37, 39, 60, 111}) it->SetValue(key, key + 1);
  for (int key : {3, 6, 7}) it->SetAddValue(key, 9);
  Do(&ActionOfAddEquipJpAtt, {"150", "1", "0"});
  for (int key : {15, 19, 33, 36, 37, 39}) EXPECT_EQ(it->GetValue(key), key + 1) << "kept " << key;
  for (int key : {0, 5, 60, 111}) EXPECT_EQ(it->GetValue(key), 0) << "removed " << key;
  // The added values follow a rule of their own: 3 and 6 are cleared and 7 stays.
  EXPECT_EQ(it->GetAddValue(3), 0);
  EXPECT_EQ(it->GetAddValue(6), 0);
  EXPECT_EQ(it->GetAddValue(7), 9);
  for (int key = 0; key <= 49; ++key) it->SetValue(key, 1);
  it->SetValue(50, 1);
  Do(&ActionOfDelItemGoodAtt, {"150"});
  EXPECT_EQ(it->GetValue(49), 1) << "slot 150 is beyond this action";
  TUserItem* worn = Wear(p, 1, kEqWeapon, 7300002);
  // Key 50 is filled as well because it is the first one past the cleared range of 0 to 49.
  for (int key = 0; key <= 50; ++key) worn->SetValue(key, 1);
  Do(&ActionOfDelItemGoodAtt, {"1"});
  for (int key = 0; key <= 49; ++key) ASSERT_EQ(worn->GetValue(key), 0) << key;
  EXPECT_EQ(worn->GetValue(50), 1);
  // Attribute lists.
  p->m_ScriptAttList.Add("gems", 1).ValueList = {{"a", "1"}, {"b", "2"}};
  Do(&ActtionOfGETATTLIST, {"gems", "S9"});
  EXPECT_EQ(Var("S9"), "3#a#1|3#b#2|");
  // An unknown list overwrites the variable with empty text, so the result of the gems call does
  // not linger.
  Do(&ActtionOfGETATTLIST, {"none", "S9"});
  EXPECT_EQ(Var("S9"), "");
}

TEST_F(EquipLevel, BlessingGroup) {
  TUserItem* it = Wear(p, 4, kEqWeapon, 7400001);
  // The records are read afresh at each call, in order: the blessing value, the item index, and
  // the two drop numbers packed into one. A missing group and an empty one both give an empty
  // list, so the group's existence is checked separately further down.
  auto records = [&] {
    std::vector<std::int32_t> out;
    if (TItemExtAbilObj* g = g_ItemExAbil().GetItemExtAbilByID(it, kExAbilBlessGroup))
      for (int i = 0; i < g->Attrs.Count(); ++i) out.push_back(g->Attrs.At<TExAbilRecObj>(i)->nValue);
    return out;
  };
  Do(&ActionofSetItemBlessed, {"4", "Shard", "0", "0"});
  Do(&ActionofSetItemBlessed, {"4", "Nothing", "3", "5"});
  Do(&ActionofSetItemBlessed, {"4", "", "3", "5"});
  EXPECT_TRUE(records().empty());
  Do(&ActionofGetItemBlessNum, {"4", "P1"});
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), 0);
  Do(&ActionofSetItemBlessed, {"4", "Shard", "3", "5"});
  // The drop numbers 3 and 5 are packed as 5 * 100 + 3 = 503. When the second is below the first,
  // as with 5 and 3 further down, the first stands alone as 5.
  EXPECT_EQ(records(), (std::vector<std::int32_t>{100, kEqShard, 503}));
  EXPECT_EQ(g_ItemExAbil().GetItemExtAbilByID(it, kExAbilBlessGroup)->sTitle, "祝福值");
  Do(&ActionofFixItemBlessed, {"4", "-150"});
  EXPECT_EQ(records()[0], 0);
  Do(&ActionofSetItemBlessed, {"4", "Shard", "5", "3"});
  EXPECT_EQ(records(), (std::vector<std::int32_t>{100, kEqShard, 5})) << "reset to 100, drops replaced";
  it->SetValue(0, 0);
  // The value is kept between 0 and 100: 100 - 10 + 30 would be 120 and ends at 100.
  Do(&ActionofFixItemBlessed, {"4", "-10"});
  Do(&ActionofFixItemBlessed, {"4", "30"});
  EXPECT_EQ(records()[0], 100);
  Do(&ActionofFixItemBlessed, {"4", "-2147483648"});
  EXPECT_EQ(records()[0], 0);
  Do(&ActionofFixItemBlessed, {"4", "90"});
  // 90 + 2147483647 does not fit into 32 bits. A wrapped sum would be negative and end at 0, so
  // the result of 100 shows that the sum is taken without wrapping.
  Do(&ActionofFixItemBlessed, {"4", "2147483647"});
  EXPECT_EQ(records()[0], 100) << "a huge amount does not wrap";
  Do(&ActionofGetItemBlessed, {"4", "P2"});
  Do(&ActionofGetItemBlessNum, {"4", "P3"});
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 1);
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 100);
  // On a cross server the changes do nothing; the reads still work.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Do(&ActionofFixItemBlessed, {"4", "-50"});
  Do(&ActionofDelItemBlessed, {"4"});
  Do(&ActionofSetItemBlessed, {"4", "Shard", "1", "0"});
  EXPECT_EQ(records(), (std::vector<std::int32_t>{100, kEqShard, 5}));
  Do(&ActionofGetItemBlessNum, {"4", "P4"});
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), 100);
  // The setting is global, so it is put back before the removal below, which would do nothing on a
  // cross server.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  // Removing leaves an empty group, read as not blessed.
  Do(&ActionofDelItemBlessed, {"4"});
  EXPECT_TRUE(records().empty());
  EXPECT_NE(g_ItemExAbil().GetItemExtAbilByID(it, kExAbilBlessGroup), nullptr);
  Do(&ActionofGetItemBlessed, {"4", "P2"});
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 0);
  // An item that is not blessed has no value to change, so no record is created. Blessing has to
  // be set before it can be adjusted.
  Do(&ActionofFixItemBlessed, {"4", "10"});
  EXPECT_TRUE(records().empty());
}

TEST_F(EquipLevel, OwnershipAndItsCondition) {
  TUserItem* it = Wear(p, 5, kEqRing, 7500001);
  EXPECT_FALSE(Condition("CHECKITEMOWNER 6")) << "empty slot";
  EXPECT_TRUE(Condition("NOT CHECKITEMOWNER 6"));
  EXPECT_FALSE(Condition("CHECKITEMOWNER 5"));
  Do(&ActionOfSetItemOwner, {"5", "7", "4"});
  EXPECT_EQ(it->FsOwnerId, "acc_hero");
  EXPECT_EQ(it->FsOwnerName, "Hero1");
  EXPECT_EQ(it->GetValue(120), 7);
  EXPECT_EQ(it->GetValue(121), 4) << "no operator sets";
  EXPECT_TRUE(Condition("CHECKITEMOWNER 5"));
  EXPECT_FALSE(Condition("NOT CHECKITEMOWNER 5"));
  struct Counter {
    const char* op;
    const char* count;
    std::int32_t after;
  } counters[] = {{"*", "9", 4}, {"-", "10", 0}, {"+", "3", 3}, {"=", "8", 8}};
  for (const Counter& c : counters) {
    Do(&ActionOfSetItemOwner, {"5", "2", c.count, c.op});
    EXPECT_EQ(it->GetValue(121), c.after) << c.op;
    EXPECT_EQ(it->GetValue(120), 2) << "owner value written whatever the operator";
  }
  Do(&ActionOfGetItemOwner, {"5", "P1", "S2", "S3"});
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), 2);
  EXPECT_EQ(p->Vart().GetStringVal(602, "S2"), "8");
  EXPECT_EQ(Var("S3"), "Hero1");
  // The three targets take the owner value, the count and the name in that order. P3 is a number
  // variable, so the name is dropped and P3 stays 0.
  Do(&ActionOfGetItemOwner, {"5", "G1", "P2", "P3"});
  EXPECT_NE(GetValueOfName("G1", p->VarActor()), "2") << "a global variable stores nothing";
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 0) << "the name goes to text variables only";
  // The messages so far are cleared first, so the count of 0 below is about the removal alone: it
  // wipes the owner and both numbers without sending the item.
  gate.Clear();
  Do(&ActionOfDelItemOwner, {"5"});
  EXPECT_TRUE(it->FsOwnerId.empty());
  EXPECT_EQ(it->GetValue(120), 0);
  EXPECT_EQ(it->GetValue(121), 0);
  EXPECT_EQ(gate.Sent().size(), 0u);
  EXPECT_FALSE(Condition("CHECKITEMOWNER 5"));
  // The linked item: only with a definition index above 0.
  TUserItem* linked = Linked(kEqRing, 7500002);
  // Being linked is not enough: the condition is false until the line below sets an owner. Setting
  // the definition index to 0 afterwards makes it false again although the owner was not removed.
  EXPECT_FALSE(Condition("CHECKITEMOWNER -1"));
  Do(&ActionOfSetItemOwner, {"-1", "1", "1"});
  EXPECT_TRUE(Condition("CHECKITEMOWNER -1"));
  linked->SetwIndex(0);
  EXPECT_FALSE(Condition("CHECKITEMOWNER -1"));
  EXPECT_FALSE(Condition("CHECKITEMOWNER 1099511627781")) << "2^40 + 5 names no slot";
}

}  // namespace
}  // namespace quarn::test
