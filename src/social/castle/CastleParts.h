#pragma once
// The castle in the running server: the global castle (g_Castle), made by
// the service start's "g_Castle" step and set up by the start-up's castle
// load, reloaded by TM_RELOADCASTLE and saved at the stop; its answers to
// the world threads, the creatures, the NPCs and the player's handlers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world/thread/WorldSubsystems.h"

namespace quarn {

class ICreatureGuild;
class IOtherServices;
class IWorldPlayer;
class TEnvirnoment;
class TPlayObject;
class TUserCastle;
struct TCastleHost;

// g_Castle; nullptr before the start made it and after the stop.
TUserCastle* Castle();

// The guild list walk the castle needs (every guild in list order); the
// guild manager installs it. Unset: "*" registrations find no guild.
void SetCastleGuildWalker(std::function<std::vector<ICreatureGuild*>()> walk);

// The running server's services, for every member of the host left unset.
void FillCastleHostDefaults(TCastleHost& host);

// The player's rows (CM_OPENDOOR) and the hooks of the creatures, NPCs and
// item use; once, at wiring.
void InstallCastleParts();
// Wraps the other services with the castle's create, free and reload.
std::unique_ptr<IOtherServices> MakeCastleServices(std::unique_ptr<IOtherServices> inner);
// The start-up's castle load: Initialize of the castle made earlier.
int CastleInitializeLoad();

// ---- what the world threads ask (the program's world subsystems) ----
TEnvirnoment* CastleEnvirOfWorld();
void CastleRunOfWorld();
TCastleWarSide CastleWarSideOfWorld(const void* guild);
bool CastleInWarAreaOfWorld(TEnvirnoment* envir, std::int32_t x, std::int32_t y);
IPalaceCastle* CastlePalaceOfWorld(TEnvirnoment* envir);
void CastleHireOfWorld(bool boArcher, std::int32_t index, IWorldPlayer* player);
// The castle's live defence units standing on the map: they keep no map
// awake by themselves (the world thread's rest passes still step them and
// tick the castle).
std::int32_t CastleUnitsOfWorld(TEnvirnoment* envir);

// The guild manager's deletion hook: the castle lets the guild go.
void CastleGuildDeleted(const std::string& sGuildName);

// The door request of a player (CM_OPENDOOR): the door at (x, y) of its map
// opens unless it is the castle's palace door and the player is outside
// the palace (of `castle`, the installed one when nullptr).
void ClientOpenDoor(TPlayObject& player, std::int32_t x, std::int32_t y, TUserCastle* castle = nullptr);

}  // namespace quarn
