// The function settings form's damage threshold chain on "其他设置2" and
// the Save of "其它设置": the opening corrects the chain on screen only,
// the Save puts it in force and writes nOther before nLotteryControl.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <cstdint>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "foundation/globals/GameHelpers.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Drives the real settings form by control name and compares up to three places: what a control
// shows, what g_DataConfig holds, and what !Setup.txt holds after the Save. SetUp roots the global
// store in the test's own folder, a test plants its starting values through Modify, and only then
// calls Opened, because the form fills and corrects its controls from the store while opening.
// Most edits reach the live settings at once, while the file waits for the Save button.
class FunctionOtherPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Save writes group nOther, whose variable list goes to a file under Envir, so the folder
    // must exist first.
    std::filesystem::create_directories(dir.path() / "Envir");
    g_DataConfig.Create(dir.path().string());
  }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
  // Plants the three thresholds directly, past the form's chain rule, so a test can start from
  // values that are out of order.
  static void Powers(int p1, int p2, int p3) {
    ASSERT_TRUE(g_DataConfig.Modify([=](G& g) {
      g.nPower1 = p1;
      g.nPower2 = p2;
      g.nPower3 = p3;
    }));
  }

  test::TempDir dir;
};

TEST_F(FunctionOtherPagesTest, OpeningCorrectsTheChainOnScreenOnlyAndTheSaveStoresIt) {
  // Each threshold must be at least one above the corrected one before it: 50 is not above 100 and
  // shows 101, then 60 is measured against 101, not 50, and shows 102.
  Powers(100, 50, 60);
  auto f = Opened();
  EXPECT_EQ(f->Form().At("edtPower2").value, 101);
  EXPECT_EQ(f->Form().At("edtPower3").value, 102);
  EXPECT_EQ(g_DataConfig->nPower2, 50);  // live value kept
  EXPECT_FALSE(f->boModValued());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "!Setup.txt"));

  // No threshold is typed here, so the 101 and 102 expected below come from the corrected screen
  // values.
  f->Form().SetValue("edtPowerID1", 3);  // any edit enables the Save
  f->Form().At("btnSaveOtherOpt").onClick();
  EXPECT_EQ(f->FailStatus(), 0) << f->FailText();
  EXPECT_EQ(g_DataConfig->nPower2, 101);
  EXPECT_EQ(g_DataConfig->nPower3, 102);
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("nPower2=101"), std::string::npos);
}

TEST_F(FunctionOtherPagesTest, RaisingOneRaisesTheNext) {
  Powers(500, 600, 700);
  auto f = Opened();
  // Lowering 500 to 200 moves only the next box's minimum, to 201; 600 already satisfies it and
  // stays.
  f->Form().SetValue("edtPower1", 200);
  EXPECT_EQ(f->Form().At("edtPower2").min, 201);
  EXPECT_EQ(f->Form().At("edtPower2").value, 600);
  EXPECT_EQ(g_DataConfig->nPower2, 600);

  // 900 passes 600, so the second becomes 901, and that in turn pushes the third from 700 to at
  // least 902.
  f->Form().SetValue("edtPower1", 900);
  EXPECT_EQ(f->Form().At("edtPower2").value, 901);
  EXPECT_GE(f->Form().At("edtPower3").value, 902);
  EXPECT_EQ(g_DataConfig->nPower1, 900);
  EXPECT_EQ(g_DataConfig->nPower2, 901);
  EXPECT_GE(g_DataConfig->nPower3, 902);
  EXPECT_TRUE(f->GroupMarked(nOther));

  f->Form().SetValue("edtPower2", 5000);
  EXPECT_EQ(f->Form().At("edtPower3").value, 5001);
  EXPECT_EQ(g_DataConfig->nPower3, 5001);
  EXPECT_FALSE(f->Form().Usable("edtPowerID2"));
}

TEST_F(FunctionOtherPagesTest, CastleColoursGiveWayToGuildFocusAndDyeTextsStore) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g.boFocusGuildColor = true; }));
  auto f = Opened();
  EXPECT_FALSE(f->Form().At("edtDefenColor").enabled);
  // The cast picks the GetRGB overload for a colour number; the string_view one below takes a
  // "#RRGGBB" text.
  EXPECT_EQ(f->Form().At("lblNormalColor").color, GetRGB(static_cast<std::uint8_t>(211)));
  f->Form().SetChecked("cktongmengcolor", false);
  EXPECT_FALSE(g_DataConfig->boFocusGuildColor);
  for (const char* box : {"edtDefenColor", "edtDefenAllColor", "edtAttactColor", "edtAttactAllyColor",
                          "edtAttactSelfColor", "edtNormalColor"})
    EXPECT_TRUE(f->Form().At(box).enabled) << box;
  f->Form().SetValue("edtNormalColor", 100);
  EXPECT_EQ(g_DataConfig->btNormalColor, 100);
  EXPECT_EQ(f->Form().At("lblNormalColor").color, GetRGB(static_cast<std::uint8_t>(100)));

  // The dye group tells that 0 leaves a colour out of the draw.
  EXPECT_EQ(f->Form().At("lblColorMaskNote").caption, "注：填0时不随机出这个颜色");
  EXPECT_EQ(f->Form().At("lblColorMaskNote").parent, "gbColorMask");
  EXPECT_EQ(f->Form().At("lblColorMask1").color, GetRGB(std::string_view("#FF0000")));
  // Boxes count from 1 and the array from 0, so box 3 is element 2.
  f->Form().SetText("edtColorMask3", "#00FF00");
  EXPECT_EQ(g_DataConfig->m_ColorMaskArr[2], "#00FF00");
  EXPECT_EQ(f->Form().At("lblColorMask3").color, GetRGB(std::string_view("#00FF00")));
  f->Form().SetText("edtColorMask3", "green");  // stored as typed, no swatch
  EXPECT_EQ(g_DataConfig->m_ColorMaskArr[2], "green");
  EXPECT_EQ(f->Form().At("lblColorMask3").color, -1);
  // A tab is refused at the edit, and the last accepted text stays stored.
  f->Form().SetText("edtColorMask3", "a\tb");
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_EQ(g_DataConfig->m_ColorMaskArr[2], "green");
}

TEST_F(FunctionOtherPagesTest, RankingRadiosStoreTheirCodeAndOtherCodesSelectNeither) {
  // Code 7 belongs to neither radio: opening leaves both clear and does not count as a change.
  const struct {
    int code;
    bool everyDay, mg;
  } cases[] = {{0, true, false}, {1, false, true}, {7, false, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(g_DataConfig.Modify([&](G& g) { g.iRefreshSortType = static_cast<std::uint8_t>(c.code); }));
    auto f = Opened();
    EXPECT_EQ(f->Form().At("rbEveryDay").value != 0, c.everyDay) << c.code;
    EXPECT_EQ(f->Form().At("rbMG").value != 0, c.mg) << c.code;
    EXPECT_FALSE(f->boModValued());
  }
  auto f = Opened();
  f->Form().SetChecked("rbMG", true);
  EXPECT_EQ(g_DataConfig->iRefreshSortType, 1);
  f->Form().SetChecked("rbEveryDay", true);
  EXPECT_EQ(g_DataConfig->iRefreshSortType, 0);
  EXPECT_EQ(f->Form().At("rbMG").value, 0);
  // Compared by address, so a newly published settings object would fail the check whichever field
  // differed.
  const TGameConfig* before = g_DataConfig.Get();
  f->Form().SetChecked("CheckBoxSearchView", !f->Form().At("CheckBoxSearchView").value);
  EXPECT_EQ(g_DataConfig.Get(), before);  // shown only
}

// The prayer cool-down: milliseconds held (the fight's unit; the default
// is half an hour), seconds shown and typed.
TEST_F(FunctionOtherPagesTest, PrayerCoolDownIsShownInSecondsAndHeldInMilliseconds) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g.boSpiritMutiny = true; }));
  EXPECT_EQ(g_DataConfig->dwSpiritMutinyTime, 1800000u);
  auto f = Opened();
  EXPECT_EQ(f->Form().At("EditSpiritMutinyTime").value, 1800);
  f->Form().CommitSpinText("EditSpiritMutinyTime", "90");
  EXPECT_EQ(g_DataConfig->dwSpiritMutinyTime, 90000u);
  // 99999 seconds is taken uncapped: times 1000 it is 99999000, still well within 32 bits.
  f->Form().CommitSpinText("EditSpiritMutinyTime", "99999");
  EXPECT_EQ(g_DataConfig->dwSpiritMutinyTime, 99999000u);
}

}  // namespace
}  // namespace quarn
