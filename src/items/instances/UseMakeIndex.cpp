/*
 * Loads one server's stored make indexes into a player's list and its position hash, holding both
 * locks throughout.
 */
#include "items/instances/UseMakeIndex.h"

#include <memory>

#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/MsgObj.h"

namespace quarn {

void TUseMakeIndexMgr::InitMakeIndex(TUseMakeIndexSet& p, const TSDList& avList, std::int32_t serverId) {
  // Locks are taken list first, then hash.
  std::lock_guard<std::recursive_mutex> l1(p.m_ListLock);
  std::lock_guard<std::recursive_mutex> l2(p.m_HashLock);
  for (int i = 0; i < avList.Count(); ++i) {
    const auto* o = dynamic_cast<const TSaveMakeIndexObj*>(avList.Items(i));
    if (!o || o->ServerID != serverId || p.m_UseMakeIndexHash.count(o->MakeIndex)) continue;
    // The size before the append is the new record's position, so the hash entry comes first.
    p.m_UseMakeIndexHash.emplace(o->MakeIndex, p.m_UseMakeIndexList.size());
    p.m_UseMakeIndexList.push_back(TSaveMakeIndex{o->MakeIndex, o->ServerID});
  }
}

}  // namespace quarn
