// NPCs on maps from Lua: merchants made and removed at run time (by the
// world thread of their map), moved, found by index or as the player's
// current NPC, and effects on an NPC in one player's client.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/CmdFamilyKit.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/world/MapFunctions.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/MerchantThreads.h"
#include "script/npc/MyLua.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// Lua-callable functions that read their arguments from the stack by position and return the
// number of results they push, so a return of 0 hands the script nothing. Creating and moving a
// merchant is done by the thread of its map: CreateNPC acts at once if it already runs there and
// otherwise posts a message, while MoveNpc hands over a job that looks the merchant up when it
// runs. GetNPCByIndex and the two effect calls share one search of the merchant list by index and
// stop quietly when it yields no live merchant.
constexpr std::int32_t kNpcCreateCmd = 194;
constexpr std::int32_t kNpcMoveKind = 1;

TEnvirnoment* NpcFindMap(const std::string& id) {
  TMapManager* maps = EnvirMapManager();
  return maps && !id.empty() ? maps->FindMap(id) : nullptr;
}

// The live merchant of that index, as the merchant list holds it.
TMerchant* NpcByIndex(std::int64_t idx) {
  TEngineRegistries* r = MonsterRegistries();
  // The index arrives as a 64-bit script number; one outside 32 bits, such as 5000000000, is
  // refused before the list is opened.
  if (!r || idx < INT32_MIN || idx > INT32_MAX) return nullptr;
  TMerchant* found = nullptr;
  r->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    for (IEngineMerchant* em : list) {
      if (!em || em->MerchantIdx() != idx) continue;
      auto* m = dynamic_cast<TMerchant*>(em);
      if (m && ValidCret(m) && !m->MsgIsGhost()) found = m;
      // The first entry with this index ends the search even if it was rejected as a ghost, so the
      // result is then nullptr and no later entry is tried.
      break;
    }
  });
  return found;
}

}  // namespace

int CreateNPC(TMyLua&, lua_State* L) {
  const std::string map = LuaArgText(L, 1);
  if (map.empty()) return 0;
  // Malformed JSON throws here, before the map is looked up, so a bad argument 4 raises an error
  // even when the map does not exist.
  const nlohmann::json j = nlohmann::json::parse(LuaArgText(L, 4));
  if (!j.is_object()) throw std::runtime_error("createnpc: argument 4 is not a JSON object");
  TEnvirnoment* e = NpcFindMap(map);
  if (!e) return 0;
  // Strings are taken as they are and other values as their JSON text, so "appr": 12 and "appr":
  // "12" both give "12"; a missing key gives an empty string.
  auto text = [&j](const char* k) {
    const auto at = j.find(k);
    if (at == j.end()) return std::string();
    return at->is_string() ? at->get<std::string>() : at->dump();
  };
  auto a = std::make_unique<TQuestActionInfo>();
  a->nCMDCode = kNpcCreateCmd;
  a->sParam1 = text("npcname");
  a->sParam2 = map;
  a->nParam3 = LuaArgInt(L, 2);
  a->nParam4 = LuaArgInt(L, 3);
  a->sParam5 = text("appr");
  a->nParam5 = std::atoll(a->sParam5.c_str());
  a->sParam6 = text("script");
  a->sParam7 = "1";
  a->nParam7 = 1;
  auto* t = dynamic_cast<TEnvirThread*>(e->m_ehr);
  if (!t) return 0;
  // On the map's own thread the record is only lent to CreateNpc and freed when this function
  // returns. From another thread release() gives up ownership, because the record must outlive
  // this call until the message is handled.
  if (t->IsCurrentThread())
    t->CreateNpc(e, *a, false);
  else
    t->PostMsg(TM_CREATENPC, reinterpret_cast<std::uint64_t>(e), a.release());
  return 0;
}

int DelNPC(TMyLua&, lua_State* L) {
  // Each one leaves the list at once: a second call before its thread has
  // removed it finds it no more (it is freed once).
  DelMerchantsNamed(LuaArgText(L, 1), LuaArgText(L, 2));
  return 0;
}

int MoveNpc(TMyLua& lua, lua_State* L) {
  if (!GetBaseObj(lua, L, "MoveNpc")) return 0;
  const std::string src = LuaArgText(L, 2), name = LuaArgText(L, 5), dst = LuaArgText(L, 6);
  const std::int64_t sx = LuaArgInt(L, 3), sy = LuaArgInt(L, 4), dx = LuaArgInt(L, 7), dy = LuaArgInt(L, 8);
  // An empty name or a zero in any of the four coordinates ends the call without moving anything.
  if (src.empty() || name.empty() || dst.empty() || sx == 0 || sy == 0 || dx == 0 || dy == 0) return 0;
  TEnvirnoment* e = NpcFindMap(src);
  if (!NpcManageOf(e)) return 0;
  // The merchant's cell and state are looked at, and it is moved, by its
  // map's own thread.
  cmdkit::RunOnMapThread(e, [e, src, name, dst, sx, sy, dx, dy] {
    // The job may run after the map has gone, so the pointer is first compared with a fresh lookup
    // by name and used only if they match.
    TNpcManage* nm = NpcFindMap(src) == e ? NpcManageOf(e) : nullptr;  // still registered
    TMerchant* m = nm ? nm->FindMerchantByName(name) : nullptr;
    // The merchant must stand exactly on the source cell: with 10,12 given and the merchant at
    // 11,12 nothing moves.
    if (!m || !ValidCret(m) || m->m_boGhost || m->m_nCurrX != sx || m->m_nCurrY != sy) return;
    m->SpaceMoveNpc(dst, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), kNpcMoveKind);
  });
  return 0;
}

int GetCurrNPC(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "GetCurrNPC"));
  if (!p || !p->m_CurrNPC) return 0;
  auto* n = dynamic_cast<TBaseObject*>(p->m_CurrNPC);
  if (!n || !ValidCret(n)) return 0;
  return LuaResult(L, {TLuaValue::Creature(n)});
}

int GetNPCByIndex(TMyLua&, lua_State* L) {
  TMerchant* m = NpcByIndex(LuaArgInt(L, 1));
  if (!m) return 0;
  return LuaResult(L, {TLuaValue::Creature(m)});
}

int GetNPCIndex(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetNPCIndex");
  // No object gives the text "0", not an integer, while a creature that is not an NPC raises an
  // error.
  if (!c) return LuaResult(L, {TLuaValue::Text("0")});
  auto* n = dynamic_cast<TNormNpc*>(c);
  if (!n) throw std::runtime_error("not an NPC");
  return LuaResult(L, {TLuaValue::Int(n->m_nIdx)});
}

int SetNPCEffect(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "SetNPCEffect"));
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2), effect = LuaArgInt(L, 3);
  std::int64_t x = LuaArgInt(L, 4), y = LuaArgInt(L, 5);
  if (idx < 0 || effect < 0) {
    ScriptActionError(L, "SetNPCEffect");
    return 0;
  }
  TMerchant* m = NpcByIndex(idx);
  if (!m) return 0;
  // A negative coordinate is no error but stands for the merchant's own on that axis: x = -1, y =
  // 20 sends the merchant's X with 20. Only when both are given can the message go out without
  // reading its cell.
  if (x >= 0 && y >= 0) {
    p->SendDefMessage(SM_SETNPCEFFECT, idx, effect, x, y, m->m_sUserID);
    return 0;
  }
  // At the merchant's own cell: read on its thread.
  WithMerchantPlace(*m, 0, *p, [idx, effect, x, y](TPlayObject& pl, const TMerchantPlace& at) {
    pl.SendDefMessage(SM_SETNPCEFFECT, idx, effect, x < 0 ? at.nX : x, y < 0 ? at.nY : y, at.sUserID);
  });
  return 0;
}

int DelNPCEffect(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "DelNPCEffect"));
  if (!p) return 0;
  const std::int64_t idx = LuaArgInt(L, 2);
  if (idx < 0) {
    ScriptActionError(L, "DelNPCEffect");
    return 0;
  }
  TMerchant* m = NpcByIndex(idx);
  if (!m) return 0;
  p->SendDefMessage(SM_DELNPCEFFECT, idx, 0, 0, 0, m->m_sUserID);
  return 0;
}

}  // namespace quarn::luahost
