#pragma once
// The attribute score table (cfg_AttScore): one row per attribute number
// 0 to 500, filled by the data-table loader. A reload builds a new table
// and publishes it whole; readers keep the copy they took.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/records/AddAbility.h"

namespace quarn {

struct TAttScore {
  std::int32_t nID = 0;
  std::string sName;
  std::string sPower;
  std::int32_t nAddType = 0;
  double nFragType = 0;  // the factor MULFrag applies
};

// The current table (an all-zero table until one is published).
std::shared_ptr<const TAttScoreTable> cfg_AttScore();
void PublishAttScore(std::shared_ptr<const TAttScoreTable> table);

}  // namespace quarn
