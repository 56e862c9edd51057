// The T-SQL the trading worker and the account change send to the
// operator's SQL Server, as text: a recording connection with the SQL
// Server dialect stands in for the driver, and every statement is compared
// with the golden list (values are bound, never in the text).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/DbStartWait.h"
#include "database/worker/DbThread.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/ChangeAccount.h"
#include "services/trading/WendrixSaleOps.h"
#include "services/trading/WendrixSellDbThread.h"
#include "services/trading/WendrixSellList.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

// Every statement Ok with one changed row; the money column answers an
// 800-byte row with a balance in slot 2.
class TradingSqlRecorder final : public ISqlConnection {
 public:
  // The list is shared, not owned: the connection belongs to the worker that asked for it, while
  // the test keeps its own reference and can still read the statements once the worker has dropped
  // the connection.
  explicit TradingSqlRecorder(std::shared_ptr<std::vector<std::string>> seen) : m_seen(std::move(seen)) {}
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  const TSqlDialect& Dialect() const override { return m_dialect; }
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    // Only the number of bound values is kept, as a suffix such as " [2]"; the values are not. A
    // golden line therefore catches a lost or extra parameter, but not two parameters bound in the
    // wrong order.
    Note(std::string(sql) + " [" + std::to_string(params.size()) + "]");
    // Callers may pass null when they do not need the count. One changed row makes a guarded write
    // look like it took effect, for example the insert with WHERE NOT EXISTS.
    if (changed) *changed = 1;
    // Once a sale row is written, the order's open row answers: on sale.
    if (sql.find("INSERT INTO dbo.TBL_WENDRIX_SELL ") == 0) m_sold = true;
    // The trailing space in the table name matters here and in the insert test above: without it
    // TBL_WENDRIX_SELLITEM would match too. The same query on tlog_wendrix_sell does not match, so
    // the log looks empty. Later updates and deletes do not clear m_sold, so the row stays in
    // state 1 even after the test has unlocked the money or moved the sale to the log.
    if (onRow && m_sold && sql.find("SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE") == 0 &&
        sql.find("dbo.TBL_WENDRIX_SELL ") != std::string_view::npos) {
      TSqlRow r;
      // The values follow the column order of the SELECT: user "s", no buyer, FLD_STATE 1,
      // FLD_DECSTATE 1, no pay order. The "s" is the seller id used by the money messages in the
      // first test, so keep the two in step.
      r.cols = {std::string("s"), std::string(), std::int64_t{1}, std::int64_t{1}, std::string()};
      onRow(r);
    }
    // The prefix ends in FROM, so it matches the plain balance query and not the SUM(FLD_MONEY)
    // one, which gets no row.
    if (onRow && sql.find("SELECT FLD_MONEY FROM") == 0) {
      std::string money(800, '\0');
      // Slot 2 starts at byte 8 because a slot is four bytes wide (2 * 4). Setting the low byte
      // and leaving the other three zero gives a little-endian 100.
      money[8] = 100;
      TSqlRow r;
      r.cols.push_back(TSqlBytes{money});
      onRow(r);
    }
    // Any statement not matched above also succeeds, but without calling onRow, so the caller sees
    // an empty result.
    return TSqlStatus::Ok;
  }
  // Transaction calls go into the same list as the SQL, so the golden lists also fix which
  // statements lie between BEGIN and COMMIT. A rollback would show up as an extra entry and fail
  // the comparison.
  TSqlStatus Begin() override { return Note("BEGIN"); }
  TSqlStatus Commit() override { return Note("COMMIT"); }
  TSqlStatus Rollback() override { return Note("ROLLBACK"); }
  const std::string& LastError() const override { return m_err; }

 private:
  TSqlStatus Note(std::string s) {
    // Statements are noted while a worker runs, under this lock. The tests read the list without
    // it, which is why they do so only after Stop.
    std::lock_guard<std::mutex> g(m_mu);
    m_seen->push_back(std::move(s));
    return TSqlStatus::Ok;
  }
  std::mutex m_mu;
  std::shared_ptr<std::vector<std::string>> m_seen;
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  bool m_sold = false;
  std::string m_err;
};

// Eleven columns, spelled out here so that a change to the service's own list fails the
// comparison. Adjacent literals are joined, so the space after the last comma of a line is part of
// the expected text.
constexpr const char* kGoldenSellCols =
    "FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, "
    "FLD_DECSTATE, FLD_GETSTATE, FLD_STATUS";
// The sell columns plus FLD_PAYORDER just before FLD_STATUS, twelve in all. The golden copy into
// the log names this list twice, as target and as source, so the columns pair up by position.
constexpr const char* kGoldenLogCols =
    "FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, "
    "FLD_DECSTATE, FLD_GETSTATE, FLD_PAYORDER, FLD_STATUS";

// Posts one message of each money kind, in the order a sale would go through them, and compares
// everything sent as one flat list. Moving a PostMsg call moves its block in the golden list.
TEST(TradingSqlGolden, TheWorkersStatementsOnSqlServer) {
  auto seen = std::make_shared<std::vector<std::string>>();
  TWendrix_SellList list;
  TWendrixSellDbThread::TOptions o;
  o.connect = [seen] { return std::make_unique<TradingSqlRecorder>(seen); };
  // Reports are dropped: the message is freed when the lambda's parameter goes out of scope.
  o.report = [](std::unique_ptr<TPostMsg>) {};
  // The worker gets a plain pointer, so the list must outlive it. Being declared before the
  // worker, it is destroyed after it.
  o.sellList = &list;
  TWendrixSellDbThread w(std::move(o));
  w.StartRun();
  ASSERT_TRUE(w.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(w.DBConnect());
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOADQUESTID));
  // The raw pointer is handed over with PostMsg and is not freed here, so all fields must be set
  // before the call.
  auto* lock = new TThreadWendrixMsg;
  lock->sParam = "o";
  lock->sParam2 = "s";
  lock->nParam = 10;
  // The same number as the slot the recorder fills with 100; the other slots of the money row are
  // zero.
  lock->nParam1 = 2;
  lock->nParam4 = 5;
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOCKMONEY), 0, lock);
  auto* unlock = new TThreadWendrixMsg;
  unlock->sParam = "o";
  unlock->sParam2 = "s";
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UNLOCKMONEY), 0, unlock);
  auto* give = new TThreadWendrixMsg;
  give->sParam = "o";
  give->sParam2 = "s";
  give->sParam3 = "b";
  give->sParam4 = "p";
  give->nParam2 = 1;
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_GiveMONEY), 0, give);
  auto* upd = new TThreadWendrixMsg;
  // The order and the user swap places here: the messages above carry the order "o" in sParam and
  // the user "s" in sParam2.
  upd->sParam = "s";
  upd->sParam2 = "o";
  upd->sParam3 = "b";
  upd->nParam = 4;
  upd->nParam1 = 1;
  upd->nParam2 = 1;
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, upd);
  // Stop has to come before the comparison: the golden list includes the statements of the last
  // message posted, and the list is read without a lock.
  w.Stop();
  // Made std::string so that the pieces below can be joined with +; two character pointers cannot
  // be added.
  const std::string sell = kGoldenSellCols, log = kGoldenLogCols;
  // The guarded insert binds 12 values: eleven columns plus the order for the NOT EXISTS check. A
  // finished sale is updated, copied to the log and deleted inside one transaction; the copy must
  // precede the delete because it reads the very row the delete removes.
  const std::vector<std::string> want = {
      "SELECT questid, questStatus FROM dbo.TBL_QUESTINFO WITH(NOLOCK) [0]",
      "SELECT FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_STATE, FLD_DECSTATE, FLD_GETSTATE "
      "FROM dbo.TBL_WENDRIX_SELL WITH(NOLOCK) WHERE FLD_STATE IN (0, 1, 2, 3) ORDER BY FLD_CREATEDATE [0]",
      "INSERT INTO dbo.TBL_QUESTINFO (questid, questStatus, questMsg, questdate) VALUES (?, ?, ?, ?) [4]",
      "UPDATE dbo.TBL_QUESTINFO SET questStatus = ?, questMsg = ? WHERE questid = ? [3]",
      "SELECT FLD_USERID FROM dbo.TBL_WENDRIX_SELL WITH(NOLOCK) WHERE FLD_PAYORDER = ? AND FLD_STATE IN (3, 4) "
      "UNION ALL SELECT FLD_USERID FROM dbo.tlog_wendrix_sell WITH(NOLOCK) WHERE FLD_PAYORDER = ? AND FLD_STATE IN "
      "(3, 4) [2]",
      "SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE, FLD_DECSTATE, FLD_PAYORDER FROM dbo.TBL_WENDRIX_SELL WHERE "
      "FLD_ORDER = ? ORDER BY FLD_CREATEDATE, FLD_UPDATEEDATE [1]",
      "SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE, FLD_DECSTATE, FLD_PAYORDER FROM dbo.tlog_wendrix_sell WHERE "
      "FLD_ORDER = ? ORDER BY FLD_UPDATEEDATE DESC, FLD_CREATEDATE DESC [1]",
      "SELECT FLD_MONEY FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]",
      "SELECT SUM(FLD_MONEY) FROM dbo.TBL_WENDRIX_SELL WITH(NOLOCK) WHERE FLD_STATE = 1 AND FLD_MONEYID = ? AND "
      "FLD_USERID = ? [2]",
      // One open sale per order between servers: the check holds its locks
      // until the insert is committed.
      "BEGIN",
      "INSERT INTO dbo.TBL_WENDRIX_SELL (" + sell +
          ") SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM dbo.TBL_WENDRIX_SELL WITH "
          "(UPDLOCK, HOLDLOCK) WHERE FLD_ORDER = ?) [12]",
      "COMMIT",
      "UPDATE dbo.TBL_QUESTINFO SET questStatus = ?, questMsg = ? WHERE questid = ? [3]",
      "SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE, FLD_DECSTATE, FLD_PAYORDER FROM dbo.TBL_WENDRIX_SELL WHERE "
      "FLD_ORDER = ? ORDER BY FLD_CREATEDATE, FLD_UPDATEEDATE [1]",
      "UPDATE dbo.TBL_WENDRIX_SELL SET FLD_STATE = ?, FLD_UPDATEEDATE = ? WHERE FLD_USERID = ? AND FLD_ORDER = ? AND "
      "FLD_STATE <> 4 [4]",
      "SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE, FLD_DECSTATE, FLD_PAYORDER FROM dbo.TBL_WENDRIX_SELL WHERE "
      "FLD_ORDER = ? ORDER BY FLD_CREATEDATE, FLD_UPDATEEDATE [1]",
      "BEGIN",
      "UPDATE dbo.TBL_WENDRIX_SELL SET FLD_STATUS = 3, FLD_STATE = ?, FLD_GETSTATE = ?, FLD_UPDATEEDATE = ?, "
      "FLD_BUYUSERID = ?, FLD_PAYORDER = ? WHERE FLD_USERID = ? AND FLD_ORDER = ? AND (FLD_STATE = 1 OR (FLD_STATE "
      "= 0 AND COALESCE(FLD_BUYUSERID, '') = '')) [7]",
      "INSERT INTO dbo.tlog_wendrix_sell (" + log + ") SELECT " + log + " FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "DELETE FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "COMMIT",
      "BEGIN",
      "UPDATE dbo.TBL_WENDRIX_SELL SET FLD_STATE = ?, FLD_UPDATEEDATE = ?, FLD_BUYUSERID = ?, FLD_DECSTATE = ?, "
      "FLD_GETSTATE = ? WHERE FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE <> 4 [7]",
      "INSERT INTO dbo.tlog_wendrix_sell (" + log + ") SELECT " + log + " FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "DELETE FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "COMMIT",
  };
  // Compares length, order and exact text, so one added statement or a changed space fails the
  // test.
  EXPECT_EQ(*seen, want);
}

// The character sales, the player requests and the item sales.
TEST(TradingSqlGolden, TheCharacterItemAndPlayerStatementsOnSqlServer) {
  auto seen = std::make_shared<std::vector<std::string>>();
  TWendrix_SellList list;
  TWendrixSellDbThread::TOptions o;
  o.connect = [seen] { return std::make_unique<TradingSqlRecorder>(seen); };
  o.report = [](std::unique_ptr<TPostMsg>) {};
  o.sellList = &list;
  TWendrixSellDbThread w(std::move(o));
  TWendrixSaleHooks h;
  auto show = std::make_shared<TWendrixShowMoney>();
  show->keys = {"2", "GOLDX"};
  // Both key lists hold two entries. The last golden statement has two placeholders in its IN
  // list, and with the user id that makes [3], so changing the number of keys can change that
  // text.
  show->varKeys = {"GOLDX", "Y"};
  h.showMoney = [show] { return show; };
  h.sendMail = [](const std::string&, const std::string&, const std::string&) { return true; };
  // The sale handlers and their hooks are put in place before the thread starts, so no message can
  // arrive ahead of them.
  InstallWendrixSaleOps(w, std::move(h));
  w.StartRun();
  ASSERT_TRUE(w.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(w.DBConnect());
  auto rec = [&](std::int32_t ident, const TThreadWendrixMsg& m) {
    // Posts a fresh copy, so the caller can change its local record and send it again without
    // touching a message already queued.
    w.PostMsg(static_cast<std::uint32_t>(ident), 0, new TThreadWendrixMsg(m));
  };
  TThreadWendrixMsg lock;
  lock.sParam2 = "c";
  lock.sParam3 = "o";
  lock.nParam = 1;
  rec(TM_WENDRIX_LOCKHUM, lock);
  // Same character and order again, with only nParam changed from 1 to 0.
  lock.nParam = 0;
  rec(TM_WENDRIX_LOCKHUM, lock);
  TThreadWendrixMsg change;
  change.sParam = "s";
  change.sParam1 = "b";
  change.sParam2 = "c";
  change.sParam3 = "o";
  change.sParam5 = "7";
  // Two entries split by a semicolon; the golden list answers them with one read of FLD_UVAR and
  // one read of TBL_VAR by name.
  change.sParam7 = "U:1;T:x";
  rec(TM_WENDRIX_CHANGEHUM, change);
  TThreadWendrixMsg item;
  item.nParam = 1;
  item.sParam = "9";
  item.sParam2 = "s";
  item.sParam7 = "[{}]";
  rec(TM_WENDRIX_SELLWENDRIXITEMS, item);
  // The other fields stay from the first item message. With 1 the list shows a plain insert of the
  // item sale; with 3 it shows the delivery to a buyer.
  item.nParam = 3;
  item.sParam3 = "b";
  rec(TM_WENDRIX_SELLWENDRIXITEMS, item);
  auto* visit = new TThreadMsg;
  visit->sParam = "c";
  w.PostMsg(static_cast<std::uint32_t>(TM_CHECKCANVISIT), 1, visit);
  // The recorder has no row for this character query, yet the TBL_VAR read still follows it in the
  // golden list.
  auto* view = new TThreadMsg;
  view->sParam = "c";
  w.PostMsg(static_cast<std::uint32_t>(TM_QUERYUSERAllInfo), 1, view);
  w.Stop();
  const std::string sell = kGoldenSellCols, log = kGoldenLogCols;
  // In the lock update, SQL reads the old column values on the right side of SET, so the CASE
  // tests the lock as it was before this statement. An unlocked character gets FLD_REALACCOUNT
  // from FLD_ACCOUNT; one already locked with a real account keeps it, so locking twice does not
  // overwrite the saved account.
  const std::vector<std::string> want = {
      "SELECT FLD_USERID FROM dbo.TBL_WENDRIX_SELL WITH(NOLOCK) WHERE FLD_PAYORDER = ? AND FLD_STATE IN "
      "(3, 4) UNION ALL SELECT FLD_USERID FROM dbo.tlog_wendrix_sell WITH(NOLOCK) WHERE FLD_PAYORDER = "
      "? AND FLD_STATE IN (3, 4) [2]",
      "UPDATE dbo.TBL_CHARACTER SET FLD_LOCKHUM = 1, FLD_LOCKDATE = ?, FLD_REALACCOUNT = CASE WHEN FLD_LOCKHUM = 1 "
      "AND COALESCE(FLD_REALACCOUNT, '') <> '' THEN FLD_REALACCOUNT ELSE FLD_ACCOUNT END WHERE FLD_USERID = ? [2]",
      "SELECT FLD_ORDER FROM dbo.TBL_WENDRIX_SELL WHERE FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE <> 4 [2]",
      "INSERT INTO dbo.TBL_WENDRIX_SELL (" + sell + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) [11]",
      "SELECT FLD_USERID FROM dbo.TBL_WENDRIX_SELL WITH(NOLOCK) WHERE FLD_PAYORDER = ? AND FLD_STATE IN "
      "(3, 4) UNION ALL SELECT FLD_USERID FROM dbo.tlog_wendrix_sell WITH(NOLOCK) WHERE FLD_PAYORDER = "
      "? AND FLD_STATE IN (3, 4) [2]",
      "SELECT FLD_REALACCOUNT FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? AND FLD_LOCKHUM "
      "= 1 [1]",
      "SELECT FLD_ACCOUNT FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? AND FLD_LOCKHUM = 0 [1]",
      "UPDATE dbo.TBL_CHARACTER SET FLD_SERVERID = ?, FLD_ACCOUNT = ?, FLD_DELETED = 0, FLD_LOCKHUM = "
      "?, FLD_STORAGEPWD = '', FLD_ISBUYCHAR = 1, FLD_REALACCOUNT = '' WHERE FLD_LOCKHUM > 0 AND "
      "FLD_REALACCOUNT = ? AND FLD_USERID = ? [5]",
      "SELECT FLD_UVAR FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID = ? [1]",
      "SELECT FLD_VAR_VALUE FROM dbo.TBL_VAR WITH(NOLOCK) WHERE FLD_USERID = ? AND FLD_VAR_NAME = ? [2]",
      "UPDATE dbo.TBL_WENDRIX_SELL SET FLD_STATUS = 3 WHERE FLD_USERID = ? AND FLD_ORDER = ? [2]",
      "BEGIN",
      "UPDATE dbo.TBL_WENDRIX_SELL SET FLD_STATE = ?, FLD_UPDATEEDATE = ?, FLD_BUYUSERID = ? WHERE "
      "FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE <> 4 [5]",
      "INSERT INTO dbo.tlog_wendrix_sell (" + log + ") SELECT " + log + " FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "DELETE FROM dbo.TBL_WENDRIX_SELL WHERE FLD_ORDER = ? [1]",
      "COMMIT",
      "INSERT INTO dbo.TBL_WENDRIX_SELLITEM (FLD_ORDER, FLD_USERID, FLD_BUYUSERID, FLD_CREATEDATE, "
      "FLD_UPDATEEDATE, FLD_STATE, FLD_ITEMINFO) VALUES (?, ?, ?, ?, ?, ?, ?) [7]",
      // The delivery's row and its mail in one transaction.
      "BEGIN",
      "UPDATE dbo.TBL_WENDRIX_SELLITEM SET FLD_STATE = ?, FLD_BUYUSERID = ?, FLD_UPDATEEDATE = ? WHERE "
      "FLD_ORDER = ? AND FLD_STATE IN (0, 1) [4]",
      "SELECT COUNT(*) FROM dbo.Tbl_Mail WHERE UserID = ? [1]",
      "INSERT INTO dbo.Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, "
      "Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0) [8]",
      "COMMIT",
      "SELECT FLD_USERID, FLD_ACCOUNT, FLD_LOCKHUM FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_USERID "
      "= ? [1]",
      "SELECT FLD_USERID, FLD_CHARACTER, FLD_MAPNAME, FLD_CX, FLD_CY, FLD_DIR, FLD_HAIR, FLD_SEX, "
      "FLD_JOB, FLD_HAIRCOLOR, FLD_LEVEL, FLD_HP, FLD_MP, FLD_EXP, FLD_StatusTimeArr, FLD_HOMEMAP, "
      "FLD_HOMEX, FLD_HOMEY, FLD_BONUS_DC, FLD_BONUS_MC, FLD_BONUS_SC, FLD_BONUS_AC, FLD_BONUS_MAC, "
      "FLD_BONUS_HP, FLD_BONUS_MP, FLD_BONUS_HIT, FLD_BONUS_SPEED, FLD_BONUS_X2, FLD_BONUSPOINT, "
      "FLD_RELEVEL, FLD_MASTERNAME, FLD_MASTER, FLD_DEARNAME, FLD_STORAGEPWD, FLD_PAYMENTPOINT, "
      "FLD_PKPOINT, FLD_ALLOWGROUP, FLD_BTF9, FLD_ATTACKMODE, FLD_INCHEALTH, FLD_INCSPELL, "
      "FLD_INCHEALING, FLD_FIGHTZONEDIE, FLD_ACCOUNT, FLD_LOCKLOGON, FLD_HUNGRYSTATE, "
      "FLD_ALLOWGUILDRECALL, FLD_GROUPRECALLTIME, FLD_UPDATEDATETIME, FLD_ALLOWGROUPRECALL, FLD_EE, "
      "FLD_QUESTUNITOPEN, FLD_QUESTUNIT, FLD_QUESTFLAG, FLD_MONEY, FLD_SYSVAR, FLD_UVAR, FLD_SDKID, "
      "FLD_MARRYCOUNT, FLD_OFFLINE_TIME, FLD_SUCKDAMAGECOUNT, FLD_SUCKDAMAGEBILI, FLD_SUCKDAMAGERATE, "
      "FLD_QUAVITEMBOXOPENED, FLD_HERONAME, FLD_HEROUSERID, FLD_appendstring FROM dbo.TBL_CHARACTER "
      "WITH(NOLOCK) WHERE FLD_USERID = ? [1]",
      "SELECT FLD_VAR_NAME, FLD_VAR_VALUE FROM dbo.TBL_VAR WITH(NOLOCK) WHERE FLD_USERID = ? AND "
      "FLD_VAR_NAME IN (?, ?) [3]",
  };
  EXPECT_EQ(*seen, want);
}

// Runs the account change on a plain TDbThread and checks both results: the single UPDATE, and the
// text passed to the callback.
TEST(TradingSqlGolden, TheAccountChangeOnSqlServer) {
  auto seen = std::make_shared<std::vector<std::string>>();
  TDbThread::TOptions o;
  o.connect = [seen] { return std::make_unique<TradingSqlRecorder>(seen); };
  TDbThread db(std::move(o));
  std::vector<std::string> told;
  std::mutex toldMu;
  InstallChangeAccount(db, {[&](const std::string& text) {
    // The callback may run on the database thread, so the push is locked; the check at the end
    // needs no lock because it follows Stop.
    std::lock_guard<std::mutex> g(toldMu);
    told.push_back(text);
  }});
  db.StartRun();
  ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db.DBConnect());
  auto* r = new TThreadMsgEx;
  r->sUserId = "u1";
  r->sParam = "acc2";
  db.PostMsg(static_cast<std::uint32_t>(TM_CHANGEACCOUNT), 0, r);
  db.Stop();
  // The two bound values are the new account and the user id. No BEGIN or COMMIT is expected
  // around the single statement.
  EXPECT_EQ(*seen, (std::vector<std::string>{"UPDATE dbo.TBL_CHARACTER SET FLD_ACCOUNT = ? WHERE FLD_USERID = ? [2]"}));
  // The user id and the new account joined by "&": "u1" and "acc2" give "u1&acc2", told exactly
  // once.
  EXPECT_EQ(told, (std::vector<std::string>{"u1&acc2"}));
}

}  // namespace
}  // namespace quarn::test
