// The player's requests about the own guild's relations: the relation
// lists, focus, war declarations, cancel-war requests and alliances. Every
// diplomatic step needs the acting member's diplomacy bit.
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace {

constexpr std::int32_t kRhRelWar = 1, kRhRelAlly = 2, kRhRelFocus = 3;
constexpr std::int32_t kRhAllyRequested = 1, kRhAllyAllied = 2, kRhAllyRefused = 3;
constexpr std::int64_t kRhMsPerSecond = 1000;

TGUild* RhRelFind(const std::string& sGuildID) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(sGuildID) : nullptr;
  return g && !g->IsClosed() ? g : nullptr;
}

bool RhDiplomat(const TGUild& g, const TPlayObject& p) {
  return g.GetMemAuth(p.m_sUserID, p.m_sUserID, kGuildAuthDiplomacy);
}

bool RhRecentlyAt(std::int64_t at) {
  return at > 0 && GetUnixTime() - at < kGuildRelationSpacingSeconds;
}

}  // namespace

void ClientGetGuildRelation(TPlayObject& p, std::int32_t nKind) {
  if (TGUild* g = GuildOf(p)) g->RefGuildRelationList(p, nKind);
}

void ClientGuildFocus(TPlayObject& p, const std::string& sBody) {
  try {
    std::int32_t code = -1;
    std::string id;
    if (TGUild* g = GuildOf(p)) {
      if (!RhDiplomat(*g, p)) {
        code = -5;
      } else {
        nlohmann::json j;
        if (guildjson::ParseBody(sBody, "ClientGuildFocus", j)) {
          if (g->FocusGuild(sBody)) {
            code = 0;
            id = guildjson::Str(j, "sGuildID");
            g->RefGuildRelation(kRhRelFocus);
          } else {
            code = -11;
          }
        }
      }
    }
    p.SendDefMessage(SM_GUILDFOCUS, 1, code, 0, 0, id);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildFocus ") + e.what());
  }
}

void ClientGuildFocusCancel(TPlayObject& p, const std::string& sBody) {
  try {
    std::int32_t code = -1;
    if (TGUild* g = GuildOf(p)) {
      if (!RhDiplomat(*g, p)) code = -5;
      else if (g->FocusGuildCancel(sBody)) code = 0;
      g->RefGuildRelation(kRhRelFocus);
    }
    p.SendDefMessage(SM_GUILDFOCUS, 2, code, 0, 0, sBody);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TPlayObject::ClientGuildFocusCancel ") + e.what());
  }
}

void ClientGuildBattle(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = GuildOf(p);
  std::int32_t code = 0;
  if (!g) {
    p.SendDefMessage(SM_GUILDWAR_MSG, -1, 0, 0, 0, {});
    return;
  }
  TGUild* other = RhRelFind(sGuildID);
  if (sGuildID == g->sGuildID) code = -6;
  if (!other) code = -2;
  if (!RhDiplomat(*g, p)) code = -5;
  if (other && g->IsWarGuild(other)) code = -3;
  if (other && g->IsAllyGuild(other)) code = -8;
  if (code == 0) {
    const TGameConfig* cfg = g_DataConfig.Get();
    const std::int32_t moneyType = cfg ? cfg->nGuildMoneyType : 0;
    const std::int64_t price = cfg ? cfg->nGuildWarPrice : 0;
    const std::int64_t ms = cfg ? cfg->dwGuildWarTime : 0;
    if (!g->CheckGuildCanWar()) {
      code = -11;
    } else if (!other->CheckGuildCanWar()) {
      code = -12;
    } else if (!p.CheckMoney(moneyType, price)) {
      code = -4;
    } else {
      p.ChangeMoney(moneyType, '-', static_cast<std::uint64_t>(price), 0, "行会宣战", true);
      if (TWarAllyGuild* w = g->AddWarGuild(other, ms, g->sGuildID, false))
        if (!other->AddWarGuild(g, ms, g->sGuildID, false)) w->dwWarAllyTick = 0;
      g->RefGuildRelation(kRhRelWar);
      other->RefGuildRelation(kRhRelWar);
    }
  }
  p.SendDefMessage(SM_GUILDWAR_MSG, code, 0, 0, 0, {});
}

bool ReQuestGuildWar(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = GuildOf(p);
  if (!g || g->GetUserRank(p.m_sUserID) != 1) {
    p.SysMsg("只有行会掌门人才能申请！！！", c_Red, t_Hint);
    return false;
  }
  TGUild* other = RhRelFind(sGuildID);
  if (!other) {
    p.SysMsg("行会不存在！！！", c_Red, t_Hint);
    return false;
  }
  if (other == g) return false;
  TWarAllyGuild* w = g->AddWarGuild(other, kGuildOfficialWarSeconds * kRhMsPerSecond, g->sGuildID, false);
  if (!w) return false;
  if (!other->AddWarGuild(g, kGuildOfficialWarSeconds * kRhMsPerSecond, g->sGuildID, false)) w->dwWarAllyTick = 0;
  return true;
}

void ClientGuildCancelWarList(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  if (!RhDiplomat(*g, p)) {
    p.SendDefMessage(SM_GUILDCANCELWAR_LIST, -2, 0, 0, 0, {});
    return;
  }
  std::string list;
  try {
    list = g->GetCancelWarListToClient();
  } catch (const std::exception& e) {
    OutErrorLog(std::string("TPlayObject.ClientGuildCancelWarList: ") + e.what());
    return;
  }
  p.SendDefMessage(SM_GUILDCANCELWAR_LIST, 0, 0, 0, 0, list);
}

void ClientGuildCancelWarRequest(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_CANCELGUILWARREQUEST, -1, 0, 0, 0, {});
    return;
  }
  TGUild* enemy = RhRelFind(sGuildID);
  std::int32_t code = 0;
  if (!enemy) code = -3;
  if (RhRecentlyAt(g->FLastCancelWarTime)) code = -9;
  if (sGuildID == g->sGuildID) code = -6;
  if (!enemy || !g->IsWarGuild(enemy)) code = -8;
  if (code == 0) {
    if (!RhDiplomat(*g, p)) {
      code = -5;
    } else {
      nlohmann::ordered_json j;
      j["n"] = g->sGuildName;
      j["i"] = g->sGuildID;
      j["u"] = p.m_sUserID;
      g->FLastCancelWarTime = static_cast<std::int32_t>(GetUnixTime());
      enemy->AddCancelWarGuild(g->sGuildID, guildjson::Text(j));
    }
  }
  p.SendDefMessage(SM_CANCELGUILWARREQUEST, code, 0, 0, 0, {});
}

void ClientGuildCancelWar(TPlayObject& p, const std::string& sGuildID, std::int64_t nRecog) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_CANCELGUILDWAR, -1, 0, 0, 0, sGuildID);
    return;
  }
  TGUild* enemy = RhRelFind(sGuildID);
  std::int32_t code = 0;
  if (!enemy) {
    code = -3;
  } else if (!RhDiplomat(*g, p)) {
    code = -4;
  } else if (nRecog != 2) {
    if (g->DelWarGuild(enemy, g->sGuildID)) {
      enemy->DelWarGuild(g, g->sGuildID);
      g->DelCancelWarGuild(enemy->sGuildID);
      enemy->DelCancelWarGuild(g->sGuildID);
    } else {
      code = -4;
    }
  } else {
    // Refused: the enemy's request is answered and goes.
    g->DelCancelWarGuild(enemy->sGuildID);
  }
  p.SendDefMessage(SM_CANCELGUILDWAR, code, 0, 0, 0, sGuildID);
  if (enemy) {
    g->RefGuildRelation(kRhRelWar);
    enemy->RefGuildRelation(kRhRelWar);
  }
}

void ClientGuildAllianceApply(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_GUILDALLY_MSG, -1, 0, 0, 0, {});
    return;
  }
  TGUild* other = RhRelFind(sGuildID);
  std::int32_t code = 0;
  if (sGuildID == g->sGuildID) code = -6;
  if (RhRecentlyAt(g->m_lastAllianceTime)) code = -9;
  if (!other) code = -2;
  if (other && g->IsAllyGuild(other)) code = -3;
  if (other && g->GetAllianceStatus(other->sGuildID) == kRhAllyRequested) code = -10;
  if (other && g->IsWarGuild(other)) code = -8;
  if (code == 0) {
    if (!RhDiplomat(*g, p)) {
      code = -5;
    } else if (!other->CheckGuildCanAlliance()) {
      code = -12;
    } else if (g->AllianceGuild(other->sGuildID, false)) {
      other->AllianceGuild(g->sGuildID, true);
      g->m_lastAllianceTime = static_cast<std::int32_t>(GetUnixTime());
    } else {
      code = -11;
    }
  }
  p.SendDefMessage(SM_GUILDALLY_MSG, code, 0, 0, 0, g->GetGuildRelationList(&p, kRhRelAlly));
  g->RefGuildRelationList(p, kRhRelAlly);
  if (other)
    if (TPlayObject* chief = SocialOnline(other->GetChiefUserId())) other->RefGuildRelationList(*chief, kRhRelAlly);
}

// Only the guild whose entry waits for confirmation (the one asked) may
// accept or refuse; the applicant cannot confirm its own request.
void ClientGuildAllianceConfirm(TPlayObject& p, const std::string& sGuildID, std::int64_t nRecog) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_GUILDALLYOPT, -1, 0, 0, 0, {});
    return;
  }
  TGUild* other = RhRelFind(sGuildID);
  std::int32_t code = 0;
  bool waiting = false;
  {
    std::lock_guard<std::recursive_mutex> l(g->m_Lock);
    for (const TAllianceGuild& a : g->m_AllianceGuildList)
      if (a.sGuildID == sGuildID && a.iStatus == kRhAllyRequested && a.bNeedConfirm) waiting = true;
  }
  if (!waiting) code = -2;
  if (!other) code = -3;
  if (code == 0 && RhDiplomat(*g, p)) {
    if (nRecog == 1) {
      if (g->IsWarGuild(other)) {
        code = -5;
      } else {
        g->AllianceGuildConfirm(other->sGuildID, kRhAllyAllied);
        other->AllianceGuildConfirm(g->sGuildID, kRhAllyAllied);
      }
    } else if (nRecog == 2) {
      g->AllianceGuildConfirm(other->sGuildID, kRhAllyRefused);
      other->AllianceGuildConfirm(g->sGuildID, kRhAllyRefused);
    } else {
      code = -6;
    }
  }
  p.SendDefMessage(SM_GUILDALLYOPT, code, 0, 0, 0, {});
  if (other) {
    g->RefGuildRelation(kRhRelAlly);
    other->RefGuildRelation(kRhRelAlly);
  }
}

void ClientGuildAllianceList(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_GUILDALLY_LIST, -1, 0, 0, 0, {});
    return;
  }
  p.SendDefMessage(SM_GUILDALLY_LIST, 0, 0, 0, 0, g->GetGuildRelationList(&p, kRhRelAlly));
}

void ClientGuildCancelAlly(TPlayObject& p, const std::string& sGuildID) {
  TGUild* g = GuildOf(p);
  if (!g) {
    p.SendDefMessage(SM_CANCELGUILDALLY, -1, 0, 0, 0, {});
    return;
  }
  TGUild* other = RhRelFind(sGuildID);
  std::int32_t code = 0;
  if (!other) code = -3;
  if (!RhDiplomat(*g, p)) code = -4;
  if (code == 0) {
    g->AllianceGuildCancel(other->sGuildID);
    other->AllianceGuildCancel(g->sGuildID);
  }
  p.SendDefMessage(SM_CANCELGUILDALLY, code, 0, 0, 0, {});
  if (other) {
    g->RefGuildRelation(kRhRelAlly);
    other->RefGuildRelation(kRhRelAlly);
  }
}

}  // namespace quarn
