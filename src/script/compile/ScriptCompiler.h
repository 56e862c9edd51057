#pragma once
// The NPC script compiler: a ".lua" script loads into a new Lua state of
// the NPC, a ".txt" script is preprocessed and compiled into labelled pages
// (and, for a merchant, its header lines and goods). Runs on the caller's
// thread: the start-up thread, or the NPC's world thread for a reload.
#include <cstddef>
#include <string>

namespace quarn {

class TNormNpc;

// What the compiler reads of the settings.
struct TScriptEnv {
  std::string sEnvirDir;            // the environment folder, resolved
  bool boCombineQFQM = false;       // no missing-file line for the manager and robot scripts
  bool boQuarnOutErrorLog = true;   // script errors also go to the main log
};

// The settings' current values (the environment folder below the program
// folder), or the values a test installed.
TScriptEnv CurrentScriptEnv();
// Tests: compile with these values (nullptr: the settings again). The
// object must outlive its use.
void SetScriptEnvOverride(const TScriptEnv* env);

// Longest script line taken; a longer one is logged and dropped.
inline constexpr std::size_t kMaxScriptLineBytes = 65536;

// Compiles the script `sScritpName` (no extension) of the folder `sPatch`
// (relative to the environment folder, "\" or "/" separated) into `NPC`.
// boFlag: a merchant load (header lines and goods). Always -1.
int LoadScriptFile(TNormNpc* NPC, const std::string& sPatch, const std::string& sScritpName, bool boFlag);
// As above for a plain script NPC; an empty folder is "Npc_def\".
int LoadNpcScript(TNormNpc* NPC, std::string sPatch, const std::string& sScritpName);

// The handler that every NPC Lua state reports its errors to.
void OnLuaError(const std::string& Msg);

}  // namespace quarn
