// The bag: the death drop on a real map, grants by definition index with
// boxes and a full bag, upgrade materials and mining.
#include "BagTestKit.h"

#include "engine/mail/MailSender.h"
#include "foundation/records/MapItem.h"
#include "items/mining/PileStoneMgr.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapFile.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class DropThread : public TEnvirThread {
 public:
  using TEnvirThread::TEnvirThread;
  using TEnvirThread::OnBegin;
  using TEnvirThread::OnEnd;
};

// A ground item that carries its instance, as the ground drop lays it down.
class DropGroundItem : public TCellItem {
 public:
  std::unique_ptr<TUserItem> ItemObj;
};

class BagDrop : public BagTest {
 protected:
  void SetUp() override {
    BagTest::SetUp();
    TMapFileData d;
    std::string err;
    ParseMapFile(MapFileBytes(OpenMapRows(20, 20)), d, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "D";
    map->sMapFileName = "D";
    map->LoadCells(d);
    t.OnBegin();
    t.AddMap(map.get());
  }
  void TearDown() override {
    t.OnEnd();
    BagTest::TearDown();
  }
  // The owner's ground drop through the world thread.
  void OnGround(BagOwnerDouble& o) {
    o.m_PEnvir = map.get();
    o.m_nCurrX = 10;
    o.m_nCurrY = 10;
    o.ground = [this, &o](const TUserItem& item, int range) {
      auto g = std::make_unique<DropGroundItem>();
      g->Name = ItemManager()->GetStdItemName(item.GetwIndex());
      g->nID = item.GetMakeIndex();
      g->Count = item.GetnOverLap();
      item.CloneTo(g->ItemObj);
      const std::int64_t id = g->nID;
      t.AddItemToMap(map.get(), o.m_nCurrX, o.m_nCurrY, range, std::move(g), "", 1);
      for (int dx = -range; dx <= range; ++dx)
        for (int dy = -range; dy <= range; ++dy)
          if (map->GetItem(o.m_nCurrX + dx, o.m_nCurrY + dy, id)) return true;
      return false;
    };
  }
  int GroundCount(int x0 = 5, int x1 = 15) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = x0; y <= x1; ++y) {
        std::int32_t c = 0;
        if (map->GetItemEx(x, y, c)) n += c;
      }
    return n;
  }
  void Rates(int bagRate, int maxDrop = 999) {
    g_DataConfig.Modify([=](TGameConfig& c) {
      for (auto& r : c.arrHumDrop) {
        r.nEquipQualityLow = 0;
        r.nEquipQualityHigh = 100;
        r.nBagQualityDropRate = bagRate;
        r.nBagQualityDropRedRate = bagRate;
      }
      c.nHumBagMaxDropCount = maxDrop;
    });
  }
  void TearRates() { Rates(0, 999); }

  DropThread t{0};
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(BagDrop, RuleItemsCapAndChanceFromTheSeededSource) {
  Rates(0, 999);
  BagOwnerDouble o;
  OnGround(o);
  o.Put(kNoDrop);
  o.Put(kMustDrop);
  o.Put(kVanish, 0, 0);
  o.Put(kPotion, 1, 0x20);  // bind bit 0x20: never
  std::vector<std::pair<std::string, std::string>> del;
  o.bag.DropItem(nullptr, false, del, false);
  ASSERT_EQ(del.size(), 1u);  // chance 0: property 7 drops all the same
  EXPECT_EQ(del[0].first, "必掉");
  EXPECT_EQ(o.bag.Count(), 3);
  EXPECT_EQ(GroundCount(), 1);

  Rates(1000000);  // every roll drops
  std::vector<std::pair<std::string, std::string>> del2;
  o.bag.DropItem(nullptr, false, del2, false);
  EXPECT_EQ(o.bag.Count(), 2);  // property 14 and bit 0x20 stay
  EXPECT_TRUE(del2.empty());    // the vanished one is not listed
  EXPECT_EQ(GroundCount(), 1);
  EXPECT_EQ(o.dieDrops, (std::vector<std::string>{"消失*1"}));
  bool vanishLogged = false;
  for (auto& r : log.recs) vanishLogged |= r.sReason == "死亡IR_DIEDROPHIDE消失";
  EXPECT_TRUE(vanishLogged);

  // The cap: two items reach the drop step, the rest is not looked at.
  BagOwnerDouble c;
  OnGround(c);
  for (int i = 0; i < 5; ++i) c.Put(kAmulet);
  Rates(1000000, 2);
  std::vector<std::pair<std::string, std::string>> del3;
  c.bag.DropItem(nullptr, false, del3, false);
  EXPECT_EQ(c.bag.Count(), 3);

  // Chance: rate 500 is 5 % without a killer; 6 % with a 20-point edge.
  Rates(500);
  BagOwnerDouble killer;
  killer.Abil().m_nBZRate = 30;
  BagOwnerDouble v;
  v.Abil().m_nUnBZRate = 10;
  OnGround(v);
  GameRandomize(7);
  int dropped = 0;
  for (int i = 0; i < 4000; ++i) {
    v.Put(kAmulet);
    std::vector<std::pair<std::string, std::string>> d;
    v.bag.DropItem(&killer, false, d, true);  // the map's vanish flag: nothing on the ground
    dropped += static_cast<int>(d.size());
    v.bag.Clear();
  }
  EXPECT_GT(dropped, 4000 * 5 / 100);
  EXPECT_LT(dropped, 4000 * 7 / 100);
  TearRates();
}

TEST_F(BagDrop, StackSplitsRemaindersAndAFailedGroundDrop) {
  Rates(1000000);
  BagOwnerDouble o;
  OnGround(o);
  TUserItem* s = o.Put(kStack20, 10);
  const std::string mi = s->GetsMakeIndex();
  const std::int64_t entryMakeIndex = s->GetMakeIndex();
  const std::string entryObject = s->FStru.ToAnsiString();
  std::vector<std::pair<std::string, std::string>> del;
  {
    // 4 of the 10 pieces fall (the draw of the dropped count), whatever the
    // generator's state: the test does not lean on the tests before it.
    struct ScriptedDraws {
      ScriptedDraws() { SetGameRandomDraws([](std::int32_t n) { return n == 10 ? 3 : -1; }); }
      ~ScriptedDraws() { SetGameRandomDraws({}); }
    } draws;
    o.bag.DropItem(nullptr, false, del, false);
  }
  ASSERT_EQ(del.size(), 1u);
  ASSERT_EQ(o.bag.Count(), 1);
  TUserItem* rest = o.bag.GetItemByIndex(0);
  EXPECT_NE(rest->GetsMakeIndex(), mi);  // a new make index
  // The split's record: the entry's make index, the new instance's count,
  // text make index and text.
  const TItemLogRec* split = nullptr;
  for (const TItemLogRec& r : log.recs)
    if (r.nIdent == LOG_Split) split = &r;
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->nMakeIndex, entryMakeIndex);
  EXPECT_EQ(split->nCount, rest->GetnOverLap());
  EXPECT_EQ(split->sReason, "拆分出物品ID为 " + std::to_string(rest->GetMakeIndex()));
  EXPECT_EQ(split->sMakeIndex, rest->GetsMakeIndex());
  EXPECT_EQ(split->sItemText, UserItemAsString(rest, true));
  std::int32_t c = 0;
  TCellItem* g = nullptr;
  for (int x = 8; x <= 12 && !g; ++x)
    for (int y = 8; y <= 12 && !g; ++y) g = map->GetItemEx(x, y, c);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Count + rest->GetnOverLap(), 10);
  EXPECT_EQ(o.client.back(), "add:" + rest->GetsMakeIndex());
  // The front hooks and "@AddBag" get the instance as scripts take an item
  // object: its identity.
  int fronts = 0;
  for (const std::string& c : o.calls)
    if (c.rfind("@dropitemfront", 0) == 0) {
      ++fronts;
      EXPECT_EQ(c.find("|" + entryObject + "|"), c.find('|')) << c;
    }
  EXPECT_EQ(fronts, 2);
  EXPECT_EQ(o.calls.back(), "@AddBag|" + rest->FStru.ToAnsiString());

  // The ground refuses and the bag is full: the stack keeps its dropped
  // pieces, the rest lies... nowhere, so it stays in the bag: never lost.
  BagOwnerDouble f;
  f.advBagSize = 1;
  f.ground = [](const TUserItem&, int) { return false; };
  f.Put(kStack20, 10);
  std::vector<std::pair<std::string, std::string>> del2;
  f.bag.DropItem(nullptr, false, del2, false);
  EXPECT_TRUE(del2.empty());
  EXPECT_EQ(f.bag.GetItemCount(kStack20, 0, 0), 10);

  // Drop-all of a red owner: the whole stack, no split; a stop from the
  // index label keeps the item and ends the pass.
  BagOwnerDouble red;
  OnGround(red);
  red.Abil().m_nPkPoint = 300;
  red.Put(kAmulet);
  red.Put(kStack20, 10);
  red.stopLabels.insert("@dropitemfront101");
  std::vector<std::pair<std::string, std::string>> del3;
  red.bag.DropItem(nullptr, true, del3, false);
  ASSERT_EQ(del3.size(), 1u);
  EXPECT_EQ(red.bag.Count(), 1);
  EXPECT_EQ(red.bag.GetItemByIndex(0)->GetwIndex(), kAmulet);

  Kuafu(true);
  BagOwnerDouble k;
  OnGround(k);
  k.Put(kMustDrop);
  k.Put(kOffDrop);
  std::vector<std::pair<std::string, std::string>> del4;
  k.bag.DropItem(nullptr, true, del4, false);
  k.bag.DropItemOfOffLine();
  EXPECT_EQ(k.bag.Count(), 2);
  Kuafu(false);
  k.bag.DropItemOfOffLine();
  EXPECT_EQ(k.bag.Count(), 1);
  TearRates();
}

class BagGrant : public BagDrop {};

TEST_F(BagGrant, StacksBoxesCurrencyAndLogs) {
  BagOwnerDouble o;
  o.bag.AddIndexItem(kStack20, 45, 0, ditSys);
  EXPECT_EQ(o.Counts(), (std::vector<int>{20, 20, 5}));
  EXPECT_EQ(log.Reasons(), (std::vector<std::string>{"AddIndexItem:20", "AddIndexItem:20", "AddIndexItem:5"}));
  o.bag.AddIndexItem(kAmulet, 3, 2, ditSys);
  EXPECT_EQ(o.bag.GetItemCount(kAmulet, 0, 2), 3);

  BagOwnerDouble b;
  b.bag.AddIndexItem(kBox, 1, 0, ditNpc);
  EXPECT_EQ(b.bag.GetItemCount(kPotion, 0, 0), 3);
  EXPECT_EQ(b.money, (std::vector<std::string>{"7+500:解包"}));
  EXPECT_EQ(b.bag.GetItemCount(kStack20, 0, 2), 25);  // the inner box, bind from its roll
  EXPECT_EQ(b.bag.GetItemCount(kBox, 0, 0), 0);

  // A box holding itself stops at the depth cap.
  BagOwnerDouble d;
  d.advBagSize = 100;
  d.bag.AddIndexItem(kDeepBox, 1, 0, ditSys);
  EXPECT_EQ(d.bag.GetItemCount(kPotion, 0, 0), 8);

  BagOwnerDouble j;
  j.bag.AddIndexItem(kJuLing, 1, 0, ditSys);
  EXPECT_EQ(j.bag.GetItemByIndex(0)->GetDura(), 1);
  EXPECT_EQ(j.bag.GetItemByIndex(0)->DuraMax, 1000000);

  // Bad input: nothing changes.
  BagOwnerDouble bad;
  bad.bag.AddIndexItem(9999, 1, 0, ditSys);
  bad.bag.AddIndexItem(kPotion, 0, 0, ditSys);
  bad.bag.AddIndexItem(kPotion, 100000, 0, ditSys);
  EXPECT_EQ(bad.bag.Count(), 0);
}

// A box's entries without a count (its fixed items, a random entry with no
// count field) give one piece in every opening.
TEST_F(BagGrant, ABoxsEntriesWithoutACountGiveOnePieceAnOpening) {
  struct Case {
    int box, openings, potions, stack20;
  } cases[] = {{kFixedBox, 1, 1, 1}, {kFixedBox, 3, 3, 3}, {kMixedBox, 2, 2, 4}, {kNoCountBox, 2, 2, 0},
               {kBoxOfBoxes, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box) + " x" + std::to_string(c.openings));
    BagOwnerDouble o;
    o.bag.AddIndexItem(c.box, c.openings, 0, ditSys);
    EXPECT_EQ(o.bag.GetItemCount(kPotion, 0, 0), c.potions);
    EXPECT_EQ(o.bag.GetItemCount(kStack20, 0, 0), c.stack20);
    EXPECT_EQ(o.bag.GetItemCount(c.box, 0, 0), 0);
  }
}

TEST_F(BagGrant, AFullBagMailsWhenAllowedElseTheFeet) {
  std::vector<std::string> stored;
  TMailLinks links;
  links.NotifyOnline = [](const std::string&) { return false; };
  links.StoreMail = [&](std::unique_ptr<TMailInfo> m) { stored.push_back(m->sUserID + ":" + m->sItem); };
  links.KuafuServer = [] { return 0; };
  TMailSender sender(links);
  SetBagMailSender(&sender);
  g_DataConfig.Modify([](TGameConfig& c) { c.boBagAddSendMail = true; });
  BagOwnerDouble o;
  o.advBagSize = 1;
  o.Put(kAmulet);
  o.bag.AddIndexItem(kPotion, 3, 0, ditSys);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find("\"Count\":3"), std::string::npos);
  EXPECT_EQ(stored[0].rfind("acc1:", 0), 0u);
  // An owner whose record sends it as its own move gets the mail; the
  // sender is not asked.
  std::vector<std::string> own;
  o.ownMails = &own;
  o.bag.AddIndexItem(kPotion, 2, 0, ditSys);
  EXPECT_EQ(stored.size(), 1u);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_NE(own[0].find("\"Count\":2"), std::string::npos);
  o.ownMails = nullptr;

  g_DataConfig.Modify([](TGameConfig& c) { c.boBagAddSendMail = false; });
  OnGround(o);
  o.bag.AddIndexItem(kPotion, 2, 0, ditSys);
  EXPECT_EQ(stored.size(), 1u);
  EXPECT_EQ(GroundCount(), 1);  // one stack of two at the owner's feet
  SetBagMailSender(nullptr);
}

TEST_F(BagGrant, UpgradeMaterialSums) {
  BagOwnerDouble o;
  TUserItem* four = o.Put(kOre, 4);
  o.Put(kOre, 2);
  TUserItem* r1 = o.Put(kRing);
  TUserItem* r2 = o.Put(kNecklace, 0, 0, 5);  // in an item box: used too
  TUserItem* r3 = o.Put(kBracelet);
  r3->SetDura(999);
  TUserItem* unknown = o.Put(kRing);
  unknown->SetwIndex(9999);  // no definition: skipped and logged, kept
  TUserItem* traded = o.Put(kRing, 0, 0, kBagWhereDeal);
  const std::string tradedMi = traded->GetsMakeIndex();
  for (auto& p : o.bag.BagItemList())
    if (p->GetwIndex() == kOre) p->SetDura(9000);
  std::uint8_t dc = 0, sc = 0, mc = 0;
  std::int32_t dura = 0;
  std::uint16_t q = 0;
  CaptureLog capture;
  o.bag.TakeUpgradeMaterials(0, "黑铁矿", "3", "0", "0", dc, sc, mc, dura, q);
  EXPECT_TRUE(capture.Contains("item 9999 has no definition", TLogChannel::Script));
  EXPECT_EQ(four->GetnOverLap(), 3);  // one piece from the earlier stack
  EXPECT_EQ(dura, 8);  // three pieces of 9: n + sum / 5 = 3 + 5.4
  // DC: ring (1,2), necklace (2,3), bracelet (0,1 halved to 0): (3 + 5) div 3.
  EXPECT_EQ(dc, 2);
  EXPECT_EQ(q, 5 + 3);
  EXPECT_NE(o.bag.GetOkBoxItems(tradedMi, kBagWhereDeal), nullptr);  // the trade window is never used
  EXPECT_EQ(o.bag.Count(), 3);  // the reduced ore stack, the unknown entry, the traded ring
  (void)r1;
  (void)r2;

  std::uint8_t d2 = 0, s2 = 0, m2 = 0;
  std::int32_t du2 = 0;
  std::uint16_t q2 = 0;
  o.bag.TakeUpgradeMaterials(2, "黑铁矿", "0", "0", "12", d2, s2, m2, du2, q2);
  EXPECT_EQ(du2, 36);
  EXPECT_EQ(o.bag.GetItemCount(kOre, 0, 0), 0);
}

TEST_F(BagGrant, MiningRollsRestsAndHeaps) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMakeMineHitRate = 1;
    c.nMakeMineRate = 1;
    c.nMakeMineNum = 3;
    c.nMakeMineCDTime = 10;
    c.nGoldStoneMin = 0;
    c.nGoldStoneMax = 5;
    c.nSilverStoneMin = 6;
    c.nSilverStoneMax = 20;
    c.nSteelStoneMin = 21;
    c.nSteelStoneMax = 40;
    c.nBlackStoneMin = 41;
    c.nBlackStoneMax = 60;
    c.nMINE2StoneRate_1 = 50;
    c.nMINE2StoneRate_2 = 30;
    c.nMINE2StoneRate_3 = 15;
    c.sBlackStone = "黑铁矿";
    c.sCopperStone = "黑铁矿";
  });
  EXPECT_EQ(TPileStoneMgr::MineOreName(0), g_DataConfig->sGoldStone);
  EXPECT_EQ(TPileStoneMgr::MineOreName(20), g_DataConfig->sSilverStone);
  EXPECT_EQ(TPileStoneMgr::MineOreName(60), "黑铁矿");
  EXPECT_EQ(TPileStoneMgr::MineOreName(300), g_DataConfig->sCopperStone);
  EXPECT_EQ(TPileStoneMgr::Mine2OreName(79), g_DataConfig->sMINE2Stone_2);
  EXPECT_EQ(TPileStoneMgr::Mine2OreName(95), g_DataConfig->sMINE2Stone_4);

  g_DataConfig.Modify([](TGameConfig& c) { c.sGoldStone = c.sSilverStone = c.sSteelStone = "黑铁矿"; });
  TPileStoneMgr mine;
  BagOwnerDouble o;
  o.m_PEnvir = map.get();
  o.m_nCurrX = 4;
  o.m_nCurrY = 4;
  EXPECT_FALSE(mine.PileStones(o, o.bag, 0, 0));  // no mine flags
  map->Flag.boMINE = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(mine.PileStones(o, o.bag, 0, 0));
  EXPECT_EQ(o.bag.GetItemCount(kOre, 0, 0), 3);
  EXPECT_FALSE(mine.PileStones(o, o.bag, 0, 0) && o.bag.GetItemCount(kOre, 0, 0) > 3);
  EXPECT_EQ(o.bag.GetItemCount(kOre, 0, 0), 3);  // the spot rests
  for (int i = 0; i < 5; ++i) mine.PileStones(o, o.bag, 0, 0);
  auto* pile = dynamic_cast<TPileStones*>(map->GetEvent(4, 4));
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(pile->m_nEventParam, 5);  // the heap stops at stage 5
  clock.Advance(10001);
  mine.Run();
  EXPECT_EQ(mine.NodeCount(), 0u);
  EXPECT_TRUE(mine.PileStones(o, o.bag, 0, 0));
  EXPECT_EQ(o.bag.GetItemCount(kOre, 0, 0), 4);
  map->Flag.boMINE = false;

}

}  // namespace
}  // namespace quarn::test
