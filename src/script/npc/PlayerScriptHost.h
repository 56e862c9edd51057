#pragma once
// The interpreter's side of the player's script bridge (player/
// PlayScriptHost.h): clicks, selections and labels of NPCs for a player,
// the Lua function NPCs' calls and the NPCs of a map by index.
namespace quarn {

// Installs it (start-up; safe to call again).
void InstallPlayerScriptHost();

}  // namespace quarn
