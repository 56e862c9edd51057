// The bag: the materials of a weapon upgrade (ore and accessories).
#include <algorithm>
#include <cmath>
#include <functional>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Gathers the ore and accessories for a weapon upgrade from the bag, works out durability, quality
// and DC, MC and SC figures from them, and then deletes them. One walk under the bag's lock
// collects ore durabilities, accessory sums and the text make indexes to delete; the helpers read
// the text parameters and do the totals. Deletion waits until the figures are ready, so the list
// does not shrink under the walk. The results leave through the reference parameters, which stay
// untouched when the call is refused at the start.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= s.size()) {
    std::size_t at = s.find(',', from);
    if (at == std::string::npos) at = s.size();
    if (at > from) out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

// Anything but one to nine digits gives 0, so a sign, a space or a longer number counts as no
// number. Nine digits fit an int32, so stoi cannot throw here.
std::int32_t PlainNumber(const std::string& s) {
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(s);
}

bool DigitsOnly(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Running totals over the accessories used. The array is 64 bits wide so that sums cannot overflow
// before they are divided; quality keeps one value per graded item because only the best five
// count.
struct TUpgSums {
  std::int64_t v[6] = {};  // DC min, DC max, MC min, MC max, SC min, SC max
  std::int32_t counted = 0;
  std::vector<std::int32_t> quality;
};

void UpgGetMinMax(const TUserItem& entry, const TItem* s, TUpgSums& sums) {
  if (!s || s->ItemType != 2) return;
  // Steps 1 to 6 give quality 0 to 5, and higher steps stay at 5.
  if (s->nEquipStep > 0) sums.quality.push_back(s->nEquipStep > 6 ? 5 : s->nEquipStep - 1);
  std::int64_t val[6] = {};
  // Other StdModes add zeros but still raise counted, and so can lower the average.
  if ((s->StdMode >= 19 && s->StdMode <= 24) || s->StdMode == 26)
    for (int k = 0; k < 6; ++k) val[k] = s->GetItemAddValue(3 + k);
  for (int k = 0; k < 6; ++k) {
    // Below 1000 durability an item gives half its values, rounded toward zero: 7 becomes 3.
    if (entry.GetDura() < 1000) val[k] /= 2;
    sums.v[k] += val[k];
  }
  ++sums.counted;
}

// Sorts the caller's list in place, highest first, and reports in n how many values went into the
// sum: fewer than five for a short list, 0 for an empty one.
std::int64_t SumTopFive(std::vector<std::int32_t>& list, std::int32_t& n) {
  std::sort(list.begin(), list.end(), std::greater<>());
  std::int64_t sum = 0;
  n = 0;
  for (std::size_t i = 0; i < list.size() && i < 5; ++i, ++n) sum += list[i];
  return sum;
}
}  // namespace

void TBagt::TakeUpgradeMaterials(std::int32_t avParam2, const std::string& avParam3, const std::string& avParam4,
                                 const std::string& avParam5, const std::string& avParam6, std::uint8_t& btDc,
                                 std::uint8_t& btSc, std::uint8_t& btMc, std::int32_t& btDura,
                                 std::uint16_t& btQuality) {
  // Refused on the cross server: the used materials could not leave the bag.
  if (IsKuaFu() || !OwnerValid()) return;
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  btQuality = 0;
  const std::int32_t need = PlainNumber(avParam4);
  std::vector<std::string> accList = avParam5 == "0" ? std::vector<std::string>() : SplitCommas(avParam5);
  // Without a list the make index filter is off, and each entry of ItemType 2 that passes the
  // checks is used.
  const bool accAsked = avParam5 != "0" && !accList.empty();
  const std::int32_t serverId = g_DataConfig->nServerId;
  TUpgSums sums;
  std::vector<std::int32_t> ore;
  std::vector<std::string> toDelete;
  std::int32_t used = 0;
  {
    std::lock_guard g(m_Lock);
    for (std::size_t i = m_ItemList.size(); i-- > 0;) {
      TUserItem* e = m_ItemList[i].get();
      if (!e) continue;
      const TItem* s = mgr->GetItem(e->GetwIndex());
      if (!s) {
        // Logged and left alone: the bag keeps what it cannot read.
        std::string text;
        try {
          text = e->ToStr();
        } catch (const std::exception&) {
          text = UserItemAsString(e, true);  // the diagnostic text cannot show every item
        }
        OutScriptLog(StrFormat("TBagt.TakeUpgradeMaterials: item %d has no definition; skipped: ", e->GetwIndex()) +
                     text);
        continue;
      }
      // Items offered in a trade or shown on a stall are never used.
      if (e->btWhere == kBagWhereDeal || m_baseObj->CheckDealItem(*e) || m_baseObj->IsStallItem(*e)) continue;
      // Ore is recognised by name before the accessory test, so an entry with the ore's name never
      // counts as an accessory.
      if (s->Name == avParam3) {
        if (e->GetnOverLap() == 0) e->SetnOverLap(1);
        const std::int32_t count = e->GetnOverLap();
        std::int32_t taken = count;
        std::string takenMi = e->GetsMakeIndex();
        // A need of 0 sets no limit: each matching stack is taken whole.
        if (need > 0) {
          if (used >= need) continue;
          // Only the missing pieces leave the last stack. With need 5, used 3 and a stack of 4,
          // taken is 2 and the entry keeps 2.
          if (used + count > need) {
            taken = need - used;
            e->SetnOverLap(count - taken);
            m_baseObj->SendUpdateItem(*e, 0);
            takenMi = MakeIndexText(serverId, GetVirtualItemNumber());
          }
        }
        used += taken;
        // One value per piece, so a stack of three weighs as much as three single ores.
        for (std::int32_t k = 0; k < taken; ++k) ore.push_back(DuraInThousands(e->GetDura()));
        toDelete.push_back(takenMi);
        continue;
      }
      if (s->ItemType != 2) continue;
      if (accAsked) {
        auto it = std::find(accList.begin(), accList.end(), e->GetsMakeIndex());
        if (it == accList.end()) continue;
        // A requested make index is used up by its first match, so it cannot pick a second entry.
        accList.erase(it);
      }
      UpgGetMinMax(*e, s, sums);
      toDelete.push_back(e->GetsMakeIndex());
    }
  }
  std::int32_t n = 0;
  const std::int64_t sum = SumTopFive(ore, n);
  // Ores of 10, 8 and 6 thousand give n 3 and sum 24, so 3 + 3 * (24 / 3 / 5) = 7.8, rounded to 8.
  // The test for n == 0 keeps the division from running without ore.
  btDura = n == 0 ? 0
                  : static_cast<std::int32_t>(std::nearbyint(n + n * (static_cast<double>(sum) / n / 5.0)));
  // In this mode a numeric parameter replaces the ore result: "7" gives 21.
  if (avParam2 == 2 && avParam6 != "0" && DigitsOnly(avParam6)) btDura = PlainNumber(avParam6) * 3;
  std::int32_t nq = 0;
  btQuality = static_cast<std::uint16_t>(btQuality + SumTopFive(sums.quality, nq));
  if (sums.counted > 0) {
    // The divisor stops at 3, so further accessories raise the result: four with a DC min plus max
    // of 6 each give 24 / 3 = 8, not 6.
    const std::int64_t k = std::min(sums.counted, 3);
    btDc = static_cast<std::uint8_t>((sums.v[0] + sums.v[1]) / k);
    btMc = static_cast<std::uint8_t>((sums.v[2] + sums.v[3]) / k);
    btSc = static_cast<std::uint8_t>((sums.v[4] + sums.v[5]) / k);
  } else {
    btDc = btMc = btSc = 0;
  }
  for (const std::string& mi : toDelete) DelItem1(mi, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
}

}  // namespace quarn
