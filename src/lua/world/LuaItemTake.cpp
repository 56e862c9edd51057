// Taking, using and wearing items from Lua: takeitem, takeitemex, takew,
// checkitemw, delitembymakeindex, eatitem, takeonitem, takeoffitem,
// reclaimitem, autorecycling and sellbagitem.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/world/ItemFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptPay.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/BagActions.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn::luahost {

namespace {

// Lets scripts remove, use, wear and sell a player's items. Bag takes count first and remove
// afterwards with the same filter, so a short supply changes nothing; worn items are checked on
// the body and then removed position by position. Calls that wear, remove or eat pass on to the
// player's own client handlers, and selling goes to the NPC script action. Auto recycling and the
// reclaim box merely set state on the player. Most results are a Lua boolean, but several early
// exits return no value, which a script sees as nil.
constexpr const char kTakeGold[] = "金币";
constexpr const char kTakeBatchLog[] = "批量删除";
constexpr std::int64_t kTakeMinIntervalSec = 2;
constexpr std::int64_t kTakeMinFreeSlots = 5;

// The player of a protected call (nullptr: none, or no player).
TPlayObject* TakePlayer(TMyLua& lua, lua_State* L, const char* sFunc, bool protect = true) {
  // A creature that is not a player gives nullptr just like a missing object, so callers have one
  // test for both.
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, sFunc, protect));
}

// Loose pieces of the name that the kind of argument 4 accepts (0 any,
// 1 plain, other top-grade).
std::int64_t TakeCountKind(TPlayObject& p, const std::string& name, std::int64_t kind) {
  TItemMagange* mgr = ItemManager();
  const TItem* s = mgr ? mgr->GetItem(std::string_view(name)) : nullptr;
  if (!s) return 0;
  // The list lock is held for the whole walk and released on return, so the list cannot change
  // under the iterator for code that takes the same lock.
  std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
  std::int64_t n = 0;
  for (const auto& it : p.Bagt().BagItemList()) {
    // Skips empty slots, items whose btWhere is 0 or more, and other definitions.
    if (!it || it->btWhere >= 0 || it->GetwIndex() != s->nIdx) continue;
    if (kind == 1 && IsJpItem(it.get())) continue;
    if (kind != 0 && kind != 1 && !IsJpItem(it.get())) continue;
    // Adds up pieces, not slots, so one stack can satisfy a larger count.
    n += StackPieces(it->GetnOverLap());
  }
  return n;
}

// The looks after a worn position was emptied.
void TakeRefreshLooks(TPlayObject& p, std::int32_t pos) {
  TBody& b = p.Bodyt();
  // Looks are read back from the body, so this has to run after the position was emptied.
  // Positions outside the listed ones change nothing visible and fall through.
  if (pos == 0 || pos == 17) {
    p.FeatureChanged(0, b.GetClodthID(), 0, true);
    p.FeatureChanged(50, 0, 0, true);
  } else if (pos == 1 || pos == 18) {
    p.FeatureChanged(1, b.GetWeaponID(), 0, true);
    p.FeatureChanged(51, 0, 0, true);
  } else if (pos == 16 || pos == 45) {
    p.FeatureChanged(16, b.GetShieldID(), 0, true);
    p.FeatureChanged(52, 0, 0, true);
  } else if (pos == 13) {
    // Position 13 also has the player's name shown again.
    p.FeatureChanged(13, 0, 0, true);
    p.RefShowName();
  }
}

// Removes the worn item at pos when its definition has that name.
bool TakeWornAt(TPlayObject& p, std::int32_t pos, const std::string& name) {
  TUserItem* it = p.Bodyt().UseItem(pos);
  if (!it || it->GetwIndex() <= 0) return false;
  const TItem* s = StdItemOf(it->GetwIndex());
  if (!s || s->Name != name) return false;
  // The client is told first because the message needs the item, and the pointer must not be used
  // once DelPosItem has run.
  p.SendDelItems(*it, 0);
  p.Bodyt().DelPosItem(pos, false, "");
  TakeRefreshLooks(p, pos);
  return true;
}

// Removes by the position the definition belongs to. Positions 5, 7, 22 and 24 each have a twin at
// the next number: with count 1 and a match at 5, count falls to 0 and 6 is left alone; with a
// match at 6 only, the first try fails and 6 is taken. Elsewhere one item goes at most, whatever
// the count.
void TakeWorn(TPlayObject& p, const std::string& name, std::int32_t count) {
  TItemMagange* mgr = ItemManager();
  const TItem* s = mgr ? mgr->GetItem(std::string_view(name)) : nullptr;
  if (!s) return;
  const std::int32_t where = TItemMagange::GetItemWhere(s->StdMode);
  if (where < 0) return;
  if (where == 5 || where == 7 || where == 22 || where == 24) {
    if (TakeWornAt(p, where, name)) --count;
    if (count > 0) TakeWornAt(p, where + 1, name);
    return;
  }
  TakeWornAt(p, where, name);
}

}  // namespace

int TakeItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "TakeItem");
  if (!p) return 0;
  const std::string name = LuaArgText(L, 2);
  std::int64_t count = LuaArgInt(L, 3);
  // A missing, zero or negative count means one piece.
  if (count < 1) count = 1;
  const std::int64_t kind = LuaArgInt(L, 4);
  // Gold is recognised by name before any item lookup and is taken from the player's balance, so
  // the kind argument has no effect on it.
  if (SameTextAscii(name, kTakeGold)) {
    // Whether the gold was taken (a player with less keeps his gold); taken,
    // it may pay for a mail the call sends next (player/PlayScriptPay.h).
    const bool taken = p->DecGold(static_cast<std::uint64_t>(count), lua.GetCharName());
    if (taken) NoteScriptPayment(*p, g_GoldIndex, count);
    return LuaResult(L, {TLuaValue::Bool(taken)});
  }
  // Counted with the kind's filter: the take happens only when enough
  // pieces of that kind exist, and then takes them all.
  if (count > INT32_MAX || TakeCountKind(*p, name, kind) < count) return LuaResult(L, {TLuaValue::Bool(false)});
  // The kind is folded to 0, 1 or 2 exactly as TakeCountKind reads it: 7 is treated as top-grade
  // in both places. The narrowing of count relies on the INT32_MAX test just above.
  const std::int32_t taken =
      p->Bagt().TakeItem(static_cast<std::int32_t>(count), name, lua.GetCharName(),
                         static_cast<std::uint8_t>(kind == 0 ? 0 : (kind == 1 ? 1 : 2)), lua.NpcIdx, "", 0);
  return LuaResult(L, {TLuaValue::Bool(taken > 0)});
}

// Works by definition index and a bind filter instead of the kind, and lets the script supply the
// log text.
int TakeItemEx(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "TakeItemEx", [&] {
    TBaseObject* obj = GetBaseObj(lua, L, "TakeItemEx");
    if (!obj) return LuaResult(L, {TLuaValue::Bool(false)});
    TPlayObject* p = GetPlayObj(lua, L, "TakeItemEx");
    if (!p) return LuaResult(L, {TLuaValue::Bool(false)});
    const std::string name = LuaArgText(L, 2);
    std::int64_t count = LuaArgInt(L, 3);
    if (count < 1) count = 1;
    std::int32_t bindFilter = static_cast<std::int32_t>(LuaArgInt(L, 4));
    const std::string sLog = LuaArgText(L, 5);
    TItemMagange* mgr = ItemManager();
    const TItem* s = mgr ? mgr->GetItem(std::string_view(name)) : nullptr;
    // An unknown name returns no value, whereas too few pieces return false.
    if (!s) return 0;
    // Gold is refused here even when it has a definition; TakeItem is the call that handles it.
    if (SameTextAscii(name, kTakeGold)) return LuaResult(L, {TLuaValue::Bool(false)});
    // The same index and bind filter are used for counting and for taking. Testing INT32_MAX first
    // keeps the cast below from cutting a larger count.
    if (count > INT32_MAX || p->Bagt().GetItemCount(s->nIdx, 0, bindFilter) < count)
      return LuaResult(L, {TLuaValue::Bool(false)});
    const std::int32_t taken = p->Bagt().NewTakeItem(static_cast<std::int32_t>(count), s->nIdx, sLog, bindFilter);
    return LuaResult(L, {TLuaValue::Bool(taken > 0)});
  });
}

int CheckItemW(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "CheckItemw", [&] {
    TPlayObject* p = GetPlayObj(lua, L, "CheckItemw", false);
    if (!p) return 0;
    const std::string name = LuaArgText(L, 2);
    std::int64_t count = LuaArgInt(L, 3);
    if (count < 2) count = 1;
    // First asks whether the item is worn at all, then whether the wanted number is; an empty name
    // is false without a lookup.
    if (name.empty() || !p->Bodyt().CheckBodyItem(name)) return LuaResult(L, {TLuaValue::Bool(false)});
    return LuaResult(L, {TLuaValue::Bool(p->Bodyt().CheckItemCount(name, static_cast<std::int32_t>(count)))});
  });
}

int TakeW(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "Takew", [&] {
    TPlayObject* p = GetPlayObj(lua, L, "Takew", false);
    if (!p) return 0;
    const std::string name = LuaArgText(L, 2);
    std::int64_t count = LuaArgInt(L, 3);
    if (count < 1) count = 1;
    // Nothing is removed unless the body holds the full count, so the call does not take a part
    // and then report false.
    if (name.empty() || !p->Bodyt().CheckItemCount(name, static_cast<std::int32_t>(count)))
      return LuaResult(L, {TLuaValue::Bool(false)});
    TakeWorn(*p, name, static_cast<std::int32_t>(count));
    // Recalculated after the removal and before sending, so the client receives the abilities
    // without the item.
    p->RecalcAbilitys(true);
    p->SendAbility();
    return LuaResult(L, {TLuaValue::Bool(true)});
  });
}

// Runs in two passes: the first checks every id against the bag and the body, the second removes.
// One bad id therefore refuses the whole list before anything is deleted.
int DelItemByMakeIndex(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "DelItemByMakeIndex");
  if (!p) return 0;
  const std::string list = LuaArgText(L, 2);
  const std::int64_t count = LuaArgInt(L, 3);
  // A negative count would add pieces to a stack: refused.
  if (count < 0) return LuaResult(L, {TLuaValue::Bool(false)});
  // Empty pieces are dropped, so "a,,b" gives two ids. A list with no ids passes the check and
  // returns true with nothing removed.
  std::vector<std::string> ids;
  for (const std::string& s : SplitKeepingEmpty(list, ','))
    if (!s.empty()) ids.push_back(s);
  bool ok = true;
  for (const std::string& mi : ids) {
    if (TUserItem* it = p->Bagt().GetItems(mi)) {
      // Count 0 means the whole item and passes. A stack of 5 accepts 3 but refuses 6; an item
      // without a stack number accepts 1 alone.
      if (count != 0 && (it->GetnOverLap() > 0 ? it->GetnOverLap() < count : count != 1)) ok = false;
    } else if (p->Bodyt().GetItem(mi)) {
      // Worn items are removed whole, so 0 and 1 are the counts accepted.
      if (count > 1) ok = false;
    } else {
      ok = false;
    }
  }
  if (!ok) return LuaResult(L, {TLuaValue::Bool(false)});
  for (const std::string& mi : ids) {
    // Looked up again in this pass, because the bag has the first claim on an id and the body is
    // the fallback.
    const bool inBag = p->Bagt().GetItems(mi) != nullptr;
    if (inBag && count == 0)
      p->Bagt().DelItem1(mi, 1, true, "", 0, true, 0, kTakeBatchLog);
    else if (inBag)
      p->Bagt().TakeItemEx(mi, static_cast<std::int32_t>(count), kTakeBatchLog);
    else
      p->Bodyt().Delitem(mi, true, kTakeBatchLog);
  }
  // Done once after the loop, when the whole list has been removed.
  p->WeightChanged();
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int EatItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "EatItem");
  if (!p) return 0;
  const std::string name = LuaArgText(L, 2);
  if (name.empty()) return 0;
  TUserItem* it = p->Bagt().GetItemsByStdName(name);
  const TItem* s = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!s) return 0;
  std::int32_t n = 1;
  // StdMode 200 is the one kind used several at a time. A wish of 0, a negative one or one above
  // the stack means the whole stack: 9 wanted from 5 uses 5. Other kinds use one piece and ignore
  // argument 3.
  if (s->StdMode == 200) {
    const std::int64_t stack = StackPieces(it->GetnOverLap());
    std::int64_t want = LuaArgInt(L, 3);
    if (want <= 0 || want > stack) want = stack;
    n = static_cast<std::int32_t>(want);
  }
  // Passes the item's make index, so the handler works on the very item found here, not on another
  // of the same name.
  p->ClientUseItems(it->MakeIndexEx(), n);
  return 0;
}

int TakeOnItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "TakeOnItem");
  if (!p) return 0;
  // Position and text go to the handler unchecked by this call, and its outcome is not reported to
  // the script.
  p->ClientTakeOnItems(static_cast<std::int32_t>(LuaArgInt(L, 2)), LuaArgText(L, 3));
  return 0;
}

int TakeOffItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "TakeOffItem");
  if (!p) return 0;
  p->ClientTakeOffItems(static_cast<std::int32_t>(LuaArgInt(L, 2)), LuaArgText(L, 3));
  return 0;
}

int ReclaimItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = TakePlayer(lua, L, "ReclaimItem");
  if (!p) return 0;
  // The flag and the index list are reset before the box is opened, so choices from an earlier box
  // do not carry over.
  p->m_qfTempBoolean = false;
  p->m_OkItemIndex.clear();
  p->SendDefMessage(SM_OPENITEMBOX, 0, 1, 0, 0, {});
  return 0;
}

int AutoRecycling(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "AutoRecycling")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "AutoRecycling");
  if (!p) return 0;
  const std::string text = LuaArgText(L, 2);
  // An empty text switches recycling off and leaves the stored interval, slots and text untouched.
  if (text.empty()) {
    p->m_boAutoRec = false;
    return 0;
  }
  // The upper bound keeps the conversion to milliseconds inside 32 bits: 2147483 seconds give
  // 2147483000, just below INT32_MAX. Anything under 2 seconds is raised to 2.
  const std::int64_t interval = std::clamp<std::int64_t>(LuaArgInt(L, 3), kTakeMinIntervalSec, INT32_MAX / 1000);
  const std::int64_t slots = std::clamp<std::int64_t>(LuaArgInt(L, 4), kTakeMinFreeSlots, INT32_MAX);
  p->m_dwAutoTick = GetTickCount64();
  p->m_nRecTime = static_cast<std::int32_t>(interval * 1000);
  p->m_nRecCount = static_cast<std::int32_t>(slots);
  p->m_boAutoRec = true;
  p->m_bobagChange = true;
  // Despite its name this field holds the script's text, not a flag.
  p->m_boItemStep = text;
  return 0;
}

int SellBagItem(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "sellbagitem")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "sellbagitem");
  // The action below dereferences the NPC, so a state without one ends here.
  if (!p || !lua.NpcIdx) return 0;
  TQuestActionInfo info;
  // The call is dressed as a quest action with the script's text as first parameter, so it shares
  // the code of the script command.
  info.sParam1 = LuaArgText(L, 2);
  TScriptPlayerRef ref(p);
  ActionOfSellBagItem(*lua.NpcIdx, ref.get(), info);
  return 0;
}

}  // namespace quarn::luahost
