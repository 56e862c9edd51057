#pragma once
// The budgets of the NPC Lua states: time per run, memory per state and
// entries per table read from a script.
//
// Time: the outermost entry into Lua on a thread (a script load, a call, a
// read of a script's tables; entries nested inside it share its budget)
// may run kLuaRunBudgetMs. A watch thread looks at the runs every
// kLuaWatchTickMs; a run over its budget, or one still running
// kLuaStopGraceMs after a stop was asked, gets an instruction-count hook on
// every Lua thread it runs (the state and the coroutines it resumed) and
// the hook raises a Lua error on the next instruction, again in each outer
// frame, until the run has left Lua. Runs within their budget carry no
// hook, so ordinary calls pay only the start and end of the run.
//
// Memory: every state allocates through a counting allocator; an
// allocation that would take the state over its cap fails, which Lua
// raises as a memory error.
//
// The time budget counts the processor time of the running thread (its CPU
// clock), never the game's injected clock nor the wall clock: it bounds the
// processor time a script may take, and a busy machine that keeps the
// thread waiting does not end a script within its budget. The stop's grace
// is wall time. Only the watch reads the thread's CPU clock (a system call):
// a run's budget starts at the watch's first look at it, at most one watch
// tick after the run began, and beginning or ending a run costs no system
// call.
#include <cstddef>
#include <cstdint>

struct lua_State;

namespace quarn {

// Longest run of Lua code: one script load or one outermost call.
inline constexpr std::int64_t kLuaRunBudgetMs = 5000;
// Most memory one Lua state may hold.
inline constexpr std::size_t kLuaStateMaxBytes = std::size_t{128} << 20;
// Most entries the server reads from one table of a script (a merchant's
// "itemstype" and "goods"); the rest are ignored and logged.
inline constexpr std::size_t kMaxScriptTableEntries = 10000;
// A run under way when a stop is asked ends this much later at the latest.
inline constexpr std::int64_t kLuaStopGraceMs = 1000;
// While host code (a function of the server called by a script) runs, the
// state may allocate this much past its cap: a Lua memory error inside host
// code would unwind C++ frames. The host raises the memory error itself
// once its own frames are gone.
inline constexpr std::size_t kLuaHostHeadroomBytes = std::size_t{64} << 20;
// Stack slots made sure of before host code runs (it pushes without asking).
inline constexpr int kLuaHostStackSlots = 64;
// How often the watch looks at the runs.
inline constexpr std::uint32_t kLuaWatchTickMs = 50;

enum class TLuaOverrun : std::uint8_t { None = 0, Time, Stop, Memory };

// What the budgets keep for one state. Used by the state's thread only.
struct TLuaStateBudget {
  std::size_t nUsed = 0;                 // bytes the state holds
  std::size_t nCap = kLuaStateMaxBytes;  // most bytes it may hold
  TLuaOverrun Overrun = TLuaOverrun::None;  // first overrun since the state's outermost run began
  int nDepth = 0;                           // runs open on this state
  int nHostDepth = 0;  // host calls open with no script code running inside them
};

// Around host code called by a script: allocations may use the headroom.
// LuaHostEnd: true when the state is over its cap (the caller raises the
// memory error, with no C++ object of its own alive).
void LuaHostBegin(lua_State* L);
bool LuaHostEnd(lua_State* L);

// While it lives, script code runs inside host code on the state of L (a
// nested call or load): the headroom is off, as at the outermost level.
class TLuaHostPause {
 public:
  explicit TLuaHostPause(lua_State* L);
  ~TLuaHostPause();
  TLuaHostPause(const TLuaHostPause&) = delete;
  TLuaHostPause& operator=(const TLuaHostPause&) = delete;

 private:
  TLuaStateBudget* m_budget;
  int m_saved = 0;
};

// A new state that allocates through `budget` (nullptr when even that
// fails). The state's extra space points at `budget`, which must outlive it.
lua_State* NewBudgetedLuaState(TLuaStateBudget& budget);

// The budget of the state L belongs to (nullptr for a state made otherwise).
TLuaStateBudget* LuaBudgetOf(lua_State* L);

// Puts the budget's guards into the base library of L:
//  - coroutine.resume and coroutine.wrap let the watch reach the
//    coroutines a script runs;
//  - xpcall's message handler is skipped once the run is over its budget
//    (Lua runs a message handler with the hooks off when the error came
//    from a hook, so a handler that never returns could not be ended);
//  - setmetatable refuses a metatable with __gc (Lua runs finalizers with
//    the hooks off).
void LuaBudgetGuards(lua_State* L);

// A run on the state of `budget` begins on this thread with L (the state's
// main thread) running.
void LuaRunBegin(TLuaStateBudget& budget, lua_State* L);
// The run ends: the overrun to report when this was the state's outermost
// run (cleared), else None.
TLuaOverrun LuaRunEnd(TLuaStateBudget& budget, lua_State* L);

// While it lives, the Lua thread `co` runs inside this thread's run (the
// watch hooks it too when the run is over its budget).
class TLuaRunThread {
 public:
  explicit TLuaRunThread(lua_State* co);
  ~TLuaRunThread();
  TLuaRunThread(const TLuaRunThread&) = delete;
  TLuaRunThread& operator=(const TLuaRunThread&) = delete;

 private:
  lua_State* m_co;
};

// The time budget in force and the cap of states made from now on.
std::int64_t LuaRunBudgetMs();
std::size_t LuaStateMaxBytes();

// Tests: the reads of a thread's processor clock made on the calling thread.
std::int64_t LuaCpuClockReadsOnThisThread();

// Tests: a shorter time budget and a smaller cap (0: the constants again).
void SetLuaBudgetsForTests(std::int64_t nRunMs, std::size_t nStateBytes);

}  // namespace quarn
