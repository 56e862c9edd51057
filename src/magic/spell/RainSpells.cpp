// The fire rain (strikes on randomly picked creatures near the aimed cell),
// the frost rain and the ice sickle (every proper target in range, with a
// chance to freeze), the god fire anger (an area strike that leaves a
// lasting fire) and the fast sword slash (a strike whose damage falls off
// with the distance from the aimed cell).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace rainspells {

// The area spells here share one course: CastReady, a power fixed before the loop, a list from
// ListAround, then a delayed RM_DELAYMAGIC for each creature hit. Hits are also added to a
// TRingPool, which is finished once the loop is over. The sword slash differs: it sends
// RM_MAGSTRUCK straight to the struck creature and uses no pool. Settings read through S replace
// the built-in numbers when a skill's switch is 1, while the frost rain and the ice sickle take
// theirs from the game config.
constexpr std::uint32_t kRainHitDelayMs = 500;
constexpr std::uint32_t kFreezeDelayMs = 500;
constexpr std::int32_t kRainTolerance = 2;
constexpr std::int32_t kFireRainDelayBase = 500;
constexpr std::int32_t kGodFireDelayBase = 700;
constexpr std::uint32_t kGodFireMarkDelayMs = 400;
constexpr std::uint32_t kGodFireDelayedFireMs = 800;
constexpr std::int32_t kGodFireMark = 56;
constexpr std::uint8_t kMissEffect = 3;

// Freezes o (POISON_COOL) when its draw and the level rule allow it;
// drawFirst: the random draw comes before the level comparison.
void Freeze(TBaseObject* C, TBaseObject* o, std::int32_t chance, std::int32_t time, bool sameLevelSpared,
            bool drawFirst) {
  // Creatures with this flag are left out before any draw is made.
  if (o->m_boUnMode12) return;
  // A higher target is never frozen. An equal one is frozen only when sameLevelSpared is false.
  const auto levelOk = [&] {
    const std::int32_t lc = Level(C), lo = Level(o);
    return lc > lo || (lc == lo && !sameLevelSpared);
  };
  // The odds are the same either way, one in chance. What differs is whether a target that fails
  // the level rule still uses up a random number.
  const bool ok = drawFirst ? (GameRandom(chance) == 0 && levelOk()) : (levelOk() && GameRandom(chance) == 0);
  if (!ok) return;
  // Names the caster as last hitter at once, although the poison itself arrives only after the
  // delay.
  o->SetLastHiter(C);
  o->Msg().SendDelayMsg(C, RM_POISON, POISON_COOL, time, CretArg(C), 0, "", kFreezeDelayMs, 0);
}

// The rate is a percentage of one attack roll: a roll of 80 at rate 150 gives 120. Every call
// rolls anew, so callers keep the result when all targets are to share it.
std::int64_t RatedPower(TBaseObject* C, const TUserMagic* um, double leup, std::int32_t rate) {
  return combat::Round(static_cast<double>(rate) * static_cast<double>(MagicAttackRoll(C, um, leup)) / 100.0);
}

// The magic fire message these spells send themselves.
void SendOwnFire(TBaseObject* C, const TUserMagic* um, bool haveDir, std::int32_t x, std::int32_t y) {
  // MagicInfo is dereferenced without a test, so call this only after CastReady has passed, as
  // both callers do.
  const TMagic& m = *um->MagicInfo;
  IPlayerCore* p = C->CheckPlayer() ? C->PlayerCore() : nullptr;
  TMsgMagicFireObj fire;
  // A player's effect number comes from GetMagicEffect, which can differ from the magic id; any
  // other caster shows the id itself.
  fire.GetMsgMagicFire(C->m_sUserID, false, haveDir, C->m_btDirection, p ? p->GetMagicEffect(m.wMagicID) : m.wMagicID,
                       "", m.btEffect, m.btEffectType, x, y, 0, 0);
  C->Msg().SendRefMsg(RM_MAGICFIRE, 0, 0, 0, 0, fire.asstring(true));
}

}  // namespace rainspells

using namespace rainspells;

// Draws creatures from the list without putting them back, so none is struck twice in one cast.
// When CastReady refuses, the answer is still true and sTargetLst keeps whatever the caller had in
// it.
bool TMagicManager::MagFireRain(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                                TUserMagic* UserMagic, std::string& sTargetLst) {
  if (!CastReady(BaseObject, UserMagic)) return true;
  return Guard("MagFireRain", true, [&] {
    TBaseObject* C = BaseObject;
    const std::int32_t id = UserMagic->MagicInfo->wMagicID, L = UserMagic->btLevel;
    // Built-in values: level 3 makes 10 picks within range 2.
    std::int32_t count = 2 * L + 4, range = 2;
    TRingPool pool(*this, C, UserMagic);
    if (S(id, 9, 0) == 1) {
      const std::int32_t bonus = S(id, 1, L);
      count = S(id, 2, L);
      range = S(id, 3, L);
      // The grown power replaces nPower for the whole cast, so the bonus for a creature's kind is
      // later added on top of it.
      nPower = AddPercent(nPower, bonus);
    }
    std::vector<TBaseObject*> list = ListAround(C, nX, nY, range);
    nlohmann::ordered_json targets = nlohmann::ordered_json::array();
    // The loop ends even though drawing the caster gives a pick back, because every draw removes
    // an entry from the list.
    while (count > 0 && !list.empty()) {
      --count;
      const std::size_t at = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(list.size())));
      TBaseObject* o = list[at];
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      // Drawing the caster costs no pick.
      if (o == C) {
        ++count;
        continue;
      }
      // A dead or improper creature does use up its pick, so fewer creatures than count may be
      // struck.
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      C->SetTargetCreat(o);
      const std::int32_t delay = HitDelayOf(C, o, UserMagic->MagicInfo.get(), kFireRainDelayBase);
      // a player takes the cast's (grown) power, any other creature its kind bonus
      std::int64_t power = nPower;
      if (!IsPlayerRace(o)) power = AddPercent(nPower, o->m_btLifeAttrib == 1 ? S(id, 9, 2) : S(id, 9, 1));
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, Cell(nX, nY), range, CretArg(o), "",
                            static_cast<std::uint32_t>(std::max(0, delay)), UserMagic->wMagIdx);
      pool.Add(o, power);
      targets.push_back({{"TargetId", o->m_sUserID}});
    }
    pool.Finish();
    nlohmann::ordered_json j;
    j["Targets"] = std::move(targets);
    // Writes compact JSON, and with nobody struck the result is {"Targets":[]}. The replace
    // handler swaps invalid UTF-8 in an id for a replacement character, where the default handler
    // would throw.
    sTargetLst = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
  });
}

bool TMagicManager::MagFrostRain(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                                 std::int32_t nTargetY, double leup) {
  if (!CastReady(PlayObject, UserMagic)) return true;
  return Guard("MagFrostRain", true, [&] {
    TBaseObject* C = PlayObject;
    const TGameConfig& cfg = combat::Cfg();
    TRingPool pool(*this, C, UserMagic);
    const std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, cfg.nFrostRainAttackRange);
    // Rolled once before the loop, so every creature takes the same power.
    const std::int64_t power = RatedPower(C, UserMagic, leup, cfg.nFrostRainDamageRate);
    for (TBaseObject* o : list) {
      if (o == C || !Live(o) || !C->IsProperTarget(o)) continue;
      C->SetTargetCreat(o);
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), kRainTolerance, CretArg(o), "", kRainHitDelayMs,
                            UserMagic->wMagIdx);
      pool.Add(o, power);
      // Here the level rule is tested before the draw, and the level limit setting spares targets
      // of the caster's own level.
      Freeze(C, o, cfg.nFrostRainCoolRate, cfg.nFrostRainCoolTime, cfg.boFrostRainLevelLimit, false);
    }
    pool.Finish();
    return true;
  });
}

// Like MagFrostRain, this answers true even when CastReady refuses or nobody is in range, so the
// answer doesn't tell whether anything was hit.
bool TMagicManager::MagIceSickle(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                                 std::int32_t nTargetY, double leup) {
  if (!CastReady(PlayObject, UserMagic)) return true;
  return Guard("MagIceSickle", true, [&] {
    TBaseObject* C = PlayObject;
    const TGameConfig& cfg = combat::Cfg();
    const std::int64_t power = RatedPower(C, UserMagic, leup, cfg.nIceSicklePower);
    TRingPool pool(*this, C, UserMagic);
    for (TBaseObject* o : ListAround(C, nTargetX, nTargetY, cfg.nIceSickleRange)) {
      if (o == C || !Live(o) || !C->IsProperTarget(o)) continue;
      o->SetTargetCreat(C);
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), kRainTolerance, CretArg(o), "", kRainHitDelayMs,
                            UserMagic->wMagIdx);
      // Here the draw comes first, so each struck creature without the exempting flag uses one
      // random number, whatever its level.
      Freeze(C, o, cfg.nIceSickleFrozenRate, cfg.nIceSickleFrozenTime, cfg.bIceSickleFrozenLowLevel, true);
      pool.Add(o, power);
    }
    pool.Finish();
    return true;
  });
}

// Answers true only when a creature of monster race was hit; a cast that strikes only players
// answers false.
bool TMagicManager::MagGodFireAnger(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                                    std::int32_t nTargetY, TBaseObject* TargeTBaseObject, bool& boSpellFire,
                                    double leup, std::int32_t /*nSPEffectMaxCount*/) {
  // Cleared before any test, so the caller reads false on every path. The fire message is sent
  // from here through SendOwnFire.
  boSpellFire = false;
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("MagGodFireAnger", false, [&] {
    TBaseObject* C = PlayObject;
    const TMagic& def = *UserMagic->MagicInfo;
    const std::int32_t id = kGodFireSkill, L = UserMagic->btLevel;
    const MyAbil& a = C->Abil();
    // Skill level 0 uses the range of level 1.
    std::int32_t range = def.GetActRange(L == 0 ? 1 : L);
    // Worked out once from the aimed creature and shared by all hits; without a live one it is the
    // plain 700 ms.
    const std::int32_t delay =
        Live(TargeTBaseObject) ? HitDelayOf(C, TargeTBaseObject, &def, kGodFireDelayBase) : kGodFireDelayBase;
    std::int32_t fireRange = 1;
    std::int64_t fireTime = static_cast<std::int32_t>(
        GetPower(C, 10, UserMagic) + combat::Round(static_cast<double>(GetRPow(a.GetMc1(), a.GetMc2())) / 3.0));
    std::int64_t p = MagicAttackRoll(C, UserMagic, leup);
    // The strike and the lasting fire start from the same roll, and then each takes its own
    // percentage. A roll of 200 with a strike setting of 50 becomes 200 * 50 / 100 + 200 = 300.
    std::int64_t firePower = p;
    const bool configured = S(id, 9, 0) == 1;
    if (configured) {
      p = combat::SatMul(S(id, 1, L), p) / 100 + p;
      range = S(id, 2, L);
      firePower = combat::SatMul(S(id, 3, L), firePower) / 100 + firePower;
      fireRange = S(id, 4, L);
      fireTime = S(id, 5, L);
      // Adds time for every full d levels: level 45 with d = 10 and b = 2 adds 4 * 2 = 8. The test
      // for d above 0 keeps the division valid.
      if (const std::int32_t d = S(id, 9, 3), b = S(id, 9, 4); d > 0 && b > 0) fireTime += (Level(C) / d) * b;
      if (const std::int32_t q = S(id, 9, 5); q > 0) {
        const std::int64_t change = combat::SatMul(fireTime, q) / 100;
        // Swings to one of two values, not a spread: a time of 50 with q = 20 becomes 60 or 40.
        fireTime = GameRandom(2) == 1 ? fireTime + change : fireTime - change;
      }
    }
    TRingPool pool(*this, C, UserMagic);
    bool result = false;
    for (TBaseObject* o : ListAround(C, nTargetX, nTargetY, range)) {
      if (!Live(o) || o->m_boDeath || o->m_boGhost || o == C || !C->IsProperTarget(o)) continue;
      // A parry value of 3 makes 3 of 10 strikes miss. A miss shows an effect on the target but
      // sends no damage and leaves the result alone.
      if (GameRandom(10) < o->Abil().MagicParry(10)) {
        C->SendAttackEff(kMissEffect, o->m_sUserID, 0);
      } else {
        std::int64_t power = p;
        if (configured) {
          // With settings on, only creatures that aren't players get a kind bonus; otherwise
          // UndeadBoost decides for every target.
          if (!IsPlayerRace(o)) power = p + combat::SatMul(o->m_btLifeAttrib == 1 ? S(id, 9, 2) : S(id, 9, 1), p) / 100;
        } else {
          power = UndeadBoost(o, p);
        }
        C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), kRainTolerance, CretArg(o), "",
                              static_cast<std::uint32_t>(std::max(0, delay)), C->m_btCurrSkillId);
        if (IsMonsterRace(o)) {
          result = true;
          pool.Add(o, power);
        }
      }
      // Marks the cell of each target, hit or missed, except the aimed cell, which gets its own
      // delayed mark after the loop.
      if (o->m_nCurrX != nTargetX || o->m_nCurrY != nTargetY)
        C->Msg().SendRefMsg(RM_10205, 0, o->m_nCurrX, o->m_nCurrY, kGodFireMark, "");
    }
    SendOwnFire(C, UserMagic, true, nTargetX, nTargetY);
    pool.Finish();
    C->Msg().SendDelayMsg(C, RM_10205, 0, nTargetX, nTargetY, kGodFireMark, "", kGodFireMarkDelayMs);
    // The lasting fire needs no victim: it is queued even when the strike hit nobody, provided its
    // power and time are above 0.
    if (firePower > 0 && fireTime > 0) {
      TDelaySkillObj body;
      body.ParentSkillID = C->m_btCurrSkillId;
      body.SkillID = kGodFireSkill;
      // Clamped before narrowing, so a power of 3000000000 becomes 2147483647 instead of turning
      // negative.
      body.Power = static_cast<std::int32_t>(std::clamp<std::int64_t>(firePower, INT32_MIN, INT32_MAX));
      body.SenderID = C->m_sUserID;
      body.TargetX = nTargetX;
      body.TargetY = nTargetY;
      body.Range = fireRange;
      body.Time = static_cast<std::int32_t>(std::clamp<std::int64_t>(fireTime, INT32_MIN, INT32_MAX));
      body.MapName = C->m_PEnvir->sMapName;
      C->Msg().SendDelayMsg(nullptr, RM_DELAYSKILL, 0, 0, 0, 0, body.asstring(true), kGodFireDelayedFireMs);
    }
    return result;
  });
}

bool TMagicManager::FastSwordSlash(TBaseObject* PlayObject, std::int32_t nX, std::int32_t nY,
                                   TUserMagic* UserMagic) {
  if (!CastReady(PlayObject, UserMagic) || !PlayObject->CheckPlayer()) return false;
  return Guard("FastSwordSlash", false, [&] {
    TBaseObject* C = PlayObject;
    const std::int32_t id = SKILL_FASTSWORDSLASH, L = UserMagic->btLevel;
    std::int32_t range = 2, damage = 100, falloff = 25;
    if (S(id, 4, 0) == 1) {
      range = S(id, 1, L);
      damage = S(id, 2, L);
      falloff = S(id, 3, L);
    }
    SendOwnFire(C, UserMagic, false, nX, nY);
    const MyAbil& a = C->Abil();
    IPlayerCore* pc = C->PlayerCore();
    std::int64_t p = 0;
    // The weapon roll from the DC range, with its damage percentage, is used only when GetFMPower
    // doesn't supply the power itself.
    if (!GetFMPower(C, UserMagic, p, pc ? pc->GetMagicLevelUpValue(UserMagic) : 1.0))
      p = C->GetAttackPower(GetPower(C, MPow(UserMagic, 0), UserMagic) + a.GetDc1(), a.GetDc2() - a.GetDc1() + 1,
                            damage / 100.0, McType(UserMagic));
    bool result = false;
    for (TBaseObject* o : ListAround(C, nX, nY, range)) {
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      // Set before the distance is weighed, so a proper target too far out to be hurt still makes
      // the cast count.
      result = true;
      const std::int64_t d = Chebyshev(o->m_nCurrX, o->m_nCurrY, nX, nY);
      // With the built-in falloff of 25 and p = 200, the aimed cell takes 125 percent (250),
      // distance 1 takes 200 and distance 2 takes 150. At distance 5 the factor reaches 0, and the
      // next line skips the creature, which matters when the settings widen the range.
      const std::int64_t power = combat::Round(static_cast<double>(p) * static_cast<double>(100 - (d - 1) * falloff) / 100.0);
      if (power <= 0) continue;
      C->SetTargetCreat(o);
      o->Msg().SendMsg(C, RM_MAGSTRUCK, 0, power, 0, 0, "", 0, UserMagic->wMagIdx);
    }
    return result;
  });
}

}  // namespace quarn
