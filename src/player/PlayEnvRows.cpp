#include "player/PlayEnvRows.h"

#include <mutex>
#include <string>

#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// RM_THR_GOTOLABLE: nParam2 the NPC whose script holds the label (the
// function NPC of the player's world thread), the label as text.
bool OpThrGotoLabel(TPlayObject& p, TProcessMessage& m) {
  auto* npc = reinterpret_cast<IWorldNpc*>(static_cast<std::intptr_t>(m.nParam2));
  if (npc && ValidNpc(npc)) npc->GotoLable(&p, GbkToUtf8(m.sMsg));
  return false;
}

// A group move: the next run takes the player to a random place of the map.
void StepGroupMapMove(TPlayObject& p) {
  if (!p.m_boGroupMapMove) return;
  p.m_boGroupMapMove = false;
  p.TBaseObject::MapRandomMove(p.m_sMapMove, 0);
}

// A scripted drop rate ends at its time (Unix seconds).
void StepDropRateEnd(TPlayObject& p) {
  if (p.m_dwKillMonDropRateTime == 0 || GetUnixTime() < static_cast<std::int64_t>(p.m_dwKillMonDropRateTime)) return;
  p.m_dwKillMonDropRateTime = 0;
  p.m_nKillMonDropRate = TPlayObject::kNormalKillMonDropRate;
}

}  // namespace

void PlayMoveToHome(TPlayObject& p) {
  p.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, SPACEMOVE_HOME, 0, 0, "");
  p.TBaseObject::SpaceMove(p.m_sHomeMap, p.m_nHomeX, p.m_nHomeY, SPACEMOVE_HOME);
}

bool GetPosFrmManName(const std::string& sMapName, std::int32_t& x, std::int32_t& y) {
  TStartPointManager* m = StartPointMgr();
  if (!m) return false;
  for (std::int32_t i = 0; i < m->Count(); ++i) {
    const TStartPoint* pt = m->GetPoint(i);
    if (pt && pt->sMapId == sMapName) {
      x = pt->CenterX;
      y = pt->CenterY;
      return true;
    }
  }
  return false;
}

void InstallPlayerEnvRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_THR_GOTOLABLE, "RM_THR_GOTOLABLE", &OpThrGotoLabel);
    RegisterPlayStep(TPlayStepKind::Run, "group map move", &StepGroupMapMove);
    RegisterPlayStep(TPlayStepKind::Run, "drop rate end", &StepDropRateEnd);
  });
}

}  // namespace quarn
