// The titles' rows of the player's dispatch and its run step.
#include <mutex>

#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "social/SocialWorld.h"
#include "social/titles/TitleMgr.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace titlerows {

bool OpTitleRequest(TPlayObject& p, TProcessMessage& m) {
  TitleMgrOf(p).HandleMsg(m.nParam1, m.nParam2);
  return true;
}

// The player's hero when it is valid (live, no ghost): the summoned one,
// else the one the hero table knows by the hero's own id.
TPlayObject* TitleHeroOf(TPlayObject& p) {
  TPlayObject* h = p.m_HeroObject;
  if (!h && !p.m_sHeroUID.empty())
    if (const auto& find = SocialWorld().HeroById) h = find(p.m_sHeroUID);
  return h && ValidCret(h) && !h->m_boGhost ? h : nullptr;
}

bool OpHeroTitleRequest(TPlayObject& p, TProcessMessage& m) {
  if (TPlayObject* h = TitleHeroOf(p)) TitleMgrOf(*h).HandleMsg(m.nParam1, m.nParam2);
  return true;
}

}  // namespace titlerows

void InstallTitleRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_TITLE_REQUEST, "CM_TITLE_REQUEST", &titlerows::OpTitleRequest);
    RegisterPlayOperate(CM_HERO_TITLE_REQUEST, "CM_HERO_TITLE_REQUEST", &titlerows::OpHeroTitleRequest);
    RegisterPlayStep(TPlayStepKind::Run, "titles (load once the variables are in, expiry)", &TitleRunStep);
  });
}

}  // namespace quarn
