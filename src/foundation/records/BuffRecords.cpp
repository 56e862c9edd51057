#include "foundation/records/BuffRecords.h"

#include <mutex>

namespace quarn {

namespace {
std::mutex g_BuffConfigMu;
std::shared_ptr<const TBuffConfigTable> g_BuffConfigList;
}  // namespace

void SetBuffConfigList(std::shared_ptr<const TBuffConfigTable> table) {
  std::shared_ptr<const TBuffConfigTable> old;
  {
    std::lock_guard<std::mutex> lk(g_BuffConfigMu);
    old.swap(g_BuffConfigList);
    g_BuffConfigList = std::move(table);
  }
  // `old` goes here, outside the lock; running buffs hold their own records.
}

std::shared_ptr<const TBuffInfo> FindBuffInfo(std::int32_t id) {
  std::shared_ptr<const TBuffConfigTable> t;
  {
    std::lock_guard<std::mutex> lk(g_BuffConfigMu);
    t = g_BuffConfigList;
  }
  if (!t) return nullptr;
  auto it = t->find(id);
  return it == t->end() ? nullptr : it->second;
}

}  // namespace quarn
