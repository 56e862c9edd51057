// The player and the ground: who may pick up what when, the hooks around a
// pick-up, gold piles, dropping items and gold, the automatic pick-up and
// the trade cancel of item actions.
#include "ItemHandKit.h"
#include "foundation/Clock.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayVar.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

using PickUp = ItemHandTest;

struct OwnerCase {
  const char* what;
  int kind;
  const char* owner;  // sOwner ("@self": the player's account)
  int ownerObject;    // 0 none, 1 another live player, 2 another player gone
  Tick elapsed;
  bool allowed;
  const char* hint;  // part of the refusal's text, "" none
};

TEST_F(PickUp, OwnershipMatrix) {
  const OwnerCase cases[] = {
      {"kind 0 free", 0, "", 0, 0, true, ""},
      {"kind 0 reserved for another", 0, "", 1, 1000, false, "59秒后可以拾取此物品"},
      {"kind 0 reservation over", 0, "", 1, 60001, true, ""},
      {"kind 0 owner gone", 0, "", 2, 0, true, ""},
      {"kind 1 without owner", 1, "", 0, 0, true, ""},
      {"kind 2 other guild", 2, "G1", 0, 999999, false, "此物品仅归属者可拾取"},
      {"kind 3 too early", 3, "", 0, 5000, false, "5秒后可以拾取此物品"},
      {"kind 3 later", 3, "", 0, 10001, true, ""},
      {"kind 4 other guild early", 4, "G1", 0, 30000, false, "30秒后可以拾取此物品"},
      {"kind 4 other guild later", 4, "G1", 0, 60001, true, ""},
      {"kind 5 own account", 5, "@self", 0, 0, true, ""},
      {"kind 5 other account early", 5, "acc9", 0, 0, false, "60秒后可以拾取此物品"},
      {"kind 5 other account later", 5, "acc9", 0, 60001, true, ""},
      {"kind 7 own account", 7, "@self", 0, 0, true, ""},
      {"kind 7 other account", 7, "acc9", 0, 999999, false, "此物品仅物品归属者可拾取"},
  };
  TPlayObject* other = Player("Other", 9, 9);
  TPlayObject* gone = Player("Gone", 10, 10);
  gone->m_boGhost = true;
  int n = 0;
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int x = 2 + n;
    TPlayObject* p = Player("P" + std::to_string(n), x, 2);
    ++n;
    TCellItem* g = Ground(x, 2, Item(kSwordIdx, 3400000 + n));
    g->iDropType = static_cast<std::uint8_t>(c.kind);
    g->sOwner = std::string(c.owner) == "@self" ? p->m_sUserID : c.owner;
    g->OfBaseObject = c.ownerObject == 1 ? other : c.ownerObject == 2 ? gone : nullptr;
    g->dwCanPickUpTick = GetTickCount64() - c.elapsed;
    gate.Clear();
    EXPECT_EQ(p->ClientPickUpItem(std::to_string(g->nID)), c.allowed);
    EXPECT_EQ(p->Bagt().Count(), c.allowed ? 1 : 0);
    EXPECT_EQ(map->GetItem(x, 2) == nullptr, c.allowed);
    if (*c.hint) {
      bool seen = false;
      for (const TSentMsg& m : gate.Sent()) seen = seen || m.body.find(c.hint) != std::string::npos;
      EXPECT_TRUE(seen) << "no hint " << c.hint;
    }
  }
}

TEST_F(PickUp, RequestsHooksAndGold) {
  TPlayObject* p = Player();
  // Nothing there: the asked id is hidden on the client.
  EXPECT_FALSE(p->ClientPickUpItem("77;"));
  EXPECT_EQ(Sent(SM_ITEMHIDE), 1);
  // "abc" names the first item on the cell.
  Ground(5, 5, Item(kSwordIdx, 3500001));
  EXPECT_TRUE(p->ClientPickUpItem("abc"));
  EXPECT_EQ(Sent(SM_ADDITEM), 1);
  const TSentMsg* list = LastSent(SM_AUTOPICKITEMLIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->body, std::to_string(kSwordIdx) + ",5,5");
  EXPECT_EQ(Ran("@PickUpItem" + std::to_string(kSwordIdx)), 1);
  EXPECT_EQ(Ran("@PickUpItemEx"), 1);
  EXPECT_EQ(p->Getm_CurPickItem(), nullptr);

  // A veto of the front hook leaves the item on the ground; the second
  // hook does not run.
  TCellItem* g = Ground(5, 5, Item(kSwordIdx, 3500002));
  vetoes.insert("@pickupitemfront" + std::to_string(kSwordIdx));
  host.gotos.clear();
  EXPECT_FALSE(p->ClientPickUpItem(std::to_string(g->nID) + ";"));
  EXPECT_EQ(map->GetItem(5, 5), g);
  EXPECT_EQ(Ran("@pickupitemfrontex"), 0);
  vetoes.clear();
  // A hook that takes the item off the ground itself: nothing reaches the bag.
  host.onGoto = [&](TPlayObject*, const std::string& label) {
    if (label == "@pickupitemfrontex") {
      map->DeleteFromMap(5, 5, OS_ITEMOBJECT, g);
      delete g;
    }
  };
  EXPECT_FALSE(p->ClientPickUpItem(std::to_string(g->nID)));
  EXPECT_EQ(p->Bagt().Count(), 1);
  EXPECT_EQ(LastSent(SM_PICKUP_FAIL)->head.Recog, -2);
  host.onGoto = nullptr;
  // Items that cannot be picked up stay; a full bag answers -1.
  Ground(5, 5, Item(kNoPickIdx, 3500003));
  EXPECT_FALSE(p->ClientPickUpItem(""));
  EXPECT_NE(map->GetItem(5, 5), nullptr);
  EXPECT_EQ(LastSent(SM_PICKUP_FAIL)->head.Recog, -2);
  p->SetBagSize(46);
  for (int i = 0; i < 45; ++i) Give(p, Item(kSwordIdx, 3510000 + i));
  EXPECT_FALSE(p->ClientPickUpItem(""));
  EXPECT_EQ(LastSent(SM_PICKUP_FAIL)->head.Recog, -1);

  // Gold: taken up to the maximum, else it stays; a full bag does not matter.
  TPlayObject* q = Player("Gold", 8, 8);
  GoldPile(8, 8, 500);
  EXPECT_FALSE(q->ClientPickUpItem(""));  // gold never answers true
  EXPECT_EQ(q->m_nGold, 500u);
  EXPECT_EQ(map->GetItem(8, 8), nullptr);
  q->m_MoneyArr[kGoldIdx - 1] = 1'999'999'900;
  q->m_nGold = 1'999'999'900;
  GoldPile(8, 8, 500);
  q->ClientPickUpItem("");
  EXPECT_EQ(q->m_nGold, 1'999'999'900u);
  ASSERT_NE(map->GetItem(8, 8), nullptr);
  EXPECT_EQ(map->GetItem(8, 8)->Count, 500);
  // Trading or running a stall: nothing happens.
  q->m_boStallFlag = true;
  q->m_MoneyArr[kGoldIdx - 1] = q->m_nGold = 0;
  q->ClientPickUpItem("");
  EXPECT_EQ(q->m_nGold, 0u);
}

TEST_F(PickUp, AStackThatFindsTheBagFullAfterTheHooksLeavesOnlyTheRestOnTheGround) {
  TPlayObject* p = Player();
  for (int i = 0; i < 44; ++i) Give(p, Item(kSwordIdx, 3600100 + i));
  Give(p, Item(kHerbIdx, 3600001, 45));  // room for 5 more
  TCellItem* g = Ground(5, 5, Item(kHerbIdx, 3600002, 12), "Herb");
  // The front hook takes the bag's last free cell.
  bool given = false;
  host.onGoto = [&](TPlayObject* q, const std::string& label) {
    if (label == "@pickupitemfrontex" && !given) {
      given = true;
      Give(q, Item(kSwordIdx, 3600200));
    }
  };
  EXPECT_FALSE(p->ClientPickUpItem(std::to_string(g->nID) + ";"));
  ASSERT_TRUE(given);
  EXPECT_EQ(LastSent(SM_PICKUP_FAIL)->head.Recog, -2);
  EXPECT_EQ(p->Bagt().GetItemCount(kHerbIdx, 0, 0), 50);
  TCellItem* back = map->GetItem(5, 5);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->ItemObj, nullptr);
  EXPECT_EQ(back->ItemObj->GetnOverLap(), 7);
}

TEST_F(PickUp, TheDispatchChecksTheCell) {
  TPlayObject* p = Player();
  Ground(5, 5, Item(kSwordIdx, 3600001));
  TProcessMessage m{};
  m.wIdent = CM_PICKUP;
  m.nParam2 = 6;  // not where the player stands
  m.nParam3 = 5;
  p->Operate(m);
  EXPECT_EQ(p->Bagt().Count(), 0);
  m.nParam2 = 5;
  p->Operate(m);
  EXPECT_EQ(p->Bagt().Count(), 1);
}

// ---- dropping ----

using Drop = ItemHandTest;

int GroundCount(TEnvirnoment& map) {
  int n = 0;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      std::int32_t c = 0;
      map.GetItemEx(x, y, c);
      n += c;
    }
  return n;
}

void ClearGround(TEnvirnoment& map) {
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y)
      while (TCellItem* it = map.GetItem(x, y)) {
        map.DeleteFromMap(x, y, OS_ITEMOBJECT, it);
        delete it;
      }
}

TCellItem* FirstGround(TEnvirnoment& map) {
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y)
      if (TCellItem* it = map.GetItem(x, y)) return it;
  return nullptr;
}

TEST_F(Drop, SplitsWholeStacksAndVanishing) {
  struct Case {
    const char* what;
    int idx, stack, count;
    int leftInBag;   // pieces left in the bag entry (0: gone)
    int onGround;    // pieces on the ground (0: nothing)
  };
  const Case cases[] = {
      {"part of a stack", kPotionIdx, 10, 3, 7, 3},
      {"count 0 drops one", kPotionIdx, 10, 0, 9, 1},
      {"the whole stack", kPotionIdx, 10, 10, 0, 10},
      {"more than the stack", kPotionIdx, 10, 15, 0, 10},
      {"a single item", kSwordIdx, 0, 1, 0, 1},
      {"vanishing part", kVanishIdx, 10, 4, 6, 0},
      {"vanishing whole", kVanishIdx, 10, 10, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGround(*map);
    TPlayObject* p = Player("D" + std::to_string(n), 2 + 2 * n, 10);
    ++n;
    Give(p, Item(c.idx, 3700001, c.stack));
    gate.Clear();
    EXPECT_TRUE(p->ClientDropItem("x", "0_3700001", c.count));
    const TUserItem* left = p->Bagt().GetItems("0_3700001");
    if (c.leftInBag) {
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(left->GetnOverLap(), c.leftInBag);
      EXPECT_EQ(LastSent(SM_UPDATEITEM)->head.Param, 3);
    } else {
      EXPECT_EQ(left, nullptr);
      EXPECT_EQ(Sent(SM_DELITEM_NEW), 1);
    }
    TCellItem* g = FirstGround(*map);
    EXPECT_EQ(g != nullptr, c.onGround != 0);
    if (g && c.onGround) {
      ASSERT_TRUE(g->ItemObj);
      EXPECT_EQ(StackPieces(g->ItemObj->GetnOverLap()), c.onGround);
      // A split part carries a new make index; a whole item keeps its own.
      EXPECT_EQ(g->ItemObj->MakeIndexEx() == "0_3700001", c.leftInBag == 0);
    }
  }
}

TEST_F(Drop, RefusalsAndVetoesMoveNothing) {
  TPlayObject* p = Player();
  Give(p, Item(kPotionIdx, 3800001, 10));
  Give(p, Item(kNoDropIdx, 3800002));
  Give(p, Item(kCheapIdx, 3800003));
  auto noChange = [&] {
    EXPECT_EQ(GroundCount(*map), 0);
    EXPECT_EQ(p->Bagt().GetItems("0_3800001")->GetnOverLap(), 10);
  };
  EXPECT_FALSE(p->ClientDropItem("x", "0_999", 1));  // not in the bag
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800002", 1));  // may not be dropped
  EXPECT_NE(p->Bagt().GetItems("0_3800002"), nullptr);
  // A trade action within 3 seconds.
  p->m_DealLastTick = GetTickCount64();
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800001", 1));
  clock.Advance(3001);
  // The first hook's veto stops before the second runs.
  vetoes.insert("@dropitemfront" + std::to_string(kPotionIdx));
  host.gotos.clear();
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800001", 3));
  EXPECT_EQ(Ran("@dropitemfrontex"), 0);
  noChange();
  vetoes.clear();
  // The map's no-drop list compares whole names.
  map->Flag.boNODROPITEMFILENAME = true;
  map->Flag.sNODROPITEMFILENAME = "Potio|Potion";
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800001", 3));
  noChange();
  map->Flag.sNODROPITEMFILENAME = "A|Potio";
  EXPECT_TRUE(p->ClientDropItem("x", "0_3800001", 3));
  map->Flag.boNODROPITEMFILENAME = false;
  // Too cheap to throw: the split part goes back.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boControlDropItem = true;
    c.nCanDropPrice = 500;
  });
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800003", 1));
  EXPECT_NE(p->Bagt().GetItems("0_3800003"), nullptr);
  // The whole map forbids throwing: a message box of the map's manager NPC.
  FakeNpc manager{"manager"};
  host.manager = &manager;
  host.merchants[&manager] = TMerchantView{"mgr#9", 9};
  map->Flag.boNOTHROWITEM = true;
  gate.Clear();
  EXPECT_FALSE(p->ClientDropItem("x", "0_3800001", 1));
  EXPECT_EQ(p->Bagt().GetItems("0_3800001")->GetnOverLap(), 7);
  const TSentMsg* box = LastSent(SM_MENU_OK);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->body.find("\"UserID\":\"mgr#9\""), std::string::npos) << box->body;
  EXPECT_NE(box->body.find("当前无法进行此操作！！！"), std::string::npos) << box->body;
  host.manager = nullptr;
}

TEST_F(Drop, GoldBelowTheBalanceOnly) {
  TPlayObject* p = Player();
  p->m_MoneyArr[kGoldIdx - 1] = p->m_nGold = 100;
  EXPECT_FALSE(p->ClientDropGold(100));  // never the whole balance
  EXPECT_FALSE(p->ClientDropGold(-5));
  EXPECT_EQ(GroundCount(*map), 0);
  EXPECT_TRUE(p->ClientDropGold(99));
  EXPECT_EQ(p->m_nGold, 1u);
  TCellItem* pile = FirstGround(*map);
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(pile->Count, 99);
  vetoes.insert("@dropgoldfront");
  p->m_MoneyArr[kGoldIdx - 1] = p->m_nGold = 100;
  EXPECT_FALSE(p->ClientDropGold(10));
  EXPECT_EQ(p->m_nGold, 100u);
}

// ---- automatic pick-up ----

using AutoPick = ItemHandTest;

TEST_F(AutoPick, RangeDelayOwnDropsAndOwners) {
  TPlayObject* p = Player("Auto", 10, 10);
  p->m_AutoPickItemsFlag = 1;
  p->m_AutoPickMapArea = 100;  // clamped to the server's ceiling
  p->m_AutoPickRunDelay = 0;   // likewise raised to the minimum
  Ground(10 + kAutoPickAreaMax, 10, Item(kSwordIdx, 3900001));       // out of range once clamped
  Ground(11, 10, Item(kSwordIdx, 3900002));                          // taken
  TCellItem* own = Ground(10, 10, Item(kSwordIdx, 3900003));         // its own drop at its feet
  own->iDropOwnerType = 1;
  own->DropBaseObject = p;
  TCellItem* guild = Ground(12, 10, Item(kSwordIdx, 3900004));       // guild drops: never
  guild->iDropType = 4;
  guild->sOwner = "G1";
  guild->dwCanPickUpTick = 0;
  TCellItem* other = Ground(13, 10, Item(kSwordIdx, 3900005));       // kind 5 of another account
  other->iDropType = 5;
  other->sOwner = "acc9";
  GoldPile(10, 11, 30);
  const std::string req = "Sword,18,10;Sword,11,10;Sword,10,10;Sword,12,10;Sword,13,10;金币,10,11;Sword,14,10,555";
  p->DoAutoPickUpItems(req);
  EXPECT_EQ(p->Bagt().Count(), 1);
  EXPECT_NE(p->Bagt().GetItems("0_3900002"), nullptr);
  EXPECT_EQ(p->m_nGold, 30u);
  const TSentMsg* list = LastSent(SM_AUTOPICKITEMLIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->body, std::to_string(kSwordIdx) + ",11,10;1,10,11");
  EXPECT_EQ(Sent(SM_ITEMHIDE), 1);  // id 555 is gone
  EXPECT_EQ(Ran("@petupitem"), 1);
  EXPECT_FALSE(p->m_AutoPickItemStart);
  // A second request within the delay does nothing.
  Ground(9, 10, Item(kSwordIdx, 3900006));
  p->DoAutoPickUpItems("Sword,9,10");
  EXPECT_EQ(p->Bagt().Count(), 1);
  clock.Advance(kAutoPickRunDelayMin);
  p->DoAutoPickUpItems("Sword,9,10");
  EXPECT_EQ(p->Bagt().Count(), 2);
  // A manual pick-up takes the player's own drop.
  EXPECT_TRUE(p->ClientPickUpItem(std::to_string(own->nID)));
  // Names the player never wants picked are skipped.
  p->m_FilterUnPickList = {"sword"};
  Ground(9, 10, Item(kSwordIdx, 3900007));
  clock.Advance(kAutoPickRunDelayMin);
  p->DoAutoPickUpItems("Sword,9,10");
  EXPECT_EQ(p->Bagt().Count(), 3);
}

TEST_F(AutoPick, AFrontHookVetoEndsTheRequestWithoutAnswers) {
  TPlayObject* p = Player("Veto", 10, 10);
  p->m_AutoPickItemsFlag = 1;
  Ground(11, 10, Item(kSwordIdx, 3910001));
  Ground(9, 10, Item(kSwordIdx, 3910002));
  vetoes.insert("@pickupitemfront" + std::to_string(kSwordIdx));
  p->DoAutoPickUpItems("Sword,11,10;Sword,9,10");
  EXPECT_EQ(p->Bagt().Count(), 0);
  EXPECT_NE(map->GetItem(11, 10), nullptr);
  EXPECT_NE(map->GetItem(9, 10), nullptr);
  EXPECT_EQ(Sent(SM_AUTOPICKITEMLIST), 0);
  EXPECT_EQ(Sent(SM_PICKUP_FAIL), 0);
}

// ---- the trade guard ----

int g_DealCancels = 0;
void CountDealCancel(TPlayObject& p) {
  ++g_DealCancels;
  p.m_boDealing = false;
}

TEST_F(PickUp, ItemActionsCancelAnOpenTrade) {
  SetPlayDealCancel(&CountDealCancel);
  TPlayObject* p = Player();
  struct Case {
    std::int32_t ident;
    bool cancels;
  };
  for (const Case c : {Case{CM_DROPITEM, true}, Case{CM_WALK, false}, Case{CM_SAY, false}, Case{-1, true},
                       Case{CM_RECLAIM, true}, Case{CM_CLOSEPAIMAI, true}}) {
    g_DealCancels = 0;
    p->m_boDealing = true;
    EXPECT_TRUE(p->ResetDealingAction(c.ident));
    EXPECT_EQ(g_DealCancels, c.cancels ? 1 : 0) << c.ident;
  }
  // Not trading: nothing to cancel.
  g_DealCancels = 0;
  p->m_boDealing = false;
  p->ResetDealingAction(CM_DROPITEM);
  EXPECT_EQ(g_DealCancels, 0);
  SetPlayDealCancel(nullptr);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// ---- shop counters and the remembered item ----

using ShopCounters = ItemHandTest;

TEST_F(ShopCounters, DailyWeeklyAndListedResets) {
  FakeVarDb db;
  auto shops = std::make_shared<TShopList>();
  for (auto [id, limit] : {std::pair{5, 1}, std::pair{6, 2}, std::pair{7, 1}, std::pair{8, 1}}) {
    TShopItem e;
    e.nID = id;
    e.btLimitType = static_cast<std::uint8_t>(limit);
    shops->push_back(e);
  }
  ItemSideTables().Shoplist.Set(shops);
  TPlayObject* p = Player();
  p->Vart().SetSaveVar("nShopID_5", "3", true, VInteger, true);
  p->Vart().SetSaveVar("nShopID_6", "4", true, VInteger, true);
  p->Vart().SetSaveVar("nShopID_7", "0", true, VInteger, true);
  db.saved.clear();
  p->IniShopVar(1);
  EXPECT_EQ(p->GetSaveVar("nShopID_5"), "0");
  EXPECT_EQ(p->GetSaveVar("nShopID_6"), "4");  // weekly: stays
  EXPECT_EQ(db.saved.size(), 1u);              // the counter at 0 is not written again
  p->Vart().SetSaveVar("nShopID_5", "2", true, VInteger, false);
  p->Vart().SetSaveVar("nShopID_7", "9", true, VInteger, false);
  p->ClearShopVar("5#x#7");
  EXPECT_EQ(p->GetSaveVar("nShopID_5"), "0");
  EXPECT_EQ(p->GetSaveVar("nShopID_7"), "0");
  EXPECT_EQ(p->GetSaveVar("nShopID_6"), "4");
  // The tick: the first look learns the day; a new day resets the daily ones.
  p->Vart().SetSaveVar("nShopID_5", "2", true, VInteger, false);
  p->RunShopVarTick(GetTickCount64());
  EXPECT_EQ(p->GetSaveVar("nShopID_5"), "2");
  clock.Advance(24 * 3600 * 1000);
  p->RunShopVarTick(GetTickCount64());
  EXPECT_EQ(p->GetSaveVar("nShopID_5"), "0");
  ItemSideTables().Shoplist.Set(std::make_shared<TShopList>());
}

// The day variables (D0-D99) start each local day at 0: the tick that
// resets the daily shop counters resets them; the other variables stay.
TEST_F(ShopCounters, DayVariablesStartEachDayAtZero) {
  clock.SetUnixMs(LocalToUnix(2026, 3, 10, 23, 59, 50) * 1000);
  TPlayObject* p = Player();
  TPlayVar& v = p->Vart();
  v.SetVar(200, 4, "");
  v.SetVar(205, 7, "");
  v.SetVar(299, -3, "");
  v.SetVar(5, 9, "");     // P5
  v.SetVar(305, 11, "");  // M5
  const auto tick = [&](Tick ms) {
    clock.Advance(ms);
    p->RunShopVarTick(GetTickCount64());
  };
  tick(0);     // the first look learns the day
  tick(6000);  // 23:59:56, the same day
  EXPECT_EQ(v.GetVar(205, ""), 7);
  tick(6000);  // 00:00:02
  EXPECT_EQ(v.GetVar(200, ""), 0);
  EXPECT_EQ(v.GetVar(205, ""), 0);
  EXPECT_EQ(v.GetVar(299, ""), 0);
  EXPECT_EQ(v.GetVar(5, ""), 9);
  EXPECT_EQ(v.GetVar(305, ""), 11);
  // Set again that day, kept until the next midnight.
  v.SetVar(205, 8, "");
  tick(12 * 3600 * 1000);
  EXPECT_EQ(v.GetVar(205, ""), 8);
  tick(12 * 3600 * 1000);
  EXPECT_EQ(v.GetVar(205, ""), 0);
}

TEST_F(ShopCounters, TheRememberedItemAndItsHandles) {
  TPlayObject* p = Player();
  auto it = Item(kSwordIdx, 3990001);
  it->SetAddValue(2, 6);
  p->IniPickDropInfo(it.get(), StdItemOf(kSwordIdx));
  EXPECT_EQ(p->m_sPickDropItemName, "Sword");
  EXPECT_EQ(p->m_nPickDropItemIndex, kSwordIdx);
  EXPECT_EQ(p->m_nPickDropItemColor, 6);
  EXPECT_EQ(p->m_nPickDropItemMakeIndex, "0_3990001");
  EXPECT_EQ(p->Getm_CurPickItem(), it.get());
  EXPECT_EQ(p->GetItemObj(it->FStru.ToAnsiString()), it.get());
  // A null definition keeps the remembered values but clears the handle.
  p->IniPickDropInfo(it.get(), nullptr);
  EXPECT_EQ(p->Getm_CurPickItem(), nullptr);
  EXPECT_EQ(p->m_sPickDropItemName, "Sword");
  // A freed item no longer resolves.
  p->setm_LinkPickItem(it.get());
  const std::string guid = it->FStru.ToAnsiString();
  it.reset();
  EXPECT_EQ(p->Getm_LinkPickItem(), nullptr);
  EXPECT_EQ(p->GetItemObj(guid), nullptr);
}

}  // namespace
}  // namespace quarn::test
