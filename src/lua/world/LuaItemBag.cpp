// The bag, item-box slots and storage from Lua: listing and counting bag
// items, the bag size, finding items, reading instance and definition
// fields, client refreshes; the 100 item-box slots; the warehouse and the
// shop purchase counters.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/world/ItemFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

constexpr std::int32_t kBagSlotCount = 100;   // item-box slots 0..99
constexpr std::int8_t kBagLooseWhere = -1;    // 255 read as a signed byte
// The player's system value that holds the extra storage cells, read and written by ChangeStorage.
constexpr std::int32_t kBagStorageSysVal = 25;

// Gives null both when no object is found and when the object found is not a player, so one test
// is enough for callers.
TPlayObject* BagPlayer(TMyLua& lua, lua_State* L, const char* sFunc) {
  return dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, sFunc));
}

// The identity texts of the items, read while their list is held.
std::vector<std::string> BagIdents(const std::vector<const TUserItem*>& items) {
  // Entries must not be null, since each is dereferenced; the callers filter their lists first.
  std::vector<std::string> ids;
  ids.reserve(items.size());
  for (const TUserItem* it : items) ids.push_back(LuaIdentText(it->FStru));
  return ids;
}

// A table of identity texts under keys 1, 2, ... as the single result.
// Called with no lock held: a Lua error of the pushes leaves nothing held.
int BagPushIdents(lua_State* L, const std::vector<std::string>& ids) {
  // This drops the script's arguments, so they must be read before the call.
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  lua_Integer k = 0;
  for (const std::string& id : ids) {
    lua_pushlstring(L, id.data(), id.size());
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}
int BagPushIdents(lua_State* L, const std::vector<const TUserItem*>& items) { return BagPushIdents(L, BagIdents(items)); }

// Callers must pass this test before using the slot as an array index or narrowing it to a signed
// byte: 99 is accepted, 100 and -1 are not.
bool BagSlotOk(std::int64_t slot) { return slot >= 0 && slot < kBagSlotCount; }

// A definition by index (a number or numeric text) or by name.
const TItem* BagStdByArg(lua_State* L, int i) {
  // A numeric text counts as an index, so "12" asks for definition 12 and a definition named "12"
  // cannot be reached by name here. Nil, tables and other types find nothing.
  TItemMagange* mgr = ItemManager();
  if (!mgr) return nullptr;
  if (lua_type(L, i) == LUA_TNUMBER || (lua_type(L, i) == LUA_TSTRING && lua_isnumber(L, i)))
    return mgr->GetItem(static_cast<std::int32_t>(LuaArgInt(L, i)));
  if (lua_type(L, i) != LUA_TSTRING) return nullptr;
  return mgr->GetItem(std::string_view(LuaArgText(L, i)));
}

}  // namespace

// ---- bag and item queries ----------------------------------------------------

int GetBagItems(TMyLua& lua, lua_State* L) {
  // An empty name in argument 2 lists items of every name. Filter 1 in argument 3 keeps unbound
  // items, 2 keeps bound ones, and other values keep both.
  TPlayObject* p = BagPlayer(lua, L, "GetBagItems");
  if (!p) return 0;
  const std::string name = LuaArgText(L, 2);
  const std::int64_t filter = LuaArgInt(L, 3);
  std::vector<std::string> ids;
  {
    std::vector<const TUserItem*> out;
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    const auto& list = p->Bagt().BagItemList();
    // Walks from the last item to the first: with three items i is 2, 1, 0 inside the loop. The
    // test precedes the decrement, so an empty list never enters it and the unsigned index never
    // goes below 0 inside.
    for (std::size_t i = list.size(); i-- > 0;) {
      const TUserItem* it = list[i].get();
      if (!it) continue;
      if (!name.empty()) {
        // An item whose definition is not found cannot match a name and is dropped, but it is
        // still listed when no name is asked.
        const TItem* s = StdItemOf(it->GetwIndex());
        if (!s || s->Name != name) continue;
      }
      const bool bound = CheckIsBindItem(it);
      if ((filter == 1 && bound) || (filter == 2 && !bound)) continue;
      out.push_back(it);
    }
    // Must stay inside the lock: the pointers in out belong to the bag, and only the texts made
    // from them are used afterwards.
    ids = BagIdents(out);
  }
  // The bag's lock is let go before anything is pushed.
  return BagPushIdents(L, ids);
}

// -1 marks a missing object, a non-player or an empty name, so the script can tell a failed call
// from a count of 0. Larger counts stop at the 32-bit maximum instead of wrapping.
int GetBagItemCount(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetBagItemCount")) return LuaResult(L, {TLuaValue::Int(-1)});
  TPlayObject* p = GetPlayObj(lua, L, "GetBagItemCount");
  if (!p) return LuaResult(L, {TLuaValue::Int(-1)});
  const std::string name = LuaArgText(L, 2);
  if (name.empty()) return LuaResult(L, {TLuaValue::Int(-1)});
  return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(
                          std::min<std::int64_t>(p->Bagt().GetItemCount(name, 0, 0), INT32_MAX)))});
}

// Failure gives the text "0" while success gives an integer. The difference is not held at 0: a
// size of 40 with 46 items gives -6.
int GetBagBlank(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetBagBlank")) return LuaResult(L, {TLuaValue::Text("0")});
  TPlayObject* p = GetPlayObj(lua, L, "GetBagBlank");
  if (!p) return LuaResult(L, {TLuaValue::Text("0")});
  return LuaResult(L, {TLuaValue::Int(p->BagSize() - p->Bagt().Count())});
}

int SetBagCount(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "SetBagCount");
  if (!p) return 0;
  // Held to the 32-bit range before the cast, so a huge number cannot wrap to an unrelated size.
  // The ability message follows the change and not the other way round.
  p->SetBagSize(static_cast<std::int32_t>(std::clamp<std::int64_t>(LuaArgInt(L, 2), INT32_MIN, INT32_MAX)));
  p->SendAbility();
  return 0;
}

int GetItemByMakeIndex(TMyLua& lua, lua_State* L) {
  // Progress marker for the error line: 0 while the arguments are read, 1 from the bag search on,
  // 2 once the body search has returned. A throw inside the body search is therefore logged as 1.
  int stage = 0;
  std::string mi;
  try {
    if (!GetBaseObj(lua, L, "GetItemByMakeIndex")) return LuaResult(L, {TLuaValue::Text("0")});
    TPlayObject* p = GetPlayObj(lua, L, "GetItemByMakeIndex");
    if (!p) return LuaResult(L, {TLuaValue::Text("0")});
    mi = LuaArgText(L, 2);
    stage = 1;
    TUserItem* it = p->Bagt().GetItems(mi);
    // The body is searched only when the bag has no such item.
    if (!it) {
      it = p->Bodyt().GetItem(mi);
      stage = 2;
    }
    return LuaResult(L, {TLuaValue::Item(it)});
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.GetItemByMakeIndex;%s,%s, %d", lua.GetCurLabel().c_str(), mi.c_str(), stage), e);
    return 0;
  }
}

int GetItemInfoByIndex(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "GetItemInfoByIndex");
  if (!p) return 0;
  const std::int64_t at = LuaArgInt(L, 2);
  // The range test comes before the narrowing: 4294967296 would otherwise turn into position 0 and
  // return the wrong item.
  if (at < 0 || at > INT32_MAX) return 0;
  TUserItem* it = p->Bagt().GetItemByIndex(static_cast<std::int32_t>(at));
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Item(it)});
}

// Argument 1 only has to name an existing object; the item itself comes from the identity text in
// argument 2. A missing item returns no value, whereas an unknown field number returns 0.
int GetItemInfo(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetItemInfo")) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return 0;
  switch (LuaArgInt(L, 3)) {
    case 1: return LuaResult(L, {TLuaValue::Text(it->GetsMakeIndex())});
    case 2: return LuaResult(L, {TLuaValue::Int(it->GetwIndex())});
    case 3: return LuaResult(L, {TLuaValue::Int(it->GetDura())});
    case 4: return LuaResult(L, {TLuaValue::Int(it->DuraMax)});
    case 5: return LuaResult(L, {TLuaValue::Int(it->GetnOverLap())});
    case 6: return LuaResult(L, {TLuaValue::Int(it->GetAddValue(1))});
    case 7: {
      // The name comes from the definition, not from the instance, and is empty when the
      // definition is gone.
      const TItem* s = StdItemOf(it->GetwIndex());
      return LuaResult(L, {TLuaValue::Text(s ? s->Name : std::string())});
    }
    default: return LuaResult(L, {TLuaValue::Int(0)});
  }
}

// An identity text that finds no item sends nothing, and the script is not told.
int RefreshItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "RefreshItem");
  if (!p) return 0;
  if (TUserItem* it = GetItemObj(lua, LuaArgText(L, 2))) p->SendUpdateItem(*it, 0);
  return 0;
}

int RefreshBag(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "RefreshBag")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "RefreshBag");
  if (!p) return 0;
  // The message carries no item data.
  p->SendDefMessage(SM_REFRESHBAG, 0, 0, 0, 0, {});
  return 0;
}

int SelectBagItems(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "SelectBagItems");
  if (!p) return 0;
  p->SendDefMessage(SM_SELECTBAGITEMS, 0, 0, 0, 0, LuaArgText(L, 2));
  return 0;
}

// Argument 1 may be an index or a name, as BagStdByArg reads it. The two text fields return at
// once, and the numbers share the 32-bit return at the end. An unknown field gives 0, an unknown
// definition no value.
int GetStdItemInfo(TMyLua&, lua_State* L) {
  const TItem* s = BagStdByArg(L, 1);
  if (!s) return 0;
  std::int64_t v = 0;
  switch (LuaArgInt(L, 2)) {
    case 0: v = s->nIdx; break;
    case 1: return LuaResult(L, {TLuaValue::Text(s->Name)});
    case 2: v = s->StdMode; break;
    case 3: v = s->Shape; break;
    case 4: v = s->Weight; break;
    case 5: v = s->AniCount; break;
    case 6: v = s->DuraMax; break;
    case 7: v = s->nOverLap; break;
    case 8: v = s->Price; break;
    case 9: v = s->Need; break;
    case 10: v = s->NeedLevel; break;
    case 11: return LuaResult(L, {TLuaValue::Text(s->shonourBuy)});
    case 12: v = s->ItemValue; break;
    case 13: v = s->Color; break;
    default: v = 0;
  }
  return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(v))});
}

// Takes the definition by index only, unlike GetStdItemInfo, and returns the value in 64 bits.
int GetStdItemAtt(TMyLua&, lua_State* L) {
  TItemMagange* mgr = ItemManager();
  const TItem* s = mgr ? mgr->GetItem(static_cast<std::int32_t>(LuaArgInt(L, 1))) : nullptr;
  if (!s) return 0;
  return LuaResult(L, {TLuaValue::Int64(s->GetItemAddValue(static_cast<std::int32_t>(LuaArgInt(L, 2))))});
}

int GetDbItemFieldValue(TMyLua&, lua_State* L) {
  TItemMagange* mgr = ItemManager();
  if (!mgr) return 0;
  const std::string key = LuaArgText(L, 1);
  const std::int64_t n = Str_ToInt64(key, 0);
  // The key is an index only if the number prints back to the same text. "12" is index 12, while
  // "012" prints back as "12" and is looked up as a name, as are "0" and "-3".
  const std::int32_t idx = n > 0 && std::to_string(n) == key ? static_cast<std::int32_t>(n) : mgr->GetStdItemIdx(key);
  const TItem* s = mgr->GetItem(idx);
  if (!s) return 0;
  // Field names match in any letter case, since the comparisons below are all against upper case.
  const std::string f = UpperAscii(LuaArgText(L, 2));
  auto num = [&](std::int64_t v) { return LuaResult(L, {TLuaValue::Int64(v)}); };
  auto text = [&](const std::string& v) { return LuaResult(L, {TLuaValue::Text(v)}); };
  if (f == "IDX") return num(s->nIdx);
  if (f == "STDMODE") return num(s->StdMode);
  if (f == "LOOKS") return num(s->Looks);
  if (f == "PRICE") return num(s->Price);
  if (f == "SHAPE") return num(s->Shape);
  if (f == "WEIGHT") return num(s->Weight);
  if (f == "ANICOUNT") return num(s->AniCount);
  if (f == "SOURCE") return num(s->Source);
  if (f == "RESERVE" || f == "RESERVED") return num(s->Reserved);
  if (f == "DURAMAX") return num(s->DuraMax);
  if (f == "NEED") return num(s->Need);
  if (f == "NEEDLEVEL") return num(s->NeedLevel);
  if (f == "COLOR") return num(s->Color);
  if (f == "OVERLAP") return num(s->nOverLap);
  if (f == "SUIT") return num(s->nSuitID);
  if (f == "ARTICLE") return text(s->Article);
  if (f == "EFFECTPARAM") return text(s->effectParam);
  if (f == "PICKSET") return text(s->pickset);
  if (f == "BEFFECT") return text(s->bEffect);
  if (f == "SEFFECT") return text(s->sEffect);
  if (f == "DESC") return text(s->Desc);
  if (f == "JOB") return num(s->btJob);
  if (f == "ATTRIBUTE") return text(s->GetAttribute());
  if (f == "UPGRADELV") return num(s->nUpgradeLv);
  if (f == "EQUIPSTEP") return num(s->nEquipStep);
  if (f == "STRENGTHENJOB") return num(s->nStrengthenjob);
  if (f == "BUJIUMAX") return num(s->nWeaponLZCnt);
  if (f == "SHOWNAME") return text(s->ShowName);
  // An unknown field returns no value, where GetStdItemInfo would return 0.
  return 0;
}

// ---- item-box slots -------------------------------------------------------------

int GetBoxItem(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "GetBoxItem")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "GetBoxItem");
  const std::int64_t slot = LuaArgInt(L, 2);
  if (!p || !BagSlotOk(slot)) return 0;
  // The slot holds a copy of the item. The one returned is the bag's own, found by the copy's make
  // index and position; if the bag has no such item there, nothing is returned.
  const auto& copy = p->m_BoxItemArr[static_cast<std::size_t>(slot)];
  if (!copy) return 0;
  TUserItem* it = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), copy->btWhere);
  if (!it) return 0;
  return LuaResult(L, {TLuaValue::Item(it)});
}

// A boxed item stays in the bag's list: its btWhere names the slot and the slot array keeps a
// clone. Both must change together, because the other box functions start from the clone and then
// look for the real item by make index and slot.
int BagItemIntoBox(TMyLua& lua, lua_State* L) {
  try {
    if (!GetBaseObj(lua, L, "BagItemIntoBox")) return 0;
    TPlayObject* p = GetPlayObj(lua, L, "BagItemIntoBox");
    const std::int64_t slot = LuaArgInt(L, 3);
    if (!p || !BagSlotOk(slot)) return 0;
    const std::string what = LuaArgText(L, 2);
    TUserItem* item = nullptr;
    // A text make index ("<server>_<number>") never reads as a whole
    // number, so it is tried as one whenever the text is not empty.
    if (!what.empty()) item = p->Bagt().GetItems(what);
    // The make index is tried first, so an item name is used only when no item has that text as
    // its index.
    if (!item && !what.empty()) item = p->Bagt().GetItemsByStdName(what);
    if (!item) return 0;
    const auto where = static_cast<std::int8_t>(slot);
    std::unique_ptr<TUserItem>& copy = p->m_BoxItemArr[static_cast<std::size_t>(slot)];
    // The former occupant goes back to the bag as a loose item and the client is told. When the
    // same item is put into its slot again, old equals item and this is skipped; otherwise the
    // client would get it back in the bag as well.
    if (copy && copy->GetwIndex() > 0)
      if (TUserItem* old = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), where); old && old != item) {
        old->btWhere = kBagLooseWhere;
        p->SendAddItem(*old, kBagLooseWhere, 0);
      }
    p->SendDelItems(*item, 0);
    p->m_btAddBoxItemIndex = static_cast<std::uint8_t>(slot);
    // Set before the clone is made, so that the clone is taken from the item in its new position.
    item->btWhere = where;
    // The clone is completed before it replaces the slot's entry, so a throw while cloning leaves
    // the former entry in place.
    auto made = std::make_unique<TUserItem>();
    made->CloneFrom(item);
    copy = std::move(made);
    p->SendDefMessage(SM_ADDBOXITEM, slot, 0, 0, 0, UserItemToClient(*item, p->m_sUserID));
    // Runs last, when the slot, the item and the client message are done. Slot 7 calls
    // "@ItemIntoBox7".
    p->FuncNpcCall("@ItemIntoBox" + std::to_string(slot));
  } catch (const std::exception& e) {
    OutErrorLog("lua.BagItemIntoBox", e);
  }
  return 0;
}

int ReturnBoxItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "ReturnBoxItem");
  const std::int64_t slot = LuaArgInt(L, 2);
  if (!p || !BagSlotOk(slot)) return 0;
  std::unique_ptr<TUserItem>& copy = p->m_BoxItemArr[static_cast<std::size_t>(slot)];
  if (!copy) return 0;
  // If the bag has no such item in this slot, the function ends here and the slot keeps its copy.
  TUserItem* it = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), static_cast<std::int8_t>(slot));
  if (!it) return 0;
  // The item becomes loose before it is sent. Only the slot's copy goes to DisItem; it still
  // points to the bag's own item, which the next line sends.
  it->btWhere = kBagLooseWhere;
  TUserItem::DisItem(copy);
  p->SendAddItem(*it, kBagLooseWhere, 0);
  p->SendDefMessage(SM_BOXITEMTOBAG, slot, 0, 0, 0, {});
  return 0;
}

int UpdateBoxItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "UpdateBoxItem");
  if (!p) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  // -1 is not a slot: it asks for a refresh of the player's link item and must be handled before
  // the range test, which would refuse it.
  if (slot == -1) {
    if (TUserItem* it = p->GetLinkItem()) p->SendUpdateItem(*it, 0);
    return 0;
  }
  if (!BagSlotOk(slot)) return 0;
  const auto& copy = p->m_BoxItemArr[static_cast<std::size_t>(slot)];
  if (!copy || copy->GetwIndex() <= 0) return 0;
  // Sends the bag's current item, not the slot's copy, with the same message that BagItemIntoBox
  // uses for placing it.
  if (TUserItem* it = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), static_cast<std::int8_t>(slot)))
    p->SendDefMessage(SM_ADDBOXITEM, slot, 0, 0, 0, UserItemToClient(*it, p->m_sUserID));
  return 0;
}

int SetQuavItemBox(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "SetQuavItemBox");
  if (!p) return 0;
  // Only 1 sets the flag; 0, 2 or any other number clears it. The message repeats the stored flag.
  p->m_boQuavItemBoxOpened = LuaArgInt(L, 2) == 1;
  p->SendDefMessage(SM_OPENQUAVITEMBOX, p->m_boQuavItemBoxOpened ? 1 : 0, 0, 0, 0, {});
  return 0;
}

// ---- storage and shop limits -------------------------------------------------------

int GetStorageItems(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "GetStorageItems");
  if (!p) return 0;
  std::vector<const TUserItem*> out;
  const auto& list = p->m_StorageItemList;
  // Last item first, the order GetBagItems uses, with empty entries skipped.
  for (std::size_t i = list.size(); i-- > 0;)
    if (const TUserItem* it = list[i].get()) out.push_back(it);
  return BagPushIdents(L, out);
}

// Needs a current NPC, whose index goes to the client as text with the list. The two flags exist
// only on a merchant; another kind of NPC still sends the list.
int OpenStorage(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "OpenStorage");
  if (!p || !lua.NpcIdx) return 0;
  p->SendSaveItemList(std::to_string(lua.NpcIdx->m_nIdx));
  if (auto* m = dynamic_cast<TMerchant*>(lua.NpcIdx)) {
    m->m_boStorage = true;
    m->m_boGetback = true;
  }
  return 0;
}

int ChangeStorage(TMyLua& lua, lua_State* L) {
  TPlayObject* p = BagPlayer(lua, L, "ChangeStorage");
  if (!p) return 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration both sizes are 0, so any extra above 0 is refused.
  const std::int64_t org = cfg ? cfg->nStorageOrgSize : 0;
  const std::int64_t most = cfg ? cfg->nMaxStorage : 0;
  // Argument 2 is a change, not a new total. With 48 basic cells, 10 extra and a limit of 100, an
  // argument of 5 gives 15 + 48 = 63 and stores 15; 50 gives 108 and is refused; -20 gives -10,
  // which is stored as 0.
  std::int64_t extra = static_cast<std::int64_t>(p->GetSysVal(kBagStorageSysVal)) + LuaArgInt(L, 2);
  if (extra + org > most) {
    p->SysMsg(StrFormat("[失败]:仓库格子最大剩余%lld格,上限%lld格", static_cast<long long>(extra + org - most),
                        static_cast<long long>(most)),
              c_Red, t_Hint);
    return 0;
  }
  // The extra cells never go below 0 (the stored value is unsigned).
  extra = std::max<std::int64_t>(0, extra);
  p->ChangeSysVar(kBagStorageSysVal, static_cast<std::int32_t>(extra));
  return 0;
}

// Passes argument 3 on unchanged, where DelStorageItem fixes the same parameter at 1.
int DelStorageItemByIdx(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "DelStorageItemByIdx")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "DelStorageItemByIdx");
  if (!p) return 0;
  p->DelStorageItem(LuaArgText(L, 2), LuaArgInt(L, 3));
  return 0;
}

int DelStorageItem(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "DelStorageItem")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "DelStorageItem");
  if (!p) return 0;
  p->DelStorageItem(LuaArgText(L, 2), 1);
  return 0;
}

int StoreLimitCls(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "StoreLimitCls")) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "StoreLimitCls");
  if (!p) return 0;
  // Blanks around the text are removed first, so a text of blanks alone counts as empty and no
  // purchase counter is touched.
  const std::string ids(TrimBlanks(LuaArgText(L, 2)));
  if (!ids.empty()) p->ClearShopVar(ids);
  return 0;
}

}  // namespace quarn::luahost
