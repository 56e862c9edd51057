/*
 * Runs the map events that strike, heal or merely stand on one cell. Each Run first ends the event
 * if its owner is gone, then, for the kinds that strike, checks the interval, gathers the cell's
 * creatures and sends messages to the target or the owner instead of changing health itself;
 * TEvent::Run comes last. Skill settings, script calls and pushes go through the hooks object,
 * which may be null, so each use tests it and falls back to plain behaviour.
 */
#include "world/creature/StrikeEvents.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

std::atomic<IEventStrikeHooks*> g_StrikeHooks{nullptr};

constexpr std::uint32_t kDelayMagicMs = 200;
constexpr std::uint32_t kDelayHealMs = 500;
constexpr std::int32_t kFireBoostKey = 9;        // skill 22 setting: boost on non-players
constexpr std::int32_t kFireBoostUndeadLevel = 7;
constexpr std::int32_t kFireBoostOtherLevel = 6;
constexpr std::int32_t kWindEndOnExitKey = 6;  // skill 114 setting: ends when the caster leaves
constexpr std::int32_t kResistScale = 10000;

IEventStrikeHooks* Hooks() { return g_StrikeHooks.load(std::memory_order_acquire); }

TObjNodeInfor IdentOf(TBaseObject* b) { return b ? *BaseObjectStruP(b) : TObjNodeInfor{}; }

TBaseObject* AsBase(TCellCreature* c) { return dynamic_cast<TBaseObject*>(c); }

// The live creatures on the event's cell.
std::vector<TBaseObject*> CellCreatures(TEvent& e) {
  // The creatures are copied into a list of their own, so a push or script call during a strike
  // cannot upset the walk over the cell. Cell objects that are not a TBaseObject fail the cast and
  // drop out.
  std::vector<TBaseObject*> out;
  if (!e.m_Envir) return out;
  std::vector<TCellCreature*> list;
  e.m_Envir->GeTBaseObjects(e.m_nX, e.m_nY, true, list);
  for (TCellCreature* c : list)
    if (TBaseObject* b = AsBase(c); b && ValidCret(b)) out.push_back(b);
  return out;
}

// Puts x in bits 0 to 15 and y in bits 16 to 31: x 300 and y 200 give 200 * 65536 + 300 =
// 13107500. The unsigned casts stop a negative x from spreading its sign bits over y.
std::int64_t PackXY(std::int32_t x, std::int32_t y) {
  return static_cast<std::int64_t>(static_cast<std::uint16_t>(x)) |
         (static_cast<std::int64_t>(static_cast<std::uint16_t>(y)) << 16);
}

// The owner's delayed hit on a creature (custom and death-eye events).
void DelayMagic(TBaseObject* owner, TBaseObject* target, std::int64_t damage, std::int32_t skill) {
  // The message goes to the owner, not the target, which travels as an integer made from its
  // pointer. The packed cell is where the target stood when the strike was made, not where it is
  // 200 ms later.
  owner->Msg().SendDelayMsg(owner, RM_DELAYMAGIC, damage, PackXY(target->m_nCurrX, target->m_nCurrY), 2,
                            static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(target)), "", kDelayMagicMs,
                            skill);
}

}  // namespace

void SetEventStrikeHooks(IEventStrikeHooks* hooks) { g_StrikeHooks.store(hooks, std::memory_order_release); }
IEventStrikeHooks* EventStrikeHooks() { return g_StrikeHooks.load(std::memory_order_acquire); }

// ---- burning ground ---------------------------------------------------------

bool TFireBurnEvent::InNoFireCircle(const TEnvirnoment* envir, std::int32_t nX, std::int32_t nY) {
  // A centre x below 1 means that the map has no such circle. The distance is the larger of the
  // two axis gaps, so the area is really a square: with centre 100,100 and radius 5, cell 105,97
  // is inside and 106,100 is not. Widening to 64 bits keeps the subtraction from overflowing.
  if (!envir || envir->Flag.nNoFireX < 1) return false;
  const std::int64_t dx = std::llabs(std::int64_t(nX) - envir->Flag.nNoFireX);
  const std::int64_t dy = std::llabs(std::int64_t(nY) - envir->Flag.nNoFireY);
  return std::max(dx, dy) <= envir->Flag.nNoFireR;
}

TFireBurnEvent::TFireBurnEvent(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, std::int32_t nType,
                               std::uint32_t nTime)
    : TEvent(envir, nX, nY, nType, nTime, true) {}

std::unique_ptr<TFireBurnEvent> TFireBurnEvent::Make(TBaseObject* Creat, std::int32_t nX, std::int32_t nY,
                                                     std::int32_t nType, std::uint32_t nTime, std::int64_t nDamage,
                                                     std::uint8_t nSkillId, std::int32_t avattackID) {
  // Checked here as well as in MakeOn, because the owner's map is read before that call.
  if (!Creat || !ValidCret(Creat)) return nullptr;
  return MakeOn(Creat->m_PEnvir, Creat, nX, nY, nType, nTime, nDamage, nSkillId, avattackID);
}

std::unique_ptr<TFireBurnEvent> TFireBurnEvent::MakeOn(TEnvirnoment* envir, TBaseObject* Creat, std::int32_t nX,
                                                       std::int32_t nY, std::int32_t nType, std::uint32_t nTime,
                                                       std::int64_t nDamage, std::uint8_t nSkillId,
                                                       std::int32_t avattackID) {
  if (!Creat || !ValidCret(Creat) || InNoFireCircle(envir, nX, nY)) return nullptr;
  std::unique_ptr<TFireBurnEvent> e(new TFireBurnEvent(envir, nX, nY, nType, nTime));
  e->m_nDamage = nDamage;
  e->m_OwnBaseObject = Creat;
  e->m_SkillId = nSkillId;
  e->m_attackID = avattackID;
  // A caster's own effect replaces the default one only when it is not 0.
  if (Creat->CheckPlayer() || Creat->CheckHero()) {
    if (IEventStrikeHooks* h = Hooks())
      if (std::int32_t fx = h->CasterSkillEffect(Creat, kFireSkill); fx != 0) e->m_nEffectId = fx;
  }
  if (nSkillId == kFireSkill) {
    e->m_ChangeMapEnd = g_DataConfig->boCloseFireCrossOnLeaveMap;
  } else if (nSkillId == kWindCrossSkill) {
    IEventStrikeHooks* h = Hooks();
    // Without hooks the wind cross does not end on a map change; other skills keep the field's
    // default, false.
    e->m_ChangeMapEnd = h && h->SkillValue(kWindCrossSkill, kWindEndOnExitKey, 2) == 1;
  }
  return e;
}

void TFireBurnEvent::Run() {
  if (OwnerGone(m_ChangeMapEnd)) {
    End();
    return;
  }
  const Tick now = GetTickCount64();
  // An owner on another world thread is not read here: no strike for it.
  auto* owner = static_cast<TBaseObject*>(HereOrNull(m_OwnBaseObject));
  if (owner && TickSince(now, m_dwStrikeTick) > kStrikeMs) {
    // Stamped before the cell is searched, so an empty cell also uses up the strike and a creature
    // stepping in just afterwards waits for the next one.
    m_dwStrikeTick = now;
    IEventStrikeHooks* hooks = EventStrikeHooks();
    for (TBaseObject* t : CellCreatures(*this)) {
      if (!owner->IsProperTarget(t) || t->m_boSuperManEx) continue;
      // Resistance counts in ten-thousandths: 2500 spares the creature about one fire strike in
      // four. Adding 1 to the roll keeps a resistance of 0 from ever sparing it.
      if (m_SkillId == kFireSkill && t->uAbil && GameRandom(kResistScale) + 1 <= t->uAbil->m_nDecHQ) continue;
      // A custom damage handler takes the place of the message only; the
      // wind-cross push below still follows.
      const bool handled =
          m_SkillId != kFireSkill && hooks && hooks->CustomDamage(owner, t, m_attackID, m_nDamage, m_SkillId);
      if (!handled) {
        std::int64_t damage = m_nDamage;
        if (m_SkillId == kFireSkill && !t->CheckPlayer() && hooks &&
            hooks->SkillValue(kFireSkill, kFireBoostKey, 0) == 1) {
          // The boost is a whole percentage, rounded down: 15 percent of 50 is 750 / 100 = 7, so
          // 57 is sent. Players never get here, and the setting must be switched on at level 0
          // first.
          const std::int64_t pct = hooks->SkillValue(
              kFireSkill, kFireBoostKey, t->m_btLifeAttrib == 1 ? kFireBoostUndeadLevel : kFireBoostOtherLevel);
          damage += pct * damage / 100;
        }
        t->Msg().SendMsg(owner, RM_MAGSTRUCK_MINE, 0, damage, 0, 0, "", 0, m_SkillId);
      }
      // m_SkillLevel stays -1 unless the creator sets it after Make, and such an event burns
      // without pushing. Bosses take the damage but are not pushed.
      if (m_SkillId == kWindCrossSkill && m_SkillLevel != -1 && !t->CheckBoss()) {
        if (IEventStrikeHooks* h = Hooks()) h->WindPush(owner, t, m_SkillLevel);
      }
    }
  }
  TEvent::Run();
}

// ---- custom-skill ground ----------------------------------------------------

TCustomMagicEvent::TCustomMagicEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nTime,
                                     std::int64_t nDamage, std::int32_t nDamageTick, std::int32_t nEffectID,
                                     bool boClearOnLeaveMap, std::int32_t nMagicId, std::int32_t nCMType)
    : TEvent(Creat ? Creat->m_PEnvir : nullptr, nX, nY, ET_CustomMagic,
             static_cast<std::uint32_t>(std::max<std::int64_t>(nTime, kMinLifeMs)), nEffectID > 0) {
  // Lifetime and interval have floors of 1000 ms and 500 ms. The lifetime is compared as a signed
  // 64-bit value before the cast, so -5 becomes 1000 and not a huge unsigned number.
  m_OwnBaseObject = Creat;
  m_OwnerIdent = IdentOf(Creat);
  m_nEffectId = nEffectID;
  m_nDamage = nDamage;
  m_nDamageTick = std::max(nDamageTick, kMinDamageTick);
  m_boClearOnLeaveMap = boClearOnLeaveMap;
  m_nMagicId = nMagicId;
  m_nCMType = nCMType;
}

void TCustomMagicEvent::RefreshData(TBaseObject* Creat, std::int32_t nTime, std::int64_t nDamage,
                                    std::int32_t nDamageTick, std::int32_t nMagicId) {
  m_OwnBaseObject = Creat;
  m_OwnerIdent = IdentOf(Creat);
  m_dwContinueTime = static_cast<std::uint32_t>(std::max<std::int64_t>(nTime, kMinLifeMs));
  m_dwRunStart = GetTickCount64();
  m_nDamage = nDamage;
  m_nDamageTick = std::max(nDamageTick, kMinDamageTick);
  m_nMagicId = nMagicId;
}

void TCustomMagicEvent::Run() {
  // Resolved before OwnerGone so that a freed owner turns into null before anything reads through
  // the old pointer. A zero handle leaves the pointer as it is.
  if (m_OwnBaseObject && !m_OwnerIdent.IsZero()) m_OwnBaseObject = CretFromIdent(m_OwnerIdent);
  if (OwnerGone(m_boClearOnLeaveMap)) {
    End();
    return;
  }
  const Tick now = GetTickCount64();
  auto* owner = static_cast<TBaseObject*>(HereOrNull(m_OwnBaseObject));
  if (owner && (m_nDamageTick < 0 || TickSince(now, m_dwStrikeTick) > static_cast<Tick>(m_nDamageTick))) {
    m_dwStrikeTick = now;
    for (TBaseObject* t : CellCreatures(*this)) {
      // Checked again for each target, since the hooks called for the previous one may have run
      // scripts that removed the owner.
      if (!ValidCret(owner)) break;
      if (m_nCMType == kHostile && owner->IsProperTarget(t)) {
        if (IEventStrikeHooks* h = Hooks()) {
          h->SetLastHiter(t, owner);
          h->MagTagFuncCall(t, owner, m_nMagicId, 0);
        }
        DelayMagic(owner, t, m_nDamage, m_nMagicId);
        if (m_nMagicId > kScriptedSkillFrom)
          if (IEventStrikeHooks* h = Hooks()) h->MapEventEffect(owner, m_nMagicId, t);
      } else if (m_nCMType == kFriendly && owner->IsProperFriend(t)) {
        if (IEventStrikeHooks* h = Hooks()) h->MagTagFuncCall(t, owner, m_nMagicId, 1);
        // The heal is sent by the target to itself, so the message does not name the owner as
        // sender. It arrives after 500 ms, against 200 ms for a hostile hit.
        t->Msg().SendDelayMsg(t, RM_DELAYHP, 0, m_nDamage, 4, 0, "+", kDelayHealMs);
        if (m_nMagicId > kScriptedSkillFrom)
          if (IEventStrikeHooks* h = Hooks()) h->MapEventEffect(owner, m_nMagicId, t);
      }
    }
  }
  TEvent::Run();
}

// ---- death-eye fire and ice walls ----------------------------------------------

TDeathEyeFireEvent::TDeathEyeFireEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nType,
                                       std::uint32_t nTime, std::int64_t nDamage, std::int32_t nCenterX,
                                       std::int32_t nCenterY, std::int32_t /*nRange*/)
    : TEvent(Creat ? Creat->m_PEnvir : nullptr, nX, nY, nType, nTime, nX == nCenterX && nY == nCenterY) {
  // The effect is fixed at creation, while the hit interval is read from the configuration on each
  // Run. Only the event on the centre cell passes true as the last argument of the base
  // constructor.
  m_nEffectId = g_DataConfig->nDeathEyeFireEffect;
  m_nDamage = nDamage;
  m_OwnBaseObject = Creat;
}

void TDeathEyeFireEvent::Run() {
  if (OwnerGone(g_DataConfig->boCloseFireCrossOnLeaveMap)) {
    End();
    return;
  }
  const Tick now = GetTickCount64();
  const std::int32_t wait = g_DataConfig->nDeathEyeFireHitWait;
  auto* owner = static_cast<TBaseObject*>(HereOrNull(m_OwnBaseObject));
  // A negative wait strikes on every run, and testing it first keeps it out of the unsigned
  // comparison. With a wait of 0 the clock must still have moved since the last strike.
  if (owner && (wait < 0 || TickSince(now, m_dwStrikeTick) > static_cast<Tick>(wait))) {
    m_dwStrikeTick = now;
    for (TBaseObject* t : CellCreatures(*this)) {
      if (!ValidCret(owner) || !owner->IsProperTarget(t)) continue;
      if (IEventStrikeHooks* h = Hooks()) h->SetLastHiter(t, owner);
      DelayMagic(owner, t, m_nDamage, kDeathEyeSkill);
    }
  }
  TEvent::Run();
}

TIceWallEvent::TIceWallEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nType,
                             std::uint32_t nTime, std::int64_t nDamage, std::int32_t avEffectId)
    : TEvent(Creat ? Creat->m_PEnvir : nullptr, nX, nY, nType, nTime, true) {
  m_nDamage = nDamage;
  m_OwnBaseObject = Creat;
  m_nEffectId = avEffectId;
}

// Strikes nobody: it only ends the wall when the owner is gone, with the leave-map rule always on
// instead of taken from a setting.
void TIceWallEvent::Run() {
  if (OwnerGone(true)) {
    End();
    return;
  }
  TEvent::Run();
}

}  // namespace quarn
