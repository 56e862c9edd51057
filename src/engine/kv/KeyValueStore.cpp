#include "engine/kv/KeyValueStore.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<IKeyValueStore*> g_O2OStoreSlot{nullptr};
}  // namespace

IKeyValueStore* O2OStore() { return g_O2OStoreSlot.load(std::memory_order_acquire); }
void SetO2OStore(IKeyValueStore* store) { g_O2OStoreSlot.store(store, std::memory_order_release); }

}  // namespace quarn
