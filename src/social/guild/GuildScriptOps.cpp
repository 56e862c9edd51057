// Guild and castle changes asked by NPC script actions.
#include "social/guild/GuildScriptOps.h"

#include <algorithm>
#include <mutex>

#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/words/WordDict.h"
#include "player/PlayObject.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace guildscriptops {

// Carries out script requests by finding a guild by name through the manager, or taking a guild or
// castle handed in, and calling its methods. A missing manager is treated like a missing guild.
// Numeric changes are worked out in 64 bits and held at zero or above before they are stored.
// Fields written directly on a guild are changed under its m_Lock, which is left before the level
// is recalculated.
constexpr std::uint8_t kScriptMemberRank = 4;
constexpr std::int64_t kGuildLevelTop = 255;  // the level is one byte wide
constexpr const char* kGuildNameBadChars = "!#$%&*@^";

// The player's guild fields from the guild that lists its account.
void TakeGuildFields(TPlayObject& p) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->MemberOfGuild(p.m_sUserID) : nullptr;
  // Overwritten even when no guild lists the account, which clears a stale link; the other fields
  // are then left alone.
  p.m_MyGuild = g;
  if (!g) return;
  std::int32_t nRank = 0;
  // GetRankName also fills nRank, so it must run before the number is copied. All fields are set
  // before the two refresh calls that follow.
  p.m_sGuildRankName = g->GetRankName(p, nRank);
  p.m_nGuildRankNo = nRank;
  p.m_sGuildName = g->sGuildName;
  p.m_sGuildID = g->sGuildID;
  p.RefShowName();
  p.SendMyGuild(0);
}

}  // namespace guildscriptops

bool ScriptFoundGuild(const std::string& sGuildName, TPlayObject& founder) {
  TGuildManager* m = GuildManager();
  // The guild must exist before the founder's fields are taken, because they are read back from
  // the manager's member lookup.
  if (!m || !m->AddGuild(sGuildName, &founder)) return false;
  guildscriptops::TakeGuildFields(founder);
  return true;
}

bool ScriptAddGuildMember(const std::string& sGuildName, TPlayObject& member) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildFromName(sGuildName) : nullptr;
  if (!g) return false;
  // Scripts add members at rank 4, below the leader and deputies. True means the guild was found;
  // it says nothing about the outcome of this call.
  g->AddMember(member, guildscriptops::kScriptMemberRank);
  member.RefShowName();
  member.SendMyGuild(0);
  return true;
}

void ScriptRenameGuildMember(TPlayObject& p, const std::string& sNewName) {
  // Done for players without a guild too; only the member record below needs one.
  if (TGuildManager* m = GuildManager()) m->ClearGuildJoinMember(p.m_sUserID);
  if (TGUild* g = GuildOf(p)) g->ChangeMemberJobAndName(p.m_sUserID, p.m_btJob, sNewName);
}

void ScriptChangeGuildValue(TGUild& g, TScriptGuildValue which, char cOp, std::int64_t v) {
  // An unknown operator changes nothing and saves nothing.
  if (cOp != '+' && cOp != '-' && cOp != '=') return;
  auto apply = [cOp, v](std::int64_t cur) {
    std::int64_t r = cur;
    if (cOp == '+') r = cur + v;
    else if (cOp == '-') r = cur - v;
    else r = v;
    // Results stop at zero: 3 minus 10 gives 0.
    return std::max<std::int64_t>(r, 0);
  };
  switch (which) {
    case TScriptGuildValue::MemberMax: {
      std::int64_t r = apply(g.GetMemberMax());
      // Lowering or setting the limit cannot go below the current head count: with 50 places and
      // 40 members, minus 20 gives 30, which is raised to 40.
      if (cOp != '+') r = std::max<std::int64_t>(r, g.GetMemberCount());
      g.SetMemberMax(static_cast<std::int32_t>(std::min<std::int64_t>(r, INT32_MAX)));
      g.SaveGuildInfoFile();
      return;
    }
    case TScriptGuildValue::Level: {
      {
        std::lock_guard<std::recursive_mutex> l(g.m_Lock);
        // Capped before narrowing: 250 plus 10 gives 255, where the bare cast of 260 would give 4.
        g.btGuildLevel = static_cast<std::uint8_t>(std::min(apply(g.btGuildLevel), guildscriptops::kGuildLevelTop));
      }
      g.CalcLevel(true);
      return;
    }
    case TScriptGuildValue::Exp:
    case TScriptGuildValue::MaxExp: {
      {
        std::lock_guard<std::recursive_mutex> l(g.m_Lock);
        // The reference picks the field, so both values share one locked update.
        std::int64_t& field = which == TScriptGuildValue::Exp ? g.nExp : g.MaxExp;
        field = apply(field);
      }
      g.CalcLevel(false);
      return;
    }
  }
}

bool ScriptGuildNameAllowed(const std::string& sName) {
  // All three tests must pass: no listed character, no hit in the word list, and then the general
  // name check.
  if (sName.find_first_of(guildscriptops::kGuildNameBadChars) != std::string::npos) return false;
  if (!GetWordList()->FindWord(sName).empty()) return false;
  return CheckGuildName(sName);
}

std::int32_t ScriptRenameGuild(const std::string& sOldName, const std::string& sNewName) {
  if (sNewName.empty()) return kScriptRenameEmpty;
  // Tested before the lookup, so equal names give this code even if no such guild exists.
  if (sOldName == sNewName) return kScriptRenameSame;
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildFromName(sOldName) : nullptr;
  if (!g) return kScriptRenameNoGuild;
  if (!ScriptGuildNameAllowed(sNewName)) return kScriptRenameBadName;
  // A hit on the guild itself is no conflict. m cannot be null here, since g was found through it.
  if (TGUild* other = m->FindGuildFromName(sNewName); other && other != g) return kScriptRenameTaken;
  m->ChangeGuildName(g, sNewName);
  g->RefMemberName();
  // The guild in memory is renamed first. Without a store that rename stands, and the result is
  // still kScriptRenameDone.
  if (IGuildStore* store = g->RowStore())
    store->PostRename(g->sGuildID, sNewName);
  else
    OutErrorLog("CHANGEGUILDNAME: no guild store, the stored rows keep the old name");
  return kScriptRenameDone;
}

bool ScriptServerGuildWar() {
  TGuildManager* m = GuildManager();
  if (!m || !m->CheckServerGuildWar()) return false;
  m->ServerGuildWar();
  return true;
}

bool ScriptEnableGuildWar(const std::string& sGuildName, bool boOn, std::string& sGuildNameOut) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildFromName(sGuildName) : nullptr;
  if (!g) return false;
  g->m_boServerGuildWar = boOn;
  // Gives back the guild's own name; on failure the output is left untouched.
  sGuildNameOut = g->sGuildName;
  return true;
}

void ScriptGuildPoint(TPlayObject& p, char cOp, std::int32_t nValue) {
  const std::int64_t c = GuildContri(p);
  std::int64_t r = nValue;
  if (cOp == '+') r = c + nValue;
  else if (cOp == '-') r = c - nValue;
  // Here anything but '+' and '-' sets the value. 64-bit sums let the clamp work: 10 minus 25
  // gives 0, and 4294967290 plus 10 stops at 4294967295.
  GuildSetContri(p, static_cast<std::uint32_t>(std::clamp<std::int64_t>(r, 0, UINT32_MAX)));
}

// ---- castle ----

void ScriptAddToCastleWarList(TUserCastle* c, const std::string& sGuildName, std::int32_t nDays, bool boNow) {
  if (c) c->NpcAddAttacker(sGuildName, nDays, boNow);
}

void ScriptChangeCastleMaster(TUserCastle* c, const std::string& sGuildName) {
  if (!c) return;
  // An empty name takes the castle from its owner, while a name that matches no guild leaves it
  // unchanged.
  if (sGuildName.empty()) {
    c->CanCelCastle(1);
    return;
  }
  TGuildManager* m = GuildManager();
  if (TGUild* g = m ? m->FindGuildFromName(sGuildName) : nullptr) c->GetCastle(g, 1);
}

void ScriptForcedWallEnd(TUserCastle* c) {
  if (c && c->m_boUnderWar) c->StopWallconquestWar(1);
}

TScriptQdr ScriptOpenQdr(TUserCastle* c, const std::string& sGuildName) {
  if (!c) return TScriptQdr::NoCastle;
  if (c->m_boUnderWar) return TScriptQdr::Running;
  // The attacker is put forward before the war is ordered, and only when no war is running.
  c->NpcAddAttacker(sGuildName, 0, false);
  c->GMOrderWar();
  OutDataLog(">>>攻城OpenQDR, 命令开启");
  return TScriptQdr::Done;
}

TScriptQdr ScriptCloseQdr(TUserCastle* c) {
  if (!c) return TScriptQdr::NoCastle;
  // With no war running, nothing is logged or stopped.
  if (!c->m_boUnderWar) return TScriptQdr::NotRunning;
  OutDataLog(">>>攻城CloseQDR, 命令结束");
  c->StopWallconquestWar(1);
  return TScriptQdr::Done;
}

}  // namespace quarn
