// TAnimalObject: creation with its race user id, the tick (delayed ability
// recalculation, monster regeneration), the struck message and the
// reaction to being struck.
#include "world/creature/CombatCommon.h"
#include "world/creature/AnimalObject.h"

#include <algorithm>
#include <cstdio>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

constexpr Tick kMonRegenIntervalMs = 3000;
constexpr std::uint8_t kPetFollowFightMode = 3;

}  // namespace

TAnimalObject::TAnimalObject(std::int32_t nRace) : TBaseObject(nRace), m_nCreateRace(nRace) {
  m_CheckMonTick = 0;
  RaceUserID(nRace);
}

void TAnimalObject::RaceUserID(std::int32_t nRace) {
  // Race 0 leaves the three id strings as they are.
  if (nRace == 0) return;
  char race[16];
  // The race is padded to at least three digits and put after the index: index 42 and race 7 give
  // the user id 42007.
  std::snprintf(race, sizeof race, "%.3d", nRace);
  m_sUserID = std::to_string(m_nIdx) + race;
  m_formatId = "{\"UserID\":\"" + m_sUserID + "\"}";
  m_EnformatId = EncodeString(m_formatId);
}

void TAnimalObject::Run() {
  TBaseObject::Run();
  const Tick now = GetTickCount64();
  // A tick of 0 means no recalculation is pending; otherwise it is the time at which one falls
  // due.
  if (m_dwRecalTick != 0 && m_dwRecalTick <= now) {
    RecalcAbilitys(true);
    if (IsPlayerCharacter()) m_Player->SendAbility();
    SweepTempAbils(now);
  }
  if (TickSince(now, m_CheckMonTick) > kMonRegenIntervalMs) {
    m_CheckMonTick = now;
    MyAbil& a = *uAbil;
    if (!m_boDeath && CheckMon() && a.m_WAbil.HP < a.m_WAbil.MaxHP && a.m_PerSecRecoveryHP > 0) {
      // The recovery amount is added whole once per pass, so it arrives at intervals of more than
      // 3000 ms and not every second. The sum stops at the maximum: 95 of 100 with a recovery of
      // 10 gives 100.
      a.m_WAbil.HP = std::min(a.m_WAbil.MaxHP, a.m_WAbil.HP + a.m_PerSecRecoveryHP);
      m_UpdateHPMP = true;
    }
  }
}

// Handles RM_STRUCK itself and leaves other messages to the base class. The attacker is resolved
// from nParam3 and must be live and on this thread, because the calls below use it directly.
bool TAnimalObject::Operate(TProcessMessage& msg) {
  if (msg.wIdent != RM_STRUCK) return TBaseObject::Operate(msg);
  TBaseObject* attacker = combat::ParamCret(msg.nParam3);
  // An attacker gone to another world thread since its blow is out of
  // reach, as one that is gone.
  if (!combat::Live(attacker) || !SameThreadAs(attacker)) return false;
  // A message about another object counts as handled but has no effect here.
  if (msg.BaseObject != this) return true;
  SetLastHiter(attacker);
  Struck(attacker);
  BreakHolySeizeMode();
  // Striking a pet counts against its master: an attacker of race 0 or 1, other than the master,
  // is flagged when wParam is above 0.
  if (TBaseObject* master = MasterHere(); master && attacker != master &&
      (attacker->m_wRaceServer == 0 || attacker->m_wRaceServer == 1) && msg.wParam > 0)
    master->SetPKFlag(attacker);
  if (combat::Cfg().boMonSayMsg) MonsterSayMsg(attacker, s_UnderFire);
  return true;
}

void TAnimalObject::Struck(TBaseObject* hitter) {
  m_dwStruckTick = GetTickCount64();
  if (hitter && IsProperTarget(hitter)) {
    TBaseObject* cur = Getm_TargetCret();
    std::uint8_t dir = 0;
    // A new hitter replaces the target when the current one is not live, when GetAttackDir
    // succeeds for the current one, or on a draw of 0; otherwise the creature stays with its
    // choice.
    bool take = !combat::Live(cur) || GetAttackDir(cur, dir) || GameRandom(6) == 0;
    TBaseObject* top = m_rootOwner;
    // With the option on, a pet whose live root owner is a player in mode 3 keeps its target
    // whatever was decided above.
    if (take && top != this && combat::Live(top) && SameThreadAs(top) && top->CheckPlayer() && top->m_btSlaveRelax == kPetFollowFightMode &&
        combat::Cfg().bPetSuodingOpt)
      take = false;
    if (take) SetTargetCreat(hitter);
  }
  if (m_boAnimal) m_nMeatQuality = std::max(0, m_nMeatQuality - GameRandom(300));
  const std::int64_t level = uAbil->GetLevel();
  // Being struck moves the hit tick later, less so at higher levels: level 10 adds 110 ms, level
  // 32 adds 22, and anything above adds 20.
  m_dwHitTick += level <= 32 ? 150 - 4 * level : 20;
}

}  // namespace quarn
