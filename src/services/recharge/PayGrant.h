#pragma once
// The grant's mark of its order, run in the grant's own transaction of the
// game database (PayListResult.h), beside the role's credit.
#include <cstdint>
#include <string>
#include <vector>

#include "database/sql/SqlValue.h"

namespace quarn {

class TSqlDialect;

// Drawn with the role's level and the time (and the role, for a row found
// by account: role-id flag 1), only while the order is still claimed for
// that role. One changed row: the order is the role's now; none: its claim
// was given back or settled meanwhile, and it is not granted.
struct TPayMarkSql {
  std::string sql;
  std::vector<TSqlValue> params;
};
TPayMarkSql PayGrantMarkSql(const TSqlDialect& d, std::int32_t kind, std::int64_t nOrderId, std::int64_t nLevel,
                            std::int32_t nRoleFlag, const std::string& sUserID, std::int64_t nowUnix);

}  // namespace quarn
