// "printcalc" and "clearcalc" through the command dispatch: the counters
// go to the data log or are reset, only at the entry's level.
#include <gtest/gtest.h>

#include "chat/ChatDoubles.h"
#include "chat/CommandDispatch.h"
#include "chat/GameCommand.h"
#include "script/npc/LabelRunner.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

TEST(CalcCommands, PrintAndClearRunOnlyAtTheirLevel) {
  PublishGameCommand(std::make_shared<TGameCommand>());
  InstallCalcCommands();
  ClearCalcCounters();
  CalcCallActionProcess(5, 7);
  CalcCallActionProcess(5, 3);
  CalcGetVariableText(9, 4);
  CalcCallActionProcess(6, 0);  // a count without ticks is not printed
  test::ChatWorldDouble world;
  TCommandDispatcher dispatch(world, {});
  test::ChatPlayerDouble gm("Gm");
  world.Add(&gm);
  {
    test::CaptureLog log;
    dispatch.Run(&gm, "printcalc", {}, 0);
    dispatch.Run(&gm, "clearcalc", {}, 9);
    EXPECT_EQ(log.Count(TLogChannel::Data), 0u);
    ASSERT_EQ(gm.Sys().size(), 2u);
    EXPECT_EQ(gm.Sys()[0].text, kCmdNoPermission);
    std::uint64_t count = 0, ticks = 0;
    CalcCounters(false, 5, count, ticks);
    EXPECT_EQ(count, 2u);
  }
  test::CaptureLog log;
  dispatch.Run(&gm, "PrintCalc", {}, 10);
  EXPECT_TRUE(log.Contains("9 varcnt 1 , sum 4 , ", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("5 apcnt 2 , sum 10 , ", TLogChannel::Data));
  EXPECT_FALSE(log.Contains("6 apcnt", TLogChannel::Data));
  dispatch.Run(&gm, "clearcalc", {}, 10);
  std::uint64_t count = 1, ticks = 1;
  CalcCounters(false, 5, count, ticks);
  EXPECT_EQ(count + ticks, 0u);
  CalcCounters(true, 9, count, ticks);
  EXPECT_EQ(count + ticks, 0u);
  EXPECT_EQ(gm.Sys().size(), 2u);  // nothing shown to the player
}

}  // namespace
}  // namespace quarn
