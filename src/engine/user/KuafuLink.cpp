/*
 * Keeps two process-wide pointers that it does not own; release stores paired with acquire loads
 * let another thread see the registered object fully built.
 */
#include "engine/user/KuafuLink.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<IKuafuLink*> g_KuafuLinkReg{nullptr};
std::atomic<IKuafuTripSide*> g_KuafuTripSideReg{nullptr};
}  // namespace

IKuafuLink* KuafuLink() { return g_KuafuLinkReg.load(std::memory_order_acquire); }
void SetKuafuLink(IKuafuLink* link) { g_KuafuLinkReg.store(link, std::memory_order_release); }
bool KuafuLinkConnected() {
  // Loaded once, so the null test and the call use the same pointer.
  IKuafuLink* l = KuafuLink();
  return l != nullptr && l->Connected();
}

IKuafuTripSide* KuafuTripSide() { return g_KuafuTripSideReg.load(std::memory_order_acquire); }
void SetKuafuTripSide(IKuafuTripSide* side) { g_KuafuTripSideReg.store(side, std::memory_order_release); }

}  // namespace quarn
