// The game form's pages "游戏选项(1)" and "游戏选项(2)": the gold cap shown in
// hundreds of millions and stored in 64 bits, the test-mode boxes enabled
// by their switch, emptied boxes, the walk-through mask packed only at
// save, the five trade settings stored together, unbounded recovery boxes
// and the hidden settings shown, saved and never editable.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Covers the two option pages of the game form: settings are prepared through Modify, a form is
// opened on them, boxes are changed, and the configuration and the lines of !Setup.txt are
// compared. Most tests run a table of cases against one configuration, so they set the starting
// values again for each row and open a new form. Edits reach the settings at once, with units
// converted on the way; the walk-through mask is the exception and is computed by the page's save.
// SaveEveryGroup is used where a form must start without marks.
class GameOptionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  void TearDown() override { g_DataConfig.SetPublishHook({}); }

  std::unique_ptr<TGameConfigForm> Opened() {
    auto form = std::make_unique<TGameConfigForm>();
    form->Open();
    return form;
  }
  std::string SetupText() const {
    return std::filesystem::exists(dir / "!Setup.txt") ? dir.Read("!Setup.txt") : std::string();
  }
  // The file holds that whole line.
  bool SetupHas(const std::string& line) const {
    // The added line break lets the first line of the file match too. Requiring a break on both
    // sides keeps "GoldNumMax=1" from matching "GoldNumMax=10" or the end of a longer key. Both
    // line endings are accepted.
    const std::string text = "\n" + SetupText();
    return text.find("\n" + line + "\r\n") != std::string::npos || text.find("\n" + line + "\n") != std::string::npos;
  }

  test::TempDir dir;
};

// ---- 游戏选项(1) ----

TEST_F(GameOptionPagesTest, GoldCapShownInHundredsOfMillionsAndStoredIn64Bits) {
  // The box counts units of 100,000,000 and drops the remainder: 250,000,000 is shown as 2. The
  // largest choice, 65535, is stored as 6,553,500,000,000, far above the 4,294,967,295 that 32
  // bits can hold. The file keeps the number of units, not the full amount.
  const struct {
    std::uint64_t stored;
    std::int64_t shown;
    std::int64_t chosen;
    std::uint64_t storedAfter;
    const char* fileLine;
  } cases[] = {
      {2'100'000'000u, 21, 22, 2'200'000'000u, "GoldNumMax=22"},
      {250'000'000u, 2, 65535, 6'553'500'000'000u, "GoldNumMax=65535"},  // past 32 bits
      {6'553'500'000'000u, 65535, 1, 100'000'000u, "GoldNumMax=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(g_DataConfig.Modify([&](G& g) { g.nGoldNumMax = c.stored; }));
    auto form = Opened();
    TForm& f = form->Form();
    EXPECT_EQ(f.At("seGoldNumMax").value, c.shown);
    // With 250,000,000 stored, writing the shown 2 back would lose 50,000,000; opening must leave
    // the exact amount until the box is edited.
    EXPECT_EQ(g_DataConfig->nGoldNumMax, c.stored);  // opening stores nothing
    f.SetValue("seGoldNumMax", c.chosen);
    EXPECT_EQ(g_DataConfig->nGoldNumMax, c.storedAfter);
    EXPECT_TRUE(form->GroupMarked(nGameOption_1));
    EXPECT_TRUE(form->Save("ButtonOptionSave0"));
    EXPECT_TRUE(SetupHas(c.fileLine)) << SetupText();
    EXPECT_FALSE(form->boModValued());
  }
}

TEST_F(GameOptionPagesTest, TestModeSwitchEnablesItsBoxesAlsoWhileFilling) {
  // Both starting states are needed, since the boxes must be right after filling as well as after
  // a click on the switch.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(g_DataConfig.Modify([&](G& g) { g.boTestServer = stored; }));
    // A temporary form saves every group, so the form opened next starts unmarked and the check
    // below concerns its own filling.
    test::SaveEveryGroup(*Opened());
    auto form = Opened();
    TForm& f = form->Form();
    for (const char* box : {"EditTestLevel", "EditTestGold", "EditTestUserLimit"}) {
      EXPECT_EQ(f.At(box).enabled, stored) << box;
      // The user limit box beside them does not depend on the switch and stays enabled in both
      // states.
      EXPECT_TRUE(f.At("EditUserFull").enabled);
    }
    EXPECT_FALSE(form->boModValued());
    f.SetChecked("CheckBoxTestServer", !stored);
    EXPECT_EQ(g_DataConfig->boTestServer, !stored);
    for (const char* box : {"EditTestLevel", "EditTestGold", "EditTestUserLimit"})
      EXPECT_EQ(f.At(box).enabled, !stored) << box;
    EXPECT_TRUE(form->GroupMarked(nGameOption_1));
  }
}

TEST_F(GameOptionPagesTest, EmptiedBoxesShowAndStoreZeroAlsoBelowTheirMinimum) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) {
    // The test mode has to be on, otherwise its three boxes would be disabled.
    g.boTestServer = true;
    // Every setting emptied below starts away from 0, so a 0 afterwards was really stored.
    g.nTestLevel = 40;
    g.nTestGold = 5000;
    g.nTestUserLimit = 300;
    g.nUserFull = 800;
    g.nHumanTryModeMaxGold = 70000;
    g.nTryModeLevel = 9;
  }));
  const struct {
    const char* box;
    std::int32_t G::*field;
  } cases[] = {
      {"EditTestLevel", &G::nTestLevel},         {"EditTestGold", &G::nTestGold},
      {"EditTestUserLimit", &G::nTestUserLimit}, {"EditUserFull", &G::nUserFull},
      {"EditHumanTryModeMaxGold", &G::nHumanTryModeMaxGold}, {"EditTryModeLevel", &G::nTryModeLevel},
  };
  auto form = Opened();
  TForm& f = form->Form();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    f.CommitSpinText(c.box, "");
    const TControl& box = f.At(c.box);
    // "0", kept and stored as 0, also where the minimum is 1.
    EXPECT_EQ(box.value, 0);
    // The setting is checked apart from the box, because a box could show 0 while the old number
    // stayed in force.
    EXPECT_EQ((*g_DataConfig).*c.field, 0);
  }
  // A number typed into the test level box is stored as typed.
  f.CommitSpinText("EditTestLevel", "7");
  EXPECT_EQ(f.At("EditTestLevel").value, 7);
  EXPECT_EQ(g_DataConfig->nTestLevel, 7);
  EXPECT_TRUE(form->Save("ButtonOptionSave0"));
  EXPECT_TRUE(SetupHas("TestLevel=7")) << SetupText();
  // The 0 from the emptied box also goes to the file as 0 and is not raised to a minimum by the
  // save.
  EXPECT_TRUE(SetupHas("TestGold=0")) << SetupText();
}

// The zone interconnect switch: read-only at load (a missing key is not
// written back), but the page's Save writes it, and a load reads it back.
TEST_F(GameOptionPagesTest, SaveWritesTheInterconnectSwitchAndALoadReadsItBack) {
  // The second pass starts with the switch on, as loaded at the end of the first, so unticking it
  // is a change as well.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    auto form = Opened();
    form->Form().SetChecked("chkAllowTongqu", on);
    EXPECT_EQ(g_DataConfig->boAllowTongqu, on);
    EXPECT_TRUE(form->Save("ButtonOptionSave0"));
    EXPECT_TRUE(SetupHas(std::string("AllowTongqu=") + (on ? "1" : "0"))) << SetupText();
    g_DataConfig.Create(dir.path().string());  // the defaults, then the files
    // After Create the switch is off whatever was saved. In the pass with true, the value found
    // after LoadConfig can therefore only come from the file.
    EXPECT_FALSE(g_DataConfig->boAllowTongqu);
    ASSERT_TRUE(g_DataConfig.LoadConfig(true));
    EXPECT_EQ(g_DataConfig->boAllowTongqu, on);
  }
}

// ---- 游戏选项(2) ----

constexpr const char* kWalkThroughBoxes[] = {
    "CheckBoxRunHum",       "CheckBoxRunMon",   "CheckBoxRunNpc",   "CheckBoxRunGuard",
    "chkCortRunMon",        "chkCortRunHum",    "chkHumRunCort",    "CheckBoxWarDisHumRun",
    "CheckBoxGMRunAll",     "CheckBoxSZRunAll", "chkDisRunSafeZoneNpc", "chkDisRunSafeZoneStall",
    "chkDisRunSafeZoneOffline",
};

TEST_F(GameOptionPagesTest, WalkThroughMaskIsPackedFromTheTickedBoxesOnlyAtSave) {
  // Together the rows cover the twelve bits from 2 to 4096. The first row is 2 for CheckBoxRunHum
  // plus 4096 for chkDisRunSafeZoneOffline, which makes 4098. The row with no ticks makes sure
  // that an old mask is replaced by 0 and not kept.
  const struct {
    std::vector<const char*> ticked;
    std::int32_t mask;
  } cases[] = {
      {{"CheckBoxRunHum", "chkDisRunSafeZoneOffline"}, 4098},
      {{"chkHumRunCort"}, 0},  // no bit of its own
      {{"CheckBoxRunMon", "CheckBoxRunNpc", "CheckBoxRunGuard", "chkCortRunMon", "chkCortRunHum"}, 4 + 8 + 16 + 32 + 64},
      {{"CheckBoxWarDisHumRun", "CheckBoxGMRunAll", "CheckBoxSZRunAll", "chkDisRunSafeZoneNpc",
        "chkDisRunSafeZoneStall"},
       128 + 256 + 512 + 1024 + 2048},
      {{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    // Every box opens unticked; the stored mask is one no box gives.
    ASSERT_TRUE(g_DataConfig.Modify([](G& g) {
      // Ticks are stored at once, so the flags of the previous row would otherwise still be set
      // when the next form opens.
      g.boRunHuman = g.boRunMon = g.boRunNpc = g.boRunGuard = g.boCortRunMon = g.boCortRunHum = false;
      g.boHumRunCort = g.boWarDisHumRun = g.boGMRunAll = g.boSafeZoneRunAll = false;
      g.boDisRunSafeZoneNpc = g.boDisRunSafeZoneStall = g.boDisRunSafeZoneOffline = false;
      // Bit 1 belongs to no box. While the mask is still 1 it has not been packed, and after the
      // save this bit must be gone because the mask is built anew.
      g.nThroughValue = 1;
    }));
    auto form = Opened();
    TForm& f = form->Form();
    for (const char* box : kWalkThroughBoxes) ASSERT_EQ(f.At(box).value, 0) << box;
    for (const char* box : c.ticked) f.SetChecked(box, true);
    EXPECT_EQ(g_DataConfig->nThroughValue, 1);  // ticking stores the flags only
    // This box has a stored flag of its own although it adds no bit to the mask.
    EXPECT_EQ(g_DataConfig->boHumRunCort, f.At("chkHumRunCort").value != 0);
    EXPECT_EQ(g_DataConfig->boRunHuman, f.At("CheckBoxRunHum").value != 0);
    EXPECT_TRUE(form->Save("ButtonOptionSave3"));
    EXPECT_EQ(g_DataConfig->nThroughValue, c.mask);
    EXPECT_TRUE(SetupHas("ThroughValue=" + std::to_string(c.mask))) << SetupText();
  }
}

TEST_F(GameOptionPagesTest, EachTradeBoxStoresAllFiveTradeSettings) {
  const struct {
    const char* box;
    std::int64_t value;
  } cases[] = {
      {"EditDealOKTime", 3}, {"EditTryDealTime", 7}, {"seDealGoldTypeId", 12}, {"CheckBoxDisableDeal", 1},
      {"seDealLv", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    // The previous row left its own edits in the settings, so all five start again from known
    // values.
    ASSERT_TRUE(g_DataConfig.Modify([](G& g) {
      g.dwTryDealTime = 2000;
      g.dwDealOKTime = 1500;  // shown as 1
      g.nDealGoldTypeId = 4;
      g.boDisableDeal = false;
      g.nDealLv = 30;
    }));
    auto form = Opened();
    TForm& f = form->Form();
    // 1500 milliseconds divided by 1000 gives 1; the remaining 500 are not shown.
    EXPECT_EQ(f.At("EditDealOKTime").value, 1);
    // Settings changed behind the open form are rewritten from its boxes.
    ASSERT_TRUE(g_DataConfig.Modify([](G& g) {
      g.dwTryDealTime = 9999;
      g.nDealGoldTypeId = 98;
      g.boDisableDeal = true;
      g.nDealLv = 1234;
      g.dwDealOKTime = 8888;
    }));
    // A single edit, yet the four untouched boxes are written too. That replaces the values set
    // behind the form.
    f.SetValue(c.box, c.value);
    // Taken after the edit, so that it refers to the configuration now in force.
    const G& g = *g_DataConfig;
    // Compared with the boxes and not with constants, because a different box was edited in each
    // row. When EditDealOKTime is not the edited one it still shows 1, so 1000 is stored: neither
    // the original 1500 nor the later 8888.
    EXPECT_EQ(g.dwTryDealTime, static_cast<std::uint32_t>(f.At("EditTryDealTime").value * 1000));
    EXPECT_EQ(g.dwDealOKTime, static_cast<std::uint32_t>(f.At("EditDealOKTime").value * 1000));
    EXPECT_EQ(g.nDealGoldTypeId, f.At("seDealGoldTypeId").value);
    EXPECT_EQ(g.boDisableDeal, f.At("CheckBoxDisableDeal").value != 0);
    EXPECT_EQ(g.nDealLv, f.At("seDealLv").value);
    EXPECT_TRUE(form->GroupMarked(nGameOption_2));
  }
  // "确认交易" 3 is 3000 milliseconds, and the page writes it.
  auto form = Opened();
  form->Form().SetValue("EditDealOKTime", 3);
  EXPECT_EQ(g_DataConfig->dwDealOKTime, 3000u);
  EXPECT_TRUE(form->Save("ButtonOptionSave3"));
  EXPECT_TRUE(SetupHas("DealOKTime=3000")) << SetupText();
}

TEST_F(GameOptionPagesTest, RecoveryBoxesWithoutRangeTakeAnyNumber) {
  // A marker for the table, not a setting. A row that expects -1 as its stored value could not be
  // told from a refusal, which is why the negative case uses -3.
  constexpr std::int32_t kRefused = -1;  // a number outside the box's range: nothing stored
  const struct {
    const char* box;
    std::int32_t G::*field;
    std::int64_t typed;
    std::int32_t stored;
  } cases[] = {
      {"seHpBase", &G::nHpBase, 5'000'000, 5'000'000},
      {"seMpBase", &G::nMpBase, -3, -3},
      {"seHpPlayRate", &G::nHpPlayRate, 5000, kRefused},  // bounded: above its maximum
      {"seHealthTick", &G::nHealthTick, 100, kRefused},   // bounded: below its minimum
  };
  auto form = Opened();
  TForm& f = form->Form();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    // Read before the commit, because a refused number must leave exactly this value.
    const std::int32_t before = (*g_DataConfig).*c.field;
    // CommitSpinText returns false for a refused number, so the return value and the setting are
    // checked for the same outcome.
    EXPECT_EQ(f.CommitSpinText(c.box, std::to_string(c.typed)), c.stored != kRefused);
    EXPECT_EQ((*g_DataConfig).*c.field, c.stored == kRefused ? before : c.stored);
    // A refusal opens a dialog; it is removed so that the next row starts without one.
    f.ClearDialogs();
  }
}

TEST_F(GameOptionPagesTest, HiddenSettingsAreShownAndSavedButNeverEditable) {
  // Distinct values in each setting, so that a box or file key tied to the wrong one would show.
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) {
    g.nMpMonSpeed = 17000;
    g.nMpMonRate = 66;
    g.dwPosionDecHealthTime = 3100;
    g.nPosionDamagarmor = 14;
    g.nPhyBjPower = 250;
    g.nMagBjPower = 260;
    g.nMonCrashTick = 1200;
  }));
  const struct {
    const char* box;
    std::int64_t shown;
    const char* fileLine;
  } hidden[] = {
      {"seMpMonSpeed", 17000, "MpMonSpeed=17000"},
      {"seMpMonRate", 66, "MpMonRate=66"},
      {"EditPosionDecHealthTime", 3100, "PosionDecHealthTime=3100"},
      {"EditPosionDamagarmor", 14, "PosionDamagarmor=14"},
      {"sePhyBjPower", 250, "nPhyBjPower=250"},
      {"seMagBjPower", 260, "nMagBjPower=260"},
      {"seReboundHurtRate", 10, nullptr},  // keeps no setting
  };
  auto form = Opened();
  TForm& f = form->Form();
  // An ordinary edit on the page comes before the save. The save must then write the hidden
  // settings as well, with the values they were loaded with.
  f.SetChecked("CheckBoxControlDropItem", true);
  EXPECT_TRUE(form->Save("ButtonOptionSave3"));
  for (const auto& h : hidden) {
    SCOPED_TRACE(h.box);
    EXPECT_EQ(f.At(h.box).value, h.shown);
    EXPECT_FALSE(f.Usable(h.box));  // the console refuses requests on it
    // Rows without a file line have nothing to look for. The two crit keys are written with a
    // leading n, and the whole-line search tells that spelling from one without it.
    if (h.fileLine) EXPECT_TRUE(SetupHas(h.fileLine)) << SetupText();
  }
  EXPECT_FALSE(f.Usable("CheckBoxMakeMob"));
  // The monster crash interval shows what is stored and is saved unchanged.
  EXPECT_EQ(f.At("seMonCrashTick").value, 1200);
  EXPECT_TRUE(f.Usable("seMonCrashTick"));
  EXPECT_TRUE(SetupHas("MonCrashTick=1200")) << SetupText();
}

}  // namespace
}  // namespace quarn
