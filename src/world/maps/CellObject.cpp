/*
 * Decides whether a creature reference is live, through the test set by SetCreatureLiveness or,
 * without one, the object's marker.
 */
#include "world/maps/CellObject.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<TCreatureLiveness> g_liveness{nullptr};
}

void SetCreatureLiveness(TCreatureLiveness fn) { g_liveness.store(fn); }

bool Valid(const TCellCreature* obj) {
  if (obj == nullptr) return false;
  if (auto fn = g_liveness.load(std::memory_order_relaxed)) return fn(obj);
  return obj->m_nLiveMarker == TCellCreature::kLiveMarker;
}

}  // namespace quarn
