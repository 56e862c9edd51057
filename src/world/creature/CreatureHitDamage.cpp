// Physical damage: the attack value (GetAttackPower) and the damage one
// physical hit does to the struck creature (GetHitStruckDamage), with the
// steps spell damage shares: shield-break rules, the armour roll, rebound,
// player-against-player rates, the block, spirit surge and stealth.
//
// Everything runs on the struck creature's world thread; what goes back to
// an attacker of another world thread is posted to that thread.
#include <algorithm>
#include <atomic>
#include <limits>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/Formula.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CombatSteps.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {


namespace {

constexpr std::uint16_t kNoMagicRace = 999;
constexpr std::int64_t kSpreadDrawLimit = 2147483647;
constexpr std::int32_t kFullPower = 10000;
constexpr std::int32_t kPierceSkill = 12;  // armour- and shield-piercing warrior skill
constexpr std::int32_t kStealthSkill = 121;
constexpr std::uint8_t kAbsorbNotice = 26;
constexpr std::int32_t kShieldBuff = 11;

}  // namespace

// Random(n) while n fits, a scaled uniform real above.
std::int64_t combat::SpreadDraw(std::int64_t n) {
  if (n <= 0) return 0;
  if (n < kSpreadDrawLimit) return GameRandom(static_cast<std::int32_t>(n));
  const double u = static_cast<double>(GameRandom(std::numeric_limits<std::int32_t>::max())) /
                   static_cast<double>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int64_t>(static_cast<double>(n) * u);
}

namespace {

void SetBothFlags(TBaseObject* d, TBaseObject* a, std::uint8_t v) {
  d->m_nAttackFlag = v;
  if (combat::Live(a)) a->m_nAttackFlag = v;
}

}  // namespace

// ---- steps shared with spell damage ------------------------------------------------

namespace combat {

std::int64_t ShieldAbsorb(TBaseObject* defender, std::int64_t nDamage, const TShieldBreak& rule) {
  if (rule.breaks && Cfg().boBreakShield) {
    if (defender->m_Buff) defender->m_Buff->DelBuff(kShieldBuff);
    defender->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] = 0;
    return nDamage;
  }
  const std::int64_t left = CreatureWorld().DamageBubbleDefence(defender, nDamage);
  return left + Round(static_cast<double>(nDamage - left) * rule.dunRate / 100);
}

TShieldBreak ShieldBreakRule(TBaseObject* defender, std::int32_t nSkillID) {
  TShieldBreak r;
  if (nSkillID <= 0) return r;
  TCombatMagic magic;
  if (!CreatureWorld().FindMagic(nSkillID, magic)) return r;
  TSkillDecACDunInfo rule;
  if (!CreatureWorld().SkillDecAcDun(magic.sMagicName, rule) || !rule.bUse) return r;
  const bool player = combat::IsPlayerRace(defender);
  r.breaks = true;
  r.acRate = player ? rule.nPlayAcRate : rule.nMonAcRate;
  r.dunRate = player ? rule.nPlayDunRate : rule.nMonDunRate;
  return r;
}

std::int32_t ReboundDraw() {
  const std::int32_t rate = combat::Cfg().nReboundHurtRate;
  if (rate >= 1) return rate;
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) OutErrorLogF("[Setup] nReboundHurtRate=%d is below 1: read as 1", rate);
  return 1;
}

bool IgnoresDefence(TBaseObject* defender, TBaseObject* attacker) {
  const std::int32_t ignoreDef = combat::Live(attacker) ? attacker->Abil().m_nIgnoreDef : 0;
  const std::int32_t ignore = std::max(0, ignoreDef - defender->Abil().m_nIgnoreDefDec);
  return combat::Draw10000() < ignore;
}

std::int64_t RollDefence(TBaseObject* defender, TBaseObject* attacker, std::int64_t nMin, std::int64_t nMax,
                         std::int32_t acRate) {
  const TGameConfig& cfg = combat::Cfg();
  const bool live = combat::Live(attacker);
  const std::int32_t luck = live ? attacker->Abil().m_nLuck : 0;
  auto randomRoll = [&] {
    const std::int64_t range = nMax - nMin + 1;
    return range < 1 ? nMin : nMin + SpreadDraw(range);
  };
  std::int64_t armour;
  if (luck < cfg.nMaxLuckValue || combat::IsPlayerRace(defender)) {
    armour = randomRoll();
  } else if (cfg.nLuckToDefence == 1) {
    armour = nMax;
  } else if (cfg.nLuckToDefence == 2) {
    armour = nMin;
  } else {
    armour = randomRoll();
  }
  const std::int64_t penetrate = live ? attacker->Abil().m_nPenetrate : 0;
  return std::max<std::int64_t>(
      0, armour - penetrate - combat::Round(static_cast<double>(armour) / 100 * static_cast<double>(acRate)));
}

std::int64_t RunValueLabel(TBaseObject* runner, const char* label, const std::vector<std::string>& args,
                           std::int64_t value) {
  IPlayerCore* p = runner ? runner->PlayerCore() : nullptr;
  if (p == nullptr) return value;
  runner->m_nNpcdamage = value;
  const std::int64_t r = p->FuncNpcCallResult(label, args, value);
  return p->IsLuaQF() ? r : runner->m_nNpcdamage;
}

bool NoCriticalSkill(std::int32_t nSkillID) {
  const std::string list = "#" + combat::Cfg().sNoBJSkillID + "#";
  return list.find("#" + std::to_string(nSkillID) + "#") != std::string::npos;
}

void ReboundToAttacker(TBaseObject* defender, TBaseObject* attacker, std::int64_t hurt, std::int32_t nSkillID,
                       bool withScript) {
  if (hurt <= 0 || !combat::Live(attacker)) return;
  const TObjNodeInfor defIdent = defender->FStru;
  // The attacker's part, on its own thread: it absorbs, takes the hurt and
  // shows it; the defender becomes its last hitter.
  auto take = [defIdent](TBaseObject* a, std::int64_t h, bool absorbHere) {
    TBaseObject* d = CretFromIdent(defIdent);
    if (!combat::Live(d)) d = nullptr;
    if (absorbHere) {
      const std::int32_t abs = a->Abil().m_nAbosrbDamage;
      if (abs > 0) {
        const std::int64_t kept = std::max<std::int64_t>(1, combat::Round(static_cast<double>(h) * (10000 - abs) / 10000));
        const std::int64_t diff = h - kept;
        h = kept;
        if (diff > 0 && d) d->RunOnOwnerThread([diff](TBaseObject* dd) { dd->HealthSpellChanged(kAbsorbNotice, diff, 1); });
      }
    }
    if (d) a->SetLastHiter(d);
    a->DamageHealth(h, d);
    a->Msg().SendRefMsg(RM_HEALTHSPELLCHANGED, 1, 1, h, 0, "");
  };
  if (attacker->IsOnOwnerThread()) {
    // Same thread: absorb, then the defender's script, then the blow.
    const std::int32_t abs = attacker->Abil().m_nAbosrbDamage;
    if (abs > 0) {
      const std::int64_t kept = std::max<std::int64_t>(1, combat::Round(static_cast<double>(hurt) * (10000 - abs) / 10000));
      if (hurt - kept > 0) defender->HealthSpellChanged(kAbsorbNotice, hurt - kept, 1);
      hurt = kept;
    }
    if (withScript && defender->IsPlayerCharacter())
      hurt = RunValueLabel(defender, "@ReboundHurt",
                           {attacker->m_sUserID, std::to_string(hurt), std::to_string(nSkillID)}, hurt);
    take(attacker, hurt, false);
    return;
  }
  // Another thread: the defender's script sees the hurt before absorption;
  // the attacker absorbs and takes it on its own thread.
  if (withScript && defender->IsPlayerCharacter())
    hurt = RunValueLabel(defender, "@ReboundHurt",
                         {attacker->m_sUserID, std::to_string(hurt), std::to_string(nSkillID)}, hurt);
  attacker->RunOnOwnerThread([take, hurt](TBaseObject* a) { take(a, hurt, true); });
}

std::int64_t PlayerVsPlayer(TBaseObject* d, TBaseObject* a, std::int64_t damage, std::int64_t& classRate) {
  classRate = 0;
  if (!combat::Live(a)) return damage;
  if (combat::IsPlayerRace(a) && combat::IsPlayerRace(d)) {
    const MyAbil& aa = a->Abil();
    const MyAbil& da = d->Abil();
    std::int64_t add = 0, dec = 0;
    if (aa.m_nPKDamageAddPercent > 0) add = combat::Round(static_cast<double>(damage) * aa.m_nPKDamageAddPercent / 10000);
    if (da.m_nPKDamageDecPercent > 0) dec = combat::Round(static_cast<double>(damage) * da.m_nPKDamageDecPercent / 10000);
    if (a->m_btJob <= 2 && d->m_btJob <= 2) {
      const std::int32_t inc[3] = {aa.m_nZIncDmgRate, aa.m_nMIncDmgRate, aa.m_nDIncDmgRate};
      const std::int32_t dcr[3] = {da.m_nZDecDmgRate, da.m_nMDecDmgRate, da.m_nDDecDmgRate};
      classRate = static_cast<std::int64_t>(inc[d->m_btJob]) - dcr[a->m_btJob];
    }
    return combat::SatAdd(combat::SatAdd(damage, add - dec), aa.m_nPlayerDmg);
  }
  return damage;
}

std::int64_t BlockShare(TBaseObject* d, TBaseObject* a, std::int64_t damage) {
  const MyAbil& da = d->Abil();
  // Nothing to block in a hit that does no damage.
  if (da.m_nGeDangRate <= 0 || damage <= 0 || combat::Draw10000() >= da.m_nGeDangRate) return 0;
  if (combat::IsPlayerRace(d) && d->PlayerCore() && combat::Live(a) &&
      d->PlayerCore()->FuncNpcCallByStop("@defense", {d->m_sUserID, a->m_sUserID}))
    return 0;
  SetBothFlags(d, a, 2);
  return std::max<std::int64_t>(
      0, std::min<std::int64_t>(damage - 1, combat::Round(static_cast<double>(damage) * da.m_nGeDangPower / 10000)));
}

std::int64_t SurgeAndStealth(TBaseObject* d, TBaseObject* a, std::int64_t result) {
  const TGameConfig& cfg = combat::Cfg();
  if (combat::Live(a) && a->IsPlayerCharacter() && a->PlayerCore()->IsSpiritMode() && cfg.boSpiritMutiny &&
      cfg.nSpiritPowerRandom > 0) {
    const Tick now = GetTickCount64();
    const Tick wait = cfg.dwSpiritMutinyTime;  // milliseconds
    if (now > d->m_nSpiritCDTick && now - d->m_nSpiritCDTick > wait) {
      const double chance = 1.0 / cfg.nSpiritPowerRandom;
      if (chance * 100 > GameRandom(100)) {
        d->m_nSpiritCDTick = now + wait;
        result = combat::Round(static_cast<double>(result) * (cfg.nSpiritPowerRate / 100.0 + 1));
      }
    }
  }
  if (combat::IsPlayerRace(d) && d->m_boHideModeEX && d->m_wStatusTempTimeArr[STATE_STONE_MODE].nTime > 0 &&
      CreatureWorld().SkillCfgValue(kStealthSkill, 3, 0) == 1) {
    const std::int32_t pct = CreatureWorld().SkillCfgValue(kStealthSkill, 2, 3);
    if (pct > 0) result = combat::Round(static_cast<double>(result) * pct / 100);
  }
  return result;
}

std::int32_t ClassPercent(const TGameConfig& c, std::uint8_t att, std::uint8_t def) {
  if (att > 2 || def > 2) return 100;
  const std::int32_t table[3][3] = {{c.nWartoWar, c.nWartoWiz, c.nWartoTao},
                                    {c.nWiztoWar, c.nWiztoWiz, c.nWiztoTao},
                                    {c.nTaotoWar, c.nTaotoWiz, c.nTaotoTao}};
  return table[att][def];
}

std::int32_t CriticalRate(TBaseObject* d, TBaseObject* a) {
  const MyAbil& aa = a->Abil();
  return std::max(0, (d->CheckMon() ? aa.m_nMonBjPowerRate : 0) + aa.m_nBjPowerRate - d->Abil().m_nBjDecRate);
}

std::int64_t ApplyCritical(TBaseObject* d, TBaseObject* a, std::int64_t damage, std::int32_t bjPowerSetting,
                           std::int32_t nSkillID) {
  if (!d->m_boUnBaoJi) {
    const std::int64_t power = std::max<std::int64_t>(
        kFullPower, static_cast<std::int64_t>(bjPowerSetting) * 100 + a->Abil().m_nBjPowerPoint - d->Abil().m_nBjDecPoint);
    damage = combat::Round(static_cast<double>(damage) * static_cast<double>(power) / 10000);
  }
  if (a->IsPlayerCharacter())
    damage = RunValueLabel(a, "@CritTrigger", {d->m_sUserID, std::to_string(damage), std::to_string(nSkillID)}, damage);
  return damage;
}

std::int64_t MonsterBonus(TBaseObject* d, TBaseObject* a, std::int64_t damage) {
  if (!d->CheckMon()) return damage;
  const MyAbil& aa = a->Abil();
  damage = SatAdd(damage, aa.m_nMonDamage);
  return SatAdd(damage, combat::Round(static_cast<double>(damage) * aa.m_nMonDamagePercent / 10000));
}

std::int64_t ElementDefence(std::int64_t damage, std::int64_t level, std::int32_t kind) {
  const double v = GetCustMacValue(static_cast<std::int32_t>(level), kind);
  return level > 0 ? combat::Round(static_cast<double>(damage) / 100 * (100 - v))
                   : combat::Round(static_cast<double>(damage) / 100 * (100 + v));
}

void DamageDebugLog(TBaseObject* s, const char* tag, std::int64_t damage) {
  IPlayerCore* p = s->PlayerCore();
  if (p == nullptr || !s->CheckPlayer() || !p->IsDebugLog()) return;
  OutDebugLogF("%s %s[%s,%d,%d]%lld,%lld,%d", tag, s->m_sCharName.c_str(), s->m_sMapName.c_str(), s->m_nCurrX.Get(),
               s->m_nCurrY.Get(), static_cast<long long>(s->Abil().GetHP()), static_cast<long long>(damage),
               s->m_boDeath ? 1 : 0);
}

}  // namespace combat

// ---- the attack value ----------------------------------------------------------------

bool TBaseObject::IsMaxLuck(TBaseObject* avTargetObj) {
  return combat::Live(avTargetObj) && avTargetObj->Abil().m_nLuck >= combat::Cfg().nMaxLuckValue;
}

std::int64_t TBaseObject::GetAttackPower(std::int64_t nBasePower, std::int64_t nPower, double AddRate,
                                         std::uint8_t nMcType) {
  const TGameConfig& cfg = combat::Cfg();
  MyAbil& a = Abil();
  if (CheckMon() && m_wRaceServer != kNoMagicRace && m_nMcType != 0) {
    if (a.GetMc1() > 0) nBasePower = a.GetMc1();
    if (a.GetMc2() > 0) nPower = a.GetMc2() - a.GetMc1();
  }
  if (nPower < 0) nPower = 0;
  const std::int32_t luck = a.m_nLuck;
  std::int64_t value;
  if (luck > 0) {
    if (cfg.bNewLuckConfig) {
      std::int32_t addRate = 0;
      if (CheckNewLucky(luck, addRate)) {
        value = combat::SatAdd(nBasePower, nPower);
        if (addRate > 0) value = combat::SatAdd(value, combat::Round(static_cast<double>(addRate) * value / 100));
      } else {
        value = combat::SatAdd(nBasePower, combat::SpreadDraw(nPower));
      }
    } else if (luck < cfg.nMaxLuckValue && GameRandom(cfg.nMaxLuckValue - luck + 1) != 0) {
      value = combat::SatAdd(nBasePower, combat::SpreadDraw(nPower));
    } else {
      value = combat::SatAdd(nBasePower, nPower);
    }
  } else {
    value = combat::SatAdd(nBasePower, combat::SpreadDraw(nPower));
    if (luck < 0) {
      const std::int32_t d = -luck;
      // Luck below -10 always gives the base.
      if (d >= 10 || GameRandom(10 - d) == 0) value = nBasePower;
    }
  }
  if (m_wRaceServer == 0) {
    const std::int32_t powerRate = m_Player ? m_Player->PowerRate() : 100;
    value = combat::Round(static_cast<double>(value) * (static_cast<double>(powerRate) * 100 + a.m_nBasePowerRate) / 10000);
    if (m_boPowerItem) value = combat::Round(static_cast<double>(value) * a.m_rPowerItem);
    if (!cfg.boNoMacAndAc) value = combat::SatAdd(value, GetMacAckAbilDamage(this, nMcType));
  }
  return combat::Round(static_cast<double>(value) * AddRate);
}

// ---- the damage of one physical hit ---------------------------------------------------

std::int64_t TBaseObject::GetHitStruckDamage(TBaseObject* Target, std::int64_t nDamage, std::int64_t& Attack,
                                             std::int64_t& nGeDang, std::int32_t nSkillID) {
  const TGameConfig& cfg = combat::Cfg();
  TBaseObject* A = combat::Live(Target) ? Target : nullptr;
  MyAbil& da = Abil();
  m_nAttackFlag = 0;
  if (A) A->m_nAttackFlag = 0;
  Attack = 0;
  nGeDang = 0;
  bool death = false, special = false, fullBreak = false;
  combat::DamageDebugLog(this, ">>GetHitStruckDamage1", nDamage);
  if (m_Buff) m_Buff->ActiveNextBuff(2, A);
  if (A && A->m_Buff) A->m_Buff->ActiveNextBuff(1, this);
  if (A && combat::PlayerOrHero(A) && A->PlayerCore() && nDamage > 0 && nSkillID > 0)
    nDamage = combat::SatAdd(nDamage, A->PlayerCore()->GetUserMagicPower(nSkillID, 0, nDamage));
  if (nSkillID > 0 && combat::IsPlayerRace(this) && m_Player)
    nDamage = std::max<std::int64_t>(1, nDamage - m_Player->GetUserMagicPower(nSkillID, 1, nDamage));
  const combat::TShieldBreak rule = combat::ShieldBreakRule(this, nSkillID);

  if (A) {
    const MyAbil& aa = A->Abil();
    if (aa.m_nDeathHitPercent > 0) {
      const std::int32_t chance = std::max(0, aa.m_nDeathHitPercent - da.m_nDeathHitDecPercent);
      if (combat::Draw10000() < chance) {
        nDamage = combat::SatAdd(combat::SatMul(nDamage, 3), aa.m_nDeathHitValue);
        death = true;
        Attack = 3;
        SetBothFlags(this, A, 1);
      }
    }
    if (aa.m_190HuixinRate > 0 && combat::Draw10000() < aa.m_190HuixinRate) {
      special = true;
      if (!(combat::Draw10000() < da.m_nHighAttackResistProb)) {
        nDamage = combat::SatAdd(combat::Round(static_cast<double>(nDamage) * aa.m_191HuixinMod / 10000), aa.m_192HuixinFixed);
        Attack = 2;
        SetBothFlags(this, A, 1);
      }
    }
    if (!special && aa.m_nHighAttack > 0 && combat::Draw10000() < aa.m_nHighAttack) {
      special = true;
      if (!(combat::Draw10000() < da.m_nHighAttackResistProb)) {
        nDamage = combat::SatMul(nDamage, 2);
        Attack = 2;
        SetBothFlags(this, A, 1);
      }
    }
    const std::int32_t chance = combat::CriticalRate(this, A);
    if (!death && chance > 0 && combat::Draw10000() < chance && !combat::NoCriticalSkill(nSkillID)) {
      nDamage = combat::ApplyCritical(this, A, nDamage, cfg.nPhyBjPower, nSkillID);
      Attack = 1;
      SetBothFlags(this, A, 1);
    }
    nDamage = combat::MonsterBonus(this, A, nDamage);
    // Element defence against a monster's element (a non-player defender
    // reads the monster table).
    if (A->CheckMon() && A->m_nMcType != 0 && A->m_nMcType <= 7)
      nDamage = combat::ElementDefence(nDamage, da.m_MacDefAbil[A->m_nMcType - 1], combat::IsPlayerRace(this) ? 0 : 1);
    if (combat::IsPlayerRace(A) && combat::IsPlayerRace(this))
      nDamage = combat::SatMul(nDamage, combat::ClassPercent(cfg, A->m_btJob, m_btJob)) / 100;
  }
  if (!m_boNoAC && !combat::IgnoresDefence(this, A))
    nDamage = std::max<std::int64_t>(0, nDamage - combat::RollDefence(this, A, da.GetAc1(), da.GetAc2(), rule.acRate));
  if (nSkillID == kPierceSkill) {
    m_boNoAC = false;
    fullBreak = m_boBreakShield;
  }
  if (A) {
    if (da.m_nReboundHurt > 0 && GameRandom(combat::ReboundDraw()) == 0) {
      const std::int64_t hurt =
          combat::Round(static_cast<double>(nDamage) * (static_cast<double>(da.m_nReboundHurt) + cfg.nFTValue) / 10000);
      combat::ReboundToAttacker(this, A, hurt, nSkillID, true);
    }
    if (m_MagicState.boThrunderThonsState) CreatureWorld().ClacThrunderThornsDmg(this, A);
    if (m_MagicState.boFlowTranWoodState)
      combat::ReboundToAttacker(this, A, CreatureWorld().ClacFlowerTranWoodDmg(this, A, nDamage), nSkillID, false);
  }
  if (nDamage > 0) {
    if (m_btLifeAttrib == 1 && A) nDamage = combat::SatAdd(nDamage, A->m_AddAbil.btUndead);
    if (m_boAbilMagBubbleDefence) {
      if (fullBreak) {
        CreatureWorld().DamageBubbleDefence(this, nDamage);
      } else {
        nDamage = combat::ShieldAbsorb(this, nDamage, rule);
      }
    }
    const std::int32_t decHS = A ? A->Abil().m_nDecHS : 0;
    if (GameRandom(10000) + 1 > decHS) nDamage = CreatureWorld().RingMagicProtect(this, A, nDamage);
  }
  combat::DamageDebugLog(this, ">>GetHitStruckDamage2", nDamage);
  std::int64_t classRate = 0;
  nDamage = combat::PlayerVsPlayer(this, A, nDamage, classRate);
  if (A && !combat::IsPlayerRace(A) && combat::IsPlayerRace(this) && A->Abil().m_nPlayerDmg > 0)
    nDamage = combat::SatAdd(nDamage, A->Abil().m_nPlayerDmg);
  if (nSkillID == kPierceSkill) m_boBreakShield = false;
  const std::int64_t attackRate = A ? A->Abil().m_nAttAddRate : 0;
  nGeDang = combat::BlockShare(this, A, nDamage);
  std::int64_t result = nDamage + combat::Round(static_cast<double>(nDamage) * (attackRate - da.m_nDecHitRate) / 10000) +
                        combat::Round(static_cast<double>(nDamage) * classRate / 10000) - nGeDang;
  if (combat::IsPlayerRace(this) && da.m_nDecMonDamage > 0 && A && !combat::IsPlayerRace(A))
    result -= combat::Round(static_cast<double>(result) * da.m_nDecMonDamage / 10000);
  result = combat::SurgeAndStealth(this, A, result);
  if (result < 0) result = 0;
  if (result > 0 && IsPlayerCharacter()) m_Player->FuncNpcCall("@hpchange");
  combat::DamageDebugLog(this, ">>GetHitStruckDamage3", result);
  return result;
}

}  // namespace quarn
