// What a guild tells its members: chat and announcements, system and
// custom texts, the notice, rank-title and name refreshes, labels and the
// guild-wide map move. Each walk goes over the member table from its last
// slot to its first under the guild lock; members are only queued or sent
// to, nothing waits for one.
#include <cstdlib>


#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildJson.h"

namespace quarn {

namespace {

constexpr std::int32_t kGuildChatChannel = 4;

}  // namespace

// The lock is recursive, so callers that already hold it can call this. What comes back is bare
// pointers without ownership; members whose lookup gives null are left out, and the list may be
// empty.
std::vector<TPlayObject*> TGUild::OnlineMembers(bool boHearsGuildChat) const {
  std::vector<TPlayObject*> out;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;) {
    TPlayObject* p = SocialOnline(m_MemberSlots[i]->sUserID);
    if (!p) continue;
    if (boHearsGuildChat && !p->m_boBanGuildChat) continue;
    out.push_back(p);
  }
  return out;
}

// Builds one JSON body and sends that same text to each listener. Without a valid speaker the line
// still goes out at home, only without SendName and SendId; on the cross server nothing is sent
// then, as there is no link to carry it.
void TGUild::SendGuildMsg(TPlayObject* Player, const std::string& sMsg, const std::string& sMt) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool valid = Player && ValidCret(Player);
  std::string text = sMsg;
  // Kinds "2" and "3" go out without the configured prefix; an empty sMt gets it like other kinds.
  if (cfg && cfg->boShowPreFixMsg && sMt != "3" && sMt != "2") text = cfg->sGuildMsgPreFix + text;
  nlohmann::ordered_json j;
  j["Msg"] = text;
  j["FColor"] = cfg ? cfg->btGuildMsgFColor : 0;
  j["BColor"] = cfg ? cfg->btGuildMsgBColor : 0;
  j["ChannelId"] = kGuildChatChannel;
  if (valid) {
    j["SendName"] = IsKuaFu() ? Player->m_sTempHumName : Player->m_sCharName;
    // The speaker's user id, never its login account.
    j["SendId"] = Player->m_sUserID;
    // Label and colour go in together or not at all.
    if (!Player->m_sVipChatPrefix.empty()) {
      j["viplabel"] = Player->m_sVipChatPrefix;
      j["vipcolor"] = Player->m_nVipChatPrefixColor;
    }
  }
  if (!sMt.empty()) j["mt"] = sMt;
  const std::string body = guildjson::Text(j);
  if (!IsKuaFu()) {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (TPlayObject* p : OnlineMembers(true)) p->SendDefMessage(SM_HEAR, 0, 0, 0, 0, body);
    return;
  }
  // On the cross server the line goes home over the player's own link.
  if (valid) Player->SendDefMessage(MG_KUAFU_GUILDMSG, 0, 0, 0, 0, body);
}

// The text goes out as given, with no JSON around it and no prefix.
void TGUild::SendGuildMsg(const std::string& sMsg) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers(true)) p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, sMsg);
}

// Unlike SendGuildMsg, this adds no sender, colour or channel: the caller's string is the whole
// SM_HEAR body.
void TGUild::SendUserGuildMsg(const std::string& sMsg) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers(true)) p->SendDefMessage(SM_HEAR, 0, 0, 0, 0, sMsg);
}

void TGUild::SendCustomMsg(const std::string& sMsg, std::int32_t FColor, std::int32_t BColor, std::int32_t iX,
                           std::int32_t iY) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers(true)) p->SendCustomMsg(sMsg, FColor, BColor, iX, iY);
}

// btSelf 1 leaves the sender out, and a nonzero btRange keeps only members near the sender. Both
// need a valid sender; without one, neither filter applies and the label runs for the whole online
// guild.
void TGUild::gotoLabel(const std::string& sLabel, TPlayObject* sender, std::int32_t btSelf, std::int32_t btRange,
                       bool boEx) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const bool senderValid = sender && ValidCret(sender);
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;) {
    const std::string& id = m_MemberSlots[i]->sUserID;
    if (btSelf == 1 && senderValid && id == sender->m_sUserID) continue;
    TPlayObject* p = SocialOnline(id);
    if (!p) continue;
    if (btRange != 0 && senderValid) {
      // A member's cell: his card (his own thread keeps it).
      TSocialCard c;
      SocialCardOf(*p, c);
      // The range is a square with its edge included: with btRange 5 and the sender at 100,100, a
      // member at 105,95 is reached and one at 106,100 is not.
      if (std::abs(c.nX - sender->m_nCurrX) > btRange || std::abs(c.nY - sender->m_nCurrY) > btRange) continue;
    }
    p->GotoLabel(sLabel, boEx);
  }
}

// nLvl is the lowest level moved: with 40, a level 40 member goes and a level 39 one stays. The
// move is put in each member's own message queue, not done here.
void TGUild::Mapmove(const std::string& sMapName, std::int32_t nX, std::int32_t nY, std::int32_t nLvl) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TSocialCard c;
  for (TPlayObject* p : OnlineMembers(false)) {
    SocialCardOf(*p, c);
    if (c.nLevel < nLvl) continue;
    OutDebugLog(">>21>>" + p->m_sCharName + " " + sMapName + " " + std::to_string(nX) + " " + std::to_string(nY));
    p->uMsg->SendMsg(p, RM_CDM_MAPMOVE, 0, nX, nY, 0, sMapName);
  }
}

// The body is built once and queued; OpGuildRefNotice later turns it from GBK to UTF-8 and sends
// it to the client.
void TGUild::RefGuildNotice() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json j;
  j["Notice"] = sNotice;
  const std::string body = guildjson::Text(j);
  for (TPlayObject* p : OnlineMembers(false)) p->uMsg->SendMsg(nullptr, RM_THR_RefNotice, 0, 0, 0, 0, body);
}

// The message carries no data, since OpGuildRefName has each player announce its own name again.
void TGUild::RefMemberName() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers(false)) p->uMsg->SendMsg(nullptr, RM_THR_REFNAME, 0, 0, 0, 0, "");
}

void TGUild::RefRankName() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json j;
  // Keys count from 1 and the array from 0: sRanks[0] goes out as rank1, sRanks[4] as rank5.
  for (int i = 0; i < 5; ++i) j["rank" + std::to_string(i + 1)] = sRanks[i];
  const std::string body = guildjson::Text(j);
  for (TPlayObject* p : OnlineMembers(false)) p->SendDefMessage(SM_GUILDRANKNAME, 0, 0, 0, 0, body);
}

}  // namespace quarn
