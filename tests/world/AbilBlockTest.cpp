// Start values, parries, PK level and the level table of the ability block.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// Field by field: the record has padding, whose bytes a copy need not keep.
auto AbilityFields(const TAbility& a) {
  return std::tie(a.Level, a.AC1, a.AC2, a.MAC1, a.MAC2, a.DC1, a.DC2, a.MC1, a.MC2, a.SC1, a.SC2, a.HP, a.MP,
                  a.MaxHP, a.MaxMP, a.Exp, a.MaxExp, a.Weight, a.MaxWeight, a.WearWeight, a.MaxWearWeight,
                  a.HandWeight, a.MaxHandWeight);
}
bool SameAbility(const TAbility& a, const TAbility& b) { return AbilityFields(a) == AbilityFields(b); }

TEST(AbilBlock, MagicAndPoisonParryRounding) {
  struct Case {
    std::int32_t antiMagic, magParry, antiPoison, poisonParry, decSDS, base;
    std::int32_t magic, poison;
  };
  const Case cases[] = {
      // 3/10*5 = 1.5 -> 2; 1/10*5 = 0.5 -> 0 (halves to even)
      {3, 0, 1, 0, 0, 5, 2, 0},
      // 5/10*5 = 2.5 -> 2; 7/10*5 = 3.5 -> 4
      {5, 0, 7, 0, 0, 5, 2, 4},
      // 1/10*10 + 5000/10000*10 = 6; 0 + (2500 + 2500)/10000*10 = 5
      {1, 5000, 0, 2500, 2500, 10, 6, 5},
      // rounding applies to the whole sum: 0.25 + 0.25 = 0.5 -> 0; 1.25 + 0.25 = 1.5 -> 2
      {0, 2500, 0, 2500, 0, 1, 0, 0},
      {0, 2500, 5, 2500, 0, 3, 1, 2},
      // a negative sum: magic parry stays negative, poison parry is never below 0
      {-3, 0, -3, 0, 0, 10, -3, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    MyAbil a;
    a.initAbil();
    a.m_nAntiMagic = c.antiMagic;
    a.m_161MagParry = c.magParry;
    a.m_btAntiPoison = c.antiPoison;
    a.m_162PoisonParry = c.poisonParry;
    a.m_nDecSDS = c.decSDS;
    EXPECT_EQ(a.MagicParry(c.base), c.magic) << c.antiMagic << "/" << c.magParry << " base " << c.base;
    EXPECT_EQ(a.PoisonParry(c.base), c.poison) << c.antiPoison << "/" << c.poisonParry << " base " << c.base;
  }
}

TEST(AbilBlock, PoisonRecoverAndPkLevel) {
  MyAbil a;
  a.m_nPoisonRecover = 3;
  a.m_163PoisonRegen = 45;
  EXPECT_EQ(a.GetPoisonRecover(), 345);
  for (auto [points, level] : std::map<int, int>{{0, 0}, {99, 0}, {100, 1}, {250, 2}, {399, 3}, {1000, 10}}) {
    a.m_nPkPoint = points;
    EXPECT_EQ(a.PKLevel(), level) << points;
  }
}

TEST(AbilBlock, InitAbilResetsDerivedValuesOnly) {
  MyAbil a;
  a.m_Abil.Level = 7;
  a.m_Abil.DC2 = 9;
  a.m_Abil.HP = 40;
  a.m_WAbil.DC2 = 500;
  a.m_WAbil.HP = 1;
  a.m_nPkPoint = 250;
  a.m_nLvMaxHP = 80;
  a.m_nLvMaxMP = 30;
  a.m_rExpItem = 1.5;
  a.m_rPowerItem = 2.5;
  a.m_arrWendrixAbil.push_back({3, 4});
  // Every derived field holds junk.
  for (std::int32_t id = 13; id < 310; ++id) a.AddAbilFromID(id, 77);
  a.m_nHitSpeed = 5;
  a.m_DropPoint = 3;

  a.initAbil();

  // The working record is the base record again.
  EXPECT_TRUE(SameAbility(a.m_WAbil, a.m_Abil));
  EXPECT_EQ(+a.m_WAbil.DC2, 9);
  EXPECT_EQ(+a.m_WAbil.HP, 40);
  // Derived values are back at their start.
  const MyAbil fresh;
  for (std::int32_t id = 13; id < 310; ++id) {
    if (id == 95 || id == 97 || id == 99) continue;  // record fields, checked above
    EXPECT_EQ(a.GetAbilValue(id), fresh.GetAbilValue(id)) << id;
  }
  EXPECT_EQ(a.m_DropPoint, 10000);
  EXPECT_EQ(a.m_nHitSpeed, 0);
  // What the block keeps across a recalculation.
  EXPECT_EQ(+a.m_Abil.Level, 7);
  EXPECT_EQ(a.m_nPkPoint, 250);
  EXPECT_EQ(a.m_nLvMaxHP, 80u);
  EXPECT_EQ(a.m_nLvMaxMP, 30u);
  EXPECT_EQ(a.m_rExpItem, 1.5);
  EXPECT_EQ(a.m_rPowerItem, 2.5);
  ASSERT_EQ(a.m_arrWendrixAbil.size(), 1u);

  TAbility saved{};
  saved.Level = 3;
  saved.MaxHP = 120;
  saved.HP = 60;
  a.initAbil(saved);
  EXPECT_EQ(+a.m_Abil.Level, 3);
  EXPECT_EQ(a.GetLevel(), 3);
  EXPECT_EQ(a.GetHP(), 60);
  EXPECT_EQ(a.GetMaxHP(), 120);
}

TAddAbilInfo Attr(std::int32_t job, std::int32_t id, std::int64_t value) {
  TAddAbilInfo a;
  a.btJob = job;
  a.btID = id;
  a.nValue = value;
  return a;
}

// A small level table.
class TestLevels : public IAbilLevelTable {
 public:
  TestLevels() {
    TAbilLevelRow r1;
    r1.nLevel = 1;
    r1.nExp = 100;
    // (job, id, value)
    for (auto [job, id, value] : {std::tuple{3, 1, 20}, {3, 2, 10}, {0, 4, 3}, {1, 6, 4}, {2, 8, 5},
                                  {3, 9, 1}, {3, 39, 2}})
      r1.attList.push_back(Attr(job, id, value));
    r1.Arrweight[0] = 50;
    r1.Arrweight[1] = 40;
    r1.ArrWearWeight[0] = 15;
    r1.ArrHandWeight[0] = 12;
    TAbilLevelRow r2 = r1;
    r2.nLevel = 2;
    r2.nExp = 250;
    r2.attList = {Attr(3, 1, 35), Attr(3, 2, 16), Attr(0, 4, 5)};
    rows_[1] = r1;
    rows_[2] = r2;
  }
  const TAbilLevelRow* FindLevel(std::int32_t lvl) const override {
    auto it = rows_.find(lvl);
    return it == rows_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::int32_t, TAbilLevelRow> rows_;
};

class JobOwner : public IAbilOwner {
 public:
  explicit JobOwner(std::uint8_t job) : job_(job) {}
  std::uint8_t GetAbilJob() const override { return job_; }

 private:
  std::uint8_t job_;
};

class AbilLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAbilLevelTable(&levels_);
    settings_.nMaxLevel = 2;
    SetAbilSettings(&settings_);
  }
  void TearDown() override {
    SetAbilLevelTable(nullptr);
    SetAbilSettings(nullptr);
  }
  TestLevels levels_;
  TAbilSettings settings_;
};

TEST_F(AbilLevelTest, NewCharacterTakesLevelOneOfItsJob) {
  JobOwner warrior(0);
  MyAbil a(&warrior);
  a.NewAbil();
  EXPECT_EQ(a.GetLevel(), 1);
  EXPECT_EQ(+a.m_Abil.MaxExp, 100);
  EXPECT_EQ(+a.m_Abil.Exp, 0);
  EXPECT_EQ(a.GetMaxHP(), 20);
  EXPECT_EQ(a.GetHP(), 20);
  EXPECT_EQ(a.GetMaxMP(), 10);
  EXPECT_EQ(a.GetMP(), 10);
  EXPECT_EQ(a.GetDc2(), 3);  // job 0 row
  EXPECT_EQ(a.GetMc2(), 0);  // job 1 row passed over
  EXPECT_EQ(a.GetAc1(), 1);  // every job
  EXPECT_EQ(+a.m_WAbil.MaxWeight, 50);
  EXPECT_EQ(+a.m_WAbil.MaxWearWeight, 15);
  EXPECT_EQ(+a.m_WAbil.MaxHandWeight, 12);
  EXPECT_EQ(a.m_nLvMaxHP, 20u);
  // A level attribute outside the record lands with the main sum.
  EXPECT_EQ(a.m_nLuck, 0);
  a.AddAbil();
  EXPECT_EQ(a.m_nLuck, 2);
  a.initAbil();
  a.AddAbil();
  EXPECT_EQ(a.m_nLuck, 2);  // again, not twice

  JobOwner wizard(1);
  MyAbil b(&wizard);
  b.NewAbil();
  EXPECT_EQ(b.GetDc2(), 0);
  EXPECT_EQ(b.GetMc2(), 4);
  EXPECT_EQ(+b.m_WAbil.MaxWeight, 40);
}

TEST_F(AbilLevelTest, LevelChangeAndLoginKeepHpAndExperience) {
  JobOwner warrior(0);
  MyAbil a(&warrior);
  TAbility saved{};
  saved.Level = 2;
  saved.HP = 7;
  saved.MP = 3;
  saved.Exp = 42;
  saved.DC2 = 999;  // junk that the level table replaces
  a.m_Abil = saved;
  a.NewHumRecalcAbils();
  EXPECT_EQ(a.GetHP(), 7);
  EXPECT_EQ(a.GetMP(), 3);
  EXPECT_EQ(+a.m_Abil.Exp, 42);
  EXPECT_EQ(a.GetMaxHP(), 35);
  EXPECT_EQ(a.GetDc2(), 5);
  EXPECT_EQ(+a.m_Abil.MaxExp, 0);  // level 2 is the cap

  settings_.nMaxLevel = 0;
  a.RecalcLevelAbilitys();
  EXPECT_EQ(+a.m_Abil.MaxExp, 250);

  a.SetLevel(1);
  a.RecalcLevelAbilitys();
  EXPECT_EQ(+a.m_Abil.MaxHP, 20);
  EXPECT_EQ(+a.m_Abil.MaxExp, 100);

  // A level the table does not know keeps its values and cannot level up.
  a.SetLevel(9);
  a.RecalcLevelAbilitys();
  EXPECT_EQ(+a.m_Abil.MaxHP, 20);
  EXPECT_EQ(+a.m_Abil.MaxExp, 0);
}

TEST(AbilBlock, NoLevelTableLeavesTheRecord) {
  MyAbil a;
  a.m_Abil.Level = 5;
  a.m_Abil.MaxHP = 77;
  a.m_Abil.MaxExp = 1000;
  a.RecalcLevelAbilitys();
  EXPECT_EQ(+a.m_Abil.MaxHP, 77);
  EXPECT_EQ(+a.m_Abil.MaxExp, 0);
}

}  // namespace
}  // namespace quarn
