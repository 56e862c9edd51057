// Guild and castle commands with the real guild manager and castle:
// founding (a taken name keeps the leader in his guild), closing, leaving,
// reloading, the castle's owner, the forced siege and the treasury.
#include <future>
#include <limits>
#include <optional>

#include "chat/CmdWorldKit.h"
#include "database/worker/DbGuilds.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"

namespace quarn::test {
namespace {

class CmdKitGuildStore final : public IGuildStore {
 public:
  void PostSave(std::unique_ptr<TGuildInfo>) override {}
  void PostMember(TGuildMemOp, std::unique_ptr<TGuildNewMem>) override {}
  void PostDelete(const std::string& id) override { deletes.push_back(id); }
  void PostRename(const std::string&, const std::string&) override {}
  std::optional<std::string> RevoltGuild(const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }
  bool ChangeGuildLeader(const std::string&, const std::string&) override { return false; }
  std::vector<std::string> deletes;
};

class CmdGuild : public CmdWorldTest {
 protected:
  void SetUp() override {
    CmdWorldTest::SetUp();
    a = AddMap("A", 1);
    b = AddMap("B", 2);
    gm = Put("Gm", a, 10, 10, 10);
    leader = Put("Leader", b, 5, 5);
    member = Put("Member", a, 12, 12);
    SetGuildStore(&store);
    SetGuildList(&guilds);
    castle = std::make_unique<TUserCastle>(TCastleHost{}, castleDir.path().string());
    castle->m_sName = "Korvath";
    SetGuildCommandSources([this] { return castle.get(); }, [this] { return &guilds; });
  }
  void TearDown() override {
    for (CmdKitPlayer* p : {gm, leader, member}) p->m_MyGuild = nullptr;
    SetGuildCommandSources(nullptr, nullptr);
    castle.reset();
    SetGuildList(nullptr);
    SetGuildStore(nullptr);
    CmdWorldTest::TearDown();
  }
  std::vector<CmdHint> Take(CmdKitPlayer* p) {
    auto h = p->Hints();
    p->ClearHints();
    return h;
  }
  // A guild founded by the manager with `p` as its leader (on p's thread).
  TGUild* Found(const std::string& name, CmdKitPlayer* p) {
    bool ok = false;
    On(p->m_PEnvir, [&] { ok = guilds.AddGuild(name, p); });
    EXPECT_TRUE(ok) << name;
    TGUild* g = guilds.FindGuildFromName(name);
    if (g) {
      std::int32_t rank = 0;
      p->m_sGuildRankName = g->GetRankName(*p, rank);
      p->m_nGuildRankNo = rank;
    }
    return g;
  }
  // Public: the case tables point at them.
 public:
  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  CmdKitPlayer *gm = nullptr, *leader = nullptr, *member = nullptr;
  CmdKitGuildStore store;
  TGuildManager guilds;
  TempDir castleDir;
  std::unique_ptr<TUserCastle> castle;
};

TEST_F(CmdGuild, AddGuildFoundsWithTheLeaderAndATakenNameKeepsHimInHisGuild) {
  TGUild* old = Found("Wolves", leader);
  ASSERT_NE(old, nullptr);
  Found("Bears", member);
  // A taken name: nothing said, the leader stays where he is.
  Cmd(gm, "AddGuild", {"Bears", "Leader"});
  Settle();
  EXPECT_TRUE(gm->Hints().empty());
  EXPECT_EQ(guilds.MemberOfGuild("U_Leader"), old);
  EXPECT_EQ(leader->m_MyGuild, old);
  // A free name: he leaves his guild (the last member: it closes) and
  // founds the new one at rank 1, on his own thread.
  Cmd(gm, "AddGuild", {"Hawks", "Leader"});
  Settle();
  auto h = Take(gm);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "行会名称: Hawks 掌门人: Leader");
  EXPECT_EQ(h[0].color, c_Green);
  TGUild* hawks = guilds.FindGuildFromName("Hawks");
  ASSERT_NE(hawks, nullptr);
  EXPECT_EQ(guilds.MemberOfGuild("U_Leader"), hawks);
  EXPECT_EQ(leader->m_MyGuild, hawks);
  EXPECT_EQ(leader->m_nGuildRankNo, 1);
  EXPECT_EQ(leader->m_sGuildName, "Hawks");
  EXPECT_EQ(leader->m_sGuildID, hawks->sGuildID);
  EXPECT_FALSE(leader->m_sGuildRankName.empty());
  EXPECT_EQ(guilds.FindGuildFromName("Wolves"), nullptr);

  Cmd(gm, "AddGuild", {"Owls", "Nobody"});
  EXPECT_EQ(Take(gm)[0].text, "Nobody 现在不在线，或在其它服务器上！！！");
  Cmd(gm, "AddGuild", {"Owls"});
  EXPECT_EQ(Take(gm)[0].text, "命令格式: @AddGuild 行会名称 掌门人名称");
  Cmd(member, "AddGuild", {"Owls", "Member"});
  EXPECT_EQ(Take(member)[0].text, "权限不够...");
}

// The name is taken on another thread after the leader left his old guild
// for the founding: he is left in no guild, not pointing at the old one.
TEST_F(CmdGuild, AFoundingThatFailsAfterTheLeaderLeftLeavesHimInNoGuild) {
  TGUild* old = Found("Wolves", leader);
  ASSERT_NE(old, nullptr);
  leader->m_sGuildName = "Wolves";
  std::promise<void> hold;
  b->m_ehr->WorkerPool()->Async([held = hold.get_future().share()] { held.wait(); });
  Cmd(gm, "AddGuild", {"Hawks", "Leader"});  // queued behind the hold on his thread
  Found("Hawks", member);
  hold.set_value();
  Settle();
  EXPECT_TRUE(Take(gm).empty());
  EXPECT_EQ(guilds.MemberOfGuild("U_Leader"), nullptr);
  EXPECT_EQ(leader->m_MyGuild, nullptr);
  EXPECT_EQ(leader->m_sGuildName, "");
  EXPECT_EQ(guilds.FindGuildFromName("Wolves"), nullptr);
}

TEST_F(CmdGuild, EndGuildDelGuildAndReloadGuild) {
  TGUild* g = Found("Wolves", leader);
  ASSERT_NE(g, nullptr);
  Cmd(member, "EndGuild", {});
  EXPECT_EQ(Take(member)[0].text, "你都没加入行会！！！");
  On(a, [&] {
    ASSERT_TRUE(g->AddMember(*member, 4));
    member->m_MyGuild = g;
    member->m_nGuildRankNo = 4;
  });
  Cmd(leader, "EndGuild", {});
  EXPECT_EQ(Take(leader)[0].text, "行会掌门人不能这样退出行会！！！");
  EXPECT_TRUE(g->IsMember("U_Leader"));
  Cmd(member, "EndGuild", {});
  auto h = Take(member);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "你已经退出行会。");
  EXPECT_EQ(h[0].color, c_Green);
  EXPECT_FALSE(g->IsMember("U_Member"));
  EXPECT_EQ(member->m_MyGuild, nullptr);
  // He left as by his client's request: the wait before he may join a
  // guild again starts now.
  EXPECT_NE(member->m_SysVal[kGuildSysValLeftAt], 0u);
  EXPECT_TRUE(member->m_sGuildName.empty());

  // RELOADGUILD takes the id: a name is not found; the reload that does
  // nothing answers a failure.
  Cmd(gm, "ReloadGuild", {"Wolves"});
  EXPECT_EQ(Take(gm)[0].text, "未找到行会〖Wolves〗！！！");
  Cmd(gm, "ReloadGuild", {g->sGuildID});
  h = Take(gm);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "行会〖" + g->sGuildID + "〗重加载失败！！！");
  EXPECT_EQ(h[0].color, c_Red);
  Cmd(gm, "ReloadGuild", {});
  EXPECT_EQ(Take(gm)[0].text, "命令格式: @ReloadGuild 行会名称");

  Cmd(gm, "DelGuild", {"Nowhere"});
  EXPECT_EQ(Take(gm)[0].text, "没找到Nowhere这个行会！！！");
  Cmd(gm, "DelGuild", {"wolves"});
  EXPECT_TRUE(gm->Hints().empty());
  EXPECT_EQ(guilds.FindGuildFromName("Wolves"), nullptr);
}

TEST_F(CmdGuild, TreasuryShowsThenChangesAndSaturates) {
  castle->m_nTotalGold = 1000;
  castle->m_nTodayIncome = 7;
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> lines;
    std::int32_t after;
  };
  const std::string usage = "命令格式: @KorvathWallGold 城堡名称 控制符(=、-、+) 金币数(1-100000000)";
  const Case cases[] = {
      {{"Korvath", "+", "500"}, {"〖Korvath〗的金币数为: 1000 今天收入: 7"}, 1500},
      {{"Korvath", "-", "2000"}, {"〖Korvath〗的金币数为: 1500 今天收入: 7"}, 0},
      {{"Korvath", "=", "100000001"}, {"〖Korvath〗的金币数为: 0 今天收入: 7", usage}, 0},
      {{"Korvath", "=", "abc"}, {"〖Korvath〗的金币数为: 0 今天收入: 7", usage}, 0},
      {{"Korvath"}, {"〖Korvath〗的金币数为: 0 今天收入: 7", usage}, 0},
      {{"Korvath", "*", "5"}, {"〖Korvath〗的金币数为: 0 今天收入: 7", usage}, 0},
      {{"?"}, {"命令格式: @KorvathWallGold "}, 0},
      {{"Korvath", "=", "100000000"}, {"〖Korvath〗的金币数为: 0 今天收入: 7"}, 100000000},
  };
  for (const Case& c : cases) {
    Cmd(gm, "KorvathWallGold", c.params);
    Settle();
    const auto h = Take(gm);
    ASSERT_EQ(h.size(), c.lines.size()) << c.params[0];
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i].text, c.lines[i]) << c.params[0];
    EXPECT_EQ(castle->m_nTotalGold, c.after) << c.params[0];
  }
  // Near the 32-bit maximum a "+" saturates instead of wrapping.
  castle->m_nTotalGold = std::numeric_limits<std::int32_t>::max() - 10;
  Cmd(gm, "KorvathWallGold", {"Korvath", "+", "100000000"});
  EXPECT_EQ(castle->m_nTotalGold, std::numeric_limits<std::int32_t>::max());
  Take(gm);
  SetGuildCommandSources([] { return static_cast<TUserCastle*>(nullptr); }, [this] { return &guilds; });
  Cmd(gm, "KorvathWallGold", {"Korvath"});
  EXPECT_EQ(Take(gm)[0].text, "城堡〖Korvath〗未找到！！！");
  Cmd(gm, "ForcedWallconquestWar", {});
  EXPECT_EQ(Take(gm)[0].text, "城堡未找到！！！");
}

TEST_F(CmdGuild, ForcedWarTwiceAndTheCastlesNewOwner) {
  Cmd(gm, "ForcedWallconquestWar", {});
  EXPECT_TRUE(castle->m_boGMOrder);
  EXPECT_TRUE(log.Contains(">>>攻城CmdForcedWallconquestWar, 命令开启", TLogChannel::Data));
  // The castle's tick starts the siege; the second order ends it at once.
  castle->m_boUnderWar = true;
  castle->m_boGMOrder = false;
  Cmd(gm, "ForcedWallconquestWar", {});
  EXPECT_FALSE(castle->m_boUnderWar);
  EXPECT_FALSE(castle->m_boGMOrder);
  EXPECT_TRUE(log.Contains(">>>攻城CmdForcedWallconquestWar, 命令结束", TLogChannel::Data));
  EXPECT_TRUE(gm->Hints().empty());

  Cmd(gm, "ChangeKorvathLord", {"Korvath", "Nobody"});
  EXPECT_EQ(Take(gm)[0].text, "行会 Nobody还没建立！！！");
  Cmd(gm, "ChangeKorvathLord", {"Korvath"});
  EXPECT_EQ(Take(gm)[0].text, "命令格式: @ChangeKorvathLord 城堡名称 行会名称");
  TGUild* g = Found("Wolves", leader);
  ASSERT_NE(g, nullptr);
  Cmd(gm, "ChangeKorvathLord", {"Any", "wolves"});
  EXPECT_EQ(Take(gm)[0].text, "Korvath 所属行会已经更改为 wolves");
  EXPECT_EQ(castle->m_MasterGuild, static_cast<ICreatureGuild*>(g));
}

}  // namespace
}  // namespace quarn::test
