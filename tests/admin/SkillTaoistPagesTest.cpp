// The taoist pages of the skill form and the general group's shield and
// summon-class pages: which keys each save writes, the check box rules,
// the live writes, the save orders, the summon tables' check, the default
// names and the text parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/TextCoding.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "monsters/MonManage.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr std::int32_t kUnwritten = 987654321;  // no control of these pages can hold it

class SkillTaoistPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    store = std::make_unique<TSkillCfgManager>((dir / "SkillConfig.conf").string());
    previous = g_SkillCfgManager.exchange(store.get());
    auto table = std::make_shared<TMonsterTable>();
    for (auto [name, race] : {std::pair{"鸡", 80}, std::pair{"鹿", 81}, std::pair{"稻草人", 0}}) {
      auto m = std::make_shared<TMonInfo>();
      m->sName = name;
      m->wRace = race;
      table->Add(m);
    }
    regs.SetMonsterList(table);
    SetMonsterRegistries(&regs);
    form = std::make_unique<TSkillConfigForm>(Seams());
    form->Open();
    form->BeginRequest("tester");
  }
  void TearDown() override {
    form.reset();
    SetMonsterRegistries(nullptr);
    g_SkillCfgManager.store(previous);
  }
  static TAmuletRefreshSeams Seams() {
    TAmuletRefreshSeams s;
    s.threads = [] { return std::vector<IWorldThreadView*>{}; };
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.send = [](IWorldPlayer*) {};
    return s;
  }
  TForm& F() { return form->Form(); }
  // Makes the leaf page the one showing (each page control on the way on
  // its page), then runs its page load.
  void Show(const std::string& leaf) {
    std::string page = leaf;
    while (!page.empty()) {
      const TControl& p = F().At(page);
      const TControl& pc = F().At(p.parent);
      for (std::size_t i = 0; i < pc.items.size(); ++i)
        if (pc.items[i] == page) F().SetActivePage(pc.name, static_cast<int>(i));
      page = pc.parent;
    }
    F().ShowPage(leaf);
  }
  void Press(const std::string& button) {
    form->BeginRequest("tester");
    F().At(button).onClick();
  }
  void Store(std::uint16_t skill, std::uint16_t sc, std::int32_t level, std::int32_t value) {
    store->SetValues({{.SkillId = skill, .SCId = sc, .Level = level, .Value = value}});
  }
  void StoreAll(std::uint16_t skill, std::int32_t value) {
    std::vector<TSkillCfgWrite> all;
    for (std::uint16_t sc = 0; sc <= 15; ++sc)
      for (std::int32_t lv = 0; lv < kSkillCfgLevels; ++lv)
        all.push_back({.SkillId = skill, .SCId = sc, .Level = lv, .Value = value});
    store->SetValues(all);
  }
  std::string SetupText() const { return GbkToUtf8(dir.Read("!Setup.txt")); }

  test::TempDir dir;
  std::unique_ptr<TSkillCfgManager> store;
  TSkillCfgManager* previous = nullptr;
  TEngineRegistries regs;
  std::unique_ptr<TSkillConfigForm> form;
};

// Each save writes every key of its page's table, hidden rows included, and
// nothing of another skill: keys still holding the mark were not written.
TEST_F(SkillTaoistPagesTest, EachPageSaveWritesItsKeysAndOnlyThose) {
  const struct {
    const char* page;
    const char* button;
    std::uint16_t skill;
    std::size_t keys;
    std::vector<std::pair<std::uint16_t, std::int32_t>> never;  // (setting, level) left alone
  } cases[] = {
      {"tsZYS", "btnzysSave", 2, 48, {}},
      {"tsQTZYS", "BtnQtzysSave", 29, 48, {}},
      {"tsHss", "btnHshengsSave", 77, 34, {}},
      {"tsYjs", "btnyjsSave", 120, 39, {}},
      {"tsXXDF", "btnXxdfSave", 136, 60, {{5, 1}}},
      {"tsYSS", "btnYsSSave", 129, 11, {}},
      {"tsSkill37", "btnSkill37Save", 37, 14, {}},
      {"tsSkill38", "btnSkill38Save", 38, 14, {}},
      {"tsSkill122", "btnSkill122Save", 122, 39, {}},
      {"tsSkill13", "btnSkill13Save", 13, 15, {}},
      {"tsSDS", "btnSdsSave", 6, 45, {}},
      {"tsSkill18", "btnSkill18Save", 18, 15, {}},
      {"tsSDDF", "btnSDdfSave", 135, 55, {{5, 4}}},
      {"tabQZSkill", "btnQzmfSave", 89, 57, {}},
      {"tsMiaoying", "btnMywzSave", 121, 20, {}},
      {"tsMakeSkeletonSlave", "btnZhklSave", 17, 24, {{9, 0}}},
      {"tsMakeSuperSkeletonSlave", "btnSuperZhklSave", 105, 24, {}},
      {"tsMakeSinSuSlave", "btnzhssSave", 30, 35, {{3, 5}}},
      {"tsMon", "btnZHLJSave", 30, 35, {{3, 5}}},
      {"tsYMQJS", "btnYmqjsSave", 142, 35, {}},
  };
  for (const auto& c : cases) {
    StoreAll(c.skill, 7);
    Show(c.page);
    StoreAll(c.skill, kUnwritten);
    const std::size_t records = store->RecordCount();
    Press(c.button);
    EXPECT_EQ(form->FailStatus(), 0) << c.page << ": " << form->FailText();
    std::size_t written = 0;
    for (std::uint16_t sc = 0; sc <= 15; ++sc)
      for (std::int32_t lv = 0; lv < kSkillCfgLevels; ++lv) written += store->GetValue(c.skill, sc, lv, false) != kUnwritten;
    EXPECT_EQ(written, c.keys) << c.page;
    EXPECT_EQ(store->RecordCount(), records) << c.page << ": a key of another skill was written";
    for (auto [sc, lv] : c.never) EXPECT_EQ(store->GetValue(c.skill, sc, lv, false), kUnwritten) << c.page;
    EXPECT_FALSE(F().At(c.button).enabled) << c.page;
    EXPECT_FALSE(form->boModValued) << c.page;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "SkillConfig.conf"));
}

// A check box shows its value by its rule (exactly 1, or a low byte not 0)
// and stores 1 or 0.
TEST_F(SkillTaoistPagesTest, CheckBoxesFollowTheirRuleAndStoreOneOrZero) {
  const struct {
    const char* page;
    const char* button;
    const char* box;
    std::uint16_t skill, sc;
    std::int32_t level;
    bool lowByte;
  } boxes[] = {
      {"tsHss", "btnHshengsSave", "chkHuiShengSCunstom", 77, 4, 0, false},
      {"tsSkill37", "btnSkill37Save", "chkSkill37_9_0", 37, 9, 0, true},
      {"tsSkill122", "btnSkill122Save", "chkSkill122_9_0", 122, 9, 0, true},
      {"tsSkill122", "btnSkill122Save", "chkSkill122_9_4", 122, 9, 4, false},
      {"tsXXDF", "btnXxdfSave", "chkXXSucc", 136, 5, 0, false},
      {"tsSkill13", "btnSkill13Save", "chkSkill13_9_0", 13, 9, 0, true},
      {"tsSkill18", "btnSkill18Save", "chkSkill18_9_0", 18, 9, 0, true},
      {"tabQZSkill", "btnQzmfSave", "chkdaoshuAdd", 89, 6, 0, false},
      {"tsMiaoying", "btnMywzSave", "chkFlyShow", 121, 3, 3, false},
      {"tsMHDF", "btnMhdfSave", "chkMHSuccPer", 160, 5, 0, false},
      {"tsFlowerTranJade", "btnYhjySave", "chkFJAcDecPer", 123, 4, 0, false},
      {"tsMon", "btnZHLJSave", "ChkRefbbProp", 30, 4, 0, false},
  };
  for (const auto& b : boxes)
    for (std::int32_t stored : {0, 1, 2, 256}) {
      Store(b.skill, b.sc, b.level, stored);
      Show(b.page);
      const bool want = stored == 1 || (b.lowByte && (stored & 0xFF) != 0);
      EXPECT_EQ(F().At(b.box).value != 0, want) << b.box << " stored " << stored;
      Press(b.button);
      EXPECT_EQ(store->GetValue(b.skill, b.sc, b.level, false), want ? 1 : 0) << b.box << " stored " << stored;
    }
}

TEST_F(SkillTaoistPagesTest, CloudFlagShowsTheStoredSettingAndTheSaveMakesItLive) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bYJSCheced = true; }));
  Store(120, 4, 1, 0);
  Store(120, 4, 3, 5);
  Store(120, 4, 4, 1);
  Show("tsYjs");
  EXPECT_EQ(F().At("chkNXLHCheced").value, 0);
  EXPECT_FALSE(g_DataConfig->bYJSCheced);  // the shown page puts the stored setting in force
  EXPECT_FALSE(F().At("btnyjsSave").enabled);
  // Shown again with the flag off and the stored setting on: it comes on.
  Store(120, 4, 1, 1);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bYJSCheced = false; }));
  Show("tsYjs");
  EXPECT_EQ(F().At("chkNXLHCheced").value, 1);
  EXPECT_TRUE(g_DataConfig->bYJSCheced);
  Store(120, 4, 1, 0);
  Show("tsYjs");
  EXPECT_FALSE(g_DataConfig->bYJSCheced);
  EXPECT_EQ(F().At("YJSHighRelevel").value, 1);
  EXPECT_FALSE(F().At("YJSHighRelevel").enabled);
  // The level rule on: its eleven spin edits are disabled, still saved.
  for (int lv = 0; lv <= 10; ++lv) EXPECT_FALSE(F().At("SeYunJiShuLevdecRate" + std::to_string(lv)).enabled);
  for (int lv = 0; lv <= 10; ++lv) EXPECT_TRUE(F().At("speYunJiShuLevdecRateEx" + std::to_string(lv)).enabled);
  EXPECT_FALSE(form->boModValued);
  Press("btnyjsSave");
  EXPECT_FALSE(g_DataConfig->bYJSCheced);
  EXPECT_EQ(store->GetValue(120, 4, 1, false), 0);
  EXPECT_EQ(store->GetValue(120, 4, 3, false), 1);
  EXPECT_NE(SetupText().find("bYJSCheced=0"), std::string::npos);
  // A click puts the flag in force at once and marks the page.
  F().SetChecked("chkNXLHCheced", true);
  EXPECT_TRUE(g_DataConfig->bYJSCheced);
  EXPECT_TRUE(F().At("btnyjsSave").enabled);
  F().SetChecked("Quarn_Skill120_Highlevel", false);
  for (int lv = 0; lv <= 10; ++lv) EXPECT_TRUE(F().At("SeYunJiShuLevdecRate" + std::to_string(lv)).enabled);
  // The restore puts the setting's default in force too.
  F().At(SkillRestoreButton("tsYjs")).onClick();
  EXPECT_EQ(g_DataConfig->bYJSCheced, SkillCfgDefValue(120, 4, 1) == 1);
  EXPECT_EQ(F().At("YJSHighLevel").value, 9);
}

TEST_F(SkillTaoistPagesTest, YinYangBoxesDisableTheMpGroupAndKeepTheBreakSwitch) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bYYbreakProc = true; }));
  Store(122, 9, 5, -5);
  Store(122, 9, 4, 1);
  Show("tsSkill122");
  EXPECT_EQ(F().At("seSkill122_9_5").value, -1);
  EXPECT_FALSE(F().At("grp601").enabled);
  EXPECT_EQ(F().At("Quarn_Skill122_Proc").value, 1);
  F().SetChecked("chkSkill122_9_4", false);
  EXPECT_TRUE(F().At("grp601").enabled);
  F().SetChecked("Quarn_Skill122_Proc", false);
  EXPECT_FALSE(g_DataConfig->bYYbreakProc);
  F().At(SkillRestoreButton("tsSkill122")).onClick();
  EXPECT_EQ(F().At("Quarn_Skill122_Proc").value, 0);  // the restore keeps the switch in force
  EXPECT_FALSE(g_DataConfig->bYYbreakProc);
  Press("btnSkill122Save");
  EXPECT_EQ(store->GetValue(122, 9, 5, false), std::clamp(SkillCfgDefValue(122, 9, 5), -1, 10000));
  EXPECT_NE(SetupText().find("YYBreakProc=0"), std::string::npos);
}

// The green poison's interval: a page load writes nothing, an edit is in
// force at once, an emptied box is refused, 0 ends at 1; the save writes the option group
// before the skill settings file.
TEST_F(SkillTaoistPagesTest, PoisonIntervalIsLiveNeverZeroAndItsGroupIsWrittenFirst) {
  const std::uint32_t before = g_DataConfig->dwPosionDecHealthTime;
  Store(6, 5, 9, 4444);
  Show("tsSDS");
  EXPECT_EQ(F().At("seEditPosionDecHealthTime").value, 4444);
  EXPECT_EQ(g_DataConfig->dwPosionDecHealthTime, before);
  F().CommitSpinText("seEditPosionDecHealthTime", "3000");
  EXPECT_EQ(g_DataConfig->dwPosionDecHealthTime, 3000u);
  EXPECT_FALSE(F().CommitSpinText("seEditPosionDecHealthTime", ""));  // emptied: refused
  EXPECT_EQ(F().At("seEditPosionDecHealthTime").value, 3000);
  EXPECT_EQ(g_DataConfig->dwPosionDecHealthTime, 3000u);
  F().ClearDialogs();
  F().SetValue("seEditPosionDecHealthTime", 0);
  EXPECT_EQ(g_DataConfig->dwPosionDecHealthTime, 1u);
  // The skill file cannot be written: the option group is already on disk.
  std::filesystem::create_directories(dir / "taken" / "SkillConfig.conf");
  TSkillCfgManager broken((dir / "taken" / "SkillConfig.conf").string());
  g_SkillCfgManager.store(&broken);
  Press("btnSdsSave");
  g_SkillCfgManager.store(store.get());
  EXPECT_EQ(form->FailStatus(), 500);
  EXPECT_NE(SetupText().find("PosionDecHealthTime=1"), std::string::npos) << SetupText();
  EXPECT_EQ(broken.GetValue(6, 5, 9, false), 1);
  EXPECT_TRUE(F().At("btnSdsSave").enabled);
  EXPECT_TRUE(form->boModValued);
}

// The order of a save's steps shows when the skill settings file cannot be
// written: a group written before it is on disk, one after it is not.
TEST_F(SkillTaoistPagesTest, SavesWriteTheirFilesInTheirPagesOrder) {
  const struct {
    const char* page;
    const char* button;
    bool groupFirst;
  } cases[] = {
      {"tsYjs", "btnyjsSave", true},          {"tsSDS", "btnSdsSave", true},
      {"tsMakeSkeletonSlave", "btnZhklSave", true}, {"tsMakeSuperSkeletonSlave", "btnSuperZhklSave", true},
      {"tsMon", "btnZHLJSave", true},         {"tsSkill122", "btnSkill122Save", false},
      {"tsMiaoying", "btnMywzSave", false},   {"tsMakeSinSuSlave", "btnzhssSave", false},
  };
  std::filesystem::create_directories(dir / "taken" / "SkillConfig.conf");
  TSkillCfgManager broken((dir / "taken" / "SkillConfig.conf").string());
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "!Setup.txt");
    g_SkillCfgManager.store(store.get());
    Show(c.page);
    g_SkillCfgManager.store(&broken);
    Press(c.button);
    g_SkillCfgManager.store(store.get());
    EXPECT_EQ(form->FailStatus(), 500) << c.page;
    EXPECT_EQ(std::filesystem::exists(dir / "!Setup.txt"), c.groupFirst) << c.page;
  }
}

// A restore followed by a save stores the defaults of hidden rows too.
TEST_F(SkillTaoistPagesTest, RestoreThenSaveStoresHiddenDefaults) {
  Store(13, 9, 3, 555);
  Show("tsSkill13");
  EXPECT_EQ(F().At("seSkill13_9_3").value, 555);
  F().At(SkillRestoreButton("tsSkill13")).onClick();
  EXPECT_EQ(store->GetValue(13, 9, 3, false), 555);  // the restore stores nothing
  Press("btnSkill13Save");
  EXPECT_EQ(store->GetValue(13, 9, 3, false), std::clamp(SkillCfgDefValue(13, 9, 3), 1, 1000000));
}

TEST_F(SkillTaoistPagesTest, CloakSwitchIsLiveAndNotLoadedByItsPage) {
  Show("tsMiaoying");
  const bool was = g_DataConfig->bSkill121NoThrough;
  EXPECT_EQ(F().At("Quarn_Skill121_NoThrough").value != 0, false);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bSkill121NoThrough = true; }));
  Show("tsMiaoying");
  EXPECT_EQ(F().At("Quarn_Skill121_NoThrough").value != 0, was);  // not loaded here
  F().SetChecked("Quarn_Skill121_NoThrough", true);
  EXPECT_TRUE(g_DataConfig->bSkill121NoThrough);
  EXPECT_TRUE(F().At("btnMywzSave").enabled);
  Press("btnMywzSave");
  EXPECT_NE(SetupText().find("Skill121NoThrough=1"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "SkillConfig.conf"));
}

TEST_F(SkillTaoistPagesTest, ShieldPageWritesOnChangeAndSavesTheGroupOnly) {
  Show("ts2");
  EXPECT_FALSE(F().At("btnHtsdSave").enabled);
  F().SetValue("seShieldTime", 77);
  F().SetValue("seShieldDecAct", 500);  // limited to 100
  F().SetChecked("chkZRBrokenShield", true);
  EXPECT_EQ(g_DataConfig->nShieldTime, 77);
  EXPECT_EQ(g_DataConfig->nShieldDecAct, 100);
  EXPECT_TRUE(g_DataConfig->bZRBrokenShield);
  Press("btnHtsdSave");
  EXPECT_NE(SetupText().find("ShieldTime=77"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "SkillConfig.conf"));
  EXPECT_FALSE(F().At("btnHtsdSave").enabled);
}

// tsMon loads every skill 30 control of both pages; its restore reloads only
// its own setting 3 and 4, the beast page's restore everything; both put the
// default name, count, kind count and recall range in force.
TEST_F(SkillTaoistPagesTest, BeastRoutineExtentsAndRestoreValuesInForce) {
  for (std::uint16_t sc : {1, 2, 3, 4, 9})
    for (std::int32_t lv = 0; lv <= 10; ++lv) Store(30, sc, lv, 55);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nBBkindNum = 4;
    c.nBBRecallRange = 30;
    c.sDragon = "别名";
    c.nDragonCount = 9;
  }));
  Show("tsMon");
  EXPECT_EQ(F().At("seSSMoveTime0").value, 55);
  EXPECT_EQ(F().At("seSkill30_9_1").value, 55);
  EXPECT_EQ(F().At("seSSHitdaoshu").value, 55);
  EXPECT_EQ(F().At("SeBBkindNum").value, 4);
  EXPECT_FALSE(F().At("ChkRefbbProp").enabled);
  F().SetValue("seSSMoveTime0", 66);
  F().At("btnZHLJNDefault").onClick();
  EXPECT_EQ(F().At("seSSHitdaoshu").value, std::clamp(SkillCfgDefValue(30, 3, 0), 0, 1000));
  EXPECT_EQ(F().At("seSSMoveTime0").value, 66);  // narrow
  EXPECT_EQ(F().At("seSkill30_9_1").value, 55);
  EXPECT_EQ(g_DataConfig->nBBkindNum, 2);
  EXPECT_EQ(g_DataConfig->nBBRecallRange, 15);
  EXPECT_EQ(g_DataConfig->sDragon, "神兽");
  // The beast page's count showed 1 already (no page load had filled it):
  // the restore's 1 is in force all the same.
  EXPECT_EQ(g_DataConfig->nDragonCount, 1);
  EXPECT_TRUE(F().At("btnZHLJSave").enabled);

  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.nBBkindNum = 4; }));
  Show("tsMakeSinSuSlave");
  EXPECT_EQ(F().At("seSSMoveTime0").value, 55);
  F().At(SkillRestoreButton("tsMakeSinSuSlave")).onClick();
  EXPECT_EQ(F().At("seSSMoveTime0").value, std::clamp(SkillCfgDefValue(30, 1, 0), 0, 30000));  // full
  EXPECT_EQ(F().At("seSkill30_9_1").value, std::clamp(SkillCfgDefValue(30, 9, 1), 0, 30000));
  EXPECT_EQ(g_DataConfig->nBBkindNum, 2);
}

// The summon tables are checked whole before anything is stored.
TEST_F(SkillTaoistPagesTest, SummonGridsAreCheckedBeforeAnythingIsStored) {
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    const char* error;
    std::size_t row, col;
  } bad[] = {
      {"letters as level", {{"10", "鸡", "1", "0"}, {"abc", "鸡", "1", "0"}}, "人物等级设置错误！！！", 2, 0},
      {"unknown name", {{"10", "狼", "1", "0"}}, "怪物名称设置错误！！！", 1, 1},
      {"race 0", {{"10", "稻草人", "1", "0"}}, "怪物名称设置错误！！！", 1, 1},
      {"empty name", {{"10", "", "1", "0"}}, "怪物名称设置错误！！！", 1, 1},
      {"count 0", {{"10", "鸡", "0", "0"}}, "召唤数量设置错误！！！", 1, 2},
      {"level -1", {{"10", "鸡", "1", "-1"}}, "召唤等级设置错误！！！", 1, 3},
      {"empty level", {{"10", "鸡", "1", ""}}, "召唤等级设置错误！！！", 1, 3},
  };
  const struct {
    const char* page;
    const char* grid;
    const char* button;
    TRecallMigic (TGameConfig::*table)[10];
  } grids[] = {
      {"tsMakeSkeletonSlave", "GridBoneFamm", "btnZhklSave", &TGameConfig::SkeletonArray},
      {"tsMakeSuperSkeletonSlave", "GridSuperBoneFamm", "btnSuperZhklSave", &TGameConfig::SuperSkeletonArray},
      {"tsMakeSinSuSlave", "GridDogz", "btnzhssSave", &TGameConfig::DragonArray},
      {"tsMakeAngel", "GridAngle", "btnSaveZhyl", &TGameConfig::AngleArray},
  };
  for (const auto& g : grids) {
    ASSERT_TRUE(g_DataConfig.Modify([&](TGameConfig& c) {
      (c.*g.table)[0] = {5, "鹿", 2, 1};
      c.sAngel = "月灵";
    }));
    for (const auto& b : bad) {
      Show(g.page);
      F().ClearDialogs();
      if (std::string(g.page) == "tsMakeAngel") F().SetText("EditAngleName", "新名");
      for (std::size_t r = 0; r < b.rows.size(); ++r)
        for (std::size_t k = 0; k < 4; ++k) F().SetCell(g.grid, r + 1, k, b.rows[r][k]);
      const TGameConfig* before = g_DataConfig.Get();
      Press(g.button);
      ASSERT_EQ(F().Dialogs().size(), 1u) << g.grid << ": " << b.what;
      EXPECT_EQ(F().Dialogs()[0].caption, "错误信息");
      EXPECT_EQ(F().Dialogs()[0].text, b.error) << g.grid << ": " << b.what;
      EXPECT_EQ(F().Dialogs()[0].focus, std::string(g.grid) + ":" + std::to_string(b.row) + ":" + std::to_string(b.col))
          << b.what;
      // The offending cell's row is the grid's current row.
      EXPECT_EQ(F().At(g.grid).value, static_cast<std::int64_t>(b.row)) << g.grid << ": " << b.what;
      EXPECT_EQ(g_DataConfig.Get(), before) << g.grid << ": " << b.what << ": something was published";
      EXPECT_EQ(g_DataConfig->sAngel, "月灵");
      EXPECT_TRUE(F().At(g.button).enabled);
      EXPECT_TRUE(form->boModValued);
      EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
    }
    // A good table: blanks dropped, rows after the first empty level
    // ignored, the unused records cleared; one publication.
    Show(g.page);
    F().ClearDialogs();
    const bool angel = std::string(g.page) == "tsMakeAngel";
    if (angel) F().SetText("EditAngleName", "新名");
    const std::vector<std::vector<std::string>> good = {
        {"30", " 鸡 ", "2", "0"}, {"10", "鹿", "1", "3"}, {"", "鸡", "1", "1"}, {"abc", "", "", ""}};
    for (std::size_t r = 0; r < good.size(); ++r)
      for (std::size_t k = 0; k < 4; ++k) F().SetCell(g.grid, r + 1, k, good[r][k]);
    Press(g.button);
    EXPECT_TRUE(F().Dialogs().empty()) << g.grid;
    EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
    const auto& t = (*g_DataConfig).*g.table;
    EXPECT_EQ(t[0].nHumLevel, 30);
    EXPECT_EQ(t[0].sMonName, "鸡");
    EXPECT_EQ(t[0].nCount, 2);
    EXPECT_EQ(t[1].nLevel, 3);
    for (std::size_t i = 2; i < 10; ++i) EXPECT_EQ(t[i].nHumLevel, 0) << g.grid << " row " << i;
    EXPECT_FALSE(F().At(g.button).enabled);
    if (angel) EXPECT_EQ(g_DataConfig->sAngel, "新名");
    // The next page load shows the stored rows only: the stale ones went.
    Show(g.page);
    EXPECT_EQ(F().At(g.grid).cells[2][1], "鹿");
    EXPECT_EQ(F().At(g.grid).cells[3][1], "");
    EXPECT_EQ(F().At(g.grid).cells[4][0], "");
    std::filesystem::remove(dir / "!Setup.txt");
  }
}

TEST_F(SkillTaoistPagesTest, DefaultNamesAreCutWholeAndRefuseControlCharacters) {
  Show("tsMakeSkeletonSlave");
  F().SetText("EditBoneFammName", "一二三四五六七八");
  EXPECT_EQ(g_DataConfig->sSkeleton, "一二三四五六七");
  EXPECT_EQ(F().At("EditBoneFammName").text, "一二三四五六七");
  EXPECT_TRUE(F().At("btnZhklSave").enabled);
  form->BeginRequest("tester");
  F().SetText("EditBoneFammName", "骷\x01髅");
  EXPECT_EQ(form->FailStatus(), 400);
  EXPECT_EQ(F().At("EditBoneFammName").text, "一二三四五六七");
  EXPECT_EQ(g_DataConfig->sSkeleton, "一二三四五六七");
  // The restore puts the default name and count in force, grid untouched.
  F().SetCell("GridBoneFamm", 1, 0, "12");
  F().SetValue("EditBoneFammCount", 8);
  EXPECT_EQ(g_DataConfig->nSkeletonCount, 8);
  F().At(SkillRestoreButton("tsMakeSkeletonSlave")).onClick();
  EXPECT_EQ(g_DataConfig->sSkeleton, "变异骷髅");
  EXPECT_EQ(g_DataConfig->nSkeletonCount, 1);
  EXPECT_EQ(F().At("GridBoneFamm").cells[1][0], "12");
  // The angel's name: written by the save only, blanks dropped.
  Show("tsMakeAngel");
  F().SetText("EditAngleName", " 一二三四五六七八 ");
  EXPECT_EQ(g_DataConfig->sAngel, "月灵");
  Press("btnSaveZhyl");
  EXPECT_EQ(g_DataConfig->sAngel, "一二三四五六七");
}

// Text parameters are kept as typed, blanks too; the store keeps 30 bytes.
TEST_F(SkillTaoistPagesTest, MonsterTextsAreStoredAsTypedUpToThirtyBytes) {
  Show("tsYMZHS");
  F().SetText("edtYMZHMonName0", " 鸡 ");
  F().SetText("edtYMZHMonName1", "一二三四五六七八九十一二三四五");        // 30 bytes
  F().SetText("edtYMZHMonName2", "一二三四五六七八九十一二三四五六");      // 32 bytes
  F().SetText("edtYMZHMonName3", "");
  Press("BtnYmzhsSave");
  std::string ps;
  store->GetValue(140, 1, 0, ps, false);
  EXPECT_EQ(ps, " 鸡 ");
  store->GetValue(140, 1, 1, ps, false);
  EXPECT_EQ(ps, "一二三四五六七八九十一二三四五");
  store->GetValue(140, 1, 2, ps, false);
  EXPECT_EQ(ps, "一二三四五六七八九十一二三四五");
  store->GetValue(140, 1, 3, ps, false);
  EXPECT_EQ(ps, "");
  Show("tsMHDF");
  F().SetText("edtMHMonName", "迷魂怪");
  Press("btnMhdfSave");
  store->GetValue(160, 5, 5, ps, false);
  EXPECT_EQ(ps, "迷魂怪");
}

TEST_F(SkillTaoistPagesTest, RadioValuesOutsideTheirButtonsCheckNone) {
  // "迷魂大法": a stored 2 checks neither button and is saved as 0.
  Store(160, 5, 1, 1);
  Show("tsMHDF");
  EXPECT_EQ(F().At("rbMHFixHp").value, 1);
  Store(160, 5, 1, 2);
  Show("tsMHDF");
  EXPECT_EQ(F().At("rbMHFixHp").value, 0);
  EXPECT_EQ(F().At("rbMHNotFixHp").value, 0);
  Press("btnMhdfSave");
  EXPECT_EQ(store->GetValue(160, 5, 1, false), 0);
  // "死亡之眼": a stored 5 leaves the buttons as they were; a click is live.
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.nDeathEyePowder = 1; }));
  Show("tsDeathEye");
  EXPECT_EQ(F().At("rbDeathEyePowder1").value, 1);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.nDeathEyePowder = 5; }));
  Show("tsDeathEye");
  EXPECT_EQ(F().At("rbDeathEyePowder1").value, 1);
  EXPECT_EQ(g_DataConfig->nDeathEyePowder, 5);
  F().SetChecked("rbDeathEyePowder2", true);
  EXPECT_EQ(g_DataConfig->nDeathEyePowder, 2);
  EXPECT_TRUE(F().At("btnSWzySave").enabled);
  F().SetValue("seSplitAmuletPower", 250);
  EXPECT_EQ(g_DataConfig->nSplitAmuletPower, 250);
  Press("btnSWzySave");
  EXPECT_NE(SetupText().find("DeathEyePowder=2"), std::string::npos) << SetupText();
}

TEST_F(SkillTaoistPagesTest, FlowerJadeUnitsFollowThePercentBox) {
  Store(123, 4, 1, 1);
  Show("tsFlowerTranJade");
  for (int lv = 0; lv <= 10; ++lv) EXPECT_EQ(F().At("lblFJPowerUp" + std::to_string(lv)).caption, "%");
  EXPECT_FALSE(F().At("btnYhjySave").enabled);
  const std::int64_t v = F().At("seFJPowerUp3").value;
  F().SetChecked("chkFJPowerUpPer", false);
  for (int lv = 0; lv <= 10; ++lv) EXPECT_EQ(F().At("lblFJPowerUp" + std::to_string(lv)).caption, "点");
  EXPECT_EQ(F().At("seFJPowerUp3").value, v);
  EXPECT_TRUE(F().At("btnYhjySave").enabled);
  EXPECT_FALSE(F().At("chkFJAcDecPer").visible);
}

// A page load leaves its page unmarked and its save button disabled,
// whatever it changed; the hidden restore button of "施毒大法" cannot act.
TEST_F(SkillTaoistPagesTest, PageLoadsLeaveTheirPageUnmarked) {
  for (const char* page : {"tsZYS", "tsQTZYS", "tsHss", "tsYjs", "tsXXDF", "tsYSS", "tsSkill37", "tsSkill38",
                           "tsSkill122", "tsSkill13", "tsSDS", "tsSkill18", "tsSDDF", "tabQZSkill", "tsMiaoying",
                           "tsMakeSkeletonSlave", "tsMakeSuperSkeletonSlave", "tsMakeSinSuSlave", "tsYMZHS", "tsYMQJS",
                           "tsMHDF", "tsFlowerTranJade", "tsDeathEye", "tsSplitAmulet", "tsMakeAngel",
                           "tsStrikeBlood", "tsInfiniteQi", "ts2", "tsMon"}) {
    form->boModValued = true;
    Show(page);
    EXPECT_FALSE(form->boModValued) << page;
  }
  EXPECT_FALSE(F().At(SkillRestoreButton("tsSDDF")).visible);
}

}  // namespace
}  // namespace quarn
