// The operator's tables of the statement check (OperatorTables.h): a name
// only the project's own schema has is caught, the project's schema holds
// every documented column (so the embedded database serves the same
// statements), and the check leaves the project's own schema work alone.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/OperatorTables.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

TEST(OperatorTables, CatchANameOnlyTheProjectsSchemaHas) {
  EXPECT_TRUE(OperatorTables().Missing("SELECT FLD_STATE FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = ? ORDER BY FLD_ID"));
  EXPECT_TRUE(OperatorTables().Missing("INSERT INTO TBL_WENDRIX_SELLITEM (FLD_ID) VALUES (?)"));
  EXPECT_TRUE(OperatorTables().Missing("SELECT 1 FROM TBL_NOT_THERE"));
  EXPECT_FALSE(OperatorTables().Missing("SELECT FLD_STATE FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = ? ORDER BY "
                                        "FLD_CREATEDATE"));
  EXPECT_FALSE(RowStatement("PRAGMA table_info(TBL_CHARACTER)"));
  EXPECT_FALSE(RowStatement("CREATE UNIQUE INDEX IF NOT EXISTS UX ON pay (sGameOrder)"));
  EXPECT_FALSE(RowStatement("SELECT name FROM sqlite_master WHERE type = 'table'"));
  EXPECT_TRUE(RowStatement("  select * from pay"));
  EXPECT_EQ(OperatorTableStatement("TBL_LINE"), "CREATE TABLE TBL_LINE (Time, Num)");
  EXPECT_EQ(OperatorTableStatement("TBL_NOT_THERE"), "");
}

TEST(OperatorTables, TheProjectsSchemaHoldsEveryDocumentedColumn) {
  TempDir dir;
  auto c = MakeSqliteConnection((dir / "g.sqlite").string());
  ASSERT_TRUE(c->Open());
  ASSERT_TRUE(PrepareGameDb(*c));
  const std::string script = std::string(kOperatorTablesScript) + kServerOwnTablesScript;
  const std::regex table(R"(CREATE TABLE (\w+) \(([^;]*)\);)");
  int tables = 0;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), table); it != std::sregex_iterator(); ++it) {
    SCOPED_TRACE((*it)[1].str());
    const std::string cols = std::regex_replace((*it)[2].str(), std::regex(R"(\s+)"), " ");
    EXPECT_EQ(c->Exec("SELECT " + cols + " FROM " + (*it)[1].str() + " LIMIT 0", {}), TSqlStatus::Ok);
    ++tables;
  }
  EXPECT_EQ(tables, 24 + 1);  // the operator's and the server's own
}

}  // namespace
}  // namespace quarn::test
