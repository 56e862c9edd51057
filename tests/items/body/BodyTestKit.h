#pragma once
// The body's test kit: equipment sheets loaded through the item manager,
// an owner double (a creature with the body owner's services) that records
// what the client, the looks and the scripts were told, a recording item
// log and a helper host that records the make indexes handed back.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "support/FakeClock.h"
#include "world/creature/AnimalObject.h"

namespace quarn::test {

// Definition indexes of the kit's sheet.
enum BodyKitIdx : int {
  kDress = 1000,      // Shape 11, AniCount 3, Weight 5, AC2 +5, logged
  kFDress = 1001,     // fashion dress, Shape 21
  kSword = 1002,      // Shape 7, Weight 8, Source 5, DC2 +7
  kFSword = 1003,     // fashion weapon, Shape 17
  kHelmet = 1004,     // Shape 40
  kHat = 1005,        // Shape 50
  kShield = 1006,     // Shape 60, AniCount 2
  kHidingDress = 1007,  // properties 101 and 103
  kTeleRing = 1008,   // Shape 112
  kBelt = 1009,       // AniCount 10, Weight 2
  kRecall1 = 1010,    // necklace Shape 123
  kRecall2 = 1011,    // Shape 122
  kRecall3 = 1012,    // Shape 124
  kRecall4 = 1013,    // Shape 125
  kExpRing = 1014,    // Shape 141
  kHpStone = 1015,    // StdMode 7, Shape 1
  kRegen = 1016,      // StdMode 63, Shape 1, "1#2#30|4#500#40"
  kCandle0 = 1017,    // StdMode 30, Source 0
  kCandle2 = 1018,    // StdMode 30, Source 2
  kTimed101 = 1019,
  kTimed105 = 1020,
  kTimed100 = 1021,
  kSuitA = 1022,      // name-based suit pieces
  kSuitB = 1023,
  kSuitC = 1024,
  kPick = 1025,       // "鹤嘴锄"
  kNoRepair = 1026,   // property 4
  kBodyLogoffGone = 1027, // property 6
  kBodyAmulet = 1028,     // StdMode 25
  kGem = 1029,        // AC2 +2
  kTier1 = 1030,      // suit 1001
  kTier2 = 1031,      // suit 1002
  kUndead60 = 1032,   // weapon, Source -60
  kUndead20 = 1033,   // weapon, Source -20
  kLuckBlade = 1034,  // weapon with DC 10..60 (spread 10)
};

void WriteBodyKitSheets(const TItemsEnv& env);

// The player core of the owner.
class BodyKitCore : public IPlayerCore {
 public:
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string&) override {}
  void SysMsg(const std::string&, TMsgColor, TMsgType) override {}
  void SetEmergencyClose(std::uint8_t) override {}
};

class BodyOwnerDouble : public TAnimalObject, public IBodyOwner {
 public:
  BodyOwnerDouble();
  ~BodyOwnerDouble() override;

  BodyKitCore core;
  TBodyPowers powers;
  TBody body{this};
  bool valid = true;
  std::array<std::int64_t, 100> sysVal{};
  std::vector<std::string> client;    // "upd:<mi>", "del:<mi>"
  std::vector<std::string> looks;     // "<kind>=<value>"
  std::vector<std::string> calls;     // "<label>|arg|arg"
  std::vector<std::string> msgs;      // "<color>:<text>"
  std::vector<int> hints;
  std::map<std::string, std::string> vars;
  std::set<std::string> stopLabels;
  std::set<int> marriageRing;
  std::map<std::string, std::int32_t> itemFeature;  // per-item feature changes
  int recalcs = 0, abilitySends = 0, setRecals = 0, refNames = 0, luckReports = 0;

  TBaseObject* OwnerObject() override { return this; }
  bool BodyOwnerValid() override { return valid; }
  TBodyPowers& BodyPowers() override { return powers; }
  std::int64_t BodySysVal(std::int32_t n) const override { return sysVal[static_cast<std::size_t>(n)]; }
  void SendUpdateItem(const TUserItem& i) override { client.push_back("upd:" + i.GetsMakeIndex()); }
  void SendDelItems(const TUserItem& i, std::int32_t, bool, std::int32_t) override {
    client.push_back("del:" + i.GetsMakeIndex());
  }
  void SendAbility() override { ++abilitySends; }
  void FeatureChanged(std::int32_t k, std::int64_t v) override {
    looks.push_back(std::to_string(k) + "=" + std::to_string(v));
  }
  void SysMsg(const std::string& s, std::int32_t color, std::int32_t) override {
    msgs.push_back(std::to_string(color) + ":" + s);
  }
  void SysMsgColor(const std::string& s, std::int32_t f, std::int32_t b) override {
    msgs.push_back(std::to_string(f) + "/" + std::to_string(b) + ":" + s);
  }
  void SysMsgHint(std::int32_t id) override { hints.push_back(id); }
  using TAnimalObject::RecalcAbilitys;
  void RecalcAbilitys() override { ++recalcs; }
  void SetRecal() override { ++setRecals; }
  void RefShowName() override { ++refNames; }
  bool GetPlayerItemFearture(const std::string& mi, std::int32_t& shape) override {
    auto f = itemFeature.find(mi);
    if (f == itemFeature.end()) return false;
    shape = f->second;
    return true;
  }
  bool CheckRingL(std::int32_t slot) override { return marriageRing.count(slot) > 0; }
  void DiyMsgWeaptonLuck(std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool) override { ++luckReports; }
  std::string GetValueOfName(const std::string& v) override { return vars[v]; }
  void SetValueOfName(const std::string& v, const std::string& s) override { vars[v] = s; }
  void FuncNpcCall(const std::string& l, const std::vector<std::string>& args) override { Record(l, args); }
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>& args) override {
    Record(l, args);
    return stopLabels.count(l) > 0;
  }
  void MasterFuncNpcCall(const std::string& l) override { Record("master" + l, {}); }

  // A new instance of a definition with a fresh make index, at full durability.
  std::unique_ptr<TUserItem> Make(int idx);
  // Puts a new instance straight into a slot of a page (-1: the shown page).
  TUserItem* Wear(int slot, int idx, int page = -1);
  void ShowPage(int p) { sysVal[kSysValShownPage] = p; }
  void Clear() {
    client.clear();
    looks.clear();
    calls.clear();
    msgs.clear();
    hints.clear();
  }

 private:
  void Record(const std::string& l, const std::vector<std::string>& args) {
    std::string s = l;
    for (const auto& a : args) s += "|" + a;
    calls.push_back(s);
  }
};

struct BodyLogDouble : IItemLog {
  std::vector<TItemLogRec> recs;
  void ItemUse(const TItemLogRec& r) override { recs.push_back(r); }
  std::vector<std::string> Reasons() const {
    std::vector<std::string> v;
    for (const auto& r : recs) v.push_back(std::to_string(r.nIdent) + ":" + r.sReason);
    return v;
  }
};

// Records the make indexes handed back for reuse.
class BodyHelperHost : public IItemHelperHost {
 public:
  std::vector<std::int64_t> returned;
  bool GetStdItem(std::int32_t, TStdItemFacts&) const override { return false; }
  std::string GetCustomItemName(const TUserItem& i) const override { return i.GetSGName(); }
  void ReturnMakeIndex(const TUserItem& i) override { returned.push_back(i.GetMakeIndex()); }
  bool FindWeaponLv(const std::string&, TWeaponLv&) const override { return false; }
};

class BodyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Changes settings for this test (restored by TearDown).
  template <class F>
  void Config(F f) {
    g_DataConfig.Modify([&](TGameConfig& c) { f(c); });
  }

  FakeClock clock;
  std::shared_ptr<const TGameConfig> savedConfig = g_DataConfig.Pin();
  TItemsEnv env;
  TItemMagange mgr;
  BodyLogDouble log;
  BodyHelperHost helper;
  std::unique_ptr<BodyOwnerDouble> owner;
};

}  // namespace quarn::test
