#pragma once
// The libraries of an NPC Lua state and what a script may do with them.
//
// Opened: the standard libraries, then the module "luaiconv" as the global
// `iconv` when the machine has it (its absence is no error). Then taken
// away or narrowed:
//  - no program or native code: os.execute, os.exit, io.popen,
//    package.loadlib, the searchers of C modules and package.cpath are
//    gone; load, loadfile, dofile and require take text chunks only (a
//    precompiled chunk is not checked by Lua and can break the process);
//    string.dump is gone;
//  - no machine facts: os.getenv is gone, debug keeps only traceback;
//  - files only below the environment folder: io.open, io.lines, io.input,
//    io.output, loadfile, dofile and require resolve names there with the
//    root resolver (ignoring case; a name that would leave the folder is
//    refused and logged); os.remove and os.rename are gone.
//  - no standard streams: io.read, io.write, io.stdin, io.stdout and
//    io.stderr are gone; io.lines, io.input, io.output and io.close need a
//    name or a file (the default input and output are the server's own);
//    io.tmpfile, os.tmpname, os.setlocale and package.searchpath are gone;
//  - C calls that could hold the thread past any budget are bounded:
//    string.rep refuses counts over kLuaRepMaxCount and results larger
//    than the state may hold; the pattern functions refuse a match that
//    takes more than kLuaPatternMaxSteps steps (LuaPatternCost.h);
//  - the guards of the time budget (LuaBudget.h): coroutines stay within
//    the run's budget, xpcall's handler and finalizers cannot outlast it.
#include <cstdint>
#include <string>

struct lua_State;

namespace quarn {

// Most copies string.rep makes in one call.
inline constexpr std::int64_t kLuaRepMaxCount = std::int64_t{1} << 27;
// The registry key of the library's own debug.traceback, kept when the
// state is made (a script may replace or hide the global one).
inline constexpr const char* kLuaTracebackKey = "quarn.traceback";

// Pushes the library's debug.traceback kept at the state's making (true);
// false (nothing pushed) for a state made without the sandbox.
bool LuaPushTraceback(lua_State* L);

// Opens and narrows the libraries of the new state L; names of files
// resolve below `envirDir`. Raises a Lua error when memory fails.
void OpenSandboxedLibs(lua_State* L, const std::string& envirDir);

}  // namespace quarn
