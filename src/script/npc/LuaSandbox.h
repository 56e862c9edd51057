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
//  - the guards of the time budget (LuaBudget.h): coroutines stay within
//    the run's budget, xpcall's handler and finalizers cannot outlast it.
#include <string>

struct lua_State;

namespace quarn {

// Opens and narrows the libraries of the new state L; names of files
// resolve below `envirDir`. Raises a Lua error when memory fails.
void OpenSandboxedLibs(lua_State* L, const std::string& envirDir);

}  // namespace quarn
