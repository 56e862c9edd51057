// The tables behind PlayOperate.h: the dispatch rows, the pre-hook, the
// life steps and the black-list check.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "player/PlayOperate.h"

namespace quarn {

void RegisterPlayerCoreRows();  // PlayOperate.cpp

namespace {

// Open addressing over the ident. Rows are only added or replaced, never
// removed, so a reader probes without a lock, and a row once found stays
// valid for good (a replaced one is kept). Far more slots than the
// protocol has idents.
constexpr std::size_t kOperateSlotBits = 12;
constexpr std::size_t kOperateSlots = std::size_t{1} << kOperateSlotBits;

struct TOperateSlot {
  std::atomic<std::int32_t> ident{0};
  std::atomic<const TPlayOperateEntry*> entry{nullptr};
};

struct TOperateRegistry {
  std::mutex mu;
  std::array<TOperateSlot, kOperateSlots> slots;
  std::deque<TPlayOperateEntry> rows;  // every row put (stable addresses)
  bool fullLogged = false;

  static std::size_t Home(std::int32_t wIdent) {
    return (static_cast<std::uint32_t>(wIdent) * 2654435761u) >> (32 - kOperateSlotBits);
  }

  void Put(std::int32_t wIdent, TPlayOperateEntry e) {
    std::lock_guard<std::mutex> g(mu);
    for (std::size_t i = Home(wIdent), n = 0; n < kOperateSlots; i = (i + 1) % kOperateSlots, ++n) {
      TOperateSlot& s = slots[i];
      const TPlayOperateEntry* cur = s.entry.load(std::memory_order_relaxed);
      if (cur && s.ident.load(std::memory_order_relaxed) != wIdent) continue;
      rows.push_back(e);
      // The ident before the row: a reader that sees the row sees its ident.
      s.ident.store(wIdent, std::memory_order_relaxed);
      s.entry.store(&rows.back(), std::memory_order_release);
      return;
    }
    if (!fullLogged) {
      fullLogged = true;
      OutErrorLogF("player operations: no room for the row of ident %d (%zu rows at most)", wIdent, kOperateSlots);
    }
  }

  const TPlayOperateEntry* Find(std::int32_t wIdent) const {
    for (std::size_t i = Home(wIdent), n = 0; n < kOperateSlots; i = (i + 1) % kOperateSlots, ++n) {
      const TPlayOperateEntry* e = slots[i].entry.load(std::memory_order_acquire);
      if (!e) return nullptr;
      if (slots[i].ident.load(std::memory_order_relaxed) == wIdent) return e;
    }
    return nullptr;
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
  int nRank;  // log-on steps: their TLogonStep; others after them
};
// The rank of a step registered without a place of its own.
constexpr int kPlayStepUnranked = 1 << 20;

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
  return Registry().Find(wIdent);
}

void SetPlayOperatePreHook(TPlayOperatePreHook fn) { g_PreHook.store(fn, std::memory_order_release); }
TPlayOperatePreHook PlayOperatePreHook() { return g_PreHook.load(std::memory_order_acquire); }

void SetPlayLoginBlackCheck(TPlayLoginBlackCheck fn) { g_BlackCheck.store(fn, std::memory_order_release); }
TPlayLoginBlackCheck PlayLoginBlackCheck() { return g_BlackCheck.load(std::memory_order_acquire); }

namespace {
void AddPlayStep(TPlayStepKind kind, const char* sName, TPlayStepFn fn, int nRank) {
  TStepRegistry& r = Steps();
  std::lock_guard<std::mutex> g(r.mu);
  auto& slot = r.current[static_cast<int>(kind)];
  const std::vector<TStepRow>* cur = slot.load(std::memory_order_acquire);
  auto next = std::make_unique<std::vector<TStepRow>>(cur ? *cur : std::vector<TStepRow>{});
  // Kept sorted by rank; equal ranks keep their registration order.
  const TStepRow row{sName, fn, nRank};
  next->insert(std::upper_bound(next->begin(), next->end(), row,
                                [](const TStepRow& a, const TStepRow& b) { return a.nRank < b.nRank; }),
               row);
  slot.store(next.get(), std::memory_order_release);
  r.published.push_back(std::move(next));
}
}  // namespace

void RegisterPlayStep(TPlayStepKind kind, const char* sName, TPlayStepFn fn) {
  AddPlayStep(kind, sName, fn, kPlayStepUnranked);
}

void RegisterLogonStep(TLogonStep at, const char* sName, TPlayStepFn fn) {
  AddPlayStep(TPlayStepKind::Logon, sName, fn, static_cast<int>(at));
}

std::vector<std::string> PlayStepNames(TPlayStepKind kind) {
  std::vector<std::string> out;
  const std::vector<TStepRow>* rows = Steps().current[static_cast<int>(kind)].load(std::memory_order_acquire);
  if (rows)
    for (const TStepRow& row : *rows) out.emplace_back(row.sName);
  return out;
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
