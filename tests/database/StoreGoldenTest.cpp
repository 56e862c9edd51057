// The T-SQL the key/value stores and the resource store send to the
// operator's SQL Server, as text: a recording connection with the SQL
// Server dialect stands in for the driver (values are bound, never in the
// text).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "database/kv/O2OStore.h"
#include "database/kv/StrO2OStore.h"
#include "database/resource/ResourceStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Both the log and its mutex are held by shared pointer, so the text survives the connection that
// wrote it. If a store opens several connections from one factory, they all append to a single
// sequence, in the order the statements ran.
class StoreGoldenRecorder final : public ISqlConnection {
 public:
  explicit StoreGoldenRecorder(std::shared_ptr<std::vector<std::string>> seen, std::shared_ptr<std::mutex> mu)
      : m_seen(std::move(seen)), m_mu(std::move(mu)) {}
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  const TSqlDialect& Dialect() const override { return m_dialect; }
  // Logs the text followed by the parameter count in brackets, so a statement bound with 14 values
  // ends in " [14]". The lock is needed because a store may run this on its own thread while the
  // test polls the log. The row callback is not called, so a load sees an empty table, and one
  // changed row is reported, so an UPDATE looks as if it found its row.
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn&,
                  std::int64_t* changed) override {
    std::lock_guard<std::mutex> g(*m_mu);
    m_seen->push_back(std::string(sql) + " [" + std::to_string(params.size()) + "]");
    if (changed) *changed = 1;
    return TSqlStatus::Ok;
  }
  TSqlStatus Begin() override { return TSqlStatus::Ok; }
  TSqlStatus Commit() override { return TSqlStatus::Ok; }
  TSqlStatus Rollback() override { return TSqlStatus::Ok; }
  const std::string& LastError() const override { return m_err; }

 private:
  std::shared_ptr<std::vector<std::string>> m_seen;
  std::shared_ptr<std::mutex> m_mu;
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  std::string m_err;
};

class StoreGolden : public ::testing::Test {
 protected:
  // The returned factory captures the fixture and reads its log pointers at call time, so a store
  // made with it must not outlive the test.
  std::function<std::unique_ptr<ISqlConnection>()> Connect() {
    return [this] { return std::make_unique<StoreGoldenRecorder>(seen, mu); };
  }
  // Hands out a copy made under the lock, so the caller can compare it while a store is still
  // appending.
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> g(*mu);
    return *seen;
  }
  // Polls up to 2000 times with 5 ms between looks, about ten seconds, and returns as soon as n
  // statements are there. Surplus statements pass here and are caught by the exact comparison at
  // the end of a test.
  bool SeenAtLeast(std::size_t n) {
    for (int i = 0; i < 2000 && Seen().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Seen().size() >= n;
  }
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> mu = std::make_shared<std::mutex>();
  test::TempDir dir;
};

// The five statements in the order a run must produce them: purge expired rows, load the rest,
// insert, update, delete. A DayTimeTo of 0 means no expiry, so the purge spares such rows and the
// load includes them. The UPDATE binds 13 columns plus the id, which gives the same 14 as the
// INSERT.
const std::vector<std::string> kStoreGoldenKv(const std::string& t) {
  return {"DELETE FROM dbo." + t + " WHERE DayTimeTo <= ? AND DayTimeTo <> 0 [1]",
          "SELECT id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, PS FROM dbo." +
              t + " WITH(NOLOCK) WHERE DayTimeTo = 0 OR DayTimeTo >= ? [1]",
          "INSERT INTO dbo." + t +
              " (id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, PS) VALUES (?, ?, "
              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) [14]",
          "UPDATE dbo." + t +
              " SET Appid = ?, Objid = ?, ObjStatus = ?, Objparam = ?, DayTimeTo = ?, SKey = ?, SValue = ?, P1 = ?, "
              "P2 = ?, P3 = ?, P4 = ?, P5 = ?, PS = ? WHERE id = ? [14]",
          "DELETE FROM dbo." + t + " WHERE id = ? [1]"};
}

TEST_F(StoreGolden, KeyValueStoresSendTheseStatements) {
  {
    TO2OMgr::TOptions o;
    o.connect = Connect();
    o.dumpDir = dir.path();
    TO2OMgr s(o);
    // Starting alone accounts for the purge and the load, so the first write is the third
    // statement.
    s.Start();
    s.SetKValue(2, 4, 1, 5, true);
    ASSERT_TRUE(SeenAtLeast(3));
    // Same key with a new value: this must become an UPDATE of the existing row, not a second
    // INSERT.
    s.SetKValue(2, 4, 1, 6, true);
    ASSERT_TRUE(SeenAtLeast(4));
    s.DeleteKv(2, 4, 1);
    ASSERT_TRUE(SeenAtLeast(5));
  }
  EXPECT_EQ(Seen(), kStoreGoldenKv("O2OTb"));
  // Cleared without the lock, which relies on the first store having ended with its scope above.
  // The second store then starts from an empty log.
  seen->clear();
  {
    TStrO2OMgr::TOptions o;
    o.connect = Connect();
    o.programDir = dir.path();
    TStrO2OMgr s(o);
    s.Start();
    s.SetKValuePS(1, 2, "u", 1, "p", true);
    ASSERT_TRUE(SeenAtLeast(3));
    s.SetKValuePS(1, 2, "u", 1, "q", true);
    ASSERT_TRUE(SeenAtLeast(4));
    // The delete takes a record here instead of the key parts, so the stored one is looked up and
    // copied into a local first.
    TStrO2ORec r = *s.GetKvRec(1, 2, "u");
    s.DeleteKv(r);
    ASSERT_TRUE(SeenAtLeast(5));
  }
  EXPECT_EQ(Seen(), kStoreGoldenKv("O2OStrTb"));
}

TEST_F(StoreGolden, ResourceStoreSendsTheseStatements) {
  TResourceThread::TOptions o;
  o.connect = Connect();
  o.batchMs = 5;
  TResourceThread t(o);
  std::int32_t ret = 0;
  t.GetUserRes("u1", 3, ret);  // queued before the load: a load of the user
  t.Start();
  // The full load comes first although the user's request was queued earlier; that request then
  // follows as its own SELECT with the user id bound.
  ASSERT_TRUE(SeenAtLeast(2));
  // Written as a single MERGE whether or not the row exists. HOLDLOCK keeps the key range locked,
  // so two writers of the same key cannot both take the insert branch.
  t.AddUserRes("u1", 3, "text");
  ASSERT_TRUE(SeenAtLeast(3));
  t.Stop();
  const std::vector<std::string> want = {
      "SELECT userid, DataID, ResourceData FROM dbo.userresource WITH(NOLOCK) [0]",
      "SELECT userid, DataID, ResourceData FROM dbo.userresource WITH(NOLOCK) WHERE userid = ? [1]",
      "MERGE dbo.userresource WITH (HOLDLOCK) AS t USING (SELECT ? AS userid, ? AS DataID, ? AS ResourceData) AS s ON "
      "t.userid = s.userid AND t.DataID = s.DataID WHEN MATCHED THEN UPDATE SET ResourceData = s.ResourceData WHEN "
      "NOT MATCHED THEN INSERT (userid, DataID, ResourceData) VALUES (s.userid, s.DataID, s.ResourceData); [3]"};
  EXPECT_EQ(Seen(), want);
}

}  // namespace
}  // namespace quarn
