// The built-in defaults of the per-skill settings: one routine per skill,
// each a few integer operations of the level L (div toward zero).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {

namespace {

using P = std::initializer_list<std::pair<int, int>>;

// A parameter list: the value at entry L, 0 at the others.
int Params(int L, P list) {
  // The first number of a pair is the level, so a list may skip levels, and a skipped one reads 0
  // just like a level beyond the list.
  for (const auto& [i, v] : list)
    if (i == L) return v;
  return 0;
}

// A per-level list for L 0 to 10; 0 outside.
template <std::size_t N>
int ByLevel(int L, const int (&v)[N]) {
  // The bound is the array's own length, and L is tested before it is used as an index, so a
  // negative level is harmless here.
  return (L >= 0 && L < static_cast<int>(N)) ? v[L] : 0;
}

// The three lists step at the same levels: the rate is 10 times the count and the point value 5
// times it. Change them together to keep that ratio.
constexpr int kHealCount[11] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5};
constexpr int kHealRate[11] = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 50};
constexpr int kHealPoint[11] = {5, 5, 5, 10, 10, 10, 15, 15, 15, 20, 25};

// Settings 2 to 4 come from the lists above; at level 3 they read 2, 20 and 10.
int Healing(int n, int L) {  // skills 2 and 29
  switch (n) {
    case 1: return 1;
    case 2: return ByLevel(L, kHealCount);
    case 3: return ByLevel(L, kHealRate);
    case 4: return ByLevel(L, kHealPoint);
    default: return 0;
  }
}

// The fire-ball family: setting 1 is 10L + 10.
int Power10(int n, int L) { return n == 1 ? 10 * L + 10 : 0; }

// Setting 9 has entries for levels 1 to 7 only, so level 0 and levels from 8 up read 0. Skill 14
// adds a setting 3 of its own before it gets here.
int Wards(int n, int L) {  // skills 14, 15 and 94
  switch (n) {
    case 1: return 10 * L + 50;
    case 2: return 2 * L + 2;
    case 9: return Params(L, {{1, 5}, {2, 1}, {3, 5}, {4, 1}, {5, 5}, {6, 1}, {7, 30}});
    default: return 0;
  }
}

// Settings 1 and 2 shrink with the level, to 1400 and 550 at level 10. Both would reach 0 at level
// 20, and the floor keeps a still higher level from going negative.
int Skeleton(int n, int L) {  // skills 17 and 105
  switch (n) {
    case 1: return std::max(0, 2800 - 140 * L);
    case 2: return std::max(0, 1100 - 55 * L);
    case 9: return Params(L, {{1, 5}, {2, 10}});
    default: return 0;
  }
}

// The parameter six is the one difference between the two skills: the caller passes 25 for skill
// 27 and 20 for skill 109.
int Motaebo(int n, int L, int six) {  // skills 27 and 109
  switch (n) {
    case 1: return 5 * L + 25;
    case 2: return 20;
    // Integer division makes this a staircase: 3 at levels 0 to 2, 4 at 3 to 5, 5 at 6 to 8 and 6
    // from 9.
    case 3: return L / 3 + 3;
    case 4: return 2 * L + 2;
    case 6: return six;
    default: return 0;
  }
}

int IceFamily(int n, int L) {  // skills 39 and 40
  switch (n) {
    case 1: case 2: return 10 * L + 10;
    case 3: return 5 * L + 10;
    case 9: return Params(L, {{4, 50}});
    default: return 0;
  }
}

int LineIce(int n, int L) {  // skills 53 and 110
  switch (n) {
    case 1: case 3: return 10 * L + 10;
    case 2: return 70;
    // The division drops the half, so levels 4 and 5 both give 12.
    case 4: return L / 2 + 10;
    case 9: return Params(L, {{4, 50}});
    default: return 0;
  }
}

int WindFamily(int n, int L) {  // skills 67, 73 and 74
  switch (n) {
    case 1: case 2: return 10 * L + 10;
    case 3: return L / 2 + 1;
    default: return 0;
  }
}

int Dzxy(int n, int L) {  // skills 107 and 108
  switch (n) {
    case 1: return 5 * L + 40;
    case 2: case 3: case 5: return 5;
    case 4: return 5 * L + 45;
    case 6: return Params(L, {{1, 1}});
    default: return 0;
  }
}

int Mirror(int n, int L) {  // skill 127
  // The factor stays 1 up to level 3 and then grows by a quarter per level. At level 5 it is 1.5,
  // which makes setting 1 20 * 1.5 = 30 and setting 2 52 * 1.5 = 78.
  double m = std::max(1.0, (L - 3) / 4.0 + 1);
  switch (n) {
    case 1: return static_cast<int>(std::nearbyint((3 * L + 5) * m));
    // Rounding matters here: level 4 gives 51 * 1.25 = 63.75, stored as 64, where a plain cast
    // would cut it to 63.
    case 2: return static_cast<int>(std::nearbyint((50 + std::max(0, L - 3)) * m));
    case 3: return 100;
    case 4: return 1;
    default: return 0;
  }
}

int Overwhelm(int n, int L) {  // skill 130
  // This step count is shared by settings 3, 4 and 7. It is 1, 2, 3 and 4 from levels 0, 3, 6 and
  // 9, and the last term adds one more for each level above 9, so level 10 has 5 and setting 3
  // reads 50 there.
  int c = L / 3 + 1 + std::max(0, L - 9);
  switch (n) {
    case 1: return L / 3 + 2;
    case 2: return 5 * L + 5;
    case 3: case 7: return 10 * c;
    case 4: return 5 * c;
    // The slope is 8 per level up to level 4 and 10 after it: 40 at level 4, 50 at level 5, 100 at
    // level 10.
    case 5: return 8 * L + 8 + 2 * std::max(0, L - 4);
    case 6: return 5 * L + 15;
    case 8: return Params(L, {{0, 1}, {1, 5}, {2, 1}, {3, 30}});
    default: return 0;
  }
}

// Flat at 17 for levels 0 to 2, then rising in growing steps (3, 4, 6, 11, 15, 20, 24), hence a
// list and not a linear formula.
constexpr int kDemonFlame4[10] = {17, 17, 17, 20, 24, 30, 41, 56, 76, 100};

}  // namespace

// Picks by skill first and by setting second, with no state, so it may be called from several
// threads at once. An unknown skill gives 0, which a caller can't tell from a setting that is
// really 0. The level is not checked here: the linear formulas simply run on outside 0 to 10.
std::int32_t SkillCfgDefValue(std::uint16_t s, std::uint16_t n, std::int32_t L) {
  switch (s) {
    case 1: case 5: case 11: case 41: return Power10(n, L);
    case 2: case 29: return Healing(n, L);
    case 3: case 4: return n == 1 ? 3 * L : 0;
    case 6:
      switch (n) {
        case 1: return 10 * L + 30;
        case 2: return 2 * L + 2;
        case 3: return 20 * L + 120;
        case 4: return Params(L, {{3, 3}});
        // Several settings hold unrelated numbers per level, so they are listed instead of
        // computed; the 3000 at level 9 follows no slope.
        case 5: return Params(L, {{0, 1}, {1, 5}, {2, 1}, {3, 5}, {4, 1}, {5, 30}, {6, 5}, {7, 10}, {8, 30}, {9, 3000}});
        default: return 0;
      }
    case 7:
      switch (n) {
        case 1: return L;
        case 2: return 5 * L + 10;
        case 3: return 3 * L + 14;
        default: return 0;
      }
    case 8:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: return 100;
        case 3: return L / 3 + 2;
        case 9: return Params(L, {{2, 100}, {3, 1}, {4, 5}, {6, 100}});
        default: return 0;
      }
    case 9: return n == 1 ? 10 * L + 10 : n == 2 ? 70 : 0;
    case 10: return n == 1 ? 10 * L + 10 : n == 2 ? 5 * L + 5 : 0;
    case 12: return n == 1 ? 10 * L + 70 : 0;
    case 13:
      return n == 1 ? 5 * L + 10 : n == 9 ? Params(L, {{2, 20}, {3, 100}}) : 0;
    case 14:
      // This must come before the shared routine, which answers 0 for setting 3.
      if (n == 3) return L;
      return Wards(n, L);
    case 15: case 94: return Wards(n, L);
    case 16: return n == 1 ? 3 * L + 5 : n == 9 ? Params(L, {{1, 5}, {2, 1}, {3, 30}}) : 0;
    case 17: case 105: return Skeleton(n, L);
    case 18: return n == 1 ? 3 * L + 5 : n == 9 ? Params(L, {{1, 5}, {2, 5}, {3, 30}}) : 0;
    case 20:
      switch (n) {
        // Falls with the level, from 80 at level 0 to 0 at level 10.
        case 1: return 8 * (10 - L);
        case 3: return 5 * L + 1;
        case 4: return 5 * L + 10;
        case 5: return L / 2 + 1;
        case 9: return Params(L, {{1, 60}, {2, 10}, {3, 10}, {4, 3}, {5, 120}});
        default: return 0;
      }
    case 21: return n == 1 ? 5 * L + 10 : n == 9 ? Params(L, {{3, 100}}) : 0;
    case 22:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: return 5 * L + 20;
        case 9: return Params(L, {{1, 5}, {2, 1}, {3, 30}});
        default: return 0;
      }
    case 23: return n == 1 ? 10 * L + 10 : n == 2 ? 3 : 0;
    // The cap takes effect from level 10, where L / 2 + 1 would be 6; levels 8 and 9 reach 5 on
    // their own.
    case 24: return n == 1 ? 10 * L + 10 : n == 2 ? std::min(5, L / 2 + 1) : 0;
    case 25: return n == 1 ? 100 : n == 2 ? 5 * L + 20 : 0;
    case 26: return n == 1 ? 40 * L + 30 : 0;
    case 27: return Motaebo(n, L, 25);
    case 109: return Motaebo(n, L, 20);
    case 30:
      switch (n) {
        // Settings 1 and 2 halve by level 10, to 1100 and 600; the floor matters only above level
        // 20.
        case 1: return std::max(0, 2200 - 110 * L);
        case 2: return std::max(0, 1200 - 60 * L);
        case 3: return (L == 0 || L == 6) ? 5 : 10;
        case 4: return 1;
        case 9: return Params(L, {{1, 5}, {2, 10}});
        default: return 0;
      }
    case 31:
      switch (n) {
        case 1: return 5 * L + 10;
        case 2: return 10 * L + 30;
        case 3: return 2 * L + 15;
        default: return 0;
      }
    case 32:
      // Level 5 has no entry and reads 0, between the 5 of level 4 and the 95 of level 6.
      return n == 1 ? 5 * L + 20 : n == 2 ? Params(L, {{0, 5}, {1, 1}, {2, 1}, {3, 5}, {4, 5}, {6, 95}}) : 0;
    case 33:
      switch (n) {
        case 1: case 4: return 10 * L + 10;
        // Gives 1 below level 5, 2 from 5 to 9 and 3 at 10.
        case 2: return L / 5 + 1;
        case 3: return L / 2 + 10;
        case 9: return Params(L, {{4, 50}});
        default: return 0;
      }
    case 34: return n == 1 ? 30 * L + 30 : 0;
    case 35: return n == 1 ? 20 * L + 65 : n == 2 ? 60 : 0;
    case 36:
      switch (n) {
        case 1: case 2: return 3 * L + 5;
        case 3: return L / 3 + 3;
        case 4: return 2 * L + 2;
        case 9: return Params(L, {{2, 1}});
        default: return 0;
      }
    case 37: return n == 1 ? 5 * L + 10 : n == 9 ? Params(L, {{1, 30}}) : 0;
    case 38: return n == 1 ? 5 * L + 30 : n == 9 ? Params(L, {{1, 30}}) : 0;
    case 39: case 40: return IceFamily(n, L);
    case 53: case 110: return LineIce(n, L);
    case 67: case 73: case 74: return WindFamily(n, L);
    case 72:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: case 4: return L / 2 + 1;
        case 3: return L / 2 + 10;
        default: return 0;
      }
    case 77:
      switch (n) {
        case 1: case 2: return 5 * L + 30;
        case 3: return 5 * L + 40;
        default: return 0;
      }
    case 89:
      switch (n) {
        case 1: return 10 * L + 50;
        case 2: return 2 * L + 2;
        case 3: return (L == 0 || L == 1) ? 1 : 2;
        case 4: return 3;
        case 5:
          // Every level from 0 to 10 is listed, so 0 comes back only for a level outside that
          // range.
          return Params(L, {{0, 5}, {1, 5}, {2, 5}, {3, 10}, {4, 10}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 30}});
        default: return 0;
      }
    case 102:
      switch (n) {
        case 1: case 2: return 5 * L + 10;
        case 3: return 2 * L + 2;
        case 4: return 10 * L + 20;
        case 5: return Params(L, {{1, 5}, {2, 1}, {3, 30}});
        default: return 0;
      }
    case 103: return n == 1 ? 5 * L + 100 : n == 2 ? 3 * L + 35 : 0;
    case 104: return n == 1 ? 10 * L + 10 : n == 9 ? Params(L, {{3, 100}}) : 0;
    case 106:
      switch (n) {
        case 1: return 5 * L + 10;
        case 2: case 3: return 3 * L + 3;
        case 4: return 10 * L + 20;
        case 5: return Params(L, {{1, 5}, {2, 1}, {3, 30}});
        default: return 0;
      }
    case 107: case 108: return Dzxy(n, L);
    case 111:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: return 5;
        case 3: return 15;
        case 9: return Params(L, {{2, 20}});
        default: return 0;
      }
    case 112:
      switch (n) {
        case 1: return 5 * L + 10;
        case 2: return 3 * L + 3;
        case 3: return 10 * L + 20;
        default: return 0;
      }
    case 113:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: return L + 5;
        case 3: return 5;
        default: return 0;
      }
    case 114:
      switch (n) {
        case 2: return 10 * L + 10;
        case 3: return 2 * L + 7;
        // The + 1 inside the division moves the steps to levels 3 and 7: level 2 gives 1, level 3
        // gives 2, level 7 gives 3.
        case 4: return (L + 1) / 4 + 1;
        case 5: return 100;
        // These two need naming because this skill answers 1, not 0, for a setting it does not
        // list, setting 1 among them.
        case 6: case 9: return 0;
        default: return 1;
      }
    case 120:
      switch (n) {
        case 1: return 3 * L + 60;
        case 2: case 3: return 10;
        default: return 0;
      }
    case 121: return n == 1 ? 5 * L + 20 : n == 2 ? Params(L, {{0, 5}, {1, 1}, {2, 30}, {3, 60}, {4, 1}}) : 0;
    case 122:
      switch (n) {
        case 1: return 10 * L + 30;
        case 2: case 3: return 5 * L + 10;
        // The -1 at level 5 is a value of its own, distinct from the 0 of unlisted levels, so the
        // result must stay signed.
        case 9: return Params(L, {{1, 5}, {2, 1}, {3, 30}, {5, -1}});
        default: return 0;
      }
    case 123:
      switch (n) {
        case 1: case 3: return 30 * L + 30;
        // The cap is first reached at level 9 and holds level 10 at 100 instead of 110.
        case 2: return std::min(100, 10 * L + 10);
        default: return 0;
      }
    case 124: return n == 1 ? 5 * L + 10 : n == 9 ? Params(L, {{2, 20}}) : 0;
    case 125:
      switch (n) {
        case 1: return 100;
        case 2: return 20;
        case 3: return L / 3 + 3;
        case 4: return 2 * L + 2;
        case 9: return Params(L, {{3, 1}, {4, 100}});
        default: return 0;
      }
    case 126:
      switch (n) {
        case 1: return 5;
        case 2: return 6 * L + 6;
        case 3: return 5 * L + 5;
        case 4: return 10 * L + 10;
        case 5: return Params(L, {{1, 1}, {2, 5}, {3, 1}, {4, 30}});
        default: return 0;
      }
    case 127: return Mirror(n, L);
    case 128:
      switch (n) {
        case 1: return 5 * L + 20;
        case 2: return 60;
        case 3: return Params(L, {{0, 1}, {2, 5}, {3, 1}, {4, 30}});
        case 4: case 5: return 100;
        default: return 0;
      }
    case 129: {
      if (n != 1) return 0;
      if (L <= 5) return 15 * L + 15;
      constexpr int high[5] = {110, 130, 150, 170, 200};
      // L is at least 6 here, so the index starts at 0; the min keeps it at 4 or below, and a
      // level above 10 keeps the 200 of level 10.
      return high[std::min(L, 10) - 6];
    }
    case 130: return Overwhelm(n, L);
    case 131:
      switch (n) {
        case 1: return 5;
        // Level 10 gets an extra 5: level 9 gives 87 and level 10 gives 90 + 5 = 95.
        case 2: return 3 * L + 60 + 5 * std::max(0, L - 9);
        case 3: return 30 - 2 * L;
        case 4: return 1;
        default: return 0;
      }
    case 132:
      switch (n) {
        // The two lines meet without a drop: level 3 gives 15 and level 4 gives 20.
        case 1: return L < 4 ? 4 * L + 3 : 5 * L;
        case 2: return 1;
        default: return 0;
      }
    case 133:
      switch (n) {
        case 1: return 5 * L + 20;
        case 2: return 5 * L + 5;
        // Counts down from 6 and stays at 1 from level 5 on.
        case 3: return std::max(1, 6 - L);
        case 4: return 100;
        default: return 0;
      }
    case 134:
      switch (n) {
        case 1: return L / 3 + 2;
        case 2: return 2 * L + 3;
        case 3: return L / 3 + 10;
        // Reaches its cap of 80 at level 5 and stays there.
        case 4: return std::min(80, 10 * L + 30);
        default: return 0;
      }
    case 135:
      switch (n) {
        case 1: return 3;
        case 2: return 10 * L + 30;
        case 3: return 2 * L + 2;
        case 4: return 20 * L + 120;
        case 5:
          return Params(L, {{0, 3000}, {1, 5}, {2, 1}, {3, 3}, {5, 5}, {6, 1}, {7, 30}, {8, 5}, {9, 10}, {10, 30}});
        default: return 0;
      }
    case 136:
      switch (n) {
        case 1: return 3 * L + 40;
        case 2: case 4: return 10 * L;
        case 3: return 5;
        case 5: return Params(L, {{2, 3}});
        case 6: return 10 * L + 90;
        case 9: return Params(L, {{1, 30}});
        default: return 0;
      }
    case 140:
      // Setting 1 is absent because its built-in default is a text, which SkillCfgDefValuePs
      // supplies; the number for it is 0.
      switch (n) {
        case 2: return L <= 1 ? 1 : L == 2 ? 2 : 3;
        case 3: return 1100 - 55 * L;
        case 4: return 1;
        case 5: return 2000 - 140 * L;
        default: return 0;
      }
    case 142:
      switch (n) {
        case 1: return 10 * L + 10;
        case 2: return L / 2 + 1;
        case 3: return 5 * L + 10;
        case 4: return ByLevel(L, kDemonFlame4);
        default: return 0;
      }
    case 160:
      switch (n) {
        case 1: return 5 * L + 50;
        case 2: return L / 2 + 2;
        case 3: return 5 * L + 100;
        case 4: return 2 * L + 10;
        case 5: return Params(L, {{2, 1000}, {3, 5}, {4, 5}});
        default: return 0;
      }
    case 197:
      switch (n) {
        case 1: case 3: return 10 * L + 10;
        case 2: return 3;
        case 4: return 1;
        case 5: return 5 * L + 5;
        case 9: return Params(L, {{3, 5}, {4, 1}, {5, 30}});
        default: return 0;
      }
    default: return 0;
  }
}

// The text goes to avps and the number is returned. Only skills 140 and 160 are served: for
// another skill the result is 0 with an empty text, even where SkillCfgDefValue has a number.
// Clearing first keeps a caller's old text from passing as an answer.
std::int32_t SkillCfgDefValuePs(std::uint16_t s, std::uint16_t n, std::int32_t L, std::string& avps) {
  avps.clear();
  if (s == 140) {
    // Levels from 2 up share the last name, and a negative level leaves the text empty.
    if (n == 1 && L >= 0) avps = L == 0 ? "焰魔兵" : L == 1 ? "焰魔兽" : "焰魔将";
    return SkillCfgDefValue(s, n, L);
  }
  if (s == 160) {
    // The same text serves every level, while the number still depends on L.
    if (n == 5) avps = "稻草人";
    return SkillCfgDefValue(s, n, L);
  }
  return 0;
}

}  // namespace quarn
