#pragma once
// Lua tables to JSON text and back (the functions tbl2json, tbl2jsonex and
// json2tbl). Texts on the Lua side are GBK, JSON is UTF-8 inside.
#include <lua.hpp>

#include <string>
#include <string_view>

namespace quarn {

// Tables nested deeper than this (or a table holding itself) are refused.
inline constexpr int kLuaJsonMaxDepth = 100;

// The table at idx as compact JSON text (GBK); false when it is no table.
// Throws when it nests deeper than kLuaJsonMaxDepth.
bool LuaTableToJson(lua_State* L, int idx, bool strict, std::string& out);
// Pushes the table of a JSON object or array; false (nothing pushed) for
// any other text. Throws (nothing pushed) when it nests too deeply.
bool LuaJsonToTable(lua_State* L, std::string_view gbkText);

}  // namespace quarn
