// Poisons and control effects: putting one on (MakePoison), paralysis on
// hit (TryStonePoison), the buff-held poisons 0, 1 and 3, the debuff test
// and the two cures.
#include <algorithm>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/Formula.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/creature/CombatCommon.h"

namespace quarn {


namespace {

constexpr std::int32_t kSilence = 47, kSettleDown = 48, kFrozenState = 46;
constexpr std::int32_t kParalysisChangeMode = 17;
constexpr std::int32_t kGreenPoisonSkill = 6;  // its defence side lowers green poison
constexpr std::size_t kDetoxMax = 50, kDetoxExMax = 21;
// Largest value a 32-bit timer slot can hold; longer times are cut to it.
constexpr std::int64_t kMaxStatusMs = 2147483647;

// These three are stored as buffs with extra parameters. The other kinds use m_wStatusTimeArr, so
// code reading or curing a poison has to ask this first.
bool BuffPoison(std::int32_t id) { return id == POISON_DECHEALTH || id == POISON_DAMAGEARMOR || id == POISON_PURPLE; }

// Besides filtering, this guards the array indexing in MakePoisonAt, where nType is used directly.
// The frozen state 46 is absent, so it cannot be put on this way.
bool KnownPoison(std::int32_t k) {
  switch (k) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 7: case 14: case 18: case kSilence: case kSettleDown:
      return true;
    default:
      return false;
  }
}

// A positive rate drawn with "≤"; a rate of 0 or below never fires.
bool DrawAtMost(std::int64_t rate) { return rate > 0 && GameRandom(10000) <= rate; }

// The wait counts from the last start, not from its end. With a setting of 5 and a start at 10000,
// a try at 14999 is refused and one at 15000 passes.
bool CoolingDown(const TBaseObject& s, std::int32_t kind, Tick now) {
  const std::int64_t cool = static_cast<std::int64_t>(combat::Cfg().nStoneCoolTime) * 1000;
  return static_cast<std::int64_t>(now) - s.m_dwStatusArrTick[kind] < cool;
}

}  // namespace

bool TBaseObject::MakePoison(std::int32_t nType, std::int64_t nTime, std::int64_t nPoint, bool boFlag,
                             TBaseObject* caster, std::int64_t nSpell) {
  if (nTime <= 0 || !KnownPoison(nType)) return false;
  return MakePoisonAt(GetTickCount64(), nType, nTime, nPoint, boFlag, caster, nSpell);
}

// Taking the time as a parameter makes the cooldown test and the new start tick use the same
// instant. Immunities and resistance draws apply only when boFlag is set; the two cooldowns apply
// regardless.
bool TBaseObject::MakePoisonAt(Tick now, std::int32_t nType, std::int64_t nTime, std::int64_t nPoint, bool boFlag,
                               TBaseObject*, std::int64_t nSpell) {
  if (nTime <= 0 || !KnownPoison(nType)) return false;
  const TGameConfig& cfg = combat::Cfg();
  MyAbil& a = Abil();
  switch (nType) {
    case POISON_DECHEALTH:
    case POISON_DAMAGEARMOR:
    case POISON_PURPLE: {
      if (boFlag && (m_boUnPosion || m_MagicState.boSteelBody)) return false;
      // Recovery is in ten-thousandths: 2500 shortens 20 seconds by 5 to 15. The cap at 10000
      // keeps the time from going below zero.
      const std::int32_t r = std::min(10000, a.GetPoisonRecover());
      nTime -= combat::Round(static_cast<double>(nTime) * r / 10000);
      break;
    }
    case POISON_LOWMOVE:
      // For a creature of nonzero race, nPoint is its new walking speed; a player only gets the
      // status timer.
      if (m_wRaceServer != 0) {
        m_nWalkSpeed = static_cast<std::int32_t>(nPoint);
        m_nMoveTime = static_cast<std::int32_t>(nPoint);
      }
      break;
    case POISON_STONE:
      if (boFlag && m_boUnParalysis) return false;
      if (CoolingDown(*this, POISON_STONE, now)) return false;
      break;
    case POISON_COOL:
      if (boFlag && (m_boUnMode12 || GameRandom(10000) < a.m_nDecBD)) return false;
      break;
    case POISON_SPIDER:
      if (boFlag && (m_boUnMode13 || GameRandom(10000) < a.m_nDecZW)) return false;
      break;
    case STATE_STONE:
      if (CoolingDown(*this, STATE_STONE, now)) return false;
      break;
    case POISON_LOWATTACK:
      m_nNextHitTime = static_cast<std::int32_t>(nPoint);
      break;
    case kSilence:
      if (boFlag && m_boUnSilence) return false;
      break;
    case kSettleDown:
      if (boFlag && m_boUnSettle) return false;
      break;
    default:
      break;
  }
  bool isNew = true;
  if (BuffPoison(nType)) {
    // Must be asked before the buff is added, or the poison would always look like a renewal.
    isNew = !(m_Buff && m_Buff->FindBuff(nType));
    TOtherParam param;
    param.nParam1 = nPoint;
    param.nParam4 = nSpell;
    // The buff's own value keeps just the low 16 bits, so 70000 becomes 4464. The full strength
    // and the spell sit in param, where GetNewPosionVal and GetNewPosionSpell read them.
    if (m_Buff) m_Buff->AddBuffParam(nType, nTime, static_cast<std::int32_t>(nPoint & 0xFFFF), param);
  } else {
    const std::int64_t ms = std::min(kMaxStatusMs, combat::SatMul(nTime, 1000));
    std::int32_t& timer = m_wStatusTimeArr[nType];
    // A shorter effect never cuts a longer one: 8000 stored and a new 5 seconds keep 8000. The
    // start tick is renewed in both cases.
    timer = static_cast<std::int32_t>(std::max<std::int64_t>(timer, ms));
    m_dwStatusArrTick[nType] = static_cast<std::int64_t>(now);
    if (m_Buff) m_Buff->AddBuff(nType, nTime);
  }
  // With the setting off, each renewal of green or red poison is announced again.
  if (!cfg.boStopMessageSend) isNew = true;
  if (m_wRaceServer == 0 && cfg.nKuafuServer != 1 && m_Player) {
    const int secs = static_cast<int>(nTime);
    switch (nType) {
      case POISON_COOL: m_Player->SysMsg(StrFormat("你被冰冻了，持续%d秒", secs), c_Red, t_Hint); break;
      case POISON_SPIDER: m_Player->SysMsg(StrFormat("你被网住了，持续%d秒", secs), c_Red, t_Hint); break;
      case POISON_STONE: m_Player->SysMsg(StrFormat("你被麻痹了，持续%d秒", secs), c_Red, t_Hint); break;
      case STATE_STONE: m_Player->SysMsg(StrFormat("你被石化了，持续%d秒", secs), c_Red, t_Hint); break;
      case POISON_DECHEALTH:
        if (isNew)
          m_Player->SysMsg(StrFormat("中了绿毒[持续:%d秒,1秒扣HP %lld点]", secs, static_cast<long long>(nPoint)), c_Red,
                           t_Hint);
        break;
      case POISON_DAMAGEARMOR:
        if (isNew) m_Player->SysMsg(StrFormat("中了红毒[持续:%d秒]", secs), c_Red, t_Hint);
        break;
      default: break;
    }
  }
  const bool crossPlayer = cfg.nKuafuServer == 1 && IsPlayerCharacter();
  // A player on the cross server does not take this path; the effect is queued as a text message
  // below, with the time already reduced by recovery.
  if (!crossPlayer) StatusChanged();
  if (crossPlayer && !CheckPlayMon())
    uMsg->SendMsg(this, MS_KUAFU_POSITION, 0, 0, 0, 0,
                  StrFormat("{\"type\":%d,\"point\":%d,\"time\":%lld}", nType, static_cast<std::int32_t>(nPoint),
                            static_cast<long long>(nTime)));
  return true;
}

// Only draws and returns how long the paralysis should last, 0 meaning none. Nothing is put on the
// target here.
std::int32_t TBaseObject::TryStonePoison(TBaseObject* target, std::int32_t) {
  if (!combat::Live(target) || target->m_boUnParalysis) return 0;
  const TGameConfig& cfg = combat::Cfg();
  const MyAbil& a = Abil();
  const MyAbil& ta = target->Abil();
  if (m_boParalysis || a.m_btParalysis) {
    // In ten-thousandths: a setting of 30 gives 3000, plus 500 bonus, less 1000 parry and 500
    // resistance, leaves 2000, about one hit in five.
    const std::int64_t chance = static_cast<std::int64_t>(cfg.nAttackPosionRate) * 100 + a.m_nParaRate -
                                ta.PoisonParry(10000) - ta.m_nDecStone;
    if (!DrawAtMost(chance)) return 0;
    if (!a.m_btParalysis) return cfg.nAttackPosionTime;
    std::int64_t dur = a.m_nParaLast;
    // A second, separate draw may shorten the time but not cancel the hit: 10 with a ratio of 30
    // becomes 7.
    if (DrawAtMost(ta.nResistenceRate[0]))
      dur = std::max<std::int64_t>(0, RoundEx(static_cast<double>(dur) * (100 - ta.nResistenceLastDecRatio[0]) / 100));
    return static_cast<std::int32_t>(dur);
  }
  // Reached only when the attacker has neither paralysis flag; a missed draw above does not fall
  // through to this second chance.
  const TChangeMode& mode = m_wStatusArrValue3[kParalysisChangeMode];
  if (mode.nTime > 0) {
    const std::int64_t rate = std::max<std::int64_t>(0, static_cast<std::int64_t>(mode.nRate) * 100 - ta.m_nDecStone);
    return DrawAtMost(rate) ? mode.nParam : 0;
  }
  return 0;
}

std::int32_t TBaseObject::GetNewPosionSpell(std::int32_t avID) {
  // Two different negatives: -2 for a kind that is not held as a buff, -1 for one that is not
  // active now.
  if (!BuffPoison(avID)) return -2;
  TOtherParam* p = m_Buff ? m_Buff->FindOtherParam(avID) : nullptr;
  return p ? static_cast<std::int32_t>(p->nParam4) : -1;
}

std::int64_t TBaseObject::GetNewPosionTime(std::int32_t avID) {
  if (!BuffPoison(avID) || !m_Buff || !m_Buff->FindBuff(avID)) return 0;
  return m_Buff->BuffRunTime(avID);
}

std::int64_t TBaseObject::GetNewPosionVal(std::int32_t avID) {
  if (!BuffPoison(avID)) return 0;
  TOtherParam* p = m_Buff ? m_Buff->FindOtherParam(avID) : nullptr;
  if (p == nullptr) return 0;
  // The reduction is worked out on each read and the stored strength stays as it was, so a change
  // in the player's skill counts at once.
  std::int64_t v = p->nParam1;
  if (avID == POISON_DECHEALTH && m_wRaceServer == 0 && m_Player && !m_boDeath && !m_boGhost)
    v = std::max<std::int64_t>(0, v - m_Player->GetUserMagicPower(kGreenPoisonSkill, 1, v));
  return v;
}

void TBaseObject::DelNewPosionTime(std::int32_t avID) {
  if (BuffPoison(avID) && m_Buff && m_Buff->FindBuff(avID)) m_Buff->DelBuffEx(avID, true);
}

bool TBaseObject::HaveDebuff(std::int32_t nBits) {
  std::int32_t bits = 0;
  // Any of these hard controls sets every bit, so it satisfies all of the usual masks.
  for (std::int32_t k : {POISON_STONE, POISON_COOL, STATE_STONE, kFrozenState})
    if (m_wStatusTimeArr[k] > 0) bits |= 1 | 2 | 4 | 8;
  if (m_wStatusTimeArr[kSettleDown] > 0) bits |= 1;
  if (m_wStatusTimeArr[kSilence] > 0) bits |= 4;
  if (m_wStatusTimeArr[POISON_SPIDER] > 0) bits |= 8;
  // All asked bits must be present. Silence and the web together give 12, which meets a mask of 12
  // but not one of 5; a mask of 0 is always met.
  return (bits & nBits) == nBits;
}

// A list that is too long is refused whole, before anything is cured. The result tells whether a
// listed effect was active.
bool TBaseObject::DetoxificationInterface(const std::vector<std::int64_t>& ArrValue) {
  if (ArrValue.size() > kDetoxMax) return false;
  bool cured = false;
  for (std::int64_t v : ArrValue) {
    if (v < 0 || v >= kStatusTimeCount) continue;
    const auto k = static_cast<std::int32_t>(v);
    if (BuffPoison(k)) {
      if (m_Buff && m_Buff->FindBuff(k)) cured = true;
    } else if (m_wStatusTimeArr[k] != 0) {
      // Leaves one millisecond instead of writing 0, as OpStruckShow does when it breaks a
      // paralysis.
      m_wStatusTimeArr[k] = 1;
      cured = true;
    }
  }
  // The three buff poisons are removed whatever the list says, so they can vanish even when the
  // result is false.
  for (std::int32_t k : {POISON_DECHEALTH, POISON_DAMAGEARMOR, POISON_PURPLE}) DelNewPosionTime(k);
  return cured;
}

bool TBaseObject::DetoxificationInterfaceEX(const std::vector<std::int64_t>& ArrValue) {
  if (ArrValue.size() > kDetoxExMax) return false;
  bool cured = false;
  for (std::int64_t v : ArrValue) {
    if (v < 0 || v >= kStatusTempCount) continue;
    TStatusTempInfo& t = m_wStatusTempTimeArr[static_cast<std::size_t>(v)];
    if (t.nTime != 0) {
      // These entries hold an expiry tick, not a length, so 1 is a moment long past.
      t.nTime = 1;
      cured = true;
    }
  }
  return cured;
}

}  // namespace quarn
