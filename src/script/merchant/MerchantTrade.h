#pragma once
// Trading at a merchant: its dialog labels (panels, storage, upgrades), and
// the buy, sell, price and repair requests the player's handlers pass on.
// Everything runs on the merchant's world thread, which owns the player too.
#include <cstdint>
#include <cstddef>
#include <string>

namespace quarn {

class TMerchant;
class TNormNpc;
class TPlayObject;
class TUserItem;

// Reasons of SM_BUYITEM_FAIL.
inline constexpr std::int32_t kBuyNotFound = 1;
inline constexpr std::int32_t kBuyTooHeavy = 2;
inline constexpr std::int32_t kBuyNoGold = 3;
// At most this many units in the unit list.
inline constexpr std::size_t kDetailGoodsMax = 50;
// A hero name typed after "@BuHero" may have at most this many GBK bytes.
inline constexpr std::size_t kHeroNameBytes = 15;
inline constexpr std::size_t kTempHeroNameChars = 50;
// Items of these kinds below this durability are not bought from players.
inline constexpr std::int32_t kUnsellableDura = 4000;

// The merchant's selection (label, CR, typed input). Only merchants whose
// class is the merchant itself take the built-in labels; the others run
// the page alone.
void MerchantUserSelect(TMerchant& m, TPlayObject& player, const std::string& sData);

// The goods list (SM_SENDGOODSLIST).
void SendGoodsList(TMerchant& m, TPlayObject& player);
// The units of a definition (SM_SENDDETAILGOODSLIST).
void ClientGetDetailGoodsList(TMerchant& m, TPlayObject& player, const std::string& sItemName);
// One purchase. A non-stackable unit is bought alone; a stackable one as
// one stack of at most its largest stack. Returns the SM_BUYITEM_FAIL
// reason, 0 on success.
std::int32_t ClientBuyItem(TMerchant& m, TPlayObject& player, const std::string& sItemName,
                           const std::string& sMakeIndex, std::int64_t nCount);
// Sells the bag item of that make index; nSetPrice (1 or more) is the price
// a script or Lua sale names, clients' sales always pass 0. The item
// leaves the bag for the merchant's stock.
bool ClientSellItem(TMerchant& m, TPlayObject& player, const std::string& sMakeIndex, std::int64_t nSetPrice);
void ClientQuerySellPrice(TMerchant& m, TPlayObject& player, const TUserItem& item);
// The repair cost; sent as SM_SENDREPAIRCOST unless avSuperRepair.
std::int64_t ClientQueryRepairCost(TMerchant& m, TPlayObject& player, const TUserItem& item, bool avBoStd,
                                   bool avSuperRepair);
bool ClientRepairItem(TMerchant& m, TPlayObject& player, TUserItem& item);
// The special-repair cost by the definition's price, asked without a
// merchant (the silent standard form of ClientQueryRepairCost).
std::int64_t StdSuperRepairCost(const TUserItem& item);

// The reason text of the merchant's money moves and item logs.
std::string MerchantReason(TNormNpc& m);
// The text cut to at most n characters (whole characters).
std::string CutUtf8Chars(const std::string& s, std::size_t n);

}  // namespace quarn
