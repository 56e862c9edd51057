/*
 * Serves attack and defence values per item and magic id from an immutable table reached through
 * one atomic pointer. A writer takes m_writeMu, copies the current table, puts a new record in
 * place of the old one and publishes the copy. LoadFromFile builds its table from the INI file
 * instead, and SaveToFile merges the current one back into that file. Records are marked deleted
 * rather than removed, so the save still knows which sections to erase.
 */
#include "items/skillpower/SkillPowerItem.h"

#include <filesystem>

#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"

namespace quarn {

namespace {
std::atomic<TSkillPowerItem*> g_SkillPowerItem{nullptr};
constexpr int kSkillPowerReleaseSeconds = 30;
}  // namespace

TSkillPowerItem* SkillPowerItem() { return g_SkillPowerItem.load(std::memory_order_acquire); }
void SetSkillPowerItem(TSkillPowerItem* t) { g_SkillPowerItem.store(t, std::memory_order_release); }

TSkillPowerItem::TSkillPowerItem() { PublishTable(std::make_unique<TTable>()); }

TSkillPowerItem::~TSkillPowerItem() {
  // Clears the global pointer only while it still names this object, so destroying a replaced
  // instance leaves its successor in place.
  if (SkillPowerItem() == this) SetSkillPowerItem(nullptr);
}

// Callers hold m_writeMu, except the constructor, because m_own is a plain pointer that two
// writers could not move at once.
void TSkillPowerItem::PublishTable(std::unique_ptr<TTable> t) {
  // The new table goes live before the old one is queued, so no lookup that starts after the
  // queueing can still pick up the old one.
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TTable> old = std::move(m_own);
  m_own = std::move(t);
  // Whoever holds a pointer from Find must be done with it before this delay ends. The first
  // publish has no old table to queue.
  if (old) AddDelayFreeObject(std::move(old), kSkillPowerReleaseSeconds);
}

// Copies the list of shared pointers, not the records, which hold 6000 integers each. Old and new
// tables therefore share records, and a change must put in a new record, never edit one.
std::unique_ptr<TSkillPowerItem::TTable> TSkillPowerItem::CopyTable() const {
  return std::make_unique<TTable>(*m_cur.load(std::memory_order_acquire));
}

// The result is borrowed from the table and must not be kept. The positions in byId stay right
// because no writer takes an entry out of the list.
const TSkillPowerItemData* TSkillPowerItem::Find(std::int32_t id) const {
  const TTable* t = m_cur.load(std::memory_order_acquire);
  auto it = t->byId.find(id);
  return it == t->byId.end() ? nullptr : t->list[it->second].get();
}

bool TSkillPowerItem::GetItem(std::int32_t n, TSkillPowerItemData& out) const {
  const TSkillPowerItemData* d = Find(n);
  if (!d) return false;
  out = *d;
  return true;
}

bool TSkillPowerItem::GetItemDelect(std::int32_t n) const {
  const TSkillPowerItemData* d = Find(n);
  return d && d->boDelect;
}

// An id already present gets a blank record in its old position: values zero, name empty, delete
// mark gone. SaveToFile passes over the record until UpdateItem gives it a name.
bool TSkillPowerItem::AddItem(std::int32_t n) {
  if (n <= 0) return false;
  std::lock_guard<std::recursive_mutex> g(m_writeMu);
  auto t = CopyTable();
  auto rec = std::make_shared<TSkillPowerItemData>();
  rec->nItemId = n;
  auto it = t->byId.find(n);
  if (it != t->byId.end()) {
    t->list[it->second] = rec;
  } else {
    // The size is read before the push, so it is the new record's position: with 4 records present
    // the new one gets 4.
    t->byId.emplace(n, t->list.size());
    t->list.push_back(rec);
  }
  PublishTable(std::move(t));
  return true;
}

void TSkillPowerItem::UpdateItem(const TSkillPowerItemData& sp) {
  if (sp.nItemId <= 0) return;
  std::lock_guard<std::recursive_mutex> g(m_writeMu);
  auto t = CopyTable();
  auto it = t->byId.find(sp.nItemId);
  // An unknown id is not added; the private copy is dropped and nothing is published.
  if (it == t->byId.end()) return;
  t->list[it->second] = std::make_shared<TSkillPowerItemData>(sp);
  PublishTable(std::move(t));
}

bool TSkillPowerItem::DelItem(std::int32_t n) {
  std::lock_guard<std::recursive_mutex> g(m_writeMu);
  auto t = CopyTable();
  auto it = t->byId.find(n);
  if (it == t->byId.end()) return false;
  // The record is copied before it is marked, since readers of the live table may be using the old
  // one.
  auto rec = std::make_shared<TSkillPowerItemData>(*t->list[it->second]);
  rec->boDelect = true;
  t->list[it->second] = rec;
  PublishTable(std::move(t));
  return true;
}

std::int32_t TSkillPowerItem::GetItemSkillPower(std::int32_t n, std::uint16_t m) const {
  // Id 2999 is the last one let through; the check keeps the array index in range.
  if (m < 1 || m >= kSkillPowerMagicCount) return 0;
  const TSkillPowerItemData* d = Find(n);
  return d ? d->Attack[m] : 0;
}

std::int32_t TSkillPowerItem::GetItemDefSkillPower(std::int32_t n, std::uint16_t m) const {
  if (m < 1 || m >= kSkillPowerMagicCount) return 0;
  const TSkillPowerItemData* d = Find(n);
  return d ? d->Defense[m] : 0;
}

// An unreadable file also gives -1 and leaves the table alone. A good load replaces the whole
// table, including edits that were not saved.
std::int32_t TSkillPowerItem::LoadFromFile() {
  const std::string path = ProgramPath(sSaveFileName).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  TIniDoc ini;
  std::string err;
  if (!ini.LoadFile(path, &err)) {
    OutErrorLog("skill power table " + path + " cannot be read: " + err);
    return -1;
  }
  const TItemMagange* mgr = ItemManager();
  auto t = std::make_unique<TTable>();
  for (const std::string& section : ini.Sections()) {
    const TItem* std = mgr ? mgr->GetItem(section) : nullptr;
    // The item manager has to be set before the load: without it every section is passed over and
    // an empty table is published.
    if (!std) continue;
    auto rec = std::make_shared<TSkillPowerItemData>();
    rec->sItemName = std::string(CutGbk(std->Name, kItemNameBytes));
    rec->nItemId = std->nIdx;
    for (const auto& [key, value] : ini.Items(section)) {
      if (key.empty()) continue;
      const char c = key[0];
      std::size_t skip = 0;
      std::array<std::int32_t, kSkillPowerMagicCount>* arr = nullptr;
      // Only the first letter and the length are tested. "Attack12" loses 6 characters and gives
      // id 12, "Defense7" loses 7 and gives id 7.
      if ((c == 'A' || c == 'a') && key.size() > 6) {
        skip = 6;
        arr = &rec->Attack;
      } else if ((c == 'D' || c == 'd') && key.size() > 7) {
        skip = 7;
        arr = &rec->Defense;
      } else {
        continue;
      }
      // Text that is no number becomes -1 and fails the range test below.
      std::int32_t id = Str_ToInt(std::string_view(key).substr(skip), -1);
      if (id >= 1 && id < kSkillPowerMagicCount) (*arr)[static_cast<std::size_t>(id)] = Str_ToInt(value, 0);
    }
    if (t->byId.count(rec->nItemId)) {
      OutErrorLogF("%s: section [%s] names item %d again; the repeated section is left out", path.c_str(),
                   section.c_str(), rec->nItemId);
      continue;
    }
    t->byId.emplace(rec->nItemId, t->list.size());
    t->list.push_back(std::move(rec));
  }
  // Parsing worked on a private table, so the lock is needed only for the publish.
  std::lock_guard<std::recursive_mutex> g(m_writeMu);
  std::int32_t n = static_cast<std::int32_t>(t->list.size());
  PublishTable(std::move(t));
  return n;
}

bool TSkillPowerItem::SaveToFile() {
  std::lock_guard<std::recursive_mutex> g(m_writeMu);
  const std::filesystem::path path = ProgramPath(sSaveFileName);
  std::error_code ec;
  // A missing folder is made: reporting success with nothing written would
  // lose the table at the next start.
  if (!std::filesystem::is_directory(path.parent_path(), ec)) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec || !std::filesystem::is_directory(path.parent_path(), ec)) {
      OutErrorLog("skill power table folder " + path.parent_path().string() + " cannot be made");
      return false;
    }
  }
  TIniDoc ini;
  std::string err;
  // Stops here rather than overwrite a file whose other sections could not be read. A failure
  // without error text does not stop the save.
  if (!ini.LoadFile(path.string(), &err) && !err.empty()) {
    OutErrorLog("skill power table " + path.string() + " cannot be read: " + err);
    return false;
  }
  const TTable* t = m_cur.load(std::memory_order_acquire);
  for (auto it = t->list.rbegin(); it != t->list.rend(); ++it) {
    const TSkillPowerItemData& r = **it;
    if (r.sItemName.empty()) continue;  // added but never named: no section to write
    // Erasing first removes the keys of values that have since become zero; sections the table
    // does not name stay as they are.
    ini.EraseSection(r.sItemName);
    if (r.boDelect) continue;
    bool any = false;
    for (int id = 1; id < kSkillPowerMagicCount; ++id) {
      if (r.Attack[static_cast<std::size_t>(id)] != 0) {
        ini.Set(r.sItemName, "Attack" + std::to_string(id), std::to_string(r.Attack[static_cast<std::size_t>(id)]));
        any = true;
      }
      if (r.Defense[static_cast<std::size_t>(id)] != 0) {
        ini.Set(r.sItemName, "Defense" + std::to_string(id), std::to_string(r.Defense[static_cast<std::size_t>(id)]));
        any = true;
      }
    }
    // A record with only zero values still gets one key, so its section exists and the next load
    // finds the record.
    if (!any) ini.Set(r.sItemName, "Attack1", "0");
  }
  if (!ini.SaveFile(path.string(), 0644, &err)) {
    OutErrorLog("skill power table " + path.string() + " cannot be written: " + err);
    return false;
  }
  return true;
}

// Appends to slt without clearing it, and takes each name from the item definition, not from the
// record.
void TSkillPowerItem::GetAllItemName(std::vector<std::string>& slt) const {
  const TItemMagange* mgr = ItemManager();
  const TTable* t = m_cur.load(std::memory_order_acquire);
  for (auto it = t->list.rbegin(); it != t->list.rend(); ++it) {
    if ((*it)->boDelect) continue;
    const TItem* std = mgr ? mgr->GetItem((*it)->nItemId) : nullptr;
    if (std) slt.push_back(std->Name);
  }
}

}  // namespace quarn
