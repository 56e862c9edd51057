/*
 * Keeps a per-thread record of what the running script took from players, until a mail claims it
 * or the outermost scope ends. Scopes only count their depth; NoteScriptPayment adds up amounts
 * and puts one save hold on the player, and TakeScriptPayment hands the entry over and forgets it.
 */
#include "player/PlayScriptPay.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/PlayObject.h"

namespace quarn {

namespace {

struct TScriptPaid {
  TPlayObject* p = nullptr;
  std::string sUserID;
  std::vector<std::pair<std::int32_t, std::int64_t>> money;  // taken, positive
};

struct TScriptRun {
  int depth = 0;
  std::vector<TScriptPaid> paid;
  std::vector<std::pair<const TPlayObject*, std::unique_ptr<TMoveSaveHold>>> holds;
};

thread_local TScriptRun t_Run;

std::vector<TScriptPaid>::iterator PaidOf(const TPlayObject& p) {
  // The user id is compared too, so another player at a reused address does not match.
  return std::find_if(t_Run.paid.begin(), t_Run.paid.end(),
                      [&](const TScriptPaid& e) { return e.p == &p && e.sUserID == p.m_sUserID; });
}

}  // namespace

TScriptRunScope::TScriptRunScope() { ++t_Run.depth; }

TScriptRunScope::~TScriptRunScope() {
  if (--t_Run.depth > 0) return;
  t_Run.paid.clear();
  // The saves held meanwhile go now, the latest hold first.
  auto holds = std::move(t_Run.holds);
  // The holds sit in a local by now, so whatever a release sets off finds the thread's state
  // already empty.
  t_Run.holds.clear();
  while (!holds.empty()) holds.pop_back();
}

void NoteScriptPayment(TPlayObject& p, std::int32_t nCurrency, std::int64_t nAmount) {
  if (t_Run.depth <= 0 || nAmount <= 0 || p.m_sUserID.empty()) return;
  auto it = PaidOf(p);
  if (it == t_Run.paid.end()) {
    t_Run.paid.push_back(TScriptPaid{&p, p.m_sUserID, {}});
    it = std::prev(t_Run.paid.end());
  }
  auto m = std::find_if(it->money.begin(), it->money.end(), [&](const auto& e) { return e.first == nCurrency; });
  if (m == it->money.end())
    it->money.emplace_back(nCurrency, nAmount);
  else
    m->second += nAmount;
  // Taking a payment leaves its hold in place, so a later payment in the same run must not add a
  // second.
  const bool held = std::any_of(t_Run.holds.begin(), t_Run.holds.end(), [&](const auto& h) { return h.first == &p; });
  if (!held) t_Run.holds.emplace_back(&p, std::make_unique<TMoveSaveHold>(p));
}

TMoveSide TakeScriptPayment(const TPlayObject& p) {
  TMoveSide side;
  auto it = PaidOf(p);
  if (it == t_Run.paid.end()) return side;
  // Two takings of 500 in one currency leave here as a single -1000.
  for (const auto& [c, n] : it->money) side.money.emplace_back(c, -n);
  t_Run.paid.erase(it);
  return side;
}

TPlayObject* ScriptPayer() { return t_Run.paid.size() == 1 ? t_Run.paid.front().p : nullptr; }

}  // namespace quarn
