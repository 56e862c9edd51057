// The creature scan records (CretScanRec.h), from their pool (CretRecPool.h).
#include "world/maps/CretScanRec.h"

#include "world/maps/CretRecPool.h"

namespace quarn {

TCretScanRec* CretScanRecAlloc(const TCellCreature* owner) {
  TCretScanRec* rec = TCretRecPool<TCretScanRec>::Instance().Take();
  // Take may return a used record with its old values, so each field is reset before the owner is
  // published.
  rec->nX = rec->nY = rec->nPkPoint = 0;
  rec->wRace = 0;
  rec->btFlags = 0;
  rec->owner.store(owner, std::memory_order_release);
  return rec;
}

void CretScanRecFree(TCretScanRec* rec) {
  if (rec == nullptr) return;
  // The record must stop mirroring its creature before the pool can hand it to another one.
  rec->owner.store(nullptr, std::memory_order_release);
  TCretRecPool<TCretScanRec>::Instance().Give(rec);
}

std::size_t CretScanRecLive() { return TCretRecPool<TCretScanRec>::Instance().Live(); }

}  // namespace quarn
