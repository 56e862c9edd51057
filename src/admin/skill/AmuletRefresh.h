#pragma once
// The refresh of the amulet counts of the players online after a save that
// changed one of them: posted to each world thread, where each of its
// ready, non-ghost players queues the counts to its client. The console's
// strand never touches a player itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quarn {

class IWorldThreadView;
class IWorldParts;
class IWorldPlayer;

// The four counts the clients show (skill, setting, level).
struct TAmuletCountKey {
  std::uint16_t skill, sc;
  std::int32_t level;
};
inline constexpr TAmuletCountKey kAmuletCountKeys[] = {{135, 5, 3}, {136, 5, 2}, {160, 5, 3}, {140, 6, 0}};
// The stored counts (the default flag false), in key order.
std::vector<std::int32_t> AmuletCounts();

struct TAmuletRefreshSeams {
  std::function<std::vector<IWorldThreadView*>()> threads;
  // On a world thread: each player of that thread's own maps.
  std::function<void(const std::function<void(IWorldPlayer*)>&)> forEachOwnPlayer;
  // On the player's thread: queue the counts to it.
  std::function<void(IWorldPlayer*)> send;
};
// The world's threads, the calling world thread's players and the player's
// own refresh (`ChgAmuletCnt`).
TAmuletRefreshSeams WorldAmuletRefresh(IWorldParts* world);
// Posts the refresh to every thread; the number of threads posted to.
std::size_t PostAmuletRefresh(const TAmuletRefreshSeams& seams);

}  // namespace quarn
