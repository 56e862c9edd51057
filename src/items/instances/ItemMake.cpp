// Making instances from definitions, pricing them and the worn slot of an
// item class.
#include <cmath>

#include "config/ConfigStore.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "items/defs/ItemManager.h"

namespace quarn {

// Fills in the definition index, the make index with its text, and both durabilities, and touches
// no other field directly. A null definition returns false with the item unchanged; the name and
// id variants below rely on that for a failed lookup. Without avVirMakeIndex the number is drawn
// for item._TempUserID, so the caller must set that first.
bool TItemMagange::CopyToUserItemFromStd(const TItem* std, TUserItem& item, bool avVirMakeIndex) const {
  if (!std) return false;
  item.SetwIndex(std->nIdx);
  std::int64_t mi = avVirMakeIndex ? GetVirtualItemNumber() : GetItemNumberEx(item._TempUserID);
  item.SetMakeIndex(mi);
  // The text is built from the number read back from the item, so it must follow SetMakeIndex.
  item.SetsMakeIndex(MakeIndexText(g_DataConfig->nServerId, item.GetMakeIndex()));
  item.SetDura(static_cast<std::int32_t>(std->DuraMax));
  item.DuraMax = static_cast<std::int32_t>(std->DuraMax);
  return true;
}

bool TItemMagange::CopyToUserItemFromName(std::string_view name, TUserItem& item, bool avVirMakeIndex) const {
  if (name.empty()) return false;
  return CopyToUserItemFromStd(GetItem(name), item, avVirMakeIndex);
}

bool TItemMagange::CopyToUserItemFromID(std::int32_t idx, TUserItem& item, bool avVirMakeIndex) const {
  return CopyToUserItemFromStd(GetItem(idx), item, avVirMakeIndex);
}

namespace {
// Nearest integer, halves to the even neighbour.
std::int64_t RoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
// Saturates instead of wrapping, so a huge price stays at the largest 32-bit value and does not
// turn negative.
std::int32_t Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}
}  // namespace

// Works in three steps: a durability adjustment for two item classes, a surcharge for the item's
// values, then scaling by its largest durability and wear. With price 1000, definition durability
// 100, largest 50, current 25 and no values, Q is 500 and the result 375.
std::int32_t TItemMagange::GetItemPrice(const TUserItem& item, std::int32_t avPrice) const {
  const TItem* std = GetItem(item.GetwIndex());
  double P = avPrice;
  double D = item.DuraMax;
  const double d = item.GetDura();
  // Keeps D and S from being zero in the divisions below; such items cost the given price
  // unchanged.
  if (!std || std->StdMode <= 4 || std->DuraMax == 0 || D <= 0) return avPrice;
  const double S = std->DuraMax;
  if (std->StdMode == 40) {
    if (d > D)
      P = static_cast<double>(RoundEven(P + P / D * 2 * (D - d)));
    else
      P = static_cast<double>(std::max<std::int64_t>(2, RoundEven(P - P / 2 / D * (D - d))));
  } else if (std->StdMode == 43) {
    // Priced as if its largest durability were at least 10000; the item
    // itself is not changed.
    if (D < 10000) D = 10000;
    if (d > D)
      P = static_cast<double>(RoundEven(P + P / D * 1.3 * (d - D)));
    else
      P = static_cast<double>(std::max<std::int64_t>(2, RoundEven(P - P / 2 / D * (D - d))));
  }
  std::int64_t sum = 0;
  const bool weapon = std->StdMode == 5 || std->StdMode == 6;
  for (int k = 0; k <= 7; ++k) {
    std::int64_t v = item.GetValue(k);
    // On weapons value 6 counts only above 10, and double: 13 adds 6.
    if (weapon && k == 6)
      sum += v > 10 ? 2 * (v - 10) : 0;
    else
      sum += v;
  }
  std::int64_t p = static_cast<std::int64_t>(P);
  // Each point adds a fifth of the price in whole numbers: 1000 with sum 6 becomes 2200, while a
  // price below 5 gains nothing.
  if (sum > 0) p = p + (p / 5) * sum;
  double Q = static_cast<double>(RoundEven(static_cast<double>(p) / S * D));
  // Wear takes off up to half of Q, reached at durability 0, and the price never falls below 2.
  return Clamp32(std::max<std::int64_t>(2, RoundEven(Q - Q / 2 / D * (D - d))));
}

// The fixed cases win over the two ranges, and the configuration is asked only about classes that
// neither covers.
std::int32_t TItemMagange::GetItemWhere(std::int32_t m) {
  switch (m) {
    case 10: case 11: return 0;
    case 5: case 6: return 1;
    case 29: case 30: return 2;
    case 19: case 20: case 21: return 3;
    case 15: return 4;
    case 24: case 26: return 5;
    case 22: case 23: return 7;
    case 25: return 9;
    case 54: case 64: return 10;
    case 52: case 62: return 11;
    case 7: case 53: case 63: return 12;
    case 16: return 13;
    case 65: return 14;
    case 28: return 15;
    case 48: return 16;
    case 66: case 67: return 17;
    case 68: case 69: return 18;
    case 71: return 19;
    case 75: case 76: case 77: return 20;
    case 78: return 21;
    case 79: case 80: return 22;
    case 81: case 82: return 24;
    case 83: return 26;
    case 84: case 85: return 27;
    case 86: case 87: return 28;
    case 88: case 89: return 29;
    case 50: return 55;
    case 60: return 60;
    case 61: return 61;
    default: break;
  }
  // Shifts the range as a block: 100 gives 30 and 111 gives 41; below, 90 to 94 give 42 to 46.
  if (m >= 100 && m <= 111) return m - 70;
  if (m >= 90 && m <= 94) return m - 48;
  return g_DataConfig->FirstCustomWhere(m);
}

}  // namespace quarn
