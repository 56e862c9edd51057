// The T-SQL every operation sends to the operator's SQL Server, as text:
// a recording connection with the SQL Server dialect stands in for the
// driver, every operation runs once, and the statements it sent are
// compared with the golden table below (values are bound, never in the text).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "support/DbStartWait.h"
#include "config/ConfigRuntime.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbCharRequests.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbConfig.h"
#include "database/worker/DbSort.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// Answers every statement Ok with no rows (one changed row), except the
// column list of TBL_CONFIG, which names every column it has.
class SqlGoldenRecorder final : public ISqlConnection {
 public:
  // The list is shared with the fixture, so statements from whichever connection db opens land in
  // one place, in the order they were sent.
  explicit SqlGoldenRecorder(std::shared_ptr<std::vector<std::string>> seen) : m_seen(std::move(seen)) {}
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  const TSqlDialect& Dialect() const override { return m_dialect; }
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    {
      // Operations run on the test thread or on db's own thread, hence the lock. It covers the
      // note alone: onRow is called after it is released, so a reader that runs another statement
      // does not block on itself.
      std::lock_guard<std::mutex> g(Mu());
      // The number in brackets is the count of bound values, so a golden line such as "... WHERE
      // FLD_USERID = ? [1]" also fails when a parameter is added or lost.
      m_seen->push_back(std::string(sql) + " [" + std::to_string(params.size()) + "]");
    }
    // One changed row is reported for whatever ran, so an operation that looks at the count goes
    // on to its later statements, up to COMMIT.
    if (changed) *changed = 1;
    // The text must start with the money column and the flag must be on; without the flag the
    // money query gets no row, like the other reads.
    if (onRow && sql.find("SELECT FLD_MONEY") == 0 && m_moneyRow) {
      TSqlRow r;
      // 800 bytes are the 100 eight-byte values the topUp hook takes as its array.
      r.cols.push_back(TSqlBytes{std::string(800, '\0')});
      onRow(r);
    }
    // The settings read asks for the columns before it selects them; the three names here come
    // back, in this order, in its golden SELECT.
    if (onRow && sql.find("INFORMATION_SCHEMA.COLUMNS") != std::string_view::npos)
      for (const char* c : {"StartTime", "kuafuinfo", "FLD_SVRSTATE"}) {
        TSqlRow r;
        r.cols.push_back(SqlText(c));
        onRow(r);
      }
    return TSqlStatus::Ok;
  }
  TSqlStatus Begin() override { return Note("BEGIN"); }
  TSqlStatus Commit() override { return Note("COMMIT"); }
  TSqlStatus Rollback() override { return Note("ROLLBACK"); }
  const std::string& LastError() const override { return m_err; }
  // The money column answers one 800-byte row (the top-up then writes).
  static inline bool m_moneyRow = false;
  // A function-local static is set up once, even when two threads get here first together, and
  // serves the recorders and the fixture alike. It is not recursive: code that holds it must not
  // run a statement.
  static std::mutex& Mu() {
    static std::mutex mu;
    return mu;
  }

 private:
  TSqlStatus Note(const char* what) {
    std::lock_guard<std::mutex> g(Mu());
    m_seen->push_back(what);
    return TSqlStatus::Ok;
  }
  std::shared_ptr<std::vector<std::string>> m_seen;
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  std::string m_err;
};

class SqlGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    TDbThread::TOptions o;
    o.connect = [this] { return std::make_unique<SqlGoldenRecorder>(seen); };
    db = std::make_unique<TDbThread>(std::move(o));
    // Handlers and queries are installed before StartRun(), so db's thread finds them in place
    // from its first message on. The hooks return fixed values, which keeps runs alike.
    vars.Install(*db);
    InstallCharQueries(*db);
    InstallBanRequests(*db, {});
    InstallCharRequests(*db, {{}, [] { return std::int64_t{1}; }, [] { return std::string("ID"); }});
    db->StartRun();
    ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(db->DBConnect());
  }
  // Stops the thread while vars and the list still exist; db, declared last, is then destroyed
  // first.
  void TearDown() override { db->Stop(); }
  // What `op` sent, and nothing else since the last call.
  std::vector<std::string> Sent(const std::function<void()>& op) {
    {
      // The lock is taken in a block of its own and released before op(): the recorder locks the
      // same mutex, and holding it here would block the first statement for good.
      std::lock_guard<std::mutex> g(SqlGoldenRecorder::Mu());
      seen->clear();
    }
    op();
    std::lock_guard<std::mutex> g(SqlGoldenRecorder::Mu());
    return *seen;
  }
  // Posts a request and waits (bounded) until it has sent `n` statements.
  std::vector<std::string> Posted(std::uint32_t ident, std::uint64_t l, void* p, std::size_t n) {
    // PostMsg() only queues; db's thread runs the request later. n must be the full length of the
    // golden list, BEGIN and COMMIT included: with less, the copy could be taken before the last
    // statements arrive. After 2000 waits of 5 ms it gives up, and the short list then fails the
    // comparison.
    return Sent([&] {
      db->PostMsg(ident, l, p);
      for (int i = 0; i < 2000; ++i) {
        {
          std::lock_guard<std::mutex> g(SqlGoldenRecorder::Mu());
          if (seen->size() >= n) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }

  test::CaptureLog log;
  test::FakeClock clock;
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  TDbVars vars;
  std::unique_ptr<TDbThread> db;
};

TEST_F(SqlGolden, EveryStatementInItsTSqlForm) {
  TConfigRuntime rt;
  // ReadConfigRow() and LoadMergeServeID() take a function to run statements with, not a
  // TDbThread; this one passes them on to db.
  auto run = [this](std::string_view sql, std::span<const TSqlValue> p, const TSqlRowFn& f) {
    return db->Exec(sql, p, f);
  };
  // Builds the message for a posted request. It is allocated here and handed over with PostMsg();
  // the test does not touch it again. What the values mean depends on the ident: sParam is an
  // account for the login ban delete and a user id for the chat bans.
  auto msg = [](std::string user, std::int32_t n = 0, std::int64_t player = 0) {
    auto* m = new TThreadMsg;
    m->sParam = std::move(user);
    m->nParam = n;
    m->nPlayer = player;
    return m;
  };
  // op runs in the loop at the end, not when the table is built, so the cases follow one another
  // on the same db. golden is the whole list in order: an extra, missing or swapped statement
  // fails as a changed one does.
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> op;
    std::vector<std::string> golden;
  };
  // The lambdas capture by reference, so rt, run and msg have to stay above the table and outlive
  // it. Neighbouring string literals are joined to one statement; a comma starts the next.
  const std::vector<Case> cases = {
      {"name check", [&] { return Sent([&] { QueryHumName(*db, "Knight"); }); },
       {"SELECT 1 WHERE EXISTS(SELECT 1 FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_CHARACTER = ?) OR "
        "EXISTS(SELECT 1 FROM dbo.TBL_HERO WITH(NOLOCK) WHERE FLD_CHARACTER = ?) [2]"}},
      {"character rename", [&] { return Sent([&] { ChangeHumname(*db, "Old", "Knight", "u1", true); }); },
       {"SELECT 1 WHERE EXISTS(SELECT 1 FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_CHARACTER = ?) OR "
        "EXISTS(SELECT 1 FROM dbo.TBL_HERO WITH(NOLOCK) WHERE FLD_CHARACTER = ?) [2]",
        "BEGIN",
        "UPDATE dbo.TBL_CHARACTER SET FLD_CHARACTER = ? WHERE FLD_CHARACTER = ? AND FLD_USERID = ? AND NOT "
        "EXISTS(SELECT 1 FROM dbo.TBL_CHARACTER A1 WHERE A1.FLD_CHARACTER = ?) [4]",
        "UPDATE dbo.TBL_CHARACTER SET FLD_DEARNAME = ? WHERE FLD_DEARNAME = ? [2]",
        "UPDATE dbo.TBL_HERO SET FLD_MASTERNAME = ? WHERE FLD_MASTERNAME = ? AND FLD_HEROMASTERUSERID = ? [3]",
        "COMMIT"}},
      {"hero rename", [&] { return Sent([&] { ChangeHeroName(*db, "Old", "Dragon", "h1"); }); },
       {"SELECT 1 WHERE EXISTS(SELECT 1 FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_CHARACTER = ?) OR "
        "EXISTS(SELECT 1 FROM dbo.TBL_HERO WITH(NOLOCK) WHERE FLD_CHARACTER = ?) [2]",
        "BEGIN",
        "UPDATE dbo.TBL_HERO SET FLD_CHARACTER = ? WHERE FLD_CHARACTER = ? AND FLD_USERID = ? AND NOT "
        "EXISTS(SELECT 1 FROM dbo.TBL_HERO B1 WHERE B1.FLD_CHARACTER = ?) [4]",
        "UPDATE dbo.TBL_CHARACTER SET FLD_HERONAME = ? WHERE FLD_HERONAME = ? AND FLD_HEROUSERID = ? [3]",
        "COMMIT"}},
      {"online sample", [&] { return Sent([&] { AddLineNum(*db, 1, 2); }); },
       {"INSERT INTO dbo.TBL_LINE(Time, Num) VALUES(?, ?) [2]"}},
      {"level query", [&] { return Sent([&] { QueryUserState(*db, "u1", 1); }); },
       {"SELECT FLD_LEVEL FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]"}},
      {"online-time query", [&] { return Sent([&] { QueryUserState(*db, "u1", 2); }); },
       {"SELECT FLD_SYSVAR FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]"}},
      {"money query", [&] { return Sent([&] { QueryUserMoneyCnt(*db, "u1", 3); }); },
       {"SELECT FLD_MONEY FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]"}},
      {"character look", [&] {
         return Sent([&] {
           std::string look;
           QuerySortLook(*db, false, "u1", look);
           QuerySortLook(*db, true, "h1", look);
         });
       },
       {"SELECT FLD_FEATURE FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]",
        "SELECT FLD_FEATURE FROM dbo.TBL_HERO WITH(NOLOCK) WHERE FLD_USERID = ? [1]"}},
      {"pre-order", [&] {
         // Of the thirteen columns eleven are bound; PayId and Drawout are written in the text as
         // '' and -1.
         return Sent([&] {
           std::string id;
           PreOrder(*db, {{}, [] { return std::int64_t{1}; }, [] { return std::string("ID"); }},
                    {"u1", "acc", "Knight", R"({"price":1})"}, id);
         });
       },
       {"INSERT INTO dbo.pay(PayId, sGameOrder, sRoleId, Account, sChrName, nExtid, SdkId, ServerId, ProductId, Gold, "
        "nRealGold, Drawout, tOrderTime) VALUES('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?) [11]"}},
      {"offline top-up", [&] {
         return Sent([&] {
           TCharRequestHooks h;
           h.topUp = [](std::uint64_t (&)[100], std::int32_t, std::uint64_t) { return true; };
           // The flag is static and outlives the case, so it is on just around the call; a later
           // read of the money column would otherwise get a row too.
           SqlGoldenRecorder::m_moneyRow = true;
           // This SELECT has no WITH(NOLOCK), unlike the money query: the value is changed and
           // written back in the same transaction, and an uncommitted balance must not get into
           // the row.
           AssistMoneyOffline(*db, h, {"u1", 3, 5});
           SqlGoldenRecorder::m_moneyRow = false;
         });
       },
       {"BEGIN", "SELECT FLD_MONEY FROM dbo.TBL_CHARACTER WHERE FLD_USERID = ? [1]",
        "UPDATE dbo.TBL_CHARACTER SET FLD_MONEY = ? WHERE FLD_USERID = ? [2]", "COMMIT"}},
      {"offline top-up keyed in the move ledger", [&] {
         return Sent([&] {
           TCharRequestHooks h;
           h.topUp = [](std::uint64_t (&)[100], std::int32_t, std::uint64_t) { return true; };
           SqlGoldenRecorder::m_moneyRow = true;
           // With a move id the ledger is read first. The recorder returns no row, so the move
           // counts as new and the money is written; the ledger row goes into the same
           // transaction, so both stay or neither does.
           AssistMoneyOffline(*db, h, {"u1", 3, 5, nullptr, "con.q-1", "assist|u1|3|5"});
           SqlGoldenRecorder::m_moneyRow = false;
         });
       },
       {"BEGIN",
        "SELECT FLD_SEQ, FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE FROM dbo.TBL_MOVE_LEDGER WHERE FLD_MOVEID = ? "
        "ORDER BY FLD_SEQ [1]",
        "SELECT FLD_MONEY FROM dbo.TBL_CHARACTER WHERE FLD_USERID = ? [1]",
        "UPDATE dbo.TBL_CHARACTER SET FLD_MONEY = ? WHERE FLD_USERID = ? [2]",
        "INSERT INTO dbo.TBL_MOVE_LEDGER (FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE, FLD_CREATEDATE) "
        "VALUES (?, ?, ?, ?, ?) [5]",
        "SELECT CAST(@@IDENTITY AS BIGINT) [0]", "COMMIT"}},
      {"variable batch", [&] {
         return Sent([&] {
           TVarInfo v;
           v.sUserID = "u1";
           v.sName = "Score";
           v.sValue = "5";
           v.btType = 1;
           // UpdateVar() alone sends nothing, it leaves the change for the batch; UpdateBatchVar()
           // wraps what is waiting in one transaction. HOLDLOCK keeps the key locked between the
           // MERGE's check and its insert, so two writers cannot both insert it.
           vars.UpdateVar(0, v);
           vars.UpdateBatchVar(*db);
         });
       },
       {"BEGIN",
        "MERGE dbo.TBL_VAR WITH (HOLDLOCK) AS t USING (SELECT ? AS FLD_USERID, ? AS FLD_VAR_NAME, ? AS FLD_TYPE, ? AS "
        "FLD_VAR_VALUE, ? AS tUpdateTime, ? AS FLD_JOINTYPE) AS s ON t.FLD_USERID = s.FLD_USERID AND t.FLD_VAR_NAME = "
        "s.FLD_VAR_NAME AND t.FLD_TYPE = s.FLD_TYPE WHEN MATCHED THEN UPDATE SET FLD_VAR_VALUE = s.FLD_VAR_VALUE, "
        "tUpdateTime = s.tUpdateTime, FLD_JOINTYPE = s.FLD_JOINTYPE WHEN NOT MATCHED THEN INSERT (FLD_USERID, "
        "FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE, tUpdateTime, FLD_JOINTYPE) VALUES (s.FLD_USERID, s.FLD_VAR_NAME, "
        "s.FLD_TYPE, s.FLD_VAR_VALUE, s.tUpdateTime, s.FLD_JOINTYPE); [6]",
        "COMMIT"}},
      {"ability batch", [&] {
         return Sent([&] {
           vars.WriteExAbilInfo(7, "abil");
           vars.UpdateBatchAbli(*db);
         });
       },
       {"BEGIN",
        "MERGE dbo.TBL_ITEM_EX_ABIL WITH (HOLDLOCK) AS t USING (SELECT ? AS FLD_MAKEINDEX, ? AS FLD_EX_ABIL) AS s ON "
        "t.FLD_MAKEINDEX = s.FLD_MAKEINDEX WHEN MATCHED THEN UPDATE SET FLD_EX_ABIL = s.FLD_EX_ABIL WHEN NOT MATCHED "
        "THEN INSERT (FLD_MAKEINDEX, FLD_EX_ABIL) VALUES (s.FLD_MAKEINDEX, s.FLD_EX_ABIL); [2]",
        "COMMIT"}},
      {"variable clears", [&] {
         return Sent([&] {
           // Kind 1 clears the variable for users who have a character, 2 for 'system', 3 for the
           // remaining ids without a character. The LEFT JOIN leaves s.FLD_USERID null where no
           // character matches, which is what 2 and 3 test for.
           for (int kind : {1, 2, 3}) vars.ClearVar(*db, kind, "Score");
         });
       },
       {"DELETE t FROM dbo.TBL_VAR t LEFT JOIN dbo.TBL_CHARACTER s ON s.FLD_USERID = t.FLD_USERID WHERE "
        "(s.FLD_USERID IS NOT NULL) AND t.FLD_VAR_NAME = ? [1]",
        "DELETE t FROM dbo.TBL_VAR t LEFT JOIN dbo.TBL_CHARACTER s ON s.FLD_USERID = t.FLD_USERID WHERE "
        "(t.FLD_USERID = 'system' AND s.FLD_USERID IS NULL) AND t.FLD_VAR_NAME = ? [1]",
        "DELETE t FROM dbo.TBL_VAR t LEFT JOIN dbo.TBL_CHARACTER s ON s.FLD_USERID = t.FLD_USERID WHERE "
        "(t.FLD_USERID <> 'system' AND s.FLD_USERID IS NULL) AND t.FLD_VAR_NAME = ? [1]"}},
      {"server variables", [&] { return Sent([&] { vars.LoadSysvar(*db, [](const TVarInfo&) {}); }); },
       {"SELECT FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime, FLD_JOINTYPE FROM dbo.TBL_VAR WITH(NOLOCK) "
        "WHERE FLD_USERID = ? [1]"}},
      {"player variables", [&] { return Sent([&] { vars.LoadPlayerVarList(*db, "u1", "Knight", [](const TVarInfo&) {}); }); },
       {"SELECT FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime FROM dbo.TBL_VAR WITH(NOLOCK) WHERE FLD_USERID = ? "
        "[1]"}},
      {"ranking load", [&] { return Sent([&] { vars.LoadVarFormDB(*db, "Score"); }); },
       {"SELECT t.FLD_TYPE, t.FLD_USERID, t.FLD_VAR_NAME, t.FLD_VAR_VALUE, t.tUpdateTime, s.FLD_CHARACTER FROM "
        "dbo.TBL_VAR t WITH(NOLOCK) LEFT JOIN dbo.TBL_CHARACTER s WITH(NOLOCK) ON s.FLD_USERID = t.FLD_USERID WHERE "
        "t.FLD_USERID <> ? AND ISNULL(s.FLD_CHARACTER, '') <> '' AND t.FLD_VAR_NAME = ? [2]"}},
      {"ban list load", [&] { return Sent([&] { LoadBlackList(*db, nullptr); }); },
       {"DELETE FROM dbo.Qrn_Disble_Chat WHERE nTime >= 0 AND nTime <= ? AND sTab LIKE '%*%' [1]",
        "SELECT Id, sUserId, nChannel, nTime, sTab FROM dbo.Qrn_Disble_Chat [0]",
        "SELECT Id, sAccount, sUserId, sIpAddr, nVerify, sTab FROM dbo.Qrn_Disble_List [0]",
        "DELETE FROM dbo.Qrn_Disble_List WHERE nVerify > 0 AND nVerify <= ? AND sTab LIKE '%*%' [1]"}},
      {"login ban add", [&] {
         auto* b = new TBlackInfo;
         b->sAccount = "acc";
         b->sUserId = "u1";
         return Posted(TM_ADDBLACKINFO, 0, b, 1);
       },
       {"INSERT INTO dbo.Qrn_Disble_List(sAccount, sUserId, sIpAddr, sTab, nVerify, dCreateTime) VALUES(?, ?, ?, ?, "
        "?, ?) [6]"}},
      {"login ban delete", [&] { return Posted(TM_DELBLACKINFO, 0, msg("acc", 1), 1); },
       {"DELETE FROM dbo.Qrn_Disble_List WHERE LOWER(sAccount) = LOWER(?) [1]"}},
      {"chat ban add", [&] { return Posted(TM_ADDCHATBLACKINFO, 0, msg("u1", 2, 60), 1); },
       {"INSERT INTO dbo.Qrn_Disble_Chat(sUserId, nChannel, nTime, sTab, dCreateTime) VALUES(?, ?, ?, ?, ?) [5]"}},
      {"chat ban delete", [&] { return Posted(TM_DELCHATBLACKINFO, 0, msg("u1"), 1); },
       {"DELETE FROM dbo.Qrn_Disble_Chat WHERE sUserId = ? [1]"}},
      {"chat ban update", [&] { return Posted(TM_UPCHATBLACKINFO, 0, msg("u1", 30), 1); },
       {"UPDATE dbo.Qrn_Disble_Chat SET nTime = ?, dCreateTime = ? WHERE sUserId = ? [3]"}},
      {"login ban renewal", [&] {
         auto* b = new TBlackInfo;
         b->sUserId = "u1";
         b->nType = 2;
         b->nID = 5;  // loaded from row 5; the row this server wrote for u1 goes too
         // Five entries: BEGIN, the delete by Id, the delete by the row's six values, the INSERT,
         // COMMIT. The transaction keeps the user from being left without a ban row if the INSERT
         // fails.
         return Posted(TM_ADDBLACKINFO, 0, b, 5);
       },
       {"BEGIN", "DELETE FROM dbo.Qrn_Disble_List WHERE Id = ? [1]",
        "DELETE FROM dbo.Qrn_Disble_List WHERE sAccount = ? AND sUserId = ? AND sIpAddr = ? AND sTab = ? AND nVerify = "
        "? AND dCreateTime = ? [6]",
        "INSERT INTO dbo.Qrn_Disble_List(sAccount, sUserId, sIpAddr, sTab, nVerify, dCreateTime) VALUES(?, ?, ?, ?, "
        "?, ?) [6]",
        "COMMIT"}},
      {"chat ban delete on a channel",
       [&] { return Posted(TM_DELCHATBLACKINFO, 0, msg("u1", 0, ChatBanChannelParam(2)), 1); },
       {"DELETE FROM dbo.Qrn_Disble_Chat WHERE sUserId = ? AND (nChannel & 255) = ? [2]"}},
      {"chat ban update on a channel",
       [&] { return Posted(TM_UPCHATBLACKINFO, 0, msg("u1", 30, ChatBanChannelParam(0)), 1); },
       {"UPDATE dbo.Qrn_Disble_Chat SET nTime = ?, dCreateTime = ? WHERE sUserId = ? AND (nChannel & 255) = ? [4]"}},
      {"settings row", [&] {
         return Sent([&] {
           std::optional<TConfigRow> row;
           ReadConfigRow(db->Dialect(), run, row);
         });
       },
       {"SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? [1]",
        "SELECT TOP 1 StartTime, kuafuinfo, FLD_SVRSTATE FROM dbo.TBL_CONFIG WITH(NOLOCK) [0]"}},
      // (The rebirth ranking names FLD_RELEVEL once in its order.)
      {"ranking lists", [&] {
         return Sent([&] {
           TSortResults res;
           TIniSortHooks h;
           // The definition with "Kills" leads to the statement joined to TBL_VAR, though that one
           // comes second in the golden list: statements are not sent in the order of the
           // definitions.
           h.defs = [] { return std::vector<TSortDef>{{1, 21, 3, "Kills"}, {2, 13, 1, ""}}; };
           // Bound to FLD_LEVEL >= ? in both statements. The filter case below passes 0 and its
           // statement has no such condition.
           h.lowLevel = [] { return 10; };
           // A variable is stored as text. TRY_CAST gives null for one that is not a number, where
           // CAST would fail the whole query, and null sorts last in descending order.
           IniSort(*db, h, res);
         });
       },
       {"SELECT TOP 100 A.FLD_USERID, A.FLD_CHARACTER, A.FLD_SEX, A.FLD_JOB, A.FLD_LEVEL AS iLevel, A.FLD_RELEVEL AS "
        "iReValue, A.FLD_RELEVEL AS iValue FROM dbo.TBL_HERO A WITH(NOLOCK) WHERE A.FLD_DELETED = 0 AND A.FLD_LEVEL >= "
        "? ORDER BY A.FLD_RELEVEL DESC, A.FLD_LEVEL DESC, A.FLD_EXP DESC, A.FLD_USERID DESC [1]",
        "SELECT TOP 100 A.FLD_USERID, A.FLD_CHARACTER, A.FLD_SEX, A.FLD_JOB, A.FLD_LEVEL AS iLevel, A.FLD_RELEVEL AS "
        "iReValue, TRY_CAST(B.FLD_VAR_VALUE AS BIGINT) AS iValue FROM dbo.TBL_CHARACTER A WITH(NOLOCK) JOIN "
        "dbo.TBL_VAR B WITH(NOLOCK) ON B.FLD_USERID = A.FLD_USERID AND B.FLD_VAR_NAME = ? WHERE A.FLD_DELETED = 0 AND "
        "A.FLD_JOB = ? AND A.FLD_LEVEL >= ? ORDER BY TRY_CAST(B.FLD_VAR_VALUE AS BIGINT) DESC, A.FLD_RELEVEL DESC, "
        "A.FLD_LEVEL DESC, A.FLD_EXP DESC, A.FLD_USERID DESC [3]"}},
      {"ranking filter", [&] {
         std::string sql;
         std::vector<TSqlValue> params;
         // Nothing is sent here: the text is built and put into the recorder's form by hand. One
         // job and two excluded users make the three bound values.
         IniSortStatement(db->Dialect(), {1, 10, 2, ""}, {"u1", "u2"}, 0, 0, sql, params);
         return std::vector<std::string>{sql + " [" + std::to_string(params.size()) + "]"};
       },
       {"SELECT TOP 100 A.FLD_USERID, A.FLD_CHARACTER, A.FLD_SEX, A.FLD_JOB, A.FLD_LEVEL AS iLevel, A.FLD_RELEVEL AS "
        "iReValue, A.FLD_LEVEL AS iValue FROM dbo.TBL_HERO A WITH(NOLOCK) WHERE A.FLD_DELETED = 0 AND A.FLD_JOB = ? AND "
        "A.FLD_HEROMASTERUSERID NOT IN (?, ?) ORDER BY A.FLD_RELEVEL DESC, A.FLD_LEVEL DESC, A.FLD_EXP DESC, "
        "A.FLD_USERID DESC [3]"}},
      {"merged server ids", [&] { return Sent([&] { LoadMergeServeID(db->Dialect(), run, rt); }); },
       {"SELECT DISTINCT FLD_SERVERID AS MergeServeID FROM dbo.TBL_CHARACTER [0]"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = c.op();
    // EXPECT, not ASSERT, so one changed statement does not hide the others; the printed list
    // shows the new text whole.
    EXPECT_EQ(got, c.golden) << c.what << ":\n" << ::testing::PrintToString(got);
  }
}

}  // namespace
}  // namespace quarn
