// A stop while the database server is away, as an operator meets it: the
// first signal starts the ordered stop, whose wait the terminal shows with
// what a second signal does; the second one ends the wait and the records
// the database server never took go to the recovery file. At the next
// start, with the database server back, each record of the file goes to
// it once, unless the database server holds a save of that character as
// new or newer; every record is logged and the file goes once all are done.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "engine/db/UnsavedFile.h"
#include "foundation/wire/idents/GateIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldRecovery : public SampleWorldE2E {
 protected:
  std::vector<std::filesystem::path> RecoveryFiles() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(world.dir.path() / "Log", ec))
      if (e.path().filename().string().rfind("unsaved-", 0) == 0) out.push_back(e.path());
    return out;
  }
  std::string Terminal() const {
    std::error_code ec;
    return std::filesystem::exists(world.dir.path() / "terminal.txt", ec) ? world.dir.Read("terminal.txt") : "";
  }
  std::vector<DBServerDouble::TSaveSeen> SavesOf(const std::string& uid) const {
    std::vector<DBServerDouble::TSaveSeen> out;
    for (auto& s : world.db.SaveLog())
      if (s.sUserID == uid) out.push_back(s);
    return out;
  }
};

TEST_F(SampleWorldRecovery, AForcedStopsRecordsReachTheDatabaseServerOnceAtTheNextStart) {
  // A database server that acknowledges its saves: the file goes once the
  // records it holds are stored (one that sends nothing leaves it to the
  // next start's comparison).
  world.db.SetAckSaves(true);
  {
    std::optional<ServerProcess> server;
    server.emplace(ServerBinary().string(), world.dir.path(), std::vector<std::string>{},
                   world.dir.path() / "terminal.txt");
    ASSERT_TRUE(WaitForListen(world.gatePort, 60s)) << world.Logs();
    ASSERT_TRUE(WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); })) << world.Logs();
    ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
    gate.SendFrame(GM_CHECKCLIENT, 0);
    ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 20, [](THumData& r) { r.DataVer = 10; })) << world.Logs();
    ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 100, 19, 18, [](THumData& r) { r.DataVer = 20; })) << world.Logs();
    world.db.SetAvailable(false);
    ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("1.DBServer断开连接") != std::string::npos; }))
        << world.Logs();

    server->Signal(SIGTERM);
    // The stop waits for the players' saves while the link is down, and
    // the terminal says so and what a second signal does.
    ASSERT_TRUE(WaitUntil([&] {
      const std::string t = Terminal();
      return t.find("close: waiting") != std::string::npos && t.find("saves left: 2") != std::string::npos;
    })) << Terminal() << world.Logs();
    EXPECT_NE(Terminal().find("Ctrl-C again stops at once"), std::string::npos) << Terminal();
    int status = -1;
    EXPECT_FALSE(server->WaitExit(status, 1s));
    server->Signal(SIGTERM);
    ASSERT_TRUE(server->WaitExit(status, 120s)) << world.Logs();
    EXPECT_EQ(status, 0);
  }
  EXPECT_TRUE(world.db.SaveLog().empty());
  const std::vector<std::filesystem::path> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u) << world.Logs();
  std::vector<THumData> kept;
  ASSERT_TRUE(ReadUnsavedFile(files[0].string(), kept));
  ASSERT_EQ(kept.size(), 2u);

  // Meanwhile another server has saved Mate anew: its newer save is not
  // overwritten.
  THumData mate = MakeHumRecord("u2", "acc2", "Mate");
  mate.DataVer = 25;
  world.db.PutRecord(mate);
  world.db.SetAvailable(true);
  gate.Close();

  std::optional<ServerProcess> again;
  again.emplace(ServerBinary().string(), world.dir.path(), std::vector<std::string>{});
  ASSERT_TRUE(WaitUntil([&] { return RecoveryFiles().empty(); }, 60'000)) << world.Logs();
  again->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(again->WaitExit(status, 120s)) << world.Logs();
  EXPECT_EQ(status, 0);
  // Each record is logged, and the file's end.
  const std::string logs = world.Logs();
  EXPECT_NE(logs.find("recovery: chr=Hero uid=u1"), std::string::npos) << logs;
  EXPECT_NE(logs.find("dataver=11 hero=0 ext=128: stored by the database server"), std::string::npos) << logs;
  EXPECT_NE(logs.find("not sent: the database server holds data version 25, the recovered record has 21"),
            std::string::npos)
      << logs;
  EXPECT_NE(logs.find("every record is stored or was not newer; removed"), std::string::npos) << logs;
  // Hero's quitting save arrived once; Mate's newer record stands.
  const auto hero = SavesOf("u1");
  ASSERT_EQ(hero.size(), 1u);
  EXPECT_EQ(hero[0].DataVer, 11);
  EXPECT_TRUE(SavesOf("u2").empty());
  THumData stored;
  ASSERT_TRUE(world.db.SavedRecord("u1", stored));
  EXPECT_EQ(stored.DataVer, 11);
}

}  // namespace
}  // namespace quarn::test
