// NPC and client-binding actions of the scripts: moving and renaming
// merchants, the player's own NPC effects, the stored NPC inputs and the
// bound client events.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/words/WordDict.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/actions/MapSummary.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace map_npcs {

// Runs script commands that change a merchant on some map, or what one player holds about
// merchants, inputs and bound events. Moving and renaming happen in two steps: the action checks
// its parameters on the calling thread, then SyncProcByEnvir passes a second function the same
// parameters, and that one looks the merchant up again before touching it. The effect commands
// work from strings copied out of the merchant list and keep their result in the player, so no
// merchant is altered. Nothing is reachable from a script until RegisterMapActions has run.
TEnvirnoment* NpcMap(const std::string& sName) { return ActionMap(sName); }

// The live merchant of that index on the map (its own thread).
TMerchant* MapMerchant(TEnvirnoment* e, std::int64_t nIdx) {
  TNpcManage* n = NpcManageOf(e);
  // The index arrives as 64 bits and is range-checked before it is narrowed; without that,
  // 4294967297 would be cut down to 1 and select another merchant.
  if (!n || nIdx < INT32_MIN || nIdx > INT32_MAX) return nullptr;
  // The cast gives null for an NPC that is not a merchant, so callers have a single null test for
  // absent, wrong kind, invalid and ghost.
  auto* m = dynamic_cast<TMerchant*>(n->FindMerchant(static_cast<std::int32_t>(nIdx)));
  return m && ValidCret(m) && !m->m_boGhost ? m : nullptr;
}

// A merchant of that index anywhere, as the merchant list shows it. The
// merchant belongs to its map's thread: only what is fixed when it is made
// is read, copied under the list's lock (a merchant leaves the list before
// it is freed).
struct TMerchantView {
  std::string sUserID;
  std::string sEffect;
};
std::optional<TMerchantView> AnyMerchant(std::int32_t nIdx) {
  std::optional<TMerchantView> out;
  TEngineRegistries* r = MonsterRegistries();
  if (!r) return out;
  // The callback runs inside WithMerchantList and hands out copied strings instead of the pointer,
  // so the result can still be used after the call ends.
  r->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    for (IEngineMerchant* e : list) {
      if (!e || e->MerchantIdx() != nIdx) continue;
      auto* m = dynamic_cast<TMerchant*>(e);
      if (m && ValidCret(m)) out = TMerchantView{m->m_sUserID, m->m_sEffect};
      // The search ends at the first entry with this index, even if that entry is no valid
      // merchant; the result is then empty.
      return;
    }
  });
  return out;
}

void MoveNpcOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  // Map and merchant are resolved again from the parameters, since either may have gone between
  // the request and this call. The narrowing casts rely on the range check in ActionOfMoveNpc.
  if (TMerchant* m = MapMerchant(NpcMap(a.sParam1), a.nParam2))
    m->SpaceMoveNpc(a.sParam3, static_cast<std::int32_t>(a.nParam4), static_cast<std::int32_t>(a.nParam5), 1);
}

void ActionOfMoveNpc(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  // Parameter 1 names the map the merchant stands on now, parameter 3 the map it goes to. A zero
  // in parameter 2, 4 or 5 counts as missing, so merchant index 0 cannot be moved by this command.
  if (a.sParam1.empty() || a.sParam3.empty() || a.nParam2 == 0 || a.nParam4 == 0 || a.nParam5 == 0) return;
  // Keeps the casts to 32 bits in MoveNpcOnThread lossless.
  if (a.nParam4 < INT32_MIN || a.nParam4 > INT32_MAX || a.nParam5 < INT32_MIN || a.nParam5 > INT32_MAX) return;
  TEnvirnoment* e = NpcMap(a.sParam1);
  if (!e) return;
  // The merchant is moved by the thread that runs its map.
  SyncProcByEnvir(npc, e, player, a, &MoveNpcOnThread);
}

void ChangeNpcNameOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (TMerchant* m = MapMerchant(NpcMap(a.sParam1), a.nParam2)) {
    // The name is stored before RefShowName runs, so the refresh has the new one to work from.
    m->m_sShowName = a.sParam3;
    m->RefShowName();
  }
}

void ActionOfChangeNpcName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  std::shared_ptr<const TWordList> words = GetWordList();
  // A listed name is refused silently. With no word list loaded the name is not checked. The
  // shared pointer keeps the list alive during the lookup.
  if (words && words->WordExists(a.sParam3)) return;
  TEnvirnoment* e = NpcMap(a.sParam1);
  if (!e) return;
  SyncProcByEnvir(npc, e, player, a, &ChangeNpcNameOnThread);
}

void ActionOfGetNpcEffect(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  // The default of -1 turns text that is no number into the script error below; a merchant index
  // starts at 0.
  const std::int32_t idx = Str_ToInt(a.sParam1, -1);
  if (idx < 0) {
    MapActionError(npc, player, a, "GETNPCEFFECT");
    return;
  }
  const std::optional<TMerchantView> m = AnyMerchant(idx);
  TPlayObject* p = DispatchPlayOf(player);
  if (!m || !p) return;
  auto own = p->m_NpcEffects.find(idx);
  // The player's own effect wins over the merchant's. With an own entry of 5 for this index and a
  // merchant effect text of "3" the script gets 5; without the entry it gets 3, and text that is
  // no number gives 0.
  const std::int32_t effect = own != p->m_NpcEffects.end() ? own->second : Str_ToInt(m->sEffect, 0);
  SetActionVar(player, a.sParam2, std::to_string(effect));
}

// Tries the text as a script variable first and as a plain number second. When neither works the
// result is -1, which ActionOfSetNpcEffect treats as an error for the index and the effect.
std::int32_t NumberOrVar(IScriptPlayer* player, const std::string& s) {
  std::int32_t v = 0;
  if (ConditionOfGetValValue(player, s, v)) return v;
  return Str_ToInt(s, -1);
}

void ActionOfSetNpcEffect(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  const std::int32_t idx = NumberOrVar(player, a.sParam1);
  const std::int32_t effect = NumberOrVar(player, a.sParam2);
  const std::int32_t x = NumberOrVar(player, a.sParam3);
  const std::int32_t y = NumberOrVar(player, a.sParam4);
  if (idx < 0 || effect < 0) {
    MapActionError(npc, player, a, "SETNPCEFFECT");
    return;
  }
  const std::optional<TMerchantView> m = AnyMerchant(idx);
  TPlayObject* p = DispatchPlayOf(player);
  if (!m || !p) return;
  // Stored per player and merchant index, replacing an earlier value; ActionOfGetNpcEffect reads
  // it back from here. The client is told about the merchant by its user ID as well as its index.
  p->m_NpcEffects[idx] = effect;
  p->SendDefMessage(SM_SETNPCEFFECT, idx, effect, x, y, m->sUserID);
}

void ActionOfClearNpcInputX(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  // The range is checked on the signed value, because a negative number cast to size_t would
  // become a huge index.
  if (!p || a.nParam1 < 0 || a.nParam1 >= static_cast<std::int64_t>(TPlayObject::kNpcInputCount)) return;
  p->m_NpcInput[static_cast<std::size_t>(a.nParam1)].clear();
}

void ActionOfBindEvent(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const std::string key = std::to_string(a.nParam1);
  // Only the value 1 binds, overwriting an earlier binding of the same key. Any other value
  // removes it, and erasing a key that was not bound does no harm. The client is told in both
  // cases.
  if (a.nParam2 == 1)
    p->m_FrontBindEvent[key] = a.sParam3;
  else
    p->m_FrontBindEvent.erase(key);
  p->SendDefMessage(SM_FRONTBINDEVENT, a.nParam1, a.nParam2, 0, 0, "");
}

}  // namespace map_npcs

void RegisterMapNpcActions() {
  using namespace map_npcs;
  RegisterNpcAction(171, &ActionOfMoveNpc);
  RegisterNpcAction(885, &ActionOfChangeNpcName);
  RegisterNpcAction(935, &ActionOfGetNpcEffect);
  RegisterNpcAction(531, &ActionOfSetNpcEffect);
  RegisterNpcAction(783, &ActionOfClearNpcInputX);
  RegisterNpcAction(449, &ActionOfBindEvent);
}

// The last call installs the observer that publishes map summaries after map runs; without it,
// reads from other threads would find only what was published by hand.
void RegisterMapActions() {
  RegisterMapModeActions();
  RegisterMapGateActions();
  RegisterMapMonsterActions();
  RegisterMapNpcActions();
  InstallMapSummaries();
}

}  // namespace quarn
