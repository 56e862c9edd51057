#pragma once
// The operations object behind InstallWendrixSaleOps (this area's own
// translation units only).
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "services/trading/WendrixSaleOps.h"

namespace quarn {

struct THumDataInfo;
struct TThreadWendrixMsg;
struct TThreadMsg;

// The current local time as the trading tables' date-time text.
std::string WendrixNow();

// A listed item (g_WendrixSellItemsList's record).
struct TWendrixSellItemInfo {
  std::string sOrder;
  std::string sUserId;
  std::uint8_t nOrderState = 0;
  std::string sItemJson;
};

class TWendrixSaleOps {
 public:
  TWendrixSaleOps(TWendrixSellDbThread& w, TWendrixSaleHooks hooks) : m_w(w), m_hooks(std::move(hooks)) {}

  // ---- characters ----
  void LockHum(const std::string& sAccount, const std::string& sUserId, const std::string& sOrder, bool boLock,
               bool bNeedUpList, const std::string& sHttpurl, std::int64_t nQuestID);
  void ChangHum(const std::string& sSellAccount, const std::string& sSellUserID, const std::string& sBuyAccount,
                const std::string& sOrder, const std::string& spayOrder, const std::string& sServerId,
                std::int32_t nType, const std::string& sHttpurl, std::int64_t nQuestID,
                const std::string& sPassWord);
  void CheckOrderForHT(const std::string& sUserId, const std::string& sOrderId, const std::string& sHttpurl,
                       const std::string& sPayOrder, const std::string& sPassWord, const std::string& sBuyAccount,
                       const std::string& sSellAccount, const std::string& sServerId, std::int32_t nCheckType,
                       std::int32_t nType);
  std::string GetPassWord(const std::string& sSellUserID, const std::string& sPassWordParam);
  void GetUserPassWordForHT(const std::string& sUserID, const std::string& sHttpurl, const std::string& sPassWord);

  // ---- players ----
  void CheckCanVisit(std::uint64_t player, const std::string& sUserId);
  void QueryOffLineUserAllInfo(std::uint64_t player, const std::string& sUserID);
  std::string GetOffLineUserAllInfo(const std::string& sUserID);
  bool GetHumAll(const std::string& sUserID, THumDataInfo& rcd);
  // The cached view's entry is emptied (the next query reads again).
  void DropView(const std::string& sUserID);
  std::size_t ViewCount() const { return m_views.size(); }

  // ---- items ----
  void SellItems(const TThreadWendrixMsg& m);
  void CheckItems(const TThreadWendrixMsg& m);
  // True when the item is listed (held here) now.
  bool LockSellItem(const std::string& sOrder, const std::string& sUserID, const std::string& sMakeIndex,
                    const std::string& sHttpurl, const std::string& sItemJosn, std::int64_t nQuestID);
  // A listing's item (taken from the seller's bag) that is not listed goes
  // back to the seller by mail.
  void GiveItemBack(const TThreadWendrixMsg& m, const char* why);
  void UnLockSellItem(const std::string& sOrder, const std::string& sUserID, const std::string& sHttpurl,
                      const std::string& sMailText, std::int64_t nQuestID);
  void BuySellItem(const std::string& sOrder, const std::string& sUserID, const std::string& sBuyUserid,
                   const std::string& sHttpurl, const std::string& sMailText, const std::string& sPayOrder,
                   std::int32_t nLimitTime, std::int64_t nQuestID);
  void ReturnSellItem(const std::string& sOrder, const std::string& sUserID, const std::string& sHttpurl,
                      const std::string& sMailText, std::int32_t nLimitTime, std::int64_t nQuestID);
  void LoadWendrixSellItems();
  void QuerySellItemInfo(std::uint64_t player, std::int32_t nOrderID, std::int32_t nParam);
  void CheckSellItemInfo(std::int32_t nMakeIndex, const std::string& sUserId, const std::string& sItemInfo);
  const std::map<std::string, TWendrixSellItemInfo>& Items() const { return m_items; }

 private:
  void Quest(std::int64_t nQuestID, std::int32_t status, const std::string& msg);
  // An item row on sale (state 0 or 1) becomes withdrawn (3) or delivered
  // (4, to sBuyUserid); false when it was not on sale.
  bool SettleItemRow(const std::string& sOrder, std::int32_t nState, const std::string& sBuyUserid);
  // A settled row whose mail could not be stored is back on sale.
  // The delivery of a listed item: its row on sale becomes withdrawn or
  // delivered and the item's mail to sMailTo is written, in one
  // transaction, so a crash or a failure never leaves the one without the
  // other. NotOnSale: the row was not on sale (nothing written).
  enum class TDelivery { Done, NotOnSale, Failed };
  // With a request id above 0 its done status is written in the same
  // transaction: a crash after the commit leaves the request answered.
  TDelivery SettleAndMail(const std::string& sOrder, std::int32_t nState, const std::string& sBuyUserid,
                          const std::string& sMailTo, const std::string& sMailText, const std::string& sItemJson,
                          std::int64_t nQuestID);
  void RefuseItem(const char* op, const char* sType, const std::string& sUserID, const std::string& sOrder,
                  const std::string& sHttpurl, const std::string& sPayOrder, std::int64_t nQuestID,
                  const std::string& why);
  bool Mail(const std::string& sUserID, const std::string& sMailText, const std::string& sItemJson);

  TWendrixSellDbThread& m_w;
  TWendrixSaleHooks m_hooks;
  // g_QueryDataList: character id -> view text, most recent first.
  std::list<std::pair<std::string, std::string>> m_viewOrder;
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> m_views;
  // g_WendrixSellItemsList.
  std::map<std::string, TWendrixSellItemInfo> m_items;
};

}  // namespace quarn
