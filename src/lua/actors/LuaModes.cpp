// Attack modes, states and speed from Lua: the PK level and attack mode,
// forced and asked-for mode switches, the numbered special modes, speed
// rates, the timed-state checks, map cell kinds and the target test.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "lua/actors/FightFunctions.h"
#include "player/PlayObject.h"
#include "player/move/PlayModes.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::luahost {

namespace {

constexpr std::int64_t kModeForcedLast = 7;      // setattackmode / changeattackmode: 0..7
constexpr std::int64_t kModeSpecialLast = 29;    // changemode: 1..29
constexpr std::int64_t kModeSpeedStepTop = 10;   // changespeed: -10..10
constexpr std::int32_t kModeLockBuff = 71;
// The flagged level lies above the highest one that points can reach, so a script can tell a
// flagged player from one with many points.
constexpr std::int32_t kModePkLevelFlagged = 3, kModePkLevelTop = 2;

// Null comes back both when no creature is found and when it is not a player object, so one test
// in the caller covers both.
TPlayObject* ModeOwner(TMyLua& lua, lua_State* L, const char* fn) {
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, fn));
}

// Script numbers outside the 32-bit range stick at its nearest end instead of wrapping to an
// unrelated value.
std::int32_t ModeI32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Unix seconds from now, as a mode's 32-bit end time.
std::int32_t ModeUnixAfter(std::int64_t seconds) {
  // The inner clamp keeps the addition from overflowing for huge inputs; the outer one fits the
  // sum into 0 to 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(GetUnixTime() + std::clamp<std::int64_t>(seconds, -(1LL << 40), 1LL << 40),
                                                            0, std::numeric_limits<std::int32_t>::max()));
}

// Recalculates the player's intervals and those of its live hero.
void ModeCalcSpeed(TPlayObject& p) {
  p.CalcSpeed(false);
  TPlayObject* h = p.m_HeroObject;
  // The hero pointer is checked with ValidCret before it is used, as a non-null pointer alone does
  // not show that the hero still exists.
  if (h && ValidCret(h)) h->CalcSpeed(false);
}

// A state's milliseconds left (the poisons 0 and 1 run as buffs).
std::int64_t ModeStateMs(TBaseObject& c, int state) {
  std::int64_t ms = c.m_wStatusTimeArr[static_cast<std::size_t>(state)];
  // These two poisons may run in the status array, as a buff, or both; the longer remaining time
  // wins.
  if (state == POISON_DECHEALTH || state == POISON_DAMAGEARMOR) ms = std::max(ms, c.GetNewPosionTime(state));
  return ms > 0 ? ms : 0;
}

// The map's world thread is the calling one (or it has none).
bool ModeMapOnThisThread(const TEnvirnoment* e) { return !e->m_ehr || e->m_ehr->IsCurrentThread(); }

// A creature by identity text, refused (logged) on another world thread.
TBaseObject* ModeCreatureById(const std::string& sId, const char* fn) { return LuaCretHere(sId, fn); }

}  // namespace

int GetPKLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetPKLevel");
  if (!p) return 0;
  // The flag outranks the points, whatever their number.
  if (p->m_boPKFlag) return LuaResult(L, {TLuaValue::Int(kModePkLevelFlagged)});
  // Each full hundred points is one level, capped at 2: 99 gives 0, 100 gives 1, and both 250 and
  // 700 give 2.
  return LuaResult(L, {TLuaValue::Int(std::min(p->Abil().m_nPkPoint / 100, kModePkLevelTop))});
}

int GetAttackMode(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetAttackMode");
  if (!c) return 0;
  return LuaResult(L, {TLuaValue::Int(c->m_btAttatckMode)});
}

int SetAttackMode(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ModeOwner(lua, L, "SetAttackMode");
  if (!p) return 0;
  const std::int64_t mode = LuaArgInt(L, 2);
  // Here -1 is let through beside 0 to 7 and passed on unchanged; ChangeAttackMode refuses it.
  if (mode != -1 && (mode < 0 || mode > kModeForcedLast)) return 0;
  p->NpcSetHumAttackMode(static_cast<std::int32_t>(mode), LuaArgInt(L, 3), ModeI32(LuaArgInt(L, 4)),
                         ModeI32(LuaArgInt(L, 5)));
  return 0;
}

int ChangeAttackMode(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ModeOwner(lua, L, "ChangeAttackMode");
  if (!p) return 0;
  const std::int64_t mode = LuaArgInt(L, 2);
  if (mode < 0 || mode > kModeForcedLast) return 0;
  p->ClientChangeAttackMode(static_cast<std::int32_t>(mode));
  return 0;
}

// The end time is recorded first, then the mode's own values are set, and only then are abilities
// recalculated and sent. Keep that order, or the recalculation works from the old values.
int ChangeMode(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "ChangeMode");
  if (!c) return 0;
  const std::int64_t mode = LuaArgInt(L, 2);
  if (mode < 1 || mode > kModeSpecialLast) return 0;
  const std::int64_t secs = LuaArgInt(L, 3);
  const std::int32_t value = ModeI32(LuaArgInt(L, 4));
  const std::int32_t param = ModeI32(LuaArgInt(L, 5));
  // The mode's end lives in its own record only; the bonus slots' expiries
  // (m_dwStatusArrTimeOutTick2) belong to other boosts and stay untouched.
  TChangeMode& m = c->m_wStatusArrValue3[static_cast<std::size_t>(mode - 1)];
  // Seconds become an absolute Unix end time, except -1, which stores the marker for no end. The
  // record is filled for every accepted mode, including those StartSharedChangeMode then handles
  // itself.
  m.nTime = secs == -1 ? kChangeModeForever : ModeUnixAfter(secs);
  // Lua's own modes beside those it starts as the scripts do.
  if (!StartSharedChangeMode(*c, static_cast<int>(mode), secs, ModeUnixAfter(secs), value, param)) {
    // Reached only when StartSharedChangeMode returned false, so a mode it takes over never gets
    // to these cases.
    switch (mode) {
      case 15: case 16: case 17: case 27:
        m.nValue = value;
        break;
      case 22: {
        // The seconds are limited to 2147483 before multiplying, so that the milliseconds, at most
        // 2147483000, fit the 32-bit status array.
        const std::int64_t ms = std::clamp<std::int64_t>(secs, 0, std::numeric_limits<std::int32_t>::max() / 1000) * 1000;
        c->m_wStatusTimeArr[STATE_TRANSPARENT] = static_cast<std::int32_t>(ms);
        // The start tick is stored beside the duration, since a duration alone does not tell when
        // the state began.
        c->m_dwStatusArrTick[STATE_TRANSPARENT] = static_cast<std::int64_t>(GetTickCount64());
        c->m_boHideMode = true;
        c->m_boTransparent = true;
        c->m_boMoveClearHide = false;
        break;
      }
      case 25: c->m_boNoAC = true; break;
      case 26: c->m_boNoMAC = true; break;
      default: break;  // 11, 19, 28, 29: the time alone
    }
  }
  // Recalculation must follow the writes above and precede SendAbility, so that the player is sent
  // the new figures.
  c->RecalcAbilitys(true);
  if (auto* p = c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr) p->SendAbility();
  c->StatusChanged();
  return 0;
}

int ChangeSpeed(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ModeOwner(lua, L, "ChangeSpeed");
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2), step = LuaArgInt(L, 3);
  // A bad index or a step outside -10 to 10 ends the call with no rate changed. The index counts
  // from 1 in Lua and from 0 in the array.
  if (idx < 1 || idx > 3 || step < -kModeSpeedStepTop || step > kModeSpeedStepTop) return 0;
  p->m_SpeedRate[static_cast<std::size_t>(idx - 1)] = static_cast<std::int32_t>(step);
  // The stored rate is only an input: CalcSpeed has to run again, for the player and a live hero,
  // to work out the intervals.
  ModeCalcSpeed(*p);
  return 0;
}

int ChangeSpeedEx(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ModeOwner(lua, L, "ChangeSpeedEx");
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2);
  if (idx < 1 || idx > 3) return 0;
  const auto k = static_cast<std::size_t>(idx - 1);
  const std::int64_t secs = LuaArgInt(L, 4);
  // Unlike ChangeSpeed, this rate is held only to the 32-bit range, not to ten steps either way.
  p->m_SpeedRate[k] = ModeI32(LuaArgInt(L, 3));
  p->m_SpeedRateTag[k] = 1;
  // Half of the largest count of seconds that can be multiplied by 1000, which leaves room for
  // adding the current tick without overflow.
  constexpr std::int64_t kMaxSecs = std::numeric_limits<std::int64_t>::max() / 1000 / 2;
  // The end is a tick in milliseconds: 60 seconds gives now plus 60000. Less than one second
  // stores the largest tick, which in practice is never reached.
  p->m_SpeedRateTick[k] =
      secs < 1 ? std::numeric_limits<Tick>::max() : GetTickCount64() + static_cast<Tick>(std::min(secs, kMaxSecs)) * 1000;
  ModeCalcSpeed(*p);
  return 0;
}

// Returns two results, whether the state is on and its milliseconds left. An unknown creature or
// code gives false rather than no result, so scripts can test the answer directly.
int CheckHumanState(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "CheckHumanState");
  if (!c) return LuaResult(L, {TLuaValue::Bool(false)});
  // The code is narrowed to 8 bits before the switch, so 257 acts as 1.
  const auto code = static_cast<std::uint8_t>(LuaArgInt(L, 2));
  const std::int64_t sub = LuaArgInt(L, 3);
  bool on = false;
  std::int64_t ms = 0;
  // For states whose remaining time is the whole truth: on means that more than 0 ms are left.
  auto byState = [&](int state) {
    ms = ModeStateMs(*c, state);
    on = ms > 0;
  };
  // Without a buff object no action is disabled, so the bit tests of case 12 find nothing.
  const std::uint64_t dis = c->Buff() ? c->Buff()->m_nDisAction : 0;
  auto* pc = c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr;
  switch (code) {
    case 1: byState(STATE_BUBBLEDEFENCEUP); break;
    case 2: on = pc && pc->m_CanGodShield; break;
    case 3:
      // Here the stored value decides, not the time, so the state can be on while 0 ms are
      // reported.
      on = c->m_wStatusArrValue[POISON_LOCKSPELL] != 0;
      ms = ModeStateMs(*c, POISON_LOCKSPELL);
      break;
    case 4: byState(STATE_MAGDEFENCEUP); break;
    case 5: byState(STATE_DEFENCEUP); break;
    case 6: byState(STATE_TRANSPARENT); break;
    case 7: byState(POISON_COOL); break;
    case 8: byState(POISON_STONE); break;
    case 9: on = c->m_boNpcLock; break;
    case 10: byState(POISON_SPIDER); break;
    case 11: {
      // The third argument picks the poison: 1 for health, 2 for armour, 0 for either with the
      // longer time. With 3000 ms and 5000 ms left, 0 reports 5000. Any other number gives false.
      const std::int64_t a = ModeStateMs(*c, POISON_DECHEALTH), b = ModeStateMs(*c, POISON_DAMAGEARMOR);
      if (sub == 1) {
        on = a > 0;
        ms = a;
      } else if (sub == 2) {
        on = b > 0;
        ms = b;
      } else if (sub == 0) {
        on = a > 0 || b > 0;
        ms = std::max(a, b);
      }
      break;
    }
    case 12:
      if (pc) {
        switch (sub) {
          // The first three locks are bits 1, 2 and 4 of the disabled actions; the second and
          // third can also come from a player flag or a buff. These locks report no time.
          case 1: on = (dis & 1) != 0; break;
          case 2: on = (dis & 2) != 0 || pc->m_boNoRunOnly; break;
          case 3: on = (dis & 4) != 0 || (c->Buff() && c->Buff()->FindBuff(kModeLockBuff)); break;
          // Kinds 4 to 8 map to successive bits by shifting 8: kind 4 tests 8, kind 5 tests 16 and
          // kind 8 tests 128.
          case 4: case 5: case 6: case 7: case 8: on = (dis & (std::uint64_t{8} << (sub - 4))) != 0; break;
          default: break;
        }
      }
      break;
    default: break;
  }
  // The time is reported as 0 whenever the state is off, which matters for case 3, where time and
  // value are read separately.
  return LuaResult(L, {TLuaValue::Bool(on), TLuaValue::Int64(on ? ms : 0)});
}

int GridAttr(TMyLua&, lua_State* L) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(LuaArgText(L, 1)) : nullptr;
  if (!e) return 0;
  // The answer is needed at once as the return value, so a map run by another thread is refused
  // and logged, not queued.
  if (!ModeMapOnThisThread(e)) {
    OutScriptLogF("Thread-Protect Map:%s Call:GridAttr", e->sMapName.c_str());
    return 0;
  }
  const std::int32_t x = ModeI32(LuaArgInt(L, 2)), y = ModeI32(LuaArgInt(L, 3));
  bool r = false;
  switch (LuaArgInt(L, 4)) {
    case 1: r = e->CanWalk(x, y, false); break;
    case 2: r = TBaseObject::InSafeZone(e, x, y); break;
    case 3: r = WorldSubsystems().InCastleWarArea(e, x, y); break;
    default: break;
  }
  return LuaResult(L, {TLuaValue::Bool(r)});
}

int IsProperTarget(TMyLua&, lua_State* L) {
  TBaseObject* a = ModeCreatureById(LuaValueText(L, 1), "IsProperTarget");
  // The second creature is looked up only when the first was found, so a failed call logs one
  // refusal at most.
  TBaseObject* b = a ? ModeCreatureById(LuaValueText(L, 2), "IsProperTarget") : nullptr;
  if (!a || !b) return 0;
  // The order of the arguments matters: the first creature is asked whether the second is a proper
  // target for it.
  return LuaResult(L, {TLuaValue::Bool(a->IsProperTarget(b))});
}

}  // namespace quarn::luahost
