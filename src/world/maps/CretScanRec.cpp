// The pool of creature scan records (CretScanRec.h).
#include "world/maps/CretScanRec.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quarn {
namespace {

// Records per chunk: 96 KB of records, so that the records of the creatures
// one map makes together lie together.
constexpr std::size_t kCretScanRecChunk = 4096;

struct TCretScanRecPool {
  std::mutex mu;
  std::vector<std::unique_ptr<TCretScanRec[]>> chunks;  // never moved nor freed
  std::vector<TCretScanRec*> free;
  std::size_t nextInChunk = kCretScanRecChunk;
  std::size_t live = 0;
};

TCretScanRecPool& CretScanRecPool() {
  // Never destroyed: creatures of static lifetime may give their records
  // back during the process's exit.
  static auto* pool = new TCretScanRecPool;
  return *pool;
}

}  // namespace

TCretScanRec* CretScanRecAlloc(const TCellCreature* owner) {
  TCretScanRecPool& p = CretScanRecPool();
  TCretScanRec* rec;
  {
    std::lock_guard lock(p.mu);
    if (!p.free.empty()) {
      rec = p.free.back();
      p.free.pop_back();
    } else {
      if (p.nextInChunk == kCretScanRecChunk) {
        p.chunks.push_back(std::make_unique<TCretScanRec[]>(kCretScanRecChunk));
        p.nextInChunk = 0;
      }
      rec = &p.chunks.back()[p.nextInChunk++];
    }
    ++p.live;
  }
  rec->nX = rec->nY = rec->nPkPoint = 0;
  rec->wRace = 0;
  rec->btFlags = 0;
  rec->owner.store(owner, std::memory_order_release);
  return rec;
}

void CretScanRecFree(TCretScanRec* rec) {
  if (rec == nullptr) return;
  rec->owner.store(nullptr, std::memory_order_release);
  TCretScanRecPool& p = CretScanRecPool();
  std::lock_guard lock(p.mu);
  p.free.push_back(rec);
  --p.live;
}

std::size_t CretScanRecLive() {
  TCretScanRecPool& p = CretScanRecPool();
  std::lock_guard lock(p.mu);
  return p.live;
}

}  // namespace quarn
