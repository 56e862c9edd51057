// The follower lists: a creature placed on a map cell makes the configurable
// monsters that follow it (walk type 4) jump next to it. World thread of the
// creature's map only.
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The configurable monster's race.
constexpr std::uint16_t kFollowerRace = 999;

// Set while the followers of a placed creature jump: a jump placing a
// follower that is followed in turn starts no further jumps (mutual
// followers would call each other without end).
thread_local bool tl_followersJumping = false;

}  // namespace

bool TBaseObject::CallCustomEvent(TBaseObject* target, std::int32_t nAttackId, std::int64_t nPower,
                                  std::int32_t nMagicId) {
  if (!m_Owned || !m_Owned->FCustomEvent) return false;
  // A copy: the handler may be replaced while it runs.
  const auto handler = m_Owned->FCustomEvent;
  handler(target, nAttackId, nPower, nMagicId);
  return true;
}

std::vector<std::string>* TBaseObject::FlowList(bool create) {
  if (!create && (!m_Owned || !m_Owned->m_CMFlowList)) return nullptr;
  TCretOwned& o = Owned();
  if (!o.m_CMFlowList) o.m_CMFlowList = std::make_unique<std::vector<std::string>>();
  return o.m_CMFlowList.get();
}

void TBaseObject::ModBaseEnvirFlag(std::int8_t nFlag) {
  TEnvirFlagState st{m_AddtoEnvirFlag, m_nOldCurrX, m_nOldCurrY, m_sOldMapName};
  // An NPC keeps the map its script belongs to: the NPC moves set m_bo316
  // only once the arrival is placed, and the moved NPC's script is read by
  // that home map.
  const bool keepMap = m_bo316 || m_wRaceServer == RC_NPC;
  quarn::ModBaseEnvirFlag(st, nFlag, m_sCharName, m_sMapName, m_nCurrX, m_nCurrY, keepMap);
  m_AddtoEnvirFlag = static_cast<std::int8_t>(st.m_AddtoEnvirFlag);
  m_nOldCurrX = st.m_nOldCurrX;
  m_nOldCurrY = st.m_nOldCurrY;
  m_sOldMapName = std::move(st.m_sOldMapName);
}

void TBaseObject::AfterAddToMap(TEnvirnoment* envir) {
  // Placed by its map's thread: that thread owns it from now on.
  if (envir && envir->m_ehr) m_OwnerThread.store(envir->m_ehr, std::memory_order_release);
  if (tl_followersJumping || !m_Owned || !m_Owned->m_CMFlowList || m_Owned->m_CMFlowList->empty()) return;
  // A copy: the jumps and the followers' deaths edit the list meanwhile.
  const std::vector<std::string> ids = *m_Owned->m_CMFlowList;
  std::vector<std::string> keep;
  tl_followersJumping = true;
  for (const std::string& id : ids) {
    TBaseObject* f = G_CretIdent ? G_CretIdent->GetObj(id) : nullptr;
    // A follower of another world thread is not read (nor kept: it takes
    // itself off the list there).
    if (!f || !ValidCret(f) || !SameThreadAs(f) || f->m_wRaceServer != kFollowerRace || f->m_PEnvir != envir ||
        f->m_boDeath || f->m_boGhost || f->Getm_TargetCret() != this)
      continue;
    keep.push_back(id);
    f->FlashMove();
  }
  tl_followersJumping = false;
  if (!m_Owned || !m_Owned->m_CMFlowList) return;
  // Entries that no longer follow go; entries added meanwhile stay.
  auto& list = *m_Owned->m_CMFlowList;
  std::vector<std::string> next;
  for (const std::string& id : list) {
    bool known = false;
    for (const std::string& o : ids) known = known || o == id;
    bool kept = false;
    for (const std::string& k : keep) kept = kept || k == id;
    if (!known || kept) next.push_back(id);
  }
  list = std::move(next);
}

}  // namespace quarn
