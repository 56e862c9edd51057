#pragma once
// What the map and monster actions of the scripts read about a map that
// may belong to another world thread: a summary each map's thread builds
// after its run and publishes (at most every kMapSummaryEveryMs), read as a
// shared copy. On the map's own thread the summary is built afresh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TEnvirnoment;
class TPlayManager;

inline constexpr std::int64_t kMapSummaryEveryMs = 500;

struct TMapSummary {
  std::string sMapName;
  std::int32_t nPlayers = 0;      // entries of the map's player manager
  std::int32_t nLivePlayers = 0;  // live, not ghosts
  std::vector<std::string> Guilds;  // distinct guilds of the live players, in the order found
  // Monsters of the spawn entries (race 50 and above, no live master), by name.
  struct TMonCount {
    std::string sName;
    std::int32_t nLive = 0;
    std::int32_t nDead = 0;
  };
  std::vector<TMonCount> Monsters;
  // Boss entries shown with their respawn time: the entry's monster name and
  // its report text by name mode (0 the display form, 1 the full name).
  struct TBossLine {
    std::string sMonName;
    std::string sText[2];
  };
  std::vector<TBossLine> Bosses;
  // A mirror map's clock: whether the map is a mirror, whether it has
  // ended, and the tick its lifetime runs out.
  bool bMirror = false;
  bool bEnded = false;
  std::int64_t nEndTick = 0;

  // FINDMAPMONSTER's count: mode 0 all, 1 the living, 2 the dead; "*" any name.
  std::int32_t CountMonsters(const std::string& sName, std::int32_t nMode) const;
  std::string GuildNames() const;  // joined with "#"
};

// Built now (on the map's world thread).
TMapSummary BuildMapSummary(TEnvirnoment* envir);
// The summary of a map: built now on its own thread, else the last one its
// thread published (an empty one before the first). nullptr for no map.
std::shared_ptr<const TMapSummary> MapFacts(TEnvirnoment* envir);
// The world threads' observer that publishes the summaries (start-up).
void InstallMapSummaries();
// Publishes the map's summary now (its own thread; tests and the observer).
void PublishMapSummary(TEnvirnoment* envir);
// A mirror just made for another thread: its clock is published before
// that thread's first summary, which replaces it.
void PublishNewMirror(TEnvirnoment* envir, std::int64_t nLifetimeMs);

// A boss entry's respawn seconds: (start + interval - now) / 1000 rounded,
// 0 once the moment has passed.
std::int64_t BossRespawnSeconds(std::uint64_t dwStartTick, std::uint32_t dwZenTime, std::uint64_t now);

}  // namespace quarn
