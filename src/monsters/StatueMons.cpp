// Fleeing, hidden and statue monsters.
#include "monsters/StatueMons.h"

#include <mutex>
#include <set>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

using namespace monfam;

namespace {

// Lifetime of the heap and durance events (ms).
constexpr std::uint32_t kStatueEventMs = 300000;
// Cells within which a statue wakes, and a woken statue wakes its kind.
constexpr std::int32_t kStatueWakeCells = 2;
constexpr std::int32_t kStatueMeltCells = 7;
// Also the distance at which the buried zombie notices someone.
constexpr std::int32_t kDigOutCells = 3;

// The step is due at exactly the walk speed too: with a speed of 800, from 800 ms on.
bool WalkDueOrEqual(const TBaseObject& m, std::int64_t now) { return now - m.m_dwWalkTick >= m.m_nWalkSpeed; }

// The event manager owns the event once it is added, so callers must not delete the returned
// pointer. It is null when the monster has no map or the map has no event manager.
TEvent* PlaceMapEvent(TBaseObject& m, std::int32_t type) {
  if (!m.m_PEnvir || !m.m_PEnvir->EventManage) return nullptr;
  auto* ev = new TEvent(m.m_PEnvir, m.m_nCurrX, m.m_nCurrY, type, kStatueEventMs, true, 0, 0, 0, -1);
  m.m_PEnvir->EventManage->AddEvent(ev);
  return ev;
}

// The first seen, live, proper candidate within n cells.
TBaseObject* WakerWithin(TBaseObject& m, std::int32_t n) {
  TBaseObject* found = nullptr;
  // Returning true ends the walk, so this gives the first match in view order, which need not be
  // the nearest.
  ForEachInView(m, [&](TBaseObject& c) {
    if (c.m_boDeath || !m.IsProperTarget(&c) || !Seen(m, c) || !Within(m, c, n)) return false;
    found = &c;
    return true;
  });
  return found;
}

// The buried zombie passes its heap event as extra; the statues leave it at 0.
void SendDigUp(TBaseObject& m, std::int64_t extra = 0) {
  m.Msg().SendRefMsg(RM_DIGUP, m.m_btDirection, m.m_nCurrX, m.m_nCurrY, extra, "");
}

// Guard names that name no monster are reported once each.
void ReportMissingGuard(const std::string& name) {
  // The set lasts as long as the process and is shared by all kings, so the mutex guards it.
  // insert reports true only for a name not yet in it, which keeps a wrong name from filling the
  // log at every call for guards.
  static std::mutex mu;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> g(mu);
  if (told.insert(name).second) OutErrorLog("statue king: guard name names no monster: " + name);
}

// Also false when there are no registries or no monster list to look in.
bool MonsterNameKnown(const std::string& name) {
  TEngineRegistries* r = MonsterRegistries();
  const auto table = r ? r->MonsterList() : nullptr;
  return table && table->Find(name) != nullptr;
}

}  // namespace

// ---- TChickenDeer ---------------------------------------------------------------

TChickenDeer::TChickenDeer(std::int32_t nRace) : TMonster(nRace) { m_nViewRange = 5; }

void TChickenDeer::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this)) {
    // The choice of target is made anew whenever a step is due. Between steps the last target and
    // m_boRunAwayMode stand.
    if (WalkDueOrEqual(*this, now)) {
      TBaseObject* best = nullptr;
      // Higher than any distance that can occur: within a view range of 5 the sum of both axes is
      // at most 10.
      std::int32_t bestD = 9999;
      ForEachInView(*this, [&](TBaseObject& c) {
        if (c.m_boDeath || c.m_boGhost || c.m_PEnvir != m_PEnvir || !Within(*this, c, m_nViewRange) ||
            !IsAttackTarget(&c) || !Seen(*this, c))
          return false;
        const std::int32_t d = std::abs(c.m_nCurrX - m_nCurrX) + std::abs(c.m_nCurrY - m_nCurrY);
        if (d < bestD) {
          bestD = d;
          best = &c;
        }
        return false;
      });
      if (best) {
        m_boRunAwayMode = true;
        setm_TargetCret(best);
      } else {
        // With nobody in view both the mode and the target are cleared, so the deer does not keep
        // running from someone who has left.
        m_boRunAwayMode = false;
        setm_TargetCret(nullptr);
      }
    }
    TBaseObject* t = Getm_TargetCret();
    if (m_boRunAwayMode && t && WalkDueOrEqual(*this, now) && Within(*this, *t, 6) && m_PEnvir) {
      const std::int32_t d = GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY);
      std::int32_t x = 0, y = 0;
      if (m_PEnvir->GetNextPosition(t->m_nCurrX, t->m_nCurrY, d, 5, x, y)) SetTargetXY(x, y);
    }
  }
  TMonster::Run();
}

// ---- TLightingZombi ---------------------------------------------------------------

TLightingZombi::TLightingZombi(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(1500 + GameRandom(1500));
}

void TLightingZombi::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this)) {
    SearchRule(*this, now);
    TBaseObject* t = Getm_TargetCret();
    if (WalkDue(*this, now) && t && Within(*this, *t, 4)) {
      // Close up, two rolls in three leave this run to TMonster::Run alone, with neither a retreat
      // nor lightning. The third falls through to both. At 3 or 4 cells it retreats whenever a
      // step is due.
      if (Within(*this, *t, 2) && GameRandom(3) != 0) {
        TMonster::Run();
        return;
      }
      std::int32_t x = 0, y = 0;
      GetBackPosition(x, y);
      SetTargetXY(x, y);
    }
    t = Getm_TargetCret();
    // Lightning reaches targets up to 5 cells away. The target is read again just above, after the
    // move has been set.
    if (t && Reach(*this, *t) < 6 && HitDue(*this, now)) {
      m_dwHitTick = now;
      LightingAttack(static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY)));
    }
  }
  TMonster::Run();
}

// The strike follows one of the eight directions, from the next cell to the ninth, rather than
// going to the target's own cell. The attack message goes out first, so the gesture shows even if
// there is no map or no next cell.
void TLightingZombi::LightingAttack(std::uint8_t nDir) {
  m_btDirection = nDir;
  SendAttackMsg(RM_HIT, nDir, m_nCurrX, m_nCurrY, 0, 0, 0);
  if (!m_PEnvir) return;
  std::int32_t sx = 0, sy = 0, tx = 0, ty = 0;
  if (!m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, nDir, 1, sx, sy)) return;
  m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, nDir, 9, tx, ty);
  const std::int64_t power = PowerRoll(*this);
  MagPassThroughMagic(sx, sy, tx, ty, nDir, power, true, 0, 100);
  BreakHolySeizeMode();
}

// ---- TDigOutZombi ---------------------------------------------------------------------

TDigOutZombi::TDigOutZombi(std::int32_t nRace) : TMonster(nRace) {
  m_nViewRange = 7;
  m_dwSearchTime = static_cast<Tick>(2500 + GameRandom(1500));
  m_dwSearchTick = GetTickCount64();
  // Starts buried. Until sub_4AA8DC ends this, Run looks only for someone near enough and searches
  // for no target.
  m_RealboFixedHideMode = true;
}

void TDigOutZombi::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this) && WalkDue(*this, now)) {
    if (m_RealboFixedHideMode) {
      if (WakerWithin(*this, kDigOutCells)) {
        sub_4AA8DC();
        // Set into the future to hold the zombie still after it emerges: with a walk speed of 800,
        // the next step is due about 1800 ms from now.
        m_dwWalkTick = now + 1000;
      }
    } else {
      SearchRule(*this, now);
    }
  }
  TMonster::Run();
}

void TDigOutZombi::sub_4AA8DC() {
  // Placed first because the dig-up message carries the event's address as a number. It is 0 if no
  // event could be placed.
  TEvent* ev = PlaceMapEvent(*this, ET_DIGOUTZOMBI);
  setm_boFixedHideMode(false);
  SendDigUp(*this, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(ev)));
}

// ---- TScultureMonster ------------------------------------------------------------------

TScultureMonster::TScultureMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(1500 + GameRandom(1500));
  m_nViewRange = 7;
  // Stone mode and the status value 1 go together; MeltStone clears both.
  m_boStoneMode = true;
  m_nCharStatusEx = 1;
}

void TScultureMonster::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this) && WalkDueOrEqual(*this, now)) {
    if (m_boStoneMode) {
      // Only the statue that notices someone wakes the others. They get MeltStone, not
      // MeltStoneAll, so waking does not spread from statue to statue.
      if (WakerWithin(*this, kStatueWakeCells)) MeltStoneAll();
    } else {
      SearchRule(*this, now);
    }
  }
  TMonster::Run();
}

void TScultureMonster::MeltStone() {
  m_nCharStatusEx = 0;
  SendDigUp(*this);
  m_boStoneMode = false;
}

void TScultureMonster::MeltStoneAll() {
  MeltStone();
  std::vector<TBaseObject*> near;
  GetMapBaseObjects(m_PEnvir, m_nCurrX, m_nCurrY, kStatueMeltCells, &near);
  for (TBaseObject* o : near) {
    // The caller has already melted by now, so this test skips it and it does not dig up twice.
    if (!o || !ValidCret(o) || !o->m_boStoneMode) continue;
    // The king is a stone monster too but does not derive from TScultureMonster, so the cast
    // leaves him asleep.
    if (auto* s = dynamic_cast<TScultureMonster*>(o)) s->MeltStone();
  }
}

// ---- TScultureKingMonster -------------------------------------------------------------------

TScultureKingMonster::TScultureKingMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(1500 + GameRandom(1500));
  m_nViewRange = 8;
  m_boStoneMode = true;
  m_nCharStatusEx = 1;
  m_btDirection = 5;
  m_nDangerLevel = kFullDanger;
}

void TScultureKingMonster::Attack(TBaseObject* target, std::uint8_t /*nDir*/) {
  HitMagAttackTarget(target, 0, LuckPower(*this), true);
}

// Wakes the king alone and leaves a durance event on his cell.
void TScultureKingMonster::MeltStone() {
  m_nCharStatusEx = 0;
  SendDigUp(*this);
  m_boStoneMode = false;
  PlaceMapEvent(*this, ET_DURANCE);
}

void TScultureKingMonster::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this) && WalkDueOrEqual(*this, now)) {
    if (m_boStoneMode) {
      if (WakerWithin(*this, kStatueWakeCells)) MeltStone();
    } else {
      // CallSlave is handed over as a callback, so DangerSearch decides when guards are called.
      DangerSearch(*this, now, m_nDangerLevel, kFullDanger, [this] { CallSlave(); });
    }
    // Guards that are gone must leave the list, both because it does not own them and because its
    // size is what counts against kMaxGuards.
    DropGone(m_SlaveObjectList);
  }
  TMonster::Run();
}

void TScultureKingMonster::CallSlave() {
  // Gives 6 to 11 tries. The cap can end them early: with 27 guards alive and 9 tries, 3 are
  // added. A try that yields no guard is used up all the same.
  const std::int32_t n = 6 + GameRandom(6);
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  // One cell ahead of the king, worked out once, so all guards of a call are asked for at the same
  // spot.
  GetFrontPosition(x, y, 1);
  TMonManage* mm = MonManageOf(m_PEnvir);
  if (!mm) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Supplies the guard names when no configuration is loaded.
  static const TGameConfig kDefaults{};
  const TGameConfig& c = cfg ? *cfg : kDefaults;
  for (std::int32_t i = 0; i < n && static_cast<std::int32_t>(m_SlaveObjectList.size()) < kMaxGuards; ++i) {
    const std::string& name = c.sZuma[GameRandom(4)];
    TBaseObject* g = mm->RegenMonsterByName(x, y, name, false, 0, nullptr);
    if (g) {
      // Only guards that were really made are listed. If none came although the name is known,
      // nothing is logged.
      m_SlaveObjectList.push_back(g);
    } else if (!MonsterNameKnown(name)) {
      ReportMissingGuard(name);
    }
  }
}

}  // namespace quarn
