#include "script/npc/LuaBudget.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <time.h>

#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StopAsked.h"

namespace quarn {

namespace {

std::atomic<std::int64_t> g_budgetRunMsOverride{0};
std::atomic<std::size_t> g_budgetBytesOverride{0};

std::int64_t BudgetNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads of a processor clock made on this thread (tests).
thread_local std::int64_t t_cpuClockReads = 0;

// Processor time a thread has used, in ms, by its CPU clock. A system call
// (no fast path as the monotonic clock has): on a virtual machine with
// page-table isolation it is as long as a whole call into Lua, so only the
// watch reads it, never a run's own thread.
std::int64_t BudgetCpuMs(clockid_t clock) {
  ++t_cpuClockReads;
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return BudgetNowMs();
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The calling thread's CPU clock (the monotonic clock where it has none).
clockid_t OwnCpuClock() {
  clockid_t c{};
  if (pthread_getcpuclockid(pthread_self(), &c) != 0) return CLOCK_MONOTONIC;
  return c;
}

inline constexpr std::int64_t kNoDeadline = -1;  // the watch has not looked at the run yet

// The run of one OS thread: from the outermost entry into Lua to its end.
// Its time is the processor time the thread takes: a run that waits for
// the processor on a busy machine does not use up its budget. The budget is
// counted from the watch's first look at the run (at most one watch tick
// after it began), so that beginning a run reads no clock but the
// monotonic one.
struct TBudgetThreadRun {
  std::mutex mu;
  const clockid_t cpuClock = OwnCpuClock();  // the owner thread's
  // Under mu (the owner writes, the watch reads):
  bool boActive = false;
  std::int64_t nStart = 0;     // wall ms (the stop's grace)
  std::int64_t nDeadline = kNoDeadline;  // the owner's processor ms (set by the watch)
  std::vector<lua_State*> chain;  // the Lua threads running, outermost first
  // The overrun the watch found (TLuaOverrun); written under mu, read by
  // the hook on the owner thread.
  std::atomic<std::uint8_t> hit{0};
  // The owner thread's nesting of runs (owner only).
  int nDepth = 0;
};

struct TBudgetRegistry {
  std::mutex mu;
  std::vector<TBudgetThreadRun*> runs;
};

// Never freed: threads unregister their runs up to the process end.
TBudgetRegistry& BudgetRegistry() {
  static TBudgetRegistry* r = new TBudgetRegistry;
  return *r;
}

void BudgetHook(lua_State* L, lua_Debug*);

void BudgetHookOn(lua_State* L) { lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1); }

// The watch: a worker that looks at every run each tick.
class TLuaBudgetWatch final : public TThreadPool {
 public:
  TLuaBudgetWatch() : TThreadPool(kLuaWatchTickMs, 1) {
    SetThreadName("LuaWatch");
    StartRun();
  }
  ~TLuaBudgetWatch() override { Stop(); }

 protected:
  void OnRun() override {
    const std::int64_t now = BudgetNowMs();
    const bool stopping = g_boStopAsked.load(std::memory_order_relaxed) || g_boExitServer.load(std::memory_order_relaxed);
    if (!stopping)
      m_stopSeen = 0;
    else if (m_stopSeen == 0)
      m_stopSeen = now;
    TBudgetRegistry& reg = BudgetRegistry();
    std::lock_guard<std::mutex> g(reg.mu);
    for (TBudgetThreadRun* r : reg.runs) {
      std::lock_guard<std::mutex> rg(r->mu);
      if (!r->boActive) continue;
      if (r->hit.load(std::memory_order_relaxed) == 0) {
        TLuaOverrun why = TLuaOverrun::None;
        // The owner is registered while it lives (its exit unregisters it
        // under reg.mu): its clock can be read.
        const std::int64_t cpu = BudgetCpuMs(r->cpuClock);
        if (r->nDeadline == kNoDeadline) r->nDeadline = cpu + LuaRunBudgetMs();  // the first look at this run
        if (cpu >= r->nDeadline)
          why = TLuaOverrun::Time;
        else if (m_stopSeen != 0 && r->nStart <= m_stopSeen && now >= m_stopSeen + kLuaStopGraceMs)
          why = TLuaOverrun::Stop;
        if (why == TLuaOverrun::None) continue;
        r->hit.store(static_cast<std::uint8_t>(why), std::memory_order_relaxed);
      }
      // lua_sethook may be called from outside the running thread: it only
      // sets the fields the virtual machine reads before each instruction.
      // Set again at every tick while the run lasts: a hook left over from
      // an earlier run may have removed itself just as this one was set.
      for (lua_State* L : r->chain) BudgetHookOn(L);
    }
  }

 private:
  std::int64_t m_stopSeen = 0;  // when the watch first saw the stop (0: none)
};

void EnsureBudgetWatch() { static TLuaBudgetWatch watch; }

// This thread's run record, registered with the watch while the thread lives.
struct TBudgetRunHolder {
  TBudgetThreadRun* run = nullptr;
  ~TBudgetRunHolder() {
    if (!run) return;
    TBudgetRegistry& reg = BudgetRegistry();
    {
      std::lock_guard<std::mutex> g(reg.mu);
      reg.runs.erase(std::remove(reg.runs.begin(), reg.runs.end(), run), reg.runs.end());
    }
    delete run;
  }
};
thread_local TBudgetRunHolder t_budgetRun;

TBudgetThreadRun& ThisThreadRun() {
  if (!t_budgetRun.run) {
    EnsureBudgetWatch();
    auto* r = new TBudgetThreadRun;
    TBudgetRegistry& reg = BudgetRegistry();
    std::lock_guard<std::mutex> g(reg.mu);
    reg.runs.push_back(r);
    t_budgetRun.run = r;
  }
  return *t_budgetRun.run;
}

TLuaStateBudget* BudgetOf(lua_State* L) { return *static_cast<TLuaStateBudget**>(lua_getextraspace(L)); }

void BudgetHook(lua_State* L, lua_Debug*) {
  TBudgetThreadRun* r = t_budgetRun.run;
  const auto hit = static_cast<TLuaOverrun>(r ? r->hit.load(std::memory_order_relaxed) : 0);
  if (hit == TLuaOverrun::None) {
    // Left over from a run that has ended: this run is within its budget.
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  if (TLuaStateBudget* b = BudgetOf(L); b && b->Overrun == TLuaOverrun::None) b->Overrun = hit;
  if (hit == TLuaOverrun::Stop) luaL_error(L, "Lua run ended: the server is stopping");
  luaL_error(L, "Lua run ended: over its time budget of %d ms", static_cast<int>(LuaRunBudgetMs()));
}

void* BudgetAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* b = static_cast<TLuaStateBudget*>(ud);
  const std::size_t old = ptr ? osize : 0;  // without a block, osize names the kind of object
  if (nsize == 0) {
    std::free(ptr);
    b->nUsed -= old;
    return nullptr;
  }
  const std::size_t cap = b->nHostDepth > 0 ? b->nCap + kLuaHostHeadroomBytes : b->nCap;
  if (nsize > old && (nsize - old > cap || b->nUsed > cap - (nsize - old))) {
    if (b->Overrun == TLuaOverrun::None) b->Overrun = TLuaOverrun::Memory;
    return nullptr;
  }
  void* p = std::realloc(ptr, nsize);
  if (p) b->nUsed = b->nUsed - old + nsize;
  return p;
}

int BudgetPanic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  OutErrorLog(std::string("Lua panic (unprotected error): ") + (msg ? msg : "?"));
  return 0;  // Lua aborts the process
}

// coroutine.resume and coroutine.wrap, with the resumed thread inside the run.
int BudgetAuxResume(lua_State* L, lua_State* co, int narg) {
  if (!lua_checkstack(co, narg)) {
    lua_pushliteral(L, "too many arguments to resume");
    return -1;
  }
  if (lua_status(co) == LUA_OK && lua_gettop(co) == 0) {
    lua_pushliteral(L, "cannot resume dead coroutine");
    return -1;
  }
  lua_xmove(L, co, narg);
  int status;
  {
    TLuaRunThread inRun(co);
    status = lua_resume(co, L, narg);
  }
  if (status == LUA_OK || status == LUA_YIELD) {
    const int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres + 1)) {
      lua_pop(co, nres);
      lua_pushliteral(L, "too many results to resume");
      return -1;
    }
    lua_xmove(co, L, nres);
    return nres;
  }
  lua_xmove(co, L, 1);  // the error
  return -1;
}

int BudgetCoResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  const int r = BudgetAuxResume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(r + 1));
  return r + 1;
}

int BudgetAuxWrap(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int r = BudgetAuxResume(L, co, lua_gettop(L));
  if (r < 0) {
    if (lua_type(L, -1) == LUA_TSTRING) {  // the error's position
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    return lua_error(L);
  }
  return r;
}

int BudgetCoWrap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, BudgetAuxWrap, 1);
  return 1;
}

int BudgetXpcallCont(lua_State* L, int, lua_KContext) { return lua_gettop(L); }

// The message handler given to xpcall: the script's handler (upvalue 1),
// unless this thread's run is over its budget.
int BudgetMsgHandler(lua_State* L) {
  TBudgetThreadRun* r = t_budgetRun.run;
  if (r && r->hit.load(std::memory_order_relaxed) != 0) return 1;  // the error as it is
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall(f, msgh, ...) with msgh behind BudgetMsgHandler; upvalue 1 is
// the library's xpcall.
int BudgetXpcall(lua_State* L) {
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, BudgetMsgHandler, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, BudgetXpcallCont);
  return lua_gettop(L);
}

// setmetatable(t, mt), refusing a finalizer; upvalue 1 is the library's.
int BudgetSetMetatable(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool gc = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (gc) return luaL_error(L, "setmetatable: __gc metamethods are not allowed in NPC scripts");
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

void BudgetWrapGlobal(lua_State* L, const char* name, lua_CFunction fn) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, fn, 1);
  lua_setglobal(L, name);
}

}  // namespace

void LuaHostBegin(lua_State* L) {
  if (TLuaStateBudget* b = LuaBudgetOf(L)) ++b->nHostDepth;
}

bool LuaHostEnd(lua_State* L) {
  TLuaStateBudget* b = LuaBudgetOf(L);
  if (!b) return false;
  if (b->nHostDepth > 0) --b->nHostDepth;
  if (b->nHostDepth > 0 || b->nUsed <= b->nCap) return false;
  if (b->Overrun == TLuaOverrun::None) b->Overrun = TLuaOverrun::Memory;
  return true;
}

TLuaHostPause::TLuaHostPause(lua_State* L) : m_budget(L ? LuaBudgetOf(L) : nullptr) {
  if (!m_budget) return;
  m_saved = m_budget->nHostDepth;
  m_budget->nHostDepth = 0;
}

TLuaHostPause::~TLuaHostPause() {
  if (m_budget) m_budget->nHostDepth = m_saved;
}

TLuaStateBudget* LuaBudgetOf(lua_State* L) {
  return lua_getallocf(L, nullptr) == BudgetAlloc ? BudgetOf(L) : nullptr;
}

lua_State* NewBudgetedLuaState(TLuaStateBudget& budget) {
  lua_State* L = lua_newstate(BudgetAlloc, &budget);
  if (!L) return nullptr;
  lua_atpanic(L, BudgetPanic);
  *static_cast<TLuaStateBudget**>(lua_getextraspace(L)) = &budget;
  return L;
}

void LuaBudgetGuards(lua_State* L) {
  lua_getglobal(L, "coroutine");
  lua_pushcfunction(L, BudgetCoResume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, BudgetCoWrap);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);
  BudgetWrapGlobal(L, "xpcall", BudgetXpcall);
  BudgetWrapGlobal(L, "setmetatable", BudgetSetMetatable);
}

void LuaRunBegin(TLuaStateBudget& budget, lua_State* L) {
  if (budget.nDepth++ == 0) budget.Overrun = TLuaOverrun::None;
  TBudgetThreadRun& r = ThisThreadRun();
  std::lock_guard<std::mutex> g(r.mu);
  if (r.nDepth++ == 0) {
    const std::int64_t now = BudgetNowMs();
    r.boActive = true;
    r.nStart = now;
    r.nDeadline = kNoDeadline;
    r.hit.store(0, std::memory_order_relaxed);
  }
  r.chain.push_back(L);
  // A state entered after the run ran out stops at once too.
  if (r.hit.load(std::memory_order_relaxed) != 0) BudgetHookOn(L);
}

TLuaOverrun LuaRunEnd(TLuaStateBudget& budget, lua_State* L) {
  if (TBudgetThreadRun* r = t_budgetRun.run) {
    std::lock_guard<std::mutex> g(r->mu);
    auto it = std::find(r->chain.rbegin(), r->chain.rend(), L);
    if (it != r->chain.rend()) r->chain.erase(std::next(it).base());
    if (r->nDepth > 0 && --r->nDepth == 0) {
      r->boActive = false;
      r->hit.store(0, std::memory_order_relaxed);
      r->chain.clear();
    }
  }
  if (budget.nDepth > 0 && --budget.nDepth > 0) return TLuaOverrun::None;
  const TLuaOverrun o = budget.Overrun;
  budget.Overrun = TLuaOverrun::None;
  return o;
}

TLuaRunThread::TLuaRunThread(lua_State* co) : m_co(co) {
  TBudgetThreadRun* r = t_budgetRun.run;
  if (!r) return;
  std::lock_guard<std::mutex> g(r->mu);
  if (!r->boActive) return;
  r->chain.push_back(co);
  if (r->hit.load(std::memory_order_relaxed) != 0) BudgetHookOn(co);
}

TLuaRunThread::~TLuaRunThread() {
  TBudgetThreadRun* r = t_budgetRun.run;
  if (!r) return;
  std::lock_guard<std::mutex> g(r->mu);
  auto it = std::find(r->chain.rbegin(), r->chain.rend(), m_co);
  if (it != r->chain.rend()) r->chain.erase(std::next(it).base());
}

std::int64_t LuaRunBudgetMs() {
  const std::int64_t o = g_budgetRunMsOverride.load(std::memory_order_relaxed);
  return o > 0 ? o : kLuaRunBudgetMs;
}

std::size_t LuaStateMaxBytes() {
  const std::size_t o = g_budgetBytesOverride.load(std::memory_order_relaxed);
  return o > 0 ? o : kLuaStateMaxBytes;
}

std::int64_t LuaCpuClockReadsOnThisThread() { return t_cpuClockReads; }

void SetLuaBudgetsForTests(std::int64_t nRunMs, std::size_t nStateBytes) {
  g_budgetRunMsOverride.store(nRunMs, std::memory_order_relaxed);
  g_budgetBytesOverride.store(nStateBytes, std::memory_order_relaxed);
}

}  // namespace quarn
