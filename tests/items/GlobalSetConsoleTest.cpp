// The global settings editor through the local web console, over loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "ItemsTestSupport.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/DelayFree.h"
#include "items/globalset/GlobalSetEditor.h"
#include "items/globalset/GlobalSetMgr.h"
#include "items/host/ItemParts.h"
#include "support/LoopbackHttp.h"
#include "support/PlaceholderParts.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

int FreePort() { return test::FreeLoopbackPort(); }

// One HTTP/1.1 request; the status and the body.
std::pair<int, std::string> Http(int port, const std::string& method, const std::string& path,
                                 const std::string& token, const std::string& body = "") {
  return test::LoopbackHttp(port, method, path, token, body);
}

// Follows an edit the whole way: sheet to manager, manager to the grid served over HTTP, posted
// rows back into the manager, and finally the file read by a second manager.
TEST(GlobalSetConsole, GridAndSaveOverLoopback) {
  test::TItemsEnv env;
  CreateDelayFreeList();
  test::WriteSheetFile(env.Data() / "cfg_globalset.xls",
                       {{S("//id")}, Cells({{0, N(1)}, {1, N(1)}, {2, N(40)}, {6, S("等级")}, {7, N(1)}})});
  TGlobalSetMgr gs;
  ASSERT_EQ(gs.LoadConfig(), 2);
  TGlobalSetEditor editor(gs);
  // The routes reach the editor through this callback, which refers to a local. It is replaced at
  // the end by one that returns null, before the editor goes out of scope.
  RegisterGlobalSetConsoleRoutes([&] { return &editor; });

  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    const int port = FreePort();
    const std::string tokenFile = (env.Root() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    // The loop needs a thread of its own, because this one blocks in Http until an answer arrives.
    std::thread runner([&] { loop.Run(); });
    std::string token;
    // Start must have succeeded by now, as the token is read from the file it was given.
    std::ifstream(tokenFile) >> token;

    EXPECT_EQ(Http(port, "GET", "/api/globalset", "").first, 401);
    auto [st, body] = Http(port, "GET", "/api/globalset", token);
    ASSERT_EQ(st, 200) << body;
    auto j = nlohmann::json::parse(body);
    EXPECT_EQ(j["headers"][2], "参数值(Value)");
    EXPECT_EQ(j["rows"], nlohmann::json::parse(R"([["1","等级","40","0","0",""]])"));

    // "4x" is not a number, so the post is rejected and the manager keeps 40.
    auto bad = Http(port, "POST", "/api/globalset", token, R"({"rows":[["1","等级","4x","0","0",""]]})");
    EXPECT_EQ(bad.first, 400);
    EXPECT_EQ(gs.GetValueFromKey(1, 0), 40);
    auto good = Http(port, "POST", "/api/globalset", token, R"({"rows":[["1","等级","45","0","0",""]]})");
    EXPECT_EQ(good.first, 200) << good.second;
    EXPECT_EQ(nlohmann::json::parse(good.second)["saved"], true);
    EXPECT_EQ(gs.GetValueFromKey(1, 0), 45);
    EXPECT_EQ(Http(port, "POST", "/api/globalset", token, "[1]").first, 400);

    // The console stops first so that no request arrives once the loop has ended. Quit then lets
    // Run return, without which the join would wait forever.
    console.Stop();
    loop.Quit(0);
    runner.join();
  }
  // A fresh manager sees only the file, so 45 here shows that the save reached the disk and not
  // just memory.
  TGlobalSetMgr again;
  ASSERT_EQ(again.LoadConfig(), 2);
  EXPECT_EQ(again.GetValueFromKey(1, 0), 45);
  RegisterGlobalSetConsoleRoutes([] { return static_cast<TGlobalSetEditor*>(nullptr); });
  DestroyDelayFreeList();
}

}  // namespace
}  // namespace quarn
