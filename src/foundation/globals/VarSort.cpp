/*
 * Parses a comma text into records, sorts them ascending by number and then date, and writes them
 * back as text. The sort direction for numbers never changes: descending output is produced by
 * walking the sorted array from its end, which also reverses the order of ties.
 */
#include "foundation/globals/VarSort.h"

#include <utility>

#include "foundation/globals/NumberText.h"

namespace quarn {
namespace {

// Comma text: commas separate rows, so do blanks outside double quotes.
std::vector<std::string> SplitCommaText(std::string_view s) {
  // Runs of commas and blanks collapse, so "a,,b" gives two rows, while a quoted empty text still
  // gives an empty row.
  std::vector<std::string> rows;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (static_cast<unsigned char>(s[i]) <= ' ' || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    std::string row;
    if (s[i] == '"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          // Inside quotes a doubled quote stands for one literal quote; a single one ends the row.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            row += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        row += s[i++];
      }
    } else {
      while (i < s.size() && static_cast<unsigned char>(s[i]) > ' ' && s[i] != ',') row += s[i++];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Compares instead of subtracting, so extreme values cannot overflow.
int SortVarCompare(const TVarSorInfo& a, const TVarSorInfo& b, bool boDateAsc) {
  if (a.nNum != b.nNum) return a.nNum < b.nNum ? -1 : 1;
  if (a.nDateTime == b.nDateTime) return 0;
  int byDate = a.nDateTime < b.nDateTime ? -1 : 1;
  return boDateAsc ? byDate : -byDate;
}

void QuickSortVar(std::vector<TVarSorInfo>& v, int L, int R, bool boDateAsc) {
  if (L < 0 || R >= static_cast<int>(v.size()) || L >= R) return;
  do {
    if (R - L == 1) {
      if (SortVarCompare(v[L], v[R], boDateAsc) > 0) std::swap(v[L], v[R]);
      break;
    }
    int I = L, J = R;
    // The pivot is a copy because the swaps below may move the element it came from.
    const TVarSorInfo pivot = v[L + (R - L) / 2];
    do {
      while (SortVarCompare(v[I], pivot, boDateAsc) < 0) ++I;
      while (SortVarCompare(v[J], pivot, boDateAsc) > 0) --J;
      if (I <= J) {
        if (I != J) std::swap(v[I], v[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Recurses into the smaller part and loops on the larger one, which keeps the recursion depth
    // logarithmic.
    if (J - L > R - I) {
      if (I < R) QuickSortVar(v, I, R, boDateAsc);
      R = J;
    } else {
      if (L < J) QuickSortVar(v, L, J, boDateAsc);
      L = I;
    }
  } while (L < R);
}

std::string SortVarString(std::string_view ASrcstr, int nLimitCnt, bool boAsc, bool boDateAsc) {
  std::vector<std::string> rows = SplitCommaText(ASrcstr);
  if (rows.empty()) return std::string(ASrcstr);
  std::vector<TVarSorInfo> arr;
  arr.reserve(rows.size());
  bool dated = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    size_t eq = row.find('=');
    TVarSorInfo info;
    info.sName = row.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : row.substr(eq + 1);
    size_t hash = value.find('#');
    info.nNum = StrToInt64Def(value.substr(0, hash), 0);
    std::int32_t date = hash == std::string::npos ? 0 : StrToIntDef(value.substr(hash + 1), 0);
    // One dated row makes the output carry dates for all rows; undated rows then show their
    // position.
    if (date > 0) {
      dated = true;
      info.nDateTime = date;
    } else {
      info.nDateTime = static_cast<std::int32_t>(i);
    }
    arr.push_back(std::move(info));
  }
  QuickSortVar(arr, 0, static_cast<int>(arr.size()) - 1, boDateAsc);
  auto emit = [&](std::string& out, const TVarSorInfo& r) {
    if (!out.empty()) out += ',';
    out += r.sName + "=" + std::to_string(r.nNum);
    if (dated) out += "#" + std::to_string(r.nDateTime);
  };
  std::string out;
  const int count = static_cast<int>(arr.size());
  if (boAsc) {
    int n = nLimitCnt > 0 && nLimitCnt < count ? nLimitCnt : count;
    for (int i = 0; i < n; ++i) emit(out, arr[i]);
  } else {
    // "a=5,b=9,c=7" with limit 2 sorts to a, c, b; low is 1, so the output is "b=9,c=7".
    int low = nLimitCnt > 0 ? count - nLimitCnt : 0;
    if (low < 0) low = 0;
    for (int i = count - 1; i >= low; --i) emit(out, arr[i]);
  }
  return out;
}

}  // namespace quarn
