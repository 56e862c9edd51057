// The pool of creature run records (CretRunRec.h).
#include "world/maps/CretRunRec.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quarn {
namespace {

// Records per chunk: 96 KB of records, so that the records of the creatures
// one map makes together lie together.
constexpr std::size_t kCretRunRecChunk = 4096;

struct TCretRunRecPool {
  std::mutex mu;
  std::vector<std::unique_ptr<TCretRunRec[]>> chunks;  // never moved nor freed
  std::vector<TCretRunRec*> free;
  std::size_t nextInChunk = kCretRunRecChunk;
  std::size_t live = 0;
};

TCretRunRecPool& CretRunRecPool() {
  // Never destroyed: creatures of static lifetime may give their records
  // back during the process's exit.
  static auto* pool = new TCretRunRecPool;
  return *pool;
}

}  // namespace

TCretRunRec* CretRunRecAlloc(const void* owner) {
  TCretRunRecPool& p = CretRunRecPool();
  TCretRunRec* rec;
  {
    std::lock_guard lock(p.mu);
    if (!p.free.empty()) {
      rec = p.free.back();
      p.free.pop_back();
    } else {
      if (p.nextInChunk == kCretRunRecChunk) {
        p.chunks.push_back(std::make_unique<TCretRunRec[]>(kCretRunRecChunk));
        p.nextInChunk = 0;
      }
      rec = &p.chunks.back()[p.nextInChunk++];
    }
    ++p.live;
  }
  rec->dwRunTick = 0;
  rec->nRunTime = 0;
  rec->btFlags = 0;
  rec->owner.store(owner, std::memory_order_release);
  return rec;
}

void CretRunRecFree(TCretRunRec* rec) {
  if (rec == nullptr) return;
  rec->owner.store(nullptr, std::memory_order_release);
  TCretRunRecPool& p = CretRunRecPool();
  std::lock_guard lock(p.mu);
  p.free.push_back(rec);
  --p.live;
}

std::size_t CretRunRecLive() {
  TCretRunRecPool& p = CretRunRecPool();
  std::lock_guard lock(p.mu);
  return p.live;
}

}  // namespace quarn
