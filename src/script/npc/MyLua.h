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

#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/ObjIdent.h"
#include "player/PlayScriptHost.h"
#include "script/npc/LuaBudget.h"

struct lua_State;

namespace quarn {

class TNormNpc;
class IWorldPlayer;
class TMyLua;

// Registers the host's functions on a new state, after its libraries are
// opened (installed at start-up by the Lua host; without one a state has
// the sandboxed libraries only).
using TMyLuaOpener = void (*)(TMyLua& lua);
void SetMyLuaOpener(TMyLuaOpener fn);

// The text by which scripts name an object: its slot and serial; the
// address part is always zero (look-ups use slot and serial only).
std::string LuaIdentText(const TObjNodeInfor& id);

// Nested calls into Lua on one thread beyond this are refused (logged once
// per thread): deeper nesting can only be a script calling itself back.
inline constexpr int kMaxLuaCallDepth = 400;
// Depths at which a nesting is reported: the script log, then the launcher.
inline constexpr int kLuaCallLoopLogDepth = 50;
inline constexpr int kLuaCallLoopAlarmDepth = 300;
// Calls into Lua open on the calling thread now (all states together).
int CurrentLuaCallDepth();
// A call longer than this is written to the script log.
inline constexpr std::int64_t kLuaSlowCallMs = 20;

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
  // Where `require` looks (the program folder) and `include` (the
  // environment folder); both end with "/".
  std::string m_sProgramDir;
  std::string m_sEnvirDir;

  // The reusable single command of callscriptex / callcheckscriptex: each
  // list holds exactly one record.
  std::vector<TQuestActionInfo> QuestAction{1};
  std::vector<TQuestConditionInfo> QuestCondit{1};
  TQuestActionInfo& QuestActionInfo() { return QuestAction.front(); }
  TQuestConditionInfo& QuestConditionInfo() { return QuestCondit.front(); }
  // The origin stamp items made by the script get while Time is not 0.
  TItemSrcRec sExtendInfo;

  // Result := def; then, unless the server stops, the state has no global
  // function sFunc, or the call comes from a thread other than the one
  // that owns the NPC (logged), calls sFunc under the state's lock with the
  // live player's identity first, then the arguments, and gives its first
  // result. With a player, its "has out value" flag tells whether the
  // function returned anything (a nil counts).
  void Call(TScriptValue& Result, IWorldPlayer* PlayObject, const std::string& sFunc,
            const std::vector<TLuaArg>& args, const TScriptValue& def);
  // Calls the function on top of the stack with the arguments; the number
  // of results (0 on a Lua error, -1 on an exception), which go to Results
  // in call order.
  int CallFunction(const std::string& FunctionName, const std::vector<TLuaArg>& args,
                   std::vector<TScriptValue>& Results);
  // Pushes the global when it is a function (true); else leaves the stack.
  bool FunctionExists(const std::string& Name);
  // Ends the item origin stamp (its Time becomes 0).
  void SetExtendInfo();

  // The owning NPC's name, memo and current label (empty when the NPC is
  // gone).
  std::string GetCharName() const;
  std::string GetCurMemo() const;
  std::string GetCurLabel() const;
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
  TLuaHostPause m_pause;  // script code runs: no host headroom
};

// The entries of the server into a script's functions. The function is
// read raw from the globals table, so no metamethod of the script (a
// strict-globals __index that raises or never returns) runs outside a
// protected call and the time budget; arguments are pushed inside the
// protected call too.
//
// Pushes the global function `name` (true); with scriptOnly only a Lua
// function of the script itself. Otherwise the stack is left as it was; a
// failing look-up (memory) is written to the script log.
bool LuaPushGlobalFunction(lua_State* L, const std::string& name, bool scriptOnly);
// Calls the function on top of the stack with the arguments (texts in
// Lua's bytes, GBK) in one protected call: the status of lua_pcall; the
// results, or the error value, replace the function.
int LuaCallTop(lua_State* L, const std::vector<TLuaArg>& luaArgs);
// The error value at idx as text (only a string is read as it stands).
std::string LuaErrorText(lua_State* L, int idx);

// A call for this player may run on the calling thread: no player, a player
// on no map or a map without a thread, or the map's own thread.
bool OnPlayerThread(IWorldPlayer* player);

}  // namespace quarn
