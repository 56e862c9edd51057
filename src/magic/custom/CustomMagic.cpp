/*
 * Keeps the current custom magic table behind a mutex-guarded shared pointer that is swapped
 * whole, so a reader holds either the old table or the new one, never a mix. Lookups copy the
 * pointer under the lock and then search without it.
 */
#include "magic/custom/CustomMagic.h"

#include <stdexcept>

#include "foundation/globals/DelayFree.h"

namespace quarn {

std::shared_ptr<const TCustomMagicTable> TCustomMagicManager::CustomMagicList() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_table;
}

void TCustomMagicManager::SetCustomMagicList(std::shared_ptr<const TCustomMagicTable> table) {
  if (!table) table = std::make_shared<const TCustomMagicTable>();
  std::shared_ptr<const TCustomMagicTable> old;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // The old table is only moved out here and handed to the delayed release after the lock ends,
    // which keeps the readers' wait short.
    old = std::move(m_table);
    m_table = std::move(table);
  }
  // Casts under way may still read records of the old table.
  if (old) AddDelayFreeObject(std::move(old));
}

const TCustomMagic* TCustomMagicManager::Find(std::int32_t nMagicID) const {
  std::shared_ptr<const TCustomMagicTable> t = CustomMagicList();
  auto it = t->find(nMagicID);
  return it == t->end() ? nullptr : &it->second;
}

bool TCustomMagicManager::IsWarriorMagic(std::int32_t nMagicID) const {
  const TCustomMagic* m = Find(nMagicID);
  return m && m->boWarriorMagic;
}

void TCustomMagicManager::AddCustomMagic(TCustomMagicTable& table, TCustomMagic rec) {
  const std::int32_t id = rec.nMagicID;
  if (!table.emplace(id, std::move(rec)).second) throw std::runtime_error("Key重复");
}

TCustomMagicManager& CustomMagicManager() {
  static TCustomMagicManager m;
  return m;
}

}  // namespace quarn
