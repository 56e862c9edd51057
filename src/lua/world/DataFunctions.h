#pragma once
// The host functions on script variables and on files under the
// environment folder (internal to the Lua host).
#include "lua/host/LuaHost.h"

namespace quarn {
class TUserCastle;
}

namespace quarn::luahost {

// The castle these functions read (nullptr: the running server's own);
// tests install theirs.
void SetLuaCastle(TUserCastle* castle);

// Script variables: numbered globals, named saved globals, player and
// guild variables, quest flags, the clears and text-variable tags.
int SetSysVar(TMyLua& lua, lua_State* L);
int GetSysVar(TMyLua& lua, lua_State* L);
int IniSysVar(TMyLua& lua, lua_State* L);
int GetSysVarEx(TMyLua& lua, lua_State* L);
int SetSysVarEx(TMyLua& lua, lua_State* L);
int IniPlayVar(TMyLua& lua, lua_State* L);
int GetPlayVar(TMyLua& lua, lua_State* L);
int SetPlayVar(TMyLua& lua, lua_State* L);
int SetFlagStatus(TMyLua& lua, lua_State* L);
int GetFlagStatus(TMyLua& lua, lua_State* L);
int ClearGlobalCustVar(TMyLua& lua, lua_State* L);
int ClearGuildCustVar(TMyLua& lua, lua_State* L);
int ClearHumCustVar(TMyLua& lua, lua_State* L);
int GetConst(TMyLua& lua, lua_State* L);
// getguildvar, setguildvar and iniguildvar: registered, they do nothing.
int GuildVarNothing(TMyLua& lua, lua_State* L);

// INI files (the NPC's folder), directly on disk and through the cache.
int ReadIni(TMyLua& lua, lua_State* L);
int WriteIni(TMyLua& lua, lua_State* L);
int DelIniItem(TMyLua& lua, lua_State* L);
int DelIniSection(TMyLua& lua, lua_State* L);
int ReadIniByCache(TMyLua& lua, lua_State* L);
int WriteIniByCache(TMyLua& lua, lua_State* L);
int DelIniItemByCache(TMyLua& lua, lua_State* L);
int DelIniSectionByCache(TMyLua& lua, lua_State* L);
// CSV tables (the environment folder) and the file list.
int NewReadCsv(TMyLua& lua, lua_State* L);
int NewDqCsv(TMyLua& lua, lua_State* L);
int GetCsvByHl(TMyLua& lua, lua_State* L);
int GetHlCsv(TMyLua& lua, lua_State* L);
int GetGjCsv(TMyLua& lua, lua_State* L);
int GetEnvirFileList(TMyLua& lua, lua_State* L);
// The first sheet of a spreadsheet of the NPC's folder.
int ReadExcel(TMyLua& lua, lua_State* L);

// Rankings by a variable's value, the prepared rankings and their rebuild.
int HumVarRank(TMyLua& lua, lua_State* L);
int SortHumVar(TMyLua& lua, lua_State* L);
int GetSortData(TMyLua& lua, lua_State* L);
int RefreshRank(TMyLua& lua, lua_State* L);
int GetRankOrder(TMyLua& lua, lua_State* L);

// Guilds.
int BuildNewGuild(TMyLua& lua, lua_State* L);
int DismissGuild(TMyLua& lua, lua_State* L);
int ChangeGuildNameLua(TMyLua& lua, lua_State* L);
int AddGuildMember(TMyLua& lua, lua_State* L);
int DelGuildMember(TMyLua& lua, lua_State* L);
int FindGuildLua(TMyLua& lua, lua_State* L);
int GetMyGuild(TMyLua& lua, lua_State* L);
int GetGuildInfo(TMyLua& lua, lua_State* L);
int GetGuildMemberCount(TMyLua& lua, lua_State* L);
int GetAllGuild(TMyLua& lua, lua_State* L);
int SetPlayGuildLevel(TMyLua& lua, lua_State* L);
int GetPlayGuildLevel(TMyLua& lua, lua_State* L);
int GuildPoint(TMyLua& lua, lua_State* L);
int GetGangUnion(TMyLua& lua, lua_State* L);
// The guilds of the live players on a map (the map's own world thread).
int GetMapGuildNumber(TMyLua& lua, lua_State* L);
int GetMapGuildName(TMyLua& lua, lua_State* L);

// Groups, marriage and the cross-server state.
int CreateGroupLua(TMyLua& lua, lua_State* L);
int AddGroupMemberLua(TMyLua& lua, lua_State* L);
int DelGroupMemberLua(TMyLua& lua, lua_State* L);
int GetGroupMember(TMyLua& lua, lua_State* L);
int GoMarriage(TMyLua& lua, lua_State* L);
int GoDivorce(TMyLua& lua, lua_State* L);
int CanMarry(TMyLua& lua, lua_State* L);
int CheckKuaFuServer(TMyLua& lua, lua_State* L);
int CheckKuaFu(TMyLua& lua, lua_State* L);
int CheckKuaFuConnect(TMyLua& lua, lua_State* L);
int KuaFuUserGoHome(TMyLua& lua, lua_State* L);
// Label calls across the cross-server link and the cross-server value copy.
int KFBackCall(TMyLua& lua, lua_State* L);
int BFBackCall(TMyLua& lua, lua_State* L);
int Synzvar(TMyLua& lua, lua_State* L);

// Monster definitions, the activity log, client prompts and web posts.
int GetDBMonFieldValue(TMyLua& lua, lua_State* L);
int LogActLua(TMyLua& lua, lua_State* L);
int PlayDice(TMyLua& lua, lua_State* L);
int PullPay(TMyLua& lua, lua_State* L);
int HttpPost(TMyLua& lua, lua_State* L);

// The castle.
int CastleInfo(TMyLua& lua, lua_State* L);
int CastleIdentity(TMyLua& lua, lua_State* L);
int IsCastleMaster(TMyLua& lua, lua_State* L);
int IsCastleGuild(TMyLua& lua, lua_State* L);
int IsAttackGuild(TMyLua& lua, lua_State* L);
int IsDefenseGuild(TMyLua& lua, lua_State* L);
int IsAttackAllyGuild(TMyLua& lua, lua_State* L);
int IsDefenseAllyGuild(TMyLua& lua, lua_State* L);
int GetCastleDoor(TMyLua& lua, lua_State* L);
int CastleChangeDay(TMyLua& lua, lua_State* L);
int CheckUnderWar(TMyLua& lua, lua_State* L);
int CheckCastleWarArea(TMyLua& lua, lua_State* L);
int AddToCastleWarList(TMyLua& lua, lua_State* L);
int AddToCastleWarListEx(TMyLua& lua, lua_State* L);
int AddAttackKorvathAll(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
