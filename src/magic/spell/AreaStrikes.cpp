// Spells that strike every creature in a square at once: the group
// lightning, the god lightning, the ground stomp, the meteor shower, the
// hurricane, the lion's roar (paralysis) and the group poisoning. They
// queue the hits; the struck creatures' queues apply them.
#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"

namespace quarn {

using namespace spell;

namespace {

constexpr std::int32_t kGroupLightDelayMs = 300;
// Longer than the hit delay, so the closing flash on the aimed cell is due 100 ms after the hits.
constexpr std::int32_t kGroupLightEndDelayMs = 400;
constexpr std::int32_t kGroupLightEffect = 56;
constexpr std::int32_t kDeDingDelayMs = 200;
constexpr std::int32_t kDeDingEffect = 1010;
// Each struck creature gets two hits, one at each delay.
constexpr std::int32_t kMeteorDelay1Ms = 800, kMeteorDelay2Ms = 1100;
constexpr std::int32_t kGodLightDelayMs = 100;
constexpr std::int32_t kGroupPoisonDelayMs = 300;
constexpr std::int32_t kStrikeSize = 2;

// The square of a skill whose range grows with its level.
std::int32_t LevelRange(const TUserMagic* um) {
  // Level 0 asks with 1, so it passes the same value as level 1.
  return um->MagicInfo->GetActRange(um->btLevel == 0 ? 1 : um->btLevel);
}

// The caster shows that the creature parried the spell.
void ShowParry(TBaseObject* caster, TBaseObject* t) { caster->SendAttackEff(3, t->m_sUserID, 0); }

// A MagicParry of 3 parries on rolls 0, 1 and 2 of 10; 0 parries none, and 10 or more parries each
// roll.
bool Parries(TBaseObject* t) { return GameRandom(10) < t->Abil().MagicParry(10); }

// Live comes first because the tests after it dereference o.
bool Strikable(TBaseObject* caster, TBaseObject* o) {
  return Live(o) && !o->m_boDeath && !o->m_boGhost && o != caster && caster->IsProperTarget(o);
}

}  // namespace

// Creatures that parry only flash; the others get a hit with its own power roll. The result turns
// true only when a monster is hit, so a cast that strikes players alone returns false.
bool TMagicManager::MagGroupLightening(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                       TBaseObject* /*TargeTBaseObject*/, bool& boSpellFire, double leup) {
  // Cleared before the readiness test, so the caller reads false on a refused cast too.
  boSpellFire = false;
  if (!CastReady(C, um)) return false;
  return Guard("MagGroupLightening", false, [&] {
    bool result = false;
    std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, LevelRange(um));
    TRingPool pool(*this, C, um);
    TDelayMsgRun hits(C->Msg());  // the hits go to the worker together
    TRefMsgRun shown(C->Msg());   // and the flashes to the viewers' queues
    shown.Reserve(list.size());
    for (TBaseObject* o : list) {
      if (!Strikable(C, o)) continue;
      if (Parries(o)) {
        shown.Post();  // the flashes before it keep their place ahead of the parry
        ShowParry(C, o);
      } else {
        // Rolled inside the loop, so two creatures struck by one cast can take different power.
        const std::int64_t power = UndeadBoost(o, MagicAttackRoll(C, um, leup));
        hits.Add(C, RM_DELAYMAGIC, power, CellOf(o), kStrikeSize, CretArg(o), "", kGroupLightDelayMs,
                 C->m_btCurrSkillId);
        // Hits on players are queued as well, but they neither set the result nor enter the ring
        // pool.
        if (IsMonsterRace(o)) {
          result = true;
          pool.Add(o, power);
        }
      }
      // The creature on the aimed cell is left out because the delayed message after the loop puts
      // a flash there; without this test that cell would flash twice.
      if (o->m_nCurrX != nTargetX || o->m_nCurrY != nTargetY)
        shown.Add(RM_10205, 0, o->m_nCurrX, o->m_nCurrY, kGroupLightEffect, "");
    }
    hits.Post();
    shown.Post();
    pool.Finish();
    C->Msg().SendDelayMsg(C, RM_10205, 0, nTargetX, nTargetY, kGroupLightEffect, "", kGroupLightEndDelayMs, 0);
    return result;
  });
}

// The strike weakens with distance from the aimed cell. With the custom setting at 1, range, power
// and falloff come from the settings; otherwise the caller's nRage and nPower are used with a
// fixed falloff of a fifth per cell.
bool TMagicManager::MagGodLightening(TBaseObject* C, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                                     std::int32_t nRage, TUserMagic* um) {
  if (!CastReady(C, um)) return false;
  return Guard("MagGodLightening", false, [&] {
    const std::int32_t L = um->btLevel;
    const bool custom = S(SKILL_GODLIGHTENING, 9, 0) == 1;
    std::int64_t range = nRage;
    if (custom) {
      range = S(SKILL_GODLIGHTENING, 2, L);
      nPower = AddPercent(nPower, S(SKILL_GODLIGHTENING, 1, L));
    }
    bool result = false;
    std::vector<TBaseObject*> list = ListAround(C, nX, nY, range);
    TRingPool pool(*this, C, um);
    for (TBaseObject* o : list) {
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      const std::int32_t d = Chebyshev(o->m_nCurrX, o->m_nCurrY, nX, nY);
      // Set before the strike is worked out, so a proper target in range counts even when distance
      // reduces its strike to 0.
      result = true;
      std::int64_t strike = 0;
      if (custom) {
        std::int64_t p = nPower;
        // Starts from nPower for each creature, so one creature's bonus does not carry over to the
        // next. Players keep the plain power.
        if (!IsPlayerRace(o)) p = AddPercent(nPower, S(SKILL_GODLIGHTENING, 9, o->IsUndead() ? 2 : 1));
        const std::int64_t f = static_cast<std::int64_t>(S(SKILL_GODLIGHTENING, 3, L)) * d;
        // f is the percent lost. With 30 per cell and p = 200, distance 2 gives f = 60 and a
        // strike of 80; distance 4 gives f = 120, which would turn negative and so becomes 0.
        strike = f > 100 ? 0 : combat::SatMul(p, 100 - f) / 100;
      } else {
        // Power 100 strikes for 100 at distance 0, 60 at distance 2 and 0 at distance 5.
        strike = combat::Round(static_cast<double>(nPower) / 5.0 * (5 - d));
      }
      if (strike <= 0) continue;
      C->SetTargetCreat(o);
      // Sends the aimed cell, where the other delayed hits here send the creature's own cell.
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, strike, Cell(nX, nY), kStrikeSize, CretArg(o), "",
                            static_cast<std::uint32_t>(HitDelayOf(C, o, um->MagicInfo, kGodLightDelayMs)),
                            um->wMagIdx);
      pool.Add(o, strike);
    }
    pool.Finish();
    return result;
  });
}

// Works out hit or miss and the target's damage at cast time, then queues what is left. A monster
// that is a proper target makes the result true even if the blow misses.
bool TMagicManager::MagGroupDeDing(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                   TBaseObject* /*TargeTBaseObject*/, double leup) {
  if (!CastReady(C, um)) return false;
  return Guard("MagGroupDeDing", false, [&] {
    TRingPool pool(*this, C, um);
    std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, LevelRange(um));
    const bool allowPK = combat::Cfg().bDeDingAllowPK;
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Live(o) || o->m_boDeath || o->m_boGhost || o == C) continue;
      // Skipping here also suppresses the effect at the end of the loop for players.
      if (IsPlayerRace(o) && !allowPK) continue;
      if (C->IsProperTarget(o)) {
        std::int64_t power = 0;
        // A power formula takes precedence; the DC roll runs only when there is none.
        if (!GetFMPower(C, um, power, leup)) {
          const MyAbil& a = C->Abil();
          power = C->GetAttackPower(a.GetDc1(), a.GetDc2() - a.GetDc1(), leup, McType(um));
        }
        // Speed 15 against hit 10 misses on rolls 10 to 14. A miss sets the power to 0, so the
        // damage step and the queueing are both passed over.
        if (GameRandom(o->Abil().m_btSpeedPoint) >= C->Abil().m_btHitPoint) power = 0;
        if (power > 0) {
          std::int64_t critical = 0, block = 0;
          power = o->GetHitStruckDamage(C, power, critical, block, C->m_btCurrSkillId);
        }
        // Tested again because GetHitStruckDamage can change the power.
        if (power > 0) {
          C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), 1, CretArg(o), "", kDeDingDelayMs,
                                C->m_btCurrSkillId);
          pool.Add(o, power);
        }
        if (IsMonsterRace(o)) result = true;
      }
      // Outside the target test, so creatures the caster may not harm also show the effect.
      C->Msg().SendRefMsg(RM_10205, 0, o->m_nCurrX, o->m_nCurrY, kDeDingEffect, "");
    }
    pool.Finish();
    return result;
  });
}

// Power is rolled once per creature and both hits carry it. A parry skips the creature without
// showing anything, unlike the group lightning.
bool TMagicManager::MagMeteorShower(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                    double leup) {
  if (!CastReady(C, um)) return false;
  return Guard("MagMeteorShower", false, [&] {
    TRingPool pool(*this, C, um);
    const TGameConfig& cfg = combat::Cfg();
    std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, um->MagicInfo->GetActRange(cfg.nLxhyRange));
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Strikable(C, o) || Parries(o)) continue;
      std::int64_t power = UndeadBoost(o, MagicAttackRoll(C, um, leup));
      // nLxhyAct is a percent: 200 with 150 gives 300. Applied after the undead boost, it scales
      // that as well.
      power = combat::Round(static_cast<double>(power) * cfg.nLxhyAct / 100.0);
      for (std::int32_t delay : {kMeteorDelay1Ms, kMeteorDelay2Ms})
        C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), kStrikeSize, CretArg(o), "",
                              static_cast<std::uint32_t>(delay), C->m_btCurrSkillId);
      result = true;
      // The pool gets the power of one hit, not the sum of the two.
      pool.Add(o, power);
    }
    pool.Finish();
    return result;
  });
}

// Each proper target takes the full nPower whatever its distance, and the message goes straight to
// its own queue without a delay.
bool TMagicManager::MagJuFengPo(TBaseObject* C, TUserMagic* um, std::int64_t nPower, std::int32_t nX,
                                std::int32_t nY, std::int32_t nRage) {
  if (!CastReady(C, um)) return false;
  return Guard("MagJuFengPo", false, [&] {
    TRingPool pool(*this, C, um);
    std::vector<TBaseObject*> list = ListAround(C, nX, nY, nRage);
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      C->SetTargetCreat(o);
      o->Msg().SendMsg(C, RM_MAGSTRUCK, um->wMagIdx, nPower, 0, 0, "", 0, um->wMagIdx);
      pool.Add(o, nPower);
      result = true;
    }
    pool.Finish();
    return result;
  });
}

// The square is centred on the caster; the aimed cell and target are ignored.
bool TMagicManager::MagGroupMb(TBaseObject* C, TUserMagic* um, std::int32_t /*nTargetX*/, std::int32_t /*nTargetY*/,
                               TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(C, um)) return false;
  return Guard("MagGroupMb", false, [&] {
    const TGameConfig& cfg = combat::Cfg();
    std::vector<TBaseObject*> list =
        ListAround(C, C->m_nCurrX, C->m_nCurrY, um->MagicInfo->GetActRange(cfg.nLionsRoarRange));
    const std::int32_t t = cfg.nLionsRoarTime;
    // Level 0 gives 15, level 3 gives 60, and level 4 or higher gives 75. Only paralysed creatures
    // are counted, and the loop ends once the count passes this.
    const std::int32_t limit = std::min<std::int32_t>(um->btLevel, 4) * 15 + 15;
    const std::int32_t lc = Level(C);
    std::int32_t count = 0;
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Live(o)) continue;
      if (IsPlayerRace(o) && !cfg.boGroupMbAttackPlayObject) continue;
      // Creatures with a live master are spared unless the setting allows them.
      if (Live(o->m_Master) && !cfg.boGroupMbAttackBaoBao) continue;
      if (o->m_boDeath || o->m_boGhost || o == C) continue;
      if (C->IsProperTarget(o) && !o->m_boUnParalysis) {
        const std::int32_t lo = Level(o);
        // Creatures above the caster's level are immune; those of equal level are affected only
        // while bLionsRoarNoCanLevel is off.
        if (lo < lc || (lo == lc && !cfg.bLionsRoarNoCanLevel)) {
          // The duration is t - 1 or t, at even odds.
          o->MakePoison(POISON_STONE, t + GameRandom(2) - 1, 0, true, nullptr, 0);
          ++count;
        }
      }
      // Outside the level test, so a player or monster that resisted still makes the cast count.
      if (IsPlayerRace(o) || IsMonsterRace(o)) result = true;
      if (count > limit) break;
    }
    return result;
  });
}

// The amulet decides the poison: shape 1 sends kind 0 with a base of 40, shape 2 sends kind 1 with
// a base of 30, and other shapes poison nobody.
bool TMagicManager::MagGroupAmyounsul(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                      TBaseObject* TargeTBaseObject) {
  if (!CastReady(C, um)) return false;
  return Guard("MagGroupAmyounsul", false, [&] {
    std::int32_t idx = 0;
    std::uint8_t shape = 0;
    // Fills in shape, which the loop depends on, so a failed check ends the cast before anything
    // is listed.
    if (!CheckAmulet(C, 1, 2, idx, shape, nullptr, 0)) return false;
    (void)TargeTBaseObject;
    std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, LevelRange(um));
    const MyAbil& a = C->Abil();
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Strikable(C, o)) continue;
      // Rolls above 60 resist. With PoisonParry 0 that is 61 to 69, 9 chances in 70; with 50 it is
      // 61 to 119, 59 in 120.
      if (GameRandom(o->Abil().PoisonParry(100) + 70) > 60) continue;
      std::int64_t time = 0;
      std::int32_t kind = 0;
      if (shape == 1) {
        time = GetPower13(40, um) + GetRPow(a.GetSc1(), a.GetSc2()) * 2;
        kind = 0;
      } else if (shape == 2) {
        time = GetPower13(30, um) + GetRPow(a.GetSc1(), a.GetSc2()) * 2;
        kind = 1;
      } else {
        continue;
      }
      // At level 3 the strength equals the time; level 1 with time 60 gives 20, and level 0 gives
      // 0.
      const std::int64_t strength = combat::Round(static_cast<double>(um->btLevel) / 3.0 * static_cast<double>(time));
      // Posted to the struck creature's own queue with the caster as an argument; the delayed
      // magic hits above go through the caster's queue instead.
      o->Msg().SendDelayMsg(C, RM_POISON, kind, time, CretArg(C), strength, "", kGroupPoisonDelayMs, 0);
      if (IsPlayerRace(o) || IsMonsterRace(o)) result = true;
    }
    return result;
  });
}

}  // namespace quarn
