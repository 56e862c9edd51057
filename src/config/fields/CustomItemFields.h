#pragma once
// Custom wear slots 71..150 (lists of item kinds) and the element rules of
// combat: damage percentages by element level -7..7 for three pairings,
// the conversion percentages of element attack and three switches.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr int kCustomWhereFirst = 71;   // first custom wear slot
inline constexpr int kCustomWhereLast = 150;   // last custom wear slot
inline constexpr int kCustomWhereCount = kCustomWhereLast - kCustomWhereFirst + 1;
inline constexpr int kMacLvLow = -7;           // element levels -7..7
inline constexpr int kMacLvHigh = 7;
inline constexpr int kMacLvCount = kMacLvHigh - kMacLvLow + 1;

struct TCfgCustomItemFields {
  bool boNoMacAndAc = false;
  // Slot kCustomWhereFirst + i: comma-separated item kinds (StdMode).
  std::string arrCustomUserItem[kCustomWhereCount];
  // Level kMacLvLow + i.
  std::int32_t arrCustomMacValue[kMacLvCount] = {0, 0, 80, 60, 45, 30, 15, 0, 15, 30, 45, 60, 80, 0, 0};
  std::int32_t arrCustomMacValueMon[kMacLvCount] = {0, 0, 80, 60, 45, 30, 15, 0, 15, 30, 45, 60, 80, 0, 0};
  std::int32_t arrCustomMacValuePlay[kMacLvCount] = {0, 0, 80, 60, 45, 30, 15, 0, 15, 30, 45, 60, 80, 0, 0};
  std::int32_t nLHRate = 120;
  std::int32_t nPHRate = 120;
  std::int32_t nQSRate = 120;
  bool boUseWeaponMac = true;
  bool boUseMacBaoji = false;

  // The list of custom slot `where` (71..150); empty outside that range.
  std::string_view CustomUserItem(int where) const;
  // True when custom slot `where` takes items of kind `stdMode`: the list,
  // with a comma added before and after, holds ",<kind>,".
  bool CustomWhereHolds(int where, int stdMode) const;
  // The first custom slot from 71 up that takes the kind; -1 for none.
  int FirstCustomWhere(int stdMode) const;
  // The element table entries by level -7..7; 0 outside.
  std::int32_t CustomMacValue(int lv) const { return MacAt(arrCustomMacValue, lv); }
  std::int32_t CustomMacValueMon(int lv) const { return MacAt(arrCustomMacValueMon, lv); }
  std::int32_t CustomMacValuePlay(int lv) const { return MacAt(arrCustomMacValuePlay, lv); }

 private:
  static std::int32_t MacAt(const std::int32_t (&t)[kMacLvCount], int lv) {
    return lv < kMacLvLow || lv > kMacLvHigh ? 0 : t[lv - kMacLvLow];
  }
};

}  // namespace quarn
