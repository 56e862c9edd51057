// Player and map timers of the NPC scripts. The dispatcher hands the
// player timers to the player's thread and the map timers to the thread of
// the map they name; the player's and the map's runs fire the labels.
#include <climits>
#include <cstdint>

#include "foundation/Clock.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The timer actions read the 32-bit values of their parameters.
std::int32_t UiTimerInt(std::int64_t v) { return static_cast<std::int32_t>(v); }
// The longest period whose milliseconds fit the timer's 32 bits.
constexpr std::int32_t kUiTimerMaxSeconds = static_cast<std::int32_t>(UINT32_MAX / 1000u);
// A negative or too long period would wrap into another one (2^31 seconds
// into 0 ms, a timer firing on every tick): the line is refused.
bool UiTimerPeriodOk(std::int64_t seconds) {
  const std::int32_t s = UiTimerInt(seconds);
  return s >= 0 && s <= kUiTimerMaxSeconds;
}
std::uint32_t UiTimerPeriodMs(std::int64_t seconds) {
  return static_cast<std::uint32_t>(UiTimerInt(seconds)) * 1000u;
}

// An existing timer of the number restarts with the new period and count.
void ActionOfSetOnTimer(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  if (!UiTimerPeriodOk(a.nParam2)) {
    ScriptActionError(npc, player, "", a, "SETONTIMER");
    return;
  }
  const std::int32_t id = UiTimerInt(a.nParam1);
  p->SetOnTimer(id, UiTimerPeriodMs(a.nParam2), UiTimerInt(a.nParam3));
  for (TNpcTimer& t : p->m_ArrTimer)
    if (t.btID == id) t.boKFRun = UiTimerInt(a.nParam4) == 1;
}

void ActionOfSetOffTimer(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player)) p->SetOffTimer(UiTimerInt(a.nParam1));
}

void ActionOfSetEnvirOnTimer(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TEnvirnoment* e = ActionMap(a.sParam1);
  if (!e) return;
  if (!UiTimerPeriodOk(a.nParam3)) {
    ScriptActionError(npc, player, "", a, "SETENVIRONTIMER");
    return;
  }
  TNpcTimer t;
  t.btID = UiTimerInt(a.nParam2);
  t.nStartTime = GetTickCount64();
  t.nRunTick = UiTimerPeriodMs(a.nParam3);
  t.sLable = a.sParam4;
  e->SetMapTimer(t);
}

void ActionOfSetEnvirOffTimer(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (TEnvirnoment* e = ActionMap(a.sParam1)) e->DelMapTimer(UiTimerInt(a.nParam2));
}

}  // namespace

void RegisterUiTimerActions() {
  RegisterNpcAction(88, &ActionOfSetOnTimer);
  RegisterNpcAction(311, &ActionOfSetOffTimer);
  RegisterNpcAction(746, &ActionOfSetEnvirOnTimer);
  RegisterNpcAction(747, &ActionOfSetEnvirOffTimer);
}

}  // namespace quarn
