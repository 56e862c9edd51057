#pragma once
// The speed refresh after a save of the game speed page: one call posted to
// each world thread, where each of that thread's own ready, non-ghost
// players and heroes recomputes its action intervals from the settings in
// force. The console's strand never touches a player or hero itself.
#include <cstddef>
#include <functional>
#include <vector>

namespace quarn {

class IWorldThreadView;
class IWorldParts;
class IWorldPlayer;

struct TSpeedRefreshSeams {
  std::function<std::vector<IWorldThreadView*>()> threads;
  // On a world thread: each player (hero) of that thread's own maps.
  std::function<void(const std::function<void(IWorldPlayer*)>&)> forEachOwnPlayer;
  std::function<void(const std::function<void(IWorldPlayer*)>&)> forEachOwnHero;
  // On the object's thread: the player's recalculation (`forced`: its
  // client hears the speeds and cool-downs even when nothing changed) and
  // the hero's.
  std::function<void(IWorldPlayer*, bool forced)> calcPlayer;
  std::function<void(IWorldPlayer*)> calcHero;
};

// The world's threads, the calling world thread's players and heroes and
// their own recalculations (`CalcSpeed`).
TSpeedRefreshSeams WorldSpeedRefresh(IWorldParts* world);
// Posts the refresh to every thread; the number of threads posted to.
std::size_t PostSpeedRefresh(const TSpeedRefreshSeams& seams, bool forced);
// The refresh on the calling world thread: its players first, then its
// heroes. One that fails is logged and the others go on. The number of
// players and heroes recalculated.
std::size_t RunSpeedRefresh(const TSpeedRefreshSeams& seams, bool forced);

}  // namespace quarn
