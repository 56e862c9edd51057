#pragma once
// What a merchant keeps between runs: its goods for sale (grouped by item
// definition), its price list and the weapons players left for upgrade.
// The data loader reads and writes them as the merchant's state files.
#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

class TUserItem;
class TUpgradeInfo;

// One price entry (8 bytes in a ".prc" file: index, two padding bytes, price).
struct TItemPrice {
  std::uint16_t wIndex = 0;
  std::int32_t nPrice = 0;
};

using TGoodsGroup = std::vector<std::unique_ptr<TUserItem>>;

struct TMerchantStock {
  TMerchantStock();
  ~TMerchantStock();
  TMerchantStock(const TMerchantStock&) = delete;
  TMerchantStock& operator=(const TMerchantStock&) = delete;

  std::vector<TGoodsGroup> m_GoodsList;
  std::vector<TItemPrice> m_ItemPriceList;
  std::vector<std::unique_ptr<TUpgradeInfo>> m_UpgradeWeaponList;
};

}  // namespace quarn
