/*
 * Connects the wedding and divorce managers to the rest of the server: it owns both, registers the
 * message rows, the log-on step and the ring check, and passes ticks and traded rings on. Ticks,
 * ring trades and the move to the spouse go through the global pointers and do nothing while these
 * are null, so such calls before MakeMarrayMgrs or after FreeMarrayMgrs have no effect.
 */
#include "social/marriage/MarrayParts.h"

#include <memory>
#include <mutex>

#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/use/PlayUseTexts.h"
#include "social/marriage/DivorceMgr.h"
#include "social/marriage/MarrayKit.h"
#include "social/marriage/MarrayMgr.h"

namespace quarn {

namespace marrayparts {

// These own the managers; G_MarrayMgr and G_DivorceMgr only borrow them.
std::unique_ptr<TMarrayMgr> g_marray;
std::unique_ptr<TDivorceMgr> g_divorce;

bool OpTransToSpouse(TPlayObject& p, TProcessMessage&) {
  if (TMarrayMgr* m = G_MarrayMgr) m->TransToMarrayPos(p);
  return true;
}

bool OpDelayTakeOff(TPlayObject& p, TProcessMessage&) {
  TMarrayMgr::TakeOffRingR(p);
  return true;
}

// A hint queued for later: its id and its filled text (empty: the hint's own).
bool OpDelayMsgHint(TPlayObject& p, TProcessMessage& m) {
  MarrayHintText(p, static_cast<std::int32_t>(m.wParam), GbkToUtf8(m.sMsg));
  return true;
}

// Heroes and objects that are not real players are left out, so the divorce manager sees players
// alone.
void StepMarrayLogon(TPlayObject& p) {
  if (p.IsNonePlayObject() || p.CheckHero()) return;
  TDivorceMgr::InitSpd(p);
  TDivorceMgr::CheckOnline(p);
}

}  // namespace marrayparts

void InstallMarrayRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace marrayparts;
    RegisterPlayOperate(CM_TransToSpouse, "CM_TransToSpouse", &OpTransToSpouse);
    RegisterPlayOperate(RM_DelayTakeOff, "RM_DelayTakeOff", &OpDelayTakeOff);
    RegisterPlayOperate(RM_DelayMsghint, "RM_DelayMsghint", &OpDelayMsgHint);
    RegisterLogonStep(TLogonStep::Marriage, "marriage (InitSpd, CheckOnline)", &StepMarrayLogon);
    // The hook record is read, changed in one field and written back, so hooks that others have
    // set in it stay.
    TPlayUseSocial s = PlayUseSocial();
    s.CheckRingL = &TMarrayMgr::CheckRingL;
    SetPlayUseSocial(s);
  });
}

void MakeMarrayMgrs() {
  using namespace marrayparts;
  // A second call keeps the managers already made, with their settings and any running ceremony.
  if (g_marray) return;
  const bool lua = MarrayQueryLua();
  g_marray = std::make_unique<TMarrayMgr>(TMarraySettings::Load(), lua);
  g_divorce = std::make_unique<TDivorceMgr>(TDivorceSettings::Load(), lua);
  G_MarrayMgr = g_marray.get();
  G_DivorceMgr = g_divorce.get();
}

void FreeMarrayMgrs() {
  using namespace marrayparts;
  // The global is cleared before the object behind it goes, and only if it still points to the
  // manager owned here.
  if (G_MarrayMgr == g_marray.get()) G_MarrayMgr = nullptr;
  if (G_DivorceMgr == g_divorce.get()) G_DivorceMgr = nullptr;
  g_marray.reset();
  g_divorce.reset();
}

bool HasMarrayMgrs() { return G_MarrayMgr != nullptr; }

void MarrayExecuteTick(std::uint64_t tick) {
  if (TMarrayMgr* m = G_MarrayMgr) m->Execute(tick);
}

void DivorceExecuteTick(std::uint64_t tick) {
  if (TDivorceMgr* m = G_DivorceMgr) m->Execute(tick);
}

void MarrayOnEachRing(const std::string& uid1, const std::string& uid2, const std::string& item1,
                      const std::string& item2) {
  if (TMarrayMgr* m = G_MarrayMgr) m->OnEachItem(uid1, uid2, item1, item2);
}

}  // namespace quarn
