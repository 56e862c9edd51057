#pragma once
// Entry point of the json2tbl fuzz target: the input is the JSON text a
// script hands to json2tbl, read into a table on a plain Lua state; a
// table that came out is written back with tbl2json and tbl2jsonex. A
// crash, a sanitizer report, an exception or a failed check (abort) is a
// finding: bad text must give no table and leave the stack as it was.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "lua/host/LuaJsonConvert.h"

namespace quarn::fuzz {

inline void LuaJsonCheck(bool ok) {
  if (!ok) std::abort();
}

inline void LuaJson2TblTarget(const std::uint8_t* data, std::size_t size) {
  lua_State* L = luaL_newstate();
  LuaJsonCheck(L != nullptr);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool made = false;
  try {
    made = LuaJsonToTable(L, text);
  } catch (const std::exception&) {
    made = false;  // too deep: refused
  }
  LuaJsonCheck(lua_gettop(L) == (made ? 1 : 0));
  if (made) {
    LuaJsonCheck(lua_istable(L, 1));
    for (bool strict : {false, true}) {
      std::string out;
      try {
        LuaJsonCheck(LuaTableToJson(L, 1, strict, out));
        LuaJsonCheck(!out.empty());
      } catch (const std::exception&) {
        std::abort();  // a table read from JSON is never deeper than the limit
      }
      LuaJsonCheck(lua_gettop(L) == 1);
    }
  }
  lua_close(L);
}

}  // namespace quarn::fuzz
