// The task panel actions and the monster gathering point.
#include <string>
#include <vector>

#include "foundation/globals/ProcessGlobals.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// Both ends are included, so 2 to 10 gives nine texts. Empty parameters are not skipped, so a
// text's place in the list still tells its parameter number.
std::vector<std::string> UiTaskTexts(const TQuestActionInfo& a, int first, int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back(a.Param(n));
  return out;
}

// The two task actions share these kinds: 609 and 785 both give 1. An unlisted code falls through
// to 3 without an error.
std::int32_t UiTaskKind(std::int32_t code) {
  switch (code) {
    case 608: case 784: return 0;
    case 609: case 785: return 1;
    case 610: case 786: return 2;
    default: return 3;  // 611
  }
}

void ActionOfNewTask(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player))
    p->SendNewTaskInfo(static_cast<std::int32_t>(a.nParam1), UiTaskKind(a.nCMDCode), UiTaskTexts(a, 2, 10));
}

// Sends the same parameters as ActionOfNewTask, but as two lists: five texts from 2 to 6, then
// four from 7 to 10.
void ActionOfNewTaskEx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(player))
    p->SendNewTaskInfoEX(static_cast<std::int32_t>(a.nParam1), UiTaskKind(a.nCMDCode), UiTaskTexts(a, 2, 6),
                         UiTaskTexts(a, 7, 10));
}

// The point is set as one record, so readers never see half of it.
void ActionOfMission(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  // A coordinate of 0 is refused too, and a refused line leaves the current target as it was. The
  // player serves only the error report.
  if (a.sParam1.empty() || a.nParam2 <= 0 || a.nParam3 <= 0) {
    ScriptActionError(npc, player, "", a, "MISSION");
    return;
  }
  TMissionTarget m;
  m.boMission = true;
  m.sMissionMap = a.sParam1;
  m.nMissionX = static_cast<std::int32_t>(a.nParam2);
  m.nMissionY = static_cast<std::int32_t>(a.nParam3);
  SetMission(std::move(m));
}

}  // namespace

void RegisterUiTaskActions() {
  // One handler serves several codes and tells them apart by nCMDCode, so a code added here needs
  // its case in UiTaskKind.
  for (std::int32_t code : {608, 609, 610, 611}) RegisterNpcAction(code, &ActionOfNewTask);
  for (std::int32_t code : {784, 785, 786}) RegisterNpcAction(code, &ActionOfNewTaskEx);
  RegisterNpcAction(262, &ActionOfMission);
}

}  // namespace quarn
