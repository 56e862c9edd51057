#pragma once
// The command table (g_GameCommand): every "@" command's word and its two
// permission levels, 210 entries named by field. The built-in values hold
// from process start; Command.ini overrides them through the settings store.
//
// Threads: the table is an immutable snapshot. A reader pins one copy per
// chat line (GameCommand()) and reads it as long as it likes; a load or an
// edit copies the current table, changes the copy and publishes it whole, so
// a reader always sees complete words and whole levels.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

class TIniDoc;

struct TGameCmd {
  std::string sCmd;                 // the word typed after "@"
  std::int32_t nPerMissionMin = 0;  // lowest level that may use it
  std::int32_t nPerMissionMax = 0;  // second level (make lists, closed maps)
};

// Declaration order is the table's order; consumers name entries by field.
struct TGameCommand {
  TGameCmd DATA{"Date", 0, 10};
  TGameCmd PRVMSG{"PrvMsg", 0, 10};
  TGameCmd ALLOWMSG{"AllowMsg", 0, 10};
  TGameCmd LETSHOUT{"LetShout", 0, 10};
  TGameCmd LETTRADE{"LetTrade", 0, 10};
  TGameCmd LETGUILD{"LetGuild", 0, 10};
  TGameCmd ENDGUILD{"EndGuild", 0, 10};
  TGameCmd BANGUILDCHAT{"BanGuildChat", 0, 10};
  TGameCmd AUTHALLY{"AuthAlly", 0, 10};
  TGameCmd AUTH{"联盟", 0, 10};
  TGameCmd AUTHCANCEL{"取消联盟", 0, 10};
  TGameCmd DIARY{"Diary", 0, 10};
  TGameCmd USERMOVE{"UserMove", 0, 10};
  TGameCmd SEARCHING{"Searching", 0, 10};
  TGameCmd ALLOWGROUPCALL{"AllowGroupRecall", 0, 10};
  TGameCmd GROUPRECALLL{"GroupRecall", 0, 10};
  TGameCmd ALLOWGUILDRECALL{"AllowGuildRecall", 0, 10};
  TGameCmd GUILDRECALLL{"GuildRecall", 0, 10};
  TGameCmd UNLOCKSTORAGE{"UnLockStorage", 0, 10};
  TGameCmd UNLOCK{"UnLock", 0, 10};
  TGameCmd LOCK{"Lock", 0, 10};
  TGameCmd PASSWORDLOCK{"PasswordLock", 0, 10};
  TGameCmd SETPASSWORD{"SetPassword", 0, 10};
  TGameCmd CHGPASSWORD{"ChgPassword", 0, 10};
  TGameCmd CLRPASSWORD{"ClrPassword", 10, 10};
  TGameCmd UNPASSWORD{"UnPassword", 0, 10};
  TGameCmd MEMBERFUNCTION{"MemberFunc", 0, 10};
  TGameCmd MEMBERFUNCTIONEX{"MemberFuncEx", 0, 10};
  TGameCmd DEAR{"Dear", 0, 10};
  TGameCmd ALLOWDEARRCALL{"AllowDearRecall", 0, 10};
  TGameCmd DEARRECALL{"DearRecall", 0, 10};
  TGameCmd MASTER{"Master", 0, 10};
  TGameCmd ALLOWMASTERRECALL{"AllowMasterRecall", 0, 10};
  TGameCmd MASTERECALL{"MasterRecall", 0, 10};
  TGameCmd ATTACKMODE{"AttackMode", 0, 10};
  TGameCmd REST{"Rest", 0, 10};
  TGameCmd TAKEONHORSE{"骑马", 0, 10};
  TGameCmd TAKEOFHORSE{"下马", 0, 10};
  TGameCmd HUMANLOCAL{"HumanLocal", 3, 10};
  TGameCmd MOVE{"Move", 3, 6};
  TGameCmd POSITIONMOVE{"PositionMove", 3, 6};
  TGameCmd INFO{"Info", 3, 10};
  TGameCmd MOBLEVEL{"MobLevel", 3, 10};
  TGameCmd MOBCOUNT{"MobCount", 3, 10};
  TGameCmd HUMANCOUNT{"HumanCount", 3, 10};
  TGameCmd MAP{"Map", 3, 10};
  TGameCmd KICK{"Kick", 10, 10};
  TGameCmd TING{"Ting", 10, 10};
  TGameCmd SUPERTING{"SuperTing", 10, 10};
  TGameCmd MAPMOVE{"MapMove", 10, 10};
  TGameCmd SHUTUP{"Shutup", 10, 10};
  TGameCmd RELEASESHUTUP{"ReleaseShutup", 10, 10};
  TGameCmd SHUTUPLIST{"ShutupList", 10, 10};
  TGameCmd GAMEMASTER{"GameMaster", 10, 10};
  TGameCmd OBSERVER{"Observer", 10, 10};
  TGameCmd SUEPRMAN{"Superman", 10, 10};
  TGameCmd LEVEL{"Level", 10, 10};
  TGameCmd KORVATHWALLGOLD{"KorvathWallGold", 10, 10};
  TGameCmd RECALL{"Recall", 10, 10};
  TGameCmd REGOTO{"ReGoto", 10, 10};
  TGameCmd SHOWFLAG{"showflag", 10, 10};
  TGameCmd SHOWOPEN{"showopen", 10, 10};
  TGameCmd SHOWUNIT{"showunit", 10, 10};
  TGameCmd ATTACK{"Attack", 10, 10};
  TGameCmd MOB{"Mob", 10, 10};
  TGameCmd MOBNPC{"MobNpc", 10, 10};
  TGameCmd DELNPC{"DelNpc", 10, 10};
  TGameCmd NPCSCRIPT{"NpcScript", 10, 10};
  TGameCmd RECALLMOB{"RecallMob", 10, 10};
  TGameCmd LUCKYPOINT{"LuckyPoint", 10, 10};
  TGameCmd LOTTERYTICKET{"LotteryTicket", 10, 10};
  TGameCmd RELOADGUILD{"ReloadGuild", 10, 10};
  TGameCmd RELOADLINENOTICE{"ReloadLineNotice", 10, 10};
  TGameCmd RELOADNOTICE{"ReloadNotice", 10, 10};
  TGameCmd RELOADABUSE{"ReloadAbuse", 10, 10};
  TGameCmd BACKSTEP{"Backstep", 10, 10};
  TGameCmd BALL{"Ball", 10, 10};
  TGameCmd FREEPENALTY{"FreePK", 10, 10};
  TGameCmd PKPOINT{"PKpoint", 10, 10};
  TGameCmd INCPKPOINT{"IncPkPoint", 10, 10};
  TGameCmd CHANGELUCK{"ChangeLuck", 10, 10};
  TGameCmd HUNGER{"Hunger", 10, 10};
  TGameCmd HAIR{"hair", 10, 10};
  TGameCmd TRAINING{"Training", 10, 10};
  TGameCmd DELETESKILL{"DeleteSkill", 10, 10};
  TGameCmd CHANGEJOB{"ChangeJob", 10, 10};
  TGameCmd CHANGEGENDER{"ChangeGender", 10, 10};
  TGameCmd NAMECOLOR{"NameColor", 10, 10};
  TGameCmd MISSION{"Mission", 10, 10};
  TGameCmd MOBPLACE{"MobPlace", 10, 10};
  TGameCmd TRANSPARECY{"Transparency", 10, 10};
  TGameCmd DELETEITEM{"DeleteItem", 10, 10};
  TGameCmd LEVEL0{"Level0", 10, 10};
  TGameCmd CLEARMISSION{"ClearMission", 10, 10};
  TGameCmd SETFLAG{"setflag", 10, 10};
  TGameCmd SETOPEN{"setopen", 10, 10};
  TGameCmd SETUNIT{"setunit", 10, 10};
  TGameCmd RECONNECTION{"Reconnection", 10, 10};
  TGameCmd DISABLEFILTER{"DisableFilter", 10, 10};
  TGameCmd CHGUSERFULL{"CHGUSERFULL", 10, 10};
  TGameCmd CHGZENFASTSTEP{"CHGZENFASTSTEP", 10, 10};
  TGameCmd CONTESTPOINT{"ContestPoint", 10, 10};
  TGameCmd STARTCONTEST{"StartContest", 10, 10};
  TGameCmd ENDCONTEST{"EndContest", 10, 10};
  TGameCmd ANNOUNCEMENT{"Announcement", 10, 10};
  TGameCmd OXQUIZROOM{"OXQuizRoom", 10, 10};
  TGameCmd GSA{"gsa", 10, 10};
  TGameCmd CHANGEITEMNAME{"ChangeItemName", 10, 10};
  TGameCmd DISABLESENDMSG{"DisableSendMsg", 10, 10};
  TGameCmd ENABLESENDMSG{"EnableSendMsg", 10, 10};
  TGameCmd DISABLESENDMSGLIST{"DisableSendMsgList", 10, 10};
  TGameCmd KILL{"Kill", 10, 10};
  TGameCmd MAKE{"make", 10, 10};
  TGameCmd MAKEBIND{"makebind", 10, 10};
  TGameCmd SMAKE{"Supermake", 10, 10};
  TGameCmd CHANGEMONEY{"ChangeMoney", 10, 10};
  TGameCmd SETMISSID{"SetMissID", 10, 10};
  TGameCmd BONUSPOINT{"BonusPoint", 10, 10};
  TGameCmd DELBONUSPOINT{"DelBonusPoint", 10, 10};
  TGameCmd RESTBONUSPOINT{"RestBonusPoint", 10, 10};
  TGameCmd FIREBURN{"FireBurn", 10, 10};
  TGameCmd TESTFIRE{"TestFire", 10, 10};
  TGameCmd TESTSTATUS{"TestStatus", 10, 10};
  TGameCmd TESTGOLDCHANGE{"Test_GOLD_Change", 10, 10};
  TGameCmd REFINEWEAPON{"RefineWeapon", 10, 10};
  TGameCmd RELOADADMIN{"ReloadAdmin", 10, 10};
  TGameCmd RELOADNPC{"ReloadNpc", 10, 10};
  TGameCmd RELOADMANAGE{"ReloadManage", 10, 10};
  TGameCmd RELOADROBOTMANAGE{"ReloadRobotManage", 10, 10};
  TGameCmd RELOADROBOT{"ReloadRobot", 10, 10};
  TGameCmd RELOADMONITEMS{"ReloadMonItems", 10, 10};
  TGameCmd RELOADDIARY{"ReloadDiary", 10, 10};
  TGameCmd RELOADITEMDB{"ReloadItemDB", 10, 10};
  TGameCmd RELOADMAGICDB{"ReloadMagicDB", 10, 10};
  TGameCmd RELOADMONSTERDB{"ReloadMonsterDB", 10, 10};
  TGameCmd RELOADMINMAP{"ReLoadMinMap", 10, 10};
  TGameCmd REALIVE{"ReAlive", 10, 10};
  TGameCmd ADJUESTLEVEL{"AdjustLevel", 10, 10};
  TGameCmd ADJUESTEXP{"AdjustExp", 10, 10};
  TGameCmd ADDGUILD{"AddGuild", 10, 10};
  TGameCmd DELGUILD{"DelGuild", 10, 10};
  TGameCmd CHANGEKORVATHLORD{"ChangeKorvathLord", 10, 10};
  TGameCmd FORCEDWALLCONQUESTWAR{"ForcedWallconquestWar", 10, 10};
  TGameCmd ADDTOITEMEVENT{"AddToItemEvent", 10, 10};
  TGameCmd ADDTOITEMEVENTASPIECES{"AddToItemEventAsPieces", 10, 10};
  TGameCmd ITEMEVENTLIST{"ItemEventList", 10, 10};
  TGameCmd STARTINGGIFTNO{"StartingGiftNo", 10, 10};
  TGameCmd DELETEALLITEMEVENT{"DeleteAllItemEvent", 10, 10};
  TGameCmd STARTITEMEVENT{"StartItemEvent", 10, 10};
  TGameCmd ITEMEVENTTERM{"ItemEventTerm", 10, 10};
  TGameCmd ADJUESTTESTLEVEL{"AdjustTestLevel", 10, 10};
  TGameCmd TRAININGSKILL{"TrainingSkill", 10, 10};
  TGameCmd OPDELETESKILL{"OPDeleteSkill", 10, 10};
  TGameCmd CHANGEWEAPONDURA{"ChangeWeaponDura", 10, 10};
  TGameCmd RELOADGUILDALL{"ReloadGuildAll", 10, 10};
  TGameCmd WHO{"Who ", 3, 10};
  TGameCmd TOTAL{"Total ", 5, 10};
  TGameCmd TESTGA{"Testga", 10, 10};
  TGameCmd MAPINFO{"MapInfo", 10, 10};
  TGameCmd QDRDOOR{"QdrDoor", 10, 10};
  TGameCmd CHANGEDEARNAME{"DearName", 10, 10};
  TGameCmd CHANGEMASTERNAME{"MasterName", 10, 10};
  TGameCmd STARTQUEST{"StartQuest", 10, 10};
  TGameCmd SETPERMISSION{"SetPermission", 10, 10};
  TGameCmd CLEARMON{"ClearMon", 10, 10};
  TGameCmd RENEWLEVEL{"ReNewLevel", 10, 10};
  TGameCmd DENYIPLOGON{"DenyIPLogon", 10, 10};
  TGameCmd DENYACCOUNTLOGON{"DenyAccountLogon", 10, 10};
  TGameCmd DENYCHARNAMELOGON{"DenyCharNameLogon", 10, 10};
  TGameCmd DELDENYIPLOGON{"DelDenyIPLogon", 10, 10};
  TGameCmd DELDENYACCOUNTLOGON{"DelDenyAccountLogon", 10, 10};
  TGameCmd DELDENYCHARNAMELOGON{"DelDenyCharNameLogon", 10, 10};
  TGameCmd SHOWDENYIPLOGON{"ShowDenyIPLogon", 10, 10};
  TGameCmd SHOWDENYACCOUNTLOGON{"ShowDenyAccountLogon", 10, 10};
  TGameCmd SHOWDENYCHARNAMELOGON{"ShowDenyCharNameLogon", 10, 10};
  TGameCmd VIEWWHISPER{"ViewWhisper", 10, 10};
  TGameCmd SPIRIT{"祈祷生效", 10, 10};
  TGameCmd SPIRITSTOP{"停止叛变", 10, 10};
  TGameCmd SETMAPMODE{"SetMapMode", 10, 10};
  TGameCmd SHOWMAPMODE{"ShowMapMode", 10, 10};
  TGameCmd TESTSERVERCONFIG{"TestServerConfig", 10, 10};
  TGameCmd SERVERSTATUS{"ServerStatus", 10, 10};
  TGameCmd TESTGETBAGITEM{"TestGetBagItem", 10, 10};
  TGameCmd CLEARBAG{"ClearBag", 10, 10};
  TGameCmd SHOWUSEITEMINFO{"ShowUseItemInfo", 10, 10};
  TGameCmd BINDUSEITEM{"BindUseItem", 10, 10};
  TGameCmd MOBFIREBURN{"MobFireBurn", 10, 10};
  TGameCmd TESTSPEEDMODE{"TestSpeedMode", 10, 10};
  TGameCmd LOCKLOGON{"LockLogin", 0, 0};
  TGameCmd KFTIME{"KfTime", 10, 10};
  TGameCmd SETKFTIME{"SetKfTime", 10, 10};
  TGameCmd TIME{"Time", 10, 10};
  TGameCmd SETSYSVAR{"SetSysVar", 10, 10};
  TGameCmd GETMAPINFO{"GetMapInfo", 10, 10};
  TGameCmd SHOWEFFECT{"ShowEffect", 10, 10};
  TGameCmd SoundTransmission{"传", 0, 10};
  TGameCmd Charge{"Charge", 10, 10};
  TGameCmd SetLog{"SetLog", 10, 10};
  TGameCmd DropSet{"DropSet", 10, 10};
  TGameCmd CreateMon{"CreateMon", 10, 10};
  TGameCmd RELOADMONITEMEX{"ReloadMonItemEx", 10, 10};
  TGameCmd ReloadDropSet{"ReloadDropSet", 10, 10};
  TGameCmd ReloadUpgPoint{"ReloadUpgPoint", 10, 10};
  TGameCmd Test{"Test", 10, 10};
  TGameCmd printcalc{"printcalc", 10, 10};
  TGameCmd clearcalc{"clearcalc", 10, 10};
  TGameCmd ReloadSpecialRing{"SpecialRing", 10, 10};
  TGameCmd AllowSkillRelieve{"允许回生术", 0, 10};
  TGameCmd DenySkillRelieve{"拒绝回生术", 0, 10};
  TGameCmd MONCLEAR{"MONCLEAR", 10, 10};  // any player could wipe the map otherwise
};

inline constexpr int kGameCommandCount = 210;

// The current table (never null).
std::shared_ptr<const TGameCommand> GameCommand();
// Publishes a whole new table.
void PublishGameCommand(std::shared_ptr<const TGameCommand> next);
// Copies the current table, lets `edit` change the copy and publishes it
// (the command form's OK button).
void EditGameCommand(const std::function<void(TGameCommand&)>& edit);

// One entry's keys in Command.ini and the form page that saves it.
enum class TCmdSaveNote : std::uint8_t { kFull, kWordOnly, kNoMax };
struct TGameCmdKeys {
  TGameCmd TGameCommand::*field;
  const char* sName;       // the field's name
  const char* sCmdKey;     // [Command] key; nullptr: none
  bool boCmdSaveOnly;      // written by SaveCommand, never read
  const char* sPermKey;    // [Permission] key (the Min key of a pair); nullptr: none
  const char* sPermMaxKey; // the Max key of a pair; nullptr: none
  bool boPermSaveOnly;
  std::int8_t nPage;       // SaveCommand page 0/1/2; -1: none
  TCmdSaveNote note;
};
// The 210 entries in declaration order.
const TGameCmdKeys* GameCmdKeys();
// The order in which LoadCommand takes them (indexes into GameCmdKeys()).
const std::uint8_t* GameCmdLoadOrder();

// Reads every key of Command.ini (the document) into `cmds`, writing the
// missing or unusable ones back from `cmds`; a word written back is kept as
// the file reads it back (trimmed).
void LoadCommandFrom(TIniDoc& doc, TGameCommand& cmds);
// Writes the entries of one form page (0 user, 1 game master, 2 debug);
// false for any other page (nothing written).
bool SaveCommandTo(TIniDoc& doc, const TGameCommand& cmds, int page);

// The running server's calls, through the settings store (g_DataConfig):
// its LoadCommand reads Command.ini into a copy of the current table and
// publishes it once the file holds everything (a failed write publishes
// nothing; logged); SaveCommand writes one page with one rewrite.
// InstallCommandLoader makes every settings load run LoadCommand.
bool SaveCommand(std::uint8_t page);
void InstallCommandLoader();

}  // namespace quarn
