// Magic release and combat power from Lua: script casts, extra skill power
// and defence, the timed attack-power rate, the damage-absorbing pool,
// area harm, poison, hit effects and the damage-number effect.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "lua/actors/FightFunctions.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/creature/CreatureRecords.h"
#include "world/maps/Envir.h"

namespace quarn::luahost {

namespace {

// Ids outside the 32-bit range are refused before the narrowing cast, so 4294967297 finds nothing
// instead of wrapping to skill 1. A missing registry also gives nullptr. The release functions
// call this as a test that the skill exists; once it has passed, their own cast of the id to 32
// bits loses nothing.
const TMagic* CombatSkillById(std::int64_t id) {
  if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max()) return nullptr;
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(static_cast<std::int32_t>(id)) : nullptr;
}

// Script numbers arrive as 64-bit and saturate here instead of wrapping: 3000000000 becomes
// 2147483647, with the sign kept.
std::int32_t CombatI32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Argument 1 as a player or hero; other creatures count as nothing.
TPlayObject* CombatOwner(TMyLua& lua, lua_State* L, const char* fn) {
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, fn));
}

// A player (type code 0) only.
TPlayObject* CombatPlayer(TMyLua& lua, lua_State* L, const char* fn) {
  TBaseObject* c = GetBaseObj(lua, L, fn);
  return c && c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr;
}

// setmagicpower / setmagicdefpower: argument 2 as a non-zero id, else a name.
int CombatSetPower(TMyLua& lua, lua_State* L, const char* fn, std::int32_t kind) {
  TPlayObject* p = GetPlayObj(lua, L, fn);
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  TEngineRegistries* r = MonsterRegistries();
  const TMagic* m = nullptr;
  // The id decides the path: an unknown non-zero id ends with no skill and is not tried as a name,
  // and a skill numbered 0 can be reached by name only.
  if (id != 0)
    m = CombatSkillById(id);
  else if (r) {
    const std::string name = LuaArgText(L, 2);
    if (!name.empty()) m = r->FindMagic(std::string_view(name));
  }
  if (!m) return 0;
  // The id comes from the record found, so both ways of naming a skill end in the same call. kind
  // is 0 from SetMagicPower and 1 from SetMagicDefPower; the flag is true only when argument 4 is
  // above zero.
  p->SetUserMagicPower(m->wMagicID, CombatI32(LuaArgInt(L, 3)), LuaArgInt(L, 4) > 0, kind);
  return 0;
}

}  // namespace

int ReleaseMagic(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatOwner(lua, L, "ReleaseMagic");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  if (!CombatSkillById(id)) return 0;
  // The script's argument order is not the call's order: argument 4 goes in before 3, and 6 before
  // 5. Argument 6 keeps just its low 8 bits, so 257 arrives as 1.
  p->NextReleaseMagic(static_cast<std::int32_t>(id), CombatI32(LuaArgInt(L, 4)), CombatI32(LuaArgInt(L, 3)),
                      static_cast<std::uint8_t>(LuaArgInt(L, 6)), CombatI32(LuaArgInt(L, 5)));
  return 0;
}

int ReleaseMagicPos(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatPlayer(lua, L, "ReleaseMagic_Pos");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  // The map is tested here because the bounds check that follows reads its width and height.
  if (!CombatSkillById(id) || !p->m_PEnvir) return 0;
  const std::int64_t x = LuaArgInt(L, 5), y = LuaArgInt(L, 6);
  // Compared as 64-bit values before the casts below, so a huge coordinate cannot wrap into the
  // map. On a map 100 wide, x may be 0 to 99.
  if (x < 0 || y < 0 || x >= p->m_PEnvir->Width() || y >= p->m_PEnvir->Height()) return 0;
  p->NextReleaseMagicAt(static_cast<std::int32_t>(id), CombatI32(LuaArgInt(L, 4)), CombatI32(LuaArgInt(L, 3)),
                        CombatI32(LuaArgInt(L, 7)), nullptr, static_cast<std::int32_t>(x),
                        static_cast<std::int32_t>(y));
  return 0;
}

int ReleaseMagicTarget(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatPlayer(lua, L, "ReleaseMagic_Target");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  if (!CombatSkillById(id)) return 0;
  const std::string sTarget = LuaValueText(L, 5);
  TBaseObject* t = LuaCretHere(sTarget, "ReleaseMagic_Target");
  // It is not enough that the target resolves: its user id must also be among the actors visible
  // to the caster, otherwise nothing is cast.
  if (!t || !p->m_VisibleActors.ContainsKey(t->m_sUserID)) return 0;
  // The same call as in ReleaseMagicPos, but here the creature is given and the coordinates are 0,
  // 0; there the target is nullptr and the coordinates count.
  p->NextReleaseMagicAt(static_cast<std::int32_t>(id), CombatI32(LuaArgInt(L, 4)), CombatI32(LuaArgInt(L, 3)),
                        CombatI32(LuaArgInt(L, 6)), t, 0, 0);
  return 0;
}

int SetMagicPower(TMyLua& lua, lua_State* L) { return CombatSetPower(lua, L, "SetMagicPower", 0); }

int SetMagicDefPower(TMyLua& lua, lua_State* L) { return CombatSetPower(lua, L, "SetMagicDefPower", 1); }

int PowerRate(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatOwner(lua, L, "PowerRate");
  if (!p) return 0;
  const std::int64_t rate = LuaArgInt(L, 2), secs = LuaArgInt(L, 3);
  // One negative value refuses the whole call, so a rate already running keeps both its strength
  // and its time. Zero is accepted for either.
  if (rate < 0 || secs < 0) return 0;
  p->m_nPowerRate = CombatI32(rate);
  p->m_dwPowerRateTime = static_cast<std::uint32_t>(std::min<std::int64_t>(secs, std::numeric_limits<std::uint32_t>::max()));
  // The seconds count from now, whenever the player's run last counted.
  p->m_dwPowerRateTick = GetTickCount64();
  return 0;
}

int SetSuckDamage(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatOwner(lua, L, "SetSuckDamage");
  if (!p) return 0;
  const std::string op = LuaArgText(L, 2);
  // An empty operator returns before the two rates at the end are touched. Otherwise the first
  // character alone selects the operation.
  if (op.empty()) return 0;
  TSuckDamageRec& r = p->m_SuckDamageRec;
  const std::int64_t n = LuaArgInt(L, 3);
  const std::int64_t limit = p->m_nSuckDamageLimit;
  const std::int64_t pool = r.nCount;
  switch (op[0]) {
    case '+':
      // Adds no more than the room left: with a limit of 100 and a pool of 80, adding 50 gives
      // 100. With a limit of 0, or a pool already at the limit, nothing is added.
      if (limit > 0 && pool < limit) r.nCount = CombatI32(pool + std::min<std::int64_t>(n, limit - pool));
      break;
    // Taking more than the pool holds empties it: 30 less 50 gives 0.
    case '-': r.nCount = pool > n ? CombatI32(pool - n) : 0; break;
    // A set value is cut to the limit too, so SetMaxSuckDamage has to raise the limit before a
    // larger pool can be set.
    case '=': r.nCount = CombatI32(std::min<std::int64_t>(n, limit)); break;
    default: break;
  }
  // Both rates are stored after the switch whatever the operator did, even an unknown one. A
  // script that only wants to change the pool must pass the current rates again.
  r.wBiLi1000 = static_cast<std::uint16_t>(LuaArgInt(L, 4));
  r.btRate100 = static_cast<std::uint8_t>(LuaArgInt(L, 5));
  return 0;
}

int SetMaxSuckDamage(TMyLua& lua, lua_State* L) {
  TPlayObject* p = CombatOwner(lua, L, "SetMaxSuckDamage");
  if (!p) return 0;
  const std::string op = LuaArgText(L, 2);
  if (op.empty()) return 0;
  const std::int64_t n = LuaArgInt(L, 3);
  const bool alsoPool = LuaArgInt(L, 4) == 1;
  // One operation for two fields: it runs on the limit and, when argument 4 is 1, again on the
  // pool with the same operator and amount. With limit 100 and pool 40, '+' 20 gives 120 and 60.
  // Without that argument the pool stays as it is, even above a lowered limit.
  auto apply = [&](auto& field) {
    const std::int64_t cur = field;
    switch (op[0]) {
      case '+': field = CombatI32(cur + n); break;
      case '-': {
        const std::int64_t v = cur - n;
        field = v < 1 ? 0 : CombatI32(v);
        break;
      }
      case '=': field = CombatI32(n); break;
      default: break;
    }
  };
  apply(p->m_nSuckDamageLimit);
  if (alsoPool) apply(p->m_SuckDamageRec.nCount);
  return 0;
}

int RangeHarm(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "RangeHarm");
  if (!c) return 0;
  TRangeHarmData d;
  d.DestX = CombatI32(LuaArgInt(L, 2));
  d.DestY = CombatI32(LuaArgInt(L, 3));
  d.DestRange = CombatI32(LuaArgInt(L, 4));
  d.Damage = CombatI32(LuaArgInt(L, 5));
  d.AddType = CombatI32(LuaArgInt(L, 6));
  d.TypeValue = CombatI32(LuaArgInt(L, 7));
  // The one flag among the arguments: any value above zero turns it on, while the numbers around
  // it are clamped to 32 bits.
  d.CheckTypeState = LuaArgInt(L, 8) > 0;
  d.TargetType = CombatI32(LuaArgInt(L, 9));
  d.ModelEffectId = CombatI32(LuaArgInt(L, 10));
  d.MonNum = 0;  // no limit
  c->RangeHarmObject(d);
  return 0;
}

int MakePosion(TMyLua& lua, lua_State* L) {
  // Any creature may be poisoned, whichever world thread owns it; its timed
  // states are its own thread's, so one of another thread is poisoned there.
  TBaseObject* c = GetBaseObjAnyThread(lua, L, "MakePosion");
  if (!c) return 0;
  const std::int32_t type = CombatI32(LuaArgInt(L, 2));
  // The arguments are read from the Lua stack now and captured by value below, because a posted
  // call may run after this function has returned. The call uses the creature it is handed, not c.
  const std::int64_t time = LuaArgInt(L, 3), points = LuaArgInt(L, 4);
  // At once on its own thread, else posted there.
  c->RunOnOwnerThread([type, time, points](TBaseObject* o) { o->MakePoison(type, time, points, true, nullptr, 0); });
  return 0;
}

int SendAttackEff(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SendAttackEff");
  if (!c) return 0;
  const auto type = static_cast<std::uint8_t>(LuaArgInt(L, 2));
  const auto damage = static_cast<std::int32_t>(LuaArgInt(L, 3));
  const std::string who = LuaValueText(L, 4);
  // The star sends one reference message and ends the call; neither of the two single sends below
  // happens then.
  if (who == "*") {
    c->Msg().SendRefMsg(RM_ATTACKEFF, 0, type, damage, 0, "");
    return 0;
  }
  // Done before the handle is read, so a player still gets its own effect when argument 4 names no
  // creature.
  if (c->CheckPlayer()) c->SendAttackEff(type, c->m_sUserID, damage);
  // The other creature is named by its registry handle (slot * 2^32 +
  // serial, in decimal); no address is ever read from a script.
  std::uint64_t handle = 0;
  // Parsing stops at the first character that is no digit; empty text or text without a leading
  // digit is an error and ends the call, as does a handle of 0.
  const auto res = std::from_chars(who.data(), who.data() + who.size(), handle);
  if (res.ec != std::errc() || handle == 0 || !G_CretIdent) return 0;
  TObjNodeInfor ident;
  // The high half is the slot and the low half the serial: 4294967298 is 1 * 2^32 + 2, so slot 1
  // and serial 2.
  ident.IdxInArray = static_cast<std::int32_t>(handle >> 32);
  ident.Ident = static_cast<std::int32_t>(handle & 0xFFFFFFFFu);
  TBaseObject* t = G_CretIdent->GetObj(ident);
  // Shown by the other creature's own thread.
  if (t && ValidCret(t))
    t->RunOnOwnerThread([type, from = c->m_sUserID, damage](TBaseObject* o) { o->SendAttackEff(type, from, damage); });
  return 0;
}

int SetAttackEffType(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SetAttackEffType");
  if (!c) return 0;
  const std::int32_t type = CombatI32(LuaArgInt(L, 2));
  // Counts how often the same type was set in a row: after some other type, setting 5, 5, 7 leaves
  // 1, 2, 1. The comparison needs the old type, so the new one is stored last. The count stops at
  // the 32-bit maximum instead of overflowing.
  if (c->m_nAttackEff == type)
    c->m_nAttackEffNum = c->m_nAttackEffNum < std::numeric_limits<std::int32_t>::max() ? c->m_nAttackEffNum + 1
                                                                                      : c->m_nAttackEffNum;
  else
    c->m_nAttackEffNum = 1;
  c->m_nAttackEff = type;
  return 0;
}

}  // namespace quarn::luahost
