#pragma once
// The engine's own links wired for the start-up: gate table and listener,
// session-server link, user engine, database-server link and login
// handshake, with the players made by `factory` (the player core's).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/startup/ServiceParts.h"

namespace quarn {

struct IGuildVarStore;
class IFrontEnginePets;

class IPlayObjectFactory;
class ICompanionFactory;
struct TMailInfo;

// What the engine's links reach in the layers above (wired by the program;
// empty members: that part is not present).
struct TEngineUpperHooks {
  // Posts to the world thread with that number, or to the first one listed;
  // false when there is none (the message was not taken).
  std::function<bool(std::int32_t nTid, std::uint32_t n, std::uint64_t lParam, void* pParam)> PostToWorld;
  std::function<bool(std::uint32_t n, std::uint64_t lParam, void* pParam)> PostToFirstWorld;
  // The companion subsystem's factory of heroes and dummy players.
  ICompanionFactory* Companions = nullptr;
  // The companions' pet side: stored pet records from the database server.
  IFrontEnginePets* Pets = nullptr;
  // The game database's mail queue (TM_ADDMAIL), which owns the mail.
  std::function<void(std::unique_ptr<TMailInfo>)> StoreMail;
  // The guild of a name, letter case ignored (the guild manager).
  std::function<IGuildVarStore*(std::string_view sGuildName)> FindGuildFromName;
};

std::unique_ptr<IEngineLinks> MakeEngineLinks(IPlayObjectFactory* factory, TEngineUpperHooks upper = {});

}  // namespace quarn
