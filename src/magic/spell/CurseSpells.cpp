// Harmful timed states on other creatures: the poison powder spell (6)
// poisons one target green or red by the powder's kind; the overwhelm
// (130) slows the attacks and the movement of everyone next to the caster,
// or holds them in place.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

constexpr std::int32_t kPowderSkill = 6;      // SKILL_AMYOUNSUL
constexpr std::int32_t kAreaPoisonSkill = 135;  // SKILL_GROUPPOISON
constexpr std::int32_t kOverwhelmSkill = 130;
constexpr std::uint32_t kPowderPoisonDelayMs = 1000;
constexpr std::int32_t kFirstMonsterRace = 50;
// The cap also keeps the divisor 100 - at at 1 or more. Movement needs no cap, because a slow of
// 100 or more becomes a hold before any division.
constexpr std::int32_t kSlowCap = 99;  // a slow of 100 % or more counts as 99 %

// RandomRange(a, b): a to b - 1.
std::int64_t CurseRange(std::int32_t a, std::int32_t b) { return a + GameRandom(b - a); }

std::int64_t CurseRound(double x) { return combat::Round(x); }

// a div b × c, dropped when b is 0 or less.
std::int64_t CursePer(std::int64_t a, std::int32_t b, std::int32_t c) { return b > 0 ? a / b * c : 0; }

void CurseSendSpeed(TBaseObject* b, const TSpellIntervals& iv) {
  b->Msg().SendRefMsg(RM_SPEED, iv.Walk, iv.Run, iv.Hit, iv.MagicHit, b->m_sUserID);
}

// Limits a computed interval to what an unsigned 32-bit field holds, so a negative or huge result
// cannot wrap round.
std::uint32_t CurseMs(std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, UINT32_MAX)); }

// The speed fields have two meanings. With custom set they are the percentage of speed taken away,
// so 20 turns 1000 ms into 1000 / 80 × 100 = 1250. Otherwise they are the new interval as a
// percentage of the old, so 120 turns 1000 into 1200. The success fields are filled and read only
// in custom mode.
struct TOverwhelmValues {
  bool custom = false;
  std::int64_t nLast = 0;
  std::int32_t nHumSuccess = 0, nHumATSpeed = 0, nHumMVSpeed = 0;
  std::int32_t nMonSuccess = 0, nMonATSpeed = 0, nMonMVSpeed = 0;
};

TOverwhelmValues OverwhelmValues(TBaseObject* c, std::int32_t L) {
  TOverwhelmValues v;
  v.custom = SkillCfg(kOverwhelmSkill, 8, 0) == 1;
  if (v.custom) {
    v.nLast = SkillCfg(kOverwhelmSkill, 1, L);
    // A real division, unlike CursePer: level 50 with b 20 and a factor of 3 adds 7.5, rounded to
    // 8.
    if (const std::int32_t b = SkillCfg(kOverwhelmSkill, 8, 1); b > 0)
      v.nLast += CurseRound(static_cast<double>(c->Abil().GetLevel()) / b * SkillCfg(kOverwhelmSkill, 8, 2));
    // Shifts the duration by -a to a - 1 percent: with a = 10 a duration of 100 ends between 90
    // and 109.
    if (const std::int32_t a = SkillCfg(kOverwhelmSkill, 8, 3); a > 0)
      v.nLast += CurseRound(static_cast<double>(v.nLast) * static_cast<double>(CurseRange(-a, a)) / 100.0);
    v.nHumSuccess = SkillCfg(kOverwhelmSkill, 2, L);
    v.nHumATSpeed = SkillCfg(kOverwhelmSkill, 3, L);
    v.nHumMVSpeed = SkillCfg(kOverwhelmSkill, 4, L);
    v.nMonSuccess = SkillCfg(kOverwhelmSkill, 5, L);
    v.nMonATSpeed = SkillCfg(kOverwhelmSkill, 6, L);
    v.nMonMVSpeed = SkillCfg(kOverwhelmSkill, 7, L);
  } else {
    // At level 3 this lasts 20, with player intervals at 120 % and the others at 140 %; level 0
    // gives 5 and 105 % for both.
    v.nLast = 5 * L + 5;
    v.nHumATSpeed = v.nHumMVSpeed = 5 * L + 105;
    v.nMonATSpeed = v.nMonMVSpeed = L == 0 ? 105 : 10 * L + 110;
  }
  return v;
}

// A player-class target. A slow that still runs is renewed with the
// target's current interval; the intervals to restore stay the first ones.
void OverwhelmPlayer(TBaseObject* c, TBaseObject* b, std::int32_t L, const TOverwhelmValues& v, ISpellPlayerSide& side,
                     TSpellIntervals iv) {
  std::int32_t at = v.nHumATSpeed, mv = v.nHumMVSpeed;
  if (v.custom) {
    if (!(GameRandom(100) < v.nHumSuccess)) return;
    at = std::min(at, kSlowCap);
  } else {
    // A level lead below 10, even a negative one, counts as 10. So level 0 has at least 11 / 30,
    // rounded to 37 %, and a level 3 skill is certain from a lead of 26.
    const std::int64_t diff = std::max<std::int64_t>(static_cast<std::int64_t>(c->Abil().GetLevel()) - b->Abil().GetLevel(), 10);
    const std::int64_t chance = CurseRound(static_cast<double>(L + diff + 1) / 30.0 * 100.0);
    if (!(GameRandom(100) < chance)) return;
  }
  std::int64_t hit = iv.Hit;
  // In custom mode the slowed interval is also written to the player. A slow already running skips
  // this, otherwise the slowed value would be saved as HitOld and slowed again. Without custom
  // mode only the poison carries the new value, taken from m_nNextHitTime.
  if (v.custom) {
    if (b->m_wStatusTimeArr[POISON_LOWATTACK] <= 0) {
      iv.HitOld = iv.Hit;
      hit = CurseRound(static_cast<double>(iv.Hit) / (100 - at) * 100.0);
      iv.Hit = CurseMs(hit);
      side.SetIntervals(b, iv);
    }
  } else {
    hit = CurseRound(static_cast<double>(b->m_nNextHitTime) * at / 100.0);
  }
  b->MakePoison(POISON_LOWATTACK, v.nLast, hit, true, nullptr, 0);
  // A full movement slow is a hold instead. Returning here leaves run and walk untouched and keeps
  // 100 - mv above zero below.
  if (v.custom && mv >= 100) {
    b->MakePoison(POISON_SPIDER, v.nLast, 0, true, nullptr, 0);
    return;
  }
  std::int64_t move = iv.Run;
  const bool running = b->m_wStatusTimeArr[POISON_LOWMOVE] > 0;
  if (!running) {
    move = v.custom ? CurseRound(static_cast<double>(iv.Run) / (100 - mv)) * 100
                    : CurseRound(static_cast<double>(iv.Run) * mv / 100.0);
    // The old values must be saved before they are overwritten. Walk receives the same slowed
    // value as run. iv is the copy changed above, so its slowed Hit is written again, not undone.
    iv.RunOld = iv.Run;
    iv.Run = CurseMs(move);
    iv.WalkOld = iv.Walk;
    iv.Walk = CurseMs(move);
    side.SetIntervals(b, iv);
    CurseSendSpeed(b, iv);
  }
  b->MakePoison(POISON_LOWMOVE, v.nLast, move, true, nullptr, 0);
}

// Targets without stored intervals, and every target when there is no player side. Nothing is
// saved for restoring: the slowed values are worked out from m_nNextHitTime and m_nWalkSpeed and
// go only into the poisons.
void OverwhelmOther(TBaseObject* c, TBaseObject* b, std::int32_t L, const TOverwhelmValues& v) {
  if (v.custom) {
    if (!(GameRandom(100) < v.nMonSuccess)) return;
    const std::int32_t at = std::min(v.nMonATSpeed, kSlowCap);
    b->MakePoison(POISON_LOWATTACK, v.nLast, CurseRound(static_cast<double>(b->m_nNextHitTime) / (100 - at) * 100.0),
                  true, nullptr, 0);
    if (v.nMonMVSpeed >= 100)
      b->MakePoison(POISON_SPIDER, v.nLast, 0, true, nullptr, 0);
    else
      b->MakePoison(POISON_LOWMOVE, v.nLast,
                    CurseRound(static_cast<double>(b->m_nWalkSpeed) / (100 - v.nMonMVSpeed) * 100.0), true, nullptr, 0);
    return;
  }
  // Here the level difference has no floor: caster 40, skill 3 and target 38 give 6 / 20, or 30 %.
  // At skill level 3 a target 4 or more levels above the caster is never slowed.
  const double chance =
      static_cast<double>(static_cast<std::int64_t>(c->Abil().GetLevel()) + L - b->Abil().GetLevel() + 1) / 20.0 * 100.0;
  if (!(GameRandom(100) < CurseRound(chance))) return;
  b->MakePoison(POISON_LOWATTACK, v.nLast, CurseRound(static_cast<double>(b->m_nNextHitTime) * v.nMonATSpeed / 100.0),
                true, nullptr, 0);
  b->MakePoison(POISON_LOWMOVE, v.nLast, CurseRound(static_cast<double>(b->m_nWalkSpeed) * v.nMonMVSpeed / 100.0),
                true, nullptr, 0);
}

}  // namespace

bool TMagicManager::AMYOUNSUL(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic,
                              std::int32_t& avParam1) {
  try {
    if (PlayObject == nullptr || UserMagic == nullptr || !combat::Live(avTarg)) return false;
    TBaseObject& c = *PlayObject;
    if (!c.IsProperTarget(avTarg)) return false;
    // Decided before the powder check but acted on after it, so a resisted cast still needs powder
    // and still makes the target the caster's current one.
    const bool through = PoisonGetsThrough(avTarg);
    std::int32_t idx = 0;
    std::uint8_t kind = 0;
    if (!CheckAmulet(PlayObject, 1, 2, idx, kind, avTarg, 0)) return false;
    if (!through) {
      c.SetTargetCreat(avTarg);
      return false;
    }
    const std::int32_t e = avTarg->GetNewPosionSpell(kind - 1);
    // Slot kind - 1 is already held by a poison from some other spell: it is left in place and the
    // cast counts as a success. Poison from spells 6 and 135 may be renewed.
    if (e >= 0 && e != kPowderSkill && e != kAreaPoisonSkill) return true;
    const std::int32_t L = UserMagic->btLevel;
    const std::int64_t sc2 = c.Abil().GetSc2();
    std::int64_t s = SkillCfg(kPowderSkill, 1, L);
    // CursePer divides whole numbers first: SC2 105 with steps of 20 and 3 per step adds 5 × 3 =
    // 15.
    s += CursePer(sc2, SkillCfg(kPowderSkill, 5, 1), SkillCfg(kPowderSkill, 5, 2));
    if (const std::int32_t a = SkillCfg(kPowderSkill, 5, 8); a > 0)
      s += CurseRound(static_cast<double>(CurseRange(-a, a)) / 100.0 * static_cast<double>(s));
    const bool greenPer = SkillCfg(kPowderSkill, 4, 1) == 1;
    std::int64_t G = SkillCfg(kPowderSkill, 2, L);
    // The SC2 part of the green strength is capped by setting (5, 5); the level's own part is not.
    if (SkillCfg(kPowderSkill, 5, 3) > 0)
      G += std::min<std::int64_t>(SkillCfg(kPowderSkill, 5, 5),
                                  CursePer(sc2, SkillCfg(kPowderSkill, 5, 3), SkillCfg(kPowderSkill, 5, 4)));
    // Set on the target at once, while the red poison itself arrives with the delayed message.
    if (kind == 2)
      avTarg->m_nRedPoisonAddDam =
          SkillCfg(kPowderSkill, 3, L) + CursePer(sc2, SkillCfg(kPowderSkill, 5, 6), SkillCfg(kPowderSkill, 5, 7));
    // At least 1, even when the settings give 0 or the random spread takes the sum below it.
    const std::int64_t d = std::max<std::int64_t>(s, 1);
    avParam1 = kind;
    const auto lv = static_cast<std::uint8_t>(L);
    if (kind == 1) {
      // The point is worked out at cast time and carried in the message, so changes during the
      // one-second delay do not alter it.
      const std::int64_t point = GetPoint_Green(d, greenPer, G, lv, avTarg, PlayObject, 1, true, kPowderSkill);
      avTarg->Msg().SendDelayMsg(PlayObject, RM_POISON, POISON_DECHEALTH, d, combat::CretArg(PlayObject), point, "",
                                 kPowderPoisonDelayMs, kPowderSkill);
    } else if (kind == 2) {
      const std::int64_t point = GetPoint_Red(d, true, 0, lv, avTarg);
      avTarg->Msg().SendDelayMsg(PlayObject, RM_POISON, POISON_DAMAGEARMOR, d, combat::CretArg(PlayObject), point,
                                 "", kPowderPoisonDelayMs, kPowderSkill);
    }
    // The poison has been sent in any case; the answer is true only for race 0 and for races from
    // 50 up.
    const bool result = avTarg->m_wRaceServer == 0 || avTarg->m_wRaceServer >= kFirstMonsterRace;
    c.SetTargetCreat(avTarg);
    return result;
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("[TMagicManager.AMYOUNSUL] ") + ex.what());
    return false;
  }
}

// True means that at least one proper target stood within one cell, even if every slow roll
// missed.
bool TMagicManager::Overwhelm(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  try {
    if (PlayObject == nullptr || UserMagic == nullptr) return false;
    TBaseObject& c = *PlayObject;
    const std::int32_t L = UserMagic->btLevel;
    // Worked out once per cast, so the random spread gives all targets the same duration.
    const TOverwhelmValues v = OverwhelmValues(PlayObject, L);
    std::vector<TBaseObject*> list;
    TBaseObject::GetMapBaseObjects(c.m_PEnvir, c.m_nCurrX, c.m_nCurrY, 1, &list);
    ISpellPlayerSide* side = SpellPlayerSide();
    bool result = false;
    for (TBaseObject* b : list) {
      if (b == nullptr || b == PlayObject || !combat::Live(b) || !c.IsProperTarget(b)) continue;
      // Called for each target in turn, before its roll, so the last one in the list is the last
      // one set.
      c.SetTargetCreat(b);
      result = true;
      TSpellIntervals iv;
      // Success of GetIntervals selects the player path. iv is fresh for each target, so no
      // intervals leak from one to the next.
      if (side != nullptr && side->GetIntervals(b, iv))
        OverwhelmPlayer(PlayObject, b, L, v, *side, iv);
      else
        OverwhelmOther(PlayObject, b, L, v);
    }
    return result;
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("[TMagicManager.Overwhelm] ") + ex.what());
    // Targets handled before the exception keep their slows, although the answer is false.
    return false;
  }
}

}  // namespace quarn
