#pragma once
// Stand-ins of the data loader and the player factory for tests that start
// the service without them (the program always wires the real ones). Each
// logs once per operation that its part is not present and answers so that
// the start goes on.
#include <memory>
#include <string>
#include <vector>

#include "engine/startup/EngineLinks.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EnginePlayer.h"

namespace quarn::test {

class PlaceholderLoader final : public IDataLoader {
 public:
  int RunLoad(TLoadId id) override {
    NotPresent("data loader", LoadName(id));
    return 0;
  }
  int LoadedCount(TLoadId, int code) override { return code; }
  int ReloadExcle(int n) override {
    NotPresent("data loader", "ReloadExcle(" + std::to_string(n) + ")");
    return 0;
  }
  int LoadLuaList(bool cond, std::vector<std::string>&) override {
    NotPresent("data loader", cond ? "LoadLuaCondList" : "LoadLuaFuncList");
    return 0;
  }
  void SwapLuaList(bool cond, std::vector<std::string>) override {
    NotPresent("user engine", cond ? "m_LuaCondList" : "m_LuaFuncList");
  }
};

class PlaceholderPlayers final : public IPlayObjectFactory {
 public:
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override {
    NotPresent("player core", "players cannot be made; the login is dropped");
    return nullptr;
  }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

// The parts a test leaves empty: the stand-in loader and links without
// players, then the service's own fallbacks (FillMissingParts).
inline void FillTestParts(TServiceParts& parts) {
  static PlaceholderPlayers players;
  if (!parts.Loader) parts.Loader = std::make_unique<PlaceholderLoader>();
  if (!parts.Links) parts.Links = MakeEngineLinks(&players);
  FillMissingParts(parts);
}

}  // namespace quarn::test
