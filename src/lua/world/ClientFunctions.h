#pragma once
// The host functions that talk to clients: NPC dialogs and client panels,
// messages to players and the task panel (internal to the Lua host).
#include <string>

#include "lua/host/LuaHost.h"

namespace quarn {
class TPlayObject;
}

namespace quarn::luahost {

// NPC dialogs and client panels.
int Say(TMyLua& lua, lua_State* L);
int MessageBox(TMyLua& lua, lua_State* L);
int OpenHyperLink(TMyLua& lua, lua_State* L);
int OpenWebSite(TMyLua& lua, lua_State* L);
int OpenUpGradeDlg(TMyLua& lua, lua_State* L);
int ShowProgressBardlg(TMyLua& lua, lua_State* L);
int OpenNPCShow(TMyLua& lua, lua_State* L);
int OpenNPCShowEx(TMyLua& lua, lua_State* L);
int AddButton(TMyLua& lua, lua_State* L);
int DelButton(TMyLua& lua, lua_State* L);
int SetIcon(TMyLua& lua, lua_State* L);
int PlaySound(TMyLua& lua, lua_State* L);
int ClientSWITCH(TMyLua& lua, lua_State* L);
int ClientShowFashion(TMyLua& lua, lua_State* L);
int RegNPCMsg(TMyLua& lua, lua_State* L);

// Messages to players.
int SendMsg(TMyLua& lua, lua_State* L);
int SendMsgNew(TMyLua& lua, lua_State* L);
int SendMoveMsg(TMyLua& lua, lua_State* L);
int SendCenterMsg(TMyLua& lua, lua_State* L);
int SendTopChatBoardMsg(TMyLua& lua, lua_State* L);
int SendCustomMsg(TMyLua& lua, lua_State* L);
int SendDelayMsg(TMyLua& lua, lua_State* L);
int GuildNoticeMsg(TMyLua& lua, lua_State* L);
int SendMapMsg(TMyLua& lua, lua_State* L);
int SendLuaMsg(TMyLua& lua, lua_State* L);
int SendRefLuaMsg(TMyLua& lua, lua_State* L);
int FilterGlobalMsg(TMyLua& lua, lua_State* L);
int SendRedVartoCLient(TMyLua& lua, lua_State* L);
int SendMail(TMyLua& lua, lua_State* L);

// The task panel.
int NewPickTask(TMyLua& lua, lua_State* L);
int NewChangeTask(TMyLua& lua, lua_State* L);
int NewCompleteTask(TMyLua& lua, lua_State* L);
int NewDeleteTask(TMyLua& lua, lua_State* L);
int TaskTopShow(TMyLua& lua, lua_State* L);

// Who receives one prepared body of a message function.
enum class TLuaAudience { Player, World, Map, Guild, Group };
// Sends SM_SYSMESSAGE with the body to the audience of the player (which
// may be null for the world); false when the audience needs a player and
// none was given.
bool SendToAudience(TLuaAudience who, TPlayObject* p, const std::string& body);

// The "sItem" JSON of a mail's attachment text ("id#count#bind&..."): the
// binding value carries over to entries without a numeric one; entries
// with a count below 1 or an index of 0 or less are dropped.
std::string MailAttachmentJson(const std::string& sItems);

// Installs the player's handler of the guide message (RM_MISSACT).
void RegisterLuaClientOperates();

}  // namespace quarn::luahost
