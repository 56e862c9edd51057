// Wires the parts of the start-up that live above the engine: the world
// layer, the engine's links with their hooks into it, and the settings
// bridge. Whatever is not wired here gets its placeholder
// (engine/startup/Placeholders.cpp); see README.md.
#include <memory>

#include "config/ConfigStore.h"
#include "engine/startup/EngineLinks.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "world/settings/WorldSettings.h"
#include "world/thread/WorldParts.h"

namespace quarn {

void WireAppParts(TServiceParts& parts) {
  auto world = std::make_unique<TWorldParts>();
  TWorldParts* w = world.get();
  TEngineUpperHooks upper;
  upper.PostToWorld = [w](std::int32_t nTid, std::uint32_t n, std::uint64_t l, void* p) {
    return w->PostToWorld(nTid, n, l, p);
  };
  upper.PostToFirstWorld = [w](std::uint32_t n, std::uint64_t l, void* p) { return w->PostToFirstWorld(n, l, p); };
  // The players (player core) and the companions are not built yet.
  parts.Links = MakeEngineLinks(PlaceholderPlayerFactory(), std::move(upper));
  parts.World = std::move(world);
  // Every settings copy the store publishes reaches the maps and the
  // ability block, from the first load on.
  BridgeWorldSettings(g_DataConfig);
}

}  // namespace quarn
