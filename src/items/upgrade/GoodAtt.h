#pragma once
// The good-attribute sets (`g_GoodAttSetList`): rule lists by set number,
// built by the good-attribute table's loader and published whole; rolls
// only read them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

struct TWeightValueRate {
  std::int32_t nValueNum = 0;  // the value
  std::int32_t nLoValue = 0;   // its weight
  std::int32_t nHiValue = 0;   // the sum of all weights
};

struct TGoodAttInfo {
  std::int32_t nStdMode = 0;  // the set number
  std::int32_t nAttID = 0;
  std::int32_t nAddRate = 0;  // out of 10000
  std::int32_t nDivRate = 0;
  std::int32_t nValueLoRange = 0, nValueHiRange = 0;
  std::int32_t nAttMinCnt = 0, nAttMaxCnt = 0;
  std::int32_t nLinkID = 0;
  std::vector<std::string> sAttIDAddRateList;
  std::int32_t nValueRate = -1;
  std::vector<TWeightValueRate> mWeightValueRate;
};

using TGoodAttSetList = std::unordered_map<std::int32_t, std::vector<TGoodAttInfo>>;

// The sets in use (never null after the first publish; an empty table
// before). A replaced table goes to the delayed release.
std::shared_ptr<const TGoodAttSetList> GetGoodAttSetList();
void SetGoodAttSetList(std::shared_ptr<const TGoodAttSetList> list);

}  // namespace quarn
