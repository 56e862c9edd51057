#include "script/compile/LuaScriptLoad.h"

#include <charconv>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/HexCoding.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"

namespace quarn {

namespace {

// Only text chunks load: Lua 5.3 does not check precompiled chunks, and a
// crafted one can break the process.
constexpr const char* kLuaLoadMode = "t";
// A replaced state lives this long (calls under way finish on it).
constexpr int kLuaReplacedStateSeconds = 30;

// Text of a Lua value for the logs (Lua strings are GBK).
std::string LuaText(lua_State* L, int idx) {
  std::size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  if (!s) return luaL_typename(L, idx);
  std::string_view v(s, n);
  return IsValidUtf8(v) ? std::string(v) : GbkToUtf8(v);
}

// What a merchant's Lua script gives: read inside a protected call, so a
// metamethod that raises cannot take the process down.
struct TLuaMerchantData {
  std::int64_t nPriceRate = 0;
  std::vector<std::int32_t> ItemTypes;
  std::vector<std::string> BadItemTypes;
  std::vector<TGoods> Goods;
  std::vector<std::int64_t> BigCounts;  // counts above the limit, by goods entry
  // The table had more than kMaxScriptTableEntries entries.
  bool boItemTypesCut = false;
  bool boGoodsCut = false;
};

bool LuaWholeInt(std::string_view s, std::int32_t& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The globals are read as any script read them; the tables inside them
// raw (no metamethods) and at most kMaxScriptTableEntries entries each.
int LuaReadMerchant(lua_State* L) {
  auto* d = static_cast<TLuaMerchantData*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  int isnum = 0;
  lua_getglobal(L, "pricerate");
  d->nPriceRate = lua_tointegerx(L, -1, &isnum);
  if (!isnum) d->nPriceRate = 0;
  lua_settop(L, 0);

  lua_getglobal(L, "itemstype");
  if (lua_istable(L, 1)) {
    for (lua_Integer i = 1;; ++i) {
      if (lua_rawgeti(L, 1, i) == LUA_TNIL) break;
      if (static_cast<std::size_t>(i) > kMaxScriptTableEntries) {
        d->boItemTypesCut = true;
        break;
      }
      std::size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      std::int32_t v = 0;
      if (s && LuaWholeInt(std::string_view(s, n), v))
        d->ItemTypes.push_back(v);
      else
        d->BadItemTypes.push_back(LuaText(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 0);

  lua_getglobal(L, "goods");
  if (lua_istable(L, 1)) {
    for (lua_Integer i = 1;; ++i) {
      if (lua_rawgeti(L, 1, i) != LUA_TTABLE) break;
      if (static_cast<std::size_t>(i) > kMaxScriptTableEntries) {
        d->boGoodsCut = true;
        break;
      }
      if (lua_rawgeti(L, 2, 1) == LUA_TNIL) break;
      TGoods g;
      std::size_t n = 0;
      const char* s = lua_tolstring(L, 3, &n);
      std::string name = s ? GbkToUtf8(std::string_view(s, n)) : std::string();
      g.sItemName = std::string(CutGbk(name, kGoodsNameBytes));
      lua_rawgeti(L, 2, 2);
      std::int64_t count = lua_tointegerx(L, -1, &isnum);
      if (!isnum) count = 0;
      lua_rawgeti(L, 2, 3);
      lua_Integer refill = lua_tointegerx(L, -1, &isnum);
      g.dwRefillTime = isnum ? static_cast<std::int32_t>(refill) : 0;
      if (count > kMaxGoodsCount) {
        d->BigCounts.push_back(count);
        g.nCount = kMaxGoodsCount;
      } else {
        d->BigCounts.push_back(-1);
        g.nCount = static_cast<std::int32_t>(count < INT32_MIN ? INT32_MIN : count);
      }
      d->Goods.push_back(std::move(g));
      lua_settop(L, 1);
    }
  }
  lua_settop(L, 0);
  return 0;
}

int LuaCallTraceBack(lua_State* L) {
  lua_getglobal(L, "__G__TRACKBACK__");
  lua_call(L, 0, 1);
  return 1;
}

void LuaMerchantFields(TMerchant& m, lua_State* L, const std::string& luaPath, const std::string& txtPath) {
  TLuaMerchantData d;
  lua_settop(L, 0);
  lua_pushcfunction(L, LuaReadMerchant);
  lua_pushlightuserdata(L, &d);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    OutScriptLog("读取Lua商人数据出错 " + luaPath + ": " + LuaText(L, -1));
    lua_settop(L, 0);
  }
  for (auto [cut, table] : {std::pair{d.boItemTypesCut, "itemstype"}, std::pair{d.boGoodsCut, "goods"}})
    if (cut)
      OutErrorLogF("[Lua] the merchant table %s has more than %zu entries, the rest are ignored: script %s, NPC %s",
                   table, kMaxScriptTableEntries, luaPath.c_str(), m.m_sCharName.c_str());
  m.m_nPriceRate = d.nPriceRate == 0 ? 100 : static_cast<std::int32_t>(d.nPriceRate);
  for (std::int32_t t : d.ItemTypes) m.m_ItemTypeList.push_back(t);
  for (const std::string& bad : d.BadItemTypes)
    OutScriptLog("Lua商人itemstype不是整数, 已跳过: " + luaPath + " [" + bad + "]");
  m.m_RefillGoodsList.clear();
  for (std::size_t i = 0; i < d.Goods.size(); ++i) {
    if (d.BigCounts[i] >= 0)
      OutScriptLog("NPC加载商品数量有误 " + txtPath + "   商品名称[" + d.Goods[i].sItemName + "]数量为" +
                   std::to_string(d.BigCounts[i]) + "  已重置为10000");
    m.m_RefillGoodsList.push_back(std::move(d.Goods[i]));
    m.FSaveGoodsRun = true;
  }
}

// Loads the script into the new state and runs its chunk, as one run of
// the state (within the time and memory budgets). The load status; `ran`:
// the chunk ran to its end (or yielded). Errors are logged.
int LuaLoadAndRun(TMyLua& cur, const std::string& luaPath, bool& ran) {
  lua_State* L = cur.FLuaState();
  TMyLuaRun run(cur);
  int status = -1;
  try {
    status = CheckDecodeLua(L, luaPath);
    if (status != LUA_OK) {
      lua_settop(L, 0);
      status = luaL_loadfilex(L, luaPath.c_str(), kLuaLoadMode);
    }
  } catch (const std::exception& e) {
    OutErrorLog("lual_LoadFile " + luaPath, e);
  }

  if (status != LUA_OK) {
    std::string text = lua_gettop(L) > 0 ? LuaText(L, -1) : std::string();
    if (status == LUA_ERRSYNTAX) {
      MainOutMessage("加载脚本文件:" + luaPath + ", 发现语法错误:" + text);
      MainOutMessage("LoadScriptFile LUA_ERRSYNTAX: \r\n" + text);
    } else if (status == LUA_ERRMEM) {
      MainOutMessage("加载脚本文件:" + luaPath + ",分配内存错误:" + text);
    } else {
      MainOutMessage("加载脚本文件:" + luaPath + "错误:" + text);
    }
    lua_settop(L, 0);
    return status;
  }
  // The chunk runs as a coroutine of the state, so that an error leaves
  // the state itself usable.
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, -2);
  lua_xmove(L, co, 1);
  int rs = LUA_OK;
  {
    TLuaRunThread inRun(co);
    rs = lua_resume(co, L, 0);
  }
  ran = rs == LUA_OK || rs == LUA_YIELD;
  if (!ran) {
    std::string err = LuaText(co, -1);
    lua_settop(L, 0);
    lua_pushcfunction(L, LuaCallTraceBack);
    lua_pcall(L, 0, 1, 0);
    std::string tb = lua_isnil(L, -1) ? std::string() : LuaText(L, -1);
    MainOutMessage("TFrmDB.LoadScriptFile Err " + err + "\r\n" + tb);
  }
  lua_settop(L, 0);
  return status;
}

}  // namespace

bool DecodeLuaScriptBytes(std::string bytes, std::string& chunk) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::vector<std::string> lines = SplitTextLines(bytes);
  if (lines.empty() || lines[0].compare(0, 12, kLuaEncodedMarker) != 0) return false;
  chunk.clear();
  chunk.reserve(bytes.size() / 2);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    chunk += StrDecodestring(TrimBlanks(lines[i]));
    chunk += "\r\n";
  }
  return true;
}

int CheckDecodeLua(lua_State* L, const std::string& filename) {
  std::string bytes;
  if (!ReadFileBytes(filename, bytes)) return -1;
  std::string chunk;
  if (!DecodeLuaScriptBytes(std::move(bytes), chunk)) return -1;
  std::string name = "@" + filename;
  return luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), kLuaLoadMode);
}

void LoadLuaScript(TNormNpc* NPC, const std::string& luaPath, const std::string& txtPath) {
  NPC->m_boLua = true;
  std::unique_ptr<TMyLua>& myLua = NpcScripts(*NPC).m_myLua;
  std::unique_ptr<TMyLua> prev = std::move(myLua);
  std::unique_ptr<TMyLua> cur;
  try {
    cur = std::make_unique<TMyLua>();
  } catch (const std::exception& e) {
    OutErrorLog("lual_LoadFile " + luaPath, e);
    myLua = std::move(prev);
    return;
  }
  cur->OnError = OnLuaError;
  cur->NpcIdx = NPC;
  cur->m_sScriptFile = luaPath;
  bool ran = false;
  const int status = LuaLoadAndRun(*cur, luaPath, ran);
  // A failed load or run leaves the previous state and its script in force.
  const bool keepPrev = (status != LUA_OK || !ran) && prev != nullptr;

  if (keepPrev)
    myLua = std::move(prev);  // the new state goes at once: nothing ran on it
  else
    myLua = std::move(cur);

  if (status == LUA_OK && NPC->IsMerchant() && myLua) {
    std::lock_guard<std::recursive_mutex> g(myLua->Lock());
    TMyLuaRun run(*myLua);
    LuaMerchantFields(static_cast<TMerchant&>(*NPC), myLua->FLuaState(), luaPath, txtPath);
  }

  if (prev) AddDelayFreeObject(std::move(prev), kLuaReplacedStateSeconds);
}

}  // namespace quarn
