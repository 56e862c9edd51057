#include "foundation/HomeBlocks.h"

#include "foundation/Poison.h"
#include "foundation/Prefetch.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <utility>

namespace quarn {

namespace homeblocks_detail {

struct THome;

// Before each block: its home (null: a plain block), the link while it
// waits in a list, and whether a text came home in it (the block's bytes
// then hold that std::string; never while the block is handed out). A
// multiple of sixteen bytes keeps the block aligned as operator new's.
struct alignas(16) TBlockHead {
  THome* home;
  TBlockHead* next;
  bool textParked;
};
static_assert(sizeof(TBlockHead) % 16 == 0);

struct THome {
  std::size_t size = 0;                  // the blocks' size
  std::size_t kept = 0;                  // freed blocks kept at most on the owner's thread
  std::atomic<TBlockHead*> returned{nullptr};  // freed on other threads
  std::atomic<bool> ownerGone{false};
  // The owner thread (1) and every block made here and not yet given back
  // to the C library.
  std::atomic<std::size_t> refs{1};
  TBlockHead* local = nullptr;           // owner thread only: freed there
  std::size_t localCount = 0;
  // Owner thread only: the blocks last taken back from `returned`, not
  // counted (a count would walk the whole list, whose blocks the other
  // threads have just written: a cache miss each).
  TBlockHead* adopted = nullptr;
};

}  // namespace homeblocks_detail

namespace {

using homeblocks_detail::TBlockHead;
using homeblocks_detail::THome;

void* BlockOf(TBlockHead* h) { return h + 1; }
TBlockHead* HeadOf(void* p) { return static_cast<TBlockHead*>(p) - 1; }

std::string* ParkedText(TBlockHead* b) { return std::launder(static_cast<std::string*>(BlockOf(b))); }

// A kept block's bytes are poisoned while it waits (the text parked in it
// stays readable), and unpoisoned when it is handed out or given back to
// the C library: a use of a freed record is reported as with a freed block.
void PoisonKept(TBlockHead* b, std::size_t size) {
  const std::size_t parked = b->textParked ? sizeof(std::string) : 0;
  PoisonKeptBytes(static_cast<char*>(BlockOf(b)) + parked, size - parked);
}
void UnpoisonKept(TBlockHead* b, std::size_t size) { UnpoisonKeptBytes(BlockOf(b), size); }

// The text that came home in b, moved to *spare (freed when spare is null).
void UnparkText(TBlockHead* b, std::string* spare) {
  if (!b->textParked) return;
  std::string* t = ParkedText(b);
  if (spare != nullptr) *spare = std::move(*t);
  t->~basic_string();
  b->textParked = false;
}

// Bytes of a block (its head first) fetched ahead at most.
constexpr std::size_t kPrefetchedBlockBytes = 512;

void PrefetchBlock(TBlockHead* b, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(b);
  PrefetchLinesForWrite(bytes, bytes + std::min(sizeof(TBlockHead) + size, kPrefetchedBlockBytes));
}

TBlockHead* NewBlock(THome* home, std::size_t size) {
  auto* b = static_cast<TBlockHead*>(::operator new(sizeof(TBlockHead) + size));
  b->home = home;
  b->next = nullptr;
  b->textParked = false;
  return b;
}

void ReleaseHome(THome* h, std::size_t n) {
  if (n != 0 && h->refs.fetch_sub(n, std::memory_order_acq_rel) == n) delete h;
}

std::size_t FreeList(TBlockHead* b) {
  std::size_t n = 0;
  while (b != nullptr) {
    TBlockHead* next = b->next;
    UnparkText(b, nullptr);
    UnpoisonKept(b, b->home->size);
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
  const std::size_t kept = FreeList(h->local) + FreeList(h->adopted);
  h->local = nullptr;
  h->adopted = nullptr;
  DrainEnded(h);
  ReleaseHome(h, kept + 1);
}

void* HomeBlockAlloc(THomeBlockSlot& slot, std::size_t size, std::size_t kept, std::string* spare) {
  if (slot.ended) return BlockOf(NewBlock(nullptr, size));
  THome* h = slot.home;
  if (h == nullptr) {
    h = new THome;
    h->size = size;
    h->kept = kept;
    slot.home = h;
  }
  if (size == h->size) {
    if (TBlockHead* b = h->local) {
      h->local = b->next;
      --h->localCount;
      UnparkText(b, spare);
      UnpoisonKept(b, h->size);
      return BlockOf(b);
    }
    if (h->adopted == nullptr && h->returned.load(std::memory_order_relaxed) != nullptr)
      h->adopted = h->returned.exchange(nullptr, std::memory_order_acquire);
    if (TBlockHead* b = h->adopted) {
      h->adopted = b->next;
      // The next one was last written by another thread: fetched now for
      // the next allocation, which writes it whole.
      if (b->next != nullptr) PrefetchBlock(b->next, h->size);
      UnparkText(b, spare);
      UnpoisonKept(b, h->size);
      return BlockOf(b);
    }
  }
  TBlockHead* b = NewBlock(nullptr, size);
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
    PoisonKept(b, h->size);
    return;
  }
  // Poisoned before it is published: once in the list it is the home's.
  PoisonKept(b, h->size);
  TBlockHead* old = h->returned.load(std::memory_order_relaxed);
  do {
    b->next = old;
  } while (!h->returned.compare_exchange_weak(old, b, std::memory_order_seq_cst, std::memory_order_relaxed));
  if (h->ownerGone.load(std::memory_order_seq_cst)) DrainEnded(h);
}

void HomeBlockFreeText(THomeBlockSlot& slot, void* p, std::string&& text) noexcept {
  if (p == nullptr) return;
  TBlockHead* b = HeadOf(p);
  THome* h = b->home;
  // A short text lives in the string itself; a text freed on its block's
  // own thread goes back to that thread's cache anyway.
  const bool goesHome = h != nullptr && h != slot.home && h->size >= sizeof(std::string);
  if (goesHome && text.capacity() > std::string().capacity() && text.capacity() <= kMostHomeTextBytes) {
    ::new (p) std::string(std::move(text));
    b->textParked = true;
  }
  HomeBlockFree(slot, p);
}

std::size_t HomeBlocksKept(const THomeBlockSlot& slot) {
  if (slot.home == nullptr) return 0;
  std::size_t n = slot.home->localCount;
  for (const TBlockHead* b = slot.home->adopted; b != nullptr; b = b->next) ++n;
  return n;
}

}  // namespace quarn
