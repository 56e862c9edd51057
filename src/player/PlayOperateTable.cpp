// The tables behind PlayOperate.h: the dispatch rows, the pre-hook, the
// life steps and the black-list check.
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Log.h"
#include "player/PlayOperate.h"

namespace quarn {

void RegisterPlayerCoreRows();  // PlayOperate.cpp

namespace {

using TOperateTable = std::unordered_map<std::int32_t, TPlayOperateEntry>;

struct TOperateRegistry {
  std::mutex mu;
  std::atomic<const TOperateTable*> current{nullptr};
  // Every table published stays alive: a lookup may still read an old one.
  std::vector<std::unique_ptr<const TOperateTable>> published;

  void Put(std::int32_t wIdent, TPlayOperateEntry e) {
    std::lock_guard<std::mutex> g(mu);
    const TOperateTable* cur = current.load(std::memory_order_acquire);
    auto next = std::make_unique<TOperateTable>(cur ? *cur : TOperateTable{});
    (*next)[wIdent] = e;
    current.store(next.get(), std::memory_order_release);
    published.push_back(std::move(next));
  }
};

TOperateRegistry& Registry() {
  static TOperateRegistry r;
  return r;
}

// The player core's own rows come first, so a part registered later
// replaces a placeholder, never the other way round.
thread_local bool g_InCoreRows = false;

void EnsureCoreRows() {
  if (g_InCoreRows) return;  // the core rows registering themselves
  static std::once_flag once;
  std::call_once(once, [] {
    g_InCoreRows = true;
    RegisterPlayerCoreRows();
    g_InCoreRows = false;
  });
}

std::atomic<TPlayOperatePreHook> g_PreHook{nullptr};
std::atomic<TPlayLoginBlackCheck> g_BlackCheck{nullptr};

struct TStepRow {
  const char* sName;
  TPlayStepFn fn;
};

struct TStepRegistry {
  std::mutex mu;
  std::atomic<const std::vector<TStepRow>*> current[3] = {};
  std::vector<std::unique_ptr<const std::vector<TStepRow>>> published;
};

TStepRegistry& Steps() {
  static TStepRegistry r;
  return r;
}

const char* StepKindName(TPlayStepKind kind) {
  switch (kind) {
    case TPlayStepKind::Logon: return "UserLogon";
    case TPlayStepKind::Run: return "Run";
    case TPlayStepKind::LogonOut: return "UserLogonOut";
  }
  return "?";
}

}  // namespace

void RegisterPlayOperate(std::int32_t wIdent, const char* sName, TPlayOperateFn fn) {
  EnsureCoreRows();
  Registry().Put(wIdent, TPlayOperateEntry{fn, sName, nullptr});
}

void RegisterPlayOperatePlaceholder(std::int32_t wIdent, const char* sName, const char* sSubsystem) {
  EnsureCoreRows();
  Registry().Put(wIdent, TPlayOperateEntry{nullptr, sName, sSubsystem});
}

const TPlayOperateEntry* FindPlayOperate(std::int32_t wIdent) {
  EnsureCoreRows();
  const TOperateTable* t = Registry().current.load(std::memory_order_acquire);
  if (!t) return nullptr;
  auto it = t->find(wIdent);
  return it == t->end() ? nullptr : &it->second;
}

void SetPlayOperatePreHook(TPlayOperatePreHook fn) { g_PreHook.store(fn, std::memory_order_release); }
TPlayOperatePreHook PlayOperatePreHook() { return g_PreHook.load(std::memory_order_acquire); }

void SetPlayLoginBlackCheck(TPlayLoginBlackCheck fn) { g_BlackCheck.store(fn, std::memory_order_release); }
TPlayLoginBlackCheck PlayLoginBlackCheck() { return g_BlackCheck.load(std::memory_order_acquire); }

void RegisterPlayStep(TPlayStepKind kind, const char* sName, TPlayStepFn fn) {
  TStepRegistry& r = Steps();
  std::lock_guard<std::mutex> g(r.mu);
  auto& slot = r.current[static_cast<int>(kind)];
  const std::vector<TStepRow>* cur = slot.load(std::memory_order_acquire);
  auto next = std::make_unique<std::vector<TStepRow>>(cur ? *cur : std::vector<TStepRow>{});
  next->push_back(TStepRow{sName, fn});
  slot.store(next.get(), std::memory_order_release);
  r.published.push_back(std::move(next));
}

void RunPlaySteps(TPlayStepKind kind, TPlayObject& player) {
  const std::vector<TStepRow>* rows = Steps().current[static_cast<int>(kind)].load(std::memory_order_acquire);
  if (!rows) return;
  for (const TStepRow& row : *rows) {
    try {
      row.fn(player);
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Exception] TPlayObject::") + StepKindName(kind) + " " + row.sName + " ", e);
    } catch (...) {
      OutErrorLog(std::string("[Exception] TPlayObject::") + StepKindName(kind) + " " + row.sName);
    }
  }
}

}  // namespace quarn
