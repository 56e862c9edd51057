#pragma once
// TMyLua: the Lua state of one NPC. The script compiler makes a new one per
// load of a ".lua" script; the interpreter and the Lua host call the NPC's
// functions on it. Calls hold the state's lock (recursive: a Lua function
// may run a label that calls back into the same state) and a call for a
// player is refused from any thread but the player's map thread. A
// replaced state is released through the delayed release (calls under way
// finish first).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "player/PlayScriptHost.h"
#include "script/npc/LuaBudget.h"

struct lua_State;

namespace quarn {

class TNormNpc;
class IWorldPlayer;

// One argument of a call: a 64-bit integer or a text (GBK bytes).
struct TLuaArg {
  bool boInt = false;
  std::int64_t n = 0;
  std::string s;
  static TLuaArg Int(std::int64_t v) { return {true, v, {}}; }
  static TLuaArg Text(std::string v) { return {false, 0, std::move(v)}; }
};

class TMyLua {
 public:
  // A new state with the sandboxed libraries (LuaSandbox.h) whose file
  // names resolve below `sEnvirDir`, allocating within the state's memory
  // budget (LuaBudget.h). Throws std::bad_alloc when it cannot be made.
  explicit TMyLua(const std::string& sEnvirDir);
  // As above below the environment folder of the settings.
  TMyLua();
  ~TMyLua();
  TMyLua(const TMyLua&) = delete;
  TMyLua& operator=(const TMyLua&) = delete;

  lua_State* FLuaState() const { return m_L; }
  // The script file the state was loaded from (for the budget log lines).
  std::string m_sScriptFile;
  // Reports a Lua error text (the compiler sets TFrmDB's OnLuaError).
  std::function<void(const std::string& Msg)> OnError;
  TNormNpc* NpcIdx = nullptr;
  // The player the running call is for (nullptr: a system call).
  IWorldPlayer* PlayIdx = nullptr;

  // Result := def; then, unless the server stops, the state has no global
  // function sFunc, or the call is for a player and comes from a thread
  // other than the player's map thread (logged), calls sFunc with the
  // arguments under the state's lock and gives its first result.
  void Call(TScriptValue& Result, IWorldPlayer* PlayObject, const std::string& sFunc,
            const std::vector<TLuaArg>& args, const TScriptValue& def);
  // Stores the NPC and the player of the coming call where the host's
  // functions find them (the registry fields "quarn.npc", "quarn.player").
  void SetExtendInfo();
  // The state's lock, held around every call into the state.
  std::recursive_mutex& Lock() { return m_lock; }
  // Bytes the state holds now.
  std::size_t MemoryUsed() const { return m_budget.nUsed; }

 private:
  friend class TMyLuaRun;
  TLuaStateBudget m_budget;
  lua_State* m_L = nullptr;
  std::recursive_mutex m_lock;
};

// Held (under the state's lock) around every entry of the server into the
// state: a load, a call, a read of the script's tables. The outermost one
// on a thread starts the run's time budget; when the state's outermost one
// ends, an overrun of its time, memory or a stop met meanwhile is logged
// with the script and the NPC.
class TMyLuaRun {
 public:
  explicit TMyLuaRun(TMyLua& lua);
  ~TMyLuaRun();
  TMyLuaRun(const TMyLuaRun&) = delete;
  TMyLuaRun& operator=(const TMyLuaRun&) = delete;

 private:
  TMyLua& m_lua;
};

// A call for this player may run on the calling thread: no player, a player
// on no map or a map without a thread, or the map's own thread.
bool OnPlayerThread(IWorldPlayer* player);

}  // namespace quarn
