/*
 * Holds the process's two store pointers, each null until its setter runs; replacing a store does
 * not delete the old one.
 */
#include "engine/kv/KeyValueStore.h"
#include "engine/kv/StrKeyValueStore.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<IKeyValueStore*> g_O2OStoreSlot{nullptr};
std::atomic<IStrKeyValueStore*> g_StrO2OStoreSlot{nullptr};
}  // namespace

// The acquire load pairs with the setter's release store: a thread that sees the pointer also sees
// the store's earlier setup.
IKeyValueStore* O2OStore() { return g_O2OStoreSlot.load(std::memory_order_acquire); }
void SetO2OStore(IKeyValueStore* store) { g_O2OStoreSlot.store(store, std::memory_order_release); }
IStrKeyValueStore* StrO2OStore() { return g_StrO2OStoreSlot.load(std::memory_order_acquire); }
void SetStrO2OStore(IStrKeyValueStore* store) { g_StrO2OStoreSlot.store(store, std::memory_order_release); }

}  // namespace quarn
