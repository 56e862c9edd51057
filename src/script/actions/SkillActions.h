#pragma once
// The skill, health and points, and player state actions of the NPC
// scripts (script/actions, files starting Skill, Health and State), and
// the doors to what they reach beyond the world thread: the user engine's
// kick, the cross-server resend of a skill and the outside messenger
// binding request. A door left empty logs once that its subsystem is not
// present.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TPlayObject;
struct TNpcActionCtx;
struct TSaveUserMagic;

struct TStateActionWorld {
  // TUserEngine::KickPlayObjectEx (user id, kick type).
  std::function<void(const std::string&, int)> KickPlayObjectEx;
  // The learnt skill of a player away on the cross server goes there.
  std::function<void(TPlayObject&, const TSaveUserMagic&)> SendMagicTrain;
  // The one-shot messenger binding request (its JSON body).
  std::function<void(const std::string&)> BindWeChat;
  // The operator's verification address for the binding request.
  std::function<std::string()> SdkVerifyURL;
};
void SetStateActionWorld(TStateActionWorld world);
TStateActionWorld StateActionWorld();

// Skills (SkillActions.cpp).
void ActionOfAddSkill(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSkillLevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSetMagicPower(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSETMAGICSKILLEFFT(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSETSKILLDECCD(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfGETSKILLCSCD(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfGETSKILLDQCD(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActtionOfSkillRestCD(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSETATTACKEFFTYPE(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
// SETSKILLDECCD's change and notices without a script line (benchmarks):
// publishes the new cool-down and notes the change for the players' runs,
// where learners tell their clients. False when nothing changed.
bool ChangeSkillCD(const std::string& sSkill, char op, std::int64_t nSeconds);
// SKILLRESTCD's reset without a script line (the Lua host's skillrestcd
// too): the last use of skill id moves back by nTime (milliseconds when
// bMilliseconds, else seconds; 0: the player's whole cool-down of the
// skill) and the client is told. A skill without its own timer moves the
// warrior timers: only those of this skill when bOwnWarriorTimer, else all.
void ResetSkillCoolDown(TPlayObject& p, std::int32_t id, std::int64_t nTime, bool bMilliseconds,
                        bool bOwnWarriorTimer);

// Health, points and currencies (HealthActions.cpp). The four HP / MP
// forms take the line's monster target first.
void RunAddHpPerLine(TNpcActionCtx& ctx, TQuestActionInfo& info);
void RunAddMpPerLine(TNpcActionCtx& ctx, TQuestActionInfo& info);
void RunHumanHPExLine(TNpcActionCtx& ctx, TQuestActionInfo& info);
void RunHumanMPExLine(TNpcActionCtx& ctx, TQuestActionInfo& info);
void ActionOfSetSuckDamage(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSetMaxSuckDamage(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfBonusPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfMoney(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfAutoGetExp(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionofSetAddNewAbil(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfCleanUpgPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfDetoxifcation(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);

// Player state (StateActions.cpp).
void ActionOfSetHumAttackMode(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSetHumBagSize(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSTOPAUTOATTACK(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfAUTOPICKITEMBYBTN(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfStopPickUpItems(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSetSpriteMode(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSETPICKITEMTOBAG(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfsetSpriteUnpickItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfNoRun(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfSetlocklevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfLogOut(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfForceKick(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActtionOfAntiRobot(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfBindWeChat(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
void ActionOfRefreshRank(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);
// The binding request's JSON body for a player and a request type.
std::string BindWeChatJson(TPlayObject& p, std::int64_t nType);
// Fires "@beforeAntiRobot" and, unless it stops, sends one configured
// question with its answers in a random order (SM_ANTIROBOT); the right
// answer's position (1..4) and the question are kept on the player.
void SendAntiRobotQuestion(TPlayObject& p);
// Splits a filter text as the platform's delimited text does: "|" and
// blanks separate, double quotes group.
std::vector<std::string> SplitDelimitedText(const std::string& s, char delimiter);

// The 38 actions join the dispatch table (start-up).
void RegisterSkillHealthStateActions();

}  // namespace quarn
