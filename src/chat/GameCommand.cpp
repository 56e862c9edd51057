// The command table's snapshot and its key table.
#include <mutex>

#include "chat/GameCommand.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

std::mutex g_GameCommandMu;
std::shared_ptr<const TGameCommand>& GameCommandSlot() {
  static std::shared_ptr<const TGameCommand> slot = std::make_shared<const TGameCommand>();
  return slot;
}

const TGameCmdKeys kGameCmdKeys[kGameCommandCount] = {
    {&TGameCommand::DATA, "DATA", "Date", false, "Date", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::PRVMSG, "PRVMSG", "PrvMsg", false, "PrvMsg", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ALLOWMSG, "ALLOWMSG", "AllowMsg", false, "AllowMsg", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::LETSHOUT, "LETSHOUT", "LetShout", false, "LetShout", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::LETTRADE, "LETTRADE", "LetTrade", false, "LetTrade", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::LETGUILD, "LETGUILD", "LetGuild", false, "LetGuild", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ENDGUILD, "ENDGUILD", "EndGuild", false, "EndGuild", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::BANGUILDCHAT, "BANGUILDCHAT", "BanGuildChat", false, "BanGuildChat", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::AUTHALLY, "AUTHALLY", "AuthAlly", false, "AuthAlly", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::AUTH, "AUTH", "Auth", false, "Auth", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::AUTHCANCEL, "AUTHCANCEL", "AuthCancel", false, "AuthCancel", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::DIARY, "DIARY", "ViewDiary", false, "ViewDiary", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::USERMOVE, "USERMOVE", "UserMove", false, "UserMove", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::SEARCHING, "SEARCHING", "Searching", false, "Searching", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ALLOWGROUPCALL, "ALLOWGROUPCALL", "AllowGroupCall", false, "AllowGroupCall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::GROUPRECALLL, "GROUPRECALLL", "GroupCall", false, "GroupCall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ALLOWGUILDRECALL, "ALLOWGUILDRECALL", "AllowGuildReCall", false, "AllowGuildReCall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::GUILDRECALLL, "GUILDRECALLL", "GuildReCall", false, "GuildReCall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::UNLOCKSTORAGE, "UNLOCKSTORAGE", "StorageUnLock", false, "StorageUnLock", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::UNLOCK, "UNLOCK", "PasswordUnLock", false, "PasswordUnLock", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::LOCK, "LOCK", "StorageLock", false, "StorageLock", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::PASSWORDLOCK, "PASSWORDLOCK", "PasswordLock", false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::SETPASSWORD, "SETPASSWORD", "StorageSetPassword", false, "StorageSetPassword", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::CHGPASSWORD, "CHGPASSWORD", "StorageChgPassword", false, "StorageChgPassword", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::CLRPASSWORD, "CLRPASSWORD", "StorageClearPassword", false, "StorageClearPassword", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::UNPASSWORD, "UNPASSWORD", "StorageUserClearPassword", false, "StorageUserClearPassword", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::MEMBERFUNCTION, "MEMBERFUNCTION", "MemberFunc", false, "MemberFunc", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::MEMBERFUNCTIONEX, "MEMBERFUNCTIONEX", "MemberFuncEx", false, "MemberFuncEx", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::DEAR, "DEAR", "Dear", false, "Dear", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ALLOWDEARRCALL, "ALLOWDEARRCALL", "AllowDearRecall", false, "AllowDearRecall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::DEARRECALL, "DEARRECALL", "DearRecall", false, "DearRecall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::MASTER, "MASTER", "Master", false, "Master", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ALLOWMASTERRECALL, "ALLOWMASTERRECALL", "AllowMasterRecall", false, "AllowMasterRecall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::MASTERECALL, "MASTERECALL", "MasterRecall", false, "MasterRecall", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::ATTACKMODE, "ATTACKMODE", "AttackMode", false, "AttackMode", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::REST, "REST", "Rest", false, "Rest", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::TAKEONHORSE, "TAKEONHORSE", "TakeOnHorse", false, "TakeOnHorse", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::TAKEOFHORSE, "TAKEOFHORSE", "TakeOffHorse", false, "TakeOffHorse", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::HUMANLOCAL, "HUMANLOCAL", "HumanLocal", false, "HumanLocal", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOVE, "MOVE", "Move", false, "MoveMin", "MoveMax", false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::POSITIONMOVE, "POSITIONMOVE", "PositionMove", false, "PositionMoveMin", "PositionMoveMax", false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::INFO, "INFO", "Info", false, "Info", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOBLEVEL, "MOBLEVEL", "MobLevel", false, "MobLevel", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOBCOUNT, "MOBCOUNT", "MobCount", false, "MobCount", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::HUMANCOUNT, "HUMANCOUNT", "HumanCount", false, "HumanCount", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MAP, "MAP", "Map", false, "Map", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::KICK, "KICK", "Kick", false, "Kick", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TING, "TING", "Ting", false, "Ting", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SUPERTING, "SUPERTING", "SuperTing", false, "SuperTing", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MAPMOVE, "MAPMOVE", "MapMove", false, "MapMove", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHUTUP, "SHUTUP", "Shutup", false, "Shutup", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RELEASESHUTUP, "RELEASESHUTUP", "ReleaseShutup", false, "ReleaseShutup", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHUTUPLIST, "SHUTUPLIST", "ShutupList", false, "ShutupList", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::GAMEMASTER, "GAMEMASTER", "GameMaster", false, "GameMaster", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::OBSERVER, "OBSERVER", "ObServer", false, "ObServer", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SUEPRMAN, "SUEPRMAN", "SuperMan", false, "SuperMan", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::LEVEL, "LEVEL", "Level", false, "Level", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::KORVATHWALLGOLD, "KORVATHWALLGOLD", "KorvathWallGold", false, "KorvathWallGold", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RECALL, "RECALL", "Recall", false, "Recall", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::REGOTO, "REGOTO", "ReGoto", false, "ReGoto", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWFLAG, "SHOWFLAG", "Flag", false, "Flag", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWOPEN, "SHOWOPEN", "ShowOpen", false, "ShowOpen", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWUNIT, "SHOWUNIT", "ShowUnit", false, "ShowUnit", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::ATTACK, "ATTACK", "Attack", false, "Attack", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOB, "MOB", "Mob", false, "Mob", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOBNPC, "MOBNPC", "MobNpc", false, "MobNpc", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::DELNPC, "DELNPC", "DelNpc", false, "DelNpc", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::NPCSCRIPT, "NPCSCRIPT", "NpcScript", false, "NpcScript", nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::RECALLMOB, "RECALLMOB", "RecallMob", false, "RecallMob", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::LUCKYPOINT, "LUCKYPOINT", "LuckPoint", false, "LuckPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::LOTTERYTICKET, "LOTTERYTICKET", "LotteryTicket", false, "LotteryTicket", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADGUILD, "RELOADGUILD", "ReloadGuild", false, "ReloadGuild", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADLINENOTICE, "RELOADLINENOTICE", "ReloadLineNotice", false, "ReloadLineNotice", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADNOTICE, "RELOADNOTICE", "ReloadNotice", false, "ReloadNotice", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADABUSE, "RELOADABUSE", "ReloadAbuse", false, "ReloadAbuse", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::BACKSTEP, "BACKSTEP", "BackStep", false, "BackStep", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::BALL, "BALL", "Ball", false, "Ball", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::FREEPENALTY, "FREEPENALTY", "FreePenalty", false, "FreePenalty", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::PKPOINT, "PKPOINT", "PkPoint", false, "PkPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::INCPKPOINT, "INCPKPOINT", "IncPkPoint", false, "IncPkPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGELUCK, "CHANGELUCK", "ChangeLuck", false, "ChangeLuck", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::HUNGER, "HUNGER", "Hunger", false, "Hunger", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::HAIR, "HAIR", "Hair", false, "Hair", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TRAINING, "TRAINING", "Training", false, "Training", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELETESKILL, "DELETESKILL", "DeleteSkill", false, "DeleteSkill", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEJOB, "CHANGEJOB", "ChangeJob", false, "ChangeJob", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEGENDER, "CHANGEGENDER", "ChangeGender", false, "ChangeGender", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::NAMECOLOR, "NAMECOLOR", "NameColor", false, "NameColor", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MISSION, "MISSION", "Mission", false, "Mission", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MOBPLACE, "MOBPLACE", "MobPlace", false, "MobPlace", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TRANSPARECY, "TRANSPARECY", "Transparecy", false, "Transparecy", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELETEITEM, "DELETEITEM", "DeleteItem", false, "DeleteItem", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::LEVEL0, "LEVEL0", "Level0", false, "Level0", nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::CLEARMISSION, "CLEARMISSION", "ClearMission", false, "ClearMission", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SETFLAG, "SETFLAG", "SetFlag", false, "SetFlag", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::SETOPEN, "SETOPEN", "SetOpen", false, "SetOpen", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::SETUNIT, "SETUNIT", "SetUnit", false, "SetUnit", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RECONNECTION, "RECONNECTION", "ReConnection", false, "ReConnection", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::DISABLEFILTER, "DISABLEFILTER", "DisableFilter", false, "DisableFilter", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::CHGUSERFULL, "CHGUSERFULL", "ChangeUserFull", false, "ChangeUserFull", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::CHGZENFASTSTEP, "CHGZENFASTSTEP", "ChangeZenFastStep", false, "ChangeZenFastStep", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::CONTESTPOINT, "CONTESTPOINT", "ContestPoint", false, "ContestPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::STARTCONTEST, "STARTCONTEST", "StartContest", false, "StartContest", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ENDCONTEST, "ENDCONTEST", "EndContest", false, "EndContest", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ANNOUNCEMENT, "ANNOUNCEMENT", "Announcement", false, "Announcement", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::OXQUIZROOM, "OXQUIZROOM", "OXQuizRoom", false, "OXQuizRoom", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::GSA, "GSA", "Gsa", false, "Gsa", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEITEMNAME, "CHANGEITEMNAME", "ChangeItemName", false, "ChangeItemName", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DISABLESENDMSG, "DISABLESENDMSG", "DisableSendMsg", false, "DisableSendMsg", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ENABLESENDMSG, "ENABLESENDMSG", "EnableSendMsg", false, "EnableSendMsg", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DISABLESENDMSGLIST, "DISABLESENDMSGLIST", "DisableSendMsgList", false, "DisableSendMsgList", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::KILL, "KILL", "Kill", false, "Kill", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MAKE, "MAKE", "Make", false, "MakeMin", "MakeMax", false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::MAKEBIND, "MAKEBIND", "MakeBind", false, "MakeBindMin", "MakeBindMax", false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SMAKE, "SMAKE", "SuperMake", false, "SuperMake", nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEMONEY, "CHANGEMONEY", "ChangeMoney", false, "ChangeMoney", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SETMISSID, "SETMISSID", "SetMissID", false, "SetMissID", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::BONUSPOINT, "BONUSPOINT", "BonusPoint", false, "BonusPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELBONUSPOINT, "DELBONUSPOINT", "DelBonuPoint", false, "DelBonuPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RESTBONUSPOINT, "RESTBONUSPOINT", "RestBonuPoint", false, "RestBonuPoint", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::FIREBURN, "FIREBURN", "FireBurn", false, "FireBurn", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::TESTFIRE, "TESTFIRE", "TestFire", true, "TestFire", nullptr, true, 2, TCmdSaveNote::kFull},
    {&TGameCommand::TESTSTATUS, "TESTSTATUS", "TestStatus", false, "TestStatus", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::TESTGOLDCHANGE, "TESTGOLDCHANGE", "TestGoldChange", false, "TestGoldChange", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::REFINEWEAPON, "REFINEWEAPON", "RefineWeapon", false, "RefineWeapon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADADMIN, "RELOADADMIN", "ReloadAdmin", false, "ReloadAdmin", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADNPC, "RELOADNPC", "ReloadNpc", false, "ReloadNpc", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMANAGE, "RELOADMANAGE", "ReloadManage", false, "ReloadManage", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADROBOTMANAGE, "RELOADROBOTMANAGE", "ReloadRobotManage", false, "ReloadRobotManage", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADROBOT, "RELOADROBOT", "ReloadRobot", false, "ReloadRobot", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMONITEMS, "RELOADMONITEMS", "ReloadMonitems", false, "ReloadMonitems", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADDIARY, "RELOADDIARY", "ReloadDiary", false, "ReloadDiary", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADITEMDB, "RELOADITEMDB", "ReloadItemDB", false, "ReloadItemDB", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMAGICDB, "RELOADMAGICDB", "ReloadMagicDB", false, "ReloadMagicDB", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMONSTERDB, "RELOADMONSTERDB", "ReloadMonsterDB", false, "ReloadMonsterDB", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMINMAP, "RELOADMINMAP", "ReloadMinMap", true, "ReloadMinMap", nullptr, true, 2, TCmdSaveNote::kFull},
    {&TGameCommand::REALIVE, "REALIVE", "ReAlive", false, "ReAlive", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADJUESTLEVEL, "ADJUESTLEVEL", "AdjuestTLevel", false, "AdjuestTLevel", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADJUESTEXP, "ADJUESTEXP", "AdjuestExp", false, "AdjuestExp", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADDGUILD, "ADDGUILD", "AddGuild", false, "AddGuild", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELGUILD, "DELGUILD", "DelGuild", false, "DelGuild", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEKORVATHLORD, "CHANGEKORVATHLORD", "ChangeKorvathLord", false, "ChangeKorvathLord", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::FORCEDWALLCONQUESTWAR, "FORCEDWALLCONQUESTWAR", "ForcedWallConQuestWar", false, "ForcedWallConQuestWar", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADDTOITEMEVENT, "ADDTOITEMEVENT", "AddToItemEvent", false, "AddToItemEvent", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADDTOITEMEVENTASPIECES, "ADDTOITEMEVENTASPIECES", "AddToItemEventAspieces", false, "AddToItemEventAspieces", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ITEMEVENTLIST, "ITEMEVENTLIST", "ItemEventList", false, "ItemEventList", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::STARTINGGIFTNO, "STARTINGGIFTNO", "StartIngGiftNO", false, "StartIngGiftNO", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELETEALLITEMEVENT, "DELETEALLITEMEVENT", "DeleteAllItemEvent", false, "DeleteAllItemEvent", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::STARTITEMEVENT, "STARTITEMEVENT", "StartItemEvent", false, "StartItemEvent", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ITEMEVENTTERM, "ITEMEVENTTERM", "ItemEventTerm", false, "ItemEventTerm", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::ADJUESTTESTLEVEL, "ADJUESTTESTLEVEL", "AdjuestTestLevel", false, "AdjuestTestLevel", nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::TRAININGSKILL, "TRAININGSKILL", "OpTraining", false, "OpTraining", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::OPDELETESKILL, "OPDELETESKILL", "OpDeleteSkill", false, "OpDeleteSkill", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEWEAPONDURA, "CHANGEWEAPONDURA", "ChangeWeaponDura", false, "ChangeWeaponDura", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADGUILDALL, "RELOADGUILDALL", "ReloadGuildAll", false, "ReloadGuildAll", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::WHO, "WHO", "Who", false, "Who", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TOTAL, "TOTAL", "Total", false, "Total", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TESTGA, "TESTGA", "TestGa", false, "TestGa", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::MAPINFO, "MAPINFO", "MapInfo", false, "MapInfo", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::QDRDOOR, "QDRDOOR", "QdrDoor", false, "QdrDoor", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEDEARNAME, "CHANGEDEARNAME", "ChangeDearName", false, "ChangeDearName", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CHANGEMASTERNAME, "CHANGEMASTERNAME", "ChangeMasterName", false, "ChangeMasterName", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::STARTQUEST, "STARTQUEST", "StartQuest", false, "StartQuest", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SETPERMISSION, "SETPERMISSION", "SetPermission", false, "SetPermission", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::CLEARMON, "CLEARMON", "ClearMon", false, "ClearMon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::RENEWLEVEL, "RENEWLEVEL", "ReNewLevel", false, "ReNewLevel", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DENYIPLOGON, "DENYIPLOGON", "DenyIPaddrLogon", false, "DenyIPaddrLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DENYACCOUNTLOGON, "DENYACCOUNTLOGON", "DenyAccountLogon", false, "DenyAccountLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DENYCHARNAMELOGON, "DENYCHARNAMELOGON", "DenyCharNameLogon", false, "DenyCharNameLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELDENYIPLOGON, "DELDENYIPLOGON", "DelDenyIPLogon", false, "DelDenyIPLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELDENYACCOUNTLOGON, "DELDENYACCOUNTLOGON", "DelDenyAccountLogon", false, "DelDenyAccountLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::DELDENYCHARNAMELOGON, "DELDENYCHARNAMELOGON", "DelDenyCharNameLogon", false, "DelDenyCharNameLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWDENYIPLOGON, "SHOWDENYIPLOGON", "ShowDenyIPLogon", false, "ShowDenyIPLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWDENYACCOUNTLOGON, "SHOWDENYACCOUNTLOGON", "ShowDenyAccountLogon", false, "ShowDenyAccountLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWDENYCHARNAMELOGON, "SHOWDENYCHARNAMELOGON", "ShowDenyCharNameLogon", false, "ShowDenyCharNameLogon", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::VIEWWHISPER, "VIEWWHISPER", "ViewWhisper", false, "ViewWhisper", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SPIRIT, "SPIRIT", "SpiritStart", false, "SpiritStart", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SPIRITSTOP, "SPIRITSTOP", "SpiritStop", false, "SpiritStop", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SETMAPMODE, "SETMAPMODE", "SetMapMode", false, "SetMapMode", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWMAPMODE, "SHOWMAPMODE", "ShoweMapMode", false, "ShoweMapMode", nullptr, false, 1, TCmdSaveNote::kFull},
    {&TGameCommand::TESTSERVERCONFIG, "TESTSERVERCONFIG", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::SERVERSTATUS, "SERVERSTATUS", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::TESTGETBAGITEM, "TESTGETBAGITEM", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::CLEARBAG, "CLEARBAG", "ClearBag", false, "ClearBag", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWUSEITEMINFO, "SHOWUSEITEMINFO", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::BINDUSEITEM, "BINDUSEITEM", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::MOBFIREBURN, "MOBFIREBURN", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::TESTSPEEDMODE, "TESTSPEEDMODE", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::LOCKLOGON, "LOCKLOGON", "LockLogin", false, "LockLogin", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::KFTIME, "KFTIME", "KfTime", false, "KfTime", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::SETKFTIME, "SETKFTIME", "SetKfTime", false, "SetKfTime", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::TIME, "TIME", "Time", false, "Time", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::SETSYSVAR, "SETSYSVAR", "SetSysvar", false, "SetSysvar", nullptr, false, 0, TCmdSaveNote::kFull},
    {&TGameCommand::GETMAPINFO, "GETMAPINFO", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::SHOWEFFECT, "SHOWEFFECT", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::SoundTransmission, "SoundTransmission", "SoundTransmission", false, "SoundTransmission", nullptr, true, 0, TCmdSaveNote::kFull},
    {&TGameCommand::Charge, "Charge", "Charge", false, "ChargeMin", "ChargeMax", false, 1, TCmdSaveNote::kNoMax},
    {&TGameCommand::SetLog, "SetLog", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::DropSet, "DropSet", "DropSet", false, "DropSet", nullptr, false, 2, TCmdSaveNote::kWordOnly},
    {&TGameCommand::CreateMon, "CreateMon", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::RELOADMONITEMEX, "RELOADMONITEMEX", "ReloadMonItemExDB", false, "ReloadMonItemExDB", nullptr, false, 2, TCmdSaveNote::kWordOnly},
    {&TGameCommand::ReloadDropSet, "ReloadDropSet", "ReloadDropSet", false, "ReloadDropSet", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::ReloadUpgPoint, "ReloadUpgPoint", "ReloadUpgPoint", false, "ReloadUpgPoint", nullptr, false, 2, TCmdSaveNote::kFull},
    {&TGameCommand::Test, "Test", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::printcalc, "printcalc", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::clearcalc, "clearcalc", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::ReloadSpecialRing, "ReloadSpecialRing", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::AllowSkillRelieve, "AllowSkillRelieve", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::DenySkillRelieve, "DenySkillRelieve", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
    {&TGameCommand::MONCLEAR, "MONCLEAR", nullptr, false, nullptr, nullptr, false, -1, TCmdSaveNote::kFull},
};

const std::uint8_t kGameCmdLoadOrder[kGameCommandCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 195, 15, 16, 17, 18, 19, 20, 22, 21, 23, 24, 25, 26, 27, 28, 31, 30, 33, 29, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 200, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 196, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 192, 191, 193, 194, 197, 198, 199, 201, 202, 203, 204, 205, 206, 207, 208, 209};


}  // namespace

std::shared_ptr<const TGameCommand> GameCommand() {
  std::lock_guard<std::mutex> g(g_GameCommandMu);
  return GameCommandSlot();
}

void PublishGameCommand(std::shared_ptr<const TGameCommand> next) {
  if (!next) return;
  std::shared_ptr<const TGameCommand> old;
  {
    std::lock_guard<std::mutex> g(g_GameCommandMu);
    old = std::move(GameCommandSlot());
    GameCommandSlot() = std::move(next);
  }
  // `old` goes here, outside the lock, unless a reader still pins it.
}

void EditGameCommand(const std::function<void(TGameCommand&)>& edit) {
  // Under the settings writers' lock, so that a load running meanwhile does
  // not publish over the edit (the document is left untouched: no write).
  g_DataConfig.EditIni(TCfgFile::Command, [&](TIniDoc&) {
    auto next = std::make_shared<TGameCommand>(*GameCommand());
    edit(*next);
    PublishGameCommand(std::move(next));
    return true;
  });
}

const TGameCmdKeys* GameCmdKeys() { return kGameCmdKeys; }
const std::uint8_t* GameCmdLoadOrder() { return kGameCmdLoadOrder; }


}  // namespace quarn
