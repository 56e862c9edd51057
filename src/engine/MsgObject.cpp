/*
 * Keeps one process-wide resolver in an atomic pointer, through which any thread turns an object
 * reference into its live interface.
 */
#include "engine/MsgObject.h"

#include <atomic>

namespace quarn {
namespace {
std::atomic<TMsgObjectResolver> g_Resolver{nullptr};
}

IMsgObject* ValidMsgObject(TBaseObject* obj) {
  if (obj == nullptr) return nullptr;
  TMsgObjectResolver fn = g_Resolver.load(std::memory_order_acquire);
  return fn ? fn(obj) : nullptr;
}

void SetMsgObjectResolver(TMsgObjectResolver fn) { g_Resolver.store(fn, std::memory_order_release); }

}  // namespace quarn
