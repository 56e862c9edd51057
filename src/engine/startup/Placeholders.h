#pragma once
// The placeholders of subsystems that are not built yet. Each logs once per
// operation that its subsystem is not present, and answers so that the
// start goes on. Later subsystems replace them by wiring their objects into
// TServiceParts.
#include <memory>
#include <string_view>

#include "engine/startup/ServiceParts.h"

namespace quarn {

std::unique_ptr<IGameDb> MakePlaceholderDb();
std::unique_ptr<IOtherServices> MakePlaceholderOther();

// Logs "<subsystem> not present: <what>" once per pair.
void NotPresent(std::string_view subsystem, std::string_view what);

}  // namespace quarn
