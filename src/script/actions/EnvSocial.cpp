// Group, guild, marriage, master and castle actions, and the links of the
// environment actions to their owners.
#include "script/actions/EnvSocial.h"

#include <atomic>
#include <mutex>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/FileUtil.h"
#include "foundation/files/SideLists.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"
#include "script/actions/EnvKit.h"
#include "world/creature/CreatureServices.h"
#include "world/thread/WorldSubsystems.h"
#include "script/npc/NpcCommands.h"

namespace quarn {

namespace envsocial {

// Guards the pointer below, not the struct it points to. A published TEnvSocial is const and is
// replaced as a whole, so a reader needs the lock just long enough to copy the pointer.
std::mutex g_envSocialMu;
// Starts as an empty link set rather than null, and both setters store a freshly made object, so
// callers of EnvSocial() can dereference the result without a null check.
std::shared_ptr<const TEnvSocial> g_envSocial = std::make_shared<TEnvSocial>();

}  // namespace envsocial

// Replaces the whole link set: a field left empty in the argument ends up uninstalled, even if
// another owner had set it. EditEnvSocial is the one that keeps the other fields.
void SetEnvSocial(TEnvSocial links) {
  auto next = std::make_shared<const TEnvSocial>(std::move(links));
  std::lock_guard<std::mutex> g(envsocial::g_envSocialMu);
  envsocial::g_envSocial = std::move(next);
}

void EditEnvSocial(const std::function<void(TEnvSocial&)>& edit) {
  // The lock is held across the copy, the edit and the publishing, so two owners editing at once
  // cannot lose each other's fields. The mutex is not recursive, hence the edit callback must not
  // call EnvSocial(), SetEnvSocial or EditEnvSocial itself.
  std::lock_guard<std::mutex> g(envsocial::g_envSocialMu);
  // The edit works on a copy because readers may still hold the current set. If the callback
  // throws, nothing is published and the old links stay in force.
  TEnvSocial next = *envsocial::g_envSocial;
  edit(next);
  envsocial::g_envSocial = std::make_shared<const TEnvSocial>(std::move(next));
}

// Returns a snapshot that stays alive and unchanged while the caller holds it. Keep it in a local
// and use that same one for both the test of a link and its call; two separate calls could
// straddle a replacement.
std::shared_ptr<const TEnvSocial> EnvSocial() {
  std::lock_guard<std::mutex> g(envsocial::g_envSocialMu);
  return envsocial::g_envSocial;
}

void EnvSocialMissing(const char* subsystem, const char* what) { NotPresent(subsystem, what); }

// The link is consulted only when the player object returns no group. Without the link, a player
// who is simply in no group therefore also reaches the missing-link report.
ICreatureGroup* EnvGroupOf(TPlayObject& p) {
  if (ICreatureGroup* g = p.Group()) return g;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->GroupOf) return links->GroupOf(p);
  EnvSocialMissing("groups", "the player's group");
  return nullptr;
}

// Appends to the output without clearing it. A scope other than 2 or 4 leaves the account list
// empty and adds nothing, as do a player without a guild and a group without an owner.
void EnvScopeMembers(TPlayObject& player, std::int32_t nScope, std::vector<TPlayObject*>& out) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->PlayerByAccount) {
    EnvSocialMissing("online players by account", "GetPlayObjectList");
    return;
  }
  std::vector<std::string> accounts;
  if (nScope == 2) {
    const std::string guild = player.m_MyGuild ? player.m_MyGuild->GuildName() : std::string();
    if (guild.empty()) return;
    if (!links->GuildMemberAccounts) {
      EnvSocialMissing("guilds", "GetPlayObjectList 2");
      return;
    }
    accounts = links->GuildMemberAccounts(guild);
  } else if (nScope == 4) {
    ICreatureGroup* g = EnvGroupOf(player);
    if (!g || g->GetGroupOwner().empty()) return;
    // The leader's group object, when the player is not the leader.
    TPlayObject* leader = links->PlayerByAccount(g->GetGroupOwner());
    ICreatureGroup* lg = leader ? EnvGroupOf(*leader) : nullptr;
    // Falls back to the player's own group object when the leader is not online or has no group,
    // so the member list still comes from somewhere.
    if (!lg) lg = g;
    accounts = lg->GetMemberList();
  }
  // Offline members are pushed as nullptr, not skipped, so callers must test each entry. Three
  // accounts with the second offline add three entries, the middle one null.
  for (const std::string& a : accounts) out.push_back(links->PlayerByAccount(a));
}

namespace envsocial {

using Info = TQuestActionInfo;

constexpr const char* kNoGuildPointMsg = "您还没加入行会！！！";
constexpr std::int32_t kGuildChiefRank = 1;
constexpr std::int32_t kGuildSecChiefRank = 2;
constexpr std::int32_t kGuildLeaveKind = 1;
// The tags are filled by MasterText through plain text replacement, not by printf, so both %s and
// %d take names. In both patterns %s is the player running the action and %d the other party; the
// two lines merely name them in opposite order.
constexpr const char* kForceUnMasterMsg = "[%n]:『%s』与『%d』正式脱离师徒关系";
constexpr const char* kUnMasterOkMsg = "[%n]:『%d』与『%s』正式脱离师徒关系";

// The live player object behind a script player.
TPlayObject* PlayOf(IScriptPlayer* p) {
  if (!LiveScriptPlayer(p)) return nullptr;
  IWorldPlayer* w = p->WorldPlayer();
  return w ? w->AsPlayObject() : nullptr;
}

void RedHint(TPlayObject& p, const std::string& s) { p.SysMsgEx(s, c_Red, t_Hint, 0); }

// Runs a label of the NPC's script for a player object.
void RunLabel(TNormNpc& npc, TPlayObject* p, const std::string& label) {
  if (!p) return;
  TScriptPlayerRef ref(p);
  if (ref.get()) GotoLable(npc, ref.get(), label);
}

// A change to another player, made on the thread that runs it: at once
// when the caller owns its map, otherwise posted to its world thread, where
// the player is looked up again by account (it may have left meanwhile).
void OnPlayerThread(TPlayObject& other, std::function<void(TPlayObject&)> change) {
  TEnvirnoment* e = other.m_PEnvir;
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  TThreadPool* pool = t ? t->WorkerPool() : nullptr;
  // Without a map, a map thread or a worker pool there is nowhere to post to, so the change runs
  // directly on the calling thread in those cases too.
  if (!t || t->IsCurrentThread() || !pool) {
    change(other);
    return;
  }
  auto call = std::make_unique<TWorldCall>();
  // The account is captured by value and no reference to the player is kept, since the object may
  // be gone when the message is handled. If the account is not found by then, the change is
  // dropped silently. Anything the change itself captures must likewise outlive this call.
  call->proc = [account = other.m_sUserID, change = std::move(change)] {
    const std::shared_ptr<const TEnvSocial> links = EnvSocial();
    if (TPlayObject* o = links->PlayerByAccount ? links->PlayerByAccount(account) : nullptr) change(*o);
  };
  // release() gives up ownership of the call object to the posted message, so nothing here frees
  // it afterwards.
  pool->PostMsg(TM_WORLDCALL, 0, call.release());
}

ICreatureGuild* FindGuildNamed(const std::string& name) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->FindGuild) return links->FindGuild(name);
  EnvSocialMissing("guilds", "FindGuild");
  return nullptr;
}

// ---- groups ----

void ExitGroup(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->LeaveGroup)
    links->LeaveGroup(*po);
  else
    EnvSocialMissing("groups", "EXITGROUP");
}

void DeleteGroupMember(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  const TDispatchWorld world = DispatchWorld();
  // The player is tested before the lookup, so a non-null target also proves that po is non-null.
  // The later use of po->m_sUserID depends on that.
  TPlayObject* target = po && world.PlayerByName ? world.PlayerByName(info.sParam1) : nullptr;
  if (!target) return;
  // The group is looked up from the target, then its owner is compared with the acting player's
  // account. This one comparison proves both that the target is in the player's group and that the
  // player leads it.
  ICreatureGroup* g = EnvGroupOf(*target);
  // The leader's removal: the member is told, a group left alone dissolves.
  if (g && g->GetGroupOwner() == po->m_sUserID) po->DelMember(target);
}

void GetGroupCount(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  ICreatureGroup* g = EnvGroupOf(*po);
  const int n = ScriptVarNo(info.sParam1);
  // Only a variable of the PlayerInt kind is written; any other parameter leaves everything
  // untouched. A player in no group gets 0.
  if (n >= 0 && VarKindOf(n) == TVarKind::PlayerInt) ScriptVarWriteInt(p, n, info.sParam1, g ? g->GetGroupCount() : 0);
}

// Replaces every occurrence of the tag, ignoring ASCII case. The search runs on an upper-cased
// copy while the edit is made in the original, so it depends on UpperAscii keeping the length.
// Stepping on by the size of the inserted text keeps the loop from matching inside it: a name
// containing "%s" would otherwise be expanded again without end. The tag must not be empty.
std::string ReplaceNoCase(std::string text, std::string_view tag, const std::string& by) {
  for (std::size_t i = 0; (i = UpperAscii(text).find(UpperAscii(tag), i)) != std::string::npos; i += by.size())
    text.replace(i, tag.size(), by);
  return text;
}

// Works without a player too: the tags then stay in the text, and the SELF, GROUP and MAP scopes
// send nothing. Any other scope text, the empty one included, falls through to the general
// broadcast, with an empty sender if there is no player.
void GuildNoticeMsg(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  std::string text = info.sParam3;
  if (po) {
    text = ReplaceNoCase(text, "%s", po->m_sCharName);
    if (po->m_PEnvir) text = ReplaceNoCase(text, "%m", po->m_PEnvir->sMapDesc);
  }
  const std::int32_t fc = static_cast<std::int32_t>(info.nParam1), bc = static_cast<std::int32_t>(info.nParam2);
  const std::string scope = UpperAscii(info.sParam4);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  const std::string name = po ? po->m_sCharName : std::string();
  const std::string id = po ? po->m_sUserID : std::string();
  if (scope == "SELF") {
    if (po) po->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0,
                               nlohmann::ordered_json{{"Msg", text}, {"FColor", fc}, {"BColor", bc}}.dump());
  } else if (scope == "GROUP") {
    // Group text is sent through the leader's play object, so it goes out only while the group's
    // owner is found online.
    ICreatureGroup* g = po ? EnvGroupOf(*po) : nullptr;
    TPlayObject* leader = g && links->PlayerByAccount ? links->PlayerByAccount(g->GetGroupOwner()) : nullptr;
    if (leader && links->SendGroupMsg)
      links->SendGroupMsg(*leader, text, name, id);
    else if (leader)
      EnvSocialMissing("groups", "GUILDNOTICEMSG GROUP");
  } else if (scope == "MAP") {
    TEnvirnoment* e = po ? po->m_PEnvir : nullptr;
    TMapManager* maps = EnvirMapManager();
    if (!e || !maps || !maps->FindMap(e->sMapName)) return;  // an unknown map sends nothing
    if (links->MapBroadcast)
      links->MapBroadcast(text, fc, bc, e->sMapName, name, id);
    else
      EnvSocialMissing("user engine", "GUILDNOTICEMSG MAP");
  } else {
    WorldSubsystems().SendBroadCastMsgOfFilter(text, fc, bc, -1, name, id, 0);
  }
}

// ---- guild values ----

void GuildPoint(IScriptPlayer* p, const Info& info, int field) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  ICreatureGuild* g = po->m_MyGuild;
  if (!g) {
    RedHint(*po, kNoGuildPointMsg);
    return;
  }
  std::int64_t cur = 0;
  switch (field) {
    case 0: cur = g->BuildPoint(); break;
    case 1: cur = g->Aurae(); break;
    case 2: cur = g->Stability(); break;
    default: cur = g->Flourishing(); break;
  }
  // Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1. The sum is then done
  // in 64 bits, where it cannot overflow before it is limited.
  const std::int64_t v = static_cast<std::int32_t>(info.nParam2 & 0xFFFFFFFF);
  const char op = info.sParam1.empty() ? '\0' : info.sParam1[0];
  // Adding stops at INT32_MAX and subtracting stops at 0: 2147483640 + 100 gives 2147483647, and
  // 30 - 50 gives 0. An unknown or empty operator leaves the value as it was, yet it is still
  // written back.
  if (op == '+') cur = std::min<std::int64_t>(cur + v, INT32_MAX);
  else if (op == '-') cur = std::max<std::int64_t>(cur - v, 0);
  else if (op == '=') cur = v;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->SetGuildPoint)
    links->SetGuildPoint(*g, field, static_cast<std::int32_t>(cur));  // saved in every case
  else
    EnvSocialMissing("guilds", "guild points");
}
void GuildBuildPoint(TNormNpc&, IScriptPlayer* p, const Info& i) { GuildPoint(p, i, 0); }
void GuildAuraePoint(TNormNpc&, IScriptPlayer* p, const Info& i) { GuildPoint(p, i, 1); }
void GuildStabilityPoint(TNormNpc&, IScriptPlayer* p, const Info& i) { GuildPoint(p, i, 2); }
void GuildFlourishPoint(TNormNpc&, IScriptPlayer* p, const Info& i) { GuildPoint(p, i, 3); }

void ChangeGuildMemCount(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  // "SELF" in any letter case means the acting player's own guild; other text is looked up as a
  // guild name, which needs no player at all.
  ICreatureGuild* g = UpperAscii(info.sParam1) == "SELF" ? (po ? po->m_MyGuild : nullptr) : FindGuildNamed(info.sParam1);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!g) return;
  if (!links->GuildMemberMax || !links->SetGuildMemberMax) {
    EnvSocialMissing("guilds", "ADDGUILDMEMBERCOUNT");
    return;
  }
  std::int64_t cur = links->GuildMemberMax(*g);
  const std::int64_t v = static_cast<std::int32_t>(info.nParam3 & 0xFFFFFFFF);
  // The operator comes from sParam2 and the amount from nParam3, one place later than in the guild
  // point actions, because sParam1 holds the guild. An unknown operator writes the old maximum
  // back.
  const char op = info.sParam2.empty() ? '\0' : info.sParam2[0];
  if (op == '+') cur += v;
  else if (op == '-') cur -= v;
  else if (op == '=') cur = v;
  links->SetGuildMemberMax(*g, static_cast<std::int32_t>(cur));
}

void ChangeGuildMaster(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  ICreatureGuild* g = po->m_MyGuild;
  if (!g) {
    RedHint(*po, "你还没有加入行会!");
    return;
  }
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->SecChiefName || !links->ChangeRank) {
    EnvSocialMissing("guilds", "CHANGEGUILDMASTER");
    return;
  }
  // The second-chief post must be vacant. The player is then given rank 2, not the chief's rank 1,
  // and an existing holder is not displaced.
  if (!links->SecChiefName(*g).empty()) {
    RedHint(*po, "该行会已经有掌门人了!");
    return;
  }
  links->ChangeRank(*g, *po, kGuildSecChiefRank);
}

void DelGuildMember(TNormNpc&, IScriptPlayer* p, const Info& info) {
  ICreatureGuild* g = FindGuildNamed(info.sParam1);
  if (!g) return;
  TPlayObject* target = nullptr;
  // A given name selects the member; an empty one means the acting player. Removal needs a play
  // object in both cases, so a name that is not found ends the action without a message.
  if (!info.sParam2.empty()) {
    const TDispatchWorld world = DispatchWorld();
    target = world.PlayerByName ? world.PlayerByName(info.sParam2) : nullptr;
  } else {
    target = PlayOf(p);
  }
  // Rank 1, the guild chief, cannot be removed this way, which keeps the guild from losing its
  // chief through a script.
  if (!target || g->GetUserRank(target->m_sUserID) == kGuildChiefRank) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->DelGuildMember)
    links->DelGuildMember(*g, target->m_sUserID, kGuildLeaveKind);
  else
    EnvSocialMissing("guilds", "DELGUILDMEMBER");
}

void GetGuildInfo(TNormNpc&, IScriptPlayer* p, const Info& info) {
  const TDispatchWorld world = DispatchWorld();
  TPlayObject* o = world.PlayerByName ? world.PlayerByName(info.sParam1) : nullptr;
  // The variable keeps its old value when the player is not found or has no guild, so a script
  // that must tell these cases apart should clear it first.
  if (o && o->m_MyGuild) EnvStore(p, info.sParam2, o->m_MyGuild->GuildName());
}

void GetGuildsNumber(TNormNpc&, IScriptPlayer* p, const Info& info) {
  if (!PlayOf(p)) return;
  ICreatureGuild* g = FindGuildNamed(info.sParam1);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (g && links->GuildMemberCount) EnvStore(p, info.sParam2, std::to_string(links->GuildMemberCount(*g)));
}

void GuildMapMove(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  ICreatureGuild* g = po ? po->m_MyGuild : nullptr;
  // Only the guild's chief can trigger the move; other members and players without a guild are
  // ignored silently.
  if (!g || g->GetUserRank(po->m_sUserID) != kGuildChiefRank) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->GuildMapMove)
    links->GuildMapMove(*g, info.sParam1, static_cast<std::int32_t>(info.nParam2),
                        static_cast<std::int32_t>(info.nParam3), info.nParam4);
  else
    EnvSocialMissing("guilds", "GUILDMAPMOVE");
}

void DismissGuild(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->DelGuild) {
    EnvSocialMissing("guilds", "DISMISSGUILD");
    return;
  }
  if (!links->DelGuild(info.sParam1)) RedHint(*po, "没找到" + info.sParam1 + "这个行会！！！");
}

// The guild's gold is its MaxExp value (the record's own place for it).
void GuildSetGold(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  ICreatureGuild* g = po ? po->m_MyGuild : nullptr;
  if (!g) return;
  std::int64_t v = Str_ToInt64(info.sParam2, 0);
  const int n = ScriptVarNo(info.sParam2);
  const bool intVar = n >= 0 && IsIntVarKind(VarKindOf(n));
  // sParam2 may be a literal or the name of an integer variable. A variable's value replaces the
  // parsed number and skips the positive check, which applies to literals alone: "0" or unreadable
  // text is reported as a script error.
  if (intVar) {
    ScriptVarReadInt(p, n, info.sParam2, v);
  } else if (v <= 0) {
    ScriptActionError(npc, p, "", info, "行会信息修改参数错误");
    return;
  }
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->GuildMaxExp || !links->SetGuildMaxExp) {
    EnvSocialMissing("guilds", "SETGUILDGOLD");
    return;
  }
  const std::int64_t c = links->GuildMaxExp(*g);
  const char op = info.sParam1.empty() ? '\0' : info.sParam1[0];
  std::int64_t next = c;
  if (op == '+') next = c + v;
  else if (op == '-') next = c - v;
  else if (op == '=') next = v;
  // The result never drops below 0: with 100 gold, "-" and 250 store 0. An unknown operator stores
  // the current amount again.
  links->SetGuildMaxExp(*g, std::max<std::int64_t>(next, 0));
}

void GuildOpenStorage(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->OpenGuildStorage)
    links->OpenGuildStorage(*po);
  else
    EnvSocialMissing("guild storage", "GUILDOPENSTORAGE");
}

void GuildLevelUp(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  if (!po || !po->m_MyGuild) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->GuildCalcLevel)
    links->GuildCalcLevel(*po->m_MyGuild);
  else
    EnvSocialMissing("guilds", "GUILDLEVELUP");
}

void GuildSetExp(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  // Parameters are checked before the player, so a faulty script line is reported even when no
  // live player is behind the action. The operator text is passed on uninterpreted, and an
  // unreadable amount becomes 0.
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, p, "", info, "GUILDSETEXP");
    return;
  }
  TPlayObject* po = PlayOf(p);
  if (!po || !po->m_MyGuild) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->GuildSetExp)
    links->GuildSetExp(*po->m_MyGuild, info.sParam1, Str_ToInt64(info.sParam2, 0));
  else
    EnvSocialMissing("guilds", "GUILDSETEXP");
}

void GuildSetContri(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, p, "", info, "SETGUILDCONTRI");
    return;
  }
  TPlayObject* po = PlayOf(p);
  if (!po || !po->m_MyGuild) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->SetGuildContri)
    links->SetGuildContri(*po, info.sParam1, Str_ToInt64(info.sParam2, 0));
  else
    EnvSocialMissing("guild contribution", "SETGUILDCONTRI");
}

// ---- the player in front ----

TPlayObject* InFront(IScriptPlayer* p) {
  IWorldPlayer* w = p ? p->PosePlayer() : nullptr;
  TPlayObject* o = w ? w->AsPlayObject() : nullptr;
  return o && !o->m_boGhost && !o->m_boDeath ? o : nullptr;
}

void GetOppositeHumName(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* f = InFront(p);
  if (!f) return;
  const int n = ScriptVarNo(info.sParam1);
  if (n >= 0 && IsTextVarKind(VarKindOf(n))) ScriptVarWriteText(p, n, info.sParam1, f->m_sCharName);
}

void GetMaster(TNormNpc& npc, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  TPlayObject* f = InFront(p);
  // The player in front must be of the other gender; with nobody suitable there, or the same
  // gender, @MasterError runs instead. Only the acting player's master name is set, while both
  // displayed names are refreshed.
  if (f && f->m_btGender != po->m_btGender) {
    po->m_sMasterName = f->m_sCharName;
    po->RefShowName();
    f->RefShowName();
  } else {
    RunLabel(npc, po, "@MasterError");
  }
}

// Whether any live creature (a monster or an NPC too) stands on the cell
// in front: the separations tell "nobody there" from "no player there".
bool SomeoneInFront(TPlayObject& po) {
  TBaseObject* c = po.GetPoseCreate(true);
  return c && ValidCret(c) && !c->m_boGhost;
}

void NoEffect(TNormNpc&, IScriptPlayer*, const Info&) {}

// True when each player's front cell is the cell of the other. With one at (10,10) facing (11,10),
// the other must stand on (11,10) and face (10,10). A player with no valid front cell makes it
// false.
bool FacingEachOther(TPlayObject& a, TPlayObject& b) {
  std::int32_t ax = a.m_nCurrX, ay = a.m_nCurrY, bx = b.m_nCurrX, by = b.m_nCurrY;
  return a.GetFrontPosition(ax, ay) && ax == b.m_nCurrX && ay == b.m_nCurrY && b.GetFrontPosition(bx, by) &&
         bx == a.m_nCurrX && by == a.m_nCurrY;
}

void WorldLine(const std::string& text) { WorldSubsystems().SendBroadCastMsg(text); }

// Serves several steps of one dialogue. No parameter opens it for two spouses facing each other,
// REQUESTUNMARRY records one side's consent, and REQUESTUNMARRY with FORCE completes it without
// the partner's consent.
void UnMarry(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  if (po->m_sDearName.empty()) {
    RunLabel(npc, po, "@ExeMarryFail");
    return;
  }
  IWorldPlayer* fw = p->PosePlayer();
  TPlayObject* f = fw ? fw->AsPlayObject() : nullptr;
  if (!SomeoneInFront(*po)) {
    // There is no return here: after the label the code goes on to the parameter checks, which is
    // what lets FORCE work with nobody in front.
    RunLabel(npc, po, "@UnMarryCheckDir");
  } else if (info.sParam1.empty()) {
    if (!f) {
      RunLabel(npc, po, "@UnMarryTypeErr");
      return;
    }
    if (FacingEachOther(*po, *f) && po->m_sDearName == f->m_sCharName) {
      RunLabel(npc, po, "@StartUnMarry");
      RunLabel(npc, f, "@StartUnMarry");
      return;
    }
  }
  if (!SameTextAscii(info.sParam1, "REQUESTUNMARRY")) return;
  if (!info.sParam2.empty()) {
    if (!SameTextAscii(info.sParam2, "FORCE")) return;
    WorldLine("[" + npc.m_sCharName + "]: 我宣布" + po->m_sCharName + " 与" + po->m_sDearName + "  已经正式脱离夫妻关系！！！");
    const TDispatchWorld world = DispatchWorld();
    if (TPlayObject* spouse = world.PlayerByName ? world.PlayerByName(po->m_sDearName) : nullptr)
      OnPlayerThread(*spouse, [](TPlayObject& s) {
        ++s.m_btMarryCount;
        s.RefShowName();
      });
    ++po->m_btMarryCount;
    RunLabel(npc, po, "@UnMarryEnd");
    po->RefShowName();
    return;
  }
  if (!f) return;
  // Consent takes two calls. The first player sets its flag, finds the other's still false and
  // gets @WateUnMarry; when the partner then makes the same request, both flags are true and the
  // divorce is completed.
  po->m_boStartUnMarry = true;
  if (f->m_boStartUnMarry) {
    WorldLine("[" + npc.m_sCharName + "]: 我宣布" + f->m_sCharName + " 与" + po->m_sCharName + "  正式脱离夫妻关系。");
    for (TPlayObject* o : {po, f}) {
      ++o->m_btMarryCount;
      // Both flags are cleared before the closing labels run, so an old consent cannot count
      // toward a later request.
      o->m_boStartUnMarry = false;
      o->RefShowName();
    }
    RunLabel(npc, po, "@UnMarryEnd");
    RunLabel(npc, f, "@UnMarryEnd");
  } else {
    RunLabel(npc, po, "@WateUnMarry");
  }
}

std::string MasterText(const char* pattern, const std::string& npc, const std::string& s, const std::string& d) {
  return ReplaceNoCase(ReplaceNoCase(ReplaceNoCase(pattern, "%n", npc), "%s", s), "%d", d);
}

// Follows the same steps as UnMarry, but ends the bond by clearing m_sMasterName on both sides.
// The opening step differs by role: a player with m_boMaster set gets @UnIsMaster, otherwise the
// two sides get different labels.
void UnMaster(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  if (!po) return;
  if (po->m_sMasterName.empty()) {
    RunLabel(npc, po, "@ExeMasterFail");
    return;
  }
  IWorldPlayer* fw = p->PosePlayer();
  TPlayObject* f = fw ? fw->AsPlayObject() : nullptr;
  if (!SomeoneInFront(*po)) {
    RunLabel(npc, po, "@UnMasterCheckDir");
  } else if (info.sParam1.empty()) {
    if (!f) {
      RunLabel(npc, po, "@UnMasterTypeErr");
      return;
    }
    if (FacingEachOther(*po, *f) && po->m_sMasterName == f->m_sCharName) {
      if (po->m_boMaster) {
        RunLabel(npc, po, "@UnIsMaster");
      } else {
        RunLabel(npc, po, "@StartUnMaster");
        RunLabel(npc, f, "@WateUnMaster");
      }
      return;
    }
  }
  if (!SameTextAscii(info.sParam1, "REQUESTUNMASTER")) return;
  if (!info.sParam2.empty()) {
    if (!SameTextAscii(info.sParam2, "FORCE")) return;
    const std::string master = po->m_sMasterName;
    WorldLine(MasterText(kForceUnMasterMsg, npc.m_sCharName, po->m_sCharName, master));
    const TDispatchWorld world = DispatchWorld();
    // If the other party is online, its name field is cleared on its own thread. Otherwise its
    // name goes into the forced-release list, which is saved at once so that the entry outlasts a
    // restart; a failed save is only logged, and the player's own release still goes ahead.
    if (TPlayObject* m = world.PlayerByName ? world.PlayerByName(master) : nullptr) {
      OnPlayerThread(*m, [](TPlayObject& o) {
        o.m_sMasterName.clear();
        o.RefShowName();
      });
    } else if (TSideLists* lists = ServiceSideLists()) {
      // The master learns of it when it next comes online.
      lists->UnForceMasterList().Add(master);
      if (!lists->SaveUnForceMasterList()) OutErrorLog("UNMASTER: the forced-release list could not be saved");
    } else {
      EnvSocialMissing("side lists", "UNMASTER FORCE");
    }
    po->m_sMasterName.clear();
    RunLabel(npc, po, "@UnMasterEnd");
    po->RefShowName();
    return;
  }
  if (!f) return;
  po->m_boStartUnMaster = true;
  // The second consent completes the release; the first one shows @WateUnMaster to the asking
  // player and @RevUnMaster to the other, who has yet to agree.
  if (f->m_boStartUnMaster) {
    WorldLine(MasterText(kUnMasterOkMsg, npc.m_sCharName, po->m_sCharName, f->m_sCharName));
    for (TPlayObject* o : {po, f}) {
      o->m_sMasterName.clear();
      o->m_boStartUnMaster = false;
      o->RefShowName();
    }
    RunLabel(npc, po, "@UnMasterEnd");
    RunLabel(npc, f, "@UnMasterEnd");
  } else {
    RunLabel(npc, po, "@WateUnMaster");
    RunLabel(npc, f, "@RevUnMaster");
  }
}

// ---- wedding, divorce, castle ----

void ReqMarray(TNormNpc& npc, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  // The link is tested before the player here and in the actions below, so a missing subsystem is
  // reported even when there is no player to act on.
  if (!links->ReqMarray) return EnvSocialMissing("wedding manager", "REQMARRAY");
  // Unlike the neighbouring requests, this one also turns away a player already marked as a ghost.
  if (po && !po->m_boGhost) links->ReqMarray(npc, *po);
}
void ReqDivorce(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->ReqDivorce) return EnvSocialMissing("divorce manager", "REQDIVORCE");
  if (po) links->ReqDivorce(*po, info.nParam1);
}
void InitMarray(TNormNpc&, IScriptPlayer*, const Info&) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->InitMarray) return EnvSocialMissing("wedding manager", "INITMARRAY");
  links->InitMarray();
}
// A parameter read as a boolean: "true"/"false" in any case, or a number
// (0 false); anything else is false.
bool EnvParamBool(const std::string& s) {
  // For example "True" and "2" give true, while "0", "yes" and an empty parameter give false, so
  // an unclear answer to a wedding or divorce request counts as a refusal.
  if (SameTextAscii(s, "TRUE")) return true;
  if (SameTextAscii(s, "FALSE") || !IsStringNumber(s)) return false;
  return Str_ToInt64(s, 0) != 0;
}
void MarrayAgree(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->MarrayAgree) return EnvSocialMissing("wedding manager", "MARRAYAGREE");
  if (po) links->MarrayAgree(*po, EnvParamBool(info.sParam1));
}
void DivorceAgree(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = PlayOf(p);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->DivorceAgree) return EnvSocialMissing("divorce manager", "DIVORCEAGREE");
  if (po) links->DivorceAgree(*po, EnvParamBool(info.sParam1));
}
void TransToSpouse(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = PlayOf(p);
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->TransToSpouse) return EnvSocialMissing("wedding manager", "TRANSTOSPOUSE");
  if (po) links->TransToSpouse(*po);
}
void AddAttackKorvathAll(TNormNpc&, IScriptPlayer*, const Info&) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->CastleAddAttackerAll) return EnvSocialMissing("castle", "ADDATTACKKORVATHALL");
  links->CastleAddAttackerAll();
}
void ReSetCastle(TNormNpc&, IScriptPlayer*, const Info&) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->CastleReset) return EnvSocialMissing("castle", "RESETCASTLE");
  links->CastleReset();
}

}  // namespace envsocial

// Binds action numbers to the handlers above. The numbers are what a parsed script action is
// matched by, so changing one rebinds existing scripts. 811 and 944 deliberately lead to the same
// handler, and 259 and 275 are bound to one that does nothing.
void RegisterEnvSocialActions() {
  using namespace envsocial;
  RegisterNpcAction(378, &ExitGroup);
  RegisterNpcAction(379, &DeleteGroupMember);
  RegisterNpcAction(370, &GetGroupCount);
  RegisterNpcAction(335, &GuildNoticeMsg);
  RegisterNpcAction(290, &GuildBuildPoint);
  RegisterNpcAction(291, &GuildAuraePoint);
  RegisterNpcAction(292, &GuildStabilityPoint);
  RegisterNpcAction(293, &GuildFlourishPoint);
  RegisterNpcAction(363, &ChangeGuildMemCount);
  RegisterNpcAction(364, &ChangeGuildMaster);
  RegisterNpcAction(362, &DelGuildMember);
  RegisterNpcAction(616, &GetGuildInfo);
  RegisterNpcAction(617, &GetGuildsNumber);
  RegisterNpcAction(365, &GuildMapMove);
  RegisterNpcAction(861, &DismissGuild);
  RegisterNpcAction(842, &GuildSetGold);
  RegisterNpcAction(838, &GuildOpenStorage);
  RegisterNpcAction(839, &GuildLevelUp);
  RegisterNpcAction(840, &GuildSetExp);
  RegisterNpcAction(841, &GuildSetContri);
  RegisterNpcAction(14, &GetOppositeHumName);
  RegisterNpcAction(258, &UnMarry);
  RegisterNpcAction(259, &NoEffect);
  RegisterNpcAction(275, &NoEffect);
  RegisterNpcAction(802, &ReqMarray);
  RegisterNpcAction(808, &ReqDivorce);
  RegisterNpcAction(938, &InitMarray);
  RegisterNpcAction(809, &MarrayAgree);
  RegisterNpcAction(810, &DivorceAgree);
  RegisterNpcAction(811, &TransToSpouse);
  RegisterNpcAction(944, &TransToSpouse);
  RegisterNpcAction(260, &GetMaster);
  RegisterNpcAction(278, &UnMaster);
  RegisterNpcAction(357, &AddAttackKorvathAll);
  RegisterNpcAction(477, &ReSetCastle);
}

}  // namespace quarn
