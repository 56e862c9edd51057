// The player's side of the player directory: its record is linked at Init
// and unlinked when the player is finalised or destroyed; the run refreshes
// the character summary every 30 s (real players only).
#include "engine/directory/PlayerDirectory.h"
#include "engine/directory/UserDetail.h"
#include "foundation/Clock.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

void TPlayObject::LinkDirectory() {
  if (m_boNonePlay || m_sUserID.empty()) return;
  if (TSPDMgr* dir = PlayerDirectory()) dir->Link(this, m_sUserID, FSpdIdx);
}

void TPlayObject::UnLinkDirectory() {
  if (FSpdIdx == 0) return;
  if (TSPDMgr* dir = PlayerDirectory()) dir->UnLink(this, FSpdIdx);
}

void TPlayObject::RunHumanDetail(Tick now) {
  if (m_boNonePlay || m_boDummyObject || m_sUserID.empty()) return;
  if (m_dwHumanDetailTick != 0 && TickSince(now, m_dwHumanDetailTick) < static_cast<Tick>(kHumanDetailEveryMs))
    return;
  m_dwHumanDetailTick = now == 0 ? 1 : now;
  TUserDetail d;
  d.RoleName = m_sCharName;
  d.Userid = m_sUserID;
  d.job = m_btJob;
  d.level = uAbil ? uAbil->GetLevel() : 0;
  d.GildName = m_sGuildName;
  d.Sex = m_btGender;
  d.ZSlevel = m_btReLevel;
  SetHumanDetail(d);
}

Tick TPlayObject::HumanDetailDue() const {
  if (m_boNonePlay || m_boDummyObject || m_sUserID.empty()) return ~Tick{0};
  return m_dwHumanDetailTick == 0 ? 0 : m_dwHumanDetailTick + static_cast<Tick>(kHumanDetailEveryMs);
}

}  // namespace quarn
