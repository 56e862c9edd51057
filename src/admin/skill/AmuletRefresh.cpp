/*
 * Reads amulet counts from the skill settings and fans their refresh out to the world threads.
 * PostAmuletRefresh calls `threads` on the caller's side, while `forEachOwnPlayer` and `send` run
 * later, inside each posted call.
 */
#include "admin/skill/AmuletRefresh.h"

#include <memory>

#include "engine/startup/ServiceParts.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "player/PlayObject.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

std::vector<std::int32_t> AmuletCounts() {
  std::vector<std::int32_t> out;
  for (const TAmuletCountKey& k : kAmuletCountKeys) out.push_back(SkillCfg(k.skill, k.sc, k.level));
  return out;
}

TAmuletRefreshSeams WorldAmuletRefresh(IWorldParts* world) {
  TAmuletRefreshSeams s;
  // A null world gives an empty list, so nothing is posted and the result is 0.
  s.threads = [world] { return world ? world->WorldThreads() : std::vector<IWorldThreadView*>{}; };
  s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>& f) {
    // The pool is looked up when the call runs; outside a TEnvirThread no player is visited.
    if (auto* t = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool())) t->ForEachOwnPlayer(f);
  };
  s.send = [](IWorldPlayer* p) {
    if (TPlayObject* play = p->AsPlayObject()) play->ChgAmuletCnt();
  };
  return s;
}

std::size_t PostAmuletRefresh(const TAmuletRefreshSeams& seams) {
  if (!seams.threads || !seams.forEachOwnPlayer || !seams.send) return 0;
  std::size_t posted = 0;
  for (IWorldThreadView* t : seams.threads()) {
    auto call = std::make_unique<TWorldCall>();
    // Captured by copy, since the call may outlive the caller's `seams`.
    call->proc = [each = seams.forEachOwnPlayer, send = seams.send] {
      each([&send](IWorldPlayer* p) {
        // ValidPlayer must come first: it guards the two member calls.
        if (!ValidPlayer(p) || !p->ReadyRun() || p->Ghost()) return;
        send(p);
      });
    };
    t->PostMsg(static_cast<std::uint32_t>(TM_WORLDCALL), 0, call.release());
    ++posted;
  }
  return posted;
}

}  // namespace quarn
