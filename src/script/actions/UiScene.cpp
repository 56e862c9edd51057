// The screen shake (SCENEVIBRATION), the look-at panel (VIEWPLAYER) and the
// spirit effect settings (SPIRITEFFECTS) of the NPC scripts.
#include <cstdint>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "config/ConfigType.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayTimedScript.h"
#include "script/actions/MapActions.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/SharedRecords.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Scope 2 and 4 reach the players this many cells around the centre.
constexpr std::int32_t kUiShakeRange = 10;

// Hands the shake of a map's players to the thread that runs the map: the
// centre and range record and a copy of the line, owned by the receiver.
void UiShakeOnMapThread(TEnvirnoment* e, std::int32_t x, std::int32_t y, std::int32_t range,
                        const TQuestActionInfo& a) {
  if (!e) return;
  auto* thread = dynamic_cast<TEnvirThread*>(e->m_ehr);
  if (!thread) return;
  TThreadPool* pool = thread->WorkerPool();
  if (thread->IsCurrentThread() || !pool) {
    thread->SceneVibration(e->sMapName, x, y, range, a);
    return;
  }
  auto where = std::make_unique<TAddAbilInfo>();
  where->sParam = e->sMapName;
  where->btID = x;
  where->btJob = y;
  where->nValue = range;
  auto line = std::make_unique<TQuestActionInfo>();
  CopyQuestActionInfo(a, *line);
  pool->PostMsg(TM_SCENEVIBRATION, reinterpret_cast<std::uint64_t>(where.release()), line.release());
}

void ActionOfSceneVibration(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (a.sParam1.empty()) {
    ScriptActionError(npc, player, "", a, "SCENEVIBRATION");
    return;
  }
  const std::int32_t scope = Str_ToInt(a.sParam1, -1);
  const std::int32_t recog = Str_ToInt(a.sParam2, 0);
  const std::int32_t param = Str_ToInt(a.sParam3, 1);
  switch (scope) {
    case 0: p->SendDefMessage(SM_SCENESHAKE, recog, param, 0, 0, {}); break;
    case 1: WorldSubsystems().SendWorldBaroadCastNums(SM_SCENESHAKE, recog, param); break;
    case 2: UiShakeOnMapThread(p->m_PEnvir, p->m_nCurrX, p->m_nCurrY, kUiShakeRange, a); break;
    case 3: UiShakeOnMapThread(p->m_PEnvir, 0, 0, 0, a); break;
    case 4:
      // Around the cell (0, 0) of the named map.
      if (!a.sParam4.empty()) UiShakeOnMapThread(ActionMap(a.sParam4), 0, 0, kUiShakeRange, a);
      break;
    default: break;
  }
}

void ActionOfViewPlayer(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player))
    ClientQueryUserState(*p, a.sParam1, static_cast<std::int32_t>(a.nParam2));
}

// The settings are edited on a copy and published; then their group is
// written to the settings file.
void ActionOfSpiritEffects(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  const auto bound = static_cast<std::int32_t>(a.nParam1), button = static_cast<std::int32_t>(a.nParam2);
  if (!g_DataConfig.Modify([&](TGameConfig& c) {
        c.nSPEffectBoundID = bound;
        c.nSPBtnID = button;
      }))
    return;
  g_DataConfig.SaveConfig(nSpiritEffects);
}

}  // namespace

void RegisterUiSceneActions() {
  RegisterNpcAction(496, &ActionOfSceneVibration);
  RegisterNpcAction(5, &ActionOfViewPlayer);
  RegisterNpcAction(545, &ActionOfSpiritEffects);
}

}  // namespace quarn
