// One tick of a map (TEnvirnoment::Run) on its world thread, after the
// thread's server-exit check: the managers of the map in their fixed order,
// each failing stage logged under its own text while the next still runs.
// The map's own data (ground items, weather slots) is in the maps area; the
// stages here reach the managers, the castle and the creatures.
#include <algorithm>
#include <cstdlib>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/MissingOnce.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/Event.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/Fence.h"
#include "world/thread/PlayManager.h"
#include "world/thread/TickStages.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

constexpr Tick kDoorInterval = 500;
constexpr Tick kEffectsInterval = 500;
constexpr Tick kCastleInterval = 1000;
constexpr Tick kWeatherStep = 1000;
constexpr Tick kSlowNpcUpdateMs = 1000;
constexpr std::int64_t kSpotLimit = 500;
constexpr int kRunSpot = 34;

}  // namespace

// Runs the stages of one tick in a fixed order. A fenced stage that fails does not keep the later
// ones from running; the castle, door, surplus, day, timer and weather steps are called without a
// fence here.
void TEnvirnoment::Run(TPlayManager& playManage) {
  IWorldSubsystems& sub = WorldSubsystems();
  TThreadPool* pool = m_ehr ? m_ehr->WorkerPool() : nullptr;
  AutoPerform perf(kRunSpot, pool ? pool->ThreadId() : 0, kSpotLimit, false);
  perf.SpotAndLog(13, "SaveMemoryData", kSpotLimit);

  if (m_SourceEnvir) {  // a mirror's first run
    TEnvirnoment* source = m_SourceEnvir;
    // Cleared before the assignment, so a mirror takes its monsters from the source only once.
    m_SourceEnvir = nullptr;
    sub.MonAssign(this, source);
  }
  perf.SpotAndLog(0, "MonManage.Assinge", kSpotLimit);

  Fence("playManage.Run Error -> ", [&] { playManage.Run(); });
  perf.SpotAndLog(1, "playManage.Run", kSpotLimit);
  Fence("MonManage.Run Error -> ", [&] { sub.MonManageRun(this); });
  TickStage(TTickStage::MapRest);
  perf.SpotAndLog(2, "MonManage.Run", kSpotLimit);
  Fence("EventManage.Run Error -> ", [&] {
    if (EventManage) EventManage->Run();
  });
  perf.SpotAndLog(3, "EventManage.Run", kSpotLimit);
  Fence("ProcessEvents Error -> ", [&] { ProcessEvents(); });
  perf.SpotAndLog(4, "ProcessEvents", kSpotLimit);
  Fence("RefreshNPC Error -> ", [&] { sub.NpcRefresh(this); });
  perf.SpotAndLog(5, "RefreshNPC", kSpotLimit);
  Fence("DoDeleteItem Error -> ", [&] { DoDeleteItem(); });
  Fence("SendMapItemGrid Error -> ", [&] { SendMapItemDispearGrid(); });
  Fence("SendMapItemGrid Error -> ", [&] { SendMapItemGrid(); });

  // One reading serves the castle and the doors. It is taken again after the NPC update, which may
  // have run long enough to make it stale.
  Tick now = GetTickCount64();
  RunCastleHook(playManage, now);
  perf.SpotAndLog(6, "FCastle", kSpotLimit);

  if (TickSince(now, dwProcessMapDoorTick) > kDoorInterval) {
    dwProcessMapDoorTick = now;
    UpdateCloseDoor();
  }
  perf.SpotAndLog(7, "UpdateCloseDoor", kSpotLimit);

  Fence("ProcessNpcs Error -> ", [&] {
    const Tick begin = GetTickCount64();
    sub.NpcUpdate(this);
    const Tick took = TickSince(GetTickCount64(), begin);
    if (took > kSlowNpcUpdateMs)
      OutErrorLog("-------------TEnvirnoment.Run NpcManage.Update[" + sMapName + sMapDesc + ", " +
                  std::to_string(took) + "]");
  });
  perf.SpotAndLog(8, "NpcManage.Update", kSpotLimit);

  now = GetTickCount64();
  if (m_boMapEffect && TickSince(now, m_EffectsTick) > kEffectsInterval) {
    // Set before the effects run, so a failing pass also waits the full interval before the next.
    m_EffectsTick = now;
    Fence("ProcessEffects Error -> ", [&] { ProcessEffects(); });
  }
  perf.SpotAndLog(9, "ProcessEffects", kSpotLimit);

  RunSurplusMonsters(playManage, now);
  perf.SpotAndLog(10, "释放多余怪", kSpotLimit);
  RunDayNight(playManage);
  RunMapTimers(now);
  perf.SpotAndLog(11, "昼夜光照系统", kSpotLimit);
  RunWeather(now);
  perf.SpotAndLog(12, "天气系统", kSpotLimit);
  TickStage(TTickStage::Other);
}

// Moves the castle war on, at most once in a little over a second and only while no new master is
// pending. First the casual time must pass, then the guild that CanGetCastle names gathers passes
// until it may take the castle.
void TEnvirnoment::RunCastleHook(TPlayManager& pm, Tick now) {
  IWorldSubsystems& sub = WorldSubsystems();
  IPalaceCastle* castle = sub.PalaceCastle(this);
  if (!castle || !castle->UnderWar() || TickSince(now, m_CastleTick) <= kCastleInterval || castle->NewMasterPending())
    return;
  m_CastleTick = now;
  const std::int64_t casual = g_DataConfig->dwCasualCastleTime;
  // Nothing more happens until the casual time since the war's start is over. A negative setting
  // skips this wait.
  if (casual >= 0 && static_cast<std::int64_t>(TickSince(now, castle->StartCastleWarTick())) <= casual) return;
  IWorldPlayer* none = sub.NonePlayObject();
  if (castle->IsCasual()) {
    // Cleared before the script call, so later passes do not run the label again while the flag
    // stays off.
    castle->SetCasual(false);
    if (none) {
      none->SetEnvir(this);
      none->FuncNpcCall("@CastleDisbleWarEnd", {});
    } else {
      static TMissingOnce once;
      once.Say("player core", "g_NonePlayObject for @CastleDisbleWarEnd");
    }
    castle->SetEndTick(now);
  }
  if (!g_DataConfig->bCastle1) return;
  // Without a guild, or with one that is not attacking, the pass ends before the count is touched.
  // The same guild later goes on from where it stood.
  const void* guild = pm.CanGetCastle();
  if (!guild || !castle->IsAttackGuild(guild)) return;
  const std::string id = castle->GuildID(guild);
  // The count belongs to one guild. If the first has 12 passes and another takes over, the count
  // drops to 0 and this pass makes it 1.
  if (castle->m_CaptureGuildID != id) castle->m_CaptureDuration = 0;
  castle->m_CaptureGuildID = id;
  ++castle->m_CaptureDuration;
  // The setting is compared with passes, not milliseconds: 30 needs 30 passes, each more than a
  // second after the last.
  if (castle->m_CaptureDuration < g_DataConfig->nCaptureDuration) return;
  // A script that stops the capture ends only the capture: the doors, NPCs,
  // timers and weather of the palace keep running through the war.
  bool stopped = false;
  if (none) {
    none->SetEnvir(this);
    stopped = none->FuncNpcCallByStop("@BeforePalaceCapture", {id});
  } else {
    static TMissingOnce once;
    once.Say("player core", "g_NonePlayObject for @BeforePalaceCapture");
  }
  // A stopped capture leaves the count as it is, so the next pass with the same guild asks the
  // script again. Without an actor nothing can stop it and the capture goes through.
  if (!stopped) castle->SetNewMasterGuild(guild);
}

// dwFreeMostMonTick holds the state: 0 means no wait has begun, a positive value is the tick at
// which the map was first seen empty, and -1 means the monsters were released. A player on the map
// sets it back to 0.
void TEnvirnoment::RunSurplusMonsters(TPlayManager& pm, Tick now) {
  if (Flag.nNoManNoMonClearTime <= 0) return;
  if (pm.PlayerCount() > 0) {
    dwFreeMostMonTick = 0;
    return;
  }
  // The cast turns the -1 mark into 0xFFFFFFFF, which the next test looks for.
  const std::uint32_t low = static_cast<std::uint32_t>(dwFreeMostMonTick);
  if (low == 0xFFFFFFFFu) return;  // released; waits for a player
  if (low == 0) {
    dwFreeMostMonTick = static_cast<std::int64_t>(now);
    return;
  }
  if (dwFreeMostMonTick > 0 &&
      TickSince(now, static_cast<Tick>(dwFreeMostMonTick)) > static_cast<Tick>(Flag.nNoManNoMonClearTime) * 1000) {
    // The flag's time is in seconds: 60 means more than 60000 ms without players. The mark is set
    // before the release, so it is not repeated on the next tick.
    dwFreeMostMonTick = -1;
    WorldSubsystems().FreeSurplusMonsters(this);
  }
}

// Broadcasts only when the phase or the light setting differs from what this map last sent. The
// relaxed load is enough because no other data is read on the strength of the phase.
void TEnvirnoment::RunDayNight(TPlayManager& pm) {
  const std::uint8_t phase = g_nGameTime.load(std::memory_order_relaxed);
  const bool light = g_DataConfig->boDayLight;
  if (phase == m_nGameTime && light == m_boDayLight) return;
  m_nGameTime = phase;
  m_boDayLight = light;
  pm.SendBaroadCast(SM_DAYSTATE, 0, light ? 1 : 0, phase, 0, "");
}

void TEnvirnoment::RunMapTimers(Tick now) {
  if (m_TTimerArr.empty()) return;
  IWorldSubsystems& sub = WorldSubsystems();
  auto* thread = dynamic_cast<TEnvirThread*>(m_ehr);
  IWorldNpc* npc = thread ? thread->ManageNPC : nullptr;
  IWorldPlayer* none = sub.NonePlayObject();
  // Keys first: a label may add or remove timers of this map.
  std::vector<std::int32_t> ids;
  ids.reserve(m_TTimerArr.size());
  for (auto& t : m_TTimerArr) ids.push_back(t.first);
  // Due timers run from the last key to the first. Each is looked up again because a label run
  // earlier in this loop may have removed it.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    auto t = m_TTimerArr.find(*it);
    if (t == m_TTimerArr.end()) continue;
    if (TickSince(now, t->second.nStartTime) <= t->second.nRunTick) continue;
    if (!none) {
      static TMissingOnce noActor;
      noActor.Say("player core", "g_NonePlayObject for map timers");
      // The start time is left alone when the actor or the NPC is missing, so the timer stays due
      // and runs once both are there.
      continue;
    }
    if (!ValidNpc(npc)) {
      static TMissingOnce noNpc;
      noNpc.Say("NPC scripts", "ManageNPC for map timers");
      continue;
    }
    // Restarted from now, not from the time it was due, so a late timer runs once and does not
    // catch up.
    t->second.nStartTime = now;
    // Copied because the script may remove this very timer, which would leave a reference into the
    // map dangling.
    const std::string label = t->second.sLable;
    npc->GotoLable(none, label);
  }
}

// Lowers each running weather slot by one per step. A late tick still counts as a single step:
// after a gap of 3 seconds a slot loses 1, not 3.
void TEnvirnoment::RunWeather(Tick now) {
  if (TickSince(now, dwWeatherTick) < kWeatherStep) return;
  dwWeatherTick = now;
  bool ended = false;
  for (auto& slot : m_WeatherTick)
    if (slot > 0 && --slot == 0) ended = true;
  // One notice covers all slots that ended in this step, since the text describes the weather as a
  // whole.
  if (ended) NotifyPlayerWeather(nullptr);
}

// Null sends the current weather to the whole map, and does nothing if the map has no manager. A
// given player gets it alone, unless it is a hero or no longer valid.
void TEnvirnoment::NotifyPlayerWeather(IWorldPlayer* avPlayer) {
  const std::string text = WeatherText();
  if (!avPlayer) {
    if (TPlayManager* pm = PlayManageOf(this)) pm->SendBaroadCast(SM_WEATHEREFFECT, 4, 0, 0, 0, text);
    return;
  }
  if (!ValidPlayer(avPlayer) || avPlayer->IsHero()) return;
  avPlayer->SendDefMessage(SM_WEATHEREFFECT, 4, 0, 0, 0, text);
}

}  // namespace quarn
