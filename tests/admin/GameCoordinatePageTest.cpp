// The game form's page "座标范围": the job start points stored together
// with the range that is no number, the emergency return map stored at each
// change, the other maps taken at save, and the save's map checks.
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

class GameCoordinatePageTest : public ::testing::Test {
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

TEST_F(GameCoordinatePageTest, StartPointsAreStoredTogetherAndARangeWithoutNumberIsThree) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.nWarXYRange = 7;
    c.sKuafuHomeMap = " 3 ";
  }));
  auto form = Opened();
  TForm& f = form->Form();
  EXPECT_EQ(f.At("edtWarXYRange").text, "7");
  EXPECT_EQ(f.At("KuafuHomeMapName").text, "3");
  EXPECT_FALSE(form->boModValued());

  f.SetText("edtWizXYRange", "x");
  EXPECT_EQ(f.At("edtWizXYRange").text, "3");
  EXPECT_EQ(g_DataConfig->nWizXYRange, 3);
  EXPECT_EQ(g_DataConfig->nWarXYRange, 7);
  f.SetText("edtTaoXYRange", "");
  EXPECT_EQ(f.At("edtTaoXYRange").text, "3");
  f.SetText("edtBorn_WarMap", "0150 ");  // stored as typed
  EXPECT_EQ(g_DataConfig->sWarHomeMap, "0150 ");
  f.SetValue("seBorn_TaoMapX", 444);
  EXPECT_EQ(g_DataConfig->nTaoHomeX, 444);
  f.SetText("edtWarXYRange", "12");
  EXPECT_EQ(g_DataConfig->nWarXYRange, 12);
  EXPECT_TRUE(form->GroupMarked(nCoordinateRange));

  // The emergency map is stored at each change, the others only at save.
  f.SetText("EditHomeMap", " 2");
  EXPECT_EQ(g_DataConfig->sHomeMap, " 2");
  f.SetText("EditRedHomeMap", "5");
  EXPECT_EQ(g_DataConfig->sRedHomeMap, "81");
  f.SetText("KuafuHomeMapName", "");
  EXPECT_TRUE(form->Save("ButtonOptionSave"));
  EXPECT_EQ(g_DataConfig->sRedHomeMap, "5");
  EXPECT_EQ(g_DataConfig->sHomeMap, "2");
  EXPECT_EQ(g_DataConfig->sKuafuHomeMap, "");  // an empty cross-server map is accepted
  EXPECT_FALSE(form->GroupMarked(nCoordinateRange));
  EXPECT_NE(SetupText().find("WarXYRange=12"), std::string::npos);
}

TEST_F(GameCoordinatePageTest, SaveRefusesEmptyOrBlankMapsAndCopiesNothing) {
  const struct {
    const char* box;
    const char* text;
    const char* message;
  } cases[] = {
      {"EditRedHomeMap", "", "红名村地图设置错误！！！"},
      {"EditRedHomeMap", "   ", "红名村地图设置错误！！！"},
      {"EditRedDieHomeMap", "", "红名村地图设置错误！！！"},
      {"EditHomeMap", "", "应急回城地图设置错误！！！"},
      {"EditHomeMap", "  ", "应急回城地图设置错误！！！"},
  };
  for (const auto& c : cases) {
    auto form = Opened();
    TForm& f = form->Form();
    f.SetText("EditRedHomeMap", "9");
    f.SetText(c.box, c.text);
    EXPECT_FALSE(form->Save("ButtonOptionSave")) << c.box << "'" << c.text << "'";
    ASSERT_FALSE(f.Dialogs().empty());
    EXPECT_EQ(f.Dialogs().back().text, c.message);
    EXPECT_EQ(f.Dialogs().back().focus, c.box);
    EXPECT_NE(g_DataConfig->sRedHomeMap, "9");  // nothing copied
    EXPECT_TRUE(form->GroupMarked(nCoordinateRange));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt") && SetupText().find("RedHomeMap=9") != std::string::npos);
}

}  // namespace
}  // namespace quarn
