// The warrior pages (sword, special, charge and body) and the wizard and
// warrior "维2技能" pages of the skill form: game settings written on
// change, page loads that write nothing, what each save writes, and the
// pages' own rules (radius and decay, same-level boxes, unit labels,
// restore constants, the two display switches of "莲月剑法", the school
// page's element refresh).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using Field = std::int64_t (*)(const TGameConfig&);

class SkillWarriorPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    store = std::make_unique<TSkillCfgManager>((dir / "SkillConfig.conf").string());
    previous = g_SkillCfgManager.exchange(store.get());
    form = std::make_unique<TSkillConfigForm>(NoRefresh());
    form->Open();
  }
  void TearDown() override {
    form.reset();
    g_SkillCfgManager.store(previous);
  }
  static TAmuletRefreshSeams NoRefresh() {
    TAmuletRefreshSeams s;
    s.threads = [] { return std::vector<IWorldThreadView*>{}; };
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.send = [](IWorldPlayer*) {};
    return s;
  }
  TForm& F() { return form->Form(); }
  // Shows a leaf page as the user reaches it: each page control on the
  // way to it set to the page that holds it, then the page loads.
  void Show(const std::string& leaf) {
    std::vector<std::pair<std::string, int>> path;
    std::string page = leaf;
    while (!page.empty()) {
      const TControl& c = F().At(page);
      const TControl& pc = F().At(c.parent);
      int idx = 0;
      while (pc.items[static_cast<std::size_t>(idx)] != page) ++idx;
      path.emplace_back(pc.name, idx);
      page = pc.parent;
    }
    form->boModValued = false;
    for (auto it = path.rbegin(); it != path.rend(); ++it) F().SetActivePage(it->first, it->second);
    F().ShowPage(F().ActivePage("MagicPageControl"));
    ASSERT_TRUE(F().Showing(leaf)) << leaf;
  }
  void Press(const char* button) {
    ASSERT_TRUE(F().At(button).enabled) << button;
    F().At(button).onClick();
    EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  }
  bool SetupWritten() const { return std::filesystem::exists(dir / "!Setup.txt"); }
  bool SkillFileWritten() const { return std::filesystem::exists(dir / "SkillConfig.conf"); }

  test::TempDir dir;
  std::unique_ptr<TSkillConfigForm> form;
  std::unique_ptr<TSkillCfgManager> store;
  TSkillCfgManager* previous = nullptr;
};

#define FIELD(member) [](const TGameConfig& c) -> std::int64_t { return c.member; }

// Each control written on change puts its value in force at once.
TEST_F(SkillWarriorPagesTest, WrittenOnChangeFieldsAreInForceAtOnce) {
  const struct {
    const char* page;
    const char* control;
    std::int64_t value;
    Field field;
  } cases[] = {
      {"tsMeteorShower", "seLxhyRange", 7, FIELD(nLxhyRange)},
      {"tsFireIce", "EditMabMabeHitMabeTimeRate", 19, FIELD(nMabMabeHitMabeTimeRate)},
      {"tsFrostRain1", "spFrostRainDamageRate", -250, FIELD(nFrostRainDamageRate)},  // no limit
      {"tsFrostRain1", "spFrostRainAttackRange", 123456, FIELD(nFrostRainAttackRange)},
      {"tsFrostRain1", "cbFrostRainLevelLimit", 1, FIELD(boFrostRainLevelLimit)},
      {"tsIceSickle", "seIceSickleRange", 5, FIELD(nIceSickleRange)},
      {"tsKaiTian", "SpinEdit8", -40, FIELD(nElementQrn2[0])},
      {"tsCrossMoon", "SpinEdit9", 250, FIELD(nElementQrn2[1])},
      {"tsDiDing", "SpinEdit10", 0, FIELD(nElementQrn2[2])},
      {"tsKillInTenStep", "SpinEdit12", 1000000, FIELD(nElementQrn2[3])},
      {"tsLionRoar", "chkGroupMbAttackPlayObject", 1, FIELD(boGroupMbAttackPlayObject)},
      {"tsKillInTenStep", "seKillInTenStepActRange", 4, FIELD(nKillInTenStepActRange)},
      {"tsSeiceDragon", "Quarn_Skill1071_NoSameReLevel", 1, FIELD(bSeizeDragonLowReLevel)},
      {"TabSheetGS", "seElementPHGS", 333, FIELD(nElementPHGS)},
      {"tsSKILLERGUM", "cbSwordLongRange", 1, FIELD(btSwordLongPowerRange)},
      {"tsTabSzfire", "chkDisableDoubleFirehit", 1, FIELD(boDisableDoubleFirehit)},
      {"TabDoubleLYhit", "seElementPHLY", 5, FIELD(nElementPHLY)},
      {"tsTabWindTebo", "chkDisableDoubleXKhit", 1, FIELD(boDisableDoubleXKhit)},
      {"tsFastSwordSlash", "seElementPHKD", 999, FIELD(nElementPHKD)},
      {"tsSuperMotaebo", "edtDecACRate", 77, FIELD(nDecACRate)},
      {"tsSuperMotaebo", "chkDisableMotaeboHintex", 1, FIELD(bDisableMotaeboHintEX)},
      {"tsMotaebo", "chkDisableMotaeboHint", 1, FIELD(bDisableMotaeboHint)},
  };
  for (const auto& c : cases) {
    Show(c.page);
    EXPECT_FALSE(form->boModValued) << c.page;
    // A box is clicked: it turns.
    const std::int64_t v = F().At(c.control).kind == TCtlKind::Check ? 1 - F().At(c.control).value : c.value;
    ASSERT_NE(F().At(c.control).value, v) << c.control;
    F().SetValue(c.control, v);
    EXPECT_EQ(c.field(*g_DataConfig), v) << c.control;
    EXPECT_TRUE(form->boModValued) << c.control;
  }
  // The byte field takes 1 or 0.
  Show("tsSKILLERGUM");
  for (std::int64_t on : {1, 0, 1}) {
    F().SetValue("cbSwordLongRange", on);
    EXPECT_EQ(g_DataConfig->btSwordLongPowerRange, on);
  }
  EXPECT_FALSE(SetupWritten());
  EXPECT_FALSE(SkillFileWritten());
}

// The saves: the "维2" pages write the settings group only; the skill
// pages the group (when they have game settings) and the skill file.
TEST_F(SkillWarriorPagesTest, EachSaveWritesItsGroupAndOrSkillFileOnly) {
  const struct {
    const char* page;
    const char* control;
    std::int64_t value;
    const char* button;
    const char* setupKey;  // nullptr: no settings written
    bool skillFile;
  } cases[] = {
      {"tsKillInTenStep", "seKillInTenStepStoneRate", 61, "btnSaveSbYs", "KillInTenStepStoneRate=61", false},
      {"tsIceSickle", "seIceSickleRange", 4, "btnBlsSave", "nIceSickleRange=4", false},
      {"tsFireIce", "EditMabMabeHitRandRate", 9, "btnBHBSave", "MabMabeHitRandRate=9", false},
      {"TabSBaseSkill", "SpbaseRate3", 77, "btnbaseSave", nullptr, true},
      {"tsFlowerTranWood", "sepFWMonRebPerTime", 4321, "btnYhjmSave", nullptr, true},
      {"tsOverwhelm", "speOWMonMVRandomTime", 50, "btnTsydSave", nullptr, true},
      {"TabSheetGS", "SPGSAddDamageRate5", 40, "btnGSJFSave", "ElementPHGS=", true},
      {"tsFastSwordSlash", "seFSDamage2", 300, "btnKdzlmSave", "ElementPHKD=", true},
      {"tsMotaebo", "seMOPush4", 3, "btnYmczSave", "ActorLockTime=", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "!Setup.txt");
    std::filesystem::remove(dir / "SkillConfig.conf");
    Show(c.page);
    ASSERT_NE(F().At(c.control).value, c.value) << c.control;
    F().SetValue(c.control, c.value);
    Press(c.button);
    EXPECT_FALSE(F().At(c.button).enabled) << c.button;
    EXPECT_FALSE(form->boModValued) << c.button;
    EXPECT_EQ(SkillFileWritten(), c.skillFile) << c.button;
    if (!c.setupKey) {
      EXPECT_FALSE(SetupWritten()) << c.button;
      continue;
    }
    const std::string setup = dir.Read("!Setup.txt");
    EXPECT_NE(setup.find(c.setupKey), std::string::npos) << c.button << "\n" << setup;
    // Only the skills' group: a key of the general options stays out.
    EXPECT_EQ(setup.find("PosionDecHealthTime"), std::string::npos) << c.button;
  }
  EXPECT_EQ(store->GetValue(3, 1, 3, false), 77);
  EXPECT_EQ(store->GetValue(126, 5, 3, false), 4321);
  EXPECT_EQ(store->GetValue(131, 2, 2, false), 300);
  EXPECT_EQ(store->GetValue(27, 3, 4, false), 3);
}

// A stored value outside a box's range is shown limited; the page load
// writes nothing and the value stays until the box is edited.
TEST_F(SkillWarriorPagesTest, AStoredValueOutsideTheRangeShowsLimitedAndStays) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nIceSickleRange = 8;
    c.nKillInTenStepMoveRange = 0;
    c.nActorLockTime = 700000;
  }));
  const TGameConfig* settings = g_DataConfig.Get();
  Show("tsIceSickle");
  EXPECT_EQ(F().At("seIceSickleRange").value, 5);
  Show("tsKillInTenStep");
  EXPECT_EQ(F().At("seKillInTenStepMoveRange").value, 1);
  Show("tsMotaebo");
  EXPECT_EQ(F().At("spActorLockTime").value, 600996);
  EXPECT_FALSE(F().At("spActorLockTime").visible);
  EXPECT_EQ(g_DataConfig.Get(), settings);
  EXPECT_EQ(g_DataConfig->nIceSickleRange, 8);
  EXPECT_FALSE(form->boModValued);
  EXPECT_FALSE(F().At("btnYmczSave").enabled);
  // Skill settings too: a stored radius of 0 shows 1, a box holding 2
  // shows unchecked; the save stores what shows.
  store->SetValues({{.SkillId = 131, .SCId = 1, .Level = 0, .Value = 0}, {.SkillId = 3, .SCId = 4, .Level = 0, .Value = 2}});
  Show("tsFastSwordSlash");
  EXPECT_EQ(F().At("seFSRange0").value, 1);
  Show("TabSBaseSkill");
  EXPECT_EQ(F().At("chkbaseCustom").value, 0);
  F().SetValue("SpbaseRate0", 5);
  Press("btnbaseSave");
  EXPECT_EQ(store->GetValue(3, 4, 0, false), 0);
  EXPECT_EQ(store->GetValue(131, 1, 0, false), 0);  // another page's store value is left alone
}

TEST_F(SkillWarriorPagesTest, RadiusEnablesItsLevelsDecayAndEveryDecayIsSaved) {
  Show("tsFastSwordSlash");
  for (int lv = 0; lv <= 10; ++lv) F().SetValue("seFSRange" + std::to_string(lv), 3);
  F().SetValue("seFSDmgDescOut4", 60);
  F().SetValue("seFSRange4", 1);
  EXPECT_FALSE(F().At("seFSDmgDescOut4").enabled);
  EXPECT_TRUE(F().At("seFSDmgDescOut3").enabled);
  EXPECT_TRUE(F().At("seFSDmgDescOut5").enabled);
  Press("btnKdzlmSave");
  EXPECT_EQ(store->GetValue(131, 3, 4, false), 60);
  F().SetValue("seFSRange4", 2);
  EXPECT_TRUE(F().At("seFSDmgDescOut4").enabled);
}

// The same-level boxes disable their reduction edits (33 and 22), the
// other controls keep their state; the charge pages' boxes write both
// fields of their pair.
TEST_F(SkillWarriorPagesTest, SameLevelBoxesDisableTheirReductionEdits) {
  const struct {
    const char* page;
    const char* box;
    std::vector<const char*> disabled;
    std::vector<const char*> kept;
  } cases[] = {
      {"tsdzxy", "chkDisableDzxySameLv", {"SpeDZXYManlevelRate", "SpeDZXYManReflevRate", "SpeDZXYMonLevelRate"},
       {"SpeDZXYManRate", "SpeDZXYMonRate"}},
      {"Tsqkdny", "chkDisableQkdnySameLv", {"SPeSkyMoveHighlevelRate", "SPeSkyMoveHighlevelRateEx", "SPeSkyMoveMonRateEx"},
       {"SPeMakeSkyMoveRate", "SPeSkyMoveMonRate"}},
      {"tsMotaebo", "chkDisableMotaeboSameLv", {"seMODecRate", "seMODecRateEX"}, {"seMOBaseRate", "seMOPush"}},
      {"tsSuperMotaebo", "chkDisableMotaeboSameLvEX", {"seSMDecRate", "seSMDecRateEx"}, {"seSMBaseRate", "seSMDamage"}},
  };
  for (const auto& c : cases) {
    Show(c.page);
    auto count = [&](const std::vector<const char*>& rows, bool enabled) {
      int n = 0;
      for (const char* r : rows)
        for (int lv = 0; lv <= 10; ++lv) n += F().At(r + std::to_string(lv)).enabled == enabled;
      return n;
    };
    F().SetChecked(c.box, true);
    EXPECT_EQ(count(c.disabled, false), static_cast<int>(c.disabled.size()) * 11) << c.box;
    EXPECT_EQ(count(c.kept, true), static_cast<int>(c.kept.size()) * 11) << c.box;
    EXPECT_TRUE(form->boModValued);
    F().SetChecked(c.box, false);
    EXPECT_EQ(count(c.disabled, true), static_cast<int>(c.disabled.size()) * 11) << c.box;
  }
  // A click on "不判断转生" writes both fields and leaves the edits as
  // the same-level box says.
  Show("tsMotaebo");
  F().SetChecked("chkDisableMotaeboSameLv", true);
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bDisableMotaeboSameLv = false; }));
  F().SetChecked("chkDisableMotaeboSameZs", true);
  EXPECT_TRUE(g_DataConfig->bDisableMotaeboSameLv);
  EXPECT_TRUE(g_DataConfig->bDisableMotaeboSameZs);
  EXPECT_FALSE(F().At("seMODecRate3").enabled);
  // Loaded with both fields on: both boxes checked, fields unchanged,
  // edits disabled.
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.bDisableMotaeboSameLvEX = c.bDisableMotaeboSameZsEX = true; }));
  const TGameConfig* settings = g_DataConfig.Get();
  Show("tsSuperMotaebo");
  EXPECT_EQ(F().At("chkDisableMotaeboSameLvEX").value, 1);
  EXPECT_EQ(F().At("chkDisableMotaeboSameZsEX").value, 1);
  EXPECT_FALSE(F().At("seSMDecRateEx10").enabled);
  EXPECT_EQ(g_DataConfig.Get(), settings);
}

TEST_F(SkillWarriorPagesTest, FixedValueBoxesTurnTheirUnitLabels) {
  const struct {
    const char* page;
    const char* box;
    int first, last;
    const char* seconds;  // a duration label that never turns
  } cases[] = {{"tsPXKILL", "chkConstValueEx", 2401, 2433, "grp_sePXSec_unit0"},
               {"tsTBS", "chkConstValue", 240, 272, "grp_seTBSSec_unit0"}};
  for (const auto& c : cases) {
    Show(c.page);
    for (const auto& [on, unit] : {std::pair{true, "点"}, std::pair{false, "%"}}) {
      F().SetChecked(c.box, on);
      for (int n = c.first; n <= c.last; ++n) EXPECT_EQ(F().At("lbl" + std::to_string(n)).caption, unit) << n;
      EXPECT_EQ(F().At(c.seconds).caption, "秒");
    }
    EXPECT_TRUE(form->boModValued);
  }
}

// Restore: the skill rows from the built-in defaults and the pages'
// constants, those of game settings in force at once; nothing saved.
TEST_F(SkillWarriorPagesTest, RestoreSetsThePagesConstantsLive) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.bDisableMotaeboSameLv = c.bDisableMotaeboSameZs = c.bDisableMotaeboHint = true;
    c.nActorLockTime = 100;
    c.bMotaeboStone = false;
    c.nMotaeboStoneRate = c.nMotaeboStoneTime = c.nDecACRate = 1;
    c.bDisableMotaeboSameLvEX = c.bDisableMotaeboSameZsEX = c.bDisableMotaeboHintEX = true;
    c.boLimitSwordLong = c.bocbSwordNoAC = c.bocbSwordNoACEx = true;
    c.btSwordLongPowerRange = 1;
    c.nElementPHCS = c.nElementPHBY = c.nElementPHLH = 7;
    c.boDisableDoubleFirehit = true;
  }));
  Show("tsMotaebo");
  F().At(SkillRestoreButton("tsMotaebo")).onClick();
  const TGameConfig& c = *g_DataConfig;
  EXPECT_FALSE(c.bDisableMotaeboSameLv || c.bDisableMotaeboSameZs || c.bDisableMotaeboHint);
  EXPECT_EQ(c.nActorLockTime, 750);
  EXPECT_TRUE(F().At("seMODecRate0").enabled);
  Show("tsSuperMotaebo");
  F().At(SkillRestoreButton("tsSuperMotaebo")).onClick();
  const TGameConfig& s = *g_DataConfig;
  EXPECT_TRUE(s.bMotaeboStone);
  EXPECT_EQ(s.nMotaeboStoneRate, 30);
  EXPECT_EQ(s.nMotaeboStoneTime, 5);
  EXPECT_EQ(s.nDecACRate, 20);
  EXPECT_FALSE(s.bDisableMotaeboSameLvEX || s.bDisableMotaeboSameZsEX || s.bDisableMotaeboHintEX);
  EXPECT_TRUE(F().At("seSMDecRateEx0").enabled);
  Show("tsSKILLERGUM");
  F().At(SkillRestoreButton("tsSKILLERGUM")).onClick();
  EXPECT_FALSE(g_DataConfig->boLimitSwordLong || g_DataConfig->bocbSwordNoAC || g_DataConfig->bocbSwordNoACEx);
  EXPECT_EQ(g_DataConfig->btSwordLongPowerRange, 0);
  EXPECT_EQ(g_DataConfig->nElementPHCS, 100);
  Show("TabHalfMoon");
  F().At(SkillRestoreButton("TabHalfMoon")).onClick();
  EXPECT_EQ(g_DataConfig->nElementPHBY, 100);
  // "烈火剑法" restores its skill rows only.
  Show("tsTabSzfire");
  store->SetValues({{.SkillId = 26, .SCId = 1, .Level = 2, .Value = 12345}});
  Show("tsTabSzfire");
  EXPECT_EQ(F().At("SpefireRate2").value, 12345);
  F().At(SkillRestoreButton("tsTabSzfire")).onClick();
  EXPECT_EQ(F().At("SpefireRate2").value, SkillCfgDefValue(26, 1, 2));
  EXPECT_EQ(g_DataConfig->nElementPHLH, 7);
  EXPECT_TRUE(g_DataConfig->boDisableDoubleFirehit);
  EXPECT_EQ(store->GetValue(26, 1, 2, false), 12345);  // stored only by the save
  EXPECT_FALSE(SetupWritten());
}

// "斗转星移": the safe-zone box is never enabled and saved as stored;
// "乾坤大挪移" never touches skill 107 setting 6 level 1.
TEST_F(SkillWarriorPagesTest, DisabledSafeBoxIsSavedAsStoredAndTheUnboundLevelIsLeftAlone) {
  store->SetValues({{.SkillId = 108, .SCId = 6, .Level = 1, .Value = 1}, {.SkillId = 107, .SCId = 6, .Level = 1, .Value = 5}});
  Show("tsdzxy");
  EXPECT_EQ(F().At("chkDisableDzxySafe").value, 1);
  EXPECT_FALSE(F().At("chkDisableDzxySafe").enabled);
  F().SetValue("SpeDZXYManRate0", 9);
  Press("btnDzxySave");
  EXPECT_EQ(store->GetValue(108, 6, 1, false), 1);
  Show("Tsqkdny");
  F().SetValue("SPeMakeSkyMoveRate0", 9);
  Press("btnQkdnySave");
  EXPECT_EQ(store->GetValue(107, 6, 1, false), 5);
  EXPECT_EQ(store->GetValue(107, 1, 0, false), 9);
  // "攻杀剑法" keeps its custom box at level 10.
  store->SetValues({{.SkillId = 7, .SCId = 4, .Level = 0, .Value = 1}, {.SkillId = 7, .SCId = 4, .Level = 10, .Value = 0}});
  Show("TabSheetGS");
  EXPECT_EQ(F().At("chkGSCustom").value, 0);
  F().SetChecked("chkGSCustom", true);
  Press("btnGSJFSave");
  EXPECT_EQ(store->GetValue(7, 4, 10, false), 1);
}

// "莲月剑法": the two display switches, loaded behind the load guard,
// written on click and excluding each other; restore leaves them.
TEST_F(SkillWarriorPagesTest, LianyueSwitchesExcludeEachOther) {
  // Both 0 leaves the enabled states as they were.
  const struct {
    int stored;
    bool breakEnabled;
  } loads[] = {{0, true}, {1, false}, {0, false}};
  for (const auto& l : loads) {
    store->SetValues({{.SkillId = 34, .SCId = 3, .Level = 0, .Value = l.stored},
                      {.SkillId = 34, .SCId = 3, .Level = 1, .Value = l.stored}});
    Show("TabDoubleLYhit");
    EXPECT_EQ(F().At("CFG_SkillLianyue_OnceShow").value, l.stored);
    EXPECT_EQ(F().At("CFG_SkillLianyue_BreakYinYang").value, l.stored);
    EXPECT_EQ(F().At("CFG_SkillLianyue_BreakYinYang").enabled, l.breakEnabled) << l.stored;
    EXPECT_TRUE(F().At("CFG_SkillLianyue_OnceShow").enabled);
    EXPECT_FALSE(form->boModValued);
    EXPECT_FALSE(F().At("btnlyjfSave").enabled);
    EXPECT_EQ(store->GetValue(34, 3, 0, false), l.stored);  // the load stored nothing
  }
  F().SetChecked("CFG_SkillLianyue_OnceShow", true);
  EXPECT_EQ(store->GetValue(34, 3, 0, false), 1);
  EXPECT_EQ(store->GetValue(34, 3, 1, false), 0);
  EXPECT_FALSE(F().At("CFG_SkillLianyue_BreakYinYang").enabled);
  EXPECT_TRUE(F().At("btnlyjfSave").enabled);
  F().At(SkillRestoreButton("TabDoubleLYhit")).onClick();
  EXPECT_EQ(F().At("CFG_SkillLianyue_OnceShow").value, 1);
  F().SetChecked("CFG_SkillLianyue_OnceShow", false);
  EXPECT_EQ(store->GetValue(34, 3, 0, false), 0);
  EXPECT_TRUE(F().At("CFG_SkillLianyue_BreakYinYang").enabled);
  F().SetChecked("CFG_SkillLianyue_BreakYinYang", true);
  EXPECT_EQ(store->GetValue(34, 3, 1, false), 1);
  EXPECT_FALSE(F().At("CFG_SkillLianyue_OnceShow").enabled);
  EXPECT_FALSE(SkillFileWritten());
}

// The warrior school page shows the four element values in force; the
// refresh writes nothing and marks nothing.
TEST_F(SkillWarriorPagesTest, SchoolPageRefreshesTheElementsAndMarksNothing) {
  Show("tsKaiTian");
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nElementQrn2[1] = 150;
    c.nElementQrn2[2] = -3;
  }));
  const TGameConfig* settings = g_DataConfig.Get();
  F().At("tsQrn2_Warr").onShow();
  EXPECT_EQ(F().At("SpinEdit9").value, 150);
  EXPECT_EQ(F().At("SpinEdit10").value, -3);
  EXPECT_FALSE(form->boModValued);
  EXPECT_FALSE(F().At("btnSaveZr").enabled);
  EXPECT_FALSE(F().At("btnCddSave").enabled);
  EXPECT_EQ(g_DataConfig.Get(), settings);
  // A marked page stays marked.
  F().SetValue("seKaiTianAct", 500);
  F().At("tsQrn2_Warr").onShow();
  EXPECT_TRUE(form->boModValued);
  EXPECT_TRUE(F().At("btnktzSave").enabled);
}

#undef FIELD

}  // namespace
}  // namespace quarn
