// Sockets and progress bars in the item's 256-byte extended data: golden
// bytes after a drill and a bar set-up, 16-bit bar arithmetic, the bar
// name cut, the socket label that takes the item away, and numbers out of
// range writing nothing.
#include <array>
#include <cstring>

#include "EquipActionTestKit.h"

namespace quarn::test {
namespace {

using EquipSockets = EquipTest;
using TExtBytes = std::array<std::uint8_t, TUserItemExtData::kSize>;

// Copies the whole block into an array, because std::array compares with == and gives readable
// byte differences. Comparing complete copies also catches a write that lands in a field the test
// never names.
TExtBytes BytesOf(const TUserItem& it) {
  TExtBytes b;
  std::memcpy(b.data(), it.extdt.btExtendInfo, b.size());
  return b;
}

// The expected block is a copy of the state before the actions with only the touched bytes
// replaced, so a stray write anywhere else fails too. The source record is filled first so that
// there is real data that could be damaged.
TEST_F(EquipSockets, GoldenExtendedDataAfterDrillAndBarSetUp) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 9900001);
  TItemSrcRec src;
  src.sMapDesc = "Town";
  src.sChrName = "Hero1";
  src.Time = 0x01020304;
  src.DropType = 2;
  it->extdt.SetSrc(src);
  const TExtBytes before = BytesOf(*it);
  Do(&ActtionOfDRILLHOLE, {"1", "9", "1"});
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"1", "1", "0", "1"});    // shown
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"1", "1", "1", "Bar"});  // named
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"1", "1", "2", "5"});    // colour
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"1", "1", "4", "200"});  // type 72, shown kept
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE, {"1", "1", "0", "=", "3"});
  // 3 - 5 wraps in 16 bits to 65534, which is 0xFFFE. It is stored low byte first, hence 0xFE and
  // then 0xFF below.
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE, {"1", "1", "0", "-", "5"});
  TExtBytes want = before;
  want[36] = 1;  // socket 9
  // Bar records start at byte 41 and take 38 bytes each, so bar 1 starts at 79. Within a record
  // the name's length byte is at offset 9 and its text starts at 10, which leaves 38 - 10 = 28
  // bytes for the name.
  const std::size_t bar = 41 + 38;
  want[bar + 0] = 0x80 | 72;
  want[bar + 1] = 5;
  want[bar + 3] = 0xFE;  // wCur 65534
  want[bar + 4] = 0xFF;
  want[bar + 9] = 3;
  want[bar + 10] = 'B';
  want[bar + 11] = 'a';
  want[bar + 12] = 'r';
  EXPECT_EQ(BytesOf(*it), want);
  EXPECT_EQ(it->extdt.Src().sChrName, "Hero1");
  EXPECT_EQ(it->extdt.Bar(1).wCur, 65534);
}

TEST_F(EquipSockets, BarArithmeticNamesAndReadings) {
  TUserItem* it = Wear(p, 2, kEqWeapon, 9900002);
  // One row is one change; `which` picks wCur (0), wMax (1) or wLv (2). Results are taken modulo
  // 65536: 65530 + 10 gives 4, 3 - 5 gives 65534 and 70000 is stored as 4464. The unknown operator
  // "*" leaves 12 as it was.
  struct Change {
    const char* which;
    const char* op;
    const char* value;
    std::uint16_t before, after;
  } changes[] = {{"0", "+", "10", 65530, 4}, {"0", "-", "5", 3, 65534}, {"1", "=", "70000", 0, 4464},
                 {"2", "+", "1", 7, 8},      {"0", "*", "9", 12, 12}};
  for (const Change& c : changes) {
    TItemBar b = it->extdt.Bar(0);
    (c.which[0] == '0' ? b.wCur : c.which[0] == '1' ? b.wMax : b.wLv) = c.before;
    it->extdt.SetBar(0, b);
    gate.Clear();
    Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE, {"2", "0", c.which, c.op, c.value});
    const TItemBar a = it->extdt.Bar(0);
    EXPECT_EQ(c.which[0] == '0' ? a.wCur : c.which[0] == '1' ? a.wMax : a.wLv, c.after) << c.op << c.value;
    EXPECT_EQ(Sent(SM_UPDATEITEM), 1) << "sent also for an unknown operator";
  }
  // Selector 3 reads a percentage, cur * 100 / max: 50 of 200 gives 25. The result is cut to 16
  // bits too, so 1000 of 1 is 100000 - 65536 = 34464. A maximum of 0 yields 0 instead of a
  // division by zero.
  struct Read {
    std::uint16_t cur, max;
    const char* which;
    const char* want;
  } reads[] = {{50, 200, "3", "25"}, {1000, 1, "3", "34464"}, {7, 0, "3", "0"}, {50, 200, "0", "50"},
               {50, 200, "1", "200"}};
  for (const Read& r : reads) {
    TItemBar b = it->extdt.Bar(2);
    b.wCur = r.cur;
    b.wMax = r.max;
    it->extdt.SetBar(2, b);
    Do(&ActtionOfGETCUSTOMITEMPROGRESSBARVALUE, {"2", "2", r.which, "S3"});
    EXPECT_EQ(Var("S3"), r.want) << r.cur << "/" << r.max << " which " << r.which;
  }
  // Slot 150 is read here only.
  TUserItem* last = Wear(p, 150, kEqWeapon, 9900003);
  TItemBar lb;
  lb.wLv = 9;
  last->extdt.SetBar(1, lb);
  Do(&ActtionOfGETCUSTOMITEMPROGRESSBARVALUE, {"150", "1", "2", "S4"});
  EXPECT_EQ(Var("S4"), "9");
  // The read above accepts slot 150 but the change does not, so wLv stays 9 instead of becoming
  // 10.
  Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE, {"150", "1", "2", "+", "1"});
  EXPECT_EQ(last->extdt.Bar(1).wLv, 9);
  // Names: 28 bytes at most, cut at a whole character.
  struct Name {
    // Each of these Chinese characters counts as two bytes, so 14 of them fill the 28 exactly.
    // After a leading "a" only 13 fit, 27 bytes in all, since the next one would need byte 29.
    std::string name, want;
  } names[] = {{std::string(30, 'x'), std::string(28, 'x')},
               {"祝福值祝福值祝福值祝福值祝福值", "祝福值祝福值祝福值祝福值祝福"},
               {"a祝福值祝福值祝福值祝福值祝福", "a祝福值祝福值祝福值祝福值祝"},
               {std::string(64 * 1024, 'n'), std::string(28, 'n')}};
  for (const Name& n : names) {
    const TExtBytes before = BytesOf(*it);
    Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, {"2", "0", "1", n.name});
    EXPECT_EQ(it->extdt.Bar(0).Name, n.want);
    const TExtBytes after = BytesOf(*it);
    // Bar 0 covers bytes 41 to 78. Only its length byte (50) and the text behind it may differ, so
    // even the 64 KB name must not reach bar 1 at byte 79.
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i < 41 + 9 || i >= 41 + 38) ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
}

TEST_F(EquipSockets, NumbersOutOfRangeWriteNothing) {
  TUserItem* it = Wear(p, 3, kEqWeapon, 9900004);
  const TExtBytes before = BytesOf(*it);
  // Sockets run from 0 to 9. 1099511627776 is 2^40, whose low 32 bits are 0, so a truncating parse
  // would drill socket 0. The last two rows have a valid socket but an address that names no item.
  const std::vector<std::vector<std::string>> drills = {
      {"3", "10", "1"}, {"3", "-1", "1"}, {"3", "1099511627776", "1"}, {"-2", "0", "1"}, {"151", "0", "1"}};
  for (const auto& d : drills) Do(&ActtionOfDRILLHOLE, d);
  const std::vector<std::vector<std::string>> bars = {
      {"3", "3", "2", "5"}, {"3", "-1", "2", "5"}, {"3", "0", "5", "5"}, {"3", "0", "-1", "5"},
      {"3", "4294967296", "2", "5"}};
  for (const auto& b : bars) Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBAR, b);
  // Selector 3 can be read as a percentage but not written, and an empty operator changes nothing.
  const std::vector<std::vector<std::string>> values = {
      {"3", "3", "0", "+", "1"}, {"3", "0", "3", "+", "1"}, {"3", "0", "0", "", "1"}, {"3", "0", "-1", "=", "1"}};
  for (const auto& v : values) Do(&ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE, v);
  Do(&ActtionOfSOCKETABLEITEM, {"3", "10", "5"});
  EXPECT_EQ(BytesOf(*it), before);
  // A refused read must leave its target variable alone, so a known text is put there first. The
  // rows below try a bar, a selector, an empty variable name and a slot without an item.
  p->Vart().SetStringVal(605, "kept", "S5");
  for (const auto& r : std::vector<std::vector<std::string>>{
           {"3", "3", "0", "S5"}, {"3", "0", "4", "S5"}, {"3", "0", "0", ""}, {"9", "0", "0", "S5"}})
    Do(&ActtionOfGETCUSTOMITEMPROGRESSBARVALUE, r);
  EXPECT_EQ(Var("S5"), "kept");
}

TEST_F(EquipSockets, SocketingRunsItsLabel) {
  TUserItem* it = Wear(p, 1, kEqWeapon, 9900005);
  // No hole: the refusal, nothing else.
  for (std::int32_t v : {0, -3}) {
    it->extdt.SetSocket(2, v);
    gate.Clear();
    host.gotos.clear();
    Do(&ActtionOfSOCKETABLEITEM, {"1", "2", "55"});
    EXPECT_EQ(it->extdt.Socket(2), v);
    EXPECT_EQ(Lines(), std::vector<std::string>{"装备没有打孔,无法放入宝石"});
    EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
    EXPECT_TRUE(host.gotos.empty());
  }
  // A gem goes in, then its label; the item follows with the abilities.
  it->extdt.SetSocket(2, 1);
  gate.Clear();
  Do(&ActtionOfSOCKETABLEITEM, {"1", "2", "55"});
  EXPECT_EQ(it->extdt.Socket(2), 55);
  EXPECT_EQ(Ran("@BagUseStoneItemOK"), 1);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_GT(Sent(SM_ABILITY), 0);
  // Gem 0 empties the hole.
  Do(&ActtionOfSOCKETABLEITEM, {"1", "2", "0"});
  // Removing a gem goes back to 1 and not to 0, since 0 would close the hole and the next gem
  // would be refused.
  EXPECT_EQ(it->extdt.Socket(2), 1);
  EXPECT_EQ(Ran("@RemoveStoneItem"), 1);
}

TEST_F(EquipSockets, ALabelThatTakesTheItemLeavesNothingToSend) {
  Wear(p, 1, kEqWeapon, 9900006)->extdt.SetSocket(0, 1);
  // The label runs in the middle of the action and may destroy the worn item. The action therefore
  // has to look at the slot again afterwards; a pointer kept from before the label would dangle.
  host.onGoto = [](TPlayObject* pl, const std::string& lbl) {
    if (lbl == "@BagUseStoneItemOK") pl->Bodyt().Getpm_UseItems()[1].reset();
  };
  gate.Clear();
  Do(&ActtionOfSOCKETABLEITEM, {"1", "0", "7"});
  EXPECT_EQ(p->Bodyt().UseItem(1), nullptr);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
  EXPECT_EQ(Sent(SM_ABILITY), 0);
  // An item swapped in by the label under another make index is not sent either.
  Wear(p, 1, kEqWeapon, 9900007)->extdt.SetSocket(0, 1);
  // Here the slot is filled again after the label, so testing it for null is not enough. Only the
  // make index, 9900008 against 9900007, tells that this is a different item.
  host.onGoto = [](TPlayObject* pl, const std::string&) {
    auto& slot = pl->Bodyt().Getpm_UseItems()[1];
    slot = Item(kEqWeapon, 9900008);
  };
  gate.Clear();
  Do(&ActtionOfSOCKETABLEITEM, {"1", "0", "7"});
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
}

}  // namespace
}  // namespace quarn::test
