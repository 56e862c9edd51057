// Timed abilities and custom values from Lua: the 22 bonus slots (Unix
// seconds), the bonus dictionary by attribute id (uptime ms), the 256
// custom values, script-added item attributes, the ten free text slots,
// and forced recalculation and redraw.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/Clock.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "lua/actors/ActorAbilFunctions.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureConsts.h"
#include "engine/MsgManage.h"

namespace quarn::luahost {

namespace {

// Script slots of the timed bonuses are 1 to 22.
constexpr std::int64_t kTimedSlotFirst = 1, kTimedSlotLast = kStatusArr2Count;
// Custom value ids are 0 to 255; only 1 to 192 can be read back.
constexpr std::int64_t kTimedCustomLast = kTempAbilCount - 1, kTimedCustomReadFirst = 1, kTimedCustomReadLast = 192;
// The item's added value that marks script-added attributes.
constexpr std::int32_t kTimedItemCustomMark = 18;
// Worn places of setaddnewabil.
constexpr std::int64_t kTimedWornLast = 150;
// The type of an attribute entry that is no number.
constexpr std::int32_t kTimedDefaultType = 3;
// The free text slots.
constexpr std::size_t kTimedTextSlots = 10;

// now + seconds in 64 bits, saturated to the range of the expiry field.
template <typename T>
T TimedUnixAfter(std::int64_t seconds) {
  // The sum is clamped before the cast. With a clock of 1700000000 and 2000000000 seconds the sum
  // is 3700000000: a signed 32-bit field gets 2147483647, an unsigned one keeps the full sum. A
  // negative sum becomes 0.
  const std::int64_t v = GetUnixTime() + seconds;
  return static_cast<T>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<T>::max()));
}

// The null character stands for "no operator" and matches none of the cases that callers test.
char TimedOp(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// Argument 2 as an unsigned decimal number; 0 when it is none.
std::uint64_t TimedSlotText(lua_State* L) {
  const std::string s = LuaArgText(L, 2);
  if (s.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : s) {
    // Signs, spaces and letters all fail here, so "-1" and "12a" both give 0 rather than a partial
    // number.
    if (c < '0' || c > '9') return 0;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests v * 10 + d against the maximum without computing it, as the product itself could wrap.
    // With v at 1844674407370955161 the digit 5 still fits, and 6 returns 0.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return 0;
    v = v * 10 + d;
  }
  return v;
}

// The ten slots are created on first use, by a read as well as a write. Callers test the slot
// against kTimedTextSlots before indexing.
std::vector<std::string>& TimedTexts(TBaseObject& c) {
  if (c.m_SetCurrTargeFlag.empty()) c.m_SetCurrTargeFlag.resize(kTimedTextSlots);
  return c.m_SetCurrTargeFlag;
}

// Finds the item named by argument 2: -1 is the linked item, -2 the item given by argument 5, and
// 0 to 150 a worn place. Any other place gives nullptr.
TUserItem* TimedPlaceItem(TMyLua& lua, lua_State* L, TPlayObject& p) {
  const std::int64_t place = LuaArgInt(L, 2);
  TUserItem* it = nullptr;
  if (place == -1) {
    // The link is tested first, so GetLinkItem is called only when there is one.
    it = p.Getm_LinkPickItem() ? p.GetLinkItem() : nullptr;
  } else if (place == -2) {
    it = GetItemObj(lua, LuaArgText(L, 5));
  } else if (place >= 0 && place <= kTimedWornLast) {
    it = p.Bodyt().UseItem(static_cast<int>(place));
    if (it && it->GetwIndex() <= 0) it = nullptr;
  }
  // Applies to all three sources: an item without a definition index or with a make index of 0 is
  // never handed to the caller.
  if (!it || it->GetwIndex() <= 0 || it->GetMakeIndex() == 0) return nullptr;
  return it;
}

}  // namespace

// dynamic_cast turns a null pointer into null, so one test in the caller covers both a missing
// object and one that is no TPlayObject.
TPlayObject* ActorPlayerOrNone(TMyLua& lua, lua_State* L, const char* sFunc) {
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, sFunc));
}

int GetHumAbility(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetHumAbility");
  if (!c) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  // Slots outside the store give nothing.
  if (slot < kTimedSlotFirst || slot > kTimedSlotLast) return 0;
  // Script slot 1 is array index 0. The value is returned as stored, without a look at the slot's
  // expiry time.
  return LuaResult(L, {TLuaValue::Int64(c->m_wStatusArrValue2[static_cast<std::size_t>(slot - 1)])});
}

// Replaces the slot's value and expiry; nothing is added to what was there. The slot is checked
// first, so a bad one changes neither array.
int ChangeHumAbility(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "ChangeHumAbility");
  if (!c) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  if (slot < kTimedSlotFirst || slot > kTimedSlotLast) return 0;
  const auto i = static_cast<std::size_t>(slot - 1);
  c->m_wStatusArrValue2[i] = static_cast<std::int32_t>(LuaArgInt(L, 3));
  c->m_dwStatusArrTimeOutTick2[i] = TimedUnixAfter<std::int32_t>(static_cast<std::int32_t>(LuaArgInt(L, 4)));
  // The recalculation flag is a field of TPlayObject, so other creatures get the value and expiry
  // without it.
  if (auto* p = dynamic_cast<TPlayObject*>(c)) p->m_boRecal = true;
  return 0;
}

// Id 0 removes every entry of the dictionary. Any other id changes one entry by the operator in
// argument 3 and gives it a new end counted from now. With 10 stored, "+" and 5 for 60 seconds
// gives 15, and the whole 15 now ends in 60 seconds.
static int ChangeHumAbilityByIDBody(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "ChangeHumAbilityEx");
  if (!c) return 0;
  auto* p = dynamic_cast<TPlayObject*>(c);
  const auto id = static_cast<std::int32_t>(LuaArgInt(L, 2));
  auto& temps = c->Owned().m_TempAbils;
  if (id == 0) {
    temps.clear();
    if (p) p->m_boRecal = true;
    return 0;
  }
  // Must come before temps[id] below, which creates a missing entry: a call without an operator
  // then leaves the dictionary as it was.
  if (lua_isnoneornil(L, 3)) throw std::runtime_error("operator missing");
  const char op = TimedOp(LuaArgText(L, 3));
  const std::int64_t amount = static_cast<std::int32_t>(LuaArgInt(L, 4));
  const std::int64_t seconds = static_cast<std::int32_t>(LuaArgInt(L, 5));
  TAbilTemp& e = temps[id];
  e.nID = id;
  switch (op) {
    case '+': e.nValue += amount; break;
    case '-': e.nValue -= amount; break;
    case '=': e.nValue = amount; break;
    default: break;
  }
  // The end is computed in 64 bits: long durations do not wrap.
  const std::int64_t last = static_cast<std::int64_t>(GetTickCount64()) + seconds * 1000;
  // A large negative duration could put the end before 0, so it is held at 0 before the cast to
  // Tick.
  e.nLast = static_cast<Tick>(std::max<std::int64_t>(last, 0));
  // Keeps the earliest end, with 0 meaning that none is set. If 50000 is pending, an entry ending
  // at 30000 moves it forward and one ending at 80000 leaves it alone.
  if (c->m_dwRecalTick == 0 || c->m_dwRecalTick > e.nLast) c->m_dwRecalTick = e.nLast;
  if (p) p->m_boRecal = true;
  return 0;
}

int ChangeHumAbilityByID(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "ChangeHumAbilityEx", [&] { return ChangeHumAbilityByIDBody(lua, L); });
}

int GetHumNewValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetHumNewValue");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  if (id < kTimedCustomReadFirst || id > kTimedCustomReadLast) return 0;
  // The id indexes the array directly, unlike the timed slots above, where 1 is subtracted.
  return LuaResult(L, {TLuaValue::Int64(p->m_tempAbilArr[static_cast<std::size_t>(id)])});
}

int ChangeHumNewValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ChangeHumNewValue");
  if (!p) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  if (id < 0 || id > kTimedCustomLast) return 0;
  // SetTempAbil receives a point in time, not a duration. The seconds are cut to 32 bits first,
  // and the sum is then made in 64.
  p->SetTempAbil(static_cast<int>(id), static_cast<std::int32_t>(LuaArgInt(L, 3)),
                 TimedUnixAfter<std::uint32_t>(static_cast<std::int32_t>(LuaArgInt(L, 4))));
  return 0;
}

// Changes attributes on one item from a list such as "1#5#20|x#7#10". The first entry has type 1,
// passed on as class 2, with id 5 and amount 20. The second has no numeric type, so the default 3
// is passed on as class 4.
int SetAddNewAbil(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetAddNewAbil");
  if (!p || IsKuaFu()) return 0;
  const std::string sOp = LuaArgText(L, 3);
  std::string list = LuaArgText(L, 4);
  if (sOp.empty() || list.empty()) return 0;
  const char op = sOp[0];
  if (op != '+' && op != '-' && op != '=') return 0;
  TUserItem* it = TimedPlaceItem(lua, L, *p);
  if (!it) return 0;
  it->SetAddValue(kTimedItemCustomMark, 1);
  bool applied = false;
  while (!list.empty()) {
    std::string entry, sType, sId, sAmount;
    // Cuts the first entry off the list and keeps the rest, so the loop ends when the text is used
    // up.
    list = GetValidStr3(list, entry, "|");
    if (entry.empty()) continue;
    entry = GetValidStr3(entry, sType, "#");
    entry = GetValidStr3(entry, sId, "#");
    GetValidStr3(entry, sAmount, "#");
    const std::int32_t nClass = Str_ToInt(sType, kTimedDefaultType) + 1;
    const std::int64_t id = Str_ToInt64(sId, 0);
    const std::int64_t amount = Str_ToInt64(sAmount, 0);
    // A bad entry is skipped on its own; the entries after it are still applied.
    if (id < 1 || amount < 1) continue;
    g_ItemExAbil().ChangeRawValue(*it, op, static_cast<std::int32_t>(id), static_cast<std::int32_t>(amount), nClass);
    applied = true;
  }
  // If every entry was skipped, no recalculation or item update follows.
  if (!applied) return 0;
  p->Bodyt().ExAbil().CalAbil();
  p->SendUpdateItem(*it, 0);
  p->m_boRecal = true;
  return 0;
}

int SetCurrent(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SetCurrent");
  if (!c) return 0;
  // The slot is unsigned, so the upper bound is the only test needed: 0 to 9 pass, and 10 or more
  // is ignored.
  const std::uint64_t slot = TimedSlotText(L);
  if (slot >= kTimedTextSlots) return 0;
  TimedTexts(*c)[slot] = LuaArgText(L, 3);
  return 0;
}

int GetCurrent(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetCurrent");
  if (!c) return 0;
  const std::uint64_t slot = TimedSlotText(L);
  if (slot >= kTimedTextSlots) return 0;
  // A slot that was never set gives an empty text, not a missing value, because TimedTexts creates
  // the store on a read too.
  return LuaResult(L, {TLuaValue::Text(TimedTexts(*c)[slot])});
}

// Recalculates at once instead of setting m_boRecal. A player is then sent the result, so
// SendAbility has to come second.
int RecalcAbilitys(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "RecalcAbilitys");
  if (!c) return 0;
  c->RecalcAbilitys(true);
  if (auto* p = dynamic_cast<TPlayObject*>(c)) p->SendAbility(true);
  return 0;
}

int RefreshLooks(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "RefreshLooks");
  if (!c || !c->uMsg) return 0;
  // Sends a turn with the direction and position the creature already has, which makes clients
  // draw it again without moving it.
  c->uMsg->SendRefMsg(RM_TURN, c->m_btDirection, c->m_nCurrX, c->m_nCurrY, 0, "");
  return 0;
}

}  // namespace quarn::luahost
