// The script layer's reads and actions whose providers live in the
// companions, the guilds, the items and the player: the guild records and
// label calls, the guild variables of HUMVARRANK, the pets, the hero, the
// money reads and the attribute points. Each owner edits its own fields in
// place (EditEnvSocial, EditCondReads, EditDispatchWorld), so the order of
// the start-up's wiring calls does not matter.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/items/PlayMoney.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/EnvSocial.h"
#include "script/conditions/CondReads.h"
#include "script/dispatch/DispatchParts.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace {

TGUild* AppSeamGuild(ICreatureGuild& g) { return dynamic_cast<TGUild*>(&g); }
const TGUild* AppSeamGuild(const ICreatureGuild& g) { return dynamic_cast<const TGUild*>(&g); }

TGUild* AppSeamFindGuild(const std::string& sName) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildFromName(sName) : nullptr;
  return g && !g->IsClosed() ? g : nullptr;
}

// The player's guild counters as the text variables number them: the
// contribution, the experience summary and the guild points given (system
// values 93, 91 and 92).
constexpr std::int32_t kAppSeamGuildContri = 0, kAppSeamGuildExpSummary = 1, kAppSeamGuildExpGiven = 2;

void WireAppSeamGuilds() {
  EditEnvSocial([](TEnvSocial& env) {
    env.FindGuild = [](const std::string& sName) -> ICreatureGuild* { return AppSeamFindGuild(sName); };
    env.SetGuildPoint = [](ICreatureGuild& g, int nField, std::int32_t nValue) {
      TGUild* t = AppSeamGuild(g);
      if (!t) return;
      switch (nField) {
        case 0: t->SetBuildPoint(nValue); break;
        case 1: t->SetAuraePoint(nValue); break;
        case 2: t->SetStabilityPoint(nValue); break;
        default: t->SetFlourishPoint(nValue); break;
      }
      t->SaveGuildInfoFile();
    };
    env.DelGuild = [](const std::string& sName) {
      TGuildManager* m = GuildManager();
      return m && m->DELGUILD(sName, true);
    };
    env.GuildMaxExp = [](ICreatureGuild& g) -> std::int64_t {
      TGUild* t = AppSeamGuild(g);
      if (!t) return 0;
      std::lock_guard<std::recursive_mutex> l(t->m_Lock);
      return t->MaxExp;
    };
    env.SetGuildMaxExp = [](ICreatureGuild& g, std::int64_t nValue) {
      TGUild* t = AppSeamGuild(g);
      if (!t) return;
      {
        std::lock_guard<std::recursive_mutex> l(t->m_Lock);
        t->MaxExp = nValue;
      }
      t->SaveGuildInfoFile();
    };
    // GUILDLEVELUP: the level check with its announcements, whatever the
    // automatic level-up setting.
    env.GuildCalcLevel = [](ICreatureGuild& g) {
      if (TGUild* t = AppSeamGuild(g)) t->CalcLevel(true);
    };
    env.GuildSetExp = [](ICreatureGuild& g, const std::string& sOp, std::int64_t nCount) {
      TGUild* t = AppSeamGuild(g);
      if (t && sOp.size() == 1) t->SetExp(sOp[0], nCount);
    };
    env.GuildLevel = [](ICreatureGuild& g) -> std::int32_t {
      TGUild* t = AppSeamGuild(g);
      return t ? t->btGuildLevel : 0;
    };
    env.GuildExp = [](ICreatureGuild& g) -> std::int64_t {
      TGUild* t = AppSeamGuild(g);
      if (!t) return 0;
      std::lock_guard<std::recursive_mutex> l(t->m_Lock);
      return t->nExp;
    };
    env.GuildPlayerValue = [](TPlayObject& p, std::int32_t nWhich) -> std::uint32_t {
      switch (nWhich) {
        case kAppSeamGuildContri: return GuildContri(p);
        case kAppSeamGuildExpSummary: return p.m_SysVal[kGuildSysValExpSummary];
        case kAppSeamGuildExpGiven: return p.m_SysVal[kGuildSysValExpGiven];
        default: return 0;
      }
    };
    // HUMVARRANK mode 2: every guild holding the variable, with its value.
    env.GuildVarValues = [](const std::string& sVar, std::vector<std::pair<std::string, std::string>>& out) {
      TGuildManager* m = GuildManager();
      if (!m) return;
      for (TGUild* g : m->Guilds()) {
        if (!g || g->IsClosed()) continue;
        if (std::optional<TVarInfo> v = g->Getvar(sVar)) out.emplace_back(g->sGuildName, v->sValue);
      }
    };
  });
  EditCondReads([](TCondReads& r) {
    r.FindGuild = [](const std::string& sName) -> ICreatureGuild* { return AppSeamFindGuild(sName); };
    r.GuildMemberCount = [](const ICreatureGuild& g) {
      const TGUild* t = AppSeamGuild(g);
      return t ? t->GetMemberCount() : 0;
    };
    r.GuildMemberMax = [](const ICreatureGuild& g) {
      const TGUild* t = AppSeamGuild(g);
      return t ? t->GetMemberMax() : 0;
    };
  });
  // GOTOLABEL's guild modes: the online members within the range.
  EditDispatchWorld([](TDispatchWorld& w) {
    w.GuildGotoLabel = [](TPlayObject& p, const std::string& sLabel, bool boSelf, std::uint8_t btRange, bool boEx) {
      TGUild* g = GuildOf(p);
      if (!g) return false;
      g->gotoLabel(sLabel, &p, boSelf ? 1 : 0, btRange, boEx);
      return true;
    };
  });
}

// The balance of a currency with its linked bound currency (the currency
// definition's nBindID), saturating at the signed maximum.
std::int64_t AppSeamMoneyCount(TPlayObject& p, std::int32_t id) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t total = p.GetMoneyList(id);
  const TItemMagange* m = ItemManager();
  if (const TItemTables* t = m ? m->Tables() : nullptr)
    for (const TSysMoney& s : t->SysMoneyList)
      if (s.nID == id) {
        if (s.nBindID > 0 && s.nBindID != id) {
          const std::uint64_t bound = p.GetMoneyList(s.nBindID);
          total = bound > kMax - std::min(total, kMax) ? kMax : total + bound;
        }
        break;
      }
  return static_cast<std::int64_t>(std::min(total, kMax));
}

void WireAppSeamPlayerReads() {
  EditCondReads([](TCondReads& r) {
    r.PetCount = [](TPlayObject& p) -> std::int32_t {
      TPetManager* m = PetManagerOf(p);
      return m ? m->GetPetCount() : -1;
    };
    r.Pet = [](TPlayObject& p, std::int32_t idx, std::int32_t& state, std::int32_t& attackFlag) {
      TPetManager* m = PetManagerOf(p);
      TPetObject* pet = m ? m->GetPet(idx) : nullptr;
      if (!pet) return false;
      state = pet->m_nState;
      attackFlag = pet->m_nAttackFlag;
      return true;
    };
    r.CurPetIdx = [](TPlayObject& p) { return p.m_nCurPetIdx; };
    r.Hero = [](TPlayObject& p, std::int32_t& luck, std::int32_t& relax) {
      IScriptHeroes* heroes = ScriptHeroes();
      TPlayObject* hero = heroes ? heroes->LiveHero(p) : nullptr;
      if (!hero) return false;
      luck = static_cast<std::int32_t>(std::min<std::uint32_t>(heroes->LuckPoint(*hero), INT32_MAX));
      relax = p.m_btHeroRelax;
      return true;
    };
    r.MoneyCount = &AppSeamMoneyCount;
    r.BindMoneyCount = [](TPlayObject& p, std::int32_t group) { return GetBindMoneyCount(p, group); };
  });
}

}  // namespace

void WireAppScriptSeams() {
  WireAppSeamGuilds();
  WireAppSeamPlayerReads();
}

}  // namespace quarn
