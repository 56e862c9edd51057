// The sample world's game database end to end: a saved script variable of
// the client's character is written to the server's SQLite file, the
// character's own row is kept there, and after a restart on the same
// program directory the value is back for the next session's script.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// One text from the server's game database file; "<none>" without a row.
std::string SampleDbText(const std::filesystem::path& dir, const std::string& sql) {
  return GameDbText(dir, sql, false);
}

class SampleWorldDatabase : public SampleWorldE2E {
 protected:
  // Starts the server, logs the client in (session `session`), asks the
  // guide to note the 7 and leaves; true once the quitting save came.
  bool VisitTheGuide(int session) {
    if (!WaitForListen(world.gatePort, 60s)) return false;
    if (!WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); })) return false;
    if (!gate.Connect(static_cast<std::uint16_t>(world.gatePort))) return false;
    if (!EnterAs("u1", "acc", "Hero", session, 1, 20, 20)) return false;
    std::int32_t guide = 0;
    if (!AwaitNpcAt(22, 22, "向导", guide)) return false;
    const std::string index = std::to_string(guide);
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    if (!Await([guide](const std::vector<WorldMsg>& v) {
          return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
            return m.head.Ident == SM_MERCHANTSAY && m.head.Recog == guide &&
                   m.text.find("@remember") != std::string::npos;
          });
        }))
      return false;
    const std::size_t closes = std::count_if(got.begin(), got.end(),
                                             [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTDLGCLOSE; });
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@remember\"}");
    if (!Await([closes](const std::vector<WorldMsg>& v) {
          return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](const WorldMsg& m) {
                   return m.head.Ident == SM_MERCHANTDLGCLOSE;
                 })) > closes;
        }))
      return false;
    const int saves = world.db.QuitSaveCount("u1");
    gate.SendFrame(GM_CLOSE, sock);
    return WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; });
  }
  // SIGTERM; true once the server has ended by itself.
  static bool StopServer(ServerProcess& server) {
    server.Signal(SIGTERM);
    int status = -1;
    return server.WaitExit(status, 120s) && status == 0;
  }
};

// A character that has just come into the world, before any save, already
// has its row: the name check and the renames of the scripts see the name.
TEST_F(SampleWorldDatabase, ACharacterInTheWorldHasItsRowBeforeItsFirstSave) {
  ServerProcess server(ServerBinary().string(), world.dir.path(), {});
  ASSERT_TRUE(WaitForListen(world.gatePort, 60s)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); })) << world.Logs();
  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20)) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    return SampleDbText(world.dir.path(), "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'") == "Hero";
  })) << world.Logs();
  EXPECT_EQ(world.db.SaveCount(), 0);  // no save wrote it
  ASSERT_TRUE(StopServer(server)) << world.Logs();
}

TEST_F(SampleWorldDatabase, ASavedScriptVariableSurvivesARestart) {
  const auto note = [&] {
    return SampleDbText(world.dir.path(),
                        "SELECT FLD_VAR_VALUE FROM TBL_VAR WHERE FLD_USERID = 'u1' AND FLD_VAR_NAME = 'T7'");
  };
  {
    ServerProcess server(ServerBinary().string(), world.dir.path(), {});
    ASSERT_TRUE(VisitTheGuide(7)) << Dump() << world.Logs();
    ASSERT_TRUE(StopServer(server)) << world.Logs();
  }
  // The stop waited for the pending save: the row is in the file, and so
  // is the character's own row (the name check and rankings read it).
  EXPECT_EQ(note(), "7") << world.Logs();
  EXPECT_EQ(SampleDbText(world.dir.path(), "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "Hero");
  const std::string firstLogs = world.Logs();
  EXPECT_NE(firstLogs.find("连接Quarn数据库成功"), std::string::npos) << firstLogs;
  // The items carry their extended abilities: the start has nothing to load
  // for them and says nothing about a missing loader.
  EXPECT_EQ(firstLogs.find("LoadExAbilInfo"), std::string::npos);

  got.clear();
  gate.Close();
  {
    ServerProcess server(ServerBinary().string(), world.dir.path(), {});
    ASSERT_TRUE(VisitTheGuide(8)) << Dump() << world.Logs();
    // The second note went onto the loaded one.
    ASSERT_TRUE(WaitUntil([&] { return note() == "77"; })) << note() << "\n" << world.Logs();
    ASSERT_TRUE(StopServer(server)) << world.Logs();
  }
  const std::string logs = world.Logs();
  for (const char* missing : {"TM_UPDATEVAR", "TM_DB_LOADPLAYERVAR", "TM_REFRESHKFTIME", "LoadSysvar",
                              "LoadBlackList", "连接Quarn数据库出错"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

}  // namespace
}  // namespace quarn::test
