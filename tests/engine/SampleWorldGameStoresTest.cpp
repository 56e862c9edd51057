// The sample world's game stores end to end: a client text stored with
// 6951 comes back by 6950 after a restart of the built server, the drop
// set's group time kept in the integer store survives that restart, the
// character's summary reaches the text-keyed store, and the start log
// names none of the stores as missing.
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
#include "foundation/wire/SixBitCoding.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

std::string StoresDbText(const std::filesystem::path& dir, const std::string& sql) {
  return GameDbText(dir, sql, false);
}

bool StoresRun(const std::filesystem::path& dir, const std::string& sql) {
  auto c = MakeSqliteConnection((dir / kGameDbFileName).string());
  return c->Open() && c->Exec(sql, {}) == TSqlStatus::Ok;
}

class SampleWorldGameStores : public SampleWorldE2E {
 protected:
  bool Login(int session) {
    if (!WaitForListen(world.gatePort, 60s)) return false;
    if (!WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); })) return false;
    if (!gate.Connect(static_cast<std::uint16_t>(world.gatePort))) return false;
    return EnterAs("u1", "acc", "Hero", session, 1, 20, 20);
  }
  // The answer to 6950 for slot 5: from memory (Recog 5, the text) or
  // after a load (Recog 0, the JSON body). The store keeps the body as the
  // client sent it (coded) and the answer codes it once more.
  bool AwaitSlotFive(const std::string& sent) {
    const std::string text = EncodeString(sent);
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_GetResource &&
               ((m.head.Recog == 5 && m.text == text) ||
                (m.head.Recog == 0 && m.text == "{\"DataID\":5,\"Resource\":\"" + text + "\"}"));
      });
    });
  }
  static bool StopServer(ServerProcess& server) {
    server.Signal(SIGTERM);
    int status = -1;
    return server.WaitExit(status, 120s) && status == 0;
  }
};

TEST_F(SampleWorldGameStores, ClientTextAndDropSetTimeSurviveARestart) {
  const std::filesystem::path dir = world.dir.path();
  const std::string groupRow = "SELECT SValue FROM O2OTb WHERE Appid = 2 AND Objid = 4 AND (SKey & 4294967295) = 1";
  {
    ServerProcess server(ServerBinary().string(), dir, {});
    ASSERT_TRUE(Login(7)) << Dump() << world.Logs();
    SendClient(CM_UpdateResource, 5, 1, 0, "hotkeys=F1,F2");
    SendClient(CM_GetResource, 5, 0, 0, "");
    ASSERT_TRUE(AwaitSlotFive("hotkeys=F1,F2")) << Dump() << world.Logs();
    // The character's summary (the run's first refresh) reaches the store.
    ASSERT_TRUE(WaitUntil([&] {
      return StoresDbText(dir, "SELECT PS FROM O2OStrTb WHERE Appid = 1 AND Objid = 1") == "u1";
    })) << world.Logs();
    ASSERT_TRUE(StopServer(server)) << world.Logs();
  }
  EXPECT_EQ(StoresDbText(dir, "SELECT ResourceData FROM userresource WHERE userid = 'u1' AND DataID = 5"),
            EncodeString("hotkeys=F1,F2"));
  const std::string first = StoresDbText(dir, groupRow);
  ASSERT_NE(first, "<none>") << world.Logs();
  // A time the restart could not make up: it must come from the row.
  const std::string kept = std::to_string(std::stoll(first) + 12345);
  ASSERT_TRUE(StoresRun(dir, "UPDATE O2OTb SET SValue = " + kept + " WHERE Appid = 2 AND Objid = 4"));
  const std::string firstLogs = world.Logs();
  for (const char* missing : {"player directory", "G_O2O", "no resource store", "potion cool-down groups",
                              "kept in memory only", "spawn delay's entries", "G_ResourceMgr"})
    EXPECT_EQ(firstLogs.find(missing), std::string::npos) << missing;

  got.clear();
  gate.Close();
  {
    ServerProcess server(ServerBinary().string(), dir, {});
    ASSERT_TRUE(Login(8)) << Dump() << world.Logs();
    SendClient(CM_GetResource, 5, 0, 0, "");
    ASSERT_TRUE(AwaitSlotFive("hotkeys=F1,F2")) << Dump() << world.Logs();
    ASSERT_TRUE(StopServer(server)) << world.Logs();
  }
  EXPECT_EQ(StoresDbText(dir, groupRow), kept) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
