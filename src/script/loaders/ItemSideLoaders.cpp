// The item side tables: treasure boxes, good-attribute sets, unpacking
// items, weapon levels and the item store.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/ItemSideTables.h"
#include "items/client/JsonText.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "items/upgrade/GoodAtt.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

// Largest power of ten of the good-attribute rounding (10^10 overflows).
inline constexpr std::int32_t kMaxGoodAttDivExponent = 9;

namespace {

// True only for a non-empty run of digits, so "-5", "1 2" and an empty text count as item names in
// LoadBoxInfo.
bool IsAllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Reads a column the row cannot do without: text that StrictInt refuses is rethrown as a
// runtime_error that names the row and the column. The other number columns go through
// GetAsInteger or IntOr and get no such check here.
std::int32_t SheetKeyInt(const TSheetTable& t, int col, int row) {
  const std::string text = t.Sheet().GetAsString(col, row);
  try {
    return static_cast<std::int32_t>(StrictInt(text));
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(t.Where(row, "column " + std::to_string(col) + ": " + e.what()));
  }
}

// Like the other loaders here, it builds its table aside under m_loadMu and hands it over in one
// call after the scan, so a load that stops early leaves the table in use as it was. A sheet that
// does not open gives -1.
int TFrmDB::LoadBoxInfo() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_Box.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  const TItemMagange* items = ItemManager();
  auto list = std::make_shared<TBoxList>();
  const int rows = ScanTableRows(s, [&](int r) {
    TBoxConfig box;
    box.nID = SheetKeyInt(t, 0, r);
    box.sName = s.GetAsString(1, r);
    // Columns 2, 3 and 4 share one format; the array ties column 2 + c to its list, so the same
    // loop fills all three.
    std::vector<TAddAbilInfo>* lists[3] = {&box.CanItems, &box.DefItems, &box.JiaItems};
    for (int c = 0; c < 3; ++c) {
      for (const std::string& piece : SplitPieces(s.GetAsString(2 + c, r), "|")) {
        std::string rest;
        // A piece holds the item, a value and a job in this order. FirstField returns the front
        // one and leaves the remainder in rest for the next call.
        const std::string item = FirstField(piece, rest);
        TAddAbilInfo e;
        // Digits are taken as the definition index as they stand, without a lookup. An item whose
        // name is all digits can therefore be given only by its index.
        if (IsAllDigits(item)) {
          e.btID = IntOr(item, 0);
        } else {
          // Without an item manager a name resolves to 0. Such an entry is logged but still
          // appended, so a reader of the list can meet btID 0.
          e.btID = items ? items->GetStdItemIdx(item) : 0;
          if (e.btID == 0) OutErrorLog("[FrmDB] " + t.Where(r, "item '" + item + "' names no item definition"));
        }
        e.nValue = IntOr(FirstField(rest, rest), 0);
        // The cap works from above only: 250 becomes 100, and a field that is no number gives 0.
        e.btJob = std::min(100, IntOr(FirstField(rest, rest), 0));
        lists[c]->push_back(std::move(e));
      }
    }
    // The key is the id as text. Entries keep the sheet order, and a repeated id adds a second
    // entry instead of replacing the first.
    list->emplace_back(std::to_string(box.nID), std::move(box));
  });
  ItemSideTables().BoxList.Set(std::move(list));
  return rows;
}

int TFrmDB::LoadGoodAttListSet() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_goodattset.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  auto sets = std::make_shared<TGoodAttSetList>();
  const int rows = ScanTableRows(s, [&](int r) {
    TGoodAttInfo a;
    a.nStdMode = SheetKeyInt(t, 0, r);
    a.nAttID = SheetKeyInt(t, 1, r);
    a.nAddRate = s.GetAsInteger(2, r);
    const std::string value = s.GetAsString(3, r);
    // An "&" anywhere in the cell selects the weighted form. "5&30|8&70" gives the entries (5, 30)
    // and (8, 70), both with nHiValue 100, and a nValueRate of 0.
    if (value.find('&') != std::string::npos) {
      a.nValueRate = 0;  // weighted values
      std::int32_t sum = 0;
      for (const std::string& piece : SplitPieces(value, "|")) {
        std::string rest;
        TWeightValueRate w;
        w.nValueNum = IntOr(FirstField(piece, rest, "&"), 0);
        w.nLoValue = IntOr(rest, 0);
        // The low range takes the first value that is not 0, which is 5 for "5&30|8&70".
        if (a.nValueLoRange == 0 && w.nValueNum != 0) a.nValueLoRange = w.nValueNum;
        sum += w.nLoValue;
        a.mWeightValueRate.push_back(w);
      }
      // The total of the weights is known only after the last piece, so it is written into the
      // entries in a second pass.
      for (TWeightValueRate& w : a.mWeightValueRate) w.nHiValue = sum;
    } else {
      a.nValueRate = -1;
      std::string range = value;
      // The part after "|" is the rate. Without it, or when it is no number, the rate stays -1,
      // which differs from the 0 of the weighted form.
      if (const auto bar = value.find('|'); bar != std::string::npos) {
        range = value.substr(0, bar);
        a.nValueRate = IntOr(value.substr(bar + 1), -1);
      }
      // One number other than 0 is both ends of the range: "7" gives 7 to 7. Other text, "0"
      // included, is split into a low and a high end, and an end that is no number counts as 0.
      const std::int32_t n = IntOr(range, 0);
      if (n != 0) {
        a.nValueLoRange = a.nValueHiRange = n;
      } else {
        std::string rest;
        a.nValueLoRange = IntOr(FirstField(range, rest), 0);
        a.nValueHiRange = IntOr(rest, 0);
      }
    }
    std::int32_t exp = s.GetAsInteger(4, r);
    if (exp > kMaxGoodAttDivExponent) {
      OutErrorLog("[FrmDB] " + t.Where(r, "rounding exponent " + std::to_string(exp) + " is above " +
                                             std::to_string(kMaxGoodAttDivExponent) + "; " +
                                             std::to_string(kMaxGoodAttDivExponent) + " used"));
      exp = kMaxGoodAttDivExponent;
    }
    a.nDivRate = 1;
    // Builds the divisor in whole numbers: exponent 2 gives 100. An exponent of 0 or below skips
    // the loop and leaves 1, so the divisor cannot become 0.
    for (std::int32_t i = 0; i < exp; ++i) a.nDivRate *= 10;
    a.sAttIDAddRateList = SplitPieces(s.GetAsString(5, r), "#");
    a.nAttMinCnt = s.GetAsInteger(6, r);
    a.nAttMaxCnt = s.GetAsInteger(7, r);
    a.nLinkID = s.GetAsInteger(8, r);
    (*sets)[a.nStdMode].push_back(std::move(a));
  });
  SetGoodAttSetList(std::move(sets));
  return rows;
}

int TFrmDB::LoadUnbindList() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  const std::string path = FileInFolder(FolderPath(EnvirDir()), "UnbindList.txt");
  std::vector<std::string> lines;
  const TTextLoad res = LoadTextLines(path, lines);
  // A missing file is accepted and leaves the current list and lookup in place; a file that is
  // there but cannot be read throws.
  if (res == TTextLoad::Missing) return 0;
  if (res == TTextLoad::Failed) throw std::runtime_error(path + ": does not read");
  auto list = std::make_shared<TUnbindList>();
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> f = SplitPieces(line, " \t");
    // A short line is filled up with empty fields, so the reads of f[1] to f[3] stay inside the
    // vector; fields after the fourth are dropped.
    f.resize(4);
    TUnbindInfo u;
    u.nUnbindCode = IntOr(f[0], 0);
    u.sItemName = std::string(CutGbk(f[1], 50));
    u.nUnPackCount = IntOr(f[2], 0);
    u.nItemMode = IntOr(f[3], 0);
    // The key keeps the first field as written, while the lookup below compares the number: "007"
    // is stored under "007" and found as code 7.
    list->emplace_back(f[0], std::move(u));
  }
  ItemSideTables().UnbindList.Set(std::move(list));
  // The lookup asks for the list at each call instead of capturing it, so a reload needs no new
  // registration to take effect. Entries are tried in file order: the first with the code wins,
  // and count stays untouched when none has it.
  if (TItemMagange* m = ItemManager())
    m->SetUnpackLookup([](std::int32_t code, std::int32_t& count) {
      for (const auto& [key, u] : *ItemSideTables().UnbindList.Get())
        if (u.nUnbindCode == code) {
          count = u.nUnPackCount;
          return true;
        }
      return false;
    });
  return 0;
}

int TFrmDB::LoadWeaponLv() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_weaponlv.xls", t, true)) return -1;
  const TXlsSheet& s = t.Sheet();
  constexpr int col = 1;  // Colindex: column 0 only marks the row
  auto table = std::make_shared<TWeaponLvTable>();
  // The client copy is built during the same scan and carries only the level and its experience;
  // the other columns stay in the server's table.
  std::string arr = "[";
  const int rows = ScanTableRows(s, [&](int r) {
    TWeaponLv w;
    w.nLv = SheetKeyInt(t, col + 0, r);
    w.nExp = s.GetAsInteger(col + 1, r);
    w.nMacRate = s.GetAsInteger(col + 2, r);
    w.nAddValue = static_cast<std::uint16_t>(s.GetAsInteger(col + 3, r));
    w.nMacAddValue = static_cast<std::uint16_t>(s.GetAsInteger(col + 4, r));
    w.nPrice = static_cast<std::uint64_t>(s.GetAsInt64(col + 5, r));
    w.nAddLowValue = s.GetAsInteger(col + 6, r);
    w.nQuality = SheetKeyInt(t, col + 7, r);
    w.nMoneyType = s.GetAsInteger(col + 8, r);
    if (w.nMoneyType == 0) w.nMoneyType = 1;
    if (arr.size() > 1) arr += ',';
    arr += "{\"lv\":" + std::to_string(w.nLv) + ",\"exp\":" + std::to_string(w.nExp) + "}";
    // Level and quality together identify a row: level 3 of quality 2 becomes "3-2". emplace does
    // not overwrite, so a repeated pair shows up as a failed insert and throws.
    const std::string key = std::to_string(w.nLv) + "-" + std::to_string(w.nQuality);
    if (!table->emplace(key, w).second) throw std::runtime_error(t.Where(r, "Key重复 " + key));
  });
  arr += ']';
  ItemSideTables().WeaponLvList.Set(std::move(table));
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, arr);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
  return rows;
}

int TFrmDB::LoadShop() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_store.xls", t, false)) {
    // The other sheets of these loaders give -1 when they do not open; the store throws instead,
    // and DataFilePath supplies the path for the message.
    DataFilePath("cfg_store.xls", t.sPath);
    throw std::runtime_error("---> 文件：" + t.sPath + " 不存在！");
  }
  const TXlsSheet& s = t.Sheet();
  const TItemMagange* items = ItemManager();
  auto list = std::make_shared<TShopList>();
  const int rows = ScanTableRows(s, [&](int r) {
    auto str = [&](int c) { return s.GetAsString(c, r); };
    TShopItem e;
    e.nID = SheetKeyInt(t, 0, r);
    e.nItemId = s.GetAsInteger(1, r);
    const TXLSCellType ct = s.GetCellType(3, r);
    // A numeric cell is one cost type and leaves ArrCostType empty. Text such as "1#2#5" puts 1, 2
    // and 5 into ArrCostType and leaves the last one, 5, in nCostType.
    if (ct == xctFloat) {
      e.nCostType = s.GetAsInteger(3, r);
    } else if (ct != xctNone) {
      for (const std::string& p : SplitPieces(str(3), "#")) {
        const auto v = static_cast<std::uint8_t>(IntOr(p, 0));
        e.ArrCostType.push_back(v);
        e.nCostType = v;
      }
    }
    e.nPrice = s.GetAsInteger(4, r);
    e.nNowPrice = s.GetAsInteger(5, r);
    e.btLeafType = s.GetAsInteger(6, r);
    e.nIndex = s.GetAsInteger(7, r);
    e.btShowLable = static_cast<std::uint8_t>(s.GetAsInteger(8, r));
    e.btIsAutoUse = static_cast<std::uint8_t>(s.GetAsInteger(9, r));
    e.sShowScriptId = str(10);
    {
      std::string rest;
      e.btLimitType = static_cast<std::uint8_t>(IntOr(FirstField(str(11), rest), 0));
      e.nLimitCount = IntOr(rest, 0);
    }
    e.sBuyScriptId = str(12);
    {
      std::string rest;
      // The two ends have different defaults: a minimum that is no number becomes 1, a maximum
      // becomes 0.
      e.nCountMin = IntOr(FirstField(str(13), rest), 1);
      e.nCountMax = IntOr(rest, 0);
    }
    // The name and look are copied from the item definition at load time, so the items have to be
    // loaded before the store. Without an item manager no row gets past this check.
    const TItem* it = items ? items->GetItem(e.nItemId) : nullptr;
    if (!it) {
      OutErrorLog("[FrmDB] " + t.Where(r, "item index " + std::to_string(e.nItemId) + " names no item; row dropped"));
      return;
    }
    e.sName = it->Name;
    e.nLook = static_cast<std::int32_t>(it->Looks);
    e.nBindRules = IntOr(str(14), 0);
    e.StartDate = std::string(CutGbk(str(15), 20));
    e.EndDate = std::string(CutGbk(str(16), 20));
    e.StartTime = std::string(CutGbk(str(17), 20));
    e.EndTime = std::string(CutGbk(str(18), 20));
    list->push_back(std::move(e));
  });
  ItemSideTables().Shoplist.Set(std::move(list));
  return rows;
}

}  // namespace quarn
