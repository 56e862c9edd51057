#pragma once
// The creature store: the memory of creature objects (TBaseObject and its
// subclasses, 8 to 14 KB each) and of the large parts they own (a player's
// variables, 37 KB).
//
// Blocks come from 2 MB chunks that are mapped as transparent huge pages
// and filled in by the kernel at once, so a new creature costs no page
// faults of its own (fresh 4 KB pages, one fault each, were most of the
// cost of creating a monster); a freed block goes to a free list of its
// size and is given to the next creature of that size, never back to the
// kernel. Blocks are rounded to 64 bytes and start on a 64-byte line.
// Thread-safe (one lock; creatures are made and freed on several threads).
//
// Under AddressSanitizer or ThreadSanitizer the process's store passes every
// request to the global allocator, so that the sanitizers see each creature.
#include <cstddef>
#include <mutex>
#include <vector>

namespace quarn {

// Statistics: bytes of chunks mapped, blocks handed out and not freed.
struct TCreatureStoreStats {
  std::size_t nChunkBytes = 0;
  std::size_t nLiveBlocks = 0;
  bool boPooled = false;  // false when requests go to the global allocator
};

// One store (the process has one; tests make their own).
class TCreatureStore {
 public:
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;  // one huge page
  // Larger blocks are refused (the caller uses the global allocator).
  static constexpr std::size_t kMaxBlock = kChunkBytes / 8;

  TCreatureStore() = default;
  TCreatureStore(const TCreatureStore&) = delete;
  TCreatureStore& operator=(const TCreatureStore&) = delete;
  // Unmaps the chunks: only for a store whose blocks are all freed.
  ~TCreatureStore();

  static std::size_t RoundUp(std::size_t n) { return (n + kLine - 1) & ~(kLine - 1); }
  // A block of RoundUp(size) bytes (size at most kMaxBlock); throws
  // std::bad_alloc when no chunk can be mapped.
  void* Alloc(std::size_t size);
  // Gives back a block of Alloc(size).
  void Free(void* p, std::size_t size);
  TCreatureStoreStats Stats();

 private:
  struct TFreeBlock {
    TFreeBlock* next;
  };
  struct TFreeList {
    std::size_t size;
    TFreeBlock* head;
  };
  TFreeList& ListOf(std::size_t n);
  void NewChunk();

  std::mutex m_Lock;
  std::vector<TFreeList> m_Lists;  // a creature class has one size: a handful
  std::vector<char*> m_Chunks;
  char* m_pCur = nullptr;
  char* m_pEnd = nullptr;
  std::size_t m_nLive = 0;
};

// The process's store, used by TBaseObject's operator new and delete.
void* CreatureStoreAlloc(std::size_t size);
void CreatureStoreFree(void* p, std::size_t size);
TCreatureStoreStats CreatureStoreStats();

// An allocator over the process's store, for the large parts a creature
// owns (std::allocate_shared: the part and its control block in one
// block). Requests above kMaxBlock go to the global allocator.
template <class T>
struct TCreatureStoreAllocator {
  using value_type = T;
  TCreatureStoreAllocator() noexcept = default;
  template <class U>
  TCreatureStoreAllocator(const TCreatureStoreAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(CreatureStoreAlloc(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { CreatureStoreFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TCreatureStoreAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace quarn
