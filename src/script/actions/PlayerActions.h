#pragma once
// The player and companion actions of the NPC scripts, one file per
// family: experience, level, HP and MP, revival and rebirth
// (PlayerExpLevel), timed abilities, status modes and combat modifiers
// (PlayerModes), name, looks and rights (PlayerNameLooks), currencies
// (PlayerCurrency), titles (PlayerTitles), skills, slaves, heroes, pets
// (PlayerPets), dummy players and offline play (PlayerDummies).
// RegisterPlayerActions enters them in the dispatch table (start-up,
// WireScriptParts).
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TBaseObject;
class TNormNpc;
class TPlayObject;
struct TNpcActionCtx;

void RegisterPlayerActions();
void RegisterPlayerExpLevelActions();
void RegisterPlayerModeActions();
void RegisterPlayerNameLookActions();
void RegisterPlayerCurrencyActions();
void RegisterPlayerSlaveActions();
void RegisterPlayerCompanionActions();
void RegisterPlayerSkillActions();
void RegisterPlayerTitleActions();
void RegisterPlayerPetActions();
void RegisterPlayerDummyActions();

// The companions the actions find by name (installed by the start-up).
struct TPlayerActionWorld {
  // The online hero of that name, or nullptr.
  std::function<TBaseObject*(const std::string&)> HeroByName;
};
void SetPlayerActionWorld(TPlayerActionWorld world);

// The character rename of the game database: old name, new name, user id;
// 0 on success, else the name check's code (the names bound as
// parameters). Installed by the game database's owner.
using TNameRename = std::function<std::uint8_t(const std::string& sOld, const std::string& sNew,
                                               const std::string& sUserID)>;
void SetScriptRename(TNameRename rename);
// The rename installed (empty when none); the Lua host uses it too.
TNameRename ScriptRename();
// What follows a successful rename of the character in the game database
// (CHANGEHUMNAME and the Lua host's changehumname): the guild's steps,
// the hero's master name, m_sNewCharName, "@ChangeHumNameOK" (which still
// sees the old name), then m_sCharName and the shown name.
void FinishHumRename(TPlayObject& p, const std::string& sNewName);
// The character rule of names, on GBK bytes: two-byte characters whole
// (a name may not end inside one), other bytes ASCII letters or digits.
bool CheckChrName(const std::string& gbk);

// ---- what the families share ------------------------------------------------------
// A number-or-variable read number first: the decimal value of s (default
// -1); when that is negative, the integer variable named s. False when no
// such variable exists.
bool PlayerNumOrVar(IScriptPlayer* player, const std::string& s, std::int64_t& out);
// Read variable first: the integer variable named s, else the decimal
// value of s with the default.
std::int64_t PlayerVarOrNum(IScriptPlayer* player, const std::string& s, std::int64_t def);
// The "_skill_upgrade_" report of a skill level change (PlayerSkills.cpp).
namespace skillactions {
void DiyMsgSkillLevel(IScriptPlayer* player, TPlayObject& p, std::int32_t id, std::int32_t before, std::int32_t after);
}  // namespace skillactions
// CHANGEEXP's "-" (the Lua host's changeexp too): takes the whole amount
// of experience away, level by level. A lost level leaves the new level's
// maximum experience and queues RM_WINEXP with wParam; level 1 stops at 0.
// The shown experience follows; a change reports the level (HasLevelUp).
void TakeExpByLevels(TPlayObject& p, std::int64_t amount, std::int64_t wParam);
// The creature a line acts on: its monster target when valid, else the
// target player's object (nullptr: neither).
TBaseObject* PlayerActCreature(TNpcActionCtx& ctx);

#define QUARN_PLAYER_ACTION(name) void name(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info)
// Experience, level, HP and MP.
QUARN_PLAYER_ACTION(ActionOfChangeExp);
QUARN_PLAYER_ACTION(ActionOfChangeLevel);
QUARN_PLAYER_ACTION(ActionOfRealive);
QUARN_PLAYER_ACTION(ActionOfReNewLevel);
QUARN_PLAYER_ACTION(ActionOfReNewLevelEX);
QUARN_PLAYER_ACTION(ActionOfRestReNewLevel);
QUARN_PLAYER_ACTION(ActionOfRestBonusPoint);
QUARN_PLAYER_ACTION(ActionOfUseBonusPoint);
QUARN_PLAYER_ACTION(ActionOfUseUpgPoint);
QUARN_PLAYER_ACTION(ActionOfRecalcAbilitys);
// On a creature (monster target or player).
void ActionOfHumanHP(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info);
void ActionOfHumanMP(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info);
void ActionOfChangeModeEx(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info);
// Timed abilities, modes and combat modifiers.
QUARN_PLAYER_ACTION(ActionOfChangeHumAbility);
QUARN_PLAYER_ACTION(ActionOfChangeHumAbilityByID);
QUARN_PLAYER_ACTION(ActionOfGetAbilValue);
QUARN_PLAYER_ACTION(ActionOfObjectAbilityEx);
QUARN_PLAYER_ACTION(ActionOfChangeMode);
QUARN_PLAYER_ACTION(ActionOfChangeAttackMode);
QUARN_PLAYER_ACTION(ActionOfPowerRate);
QUARN_PLAYER_ACTION(ActionOfChangeDamageValue);
QUARN_PLAYER_ACTION(ActionOfChangeSpeed);
QUARN_PLAYER_ACTION(ActionOfChangeSpeedEx);
QUARN_PLAYER_ACTION(ActionOfChangeWuxin);
QUARN_PLAYER_ACTION(ActionOfGetAllBuffID);
// Name, looks and rights.
QUARN_PLAYER_ACTION(ActionOfChangeHumName);
QUARN_PLAYER_ACTION(ActionOfChangeGender);
QUARN_PLAYER_ACTION(ActionOfChangeJob);
QUARN_PLAYER_ACTION(ActionOfChangeHairStyle);
QUARN_PLAYER_ACTION(ActionOfChangeHairColorStyle);
QUARN_PLAYER_ACTION(ActionOfChangeNameColor);
QUARN_PLAYER_ACTION(ActionOfChangePerMission);
QUARN_PLAYER_ACTION(ActionOfChangePkPoint);
QUARN_PLAYER_ACTION(ActionOfChangeStorage);
QUARN_PLAYER_ACTION(ActionOfClearWeChat);
QUARN_PLAYER_ACTION(ActionOfTakeTime);
// Currencies.
QUARN_PLAYER_ACTION(ActionOfGameMoney);
QUARN_PLAYER_ACTION(ActionOfChangeBindMoney);
QUARN_PLAYER_ACTION(ActionOfGetBindMoney);
// Slaves and sprites.
QUARN_PLAYER_ACTION(ActionOfChangeSlaveLevel);
QUARN_PLAYER_ACTION(ActionOfChangeSlaveNameColor);
QUARN_PLAYER_ACTION(ActionOfChangeSlaveAttackHumPowerRate);
QUARN_PLAYER_ACTION(ActionOfChangeBmz);
QUARN_PLAYER_ACTION(ActionOfChangeMobAbiliy);
QUARN_PLAYER_ACTION(ActionOfGetCallMob);
QUARN_PLAYER_ACTION(ActionOfGetSlaveInfo);
QUARN_PLAYER_ACTION(ActionOfKillCallMob);
QUARN_PLAYER_ACTION(ActionOfKillSlave);
QUARN_PLAYER_ACTION(ActionOfCustomMobAttack);
QUARN_PLAYER_ACTION(ActionOfCreateSprite);
QUARN_PLAYER_ACTION(ActionOfReleaseSprite);
// Heroes and remote labels.
QUARN_PLAYER_ACTION(ActionOfGetHeroMasterName);
QUARN_PLAYER_ACTION(ActionOfGetPlayHeroJob);
QUARN_PLAYER_ACTION(ActionOfHcall);
// Skills.
QUARN_PLAYER_ACTION(ActionOfClearSkill);
QUARN_PLAYER_ACTION(ActionOfDelSkill);
QUARN_PLAYER_ACTION(ActionOfDelNoJobSkill);
QUARN_PLAYER_ACTION(ActionOfGetMagicLevel);
QUARN_PLAYER_ACTION(ActionOfReleaseMagic);
QUARN_PLAYER_ACTION(ActionChangeTranPoint);
// Titles (through IScriptTitles, PlayerOwners.h).
QUARN_PLAYER_ACTION(ActionOfConferTitle);
QUARN_PLAYER_ACTION(ActionOfDepriveTitle);
// Pets (through IScriptPets).
QUARN_PLAYER_ACTION(ActionOfCreatePet);
QUARN_PLAYER_ACTION(ActionOfCreatePetByItem);
QUARN_PLAYER_ACTION(ActionOfDelPet);
QUARN_PLAYER_ACTION(ActionOfRecallPet);
QUARN_PLAYER_ACTION(ActionOfUnRecallPet);
QUARN_PLAYER_ACTION(ActionOfReAlivePet);
QUARN_PLAYER_ACTION(ActionOfPetTakeOn);
QUARN_PLAYER_ACTION(ActionOfPetTakeOff);
QUARN_PLAYER_ACTION(ActionOfGetPetBodyItem);
QUARN_PLAYER_ACTION(ActionOfPetState);
QUARN_PLAYER_ACTION(ActionOfPetLevel);
QUARN_PLAYER_ACTION(ActionOfPetExp);
QUARN_PLAYER_ACTION(ActionOfPetHP);
QUARN_PLAYER_ACTION(ActionOfPetMon);
QUARN_PLAYER_ACTION(ActionOfGetPetAttList);
QUARN_PLAYER_ACTION(ActionOfDelPetAttList);
QUARN_PLAYER_ACTION(ActionOfDelPetSkill);
QUARN_PLAYER_ACTION(ActionOfPetEggLevel);
// Dummy players and offline characters (through TScriptDummies).
QUARN_PLAYER_ACTION(ActionOfDummyLogon);
QUARN_PLAYER_ACTION(ActionOfDummyGoto);
QUARN_PLAYER_ACTION(ActionOfLoadDummyConfig);
QUARN_PLAYER_ACTION(ActionOfOffLinePlay);
QUARN_PLAYER_ACTION(ActionOfTDummy);
#undef QUARN_PLAYER_ACTION

// The currency id of a currency command's code (0: none).
std::int32_t PlayerCurrencyIdOf(std::int32_t code);

}  // namespace quarn
