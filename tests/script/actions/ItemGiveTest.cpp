// Giving: stacks, value lists, boxes (currency once, nesting and a box
// naming itself), the full bag (ground with a virtual make index, or mail),
// the refused count, binds, id lists and the hint. On every refusal path
// bag, ground and mail add up to what was given.
#include "ItemActionTestKit.h"
#include "foundation/globals/Counters.h"
#include "player/PlayObject.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using ItemGive = ItemActionTest;

// Both gives go to the same player, and Stacks and Pieces are asked by definition index, so the 25
// singles do not disturb the Stack10 result. For 25 pieces a stack size of 10 gives 10, 10 and 5,
// while an item that does not stack takes 25 entries.
TEST_F(ItemGive, GiveSplitsIntoStacksOrSingles) {
  TPlayObject* p = Player();
  Run(&GiveOwnRun, p, Line({"Stack10", "25"}));
  EXPECT_EQ(Stacks(p, kActStack10), (std::vector<std::int32_t>{10, 10, 5}));
  Run(&GiveOwnRun, p, Line({"Single", "25"}));
  EXPECT_EQ(Pieces(p, kActSingle), 25);
  EXPECT_EQ(Stacks(p, kActSingle).size(), 25u);
  // Each new item went in with a real make index and was logged with its stack.
  for (const auto& it : p->Bagt().BagItemList()) EXPECT_FALSE(it->IsVirMakeIndex()) << it->GetsMakeIndex();
  // The records are filtered by item index as well as by ident, because logs.items spans both
  // gives and the totals are to show the Stack10 split alone, in the order the stacks were made.
  std::vector<std::int64_t> totals;
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == LOG_NPC_Make && r.nItemIdx == kActStack10) totals.push_back(r.nTotal);
  EXPECT_EQ(totals, (std::vector<std::int64_t>{10, 10, 5}));
  // An empty count gives one.
  Run(&GiveOwnRun, p, Line({"Single", ""}));
  EXPECT_EQ(Pieces(p, kActSingle), 26);
}

// The rows share one player whose bag must be empty after each of them, so a row that wrongly gave
// something would also fail the rows behind it. An unknown item name is the odd one out: it gives
// nothing, yet adds no line to the script log.
TEST_F(ItemGive, BadCountsAndNamesGiveNothing) {
  TPlayObject* p = Player();
  CaptureLog log;
  struct Case {
    const char* name;
    const char* count;
    bool error;
  } cases[] = {
      {"Stack10", "0", true},
      {"", "3", true},
      {"Stack10", "-4", true},
      {"NoSuchItem", "3", false},
      // More than 224 bag cells' worth of stacks: refused, not made.
      {"Stack10", "2241", true},
      {"Single", "225", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " x " + c.count);
    // The log is not cleared between rows, so an error is recognised by the count growing past
    // this value. In the rows for too many pieces, 2241 in stacks of 10 need 225 cells and 225
    // singles need as many, just one over the limit.
    const std::size_t before = log.Count(TLogChannel::Script);
    Run(&GiveOwnRun, p, Line({c.name, c.count}));
    EXPECT_EQ(log.Count(TLogChannel::Script) > before, c.error);
    EXPECT_EQ(p->Bagt().Count(), 0);
  }
  EXPECT_TRUE(log.Contains("脚本命令:GIVE", TLogChannel::Script));
  // The limit itself is given.
  Run(&GiveOwnRun, p, Line({"Stack10", "460"}));
  EXPECT_EQ(Pieces(p, kActStack10), 460);
}

TEST_F(ItemGive, ValueListsFillTheirSlots) {
  TPlayObject* p = Player();
  // The third parameter is a list split at "|". A negative number is kept, and a part that is not
  // a number leaves 0 in its slot without stopping the give.
  Run(&GiveOwnRun, p, Line({"Single", "1", "1|2|-5|word"}));
  ASSERT_EQ(p->Bagt().Count(), 1);
  const TUserItem* a = p->Bagt().BagItemList()[0].get();
  EXPECT_EQ((std::vector<std::int32_t>{a->GetValue(0), a->GetValue(1), a->GetValue(2), a->GetValue(3)}),
            (std::vector<std::int32_t>{1, 2, -5, 0}));
  std::string thirty;
  // Builds 101|102|...|130, six entries more than there are slots to fill, so each value tells
  // which list position it came from.
  for (int i = 1; i <= 30; ++i) thirty += (i > 1 ? "|" : "") + std::to_string(100 + i);
  Run(&GiveOwnRun, p, Line({"Single", "1", thirty}));
  ASSERT_EQ(p->Bagt().Count(), 2);
  const TUserItem* b = p->Bagt().BagItemList()[1].get();
  // Maps a list position to the value slot it is written to; from position 14 on the two differ.
  // Position 14 goes to slot 30, and position 20 holds 121 and goes to slot 26, ahead of slots 24
  // and 25. Changing this order would move the stats of items given by scripts.
  const int slots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 30, 32, 20, 21, 22, 23, 26, 24, 25, 31};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(b->GetValue(slots[i]), 101 + i) << "list position " << i;
  // Positions 24 and later are dropped: nothing else was written.
  for (int slot : {14, 15, 16, 17, 18, 19, 27, 28, 29, 33}) EXPECT_EQ(b->GetValue(slot), 0) << slot;
  // "-" is no list.
  Run(&GiveOwnRun, p, Line({"Single", "1", "-"}));
  // Index 2 is the third item made in this test, so the check depends on the two earlier singles
  // staying in the bag and on new items being appended.
  EXPECT_EQ(p->Bagt().BagItemList()[2]->GetValue(0), 0);
}

TEST_F(ItemGive, GoldAndTheItemInUse) {
  TPlayObject* p = Player();
  Run(&GiveOwnRun, p, Line({"金币", "700"}));
  EXPECT_EQ(p->GetGoldNum(), 700u);
  // "CurItem": a copy of the item in use, with its own identity.
  Give(p, Item(kActStack10, 6100001, 4));
  // A plain pointer to an item the bag holds. It is set for just the one run and cleared right
  // after it, so that no later step can follow it once the bag has changed.
  p->m_CurEatItem = p->Bagt().BagItemList()[0].get();
  Run(&GiveOwnRun, p, Line({"CurItem", "7"}));
  p->m_CurEatItem = nullptr;
  // The copy of 7 tops the original up to 10; the rest is an item of its own.
  EXPECT_EQ(Pieces(p, kActStack10), 11);
  // The original 4 takes 6 of the 7 copied pieces to reach 10, and the last piece forms the second
  // entry: 4 + 7 = 11 in two stacks.
  ASSERT_EQ(Stacks(p, kActStack10).size(), 2u);
  const TUserItem* copy = p->Bagt().BagItemList()[1].get();
  EXPECT_NE(copy->GetsMakeIndex(), "0_6100001") << "the copy must not share the original's identity";
  EXPECT_FALSE(copy->IsVirMakeIndex());
}

// One ActBox yields 50 of the currency, two singles with bind 5 and, through the box inside it,
// three Stack10. The second half relies on the bag still holding these, since the later count is a
// running total.
TEST_F(ItemGive, BoxesPayCurrenciesOnceAndStopNesting) {
  TPlayObject* p = Player();
  CaptureLog log;
  const std::int64_t before = p->QueryMoney(kActCurrency);
  Run(&GiveOwnRun, p, Line({"ActBox", "1"}));
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 50);
  EXPECT_EQ(Pieces(p, kActSingle), 2);
  for (const auto& it : p->Bagt().BagItemList())
    if (it->GetwIndex() == kActSingle) EXPECT_EQ(it->GetAddValue(1), 5);
  EXPECT_EQ(Pieces(p, kActStack10), 3) << "the inner box was opened too";
  // Opening a box puts its contents in the bag in place of the box, so none may be left over.
  EXPECT_EQ(Pieces(p, kActBox), 0);
  // A box naming itself stops at the nesting depth, logged.
  Run(&GiveOwnRun, p, Line({"SelfBox", "1"}));
  // The 2 are left from ActBox. SelfBox adds 8, the same number as the depth named in the log
  // text, so the recursion ends instead of running on.
  EXPECT_EQ(Pieces(p, kActSingle), 2 + 8);
  EXPECT_TRUE(log.Contains("nests deeper than 8"));
}

// The rows push different give commands through the same overflow path, and the sum of bag, ground
// and mail must equal the amount given. Neither a lost nor a doubled piece can hide, because the
// expected total is exact.
TEST_F(ItemGive, FullBagDropsOrMailsAndLosesNothing) {
  struct Case {
    const char* what;
    bool mail;
    void (*fn)(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&);
    std::vector<std::string> line;
    int idx;
    // Pieces of the definition in idx, not of the whole give: the box row counts its 2 singles and
    // leaves the other contents out.
    std::int64_t given;
    const char* tag;  // of the re-index record when dropped
  } cases[] = {
      {"GIVE", false, &GiveOwnRun, {"Stack10", "25"}, kActStack10, 25, "2-物品ID更新为 "},
      {"GIVE mailed", true, &GiveOwnRun, {"Single", "3"}, kActSingle, 3, ""},
      {"GIVEONITEM", false, &ActionOfGiveOnItem, {"", "Stack10", "30"}, kActStack10, 30, "4-物品ID更新为 "},
      {"GIVESTATEITEM mailed", true, &ActionOfGiveStateItem, {"Single", "2"}, kActSingle, 2, ""},
      {"box contents", false, &GiveOwnRun, {"ActBox", "1"}, kActSingle, 2, "2-物品ID更新为 "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setting is global and outlives a row, so it is written for both values instead of being
    // set just for the mail rows.
    g_DataConfig.Modify([&](TGameConfig& g) { g.boBagAddSendMail = c.mail; });
    TPlayObject* p = Player("Full" + std::to_string(n++), 10, 10);
    FillBag(p);
    logs.items.clear();
    mails.clear();
    // The rows share the spot 10,10 and two of them drop Stack10, so what earlier rows left there
    // has to be subtracted.
    const std::int64_t ground = OnGround(c.idx);
    Run(c.fn, p, Line(c.line));
    const std::int64_t dropped = OnGround(c.idx) - ground;
    std::int64_t mailed = 0;
    for (const auto& m : mails)
      if (m->sItem.find("\"Index\":" + std::to_string(c.idx)) != std::string::npos) {
        const auto at = m->sItem.find("\"Count\":");
        // The mail carries its item as JSON text. A text without a count stands for one piece;
        // otherwise the number starts 8 characters on, the length of the quoted key with its
        // colon, and stoll stops at the first character that is not a digit.
        mailed += at == std::string::npos ? 1 : std::stoll(m->sItem.substr(at + 8));
      }
    // Checked before the split by route, so this one rule holds for mail and ground alike.
    EXPECT_EQ(Pieces(p, c.idx) + dropped + mailed, c.given);
    if (c.mail) {
      EXPECT_EQ(dropped, 0);
      EXPECT_GT(mailed, 0);
    } else {
      EXPECT_EQ(dropped, c.given);
      int reindexed = 0;
      for (const TItemLogRec& r : logs.items)
        if (r.nIdent == LOG_ChgMakeIndex && r.sReason.rfind(c.tag, 0) == 0) {
          ++reindexed;
          EXPECT_LE(r.nMakeIndex, CCMAX_VirtualItemIndex) << "dropped with a virtual make index";
        }
      // Without this the loop above would pass when no record matched at all.
      EXPECT_GT(reindexed, 0);
    }
  }
}

// An empty first parameter names no slot, so the item stays in the bag. All 500 pieces arrive as
// one entry, and the gold name is paid into the purse here just as it is by GIVE.
TEST_F(ItemGive, GiveOnItemMakesOneStack) {
  TPlayObject* p = Player();
  Run(&ActionOfGiveOnItem, p, Line({"", "Pot100", "500"}));
  EXPECT_EQ(Stacks(p, kActPot100), (std::vector<std::int32_t>{500}));
  Run(&ActionOfGiveOnItem, p, Line({"", "金币", "9"}));
  EXPECT_EQ(p->GetGoldNum(), 9u);
}

TEST_F(ItemGive, GiveOnItemWearsAtAWornSlot) {
  TPlayObject* p = Player();
  // Weight limits and level are raised so that the player's own stats do not stand in the way of
  // wearing the sword.
  p->Abil().m_WAbil.MaxHandWeight = 100;
  p->Abil().m_WAbil.MaxWearWeight = 100;
  p->Abil().m_WAbil.Level = 50;
  Run(&ActionOfGiveOnItem, p, Line({"1", "ActSword", "1"}));
  const TUserItem* worn = p->Bodyt().UseItem(1);
  ASSERT_NE(worn, nullptr) << "placed on the weapon slot, not left in the bag";
  EXPECT_EQ(worn->GetwIndex(), kActSword);
  EXPECT_EQ(Pieces(p, kActSword), 0);
}

TEST_F(ItemGive, StateItemsCarryTheBindWeights) {
  TPlayObject* p = Player();
  TQuestActionInfo a = Line({"Single", "2", "1", "0", "0", "0", "0", "0", "0", "1"});
  Run(&ActionOfGiveStateItem, p, a);
  ASSERT_EQ(Pieces(p, kActSingle), 2);
  // The flags set in the third and tenth parameters are summed into one bind value of 257, stored
  // under add value 1 of both items.
  for (const auto& it : p->Bagt().BagItemList()) EXPECT_EQ(it->GetAddValue(1), 257);
  // Stacks are cut at the definition's size, each with the bind.
  Run(&ActionOfGiveStateItem, p, Line({"Stack10", "12", "0", "1"}));
  EXPECT_EQ(Stacks(p, kActStack10), (std::vector<std::int32_t>{10, 2}));
}

TEST_F(ItemGive, IdListsGiveItemsAndCurrencies) {
  TPlayObject* p = Player();
  const std::int64_t before = p->QueryMoney(kActCurrency);
  // Entries are joined by "&" and their fields by "#": name or index, count, bind. An entry whose
  // index is a currency pays the balance and puts nothing in the bag.
  Run(&ActionOfGIVES, p, Line({"Single#2#1&" + std::to_string(kActCurrency) + "#100"}));
  EXPECT_EQ(Pieces(p, kActSingle), 2);
  for (const auto& it : p->Bagt().BagItemList()) EXPECT_EQ(it->GetAddValue(1), 1);
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 100);
  // The currency entry has no count here and pays 1, so the balance ends at 100 + 1 above the
  // start.
  Run(&ActionOfGiveItems, p, Line({std::to_string(kActStack10) + "#15&" + std::to_string(kActCurrency)}));
  EXPECT_EQ(Pieces(p, kActStack10), 15);
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 101);
}

TEST_F(ItemGive, HintOnlyWithText) {
  TPlayObject* p = Player();
  // Drops what was sent while the player was set up, so the counts below belong to the two runs.
  // The middle parameter, the text, decides whether anything is sent.
  gate.Clear();
  Run(&ActionOfNotHintItem, p, Line({"4", "", "6"}));
  EXPECT_EQ(Sent(SM_NOTHINTITEM), 0);
  Run(&ActionOfNotHintItem, p, Line({"4", "hint", "6"}));
  ASSERT_EQ(Sent(SM_NOTHINTITEM), 1);
  EXPECT_EQ(LastSent(SM_NOTHINTITEM)->head.Recog, 4);
  EXPECT_EQ(LastSent(SM_NOTHINTITEM)->head.Param, 6);
}

}  // namespace
}  // namespace quarn::test
