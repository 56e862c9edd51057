// The back-office console and the recharge orders end to end: the built
// server on a copy of the sample with a console port; a test client on
// 127.0.0.1 asks for the online count, then announces a paid order of the
// online client's role: the currency rises, the row is drawn, and a second
// notice grants nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

class SampleWorldRecharge : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Console-Service"]["ConsolePort"] = consolePort;
    setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
  }
  std::string Ask(const std::string& request) {
    return ConsoleAsk(static_cast<std::uint16_t>(consolePort), {ConsoleWithSecret(request, kConsoleTestSecret)}).bytes;
  }
  // One column of the order row (its text), read from the server's file.
  std::string OrderCol(const char* col) {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    std::string v = "<none>";
    if (!c->Open()) return v;
    c->Exec(std::string("SELECT ") + col + " FROM pay WHERE sGameOrder='E2E-1'", {}, [&](const TSqlRow& r) {
      v = r.Text(0);
      return false;
    });
    return v;
  }
  int PayResults() const {
    return static_cast<int>(
        std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_PAYRESULT; }));
  }

  int consolePort = FreeTcpPort();
};

TEST_F(SampleWorldRecharge, PayNoticeGrantsTheOrderOnce) {
  // Every currency is credited one for one.
  std::string config = "[";
  for (int id = 1; id < 100; ++id)
    config += (id > 1 ? "," : "") + std::string("{\"currency_itemid\":") + std::to_string(id) +
              ",\"currency_ratio\":1,\"present_ratio\":0}";
  config += "]";
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CONFIG (StartTime, recharge_config) VALUES ('2026-01-01 00:00:00', '" +
                          config + "')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The gold (currency 1) the log-on showed.
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const int currency = 1;
  const long long before = static_cast<std::uint32_t>(Last(SM_GOLDCHANGED)->head.Recog);
  EXPECT_EQ(Ask(R"({"msgid":2008})"), "1");
  // An order paid on the web for this role (another account paid it, so
  // the log-on check did not see it).
  {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    ASSERT_TRUE(c->Open());
    ASSERT_EQ(c->Exec("INSERT INTO pay (sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, CreateTime) "
                      "VALUES ('E2E-1', 'u1', 'web', ?, 0, 60, 0, '2026-12-14 08:05:30')",
                      {SqlInt(currency)}),
              TSqlStatus::Ok);
  }
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  ASSERT_TRUE(AwaitIdent(SM_PAYRESULT)) << Dump() << world.Logs();
  const std::string risen = "\"Value\":" + std::to_string(before + 60);
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_GOLDCHANGED && m.text.find(risen) != std::string::npos;
    });
  })) << Dump();
  // Marked drawn with the level by the worker.
  EXPECT_TRUE(WaitUntil([&] { return OrderCol("DrawTime") != "" && OrderCol("DrawTime") != "<none>"; }))
      << world.Logs();
  EXPECT_EQ(OrderCol("DrawOut"), "1");
  // A second notice finds nothing to grant: the worker reads, lists nothing.
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  EXPECT_TRUE(WaitUntil([&] {
    const std::string logs = world.Logs();
    std::size_t n = 0;
    for (std::size_t at = logs.find("WHERE sRoleId=?"); at != std::string::npos; at = logs.find("WHERE sRoleId=?", at + 1))
      ++n;
    return n >= 2;
  })) << world.Logs();
  EXPECT_EQ(PayResults(), 1);
  const std::string logs = world.Logs();
  for (const char* standIn : {"back-office console", "data loader: LoadReChargeConfig"})
    EXPECT_FALSE(StandInSpoke(logs, standIn)) << standIn << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
