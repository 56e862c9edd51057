// The function settings form's lottery sub-page: the chain of bars (a
// moved bar stores its bounds and narrows its neighbours), the defaults,
// a move that would invert a neighbour's range, the emptied amount.
#include <gtest/gtest.h>

#include "admin/ParamFormKit.h"

#include <filesystem>
#include <memory>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class FunctionLotteryPageTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DataConfig.Create(dir.path().string()); }
  std::unique_ptr<TFunctionConfigForm> Opened() {
    auto f = std::make_unique<TFunctionConfigForm>();
    f->BeginRequest("tester");
    f->Open();
    return f;
  }
  static const TControl& C(TParamForm& f, const char* name) { return f.Form().At(name); }

  test::TempDir dir;
};

TEST_F(FunctionLotteryPageTest, OpeningShowsTheChain) {
  auto f = Opened();
  EXPECT_EQ(C(*f, "ScrollBarWinLotteryRate").value, 30000);
  EXPECT_EQ(C(*f, "ScrollBarWinLotteryRate").min, 16185);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery1Max").min, 16180);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery1Max").max, 30000);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery6Max").max, 15999);
  EXPECT_EQ(C(*f, "EditWinLottery4Max").text, "16000-16149");
  EXPECT_EQ(C(*f, "EditWinLotteryRate").text, "30000");
  EXPECT_EQ(C(*f, "EditWinLottery6Gold").value, 500);
  EXPECT_FALSE(f->boModValued());
  EXPECT_TRUE(C(*f, "ButtonWinLotteryDefault").enabled);
}

TEST_F(FunctionLotteryPageTest, MovesStoreBoundsAndNarrowNeighbours) {
  auto f = Opened();
  f->Form().SetValue("ScrollBarWinLottery1Max", 16190);
  EXPECT_EQ(g_DataConfig->nWinLottery1Max, 16190);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery2Max").max, 16189);
  EXPECT_EQ(C(*f, "ScrollBarWinLotteryRate").min, 16190);
  EXPECT_EQ(C(*f, "EditWinLottery1Max").text, "16180-16190");
  EXPECT_TRUE(f->GroupMarked(nLotteryControl));

  auto g = Opened();
  g->Form().SetValue("ScrollBarWinLottery3Max", 16160);
  EXPECT_EQ(g_DataConfig->nWinLottery3Max, 16160);
  EXPECT_EQ(g_DataConfig->nWinLottery2Min, 16161);
  EXPECT_EQ(C(*g, "ScrollBarWinLottery2Max").min, 16161);
  EXPECT_EQ(C(*g, "EditWinLottery2Max").text, "16161-16179");
  EXPECT_EQ(C(*g, "EditWinLottery3Max").text, "16150-16160");

  // The factor limits the first prize.
  g->Form().SetValue("ScrollBarWinLotteryRate", 20000);
  EXPECT_EQ(g_DataConfig->nWinLotteryRate, 20000);
  EXPECT_EQ(C(*g, "ScrollBarWinLottery1Max").max, 20000);

  // The emptied amount shows and stores 0, below the minimum 1.
  g->Form().CommitSpinText("EditWinLottery1Gold", "");
  EXPECT_EQ(C(*g, "EditWinLottery1Gold").value, 0);
  EXPECT_EQ(g_DataConfig->nWinLottery1Gold, 0);
}

TEST_F(FunctionLotteryPageTest, AMoveInvertingANeighbourIsRefused) {
  // The factor at the first prize's top: the second prize's bar at its end
  // would give the first a minimum above its maximum.
  ASSERT_TRUE(g_DataConfig.Modify([](G& g) { g.nWinLotteryRate = 16185; }));
  auto f = Opened();
  const TGameConfig* before = g_DataConfig.Get();
  ASSERT_EQ(C(*f, "ScrollBarWinLottery2Max").max, 16185);
  f->Form().SetValue("ScrollBarWinLottery2Max", 16185);
  EXPECT_EQ(f->FailStatus(), 400);
  EXPECT_NE(f->FailText().find("16186-16185"), std::string::npos) << f->FailText();
  EXPECT_EQ(g_DataConfig.Get(), before);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery2Max").value, 16179);
  EXPECT_FALSE(f->boModValued());
}

TEST_F(FunctionLotteryPageTest, DefaultsAfterMovesLeaveExactlyTheDefaults) {
  auto f = Opened();
  f->Form().SetValue("ScrollBarWinLotteryRate", 90000);
  f->Form().SetValue("ScrollBarWinLottery1Max", 80000);
  f->Form().SetValue("ScrollBarWinLottery6Max", 2);
  f->Form().SetValue("EditWinLottery3Gold", 7000);
  f->Form().At("ButtonWinLotteryDefault").onClick();
  ASSERT_FALSE(f->Form().Dialogs().empty());
  EXPECT_EQ(f->Form().Dialogs().back().text, "是否确认恢复默认设置？");
  f->Form().Answer(f->Form().Dialogs().back().id, true);
  const G d;
  const TGameConfig& c = *g_DataConfig.Get();
  EXPECT_EQ(c.nWinLotteryRate, 30000);
  EXPECT_EQ(c.nWinLottery1Min, d.nWinLottery1Min);
  EXPECT_EQ(c.nWinLottery1Max, 16185);
  EXPECT_EQ(c.nWinLottery2Min, 16170);
  EXPECT_EQ(c.nWinLottery5Max, 15999);
  EXPECT_EQ(c.nWinLottery6Min, 1);
  EXPECT_EQ(c.nWinLottery6Max, 4999);
  EXPECT_EQ(c.nWinLottery3Gold, 100000);
  EXPECT_EQ(C(*f, "ScrollBarWinLottery1Max").value, 16185);
  EXPECT_EQ(C(*f, "ScrollBarWinLotteryRate").value, 30000);
  EXPECT_EQ(C(*f, "EditWinLottery6Max").text, "1-4999");
  EXPECT_TRUE(f->boModValued());

  // Already at the defaults: Yes leaves an unmarked form unmarked.
  std::filesystem::create_directories(dir.path() / "Envir");  // the variable lists' folder
  test::SaveEveryGroup(*f);
  auto g = Opened();
  g->Form().At("ButtonWinLotteryDefault").onClick();
  g->Form().Answer(g->Form().Dialogs().back().id, true);
  EXPECT_FALSE(g->boModValued());
}

}  // namespace
}  // namespace quarn
