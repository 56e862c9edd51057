// The entries of the server into NPC Lua scripts and the calls a script
// makes into the C library: nothing a script does in them may end the
// process or hold its thread past the budgets. A script's own metamethods
// never run to find the function the server calls; C library calls that
// could run without end are bounded and raise a Lua error instead.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <filesystem>
#include <string>

#include "script/CompilerTestKit.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/LuaBudget.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;
using EntryClock = std::chrono::steady_clock;

// The time budget of these tests: a run that would need it has failed
// already (the cases must end at once, without the budget's help).
constexpr std::int64_t kEntryRunMs = 60'000;
constexpr auto kEntryWait = 30s;

class EntryBudgetScope {
 public:
  explicit EntryBudgetScope(std::int64_t runMs) { SetLuaBudgetsForTests(runMs, 0); }
  ~EntryBudgetScope() { SetLuaBudgetsForTests(0, 0); }
};

std::unique_ptr<TNormNpc> EntryNpc(const ScriptEnvKit& kit, const std::string& src) {
  kit.Put("Npc_def/Entry.lua", src);
  auto n = MakeNpc("Entry", 92);
  n->m_boIsQuest = false;
  n->LoadPlainNpcScript();
  return n;
}

std::string EntryCall(TNormNpc& npc, const char* fn, std::vector<TLuaArg> args = {}) {
  TScriptValue r;
  NpcScripts(npc).m_myLua->Call(r, nullptr, fn, args, TScriptValue::Text("<default>"));
  return r.s;
}

// The strict-globals idiom (reading an undeclared global raises) and an
// __index that never returns: the server's look-ups of event functions the
// script does not have find nothing, at once, and run no script code; the
// functions it has are called as before.
TEST(LuaEntry, LookUpsOfEventFunctionsRunNoMetamethod) {
  ScriptEnvKit kit;
  RunEnvScope env;
  EntryBudgetScope budget(kEntryRunMs);
  const std::string body =
      "seen = 0\n"
      "function alive(a) return 'yes ' .. tostring(a) end\n"
      "function note(id, a, b) seen = seen + 1 last = a .. b end\n";
  const struct {
    const char* name;
    const char* index;
  } cases[] = {
      {"strict globals", "setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end})\n"},
      {"endless index", "setmetatable(_G, {__index = function(t, k) while true do end end})\n"},
      {"index that touches the state", "setmetatable(_G, {__index = function(t, k) seen = seen + 100 end})\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit.log.Clear();
    const auto t0 = EntryClock::now();
    auto npc = EntryNpc(kit, body + c.index);
    ASSERT_TRUE(NpcScripts(*npc).m_myLua);
    NpcTestPlayer p;
    // Start-up and log-in events the script does not have, through both entries.
    EXPECT_EQ(EntryCall(*npc, "IniSort"), "<default>");
    EXPECT_EQ(EntryCall(*npc, "sendability", {TLuaArg::Int(1)}), "<default>");
    GotoLable(*npc, &p, "@missing");
    GotoLable(*npc, &p, "@missing,1,2");
    // The script's own functions still run, with their arguments.
    EXPECT_EQ(EntryCall(*npc, "alive", {TLuaArg::Text("ok")}), "yes ok");
    GotoLable(*npc, &p, "@note,x,y");
    lua_State* L = NpcScripts(*npc).m_myLua->FLuaState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(L, -1, "seen");  // set by the script: no metamethod runs
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_settop(L, 0);
    EXPECT_LT(EntryClock::now() - t0, kEntryWait);
    EXPECT_FALSE(kit.log.Contains("over its time budget"));
  }
}

// C library calls that could hold the thread with no end (no Lua
// instruction runs inside them, so the time budget cannot stop them) raise
// a Lua error instead; the same calls within bounds work as before.
TEST(LuaEntry, LongCCallsAreBoundedAndTheStandardStreamsUnreachable) {
  ScriptEnvKit kit;
  RunEnvScope env;
  EntryBudgetScope budget(kEntryRunMs);
  const struct {
    const char* name;
    const char* code;    // the body of try(), run in a protected call
    const char* result;  // what try() gives: "ok", or a part of the error
  } cases[] = {
      {"a huge count of an empty text", "return string.rep('', 1 << 60)", "string.rep: a count of"},
      {"a huge count through the method", "return (''):rep(1 << 40, '')", "string.rep: a count of"},
      {"a result larger than the state", "return string.rep('ab', 1 << 27)", "not enough memory"},
      {"a separator making it larger", "return string.rep('', 1 << 26, 'abcd')", "not enough memory"},
      {"rep within bounds", "return #string.rep('ab', 1000, ',') == 2999 and 'ok'", "ok"},
      {"a backtracking find", "return string.rep('a', 30000):find(string.rep('a-', 20) .. 'b')", "too costly"},
      {"a backtracking match", "return string.match(string.rep('a', 30000), string.rep('a*', 20) .. 'b')",
       "too costly"},
      {"a backtracking gsub", "return (string.rep('a', 30000):gsub(string.rep('a-', 20) .. 'b', ''))", "too costly"},
      {"a backtracking gmatch", "for w in string.rep('a', 30000):gmatch(string.rep('a-', 20) .. 'b') do end",
       "too costly"},
      {"a back reference to every length of a long capture", "return string.rep('a', 200000):find('(.*)%1b')",
       "too costly"},
      {"patterns within bounds",
       "local a, b = ('k=v; x=yy'):match('(%w+)=(%w+)$') local n = select(2, ('a,b,,c'):gsub(',', ';')) "
       "local t = {} for w in ('one two three'):gmatch('%a+') do t[#t + 1] = w end "
       "return a == 'x' and b == 'yy' and n == 3 and #t == 3 and ('x.y'):find('.', 1, true) == 2 and "
       "('(a(b)c)'):match('%b()') == '(a(b)c)' and ('THE (quick) fox'):find('%f[%a]%a+%f[%A]', 5) == 6 and 'ok'",
       "ok"},
      {"io.read", "return io.read()", "attempt to call a nil value"},
      {"io.write", "return io.write('x')", "attempt to call a nil value"},
      {"io.lines without a name", "return io.lines()", "io.lines needs a file name"},
      {"the default input", "return io.input()", "need a file name or a file"},
      {"the default output", "return io.output()", "need a file name or a file"},
      {"closing the default output", "return io.close()", "io.close needs a file"},
      {"the standard streams", "return io.stdin or io.stdout or io.stderr or 'ok'", "ok"},
      {"temporary files and names", "return io.tmpfile or os.tmpname or os.setlocale or package.searchpath or 'ok'",
       "ok"},
      {"named files still work",
       "local f = io.open('Npc_def/note.txt', 'w') f:write('x') f:close() local o = io.output('Npc_def/note.txt') "
       "io.close(o) for l in io.lines('Npc_def/Entry.lua') do end return 'ok'",
       "ok"},
  };
  // Called without a player: the arguments come first.
  std::string src = "function try(which)\n";
  int i = 0;
  for (const auto& c : cases) src += (i++ ? "elseif" : "if") + std::string(" which == '") + c.name + "' then\n" + c.code + "\n";
  src += "end\nend\n"
         "function run(which) local ok, r = pcall(try, which) if ok then return tostring(r) end "
         "return tostring(r) end\n";
  auto npc = EntryNpc(kit, src);
  ASSERT_TRUE(NpcScripts(*npc).m_myLua);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto t0 = EntryClock::now();
    const std::string got = EntryCall(*npc, "run", {TLuaArg::Text(c.name)});
    EXPECT_NE(got.find(c.result), std::string::npos) << got;
    EXPECT_LT(EntryClock::now() - t0, kEntryWait);
  }
  EXPECT_FALSE(kit.log.Contains("over its time budget"));
}

// A symbolic link placed under the environment folder does not lead the
// file functions of the sandbox out of it: the real path must stay inside.
TEST(LuaEntry, FileFunctionsDoNotFollowLinksOutOfTheFolder) {
  ScriptEnvKit kit;
  RunEnvScope env;
  EntryBudgetScope budget(kEntryRunMs);
  kit.dir.Write("outside/secret.txt", "secret = 'leaked'\nreturn 'leaked'\n");
  kit.dir.Write("outside/mod.lua", "secret = 'leaked' return 'leaked'\n");
  kit.Put("Npc_def/inside.txt", "ok\n");
  std::filesystem::create_directory_symlink(kit.dir.path() / "outside", kit.dir.path() / "Envir" / "out");
  std::filesystem::create_symlink(kit.dir.path() / "outside" / "secret.txt", kit.dir.path() / "Envir" / "link.txt");
  auto npc = EntryNpc(kit,
                      "function try(code) local f = load(code) local ok, r = pcall(f) "
                      "return tostring(ok) .. ':' .. tostring(r) end\n");
  ASSERT_TRUE(NpcScripts(*npc).m_myLua);
  const struct {
    const char* code;
    const char* want;  // a part of "ok:result"
  } cases[] = {
      {"return io.open('out/secret.txt')", "true:nil"},
      {"return io.open('link.txt')", "true:nil"},
      {"for l in io.lines('link.txt') do return l end", "refused"},
      {"return loadfile('out/secret.txt')", "true:nil"},
      {"return dofile('link.txt')", "refused"},
      {"return require('out.mod')", "no file"},
      {"return io.open('Npc_def/inside.txt'):read('l')", "true:ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string got = EntryCall(*npc, "try", {TLuaArg::Text(c.code)});
    EXPECT_NE(got.find(c.want), std::string::npos) << got;
    EXPECT_EQ(got.find("leaked"), std::string::npos) << got;
  }
}

}  // namespace
}  // namespace quarn::test
