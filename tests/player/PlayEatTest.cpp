// Using bag items: the checks before a use, the per-kind cool-down, potions
// and their groups, food, script items, unpacking, boxes and the answers.
#include <map>

#include "PlayUseKit.h"
#include "foundation/records/ItemSideTables.h"
#include "items/ItemsTestSupport.h"
#include "items/boxes/BoxItems.h"
#include "items/hints/MsgHintMgr.h"
#include "foundation/records/MagicRecords.h"
#include "player/move/PlaySpellHooks.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseEat.h"
#include "player/use/PlayUseItemsRules.h"
#include "player/use/PlayUseTexts.h"

namespace quarn::test {
namespace {

// The player directory's cool-down groups as a double.
std::map<std::int32_t, Tick> g_groups;
bool GroupCoolDown(TPlayObject&, std::int32_t group, std::int32_t ms) {
  const Tick now = GetTickCount64();
  auto it = g_groups.find(group);
  if (it != g_groups.end() && now < it->second) return true;
  g_groups[group] = now + static_cast<Tick>(ms);
  return false;
}

class PlayEat : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    g_groups.clear();
    SetPotionCoolDown(&GroupCoolDown);
  }
  void TearDown() override {
    SetPotionCoolDown(nullptr);
    PlayUseFixture::TearDown();
  }
  // The single eat answer: +idx for success, -idx for failure, 0 for none.
  struct Answer {
    bool sent = false, ok = false;
    std::int64_t idx = 0, tag = 0;
  };
  Answer Eat() {
    auto ok = Of(SM_EAT_OK_NEW);
    auto bad = Of(SM_EAT_FAIL_NEW);
    Answer a;
    if (ok.size() + bad.size() != 1) return a;
    const TSentMsg& m = ok.empty() ? bad[0] : ok[0];
    a.sent = true;
    a.ok = !ok.empty();
    a.idx = m.head.Param;
    a.tag = m.head.Tag;
    return a;
  }
};

TEST(PlayEatRule, PotionTextAndGain) {
  const TPotionParams p = ParsePotionParams("100#50#3000#7");
  EXPECT_EQ(p.nHP, 100);
  EXPECT_EQ(p.nMP, 50);
  EXPECT_EQ(p.nTime, 3000);
  EXPECT_EQ(p.nGroup, 7);
  const TPotionParams q = ParsePotionParams("x#5");
  EXPECT_EQ(q.nHP, 0);
  EXPECT_EQ(q.nMP, 5);
  EXPECT_EQ(q.nGroup, 0);
  EXPECT_EQ(PotionHpGain(100, 0, 1500), 115);
  EXPECT_EQ(PotionHpGain(100, 0, 0), 100);
  EXPECT_EQ(std::string(StatusTypeName(7)), "火元素");
  EXPECT_EQ(std::string(StatusTypeName(14)), "火元素");
}

TEST(PlayEatRule, RepeatCountsAndBatches) {
  EXPECT_EQ(UseRepeatCount(0, 5), 1);
  EXPECT_EQ(UseRepeatCount(3, 5), 3);
  EXPECT_EQ(UseRepeatCount(9, 5), 5);
  EXPECT_EQ(UseRepeatCount(5000, 5000), kUseRepeatMax);
  // 10 packs of 5 into a stack limit of 20 beside a stack of 12: one pack.
  EXPECT_EQ(UnpackBatch(10, 20, 12, true, 5), 1);
  EXPECT_EQ(UnpackBatch(10, 20, 0, false, 5), 4);
  EXPECT_EQ(UnpackBatch(3, 20, 0, false, 5), 3);
  EXPECT_EQ(UnpackBatch(10, 20, 19, true, 5), 1);  // no room: one piece still
  EXPECT_TRUE(MapForbidsItem("A|B", "B"));
  EXPECT_FALSE(MapForbidsItem("A|B", "AB"));
}

TEST_F(PlayEat, PotionsCoolDownByGroup) {
  TPlayObject* p = Player();
  TUserItem* a = Give(p, kPotionG7, 3);
  const std::string mi = a->GetsMakeIndex();
  ASSERT_TRUE(p->ClientUseItems(mi, 1));
  EXPECT_TRUE(Eat().ok);
  EXPECT_EQ(p->m_nIncHealth, 100);
  EXPECT_EQ(p->m_nIncSpell, 50);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 2);

  // Past the per-kind pause but inside the group's: refused, not consumed.
  clock.Advance(100);
  gate.Clear();
  EXPECT_FALSE(p->ClientUseItems(mi, 1));
  EXPECT_FALSE(Eat().ok);
  EXPECT_EQ(Lines(), std::vector<std::string>{"请稍后使用！！！"});
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 2);

  // Another group is free.
  TUserItem* b = Give(p, kPotionG8, 1);
  clock.Advance(100);
  gate.Clear();
  EXPECT_TRUE(p->ClientUseItems(b->GetsMakeIndex(), 1));
  EXPECT_EQ(p->m_nIncSpell, 90);
  EXPECT_EQ(p->Bagt().BagItemList().size(), 1u);  // the last piece went

  clock.Advance(3000);
  gate.Clear();
  EXPECT_TRUE(p->ClientUseItems(mi, 1));
}

TEST_F(PlayEat, TheSameKindWithinThePauseIsRefused) {
  TPlayObject* p = Player();
  g_DataConfig.Modify([](TGameConfig& c) { c.nEatItemSpeed = 500; });
  TUserItem* a = Give(p, kFood, 2);
  EXPECT_TRUE(p->ClientUseItems(a->GetsMakeIndex(), 1));
  gate.Clear();
  EXPECT_FALSE(p->ClientUseItems(a->GetsMakeIndex(), 1));
  EXPECT_TRUE(Eat().sent);
  EXPECT_FALSE(Eat().ok);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 1);
  g_DataConfig.Modify([](TGameConfig& c) { c.nEatItemSpeed = 10; });
}

TEST_F(PlayEat, FoodAndPercentPotions) {
  TPlayObject* p = Player();
  p->m_nHungerStatus = 4990;
  TUserItem* food = Give(p, kFood, 1);
  EXPECT_TRUE(p->ClientUseItems(food->GetsMakeIndex(), 1));
  EXPECT_EQ(p->m_nHungerStatus, 5000);
  p->Abil().m_WAbil.MaxHP = 200;
  p->Abil().m_WAbil.HP = 10;
  clock.Advance(50);
  TUserItem* snow = Give(p, kPotion99, 1);
  EXPECT_TRUE(p->ClientUseItems(snow->GetsMakeIndex(), 1));
  EXPECT_EQ(p->Abil().m_WAbil.HP, 110);  // half of the maximum at once
}

// Skill definitions for the book tests (by number and by name).
const TMagic* BookTestMagic(std::int32_t id);
const TMagic* BookTestMagicByName(std::string_view name) {
  for (std::int32_t id : {12, 25, 40, 41})
    if (const TMagic* m = BookTestMagic(id); m && m->sMagicName == name) return m;
  return nullptr;
}
const TMagic* BookTestMagic(std::int32_t id) {
  static const auto defs = [] {
    std::map<std::int32_t, TMagic> d;
    auto add = [&d](std::uint16_t wId, const char* name, std::uint8_t job, std::int32_t level) {
      TMagic& m = d[wId];
      m.wMagicID = wId;
      m.sMagicName = name;
      m.btJob = job;
      m.TrainLevel[0] = level;
    };
    add(12, "刺杀剑术", 0, 1);
    add(25, "半月弯刀", 99, 1);
    add(40, "火墙", 1, 1);    // a wizard's skill
    add(41, "狮子吼", 0, 30);  // above the player's level
    return d;
  }();
  auto it = defs.find(id);
  return it == defs.end() ? nullptr : &it->second;
}

// A skill book teaches the skill its effect parameter numbers, or the one
// named as the book; the book is spent only when it taught. Thrusting and
// half-moon start switched on unless the map forbids the skill.
TEST_F(PlayEat, SkillBooksTeachTheirSkillAndAreSpent) {
  SetPlayerMagicLookup(&BookTestMagic);
  SetPlayerMagicByName(&BookTestMagicByName);
  struct Unhook {
    ~Unhook() {
      SetPlayerMagicLookup(nullptr);
      SetPlayerMagicByName(nullptr);
    }
  } unhook;
  Def(2001, "刺杀剑术秘籍", 4).effectParam = "12";
  Def(2002, "半月弯刀", 4);  // by name
  Def(2003, "火墙", 4);
  Def(2004, "狮子吼", 4);
  Def(2005, "无名书", 4);
  map.Flag.sNOTALLOWUSEMAGIC = "半月弯刀";
  TPlayObject* p = Player();
  struct Case {
    std::int32_t idx;
    bool learns;
    std::int32_t skill;
  } cases[] = {{2001, true, 12}, {2001, false, 12} /* known already */, {2002, true, 25},
               {2003, false, 40} /* another job */, {2004, false, 41} /* level */, {2005, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    clock.Advance(5000);
    gate.Clear();
    TUserItem* book = Give(p, c.idx, 1);
    const std::string mi = book->GetsMakeIndex();
    EXPECT_EQ(p->ClientUseItems(mi, 1), c.learns);
    const Answer a = Eat();
    EXPECT_TRUE(a.sent);
    EXPECT_EQ(a.ok, c.learns);
    EXPECT_EQ(a.idx, c.idx);
    EXPECT_EQ(UseBagFind(*p, mi) == nullptr, c.learns) << "spent only when it taught";
    if (c.learns) {
      ASSERT_EQ(Of(SM_ADDMAGIC).size(), 1u);
      EXPECT_EQ(Of(SM_ADDMAGIC)[0].head.Recog, c.skill);
      EXPECT_NE(p->FindLearnedMagic(c.skill), nullptr);
    } else {
      EXPECT_TRUE(Of(SM_ADDMAGIC).empty());
      if (c.skill != 12) EXPECT_EQ(p->FindLearnedMagic(c.skill), nullptr);
      if (UseBagFind(*p, mi)) UseBagRemove(*p, UseBagFind(*p, mi), 0, false, "test");
    }
    if (c.idx == 2001 && c.learns) {
      EXPECT_TRUE(p->m_boUseThrusting);
      ASSERT_EQ(Of(SM_MAGICCON).size(), 1u);
      EXPECT_EQ(Of(SM_MAGICCON)[0].head.Recog, 12);
      EXPECT_EQ(Of(SM_MAGICCON)[0].head.Param, 1);
      EXPECT_EQ(Of(SM_MAGICCON)[0].coded, "NC");  // the plain body, as the switch sends it
    }
    if (c.idx == 2002) {
      EXPECT_FALSE(p->m_boUseHalfMoon) << "the map forbids the skill";
      EXPECT_TRUE(Of(SM_MAGICCON).empty());
    }
  }
}

// Food that changes the hunger state (thousands, at most 4) tells the client.
TEST_F(PlayEat, FoodThatChangesTheHungerStateTellsTheClient) {
  TPlayObject* p = Player();
  p->m_nHungerStatus = 1950;  // state 1; the food adds 60
  gate.Clear();
  EXPECT_TRUE(p->ClientUseItems(Give(p, kFood, 1)->GetsMakeIndex(), 1));
  ASSERT_EQ(Of(SM_MYSTATUS).size(), 1u);
  EXPECT_EQ(Of(SM_MYSTATUS)[0].head.Param, 2);
  clock.Advance(5000);
  gate.Clear();
  EXPECT_TRUE(p->ClientUseItems(Give(p, kFood, 1)->GetsMakeIndex(), 1));
  EXPECT_TRUE(Of(SM_MYSTATUS).empty()) << "the same state";
}

TEST_F(PlayEat, ChecksBeforeAnyUse) {
  TPlayObject* p = Player();
  TUserItem* a = Give(p, kFood, 1);
  const std::string mi = a->GetsMakeIndex();
  // Not found: failure with definition index 0.
  EXPECT_FALSE(p->ClientUseItems("0_404", 1));
  EXPECT_EQ(Eat().idx, 0);
  EXPECT_TRUE(Eat().sent);
  // A map that forbids the name answers nothing.
  map.Flag.sNOALLOWUSEITEMS = "面包|肉";
  gate.Clear();
  clock.Advance(50);
  EXPECT_FALSE(p->ClientUseItems(mi, 1));
  EXPECT_FALSE(Eat().sent);
  EXPECT_EQ(Lines(), std::vector<std::string>{"当前地图禁止使用物品 肉"});
  map.Flag.sNOALLOWUSEITEMS = "肉肉";
  gate.Clear();
  clock.Advance(50);
  EXPECT_TRUE(p->ClientUseItems(mi, 1));
  // Items forbidden for the player.
  TUserItem* b = Give(p, kFood, 1);
  // The refusal is a message box on behalf of the map's manager NPC.
  host.merchants[&manager] = TMerchantView{"manager#7", 7};
  p->m_boCanUseItem = false;
  gate.Clear();
  clock.Advance(50);
  EXPECT_FALSE(p->ClientUseItems(b->GetsMakeIndex(), 1));
  EXPECT_TRUE(Lines().empty());
  const auto box = Of(SM_MENU_OK);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_NE(box[0].body.find("\"UserID\":\"manager#7\""), std::string::npos) << box[0].body;
  EXPECT_NE(box[0].body.find("当前无法进行此操作！！！"), std::string::npos) << box[0].body;
  EXPECT_EQ(Eat().idx, 0);
  // A locked player gets nothing at all.
  p->m_boCanUseItem = true;
  p->m_boNpcLock = true;
  gate.Clear();
  EXPECT_FALSE(p->ClientUseItems(b->GetsMakeIndex(), 1));
  EXPECT_TRUE(gate.Sent().empty());
}

TEST_F(PlayEat, ScriptItemsRunAndKeepOrConsume) {
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kScript2, 3);
  const std::string mi = it->GetsMakeIndex();
  // Source 0: each run that is not stopped uses a piece; the count repeats.
  EXPECT_TRUE(p->ClientUseItems(mi, 2));
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@StdModeFunc1"), 2);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 1);
  EXPECT_TRUE(Eat().ok);
  // The shared special-item pause: "try later" and no answer.
  clock.Advance(50);
  gate.Clear();
  EXPECT_FALSE(p->ClientUseItems(mi, 1));
  EXPECT_FALSE(Eat().sent);
  EXPECT_EQ(Lines(), std::vector<std::string>{"请稍后使用！！！"});
  // A stopped script consumes nothing and answers failure.
  clock.Advance(1000);
  gate.Clear();
  host.onGoto = [](TPlayObject* who, const std::string&) { who->SetStopFlag(true); };
  EXPECT_FALSE(p->ClientUseItems(mi, 1));
  host.onGoto = nullptr;
  EXPECT_TRUE(Eat().sent);
  EXPECT_FALSE(Eat().ok);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 1);
}

TEST_F(PlayEat, AUseThatLeavesPiecesShowsTheLeftHint) {
  test::TItemsEnv env;
  test::WriteSheetFile(env.Data() / "cfg_MsgHint.xls",
                       {{test::S("//id")},
                        test::Cells({{0, test::N(94)}, {1, test::N(1)}, {6, test::S("[%VAR%]还剩[%VAR%]个")}})});
  TMsgHintMgr hints;
  ASSERT_GT(hints.LoadConfig(), 0);
  SetMsgHint(&hints);
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kFood, 3);
  const std::string mi = it->GetsMakeIndex();
  EXPECT_TRUE(p->ClientUseItems(mi, 1));
  EXPECT_EQ(Lines(), std::vector<std::string>{"肉还剩2个"});
  // The last piece: nothing is left, no hint.
  TUserItem* last = Give(p, kPotionG8, 1);
  gate.Clear();
  clock.Advance(50);
  EXPECT_TRUE(p->ClientUseItems(last->GetsMakeIndex(), 1));
  EXPECT_TRUE(Lines().empty());
  SetMsgHint(nullptr);
}

TEST_F(PlayEat, AShapeZeroPackNeedsAStackOfTheCountAsked) {
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kPack, 3);
  const std::string mi = it->GetsMakeIndex();
  // More than the stack holds: no run, no answer, nothing spent.
  EXPECT_FALSE(p->ClientUseItems(mi, 5));
  EXPECT_FALSE(Eat().sent);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@StdModeFunc0"), 0);
  ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 3);
  // Within the stack: one run and the count is spent.
  clock.Advance(50);
  EXPECT_TRUE(p->ClientUseItems(mi, 2));
  EXPECT_TRUE(Eat().ok);
  EXPECT_EQ(std::count(host.gotos.begin(), host.gotos.end(), "@StdModeFunc0"), 1);
  ASSERT_EQ(p->Bagt().BagItemList().size(), 1u);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 1);
}

TEST_F(PlayEat, AScriptItemWithSourceStaysAndAnswersFailure) {
  Def(2001, "神符", 2).Source = 1;
  TPlayObject* p = Player();
  TUserItem* it = Give(p, 2001, 1);
  // Not a shape-1 item: EatUseItems(0) does nothing, so the label does not run.
  EXPECT_FALSE(p->ClientUseItems(it->GetsMakeIndex(), 1));
  EXPECT_FALSE(Eat().ok);
  EXPECT_EQ(p->Bagt().BagItemList().size(), 1u);
}

TEST_F(PlayEat, UnpackingJoinsTheStackAndCountsRoom) {
  auto list = std::make_shared<TUnbindList>();
  list->push_back({"7", TUnbindInfo{7, "金条", 5, 0}});
  ItemSideTables().UnbindList.Set(list);
  Def(2002, "金条包2", 31).Shape = 7;
  TItem& pack = Def(2003, "金条包堆", 31);
  pack.Shape = 7;
  pack.nOverLap = 100;
  TPlayObject* p = Player();
  Give(p, kPiece, 12);
  TUserItem* stack = Give(p, 2003, 10);
  const std::string mi = stack->GetsMakeIndex();
  EXPECT_TRUE(p->ClientUseItems(mi, 1));
  EXPECT_TRUE(Eat().ok);
  EXPECT_EQ(Eat().idx, kPiece);  // a stack answers with the yielded item
  ASSERT_EQ(p->Bagt().BagItemList().size(), 2u);
  EXPECT_EQ(p->Bagt().GetItemCount(kPiece, 0, 0), 17);
  EXPECT_EQ(p->Bagt().GetItemCount(2003, 0, 0), 9);

  // A full bag refuses a single pack that yields pieces needing new cells.
  TPlayObject* q = Player("Full");
  TUserItem* one = Give(q, 2002, 0);
  for (int i = 0; i < 45; ++i) Give(q, kGem, 50);
  gate.Clear();
  EXPECT_TRUE(q->ClientUseItems(one->GetsMakeIndex(), 1));  // the pack's own cell frees: 5 pieces fit one new stack
  EXPECT_EQ(q->Bagt().BagItemList().size(), 46u);
  ItemSideTables().UnbindList.Set(nullptr);
}

TEST_F(PlayEat, ABlessingJarGivesItsItemWithItsOrigin) {
  auto list = std::make_shared<TUnbindList>();
  list->push_back({"7", TUnbindInfo{7, "金条", 5, 0}});
  ItemSideTables().UnbindList.Set(list);
  Def(2010, "祝福罐", 96).Shape = 7;
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
  map.sMapDesc = "JarLand";
  TPlayObject* p = Player();
  TUserItem* jar = Give(p, 2010);
  jar->SetDura(2000);
  jar->DuraMax = 2000;
  EXPECT_TRUE(p->ClientUseItems(jar->GetsMakeIndex(), 1));
  EXPECT_TRUE(Eat().ok);
  EXPECT_EQ(jar->GetDura(), 1000);
  EXPECT_EQ(jar->DuraMax, 1000);
  const TUserItem* made = p->Bagt().GetItemsByIdx(kPiece);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->extdt.Src().sDropChrName, "祝福罐释放");
  EXPECT_EQ(made->extdt.Src().sMapDesc, "JarLand");
  EXPECT_EQ(made->extdt.Src().DropType, 6);
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = false; });
  ItemSideTables().UnbindList.Set(nullptr);
}

TEST_F(PlayEat, BoxesOpenTheirBoxesToAFixedDepth) {
  auto entry = [](std::int32_t id, std::int32_t n) {
    TBoxItemInfo e;
    e.nItemID = static_cast<std::uint32_t>(id);
    e.nCount = n;
    return e;
  };
  TBoxItem outer;
  outer.nBoxID = kBox;
  outer.ItemList = {entry(kGem, 3), entry(kBoxInBox, 1)};
  TBoxItem inner;  // yields itself again
  inner.nBoxID = kBoxInBox;
  inner.ItemList = {entry(kGem, 2), entry(kBoxInBox, 1)};
  std::size_t pos = 0;
  tables->m_BoxList.BinarySearch(kBox, pos);
  tables->m_BoxList.Insert(pos, outer);
  tables->m_BoxList.BinarySearch(kBoxInBox, pos);
  tables->m_BoxList.Insert(pos, inner);
  TPlayObject* p = Player();
  TUserItem* box = Give(p, kBox, 0);
  EXPECT_TRUE(p->ClientUseItems(box->GetsMakeIndex(), 1));
  EXPECT_TRUE(Eat().ok);
  // 3 from the box, then 2 from each nested box opened down to the limit.
  std::int64_t gems = 0;
  for (const auto& it : p->Bagt().BagItemList())
    if (it->GetwIndex() == kGem) gems += it->GetnOverLap();
  EXPECT_EQ(gems, 3 + 2 * (kBoxNestMax - 1));
  EXPECT_EQ(std::count_if(p->Bagt().BagItemList().begin(), p->Bagt().BagItemList().end(),
                          [](const auto& it) { return it->GetwIndex() == kBox; }),
            0);
}

// A box used gives its entries without a count (its fixed items, a random
// entry with no count field) one piece an opening, and opens a box inside
// it once for each piece of its entry, as every other box receiver does.
TEST_F(PlayEat, ABoxsEntriesWithoutACountGiveOnePieceAnOpening) {
  struct Case {
    std::int32_t box;
    const char* contents;
    std::int32_t stack, use, gems;
  } cases[] = {
      {1073, "1072", 0, 1, 1},                // a fixed item
      {1074, "1072|1072", 0, 1, 2},           // listed twice
      {1075, "1072#3#1", 0, 1, 3},            // a random entry's own count
      {1076, "1072|1080#1#0", 0, 1, 1},       // a random entry without a count
      {1077, "1072;1072#2#1", 10, 3, 9},      // three of a stack: 3 x (1 + 2)
      {1078, "1075#5#1", 0, 1, 15},           // five boxes inside: each opened, 5 x 3
      {1079, "1073", 0, 1, 1},                // a box inside without a count: opened once
  };
  for (const Case& c : cases) {
    Def(c.box, "箱" + std::to_string(c.box), 200).nOverLap = c.stack;
    ASSERT_TRUE(tables->m_BoxList.AddBoxFromText(c.box, c.contents));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    TPlayObject* p = Player("Box" + std::to_string(c.box));
    TUserItem* box = Give(p, c.box, c.stack > 0 ? 5 : 0);
    gate.Clear();
    EXPECT_TRUE(p->ClientUseItems(box->GetsMakeIndex(), c.use));
    EXPECT_TRUE(Eat().ok);
    std::int64_t gems = 0;
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == kGem) gems += it->GetnOverLap();
    EXPECT_EQ(gems, c.gems);
  }
}

}  // namespace
}  // namespace quarn::test
