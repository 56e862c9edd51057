/*
 * Holds the per-item pick-up settings, read from a comma-separated file, and renders them as JSON
 * for clients. Entries sit in a list with an index from item number to position, and both must
 * change together. Loading builds a fresh list, fills it, stores the client text with its version,
 * and only then publishes the list through an atomic pointer. Readers use that raw pointer without
 * a lock, so a replaced list is kept for a while before it is freed.
 */
#include "items/pickup/PickUpList.h"

#include <atomic>
#include <filesystem>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/HUtil32.h"
#include "items/client/ClientConfig.h"
#include "items/client/JsonText.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

namespace {

constexpr int kPickUpListReleaseSeconds = 30;
constexpr std::size_t kPickUpLineFields = 5;

// Readers load the atomic pointer; the owner beside it only keeps the object alive and is touched
// by PublishPickUpList alone.
std::atomic<TPickUpList*> g_PickUpItemList{nullptr};
std::unique_ptr<TPickUpList> g_PickUpItemListOwner;

// With no item manager every lookup gives null, which adding an entry reports as UnknownItem.
const TItem* PickUpItemByIndex(std::int32_t idx) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(idx) : nullptr;
}
const TItem* PickUpItemByName(std::string_view name) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(name) : nullptr;
}

}  // namespace

TPickUpList::TPickUpList() : m_items{&PickUpItemByIndex, &PickUpItemByName} {}

// The definition's own nIdx is the key, and the name, type and shape come from the definition, so
// the caller supplies just the four settings. A second entry for an item is refused and the first
// one stays.
TPickUpAdd TPickUpList::AddNewItemInfo(std::int32_t nIndex, std::int32_t nJPMsg, std::int32_t nAutoPick,
                                       std::int32_t nShowName, std::int32_t nHideMode) {
  const TItem* def = m_items.byIndex ? m_items.byIndex(nIndex) : nullptr;
  if (!def) return TPickUpAdd::UnknownItem;
  if (m_index.count(def->nIdx)) return TPickUpAdd::DuplicateKey;
  TPickUpListInfo r;
  r.w_Index = def->nIdx;
  r.ItemType = def->ItemType;
  r.Name = def->Name;
  // Only the low byte is kept: 300 would be stored as 44.
  r.StdMode = static_cast<std::uint8_t>(def->StdMode & 0xFF);
  r.Shape = def->Shape;
  r.nJPMsg = nJPMsg;
  r.nAutoPick = nAutoPick;
  r.nShowName = nShowName;
  r.nHideMode = nHideMode;
  // The size before the append is the new entry's position, so this must come before push_back.
  m_index.emplace(r.w_Index, m_list.size());
  m_list.push_back(std::move(r));
  return TPickUpAdd::Added;
}

// Turns the name into an index and goes through the other overload, so the index lookup must know
// the item too.
TPickUpAdd TPickUpList::AddNewItemInfo(std::string_view sName, std::int32_t nJPMsg, std::int32_t nAutoPick,
                                       std::int32_t nShowName, std::int32_t nHideMode) {
  const TItem* def = m_items.byName ? m_items.byName(sName) : nullptr;
  if (!def) return TPickUpAdd::UnknownItem;
  return AddNewItemInfo(def->nIdx, nJPMsg, nAutoPick, nShowName, nHideMode);
}

// The result points into m_list, so it must not be kept across a deletion, which shifts the
// entries.
const TPickUpListInfo* TPickUpList::GetItemInfo(std::int32_t nIndex) const {
  auto it = m_index.find(nIndex);
  return it == m_index.end() ? nullptr : &m_list[it->second];
}

TPickUpListInfo* TPickUpList::GetItemInfo(std::int32_t nIndex) {
  auto it = m_index.find(nIndex);
  return it == m_index.end() ? nullptr : &m_list[it->second];
}

void TPickUpList::DeleteItemInfo(std::int32_t nIndex) {
  auto it = m_index.find(nIndex);
  if (it == m_index.end()) return;
  m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Every position behind the erased entry drops by one, so the index is rebuilt: deleting the
  // second of three entries moves the third from position 2 to 1.
  m_index.clear();
  for (std::size_t i = 0; i < m_list.size(); ++i) m_index.emplace(m_list[i].w_Index, i);
}

void TPickUpList::ClearPickUpList() {
  m_list.clear();
  m_index.clear();
}

// A setting counts as on only when it is exactly 1; an unlisted item or a kind outside 1 to 4
// gives false.
bool TPickUpList::CheckItemCanPick(std::int32_t nIndex, std::int32_t nKind) const {
  const TPickUpListInfo* r = GetItemInfo(nIndex);
  if (!r) return false;
  switch (nKind) {
    case 1: return r->nJPMsg == 1;
    case 2: return r->nAutoPick == 1;
    case 3: return r->nShowName == 1;
    case 4: return r->nHideMode == 1;
    default: return false;
  }
}

// Adds to whatever the list already holds and returns how many entries were new. The encoding
// found here is remembered for SaveDatatoFile. A file that cannot be loaded gives 0.
int TPickUpList::LoadDataFromFile(const std::string& path) {
  std::vector<std::string> lines;
  TTextLoad res = LoadTextLines(path, lines, &m_encoding);
  if (res != TTextLoad::Ok) return 0;
  int added = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> items = SplitDelimitedText(lines[i], ',');
    // Lines with another field count, such as notes, are passed over silently; five fields that
    // are not all numbers are logged.
    if (items.size() != kPickUpLineFields) continue;
    std::int32_t v[kPickUpLineFields];
    bool ok = true;
    for (std::size_t k = 0; k < kPickUpLineFields && ok; ++k) {
      std::optional<std::int32_t> n = ParseInt32(items[k]);
      if (n)
        v[k] = *n;
      else
        ok = false;
    }
    // Past this check all five values are set; before it v may be partly uninitialised.
    if (!ok) {
      OutErrorLogF("[PickUpList] %s line %zu: not five whole numbers; skipped", path.c_str(), i + 1);
      continue;
    }
    switch (AddNewItemInfo(v[0], v[1], v[2], v[3], v[4])) {
      case TPickUpAdd::Added: ++added; break;
      case TPickUpAdd::DuplicateKey:
        OutErrorLogF("[PickUpList] %s line %zu: item %d listed again; skipped", path.c_str(), i + 1, v[0]);
        break;
      case TPickUpAdd::UnknownItem: break;
    }
  }
  return added;
}

bool TPickUpList::SaveDatatoFile(const std::string& path) const {
  std::error_code ec;
  // The error-code form does not throw. A path without a directory part is refused too, since its
  // parent is empty.
  if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec)) return false;
  // An empty list is not written, so it cannot wipe the records in an existing file.
  if (m_list.empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(m_list.size());
  for (const TPickUpListInfo& e : m_list)  // from the table's last entry to its first
    lines.push_back(std::to_string(e.w_Index) + "," + std::to_string(e.nJPMsg) + "," + std::to_string(e.nAutoPick) +
                    "," + std::to_string(e.nShowName) + "," + std::to_string(e.nHideMode));
  // The file's comments and other lines no entry reads from stay.
  return SaveListKeepingNotes(path, IsPickUpRecordLine, lines, m_encoding);
}

// Applies the same test as LoadDataFromFile, five fields that all parse, so saving and loading
// agree on which lines are records. Change the two together.
bool IsPickUpRecordLine(const std::string& line) {
  const std::vector<std::string> items = SplitDelimitedText(line, ',');
  if (items.size() != kPickUpLineFields) return false;
  for (const std::string& item : items)
    if (!ParseInt32(item)) return false;
  return true;
}

TPickUpList::TClientCopy TPickUpList::BuildClientCopy(std::int32_t nPickEffectColor) const {
  std::string text = "{\"LableName\":\"";
  text += kPickUpClientTable;
  text += "\",\"Value\":[";
  text.reserve(text.size() + m_list.size() * 96);
  bool first = true;
  for (auto it = m_list.begin(); it != m_list.end(); ++it) {  // the last entry first
    if (!first) text += ',';
    first = false;
    TJsonObjText j;
    j.Int("Index", it->w_Index);
    j.Int("JPMsg", it->nJPMsg);
    j.Int("AutoPick", it->nAutoPick);
    j.Int("ShowName", it->nShowName);
    j.Int("HideMode", it->nHideMode);
    j.Int("PickEffectColor", nPickEffectColor);
    text += j.Take();
  }
  text += "]}";
  TClientCopy c;
  // The version is the MD5 of the text while it still lacks a version. The closing brace is then
  // removed, Ver appended and the brace put back, so hashing the final text would give a different
  // value. Any changed setting or effect colour changes the version.
  c.sVersion = TextMd5Hex(text);
  text.pop_back();
  text += ",\"Ver\":";
  AppendJsonString(text, c.sVersion);
  text += '}';
  c.sText = std::move(text);
  return c;
}

void TPickUpList::ReLoadDataForClient(std::int32_t nPickEffectColor) const {
  TClientCopy c = BuildClientCopy(nPickEffectColor);
  // The text is built before the guard is taken, which keeps the guarded stretch short; version
  // and text are then stored under the same guard.
  auto cc = g_ClientConfigValue.Guard();
  g_ClientConfig.SetValue(kPickUpClientTable, std::move(c.sVersion));
  g_ClientConfigValue.SetValue(kPickUpClientTable, std::move(c.sText));
}

// Acquire pairs with the release store in PublishPickUpList, so a reader sees a completely filled
// list. Null until the first one is published.
TPickUpList* PickUpItemList() { return g_PickUpItemList.load(std::memory_order_acquire); }

// New readers are switched over first, then the old list is released with a delay for those still
// using it. Publishing null means stopping: the old list is then destroyed at once on return.
void PublishPickUpList(std::unique_ptr<TPickUpList> list) {
  g_PickUpItemList.store(list.get(), std::memory_order_release);
  std::unique_ptr<TPickUpList> old = std::move(g_PickUpItemListOwner);
  // Must be read before the move below, which leaves list null in either case.
  const bool stopping = !list;
  g_PickUpItemListOwner = std::move(list);
  if (old && !stopping) AddDelayFreeObject(std::move(old), kPickUpListReleaseSeconds);
}

std::string PickUpListPath() { return ProgramPath(kPickUpListFile).string(); }

// The list is filled before it is published, so readers never meet a half-loaded one. If the file
// cannot be read, an empty list replaces the current one and the result is 0.
int LoadPickUpList() {
  auto list = std::make_unique<TPickUpList>();
  int n = list->LoadDataFromFile(PickUpListPath());
  list->ReLoadDataForClient(g_DataConfig->nPickEffectColor);
  PublishPickUpList(std::move(list));
  return n;
}

}  // namespace quarn
