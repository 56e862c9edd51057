/*
 * Drives a player that has no client, from creation through log-on to its turns. The engine fills
 * m_State on the main loop and PullState copies it into the object; the map is touched only once
 * UserLogon has set m_boLoggingOn. Run handles blocked states, the automatic walk and the hero
 * first, and enters RunBody only after DummyStart. RunBody then searches, leaves a crowded cell,
 * roams, attacks or chases, with m_dwWalkTick shared by the last three so that they take turns.
 */
#include "companions/dummy/DummyObject.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "companions/dummy/DummyFactory.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/ShortText.h"
#include "foundation/records/UserItem.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "player/PlayScriptHost.h"
#include "player/PlayerParts.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// Races a dummy never takes as its target.
inline constexpr std::int32_t kDummyRaceGuardFirst = 10, kDummyRaceGuardLast = 50;
inline constexpr std::int32_t kDummyRaceCastleDoor = 110, kDummyRaceCastleWall = 111;
// The two attack modes in which castle doors and walls count as targets.
inline constexpr std::uint8_t kDummyHamGuild = 5, kDummyHamGuildEx = 7;
inline constexpr std::int32_t kDummyFullLockDebuff = 7;
inline constexpr Tick kDummyThinkMs = 3000;
inline constexpr std::int32_t kDummyCrowd = 2;
inline constexpr Tick kDummyRecallMs = 2000;
inline constexpr Tick kDummySearchMs = 8000, kDummySearchLostMs = 1000;
inline constexpr Tick kDummyChasePauseMs = 300, kDummyChaseHitGapMs = 510;
inline constexpr std::int32_t kDummyRoamTurnAfter = 6;
inline constexpr std::int32_t kDummyPlaceWideMap = 50, kDummyPlaceTallMap = 250, kDummyPlaceMidMap = 30;
inline constexpr int kDummyPlaceTries = 200;

// The limit itself does not count as passed: with ms at 3000, a difference of 3000 is false and
// 3001 is true.
bool DummyTickPassed(Tick now, Tick since, std::int64_t ms) {
  return static_cast<std::int64_t>(now - since) > ms;
}

}  // namespace

TDummyWorld& DummyWorld() {
  static TDummyWorld w;
  return w;
}

TDummyObject* AsDummy(TBaseObject* obj) {
  if (!obj || obj->m_nType != CRET_PLAYER) return nullptr;
  // Ordinary players carry CRET_PLAYER too, so the type test only filters cheaply and the cast
  // decides.
  return dynamic_cast<TDummyObject*>(obj);
}

TDummyObject::TDummyObject() : TPlayObject(false) {
  const TGameConfig* c = g_DataConfig.Get();
  const Tick now = GetTickCount64();
  // Only noted here; the first unblocked Run outside an automatic walk makes the hero record.
  m_boCreateHero = c && c->boDummyRecallHero;
  m_boRecallTime = now;
  m_nType = CRET_PLAYER;
  m_wRaceServer = 0;
  m_btHair = 1;
  m_btJob = 0;
  m_boDummyObject = true;
  IWorldPlayer::m_boLoginNoticeOK = true;
  m_boStart = false;
  // All stamps start at now, so each interval counts from creation instead of having long expired.
  m_dwThinkTick = m_dwWalkTick = m_dwSKillKaiTianHitTick = m_dwLatestPursueHitTick = now;
  m_dwLatestFireHitTick = m_dwSpellTick = m_dwMoveAutoTimeTick = now;
  // -1 in X means there is no cell to go to; ChaseStep tests for it.
  m_nTargetX = -1;
  // One dummy in ten walks up to a second slower than the others.
  if (GameRandom(10) == 0) m_nWalkExtra = GameRandom(1000);
  SetJobSpeeds();
}

TDummyObject::~TDummyObject() { m_SayList.clear(); }

bool TDummyObject::ValidObject() const { return IWorldPlayer::m_dwObjFlag == IWorldPlayer::kLiveMarker; }

// Jobs other than 1 and 2 get the warrior's times, and without a configuration the speeds stay as
// they are. The extra is added to the configured time, not to the last result, so repeated calls
// do not add up: 600 with an extra of 250 stays 850.
void TDummyObject::SetJobSpeeds() {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c) return;
  std::int32_t walk = c->nWarrWalkTime, hit = c->nWarrHitTime;
  if (m_btJob == 1) {
    walk = c->nWizardWalkTime;
    hit = c->nWizardHitTime;
  } else if (m_btJob == 2) {
    walk = c->nTaosWalkTime;
    hit = c->nTaosHitTime;
  }
  m_nWalkSpeed = walk + m_nWalkExtra;
  m_nNextHitTime = hit;
}

// ---- the engine's view ------------------------------------------------------------------------

void TDummyObject::PullState() {
  // Empty texts and an unknown map view leave the object's values alone, but position, direction,
  // job, gender and m_boCoolEye are always overwritten. A change made only on the object is lost
  // at the next pull.
  const TCompanionState& s = m_State;
  if (!s.sUserID.empty()) m_sUserID = s.sUserID;
  if (!s.sAccount.empty()) m_sAccount = s.sAccount;
  if (!s.sCharName.empty()) m_sCharName = s.sCharName;
  if (!s.sMapName.empty()) m_sMapName = s.sMapName;
  if (!s.sIPaddr.empty()) m_sIPaddr = s.sIPaddr;
  if (TEnvirnoment* e = DummyPlacementEnvir(s.pEnvir)) m_PEnvir = e;
  m_nCurrX = s.nCurrX;
  m_nCurrY = s.nCurrY;
  m_btDirection = s.btDirection;
  m_btJob = s.btJob;
  m_btGender = s.btGender;
  m_boCoolEye = s.boCoolEye;
  SetJobSpeeds();
}

void TDummyObject::CopyWorkAbil() {
  PullState();
  // A dummy comes without a saved record: it starts as a new character
  // (level 1 with that level's abilities and full health); with nothing
  // at all it would die of 0 HP on its first tick.
  if (uAbil->m_Abil.Level == 0) uAbil->NewAbil();
  uAbil->m_WAbil = uAbil->m_Abil;
}

void TDummyObject::AddItemToBag(std::unique_ptr<TUserItem> item) {
  // The item is owned here, so one that does not fit is logged and dropped.
  if (item && !Bagt().AddItemEx(item)) OutErrorLog("dummy " + m_sCharName + ": an item did not fit the bag");
}

void TDummyObject::Initialize() {
  if (!m_boLoggingOn) {
    // The engine's placement on the main loop: the map is neither read nor
    // changed from there. The cell is taken on the map's own thread when
    // the dummy logs on (FindFreeCell), so the engine's search is not needed.
    PullState();
    m_State.boAddtoMapSuccess = false;
    return;
  }
  // Must come before the base call, which is to work with the final coordinates.
  FindFreeCell();
  TPlayObject::Initialize();
}

// The position is written only when a free cell is found. Without a map, or after 200 failed
// tries, the old coordinates stay.
void TDummyObject::FindFreeCell() {
  if (!m_PEnvir || m_PEnvir->CanWalk(m_nCurrX, m_nCurrY, false)) return;
  // The engine's search for a dummy's cell: along the row by a step, then
  // a random column and the next row.
  const std::int32_t w = m_PEnvir->Width(), h = m_PEnvir->Height();
  // On a map of 100 by 100 the step is 3 and the edge 20: x advances until it reaches 79, then
  // restarts at 20 plus a random part below 50, while y moves on by 3.
  const std::int32_t step = w >= kDummyPlaceWideMap ? 3 : 2;
  const std::int32_t edge = h >= kDummyPlaceTallMap ? 50 : h >= kDummyPlaceMidMap ? 20 : 2;
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  for (int i = 0; i < kDummyPlaceTries; ++i) {
    if (m_PEnvir->CanWalk(x, y, false)) {
      m_nCurrX = x;
      m_nCurrY = y;
      return;
    }
    if (x < w - edge - 1) {
      x += step;
    } else {
      // The lower limit of 1 keeps the random range from becoming 0 on a very narrow map.
      x = edge + GameRandom(std::max(1, w / 2));
      if (y < h - edge - 1)
        y += step;
      else
        y = edge + GameRandom(std::max(1, h / 2));
    }
  }
}

// ---- log-on and labels --------------------------------------------------------------------------

void TDummyObject::UserLogon() {
  // Switches Initialize to its placing branch, so it must be set before the base log-on.
  m_boLoggingOn = true;
  SetJobSpeeds();  // the job the log-on gave it
  // No client sets its view: it sees as far as players do by default.
  if (const TGameConfig* c = g_DataConfig.Get(); c && m_nViewRange <= 0) m_nViewRange = c->HUMVIEWRANGE;
  TPlayObject::UserLogon();
  DummyGotoLable("@DummyLogin");
  // Refilled after the label, so that maxima its script has changed by then are filled as well.
  uAbil->m_WAbil.HP = uAbil->m_WAbil.MaxHP;
  uAbil->m_WAbil.MP = uAbil->m_WAbil.MaxMP;
  uMsg->SendRefMsg(RM_TURN, m_btDirection, m_nCurrX, m_nCurrY, 0, GetShowName(true));
}

void TDummyObject::DummyStart() {
  if (m_boStart) return;
  // Set before the label runs: a script that starts the dummy again from there returns at once
  // instead of looping.
  m_boStart = true;
  DummyGotoLable("@DummyStart");
}

void TDummyObject::DummyStop() {
  if (!m_boStart) return;
  m_boStart = false;
  DummyGotoLable("@DummyStop");
}

void TDummyObject::DummyGotoLable(const std::string& sLabel) {
  // The function NPC of the world thread that runs its map.
  IWorldNpc* npc = m_PEnvir ? PlayerScriptHost().FunctionNpcOf(m_PEnvir) : nullptr;
  // Without a map or a valid function NPC the label is skipped silently.
  if (!npc || !ValidNpc(npc)) return;
  PlayerScriptHost().GotoLable(npc, this, sLabel);
}

// ---- targets and the crowd check ------------------------------------------------------------

bool TDummyObject::IsProperTarget(TBaseObject* target) {
  if (!TPlayObject::IsProperTarget(target)) return false;
  if (target == this) return false;
  // Race 0 is a player, who is left alone inside a safe zone.
  if (target->m_wRaceServer == 0 && target->InSafeZone()) return false;
  if (target->m_Master == this) return false;
  if (target->m_wRaceServer >= kDummyRaceGuardFirst && target->m_wRaceServer <= kDummyRaceGuardLast) return false;
  // An archer guard becomes a target only if this dummy was the last to hit it, by its
  // m_LastHiter.
  if (target->m_wRaceServer == RC_ARCHERGUARD && target->m_LastHiter != this) return false;
  if (m_btAttatckMode != kDummyHamGuild && m_btAttatckMode != kDummyHamGuildEx &&
      (target->m_wRaceServer == kDummyRaceCastleDoor || target->m_wRaceServer == kDummyRaceCastleWall))
    return false;
  return true;
}

void TDummyObject::OnCancelTarget() {
  TBaseObject* t = Getm_TargetCret();
  // The planned turns belong to the target, so they are kept while it is still valid.
  if (t && ValidCret(t)) return;
  m_boNextDir = false;
  m_btDirection2 = -1;
  m_btDirection3 = -1;
}

// Returns true only when the dummy has really moved off a crowded cell; RunBody then ends the
// turn. The crowd and target checks run about every three seconds, but the step is tried on each
// call while m_boDupMode is set.
bool TDummyObject::Think() {
  if (!m_PEnvir) return false;
  const Tick now = GetTickCount64();
  if (DummyTickPassed(now, m_dwThinkTick, static_cast<std::int64_t>(kDummyThinkMs))) {
    m_dwThinkTick = now;
    if (!InSafeZone() && m_PEnvir->GetXYObjCount(m_nCurrX, m_nCurrY, 0) >= kDummyCrowd) m_boDupMode = true;
    TBaseObject* t = Getm_TargetCret();
    if (t && (!ValidCret(t) || !IsProperTarget(t))) setm_TargetCret(nullptr);
  }
  if (!m_boDupMode) return false;
  const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
  WalkTo(static_cast<std::uint8_t>(GameRandom(8)), false);
  if (ox != m_nCurrX || oy != m_nCurrY) {
    // Cleared only after a successful step, so a blocked one is tried again on the next call with
    // a new random direction.
    m_boDupMode = false;
    return true;
  }
  return false;
}

// ---- the run ------------------------------------------------------------------------------------

void TDummyObject::Run() {
  const Tick now = GetTickCount64();
  // In these states the dummy makes no decisions of its own and only the base run goes on.
  if (m_boGhost || m_boDeath || m_RealboFixedHideMode || m_boStoneMode || HaveDebuff(kDummyFullLockDebuff)) {
    TPlayObject::Run();
    return;
  }
  if (FboAutGoToXY) {
    TBaseObject* t = Getm_TargetCret();
    if (t && ValidCret(t)) DelTargetCreat(t);
    StatrAutoGoToXY();
    return;
  }
  if (m_boCreateHero) {
    // Cleared before the call, so one record is requested at most. The job is 1 or 2 and the sex 0
    // or 1.
    m_boCreateHero = false;
    m_sTempHeroName = std::string(CutGbk(m_sCharName + "(英雄)", kDummyHeroNameRoom));
    if (const auto& make = DummyWorld().NewHeroRcd) make(*this, m_sTempHeroName, 1 + GameRandom(2), GameRandom(2));
    m_boRecallTime = now;
  }
  // While a named hero is absent, recall is asked for again after more than two seconds each time.
  if (!m_sHeroName.empty() && !m_HeroObject && DummyTickPassed(now, m_boRecallTime, kDummyRecallMs)) {
    m_boRecallTime = now;
    if (const auto& recall = DummyWorld().ReCallHero) recall(*this);
  }
  if (!m_boStart) {
    TPlayObject::Run();
    return;
  }
  RunBody(now);
}

void TDummyObject::RunBody(Tick now) {
  TBaseObject* target = Getm_TargetCret();
  const bool targetValid = target && ValidCret(target);
  // With a valid target a new search waits eight seconds, without one only one second. A target
  // lost 2500 ms after the last search is therefore replaced at once.
  if (DummyTickPassed(now, m_dwSearchEnemyTick, static_cast<std::int64_t>(kDummySearchMs)) ||
      (DummyTickPassed(now, m_dwSearchEnemyTick, static_cast<std::int64_t>(kDummySearchLostMs)) && !targetValid)) {
    m_dwSearchEnemyTick = now;
    SearchTarget();
  }
  if (Think()) {
    TPlayObject::Run();
    return;
  }
  // Reads the target afresh, since SearchTarget and Think may have changed it after the local copy
  // was taken.
  auto targetNowValid = [this] {
    TBaseObject* t = Getm_TargetCret();
    return t && ValidCret(t);
  };
  // Roaming, and going for items in view.
  if (DummyTickPassed(now, m_dwWalkTick, m_nWalkSpeed) && !targetNowValid()) {
    // Restarting the interval also closes the attack and chase tests below for this pass.
    m_dwWalkTick = now;
    if (MonPickItem()) {
      if (CanMove(m_nTargetX, m_nTargetY, true)) {
        NewGotoTargetXY(m_nTargetX, m_nTargetY);
        return;
      }
    } else {
      std::int32_t x = m_nCurrX, y = m_nCurrY;
      GetCanAutoRunXYEX(x, y);
      if (CanMove(x, y, true)) {
        m_nTargetX = x;
        m_nTargetY = y;
        RunOrWalk(static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, x, y)));
        // The first random turn comes with the eighth step, when the counter is 7. It is then
        // reset and raised to 1, so later turns come every seven steps.
        if (m_nAutoRun > kDummyRoamTurnAfter) {
          TurnTo(static_cast<std::uint8_t>(GameRandom(8)));
          m_nAutoRun = 0;
        }
        ++m_nAutoRun;
      } else {
        TurnTo(static_cast<std::uint8_t>(GameRandom(8)));
      }
    }
  }
  if (DummyTickPassed(now, m_dwWalkTick, m_nWalkSpeed) && AttackTarget()) {
    // An attack uses up the walk interval, so no chase step follows it directly.
    m_dwWalkTick = now;
    TPlayObject::Run();
    return;
  }
  if (m_boWalkWaitLocked && DummyTickPassed(now, m_dwWalkWaitTick, static_cast<std::int64_t>(kDummyChasePauseMs)))
    m_boWalkWaitLocked = false;
  if (!m_boWalkWaitLocked && DummyTickPassed(now, m_dwWalkTick, m_nWalkSpeed)) ChaseStep(now);
  TPlayObject::Run();
}

bool TDummyObject::ChaseStep(Tick now) {
  // With m_nWalkStep at 10, eleven steps are counted before the lock is set. The lock is tested in
  // RunBody, so this call may still take its step, and the pause begins with the next one.
  if (m_nWalkCount > m_nWalkStep) {
    m_nWalkCount = 0;
    m_boWalkWaitLocked = true;
    m_dwWalkWaitTick = now;
  }
  TBaseObject* t = Getm_TargetCret();
  if (!t || !ValidCret(t)) {
    m_nTargetX = -1;
    OnCancelTarget();
  }
  // No chase step within 510 ms of m_dwHitTick, even if the walk interval has passed.
  if (m_nTargetX == -1 || !DummyTickPassed(now, static_cast<Tick>(m_dwHitTick), kDummyChaseHitGapMs)) return false;
  m_dwWalkTick = now;
  ++m_nWalkCount;
  if (std::abs(m_nTargetX - m_nCurrX) > 1 || std::abs(m_nTargetY - m_nCurrY) > 1) {
    // Planned directions come before the straight line to the target and are used once each,
    // m_btDirection3 first.
    if (m_btDirection3 >= 0) {
      RunOrWalk(static_cast<std::uint8_t>(m_btDirection3));
      m_btDirection3 = -1;
    } else if (m_btDirection2 >= 0) {
      RunOrWalk(static_cast<std::uint8_t>(m_btDirection2));
      if (m_boNextDir) {
        m_boNextDir = false;
        // The follow-up is the next direction round the circle; the remainder turns 7 into 0.
        m_btDirection3 = static_cast<std::int8_t>((m_btDirection2 + 1) % 8);
      }
      m_btDirection2 = -1;
    } else {
      RunOrWalk(static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, m_nTargetX, m_nTargetY)));
    }
  } else {
    GotoTargetXY();
  }
  return true;
}

void TDummyObject::RunOrWalk(std::uint8_t btDir) {
  // If the run fails, GotoTargetXY makes the move towards the target instead, and it does not use
  // btDir.
  if (!RuntoTargetXY(btDir, false)) GotoTargetXY();
}

}  // namespace quarn
