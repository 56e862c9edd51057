// Titles and the named script attribute lists of a player, from Lua. A
// title's handle is its item index in decimal: it names the title while
// it is held, and no player holds one title twice.
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/actors/ActorAbilFunctions.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "social/titles/TitleMgr.h"

namespace quarn::luahost {

namespace {

// The job text of an attribute entry that every job takes.
constexpr const char* kAttListEveryJob = "3";

// Gives nullptr both for an unknown name and while there is no item manager, so callers need one
// test.
const TItem* TitleDefOf(const std::string& sName) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(sName) : nullptr;
}

// Closes every change to the titles: saves them, then recalculates the player's abilities.
// DepriveTitle calls it once after its loop, so removing several titles costs a single save.
void TitleSaved(TTitleMgr& mgr) {
  mgr.Save();
  mgr.SysRecalcAbilitys();
}

// Definition texts are held in UTF-8 and handed to Lua in GBK. The length is passed along, so it
// is taken from the converted text and not from the UTF-8 one.
void TitlePushText(lua_State* L, const std::string& utf8) {
  const std::string g = Utf8ToGbk(utf8);
  lua_pushlstring(L, g.data(), g.size());
}

// One field of a title's definition by info code.
void TitlePushInfo(lua_State* L, const TItem& d, std::int64_t code) {
  // Each case pushes exactly one value, and an unknown code pushes 0. GetTitleListInfo relies on
  // this: its lua_rawseti pops one value, and a case that pushed nothing would upset the stack.
  switch (code) {
    case 0: lua_pushinteger(L, d.nIdx); return;
    case 1: TitlePushText(L, d.Name); return;
    case 2: lua_pushinteger(L, d.StdMode); return;
    case 3: lua_pushinteger(L, d.Shape); return;
    case 4: lua_pushinteger(L, d.Weight); return;
    case 5: lua_pushinteger(L, d.AniCount); return;
    case 6: lua_pushinteger(L, d.DuraMax); return;
    case 7: lua_pushinteger(L, d.nOverLap); return;
    case 8: lua_pushinteger(L, d.Price); return;
    case 9: lua_pushinteger(L, d.Need); return;
    case 10: lua_pushinteger(L, d.NeedLevel); return;
    case 11: TitlePushText(L, d.shonourBuy); return;
    case 12: lua_pushinteger(L, d.ItemValue); return;
    case 13: lua_pushinteger(L, d.Color); return;
    default: lua_pushinteger(L, 0); return;
  }
}

}  // namespace

// Returns true only when the title was newly added. A title already held, or one that Add refuses,
// returns no value and saves nothing.
int ConferTitle(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ConferTitle");
  if (!p) return 0;
  const std::string sName = LuaArgText(L, 2);
  if (sName.empty()) return 0;
  TTitleMgr& mgr = TitleMgrOf(*p);
  // The held test runs first and stops the Add, which keeps a title from being given twice.
  if (mgr.Get(sName).has_value() || !mgr.Add(sName)) return 0;
  TitleSaved(mgr);
  return LuaResult(L, {TLuaValue::Bool(true)});
}

// Takes "ALL" or a list of names separated by commas. Returns true if at least one title was
// removed; with "ALL" it is true even for a player who held none.
int DepriveTitle(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "DepriveTitle");
  if (!p) return 0;
  const std::string sNames = LuaArgText(L, 2);
  TTitleMgr& mgr = TitleMgrOf(*p);
  if (SameTextAscii(sNames, "ALL")) {
    mgr.Clear();
    TitleSaved(mgr);
    return LuaResult(L, {TLuaValue::Bool(true)});
  }
  bool removed = false;
  std::size_t from = 0;
  // The end of the text counts as a valid start, so a list ending in a comma yields one last empty
  // piece, which is skipped. "A,,B" gives A, an empty piece and B. Names are not trimmed, so a
  // space after a comma is part of the name.
  while (from <= sNames.size()) {
    const std::size_t comma = sNames.find(',', from);
    const std::string name = sNames.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // The name is turned into its definition first, because titles are looked up and deleted by
    // item index. An unknown name or a title not held is passed over without ending the loop.
    if (const TItem* d = name.empty() ? nullptr : TitleDefOf(name); d && mgr.Get(d->nIdx).has_value()) {
      mgr.Delete(d->nIdx);
      removed = true;
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (!removed) return 0;
  TitleSaved(mgr);
  return LuaResult(L, {TLuaValue::Bool(true)});
}

// False means that the title is not held; a missing player or an empty name gives no value
// instead.
int CheckTitle(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "CheckTitle");
  if (!p) return 0;
  const std::string sName = LuaArgText(L, 2);
  if (sName.empty()) return 0;
  return LuaResult(L, {TLuaValue::Bool(TitleMgrOf(*p).Get(sName).has_value())});
}

// Builds an array of handles as decimal text, in the manager's order. A player without titles gets
// an empty table, while a missing player gives no value.
int GetTitleList(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetTitleList");
  if (!p) return 0;
  TTitleMgr& mgr = TitleMgrOf(*p);
  lua_settop(L, 0);
  lua_newtable(L);
  const std::int32_t n = mgr.Count();
  lua_Integer key = 1;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto t = mgr.GetByIndex(i);
    if (!t) continue;
    const std::string handle = std::to_string(t->nIdx);
    lua_pushlstring(L, handle.data(), handle.size());
    // Stores the handle and pops it, which leaves the table on top for the next round. The key
    // moves on only here, so a missing entry leaves no gap in the array.
    lua_rawseti(L, -2, key++);
  }
  return 1;
}

int GetTitleListInfo(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetTitleListInfo");
  if (!p) return 0;
  // Read before lua_settop below, which discards the arguments.
  const std::int64_t code = LuaArgInt(L, 2);
  TTitleMgr& mgr = TitleMgrOf(*p);
  TItemMagange* items = ItemManager();
  lua_settop(L, 0);
  lua_newtable(L);
  const std::int32_t n = mgr.Count();
  for (std::int32_t i = 0; i < n; ++i) {
    const auto t = mgr.GetByIndex(i);
    const TItem* d = t && items ? items->GetItem(t->nIdx) : nullptr;
    // A title without a definition leaves its position empty.
    if (!d) continue;
    TitlePushInfo(L, *d, code);
    // The key comes from the position, not from a running count: if the second of three titles has
    // no definition, the table has keys 1 and 3.
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

// Applies entries to the list named by argument 2 and creates the list if it is new. Argument 3
// gives the operator and argument 4 the entries, of which only those for the player's job or for
// every job are used.
int AddAttList(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "AddAttList");
  if (!p) return 0;
  const std::string sTag = LuaArgText(L, 2);
  const std::string sOp = LuaArgText(L, 3);
  const std::string sEntries = LuaArgText(L, 4);
  if (sTag.empty() || sEntries.empty()) return 0;
  TAddAttsList* list = p->m_ScriptAttList.Find(sTag);
  // Argument 5 matters only when the list is created; for an existing tag it is not read.
  if (!list) list = &p->m_ScriptAttList.Add(sTag, static_cast<std::int32_t>(LuaArgInt(L, 5)));
  const std::string myJob = std::to_string(p->m_btJob);
  const char op = sOp.empty() ? '\0' : sOp[0];
  // Jobs are compared as text, so an entry must write the number just as std::to_string does: "1"
  // matches job 1, "01" does not.
  ForEachAttEntry(sEntries, [&](const std::string& job, const std::string& id, std::int64_t value) {
    if (job == kAttListEveryJob || job == myJob) ApplyAttEntry(*list, id, op, value);
  });
  p->m_boRecal = true;
  return 0;
}

int DelAttList(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "DelAttList");
  if (!p) return 0;
  const std::string sTag = LuaArgText(L, 2);
  // An empty tag clears all the lists, a given tag removes that one. Recalculation is requested
  // only if the call reports true.
  if (sTag.empty() ? p->m_ScriptAttList.Clear() : p->m_ScriptAttList.Remove(sTag)) p->m_boRecal = true;
  return 0;
}

// Without a player the result is the text "0"; for an unknown tag it is an empty text, since
// AttListText accepts a null list.
int GetAttList(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetAttList");
  if (!p) return LuaResult(L, {TLuaValue::Text("0")});
  return LuaResult(L, {TLuaValue::Text(AttListText(p->m_ScriptAttList.Find(LuaArgText(L, 2))))});
}

// Splits at the first two "#" signs: "3#12#50" gives lead "3", id "12" and amount 50. Missing
// parts are allowed, so "3#12" has amount 0, and "3" alone also has an empty id.
void SplitAttEntry(const std::string& piece, std::string& lead, std::string& id, std::int64_t& amount) {
  const std::size_t h1 = piece.find('#');
  const std::size_t h2 = h1 == std::string::npos ? std::string::npos : piece.find('#', h1 + 1);
  // Without any "#", h1 is npos and the whole piece becomes the lead.
  lead = piece.substr(0, h1);
  id = h1 == std::string::npos ? std::string() : piece.substr(h1 + 1, h2 == std::string::npos ? std::string::npos : h2 - h1 - 1);
  amount = h2 == std::string::npos ? 0 : Str_ToInt64(piece.substr(h2 + 1), 0);
}

// Writes the list in the shape that SplitAttEntry takes apart, with "|" after each entry: id 12
// with value 50 becomes "3#12#50|". The list keeps no job, so every entry is written with the code
// for all jobs.
std::string AttListText(const TAddAttsList* list) {
  std::string out;
  if (list)
    for (const auto& [id, value] : list->ValueList) out += std::string(kAttListEveryJob) + "#" + id + "#" + value + "|";
  return out;
}

}  // namespace quarn::luahost
