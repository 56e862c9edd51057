// Heroes and remote labels: a hero's master, a player's hero job, and a
// label of the management script run for another player on its own thread.
#include <string>

#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace companionactions {

TPlayerActionWorld& CompanionWorld() {
  static TPlayerActionWorld w;
  return w;
}

// Runs on the named player's own thread: the label of its map's
// management NPC.
void RunManageLabel(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  IPlayerScriptHost& host = PlayerScriptHost();
  if (IWorldNpc* manage = host.ManageNpcOf(p->m_PEnvir)) host.GotoLable(manage, p, info.sParam2);
}

}  // namespace companionactions

using namespace companionactions;

void SetPlayerActionWorld(TPlayerActionWorld world) { CompanionWorld() = std::move(world); }

void ActionOfGetHeroMasterName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  std::string master;
  const auto& find = CompanionWorld().HeroByName;
  TBaseObject* hero = find ? find(info.sParam1) : nullptr;
  if (hero && ValidCret(hero) && hero->m_Master && ValidCret(hero->m_Master)) master = hero->m_Master->m_sCharName;
  SetValueOfName(info.sParam2, master, p->VarActor());
}

void ActionOfGetPlayHeroJob(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  const auto& byName = DispatchWorld().PlayerByName;
  TPlayObject* other = byName ? byName(info.sParam1) : nullptr;
  TBaseObject* hero = other && other->PlayerCore() ? other->PlayerCore()->HeroObject() : nullptr;
  const std::string job = hero && ValidCret(hero) ? std::to_string(hero->m_btJob) : std::string();
  SetValueOfName(info.sParam2, job, p->VarActor());
}

void ActionOfHcall(TNormNpc& npc, IScriptPlayer*, const TQuestActionInfo& info) {
  const auto& byName = DispatchWorld().PlayerByName;
  TPlayObject* other = byName ? byName(info.sParam1) : nullptr;
  if (!other || !ValidCret(other) || info.sParam2.empty()) return;
  // The label runs on the named player's own thread (queued there when
  // the caller is on another one).
  TScriptPlayerRef ref(other);
  SyncProcByPlayer(npc, ref.get(), info, &RunManageLabel);
}

void RegisterPlayerCompanionActions() {
  RegisterNpcAction(512, &ActionOfGetHeroMasterName);
  RegisterNpcAction(513, &ActionOfGetPlayHeroJob);
  RegisterNpcAction(332, &ActionOfHcall);
}

}  // namespace quarn
