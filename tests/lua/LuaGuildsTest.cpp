// Guilds from Lua on the real guild manager and guilds, players of the
// world thread and a recording guild store: founding with bad names,
// renames and their failure codes, dismissing, the details by index, ranks,
// the contribution's floor, lookups and the list of all guilds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "engine/directory/PlayerDirectory.h"
#include "foundation/TextCoding.h"
#include "lua/LuaWorldKit.h"
#include "player/PlayObject.h"
#include "script/npc/NpcScripts.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/Group.h"
#include "social/GroupHandlers.h"
#include "social/SocialWorld.h"
#include "social/GroupMgr.h"
#include "social/guild/GuildManager.h"
#include "world/CreatureTestKit.h"

namespace quarn::test {
namespace {

class LgStore final : public IGuildStore {
 public:
  void PostSave(std::unique_ptr<TGuildInfo>) override {}
  void PostMember(TGuildMemOp, std::unique_ptr<TGuildNewMem>) override {}
  void PostDelete(const std::string& id) override { deletes.push_back(id); }
  void PostRename(const std::string& id, const std::string& name) override { renames.push_back(id + ">" + name); }
  std::optional<std::string> RevoltGuild(const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  bool ChangeGuildLeader(const std::string&, const std::string&) override { return false; }
  void PostLoadOk() override {}
  std::vector<std::string> deletes, renames;
};

class LuaGuilds : public LuaWorldTest {
 protected:
  void SetUp() override {
    LuaWorldTest::SetUp();
    SetGuildStore(&store);
    SetGuildManager(&mgr);
    SetGuildList(&mgr);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGuildMembersMax = 100;
      c.nRankCount1 = 1;
      c.nRankCount2 = 1;
      c.nRankCount3 = 10;
      c.nRankCount4 = 100;
    });
    for (TPlayObject* p : {ann, bob, cid}) p->m_boAllowGuild = true;
  }
  void TearDown() override {
    for (TPlayObject* p : {ann, bob, cid}) p->m_MyGuild = nullptr;
    SetGuildList(nullptr);
    SetGuildManager(nullptr);
    SetGuildStore(nullptr);
    LuaWorldTest::TearDown();
  }
  std::string Eval(const std::string& expr) {
    Run("r = tostring((" + expr + "))");
    return GbkToUtf8(Global("r"));
  }

  LgStore store;
  TGuildManager mgr;
};

TEST_F(LuaGuilds, FoundRenameAndDismiss) {
  Run("buildnewguild(ann, 'Bad Name') buildnewguild(ann, 'Bad?')");
  EXPECT_EQ(mgr.Count(), 0);
  Run("buildnewguild(ann, 'Red')");
  ASSERT_EQ(mgr.Count(), 1);
  TGUild* red = mgr.FindGuildFromName("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(ann->m_MyGuild, red);
  EXPECT_EQ(ann->m_sGuildName, "Red");
  Run("buildnewguild(bob, 'Red')");  // the name is taken
  EXPECT_EQ(mgr.Count(), 1);
  Run("buildnewguild(bob, 'Blue')");
  ASSERT_EQ(mgr.Count(), 2);

  // Failure codes reach "@ChangeGuildNameFail" (recorded through the
  // player's label calls); the same name does nothing.
  struct Row {
    const char* oldName;
    const char* newName;
    const char* renamed;  // the guild then called Red's id, by name
  };
  const Row rows[] = {
      {"", "X", "Red"}, {"Nope", "X", "Red"}, {"Red", "R#d", "Red"}, {"Red", "R d", "Red"},
      {"Red", "R'd", "Red"}, {"Red", "Blue", "Red"}, {"Red", "Red", "Red"}, {"Red", "Crimson", "Crimson"},
  };
  for (const Row& r : rows) {
    Run(std::string("changeguildname(ann, [[") + r.oldName + "]], [[" + r.newName + "]])");
    EXPECT_EQ(red->sGuildName, r.renamed) << r.oldName << " -> " << r.newName;
  }
  EXPECT_EQ(store.renames, (std::vector<std::string>{red->sGuildID + ">Crimson"}));
  EXPECT_EQ(mgr.FindGuildFromName("Crimson"), red);

  // Any live player may dismiss a guild, the name in any letter case.
  EXPECT_EQ(Eval("dismissguild(cid, 'crimson')"), "true");
  EXPECT_EQ(Eval("dismissguild(cid, 'crimson')"), "false");
  EXPECT_EQ(mgr.Count(), 1);
}

TEST_F(LuaGuilds, DetailsRanksPointsAndLookups) {
  Run("buildnewguild(ann, 'Red') addguildmember(bob, 'Red') addguildmember(cid, 'Nope')");
  TGUild* red = mgr.FindGuildFromName("Red");
  ASSERT_NE(red, nullptr);
  ASSERT_TRUE(red->IsMember(bob->m_sUserID));
  const std::string id = LuaIdentText(red->Fstru);
  SetGlobal("red", id);
  const std::pair<std::string, std::string> rows[] = {
      {"getmyguild(ann)", id},
      {"getmyguild(cid)", "0"},
      {"findguild(1, 'Red')", id},
      {"findguild(0, '" + red->sGuildID + "')", id},
      {"findguild(1, 'Nope')", "nil"},
      {"findguild(2, 'Red')", "nil"},
      {"getguildinfo(red, 1)", "Red"},
      {"#getguildinfo(red, 3)", "2"},
      {"getguildinfo(red, 4)", "Ann"},
      {"getguildinfo(red, 7)", "nil"},
      {"getguildinfo('1-1', 1)", "nil"},
      {"getguildmembercount(ann)", "2"},
      {"getguildmembercount(cid)", "0"},
      {"getplayguildlevel(ann)", "1"},
      {"getplayguildlevel(bob)", "4"},
      {"getplayguildlevel(cid)", "0"},
      {"setplayguildlevel(cid, 3)", "false"},
      {"setplayguildlevel(bob, 3)", "true"},
      {"getplayguildlevel(bob)", "3"},
      {"table.concat(getallguild(), ',')", id},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;

  Run("guildpoint(bob, '=', 10) guildpoint(bob, '-', 25)");
  EXPECT_EQ(GuildContri(*bob), 0u);  // never below 0
  Run("guildpoint(bob, '+', 7) guildpoint(cid, '+', 7)");
  EXPECT_EQ(GuildContri(*bob), 7u);
  EXPECT_EQ(GuildContri(*cid), 0u);

  // The chief is not removed; a member is.
  Run("delguildmember(ann, 'Red') delguildmember(bob, 'Red')");
  EXPECT_TRUE(red->IsMember(ann->m_sUserID));
  EXPECT_FALSE(red->IsMember(bob->m_sUserID));
}

// A creature that is no player makes these throw; their error lines carry
// a blank after the semicolon (the reading operators know them by).
TEST_F(LuaGuilds, ErrorLinesOfPointsAlliesAndRankOrder) {
  auto wolf = std::make_unique<TestCreature>(CRET_MON);
  SetGlobal("w", LuaIdentText(wolf->FStru));
  NpcScripts(*npc).m_sCurLabel = "@lbl";
  kit.log.Clear();
  Run("guildpoint(w, '+', 1) getgangunion(w) getrankorder(w, 1, 'Ann', 'V')");
  for (const char* line : {"lua.GuildPoint; @lbl", "lua.Getgangunion; @lbl", "lua.GetRankOrder; @lbl"})
    EXPECT_TRUE(LogHas(line)) << line;
  NpcScripts(*npc).m_sCurLabel.clear();
}

// The cross-server state by the setting, sending players home, and the
// checks of marriage that need no marriage manager.
TEST_F(LuaGuilds, CrossServerStateAndGoingHome) {
  online = {ann, bob, cid};
  bob->m_boKuafu = true;
  struct Row {
    int setting;
    const char* expr;
    const char* want;
  };
  const Row rows[] = {
      {0, "checkkuafuserver()", "false"}, {1, "checkkuafuserver()", "true"}, {2, "checkkuafuserver()", "false"},
      {0, "checkkuafu(ann)", "false"},    {0, "checkkuafu(bob)", "true"},    {1, "checkkuafu(ann)", "true"},
      {2, "checkkuafu(bob)", "false"},    {1, "checkkuafuconnect()", "true"}, {2, "checkkuafuconnect()", "true"},
      {0, "checkkuafu('77-77')", "nil"},  {0, "gomarriage(ann, '   ')", "false"},
      {0, "gomarriage(ann, 'Nobody')", "false"}, {0, "gomarriage('77-77', 'Bob')", "false"},
      {0, "gomarriage(ann, '')", "false"},        {0, "gomarriage(ann)", "false"},
  };
  for (const Row& r : rows) {
    g_DataConfig.Modify([&](TGameConfig& c) { c.nKuafuServer = r.setting; });
    EXPECT_EQ(Eval(r.expr), r.want) << r.setting << " " << r.expr;
  }
  // A home server sends home only the players on the cross server.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  Run("kuafuusergohome()");
  EXPECT_FALSE(ann->m_boGoHome);
  EXPECT_TRUE(bob->m_boGoHome);
  bob->m_boGoHome = false;
  // The cross server sends anyone; by user id only that one.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Run("kuafuusergohome('U_Cid')");
  EXPECT_FALSE(ann->m_boGoHome);
  EXPECT_FALSE(bob->m_boGoHome);
  EXPECT_TRUE(cid->m_boGoHome);
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  for (TPlayObject* p : {ann, bob, cid}) p->m_boGoHome = p->m_boKuafu = false;
}

// A group's members in member order, through the player directory: those
// not online leave their key empty.
TEST_F(LuaGuilds, GroupMembersNotOnlineLeaveGaps) {
  TSPDMgr dir;
  SetPlayerDirectory(&dir);
  TGroupMgr groups;
  G_GroupMgr = &groups;
  for (TPlayObject* p : {ann, bob, cid}) p->LinkDirectory();
  online = {ann, bob, cid};
  Run("n0 = select('#', getgroupmember(ann))");
  EXPECT_EQ(Global("n0"), "0");  // no group
  TGroup* g = TGroup::CreateGroup(*ann);
  ASSERT_NE(g, nullptr);
  Run("n0 = select('#', getgroupmember(ann))");
  EXPECT_EQ(Global("n0"), "0");  // a group without members
  for (TPlayObject* p : {ann, bob, cid}) ASSERT_TRUE(g->JoinGroup(p->m_sUserID));

  online = {ann, cid};  // Bob is not online
  Run("t = getgroupmember(bob) keys = '' for k in pairs(t) do keys = keys .. k end "
      "k1 = t[1] k2 = tostring(t[2]) k3 = t[3]");
  EXPECT_EQ(Global("keys").size(), 2u);
  EXPECT_EQ(Global("k1"), LuaIdentText(ann->FStru));
  EXPECT_EQ(Global("k2"), "nil");
  EXPECT_EQ(Global("k3"), LuaIdentText(cid->FStru));
  online = {};  // nobody online: a table without keys
  Run("t = getgroupmember(ann) n = select('#', getgroupmember(ann)) e = tostring(next(t) == nil)");
  EXPECT_EQ(Global("n"), "1");
  EXPECT_EQ(Global("e"), "true");
  Run("n0 = select('#', getgroupmember('77-77'))");
  EXPECT_EQ(Global("n0"), "0");

  G_GroupMgr = nullptr;
  for (TPlayObject* p : {ann, bob, cid}) p->UnLinkDirectory();
  SetPlayerDirectory(nullptr);
}

// A script adds a player to its group directly: no join request of his is
// needed, as the client's request needs one.
TEST_F(LuaGuilds, ScriptsAddAndRemoveGroupMembersWithoutARequest) {
  TSPDMgr dir;
  SetPlayerDirectory(&dir);
  TGroupMgr groups;
  G_GroupMgr = &groups;
  for (TPlayObject* p : {ann, bob, cid}) p->LinkDirectory();
  online = {ann, bob, cid};
  TSocialWorld w;
  w.PlayerById = [this](const std::string& id) -> TPlayObject* {
    for (TPlayObject* p : online)
      if (p->m_sUserID == id) return p;
    return nullptr;
  };
  SetSocialWorld(std::move(w));
  Run("creategroup(ann)");
  TGroup* g = GroupOf(*ann);
  ASSERT_NE(g, nullptr);
  Run("addgroupmember(ann, '" + bob->m_sUserID + "')");
  EXPECT_EQ(GroupOf(*bob), g);
  EXPECT_TRUE(g->IsGroupMember(bob->m_sUserID));
  // The client's request still needs his join request.
  ClientAddGroupMember(*ann, cid->m_sUserID);
  EXPECT_FALSE(g->IsGroupMember(cid->m_sUserID));
  Run("delgroupmember(ann, '" + bob->m_sUserID + "')");
  EXPECT_FALSE(g->IsGroupMember(bob->m_sUserID));

  SetSocialWorld(TSocialWorld{});
  G_GroupMgr = nullptr;
  for (TPlayObject* p : {ann, bob, cid}) p->UnLinkDirectory();
  SetPlayerDirectory(nullptr);
}

}  // namespace
}  // namespace quarn::test
