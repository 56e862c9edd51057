#pragma once
// The commands the evaluator and the dispatcher carry out themselves: the
// register, flag, variable and list actions, the variable arithmetic, the
// name-list routines, EXEACTION and the quest-flag and level tests.
#include <cstdint>
#include <string>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TBaseObject;
class TNormNpc;
struct TItemSrcRec;

// Registration (InstallNpcCommands).
void RegisterInlineActions();
void RegisterVarArithmetic();
void RegisterInlineConditions();
void RegisterThrowItemAction();  // SETTHROWITEMLY, THROWITEM (ThrowItem.cpp)
// THROWITEM map x y range item "count|seconds" withName noProtect who: the
// items go to the map's world thread (message 1024), never placed here.
// With the origin record of the run (its Time not 0) the items carry it,
// else the system's "系统给与".
void ActionOfThrowItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info,
                       const TItemSrcRec& origin);
// SETTHROWITEMLY type map dropper player date time: fills the run's origin
// record, which the later GIVE and THROWITEM lines of the run stamp on
// their items. An unknown map leaves the record as it was.
void ActionOfSetThrowItemLy(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info,
                            TItemSrcRec& origin);

// INC, DEC, MOD, DIV, MUL and PERCENT on the target player's or the
// server's variables.
void IncEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void DecEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void MODInteger(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void DivInteger(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void MulInteger(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void PercnetInteger(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);

// The integer operators of MOD, DIV and MUL: a divisor of 0 gives 0; the
// smallest value by -1 gives itself (DIV) and 0 (MOD); MUL wraps.
std::int64_t ScriptMod(std::int64_t a, std::int64_t b);
std::int64_t ScriptDiv(std::int64_t a, std::int64_t b);
std::int64_t ScriptMul(std::int64_t a, std::int64_t b);
// a / b * 100 rounded to the nearest integer, halves to the even one;
// 0 for b of 0.
std::int64_t ScriptPercent(std::int64_t a, std::int64_t b);

// One entry added to / removed from a name-list file of the NPC's folder;
// false when the name is refused (the caller reports it).
bool AddList(TNormNpc& npc, const std::string& sHumName, const std::string& sListFileName);
bool DelList(TNormNpc& npc, const std::string& sHumName, const std::string& sListFileName);
// The file name of a list under the environment folder: the NPC's folder,
// then the given name.
std::string NpcListFileName(const TNormNpc& npc, const std::string& sListFileName);

// EXEACTION's sub-commands on the player's experience, level, life and
// connection.
void ExeAction(TNormNpc& npc, IScriptPlayer* player, const std::string& sParam1, const std::string& sParam2,
               const std::string& sParam3, std::int64_t nParam1, std::int64_t nParam2, std::int64_t nParam3);

// The leading part of a text whose GBK form has at most `count` bytes,
// never cutting a character.
std::string LeftGbkBytes(const std::string& text, std::int64_t count);
// The text less the characters whose GBK bytes start at 1-based byte
// positions pos .. pos+count-1; a position outside the text changes nothing.
std::string DeleteGbkBytes(const std::string& text, std::int64_t pos, std::int64_t count);

}  // namespace quarn
