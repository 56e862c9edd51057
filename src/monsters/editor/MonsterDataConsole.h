#pragma once
// The monster sheet editor on the local web console (main thread, behind
// the console's token and host checks):
//   GET  /api/mondata             both lists, the largest ids, the columns
//   POST /api/mondata/load        {} : loads both sheets again
//   POST /api/mondata/monster     {"record": {...}, "delete": bool}
//   POST /api/mondata/attack      {"record": {...}, "delete": bool}
//   POST /api/mondata/attacklist  {"ids": "3,5", "separator": ","}
// A record names its columns by field name; the id column is required.
// A new id appends a record, a known id changes it (only the fields given),
// "delete" removes it; the sheet row is written at once, and the record
// in memory is left as it was when the save is refused.
#include <functional>

namespace quarn {

class TMonsterDataManager;

void RegisterMonsterDataConsoleRoutes(std::function<TMonsterDataManager*()> model);

}  // namespace quarn
