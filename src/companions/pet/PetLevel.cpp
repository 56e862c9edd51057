/*
 * Stores the level rows of each monster kind and evaluates the formulas written in them.
 * AddPetLevel files a row under its kind, splits its attribute text once and takes ownership;
 * GetPetLevel then finds the row whose band covers a level. FormulationResult turns a row's
 * formula text into a number for a given level. The lookups take no lock, so rows must be in place
 * before other threads read the table.
 */
#include "companions/pet/PetLevel.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/globals/Formula.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {

namespace {
// The release store pairs with the acquire load: a thread that sees the pointer also sees the rows
// added before it was set. The table is not owned here.
std::atomic<TPetLevelManager*> g_PetLevelTable{nullptr};
}  // namespace

TPetLevelManager* PetLevelTable() { return g_PetLevelTable.load(std::memory_order_acquire); }
void SetPetLevelTable(TPetLevelManager* table) { g_PetLevelTable.store(table, std::memory_order_release); }

void TPetLevel::AddLevelRecord(const TPetLevelRecord* petlvlRecord) {
  if (!petlvlRecord) return;
  // Inserting before the first greater nLevel1 puts a new row behind its equals.
  for (auto it = Level.begin(); it != Level.end(); ++it)
    if ((*it)->nLevel1 > petlvlRecord->nLevel1) {
      Level.insert(it, petlvlRecord);
      return;
    }
  Level.push_back(petlvlRecord);
}

const TPetLevelRecord* TPetLevel::GetLevelRecord(std::int32_t nLevel) const {
  for (const TPetLevelRecord* r : Level)
    if (r->nLevel1 <= nLevel && nLevel <= r->nLevel2) return r;
  return nullptr;
}

void TPetLevelManager::AddPetLevel(std::unique_ptr<TPetLevelRecord> record) {
  if (!record) return;
  auto& table = PetLevelList[record->nMonIdx];
  if (!table) table = std::make_unique<TPetLevel>(record->nMonIdx);
  // The list and m_Attrs keep plain pointers to the record. They stay valid because moving the
  // unique_ptr into m_Rows does not move the record itself.
  table->AddLevelRecord(record.get());
  std::vector<TPetAttrItem>& items = m_Attrs[record.get()];
  // "3#L*2|x#5" yields one item, number 3 with "L*2"; "x" reads as 0 and is dropped.
  for (const std::string& item : SplitDelimitedText(record->sAttr, '|')) {
    const std::size_t hash = item.find('#');
    if (hash == std::string::npos) continue;
    const std::int32_t id = Str_ToInt(item.substr(0, hash), 0);
    if (id >= 1) items.push_back(TPetAttrItem{id, item.substr(hash + 1)});
  }
  m_Rows.push_back(std::move(record));
}

const std::vector<TPetAttrItem>& TPetLevelManager::AttrItems(const TPetLevelRecord* r) const {
  static const std::vector<TPetAttrItem> kNone;
  auto it = m_Attrs.find(r);
  return it == m_Attrs.end() ? kNone : it->second;
}

const TPetLevelRecord* TPetLevelManager::GetPetLevel(std::int32_t nMonIdx, std::int32_t nLevel) const {
  auto it = PetLevelList.find(nMonIdx);
  // Table 0 stands in for a missing kind, not for a missing level: a kind whose own bands leave a
  // gap yields nullptr there.
  if (it == PetLevelList.end()) it = PetLevelList.find(0);
  if (it == PetLevelList.end()) return nullptr;
  return it->second->GetLevelRecord(nLevel);
}

void TPetLevelManager::Clear() {
  // The pointers go before the rows they point to.
  PetLevelList.clear();
  m_Attrs.clear();
  m_Rows.clear();
}

bool TPetLevelManager::UpdatePetEggAttr(TUserItem*, std::int32_t, std::int32_t, std::int64_t) const { return true; }

// "L*10+R" with level 12 and nReLevel 3 becomes "12*10+3" and gives 123.
std::int64_t FormulationResult(std::string_view sStr, std::int32_t nLevel, std::int32_t nReLevel) {
  if (sStr.empty()) return 0;
  const std::string lv = std::to_string(nLevel), rl = std::to_string(nReLevel);
  // Every "L", then every "R": the digits put in for L hold no R, so one
  // pass does both.
  std::string f;
  f.reserve(sStr.size() + 8);
  for (char c : sStr) {
    if (c == 'L')
      f += lv;
    else if (c == 'R')
      f += rl;
    else
      f += c;
  }
  double d = 0;
  if (!ComputeFormulation(f, d) || !std::isfinite(d)) return 0;
  // Outside the 64-bit range the value saturates.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);  // truncated toward zero
}

}  // namespace quarn
