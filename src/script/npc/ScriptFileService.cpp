/*
 * Guards one shared pointer with a mutex and hands out copies, so a replaced store lives until its
 * last holder lets go.
 */
#include "script/npc/ScriptFileService.h"

#include <mutex>

namespace quarn {

namespace {

std::mutex g_storeMu;
std::shared_ptr<TScriptFileStore> g_store;

}  // namespace

std::shared_ptr<TScriptFileStore> ScriptFileStore() {
  std::lock_guard<std::mutex> g(g_storeMu);
  return g_store;
}

void SetScriptFileStore(std::shared_ptr<TScriptFileStore> store) {
  std::lock_guard<std::mutex> g(g_storeMu);
  g_store = std::move(store);
}

}  // namespace quarn
