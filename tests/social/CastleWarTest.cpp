// The siege war's timeline: the pre-war label and the start hour, late and
// midnight starts, registrations of other days, the ends of mode 0 with and
// without the palace's countdown, the capture of mode 1, an administrator's
// order, the day change; registrations and their dialog texts.
#include "social/CastleKit.h"

namespace quarn::test {
namespace {

class CastleWarTest : public CastleTest {
 protected:
  // A castle with Wolves registered for today, the clock at hh:mm.
  std::unique_ptr<TUserCastle> Registered(int hour, int minute) {
    wolves = Guild("Wolves");
    At(hour, minute);
    auto c = NewCastle();
    c->Initialize();
    EXPECT_TRUE(c->NpcAddAttacker("Wolves", 1, false));
    return c;
  }
  int Count(const std::string& label) const {
    return static_cast<int>(std::count(labels.begin(), labels.end(), label));
  }
  TGUild* wolves = nullptr;
};

TEST_F(CastleWarTest, PreWarLabelAtTenToAndTheWarAtTheHour) {
  auto c = Registered(19, 49);
  Tick(*c);
  EXPECT_EQ(Count("@preCastleWar"), 0);
  At(19, 50);
  Tick(*c);
  EXPECT_EQ(Count("@preCastleWar"), 1);
  EXPECT_FALSE(c->m_boUnderWar);
  At(19, 59, 58);
  Tick(*c);
  EXPECT_FALSE(c->m_boUnderWar);
  Tick(*c, 1500);  // 20:00:00 and a little
  EXPECT_TRUE(c->m_boUnderWar);
  EXPECT_TRUE(Broadcast("[科瓦斯 攻城战已经开始]"));
  EXPECT_EQ(Count("@CastleWarStart"), 1);
  EXPECT_EQ(Count("@preCastleWar"), 1);
  EXPECT_EQ(palaceStarts, 1);
  EXPECT_TRUE(c->IsAttackGuild(wolves));
  EXPECT_TRUE(c->m_AttackWarList.empty());
  EXPECT_EQ(FileText("0/AttackKorvathWall.txt"), "");
}

TEST_F(CastleWarTest, AServerUpAtHalfPastStillStartsTheWar) {
  auto c = Registered(20, 30);
  Tick(*c);
  EXPECT_TRUE(c->m_boUnderWar);
  EXPECT_EQ(Count("@preCastleWar"), 1);
}

TEST_F(CastleWarTest, StartHourZeroFiresThePreWarLabelAfterMidnight) {
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nStartCastlewarTime = 0; });
  auto c = Registered(0, 0);
  Tick(*c);
  EXPECT_EQ(Count("@preCastleWar"), 1);
  EXPECT_TRUE(c->m_boUnderWar);
}

TEST_F(CastleWarTest, RegistrationsOfLaterDaysJoinTheWar) {
  auto c = Registered(20, 0);
  TGUild* bears = Guild("Bears");
  ASSERT_TRUE(c->NpcAddAttacker("Bears", 3, false));  // two days on
  EXPECT_EQ(c->m_AttackWarList.back()->AttackDate, LocalToUnix(2025, 3, 29));
  Tick(*c);
  EXPECT_TRUE(c->IsAttackGuild(bears));
  EXPECT_TRUE(c->m_AttackWarList.empty());
}

TEST_F(CastleWarTest, NoRegistrationForTodayPassesTheHour) {
  wolves = Guild("Wolves");
  At(20, 0);
  auto c = NewCastle();
  c->Initialize();
  ASSERT_TRUE(c->NpcAddAttacker("Wolves", 2, false));  // tomorrow
  Tick(*c);
  EXPECT_FALSE(c->m_boUnderWar);
  EXPECT_TRUE(c->m_boStartWar);
  EXPECT_EQ(Count("@preCastleWar"), 0);
}

TEST_F(CastleWarTest, ModeZeroEndsFortyMinutesInAfterThePalaceCountdown) {
  auto c = Registered(20, 0);
  Tick(*c);
  ASSERT_TRUE(c->m_boUnderWar);
  // The palace's tick ends the opening period after 10 minutes.
  Tick(*c, 600000);
  c->SetCasual(false);
  c->SetEndTick(GetTickCount64());
  Tick(*c, 1800000);  // the countdown has run exactly its length
  EXPECT_TRUE(c->m_boUnderWar);
  Tick(*c, 1001);
  EXPECT_FALSE(c->m_boUnderWar);
  EXPECT_TRUE(Broadcast("[科瓦斯 攻城战已经结束]"));
  EXPECT_EQ(Count("@CastleWarEnd()"), 1);
  EXPECT_FALSE(c->IsAttackGuild(wolves));
}

TEST_F(CastleWarTest, WithoutThePalaceTheWarRunsItsFullTime) {
  maps.erase("0150");
  auto c = Registered(20, 0);
  Tick(*c);
  ASSERT_TRUE(c->m_boUnderWar);
  EXPECT_EQ(palaceStarts, 0);
  Tick(*c, 10200000);  // 22:50 exactly
  EXPECT_FALSE(Broadcast("[科瓦斯 攻城战离结束还有10分钟]"));
  Tick(*c, 1001);
  EXPECT_TRUE(Broadcast("[科瓦斯 攻城战离结束还有10分钟]"));
  EXPECT_EQ(c->m_FreeFightFlag, 0);
  Tick(*c, 420000);  // 22:57
  EXPECT_EQ(c->m_FreeFightFlag, 1);
  Tick(*c, 180000 - 1002);  // the war time less a millisecond
  EXPECT_TRUE(c->m_boUnderWar);
  Tick(*c, 1001);
  EXPECT_FALSE(c->m_boUnderWar);
  EXPECT_EQ(std::count(broadcasts.begin(), broadcasts.end(), "[科瓦斯 攻城战离结束还有10分钟]"), 1);
}

TEST_F(CastleWarTest, ModeOneCaptureByTheOnlyAttackerEndsTheWarNextTick) {
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.bCastle1 = true; });
  auto c = Registered(20, 0);
  Tick(*c);
  ASSERT_TRUE(c->m_boUnderWar);
  // What the palace's tick does once the only attacker holds it.
  c->SetNewMasterGuild(static_cast<const ICreatureGuild*>(wolves));
  EXPECT_TRUE(c->NewMasterPending());
  Tick(*c);
  EXPECT_EQ(c->m_MasterGuild, wolves);
  EXPECT_EQ(Count("@GetCastle1"), 1);
  EXPECT_TRUE(Broadcast("[科瓦斯 已被 Wolves 占领]"));
  EXPECT_FALSE(c->m_boUnderWar);
  EXPECT_FALSE(c->NewMasterPending());
}

TEST_F(CastleWarTest, ModeOneCaptureWithAnOwnerLeftGoesOn) {
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.bCastle1 = true; });
  auto c = Registered(20, 0);
  TGUild* bears = Guild("Bears");
  c->GetCastle(bears, 0);
  Tick(*c);
  ASSERT_TRUE(c->m_boUnderWar);
  c->SetNewMasterGuild(static_cast<const ICreatureGuild*>(wolves));
  Tick(*c);
  EXPECT_EQ(c->m_MasterGuild, wolves);
  EXPECT_TRUE(c->m_boUnderWar);  // two guilds were in the war
  EXPECT_GT(c->m_EndTick, 0);     // the change restarts the countdown
}

TEST_F(CastleWarTest, AnOrderStartsAWarAtAnyHourAndASecondOrderEndsIt) {
  Guild("Wolves");
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  c->GMOrderWar();
  Tick(*c);
  EXPECT_TRUE(c->m_boUnderWar);
  EXPECT_EQ(Count("@preCastleWar"), 0);  // no registration to announce
  Tick(*c);
  EXPECT_TRUE(c->m_boUnderWar);
  c->GMOrderWar();
  Tick(*c);
  EXPECT_FALSE(c->m_boUnderWar);
}

TEST_F(CastleWarTest, TheDayChangeResetsIncomeAndTheDay) {
  auto c = Registered(23, 59);
  c->m_nTodayIncome = 500;
  Tick(*c);
  EXPECT_EQ(c->m_nTodayIncome, 500);
  At(0, 0, 5, 28);
  c->m_boStartWar = true;
  Tick(*c);
  EXPECT_EQ(c->m_nTodayIncome, 0);
  EXPECT_FALSE(c->m_boStartWar);
}

TEST_F(CastleWarTest, TheTickActsOnceASecond) {
  auto c = Registered(20, 0);
  Tick(*c, 1001);
  ASSERT_TRUE(c->m_boUnderWar);
  c->GMOrderWar();
  Tick(*c, 500);
  EXPECT_TRUE(c->m_boUnderWar);
  Tick(*c, 500);
  EXPECT_FALSE(c->m_boUnderWar);
}

TEST_F(CastleWarTest, StoneWallsOutsideAWar) {
  auto c = Registered(12, 0);
  c->BuildUnits();
  Tick(*c);
  ASSERT_NE(c->m_LeftWall.BaseObject, nullptr);
  EXPECT_TRUE(c->m_LeftWall.BaseObject->m_boStoneMode);
  c->StartWallconquestWar(0);
  c->StopWallconquestWar(0);
  EXPECT_FALSE(c->m_LeftWall.BaseObject->m_boStoneMode);
  EXPECT_EQ(Count("@CastleWarEnd()"), 0);
}

TEST_F(CastleWarTest, RegistrationsByNameAllOrNow) {
  wolves = Guild("Wolves");
  TGUild* bears = Guild("Bears");
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  EXPECT_FALSE(c->NpcAddAttacker("Nobody", 0, false));
  EXPECT_TRUE(c->NpcAddAttacker("*", 0, false));
  ASSERT_EQ(c->m_AttackWarList.size(), 2u);
  EXPECT_EQ(c->m_AttackWarList[0]->AttackDate, LocalToUnix(2025, 3, 30));  // 4 days: three on
  EXPECT_EQ(c->GetWarDate(), "2025年3月30日");
  EXPECT_TRUE(c->NpcAddAttacker("Bears", 0, true));
  EXPECT_TRUE(c->m_boForceWar);
  EXPECT_TRUE(c->IsAttackGuild(bears));  // at once, before any war
  EXPECT_EQ(c->GetAttackWarList(), "2025年3月30日\\\"Wolves\"\"Bears\"\\2025年3月27日\\\"Bears\"");
  c->NpcAddAttackerAll();
  EXPECT_EQ(c->m_AttackWarList.size(), 2u);
  EXPECT_EQ(c->m_AttackWarList[0]->AttackDate, GetUnixTime());
  // A forced registration starts the war at the hour whatever its day.
  At(20, 0);
  Tick(*c);
  EXPECT_TRUE(c->m_boUnderWar);
}

// The list breaks its line once the names since the last break pass 40
// characters: seven four-character Chinese names fit on one line (each
// counts 4 + 2), the eighth goes on the next.
TEST_F(CastleWarTest, TheWarListBreaksByCharactersNotBytes) {
  const std::vector<std::string> names = {"青龙战队", "白虎战队", "朱雀战队", "玄武战队",
                                          "麒麟战队", "凤凰战队", "神龙战队", "天狼战队"};
  for (const std::string& n : names) Guild(n);
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  for (const std::string& n : names) ASSERT_TRUE(c->NpcAddAttacker(n, 0, false));
  std::string list = "2025年3月30日\\";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == 7) list += "\\";
    list += "\"" + names[i] + "\"";
  }
  EXPECT_EQ(c->GetAttackWarList(), list);
}

TEST_F(CastleWarTest, StarWithoutGuildsAnswersFalse) {
  auto c = NewCastle();
  c->Initialize();
  EXPECT_FALSE(c->NpcAddAttacker("*", 0, false));
  EXPECT_EQ(c->GetWarDate(), "");
  EXPECT_EQ(c->GetAttackWarList(), "");
}

}  // namespace
}  // namespace quarn::test
