// Mail actions: SENDMAIL, SENDMAILEX and MAILGIVE. Rewards collected by
// MAILGIVE are kept on the NPC per player, so one player's send never
// carries another's collection.
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/startup/Placeholders.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptPay.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace socialmailacts {

using Info = TQuestActionInfo;

constexpr const char* kSystemSender = "系统";
// A recipient text longer than this many characters is taken as an
// account id when no online player answers to it.
constexpr std::size_t kRecipientNameChars = 15;

std::mutex g_deliverMu;
std::shared_ptr<const TScriptMailDeliver> g_deliver = std::make_shared<TScriptMailDeliver>();

std::shared_ptr<const TScriptMailDeliver> Deliver() {
  std::lock_guard<std::mutex> g(g_deliverMu);
  return g_deliver;
}

std::vector<std::string> SplitKeep(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    out.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

std::int32_t StdIdx(std::string_view name) {
  const TItemMagange* m = ItemManager();
  return m ? m->GetStdItemIdx(name) : 0;
}

std::size_t Utf8Chars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The player's collection on the NPC, taken (the NPC keeps none for it).
std::string TakeCollected(TNormNpc& npc, const std::string& sKey) {
  std::lock_guard<std::mutex> g(npc.m_MailGiveLock);
  auto it = npc.m_sMailGiveItems.find(sKey);
  if (it == npc.m_sMailGiveItems.end()) return {};
  std::string s = std::move(it->second);
  npc.m_sMailGiveItems.erase(it);
  return s;
}

TPlayObject* PlayerByUserID(const std::string& sUserID) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  return links->PlayerByAccount ? links->PlayerByAccount(sUserID) : nullptr;
}

std::string CollectKey(IScriptPlayer* p) {
  TPlayObject* po = DispatchPlayOf(p);
  return po ? po->m_sUserID : std::string();
}

// The script's player may have paid for the mail (a TAKE of gold before it
// in the same run): the mail is a move of the payer's record whose side is
// that payment (player/PlayScriptPay.h), written to the mail table with
// the payer's ledger row in one transaction, so a crash at any point never
// finds the payment gone and no mail, nor both.
void Post(TPlayObject* payer, std::unique_ptr<TMailInfo> mail) {
  const auto deliver = Deliver();
  if (!*deliver) {
    NotPresent("mail", "SENDMAIL / SENDMAILEX (no mail sender)");
    return;
  }
  if (payer) {
    MailFromRecord(*payer, std::move(mail), TakeScriptPayment(*payer));
    return;
  }
  (*deliver)(std::move(mail));
}

void SendMail(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (IsKuaFu()) return;
  TPlayObject* po = DispatchPlayOf(p);
  std::string rewards = TakeCollected(npc, CollectKey(p));
  if (!info.sParam4.empty()) rewards = info.sParam4;
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = static_cast<std::int32_t>(info.nParam1);
  mail->sSendName = kSystemSender;
  mail->sUserID = po ? po->m_sUserID : "#" + info.sOtherPlayer;
  mail->sLable = info.sParam2;
  mail->sMemo = info.sParam3;
  mail->sItem = ScriptMailRewardJson(rewards);
  Post(po, std::move(mail));  // the sender tells the player by its user id
}

void SendMailEx(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (IsKuaFu()) return;
  std::string rewards = TakeCollected(npc, CollectKey(p));
  if (!info.sParam5.empty()) rewards = info.sParam5;
  std::string to = info.sParam1;
  if (!to.empty() && to[0] == '#') to.erase(0, 1);
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = static_cast<std::int32_t>(info.nParam2);
  mail->sSendName = kSystemSender;
  const TDispatchWorld world = DispatchWorld();
  TPlayObject* byName = world.PlayerByName ? world.PlayerByName(to) : nullptr;
  if (byName) {
    mail->sUserID = "#" + to;
  } else if (TPlayObject* byId = PlayerByUserID(to)) {
    mail->sUserID = byId->m_sUserID;
  } else if (Utf8Chars(to) > kRecipientNameChars) {
    mail->sUserID = to;
  } else {
    mail->sUserID = "#" + to;
  }
  mail->sLable = info.sParam3;
  mail->sMemo = info.sParam4;
  mail->sItem = ScriptMailRewardJson(rewards);
  // A key by name is not a user id: the sender cannot tell that player.
  if (byName) byName->SendDefMessage(SM_NEWMAIL, 0, 0, 0, 0, {});
  Post(DispatchPlayOf(p), std::move(mail));
}

void MailGive(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string state = info.sParam3;
  for (char& c : state)
    if (c == '#') c = '|';
  const std::string entry = std::to_string(StdIdx(info.sParam1)) + "#" +
                            std::to_string(static_cast<std::int32_t>(info.nParam2)) + "#" + state;
  const std::string key = CollectKey(p);
  std::lock_guard<std::mutex> g(npc.m_MailGiveLock);
  std::string& items = npc.m_sMailGiveItems[key];
  if (!items.empty()) items += '&';
  items += entry;
}

}  // namespace socialmailacts

std::string ScriptMailRewardJson(std::string_view sRewards) {
  using namespace socialmailacts;
  // Written directly (one mail carries a few entries; only the state text
  // needs JSON escaping, a byte that is no UTF-8 becomes U+FFFD).
  std::string out = "[";
  if (!sRewards.empty()) {
    for (const std::string& entry : SplitKeep(sRewards, '&')) {
      std::vector<std::string> f = SplitKeep(entry, '#');
      f.resize(3);
      const std::int32_t idx = IsStringNumber(f[0]) ? Str_ToInt(f[0], -1) : StdIdx(f[0]);
      const std::int32_t count = Str_ToInt(f[1], -1);
      if (idx <= 0 || count <= 0) continue;
      if (out.size() > 1) out += ',';
      out += "{\"Count\":" + std::to_string(count) + ",\"Index\":" + std::to_string(idx) + ",\"State\":" +
             nlohmann::json("|" + f[2] + "|").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
    }
  }
  out += ']';
  return out;
}

void SetScriptMailDeliver(TScriptMailDeliver deliver) {
  auto next = std::make_shared<const TScriptMailDeliver>(std::move(deliver));
  std::lock_guard<std::mutex> g(socialmailacts::g_deliverMu);
  socialmailacts::g_deliver = std::move(next);
}

void RegisterSocialMailActs() {
  using namespace socialmailacts;
  RegisterSocialAct(309, &SendMail);
  RegisterSocialAct(895, &SendMailEx);
  RegisterSocialAct(486, &MailGive);
}

}  // namespace quarn
