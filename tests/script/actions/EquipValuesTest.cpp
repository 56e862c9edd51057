// The item address of the equipment actions (ranges, the linked item and
// its tests, numbers beyond 32 bits), the two update paths with their
// recalculation, and the item value actions: state and flag bits, binding,
// looks, the selected values, special halves, insurance, clearing custom
// attributes and reading attribute values.
#include "EquipActionTestKit.h"
#include "foundation/records/ItemViews.h"
#include "items/exabil/ItemExAbil.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using EquipValues = EquipTest;

// Which numbers an action's range takes.
enum class Range { Narrow, To149, To150 };
// Models the upper ends of the ranges only, so callers must pass slots from 0 up. Negative
// addresses have a meaning of their own and are tested apart from this function.
bool InRange(Range r, int slot) {
  switch (r) {
    case Range::Narrow: return slot <= 41 || slot == 55 || slot == 60 || slot == 61;
    case Range::To149: return slot <= 149;
    case Range::To150: return slot <= 150;
  }
  return false;
}

// One action with a script call that leaves a mark and a test for that mark. `changed` is a plain
// function pointer, so the lambdas in the table cannot capture anything and have to judge from the
// item alone.
struct AddrCase {
  const char* what;
  EquipFn fn;
  std::vector<std::string> params;  // "W" stands for the address
  Range range;
  bool linkNeedsDef;                // -1 refuses a linked item of index 0
  bool (*changed)(const TUserItem&);
};

// Takes the list by value, so the table row keeps its "W" for the next address. The address is
// replaced wherever it stands, because SETEQUIPADDLV has it as the second parameter.
std::vector<std::string> WithWhere(std::vector<std::string> params, const std::string& where) {
  for (std::string& s : params)
    if (s == "W") s = where;
  return params;
}

TEST_F(EquipValues, AddressTablePerAction) {
  // The slots sit on the edges of the ranges: 41 and 42 around the end of the narrow one, its
  // extra slots 55, 60 and 61, and 149 and 150, which separate the two wide ones.
  const int slots[] = {0, 41, 42, 55, 60, 61, 149, 150};
  const AddrCase cases[] = {
      {"SETITEMSTATE", &ActionOfSetItemState, {"W", "3", "1"}, Range::Narrow, false,
       [](const TUserItem& i) { return i.GetAddValue(1) == 8; }},
      {"SETITEMFLAG", &ActionOfSetItemFlag, {"W", "2", "1"}, Range::To149, false,
       [](const TUserItem& i) { return i.GetAddValue(19) == 2; }},
      {"SETITEMBIND", &ActionOfSetItemBind, {"W", "1"}, Range::Narrow, false,
       [](const TUserItem& i) { return !i.FsBindName.empty(); }},
      {"SETNEWITEMVALUE", &ActionOfSetNewItemValue, {"W", "0", "=", "5"}, Range::To149, false,
       [](const TUserItem& i) { return i.GetValue(30) == 5; }},
      {"SETITEMSPECIALPRO", &ActtionOfSetItemSpecialPro, {"W", "1", "77"}, Range::To149, false,
       [](const TUserItem& i) { return i.GetAddValue(4) == 77; }},
      {"DRILLHOLE", &ActtionOfDRILLHOLE, {"W", "0", "1"}, Range::To149, true,
       [](const TUserItem& i) { return i.extdt.Socket(0) == 1; }},
      {"CHANGECUSTOMITEMPROGRESSBAR", &ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"W", "0", "2", "9"}, Range::To149,
       true, [](const TUserItem& i) { return i.extdt.Bar(0).btColor == 9; }},
      {"SETEQUIPADDLV", &ActionOfSetEquipAddLv, {"1", "W", "=", "4"}, Range::To149, true,
       [](const TUserItem& i) { return i.GetValue(201) == 4; }},
      {"SETITEMOWNER", &ActionOfSetItemOwner, {"W", "7", "1"}, Range::To149, true,
       [](const TUserItem& i) { return !i.FsOwnerId.empty(); }},
      {"SETEQUIPLV", &ActionOfSETEQUIPLV, {"W", "=", "3"}, Range::To149, true,
       [](const TUserItem& i) { return i.GetValue(36) == 3; }},
      {"SETBLESSED", &ActionofSetItemBlessed, {"W", "Shard", "1", "0"}, Range::To150, true,
       [](const TUserItem& i) { return i.FExtAbil.Count() > 0; }},
  };
  for (const AddrCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh items each round: one in every slot and a linked one.
    for (int s : slots) Wear(p, s, kEqWeapon, 9000000 + s);
    // Gives each row its own block of ten make indexes. The row uses three of them, so linked
    // items do not share an index with each other or with the worn ones, which start at 9000000.
    std::int64_t mi = 9100000 + 10 * (&c - cases);
    TUserItem* linked = Linked(kEqWeapon, ++mi);
    // Looks up each slot again on every call, because the items are replaced between rounds and
    // stored pointers would go stale. Returning the full list of slots shows a write to the wrong
    // slot as well as a missing one.
    auto changedSlots = [&] {
      std::vector<int> out;
      for (int s : slots)
        if (c.changed(*p->Bodyt().UseItem(s))) out.push_back(s);
      return out;
    };
    for (int s : slots) {
      Do(c.fn, WithWhere(c.params, std::to_string(s)));
      const std::vector<int> got = changedSlots();
      if (InRange(c.range, s))
        EXPECT_EQ(got, std::vector<int>{s}) << "slot " << s;
      else
        EXPECT_TRUE(got.empty()) << "slot " << s;
      // The marks stay on an item once set, so fresh items are put on before the next address is
      // tried. Otherwise slot 41 would still show up as changed while 42 is being tested.
      for (int t : slots) Wear(p, t, kEqWeapon, 9000000 + t);
    }
    // Numbers that name nothing: -2, beyond the slots, beyond 32 bits (2^40
    // must not wrap onto slot 0).
    for (const char* w : {"-2", "151", "1099511627776", "-4294967297"}) {
      Do(c.fn, WithWhere(c.params, w));
      EXPECT_TRUE(changedSlots().empty()) << w;
      EXPECT_FALSE(c.changed(*linked)) << w;
    }
    // -1: the linked item; with index 0 only for actions without that test;
    // none when nothing is linked.
    linked->SetwIndex(0);
    Do(c.fn, WithWhere(c.params, "-1"));
    EXPECT_EQ(c.changed(*linked), !c.linkNeedsDef) << "linked item of index 0";
    // A new linked item is needed because the one of index 0 may already carry the mark, which
    // would make the next check pass without any work by the action.
    linked = Linked(kEqWeapon, ++mi);
    Do(c.fn, WithWhere(c.params, "-1"));
    EXPECT_TRUE(c.changed(*linked)) << "linked item";
    EXPECT_TRUE(changedSlots().empty());
    p->setm_LinkPickItem(nullptr);
    // Linked() also links the item it makes, so the link is dropped again before the action runs.
    // The item is still examined afterwards to show that the action did not reach it.
    TUserItem* unlinked = Linked(kEqWeapon, ++mi);
    p->setm_LinkPickItem(nullptr);
    Do(c.fn, WithWhere(c.params, "-1"));
    EXPECT_FALSE(c.changed(*unlinked)) << "nothing linked";
  }
}

// The linked item's update names its owner: on the cross server the
// client text carries the item's extras kept under "userid_makeindex".
TEST_F(EquipValues, TheLinkedItemsUpdateKeysItsExtrasByTheOwner) {
  // The two text sources return different strings, so the "ExAbil" field of the message shows
  // which one was used: "kf:" plus the key on the cross server, "local" otherwise.
  struct CrossHost final : IItemViewHost {
    bool IsCrossServer() const override { return true; }
    std::string CrossServerExAbil(const std::string& key) const override { return "kf:" + key; }
    std::string ExAbilToStr(const TUserItem&) const override { return "local"; }
  } host;
  SetItemViewHost(&host);
  // The hook points at a local object, so it must be removed on every way out, including the early
  // return of the ASSERT below. Being declared after `host`, this guard is destroyed before it.
  struct Unhook {
    ~Unhook() { SetItemViewHost(nullptr); }
  } unhook;
  TUserItem* linked = Linked(kEqWeapon, 9200011);
  p->m_btCurrBoxItemIndex = 2;
  gate.Clear();
  Do(&ActionOfSetNewItemValue, {"-1", "1", "+", "2"});
  const auto* sent = LastSent(SM_ADDBOXITEM);
  ASSERT_NE(sent, nullptr);
  const nlohmann::json j = nlohmann::json::parse(sent->body);
  EXPECT_EQ(j["ExAbil"], "kf:" + p->m_sUserID + "_" + std::to_string(linked->GetMakeIndex()));
}

TEST_F(EquipValues, UpdatePathsAndRecalculation) {
  TUserItem* worn = Wear(p, 3, kEqWeapon, 9200001);
  TUserItem* linked = Linked(kEqWeapon, 9200002);
  p->m_btCurrBoxItemIndex = 6;
  // `update` and `boxItem` count the messages for a worn and for a linked item, and `boxRecog` is
  // the Recog of the latter: the current box index 6, or 0 for the binding action. A recalculation
  // shows either as SM_ABILITY at once or as m_boRecal set for later.
  struct Case {
    const char* what;
    EquipFn fn;
    std::vector<std::string> params;
    int update, boxItem, boxRecog, ability;
    bool deferred;
  } cases[] = {
      {"SETNEWITEMVALUE worn: update, at once", &ActionOfSetNewItemValue, {"3", "1", "+", "2"}, 1, 0, 0, 1, false},
      {"SETNEWITEMVALUE linked: box item, recog", &ActionOfSetNewItemValue, {"-1", "1", "+", "2"}, 0, 1, 6, 0, false},
      {"EQUIPADD worn: update, at once", &ActionOfEquipAdd, {"0", "3", "4", "+", "1"}, 1, 0, 0, 1, false},
      {"EQUIPADD linked: box item", &ActionOfEquipAdd, {"0", "-1", "4", "+", "1"}, 0, 1, 6, 0, false},
      {"SETITEMBIND linked: recog 0", &ActionOfSetItemBind, {"-1", "1"}, 0, 1, 0, 0, false},
      {"SETITEMBIND worn", &ActionOfSetItemBind, {"3", "1"}, 1, 0, 0, 0, false},
      {"SETEQUIPLV: deferred", &ActionOfSETEQUIPLV, {"3", "+", "1"}, 1, 0, 0, 0, true},
      {"DRILLHOLE: update only", &ActtionOfDRILLHOLE, {"3", "2", "1"}, 1, 0, 0, 0, false},
      {"SETITEMFLAG: nothing sent", &ActionOfSetItemFlag, {"3", "5", "1"}, 0, 0, 0, 0, false},
      {"SETITEMOWNER: nothing sent", &ActionOfSetItemOwner, {"3", "1", "1"}, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gate.Clear();
    p->m_boRecal = false;
    Do(c.fn, c.params);
    EXPECT_EQ(Sent(SM_UPDATEITEM), c.update);
    EXPECT_EQ(Sent(SM_ADDBOXITEM), c.boxItem);
    // The message is read only when one is expected, since LastSent can return null.
    if (c.boxItem) EXPECT_EQ(LastSent(SM_ADDBOXITEM)->head.Recog, c.boxRecog);
    EXPECT_EQ(Sent(SM_ABILITY) > 0, c.ability > 0);
    EXPECT_EQ(p->m_boRecal, c.deferred);
  }
  // Selector 1 is value 32, and the table adds 2 to it once through slot 3 and once through -1.
  // Had both calls reached the same item, it would hold 4 and the other 0.
  EXPECT_EQ(worn->GetValue(32), 2);
  EXPECT_EQ(linked->GetValue(32), 2);
}

TEST_F(EquipValues, StateFlagAndBindTables) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 9300001);
  // Flags count from 1, so flag n is bit n - 1 and flag 32 is the sign bit. Clearing flag 3 takes
  // 4 from 7 and leaves 3. A number outside 1 to 32 sets the whole value to 0, so 0x55 is lost.
  struct Flag {
    const char* flag;
    const char* mode;
    std::int32_t before, after;
  } flags[] = {
      {"1", "1", 0, 1},     {"32", "1", 0, static_cast<std::int32_t>(0x80000000u)},
      {"3", "0", 7, 3},     {"3", "0", 3, 3},
      {"0", "1", 0x55, 0},  {"33", "1", 0x55, 0},
      {"-1", "0", 0x55, 0},
  };
  for (const Flag& f : flags) {
    it->SetAddValue(19, f.before);
    gate.Clear();
    Do(&ActionOfSetItemFlag, {"1", f.flag, f.mode});
    EXPECT_EQ(it->GetAddValue(19), f.after) << "flag " << f.flag;
    EXPECT_EQ(gate.Sent().size(), 0u) << "flag " << f.flag;
  }
  // States count from 0, unlike flags: state 11 is bit 11, or 2048. State 21 goes to bit 17, so 1
  // becomes 0x20001. State 12 is refused without a message, while clearing a bit that is already
  // clear still sends an update.
  struct State {
    const char* state;
    const char* mode;
    std::int32_t before, after;
    int sent;
  } states[] = {
      {"0", "1", 0, 1, 1},         {"11", "1", 0, 2048, 1},   {"21", "1", 1, 0x20001, 1},
      {"12", "1", 0, 0, 0},        {"3", "0", 0, 0, 1},       {"3", "0", 8 | 1, 1, 1},
  };
  for (const State& s : states) {
    it->SetAddValue(1, s.before);
    gate.Clear();
    Do(&ActionOfSetItemState, {"1", s.state, s.mode});
    EXPECT_EQ(it->GetAddValue(1), s.after) << "state " << s.state;
    EXPECT_EQ(Sent(SM_UPDATEITEM), s.sent) << "state " << s.state;
  }
  // Mode 1 writes the acting player's name, even over another player's. Mode 0 removes only the
  // player's own name, so "Other" stays. An update goes out only when the name really changes.
  struct Bind {
    const char* before;
    const char* mode;
    const char* after;
    int sent;
  } binds[] = {
      {"", "1", "Hero1", 1}, {"Other", "1", "Hero1", 1}, {"Other", "0", "Other", 0},
      {"Hero1", "0", "", 1}, {"Hero1", "1", "Hero1", 0}, {"", "0", "", 0},
  };
  for (const Bind& b : binds) {
    it->FsBindName = b.before;
    gate.Clear();
    Do(&ActionOfSetItemBind, {"1", b.mode});
    EXPECT_EQ(it->FsBindName, b.after) << b.before << " mode " << b.mode;
    EXPECT_EQ(Sent(SM_UPDATEITEM), b.sent) << b.before << " mode " << b.mode;
  }
}

TEST_F(EquipValues, NewItemValueSelectorsAndOperators) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 9400001);
  // Pairs a selector with the value it changes. Numbers without a place of their own, such as 12
  // and -1, fall to value 49, which 9 and 10 use as well.
  const std::pair<int, int> keys[] = {{0, 30}, {1, 32}, {2, 20}, {3, 21}, {4, 22}, {5, 23}, {6, 26},
                                      {7, 24}, {8, 25}, {9, 49}, {10, 49}, {11, 31}, {12, 49}, {-1, 49}};
  for (auto [selector, key] : keys) {
    it->SetValue(key, 10);
    Do(&ActionOfSetNewItemValue, {"1", std::to_string(selector), "+", "5"});
    EXPECT_EQ(it->GetValue(key), 15) << "selector " << selector;
    it->SetValue(key, 0);
  }
  // Subtraction may go below zero, 10 - 15 = -5. Adding 1 to 2147483647 leaves it there instead of
  // wrapping to a negative number. An unknown or empty operator changes nothing.
  struct Op {
    const char* op;
    const char* amount;
    std::int32_t before, after;
  } ops[] = {{"-", "15", 10, -5}, {"=", "7", 10, 7}, {"*", "7", 10, 10}, {"", "7", 10, 10},
             {"+", "1", 2147483647, 2147483647}};
  for (const Op& o : ops) {
    it->SetValue(30, o.before);
    Do(&ActionOfSetNewItemValue, {"1", "0", o.op, o.amount});
    EXPECT_EQ(it->GetValue(30), o.after) << "op '" << o.op << "'";
  }
}

TEST_F(EquipValues, SpecialHalves) {
  TUserItem* it = Wear(p, 2, kEqWeapon, 9500001);
  it->SetAddValue(4, static_cast<std::int32_t>(0x00070003u));
  it->SetAddValue(5, static_cast<std::int32_t>(0xFFFF0009u));
  it->SetAddValue(6, 0x00020000);
  // Numbers 1 to 6 address 16-bit halves of add-values 4 to 6: odd numbers the low half, even ones
  // the high half. Number 4 is thus the high half of add-value 5, and its 0xFFFF reads as 65535,
  // not -1.
  const std::pair<int, const char*> reads[] = {{1, "3"}, {2, "7"}, {3, "9"}, {4, "65535"}, {5, "0"}, {6, "2"}};
  for (auto [n, want] : reads) {
    Do(&ActtionOfGetItemSpecialPro, {"2", std::to_string(n), "S1"});
    EXPECT_EQ(Var("S1"), want) << "n " << n;
  }
  p->Vart().SetStringVal(601, "untouched", "S1");
  for (const char* n : {"0", "7"}) {
    Do(&ActtionOfGetItemSpecialPro, {"2", n, "S1"});
    EXPECT_EQ(Var("S1"), "untouched") << "n " << n;
  }
  // Writing: the other half stays; the low 16 bits of the value are used;
  // a variable's value is read; a result of 0 removes the entry.
  p->Vart().SetVar(1, 70000, "P1");
  // The rows build on one another: the 5 kept by the second row was written by the first. 65537 is
  // cut to 1, and P1 holds 70000, cut to 4464 or 0x1170, which gives 0x11700009.
  struct Set {
    int n;
    const char* value;
    int key;
    std::uint32_t after;
  } sets[] = {{1, "5", 4, 0x00070005u}, {2, "65537", 4, 0x00010005u}, {4, "P1", 5, 0x11700009u},
              {5, "0", 6, 0x00020000u}, {6, "0", 6, 0u}};
  for (const Set& s : sets) {
    gate.Clear();
    Do(&ActtionOfSetItemSpecialPro, {"2", std::to_string(s.n), s.value});
    EXPECT_EQ(static_cast<std::uint32_t>(it->GetAddValue(s.key)), s.after) << "n " << s.n;
    // An update is sent even when the stored value does not change, as for n 5, whose half was 0
    // already.
    EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  }
  gate.Clear();
  Do(&ActtionOfSetItemSpecialPro, {"2", "7", "1"});
  EXPECT_EQ(gate.Sent().size(), 0u);
}

TEST_F(EquipValues, InsuranceCount) {
  TUserItem* it = Wear(p, 150, kEqWeapon, 9600001);
  // The count stays within 0 to 65535 and stops at the ends instead of wrapping: 65530 + 10 gives
  // 65535 and 3 - 10 gives 0. An unknown operator neither changes the count nor sends an update.
  struct Case {
    const char* op;
    const char* count;
    std::int32_t before, after;
    int sent;
  } cases[] = {{"+", "70000", 0, 65535, 1}, {"+", "10", 65530, 65535, 1}, {"+", "10", 5, 15, 1},
               {"-", "10", 3, 0, 1},        {"-", "2", 3, 1, 1},          {"=", "42", 3, 42, 1},
               {"*", "42", 3, 3, 0}};
  for (const Case& c : cases) {
    it->SetValue(45, c.before);
    gate.Clear();
    Do(&ActtionOfCHANGEINSURANCECOUNT, {"150", c.op, c.count});
    EXPECT_EQ(it->GetValue(45), c.after) << c.op << c.count;
    EXPECT_EQ(Sent(SM_UPDATEITEM), c.sent);
  }
  // Missing parameters are a script error; -1 without a box item names nothing.
  CaptureLog log;
  Do(&ActtionOfCHANGEINSURANCECOUNT, {"", "+", "1"});
  Do(&ActtionOfCHANGEINSURANCECOUNT, {"150", "", "1"});
  EXPECT_EQ(it->GetValue(45), 3);
  std::size_t errors = 0;
  // Channel and action name must both match, so other log lines do not count. The expected 2
  // stands for one error from each incomplete call above.
  for (const auto& l : log.Lines())
    errors += l.channel == TLogChannel::Script && l.text.find("CHANGEINSURANCECOUNT") != std::string::npos;
  EXPECT_EQ(errors, 2u);
  Do(&ActtionOfCHANGEINSURANCECOUNT, {"-1", "+", "1"});
  // -1: the bag entry behind the box slot filled last; its copy follows.
  Give(p, Item(kEqWeapon, 9600002));
  TUserItem* bagItem = p->Bagt().BagItemList().back().get();
  // btWhere ties the bag entry to box slot 4, and CloneTo puts a separate object there. The action
  // has to change both, or the box would go on showing the old count.
  bagItem->btWhere = 4;
  bagItem->CloneTo(p->m_BoxItemArr[4]);
  TUserItem* boxCopy = p->m_BoxItemArr[4].get();
  p->m_btAddBoxItemIndex = 4;
  Do(&ActtionOfCHANGEINSURANCECOUNT, {"-1", "+", "9"});
  EXPECT_EQ(bagItem->GetValue(45), 9);
  EXPECT_EQ(boxCopy->GetValue(45), 9);
  // An index beyond the 100 box slots names no item.
  p->m_btAddBoxItemIndex = 200;
  Do(&ActtionOfCHANGEINSURANCECOUNT, {"-1", "+", "9"});
  // Still 9 and not 18: with index 200 the action must not read past the box array or fall back to
  // the slot used before.
  EXPECT_EQ(bagItem->GetValue(45), 9);
}

TEST_F(EquipValues, LooksChangeTheLowHalfOfValue48) {
  TUserItem* it = Wear(p, 0, kEqWeapon, 9700001);
  it->SetValue(48, static_cast<std::int32_t>(0x00050010u));
  it->SetValue(47, 0x33);
  // The rows run on one item without a reset, so each starts from the result of the one before:
  // 0x10 + 4 is 0x14, or 20. Taking 30 from that leaves 10, not a negative number, and the upper
  // half stays 5 throughout.
  struct Case {
    const char* op;
    const char* value;
    std::uint32_t after;
    int sent;
  } cases[] = {{"", "9", 0x00050010u, 0}, {"+", "4", 0x00050014u, 1}, {"-", "30", 0x0005000Au, 1},
               {"=", "7", 0x00050007u, 1}};
  for (const Case& c : cases) {
    gate.Clear();
    Do(&ActionOfSetItemLooks, {"0", c.op, c.value});
    EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(48)), c.after) << "op '" << c.op << "'";
    // ASSERT is used because the message is dereferenced after the loop without a null check.
    ASSERT_EQ(Sent(SM_SETITEMLOOKS_NEW), c.sent);
  }
  const TSentMsg* m = LastSent(SM_SETITEMLOOKS_NEW);
  // Recog carries value 47, and value 48 is split over two fields: Tag has its low half, Series
  // its high half.
  EXPECT_EQ(m->head.Recog, 0x33);
  EXPECT_EQ(m->head.Tag, 7);
  EXPECT_EQ(m->head.Series, 5);
  gate.Clear();
  // The address is 2^40, which would wrap onto slot 0. An item is worn there in this test, so a
  // truncated number would send a message.
  Do(&ActionOfSetItemEffect, {"1099511627776", "1", "2", "3"});
  EXPECT_EQ(Sent(SM_SETITEMLOOKS_NEW), 0) << "beyond the slots names no item";
}

TEST_F(EquipValues, ClearCustomAttributesAndReadAttributeValues) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 9800001);
  // This call and the next leave one entry each in FExtAbil, which is the count of 2 checked
  // below. Attribute 12 is set to 40 so that it can be read back.
  g_ItemExAbil().ChangeRawValue(*it, '=', 12, 40, p->m_btJob + 1);
  g_ItemExAbil().GetItemFragment(*it, true);
  // Without add-value 18 nothing is cleared.
  Do(&ActionofCLEARCUSTOMITEMABIL, {"1"});
  EXPECT_EQ(it->FExtAbil.Count(), 2);
  // The parameters are the source, the attribute id, the slot and the target variable. Source 2
  // reads the item's own attributes, source 1 those of its definition.
  Do(&ActionofGetItemAttValue, {"2", "12", "1", "P2"});
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 40);
  Do(&ActionofGetItemAttValue, {"1", "3", "1", "P3"});
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 15) << "the definition's entries of id 3 summed";
  // 99 is stored first so that the 0 written for a missing attribute can be told from a variable
  // left alone. It is stored again before the empty slot is tried.
  p->Vart().SetVar(4, 99, "P4");
  Do(&ActionofGetItemAttValue, {"2", "13", "1", "P4"});
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), 0) << "no such attribute: 0 written first";
  p->Vart().SetVar(4, 99, "P4");
  Do(&ActionofGetItemAttValue, {"2", "12", "9", "P4"});
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), 0) << "empty slot";
  // Add-value 18 is what allows the clearing; the same call without it did nothing above. A
  // successful clearing also resets it to 0 and leaves the recalculation for later through
  // m_boRecal.
  it->SetAddValue(18, 1);
  p->m_boRecal = false;
  gate.Clear();
  Do(&ActionofCLEARCUSTOMITEMABIL, {"1"});
  EXPECT_EQ(it->FExtAbil.Count(), 0) << "the blessing group goes as well";
  EXPECT_EQ(it->GetAddValue(18), 0);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_TRUE(p->m_boRecal);
  Do(&ActionofGetItemBlessed, {"1", "P5"});
  EXPECT_EQ(p->Vart().GetVar(5, "P5"), 0);
  // The main property type into the personal store; global names take nothing.
  Do(&ActionOfGETITEMMAINPROTYPE, {"1", "P6"});
  EXPECT_EQ(p->Vart().GetVar(6, "P6"), 7);
  Do(&ActionOfGETITEMMAINPROTYPE, {"1", "S7"});
  EXPECT_EQ(p->Vart().GetStringVal(607, "S7"), "7");
  Do(&ActionOfGETITEMMAINPROTYPE, {"1", "G7"});
  // The name is resolved through the general lookup, which would show a 7 had the action stored it
  // in the global variable.
  EXPECT_NE(GetValueOfName("G7", p->VarActor()), "7") << "a global variable stores nothing";
}

}  // namespace
}  // namespace quarn::test
