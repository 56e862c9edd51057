// The budgets of the NPC Lua states: runaway scripts (endless loads and
// calls, huge allocations, endless table reads) end in a logged error, the
// state stays usable, and a stop asked during a stuck load ends it.
//
// The time budget is shortened for these tests (the server's is
// kLuaRunBudgetMs); every wait is bounded and generous.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/globals/StopAsked.h"
#include "script/CompilerTestKit.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/LuaBudget.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;
using BudgetClock = std::chrono::steady_clock;

constexpr std::int64_t kTestRunMs = 300;
constexpr auto kGenerousWait = 60s;
// The time budget of the runs that must end otherwise (on the memory
// budget, or not at all): long enough for a sanitizer build on a busy
// machine, within the generous wait.
constexpr std::int64_t kLongRunMs = 30'000;
// A budget far beyond the wait: only a stop can end the run.
constexpr std::int64_t kStopOnlyRunMs = 600'000;

class BudgetScope {
 public:
  BudgetScope(std::int64_t runMs, std::size_t bytes) { SetLuaBudgetsForTests(runMs, bytes); }
  ~BudgetScope() { SetLuaBudgetsForTests(0, 0); }
};

std::unique_ptr<TNormNpc> BudgetNpc(const ScriptEnvKit& kit, const std::string& src) {
  kit.Put("Npc_def/Runaway.lua", src);
  auto n = MakeNpc("Runaway", 91);
  n->m_boIsQuest = false;
  n->LoadPlainNpcScript();
  return n;
}

std::string CallText(TNormNpc& npc, const char* fn) {
  TScriptValue r;
  NpcScripts(npc).m_myLua->Call(r, nullptr, fn, {}, TScriptValue::Text("<default>"));
  return r.s;
}

TEST(LuaBudget, RunawayScriptsEndInALoggedError) {
  ScriptEnvKit kit;
  RunEnvScope env;
  const std::string alive = "function alive() return 'yes' end\n";
  struct Runaway {
    const char* name;
    std::string script;
    const char* label;    // a label run after the load (nullptr: the load runs away)
    std::size_t cap;      // the state's memory cap (0: the server's)
    const char* overrun;  // the budget line's text after "[Lua] "
    const char* luaError; // the Lua error in the script log
    std::int64_t runMs = 0;  // the time budget (0: by the kind of overrun)
    // The run keeps going after its memory error: the script marks the
    // error it caught with the file Npc_def/memoryhit, and a stop asked
    // then ends the run (no clock decides which overrun comes first).
    bool endsByStop = false;
  };
  const Runaway cases[] = {
      {"endless load", "while true do end", nullptr, 0, "a run went over its time budget of 300 ms", "over its time budget"},
      {"endless load that catches errors", "while true do pcall(function() while true do end end) end", nullptr, 0,
       "a run went over its time budget of 300 ms", "over its time budget"},
      {"endless load in a wrapped coroutine",
       "coroutine.wrap(function() while true do pcall(function() while true do end end) end end)()", nullptr, 0,
       "a run went over its time budget of 300 ms", "over its time budget"},
      {"endless load resuming coroutines",
       "while true do coroutine.resume(coroutine.create(function() while true do end end)) end", nullptr, 0,
       "a run went over its time budget of 300 ms", "over its time budget"},
      {"endless call", "function spin(id) while true do end end", "@spin", 0, "a run went over its time budget of 300 ms",
       "over its time budget"},
      {"endless call with an error handler",
       "function spin(id) while true do xpcall(function() while true do end end, function(e) while true do end end) "
       "end end",
       "@spin", 0, "a run went over its time budget of 300 ms", ""},
      {"endless error handler of a script error",
       "function spin(id) while true do xpcall(error, function(e) while true do end end, 'x') end end", "@spin", 0,
       "a run went over its time budget of 300 ms", ""},
      {"huge allocation", "function grow(id) local s = string.rep('x', 1 << 30) end", "@grow", 0,
       "the state reached its memory budget of 134217728 bytes", "not enough memory"},
      {"growing table", "function grow(id) local t = {} for i = 1, 1e9 do t[i] = i end end", "@grow", 4 << 20,
       "the state reached its memory budget of 4194304 bytes", "not enough memory"},
      {"growing text caught by pcall",
       "function grow(id) local s = 'x' local told = false while true do "
       "if not pcall(function() s = s .. s end) and not told then "
       "told = true io.open('Npc_def/memoryhit', 'w'):close() end end end",
       "@grow", 4 << 20, "the state reached its memory budget of 4194304 bytes", "", kStopOnlyRunMs, true},
  };
  for (const Runaway& c : cases) {
    SCOPED_TRACE(c.name);
    const bool memoryCase = std::string(c.overrun).find("memory budget") != std::string::npos;
    BudgetScope budget(c.runMs ? c.runMs : memoryCase ? kLongRunMs : kTestRunMs, c.cap);
    kit.log.Clear();
    const auto t0 = BudgetClock::now();
    auto npc = BudgetNpc(kit, alive + c.script);
    ASSERT_TRUE(NpcScripts(*npc).m_myLua);
    NpcTestPlayer p;
    const std::filesystem::path marker = kit.dir.path() / "Envir/Npc_def/memoryhit";
    std::thread asker;
    if (c.endsByStop)
      asker = std::thread([&] {
        const auto until = BudgetClock::now() + kGenerousWait;
        while (!std::filesystem::exists(marker) && BudgetClock::now() < until) std::this_thread::sleep_for(10ms);
        g_boStopAsked = true;
      });
    if (c.label) GotoLable(*npc, &p, c.label);
    if (asker.joinable()) {
      asker.join();
      g_boStopAsked = false;
      EXPECT_TRUE(std::filesystem::exists(marker)) << "the script caught no memory error";
    }
    const auto took = BudgetClock::now() - t0;
    EXPECT_LT(took, kGenerousWait);
    EXPECT_TRUE(kit.log.Contains(std::string("[Lua] ") + c.overrun))
        << "no budget line";
    EXPECT_TRUE(kit.log.Contains("script " + kit.Envir() + "Npc_def/Runaway.lua, NPC Runaway"));
    if (*c.luaError) EXPECT_TRUE(kit.log.Contains(c.luaError, TLogChannel::Script));
    // The state goes on working, within its budgets again.
    EXPECT_EQ(CallText(*npc, "alive"), "yes");
  }
}

TEST(LuaBudget, AnEndlessCallThroughCallReturnsTheDefault) {
  ScriptEnvKit kit;
  BudgetScope budget(kTestRunMs, 0);
  auto npc = BudgetNpc(kit, "function spin() while true do end end function alive() return 'yes' end");
  kit.log.Clear();
  const auto t0 = BudgetClock::now();
  EXPECT_EQ(CallText(*npc, "spin"), "<default>");
  EXPECT_GE(BudgetClock::now() - t0, std::chrono::milliseconds(kTestRunMs));
  EXPECT_TRUE(kit.log.Contains("[Lua] a run went over its time budget of 300 ms and was ended: script "));
  EXPECT_TRUE(kit.log.Contains("[Lua] spin: ", TLogChannel::Script));
  EXPECT_EQ(CallText(*npc, "alive"), "yes");
}

TEST(LuaBudget, MerchantTablesAreReadRawAndCapped) {
  ScriptEnvKit kit;
  {
    // These loads must run to their end, on any machine.
    BudgetScope budget(kLongRunMs, 0);
    // An endless lookup through a metatable reads nothing.
    kit.Put("Market_Def/Meta-0.lua", "itemstype = setmetatable({}, {__index = rawlen})\n"
                                     "goods = setmetatable({}, {__index = function() return {'x', 1, 1} end})\n");
    auto meta = kit.Merchant("Meta");
    EXPECT_TRUE(meta->m_ItemTypeList.empty());
    EXPECT_TRUE(meta->m_RefillGoodsList.empty());

    // Long tables stop at the named maximum, logged.
    kit.log.Clear();
    kit.Put("Market_Def/Long-0.lua", "itemstype = {} goods = {}\n"
                                     "for i = 1, 20000 do itemstype[i] = i goods[i] = {'g' .. i, 1, 1} end\n");
    auto longer = kit.Merchant("Long");
    EXPECT_EQ(longer->m_ItemTypeList.size(), kMaxScriptTableEntries);
    EXPECT_EQ(longer->m_RefillGoodsList.size(), kMaxScriptTableEntries);
    const std::string who = ": script " + kit.Envir() + "Market_Def/Long-0.lua, NPC Long";
    EXPECT_TRUE(
        kit.log.Contains("[Lua] the merchant table itemstype has more than 10000 entries, the rest are ignored" + who));
    EXPECT_TRUE(
        kit.log.Contains("[Lua] the merchant table goods has more than 10000 entries, the rest are ignored" + who));
  }

  // A global read through an endless metamethod ends within the budget.
  BudgetScope budget(kTestRunMs, 0);
  kit.log.Clear();
  kit.Put("Market_Def/Spin-0.lua", "setmetatable(_G, {__index = function() while true do end end})\n");
  auto spin = kit.Merchant("Spin");
  EXPECT_EQ(spin->m_nPriceRate, 100);
  EXPECT_TRUE(kit.log.Contains("[Lua] a run went over its time budget of 300 ms and was ended: script " + kit.Envir() +
                               "Market_Def/Spin-0.lua, NPC Spin"));
  EXPECT_TRUE(kit.log.Contains("读取Lua商人数据出错", TLogChannel::Script));
}

TEST(LuaBudget, AStopAskedDuringAStuckLoadEndsIt) {
  ScriptEnvKit kit;
  // A budget far beyond the wait: only the stop can end the load.
  BudgetScope budget(600000, 0);
  const std::filesystem::path marker = kit.dir.path() / "Envir/Npc_def/started";
  std::thread asker([&] {
    const auto until = BudgetClock::now() + kGenerousWait;
    while (!std::filesystem::exists(marker) && BudgetClock::now() < until) std::this_thread::sleep_for(10ms);
    g_boStopAsked = true;
  });
  const auto t0 = BudgetClock::now();
  auto npc = BudgetNpc(kit, "io.open('Npc_def/started', 'w'):close() while true do end");
  const auto took = BudgetClock::now() - t0;
  asker.join();
  g_boStopAsked = false;
  EXPECT_LT(took, kGenerousWait);
  EXPECT_GE(took, std::chrono::milliseconds(kLuaStopGraceMs));
  EXPECT_TRUE(kit.log.Contains("[Lua] a run was ended because the server is stopping: script " + kit.Envir() +
                               "Npc_def/Runaway.lua, NPC Runaway"));
  EXPECT_TRUE(kit.log.Contains("the server is stopping", TLogChannel::Script));
}

// The time budget is processor time: a run whose thread waits (a busy
// machine, a host call that blocks) keeps what it has not used.
TEST(LuaBudget, TimeTheThreadSpendsWaitingIsNotCounted) {
  BudgetScope budget(kTestRunMs, 0);
  TLuaStateBudget b;
  lua_State* L = NewBudgetedLuaState(b);
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  LuaBudgetGuards(L);
  LuaRunBegin(b, L);
  // Several of the watch's looks pass while the thread sleeps.
  std::this_thread::sleep_for(std::chrono::milliseconds(kTestRunMs * 3));
  const int rc = luaL_dostring(L, "local n = 0 for i = 1, 1000 do n = n + i end return n");
  const std::string err = rc == LUA_OK ? std::string() : lua_tostring(L, -1);
  EXPECT_EQ(LuaRunEnd(b, L), TLuaOverrun::None) << err;
  EXPECT_EQ(rc, LUA_OK) << err;
  lua_close(L);
}

// Beginning and ending a run read no processor clock on the run's thread:
// that read is a system call, as long as a whole call into Lua on a virtual
// machine with page-table isolation (the watch reads the clock instead).
TEST(LuaBudget, RunsReadNoProcessorClockOnTheirOwnThread) {
  TLuaStateBudget b;
  lua_State* L = NewBudgetedLuaState(b);
  ASSERT_NE(L, nullptr);
  const std::int64_t before = LuaCpuClockReadsOnThisThread();
  for (int i = 0; i < 100; ++i) {
    LuaRunBegin(b, L);
    EXPECT_EQ(LuaRunEnd(b, L), TLuaOverrun::None);
  }
  EXPECT_EQ(LuaCpuClockReadsOnThisThread(), before);
  lua_close(L);
}

TEST(LuaBudget, StatesCountTheirMemory) {
  ScriptEnvKit kit;
  TMyLua lua(kit.Envir());
  const std::size_t base = lua.MemoryUsed();
  EXPECT_GT(base, 0u);
  ASSERT_EQ(luaL_dostring(lua.FLuaState(), "big = string.rep('x', 1 << 20)"), LUA_OK);
  EXPECT_GE(lua.MemoryUsed(), base + (1u << 20));
  ASSERT_EQ(luaL_dostring(lua.FLuaState(), "big = nil collectgarbage()"), LUA_OK);
  EXPECT_LT(lua.MemoryUsed(), base + (1u << 20));
}

}  // namespace
}  // namespace quarn::test
