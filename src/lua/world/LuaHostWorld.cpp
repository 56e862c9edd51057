// The Lua host's links above the world threads.
#include "lua/world/LuaHostWorld.h"

#include <mutex>
#include <set>
#include <string>

#include "foundation/Log.h"

namespace quarn {

namespace {

std::mutex g_LuaHostWorldMu;
// Starts as an empty world, so a reader before the first install still gets an object.
std::shared_ptr<const TLuaHostWorld> g_LuaHostWorld = std::make_shared<const TLuaHostWorld>();

}  // namespace

// The new world replaces the old one whole. Readers holding the previous snapshot keep it alive
// until they let go.
void SetLuaHostWorld(TLuaHostWorld world) {
  auto next = std::make_shared<const TLuaHostWorld>(std::move(world));
  std::lock_guard<std::mutex> g(g_LuaHostWorldMu);
  g_LuaHostWorld = std::move(next);
}

std::shared_ptr<const TLuaHostWorld> LuaHostWorld() {
  std::lock_guard<std::mutex> g(g_LuaHostWorldMu);
  return g_LuaHostWorld;
}

void LuaHostWorldMissing(const char* what) {
  static std::mutex mu;
  static std::set<std::string> seen;
  {
    // The lock covers only the set and is released before the line is written.
    std::lock_guard<std::mutex> g(mu);
    if (!seen.emplace(what).second) return;
  }
  OutScriptLogF("[Lua] the Lua host's %s is not in this server yet", what);
}

}  // namespace quarn
