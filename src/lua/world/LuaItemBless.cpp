// Blessing, sockets, state bits, looks, worn shapes and progress bars of
// items from Lua.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "lua/world/ItemFunctions.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

// Each handler takes its arguments by position from the Lua stack, finds an item from its id text
// and returns how many results it pushed. Where a player is needed too, BlsResolve finds both, and
// a missing item usually ends the call with no result. Blessing lives in the records of the item's
// extra-ability fragment, sockets and bars in its extdt, and state bits in one added value.
// Blessing setters end in BlsUpdate, which only flags a recalculation, while filling or emptying a
// socket recalculates at once.
constexpr std::int32_t kBlsFull = 100;
constexpr std::int32_t kBlsStateBits = 1;      // added value holding the state bits
constexpr std::int32_t kBlsState21Bit = 17;    // state number 21 stands for this bit
constexpr std::int64_t kBlsBarCount = 3;

// The item is looked up only once the player is found, so a non-null it implies a non-null p and
// callers test it alone.
struct TBlsTarget {
  TPlayObject* p = nullptr;
  TUserItem* it = nullptr;
};

TBlsTarget BlsResolve(TMyLua& lua, lua_State* L, const char* sFunc) {
  TBlsTarget t;
  t.p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, sFunc));
  if (t.p) t.it = GetItemObj(lua, LuaArgText(L, 2));
  return t;
}

// Both pointers must be set. The flag leaves the recalculation to later code, so several blessing
// changes in a row need not each pay for one.
void BlsUpdate(TBlsTarget& t) {
  t.p->SendUpdateItem(*t.it, 0);
  t.p->m_boRecal = true;
}

// Reads without asking for a fragment to be made. A missing fragment and a missing record both
// read as 0, the same as a stored zero.
std::int32_t BlsRecord(TUserItem& it, int index) {
  TItemExtAbilObj* g = g_ItemExAbil().GetItemFragment(it, false);
  auto* a = g ? g->Attrs.At<TExAbilRecObj>(index) : nullptr;
  return a ? a->nValue : 0;
}

}  // namespace

int SetItemBlessed(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "SetItemBlessed", [&] {
    TBlsTarget t = BlsResolve(lua, L, "SetBlessed");
    if (!t.it) return 0;
    TItemMagange* mgr = ItemManager();
    const std::int32_t idx = mgr ? mgr->GetStdItemIdx(LuaArgText(L, 3)) : 0;
    const std::int64_t a = LuaArgInt(L, 4);
    const std::int64_t b = LuaArgInt(L, 5);
    // Two bounds share one record: with a below b the value is a + b * 100, so 5 and 20 give 2005.
    // Otherwise b is dropped, so 20 and 5 give 20.
    const std::int64_t drop = a < b ? a + b * 100 : a;
    // The result is used without a null test, so this relies on the true form yielding a fragment;
    // the false form used by the readers may return null.
    TItemExtAbilObj* g = g_ItemExAbil().GetItemFragment(*t.it, true);
    g->sTitle = kExAbilBlessTitle;
    g_ItemExAbil().ChangeFragmentValue(*t.it, '=', 0, kBlsFull);
    g_ItemExAbil().ChangeFragmentValue(*t.it, '=', 1, idx);
    g_ItemExAbil().ChangeFragmentValue(*t.it, '=', 2, SatInt32(drop));
    BlsUpdate(t);
    return 0;
  });
}

// Having a fragment is what counts as blessed, whatever its records hold. Scripts get 0 rather
// than no result when the item is not found.
int GetItemBlessed(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "GetItemBlessed", [&] {
    TBlsTarget t = BlsResolve(lua, L, "GetBlessed");
    const bool blessed = t.it && g_ItemExAbil().GetItemFragment(*t.it, false) != nullptr;
    return LuaResult(L, {TLuaValue::Int(blessed ? 1 : 0)});
  });
}

int GetItemBlessNum(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "GetItemBlessNum", [&] {
    TBlsTarget t = BlsResolve(lua, L, "GetBlessNum");
    return LuaResult(L, {TLuaValue::Int(t.it ? BlsRecord(*t.it, 0) : 0)});
  });
}

// Adjusts record 0 of an existing fragment only; an item without one is left untouched and no
// update is sent.
int FixItemBlessed(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "FixItemBlessed", [&] {
    TBlsTarget t = BlsResolve(lua, L, "FixBlessed");
    if (!t.it || !g_ItemExAbil().GetItemFragment(*t.it, false)) return 0;
    g_ItemExAbil().ChangeFragmentValue(*t.it, '+', 0, SatInt32(LuaArgInt(L, 3)));
    BlsUpdate(t);
    return 0;
  });
}

int DelItemBlessed(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "DelItemBlessed", [&] {
    TBlsTarget t = BlsResolve(lua, L, "DelBlessed");
    if (!t.it) return 0;
    TItemExtAbilObj* g = g_ItemExAbil().AccessItemFragment(*t.it);
    g->sTitle.clear();
    g->Attrs.Clear();
    BlsUpdate(t);
    return 0;
  });
}

// ---- sockets ----------------------------------------------------------------------

int DrillHole(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "DrillHole");
  if (!t.it) return 0;
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so ends the call below.
  const nlohmann::json j = nlohmann::json::parse(LuaArgText(L, 3), nullptr, false);
  if (!j.is_object()) return 0;
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) {
    // An absent key keeps its socket as it is: {"hole0":1} changes socket 0 alone.
    const auto at = j.find("hole" + std::to_string(i));
    if (at == j.end()) continue;
    // Anything but the integer 1, including true or "1", closes the socket. Either way the old
    // value is overwritten, so a stone held there is gone.
    const bool one = at->is_number_integer() && at->get<std::int64_t>() == 1;
    t.it->extdt.SetSocket(i, one ? 1 : 0);
  }
  return 0;
}

int GetDrillHole(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "GetDrillHole");
  if (!t.it) return 0;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i)
    j["hole" + std::to_string(i)] = t.it->extdt.Socket(i) >= 1 ? 1 : 0;
  return LuaResult(L, {TLuaValue::Text(j.dump())});
}

int SocketAbleItem(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "SocketAbleItem");
  if (!t.it) return 0;
  const std::int64_t n = LuaArgInt(L, 3);
  // Checked while still signed, since a negative number would turn into a huge index in the cast.
  // A bad index gives no result, whereas a closed socket gives false.
  if (n < 0 || n >= static_cast<std::int64_t>(TUserItemExtData::kSocketCount)) return 0;
  const auto i = static_cast<std::size_t>(n);
  if (t.it->extdt.Socket(i) <= 0) return LuaResult(L, {TLuaValue::Bool(false)});
  const auto stone = static_cast<std::int32_t>(LuaArgInt(L, 4));
  if (stone != 0) {
    t.it->extdt.SetSocket(i, stone);
    t.p->FuncNpcCall("@BagUseStoneItemOK");
  } else {
    // 1 marks an open, empty socket, so taking a stone out keeps the hole.
    t.it->extdt.SetSocket(i, 1);
    t.p->FuncNpcCall("@RemoveStoneItem");
  }
  t.p->SendUpdateItem(*t.it, 0);
  // The recalculation must come before SendAbility, or the player would be sent figures from
  // before the socket changed.
  t.p->RecalcAbilitys(true);
  t.p->SendAbility();
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int GetSocketAbleItem(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "GetSocketAbleItem");
  if (!t.it) return 0;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < TUserItemExtData::kSocketCount; ++i) {
    const std::int32_t v = t.it->extdt.Socket(i);
    // Storage has 0 for closed, 1 for open and empty, and 2 or more for a stone. Scripts see -1, 0
    // and the stone value.
    j["socket" + std::to_string(i)] = v >= 2 ? v : (v == 1 ? 0 : -1);
  }
  return LuaResult(L, {TLuaValue::Text(j.dump())});
}

// ---- state bits -------------------------------------------------------------------

int SetItemState(TMyLua& lua, lua_State* L) {
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 1));
  if (!it) return 0;
  const std::int64_t state = LuaArgInt(L, 2);
  // Stays -1 for every number other than 0 to 9 and 21, and such a call changes nothing.
  int bit = -1;
  if (state >= 0 && state <= 9) bit = static_cast<int>(state);
  if (state == 21) bit = kBlsState21Bit;
  if (bit < 0) return 0;
  auto v = static_cast<std::uint32_t>(it->GetAddValue(kBlsStateBits));
  // Only the chosen bit moves. From a stored 5, setting state 1 gives 7, and clearing state 2 then
  // gives 3.
  const std::uint32_t mask = 1u << bit;
  v = LuaArgInt(L, 3) == 1 ? (v | mask) : (v & ~mask);
  it->SetAddValue(kBlsStateBits, static_cast<std::int32_t>(v));
  return 0;
}

// Here the state number is the bit position itself. The range test also keeps the shift below the
// 32-bit width; outside it the script gets no result, not false.
int CheckItemState(TMyLua& lua, lua_State* L) {
  const std::string id = LuaArgText(L, 1);
  const std::int64_t state = LuaArgInt(L, 2);
  if (id.empty() || state < 0 || state > 11) return 0;
  TUserItem* it = GetItemObj(lua, id);
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Bool(((static_cast<std::uint32_t>(it->GetAddValue(kBlsStateBits)) >> state) & 1u) != 0)});
}

// ---- looks and shapes -------------------------------------------------------------

int SetItemLooks(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetPetMode");
  if (!p) return 0;
  const std::int64_t place = LuaArgInt(L, 2);
  const std::string op = LuaArgText(L, 3);
  if (op.empty()) return 0;
  TUserItem* it = nullptr;
  // Only place -2 names its item by id, in argument 5; for other places the pointer passed on
  // stays null.
  if (place == -2) {
    const std::string id = LuaArgText(L, 5);
    if (!id.empty()) it = GetItemObj(lua, id);
  }
  p->SetUserItemLooks(place, op, LuaArgInt(L, 4), it);
  return 0;
}

// Keeps one entry per make index in the player's list, so a repeated call updates the entry
// instead of adding another.
int ChangeItemShape(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "ChangeItemShape");
  if (!t.it || t.it->GetwIndex() <= 0 || t.it->GetsMakeIndex().empty()) return 0;
  const TItem* s = StdItemOf(t.it->GetwIndex());
  if (!s) return 0;
  const std::string mi = t.it->GetsMakeIndex();
  TPlayObject::TItemChgFeatureInfo* f = nullptr;
  for (auto& e : t.p->m_ChgFeartureList)
    if (e.ItemIndex == mi) f = &e;
  if (!f) {
    t.p->m_ChgFeartureList.push_back({mi, static_cast<std::int32_t>(s->Shape), static_cast<std::int32_t>(s->Looks)});
    // The pointer into the list is taken after the push and holds because nothing is added before
    // its last use.
    f = &t.p->m_ChgFeartureList.back();
  }
  const std::int64_t shape = LuaArgInt(L, 3);
  // Shape 0 goes back to the definition's shape; the entry itself stays in the list.
  f->nShape = shape == 0 ? static_cast<std::int32_t>(s->Shape) : SatInt32(shape);
  const std::int32_t where = t.it->btWhere;
  // With fashion shown, places 17 to 29 map onto 0 to 12, so 20 becomes 3. Other places pass
  // unchanged.
  const std::int32_t kind = t.p->Bodyt().ShowsFashion() && where >= 17 && where <= 29 ? where - 17 : where;
  t.p->FeatureChanged(kind, f->nShape, 0, false);
  return 0;
}

// ---- progress bars ----------------------------------------------------------------

int GetCustomItemProgressBar(TMyLua& lua, lua_State* L) {
  TBlsTarget t = BlsResolve(lua, L, "GetCustomItemProgressBar");
  const std::int64_t n = LuaArgInt(L, 3);
  if (!t.it || n < 0 || n >= kBlsBarCount) return 0;
  const TItemBar b = t.it->extdt.Bar(static_cast<std::size_t>(n));
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["open"] = b.Open() ? 1 : 0;
  j["show"] = b.Type();
  j["name"] = b.Name;
  j["color"] = b.btColor;
  j["imgcount"] = b.btImgCount;
  j["cur"] = b.wCur;
  j["max"] = b.wMax;
  j["level"] = b.wLv;
  return LuaResult(L, {TLuaValue::Text(j.dump())});
}

// Edits a copy of the bar and stores it once at the end. Keys that are missing or out of range
// keep their old values, and the result is true even if none applied.
int SetCustomItemProgressBar(TMyLua& lua, lua_State* L) {
  // Read outside the try block so that the catch can still log it.
  const std::string text = LuaArgText(L, 4);
  try {
    TBlsTarget t = BlsResolve(lua, L, "SetCustomItemProgressBar");
    const std::int64_t n = LuaArgInt(L, 3);
    if (!t.it || n < 0 || n >= kBlsBarCount) return 0;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return 0;
    TItemBar b = t.it->extdt.Bar(static_cast<std::size_t>(n));
    // Leaves out untouched on failure; v is shared by all the fields, so each must test the result
    // before reading it.
    auto num = [&](const char* k, std::int64_t& out) {
      const auto at = j.find(k);
      if (at == j.end() || !at->is_number_integer()) return false;
      out = at->get<std::int64_t>();
      return true;
    };
    std::int64_t v = 0;
    // The top bit holds open and the low seven the type. From 0x02, open 1 gives 0x82, and show 1
    // then gives 0x81.
    if (num("open", v)) b.btOpenAndType = static_cast<std::uint8_t>(v == 1 ? (b.btOpenAndType | 0x80) : (b.btOpenAndType & 0x7F));
    if (num("show", v) && v >= 0 && v <= 2) b.btOpenAndType = static_cast<std::uint8_t>((b.btOpenAndType & 0x80) | v);
    // An empty name is ignored, so a name can be replaced but not cleared.
    if (const auto at = j.find("name"); at != j.end() && at->is_string() && !at->get<std::string>().empty())
      b.Name = at->get<std::string>();  // cut to 28 GBK bytes when stored
    if (num("color", v) && v >= 0 && v <= 255) b.btColor = static_cast<std::uint8_t>(v);
    if (num("imgcount", v) && (v == 0 || v == 1)) b.btImgCount = static_cast<std::uint8_t>(v);
    // The three counters wrap to 16 bits instead of being refused: 65537 is stored as 1 and -1 as
    // 65535.
    if (num("cur", v)) b.wCur = static_cast<std::uint16_t>(v & 0xFFFF);
    if (num("max", v)) b.wMax = static_cast<std::uint16_t>(v & 0xFFFF);
    if (num("level", v)) b.wLv = static_cast<std::uint16_t>(v & 0xFFFF);
    t.it->extdt.SetBar(static_cast<std::size_t>(n), b);
    return LuaResult(L, {TLuaValue::Bool(true)});
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.SetCustomItemProgressBar;%s = %s", lua.GetCurLabel().c_str(), text.c_str()), e);
    return 0;
  }
}

}  // namespace quarn::luahost
