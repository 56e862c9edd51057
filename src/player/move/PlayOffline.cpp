// Offline play: its start (the script's OFFLINEPLAY), its removal (the
// script's TDUMMY) and the run step that ends it on time.
#include "player/move/PlayOffline.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// What the client is told (recog of SM_RUNERROR), the view search interval
// while nobody watches, and the kick code of a removed offline character.
constexpr std::int64_t kOffLineRunError = 1;
constexpr Tick kOffLineSearchMs = 10000;
constexpr std::uint8_t kOffLineKick = 13;

void OffLinePlayEndStep(TPlayObject& p) {
  if (!p.IEnginePlayer::m_boOffLinePlay.load() || p.m_boGhost) return;
  if (GetUnixTime() < p.m_nOffLinePlayTime) return;
  OutDebugLogF(">>OffLinePlay %s (%s): time over", p.m_sCharName.c_str(), p.m_sUserID.c_str());
  EndOffLinePlay(p);
}

}  // namespace

bool StartOffLinePlay(TPlayObject& p, std::int64_t minutes, std::int32_t points) {
  if (p.m_boDeath || p.m_boGhost || p.m_SetNoOffLine.load() != 0) return false;
  p.SendDefMessage(SM_RUNERROR, kOffLineRunError, 0, 0, 0, "");
  p.IEnginePlayer::m_boOffLinePlay = true;
  p.TCellCreature::m_boOffLinePlay = true;
  p.m_nViewRange = 0;
  p.TBaseObject::m_dwSearchTime = kOffLineSearchMs;
  const std::int64_t end = GetUnixTime() + minutes * 60;
  p.m_nOffLinePlayTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(end, 0, INT32_MAX));
  p.m_nOffLinePlayPoint = points;
  p.m_OffLineTick = GetTickCount64();
  p.m_boEmergencyClose = 0;
  p.m_boKickFlag = 0;
  p.m_boSoftClose = 0;
  p.m_dwSoftCloseTick = 0;
  // Nothing reaches the client any more, and its connection's close no
  // longer concerns the player.
  p.Msg().m_nSocket = -1;
  p.IEnginePlayer::m_nSocket = -1;
  p.m_ArrTimer.clear();
  TPlayManager::SaveHumanRcd(&p, false);
  return true;
}

void EndOffLinePlay(TPlayObject& p) {
  p.m_boKickFlag = kOffLineKick;
  p.IEnginePlayer::m_boOffLinePlay = false;
  p.TCellCreature::m_boOffLinePlay = false;
  const TGameConfig* c = g_DataConfig.Get();
  p.m_nViewRange = c ? c->HUMVIEWRANGE : p.m_nViewRange;
  p.SearchViewRange();
  // The whole leave (exit label, log-out steps, off its cell, ghost): a
  // ghost left on its cell would outlive its release.
  p.Leave("offline play ended");
}

void RegisterPlayOfflineSteps() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Run, "offline play end", &OffLinePlayEndStep); });
}

}  // namespace quarn
