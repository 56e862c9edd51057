// The command editor: its three grids, OK and Save with their enable rules,
// and its page and endpoints over the running web console on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "chat/CommandDispatch.h"
#include "chat/CommandEditor.h"
#include "chat/CommandEditorConsole.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/IniDoc.h"
#include "foundation/globals/ProgramDir.h"
#include "support/CaptureLog.h"
#include "support/LoopbackHttp.h"
#include "support/PlaceholderParts.h"
#include "support/TempDir.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

class CommandEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PublishGameCommand(std::make_shared<TGameCommand>());
    g_DataConfig.Create(dir.path().string());
  }
  void TearDown() override { PublishGameCommand(std::make_shared<TGameCommand>()); }
  // The grid row (1 = first) of an entry's word on a page.
  int RowOf(const TCommandTableEditor& e, int page, const std::string& word) {
    const auto& g = e.Grid(page);
    for (std::size_t i = 0; i < g.size(); ++i)
      if (g[i].sWord == word) return static_cast<int>(i) + 1;
    return 0;
  }
  test::TempDir dir;
};

TEST_F(CommandEditorTest, PagesListTheirRowsWithFourColumns) {
  TCommandTableEditor e;
  EXPECT_EQ(e.Grid(0).size(), 44u);
  EXPECT_EQ(e.Grid(1).size(), 103u);
  EXPECT_EQ(e.Grid(2).size(), 42u);
  const auto& first = e.Grid(0)[0];
  EXPECT_EQ(first.sWord, "Date");
  EXPECT_EQ(first.sLevels, "0/10");
  EXPECT_EQ(first.sFormat, "@Date");
  EXPECT_EQ(first.sDesc, "查看当前服务器日期时间");
  const int move = RowOf(e, 1, "Move");
  ASSERT_GT(move, 0);
  EXPECT_EQ(e.Grid(1)[move - 1].sLevels, "3/6");
  EXPECT_EQ(e.Grid(1)[move - 1].sFormat, "@Move 地图号");
  const int kill = RowOf(e, 1, "Kill");
  EXPECT_EQ(e.Grid(1)[kill - 1].sFormat, "@Kill人物名称");  // the one format without a blank
  EXPECT_STREQ(TCommandTableEditor::kHeader[3], "命令说明");
  // Every opening: OK disabled, Save enabled.
  for (int p = 0; p < 3; ++p) {
    EXPECT_FALSE(e.OkEnabled(p));
    EXPECT_TRUE(e.SaveEnabled(p));
  }
}

TEST_F(CommandEditorTest, OkSetsWordAndMinimumLevelOnly) {
  TCommandTableEditor e;
  const int move = RowOf(e, 1, "Move");
  ASSERT_TRUE(e.Select(1, move));
  EXPECT_EQ(e.Word(1), "Move");
  EXPECT_EQ(e.Level(1), 3);
  EXPECT_EQ(e.FormatLabel(1), "@Move 地图号");
  EXPECT_FALSE(e.OkEnabled(1));
  EXPECT_TRUE(e.SetLevel(1, 5));
  EXPECT_TRUE(e.OkEnabled(1));
  EXPECT_TRUE(e.Ok(1).ok);
  EXPECT_FALSE(e.OkEnabled(1));  // the refresh disables it again
  EXPECT_EQ(e.Grid(1)[move - 1].sLevels, "5/6");
  EXPECT_EQ(GameCommand()->MOVE.nPerMissionMax, 6);
  EXPECT_FALSE(e.SetLevel(1, 11));
  EXPECT_FALSE(e.SetLevel(1, -1));

  // A renamed KICK: the grid and the dispatcher take the new word only.
  const int kick = RowOf(e, 1, "Kick");
  ASSERT_TRUE(e.Select(1, kick));
  e.SetWord(1, "  Boot ");
  EXPECT_TRUE(e.Ok(1).ok);
  EXPECT_EQ(e.Grid(1)[kick - 1].sWord, "Boot");
  EXPECT_EQ(e.Grid(1)[kick - 1].sFormat, "@Boot 人物名称");
  EXPECT_EQ(DispatchRowOf(*GameCommand(), "boot"), 69);
  EXPECT_EQ(DispatchRowOf(*GameCommand(), "Kick"), 0);

  // An empty word (or blanks only) is refused and changes nothing.
  ASSERT_TRUE(e.Select(1, kick));
  e.SetWord(1, "   ");
  const auto r = e.Ok(1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.sMessage, TCommandTableEditor::kEmptyWord);
  EXPECT_EQ(GameCommand()->KICK.sCmd, "Boot");

  // The header row: nothing selected; OK changes nothing but refreshes.
  EXPECT_FALSE(e.Select(1, 0));
  e.SetWord(1, "Other");
  EXPECT_TRUE(e.Ok(1).ok);
  EXPECT_EQ(GameCommand()->KICK.sCmd, "Boot");
  EXPECT_FALSE(e.Select(1, 104));
}

TEST_F(CommandEditorTest, SaveWritesThePageAndDisablesItsButton) {
  TCommandTableEditor e;
  const int drop = RowOf(e, 2, "DropSet");
  ASSERT_TRUE(e.Select(2, drop));
  e.SetWord(2, "DropLimit");
  e.SetLevel(2, 4);
  ASSERT_TRUE(e.Ok(2).ok);
  EXPECT_TRUE(e.SaveEnabled(2));
  ASSERT_TRUE(e.Save(2));
  EXPECT_FALSE(e.SaveEnabled(2));
  TIniDoc d;
  d.LoadFile((dir / "Command.ini").string());
  EXPECT_EQ(d.Get("Command", "DropSet").value_or(""), "DropLimit");
  // Words without levels on this page.
  EXPECT_FALSE(d.Get("Permission", "DropSet"));
  EXPECT_FALSE(d.Get("Permission", "ReloadMonItemExDB"));
  EXPECT_TRUE(d.Get("Permission", "ReloadMinMap"));
  EXPECT_FALSE(e.Save(3));
}

// A change OK put in force is unsaved until its page's Save writes it: an
// opening keeps the mark, another page's Save does not clear it, and a
// load of Command.ini (the file's table in force) ends it.
TEST_F(CommandEditorTest, AChangeIsUnsavedUntilItsPageIsSaved) {
  TCommandTableEditor e;
  EXPECT_FALSE(e.Unsaved());
  for (int page : {0, 2}) {
    ASSERT_TRUE(e.Select(page, 1));
    e.SetWord(page, "Word" + std::to_string(page));
    ASSERT_TRUE(e.Ok(page).ok);
  }
  EXPECT_TRUE(e.Unsaved(0));
  EXPECT_FALSE(e.Unsaved(1));
  EXPECT_TRUE(e.Unsaved(2));
  e.Open();
  EXPECT_TRUE(e.Unsaved(0));
  ASSERT_TRUE(e.Save(1));
  EXPECT_TRUE(e.Unsaved(0));
  ASSERT_TRUE(e.Save(0));
  EXPECT_FALSE(e.Unsaved(0));
  EXPECT_TRUE(e.Unsaved(2));
  EXPECT_TRUE(e.Unsaved());
  // A selection and typing alone change nothing in force.
  ASSERT_TRUE(e.Select(1, 2));
  e.SetWord(1, "Typed");
  EXPECT_FALSE(e.Unsaved(1));
  // The file read again: what is in force is what it holds.
  PublishGameCommand(std::make_shared<TGameCommand>(*GameCommand()));
  EXPECT_FALSE(e.Unsaved());
  ASSERT_TRUE(e.Select(1, 1));
  e.SetWord(1, "Later");
  ASSERT_TRUE(e.Ok(1).ok);
  EXPECT_TRUE(e.Unsaved(1));
  EXPECT_FALSE(e.Unsaved(2));
}

TEST_F(CommandEditorTest, ConsoleEndpointsBehindTheToken) {
  SetProgramDir(dir.path());
  RegisterCommandEditorConsoleRoutes();
  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    const int port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    std::thread runner([&] { loop.Run(); });
    std::string token;
    std::ifstream(tokenFile) >> token;
    test::CaptureLog log;

    EXPECT_EQ(test::LoopbackHttp(port, "GET", "/api/gamecmd", "").first, 401);
    EXPECT_EQ(test::LoopbackHttp(port, "POST", "/api/gamecmd/ok", "", R"({"page":1,"row":1,"word":"X","level":1})")
                  .first,
              401);
    // The page is static (its script takes the token from its address and
    // drops it there); the main window's "选项" menu opens it.
    EXPECT_EQ(test::LoopbackHttp(port, "GET", "/gamecmd", "").first, 200);
    bool listed = false;
    for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
      listed = listed || (e.id == "gamecmd" && e.caption == "游戏命令" && e.menu == "选项" && e.page == "/gamecmd");
    EXPECT_TRUE(listed);
    auto [gst, all] = test::LoopbackHttp(port, "GET", "/api/gamecmd", token);
    ASSERT_EQ(gst, 200) << all;
    const auto j = nlohmann::json::parse(all);
    ASSERT_EQ(j["pages"].size(), 3u);
    EXPECT_EQ(j["pages"][1]["rows"].size(), 103u);
    int kick = 0;
    for (std::size_t i = 0; i < j["pages"][1]["rows"].size(); ++i)
      if (j["pages"][1]["rows"][i][0] == "Kick") kick = static_cast<int>(i) + 1;
    ASSERT_GT(kick, 0);

    for (const std::string& body :
         {std::string(R"({"page":3,"row":1,"word":"X","level":1})"), std::string(R"({"page":1,"row":104,"word":"X","level":1})"),
          std::string(R"({"page":1,"row":0,"word":"X","level":1})"),
          R"({"page":1,"row":)" + std::to_string(kick) + R"(,"word":"X","level":11})",
          R"({"page":1,"row":)" + std::to_string(kick) + R"(,"word":" ","level":1})", std::string("not json")}) {
      EXPECT_EQ(test::LoopbackHttp(port, "POST", "/api/gamecmd/ok", token, body).first, 400) << body;
    }
    // A level outside 0-10, or an emptied box, is refused in the console's
    // language (the page shows the text as it is).
    for (const std::string& level : {std::string("11"), std::string("\"\""), std::string("null")}) {
      auto [lst, refused] = test::LoopbackHttp(port, "POST", "/api/gamecmd/ok", token,
                                               R"({"page":1,"row":)" + std::to_string(kick) +
                                                   R"(,"word":"X","level":)" + level + "}");
      EXPECT_EQ(lst, 400) << level;
      EXPECT_EQ(nlohmann::json::parse(refused)["error"], "所需权限必须是 0 到 10 之间的整数") << level;
    }
    EXPECT_EQ(GameCommand()->KICK.sCmd, "Kick");
    auto [ost, changed] = test::LoopbackHttp(port, "POST", "/api/gamecmd/ok", token,
                                             R"({"page":1,"row":)" + std::to_string(kick) +
                                                 R"(,"word":"Boot","level":8})");
    ASSERT_EQ(ost, 200) << changed;
    EXPECT_EQ(nlohmann::json::parse(changed)["pageState"]["unsaved"], true);
    EXPECT_EQ(GameCommand()->KICK.sCmd, "Boot");
    EXPECT_EQ(GameCommand()->KICK.nPerMissionMin, 8);
    EXPECT_EQ(nlohmann::json::parse(changed)["row"][1], "8/10");
    // A read changes nothing (the page reads again after each change): the
    // selection stays; only the page's opening, a POST, fills the editor anew.
    for (int i = 0; i < 2; ++i) {
      auto [rst, read] = test::LoopbackHttp(port, "GET", "/api/gamecmd", token);
      ASSERT_EQ(rst, 200) << read;
      EXPECT_EQ(nlohmann::json::parse(read)["pages"][1]["selected"], kick);
      EXPECT_EQ(nlohmann::json::parse(read)["pages"][1]["rows"][kick - 1][0], "Boot");
    }
    auto [opst, opened] = test::LoopbackHttp(port, "POST", "/api/gamecmd/open", token, "{}");
    ASSERT_EQ(opst, 200) << opened;
    EXPECT_EQ(nlohmann::json::parse(opened)["pages"][1]["selected"], 0);
    EXPECT_EQ(nlohmann::json::parse(opened)["pages"][1]["rows"][kick - 1][0], "Boot");
    EXPECT_EQ(nlohmann::json::parse(opened)["unsaved"], true);  // still not in Command.ini
    EXPECT_EQ(test::LoopbackHttp(port, "POST", "/api/gamecmd/save", token, R"({"page":5})").first, 400);
    // The save says so.
    auto [sst, saved] = test::LoopbackHttp(port, "POST", "/api/gamecmd/save", token, R"({"page":1})");
    EXPECT_EQ(sst, 200);
    EXPECT_EQ(nlohmann::json::parse(saved)["said"], "已保存到 Command.ini");
    EXPECT_EQ(nlohmann::json::parse(test::LoopbackHttp(port, "GET", "/api/gamecmd", token).second)["unsaved"], false);
    TIniDoc d;
    d.LoadFile((dir / "Command.ini").string());
    EXPECT_EQ(d.Get("Command", "Kick").value_or(""), "Boot");
    EXPECT_TRUE(log.Contains("set page 1 row " + std::to_string(kick) + " (Kick) to Boot 8/10: done",
                             TLogChannel::Debug));
    EXPECT_TRUE(log.Contains("没有这一页命令 (页号 0 到 2)"));

    console.Stop();
    loop.Quit(0);
    runner.join();
  }
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn
