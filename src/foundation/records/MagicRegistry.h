#pragma once
// The magic definitions of the process (the engine's magic list): one
// record per magic id, kept for the registry's life in the order in which
// ids first appeared. Learned skills point at records (TUserMagic::MagicInfo);
// a load publishes new contents per record. Look-ups take no lock: by id
// one array slot, by name a published name index.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "foundation/records/MagicRecords.h"

namespace quarn {

class TMagicRegistry {
 public:
  TMagicRegistry();
  ~TMagicRegistry();
  TMagicRegistry(const TMagicRegistry&) = delete;
  TMagicRegistry& operator=(const TMagicRegistry&) = delete;

  // Publishes the given contents, in order: each goes to the record of its
  // wMagicID (made and appended when the id is new). Ids not given keep
  // their contents. Id 0 is refused (false, nothing published).
  bool Publish(std::vector<std::unique_ptr<TMagic>> defs);

  const TMagic* FindMagic(std::int32_t nMagIdx) const noexcept {
    if (nMagIdx <= 0 || nMagIdx > 0xFFFF) return nullptr;
    const TMagicRecord* r = m_ById[static_cast<std::size_t>(nMagIdx)].load(std::memory_order_acquire);
    return r ? r->Get() : nullptr;
  }
  // The first record in list order whose name matches (ASCII case ignored).
  const TMagic* FindMagic(std::string_view sMagicName) const;
  const TMagicRecord* FindRecord(std::int32_t nMagIdx) const noexcept {
    if (nMagIdx <= 0 || nMagIdx > 0xFFFF) return nullptr;
    return m_ById[static_cast<std::size_t>(nMagIdx)].load(std::memory_order_acquire);
  }
  // The current contents of every record, in list order.
  void ForEach(const std::function<void(const TMagic&)>& fn) const;
  std::size_t Count() const;

 private:
  struct TIndex;
  // One slot per 16-bit id (on the heap: the registry may live on a stack).
  std::unique_ptr<std::atomic<const TMagicRecord*>[]> m_ById;
  std::atomic<const TIndex*> m_Index{nullptr};
  std::mutex m_PublishMu;  // one publisher at a time
  std::vector<std::unique_ptr<TMagicRecord>> m_Records;  // list order; guarded by m_PublishMu
};

// The registry the magic table was last loaded into (for readers that do
// not reach the user engine); nullptr before the first load.
void SetProcessMagicRegistry(const TMagicRegistry* registry);
const TMagicRegistry* ProcessMagicRegistry();

}  // namespace quarn
