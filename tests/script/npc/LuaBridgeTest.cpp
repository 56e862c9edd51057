// Lua labels, the Lua condition and function NPCs, TMyLua.Call's thread
// rule, and actions handed to the thread of a player or a map, on two real
// world threads.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <set>
#include <future>
#include <mutex>

#include "foundation/FileUtil.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayScriptHost.h"
#include "script/CompilerTestKit.h"
#include "script/ScriptWords.h"
#include "script/npc/LuaBudget.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/PlayerScriptHost.h"
#include "script/npc/RegistFunc.h"
#include "script/npc/ScriptHandOff.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/LabelTrail.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

std::string LuaGlobalText(TNormNpc& npc, const char* name) {
  const TNpcScriptState* st = FindNpcScripts(npc);
  if (!st || !st->m_myLua) return "<no state>";
  lua_State* L = st->m_myLua->FLuaState();
  lua_getglobal(L, name);
  std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
  lua_pop(L, 1);
  return s;
}

std::atomic<int> g_hostFnCalls{0};
int LuaTestHostFn(lua_State*) {
  ++g_hostFnCalls;
  return 0;
}

const char* kLuaLabels = R"LUA(
calls = ""
version = "1"
function ontalk(id) calls = calls .. "ontalk(" .. id .. ")" end
function Give(id, a, b) calls = calls .. "Give(" .. id .. "," .. a .. "," .. b .. ")" end
function giveitem(id) calls = calls .. "giveitem" end
function navigation(id) calls = calls .. "navigation" end
function bad(id) error("boom") end
function Deep(id) local function f(n) return f(n + 1) + 1 end return f(0) end
)LUA";

std::unique_ptr<TNormNpc> LuaNpc(const ScriptEnvKit& kit, const std::string& src) {
  kit.Put("Npc_def/Luan.lua", src);
  auto n = MakeNpc("Luan", 80);
  n->m_boIsQuest = false;
  n->LoadPlainNpcScript();
  return n;
}

TEST(LuaLabels, CallsOnlyTheScriptsOwnFunctions) {
  ScriptEnvKit kit;
  RunEnvScope env;
  InitLuaFunc();
  auto npc = LuaNpc(kit, kLuaLabels);
  ASSERT_TRUE(npc->m_boLua);
  {
    lua_State* L = FindNpcScripts(*npc)->m_myLua->FLuaState();
    lua_pushcfunction(L, LuaTestHostFn);
    lua_setglobal(L, "hostfn");
  }
  NpcTestPlayer p;
  struct Case {
    const char* label;
    bool boExtJmp;
    bool valid;
    const char* calls;
  };
  const Case cases[] = {
      {"@OnTalk", false, true, "ontalk(ID-Hero)"},
      {"@Give,5,sword", false, true, "Give(ID-Hero,5,sword)"},
      {"@Give,,5,,sword", false, true, "Give(ID-Hero,5,sword)"},
      {"@ontalk", false, false, "ontalk(0)"},
      {"@giveitem", false, true, ""},
      {"@NAVIGATION", false, true, ""},
      {"@hostfn", false, true, ""},
      {"@print,x", false, true, ""},
      {"@ontalk", true, true, ""},
      {"@missing", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GotoLable(*npc, nullptr, "@__reset");  // no such function: nothing
    luaL_dostring(FindNpcScripts(*npc)->m_myLua->FLuaState(), "calls = ''");
    p.gone = !c.valid;
    GotoLable(*npc, &p, c.label, c.boExtJmp);
    EXPECT_EQ(LuaGlobalText(*npc, "calls"), c.calls);
  }
  EXPECT_EQ(g_hostFnCalls.load(), 0);
  EXPECT_TRUE(IsRegistFunc("buildguild"));  // listed though no host registers it
  // Every service start appends the 295 names (294 distinct) in lower case.
  const auto names = RegistFuncNames();
  ASSERT_GE(names.size(), 295u);
  EXPECT_EQ(names.size() % 295, 0u);
  const std::set<std::string> distinct(names.end() - 295, names.end());
  EXPECT_EQ(distinct.size(), 294u);
  for (const std::string& n : distinct) EXPECT_EQ(n, LowerAscii(n));
  EXPECT_EQ(names[names.size() - 295], "include");
  EXPECT_TRUE(distinct.count("kfbackcall"));
}

// A client's Lua request reaches the function NPC's "handlerequest" with
// its four numbers as Lua integers (a script compares them with number
// literals) and its body as text.
TEST(LuaLabels, HostCallsHandWholeNumbersToLuaAsIntegers) {
  ScriptEnvKit kit;
  RunEnvScope env;
  auto npc = LuaNpc(kit,
                    "function handlerequest(msg, p, t, s, body)\n"
                    "  local kinds = math.type(msg) .. ',' .. math.type(p) .. ',' .. math.type(t) .. ',' .. math.type(s)\n"
                    "  return kinds .. ',' .. type(body) .. ',' .. tostring(msg == 1001 and t == -5) .. ',' .. body\n"
                    "end\n");
  ASSERT_TRUE(npc->m_boLua);
  InstallPlayerScriptHost();
  const TScriptValue r =
      PlayerScriptHost().CallLuaNumbers(npc.get(), nullptr, "handlerequest", {1001, 4, -5, 6}, {"txt"});
  SetPlayerScriptHost(nullptr);
  EXPECT_EQ(r.s, "integer,integer,integer,integer,string,true,txt");
}

// A time budget no run of these tests reaches on any machine.
constexpr std::int64_t kLongRunBudgetMs = 120'000;

TEST(LuaLabels, ErrorsAreLoggedAndAStackOverflowReloads) {
  ScriptEnvKit kit;
  RunEnvScope env;
  auto npc = LuaNpc(kit, kLuaLabels);
  NpcTestPlayer p;
  GotoLable(*npc, &p, "@bad");
  EXPECT_TRUE(kit.log.Contains("[脚本错误2]:2, Luan,", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("调用函数(@bad)时出错: ", TLogChannel::Script));
  EXPECT_EQ(LuaGlobalText(*npc, "version"), "1");

  std::string v2 = kLuaLabels;
  v2.replace(v2.find("version = \"1\""), 13, "version = \"2\"");
  kit.Put("Npc_def/Luan.lua", v2);
  // The stack overflow must end the run, not the time budget: a sanitizer
  // build on a busy machine may take longer than the server's budget to
  // fill the stack.
  SetLuaBudgetsForTests(kLongRunBudgetMs, 0);
  GotoLable(*npc, &p, "@Deep,x");
  SetLuaBudgetsForTests(0, 0);
  EXPECT_TRUE(kit.log.Contains("Lua调用失败：[Luan]x-", TLogChannel::Script));
  EXPECT_EQ(LuaGlobalText(*npc, "version"), "2");  // cleared and loaded again
}

// ---- on two world threads ----------------------------------------------------

struct ThreadedWorld {
  ThreadedWorld() {
    TEnvirThreadList& threads = EnvirThreadList();
    a = static_cast<TEnvirThread*>(threads.CreateThread(61));
    b = static_cast<TEnvirThread*>(threads.CreateThread(62));
    mapA->sMapName = "MapA";
    mapA->m_ehr = a;
    a->AddMap(mapA.get());
    player.envir = mapA.get();
  }
  ~ThreadedWorld() {
    EnvirThreadList().Remove(61);
    EnvirThreadList().Remove(62);
  }
  template <class F>
  auto On(TEnvirThread* t, F&& f) {
    std::packaged_task<decltype(f())()> task(std::forward<F>(f));
    auto fut = task.get_future();
    t->Async([&task] { task(); });
    return fut.get();
  }

  TEnvirThread* a = nullptr;
  TEnvirThread* b = nullptr;
  std::unique_ptr<TEnvirnoment> mapA = std::make_unique<TEnvirnoment>();
  NpcTestPlayer player;
};

std::mutex g_ranMu;
std::vector<std::pair<std::uint32_t, std::string>> g_ran;
std::promise<void>* g_ranSignal = nullptr;

void HandOffTestProc(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::lock_guard<std::mutex> g(g_ranMu);
  g_ran.emplace_back(CurrentOsThreadId(), a.sParam1 + (p ? ":" + p->Name() : ":-"));
  if (g_ranSignal) g_ranSignal->set_value();
}

std::vector<std::pair<std::uint32_t, std::string>> TakeRan() {
  std::lock_guard<std::mutex> g(g_ranMu);
  return std::exchange(g_ran, {});
}

TEST(ScriptHandOff, PlayerActionsRunOnThePlayersThread) {
  CaptureLog log;
  ThreadedWorld w;
  auto npc = MakeNpc();
  const std::uint32_t tidA = w.On(w.a, [] { return CurrentOsThreadId(); });
  TQuestActionInfo action = Act("substituted");

  // On the player's own thread: at once.
  w.On(w.a, [&] {
    SyncProcByPlayer(*npc, &w.player, action, &HandOffTestProc);
    return 0;
  });
  EXPECT_EQ(TakeRan(), (std::vector<std::pair<std::uint32_t, std::string>>{{tidA, "substituted:Hero"}}));
  EXPECT_TRUE(w.player.TakeQueue().empty());

  // From another world thread: 30007 into the player's queue, with the
  // parameters as they were at the post.
  w.On(w.b, [&] {
    SyncProcByPlayer(*npc, &w.player, action, &HandOffTestProc);
    action.sParam1 = "restored";
    return 0;
  });
  EXPECT_TRUE(TakeRan().empty());
  auto queued = w.player.TakeQueue();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].wIdent, RM_THR_NPCSCRIPT);
  EXPECT_EQ(queued[0].p1, action.nCMDCode);
  w.On(w.a, [&] {
    RunPlayerNpcScript(&w.player, queued[0].p2, queued[0].p3);
    return 0;
  });
  EXPECT_EQ(TakeRan(), (std::vector<std::pair<std::uint32_t, std::string>>{{tidA, "substituted:Hero"}}));
}

TEST(ScriptHandOff, MapActionsArePostedToTheMapsThread) {
  CaptureLog log;
  ThreadedWorld w;
  auto npc = MakeNpc();
  const std::uint32_t tidA = w.On(w.a, [] { return CurrentOsThreadId(); });
  TQuestActionInfo action = Act("posted");
  std::promise<void> ran;
  {
    std::lock_guard<std::mutex> g(g_ranMu);
    g_ranSignal = &ran;
  }
  w.On(w.b, [&] {
    SyncProcByEnvir(*npc, w.mapA.get(), &w.player, action, &HandOffTestProc);
    action.sParam1 = "restored";
    return 0;
  });
  ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  {
    std::lock_guard<std::mutex> g(g_ranMu);
    g_ranSignal = nullptr;
  }
  EXPECT_EQ(TakeRan(), (std::vector<std::pair<std::uint32_t, std::string>>{{tidA, "posted:Hero"}}));

  // By name: an empty or unknown map runs nothing and says nothing.
  const std::size_t lines = log.Lines().size();
  SyncProcByEnvir(*npc, std::string(), &w.player, action, &HandOffTestProc);
  SyncProcByEnvir(*npc, std::string("NoSuchMap"), &w.player, action, &HandOffTestProc);
  EXPECT_TRUE(TakeRan().empty());
  EXPECT_EQ(log.Lines().size(), lines);
}

TEST(LuaBridge, NumberResultsKeepTheirKind) {
  ScriptEnvKit kit;
  auto npc = LuaNpc(kit, R"LUA(
function half() return 2.5 end
function seven() return 7 end
function floaty() return 3.0 end
function yes() return true end
function words() return "w" end
)LUA");
  TMyLua& lua = *NpcScripts(*npc).m_myLua;
  auto call = [&lua](const char* fn) {
    TScriptValue r;
    lua.Call(r, nullptr, fn, {}, TScriptValue());
    return r;
  };
  const TScriptValue half = call("half"), seven = call("seven"), floaty = call("floaty");
  EXPECT_EQ(half.kind, TScriptValue::Kind::Double);
  EXPECT_EQ(half.d, 2.5);
  EXPECT_EQ(seven.kind, TScriptValue::Kind::Int);
  EXPECT_EQ(seven.n, 7);
  EXPECT_EQ(floaty.kind, TScriptValue::Kind::Double);  // a float of Lua stays one
  EXPECT_EQ(floaty.d, 3.0);
  EXPECT_EQ(call("yes").kind, TScriptValue::Kind::Bool);
  EXPECT_EQ(call("words").s, "w");
  EXPECT_TRUE(half.Truth());
}

TEST(LuaBridge, ConditionArgumentsResultsAndRefusals) {
  ScriptEnvKit kit;
  ThreadedWorld w;
  auto cond = LuaNpc(kit, R"LUA(
got = ""
function chkargs(...)
  local a = {...}
  got = ""
  for i = 1, select("#", ...) do got = got .. (math.type(a[i]) or type(a[i])) .. "=" .. tostring(a[i]) .. ";" end
  return a[2] == 12
end
function act(id, n) return "done" .. tostring(n) end
)LUA");
  PublishLuaList(true, {"CHKARGS"});
  PublishLuaList(false, {"ACT"});
  auto npc = MakeNpc();
  TQuestConditionInfo c;
  c.nCMDCode = kLuaCodeBase;
  c.nParam1 = 12;
  c.sParam1 = "12";
  c.sParam2 = "0";
  c.sParam3 = "name";
  TQuestActionInfo a;
  a.nCMDCode = kLuaCodeBase;
  a.nParam1 = 7;
  a.sParam1 = "7";

  // No Lua NPC on the thread yet: false, no call, one line.
  EXPECT_FALSE(w.On(w.a, [&] { return CheckLuaOfLuaNPC(*npc, &w.player, c); }));
  EXPECT_TRUE(kit.log.Contains("world thread 61 has no LuaCondNPC", TLogChannel::Script));

  // The thread's NPC slots are set on the thread itself.
  TNormNpc* condNpc = cond.release();
  w.On(w.a, [&] {
    w.a->LuaCondNPC = condNpc;
    return 0;
  });
  EXPECT_TRUE(w.On(w.a, [&] { return CheckLuaOfLuaNPC(*npc, &w.player, c); }));
  EXPECT_EQ(w.On(w.a, [&] { return LuaGlobalText(*condNpc, "got"); }),
            "string=ID-Hero;integer=12;integer=0;string=name;string=;string=;string=;string=;string=;string=;string=;");
  w.On(w.a, [&] {
    w.a->LuaFuncNPC = condNpc;  // the same state serves both here
    RunLuaOfLuaNPC(*npc, &w.player, a);
    w.a->LuaFuncNPC = nullptr;
    return 0;
  });
  EXPECT_EQ(w.player.luaResult.s, "done7");

  // A code beyond the list: false and a line.
  c.nCMDCode = kLuaCodeBase + 5;
  EXPECT_FALSE(w.On(w.a, [&] { return CheckLuaOfLuaNPC(*npc, &w.player, c); }));
  EXPECT_TRUE(kit.log.Contains("code 10005 is beyond the Lua condition list", TLogChannel::Script));

  // TMyLua.Call from a thread other than the one whose slot holds the NPC: refused.
  TMyLua& lua = *NpcScripts(*condNpc).m_myLua;
  TScriptValue r;
  w.On(w.b, [&] {
    lua.Call(r, &w.player, "act", {TLuaArg::Int(1)}, TScriptValue::Text("default"));
    return 0;
  });
  EXPECT_EQ(r.s, "default");
  // The NPC's name and the function, then the owner's and the caller's thread.
  EXPECT_TRUE(kit.log.Contains(">>>Lua跨线程调用[Luan]-act:", TLogChannel::Script));
  w.On(w.a, [&] {
    lua.Call(r, &w.player, "act", {TLuaArg::Int(1)}, TScriptValue::Text("default"));
    return 0;
  });
  EXPECT_EQ(r.s, "done1");
  PublishLuaList(true, {});
  PublishLuaList(false, {});
}

}  // namespace
}  // namespace quarn::test
