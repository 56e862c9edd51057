// The configured drop system: rows with level, date and time windows,
// amounts, exclusive groups, drop-set waits and stacking.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>

#include "engine/drops/MonDrops.h"
#include "engine/drops/MonDropPass.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/SysVars.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

namespace {

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined.
std::int32_t RoundEvenEx(double x) {
  double r = std::nearbyint(x);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(r);
}

// "yyyy/mm/dd" (after the separators are made "/") as yyyymmdd; -1 when unreadable.
std::int64_t DateKey(const std::string& text) {
  const std::string d = FormatDateTimeString(text, "/");
  int y = 0, m = 0, day = 0;
  if (std::sscanf(d.c_str(), "%d/%d/%d", &y, &m, &day) != 3 || m < 1 || m > 12 || day < 1 || day > 31) return -1;
  // Year, month and day are packed so that integer order is date order: 2024/3/5 becomes 20240305.
  return static_cast<std::int64_t>(y) * 10000 + m * 100 + day;
}

// "hh:mm:ss" (seconds optional) as seconds of the day; -1 when unreadable.
std::int32_t TimeKey(const std::string& text) {
  int h = 0, mi = 0, s = 0;
  int n = std::sscanf(text.c_str(), "%d:%d:%d", &h, &mi, &s);
  // Two fields are enough, and s then keeps its 0: "08:30" gives 30600.
  if (n < 2 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return -1;
  return h * 3600 + mi * 60 + s;
}

}  // namespace


void TMonDrops::MonGetRandomItemsEx(TDropMonster& mon, IDropKiller* hiter) {
  // Cleared before the early returns, so a monster with no drop table ends with zero gold.
  mon.nGold = 0;
  // The loaded pointer keeps this table alive for the whole pass, even if m_MonItemList is
  // replaced meanwhile.
  auto table = std::atomic_load(&m_MonItemList);
  auto it = table->find(mon.sCharName);
  if (it == table->end() || !it->second || !hiter || !hiter->IsPlayer()) return;
  const TMonItemEx& rows = *it->second;
  std::lock_guard<std::mutex> g(rows.Lock);
  const std::int32_t count = static_cast<std::int32_t>(rows.ItemDetail.size());
  if (count == 0) return;
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Rows are tried in mixed order because the first row of a group that drops shuts out the
  // others; in table order the earlier rows would be favoured.
  for (std::int32_t i = count - 1; i >= 0; --i) std::swap(order[i], order[Rnd(count - 1)]);
  TPass pass{mon, hiter, true, hiter->VarActor()};
  std::set<std::int32_t> dropped;
  for (std::int32_t i : order) {
    const TMonItemDetail& row = rows.ItemDetail[static_cast<std::size_t>(i)];
    if (row.DropSet != mon.nDropSet) continue;
    if (m_Items && !m_Items->CanDrop(row.ItemId)) continue;
    // Only a Grouping above 0 is exclusive; rows with 0 or less drop independently of one another.
    if (row.Grouping > 0 && dropped.count(row.Grouping)) continue;
    if (CalcItemDrop(pass, row) && row.Grouping > 0) dropped.insert(row.Grouping);
  }
}

bool TMonDrops::CalcItemDrop(TPass& pass, const TMonItemDetail& row) {
  IDropKiller* hiter = pass.hiter;
  const std::int32_t lv = hiter->Level();
  if (lv < row.StartLv || lv > row.EndLv) return false;

  // The clock is read only for rows that set a window. Each bound is optional, tested on its own
  // and inclusive.
  if (!row.StartDate.empty() || !row.EndDate.empty() || !row.StartTime.empty() || !row.EndTime.empty()) {
    const std::tm now = m_LocalNow();
    const std::int64_t today =
        static_cast<std::int64_t>(now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
    const std::int32_t tod = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    auto bad = [&](const std::string& what, const std::string& text) {
      OutErrorLogF("Drop row of %s (item %d, %s) has an unreadable %s \"%s\"; the row does not drop",
                   pass.mon.sCharName.c_str(), row.ItemId, row.ItemName.c_str(), what.c_str(), text.c_str());
      return false;
    };
    if (!row.StartDate.empty()) {
      std::int64_t k = DateKey(row.StartDate);
      // Must come before the comparison: -1 is below any date, so an unreadable start would
      // otherwise count as already reached.
      if (k < 0) return bad("StartDate", row.StartDate);
      if (k > today) return false;
    }
    if (!row.EndDate.empty()) {
      std::int64_t k = DateKey(row.EndDate);
      if (k < 0) return bad("EndDate", row.EndDate);
      if (k < today) return false;
    }
    if (!row.StartTime.empty()) {
      std::int32_t k = TimeKey(row.StartTime);
      if (k < 0) return bad("StartTime", row.StartTime);
      if (k > tod) return false;
    }
    if (!row.EndTime.empty()) {
      std::int32_t k = TimeKey(row.EndTime);
      if (k < 0) return bad("EndTime", row.EndTime);
      if (k < tod) return false;
    }
  }

  // The name as the row gives it (an item name or the variable that holds one).
  std::string source = m_Items ? m_Items->GetStdItemName(row.ItemId) : std::string();
  // source is kept apart from the resolved name because the variable behind it is emptied at the
  // end.
  if (source.empty()) source = row.ItemName;
  const std::string name = GetValueOfName(source, pass.actor);
  if (name.empty()) return false;

  std::int32_t nMin, nMax;
  if (!row.Amount.empty() && IsStringNumber(row.Amount)) {
    nMax = StrToIntDef(row.Amount, 0);
    // -1 marks a plain amount without a range: "5" gives nMin -1 and nMax 5, while "2#5" gives 2
    // and 5.
    nMin = -1;
  } else {
    std::string left;
    std::string right = GetValidStr3(row.Amount, left, "#");
    nMin = StrToIntDef(left, 0);
    nMax = StrToIntDef(right, 0);
  }

  // The killer's rate in ten-thousandths, 10000 being unchanged odds. A KillMonDropRate of 150
  // with a MonDropRate of 20 gives 15020; MonDropRate counts only when KillMonDropRate is above 0.
  std::int64_t base = 10000;
  if (hiter->KillMonDropRate() > 0)
    base = static_cast<std::int64_t>(hiter->KillMonDropRate()) * 100 + hiter->MonDropRate();
  // At least 1, since both branches below divide by it.
  const std::int32_t global = std::max<std::int32_t>(GlobalDropRate(), 1);
  if (row.PercentEx <= 0) {
    // Percent is a chance that grows with base: 50 at base 20000 becomes 100, held against a draw
    // with bound 10000. A higher global rate shrinks that bound.
    const std::int32_t value = RoundEvenEx(static_cast<double>(row.Percent) * base / 10000.0);
    if (value < Rnd(RoundEvenEx(10000.0 / global))) return false;
  } else {
    // PercentEx is a one-in-n chance, so better rates divide it: 200 at base 20000 becomes 100,
    // and a global rate of 2 makes it 50. A base below 1 is not used as a divisor.
    const std::int32_t value =
        base < 1 ? row.PercentEx : RoundEvenEx(row.PercentEx / (static_cast<double>(base) / 10000.0));
    const std::int32_t n = RoundEvenEx(static_cast<double>(value) / global);
    if (Rnd(n) != 0) return false;
  }

  // Asked only after the odds are won and before anything is handed out, so a veto leaves gold,
  // items and the name variable untouched.
  if (!row.ChuFa.empty() && !CallVeto(pass, row.ChuFa, name)) return false;

  if (SameTextAscii(name, "金币")) {
    // For gold a plain 100 means 50 + Rnd(100), and "100#200" means 100 + Rnd(100). This branch
    // returns before the name variable is emptied or the drop set marked.
    std::int64_t add = nMin < 0 ? nMax / 2 + Rnd(nMax) : nMin + Rnd(nMax - nMin);
    if (add > 0) pass.mon.nGold += static_cast<std::uint64_t>(add);
    return true;
  }

  // For items a plain 5 means exactly five units, and "2#5" means 2 + Rnd(4).
  std::int32_t units = nMin > 0 ? nMin + Rnd(nMax - nMin + 1) : nMax;
  if (units > 100000) units = 100000;  // a row never floods the ground
  bool made = false;
  TUserItem* stack = nullptr;
  std::int32_t stackMax = 0;
  for (std::int32_t u = 0; u < units; ++u) {
    // While a stack is open, a unit only raises its count. With a limit of 10, 25 units end as
    // stacks of 10, 10 and 5 if new items count from 0.
    if (stack) {
      stack->IncOverLap(1);
      if (stack->GetnOverLap() >= stackMax) stack = nullptr;
      continue;
    }
    auto item = MakeDropItem(pass, name);
    if (!item) continue;
    made = true;
    const std::int32_t overlap = m_Items->StdOverLap(*item);
    if (row.Overlap != 0 && overlap > 1) {
      item->IncOverLap(1);
      // The raw pointer stays valid after the push below, which moves the owning pointer and not
      // the item.
      stack = item.get();
      stackMax = overlap;
      if (stack->GetnOverLap() >= stackMax) stack = nullptr;
    }
    pass.mon.Items.push_back(std::move(item));
  }
  // The variable that supplied the name is emptied, as in the classic system.
  SetValueOfName(std::string(TrimCtl(source)), "", pass.actor, false);
  // Marked once per row, however many units it gave, and not when no item could be made.
  if (made && m_Items) m_Items->SetDropSet(row.ItemId);
  return true;
}

}  // namespace quarn
