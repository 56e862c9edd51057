// Wires groups and trading: the online look-ups of the social handlers
// (the user engine), and the group side of the script layer's social
// links (leaving a group, group texts of the message actions).
#include <memory>

#include "config/ConfigStore.h"
#include "engine/startup/EngineLinks.h"
#include "engine/startup/MainRunThread.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/UiActions.h"
#include "script/dispatch/DispatchParts.h"
#include "social/Group.h"
#include "social/GroupHandlers.h"
#include "social/LuaMsg.h"
#include "social/SocialParts.h"
#include "social/SocialWorld.h"
#include "social/marriage/MarrayParts.h"
#include "social/guild/Guild.h"
#include "social/market/AuctionHandlers.h"

namespace quarn {

TPlayObject* AppHeroById(const std::string& sId);  // AppHeroes.cpp

namespace {

TPlayObject* AppPlayerOf(IEnginePlayer* e) { return e ? e->AsPlayObject() : nullptr; }

// The group and guild sends of the script's message actions.
class TAppSocialSends final : public IUiSocialSends {
 public:
  bool SendGuildText(TPlayObject& player, const std::string& text) override {
    TGUild* g = GuildOf(player);
    if (!g) return false;
    g->SendGuildMsg(text);
    return true;
  }
  bool SendGroupText(TPlayObject& player, const std::string& text) override {
    TGroup* g = GroupOf(player);
    if (!g || !SocialOnline(g->GetGroupOwner())) return false;
    g->SendGroupMsg(text);
    return true;
  }
  void SendGroupCustomMsg(TPlayObject& player, const std::string& text, int fColor, int bColor, int x,
                          int y) override {
    if (TGroup* g = GroupOf(player)) g->SendCustomMsg(text, fColor, bColor, x, y);
  }
  void SendGuildCustomMsg(TPlayObject& player, const std::string& text, int fColor, int bColor, int x,
                          int y) override {
    if (TGUild* g = GuildOf(player)) g->SendCustomMsg(text, fColor, bColor, x, y);
  }
};

// The guild records' side of the script's social links (the guild list's
// own entries come with the guild manager).
void WireAppScriptGuilds() {
  EditEnvSocial([](TEnvSocial& env) {
    env.GuildMemberAccounts = [](const std::string& sGuild) {
      IGuildList* list = GuildList();
      TGUild* g = list ? list->FindGuild(sGuild) : nullptr;
      return g ? g->MemberIds() : std::vector<std::string>();
    };
    env.GuildMemberMax = [](ICreatureGuild& g) {
      auto* t = dynamic_cast<TGUild*>(&g);
      return t ? t->GetMemberMax() : 0;
    };
    env.SetGuildMemberMax = [](ICreatureGuild& g, std::int32_t nMax) {
      if (auto* t = dynamic_cast<TGUild*>(&g)) {
        t->SetMemberMax(nMax);
        t->SaveGuildInfoFile();
      }
    };
    env.GuildMemberCount = [](ICreatureGuild& g) {
      auto* t = dynamic_cast<TGUild*>(&g);
      return t ? t->GetMemberCount() : 0;
    };
    env.SecChiefName = [](ICreatureGuild& g) {
      auto* t = dynamic_cast<TGUild*>(&g);
      return t ? t->GetSecChiefName() : std::string();
    };
    env.ChangeRank = [](ICreatureGuild& g, TPlayObject& p, std::int32_t nRank) {
      if (auto* t = dynamic_cast<TGUild*>(&g)) t->ChangeRank(p, nRank);
    };
    env.DelGuildMember = [](ICreatureGuild& g, const std::string& sAccount, std::int32_t nKind) {
      auto* t = dynamic_cast<TGUild*>(&g);
      if (!t || !t->DelMember(sAccount, nKind)) return;
      if (TPlayObject* p = SocialOnline(sAccount); p && p->m_MyGuild == t) {
        p->m_MyGuild = nullptr;
        p->SendMyGuild(1);
        p->RefShowName();
      }
    };
    env.GuildMapMove = [](ICreatureGuild& g, const std::string& sMap, std::int32_t x, std::int32_t y,
                          std::int64_t nLevel) {
      if (auto* t = dynamic_cast<TGUild*>(&g)) t->Mapmove(sMap, x, y, static_cast<std::int32_t>(nLevel));
    };
  });
}

}  // namespace

void WireAppSocial(IEngineLinks* links) {
  InstallSocialParts();
  TSocialWorld w;
  w.PlayerById = [links](const std::string& sUserID) -> TPlayObject* {
    TUserEngine* u = links ? links->Users() : nullptr;
    return u ? AppPlayerOf(u->GetPlayObject(sUserID)) : nullptr;
  };
  w.PlayerByName = [links](const std::string& sName) -> TPlayObject* {
    TUserEngine* u = links ? links->Users() : nullptr;
    return u ? AppPlayerOf(u->GetPlayObjectFromName(sName)) : nullptr;
  };
  w.HeroById = &AppHeroById;
  w.OnEachRing = &MarrayOnEachRing;
  SetSocialWorld(std::move(w));
  // The auction requests go to the main loop, whose jobs reach the auction list.
  SetAuctionMainLoopPost([](std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> rec) {
    TMainRunThread* run = MainRunThread;
    if (!run) return false;
    run->PostMsg(ident, lParam, rec.release());
    return true;
  });
  InstallAuctionJobs(MakeAuctionJobHooks());
  // The NPCs registered for Lua client message numbers.
  SetLuaMsgNpcIndex([links](std::int32_t nMsgId) {
    TUserEngineServices* s = links ? links->Services() : nullptr;
    return s ? s->Registries.GetNPCIdxByMsgID(nMsgId) : 0;
  });
}

// The group side of the script layer's social links. The environment
// links and the dispatch world are edited in place (the other owners keep
// theirs, whichever starts first).
void WireAppScriptSocial() {
  static TAppSocialSends sends;
  SetUiSocialSends(&sends);
  EditEnvSocial([](TEnvSocial& env) {
    env.GroupOf = [](TPlayObject& p) -> ICreatureGroup* { return GroupOf(p); };
    env.LeaveGroup = [](TPlayObject& p) { ClientLeaveGroup(p, false); };
    env.SendGroupMsg = [](TPlayObject& leader, const std::string& sMsg, const std::string& sSendName,
                          const std::string& sSendId) {
      TGroup* g = GroupOf(leader);
      if (!g) return;
      const TGameConfig* cfg = g_DataConfig.Get();
      g->SendGroupMsg(sMsg, cfg ? cfg->btGroupMsgFColor : 0, cfg ? cfg->btGroupMsgBColor : 0, sSendName, sSendId);
    };
  });
  WireAppScriptGuilds();
  // GOTOLABEL's group modes: the online members within the range.
  EditDispatchWorld([](TDispatchWorld& dw) {
    dw.GroupGotoLabel = [](TPlayObject& p, const std::string& sLabel, bool boSelf, std::int32_t nRange,
                           bool boEx) {
      TGroup* g = GroupOf(p);
      if (!g) return false;
      g->gotoLabel(sLabel, &p, boSelf ? 1 : 0, nRange, boEx);
      return true;
    };
  });
}

}  // namespace quarn
