/*
 * Connects the social features to the player code and owns the group manager. InstallSocialParts
 * fills one table of hooks and then installs the rows and steps of each feature. TSocialServices
 * wraps the other services and makes or frees the managers when it is asked for "managers",
 * passing each request on. The hooks find a player's group through GroupOf and give empty or zero
 * results without one. SocialGroupExecute drives the manager through G_GroupMgr.
 */
#include "social/SocialParts.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/directory/UserDetail.h"
#include "engine/startup/OtherServicesRelay.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "social/Deal.h"
#include "social/market/MarketParts.h"
#include "social/Group.h"
#include "social/GroupHandlers.h"
#include "social/GroupMgr.h"
#include "social/SocialWorld.h"
#include "social/FeatureRefresh.h"
#include "social/LuaMsg.h"
#include "social/WendrixSale.h"
#include "social/lists/ListHandlers.h"
#include "social/master/MasterChecks.h"
#include "social/mail/MailHandlers.h"
#include "social/guild/GuildParts.h"
#include "social/marriage/MarrayKit.h"
#include "social/marriage/MarrayParts.h"
#include "social/titles/TitleMgr.h"

namespace quarn {

namespace {

// The group chat channel of a chat line.
constexpr std::int32_t kGroupChatChannel = 5;

ICreatureGroup* HookGroup(TPlayObject& p) { return GroupOf(p); }

// Builds one chat body and sends it to the whole group, or to the player alone with boSelfOnly.
// Nothing is sent, not even to the player, without a group or while its owner is not online.
void HookSendGroupText(TPlayObject& p, const std::string& sMsg, std::int32_t mt, bool boWithSender,
                       bool boSelfOnly) {
  TGroup* g = GroupOf(p);
  if (!g || !SocialOnline(g->GetGroupOwner())) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  nlohmann::ordered_json j;
  j["Msg"] = sMsg;
  j["FColor"] = cfg ? cfg->btGroupMsgFColor : 0;
  j["BColor"] = cfg ? cfg->btGroupMsgBColor : 0;
  j["ChannelId"] = kGroupChatChannel;
  // Without the sender fields the line carries only text, colours and channel.
  if (boWithSender) {
    j["SendName"] = p.m_sCharName;
    j["SendId"] = p.m_sUserID;
  }
  // Zero and negative values are left out of the body instead of being sent.
  if (mt > 0) j["mt"] = mt;
  const std::string body = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (boSelfOnly) {
    p.SendDefMessage(SM_HEAR, 0, 0, 0, 1, body);
    return;
  }
  g->SendToMember(SM_HEAR, 0, 0, 0, 1, body);
}

std::int32_t HookExpPer(TPlayObject& p, std::int32_t x, std::int32_t y) {
  TGroup* g = GroupOf(p);
  return g ? g->GetEXPPer(p.m_PEnvir, x, y) : 0;
}

// Both sums add into the same record: the creature's part first, then that of the titles.
void HookSumAbility(TPlayObject& p, TAddAbility& sum) {
  CretDoSumAbility(p, sum);
  TitleSumAbility(p, sum);
}

// The live object's name comes first, as the directory's summary can lag behind it; the summary
// serves users who are not online.
std::string NameOfUser(const std::string& sUserID) {
  if (TPlayObject* m = SocialOnline(sUserID)) return m->m_sCharName;
  return GetHumanDetailByID(sUserID).RoleName;
}

std::string HookGroupOwnerName(TPlayObject& p) {
  const std::string owner = GroupOwnerOf(GroupOf(p));
  return owner.empty() ? std::string() : NameOfUser(owner);
}

// Gives one name per member in list order, so a name's position matches that of its id.
std::vector<std::string> HookGroupMemberNames(TPlayObject& p) {
  std::vector<std::string> out;
  if (TGroup* g = GroupOf(p))
    for (const std::string& id : g->GetMemberList()) out.push_back(NameOfUser(id));
  return out;
}

// Wraps an inner service object: requests for "managers" are handled here and then relayed like
// all others. It owns the group manager, while G_GroupMgr is only a plain pointer to it.
class TSocialServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  // Covers the case that Free was not called for "managers"; after such a call the group part
  // finds nothing left to release.
  ~TSocialServices() override {
    FreeGroupMgr();
    FreeMarrayMgrs();
  }
  void Create(std::string_view object) override {
    // The test on m_mgr makes a second request harmless: a new manager would destroy the one
    // G_GroupMgr points to.
    if (object == "managers" && !m_mgr) {
      m_mgr = std::make_unique<TGroupMgr>();
      G_GroupMgr = m_mgr.get();
      MakeMarrayMgrs();  // G_MarrayMgr, G_DivorceMgr
    }
    TOtherServicesRelay::Create(object);
  }
  void Free(std::string_view object) override {
    // The managers go before the relayed call, the reverse of the order in Create.
    if (object == "managers") {
      FreeGroupMgr();
      FreeMarrayMgrs();
    }
    TOtherServicesRelay::Free(object);
  }

 private:
  void FreeGroupMgr() {
    // The global is cleared before the object dies, so it is not left pointing at freed memory,
    // and only if it still names this object's manager.
    if (G_GroupMgr == m_mgr.get()) G_GroupMgr = nullptr;
    m_mgr.reset();
  }
  std::unique_ptr<TGroupMgr> m_mgr;
};

}  // namespace

void InstallSocialParts() {
  static std::once_flag once;
  std::call_once(once, [] {
  // The hook table is filled completely before SetPlaySocialHooks hands it over; a new hook has to
  // be assigned above that call.
  TPlaySocialHooks h;
  h.Group = &HookGroup;
  h.SendGroupText = &HookSendGroupText;
  h.ExpPer = &HookExpPer;
  h.SumAbility = &HookSumAbility;
  h.GroupOwnerName = &HookGroupOwnerName;
  h.GroupMemberNames = &HookGroupMemberNames;
  h.AddRevenge = &AddRevenge;
  h.InMasterList = &InMasterList;
  h.RefreshSelfFeature = &RefreshSelfFeature;
  h.IsLuaQF = &IsLuaQF;
  h.SendGuildText = &GuildHookSendText;
  h.GuildLevelChanged = &GuildHookLevelChanged;
  h.SendMyGuild = &GuildHookSendMyGuild;
  h.MemberGuild = &GuildHookMemberGuild;
  h.GuildExpGained = &GuildHookExpGained;
  h.Spouse = &MarraySpouseOf;
  // The hook takes only the player, so the second argument is fixed to false here.
  h.LeaveGroup = [](TPlayObject& p) { ClientLeaveGroup(p, false); };
  SetPlaySocialHooks(h);
  InstallGuildParts();
  InstallGroupRows();
  InstallDealRows();
  InstallMailRows();
  InstallSocialListRows();
  // Log-on order: the denied names, the master relation, the appearance.
  InstallMasterChecks();
  InstallFeatureRefresh();
  InstallLuaMsgRows();
  InstallWendrixSaleRows();
  InstallMarketRows();  // auction house, shop, stalls
  InstallTitleRows();
  InstallMarrayRows();
  });
}

std::unique_ptr<IOtherServices> MakeSocialServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TSocialServices>(std::move(inner));
}

void SocialGroupExecute() {
  // Does nothing before the managers are made or after they are freed.
  if (TGroupMgr* m = G_GroupMgr) m->Execute(GetTickCount64());
}

}  // namespace quarn
