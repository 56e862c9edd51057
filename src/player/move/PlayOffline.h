#pragma once
// Offline play: a player that stays in the world without its client until
// its time runs out or a script removes it.
#include <cstdint>

namespace quarn {

class TPlayObject;

// Offline play for `minutes` with the points value stored: refused (false)
// for a dead, vanishing or forbidden (m_SetNoOffLine) player. The client is
// told, the player is detached from its gate connection, its script timers
// are freed and its record saved.
bool StartOffLinePlay(TPlayObject& p, std::int64_t minutes, std::int32_t points);
// Ends a character's offline play and removes it from the world (kick 13,
// view range back to the setting, then the whole leave). Its own thread.
void EndOffLinePlay(TPlayObject& p);
// The run step that ends offline play once its time has passed.
void RegisterPlayOfflineSteps();

}  // namespace quarn
