#pragma once
// The game database as the server opens it: SQL Server over ODBC when
// Setup.json has a "QuarnDB-Config" section, else a SQLite file under the
// program directory whose tables the project's own script creates on the
// first start. The script never runs on SQL Server: there the tables are
// the operator's, shared with the peers, and used as they are.
#include <filesystem>
#include <memory>
#include <string_view>

#include "database/sql/SqlConnection.h"

namespace quarn {

struct TGameConfig;

// The SQLite file's name under the program directory.
inline constexpr const char* kGameDbFileName = "QuarnDB.sqlite";

// The schema of the embedded database: the variable, extended-ability,
// character, hero, online-count, pre-order, configuration and ban tables,
// the two key/value tables, the resource table, the guild tables, the
// mail table and the friend, black and revenge lists,
// with the unique keys the upserts need and case-blind names.
std::string_view SqliteGameSchema();

// A new, not yet opened connection to the game database of `cfg`.
std::unique_ptr<ISqlConnection> MakeGameDbConnection(const TGameConfig& cfg, const std::filesystem::path& programDir);

// Once a connection is open: on SQLite, creates the tables when the file
// is new (TBL_VAR missing); on SQL Server nothing. False (logged) when the
// script failed.
bool PrepareGameDb(ISqlConnection& c);

}  // namespace quarn
