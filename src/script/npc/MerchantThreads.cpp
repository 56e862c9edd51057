#include "script/npc/MerchantThreads.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdent.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {

// Queues the merchant's removal to its own world thread (called there, or
// with the thread of the map that holds it).
void MerchantThreadsPostDel(TMerchant& m, IEnvirThread* thread) {
  TThreadPool* pool = thread ? thread->WorkerPool() : nullptr;
  if (pool)
    pool->PostMsg(TM_DELNPC, 0, static_cast<IWorldNpc*>(&m));
  else
    OutErrorLog("DELNPC: " + m.m_sCharName + " has no world thread; it stays on its map");
}

}  // namespace

void DelMerchantsNamed(const std::string& sName, const std::string& sMap) {
  TEngineRegistries* r = MonsterRegistries();
  if (!r) return;
  // With a map, its own NPC registry tells which merchants stand on it: a
  // merchant's map pointer is its thread's to read.
  TEnvirnoment* only = nullptr;
  TNpcManage* npcs = nullptr;
  if (!sMap.empty()) {
    TMapManager* maps = EnvirMapManager();
    only = maps ? maps->FindMap(sMap) : nullptr;
    if (!only || only->sMapName != sMap) return;
    npcs = NpcManageOf(only);
    if (!npcs) return;
  }
  // Each one leaves the list as it is taken: a second call before its thread
  // has removed it finds it no more (it is freed once). The name is written
  // under the list's lock (a reload fills it there).
  std::vector<TMerchant*> held;
  std::vector<TObjNodeInfor> anywhere;
  r->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    for (std::size_t i = list.size(); i-- > 0;) {
      auto* m = dynamic_cast<TMerchant*>(list[i]);
      if (!m || m->m_sCharName != sName) continue;
      if (npcs && !npcs->Holds(static_cast<TCellCreature*>(m))) continue;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      if (npcs)
        held.push_back(m);
      else
        anywhere.push_back(m->FStru);
    }
  });
  // Out of the list the merchant is freed only by its own thread, through
  // the removal queued here.
  for (TMerchant* m : held) MerchantThreadsPostDel(*m, only->m_ehr);
  for (const TObjNodeInfor& id : anywhere) {
    TBaseObject* o = CretFromIdent(id);
    if (!ValidCret(o)) continue;
    o->RunOnOwnerThread([](TBaseObject* x) {
      if (auto* m = dynamic_cast<TMerchant*>(x)) MerchantThreadsPostDel(*m, m->m_PEnvir ? m->m_PEnvir->m_ehr : nullptr);
    });
  }
}

TMerchant* MerchantNearPlayer(TPlayObject& p, std::int64_t nIdx, std::int64_t range) {
  // The function and manager NPCs answer to their reserved numbers on every
  // map; they are not merchants of the list.
  if (nIdx < INT32_MIN || nIdx > INT32_MAX || nIdx == kFunctionNpcIdx || nIdx == kManageNpcIdx) return nullptr;
  TNpcManage* npcs = p.m_PEnvir ? NpcManageOf(p.m_PEnvir) : nullptr;
  auto* m = npcs ? dynamic_cast<TMerchant*>(npcs->FindMerchant(static_cast<std::int32_t>(nIdx))) : nullptr;
  if (!m || !ValidCret(m) || m->m_boGhost || m->m_PEnvir != p.m_PEnvir) return nullptr;
  if (std::llabs(static_cast<std::int64_t>(m->m_nCurrX) - p.m_nCurrX) > range ||
      std::llabs(static_cast<std::int64_t>(m->m_nCurrY) - p.m_nCurrY) > range)
    return nullptr;
  return m;
}

namespace {

bool MerchantThreadsPlaceOf(TMerchant& m, std::int32_t ahead, TMerchantPlace& at) {
  if (m.m_boGhost || !m.m_PEnvir) return false;
  at.envir = m.m_PEnvir;
  at.sMapName = m.m_PEnvir->sMapName;
  at.sUserID = m.m_sUserID;
  at.nIdx = m.m_nIdx;
  at.nX = at.nAheadX = m.m_nCurrX;
  at.nY = at.nAheadY = m.m_nCurrY;
  std::int32_t x = 0, y = 0;
  if (ahead > 0 && m.m_PEnvir->GetNextPosition(m.m_nCurrX, m.m_nCurrY, m.m_btDirection, ahead, x, y) &&
      m.m_PEnvir->CanWalk(x, y, false)) {
    at.nAheadX = x;
    at.nAheadY = y;
  }
  return true;
}

}  // namespace

void WithMerchantPlace(TMerchant& m, std::int32_t ahead, TPlayObject& player,
                       std::function<void(TPlayObject&, const TMerchantPlace&)> then) {
  if (m.IsOnOwnerThread() && player.IsOnOwnerThread()) {
    TMerchantPlace at;
    if (MerchantThreadsPlaceOf(m, ahead, at)) then(player, at);
    return;
  }
  const TObjNodeInfor who = player.FStru;
  m.RunOnOwnerThread([who, ahead, then = std::move(then)](TBaseObject* o) {
    auto* merchant = dynamic_cast<TMerchant*>(o);
    TMerchantPlace at;
    if (!merchant || !MerchantThreadsPlaceOf(*merchant, ahead, at)) return;
    TBaseObject* p = CretFromIdent(who);
    if (!ValidCret(p)) return;
    p->RunOnOwnerThread([at, then](TBaseObject* q) {
      if (auto* pl = dynamic_cast<TPlayObject*>(q); pl && !pl->m_boGhost) then(*pl, at);
    });
  });
}

}  // namespace quarn
