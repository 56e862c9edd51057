// The player's reclaim requests: CM_RECLAIM (make indexes joined by "#"),
// the bag-sell selection (CM_SelectBagSell), the bag-sell window
// (CM_OPENBAGSELL, answered at once) and the automatic reclaim of the run.
#include <algorithm>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "player/reclaim/ReclaimMgr.h"

namespace quarn {

namespace {

// The message handlers come through here for the log line; RunAutoReclaim asks ReclaimMgr()
// directly and stays quiet without a manager.
TReclaimMgr* Mgr() {
  TReclaimMgr* m = ReclaimMgr();
  if (!m) OutErrorLog("[TPlayObject] item reclaiming has no table manager; request dropped");
  return m;
}

bool OpReclaim(TPlayObject& p, TProcessMessage& m) {
  if (TReclaimMgr* r = Mgr()) {
    r->ClientReClaimItems(p, ClientBodyText(m.sMsg), 0);
    // Called once after the whole request, when both the takes and the payouts are done.
    p.WeightChanged();
  }
  return false;
}

bool OpSelectBagSell(TPlayObject& p, TProcessMessage& m) {
  if (TReclaimMgr* r = Mgr())
    r->ClientSelectBagSell(p, SatInt32(m.nParam1), SatInt32(m.nParam2), SatInt32(m.nParam3), ClientBodyText(m.sMsg));
  return false;
}

bool OpOpenBagSell(TPlayObject& p, TProcessMessage&) {
  // The script runs first and decides the answer: 0 if it stopped the opening, 1 otherwise.
  const bool stopped = p.FuncNpcCallStop("@OpenBagSell", {});
  p.SendDefMessage(SM_OPENBAGSELL, stopped ? 0 : 1, 0, 0, 0, {});
  return false;
}

void StepAutoReclaim(TPlayObject& p) { p.RunAutoReclaim(GetTickCount64()); }

}  // namespace

void TPlayObject::RunAutoReclaim(Tick now) {
  if (!m_boAutoRec) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || cfg->nKuafuServer == 1) return;
  // A negative interval counts as 0.
  if (TickSince(now, m_dwAutoTick) <= static_cast<Tick>(std::max(0, m_nRecTime))) return;
  const std::int32_t free = std::min(BagSize(), static_cast<std::int32_t>(MAXBAGITEM)) - Bagt().Count();
  // With room for 46 and 40 items held, 6 places are free; a limit of 5 then waits. The timer is
  // not restarted here, so the next run checks again.
  if (free > m_nRecCount) return;
  // Restarted even when the bag has not changed, so the next attempt is a full interval away.
  m_dwAutoTick = now;
  if (!m_bobagChange) return;
  // Reset before the reclaim, so a change flagged during it survives for the next interval.
  m_bobagChange = false;
  if (TReclaimMgr* r = ReclaimMgr()) {
    r->ClientReClaimItems(*this, m_boItemStep, 1);
    WeightChanged();
  }
}

void InstallPlayerReclaimRows() {
  RegisterPlayOperate(CM_RECLAIM, "CM_RECLAIM", &OpReclaim);
  RegisterPlayOperate(CM_SelectBagSell, "CM_SelectBagSell", &OpSelectBagSell);
  RegisterPlayOperate(CM_OPENBAGSELL, "CM_OPENBAGSELL", &OpOpenBagSell);
  RegisterPlayStep(TPlayStepKind::Run, "automatic reclaim", &StepAutoReclaim);
}

}  // namespace quarn
