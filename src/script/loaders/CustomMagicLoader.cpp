// The custom magic sheet ("cfg_magiccustom.xls") into the custom magic
// manager's table, and the rebuild of the gate cool-down list.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/MagicRegistry.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "magic/custom/CustomMagic.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

namespace {

// Fills params[from .. from+count-1] from the "#" fields of `text`, the
// last one taking the rest; a field that is not a number gives `defs[i]`.
void CmFillParams(const std::string& text, std::vector<std::int32_t>& params, int from, int count) {
  // Works on a copy, because the fields are cut off the front one by one.
  std::string rest = text;
  for (int i = 0; i < count; ++i) {
    std::string f;
    if (i + 1 < count)
      f = PlaceField(rest, rest);
    else
      f = rest;
    // The fallback is 0 for every slot. Text 4#5#6 with from 0 and count 3 fills slots 0 to 2 with
    // 4, 5 and 6. The index is not checked, so the caller must have sized the vector to at least
    // from + count.
    params[static_cast<std::size_t>(from + i)] = IntOr(f, 0);
  }
}

// Modes run from 0 to 2 and anything else becomes 0. In the target shapes below, 0 also forces the
// value that goes with the mode to 0.
std::int32_t CmPowerMode(std::int32_t v) { return v < 0 || v > 2 ? 0 : v; }

void CmAddEffect(TCustomMagic& m, std::int32_t kind, const std::string& paramText, int filled) {
  TCMagicEffect e;
  e.nTypeID = kind;
  // The kind fixes the number of parameters, whatever the cell holds. Slots beyond `filled` stay
  // 0, and `filled` must not exceed the count for that kind.
  e.nParam.assign(static_cast<std::size_t>(CME_ParamCount[static_cast<std::size_t>(kind)]), 0);
  CmFillParams(paramText, e.nParam, 0, filled);
  // The list is created with the first effect, so a magic without effects has no list at all and
  // readers must test for it.
  if (!m.AddEffect) m.AddEffect.emplace();
  m.AddEffect->push_back(std::move(e));
}

// A list cell whose entries start with a kind number k; `map(k)` gives
// the effect kind, or -1 to skip the entry.
template <class F>
void CmKindList(TCustomMagic& m, const std::string& cell, F map) {
  for (const std::string& entry : SplitPieces(cell, "|")) {
    std::string rest;
    // The kind number is consumed here, so only what follows it becomes parameters. A kind that is
    // not a number reaches `map` as -1, which the callers' mappings skip.
    const std::int32_t kind = map(IntOr(PlaceField(entry, rest), -1));
    if (kind < 0) continue;
    CmAddEffect(m, kind, rest, CME_ParamCount[static_cast<std::size_t>(kind)]);
  }
}

// A single-effect cell: nothing when blank or when its first field is "0".
void CmSingle(TCustomMagic& m, const std::string& cell, std::int32_t kind, int filled) {
  std::string rest;
  const std::string first = PlaceField(cell, rest);
  if (first.empty() || first == "0") return;
  // The whole cell is passed on, so the first field, tested above, also becomes parameter 0. This
  // differs from CmKindList, where the first field is only a selector.
  CmAddEffect(m, kind, cell, filled);
}

// A list of effects without kind numbers (an entry whose first field is "0" is skipped).
void CmListed(TCustomMagic& m, const std::string& cell, std::int32_t kind) {
  for (const std::string& entry : SplitPieces(cell, "|")) {
    std::string rest;
    const std::string first = PlaceField(entry, rest);
    if (first.empty() || first == "0") continue;
    CmAddEffect(m, kind, entry, CME_ParamCount[static_cast<std::size_t>(kind)]);
  }
}

bool CmModeIn(std::uint8_t mode, std::initializer_list<int> modes) {
  for (int x : modes)
    if (mode == x) return true;
  return false;
}

}  // namespace

// Reads each row into a TCustomMagic, adds it to a fresh table and puts that table in place once
// the scan has finished. The mode in column 2 decides which of the later columns count; cells for
// other modes are ignored. A bad mode skips the row with a log line, while an id that is not a
// number raises an error. Returns the scan's row count, or 0 without a sheet.
int TFrmDB::LoadCustomMagicDB() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TCustomMagicManager& mgr = CustomMagicManager();
  TSheetTable t;
  int rows = 0;
  if (!OpenDataTable("cfg_magiccustom.xls", t, false)) {
    // Fills in the path for the message. The list already in use is left in place.
    DataFilePath("cfg_magiccustom.xls", t.sPath);
    MainOutMessage("自定义技能配置文件：" + t.sPath + " 不存在！");
  } else {
    const TXlsSheet& s = t.Sheet();
    const TItemMagange* items = ItemManager();
    auto table = std::make_shared<TCustomMagicTable>();
    rows = ScanTableRows(s, [&](int r) {
      auto str = [&](int c) { return s.GetAsString(c, r); };
      TCustomMagic m;
      try {
        m.nMagicID = static_cast<std::int32_t>(StrictInt(str(0)));
      } catch (const std::invalid_argument& e) {
        throw std::runtime_error(t.Where(r, e.what()));
      }
      const std::int32_t mode = IntOr(str(2), 1);
      if (mode < 1 || mode > 7) {
        OutErrorLog("[FrmDB] " + t.Where(r, "mode " + std::to_string(mode) + " is not 1 to 7; row skipped"));
        return;
      }
      m.nMode = static_cast<std::uint8_t>(mode);
      m.nPowerAttr = static_cast<std::uint8_t>(IntOr(str(3), 0));
      m.nTargetType = static_cast<std::uint8_t>(IntOr(str(4), 0));
      const std::int32_t realHarm = IntOr(str(5), 0);
      // These three negatives become 0 before the cast; otherwise -1 would turn into 255 in the
      // unsigned byte.
      m.nRealHarm = static_cast<std::uint8_t>(realHarm >= -3 && realHarm <= -1 ? 0 : realHarm);
      // Items the cast needs or uses.
      const std::string itemCell = str(6);
      if (!itemCell.empty()) {
        // Present whenever the cell has text, even if all its entries are then skipped.
        m.MagicItem.emplace();
        for (const std::string& entry : SplitPieces(itemCell, "|")) {
          std::string rest;
          const std::string pos = PlaceField(entry, rest);
          const std::string item = PlaceField(rest, rest);
          const std::string count = PlaceField(rest, rest);
          const std::string use = PlaceField(rest, rest);
          if (pos == "0") continue;
          TCMagicItem it;
          it.nPosition = static_cast<std::uint8_t>(IntOr(pos, 2));
          // The item is looked up by name first and then read as a numeric id. The name lookup
          // below confirms that the id exists; without an item manager no name is found and the
          // entry is rejected.
          it.nItemId = items ? items->GetStdItemIdx(item) : 0;
          if (it.nItemId == 0) it.nItemId = IntOr(item, 0);
          const std::string name = it.nItemId != 0 && items ? items->GetStdItemName(it.nItemId) : std::string();
          if (it.nItemId == 0 || name.empty()) {
            OutErrorLog("[FrmDB] " + t.Where(r, "item '" + item + "' names no item definition; entry skipped"));
            continue;
          }
          it.nCount = IntOr(count, 1);
          if (it.nCount <= 0) continue;
          std::int32_t u = IntOr(use, 1);
          // An out-of-range use becomes 1 before the test for 0, so only an explicit 0 drops the
          // entry.
          if (u < 0 || u > 2) u = 1;
          if (u == 0) continue;
          it.nUseType = u;
          // Only use type 2 carries an amount, which is at least 1; for type 1 it is 0 whatever
          // the cell says.
          it.nDuraDec = u == 2 ? std::max(1, IntOr(rest, 1)) : 0;
          m.MagicItem->push_back(it);
          // Builds a readable list beside the records: five of item A and one of item B give
          // A*5,B.
          if (!m.sItemDetail.empty()) m.sItemDetail += ",";
          m.sItemDetail += name;
          if (it.nCount > 1) m.sItemDetail += "*" + std::to_string(it.nCount);
        }
      }
      m.boEveryEffect = str(7) == "1";
      // Tips: 0 after a cast, 1 when the item condition fails, 2.
      std::size_t tip = 0;
      for (const std::string& entry : PlacePieces(str(8), '|')) {
        // Entries beyond the tip array are logged and dropped, which keeps the index below in
        // range.
        if (tip >= m.MagicTip.size()) {
          OutErrorLog("[FrmDB] " + t.Where(r, "more than three tips; '" + entry + "' ignored"));
          continue;
        }
        std::string rest;
        m.MagicTip[tip].sTip = PlaceField(entry, rest);
        m.MagicTip[tip].bEnable = rest == "1";
        ++tip;
      }
      // Target shape.
      std::vector<std::int32_t> p(6, 0);
      std::string rest, f1, f2, f3, f4;
      auto fields = [&](const std::string& cell, int n) {
        // Takes up to n fields and leaves the remainder in `rest`, which the shapes read as their
        // final value. The variables are shared between cases, so this call must come before they
        // are used.
        rest = cell;
        f1 = n > 0 ? PlaceField(rest, rest) : std::string();
        f2 = n > 1 ? PlaceField(rest, rest) : std::string();
        f3 = n > 2 ? PlaceField(rest, rest) : std::string();
        f4 = n > 3 ? PlaceField(rest, rest) : std::string();
      };
      // The target type selects one column from 9 to 12, and the slots mean different things for
      // each type. Type 0 with 2#5#1#3 gives 2, 5, 1, 3; with 2#5#0#3 the last becomes 0, because
      // power mode 0 cancels it.
      switch (m.nTargetType) {
        case 0:
          fields(str(9), 3);
          p[0] = IntOr(f1, 0);
          p[1] = std::max(1, IntOr(f2, 1));
          p[2] = CmPowerMode(IntOr(f3, 0));
          p[3] = p[2] == 0 ? 0 : IntOr(rest, 2);
          break;
        case 1:
          fields(str(10), 4);
          p[0] = IntOr(f1, 0);
          p[1] = IntOr(f2, 1);
          p[2] = CmPowerMode(IntOr(f3, 0));
          p[3] = p[2] == 0 ? 0 : IntOr(f4, 2);
          p[4] = IntOr(rest, 0);
          break;
        case 2:
          fields(str(11), 3);
          p[0] = IntOr(f1, 0);
          p[1] = CmPowerMode(IntOr(f2, 0));
          p[2] = p[1] == 0 ? 0 : IntOr(f3, 2);
          p[3] = IntOr(rest, 0);
          break;
        case 3: {
          fields(str(12), 2);
          const std::int32_t w = IntOr(f1, 3);
          // These four negative widths are read as 3, the same as a blank or non-numeric field.
          p[0] = (w == -4 || w == -6 || w == -8 || w == -9) ? 3 : w;
          p[1] = CmPowerMode(IntOr(f2, 0));
          p[2] = p[1] == 0 ? 0 : IntOr(rest, 2);
          break;
        }
        default:
          break;
      }
      for (std::size_t i = 0; i < 6; ++i) m.TargetParam[i] = p[i];
      // Lasting map effect.
      if (CmModeIn(m.nMode, {5, 6}) && !str(13).empty()) {
        // The cell has nine fields: eight are cut off here and the ninth stays in `rest` for the
        // city war flag.
        std::vector<std::string> f(8);
        rest = str(13);
        for (auto& x : f) x = PlaceField(rest, rest);
        TCMagicMapEffect e;
        e.nEffectId = IntOr(f[0], 0);
        e.nEffectMode = IntOr(f[1], 0);
        e.nIntervalBase = IntOr(f[2], 1000);
        e.nIntervalLevelDec = IntOr(f[3], 0);
        e.nRunTimeBase = IntOr(f[4], 3000);
        e.nRunTimeLevelAdd = IntOr(f[5], 0);
        e.nRunTimeMax = IntOr(f[6], 0);
        // The two flags are on only for an exact "0", so a missing field leaves them off.
        e.bCreateInSafe = f[7] == "0";
        e.bCreateInCityWar = rest == "0";
        m.cmMapEffect = e;
      }
      // Effects with kind numbers.
      if (CmModeIn(m.nMode, {1, 5})) {
        // Each of the three columns numbers its kinds from 1, and the mappings place them side by
        // side: 1 and 2 become 0 and 1, 1 to 5 become 2 to 6, and 1 and 2 of the last become 7 and
        // 8.
        CmKindList(m, str(14), [](std::int32_t k) { return k == 1 || k == 2 ? k - 1 : -1; });
        CmKindList(m, str(15), [](std::int32_t k) { return k >= 1 && k <= 5 ? k + 1 : -1; });
        CmKindList(m, str(16), [](std::int32_t k) { return k == 1 || k == 2 ? k + 6 : -1; });
      }
      // The last argument is how many parameters the cell supplies; it must fit the parameter
      // count of the kind.
      if (CmModeIn(m.nMode, {1, 2})) CmSingle(m, str(17), CME_Push, 5);
      if (m.nMode == 3) CmSingle(m, str(18), CME_Revival, 4);
      if (CmModeIn(m.nMode, {2, 6})) CmSingle(m, str(19), CME_BlueBlood, 5);
      if (CmModeIn(m.nMode, {1, 2, 7})) CmSingle(m, str(20), CME_SpaceMove, 6);
      if (CmModeIn(m.nMode, {1, 2})) CmSingle(m, str(21), CME_Durance, 6);
      if (m.nMode == 4) {
        std::string r2;
        const std::string name = PlaceField(str(22), r2);
        // Without a monster name there is no recall record, even in mode 4.
        if (!name.empty()) {
          TCMagicRecall rc;
          rc.sMonName = name;
          rc.nLevelBase = IntOr(PlaceField(r2, r2), 1);
          rc.nLevelExt = IntOr(r2, 0);
          m.cmRecall = rc;
        }
      }
      if (CmModeIn(m.nMode, {2, 6})) CmListed(m, str(23), CME_MagicShield);
      if (CmModeIn(m.nMode, {1, 2, 5, 6})) {
        // Remembers where the attribute effects begin, so the check on slot 7 touches only them;
        // effects added earlier may be of kinds with fewer parameters.
        const std::size_t before = m.AddEffect ? m.AddEffect->size() : 0;
        CmListed(m, str(24), CME_Attr);
        if (m.AddEffect)
          for (std::size_t i = before; i < m.AddEffect->size(); ++i) {
            std::int32_t& p7 = (*m.AddEffect)[i].nParam[7];
            // An out-of-range value becomes 0 rather than the nearest limit: 300 gives 0, not 255.
            if (p7 < 0 || p7 > 255) p7 = 0;
          }
      }
      {
        std::string r2;
        const std::string f = PlaceField(str(25), r2);
        // Here the flags are reversed from the map effect's: only an exact "1" forbids, so a blank
        // cell allows both uses.
        m.boUseInSafe = f != "1";
        m.boUseInCityWar = r2 != "1";
      }
      if (CmModeIn(m.nMode, {1, 2, 5, 6}))
        for (const std::string& f : SplitPieces(str(26), "#")) {
          const std::int32_t id = IntOr(f, -1);
          // Text that is not a number reads as -1 and is dropped with the negatives. The list is
          // created only when a usable id turns up.
          if (id < 0) continue;
          if (!m.cmBuffID) m.cmBuffID.emplace();
          m.cmBuffID->push_back(id);
        }
      m.boWarriorMagic = str(27) == "1";
      m.nAttRangeID = s.GetAsInteger(28, r);
      m.sAddAttrHint = str(29);
      try {
        // The row is moved into the private table. If the add is refused with an exception, the
        // error is raised again with the row's position.
        TCustomMagicManager::AddCustomMagic(*table, std::move(m));
      } catch (const std::runtime_error& e) {
        throw std::runtime_error(t.Where(r, e.what()));
      }
    });
    // Reached only when the scan finished without an exception, so a failed load leaves the
    // previous list active.
    mgr.SetCustomMagicList(std::move(table));
  }
  // Comes after the new list is in place, because the cool-down text is built from the manager as
  // well as the ordinary magics. It also runs when the sheet is missing, and is skipped when there
  // are no registries.
  if (TEngineRegistries* regs = MagicRegistries()) {
    const std::string sCD = BuildMagicCDText(regs->Magics(), mgr);
    SetMagicTextsAndSend(&sCD, nullptr, false);
  }
  return rows;
}

}  // namespace quarn
