// The player's membership requests: the guild list and information,
// founding, applications, accepting and refusing applicants, invitations,
// leaving, expelling and dissolving.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/castle/CastleParts.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildParts.h"
#include "player/items/PlayItemUtil.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// The joined notice is put together in GuildJoinTips as this text, the character's name and then
// kMhGuildJoinedFmt2. The opening and closing brackets sit in different strings, so change them as
// a pair.
constexpr const char kMhGuildJoinedFmt1[] = "『";
constexpr const char kMhGuildJoinedFmt2[] = "』加入了行会";
// MhRejoinWaitText fills the %d by plain text replacement, not through a printf call. Just the
// first mark is replaced, so the text should hold one.
constexpr const char kMhGuildRejoinWait[] = "退出行会后，需要%d秒才能再次进入行会!";
constexpr const char kMhGuildNoJoinInWar[] = "攻城战期间无法加入行会！!";
constexpr const char kMhGuildRefusedHint[] = "对方拒绝加入行会";
constexpr const char kMhGuildAutoRefusedHint[] = "对方自动拒绝加入行会";
constexpr std::int32_t kMhGuildListSeriesOne = 1;
// The most user ids one accept or refuse request names.
constexpr std::size_t kMhGuildBodyIdsMax = 200;

// Null until SetGuildCloseLink stores a link. The pointer is not owned here and is not deleted
// here, so whoever registers a link keeps it alive while it is registered. ClientCloseGuild reads
// it once into a local and works with that copy.
std::atomic<IGuildCloseLink*> g_MhGuildCloseLink{nullptr};

// Invitations: invitee user id -> (guild id, unix second it ends).
std::mutex g_MhGuildInviteMu;
// A multimap, because one player can hold invitations of several guilds at once, and more than one
// of the same guild. Every access takes g_MhGuildInviteMu.
std::multimap<std::string, std::pair<std::string, std::int64_t>> g_MhGuildInvites;

void MhRecordInvitation(const std::string& sInvitee, const std::string& sGuildID) {
  const std::int64_t now = GetUnixTime();
  std::lock_guard<std::mutex> l(g_MhGuildInviteMu);
  // Each new invitation first sweeps out the ended ones of all players, so unanswered invitations
  // do not pile up. erase returns the next valid iterator, which is why the loop header has no
  // increment. An entry whose end second equals now counts as ended, in line with the test in
  // MhTakeInvitation.
  for (auto it = g_MhGuildInvites.begin(); it != g_MhGuildInvites.end();)
    it = it->second.second <= now ? g_MhGuildInvites.erase(it) : std::next(it);
  // The stored second is the first one at which the invitation no longer counts. With a span of 60
  // seconds, one recorded at second 1000 stores 1060 and can be taken through second 1059.
  g_MhGuildInvites.emplace(sInvitee, std::make_pair(sGuildID, now + kGuildInviteSeconds));
}

// Takes a live invitation of that guild for the invitee; false: none.
bool MhTakeInvitation(const std::string& sInvitee, const std::string& sGuildID) {
  const std::int64_t now = GetUnixTime();
  std::lock_guard<std::mutex> l(g_MhGuildInviteMu);
  // Just this invitee's entries are walked. Entries that have ended are passed over and left for
  // the sweep in MhRecordInvitation.
  auto [b, e] = g_MhGuildInvites.equal_range(sInvitee);
  for (auto it = b; it != e; ++it)
    if (it->second.first == sGuildID && it->second.second > now) {
      // Taking an invitation removes it, so one entry admits at most once. The iterator is invalid
      // after the erase, so the loop must be left at once.
      g_MhGuildInvites.erase(it);
      return true;
    }
  return false;
}

// Counts UTF-8 characters instead of bytes: continuation bytes have the bit form 10xxxxxx and are
// skipped, so each character counts once by its lead byte. "行会" is six bytes long and gives 2.
std::size_t MhGuildNameChars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string MhRejoinWaitText(std::int64_t seconds) {
  std::string s = kMhGuildRejoinWait;
  const auto at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(seconds));
  return s;
}

// Seconds left of the quit cool-down (0: none).
std::int64_t MhRejoinWait(const TPlayObject& p) {
  // Without a loaded configuration the cool-down is 0, and a past leaving time then gives no wait.
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t cd = cfg ? cfg->nQuitGuildCD : 0;
  const std::int64_t left = static_cast<std::int64_t>(p.m_SysVal[kGuildSysValLeftAt]);
  const std::int64_t now = GetUnixTime();
  // With a cool-down of 3600 and a leaving time 1000 seconds ago, 1000 < 3600 holds and 2600
  // seconds are left. A player who has not left a guild has 0 stored, which puts the leaving time
  // so far back that an ordinary cool-down is long over.
  return now - left < cd ? cd + left - now : 0;
}

// A closed guild is treated like one that does not exist, so callers need just the null test. The
// queued steps in this file use it to find a guild again by its id after a change of thread.
TGUild* MhFindById(const std::string& sGuildID) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(sGuildID) : nullptr;
  return g && !g->IsClosed() ? g : nullptr;
}

bool MhCastleAtWar() {
  TUserCastle* c = Castle();
  return c && c->UnderWar();
}

// An expelled member, on his thread: the link goes now, the rest with his
// queued message.
void MhExpelled(TPlayObject& o) {
  o.m_MyGuild = nullptr;
  o.uMsg->SendMsg(nullptr, RM_THR_QUITGUILD, 0, 0, 0, 0, "");
}

// Finishes an admission that AddMember has already recorded. The guild link is set first, because
// the name, the abilities and the guild information sent afterwards are to reflect the new guild.
void MhAdmitted(TPlayObject& p, TGUild& g) {
  GuildSetPlayerGuild(p, &g);
  p.RefShowName();
  CalcGuildBuff(p);
  GuildJoinTips(g, p);
  p.SendMyGuild(0);
}

}  // namespace

void SetGuildCloseLink(IGuildCloseLink* link) { g_MhGuildCloseLink.store(link); }

void ClearGuildInvitations() {
  std::lock_guard<std::mutex> l(g_MhGuildInviteMu);
  g_MhGuildInvites.clear();
}

// Keeps the player's copies of guild name, id, rank name and rank number in step with his guild
// link. A null guild clears them all together, so no label of the old guild outlives the link.
void GuildSetPlayerGuild(TPlayObject& p, TGUild* g) {
  p.m_MyGuild = g;
  if (!g) {
    p.m_sGuildName.clear();
    p.m_sGuildID.clear();
    p.m_sGuildRankName.clear();
    p.m_nGuildRankNo = 0;
    return;
  }
  // GetRankName returns the rank's name and hands back its number through this variable.
  std::int32_t no = 0;
  p.m_sGuildRankName = g->GetRankName(p, no);
  p.m_nGuildRankNo = no;
  p.m_sGuildName = g->sGuildName;
  p.m_sGuildID = g->sGuildID;
}

// Call this after the guild link has changed. The two stored guild values are zeroed before
// RecalcAbilitys, so the recalculation does not start from what the former guild left there, and
// the client is then sent the result.
void CalcGuildBuff(TPlayObject& p) {
  p.m_SysVal[kGuildSysValExpSummary] = 0;
  p.m_SysVal[kGuildSysValExpGiven] = 0;
  p.RecalcAbilitys();
  p.SendAbility();
}

// The notice goes out to the guild just when the configuration asks for it; without a
// configuration there is none.
void GuildJoinTips(TGUild& g, TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boJoinGuildTips)
    g.SendGuildMsg(std::string(kMhGuildJoinedFmt1) + p.m_sCharName + kMhGuildJoinedFmt2);
}

std::uint32_t GuildContri(const TPlayObject& p) { return static_cast<std::uint32_t>(p.m_SysVal[kGuildSysValContri]); }

void GuildSetContri(TPlayObject& p, std::uint32_t v) { p.m_SysVal[kGuildSysValContri] = v; }

// ---- lists and information ----

void ClientGuildList(TPlayObject& p) {
  TGuildManager* m = GuildManager();
  if (!m) return;
  // The player's own guild, which may be null, is passed along as the point of view for the list.
  GuildSendGuildList(p, m->GuildListToClient(GuildOf(p)));
}

void ClientQueryBuildGuild(TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  nlohmann::ordered_json j;
  // The price travels as "type|amount": money type 1 and price 50000 give "1|50000". If either is
  // not positive, the text is empty and no price is shown to the client.
  j["gold"] = cfg && cfg->nGuildMoneyType > 0 && cfg->nBuildGuildPrice > 0
                  ? std::to_string(cfg->nGuildMoneyType) + "|" + std::to_string(cfg->nBuildGuildPrice)
                  : std::string();
  j["item"] = cfg ? cfg->sWomaHorn : std::string();
  j["level"] = cfg ? cfg->nBuildGuildLevel : 0;
  p.SendDefMessage(SM_BUILDGUILDINFO, 0, 0, 0, 0, guildjson::Text(j));
}

// The checks write into one code, and later ones replace earlier ones, so their order decides what
// the client is told. Being in a guild hides a missing price or horn, and a name already taken
// (-5) wins over all the others. Nothing is taken from the player unless the code is still 0 at
// the end.
void ClientBuildGuild(TPlayObject& p, const std::string& sName) {
  const TGameConfig* cfg = g_DataConfig.Get();
  TGuildManager* mgr = GuildManager();
  const std::size_t chars = MhGuildNameChars(sName);
  std::int32_t code = 0;
  if (sName.empty()) code = -4;
  if (chars < kGuildNameMinChars || chars > kGuildNameMaxChars) code = -6;
  const std::int32_t moneyType = cfg ? cfg->nGuildMoneyType : 0;
  const std::int32_t price = cfg ? cfg->nBuildGuildPrice : 0;
  const std::string horn = cfg ? cfg->sWomaHorn : std::string();
  TUserItem* hornItem = nullptr;
  if (GuildOf(p)) {
    // The money and the horn are checked just when the test before them passed, so hornItem is set
    // only for a player without a guild who can pay.
    code = -1;
  } else if (price != 0 && moneyType != 0 && !p.CheckMoney(moneyType, price)) {
    code = -2;
  } else if (!horn.empty()) {
    hornItem = p.Bagt().GetItemsByStdName(horn);
    if (!hornItem) code = -3;
  }
  // A name that is too long ends as -4, replacing the -6 set above; one that is too short keeps -6
  // unless a later check replaces it.
  if (chars > kGuildNameMaxChars) code = -4;
  if (mgr && mgr->FindGuildFromName(sName)) code = -5;
  if (code == 0) {
    // The horn (one piece) and the price are taken before any row of the
    // guild, as the founder's side of the founding: its rows are written
    // with it, and the founder is answered once they are.
    const auto pay = [&](TMoveSide& paid) {
      const bool money = price != 0 && moneyType != 0;
      if (money) {
        if (!p.ChangeMoney(moneyType, '-', static_cast<std::uint64_t>(price), 0, "ClientBuildGuild", true)) return false;
        // Noted as a change of balance, so a payment is negative: a price of 50000 is entered as
        // -50000.
        paid.money.emplace_back(moneyType, -static_cast<std::int64_t>(price));
      }
      // The money has already gone when the horn is taken. If the horn can't be taken, the money
      // is given back before the founding is refused, so the player does not pay for nothing.
      if (hornItem && !MoveTakeItemPieces(p, hornItem->MakeIndexEx(), 1, paid, "NPC收回ex")) {
        if (money) p.ChangeMoney(moneyType, '+', static_cast<std::uint64_t>(price), 0, "ClientBuildGuild", true);
        return false;
      }
      return true;
    };
    bool answerLater = false;
    if (!mgr || !mgr->AddGuild(sName, &p, pay, TFoundingAnswer::Client, &answerLater)) {
      code = -4;
    } else {
      // The new guild is looked up through the founder's membership, and his link is set before
      // his name, guild information and the list are sent out again.
      if (TGUild* g = mgr->MemberOfGuild(p.m_sUserID)) {
        GuildSetPlayerGuild(p, g);
        p.RefShowName();
        p.SendMyGuild(0);
        p.FuncNpcCall("@BuildGuild", std::vector<std::string>{});
        ClientGuildList(p);
      }
      if (answerLater) return;  // the founding's commit answers
    }
  }
  p.SendDefMessage(SM_BUILDGUILD_OK, code, 0, 0, 0, {});
}

void ClientGetGuildInfo(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  p.SendDefMessage(SM_GUILDINFO, GuildContri(p), cfg ? cfg->nGuildMasterOffTime : 0,
                   cfg ? cfg->nGuildRevoltTime : 0, 0, g->toClient());
}

void ClientGuildInfoByGuid(TPlayObject& p, const std::string& sGuildID) {
  if (TGUild* g = MhFindById(sGuildID)) p.SendDefMessage(SM_GUILDINFOBYGUID, 0, 0, 0, 0, g->toClient());
}

void ClientGuildMemberList(TPlayObject& p) {
  if (TGUild* g = GuildOf(p)) p.SendDefMessage(SM_SENDGUILDMEMBERLIST, 0, 0, 0, kMhGuildListSeriesOne, g->MemListToClient());
}

// ---- applications ----

void ClientQqJoinGuild(TPlayObject& p, const std::string& sGuildID) {
  // Applies to a guild, or joins it directly when the guild has automatic joining switched on. The
  // checks run from the player's own state to the guild's rules, and the first that fails gives
  // the code.
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::uint64_t now = GetTickCount64();
  std::int32_t code = 0;
  TGUild* g = nullptr;
  // A stored tick of 0 means no application yet, so the first one is not held back by the spacing.
  if (p.m_LastQqJoinGuildTick != 0 && now - p.m_LastQqJoinGuildTick < kGuildApplySpacingMs) {
    code = -1;
  } else {
    // Stamped before the other checks, so a refused application also starts the spacing. One
    // turned away with -1 leaves the stamp alone and does not lengthen the wait.
    p.m_LastQqJoinGuildTick = now;
    g = MhFindById(sGuildID);
    if (GuildOf(p)) {
      code = -2;
    } else if (!g) {
      code = -3;
    } else if (g->IsJoinMem(p.m_sUserID)) {
      code = -4;
    } else if (const std::int64_t wait = MhRejoinWait(p); wait > 0) {
      code = -5;
      p.SysMsg(MhRejoinWaitText(wait), c_Red, t_World);
    } else if (cfg && !cfg->boWarTimeJoinGuild && MhCastleAtWar()) {
      code = -7;
      p.SysMsg(kMhGuildNoJoinInWar, c_Red, t_Hint);
    } else if (!g->CheckCanJoinGuild()) {
      code = -8;
    } else if (!g->CheckCanJoinGuildNew(p)) {
      code = -9;
    } else if (!g->m_GuildJoinConfig || g->m_GuildJoinConfig->bAutoJoin == 0) {
      // Without automatic joining the player is just filed as an applicant and gets no guild link;
      // an officer decides later through ClientGuildAddMember or ClientGuildAddAllMember.
      g->AddJoinMem(p);
    } else if (!g->AddMember(p, kGuildNewMemberRank)) {
      code = -6;
    } else {
      MhAdmitted(p, *g);
    }
  }
  p.SendDefMessage(SM_QQJOINMEM, code, 0, 0, 0, {});
}

void ClientQqCancelJoinGuild(TPlayObject& p, const std::string& sGuildID) {
  std::int32_t code = 0;
  TGUild* g = MhFindById(sGuildID);
  if (GuildOf(p)) code = -2;
  else if (!g) code = -3;
  else if (g->IsJoinMem(p.m_sUserID)) g->DelJoinMem(p.m_sUserID);
  else code = -4;
  p.SendDefMessage(SM_GUILDJOINCANCEL, code, 0, 0, 0, {});
}

void ClientGuildJoinList(TPlayObject& p) {
  TGuildManager* m = GuildManager();
  // Without a guild manager the client still gets a valid, empty JSON array.
  p.SendDefMessage(SM_GUILDJOINLIST, 0, 0, 0, 0, m ? m->MyJoinGuildToClient(p.m_sUserID) : std::string("[]"));
}

void ClientGuildJoinMemberList(TPlayObject& p) {
  if (TGUild* g = GuildOf(p))
    p.SendDefMessage(SM_GUILDJOINMEMBERLIST, 0, 0, 0, kMhGuildListSeriesOne, g->JoinMemListToClient());
}

namespace {

// The applicant's side of an acceptance ("@GuildAddMember" may stop it):
// on the applicant's thread when he is online. 0 or the refusal's code.
std::int32_t MhAdmitApplicant(TGUild& g, const std::string& sUserID) {
  // AgreeJoinMem answers just yes or no, so -4 stands for a full guild, an application that is
  // gone, an existing membership and a stop by the script alike.
  if (!g.AgreeJoinMem(sUserID)) return -4;
  // An offline applicant needs nothing more here, since AgreeJoinMem has already changed the
  // guild's record.
  if (TPlayObject* o = SocialOnline(sUserID)) {
    GuildSetPlayerGuild(*o, &g);
    GuildJoinTips(g, *o);
    o->RefShowName();
    o->SendMyGuild(0);
    CalcGuildBuff(*o);
  }
  return 0;
}

// The leader's answer to an acceptance.
void MhAddMemberAnswer(TPlayObject& p, TGUild* g, const std::string& sUserID, std::int32_t code) {
  if (code == 0) p.SendDefMessage(SM_GUILDREJECTJOIN, 0, 0, 0, 0, sUserID);
  std::string mem;
  if (g) {
    // After a success AgreeJoinMem has already moved the application into the member list, so
    // DelJoinMem finds nothing and posts nothing.
    g->DelJoinMem(sUserID);
    mem = g->GetMemJson(sUserID);
  }
  p.SendDefMessage(SM_GUILDADDMEMBER_OK, 1, code, 0, 0, mem);
}

}  // namespace

// Decides one application for an officer. Membership in any guild is asked of the manager first
// (-2), then whether the application is filed with this guild (-1), then the officer's authority
// (-5).
void ClientGuildAddMember(TPlayObject& p, const std::string& sUserID) {
  TGuildManager* mgr = GuildManager();
  TGUild* g = GuildOf(p);
  std::int32_t code = 0;
  if (mgr && mgr->MemberOfGuild(sUserID)) {
    code = -2;
  } else if (!g || g->IsMember(sUserID) || !g->IsJoinMem(sUserID)) {
    code = -1;
  } else if (!g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthInternal)) {
    code = -5;
  } else {
    p.SendDefMessage(SM_GUILDREJECTJOIN, 0, 0, 0, 0, sUserID);
    TPlayObject* o = SocialOnline(sUserID);
    if (o && !OnPlayersThread(*o)) {
      // The applicant's label and fields are his: decided on his thread,
      // answered on the leader's.
      OnPlayerThread(*o, [leader = p.MsgIdentity(), gid = g->sGuildID, sUserID](TPlayObject&) {
        TGUild* there = MhFindById(gid);
        const std::int32_t result = there ? MhAdmitApplicant(*there, sUserID) : -1;
        OnPlayerThread(leader, [gid, sUserID, result](TPlayObject& l) {
          MhAddMemberAnswer(l, MhFindById(gid), sUserID, result);
        });
      });
      return;
    }
    // Reached when the applicant is offline or belongs to the current thread, so the decision can
    // be made and answered right here.
    code = MhAdmitApplicant(*g, sUserID);
  }
  MhAddMemberAnswer(p, g, sUserID, code);
}

void ClientGuildAddAllMember(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  std::int32_t code = 0;
  if (!g) code = -1;
  else if (!g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthInternal)) code = -3;
  else g->AddAllJoin();
  p.SendDefMessage(SM_GUILDADDMEMBER_OK, 2, code, 0, 0, {});
}

void ClientDelGuildJoinMem(TPlayObject& p, const std::string& sUserID) {
  std::int32_t code = 0;
  if (TGUild* g = GuildOf(p)) {
    if (!g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthInternal)) code = -4;
    else if (g->IsJoinMem(sUserID)) g->DelJoinMem(sUserID);
    else code = -5;
  }
  p.SendDefMessage(SM_GUILDREJECTJOIN, code, 0, 0, 0, sUserID);
}

namespace {

// The user ids of a body [{"sUserId": ...}, ...]; false: no JSON array.
bool MhJoinBodyIds(const std::string& sBody, std::vector<std::string>& ids) {
  // The size is tested before parsing, so an oversized body costs no parsing work.
  if (sBody.size() > kGuildBodyMaxBytes) return false;
  // With exceptions switched off, broken JSON comes back as a discarded value, which fails the
  // array test below.
  const nlohmann::json j = nlohmann::json::parse(sBody, nullptr, false);
  if (!j.is_array()) return false;
  for (const auto& e : j) {
    // The rest of a longer list is ignored: of 250 entries the first 200 are used. Entries without
    // a text id are added as empty ids and count toward the limit too.
    if (ids.size() >= kMhGuildBodyIdsMax) break;
    if (e.is_object() && e.contains("sUserId") && e["sUserId"].is_string()) ids.push_back(e["sUserId"].get<std::string>());
    else ids.emplace_back();
  }
  return true;
}

}  // namespace

// The closing 790 carries the officer's own result: 0 in a guild, -2
// without one (-1 for an empty body).
void ClientGuildAcceptJoin(TPlayObject& p, const std::string& sBody) {
  std::int32_t code = 0;
  if (sBody.empty()) code = -1;
  else if (!GuildOf(p)) code = -2;
  std::vector<std::string> ids;
  if (!MhJoinBodyIds(sBody, ids) || ids.empty()) return;
  if (GuildOf(p))
    for (const std::string& id : ids) ClientGuildAddMember(p, id);
  p.SendDefMessage(SM_GUILDACCEPTJOIN, code, 1, 0, 0, {});
}

void ClientGuildRefuseJoin(TPlayObject& p, const std::string& sBody) {
  std::int32_t code = 0;
  if (sBody.empty()) code = -1;
  TGUild* g = GuildOf(p);
  if (!g && code == 0) code = -2;
  std::vector<std::string> ids;
  if (!MhJoinBodyIds(sBody, ids) || ids.empty()) return;
  if (g)
    for (const std::string& id : ids) g->DelJoinMem(id);
  // Accepting and refusing share this message; the second value tells them apart, 1 for accepting
  // and 2 for refusing.
  p.SendDefMessage(SM_GUILDACCEPTJOIN, code, 2, 0, 0, {});
}

// ---- invitations ----

namespace {

// The inviter's side of an invitation, with what was read of the invitee
// on his thread (his guild and his quit cool-down).
void MhInviteChecked(TPlayObject& p, const std::string& sUserID, bool inGuild, std::int64_t wait) {
  // The invitee is looked up again, because he may have logged out while the request passed
  // through his thread and back. That gives -2, the same as for a player who was offline from the
  // start.
  TPlayObject* o = SocialOnline(sUserID);
  TGUild* g = GuildOf(p);
  std::int32_t code = 0;
  if (!o) {
    code = -2;
  } else if (inGuild) {
    code = -3;
  } else if (!g) {
    code = -4;
  } else if (!g->CheckCanJoinGuild()) {
    code = -7;
  } else if (wait > 0) {
    code = -8;
    p.SysMsg(MhRejoinWaitText(wait), c_Red, t_World);
  } else if (!g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthDiplomacy)) {
    code = -5;
  } else {
    // Recorded before the invitee is told, so that his answer finds the invitation in
    // ClientGreeJoinGuild.
    MhRecordInvitation(o->m_sUserID, g->sGuildID);
    nlohmann::ordered_json j;
    // Mind the key names: "UserID" carries the guild's id, while the inviter's own id goes out as
    // "PlayerID".
    j["UserID"] = g->sGuildID;
    j["Name"] = p.m_sCharName;
    j["GuildName"] = g->sGuildName;
    j["PlayerID"] = p.m_sUserID;
    o->SendDefMessage(SM_INIVITEDGUILD, 0, 0, 0, 0, guildjson::Text(j));
  }
  p.SendDefMessage(SM_INIVITGUILD, code, 0, 0, 0, {});
}

}  // namespace

void ClientInivitGuild(TPlayObject& p, const std::string& sUserID) {
  TPlayObject* o = SocialOnline(sUserID);
  if (!o) {
    MhInviteChecked(p, sUserID, false, 0);
    return;
  }
  // Two hops: the invitee's guild and cool-down are read on his thread, then carried as plain
  // values to the inviter's thread, where the answer is made. The inviter is captured by message
  // identity, not by reference, because this call has returned by then.
  OnPlayerThread(*o, [me = p.MsgIdentity(), sUserID](TPlayObject& there) {
    OnPlayerThread(me, [sUserID, inGuild = GuildOf(there) != nullptr, wait = MhRejoinWait(there)](TPlayObject& self) {
      MhInviteChecked(self, sUserID, inGuild, wait);
    });
  });
}

void ClientGreeJoinGuild(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = MhFindById(sGuildID);
  std::int32_t code = 0;
  if (GuildOf(p)) {
    code = -2;
  } else if (!g) {
    // The room in the guild is tested again here, since others may have joined between the
    // invitation and the answer.
    code = -3;
  } else if (!g->CheckCanJoinGuild()) {
    code = -4;
  } else if (p.m_boAllowGuild) {
    // Only an invitation this guild made (and not yet answered) admits.
    if (!MhTakeInvitation(p.m_sUserID, g->sGuildID)) code = -3;
    else if (!g->AddMember(p, kGuildNewMemberRank)) code = -6;
    else MhAdmitted(p, *g);
  }
  p.SendDefMessage(SM_GREEINIVGUILD, code, 0, 0, 0, g ? g->GetMemJson(p.m_sUserID) : std::string());
}

void ClientRefuseGuild(TPlayObject& p, std::int64_t nRecog, const std::string& sUserID) {
  (void)p;
  // sUserID names the player who gets the hint, not the one refusing. A value of 0 is a refusal by
  // hand and 1 an automatic one; other values show nothing.
  TPlayObject* o = SocialOnline(sUserID);
  if (!o) return;
  if (nRecog == 0) o->SysMsg(kMhGuildRefusedHint, c_Red, t_Hint);
  else if (nRecog == 1) o->SysMsg(kMhGuildAutoRefusedHint, c_Red, t_Hint);
}

// ---- leaving ----

void ClientQuitGuild(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  std::int32_t code = 0;
  // Rank 1 is the leader, who cannot simply leave; ClientCloseGuild is his way out.
  if (g->GetUserRank(p.m_sUserID) == 1) {
    code = -3;
  } else if (!g->DelMember(p.m_sUserID, 1)) {
    code = -4;
  } else {
    // The link is cleared before the abilities are recalculated and the name is sent again, so
    // both already show a player without a guild.
    GuildSetPlayerGuild(p, nullptr);
    CalcGuildBuff(p);
    p.SendMyGuild(1);
    p.RefShowName();
    // Stamped just after a successful departure. MhRejoinWait measures the cool-down from this
    // second.
    p.m_SysVal[kGuildSysValLeftAt] = static_cast<std::uint32_t>(GetUnixTime());
  }
  p.SendDefMessage(SM_GUILD_QUIT, code, 0, 0, 0, {});
}

void ClientGuildDelMember(TPlayObject& p, const std::string& sUserID) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  std::int32_t code = 0;
  // The order matters for the answer: missing authority (-4) comes before naming oneself (-3) and
  // naming someone who is not a member (-5). A target of rank 1 is refused with -4 as well, so the
  // leader cannot be expelled.
  if (!g->GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthRank)) code = -4;
  else if (sUserID == p.m_sUserID) code = -3;
  else if (!g->IsMember(sUserID)) code = -5;
  else if (g->GetUserRank(sUserID) < 2) code = -4;
  if (code == 0) {
    // The member's "@guilddelmemberbefore" may stop it and his guild
    // link changes: on his thread when he is online on another.
    TPlayObject* o = SocialOnline(sUserID);
    if (o && !OnPlayersThread(*o)) {
      OnPlayerThread(*o, [leader = p.MsgIdentity(), gid = g->sGuildID, sUserID](TPlayObject& m) {
        TGUild* there = MhFindById(gid);
        // DelMember runs the member's script, so it is called on his thread. The guild is found
        // again by id, and one closed in the meantime gives -1.
        const std::int32_t result = there && there->DelMember(sUserID, 2) ? 0 : -1;
        if (result == 0) MhExpelled(m);
        OnPlayerThread(leader, [result](TPlayObject& l) {
          l.SendDefMessage(SM_GUILDDELMEMBER_OK, result, 0, 0, 0, {});
        });
      });
      return;
    }
    if (!g->DelMember(sUserID, 2)) code = -1;
    // An offline member has no player object to update; removing his record is enough.
    if (code == 0 && o) MhExpelled(*o);
  }
  p.SendDefMessage(SM_GUILDDELMEMBER_OK, code, 0, 0, 0, {});
}

void ClientCloseGuild(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  TGuildManager* mgr = GuildManager();
  std::int32_t code = -1;
  const bool leader = g && g->GetUserRank(p.m_sUserID) == 1;
  if (leader && mgr) {
    // Copied before DELGUILD, so that the note to the other servers does not have to read the
    // guild after its deletion.
    const std::string id = g->sGuildID;
    if (mgr->DELGUILD(g->sGuildName, false)) code = 0;
    if (!IsKuaFu()) {
      IGuildCloseLink* link = g_MhGuildCloseLink.load();
      if (!link) {
        NotPresent("cross-server link", "the guild-close note (SendGuildClose)");
      } else if (link->Connected()) {
        nlohmann::ordered_json j;
        j["guildid"] = id;
        link->SendGuildClose(guildjson::Text(j));
      }
    }
  }
  p.SendDefMessage(SM_GUILDCLOSERET, code, 0, 0, 0, {});
}

}  // namespace quarn
