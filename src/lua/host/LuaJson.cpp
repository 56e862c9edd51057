// tbl2json, tbl2jsonex and json2tbl: Lua tables to JSON text and back.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "lua/host/HostFunctions.h"
#include "lua/host/LuaJsonConvert.h"

namespace quarn {

namespace {

using TJsonDoc = nlohmann::ordered_json;

// A number in the general form with up to 15 significant digits ("1",
// "1.5"); Lua integers exactly.
std::string JsonNumberText(lua_State* L, int idx) {
  // Integers bypass the double: 9007199254740993 would lose its last digits in the 15-digit form.
  if (lua_isinteger(L, idx)) return std::to_string(static_cast<long long>(lua_tointeger(L, idx)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(lua_tonumber(L, idx)));
  return buf;
}

// The key at idx as an array index 1..INT32_MAX, or 0.
lua_Integer JsonArrayKey(lua_State* L, int idx) {
  // The type is compared directly so that the string key "1" isn't taken for index 1; one such key
  // makes the whole table an object.
  if (lua_type(L, idx) != LUA_TNUMBER) return 0;
  lua_Integer k = 0;
  if (lua_isinteger(L, idx)) {
    k = lua_tointeger(L, idx);
  } else {
    const lua_Number d = lua_tonumber(L, idx);
    // The range is tested before the cast, which is undefined for a double outside the integer's
    // range. Written as a negation, the test refuses NaN too.
    if (!(d >= 1 && d <= std::numeric_limits<std::int32_t>::max()) || std::floor(d) != d) return 0;
    k = static_cast<lua_Integer>(d);
  }
  return k >= 1 && k <= std::numeric_limits<std::int32_t>::max() ? k : 0;
}

bool JsonValueOf(lua_State* L, int idx, bool strict, int depth, TJsonDoc& out);

// The table at idx (absolute index).
void JsonTableOf(lua_State* L, int idx, bool strict, int depth, TJsonDoc& out) {
  // The outermost table has depth 1, so 100 nested levels pass and the 101st throws. This is also
  // what ends the recursion for a table that contains itself.
  if (depth > kLuaJsonMaxDepth) throw std::runtime_error("tables nested deeper than the JSON limit (or a cycle)");
  if (!lua_checkstack(L, 4)) throw std::runtime_error("no Lua stack left");
  // Judge: every key an index 1..INT32_MAX (the keys found kept in order).
  std::vector<lua_Integer> keys;
  std::size_t count = 0;
  bool isArray = true;
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    // Only the value is popped; lua_next needs the key left on top to find the following entry.
    lua_pop(L, 1);
    ++count;
    const lua_Integer k = JsonArrayKey(L, -1);
    if (k == 0)
      isArray = false;
    else if (isArray)
      keys.push_back(k);
  }
  // An empty table is written as {} rather than [], in both modes.
  if (count == 0) isArray = false;
  if (isArray) {
    std::sort(keys.begin(), keys.end());
    // The keys are distinct and start at 1 or higher, so the largest equals the count only when
    // there are no holes. Keys 1, 2, 4 give 4 against 3: strict makes an object with the names
    // "1", "2", "4", otherwise an array of three entries results.
    if (strict && static_cast<std::size_t>(keys.back()) != count) isArray = false;
  }
  if (isArray) {
    // Positions 1 to the largest key in order; holes and values that do
    // not convert leave no entry. Only the keys present are visited.
    out = TJsonDoc::array();
    for (lua_Integer k : keys) {
      lua_rawgeti(L, idx, k);
      TJsonDoc v;
      if (JsonValueOf(L, lua_gettop(L), strict, depth + 1, v)) out.push_back(std::move(v));
      lua_pop(L, 1);
    }
    return;
  }
  out = TJsonDoc::object();
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    std::string name;
    // lua_tolstring is used on string keys alone. On a number key it would change the key in place
    // and confuse lua_next, so numbers go through JsonNumberText, which leaves the slot as it is.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, -2, &n);
      name = GbkToUtf8(std::string_view(s, n));
    } else if (lua_type(L, -2) == LUA_TNUMBER) {
      name = JsonNumberText(L, -2);
    }
    // Keys of other types, and the empty string, leave the name empty and their entries are
    // dropped.
    if (!name.empty()) {
      TJsonDoc v;
      // The number key 1 and the string key "1" share one name, so the entry visited later
      // replaces the earlier value. Members otherwise keep the order in which lua_next delivers
      // them.
      if (JsonValueOf(L, lua_gettop(L), strict, depth + 1, v)) out[name] = std::move(v);
    }
    lua_pop(L, 1);
  }
}

bool JsonValueOf(lua_State* L, int idx, bool strict, int depth, TJsonDoc& out) {
  switch (lua_type(L, idx)) {
    // Booleans become 1 and 0, so a table sent to JSON and back holds numbers in their place.
    case LUA_TBOOLEAN: out = lua_toboolean(L, idx) ? 1 : 0; return true;
    case LUA_TNUMBER: {
      if (lua_isinteger(L, idx)) {
        out = static_cast<std::int64_t>(lua_tointeger(L, idx));
        return true;
      }
      // 3.0 is written as 3, and 0.1 + 0.2 is rounded to 15 digits and written as 0.3. Infinities
      // and NaN stay doubles, which the JSON library writes as null.
      const double d = lua_tonumber(L, idx);
      // An integral value has no decimal point; beyond 2^53 a double holds
      // no exact integer, so it stays a double.
      if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
        out = static_cast<std::int64_t>(d);
      else
        out = std::stod(JsonNumberText(L, idx));
      return true;
    }
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      out = GbkToUtf8(std::string_view(s, n));
      return true;
    }
    case LUA_TTABLE: JsonTableOf(L, idx, strict, depth, out); return true;
    default: return false;
  }
}

void JsonPushValue(lua_State* L, const TJsonDoc& v, int depth);

void JsonPushTable(lua_State* L, const TJsonDoc& v, int depth) {
  if (depth > kLuaJsonMaxDepth) throw std::runtime_error("JSON nested deeper than the limit");
  if (!lua_checkstack(L, 4)) throw std::runtime_error("no Lua stack left");
  if (v.is_object()) {
    // The size is only a preallocation hint; the cap at 65536 limits the memory reserved up front,
    // and larger tables grow as they are filled.
    lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(v.size(), 1u << 16)));
    for (auto it = v.begin(); it != v.end(); ++it) {
      // A null member is skipped, since a Lua table can't hold nil as a value.
      if (it->is_null()) continue;
      const std::string key = Utf8ToGbk(it.key());
      lua_pushlstring(L, key.data(), key.size());
      JsonPushValue(L, *it, depth + 1);
      lua_rawset(L, -3);
    }
    return;
  }
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(v.size(), 1u << 16)), 0);
  lua_Integer i = 0;
  for (const TJsonDoc& e : v) {
    // Counted before the null test so that positions survive: [5,null,7] fills indexes 1 and 3.
    // Converted back, that table gives [5,7], or {"1":5,"3":7} when strict.
    ++i;
    if (e.is_null()) continue;
    JsonPushValue(L, e, depth + 1);
    lua_rawseti(L, -2, i);
  }
}

void JsonPushValue(lua_State* L, const TJsonDoc& v, int depth) {
  switch (v.type()) {
    case TJsonDoc::value_t::object:
    case TJsonDoc::value_t::array: JsonPushTable(L, v, depth); break;
    case TJsonDoc::value_t::string: {
      const std::string s = Utf8ToGbk(v.get_ref<const std::string&>());
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case TJsonDoc::value_t::boolean: lua_pushboolean(L, v.get<bool>() ? 1 : 0); break;
    case TJsonDoc::value_t::number_integer: lua_pushinteger(L, static_cast<lua_Integer>(v.get<std::int64_t>())); break;
    // The parser gives non-negative integers this type, so a plain 5 comes through here. Values
    // above the signed range turn negative: 18446744073709551615 arrives as -1.
    case TJsonDoc::value_t::number_unsigned:
      lua_pushinteger(L, static_cast<lua_Integer>(v.get<std::uint64_t>()));  // the same 64 bits
      break;
    case TJsonDoc::value_t::number_float: lua_pushnumber(L, v.get<double>()); break;
    default: lua_pushnil(L); break;
  }
}

}  // namespace

bool LuaTableToJson(lua_State* L, int idx, bool strict, std::string& out) {
  if (lua_type(L, idx) != LUA_TTABLE) return false;
  TJsonDoc doc;
  // The index is made absolute because the conversion pushes keys and values, which would shift a
  // relative one.
  JsonTableOf(L, lua_absindex(L, idx), strict, 1, doc);
  // The dump throws on strings that aren't valid UTF-8, which is why texts are decoded from GBK as
  // they enter the document and encoded again only here.
  out = Utf8ToGbk(doc.dump());
  return true;
}

bool LuaJsonToTable(lua_State* L, std::string_view gbkText) {
  const std::string text = GbkToUtf8(gbkText);
  // The false argument turns parse exceptions off; malformed text comes back as a discarded
  // document, tested next. A bare value such as 5 parses but is refused there too.
  TJsonDoc doc = TJsonDoc::parse(text, nullptr, false);
  if (doc.is_discarded() || !(doc.is_object() || doc.is_array())) return false;
  const int top = lua_gettop(L);
  try {
    JsonPushTable(L, doc, 1);
  } catch (...) {
    // A throw from a nested level leaves half-built tables and keys on the stack; resetting to the
    // old top removes them before the exception goes on.
    lua_settop(L, top);
    throw;
  }
  return true;
}

namespace luahost {

namespace {

int TableToJsonResult(lua_State* L, bool strict) {
  // The value converted is the one on top of the call's stack.
  const int top = lua_gettop(L);
  if (top == 0 || lua_type(L, top) != LUA_TTABLE) return 0;
  std::string text;
  if (!LuaTableToJson(L, top, strict, text)) return 0;
  lua_settop(L, 0);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

}  // namespace

int Tbl2Json(TMyLua&, lua_State* L) { return TableToJsonResult(L, false); }

int Tbl2JsonEx(TMyLua&, lua_State* L) { return TableToJsonResult(L, true); }

int Json2Tbl(TMyLua&, lua_State* L) {
  // Takes the raw GBK text because LuaJsonToTable decodes it; LuaArgText would decode twice. The
  // copy must exist before the stack is cleared below.
  const std::string text = LuaValueText(L, 1);
  bool ok = false;
  std::string why;
  try {
    lua_settop(L, 0);
    ok = LuaJsonToTable(L, text);
  } catch (const std::exception& e) {
    why = e.what();
  }
  // Two failures meet here: text that is no object or array leaves why empty, while an exception,
  // such as for too deep nesting, adds its message to the line.
  if (!ok) {
    lua_settop(L, 0);
    OutErrorLog(StrFormat("lua.Json2Tbl:%s", GbkToUtf8(text).c_str()) + (why.empty() ? "" : " " + why));
    return 0;
  }
  return 1;
}

}  // namespace luahost

}  // namespace quarn
