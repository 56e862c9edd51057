// The back-office guild commands of the running server's command set
// (MakeAppConsoleCmd) against the real guild manager: the commands run on a
// main window loop of their own thread, the guild writes on a world thread,
// as in the server.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppConsoleCmd.h"
#include "config/ConfigStore.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/ThreadPool.h"
#include "services/console/ConsoleCmd.h"
#include "social/GuildKit.h"
#include "social/guild/GuildManager.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// A guard against a lost answer (the test would hang), not a speed target.
constexpr auto kAppCmdGuildAnswerGuard = std::chrono::seconds(60);

class AppConsoleCmdGuildTest : public GuildTest {
 protected:
  void SetUp() override {
    // A server stopped earlier in this program (the assembly's tests) has
    // freed the settings: the built-in ones again, or the kit's edits of
    // them are lost.
    if (!g_DataConfig) g_DataConfig.Create(settingsDir.path().string());
    GuildTest::SetUp();
    mgr = std::make_unique<TGuildManager>();
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
    parts.MainWindow = &loop;
    app = MakeAppConsoleCmd(parts);
    world.StartRun();
    SetGuildWorldThread(&world);
    mainThread = std::thread([this] { loop.Run(); });
  }
  void TearDown() override {
    loop.Quit();
    mainThread.join();
    world.Stop();
    SetGuildWorldThread(nullptr);
    app.reset();
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetGuildManager(nullptr);
    SetGuildList(nullptr);
    mgr.reset();
    GuildTest::TearDown();
  }
  // A guild of the manager with ranks, as the manager founds one.
  TGUild* MgrGuild(const std::string& name) {
    TGUild* g = mgr->Adopt(std::make_unique<TGUild>(name));
    g->InitRank();
    g->btGuildLevel = 1;
    g->m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
    return g;
  }
  // The command handled on the main window's loop; its answer.
  std::string Ask(const std::string& text) {
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> got = answer->get_future();
    loop.Post([this, text, answer] {
      app->cmd->HandleCommand(text, [answer](std::string a) { answer->set_value(std::move(a)); });
    });
    if (got.wait_for(kAppCmdGuildAnswerGuard) != std::future_status::ready) return "<no answer>";
    return got.get();
  }
  std::vector<TGuildInfo> Saves() {
    std::lock_guard<std::mutex> l(store.mu);
    return store.saves;
  }

  TempDir settingsDir;
  std::unique_ptr<TGuildManager> mgr;
  TMainWindowLoop loop;
  TServiceParts parts;
  std::unique_ptr<TAppConsoleCmd> app;
  TThreadPool world{5, 1};
  std::thread mainThread;
};

TEST_F(AppConsoleCmdGuildTest, RefusalsAndChangesAgainstTheRealManager) {
  TGUild* alpha = MgrGuild("Alpha");
  TPlayObject* lead = Joined(alpha, "Lead", 1);
  TPlayObject* a = Joined(alpha, "A");
  TGUild* beta = MgrGuild("Beta");
  TPlayObject* other = Joined(beta, "Other", 1);
  // A guild whose rank-1 member is gone: nobody to step down.
  TGUild* gamma = MgrGuild("Gamma");
  TPlayObject* c = Joined(gamma, "C");
  const std::string alphaId = alpha->sGuildID, gammaId = gamma->sGuildID;
  alpha->sNotice = "old";
  struct Case {
    const char* what;
    std::string request, answer;
  };
  const std::vector<Case> cases = {
      {"unknown name", R"({"command":"guild_announcement","data":{"gname":"Nobody","content":"x"}})", R"({"state":0})"},
      {"unknown name",
       R"({"command":"guild_leader_shift","data":{"gname":"Nobody","leader":")" + a->m_sUserID + R"("}})",
       R"({"state":0})"},
      {"unknown id", R"({"command":"editguild","guildname":"G-none","sNotice":"x"})",
       R"({"state":0,"data":"失败：无此行会[G-none]"})"},
      {"a name for an id", R"({"command":"editguild","guildname":"Alpha","sNotice":"x"})",
       R"({"state":0,"data":"失败：无此行会[Alpha]"})"},
      {"a name for an id", R"({"command":"queryguild","guildname":"Alpha"})",
       R"({"state":0,"data":"失败：无此行会[Alpha]"})"},
      {"a name for an id",
       R"({"command":"guildid_leader_shift","data":{"gname":"Alpha","leader":")" + a->m_sUserID + R"("}})",
       R"({"state":0})"},
      {"an id for a name",
       R"({"command":"guild_leader_shift","data":{"gname":")" + alphaId + R"(","leader":")" + a->m_sUserID + R"("}})",
       R"({"state":0})"},
      {"no such member", R"({"command":"guild_leader_shift","data":{"gname":"Alpha","leader":"nobody"}})",
       R"({"state":0})"},
      {"a leader who is no member",
       R"({"command":"guild_leader_shift","data":{"gname":"ALPHA","leader":")" + other->m_sUserID + R"("}})",
       R"({"state":0})"},
      {"no rank-1 member",
       R"({"command":"guildid_leader_shift","data":{"gname":")" + gammaId + R"(","leader":")" + c->m_sUserID + R"("}})",
       R"({"state":1})"},
      {"name in any case", R"({"command":"guild_announcement","data":{"gname":"alpha","content":"hi"}})",
       R"({"state":1})"},
  };
  for (const Case& k : cases) EXPECT_EQ(Ask(k.request), k.answer) << k.what << ": " << k.request;
  // Only the leaderless guild's change reached the store.
  EXPECT_EQ(store.leaderAsked, std::vector<std::string>{c->m_sUserID});
  EXPECT_EQ(gamma->GetUserRank(c->m_sUserID), 1);
  EXPECT_EQ(alpha->GetUserRank(lead->m_sUserID), 1);
  EXPECT_EQ(alpha->GetUserRank(a->m_sUserID), 4);
  EXPECT_EQ(beta->GetUserRank(other->m_sUserID), 1);
  EXPECT_EQ(alpha->Notice(), "hi");
  EXPECT_EQ(beta->Notice(), "");
}

TEST_F(AppConsoleCmdGuildTest, EditGuildIsWrittenOnTheWorldThreadAndSaved) {
  TGUild* g = MgrGuild("Alpha");
  Joined(g, "Lead", 1);
  g->sNotice = "old";
  const std::size_t before = Saves().size();
  // The world thread reads the notice as the members' views do; the
  // command's write must not race it (it runs on that thread too).
  world.Async([g] { (void)g->Notice(); });
  EXPECT_EQ(Ask(R"({"command":"editguild","guildname":")" + g->sGuildID + R"(","sNotice":"new"})"),
            R"({"state":1,"data":"成功：编辑公告行会[)" + g->sGuildID + "]\"}");
  EXPECT_EQ(g->Notice(), "new");
  const std::vector<TGuildInfo> saves = Saves();
  ASSERT_EQ(saves.size(), before + 1);
  EXPECT_EQ(saves.back().sGuildID, g->sGuildID);
  EXPECT_EQ(saves.back().sNotice, "new");
  // The member list answers for the id, with the leader in it.
  const std::string list = Ask(R"({"command":"queryguild","guildname":")" + g->sGuildID + "\"}");
  EXPECT_NE(list.find(R"("state":1)"), std::string::npos) << list;
  EXPECT_NE(list.find("Lead"), std::string::npos) << list;
}

}  // namespace
}  // namespace quarn::test
