// The player's side of a guild's economy: gold donations (with the bonus
// currency), the member's contribution, the guild practice (attributes
// paid with contribution up to the guild's practice level) and the revolt
// against an absent leader.
#include <algorithm>
#include <limits>

#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// The currency a donation earns.
constexpr std::int32_t kGdGuildDonationBonusCurrency = 11;
// Caps how many practice records one player's sPractice text may gain; it is tested only when a
// new attribute is added, so existing records can still rise.
constexpr std::size_t kGdPracticeRecordsMax = 256;

// Parsing without exceptions turns malformed text into a discarded value, so an empty, oversized,
// broken or non-array text yields an empty array. The caller then treats each attribute as being
// at level 0.
nlohmann::json GdPracticeRecords(TPlayObject& p) {
  const std::string text = p.GetSaveVar("sPractice");
  if (text.size() > kGuildBodyMaxBytes) return nlohmann::json::array();
  nlohmann::json arr = nlohmann::json::parse(text, nullptr, false);
  return arr.is_array() ? arr : nlohmann::json::array();
}

}  // namespace

// The sum is made in signed 64 bits and clamped to the unsigned 32-bit range before it is stored:
// 30 with '-' 50 gives -20 and stores 0. An unknown sign stores nothing.
void SetGuildContri(TPlayObject& p, char cSign, std::int64_t nAmount) {
  const std::int64_t have = GuildContri(p);
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::int64_t v = have;
  switch (cSign) {
    case '+': v = have + nAmount; break;
    case '-': v = have - nAmount; break;
    case '=': v = nAmount; break;
    default: return;
  }
  GuildSetContri(p, static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, kMax)));
}

// An amount of 0 or less answers -2 (nothing to pay); a bonus rate of 0
// or less gives no bonus currency.
void ClientGuildAddGold(TPlayObject& p, std::int64_t nAmount) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t donated = p.m_SysVal[kGuildSysValDonated];
  std::int32_t code = 0;
  // The limit is tested before the purse, so a donation failing both answers -1. Reaching the
  // limit exactly is allowed: with 900 donated and a limit of 1000, 100 passes and 101 does not.
  // Without a configuration there is no limit.
  if (cfg && donated + nAmount > cfg->nDayMaxGuildGold) code = -1;
  else if (nAmount <= 0 || !p.CheckMoney(g_GoldIndex, nAmount)) code = -2;
  if (code != 0) {
    p.SendDefMessage(SM_GUILDGOLD, code, 0, 0, 0, {});
    return;
  }
  p.ChangeSysVar(kGuildSysValDonated, static_cast<std::int32_t>(donated + nAmount));
  p.ChangeMoney(g_GoldIndex, '-', static_cast<std::uint64_t>(nAmount), 0, "ClientGuildAddGold-", true);
  if (cfg && cfg->nRyGold > 0 && cfg->nRy > 0) {
    // The division comes first, so only full steps of nRyGold earn anything: with nRyGold 1000 and
    // nRy 2, a donation of 2500 earns 4 and one of 999 earns 0.
    const std::int64_t bonus = nAmount / cfg->nRyGold * cfg->nRy;
    if (bonus > 0)
      p.ChangeMoney(kGdGuildDonationBonusCurrency, '+', static_cast<std::uint64_t>(bonus), 0, "ClientGuildAddGold+", true);
  }
  // The donor's record is queued before the guild's row is written.
  TPlayManager::SaveAfterMove(&p);
  g->SaveGuildInfoFile();
  p.SendDefMessage(SM_GUILDGOLD, 0, 0, 0, 0, {});
  p.SendMyGuild(0);
}

void ClientGuildPracticeList(TPlayObject& p) {
  TGuildManager* m = GuildManager();
  p.SendDefMessage(SM_GUILDPRACTICELIST, 0, 0, 0, 0, m ? m->PracticeListToClient() : std::string("[]"));
}

// Sends the saved practice text as it stands, without parsing it, together with the current
// contribution.
void ClientGuildPlayerPractice(TPlayObject& p) {
  p.SendDefMessage(SM_GUILDPLAYERPRACTICE, 0, GuildContri(p), 0, 0, p.GetSaveVar("sPractice"));
}

// Raises one attribute by a single level. Every check that can refuse comes before the
// contribution is charged, so a refused request changes neither the contribution nor the saved
// records.
void ClientGuildPracticeLevelUp(TPlayObject& p, std::int32_t nAttId) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  TGuildManager* m = GuildManager();
  const TGuildPracticeInfo* info = m ? m->GetPracticeInfo(nAttId) : nullptr;
  if (!info) {
    p.SendDefMessage(SM_GUILDPRACTICELEVELUP, -1, 0, 0, 0, {});
    return;
  }
  nlohmann::json arr = GdPracticeRecords(p);
  nlohmann::json* rec = nullptr;
  for (auto& e : arr)
    if (e.is_object() && guildjson::Int(e, "nAttId") == nAttId) {
      rec = &e;
      break;
    }
  // The level asked for is one above the recorded one. Both tables are indexed from level 1, so a
  // record at level 3 asks for level 4 and reads entry 3; the guild's practice level must then be
  // at least 4 and both tables must hold four entries.
  const std::int64_t level = (rec ? guildjson::Int(*rec, "nLevel") : 0) + 1;
  const auto at = static_cast<std::size_t>(level - 1);
  if (g->m_PracticeLevel < level || level < 1 || at >= info->arrConsume.size() || at >= info->arrProperty.size()) {
    p.SendDefMessage(SM_GUILDPRACTICELEVELUP, -1, 0, 0, 0, {});
    p.SysMsg("等级不正确", c_Red, t_Hint);
    return;
  }
  const std::int64_t cost = info->arrConsume[at];
  const std::int64_t value = info->arrProperty[at];
  if (cost < 0 || GuildContri(p) < cost) {
    p.SendDefMessage(SM_GUILDPRACTICELEVELUP, -1, 0, 0, 0, {});
    p.SysMsg("行会贡献度不够", c_Red, t_Hint);
    return;
  }
  if (!rec) {
    if (arr.size() >= kGdPracticeRecordsMax) return;
    // The pointer is taken after the append, because growing the array can move its elements.
    arr.push_back(nlohmann::json::object());
    rec = &arr.back();
  }
  (*rec)["nAttId"] = nAttId;
  (*rec)["nLevel"] = level;
  (*rec)["nValue"] = value;
  // The cost was checked against the contribution above, so the subtraction can't go below zero.
  GuildSetContri(p, static_cast<std::uint32_t>(GuildContri(p) - cost));
  const std::string text = arr.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The records are stored before the abilities are recalculated, and the same text then goes to
  // the client.
  p.SetSaveVar("sPractice", text);
  p.RecalcAbilitys();
  p.SendAbility();
  p.SendDefMessage(SM_GUILDPLAYERPRACTICE, 0, GuildContri(p), 0, 0, text);
}

void ClientGuildRevolt(TPlayObject& p) {
  TGUild* g = GuildOf(p);
  if (!g) return;
  // Keeps the low byte of the result and reads it as signed, so 255 becomes -1. The revolt is
  // entered before toClient() builds the guild information sent next.
  const std::int32_t code = static_cast<std::int8_t>(g->AddRevolt(p.m_sUserID) & 0xFF);
  const TGameConfig* cfg = g_DataConfig.Get();
  p.SendDefMessage(SM_GUILDINFO, GuildContri(p), cfg ? cfg->nGuildMasterOffTime : 0, cfg ? cfg->nGuildRevoltTime : 0,
                   0, g->toClient());
  p.SendDefMessage(SM_GUILDREVOLT, code, 0, 0, 0, {});
}

}  // namespace quarn
