// Items on maps and drops from Lua: throwing items onto a map and clearing
// them (both carried out by the map's own world thread), the origin stamp
// of the state and of one item, a dead monster's drops again, a monster's
// drop list, and the linked worn or picked-up item.
#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/world/ItemFunctions.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/creature/BaseObjectOwned.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::luahost {

namespace {

// Connects Lua scripts to items lying on maps and to monster drops. A throw resolves the map to
// its thread's pool, builds one cell item per piece on the calling thread and posts it; clearing
// posts a single request along the same route, so neither touches the map directly. The origin
// stamp in the Lua state's sExtendInfo is shared: SetThrowItemLy fills it and ThrowItem copies it
// onto new items while its Time is not 0, so it has to be set before the throw. The drop calls go
// through a player, and the pickup link is left on him for later calls to find.
constexpr std::int32_t kGndDropTypeSys = 6;        // ditSys
constexpr std::int32_t kGndStdModeRandomLooks = 45;
constexpr std::size_t kGndNameMax = 40;            // bytes of the game's code page
constexpr std::int64_t kGndMostPerCall = 1000;     // a throw puts at most this many items on a map
constexpr std::int32_t kGndMonItemsMost = 20;
constexpr std::int32_t kGndMonsterType = 51;
constexpr std::int32_t kGndWornMost = 150;

// Any missing link on the way from map to thread to pool gives nullptr, a null map included, so
// callers need to test the pool alone.
TThreadPool* GndPool(TEnvirnoment* envir) {
  IEnvirThread* thread = envir ? envir->m_ehr : nullptr;
  return thread ? thread->WorkerPool() : nullptr;
}

// Reads an origin object into rec (time cleared by the caller when asked).
void GndReadOrigin(const nlohmann::json& j, TItemSrcRec& rec) {
  // An unknown map name leaves sMapDesc as it was. A key that is absent or has the wrong JSON type
  // likewise keeps the value already in rec.
  if (const auto at = j.find("map"); at != j.end() && at->is_string()) {
    TMapManager* maps = EnvirMapManager();
    if (TEnvirnoment* e = maps ? maps->FindMap(at->get<std::string>()) : nullptr) rec.sMapDesc = e->sMapDesc;
  }
  // The low byte is kept, so 260 is stored as 4. This has to be read before "mon", whose empty
  // form picks its text by DropType.
  if (const auto at = j.find("source"); at != j.end() && at->is_number_integer())
    rec.DropType = static_cast<std::uint8_t>(at->get<std::int64_t>() & 0xFF);
  if (const auto at = j.find("mon"); at != j.end() && at->is_string()) {
    const std::string mon = at->get<std::string>();
    // An empty "mon" asks for a fixed maker text. With a DropType other than ditGM or ditNpc the
    // earlier name stays.
    if (!mon.empty())
      rec.sDropChrName = mon;
    else if (rec.DropType == ditGM)
      rec.sDropChrName = "GM制造";
    else if (rec.DropType == ditNpc)
      rec.sDropChrName = "NPC制造";
  }
  if (const auto at = j.find("player"); at != j.end() && at->is_string()) rec.sChrName = at->get<std::string>();
  if (const auto at = j.find("time"); at != j.end() && at->is_string())
    rec.Time = static_cast<std::int32_t>(SafeStrToDate(at->get<std::string>()));
  // The texts as an item's record holds them (30 GBK bytes each).
  TUserItemExtData cut;
  cut.SetSrc(rec);
  rec = cut.Src();
}

}  // namespace

// Hands nothing back to the script. Arguments 2 to 8 are map, x, y, range, item name, count and
// seconds, followed by four flags. A missing object and one that is not a player both end at the
// null test, since dynamic_cast of nullptr is nullptr.
int ThrowItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "ThrowItem"));
  if (!p) return 0;
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(LuaArgText(L, 2)) : nullptr;
  TThreadPool* pool = GndPool(envir);
  const std::string name = LuaArgText(L, 6);
  TItemMagange* items = ItemManager();
  if (!pool || name.empty() || !items) return 0;
  const std::int64_t x = LuaArgInt(L, 3), y = LuaArgInt(L, 4), range = LuaArgInt(L, 5);
  std::int64_t count = LuaArgInt(L, 7);
  // A negative delay becomes 0 here because the value is later cast to unsigned, where -1 would
  // turn into an enormous wait.
  std::int64_t seconds = std::max<std::int64_t>(0, LuaArgInt(L, 8));
  const bool announce = LuaArgBool(L, 9), mustTake = LuaArgBool(L, 10), allTake = LuaArgBool(L, 11),
             exact = LuaArgBool(L, 12);
  // Has to come before the seconds are used below: it drops the delay, so the item neither gets
  // drop type 3 nor a later pick-up tick.
  if (mustTake) seconds = 0;
  // A count of 5000 is logged and cut to 1000. Zero or a negative count passes through and simply
  // makes the loop run no times.
  if (count > kGndMostPerCall) {
    OutErrorLog(StrFormat("[Lua] throwitem: %lld of %s cut to %lld", static_cast<long long>(count), name.c_str(),
                          static_cast<long long>(kGndMostPerCall)));
    count = kGndMostPerCall;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const TItem* def = items->GetItem(std::string_view(name));
  for (std::int64_t i = 0; i < count; ++i) {
    TUserItem made;
    made._TempUserID = p->m_sUserID;
    // The name is the same on each pass, so a failure ends the loop instead of trying again. Items
    // posted by earlier passes stay posted.
    if (!def || !items->CopyToUserItemFromName(name, made, true)) break;
    // Stamping depends on the configuration switch. Time serves as the "stamp is set" mark: when
    // it is 0 the item gets a default stamp with the player's name and the current time instead of
    // the script's.
    if (cfg && cfg->boItemDropSource) {
      if (lua.sExtendInfo.Time != 0)
        made.extdt.SetSrc(lua.sExtendInfo);
      else
        AddSrcToItem(made, "", "系统给与", p->m_sCharName, static_cast<std::int32_t>(GetUnixTime()), kGndDropTypeSys);
    }
    auto cell = std::make_unique<TCellItem>();
    cell->ItemObj = std::make_unique<TUserItem>();
    // The cell gets its own copy, and made stays usable below for the shown name.
    cell->ItemObj->CloneFrom(&made);
    std::string shown = GetItemName(made);
    if (shown.empty()) shown = def->Name;
    // Cut on the game's code page, never inside a character.
    cell->Name = std::string(CutGbk(shown, kGndNameMax));
    cell->nID = GetMapItemNumber();
    cell->Looks = def->Looks;
    // For this kind the definition's Looks and Shape are the inputs of a random pick, so pieces of
    // one throw may look different on the ground.
    if (def->StdMode == kGndStdModeRandomLooks)
      cell->Looks = static_cast<std::uint32_t>(
          GetRandomLook(static_cast<std::int32_t>(def->Looks), static_cast<std::int32_t>(def->Shape)));
    cell->nColor = def->Color;
    cell->AniCount = static_cast<std::uint8_t>(def->AniCount & 0xFF);
    cell->Reserved = 0;
    cell->Count = 1;
    // With allTake no owner is written; otherwise the thrower's user id goes into the cell
    // together with type 0.
    if (allTake) {
      cell->iDropType = 1;
    } else {
      cell->iDropType = 0;
      cell->sOwner = p->m_sUserID;
    }
    // Overrides the type chosen above but leaves sOwner alone. With allTake off and 10 seconds,
    // the cell ends with type 3, the thrower as owner and a tick 10000 ms ahead.
    if (seconds > 0) cell->iDropType = 3;
    cell->dwCanPickUpTick = GetTickCount64() + static_cast<std::uint64_t>(seconds) * 1000;
    auto drop = std::make_unique<TMapItemDrop>();
    drop->item = std::move(cell);
    // The record's general fields carry the throw's parameters: btID is x, btJob is y and nValue
    // the range. Whoever handles TM_CREATEMAPITEM must read them by the same assignment.
    drop->info.btID = static_cast<std::int32_t>(x);
    drop->info.btJob = static_cast<std::int32_t>(y);
    drop->info.nValue = range;
    drop->info.sParam = announce ? CutNumber(p->m_sCharName) : std::string();
    // The flag is inverted on the way: an exact throw sends 0, any other sends 1.
    drop->info.nParam1 = exact ? 0 : 1;
    // The map's world thread owns the drop from here.
    pool->PostMsg(TM_CREATEMAPITEM, reinterpret_cast<std::uint64_t>(envir), drop.release());
  }
  return 0;
}

// True means that the request was posted to the map's pool, not that items are already gone. There
// is no leading object argument, so the map name is argument 1.
int ClearItemMap(TMyLua&, lua_State* L) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(LuaArgText(L, 1)) : nullptr;
  TThreadPool* pool = GndPool(envir);
  if (!pool) return LuaResult(L, {TLuaValue::Bool(false)});
  auto rec = std::make_unique<TAddAbilInfo>();
  // Arguments 2 to 5 travel in btID, btJob, nValue and sParam; release() gives up ownership of the
  // record as it is posted.
  rec->btID = static_cast<std::int32_t>(LuaArgInt(L, 2));
  rec->btJob = static_cast<std::int32_t>(LuaArgInt(L, 3));
  rec->nValue = LuaArgInt(L, 4);
  rec->sParam = LuaArgText(L, 5);
  pool->PostMsg(TM_CLEARITEM, reinterpret_cast<std::uint64_t>(envir), rec.release());
  return LuaResult(L, {TLuaValue::Bool(true)});
}

// The time is cleared before the text is parsed, so invalid JSON, or JSON that is not an object,
// switches the script's stamp off and ThrowItem falls back to its default.
int SetThrowItemLy(TMyLua& lua, lua_State* L) {
  lua.sExtendInfo.Time = 0;
  // With exceptions turned off, a parse error yields a discarded value, which is_object() rejects.
  const nlohmann::json j = nlohmann::json::parse(LuaArgText(L, 1), nullptr, false);
  if (!j.is_object()) return 0;
  // The stamp is in force once "time" gives it a time (now when unreadable).
  TItemSrcRec rec = lua.sExtendInfo;
  // Works on a copy of the previous stamp, so keys left out of the JSON keep their earlier values;
  // the time alone was reset.
  GndReadOrigin(j, rec);
  lua.sExtendInfo = rec;
  return 0;
}

int SetThrowItemLy2(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetThrowItemLy2");
  if (!p) return 0;
  TUserItem* it = GetItemObj(lua, LuaArgText(L, 2));
  if (!it) return 0;
  const nlohmann::json j = nlohmann::json::parse(LuaArgText(L, 3), nullptr, false);
  if (!j.is_object()) return 0;
  // Starts from the item's own stamp and, unlike SetThrowItemLy, does not clear the time, so JSON
  // without "time" keeps the old one.
  TItemSrcRec rec = it->extdt.Src();
  GndReadOrigin(j, rec);
  it->extdt.SetSrc(rec);
  p->SendUpdateItem(*it, 0);
  return 0;
}

int MonItems(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "MonItems"));
  if (!p) return 0;
  // The number is clamped to 0..20 while still 64 bits wide, so the narrowing cast cannot wrap: -3
  // becomes 0 and 50 becomes 20.
  p->MonItems(p->ParamBaseObj(), static_cast<std::int32_t>(std::clamp<std::int64_t>(LuaArgInt(L, 2), 0, kGndMonItemsMost)));
  return 0;
}

// Lets a monster that exists by name alone drop its items: a temporary creature is set up as dead
// at the subject's coordinates and handed to the player, who then owns it.
int MonItemsEx(TMyLua& lua, lua_State* L) {
  try {
    TPlayObject* p = GetPlayObj(lua, L, "MonItemsEx");
    if (!p) return 0;
    TBaseObject* subject = p->ParamBaseObj();
    const std::string mon = LuaArgText(L, 2);
    if (!subject || !ValidCret(subject) || !p->m_PEnvir || mon.empty()) return 0;
    TMonManage* mm = MonManageOf(p->m_PEnvir);
    if (!mm) return 0;
    auto sub = std::make_unique<TBaseObject>();
    sub->m_boDeath = true;
    // Name and type are assigned after MonInitialize, so these values stand whatever the
    // initialisation wrote.
    mm->MonInitialize(sub.get(), mon);
    sub->m_sCharName = mon;
    sub->m_nType = kGndMonsterType;
    // The map is taken from the player, while the coordinates come from the subject.
    sub->m_PEnvir = p->m_PEnvir;
    sub->m_sMapName = p->m_sMapName;
    sub->m_nCurrX = subject->m_nCurrX;
    sub->m_nCurrY = subject->m_nCurrY;
    sub->m_ExpHitter = p;
    p->MonItemsExStart(std::move(sub), static_cast<std::int32_t>(std::clamp<std::int64_t>(LuaArgInt(L, 3), 0, kGndMonItemsMost)),
                       static_cast<std::int32_t>(std::clamp<std::int64_t>(LuaArgInt(L, 4), 0, INT32_MAX)));
  } catch (const std::exception& e) {
    // Logging here keeps a C++ exception from travelling on into the Lua caller. A creature not
    // yet handed over is freed by its unique_ptr.
    OutErrorLog("lua.MonItemsEx", e);
  }
  return 0;
}

int AddItemToDropList(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "AddItemToDropList");
  if (!p) return 0;
  // Argument 2, the drop list's owner, is copied into slot 1, where GetBaseObj looks for its
  // object. The player must therefore be resolved first, and the stack needs at least three slots
  // so that index 2 is valid after a short call.
  lua_settop(L, std::max(lua_gettop(L), 3));
  lua_pushvalue(L, 2);
  lua_replace(L, 1);
  TBaseObject* target = GetBaseObj(lua, L, "AddItemToDropList");
  TItemMagange* mgr = ItemManager();
  if (!target || !mgr) return 0;
  const std::string s = LuaArgText(L, 3);
  // Walks the names between '|' signs. For "A|B" the first pass takes A and moves from to 2, and
  // the second finds no separator, takes B and leaves. Empty or unknown names are skipped, so
  // "A||B" adds two items.
  for (std::size_t from = 0; from <= s.size();) {
    const std::size_t cut = s.find('|', from);
    const std::string name = s.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    const TItem* def = name.empty() ? nullptr : mgr->GetItem(std::string_view(name));
    if (def) {
      auto it = std::make_unique<TUserItem>();
      it->_TempUserID = p->m_sUserID;
      if (mgr->CopyToUserItemFromName(name, *it, true)) {
        it->SetDura(-1);
        def->RandomUpgradeItemEx(it.get(), 1);
        // The creature's list takes ownership; an item whose copy failed is freed at the end of
        // its block.
        target->Owned().m_ItemList.push_back(std::move(it));
      }
    }
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return 0;
}

int LinkBodyItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "LinkBodyItem"));
  if (!p) return 0;
  const std::int64_t pos = LuaArgInt(L, 2);
  // A position outside 0..150 returns no value at all, while an empty position inside the range
  // returns an item value holding nullptr.
  if (pos < 0 || pos > kGndWornMost) return 0;
  TUserItem* it = p->Bodyt().UseItem(static_cast<int>(pos));
  return LuaResult(L, {TLuaValue::Item(it && it->GetwIndex() >= 1 ? it : nullptr)});
}

int LinkPickupItem(TMyLua& lua, lua_State* L) {
  TPlayObject* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "LinkPickupItem"));
  if (!p) return 0;
  // Remembers the current pick-up as the linked item, which GetItemAttIdValue, for one, reads back
  // under place -1.
  p->setm_LinkPickItem(p->Getm_CurPickItem());
  return 0;
}

}  // namespace quarn::luahost
