// The game form's page "Pk控制": seconds shown for stored milliseconds,
// the win/lost pairs that open and untick together, the curse box, the
// emptied experience box and the nine job factors stored together.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/paramform/game/GameConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

// Tests the Pk page of the game form, where boxes depend on each other and on converted units.
// Stored settings are prepared first, a form is opened on them, and each edit is followed by a
// look at the other boxes, their enabling and the configuration. Opening and saving leave a stored
// value alone even where the box shows something else; an edit is what replaces it. Some edits
// store more than their own box, either the partner of a pair or a whole table of factors.
class GamePkPageTest : public ::testing::Test {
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

  test::TempDir dir;
};

TEST_F(GamePkPageTest, SecondsShownMillisecondsKeptUntilEdited) {
  // 1500 milliseconds are shown as 1 second. The odd 500 must survive opening the form and
  // disappear only when the box is edited, where 30 becomes 30000.
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) { c.dwPKFlagTime = 1500; }));
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("EditPKFlagTime").value, 1);
  EXPECT_EQ(g_DataConfig->dwPKFlagTime, 1500u);
  f.SetValue("EditPKFlagTime", 30);
  EXPECT_EQ(g_DataConfig->dwPKFlagTime, 30000u);
  EXPECT_TRUE(form->Save("ButtonOptionSave2"));
  EXPECT_NE(SetupText().find("PKFlagTime=30000"), std::string::npos);
}

TEST_F(GamePkPageTest, WinAndLostPairsOpenAndUntickTogether) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    // The level pair is stored in a state the page itself does not allow: lost on, win off. The
    // experience pair starts with both on, so that unticking can be followed.
    c.boKillHumanWinLevel = false;
    c.boKilledLostLevel = true;
    c.boKillHumanWinExp = true;
    c.boKilledLostExp = true;
  }));
  auto form = Opened();
  TForm& f = form->Form();
  // The lost box shows unticked and disabled because its win box is off, although the stored flag
  // is on. Filling must not write that display back.
  EXPECT_EQ(f.At("CheckBoxKilledLostLevel").value, 0);
  EXPECT_FALSE(f.At("CheckBoxKilledLostLevel").enabled);
  EXPECT_FALSE(f.At("EditKilledLostLevel").enabled);
  EXPECT_FALSE(f.At("EditKillHumanWinLevel").enabled);
  EXPECT_FALSE(form->boModValued());
  EXPECT_TRUE(g_DataConfig->boKilledLostLevel);
  EXPECT_TRUE(form->Save("ButtonOptionSave2"));
  EXPECT_TRUE(g_DataConfig->boKilledLostLevel);  // saved as stored

  EXPECT_EQ(f.At("CheckBoxKilledLostExp").value, 1);
  // Unticking the win box unticks, disables and stores its partner too, so both flags are off
  // afterwards.
  f.SetChecked("CheckBoxKillHumanWinExp", false);
  EXPECT_EQ(f.At("CheckBoxKilledLostExp").value, 0);
  EXPECT_FALSE(f.At("CheckBoxKilledLostExp").enabled);
  EXPECT_FALSE(f.At("EditKillHumanLostExp").enabled);
  EXPECT_FALSE(g_DataConfig->boKillHumanWinExp);
  EXPECT_FALSE(g_DataConfig->boKilledLostExp);
  EXPECT_TRUE(form->GroupMarked(nPKControl));

  // This switch works the other way round: ticking it disables the curse rate.
  f.SetChecked("chkKillNoCurse", true);
  EXPECT_FALSE(f.At("seCurseRate").enabled);
  f.SetChecked("chkKillNoCurse", false);
  EXPECT_TRUE(f.At("seCurseRate").enabled);
  f.SetChecked("CheckBoxPKLevelProtect", true);
  EXPECT_TRUE(f.At("EditPKProtectLevel").enabled);
  f.SetChecked("CheckBoxPKLevelProtect", false);
  EXPECT_FALSE(f.At("EditPKProtectLevel").enabled);
  // The level for red names has no link to the switch just cleared and stays enabled.
  EXPECT_TRUE(f.At("EditRedPKProtectLevel").enabled);
}

TEST_F(GamePkPageTest, EmptiedBoxesAndJobFactorsStoredTogether) {
  auto form = Opened();
  TForm& f = form->Form();
  // An emptied box shows and stores 0, below its minimum 1.
  for (const char* box : {"EditKillHumanAddPKPoint", "EditKillHumanWinExp", "EditKillHumanLostExp"}) {
    f.CommitSpinText(box, "");
    EXPECT_EQ(f.At(box).value, 0) << box;
  }
  // The zeros are checked in the settings too, since the loop above looked at the boxes alone.
  EXPECT_EQ(g_DataConfig->nKillHumanAddPKPoint, 0);
  EXPECT_EQ(g_DataConfig->nKillHumanWinExp, 0);
  EXPECT_EQ(g_DataConfig->nKillHumanLostExp, 0);
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    // Changed behind the open form, whose boxes keep the factors they were filled with.
    c.nWartoWar = 1;
    c.nTaotoTao = 2;
  }));
  // One factor is edited, and the handler writes the others from their boxes. The 1 and the 2 set
  // above are therefore overwritten.
  f.SetValue("seWizToTao", 150);
  EXPECT_EQ(g_DataConfig->nWiztoTao, 150);
  EXPECT_EQ(g_DataConfig->nWartoWar, f.At("seWarToWar").value);
  EXPECT_EQ(g_DataConfig->nTaotoTao, f.At("seTaoToTao").value);
  // Rules out that the box itself held 2, in which case the comparison before would prove nothing.
  EXPECT_NE(g_DataConfig->nTaotoTao, 2);
}

}  // namespace
}  // namespace quarn
