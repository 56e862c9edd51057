// The suit sheets: suits by item name ("cfg_suit.xls", with its client
// copy and the names of every suit piece) and by number ("cfg_suitEX.xls").
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/records/ItemSideTables.h"
#include "items/client/JsonText.h"
#include "items/suit/SuitTables.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

namespace {

// The bodies' suit calculators read one copy of both suit tables: every
// successful suit load hands them the tables now in use, with the loader's
// kit names (a name stays once loaded, also when no kit lists it any more).
void PublishSuitTablesToBodies() {
  // Both suit loaders call this with m_loadMu held, so two publications cannot interleave. Each
  // list is dereferenced, so both must hold a table, if only an empty one, even when just one
  // sheet has been loaded.
  auto t = std::make_shared<TSuitTables>();
  t->g_SuitList = *ItemSideTables().SuitList.Get();
  t->g_SuitEXList = *ItemSideTables().SuitEXList.Get();
  // The names indexed from the kits come first and the loader's names are then merged in, which is
  // how names that no kit lists any more survive.
  t->IndexKitNames();
  if (const auto names = ItemSideTables().SuitItemList.Get()) t->g_SuitItemList.insert(names->begin(), names->end());
  SetSuitTables(std::move(t));
}

// Pieces "attribute#value" (a piece without "#" gives the value 0), job 3.
std::vector<TAddAbilInfo> SuitAbilPieces(const std::string& cell) {
  // `5#10|7` gives two entries: attribute 5 with value 10 and attribute 7 with value 0.
  std::vector<TAddAbilInfo> out;
  for (const std::string& p : SplitPieces(cell, "|")) {
    std::string rest;
    TAddAbilInfo a;
    a.btID = IntOr(FirstField(p, rest), 0);
    a.btJob = 3;
    a.nValue = IntOr(rest, 0);
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<std::int32_t> SuitIntPieces(const std::string& cell) {
  std::vector<std::int32_t> out;
  // An entry that is not a number is kept as 0, while an empty one disappears: `1|x|3` gives 1, 0,
  // 3 and `1||3` gives 1, 3.
  for (const std::string& p : SplitPieces(cell, "|")) out.push_back(IntOr(p, 0));
  return out;
}

// Rows from `first` while column 0 does not end the sheet; "//" rows skipped.
template <class F>
int SuitRows(const TXlsSheet& s, int first, F fn) {
  // Declared outside the loop because it is also the result: the row that ended the sheet, or
  // kXlsMaxRows when none did.
  int r = first;
  for (; r < kXlsMaxRows; ++r) {
    const int k = IsValidLine(s.GetAsString(0, r));
    if (k == 1) break;
    if (k == 2) continue;
    fn(r);
  }
  return r;
}

}  // namespace

// Returns -1 when the sheet is missing and 1 after a load. Everything is gathered in local objects
// first, so a key that SheetKeyInt rejects throws before any table, version or client copy has
// changed.
int TFrmDB::LoadSuit() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_suit.xls", t, true)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<TSuitList>();
  // Works on a copy of the names in use: earlier names carry over, and the published set does not
  // change under its readers.
  auto names = std::make_shared<TSuitItemNames>(*ItemSideTables().SuitItemList.Get());
  std::string arr = "[";
  // Rows 0 and 1 are the headings.
  SuitRows(s, 2, [&](int r) {
    auto str = [&](int c) { return s.GetAsString(c, r); };
    suitrec::TSuit suit;
    suit.Idx = SheetKeyInt(t, 0, r);
    suit.Number = s.GetAsInteger(2, r);
    std::string obj = "{\"Idx\":" + std::to_string(suit.Idx) + ",\"package\":";
    AppendJsonString(obj, str(1));
    obj += ",\"number\":" + std::to_string(suit.Number);
    const char* keys[] = {"kititems", "attribute", "percent", "Special", "prompt", "notes"};
    // The keys match columns 3 to 8 in order, from `kititems` at 3 to `notes` at 8. The client
    // gets the raw cell texts, not the pieces split below, and the notes go into this text only.
    for (int i = 0; i < 6; ++i) {
      obj += ",\"";
      obj += keys[i];
      obj += "\":";
      AppendJsonString(obj, str(3 + i));
    }
    obj += '}';
    for (const std::string& name : SplitPieces(str(3), "|")) {
      suit.itemsList.push_back(name);
      names->insert(name);
    }
    suit.Attribute = SuitAbilPieces(str(4));
    suit.Percent = SuitAbilPieces(str(5));
    suit.Special = SuitIntPieces(str(6));
    suit.Prompt = str(7);
    list->push_back(std::move(suit));
    // `arr` holds just the bracket before the first suit, so the comma starts with the second; a
    // sheet without suits ends as `[]`.
    if (arr.size() > 1) arr += ',';
    arr += obj;
  });
  arr += ']';
  // Both tables must be set before PublishSuitTablesToBodies, which reads them back from
  // ItemSideTables and would otherwise hand out the previous ones.
  ItemSideTables().SuitItemList.Set(std::move(names));
  ItemSideTables().SuitList.Set(std::move(list));
  PublishSuitTablesToBodies();
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, arr);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
  return 1;
}

// Returns 0 for a missing sheet as well as for a finished load. This table has no version and no
// client copy.
int TFrmDB::LoadSuitEX() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_suitEX.xls", t, false)) return 0;
  const TXlsSheet& s = t.Sheet();
  auto list = std::make_shared<TSuitEXList>();
  // Reading starts at row 0, so a text heading has to be a row SuitRows skips; otherwise it
  // reaches SheetKeyInt and ends the load.
  SuitRows(s, 0, [&](int r) {
    auto str = [&](int c) { return s.GetAsString(c, r); };
    TSuitinfo e;
    e.nSuitID = SheetKeyInt(t, 1, r);
    e.btSuitType = static_cast<std::uint8_t>(s.GetAsInteger(2, r));
    e.sSuitName = str(3);
    e.nSuitLv = s.GetAsInteger(4, r);
    e.nSuitNum = s.GetAsInteger(5, r);
    for (const std::string& p : SplitPieces(str(6), "#")) {
      std::int64_t slot = 0;
      try {
        slot = StrictInt(p);
      } catch (const std::invalid_argument& ex) {
        // Rethrown with the file and row added, which StrictInt does not know. Slot text that is
        // not a number ends the load, while a number out of range is only logged and ignored.
        throw std::runtime_error(t.Where(r, std::string("slot: ") + ex.what()));
      }
      if (slot < 0 || slot >= kSuitEquipSlots) {
        OutErrorLog("[FrmDB] " + t.Where(r, "slot " + std::to_string(slot) + " is not 0 to " +
                                               std::to_string(kSuitEquipSlots - 1) + "; ignored"));
        continue;
      }
      e.arrEquip[static_cast<std::size_t>(slot)] = true;
    }
    // Column 8 fills AttList and column 9 AttPencentList. A piece reads job, attribute, value:
    // `1#12#30` is job 1, attribute 12, value 30.
    for (int c = 8; c <= 9; ++c) {
      for (const std::string& p : SplitPieces(str(c), "|")) {
        std::string rest;
        const std::int32_t job = IntOr(FirstField(p, rest), 0);
        const std::string attr = FirstField(rest, rest);
        // `1#0#3-9` in column 8 becomes four entries for job 1: attributes 5 and 7 with 3, and 6
        // and 8 with 9. In column 9 an attribute of 0 is stored like any other.
        if (c == 8 && attr == "0") {
          // A range "low-high": the low and high of the two attribute pairs 5/6 and 7/8.
          std::string high;
          const std::int32_t lo = IntOr(FirstField(rest, high, "-"), 0), hi = IntOr(high, 0);
          const std::pair<std::int32_t, std::int32_t> four[] = {{5, lo}, {6, hi}, {7, lo}, {8, hi}};
          for (const auto& [id, v] : four) {
            TAddAbilInfo a;
            a.btID = id;
            a.btJob = job;
            a.nValue = v;
            e.AttList.push_back(std::move(a));
          }
          continue;
        }
        TAddAbilInfo a;
        a.btID = IntOr(attr, 0);
        a.btJob = job;
        a.nValue = IntOr(rest, 0);
        (c == 8 ? e.AttList : e.AttPencentList).push_back(std::move(a));
      }
    }
    e.Special = SuitIntPieces(str(10));
    e.bDistinct = s.GetAsInteger(12, r) == 1;
    e.Prompt = str(13);
    list->push_back(std::move(e));
  });
  ItemSideTables().SuitEXList.Set(std::move(list));
  PublishSuitTablesToBodies();
  return 0;
}

}  // namespace quarn
