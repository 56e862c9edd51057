// The per-map NPC registry.
#include "monsters/NpcManage.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MonGenInfo.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Cells around a player within which ReloadNpc(player) reloads merchants.
constexpr std::int32_t kReloadRange = 9;

TEnvirThread* ThreadOf(TEnvirnoment* envir) { return envir ? dynamic_cast<TEnvirThread*>(envir->m_ehr) : nullptr; }

std::int32_t IntOr(const std::string& s, std::int32_t dflt) {
  if (s.empty()) return dflt;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  return (end && *end == '\0') ? static_cast<std::int32_t>(v) : dflt;
}

void FreeNpcObject(IWorldNpc* npc) {
  AddDelayFreeObject(npc, [](void* p) { delete static_cast<IWorldNpc*>(p); }, 30);
}

}  // namespace

TNpcManage::TNpcManage(TEnvirnoment* envir) : m_pEnvir(envir) {}

// A retired mirror map is freed while the world threads run: its NPCs
// leave the engine's registry at once and are freed later through the
// delayed-free list, as other threads may still hold one they looked up.
// At the final stop the list releases them with everything else.
TNpcManage::~TNpcManage() {
  TEngineRegistries* r = MonsterRegistries();
  for (TMerchant* m : m_MerchantList) {
    if (r) r->DelMerchant(m);
    if (ValidCret(m)) {
      if (m->m_PEnvir == m_pEnvir) m->m_PEnvir = nullptr;  // the map is going
      FreeNpcObject(m);
    }
  }
  for (TNormNpc* n : QuestNPCList) {
    if (!n) continue;
    if (n->m_PEnvir == m_pEnvir) n->m_PEnvir = nullptr;
    FreeNpcObject(n);
  }
}

void TNpcManage::AddMerchant(TMerchant* merchant) {
  if (!merchant) return;
  std::lock_guard<TMyLock> g(m_Lock);
  m_MerchantList.push_back(merchant);
}

void TNpcManage::AddNpc(TNormNpc* npc) {
  if (!npc) return;
  std::lock_guard<TMyLock> g(m_Lock);
  QuestNPCList.push_back(npc);
}

void TNpcManage::DelNpc(TMerchant* merchant) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (std::size_t i = m_MerchantList.size(); i-- > 0;)
    if (m_MerchantList[i] == merchant) {
      m_MerchantList.erase(m_MerchantList.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// The scripts load outside the list's lock: a Lua label that runs holds its
// state's lock and may look merchants up here (callscript), so holding the
// list's lock while a script loads would take the two in the other order.
void TNpcManage::MerchantInitialize() {
  const std::vector<TMerchant*> list = MerchantsCopy();
  std::vector<TMerchant*> unplaced;
  for (std::size_t i = list.size(); i-- > 0;) {
    TMerchant* m = list[i];
    m->Initialize();
    if (m->Placed() || m->m_boIsHide) {
      m->LoadNpcScript(0);
      m->LoadNPCData();
    } else {
      unplaced.push_back(m);
    }
  }
  // The map's thread may have run its first goods refill before the scripts
  // named any goods: the next update refills at once, not 30 s later, so
  // that the shops are stocked from the start.
  {
    std::lock_guard<TMyLock> g(m_Lock);
    FUpdateTick = 0;
  }
  if (unplaced.empty()) return;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    for (TMerchant* m : unplaced) std::erase(m_MerchantList, m);
  }
  TEngineRegistries* r = MonsterRegistries();
  for (TMerchant* m : unplaced) {
    if (r) r->DelMerchant(m);
    delete m;
  }
}

void TNpcManage::NPCinitialize() {
  for (std::size_t i = QuestNPCList.size(); i-- > 0;) {
    TNormNpc* n = QuestNPCList[i];
    n->Initialize();
    if (n->Placed() || n->m_boIsHide) {
      n->LoadNpcScript(0);
    } else {
      QuestNPCList.erase(QuestNPCList.begin() + static_cast<std::ptrdiff_t>(i));
      delete n;
    }
  }
}

void TNpcManage::MerchantSave() {
  std::lock_guard<TMyLock> g(m_Lock);
  for (std::size_t i = m_MerchantList.size(); i-- > 0;) {
    TMerchant* m = m_MerchantList[i];
    if (m->Placed() || m->m_boIsHide) m->SaveNPCData();
  }
}

IWorldNpc* TNpcManage::FindMerchant(std::int32_t nIdx) {
  if (nIdx == kFunctionNpcIdx) {
    TEnvirThread* t = ThreadOf(m_pEnvir);
    return t ? t->FunctionNPC : nullptr;
  }
  if (nIdx == kManageNpcIdx) {
    TEnvirThread* t = ThreadOf(m_pEnvir);
    return t ? t->ManageNPC : nullptr;
  }
  std::lock_guard<TMyLock> g(m_Lock);
  for (TMerchant* m : m_MerchantList)
    if (m->m_nIdx == nIdx) return m;
  return nullptr;
}

IWorldNpc* TNpcManage::FindMerchant(const std::string& sID) {
  if (sID == std::to_string(kFunctionNpcIdx)) return FindMerchant(kFunctionNpcIdx);
  if (sID == std::to_string(kManageNpcIdx)) return FindMerchant(kManageNpcIdx);
  std::lock_guard<TMyLock> g(m_Lock);
  for (TMerchant* m : m_MerchantList)
    if (m->m_sUserID == sID) return m;
  return nullptr;
}

TMerchant* TNpcManage::FindMerchantByName(const std::string& sName) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (TMerchant* m : m_MerchantList)
    if (m->m_sCharName == sName) return m;
  return nullptr;
}

TNormNpc* TNpcManage::FindNpc(std::int32_t nIdx) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (TNormNpc* n : QuestNPCList)
    if (n->m_nIdx == nIdx) return n;
  return nullptr;
}

TNormNpc* TNpcManage::FindNpc(const std::string& sName) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (TNormNpc* n : QuestNPCList)
    if (strcasecmp(n->m_sCharName.c_str(), sName.c_str()) == 0) return n;
  return nullptr;
}

void TNpcManage::RefreshNPC() {
  if (!m_bRefresh) return;
  std::lock_guard<TMyLock> g(m_Lock);
  const Tick now = GetTickCount64();
  for (std::size_t i = m_MerchantList.size(); i-- > 0;) {
    TMerchant* m = m_MerchantList[i];
    if (m->m_boGhost && TickSince(now, m->m_dwGhostTick) > 1000)
      m_MerchantList.erase(m_MerchantList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  m_bRefresh = false;
}

void TNpcManage::ReloadNpc(std::int32_t nIdx) {
  IWorldNpc* npc = FindMerchant(nIdx);
  if (!ValidNpc(npc)) return;
  npc->ClearScript();
  npc->LoadNpcScript(0);
}

// Reloads, like the start's loads, work on a copy of the list: scripts load
// outside the list's lock (see MerchantInitialize).
std::vector<TMerchant*> TNpcManage::MerchantsCopy() {
  std::lock_guard<TMyLock> g(m_Lock);
  return m_MerchantList;
}

void TNpcManage::ReloadNpc() {
  for (TMerchant* m : MerchantsCopy()) {
    m->ClearScript();
    m->LoadNpcScript(0);
  }
}

void TNpcManage::ReloadNpc(TBaseObject* player) {
  if (!ValidCret(player)) return;
  for (TMerchant* m : MerchantsCopy()) {
    if (std::abs(m->m_nCurrX - player->m_nCurrX) > kReloadRange ||
        std::abs(m->m_nCurrY - player->m_nCurrY) > kReloadRange)
      continue;
    m->ClearScript();
    m->LoadNpcScript(0);
    if (IPlayerCore* p = player->PlayerCore()) p->SysMsg(m->m_sCharName + "重新加载成功...", c_Green, t_Hint);
  }
}

void TNpcManage::Update() {
  const Tick now = GetTickCount64();
  if (now <= FUpdateTick) return;
  FUpdateTick = now + kGoodsRefillMs;
  std::lock_guard<TMyLock> g(m_Lock);
  for (TMerchant* m : m_MerchantList)
    if (m->FSaveGoodsRun) m->RefillGoods(false);
}

void TNpcManage::AddDeadEffect(const std::string& sMonName, const TMonGenInfo& entry) {
  if (ValidNpc(FindMerchant(entry.nEffectId))) return;
  const std::string& text = entry.nDeadEffect;
  const std::size_t hash = text.find('#');
  const std::int32_t appr = IntOr(text.substr(0, hash), 0);
  const std::int32_t range = hash == std::string::npos ? 100 : IntOr(text.substr(hash + 1), 100);
  auto* m = new TMerchant(0);
  m->m_PEnvir = m_pEnvir;
  m->m_sMapName = m_pEnvir ? m_pEnvir->sMapName : std::string();
  m->m_nCurrX = entry.nDeadEffectX;
  m->m_nCurrY = entry.nDeadEffectY;
  m->m_sCharName = sMonName;
  m->m_nFlag = 0;
  m->m_btDirection = 0;
  m->m_nIdx = entry.nEffectId;
  m->m_wAppr = appr;
  m->m_nViewRange = range;
  m->m_dwRevivalTick = 0;
  if (entry.bShowRefreshTime > 0) {
    const std::int64_t due = static_cast<std::int64_t>(entry.dwStartTick) + entry.dwZenTime;
    const std::int64_t left = std::max<std::int64_t>(0, due - static_cast<std::int64_t>(GetTickCount64())) / 1000;
    m->m_dwRevivalTick = static_cast<Tick>(GetUnixTime() + left);
  }
  TThreadPool* pool = m_pEnvir && m_pEnvir->m_ehr ? m_pEnvir->m_ehr->WorkerPool() : nullptr;
  if (pool) {
    pool->PostMsg(TM_NPCINIT, 0, static_cast<IWorldNpc*>(m));
    return;
  }
  // A map without a worker: the message's work, here.
  if (!InitNpcMsg(m)) FreeNpcObject(m);
}

bool TNpcManage::InitNpcMsg(TMerchant* m) {
  m->m_loadData = true;  // Initialize loads its upgrade list once
  const bool placed = InitDeadEffect(m);
  m->m_loadData = false;
  return placed;
}

bool TNpcManage::InitDeadEffect(TMerchant* m) {
  m->Initialize();
  if (!m->Placed() && !m->m_boIsHide) return false;
  AddMerchant(m);
  m->SearchViewRangeNew(0);
  if (TEngineRegistries* r = MonsterRegistries()) r->AddMerchant(m);
  return true;
}

std::int32_t TNpcManage::MerchantCount() {
  std::lock_guard<TMyLock> g(m_Lock);
  return static_cast<std::int32_t>(m_MerchantList.size());
}

std::int32_t TNpcManage::NpcCount() {
  std::lock_guard<TMyLock> g(m_Lock);
  return static_cast<std::int32_t>(QuestNPCList.size());
}

bool TNpcManage::Holds(const void* obj) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (TMerchant* m : m_MerchantList)
    if (static_cast<const void*>(static_cast<TCellCreature*>(m)) == obj) return true;
  for (TNormNpc* n : QuestNPCList)
    if (static_cast<const void*>(static_cast<TCellCreature*>(n)) == obj) return true;
  return false;
}

}  // namespace quarn
