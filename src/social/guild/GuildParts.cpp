#include "social/guild/GuildParts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>


#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/use/PlayUseTexts.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"
#include "config/ConfigStore.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/items/PlayItemUtil.h"

namespace quarn {

namespace {

constexpr std::int32_t kGuildSysValGold = 17;    // the gold the player donated
constexpr std::int32_t kGuildRelationFocus = 3;  // the focus list of SM_GUILDRELATION
constexpr std::int32_t kGuildColorTooSoonCode = -9;
constexpr std::int32_t kGuildColorTooSoonHint = 100;

// Log-on: the member's time, a returning leader ends the absence, and the
// client gets its guild panel (the guild set when the player was made).
void StepGuildLogon(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  g->SetMemberLastLoginTime(p.m_sUserID);
  if (g->GetUserRank(p.m_sUserID) == 1) g->MasterOnLine();
  p.SendMyGuild(0);
}

void StepGuildLogout(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  g->FlushSave();  // the member's storage moves are written before it goes
  g->SetMemberLastLoginTime(p.m_sUserID);
  if (g->GetUserRank(p.m_sUserID) == 1) g->MasterOffLine();
}

// RM_THR_REFNAME: the player re-announces its displayed name.
bool OpGuildRefName(TPlayObject& p, TProcessMessage&) {
  p.RefShowName();
  return false;
}

// RM_THR_RefNotice: the guild notice (JSON) on to the client.
bool OpGuildRefNotice(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_ChgNotice, 0, 0, 0, 0, GbkToUtf8(m.sMsg));
  return false;
}

// RM_THR_SETRANK: the rank name again, the summary, the member list and
// the displayed name.
bool OpGuildSetRank(TPlayObject& p, TProcessMessage&) {
  TGUild* g = GuildOf(p);
  if (!g) return false;
  std::int32_t no = 0;
  p.m_sGuildRankName = g->GetRankName(p, no);
  p.m_nGuildRankNo = no;
  GuildHookSendMyGuild(p, 0);
  if (const auto& list = GuildHooks().ClientGuildMemberList) list(p);
  p.RefShowName();
  return false;
}

}  // namespace

bool GuildHookSendText(TPlayObject& p, const std::string& sText, const std::string& sMt) {
  TGUild* g = GuildOf(p);
  if (!g) return false;
  g->SendGuildMsg(&p, sText, sMt);
  return true;
}

void GuildHookLevelChanged(TPlayObject& p) {
  if (TGUild* g = GuildOf(p)) g->UpdateMemLevel(p);
}

void GuildHookSendMyGuild(TPlayObject& p, std::int32_t kind) {
  TGUild* g = GuildOf(p);
  nlohmann::ordered_json j;
  j["t"] = kind;
  if (g) {
    j["guildName"] = g->sGuildName;
    j["guildId"] = g->sGuildID;
    j["Rank"] = g->GetUserRank(p.m_sUserID);
    j["GuildGold"] = p.m_SysVal[kGuildSysValGold];
    j["Level"] = g->btGuildLevel;
  }
  p.SendDefMessage(SM_GUILD_MEMBER_INFO, 0, 0, 0, 0, guildjson::Text(j));
  if (!g) return;
  const TGuildHooks& h = GuildHooks();
  const std::string list =
      h.GuildRelationList ? h.GuildRelationList(p, kGuildRelationFocus) : g->GetGuildRelationList(&p, kGuildRelationFocus);
  p.SendDefMessage(SM_GUILDRELATION, kGuildRelationFocus, 0, 0, 0, list);
}

ICreatureGuild* GuildHookMemberGuild(const std::string& sUserID) {
  TGuildManager* m = GuildManager();
  return m ? m->MemberOfGuild(sUserID) : nullptr;
}

void GuildHookExpGained(TPlayObject& p, std::int64_t nGain, bool boMonsterKill) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->bGuildExpOnlyMon && !boMonsterKill) return;
  if (nGain <= 0) return;
  // The gain gathers in the member's experience summary; each whole unit
  // of it becomes a guild point, the summary keeps the rest (below one
  // unit) and the points the guild took add to what the member has given.
  const std::int64_t unit = TGUild::MemberExpUnit();
  const std::uint64_t sum = static_cast<std::uint64_t>(p.m_SysVal[kGuildSysValExpSummary]) +
                            static_cast<std::uint64_t>(nGain);
  const std::int64_t share = static_cast<std::int64_t>(sum / static_cast<std::uint64_t>(unit));
  p.m_SysVal[kGuildSysValExpSummary] = static_cast<std::uint32_t>(sum % static_cast<std::uint64_t>(unit));
  if (share <= 0) return;
  const std::uint64_t given = static_cast<std::uint64_t>(p.m_SysVal[kGuildSysValExpGiven]) +
                              static_cast<std::uint64_t>(g->AddMemberExpShare(share));
  p.m_SysVal[kGuildSysValExpGiven] =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(given, std::numeric_limits<std::uint32_t>::max()));
}

bool GuildOpChangeColor(TPlayObject& p, TProcessMessage& m) {
  TGUild* g = GuildOf(p);
  TGuildManager* mgr = GuildManager();
  if (!g || !mgr || g->GetUserRank(p.m_sUserID) != 1) return false;
  const std::string body = ClientBodyText(m.sMsg);
  TGUild* other = nullptr;
  const std::int32_t code = mgr->ChangeGuildColor(static_cast<std::int32_t>(m.nParam1),
                                                  static_cast<std::int32_t>(m.nParam2), body, other, g->sGuildID);
  if (code == 0) {
    p.SendDefMessage(SM_GUILDCOLOR, 0, static_cast<std::int32_t>(m.nParam2 & 0xFFFF), 0, 0, body);
    g->SendGuildNewColor(static_cast<std::int32_t>(m.nParam2), other, std::string());
  } else if (code == kGuildColorTooSoonCode) {
    p.SysMsgHint(kGuildColorTooSoonHint);
  }
  return false;
}

bool GuildHookIsMaster(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  return g && g->GetUserRank(p.m_sUserID) == 1;
}

void InstallGuildParts() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterLogonStep(TLogonStep::Guild, "guild log-on (SetMemberLastLoginTime, MasterOnLine)", &StepGuildLogon);
    RegisterPlayStep(TPlayStepKind::LogonOut, "guild log-out (SetMemberLastLoginTime, MasterOffLine)",
                     &StepGuildLogout);
    RegisterPlayOperate(RM_THR_REFNAME, "RM_THR_REFNAME", &OpGuildRefName);
    RegisterPlayOperate(RM_THR_RefNotice, "RM_THR_RefNotice", &OpGuildRefNotice);
    RegisterPlayOperate(RM_THR_SETRANK, "RM_THR_SETRANK", &OpGuildSetRank);
    RegisterPlayOperate(CM_GUILDCOLOR, "CM_GUILDCOLOR", &GuildOpChangeColor);

    InstallGuildHandlers();
    TPlayUseSocial s = PlayUseSocial();
    s.IsGuildMaster = &GuildHookIsMaster;
    SetPlayUseSocial(s);
  });
}

}  // namespace quarn
