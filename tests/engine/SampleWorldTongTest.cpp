// The zone interconnect end to end: the built server on the sample, the
// zone interconnect allowed and TBL_CONFIG naming the zone-interconnect
// host, asks the gate service (on its fixed port, on a loopback address of
// its own) for the key store, links to the key-store double, and a grocer
// page's writes and reads reach the store; the store's answers run
// "@TONGREADKEY1" of the function script and the player's own labels of
// character and account scope, whose messages the client gets.
// No stand-in of the zone interconnect speaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ZoneIdents.h"
#include "support/HttpTestServer.h"
#include "support/TongStoreDouble.h"

namespace quarn::test {
namespace {

// The gate service's port, as the server asks it.
constexpr int kSampleTongGatePort = 8511;

class SampleWorldTong : public SampleWorldE2E {
 protected:
  void SetUp() override {
    store.AnswerAsStore(true);
    // The gate service listens on its fixed port on a loopback address no
    // other test uses at the same time.
    std::mt19937 rng(static_cast<unsigned>(::getpid()));
    for (int i = 0; i < 50 && !gate; ++i) {
      host = "127." + std::to_string(32 + rng() % 200) + "." + std::to_string(rng() % 256) + "." +
             std::to_string(1 + rng() % 250);
      try {
        gate = std::make_unique<THttpTestServer>(host, kSampleTongGatePort);
      } catch (const std::runtime_error&) {
      }
    }
    ASSERT_TRUE(gate) << "no loopback address free for the gate service";
    gate->On("/TelorGate/0/" + std::to_string(ServerId()),
             THttpTestReply::Body(R"({"Code":200,"IP":"127.0.0.1:)" + std::to_string(store.Port()) + "\"}"));
    ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CONFIG (StartTime, TongServerIP, TongServerPort) VALUES "
                            "('2026-01-01 00:00:00', '" + host + "', " + std::to_string(store.Port()) + ")"}));
    std::string setup = world.dir.Read("!Setup.txt");
    setup += "\r\nAllowTongqu=1\r\n";
    world.dir.Write("!Setup.txt", setup);
    // A grocer page that writes and reads a key, and the function script's
    // answer label.
    std::string grocerPage = world.dir.Read("Envir/Market_Def/Grocer-0.txt");
    const std::string lastLink = "<平台称号/@titleshow>";
    if (const std::size_t at = grocerPage.find(lastLink); at != std::string::npos)
      grocerPage.insert(at + lastLink.size(), "  <键值/@tongkey>");
    world.dir.Write("Envir/Market_Def/Grocer-0.txt",
                    grocerPage +
                        "\r\n[@tongkey]\r\n#ACT\r\nTONGWRITEKEY 0 1 x e2ekey e2evalue\r\nTONGREADKEY 0 1 x e2ekey\r\n"
                        "TONGWRITEKEY 1 2 u1 e2euser uservalue\r\nTONGREADKEY 1 3 u1 e2euser\r\n"
                        "TONGREADKEY 2 4 acc e2euser\r\n"
                        "#SAY\r\nTongAsked\\ \\\r\n<返回/@main>\r\n");
    world.dir.Write("Envir/Market_Def/QFunction-0.txt",
                    world.dir.Read("Envir/Market_Def/QFunction-0.txt") +
                        "\r\n[@TONGREADKEY1]\r\n#ACT\r\nSENDMSG 0 TongReadKeyAnswered\r\n"
                        "\r\n[@TONGWRITEKEYTOUSER2]\r\n#ACT\r\nSENDMSG 6 TongUserWriteAnswered\r\n"
                        "\r\n[@TONGREADKEYTOUSER3]\r\n#ACT\r\nSENDMSG 6 TongUserReadAnswered\r\n"
                        "\r\n[@TONGREADKEYTOUSER4]\r\n#ACT\r\nSENDMSG 6 TongAccountReadAnswered\r\n");
  }
  // The sample's server number (Setup.json), as the gate path carries it.
  int ServerId() {
    const std::string text = world.dir.Read("Setup.json");
    const std::size_t at = text.find("\"ServerId\"");
    if (at == std::string::npos) return 0;
    const std::size_t colon = text.find(':', at);
    return colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
  }

  TongStoreDouble store;
  std::unique_ptr<THttpTestServer> gate;
  std::string host;
};

TEST_F(SampleWorldTong, AGrocerPageWritesAndReadsAKeyAndTheAnswerRunsItsLabel) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // The gate service was asked once the gate listener was open; the key
  // store it named was linked to, and the link is live (its keep-alive).
  ASSERT_TRUE(gate->WaitRequests(1)) << world.Logs();
  ASSERT_TRUE(store.AwaitAccepts(1)) << world.Logs();
  ASSERT_TRUE(store.NextFrameOf(TCM_CHECKSERVER).has_value()) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@tongkey\"}");
  std::optional<TongDoubleFrame> write = store.NextFrameOf(TQCM_WRITEKEY);
  ASSERT_TRUE(write.has_value()) << world.Logs();
  const std::string rec = TongDoubleUnpack(write->body);
  ASSERT_EQ(rec.size(), 8316u);
  EXPECT_EQ(rec.substr(0, 7), std::string("\x06") + "e2ekey");
  EXPECT_EQ(rec.substr(303, 8), "e2evalue");
  std::optional<TongDoubleFrame> read = store.NextFrameOf(TQCM_READKEY);
  ASSERT_TRUE(read.has_value()) << world.Logs();
  EXPECT_EQ(read->body, std::string("e2ekey\0", 7));
  EXPECT_EQ(read->head.nParam3, 1);
  // Server scope: the first world thread's label; character and account
  // scope: the player's own labels, on its map's thread.
  for (const char* said : {"TongReadKeyAnswered", "TongUserWriteAnswered", "TongUserReadAnswered",
                           "TongAccountReadAnswered"}) {
    EXPECT_TRUE(Await([said](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(),
                         [said](const WorldMsg& m) { return m.text.find(said) != std::string::npos; });
    })) << said << "\n" << Dump() << world.Logs();
  }
  const std::string logs = world.Logs();
  EXPECT_FALSE(StandInSpoke(logs, "zone interconnect")) << logs;
  EXPECT_FALSE(StandInSpoke(logs, "zone-interconnect")) << logs;
}

}  // namespace
}  // namespace quarn::test
