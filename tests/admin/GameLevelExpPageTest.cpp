// The game form's page "升级经验": spins shown and stored unchanged, the
// emptied "levels at once" box, the group bonus families stored together,
// the save of the experience group, and the table by level that is shown
// but never changed or saved.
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

// Checks the experience page of the game form by changing boxes and comparing the settings in
// force, the group mark and the text of !Setup.txt. A test first prepares the settings with Edit,
// then opens a form, which fills its boxes from them; Edit used after that changes settings behind
// the open form. Box edits are stored at once, and the page's save button writes the file and
// clears the mark. The table by level is the exception, as it is displayed but takes no input.
class GameLevelExpPageTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  void TearDown() override { g_DataConfig.SetPublishHook({}); }

  template <typename F>
  static void Edit(F edit) {
    // The assertion stops a test's setup from failing unnoticed. It needs a function returning
    // void, which is why the call is wrapped here.
    ASSERT_TRUE(g_DataConfig.Modify(edit));
  }
  std::unique_ptr<TGameConfigForm> Opened() {
    auto form = std::make_unique<TGameConfigForm>();
    form->Open();
    return form;
  }
  std::string SetupText() const {
    // Before the first save there is no file; the empty string then makes a search simply find
    // nothing.
    return std::filesystem::exists(dir / "!Setup.txt") ? dir.Read("!Setup.txt") : std::string();
  }

  test::TempDir dir;
};

TEST_F(GameLevelExpPageTest, SpinsShowAndStoreTheirSettingUnchanged) {
  Edit([](G& c) {
    c.nMaxLevel = 300;
    c.nKillAnimalExp = 50;
    c.nGuildExpRate = 7;
    // Stored as off so that ticking the box further down is a real change.
    c.bGuildLevelupAuto = false;
  });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("EditMaxLevel").value, 300);
  EXPECT_EQ(f.At("EditKillAnimalExp").value, 50);
  EXPECT_EQ(f.At("EditGuildExpRate").value, 7);
  EXPECT_EQ(f.At("chkGuildLevelUpAuto").value, 0);
  EXPECT_FALSE(form->boModValued());
  const struct {
    const char* box;
    std::int64_t value;
    // A pointer to member lets one loop compare each box with its own setting.
    std::int32_t G::*field;
  } rows[] = {
      {"EditMaxLevel", 65535, &G::nMaxLevel},       {"EditKillAnimalExp", 1000, &G::nKillAnimalExp},
      {"seLevelDiff1", 12, &G::nLevelDiff1},        {"seLvDiffDownPer2", 3, &G::nLvDiffDownPer2},
      {"seGroupAddHPDis", 0, &G::nGroupAddHPDis},   {"EditGuildContriRate", 100, &G::nGuildContriRate},
      {"EditGuildExpRate", 999, &G::nGuildExpRate},
  };
  for (const auto& r : rows) {
    f.SetValue(r.box, r.value);
    EXPECT_EQ((*g_DataConfig).*(r.field), r.value) << r.box;
  }
  f.SetChecked("chkGuildLevelUpAuto", true);
  EXPECT_TRUE(g_DataConfig->bGuildLevelupAuto);
  EXPECT_TRUE(form->GroupMarked(nLevelExp));
  EXPECT_FALSE(f.Showing("seLvDiffPer1"));
}

TEST_F(GameLevelExpPageTest, EmptiedLevelsAtOnceBecomesFive) {
  // 20 differs from the 5 expected later, so the result must come from emptying the box.
  Edit([](G& c) { c.nLevelUpBatch = 20; });
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("EditLevelUpBatch").value, 20);
  EXPECT_FALSE(f.At("EditLevelUpBatch").typable);
  // The box does not accept typing, yet a commit of empty text must still be handled: it stores 5
  // instead of being refused.
  f.CommitSpinText("EditLevelUpBatch", "");
  EXPECT_EQ(f.At("EditLevelUpBatch").value, 5);
  EXPECT_EQ(g_DataConfig->nLevelUpBatch, 5);
  EXPECT_TRUE(form->GroupMarked(nLevelExp));
}

TEST_F(GameLevelExpPageTest, ABonusSpinRewritesItsWholeFamily) {
  auto form = Opened();
  TForm& f = form->Form();
  // Settings changed behind the open form are put back from the boxes.
  Edit([](G& c) {
    c.nGroupExp3Cnt = 1;
    c.nGroupExp6Cnt = 2;
    c.nGroupExp11Cnt = 4;
    c.nGroupHpAdd3Cnt = 1;
    c.nGroupHpAdd11Cnt = 4;
  });
  f.SetValue("seGroupExp9Cnt", 99);
  EXPECT_EQ(g_DataConfig->nGroupExp3Cnt, 15);
  EXPECT_EQ(g_DataConfig->nGroupExp6Cnt, 30);
  EXPECT_EQ(g_DataConfig->nGroupExp9Cnt, 99);
  EXPECT_EQ(g_DataConfig->nGroupExp11Cnt, 60);
  EXPECT_EQ(g_DataConfig->nGroupHpAdd3Cnt, 1);  // the other family is left
  f.SetValue("seGroupHpAdd6Cnt", 16);
  EXPECT_EQ(g_DataConfig->nGroupHpAdd3Cnt, 10);
  EXPECT_EQ(g_DataConfig->nGroupHpAdd6Cnt, 16);
  EXPECT_EQ(g_DataConfig->nGroupHpAdd11Cnt, 25);
}

TEST_F(GameLevelExpPageTest, TableByLevelIsShownNeverChangedOrSaved) {
  Edit([](G& c) {
    c.dwNeedExps[1] = 100;
    // Ten thousand million needs more than 32 bits, so a narrower conversion on the way to the
    // cell would show.
    c.dwNeedExps[500] = 10'000'000'000ULL;
  });
  auto form = Opened();
  TForm& f = form->Form();
  const TControl& grid = f.At("GridLevelExp");
  // Row 0 is the heading and rows 1 to 500 are the levels, so the level is also the row index.
  ASSERT_EQ(grid.cells.size(), 501u);
  EXPECT_EQ(grid.cells[1][0], "1");
  EXPECT_EQ(grid.cells[1][1], "100");
  EXPECT_EQ(grid.cells[2][1], "0");
  EXPECT_EQ(grid.cells[500][1], "10000000000");
  // Hidden: the console refuses requests on the chooser and the grid.
  EXPECT_FALSE(f.Showing("ComboBoxLevelExp"));
  EXPECT_FALSE(f.Showing("GridLevelExp"));
  EXPECT_EQ(f.At("ComboBoxLevelExp").value, -1);
  // Both hidden controls are driven directly, past the check that a request would meet, to show
  // that their values reach no setting even then.
  f.UserSelect("ComboBoxLevelExp", 2);
  f.SetCell("GridLevelExp", 1, 1, "7");
  EXPECT_EQ(g_DataConfig->dwNeedExps[1], 100u);
  EXPECT_EQ(g_DataConfig->dwNeedExps[500], 10'000'000'000ULL);

  // Marks the experience group, so that the cleared mark after the save means something.
  f.SetValue("EditMaxLevel", 400);
  f.At("ButtonExpSave").onClick();
  const std::string text = SetupText();
  EXPECT_NE(text.find("LevelUpBatch=5"), std::string::npos);
  // The large number belongs to the table alone; its absence shows that the save leaves the table
  // out.
  EXPECT_EQ(text.find("10000000000"), std::string::npos);
  EXPECT_FALSE(form->GroupMarked(nLevelExp));
  EXPECT_EQ(g_DataConfig->dwNeedExps[1], 100u);
}

}  // namespace
}  // namespace quarn
