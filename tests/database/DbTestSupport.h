#pragma once
// A real SQLite connection for the worker tests whose line the test can
// cut (every statement and connect then fails as a lost connection does),
// with a hook that sees each statement first and may answer for it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "database/OperatorTables.h"
#include "support/DbStartWait.h"
#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "database/worker/DbThread.h"

namespace quarn::test {

enum class DbBackend { Sqlite, Odbc };

inline std::string DbTestOdbcDriver() {
  // The Debian package registers "SQLite3"; the library path serves where it did not.
  const char* lib = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  return std::filesystem::exists(lib) ? std::string(lib) : std::string("SQLite3");
}

// A worker's connection whose every statement is also checked against the
// operator's tables (OperatorTables.h).
class OperatorCheckedConnection final : public ISqlConnection {
 public:
  explicit OperatorCheckedConnection(std::unique_ptr<ISqlConnection> inner) : m_in(std::move(inner)) {}
  bool Open() override { return m_in->Open(); }
  bool IsOpen() const override { return m_in->IsOpen(); }
  void Close() override { m_in->Close(); }
  const TSqlDialect& Dialect() const override { return m_in->Dialect(); }
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    if (m_in->Dialect().Kind() == TSqlKind::Sqlite) CheckOnOperatorTables(sql);
    return m_in->Exec(sql, params, onRow, changed);
  }
  TSqlStatus Begin() override { return m_in->Begin(); }
  TSqlStatus Commit() override { return m_in->Commit(); }
  TSqlStatus Rollback() override { return m_in->Rollback(); }
  const std::string& LastError() const override { return m_in->LastError(); }

 private:
  std::unique_ptr<ISqlConnection> m_in;
};

// A connection to the game file over the chosen back end; the tables are
// made first over SQLite itself (the schema script's only back end).
inline std::unique_ptr<ISqlConnection> MakeTestDbConnection(DbBackend b, const std::string& file) {
  {
    auto direct = MakeSqliteConnection(file);
    EXPECT_TRUE(direct->Open() && PrepareGameDb(*direct));
  }
  return std::make_unique<OperatorCheckedConnection>(
      b == DbBackend::Sqlite ? MakeSqliteConnection(file, 200)
                             : MakeOdbcConnection("Driver=" + DbTestOdbcDriver() + ";Database=" + file + ";Timeout=200;",
                                                  TSqlKind::Sqlite));
}

// A connected worker on the file: `install` registers its requests first.
inline std::unique_ptr<TDbThread> StartTestDb(DbBackend b, const std::string& file,
                                              const std::function<void(TDbThread&)>& install) {
  TDbThread::TOptions o;
  o.connect = [b, file] { return MakeTestDbConnection(b, file); };
  auto db = std::make_unique<TDbThread>(std::move(o));
  install(*db);
  db->StartRun();
  EXPECT_TRUE(db->WaitInit(test::kDbStartWaitMs));
  EXPECT_TRUE(db->DBConnect());
  return db;
}

// The first column of the first row as text; "<none>" without a row.
inline std::string DbOneText(TDbThread& db, const std::string& sql) {
  std::string out = "<none>";
  db.Exec(sql, {}, [&](const TSqlRow& r) {
    out = r.Text(0);
    return false;
  });
  return out;
}

inline std::string DbBackendName(const ::testing::TestParamInfo<DbBackend>& i) {
  return i.param == DbBackend::Sqlite ? "Sqlite" : "Odbc";
}

class CuttableConnection final : public ISqlConnection {
 public:
  using THook = std::function<std::optional<TSqlStatus>(std::string_view sql, std::span<const TSqlValue> params)>;
  // The file's tables are made on the real connection (the schema script
  // runs on the SQLite back end only).
  CuttableConnection(std::unique_ptr<ISqlConnection> inner, std::atomic<bool>& cut, THook hook = {})
      : m_in(std::move(inner)), m_cut(cut), m_hook(std::move(hook)) {
    EXPECT_TRUE(m_in->Open() && PrepareGameDb(*m_in));
  }
  // Over a connection whose file already has its tables.
  CuttableConnection(std::unique_ptr<ISqlConnection> inner, std::atomic<bool>& cut, THook hook, bool)
      : m_in(std::move(inner)), m_cut(cut), m_hook(std::move(hook)) {}
  bool Open() override { return !m_cut.load() && m_in->Open(); }
  bool IsOpen() const override { return m_in->IsOpen(); }
  void Close() override { m_in->Close(); }
  const TSqlDialect& Dialect() const override { return m_in->Dialect(); }
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    if (m_cut.load()) return TSqlStatus::Lost;
    if (m_in->Dialect().Kind() == TSqlKind::Sqlite) CheckOnOperatorTables(sql);
    if (m_hook)
      if (auto st = m_hook(sql, params)) return *st;
    return m_in->Exec(sql, params, onRow, changed);
  }
  TSqlStatus Begin() override { return m_cut.load() ? TSqlStatus::Lost : m_in->Begin(); }
  TSqlStatus Commit() override {
    if (m_cut.load()) return TSqlStatus::Lost;
    const TSqlStatus st = m_in->Commit();
    if (st == TSqlStatus::Ok && m_afterCommit) m_afterCommit();
    return st;
  }
  // Runs after each commit that went through (a crash right after it, say).
  void AfterCommit(std::function<void()> fn) { m_afterCommit = std::move(fn); }
  TSqlStatus Rollback() override { return m_in->Rollback(); }
  const std::string& LastError() const override { return m_in->LastError(); }

 private:
  std::unique_ptr<ISqlConnection> m_in;
  std::atomic<bool>& m_cut;
  THook m_hook;
  std::function<void()> m_afterCommit;
};

}  // namespace quarn::test
