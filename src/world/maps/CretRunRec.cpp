// The creature run records (CretRunRec.h), from their pool (CretRecPool.h).
#include "world/maps/CretRunRec.h"

#include "world/maps/CretRecPool.h"

namespace quarn {

// The owner is stored last, with release order, so a reader whose Mirrors call sees this creature
// also sees the zeroed fields.
TCretRunRec* CretRunRecAlloc(const void* owner) {
  TCretRunRec* rec = TCretRecPool<TCretRunRec>::Instance().Take();
  rec->dwRunTick = 0;
  rec->nRunTime = 0;
  rec->btFlags = 0;
  rec->owner.store(owner, std::memory_order_release);
  return rec;
}

void CretRunRecFree(TCretRunRec* rec) {
  if (rec == nullptr) return;
  // Cleared before Give, since a later clear could wipe the owner another thread had just stored
  // in the reused record.
  rec->owner.store(nullptr, std::memory_order_release);
  TCretRecPool<TCretRunRec>::Instance().Give(rec);
}

std::size_t CretRunRecLive() { return TCretRecPool<TCretRunRec>::Instance().Live(); }

}  // namespace quarn
