/*
 * Keeps the installed script host in one atomic pointer, null until set, stored with release and
 * loaded with acquire.
 */
#include "monsters/npc/NpcScriptHost.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<INpcScriptHost*> g_npcScriptHost{nullptr};
}  // namespace

void SetNpcScriptHost(INpcScriptHost* host) { g_npcScriptHost.store(host, std::memory_order_release); }

INpcScriptHost* NpcScriptHost() { return g_npcScriptHost.load(std::memory_order_acquire); }

}  // namespace quarn
