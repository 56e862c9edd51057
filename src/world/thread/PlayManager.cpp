// TPlayManager: the player and hero passes, additions and removals, saves.
#include "world/thread/PlayManager.h"

#include <algorithm>
#include <cstddef>
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Prefetch.h"
#include "engine/gate/GateWakeBatch.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/TickStages.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/Stretch.h"
#include "foundation/TextCoding.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/idents/GameEnums.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Numbered failure line of one step of a player's pass.
void LogStep(int n, IWorldPlayer* p, const std::exception* e) {
  const std::string line = StrFormat("%d:%s, %s[%d:%d]", n, "[Exception] TUserEngine::ProcessHumans RunNotice",
                                     p->MapName().c_str(), p->CurrX(), p->CurrY());
  if (e)
    OutErrorLog(line, *e);
  else
    OutErrorLog(line);
}

// Profiling of the player pass: its sample and the limit (counter units)
// from which a spot's new maximum is written to the data log.
constexpr int kPlayerPassProfileId = 45;
constexpr std::int64_t kPlayerPassStackLimit = 1000;
constexpr std::int64_t kPlayerSpotLimit = 1000;

template <class F>
void Step(int n, IWorldPlayer* p, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogStep(n, p, &e);
  } catch (...) {
    LogStep(n, p, nullptr);
  }
}

// The longest a ready player is left out of the pass, whatever its due
// tick says; the half-second checks of every creature never wait longer.
constexpr Tick kMaxRunGapMs = 500;
// A due tick up to this much after the pass's start counts as due: the
// player's own steps read the clock later in the pass.
constexpr Tick kMaxDueSlackMs = 50;

// The time a pass gives to players entering the world (their log-on and
// their first look around, which describes every player in view to the
// newcomer and the newcomer to each of them: with a crowd about, some
// milliseconds each). Once a pass has spent it, the players still to enter
// wait for the next pass and the players already in take their turns in
// between; the first entry of a pass always goes, so entries never stall.
constexpr std::int64_t kEntryPassBudgetNs = 4'000'000;

// How long a player's entry waits for its saved variables. A script that ran
// before they came would work on empty values, and the loaded rows would then
// be dropped in favour of those: the next save would overwrite what was
// saved. Past this wait (the database worker is stuck) it enters without
// them, as a load that failed.
constexpr Tick kVarLoadWaitMs = 15000;

// How far ahead of the player it looks at the pass asks the cache for
// players' objects (PrefetchAhead).
constexpr int kPassPrefetchFar = 4;
constexpr int kPassPrefetchNear = 2;

bool RunGateOpen(IWorldPlayer* p, Tick now) {
  if (p->m_nRunTime >= 0 && now - p->m_dwRunTick <= static_cast<Tick>(p->m_nRunTime)) return false;
  p->m_dwRunTick = now;
  return true;
}

}  // namespace

TPlayManager::TPlayManager(TEnvirnoment* Owner, TEnvirThread* thread) : m_pEnvir(Owner), m_Thread(thread) {}

TPlayManager::~TPlayManager() = default;

void TPlayManager::PublishCount() {
  if (m_pEnvir) m_pEnvir->m_nHumCount.store(m_PlayObjectList.Count(), std::memory_order_relaxed);
}

bool TPlayManager::CheckValid(IWorldPlayer* p, int nLine) {
  if (ValidPlayer(p)) return true;
  if (m_bOutNotValidLog) {
    m_bOutNotValidLog = false;
    OutErrorLog("[Exception]TPlayManager Error: Player not valid---------Line " + std::to_string(nLine));
  }
  return false;
}

bool TPlayManager::OnThisThread(IWorldPlayer* p) const {
  TEnvirnoment* e = p->Envir();
  return e && m_pEnvir && e->m_ehr == m_pEnvir->m_ehr;
}

void TPlayManager::Run() {
  try {
    RunPlayer();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayManager.RunPlayer Error ..", e);
  }
  try {
    RunHero();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayManager.RunHero Error ..", e);
  }
}

void TPlayManager::RunPlayer() {
  m_PlayerRun = 0;
  m_PlayerSearchRun = 0;
  AutoPerform perf(kPlayerPassProfileId, CurrentProfileTid(), kPlayerPassStackLimit, true);
  // One clock reading serves the pass: every player's run gate, search,
  // line-notice and save ticks take the time the pass began. The run and
  // search stretches are stamped with the cycle counter and get their share
  // of the pass's clock time at its end.
  TickStage(TTickStage::PlayerLook);
  const Tick passNow = GetTickCount64();
  const std::uint64_t passStamp = CycleStamp();
  TPassStretches parts;
  parts.dueBy = passNow + std::min(m_LastPassMs, kMaxDueSlackMs);
  // The turns' frames that a turn's end held back (their gate woken just
  // before) go out by the end of the pass at the latest.
  TGateWakeBatch passWakes;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    if (i >= m_PlayObjectList.Count()) continue;
    PrefetchAhead(i);
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 142)) continue;
    const std::string userId = p->UserID();
    try {
      // The frames of one player's turn go to each gate with one wake.
      TGateWakeBatch gateWakes;
      RunOnePlayer(p, passNow, parts, perf);
    } catch (...) {
      // An unguarded failure: the entry goes at once, without save or ghost.
      m_PlayObjectList.Remove(userId);
      PublishCount();
      OutErrorLog(StrFormat(">>TPlayManager.RunPlayer3 %s", userId.c_str()));
    }
  }
  for (IWorldPlayer* p : m_TempPlayList) {
    if (ValidPlayer(p)) {
      DelPlayer(p);
      if (p->Ghost()) p->LeftWorld();
    } else if (m_bOutNotValidLog) {
      m_bOutNotValidLog = false;
      OutErrorLog("[Exception]TPlayManager Error: Player not valid---------Line 348 ");
    }
  }
  m_TempPlayList.clear();
  m_PlayersLeftOut = parts.left;
  m_EntriesHeld = parts.held;
  // The pass's end: a fresh reading (the stretches' time and the interval
  // between passes are measured, not taken from the pass's start).
  const Tick now = GetTickCount64();
  const std::uint64_t passStamps = CycleStamp() - passStamp;
  const Tick passMs = TickSince(now, passNow);
  m_LastPassMs = passMs;
  m_LastPassTick = passNow;
  m_PlayerRun = static_cast<std::uint32_t>(SplitStretchMs(parts.run, passStamps, passMs));
  m_PlayerSearchRun = static_cast<std::uint32_t>(SplitStretchMs(parts.search, passStamps, passMs));
  if (m_Thread) {
    m_Thread->g_TotalPlayerRun += m_PlayerRun;
    m_Thread->g_PlayerTotalSearchRun += m_PlayerSearchRun;
    m_Thread->dwUsrRotCountMin = static_cast<std::int32_t>(now - m_Thread->g_dwUsrRotCountTick);
    m_Thread->g_dwUsrRotCountTick = now;
    if (m_Thread->dwUsrRotCountMin > m_Thread->dwUsrRotCountMax || m_Thread->dwUsrRotCountMax < 0)
      m_Thread->dwUsrRotCountMax = m_Thread->dwUsrRotCountMin;
    m_Thread->g_nPlayerCount += m_PlayObjectList.Count();
  }
  perf.SpotAndLog(11, "PlayObject.RunEnd", kPlayerSpotLimit);
}

void TPlayManager::PrefetchAhead(int i) const {
  // Most players of a pass are only looked at (nothing due): the look is a
  // few cache misses each, which the players' objects ahead of the walk
  // fetch meanwhile. Farther ahead the object's first lines (addresses
  // only: nothing of it is read), nearer ahead, once it is known live, its
  // run signs.
  const int farAt = i - kPassPrefetchFar;
  if (farAt >= 0) {
    const char* at = reinterpret_cast<const char*>(m_PlayObjectList.GetV(farAt));
    PrefetchLines(at, at + sizeof(IWorldPlayer));
  }
  const int nearAt = i - kPassPrefetchNear;
  if (nearAt >= 0) {
    const IWorldPlayer* p = m_PlayObjectList.GetV(nearAt);
    if (ValidPlayer(p)) p->PrefetchRunSigns();
  }
}

void TPlayManager::RunOnePlayer(IWorldPlayer* p, Tick now, TPassStretches& parts, AutoPerform& perf) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t kuafu = cfg->nKuafuServer;
  if (!RunGateOpen(p, now)) return;

  if (p->Ghost()) {
    TickStage(TTickStage::PlayerSave);
    try {
      if (kuafu == 0) {
        m_TempPlayList.push_back(p);
        SaveHumanRcd(p, true);
        p->m_boGhostSave = true;
        OutDebugLogF(">>m_boGhostSave: %s %s %s", p->CharName().c_str(), p->UserID().c_str(), p->MapName().c_str());
      } else if (kuafu == 1) {
        m_TempPlayList.push_back(p);  // the home server saves
      }
    } catch (...) {
      if (m_TempPlayList.empty() || m_TempPlayList.back() != p) m_TempPlayList.push_back(p);
      OutErrorLog(StrFormat(">>TPlayManager.RunPlayer2 %s", p->UserID().c_str()));
    }
    perf.SpotAndLog(10, "GhostSaveData", kPlayerSpotLimit);
    TickStage(TTickStage::PlayerLook);
    return;
  }

  if (!p->m_boLoginNoticeOK) {
    TickStage(TTickStage::PlayerEntry);
    Step(1, p, [&] { p->RunNotice(); });
    TickStage(TTickStage::PlayerLook);
    perf.SpotAndLog(1, "RunNotice", kPlayerSpotLimit);
    return;
  }

  if (!p->m_boReadyRun) {
    if (!p->VarsReady()) {
      if (p->m_dwVarWaitTick == 0) p->m_dwVarWaitTick = now;
      if (now - p->m_dwVarWaitTick < kVarLoadWaitMs) return;
      OutErrorLog(StrFormat("%s (%s): saved variables not loaded after %d s; entering without them",
                            p->CharName().c_str(), p->UserID().c_str(), static_cast<int>(kVarLoadWaitMs / 1000)));
    }
    TickStage(TTickStage::PlayerEntry);
    EnterOnePlayer(p, now, kuafu, parts, perf);
    TickStage(TTickStage::PlayerLook);
    return;
  }

  // Ready: the regular run, when the player has work due. Left out, it
  // costs the pass a look at its due tick and its wake signs.
  if (p->m_dwRunDueTick > parts.dueBy && !p->m_boRunWake.load(std::memory_order_acquire) && !p->RunWanted()) {
    ++parts.left;
    return;
  }
  p->m_boRunWake.store(false, std::memory_order_relaxed);
  if (p->m_dwRunVisitTick != m_LastPassTick) p->CatchUpSkippedPasses(m_LastPassTick);
  p->m_dwRunVisitTick = now;
  TickStage(TTickStage::PlayerSearch);
  std::uint64_t stamp = CycleStamp();
  Step(3, p, [&] {
    p->m_dwSearchTick = now;
    if (OnThisThread(p) && p->EnvirState() == 0) {
      try {
        p->SearchViewRangeNew();
      } catch (const std::exception& e) {
        OutErrorLog("[Exception] TUserEngine::ProcessHumans SearchViewRangeNew", e);
      }
      const std::uint64_t t = CycleStamp();
      parts.search += t - stamp;
      stamp = t;
    }
  });
  perf.SpotAndLog(4, "PlayObject.SearchViewRangeNew", kPlayerSpotLimit);
  TickStage(TTickStage::PlayerRun);
  Step(3, p, [&] {
    if (p->DummyObject()) return;
    if (now - p->m_dwShowLineNoticeTick <= cfg->dwShowLineNoticeTime) return;
    p->m_dwShowLineNoticeTick = now;
    auto notices = WorldSubsystems().LineNotices();
    if (!notices || notices->empty()) return;
    p->m_nShowLineNoticeIdx = p->m_nShowLineNoticeIdx % static_cast<std::int32_t>(notices->size());
    if (p->m_nShowLineNoticeIdx < 0) p->m_nShowLineNoticeIdx = 0;
    std::string text = (*notices)[static_cast<std::size_t>(p->m_nShowLineNoticeIdx)];
    IWorldNpc* manage = m_Thread ? m_Thread->ManageNPC : nullptr;
    if (ValidNpc(manage)) text = manage->GetLineVariableText(p, text);
    if (!text.empty() && text[0] == '<')
      p->PlayMoveMsg(text);
    else
      p->SysMsg(text, cfg->nLineNoticeColor, t_Notice);
    ++p->m_nShowLineNoticeIdx;
  });
  perf.SpotAndLog(5, "ShowLineNotice", kPlayerSpotLimit);
  Step(4, p, [&] { p->Run(); });
  perf.SpotAndLog(6, "PlayObject.Run", kPlayerSpotLimit);
  if (p->HasPets()) p->PetsRun();
  if (kuafu == 0) {
    try {
      if (cfg->dwSaveHumanRcdTime < 0 || now - p->m_dwSaveRcdTick > static_cast<Tick>(cfg->dwSaveHumanRcdTime)) {
        p->m_dwSaveRcdTick = now;
        TickStage(TTickStage::PlayerSave);
        SaveHumanRcd(p, false);
      }
      perf.SpotAndLog(7, "m_dwSaveRcdTick", kPlayerSpotLimit);
    } catch (...) {
      m_TempPlayList.push_back(p);
      OutErrorLog(StrFormat(">>TPlayManager.RunPlayer1 %s", p->UserID().c_str()));
    }
  }
  perf.SpotAndLog(8, "Play.Ghost", kPlayerSpotLimit);
  std::uint64_t t = CycleStamp();
  parts.run += t - stamp;
  stamp = t;
  TickStage(TTickStage::PlayerSearch);
  Step(5, p, [&] {
    p->m_dwSearchTick = now;
    if (OnThisThread(p) && !p->Ghost()) p->SearchViewRangeNew();
    parts.search += CycleStamp() - stamp;
  });
  perf.SpotAndLog(9, "SearchViewRangeNew", kPlayerSpotLimit);
  p->m_dwRunDueTick = NextDue(p, now, *cfg);
  TickStage(TTickStage::PlayerLook);
}

void TPlayManager::EnterOnePlayer(IWorldPlayer* p, Tick now, std::int32_t kuafu, TPassStretches& parts,
                                  AutoPerform& perf) {
  if (parts.entries > 0 && parts.entryNs >= kEntryPassBudgetNs) {
    ++parts.held;
    return;
  }
  ++parts.entries;
  const std::int64_t startNs = GetTickNs();
  Step(2, p, [&] {
    p->m_boReadyRun = true;
    if (kuafu == 0) {
      p->UserLogon();
      perf.SpotAndLog(2, "UserLogon", kPlayerSpotLimit);
    } else {
      p->Initialize();
      p->UpdateVisibleSelf();
      p->RefShowName();
    }
    if (OnThisThread(p)) p->NotifyWeather();
  });
  perf.SpotAndLog(3, "TPlayManager.ReadyRun", kPlayerSpotLimit);
  // The first look around belongs to the entry: the newcomer's client
  // learns who stands about in the same turn as its set-up, and the
  // players already in are not left waiting behind a whole pass of
  // newcomers' sweeps in the next one.
  if (p->m_boReadyRun && !p->Ghost()) {
    const std::uint64_t stamp = CycleStamp();
    Step(3, p, [&] {
      p->m_dwSearchTick = now;
      if (OnThisThread(p) && p->EnvirState() == 0) p->SearchViewRangeNew();
    });
    parts.search += CycleStamp() - stamp;
    perf.SpotAndLog(4, "PlayObject.SearchViewRangeNew", kPlayerSpotLimit);
  }
  parts.entryNs += GetTickNs() - startNs;
}

Tick TPlayManager::NextDue(IWorldPlayer* p, Tick now, const TGameConfig& cfg) {
  Tick due = now + kMaxRunGapMs;
  try {
    due = std::min(due, p->NextRunDue(now));
  } catch (...) {
    return now;
  }
  if (!p->DummyObject())
    due = std::min(due, GateOpensAt(static_cast<std::int64_t>(p->m_dwShowLineNoticeTick), cfg.dwShowLineNoticeTime));
  if (cfg.nKuafuServer == 0)
    due = std::min(due, GateOpensAt(static_cast<std::int64_t>(p->m_dwSaveRcdTick), cfg.dwSaveHumanRcdTime));
  return due;
}

void TPlayManager::RunHero() {
  m_HeroRun = 0;
  m_HeroSearchRun = 0;
  try {
    for (int i = m_HeroObjectList.Count() - 1; i >= 0; --i) {
      if (i >= m_HeroObjectList.Count()) continue;
      IWorldPlayer* h = m_HeroObjectList.GetV(i);
      if (!ValidPlayer(h)) continue;
      const Tick now = GetTickCount64();
      if (!RunGateOpen(h, now)) continue;
      if (!h->Ghost()) {
        if (now - h->m_dwSearchTick > h->m_dwSearchTime) {
          h->m_dwSearchTick = now;
          if (h->EnvirState() == 0) h->SearchViewRange();
          m_HeroSearchRun += static_cast<std::uint32_t>(GetTickCount64() - now);
        }
        const Tick r = GetTickCount64();
        h->Run();
        m_HeroRun += static_cast<std::uint32_t>(GetTickCount64() - r);
        continue;
      }
      auto rcd = std::make_unique<TSaveRcd>();
      if (!h->MakeSaveRcd(rcd->HumanRcd)) continue;  // tried again next pass
      rcd->sAccount = std::string(CutGbk(h->Account(), kAccountRoom));
      rcd->sUserID = std::string(CutGbk(h->UserID(), kUserIdRoom));
      rcd->nSessionID = h->SessionID();
      rcd->Quit = true;
      rcd->nHeroFlag = 4;  // a hero save (1 asks for a new hero)
      const std::string userId = h->UserID();
      WorldSubsystems().SaveHeroRcd(h, std::move(rcd));
      {
        std::lock_guard<TMyLock> g(m_Lock);
        m_HeroObjectList.Remove(userId);
      }
      WorldSubsystems().DelHeroObject(userId);
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TPlayManager.RunHero Error ", e);
  }
}

void TPlayManager::AddPlayer(IWorldPlayer* Player) {
  if (!Player) return;
  if (Player->IsHero()) {
    AddHero(Player);
    return;
  }
  std::lock_guard<TMyLock> g(m_Lock);
  IWorldPlayer* old = nullptr;
  if (m_PlayObjectList.TryGetValue(Player->UserID(), old)) {
    if (old != Player && ValidPlayer(old) && !old->Ghost()) {
      old->MakeGhost();
      old->m_boGhostSave = true;
    }
    m_PlayObjectList.Remove(Player->UserID());
  }
  m_PlayObjectList.Add(Player->UserID(), Player);
  PublishCount();
  Player->Init();
}

void TPlayManager::DelPlayer(IWorldPlayer* Player) {
  if (!Player) return;
  if (Player->IsHero()) {
    DelHero(Player);
    return;
  }
  std::lock_guard<TMyLock> g(m_Lock);
  IWorldPlayer* cur = nullptr;
  // Only this very object: a newer object under the same id stays listed.
  if (m_PlayObjectList.TryGetValue(Player->UserID(), cur) && cur == Player) m_PlayObjectList.Remove(Player->UserID());
  PublishCount();
}

void TPlayManager::AddHero(IWorldPlayer* Hero) {
  std::lock_guard<TMyLock> g(m_Lock);
  IWorldPlayer* old = nullptr;
  if (m_HeroObjectList.TryGetValue(Hero->UserID(), old)) {
    if (old != Hero && ValidPlayer(old) && !old->Ghost()) old->MakeGhost();
    m_HeroObjectList.Remove(Hero->UserID());
  }
  m_HeroObjectList.Add(Hero->UserID(), Hero);
}

void TPlayManager::DelHero(IWorldPlayer* Hero) {
  std::lock_guard<TMyLock> g(m_Lock);
  IWorldPlayer* cur = nullptr;
  if (m_HeroObjectList.TryGetValue(Hero->UserID(), cur) && cur == Hero) m_HeroObjectList.Remove(Hero->UserID());
}

namespace {

std::unique_ptr<TSaveRcd> MakeHumanRcd(IWorldPlayer* PlayObject, bool avQuit) {
  if (!ValidPlayer(PlayObject) || PlayObject->DummyObject()) return nullptr;
  auto rcd = std::make_unique<TSaveRcd>();
  rcd->sAccount = std::string(CutGbk(PlayObject->Account(), kAccountRoom));
  rcd->sUserID = std::string(CutGbk(PlayObject->UserID(), kUserIdRoom));
  rcd->nSessionID = PlayObject->SessionID();
  rcd->PlayObject = nullptr;  // the link finds the player by its user id
  rcd->Quit = avQuit;
  if (!PlayObject->MakeSaveRcd(rcd->HumanRcd)) {
    OutErrorLog("SaveHumanRcd: the record of " + rcd->sUserID + " could not be built");
    return nullptr;
  }
  return rcd;
}

bool SavesAfterMove(IWorldPlayer* PlayObject) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if ((cfg && cfg->nKuafuServer != 0) || !ValidPlayer(PlayObject)) return false;
  PlayObject->m_dwSaveRcdTick = GetTickCount64();
  return true;
}

}  // namespace

void TPlayManager::SaveHumanRcd(IWorldPlayer* PlayObject, bool avQuit) {
  if (std::unique_ptr<TSaveRcd> rcd = MakeHumanRcd(PlayObject, avQuit))
    WorldSubsystems().AddToSaveRcdList(std::move(rcd));
}

void TPlayManager::SaveAfterMove(IWorldPlayer* PlayObject) {
  if (SavesAfterMove(PlayObject)) SaveHumanRcd(PlayObject, false);
}

void TPlayManager::SaveAfterMove(IWorldPlayer* Giver, IWorldPlayer* Taker) {
  std::unique_ptr<TSaveRcd> first = SavesAfterMove(Giver) ? MakeHumanRcd(Giver, false) : nullptr;
  std::unique_ptr<TSaveRcd> second = SavesAfterMove(Taker) ? MakeHumanRcd(Taker, false) : nullptr;
  if (first && second) {
    first->Partner = std::move(second);
  } else if (!first) {
    first = std::move(second);
  }
  if (first) WorldSubsystems().AddToSaveRcdList(std::move(first));
}

void TPlayManager::SaveMemoryData() {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 486)) continue;
    if (!p->Ghost()) {
      SaveHumanRcd(p, true);
      p->MakeGhost();
      p->m_boGhostSave = true;
    } else if (!p->m_boGhostSave) {
      // A ghost whose leaving save the pass has not queued yet.
      SaveHumanRcd(p, true);
      p->m_boGhostSave = true;
    }
    p->LeftWorld();
  }
  m_PlayObjectList.Clear();
  PublishCount();
  for (int i = m_HeroObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* h = m_HeroObjectList.GetV(i);
    if (ValidPlayer(h)) WorldSubsystems().DelHeroObject(h->UserID());
  }
  m_HeroObjectList.Clear();
}

IWorldPlayer* TPlayManager::GetPlayObject(const std::string& sUserID) { return m_PlayObjectList.GetValue(sUserID); }

IWorldPlayer* TPlayManager::GetPlayObjectFromName(const std::string& sName) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 522)) continue;
    if (p->CharName() == sName) return p;
  }
  return nullptr;
}

std::int32_t TPlayManager::GetMapHum() {
  std::lock_guard<TMyLock> g(m_Lock);
  std::int32_t n = 0;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 628)) continue;
    if (!p->Death() && !p->Ghost()) ++n;
  }
  return n;
}

}  // namespace quarn
