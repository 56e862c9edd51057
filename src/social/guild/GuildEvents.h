#pragma once
// The guild's custom event reports and the map-entry report.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;
struct TGuildHooks;

// Kinds 1 founded, 2 joined, 3 left, 4 dissolved; other kinds report nothing.
void DiyMsgGuildOpt(TPlayObject& p, std::int32_t kind, const std::string& sGuildID, const std::string& sGuildName);
// CM_MAPFPS: "_enter_map_" with the frame rate, the map and the guild.
void ClientFps(TPlayObject& p, std::int32_t nFps, const std::string& sMapId);
// The guild hooks the handlers fill (installed at start; tests install
// them again after changing them).
TGuildHooks GuildHandlerHooks();

}  // namespace quarn
