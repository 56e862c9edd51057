// The player's side of an NPC action handed to its thread (30007).
#include <memory>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

void RunPlayerNpcScript(IWorldPlayer* player, std::int64_t nParam2, std::int64_t nParam3) {
  // Both records are owned from here on, so they are freed even if one is null, proc is unset or
  // proc throws.
  std::unique_ptr<TQuestActionInfo> action(reinterpret_cast<TQuestActionInfo*>(nParam2));
  std::unique_ptr<TNpcScriptCall> call(reinterpret_cast<TNpcScriptCall*>(nParam3));
  if (action && call && call->proc) call->proc(player, *action);
}

void RegisterNpcScriptMsgFreer() {
  // For a queued message that never reaches RunPlayerNpcScript; only one of the two may free the
  // records.
  SetQueuedParamFreer(RM_THR_NPCSCRIPT, [](TSendMessage& msg) {
    delete reinterpret_cast<TQuestActionInfo*>(msg.nParam2);
    delete reinterpret_cast<TNpcScriptCall*>(msg.nParam3);
    // Zeroed so a repeated call deletes null, which does nothing.
    msg.nParam2 = msg.nParam3 = 0;
  });
}

}  // namespace quarn
