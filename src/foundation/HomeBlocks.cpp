#include "foundation/HomeBlocks.h"

#include <atomic>
#include <new>

namespace quarn {

namespace homeblocks_detail {

struct THome;

// Before each block: its home (null: a plain block), and the link while it
// waits in a list. Sixteen bytes keep the block aligned as operator new's.
struct alignas(16) TBlockHead {
  THome* home;
  TBlockHead* next;
};
static_assert(sizeof(TBlockHead) == 16);

struct THome {
  std::size_t size = 0;                  // the blocks' size
  std::size_t kept = 0;                  // freed blocks kept at most on the owner's thread
  std::atomic<TBlockHead*> returned{nullptr};  // freed on other threads
  std::atomic<bool> ownerGone{false};
  // The owner thread (1) and every block made here and not yet given back
  // to the C library.
  std::atomic<std::size_t> refs{1};
  TBlockHead* local = nullptr;           // owner thread only
  std::size_t localCount = 0;
};

}  // namespace homeblocks_detail

namespace {

using homeblocks_detail::TBlockHead;
using homeblocks_detail::THome;

void* BlockOf(TBlockHead* h) { return h + 1; }
TBlockHead* HeadOf(void* p) { return static_cast<TBlockHead*>(p) - 1; }

void ReleaseHome(THome* h, std::size_t n) {
  if (n != 0 && h->refs.fetch_sub(n, std::memory_order_acq_rel) == n) delete h;
}

std::size_t FreeList(TBlockHead* b) {
  std::size_t n = 0;
  while (b != nullptr) {
    TBlockHead* next = b->next;
    ::operator delete(b);
    b = next;
    ++n;
  }
  return n;
}

// The blocks returned to a home whose thread has ended.
void DrainEnded(THome* h) { ReleaseHome(h, FreeList(h->returned.exchange(nullptr, std::memory_order_seq_cst))); }

}  // namespace

THomeBlockSlot::~THomeBlockSlot() {
  ended = true;
  THome* h = home;
  home = nullptr;
  if (h == nullptr) return;
  // Seen by every later remote free (which then frees its block itself),
  // or that free's block is in the list drained here.
  h->ownerGone.store(true, std::memory_order_seq_cst);
  const std::size_t kept = FreeList(h->local);
  h->local = nullptr;
  DrainEnded(h);
  ReleaseHome(h, kept + 1);
}

void* HomeBlockAlloc(THomeBlockSlot& slot, std::size_t size, std::size_t kept) {
  if (slot.ended) {
    auto* b = static_cast<TBlockHead*>(::operator new(sizeof(TBlockHead) + size));
    b->home = nullptr;
    return BlockOf(b);
  }
  THome* h = slot.home;
  if (h == nullptr) {
    h = new THome;
    h->size = size;
    h->kept = kept;
    slot.home = h;
  }
  if (size == h->size) {
    if (h->local == nullptr && h->returned.load(std::memory_order_relaxed) != nullptr) {
      h->local = h->returned.exchange(nullptr, std::memory_order_acquire);
      std::size_t n = 0;
      for (TBlockHead* b = h->local; b != nullptr; b = b->next) ++n;
      h->localCount = n;
    }
    if (TBlockHead* b = h->local) {
      h->local = b->next;
      --h->localCount;
      return BlockOf(b);
    }
  }
  auto* b = static_cast<TBlockHead*>(::operator new(sizeof(TBlockHead) + size));
  if (size == h->size) {
    b->home = h;
    h->refs.fetch_add(1, std::memory_order_relaxed);
  } else {
    b->home = nullptr;  // another size: not kept
  }
  return BlockOf(b);
}

void HomeBlockFree(THomeBlockSlot& slot, void* p) noexcept {
  if (p == nullptr) return;
  TBlockHead* b = HeadOf(p);
  THome* h = b->home;
  if (h == nullptr) {
    ::operator delete(b);
    return;
  }
  if (h == slot.home) {
    if (h->localCount >= h->kept) {
      ::operator delete(b);
      ReleaseHome(h, 1);
      return;
    }
    b->next = h->local;
    h->local = b;
    ++h->localCount;
    return;
  }
  TBlockHead* old = h->returned.load(std::memory_order_relaxed);
  do {
    b->next = old;
  } while (!h->returned.compare_exchange_weak(old, b, std::memory_order_seq_cst, std::memory_order_relaxed));
  if (h->ownerGone.load(std::memory_order_seq_cst)) DrainEnded(h);
}

std::size_t HomeBlocksKept(const THomeBlockSlot& slot) { return slot.home ? slot.home->localCount : 0; }

}  // namespace quarn
