// Weapon upgrades at a merchant with a real player: refusals change
// nothing, a hand-in takes the price and the weapon and saves the list
// (a failed save gives both back), a take-back rolls (scripted draws),
// breaks or keeps the weapon, expires, and never loses an entry it cannot
// return.
#include <filesystem>
#include <vector>

#include "MerchantKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UpgradeInfo.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "script/merchant/MerchantUpgrade.h"

namespace quarn::test {
namespace {

// Registers itself as the item helper host for as long as it lives. Level lookups are answered
// from rows, so a test decides which weapon level can be upgraded by adding or removing a row.
class WeaponRows final : public IItemHelperHost {
 public:
  WeaponRows() { SetItemHelperHost(this); }
  ~WeaponRows() override { SetItemHelperHost(nullptr); }
  bool GetStdItem(std::int32_t, TStdItemFacts& out) const override {
    out = {};
    return true;
  }
  std::string GetCustomItemName(const TUserItem&) const override { return {}; }
  void ReturnMakeIndex(const TUserItem&) override {}
  // A missing key returns false and leaves out untouched; this is how the tests stage a weapon
  // without a level row.
  bool FindWeaponLv(const std::string& key, TWeaponLv& out) const override {
    auto it = rows.find(key);
    if (it == rows.end()) return false;
    out = it->second;
    return true;
  }
  // The first number of a key is one above the weapon's level: a fresh sword at level 0 is looked
  // up as "1-0", and its stored copy at level 1 as "2-0".
  std::map<std::string, TWeaponLv> rows;
};

// Keeps just the ident of each record, in order, so a test can demand an exact list and notice an
// extra record.
class UpgradeItemLog final : public IItemLog {
 public:
  UpgradeItemLog() { SetItemLog(this); }
  ~UpgradeItemLog() override { SetItemLog(nullptr); }
  void ItemUse(const TItemLogRec& rec) override { idents.push_back(rec.nIdent); }
  std::vector<std::int32_t> idents;
};

class MerchantUpgrade : public MerchantFixture {
 protected:
  void SetUp() override {
    MerchantFixture::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      // The limit itself is refused: a weapon with a count of 3 cannot be handed in.
      c.nUpgradeWeaponMaxCount = 3;
      c.nClearExpireUpgradeWeaponDays = 7;
      c.boUpgradeFailNotBreakWeapon = false;
    });
    TItem& sword = Priced(kWoodSword, 50);
    sword.nUpgradeLv = 5;
    sword.btRecordLog = 1;  // its moves reach the item log
    Publish();
    p = Buyer(1000);
    // Must come last, since it writes through p, which is null until Buyer has run.
    Reset();
  }

 public:
  // With this row a hand-in costs 300 of the 1,000 gold and needs 10 experience, and the take-back
  // draws from a range of 100 (nMacRate).
  static TWeaponLv Row() {
    TWeaponLv row;
    row.nLv = 1;
    row.nExp = 10;
    row.nAddValue = 2;
    row.nMacRate = 100;
    row.nPrice = 300;
    row.nMoneyType = kGold;
    return row;
  }
  // A fresh start: the weapon worn, 1,000 gold, an empty bag and list.
  void Reset() {
    // An entry left here would make the next hand-in of the same player wait.
    m.m_UpgradeWeaponList.clear();
    weapons.rows.clear();
    weapons.rows["1-0"] = Row();
    // The gold is held twice, in the money array (types count from 1) and in m_nGold, so both are
    // set together.
    p->m_MoneyArr[kGold - 1] = p->m_nGold = 1000;
    p->m_BoUpgWeapon = false;
    while (TUserItem* it = p->Bagt().GetItemByIndex(0)) p->Bagt().DelItem1(it->GetsMakeIndex(), "test");
    // Exactly the 10 experience the row asks for, so the weapon just qualifies.
    Wear(p, kUpgWeaponSlot, kWoodSword)->SetValue(kValExp, 10);
    SetGameRandomDraws({});
    g_DataConfig.Modify([](TGameConfig& c) { c.boUpgradeFailNotBreakWeapon = false; });
  }
  void TearDown() override {
    // The scripted draws are global and would otherwise carry over into the next test.
    SetGameRandomDraws({});
    MerchantFixture::TearDown();
  }
  // Null while the weapon hand is empty, as after an accepted hand-in; check it before use.
  TUserItem* Weapon() { return p->Bodyt().UseItem(kUpgWeaponSlot); }
  // A hand-in with the script's materials: none needed.
  void HandIn(std::uint8_t kind = 0, const std::string& jewels = "0") {
    UpgradeWapon(m, *p, kind, 2, "0", "0", jewels, "0");
  }
  std::filesystem::path UpgFile() { return env.Envir() / "Market_Upg" / "Grocer-0.upg"; }

  WeaponRows weapons;
  TPlayObject* p = nullptr;
};

TEST_F(MerchantUpgrade, RefusalsLeaveTheWeaponTheGoldAndTheListAsTheyWere) {
  struct {
    const char* why;
    std::function<void(MerchantUpgrade&)> setup;
    std::string jewels;
  } cases[] = {
      {"upgraded too often", [](MerchantUpgrade& t) { t.Weapon()->extdt.SetUpgradeCount(3); }, "0"},
      {"at its highest level", [](MerchantUpgrade& t) { t.Weapon()->SetValue(kValLevel, 5); }, "0"},
      {"no level row", [](MerchantUpgrade& t) { t.weapons.rows.clear(); }, "0"},
      {"too little experience", [](MerchantUpgrade& t) { t.Weapon()->SetValue(kValExp, 9); }, "0"},
      {"too little gold", [](MerchantUpgrade& t) { t.p->m_MoneyArr[kGold - 1] = t.p->m_nGold = 299; }, "0"},
      {"a result still pending", [](MerchantUpgrade& t) { t.Weapon()->SetValue(kValPending, 1); }, "0"},
      {"the same make index twice", [](MerchantUpgrade&) {}, "7,8,7"},
  };
  // Each round spoils one condition of an otherwise valid hand-in. Gold and experience sit one
  // short (299 of 300, 9 of 10), while count and level sit on their limits (3 of 3, 5 of 5).
  for (const auto& c : cases) {
    Reset();
    c.setup(*this);
    // Read after the setup, because a case may itself have changed the gold or the level.
    const std::uint64_t gold = p->m_nGold;
    const std::int32_t level = Weapon()->GetValue(kValLevel);
    HandIn(0, c.jewels);
    ASSERT_NE(Weapon(), nullptr) << c.why;
    EXPECT_EQ(Weapon()->GetValue(kValLevel), level) << c.why;
    // The std::string makes this compare the text; two const char pointers would compare
    // addresses.
    EXPECT_EQ(Weapon()->extdt.UpgradeCount(), c.why == std::string("upgraded too often") ? 3 : 0) << c.why;
    EXPECT_TRUE(m.m_UpgradeWeaponList.empty()) << c.why;
    EXPECT_EQ(p->m_nGold, gold) << c.why;
    EXPECT_FALSE(p->m_BoUpgWeapon) << c.why;
  }
}

TEST_F(MerchantUpgrade, AHandInTakesThePriceAndTheWeaponAndASecondOneWaits) {
  // Taken now, because the weapon hand is empty after the hand-in.
  const std::string mi = Weapon()->GetsMakeIndex();
  // Drops what dressing the player sent, so that the looks message checked below comes from the
  // hand-in.
  gate.Clear();
  UpgradeItemLog log;
  HandIn();
  // One record: handed in for upgrading (not recycled by the merchant).
  EXPECT_EQ(log.idents, (std::vector<std::int32_t>{3134}));
  EXPECT_EQ(Weapon(), nullptr);
  EXPECT_EQ(p->m_nGold, 700u);
  EXPECT_TRUE(p->m_BoUpgWeapon);
  // The looks of the emptied weapon hand are told (kind 1, no weapon).
  bool looks = false;
  for (const TSentMsg& msg : Of(SM_FEATURECHANGED)) looks |= msg.head.Recog == 1 && msg.head.Param == 0;
  EXPECT_TRUE(looks);
  ASSERT_EQ(m.m_UpgradeWeaponList.size(), 1u);
  const TUpgradeInfo& e = *m.m_UpgradeWeaponList[0];
  EXPECT_EQ(e.sUserName, "Hero1");
  EXPECT_EQ(e.UpdItemObj->GetsMakeIndex(), mi);
  // The stored copy already carries the new counters: count 0 to 1, level 0 to 1, experience 10 to
  // 0.
  EXPECT_EQ(e.UpdItemObj->extdt.UpgradeCount(), 1);
  EXPECT_EQ(e.UpdItemObj->GetValue(kValLevel), 1);
  EXPECT_EQ(e.UpdItemObj->GetValue(kValExp), 0);
  EXPECT_TRUE(std::filesystem::exists(UpgFile()));
  // A second weapon waits for the first.
  Wear(p, kUpgWeaponSlot, kWoodSword)->SetValue(kValExp, 10);
  // The remaining 700 gold would pay for this one too, so the waiting entry is what refuses it.
  HandIn();
  EXPECT_NE(Weapon(), nullptr);
  EXPECT_EQ(m.m_UpgradeWeaponList.size(), 1u);
  EXPECT_EQ(p->m_nGold, 700u);
}

TEST_F(MerchantUpgrade, AHandInWhoseSaveFailsGivesThePriceBackAndKeepsTheCounters) {
  // A directory takes the place of the list file, and the entry inside keeps a plain remove from
  // clearing it.
  std::filesystem::create_directories(UpgFile() / "blocked");  // the list cannot be written there
  HandIn();
  ASSERT_NE(Weapon(), nullptr);
  // These are the values from before the hand-in; a successful one would leave 1, 1 and 0.
  EXPECT_EQ(Weapon()->extdt.UpgradeCount(), 0);
  EXPECT_EQ(Weapon()->GetValue(kValLevel), 0);
  EXPECT_EQ(Weapon()->GetValue(kValExp), 10);
  EXPECT_EQ(p->m_nGold, 1000u);
  EXPECT_TRUE(m.m_UpgradeWeaponList.empty());
  EXPECT_FALSE(p->m_BoUpgWeapon);
}

TEST_F(MerchantUpgrade, TheChanceDependsOnKindPointsLevelDurabilityAndQuality) {
  // Rows that differ in one column show its weight. For kind 0, dc 8 gives 75 and dc 7 gives 55;
  // from 75, level 3 takes 3, durability 4 adds 1 and quality 7 adds 2.
  struct {
    std::uint8_t kind, dc, sc, mc;
    std::int32_t dura;
    std::uint16_t quality;
    std::int32_t level, chance;
  } cases[] = {
      {0, 8, 0, 0, 0, 0, 0, 75}, {0, 7, 0, 0, 0, 0, 0, 55},  {1, 0, 0, 7, 0, 0, 0, 70},  {2, 0, 6, 0, 0, 0, 0, 50},
      {3, 0, 7, 7, 0, 0, 0, 70}, {3, 0, 6, 7, 0, 0, 0, 50},  {5, 9, 0, 8, 0, 0, 0, 80},  {5, 9, 0, 6, 0, 0, 0, 70},
      {6, 1, 0, 8, 0, 0, 0, 85}, {6, 1, 0, 5, 0, 0, 0, 75},  {7, 1, 0, 4, 0, 0, 0, 65},  {0, 8, 0, 0, 0, 0, 3, 72},
      {0, 8, 0, 0, 4, 0, 0, 76}, {0, 8, 0, 0, 0, 7, 0, 77},  {0, 8, 0, 0, 6, 9, 2, 78},
  };
  // The small fields are cast to int for the message, as a stream would print a uint8_t as a
  // character.
  for (const auto& c : cases)
    EXPECT_EQ(UpgradeChance(c.kind, c.dc, c.sc, c.mc, c.dura, c.quality, c.level), c.chance)
        << int(c.kind) << " dc" << int(c.dc) << " sc" << int(c.sc) << " mc" << int(c.mc);
}

TEST_F(MerchantUpgrade, ATakeBackRollsAndGivesTheWeaponWithItsPendingResult) {
  HandIn();
  weapons.rows["2-0"] = weapons.rows["1-0"];  // the stored copy is at level 1 now
  SetGameRandomDraws([](std::int32_t n) { return n == 100 ? 10 : -1; });  // roll 10 of 100: below 55 - 1
  GetBackupgWeapon(m, *p, false, false, false, false);
  EXPECT_TRUE(m.m_UpgradeWeaponList.empty());
  TUserItem* back = p->Bagt().GetItemByIndex(0);
  ASSERT_NE(back, nullptr);
  // The upper 16 bits hold 2 after a success and 0 after a failure; the lower bits hold 1 in both.
  // So success reads 131073 and failure 1.
  EXPECT_EQ(back->GetValue(kValPending), (2 << 16) + 1);
  // Successful rolls are counted in the upper half and failed ones in the lower half.
  EXPECT_EQ(back->GetValue(kValRollCount), 1 << 16);
  // A second roll of 90 fails: the next weapon comes back marked failed.
  Wear(p, kUpgWeaponSlot, kWoodSword)->SetValue(kValExp, 10);
  HandIn();
  SetGameRandomDraws([](std::int32_t) { return 90; });
  GetBackupgWeapon(m, *p, false, false, false, false);
  ASSERT_NE(p->Bagt().GetItemByIndex(1), nullptr);
  EXPECT_EQ(p->Bagt().GetItemByIndex(1)->GetValue(kValPending), 1);
  EXPECT_EQ(p->Bagt().GetItemByIndex(1)->GetValue(kValRollCount), 1);
}

TEST_F(MerchantUpgrade, ForcedSuccessAndARangeOfZeroAlwaysSucceed) {
  for (bool forced : {true, false}) {
    Reset();
    weapons.rows["2-0"] = weapons.rows["1-0"];
    // Changes the row of the stored level alone; "1-0", used by the hand-in, keeps its range of
    // 100.
    if (!forced) weapons.rows["2-0"].nMacRate = 0;
    // A draw of 99 would fail an ordinary chance, so success here must come from the flag or the
    // zero range.
    SetGameRandomDraws([](std::int32_t n) { return n > 0 ? n - 1 : -1; });  // the worst roll
    HandIn();
    GetBackupgWeapon(m, *p, false, forced, false, false);
    ASSERT_NE(p->Bagt().GetItemByIndex(0), nullptr) << forced;
    EXPECT_EQ(p->Bagt().GetItemByIndex(0)->GetValue(kValPending), (2 << 16) + 1) << forced;
  }
}

TEST_F(MerchantUpgrade, ADecidedFailureBreaksTheWeaponUnlessTheSwitchSparesIt) {
  for (bool spare : {false, true}) {
    Reset();
    // Set after Reset, which turns the switch off again.
    g_DataConfig.Modify([spare](TGameConfig& c) { c.boUpgradeFailNotBreakWeapon = spare; });
    weapons.rows["2-0"] = weapons.rows["1-0"];
    SetGameRandomDraws([](std::int32_t) { return 99; });
    HandIn();
    // With the first flag set the result is settled at once, so a spared weapon comes back with
    // nothing pending.
    GetBackupgWeapon(m, *p, true, false, false, false);
    EXPECT_TRUE(m.m_UpgradeWeaponList.empty()) << spare;
    EXPECT_EQ(p->Bagt().GetCount(), spare ? 1u : 0u) << spare;
    if (spare) EXPECT_EQ(p->Bagt().GetItemByIndex(0)->GetValue(kValPending), 0);
  }
}

TEST_F(MerchantUpgrade, AnExpiredEntryIsDroppedAndAnEntryThatCannotComeBackStays) {
  HandIn();
  // No level row for the stored copy: the entry stays.
  GetBackupgWeapon(m, *p, false, false, false, false);
  EXPECT_EQ(m.m_UpgradeWeaponList.size(), 1u);
  EXPECT_EQ(p->Bagt().GetCount(), 0u);
  weapons.rows["2-0"] = weapons.rows["1-0"];
  // A full bag: the entry stays.
  p->m_SysVal[kSysValBagSize] = 0;
  g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 0; });
  if (!p->IsEnoughBag(1)) {
    GetBackupgWeapon(m, *p, false, false, false, false);
    EXPECT_EQ(m.m_UpgradeWeaponList.size(), 1u);
  }
  // Room and level row are both there now, so the empty bag at the end can be blamed on the expiry
  // alone.
  p->m_SysVal[kSysValBagSize] = 46;
  // Eight days later it has expired.
  clock.SetUnixMs(clock.UnixMs() + 8LL * 86400 * 1000);
  GetBackupgWeapon(m, *p, false, false, false, false);
  EXPECT_TRUE(m.m_UpgradeWeaponList.empty());
  EXPECT_EQ(p->Bagt().GetCount(), 0u);
}

}  // namespace
}  // namespace quarn::test
