#pragma once
// The group manager (G_GroupMgr): the identities of all groups and the
// check that runs at most every 5 s from the world threads' ticks. Its
// list and its pass take one lock: a world thread that finds the pass
// running elsewhere goes on without waiting.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TGroup;

inline constexpr Tick kGroupCheckMs = 5000;

class TGroupMgr {
 public:
  TGroupMgr();
  ~TGroupMgr();
  TGroupMgr(const TGroupMgr&) = delete;
  TGroupMgr& operator=(const TGroupMgr&) = delete;

  void Add(const TObjNodeInfor& stru);
  // The check: every group from the last to the first; empty groups are
  // unlinked at once and freed on the following pass (a thread that just
  // resolved one may still use it within its tick).
  void Execute(Tick now);
  // The pass without the 5 s gate (tests, benchmarks).
  void ExecuteNow(Tick now);
  std::size_t Count() const;

 private:
  void Pass(Tick now);
  mutable std::recursive_mutex m_mu;
  Tick FCheckGroupTick = 0;
  std::vector<TObjNodeInfor> FList;
  std::vector<std::unique_ptr<TGroup>> m_dying;
};

// The process's manager (made by the start-up; nullptr: groups are not
// kept in a list and never freed by a check).
extern TGroupMgr* G_GroupMgr;

}  // namespace quarn
