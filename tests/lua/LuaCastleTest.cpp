// The castle from Lua over a real castle object and players of the world
// thread: its information by index, the identity of a player towards it,
// the guild tests, the gates by number, the days since it changed hands and
// the registrations of attackers by day count.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/TimeHelpers.h"
#include "lua/LuaWorldKit.h"
#include "lua/world/DataFunctions.h"
#include "monsters/CastleMons.h"
#include "player/PlayObject.h"
#include "social/castle/UserCastle.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class LcGuild final : public ICreatureGuild {
 public:
  LcGuild(std::string name, std::string chief, std::string chiefId)
      : m_name(std::move(name)), m_chief(std::move(chief)), m_chiefId(std::move(chiefId)) {}
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return m_name; }
  std::string GetChiefName() const override { return m_chief; }
  std::int32_t GetUserRank(const std::string& sUserID) const override { return sUserID == m_chiefId ? 1 : 3; }
  bool IsAllyGuild(const ICreatureGuild* g) const override { return g == ally; }
  const ICreatureGuild* ally = nullptr;

 private:
  std::string m_name, m_chief, m_chiefId;
};

class LuaCastle : public LuaWorldTest {
 protected:
  void SetUp() override {
    LuaWorldTest::SetUp();
    TCastleHost host;
    host.FindGuild = [this](const std::string& n) -> ICreatureGuild* {
      if (n == "Red") return &red;
      if (n == "Blue") return &blue;
      return nullptr;
    };
    host.AllGuilds = [this] { return std::vector<ICreatureGuild*>{&red, &blue}; };
    castle = std::make_unique<TUserCastle>(host, dir.path().string());
    castle->m_sName = "Korvath";
    luahost::SetLuaCastle(castle.get());
    g_DataConfig.Modify([](TGameConfig& c) { c.nStartCastleWarDays = 4; });
  }
  void TearDown() override {
    luahost::SetLuaCastle(nullptr);
    On([this] {
      castle->m_MainDoor.BaseObject = castle->m_LMainDoor.BaseObject = castle->m_RMainDoor.BaseObject = nullptr;
      doors.clear();
    });
    castle.reset();
    for (TPlayObject* p : {ann, bob, cid}) p->m_MyGuild = nullptr;
    LuaWorldTest::TearDown();
  }
  std::string Eval(const std::string& expr) {
    Run("r = tostring((" + expr + "))");
    return Global("r");
  }
  TCastleDoor* Door(TObjUnit& unit) {
    doors.push_back(std::make_unique<TCastleDoor>());
    unit.BaseObject = doors.back().get();
    return doors.back().get();
  }

  TempDir dir;
  LcGuild red{"Red", "Ann", "U_Ann"}, blue{"Blue", "Cid", "U_Cid"};
  std::unique_ptr<TUserCastle> castle;
  std::vector<std::unique_ptr<TCastleDoor>> doors;
};

TEST_F(LuaCastle, InformationIdentityAndGuildTests) {
  ann->m_MyGuild = &red;
  bob->m_MyGuild = &red;
  cid->m_MyGuild = &blue;
  const std::pair<const char*, const char*> noOwner[] = {
      {"castleinfo(1)", "Korvath"},         {"castleinfo(3)", "管理员"},
      {"castleinfo(6)", "nil"},             {"castlechangeday()", "nil"},
      {"castleidentity(ann)", "0"},         {"iscastlemaster(ann)", "false"},
      {"checkunderwar()", "false"},         {"checkcastlewararea(ann)", "false"},
  };
  for (const auto& [expr, want] : noOwner) EXPECT_EQ(GbkToUtf8(Eval(expr)), want) << expr;

  castle->m_MasterGuild = &red;
  castle->m_sOwnGuild = "Red";
  // Changed hands three days ago (30-day months: whole days agree).
  castle->m_ChangeDate = GetUnixTime() - 3 * 86400;
  blue.ally = nullptr;
  const std::pair<const char*, const char*> owned[] = {
      {"castleinfo(2)", "Red"},        {"castleinfo(3)", "Ann"},          {"castleinfo(4)", "3"},
      {"castlechangeday()", "3"},      {"castleidentity(ann)", "2"},      {"castleidentity(bob)", "1"},
      {"castleidentity(cid)", "0"},    {"iscastlemaster(ann)", "true"},   {"iscastlemaster(bob)", "false"},
      {"iscastleguild(bob)", "true"},  {"iscastleguild(cid)", "false"},   {"isdefenseguild(ann)", "false"},
      {"castleidentity('77-77')", "nil"},
  };
  for (const auto& [expr, want] : owned) EXPECT_EQ(Eval(expr), want) << expr;

  bob->m_MyGuild = nullptr;
  EXPECT_EQ(Eval("iscastleguild(bob)"), "nil");  // no guild: no value
  EXPECT_EQ(Eval("iscastlemaster(bob)"), "false");

  castle->m_boUnderWar = true;
  castle->m_AttackGuildList.push_back(&blue);
  const std::pair<const char*, const char*> war[] = {
      {"checkunderwar()", "true"},       {"castleinfo(5)", "true"},        {"isdefenseguild(ann)", "true"},
      {"isattackguild(cid)", "true"},    {"isattackguild(ann)", "false"},  {"isattackallyguild(ann)", "false"},
      {"isdefenseallyguild(cid)", "false"},
  };
  for (const auto& [expr, want] : war) EXPECT_EQ(Eval(expr), want) << expr;
  castle->m_boUnderWar = false;
}

TEST_F(LuaCastle, GatesByNumber) {
  EXPECT_EQ(Eval("getcastledoor(1)"), "nil");  // no gate object
  On([this] {
    Door(castle->m_MainDoor)->m_boOpened = true;
    Door(castle->m_LMainDoor)->m_boDeath = true;
    Door(castle->m_RMainDoor);
  });
  const std::pair<const char*, const char*> rows[] = {
      {"getcastledoor(1)", "1"}, {"getcastledoor(7)", "1"}, {"getcastledoor(2)", "2"}, {"getcastledoor(3)", "3"},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
}

TEST_F(LuaCastle, AttackerRegistrationsByDays) {
  const std::int64_t now = GetUnixTime();
  Run("addtocastlewarlist('Red', 1) addtocastlewarlist('Blue', 0) addtocastlewarlist('Red', -1)"
      " addtocastlewarlist('Nobody', 1)");
  ASSERT_EQ(castle->m_AttackWarList.size(), 3u);
  // 1: today (midnight); 0: the setting's four days (three on); -1: now.
  EXPECT_EQ(castle->m_AttackWarList[0]->AttackDate, AddDateTimeOfDay(now, 1));
  EXPECT_EQ(castle->m_AttackWarList[1]->AttackDate, AddDateTimeOfDay(now, 4));
  EXPECT_GE(castle->m_AttackWarList[2]->AttackDate, now);
  EXPECT_LE(castle->m_AttackWarList[2]->AttackDate, now + 5);
  EXPECT_FALSE(castle->m_boForceWar);
  Run("addtocastlewarlistex('Blue', 3)");
  EXPECT_TRUE(castle->m_boForceWar);
  EXPECT_EQ(castle->m_AttackGuildList, (std::vector<ICreatureGuild*>{&blue}));
  Run("addattackkorvathall()");
  ASSERT_EQ(castle->m_AttackWarList.size(), 2u);
  EXPECT_EQ(castle->m_AttackWarList[0]->sGuildName, "Red");
  EXPECT_EQ(castle->m_AttackWarList[1]->sGuildName, "Blue");
  Run("addtocastlewarlist('*', 1)");
  EXPECT_EQ(castle->m_AttackWarList.size(), 4u);
}

}  // namespace
}  // namespace quarn::test
