#pragma once
// The data version of a character record, as a log-on takes it.
#include <cstdint>

namespace quarn {

struct THumData;
class THumanDBExtObj;

// The larger of the record's own field and its extension's: a database
// server may keep only one of them, and a record whose extension is
// missing or damaged keeps its own.
std::int64_t HumDataVersion(const THumData& d, const THumanDBExtObj& ext);
// The same, reading the record's extension first.
std::int64_t HumDataVersion(const THumData& d);

}  // namespace quarn
