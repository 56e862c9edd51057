/*
 * Keeps one map from buff id to record, with a flag telling whether the id is found now, and
 * guards both with one mutex. The two publishing functions make a record where none exists, swap
 * its contents when the pointer differs and set the flag. Look-ups take the same mutex, but
 * reading a found record's contents goes through its atomics without it.
 */
#include "foundation/records/BuffRecords.h"

#include <mutex>

#include "foundation/globals/DelayFree.h"

namespace quarn {

namespace {
// The records by id (never removed) and whether each is found now.
struct TBuffRegistry {
  std::mutex mu;
  std::unordered_map<std::int32_t, std::pair<std::unique_ptr<TBuffRecord>, bool>> byId;
};
TBuffRegistry& Registry() {
  static TBuffRegistry r;
  return r;
}
}  // namespace

void TBuffRecord::Publish(std::shared_ptr<const TBuffInfo> next) {
  if (!next) return;
  const TBuffInfo* raw = next.get();
  std::shared_ptr<const TBuffInfo> old = std::atomic_exchange(&m_own, std::move(next));
  // Until this store m_raw still points at the contents m_own has just given up, so they go to the
  // delayed release only afterwards.
  m_raw.store(raw, std::memory_order_release);
  // A running buff's step may still read the old contents.
  if (old) AddDelayFreeObject(std::move(old));
}

TBuffInfoRef& TBuffInfoRef::operator=(const std::shared_ptr<const TBuffInfo>& info) {
  m_rec = nullptr;
  m_fixed.reset();
  if (!info) return *this;
  const TBuffRecord* rec = FindBuffRecord(info->iBuffId);
  // Contents that are not the record's current ones, such as a definition replaced since, are held
  // directly, so the holder reads what it was given.
  if (rec && rec->Get() == info.get())
    m_rec = rec;
  else
    m_fixed = info;
  return *this;
}

void SetBuffConfigList(std::shared_ptr<const TBuffConfigTable> table) {
  TBuffRegistry& r = Registry();
  std::lock_guard<std::mutex> lk(r.mu);
  for (auto& [id, e] : r.byId) e.second = false;
  if (!table) return;
  for (const auto& [id, info] : *table) {
    if (!info) continue;
    auto& e = r.byId[id];
    if (!e.first) e.first = std::make_unique<TBuffRecord>(id);
    if (e.first->Get() != info.get()) e.first->Publish(info);
    e.second = true;
  }
}

void PublishBuffInfos(const std::vector<std::shared_ptr<const TBuffInfo>>& infos) {
  TBuffRegistry& r = Registry();
  std::lock_guard<std::mutex> lk(r.mu);
  for (const auto& info : infos) {
    if (!info) continue;
    auto& e = r.byId[info->iBuffId];
    if (!e.first) e.first = std::make_unique<TBuffRecord>(info->iBuffId);
    if (e.first->Get() != info.get()) e.first->Publish(info);
    e.second = true;
  }
}

const TBuffRecord* FindBuffRecord(std::int32_t id) {
  TBuffRegistry& r = Registry();
  std::lock_guard<std::mutex> lk(r.mu);
  auto it = r.byId.find(id);
  // The pointer stays good after the lock is dropped: records are never erased, and a rehash moves
  // only the unique_ptr.
  return it == r.byId.end() || !it->second.second ? nullptr : it->second.first.get();
}

std::shared_ptr<const TBuffInfo> FindBuffInfo(std::int32_t id) {
  const TBuffRecord* rec = FindBuffRecord(id);
  return rec ? rec->Shared() : nullptr;
}

}  // namespace quarn
