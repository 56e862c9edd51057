// Lasting effects on map cells: the fire diamond and the wind square of
// burning-ground events, the ice burst, the kind selector of configurable
// monsters, the holy curtain that seizes weak monsters, the flame-demon
// detonation and the delayed fire it leaves (DelaySkill). Events go only
// on cells of the map; a cell that already holds an event gets none.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

using namespace spell;

namespace groundfields {

// Places burning and wind events on map cells, strikes with ice, seizes monsters behind a curtain
// and detonates flame demons. MagMakeAtomCross picks the fire, ice or wind function; fire and wind
// go through PlaceFire, which hands each event to the map's event manager, while ice strikes
// creatures at once or through a callback and leaves no event. DemonFlame strikes around each
// demon and queues a serialised TDelaySkillObj to the caster. DelaySkill reads such a text back
// and lights the fire, if the caster is still on the same map and near the place.
constexpr std::int32_t kAtomFire = 1, kAtomIce = 2, kAtomWind = 4;
constexpr std::uint32_t kIceStruckDelayMs = 500;
constexpr std::uint32_t kDemonFireDelayMs = 300;
constexpr std::int32_t kDelayedFireReach = 20;
constexpr std::int32_t kDemonSkill = SKILL_FLAMEDEMON;
constexpr std::int32_t kDemonBasePercent = 30;
constexpr std::int32_t kPerMille = 1000;
constexpr std::int32_t kSeizedRaceFrom = 50;  // RC_ANIMAL
constexpr std::uint16_t kDogDieTag = 140;

// A null map answers false here, so FreeCell and PlaceFire need no null test of their own.
bool OnMap(TEnvirnoment* e, std::int32_t x, std::int32_t y) { return e && e->GetMapCellInfo(x, y) != nullptr; }
bool FreeCell(TEnvirnoment* e, std::int32_t x, std::int32_t y) { return OnMap(e, x, y) && e->GetEvent(x, y) == nullptr; }

// A burning-ground event on a free cell of the owner's map.
TFireBurnEvent* PlaceFire(TBaseObject* owner, std::int32_t x, std::int32_t y, std::int32_t kind, std::uint32_t ms,
                          std::int64_t damage, std::uint8_t skill) {
  TEnvirnoment* e = owner->m_PEnvir;
  if (!FreeCell(e, x, y) || !e->EventManage) return nullptr;
  std::unique_ptr<TFireBurnEvent> ev = TFireBurnEvent::Make(owner, x, y, kind, ms, damage, skill, 0);
  if (!ev) return nullptr;
  // The raw pointer has to be taken before the move, which leaves ev empty. The event manager owns
  // the event from then on, and the caller only borrows it, as the wind square does to set the
  // level. A null answer means that no event was placed.
  TFireBurnEvent* raw = ev.get();
  e->EventManage->AddEvent(std::move(ev));
  return raw;
}

std::uint32_t Ms(std::int64_t seconds) {
  // The clamp comes before the multiplication so that the result fits 32 bits: at most 4294967
  // seconds, or 4294967000 ms. Negative times become 0, and 10 becomes 10000.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, UINT32_MAX / 1000) * 1000);
}

void TellNotice(TBaseObject* C, const char* s) {
  if (IPlayerCore* p = C->PlayerCore()) p->SysMsg(s, c_Red, t_Notice);
}

bool SafeRefused(TBaseObject* C, std::int32_t x, std::int32_t y) {
  TEnvirnoment* e = C->m_PEnvir;
  // A missing map or a set boKiller flag means no refusal, whatever the zone.
  return e && !e->Flag.boKiller && TBaseObject::InSafeZone(e, x, y);
}

}  // namespace groundfields

using namespace groundfields;

std::int32_t TMagicManager::MagMakeFireCross(TBaseObject* PlayObject, std::int64_t nDamage, std::int64_t nHTime,
                                             std::int32_t nX, std::int32_t nY, bool bNoFireSafeZone) {
  if (!Live(PlayObject) || PlayObject->m_PEnvir == nullptr) return 0;
  if (bNoFireSafeZone && SafeRefused(PlayObject, nX, nY)) {
    TellNotice(PlayObject, "安全区不允许使用火墙...");
    return 0;
  }
  return MagMakeFireCrossEx(PlayObject, nullptr, nDamage, nHTime, nX, nY, 1, 0, nullptr, ET_FIRE);
}

std::int32_t TMagicManager::MagMakeFireCrossEx(TBaseObject* avBase, TBaseObject*, std::int64_t nDamage,
                                               std::int64_t nHTime, std::int32_t nX, std::int32_t nY,
                                               std::int32_t avRange, std::int32_t, const TLineHitEvent&,
                                               std::int32_t avEType) {
  // The answer is 1 here as well as at the end, so a caller can't tell from it whether a cell was
  // lit.
  if (!Live(avBase) || avBase->m_PEnvir == nullptr) return 1;
  return Guard("MagMakeFireCrossEx", 1, [&] {
    // A damage of 200 with a rate of 50 burns for 100. Fire left by a demon passes through this
    // rate too.
    const std::int64_t cellDamage = combat::Round(static_cast<double>(nDamage) / 100.0 * combat::Cfg().nFireCrossRate);
    // The duration is in seconds and capped at nFireCrossTime * 60, so a setting of 5 allows at
    // most 300 seconds. The setting is widened before the multiplication to keep it from
    // overflowing.
    const std::uint32_t ms = Ms(std::min<std::int64_t>(nHTime, static_cast<std::int64_t>(combat::Cfg().nFireCrossTime) * 60));
    const std::int32_t r = ClampRange(avRange);
    // The sum of both distances cuts the square down to a diamond: r = 1 leaves 5 of 9 cells, r =
    // 2 leaves 13 of 25.
    for (std::int32_t y = nY - r; y <= nY + r; ++y)
      for (std::int32_t x = nX - r; x <= nX + r; ++x)
        if (std::abs(x - nX) + std::abs(y - nY) <= r)
          PlaceFire(avBase, x, y, avEType, ms, cellDamage, TFireBurnEvent::kFireSkill);
    return 1;
  });
}

std::int32_t TMagicManager::MagMakeWindCross(TBaseObject* PlayObject, std::int64_t nDamage, std::int64_t nHTime,
                                             std::int32_t nX, std::int32_t nY, std::int32_t nLevel) {
  if (!Live(PlayObject) || PlayObject->m_PEnvir == nullptr) return 0;
  const std::int32_t range = S(SKILL_EARTHWIND, 1, nLevel);
  // The safe-zone ban on wind is a skill setting, whereas the fire version gets it as a parameter
  // from its caller.
  if (S(SKILL_EARTHWIND, 6, 1) == 1 && SafeRefused(PlayObject, nX, nY)) {
    TellNotice(PlayObject, "安全区不允许使用旋风墙...");
    return 0;
  }
  return MagMakeWindCrossEx(PlayObject, nullptr, nDamage, nHTime, nX, nY, nLevel, range, 0, nullptr);
}

std::int32_t TMagicManager::MagMakeWindCrossEx(TBaseObject* avBase, TBaseObject*, std::int64_t nDamage,
                                               std::int64_t nHTime, std::int32_t nX, std::int32_t nY,
                                               std::int32_t nLevel, std::int32_t avRange, std::int32_t,
                                               const TLineHitEvent&) {
  if (!Live(avBase) || avBase->m_PEnvir == nullptr) return 1;
  return Guard("MagMakeWindCrossEx", 1, [&] {
    const std::int32_t r = ClampRange(avRange);
    // Unlike fire, wind fills the whole square, 9 cells for r = 1, and its time has no cap from
    // the game settings. PlaceFire returns null for an occupied cell, so the level is written only
    // to events made here.
    for (std::int32_t x = nX - r; x <= nX + r; ++x)
      for (std::int32_t y = nY - r; y <= nY + r; ++y)
        if (TFireBurnEvent* ev =
                PlaceFire(avBase, x, y, ET_WINDCROSS, Ms(nHTime), nDamage, TFireBurnEvent::kWindCrossSkill))
          ev->m_SkillLevel = nLevel;
    return 1;
  });
}

bool TMagicManager::MagMakeICECrossEx(TBaseObject* avBase, TBaseObject*, std::int64_t nDamage, std::int64_t,
                                      std::int32_t nX, std::int32_t nY, std::int32_t avRange, std::int32_t avAttackID,
                                      const TLineHitEvent& avEvent) {
  if (!Live(avBase) || avBase->m_PEnvir == nullptr) return false;
  return Guard("MagMakeICECrossEx", false, [&] {
    // Multiplying before dividing keeps small values from vanishing: 5 at a rate of 150 gives 750
    // / 100 = 7, with the remainder dropped. SatMul guards the product against overflow.
    const std::int64_t power = combat::SatMul(nDamage, combat::Cfg().nIceCrossRate) / 100;
    bool result = false;
    for (TBaseObject* o : ListAround(avBase, nX, nY, avRange)) {
      if (!Live(o) || o->m_boDeath || !avBase->IsProperTarget(o)) continue;
      avBase->SetTargetCreat(o);
      // A callback takes over the strike completely. Without one the creature gets the damage
      // itself as a delayed message.
      if (avEvent)
        avEvent(o, avAttackID, power, 0);
      else
        o->Msg().SendDelayMsg(avBase, RM_MAGSTRUCK, 0, power, 0, 0, "", kIceStruckDelayMs, 0);
      result = true;
    }
    return result;
  });
}

void TMagicManager::MagMakeAtomCross(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage,
                                     std::int64_t nHTime, std::int32_t nX, std::int32_t nY, std::int32_t avAtom,
                                     std::int32_t avRange, std::int32_t avAttackID, const TLineHitEvent& avEvent) {
  // The selector is matched by exact value, so a sum such as 3 does nothing.
  switch (avAtom) {
    case kAtomFire:
      MagMakeFireCrossEx(avBase, avTarg, nDamage, nHTime, nX, nY, avRange, avAttackID, avEvent, ET_FIRE);
      break;
    case kAtomIce: MagMakeICECrossEx(avBase, avTarg, nDamage, nHTime, nX, nY, avRange, avAttackID, avEvent); break;
    case kAtomWind:
      // The wind function takes the level before the range, unlike the other two. The -1 fills
      // that slot, because an atom cast carries no skill level.
      MagMakeWindCrossEx(avBase, avTarg, nDamage, nHTime, nX, nY, -1, avRange, avAttackID, avEvent);
      break;
    default: break;
  }
}

bool TMagicManager::MagCanMakeAtomCross(TBaseObject* BaseObject, std::int32_t nX, std::int32_t nY,
                                        std::int32_t avRange) {
  if (!Live(BaseObject) || BaseObject->m_PEnvir == nullptr) return false;
  TEnvirnoment* e = BaseObject->m_PEnvir;
  // One event anywhere in the square refuses the cast, even in a corner that the fire diamond
  // would not use.
  const std::int32_t r = ClampRange(avRange);
  for (std::int32_t x = nX - r; x <= nX + r; ++x)
    for (std::int32_t y = nY - r; y <= nY + r; ++y)
      if (e->GetEvent(x, y) != nullptr) return false;
  return true;
}

std::int32_t TMagicManager::MagMakeHolyCurtain(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX,
                                               std::int32_t nY) {
  if (!Live(BaseObject) || BaseObject->m_PEnvir == nullptr) return 0;
  TEnvirnoment* e = BaseObject->m_PEnvir;
  if (!e->CanWalk(nX, nY, true, nullptr)) return 0;
  return Guard("MagMakeHolyCurtain", 0, [&] {
    const std::uint32_t ms = Ms(nPower);
    std::unique_ptr<TMagicEvent> rec;
    std::int32_t count = 0;
    const std::int32_t casterLevel = Level(BaseObject);
    // The seized creatures come from the 3 × 3 square that the ring below surrounds. Creatures
    // with a live master are left out, so pets can't be seized.
    for (TBaseObject* o : ListAround(BaseObject, nX, nY, 1)) {
      if (!Live(o) || o->m_boDeath || o->m_wRaceServer < kSeizedRaceFrom || o->CheckBoss() || Live(o->m_Master))
        continue;
      // A caster of level 20 with a roll of 3 reaches 22 and seizes up to level 21; with a roll of
      // 0 the limit is 18.
      if (!(GameRandom(4) + casterLevel - 1 > Level(o))) continue;
      if (!o->OpenHolySeizeMode(ms)) continue;
      // The record is made with the first seized creature, so a cast that seizes nobody leaves
      // nothing behind. It holds the same duration as the seizure and the curtain events.
      if (!rec) {
        rec = std::make_unique<TMagicEvent>();
        rec->dwStartTick = GetTickCount64();
        rec->dwTime = ms;
      }
      rec->BaseObjectList.push_back(o);
      ++count;
    }
    // Without an event manager the creatures stay seized and are counted, but no ring is drawn and
    // the record is dropped.
    if (count <= 0 || !e->EventManage) return count;
    static constexpr std::int32_t kRing[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1},
                                                  {-2, 1}, {2, 1},   {-1, 2}, {1, 2}};
    for (std::size_t i = 0; i < 8; ++i) {
      const std::int32_t x = nX + kRing[i][0], y = nY + kRing[i][1];
      // A ring cell off the map is skipped and its slot i in the record is not set, so the slot
      // number still names the position in kRing.
      if (!OnMap(e, x, y)) continue;
      auto ev = std::make_unique<THolyCurtainEvent>(e, x, y, ET_HOLYCURTAIN, ms);
      ev->m_nEventSubType = 1;
      // The record gets its pointer before the move gives the event to the manager.
      rec->SetEvent(i, ev.get());
      e->EventManage->AddEvent(std::move(ev));
    }
    e->m_MagicEventList.push_back(std::move(rec));
    return count;
  });
}

bool TMagicManager::DemonFlame(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                               std::int32_t nTargetY, std::string& sTargetList) {
  (void)nTargetX;
  (void)nTargetY;
  if (!CastReady(PlayObject, UserMagic)) return false;
  if (GetCoolTime(PlayObject, UserMagic->wMagIdx) > 0) return false;
  return Guard("DemonFlame", false, [&] {
    TBaseObject* C = PlayObject;
    const std::int32_t L = UserMagic->btLevel;
    const std::int64_t P1 = S(SKILL_DEMONFLAME, 1, L), r = S(SKILL_DEMONFLAME, 2, L);
    const std::int64_t F = S(SKILL_DEMONFLAME, 4, L), T = S(SKILL_DEMONFLAME, 3, 1);
    const std::int64_t P3 = S(SKILL_DEMONFLAME, 3, 0);
    // The demons are gathered first so that the loop that turns them into ghosts does not walk the
    // slave list itself.
    std::vector<TBaseObject*> demons;
    for (TBaseObject* s : C->m_SlaveList)
      if (Live(s) && !s->m_boGhost && !s->m_boDeath && s->m_MonSkillID == kDemonSkill) demons.push_back(s);
    // Up to this point sTargetList is untouched. Past it the string is written even if each demon
    // is then skipped, with an empty Targets array.
    if (demons.empty()) return false;
    bool result = false;
    nlohmann::ordered_json targets = nlohmann::ordered_json::array();
    for (TBaseObject* d : demons) {
      if (!Live(d) || d->m_boGhost || d->m_boDeath) continue;
      // demons live on the caster's world thread only: another map's are left alone
      if (d->m_PEnvir == nullptr || d->m_PEnvir->m_ehr != C->m_PEnvir->m_ehr) continue;
      const MyAbil& a = d->Abil();
      const std::int64_t base = GetRPow(a.GetDc1(), a.GetDc2());
      // The bonuses compound. A base of 100 at level 3 becomes 100 + 90 = 190; P3 = 50 with a
      // demon of level 2 adds 190 * 100 / 1000 = 19, giving 209; P1 = 100 adds 20, giving 229.
      std::int64_t power = base + combat::SatMul(base, kDemonBasePercent * L) / 100;
      power += combat::SatMul(power, P3 * d->m_btSlaveExpLevel) / kPerMille;
      power += combat::SatMul(power, P1) / kPerMille;
      std::vector<TBaseObject*> struck;
      for (TBaseObject* o : ListAround(d, d->m_nCurrX, d->m_nCurrY, r)) {
        if (!Live(o) || !d->IsProperTarget(o)) continue;
        if (std::find(struck.begin(), struck.end(), o) != struck.end()) continue;
        struck.push_back(o);
        const std::int64_t dist = Chebyshev(o->m_nCurrX, o->m_nCurrY, d->m_nCurrX, d->m_nCurrY);
        // F is the loss per cell in thousandths. With F = 200 and a distance of 2, 600 / 1000 of a
        // power of 229 remain, so 137; from 5 cells on the floor of 0 stops the damage from
        // turning negative. The demon decides who is a target, but the strike is sent in the
        // caster's name.
        const std::int64_t damage = combat::SatMul(std::max<std::int64_t>(0, kPerMille - F * dist), power) / kPerMille;
        o->Msg().SendMsg(C, RM_MAGSTRUCK, 0, damage, 0, 0, "", 0, UserMagic->wMagIdx);
      }
      targets.push_back({{"TargetX", d->m_nCurrX.Get()}, {"TargetY", d->m_nCurrY.Get()}});
      // T is the burning time in seconds, and 0 leaves no fire. The body carries place, map and
      // power by value because the demon is already a ghost when the message falls due.
      if (T > 0) {
        TDelaySkillObj body;
        body.ParentSkillID = C->m_btCurrSkillId;
        body.SkillID = TFireBurnEvent::kFireSkill;
        // The field is 32 bits wide, so a larger power is held at the limit instead of wrapping.
        body.Power = static_cast<std::int32_t>(std::clamp<std::int64_t>(power, INT32_MIN, INT32_MAX));
        body.SenderID = C->m_sUserID;
        body.TargetX = d->m_nCurrX;
        body.TargetY = d->m_nCurrY;
        body.Range = static_cast<std::int32_t>(r);
        body.Time = static_cast<std::int32_t>(T);
        body.MapName = d->m_PEnvir->sMapName;
        C->Msg().SendDelayMsg(nullptr, RM_DELAYSKILL, 0, 0, 0, 0, body.asstring(true), kDemonFireDelayMs);
      }
      // This comes after the strikes and the message, which still read the demon's place and map.
      d->MakeGhost();
      C->Msg().SendDefMessage(static_cast<std::uint16_t>(SM_DOGDIE), 0, 0, kDogDieTag, 0, "");
      result = true;
    }
    nlohmann::ordered_json j;
    j["Targets"] = std::move(targets);
    sTargetList = j.dump();
    // The cool time starts only if a demon went off, so a cast that achieved nothing can be
    // repeated at once.
    if (result) UpdateCoolTime(C, UserMagic->wMagIdx);
    return result;
  });
}

void TMagicManager::DelaySkill(TBaseObject* avCret, const std::string& avMsg) {
  if (!Live(avCret) || avCret->m_PEnvir == nullptr) return;
  TDelaySkillObj body;
  if (!body.ReadString(avMsg, true).Ok()) {
    OutErrorLog("[TMagicManager.DelaySkill] unreadable delayed skill dropped for " + avCret->m_sCharName);
    return;
  }
  // the fire belongs to the map it was cast on
  if (body.MapName != avCret->m_PEnvir->sMapName) return;
  // The limit holds for each axis by itself: a caster at x = 100 still lights a fire at x = 120,
  // but not at 121.
  if (std::abs(avCret->m_nCurrX - body.TargetX) > kDelayedFireReach ||
      std::abs(avCret->m_nCurrY - body.TargetY) > kDelayedFireReach)
    return;
  // The skill id picks the look of the fire, ET_FIRE or ET_FIRE2; another id lights nothing. Both
  // ways end in MagMakeFireCrossEx, which caps the time and scales the power.
  if (body.SkillID == TFireBurnEvent::kFireSkill)
    MagMakeAtomCross(avCret, nullptr, body.Power, body.Time, body.TargetX, body.TargetY, kAtomFire, body.Range, 0,
                     nullptr);
  else if (body.SkillID == kGodFireSkill)
    MagMakeFireCrossEx(avCret, nullptr, body.Power, body.Time, body.TargetX, body.TargetY, body.Range, 0, nullptr,
                       ET_FIRE2);
}

}  // namespace quarn
