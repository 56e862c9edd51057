// The Lua host on real states: the function table, loading, the main-log
// print, calls from the game, the binding conventions, script control and
// the JSON conversions, with real players of the player tests' kit.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

#include "foundation/wire/HexCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaHostKit.h"
#include "support/TempDir.h"
#include "world/creature/CreatureConsts.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

class LuaHostTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    lua->m_sProgramDir = prog.path().string() + "/";
  }
  TScriptValue Call(TPlayObject* p, const std::string& fn, std::vector<TLuaArg> args = {},
                    TScriptValue def = TScriptValue::Text("def")) {
    TScriptValue r;
    lua->Call(r, p, fn, args, def);
    return r;
  }

  TempDir prog;
};

// ---- the function table ----------------------------------------------------

TEST_F(LuaHostTest, TheTableHas433FunctionsInOrderWithTheSixRenames) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < kHostFunctionCount; ++i) {
    const char* n = HostRows()[i].sLuaName;
    names.insert(n);
    lua_getglobal(L(), n);
    EXPECT_TRUE(lua_iscfunction(L(), -1)) << n;
    lua_pop(L(), 1);
  }
  EXPECT_EQ(names.size(), 433u);
  EXPECT_STREQ(HostRows()[0].sLuaName, "include");
  EXPECT_STREQ(HostRows()[432].sLuaName, "getrankorder");
  for (const char* renamed : {"changehumabilityex", "getblessed", "setblessed", "delblessed", "getblessnum", "fixblessed"})
    EXPECT_TRUE(names.count(renamed)) << renamed;
  Run("probe = tostring(changehumabilitybyid) .. tostring(getitemblessed) .. tostring(setitemblessed) .. "
      "tostring(delitemblessed) .. tostring(getitemblessnum) .. tostring(fixitemblessed)");
  EXPECT_EQ(Global("probe"), "nilnilnilnilnilnil");
  // The sandbox still holds, and require is the host's loader.
  Run("probe = tostring(os.execute == nil and os.remove == nil and os.rename == nil and os.exit == nil) .. "
      "tostring(require ~= package.searchers) .. type(iconv)");
  EXPECT_EQ(Global("probe"), "truetruetable");
}

// Rows without a body (host families not in this server yet) share one
// body: it does nothing, returns nothing and says so once per name.
TEST_F(LuaHostTest, FunctionsNotInThisServerDoNothingAndSaySoOncePerName) {
  std::vector<std::string> unbuilt;
  for (std::size_t i = 0; i < kHostFunctionCount; ++i)
    if (HostRows()[i].fn == nullptr) unbuilt.emplace_back(HostRows()[i].sLuaName);
  for (const std::string& name : unbuilt) {
    SCOPED_TRACE(name);
    kit.log.Clear();
    Run("a = " + name + "('x') b = select('#', " + name + "('y', 2))");
    EXPECT_EQ(Global("a"), "<nil>");
    EXPECT_EQ(Global("b"), "0");
    const std::string line = "host function " + name + " is not in this server";
    std::size_t lines = 0;
    for (const auto& l : kit.log.Lines())
      if (l.text.find(line) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);  // two calls, one line
  }
  // Every row that has a body names its method for the error lines.
  for (std::size_t i = 0; i < kHostFunctionCount; ++i)
    if (HostRows()[i].fn != nullptr) EXPECT_NE(HostRows()[i].sMethod, nullptr) << HostRows()[i].sLuaName;
}

// The error line of a row that threw names its method and the label; a few
// functions write a blank after the semicolon, one its Lua name.
TEST_F(LuaHostTest, ErrorLinesNameTheMethodAndTheLabel) {
  struct Case {
    const char* name;
    const char* line;
  } const cases[] = {
      {"getbaseinfo", "lua.GetBaseInfo;@L"},      {"skillrestcd", "lua.SkillRestCD; @L"},
      {"sethorseappr", "lua.sethorseappr; @L"},  {"ridehorse", "lua.RideHorse; @L"},
      {"dismounthorse", "lua.DismountHorse; @L"},
  };
  for (const Case& c : cases) {
    const THostRow* row = nullptr;
    for (std::size_t i = 0; i < kHostFunctionCount && !row; ++i)
      if (std::string(HostRows()[i].sLuaName) == c.name) row = &HostRows()[i];
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(HostErrorLine(*row, "@L"), c.line);
  }
}

// ---- require, include, release_print ----------------------------------------

TEST_F(LuaHostTest, RequireAndIncludeLoadBelowTheirFolders) {
  prog.Write("quest/main.lua", "return 1, 'two', 3");
  prog.Write("a.lua.bak", "loaded = (loaded or '') .. 'bak'");
  prog.Write("b.LUA.lua", "loaded = (loaded or '') .. 'B'");
  prog.Write("bad.lua", "error('broken')");
  prog.Write("enc.lua", "585845515015 anything\n" + StrEncodestring("loaded = (loaded or '') .. 'enc'") + "\n");
  // Read as the script loader reads its own encoded scripts: a byte-order
  // mark, CR LF lines, blanks around a line.
  prog.Write("enc2.lua", "\xEF\xBB\xBF" "585845515015\r\n" + StrEncodestring("loaded = (loaded or '') .. '2'") + " \r\n");
  kit.Put("x.lua", "return 'inc'");
  kit.Put("x", "return 'bare'");
  Run("r1, r2, r3 = require('quest/main')");
  EXPECT_EQ(Global("r1"), "1");
  EXPECT_EQ(Global("r2"), "two");
  EXPECT_EQ(Global("r3"), "3");
  Run("require('a.lua.bak') require('b.LUA') require('enc') require('enc2')");
  EXPECT_EQ(Global("loaded"), "bakBenc2");
  EXPECT_FALSE(std::filesystem::exists(prog / "enc.lua_"));
  Run("i1 = include('x.lua') i2 = include('x')");
  EXPECT_EQ(Global("i1"), "inc");
  EXPECT_EQ(Global("i2"), "bare");

  struct Refused {
    const char* code;
    const char* line;
  };
  const Refused refused[] = {
      {"n = select('#', require('..\\\\x'))", "TMyLua.Require 加载脚本："},
      {"n = select('#', require('/etc/passwd'))", "TMyLua.Require 加载脚本："},
      {"n = select('#', require('C:\\\\x'))", "TMyLua.Require 加载脚本："},
      {"n = select('#', require('missing'))", "TMyLua.Require 加载脚本："},
      {"n = select('#', include('../x.lua'))", "TMyLua.Include 加载脚本："},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.code);
    kit.log.Clear();
    Run(r.code);
    EXPECT_EQ(Global("n"), "0");
    EXPECT_TRUE(kit.log.Contains(r.line, TLogChannel::Error));
    EXPECT_TRUE(kit.log.Contains("文件不存在", TLogChannel::Error));
  }
  // Only module names: a name with an empty, "." or ".." part, or other
  // characters, loads nothing, whatever file it would reach.
  prog.Write("notes.txt", "loaded = 'notes'");
  for (const char* name : {"x.lua/../notes.txt", "quest/../notes.txt", "quest//main", "./quest/main", "quest/main.",
                           "notes.txt ", "a b", "quest/main;"}) {
    SCOPED_TRACE(name);
    kit.log.Clear();
    Run(std::string("loaded = nil n = select('#', require('") + name + "'))");
    EXPECT_EQ(Global("n"), "0");
    EXPECT_EQ(Global("loaded"), "<nil>");
    EXPECT_TRUE(kit.log.Contains("is not a module name", TLogChannel::Error));
  }
  // A chunk that fails: logged, nothing returned, the state goes on.
  Run("n = select('#', require('bad'))");
  EXPECT_EQ(Global("n"), "0");
  EXPECT_TRUE(LogHas("TMyLua.Require 加载脚本：bad.lua 失败:"));
  Run("after = 'ok'");
  EXPECT_EQ(Global("after"), "ok");
}

TEST_F(LuaHostTest, ReleasePrintJoinsItsPieces) {
  struct Case {
    const char* args;
    const char* line;
  };
  const Case cases[] = {
      {"true, 2, 'a'", "Print:True,2,a"}, {"nil, 'a'", "Print:a"},    {"'a', nil", "Print:a,"},
      {"2.5, '3', false", "Print:2.5,3,False"}, {"{}, 'z'", "Print:z"}, {"", "Print:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    kit.log.Clear();
    Run(std::string("release_print(") + c.args + ")");
    bool found = false;
    const std::string want = c.line;
    for (const auto& l : kit.log.Lines())
      found = found || (l.text.size() >= want.size() && l.text.compare(l.text.size() - want.size(), want.size(), want) == 0 &&
                        l.text.find("Print:") == l.text.size() - want.size());
    EXPECT_TRUE(found);
  }
}

// ---- calls from the game -----------------------------------------------------

TEST_F(LuaHostTest, CallResultsKeepTheirKindAndTheIdentityComesFirst) {
  Run(R"(
function none() end
function nilv() return nil end
function five() return 5 end
function frac() return 5.5 end
function big() return 3000000000 end
function tbl() return {} end
function txt() return 'w', 'second' end
function who(id, a, b) return id .. '|' .. tostring(a) .. '|' .. tostring(b) end
function boom() error('bad') end
function bytes(s) return #s .. ':' .. s end
)");
  TPlayObject* p = MakePlayer("Ann");
  struct Case {
    const char* fn;
    TScriptValue::Kind kind;
    bool hasOut;
  };
  const Case cases[] = {
      {"none", TScriptValue::Kind::Text, false}, {"nilv", TScriptValue::Kind::None, true},
      {"five", TScriptValue::Kind::Int, true},   {"frac", TScriptValue::Kind::Double, true},
      {"big", TScriptValue::Kind::Double, true}, {"tbl", TScriptValue::Kind::None, true},
      {"txt", TScriptValue::Kind::Text, true},   {"boom", TScriptValue::Kind::Text, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    p->m_QfHasOutValue = !c.hasOut;
    const TScriptValue r = Call(p, c.fn);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(p->m_QfHasOutValue, c.hasOut);
  }
  EXPECT_EQ(Call(p, "five").n, 5);
  EXPECT_EQ(Call(p, "frac").d, 5.5);
  EXPECT_EQ(Call(p, "big").d, 3e9);
  EXPECT_EQ(Call(p, "txt").s, "w");
  EXPECT_EQ(Call(p, "none").s, "def");
  EXPECT_TRUE(LogHas("CallLua1 Func：boom  luaErr："));
  // The error text is the script's (GBK) and reads in the log as it was written.
  Run("function boomtext(s) error(s, 0) end");
  Call(nullptr, "boomtext", {TLuaArg::Text("坏了")});
  EXPECT_TRUE(LogHas("CallLua1 Func：boomtext  luaErr：坏了"));
  // The live player's identity first (its address part zero), then the arguments.
  const std::string id = LuaIdentText(p->FStru);
  EXPECT_EQ(id.substr(16), std::string(16, '0'));
  EXPECT_EQ(Call(p, "who", {TLuaArg::Int(7), TLuaArg::Text("x")}).s, id + "|7|x");
  EXPECT_EQ(Call(nullptr, "who", {TLuaArg::Int(7)}).s, "7|nil|nil");
  // Texts cross as GBK: two bytes in Lua, UTF-8 again in the game.
  EXPECT_EQ(Call(nullptr, "bytes", {TLuaArg::Text("中")}).s, "2:中");
  // A missing function: the default, no line, the flag unchanged.
  kit.log.Clear();
  p->m_QfHasOutValue = true;
  EXPECT_EQ(Call(p, "nosuch").s, "def");
  EXPECT_TRUE(p->m_QfHasOutValue);
  EXPECT_TRUE(kit.log.Lines().empty());
  // The label of the last call that ran (a missing function sets none).
  EXPECT_EQ(NpcScripts(*npc).m_sCurLabel, "bytes");
}

FakeClock* g_LuaHostClock = nullptr;
int LuaHostAdvance(lua_State* L) {
  g_LuaHostClock->Advance(static_cast<Tick>(lua_tointeger(L, 1)));
  return 0;
}

TEST_F(LuaHostTest, OnlyCallsLongerThan20MsAreLogged) {
  g_LuaHostClock = &clock;
  lua_register(L(), "advance", &LuaHostAdvance);
  Run("function slow(id, ms) advance(ms) return 1 end function slow0(ms) advance(ms) end");
  TPlayObject* p = MakePlayer("Ann");
  Call(p, "slow", {TLuaArg::Int(20)});
  EXPECT_FALSE(kit.log.Contains("LuaNPC:Host ID:90 执行 slow", TLogChannel::Script));
  Call(p, "slow", {TLuaArg::Int(21)});
  EXPECT_TRUE(kit.log.Contains("LuaNPC:Host ID:90 执行 slow player:Ann 耗时：21;", TLogChannel::Script));
  Call(nullptr, "slow0", {TLuaArg::Int(30)});
  EXPECT_TRUE(kit.log.Contains("LuaNPC:Host ID:90 执行 slow0 耗时：30; NpcThreadId:", TLogChannel::Script));
  g_LuaHostClock = nullptr;
}

TMyLua* g_LuaHostReenter = nullptr;
// reenter(n): TMyLua.Call of "deep" with n again (the nesting of a script
// that calls back into the game, which calls it again).
int LuaHostReenter(lua_State* L) {
  const lua_Integer n = lua_tointeger(L, 1);
  TScriptValue r;
  g_LuaHostReenter->Call(r, nullptr, "deep", {TLuaArg::Int(n)}, TScriptValue::Int(-1));
  lua_pushinteger(L, static_cast<lua_Integer>(r.n));
  return 1;
}

TEST_F(LuaHostTest, TheFiftiethNestedCallIsLoggedOnce) {
  g_LuaHostReenter = lua.get();
  lua_register(L(), "reenter", &LuaHostReenter);
  Run("function deep(n) if n <= 1 then return 0 end return reenter(n - 1) + 1 end");
  EXPECT_EQ(Call(nullptr, "deep", {TLuaArg::Int(60)}).n, 59);
  std::size_t lines = 0;
  for (const auto& l : kit.log.Lines())
    if (l.text.find("TMyLua.Call 循环日志-deep[50]") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
  // The depth is back to 0: a new outermost call logs nothing.
  kit.log.Clear();
  EXPECT_EQ(Call(nullptr, "deep", {TLuaArg::Int(3)}).n, 2);
  EXPECT_FALSE(kit.log.Contains("循环日志", TLogChannel::Script));
  EXPECT_EQ(NpcScripts(*npc).m_sFirstLabel, "deep");
  g_LuaHostReenter = nullptr;
}

std::vector<TMyLua*> g_LuaHostChain;
// chain(n): state n calls its "link" with n. Every level enters a state of
// its own, so no one state nests deeper than Lua's own limit of C calls,
// and the states' locks are taken in one order only.
int LuaHostChain(lua_State* L) {
  const lua_Integer n = lua_tointeger(L, 1);
  TScriptValue r;
  g_LuaHostChain[static_cast<std::size_t>(n)]->Call(r, nullptr, "link", {TLuaArg::Int(n)}, TScriptValue::Int(-1000000));
  lua_pushinteger(L, static_cast<lua_Integer>(r.n));
  return 1;
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARN_LUA_HOST_TSAN 1
#endif
#endif

TEST_F(LuaHostTest, CallsNestedBeyond400AreRefusedOnce) {
#ifdef QUARN_LUA_HOST_TSAN
  // ThreadSanitizer's deadlock detector follows at most 64 locks held at
  // once; this nesting holds 400 (one thread only: nothing for it to see).
  GTEST_SKIP() << "400 nested state locks exceed ThreadSanitizer's lock table";
#endif
  constexpr int kStates = 405;
  std::vector<std::unique_ptr<TMyLua>> states;
  for (int i = 0; i < kStates; ++i) {
    states.push_back(std::make_unique<TMyLua>(kit.Envir()));
    states.back()->NpcIdx = npc.get();
    g_LuaHostChain.push_back(states.back().get());
    lua_State* S = states.back()->FLuaState();
    lua_register(S, "chain", &LuaHostChain);
    ASSERT_EQ(luaL_dostring(S, "function link(n) if n >= 404 then return 0 end return chain(n + 1) + 1 end"), LUA_OK);
  }
  // 400 calls run; the 401st gives the default and is logged once.
  TScriptValue r;
  states[0]->Call(r, nullptr, "link", {TLuaArg::Int(0)}, TScriptValue::Int(-1));
  EXPECT_EQ(r.n, 400 - 1000000);
  std::size_t refused = 0;
  for (const auto& l : kit.log.Lines())
    if (l.text.find("calls into Lua are already nested on this thread") != std::string::npos) ++refused;
  EXPECT_EQ(refused, 1u);
  EXPECT_TRUE(kit.log.Contains("TMyLua.Call 循环日志-link[50]", TLogChannel::Script));
  // Back at depth 0 every state answers again.
  EXPECT_EQ(CurrentLuaCallDepth(), 0);
  states[403]->Call(r, nullptr, "link", {TLuaArg::Int(403)}, TScriptValue::Int(-1));
  EXPECT_EQ(r.n, 1);
  g_LuaHostChain.clear();
}

// ---- binding conventions -------------------------------------------------------

TEST_F(LuaHostTest, ReadersAndObjectsFollowTheConventions) {
  struct Case {
    const char* arg;
    std::int64_t asInt;
    const char* asText;
    bool asBool;
  };
  const Case cases[] = {
      {"'12'", 12, "12", true}, {"2.5", 0, "2.5", true}, {"7", 7, "7", true},
      {"0", 0, "0", true},      {"nil", 0, "", false},   {"{}", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ASSERT_EQ(luaL_loadstring(L(), (std::string("return ") + c.arg).c_str()), LUA_OK);
    ASSERT_EQ(lua_pcall(L(), 0, 1, 0), LUA_OK);
    EXPECT_EQ(LuaArgInt(L(), 1), c.asInt);
    EXPECT_EQ(LuaArgText(L(), 1), c.asText);
    EXPECT_EQ(LuaArgBool(L(), 1), c.asBool);
    lua_settop(L(), 0);
  }
  // Identities: a live player, a stale one (logged), junk, the empty one
  // inside a call for a player.
  TPlayObject* p = MakePlayer("Ann");
  const std::string id = LuaIdentText(p->FStru);
  auto resolve = [&](const std::string& text) {
    lua_settop(L(), 0);
    lua_pushstring(L(), text.c_str());
    TBaseObject* o = GetBaseObj(*lua, L(), "GetBaseInfo");
    lua_settop(L(), 0);
    return o;
  };
  EXPECT_EQ(resolve(id), p);
  for (const char* junk : {"zz", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "0000000000000000"}) {
    kit.log.Clear();
    EXPECT_EQ(resolve(junk), nullptr) << junk;
    EXPECT_TRUE(kit.log.Contains("Func Fail, obj is nil: GetBaseInfo Chrid: ", TLogChannel::Script));
  }
  EXPECT_EQ(resolve(""), nullptr);  // no label runner's player
  lua->PlayIdx = p;
  EXPECT_EQ(resolve(""), p);
  lua->PlayIdx = nullptr;
  // "0": the system player the world gives, even where it stands on a map
  // of a thread (it belongs to none).
  {
    struct NoneWorld final : IWorldSubsystems {
      IWorldPlayer* NonePlayObject() override { return none; }
      IWorldPlayer* none = nullptr;
    } world;
    TPlayObject* none = MakePlayer("System", true);
    world.none = none;
    SetWorldSubsystems(&world);
    EXPECT_EQ(resolve("0"), none);
    SetWorldSubsystems(nullptr);
    EXPECT_EQ(resolve("0"), nullptr);
  }
  // IsNotNull writes no line for nothing.
  kit.log.Clear();
  lua_pushstring(L(), "zz");
  EXPECT_EQ(GetBaseObj(*lua, L(), "IsNotNull"), nullptr);
  lua_settop(L(), 0);
  EXPECT_FALSE(kit.log.Contains("Func Fail", TLogChannel::Script));
  // The NPC gone: nothing, silently.
  lua->NpcIdx = nullptr;
  EXPECT_EQ(resolve(id), nullptr);
  lua->NpcIdx = npc.get();
}

// A few functions write their error line with a blank after the semicolon.
TEST_F(LuaHostTest, SomeErrorLinesHaveABlankAfterTheSemicolon) {
  TPlayObject* p = MakePlayer("Ann");
  TestCreature mon(CRET_MON);
  SetGlobal("p", LuaIdentText(p->FStru));
  SetGlobal("m", LuaIdentText(mon.FStru));
  NpcScripts(*npc).m_sCurLabel = "@lbl";
  struct Case {
    const char* call;  // raises inside the function
    const char* line;
  };
  const Case cases[] = {
      {"changehumabilityex(p, 10)", "lua.ChangeHumAbilityEx; @lbl"},  // no operator
      {"renewlevel(m, 0, 0, 0)", "lua.RestRenewLevel; @lbl"},          // not a player
      {"setlocklevel(m, 0, 1)", "lua.Setlocklevel; @lbl"},
      {"getbaseinfo(p, 57)", "lua.GetBaseInfo;@lbl"},  // the table's own form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    kit.log.Clear();
    Run(std::string("n = select('#', ") + c.call + ")");
    EXPECT_EQ(Global("n"), "0");
    EXPECT_TRUE(kit.log.Contains(c.line, TLogChannel::Error));
  }
}

// ---- script control ------------------------------------------------------------

TEST_F(LuaHostTest, ControlFunctionsReachThePlayer) {
  TPlayObject* p = MakePlayer("Ann");
  TEnvirnoment map;
  map.sMapName = "3";
  p->m_PEnvir = &map;
  const std::string id = LuaIdentText(p->FStru);
  lua_pushstring(L(), id.c_str());
  lua_setglobal(L(), "me");
  gate.Clear();
  Run("gotonow(me, 12, 34) gotonow(me, 0, 5) close(me) cleardelaygoto(me, '1') stop(me)");
  std::vector<std::int32_t> idents;
  for (const TSentMsg& m : gate.Sent()) {
    idents.push_back(m.head.Ident);
    if (m.head.Ident == SM_SETAUTOFINDPATH) {
      EXPECT_EQ(m.head.Recog, 1);
      EXPECT_EQ(m.head.Param, 12);
      EXPECT_EQ(m.head.Tag, 34);
    }
    if (m.head.Ident == SM_MERCHANTDLGCLOSE) EXPECT_EQ(m.body, R"({"UserID":"90"})");
  }
  EXPECT_EQ(idents, (std::vector<std::int32_t>{SM_SETAUTOFINDPATH, SM_MERCHANTDLGCLOSE, SM_CLEARDELAYGOTO}));
  EXPECT_TRUE(p->m_StopFlag);

  // Delayed jumps: added, then cleared by label and all at once.
  Run("delaygoto(me, 5000, '@later', 1) delaygoto(me, 6000, '@other', 0)");
  ASSERT_EQ(p->m_DelayTimeList.size(), 2u);
  EXPECT_TRUE(p->m_DelayTimeList[0].btChangeMapClear);
  EXPECT_EQ(p->m_DelayTimeList[0].TimeGotoNPC, npc.get());
  Run("cleardelaygoto(me, '@other')");
  EXPECT_EQ(p->m_DelayTimeList.size(), 1u);
  Run("cleardelaygoto(me, '')");
  EXPECT_TRUE(p->m_DelayTimeList.empty());

  // The tick counter never decreases.
  Run("t1 = gettcount64() t2 = gettcount64() ok = math.type(t1) == 'integer' and t2 >= t1");
  EXPECT_EQ(Global("ok"), "<other>");
  lua_getglobal(L(), "ok");
  EXPECT_TRUE(lua_toboolean(L(), -1));
  lua_pop(L(), 1);
  p->m_PEnvir = nullptr;
}

// ---- tables and JSON -----------------------------------------------------------

TEST_F(LuaHostTest, TablesBecomeJsonAndBack) {
  struct Case {
    const char* table;
    const char* json;
    const char* jsonEx;
  };
  const Case cases[] = {
      {"{10, 20, 30}", "[10,20,30]", "[10,20,30]"},
      {"{[1] = 10, [3] = 30}", "[10,30]", nullptr},
      {"{}", "{}", "{}"},
      {"{a = true}", R"({"a":1})", R"({"a":1})"},
      {"{[2.5] = 'x'}", R"({"2.5":"x"})", R"({"2.5":"x"})"},
      {"{f = print}", "{}", "{}"},
      {"{n = 1152921504606846976}", R"({"n":1152921504606846976})", R"({"n":1152921504606846976})"},
      {"{{1, {2}}, 's'}", R"([[1,[2]],"s"])", R"([[1,[2]],"s"])"},
      {"{[2000000000] = 1}", "[1]", R"({"2000000000":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Run(std::string("j = tbl2json(") + c.table + ") jx = tbl2jsonex(" + c.table + ")");
    EXPECT_EQ(Global("j"), c.json);
    if (c.jsonEx) EXPECT_EQ(Global("jx"), c.jsonEx);
  }
  Run("jx = tbl2jsonex({[1] = 10, [3] = 30})");
  EXPECT_TRUE(Global("jx") == R"({"1":10,"3":30})" || Global("jx") == R"({"3":30,"1":10})") << Global("jx");
  // Not a table: nothing, no line.
  kit.log.Clear();
  Run("n = select('#', tbl2json('x'))");
  EXPECT_EQ(Global("n"), "0");
  EXPECT_TRUE(kit.log.Lines().empty());
  // A cycle and nesting beyond 100: the error line, no result.
  Run("local t = {} t.me = t n1 = select('#', tbl2json(t))");
  Run("local t = {} local c = t for i = 1, 100 do c.x = {} c = c.x end n2 = select('#', tbl2json(t))");
  Run("local t = {} local c = t for i = 1, 98 do c.x = {} c = c.x end n3 = select('#', tbl2json(t))");
  EXPECT_EQ(Global("n1"), "0");
  EXPECT_EQ(Global("n2"), "0");
  EXPECT_EQ(Global("n3"), "1");
  EXPECT_TRUE(kit.log.Contains("lua.Tbl2Json;", TLogChannel::Error));

  Run(R"(
local t = json2tbl('[1,null,3]') a = tostring(t[1]) .. tostring(t[2]) .. tostring(t[3])
local o = json2tbl('{"n":null}') b = tostring(next(o))
c = math.type(json2tbl('{"n":2}').n) .. math.type(json2tbl('{"n":2.0}').n)
d = json2tbl('{"big":1152921504606846976}').big == 1152921504606846976
e = json2tbl('{"u":18446744073709551615}').u
f = json2tbl([[{"s":"\u4e2d","b":true}]]).s
)");
  EXPECT_EQ(Global("a"), "1nil3");
  EXPECT_EQ(Global("b"), "nil");
  EXPECT_EQ(Global("c"), "integerfloat");
  EXPECT_EQ(Global("e"), "-1");
  EXPECT_EQ(Global("f"), "\xD6\xD0");  // GBK
  for (const char* bad : {"5", "\"s\"", "{broken", ""}) {
    SCOPED_TRACE(bad);
    kit.log.Clear();
    lua_pushstring(L(), bad);
    lua_setglobal(L(), "src");
    Run("n = select('#', json2tbl(src))");
    EXPECT_EQ(Global("n"), "0");
    EXPECT_TRUE(kit.log.Contains(std::string("lua.Json2Tbl:") + bad, TLogChannel::Error));
  }
  // Deeper than 100 levels: refused; invalid GBK becomes U+FFFD in JSON.
  Run("n = select('#', json2tbl(string.rep('[', 101) .. string.rep(']', 101)))");
  EXPECT_EQ(Global("n"), "0");
  Run("g = tbl2json({'\\xFF'})");
  EXPECT_EQ(Global("g"), "[\"?\"]");
}

}  // namespace
}  // namespace quarn::test
