// The drop detail table "cfg_monitems.xls" with its numbered follow-on
// sheets, the equipment-step table and the drop-set sheet "cfg_dropset.xls".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/drops/DropSets.h"
#include "engine/drops/MonDropTables.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProcessGlobals.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"

namespace quarn {

namespace monitemsdb {

using moncells::TrimText;

// The loop runs from 0 to this number inclusive, so six names are tried: "cfg_monitems.xls", then
// "cfg_monitems1.xls" to "cfg_monitems5.xls".
constexpr int kNumberedSheets = 5;
constexpr const char* kDropSetFile = "cfg_dropset.xls";
constexpr std::size_t kDropSetNameBytes = 32;

// The length counts bytes, not characters, and the result is an owned string that outlives the
// cell text.
std::string Cut(std::string_view s, std::size_t n) { return std::string(CutGbk(s, n)); }

// Drops the part before the first blank: "2000-01-01 08:30:00" gives "08:30:00", while "08:30:00"
// has no blank and comes back whole.
std::string AfterSpace(const std::string& s) {
  const std::size_t p = s.find(' ');
  return p == std::string::npos ? s : s.substr(p + 1);
}

}  // namespace monitemsdb

// Adds the sheet rows to the entries already in `list`. Returns -2 with `list` untouched when the
// unnumbered sheet is missing, even if numbered ones exist; callers test for -2 and then publish
// nothing.
int TFrmDB::LoadMonItemsDB(TMonItemExTable& list) {
  using namespace monitemsdb;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  std::string probe;
  DataFilePath("cfg_monitems.xls", probe);
  if (!FileExists(probe)) return -2;
  TEngineRegistries* regs = MagicRegistries();
  const TItemMagange* items = ItemManager();
  // Entries are filled here and published read-only.
  std::map<std::string, std::shared_ptr<TMonItemEx>> build;
  // Each entry is copied with its details, because rows are appended below and the objects in
  // `list` may be shared with readers.
  for (const auto& [name, e] : list) {
    auto copy = std::make_shared<TMonItemEx>();
    copy->MonId = e->MonId;
    copy->MonName = e->MonName;
    copy->ItemDetail = e->ItemDetail;
    build.emplace(name, std::move(copy));
  }
  int total = 0;
  for (int n = 0; n <= kNumberedSheets; ++n) {
    const std::string file = n == 0 ? "cfg_monitems.xls" : "cfg_monitems" + std::to_string(n) + ".xls";
    TSheetTable t;
    // A numbered sheet that does not open is passed over and the next number is still tried, so
    // gaps in the numbering are allowed.
    if (!OpenDataTable(file, t, true)) continue;
    StoreTableVersion("cfg_monitems", t.sVersion, nullptr);
    const TXlsSheet& s = t.Sheet();
    total += ScanTableRows(s, [&](int r) {
      const std::string name(TrimText(s.GetAsString(1, r)));
      if (name.empty()) return;
      // Without registries the id is -1, which keeps the row; an id of 0 drops it.
      const std::int32_t monId = regs ? regs->GetMonID(name) : -1;
      if (monId == 0) return;
      // Indexing creates an empty pointer for a new name, filled just below. Later rows with the
      // same name, from this sheet or a following one, append to that entry. The key is the uncut
      // name, while MonName is cut to 50 bytes.
      auto& entry = build[name];
      if (!entry) {
        entry = std::make_shared<TMonItemEx>();
        entry->MonId = monId;
        entry->MonName = Cut(name, 50);
      }
      TMonItemDetail d;
      d.StartLv = s.GetAsInteger(2, r);
      d.EndLv = s.GetAsInteger(3, r);
      d.ItemId = s.GetAsInteger(4, r);
      d.ItemName = Cut(s.GetAsString(5, r), 50);
      d.PercentEx = s.GetAsInteger(6, r);
      d.Percent = s.GetAsInteger(7, r);
      d.Amount = Cut(s.GetAsString(8, r), 20);
      d.Grouping = s.GetAsInteger(9, r);
      d.StartDate = Cut(s.GetAsString(10, r), 20);
      d.EndDate = Cut(s.GetAsString(11, r), 20);
      // The cell may carry a date before the time, so the date goes first and the 20 byte cut
      // comes after it.
      d.StartTime = Cut(AfterSpace(s.GetAsString(12, r)), 20);
      d.EndTime = Cut(AfterSpace(s.GetAsString(13, r)), 20);
      d.ChuFa = Cut(s.GetAsString(14, r), 50);
      d.DropSet = s.GetAsInteger(15, r);
      d.Overlap = s.GetAsInteger(16, r);
      const std::string trimmed(TrimText(d.ItemName));
      // Fills whichever of id and name the row leaves out: id 0 with a name is looked up by name,
      // a positive id with an empty name gets the item's name. A row giving both is kept as
      // written.
      if (d.ItemId == 0 && !trimmed.empty())
        d.ItemId = ItemIndexByName(trimmed);
      else if (d.ItemId > 0 && d.ItemName.empty() && items)
        d.ItemName = Cut(items->GetStdItemName(d.ItemId), 50);
      entry->ItemDetail.push_back(std::move(d));
    });
  }
  TMonItemExTable out;
  for (auto& [name, e] : build) out.emplace(name, std::move(e));
  // The result replaces `list` in one step at the end, so an exception while reading a sheet
  // leaves the caller's table as it was.
  list = std::move(out);
  // Kept as it always was: a comment row counts, so a sheet of headings alone
  // still switches the configured drops on (and its empty table drops nothing).
  g_NewMonItemExit.store(total > 0);
  return total;
}

// Merges the sheet into a copy of the current table and swaps the copy in. A key that is no longer
// in the sheet therefore keeps its former values.
int TFrmDB::LoadEquipStepDropRate() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_equipstepdroprate.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto cur = LoaderTables().EquiStepRateList.Get();
  auto next = cur ? std::make_shared<TEquiStepRateList>(*cur) : std::make_shared<TEquiStepRateList>();
  const int rows = ScanTableRows(s, [&](int r) {
    const std::int32_t key = s.GetAsInteger(0, r);
    // Finds or creates the entry, so with a repeated key the later row's parameters win.
    TAddAbilInfo& a = (*next)[key];
    a.btID = key;
    a.nParam1 = s.GetAsInteger(1, r);
    a.nParam2 = s.GetAsInteger(2, r);
  });
  LoaderTables().EquiStepRateList.Swap(std::move(next));
  return rows;
}

int TFrmDB::LoadDropSet() {
  using namespace monitemsdb;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TDropSetMgr* mgr = DropSetMgr();
  if (!mgr) {
    OutErrorLog("[FrmDB] LoadDropSet: the drop-set manager does not exist");
    return -1;
  }
  // A missing sheet keeps the sets in use.
  TSheetTable t;
  if (!OpenDataTable(kDropSetFile, t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  std::vector<TDropSet> rows;
  // Rows are gathered first and handed over in one call, so the manager is not touched while the
  // sheet is still being read.
  const int stop = ScanTableRows(s, [&](int r) {
    TDropSet d;
    d.nIdx = s.GetAsInteger(0, r);
    d.sName = Cut(s.GetAsString(1, r), kDropSetNameBytes);
    d.nGroupID = s.GetAsInteger(2, r);
    d.nGroup = s.GetAsInteger(3, r);
    rows.push_back(std::move(d));
  });
  // A repeated item index raises "Key重复" with the rows before it in place.
  mgr->LoadRows(rows);
  return stop;
}

}  // namespace quarn
