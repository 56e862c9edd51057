// Scheduled script robots: the timetable lines (case, selectors, intervals,
// clock kinds, the catch-up), the default robot and a refused file name.
#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "script/robots/RobotManage.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "world/creature/BaseObject.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {
namespace {

// The robot NPC: the labels it was asked to run, with the player's name.
class RobotNpcDouble : public IWorldNpc {
 public:
  std::string CharName() const override { return "RobotManage"; }
  void GotoLable(IWorldPlayer* p, const std::string& l) override {
    labels.push_back((p ? p->CharName() : std::string("?")) + ":" + l);
  }
  std::vector<std::string> labels;
  int Count(const std::string& s) const { return static_cast<int>(std::count(labels.begin(), labels.end(), s)); }
};

class RobotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    kuafu = g_DataConfig->nKuafuServer;
  }
  void TearDown() override {
    mgr.reset();
    g_DataConfig.Modify([this](TGameConfig& c) { c.nKuafuServer = kuafu; });
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  // A local time as Unix milliseconds.
  static std::int64_t At(int y, int mo, int d, int h, int mi, int s) { return LocalToUnix(y, mo, d, h, mi, s) * 1000; }
  void Load() {
    TRobotLinks links;
    links.RobotNpc = [this] { return static_cast<IWorldNpc*>(&npc); };
    links.EnvirDir = [this] { return dir.path().string(); };
    mgr = std::make_unique<TRobotManage>(links);
  }
  // Runs the manager every 500 ms for `ms`.
  void RunFor(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; t += 500) {
      clock.Advance(500);
      mgr->Run(nullptr);
    }
  }
  test::FakeClock clock{1'000'000, At(2026, 12, 13, 11, 59, 0)};  // a Sunday
  test::TempDir dir;
  test::CaptureLog log;
  RobotNpcDouble npc;
  std::unique_ptr<TRobotManage> mgr;
  std::int32_t kuafu = 0;
};

TEST_F(RobotTest, TimetableLinesAndSelectors) {
  dir.Write("Robot.txt", "; robots\r\n\r\nBot1 /\tbot1\r\nLonely\r\n");
  dir.Write("Robot_def/bot1.txt",
            "#autorun npc sec 30 @Tick\r\n"          // keywords ignore case
            "#AUTORUN NPC SEC 10 @Cross 1\r\n"       // the cross server only
            "#AUTORUN NPC SEC 10 @Both 2\r\n"        // both servers
            "#AUTORUN NPC SEC 10 @Zero 0\r\n"        // the home server ("0" kept empty)
            "#AUTORUN NPC SEC 10 @Odd 3\r\n"         // no such selector
            "#AUTORUN NPC SEC 10 @Wrap 258\r\n"      // 258 mod 256 = 2
            "#AUTORUN NPC RUNONHOUR x @Hour\r\n"
            "#AUTORUN NPC RUNONMIN x @Min\r\n"
            "#AUTORUN NPC FOO 1 @Foo\r\n"
            "#AUTORUN GM SEC 1 @Gm\r\n"
            "; #AUTORUN NPC SEC 1 @Commented\r\n");
  Load();
  ASSERT_EQ(mgr->Count(), 1u);
  EXPECT_TRUE(log.Contains("line 4 ignored", TLogChannel::Data));
  TRobotObject* bot = mgr->Find("Bot1");
  ASSERT_NE(bot, nullptr);
  EXPECT_TRUE(bot->m_boSuperMan);
  std::vector<std::string> labels;
  for (const TAutoRunInfo& r : bot->m_AutoRunList) labels.push_back(r.sParam2);
  EXPECT_EQ(labels, (std::vector<std::string>{"@Tick", "@Both", "@Zero", "@Wrap", "@Hour", "@Min", "@Foo"}));
  EXPECT_EQ(bot->m_AutoRunList[2].sParam3, "");
  EXPECT_TRUE(log.Contains("line 10 ignored", TLogChannel::Data));
  RunFor(61000);
  EXPECT_EQ(npc.Count("Bot1:@Tick"), 2) << "every 30 s after the load";
  EXPECT_EQ(npc.Count("Bot1:@Both"), 6);
  EXPECT_EQ(npc.Count("Bot1:@Hour") + npc.Count("Bot1:@Min") + npc.Count("Bot1:@Foo"), 0);
  // On the cross server the selector 1 line loads and 0 is dropped.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  mgr->RELOADROBOT();
  labels.clear();
  for (const TAutoRunInfo& r : mgr->Find("Bot1")->m_AutoRunList) labels.push_back(r.sParam2);
  EXPECT_EQ(labels, (std::vector<std::string>{"@Cross", "@Both", "@Wrap"})) << "no selector: the home server only";
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 5; });
  mgr->RELOADROBOT();
  EXPECT_TRUE(mgr->Find("Bot1")->m_AutoRunList.empty());
}

TEST_F(RobotTest, IntervalsCountsAndCatchUp) {
  dir.Write("Robot.txt", "Bot bot\r\n");
  dir.Write("Robot_def/bot.txt",
            "#AUTORUN NPC DAY 30 @Day30\r\n"
            "#AUTORUN NPC MIN 1 @Min\r\n"
            "#AUTORUN NPC MIN -1 @Never\r\n"
            "#AUTORUN NPC SEC x @EverySec\r\n"
            "#AUTORUN NPC RUNONSEC 2 @OnSec\r\n");
  Load();
  TRobotObject* bot = mgr->Find("Bot");
  ASSERT_NE(bot, nullptr);
  RunFor(1000);
  EXPECT_EQ(bot->m_AutoRunList[0].dwRunTimeLen, 2592000000LL);
  EXPECT_EQ(npc.Count("Bot:@EverySec"), 0) << "a count that is no number is 1";
  RunFor(9000);
  EXPECT_EQ(npc.Count("Bot:@EverySec"), 9);
  EXPECT_EQ(npc.Count("Bot:@OnSec"), 4);
  EXPECT_EQ(npc.Count("Bot:@Never"), 0);
  // The world thread is blocked for five minutes: the minute schedule makes
  // them up one per run.
  clock.Advance(5 * 60000);
  const int before = npc.Count("Bot:@Min");
  for (int i = 0; i < 6; ++i) {
    clock.Advance(500);
    mgr->Run(nullptr);
  }
  EXPECT_EQ(npc.Count("Bot:@Min") - before, 5);
  EXPECT_EQ(npc.Count("Bot:@Never"), 0);
  // Runs closer than 500 ms apart do nothing.
  const std::size_t n = npc.labels.size();
  clock.Advance(100);
  mgr->Run(nullptr);
  EXPECT_EQ(npc.labels.size(), n);
}

TEST_F(RobotTest, ClockKinds) {
  dir.Write("Robot.txt", "Bot bot\r\n");
  dir.Write("Robot_def/bot.txt",
            "#AUTORUN NPC RUNONDAY 12:00 @Noon\r\n"
            "#AUTORUN NPC RUNONDAY 12:00:30 @NoonThirty\r\n"
            "#AUTORUN NPC RUNONWEEK 7:12:00 @Sunday\r\n"
            "#AUTORUN NPC RUNONWEEK 1:12:00 @Monday\r\n");
  Load();
  RunFor(3 * 60000);  // 11:59:00 .. 12:02
  EXPECT_EQ(npc.Count("Bot:@Noon"), 1) << "once, on the first run in that minute";
  EXPECT_EQ(npc.Count("Bot:@NoonThirty"), 1);
  EXPECT_EQ(npc.Count("Bot:@Sunday"), 1);
  EXPECT_EQ(npc.Count("Bot:@Monday"), 0);
  // The next day at noon: the day schedules again, not the Sunday one.
  clock.SetUnixMs(At(2026, 12, 14, 11, 59, 50));
  RunFor(60000);
  EXPECT_EQ(npc.Count("Bot:@Noon"), 2);
  EXPECT_EQ(npc.Count("Bot:@NoonThirty"), 2);
  EXPECT_EQ(npc.Count("Bot:@Sunday"), 1);
  EXPECT_EQ(npc.Count("Bot:@Monday"), 1);
}

TEST_F(RobotTest, DefaultRobotAndARefusedTimetable) {
  dir.Write("Robot_def/AutoRunRobot.txt", "#AUTORUN NPC SEC 1 @Auto\r\n");
  Load();
  ASSERT_EQ(mgr->Count(), 1u);
  ASSERT_NE(mgr->Find("系统控制"), nullptr);
  RunFor(2000);
  EXPECT_GE(npc.Count("系统控制:@Auto"), 1);
  // A timetable name that leaves Robot_def is refused and logged.
  dir.Write("Robot.txt", "Bad ..\\..\\secret\r\nAbs \\etc\\passwd\r\n");
  dir.Write("secret.txt", "#AUTORUN NPC SEC 1 @Leak\r\n");
  mgr->RELOADROBOT();
  ASSERT_EQ(mgr->Count(), 2u);
  EXPECT_TRUE(mgr->Find("Bad")->m_AutoRunList.empty());
  EXPECT_TRUE(mgr->Find("Abs")->m_AutoRunList.empty());
  EXPECT_TRUE(log.Contains("timetable name \"..\\..\\secret\" refused"));
  EXPECT_TRUE(log.Contains("timetable name \"\\etc\\passwd\" refused"));
  // Without a robot NPC every schedule waits.
  TRobotLinks none;
  none.EnvirDir = [this] { return dir.path().string(); };
  dir.Write("Robot.txt", "Bot AutoRunRobot\r\n");
  mgr = std::make_unique<TRobotManage>(none);
  const std::size_t n = npc.labels.size();
  RunFor(3000);
  EXPECT_EQ(npc.labels.size(), n);
}

}  // namespace
}  // namespace quarn
