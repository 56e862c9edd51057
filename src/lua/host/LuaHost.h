#pragma once
// The contract every host function of an NPC Lua state follows: how it
// reads its arguments, how an identity text becomes a live creature or
// item (with the thread protection), how results are pushed and what the
// error lines say. Internal to the Lua host (it includes the Lua API).
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/PlayScriptHost.h"

namespace quarn {

class TBaseObject;
class TGUild;
class TMyLua;
class TPlayObject;
class TUserItem;

// A host function: the state's TMyLua and the calling Lua state; answers
// the number of results it left on the stack. It may throw: the table's
// trampoline catches everything and writes the function's error line.
using THostFn = int (*)(TMyLua& lua, lua_State* L);

// One row of the function table: the Lua name, the method name the error
// lines show (nullptr for functions not in this server yet), the body, and
// whether the error line carries a blank after its semicolon.
struct THostRow {
  const char* sLuaName;
  const char* sMethod;
  THostFn fn;
  bool bBlankLine = false;
};

// The table in registration order (kHostFunctionCount rows).
inline constexpr std::size_t kHostFunctionCount = 433;
const THostRow* HostRows();
// The error line of a row that threw: "lua.<method>;<label>", or with a
// blank after the semicolon where the row says so.
std::string HostErrorLine(const THostRow& row, const std::string& sLabel);
// Registers every row as a global of the state (the opener of TMyLua).
void RegFunction(TMyLua& lua);

// ---- readers (argument i of the call) ----
// An integral number or a text reading as one; else 0.
std::int64_t LuaArgInt(lua_State* L, int i);
// A number or a numeric text; else 0.
double LuaArgNumber(lua_State* L, int i);
// A string, or a number in Lua's text form; else empty.
std::string LuaArgText(lua_State* L, int i);
// False for none, nil and false; true otherwise.
bool LuaArgBool(lua_State* L, int i);

// ---- objects ----
// Argument 1 as a live creature: "" the label runner's player, "0" the
// system player, else an identity text. With CheckNpc: nothing while the
// NPC is gone. A creature another world thread owns is never handed out
// (refused and logged, see LuaCretHere), with or without CheckNpc.
TBaseObject* GetBaseObj(TMyLua& lua, lua_State* L, const char* sFunc, bool CheckNpc = true);
// The same, but a creature of another world thread is handed out too: only
// for work that is handed to the creature's own thread (RunOnOwnerThread).
TBaseObject* GetBaseObjAnyThread(TMyLua& lua, lua_State* L, const char* sFunc);
// The same as a player: nullptr when nothing resolves; throws when the
// creature is not a player (the function's error line follows).
TPlayObject* GetPlayObj(TMyLua& lua, lua_State* L, const char* sFunc, bool CheckNpc = true);
// A live item by identity text (nothing: logged).
TUserItem* GetItemObj(TMyLua& lua, const std::string& sItemGuid);
// A live guild by identity text (nullptr: none).
TGUild* GetGuildObj(const std::string& sGuildId);
// The creature belongs to no world thread or to the calling one (asked of
// the owner it publishes: its map is not read from another thread).
bool OnCallingThread(const TBaseObject* obj);
// The live creature an identity text names, when the calling thread may use
// it. One that another world thread owns is refused: nullptr, and the
// script log gets the "Thread-Protect" line, written by the owner's thread
// (which alone reads its name). The one look-up of every host function
// that turns a creature's identity into an object.
TBaseObject* LuaCretHere(const std::string& sId, const char* sFunc, const std::string& npcName = {});
// The live creature an identity text names, on any thread: only for work
// that is handed to the creature's own thread (RunOnOwnerThread, its
// thread's pool) or reads what never changes after its creation.
TBaseObject* LuaCretAnyThread(const std::string& sId);
// The identity text of a creature or an item ("0" for none).
std::string LuaObjIdent(const TBaseObject* obj);

// ---- results ----
// One typed result of LuaResult.
struct TLuaValue {
  // None: a result without a value, pushed as nil so that the count the
  // function returns always matches the values on the stack.
  enum class Kind : std::uint8_t { None, Int, Bool, Text, Int64, Creature, Item };
  Kind kind = Kind::Int;
  std::int64_t n = 0;
  bool b = false;
  std::string s;
  const TBaseObject* cret = nullptr;
  const TUserItem* item = nullptr;
  static TLuaValue Nil() { return {Kind::None, 0, false, {}, nullptr, nullptr}; }
  static TLuaValue Int(std::int32_t v) { return {Kind::Int, v, false, {}, nullptr, nullptr}; }
  static TLuaValue Int64(std::int64_t v) { return {Kind::Int64, v, false, {}, nullptr, nullptr}; }
  static TLuaValue Bool(bool v) { return {Kind::Bool, 0, v, {}, nullptr, nullptr}; }
  static TLuaValue Text(std::string v) { return {Kind::Text, 0, false, std::move(v), nullptr, nullptr}; }
  static TLuaValue Creature(const TBaseObject* c) { return {Kind::Creature, 0, false, {}, c, nullptr}; }
  static TLuaValue Item(const TUserItem* i) { return {Kind::Item, 0, false, {}, nullptr, i}; }
};
// Pushes the values as the call's results (bPop: the call's stack is
// cleared first); answers how many were pushed.
int LuaResult(lua_State* L, const std::vector<TLuaValue>& Values, bool bPop = true);

// ---- lines ----
// Runs a host function's body whose error line is "lua.<sLine>; <label>",
// with a blank after the semicolon, instead of the table's
// "lua.<Method>;<label>"; after an exception the call returns nothing.
int HostGuardedSpaced(TMyLua& lua, const char* sLine, const std::function<int()>& body);
// The current label; with L, a blank and the traceback with the call's
// arguments follow.
std::string GetCurLable(TMyLua& lua, lua_State* L);
// The state's traceback; with bWithArgs the call's argument names and
// values follow on one line. The stack is left as it was.
std::string GetLuaStack(lua_State* L, bool bWithArgs);
// "Lua Err:" with the function's name and each argument's text.
void ScriptActionError(lua_State* L, const std::string& sFuncName);

// The text of a Lua value for lines: a string or a number, else empty.
std::string LuaValueText(lua_State* L, int idx);

}  // namespace quarn
