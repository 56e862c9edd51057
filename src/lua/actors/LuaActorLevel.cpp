// Level, experience, rebirth, currencies, bound currencies and the bonus
// points placed on abilities, from Lua.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/actors/ActorAbilFunctions.h"
#include "player/PlayObject.h"
#include "player/PlayScriptPay.h"
#include "player/items/PlayMoney.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/MyLua.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn::luahost {

namespace {

constexpr std::uint8_t kLevelExpKindScript = 2;
constexpr std::int32_t kLevelMoneyLogType = 99;
constexpr std::int32_t kLevelRebirthLogAct = 9999;
constexpr std::int64_t kLevelRebirthMost = 255;
constexpr std::int64_t kLevelStoreMost = std::numeric_limits<std::uint16_t>::max();
// m_SysVal entries of the placed bonus points: positions 1 to 10 are the
// halves of 51 to 55, positions 11 to 18 the entries 56 to 63.
constexpr std::int64_t kBonusPosHalfLast = 10, kBonusPosLast = 18;
constexpr std::size_t kBonusSysValFirst = 51, kBonusSysValWhole = 56;

// A Lua number truncated toward zero to 64 bits (saturated; NaN gives 0).
std::int64_t LevelTruncArg(lua_State* L, int i) {
  // Integers skip the double, which cannot hold every whole number above 2^53.
  if (lua_isinteger(L, i)) return static_cast<std::int64_t>(lua_tointeger(L, i));
  const double d = LuaArgNumber(L, i);
  if (std::isnan(d)) return 0;
  // The limits sit a little inside the 64-bit range (about 9.223e18), because casting a double
  // beyond that range is undefined.
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(d));
}

std::string LevelNpcName(TMyLua& lua) { return lua.GetCharName(); }

// Argument 2 names an item, whose Reserved field is the currency id the bound-money calls take. No
// item manager, an unknown item or a zero Reserved gives nullptr, on which both callers hand back
// no value.
const TItem* LevelBindItem(lua_State* L) {
  TItemMagange* m = ItemManager();
  const TItem* it = m ? m->GetItem(LuaArgText(L, 2)) : nullptr;
  return it && it->Reserved != 0 ? it : nullptr;
}

// The m_SysVal entry of a bonus position and whether it is a half (and which).
bool LevelBonusPos(std::int64_t pos, std::size_t& entry, int& half) {
  // entry and half are set only when the result is true. Position 3 is the low half of entry 52
  // and position 4 its high half; position 11 is entry 56 and position 18 entry 63, with half -1
  // marking a whole entry.
  if (pos < 1 || pos > kBonusPosLast) return false;
  if (pos <= kBonusPosHalfLast) {
    entry = kBonusSysValFirst + static_cast<std::size_t>((pos - 1) / 2);
    half = (pos % 2 == 1) ? 0 : 1;  // odd: the low half (minimum), even: the high half
  } else {
    entry = kBonusSysValWhole + static_cast<std::size_t>(pos - kBonusPosHalfLast - 1);
    half = -1;
  }
  return true;
}

}  // namespace

int ChangeExp(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ChangeExp");
  if (!p) return 0;
  const std::string sOp = LuaArgText(L, 2);
  if (sOp.empty()) return 0;
  const std::int64_t amount = LevelTruncArg(L, 3);
  MyAbil& a = p->Abil();
  // Only the operator's first character counts, and an unknown one changes nothing.
  switch (sOp[0]) {
    case '+':
      p->GetExp(amount, kLevelExpKindScript, 0, true, false, LevelNpcName(lua) + "npc给与+", 0);
      // Only a gain feeds the bag items (a negative amount is no gain).
      if (LuaArgBool(L, 4) && amount > 0) p->AddExpToBagItem(static_cast<std::uint32_t>(amount));
      return 0;
    case '=':
      if (amount < 0) return 0;
      // A negative amount has returned by now, so a refused call keeps the old experience. Both
      // copies are cleared first, so that GetExp grants the amount on top of zero.
      a.m_Abil.Exp = 0;
      a.m_WAbil.Exp = 0;
      p->GetExp(amount, kLevelExpKindScript, 0, false, false, LevelNpcName(lua) + "npc给与=", 0);
      return 0;
    case '-': TakeExpByLevels(*p, amount, 0); return 0;
    default: return 0;
  }
}

int ChangeLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ChangeLevel");
  if (!p) return 0;
  // A missing operator raises an error, while an empty or unknown one falls through below and
  // leaves the level as it was.
  if (lua_isnoneornil(L, 2)) throw std::runtime_error("operator missing");
  const std::string sOp = LuaArgText(L, 2);
  // The amount is narrowed to 32 bits but summed in 64, so old + n cannot overflow.
  const std::int64_t n = static_cast<std::int32_t>(LuaArgInt(L, 3));
  const std::int64_t most = std::min<std::int64_t>(g_DataConfig->nMaxLevel, kLevelStoreMost);
  MyAbil& a = p->Abil();
  const std::int32_t old = a.GetLevel();
  std::int64_t level = -1;
  // With a maximum of 100 and a player at 95, "+" 10 gives 100 and "-" 200 gives 0, while "=" 101
  // or "=" 0 is ignored rather than clamped. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  switch (sOp.empty() ? '\0' : sOp[0]) {
    case '+': level = std::clamp<std::int64_t>(old + n, 0, std::max<std::int64_t>(most, 0)); break;
    case '-': level = std::clamp<std::int64_t>(old - n, 0, std::max<std::int64_t>(most, 0)); break;
    case '=':
      if (n > 0 && n <= most) level = n;
      break;
    default: break;
  }
  if (level < 0) return 0;
  // The level is stored before the abilities are worked out from it, and HasLevelUp is handed the
  // level from before the change.
  a.SetLevel(static_cast<std::uint16_t>(level));
  a.RecalcLevelAbilitys();
  p->HasLevelUp(old);
  return 0;
}

static int RenewLevelBody(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "RestRenewLevel");
  if (!p) return 0;
  const std::int64_t add = LuaArgInt(L, 2), level = LuaArgInt(L, 3), bonus = LuaArgInt(L, 4);
  if (add < 0 || level < 0 || bonus < 0) return 0;
  // Refusals come before the first change: at 250 rebirths, adding 5 passes, while adding 6 leaves
  // level, experience and bonus points alone too.
  if (p->m_btReLevel + add > kLevelRebirthMost) return 0;
  MyAbil& a = p->Abil();
  p->m_btReLevel = static_cast<std::uint8_t>(p->m_btReLevel + add);
  // Logged before the level is set, so the line shows the new rebirth count beside the old level.
  OutDebugLog("TNormNpc.ActionOfReNewLevel :" + p->m_sCharName + " ReLv: " + std::to_string(p->m_btReLevel) +
              " Lv: " + std::to_string(a.GetLevel()));
  // A level of 0 keeps the current one. Otherwise the cap is the 16-bit store; nMaxLevel is not
  // consulted.
  if (level > 0) {
    a.SetLevel(static_cast<std::uint16_t>(std::min(level, kLevelStoreMost)));
    a.RecalcLevelAbilitys();
  }
  if (g_DataConfig->boReNewLevelClearExp) {
    a.m_Abil.Exp = 0;
    a.m_WAbil.Exp = 0;
  }
  // Added as unsigned so that an overflow wraps instead of being undefined.
  p->m_nBonusPoint = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->m_nBonusPoint) +
                                               static_cast<std::uint32_t>(bonus));
  p->QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, "", 0);
  p->HasLevelUp(0);
  p->RefShowName();
  TScriptActLog log = DispatchActLog();
  // The rebirth is already done here; without a log function only its record is left out.
  if (!log.LogAct) {
    DispatchMissing("game log", "renewlevel record");
    return 0;
  }
  const std::string desc = p->m_PEnvir ? p->m_PEnvir->sMapDesc : std::string();
  const std::string name = p->m_PEnvir ? p->m_PEnvir->sMapName : p->m_sMapName;
  log.LogAct(*p, kLevelRebirthLogAct, {p->m_nCurrX, p->m_nCurrY, p->m_btReLevel, 0, 0},
             "NPC调整 " + desc + "(" + name + ") lua.RenewLevel");
  return 0;
}

int RenewLevel(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "RestRenewLevel", [&] { return RenewLevelBody(lua, L); });
}

int ChangeMoney(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ChangeMoney");
  if (!p) return 0;
  const auto id = static_cast<std::int32_t>(LuaArgInt(L, 2));
  const std::string sOp = LuaArgText(L, 3);
  // An empty operator is passed on as "=", unlike in ChangeExp and ChangeLevel, where it does
  // nothing.
  const char op = sOp.empty() ? '=' : sOp[0];
  const auto amount = static_cast<std::uint64_t>(LuaArgInt(L, 4));
  std::string msg = LuaArgText(L, 5);
  if (msg.empty()) msg = LevelNpcName(lua) + " ChangeMoney";
  // The sum taken is measured from the balances around the call: 500 before and 380 after notes
  // 120. A gain or a failed call notes nothing.
  const std::int64_t before = p->QueryMoney(id);
  const bool ok = p->ChangeMoney(id, op, amount, kLevelMoneyLogType, msg, LuaArgBool(L, 6));
  // What it took may pay for a mail the call sends next (player/PlayScriptPay.h).
  if (const std::int64_t after = p->QueryMoney(id); ok && after < before) NoteScriptPayment(*p, id, before - after);
  return LuaResult(L, {TLuaValue::Bool(ok)});
}

int QueryMoney(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "QueryMoney");
  if (!p) return 0;
  return LuaResult(L, {TLuaValue::Int64(p->QueryMoney(static_cast<std::int32_t>(LuaArgInt(L, 2))))});
}

int GetBindMoney(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetBindMoney");
  if (!p) return 0;
  const TItem* it = LevelBindItem(L);
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Int64(GetBindMoneyCount(*p, it->Reserved))});
}

int ConsumeBindMoney(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ConsumeBindMoney");
  if (!p) return 0;
  const TItem* it = LevelBindItem(L);
  if (!it) return 0;
  const std::int64_t amount = LuaArgInt(L, 3);
  // A short balance answers false, whereas a missing player or an unusable item gives no value at
  // all.
  if (GetBindMoneyCount(*p, it->Reserved) < amount) return LuaResult(L, {TLuaValue::Bool(false)});
  // The NPC is read only while it is live (GetCharName and GetCurMemo check).
  const std::string msg = LevelNpcName(lua) + "|" + lua.GetCurMemo() + "|多货币";
  return LuaResult(L, {TLuaValue::Bool(p->ChangeBindMoney(it->Reserved, amount, kLevelMoneyLogType, msg, true))});
}

int GetUseBonusPoint(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetUseBonusPoint");
  if (!p) return 0;
  std::size_t entry = 0;
  int half = 0;
  if (!LevelBonusPos(LuaArgInt(L, 2), entry, half)) return 0;
  const std::uint32_t v = p->m_SysVal[entry];
  // With 0x00050003 in the entry, the odd position reads 3 and the even one 5; whole entries come
  // back as they stand.
  const std::uint32_t out = half < 0 ? v : (half == 0 ? (v & 0xFFFFu) : (v >> 16));
  return LuaResult(L, {TLuaValue::Int64(out)});
}

int SetUseBonusPoint(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "SetUseBonusPoint");
  if (!p) return 0;
  std::size_t entry = 0;
  int half = 0;
  if (!LevelBonusPos(LuaArgInt(L, 2), entry, half)) return 0;
  const auto count = static_cast<std::uint32_t>(LuaArgInt(L, 3));
  // Changed in place with the other half kept: count 7 at the even position turns 0x00050003 into
  // 0x00070003. The mask stops a larger count from spilling into the neighbouring half.
  std::uint32_t& v = p->m_SysVal[entry];
  if (half < 0)
    v = count;
  else if (half == 0)
    v = (v & 0xFFFF0000u) | (count & 0xFFFFu);
  else
    v = (v & 0xFFFFu) | ((count & 0xFFFFu) << 16);
  // The abilities are worked out anew before they are sent, so the order of these two calls
  // matters.
  p->RecalcAbilitys(true);
  p->SendAbility(true);
  return 0;
}

}  // namespace quarn::luahost
