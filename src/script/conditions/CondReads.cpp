/*
 * Publishes one shared table of callbacks: writers build a new table under a mutex and then swap
 * an atomic pointer to it, and readers load that pointer without locking. An edit starts from a
 * copy of the current table, so what earlier owners set is kept.
 */
#include "script/conditions/CondReads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "script/conditions/CondKit.h"

namespace quarn {

namespace {
std::mutex g_condReadsMu;
// Sets handed out stay alive: a reader on another thread keeps its copy.
std::vector<std::unique_ptr<TCondReads>> g_condReadsKept;
std::atomic<const TCondReads*> g_condReads{nullptr};
const TCondReads g_condReadsNone;
}  // namespace

void SetCondReads(const TCondReads& reads) {
  std::lock_guard<std::mutex> g(g_condReadsMu);
  g_condReadsKept.push_back(std::make_unique<TCondReads>(reads));
  g_condReads.store(g_condReadsKept.back().get(), std::memory_order_release);
}

void EditCondReads(const std::function<void(TCondReads&)>& edit) {
  std::lock_guard<std::mutex> g(g_condReadsMu);
  const TCondReads* cur = g_condReads.load(std::memory_order_acquire);
  auto next = std::make_unique<TCondReads>(cur ? *cur : g_condReadsNone);
  // Runs with the mutex held, so the edit must not call SetCondReads or EditCondReads itself:
  // std::mutex is not recursive.
  edit(*next);
  g_condReadsKept.push_back(std::move(next));
  g_condReads.store(g_condReadsKept.back().get(), std::memory_order_release);
}

const TCondReads& CondReads() {
  const TCondReads* r = g_condReads.load(std::memory_order_acquire);
  return r ? *r : g_condReadsNone;
}

bool CondReadMissing(const char* what) {
  CondMissing(what);
  return false;
}

}  // namespace quarn
