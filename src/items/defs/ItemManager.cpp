/*
 * Loads the two item sheets into a new set of tables, publishes it with one pointer swap and
 * answers look-ups and box openings from the set in use. LoadItemsDB drives the load: LoadItem
 * fills a fresh TItemTables under the shared workbook's lock, and Publish runs only when nothing
 * threw, so a failed load leaves the old set in place. Replaced tables are released after a delay,
 * so a definition returned by a look-up is for short use: store its index, not the pointer.
 */
#include "items/defs/ItemManager.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/HUtil32.h"
#include "items/client/ClientConfig.h"
#include "items/defs/ItemColumns.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

namespace {
std::atomic<TItemMagange*> g_ItemManager{nullptr};

constexpr const char* kEquipFile = "cfg_equip.xls";
constexpr const char* kItemFile = "cfg_item.xls";
constexpr const char* kStdItemKey = "cfg_stditem";
constexpr int kItemTableReleaseSeconds = 30;
// A box entry without a count (every fixed item) gives this many pieces an
// opening.
constexpr std::int32_t kBoxPiecesOfCountZero = 1;

// Reads a sheet into the shared workbook; a missing file or one that does
// not read ends the load.
TXlsSheet& OpenSheet(TKRExcel& x, const char* file, std::string& path) {
  if (!ReadDataTable(x, file, path)) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      throw std::runtime_error(StrFormat("---> 文件：%s 不存在！", path.empty() ? file : path.c_str()));
    throw std::runtime_error(path + " is no readable workbook");
  }
  return x.Sheets(0);
}
}  // namespace

// Acquire pairs with the release in SetItemManager, so a thread that sees the pointer also sees
// the manager as it was set up.
TItemMagange* ItemManager() { return g_ItemManager.load(std::memory_order_acquire); }
void SetItemManager(TItemMagange* m) { g_ItemManager.store(m, std::memory_order_release); }

// Sorts by the high 16 bits, the order number; entries with equal order stay in the sequence they
// came in.
void BubbleSort(std::vector<std::uint32_t>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](std::uint32_t a, std::uint32_t b) { return (a >> 16) < (b >> 16); });
}

TItemMagange::TItemMagange() = default;

TItemMagange::~TItemMagange() {
  // Another manager may have been set since, so only this one's own registration is withdrawn.
  if (ItemManager() == this) SetItemManager(nullptr);
}

bool TItemMagange::AddBindMoneyList(std::vector<TBindMoney>& list, std::int32_t nGroupId, std::int32_t nOrder,
                                    std::int32_t nItemId) {
  // The loader passes -1 for a number it could not read.
  if (nGroupId == -1 || nOrder == -1) return false;
  TBindMoney* g = nullptr;
  for (auto& b : list)
    if (b.btGroupId == static_cast<std::uint8_t>(nGroupId)) g = &b;
  if (!g) {
    list.push_back(TBindMoney{static_cast<std::uint8_t>(nGroupId), {}});
    // Taken after push_back, which can move the groups in memory.
    g = &list.back();
  }
  // Order 2 with item 45 packs to 2 * 65536 + 45 = 131117.
  g->ArrBindItem.push_back((static_cast<std::uint32_t>(nOrder) << 16) | (static_cast<std::uint32_t>(nItemId) & 0xFFFF));
  BubbleSort(g->ArrBindItem);
  return true;
}

int TItemMagange::LoadItem(TItemTables& t) const {
  TKRExcel& x = SharedWorkbook();
  // Both sheets go through the one shared workbook, so the lock lasts until the method returns.
  auto lock = x.Guard();
  std::string equipPath;
  TXlsSheet* sheet = &OpenSheet(x, kEquipFile, equipPath);
  std::string version = FileMd5Hex(equipPath);
  t.m_BoxList.Clear();
  t.m_BindMoneyList.clear();
  std::string values;  // the client objects, comma-joined

  auto addClient = [&](TJsonObjText& j) {
    if (!values.empty()) values += ',';
    values += j.Take();
  };
  ScanTableRows(*sheet, [&](int r) {
    if (sheet->GetAsInteger(0, r) == 0) return;
    auto it = std::make_unique<TItem>();
    TJsonObjText j(true);
    try {
      ReadEquipRow(*sheet, r, *it, j);
    } catch (const std::exception& e) {
      throw std::runtime_error(StrFormat("%s row %d: %s", kEquipFile, r + 1, e.what()));
    }
    // The first row with an index or name wins, and a dropped one sends no client object either.
    // Equipment is read first, so it also wins over the item sheet.
    if (t.m_ItemList.HasIdx(it->nIdx) || t.m_ItemList.HasName(it->Name)) {
      MainOutMessage(StrFormat("物品重复：Id %d,Name %s", it->nIdx, it->Name.c_str()));
      OutErrorLogF("%s row %d: duplicate item %d '%s' dropped", kEquipFile, r + 1, it->nIdx, it->Name.c_str());
      return;
    }
    t.m_ItemList.add(std::move(it));
    addClient(j);
  });

  std::string itemPath;
  sheet = &OpenSheet(x, kItemFile, itemPath);
  // The two digests are joined, so a change in either file changes the version.
  version += FileMd5Hex(itemPath);
  t.SysMoneyList.clear();
  // Only this scan's result is returned; that of the equipment sheet is not kept.
  int stop = ScanTableRows(*sheet, [&](int r) {
    if (sheet->GetAsInteger(0, r) == 0) return;
    auto it = std::make_unique<TItem>();
    try {
      ReadItemRow(*sheet, r, *it);
    } catch (const std::exception& e) {
      throw std::runtime_error(StrFormat("%s row %d: %s", kItemFile, r + 1, e.what()));
    }
    std::string col7 = sheet->GetAsString(7, r);
    std::size_t h = col7.find('#');
    // For StdMode 41 a text such as "3#2" means group 3, order 2: the item joins that group and
    // Reserved holds the group number. Either branch must run before ItemRowJson, which writes
    // Reserved and the flag.
    if (it->StdMode == 41 && h != std::string::npos) {
      std::int32_t group = Str_ToInt(col7.substr(0, h), -1);
      std::string rest = col7.substr(h + 1), order;
      GetValidStr3(rest, order, "#");
      std::int32_t nOrder = Str_ToInt(order, -1);
      AddBindMoneyList(t.m_BindMoneyList, group, nOrder, it->nIdx);
      it->Reserved = static_cast<std::uint16_t>(group);
      it->boAutoEat = true;
    } else {
      ReadReservedColumn(col7, sheet->GetAsInteger(7, r), *it);
    }
    if (it->StdMode == 200) t.m_BoxList.AddBoxFromText(it->nIdx, sheet->GetAsString(19, r));
    const char* dup = nullptr;
    if (t.m_ItemList.HasIdx(it->nIdx))
      dup = "物品ID重复：Id %d,Name %s";
    else if (t.m_ItemList.HasName(it->Name))
      dup = "物品名称重复：Id %d,Name %s";
    if (dup) {
      MainOutMessage(StrFormat(dup, it->nIdx, it->Name.c_str()));
      OutErrorLogF("%s row %d: duplicate item %d '%s' dropped", kItemFile, r + 1, it->nIdx, it->Name.c_str());
      return;
    }
    std::int32_t unpack = 0;
    bool hasUnpack = m_unpack && m_unpack(static_cast<std::int32_t>(it->Shape), unpack);
    TJsonObjText j(true);
    ItemRowJson(*sheet, r, *it, hasUnpack, unpack, j);
    // Has to come before the move below, which leaves `it` null.
    if (it->nIdx < 100)
      t.SysMoneyList.push_back(TSysMoney{it->nIdx, static_cast<std::int32_t>(it->Looks), it->nBindIdx,
                                         static_cast<std::int32_t>(it->Shape), it->Name});
    t.m_ItemList.add(std::move(it));
    addClient(j);
  });
  x.Clear(1);

  t.sVersion = version;
  std::string copy = "{\"LableName\":\"cfg_stditem\",\"Ver\":";
  AppendJsonString(copy, version);
  copy += ",\"Value\":[";
  copy += values;
  copy += "]}";
  // The clients read the table in the legacy code page: the texts arrive
  // as they would after that round trip (see TJsonObjText).
  t.sClientCopy = std::move(copy);
  return stop;
}

// Returns the item sheet's scan result, or -1 after a failed load.
int TItemMagange::LoadItemsDB() {
  auto fresh = std::make_unique<TItemTables>();
  int stop = 0;
  try {
    stop = LoadItem(*fresh);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("item tables not loaded, the tables in use stay: ") + e.what());
    MainOutMessage(e.what());
    return -1;
  }
  Publish(std::move(fresh));
  return stop;
}

void TItemMagange::Publish(std::unique_ptr<TItemTables> tables) {
  {
    // Both entries change under the value list's monitor, so a reader that holds it sees a version
    // and a text that belong together. The second SetValue locks that same recursive mutex again.
    auto g = g_ClientConfigValue.Guard();
    g_ClientConfig.SetValue(kStdItemKey, tables->sVersion);
    g_ClientConfigValue.SetValue(kStdItemKey, tables->sClientCopy);
  }
  std::lock_guard<std::mutex> g(m_pubMu);
  // New readers get the new tables before the old ones are given up. A thread that loaded the old
  // pointer earlier has the 30 seconds of kItemTableReleaseSeconds to finish with it.
  m_cur.store(tables.get(), std::memory_order_release);
  std::unique_ptr<TItemTables> old = std::move(m_own);
  m_own = std::move(tables);
  if (old) AddDelayFreeObject(std::move(old), kItemTableReleaseSeconds);
}

const TItem* TItemMagange::GetItem(std::string_view name) const {
  const TItemTables* t = Tables();
  return t ? t->m_ItemList.GetForName(name) : nullptr;
}

std::string TItemMagange::GetStdItemName(std::int32_t idx) const {
  const TItem* it = GetItem(idx);
  return it ? it->Name : std::string();
}

std::int32_t TItemMagange::GetStdItemIdx(std::string_view name) const {
  const TItem* it = GetItem(name);
  // 0 is free to mean "not found" because TMyItemList::add refuses index 0.
  return it ? it->nIdx : 0;
}

// Looks for StdMode 999 with the number in AniCount; of several, the last added is taken.
const TItem* TItemMagange::FindItemOfMonIdx(std::int32_t monIdx) const {
  const TItemTables* t = Tables();
  return t ? t->m_ItemList.FindItemIdxOfAniCount(999, monIdx) : nullptr;
}

bool TItemMagange::GetBoxData(std::int32_t nBoxID, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
                              std::vector<TBoxItemInfo>& out) const {
  const TItemTables* t = Tables();
  const TBoxItem* box = t ? t->m_BoxList.GetData(nBoxID) : nullptr;
  if (!box) return false;
  try {
    return RollBox(*box, nCount, btSex, btJob, g_DataConfig->Getkfday(), GameRandom, out);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("GetBoxData %d", nBoxID), e);
    // A roll that threw still returns true, so true does not promise new entries in `out`.
    return true;
  }
}

bool TItemMagange::GetBoxGive(std::int32_t nBoxID, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
                              std::vector<TBoxItemInfo>& out) const {
  // No opening still gives the fixed entries once, as GetBoxData does.
  const std::int32_t perRound = nCount <= 0 ? nCount : 1;
  std::vector<TBoxItemInfo> opening;
  for (std::int32_t n = 0; n < std::max(nCount, 1); ++n) {
    opening.clear();
    if (!GetBoxData(nBoxID, perRound, btSex, btJob, opening)) return false;
    for (TBoxItemInfo& e : opening) {
      // Done before merging, so three openings that each give a fixed item without a count end as
      // one entry of 3. Entries merge only when item and article are equal, and those already in
      // `out` take part.
      if (e.nCount <= 0) e.nCount = kBoxPiecesOfCountZero;
      auto same = std::find_if(out.begin(), out.end(), [&e](const TBoxItemInfo& o) {
        return o.nItemID == e.nItemID && o.nArticle == e.nArticle;
      });
      // The sum is made in 64 bits and capped at the int32 maximum, so it cannot wrap.
      if (same == out.end())
        out.push_back(e);
      else
        same->nCount = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(same->nCount) + e.nCount,
                                   std::numeric_limits<std::int32_t>::max()));
    }
  }
  return true;
}

bool TItemMagange::CheckBoxCanOpen(std::int32_t idx) const {
  const TItem* it = GetItem(idx);
  // Only a box (StdMode 200) with Shape 0 is refused; an unknown index passes.
  return !(it && it->StdMode == 200 && it->Shape == 0);
}

}  // namespace quarn
