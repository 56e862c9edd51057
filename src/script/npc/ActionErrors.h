#pragma once
// The two script-log lines through which every condition and action
// reports an unusable parameter. Each ends with the script file and line
// the command was compiled from (0 when unknown).
#include <string>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;

// "[脚本错误] <sErrMsg> 脚本命令:<sCmd> NPC名称:... 参数1..6".
void ScriptActionError(TNormNpc& npc, IScriptPlayer* player, const std::string& sErrMsg,
                       const TQuestActionInfo& info, const std::string& sCmd);
// "[脚本参数不正确] Cmd:<sCmd> NPC名称:... 参数1..5".
void ScriptConditionError(TNormNpc& npc, IScriptPlayer* player, const TQuestConditionInfo& info,
                          const std::string& sCmd);

}  // namespace quarn
