// The per-map summary that the map and monster actions read across world
// threads.
#include "script/actions/MapSummary.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MonInfo.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/MapRunObserver.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace map_summary {

// Collects player, guild, monster and boss facts of a map into one constant object and shares it
// through a table keyed by the map's address. The observer builds a summary with BuildMapSummary
// and Store puts it in the table; MapFacts returns the stored object to other threads, while the
// owning thread gets a fresh one that is not stored. One mutex guards the table, and building
// happens outside it. An address can be used again after a map is freed, so lookups also compare
// the map name.
struct TPublished {
  std::shared_ptr<const TMapSummary> summary;
  Tick at = 0;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
// Use the table only while holding Lock(); nothing in here takes the mutex itself.
std::unordered_map<const TEnvirnoment*, TPublished>& Table() {
  static std::unordered_map<const TEnvirnoment*, TPublished> t;
  return t;
}

// A monster whose master is no longer valid counts as a wild one again. ValidCret comes first, so
// the other fields are read only from a creature it accepts.
bool Counted(TBaseObject* o) { return ValidCret(o) && o->m_wRaceServer >= 50 && !ValidCret(o->m_Master); }

std::string ShownName(const std::string& s, int mode) { return mode == 1 ? s : FilterShowName(s); }

// The report has four fields split by "#": name, HP percent, last hitter, seconds to respawn. An
// empty place with 120 seconds left reads "Name#0##120".
std::string EmptySlot(const std::string& sMonName, int mode, std::int64_t secs) {
  return ShownName(sMonName, mode) + "#0##" + std::to_string(secs);
}

// A living monster reports its HP and hitter with 0 seconds, as in "Name#75#Hitter#0" for 750 of
// 1000 HP. A dead or ghost one keeps its own name but otherwise reads like an empty place.
std::string MonsterText(TBaseObject* o, const TMonGenInfo& e, int mode, std::int64_t secs) {
  if (!ValidCret(o)) return EmptySlot(e.sMonName, mode, secs);
  const std::string name = ShownName(o->m_sCharName, mode);
  if (o->m_boDeath || o->m_boGhost) return name + "#0##" + std::to_string(secs);
  const auto& w = o->Abil().m_WAbil;
  // A MaxHP of 0 gives 0 percent instead of a division by zero. Halves round to the even neighbour
  // by default, so 1 HP of 200 shows as 0 and 3 of 200 as 2.
  const std::int64_t pct =
      w.MaxHP > 0 ? static_cast<std::int64_t>(std::nearbyint(static_cast<double>(w.HP) * 100.0 / static_cast<double>(w.MaxHP)))
                  : 0;
  std::string out = name + "#" + std::to_string(pct) + "#";
  if (TBaseObject* h = o->HereOrNull(o->m_ExpHitter)) out += h->m_sCharName;
  return out + "#0";
}

std::string EntryText(const TMonGenInfo& e, int mode, Tick now) {
  const std::int64_t secs = BossRespawnSeconds(e.dwStartTick, e.dwZenTime, now);
  // In this mode only the first monster of the entry matters: once it is gone or dead, the whole
  // entry shows as one empty place. Otherwise each monster gets its own report, joined with "&".
  if (e.bDieModeRefresh) {
    TBaseObject* first = e.CertList.empty() ? nullptr : e.CertList.front();
    if (!first || !ValidCret(first) || first->m_boDeath || first->m_boGhost) return EmptySlot(e.sMonName, mode, secs);
    return MonsterText(first, e, mode, secs);
  }
  if (e.CertList.empty()) return EmptySlot(e.sMonName, mode, secs);
  std::string out;
  for (std::size_t i = 0; i < e.CertList.size(); ++i) {
    if (i) out += '&';
    out += MonsterText(e.CertList[i], e, mode, secs);
  }
  return out;
}

// A map that has not published for this long no longer runs (a freed
// mirror): its entry is dropped at the next sweep.
constexpr Tick kStaleSummaryMs = 60000;
constexpr Tick kSweepEveryMs = 10000;

void Store(TEnvirnoment* envir, std::shared_ptr<const TMapSummary> s, Tick now) {
  std::lock_guard<std::mutex> g(Lock());
  // Replaces the map's earlier summary. Readers still holding the old shared pointer keep a valid
  // object.
  Table()[envir] = TPublished{std::move(s), now};
  // Shared by the map threads and guarded by the lock taken above, so whichever thread stores next
  // does the sweep for the whole table.
  static Tick lastSweep = 0;
  if (now - lastSweep < kSweepEveryMs) return;
  lastSweep = now;
  std::erase_if(Table(), [now](const auto& kv) { return now - kv.second.at > kStaleSummaryMs; });
}

void ObserveMapRun(TEnvirnoment* envir, TPlayManager&) {
  const Tick now = GetTickCount64();
  {
    // This scope must end before the build: Store locks the same mutex, which is not recursive,
    // and other maps would wait during a long build.
    std::lock_guard<std::mutex> g(Lock());
    auto it = Table().find(envir);
    // A summary 499 ms old is kept and one of 500 ms is rebuilt. The name test forces a rebuild
    // when a new map sits at a freed map's address.
    if (it != Table().end() && it->second.summary && it->second.summary->sMapName == envir->sMapName &&
        now - it->second.at < static_cast<Tick>(kMapSummaryEveryMs))
      return;
  }
  Store(envir, std::make_shared<const TMapSummary>(BuildMapSummary(envir)), now);
}

}  // namespace map_summary

std::int64_t BossRespawnSeconds(std::uint64_t dwStartTick, std::uint32_t dwZenTime, std::uint64_t now) {
  const std::uint64_t due = dwStartTick + dwZenTime;
  // This test also keeps the unsigned subtraction below from wrapping. With start 10000, interval
  // 60000 and now 12500 there are 57500 ms left, and 57.5 becomes 58; at 13500 it is 56.5 and
  // becomes 56.
  if (due <= now) return 0;  // the moment has passed: nothing left to wait
  // To the nearest second, halves to the even neighbour.
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(due - now) / 1000.0));
}

std::int32_t TMapSummary::CountMonsters(const std::string& sName, std::int32_t nMode) const {
  if (nMode < 0 || nMode > 2) return 0;
  std::int32_t n = 0;
  for (const TMonCount& m : Monsters) {
    if (sName != "*" && m.sName != sName) continue;
    // Mode 0 passes both tests. With 3 living and 2 dead, mode 0 gives 5, mode 1 gives 3 and mode
    // 2 gives 2.
    if (nMode != 2) n += m.nLive;
    if (nMode != 1) n += m.nDead;
  }
  return n;
}

std::string TMapSummary::GuildNames() const {
  std::string out;
  for (const std::string& g : Guilds) {
    if (!out.empty()) out += '#';
    out += g;
  }
  return out;
}

TMapSummary BuildMapSummary(TEnvirnoment* envir) {
  TMapSummary s;
  if (!envir) return s;
  s.sMapName = envir->sMapName;
  s.bMirror = envir->m_boMirror;
  s.bEnded = envir->m_boEnd;
  s.nEndTick = envir->m_StartTick.nTime + envir->m_nEndTime;
  if (TPlayManager* pm = PlayManageOf(envir)) {
    s.nPlayers = pm->PlayerCount();
    s.nLivePlayers = pm->GetMapHum();
  }
  const std::string guilds = envir->GetMapTopGuildName();
  std::size_t from = 0;
  // Splits the joined names at "#": "A#B" yields "A" at position 0, then "B" from position 2,
  // where no further "#" ends the loop. Empty text yields no guild at all, not one empty name.
  while (!guilds.empty() && from <= guilds.size()) {
    const std::size_t cut = guilds.find('#', from);
    s.Guilds.push_back(guilds.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  TMonManage* mm = MonManageOf(envir);
  // Without a monster manager the summary still carries the players, guilds and mirror clock
  // filled in above.
  if (!mm) return s;
  const TEngineRegistries* reg = MonsterRegistries();
  const std::string mapKey = UpperAscii(envir->sMapName);
  const Tick now = GetTickCount64();
  // Maps a monster name to its index in s.Monsters, so equal names from different spawn entries
  // add up in one line. An index stays right when the vector grows, where a pointer would not.
  std::unordered_map<std::string, std::size_t> slot;
  // Held until the return, because the loop reads the spawn entries and their monster lists. It is
  // released before Store takes the table's mutex, so the two are not nested.
  std::lock_guard<TMyLock> g(mm->MonGenLock());
  for (std::int32_t i = 0; i < mm->MonGenCount(); ++i) {
    TMonGenInfo* e = mm->MonGenAt(i);
    if (!e) continue;
    for (TBaseObject* o : e->CertList) {
      if (!map_summary::Counted(o)) continue;
      auto [it, fresh] = slot.emplace(o->m_sCharName, s.Monsters.size());
      if (fresh) s.Monsters.push_back({o->m_sCharName, 0, 0});
      TMapSummary::TMonCount& c = s.Monsters[it->second];
      (o->m_boDeath ? c.nDead : c.nLive) += 1;
    }
    // The monsters were counted above already; this and the boss test decide only whether the
    // entry also gets a boss line.
    if (e->bShowRefreshTime <= 0 || e->sMonName.empty() || UpperAscii(e->sMapName) != mapKey) continue;
    const TMonInfo* def = reg ? reg->GetMonInfo(e->sMonName) : nullptr;
    if (!def || !def->IsBoss()) continue;
    TMapSummary::TBossLine line;
    line.sMonName = e->sMonName;
    // Both name modes are rendered now, since a reader on another thread cannot go back to the
    // monsters. They share one clock value and so show the same seconds.
    line.sText[0] = map_summary::EntryText(*e, 0, now);
    line.sText[1] = map_summary::EntryText(*e, 1, now);
    s.Bosses.push_back(std::move(line));
  }
  return s;
}

std::shared_ptr<const TMapSummary> MapFacts(TEnvirnoment* envir) {
  if (!envir) return nullptr;
  if (envir->OnOwnerThread()) return std::make_shared<const TMapSummary>(BuildMapSummary(envir));
  std::lock_guard<std::mutex> g(map_summary::Lock());
  auto it = map_summary::Table().find(envir);
  // A stored summary with another name belongs to an earlier map at this address; the caller then
  // gets an empty one that carries the right name.
  if (it != map_summary::Table().end() && it->second.summary && it->second.summary->sMapName == envir->sMapName)
    return it->second.summary;
  auto none = std::make_shared<TMapSummary>();
  none->sMapName = envir->sMapName;
  return none;
}

void PublishMapSummary(TEnvirnoment* envir) {
  if (!envir) return;
  map_summary::Store(envir, std::make_shared<const TMapSummary>(BuildMapSummary(envir)), GetTickCount64());
}

void PublishNewMirror(TEnvirnoment* envir, std::int64_t nLifetimeMs) {
  if (!envir) return;
  const Tick now = GetTickCount64();
  auto s = std::make_shared<TMapSummary>();
  s->sMapName = envir->sMapName;
  s->bMirror = true;
  // The end is an absolute tick: made at 1000000 with a lifetime of 60000, the mirror ends at
  // 1060000.
  s->nEndTick = static_cast<std::int64_t>(now) + nLifetimeMs;
  std::lock_guard<std::mutex> g(map_summary::Lock());
  // Dated one interval back: the map's thread publishes its own at its first run.
  map_summary::Table()[envir] = map_summary::TPublished{std::move(s), now - static_cast<Tick>(kMapSummaryEveryMs)};
}

void InstallMapSummaries() { SetMapRunObserver(&map_summary::ObserveMapRun); }

}  // namespace quarn
