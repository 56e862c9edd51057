// Monster definitions read by index, timed ability changes of any
// creature, renaming a player's slave monster and the kind tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MonInfo.h"
#include "foundation/words/WordDict.h"
#include "lua/actors/MonsterFunctions.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/actions/PlayerActions.h"

namespace quarn::luahost {

namespace {

// The positions of the ability change and the slots they use.
constexpr std::int64_t kQueryLastPosition = 14;
constexpr std::int32_t kQueryAttackSlot = 22, kQueryWalkSlot = 21;
// Neither interval goes below this many milliseconds.
constexpr std::int32_t kQueryIntervalFloor = 100;

std::int32_t QuerySlotOf(std::int64_t pos) {
  if (pos == 13) return kQueryAttackSlot;
  if (pos == 14) return kQueryWalkSlot;
  return static_cast<std::int32_t>(pos);
}

// old less old x percent / 100 (rounded), not below the floor (worked in
// floating point, so that no percentage overflows the product).
std::int32_t QueryCutInterval(std::int32_t old, std::int64_t percent) {
  const double cut = std::nearbyint(static_cast<double>(old) * static_cast<double>(percent) / 100.0);
  const double next = static_cast<double>(old) - cut;
  if (next <= kQueryIntervalFloor) return kQueryIntervalFloor;
  if (next >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(next);
}

// A number or numeric text rounded to the nearest whole number (halves to
// the even one), held within the 64-bit range (a huge or non-numeric
// value never reaches the cast).
std::int64_t QueryWhole(lua_State* L, int i) {
  const double d = std::nearbyint(LuaArgNumber(L, i));
  if (!(d == d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// A monster kind whose master is a live player.
bool QueryPlayersMonster(const TBaseObject* o) {
  return o && o->CheckMon() && ValidCret(o->m_Master) && o->m_Master->CheckPlayer();
}

// The name rules of shown names: no prohibited word, the name characters.
bool QueryNameAllowed(const std::string& name) {
  return GetWordList()->FindWord(name).empty() && CheckChrName(Utf8ToGbk(name));
}

}  // namespace

int GetMonBaseInfo(TMyLua&, lua_State* L) {
  const std::int64_t idx = LuaArgInt(L, 1);
  if (idx <= 0) return 0;
  TEngineRegistries* reg = MonsterRegistries();
  const std::shared_ptr<const TMonsterTable> table = reg ? reg->MonsterList() : nullptr;
  if (!table) return 0;
  const TMonInfo* def = nullptr;
  const auto& entries = table->Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (*it && (*it)->Idx == idx) {
      def = it->get();
      break;
    }
  if (!def) return 0;
  switch (LuaArgInt(L, 2)) {
    case 1: return LuaResult(L, {TLuaValue::Text(def->sName)});
    case 2: return LuaResult(L, {TLuaValue::Int(def->nColor)});
    case 3: return LuaResult(L, {TLuaValue::Int64(static_cast<std::int64_t>(def->dwExp))});
    case 4: return LuaResult(L, {TLuaValue::Int(def->IsBoss() ? 1 : 0)});
    // Another code: one result without a value (nil, never a left-over argument).
    default: return LuaResult(L, {TLuaValue::Nil()});
  }
}

int ChangeMobAbility(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeMobAbility");
  if (!p || p->m_wRaceServer != 0) return 0;
  TBaseObject* target = LuaCretHere(LuaArgText(L, 2), "ChangeMobAbility");
  if (!target) return 0;
  const std::int64_t pos = LuaArgInt(L, 3);
  const std::string op = LuaArgText(L, 4);
  const std::int64_t value = QueryWhole(L, 5);
  const std::int64_t seconds = QueryWhole(L, 6);
  if (pos < 1 || pos > kQueryLastPosition || value < 0) return 0;
  const std::int32_t slot = QuerySlotOf(pos);
  const auto i = static_cast<std::size_t>(slot - 1);
  std::int64_t& v = target->m_wStatusArrValue2[i];
  switch (op.empty() ? '\0' : op[0]) {
    case '+':
      if (__builtin_add_overflow(v, value, &v)) v = std::numeric_limits<std::int64_t>::max();
      break;
    case '-': v = v < value ? 0 : v - value; break;
    case '=': v = value; break;
    default: break;  // an empty or unknown operator changes no value
  }
  target->m_dwStatusArrTimeOutTick2[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(GetUnixTime()) + std::clamp<std::int64_t>(seconds, -(1LL << 40), 1LL << 40), 0,
      std::numeric_limits<std::int32_t>::max()));
  target->RecalcAbilitys(true);
  target->RefNameColor();
  if (target->CheckMon()) {
    if (slot == kQueryWalkSlot) target->m_nWalkSpeed = QueryCutInterval(target->m_nWalkSpeedOld, v);
    if (slot == kQueryAttackSlot) target->m_nNextHitTime = QueryCutInterval(target->m_nNextHitTimeOld, v);
  }
  return 0;
}

int ChangeMonName(TMyLua& lua, lua_State* L) {
  TBaseObject* mon = GetBaseObj(lua, L, "ChangeMonName");
  if (!QueryPlayersMonster(mon)) return 0;
  const std::string name = LuaArgText(L, 2);
  if (!QueryNameAllowed(name)) return LuaResult(L, {TLuaValue::Bool(false)});
  mon->m_sShowName = name;
  mon->m_BoHideMaster = LuaArgInt(L, 3) > 0;
  mon->RefShowName();
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int IsMoN(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "IsMon");
  return LuaResult(L, {TLuaValue::Bool(o && o->CheckMon())});
}

int IsMob(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "IsMob");
  return LuaResult(L, {TLuaValue::Bool(QueryPlayersMonster(o))});
}

int IsPlayer(TMyLua& lua, lua_State* L) {
  TBaseObject* o = GetBaseObj(lua, L, "IsPlayer");
  if (!o) return 0;
  return LuaResult(L, {TLuaValue::Bool(o->CheckPlayer())});
}

int IsNotNull(TMyLua& lua, lua_State* L) {
  if (LuaArgText(L, 1).empty()) return LuaResult(L, {TLuaValue::Bool(false)});
  return LuaResult(L, {TLuaValue::Bool(GetBaseObj(lua, L, "IsNotNull") != nullptr)});
}

}  // namespace quarn::luahost
