// The T-SQL the mail and list operations send to the operator's SQL
// Server: a recording connection with the SQL Server dialect stands in for
// the driver and every statement is compared with the golden table (values
// are bound, never in the text).
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/DbStartWait.h"
#include "database/worker/DbThread.h"
#include "social/lists/ListStore.h"
#include "social/mail/MailMoves.h"
#include "social/mail/MailStore.h"
#include "social/market/PaimaiStore.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"

namespace quarn {
namespace {

// Turns each statement and each transaction call into one line of a shared list, in the order they
// come, so a test can compare both wording and sequence. It answers Ok throughout and feeds back
// canned rows, which is what carries the store code past its first query to the statements that
// depend on a result.
class SocialSqlRecorder final : public ISqlConnection {
 public:
  // `noRows`: statements (by their first words) answered without rows.
  explicit SocialSqlRecorder(std::shared_ptr<std::vector<std::string>> seen, std::string noRows = {})
      : m_seen(std::move(seen)), m_noRows(std::move(noRows)) {}
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  // The dialect decides the form of the SQL the stores build, so the TOP, NOLOCK and dbo. parts of
  // the golden texts rest on this value.
  const TSqlDialect& Dialect() const override { return m_dialect; }
  // Records first and answers second, so a statement is listed even when it gets no row back.
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    std::lock_guard<std::mutex> g(m_mu);
    // The bracket holds the number of bound values: a query with one parameter ends in " [1]". A
    // mismatch between placeholders and bindings thus shows up without the values themselves being
    // recorded.
    std::string line = std::string(sql) + " [" + std::to_string(params.size()) + "]";
    // Only non-empty byte values add their size, as in " <256 bytes>"; text, numbers and empty
    // blobs leave no mark.
    for (const TSqlValue& v : params)
      if (const auto* b = std::get_if<TSqlBytes>(&v); b && !b->data.empty())
        line += " <" + std::to_string(b->data.size()) + " bytes>";
    m_seen->push_back(std::move(line));
    // Reports one changed row for each statement, so callers that look at the count see a hit.
    if (changed) *changed = 1;
    // The emptiness of m_noRows is tested separately because an empty prefix would match the start
    // of any statement and suppress all rows.
    if (onRow && !(!m_noRows.empty() && sql.substr(0, m_noRows.size()) == m_noRows)) {  // one row of plausible values
      TSqlRow r;
      // Nine columns, as many as the widest mail query selects. The first three suit the take-all
      // query, which reads Id, Item and Type; the other queries take the same values whatever
      // their columns are.
      for (const char* v : {"1", "[{\"Index\":30}]", "2", "t", "m", "[]", "2026-01-01", "0", "0"}) r.cols.push_back(SqlText(v));
      // A count needs a single number. With 1000 mails reported, the mail steps expect a DELETE of
      // one old row ahead of the INSERT.
      if (sql.find("COUNT(*)") != std::string_view::npos) r.cols = {SqlInt(1000)};
      onRow(r);
    }
    return TSqlStatus::Ok;
  }
  TSqlStatus Begin() override { return Note("BEGIN"); }
  TSqlStatus Commit() override { return Note("COMMIT"); }
  TSqlStatus Rollback() override { return Note("ROLLBACK"); }
  const std::string& LastError() const override { return m_err; }

 private:
  // Transaction calls are noted as bare words without a bracket, so "BEGIN" and "COMMIT" in the
  // golden lists show which statements lie between them.
  TSqlStatus Note(const char* what) {
    std::lock_guard<std::mutex> g(m_mu);
    m_seen->push_back(what);
    return TSqlStatus::Ok;
  }
  std::shared_ptr<std::vector<std::string>> m_seen;
  std::string m_noRows;
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  std::string m_err;
  std::mutex m_mu;
};

TEST(SocialSqlGolden, MailAndListStatementsAsSqlServerGetsThem) {
  // Shared ownership, because the recorder is created later by the connect factory and belongs to
  // the database thread, while the test goes on reading the list.
  auto seen = std::make_shared<std::vector<std::string>>();
  TDbThread::TOptions o;
  o.connect = [seen] { return std::make_unique<SocialSqlRecorder>(seen); };
  TDbThread db(std::move(o));
  db.StartRun();
  // The connection must be up before the first step. Anything recorded while starting is dropped
  // by the clear() in the loop.
  ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db.DBConnect());
  TMailStoreHooks h;
  // The hooks merely report success; what would be sent to a player is not checked here, only the
  // SQL.
  h.send = [](const std::string&, std::int32_t, std::int64_t, std::int64_t, const std::string&) { return true; };
  h.queue = [](const std::string&, std::int32_t, std::int64_t, std::int64_t, const std::string&,
               const std::string&, std::int32_t) { return true; };
  const TMailRequest r{"u1", "Name", 5};
  // One operation with the exact lines it must produce; the name appears in the failure trace.
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> sql;
  };
  // Each step is compared on its own, so their order does not matter. The texts also pin rules
  // worth keeping: both the trimming DELETE and the single delete spare a mail with a non-empty
  // Item that has not been received, and the read, delete and take statements carry the UserID,
  // except the ReadFlag update that follows the read query.
  const std::vector<Step> steps = {
      {"add by name",
       [&] { MailStoreAdd(db, TMailInfo{1, "#Ann", "s", "t", "m", "[]"}); },
       {"SELECT FLD_USERID FROM dbo.TBL_CHARACTER WITH(NOLOCK) WHERE FLD_CHARACTER = ? [1]", "BEGIN",
        "SELECT COUNT(*) FROM dbo.Tbl_Mail WHERE UserID = ? [1]",
        "DELETE FROM dbo.Tbl_Mail WHERE Id IN (SELECT TOP 1 Id FROM dbo.Tbl_Mail WHERE UserID = ? AND Type < ? AND "
        "NOT (RecvFlag = 0 AND Item <> '') ORDER BY Id) [2]",
        "INSERT INTO dbo.Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, "
        "Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0) [8]",
        "COMMIT"}},
      {"a move's mail",
       [&] {
         // Unlike the mail added by name, this one goes to a user id and needs no character
         // lookup. There is no BEGIN or COMMIT either, so the transaction is left to the caller,
         // and the last query fetches the identity of the new row.
         TMoveStep step;
         MailMoveWrite(db, TMailInfo{1, "u2", "s", "t", "m", "[]"}, step);
       },
       {"SELECT COUNT(*) FROM dbo.Tbl_Mail WHERE UserID = ? [1]",
        "DELETE FROM dbo.Tbl_Mail WHERE Id IN (SELECT TOP 1 Id FROM dbo.Tbl_Mail WHERE UserID = ? AND Type < ? AND "
        "NOT (RecvFlag = 0 AND Item <> '') ORDER BY Id) [2]",
        "INSERT INTO dbo.Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, "
        "Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0) [8]",
        "SELECT CAST(@@IDENTITY AS BIGINT) [0]"}},
      {"list",
       [&] { MailStoreQuery(db, h, r, false); },
       {"SELECT TOP 100 Id, Type, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag FROM dbo.Tbl_Mail "
        "WITH(NOLOCK) WHERE UserID = ? AND Deleted = 0 ORDER BY dCreateTime DESC, Id DESC [1]"}},
      {"read",
       [&] { MailStoreRead(db, h, r); },
       {"SELECT Type, Lable FROM dbo.Tbl_Mail WHERE Id = ? AND UserID = ? AND ReadFlag = 0 [2]",
        "UPDATE dbo.Tbl_Mail SET ReadFlag = 1 WHERE Id = ? AND ReadFlag = 0 [1]"}},
      {"delete",
       [&] { MailStoreDel(db, r); },
       {"UPDATE dbo.Tbl_Mail SET Deleted = 1, dDeleteTime = ? WHERE Id = ? AND UserID = ? AND (Item = '' OR "
        "RecvFlag = 1) [3]"}},
      {"take all",
       [&] { MailStoreTakeAll(db, h, r); },
       {"UPDATE dbo.Tbl_Mail SET ReadFlag = 1 WHERE ReadFlag = 0 AND UserID = ? AND Deleted = 0 AND Item = '' [1]",
        "SELECT TOP 100 Id, Item, Type FROM dbo.Tbl_Mail WHERE RecvFlag = 0 AND UserID = ? AND Deleted = 0 AND Item "
        "<> '' ORDER BY dCreateTime DESC, Id DESC [1]"}},
      {"take one",
       [&] { MailStoreTakeOne(db, h, r); },
       {"SELECT Item, Type, Lable FROM dbo.Tbl_Mail WHERE Id = ? AND UserID = ? AND RecvFlag = 0 AND Deleted = 0 AND "
        "Item <> '' [2]"}},
      {"mark taken",
       [&] {
         // The condition RecvFlag = 0 in the expected UPDATE makes the mark a one-time change: a
         // second attempt on the same mail would match no row, and `changed` is how the caller can
         // tell.
         std::int64_t changed = 0;
         MailStoreMarkTaken(db, 5, "u1", changed);
       },
       {"UPDATE dbo.Tbl_Mail SET ReadFlag = 1, RecvFlag = 1, dRecvTime = ? WHERE Id = ? AND UserID = ? AND RecvFlag = 0 "
        "[3]"}},
      {"delete all",
       [&] { MailStoreDelAll(db, h, r); },
       {"UPDATE dbo.Tbl_Mail SET Deleted = 1, dDeleteTime = ? WHERE UserID = ? AND ReadFlag = 1 AND RecvFlag = 1 "
        "AND Deleted = 0 [2]"}},
      {"friend rows",
       [&] {
         // The same row type serves all list kinds, but the columns differ: a friend insert binds
         // three values including the job, a revenge insert only the two ids. Loading joins the
         // character table for the name and level.
         SocialListAdd(db, {TSocialListKind::Friend, {"u1", "u2", "", "战士", 0}});
         SocialListDel(db, {TSocialListKind::Black, {"u1", "u2", "", "", 0}});
         SocialListAdd(db, {TSocialListKind::Revenge, {"u1", "u2", "", "", 0}});
         std::vector<TSocialListRow> rows;
         SocialListLoad(db, TSocialListKind::Friend, "u1", rows);
       },
       {"INSERT INTO dbo.TBL_FRIEND (FLD_USERID, FLD_FUSERID, FLD_JOB) VALUES (?, ?, ?) [3]",
        "DELETE FROM dbo.TBL_BLACK WHERE FLD_USERID = ? AND FLD_BUSERID = ? [2]",
        "INSERT INTO dbo.TBL_Revenge (FLD_USERID, FLD_FUSERID) VALUES (?, ?) [2]",
        "SELECT a.FLD_USERID, a.FLD_FUSERID, a.FLD_JOB, b.FLD_CHARACTER, b.FLD_LEVEL FROM dbo.TBL_FRIEND a "
        "WITH(NOLOCK) JOIN dbo.TBL_CHARACTER b WITH(NOLOCK) ON a.FLD_FUSERID = b.FLD_USERID WHERE a.FLD_USERID = ? "
        "[1]"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The list is shared by all steps, so without this a step would also be compared with the
    // lines of those before it.
    seen->clear();
    s.run();
    EXPECT_EQ(*seen, s.sql);
  }
  // The hooks and steps are declared after `db` and destroyed before it, so the stop is made while
  // they still exist.
  db.Stop();
}

TEST(SocialSqlGolden, AuctionStatementsAsSqlServerGetsThem) {
  auto seen = std::make_shared<std::vector<std::string>>();
  TDbThread::TOptions o;
  // The key checks find no row, so the insert goes ahead.
  o.connect = [seen] { return std::make_unique<SocialSqlRecorder>(seen, "SELECT FLD_SMAKEINDEX FROM"); };
  TDbThread db(std::move(o));
  db.StartRun();
  ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db.DBConnect());
  TItemMagange items;
  {
    // The auctioned item below carries index 3001, so a table holding that entry is published
    // first.
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = 3001;
    d->Name = "Sword";
    t->m_ItemList.add(std::move(d));
    items.Publish(std::move(t));
  }
  SetItemManager(&items);
  TPaimai p;
  p.UserID = "u1";
  p.SellItemObj = std::make_unique<TUserItem>();
  p.SellItemObj->SetwIndex(3001);
  // Sets number 5 with prefix 1. An auction row stores both the number and the string key, and the
  // match clause below uses the two.
  p.SellItemObj->ResetMakeIndex(5, 1);
  TPaimaiStoreHooks h;
  h.send = [](const std::string&, std::int32_t, std::int64_t, std::int64_t, const std::string&) {};
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> sql;
  };
  // Shared by update and delete, with two bound values. The string key decides; the number counts
  // only for rows whose key is NULL or empty. A row without a key and with number 5 matches, while
  // a row with number 5 and a different key does not.
  const char* kMatch = " WHERE FLD_SMAKEINDEX = ? OR (COALESCE(FLD_SMAKEINDEX, '') = '' AND FLD_MAKEINDEX = ?)";
  // The bracket counts can be checked by hand: the insert lists 31 columns, and the update sets 12
  // columns plus the 2 values of the match clause, which gives 14.
  const std::vector<Step> steps = {
      {"insert with the extended-data block",
       [&] { PaimaiStoreAdd(db, p); },
       {"SELECT FLD_SMAKEINDEX FROM dbo.TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = ? [1]",
        "INSERT INTO dbo.TBL_ITEM_PAIMAI (FLD_MAKEINDEX, FLD_INDEX, FLD_DURA, FLD_DURAMAX, FLD_BTVALUE, "
        "FLD_ADDVALUE, FLD_WHERE, FLD_OVERLAP, FLD_USERID, FLD_TYPE, FLD_PRICE, FLD_ADDTIME, FLD_USERLIST, "
        "FLD_JOINUSERLIST, FLD_LASTPRICE, FLD_CURRUSERID, FLD_PAGE, FLD_LASTTIME, FLD_FLAG, FLD_ID, FLD_STDMODE, "
        "FLD_QUALITY, FLD_JOB, FLD_LEVEL, FLD_GUILDID, FLD_MEGUILDRATE, FLD_EXTENDINFO, FLD_ExtendTimeCnt, "
        "FLD_ExtendTime, FLD_ItemStr, FLD_SMAKEINDEX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) [31] <256 bytes>"}},
      {"update",
       [&] { PaimaiStoreUpdate(db, p); },
       {std::string("UPDATE dbo.TBL_ITEM_PAIMAI SET FLD_PAGE = ?, FLD_ADDTIME = ?, FLD_PRICE = ?, FLD_USERLIST = ?, "
                    "FLD_JOINUSERLIST = ?, FLD_LASTPRICE = ?, FLD_CURRUSERID = ?, FLD_LASTTIME = ?, FLD_FLAG = ?, "
                    "FLD_TYPE = ?, FLD_ExtendTimeCnt = ?, FLD_ExtendTime = ?") +
        kMatch + " [14]"}},
      {"delete", [&] { PaimaiStoreDel(db, p); }, {std::string("DELETE FROM dbo.TBL_ITEM_PAIMAI") + kMatch + " [2]"}},
      {"search",
       [&] {
         // The eight bound values are the guild "{G}", two STDMODE values from f1, one each for
         // job, quality and type, and two indexes from the comma list in f6. Rows with job 3 are
         // found whichever job is asked for.
         PaimaiStoreQuery(db, h, {"u1", "{G}", R"({"src":1,"f1":[5,6],"f2":1,"f3":2,"f4":3,"f5":1,"f6":"3001,3002"})"});
       },
       {"SELECT TOP 40 FLD_MAKEINDEX, FLD_SMAKEINDEX FROM dbo.TBL_ITEM_PAIMAI WITH(NOLOCK) WHERE FLD_FLAG = 0 AND "
        "FLD_GUILDID = ? AND FLD_STDMODE IN (?, ?) AND (FLD_JOB = ? OR FLD_JOB = 3) AND FLD_QUALITY = ? AND FLD_TYPE "
        "= ? AND FLD_INDEX IN (?, ?) ORDER BY FLD_PRICE DESC, FLD_LEVEL DESC, FLD_ADDTIME, FLD_SMAKEINDEX [8]"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    seen->clear();
    s.run();
    EXPECT_EQ(*seen, s.sql);
  }
  // The item manager stays installed until the database thread has been stopped, and is unset
  // before `items` is destroyed.
  db.Stop();
  SetItemManager(nullptr);
}

}  // namespace
}  // namespace quarn
