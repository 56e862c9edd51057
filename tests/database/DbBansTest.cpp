// Ban lists on a real SQLite file: the load with its "*" migration and
// expiry, and the worker's ban requests (kicks before the row, then the
// database server is asked to reload).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Collects what the loader hands over, in order of arrival; the tests index into these vectors, so
// they check that order too.
struct Lists final : IBanLists {
  std::vector<TBlackInfo> logins;
  std::vector<TChatBlack> chats;
  void AddLoginBan(const TBlackInfo& b) override { logins.push_back(b); }
  void AddChatBan(const TChatBlack& c) override { chats.push_back(c); }
};

class DbBansFixture : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  // Installs hooks that log each call together with the number of login ban rows at that moment.
  // "rows 0" on a kick thus proves that it came before the insert. The hooks reach the database
  // through db, which is set only when StartTestDb returns, so they must not run before that.
  void SetUp() override {
    TBanHooks hooks;
    hooks.kick = [this](int kind, const std::string& v) {
      std::lock_guard<std::mutex> g(mu);
      events.push_back("kick " + std::to_string(kind) + " " + v + " rows " + std::to_string(Count("Qrn_Disble_List")));
    };
    hooks.refreshDbServer = [this] {
      std::lock_guard<std::mutex> g(mu);
      events.push_back("refresh rows " + std::to_string(Count("Qrn_Disble_List")));
    };
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(),
                           [&](TDbThread& t) { InstallBanRequests(t, std::move(hooks)); });
    ASSERT_TRUE(db->Connected());
  }
  // The worker has to stop here, before the members go: events and mu are declared after db and so
  // are destroyed before it, and a hook still running would use them.
  void TearDown() override { db->Stop(); }
  // Starts from -1, so a query that fails or gives no row cannot pass for an empty table. The
  // condition is pasted into the statement as it is, so quotes inside a text must already be
  // doubled.
  std::int64_t Count(const std::string& table, const std::string& where = "1=1") {
    std::int64_t n = -1;
    db->Exec("SELECT COUNT(*) FROM " + table + " WHERE " + where, {}, [&](const TSqlRow& r) {
      n = r.Int(0);
      return false;
    });
    return n;
  }
  // Queues a marker behind the requests posted so far and waits until the worker has reached it,
  // at most 20 seconds. Checks on the tables or on events are meaningful only after this. The
  // ASSERT ends this helper and marks the test as failed, but the calling test runs on.
  void Drain() {
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seen && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(seen.load());
  }

  test::TempDir dir;
  test::CaptureLog log;
  std::unique_ptr<TDbThread> db;
  // Guards events, which the hooks fill while requests are handled and the test reads from its own
  // thread.
  std::mutex mu;
  std::vector<std::string> events;
};

TEST_P(DbBansFixture, LoadMigratesOlderRowsAndDropsExpiredOnes) {
  const std::int64_t now = GetUnixTime();
  const std::int64_t past = now - 100, future = now + 3600;
  // Of these four rows two reach the list: "old", which has no star and becomes a ban without end,
  // and "soon", which ends in an hour. "gone" ended 100 seconds ago and is deleted, and the row
  // with an empty user id is not handed over.
  ASSERT_EQ(db->Exec("INSERT INTO Qrn_Disble_Chat(sUserId, nChannel, nTime, sTab) VALUES "
                     "('old', 258, 12345, 'x'), ('gone', 1, ?, '*'), ('soon', 2, ?, '*'), ('', 1, -1, '*')",
                     {SqlInt(past), SqlInt(future)}),
            TSqlStatus::Ok);
  // Five rows give three bans: the first has no end (-1), "u1" is migrated from time 5 to -1, and
  // "a4" is still running. "a2" has expired, and "a3" has time 0.
  ASSERT_EQ(db->Exec("INSERT INTO Qrn_Disble_List(sAccount, sUserId, sIpAddr, nVerify, sTab) VALUES "
                     "('acc', '', '10.0.0.1', -1, '*both'), ('', 'u1', '', 5, 'legacy'), "
                     "('a2', '', '', ?, '*'), ('a3', '', '', 0, '*zero'), ('a4', '', '', ?, '*')",
                     {SqlInt(past), SqlInt(future)}),
            TSqlStatus::Ok);
  Lists lists;
  ASSERT_TRUE(LoadBlackList(*db, &lists));

  ASSERT_EQ(lists.chats.size(), 2u);
  EXPECT_EQ(lists.chats[0].sUserID, "old");
  EXPECT_EQ(lists.chats[0].nTime, -1);
  EXPECT_EQ(lists.chats[0].Channel, 2);  // the low byte of 258
  EXPECT_EQ(lists.chats[1].sUserID, "soon");
  EXPECT_EQ(lists.chats[1].nTime, future);
  // The migration must also reach the table: the star is put before the old text, "x" to "*x", so
  // the next load no longer takes the row for an older one.
  EXPECT_EQ(Count("Qrn_Disble_Chat", "sUserId = 'old' AND sTab = '*x' AND nTime = -1"), 1);
  EXPECT_EQ(Count("Qrn_Disble_Chat", "sUserId = 'gone'"), 0);

  ASSERT_EQ(lists.logins.size(), 3u);
  EXPECT_EQ(lists.logins[0].nType, 3);  // account and address: an address ban
  EXPECT_EQ(lists.logins[1].sUserId, "u1");
  EXPECT_EQ(lists.logins[1].nType, 2);
  EXPECT_EQ(lists.logins[1].nTime, -1);
  EXPECT_EQ(lists.logins[2].sAccount, "a4");
  EXPECT_EQ(Count("Qrn_Disble_List", "sUserId = 'u1' AND sTab = '*legacy' AND nVerify = -1"), 1);
  EXPECT_EQ(Count("Qrn_Disble_List", "sAccount = 'a2'"), 0);
  // A row with time 0 stays in the table without taking effect.
  EXPECT_EQ(Count("Qrn_Disble_List", "sAccount = 'a3'"), 1);
}

TEST_P(DbBansFixture, LoadedBansWithoutAListAreLoggedAsNotEnforced) {
  ASSERT_EQ(db->Exec("INSERT INTO Qrn_Disble_List(sAccount, nVerify, sTab) VALUES ('acc', -1, '*')", {}),
            TSqlStatus::Ok);
  // Without a list the load still succeeds; the log is then the only sign that the bans have no
  // effect.
  ASSERT_TRUE(LoadBlackList(*db, nullptr));
  EXPECT_TRUE(log.Contains("not enforced"));
}

TEST_P(DbBansFixture, RequestsWriteRowsAndANewLoginBanKicksFirst) {
  auto* ban = new TBlackInfo;
  ban->sAccount = "acc";
  ban->sIpAddr = "10.0.0.9";
  ban->nTime = 99;
  // The apostrophe checks that the memo reaches the row unchanged; the query below has to double
  // it, as SQL requires inside a literal.
  ban->sMemo = "*it's spam";
  // From here on the object belongs to the request: the worker reads it on its own thread, so the
  // test neither touches nor deletes it again.
  db->PostMsg(TM_ADDBLACKINFO, 0, ban);
  for (int ch : {1, 2}) {
    auto* m = new TThreadMsg;
    m->sParam = "u1";
    m->nParam = ch;
    m->nPlayer = 0x1'0000'0000LL + 777;  // only the low 32 bits are the time
    db->PostMsg(TM_ADDCHATBLACKINFO, 0, m);
  }
  Drain();
  {
    // The block releases the lock before the next Drain. The hooks need mu too, so holding it
    // across that wait would hold up the worker until the wait ran out.
    std::lock_guard<std::mutex> g(mu);
    // One ban with an account and an address gives two kicks, kind 1 and kind 3, both while the
    // table is empty, and one refresh after the insert. The two chat bans add no event.
    EXPECT_EQ(events, (std::vector<std::string>{"kick 1 acc rows 0", "kick 3 10.0.0.9 rows 0", "refresh rows 1"}));
  }
  EXPECT_EQ(Count("Qrn_Disble_List", "sAccount = 'acc' AND sIpAddr = '10.0.0.9' AND nVerify = 99 AND sTab = '*it''s spam'"), 1);
  EXPECT_EQ(Count("Qrn_Disble_Chat", "sUserId = 'u1' AND nTime = 777 AND sTab = '*'"), 2);

  // The update names a user and no channel, so the rows of channels 1 and 2 both change from 777
  // to 5000.
  auto* up = new TThreadMsg;
  up->sParam = "u1";
  up->nParam = 5000;
  db->PostMsg(TM_UPCHATBLACKINFO, 0, up);
  Drain();
  EXPECT_EQ(Count("Qrn_Disble_Chat", "nTime = 5000"), 2);
  // Removing a chat ban removes it on every channel.
  auto* del = new TThreadMsg;
  del->sParam = "u1";
  db->PostMsg(TM_DELCHATBLACKINFO, 0, del);
  auto* delLogin = new TThreadMsg;
  delLogin->sParam = "10.0.0.9";
  delLogin->nParam = 0x103;  // the low byte is the kind: 3, an address
  db->PostMsg(TM_DELBLACKINFO, 0, delLogin);
  // 4402 has no handler: ignored.
  db->PostMsg(4402, 0, nullptr);
  Drain();
  EXPECT_EQ(Count("Qrn_Disble_Chat"), 0);
  EXPECT_EQ(Count("Qrn_Disble_List"), 0);
  std::lock_guard<std::mutex> g(mu);
  // The refresh follows the delete, so the count it saw is already 0.
  EXPECT_EQ(events.back(), "refresh rows 0");
}

// A renewed login ban replaces its own rows only: the row it was loaded
// from and the one this server wrote for it earlier; the rows of the same
// key that another server keeps on the table stay.
TEST_P(DbBansFixture, ARenewalReplacesItsOwnRowsAndLeavesAnotherServersOnes) {
  const std::int64_t future = GetUnixTime() + 3600;
  ASSERT_EQ(db->Exec("INSERT INTO Qrn_Disble_List(sAccount, sUserId, sIpAddr, nVerify, sTab) VALUES "
                     "('acc', '', '', ?, '*mine'), ('ACC', '', '', ?, '*theirs'), ('', 'u9', '', -1, '*theirs')",
                     {SqlInt(future), SqlInt(future)}),
            TSqlStatus::Ok);
  // The database assigned the Id, so it is read back through the memo; the renewal below has to
  // name exactly this row.
  const std::int64_t mine = std::stoll(test::DbOneText(*db, "SELECT Id FROM Qrn_Disble_List WHERE sTab = '*mine'"));
  // Posts one login ban. nID names the row the ban was loaded from, and 0 is passed for a ban that
  // did not come from a row.
  auto post = [&](std::int32_t nID, std::int32_t nType, const std::string& account, const std::string& user,
                  std::int32_t end, const std::string& memo) {
    auto* b = new TBlackInfo;
    b->nID = nID;
    b->nType = nType;
    b->sAccount = account;
    b->sUserId = user;
    b->nTime = end;
    b->sMemo = memo;
    db->PostMsg(TM_ADDBLACKINFO, 0, b);
  };
  post(static_cast<std::int32_t>(mine), 1, "acc", "", 111, "*mine");  // the loaded ban renewed
  post(0, 0, "", "U9", 222, "*new");                                   // a new ban of this server...
  post(0, 2, "", "u9", 333, "*new");                                   // ...renewed
  post(0, 2, "", "u9", 444, "*new");                                   // ...and again
  // The table began with three rows and should now hold four: the two of the other server, "*mine"
  // renewed to 111, and a single "*new" row with 444, as the posts with 333 and 444 each replaced
  // the one before. "U9" and "u9" count as the same user in this.
  Drain();
  EXPECT_EQ(Count("Qrn_Disble_List", "sTab = '*theirs'"), 2);
  EXPECT_EQ(Count("Qrn_Disble_List", "LOWER(sAccount) = 'acc'"), 2);
  EXPECT_EQ(Count("Qrn_Disble_List", "sAccount = 'acc' AND sTab = '*mine' AND nVerify = 111"), 1);
  EXPECT_EQ(Count("Qrn_Disble_List", "sTab = '*new'"), 1);
  EXPECT_EQ(Count("Qrn_Disble_List", "sTab = '*new' AND nVerify = 444"), 1);
}

// A statement of the start's load that fails takes back none of the bans
// read before it, and the load goes on with the next: each statement is
// refused in turn.
class DbBansLoadRefused : public ::testing::TestWithParam<test::DbBackend> {};

TEST_P(DbBansLoadRefused, EveryBanReadStaysInForceWhateverFailsAfterIt) {
  // Lists and tables are counted apart because they can differ. With the chat DELETE refused, 2
  // bans are listed but 3 rows remain, the expired one among them; with the chat SELECT refused,
  // none are listed, yet the expired row is gone and 2 remain.
  struct Case {
    const char* refused;  // the statement's first words ("" none)
    std::size_t chats, logins;
    std::int64_t chatRows, loginRows;  // the tables' rows after the load
  };
  // An older row (no "*") is a ban without end, whether or not its
  // write-back went through: only the expired marked rows are deleted.
  const Case cases[] = {
      {"", 2, 2, 2, 2},
      {"DELETE FROM Qrn_Disble_Chat", 2, 2, 3, 2},
      {"SELECT Id, sUserId, nChannel", 0, 2, 2, 2},
      {"UPDATE Qrn_Disble_Chat", 2, 2, 2, 2},
      {"SELECT Id, sAccount", 2, 0, 2, 2},
      {"UPDATE Qrn_Disble_List", 2, 2, 2, 2},
      {"DELETE FROM Qrn_Disble_List", 2, 2, 2, 3},
  };
  const std::int64_t now = GetUnixTime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    test::TempDir dir;
    test::CaptureLog log;
    const std::string file = (dir.path() / kGameDbFileName).string();
    const std::string refused = c.refused;
    // The connect function captures this by reference and is moved into db, so it is declared
    // before db and outlives it. This test leaves it false and refuses single statements instead.
    std::atomic<bool> cut{false};
    TDbThread::TOptions o;
    const test::DbBackend b = GetParam();
    o.connect = [&cut, b, file, refused] {
      return std::make_unique<test::CuttableConnection>(
          test::MakeTestDbConnection(b, file), cut,
          [refused](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
            // Compares only the beginning of the statement, and an empty text refuses nothing. The
            // prefixes are chosen so that the INSERTs that fill the tables and the "SELECT
            // COUNT(*)" queries of the checks still go through.
            if (!refused.empty() && sql.substr(0, refused.size()) == refused) return TSqlStatus::Refused;
            return std::nullopt;
          },
          true);
    };
    TDbThread db(std::move(o));
    db.StartRun();
    ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(db.DBConnect());
    // Each table gets one older row without a star, one ban with an hour left and one that has
    // expired, so a load with nothing refused lists 2 bans and keeps 2 rows in each.
    ASSERT_EQ(db.Exec("INSERT INTO Qrn_Disble_Chat(sUserId, nChannel, nTime, sTab) VALUES ('old', 1, 12345, 'x'), "
                      "('soon', 2, ?, '*'), ('gone', 1, ?, '*')",
                      {SqlInt(now + 3600), SqlInt(now - 100)}),
              TSqlStatus::Ok);
    ASSERT_EQ(db.Exec("INSERT INTO Qrn_Disble_List(sAccount, sUserId, sIpAddr, nVerify, sTab) VALUES "
                      "('', 'u1', '', 5, 'legacy'), ('a4', '', '', ?, '*'), ('a2', '', '', ?, '*')",
                      {SqlInt(now + 3600), SqlInt(now - 100)}),
              TSqlStatus::Ok);
    Lists lists;
    // One refused statement is enough to make the load return false, although the lists were
    // filled as far as possible.
    EXPECT_EQ(LoadBlackList(db, &lists), refused.empty());
    EXPECT_EQ(lists.chats.size(), c.chats);
    EXPECT_EQ(lists.logins.size(), c.logins);
    if (!refused.empty()) EXPECT_TRUE(log.Contains("the bans read stay in force"));
    auto count = [&db](const std::string& table, const std::string& where) {
      std::int64_t n = -1;
      db.Exec("SELECT COUNT(*) FROM " + table + " WHERE " + where, {}, [&](const TSqlRow& r) {
        n = r.Int(0);
        return false;
      });
      return n;
    };
    EXPECT_EQ(count("Qrn_Disble_Chat", "1=1"), c.chatRows);
    EXPECT_EQ(count("Qrn_Disble_List", "1=1"), c.loginRows);
    // The older rows must survive each case, also when the UPDATE that marks them was refused: a
    // cleanup that went by time alone would delete them, since 12345 and 5 lie far in the past.
    EXPECT_EQ(count("Qrn_Disble_Chat", "sUserId = 'old'"), 1);
    EXPECT_EQ(count("Qrn_Disble_List", "sUserId = 'u1'"), 1);
    // Ends the worker within the round, before this round's log capture and folder are destroyed
    // and the next one opens its own file.
    db.Stop();
  }
}

// Runs the suite once for each backend, so both connections must show the same behaviour; the last
// argument supplies the name that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, DbBansLoadRefused, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

INSTANTIATE_TEST_SUITE_P(Backends, DbBansFixture, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
