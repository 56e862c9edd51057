// The Lua path of the script compiler: choice of file, load and run
// errors, the kept state, the merchant globals, the delayed release of a
// replaced state and encoded files.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "foundation/globals/DelayFree.h"
#include "foundation/wire/HexCoding.h"
#include "script/CompilerTestKit.h"
#include "script/compile/LuaScriptLoad.h"
#include "script/npc/MyLua.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

using test::ScriptEnvKit;

// A global of the NPC's state as an integer (-1: none).
lua_Integer LuaGlobalInt(const TNormNpc& n, const char* name) {
  const TNpcScriptState* st = FindNpcScripts(n);
  if (!st || !st->m_myLua) return -1;
  lua_State* L = st->m_myLua->FLuaState();
  lua_getglobal(L, name);
  int isnum = 0;
  lua_Integer v = lua_tointegerx(L, -1, &isnum);
  lua_pop(L, 1);
  return isnum ? v : -1;
}

TEST(LuaScript, LuaWinsOverTextAndRunsOnce) {
  ScriptEnvKit kit;
  kit.Put("Market_Def/Shop-0.txt", "[@main]\ntext\n");
  kit.Put("Market_Def/Shop-0.lua", "runs = (runs or 0) + 1\n");
  auto m = kit.Merchant();
  EXPECT_TRUE(m->m_boLua);
  EXPECT_TRUE(NpcScripts(*m).m_ScriptList.empty());
  ASSERT_TRUE(NpcScripts(*m).m_myLua);
  EXPECT_EQ(NpcScripts(*m).m_myLua->NpcIdx, m.get());
  EXPECT_TRUE(static_cast<bool>(NpcScripts(*m).m_myLua->OnError));
  EXPECT_EQ(LuaGlobalInt(*m, "runs"), 1);
  // The state has no "os" functions that change the machine.
  lua_State* L = NpcScripts(*m).m_myLua->FLuaState();
  ASSERT_EQ(luaL_dostring(L, "return os.execute == nil and os.remove == nil and os.exit == nil and os.time ~= nil"),
            LUA_OK);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_settop(L, 0);
}

TEST(LuaScript, LoadErrorsAreReportedAndKeepThePreviousState) {
  ScriptEnvKit kit;
  kit.Put("Market_Def/Shop-0.lua", "version = 1\n");
  auto m = kit.Merchant();
  TMyLua* first = NpcScripts(*m).m_myLua.get();
  ASSERT_EQ(LuaGlobalInt(*m, "version"), 1);

  const std::string path = kit.Envir() + "Market_Def/Shop-0.lua";
  struct TCase {
    const char* name;
    std::string body;
    std::string text1, text2;
  } cases[] = {
      {"syntax", "version = = 2\n", "加载脚本文件:" + path + ", 发现语法错误:", "LoadScriptFile LUA_ERRSYNTAX: \r\n"},
      {"binary chunk", "\x1bLuaS\x00 junk", "加载脚本文件:" + path + ", 发现语法错误:", "binary chunk"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit.log.Clear();
    kit.Put("Market_Def/Shop-0.lua", c.body);
    m->ClearScript();
    m->LoadNpcScript(0);
    EXPECT_TRUE(kit.log.Contains(c.text1, TLogChannel::Script));
    EXPECT_TRUE(kit.log.Contains(c.text2, TLogChannel::Script));
    EXPECT_EQ(NpcScripts(*m).m_myLua.get(), first);
    EXPECT_EQ(LuaGlobalInt(*m, "version"), 1);
  }
  // A file that cannot be read: any other status.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  kit.log.Clear();
  m->LoadNpcScript(0);
  EXPECT_TRUE(kit.log.Contains("加载脚本文件:" + path + "错误:", TLogChannel::Script));
  EXPECT_EQ(NpcScripts(*m).m_myLua.get(), first);

  // Without a previous state the new, empty one stays.
  kit.Put("Market_Def/Fresh-0.lua", "x = \n");
  auto f = kit.Merchant("Fresh");
  ASSERT_TRUE(NpcScripts(*f).m_myLua);
  EXPECT_EQ(LuaGlobalInt(*f, "x"), -1);
}

TEST(LuaScript, RunErrorRollsBackToThePreviousState) {
  ScriptEnvKit kit;
  kit.Put("Market_Def/Shop-0.lua", "version = 1\npricerate = 70\n");
  auto m = kit.Merchant();
  TMyLua* first = NpcScripts(*m).m_myLua.get();
  EXPECT_EQ(m->m_nPriceRate, 70);
  kit.Put("Market_Def/Shop-0.lua",
          "version = 2\nfunction __G__TRACKBACK__() return 'trace text' end\nerror('boom')\n");
  m->LoadNpcScript(0);
  EXPECT_TRUE(kit.log.Contains("TFrmDB.LoadScriptFile Err ", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("boom\r\ntrace text", TLogChannel::Script));
  EXPECT_EQ(NpcScripts(*m).m_myLua.get(), first);
  EXPECT_EQ(LuaGlobalInt(*m, "version"), 1);
  // The merchant data is read again from the state in force.
  EXPECT_EQ(m->m_nPriceRate, 70);

  // Without a previous state the failed run's state stays.
  kit.Put("Market_Def/Alone-0.lua", "a = 5\nerror('x')\n");
  auto a = kit.Merchant("Alone");
  EXPECT_EQ(LuaGlobalInt(*a, "a"), 5);
}

TEST(LuaScript, MerchantGlobals) {
  ScriptEnvKit kit;
  kit.Put("Market_Def/Shop-0.lua",
          "pricerate = 0\n"
          "itemstype = {1, '2', 'x', 3.5, 4, nil, 9}\n"
          "goods = {{'Sword', 5, 60}, {'Big', 20000, 30}, {'NoRefill', 1}, 'stop', {'Never', 1, 1}}\n");
  auto m = kit.Merchant();
  EXPECT_EQ(m->m_nPriceRate, 100);
  EXPECT_EQ(m->m_ItemTypeList, (std::vector<std::int32_t>{1, 2, 4}));
  EXPECT_TRUE(kit.log.Contains("itemstype", TLogChannel::Script));
  ASSERT_EQ(m->m_RefillGoodsList.size(), 3u);
  EXPECT_EQ(m->m_RefillGoodsList[0].sItemName, "Sword");
  EXPECT_EQ(m->m_RefillGoodsList[0].nCount, 5);
  EXPECT_EQ(m->m_RefillGoodsList[0].dwRefillTime, 60);
  EXPECT_EQ(m->m_RefillGoodsList[1].nCount, 10000);
  EXPECT_EQ(m->m_RefillGoodsList[2].dwRefillTime, 0);
  EXPECT_TRUE(m->FSaveGoodsRun);
  EXPECT_TRUE(kit.log.Contains("NPC加载商品数量有误 " + kit.Envir() + "Market_Def/Shop-0.txt   商品名称[Big]数量为20000",
                               TLogChannel::Script));

  kit.Put("Market_Def/Rate-0.lua", "pricerate = 85\n");
  EXPECT_EQ(kit.Merchant("Rate")->m_nPriceRate, 85);
  kit.Put("Market_Def/None-0.lua", "\n");
  EXPECT_EQ(kit.Merchant("None")->m_nPriceRate, 100);
  // A metamethod that raises while the globals are read is logged.
  kit.Put("Market_Def/Meta-0.lua", "setmetatable(_G, {__index = function() error('meta') end})\n");
  kit.log.Clear();
  EXPECT_EQ(kit.Merchant("Meta")->m_nPriceRate, 100);
  EXPECT_TRUE(kit.log.Contains("meta", TLogChannel::Script));
}

TEST(LuaScript, ReplacedStateLivesThirtySeconds) {
  test::FakeClock clock;
  CreateDelayFreeList();
  {
    ScriptEnvKit kit;
    kit.Put("Market_Def/Shop-0.lua", "v = 1\n");
    auto m = kit.Merchant();
    ASSERT_EQ(DelayFreeList()->Count(), 0u);
    m->LoadNpcScript(0);
    ASSERT_EQ(DelayFreeList()->Count(), 1u);
    clock.Advance(29'000);
    EXPECT_EQ(FreeDelayObject(false), 0u);
    clock.Advance(1'001);
    EXPECT_EQ(FreeDelayObject(false), 1u);
  }
  DestroyDelayFreeList();
}

TEST(LuaScript, EncodedFiles) {
  ScriptEnvKit kit;
  std::string enc = std::string(kLuaEncodedMarker) + "anything\r\n" + StrEncodestring("x = 40") + "\r\n" +
                    StrEncodestring("x = x + 2") + "\r\n";
  kit.Put("Market_Def/Enc-0.lua", enc);
  auto m = kit.Merchant("Enc");
  EXPECT_EQ(LuaGlobalInt(*m, "x"), 42);
  // The marker further along the first line is plain Lua.
  kit.Put("Market_Def/Plain-0.lua", "-- 585845515015\nx = 7\n");
  EXPECT_EQ(LuaGlobalInt(*kit.Merchant("Plain"), "x"), 7);
  // An encoded file that does not decode to Lua: the file is loaded as it is
  // and fails (reported), nothing runs.
  kit.Put("Market_Def/Bad-0.lua", std::string(kLuaEncodedMarker) + "\r\nZZZZ\r\n");
  auto b = kit.Merchant("Bad");
  EXPECT_TRUE(kit.log.Contains("Bad-0.lua, 发现语法错误:", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn
