#include "social/GroupMgr.h"

#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "social/Group.h"

namespace quarn {

namespace {
// How many groups ahead of the checked one the pass hints the group's own
// fields (the next group's members are hinted one ahead).
constexpr std::size_t kPassHintAhead = 2;
}  // namespace

TGroupMgr* G_GroupMgr = nullptr;

TGroupMgr::TGroupMgr() = default;

TGroupMgr::~TGroupMgr() {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_dying.clear();
  if (G_GroupIdent)
    for (const TObjNodeInfor& s : FList) delete G_GroupIdent->GetObj(s);
  FList.clear();
}

void TGroupMgr::Add(const TObjNodeInfor& stru) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  FList.push_back(stru);
}

std::size_t TGroupMgr::Count() const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  return FList.size();
}

void TGroupMgr::Execute(Tick now) {
  std::unique_lock<std::recursive_mutex> g(m_mu, std::try_to_lock);
  if (!g.owns_lock()) return;  // another world thread runs the pass
  if (TickSince(now, FCheckGroupTick) <= kGroupCheckMs) return;
  FCheckGroupTick = now;
  Pass(now);
}

void TGroupMgr::ExecuteNow(Tick now) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  FCheckGroupTick = now;
  Pass(now);
}

void TGroupMgr::Pass(Tick now) {
  m_dying.clear();  // unlinked a whole pass ago
  if (!G_GroupIdent) return;
  for (std::size_t i = FList.size(); i-- > 0;) {
    // Hints: the group after next's own fields, the next one's members.
    if (i >= kPassHintAhead)
      if (const TGroup* far = G_GroupIdent->GetObj(FList[i - kPassHintAhead])) far->PrefetchHead();
    if (i >= 1)
      if (const TGroup* next = G_GroupIdent->GetObj(FList[i - 1])) next->PrefetchMembers();
    TGroup* grp = G_GroupIdent->GetObj(FList[i]);
    bool keep = grp != nullptr;
    if (grp) {
      try {
        keep = grp->Execute(now);  // false at once for a group without members
      } catch (const std::exception& e) {
        OutErrorLog("[Exception] TGroupMgr.Execute ", e);
      }
    }
    if (keep) continue;
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
    if (grp) {
      G_GroupIdent->UnLink(grp, grp->Fstru);
      m_dying.emplace_back(grp);
    }
  }
}

}  // namespace quarn
