// The player's requests that change the inside of the own guild: ranks
// (with the hand-over of the leadership), authority masks, the rank list,
// added ranks, the join level and rules, and the guild notice.
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/words/WordDict.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"

namespace quarn {

namespace {

constexpr std::int32_t kRkRankLeader = 1, kRkRankDeputy = 2, kRkRankFormerLeader = 3, kRkRankNew = 4;
constexpr std::int32_t kRkMaskAll = 15;

// The guild's byte codes as the client reads them (255 -> -1 ...).
std::int32_t RkClientCode(std::int32_t code) { return static_cast<std::int8_t>(code & 0xFF); }

void RkSendAuthToClient(TPlayObject& to, std::int32_t code, std::int32_t mask, const std::string& sUserID) {
  nlohmann::ordered_json j;
  j["UserID"] = sUserID;
  j["nAuth"] = mask;
  to.SendDefMessage(SM_GUILDSETAUTH, code, 0, 0, 0, guildjson::Text(j));
}

void RkQueueRankChange(TPlayObject& to, std::int32_t nRank, std::int32_t nFlag, const std::string& sName) {
  to.uMsg->SendMsg(nullptr, RM_THR_SETRANK, 0, 0, 0, 0, "");
  to.uMsg->SendMsg(nullptr, RM_GUILDRANK_CHANGE, 0, nRank, nFlag, 0, sName);
}

bool RkHasBit(const TGUild& g, const TPlayObject& p, std::int32_t bit) {
  return g.GetMemAuth(p.m_sUserID, p.m_sUserID, bit);
}

}  // namespace

void ClientSetRank(TPlayObject& p, const std::string& sBody) {
  TGUild* g = GuildOf(p);
  nlohmann::json j;
  if (!g || !guildjson::ParseBody(sBody, "ClientSetRank", j)) return;
  const std::int32_t myRank = g->GetUserRank(p.m_sUserID);
  if (myRank != kRkRankLeader && !RkHasBit(*g, p, kGuildAuthRank)) return;
  const std::int32_t nRank = static_cast<std::int32_t>(guildjson::Int(j, "Rank"));
  const std::string target = guildjson::Str(j, "UserID");
  const std::int32_t flag = static_cast<std::int32_t>(guildjson::Int(j, "Flag"));
  if (!g->IsMember(target)) return;
  const std::int32_t current = g->GetUserRank(target);
  if (current == kRkRankLeader && flag != 1) {
    p.SysMsg("任命失败，会长只能以传位修改封号!", c_Red, t_Hint);
    return;
  }
  if (nRank == current) return;
  TPlayObject* online = SocialOnline(target);
  if (nRank == kRkRankLeader && flag == 1) {
    // Hand-over: the leader's alone; the leader steps down to rank 3 first.
    if (myRank != kRkRankLeader || target == p.m_sUserID) return;
    if (g->SetMemRank(p.m_sUserID, kRkRankFormerLeader) == kGuildCodeDone) {
      g->SetMemAuth(p.m_sUserID, 0);
      g->SetMemAuth(target, kRkMaskAll);
      RkQueueRankChange(p, kRkRankFormerLeader, 1, online ? online->m_sCharName : std::string());
    }
  } else if (current == kRkRankLeader) {
    return;
  }
  const std::int32_t code = RkClientCode(g->SetMemRank(target, nRank));
  if (code == 0) {
    // A leader keeps its whole mask (the guild refuses to change it).
    const std::int32_t mask = nRank == kRkRankDeputy || nRank == kRkRankLeader ? kRkMaskAll : 0;
    g->SetMemAuth(target, mask);
    RkSendAuthToClient(p, 0, mask, target);
    if (online) {
      RkQueueRankChange(*online, nRank, 0, p.m_sCharName);
      RkSendAuthToClient(*online, 0, mask, target);
    }
  } else {
    std::string s = "任命失败，最多任命%d名%s！!";
    s.replace(s.find("%d"), 2, std::to_string(TGUild::GetRankMax(nRank)));
    s.replace(s.find("%s"), 2, g->GetRankLabel(nRank));
    p.SysMsg(s, c_Red, t_Hint);
  }
  p.SendDefMessage(SM_CHANGEGUILDRANK, code, 0, 0, 0, sBody);
}

void ClientSetAuth(TPlayObject& p, const std::string& sBody) {
  try {
    TGUild* g = GuildOf(p);
    nlohmann::json j;
    if (!g || !guildjson::ParseBody(sBody, "ClientSetAuth", j)) return;
    const std::string target = guildjson::Str(j, "UserID");
    const std::int32_t targetRank = g->GetUserRank(target);
    const std::int32_t myRank = g->GetUserRank(p.m_sUserID);
    if (target == p.m_sUserID) {
      p.SysMsg("设置失败，不能改自己的权限!", c_Red, t_Hint);
    } else if (targetRank == kRkRankFormerLeader || targetRank == kRkRankNew) {
      p.SysMsg("此封号不能赋予权限，请新建封号!", c_Red, t_Hint);
    } else if ((myRank != kRkRankLeader && myRank != kRkRankDeputy) || !RkHasBit(*g, p, kGuildAuthRank)) {
      p.SysMsg("设置失败，权限不足!", c_Red, t_Hint);
    } else {
      const std::int64_t mask = guildjson::Int(j, "nAuth");
      const std::int32_t code =
          mask < 0 || mask > kRkMaskAll ? -1 : RkClientCode(g->SetMemAuth(target, static_cast<std::int32_t>(mask)));
      p.SendDefMessage(SM_GUILDSETAUTH, code, 0, 0, 0, sBody);
      if (code != -3)
        if (TPlayObject* o = SocialOnline(target)) o->SendDefMessage(SM_GUILDSETAUTH, 0, 0, 0, 0, sBody);
    }
  } catch (const std::exception& e) {
    OutErrorLog(std::string("ClientSetAuth:") + e.what());
  }
}

void ClientGuildRankList(TPlayObject& p) {
  try {
    if (TGUild* g = GuildOf(p))
      p.SendDefMessage(SM_GUILDRANKLIST, 0, 0, 0, 0, g->GetRankList());
    else
      p.SendDefMessage(SM_GUILDRANKLIST, -1, 0, 0, 0, {});
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildRankList ") + e.what());
  }
}

// Adding and deleting ranks need the rank bit (as every other rank change).
void ClientGuildRankNew(TPlayObject& p, const std::string& sBody) {
  try {
    TGUild* g = GuildOf(p);
    if (!g) return;
    const TGameConfig* cfg = g_DataConfig.Get();
    const bool done = cfg && cfg->boAllowEditRankName && RkHasBit(*g, p, kGuildAuthRank) && g->AddRank(sBody);
    p.SendDefMessage(SM_GUILDRANKNEW, done ? 0 : -1, 0, 0, 0, sBody);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildRankNew ") + e.what());
  }
}

void ClientGuildRankDel(TPlayObject& p, const std::string& sBody) {
  try {
    TGUild* g = GuildOf(p);
    if (!g) return;
    const bool done = RkHasBit(*g, p, kGuildAuthRank) && g->DelRank(sBody);
    p.SendDefMessage(SM_GUILDRANKDEL, done ? 0 : -1, 0, 0, 0, sBody);
    ClientGuildMemberList(p);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildRankDel ") + e.what());
  }
}

void ClientSetGuild(TPlayObject& p, const std::string& sBody) {
  TGUild* g = GuildOf(p);
  if (!g || !RkHasBit(*g, p, kGuildAuthRank)) return;
  nlohmann::json j;
  if (!guildjson::ParseBody(sBody, "ClientSetGuild", j)) return;
  {
    std::lock_guard<std::recursive_mutex> l(g->m_Lock);
    g->btAuotJooin = static_cast<std::uint8_t>(guildjson::Int(j, "AutoJoin") & 0xFF);
    g->nJoinLevel = static_cast<std::int32_t>(guildjson::Int(j, "JoinLevel"));
  }
  g->SaveGuildInfoFile();
}

void ClientGuildJoinConfig(TPlayObject& p, std::int64_t nRecog, const std::string& sBody) {
  try {
    TGUild* g = GuildOf(p);
    if (!g) return;
    std::int32_t code = -1;
    std::int32_t param = 2;
    if (nRecog == 1 && !sBody.empty()) {
      param = 1;
      if (RkHasBit(*g, p, kGuildAuthInternal)) {
        if (g->JoinConfig(sBody)) code = 0;
      } else {
        code = -5;
      }
    }
    const std::string text = g->JoinConfigToClient();
    if (!text.empty()) code = 0;
    p.SendDefMessage(SM_GUILDJOINCONFIG, code, param, 0, 0, text);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildJoinConfig ") + e.what());
  }
}

void ClientGuildUpdateNotice(TPlayObject& p, const std::string& sText) {
  TGUild* g = GuildOf(p);
  if (!g || g->GetUserRank(p.m_sUserID) != kRkRankLeader) return;
  if (sText.size() > kGuildBodyMaxBytes) return;
  if (!GetWordList()->FindWord(sText).empty()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !cfg->boCanModifyGuildNotice) {
    p.SysMsg("管理员设置禁止修改行会公告!", c_Red, t_Hint);
    return;
  }
  if (p.FuncNpcCallByStop("@UpdateGuildNotice", {})) return;
  g->SetNotice(sText, true);
}

}  // namespace quarn
