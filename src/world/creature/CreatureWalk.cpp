// Walking one cell, turning, being pushed, the arrival step with its cell
// events and gates, the walk-only expulsion, the walking interval and the
// rules that decide whether a pushing skill may move its victim.
#include <cmath>
#include <exception>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/NpcPlace.h"
#include "world/creature/CreatureWorld.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {

// Masks of m_nObjMask that make a creature walk by the pet rules.
constexpr std::uint64_t kPetMask = 0x08 | 0x10 | 0x20;
// Buff action bit that forbids walking.
constexpr std::uint64_t kDisWalk = 1;
// A pushed monster waits this much longer before its next step.
constexpr std::int64_t kPushWalkDelayMs = 100;
constexpr std::int32_t kAutoFight = 1;  // m_AIOperation aoFight
// Lower bound of the walking interval once a reduction applies.
constexpr std::int32_t kMinWalkSpeed = 100;
// Players and heroes below this comfort restart m_nComfortHealthTick with each arrival.
constexpr std::uint8_t kMinComfort = 12;

}  // namespace

// Checks the cell ahead, moves the map entry, writes the new position and lets Walk handle the
// arrival. True means the step was made, or that it led through a gate; a refused gate puts the
// creature back and gives false.
bool TBaseObject::WalkTo(std::uint8_t btDir, bool boFlag) {
  if (m_boHolySeize || (m_Buff && (m_Buff->m_nDisAction & kDisWalk) != 0)) return false;
  try {
    const TGameConfig* cfg = g_DataConfig.Get();
    const bool bSafe = cfg && cfg->boSafeZoneRunAll && InSafeZone();
    const std::uint8_t perm = CheckPlayer() ? m_btPermission : 0;
    const bool bRun = cfg && (cfg->boDiableHumanRun || (CheckPlayer() && perm >= 6 && cfg->boGMRunAll) ||
                              (bSafe && !cfg->boDisRunSafeZoneNpc && !cfg->boDisRunSafeZoneStall &&
                               !cfg->boDisRunSafeZoneOffline));
    // Set before the cell is tested, so a blocked step still turns the creature.
    m_btDirection = btDir;
    std::int32_t dx = 0, dy = 0;
    if (!DirStep(btDir, dx, dy) || m_PEnvir == nullptr) return false;
    const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
    const std::int32_t nx = oldX + dx, ny = oldY + dy;
    if (!m_PEnvir->InMap(nx, ny)) return false;
    bool can;
    // A nonzero m_btThroughHumStatus replaces the rules below. Otherwise the mask is rebuilt for
    // each step: a player with boRunHuman and boRunMon gets 1 | 2 = 3, and 7 where the safe zone
    // rule holds.
    if (m_btThroughHumStatus == 0) {
      m_btThroughStatus = 0;
      if ((m_nObjMask & kPetMask) != 0) {
        if (cfg && cfg->boCortRunHum) m_btThroughStatus |= 1;
        if ((m_btThrough & 2) != 0 || (cfg && cfg->boCortRunMon)) m_btThroughStatus |= 2;
        if (bSafe) m_btThroughStatus |= 3;
        can = m_PEnvir->CanWalkWithFlag(nx, ny, bRun, m_btThroughStatus);
      } else if (CheckPlayer()) {
        if (cfg && cfg->boRunHuman) m_btThroughStatus |= 1;
        if (cfg && cfg->boRunMon) m_btThroughStatus |= 2;
        if (cfg && cfg->boHumRunCort) m_btThroughStatus |= 4;
        if (bSafe) m_btThroughStatus |= 7;
        can = m_PEnvir->CanWalkWithFlag(nx, ny, bRun, m_btThroughStatus);
      } else {
        // Creatures that are neither pets nor players get no pass-through bits.
        can = m_PEnvir->CanWalkEx(nx, ny, bRun, 0);
      }
    } else {
      can = m_PEnvir->CanWalkEx(nx, ny, bRun, m_btThroughHumStatus);
    }
    // The map entry moves first and the coordinates follow only if that worked; the other order
    // would leave a position that the map does not hold after a refusal.
    if (!can || m_PEnvir->MoveToMovingObject(oldX, oldY, this, nx, ny, boFlag, false) <= 0) return false;
    WriteCreaturePlace(*this, [&] {
      m_nCurrX = nx;
      m_nCurrY = ny;
    });
    if (!Walk(RM_WALK)) {
      // A gate refused the creature: back to the cell it came from.
      if (m_PEnvir) {
        // The entry must be deleted while the coordinates still name the reached cell; only then
        // are they set back and the creature added there again.
        m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
        WriteCreaturePlace(*this, [&] {
          m_nCurrX = oldX;
          m_nCurrY = oldY;
        });
        m_PEnvir->AddToMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
      }
      return false;
    }
    const Tick now = GetTickCount64();
    // Moving ends hiding: the status time is cut to 1, and a running temporary entry gets the
    // present time as its end while the hide flags are dropped.
    if (m_boMoveClearHide) {
      if (m_wStatusTimeArr[STATE_TRANSPARENT] > 0) m_wStatusTimeArr[STATE_TRANSPARENT] = 1;
      TStatusTempInfo& hide = m_wStatusTempTimeArr[1];
      if (hide.nTime > 0 && m_boHideModeEX) {
        hide.nTime = static_cast<std::int64_t>(now);
        m_boObMode = false;
        m_boHideModeEX = false;
        m_boHideMode = false;
      }
    }
    if (CheckHero() && cfg && cfg->boHeroHitCmp) {
      // Zero or below means the next hit is not due yet. With now 10000, a hit tick of 9700 and an
      // interval of 900, d is -600. A class value of 100 then sets the tick to 9540, so the hit
      // comes due at 10440 instead of 10600.
      const std::int32_t d = static_cast<std::int32_t>(static_cast<std::int64_t>(now) - m_dwHitTick - m_nNextHitTime);
      if (d <= 0) {
        const std::int32_t cmp[3] = {cfg->nWarrCmpInvTime, cfg->nWizaCmpInvTime, cfg->nTaosCmpInvTime};
        // The test on m_btJob keeps the index within the three class values.
        if (m_btJob < 3) m_dwHitTick = static_cast<std::int64_t>(now) + d + 40 + cmp[m_btJob];
      }
    }
    OnPosChange(0, btDir);
    return true;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::WalkTo, map:%s, Name:%s, X:%d, Y:%d", m_sMapName.c_str(),
                          m_sCharName.c_str(), m_nCurrX.Get(), m_nCurrY.Get()),
                e);
    return false;
  }
}

namespace {

// An event on the walker's cell counts only while its owner lives: an
// ownerless effect or a dead caster's leftover does not hide a fire below it.
bool OwnerLives(TCellEvent* ev) {
  const auto* e = dynamic_cast<TEvent*>(ev);
  return e != nullptr && Valid(e->m_OwnBaseObject);
}

}  // namespace

// Handles the arrival on a cell the creature already holds; the caller has moved it. False comes
// only from a refused EnterAnotherMap. A missing map or an exception gives true, so WalkTo does
// not roll the step back for those.
bool TBaseObject::Walk(std::int32_t nIdent) {
  bool result = true;
  if (m_PEnvir == nullptr) {
    OutErrorLogF("Walk nil PEnvir %s", m_sCharName.c_str());
    return true;
  }
  try {
    if ((CheckPlayer() || CheckHero()) && uAbil->m_nComfort < kMinComfort)
      m_nComfortHealthTick = static_cast<std::int64_t>(GetTickCount64());
    TGateObj* gate = nullptr;
    TCellEvent* ev = nullptr;
    if (TMapCellinfo* cell = m_PEnvir->GetMapCellInfo(m_nCurrX, m_nCurrY); cell && cell->ObjList) {
      // With several gates or several live events on the cell, the last one in the list counts.
      for (TOSObject* e : *cell->ObjList) {
        if (!e) continue;
        if (e->btType == OS_GATEOBJECT) gate = e->Gate();
        else if (e->btType == OS_EVENTOBJECT && OwnerLives(e->Event())) ev = e->Event();
      }
    }
    // Turning on the spot does not burn, but it still goes through the gate check below.
    if (ev && nIdent != RM_TURNTO) {
      std::int32_t nDamage = 0, nSkill = 0;
      // The default world returns null for an event that is not a fire, for a closed fire and for
      // an owner that cannot be read from this thread, so no damage message follows.
      TBaseObject* owner = CreatureWorld().FireBurnOwner(ev, nDamage, nSkill);
      if (ValidCret(owner) && owner->IsProperTarget(this) && GameRandom(10000) >= uAbil->m_nDecHQ)
        uMsg->SendMsg(owner, RM_MAGSTRUCK_MINE, 0, nDamage, 0, 0, "", 0, nSkill);
    }
    if (gate && m_wRaceServer == 0) {
      const TGameConfig* cfg = g_DataConfig.Get();
      const bool autoFight =
          IsPlayerCharacter() && m_Player->AIOperation() == kAutoFight && cfg && cfg->bAutoFightNoChgMap;
      TEnvirnoment* target = gate->DEnvir;
      // A closed door or a missing hole leaves the creature on the cell it
      // did reach: the step is announced as a walk.
      const bool blocked = !m_PEnvir->ArroundDoorOpened(m_nCurrX, m_nCurrY) ||
                           (target && target->Flag.boNEEDHOLE && m_PEnvir->GetEvent(m_nCurrX, m_nCurrY) == nullptr);
      if (!autoFight && !blocked) {
        // A gate with a connect id does not move the player here. The destination is stored first,
        // then the scripts are called: id 7 calls "@mapconnect7", then "@mapconnect" with the id,
        // map name and coordinates as arguments. No walk message is sent.
        if (IsPlayerCharacter() && gate->MapConnectId > 0) {
          const std::string sMap = target ? target->sMapName : std::string();
          m_Player->SetMapConnect(gate->MapConnectId, sMap, gate->nDMapX, gate->nDMapY);
          m_DEnvir = target;
          m_nDMapX = gate->nDMapX;
          m_nDMapY = gate->nDMapY;
          const std::string id = std::to_string(gate->MapConnectId);
          m_Player->FuncNpcCall("@mapconnect" + id);
          m_Player->FuncNpcCallArgs("@mapconnect",
                                    {id, sMap, std::to_string(gate->nDMapX), std::to_string(gate->nDMapY)});
          return true;
        }
        // Passing the gate, or being refused by it, also ends without the area message below; only
        // a step that stays on this map is announced.
        if (!EnterAnotherMap(target, gate->nDMapX, gate->nDMapY)) result = false;
        return result;
      }
    }
    uMsg->SendRefMsg(nIdent, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::Walk  %s %s %d:%d", m_sCharName.c_str(), m_sMapName.c_str(),
                          m_nCurrX.Get(), m_nCurrY.Get()),
                e);
  }
  return result;
}

// The result of Walk is dropped, so a refused gate changes nothing for a turn.
void TBaseObject::TurnTo(std::uint8_t nDir) {
  m_btDirection = nDir;
  Walk(RM_TURNTO);
}

// Pushes cell by cell until the count is used up or the way is blocked, and returns the cells
// really covered: a push of 3 with the third cell blocked returns 2. A moved creature ends up
// facing against the push; one that did not move gets its old direction back.
std::int32_t TBaseObject::CharPushed(std::uint8_t nDir, std::int32_t nPushCount, std::uint8_t btSendMsg) {
  const std::uint8_t oldDir = m_btDirection;
  // Set before the loop because GetFrontPosition is given no direction.
  m_btDirection = nDir;
  const std::uint8_t back = GetBackDir(nDir);
  std::int32_t count = 0;
  // The map is tested again on each round, before it is used for the next cell.
  for (std::int32_t i = 0; i < nPushCount && m_PEnvir; ++i) {
    std::int32_t nx = m_nCurrX, ny = m_nCurrY;
    GetFrontPosition(nx, ny, 1);
    // An unchanged position means there is no cell ahead, and going on would only repeat the same
    // round.
    if (nx == m_nCurrX && ny == m_nCurrY) break;
    if (!m_PEnvir->CanWalk(nx, ny, false, this)) break;
    if (m_PEnvir->MoveToMovingObject(m_nCurrX, m_nCurrY, this, nx, ny, false, true) <= 0) break;
    WriteCreaturePlace(*this, [&] {
      m_nCurrX = nx;
      m_nCurrY = ny;
    });
    OnPosChange(3, nDir);
    // Zero is the value that sends the message; any other pushes silently.
    if (btSendMsg == 0) uMsg->SendRefMsg(RM_PUSH, back, m_nCurrX, m_nCurrY, PUSH_INTERVALTIME, "");
    ++count;
    // Added per cell, so a push over two cells delays the next step by 200 ms.
    if (m_wRaceServer >= 50) m_dwWalkTick += kPushWalkDelayMs;
  }
  m_btDirection = count > 0 ? back : oldDir;
  return count;
}

// Any action moves m_wDelayTransparent from 1 to 2, but only action 1 reaches the expulsion.
// WalkTo passes 0 and CharPushed 3, so both stop early. True means a map move was queued.
bool TBaseObject::OnPosChange(std::int32_t nAction, std::int32_t /*nDir*/) {
  if (m_wDelayTransparent == 1) m_wDelayTransparent = 2;
  if (m_PEnvir == nullptr || nAction != 1) return false;
  const TMapFlag& f = m_PEnvir->Flag;
  // A negative nWalkOnlyX switches the rule off for the map.
  if (f.nWalkOnlyX < 0) return false;
  // Clears the two lowest bits before the distance test, so this also happens outside the area.
  m_wDelayMagicMove &= static_cast<std::uint16_t>(~3u);
  // The larger of the two axis distances makes the area a square. With centre 50,50 and radius 5,
  // cell 55,53 is inside and gets expelled, while 56,50 is outside.
  if (std::max(std::abs(m_nCurrX - f.nWalkOnlyX), std::abs(m_nCurrY - f.nWalkOnlyY)) > f.nWalkOnlyR) return false;
  std::int32_t x = 0, y = 0;
  // 0,0 stands for no position found: the ring just outside the area is tried first, then the next
  // one. If both fail, the message still goes out with 0,0.
  GetEdgePosition(x, y, f.nWalkOnlyX, f.nWalkOnlyY, f.nWalkOnlyR + 1);
  if (x == 0 && y == 0) GetEdgePosition(x, y, f.nWalkOnlyX, f.nWalkOnlyY, f.nWalkOnlyR + 2);
  if (x != 0 || y != 0)
    OutDebugLogF(">>3>>%s %s %d %d", m_sCharName.c_str(), m_sMapName.c_str(), x, y);
  else
    OutDebugLogF(">>4>>%s %s %d %d", m_sCharName.c_str(), m_sMapName.c_str(), 0, 0);
  uMsg->SendMsg(this, RM_CDM_MAPMOVE, 1, x, y, SPACEMOVE_DEFAULT, m_sMapName);
  return true;
}

// m_nWalkSpeedOld keeps the unreduced interval. A reduction of 30 percent turns 600 into 420; one
// of 90 would give 60 and is held at 100. Without a reduction the bound does not apply, so 80
// stays 80.
void TBaseObject::SetNextWalkTime(std::int32_t nTime) {
  m_nWalkSpeed = nTime;
  m_nWalkSpeedOld = nTime;
  const std::int64_t b = m_wStatusArrValue2[20];
  if (b > 0) {
    const std::int64_t v = nTime - static_cast<std::int64_t>(std::nearbyint(static_cast<double>(nTime) * b / 100.0));
    m_nWalkSpeed = v <= kMinWalkSpeed ? kMinWalkSpeed : static_cast<std::int32_t>(v);
  }
}

namespace {

// The rate is a 64-bit percentage because callers subtract penalties that can take it below zero.
bool Chance(std::int64_t rate) { return GameRandom(100) < rate; }

struct TPushCfg {
  std::int32_t P[7] = {};  // P1..P6 at 1..6
};

// Reads all six values anew for each decision. The default world answers 0 for each, which turns
// off the stepped penalties below.
TPushCfg PushCfg(std::int32_t nSkill) {
  TPushCfg c;
  for (int lv = 1; lv <= 6; ++lv) c.P[lv] = CreatureWorld().SkillCfgValue(nSkill, 9, lv);
  return c;
}

}  // namespace

// Chooses a rule by comparing ReLevel. The results 1, 3, 4 and 5 are also cases of
// GetCanPushHumByRule, whereas 0 and -1 match none there and so refuse.
std::int32_t TBaseObject::GetRePushRule(std::int32_t nSkill, TBaseObject* pusher, TBaseObject* pushed) {
  if (!ValidCret(pusher) || !ValidCret(pushed) || !pusher->IsPlayerCharacter() || !pushed->IsPlayerCharacter())
    return 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->bPushHorse && !pushed->m_Player->CanPushHorse()) return 0;
  const TPushCfg c = PushCfg(nSkill);
  const std::int32_t R1 = pusher->m_Player->ReLevel(), R2 = pushed->m_Player->ReLevel();
  const std::int32_t P1 = c.P[1], P3 = c.P[3];
  // A negative P1 leaves ReLevel out: the choice then depends only on whether P3 sets a level
  // step.
  if (P1 < 0) return P3 == 0 ? 3 : 4;
  if (P1 == 0) return R1 > R2 ? 1 : (R1 == R2 ? 4 : -1);
  // With a positive P1, a pusher whose ReLevel is 0 is refused, even against a victim who also has
  // 0.
  if (R1 == 0) return -1;
  return R1 < R2 ? 5 : (R1 == R2 ? 4 : 1);
}

bool TBaseObject::GetCanPushHumByRule(std::int32_t nSkill, std::int32_t nRate, std::int32_t nSwitch,
                                      TBaseObject* pusher, TBaseObject* pushed) {
  if (!ValidCret(pushed)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (pushed->IsPlayerCharacter() && cfg && cfg->bPushHorse && !pushed->m_Player->CanPushHorse()) return false;
  if (!ValidCret(pusher)) return false;
  const TPushCfg c = PushCfg(nSkill);
  // Creatures without a player part count as ReLevel 0, so this also works for victims that are
  // not players.
  const std::int32_t R1 = pusher->m_Player ? pusher->m_Player->ReLevel() : 0;
  const std::int32_t R2 = pushed->m_Player ? pushed->m_Player->ReLevel() : 0;
  const std::int32_t L1 = pusher->uAbil->GetLevel(), L2 = pushed->uAbil->GetLevel();
  auto code4 = [&] {
    if (L1 > L2 && Chance(nRate)) return true;
    // Each full P[3] levels the victim is ahead cost P[4] percent. With rate 60, levels 30 against
    // 40, P[3] = 5 and P[4] = 10, two steps leave 40. The test above zero also guards the
    // division.
    if (c.P[3] > 0) return Chance(nRate - static_cast<std::int64_t>(c.P[4]) * ((L2 - L1) / c.P[3]));
    return false;
  };
  switch (nSwitch) {
    case 1: return Chance(nRate);
    case 2:
      if (c.P[1] > 0) return Chance(nRate - static_cast<std::int64_t>(c.P[2]) * ((R2 - R1) / c.P[1]));
      return code4();
    case 3: return L1 > L2 && Chance(nRate);
    case 4: return code4();
    case 5:
      // Integer division counts only full steps: with ReLevel 1 against 5, P[1] = 2, P[2] = 15 and
      // rate 50, two steps leave 20. Unlike case 2, there is no fallback to character levels.
      return R2 > R1 && c.P[1] > 0 && Chance(nRate - static_cast<std::int64_t>(c.P[2]) * ((R2 - R1) / c.P[1]));
    default: return false;
  }
}

// Only a player may push a monster by this rule. A higher level gives the plain rate; an equal or
// lower one needs a positive P[5], or the push is refused.
bool TBaseObject::GetCanPushMonByRule(std::int32_t nSkill, std::int32_t nRate, TBaseObject* pusher,
                                      TBaseObject* pushed) {
  if (!ValidCret(pusher) || !ValidCret(pushed) || !pusher->IsPlayerCharacter() || !pushed->CheckMon()) return false;
  const TPushCfg c = PushCfg(nSkill);
  const std::int32_t L1 = pusher->uAbil->GetLevel(), L2 = pushed->uAbil->GetLevel();
  if (L1 > L2) return Chance(nRate);
  if (c.P[5] <= 0) return false;
  // Levels 20 against 32 with P[5] = 4 make 3 steps, so P[6] = 5 lowers a rate of 50 to 35. At
  // equal levels the division gives one step when P[5] is 1 and none when it is larger.
  const std::int32_t steps = L1 < L2 ? (L2 - L1) / c.P[5] : 1 / c.P[5];
  return Chance(nRate - static_cast<std::int64_t>(c.P[6]) * steps);
}

}  // namespace quarn
