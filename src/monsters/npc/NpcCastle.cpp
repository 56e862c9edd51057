#include "monsters/npc/NpcCastle.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<INpcCastle*> g_npcCastle{nullptr};
}  // namespace

void SetNpcCastle(INpcCastle* castle) { g_npcCastle.store(castle, std::memory_order_release); }

INpcCastle* NpcCastle() { return g_npcCastle.load(std::memory_order_acquire); }

}  // namespace quarn
