/*
 * Keeps the definitions in insertion order in m_items, which owns them, with plain pointers to
 * them in the index and name tables. The pointers stay valid when the vector grows, because each
 * definition has its own allocation.
 */
#include "items/defs/ItemList.h"

namespace quarn {

bool TMyItemList::add(std::unique_ptr<TItem> item) {
  if (!item || item->nIdx == 0 || HasIdx(item->nIdx) || HasName(item->Name)) return false;
  const TItem* p = item.get();
  if (p->nIdx > 0 && p->nIdx < kDenseLimit) {
    // The array grows just to the index: 5000 as the first one gives 5001 slots, null marking the
    // gaps.
    if (m_dense.size() <= static_cast<std::size_t>(p->nIdx)) m_dense.resize(static_cast<std::size_t>(p->nIdx) + 1, nullptr);
    m_dense[static_cast<std::size_t>(p->nIdx)] = p;
  } else {
    m_sparse.emplace(p->nIdx, p);
  }
  m_names.emplace(p->Name, p);
  m_items.push_back(std::move(item));
  return true;
}

const TItem* TMyItemList::GetForName(std::string_view name) const {
  auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

const TItem* TMyItemList::FindItemIdxOfAniCount(std::uint16_t StdMode, std::int32_t AniCount) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    if ((*it)->StdMode == StdMode && (*it)->AniCount == AniCount) return it->get();
  return nullptr;
}

}  // namespace quarn
