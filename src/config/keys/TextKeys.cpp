// The texts shown to players, [String] of String.ini. Read once at start
// (after LoadConfig); only the line notice's prefix is saved, by the
// environment page.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// Binds each text shown to players, from attack modes and marriage to heroes, pets and weapons, to
// its key in kSecStrString. Every row is StartUpOnly, so the load at start fills these fields and
// a later reload leaves them as they are. TextKeys passes the rows to MakeKeyTable. A text edited
// in String.ini therefore shows only after the server has been started again. The single row with
// a Save is LineNoticePreFix.
constexpr TCfgKey kTextKeys[] = {
    Key<&G::g_sYouCanSendCyCyLaterMsg>(kSecStrString, "YouCanSendCyCyLaterMsg").StartUpOnly(),
    Key<&G::sAttackModeOfAll>(kSecStrString, "AttackModeOfAll").StartUpOnly(),
    Key<&G::sAttackModeOfPeaceful>(kSecStrString, "AttackModeOfPeaceful").StartUpOnly(),
    Key<&G::sAttackModeOfGroup>(kSecStrString, "AttackModeOfGroup").StartUpOnly(),
    Key<&G::sAttackModeOfGuild>(kSecStrString, "AttackModeOfGuild").StartUpOnly(),
    Key<&G::g_sDropItemHint>(kSecStrString, "DropItemHint").StartUpOnly(),
    Key<&G::g_sThrowItemHint>(kSecStrString, "ThrowItemHint").StartUpOnly(),
    Key<&G::sYouFoundNothing>(kSecStrString, "YouFoundNothing").StartUpOnly(),
    Key<&G::sAttackModeOfRedWhite>(kSecStrString, "AttackModeOfRedWhite").StartUpOnly(),
    Key<&G::sAttackModeOfCountry>(kSecStrString, "AttackModeOfCountry").StartUpOnly(),
    Key<&G::sAttackModeOfSlaughter>(kSecStrString, "AttackModeOfSlaughter").StartUpOnly(),
    Key<&G::sAttackModeOfDear>(kSecStrString, "AttackModeOfDear").StartUpOnly(),
    Key<&G::sAttackModeOfMaster>(kSecStrString, "AttackModeOfMaster").StartUpOnly(),
    Key<&G::sAttackModeOfGuildEX>(kSecStrString, "AttackModeOfGuildEX").StartUpOnly(),
    Key<&G::sAttackModeOfCAMPPK>(kSecStrString, "AttackModeOfCAMPPK").StartUpOnly(),
    Key<&G::sAttackModeOfSERVERPK>(kSecStrString, "AttackModeOfSERVERPK").StartUpOnly(),
    Key<&G::g_sStartMarryManMsg>(kSecStrString, "StartMarryManMsg").StartUpOnly(),
    Key<&G::g_sStartMarryWoManMsg>(kSecStrString, "StartMarryWoManMsg").StartUpOnly(),
    Key<&G::g_sStartMarryManAskQuestionMsg>(kSecStrString, "StartMarryManAskQuestionMsg").StartUpOnly(),
    Key<&G::g_sStartMarryWoManAskQuestionMsg>(kSecStrString, "StartMarryWoManAskQuestionMsg").StartUpOnly(),
    Key<&G::g_sMarryManAnswerQuestionMsg>(kSecStrString, "MarryManAnswerQuestionMsg").StartUpOnly(),
    Key<&G::g_sMarryManAskQuestionMsg>(kSecStrString, "MarryManAskQuestionMsg").StartUpOnly(),
    Key<&G::g_sMarryWoManAnswerQuestionMsg>(kSecStrString, "MarryWoManAnswerQuestionMsg").StartUpOnly(),
    Key<&G::g_sMarryWoManGetMarryMsg>(kSecStrString, "MarryWoManGetMarryMsg").StartUpOnly(),
    Key<&G::g_sMarryWoManDenyMsg>(kSecStrString, "MarryWoManDenyMsg").StartUpOnly(),
    Key<&G::g_sMarryWoManCancelMsg>(kSecStrString, "MarryWoManCancelMsg").StartUpOnly(),
    Key<&G::g_sfUnMarryManLoginMsg>(kSecStrString, "ForceUnMarryManLoginMsg").StartUpOnly(),
    Key<&G::g_sfUnMarryWoManLoginMsg>(kSecStrString, "ForceUnMarryWoManLoginMsg").StartUpOnly(),
    Key<&G::g_sManLoginDearOnlineSelfMsg>(kSecStrString, "ManLoginDearOnlineSelfMsg").StartUpOnly(),
    Key<&G::g_sManLoginDearOnlineDearMsg>(kSecStrString, "ManLoginDearOnlineDearMsg").StartUpOnly(),
    Key<&G::g_sWoManLoginDearOnlineSelfMsg>(kSecStrString, "WoManLoginDearOnlineSelfMsg").StartUpOnly(),
    Key<&G::g_sWoManLoginDearOnlineDearMsg>(kSecStrString, "WoManLoginDearOnlineDearMsg").StartUpOnly(),
    Key<&G::g_sManLoginDearNotOnlineMsg>(kSecStrString, "ManLoginDearNotOnlineMsg").StartUpOnly(),
    Key<&G::g_sWoManLoginDearNotOnlineMsg>(kSecStrString, "WoManLoginDearNotOnlineMsg").StartUpOnly(),
    Key<&G::g_sManLongOutDearOnlineMsg>(kSecStrString, "ManLongOutDearOnlineMsg").StartUpOnly(),
    Key<&G::g_sWoManLongOutDearOnlineMsg>(kSecStrString, "WoManLongOutDearOnlineMsg").StartUpOnly(),
    Key<&G::g_sYouAreNotMarryedMsg>(kSecStrString, "YouAreNotMarryedMsg").StartUpOnly(),
    Key<&G::g_sYourWifeNotOnlineMsg>(kSecStrString, "YourWifeNotOnlineMsg").StartUpOnly(),
    Key<&G::g_sYourHusbandNotOnlineMsg>(kSecStrString, "YourHusbandNotOnlineMsg").StartUpOnly(),
    Key<&G::g_sYourWifeNowLocateMsg>(kSecStrString, "YourWifeNowLocateMsg").StartUpOnly(),
    Key<&G::g_sYourHusbandSearchLocateMsg>(kSecStrString, "YourHusbandSearchLocateMsg").StartUpOnly(),
    Key<&G::g_sYourHusbandNowLocateMsg>(kSecStrString, "YourHusbandNowLocateMsg").StartUpOnly(),
    Key<&G::g_sYourWifeSearchLocateMsg>(kSecStrString, "YourWifeSearchLocateMsg").StartUpOnly(),
    Key<&G::sLineNoticePreFix>(kSecStrString, "LineNoticePreFix").StartUpOnly()
        .Save(nEnvironmentSet, 60),  // between LineNoticeColor and ShowMakeItemMsg
    Key<&G::sStartHeroAttackModeHelp>(kSecStrString, "StartHeroAttackModeHelp").StartUpOnly(),
    Key<&G::sStartHeroModeHelp>(kSecStrString, "StartHeroModeHelp").StartUpOnly(),
    Key<&G::g_sNoMasterHeroName>(kSecStrString, "NoMasterHeroName").StartUpOnly(),
    Key<&G::sHeroSearchTag>(kSecStrString, "HeroSearchTag").StartUpOnly(),
    Key<&G::g_sRecallHeroLaterMsg>(kSecStrString, "RecallHeroLaterMsg").StartUpOnly(),
    Key<&G::g_sHeroDisConnectMsg>(kSecStrString, "HeroDisConnectMsg").StartUpOnly(),
    Key<&G::g_sPet_NoPet>(kSecStrString, "NoPet").StartUpOnly(),
    Key<&G::g_sPet_NewPet>(kSecStrString, "NewPet").StartUpOnly(),
    Key<&G::g_sPet_LostPet>(kSecStrString, "LostPet").StartUpOnly(),
    Key<&G::g_sPet_PetIsCall>(kSecStrString, "PetIsCall").StartUpOnly(),
    Key<&G::g_sPet_PetIsAlive>(kSecStrString, "PetIsAlive").StartUpOnly(),
    Key<&G::g_sPet_PetIsDead>(kSecStrString, "PetIsDead").StartUpOnly(),
    Key<&G::g_sPet_PetIsUnCall>(kSecStrString, "PetIsUnCall").StartUpOnly(),
    Key<&G::g_sPet_PetReAlive>(kSecStrString, "PetReAlive").StartUpOnly(),
    Key<&G::g_sPet_PetIsSleep>(kSecStrString, "PetIsSleep").StartUpOnly(),
    Key<&G::g_sPet_ItemDesc>(kSecStrString, "PetItemDesc").StartUpOnly(),
    Key<&G::g_sWeaponRepairSuccess>(kSecStrString, "WeaponRepairSuccess").StartUpOnly(),
    Key<&G::g_sWeaptonMakeLuck>(kSecStrString, "WeaptonMakeLuck").StartUpOnly(),
    Key<&G::g_sWeaptonNotMakeLuck>(kSecStrString, "WeaptonNotMakeLuck").StartUpOnly(),
    Key<&G::g_sTheWeaponIsCursed>(kSecStrString, "TheWeaponIsCursed").StartUpOnly(),
    Key<&G::g_sWeaptonMakeQD>(kSecStrString, "WeaptonMakeQD").StartUpOnly(),
    Key<&G::g_sTheWeaponDecQD>(kSecStrString, "TheWeaponDecQD").StartUpOnly(),
};

}  // namespace

// The key cannot be worked out from the field name by one rule, so look it up in the row before
// searching String.ini. Many keys drop the g_s prefix, as DropItemHint does, but
// g_sfUnMarryManLoginMsg is stored as ForceUnMarryManLoginMsg. The pet texts drop g_sPet_ as well,
// giving NoPet, while g_sPet_ItemDesc becomes PetItemDesc. A new text needs both a string field in
// TGameConfig and a row here, with StartUpOnly if it is to load like the rest; without the row,
// this table never fills the field.
TCfgKeyTable TextKeys() { return MakeKeyTable("texts", kTextKeys); }

}  // namespace quarn::cfgkeys
