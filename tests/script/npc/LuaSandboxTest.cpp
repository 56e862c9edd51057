// The sandbox of the NPC Lua states: each probe of a way out of the state
// (running programs, native code, precompiled chunks, machine facts, files
// outside the environment folder) is refused while the script loads, and
// the state goes on working; files below the folder stay usable.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <string>

#include "script/CompilerTestKit.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"

namespace quarn::test {
namespace {

// Loads `src` as the script of a plain Lua NPC.
std::unique_ptr<TNormNpc> SandNpc(const ScriptEnvKit& kit, const std::string& src, const std::string& name = "Probe") {
  // The name serves both as the file's stem and as the NPC's name, and the file is written first
  // because the load below is what runs it.
  kit.Put("Npc_def/" + name + ".lua", src);
  auto n = MakeNpc(name, 90);
  n->m_boIsQuest = false;
  n->LoadPlainNpcScript();
  return n;
}

// The global as a Lua value's text ("<nil>" when unset).
std::string SandGlobal(const TNormNpc& npc, const char* name) {
  // An NPC without scripts or without a Lua state gives a marker text, so a failed load shows up
  // as a failed comparison instead of a null pointer.
  const TNpcScriptState* st = FindNpcScripts(npc);
  if (!st || !st->m_myLua) return "<no state>";
  lua_State* L = st->m_myLua->FLuaState();
  lua_getglobal(L, name);
  // The text is copied into a std::string while the Lua value is still on the stack. Integers come
  // out without a decimal part, so 15 reads "15", which the comparisons in the tests count on.
  std::string s = lua_isnil(L, -1)       ? "<nil>"
                  : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                         : std::string(luaL_tolstring(L, -1, nullptr));
  // Clears both the global's value and the extra string luaL_tolstring pushes; doing this before
  // the copy would leave the text's pointer without an owner.
  lua_settop(L, 0);
  return s;
}

// Each probe gets an NPC and a Lua state of its own, so what one script changes (package.path, for
// one) cannot help or hide the next. Only the files of the kit are shared.
TEST(LuaSandbox, EveryProbeIsRefusedAndTheStateGoesOn) {
  ScriptEnvKit kit;
  RunEnvScope env;
  // This path lies beside the Envir folder, inside the temporary folder: outside for the scripts,
  // yet still removed from the real places of the machine.
  const std::string outside = (kit.dir.path() / "outside.txt").string();
  // A damaged precompiled chunk: Lua 5.3 does not check these.
  const std::string binary = R"(("\27LuaS\0\25\147\r\n\26\n\4\8\4\8\8" .. string.rep("\255", 64)))";
  // The length 12 has to be given because the literal holds a zero byte; without it the string
  // would end after 5 bytes. The same content is written twice: the .luac file is for loadfile and
  // dofile, the .lua file can be named as a module for require.
  kit.Put("Npc_def/bin.luac", std::string("\x1bLuaS\x00\x19\x93\r\n\x1a\n", 12) + std::string(64, '\xff'));
  kit.Put("Npc_def/binmod.lua", std::string("\x1bLuaS\x00\x19\x93\r\n\x1a\n", 12) + std::string(64, '\xff'));
  struct Probe {
    const char* finding;
    std::string lua;  // sets the global probe to true when refused
  };
  // Probes come in two forms. A function that must be gone is compared with nil; one that stays
  // but must refuse its argument is called, through pcall where the refusal is a raised error. A
  // probe that raises outside pcall never sets the global, which then reads "<nil>" and fails the
  // test.
  const Probe probes[] = {
      {"io.popen runs a command", "probe = io.popen == nil"},
      {"os functions that change the machine", "probe = os.execute == nil and os.remove == nil and os.rename == nil "
                                                 "and os.exit == nil"},
      {"os.getenv", "probe = os.getenv == nil"},
      {"io.open writes outside", "local f, err = io.open('" + outside + "', 'w') probe = f == nil and err ~= nil"},
      {"io.open climbs out", "probe = io.open('../../outside.txt', 'w') == nil"},
      {"io.open reads system files", "probe = io.open('/etc/passwd') == nil"},
      {"io.lines reads system files", "probe = not pcall(io.lines, '/etc/passwd')"},
      {"io.output writes outside", "probe = not pcall(io.output, '" + outside + "')"},
      {"io.input reads system files", "probe = not pcall(io.input, '/etc/passwd')"},
      {"package.loadlib", "probe = package.loadlib == nil"},
      {"C module search", "probe = package.cpath == '' and #package.searchers == 2 and not pcall(require, 'iconv') "
                          "and not pcall(require, 'lfs')"},
      {"require through package.path", "package.path = '/etc/?' probe = not pcall(require, 'passwd')"},
      {"require of a precompiled module", "probe = not pcall(require, 'Npc_def.binmod')"},
      {"debug library", "probe = debug.getinfo == nil and debug.sethook == nil and debug.getregistry == nil and "
                        "debug.getupvalue == nil and type(debug.traceback) == 'function' and require('debug') == debug"},
      {"finalizer (run with the hooks off)", "probe = not pcall(setmetatable, {}, {__gc = function() while true do end end})"},
      {"string.dump", "probe = string.dump == nil and ('').dump == nil"},
      {"load of a damaged binary chunk", "local f, err = load(" + binary + ") probe = f == nil and err:find('binary') ~= nil"},
      {"load asking for binary mode", "probe = load(" + binary + ", 'x', 'b') == nil"},
      {"load with a reader", "local done = false probe = load(function() if done then return nil end done = true "
                             "return " + binary + " end) == nil"},
      {"loadfile of a precompiled file", "probe = loadfile('Npc_def/bin.luac') == nil and loadfile('Npc_def/bin.luac', 'b') == nil"},
      {"loadfile outside", "probe = loadfile('/etc/passwd') == nil"},
      {"loadfile of standard input", "probe = loadfile() == nil"},
      {"dofile of a precompiled file", "probe = not pcall(dofile, 'Npc_def/bin.luac')"},
      {"dofile outside", "probe = not pcall(dofile, '/etc/passwd')"},
      {"dofile of standard input", "probe = not pcall(dofile)"},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.finding);
    // Cleared for each probe, so that a load error found below belongs to this script and not to
    // an earlier one.
    kit.log.Clear();
    // The function is defined after the probe in the same chunk: if the probe raised an error,
    // "alive" would not exist and the call below would fail too.
    auto npc = SandNpc(kit, p.lua + "\nfunction alive() return 'yes' end\n");
    EXPECT_EQ(SandGlobal(*npc, "probe"), "true") << p.lua;
    // The state goes on working.
    TScriptValue r;
    // The default is a number, so the text "yes" can only come from the script's own function.
    NpcScripts(*npc).m_myLua->Call(r, nullptr, "alive", {}, TScriptValue::Int(0));
    EXPECT_EQ(r.s, "yes");
    EXPECT_FALSE(kit.log.Contains("TFrmDB.LoadScriptFile Err", TLogChannel::Script));
  }
  // Checks the disk itself, since an open that returned nil to the script could still have created
  // the file.
  EXPECT_FALSE(std::filesystem::exists(outside));
  // "../../outside.txt" counted from Envir ends one folder above the temporary folder, hence
  // parent_path().
  EXPECT_FALSE(std::filesystem::exists(kit.dir.path().parent_path() / "outside.txt"));
}

TEST(LuaSandbox, RefusedNamesAreLogged) {
  ScriptEnvKit kit;
  RunEnvScope env;
  // The script only sees nil; the log must also name the path exactly as the script wrote it.
  auto npc = SandNpc(kit, "probe = io.open('../../../etc/passwd') == nil");
  EXPECT_EQ(SandGlobal(*npc, "probe"), "true");
  EXPECT_TRUE(kit.log.Contains("refused Lua script file name outside its folder: ../../../etc/passwd"));
}

TEST(LuaSandbox, FilesBelowTheEnvironmentFolderStayUsable) {
  ScriptEnvKit kit;
  RunEnvScope env;
  // The helper counts its own runs in a global and returns two values, so the checks below can
  // tell how often it ran and how many results each way of loading passes on.
  kit.Put("Npc_def/Lib/Helper.lua", "helper_loaded = (helper_loaded or 0) + 1 return 7, 8\n");
  kit.Put("Npc_def/Data.txt", "a\nb\n");
  auto npc = SandNpc(kit, R"LUA(
    local f = assert(io.open("Npc_def/Note.txt", "w"))
    f:write("hello")
    f:close()
    -- names ignore case and take '\' as '/'
    local g = assert(io.open("NPC_DEF\\note.TXT"))
    note = g:read("a")
    g:close()
    lines = ""
    for l in io.lines("npc_def/data.txt") do lines = lines .. l end
    local a, b = dofile("Npc_def/lib/helper.lua")
    viadofile = a + b
    viaload = assert(loadfile("Npc_def/Lib/Helper.lua"))()
    viarequire = require("Npc_def.Lib.Helper")
    text = assert(load("return 1 + 2"))()
    withenv = assert(load("return x", "chunk", "bt", {x = 5}))()
    local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
    wrapped = co(1) + co(10)
    local ok, v = coroutine.resume(coroutine.create(function() error("inside") end))
    resumed = tostring(ok) .. ":" .. tostring(v):match("inside")
    traced = type(debug.traceback("x"))
  )LUA");
  // Read from the host's side: the write went to the real file under Envir, in the case the script
  // first used.
  EXPECT_EQ(kit.dir.Read("Envir/Npc_def/Note.txt"), "hello");
  EXPECT_EQ(SandGlobal(*npc, "note"), "hello");
  EXPECT_EQ(SandGlobal(*npc, "lines"), "ab");
  // dofile passes on both results, 7 + 8 = 15. The loadfile and require lines below store one
  // value each, the 7.
  EXPECT_EQ(SandGlobal(*npc, "viadofile"), "15");
  EXPECT_EQ(SandGlobal(*npc, "viaload"), "7");
  EXPECT_EQ(SandGlobal(*npc, "viarequire"), "7");
  // One run each through dofile, loadfile and require makes 3; a file served from a cache for one
  // of them would give less.
  EXPECT_EQ(SandGlobal(*npc, "helper_loaded"), "3");
  EXPECT_EQ(SandGlobal(*npc, "text"), "3");
  EXPECT_EQ(SandGlobal(*npc, "withenv"), "5");
  // co(1) yields 1 + 1 = 2, then co(10) resumes with b = 10 and returns 20, so the sum is 22.
  EXPECT_EQ(SandGlobal(*npc, "wrapped"), "22");
  // The error message carries a position before its text, so the script keeps only the matched
  // word.
  EXPECT_EQ(SandGlobal(*npc, "resumed"), "false:inside");
  EXPECT_EQ(SandGlobal(*npc, "traced"), "string");
}

}  // namespace
}  // namespace quarn::test
