#pragma once
// Script variables by name for the player of a run: the readers of the
// comparison conditions and the handlers, the result writer of actions
// (SetScriptVarRet) and MOV / MOVEX. Names become numbers by GetValNameNo;
// the number decides the kind and the store (the player's variables or the
// server-wide values).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;

enum class TVarKind : std::uint8_t { None, PlayerInt, ServerInt, PlayerText, ServerText };
TVarKind VarKindOf(int nNo);
inline bool IsIntVarKind(TVarKind k) { return k == TVarKind::PlayerInt || k == TVarKind::ServerInt; }
inline bool IsTextVarKind(TVarKind k) { return k == TVarKind::PlayerText || k == TVarKind::ServerText; }

// ConditionOfGetValValue: an integer variable's value (the 32-bit form
// keeps the low bits), or a text variable's text; false for an empty name,
// no variable or a variable of the other kind (the output is then left).
bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::uint64_t& nValue);
bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::int64_t& nValue);
bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::int32_t& nValue);
bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::string& sValue);

// GetValValue: any variable as a 64-bit integer (a text one read as a
// 32-bit decimal number, -1 when it is none); nValue 0 and false for no
// variable.
bool GetValValue(IScriptPlayer* player, const std::string& sValName, std::int64_t& nValue);

// The data type CheckVarNameNo picks for a comparison line (0..6, -1).
int VarCompareType(const TQuestConditionInfo& info);
// CheckVarNameNo: the operands of EQUAL, LARGE and SMALL (both -1 first).
bool CheckVarNameNo(IScriptPlayer* player, const TQuestConditionInfo& info, std::int64_t& left, std::int64_t& right);

// SetScriptVarRet: nRet into a player integer, sRet into a player text;
// numbers of 0 and below (P0, P00) and server variables take nothing.
void SetScriptVarRet(IScriptPlayer* player, const std::string& sVarName, std::int64_t nRet, const std::string& sRet);

// GetValNameValue: kind 1 with an integer variable's value, kind 0 with a
// text variable's text; false (number and kind -1) for no variable.
bool GetValNameValue(IScriptPlayer* player, const std::string& sName, std::string& sValue, std::int64_t& nValue,
                     int& nKind);
// SetValNameValue: kind 0 the text into a text variable, 1 the number into
// an integer variable, 3 whichever the name is; anything else false.
bool SetValNameValue(IScriptPlayer* player, const std::string& sName, const std::string& sValue,
                     std::int64_t nValue, int nKind);

// ClearPlayerVar: the player's saved variables of those names set empty
// (an integer-typed one becomes "0"); names it does not have change nothing.
// With an empty list every saved variable of the player is reset and saved.
void ClearPlayerVar(IScriptPlayer* player, const std::vector<std::string>& sVarList);
// ClearTemp: the named variables of every player in the cache of players'
// variables (g_AllPlayerVarTemp) reset: integer ones to "0", the others
// empty; nothing is saved.
void ClearTemp(const std::vector<std::string>& sVarList);

// MOV (61) and MOVEX (336); every failure is reported as "MOV".
void MovData(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);

// A variable's number (GetValNameNo; G000 to G099 are none), -1 for none.
int ScriptVarNo(const std::string& name);
// The value of variable n of its kind: false for a number of the other
// kind or of no range.
bool ScriptVarReadInt(IScriptPlayer* player, int n, const std::string& name, std::int64_t& out);
bool ScriptVarReadText(IScriptPlayer* player, int n, const std::string& name, std::string& out);
// Writes variable n of its kind; false for a number of the other kind.
bool ScriptVarWriteInt(IScriptPlayer* player, int n, const std::string& name, std::int64_t value);
bool ScriptVarWriteText(IScriptPlayer* player, int n, const std::string& name, const std::string& value);

// StrToIntDef of a 32-bit decimal text.
std::int64_t StrToInt32Def(const std::string& s, std::int64_t def);

inline constexpr std::int32_t kCmdMov = 61;
inline constexpr std::int32_t kCmdMovEx = 336;

}  // namespace quarn
