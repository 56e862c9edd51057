#pragma once
// Sorting a list text of "name=number" or "name=number#date" rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TVarSorInfo {
  std::string sName;
  std::int64_t nNum = 0;
  std::int32_t nDateTime = 0;  // the date part, or the row's position
};

// <0, 0, >0: by number ascending, then by date (ascending or descending).
int SortVarCompare(const TVarSorInfo& item1, const TVarSorInfo& item2, bool boDateAsc);
// Sorts avArr[L..R] in place (not stable).
void QuickSortVar(std::vector<TVarSorInfo>& avArr, int L, int R, bool boDateAsc);
// The rows sorted and cut to nLimitCnt (0 or less: all); boAsc false gives
// the largest numbers first.
std::string SortVarString(std::string_view ASrcstr, int nLimitCnt, bool boAsc, bool boDateAsc);

}  // namespace quarn
