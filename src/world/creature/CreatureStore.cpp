/*
 * Hands out and takes back memory blocks by rounded size. A request is served from the free list
 * of its size, or else cut from the current chunk, and a new chunk is mapped when the rest is too
 * short. The free functions at the end choose between the process's store and the global allocator
 * by size alone, so a block must be freed with the size it was allocated with.
 */
#include "world/creature/CreatureStore.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_CREATURE_STORE_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUARN_CREATURE_STORE_PLAIN 1
#endif
#endif

namespace quarn {

TCreatureStore::~TCreatureStore() {
  for (char* c : m_Chunks) munmap(c, kChunkBytes);
}

// The caller must hold m_Lock. An unknown size adds an entry, which can move the vector, so a
// returned reference holds only until the next call.
TCreatureStore::TFreeList& TCreatureStore::ListOf(std::size_t n) {
  for (TFreeList& fl : m_Lists)
    if (fl.size == n) return fl;
  m_Lists.push_back({n, nullptr});
  return m_Lists.back();
}

void* TCreatureStore::Alloc(std::size_t size) {
  const std::size_t n = RoundUp(size);
  // n is 0 for an empty request and also for a size so near the top of the range that rounding up
  // wraps around.
  if (n == 0 || n > kMaxBlock) throw std::bad_alloc();
  std::lock_guard<std::mutex> g(m_Lock);
  TFreeList& fl = ListOf(n);
  void* p = nullptr;
  if (fl.head) {
    TFreeBlock* b = fl.head;
    fl.head = b->next;
    p = b;
  } else {
    // NewChunk may throw; the live count is raised only after this point, so it does not count a
    // block that was not given.
    if (static_cast<std::size_t>(m_pEnd - m_pCur) < n) NewChunk();
    p = m_pCur;
    m_pCur += n;
  }
  ++m_nLive;
  return p;
}

void TCreatureStore::Free(void* p, std::size_t size) {
  if (!p) return;
  std::lock_guard<std::mutex> g(m_Lock);
  TFreeList& fl = ListOf(RoundUp(size));
  // The link is written into the first bytes of the freed block itself, so the list needs no
  // memory of its own and the old contents are lost.
  auto* b = static_cast<TFreeBlock*>(p);
  b->next = fl.head;
  fl.head = b;
  --m_nLive;
}

TCreatureStoreStats TCreatureStore::Stats() {
  std::lock_guard<std::mutex> g(m_Lock);
  return {m_Chunks.size() * kChunkBytes, m_nLive, true};
}

void TCreatureStore::NewChunk() {
  // Map twice the size to cut out a chunk aligned to its own size (a huge
  // page needs it), and give the rest back.
  const std::size_t span = 2 * kChunkBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  // Rounds up to the next 2 MB boundary. If the 4 MB mapping starts 1 MB past a boundary, 1 MB is
  // cut off in front and 1 MB behind.
  const std::uintptr_t start = (base + kChunkBytes - 1) & ~std::uintptr_t{kChunkBytes - 1};
  if (start > base) munmap(raw, start - base);
  if (start + kChunkBytes < base + span)
    munmap(reinterpret_cast<void*>(start + kChunkBytes), base + span - start - kChunkBytes);
  auto* chunk = reinterpret_cast<char*>(start);
  m_Chunks.push_back(chunk);
  madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  // Older kernels refuse it: the pages then come on first touch.
  madvise(chunk, kChunkBytes, MADV_POPULATE_WRITE);
#endif
  // The rest of the previous chunk (smaller than the block asked) is left.
  m_pCur = chunk;
  m_pEnd = chunk + kChunkBytes;
}

#ifndef QUARN_CREATURE_STORE_PLAIN
namespace {
// Never destroyed: creatures may be freed during the process's exit.
TCreatureStore& ProcessStore() {
  static TCreatureStore* s = new TCreatureStore;
  return *s;
}
}  // namespace
#endif

void* CreatureStoreAlloc(std::size_t size) {
#ifndef QUARN_CREATURE_STORE_PLAIN
  // CreatureStoreFree repeats this same test; if the two differed, a block would go back to the
  // wrong allocator.
  if (TCreatureStore::RoundUp(size) <= TCreatureStore::kMaxBlock) return ProcessStore().Alloc(size);
#endif
  return ::operator new(size);
}

void CreatureStoreFree(void* p, std::size_t size) {
  if (!p) return;
#ifdef QUARN_CREATURE_STORE_PLAIN
  static_cast<void>(size);
#else
  if (TCreatureStore::RoundUp(size) <= TCreatureStore::kMaxBlock) {
    ProcessStore().Free(p, size);
    return;
  }
#endif
  ::operator delete(p);
}

TCreatureStoreStats CreatureStoreStats() {
#ifndef QUARN_CREATURE_STORE_PLAIN
  return ProcessStore().Stats();
#else
  return {};
#endif
}

}  // namespace quarn
