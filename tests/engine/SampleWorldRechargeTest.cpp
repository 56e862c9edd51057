// The back-office console and the recharge orders end to end: the built
// server on a copy of the sample with a console port; a test client on
// 127.0.0.1 asks for the online count, then announces a paid order of the
// online client's role: the currency rises, the row is drawn, and a second
// notice grants nothing. Orders are claimed only when settings can credit them,
// a claim left by a crash is granted once at the next start, and a second
// row of one platform order number is never granted. A grant is one move
// of the game database's ledger: the order's mark and the role's credit in
// one transaction, the credit shown when it commits; killed right after
// it, with the role's record lost or stored, the credit is there once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "engine/SampleWorldKit.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

// The note of the recharge orders granted to a record that an earlier
// version kept in it ("table:id").
constexpr const char* kPayNote = "_payDrawn";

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
  std::string OrderCol(const char* col, const std::string& where = "sGameOrder='E2E-1'") {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    std::string v = "<none>";
    if (!c->Open()) return v;
    c->Exec(std::string("SELECT ") + col + " FROM pay WHERE " + where, {}, [&](const TSqlRow& r) {
      v = r.Text(0);
      return false;
    });
    return v;
  }
  // Recharge settings that credit the listed currencies one for one.
  ::testing::AssertionResult SeedSettings(int firstCurrency, int lastCurrency) {
    std::string config = "[";
    for (int id = firstCurrency; id <= lastCurrency; ++id)
      config += (id > firstCurrency ? "," : "") + std::string("{\"currency_itemid\":") + std::to_string(id) +
                ",\"currency_ratio\":1,\"present_ratio\":0}";
    config += "]";
    return SeedGameDb(
        {"INSERT INTO TBL_CONFIG (StartTime, recharge_config) VALUES ('2026-01-01 00:00:00', '" + config + "')"});
  }
  // A paid order of 60 in currency `currency` for the client's role.
  ::testing::AssertionResult PayOrder(const std::string& number, int currency) {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    if (!c->Open()) return ::testing::AssertionFailure() << "no game database";
    if (c->Exec("INSERT INTO pay (sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, CreateTime) "
                "VALUES (?, 'u1', 'web', ?, 0, 60, 0, '2026-12-14 08:05:30')",
                {SqlText(number), SqlInt(currency)}) != TSqlStatus::Ok)
      return ::testing::AssertionFailure() << c->LastError();
    return ::testing::AssertionSuccess();
  }
  bool LogSays(const std::string& text) {
    return WaitUntil([&] { return world.Logs().find(text) != std::string::npos; });
  }
  // The gold the log-on showed; then whether an SM_GOLDCHANGED showed it risen by `by`.
  long long LogonGold() {
    if (!AwaitIdent(SM_GOLDCHANGED)) return -1;
    return static_cast<std::uint32_t>(Last(SM_GOLDCHANGED)->head.Recog);
  }
  bool GoldShown(long long value) const {
    const std::string risen = "\"Value\":" + std::to_string(value);
    return std::any_of(got.begin(), got.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_GOLDCHANGED && m.text.find(risen) != std::string::npos;
    });
  }
  int PayResults() const {
    return static_cast<int>(
        std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_PAYRESULT; }));
  }

  // How often the log-on's account look-up has run.
  std::size_t LogonChecks() {
    const std::string logs = world.Logs();
    std::size_t n = 0;
    for (std::size_t at = logs.find("WHERE Account=?"); at != std::string::npos; at = logs.find("WHERE Account=?", at + 1))
      ++n;
    return n;
  }
  // One column of the game database's file (its text).
  std::string GameDb(const std::string& sql) {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    std::string v = "<none>";
    if (!c->Open()) return v;
    c->Exec(sql, {}, [&](const TSqlRow& r) {
      v = r.Text(0);
      return false;
    });
    return v;
  }
  // The paid order granted to the online client's role, the server killed
  // right after the grant showed, with the role's record lost on its way
  // or stored, the database server acknowledging saves or not.
  void GrantAcrossKills(bool ack, bool lost);

  int consolePort = FreeTcpPort();
};

void SampleWorldRecharge::GrantAcrossKills(bool ack, bool lost) {
  ASSERT_TRUE(SeedSettings(1, 99));
  world.db.SetAckSaves(ack);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  const long long before = LogonGold();
  ASSERT_GE(before, 0) << Dump();
  if (lost) world.db.SetSwallow(true);
  ASSERT_TRUE(PayOrder("E2E-1", 1));
  const std::string id = OrderCol("Id");
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  // Shown once the grant's transaction has committed: the order is drawn
  // with the role's level in it, and the ledger holds the credit.
  ASSERT_TRUE(AwaitIdent(SM_PAYRESULT)) << Dump() << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(before + 60); })) << Dump();
  EXPECT_EQ(OrderCol("DrawLevel"), "5");
  EXPECT_EQ(GameDb("SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'pay.pay." + id + "'"), "u1");
  if (!lost)
    EXPECT_TRUE(WaitUntil([&] {
      THumData r;
      return world.db.SavedRecord("u1", r) && r.MoneyArr[0] == static_cast<std::uint64_t>(before + 60);
    })) << world.Logs();
  ASSERT_TRUE(KillWorld(server));

  // The restart: the log-on takes the ledger's row the record lacks.
  world.db.SetSwallow(false);
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  // (A record that lacked the row shows its gold first, then the row's.)
  const long long shown = LogonGold();
  EXPECT_TRUE(shown == before + 60 || Await([&](const std::vector<WorldMsg>&) { return GoldShown(before + 60); }))
      << Dump();
  EXPECT_EQ(PayResults(), 0);
  EXPECT_TRUE(WaitUntil([&] {
    THumData r;
    return world.db.SavedRecord("u1", r) && r.MoneyArr[0] == static_cast<std::uint64_t>(before + 60);
  })) << world.Logs();
  // A notice again: nothing to grant.
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  ASSERT_TRUE(KillWorld(server));

  // Once more: nothing is left to settle.
  ASSERT_TRUE(RestartWorld(server));
  const std::size_t checks = LogonChecks();
  ASSERT_TRUE(EnterStored("u1", "acc", 9, 40)) << world.Logs();
  EXPECT_EQ(LogonGold(), before + 60) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return LogonChecks() >= checks + 2; })) << world.Logs();
  EXPECT_EQ(PayResults(), 0);
  EXPECT_EQ(OrderCol("DrawLevel"), "5");
  EXPECT_FALSE(GoldShown(before + 120)) << Dump();
}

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

// With no recharge settings loaded a paid order is not claimed: it stays
// undrawn (an error line says why) and nothing is granted.
TEST_F(SampleWorldRecharge, NoSettingsLeaveAPaidOrderUnclaimed) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(PayOrder("E2E-1", 1));
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  EXPECT_TRUE(LogSays("not claimed: no recharge settings are loaded")) << world.Logs();
  EXPECT_EQ(OrderCol("DrawOut"), "0");
  EXPECT_EQ(OrderCol("DrawTime"), "");
  EXPECT_EQ(PayResults(), 0);
}

// Settings that hold no entry (an empty list) credit nothing either: the
// order is not claimed.
TEST_F(SampleWorldRecharge, SettingsWithoutEntriesLeaveAPaidOrderUnclaimed) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CONFIG (StartTime, recharge_config) VALUES ('2026-01-01 00:00:00', '[]')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(PayOrder("E2E-1", 1));
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  EXPECT_TRUE(LogSays("not claimed: no recharge settings are loaded")) << world.Logs();
  EXPECT_EQ(OrderCol("DrawOut"), "0");
  EXPECT_EQ(OrderCol("DrawTime"), "");
  EXPECT_EQ(PayResults(), 0);
}

// A claim a crash left behind (drawn, claim level and time, never marked:
// never granted) is listed at the next start and granted once when its
// role logs on; the ledger holds the grant, the record no note of it.
TEST_F(SampleWorldRecharge, AClaimLeftByACrashIsGrantedOnceAtTheNextStart) {
  ASSERT_TRUE(SeedSettings(1, 99));
  ASSERT_TRUE(SeedGameDb({"INSERT INTO pay (sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, DrawLevel, "
                          "CreateTime, DrawTime) VALUES ('E2E-1', 'u1', 'web', 1, 0, 60, 1, -1, '2026-12-14 08:05:30', "
                          "'2026-12-14 08:06:00')"}));
  const std::string id = OrderCol("Id");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  EXPECT_TRUE(LogSays("recharge order " + id + " (pay, order number E2E-1) of role u1")) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  const long long before = LogonGold();
  ASSERT_GE(before, 0) << Dump();
  ASSERT_TRUE(AwaitIdent(SM_PAYRESULT)) << Dump() << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(before + 60); })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return OrderCol("DrawLevel") == "5"; })) << world.Logs();
  EXPECT_EQ(OrderCol("DrawOut"), "1");
  EXPECT_EQ(PayResults(), 1);
  EXPECT_EQ(GameDb("SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'pay.pay." + id + "'"), "u1");
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext));
  EXPECT_EQ(ext.AttrJson.find(kPayNote), std::string::npos) << ext.AttrJson;
}

// The same claim left by an earlier version that noted its grants in the
// record, the crash after the grant was saved with it: the log-on finds
// the grant in the record it loaded; the order is marked drawn and not
// granted again.
TEST_F(SampleWorldRecharge, AClaimLeftByACrashAfterTheSavedGrantIsOnlyMarked) {
  ASSERT_TRUE(SeedSettings(1, 99));
  ASSERT_TRUE(SeedGameDb({"INSERT INTO pay (sGameOrder, sRoleId, Account, nExtid, ProductId, Gold, DrawOut, DrawLevel, "
                          "CreateTime, DrawTime) VALUES ('E2E-1', 'u1', 'web', 1, 0, 60, 1, -1, '2026-12-14 08:05:30', "
                          "'2026-12-14 08:06:00')"}));
  const std::string id = OrderCol("Id");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [&id](THumData& r) {
    THumanDBExtObj ext;
    ext.Initiailize();
    ext.AttrJson = std::string("{\"") + kPayNote + "\":[\"0:" + id + "\"]}";
    r.AppendString = ext.asstring(true);
  })) << world.Logs();
  const long long before = LogonGold();
  ASSERT_GE(before, 0) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return OrderCol("DrawLevel") == "5"; })) << world.Logs();
  EXPECT_TRUE(LogSays("the record its log-on loaded notes its grant")) << world.Logs();
  EXPECT_EQ(PayResults(), 0);
  EXPECT_FALSE(GoldShown(before + 60)) << Dump();
}

// Two rows of one platform order number in a table without the unique
// index (as on the operator's server): the order is granted once, the
// second row refused with an error line and left undrawn.
TEST_F(SampleWorldRecharge, ASecondRowOfOneOrderNumberIsNeverGranted) {
  ASSERT_TRUE(SeedSettings(1, 99));
  ASSERT_TRUE(SeedGameDb({"DROP INDEX IF EXISTS UX_pay_sGameOrder"}));
  ASSERT_TRUE(PayOrder("E2E-1", 1));
  ASSERT_TRUE(PayOrder("E2E-1", 1));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  EXPECT_TRUE(LogSays("pay holds two rows of one order number")) << world.Logs();
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  const long long before = LogonGold();
  ASSERT_GE(before, 0) << Dump();
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  ASSERT_TRUE(AwaitIdent(SM_PAYRESULT)) << Dump() << world.Logs();
  EXPECT_TRUE(LogSays("its order number E2E-1 was drawn already")) << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return OrderCol("count(*)", "DrawLevel=5") == "1"; })) << world.Logs();
  EXPECT_EQ(OrderCol("count(*)", "DrawOut=0"), "1");
  // A second notice refuses the second row again.
  EXPECT_EQ(Ask(R"({"msgid":2001,"roleid":"u1"})"), "1");
  EXPECT_TRUE(WaitUntil([&] {
    const std::string logs = world.Logs();
    const std::string line = "its order number E2E-1 was drawn already";
    const std::size_t first = logs.find(line);
    return first != std::string::npos && logs.find(line, first + 1) != std::string::npos;
  })) << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(before + 60); })) << Dump();
  EXPECT_FALSE(GoldShown(before + 120)) << Dump();
  EXPECT_EQ(PayResults(), 1);
}

// Killed right after the grant showed, the role's record stored (by a
// database server that answers saves, or one that does not): the restart's
// log-on holds the credit once.
TEST_F(SampleWorldRecharge, AGrantStoredIsThereOnceAfterAKill) { GrantAcrossKills(false, false); }
TEST_F(SampleWorldRecharge, AGrantStoredAndAcknowledgedIsThereOnceAfterAKill) { GrantAcrossKills(true, false); }

// Killed right after the grant showed, the role's record lost on its way:
// the restart's log-on takes the credit from the ledger, once.
TEST_F(SampleWorldRecharge, AGrantWhoseRecordWasLostIsThereOnceAfterAKill) { GrantAcrossKills(false, true); }
TEST_F(SampleWorldRecharge, AGrantWhoseRecordWasLostToAnAnsweringServerIsThereOnceAfterAKill) {
  GrantAcrossKills(true, true);
}

}  // namespace
}  // namespace quarn::test
