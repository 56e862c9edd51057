// How a computed hit lands: StruckDamage (poison amplifiers, item wear,
// damage hooks, last hitter, own absorption, then the health loss, then
// what the hit gives back to the hitter) and DamageHealth, the one place
// where HP goes down (fight flag, pet hooks, absorption pool, caps, the mana
// shield, the death-saving ring and the lethal-blow protection).
//
// What a hit does to a hitter of another world thread (leech, drains) is
// posted to that thread and applied there once the hitter still lives.
#include <algorithm>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/PassTick.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CombatSteps.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {


namespace {

constexpr std::uint64_t kNoDamageAction = 0x80;  // buffs that take no damage at all
constexpr std::size_t kShieldMode = 18, kHpDrainMode = 19, kMpDrainMode = 20;
constexpr std::int32_t kDeathRingBuff = 100;
constexpr Tick kKilledProtectMs = 10000;
constexpr double kShieldCostRate = 1.5;
constexpr std::int32_t kYYRingSkill = 122;  // its setting 9 at level 4 keeps MP on a ring break
constexpr std::uint8_t kAbsorbEffect = 26, kLeechEffect = 24;
constexpr std::uint8_t kLeechAttackEff = 4, kShieldAttackEff = 10;

// True when the creature, or its master, is a player or a hero; StruckDamage runs the damage hooks
// only for these.
bool OwnedByPlayerSide(const TBaseObject* o) {
  return combat::Live(o) && (combat::PlayerOrHero(o) || (combat::Live(o->m_Master) && combat::PlayerOrHero(o->m_Master)));
}

// Skill ids after which StruckDamage calls MakePosionVal on a struck creature that survives.
bool CarriesPoison(std::int32_t nSkillID) {
  switch (nSkillID) {
    case 0: case 12: case 25: case 26: case 34: case 35: case 103: return true;
    default: return false;
  }
}

// The leech and the two drain states, applied on the hitter's own thread.
void GiveBackToHitter(TBaseObject* h, std::int64_t damage, bool struckIsPlayer, bool struckUnSuck,
                      std::int32_t struckSuckDec) {
  MyAbil& ha = h->Abil();
  // Leech rates count in ten-thousandths of the damage. The second rate adds only when the struck
  // one is no player, and the struck one's reduction is then taken off, down to 0: 300 + 200 - 100
  // = 400, so 5000 damage gives 200.
  if (!h->m_boDeath && !struckUnSuck && (ha.m_SuckHpRate > 0 || ha.m_nMobSuckHpRate > 0)) {
    std::int64_t rate = ha.m_SuckHpRate;
    if (ha.m_nMobSuckHpRate > 0 && !struckIsPlayer) rate += ha.m_nMobSuckHpRate;
    rate = std::max<std::int64_t>(0, rate - struckSuckDec);
    const std::int64_t amount = combat::Round(static_cast<double>(damage) * rate / 10000);
    if (h->IsPlayerCharacter()) {
      // The amount shown here is the full leech, before the cap below; the separate effect is sent
      // only when MergeShowAddHP does not take the amount.
      if (!h->PlayerCore()->MergeShowAddHP(amount)) h->SendAttackEff(kLeechAttackEff, h->m_sUserID, amount);
    }
    // Only missing health is filled, and HP already above the maximum is not lowered.
    const std::int64_t gain = std::max<std::int64_t>(0, std::min(amount, ha.GetMaxHP() - ha.GetHP()));
    ha.SetHp(ha.GetHP() + gain);
    h->HealthSpellChanged(kLeechEffect, gain, 1);
  }
  bool changed = false;
  // nRate is a chance in percent and nParam a share in ten-thousandths: 1000 with 800 damage adds
  // 80 HP to the hitter, up to his maximum. The MP state below works alike, with a roll of its
  // own.
  const TChangeMode& hp = h->m_wStatusArrValue3[kHpDrainMode];
  if (hp.nTime > 0 && GameRandom(100) < hp.nRate) {
    ha.SetHp(std::min(ha.GetMaxHP(), combat::Round(static_cast<double>(ha.GetHP()) +
                                           static_cast<double>(damage) * hp.nParam / 10000)));
    changed = true;
  }
  const TChangeMode& mp = h->m_wStatusArrValue3[kMpDrainMode];
  if (mp.nTime > 0 && GameRandom(100) < mp.nRate) {
    ha.SetMp(std::min(ha.GetMaxMP(), combat::Round(static_cast<double>(ha.GetMP()) +
                                           static_cast<double>(damage) * mp.nParam / 10000)));
    changed = true;
  }
  if (changed) h->m_UpdateHPMP = true;
}

}  // namespace

// nDamage is both input and result: each step changes it in place, and after DamageHealth it holds
// what the hit came to, which the steps after it use. A hit of zero or less does nothing.
void TBaseObject::StruckDamage(std::int64_t& nDamage, TBaseObject* Hiter, bool AChange, std::int32_t nSkillID) {
  if (nDamage <= 0) return;
  const bool hiterLive = combat::Live(Hiter);
  if (hiterLive) {
    m_TempMonUserid = Hiter->FStru.ToAnsiString();
    m_TempMonidx = Hiter->m_nIdx;
    Hiter->m_TempMonUserid = FStru.ToAnsiString();
    Hiter->m_TempMonidx = m_nIdx;
  }
  if (AChange) {
    // With a poison value of 20, 100 damage becomes 120; an extra of 100 thousandths then makes it
    // 132. The purple poison scales that result by its configured percentage, so 150 gives 198.
    if (GetNewPosionTime(POISON_DAMAGEARMOR) > 0) {
      nDamage = combat::SatAdd(nDamage, combat::Round(static_cast<double>(GetNewPosionVal(POISON_DAMAGEARMOR)) *
                                              static_cast<double>(nDamage) / 100));
      if (m_nRedPoisonAddDam > 0)
        nDamage = combat::SatAdd(nDamage, combat::Round(static_cast<double>(nDamage) * m_nRedPoisonAddDam / 1000));
    }
    if (GetNewPosionTime(POISON_PURPLE) > 0)
      nDamage = combat::Round(static_cast<double>(nDamage) * combat::Cfg().nDeathEyePoisonPower / 100);
  }
  // Scaling can round a small hit down to 0; such a hit wears no items, calls no hooks and sets no
  // last hitter.
  if (nDamage <= 0) return;
  if (IsPlayerCharacter()) m_Player->DoDamageItems();
  // Each hook returns the new damage, and the struck side's hook gets what the attacking side's
  // hook made of it. kNoHookSkill passes both by.
  if (nSkillID != combat::kNoHookSkill) {
    if (OwnedByPlayerSide(Hiter)) nDamage = AttackDamageFuncNpcCall(nDamage, Hiter, nSkillID);
    if (OwnedByPlayerSide(this)) nDamage = StruckDamageFuncNpcCall(nDamage, Hiter, nSkillID);
  }
  // Must come before DamageHealth, which takes the hitter from m_LastHiter and not from its own
  // parameter.
  if (hiterLive && !Hiter->m_boGhost) SetLastHiter(Hiter);
  // DamageHealth reads this flag to take the damage from MP as well, and then clears it.
  if (nSkillID == 45 || nSkillID == 62 || nSkillID == 64 || nSkillID == 65) m_boDragonFireSkill = true;
  const std::int32_t absorb = Abil().m_nAbosrbDamage;
  if (absorb > 0) {
    // The absorption rate is in ten-thousandths: 2500 turns 400 into 300 and shows 100 as
    // absorbed. At least 1 point stays, even at a rate of 10000.
    const std::int64_t kept =
        std::max<std::int64_t>(1, combat::Round(static_cast<double>(nDamage) * (10000 - absorb) / 10000));
    if (nDamage - kept > 0) HealthSpellChanged(kAbsorbEffect, nDamage - kept, 1);
    nDamage = kept;
  }
  DamageHealth(nDamage, Hiter);
  if (Abil().GetHP() > 0 && hiterLive && Hiter != this && CarriesPoison(nSkillID))
    CreatureWorld().MakePosionVal(Hiter, this, nDamage, nSkillID);
  if (hiterLive) {
    // The values are copied because the posted call may run later on another thread, where this
    // creature must not be read. The damage is the one left by DamageHealth, so the leech does not
    // count what a mana shield paid.
    const std::int64_t damage = nDamage;
    const bool isPlayer = CheckPlayer();
    const bool unSuck = m_boUnSuckHp;
    const std::int32_t suckDec = Abil().m_SuckHpDecRate;
    Hiter->PostToOwner([damage, isPlayer, unSuck, suckDec](TBaseObject* h) {
      GiveBackToHitter(h, damage, isPlayer, unSuck, suckDec);
    });
  }
  CreatureWorld().ClacCurseDoll(this, hiterLive ? Hiter : nullptr, nDamage);
  FLastOnDamageTick = PassNow();
}

// Takes nDamage from the health, or restores health when it is negative, and writes back the
// amount that counted. The steps run in a fixed order: absorption pool, cap, mana shield, then HP
// with the rescues from death.
void TBaseObject::DamageHealth(std::int64_t& nDamage, TBaseObject* Hiter) {
  (void)Hiter;
  // Leaves before the fight flag is set, so a hit under such a buff does not start a fight, and
  // the caller sees 0 damage.
  if (m_Buff && (m_Buff->m_nDisAction & kNoDamageAction) != 0) {
    nDamage = 0;
    return;
  }
  const TGameConfig& cfg = combat::Cfg();
  MyAbil& a = Abil();
  const Tick now = PassNow();
  if (IsPlayerCharacter() && cfg.nKuafuServer == 1) {
    uMsg->SendMsg(this, MS_KUAFU_FIGHTFLAG, 0, 0, 0, 0, "");
  } else {
    m_boFightFlag = true;
    m_FightTick.nTime = static_cast<std::int64_t>(now);
  }
  // The hitter is whoever SetLastHiter stored last; a caller that wants its own hitter to count
  // must set him first.
  TBaseObject* hiter = m_LastHiter;
  const bool hiterLive = combat::Live(hiter);
  if (nDamage > 0 && combat::Live(m_Master) && m_Master->IsPlayerCharacter() && hiterLive && SameThreadAs(hiter) &&
      hiter->IsPlayerCharacter()) {
    // The master's label on his world thread, then the hitter's on his (at
    // once, in this order, when both are this one).
    const std::string hiterName = hiter->m_sCharName;
    // The name and the ident are copied for use on the master's thread. There the hitter is looked
    // up again by ident, since he may be gone by then.
    const TObjNodeInfor hiterIdent = hiter->FStru;
    m_Master->RunOnOwnerThread([hiterName, hiterIdent](TBaseObject* m) {
      m->PlayerCore()->SetDarlingpetName(hiterName);
      m->PlayerCore()->FuncNpcCall("@SlaveDamage");
      TBaseObject* h = CretFromIdent(hiterIdent);
      if (!ValidCret(h)) return;
      h->RunOnOwnerThread([masterName = m->m_sCharName](TBaseObject* hh) {
        hh->PlayerCore()->SetDarlingpetName(masterName);
        hh->PlayerCore()->FuncNpcCall("@HitSlave");
      });
    });
  }
  const bool shieldState = m_wStatusArrValue3[kShieldMode].nTime > 0 || m_nBlueBloodTick > 0;
  if (IsPlayerCharacter()) {
    m_Player->BreakJumpOnDamage();
    TSuckDamageRec* rec = m_Player->SuckDamageRec();
    // btRate100 is the chance in percent, wBiLi1000 the share in thousandths and nCount the points
    // left in the pool. With 500 damage and a share of 300, 150 would be absorbed; a pool of 100
    // gives only 100, is emptied, and 400 damage goes on.
    if (rec && rec->nCount > 0 && GameRandom(100) < rec->btRate100) {
      std::int64_t share = combat::Round(static_cast<double>(nDamage) * rec->wBiLi1000 / 1000);
      if (share > 0) {
        if (share >= rec->nCount) {
          share = rec->nCount;
          rec->nCount = 0;
        } else {
          rec->nCount -= static_cast<std::int32_t>(share);
        }
        m_Player->FuncNpcCallArgs("@DamageAbsorption", {m_sUserID});
        nDamage = std::max<std::int64_t>(0, nDamage - share);
      }
    }
  }
  // A positive m_nMonMP is the most that one hit can take; 0 or less sets no limit.
  if (m_nMonMP > 0) nDamage = std::min<std::int64_t>(nDamage, m_nMonMP);
  combat::DamageDebugLog(this, ">>DamageHealth1", nDamage);
  // Either the shield itself or one of the two timed states is enough, but it needs MP left, and a
  // last hitter with m_boUnMagicShield goes through it.
  if ((!hiterLive || !hiter->m_boUnMagicShield) && (m_boMagicShield || shieldState) && nDamage > 0 &&
      a.GetMP() > 0) {
    // MP is read in full (64 bits): a large MP pool pays in full.
    std::int64_t cost = combat::Round(static_cast<double>(nDamage) * kShieldCostRate);
    std::int64_t paid;
    // Each point of damage costs 1.5 MP. 100 damage costs 150: with 200 MP all of it is paid and
    // no damage is left; with 60 MP the unpaid 90 turn back into 60 damage.
    if (a.GetMP() < cost) {
      paid = a.GetMP();
      cost -= a.GetMP();
      a.SetMp(0);
    } else {
      paid = cost;
      a.SetMp(a.GetMP() - cost);
      cost = 0;
    }
    nDamage = combat::Round(static_cast<double>(cost) / kShieldCostRate);
    if (IsPlayerCharacter()) {
      m_Player->HpMpChange();
      if (m_boMagicShield) {
        SendAttackEff(kShieldAttackEff, m_sUserID, paid);
        // Shown to the hitter (or his owner) on his own world thread; the
        // owner of a hitter of another thread is not looked up.
        TBaseObject* shown = nullptr;
        if (hiterLive && hiter->IsPlayerCharacter())
          shown = hiter;
        else if (hiterLive && SameThreadAs(hiter) && combat::Live(hiter->m_Master) && hiter->m_Master->IsPlayerCharacter())
          shown = hiter->m_Master;
        if (shown)
          shown->RunOnOwnerThread(
              [id = m_sUserID, paid](TBaseObject* o) { o->SendAttackEff(kShieldAttackEff, id, paid); });
      }
    }
  }
  // From here a hit either leaves HP above 0 or is lethal. A lethal one tries the ring first, then
  // the protection for players, and otherwise sets HP to 0.
  if (nDamage > 0) {
    if (a.GetHP() - nDamage > 0) {
      a.SetHp(a.GetHP() - nDamage);
    } else if (m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime > 0) {
      // The state is ended first, so it saves only once. With bYYbreakProc the script hook alone
      // decides what follows and HP is not changed here; otherwise nValue is the percentage of
      // maximum HP given back, and nCusParam1 that of MP unless the skill setting keeps MP as it
      // is.
      TStatusTempInfo& ring = m_wStatusTempTimeArr[TEMP_STATE_YYRING];
      ring.nTime = 0;
      if (m_Buff) m_Buff->DelBuff(kDeathRingBuff);
      if (cfg.bYYbreakProc) {
        if (combat::PlayerOrHero(this) && m_Player) m_Player->FuncNpcCall("@OnYYBreak");
      } else {
        a.SetHp(combat::Round(static_cast<double>(a.GetMaxHP()) / 100 * static_cast<double>(ring.nValue)));
        if (CreatureWorld().SkillCfgValue(kYYRingSkill, 9, 4) == 0)
          a.SetMp(combat::Round(static_cast<double>(a.GetMaxMP()) / 100 * ring.nCusParam1));
      }
    } else if (IsPlayerCharacter() && (cfg.boPkMiao || m_btKilledProtect > 0)) {
      // The creature's own percentage goes before the configured one.
      const std::int64_t percent = m_btKilledProtect > 0 ? m_btKilledProtect : cfg.btPkMiaoRate;
      const std::int64_t maxHp = a.GetMaxHP();
      std::int64_t hp = 0;
      // Only a player with at least 99% of his health is saved, and not again within 10 seconds.
      // With 1000 of 1000 HP and 90 percent, a lethal hit leaves 100; the next lethal one finds
      // him below 990 and kills. In every case not saved, hp stays 0.
      if (a.GetHP() >= combat::Round(static_cast<double>(maxHp) * 0.99)) {
        const std::int64_t floor =
            std::max<std::int64_t>(1, maxHp - combat::Round(static_cast<double>(maxHp) * percent / 100));
        if (a.GetHP() > floor && m_nKilledTikc < now) {
          m_nKilledTikc = now + kKilledProtectMs;
          hp = floor;
        }
      }
      a.SetHp(hp);
    } else {
      a.SetHp(0);
    }
    if (m_boDragonFireSkill) {
      a.SetMp(std::max<std::int64_t>(0, a.GetMP() - nDamage));
      m_boDragonFireSkill = false;
    }
  } else {
    // Healing stops at the maximum: 950 of 1000 HP with -80 gives 50, and nDamage comes back as
    // +50. A hit fully paid by the shield also ends here and adds nothing.
    const std::int64_t amount =
        combat::SatAdd(a.GetHP(), -nDamage) >= a.GetMaxHP() ? a.GetMaxHP() - a.GetHP() : -nDamage;
    a.SetHp(a.GetHP() + amount);
    nDamage = amount;
  }
  combat::DamageDebugLog(this, ">>DamageHealth2", nDamage);
  // Sent after all changes, so that the message carries the final HP and MP.
  if (cfg.nKuafuServer == 1 && IsPlayerCharacter() && !CheckPlayMon()) {
    const std::string json = StrFormat("{\"Hp\":%lld,\"Mp\":%lld,\"MaxHp\":%lld,\"MaxMp\":%lld}",
                                       static_cast<long long>(a.GetHP()), static_cast<long long>(a.GetMP()),
                                       static_cast<long long>(a.GetMaxHP()), static_cast<long long>(a.GetMaxMP()));
    uMsg->SendMsg(this, MG_KUAFU_HPMP, 0, 0, 0, 0, json);
  }
}

}  // namespace quarn
