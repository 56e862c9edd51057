// The function settings form's damage threshold chain on "其他设置2" and
// the Save of "其它设置": the opening corrects the chain on screen only,
// the Save puts it in force and writes nOther before nLotteryControl.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class FunctionOtherPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "Envir");
    g_DataConfig.Create(dir.path().string());
  }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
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
  Powers(100, 50, 60);
  auto f = Opened();
  EXPECT_EQ(f->Form().At("edtPower2").value, 101);
  EXPECT_EQ(f->Form().At("edtPower3").value, 102);
  EXPECT_EQ(g_DataConfig->nPower2, 50);  // live value kept
  EXPECT_FALSE(f->boModValued());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "!Setup.txt"));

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
  f->Form().SetValue("edtPower1", 200);
  EXPECT_EQ(f->Form().At("edtPower2").min, 201);
  EXPECT_EQ(f->Form().At("edtPower2").value, 600);
  EXPECT_EQ(g_DataConfig->nPower2, 600);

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

}  // namespace
}  // namespace quarn
