#pragma once
// The definitions by index and by name. Owns its definitions. GetItem by
// index is the hottest look-up of the server: a dense array for the usual
// index range, a hash beyond it; no allocation.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "items/defs/Item.h"

namespace quarn {

class TMyItemList {
 public:
  // Indexes below this are kept in the dense array.
  static constexpr std::int32_t kDenseLimit = 1 << 20;

  // Adds under its index and its name; false (nothing added) when either
  // key is present.
  bool add(std::unique_ptr<TItem> item);
  const TItem* GetItem(std::int32_t idx) const {
    if (idx > 0 && idx < static_cast<std::int32_t>(m_dense.size())) return m_dense[static_cast<std::size_t>(idx)];
    if (idx >= 0 && idx < kDenseLimit) return nullptr;
    auto it = m_sparse.find(idx);
    return it == m_sparse.end() ? nullptr : it->second;
  }
  const TItem* GetForName(std::string_view name) const;
  bool HasIdx(std::int32_t idx) const { return GetItem(idx) != nullptr; }
  bool HasName(std::string_view name) const { return GetForName(name) != nullptr; }
  // From the last added back to the first: the first definition with that
  // StdMode and AniCount.
  const TItem* FindItemIdxOfAniCount(std::uint16_t StdMode, std::int32_t AniCount) const;
  // In insertion order.
  const std::vector<std::unique_ptr<TItem>>& Items() const { return m_items; }
  std::size_t Count() const { return m_items.size(); }

 private:
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<std::unique_ptr<TItem>> m_items;
  std::vector<const TItem*> m_dense;
  std::unordered_map<std::int32_t, const TItem*> m_sparse;
  std::unordered_map<std::string, const TItem*, THash, std::equal_to<>> m_names;
};

}  // namespace quarn
