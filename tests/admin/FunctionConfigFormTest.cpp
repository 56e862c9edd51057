// The function settings form: opening writes nothing and leaves the
// sixteen governed buttons disabled; master switches, colour swatches and
// the stones' choices; the mining chain, quality and defaults; the weapon
// upgrade defaults, time and ore name; the pet, rebirth and oil pages.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/GameHelpers.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// The buttons the marks enable and disable, and those they never touch.
constexpr const char* kGoverned[] = {
    "ButtonPasswordLockSave", "ButtonGeneralSave",        "ButtonUpgradeWeaponSave", "ButtonMasterSave",
    "ButtonMakeMineSave",     "ButtonReNewLevelSave",     "ButtonMonUpgradeSave",    "ButtonSpiritMutinySave",
    "btnSaveOtherOpt",        "btPaiMaiSave",             "btnSaveClOpt",            "btnLightSave",
    "btnMarray",              "ButtonWeaponMakeLuckSave", "ButtonWeaponMakeLuckDefault", "Quarn_Function_GuildSave"};
constexpr const char* kAlwaysEnabled[] = {"Button2", "ButtonUpgradeWeaponDefaulf", "ButtonMakeMineDefault"};

class FunctionConfigFormTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }

  template <typename F>
  static void Edit(F edit) {
    ASSERT_TRUE(g_DataConfig.Modify(edit));
  }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
  static void Press(TParamForm& f, const char* button) {
    auto click = f.Form().At(button).onClick;
    ASSERT_TRUE(click) << button;
    click();
  }
  // Answers the question the last press asked.
  static void Answer(TParamForm& f, bool yes) {
    ASSERT_FALSE(f.Form().Dialogs().empty());
    ASSERT_TRUE(f.Form().Dialogs().back().question);
    EXPECT_EQ(f.Form().Dialogs().back().text, "是否确认恢复默认设置？");
    f.Form().Answer(f.Form().Dialogs().back().id, yes);
  }
  static int Governed(TParamForm& f, bool enabled) {
    int n = 0;
    for (const char* b : kGoverned) n += f.Form().At(b).enabled == enabled;
    return n;
  }

  test::TempDir dir;
};

TEST_F(FunctionConfigFormTest, OpeningWritesNothingAndAnyEditEnablesTheSixteen) {
  const TGameConfig* before = g_DataConfig.Get();
  auto f = Opened();
  EXPECT_EQ(g_DataConfig.Get(), before) << "opening published a copy";
  EXPECT_FALSE(f->boModValued());
  EXPECT_EQ(Governed(*f, false), 16);
  for (const char* b : kAlwaysEnabled) EXPECT_TRUE(f->Form().At(b).enabled) << b;
  EXPECT_EQ(f->Form().ActivePage("FunctionConfigControl"), "TabSheetGeneral");
  EXPECT_EQ(f->Form().At("FunctionConfigControl").items.size(), 16u);
  EXPECT_EQ(f->Form().At("PageControl2").items.size(), 8u);
  EXPECT_FALSE(f->Form().At("FunctionConfigControl").onChanging == nullptr);
  EXPECT_TRUE(f->Form().At("PageControl2").onChanging == nullptr);  // its pages never ask

  // With unsaved edits the sub-pages of "其它设置" never ask; the main pages do.
  f->Form().SetValue("seqxhp", f->Form().At("seqxhp").value + 1);
  EXPECT_TRUE(f->Form().UserSelectPage("PageControl2", 6));
  EXPECT_EQ(f->Form().ActivePage("PageControl2"), "TabSheet37");
  EXPECT_TRUE(f->Form().Dialogs().empty());
  EXPECT_FALSE(f->Form().UserSelectPage("FunctionConfigControl", 7));
  ASSERT_FALSE(f->Form().Dialogs().empty());
  EXPECT_EQ(f->Form().Dialogs().back().text, "参数设置已经被修改，是否确认不保存修改的设置？");

  // An edit on any page enables all sixteen; a Save clears its own group
  // only, so the others (and the blessing defaults) stay enabled.
  const char* edits[][2] = {{"seqxhp", "ButtonGeneralSave"},          {"EditErrorPasswordCount", "ButtonPasswordLockSave"},
                            {"EditMasterOKLevel", "ButtonMasterSave"}, {"SpeReLevel", "ButtonReNewLevelSave"},
                            {"seMaxLevel", "ButtonMonUpgradeSave"},    {"seMinStoneCnt", "ButtonUpgradeWeaponSave"},
                            {"EditStoneAddDuraRate", "ButtonMakeMineSave"},
                            {"seluckmax", "ButtonWeaponMakeLuckSave"}, {"SpEditKillByHum", "ButtonSpiritMutinySave"}};
  for (const auto& e : edits) {
    auto g = Opened();
    g->Form().SetValue(e[0], g->Form().At(e[0]).value + 1);
    EXPECT_EQ(Governed(*g, true), 16) << e[0];
    g->Form().SetValue("seqxcjdesc", g->Form().At("seqxcjdesc").value + 1);  // basic page too
    Press(*g, e[1]);
    EXPECT_EQ(g->FailStatus(), 0) << g->FailText();
    const bool basicSaved = std::string(e[1]) == "ButtonGeneralSave";
    EXPECT_EQ(g->boModValued(), !basicSaved) << e[0];
    EXPECT_EQ(g->Form().At("ButtonWeaponMakeLuckDefault").enabled, !basicSaved) << e[0];
    EXPECT_TRUE(g->Form().At("Button2").enabled);
  }
}

// Master switches: during the fill the dependants only show unticked (the
// settings keep their values); in an open form unticking stores false in
// each ticked dependant, and re-ticking leaves them unticked but enabled.
TEST_F(FunctionConfigFormTest, MasterSwitchesUntickTheirDependants) {
  struct TCase {
    const char* master;
    bool G::*masterField;
    std::vector<const char*> deps;
    std::vector<bool G::*> depFields;
  };
  const TCase cases[] = {
      {"CheckBoxHungerSystem", &G::boHungerSystem, {"CheckBoxHungerDecHP", "CheckBoxHungerDecPower"},
       {&G::boHungerDecHP, &G::boHungerDecPower}},
      {"CheckBoxEnablePasswordLock", &G::boPasswordLockSystem,
       {"CheckBoxLockGetBackItem", "CheckBoxLockLogin", "CheckBoxLockWalk", "CheckBoxLockRun", "CheckBoxLockHit",
        "CheckBoxLockSpell", "CheckBoxLockSendMsg", "CheckBoxLockInObMode", "CheckBoxLockUseItem",
        "CheckBoxLockDropItem", "CheckBoxLockDealItem"},
       {&G::boLockGetBackItemAction, &G::boLockHumanLogin, &G::boLockWalkAction, &G::boLockRunAction,
        &G::boLockHitAction, &G::boLockSpellAction, &G::boLockSendMsgAction, &G::boLockInObModeAction,
        &G::boLockUserItemAction, &G::boLockDropAction, &G::boLockDealAction}},
  };
  for (const TCase& c : cases) {
    // Off at the opening: shown unticked and disabled, settings kept.
    Edit([&](G& g) {
      g.*c.masterField = false;
      for (auto fld : c.depFields) g.*fld = true;
    });
    test::SaveEveryGroup(*Opened());
    {
      auto f = Opened();
      for (const char* d : c.deps) {
        EXPECT_EQ(f->Form().At(d).value, 0) << d;
        EXPECT_FALSE(f->Form().At(d).enabled) << d;
      }
      for (auto fld : c.depFields) EXPECT_TRUE((*g_DataConfig).*fld) << c.master;
      EXPECT_FALSE(f->boModValued());
    }
    // On: unticking in the open form stores false everywhere.
    Edit([&](G& g) { g.*c.masterField = true; });
    auto f = Opened();
    for (const char* d : c.deps) EXPECT_EQ(f->Form().At(d).value, 1) << d;
    f->Form().SetChecked(c.master, false);
    EXPECT_FALSE((*g_DataConfig).*c.masterField);
    for (auto fld : c.depFields) EXPECT_FALSE((*g_DataConfig).*fld) << c.master;
    f->Form().SetChecked(c.master, true);
    EXPECT_TRUE((*g_DataConfig).*c.masterField);
    // The switch's own two enabled again, unticked; the login lock's nine
    // stay disabled while it is unticked.
    for (std::size_t i = 0; i < c.deps.size(); ++i) {
      EXPECT_EQ(f->Form().At(c.deps[i]).value, 0) << c.deps[i];
      EXPECT_EQ(f->Form().At(c.deps[i]).enabled, i < 2) << c.deps[i];
    }
  }
  // The password system on and the login lock off: the nine show unticked.
  Edit([](G& g) {
    g.boPasswordLockSystem = true;
    g.boLockHumanLogin = false;
    g.boLockWalkAction = true;
  });
  auto f = Opened();
  EXPECT_TRUE(f->Form().At("CheckBoxLockGetBackItem").enabled);
  EXPECT_EQ(f->Form().At("CheckBoxLockWalk").value, 0);
  EXPECT_FALSE(f->Form().At("CheckBoxLockWalk").enabled);
  EXPECT_TRUE(g_DataConfig->boLockWalkAction);
  EXPECT_FALSE(f->Form().At("CheckBoxErrorCountKick").enabled);
  EXPECT_FALSE(f->Form().At("EditErrorPasswordCount").typable);
  // The pet mutiny and the prayer switch only enable their boxes (values kept).
  Edit([](G& g) {
    g.boMasterDieMutiny = false;
    g.nMasterDieMutinyRate = 77;
    g.boSpiritMutiny = false;
  });
  f = Opened();
  EXPECT_FALSE(f->Form().At("EditMasterDieMutinyRate").enabled);
  EXPECT_EQ(f->Form().At("EditMasterDieMutinyRate").value, 77);
  EXPECT_FALSE(f->Form().At("SeSpiritPowerRandom").enabled);
  EXPECT_TRUE(f->Form().At("SpEditKillByMon").enabled);
  f->Form().SetChecked("CheckBoxMasterDieMutiny", true);
  EXPECT_TRUE(f->Form().At("EditMasterDieMutinyRate").enabled);
  EXPECT_EQ(g_DataConfig->nMasterDieMutinyRate, 77);
}

TEST_F(FunctionConfigFormTest, StonePairsShowPercentageFirstAndKeepExactlyOneTrue) {
  struct TCase {
    const char *fixed, *rade, *unit;
    bool G::*fixedField;
    bool G::*radeField;
  };
  const TCase cases[] = {
      {"rbaddhpvalue", "rbaddhprade", "lbl5", &G::bQxHpAddInt, &G::bQxHpAddRade},
      {"rbhmaddmp", "rbhmaddmprade", "lbl11", &G::bHMMPAddInt, &G::bHMMPAddRade},
      {"rbaddhmpvalue", "rbaddhmprade", "lbl17", &G::bMXHMPAddInt, &G::bMXHMPAddRade},
  };
  for (const TCase& c : cases) {
    Edit([&](G& g) { g.*c.fixedField = g.*c.radeField = true; });
    auto f = Opened();
    EXPECT_EQ(f->Form().At(c.rade).value, 1) << c.rade;
    EXPECT_EQ(f->Form().At(c.fixed).value, 0) << c.fixed;
    EXPECT_EQ(f->Form().At(c.unit).caption, "%");
    Edit([&](G& g) { g.*c.fixedField = g.*c.radeField = false; });
    f = Opened();
    EXPECT_EQ(f->Form().At(c.rade).value + f->Form().At(c.fixed).value, 0) << c.rade;
    EXPECT_EQ(f->Form().At(c.unit).caption, "点");
    f->Form().SetChecked(c.fixed, true);
    EXPECT_TRUE((*g_DataConfig).*c.fixedField);
    EXPECT_FALSE((*g_DataConfig).*c.radeField);
    EXPECT_EQ(f->Form().At(c.unit).caption, "点");
    f->Form().SetChecked(c.rade, true);
    EXPECT_EQ(f->Form().At(c.fixed).value, 0);
    EXPECT_FALSE((*g_DataConfig).*c.fixedField);
    EXPECT_TRUE((*g_DataConfig).*c.radeField);
    EXPECT_EQ(f->Form().At(c.unit).caption, "%");
  }
}

TEST_F(FunctionConfigFormTest, ColourBoxesShowTheirSwatchesAndStoreAByte) {
  Edit([](G& g) {
    g.btPKFlagNameColor = 47;
    g.ReNewNameColor[9] = 0;  // the box's first value: no change event at the fill
    g.SlaveColor[14] = 200;
  });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("LabelPKFlagNameColor").color, GetRGB(47));
  EXPECT_EQ(f->Form().At("LabelReNewNameColor10").color, GetRGB(0));
  EXPECT_EQ(f->Form().At("LabelMonUpgradeColor15").color, GetRGB(200));
  f->Form().SetValue("EditMonUpgradeColor15", 12);
  EXPECT_EQ(g_DataConfig->SlaveColor[14], 12);
  EXPECT_EQ(f->Form().At("LabelMonUpgradeColor15").color, GetRGB(12));
  f->Form().SetValue("EditMonUpgradeKillCount14", 555);  // any typed number, arrows step 10
  EXPECT_EQ(g_DataConfig->MonUpLvNeedKillCount[13], 555);
  EXPECT_EQ(f->Form().At("EditMonUpgradeKillCount14").step, 10);
}

TEST_F(FunctionConfigFormTest, MiningChainKeepsTheOreRangesAdjacent) {
  auto f = Opened();
  TForm& m = f->Form();
  // Both chance bars tell that a smaller number is a larger chance.
  EXPECT_EQ(m.At("ScrollBarMakeMineHitRate").hint, "设置的数字越小机率越大.");
  EXPECT_EQ(m.At("ScrollBarMakeMineRate").hint, "设置的数字越小机率越大.");
  m.SetValue("ScrollBarSilverStoneMax", 30);
  EXPECT_EQ(g_DataConfig->nSilverStoneMax, 30);
  EXPECT_EQ(g_DataConfig->nSteelStoneMin, 31);
  EXPECT_EQ(m.At("ScrollBarGoldStoneMax").max, 29);
  EXPECT_EQ(m.At("ScrollBarSteelStoneMax").min, 31);
  EXPECT_EQ(m.At("EditSilverStoneMax").text, "3-30");
  EXPECT_EQ(m.At("EditSteelStoneMax").text, "31-45");
  EXPECT_EQ(m.At("EditGoldStoneMax").text, "1-2");
  EXPECT_TRUE(f->boModValued());

  m.SetValue("ScrollBarStoneTypeRate", 100);
  EXPECT_EQ(m.At("ScrollBarBlackStoneMax").max, 100);
  m.SetValue("ScrollBarBlackStoneMax", 80);
  EXPECT_EQ(g_DataConfig->nBlackStoneMax, 80);
  EXPECT_EQ(g_DataConfig->nStoneTypeRateMin, 80);
  EXPECT_EQ(m.At("ScrollBarStoneTypeRate").min, 80);
  EXPECT_EQ(m.At("ScrollBarSteelStoneMax").max, 79);
  f = Opened();  // also after reopening
  EXPECT_EQ(f->Form().At("ScrollBarStoneTypeRate").min, 80);

  // A neighbour pushed out of its new range moves in and stores itself.
  f->Form().SetValue("ScrollBarSteelStoneMax", 31);
  EXPECT_EQ(f->Form().At("ScrollBarSilverStoneMax").max, 30);
  f->Form().SetValue("ScrollBarGoldStoneMax", 29);
  EXPECT_EQ(g_DataConfig->nSilverStoneMin, 30);
  EXPECT_EQ(f->Form().At("EditSilverStoneMax").text, "30-30");
}

TEST_F(FunctionConfigFormTest, MiningDefaultsLeaveExactlyTheDefaults) {
  Edit([](G& g) {
    g.nMakeMineHitRate = 25;
    g.sMINE2Stone_2 = "别的";
  });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("ScrollBarMakeMineHitRate").value, 10);
  EXPECT_EQ(f->Form().At("EditMakeMineHitRate").text, "10");
  EXPECT_EQ(g_DataConfig->nMakeMineHitRate, 25);
  f->Form().SetValue("ScrollBarStoneTypeRate", 200);
  f->Form().SetValue("ScrollBarBlackStoneMax", 150);
  ASSERT_EQ(g_DataConfig->nStoneTypeRateMin, 150);
  Press(*f, "ButtonMakeMineDefault");
  Answer(*f, false);
  EXPECT_EQ(g_DataConfig->nBlackStoneMax, 150);
  f->uModValue();
  Press(*f, "ButtonMakeMineDefault");
  Answer(*f, true);
  const G& c = *g_DataConfig;
  const std::int32_t want[] = {4, 12, 120, 56, 1, 2, 3, 20, 21, 45, 46, 56, 3000, 13000, 20, 10000, 120, 2, 18, 25, 5, 1200};
  const std::int32_t got[] = {c.nMakeMineHitRate, c.nMakeMineRate, c.nStoneTypeRate, c.nStoneTypeRateMin,
                              c.nGoldStoneMin, c.nGoldStoneMax, c.nSilverStoneMin, c.nSilverStoneMax,
                              c.nSteelStoneMin, c.nSteelStoneMax, c.nBlackStoneMin, c.nBlackStoneMax,
                              c.nStoneMinDura, c.nStoneGeneralDuraRate, c.nStoneAddDuraRate, c.nStoneAddDuraMax,
                              c.nMINE2MakeRate, c.nMINE2StoneRate_1, c.nMINE2StoneRate_2, c.nMINE2StoneRate_3,
                              c.nMakeMineNum, c.nMakeMineCDTime};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_EQ(c.sMINE2Stone_2, "金刚石");
  TForm& m = f->Form();
  EXPECT_EQ(m.At("ScrollBarStoneTypeRate").value, 120);
  EXPECT_EQ(m.At("ScrollBarStoneTypeRate").min, 56);
  EXPECT_EQ(m.At("ScrollBarBlackStoneMax").value, 56);
  EXPECT_EQ(m.At("ScrollBarBlackStoneMax").max, 120);
  EXPECT_EQ(m.At("EditBlackStoneMax").text, "46-56");
  EXPECT_EQ(m.At("EditStoneTypeRate").text, "120");
  EXPECT_EQ(m.At("edtMINE2Stone_2").text, "金刚石");
  EXPECT_TRUE(f->boModValued());
  EXPECT_TRUE(f->Form().At("ButtonMakeMineDefault").enabled);
}

TEST_F(FunctionConfigFormTest, QualityShowsWholePointsAndMine2StoresAllTen) {
  Edit([](G& g) { g.nStoneMinDura = 3500; });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("EditStoneMinDura").value, 3);
  EXPECT_EQ(g_DataConfig->nStoneMinDura, 3500);
  f->Form().SetValue("EditStoneMinDura", 4);
  EXPECT_EQ(g_DataConfig->nStoneMinDura, 4000);
  f->Form().SetValue("EditStoneMinDura", 3);
  EXPECT_EQ(g_DataConfig->nStoneMinDura, 3000);
  EXPECT_FALSE(f->Form().At("EditStoneMinDura").typable);

  // One MINE2 box writes all ten (the others as they show).
  Edit([](G& g) { g.nMINE2StoneRate_3 = 77; });  // behind the form's back
  f->Form().SetText("edtMINE2Stone_1", "蓝宝石");
  EXPECT_EQ(g_DataConfig->sMINE2Stone_1, "蓝宝石");
  EXPECT_EQ(g_DataConfig->nMINE2StoneRate_3, 25);
  f->Form().SetText("edtMINE2Stone_4", "a\nb");
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_EQ(g_DataConfig->sMINE2Stone_4, "紫水晶");
  EXPECT_EQ(f->Form().At("edtMINE2Stone_4").text, "紫水晶");
}

TEST_F(FunctionConfigFormTest, WeaponDefaultsAskAndMarkOnlyWhenAValueDiffered) {
  // Already at the defaults: Yes leaves the form unmarked.
  Edit([](G& g) { g.nUpgradeWeaponMaxCount = 15; });
  auto f = Opened();
  Press(*f, "ButtonUpgradeWeaponDefaulf");
  Answer(*f, true);
  EXPECT_FALSE(f->boModValued());

  Edit([](G& g) {
    g.nUpgradeWeaponMaxCount = 40;
    g.dwUPgradeWeaponGetBackTime = 1500;
    g.nUpgradeWeaponPrice = 900;
    g.nUpgradeWeaponSCTwoPointRate = 99;
    g.nWeaponExpRate = 33;
  });
  f = Opened();
  EXPECT_EQ(f->Form().At("EditUPgradeWeaponGetBackTime").value, 1);
  Press(*f, "ButtonUpgradeWeaponDefaulf");
  Answer(*f, false);
  EXPECT_EQ(g_DataConfig->nUpgradeWeaponMaxCount, 40);
  EXPECT_FALSE(f->boModValued());
  Press(*f, "ButtonUpgradeWeaponDefaulf");
  Answer(*f, true);
  EXPECT_EQ(f->Form().At("EditUPgradeWeaponGetBackTime").value, 3600);
  EXPECT_EQ(f->Form().At("EditUpgradeWeaponMaxCount").value, 15);
  EXPECT_EQ(f->Form().At("EditClearExpireUpgradeWeaponDays").value, 7);
  EXPECT_EQ(f->Form().At("EditUpgradeWeaponPrice").value, 0);
  EXPECT_EQ(f->Form().At("EditUpgradeWeaponSCTwoPointRate").text, "30");
  EXPECT_EQ(g_DataConfig->dwUPgradeWeaponGetBackTime, 3600000u);
  EXPECT_EQ(g_DataConfig->nUpgradeWeaponSCTwoPointRate, 30);
  EXPECT_EQ(g_DataConfig->nWeaponExpRate, 33);  // kept
  EXPECT_TRUE(f->boModValued());
  EXPECT_TRUE(f->Form().At("ButtonUpgradeWeaponSave").enabled);
  EXPECT_FALSE(f->Form().Usable("ScrollBarUpgradeWeaponDCRate"));  // hidden group

  // Time in 64 bits, capped where the 32-bit milliseconds end.
  f->Form().SetValue("EditUPgradeWeaponGetBackTime", 90);
  EXPECT_EQ(g_DataConfig->dwUPgradeWeaponGetBackTime, 90000u);
  f->Form().SetValue("EditUPgradeWeaponGetBackTime", 36000000);
  EXPECT_EQ(f->Form().At("EditUPgradeWeaponGetBackTime").value, 4294967);
  EXPECT_EQ(g_DataConfig->dwUPgradeWeaponGetBackTime, 4294967000u);

  // The count also rewrites the days and the no-break box from their boxes.
  Edit([](G& g) { g.nClearExpireUpgradeWeaponDays = 50; });
  f->Form().SetValue("EditUpgradeWeaponMaxCount", 16);
  EXPECT_EQ(g_DataConfig->nUpgradeWeaponMaxCount, 16);
  EXPECT_EQ(g_DataConfig->nClearExpireUpgradeWeaponDays, 7);
}

TEST_F(FunctionConfigFormTest, OreNameIsCutToFourteenBytesAndRefusesControlCharacters) {
  auto f = Opened();
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"一二三四五六七八", "一二三四五六七"},
      {"abcdefghijklmnopq", "abcdefghijklmn"},
      {"a一二三四五六七", "a一二三四五六"},  // never half a character
      {"黑铁", "黑铁"},
  };
  for (const auto& c : cases) {
    f->Form().SetText("edtBlackStone", c.typed);
    EXPECT_EQ(g_DataConfig->sBlackStone, c.stored) << c.typed;
    EXPECT_LE(GbkLength(g_DataConfig->sBlackStone), 14u);
  }
  f->Form().SetText("edtBlackStone", "x\ty");
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_EQ(g_DataConfig->sBlackStone, "黑铁");
  EXPECT_EQ(f->Form().At("edtBlackStone").text, "黑铁");
}

TEST_F(FunctionConfigFormTest, PetAttackModeAndIntervals) {
  const struct {
    std::int32_t stored;
    std::int64_t shown;
  } modes[] = {{1, 0}, {2, 1}, {4, 3}, {0, -1}, {5, -1}, {-3, -1}};
  for (const auto& m : modes) {
    Edit([&](G& g) { g.nBBAttackMode = m.stored; });
    auto f = Opened();
    EXPECT_EQ(f->Form().At("cbbBBAttackMode").value, m.shown) << m.stored;
    EXPECT_EQ(g_DataConfig->nBBAttackMode, m.stored);
  }
  auto f = Opened();
  f->Form().UserSelect("cbbBBAttackMode", 3);
  EXPECT_EQ(f->Form().At("cbbBBAttackMode").items[3], "原地休息");
  EXPECT_EQ(g_DataConfig->nBBAttackMode, 4);
  f->Form().SetValue("EditBBMonAutoChangeColorTime", 5);
  EXPECT_EQ(g_DataConfig->dwBBMonAutoChangeColorTime, 5000);
  EXPECT_FALSE(f->Form().At("chkOffLineBBDie").visible);
  EXPECT_FALSE(f->Form().At("seOffLineBBDieTime").visible);
}

TEST_F(FunctionConfigFormTest, RebirthArraysByNameAndInterval) {
  Edit([](G& g) {
    g.dwReNewNameColorTime = 2500;
    g.SEfashiValue[2] = 11;
    g.arrDsMacValue[7] = 99;
  });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("EditReNewNameColorTime").value, 2);
  EXPECT_EQ(f->Form().At("SEfashiValue3").value, 11);
  EXPECT_EQ(f->Form().Find("arrDsMacValue8"), nullptr);  // the eighth element has no box
  // Box, the element it writes (of the arrays below, in this order).
  const struct {
    const char* box;
    std::size_t element;
  } cases[] = {{"SEfashiValue3", 2}, {"arrDsMacValue7", 6}, {"SEzhanshiValue8", 7}, {"arrZsMacValue1", 0}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const G before = *g_DataConfig;
    f->Form().SetValue(cases[i].box, 1234);
    const G& now = *g_DataConfig;
    const std::int32_t* b[] = {before.SEfashiValue, before.arrDsMacValue, before.SEzhanshiValue, before.arrZsMacValue};
    const std::int32_t* n[] = {now.SEfashiValue, now.arrDsMacValue, now.SEzhanshiValue, now.arrZsMacValue};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(n[i][k], k == cases[i].element ? 1234 : b[i][k]) << cases[i].box;
  }
  EXPECT_EQ(g_DataConfig->dwReNewNameColorTime, 2500u);  // untouched
  f->Form().SetValue("EditReNewNameColorTime", 3);
  EXPECT_EQ(g_DataConfig->dwReNewNameColorTime, 3000u);
  Edit([](G& g) { g.boSpeReLevelRate = 60000; });
  f = Opened();
  EXPECT_EQ(f->Form().At("SpeReLevelRate").value, 50000);
  EXPECT_EQ(g_DataConfig->boSpeReLevelRate, 60000);
}

TEST_F(FunctionConfigFormTest, BlessingOilDefaultsAndTheLuckTable) {
  Edit([](G& g) {
    g.nWeaponMakeLuckPoint1 = 15;
    g.bNewLuckConfig = true;
    g.nLuckToDefence = 2;
  });
  auto f = Opened();
  EXPECT_EQ(f->Form().At("ScrollBarWeaponMakeLuckPoint1").value, 10);
  EXPECT_EQ(f->Form().At("EditWeaponMakeLuckPoint1").text, "10");
  EXPECT_EQ(g_DataConfig->nWeaponMakeLuckPoint1, 15);
  EXPECT_FALSE(f->Form().Usable("ScrollBarWeaponMakeLuckPoint1"));
  EXPECT_FALSE(f->Form().Usable("seluckmax"));
  EXPECT_EQ(f->Form().At("rgLuckDefence").value, 2);
  EXPECT_FALSE(f->Form().At("ButtonWeaponMakeLuckDefault").enabled);
  f->Form().SetChecked("chkNewLuckConfig", false);
  EXPECT_FALSE(g_DataConfig->bNewLuckConfig);
  EXPECT_TRUE(f->Form().Usable("ScrollBarWeaponMakeLuckPoint1"));
  ASSERT_TRUE(f->Form().At("ButtonWeaponMakeLuckDefault").enabled);
  Press(*f, "ButtonWeaponMakeLuckDefault");
  Answer(*f, true);
  const G& c = *g_DataConfig;
  EXPECT_EQ(c.nWeaponMakeUnLuckRate, 20);
  EXPECT_EQ(c.nWeaponMakeLuckPoint1, 1);
  EXPECT_EQ(c.nWeaponMakeLuckPoint2, 3);
  EXPECT_EQ(c.nWeaponMakeLuckPoint3, 7);
  EXPECT_EQ(c.nWeaponMakeLuckPoint2Rate, 6);
  EXPECT_EQ(c.nWeaponMakeLuckPoint3Rate, 40);
  EXPECT_EQ(f->Form().At("EditWeaponMakeLuckPoint1").text, "1");

  // Strengthening oil: boxes show the stored numbers; Button2 saves the same group.
  Edit([](G& g) { g.nDecRate = 900; });
  f = Opened();
  EXPECT_EQ(f->Form().At("scbDecRate").value, 500);
  EXPECT_EQ(f->Form().At("edtDecRate").text, "900");
  f->Form().SetValue("scbTwoRate", 321);
  EXPECT_EQ(g_DataConfig->nTwoRate, 321);
  Press(*f, "Button2");
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_FALSE(f->boModValued());
  EXPECT_NE(dir.Read("!Setup.txt").find("TwoRate=321"), std::string::npos);
  EXPECT_TRUE(f->Form().At("Button2").enabled);
}

// The mutation speed has a key of its own: edited, saved and read back.
TEST_F(FunctionConfigFormTest, MutinySpeedComesBackAfterAReload) {
  Edit([](G& g) { g.boMasterDieMutiny = true; });
  auto f = Opened();
  f->Form().SetValue("EditMasterDieMutinySpeed", 42);
  f->Form().SetValue("EditMasterDieMutinyPower", 17);
  Press(*f, "ButtonMonUpgradeSave");
  ASSERT_EQ(f->FailStatus(), 0) << f->FailText();
  g_DataConfig.Create(dir.path().string());
  EXPECT_EQ(g_DataConfig->nMasterDieMutinySpeed, 5);
  ASSERT_TRUE(g_DataConfig.LoadConfig(true));
  EXPECT_EQ(g_DataConfig->nMasterDieMutinySpeed, 42);
  EXPECT_EQ(g_DataConfig->nMasterDieMutinyPower, 17);
}

TEST_F(FunctionConfigFormTest, MarriageRingStoresAllFourAndMasterBoxesEmptied) {
  auto f = Opened();
  Edit([](G& g) { g.boMRing_TranNoDeath = true; });  // not shown by the form
  f->Form().SetValue("seQuarn_MarryCD_Value", 60);
  EXPECT_EQ(g_DataConfig->nMarryRingCD, 60);
  EXPECT_FALSE(g_DataConfig->boMRing_TranNoDeath);  // rewritten from its box
  // Emptied: its "0" would only become the minimum 1, so it is refused.
  const std::int32_t level = g_DataConfig->nMasterOKLevel;
  EXPECT_FALSE(f->Form().CommitSpinText("EditMasterOKLevel", ""));
  EXPECT_EQ(f->Form().At("EditMasterOKLevel").value, level);
  EXPECT_EQ(g_DataConfig->nMasterOKLevel, level);
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// The Save button of the page a control sits on (a nested page without
// one is saved by its outer page's); empty when none.
std::string PageSave(const TParamForm& f, const std::string& control) {
  const TForm& m = f.Form();
  for (const TControl* c = m.Find(control); c; c = c->parent.empty() ? nullptr : m.Find(c->parent)) {
    if (c->kind != TCtlKind::Page) continue;
    for (const std::string& b : f.SaveButtonNames())
      if (const TControl* sb = m.Find(b); sb && sb->parent == c->name) return b;
  }
  return {};
}

// Every box an operator can change, one at a time, then its page's Save:
// the page says "已保存", nothing stays marked, the governed buttons are
// off, the store holds no group of the form unsaved and a new opening
// comes up clean. Keys written by two groups (the client page's and the
// other page's, the guild page's) are in the file once either writes them.
TEST_F(FunctionConfigFormTest, EachPageSaveLeavesNoMarkBehind) {
  std::filesystem::create_directories(dir.path() / "Envir");  // group nOther writes RedVar.txt there
  auto f = Opened();
  test::SaveEveryGroup(*f);
  std::vector<TConfigType> groups;
  for (const std::string& b : f->SaveButtonNames())
    for (TConfigType g : f->GroupsOfButton(b)) groups.push_back(g);
  auto storeMarked = [&] {
    std::string out;
    for (TConfigType g : groups)
      if (g_DataConfig.Unsaved(g)) out += std::string(ParamGroupName(g)) + " ";
    return out;
  };
  std::vector<std::string> names;
  for (const auto& c : f->Form().Controls()) names.push_back(c->name);
  int walked = 0;
  std::string last;
  std::map<std::string, int> elsewhere;
  for (const std::string& name : names) {
    const TParamControl* row = f->Bound(name);
    TControl& c = f->Form().At(name);
    if (!row || row->store != TParamStore::Live || !f->Form().Usable(name)) continue;
    if (c.kind != TCtlKind::Spin && c.kind != TCtlKind::Check) continue;
    const std::string save = PageSave(*f, name);
    if (save.empty() || !f->Form().At(save).onClick) continue;
    ASSERT_EQ(storeMarked(), "") << "before " << name << ", after " << last;
    last = name;
    const std::int64_t before = c.value;
    if (c.kind == TCtlKind::Check)
      f->Form().SetChecked(name, c.value == 0);
    else
      f->Form().SetValue(name, c.min != c.max && c.value >= c.max ? c.value - c.step : c.value + c.step);
    if (!f->boModValued()) continue;  // the value shown did not change what is in force
    ++walked;
    f->BeginRequest("tester");
    Press(*f, save.c_str());
    ASSERT_EQ(f->FailStatus(), 0) << name << ": " << f->FailText();
    if (!f->Form().Dialogs().empty()) {
      // Its page's check refused the value (the auction's last job): it
      // stays marked until the value is taken back and saved.
      f->Form().ClearDialogs();
      EXPECT_TRUE(f->boModValued()) << name;
      f->Form().SetValue(name, before);
      test::SaveEveryGroup(*f);
      f->Form().ClearDialogs();
      continue;
    }
    // The mark, the governed buttons, the store and a new opening agree.
    const std::string marked = storeMarked();
    EXPECT_EQ(f->boModValued(), !marked.empty()) << name << ": " << marked;
    EXPECT_EQ(Governed(*f, true), f->boModValued() ? 16 : 0) << name;
    EXPECT_EQ(Opened()->boModValued(), !marked.empty()) << name;
    if (marked.empty()) {
      EXPECT_EQ(f->Said(), "已保存") << name;
      continue;
    }
    // A box whose field only another page's Save writes: the answer names
    // that page, whose Save then leaves nothing marked.
    ++elsewhere[name];
    const std::string other = f->Said().substr(f->Said().find(": ") + 2);
    EXPECT_EQ(f->Said(), "已保存 (另有修改尚未保存: " + other) << name;
    std::string otherSave;
    for (const std::string& b : f->SaveButtonNames())
      if (other == f->Form().At(f->Form().At(b).parent).caption + ")") otherSave = b;
    ASSERT_FALSE(otherSave.empty()) << name << ": " << f->Said();
    f->BeginRequest("tester");
    Press(*f, otherSave.c_str());
    EXPECT_EQ(f->Said(), "已保存") << name;
    EXPECT_FALSE(f->boModValued()) << name << " after " << otherSave;
    EXPECT_EQ(storeMarked(), "") << name << " after " << otherSave;
  }
  EXPECT_GT(walked, 100);
  // The boxes of "其他设置" that the client page's Save writes alone.
  EXPECT_EQ(elsewhere, (std::map<std::string, int>{{"chkLogonOfflineTimeHint", 1}}));
}


// A key two groups write holds in the file what the later of their saves
// wrote: after the other page's Save wrote it, a client box typed back to
// the file's value leaves the client group as the file holds it.
TEST_F(FunctionConfigFormTest, AKeyTheOtherGroupWroteLastIsAsTheFileHoldsIt) {
  std::filesystem::create_directories(dir.path() / "Envir");
  auto f = Opened();
  test::SaveEveryGroup(*f);
  const bool tips = g_DataConfig->boDropTipsInfo;
  f->Form().SetChecked("CheckBoxDropTipsInfo", !tips);
  EXPECT_TRUE(f->GroupMarked(nOther));
  EXPECT_FALSE(f->GroupMarked(nClientSet));  // the page's own Save writes it
  Press(*f, "btnSaveOtherOpt");
  EXPECT_FALSE(f->boModValued());
  EXPECT_NE(dir.Read("!Setup.txt").find(std::string("DropTipsInfo=") + (tips ? "0" : "1")), std::string::npos);
  EXPECT_FALSE(g_DataConfig.DiffersFromFile(nClientSet));
  const bool npc = f->Form().At("chkShowNpcName").value != 0;
  f->Form().SetChecked("chkShowNpcName", !npc);
  EXPECT_TRUE(f->GroupMarked(nClientSet));
  f->Form().SetChecked("chkShowNpcName", npc);
  EXPECT_FALSE(f->boModValued());
  EXPECT_FALSE(g_DataConfig.Unsaved(nClientSet));
}

}  // namespace
}  // namespace quarn
