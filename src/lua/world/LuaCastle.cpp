// The castle from Lua: its name, owner and war state, how a player's guild
// stands towards it, its gates, the days since it changed hands, and the
// registration of attacking guilds (through the castle's own lock).
#include <atomic>
#include <ctime>
#include <string>

#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "lua/world/DataFunctions.h"
#include "monsters/CastleMons.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "social/castle/CastleParts.h"
#include "social/castle/UserCastle.h"

namespace quarn::luahost {

namespace lua_castle {

// The release store in SetLuaCastle pairs with the acquire load in TheCastle: a thread that sees a
// newly installed pointer also sees what was written to that castle before it was installed.
std::atomic<TUserCastle*> g_castleOverride{nullptr};

// May return nullptr, so the callers test the result before reading the castle. They fetch it once
// per call and keep that pointer, so an override installed midway cannot mix two castles in one
// answer.
TUserCastle* TheCastle() {
  TUserCastle* c = g_castleOverride.load(std::memory_order_acquire);
  return c ? c : Castle();
}

// Days from a Unix time to now on the calendar of 30-day months.
std::int32_t DaysSince(std::int64_t unixTime) {
  // Both times are broken down in the server's local time zone, so the count follows local dates.
  // localtime_r fills the two local buffers; the static buffer of localtime would be shared
  // between threads.
  const std::time_t then = static_cast<std::time_t>(unixTime), now = static_cast<std::time_t>(GetUnixTime());
  std::tm a{}, b{};
  localtime_r(&now, &a);
  localtime_r(&then, &b);
  return GetDayCount(a, b);
}

// The player of argument 1 and its guild (nullptr: none).
struct TLuaGuildOf {
  TPlayObject* p = nullptr;
  ICreatureGuild* guild = nullptr;
};
// guild is only filled when p is, so a guild that is not null implies a player that is not null;
// IsChief relies on this.
TLuaGuildOf PlayerGuild(TMyLua& lua, lua_State* L, const char* fn) {
  TLuaGuildOf r;
  r.p = GetPlayObj(lua, L, fn);
  if (r.p) r.guild = r.p->m_MyGuild;
  return r;
}

// Rank 1 is the chief's. The guild test has to come first: without a guild p may be null too, and
// g.p would be dereferenced.
bool IsChief(const TLuaGuildOf& g) { return g.guild && g.guild->GetUserRank(g.p->m_sUserID) == 1; }

}  // namespace lua_castle

using namespace lua_castle;

void SetLuaCastle(TUserCastle* castle) { g_castleOverride.store(castle, std::memory_order_release); }

int CastleInfo(TMyLua&, lua_State* L) {
  TUserCastle* c = TheCastle();
  if (!c) return 0;
  // An unknown number returns no value at all, which a script reads as nil, not as an empty text
  // or 0. Case 3 needs its fallback text because m_MasterGuild may be null.
  switch (LuaArgInt(L, 1)) {
    case 1: return LuaResult(L, {TLuaValue::Text(c->m_sName)});
    case 2: return LuaResult(L, {TLuaValue::Text(c->m_sOwnGuild)});
    case 3: return LuaResult(L, {TLuaValue::Text(c->m_MasterGuild ? c->m_MasterGuild->GetChiefName() : "管理员")});
    case 4: return LuaResult(L, {TLuaValue::Int(DaysSince(c->m_ChangeDate))});
    case 5: return LuaResult(L, {TLuaValue::Bool(c->m_boUnderWar.load())});
    default: return 0;
  }
}

// Gives 0 for an outsider, 1 for a member and 2 for a member who is his guild's chief. Membership
// is tested first, so the chief of an unrelated guild gets 0, not 2.
int CastleIdentity(TMyLua& lua, lua_State* L) {
  TUserCastle* c = TheCastle();
  const TLuaGuildOf g = PlayerGuild(lua, L, "CastleIdentity");
  if (!g.p || !c) return 0;
  if (!c->IsMember(g.p)) return LuaResult(L, {TLuaValue::Int(0)});
  return LuaResult(L, {TLuaValue::Int(IsChief(g) ? 2 : 1)});
}

int IsCastleMaster(TMyLua& lua, lua_State* L) {
  TUserCastle* c = TheCastle();
  const TLuaGuildOf g = PlayerGuild(lua, L, "IsCastleMaster");
  if (!g.p || !c) return 0;
  // IsChief is false without a guild, which keeps a null guild away from IsMasterGuild. A player
  // without a guild therefore gets false here, where the GuildTest functions return nothing.
  return LuaResult(L, {TLuaValue::Bool(IsChief(g) && c->IsMasterGuild(g.guild))});
}

namespace lua_castle {
// The guild tests: nothing for a player without a guild.
template <class F>
int GuildTest(TMyLua& lua, lua_State* L, const char* fn, F test) {
  TUserCastle* c = TheCastle();
  const TLuaGuildOf g = PlayerGuild(lua, L, fn);
  // Past this line the test may use both g.p and g.guild without checking them. A script has to
  // tell nil (no player, castle or guild) from false (a guild that fails the test).
  if (!g.p || !c || !g.guild) return 0;
  return LuaResult(L, {TLuaValue::Bool(test(*c, g))});
}
}  // namespace lua_castle

int IsCastleGuild(TMyLua& lua, lua_State* L) {
  // Asks about the player himself, while the other tests pass his guild; he still needs a guild to
  // get an answer.
  return GuildTest(lua, L, "IsCastleGuild", [](TUserCastle& c, const TLuaGuildOf& g) { return c.IsMember(g.p); });
}
int IsAttackGuild(TMyLua& lua, lua_State* L) {
  return GuildTest(lua, L, "IsattackGuild",
                   [](TUserCastle& c, const TLuaGuildOf& g) { return c.IsAttackGuild(g.guild); });
}
int IsDefenseGuild(TMyLua& lua, lua_State* L) {
  return GuildTest(lua, L, "IsDfenseGuild",
                   [](TUserCastle& c, const TLuaGuildOf& g) { return c.IsDefenseGuild(g.guild); });
}
int IsAttackAllyGuild(TMyLua& lua, lua_State* L) {
  return GuildTest(lua, L, "IsAttackallyGuild",
                   [](TUserCastle& c, const TLuaGuildOf& g) { return c.IsAttackAllyGuild(g.guild); });
}
int IsDefenseAllyGuild(TMyLua& lua, lua_State* L) {
  return GuildTest(lua, L, "IsDefenseAllyGuild",
                   [](TUserCastle& c, const TLuaGuildOf& g) { return c.IsDefenseAllyGuild(g.guild); });
}

int GetCastleDoor(TMyLua&, lua_State* L) {
  TUserCastle* c = TheCastle();
  if (!c) return 0;
  const std::int64_t n = LuaArgInt(L, 1);
  // 2 picks the left door and 3 the right one; any other number, such as 0 or 7, means the main
  // door.
  const TObjUnit& unit = n == 2 ? c->m_LMainDoor : (n == 3 ? c->m_RMainDoor : c->m_MainDoor);
  // The cast gives nullptr both for an empty unit and for an object that is not a castle door, and
  // the script then gets no value.
  auto* door = dynamic_cast<TCastleDoor*>(unit.BaseObject);
  if (!door) return 0;
  // Death is tested before the open flag, so a destroyed door reports 2 even if it was open. A
  // standing door gives 1 when open and 3 when closed.
  return LuaResult(L, {TLuaValue::Int(door->m_boDeath ? 2 : (door->m_boOpened ? 1 : 3))});
}

int CastleChangeDay(TMyLua&, lua_State* L) {
  TUserCastle* c = TheCastle();
  // A castle without an owner has no day count here, while CastleInfo(4) returns the days without
  // looking at the owner.
  if (!c || c->m_sOwnGuild.empty()) return 0;
  return LuaResult(L, {TLuaValue::Int(DaysSince(c->m_ChangeDate))});
}

int CheckUnderWar(TMyLua&, lua_State* L) {
  TUserCastle* c = TheCastle();
  // Unlike CastleInfo(5), this returns a value even without a castle: false.
  return LuaResult(L, {TLuaValue::Bool(c && c->m_boUnderWar.load())});
}

int CheckCastleWarArea(TMyLua& lua, lua_State* L) {
  TUserCastle* c = TheCastle();
  TPlayObject* p = GetPlayObj(lua, L, "CheckCastleWarArea");
  if (!p || !c) return 0;
  return LuaResult(L, {TLuaValue::Bool(c->InCastleWarArea(p))});
}

// Passes the text of argument 1 and the number of argument 2 on, and returns nothing to the script
// whether or not a castle was there. AddToCastleWarListEx differs only in the final flag.
int AddToCastleWarList(TMyLua&, lua_State* L) {
  if (TUserCastle* c = TheCastle())
    c->NpcAddAttacker(LuaArgText(L, 1), static_cast<std::int32_t>(LuaArgInt(L, 2)), false);
  return 0;
}

int AddToCastleWarListEx(TMyLua&, lua_State* L) {
  if (TUserCastle* c = TheCastle())
    c->NpcAddAttacker(LuaArgText(L, 1), static_cast<std::int32_t>(LuaArgInt(L, 2)), true);
  return 0;
}

int AddAttackKorvathAll(TMyLua&, lua_State*) {
  if (TUserCastle* c = TheCastle()) c->NpcAddAttackerAll();
  return 0;
}

}  // namespace quarn::luahost
