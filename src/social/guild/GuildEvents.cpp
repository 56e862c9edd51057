// The guild's custom event reports (DiyMsgGuildOpt), the map-entry report
// (ClientFps), the guild requests' rows in the player's dispatch, the
// player's own queued guild messages, the guild hooks and the guild
// official's view of the guilds.
#include <mutex>

#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NpcGuilds.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayDiyMsg.h"
#include "social/castle/CastleParts.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildEvents.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildParts.h"

namespace quarn {

namespace {

// Kept as separate pairs because the recog numbers are reused: 1 accepts one applicant in GrAdd,
// starts watching a guild in GrFocus and accepts an invitation to join in GrAccept. The rows that
// test these constants have no final else, so a recog of 0 or 3 there ends without a handler being
// called.
constexpr std::int64_t kEvRecogAcceptOne = 1, kEvRecogAcceptAll = 2;
constexpr std::int64_t kEvRecogFocus = 1, kEvRecogFocusCancel = 2;
// GrJoinConfig borrows this pair as well: with 1 the handler gets the request's text, with 2 it
// gets an empty string whatever the client sent.
constexpr std::int64_t kEvRecogJoinAccept = 1, kEvRecogJoinRefuse = 2;

std::string EvBody(const TProcessMessage& m) { return ClientBodyText(m.sMsg); }
// Used by the rows whose handler takes a 32-bit number (relation kind, practice, map entry). Gold,
// storage, refusal, cancel-war and alliance-answer rows hand nParam1 on without this cast, so a
// new row should pick by its handler's parameter type.
std::int32_t EvRecog32(const TProcessMessage& m) { return static_cast<std::int32_t>(m.nParam1); }

// ---- rows ----
#define QUARN_GUILD_ROW(name, call)                         \
  bool name(TPlayObject& p, TProcessMessage& m) {           \
    (void)m;                                                \
    call;                                                   \
    return false;                                           \
  }

// Each row becomes a function with the dispatch's signature that runs its second argument as a
// statement, which is why an if/else chain can be given there. Commas must stay inside parentheses
// or the preprocessor counts a third argument. The row returns false whatever the handler did, so
// a refusal by the handler is not visible to the dispatch; EvBody runs just in the rows that name
// it.
QUARN_GUILD_ROW(GrList, ClientGuildList(p))
QUARN_GUILD_ROW(GrQueryBuild, ClientQueryBuildGuild(p))
QUARN_GUILD_ROW(GrBuild, ClientBuildGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrInfo, ClientGetGuildInfo(p))
QUARN_GUILD_ROW(GrInfoById, ClientGuildInfoByGuid(p, EvBody(m)))
QUARN_GUILD_ROW(GrMembers, ClientGuildMemberList(p))
QUARN_GUILD_ROW(GrJoin, ClientQqJoinGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrJoinCancel, ClientQqCancelJoinGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrJoinList, ClientGuildJoinList(p))
QUARN_GUILD_ROW(GrJoinMembers, ClientGuildJoinMemberList(p))
QUARN_GUILD_ROW(GrAdd, if (m.nParam1 == kEvRecogAcceptOne) ClientGuildAddMember(p, EvBody(m));
                else if (m.nParam1 == kEvRecogAcceptAll) ClientGuildAddAllMember(p))
QUARN_GUILD_ROW(GrReject, ClientDelGuildJoinMem(p, EvBody(m)))
QUARN_GUILD_ROW(GrAccept, if (m.nParam1 == kEvRecogJoinAccept) ClientGuildAcceptJoin(p, EvBody(m));
                else if (m.nParam1 == kEvRecogJoinRefuse) ClientGuildRefuseJoin(p, EvBody(m)))
QUARN_GUILD_ROW(GrInvite, ClientInivitGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrAgree, ClientGreeJoinGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrRefuse, ClientRefuseGuild(p, m.nParam1, EvBody(m)))
QUARN_GUILD_ROW(GrQuit, ClientQuitGuild(p))
QUARN_GUILD_ROW(GrExpel, ClientGuildDelMember(p, EvBody(m)))
QUARN_GUILD_ROW(GrClose, ClientCloseGuild(p))
QUARN_GUILD_ROW(GrRelation, ClientGetGuildRelation(p, EvRecog32(m)))
QUARN_GUILD_ROW(GrFocus, if (m.nParam1 == kEvRecogFocus) ClientGuildFocus(p, EvBody(m));
                else if (m.nParam1 == kEvRecogFocusCancel) ClientGuildFocusCancel(p, EvBody(m)))
QUARN_GUILD_ROW(GrBattle, ClientGuildBattle(p, EvBody(m)))
QUARN_GUILD_ROW(GrCancelWarList, ClientGuildCancelWarList(p))
QUARN_GUILD_ROW(GrCancelWarRequest, ClientGuildCancelWarRequest(p, EvBody(m)))
QUARN_GUILD_ROW(GrCancelWar, ClientGuildCancelWar(p, EvBody(m), m.nParam1))
QUARN_GUILD_ROW(GrAllyApply, ClientGuildAllianceApply(p, EvBody(m)))
QUARN_GUILD_ROW(GrAllyOpt, ClientGuildAllianceConfirm(p, EvBody(m), m.nParam1))
QUARN_GUILD_ROW(GrAllyList, ClientGuildAllianceList(p))
QUARN_GUILD_ROW(GrAllyCancel, ClientGuildCancelAlly(p, EvBody(m)))
QUARN_GUILD_ROW(GrAlly, (void)p)  // the old alliance request does nothing
QUARN_GUILD_ROW(GrRank, ClientSetRank(p, EvBody(m)))
QUARN_GUILD_ROW(GrSetAuth, ClientSetAuth(p, EvBody(m)))
QUARN_GUILD_ROW(GrRankList, ClientGuildRankList(p))
QUARN_GUILD_ROW(GrRankNew, ClientGuildRankNew(p, EvBody(m)))
QUARN_GUILD_ROW(GrRankDel, ClientGuildRankDel(p, EvBody(m)))
QUARN_GUILD_ROW(GrSetGuild, ClientSetGuild(p, EvBody(m)))
QUARN_GUILD_ROW(GrJoinConfig, if (m.nParam1 == kEvRecogJoinAccept || m.nParam1 == kEvRecogJoinRefuse)
                ClientGuildJoinConfig(p, m.nParam1, m.nParam1 == kEvRecogJoinAccept ? EvBody(m) : std::string()))
QUARN_GUILD_ROW(GrNotice, ClientGuildUpdateNotice(p, EvBody(m)))
QUARN_GUILD_ROW(GrAddGold, ClientGuildAddGold(p, m.nParam1))
QUARN_GUILD_ROW(GrPracticeList, ClientGuildPracticeList(p))
QUARN_GUILD_ROW(GrPlayerPractice, ClientGuildPlayerPractice(p))
QUARN_GUILD_ROW(GrPracticeUp, ClientGuildPracticeLevelUp(p, EvRecog32(m)))
QUARN_GUILD_ROW(GrRevolt, ClientGuildRevolt(p))
QUARN_GUILD_ROW(GrOpenStorage, ClientGuildOpenStorage(p))
QUARN_GUILD_ROW(GrStore, ClientGuildStorageItem(p, EvBody(m), m.nParam1))
QUARN_GUILD_ROW(GrTake, ClientGuildTakeBackStorageItem(p, EvBody(m), m.nParam1))
QUARN_GUILD_ROW(GrDestroy, ClientGuildDestoryStorageItem(p, EvBody(m)))
QUARN_GUILD_ROW(GrFps, ClientFps(p, EvRecog32(m), EvBody(m)))

#undef QUARN_GUILD_ROW

// RM_THR_QUITGUILD: an expelled player's guild fields, summary and name.
bool GrQueuedQuit(TPlayObject& p, TProcessMessage&) {
  // The message is queued, so the player's state is looked at when it is handled, not when it was
  // sent. If he has a guild by then, its link and buff are left alone and he just gets the summary
  // and name refresh below.
  if (!GuildOf(p)) {
    GuildSetPlayerGuild(p, nullptr);
    // Comes after the link is cleared, so the buff is worked out for a player without a guild.
    CalcGuildBuff(p);
  }
  p.SendMyGuild(1);
  p.RefShowName();
  return false;
}

// RM_GUILDRANK_CHANGE: the rank change on to the client.
bool GrQueuedRankChange(TPlayObject& p, TProcessMessage& m) {
  // The queued text is held as GBK while the client is sent UTF-8, so the conversion belongs at
  // this last step; both numbers go through unchanged.
  p.SendDefMessage(SM_GUILDRANK_CHANGE, m.nParam1, m.nParam2, 0, 0, GbkToUtf8(m.sMsg));
  return false;
}

// The guild official's view of the guilds.
class TGuildOfficialView final : public INpcGuilds {
 public:
  // Adapter between the NPC code, which knows just TBaseObject, and the manager. The payment
  // callback is not run here but handed on, and the Official tag tells the manager which kind of
  // founding answer is wanted. When there is no manager, or the object is null or not a player,
  // the result is false, pay is never called and bAnswerLater is left as the caller set it.
  bool AddGuild(const std::string& sName, TBaseObject* player, const std::function<bool(TMoveSide& paid)>& pay,
                bool* bAnswerLater) override {
    TGuildManager* m = GuildManager();
    auto* p = dynamic_cast<TPlayObject*>(player);
    return m && p && m->AddGuild(sName, p, pay, TFoundingAnswer::Official, bAnswerLater);
  }
  // Looks up by guild id, unlike IGuildList::FindGuild, which takes a name. A guild that is still
  // listed but already closed counts as not found.
  bool FindGuild(const std::string& sGuildID) override {
    TGuildManager* m = GuildManager();
    TGUild* g = m ? m->FindGuildById(sGuildID) : nullptr;
    return g && !g->IsClosed();
  }
  bool TakeMemberGuild(TBaseObject* player) override {
    TGuildManager* m = GuildManager();
    auto* p = dynamic_cast<TPlayObject*>(player);
    // The conditional covers both tests, so p is read only when manager and player exist.
    // Membership is asked of the manager by user id, not taken from the player's own link, since
    // setting that link is the purpose here. With no guild found the method returns false and
    // leaves the present link untouched.
    TGUild* g = m && p ? m->MemberOfGuild(p->m_sUserID) : nullptr;
    if (!g) return false;
    GuildSetPlayerGuild(*p, g);
    return true;
  }
  bool ReQuestGuildWar(TBaseObject* player, const std::string& sGuildID) override {
    auto* p = dynamic_cast<TPlayObject*>(player);
    // The qualifier is required: inside the class the plain name finds this method and hides the
    // free function, so the call with a player reference would not compile.
    return p && quarn::ReQuestGuildWar(*p, sGuildID);
  }
};

// Lives as long as the process because its address is handed to SetNpcGuilds. It holds no state
// and asks for the manager on each call, so it does not matter whether the manager exists at
// installation.
TGuildOfficialView g_EvGuildOfficialView;

void EvInstallGuildReport(TPlayObject& p, std::int32_t kind, const std::string& id, const std::string& name) {
  DiyMsgGuildOpt(p, kind, id, name);
}

}  // namespace

// Id and name come in as arguments, so the report does not depend on the player's guild link,
// which may already be gone on a leave. An unknown kind returns before anything is built or sent.
void DiyMsgGuildOpt(TPlayObject& p, std::int32_t kind, const std::string& sGuildID, const std::string& sGuildName) {
  const char* ev = nullptr;
  switch (kind) {
    case 1: ev = "_create_guild_"; break;
    case 2: ev = "_add_guild_"; break;
    case 3: ev = "_leave_guild_"; break;
    case 4: ev = "_del_guild_"; break;
    default: return;
  }
  // The ordered type keeps keys in insertion order. Kind 3 yields "_leave_guild_" with guild_id
  // and guild_name; kind 1 yields "_create_guild_" with those two followed by creator_id and
  // creator_name, for which p has to be the founder.
  nlohmann::ordered_json j;
  j["guild_id"] = sGuildID;
  j["guild_name"] = sGuildName;
  if (kind == 1) {
    j["creator_id"] = p.m_sUserID;
    j["creator_name"] = p.m_sCharName;
  }
  ReportPlayerDiyMsg(p, ev, guildjson::Text(j));
}

// Map id and frame rate are taken from the request, while guild and war state are read from the
// server's own objects at this moment.
void ClientFps(TPlayObject& p, std::int32_t nFps, const std::string& sMapId) {
  TGUild* g = GuildOf(p);
  bool war = false;
  // The flag stays false without a guild or without a castle; being on either the defending or the
  // attacking side sets it.
  if (g)
    if (TUserCastle* c = Castle()) war = c->IsDefenseGuild(g) || c->IsAttackGuild(static_cast<const ICreatureGuild*>(g));
  nlohmann::ordered_json j;
  j["map_id"] = sMapId;
  j["fps"] = nFps;
  // The guild keys are written even for a player without a guild, as empty strings, so the report
  // has the same fields in each case.
  j["guild_id"] = g ? g->sGuildID : std::string();
  j["guild_name"] = g ? g->sGuildName : std::string();
  // Written as the number 1 or 0, not as a JSON true or false.
  j["iskorvathwar"] = war ? 1 : 0;
  ReportPlayerDiyMsg(p, "_enter_map_", guildjson::Text(j));
}

// Fills each field of TGuildHooks; a field added there stays empty, and is therefore skipped,
// until it is set here too. The lambdas capture nothing, so the hooks can be kept for any length
// of time.
TGuildHooks GuildHandlerHooks() {
  TGuildHooks h;
  h.DiyMsgGuildOpt = &EvInstallGuildReport;
  h.ClientGuildMemberList = [](TPlayObject& p) { ClientGuildMemberList(p); };
  h.toClient = [](TGUild& g) { return g.toClient(); };
  h.GuildRelationList = [](TPlayObject& p, std::int32_t kind) {
    // The guild is looked up when the hook runs, so a player who has left in the meantime gets an
    // empty text.
    TGUild* g = GuildOf(p);
    return g ? g->GetGuildRelationList(&p, kind) : std::string();
  };
  // Bound to the sending function, not to the request handler of the same name as the field: that
  // handler takes just the player, while here the list text is already made.
  h.ClientGuildList = [](TPlayObject& p, const std::string& sList) { GuildSendGuildList(p, sList); };
  h.ClientGuildCancelWarList = [](TPlayObject& p) { ClientGuildCancelWarList(p); };
  return h;
}

void InstallGuildHandlers() {
  static std::once_flag once;
  // Repeated or simultaneous calls install once, and later callers wait until the first has
  // finished. If the installation throws, the flag stays unset and the next call runs it again
  // from the start.
  std::call_once(once, [] {
    const struct {
      std::int32_t ident;
      const char* name;
      TPlayOperateFn fn;
    } rows[] = {
        {CM_GUILDLIST, "CM_GUILDLIST", &GrList},
        {CM_BUILDGUILDINFO, "CM_BUILDGUILDINFO", &GrQueryBuild},
        {CM_CREATEGUILD, "CM_CREATEGUILD", &GrBuild},
        {CM_GETGUILDINFO, "CM_GETGUILDINFO", &GrInfo},
        {CM_GUILDINFOBYGUID, "CM_GUILDINFOBYGUID", &GrInfoById},
        {CM_GUILDMEMBERLIST, "CM_GUILDMEMBERLIST", &GrMembers},
        {CM_JOINGUILD, "CM_JOINGUILD", &GrJoin},
        {CM_GUILDJOINCANCEL, "CM_GUILDJOINCANCEL", &GrJoinCancel},
        {CM_GUILDJOINLIST, "CM_GUILDJOINLIST", &GrJoinList},
        {CM_GUILDJOINMEMLIST, "CM_GUILDJOINMEMLIST", &GrJoinMembers},
        {CM_GUILDADDMEMBER, "CM_GUILDADDMEMBER", &GrAdd},
        {CM_GUILDREJECTJOIN, "CM_GUILDREJECTJOIN", &GrReject},
        {CM_GUILDACCEPTJOIN, "CM_GUILDACCEPTJOIN", &GrAccept},
        {CM_INVITJOIN, "CM_INVITJOIN", &GrInvite},
        {CM_GREEINVITJOIN, "CM_GREEINVITJOIN", &GrAgree},
        {CM_REFUSEGUILD, "CM_REFUSEGUILD", &GrRefuse},
        {CM_GUILD_QUIT, "CM_GUILD_QUIT", &GrQuit},
        {CM_GUILDDELMEMBER, "CM_GUILDDELMEMBER", &GrExpel},
        {CM_GUILDCLOSE, "CM_GUILDCLOSE", &GrClose},
        {CM_GUILDRELATION, "CM_GUILDRELATION", &GrRelation},
        {CM_GUILDFOCUS, "CM_GUILDFOCUS", &GrFocus},
        {CM_GUILDBATTLE, "CM_GUILDBATTLE", &GrBattle},
        {CM_GUILDCANCELWARLIST, "CM_GUILDCANCELWARLIST", &GrCancelWarList},
        {CM_CANCELGUILWARREQUEST, "CM_CANCELGUILWARREQUEST", &GrCancelWarRequest},
        {CM_CANCELGUILWAR, "CM_CANCELGUILWAR", &GrCancelWar},
        {CM_GUILDALLIANCEAPPLY, "CM_GUILDALLIANCEAPPLY", &GrAllyApply},
        {CM_GUILDALLIANCEOPT, "CM_GUILDALLIANCEOPT", &GrAllyOpt},
        {CM_GUILDALLIANCELIST, "CM_GUILDALLIANCELIST", &GrAllyList},
        {CM_CANCELGUILDALLY, "CM_CANCELGUILDALLY", &GrAllyCancel},
        {CM_GUILDALLY, "CM_GUILDALLY", &GrAlly},
        {CM_GUILDRANK, "CM_GUILDRANK", &GrRank},
        {CM_GUILDSETAUTH, "CM_GUILDSETAUTH", &GrSetAuth},
        {CM_GUILDRANKLIST, "CM_GUILDRANKLIST", &GrRankList},
        {CM_GUILDRANKNEW, "CM_GUILDRANKNEW", &GrRankNew},
        {CM_GUILDRANKDEL, "CM_GUILDRANKDEL", &GrRankDel},
        {CM_SETGUILDINFO, "CM_SETGUILDINFO", &GrSetGuild},
        {CM_GUILDJOINCONFIG, "CM_GUILDJOINCONFIG", &GrJoinConfig},
        {CM_GUILDUPDATENOTICE, "CM_GUILDUPDATENOTICE", &GrNotice},
        {CM_GUILDADDGOLD, "CM_GUILDADDGOLD", &GrAddGold},
        {CM_GUILDPRACTICELIST, "CM_GUILDPRACTICELIST", &GrPracticeList},
        {CM_GUILDPLAYERPRACTICE, "CM_GUILDPLAYERPRACTICE", &GrPlayerPractice},
        {CM_GUILDPRACTICELEVELUP, "CM_GUILDPRACTICELEVELUP", &GrPracticeUp},
        {CM_GUILDREVOLT, "CM_GUILDREVOLT", &GrRevolt},
        {CM_GUILDOPENSTORAGE, "CM_GUILDOPENSTORAGE", &GrOpenStorage},
        {CM_GUILDSTORAGEITEM, "CM_GUILDSTORAGEITEM", &GrStore},
        {CM_GUILDTAKEBACKSTORAGEITEM, "CM_GUILDTAKEBACKSTORAGEITEM", &GrTake},
        {CM_GUILDDESTORYSTORAGEITEM, "CM_GUILDDESTORYSTORAGEITEM", &GrDestroy},
        {CM_MAPFPS, "CM_MAPFPS", &GrFps},
        {RM_THR_QUITGUILD, "RM_THR_QUITGUILD", &GrQueuedQuit},
        {RM_GUILDRANK_CHANGE, "RM_GUILDRANK_CHANGE", &GrQueuedRankChange},
    };
    // The table is local and gone after this call, but the names are string literals and the
    // functions are static, so what is registered stays valid. A new request needs both a row
    // function above and an entry in this table.
    for (const auto& r : rows) RegisterPlayOperate(r.ident, r.name, r.fn);
    SetGuildHooks(GuildHandlerHooks());
    SetNpcGuilds(&g_EvGuildOfficialView);
  });
}

}  // namespace quarn
