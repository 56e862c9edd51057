// Guilds from Lua: founding, dissolving and renaming guilds, adding and
// removing members, looking guilds up, their details, a member's rank and
// contribution, alliances and the list of all guilds. The guild manager
// and the guilds do the work; these functions pick the guild and call it.
// No chief or permission check is added: the scripts are the operator's.
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/words/WordDict.h"
#include "lua/world/DataFunctions.h"
#include "lua/world/ItemFunctions.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "database/worker/DbGuilds.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"

namespace quarn::luahost {

namespace lua_guilds {

// Characters a new guild name may not hold when it comes by a rename.
constexpr std::string_view kRenameRefused = "!#$%&*@^";

// The guild is held on the player under a base type, hence the cast. A null player, a player
// without a guild and an object of another type all give null, so callers need test only the
// result.
TGUild* OwnGuild(TPlayObject* p) { return p ? dynamic_cast<TGUild*>(p->m_MyGuild) : nullptr; }

// A null guild reads as the text "0", which is how GetMyGuild answers for a player without a
// guild.
std::string GuildIdent(TGUild* g) { return g ? LuaIdentText(g->Fstru) : std::string("0"); }

// The rename rules, and the rules every new guild name follows.
bool RenameAllowed(const std::string& name) {
  // The tests run in order and the first failure refuses the name: "Gold#1" already stops here
  // because of the "#". With no word list loaded the last test is passed over, and an empty
  // FindWord result means no listed word was hit.
  if (name.find_first_of(kRenameRefused) != std::string::npos) return false;
  if (!CheckGuildName(name)) return false;
  std::shared_ptr<const TWordList> words = GetWordList();
  return !words || words->FindWord(name).empty();
}

// Null entries are skipped, and k advances only for a guild that is pushed, so the keys run 1, 2,
// ... without a gap. Clearing the stack drops the script's arguments, so callers must have read
// them before.
int PushIdentTable(lua_State* L, const std::vector<TGUild*>& guilds) {
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(guilds.size()), 0);
  lua_Integer k = 0;
  for (TGUild* g : guilds) {
    if (!g) continue;
    const std::string id = GuildIdent(g);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

}  // namespace lua_guilds

using namespace lua_guilds;

// AddGuild's result serves only as success or failure, so the new guild is looked up again through
// the founder's user id. No value is returned on any path, so the script must check the outcome by
// other means, for example GetMyGuild.
int BuildNewGuild(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "BuildNewGuild");
  TGuildManager* m = GuildManager();
  if (!p || !m) return 0;
  if (!m->AddGuild(LuaArgText(L, 2), p)) return 0;
  TGUild* g = m->MemberOfGuild(p->m_sUserID);
  // Set even when the lookup gives null. The fields below are copies of the guild's data on the
  // player and must be filled before RefShowName and SendMyGuild, which come last.
  p->m_MyGuild = g;
  if (g) {
    std::int32_t rank = 0;
    p->m_sGuildRankName = g->GetRankName(*p, rank);
    p->m_sGuildName = g->sGuildName;
    p->m_sGuildID = g->sGuildID;
    p->RefShowName();
    p->SendMyGuild(0);
  }
  return 0;
}

// An empty name answers false without asking the manager, while a missing player or manager
// returns no value at all. The player is only required to exist; the guild to dissolve comes from
// the name in argument 2.
int DismissGuild(TMyLua& lua, lua_State* L) {
  const std::string name = LuaArgText(L, 2);
  TPlayObject* p = GetPlayObj(lua, L, "dismissguild");
  TGuildManager* m = GuildManager();
  if (!p || !m) return 0;
  return LuaResult(L, {TLuaValue::Bool(!name.empty() && m->DELGUILD(name, false))});
}

// Failures reach the script through the label "@ChangeGuildNameFail" with a code: 0 for an empty
// name, 1 for an old name that is not found, 2 for a refused new name, 3 for a new name already in
// use. Equal names end quietly, with neither a rename nor a code.
int ChangeGuildNameLua(TMyLua& lua, lua_State* L) {
  if (IsKuaFu()) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "ChangeGuildName");
  TGuildManager* m = GuildManager();
  if (!p || !m) return 0;
  const std::string oldName = LuaArgText(L, 2), newName = LuaArgText(L, 3);
  // -1 stands for "no objection". The guild is assigned inside the third condition, so g is
  // non-null whenever the code is still -1 after the chain; a new test placed before that one must
  // not use g.
  int code = -1;
  TGUild* g = nullptr;
  if (oldName.empty() || newName.empty())
    code = 0;
  else if (oldName == newName)
    return 0;
  else if (!(g = m->FindGuildFromName(oldName)))
    code = 1;
  else if (!RenameAllowed(newName))
    code = 2;
  else if (m->FindGuildFromName(newName))
    code = 3;
  if (code >= 0) {
    p->FuncNpcCall("@ChangeGuildNameFail", {std::to_string(code)});
    return 0;
  }
  // The guild takes its new name before the members are refreshed, so the refresh works from the
  // new one. The store is addressed by the guild's id, which does not depend on either name.
  m->ChangeGuildName(g, newName);
  g->RefMemberName();
  // The guild and member tables follow (the name bound, never spliced).
  if (IGuildStore* store = GuildStore()) store->PostRename(g->sGuildID, newName);
  return 0;
}

// The displayed name is refreshed only when AddMember accepts the player. An unknown guild and a
// refused member both end without a value, so the script sees no difference.
int AddGuildMember(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GuildAddMember");
  TGuildManager* m = GuildManager();
  if (!p || !m) return 0;
  if (TGUild* g = m->FindGuildFromName(LuaArgText(L, 2)))
    if (g->AddMember(*p, 4)) p->RefShowName();
  return 0;
}

// The guild to leave is the one named in argument 2, but the chief test looks at the player's own
// guild. A chief is therefore kept whichever guild is named, and a player who is not a member of
// the named guild is left alone.
int DelGuildMember(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GuildDelMember");
  TGuildManager* m = GuildManager();
  if (!p || !m) return 0;
  TGUild* g = m->FindGuildFromName(LuaArgText(L, 2));
  TGUild* own = OwnGuild(p);
  // The chief of the player's own guild is not removed.
  if (g && !(own && own->GetUserRank(p->m_sUserID) == 1) && g->IsMember(p->m_sUserID)) g->DelMember(p->m_sUserID, 1);
  return 0;
}

// Kind 0 searches by id and kind 1 by name; another kind finds nothing. A miss returns no value,
// unlike GetMyGuild, which returns "0".
int FindGuildLua(TMyLua&, lua_State* L) {
  TGuildManager* m = GuildManager();
  if (!m) return 0;
  const std::int64_t kind = LuaArgInt(L, 1);
  const std::string key = LuaArgText(L, 2);
  TGUild* g = kind == 0 ? m->FindGuildById(key) : (kind == 1 ? m->FindGuildFromName(key) : nullptr);
  if (!g) return 0;
  return LuaResult(L, {TLuaValue::Text(GuildIdent(g))});
}

int GetMyGuild(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetMyGuild");
  if (!p) return 0;
  return LuaResult(L, {TLuaValue::Text(GuildIdent(OwnGuild(p)))});
}

int GetGuildInfo(TMyLua&, lua_State* L) {
  TGUild* g = GetGuildObj(LuaArgText(L, 1));
  if (!g) return 0;
  switch (LuaArgInt(L, 2)) {
    case 0: return LuaResult(L, {TLuaValue::Text(g->sGuildID)});
    case 1: return LuaResult(L, {TLuaValue::Text(g->sGuildName)});
    case 2: return LuaResult(L, {TLuaValue::Text(g->sNotice)});
    // Both arguments have been read by now, so the stack can be cleared for the result table.
    case 3: {
      lua_settop(L, 0);
      lua_newtable(L);
      lua_Integer k = 0;
      for (const std::string& id : g->MemberIds()) {
        // The ids are fetched first and each is looked up afterwards. A member no longer found is
        // skipped without using a key.
        TGuildMem mem;
        if (!g->FindMember(id, mem)) continue;
        const std::string name = Utf8ToGbk(mem.sName);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++k);
      }
      return 1;
    }
    case 4: return LuaResult(L, {TLuaValue::Text(g->GetChiefName())});
    case 5: return LuaResult(L, {TLuaValue::Int(g->GetMemberMax())});
    case 6: return LuaResult(L, {TLuaValue::Int(g->btGuildLevel)});
    default: return 0;
  }
}

// A player without a guild counts as 0 members; a missing player returns no value.
int GetGuildMemberCount(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetGuildMemberCount");
  if (!p) return 0;
  TGUild* g = OwnGuild(p);
  return LuaResult(L, {TLuaValue::Int(g ? g->GetMemberCount() : 0)});
}

// The error lines of getallguild, guildpoint and getgangunion carry a
// blank after the semicolon.
int GetAllGuild(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "GetAllGuild", [&] {
    TGuildManager* m = GuildManager();
    std::vector<TGUild*> all;
    if (m) {
      // Only the pointers are copied under the list lock, which ends with this block, so no Lua
      // call runs while it is held. Without a manager the result is an empty table.
      std::lock_guard<std::recursive_mutex> g(m->ListLock());
      all = m->Guilds();
    }
    return PushIdentTable(L, all);
  });
}

// False covers both a player without a guild and a rank change that the guild refuses.
int SetPlayGuildLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetPlayGuildLevel");
  if (!p) return 0;
  TGUild* g = OwnGuild(p);
  if (!g) return LuaResult(L, {TLuaValue::Bool(false)});
  const std::int32_t code = g->SetMemRank(p->m_sUserID, static_cast<std::int32_t>(LuaArgInt(L, 2)));
  return LuaResult(L, {TLuaValue::Bool(code == kGuildCodeDone)});
}

int GetPlayGuildLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetPlayGuildLevel");
  if (!p) return 0;
  TGUild* g = OwnGuild(p);
  return LuaResult(L, {TLuaValue::Int(g ? g->GetUserRank(p->m_sUserID) : 0)});
}

int GuildPoint(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "GuildPoint", [&] {
    TPlayObject* p = GetPlayObj(lua, L, "GuildPoint");
    if (!p || !OwnGuild(p)) return 0;
    const std::string op = LuaArgText(L, 2);
    // Only the first character of the operator counts, and whatever is not "+" or "-" sets the
    // value: "+5" adds, while "add" and an empty text both mean "=".
    const char sign = !op.empty() && (op[0] == '+' || op[0] == '-') ? op[0] : '=';
    // Never below 0 (the guild's own rule for "-").
    SetGuildContri(*p, sign, LuaArgInt(L, 3));
    return 0;
  });
}

int GetGangUnion(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "Getgangunion", [&] {
    TPlayObject* p = GetPlayObj(lua, L, "Getgangunion");
    // OwnGuild accepts a null player, so the one test below covers a missing player as well as a
    // missing guild.
    TGUild* g = OwnGuild(p);
    if (!g) return 0;
    std::vector<TGUild*> allies;
    g->GetAllyGuild(allies);
    return PushIdentTable(L, allies);
  });
}

}  // namespace quarn::luahost
