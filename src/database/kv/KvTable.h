#pragma once
// What the two key/value stores share besides the writer: the day number
// of expiry, the start's clean-up and load of a table, and the address of
// a value.
#include <cstdint>
#include <functional>
#include <string>

#include "database/kv/KvWriter.h"
#include "database/sql/SqlConnection.h"

namespace quarn {

// Rows older than this many days (and not 0) are deleted at start.
inline constexpr std::int32_t kKvKeepDays = 10;

// A UTF-8 text cut to at most n bytes at a character's start.
std::string KvCutText(const std::string& s, std::size_t n);

// Today as a day number: days since 30 December 1899, local date.
std::int32_t KvCurrDay();

// Deletes the rows past their keeping and reads the others (DayTimeTo 0
// or not before `today`) into `add`; false (logged) when a statement
// failed. A row without an id is logged and skipped.
bool LoadKvTable(ISqlConnection& c, const std::string& table, const std::string& storeName, bool textKey,
                 std::int32_t today, const std::function<void(TKvRow&&)>& add);

}  // namespace quarn
