#pragma once
// The bag's test kit: item tables written as sheets and loaded through the
// item manager, an owner double (a creature with the landed player-core
// interface and the bag owner's services) that records what the client and
// the scripts were told, and a recording item log.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "support/FakeClock.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"

namespace quarn::test {

// Definition indexes of the kit's sheets.
enum BagKitIdx : int {
  kGold = 7,          // currency
  kPotion = 100,      // stacks to 10, logged
  kAmulet = 101,      // amulet, Dura 5000
  kTimed102 = 102,    // timer kind 102
  kTimed103 = 103,
  kTimed104 = 104,
  kJuLing = 110,      // StdMode 49, Reserved 7
  kOre = 120,         // "黑铁矿", stacks to 20
  kNoDrop = 130,      // property 14
  kMustDrop = 131,    // property 7
  kVanish = 132,      // property 21
  kOffDrop = 133,     // property 17
  kBox = 140,         // a box: 3 potions, 500 gold, a small box, an unknown index
  kSmallBox = 141,    // a box: 25 of kStack20 (bind 4 from the roll)
  kDeepBox = 142,     // a box that holds itself
  kFixedBox = 143,    // fixed items only: a potion and a kStack20
  kMixedBox = 144,    // a fixed potion and a random group of 2 kStack20
  kNoCountBox = 145,  // a random group whose entry has no count (a potion)
  kBoxOfBoxes = 146,  // a fixed kFixedBox
  kStack20 = 150,     // stacks to 20, logged
  kLogoffGone = 151,  // property 6
  kRing = 200,        // accessories
  kNecklace = 201,
  kBracelet = 202,
};

void WriteBagKitSheets(const TItemsEnv& env);

// The player core of the owner: records the labels it was asked to run.
class BagKitCore : public IPlayerCore {
 public:
  std::vector<std::string> labels;
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string& l) override { labels.push_back(l); }
  void SysMsg(const std::string&, TMsgColor, TMsgType) override {}
  void SetEmergencyClose(std::uint8_t) override {}
};

class BagOwnerDouble : public TAnimalObject, public IBagOwner {
 public:
  explicit BagOwnerDouble(bool hero = false);
  ~BagOwnerDouble() override;

  TBagt bag{this};
  BagKitCore core;
  bool hero = false;
  bool valid = true;
  std::int32_t advBagSize = 40;
  std::vector<std::string> client;  // "upd:<mi>:<count>", "del:<mi>", "add:<mi>"
  std::vector<std::string> calls;   // "<label>|arg|arg"
  std::map<std::string, std::string> vars;
  std::set<std::string> stopLabels, deal, stall;
  std::vector<std::string> dieDrops, money;
  std::string expired;
  std::function<bool(const TUserItem&, int)> ground;  // DropItemDown
  std::function<void(const std::string&)> onLabel;    // runs inside a label
  // The owner's record takes the overflow's mail as its own move (set:
  // the mails it took).
  std::vector<std::string>* ownMails = nullptr;
  int gotos = 0;

  TBaseObject* OwnerObject() override { return this; }
  bool BagOwnerValid() override { return valid; }
  bool IsHeroOwner() const override { return hero; }
  std::int32_t AdvBagSize() const override { return advBagSize; }
  void SendUpdateItem(const TUserItem& i, std::int32_t) override {
    client.push_back("upd:" + i.GetsMakeIndex() + ":" + std::to_string(i.GetnOverLap()));
  }
  void SendDelItems(const TUserItem& i, std::int32_t, bool, std::int32_t) override {
    client.push_back("del:" + i.GetsMakeIndex());
  }
  void SendAddItem(const TUserItem& i, std::int32_t, std::int32_t) override { client.push_back("add:" + i.GetsMakeIndex()); }
  bool CheckDealItem(const TUserItem& i) override { return deal.count(i.GetsMakeIndex()) > 0; }
  bool IsStallItem(const TUserItem& i) override { return stall.count(i.GetsMakeIndex()) > 0; }
  void SetExpiredItemName(const std::string& n) override { expired = n; }
  bool AddItemToBag(std::unique_ptr<TUserItem>& item, bool, std::int32_t nType, bool) override {
    return bag.AddItem(item, nType);
  }
  bool MailFromOwner(std::unique_ptr<TMailInfo>& mail, const TUserItem&, bool& bSent) override {
    if (!ownMails) return false;
    ownMails->push_back(mail->sUserID + ":" + mail->sItem);
    mail.reset();
    bSent = true;
    return true;
  }
  void ChangeMoney(std::int32_t idx, char op, std::int64_t n, std::int32_t, const std::string& why, bool) override {
    money.push_back(std::to_string(idx) + op + std::to_string(n) + ":" + why);
  }
  std::string GetValueOfName(const std::string& v) override { return vars[v]; }
  void SetValueOfName(const std::string& v, const std::string& s) override { vars[v] = s; }
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>& args) override {
    Record(l, args);
    return stopLabels.count(l) > 0;
  }
  void FuncNpcCall(const std::string& l, const std::vector<std::string>& args) override { Record(l, args); }
  void GotoLabel(void*, const std::string& l) override {
    ++gotos;
    Record(l, {});
  }
  bool DropItemDown(const TUserItem& i, std::int32_t range, bool, TBaseObject*) override {
    return ground ? ground(i, range) : false;
  }
  using TAnimalObject::AddDieDropList;
  void AddDieDropList(const std::string& n, std::int32_t c) override { dieDrops.push_back(n + "*" + std::to_string(c)); }

  // A new instance of a definition with a fresh make index.
  std::unique_ptr<TUserItem> Make(int idx, int count = 0, int bind = 0);
  // Adds an instance straight to the end of the bag (no stacking); returns it.
  TUserItem* Put(int idx, int count = 0, int bind = 0, std::int8_t where = kBagWherePlain);
  // Counts of the entries in list order, "mi:count@where" when where != -1.
  std::vector<int> Counts() const;

 private:
  void Record(const std::string& l, const std::vector<std::string>& args) {
    std::string s = l;
    for (const auto& a : args) s += "|" + a;
    calls.push_back(s);
    if (onLabel) onLabel(l);
  }
};

struct BagLogDouble : IItemLog {
  std::vector<TItemLogRec> recs;
  void ItemUse(const TItemLogRec& r) override { recs.push_back(r); }
  std::vector<std::string> Reasons() const {
    std::vector<std::string> v;
    for (const auto& r : recs) v.push_back(r.sReason + ":" + std::to_string(r.nCount));
    return v;
  }
};

// Sheets loaded once per test, the registries, a clock and the log double.
class BagTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Kuafu(bool on) { g_boKuafuServer.store(on); }

  FakeClock clock;
  std::shared_ptr<const TGameConfig> savedConfig = g_DataConfig.Pin();
  TItemsEnv env;
  TItemMagange mgr;
  BagLogDouble log;
};

}  // namespace quarn::test
