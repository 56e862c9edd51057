#pragma once
// TLiveSet: a set of object addresses that any thread may test without a
// lock. It answers "does this object still live?" without ever reading the
// object, so a reference to a freed object is refused without touching its
// memory.
//
// Writers (Insert, Erase) take the lock of one of 16 shards; readers (Has)
// probe the shard's open-addressing table through atomic slots. A full or
// worn table is rebuilt aside and published whole; the old one is released
// through the delayed-free list, long after any reader has left it. Without
// a delayed-free list (tools, tests, the last steps of a stop) the set keeps
// its old tables until it is destroyed itself.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quarn {

class TLiveSet {
 public:
  TLiveSet() = default;
  TLiveSet(const TLiveSet&) = delete;
  TLiveSet& operator=(const TLiveSet&) = delete;
  ~TLiveSet();

  void Insert(const void* p);
  void Erase(const void* p);
  bool Has(const void* p) const {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    const TTable* t = ShardOf(v).table.load(std::memory_order_acquire);
    return t != nullptr && TableHas(*t, v);
  }
  // Asks the cache for the slot where Has(p) would look first (a walk
  // over many objects issues it a few objects ahead); reads nothing.
  void Prefetch(const void* p) const;
  // Addresses in the set (a snapshot when other threads write).
  std::size_t Count() const { return m_count.load(std::memory_order_relaxed); }

 private:
  struct TTable;
  struct TShard {
    std::mutex mu;
    std::atomic<TTable*> table{nullptr};
    std::vector<TTable*> retired;  // under mu
  };
  static constexpr std::uintptr_t kEmpty = 0, kTomb = 1;

  const TShard& ShardOf(std::uintptr_t v) const { return m_shards[(v >> 6 ^ v >> 12) & 15]; }
  TShard& ShardOf(std::uintptr_t v) { return m_shards[(v >> 6 ^ v >> 12) & 15]; }
  static std::size_t HashOf(std::uintptr_t p) {
    p ^= p >> 29;
    p *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(p >> 24);
  }
  static bool TableHas(const TTable& t, std::uintptr_t p);
  static TTable* Rebuild(TShard& sh, TTable* old);

  std::array<TShard, 16> m_shards;
  std::atomic<std::size_t> m_count{0};
};

struct TLiveSet::TTable {
  explicit TTable(std::size_t cap);
  std::size_t Capacity() const { return mask + 1; }
  std::size_t mask;
  std::atomic<std::uintptr_t>* slots;
  std::size_t used = 0;  // live entries and tombstones (writers only)
  std::size_t live = 0;
  ~TTable() { delete[] slots; }
};

inline void TLiveSet::Prefetch(const void* p) const {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  const TTable* t = ShardOf(v).table.load(std::memory_order_acquire);
  if (t != nullptr) __builtin_prefetch(&t->slots[HashOf(v) & t->mask]);
}

inline bool TLiveSet::TableHas(const TTable& t, std::uintptr_t p) {
  std::size_t i = HashOf(p) & t.mask;
  for (std::size_t n = 0; n <= t.mask; ++n, i = (i + 1) & t.mask) {
    const std::uintptr_t v = t.slots[i].load(std::memory_order_acquire);
    if (v == p) return true;
    if (v == kEmpty) return false;
  }
  return false;
}

}  // namespace quarn
