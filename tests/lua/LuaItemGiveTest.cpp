// Giving and taking items from Lua with a real player: stacks, singles,
// counts, boxes and currencies, gold, the durability of StdMode 49, origins,
// worn and box-slot placement, the full bag (bag, ground and mail add up,
// each make record written once), the per-call cap; taking by name with
// its kind filter, by definition with the binding filter, worn items, by
// make index (all or none), eating boxes, reclaiming and selling.
#include <set>

#include "LuaItemKit.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/world/ItemFunctions.h"
#include "player/PlayObject.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {

using LuaGive = LuaItemTest;
using LuaTake = LuaItemTest;

TEST_F(LuaGive, StacksSinglesAndCounts) {
  TPlayObject* p = Hero();
  // 250 of a stack size of 100: 100, 100, 50; the last identity names the 50.
  EXPECT_EQ(Call("giveitem(P, 'Pot100', 250)").substr(0, 7), "2:true,");
  EXPECT_EQ(Stacks(p, kActPot100), (std::vector<std::int32_t>{100, 100, 50}));
  EXPECT_EQ(Call("giveitem(P, 'Pot100', 250)"), "2:true," + Ident(p->Bagt().BagItemList().back().get()));
  // giveonitem: one stack of the whole count.
  EXPECT_EQ(Call("giveonitem(P, '', 'Pot100', 250)"), "1:true");
  EXPECT_EQ(Stacks(p, kActPot100).back(), 250);
  // Three singles, each its own make index; the identity of the third.
  const std::string r = Call("giveitem(P, 'Single', 3)");
  EXPECT_EQ(Pieces(p, kActSingle), 3);
  EXPECT_EQ(r, "2:true," + Ident(p->Bagt().BagItemList().back().get()));
  std::set<std::string> mis;
  for (const auto& it : p->Bagt().BagItemList())
    if (it->GetwIndex() == kActSingle) mis.insert(it->GetsMakeIndex());
  EXPECT_EQ(mis.size(), 3u);
  // 0 and -5 give one each; unknown names false; empty names nothing.
  Lua("giveitem(P, 'Single', 0) giveitem(P, 'Single', -5)");
  EXPECT_EQ(Pieces(p, kActSingle), 5);
  EXPECT_EQ(Call("giveitem(P, 'NoSuch', 1)"), "1:false");
  EXPECT_EQ(Call("giveonitem(P, '', 'NoSuch', 1)"), "1:false");
  CaptureLog log;
  EXPECT_EQ(Call("giveitem(P, '', 1)"), "0:");
  EXPECT_TRUE(log.Contains("[GiveItem]参数错误"));
  // Gold: added, no values at all.
  EXPECT_EQ(Call("giveitem(P, '金币', 700)"), "0:");
  EXPECT_EQ(Call("giveonitem(P, '', '金币', 9)"), "0:");
  EXPECT_EQ(p->GetGoldNum(), 709u);
  // No live player: nothing.
  EXPECT_EQ(Call("giveitem('123', 'Single', 1)"), "0:");
}

TEST_F(LuaGive, BoxesOpenIntoCurrenciesAndItems) {
  TPlayObject* p = Hero();
  CaptureLog log;
  const std::int64_t before = p->QueryMoney(kActCurrency);
  EXPECT_EQ(Call("giveitem(P, 'ActBox', 1)"), "2:true,0");
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 50) << "the currency entry is paid once";
  EXPECT_EQ(Pieces(p, kActSingle), 2);
  EXPECT_EQ(Pieces(p, kActStack10), 3) << "the box in the box opened too";
  for (const auto& it : p->Bagt().BagItemList()) {
    EXPECT_FALSE(it->IsVirMakeIndex());
    if (it->GetwIndex() == kActSingle) EXPECT_EQ(it->GetAddValue(1), 5) << "the entry's binding state";
  }
  // A box naming itself stops at the nesting depth, logged.
  EXPECT_EQ(Call("giveitem(P, 'SelfBox', 1)"), "2:true,0");
  EXPECT_EQ(Pieces(p, kActSingle), 2 + 8);
  EXPECT_TRUE(log.Contains("nests deeper than 8"));
}

TEST_F(LuaGive, DurabilityOfKind49AndTheOrigins) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
  TPlayObject* p = Hero();
  map->sMapDesc = "TestLand";
  Lua("giveitem(P, 'LuaBead', 1) giveonitem(P, '', 'LuaBead', 1)");
  ASSERT_EQ(p->Bagt().Count(), 2);
  const TUserItem* byGive = p->Bagt().BagItemList()[0].get();
  const TUserItem* byOn = p->Bagt().BagItemList()[1].get();
  EXPECT_EQ(byGive->GetDura(), 1);
  EXPECT_EQ(byGive->DuraMax, 70000);
  EXPECT_EQ(byOn->DuraMax, 7) << "giveonitem keeps the definition's durability";
  EXPECT_EQ(byGive->extdt.Src().sDropChrName, "NPC制造");
  EXPECT_EQ(byGive->extdt.Src().sMapDesc, "TestLand");
  // With the state's stamp set, giveitem copies it; giveonitem still writes its own.
  lua->sExtendInfo.sMapDesc = "Stamped";
  lua->sExtendInfo.sDropChrName = "Boss";
  lua->sExtendInfo.Time = 123456;
  lua->sExtendInfo.DropType = 5;
  Lua("giveitem(P, 'Single', 1) giveonitem(P, '', 'Single', 1)");
  const TItemSrcRec a = p->Bagt().BagItemList()[2]->extdt.Src();
  const TItemSrcRec b = p->Bagt().BagItemList()[3]->extdt.Src();
  EXPECT_EQ(a.sDropChrName, "Boss");
  EXPECT_EQ(a.Time, 123456);
  EXPECT_EQ(b.sDropChrName, "NPC制造");
  EXPECT_EQ(b.sChrName, p->m_sCharName);
}

TEST_F(LuaGive, GiveOnItemWearsOrFillsABoxSlot) {
  TPlayObject* p = Hero();
  CaptureLog log;
  p->Abil().m_WAbil.MaxHandWeight = 100;
  p->Abil().m_WAbil.MaxWearWeight = 100;
  p->Abil().m_WAbil.Level = 50;
  EXPECT_EQ(Call("giveonitem(P, '1', 'ActSword', 1)"), "1:true");
  ASSERT_NE(p->Bodyt().UseItem(1), nullptr);
  EXPECT_EQ(p->Bodyt().UseItem(1)->GetwIndex(), kActSword);
  EXPECT_FALSE(p->Bodyt().UseItem(1)->IsVirMakeIndex());
  EXPECT_EQ(Call("giveonitem(P, 'BOXITEM3', 'Single', 1)"), "1:true");
  ASSERT_NE(p->m_BoxItemArr[3], nullptr);
  EXPECT_EQ(p->m_BoxItemArr[3]->GetwIndex(), kActSingle);
  EXPECT_EQ(p->Bagt().BagItemList().back()->btWhere, 3);
  EXPECT_FALSE(log.Contains("not in this server")) << "no stand-in line";
  // The re-index "5-" is recorded for every item (the sword's definition
  // logs nothing else); the make record only where the definition logs.
  std::multiset<int> chg, make;
  for (const TItemLogRec& r : logs.items) {
    if (r.nIdent == LOG_ChgMakeIndex && r.sReason.rfind("5-物品ID更新为 ", 0) == 0) chg.insert(r.nItemIdx);
    if (r.nIdent == LOG_NPC_Make && r.sReason == "NPC制造|Grocer") make.insert(r.nItemIdx);
  }
  EXPECT_EQ(chg, (std::multiset<int>{kActSingle, kActSword}));
  EXPECT_EQ(make, (std::multiset<int>{kActSingle}));
}

TEST_F(LuaGive, AFullBagLosesNothingAndLogsEachItemOnce) {
  struct Case {
    const char* call;
    bool mail;
    int idx;
    std::int64_t given;
  } cases[] = {
      {"giveitem(P, 'Stack10', 25)", false, kActStack10, 25},
      {"giveitem(P, 'Single', 3)", true, kActSingle, 3},
      {"giveonitem(P, '', 'Single', 2)", false, kActSingle, 2},
      {"giveonitem(P, 'BOXITEM4', 'Stack10', 30)", true, kActStack10, 30},
      {"giveitem(P, 'ActBox', 1)", false, kActSingle, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    g_DataConfig.Modify([&](TGameConfig& g) { g.boBagAddSendMail = c.mail; });
    TPlayObject* p = Hero("Full" + std::to_string(n++));
    FillBag(p);
    logs.items.clear();
    mails.clear();
    const std::int64_t ground = OnGround(c.idx);
    Lua(c.call);
    const std::int64_t dropped = OnGround(c.idx) - ground;
    std::int64_t mailed = 0;
    for (const auto& m : mails)
      if (m->sItem.find("\"Index\":" + std::to_string(c.idx)) != std::string::npos) {
        const auto at = m->sItem.find("\"Count\":");
        mailed += at == std::string::npos ? 1 : std::stoll(m->sItem.substr(at + 8));
      }
    EXPECT_EQ(Pieces(p, c.idx) + dropped + mailed, c.given);
    EXPECT_EQ(c.mail ? dropped : mailed, 0);
    // A make record only for what was placed or mailed, once each.
    std::set<std::int64_t> made;
    int makes = 0;
    for (const TItemLogRec& r : logs.items)
      if (r.nIdent == LOG_NPC_Make) {
        ++makes;
        made.insert(r.nMakeIndex);
      }
    EXPECT_EQ(makes, static_cast<int>(made.size()));
    if (!c.mail) EXPECT_EQ(makes, 0);
    if (c.mail) EXPECT_GT(makes, 0);
  }
}

TEST_F(LuaGive, ACallMakesAtMostAThousandUnits) {
  g_DataConfig.Modify([](TGameConfig& g) { g.boBagAddSendMail = true; });
  TPlayObject* p = Hero();
  CaptureLog log;
  // A thousand stacks, most of them mailed, take seconds under the thread
  // checker on a busy machine: this run gets a generous time budget.
  SetLuaBudgetsForTests(120000, 0);
  Lua("giveitem(P, 'Stack10', 10015)");
  SetLuaBudgetsForTests(0, 0);
  std::int64_t mailed = 0;
  for (const auto& m : mails) {
    const auto at = m->sItem.find("\"Count\":");
    mailed += at == std::string::npos ? 1 : std::stoll(m->sItem.substr(at + 8));
  }
  EXPECT_EQ(Pieces(p, kActStack10) + mailed, 10000) << "1,000 stacks of 10";
  EXPECT_TRUE(log.Contains("cut to 10000"));
}

// ---- taking -----------------------------------------------------------------------

TEST_F(LuaTake, TakeItemByNameKindAndGold) {
  TPlayObject* p = Hero();
  p->IncGold(50, "t");
  EXPECT_EQ(Call("takeitem(P, '金币', 80)"), "1:false") << "short: nothing taken, false";
  EXPECT_EQ(Call("takeitem(P, '金币', 30)"), "1:true");
  EXPECT_EQ(p->GetGoldNum(), 20u);
  // Three singles of a stacking kind, then a stack of 4: 5 come from the end.
  for (int i = 0; i < 3; ++i) Give(p, Item(kActStack10, 7000001 + i));
  Give(p, Item(kActStack10, 7000009, 4));
  EXPECT_EQ(Call("takeitem(P, 'Stack10', 5)"), "1:true");
  ASSERT_EQ(p->Bagt().Count(), 2);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), "0_7000001");
  EXPECT_EQ(p->Bagt().BagItemList()[1]->GetsMakeIndex(), "0_7000002");
  EXPECT_EQ(Call("takeitem(P, 'Stack10', 3)"), "1:false") << "only 2 left";
  // Kind 1 counts plain pieces only: one top-grade of two, asked 2 -> nothing.
  p->Bagt().BagItemList()[0]->SetValue(1, 5);
  EXPECT_EQ(Call("takeitem(P, 'Stack10', 2, 1)"), "1:false");
  EXPECT_EQ(Pieces(p, kActStack10), 2);
  EXPECT_EQ(Call("takeitem(P, 'Stack10', 1, 2)"), "1:true") << "kind 2: the top-grade one";
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), "0_7000002");
}

TEST_F(LuaTake, TakeItemExFiltersByBinding) {
  TPlayObject* p = Hero();
  Give(p, Item(kActSingle, 7100001));
  Give(p, Item(kActSingle, 7100002));
  p->Bagt().BagItemList()[1]->SetAddValue(1, 1);
  EXPECT_EQ(Call("takeitemex(P, 'NoSuch', 1)"), "0:");
  EXPECT_EQ(Call("takeitemex(P, '金币', 1)"), "1:false");
  EXPECT_EQ(Call("takeitemex(P, 'Single', 2, 1)"), "1:false") << "one unbound only";
  EXPECT_EQ(Call("takeitemex(P, 'Single', 1, 2, 'why')"), "1:true");
  ASSERT_EQ(p->Bagt().Count(), 1);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetsMakeIndex(), "0_7100001");
  EXPECT_EQ(Call("takeitemex('999', 'Single', 1)"), "1:false");
}

TEST_F(LuaTake, WornItemsAndMakeIndexes) {
  TPlayObject* p = Hero();
  Wear(p, 7, kActRing, 7200001);
  Wear(p, 8, kActRing, 7200002);
  EXPECT_EQ(Call("checkitemw(P, 'ActRing', 0)"), "1:true");
  EXPECT_EQ(Call("checkitemw(P, 'ActRing', 2)"), "1:true");
  EXPECT_EQ(Call("checkitemw(P, 'ActRing', 3)"), "1:false");
  EXPECT_EQ(Call("takew(P, 'ActRing', 1)"), "1:true");
  EXPECT_EQ(p->Bodyt().UseItem(7), nullptr) << "the first of the pair";
  ASSERT_NE(p->Bodyt().UseItem(8), nullptr);
  // All or none; count 2 fails on a worn and on an unstacked item; negative refused.
  Give(p, Item(kActSingle, 7200010));
  Give(p, Item(kActStack10, 7200011, 6));
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200010,0_9999', 0)"), "1:false");
  EXPECT_EQ(p->Bagt().Count(), 2);
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200002', 2)"), "1:false");
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200010', 2)"), "1:false");
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200011', -3)"), "1:false");
  EXPECT_EQ(Stacks(p, kActStack10), (std::vector<std::int32_t>{6}));
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200011', 2)"), "1:true");
  EXPECT_EQ(Stacks(p, kActStack10), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(Call("delitembymakeindex(P, '0_7200010,0_7200002', 0)"), "1:true");
  EXPECT_EQ(Pieces(p, kActSingle), 0);
  EXPECT_EQ(p->Bodyt().UseItem(8), nullptr);
  EXPECT_EQ(Call("delitembymakeindex(P, '', 0)"), "1:true");
}

TEST_F(LuaTake, ReclaimRecyclingAndSale) {
  TPlayObject* p = Hero();
  p->m_qfTempBoolean = true;
  p->m_OkItemIndex = "0_1";
  gate.Clear();
  Lua("reclaimitem(P)");
  EXPECT_FALSE(p->m_qfTempBoolean);
  EXPECT_TRUE(p->m_OkItemIndex.empty());
  const TSentMsg* m = LastSent(SM_OPENITEMBOX);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Param, 1);
  Lua("autorecycling(P, 'a,b', 1, 3)");
  EXPECT_TRUE(p->m_boAutoRec);
  EXPECT_EQ(p->m_nRecTime, 2000);
  EXPECT_EQ(p->m_nRecCount, 5);
  EXPECT_EQ(p->m_boItemStep, "a,b");
  Lua("autorecycling(P, '')");
  EXPECT_FALSE(p->m_boAutoRec);
  EXPECT_EQ(p->m_nRecTime, 2000);
  // A selling merchant on another map buys nothing.
  TMerchant m2;
  m2.m_sCharName = "Far";
  m2.m_boSell = true;
  p->m_CurrNPC = &m2;
  Give(p, Item(kActSingle, 7300001));
  Lua("sellbagitem(P, 'Single#10')");
  EXPECT_EQ(Pieces(p, kActSingle), 1);
  p->m_CurrNPC = nullptr;
}

TEST_F(LuaTake, EatingABoxStackUsesAtMostTheStack) {
  TPlayObject* p = Hero();
  p->Abil().m_WAbil.HP = 100;
  p->m_boCanUseItem = true;
  const std::int64_t before = p->QueryMoney(kActCurrency);
  Give(p, Item(kLuaBoxes, 7400001, 10));
  Lua("eatitem(P, 'LuaBoxes', 25)");
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 100) << "25 lowered to the stack of 10";
  EXPECT_EQ(Pieces(p, kLuaBoxes), 0);
  clock.Advance(5000);  // past the pause between two uses of a kind
  Give(p, Item(kLuaBoxes, 7400002, 4));
  Lua("eatitem(P, 'LuaBoxes', 0)");
  EXPECT_EQ(p->QueryMoney(kActCurrency), before + 140) << "0: the whole stack";
  clock.Advance(5000);
  Give(p, Item(kLuaBoxes, 7400003, 4));
  Lua("eatitem(P, 'LuaBoxes', 2) eatitem(P, '', 1) eatitem(P, 'NoSuch', 1)");
  EXPECT_EQ(Pieces(p, kLuaBoxes), 2);
}

// ---- ground items, origins and links ------------------------------------------------------------

TEST_F(LuaGive, OriginStampsFromJson) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boItemDropSource = true; });
  TPlayObject* p = Hero();
  Lua("setthrowitemly('{\"source\":2,\"mon\":\"\",\"player\":\"Zed\",\"time\":\"2026-01-02 03:04:05\"}')");
  EXPECT_NE(lua->sExtendInfo.Time, 0);
  EXPECT_EQ(lua->sExtendInfo.DropType, 2);
  EXPECT_EQ(lua->sExtendInfo.sDropChrName, "NPC制造");
  EXPECT_EQ(lua->sExtendInfo.sChrName, "Zed");
  // The stamp goes onto what the state makes while it lasts.
  Lua("giveitem(P, 'Single', 1)");
  EXPECT_EQ(p->Bagt().BagItemList().back()->extdt.Src().sChrName, "Zed");
  Lua("setthrowitemly('not json')");
  EXPECT_EQ(lua->sExtendInfo.Time, 0) << "a text that is no object leaves the time cleared";
  // One item's record; the client is told.
  SetGlobal("I", Ident(p->Bagt().BagItemList().back().get()));
  gate.Clear();
  Lua("setthrowitemly2(P, I, '{\"mon\":\"Wolf\",\"source\":5}')");
  EXPECT_EQ(p->Bagt().BagItemList().back()->extdt.Src().sDropChrName, "Wolf");
  EXPECT_EQ(p->Bagt().BagItemList().back()->extdt.Src().sChrName, "Zed") << "kept";
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
}

TEST_F(LuaGive, LinksDropListsAndUnknownMaps) {
  TPlayObject* p = Hero();
  TUserItem* w = Wear(p, 1, kActSword, 7500001);
  EXPECT_EQ(Call("linkbodyitem(P, 1)"), "1:" + Ident(w));
  EXPECT_EQ(Call("linkbodyitem(P, 2)"), "1:0") << "an empty position";
  EXPECT_EQ(Call("linkbodyitem(P, 151)"), "0:");
  Give(p, Item(kActSingle, 7500002));
  p->setm_CurPickItem(p->Bagt().BagItemList()[0].get());
  Lua("linkpickupitem(P)");
  EXPECT_EQ(p->Getm_LinkPickItem(), p->Bagt().BagItemList()[0].get());
  p->setm_CurPickItem(nullptr);
  p->setm_LinkPickItem(nullptr);
  // A monster's drop list: known names only, durability -1.
  TPlayObject* other = Player("Other", 8, 8);
  SetGlobal("M", LuaIdentText(other->FStru));
  Lua("additemtodroplist(P, M, 'Single|NoSuch|ActSword')");
  ASSERT_EQ(other->Owned().m_ItemList.size(), 2u);
  EXPECT_EQ(other->Owned().m_ItemList[0]->GetDura(), -1);
  // Maps that do not exist: nothing thrown, clearing answers false.
  EXPECT_EQ(Call("clearitemmap('NoMap', 1, 1, 2, '*')"), "1:false");
  EXPECT_EQ(Call("throwitem(P, 'NoMap', 1, 1, 2, 'Single', 3)"), "0:");
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// A map "G" run by a real world thread (number 7), found through a map
// manager: throwitem and clearitemmap hand their work to that thread, which
// places and clears the items; Stop drains its queue before the checks.
class LuaGroundThread : public LuaItemTest {
 protected:
  class LuaOneWorld final : public TEnvirThread {
   public:
    using TEnvirThread::TEnvirThread;
    ~LuaOneWorld() override { Stop(); }
  };
  class LuaOneList final : public IEnvirThreadList {
   public:
    explicit LuaOneList(IEnvirThread& t) : m_t(t) {}
    std::vector<IEnvirThread*> Threads() override { return {&m_t}; }
    IEnvirThread* CreateThread(std::int32_t) override { return &m_t; }

   private:
    IEnvirThread& m_t;
  };
  void SetUp() override {
    LuaItemTest::SetUp();
    world.StartRun();
    maps.SetProgramDir(dir.path());
    maps.SetThreadList(&list);
    SetEnvirMapManager(&maps);
    WriteTestMap(dir, "Map/G.map", OpenMapRows(30, 30));
    g = maps.AddMapInfo("G", "", "G", 7, MakeDefaultMapFlag());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_ehr, &world);
  }
  void TearDown() override {
    world.Stop();
    SetEnvirMapManager(nullptr);
    LuaItemTest::TearDown();
  }
  // Items of a definition on G (after the thread stopped).
  std::int64_t OnG(int idx) {
    std::int64_t n = 0;
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 30; ++y)
        if (TMapCellinfo* c = g->GetMapCellInfo(x, y); c && c->ObjList)
          for (TOSObject* o : *c->ObjList)
            if (o && o->btType == OS_ITEMOBJECT && o->Item()->ItemObj && o->Item()->ItemObj->GetwIndex() == idx) ++n;
    return n;
  }

  TempDir dir;
  LuaOneWorld world{7};
  LuaOneList list{world};
  TMapManager maps;
  TEnvirnoment* g = nullptr;
};

TEST_F(LuaGroundThread, ThrownItemsArePlacedAndClearedByTheMapsThread) {
  TPlayObject* p = Hero();
  EXPECT_EQ(Call("throwitem(P, 'G', 10, 10, 2, 'Single', 3, 0, false, false, true, false)"), "0:");
  EXPECT_EQ(Call("throwitem(P, 'G', 20, 20, 1, 'ActSword', 1, 60, false, false, false, true)"), "0:");
  EXPECT_EQ(Call("throwitem(P, 'G', 20, 20, 1, 'NoSuch', 2)"), "0:");
  EXPECT_EQ(Call("clearitemmap('G', 20, 20, 3, 'ActSword')"), "1:true");
  world.Stop();
  EXPECT_EQ(OnG(kActSingle), 3) << "three separate placements";
  EXPECT_EQ(OnG(kActSword), 0) << "cleared by name on the same thread, after its placement";
  (void)p;
}

TEST_F(LuaGroundThread, PickUpRulesOfAThrow) {
  TPlayObject* p = Hero();
  Lua("throwitem(P, 'G', 5, 5, 0, 'Single', 1, 60, false, true, false, true)");
  Lua("throwitem(P, 'G', 8, 8, 0, 'ActSword', 1, 60, false, false, true, true)");
  world.Stop();
  std::int32_t n = 0;
  TCellItem* a = g->GetItemEx(5, 5, n);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->iDropType, 0) << "must-take ignores the seconds; the account is the only picker";
  EXPECT_EQ(a->sOwner, p->m_sUserID) << "the id the pick-up rule compares";
  TCellItem* b = g->GetItemEx(8, 8, n);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->iDropType, 3) << "60 seconds: nobody before the tick";
  EXPECT_GE(b->dwCanPickUpTick, GetTickCount64() + 50000);
}

TEST_F(LuaGroundThread, ALongNameIsCutOnAWholeCharacter) {
  Hero();
  Call("throwitem(P, 'G', 12, 12, 0, '" + kLuaLongItemName + "', 1, 0, false, false, true, true)");
  world.Stop();
  std::int32_t n = 0;
  TCellItem* c = g->GetItemEx(12, 12, n);
  ASSERT_NE(c, nullptr);
  // 40 bytes of the game's code page: the first 20 characters, whole.
  EXPECT_EQ(c->Name, kLuaLongItemName.substr(0, 20 * 3));
  EXPECT_EQ(Utf8ToGbk(c->Name).size(), 40u);
}

}  // namespace
}  // namespace quarn::test
