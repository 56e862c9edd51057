// The hero's items through its master's requests: the bag by level, putting
// on and taking off from either bag, moves between the bags, the player's
// body and the hero's bag, item use, drops and the hero's own pick-up.
#include "companions/HeroKit.h"

#include <map>

#include "companions/hero/HeroItems.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/move/PlaySpellHooks.h"
#include "player/use/PlayUseRows.h"
#include "foundation/records/MagicRecords.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

// Checks how items travel between the hero's bag and body, its master's bag and body, and the
// ground. The fixture adds item definitions, unpacking rules and a pick-up list to HeroTest; a
// test then hands out items with known make indexes and sends the master's requests naming them.
// Results are read from where the item ends up, the packets, the item logs and the script labels.
// Refusals are checked as closely as successes: the answer has its code and the item stays where
// it was. Several tables and settings used here are global, so the fixture and the tests put some
// of them back.
constexpr int kHPotion = 5951, kHSword = 5952, kHLocked = 5953, kHNoHero = 5954, kHWornDown = 5955,
              kHRepair = 5956, kHPack = 5957, kHBadPack = 5958, kHJar = 5959, kHBox = 5960, kHCheap = 5961,
              kHStack = 5962, kHDress = 5963, kHUnknownRing = 5964, kHBook = 5965, kHThrustBook = 5966,
              kHHalfMoonBook = 5967;
// Added to the small numbers the tests use, so item 11 carries 3,000,011.
constexpr std::int64_t kMiBase = 3'000'000;

class HeroItems : public HeroTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    // Runs first, so that the definitions the kit itself relies on are there as well.
    HeroTest::ExtraDefs(def);
    def(kHPotion, "英雄药水", 0, 10).btRecordLog = 1;
    def(kHSword, "英雄剑", 5, 0).btRecordLog = 1;
    // Reserved 2 is what keeps this sword on the body; the -4 refusals depend on it.
    def(kHLocked, "锁剑", 5, 0).Reserved = 2;
    // Article "8" bars the item to heroes, which UseByKind checks.
    def(kHNoHero, "人物药", 0, 10).Article = "8";
    def(kHWornDown, "修复油", 0, 0).Shape = 2;
    def(kHRepair, "修复神水", 2, 10).Shape = 9;
    // The Shape of a pack is the number of its unpacking rule in SetUp: 9 here, 10 for the bad
    // pack.
    def(kHPack, "药水包", 31, 10).Shape = 9;
    def(kHBadPack, "空包", 31, 0).Shape = 10;
    TItem& jar = def(kHJar, "聚灵珠", 49, 0);
    // The three fields of a jar: the level from which it is refused, the currency it costs and the
    // amount. Here it is refused from level 20 on and costs 5.
    jar.NeedLevel = 20;
    jar.AniCount = kIngotIdx;
    jar.Need = 5;
    def(kHBox, "神佑", 105, 0);
    def(kHCheap, "便宜货", 0, 0).Price = 1;
    def(kHStack, "石头", 0, 20).btRecordLog = 1;
    def(kHDress, "布衣", 10, 0);
    def(kHUnknownRing, "未知戒指", 22, 0).Shape = 130;
    TItem& book = def(kHBook, "治愈术", 4, 0);
    book.Shape = 99;  // any job reads it
    // The skill a book teaches is given as text. The "12" and "25" below must match the ids in
    // HeroBookMagic.
    book.effectParam = std::to_string(kSkillHealling);
    TItem& thrust = def(kHThrustBook, "刺杀剑术秘籍", 4, 0);
    thrust.Shape = 99;
    thrust.effectParam = "12";
    TItem& halfMoon = def(kHHalfMoonBook, "半月弯刀秘籍", 4, 0);
    halfMoon.Shape = 99;
    halfMoon.effectParam = "25";
  }
  void SetUp() override {
    HeroTest::SetUp();
    InstallHeroItemRows();
    InstallPlayerUseRows();
    // The stored size does not win for a hero: its bag follows its level, as the first test
    // checks, so at level 10 it holds ten items despite the 46.
    hero->m_SysVal[kSysValBagSize] = 46;
    // Wide weight limits, so that no piece is refused for its weight where another reason is being
    // tested.
    hero->Abil().m_WAbil.MaxHandWeight = hero->Abil().m_WAbil.MaxWearWeight = 100;
    master->Abil().m_WAbil.MaxHandWeight = master->Abil().m_WAbil.MaxWearWeight = 100;
    // Rule 9 yields three potions. Rule 10 names an item without a definition, so a pack that uses
    // it cannot be opened.
    auto list = std::make_shared<TUnbindList>();
    list->push_back({"9", TUnbindInfo{9, "英雄药水", 3, 0}});
    list->push_back({"10", TUnbindInfo{10, "无此物", 2, 0}});
    ItemSideTables().UnbindList.Set(list);
    // The global will point into this fixture, so the old pointer is kept and must come back in
    // TearDown, before pickList is destroyed.
    savedPick = g_HeroPickItemsList;
    g_HeroPickItemsList = &pickList;
  }
  void TearDown() override {
    g_HeroPickItemsList = savedPick;
    ItemSideTables().UnbindList.Set(nullptr);
    HeroTest::TearDown();
  }
  // The bag takes ownership. The returned pointer serves for reading the item later and is good
  // just as long as the item exists, so after the last piece is used up the tests look the item up
  // by index instead.
  TUserItem* HeroGets(int idx, std::int64_t mi, int count = 0) {
    auto it = Item(idx, kMiBase + mi, count);
    TUserItem* raw = it.get();
    EXPECT_TRUE(hero->Bagt().AddItemEx(it));
    return raw;
  }
  TUserItem* MasterGets(int idx, std::int64_t mi, int count = 0) {
    auto it = Item(idx, kMiBase + mi, count);
    TUserItem* raw = it.get();
    EXPECT_TRUE(master->Bagt().AddItemEx(it));
    return raw;
  }
  // Make indexes above the virtual range, so that bag adds keep them.
  static std::unique_ptr<TUserItem> It(int idx, std::int64_t n, int count = 0) {
    return Item(idx, kMiBase + n, count);
  }
  // Builds a throwaway item to get the index in the text form the requests and lookups use. The
  // kind of item plays no part, so Mi(11) also names a sword.
  static std::string Mi(std::int64_t n) { return It(kHPotion, n)->MakeIndexEx(); }
  static std::string MiJson(std::int64_t n) { return "{\"SMakeIndex\":\"" + Mi(n) + "\"}"; }
  // Fills up to a total of upTo items, counting those already there. Each stone must take a place
  // of its own or the loop would not end, and from should start a range of numbers the test does
  // not use elsewhere. A failed ASSERT leaves just this helper, not the calling test.
  void Fill(TPlayObject* p, int upTo, std::int64_t from) {
    for (std::int64_t n = from; p->Bagt().Count() < upTo; ++n) {
      auto it = It(kHStack, n, 1);
      ASSERT_TRUE(p->Bagt().AddItemEx(it));
    }
  }
  // Gives write access to the shared definition, so a change shows on every item of that kind
  // until it is set back.
  TItem& DefOf(int idx) { return const_cast<TItem&>(*mgr.GetItem(idx)); }

  TLockedStringList pickList;
  TLockedStringList* savedPick = nullptr;
};

TEST_F(HeroItems, TheBagHoldsByLevelAndAFullBagPassesToTheMaster) {
  // Levels 10 and 11 lie on either side of a step: one level more doubles the bag from 10 to 20.
  for (auto [level, size] : {std::pair{10, 10}, std::pair{11, 20}, std::pair{35, 35}, std::pair{41, 40}}) {
    hero->Abil().m_Abil.Level = hero->Abil().m_WAbil.Level = static_cast<std::uint16_t>(level);
    EXPECT_EQ(hero->Bagt().BagSize(), size) << level;
  }
  hero->Abil().m_Abil.Level = hero->Abil().m_WAbil.Level = 10;
  Fill(hero, 10, 100);
  EXPECT_FALSE(hero->IsEnoughBag(1));
  auto it = It(kHSword, 77);
  // False does not mean that the caller still owns the item: it went to the master and the
  // caller's pointer is null.
  EXPECT_FALSE(hero->AddItemToHeroBag(it, true));
  EXPECT_EQ(it, nullptr);
  EXPECT_NE(master->Bagt().GetItems(Mi(77)), nullptr) << "the master holds it";
  EXPECT_TRUE(GotLine("(英雄)背包已经满，无法携带更多东西！"));
  // Through the virtual bag add, and with room: 3083 at -1 and "@AddHeroBag".
  hero->Abil().m_Abil.Level = hero->Abil().m_WAbil.Level = 11;
  gate.Clear();
  auto timed = It(kTimed103Idx, 78);
  // Called through the base type, so that the hero's own version has to be found by virtual
  // dispatch.
  TPlayObject* asPlayer = hero;
  EXPECT_TRUE(asPlayer->AddItemToBag(timed, false, 0, false));
  const auto add = Got(SM_HEROADDITEM);
  ASSERT_EQ(add.size(), 1u);
  EXPECT_EQ(add[0].head.Recog, -1);
  // Entering the bag sets up the timer: 3600 seconds left in additional value 0 and the timer kind
  // 103 in value 46.
  EXPECT_EQ(hero->Bagt().GetItems(Mi(78))->GetAddValue(0), 3600);
  EXPECT_EQ(hero->Bagt().GetItems(Mi(78))->GetValue(46), 103);
  EXPECT_EQ(Ran("@AddHeroBag"), 1);
}

TEST_F(HeroItems, PuttingOnFromTheHeroBagSwapsTheWornItem) {
  Wear(U_WEAPON, kHSword, 5000);
  // Read before the swap, since the slot will hold the other sword afterwards.
  const std::string oldMi = hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx();
  HeroGets(kHSword, 11);
  // The second number is the slot and the body names the item.
  Send(CM_HEROTAKEONITEM, 0, U_WEAPON, 0, MiJson(11));
  EXPECT_EQ(Got(SM_HEROTAKEON_OK).size(), 1u);
  EXPECT_EQ(hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), Mi(11));
  EXPECT_NE(hero->Bagt().GetItems(oldMi), nullptr) << "the old sword went to the hero's bag";
  EXPECT_EQ(hero->Bagt().GetItems(Mi(11)), nullptr);
  const auto add = Got(SM_HEROADDITEM);
  // One packet for each sword, in this order: the new one under its slot, then the old one under
  // -1 for the bag.
  ASSERT_EQ(add.size(), 2u);
  EXPECT_EQ(add[0].head.Recog, U_WEAPON);
  EXPECT_EQ(add[1].head.Recog, -1);
  // The label ends in the slot number, 1 for the weapon.
  EXPECT_EQ(Ran("@HeroTakeOn1"), 1);
  EXPECT_EQ(Ran("@HeroTakeOff1"), 1);
  EXPECT_EQ(hero->m_sLastTakeOnItemName, "英雄剑");
  ASSERT_GE(logs.items.size(), 2u);
  // Taking off is logged before putting on, so the last entry is the new sword and the one before
  // it the old. The actor in the log is the master, not the hero.
  EXPECT_EQ(logs.items.back().nIdent, 3112);
  EXPECT_EQ(logs.items.back().sReason, "英雄穿带|1");
  EXPECT_EQ(logs.items.back().Actor, master);
  EXPECT_EQ(logs.items[logs.items.size() - 2].sReason, StrFormat("英雄脱下|1|%d", kHSword));
}

TEST_F(HeroItems, TakeOnRefusals) {
  Wear(U_WEAPON, kHLocked, 5000);
  const std::string lockedMi = hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx();
  HeroGets(kHSword, 12);
  HeroGets(kHBox, 13);
  struct Case {
    const char* what;
    int slot;
    std::int64_t mi;
    std::function<void()> before;
    int code;
  } cases[] = {
      {"locked worn item", U_WEAPON, 12, [] {}, -4},
      {"dress slot", U_DRESS, 12, [] {}, -1},
      {"slot above 150", 151, 12, [] {}, -1},
      {"unknown item", U_WEAPON, 99, [] {}, 0},
      {"box slot, box closed", 35, 13, [] {}, -1},
      {"box slot, setting off", 35, 13,
       [this] {
         // The hero's own flag is now up, so the refusal in this case can come only from the
         // setting.
         hero->m_boQuavItemBoxOpened = true;
         g_DataConfig.Modify([](TGameConfig& c) { c.boQuavItemBoxOpened = false; });
       },
       -1},
  };
  for (const Case& c : cases) {
    gate.Clear();
    c.before();
    // The refusals use the _NEW command and the success below the plain one; both are answered
    // with the same kinds of packet.
    Send(CM_HEROTAKEONITEM_NEW, 0, c.slot, 0, MiJson(c.mi));
    const auto f = Got(SM_HEROTAKEON_FAIL);
    ASSERT_EQ(f.size(), 1u) << c.what;
    // The code gives the reason: -4 for a locked worn item, -1 for a slot that cannot be used, 0
    // for an item not found. Zero is a failure here too, since the kind of packet decides.
    EXPECT_EQ(f[0].head.Recog, c.code) << c.what;
    // A refusal must come before the swap begins, so no item may have been announced.
    EXPECT_TRUE(Got(SM_HEROADDITEM).empty()) << c.what;
    if (c.code == -4) EXPECT_TRUE(GotLine("无法取下物品."));
  }
  EXPECT_EQ(hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), lockedMi) << "both stay in place";
  EXPECT_NE(hero->Bagt().GetItems(Mi(12)), nullptr);
  // The box open on both sides: slot 35 takes it.
  g_DataConfig.Modify([](TGameConfig& c) { c.boQuavItemBoxOpened = true; });
  gate.Clear();
  // The hero's flag is still up from the last case, so changing the setting was enough.
  Send(CM_HEROTAKEONITEM, 0, 35, 0, MiJson(13));
  EXPECT_EQ(Got(SM_HEROTAKEON_OK).size(), 1u);
}

TEST_F(HeroItems, TakeOffCodes) {
  Wear(U_WEAPON, kHSword, 5000);
  Wear(U_DRESS, kHLocked, 5000);  // a locked item in the dress slot is enough for the test
  const std::string sword = hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx();
  const std::string locked = hero->Bodyt().UseItem(U_DRESS)->MakeIndexEx();
  auto body = [](const std::string& mi) { return "{\"SMakeIndex\":\"" + mi + "\"}"; };
  struct Case {
    const char* what;
    int slot;
    std::string mi;
    std::function<void()> before;
    int code;
  } cases[] = {
      {"trading", U_WEAPON, sword, [this] { hero->m_boDealing = true; }, -1},
      {"slot above 150", 151, sword, [this] { hero->m_boDealing = false; }, -1},
      {"empty slot", U_HELMET, sword, [] {}, -2},
      {"other make index", U_WEAPON, locked, [] {}, 0},
      {"locked", U_DRESS, locked, [] {}, -4},
      {"full bag", U_WEAPON, sword, [this] { Fill(hero, 10, 300); }, -5},
  };
  // The order of the cases matters: the first starts a trade and the second ends it, and the full
  // bag comes last because its stones stay until Clear below.
  for (const Case& c : cases) {
    gate.Clear();
    c.before();
    Send(CM_HEROTAKEOFFITEM, 0, c.slot, 0, body(c.mi));
    const auto f = Got(SM_HEROTAKEOFF_FAIL_NEW);
    ASSERT_EQ(f.size(), 1u) << c.what;
    // Here the code travels in Param, not in Recog as for putting on, and the body repeats the
    // make index that was asked for.
    EXPECT_EQ(f[0].head.Param, c.code) << c.what;
    EXPECT_NE(f[0].body.find(c.mi), std::string::npos) << c.what;
  }
  EXPECT_EQ(hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), sword);
  // The ten stones of the last case would refuse this take-off with -5 as well.
  hero->Bagt().Clear();
  gate.Clear();
  Send(CM_HEROTAKEOFFITEM_NEW, 0, U_WEAPON, 0, body(sword));
  EXPECT_EQ(Got(SM_HEROTAKEOFF_OK).size(), 1u);
  EXPECT_EQ(Got(SM_HERODELITEM).size(), 1u);
  EXPECT_EQ(hero->Bodyt().UseItem(U_WEAPON), nullptr);
  EXPECT_NE(hero->Bagt().GetItems(sword), nullptr);
  EXPECT_EQ(hero->m_sLastTakeOffItemName, "英雄剑");
  EXPECT_EQ(Ran("@HeroTakeOff1"), 1);
}

TEST_F(HeroItems, MovesBetweenTheBags) {
  MasterGets(kHSword, 21);
  Send(CM_HUMBAGITEMTOHEROBAG, 0, 0, 0, MiJson(21));
  EXPECT_EQ(master->Bagt().GetItems(Mi(21)), nullptr);
  EXPECT_NE(hero->Bagt().GetItems(Mi(21)), nullptr);
  // A move takes two packets: one adds the item to the hero's bag on the client, the other takes
  // it out of the master's.
  EXPECT_EQ(Got(SM_HEROADDITEM).size(), 1u);
  EXPECT_EQ(Got(SM_DELITEM_NEW).size(), 1u);
  ASSERT_FALSE(logs.items.empty());
  // Each direction has its own log number: 3139 into the hero's bag and 3138 back out.
  EXPECT_EQ(logs.items.back().nIdent, 3139);

  gate.Clear();
  Send(CM_HEROBAGTOHUMBAGITEM_NEW, 0, 0, 0, MiJson(21));
  EXPECT_NE(master->Bagt().GetItems(Mi(21)), nullptr);
  EXPECT_EQ(hero->Bagt().GetItems(Mi(21)), nullptr);
  EXPECT_EQ(Got(SM_HERODELITEM).size(), 1u);
  EXPECT_EQ(logs.items.back().nIdent, 3138);

  // Unknown items, bad bodies, a full hero bag: the failure and nothing moves.
  gate.Clear();
  Send(CM_HEROBAGTOHUMBAGITEM, 0, 0, 0, MiJson(999));
  EXPECT_EQ(Got(SM_HEROBAGTOHUMBAGITEM_FAIL).size(), 1u);
  // The body breaks off in the middle of the JSON. It gets the same failure answer as an item that
  // does not exist, not silence.
  Send(CM_HUMBAGITEMTOHEROBAG, 0, 0, 0, "{\"SMakeIndex\":");
  EXPECT_EQ(Got(SM_HUMBAGITEMTOHEROBAG_FAIL_NEW).size(), 1u);
  // The sword went back to the master above, so the stones alone fill the ten places.
  Fill(hero, 10, 400);
  gate.Clear();
  Send(CM_HUMBAGITEMTOHEROBAG_NEW, 0, 0, 0, MiJson(21));
  EXPECT_EQ(Got(SM_HUMBAGITEMTOHEROBAG_FAIL_NEW).size(), 1u);
  EXPECT_TRUE(GotLine("背包已经满，无法携带更多东西！"));
  EXPECT_NE(master->Bagt().GetItems(Mi(21)), nullptr) << "it stays with the master";
}

TEST_F(HeroItems, MasterBodyAndHeroBagNeedTheSetting) {
  MasterGets(kHSword, 31);
  HeroGets(kHSword, 32);
  // Put straight into the slot, past the take-on code, so that no packet or label is produced
  // before the test begins.
  master->Bodyt().Getpm_UseItems()[U_WEAPON] = It(kHSword, 33);
  hero->Bodyt().Getpm_UseItems()[U_DRESS] = It(kHDress, 34);
  const std::string nameBody = "{\"ItemName\":\"英雄剑\",\"SMakeIndex\":\"" + Mi(31) + "\"}";
  // One request for each of the four routes that depend on boHumToHeroBag.
  auto all = [&] {
    Send(CM_HUMBAGTOHEROTAKEONITEM, 0, U_WEAPON, 0, nameBody);
    Send(CM_HEROTAKEOFFITEMTOHUMBAG, 0, U_DRESS, 0, MiJson(34));
    Send(CM_HEROBAGTOHUMBODYITEMS, 0, U_WEAPON, 0, MiJson(32));
    Send(CM_HUMBODYITEMSTOHEROBAG, 0, U_WEAPON, 0, MiJson(33));
  };
  all();
  // With the setting off there is not even a failure packet.
  EXPECT_TRUE(gate.Sent().empty()) << "off: nothing is sent";
  EXPECT_NE(master->Bagt().GetItems(Mi(31)), nullptr);

  g_DataConfig.Modify([](TGameConfig& c) { c.boHumToHeroBag = true; });
  // The master's sword onto the hero; the hero's dress into the master's bag.
  Send(CM_HUMBAGTOHEROTAKEONITEM_NEW, 0, U_WEAPON, 0, nameBody);
  EXPECT_EQ(Got(SM_HEROTAKEON_OK).size(), 1u);
  EXPECT_EQ(hero->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), Mi(31));
  EXPECT_EQ(master->Bagt().GetItems(Mi(31)), nullptr);
  EXPECT_EQ(hero->m_sLastTakeOnItemName, "英雄剑");
  Send(CM_HEROTAKEOFFITEMTOHUMBAG_New, 0, U_DRESS, 0, MiJson(34));
  EXPECT_EQ(Got(SM_HEROTAKEOFF_OK).size(), 1u);
  EXPECT_NE(master->Bagt().GetItems(Mi(34)), nullptr);
  EXPECT_EQ(hero->Bodyt().UseItem(U_DRESS), nullptr);
  EXPECT_EQ(Ran("@HeroTakeOffExchange"), 1);

  // The hero's sword onto the master (his own goes to his bag), then back.
  gate.Clear();
  Send(CM_HEROBAGTOHUMBODYITEMS_NEW, 0, U_WEAPON, 0, MiJson(32));
  EXPECT_EQ(Got(SM_TAKEON_OK).size(), 1u);
  EXPECT_EQ(master->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), Mi(32));
  // Sword 33 gave up its slot to 32 and landed in its owner's bag, not in the hero's.
  EXPECT_NE(master->Bagt().GetItems(Mi(33)), nullptr);
  EXPECT_EQ(Got(SM_HERODELITEM).size(), 1u);
  Send(CM_HUMBODYITEMSTOHEROBAG_NEW, 0, U_WEAPON, 0, MiJson(32));
  EXPECT_EQ(Got(SM_TAKEOFF_OK).size(), 1u);
  EXPECT_NE(hero->Bagt().GetItems(Mi(32)), nullptr);
  EXPECT_EQ(master->Bodyt().UseItem(U_WEAPON), nullptr);

  // A full master bag refuses a swap (-5): both stay.
  master->Bodyt().Getpm_UseItems()[U_WEAPON] = It(kHSword, 35);
  // 46 is the total, with sword 33 and the dress 34 already in the bag. The swap would need one
  // more place for the worn sword 35.
  Fill(master, 46, 500);
  master->Abil().m_WAbil.MaxHandWeight = 100;  // the recalculation of the moves above set it by level
  gate.Clear();
  Send(CM_HEROBAGTOHUMBODYITEMS, 0, U_WEAPON, 0, MiJson(32));
  const auto f = Got(SM_TAKEON_FAIL);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].head.Recog, -5);
  EXPECT_EQ(master->Bodyt().UseItem(U_WEAPON)->MakeIndexEx(), Mi(35));
  EXPECT_NE(hero->Bagt().GetItems(Mi(32)), nullptr);
}

// An unknown piece worn out of the hero's bag gets its special attributes
// rolled on its first wear, as one worn out of the player's own bag does.
TEST_F(HeroItems, FirstWearFromTheHeroBagRollsTheSpecialAttributes) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boHumToHeroBag = true; });
  TUserItem* ring = HeroGets(kHUnknownRing, 41);
  ASSERT_NE(ring, nullptr);
  // Value 33 goes from 0 to 1 on the first wear, which is how the test knows that the attributes
  // were rolled.
  EXPECT_EQ(ring->GetValue(33), 0);
  Send(CM_HEROBAGTOHUMBODYITEMS_NEW, 0, U_RINGL, 0, MiJson(41));
  ASSERT_EQ(Got(SM_TAKEON_OK).size(), 1u);
  const TUserItem* worn = master->Bodyt().UseItem(U_RINGL);
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->MakeIndexEx(), Mi(41));
  EXPECT_EQ(worn->GetValue(33), 1);
}

TEST_F(HeroItems, UseByKind) {
  // Returns 1 for success, 0 for a refusal and -1 for no reply. It clears the gate first, so the
  // lines checked after a call come from that call.
  auto eat = [&](std::int64_t mi, int count = 1) {
    gate.Clear();
    Send(CM_HEROEAT, 0, count, 0, MiJson(mi));
    if (!Got(SM_HEROEAT_OK_NEW).empty()) return 1;
    if (!Got(SM_HEROEAT_FAIL_NEW).empty()) return 0;
    return -1;  // no reply
  };
  TUserItem* potions = HeroGets(kHPotion, 41, 5);
  EXPECT_EQ(eat(41), 1);
  EXPECT_EQ(potions->GetnOverLap(), 4);
  EXPECT_EQ(logs.items.back().sReason, "英雄使用");
  HeroGets(kHPotion, 42, 1);
  EXPECT_EQ(eat(42), 1);
  EXPECT_EQ(hero->Bagt().GetItems(Mi(42)), nullptr) << "the last one is deleted";
  EXPECT_EQ(Got(SM_HERODELITEM).size(), 1u);

  // Counts below 1 count as 1, never growing the stack.
  TUserItem* repair = HeroGets(kHRepair, 43, 3);
  repair->DuraMax = 0;
  // Subtracting -5 as sent would grow the stack from 3 to 8. Taken as 1, the two calls bring it
  // from 3 to 2 and then to 1.
  EXPECT_EQ(eat(43, -5), 1);
  EXPECT_EQ(repair->GetnOverLap(), 2);
  EXPECT_EQ(eat(43, 0), 1);
  EXPECT_EQ(repair->GetnOverLap(), 1);

  // A worn-down consumable at 0 durability: refused, unchanged.
  TUserItem* oil = HeroGets(kHWornDown, 44);
  oil->SetDura(0);
  EXPECT_EQ(eat(44), 0);
  EXPECT_NE(hero->Bagt().GetItems(Mi(44)), nullptr);

  // Packs: a rule naming an unknown item keeps the pack; a good one opens.
  HeroGets(kHBadPack, 45);
  EXPECT_EQ(eat(45), 0);
  EXPECT_NE(hero->Bagt().GetItems(Mi(45)), nullptr);
  HeroGets(kHPack, 46);
  EXPECT_EQ(eat(46), 1);
  EXPECT_EQ(hero->Bagt().GetItems(Mi(46)), nullptr);
  // Four potions left in stack 41 plus three from the pack.
  EXPECT_EQ(hero->Bagt().GetItemCount(kHPotion, 0, 0), 4 + 3);

  // Jars: not full; full but a currency short; the level reached.
  TUserItem* jar = HeroGets(kHJar, 47);
  // The jar's obstacles are met one after another: at 1000 of 2000 it is not full, and at 2000 the
  // currency is short.
  jar->DuraMax = 2000;
  jar->SetDura(1000);
  EXPECT_EQ(eat(47), 0);
  jar->SetDura(2000);
  EXPECT_EQ(eat(47), 0);
  EXPECT_TRUE(GotLine("不足5个!"));
  hero->Abil().m_Abil.Level = 20;
  EXPECT_EQ(eat(47), 0);
  // The currency is still short here, yet it is the line about the level that is expected.
  EXPECT_TRUE(GotLine("您的等级已经超过20级，无法释放聚灵珠的经验值！"));
  EXPECT_NE(hero->Bagt().GetItems(Mi(47)), nullptr);

  // Forbidden to heroes: 3097; a mission map: the line and no reply at all.
  HeroGets(kHNoHero, 48, 2);
  gate.Clear();
  Send(CM_HEROEAT_NEW, 0, 1, 0, MiJson(48));
  // This refusal comes as SM_HEROEAT_FAIL. The helper eat() looks for the _NEW packets and would
  // take it for no reply, so the request is sent by hand.
  EXPECT_EQ(Got(SM_HEROEAT_FAIL).size(), 1u);
  map->Flag.boMISSION = true;
  EXPECT_EQ(eat(41), -1);
  EXPECT_TRUE(GotLine("当前地图禁止使用物品 英雄药水"));
  map->Flag.boMISSION = false;

  // A dead hero does nothing.
  hero->m_boDeath = true;
  // The same -1 as on the mission map, but this time without a line to the master either.
  EXPECT_EQ(eat(41), -1);
  EXPECT_TRUE(gate.Sent().empty());
}

// A skill the hero learns or loses shows on its master's hero panel, not on
// the master's own skill list.
TEST_F(HeroItems, ABookTheHeroReadsGoesToTheMastersHeroSkills) {
  hero->m_btJob = 2;  // the healing skill's job
  hero->Abil().m_Abil.Level = hero->Abil().m_WAbil.Level = 10;
  HeroGets(kHBook, 60);
  gate.Clear();
  Send(CM_HEROEAT_NEW, 0, 1, 0, MiJson(60));
  EXPECT_EQ(Got(SM_HEROEAT_OK_NEW).size(), 1u);
  ASSERT_NE(hero->FindLearnedMagic(kSkillHealling), nullptr);
  // The book is used through the master's connection, so it has to be shown that he does not learn
  // the skill himself.
  EXPECT_EQ(master->FindLearnedMagic(kSkillHealling), nullptr);
  const auto add = Got(SM_HEROADDMAGIC);
  ASSERT_EQ(add.size(), 1u);
  EXPECT_NE(add[0].body.find("\"MagicID\":2,\"Name\":\"治愈术\""), std::string::npos) << add[0].body;
  EXPECT_TRUE(Got(SM_ADDMAGIC).empty());

  gate.Clear();
  TPlayObject& asPlayer = *hero;
  // Called through the base type: the hero's version must choose the hero packet, with the skill
  // id in Recog.
  asPlayer.SendDelMagic(kSkillHealling);
  const auto del = Got(SM_HERODELMAGIC);
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0].head.Recog, kSkillHealling);
  EXPECT_EQ(del[0].head.Series, 1);
  EXPECT_TRUE(Got(SM_DELMAGIC).empty());
}

// The warrior switches a book brings come on where the map allows the
// skill by its name.
const TMagic* HeroBookMagic(std::int32_t id) {
  // Built on the first call and not changed afterwards, so the pointers handed out stay good.
  static const auto defs = [] {
    std::map<std::int32_t, TMagic> d;
    for (auto [id, name] : {std::pair{12, "刺杀剑术"}, std::pair{25, "半月弯刀"}}) {
      TMagic& m = d[id];
      m.wMagicID = static_cast<std::uint16_t>(id);
      m.sMagicName = name;
      m.btJob = 99;
      // A required level of 1 lets the level 10 hero learn both skills.
      m.TrainLevel[0] = 1;
    }
    return d;
  }();
  auto it = defs.find(id);
  return it == defs.end() ? nullptr : &it->second;
}

TEST_F(HeroItems, BooksSwitchTheWarriorSkillsOnWhereTheMapAllowsThem) {
  SetPlayerMagicLookup(&HeroBookMagic);
  // The lookup is a global hook; the destructor takes it out however the test is left.
  struct Unhook {
    ~Unhook() { SetPlayerMagicLookup(nullptr); }
  } unhook;
  hero->Abil().m_Abil.Level = 10;
  // The map forbids by skill name, so this text must equal the name given to skill 25 in
  // HeroBookMagic.
  map->Flag.sNOTALLOWUSEMAGIC = "半月弯刀";
  HeroGets(kHThrustBook, 71);
  HeroGets(kHHalfMoonBook, 72);
  gate.Clear();
  Send(CM_HEROEAT, 0, 1, 0, MiJson(71));
  EXPECT_EQ(Got(SM_HEROEAT_OK_NEW).size(), 1u);
  EXPECT_NE(hero->FindLearnedMagic(12), nullptr);
  EXPECT_TRUE(hero->m_boUseThrusting);
  gate.Clear();
  Send(CM_HEROEAT, 0, 1, 0, MiJson(72));
  EXPECT_EQ(Got(SM_HEROEAT_OK_NEW).size(), 1u);
  // The book is used up and the skill learned in spite of the ban; it is just not switched on.
  EXPECT_NE(hero->FindLearnedMagic(25), nullptr);
  EXPECT_FALSE(hero->m_boUseHalfMoon) << "the map forbids the skill";
  map->Flag.sNOTALLOWUSEMAGIC.clear();
}

TEST_F(HeroItems, DropSplitsRefusesAndVanishes) {
  // Sends one drop and returns whether it succeeded. Each request must get exactly one answer, and
  // a success repeats the body that was sent.
  auto drop = [&](std::int64_t mi, int count, const std::string& name = "石头") {
    gate.Clear();
    const std::string body = "{\"ItemName\":\"" + name + "\",\"SMakeIndex\":\"" + Mi(mi) + "\"}";
    Send(CM_DROPHEROITEM, 0, count, 0, body);
    const auto ok = Got(SM_DROPHEROITEM_SUCCESS_New);
    const auto no = Got(SM_DROPHEROITEM_FAIL_New);
    EXPECT_EQ(ok.size() + no.size(), 1u);
    if (!ok.empty()) EXPECT_EQ(ok[0].body, body);
    return !ok.empty();
  };
  TUserItem* stack = HeroGets(kHStack, 51, 10);
  // A ground that refuses the item (it does not know it): the split goes back.
  const auto known = death.defs[kHStack];
  death.defs.erase(kHStack);
  EXPECT_FALSE(drop(51, 3));
  // Three were split off and refused by the ground, so they have to be back in the stack: 7 + 3 =
  // 10.
  EXPECT_EQ(stack->GetnOverLap(), 10);
  death.defs[kHStack] = known;
  // The name comes with a count behind it, as a client may show it, and the item is still found.
  EXPECT_TRUE(drop(51, 3, "石头 x3"));
  EXPECT_EQ(stack->GetnOverLap(), 7);
  ASSERT_FALSE(logs.items.empty());
  bool split = false;
  for (const auto& r : logs.items) split = split || r.nIdent == 3142;
  EXPECT_TRUE(split);
  EXPECT_EQ(Got(SM_HEROUPDATEITEM).size(), 1u);
  EXPECT_EQ(Ran(StrFormat("@DropHeroItem%d", kHStack)), 1);

  // Within 3,000 ms of a trade: refused; after: accepted.
  hero->m_DealLastTick = GetTickCount64();
  // 2,999 ms after the trade the drop is refused; 2 ms later, at 3,001, it goes through.
  clock.Advance(2999);
  EXPECT_FALSE(drop(51, 1));
  clock.Advance(2);
  EXPECT_TRUE(drop(51, 1));
  EXPECT_EQ(stack->GetnOverLap(), 6);

  // A cheap item vanishes under the drop control, and the answer is success.
  g_DataConfig.Modify([](TGameConfig& c) {
    // Under this control an item priced below 500 is destroyed instead of landing on the ground;
    // the cheap one costs 1.
    c.boControlDropItem = true;
    c.nCanDropPrice = 500;
  });
  HeroGets(kHCheap, 52);
  EXPECT_TRUE(drop(52, 1, "便宜货"));
  EXPECT_EQ(hero->Bagt().GetItems(Mi(52)), nullptr);
  // A cheap split part vanishes; the client learns the smaller stack.
  DefOf(kHStack).Price = 1;
  EXPECT_TRUE(drop(51, 2));
  // Two of the six are destroyed and four remain, so just the split part is lost and not the whole
  // stack.
  EXPECT_EQ(stack->GetnOverLap(), 4);
  EXPECT_EQ(Got(SM_HEROUPDATEITEM).size(), 1u);
  // Brings the stones back above the limit of 500.
  DefOf(kHStack).Price = 1000;
}

TEST_F(HeroItems, PickUpTakesTheFirstOfTheListAndGoldReachesTheMaster) {
  pickList.Add("Sword");
  pickList.Add("金币");
  g_DataConfig.Modify([](TGameConfig& c) { c.boAllowHeroPickUpItem = true; });
  master->m_nViewRange = 12;
  // Scan order: west columns first. The far item lies west, the near one east.
  TCellItem* far = Ground(12, 25, It(kSwordIdx, 61));
  // This sword lies nearer, yet the hero heads for 12,25: the first item in scan order wins, not
  // the closest.
  Ground(21, 21, It(kSwordIdx, 62));
  ASSERT_TRUE(hero->MonPickItem());
  EXPECT_EQ(hero->m_nTargetX, 12);
  EXPECT_EQ(hero->m_nTargetY, 25);
  // Standing on it: picked into the hero's bag.
  map->DeleteFromMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero);
  // The position is set by hand instead of walking. The hero was taken off its old cell first, so
  // that no cell lists it while its coordinates say otherwise.
  hero->m_nCurrX = 12;
  hero->m_nCurrY = 25;
  EXPECT_TRUE(hero->HeroPickUpItem(12, 25, far));
  EXPECT_NE(hero->Bagt().GetItems(Mi(61)), nullptr);
  EXPECT_EQ(map->GetItem(12, 25), nullptr);

  // Distance 999 or more never counts.
  std::vector<THeroSeenItem> seen{{1012, 25, map->GetItem(21, 21)}};
  THeroSeenItem chosen;
  // The hero stands in column 12, so column 1012 is 1000 away. The sword itself is on the pick-up
  // list, which leaves distance as the reason.
  EXPECT_FALSE(HeroPickChoose(*hero, *master, seen, GetTickCount64(), chosen));

  // Gold: added to the master, and the answer is true.
  TCellItem* gold = GoldPile(13, 25, 500);
  const std::uint64_t before = master->m_nGold;
  EXPECT_TRUE(hero->HeroPickUpItem(13, 25, gold));
  EXPECT_EQ(master->m_nGold, before + 500);

  // Over the gold limit: skipped, with the hint at most once per 30 s.
  g_DataConfig.Modify([](TGameConfig& c) { c.nGoldNumMax = 100; });
  TCellItem* pile = GoldPile(14, 25, 500);
  std::vector<THeroSeenItem> gold2{{14, 25, pile}};
  gate.Clear();
  // Lets a full hint interval pass, so that an earlier hint cannot hold back the first one here.
  clock.Advance(30000);
  EXPECT_FALSE(HeroPickChoose(*hero, *master, gold2, GetTickCount64(), chosen));
  // The clock has not moved since the call before, so this one is refused without a second hint.
  EXPECT_FALSE(HeroPickChoose(*hero, *master, gold2, GetTickCount64(), chosen));
  int hints = 0;
  for (const std::string& l : Lines()) hints += l.find("你的金币到达限额") != std::string::npos;
  EXPECT_EQ(hints, 1);
}

}  // namespace
// A timed item the hero wears that runs out is announced to the master's
// scripts with the hero's own label.
TEST_F(HeroItems, AWornTimedItemThatRunsOutCallsTheMastersHeroLabel) {
  Wear(U_HELMET, kTimed103Idx, 1000);
  TUserItem* it = hero->Bodyt().Getpm_UseItems()[U_HELMET].get();
  it->SetValue(46, 103);   // the timer kind it was put on with
  it->SetAddValue(0, 1);   // one second left
  host.gotos.clear();
  // One second is counted off the one left. The item runs out and its slot is emptied, so the
  // pointer it must not be used after this.
  EXPECT_TRUE(hero->Bodyt().CountDown(1, false));
  EXPECT_EQ(hero->Bodyt().Getpm_UseItems()[U_HELMET], nullptr);
  // The whole list is compared, so no other label may have run beside the hero's.
  EXPECT_EQ(host.gotos, std::vector<std::string>{"@HeroItemExpired"});
}

}  // namespace quarn::test
