#pragma once
// The messages waiting in a creature's queue, read by tests on the
// creature's world thread: its own area messages wait there (as
// RM_THR_REFMSG) until its step hands them on, and so do a hidden
// creature's area messages and everything sent to it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/BaseObject.h"

namespace quarn::test {

struct AreaMsg {
  std::int32_t ident = 0;
  std::int64_t w = 0, p1 = 0, p2 = 0, p3 = 0;
  std::string s;
};

// Empties c's queue, oldest first; area messages come unwrapped.
inline std::vector<AreaMsg> DrainQueue(TBaseObject* c) {
  std::vector<AreaMsg> out;
  TProcessMessage m;
  bool other = false;
  while (c->Msg().GetMessage(m, 1, other)) {
    if (m.wIdent == RM_THR_REFMSG) {
      auto* pm = reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
      out.push_back({pm->wIdent, pm->wParam, pm->nParam1, pm->nParam2, pm->nParam3, pm->sMsg});
      delete pm;
    } else {
      out.push_back({m.wIdent, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg});
    }
  }
  return out;
}

inline std::vector<AreaMsg> OfIdent(const std::vector<AreaMsg>& v, std::int32_t ident) {
  std::vector<AreaMsg> out;
  for (const auto& m : v)
    if (m.ident == ident) out.push_back(m);
  return out;
}

}  // namespace quarn::test
