#include "script/npc/LuaSandbox.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "script/npc/LuaBudget.h"
#include "script/npc/LuaPatternCost.h"
#include "script/npc/ScriptPaths.h"

// These functions are called by Lua and may raise Lua errors (a long jump):
// no C++ object with a destructor may be alive in their frames when they
// do. The resolved path therefore lives in a per-thread buffer.

namespace quarn {

namespace {

// Only text chunks load: Lua 5.3 does not check precompiled chunks.
constexpr const char* kSandTextMode = "t";
// What the resolver's refusal line calls the name.
constexpr const char* kSandFileWhat = "Lua script file";

// The environment folder is upvalue 1 of the file functions, the library
// function they narrow upvalue 2.
constexpr int kSandRootUp = 1;
constexpr int kSandOrigUp = 2;

std::string& SandPathBuffer() {
  thread_local std::string path;
  return path;
}

// Resolves `name` below the state's environment folder into the path
// buffer. False (logged by the resolver) when the name is refused.
bool SandResolve(lua_State* L, const char* name, std::size_t n) {
  std::size_t rn = 0;
  const char* root = lua_tolstring(L, lua_upvalueindex(kSandRootUp), &rn);
  try {
    return ResolveRealUnderRoot(std::string(root ? root : "", rn), std::string_view(name, n), SandPathBuffer(),
                                kSandFileWhat);
  } catch (const std::exception&) {
    return false;
  }
}

// The file name at `idx` replaced by its path below the environment
// folder; false (the stack unchanged) when refused.
bool SandPathArg(lua_State* L, int idx) {
  std::size_t n = 0;
  const char* name = luaL_checklstring(L, idx, &n);
  if (!SandResolve(L, name, n)) return false;
  const std::string& path = SandPathBuffer();
  lua_pushlstring(L, path.data(), path.size());
  lua_replace(L, idx);
  return true;
}

int SandRefusedError(lua_State* L, int idx) {
  return luaL_error(L, "%s: refused, files are reached only below the environment folder", lua_tostring(L, idx));
}

int SandRefusedNil(lua_State* L, int idx) {
  lua_pushnil(L);
  lua_pushfstring(L, "%s: refused, files are reached only below the environment folder", lua_tostring(L, idx));
  return 2;
}

// Calls the narrowed library function with the whole stack as arguments.
int SandCallOrig(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(kSandOrigUp));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// io.open(name [, mode])
int SandIoOpen(lua_State* L) {
  if (!SandPathArg(L, 1)) return SandRefusedNil(L, 1);
  return SandCallOrig(L);
}

// load(chunk [, chunkname [, mode [, env]]]): the mode is always text.
int SandLoad(lua_State* L) {
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushstring(L, kSandTextMode);
  lua_replace(L, 3);
  return SandCallOrig(L);
}

// loadfile(name [, mode [, env]]): a name is needed (no standard input)
// and the mode is always text.
int SandLoadFile(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushnil(L);
    lua_pushliteral(L, "loadfile needs a file name");
    return 2;
  }
  if (!SandPathArg(L, 1)) return SandRefusedNil(L, 1);
  if (lua_gettop(L) < 2) lua_settop(L, 2);
  lua_pushstring(L, kSandTextMode);
  lua_replace(L, 2);
  return SandCallOrig(L);
}

int SandDoFileCont(lua_State* L, int, lua_KContext) { return lua_gettop(L) - 1; }

// dofile(name): a name is needed and the chunk must be text.
int SandDoFile(lua_State* L) {
  lua_settop(L, 1);
  if (lua_isnil(L, 1)) return luaL_error(L, "dofile needs a file name");
  if (!SandPathArg(L, 1)) return SandRefusedError(L, 1);
  if (luaL_loadfilex(L, lua_tostring(L, 1), kSandTextMode) != LUA_OK) return lua_error(L);
  lua_callk(L, 0, LUA_MULTRET, 0, SandDoFileCont);
  return SandDoFileCont(L, 0, 0);
}

// The searcher of Lua modules for require: "a.b" is the text file "a/b.lua"
// below the environment folder.
int SandSearchLua(lua_State* L) {
  lua_settop(L, 1);
  const char* name = luaL_checkstring(L, 1);
  luaL_gsub(L, name, ".", "/");
  lua_pushliteral(L, ".lua");
  lua_concat(L, 2);  // index 2: the file name
  std::size_t n = 0;
  const char* rel = lua_tolstring(L, 2, &n);
  if (!SandResolve(L, rel, n) || !FileExists(SandPathBuffer())) {
    lua_pushfstring(L, "\n\tno file '%s' below the environment folder", rel);
    return 1;
  }
  const std::string& path = SandPathBuffer();
  lua_pushlstring(L, path.data(), path.size());  // index 3
  if (luaL_loadfilex(L, lua_tostring(L, 3), kSandTextMode) != LUA_OK)
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, lua_tostring(L, 3),
                      lua_tostring(L, -1));
  lua_pushvalue(L, 3);
  return 2;
}

// io.lines(name, ...): the default input (the server's standard input) is
// not reachable.
int SandIoLinesNamed(lua_State* L) {
  if (lua_isnoneornil(L, 1)) return luaL_error(L, "io.lines needs a file name");
  if (!SandPathArg(L, 1)) return SandRefusedError(L, 1);
  return SandCallOrig(L);
}

// io.input(name | file) and io.output(name | file): without an argument
// the default stream would be given out (the server's standard streams).
int SandIoInOutNamed(lua_State* L) {
  if (lua_isnoneornil(L, 1)) return luaL_error(L, "io.input and io.output need a file name or a file");
  if (lua_type(L, 1) == LUA_TSTRING && !SandPathArg(L, 1)) return SandRefusedError(L, 1);
  return SandCallOrig(L);
}

// io.close(file): without one it would close the default output.
int SandIoClose(lua_State* L) {
  if (lua_isnoneornil(L, 1)) return luaL_error(L, "io.close needs a file");
  return SandCallOrig(L);
}

// string.rep(s, n [, sep]): a count over kLuaRepMaxCount is refused (an
// empty text repeated 2^60 times would hold the thread for good), and so is
// a result larger than the state may hold, as the memory error it would be.
int SandStringRep(lua_State* L) {
  std::size_t l = 0, lsep = 0;
  luaL_checklstring(L, 1, &l);
  const lua_Integer n = luaL_checkinteger(L, 2);
  luaL_optlstring(L, 3, "", &lsep);
  if (n > 0) {
    const double total = static_cast<double>(l + lsep) * static_cast<double>(n);
    TLuaStateBudget* b = LuaBudgetOf(L);
    const std::size_t cap = b ? b->nCap : LuaStateMaxBytes();
    if (total > static_cast<double>(cap)) {
      if (b && b->Overrun == TLuaOverrun::None) b->Overrun = TLuaOverrun::Memory;
      return luaL_error(L, "not enough memory: string.rep would make %f bytes, more than the state may hold", total);
    }
  }
  if (n > kLuaRepMaxCount) return luaL_error(L, "string.rep: a count of %I is more than %I", n, kLuaRepMaxCount);
  return SandCallOrig(L);
}

// string.find, match, gmatch and gsub: the match is first counted step by
// step (LuaPatternCost.h); one that would take more than kLuaPatternMaxSteps
// is refused with a Lua error before the library runs it.
int SandPatternCall(lua_State* L, TLuaPatternCall kind) {
  std::size_t ls = 0, lp = 0;
  const char* s = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER ? lua_tolstring(L, 1, &ls) : nullptr;
  const char* p = lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER ? lua_tolstring(L, 2, &lp) : nullptr;
  if (s && p) {
    TLuaPatternArgs a;
    a.kind = kind;
    a.nInit = kind == TLuaPatternCall::Find || kind == TLuaPatternCall::Match ? luaL_optinteger(L, 3, 1) : 1;
    a.boPlain = kind == TLuaPatternCall::Find && lua_toboolean(L, 4) != 0;
    a.nMaxRepl = kind == TLuaPatternCall::Gsub ? luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1)
                                               : static_cast<lua_Integer>(ls) + 1;
    if (!LuaPatternWithinSteps(s, ls, p, lp, a, kLuaPatternMaxSteps))
      return luaL_error(L, "string pattern too costly: matching '%s' takes more than %d steps", p,
                        static_cast<int>(kLuaPatternMaxSteps));
  }
  return SandCallOrig(L);
}
int SandStringFind(lua_State* L) { return SandPatternCall(L, TLuaPatternCall::Find); }
int SandStringMatch(lua_State* L) { return SandPatternCall(L, TLuaPatternCall::Match); }
int SandStringGmatch(lua_State* L) { return SandPatternCall(L, TLuaPatternCall::Gmatch); }
int SandStringGsub(lua_State* L) { return SandPatternCall(L, TLuaPatternCall::Gsub); }

// t[field] = a closure of fn over (the environment folder, the current t[field]).
void SandWrap(lua_State* L, int tableIdx, const char* field, lua_CFunction fn, int rootIdx) {
  lua_pushvalue(L, rootIdx);
  lua_getfield(L, tableIdx, field);
  lua_pushcclosure(L, fn, 2);
  lua_setfield(L, tableIdx, field);
}

void SandClear(lua_State* L, int tableIdx, const char* field) {
  lua_pushnil(L);
  lua_setfield(L, tableIdx, field);
}

}  // namespace

bool LuaPushTraceback(lua_State* L) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, kLuaTracebackKey) == LUA_TFUNCTION) return true;
  lua_pop(L, 1);
  return false;
}

void OpenSandboxedLibs(lua_State* L, const std::string& envirDir) {
  luaL_openlibs(L);
  // iconv = require "luaiconv" (the module's Debian name is "iconv"),
  // while the C searchers are still there; a machine without the module
  // leaves the global unset. The module stays out of package.loaded, so
  // that require cannot reach native code afterwards.
  for (const char* mod : {"luaiconv", "iconv"}) {
    lua_getglobal(L, "require");
    lua_pushstring(L, mod);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_istable(L, -1)) {
      lua_setglobal(L, "iconv");
      break;
    }
    lua_pop(L, 1);
  }
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  for (const char* mod : {"luaiconv", "iconv"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, mod);
  }
  lua_pop(L, 2);

  lua_pushlstring(L, envirDir.data(), envirDir.size());
  const int root = lua_gettop(L);

  lua_pushglobaltable(L);
  const int g = lua_gettop(L);
  SandWrap(L, g, "load", SandLoad, root);
  SandWrap(L, g, "loadfile", SandLoadFile, root);
  SandWrap(L, g, "dofile", SandDoFile, root);

  lua_getglobal(L, "os");
  const int os = lua_gettop(L);
  for (const char* f : {"execute", "remove", "rename", "exit", "getenv", "setlocale", "tmpname"}) SandClear(L, os, f);
  lua_pop(L, 1);

  // io: files below the folder only; the standard streams and the default
  // input and output (the server's own) are not reachable.
  lua_getglobal(L, "io");
  const int io = lua_gettop(L);
  for (const char* f : {"popen", "tmpfile", "read", "write", "stdin", "stdout", "stderr"}) SandClear(L, io, f);
  SandWrap(L, io, "open", SandIoOpen, root);
  SandWrap(L, io, "lines", SandIoLinesNamed, root);
  SandWrap(L, io, "input", SandIoInOutNamed, root);
  SandWrap(L, io, "output", SandIoInOutNamed, root);
  SandWrap(L, io, "close", SandIoClose, root);
  lua_pop(L, 1);

  lua_getglobal(L, "string");
  const int str = lua_gettop(L);
  SandClear(L, str, "dump");
  SandWrap(L, str, "rep", SandStringRep, root);
  SandWrap(L, str, "find", SandStringFind, root);
  SandWrap(L, str, "match", SandStringMatch, root);
  SandWrap(L, str, "gmatch", SandStringGmatch, root);
  SandWrap(L, str, "gsub", SandStringGsub, root);
  lua_pop(L, 1);

  LuaBudgetGuards(L);

  // debug: traceback only, also for require "debug".
  lua_createtable(L, 0, 1);
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  // The host's own traceback, out of the script's reach.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kLuaTracebackKey);
  lua_setfield(L, -3, "traceback");
  lua_pop(L, 1);
  lua_pushvalue(L, -1);
  lua_setglobal(L, "debug");
  lua_getglobal(L, "package");
  const int pkg = lua_gettop(L);
  lua_getfield(L, pkg, "loaded");
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "debug");
  lua_pop(L, 1);

  // package: no native code, Lua modules as text below the folder.
  SandClear(L, pkg, "loadlib");
  SandClear(L, pkg, "searchpath");  // it probes any path
  lua_pushliteral(L, "");
  lua_setfield(L, pkg, "cpath");
  lua_createtable(L, 2, 0);
  lua_getfield(L, pkg, "searchers");
  lua_rawgeti(L, -1, 1);  // the preload table's searcher
  lua_rawseti(L, -3, 1);
  lua_pop(L, 1);
  lua_pushvalue(L, root);
  lua_pushcclosure(L, SandSearchLua, 1);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, pkg, "searchers");

  lua_settop(L, root - 1);
}

}  // namespace quarn
