/*
 * Builds the world the item tests run in and gives them helpers to act on it and observe it. SetUp
 * fills an item table, lets the subclass add to it, publishes it, then installs the mail sender,
 * the script host, the map and the configuration. A test then makes players and items, calls a
 * handler, and checks messages, script labels, logs or mails. Several global pointers refer to
 * members of the fixture, so they must be withdrawn before it is destroyed.
 */
#pragma once
// A player on an open 20 x 20 map with a published item table, a function
// NPC whose labels are recorded (and can veto), the drop definitions, a
// mail sender with a recording store and recording item and gold logs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../PlayerTestKit.h"
#include "engine/mail/MailList.h"
#include "engine/mail/MailSender.h"
#include "foundation/records/MapItem.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/items/PlayItemUtil.h"
#include "world/DeathTestKit.h"

namespace quarn::test {

// Definitions of the table.
constexpr int kGoldIdx = 1, kIngotIdx = 2, kBindGoldIdx = 4, kExpIdx = 6, kLinkedIdx = 7, kLinkTargetIdx = 8;
constexpr int kIdx100 = 100;
constexpr int kSwordIdx = 3001, kPotionIdx = 3002, kTimed106Idx = 3003, kTimed105Idx = 3004, kNoPickIdx = 3005,
              kVanishIdx = 3006, kNoDropIdx = 3007, kCheapIdx = 3008, kBead50Idx = 3009, kBead20Idx = 3010;
// Stacks of 50, timed kinds 103 and 104 (60 minutes), an item the warehouse refuses.
constexpr int kHerbIdx = 3011, kTimed103Idx = 3012, kTimed104Idx = 3013, kNoStoreIdx = 3014;

// Registers itself as both global logs for exactly as long as it lives. Keep one at a time: a
// second would take over the registration, and whichever is destroyed first clears it for both.
// Records are stored as copies.
class RecordingItemLog final : public IItemLog, public IGoldLog {
 public:
  RecordingItemLog() {
    SetItemLog(this);
    SetGoldLog(this);
  }
  ~RecordingItemLog() override {
    SetItemLog(nullptr);
    SetGoldLog(nullptr);
  }
  void ItemUse(const TItemLogRec& rec) override { items.push_back(rec); }
  void GoldUse(const TGoldLogRec& rec) override { gold.push_back(rec); }
  std::vector<TItemLogRec> items;
  std::vector<TGoldLogRec> gold;
};

class ItemHandTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The item rows the player's messages reach (the start-up installs them
    // with the player core), whichever test of the program runs first.
    InstallPlayerItemRows();
    auto t = std::make_unique<TItemTables>();
    // Captures the table pointer by reference, so it may be called only until Publish moves the
    // table away.
    auto def = [&](int idx, const std::string& name, int stdMode, int overLap) -> TItem& {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = name;
      d->StdMode = static_cast<std::uint16_t>(stdMode);
      d->nOverLap = overLap;
      d->Weight = 1;
      d->Price = 1000;
      // Taken before the move; the object stays at its address when the list becomes its owner, so
      // callers can go on setting fields.
      TItem& r = *d;
      t->m_ItemList.add(std::move(d));
      // The death kit gets only index, name and mode; fields set later through the reference do
      // not reach it.
      death.Def(idx, name, static_cast<std::uint16_t>(stdMode));
      return r;
    };
    def(kGoldIdx, "金币", 41, 0);
    def(kIngotIdx, "元宝", 41, 0);
    def(kBindGoldIdx, "绑定金币", 41, 0);
    def(kExpIdx, "经验", 41, 0);
    def(kLinkedIdx, "点券", 41, 0).nBindIdx = kLinkTargetIdx;
    def(kLinkTargetIdx, "积分", 41, 0);
    def(kIdx100, "百", 41, 0);
    def(kSwordIdx, "Sword", 5, 0);
    def(kPotionIdx, "Potion", 0, 10).btRecordLog = 1;
    TItem& t106 = def(kTimed106Idx, "Timed106", 0, 0);
    t106.Need = 106;
    t106.NeedLevel = 1000;  // long past
    TItem& t105 = def(kTimed105Idx, "Timed105", 0, 0);
    t105.Need = 105;
    t105.NeedLevel = 10;
    def(kNoPickIdx, "NoPick", 0, 0).Article = "16";
    TItem& v = def(kVanishIdx, "Vanish", 0, 10);
    v.Article = "18";
    v.btRecordLog = 1;
    def(kNoDropIdx, "NoDrop", 0, 0).Article = "1";
    def(kCheapIdx, "Cheap", 0, 0).Price = 1;
    def(kBead50Idx, "Bead50", 49, 0).Shape = 50;
    def(kBead20Idx, "Bead20", 49, 0).Shape = 20;
    def(kHerbIdx, "Herb", 0, 50).btRecordLog = 1;
    for (auto [idx, need] : {std::pair{kTimed103Idx, 103}, std::pair{kTimed104Idx, 104}}) {
      TItem& d = def(idx, "Timed" + std::to_string(need), 0, 0);
      d.Need = static_cast<std::uint32_t>(need);
      d.NeedLevel = 60;
    }
    def(kNoStoreIdx, "NoStore", 0, 0).Article = "6";
    // Comes after the common definitions and before publishing, so a subclass needs indexes of its
    // own, such as 3201 and up in the box tests.
    ExtraDefs(def);
    ExtraTables(*t);
    TBindMoney g;
    g.btGroupId = 3;
    // Each value packs a number into the high 16 bits and the item index into the low 16: (1 <<
    // 16) | 4 = 65540 is number 1 with the bound gold.
    g.ArrBindItem = {(1u << 16) | kBindGoldIdx, (2u << 16) | kIngotIdx, (3u << 16) | kGoldIdx};
    t->m_BindMoneyList.push_back(g);
    for (int id : {kGoldIdx, kIngotIdx, kBindGoldIdx}) {
      TSysMoney m;
      m.nID = id;
      t->SysMoneyList.push_back(m);
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    auto list = std::make_shared<TMailList>();
    auto c = std::make_unique<TMailConfig>();
    c->nID = 310;
    c->sSendName = "system";
    c->sLable = "bag full";
    c->sMemo = "your item";
    list->Add(std::move(c));
    mail.SetMailList(list);
    SetBagMailSender(&mail);
    host.function = &fn;
    // A test that assigns its own onGoto loses the vetoes. Ran keeps working, since it reads
    // host.gotos and not this handler.
    host.onGoto = [this](TPlayObject* p, const std::string& label) {
      if (vetoes.count(label)) p->SetStopFlag(true);
    };
    map = MakeOpenMap(20, 20, "T");
    // Changes the configuration shared by the whole program; TearDown puts it back to the
    // defaults.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nBagOrgSize = 46;
      c.dwFloorItemCanPickUpTime = 60000;
      c.dwNoOwnerPickUpTime = 10000;
      c.boPickTimeHint = true;
      c.boBindGold = true;
      c.nGoldNumMax = 2'000'000'000;
      c.boBagAddSendMail = false;
      c.boMapEvent = false;
      c.boControlDropItem = false;
      c.boInSafeDisableDrop = false;
    });
  }
  // More definitions of a test's own (before the table is published).
  virtual void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>&) {}
  // More of the tables (boxes ...), before they are published.
  virtual void ExtraTables(TItemTables&) {}
  // Players hold a raw pointer to the map, so they go first. The global pointers are cleared while
  // the mail sender and the manager still exist. The configuration returns to a
  // default-constructed one, not to what it was before SetUp.
  void TearDown() override {
    players.clear();
    map.reset();
    SetBagMailSender(nullptr);
    SetItemManager(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig{}; });
    PlayerTest::TearDown();
  }

  // The account is "acc_" plus the name, which is how look-ups by account find the player. Players
  // made without coordinates all stand on (5, 5).
  TPlayObject* Player(const std::string& name = "Hero1", int x = 5, int y = 5) {
    TPlayObject* p = MakePlayer(name);
    p->m_sAccount = "acc_" + name;
    p->m_PEnvir = map.get();
    p->m_sMapName = "T";
    p->m_nCurrX = x;
    p->m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, p, 0);
    p->Abil().m_WAbil.MaxWeight = 1000;
    return p;
  }
  // The make index reads back as text with a "0_" prefix: 7100001 becomes "0_7100001", the form
  // client requests use. The count matters for stacking items only and stays 0 for others.
  static std::unique_ptr<TUserItem> Item(int idx, std::int64_t makeIndex, int count = 0) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->ResetMakeIndex(makeIndex, 0);
    it->SetnOverLap(count);
    it->DuraMax = 1000;
    it->SetDura(1000);
    return it;
  }
  // Puts an item straight into the bag (no hooks, no messages).
  static void Give(TPlayObject* p, std::unique_ptr<TUserItem> it) { ASSERT_TRUE(p->Bagt().AddItemEx(it)); }
  // A ground item on (x, y).
  TCellItem* Ground(int x, int y, std::unique_ptr<TUserItem> it, const std::string& name = "Sword") {
    auto mi = std::make_unique<TCellItem>();
    mi->Name = name;
    // Ids start at 901 and rise with each ground item of the test.
    mi->nID = ++nextGroundId;
    mi->Count = 1;
    mi->ItemObj = std::move(it);
    mi->dwCanPickUpTick = GetTickCount64();
    mi->MapCellX = static_cast<std::uint16_t>(x);
    mi->MapCellY = static_cast<std::uint16_t>(y);
    TCellItem* raw = mi.get();
    // The map keeps the raw pointer it is given, so the unique_ptr has to let go afterwards or it
    // would delete an item still lying in the cell.
    EXPECT_EQ(map->AddToMap(x, y, OS_ITEMOBJECT, raw, 0), raw);
    mi.release();
    return raw;
  }
  // Gold has no item object: ItemObj stays null and the amount replaces the Count of 1 that Ground
  // sets.
  TCellItem* GoldPile(int x, int y, int amount) {
    TCellItem* g = Ground(x, y, nullptr, "金币");
    g->Count = amount;
    return g;
  }
  // Counts messages to all players together, since they share one gate; clear the gate to start
  // afresh.
  int Sent(std::int32_t ident) {
    int n = 0;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) ++n;
    return n;
  }
  // Returns a pointer to one static copy, so it survives a change of the gate's list, but the next
  // successful call overwrites what it points to. Finish with one message before asking for
  // another, or copy it. Null when no such message was sent.
  const TSentMsg* LastSent(std::int32_t ident) {
    static TSentMsg keep;
    bool found = false;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) {
        keep = m;
        found = true;
      }
    return found ? &keep : nullptr;
  }
  // Matches the whole label, including any number at its end, and counts from the start of the
  // test.
  int Ran(const std::string& label) const {
    int n = 0;
    for (const std::string& g : host.gotos)
      if (g == label) ++n;
    return n;
  }

  FakeDeathWorld death;
  TItemMagange mgr;
  FakeScriptHost host;
  FakeNpc fn{"fn"};
  std::set<std::string> vetoes;
  RecordingItemLog logs;
  // Declared before the sender, so it is still alive whenever the sender's store link appends to
  // it.
  std::vector<std::unique_ptr<TMailInfo>> mails;
  // Only the store link does anything: it keeps each mail in mails. The other links give fixed
  // answers.
  TMailSender mail{TMailLinks{[](const std::string&) { return false; },
                              [this](std::unique_ptr<TMailInfo> m) { mails.push_back(std::move(m)); },
                              [](const TMailInfo&) { return false; }, [] { return 0; }}};
  std::unique_ptr<TEnvirnoment> map;
  std::int64_t nextGroundId = 900;
};

}  // namespace quarn::test
