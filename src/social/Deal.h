#pragma once
// Trading between players: two players open a trade window on each other,
// offer up to 12 bag items and an amount of one currency, lock and
// confirm; when both have confirmed the offers are checked once more and
// swapped. The trade lives in the two player objects (the trade fields);
// offered items stay in their owner's bag marked 101 until the exchange.
// World thread, inside the player's dispatch.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

inline constexpr std::size_t kDealMaxItems = 12;
inline constexpr std::int32_t LOG_Deal_Add = 3118;

// The texts of the trade.
inline constexpr const char kDealCanotTryMsg[] = "当前无法进行此操作！！！";
inline constexpr const char kDealDisabledMsg[] = "交易功能暂时关闭！！！";
inline constexpr const char kDealTryLaterMsg[] = "请稍候再交易！！！";
inline constexpr const char kDealOpenedMsg[] = "开始交易.";
inline constexpr const char kDealCancelMsg[] = "交易取消！！！";
inline constexpr const char kDealPoseDisableMsg[] = "对方拒绝交易。";
inline constexpr const char kDealSuccessMsg[] = "交易成功...";
inline constexpr const char kDealOKTooFastMsg[] = "点击交易确认键过快。";
inline constexpr const char kDealBagTooSmallMsg[] = "您的背包空间不够";
inline constexpr const char kDealHumanBagTooSmallMsg[] = "交易对方的背包空间不够";
inline constexpr const char kDealGoldLimitMsg[] = "您所带的金币太多";
inline constexpr const char kDealHumanGoldLimitMsg[] = "交易对方所带的金币太多";
inline constexpr const char kDealYouOKMsg[] = "您已经确认交易了.";
inline constexpr const char kDealPoseOKMsg[] = "对方已经确认交易了.";
inline constexpr const char kDealNoDealMapMsg[] = "当前地图禁止交易!";
inline constexpr const char kDealFaceToFaceMsg[] = "只有二人面对面才能进行交易!";
inline constexpr const char kDealForbiddenItemMsg[] = "此物品禁止交易！！！";
inline constexpr const char kDealLockFirstMsg[] = "请先点击锁定按钮。";

void ClientDealStart(TPlayObject& p, const std::string& sUserID);
void ClientDealTry(TPlayObject& p, const std::string& sUserID, std::int64_t nType);
void OpenDealDlg(TPlayObject& p, TPlayObject& partner);
void GetBackDealItems(TPlayObject& p);
void ClientAddDealItem(TPlayObject& p, const std::string& sBody);
void ClientDelDealItem(TPlayObject& p, const std::string& sBody);
void ClientChangeDealGold(TPlayObject& p, std::int64_t nAmount);
void ClientDealLock(TPlayObject& p, std::int64_t nStatus);
void ClientDealEnd(TPlayObject& p);
// Cancels the trade of this player and of its partner.
void DealCancel(TPlayObject& p);
// The partner while it lives (nullptr otherwise).
TPlayObject* DealPartner(const TPlayObject& p);

// Registers the trade rows, the trade cancel and the log-out step.
void InstallDealRows();

}  // namespace quarn
