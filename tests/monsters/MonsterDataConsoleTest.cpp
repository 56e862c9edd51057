// The monster sheet editor through the running local web console, over
// loopback: the token and the host are checked, the forms run on the main
// loop and the change lands in the sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/console/WebConsole.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainWindowLoop.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "monsters/editor/MonsterDataConsole.h"
#include "monsters/editor/MonsterDataManager.h"
#include "support/LoopbackHttp.h"
#include "support/PlaceholderParts.h"
#include "support/TempDir.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

using json = nlohmann::json;

// A monster sheet of a header and two rows, written by the workbook writer.
void WriteMonsterSheet(const std::filesystem::path& path) {
  TXlsSheet s;
  s.PutText(0, 0, "//Idx");
  s.PutNumber(1, 0, 1);
  s.PutText(1, 1, "鸡");
  s.PutNumber(2, 0, 2);
  s.PutText(2, 1, "鹿");
  std::string err;
  // ASSERT leaves this helper alone, not the test that called it.
  ASSERT_TRUE(WriteXlsFile(path.string(), {&s}, err)) << err;
}

TEST(MonsterDataConsoleLoopback, FormsOverTheRunningConsole) {
  test::TempDir dir;
  // The folders must exist before the sheets are written, and they match the program directory
  // joined with the Envir setting below.
  std::filesystem::create_directories(dir.path() / "Envir" / "Data");
  SetProgramDir(dir.path());
  g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  WriteMonsterSheet(dir.path() / "Envir" / "Data" / kMonsterSheet);
  WriteMonsterSheet(dir.path() / "Envir" / "Data" / kMonAttackSheet);
  TMonsterDataManager model;
  // The routes ask for the model at each use and get the address of a local, so they are pointed
  // elsewhere before the test ends.
  RegisterMonsterDataConsoleRoutes([&] { return &model; });

  TServiceParts parts;
  parts.World = std::make_unique<TWorldParts>();  // nothing of it runs here
  test::FillTestParts(parts);
  TMainWindowLoop loop;
  {
    TFrmMain frm(parts, loop);
    TWebConsole console(frm, loop);
    const int port = test::FreeLoopbackPort();
    const std::string tokenFile = (dir.path() / "token.txt").string();
    ASSERT_TRUE(console.Start(port, tokenFile));
    // The loop needs a thread of its own: this one blocks in each request while the loop does the
    // work.
    std::thread runner([&] { loop.Run(); });
    std::string token;
    // Start has written the token by the time it returns.
    std::ifstream(tokenFile) >> token;

    // An empty token gives 401; the right token with a foreign host gives 403.
    EXPECT_EQ(test::LoopbackHttp(port, "GET", "/api/mondata", "").first, 401);
    EXPECT_EQ(test::LoopbackHttp(port, "POST", "/api/mondata/load", token, "{}", "evil.example:80").first, 403);
    EXPECT_TRUE(model.MonsterList.empty()) << "a refused request runs nothing";
    auto [lst, loaded] = test::LoopbackHttp(port, "POST", "/api/mondata/load", token, "{}");
    ASSERT_EQ(lst, 200) << loaded;
    auto [gst, all] = test::LoopbackHttp(port, "GET", "/api/mondata", token);
    ASSERT_EQ(gst, 200) << all;
    EXPECT_EQ(json::parse(all)["monsters"][0]["Name"], "鸡");
    // Names the row and one field. The name is left out and must survive, as the reload below
    // checks.
    auto [cst, changed] =
        test::LoopbackHttp(port, "POST", "/api/mondata/monster", token, R"({"record": {"Idx": 2, "Lvl": 7}})");
    EXPECT_EQ(cst, 200) << changed;

    // The console stops while the loop still runs, then the loop ends and the thread is joined,
    // all before the form and console are destroyed.
    console.Stop();
    loop.Quit(0);
    runner.join();
  }
  // A fresh manager reads the files again, so the level of 7 must have reached the disk and not
  // just the first model.
  TMonsterDataManager again;
  ASSERT_TRUE(again.LoadMonData());
  ASSERT_NE(again.GetMonster(2), nullptr);
  EXPECT_EQ(again.GetMonster(2)->Lvl, 7);
  EXPECT_EQ(again.GetMonster(2)->Name, "鹿");
  // Replaces the provider that refers to the local model, which is about to go.
  RegisterMonsterDataConsoleRoutes([] { return static_cast<TMonsterDataManager*>(nullptr); });
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn
