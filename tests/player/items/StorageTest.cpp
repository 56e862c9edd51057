// The warehouse: deposits with merging and splitting, take-backs through a
// merchant in range, the capacity, and the countdown of timed items in bag
// and warehouse (each second and at log-on).
#include <nlohmann/json.hpp>

#include "ItemHandKit.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "player/items/PlayStorage.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kGrocer = 77;

class Storage : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallPlayerItemRows();
    TMerchantView v;
    v.sUserID = "grocer";
    v.nIdx = kGrocer;
    v.envir = map.get();
    v.nX = 5;
    v.nY = 5;
    v.wAppr = 12;
    v.boGetback = true;
    host.merchants[&grocer] = v;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nStorageOrgSize = 56;
      c.nServerId = 0;
    });
  }
  static std::string Mi(std::int64_t n) { return "0_" + std::to_string(n); }
  static void Store(TPlayObject* p, std::unique_ptr<TUserItem> it) { p->m_StorageItemList.push_back(std::move(it)); }
  std::vector<int> StoreCounts(TPlayObject* p) {
    std::vector<int> out;
    for (const auto& e : p->m_StorageItemList) out.push_back(e->GetnOverLap());
    return out;
  }
  void Operate(TPlayObject* p, std::int32_t ident, std::int64_t recog, std::int64_t tag, std::int64_t series,
               const std::string& body) {
    TProcessMessage m{};
    m.wIdent = ident;
    m.nParam1 = recog;
    m.nParam3 = tag;
    m.wParam = series;
    m.sMsg = !body.empty() && body[0] == '{' ? body : EncodeString(body);  // as the client sends it
    p->Operate(m);
  }
  FakeNpc grocer{"grocer"};
};

TEST_F(Storage, DepositsMergeIntoLikeStacksAndAppendTheRest) {
  struct Case {
    const char* name;
    std::vector<int> stored;  // stacks of Herb in the warehouse
    int bag;                  // the bag stack
    int saveCnt;
    std::vector<int> after;
    int bagAfter;  // 0: the bag item is gone
    bool ok;       // an OK reply (the item was appended)
    int update;    // Param of the update reply, -1 for none
  };
  const Case cases[] = {
      {"45+40 take 30", {45, 40}, 30, 0, {50, 50, 15}, 0, true, -1},
      {"5 onto 20", {20}, 5, 0, {25}, 0, false, 25},
      {"split 3 of 10", {}, 10, 3, {3}, 7, true, -1},
      {"split 3 of 10 merges", {20}, 10, 3, {23}, 7, false, 23},
      {"count above the stack stores all", {}, 10, 12, {10}, 0, true, -1},
      {"count equal to the stack stores all", {}, 10, 10, {10}, 0, true, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gate.Clear();
    TPlayObject* p = Player("S" + std::to_string(++n));
    std::int64_t mi = 4000000 + n * 100;
    for (int s : c.stored) Store(p, Item(kHerbIdx, ++mi, s));
    Give(p, Item(kHerbIdx, 4500000 + n, c.bag));
    p->ClientStorageItem(kGrocer, "{\"SMakeIndex\":\"" + Mi(4500000 + n) + "\"}", 9, c.saveCnt);
    std::vector<int> got = StoreCounts(p);
    EXPECT_EQ(got, c.after);
    const TUserItem* b = p->Bagt().GetItems(Mi(4500000 + n));
    if (c.bagAfter == 0) {
      EXPECT_EQ(b, nullptr);
    } else {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetnOverLap(), c.bagAfter);
    }
    EXPECT_EQ(Sent(SM_STORAGE_OK_NEW), c.ok ? 1 : 0);
    if (c.ok) {
      const TSentMsg* ok = LastSent(SM_STORAGE_OK_NEW);
      EXPECT_EQ(ok->head.Param, 9);
      EXPECT_EQ(ok->head.Tag, 1);
      EXPECT_EQ(ok->head.Series, c.saveCnt > 0 && c.saveCnt < c.bag ? 1 : 0);
      EXPECT_EQ(p->m_StorageItemList[p->m_StorageItemList.size() - 1]->btWhere, 9);
    }
    EXPECT_EQ(Sent(SM_STORAGE_UPDATE_New), c.update >= 0 ? 1 : 0);
    if (c.update >= 0) {
      const TSentMsg* up = LastSent(SM_STORAGE_UPDATE_New);
      EXPECT_EQ(up->head.Param, c.update);
      const auto j = nlohmann::json::parse(up->body);
      EXPECT_TRUE(j.contains("SMakeIndex1"));
      EXPECT_TRUE(j.contains("SMakeIndex2"));
    }
  }
}

TEST_F(Storage, StacksWithAnotherBindStateNeverMerge) {
  TPlayObject* p = Player();
  auto bound = Item(kHerbIdx, 4000001, 20);
  bound->SetAddValue(1, 2);
  Store(p, std::move(bound));
  Give(p, Item(kHerbIdx, 4000002, 5));
  p->ClientStorageItem(kGrocer, Mi(4000002), 0, 0);
  EXPECT_EQ(StoreCounts(p), (std::vector<int>{20, 5}));
}

TEST_F(Storage, RefusalsAnswerFailOrFullAndMoveNothing) {
  TPlayObject* p = Player();
  Give(p, Item(kNoStoreIdx, 4000001));
  p->ClientStorageItem(kGrocer, Mi(4000001), 3, 0);
  EXPECT_EQ(Sent(SM_MENU_OK), 1);
  const TSentMsg* fail = LastSent(SM_STORAGE_FAIL_NEW);
  ASSERT_NE(fail, nullptr);
  EXPECT_EQ(fail->head.Param, 3);
  EXPECT_EQ(nlohmann::json::parse(fail->body)["SMakeIndex"], Mi(4000001));
  EXPECT_NE(LastSent(SM_SYSMESSAGE), nullptr);
  // The item's own bit 4 of additional value 1 forbids it too.
  auto locked = Item(kSwordIdx, 4000002);
  locked->SetAddValue(1, 4);
  Give(p, std::move(locked));
  p->ClientStorageItem(kGrocer, Mi(4000002), 3, 0);
  EXPECT_EQ(Sent(SM_STORAGE_FAIL_NEW), 2);
  // An unknown merchant or item: nothing at all.
  gate.Clear();
  Give(p, Item(kSwordIdx, 4000003));
  p->ClientStorageItem(kGrocer + 1, Mi(4000003), 3, 0);
  p->ClientStorageItem(kGrocer, Mi(4999999), 3, 0);
  EXPECT_TRUE(gate.Sent().empty());
  // 224 entries are full whatever the computed capacity.
  p->m_SysVal[kSysValStorage] = 1000;
  for (int i = 0; i < MAXSTORAGEITEM; ++i) Store(p, Item(kSwordIdx, 4100000 + i));
  p->ClientStorageItem(kGrocer, Mi(4000003), 4, 0);
  EXPECT_EQ(Sent(SM_STORAGE_FULL_NEW), 1);
  EXPECT_NE(p->Bagt().GetItems(Mi(4000003)), nullptr);
  EXPECT_EQ(p->m_StorageItemList.size(), static_cast<std::size_t>(MAXSTORAGEITEM));
}

TEST_F(Storage, CapacityIsTheBaseAndTheExtraCellsCappedBySettingAndList) {
  TPlayObject* p = Player();
  EXPECT_EQ(p->StorageCapacity(), 56);
  p->m_SysVal[kSysValStorage] = 10;
  EXPECT_EQ(p->StorageCapacity(), 66);
  p->m_SysVal[kSysValStorage] = 500;
  EXPECT_EQ(p->StorageCapacity(), MAXSTORAGEITEM);
  for (int i = 0; i < 66; ++i) Store(p, Item(kSwordIdx, 4100000 + i));
  p->m_SysVal[kSysValStorage] = 10;
  Give(p, Item(kSwordIdx, 4000001));
  p->ClientStorageItem(kGrocer, Mi(4000001), 0, 0);
  EXPECT_EQ(Sent(SM_STORAGE_FULL_NEW), 1);
}

TEST_F(Storage, TakeBackNeedsTheMerchantWithin14CellsButADepositDoesNot) {
  for (int dist : {14, 15}) {
    SCOPED_TRACE(dist);
    gate.Clear();
    TPlayObject* p = Player("D" + std::to_string(dist), 5, 5);
    host.merchants[&grocer].nX = 5 + dist;
    Give(p, Item(kSwordIdx, 4000000 + dist));
    p->ClientStorageItem(kGrocer, Mi(4000000 + dist), 0, 0);
    ASSERT_EQ(p->m_StorageItemList.size(), 1u);  // any distance
    p->ClientTakeBackStorageItem(kGrocer, Mi(4000000 + dist), 0);
    if (dist == 14) {
      EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_OK_NEW), 1);
      EXPECT_TRUE(p->m_StorageItemList.empty());
      EXPECT_NE(p->Bagt().GetItems(Mi(4000000 + dist)), nullptr);
    } else {
      EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_FAIL_NEW), 1);
      EXPECT_EQ(p->m_StorageItemList.size(), 1u);
    }
  }
}

TEST_F(Storage, TakeBackRefusalsAndAScriptOnlyMerchant) {
  TPlayObject* p = Player();
  Store(p, Item(kSwordIdx, 4000001));
  host.merchants[&grocer].boGetback = false;
  p->ClientTakeBackStorageItem(kGrocer, Mi(4000001), 0);
  EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_FAIL_NEW), 1);
  // A merchant with no place and no looks serves from anywhere.
  TMerchantView& v = host.merchants[&grocer];
  v.boGetback = true;
  v.envir = nullptr;
  v.nX = v.nY = v.wAppr = v.nFlag = 0;
  p->ClientTakeBackStorageItem(kGrocer, Mi(4000001), 0);
  EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_OK_NEW), 1);
  // A full bag.
  Store(p, Item(kSwordIdx, 4000002));
  for (int i = 0; i < 45; ++i) Give(p, Item(kSwordIdx, 4100000 + i));
  p->ClientTakeBackStorageItem(kGrocer, Mi(4000002), 0);
  EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_FAIL_NEW), 2);
  EXPECT_EQ(p->m_StorageItemList.size(), 1u);
}

TEST_F(Storage, ASplitTakeBackLeavesTheRestAndAnnouncesIt) {
  TPlayObject* p = Player();
  Store(p, Item(kHerbIdx, 4000001, 30));
  Operate(p, CM_USERTAKEBACKSTORAGEITEM_NEW, kGrocer, 12, 0, "{\"SMakeIndex\":\"0_4000001\"}");
  EXPECT_EQ(StoreCounts(p), (std::vector<int>{18}));
  const TSentMsg* up = LastSent(SM_STORAGE_UPDATE_New);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->head.Param, 18);
  EXPECT_EQ(up->body, "{\"SMakeIndex1\":\"0_4000001\"}");
  ASSERT_EQ(p->Bagt().Count(), 1);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 12);
  EXPECT_NE(p->Bagt().BagItemList()[0]->GetMakeIndex(), 4000001);
  int dec = 0;
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == LOG_StoreDec) {
      ++dec;
      EXPECT_EQ(r.nCount, 12);
    }
  EXPECT_EQ(dec, 1);
  // Through the deposit row: Tag is the position, Series the count.
  Operate(p, CM_USERSTORAGEITEM_NEW, kGrocer, 6, 2, p->Bagt().BagItemList()[0]->MakeIndexEx());
  EXPECT_EQ(StoreCounts(p), (std::vector<int>{20}));
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetnOverLap(), 10);
}

TEST_F(Storage, ASplitTakeBackThatFillsABagStackThenFindsTheBagFullKeepsEachPieceOnce) {
  TPlayObject* p = Player();
  for (int i = 0; i < 44; ++i) Give(p, Item(kSwordIdx, 4100000 + i));
  Give(p, Item(kHerbIdx, 4100100, 45));  // room for 5 more
  Store(p, Item(kHerbIdx, 4000001, 30));
  // The hook before the add takes the bag's last free cell.
  bool given = false;
  host.onGoto = [&](TPlayObject* q, const std::string& label) {
    if (label == "@AddBagBefore" && !given) {
      given = true;
      Give(q, Item(kSwordIdx, 4100200));
    }
  };
  Operate(p, CM_USERTAKEBACKSTORAGEITEM_NEW, kGrocer, 12, 0, "{\"SMakeIndex\":\"0_4000001\"}");
  ASSERT_TRUE(given);
  EXPECT_EQ(Sent(SM_TAKEBACKSTORAGEITEM_FULLBAG_NEW), 1);
  // 5 pieces reached the bag stack, the other 7 stay in the warehouse.
  EXPECT_EQ(p->Bagt().GetItemCount(kHerbIdx, 0, 0), 50);
  EXPECT_EQ(StoreCounts(p), (std::vector<int>{25}));
}

TEST_F(Storage, TimedItemsCountDownEachSecondAndAreResentAt10And60And110) {
  TPlayObject* p = Player();
  auto t = Item(kTimed103Idx, 4000001);
  t->SetAddValue(0, 112);
  t->SetValue(46, 103);
  Store(p, std::move(t));
  std::vector<int> resentAt;
  for (int step = 0; step < 103; ++step) {
    gate.Clear();
    clock.Advance(1000);
    p->RunItemSecond(GetTickCount64());
    if (Sent(SM_UPDATEITEM) > 0) resentAt.push_back(p->m_StorageItemList[0]->GetAddValue(0));
  }
  EXPECT_EQ(resentAt, (std::vector<int>{110, 60, 10}));
  EXPECT_TRUE(p->m_BoStoreCountDown);
  // Running out: "@ItemExpired" with the name, the entry is gone, nothing sent.
  gate.Clear();
  for (int step = 0; step < 10; ++step) {
    clock.Advance(1000);
    p->RunItemSecond(GetTickCount64());
  }
  EXPECT_TRUE(p->m_StorageItemList.empty());
  EXPECT_EQ(Ran("@ItemExpired"), 1);
  EXPECT_EQ(p->m_sExpiredItemName, "Timed103");
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
}

TEST_F(Storage, OnlyKind104AgesWhileOfflineInBagAndWarehouse) {
  TPlayObject* p = Player();
  for (auto [idx, kind, mi] : {std::tuple{kTimed103Idx, 103, 4000001}, std::tuple{kTimed104Idx, 104, 4000002}}) {
    auto s = Item(idx, mi);
    s->SetAddValue(0, 3600);
    s->SetValue(46, kind);
    Store(p, std::move(s));
    auto b = Item(idx, mi + 10);
    b->SetAddValue(0, 3600);
    b->SetValue(46, kind);
    Give(p, std::move(b));
  }
  p->m_dLastLogOut = UnixToLocalDateTime(GetUnixTime() - 600);
  p->ItemsLogonCountDown();
  EXPECT_EQ(p->m_StorageItemList.Find(Mi(4000001), 4000001)->GetAddValue(0), 3600);
  EXPECT_NEAR(p->m_StorageItemList.Find(Mi(4000002), 4000002)->GetAddValue(0), 3000, 2);
  EXPECT_EQ(p->Bagt().GetItems(Mi(4000011))->GetAddValue(0), 3600);
  EXPECT_NEAR(p->Bagt().GetItems(Mi(4000012))->GetAddValue(0), 3000, 2);
  // Away longer than the lifetime: kind 104 expires at log-on.
  p->m_dLastLogOut = UnixToLocalDateTime(GetUnixTime() - 7200);
  p->ItemsLogonCountDown();
  EXPECT_EQ(p->m_StorageItemList.size(), 1u);
  EXPECT_EQ(p->Bagt().GetItems(Mi(4000012)), nullptr);
  EXPECT_EQ(Ran("@ItemExpired"), 2);
}

TEST_F(Storage, TheBagsTimedItemsCountDownInTheSecondStep) {
  TPlayObject* p = Player();
  auto b = Item(kTimed103Idx, 4000001);
  b->SetAddValue(0, 3);
  b->SetValue(46, 103);
  Give(p, std::move(b));
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1000);
    p->RunItemSecond(GetTickCount64());
  }
  EXPECT_EQ(p->Bagt().Count(), 0);
  EXPECT_EQ(Ran("@ItemExpired"), 1);
}

// The one-second pass keeps the remaining times aside and writes them to the
// items only when needed; second by second it sends, expires and leaves
// exactly what counting every item down each second does, through a
// take-back (the bag gets the current time), an item stored directly and a
// save in between.
TEST_F(Storage, TheOneSecondPassMatchesCountingEveryItemEachSecond) {
  struct Entry {
    int idx, kind, left, dura;
  };
  const std::vector<Entry> entries = {
      {kTimed104Idx, 104, 1, 1000},   // runs out in the first second
      {kTimed103Idx, 103, 12, 1000},  // resent at 10, runs out at 12 s
      {kTimed104Idx, 104, 61, 1000},  // resent at 60 and 10
      {kTimed103Idx, 103, 3, 1000},   // runs out mid-list
      {kTimed103Idx, 104, 30, 1000},  // value 46 is not its kind: not timed
      {kSwordIdx, 0, 30, 1000},       // not timed
      {kTimed103Idx, 103, 25, 0},     // no durability: skipped
      {kTimed104Idx, 104, 140, 1000}, // resent at 110, 60, 10
      {kTimed103Idx, 103, 75, 1000},  // taken back at 20 s
  };
  struct Trace {
    std::vector<std::string> sent;  // per second: the update records sent
    std::vector<std::string> values;
    std::int32_t bagValue = 0;
    int expired = 0;
  };
  auto run = [&](const std::string& name, bool byPass) {
    TPlayObject* p = Player(name);
    std::int64_t mi = 5000000;  // the same make indexes: the records sent compare whole
    for (const Entry& e : entries) {
      auto it = Item(e.idx, ++mi);
      it->SetAddValue(0, e.left);
      if (e.kind) it->SetValue(46, e.kind);
      it->SetDura(e.dura);
      Store(p, std::move(it));
    }
    p->m_BoStoreCountDown = true;
    Trace t;
    const int expiredBefore = Ran("@ItemExpired");
    auto values = [&] {
      std::string v;
      for (const auto& e : p->m_StorageItemList) v += std::to_string(e->GetAddValue(0)) + ",";
      return v;
    };
    for (int second = 1; second <= 150; ++second) {
      gate.Clear();
      clock.Advance(1000);
      if (byPass)
        p->RunItemSecond(GetTickCount64());
      else
        p->StorageItemCountDown(1, false);
      std::string sent;
      for (const TSentMsg& m : gate.Sent())
        if (m.head.Ident == SM_UPDATEITEM) sent += m.body + ";";
      t.sent.push_back(std::to_string(second) + ":" + sent);
      if (second == 20) {
        Operate(p, CM_USERTAKEBACKSTORAGEITEM_NEW, kGrocer, 0, 0, "{\"SMakeIndex\":\"0_" + std::to_string(mi) + "\"}");
        EXPECT_EQ(p->Bagt().Count(), 1);
        if (p->Bagt().Count() == 1) t.bagValue = p->Bagt().BagItemList()[0]->GetAddValue(0);
        p->Bagt().Clear();  // only the warehouse is compared
      }
      if (second == 40) {  // straight into the list, as a handed item that found no room
        auto it = Item(kTimed104Idx, ++mi);
        it->SetAddValue(0, 33);
        it->SetValue(46, 104);
        Store(p, std::move(it));
      }
      if (second == 70) {  // a save lends the list out and takes it back
        THumDataInfo d;
        EXPECT_TRUE(p->MakeSaveRcd(d));
      }
      if (second % 9 == 0) {
        if (byPass) p->SettleStorageCountDown();
        t.values.push_back(std::to_string(second) + ":" + values());
      }
    }
    t.expired = Ran("@ItemExpired") - expiredBefore;
    return t;
  };
  const Trace pass = run("ByPass", true);
  const Trace each = run("ByEach", false);
  EXPECT_EQ(pass.sent, each.sent);
  EXPECT_EQ(pass.values, each.values);
  EXPECT_EQ(pass.bagValue, each.bagValue);
  EXPECT_EQ(pass.bagValue, 75 - 20);
  EXPECT_EQ(pass.expired, each.expired);
  EXPECT_EQ(pass.expired, 6);  // 1, 3, 12, the stored 33, 61, 140
}

}  // namespace
}  // namespace quarn::test
