// The main ability sum and its passes, with a double of the creature.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/records/AddAbility.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int64_t>>;

// Plays the creature that feeds the ability sum. Each source is a list of id and value pairs that
// a test fills and the block pulls through a sink, while the hooks with side effects note their
// names in calls, so that their order can be checked.
class FakeOwner : public IAbilOwner {
 public:
  std::uint8_t job = 0;
  Pairs buff, script0, script1, suit, itemEx, percent, temp, tempArr;
  bool hasTimed = false;
  std::int64_t timed[TIMED_ABIL_SLOTS] = {};
  // RecalBuffAbil receives no sink, so the double writes the buff pairs into the block itself. The
  // pointer must be set before a sum with buffs runs; SetUp does this.
  MyAbil* abil = nullptr;
  std::vector<std::string> calls;
  std::uint8_t ringsSeen[5] = {};

  std::uint8_t GetAbilJob() const override { return job; }
  void RecalBuffAbil(int pass) override {
    calls.push_back("buff" + std::to_string(pass));
    for (auto [id, v] : buff) abil->AddAbilFromID(id, v);
  }
  void ForEachScriptAttr(int pass, const TAbilPairSink& sink) const override {
    // Pass 0 reads script0 and any other pass reads script1.
    for (auto [id, v] : pass == 0 ? script0 : script1) sink(id, v);
  }
  void ForEachSuitAbil(const TAbilPairSink& sink) const override {
    for (auto [id, v] : suit) sink(id, v);
  }
  void ApplySuitSpecials() override { calls.push_back("suitSpecials"); }
  void ForEachItemExAbil(const TAbilPairSink& sink) const override {
    for (auto [id, v] : itemEx) sink(id, v);
  }
  void ForEachPercentAbil(const TAbilPairSink& sink) const override {
    for (auto [id, v] : percent) sink(id, v);
  }
  void ForEachTempAbil(const TAbilPairSink& sink) const override {
    for (auto [id, v] : temp) sink(id, v);
  }
  void ForEachTempAbilArr(const TAbilPairSink& sink) const override {
    for (auto [id, v] : tempArr) sink(id, v);
  }
  // The array reference fixes the slot count at compile time. The values are copied even when no
  // slot runs, and the return value tells the two cases apart.
  bool GetTimedAbil(std::int64_t (&values)[TIMED_ABIL_SLOTS]) const override {
    for (int i = 0; i < TIMED_ABIL_SLOTS; ++i) values[i] = timed[i];
    return hasTimed;
  }
  void OnSpecialRings(std::uint8_t res, std::uint8_t para, std::uint8_t prot, std::uint8_t sile,
                      std::uint8_t settle) override {
    calls.push_back("rings");
    ringsSeen[0] = res;
    ringsSeen[1] = para;
    ringsSeen[2] = prot;
    ringsSeen[3] = sile;
    ringsSeen[4] = settle;
  }
};

class AbilSumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.abil = &abil;
    // The base values go into m_Abil first, and initAbil then copies them to the working record
    // that the sums change. Round numbers such as 100 and 1000 make percentages easy to read off.
    abil.m_Abil.Level = 10;
    abil.m_Abil.MaxHP = 1000;
    abil.m_Abil.MaxMP = 500;
    abil.m_Abil.DC2 = 100;
    abil.m_Abil.MC2 = 100;
    abil.m_Abil.SC2 = 100;
    abil.m_Abil.MAC2 = 100;
    abil.initAbil();
  }
  FakeOwner owner;
  // Declared after owner, so the block is destroyed first and its pointer to the owner stays valid
  // throughout its life.
  MyAbil abil{&owner};
};

// Each source changes a field of its own by its own amount, so a source that is left out or
// counted twice shows in one getter: DC2 must be 100 + 2 from the suit.
TEST_F(AbilSumTest, EverySourceLandsOnce) {
  owner.buff = {{3, 1}};
  owner.suit = {{4, 2}};
  owner.itemEx = {{5, 3}};
  owner.script0 = {{6, 4}, {0, 99}, {7, 0}};  // id 0 and value 0 are passed over
  owner.script1 = {{6, 1000}};                // another pass
  owner.temp = {{8, 5}};
  owner.tempArr = {{9, 6}};
  // The entry with id -1 must leave every checked sum as it is.
  abil.m_arrWendrixAbil = {{10, 7}, {-1, 50}};
  abil.AddAbil();
  EXPECT_EQ(abil.GetDc1(), 1);
  EXPECT_EQ(abil.GetDc2(), 102);
  EXPECT_EQ(abil.GetMc1(), 3);
  EXPECT_EQ(abil.GetMc2(), 104);
  EXPECT_EQ(abil.GetSc1(), 0);
  EXPECT_EQ(abil.GetSc2(), 105);
  EXPECT_EQ(abil.GetAc1(), 6);
  EXPECT_EQ(abil.GetAc2(), 7);
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{"buff0", "suitSpecials", "rings"}), owner.calls);

  // Pass 1 adds to the finished sum and does not start over: 104 + 1000 = 1104.
  abil.RecalScritpAbil(1);
  EXPECT_EQ(abil.GetMc2(), 1104);
}

// Both ring values come from scripts, so reporting the rings before the script pass would hand the
// owner zeros.
TEST_F(AbilSumTest, RingsReportedAfterTheScriptPass) {
  owner.script0 = {{118, 1}, {130, 1}};
  abil.AddAbil();
  EXPECT_EQ(owner.ringsSeen[0], 1);
  EXPECT_EQ(owner.ringsSeen[1], 0);
  EXPECT_EQ(owner.ringsSeen[3], 1);
}

// The two entries for id 1 make 25 %, and 1000 becomes 1250. Applied one after the other they
// would compound to 1265.
TEST_F(AbilSumTest, PercentagesAreSummedPerIdThenApplied) {
  owner.percent = {{1, 10}, {1, 15}, {4, 50}};
  abil.AddAbil();
  EXPECT_EQ(abil.GetMaxHP(), 1250);
  EXPECT_EQ(abil.GetDc2(), 150);
}

// A floor applies just where a slot holds a value: luck 1 - 3 stops at 0, while anti magic stays
// at -4 because its slot is 0.
TEST_F(AbilSumTest, TimedSlotsAndTheirFloors) {
  owner.hasTimed = true;
  owner.timed[0] = 5;        // AC1
  owner.timed[5] = -500;     // DC2: not below 0
  owner.timed[10] = -5000;   // MaxHP: not below 10
  owner.timed[11] = -5000;   // MaxMP: not below 10 either
  owner.timed[12] = 7;       // health recovery
  owner.timed[19] = -3;      // luck: not below 0
  owner.timed[20] = 99;      // walk speed: not an ability
  abil.m_nLuck = 1;
  abil.m_nAntiMagic = -4;    // no slot running: left alone
  abil.RecalTimedAbil();
  EXPECT_EQ(abil.GetAc1(), 5);
  EXPECT_EQ(abil.GetDc2(), 0);
  EXPECT_EQ(abil.GetMaxHP(), 10);
  EXPECT_EQ(abil.GetMaxMP(), 10);
  EXPECT_EQ(abil.m_nHealthRecover, 7);
  EXPECT_EQ(abil.m_nLuck, 0);
  EXPECT_EQ(abil.m_nAntiMagic, -4);
  EXPECT_EQ(abil.GetAc2(), 0);
}

// Rates count in ten-thousandths, so 1000 is 10 %. The two HP rates are added before use: 1000 +
// 500 is 15 %, and 1000 becomes 1150. A rate of -20000 takes away twice the value, which leaves
// MaxHP at 10 but MaxMP at 0, unlike the timed slots, where both stop at 10.
TEST_F(AbilSumTest, RateBonuses) {
  struct Case {
    std::uint8_t job;
    std::int32_t dcAdd, jobAdd, hp, hpEx, mp, mcDef;
    std::int64_t dc2, mc2, sc2, maxHp, maxMp, mac2;
  };
  const Case cases[] = {
      {0, 1000, 0, 0, 0, 0, 0, 110, 100, 100, 1000, 500, 100},
      {0, 1000, 500, 0, 0, 0, 0, 115, 100, 100, 1000, 500, 100},  // own job: both rates
      {1, 1000, 500, 0, 0, 0, 0, 100, 105, 100, 1000, 500, 100},  // job rate replaces the DC rate
      {2, 0, 500, 0, 0, 0, 0, 100, 100, 105, 1000, 500, 100},
      {0, 0, 0, 1000, 500, 2000, 250, 100, 100, 100, 1150, 600, 102},  // 102.5 -> 102
      {0, 0, 0, -20000, 0, -20000, 0, 100, 100, 100, 10, 0, 100},  // floors
  };
  for (const Case& c : cases) {
    // Restores the record and clears the rates, so no case builds on the one before. The rates
    // must be set after it.
    abil.initAbil();
    owner.job = c.job;
    abil.m_nDCAddRate = c.dcAdd;
    abil.m_nJobAttAddRate = c.jobAdd;
    abil.m_nHPPercent = c.hp;
    abil.m_nHPPercentEx = c.hpEx;
    abil.m_nMPPercent = c.mp;
    abil.m_nMCDefAddRate = c.mcDef;
    abil.RecalRateAbil();
    SCOPED_TRACE(testing::Message() << "job " << int(c.job) << " dc " << c.dcAdd << " jobAdd " << c.jobAdd);
    EXPECT_EQ(abil.GetDc2(), c.dc2);
    EXPECT_EQ(abil.GetMc2(), c.mc2);
    EXPECT_EQ(abil.GetSc2(), c.sc2);
    EXPECT_EQ(abil.GetMaxHP(), c.maxHp);
    EXPECT_EQ(abil.GetMaxMP(), c.maxMp);
    EXPECT_EQ(abil.GetMAc2(), c.mac2);
  }
}

// The same block is applied twice to separate the modes: MaxHP adds up, 1000 + 30 + 30 = 1060,
// while the paralysis rate stays at 300 and does not become 600.
TEST_F(AbilSumTest, BonusBlockGoesThroughTheTable) {
  TAddAbility block{};
  block.wHP = 30;
  block.wDC2 = 4;
  block.wAC1 = 2;
  block.btLuck = 3;
  block.nHitSpeed = 1;
  block.m_MacDefAbil[2] = 6;
  block.m_CustAbil[50] = 9;
  block.nNewMaxWeight = 20;
  block.WearWeight = 11;
  block.btParalysis = 1;
  block.nParaRate = 300;
  abil.AddAbil(block);
  abil.AddAbil(block);
  EXPECT_EQ(abil.GetMaxHP(), 1060);
  EXPECT_EQ(abil.GetDc2(), 108);
  EXPECT_EQ(abil.GetAc1(), 4);
  EXPECT_EQ(abil.m_nLuck, 6);
  EXPECT_EQ(abil.m_nHitSpeed, 2);
  EXPECT_EQ(abil.m_MacDefAbil[2], 12);
  EXPECT_EQ(abil.m_CustAbil[50], 18);
  EXPECT_EQ(+abil.m_WAbil.MaxWeight, 40);
  EXPECT_EQ(+abil.m_WAbil.WearWeight, 22);
  // Ring fields take the block's value; a block without them keeps it.
  EXPECT_EQ(abil.m_btParalysis, 1);
  EXPECT_EQ(abil.m_nParaRate, 300);
  // A 0 in a ring field counts as no value, so an empty block cannot clear a rate set earlier.
  abil.AddAbil(TAddAbility{});
  EXPECT_EQ(abil.m_nParaRate, 300);
}

}  // namespace
}  // namespace quarn
