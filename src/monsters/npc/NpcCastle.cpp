/*
 * Holds the installed castle and guild answers in two process-wide atomic pointers; release on
 * store and acquire on load let a reading thread see the object as it was before installation.
 */
#include "monsters/npc/NpcCastle.h"

#include "monsters/npc/NpcGuilds.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<INpcCastle*> g_npcCastle{nullptr};
std::atomic<INpcGuilds*> g_npcGuilds{nullptr};
}  // namespace

void SetNpcCastle(INpcCastle* castle) { g_npcCastle.store(castle, std::memory_order_release); }

INpcCastle* NpcCastle() { return g_npcCastle.load(std::memory_order_acquire); }

void SetNpcGuilds(INpcGuilds* guilds) { g_npcGuilds.store(guilds, std::memory_order_release); }

INpcGuilds* NpcGuilds() { return g_npcGuilds.load(std::memory_order_acquire); }

}  // namespace quarn
