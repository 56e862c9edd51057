// The configurable monster attacks "cfg_monattack.xls".
#include <memory>
#include <string>

#include "engine/user/CustomMonAttack.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"

namespace quarn {

namespace monattack {

using moncells::Int32Or;
using moncells::Int64Or;
using moncells::SplitOnce;
using moncells::TrimText;

// One minute in ms (the rest after the use count is written in minutes).
constexpr std::int64_t kMinuteMs = 60000;

// An empty string, a sign or a blank makes this false, so callers treat such a value as not given
// instead of as zero.
bool DigitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Decides how column 11 is read: for these flags it is a rate and a base power, for other flags
// its head is a limit on summons.
bool PowerKind(std::uint8_t k) { return k == 1 || k == 2 || k == 3 || k == 5 || k == 8; }
// The same set without 3: a flag of 3 takes a power from the sheet but no added effects or buffs.
bool EffectKind(std::uint8_t k) { return k == 1 || k == 2 || k == 5 || k == 8; }

// Up to four values "a#b#c..." of an effect or buff item: the first two (or
// three) only when digits, the last one the whole rest, never negative.
void EffectValues(const std::string& item, int leading, std::int32_t* out[], int total) {
  // With three targets, "5#x#-2" stores 5 in the first, leaves the second at the value it had,
  // because "x" is not digits, and stores 0 in the third, because a negative last value is raised
  // to zero.
  std::string rest = item;
  for (int i = 0; i < total; ++i) {
    std::string part;
    if (i < total - 1) {
      rest = SplitOnce(rest, '#', part);
      if (i < leading && DigitsOnly(part)) *out[i] = Int32Or(part, 0);
    } else {
      const std::int32_t v = Int32Or(rest, 0);
      *out[i] = v < 0 ? 0 : v;
    }
  }
}

// The slot of an added-effect code by column (13..16); 0 when ignored.
int EffectSlot(int col, int code) {
  // The four columns share one slot table, so their small codes are shifted apart: in column 14
  // codes 1 to 5 become slots 3 to 7 and 9 becomes 11. Column 13 and the unlisted codes of column
  // 16 pass through unchanged, so the caller must still check the range.
  switch (col) {
    case 13: return code;
    case 14:
      if (code >= 1 && code <= 5) return code + 2;
      return code == 9 ? 11 : 0;
    case 15: return code == 1 ? 8 : code == 2 ? 9 : 0;
    default: return code == 1 ? 10 : code == 2 ? 12 : code;
  }
}

}  // namespace monattack

int TFrmDB::LoadCustomMonAttack(TCustomMonAttackTable& list) {
  using namespace monattack;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  // A table that cannot be opened returns 0, the same as a full load; callers cannot tell the two
  // apart by the result.
  if (!OpenDataTable("cfg_monattack.xls", t, false)) return 0;
  const TXlsSheet& s = t.Sheet();
  ScanTableRows(s, [&](int r) {
    const std::int32_t id = Int32Or(s.GetAsString(0, r), 0);
    // The first row of an id wins, and ids already in the list are kept, so loading into a filled
    // list adds new ids but changes no existing attack.
    if (id == 0 || list.count(id)) return;
    auto a = std::make_shared<TCustomMonAttack>();
    a->nID = id;
    a->nEffGroupID = Int32Or(s.GetAsString(1, r), 0);
    const std::string c2 = s.GetAsString(2, r);
    if (c2.empty()) {
      a->nCDTime = 100;
      a->nHPLimit = 100;
      a->nAttackRate = 100;
    } else {
      // "500#80#50#3#2" gives a cooldown of 500, an HP limit of 80, a rate of 50, 3 uses and a
      // rest of 2 minutes, stored as 120000 ms.
      std::string cd, hp, rate, times;
      std::string rest = SplitOnce(c2, '#', cd);
      rest = SplitOnce(rest, '#', hp);
      rest = SplitOnce(rest, '#', rate);
      rest = SplitOnce(rest, '#', times);
      a->nCDTime = Int32Or(cd, 100);
      a->nHPLimit = Int32Or(hp, 100);
      a->nAttackRate = Int32Or(rate, 100);
      a->nMaxTimes = Int32Or(times, 0);
      // 64-bit: a long rest in minutes does not wrap.
      a->nResumeTime = Int64Or(rest, 0) * kMinuteMs;
    }
    // The casts to 8 bits keep the low byte, so 257 in the sheet would become 1.
    a->nType = static_cast<std::uint8_t>(Int32Or(s.GetAsString(3, r), 0));
    a->nHitType = static_cast<std::uint8_t>(Int32Or(s.GetAsString(4, r), 0));
    a->nFlag = static_cast<std::uint8_t>(Int32Or(s.GetAsString(5, r), 1));
    a->nTargetType = static_cast<std::uint8_t>(Int32Or(s.GetAsString(6, r), 0));
    // Must run before boMutilEff and nDistance are set below, since both are chosen by the target
    // type.
    if (a->nFlag == kCMAttackSummons && (a->nTargetType == 2 || a->nTargetType == 3)) a->nTargetType = 0;
    const std::string c7 = s.GetAsString(7, r);
    // The duration in column 21 is read only when column 7 is filled; otherwise these four fields
    // keep their initial values.
    if (!c7.empty()) {
      std::string atom, cnt;
      std::string rest = SplitOnce(c7, '#', atom);
      rest = SplitOnce(rest, '#', cnt);
      a->nAtom = Int32Or(atom, 0);
      a->nCnt = Int32Or(cnt, 0);
      a->nCenterPoint = Int32Or(rest, 0);
      a->nDuration = Int32Or(s.GetAsString(21, r), 0);
    }
    a->boMutilEff = a->nTargetType == 0 ? true : s.GetAsString(8, r) == "1";
    // Type 3 has a fixed distance of 1 whatever column 9 says, and types above 6 get 0.
    switch (a->nTargetType) {
      case 0: case 1: case 2: case 4: case 5: case 6: a->nDistance = Int32Or(s.GetAsString(9, r), 0); break;
      case 3: a->nDistance = 1; break;
      default: a->nDistance = 0;
    }
    {
      // The range comes first and the target limit second: "3#5" is range 3, limit 5.
      std::string range;
      const std::string limit = SplitOnce(s.GetAsString(10, r), '#', range);
      a->nRange = Int32Or(range, 0);
      a->nTargetLimit = Int32Or(limit, 0);
    }
    const std::string c11 = s.GetAsString(11, r);
    // An empty cell means full power, 100. A filled one starts from 0, and the rate is then
    // replaced only for the flags of PowerKind.
    a->nPowerRate = c11.empty() ? 100 : 0;
    if (!c11.empty()) {
      std::string head;
      const std::string rest = SplitOnce(c11, '#', head);
      if (PowerKind(a->nFlag)) {
        a->nPowerRate = Int32Or(head, 100);
        a->nBasePower = Int64Or(rest, 0);
      } else {
        a->nRecallSumLimit = Int32Or(head, 1);
      }
    }
    a->boRealHarm = s.GetAsString(12, r) == "1";
    if (EffectKind(a->nFlag)) {
      for (int col = 13; col <= 16; ++col) {
        std::string rest = s.GetAsString(col, r), item;
        while (!rest.empty()) {
          rest = SplitOnce(rest, '|', item);
          std::string code;
          const std::string values = SplitOnce(item, '#', code);
          // A code that is not a number ends the reading of this cell, while a numeric code
          // without a slot skips just its own item.
          if (!DigitsOnly(code)) break;
          const int slot = EffectSlot(col, Int32Or(code, 0));
          if (slot < 1 || slot > kCMAttEffectSlots) continue;
          // Two items may reach the same slot, such as code 3 in column 13 and code 1 in column
          // 14; the later one overwrites the values it gives.
          TCMAttEffect& e = a->aAddEffect[static_cast<std::size_t>(slot)];
          e.boEffect = true;
          std::int32_t* out[] = {&e.nParam1, &e.nParam2, &e.nParam3};
          EffectValues(values, 2, out, 3);
        }
      }
      // Runs after all four columns so that defaults fill what is still zero; a zero written in
      // the sheet is replaced too. Slot 8 gets a default for its first value alone, and slots 11
      // and 12 get none.
      for (int slot = 1; slot <= 10; ++slot) {
        TCMAttEffect& e = a->aAddEffect[static_cast<std::size_t>(slot)];
        if (!e.boEffect) continue;
        if (e.nParam1 == 0) e.nParam1 = 5;
        if (e.nParam2 == 0) {
          if (slot <= 7) e.nParam2 = 1;
          else if (slot == 9) e.nParam2 = 100;
          else if (slot == 10) e.nParam2 = 3;
        }
      }
      // Each item between bars is one buff of up to four values, kept in sheet order.
      std::string rest = s.GetAsString(20, r), item;
      while (!rest.empty()) {
        rest = SplitOnce(rest, '|', item);
        TCMAttEffect b;
        std::int32_t* out[] = {&b.nParam1, &b.nParam2, &b.nParam3, &b.nParam4};
        EffectValues(item, 3, out, 4);
        a->AddBuffList.push_back(b);
      }
    }
    if (a->nFlag == kCMAttackSummons) {
      std::string rest = s.GetAsString(17, r), item;
      while (!rest.empty()) {
        rest = SplitOnce(rest, '|', item);
        std::string name;
        const std::string count = SplitOnce(item, '#', name);
        if (TrimText(name).empty()) continue;
        a->aRecall.push_back({name, Int32Or(count, 1)});
        // Kept in step with aRecall; an item with a blank name is in neither.
        ++a->nRecallCount;
      }
    }
    a->boMonEffect = s.GetAsString(18, r) == "1";
    list.emplace(id, std::move(a));
  });
  return 0;
}

}  // namespace quarn
