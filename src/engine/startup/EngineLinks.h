#pragma once
// The engine's own links wired for the start-up: gate table and listener,
// session-server link, user engine, database-server link and login
// handshake, with the players made by `factory` (the player core's).
#include <memory>

#include "engine/startup/ServiceParts.h"

namespace quarn {

class IPlayObjectFactory;

std::unique_ptr<IEngineLinks> MakeEngineLinks(IPlayObjectFactory* factory);

}  // namespace quarn
