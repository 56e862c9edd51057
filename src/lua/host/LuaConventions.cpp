// The binding conventions of the host functions: readers, objects,
// results and the lines they write.
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/host/LuaHost.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/LuaSandbox.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/LabelTrail.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"
#include "social/guild/Guild.h"

namespace quarn {

namespace {

// Most argument positions the traceback with arguments names.
constexpr int kLuaStackArgsShown = 10;

// The refusal line names the creature as its own thread sees it: that
// thread writes it (the caller's thread id travels along).
void LuaConvLogRefusal(TBaseObject& c, const std::string& npcName, const char* sFunc) {
  // The id is taken before the hand-over: inside the lambda, CurrentOsThreadId would give the
  // thread that runs it. The lambda holds its own copies of both names because it may run after
  // this call has returned.
  const std::uint32_t callerTid = CurrentOsThreadId();
  c.RunOnOwnerThread([npcName, fn = std::string(sFunc), callerTid](TBaseObject* o) {
    TThreadPool* pool = TThreadPool::CurrentPool();
    OutScriptLogF("Thread-Protect ChrName:%s NpcName:%s ChrTid:%u NpcTid:%u Call:%s", o->m_sCharName.c_str(),
                  npcName.c_str(), pool ? pool->ThreadId() : CurrentOsThreadId(), callerTid, fn.c_str());
  });
}

}  // namespace

std::string LuaValueText(lua_State* L, int idx) {
  const int t = lua_type(L, idx);
  // The gate lets only strings and numbers through; nil, booleans, tables and absent arguments all
  // read as empty text.
  if (t != LUA_TSTRING && t != LUA_TNUMBER) return {};
  // lua_tolstring turns a number slot into a string: read a copy.
  lua_pushvalue(L, idx);
  std::size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  // Copied with its length, so zero bytes inside the string survive, and before the pop, because
  // Lua guarantees the pointer only while the value is on the stack.
  std::string out(s ? s : "", s ? n : 0);
  lua_pop(L, 1);
  return out;
}

std::int64_t LuaArgInt(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING) {
    int isnum = 0;
    // The conversion must be exact: 3.0 and "12" give 3 and 12, while 3.5 and "abc" leave isnum at
    // 0 and fall through to 0. A caller can't tell that 0 from a real one.
    const lua_Integer v = lua_tointegerx(L, i, &isnum);
    if (isnum) return static_cast<std::int64_t>(v);
  }
  return 0;
}

double LuaArgNumber(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING) {
    int isnum = 0;
    const lua_Number v = lua_tonumberx(L, i, &isnum);
    if (isnum) return static_cast<double>(v);
  }
  return 0;
}

// Decodes the script's GBK bytes to UTF-8. Code that decodes for itself, or wants the raw bytes,
// takes LuaValueText instead.
std::string LuaArgText(lua_State* L, int i) { return GbkToUtf8(LuaValueText(L, i)); }

bool LuaArgBool(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }

// The "0" given for a null creature is also the text BaseObjOf resolves to the system player when
// it comes back as argument 1.
std::string LuaObjIdent(const TBaseObject* obj) { return obj ? LuaIdentText(obj->FStru) : std::string("0"); }

namespace {

// Shared body of GetBaseObj, GetBaseObjAnyThread and, through the former, GetPlayObj. It checks
// the NPC, resolves argument 1, then tests liveness and finally thread ownership. An exception on
// the way is logged and answered with nullptr, so callers have one failure value to test.
TBaseObject* BaseObjOf(TMyLua& lua, lua_State* L, const char* sFunc, bool CheckNpc, bool anyThread) {
  try {
    std::string npcName;
    if (CheckNpc) {
      // A missing NPC ends the call without the "Func Fail" line. The name is filled only under
      // CheckNpc, so without it the log lines below show an empty NPC name.
      if (!lua.NpcIdx || !ValidNpc(lua.NpcIdx)) return nullptr;
      npcName = lua.NpcIdx->m_sCharName;
    }
    const std::string sId = LuaValueText(L, 1);
    TBaseObject* obj = nullptr;
    // Without CheckNpc only the NPC's liveness is not asked for: a creature
    // of another world thread is never handed to this one.
    bool protect = true;
    // Empty also covers a first argument that is nil, a boolean or a table, since LuaValueText
    // answers no text for these; such a call acts on the label runner's player.
    if (sId.empty()) {
      obj = lua.PlayIdx ? dynamic_cast<TBaseObject*>(lua.PlayIdx) : nullptr;
    } else if (sId == "0") {
      IWorldPlayer* wp = WorldSubsystems().NonePlayObject();
      auto* none = wp ? dynamic_cast<TPlayObject*>(wp) : nullptr;
      // The system player is given map "0" the first time it is asked for without a map; if that
      // map isn't found it is handed out with none, and the next call tries again.
      if (none && !none->m_PEnvir) {
        TMapManager* maps = EnvirMapManager();
        if (TEnvirnoment* e = maps ? maps->FindMap("0") : nullptr) none->m_PEnvir = e;
      }
      obj = none;
      protect = false;  // the system player belongs to no world thread
    } else {
      obj = anyThread ? LuaCretAnyThread(sId) : LuaCretHere(sId, sFunc, npcName);
      protect = false;  // asked already
    }
    // Liveness is tested before ownership because both OnCallingThread and the refusal line
    // dereference the creature.
    if (obj && !ValidCret(obj)) obj = nullptr;
    if (obj && protect && !anyThread && !OnCallingThread(obj)) {
      LuaConvLogRefusal(*obj, npcName, sFunc);
      obj = nullptr;
    }
    // These two functions get nullptr without a "Func Fail" line. For others, a creature refused
    // for its thread produces this line as well as "Thread-Protect". The string_view compares the
    // characters, not the pointers.
    if (!obj && std::string_view(sFunc) != "ClearHumCustVar" && std::string_view(sFunc) != "IsNotNull") {
      OutScriptLogF("Func Fail, obj is nil: %s Chrid: %s Npc: %s tc:%s", sFunc, sId.c_str(), npcName.c_str(),
                    GetLuaStack(L, false).c_str());
    }
    return obj;
  } catch (const std::exception& e) {
    // The null state keeps this line to the label alone; GetCurLable adds the traceback only when
    // it is given L.
    OutErrorLog(StrFormat("lua.GetBaseObj;%s", GetCurLable(lua, nullptr).c_str()), e);
    return nullptr;
  }
}

}  // namespace

TBaseObject* GetBaseObj(TMyLua& lua, lua_State* L, const char* sFunc, bool CheckNpc) {
  return BaseObjOf(lua, L, sFunc, CheckNpc, false);
}

TBaseObject* GetBaseObjAnyThread(TMyLua& lua, lua_State* L, const char* sFunc) {
  return BaseObjOf(lua, L, sFunc, true, true);
}

TPlayObject* GetPlayObj(TMyLua& lua, lua_State* L, const char* sFunc, bool CheckNpc) {
  TBaseObject* obj = GetBaseObj(lua, L, sFunc, CheckNpc);
  if (!obj) return nullptr;
  auto* p = dynamic_cast<TPlayObject*>(obj);
  if (!p) throw std::runtime_error("the object is not a player: " + obj->m_sCharName);
  return p;
}

TUserItem* GetItemObj(TMyLua& lua, const std::string& sItemGuid) {
  try {
    // An empty id or an absent registry skips the look-up and ends in the same log line as an
    // unknown id.
    TUserItem* item = !sItemGuid.empty() && G_ItemIdent ? G_ItemIdent->GetObj(sItemGuid) : nullptr;
    if (!item)
      OutScriptLogF("GetItemObj Fail, Item is nil: sItemGuid = %s , CurLabel = %s", sItemGuid.c_str(),
                    lua.GetCurLabel().c_str());
    return item;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.GetItemObj;%s", lua.GetCurLabel().c_str()), e);
    return nullptr;
  }
}

TGUild* GetGuildObj(const std::string& sGuildId) {
  // Unlike GetItemObj this writes no line, so a caller that wants a failure logged must do it
  // itself.
  if (sGuildId.empty() || !G_GuildIdent) return nullptr;
  return G_GuildIdent->GetObj(sGuildId);
}

// Null counts as on the calling thread, so a true answer alone doesn't permit a dereference.
bool OnCallingThread(const TBaseObject* obj) { return !obj || obj->IsOnOwnerThread(); }

TBaseObject* LuaCretAnyThread(const std::string& sId) {
  TBaseObject* obj = !sId.empty() && G_CretIdent ? G_CretIdent->GetObj(sId) : nullptr;
  return obj && ValidCret(obj) ? obj : nullptr;
}

TBaseObject* LuaCretHere(const std::string& sId, const char* sFunc, const std::string& npcName) {
  TBaseObject* obj = LuaCretAnyThread(sId);
  // An id that names no live creature returns nullptr without a line here; only a thread refusal
  // is logged.
  if (!obj || OnCallingThread(obj)) return obj;
  LuaConvLogRefusal(*obj, npcName, sFunc);
  return nullptr;
}

int LuaResult(lua_State* L, const std::vector<TLuaValue>& Values, bool bPop) {
  // Clearing first can't harm the results, since each TLuaValue owns its text. With bPop false
  // they land above what is already there, and the returned count tells Lua to take just those top
  // values.
  if (bPop) lua_settop(L, 0);
  int pushed = 0;
  for (const TLuaValue& v : Values) {
    switch (v.kind) {
      case TLuaValue::Kind::None: lua_pushnil(L); break;
      // Int is narrowed to 32 bits on its way out; a value that needs more must be passed as
      // Int64.
      case TLuaValue::Kind::Int: lua_pushinteger(L, static_cast<std::int32_t>(v.n)); break;
      case TLuaValue::Kind::Int64: lua_pushinteger(L, static_cast<lua_Integer>(v.n)); break;
      case TLuaValue::Kind::Bool: lua_pushboolean(L, v.b ? 1 : 0); break;
      case TLuaValue::Kind::Text: {
        const std::string g = Utf8ToGbk(v.s);
        lua_pushlstring(L, g.data(), g.size());
        break;
      }
      case TLuaValue::Kind::Creature: {
        const std::string id = LuaObjIdent(v.cret);
        lua_pushlstring(L, id.data(), id.size());
        break;
      }
      case TLuaValue::Kind::Item: {
        const std::string id = v.item ? LuaIdentText(v.item->FStru) : std::string("0");
        lua_pushlstring(L, id.data(), id.size());
        break;
      }
    }
    ++pushed;
  }
  return pushed;
}

std::string GetLuaStack(lua_State* L, bool bWithArgs) {
  if (!L) return {};
  const int top = lua_gettop(L);
  std::string out;
  // The library's traceback kept when the state was made: the script's
  // globals (and their metamethods) are not read.
  if (lua_checkstack(L, 2) && LuaPushTraceback(L) && lua_pcall(L, 0, 1, 0) == LUA_OK &&
      lua_type(L, -1) == LUA_TSTRING) {
    out = LuaValueText(L, -1);
  }
  // Drops the traceback or the error message left by a failed call, so the argument slots read
  // below are again exactly 1 to top.
  lua_settop(L, top);
  if (bWithArgs) {
    lua_Debug ar;
    // Level 0 is the function now running, which is the host function itself when a script called
    // it.
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "nSl", &ar)) {
      out += "\n";
      std::string prevName;
      for (int i = 1; i <= kLuaStackArgsShown; ++i) {
        const char* local = lua_getlocal(L, &ar, i);
        std::string name = local ? local : "unknown";
        // lua_getlocal pushes a value only when it returns a name, so an unconditional pop would
        // remove one of the call's arguments.
        if (local) lua_pop(L, 1);
        const std::string value = i <= top ? LuaValueText(L, i) : std::string();
        // Stops at the first empty value whose name repeats the one before. With a single argument
        // 5, slot 1 writes its name and 5, slot 2 writes "unknown=,", and slot 3, again unknown
        // and empty, ends the loop.
        if (value.empty() && name == prevName) break;
        out += name + "=" + value + ",";
        prevName = name;
      }
    }
  }
  return out;
}

std::string GetCurLable(TMyLua& lua, lua_State* L) {
  std::string s = lua.GetCurLabel();
  if (L) s += " " + GetLuaStack(L, true);
  return s;
}

int HostGuardedSpaced(TMyLua& lua, const char* sLine, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.%s; %s", sLine, lua.GetCurLabel().c_str()), e);
  } catch (...) {
    // Exceptions not derived from std::exception carry no text to add, so only the label is
    // written.
    OutErrorLog(StrFormat("lua.%s; %s", sLine, lua.GetCurLabel().c_str()));
  }
  return 0;
}

void ScriptActionError(lua_State* L, const std::string& sFuncName) {
  std::string line = "Lua Err:" + sFuncName;
  const int n = lua_gettop(L);
  // An argument without text, such as nil or a table, still adds its blank: 1, nil, "a" gives "
  // 1", " " and " a", so the positions stay countable.
  for (int i = 1; i <= n; ++i) line += " " + LuaArgText(L, i);
  OutScriptLog(line);
}

}  // namespace quarn
