// The magic and custom magic sheets: cells to records, the gate cool-down
// texts, and reloads against learned skills (record identity, the delayed
// release of replaced contents, a stress of reloads against readers).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../items/ItemsTestSupport.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "items/defs/ItemManager.h"
#include "magic/custom/CustomMagic.h"
#include "magic/formula/Formulation.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SideLoaders.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

using test::CaptureLog;
using test::Cells;
using test::N;
using test::S;
using Rows = std::vector<test::TRowValues>;

// A magic row: id, name, and the given further cells.
test::TRowValues MagicRow(int id, const std::string& name, std::initializer_list<std::pair<int, test::TCellValue>> more) {
  // Cells may hand back fewer than two cells, for instance when more is empty as for "NoCd"; the
  // row is widened so that writing columns 0 and 1 stays in range. Values given for those two
  // columns in more would be overwritten.
  test::TRowValues row = Cells(more);
  if (row.size() < 2) row.resize(2);
  row[0] = N(id);
  row[1] = S(name);
  return row;
}

// Tests share the process-wide custom magic list and delayed-free list, so each one starts and
// ends with the first cleared and the second newly made or gone. The sheets live under env, and a
// test changes data by writing a sheet again and loading it.
struct MagicLoaderFixture : ::testing::Test {
  test::TItemsEnv env;
  TEngineRegistries regs;
  TFrmDB db{TFrmDBLinks{}};
  // The loader asks for the registries through this callback, which points into the fixture; regs
  // is declared ahead of db and so outlives it.
  MagicLoaderFixture() { db.SetMagicRegistries([this] { return &regs; }); }
  void SetUp() override {
    // Has to exist before the first load, because contents replaced by a reload are handed to this
    // list for later release.
    CreateDelayFreeList();
    CustomMagicManager().SetCustomMagicList(nullptr);
  }
  void TearDown() override {
    // Reverse of SetUp: the custom list is dropped while the delayed-free list still exists.
    CustomMagicManager().SetCustomMagicList(nullptr);
    DestroyDelayFreeList();
  }
  // Puts the heading row on top, so rows holds data only. WriteCustom adds no heading: its first
  // row is read as data unless the test passes a "//" row itself.
  void WriteMagic(const Rows& rows) {
    Rows all{Cells({{0, S("//id")}, {1, S("name")}})};
    all.insert(all.end(), rows.begin(), rows.end());
    test::WriteSheetFile(env.Data() / "cfg_magic.xls", all);
  }
  void WriteCustom(const Rows& rows) { test::WriteSheetFile(env.Data() / "cfg_magiccustom.xls", rows); }
};

TEST_F(MagicLoaderFixture, CellsBecomeDefinitions) {
  const std::string longName(60, 'n');
  // Column 33 holds level-up entries split by "|", each level#value#icon. "30#2" has no icon and
  // must read as 0, and the entries are out of order so that the sort by level shows.
  WriteMagic({MagicRow(10, longName, {{2, N(1)}, {5, N(8)}, {32, N(1500)}, {33, S("30#3#7|10#1#5|30#2")},
                                      {35, S("abc")}, {39, S("2#5|4#1")}, {42, S("300#20")}, {43, N(3)}}),
              MagicRow(11, "Ice", {{35, S("=50")}, {36, N(1)}, {32, N(900)}, {44, S("4|5")}}),
              MagicRow(12, "Wind", {{35, S("2=50")}, {41, S("<SKILLLV>*.")}}),
              MagicRow(11, "Ice2", {{5, N(9)}})});
  CaptureLog log;
  EXPECT_EQ(db.LoadMagicDB(), 3);  // the skills the list holds (id 11 twice), which the start's line shows
  const TMagic* m = regs.FindMagic(10);
  ASSERT_NE(m, nullptr);
  // The sheet has 60 letters; the record keeps the first 50.
  EXPECT_EQ(m->sMagicName, std::string(50, 'n'));
  ASSERT_EQ(m->iLevelUp.size(), 3u);
  const int want[3][3] = {{10, 1, 5}, {30, 3, 7}, {30, 2, 0}};  // level, value, icon; equal levels keep text order
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m->iLevelUp[static_cast<std::size_t>(i)].LevelUpLevel, want[i][0]);
    EXPECT_EQ(m->iLevelUp[static_cast<std::size_t>(i)].LevelUpValue, want[i][1]);
    EXPECT_EQ(m->iLevelUp[static_cast<std::size_t>(i)].LevelUpIcon, want[i][2]);
  }
  EXPECT_EQ(m->btRateType, 1);  // "abc"
  EXPECT_EQ(m->nRatePower, 0);
  // "2#5|4#1" is position#count with positions from 1: 5 lands at index 1 and 1 at index 3.
  // Positions the cell doesn't name hold -1, and the list ends at the highest one named.
  EXPECT_EQ(m->aSpEffectCount, (std::vector<std::int32_t>{-1, 5, -1, 1}));
  EXPECT_EQ(m->nDelayDefault, 300);
  EXPECT_EQ(m->nDelayCell, 20);
  EXPECT_EQ(m->btTrainLv, 3);
  EXPECT_EQ(m->nAddRatio, 1);
  const TMagic* ice = regs.FindMagic(11);
  EXPECT_EQ(ice->sMagicName, "Ice2");  // the second row of an id overwrites the first
  EXPECT_EQ(ice->wPower, 9);
  EXPECT_EQ(ice->btRateType, 0);       // blank in the second row
  const TMagic* wind = regs.FindMagic(12);
  // The stored type is the number before "=" plus one, so "2=50" gives type 3 with power 50. Text
  // that is no number counts as 0 and gives 1, as "abc" did above, while a blank cell leaves 0.
  EXPECT_EQ(wind->btRateType, 3);
  EXPECT_EQ(wind->nRatePower, 50);
  EXPECT_EQ(wind->nDelayDefault, 400);  // blank delay
  EXPECT_EQ(wind->formula, nullptr);    // does not parse: logged with file and row
  EXPECT_TRUE(log.Contains("技能威力计算公式错误：<SKILLLV>*.", TLogChannel::Script));
  // Lookup by name ignores case and finds the same contents as lookup by id, under the name of the
  // later row.
  EXPECT_EQ(regs.FindMagic("ICE2"), ice);
  // "=50": the split skips the leading "=".
  WriteMagic({MagicRow(11, "Ice", {{35, S("=50")}})});
  db.LoadMagicDB();
  // With the "=" skipped, 50 is taken as the type and stored as 51, which leaves nothing for the
  // power.
  EXPECT_EQ(regs.FindMagic(11)->btRateType, 51);
  EXPECT_EQ(regs.FindMagic(11)->nRatePower, 0);
}

TEST_F(MagicLoaderFixture, CoolDownTextsTakeTheCustomForm) {
  WriteMagic({MagicRow(1201, "Slash", {{32, N(3000)}, {43, N(3)}}), MagicRow(7, "Hero", {{32, N(500)}, {36, N(1)}}),
              MagicRow(1202, "Mage", {{32, N(800)}, {43, N(2)}, {44, S("5")}}), MagicRow(8, "NoCd", {})});
  WriteCustom({Cells({{0, N(1201)}, {2, N(1)}, {27, S("1")}}), Cells({{0, N(1202)}, {2, N(1)}})});
  db.LoadMagicDB();
  // One "id,column 43,column 44;" group per skill, blank cells as 0. Skill 8 is listed although it
  // has no cool-down.
  EXPECT_EQ(MagicTexts().sMagicCDGroup, "1201,3,0;7,0,0;1202,2,5;8,0,0;");
  db.LoadCustomMagicDB();
  // Entries are id=cool-down, and skill 8 is left out for having none. The "#1" comes from column
  // 27 of the custom row; 1202 has a custom row with that cell blank and gets no suffix. The magic
  // load ran with no custom list, so it is the custom load that brings the suffix in.
  EXPECT_EQ(MagicTexts().sMagicCD, "1201=3000#1;7=500;1202=800");
  // A magic reload keeps the one form.
  db.LoadMagicDB();
  EXPECT_EQ(MagicTexts().sMagicCD, "1201=3000#1;7=500;1202=800");
  // A missing sheet: the exception, and the texts in use stay.
  std::filesystem::remove(env.Data() / "cfg_magic.xls");
  EXPECT_THROW(db.LoadMagicDB(), std::runtime_error);
  // The same failure through the reload entry comes back as -1 instead of an exception. 16 picks
  // the magic sheet, as 30 picks the custom one further down.
  EXPECT_EQ(db.ReloadExcle(16), -1);
  EXPECT_EQ(MagicTexts().sMagicCD, "1201=3000#1;7=500;1202=800");
  EXPECT_NE(regs.FindMagic(1201), nullptr);
}

TEST_F(MagicLoaderFixture, LearnedSkillFollowsReloadsAndOldContentsWaitThirtySeconds) {
  test::FakeClock clock;
  WriteMagic({MagicRow(5, "Fire", {{5, N(10)}, {41, S("<SKILLLV>*10")}})});
  db.LoadMagicDB();
  TUserMagic learned;
  learned.MagicInfo = regs.FindMagic(5);
  learned.btLevel = 2;
  // A plain pointer to the first load's contents. It stays on them, while learned.MagicInfo is
  // read afresh after each reload and shows the new ones.
  const TMagic* before = learned.MagicInfo;
  // Weak, so that watching the formula doesn't keep it alive; a shared pointer here would stop it
  // from ever expiring.
  std::weak_ptr<const void> oldFormula = before->FormulaHold;
  std::int64_t power = 0;
  ASSERT_TRUE(GetFMPower(nullptr, &learned, power, 1.0));
  // The learned level is 2, so <SKILLLV>*10 gives 20; the later formula <SKILLLV>*100 gives 200.
  EXPECT_EQ(power, 20);

  // Blank formula cell: the compiled formula stays.
  WriteMagic({MagicRow(5, "Fire", {{5, N(11)}})});
  db.LoadMagicDB();
  EXPECT_EQ(learned.MagicInfo->wPower, 11);
  // The first and second contents now share one formula, so it can go only when both have been
  // released. The fake clock stands still between the loads, which puts both releases at the same
  // moment.
  EXPECT_EQ(learned.MagicInfo->FormulaHold, before->FormulaHold);
  // A new formula: the old contents and formula stay whole for 29 s.
  WriteMagic({MagicRow(5, "Fire", {{5, N(12)}, {41, S("<SKILLLV>*100")}})});
  db.LoadMagicDB();
  EXPECT_EQ(learned.MagicInfo->wPower, 12);
  ASSERT_TRUE(GetFMPower(nullptr, &learned, power, 1.0));
  EXPECT_EQ(power, 200);
  // Just short of the thirty seconds: FreeDelayObject(false) must leave entries that are not yet
  // due.
  clock.Advance(29'000);
  FreeDelayObject(false);
  EXPECT_EQ(before->sMagicName, "Fire");  // still whole (ASan would flag a freed read)
  EXPECT_FALSE(oldFormula.expired());
  // Brings the total to 30,001 ms, just past the limit. From here on before must not be read, as
  // its contents may be gone.
  clock.Advance(1'001);
  FreeDelayObject(false);
  EXPECT_TRUE(oldFormula.expired());
  EXPECT_EQ(learned.MagicInfo->wPower, 12);
  // A magic missing from the sheet keeps its record and contents.
  WriteMagic({MagicRow(6, "Other", {})});
  db.LoadMagicDB();
  EXPECT_EQ(learned.MagicInfo->wPower, 12);
  // Skills 5 and 6: the sheet adds or replaces records but removes none.
  EXPECT_EQ(regs.Magics().Count(), 2u);
}

// Each generation writes its number into several fields of a skill, so a reader that meets two
// different numbers in one skill has seen a mix of two publishes.
TEST(MagicRegistryStress, ReloadsAgainstReadersOnFourThreads) {
  CreateDelayFreeList();
  TMagicRegistry reg;
  auto publish = [&](int gen) {
    std::vector<std::unique_ptr<TMagic>> defs;
    for (int id = 1; id <= 64; ++id) {
      auto m = std::make_unique<TMagic>();
      m->wMagicID = static_cast<std::uint16_t>(id);
      m->sMagicName = "m" + std::to_string(id);
      m->wPower = static_cast<std::uint16_t>(gen);
      m->iLevelUp.assign(3, TLevelUpItem{gen, gen, gen});
      defs.push_back(std::move(m));
    }
    reg.Publish(std::move(defs));
  };
  // The first generation must be in place before the learned skills look up their records, or they
  // would hold null.
  publish(1);
  std::vector<TUserMagic> learned(64);
  for (int i = 0; i < 64; ++i) learned[static_cast<std::size_t>(i)].MagicInfo = reg.FindMagic(i + 1);
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      long n = 0;
      while (!stop.load()) {
        for (int i = 0; i < 64; ++i) {
          // Taken once per pass, so that the size, the icon and the power are compared within one
          // set of contents; going through learned for each field could straddle a publish.
          const TMagic* m = learned[static_cast<std::size_t>(i)].MagicInfo;
          const TMagic* byId = reg.FindMagic(i + 1);
          // Published names start with a small "m", so this also runs the case-blind name lookup
          // against the reloads.
          const TMagic* byName = reg.FindMagic("M" + std::to_string(i + 1));
          // Each read sees one whole set of contents.
          if (!m || !byId || !byName || m->iLevelUp.size() != 3 || m->iLevelUp[2].LevelUpIcon != m->wPower) {
            ADD_FAILURE() << "torn read on thread " << t;
            stop = true;
          }
          ++n;
        }
      }
      // Counted locally and added once at the end, which keeps the readers from contending over
      // the counter during the loop.
      reads += n;
    });
  for (int gen = 2; gen < 300; ++gen) publish(gen);
  stop = true;
  for (auto& th : readers) th.join();
  EXPECT_GT(reads.load(), 0);
  // The learned skill was bound at generation 1 and reads the last one published, 299.
  EXPECT_EQ(learned[0].MagicInfo->wPower, 299);
  // Comes after the join, since a reader may still hold contents that a publish has replaced.
  DestroyDelayFreeList();
}

TEST(BuffRecordStress, ReloadsAgainstRunningBuffsOnFourThreads) {
  CreateDelayFreeList();
  auto publish = [](int gen) {
    std::vector<std::shared_ptr<const TBuffInfo>> infos;
    for (int id = 42001; id <= 42032; ++id) {
      auto b = std::make_shared<TBuffInfo>();
      b->iBuffId = id;
      b->iGroup = static_cast<std::uint16_t>(gen);
      // Both attributes carry the generation in btID, to be compared with iGroup, which holds the
      // same number.
      b->AttList.assign(2, TAddAbilInfo{gen, 3, gen, {}, 0, 0, 0});
      infos.push_back(std::move(b));
    }
    PublishBuffInfos(infos);
  };
  publish(1);
  std::vector<TBuffInfoRef> running(32);
  // Bound once, at generation 1, and kept through all later publishes, as a running buff would
  // keep its reference.
  for (int i = 0; i < 32; ++i) running[static_cast<std::size_t>(i)] = FindBuffInfo(42001 + i);
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop.load()) {
        for (int i = 0; i < 32; ++i) {
          // Resolved once per pass, so the list and the group are compared within one set of
          // contents. The lookup by id is only checked for finding something.
          const TBuffInfo& d = *running[static_cast<std::size_t>(i)];
          std::shared_ptr<const TBuffInfo> found = FindBuffInfo(42001 + i);
          if (d.AttList.size() != 2 || d.AttList[1].btID != d.iGroup || !found) {
            ADD_FAILURE() << "torn buff read";
            stop = true;
          }
        }
      }
    });
  for (int gen = 2; gen < 300; ++gen) publish(gen);
  stop = true;
  for (auto& th : readers) th.join();
  EXPECT_EQ(running[0]->iGroup, 299);
  DestroyDelayFreeList();
}

// ---- custom magic ----

TEST_F(MagicLoaderFixture, CustomMagicCellsPerModeAndShape) {
  TItemMagange items;
  // The item sheets are loaded before the custom sheet because its item entries are matched
  // against these definitions, by name or by index.
  SetItemManager(&items);
  test::WriteItemSheets(env, {Cells({{0, N(25)}, {1, S("Sword")}})}, {Cells({{0, N(30)}, {1, S("Gem")}})});
  ASSERT_GE(items.LoadItemsDB(), 0);
  WriteCustom({
      Cells({{0, S("//id")}}),
      // mode 1, single target with count 0, items by name and index, one tip, effects and buffs
      Cells({{0, N(1201)}, {2, N(1)}, {4, N(0)}, {5, N(-2)}, {6, S("1#Gem#2#1|2#25#1#2#5|0#Gem|1#Nothing")},
             {8, S("after#1")}, {9, S("4#0#1")}, {14, S("2#1#2#3#4#5#6#7|9#1")}, {15, S("2#1#2#3#4#5")},
             {17, S("0#1")}, {20, S("1#2#3#4#5#6#7")}, {24, S("1#2#3#4#5#6#7#300")}, {25, S("1#1")},
             {26, S("5#x#-1#7")}, {27, S("1")}}),
      Cells({{0, N(1202)}, {2, N(8)}}),  // mode 8: dropped (logged), the next row is read
      Cells({{0, N(1203)}, {2, N(5)}, {4, N(1)}, {10, S("2#3")}, {13, S("7#1")}}),  // range; map effect defaults
      Cells({{0, N(1204)}, {2, N(4)}, {4, N(5)}, {8, S("a|b|c|d")}, {22, S("Skeleton#3#2")}}),
      Cells({{0, N(1205)}, {2, N(2)}, {4, N(3)}, {12, S("-6#1")}, {23, S("0#9|4#5#6")}, {25, S("0")}}),
  });
  CaptureLog log;
  // Six rows were written, and the result counts them all, heading and dropped mode 8 row
  // included; the table itself holds four skills.
  EXPECT_EQ(db.LoadCustomMagicDB(), 6);
  auto t = CustomMagicManager().CustomMagicList();
  ASSERT_EQ(t->size(), 4u);
  const TCustomMagic& a = t->at(1201);
  EXPECT_EQ(a.nRealHarm, 0);
  ASSERT_TRUE(a.MagicItem);
  // Of four entries two remain: "0#Gem" is left out because of its use type 0, and "1#Nothing"
  // because no item has that name, which is logged.
  ASSERT_EQ(a.MagicItem->size(), 2u);
  EXPECT_EQ((*a.MagicItem)[0].nItemId, 30);
  EXPECT_EQ((*a.MagicItem)[0].nDuraDec, 0);
  EXPECT_EQ((*a.MagicItem)[1].nItemId, 25);  // by index
  EXPECT_EQ((*a.MagicItem)[1].nUseType, 2);
  EXPECT_EQ((*a.MagicItem)[1].nDuraDec, 5);
  // The third field of an entry is the count: 2 shows as "Gem*2", while a count of 1 shows the
  // bare name.
  EXPECT_EQ(a.sItemDetail, "Gem*2,Sword");
  EXPECT_TRUE(log.Contains("'Nothing' names no item definition"));
  EXPECT_EQ(a.MagicTip[0].sTip, "after");
  EXPECT_TRUE(a.MagicTip[0].bEnable);
  EXPECT_FALSE(a.MagicTip[1].bEnable);
  EXPECT_EQ(a.TargetParam, (std::array<std::int32_t, 6>{4, 1, 1, 2, 0, 0}));  // count 0 stored as 1
  ASSERT_TRUE(a.AddEffect);
  ASSERT_EQ(a.AddEffect->size(), 4u);  // red poison, ice, space move, attribute (push "0" adds nothing)
  EXPECT_EQ((*a.AddEffect)[0].nTypeID, CME_RedPoison);
  // In "2#1#2#3#4#5#6#7" the leading 2 picks red poison and the other seven numbers become its
  // parameters. The second entry, "9#1", adds no effect.
  EXPECT_EQ((*a.AddEffect)[0].nParam, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ((*a.AddEffect)[1].nTypeID, CME_Ice);
  EXPECT_EQ((*a.AddEffect)[2].nTypeID, CME_SpaceMove);
  EXPECT_EQ((*a.AddEffect)[2].nParam.back(), 0);  // the last takes the rest "6#7": no number
  EXPECT_EQ((*a.AddEffect)[3].nTypeID, CME_Attr);
  EXPECT_EQ((*a.AddEffect)[3].nParam[7], 0);  // 300 is outside 0..255
  // Column 25 holds prohibitions, the reverse of the stored flags: "1#1" switches both uses off,
  // and the "0" of skill 1205 leaves use in the safe zone on.
  EXPECT_FALSE(a.boUseInSafe);
  EXPECT_FALSE(a.boUseInCityWar);
  // From "5#x#-1#7" the text and the negative number are dropped, and the order of the rest is
  // kept.
  EXPECT_EQ(*a.cmBuffID, (std::vector<std::int32_t>{5, 7}));
  EXPECT_TRUE(CustomMagicManager().IsWarriorMagic(1201));
  EXPECT_TRUE(log.Contains("mode 8 is not 1 to 7"));
  const TCustomMagic& r = t->at(1203);
  EXPECT_EQ(r.TargetParam, (std::array<std::int32_t, 6>{2, 3, 0, 0, 0, 0}));
  ASSERT_TRUE(r.cmMapEffect);
  EXPECT_EQ(r.cmMapEffect->nEffectId, 7);
  // "7#1" stops after two fields, so the base interval and base run time take their defaults, 1000
  // and 3000.
  EXPECT_EQ(r.cmMapEffect->nIntervalBase, 1000);
  EXPECT_EQ(r.cmMapEffect->nRunTimeBase, 3000);
  const TCustomMagic& s4 = t->at(1204);
  EXPECT_EQ(s4.TargetParam, (std::array<std::int32_t, 6>{}));  // target type 5
  EXPECT_EQ(s4.MagicTip[2].sTip, "c");
  EXPECT_TRUE(log.Contains("more than three tips; 'd' ignored"));
  ASSERT_TRUE(s4.cmRecall);
  EXPECT_EQ(s4.cmRecall->sMonName, "Skeleton");
  EXPECT_EQ(s4.cmRecall->nLevelBase, 3);
  EXPECT_EQ(s4.cmRecall->nLevelExt, 2);
  const TCustomMagic& arc = t->at(1205);
  EXPECT_EQ(arc.TargetParam[0], 3);  // -6 becomes 3
  EXPECT_EQ(arc.TargetParam[1], 1);
  EXPECT_EQ(arc.TargetParam[2], 2);
  ASSERT_TRUE(arc.AddEffect);
  ASSERT_EQ(arc.AddEffect->size(), 1u);  // the shield entry "0#9" is skipped
  // The three numbers given are padded with zeros to the six parameters of this effect.
  EXPECT_EQ((*arc.AddEffect)[0].nParam, (std::vector<std::int32_t>{4, 5, 6, 0, 0, 0}));
  EXPECT_TRUE(arc.boUseInSafe);

  // A repeated id keeps the table in use.
  WriteCustom({Cells({{0, N(1300)}, {2, N(1)}}), Cells({{0, N(1300)}, {2, N(1)}})});
  EXPECT_EQ(db.ReloadExcle(30), -1);
  // Still the four skills of the earlier load: the repeated id rejects the whole sheet, and not
  // even the first 1300 row gets in.
  EXPECT_EQ(CustomMagicManager().CustomMagicList()->size(), 4u);
  // items is local to this test, so the global pointer to it is cleared before it goes out of
  // scope.
  SetItemManager(nullptr);
}

}  // namespace
}  // namespace quarn
