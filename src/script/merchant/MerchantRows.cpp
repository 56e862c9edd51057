// The player's merchant requests: buy, unit list, sell, sell price, repair
// and repair cost. Each body is JSON (plain or in the 6-bit coding) naming
// the merchant by "UserID" and, for a bag item, the item by "SMakeIndex";
// a buy adds "Name" and "cnt". The merchant must stand on the player's map
// within talking range and offer the service; the item must be in the
// player's own bag. Anything else is logged and dropped.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "items/bag/Bagt.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayScriptHost.h"
#include "script/merchant/MerchantRows.h"
#include "script/merchant/MerchantTrade.h"

namespace quarn {

namespace {

// The largest body a merchant request may have.
constexpr std::size_t kMaxMerchantRequest = 4096;
// The largest count a buy may ask for.
constexpr std::int64_t kMaxBuyCount = 1000000;

enum class TService { Buy, Sell, Repair };

struct TRequest {
  TMerchant* merchant = nullptr;
  nlohmann::json body;
};

bool ReadBody(const std::string& sMsg, nlohmann::json& out) {
  if (sMsg.size() > kMaxMerchantRequest) return false;
  const std::size_t i = sMsg.find_first_not_of(" \t");
  const std::string text = (i != std::string::npos && sMsg[i] == '{') ? sMsg : DeCodeString(sMsg);
  out = nlohmann::json::parse(text, nullptr, false);
  return out.is_object();
}

bool Offers(const TMerchant& m, TService s) {
  switch (s) {
    case TService::Buy: return m.m_boBuy || m.m_boLua;
    case TService::Sell: return m.m_boSell;
    case TService::Repair: return m.m_boRepair || m.m_boS_repair;
  }
  return false;
}

// The merchant the request names, when the player may deal with it now.
bool Resolve(TPlayObject& p, const TProcessMessage& msg, TService s, const char* what, TRequest& r) {
  if (!ReadBody(msg.sMsg, r.body)) {
    OutDebugLog(std::string("[merchant] ") + what + ": unreadable request of " + p.m_sCharName);
    return false;
  }
  const std::string id = PlayJsonText(r.body, "UserID");
  IWorldNpc* npc = p.m_PEnvir && !id.empty() ? PlayerScriptHost().FindMapMerchantById(p.m_PEnvir, id) : nullptr;
  TMerchant* m = AsMerchant(npc);
  if (!m || !ValidNpc(npc) || m->m_PEnvir != p.m_PEnvir || std::abs(m->m_nCurrX - p.m_nCurrX) > kNpcTalkRange ||
      std::abs(m->m_nCurrY - p.m_nCurrY) > kNpcTalkRange) {
    OutDebugLog(std::string("[merchant] ") + what + ": " + p.m_sCharName + " is not near merchant " + id);
    return false;
  }
  if (!Offers(*m, s)) {
    OutDebugLog(std::string("[merchant] ") + what + ": merchant " + m->m_sCharName + " does not offer it");
    return false;
  }
  r.merchant = m;
  return true;
}

// The bag item the request names (nullptr: not in the player's bag).
TUserItem* BagItem(TPlayObject& p, const TRequest& r, const char* what) {
  const std::string mi = PlayJsonText(r.body, "SMakeIndex");
  TUserItem* item = mi.empty() ? nullptr : p.Bagt().GetItems(mi);
  if (!item) OutDebugLog(std::string("[merchant] ") + what + ": " + p.m_sCharName + " has no item " + mi);
  return item;
}

bool OpBuy(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Buy, "buy", r)) return false;
  const std::string name = PlayJsonText(r.body, "Name");
  const std::string mi = PlayJsonText(r.body, "SMakeIndex");
  std::int64_t cnt = 1;
  PlayJsonInt(r.body, "cnt", cnt);
  if (name.empty() || cnt > kMaxBuyCount) {
    OutDebugLog("[merchant] buy: request of " + p.m_sCharName + " refused");
    return false;
  }
  if (p.FuncNpcCallStop("@UserBuyItem", {r.merchant->m_sUserID, name, mi, std::to_string(cnt)})) return false;
  if (!ValidNpc(r.merchant)) return false;
  ClientBuyItem(*r.merchant, p, name, mi, cnt);
  return false;
}

bool OpDetail(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Buy, "unit list", r)) return false;
  ClientGetDetailGoodsList(*r.merchant, p, PlayJsonText(r.body, "Name"));
  return false;
}

bool OpSell(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Sell, "sell", r)) return false;
  if (TUserItem* item = BagItem(p, r, "sell")) ClientSellItem(*r.merchant, p, item->GetsMakeIndex(), 0);
  return false;
}

bool OpSellPrice(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Sell, "sell price", r)) return false;
  if (TUserItem* item = BagItem(p, r, "sell price")) ClientQuerySellPrice(*r.merchant, p, *item);
  return false;
}

bool OpRepair(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Repair, "repair", r)) return false;
  if (TUserItem* item = BagItem(p, r, "repair")) ClientRepairItem(*r.merchant, p, *item);
  return false;
}

bool OpRepairCost(TPlayObject& p, TProcessMessage& msg) {
  TRequest r;
  if (!Resolve(p, msg, TService::Repair, "repair cost", r)) return false;
  if (TUserItem* item = BagItem(p, r, "repair cost")) ClientQueryRepairCost(*r.merchant, p, *item, false, false);
  return false;
}

}  // namespace

void RegisterMerchantRows() {
  RegisterPlayOperate(CM_USERBUYITEM, "CM_USERBUYITEM", &OpBuy);
  RegisterPlayOperate(CM_USERGETDETAILITEM, "CM_USERGETDETAILITEM", &OpDetail);
  RegisterPlayOperate(CM_USERSELLITEM, "CM_USERSELLITEM", &OpSell);
  RegisterPlayOperate(CM_USERSELLITEM_NEW, "CM_USERSELLITEM_NEW", &OpSell);
  RegisterPlayOperate(CM_MERCHANTQUERYSELLPRICE, "CM_MERCHANTQUERYSELLPRICE", &OpSellPrice);
  RegisterPlayOperate(CM_MERCHANTQUERYSELLPRICE_NEW, "CM_MERCHANTQUERYSELLPRICE_NEW", &OpSellPrice);
  RegisterPlayOperate(CM_USERREPAIRITEM, "CM_USERREPAIRITEM", &OpRepair);
  RegisterPlayOperate(CM_USERREPAIRITEM_NEW, "CM_USERREPAIRITEM_NEW", &OpRepair);
  RegisterPlayOperate(CM_MERCHANTQUERYREPAIRCOST, "CM_MERCHANTQUERYREPAIRCOST", &OpRepairCost);
  RegisterPlayOperate(CM_MERCHANTQUERYREPAIRCOST_NEW, "CM_MERCHANTQUERYREPAIRCOST_NEW", &OpRepairCost);
}

}  // namespace quarn
