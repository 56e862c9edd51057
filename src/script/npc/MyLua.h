#pragma once
// TMyLua: the Lua state of one NPC. The script compiler makes a new one per
// load of a ".lua" script; the Lua host runs the NPC's functions on it.
// The state is used only on the thread that owns the NPC; a replaced state
// is released through the delayed release (calls under way finish first).
#include <functional>
#include <string>

struct lua_State;

namespace quarn {

class TNormNpc;

class TMyLua {
 public:
  // A new state with the standard libraries, less the "os" functions that
  // change the machine (execute, remove, rename, exit).
  TMyLua();
  ~TMyLua();
  TMyLua(const TMyLua&) = delete;
  TMyLua& operator=(const TMyLua&) = delete;

  lua_State* FLuaState() const { return m_L; }
  // Reports a Lua error text (the compiler sets TFrmDB's OnLuaError).
  std::function<void(const std::string& Msg)> OnError;
  TNormNpc* NpcIdx = nullptr;

 private:
  lua_State* m_L = nullptr;
};

}  // namespace quarn
