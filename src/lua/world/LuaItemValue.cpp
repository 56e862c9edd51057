// Item values and custom abilities from Lua: the value and added-value
// tables, the packed special values, flag bits, top-grade attributes,
// definition attributes and the custom ability groups.
#include <algorithm>
#include <string>

#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "lua/world/ItemFunctions.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

// Reads and changes the numbers, texts and colours stored on a single item. Calls find it by id
// text through GetItemObj, or by place, where -1 is the linked item and other numbers are worn
// positions. Plain and added values are written on the item itself, while custom ability groups go
// through g_ItemExAbil, with an added value marking items changed by script. After a change the
// player is sent the item, and abilities are recalculated at once, left to the m_boRecal flag or
// not touched, depending on the call.
constexpr std::int32_t kValFlagBits = 19;     // added value of the 32 flag bits
constexpr std::int32_t kValCustomMark = 18;   // added value: custom abilities set by script
constexpr std::int32_t kValCustomGroups = 10; // groups 0..9
constexpr std::size_t kValTitleMost = 100;    // characters of a group title

// The definition attribute getitemaddvalue adds to value keys 0..13.
constexpr std::int32_t kValDefAttr[14] = {10, 12, 4, 6, 8, 39, 13, 14, 20, 15, 16, 18, 19, 17};

// The item is sent in every case when there is a player; without one nothing happens, which lets
// callers pass the result of a failed cast. recalNow does the full recalculation here, recalLater
// just raises the flag, so several changes in a row need not each pay for one.
void ValUpdate(TPlayObject* p, TUserItem& it, bool recalNow, bool recalLater) {
  if (!p) return;
  p->SendUpdateItem(it, 0);
  if (recalNow) {
    p->RecalcAbilitys(true);
    p->SendAbility();
  }
  if (recalLater) p->m_boRecal = true;
}

// An item that is found, has a make index and a definition index above 0.
bool ValValid(const TUserItem* it) { return it && it->GetMakeIndex() != 0 && it->GetwIndex() > 0; }

// Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10. A two-character
// Chinese title of six bytes counts as 2.
std::size_t ValChars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Decided by looking up the make index on the body, not by comparing pointers.
bool ValWorn(TPlayObject& p, const TUserItem& it) { return p.Bodyt().GetItem(it.GetsMakeIndex()) != nullptr; }

}  // namespace

// Accepts any arguments, changes nothing and returns no value.
int ItemNothing(TMyLua&, lua_State*) { return 0; }

int SetItemAddValue(TMyLua& lua, lua_State* L) {
  // The object need not be a player: the item is still changed for another creature, but the cast
  // at the end gives nullptr and ValUpdate then does nothing.
  TBaseObject* obj = GetBaseObj(lua, L, "SetItemAddValue");
  if (!obj) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return 0;
  const std::int64_t kind = LuaArgInt(L, 3);
  const auto key = static_cast<std::int32_t>(LuaArgInt(L, 4));
  const auto value = static_cast<std::int32_t>(LuaArgInt(L, 5));
  bool done = false;
  if (kind == 1) {
    it->SetValue(key, value);
    done = true;
  } else if (kind == 2) {
    it->SetAddValue(key, value);
    done = true;
  } else if (kind == 3 && key >= 0 && key <= 31) {
    const auto bit = static_cast<std::uint32_t>(1) << key;
    auto flags = static_cast<std::uint32_t>(it->GetAddValue(kValFlagBits));
    // The lowest bit of value decides, so 2 clears like 0. With flags 5, key 1 and value 1 give 7;
    // key 0 and value 0 give 4. The work is done unsigned so that bit 31 behaves like the others.
    flags = (value & 1) ? (flags | bit) : (flags & ~bit);
    it->SetAddValue(kValFlagBits, static_cast<std::int32_t>(flags));
    done = true;
  }
  if (!done || key < 0) return 0;
  ValUpdate(dynamic_cast<TPlayObject*>(obj), *it, true, false);
  // On success the key is handed back, not the stored value; the earlier exits return nothing.
  return LuaResult(L, {TLuaValue::Int(key)});
}

int GetItemAddValue(TMyLua& lua, lua_State* L) {
  // Failures differ by cause: no object gives the text "0", a kind outside 1..3 gives no value,
  // and an item that is not found gives -1.
  if (!GetBaseObj(lua, L, "GetItemAddValue")) return LuaResult(L, {TLuaValue::Text("0")});
  const std::int64_t kind = LuaArgInt(L, 3);
  const auto key = static_cast<std::int32_t>(LuaArgInt(L, 4));
  if (kind < 1 || kind > 3) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return LuaResult(L, {TLuaValue::Int(-1)});
  std::int64_t v = 0;
  if (kind == 1) {
    v = it->GetValue(key);
    // With argument 5 set to 1 the definition's share is added to the item's own. Key 3, for
    // example, adds definition attribute 6, the fourth entry of kValDefAttr. The key test also
    // keeps the table index in range.
    if (LuaArgInt(L, 5) == 1 && key >= 0 && key <= 13)
      if (const TItem* s = StdItemOf(it->GetwIndex())) v += s->GetItemAddValue(kValDefAttr[key]);
  } else if (kind == 2) {
    v = it->GetAddValue(key);
  } else if (key >= 0 && key <= 31) {
    // A key outside 0..31 does not reach this and leaves the result at 0.
    v = (static_cast<std::uint32_t>(it->GetAddValue(kValFlagBits)) >> key) & 1u;
  }
  // The sum is kept in 64 bits and limited to the 32-bit range on return.
  return LuaResult(L, {TLuaValue::Int(SatInt32(v))});
}

int ChangeItemAddValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeItemAddValue");
  if (!p) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return 0;
  SetScriptValue(*it, StdItemOf(it->GetwIndex()), static_cast<std::int32_t>(LuaArgInt(L, 3)),
                 OpChar(LuaArgText(L, 4)), LuaArgInt(L, 5));
  // Recalculation is left to the flag, unlike SetItemAddValue, which does it at once.
  ValUpdate(p, *it, false, true);
  return 0;
}

int SetNewItemValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "SetNewItemValue"));
  if (!p) return 0;
  const std::int64_t place = LuaArgInt(L, 2);
  // The script's number is translated to a value key first. CheckNewItemValue uses the same
  // translation, so a number set here is read back under the same number there.
  const std::int32_t key = NewItemValueKey(LuaArgInt(L, 3), kNewItemValueOtherLua);
  const std::string op = LuaArgText(L, 4);
  const std::int64_t amount = LuaArgInt(L, 5);
  // The empty operator has to be refused before op[0] is used as the operation below.
  if (op.empty() || place < -1 || place > 149) return 0;
  TUserItem* it = SelectItem(*p, static_cast<std::int32_t>(place), 149);
  if (!it) return 0;
  // The new value is worked out from the operator, the present value and the amount, then stored
  // under the same key.
  it->SetValue(key, NewItemValueOp(op[0], it->GetValue(key), amount));
  // The linked item and worn items are announced by different routes; a worn one has the abilities
  // recalculated immediately.
  if (place == -1) {
    NotifyItem(*p, *it, true, false);
  } else {
    ValUpdate(p, *it, true, false);
  }
  return 0;
}

int CheckNewItemValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "CheckNewItemValue"));
  if (!p) return 0;
  const std::string op = LuaArgText(L, 4);
  if (op.empty()) return 0;
  const std::int64_t place = LuaArgInt(L, 2);
  // A place outside -1..149 is treated like an empty one and answers false, whereas a missing
  // player or operator returns no value.
  TUserItem* it = place >= -1 && place <= 149 ? SelectItem(*p, static_cast<std::int32_t>(place), 149) : nullptr;
  if (!it) return LuaResult(L, {TLuaValue::Bool(false)});
  const std::int64_t v = it->GetValue(NewItemValueKey(LuaArgInt(L, 3), kNewItemValueOtherLua));
  const std::int64_t want = LuaArgInt(L, 5);
  bool r = false;
  // The first character decides the comparison; one that is none of these three leaves the answer
  // false.
  if (op[0] == '<') r = v < want;
  if (op[0] == '=') r = v == want;
  if (op[0] == '>') r = v > want;
  return LuaResult(L, {TLuaValue::Bool(r)});
}

int GetItemAttIdValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetItemAttIdValue");
  if (!p) return LuaResult(L, {TLuaValue::Int(0)});
  const std::int64_t kind = LuaArgInt(L, 2);
  const auto id = static_cast<std::int32_t>(LuaArgInt(L, 3));
  const std::int64_t place = LuaArgInt(L, 4);
  TUserItem* it = nullptr;
  // Place -1 is the linked item, -2 the item whose id is in argument 5, and 0 to 150 a worn
  // position. Another place leaves the pointer null and gives 0.
  if (place == -1)
    it = p->Getm_LinkPickItem() ? p->GetLinkItem() : nullptr;
  else if (place == -2)
    it = GetItemObj(lua, LuaArgText(L, 5));
  else if (place >= 0 && place <= 150)
    it = p->Bodyt().UseItem(static_cast<int>(place));
  if (!ValValid(it)) return LuaResult(L, {TLuaValue::Int(0)});
  std::int64_t v = 0;
  if (kind == 1) {
    // Adds up every matching entry of the definition whose job is 3 or the player's own. For a
    // player of job 1, entries of 5 (job 3), 4 (job 1) and 7 (job 2) give 9.
    if (const TItem* s = StdItemOf(it->GetwIndex()))
      for (const TAddAbilInfo& a : s->ValueList)
        if (a.btID == id && (a.btJob == 3 || a.btJob == p->m_btJob)) v += a.nValue;
  } else if (kind == 2) {
    // The lookup takes the job counted from 1, so job 0 is passed as 1.
    if (TExAbilRecObj* a = g_ItemExAbil().GetItemExtAttrAbilByAttID(*it, id, false, p->m_btJob + 1)) v = a->nValue;
  }
  return LuaResult(L, {TLuaValue::Int(SatInt32(v))});
}

int AddEquipJpAtt(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "AddEquipJpAtt");
  if (!p) return 0;
  const std::int64_t strip = LuaArgInt(L, 3);
  const std::int64_t kind = LuaArgInt(L, 4);
  // With both numbers 0 there is nothing to do, and the item is not even looked up.
  if (strip == 0 && kind == 0) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  const TItem* s = it && it->GetwIndex() >= 0 ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!s) return 0;
  // Stripping wins over upgrading when both are given.
  if (strip != 0) {
    // Clears value keys 0 to 111 except the six named here, which keep their contents; added
    // values 3 to 6 are cleared as well.
    for (std::int32_t k = 0; k <= 111; ++k)
      if (k != 15 && k != 19 && k != 33 && k != 36 && k != 37 && k != 39) it->SetValue(k, 0);
    for (std::int32_t k = 3; k <= 6; ++k) it->SetAddValue(k, 0);
  } else {
    s->RandomUpgradeItem(it, static_cast<std::int32_t>(kind));
  }
  ValUpdate(p, *it, false, true);
  return 0;
}

// ---- custom ability groups ---------------------------------------------------------

int GetItemCustomAbil(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetItemCustomAbil")) return LuaResult(L, {TLuaValue::Text("0")});
  TPlayObject* p = GetPlayObj(lua, L, "GetItemCustomAbil");
  if (!p) return LuaResult(L, {TLuaValue::Text("0")});
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  // An item that is not found gives an empty text, so a script can tell it from the "0" of a
  // missing player.
  return LuaResult(L, {TLuaValue::Text(it ? g_ItemExAbil().ExAbilToStr(*it) : std::string())});
}

int SetItemCustomAbil(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "SetItemCustomAbil"));
  if (!p) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!ValValid(it)) return 0;
  g_ItemExAbil().AddExAbilLst(*it, LuaArgText(L, 3));
  it->SetAddValue(kValCustomMark, 1);
  // An item in the bag is changed without a message to the client; a worn one is sent and flagged
  // for recalculation.
  if (ValWorn(*p, *it)) ValUpdate(p, *it, false, true);
  return 0;
}

int ClearItemCustomAbil(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ClearItemCustomAbil");
  if (!p) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return 0;
  TItemExAbilRec rec;
  // Used as a test for custom abilities: an item without a record is left alone and not sent. The
  // record itself is not read further.
  if (!g_ItemExAbil().GetItemExAbilRec(*it, rec)) return 0;
  const std::int64_t group = LuaArgInt(L, 3);
  // Group -1 clears all groups of the item, any other number just that group.
  if (group == -1)
    g_ItemExAbil().ClearExAbil(*it);
  else
    g_ItemExAbil().ClearExAbil(*it, static_cast<std::int32_t>(group));
  ValUpdate(p, *it, false, true);
  return 0;
}

int ChangeCustomItemText(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeCustomItemText");
  if (!p) return 0;
  std::string title = LuaArgText(L, 3);
  // The text "-1" stands for removing the title, since it is turned into an empty one.
  if (title == "-1") title.clear();
  const std::int64_t group = LuaArgInt(L, 4);
  // Checked before the item is marked, so a refused call leaves it unchanged. The limit is in
  // characters, so 100 Chinese ones pass although they take 300 bytes.
  if (group < 0 || group >= kValCustomGroups || ValChars(title) > kValTitleMost) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!ValValid(it)) return 0;
  it->SetAddValue(kValCustomMark, 1);
  g_ItemExAbil().ChangeTitle(*it, title, static_cast<std::int32_t>(group));
  // A title does not alter abilities, so the item is sent without any recalculation.
  ValUpdate(p, *it, false, false);
  return 0;
}

int ChangeCustomItemTextColor(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeCustomItemTextColor");
  if (!p) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!ValValid(it)) return 0;
  it->SetAddValue(kValCustomMark, 1);
  // The colour is reduced to 0..255, so 256 becomes 0.
  g_ItemExAbil().ChangeColor(*it, static_cast<std::int32_t>(LuaArgInt(L, 3) & 0xFF),
                             static_cast<std::int32_t>(LuaArgInt(L, 4)));
  ValUpdate(p, *it, false, false);
  return 0;
}

namespace {
// The item of a place (-1 linked, 0..149 worn) and a group 0..9.
TUserItem* ValPlaceItem(TPlayObject& p, lua_State* L, std::int32_t& group) {
  const std::int64_t place = LuaArgInt(L, 2);
  const std::int64_t g = LuaArgInt(L, 3);
  // Ranges are tested on the 64-bit numbers before narrowing. The group is written once they pass,
  // so callers may rely on it when an item is returned.
  if (g < 0 || g >= kValCustomGroups || place < -1 || place > 149) return nullptr;
  group = static_cast<std::int32_t>(g);
  TUserItem* it = SelectItem(p, static_cast<std::int32_t>(place), 149);
  return ValValid(it) ? it : nullptr;
}
}  // namespace

int GetCustomItemText(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetCustomItemText");
  if (!p) return 0;
  std::int32_t group = 0;
  TUserItem* it = ValPlaceItem(*p, L, group);
  // A bad place, a bad group and an empty position all end here with no value for the script.
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Text(g_ItemExAbil().GetTitle(*it, group))});
}

int GetCustomItemTextColor(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetCustomItemTextColor");
  if (!p) return 0;
  std::int32_t group = 0;
  TUserItem* it = ValPlaceItem(*p, L, group);
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Int(g_ItemExAbil().GetColor(*it, group))});
}

int ChangeCustomItemAbil(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeCustomItemAbil");
  // Refused outright when IsKuaFu() holds, before the item is looked up.
  if (!p || IsKuaFu()) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!ValValid(it)) return 0;
  it->SetAddValue(kValCustomMark, 1);
  g_ItemExAbil().ChangeAttr(*it, static_cast<std::int32_t>(LuaArgInt(L, 3)), static_cast<std::int32_t>(LuaArgInt(L, 4)),
                            static_cast<std::int32_t>(LuaArgInt(L, 5)), static_cast<std::int32_t>(LuaArgInt(L, 6)));
  // The body's custom ability totals are rebuilt before the player is flagged, so the later
  // recalculation works from current figures.
  p->Bodyt().ExAbil().CalAbil();
  ValUpdate(p, *it, false, true);
  return 0;
}

int ChangeCustomItemValue(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeCustomItemValue");
  if (!p || IsKuaFu()) return 0;
  const std::int64_t attr = LuaArgInt(L, 3);
  const std::string op = LuaArgText(L, 4);
  const std::int64_t group = LuaArgInt(L, 6);
  // A missing operator ends quietly, while a wrong one, or an attribute or group outside 0..9, is
  // reported as a script error. This order also keeps op[0] below valid.
  if (op.empty()) return 0;
  if (attr < 0 || attr > 9 || (op[0] != '+' && op[0] != '-' && op[0] != '=') || group < 0 || group > 9) {
    ScriptActionError(L, "ChangeCustomItemValue");
    return 0;
  }
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!ValValid(it)) return 0;
  it->SetAddValue(kValCustomMark, 1);
  g_ItemExAbil().ChangeValue(*it, static_cast<std::int32_t>(attr), op[0], static_cast<std::int32_t>(LuaArgInt(L, 5)),
                             static_cast<std::int32_t>(group));
  p->Bodyt().ExAbil().CalAbil();
  // The item is sent either way, but the recalculation flag is raised only when the item is worn.
  ValUpdate(p, *it, false, ValWorn(*p, *it));
  return 0;
}

}  // namespace quarn::luahost
