#pragma once
// What the script world actions ask of a player: the move home, the
// label run queued by a group move (RM_THR_GOTOLABLE), the run steps that
// carry out a group move and end a scripted drop rate.
#include <cstdint>

namespace quarn {

class TPlayObject;

// MoveToHome: the teleport effect, then the move to the home point.
void PlayMoveToHome(TPlayObject& p);
// Registers the rows and steps (start-up; once).
void InstallPlayerEnvRows();

}  // namespace quarn
