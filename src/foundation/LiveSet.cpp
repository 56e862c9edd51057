/*
 * Holds the writing side of the address set: inserting, erasing, rebuilding and teardown, while
 * lookups probe the same slots without a lock. Insert and Erase pick a shard by address, lock it
 * and walk its table from the hashed slot. Rebuild swaps in a fresh table when the old one gets
 * too full of entries and tombstones.
 */
#include "foundation/LiveSet.h"

#include "foundation/globals/DelayFree.h"

namespace quarn {
namespace {

// Must be a power of two, because TTable turns it into an index mask.
constexpr std::size_t kFirstCapacity = 1024;
constexpr int kRetireSeconds = 30;

}  // namespace

TLiveSet::TTable::TTable(std::size_t cap) : mask(cap - 1), slots(new std::atomic<std::uintptr_t>[cap]) {
  for (std::size_t i = 0; i < cap; ++i) slots[i].store(kEmpty, std::memory_order_relaxed);
}

// Frees tables with neither lock nor delay, so no thread may still be using the set.
TLiveSet::~TLiveSet() {
  for (TShard& sh : m_shards) {
    delete sh.table.exchange(nullptr);
    for (TTable* t : sh.retired) delete t;
    sh.retired.clear();
  }
}

void TLiveSet::Insert(const void* obj) {
  const auto p = reinterpret_cast<std::uintptr_t>(obj);
  TShard& sh = ShardOf(p);
  std::lock_guard<std::mutex> g(sh.mu);
  TTable* t = sh.table.load(std::memory_order_relaxed);
  // Tombstones count in `used`, so an empty slot always remains to end a probe. With 1024 slots,
  // the insert that finds 512 used rebuilds.
  if (t == nullptr || (t->used + 1) * 2 > t->Capacity()) t = Rebuild(sh, t);
  std::size_t i = HashOf(p) & t->mask;
  for (;; i = (i + 1) & t->mask) {
    const std::uintptr_t v = t->slots[i].load(std::memory_order_relaxed);
    if (v == p) return;
    if (v == kEmpty || v == kTomb) {
      if (v == kEmpty) ++t->used;
      ++t->live;
      t->slots[i].store(p, std::memory_order_release);
      m_count.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

void TLiveSet::Erase(const void* obj) {
  const auto p = reinterpret_cast<std::uintptr_t>(obj);
  TShard& sh = ShardOf(p);
  std::lock_guard<std::mutex> g(sh.mu);
  TTable* t = sh.table.load(std::memory_order_relaxed);
  if (t == nullptr) return;
  std::size_t i = HashOf(p) & t->mask;
  for (std::size_t n = 0; n <= t->mask; ++n, i = (i + 1) & t->mask) {
    const std::uintptr_t v = t->slots[i].load(std::memory_order_relaxed);
    if (v == kEmpty) return;
    if (v == p) {
      // Writing kEmpty here would end probes early and hide entries stored further along the
      // chain.
      t->slots[i].store(kTomb, std::memory_order_release);
      --t->live;
      m_count.fetch_sub(1, std::memory_order_relaxed);
      return;
    }
  }
}

TLiveSet::TTable* TLiveSet::Rebuild(TShard& sh, TTable* old) {
  std::size_t cap = kFirstCapacity;
  if (old) {
    // With 512 live of 1024 slots this ends at 4096; with 100 live it stays at 1024 and merely
    // sheds tombstones.
    cap = old->Capacity();
    while ((old->live + 1) * 4 > cap) cap *= 2;  // room to spare after the copy
  }
  auto* t = new TTable(cap);
  if (old) {
    for (std::size_t i = 0; i <= old->mask; ++i) {
      const std::uintptr_t v = old->slots[i].load(std::memory_order_relaxed);
      if (v == kEmpty || v == kTomb) continue;
      std::size_t j = HashOf(v) & t->mask;
      while (t->slots[j].load(std::memory_order_relaxed) != kEmpty) j = (j + 1) & t->mask;
      t->slots[j].store(v, std::memory_order_relaxed);
      ++t->used;
      ++t->live;
    }
  }
  sh.table.store(t, std::memory_order_release);
  if (old == nullptr) return t;
  if (DelayFreeList() != nullptr)
    AddDelayFreeObject(old, [](void* o) { delete static_cast<TTable*>(o); }, kRetireSeconds);
  else
    sh.retired.push_back(old);
  return t;
}

}  // namespace quarn
