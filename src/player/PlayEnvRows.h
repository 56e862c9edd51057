#pragma once
// What the script world actions ask of a player: the move home, the
// label run queued by a group move (RM_THR_GOTOLABLE), the run steps that
// carry out a group move and end a scripted drop rate.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

// MoveToHome: the teleport effect, then the move to the home point.
void PlayMoveToHome(TPlayObject& p);
// The centre of the first start point of that map (the start-point list);
// false, outputs untouched, when the map has none. Death handling and the
// hero's master use it to send a player to its home map.
bool GetPosFrmManName(const std::string& sMapName, std::int32_t& x, std::int32_t& y);
// Registers the rows and steps (start-up; once).
void InstallPlayerEnvRows();

}  // namespace quarn
