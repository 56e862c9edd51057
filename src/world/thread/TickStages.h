#pragma once
// The stages of a world thread's tick, for a watch that wants to know where
// a tick's time goes (a benchmark's breakdown of its long ticks). The tick
// marks each stage it enters; with no watch installed on the thread a mark
// is one read of a thread-local pointer.
#include <cstdint>

namespace quarn {

enum class TTickStage : std::uint8_t {
  Between,       // between two ticks: the thread's messages and tasks
  Other,         // the tick's server-wide stages and each map's start
  PlayerLook,    // the player pass's look at players with nothing due, heroes
  PlayerEntry,   // players entering the world, login notices
  PlayerSearch,  // a due player's view searches
  PlayerRun,     // a due player's run (its messages: walks, ...), line notice, pets
  PlayerSave,    // a player's save record built and queued
  MonSpawn,      // the spawning stage
  MonWalk,       // the monster stage's walk over its run lists
  MonStep,       // a due monster's step
  MonView,       // a monster's view searches
  MonSleep,      // a monster put to sleep or freed
  MapRest,       // a map's events, NPCs, items, doors, weather ...
  kCount
};

class ITickStageWatch {
 public:
  virtual ~ITickStageWatch() = default;
  // On the world thread: the tick enters `next` (the time since the last
  // mark belongs to the stage that mark named).
  virtual void StageMark(TTickStage next) = 0;
};

namespace detail {
extern constinit thread_local ITickStageWatch* t_TickStageWatch;
}

// Installs a watch for the calling thread's ticks (nullptr: none).
inline void SetTickStageWatch(ITickStageWatch* watch) { detail::t_TickStageWatch = watch; }

inline void TickStage(TTickStage next) {
  if (ITickStageWatch* w = detail::t_TickStageWatch) [[unlikely]]
    w->StageMark(next);
}

}  // namespace quarn
