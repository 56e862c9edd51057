/*
 * Publishes one borrowed pointer; the release store pairs with the acquire load, so readers see a
 * fully built object.
 */
#include "magic/spell/SpellPlayerSide.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<ISpellPlayerSide*> g_PlayerSide{nullptr};
}  // namespace

ISpellPlayerSide* SpellPlayerSide() { return g_PlayerSide.load(std::memory_order_acquire); }

void SetSpellPlayerSide(ISpellPlayerSide* side) { g_PlayerSide.store(side, std::memory_order_release); }

}  // namespace quarn
