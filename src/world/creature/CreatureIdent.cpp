// Liveness of creature references. The set of live creatures is kept
// beside the identity registry, keyed by address: a test never reads the
// object, so a reference to a freed creature is refused without touching
// its memory, and it takes no lock.
#include <array>
#include <mutex>
#include <atomic>
#include <memory>

#include "engine/MsgObject.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// One shard's set of live creature addresses: open addressing with linear
// probing. Readers probe without a lock (atomic slots); writers hold the
// shard's mutex. A full or worn table is rebuilt aside and published whole;
// the old one is released later through the delayed-free list, long after
// any reader has left it.
constexpr std::uintptr_t kEmpty = 0, kTomb = 1;
constexpr std::size_t kFirstCapacity = 1024;
constexpr int kRetireSeconds = 30;

struct TLiveTable {
  explicit TLiveTable(std::size_t cap) : mask(cap - 1), slots(new std::atomic<std::uintptr_t>[cap]) {
    for (std::size_t i = 0; i < cap; ++i) slots[i].store(kEmpty, std::memory_order_relaxed);
  }
  std::size_t Capacity() const { return mask + 1; }
  std::size_t mask;
  std::unique_ptr<std::atomic<std::uintptr_t>[]> slots;
  std::size_t used = 0;  // live entries and tombstones (writers only)
  std::size_t live = 0;
};

std::size_t HashOf(std::uintptr_t p) {
  p ^= p >> 29;
  p *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(p >> 24);
}

bool TableHas(const TLiveTable& t, std::uintptr_t p) {
  std::size_t i = HashOf(p) & t.mask;
  for (std::size_t n = 0; n <= t.mask; ++n, i = (i + 1) & t.mask) {
    const std::uintptr_t v = t.slots[i].load(std::memory_order_acquire);
    if (v == p) return true;
    if (v == kEmpty) return false;
  }
  return false;
}

struct TLiveShard {
  std::mutex mu;
  std::atomic<TLiveTable*> table{nullptr};

  ~TLiveShard() { delete table.load(); }

  // Writers (under mu).
  void Insert(std::uintptr_t p) {
    TLiveTable* t = table.load(std::memory_order_relaxed);
    if (t == nullptr || (t->used + 1) * 2 > t->Capacity()) t = Rebuild(t);
    std::size_t i = HashOf(p) & t->mask;
    for (;; i = (i + 1) & t->mask) {
      const std::uintptr_t v = t->slots[i].load(std::memory_order_relaxed);
      if (v == p) return;
      if (v == kEmpty || v == kTomb) {
        if (v == kEmpty) ++t->used;
        ++t->live;
        t->slots[i].store(p, std::memory_order_release);
        return;
      }
    }
  }
  void Erase(std::uintptr_t p) {
    TLiveTable* t = table.load(std::memory_order_relaxed);
    if (t == nullptr) return;
    std::size_t i = HashOf(p) & t->mask;
    for (std::size_t n = 0; n <= t->mask; ++n, i = (i + 1) & t->mask) {
      const std::uintptr_t v = t->slots[i].load(std::memory_order_relaxed);
      if (v == kEmpty) return;
      if (v == p) {
        t->slots[i].store(kTomb, std::memory_order_release);
        --t->live;
        return;
      }
    }
  }
  TLiveTable* Rebuild(TLiveTable* old) {
    std::size_t cap = kFirstCapacity;
    if (old) {
      cap = old->Capacity();
      while ((old->live + 1) * 4 > cap) cap *= 2;  // room to spare after the copy
    }
    auto* t = new TLiveTable(cap);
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
    table.store(t, std::memory_order_release);
    if (old) AddDelayFreeObject(old, [](void* o) { delete static_cast<TLiveTable*>(o); }, kRetireSeconds);
    return t;
  }
};

std::array<TLiveShard, 16>& Shards() {
  static std::array<TLiveShard, 16> s;
  return s;
}
TLiveShard& ShardOf(const TBaseObject* p) {
  auto v = reinterpret_cast<std::uintptr_t>(p);
  return Shards()[(v >> 6 ^ v >> 12) & 15];
}

bool CellLiveness(const TCellCreature* c) {
  // TCellCreature is the first base of TBaseObject (the constructor checks
  // it), so the addresses agree; the object itself is never read.
  return ValidCret(reinterpret_cast<const TBaseObject*>(c));
}

IMsgObject* MsgResolver(TBaseObject* obj) { return ValidCret(obj) ? obj : nullptr; }

}  // namespace

void CretLiveAdd(const TBaseObject* obj) {
  auto& sh = ShardOf(obj);
  std::lock_guard<std::mutex> g(sh.mu);
  sh.Insert(reinterpret_cast<std::uintptr_t>(obj));
}

void CretLiveRemove(const TBaseObject* obj) {
  auto& sh = ShardOf(obj);
  std::lock_guard<std::mutex> g(sh.mu);
  sh.Erase(reinterpret_cast<std::uintptr_t>(obj));
}

bool ValidCret(const TBaseObject* obj) {
  if (obj == nullptr) return false;
  // Lock-free: every Valid test of every step and view passes here.
  const TLiveTable* t = ShardOf(obj).table.load(std::memory_order_acquire);
  return t != nullptr && TableHas(*t, reinterpret_cast<std::uintptr_t>(obj));
}

void InstallCreatureLiveness() {
  SetCreatureLiveness(&CellLiveness);
  SetMsgObjectResolver(&MsgResolver);
}

void RemoveCreatureLiveness() {
  SetCreatureLiveness(nullptr);
  SetMsgObjectResolver(nullptr);
}

TBaseObject* CretFromIdent(const TObjNodeInfor& ident) {
  if (G_CretIdent == nullptr || ident.IsZero()) return nullptr;
  return G_CretIdent->GetObj(ident);
}

TObjNodeInfor* BaseObjectStruP(TBaseObject* obj) { return &obj->FStru; }

}  // namespace quarn
